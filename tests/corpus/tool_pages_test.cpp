/*
 * Google Test cases for the global tool-window page list, OneToolWindowList. They cover the
 * loading-progress percentage, loading the word-list tool's stop, lemma and match lists together
 * with the Global_stopLemmaMatchLoaded flags, the grid style names, which grid counts as current,
 * clearing base lists, refreshing and restyling grids, and fitting menus to a grid's list type.
 * Each test starts from a cleared list and cleared loaded flags, and leaves them that way. Tests
 * that point global hooks such as ToolMenusHolder or AYieldProcessProc at local objects reset
 * those hooks before they end.
 */
#include "corpus/results/ToolPagesU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/GridStyleNamesU.h"
#include "corpus/results/stats_unit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/recording_grid.h"
#include "tests/support/lemmatiser_folder_test.h"
#include "tests/support/menu_items.h"

namespace cv {
namespace {

using testing_support::RecordingGrid;

// Reads back the percentage last shown for the current text, as ShowDLLProgress stored it in the
// global progress parameters.
int32_t ThisPercentShown() { return GlobalProgress->Params().percents.this_text; }

// Runs each test in a temporary folder, using the prefix given to LemmatiserFolderTest, so list
// files written with PathOf can be found again by the names NameOf gives.
class ToolPagesTest : public testing_support::LemmatiserFolderTest {
protected:
    ToolPagesTest() : LemmatiserFolderTest("tool_pages_") {}
    void SetUp() override {
        LemmatiserFolderTest::SetUp();
        // Clears every kind's loaded flag, so a list loaded by an earlier test does not count as
        // loaded here.
        std::fill(std::begin(Global_stopLemmaMatchLoaded), std::end(Global_stopLemmaMatchLoaded), false);
        // The list is global and every test uses it through list(), so a missing list stops the
        // test before any null dereference.
        ASSERT_NE(OneToolWindowList, nullptr);
        OneToolWindowList->Clear();
        // Starts from a line count of 1, the smallest count SetNLines keeps, and with the menu
        // marked as not yet fitted.
        OneToolWindowList->DLLN_Lines = 1;
        OneToolWindowList->menu_fitted = false;
    }
    void TearDown() override {
        OneToolWindowList->Clear();
        // Clears the flags again on the way out, so loads made here do not leak into later tests.
        std::fill(std::begin(Global_stopLemmaMatchLoaded), std::end(Global_stopLemmaMatchLoaded), false);
        LemmatiserFolderTest::TearDown();
    }
    // A UTF-16 list file named as the word-list tool's list of that kind.
    void NameList(TLemmaMatchStopOptions kind, const std::u16string& lines) {
        // The file name is built from the kind's number: a kind of 2, for example, gives
        // list2.txt.
        const std::string name = "list" + std::to_string(kind) + ".txt";
        testing_support::WriteFileBytes(PathOf(name), testing_support::MarkedUtf16Bytes(lines, false));
        // Registers the file as the word-list tool's list of this kind, so that
        // LoadLemmaMatchStopListForTool and FoundInTheList read from it.
        SetLemmaMatchStopFilename(tt_wordlist, kind, NameOf(name));
    }
    // Appends a page with the given kind and tab to the global list. Grid stays null for pages
    // that show no grid.
    TToolWindowPage* AddPage(TTool_window_type kind, int32_t tab, TCVGridInterface* grid = nullptr) {
        auto* page = new TToolWindowPage;
        page->Kind = kind;
        page->Tab = tab;
        page->Grid = grid;
        OneToolWindowList->Add(page);
        return page;
    }
    TOneToolWindowList& list() { return *OneToolWindowList; }
};

TEST_F(ToolPagesTest, ProgressIsTheLineOverTheAnnouncedLinesInSixtyFourBits) {
    struct Case {
        int32_t n_lines;
        int32_t line;
        int32_t percent;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {0, 7, 700},                     // the line count is at least 1
        {-3, 2, 200},
        {1, 3, 300},
        {4, 2, 50},
        {50'000'000, 25'000'000, 50},    // 25 M x 100 overflows 32 bits
        {kMax, kMax, 100},
        {1, 30'000'000, kMax},           // limited to the 32-bit range
    };
    for (const Case& c : cases) {
        list().SetNLines(c.n_lines, u"words.txt");
        EXPECT_EQ(list().DLLN_Lines, std::max(c.n_lines, 1));
        EXPECT_EQ(GlobalProgress->LongMessage(), u"loading words.txt");
        list().ShowDLLProgress(c.line);
        EXPECT_EQ(ThisPercentShown(), c.percent) << c.n_lines << " " << c.line;
    }
}

TEST_F(ToolPagesTest, NoProgressIsShownWhileCancelling) {
    list().SetNLines(10, u"x");
    list().ShowDLLProgress(5);
    panic_mode = panic_stop_asap;
    list().ShowDLLProgress(9);
    EXPECT_EQ(ThisPercentShown(), 50);
}

// The option byte can carry a 0x80 flag that is cleared before the byte picks a kind. 130 is 0x80
// plus 2, which selects the stop kind. Lookups ignore case, so "OF" finds "of", and a lemma lookup
// of "went" returns its headword "GO". Only the loaded kind's flag may be set, and a finished load
// shows "list is loaded" at 0 percent.
TEST_F(ToolPagesTest, LoadingRecordsTheKindWithItsTopBitCleared) {
    NameList(as_stop, u"the\r\nof\r\n");
    NameList(as_lemma, u"GO -> went, goes\r\n");
    NameList(as_match, u"colour\r\n");
    struct Case {
        uint8_t option;
        int index;
        const char16_t* word;
        const char16_t* found;
    };
    const Case cases[] = {
        {130, as_stop, u"OF", u"of"},
        {as_lemma, as_lemma, u"went", u"GO"},
        {0x80 | as_match, as_match, u"Colour", u"colour"},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(Global_stopLemmaMatchLoaded), std::end(Global_stopLemmaMatchLoaded), false);
        EXPECT_TRUE(list().LoadLemmaMatchStopListForTool(c.option)) << int(c.option);
        for (int i = 0; i < kLemmaMatchStopOptionCount; ++i)
            EXPECT_EQ(Global_stopLemmaMatchLoaded[i], i == c.index) << int(c.option) << " " << i;
        EXPECT_EQ(GlobalProgress->LongMessage(), u"list is loaded");
        EXPECT_EQ(ThisPercentShown(), 0);
        const char16_t* found = FoundInTheList(tt_wordlist, c.word, c.index);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::u16string(found), c.found);
    }
}

