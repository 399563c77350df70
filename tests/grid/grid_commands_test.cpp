/*
 * Checks how the grid turns commands and keys into host events. A window message whose wparam is
 * 5000 plus a tag, or ExecuteCommand with the bare tag, raises that tag's event with the current
 * column, list row, selection or tag as arguments. Some tags act in the grid itself or fall back
 * to other behaviour when their events are unassigned. Driven binds a grid to a word list with a
 * fixed current cell and selection and records every event in order, so each test compares a
 * single list of calls. Other tests cover printing and preview, the column-layout form shared
 * between grids, help posting, the re-entry guard, and keys: copying, deleting, Escape, turning
 * print pages and typing into a combo in each key-press mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/AdvStringGridColumnsU.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "tests/grid/virtual_list.h"

namespace cv {
namespace {

// The message id that commands travel on; the tests send it with wparam 5000 plus the tag.
constexpr UINT kCommand = 6024;

// Writes a grid rectangle as Left,Top,Right,Bottom; the fixture's selection becomes "3,5,4,6".
std::string Rect(const TGridRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// A grid on a list of 10 entries, current cell (3, 5) (list row 4), the
// selection (3, 5)-(4, 6), with every event recording its call.
struct Driven {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    // Every event handler appends one record, so a test compares the whole sequence of events, in
    // order, with what it expects.
    std::vector<std::string> calls;

    Driven() {
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.SetCol(3);
        grid.SetRow(5);
        grid.SetSelection({3, 5, 4, 6});
    }

    // Builds a handler that checks it was raised by this grid and records the given name.
    TCVAdvStringGridNotifyEvent Note(const std::string& name) {
        return [this, name](TCVAdvStringGrid* g) {
            EXPECT_EQ(g, &grid);
            calls.push_back(name);
        };
    }

    // Assigns every command event, and handlers with arguments write them into the record. A row
    // of 4 there is the list row of current grid row 5, and selections appear as "3,5,4,6". The
    // two new-column events record nothing but must be assigned for tag 52 to act.
    void AssignAll() {
        TCVAdvStringGrid& g = grid;
        g.On_GetStarted = Note("GetStarted");
        g.On_Zap = Note("Zap");
        g.On_RandomReduce = Note("RandomReduce");
        g.On_Lemmas = Note("Lemmas");
        g.On_Layout = Note("Layout");
        g.On_Refresh = Note("Refresh");
        g.On_Collocates = Note("Collocates");
        g.On_Statistics = Note("Statistics");
        g.On_SummaryStats = Note("SummaryStats");
        g.On_ShowFilenames = Note("ShowFilenames");
        g.On_Plot = Note("Plot");
        g.On_ComputeLinks = Note("ComputeLinks");
        g.On_Clusters = Note("Clusters");
        g.On_Clumps = Note("Clumps");
        g.On_Patterns = Note("Patterns");
        g.On_Associates = Note("Associates");
        g.On_JoinClusters = Note("JoinClusters");
        g.On_ComputeDadezidance = Note("ComputeDadezidance");
        g.On_ComputeRelationships = Note("ComputeRelationships");
        g.On_ClearSetColumn = Note("ClearSetColumn");
        g.On_PlotDisplayChange = Note("PlotDisplayChange");
        g.On_ComputeTimeline = Note("ComputeTimeline");
        g.On_LoadAKeyWordList = Note("LoadAKeyWordList");
        g.On_MergeWith = Note("MergeWith");
        g.On_Undo = Note("Undo");
        g.On_Redo = Note("Redo");
        g.On_DeleteIf = Note("DeleteIf");
        g.On_FindDuplicates = Note("FindDuplicates");
        g.On_PlayMedia = Note("PlayMedia");
        g.On_AutoJoin = Note("AutoJoin");
        g.On_FindUnusual = Note("FindUnusual");
        g.On_HighlightCollocate = Note("HighlightCollocate");
        g.On_FollowCollocates = Note("FollowCollocates");
        g.On_RecomputeTokens = Note("RecomputeTokens");
        g.On_ChangeLanguageNow = Note("ChangeLanguageNow");
        g.On_ComputeWordCloud = Note("ComputeWordCloud");
        g.On_SpeakACell = Note("SpeakACell");
        g.On_SaveLemmasAsLemmaFile = Note("SaveLemmasAsLemmaFile");
        g.On_ColourCategorise = Note("ColourCategorise");
        g.On_FreezeColumns = Note("FreezeColumns");
        g.On_ToggleShowRawNumbers = Note("ToggleShowRawNumbers");
        g.On_ReverseDelete = Note("ReverseDelete");
        g.On_CheckLemmasForConsistency = Note("CheckLemmasForConsistency");
        g.On_SearchAndReplace = Note("SearchAndReplace");
        g.On_SearchAndReplaceFilenames = Note("SearchAndReplaceFilenames");
        g.On_EditLine = Note("EditLine");
        g.On_EscapePressed = Note("EscapePressed");
        // Records the ok value the grid passes in, so "Save 1" means the grid offers true.
        g.On_Save = [this](TObject*, bool& ok) { calls.push_back("Save " + std::to_string(ok)); };
        g.On_SaveDlg = [this](TObject*, bool&) { calls.push_back("SaveDlg"); };
        g.On_RequestSaveAs = [this](TCVAdvStringGrid*, TSave_as_format f) {
            calls.push_back("RequestSaveAs " + std::to_string(f));
            return true;
        };
        g.On_FindFiles = [this](TCVAdvStringGrid*, const TGridRect& s) { calls.push_back("FindFiles " + Rect(s)); };
        g.On_SourceTexts = [this](TCVAdvStringGrid*, const TGridRect& s) {
            calls.push_back("SourceTexts " + Rect(s));
        };
        g.On_Match = [this](TCVAdvStringGrid*, int32_t tag) { calls.push_back("Match " + std::to_string(tag)); };
        g.On_ModifySourceTexts = [this](TCVAdvStringGrid*, int32_t tag) {
            calls.push_back("ModifySourceTexts " + std::to_string(tag));
        };
        g.On_NewFile = [this](int32_t t) { calls.push_back("NewFile " + std::to_string(t)); };
        // Records the list's sort kind at the moment of the call, so the cases show which kind the
        // grid sets before raising Sort.
        g.On_Sort = [this](TCVAdvStringGrid* s, int32_t col, int32_t true_col, TtriBool&) {
            calls.push_back("Sort " + std::to_string(col) + " " + std::to_string(true_col) + " kind " +
                            std::to_string(s->CurrentCVList->AlphabeticalSort));
        };
        g.On_DeleteOrRestoreRow = [this](TCVAdvStringGrid*, bool pos) {
            calls.push_back("DeleteOrRestoreRow " + std::to_string(pos));
        };
        g.On_DeleteOrRestoreToEnd = [this](TCVAdvStringGrid*, int32_t row, bool pos) {
            calls.push_back("DeleteOrRestoreToEnd " + std::to_string(row) + " " + std::to_string(pos));
        };
        g.On_MarkOrUnmark = [this](TCVAdvStringGrid*, int32_t row, bool pos) {
            calls.push_back("MarkOrUnmark " + std::to_string(row) + " " + std::to_string(pos));
        };
        g.On_SearchTextOrFindGeneral = [this](TCVAdvStringGrid*, int32_t col, int32_t row, int32_t tag) {
            calls.push_back("SearchTextOrFindGeneral col " + std::to_string(col) + " row " + std::to_string(row) +
                            " tag " + std::to_string(tag));
        };
        g.On_JoinOrUnjoin = [this](TCVAdvStringGrid*, int32_t row, bool pos, bool all) {
            calls.push_back("JoinOrUnjoin " + std::to_string(row) + " " + std::to_string(pos) + " " +
                            std::to_string(all));
        };
        g.On_GrowOrShrink = [this](TCVAdvStringGrid*, const TGridRect& s, bool growing) {
            calls.push_back("GrowOrShrink " + Rect(s) + " " + std::to_string(growing));
        };
        g.On_ShowSameFilenameTextFiles = [this](TCVAdvStringGrid*, int32_t col, int32_t row) {
            calls.push_back("ShowSameFilenameTextFiles col " + std::to_string(col) + " row " + std::to_string(row));
        };
        g.On_ComputeColumnTotals = [this](TCVAdvStringGrid*) {
            calls.push_back("ComputeColumnTotals");
            return false;
        };
        g.On_SetKeypressMode = [this](TCVAdvStringGrid*, TKeyPressMode m) {
            calls.push_back("SetKeypressMode " + std::to_string(m));
        };
        g.On_EditSetColumn = [this](TCVAdvStringGrid*, const std::u16string& s) {
            calls.push_back("EditSetColumn '" + std::string(s.begin(), s.end()) + "'");
        };
        g.On_ComputeRelativeEntropy = [this](TCVAdvStringGrid*, int32_t col) {
            calls.push_back("ComputeRelativeEntropy " + std::to_string(col));
        };
        g.On_SaveToClipboard = [this](TCVAdvStringGrid*, TCVClipboardSettings&) { calls.push_back("SaveToClipboard"); };
        g.On_NewColumnCreateOrDelete = [](TCVAdvStringGrid*, TCVColumnType, TDeleteOrKeep, int32_t) {};
        g.On_NewColumnToTry = [](TCVAdvStringGrid*, TCVColumnType, const std::u16string&) { return true; };
    }

    // Delivers a command as the window message and returns the handler's result.
    LRESULT Send(WPARAM wparam) { return SendMessage(grid.Handle(), kCommand, wparam, 0); }
};

using Calls = std::vector<std::string>;

TEST(GridCommandsTest, EachTagRaisesItsEventWithItsArguments) {
    struct Case {
        int32_t tag;
        Calls calls;
    };
    const std::string sel = "3,5,4,6";
    // Several tags share one event. Match and ModifySourceTexts get the tag itself, the four
    // save-as tags give formats 0 to 3, and each sort tag first sets its kind. 12/14, 13/15,
    // 18/167 and 19/20/47 differ only in their flags, and 79 asks SaveDlg before saving. Tags 90
    // and 130 raise nothing here, and the last four are not commands.
    const Case cases[] = {
        {0, {"GetStarted"}},
        {1, {"Save 1"}},
        {2, {"RequestSaveAs 0"}},
        {24, {"RequestSaveAs 1"}},
        {28, {"RequestSaveAs 2"}},
        {184, {"RequestSaveAs 3"}},
        {6, {"FindFiles " + sel}},
        {7, {"Match 7"}},
        {156, {"Match 156"}},
        {157, {"Match 157"}},
        {158, {"Match 158"}},
        {209, {"Match 209"}},
        {9, {"NewFile 9"}},
        {10, {"Sort 3 3 kind " + std::to_string(sort_alphabetically)}},
        {96, {"Sort 3 3 kind " + std::to_string(sort_alphabetically)}},
        {97, {"Sort 3 3 kind " + std::to_string(sort_reverse_word)}},
        {98, {"Sort 3 3 kind " + std::to_string(sort_word_length)}},
        {99, {"Sort 3 3 kind " + std::to_string(sort_case_sensitively)}},
        {126, {"Sort 3 3 kind " + std::to_string(sort_on_prefix)}},
        {127, {"Sort 3 3 kind " + std::to_string(sort_on_suffix)}},
        {11, {"Zap"}},
        {12, {"DeleteOrRestoreRow 1"}},
        {14, {"DeleteOrRestoreRow 0"}},
        {13, {"DeleteOrRestoreToEnd 4 1"}},
        {15, {"DeleteOrRestoreToEnd 4 0"}},
        {16, {"SearchTextOrFindGeneral col 3 row 4 tag 16"}},
        {170, {"SearchTextOrFindGeneral col 3 row 4 tag 170"}},
        {17, {"SearchAndReplace"}},
        {18, {"MarkOrUnmark 4 1"}},
        {167, {"MarkOrUnmark 4 0"}},
        {19, {"JoinOrUnjoin 4 1 0"}},
        {20, {"JoinOrUnjoin 4 0 0"}},
        {47, {"JoinOrUnjoin 4 0 1"}},
        {21, {"RandomReduce"}},
        {22, {"SaveToClipboard"}},
        {23, {"EditLine"}},
        {25, {"Lemmas"}},
        {29, {"Layout"}},
        {30, {"GrowOrShrink " + sel + " 1"}},
        {31, {"GrowOrShrink " + sel + " 0"}},
        {33, {"Refresh"}},
        {34, {"Collocates"}},
        {35, {"Collocates"}},
        {36, {"Statistics"}},
        {37, {"SummaryStats"}},
        {38, {"ShowFilenames"}},
        {39, {"Plot"}},
        {40, {"SourceTexts " + sel}},
        {41, {"ComputeLinks"}},
        {42, {"Clusters"}},
        {43, {"Clumps"}},
        {44, {"Patterns"}},
        {45, {"Associates"}},
        {48, {"JoinClusters"}},
        {50, {"ComputeDadezidance"}},
        {52, {"Layout"}},
        {53, {"ComputeRelationships"}},
        {54, {"ClearSetColumn"}},
        {55, {"PlotDisplayChange"}},
        {58, {"ComputeTimeline"}},
        {70, {"LoadAKeyWordList"}},
        {75, {"ShowSameFilenameTextFiles col 3 row 4"}},
        {78, {"MergeWith"}},
        {79, {"SaveDlg", "Save 1"}},
        {82, {"Undo"}},
        {83, {"Redo"}},
        {85, {"DeleteIf"}},
        {86, {"FindDuplicates"}},
        {90, {}},
        {130, {}},
        {95, {"PlayMedia"}},
        {104, {"AutoJoin"}},
        {114, {"ComputeColumnTotals"}},
        {131, {"FindUnusual"}},
        {141, {"ModifySourceTexts 141"}},
        {142, {"ModifySourceTexts 142"}},
        {143, {"ModifySourceTexts 143"}},
        {150, {"HighlightCollocate"}},
        {155, {"FollowCollocates"}},
        {162, {"RecomputeTokens"}},
        {164, {"ChangeLanguageNow"}},
        {176, {"SetKeypressMode " + std::to_string(typing_in)}},
        {177, {"SetKeypressMode " + std::to_string(setting_categories)}},
        {178, {"SetKeypressMode " + std::to_string(editing_data)}},
        {179, {"ComputeWordCloud"}},
        {180, {"EditSetColumn ''"}},
        {186, {"SpeakACell"}},
        {193, {"SaveLemmasAsLemmaFile"}},
        {194, {"ColourCategorise"}},
        {195, {"FreezeColumns"}},
        {196, {"ToggleShowRawNumbers"}},
        {198, {"ReverseDelete"}},
        {201, {"CheckLemmasForConsistency"}},
        {210, {"ComputeRelativeEntropy 3"}},
        // tags the grid does not list
        {3, {}},
        {8, {}},
        {100, {}},
        {208, {}},
    };
    for (const Case& c : cases) {
        Driven d;
        d.AssignAll();
        // Every command message returns 0, whether or not it raised anything.
        EXPECT_EQ(d.Send(static_cast<WPARAM>(5000 + c.tag)), 0);
        EXPECT_EQ(d.calls, c.calls) << "tag " << c.tag;
        // the same as a direct call
        d.calls.clear();
        // ExecuteCommand with the bare tag must give the same calls as the message.
        d.grid.ExecuteCommand(c.tag);
        EXPECT_EQ(d.calls, c.calls) << "direct tag " << c.tag;
        // The re-entry guard is clear again after each command.
        EXPECT_FALSE(d.grid.fHandling_Message);
    }
}

TEST(GridCommandsTest, WParamsOutsideTheTagsDoNothing) {
    // 0 and 4999 lie below the first tag, and 5211 and 5224 lie past tag 210, the highest listed;
    // none of these raises an event or invalidates the grid.
    for (WPARAM w : {WPARAM{0}, WPARAM{4999}, WPARAM{5211}, WPARAM{5224}, ~WPARAM{0}}) {
        Driven d;
        d.AssignAll();
        const int32_t before = d.grid.InvalidationCount();
        EXPECT_EQ(d.Send(w), 0);
        EXPECT_TRUE(d.calls.empty()) << w;
        EXPECT_EQ(d.grid.InvalidationCount(), before) << w;
    }
}

TEST(GridCommandsTest, CommandsThatActInTheGridOrFallBack) {
    // With the events assigned: 12 and 14 move the row below the selection
    // unless it ends on the last row, and refresh.
    for (int32_t tag : {12, 14}) {
        Driven d;
        d.AssignAll();
        const int32_t before = d.grid.InvalidationCount();
        d.grid.ExecuteCommand(tag);
        // The selection ends on row 6, so the current row moves to 7; when it ends on the last row
        // there is no row below, and the current row stays at 5.
        EXPECT_EQ(d.grid.Row(), 7) << tag;
        EXPECT_GT(d.grid.InvalidationCount(), before) << tag;

        Driven last;
        last.AssignAll();
        last.grid.SetSelection({3, 9, 3, last.grid.RowCount() - 1});
        last.grid.ExecuteCommand(tag);
        EXPECT_EQ(last.grid.Row(), 5) << tag;
    }
    // Unassigned: 12 and 14 only refresh, 33 refreshes, 23 sets the editing
    // mode, 79 and 1 save without their events doing nothing.
    struct Case {
        int32_t tag;
        bool refreshes;
        Calls calls;
    };
    // The current row stays at 5 in each case, so without their events 12 and 14 no longer move
    // it; 23 still reaches SetKeypressMode, with mode 2.
    const Case cases[] = {
        {12, true, {}}, {14, true, {}}, {33, true, {}}, {23, false, {"SetKeypressMode 2"}}, {1, false, {}},
        {79, false, {}}, {13, false, {}}, {82, false, {}},
    };
    for (const Case& c : cases) {
        Driven d;
        d.grid.On_SetKeypressMode = [&](TCVAdvStringGrid*, TKeyPressMode m) {
            d.calls.push_back("SetKeypressMode " + std::to_string(m));
        };
        const int32_t before = d.grid.InvalidationCount();
        d.grid.ExecuteCommand(c.tag);
        EXPECT_EQ(d.grid.Row(), 5) << c.tag;
        EXPECT_EQ(d.grid.InvalidationCount() > before, c.refreshes) << c.tag;
        EXPECT_EQ(d.calls, c.calls) << c.tag;
    }
    // 79 with the dialog cancelled does not save.
    Driven d;
    d.AssignAll();
    d.grid.On_SaveDlg = [&](TObject*, bool& ok) {
        d.calls.push_back("SaveDlg");
        ok = false;
    };
    d.grid.ExecuteCommand(79);
    EXPECT_EQ(d.calls, Calls{"SaveDlg"});
    // 55 inverts the uniform plot; 199 and 200 grow and shrink the row.
    d.grid.ExecuteCommand(55);
    EXPECT_TRUE(d.grid.Uniform_plot);
    const int32_t h = d.grid.RowHeights(5);
    // 199 doubles row 5's height; 200 takes a height of two line heights plus one down to a single
    // line height.
    d.grid.ExecuteCommand(199);
    EXPECT_EQ(d.grid.RowHeights(5), 2 * h);
    d.grid.SetRowHeights(5, 2 * d.grid.single_line_height + 1);
    d.grid.ExecuteCommand(200);
    EXPECT_EQ(d.grid.RowHeights(5), d.grid.single_line_height);
}

TEST(GridCommandsTest, PrintAndPreviewCommands) {
    TRecordingPrompts prompts;
    // With a null printer, tag 4 cannot print; the previous printer is put back at the end.
    TPrinter* const previous = SetPrinter(nullptr);
    Driven d;
    int32_t previews = 0;
    // When assigned, PrintPreviewRequest replaces the grid's own preview for tag 5.
    d.grid.PrintPreviewRequest = [&] { ++previews; };
    d.grid.ExecuteCommand(5);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(prompts.shown.empty());
    d.grid.ExecuteCommand(4);  // no printer: the user is told so
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(previews, 1);
    // Without the hook the grid makes and shows its own preview.
    d.grid.PrintPreviewRequest = nullptr;
    d.grid.ExecuteCommand(5);
    ASSERT_NE(d.grid.PrintPreviewForm, nullptr);
    EXPECT_TRUE(d.grid.PrintPreviewForm->Visible);
    EXPECT_EQ(previews, 1);
    SetPrinter(previous);
}

// The shared column-layout form, gone before and after each test.
class ColumnFormCommandsTest : public ::testing::Test {
protected:
    // Deleting the shared form leaves FormColumns null, which the new-column test relies on before
    // its first command.
    void SetUp() override { delete FormColumns; }
    void TearDown() override { delete FormColumns; }

    // Records each register and unregister notice and checks that it names the shared form; notes
    // is captured by reference, so it must outlive the grid.
    static void NoteOwner(Driven& d, std::vector<std::string>& notes, const std::string& who) {
        d.grid.On_NotifyDadReFormColour = [&notes, who](TCVAdvStringGrid*, TForm* form, bool registering) {
            EXPECT_EQ(form, FormColumns);
            notes.push_back(who + " " + (registering ? "registers" : "unregisters"));
        };
    }
};

TEST_F(ColumnFormCommandsTest, LayoutMakesOneFormAndBindsItToEachGridInTurn) {
    std::vector<std::string> notes;
    Driven d;
    d.AssignAll();
    NoteOwner(d, notes, "d");
    d.grid.Color = static_cast<TColor>(0x123456);
    d.grid.fPrintInfo.units = pmu_centimetres;
    // Tag 29 creates the form if needed, binds it to this grid, shows the layout page and raises
    // Layout; the form takes its colour, list type and units from the grid.
    d.grid.ExecuteCommand(29);
    ASSERT_NE(FormColumns, nullptr);
    TFormColumns* const form = FormColumns;
    EXPECT_EQ(d.calls, Calls{"Layout"});
    // Binding the first grid raises one register notice.
    EXPECT_EQ(notes, std::vector<std::string>{"d registers"});
    EXPECT_EQ(form->Grid, &d.grid);
    EXPECT_TRUE(form->Visible);
    EXPECT_EQ(form->ActivePage, form->TabSheetLayout);
    EXPECT_EQ(form->ColourSharingListboxBackground->DefaultColour(), d.grid.Color);
    // The grid's own headings, read afresh from the list, are the ones edited.
    EXPECT_EQ(&form->Headings(), &d.grid.grid_headers);
    EXPECT_EQ(d.grid.grid_headers.size(), 5u);
    EXPECT_TRUE(SameHeadings(form->PreviousHeadings(), d.grid.grid_headers));
    EXPECT_EQ(form->fList_type, lt_word_list);
    EXPECT_EQ(form->fUnits, pmu_centimetres);
    EXPECT_FALSE(form->AdvOfficePageAddSetColumn->Visible);  // the list predefines no set column
    {
        Driven e;
        e.AssignAll();
        NoteOwner(e, notes, "e");
        // Handing the same form to a second grid of another list type rebinds it without making a
        // new form and adds no notice for either grid.
        e.grid.MatchGridToListType(lt_filename_list, grid_alph_order, e.list.get());
        e.grid.ExecuteCommand(29);
        EXPECT_EQ(FormColumns, form);
        EXPECT_EQ(form->Grid, &e.grid);
        EXPECT_EQ(&form->Headings(), &e.grid.grid_headers);
        EXPECT_EQ(form->fList_type, lt_filename_list);
        EXPECT_EQ(e.calls, Calls{"Layout"});
    }
    // The grid going away tells its owner and leaves the form unbound.
    EXPECT_EQ(notes, (std::vector<std::string>{"d registers", "e unregisters"}));
    EXPECT_EQ(FormColumns, form);
    // Unbinding also clears the form's headings and its header-change callback.
    EXPECT_EQ(form->Grid, nullptr);
    EXPECT_TRUE(form->Headings().empty());
    EXPECT_FALSE(form->OnGridHeadersChanged);
}

TEST_F(ColumnFormCommandsTest, DestroyingTheBoundGridLeavesTheFormWithoutIt) {
    std::vector<std::string> notes;
    {
        Driven d;
        NoteOwner(d, notes, "d");
        d.grid.ExecuteCommand(29);
        ASSERT_NE(FormColumns, nullptr);
        ASSERT_EQ(FormColumns->Grid, &d.grid);
    }
    ASSERT_NE(FormColumns, nullptr);
    // Destroying the bound grid unregisters it and leaves the form alive but unbound.
    EXPECT_EQ(FormColumns->Grid, nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{"d registers", "d unregisters"}));
}

TEST_F(ColumnFormCommandsTest, NewColumnShowsTheComputePageModally) {
    Driven d;
    d.grid.On_Layout = d.Note("Layout");
    // Without both column events the command does nothing.
    d.grid.ExecuteCommand(52);
    EXPECT_EQ(FormColumns, nullptr);
    EXPECT_TRUE(d.calls.empty());

    d.AssignAll();
    d.grid.ExecuteCommand(29);  // showing modeless first
    d.calls.clear();
    TFormColumns* const form = FormColumns;
    int32_t shown = 0;
    // ModalLoop runs while the dialog is modal: inside it the form shows the compute page with the
    // layout page disabled, and Layout has not yet been raised.
    form->ModalLoop = [&](TFormColumns& f) {
        ++shown;
        EXPECT_TRUE(f.Visible);
        EXPECT_EQ(f.Grid, &d.grid);
        EXPECT_EQ(f.ActivePage, f.TabSheetCompute);
        EXPECT_FALSE(f.TabSheetLayout->Enabled);
        EXPECT_TRUE(d.calls.empty());  // the owner hears of it when the dialog closes
    };
    d.grid.ExecuteCommand(52);
    // After the modal run the form is hidden, its layout page is enabled again and Layout is
    // raised once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(FormColumns, form);
    EXPECT_FALSE(form->Visible);
    EXPECT_TRUE(form->TabSheetLayout->Enabled);
    EXPECT_EQ(d.calls, Calls{"Layout"});
}

TEST(GridCommandsTest, ContextHelpPostsToTheMainForm) {
    TForm main_form;
    TForm* const previous = Application.MainForm;
    Application.MainForm = &main_form;
    TMessageRecorder recorder;
    Driven d;
    d.grid.grid_headers.resize(5);
    d.grid.grid_headers[3].HelpContext = 777;
    // Tag 103 copies the help context of column 3's heading into the grid and posts it to the main
    // form, with the grid as lparam; a column past the headings keeps the grid's own context.
    d.grid.ExecuteCommand(103);
    EXPECT_EQ(d.grid.HelpContext, 777);
    // A column without a heading keeps the help context, and still posts.
    d.grid.grid_headers.resize(2);
    d.grid.HelpContext = 5;
    d.grid.ExecuteCommand(103);
    EXPECT_EQ(d.grid.HelpContext, 5);
    const std::vector<MSG> posted = recorder.Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], (MSG{main_form.Handle(), 1168, 777, reinterpret_cast<LPARAM>(&d.grid)}));
    EXPECT_EQ(posted[1].wParam, 5u);
    // Discarding the posted messages and restoring MainForm leave the global application state as
    // it was.
    DiscardMessages(main_form.Handle());
    Application.MainForm = previous;
}

TEST(GridCommandsTest, ReentryIsDroppedAndAFailingHandlerBlocksNothing) {
    Driven d;
    d.AssignAll();
    // While a handler runs the guard is set, so a command sent from inside returns 0 without
    // raising GetStarted.
    d.grid.On_Zap = [&](TCVAdvStringGrid*) {
        d.calls.push_back("Zap");
        EXPECT_EQ(d.Send(5000), 0);  // GetStarted, from inside: dropped
    };
    d.Send(5011);
    EXPECT_EQ(d.calls, Calls{"Zap"});

    d.calls.clear();
    d.grid.On_Zap = [](TCVAdvStringGrid*) { throw std::runtime_error("host failed"); };
    // An exception from a handler leaves Send, but the guard is cleared, so the next command runs.
    EXPECT_THROW(d.Send(5011), std::runtime_error);
    EXPECT_FALSE(d.grid.fHandling_Message);
    d.Send(5000);
    EXPECT_EQ(d.calls, Calls{"GetStarted"});
}

TEST(GridCommandsTest, KeysAsTheGridHandlesThem) {
    struct Case {
        const char* what;
        uint16_t key;
        TShiftState shift;
        uint16_t key_after;
        Calls calls;
    };
    // A key of 0 afterwards means the grid consumed it. Insert with Shift, alone or with Ctrl,
    // passes through untouched, and Page Down and F5 are left to the grid base.
    const Case cases[] = {
        {"Ctrl+Insert copies", 45, ssCtrl, 0, {"SaveToClipboard"}},
        {"Shift+Insert", 45, ssShift, 45, {}},
        {"Ctrl+Shift+Insert", 45, ssCtrl | ssShift, 45, {}},
        {"Insert restores", 45, 0, 0, {"DeleteOrRestoreRow 0"}},
        {"Delete deletes", 46, 0, 0, {"DeleteOrRestoreRow 1"}},
        {"Ctrl+A swallowed", 'A', ssCtrl, 0, {}},
        {"Alt+5 swallowed", '5', ssAlt, 0, {}},
        {"Escape to the host", 27, 0, 0, {"EscapePressed"}},
        {"Page Down", 34, 0, 34, {}},
        {"F5", 116, 0, 116, {}},
    };
    for (const Case& c : cases) {
        Driven d;
        d.AssignAll();
        uint16_t key = c.key;
        d.grid.KeyDown(key, c.shift);
        EXPECT_EQ(key, c.key_after) << c.what;
        EXPECT_EQ(d.calls, c.calls) << c.what;
    }
    // Navigation clears the selection and leaves the key to the grid base,
    // which moves the current cell; keypad 4 and 6 shift the display.
    Driven d;
    uint16_t key = 40;
    // Key 40 is left for the grid base, and the selection collapses to the single cell (3, 6).
    d.grid.KeyDown(key, 0);
    EXPECT_EQ(key, 40);
    EXPECT_EQ(d.grid.Selection(), (TGridRect{3, 6, 3, 6}));
    key = 100;
    // Keypad 4 is consumed and shifts the display by −1; each keypad 6 adds one, so two presses
    // bring it to +1.
    d.grid.KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(d.grid._HorizontalConcDisplacement(), -1);
    key = 102;
    d.grid.KeyDown(key, 0);
    key = 102;
    d.grid.KeyDown(key, 0);
    EXPECT_EQ(d.grid._HorizontalConcDisplacement(), 1);
}

TEST(GridCommandsTest, EscapeWithoutAHandlerRaisesTheCancellationOneStepAtATime) {
    Driven d;
    panic_mode = panic_no_panic;
    // Each unhandled Escape raises panic_mode one level, through panic_stop_at_EOF and
    // panic_stop_asap to panic_stop, where it stays. The global is reset afterwards so that later
    // tests start from panic_no_panic.
    const Tpanic_mode expected[] = {panic_stop_at_EOF, panic_stop_asap, panic_stop, panic_stop};
    for (Tpanic_mode e : expected) {
        uint16_t key = 27;
        d.grid.KeyDown(key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(panic_mode, e);
    }
    panic_mode = panic_no_panic;
}

TEST(GridCommandsTest, PageCodesTurnPrintPagesWithinTheLayout) {
    struct Case {
        int32_t page;
        uint16_t key;
        int32_t page_after;
        int32_t top_after;
        uint16_t key_after;
    };
    const Case cases[] = {
        {0, 257, 0, -1, 257},  // first page: nothing
        {0, 256, 1, 5, 0},      {1, 256, 2, 8, 0},
        {2, 256, 2, -1, 256},  // last page: nothing
        {2, 257, 1, 5, 0},      {1, 257, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Driven d;
        d.grid.print_total_pages = 3;
        for (int32_t first : {0, 5, 8}) d.grid.page_starts_at_line->AddOne(first);
        d.grid.current_page = c.page;
        d.grid.SetTopRow(2);
        uint16_t key = c.key;
        d.grid.KeyDown(key, 0);
        EXPECT_EQ(key, c.key_after) << c.page << " " << c.key;
        EXPECT_EQ(d.grid.current_page, c.page_after) << c.page << " " << c.key;
        // A negative top_after marks a key that turns nothing, so the top row stays at 2.
        EXPECT_EQ(d.grid.TopRow(), c.top_after < 0 ? 2 : c.top_after) << c.page << " " << c.key;
        if (c.top_after >= 0) {
            EXPECT_EQ(d.grid.Row(), c.top_after);
        }
    }
    // A layout shorter than the page count moves nothing.
    Driven d;
    d.grid.print_total_pages = 3;
    d.grid.page_starts_at_line->AddOne(1);
    uint16_t key = 256;
    d.grid.KeyDown(key, 0);
    EXPECT_EQ(d.grid.current_page, 0);
    EXPECT_EQ(key, 256);
}

// A host with a type-in combo and a toolbar that shows it.
struct Typing : Driven {
    TComboBox combo;
    // The host's answers: whether the toolbar shows, the mode returned for each key, and whether
    // the host takes the key first.
    bool toolbar = false;
    TKeyPressMode mode = typing_in;
    bool prefilter = false;

    Typing() {
        grid.SetUnicodeTypeInEdit(&combo);
        grid.On_GetKeypressMode = [this](TCVAdvStringGrid*) { return mode; };
        grid.On_TypedKeyPreFiltered = [this](TCVAdvStringGrid*, uint16_t) { return prefilter; };
        grid.On_IsToolbarShowing = [this](TCVAdvStringGrid*) { return toolbar; };
        // Showing or hiding records the call and updates the state that IsToolbarShowing reports
        // back.
        grid.On_ShowOrHideToolbar = [this](TCVAdvStringGrid*, bool show) {
            toolbar = show;
            calls.push_back("Toolbar " + std::to_string(show));
        };
        grid.On_TypedInKey = [this](TCVAdvStringGrid*, int32_t col, int32_t row, uint16_t& key) {
            calls.push_back("TypedInKey col " + std::to_string(col) + " row " + std::to_string(row) + " key " +
                            std::to_string(key));
        };
        grid.On_CategoryChanged = [this](TCVAdvStringGrid*, int32_t row, int32_t col, uint16_t& key) {
            calls.push_back("CategoryChanged row " + std::to_string(row) + " col " + std::to_string(col) +
                            " key " + std::to_string(key));
        };
        grid.On_StatusbarMessage = [](TCVAdvStringGrid*, int32_t, int32_t, const std::u16string&,
                                      TStatusbarInfoType) {};
        // The combo's change event must arrive with the grid as sender.
        combo.OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, &grid);
            calls.push_back("Change");
        };
    }
    // Presses a key and checks that the grid consumed it.
    void Press(uint16_t key) {
        uint16_t k = key;
        grid.KeyDown(k, 0);
        EXPECT_EQ(k, 0);
    }
};

TEST(GridCommandsTest, TypingInEachKeyPressMode) {
    // Marking the first key as already seen keeps the first-key toolbar, tested further down, out
    // of these cases.
    Global_FirstKeypress = true;
    {
        Typing t;  // typing in: the toolbar comes up and the combo takes the key
        t.combo.Text = u"old";
        // With the toolbar hidden, the first key replaces the combo's whole text, and the host
        // sees the change before TypedInKey.
        t.Press('C');
        EXPECT_EQ(t.combo.Text, u"C");
        EXPECT_EQ(t.calls, (Calls{"Toolbar 1", "Toolbar 1", "Change", "TypedInKey col 3 row 4 key 67"}));
        t.combo.SelStart = 0;
        t.combo.SelLength = 1;
        t.calls.clear();
        // A selection over the whole text is replaced; with nothing selected, the next key is
        // appended.
        t.Press('D');
        EXPECT_EQ(t.combo.Text, u"D");
        t.Press('E');
        EXPECT_EQ(t.combo.Text, u"DE");
        t.calls.clear();
        t.Press(13);  // Return hides the toolbar and stops
        EXPECT_EQ(t.calls, Calls{"Toolbar 0"});
        EXPECT_EQ(t.combo.Text, u"DE");
    }
    {
        Typing t;  // a selection inside the text is replaced
        t.toolbar = true;
        // With the toolbar already showing, only the selected middle character is replaced.
        t.combo.Text = u"abc";
        t.combo.SelStart = 1;
        t.combo.SelLength = 1;
        t.Press('X');
        EXPECT_EQ(t.combo.Text, u"aXc");
    }
    {
        Typing t;
        t.mode = setting_categories;
        // In category mode the key goes first to CategoryChanged, which gets the row before the
        // column, and then to TypedInKey.
        t.Press('7');
        EXPECT_EQ(t.calls, (Calls{"CategoryChanged row 4 col 3 key 55", "TypedInKey col 3 row 4 key 55"}));
    }
    {
        Typing t;  // editing: the cell's text goes into the combo
        t.mode = editing_data;
        t.combo.Visible = true;
        t.grid.On_TryStartingNewEdit = [](TCVAdvStringGrid*, int32_t, int32_t) { return true; };
        // The host accepts the edit, so the cell's text "w5" fills the combo, becomes its first
        // item, and the combo takes focus.
        t.Press(' ');
        EXPECT_EQ(t.combo.Text, u"w5");
        EXPECT_EQ(t.combo.Items.IndexOf(u"w5"), 0);
        EXPECT_TRUE(t.combo.Focused());
        EXPECT_EQ(t.calls, (Calls{"Toolbar 1", "TypedInKey col 3 row 4 key 32"}));
    }
    {
        Typing t;  // a key the host takes only refreshes
        t.prefilter = true;
        const int32_t before = t.grid.InvalidationCount();
        t.Press('Q');
        EXPECT_TRUE(t.calls.empty());
        EXPECT_GT(t.grid.InvalidationCount(), before);
    }
}

// With no key seen yet, the first key shows the toolbar and sets the flag; after that a hidden
// toolbar stays hidden, and the key goes straight to CategoryChanged.
TEST(GridCommandsTest, FirstKeyShowsTheToolbarOnce) {
    Global_FirstKeypress = false;
    Typing t;
    t.mode = setting_categories;
    t.Press('1');
    EXPECT_TRUE(Global_FirstKeypress);
    EXPECT_EQ(t.calls.front(), "Toolbar 1");
    t.toolbar = false;
    t.calls.clear();
    t.Press('1');
    EXPECT_EQ(t.calls.front(), "CategoryChanged row 4 col 3 key 49");
}

TEST(GridCommandsTest, UnassignedRequiredEventsFallBack) {
    Global_FirstKeypress = true;
    Driven d;  // no key-press events at all: typing in, nothing shown
    TComboBox combo;
    d.grid.SetUnicodeTypeInEdit(&combo);
    d.grid.On_TypedInKey = [&](TCVAdvStringGrid*, int32_t, int32_t, uint16_t&) { d.calls.push_back("TypedInKey"); };
    uint16_t key = 'K';
    d.grid.KeyDown(key, 0);
    EXPECT_EQ(d.calls, Calls{"TypedInKey"});
    // Tags 176 and 23 run without SetKeypressMode assigned and without failing.
    d.grid.ExecuteCommand(176);
    d.grid.ExecuteCommand(23);
    // Only a toolbar toggle: the toolbar counts as not showing.
    d.grid.On_ShowOrHideToolbar = [&](TCVAdvStringGrid*, bool) { d.calls.push_back("Toolbar"); };
    d.grid.On_GetKeypressMode = [](TCVAdvStringGrid*) { return editing_data; };
    // StartTypeInEdit succeeds without TryStartingNewEdit assigned, yet the combo is not focused.
    EXPECT_TRUE(d.grid.StartTypeInEdit('K'));
    EXPECT_FALSE(combo.Focused());
}

TEST(GridCommandsTest, RefusedEditNamesTheEditableColumns) {
    TRecordingPrompts prompts;
    Typing t;
    // Heading holders 1 and 3 are marked editable; the refusal message ends by listing them one
    // higher, as " (2,4)".
    for (int32_t i : {1, 3}) t.list->GridHeadings()->Holder(i)->data.editable = tanto_faz;
    t.grid.On_TryStartingNewEdit = [&](TCVAdvStringGrid*, int32_t col, int32_t row) {
        t.calls.push_back("Try col " + std::to_string(col) + " row " + std::to_string(row));
        return false;
    };
    // A refused edit leaves the combo's text as it was.
    t.combo.Text = u"kept";
    EXPECT_FALSE(t.grid.StartTypeInEdit('A'));
    EXPECT_EQ(t.calls, Calls{"Try col 3 row 4"});
    EXPECT_EQ(t.combo.Text, u"kept");
    ASSERT_EQ(prompts.shown.size(), 1u);
    const std::u16string& text = prompts.shown[0].text;
    EXPECT_NE(text.find(u'4'), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), u" (2,4)");

    // The number column and a column past the headings start nothing.
    t.grid.SetColCount(8);
    // Dropping the fixed columns lets column 0 become current; neither it nor column 7 reaches the
    // host's TryStartingNewEdit.
    t.grid.SetFixedCols(0);
    for (int32_t col : {0, 7}) {
        t.grid.SetCol(col);
        ASSERT_EQ(t.grid.Col(), col);
        t.calls.clear();
        EXPECT_FALSE(t.grid.StartTypeInEdit('A')) << col;
        EXPECT_TRUE(t.calls.empty()) << col;
    }
}

}  // namespace
}  // namespace cv
