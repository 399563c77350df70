// What a person sees of a word list in the results grid: painted as the
// window shows it, recorded by the print preview and printed on the PDF
// printer, each measured with the metrics it is drawn with. The pictures are
// kept with the test outputs (grid_looks/: word_list.png, preview_page.png,
// word_list.pdf) for a reviewer to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "grid/TCVFormPrintPreview.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/PdfPrinter.h"
#include "platform/win/Prompts.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "tests/grid/brown_word_list.h"
#include "tests/grid/pdf_print_record.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;

fs::path OutputDir() { return testing_support::TestOutputFolder("grid_looks"); }

constexpr int32_t kDeletedEntry = 3;  // the word "100", grid row 4
constexpr const char16_t* kDeletedWord = u"100";

// The PDF printer's paper, resolution and metrics, its pages recorded
// instead of drawn.
class TRecordingPdfPrinter : public TPrinter {
public:
    TRecordingPdfPrinter() : TPrinter(metrics) { Canvas().SetPainter(&page); }
    void BeginDoc() override { page.Clear(); }
    void NewPage() override {}
    void EndDoc() override {}
    int32_t PageWidth() const override { return paper.PageWidth(); }
    int32_t PageHeight() const override { return paper.PageHeight(); }
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override {
        Canvas().ExtTextOut(x, y, ETO_CLIPPED, &clip, text);
    }
    TScaledCairoMetrics metrics{TPdfPrinter::kDotsPerInch};
    TMetafile page;

private:
    TPdfPrinter paper;
};

// One text operation as it lands: where its ink begins and ends, the
// last filled rectangle before it (a data cell's background) and where the
// cell it was drawn in ends: at the first grid line at or right of it.
struct TPlacedText {
    std::u16string text;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    TRect filled;
    int32_t cell_right = INT32_MAX;
    TFontStyles style;
};

std::vector<TPlacedText> PlacedTexts(const TMetafile& page, TCanvasMetrics& metrics) {
    std::vector<int32_t> column_edges;
    for (const TCanvasOp& op : page.Ops())
        if (op.kind == cop_line && op.points.size() == 2 && op.points[0].X == op.points[1].X)
            column_edges.push_back(op.points[0].X + (std::max(1, op.state.pen.Width) + 1) / 2);
    std::sort(column_edges.begin(), column_edges.end());
    std::vector<TPlacedText> out;
    TRect filled;
    for (const TCanvasOp& op : page.Ops()) {
        if (op.kind == cop_fill_rect) filled = op.clip;
        if (op.kind != cop_text_out && op.kind != cop_draw_text) continue;
        TFont font;
        font.SetName(op.state.font_name);
        font.SetHeight(op.state.font_height);
        font.SetStyle(op.state.font_style);
        const auto n = static_cast<int32_t>(op.text.size());
        const int32_t w = metrics.TextWidth(font, op.text.data(), n);
        TPlacedText t{op.text, op.x, 0, op.y, op.y + metrics.TextHeight(font), filled, INT32_MAX, op.state.font_style};
        if (op.kind == cop_draw_text)
            t.left = (op.options & DT_RIGHT) ? op.clip.Right - w
                     : (op.options & DT_CENTER) ? op.clip.Left + (op.clip.Right - op.clip.Left - w) / 2
                                                : op.clip.Left;
        else if (op.state.text_align & TA_RIGHT)
            t.left = op.x - w;
        t.right = t.left + w;
        const auto edge = std::upper_bound(column_edges.begin(), column_edges.end(), t.left);
        if (edge != column_edges.end()) t.cell_right = *edge;
        out.push_back(t);
    }
    return out;
}

bool IsHeaderOrFooter(const TPlacedText& t) {
    return t.text.starts_with(u"Word list ") || t.text.starts_with(u"Printed ");
}

std::vector<std::u16string> CellTexts(const std::vector<TPlacedText>& texts) {
    std::vector<std::u16string> out;
    for (const TPlacedText& t : texts)
        if (!IsHeaderOrFooter(t)) out.push_back(t.text);
    return out;
}

