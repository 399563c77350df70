/*
 * Tests the menu customisation code: which menu tags each list type and grid kind shows, the
 * default tag set for each tool and switch, shortcut text and clash checks, popup lists and
 * right-click choices, and fitting a tool's menu to the list on show. The set tests drive
 * MenuItemsForListType and DefaultMenuItemSet through the globals current_tool_var,
 * Global_Reserved_For_Next_version and keeping_log, which the MenuSetsTest fixture restores
 * afterwards. MenuOwnerTest builds a small menu tree in a TToolMenusOwner and lists its items once
 * in the constructor. It resets the token pool in both SetUp and TearDown, and clears
 * ToolMenusHolder, which the fitting tests point at the owner.
 */
#include "corpus/input/menu_customisation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "corpus/input/customise_menuU.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "tests/support/menu_items.h"

namespace cv {
namespace {

// Members probes every tag below kMenuTagLimit, giving the set's tags in ascending order, so two
// sets compare with EXPECT_EQ and a failure prints the differing tags.
std::vector<int32_t> Members(const Menu_tag_set& set) {
    std::vector<int32_t> tags;
    for (int32_t t = 0; t < kMenuTagLimit; ++t)
        if (set.Contains(t)) tags.push_back(t);
    return tags;
}

// The basic set and the default set of the word-list tool, as the table of
// list types names them.
Menu_tag_set BasicAndDefaults() {
    // The last tags (66, 144, 145, 161, 207, 72) are the word-list tool's default set; the order
    // inside the braces does not matter to a set.
    Menu_tag_set set = {0,   1,   2,   3,   4,   5,   6,   8,   10,  11,  12,  13,  14,  15,  16,  17,  21,
                        22,  24,  26,  28,  29,  33,  37,  54,  60,  61,  62,  63,  64,  65,  69,  71,  78,
                        79,  80,  81,  82,  83,  85,  91,  103, 110, 111, 164, 166, 170, 176, 177, 178, 180,
                        184, 186, 194, 198, 66,  144, 145, 161, 207, 72};
    return set;
}

class MenuSetsTest : public ::testing::Test {
protected:
    // MenuItemsForListType reads current_tool_var, so each test starts in the word-list tool
    // whatever an earlier test left behind.
    void SetUp() override {
        saved_tool_ = current_tool_var;
        current_tool_var = tt_wordlist;
    }
    // Restoring the tool and clearing both switches keeps a test that sets them from changing the
    // sets later tests get.
    void TearDown() override {
        current_tool_var = saved_tool_;
        Global_Reserved_For_Next_version = false;
        keeping_log = false;
    }
    tool_type saved_tool_ = tt_wordlist;
};

TEST_F(MenuSetsTest, ItemsOfAListTypeFollowTheTable) {
    // Every tag in "in" must be in the resulting set, and no tag in "out" may be.
    struct Case {
        const char* what;
        uint8_t list;
        grid_alternatives grid;
        std::vector<int32_t> in;
        std::vector<int32_t> out;
    };
    // The lemma tags 18, 19, 20, 47, 167 and 208 show where the list and grid allow them: they are
    // missing from the statistics list and present in the alphabetical word list.
    const Case cases[] = {
        {"statistics list", lt_statistics_list, grid_statistics, {162, 195, 3}, {194, 18, 19, 20, 47, 167, 208}},
        {"statistics list, other grid", lt_statistics_list, grid_none, {162, 195}, {194, 18}},
        {"word list, alphabetical", lt_word_list, grid_alph_order,
         {89, 96, 97, 98, 99, 112, 126, 127, 194, 202, 18, 19, 20, 47, 167, 208, 48, 162},
         {}},
        {"word list, by frequency", lt_word_list, grid_freq_order, {89, 194, 18}, {96, 112, 202}},
        {"word list, other grid", lt_word_list, grid_none, {7, 162}, {89, 194, 96}},
        {"key-word database", lt_KW_database_list, grid_KWDbase, {45, 175, 211, 39}, {164, 18, 48}},
        {"key-word list", lt_keyword_list, grid_keywords, {194, 18, 39}, {46, 48}},
        {"key-word plot", lt_KW_plot_list, grid_kw_plot, {46, 18, 194}, {45}},
        {"index", lt_wordlist_index_list, grid_alph_order, {42, 50, 53, 151, 175, 194, 96, 18}, {164, 201}},
        {"relationships", lt_relationship_list, grid_relations, {42, 151, 194}, {53, 164, 201, 18}},
        // Text views keep the basic set's lemma items as they are (none).
        {"aligner", lt_aligner_list, grid_viewer_aligned, {17, 20, 23, 32, 70, 73, 130, 2},
         {4, 5, 6, 69, 194, 18, 48}},
        {"aligner plain text", lt_aligner_plaintext_list, grid_viewer_text, {17, 20}, {2, 130}},
        {"no list", lt_none_in_use, grid_none, {3, 8, 207, 72}, {0, 24, 28, 164, 16}},
    };
    for (const Case& c : cases) {
        const Menu_tag_set set = MenuItemsForListType(static_cast<list_type>(c.list), c.grid);
        for (int32_t t : c.in) EXPECT_TRUE(set.Contains(t)) << c.what << ": " << t;
        for (int32_t t : c.out) EXPECT_FALSE(set.Contains(t)) << c.what << ": " << t;
    }
}

TEST_F(MenuSetsTest, EmptyAndBasicListTypes) {
    // List types 31, 32 and 34 give an empty set for either grid.
    for (uint8_t list : {31, 32, 34})
        for (grid_alternatives grid : {grid_none, grid_alph_order})
            EXPECT_TRUE(MenuItemsForListType(static_cast<list_type>(list), grid).Empty()) << int(list);

    // Past the last table row: the basic set without the lemma items.
    const Menu_tag_set basic = BasicAndDefaults();
    // Every type tried past the table, up to 255, gives the same set, even with a grid the rows
    // never use.
    for (uint8_t list : {35, 42, 99, 255})
        EXPECT_EQ(Members(MenuItemsForListType(static_cast<list_type>(list), grid_freq_order)), Members(basic))
            << int(list);

    // Type 3 is the word list, and type 28 the index without relationships,
    // neither with the lemma items.
    const std::initializer_list<int32_t> lemma_items = {18, 19, 20, 47, 48, 167, 208};
    // The expected set is derived from the named word-list type minus the lemma tags, so type 3 is
    // checked against that rather than a literal list.
    Menu_tag_set word_list = MenuItemsForListType(lt_word_list, grid_alph_order);
    for (int32_t t : lemma_items) word_list.Exclude(t);
    EXPECT_EQ(Members(MenuItemsForListType(static_cast<list_type>(3), grid_alph_order)), Members(word_list));
    Menu_tag_set index = MenuItemsForListType(lt_wordlist_index_list, grid_none);
    for (int32_t t : lemma_items) index.Exclude(t);
    // Beyond the lemma tags, the relationship list also drops tag 53, which the index keeps.
    index.Exclude(53);
    EXPECT_EQ(Members(MenuItemsForListType(lt_relationship_list, grid_none)), Members(index));
}

TEST_F(MenuSetsTest, DefaultItemsFollowTheToolAndSwitches) {
    // These tags are in every default set; each case names only the tags added on top of them.
    const Menu_tag_set common = {3, 8, 60, 61, 62, 63, 64, 65, 66, 69, 71, 80, 91, 144, 145, 161, 207};
    struct Case {
        tool_type tool;
        bool reserved;
        bool logging;
        std::vector<int32_t> added;
    };
    // Tag 72 comes with the word-list tool and 146 with the reserved switch there; in the kwicker
    // tool the reserved switch adds nothing, and logging in the key-words tool adds 56.
    const Case cases[] = {
        {tt_kwicker, true, false, {}},
        {tt_wordlist, false, false, {72}},
        {tt_wordlist, true, false, {72, 146}},
        {tt_keywords, false, true, {56}},
    };
    for (const Case& c : cases) {
        current_tool_var = c.tool;
        Global_Reserved_For_Next_version = c.reserved;
        keeping_log = c.logging;
        Menu_tag_set expected = common;
        for (int32_t t : c.added) expected.Include(t);
        EXPECT_EQ(Members(DefaultMenuItemSet()), Members(expected)) << int(c.tool);
    }
}

TEST_F(MenuSetsTest, TheViewerAlignerLeavesEditingOutWhereNoListIsShown) {
    // With the viewer-aligner tool and no list, tag 3 stays but 8, which the word-list tool shows
    // with no list, is dropped along with 66 and 69.
    current_tool_var = tt_viewer_aligner;
    const Menu_tag_set set = MenuItemsForListType(lt_none_in_use, grid_none);
    EXPECT_TRUE(set.Contains(3));
    for (int32_t t : {8, 66, 69}) EXPECT_FALSE(set.Contains(t)) << t;
}

TEST_F(MenuSetsTest, CaptionListTypes) {
    struct Case {
        uint8_t list;
        uint8_t caption;
    };
    // Several list types share one caption type: 0, 6, 9 and 19 give 0; 1, 11, 18 and 24 give 1;
    // 5, 10, 12 and 14 give 10; while 2, 23 and 99 map to themselves.
    const Case cases[] = {{0, 0}, {6, 0}, {9, 0}, {19, 0}, {1, 1}, {11, 1}, {18, 1}, {24, 1}, {5, 10},
                          {12, 10}, {14, 10}, {10, 10}, {2, 2}, {23, 23}, {99, 99}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuCaptionListType(static_cast<list_type>(c.list)), c.caption) << int(c.list);
}

TEST(MenuShortcutText, ModifiersThenKeyName) {
    struct Case {
        TShortCut shortcut;
        const char16_t* text;
    };
    // The low byte is the key and 0x2000, 0x4000 and 0x8000 are Shift, Ctrl and Alt, named in that
    // order: 0x6041 gives "Shift+Ctrl+A". Zero, or a key with no name such as 0xBA, gives empty
    // text even with Ctrl set.
    const Case cases[] = {
        {0x4053, u"Ctrl+S"}, {0x6041, u"Shift+Ctrl+A"}, {0x8000 | 0x79, u"Alt+F10"}, {0x2E, u"Del"},
        {0x87, u"F24"},      {0x2035, u"Shift+5"},      {0, u""},                    {0x4000 | 0xBA, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.shortcut), c.text) << c.shortcut;
}

// A small tools' menu: File (Open..., &Save, &Copy, "o", a separator, Tags
// (Tag file tags)), View (Ruler, Search text, Mark, Show related txts, active
// column, Specific to this Tool, Export data...), Help (Corvane Help), and a
// last-file item.
class MenuOwnerTest : public ::testing::Test {
protected:
    // Top-level headers carry tag -999 and the Tags sub-menu -4, so no header shares a tag with a
    // leaf item.
    MenuOwnerTest() {
        TMenuItem* root = owner.MainMenuDModule->Items();
        file = Item(root, u"&File", -999);
        open = Item(file, u"Open...", 3);
        save = Item(file, u"&Save", 1);
        copy = Item(file, u"&Copy", 22);
        same_type = Item(file, u"o", kSaveAsSameTypeMenuTag);
        Item(file, u"-", 0);
        tags = Item(file, u"Tags", -4);
        tag_file_tags = Item(tags, u"Tag file tags", 100);
        view = Item(root, u"View", -999);
        ruler = Item(view, u"Ruler", kRulerMenuTag);
        search = Item(view, u"Search text", 16);
        mark = Item(view, u"Mark", 18);
        related = Item(view, u"Show related txts", 75);
        active = Item(view, u"active column", 207);
        specific = Item(view, u"Specific to this Tool", 66);
        export_data = Item(view, u"Export data...", 175);
        help = Item(root, u"Help", -999);
        help_item = Item(help, u"Corvane Help", 144);
        last_file = Item(root, u"last", 161);
        owner.ListAllMenuItems();
    }
    // The token pool is reset in both SetUp and TearDown, so each test starts and ends with a
    // fresh pool.
    void SetUp() override {
        ResetTokenpool();
        saved_tool_ = current_tool_var;
        current_tool_var = tt_wordlist;
    }
    void TearDown() override {
        ToolMenusHolder = nullptr;
        current_tool_var = saved_tool_;
        ResetTokenpool();
    }
    TMenuItem* Item(TMenuItem* parent, const std::u16string& caption, int32_t tag) {
        return testing_support::AddMenuItem(&owner, parent, caption, tag);
    }
    // Captions reads the item of each holder in list order, for comparing popup lists.
    std::vector<std::u16string> Captions(const TList& list) {
        std::vector<std::u16string> captions;
        for (int32_t i = 0; i < list.Count(); ++i)
            captions.push_back(MenuItemAt(&list, i)->Caption);
        return captions;
    }
    // Fit hands FitMenuToList the same last_fit, fitted_once and fitted_tags on every call, so
    // each call sees what the previous one recorded.
    bool Fit(list_type list, grid_alternatives grid, bool flag = false) {
        return FitMenuToList(last_fit, fitted_once, fitted_tags, list, grid, nullptr, flag, on_click);
    }