// The three cases fail for different reasons: no file name at all, a name with no file behind it,
// and a file holding only a blank line and a "//" line. Each case first sets the flag, to check
// that a failed load clears it.
TEST_F(ToolPagesTest, AListThatCannotBeLoadedIsMarkedNotLoaded) {
    testing_support::WriteFileBytes(PathOf("blank.txt"), testing_support::MarkedUtf16Bytes(u"\r\n// none\r\n", false));
    struct Case {
        const char* what;
        std::u16string file_name;
    };
    const Case cases[] = {
        {"empty name", u""},
        {"missing file", NameOf("missing.txt")},
        {"no entries", NameOf("blank.txt")},
    };
    for (const Case& c : cases) {
        Global_stopLemmaMatchLoaded[as_stop] = true;  // an earlier load
        SetLemmaMatchStopFilename(tt_wordlist, as_stop, c.file_name);
        EXPECT_FALSE(list().LoadLemmaMatchStopListForTool(as_stop)) << c.what;
        EXPECT_FALSE(Global_stopLemmaMatchLoaded[as_stop]) << c.what;
        EXPECT_EQ(GlobalProgress->LongMessage(), u"list is not loaded") << c.what;
    }
}

// A failed reload also drops the entries from the earlier successful load, so "the" is no longer
// found.
TEST_F(ToolPagesTest, AFailedReloadLeavesTheKindNotLoaded) {
    NameList(as_stop, u"the\r\n");
    ASSERT_TRUE(list().LoadLemmaMatchStopListForTool(as_stop));
    SetLemmaMatchStopFilename(tt_wordlist, as_stop, NameOf("missing.txt"));
    EXPECT_FALSE(list().LoadLemmaMatchStopListForTool(as_stop));
    EXPECT_FALSE(Global_stopLemmaMatchLoaded[as_stop]);
    EXPECT_EQ(FoundInTheList(tt_wordlist, u"the", as_stop), nullptr);
}