// A word list of two Brown samples, styled and in the font a host gives
// its grid, printing page 1 with a header and a footer.
class GridLooks : public testing_support::BrownSamplesWordListTest {
protected:
    void SetUp() override {
        BrownSamplesWordListTest::SetUp();
        TCVFormPrintPreview_initialization();
        holder = BrownSamplesWordList();
        ASSERT_FALSE(HasFailure());
        holder->fWLWords->GetADataEntry(kDeletedEntry)->EnsurePrivateObjExists().SetDeleted(true);
        grid = std::make_unique<TCVAdvStringGrid>();
        grid->MatchGridToListType(lt_word_list, grid_alph_order, holder->fWLWords.get());
        grid->SetStyleAndAppColor(GetTMSOfficeStyle(), 0x1FFFFFFF);
        GetAllWordHandlingColourRecsOfStyle(GetTMSOfficeStyle(), grid->WordHandlingColourDetails);
        grid->SetTheFont(u"DejaVu Sans", 10);
        grid->SetRow(1);
        grid->SetCol(1);

        const TCVPrinter_rec r = testing_support::PdfPrintRecord(u"Word list <page number>", u"Printed <date>");
        grid->fPrintInfo = r;
        previous_printer = SetPrinter(&printer_);
    }
    void TearDown() override {
        SetPrinter(previous_printer);
        grid.reset();
        holder.reset();
        TCVFormPrintPreview_initialization();
        WordListHolderFixture::TearDown();
    }

    // The top-left rows x cols cells as the window paints them.
    TMetafile Screen(int32_t rows, int32_t cols) {
        TMetafile page;
        TCanvas canvas(screen_metrics, &page);
        canvas.Font() = grid->Font;
        grid->PaintTopLeftCells(canvas, rows, cols);
        return page;
    }
    // The preview of page 1 as recorded (screen pixels at 100 %).
    TMetafile Preview() {
        grid->PrintPreview();
        auto& form = *dynamic_cast<TCVFormPrintPreview*>(grid->PrintPreviewForm);
        return form.Stream ? *form.Stream : TMetafile{};
    }
    // Page 1 on the PDF printer, in printer dots.
    TMetafile Printed() {
        prompts.print_answers.push_back({true, prPageNums, 1, 1, nullptr});
        EXPECT_TRUE(grid->PrintGrid());
        return printer_.page;
    }
    TCanvasMetrics& PrinterMetrics() { return printer_.metrics; }

    std::unique_ptr<T_WholeWordlistHolder> holder;
    std::unique_ptr<TCVAdvStringGrid> grid;
    TCairoMetrics screen_metrics;
    TRecordingPrompts prompts;

private:
    TRecordingPdfPrinter printer_;
    TPrinter* previous_printer = nullptr;
};

TEST_F(GridLooks, OnlyTheDeletedRowIsStruckOutOnScreenAndOnPaper) {
    struct Output {
        const char* name;
        std::vector<TPlacedText> texts;
    };
    const TMetafile screen = Screen(12, 6);
    const TMetafile printed = Printed();
    const Output outputs[] = {{"screen", PlacedTexts(screen, screen_metrics)},
                              {"paper", PlacedTexts(printed, PrinterMetrics())}};
    for (const Output& o : outputs) {
        const auto deleted = std::find_if(o.texts.begin(), o.texts.end(),
                                          [](const TPlacedText& t) { return t.text == kDeletedWord; });
        ASSERT_NE(deleted, o.texts.end()) << o.name;
        const TRect row = deleted->filled;
        int32_t struck = 0, live = 0;
        for (const TPlacedText& t : o.texts) {
            const bool in_deleted_row = t.top >= row.Top && t.top < row.Bottom;
            EXPECT_EQ(t.style.Contains(fsStrikeOut), in_deleted_row)
                << o.name << ": \"" << UTF8Encode(t.text) << "\" at y " << t.top;
            (in_deleted_row ? struck : live)++;
        }
        EXPECT_GE(struck, 5) << o.name;  // number, word, frequency, percentage, texts, ...
        EXPECT_GT(live, 50) << o.name;
    }
}

TEST_F(GridLooks, NoTextRunsPastItsCellAndTheFooterStaysInThePrintableArea) {
    const TRect& mm = grid->fPrintInfo.print_to_area_MM;
    struct Output {
        const char* name;
        std::vector<TPlacedText> texts;
        TRect printable;
    };
    const TMetafile preview = Preview();
    const TMetafile printed = Printed();
    const Output outputs[] = {
        {"preview", PlacedTexts(preview, screen_metrics),
         {grid->MMToScreenPixels(mm.Left), grid->MMToScreenPixels(mm.Top), grid->MMToScreenPixels(mm.Right),
          grid->MMToScreenPixels(mm.Bottom)}},
        {"paper", PlacedTexts(printed, PrinterMetrics()), grid->fPrintInfo.print_to_area}};
    for (const Output& o : outputs) {
        int32_t footers = 0, cells = 0;
        for (const TPlacedText& t : o.texts) {
            if (IsHeaderOrFooter(t)) {
                footers += t.text.starts_with(u"Printed ");
                EXPECT_GE(t.left, o.printable.Left) << o.name << ": " << UTF8Encode(t.text);
                EXPECT_LE(t.right, o.printable.Right) << o.name << ": " << UTF8Encode(t.text);
                EXPECT_LE(t.bottom, o.printable.Bottom) << o.name << ": " << UTF8Encode(t.text);
                continue;
            }
            ++cells;
            EXPECT_LE(t.right, t.cell_right) << o.name << ": \"" << UTF8Encode(t.text) << "\" in a cell ending at "
                                             << t.cell_right;
        }
        EXPECT_EQ(footers, 1) << o.name;
        EXPECT_GT(cells, 100) << o.name;
    }
}