    TToolMenusOwner owner;
    TMenuItem *file, *open, *save, *copy, *same_type, *tags, *tag_file_tags, *view, *ruler, *search, *mark,
        *related, *active, *specific, *export_data, *help, *help_item, *last_file;
    TMenuFittingRec last_fit;
    bool fitted_once = false;
    Menu_tag_set fitted_tags;
    int clicks = 0;
    // Counting clicks lets a test check that fitting hooks this handler to the items.
    TNotifyEvent on_click = [this](TObject*) { ++clicks; };
    tool_type saved_tool_ = tt_wordlist;
};

TEST_F(MenuOwnerTest, AllItemsAreListedOnce) {
    // Eighteen named items plus the separator make 19, and listing again rebuilds the list instead
    // of appending to it.
    EXPECT_EQ(owner.AllMenuItems.Count(), 19);
    owner.ListAllMenuItems();
    EXPECT_EQ(owner.AllMenuItems.Count(), 19);
}

TEST_F(MenuOwnerTest, CaptionsOfTagsNeedAnOwner) {
    EXPECT_EQ(CaptionOfMenuTag(&owner, 1), u"&Save");
    // The lookup does not reach Tag file tags under File > Tags, although the header tag -999
    // resolves to "&File".
    EXPECT_EQ(CaptionOfMenuTag(&owner, 100), u"");  // two levels down
    EXPECT_EQ(CaptionOfMenuTag(&owner, -999), u"&File");
    EXPECT_EQ(CaptionOfMenuTag(nullptr, 1), u"");
    RebuildPopupMenuLists(&owner);
    // Popup captions drop the "&" accelerator mark.
    EXPECT_EQ(PopupCaptionOfMenuTag(&owner, 1), u"Save");
    EXPECT_EQ(PopupCaptionOfMenuTag(&owner, 161), u"");  // not popup-capable
    EXPECT_EQ(MenuTagOfCaption(&owner, u"Copy"), 22);
    // Caption lookup is case-sensitive, and a null owner gives -1.
    EXPECT_EQ(MenuTagOfCaption(&owner, u"copy"), -1);
    EXPECT_EQ(MenuTagOfCaption(nullptr, u"Copy"), -1);
}

TEST_F(MenuOwnerTest, PopupListsHoldCapableLeafItemsSortedByCaption) {
    // Tags marked in use before the rebuild end up in PopupItemsInUse, and checks set by tag end
    // up on their items.
    SetPopupMenuTagInUse(16);
    SetPopupMenuTagInUse(22);
    SetMenuItemChecked(kRulerMenuTag, true);
    SetMenuItemChecked(100, true);
    RebuildPopupMenuLists(&owner);
    // Not "o", the separator, sub-menu headers, nor the related-texts,
    // active-column or last-file items.
    EXPECT_EQ(Captions(owner.PopupCandidates),
              (std::vector<std::u16string>{u"Copy", u"Corvane Help", u"Export data...", u"Mark", u"Open...",
                                           u"Ruler", u"Save", u"Search text", u"Specific to this Tool", u"Tag file tags"}));
    EXPECT_EQ(Captions(owner.PopupItemsInUse), (std::vector<std::u16string>{u"Copy", u"Search text"}));
    EXPECT_TRUE(ruler->Checked);
    EXPECT_TRUE(tag_file_tags->Checked);
    EXPECT_EQ(file->Caption, u"&File");  // not a candidate, left alone
}

TEST_F(MenuOwnerTest, RightClickCaptionsMarkTheirItemsUpToTen) {
    RebuildPopupMenuLists(&owner);
    SetPopupMenuTagInUse(144);  // an earlier choice
    TStringList captions;
    captions.Add(u"Copy: copy the selected rows");
    captions.Add(u"  Search text  ");
    captions.Add(u"Nothing of that name");
    captions.Add(u"Open...:");
    for (int i = 0; i < 6; ++i) captions.Add(u"Mark");
    captions.Add(u"Save");  // the eleventh
    // Each caption is trimmed and cut at its first colon before lookup, and an unknown name marks
    // nothing. Only the first ten captions count, so "Save" is ignored, and the earlier choice 144
    // is cleared.
    ApplyRightClickActions(&owner, &captions);
    for (int32_t tag = 0; tag < kMenuTagCount; ++tag) {
        const bool expected = tag == 22 || tag == 16 || tag == 3 || tag == 18;
        EXPECT_EQ(GetPopupMenuTagInUse(tag), expected) << tag;
    }
}

TEST_F(MenuOwnerTest, RightClickActionsWithoutOwnerOrCaptionsChangeNothing) {
    RebuildPopupMenuLists(&owner);
    SetPopupMenuTagInUse(144);
    TStringList captions;
    captions.Add(u"Copy");
    // A null owner or a null caption list leaves the in-use flags as they were, so 144 stays
    // marked and 22 stays unmarked.
    ApplyRightClickActions(nullptr, &captions);
    ApplyRightClickActions(&owner, nullptr);
    EXPECT_TRUE(GetPopupMenuTagInUse(144));
    EXPECT_FALSE(GetPopupMenuTagInUse(22));
}

TEST_F(MenuOwnerTest, StoredShortcutsGoToTaggedItems) {
    // 0x4053 is Ctrl+S for Save (tag 1) and 0x4043 Ctrl+C for Copy (tag 22).
    SetMenuShortcut(1, 0x4053);
    SetMenuShortcut(22, 0x4043);
    open->ShortCut = 0x4000 | 'O';  // not stored: cleared
    ApplyMenuCustomisation(&owner);
    EXPECT_EQ(save->ShortCut, 0x4053);
    EXPECT_EQ(copy->ShortCut, 0x4043);
    EXPECT_EQ(open->ShortCut, 0);
    // ApplyMenuCustomisation also rebuilds the popup lists, whose first caption in sorted order is
    // "Copy".
    EXPECT_EQ(Captions(owner.PopupCandidates).front(), u"Copy");  // the popup lists were rebuilt
}

TEST_F(MenuOwnerTest, AShortcutOfAnotherTagIsNotStored) {
    SetMenuShortcut(1, 0x4053);
    // A snapshot of every stored shortcut, compared bytewise after each refused attempt.
    TMenuShortcutArray before;
    GetMenuCurrentShortcuts(before);
    TRecordingPrompts prompts;
    struct Case {
        const char* what;
        const TToolMenusOwner* owner;
        size_t dialogs;
    };
    const Case cases[] = {{"with the owner", &owner, 1}, {"without one", nullptr, 0}};
    for (const Case& c : cases) {
        prompts.shown.clear();
        // Tag 3 asking for Ctrl+S, which tag 1 holds, is refused with or without an owner; only
        // with an owner is one dialog shown, naming the shortcut, the asking caption and the
        // holding item's caption.
        EXPECT_FALSE(TrySetMenuShortcut(c.owner, 3, u"Open...", 0x4053)) << c.what;
        TMenuShortcutArray after;
        GetMenuCurrentShortcuts(after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << c.what;
        ASSERT_EQ(prompts.shown.size(), c.dialogs) << c.what;
    }
    TrySetMenuShortcut(&owner, 3, u"Open...", 0x4053);
    EXPECT_EQ(prompts.shown.back().text, u"menu shortcut in use: Ctrl+S (Open...) = &Save");

    prompts.shown.clear();
    // Asking again for the shortcut a tag already holds is no clash, and a free shortcut is
    // stored; neither shows a dialog.
    EXPECT_TRUE(TrySetMenuShortcut(&owner, 1, u"Save", 0x4053));  // its own shortcut
    EXPECT_TRUE(TrySetMenuShortcut(&owner, 3, u"Open...", 0x404F));
    EXPECT_EQ(GetMenuShortcut(3), 0x404F);
    EXPECT_TRUE(prompts.shown.empty());
    // An empty caption or a zero shortcut is not treated as a clash.
    EXPECT_FALSE(MenuShortcutClashes(&owner, 3, u"", 0x4053));  // no caption
    EXPECT_FALSE(MenuShortcutClashes(&owner, 3, u"Open...", 0));
}

TEST_F(MenuOwnerTest, FittingShowsTheListsItemsOnceForEachListAndGrid) {
    // Fitting works on the items of ToolMenusHolder, so it is pointed at the fixture's owner here
    // and cleared in TearDown.
    ToolMenusHolder = &owner;
    SetMenuItemChecked(kRulerMenuTag, true);
    // The first fit returns true and records the list and grid; the stored check is applied to the
    // shown Ruler, and its tag is kept in fitted_tags.
    ASSERT_TRUE(Fit(lt_dadezidance_plot_list, grid_conc_plot));
    EXPECT_EQ(last_fit.for_list, lt_dadezidance_plot_list);
    EXPECT_EQ(last_fit.for_grid, grid_conc_plot);
    EXPECT_TRUE(ruler->Visible);
    EXPECT_TRUE(ruler->Checked);
    EXPECT_TRUE(fitted_tags.Contains(kRulerMenuTag));
    EXPECT_TRUE(search->Visible);
    EXPECT_TRUE(mark->Visible);       // a lemmatisable list
    EXPECT_FALSE(export_data->Visible);
    // Headers follow their children: View shows because a wanted item is under it, and Tags hides
    // because none of its items is wanted.
    EXPECT_TRUE(view->Visible);       // a header with a wanted item
    EXPECT_FALSE(tags->Visible);      // none of its items is wanted
    EXPECT_FALSE(active->Visible);    // no result list
    // A click on a fitted item reaches on_click, so fitting wires the handler.
    ruler->Click();
    EXPECT_EQ(clicks, 1);

    // The same list and grid again: nothing is touched.
    ruler->Visible = false;
    SetMenuItemChecked(kRulerMenuTag, false);
    // A repeat of the last list and grid returns false and leaves the items and fitted_tags as
    // they were, even after outside changes.
    EXPECT_FALSE(Fit(lt_dadezidance_plot_list, grid_conc_plot));
    EXPECT_FALSE(ruler->Visible);
    EXPECT_TRUE(fitted_tags.Contains(kRulerMenuTag));

    // Another grid kind fits again.
    EXPECT_TRUE(Fit(lt_dadezidance_plot_list, grid_timeline));
    EXPECT_TRUE(ruler->Visible);
    EXPECT_FALSE(ruler->Checked);

    EXPECT_TRUE(Fit(lt_statistics_list, grid_statistics));
    EXPECT_FALSE(ruler->Visible);
    EXPECT_FALSE(mark->Visible);
    EXPECT_FALSE(fitted_tags.Contains(kRulerMenuTag));
}

TEST_F(MenuOwnerTest, PerTagRules) {
    ToolMenusHolder = &owner;
    // kHidden marks cases where the "o" item must be hidden.
    constexpr int kHidden = -1;
    struct Case {
        const char* what;
        tool_type tool;
        list_type list;
        bool flag;
        bool related_visible;  // "Show related txts"
        bool export_visible;
        int same_type_name;  // the list type naming "o"
    };
    const Case cases[] = {
        {"dadezidance with flag", tt_kwicker, lt_dadezidance_list, true, true, false, lt_dadezidance_list},
        {"dadezidance without flag", tt_kwicker, lt_dadezidance_list, false, false, false, lt_dadezidance_list},
        {"flag in another tool", tt_wordlist, lt_dadezidance_list, true, false, false, lt_dadezidance_list},
        {"word list in its tool", tt_wordlist, lt_word_list, false, false, false, lt_word_list},
        {"index in the word-list tool", tt_wordlist, lt_wordlist_index_list, false, false, true,
         lt_wordlist_index_list},
        {"word list in another tool", tt_keywords, lt_KWs_as_word_list, false, false, true, lt_word_list},
        {"key words in the word-list tool", tt_wordlist, lt_keyword_list, false, false, false, lt_word_list},
        {"a plot in another tool", tt_keywords, lt_KW_plot_list, false, false, false, kHidden},
        {"aligner text", tt_viewer_aligner, lt_aligner_plaintext_list, false, false, false, lt_viewer_list},
    };
    for (const Case& c : cases) {
        current_tool_var = c.tool;
        // Clearing fitted_once makes every case fit in full, and both captions are reset because
        // fitting rewrites them.
        fitted_once = false;
        same_type->Caption = u"o";
        specific->Caption = u"Specific to this Tool";
        ASSERT_TRUE(Fit(c.list, grid_none, c.flag)) << c.what;
        EXPECT_EQ(related->Visible, c.related_visible) << c.what;
        EXPECT_EQ(export_data->Visible, c.export_visible) << c.what;
        // Hidden in the aligner's text views.
        EXPECT_EQ(specific->Visible, c.tool != tt_viewer_aligner) << c.what;
        // When shown, "Specific to this Tool" is renamed after the current tool.
        EXPECT_EQ(specific->Caption, specific->Visible ? Tool_Name(c.tool) + u" Main Controller Settings"
                                                       : u"Specific to this Tool")
            << c.what;
        EXPECT_EQ(same_type->Visible, c.same_type_name != kHidden) << c.what;
        if (c.same_type_name != kHidden) {
            // The "o" item takes a list type's name: the list's own, lt_word_list for
            // lt_KWs_as_word_list and for key words in the word-list tool, and lt_viewer_list for
            // the aligner's plain text.
            EXPECT_FALSE(list_type_as_string[c.same_type_name].empty()) << c.what;
            EXPECT_EQ(same_type->Caption, list_type_as_string[c.same_type_name]) << c.what;
        }
    }
}

TEST_F(MenuOwnerTest, FittingWithoutAnOwnerRecordsTheFit) {
    // With no holder, Fit still records and reports the fit and refuses a repeat, while the items
    // keep their state, so Save stays visible.
    ToolMenusHolder = nullptr;
    EXPECT_TRUE(Fit(lt_word_list, grid_alph_order));
    EXPECT_EQ(last_fit.for_list, lt_word_list);
    EXPECT_EQ(last_fit.for_grid, grid_alph_order);
    EXPECT_FALSE(Fit(lt_word_list, grid_alph_order));
    EXPECT_TRUE(save->Visible);
}

}  // namespace
}  // namespace cv