// The yield callback runs during the load. Here it throws, and the exception passes out of
// LoadLemmaMatchStopListForTool, yet the kind still ends up marked not loaded.
TEST_F(ToolPagesTest, AHostExceptionDuringALoadLeavesTheKindNotLoaded) {
    NameList(as_stop, u"the\r\n");
    ASSERT_TRUE(list().LoadLemmaMatchStopListForTool(as_stop));
    AYieldProcessProc = {[](void*) { throw std::runtime_error("host"); }, nullptr};
    EXPECT_THROW(list().LoadLemmaMatchStopListForTool(as_stop), std::runtime_error);
    // Puts back an empty callback, so later loads do not throw.
    AYieldProcessProc = {};
    EXPECT_FALSE(Global_stopLemmaMatchLoaded[as_stop]);
}

// With the 0x80 flag cleared, these options are 4, 4 and 127. None of them loads anything, so the
// flag set for the lemma kind survives and the stop kind stays unloaded, even though a stop list
// file is named.
TEST_F(ToolPagesTest, AKindOutOfRangeLoadsNothingAndChangesNoFlag) {
    NameList(as_stop, u"the\r\n");
    Global_stopLemmaMatchLoaded[as_lemma] = true;
    for (uint8_t option : {uint8_t{4}, uint8_t{0x84}, uint8_t{0xFF}}) {
        EXPECT_FALSE(list().LoadLemmaMatchStopListForTool(option)) << int(option);
        EXPECT_EQ(GlobalProgress->LongMessage(), u"list is not loaded");
    }
    EXPECT_TRUE(Global_stopLemmaMatchLoaded[as_lemma]);
    EXPECT_FALSE(Global_stopLemmaMatchLoaded[as_stop]);
}

// Thirteen names, compared in order.
TEST_F(ToolPagesTest, GridStyleNamesRunFromBlueToGrey) {
    const std::array<std::u16string, kGridStyleNameCount> expected = {
        u"Blue", u"Pink", u"Olive", u"Very Light Blue", u"Light Blue", u"Blue and Grey", u"Blue and Yellow",
        u"Silver and Yellow", u"Dark Grey and Yellow", u"Mid Grey and Yellow", u"Light Grey and Yellow",
        u"Grey and Green", u"Grey",
    };
    EXPECT_EQ(GridStyleNames, expected);
}

// There is no current grid until a tab is chosen, even though two grid pages exist. An unknown tab
// such as 99 leaves no current page and no grid. Clear empties the list and forgets the current
// page.
TEST_F(ToolPagesTest, CurrentGridFollowsTheCurrentPage) {
    RecordingGrid first, second;
    AddPage(tw_mainscreen, 10);
    AddPage(tw_Memo, 11);
    AddPage(tw_grid, 12, &first);
    AddPage(tw_grid, 13, &second);
    EXPECT_EQ(list().CurrentGrid(), nullptr);  // no current page, grids or not
    struct Case {
        int32_t tab;
        bool has_page;
        TCVGridInterface* grid;
    };
    const Case cases[] = {
        {13, true, &second},
        {12, true, &first},
        {11, true, &first},  // the first grid from page 1 on
        {10, true, &first},
        {99, false, nullptr},
    };
    for (const Case& c : cases) {
        list().SetCurrentPageTab(c.tab);
        EXPECT_EQ(list().CurrentToolWindowHolder != nullptr, c.has_page) << c.tab;
        EXPECT_EQ(list().CurrentGrid(), c.grid) << c.tab;
    }
    list().Clear();
    EXPECT_EQ(list().CurrentToolWindowHolder, nullptr);
    EXPECT_EQ(list().Count(), 0);
}