TEST_F(GridLooks, ScreenPreviewAndPaperShowTheSameCellsWhole) {
    const std::vector<std::u16string> printed = CellTexts(PlacedTexts(Printed(), PrinterMetrics()));
    const std::vector<std::u16string> previewed = CellTexts(PlacedTexts(Preview(), screen_metrics));
    EXPECT_EQ(previewed, printed);
    // The page's rows on the screen, every column: page 2 starts at the row
    // after them.
    ASSERT_GT(grid->page_starts_at_line->Count(), 1);
    const int32_t page_rows = grid->page_starts_at_line->GetAValue(1);
    int32_t columns = 0;
    while (columns < grid->ColCount() && grid->grid_headers[static_cast<size_t>(columns)].heading_visible) ++columns;
    // Without the columns the page had no room for.
    std::vector<std::u16string> shown;
    for (; columns > 1; --columns) {
        shown = CellTexts(PlacedTexts(Screen(page_rows, columns), screen_metrics));
        if (shown.size() <= printed.size()) break;
    }
    // What shows whole on the screen prints whole, and the same.
    EXPECT_EQ(shown, printed);
}

// A word found in every text has 100.00 in the percentage columns: in the
// standard widths it shows whole, not shortened with an ellipsis, on the
// screen, in the preview and on paper.
TEST_F(GridLooks, PercentagesOfAWordInEveryTextShowWhole) {
    struct Output {
        const char* name;
        std::vector<std::u16string> texts;
    };
    const Output outputs[] = {
        {"screen", CellTexts(PlacedTexts(Screen(12, grid->ColCount()), screen_metrics))},
        {"preview", CellTexts(PlacedTexts(Preview(), screen_metrics))},
        {"paper", CellTexts(PlacedTexts(Printed(), PrinterMetrics()))}};
    for (const Output& o : outputs) {
        EXPECT_NE(std::find(o.texts.begin(), o.texts.end(), u"100.00"), o.texts.end()) << o.name;
        for (const std::u16string& t : o.texts)
            EXPECT_EQ(t.find(u'\u2026'), std::u16string::npos) << o.name << ": \"" << UTF8Encode(t) << "\"";
    }
}

// The pictures a reviewer looks at: the painted word list, page 1 of its
// preview and of its PDF.
TEST_F(GridLooks, PicturesOfTheWordListArePaintedPreviewedAndPrinted) {
    int32_t w = 0, h = 0;
    for (int32_t c = 0; c < grid->ColCount(); ++c) w += grid->ColWidths(c);
    for (int32_t r = 0; r < 12; ++r) h += grid->RowHeights(r);
    TCairoImage image(w, h);
    image.Canvas().Font() = grid->Font;
    grid->PaintTopLeftCells(image.Canvas(), 12, grid->ColCount());
    EXPECT_TRUE(image.SaveToPNG((OutputDir() / "word_list.png").u16string()));

    grid->PrintPreview();
    auto& form = *dynamic_cast<TCVFormPrintPreview*>(grid->PrintPreviewForm);
    form.ComboBoxZoom->Text = u"100%";
    form.ComboBoxZoomChange(form.ComboBoxZoom);
    EXPECT_TRUE(form.SaveShownPageAsPNG((OutputDir() / "preview_page.png").u16string()));

    TPdfPrinter pdf;
    const TCVPrinter_rec& r = grid->fPrintInfo;
    pdf.SetPaper(r.current_papersize.MMwidth, r.current_papersize.MMheight, r.orientation == landscape);
    pdf.FileName = UTF8ToString((OutputDir() / "word_list.pdf").string());
    TPrinter* recording = SetPrinter(&pdf);
    prompts.print_answers.push_back({true, prPageNums, 1, 1, nullptr});
    EXPECT_TRUE(grid->PrintGrid());
    SetPrinter(recording);
    EXPECT_EQ(pdf.PageCount(), 1);
    EXPECT_TRUE(fs::exists(OutputDir() / "word_list.pdf"));
}

}  // namespace
}  // namespace cv
