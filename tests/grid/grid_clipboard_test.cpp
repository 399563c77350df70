/*
 * Checks how the grid copies a selection. With a word list bound, SaveToClipboard switches the
 * grid and the list into clipboard output and hands each selected cell to OnDrawCell to paint on a
 * metafile canvas, while it builds tab-separated text lines. It then returns to screen output and
 * puts the chosen formats on the clipboard together. The heading row and number column widen both
 * text and picture, and a host hook may alter the settings first. Further tests cover saving and
 * restoring positions and sizes, mapping grid rows to list rows, the totals status message,
 * speaking a cell, and running espeak-ng from PATH with the prompts as fallback.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Prompts.h"
#include "platform/win/Speech.h"
#include "tests/grid/virtual_list.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::TempFolderTest;

constexpr TColor kRed = 0x0000FF;

// A grid on a list of 10 entries whose column 0 is 50 wide, column 2 is 70
// wide and row 0 is 30 high (the other rows 20).
struct Copying {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    // One record per OnDrawCell call, keeping the whole-grid rectangle and state, so tests can
    // check which cells the copy painted and where.
    struct Drawn {
        int32_t col, row;
        TRect rect;
        TGridDrawState state;
    };
    std::vector<Drawn> drawn;

    Copying() {
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.SetDefaultRowHeight(20);
        grid.SetColWidths(0, 50);
        grid.SetColWidths(1, 60);
        grid.SetColWidths(2, 70);
        grid.SetRowHeights(0, 30);
        // Cells are painted red, moved by the picture's origin, as the cell
        // drawing does in clipboard mode.
        grid.OnDrawCell = [this](TObject*, int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
            // These checks hold only while a copy runs: clipboard output mode, the list's two
            // clipboard flags and a live metafile canvas; the tests check afterwards that each is
            // undone.
            EXPECT_EQ(grid.OutputMode(), pra_clipboard);
            EXPECT_TRUE(list->DoingClipboardOperation);
            EXPECT_TRUE(list->ExportingReducedTextChars);
            ASSERT_NE(grid.WmfCanvas, nullptr);
            drawn.push_back({col, row, rect, state});
            // The top-left of GridSelectionRect is the whole-grid point that maps to the picture's
            // origin. For cell (2, 3) with heading and number column it is (60, 40), so the cell
            // at (110, 70)-(180, 90) lands at (50, 30)-(120, 50) in a 120 by 50 picture, and the
            // top 30 and left 50 pixels stay white.
            const TGridRect& o = grid.GridSelectionRect;
            grid.WmfCanvas->Brush().Color = kRed;
            grid.WmfCanvas->FillRect(TRect{rect.Left - o.Left, rect.Top - o.Top, rect.Right - o.Left,
                                           rect.Bottom - o.Top});
        };
    }
    void Settings(bool text, bool picture, bool heading, bool number) {
        grid.clipboard_settings.include_text = text;
        grid.clipboard_settings.include_picture = picture;
        grid.clipboard_settings.include_heading_row = heading;
        grid.clipboard_settings.include_number_column = number;
    }
};

class GridClipboardTest : public TempFolderTest {
protected:
    GridClipboardTest() : TempFolderTest("grid_clipboard_") {}
    // Each test starts from an empty clipboard, so HasText, HasPicture and the sequence number
    // reflect only what the test itself puts there.
    void SetUp() override {
        TempFolderTest::SetUp();
        Clipboard().Clear();
    }
};

TEST_F(GridClipboardTest, OneCellWithHeadingAndNumberColumn) {
    Copying c;
    c.Settings(true, true, true, true);
    c.grid.SetSelection({2, 3, 2, 3});
    c.grid.SaveToClipboard();

    // One data row with the heading gives three lines: the heading, the row and a final empty
    // line, as the clipboard text below also shows.
    EXPECT_EQ(c.grid.Clipboard_Stringlist->Count(), 3);
    // The width is selected column 2 (70) plus number column 0 (50); the height is data row 3 (20)
    // plus heading row 0 (30).
    EXPECT_EQ(c.grid.WMetafile->Width(), 70 + 50);
    EXPECT_EQ(c.grid.WMetafile->Height(), 20 + 30);
    // The cell itself lies at (50 + 60, 30 + 2 * 20) in the whole grid.
    EXPECT_EQ(c.grid.GridSelectionRect, (TGridRect{60, 40, 180, 90}));
    // Only the selected cell reaches OnDrawCell; the heading and number parts of the picture are
    // not passed to it.
    ASSERT_EQ(c.drawn.size(), 1u);
    EXPECT_EQ(c.drawn[0].rect, (TRect{110, 70, 180, 90}));
    EXPECT_EQ(c.drawn[0].state, gdSelected);

    // Back on screen, the list's flags cleared, both formats on the clipboard.
    EXPECT_EQ(c.grid.OutputMode(), pra_screen);
    EXPECT_EQ(c.list->OutputMode, pra_screen);
    EXPECT_FALSE(c.list->DoingClipboardOperation);
    EXPECT_FALSE(c.list->ExportingReducedTextChars);
    EXPECT_EQ(c.grid.WmfCanvas, nullptr);
    EXPECT_EQ(Clipboard().AsText(), u"\r\n\r\n\r\n");
    ASSERT_TRUE(Clipboard().HasPicture());
    EXPECT_EQ(Clipboard().Picture().Width(), 120);
    EXPECT_EQ(Clipboard().Picture().Height(), 50);

    // The picture as PNG, read back through cairo: the cell is red, the
    // heading and number parts are left white.
    const std::u16string png = NameOf("copy.png");
    ASSERT_TRUE(Clipboard().SavePictureAsPNG(png));
    TBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFromPNG(png, bitmap));
    EXPECT_EQ(bitmap.Width(), 120);
    EXPECT_EQ(bitmap.Height(), 50);
    // (60, 40) and (119, 49) lie inside the cell's area (50, 30)-(120, 50); (49, 29) is the last
    // pixel of the corner outside it.
    EXPECT_EQ(bitmap.Pixel(60, 40), PixelOfColor(kRed));
    EXPECT_EQ(bitmap.Pixel(119, 49), PixelOfColor(kRed));
    EXPECT_EQ(bitmap.Pixel(49, 29), PixelOfColor(clWhite));
    EXPECT_TRUE(Clipboard().SavePictureAsSVG(NameOf("copy.svg")));
    EXPECT_GT(std::filesystem::file_size(PathOf("copy.svg")), 0u);
}

TEST_F(GridClipboardTest, IncludedFormatsAndParts) {
    struct Case {
        const char* what;
        bool text, picture, heading, number;
        TGridRect selection;
        int32_t lines;
        int32_t width, height;
    };
    // Without the heading there is one line per data row; with it there are two more, the heading
    // line and a final empty line, so two rows with the heading give 4. Width and height add
    // column 0 (50) and row 0 (30) only when those are included.
    const Case cases[] = {
        {"text only", true, false, false, false, {2, 3, 2, 3}, 1, 70, 20},
        {"picture only", false, true, false, false, {2, 3, 2, 3}, 1, 70, 20},
        {"two cells of data row 3, everything", true, true, true, true, {1, 3, 2, 3}, 3, 50 + 60 + 70, 30 + 20},
        {"two rows, heading only", true, true, true, false, {1, 3, 1, 4}, 4, 60, 30 + 40},
    };
    for (const Case& k : cases) {
        // Seeding the clipboard lets the check below prove that each copy replaces it, even in the
        // picture-only case where no text is written.
        Clipboard().SetAsText(u"before");
        Copying c;
        c.Settings(k.text, k.picture, k.heading, k.number);
        c.grid.SetSelection(k.selection);
        c.grid.SaveToClipboard();
        EXPECT_EQ(c.grid.Clipboard_Stringlist->Count(), k.lines) << k.what;
        EXPECT_EQ(c.grid.WMetafile->Width(), k.width) << k.what;
        EXPECT_EQ(c.grid.WMetafile->Height(), k.height) << k.what;
        EXPECT_EQ(Clipboard().HasText(), k.text) << k.what;
        EXPECT_EQ(Clipboard().HasPicture(), k.picture) << k.what;
        EXPECT_NE(Clipboard().AsText(), u"before") << k.what;
        // Only selected cells are drawn through OnDrawCell: selection (1, 3)-(2, 3) gives 2 × 1 =
        // 2 calls, whether or not the heading and number column are included.
        const size_t cells = static_cast<size_t>((k.selection.Right - k.selection.Left + 1) *
                                                 (k.selection.Bottom - k.selection.Top + 1));
        EXPECT_EQ(c.drawn.size(), cells) << k.what;
    }
}

TEST_F(GridClipboardTest, TwoCellsOfDataRow3DrawnWithEveryInclusion) {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    // Every cell's text names its column and data row.
    grid.On_DataTweak = [](TCVAdvStringGrid*, int32_t, int32_t col, int32_t row, grid_alternatives,
                           drawgrid_data_rec& d) {
        d.base_str = u"c" + IntToStr(col) + u"r" + IntToStr(row);
    };
    // Default settings include the heading row and number column, so column 0 and row 0 are added
    // to the selected cells (1, 3)-(2, 3), and the text ends in an empty line.
    grid.SetSelection({1, 3, 2, 3});
    grid.SaveToClipboard();
    EXPECT_EQ(Clipboard().AsText(), u"c0r0\tc1r0\tc2r0\r\nc0r3\tc1r3\tc2r3\r\n\r\n");
    // Without the heading and number column every line starts with a tab.
    grid.clipboard_settings.include_heading_row = false;
    grid.clipboard_settings.include_number_column = false;
    // With two rows and no heading there are exactly two lines and no closing empty line.
    grid.SetSelection({1, 3, 2, 4});
    grid.SaveToClipboard();
    EXPECT_EQ(Clipboard().AsText(), u"\tc1r3\tc2r3\r\n\tc1r4\tc2r4\r\n");
    EXPECT_FALSE(Clipboard().Picture().Ops().empty());
}

TEST_F(GridClipboardTest, TheHostMayChangeWhatIsIncluded) {
    Copying c;
    c.Settings(true, true, false, false);
    // The hook runs before anything reaches the clipboard and may change the settings; afterwards
    // the grid reports the changed setting.
    c.grid.On_SaveToClipboard = [](TCVAdvStringGrid*, TCVClipboardSettings& s) { s.include_picture = false; };
    c.grid.SaveToClipboard();
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_FALSE(Clipboard().HasPicture());
    EXPECT_FALSE(c.grid.ClipboardInclude_Image());
}

TEST_F(GridClipboardTest, NoCopyWithoutAListAndAFailedDrawingEndsTheCopy) {
    TCVAdvStringGrid unbound;
    bool asked = false;
    unbound.On_SaveToClipboard = [&](TCVAdvStringGrid*, TCVClipboardSettings&) { asked = true; };
    const uint32_t sequence = Clipboard().SequenceNumber();
    // With no list bound the copy does nothing: the hook is not asked, and neither starting nor
    // stopping clipboard mode writes anything.
    unbound.SaveToClipboard();
    unbound.StartOrStopClipboard(true);
    unbound.StartOrStopClipboard(false);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Clipboard().SequenceNumber(), sequence);

    Copying c;
    c.grid.OnDrawCell = [](TObject*, int32_t, int32_t, const TRect&, TGridDrawState) {
        throw std::runtime_error("drawing failed");
    };
    // The drawing exception leaves SaveToClipboard, yet every clipboard-mode state is undone and
    // nothing reaches the clipboard.
    EXPECT_THROW(c.grid.SaveToClipboard(), std::runtime_error);
    EXPECT_EQ(c.grid.OutputMode(), pra_screen);
    EXPECT_EQ(c.list->OutputMode, pra_screen);
    EXPECT_FALSE(c.list->DoingClipboardOperation);
    EXPECT_FALSE(c.list->ExportingReducedTextChars);
    EXPECT_EQ(c.grid.WmfCanvas, nullptr);
    EXPECT_EQ(Clipboard().SequenceNumber(), sequence);
    // An end without a beginning puts nothing on the clipboard.
    c.grid.StartOrStopClipboard(false);
    EXPECT_EQ(Clipboard().SequenceNumber(), sequence);
}

TEST_F(GridClipboardTest, FormatsPutTogetherReplaceTheContentsOnce) {
    TClipboard& clip = Clipboard();
    TMetafile picture(3, 4);
    clip.SetPicture(picture);
    clip.SetAsText(u"alone");  // without Open: replaces the picture
    EXPECT_FALSE(clip.HasPicture());
    // Between Open and Close the formats are gathered and replace the contents once, so the text
    // and the picture stay together.
    clip.Open();
    clip.SetAsText(u"text");
    clip.SetPicture(picture);
    clip.Close();
    EXPECT_EQ(clip.AsText(), u"text");
    EXPECT_TRUE(clip.HasPicture());
    EXPECT_TRUE(clip.SavePictureAsPNG(NameOf("small.png")));
    clip.Clear();
    EXPECT_FALSE(clip.HasText());
    // With no picture on the clipboard, saving as PNG fails and creates no file.
    EXPECT_FALSE(clip.SavePictureAsPNG(NameOf("none.png")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.png")));
}

// SaveCurrentPositions records the current cell, the top row and every column width, and records
// row heights only with goRowSizing. RestoreCurrentPositions puts them back unless the grid now
// has too few rows for saved row 7; with 4 rows nothing is restored and the widths stay at 10.
TEST(GridPositionsTest, SavedAndRestored) {
    struct Case {
        const char* what;
        bool row_sizing;
        int32_t rows_after;  // the row count before restoring
        bool restored;
        int32_t height_after;  // of row 3
    };
    // With fixed heights, row 3 keeps the 44 set after saving because no heights were recorded;
    // with row sizing it returns to the saved 20.
    const Case cases[] = {
        {"fixed heights: widths back, height as it is now", false, 11, true, 44},
        {"row sizing: heights recorded and back", true, 11, true, 20},
        {"the list shrank below the saved row", false, 4, false, 44},
    };
    for (const Case& k : cases) {
        TVirtualListPtr list = NewList(10);
        TCVAdvStringGrid grid;
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.SetDefaultRowHeight(20);
        if (k.row_sizing) grid.Options |= goRowSizing;
        grid.SetCol(2);
        grid.SetRow(7);
        grid.SetTopRow(5);
        grid.SetColWidths(3, 99);
        grid.SaveCurrentPositions();
        ASSERT_EQ(grid.FAllColWidths.size(), static_cast<size_t>(grid.ColCount())) << k.what;
        EXPECT_EQ(grid.FAllRowHeights.empty(), !k.row_sizing) << k.what;

        grid.SetCol(1);
        grid.SetRow(2);
        grid.SetTopRow(1);
        grid.SetColWidths(3, 10);
        grid.SetRowHeights(3, 44);
        grid.SetRowCount(k.rows_after);
        grid.RestoreCurrentPositions();
        EXPECT_EQ(grid.Col() == 2 && grid.Row() == 7 && grid.TopRow() == 5, k.restored) << k.what;
        EXPECT_EQ(grid.ColWidths(3), k.restored ? 99 : 10) << k.what;
        EXPECT_EQ(grid.RowHeights(3), k.height_after) << k.what;
        EXPECT_TRUE(grid.Visible) << k.what;
    }
}

TEST(GridPositionsTest, ArraysLongerThanTheGridAreNotApplied) {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    grid.SetCol(1);
    grid.SetRow(2);
    grid.SaveCurrentPositions();
    // Arrays one longer than the grid are not applied, so neither 77 nor 55 reaches column 1 or
    // row 1.
    grid.FAllColWidths.assign(static_cast<size_t>(grid.ColCount()) + 1, 77);
    grid.FAllRowHeights.assign(static_cast<size_t>(grid.RowCount()) + 1, 55);
    grid.RestoreCurrentPositions();
    EXPECT_NE(grid.ColWidths(1), 77);
    EXPECT_NE(grid.RowHeights(1), 55);
}

// Here grid row r maps to list row r − 3: row 3 is list row 0, and row 12 is list row 9, the last
// of 10. Rows above give negative list rows and are not data cells, and the mapping is checked
// only for rows past the fixed ones.
TEST(GridCellsTest, ListRowsAndDataCells) {
    TVirtualListPtr list = NewList(10, 2);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    struct Case {
        int32_t row, list_row;
        bool data;
    };
    const Case cases[] = {{0, -3, false}, {1, -2, false}, {2, -1, false}, {3, 0, true}, {12, 9, true}};
    for (const Case& k : cases) {
        grid.SetRow(k.row);
        if (k.row >= grid.FixedRows()) {
            EXPECT_EQ(grid.RowToCVBaseListRow(), k.list_row) << k.row;
        }
        EXPECT_EQ(grid.IsDataCell(1, k.row), k.data) << k.row;
    }
    EXPECT_FALSE(grid.IsValidCell(1, 13));
    EXPECT_FALSE(grid.IsValidCell(-1, 3));
    EXPECT_FALSE(grid.IsDataCell(grid.ColCount(), 3));

    // SelectACell ignores cells outside the grid; a refused cell is not made current.
    grid.SetRow(5);
    grid.SelectACell(1, 40);
    EXPECT_EQ(grid.Row(), 5);
    grid.OnSelectCell = [](TObject*, int32_t, int32_t, bool& ok) { ok = false; };
    EXPECT_FALSE(grid.SelectCell(2, 6));
}

// The status bar gets "w1", the text of the first data cell, while the current cell stays at (3,
// 6) and the grid takes focus.
TEST(GridCellsTest, ShowingTheTotalsReportsTheFirstDataCellAndKeepsTheCurrentOne) {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    std::vector<std::u16string> shown;
    grid.On_StatusbarMessage = [&](TCVAdvStringGrid*, int32_t, int32_t, const std::u16string& text,
                                   TStatusbarInfoType) { shown.push_back(text); };
    grid.SetCol(3);
    grid.SetRow(6);
    grid.ShowTotalEntriesandSetRowAndColTo1();
    EXPECT_EQ(shown, std::vector<std::u16string>{u"w1"});
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 6);
    EXPECT_TRUE(grid.Focused());
}

// A voice that keeps what it is asked to say.
struct TRecordingVoice : TSpVoice {
    void Speak(const std::u16string& text, uint32_t flags) override {
        said.push_back(text);
        EXPECT_EQ(flags, 0u);
    }
    std::vector<std::u16string> said;
};

TEST(GridSpeechTest, ACellsTextIsSpokenUnlessEmpty) {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    TRecordingVoice voice;
    // Empty text, and a cell whose text the tweak clears, say nothing; only cell (3, 4) is spoken,
    // as "w4".
    grid.SpeakALine(u"", voice);
    grid.SpeakALine(3, 4, voice);
    grid.On_DataTweak = [](TCVAdvStringGrid*, int32_t, int32_t, int32_t, grid_alternatives, drawgrid_data_rec& d) {
        d.base_str.clear();
    };
    grid.SpeakALine(3, 5, voice);
    EXPECT_EQ(voice.said, std::vector<std::u16string>{u"w4"});
}

// Sets PATH for a scope.
struct TPathScope {
    // An unset PATH is kept as an empty string, so the destructor sets PATH to empty rather than
    // unsetting it.
    std::string previous;
    explicit TPathScope(const std::string& path) {
        const char* p = std::getenv("PATH");
        previous = p ? p : "";
        ::setenv("PATH", path.c_str(), 1);
    }
    ~TPathScope() { ::setenv("PATH", previous.c_str(), 1); }
};

class SpeechProgramTest : public TempFolderTest {
protected:
    SpeechProgramTest() : TempFolderTest("speech_program_") {}
};

TEST_F(SpeechProgramTest, EspeakGetsTheTextAsOneArgument) {
    const std::filesystem::path bin = PathOf("bin");
    std::filesystem::create_directories(bin);
    const std::filesystem::path args = PathOf("args.txt");
    {
        std::ofstream script(bin / "espeak-ng");
        // The fake program appends each argument it gets on its own line, so the file shows
        // exactly how the text was split.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << args.string() << "'; done\n";
    }
    ::chmod((bin / "espeak-ng").c_str(), 0755);
    TRecordingPrompts prompts;
    {
        // The fake's folder comes first in PATH, so FindSpeechProgram finds it before any
        // espeak-ng in the system folders.
        TPathScope path(bin.string() + ":/usr/bin:/bin");
        EXPECT_EQ(FindSpeechProgram(), bin / "espeak-ng");
        TSpVoice voice;
        voice.Speak(u"-v d\u00e9j\u00e0; $(rm x)", 0);
        // Empty text launches nothing, so only one call's arguments reach the file.
        voice.Speak(u"", 0);
    }
    std::ifstream in(args);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program gets "--" and then the whole text as one UTF-8 argument, with the option-like
    // start and the shell syntax passed literally; the prompts heard nothing.
    EXPECT_EQ(all, "--\n-v d\xc3\xa9j\xc3\xa0; $(rm x)\n");
    EXPECT_TRUE(prompts.spoken.empty());
}

TEST_F(SpeechProgramTest, WithoutEspeakThePromptsGetTheText) {
    TRecordingPrompts prompts;
    // With PATH holding only the temp folder there is no speech program, so Speak hands the text
    // to the prompts.
    TPathScope path(dir_.string());
    EXPECT_TRUE(FindSpeechProgram().empty());
    TSpVoice voice;
    voice.Speak(u"hello", 0);
    EXPECT_EQ(prompts.spoken, std::vector<std::u16string>{u"hello"});
}

}  // namespace
}  // namespace cv