// Indexes -1 and 2 lie outside the two pages, and index 0 is the main screen page. None of these
// calls clears anything. Only index 1 sets its page's BaseList to null.
TEST_F(ToolPagesTest, ClearBaseListForgetsOnlyPagesFromOneOn) {
    auto* base = reinterpret_cast<TCVBaseDataClass*>(&list());  // only compared, never used
    TToolWindowPage* pages[] = {AddPage(tw_mainscreen, 0), AddPage(tw_grid, 1)};
    for (TToolWindowPage* page : pages) page->BaseList = base;
    for (int32_t i : {-1, 0, 2}) list().ClearBaseList(i);
    EXPECT_EQ(pages[0]->BaseList, base);
    EXPECT_EQ(pages[1]->BaseList, base);
    list().ClearBaseList(1);
    EXPECT_EQ(pages[1]->BaseList, nullptr);
}

// TellAllGrids refreshes a grid only when its NeedsRepaint is set. The memo page has no grid and
// is skipped.
TEST_F(ToolPagesTest, OnlyGridsWantingARepaintAreRefreshed) {
    RecordingGrid wanting, content;
    wanting.NeedsRepaint = true;
    AddPage(tw_Memo, 0);
    AddPage(tw_grid, 1, &wanting);
    AddPage(tw_grid, 2, &content);
    list().TellAllGrids();
    EXPECT_EQ(wanting.refreshes, 1);
    EXPECT_EQ(content.refreshes, 0);
}

// Stores style 3, then sets the global to style 7, so the test can see SetAllGridsToStyle copy the
// stored style into the global. A grid is restyled when either its style or its background differs
// from the stored one. It then receives every style part and the style's word-handling colour
// records.
TEST_F(ToolPagesTest, GridsNotShowingTheStoredStyleTakeIt) {
    const TTMSStyle style = tmsStyle3;
    SetTMSOfficeStyle(style);
    GlobalTMSStyle = tmsStyle7;
    RecordingGrid styled, other_style, other_background;
    styled.shown_style = style;
    styled.shown_background = GetABaseTMSBackgroundColour(style);
    other_style.shown_style = tmsStyle5;
    other_style.shown_background = styled.shown_background;
    other_background.shown_style = style;
    other_background.shown_background = styled.shown_background + 1;
    for (RecordingGrid* grid : {&styled, &other_style, &other_background}) AddPage(tw_grid, 0, grid);

    list().SetAllGridsToStyle(true);
    EXPECT_EQ(GlobalTMSStyle, style);
    TWordHandlingColourRecsArray expected;
    GetAllWordHandlingColourRecsOfStyle(style, expected);
    EXPECT_EQ(styled.restyles, 0);
    for (RecordingGrid* grid : {&other_style, &other_background}) {
        EXPECT_EQ(grid->restyles, 1);
        EXPECT_EQ(grid->last_style, style);
        EXPECT_EQ(grid->last_app_colour, kAllGridStyleParts);
        EXPECT_EQ(std::memcmp(grid->WordHandlingColourDetails, expected, sizeof expected), 0);
    }
    GlobalTMSStyle = tmsStyle7;
}

// Distinct non-zero bytes 1, 2, 3 and so on let memcmp tell whether the grid received the stored
// features.
TEST_F(ToolPagesTest, TheRulerFollowsTheCheckedRulerItemOfPlotGrids) {
    uint8_t features[kRulerPlotWordCloudFeaturesSize];
    for (size_t i = 0; i < sizeof features; ++i) features[i] = static_cast<uint8_t>(i + 1);
    SetRulerPlotWordCloudFeatures(features);
    TToolMenusOwner owner;
    TMenuItem* view = testing_support::AddMenuItem(&owner, owner.MainMenuDModule->Items(), u"View", -999);
    testing_support::AddMenuItem(&owner, view, u"Ruler", kRulerMenuTag);
    owner.ListAllMenuItems();
    // Points the global menu holder at a local owner for the fits, and sets it back to null at the
    // end, before the owner goes out of scope.
    ToolMenusHolder = &owner;
    struct Case {
        const char* what;
        list_type list;
        grid_alternatives kind;
        bool checked;
        bool ruler;  // the grid's ruler after the fit (it starts on)
        bool features_copied;
    };
    const Case cases[] = {
        {"plot, checked", lt_dadezidance_plot_list, grid_conc_plot, true, true, true},
        {"timeline, checked", lt_dadezidance_plot_list, grid_timeline, true, true, true},
        {"key-word plot, unchecked", lt_KW_plot_list, grid_kw_plot, false, false, false},
        {"fitted again: the ruler item stays visible", lt_KW_plot_list, grid_kw_plot, true, true, true},
        {"no ruler item for the list", lt_dadezidance_list, grid_conc_plot, false, true, false},
        {"not a plot", lt_dadezidance_plot_list, grid_freq_order, false, true, false},
    };
    // Each case uses a fresh grid with its ruler on. The ruler follows the Ruler item's check only
    // for plot and timeline grids whose list has a ruler item, and the features are copied only
    // when that item is checked. Every fit records the list type and grid kind, whatever else it
    // does.
    for (const Case& c : cases) {
        SetMenuItemChecked(kRulerMenuTag, c.checked);
        RecordingGrid grid;
        grid.GridKind = c.kind;
        grid.ListType = c.list;
        grid.ShowRuler = true;
        list().FitMenuToListType(owner.MainMenuDModule, &grid, {});
        EXPECT_EQ(grid.ShowRuler, c.ruler) << c.what;
        EXPECT_EQ(std::memcmp(&grid.RulerPlotWordCloudFeatures, features, sizeof features) == 0, c.features_copied)
            << c.what;
        EXPECT_EQ(list().last_menu_fit.for_list, c.list) << c.what;
        EXPECT_EQ(list().last_menu_fit.for_grid, c.kind) << c.what;
    }
    ToolMenusHolder = nullptr;
}

