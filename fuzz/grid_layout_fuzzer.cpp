// Fuzz target: a column layout (a result list's heading stream) bound to the
// results grid. The input begins with the heading stream; it is read into the
// headings of a real word list as the list's reader reads it, the list is
// bound to a grid as the host binds it, and the grid is laid out and painted
// on a recording canvas: widths, hidden columns and orders from the stream
// reach the layout, the cells' records and the column-layout dialog. The
// bytes after the stream choose the display (order, totals rows, grid size,
// the cell scrolled to, a column resized, the dialog's heading and edits).
// The layout the grid leaves must save, read again and save the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "corpus/input/shared_chosen_files.h"
#include "fuzz/heading_stream_fuzzing.h"
#include "grid/AdvStringGridColumnsU.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/wordlist_records.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/holder/WordlistHolder.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

constexpr char kText[] =
    "The cat sat on the mat. The dog sat on the log, and the cat saw the dog.\r\n"
    "A bird in the hand is worth two in the bush; 42 birds, 7 hands.\r\n";

std::unique_ptr<T_WholeWordlistHolder> NewHolder() {
    return std::make_unique<T_WholeWordlistHolder>(lt_word_list, TGetCentreOfMainFormEvent{},
                                                   TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                   false, nullptr, nullptr);
}

// A word list of a small English text, made once and saved in the scratch
// folder; each input reads it afresh.
const std::u16string& SavedWordList() {
    static const std::u16string name = [] {
        my_temp_path = FromPath(fuzzing::ScratchFolder()) + u"/";
        textsett_rec32 t;
        GetTextSettings(t);
        t.language_info.lcid = 0x0409;
        t.language_info.win_codepage = 1252;
        t.language_info.cores = BogStandardColours();
        t.numbers_included = true;
        t.max_texts = INT32_MAX;
        t.must_use_Unicode = false;
        SetTextSettings(t);
        SetWordlistSettings(OpenWordlistSettings(false));
        const fs::path text = fuzzing::ScratchFolder() / "grid.txt";
        fuzzing::WriteFileBytes(text, reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1);
        TSharedChosenFilesClass files(false, TNotifyEvent{}, tt_wordlist);
        if (!files.ToolAddAFile(FromPath(text))) fuzzing::Finding("the word list's text is not taken");
        auto holder = NewHolder();
        int32_t converted = 0;
        if (!holder->MakeWordlist(files, simple_list, converted, lt_word_list) || holder->fWLWords->Count() < 3)
            fuzzing::Finding("the word list of the text is not made");
        // A deleted row and a marked one, drawn as such.
        holder->fWLWords->GetADataEntry(1)->EnsurePrivateObjExists().SetDeleted(true);
        const std::u16string saved = FromPath(fuzzing::ScratchFolder() / "grid.lst");
        if (!holder->SaveToFile(saved, 400, 600, 96)) fuzzing::Finding("the word list does not save");
        return saved;
    }();
    return name;
}

// The bytes after the stream, each 0 once they run out.
struct Options {
    const uint8_t* at;
    size_t left;
    uint8_t Next() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
};

// The column-layout dialog on the grid: its list painted, one heading
// focused, moved and shown or hidden as the options say.
void UseColumnDialog(TCVAdvStringGrid& grid, TCanvasPainter& painter, Options& options) {
    grid.ShowColumnLayout();
    if (FormColumns == nullptr || FormColumns->Grid != &grid) return;
    TFormColumns& form = *FormColumns;
    TListBox& box = *form.ListBoxHeadings;
    box.Canvas().SetPainter(&painter);
    box.SetBounds(0, 0, 200, 200);
    box.PaintItems();
    const int32_t count = box.Items().Count();
    if (count == 0) {
        form.Close();
        return;
    }
    const int32_t item = options.Next() % count;
    box.ClearSelection();
    box.SetSelected(item, true);
    box.ItemIndex = item;
    form.ListBoxHeadingsAdjustToSelected();
    const uint8_t edits = options.Next();
    if (edits & 1) {
        bool allow = true;
        form.UpDown1ChangingEx(allow, 0, (edits & 2) ? updUp : updDown);
    }
    if (edits & 4) {
        form.RadioGroupVisibility->ItemIndex = (edits >> 3) & 1;
        form.VisibilityClick();
    }
    box.PaintItems();
    box.Canvas().SetPainter(nullptr);
    // Hidden again, so that the next input shows it afresh.
    form.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    auto holder = NewHolder();
    if (!holder->ReadWholeFromFile(SavedWordList(), tt_wordlist))
        fuzzing::Finding("the saved word list does not read");
    TCVWordList& list = *holder->fWLWords;
    // The headings as the list's reader reads them.
    size_t used = 0;
    if (!fuzzing::ReadHeadings(*list.GridHeadings(), data, size, &used)) return 0;
    list.RecomputeColumnSetnums();
    Options options{data + used, size - used};

    const uint8_t display = options.Next();
    const grid_alternatives kind = (display & 1) ? grid_freq_order : grid_alph_order;
    list.ColumnTotalRowsToShow = (display >> 1) & 3;
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    {
        TCVAdvStringGrid grid;
        grid.SetBounds(0, 0, 100 + 4 * options.Next(), 60 + 4 * options.Next());
        grid.SetGridCanBeRTL((display & 8) != 0);
        grid.MatchGridToListType(lt_word_list, kind, &list);
        canvas.Font() = grid.Font;
        grid.GridCanvas = &canvas;
        grid.PaintClient(canvas);
        grid.AutoSizeRows((display & 16) != 0, 2);
        grid.SetRow(options.Next() % grid.RowCount());
        grid.SetCol(options.Next() % grid.ColCount());
        grid.PaintClient(canvas);
        // A column dragged to a width (negative ones too).
        const int32_t col = options.Next() % grid.ColCount();
        grid.SizeColumn(col, static_cast<int8_t>(options.Next()) * 8);
        grid.SetupHeaderOriginalColumns();
        for (int32_t c = 0; c < grid.ColCount(); ++c) {
            TRect cell;
            const TRect r = grid.CellRect(c, 0);
            (void)grid.HintString(TPoint{r.Left + 1, r.Top + 1}, cell);
            for (int32_t row = -3; row < 4; ++row) (void)grid.GetADrawgridDataRec(c, row);
        }
        if (display & 32) {
            UseColumnDialog(grid, painter, options);
            grid.SetColumn1Width(true);
        }
        grid.PaintTopLeftCells(canvas, std::min(grid.RowCount(), 8), grid.ColCount());
        painter.ops.clear();
        grid.GridCanvas = nullptr;
    }
    // What the grid left must keep: saved, read again, saved the same.
    const fuzzing::Bytes first = fuzzing::SaveHeadings(*list.GridHeadings());
    TGridHeaderList again(lt_word_list);
    if (!fuzzing::ReadHeadings(again, first.data(), first.size()))
        fuzzing::Finding("a bound column layout does not read again");
    fuzzing::SameOrFinding(first, fuzzing::SaveHeadings(again), "a bound column layout read again saves other bytes");
    return 0;
}