TEST_F(ToolPagesTest, AGridsListOfMoreThanOneEntryCaptionsTheActiveColumn) {
    TToolMenusOwner owner;
    TMenuItem* view = testing_support::AddMenuItem(&owner, owner.MainMenuDModule->Items(), u"View", -999);
    TMenuItem* active = testing_support::AddMenuItem(&owner, view, u"active column", 207);
    owner.ListAllMenuItems();
    ToolMenusHolder = &owner;
    auto stats = CreateList<TCVStatsList>();
    // Grid column 1 shows true column 0, the list's set column.
    const std::pair<const char16_t*, int16_t> headings[] = {{u"N", 1}, {u"File", 0}};
    for (const auto& [text, true_column] : headings) {
        TGrid_head32 h;
        h.heading = text;
        h.original_column = true_column;
        stats->GridHeadings()->AddOne(h);
    }
    RecordingGrid grid;
    grid.ListType = lt_statistics_list;
    grid.GridKind = grid_statistics;
    grid.BaseList = stats.get();
    // The active-column item is reset to visible with its own caption before each fit, so the
    // two-entry case cannot pass on the one-entry result. With more than one entry, the caption
    // names grid column 1 and its heading.
    for (int entries : {1, 2}) {
        while (stats->Count() < entries) stats->AddEntry(TOne_text_stats_rec{});
        active->Visible = true;
        active->Caption = u"active column";
        // Clears menu_fitted, so both fits start from the same state.
        list().menu_fitted = false;
        list().FitMenuToListType(owner.MainMenuDModule, &grid, {});
        EXPECT_EQ(active->Visible, entries > 1) << entries;
        EXPECT_EQ(active->Caption, entries > 1 ? u"Active: column 1 (File)" : u"active column") << entries;
    }
    ToolMenusHolder = nullptr;
}

// The overload given only a null grid records lt_none_in_use and grid_none. The overload given a
// list type and a grid kind records that pair. The last call leaves the recorded pair as it was,
// so lt_word_list remains.
TEST_F(ToolPagesTest, FittingWithoutAGridRecordsNoList) {
    list().FitMenuToListType(nullptr, nullptr, true, {});
    EXPECT_EQ(list().last_menu_fit.for_list, lt_none_in_use);
    EXPECT_EQ(list().last_menu_fit.for_grid, grid_none);
    list().FitMenuToListType(nullptr, lt_word_list, grid_freq_order, false, {});
    EXPECT_EQ(list().last_menu_fit.for_list, lt_word_list);
    EXPECT_EQ(list().last_menu_fit.for_grid, grid_freq_order);
    list().FitMenuToListType(lt_keyword_list, grid_keywords, false, {});  // does nothing
    EXPECT_EQ(list().last_menu_fit.for_list, lt_word_list);
}

}  // namespace
}  // namespace cv
