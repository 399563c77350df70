/*
 * Works out which main-menu items each result list type shows and applies that, with the stored
 * shortcuts, check marks and popup choices, to a menu owner. Each type's set comes from fixed
 * per-type tag sets, the tool's default items and a final lemma step. AllMenuItems, filled by
 * ListAllMenuItems, is the source both for fitting and for rebuilding the two popup lists.
 * PopupCandidates must be rebuilt before MenuTagOfCaption or ApplyRightClickActions can find tags
 * by caption. Shortcut checks read and write only stored settings.
 */
#include "corpus/input/menu_customisation.h"

#include <filesystem>
#include <initializer_list>
#include <unordered_set>

#include "corpus/input/customise_menuU.h"
#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

TToolMenusOwner* ToolMenusHolder = nullptr;

namespace {

using Tags = std::initializer_list<int32_t>;

// Union byte by byte over the bit array; a is taken by value, so the result is a new set and
// neither argument changes.
Menu_tag_set operator|(Menu_tag_set a, const Menu_tag_set& b) {
    for (size_t i = 0; i < sizeof a.bits; ++i) a.bits[i] |= b.bits[i];
    return a;
}

// Difference: clears in a every bit that is set in b.
Menu_tag_set operator-(Menu_tag_set a, const Menu_tag_set& b) {
    for (size_t i = 0; i < sizeof a.bits; ++i) a.bits[i] &= static_cast<uint8_t>(~b.bits[i]);
    return a;
}

// These overloads let a brace list of tags stand directly as the right operand, as in set -
// Tags{194}.
Menu_tag_set operator|(const Menu_tag_set& a, Tags b) { return a | Menu_tag_set(b); }
Menu_tag_set operator-(const Menu_tag_set& a, Tags b) { return a - Menu_tag_set(b); }

// The basic items of every list.
const Menu_tag_set kBasic = {0,  1,  2,  3,  4,  5,  6,  8,  10,  11,  12,  13,  14,  15,  16,  17,  21,  22,  24,
                             26, 28, 29, 33, 37, 54, 60, 61, 62, 63, 64, 65, 69, 71, 78, 79, 80, 81, 82, 83, 85,
                             91, 103, 110, 111, 164, 166, 170, 176, 177, 178, 180, 184, 186, 194, 198};
// Word lists.
const Menu_tag_set kWordListItems = {7,  9,   23,  25,  38,  40,  42,  48,  49,  50,  52,  53,  72,  90,  93,  104,
                                     114, 156, 157, 158, 162, 175, 179, 193, 201, 209, 210, 219, 220, 221, 223};
// Key-word lists.
const Menu_tag_set kKeyWordItems = {7,  9,  23, 25, 38,  39,  40,  41,  42,  50,  52,  72,  90,
                                    96, 97, 98, 99, 114, 126, 127, 156, 157, 158, 179, 193, 209};
// Collocates.
const Menu_tag_set kCollocateItems = {7,   25,  34,  44,  52,  53,  96,  97,  98,  99,  114, 126, 127, 150,
                                      155, 156, 157, 158, 179, 193, 196, 209, 210, 219, 220, 221, 223};
// Dadezidance lines.
const Menu_tag_set kDadezidanceItems = {30,  31,  34,  39,  40,  42,  44,  58,  73,  75,  77,  86,
                                        87,  95,  100, 101, 112, 114, 117, 118, 119, 120, 121, 141,
                                        142, 143, 163, 181, 182, 183, 196, 197, 199, 200};
// Editing items that plain-text views leave out.
const Menu_tag_set kNotInTextViews = {4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 24, 28, 37, 54, 66, 69, 81, 180, 194};
// Items the viewer-aligner tool leaves out where no list is shown.
const Menu_tag_set kNotInAlignerViews = {2, 6, 8, 10, 11, 12, 13, 14, 15, 37, 54, 66, 69, 81, 180};

// The two lists differ only in 48: non-lemmatisable types lose tag 48 (which kWordListItems brings
// in), but lemmatisable types do not gain it here.
const Tags kLemmaItems = {18, 19, 20, 47, 167, 208};
const Tags kNotLemmaItems = {18, 19, 20, 47, 48, 167, 208};

// The set before the lemma items are added or removed.
Menu_tag_set ItemsBeforeLemmaStep(uint8_t list, grid_alternatives grid) {
    // defaults depends on the current tool and on logging, so it is read again on every call
    // rather than kept.
    const Menu_tag_set defaults = DefaultMenuItemSet();
    const Menu_tag_set basic = kBasic | defaults;
    // list is the raw byte of the list type. In each case the order of union and difference
    // matters. Case 0: basic plus word-list items minus 194, so 194 is shown only when a frequency
    // or alphabetical grid adds it back.
    switch (list) {
        case 0: case 6: case 7: case 8: case 9: {
            Menu_tag_set set = (basic | kWordListItems) - Tags{194};
            if (grid == grid_freq_order) set = set | Tags{89, 194};
            if (grid == grid_alph_order) set = set | Tags{89, 96, 97, 98, 99, 112, 126, 127, 194, 202};
            return set;
        }
        case 1: case 11: case 16: case 18: case 24: {
            Menu_tag_set set = basic | kKeyWordItems;
            if (list == 11) set = set | Tags{46};
            if (list == 1) set = set | Tags{194};
            return set;
        }
        // Cases that call MenuItemsForListType start from another type's complete set, lemma step
        // included. That type's own case must not lead back to one of these, or the recursion
        // would not end.
        case 2: return (Menu_tag_set{45, 175, 211} | MenuItemsForListType(lt_keyword_list, grid)) - Tags{164};
        case 3: return MenuItemsForListType(lt_word_list, grid);
        // 104 is removed from the word-list set after 196 is added. The final union with 53, 194
        // and 195 does not contain 104, so 104 stays hidden for this type.
        case 4: return Menu_tag_set{53, 194, 195} | ((MenuItemsForListType(lt_word_list, grid) | Tags{196}) - Tags{104});
        case 5: return (basic | kCollocateItems) - Tags{194};
        case 10: return basic | kDadezidanceItems;
        case 12: return (basic | Tags{39, 46, 55, 58, 114}) - Tags{194};
        case 13: return basic | Tags{42, 58, 179};
        case 14: return (basic | Tags{44, 58, 150, 179}) - Tags{194};
        case 15: return MenuItemsForListType(lt_keyword_list, grid) | Tags{43};
        case 17: return (basic - Tags{10, 11, 12, 13, 14, 15, 194}) | Tags{17, 23, 40, 58};
        case 19: return (basic | Tags{162, 195}) - Tags{194};
        case 20: return (basic | Tags{58}) - Tags{194};
        case 21: case 22: case 29: {
            // Plain-text views drop the editing items and then add their own. Type 21 also gets
            // 130 and type 22 loses 2.
            Menu_tag_set set = (basic - kNotInTextViews) | Tags{17, 20, 23, 32, 70, 73};
            if (list == 22) set = set - Tags{2};
            if (list == 21) set = set | Tags{130};
            return set;
        }
        case 23:
            return (Menu_tag_set{42, 50, 53, 151, 175, 194} | MenuItemsForListType(lt_word_list, grid)) -
                   Tags{164, 201};
        case 25: {
            // Starts from the tool defaults rather than basic. The viewer-aligner tool further
            // drops the items in kNotInAlignerViews.
            Menu_tag_set set = defaults - Tags{24, 28, 164};
            if (current_tool_var == tt_viewer_aligner) set = set - kNotInAlignerViews;
            return set;
        }
        case 26: return (defaults | Tags{26}) - Tags{24, 28, 164};
        case 27: return (defaults | Tags{2, 4, 16, 22, 26, 40, 57}) - Tags{24, 28, 164};
        case 28: return MenuItemsForListType(lt_wordlist_index_list, grid) - Tags{53};
        case 30:
            return Menu_tag_set{0, 2, 3, 22, 24, 26, 28, 51, 60, 61, 62, 63, 64, 65, 71, 80, 81, 91, 103, 160} |
                   (defaults - Tags{164});
        // An empty set: no item with a non-negative tag is shown for these types.
        case 31: case 32: case 34: return {};
        case 33: return basic | Tags{50, 96, 98, 99, 126, 127, 179};
        // Any other byte, including values past the last list kind, gets the basic set.
        default: return basic;
    }
}

bool IsLemmatisable(uint8_t list) {
    // The bound is checked first, so an out-of-range byte is never converted to list_type and
    // looked up.
    return list < kListTypeCount && LemmatisableListTypes.Contains(static_cast<list_type>(list));
}

// The name of a list type; empty past the last one.
std::u16string ListTypeName(uint8_t list) {
    return list < kListTypeCount ? list_type_as_string[list] : std::u16string();
}

// The "save as the same type" item is captioned with a list type's name.
void FitSaveAsSameTypeItem(TMenuItem& item, list_type list) {
    // The word-list tool captions a key-word list with the word-list name. The default branch also
    // hides the item unless the type's file data is corv_only_data; the concgram tool leaves
    // caption and visibility as they are.
    switch (current_tool_var) {
        case tt_wordlist:
            item.Caption = ListTypeName(list == lt_keyword_list ? lt_word_list : MenuCaptionListType(list));
            break;
        case tt_CVconcgram:
            break;
        case tt_viewer_aligner:
            item.Caption =
                ListTypeName(list == lt_aligner_plaintext_list ? lt_viewer_list : MenuCaptionListType(list));
            break;
        default:
            item.Visible = ListTypeToFileDataType(list) == corv_only_data;
            item.Caption = ListTypeName(MenuCaptionListType(list));
            break;
    }
}

bool HasWantedChild(const TMenuItem& item, const Menu_tag_set& wanted) {
    // Only direct sub-items are checked; a wanted tag two levels down does not make a parent
    // visible.
    for (int32_t i = 0; i < item.Count(); ++i)
        if (wanted.Contains(item.Items(i)->Tag)) return true;
    return false;
}

// Bundles the inputs of one fitting pass so FitOneMenuItem takes a single argument. Its references
// point at FitMenuToList's locals and are valid only during that call.
struct TFitContext {
    list_type list;
    TCVBaseDataClass* base_list;
    bool flag;
    const Menu_tag_set& wanted;
    const Menu_tag_set& checked;
    Menu_tag_set& fitted_tags;
    const TNotifyEvent& on_click;
};

void FitOneMenuItem(TMenuItem& item, const TFitContext& fit) {
    const int32_t tag = item.Tag;
    // A negative tag marks a parent menu, which is shown when any direct sub-item is wanted.
    item.Visible = tag >= 0 ? fit.wanted.Contains(tag) : HasWantedChild(item, fit.wanted);
    // The click handler is set on every item, hidden ones included.
    item.OnClick = fit.on_click;
    const tool_type tool = current_tool_var;
    // The per-tag rules run after the base visibility. Most can only hide an item; 66, 79, 161 and
    // 207 also change captions.
    switch (tag) {
        case -4:
            if (tool == tt_viewer_aligner && fit.list != lt_aligner_list) item.Visible = false;
            break;
        case 42:
        case 53:
            if (tool == tt_wordlist && fit.list != lt_wordlist_index_list) item.Visible = false;
            break;
        case kRulerMenuTag:
            if (item.Visible) fit.fitted_tags.Include(tag);
            break;
        case 66:
            if (item.Visible)
                item.Caption = Format(LoadResString(GeneralRuntime1Const::CVXToolMainControllerSettings),
                                      {Tool_Name(tool)});
            break;
        case 75:
            item.Visible = item.Visible && fit.flag && tool == tt_kwicker;
            break;
        case kSaveAsSameTypeMenuTag:
            if (item.Visible) FitSaveAsSameTypeItem(item, fit.list);
            break;
        case 151:
            // Even a wanted item 151 stays hidden unless the held-back features flag is on.
            if (item.Visible) item.Visible = Global_Reserved_For_Next_version;
            break;
        case 161: {
            const std::u16string last = GetLastFileName(tool);
            std::error_code ec;
            // The error_code overload keeps a missing or unreadable path from throwing. The
            // caption becomes the bare file name only for an existing regular file, and is left as
            // it was otherwise.
            if (!last.empty() && std::filesystem::is_regular_file(ToPath(last), ec))
                item.Caption = FromPath(ToPath(last).filename());
            break;
        }
        case 175:
            if (tool == tt_wordlist && fit.list != lt_KW_database_list && fit.list != lt_wordlist_index_list)
                item.Visible = false;
            break;
        case 207:
            // Without a data list there is no active column to name, so the item is hidden.
            if (fit.base_list) {
                const TSetColumnInfo active = fit.base_list->Current_Set_Column_info();
                item.Caption = Format(LoadResString(GeneralRuntime1Const::CVActiveColumnNumberAndHeading),
                                      {active.column, active.heading});
            } else {
                item.Visible = false;
            }
            break;
        default:
            break;
    }
    // Only visible checkable items get their stored check mark; hidden ones keep whatever state
    // they had.
    if (item.Visible && CheckableMenuItems.Contains(tag)) item.Checked = fit.checked.Contains(tag);
}

}  // namespace

// Built once, before first use, from inclusive ranges plus single tags. For example, range(0, 26)
// adds 27 tags and 27 is left out.
const Menu_tag_set PopupCapableMenuTags = [] {
    Menu_tag_set set;
    auto range = [&set](int32_t from, int32_t to) {
        for (int32_t t = from; t <= to; ++t) set.Include(t);
    };
    range(0, 26);
    range(28, 55);
    range(59, 66);
    range(77, 87);
    range(89, 91);
    range(95, 101);
    range(110, 112);
    range(114, 121);
    range(141, 145);
    range(175, 184);
    range(196, 201);
    for (int32_t t : {69, 70, 72, 103, 104, 126, 127, 130, 131, 150, 164, 166, 167, 170, 186, 194}) set.Include(t);
    return set;
}();

TToolMenusOwner::TToolMenusOwner() : MainMenuDModule(new TMainMenu(this)) {}

TToolMenusOwner::~TToolMenusOwner() {
    // The popup lists name holders owned by AllMenuItems, so they are emptied before those holders
    // are freed.
    PopupItemsInUse.Clear();
    PopupCandidates.Clear();
    ClearMenuItemHolders(&AllMenuItems);
}

void TToolMenusOwner::ListAllMenuItems() {
    PopupItemsInUse.Clear();
    PopupCandidates.Clear();
    ClearMenuItemHolders(&AllMenuItems);
    // An item reached more than once during the walk is listed only once, because insert reports
    // it as already present.
    std::unordered_set<TMenuItem*> listed;
    ForEachMenuItem(this, [&](TMenuItem* item) {
        if (listed.insert(item).second) AddMenuItemHolder(&AllMenuItems, item);
    });
}

Menu_tag_set DefaultMenuItemSet() {
    Menu_tag_set set = {3, 8, 60, 61, 62, 63, 64, 65, 66, 69, 71, 80, 91, 144, 145, 161, 207};
    // The word-list tool adds 72, and 146 only when held-back features are on; logging adds 56.
    if (current_tool_var == tt_wordlist) {
        set.Include(72);
        if (Global_Reserved_For_Next_version) set.Include(146);
    }
    if (keeping_log) set.Include(56);
    return set;
}

Menu_tag_set MenuItemsForListType(list_type ListType, grid_alternatives GridKind) {
    const uint8_t list = ListType;
    Menu_tag_set set = ItemsBeforeLemmaStep(list, GridKind);
    // Lemmatisable types gain the lemma items. Text-view types 21, 22 and 29 are exempt from the
    // removal, so the 20 added by their own case survives.
    if (IsLemmatisable(list))
        set = set | kLemmaItems;
    else if (list != 21 && list != 22 && list != 29)
        set = set - kNotLemmaItems;
    return set;
}

list_type MenuCaptionListType(list_type ListType) {
    // Groups raw type values whose menus share one caption type; every other value captions
    // itself.
    switch (ListType) {
        case 0: case 6: case 7: case 8: case 9: case 19: return lt_word_list;
        case 1: case 11: case 18: case 24: return lt_keyword_list;
        case 5: case 10: case 12: case 13: case 14: return lt_dadezidance_list;
        default: return ListType;
    }
}

std::u16string CaptionOfMenuTag(const TToolMenusOwner* Owner, int32_t Tag) {
    if (!Owner) return {};
    const TMenuItem* items = Owner->MainMenuDModule->Items();
    // Searches two levels, and checks each top-level item before its sub-items, so a top-level
    // match wins over a deeper one with the same tag.
    for (int32_t i = 0; i < items->Count(); ++i) {
        const TMenuItem* item = items->Items(i);
        if (item->Tag == Tag) return item->Caption;
        for (int32_t j = 0; j < item->Count(); ++j)
            if (item->Items(j)->Tag == Tag) return item->Items(j)->Caption;
    }
    return {};
}

std::u16string PopupCaptionOfMenuTag(const TToolMenusOwner* Owner, int32_t Tag) {
    if (!Owner) return {};
    for (int32_t i = 0; i < Owner->PopupCandidates.Count(); ++i) {
        const TMenuItem* item = MenuItemAt(&Owner->PopupCandidates, i);
        if (item && item->Tag == Tag) return item->Caption;
    }
    return {};
}

int32_t MenuTagOfCaption(const TToolMenusOwner* Owner, const std::u16string& Caption) {
    if (!Owner) return -1;
    // Exact match against candidate captions, which RebuildPopupMenuLists has already stripped of
    // single ampersands.
    const int32_t at = IndexOfMenuItemCaption(&Owner->PopupCandidates, Caption);
    return at < 0 ? -1 : MenuItemTagAt(&Owner->PopupCandidates, at);
}

void ApplyMenuCustomisation(TToolMenusOwner* Owner) {
    if (!Owner) return;
    ForEachMenuItem(Owner, [](TMenuItem* item) {
        // Items with tag 0 or a negative tag keep their shortcuts.
        if (item->Tag > 0) item->ShortCut = GetMenuShortcut(item->Tag);
    });
    RebuildPopupMenuLists(Owner);
}

void RebuildPopupMenuLists(TToolMenusOwner* Owner) {
    if (!Owner) return;
    Owner->PopupItemsInUse.Clear();
    Owner->PopupCandidates.Clear();
    for (int32_t i = 0; i < Owner->AllMenuItems.Count(); ++i) {
        TMenuItem* item = MenuItemAt(&Owner->AllMenuItems, i);
        // Separators, items captioned "o", parents with sub-items and tags outside
        // PopupCapableMenuTags never become popup candidates.
        if (!item || item->IsLine() || item->Caption == u"o" || item->Count() > 0 ||
            !PopupCapableMenuTags.Contains(item->Tag))
            continue;
        if (CheckableMenuItems.Contains(item->Tag)) item->Checked = GetMenuItemChecked(item->Tag);
        item->Caption = StrippedOfSingleAmpersands(item->Caption);
        // The holder pointer is added rather than the item, so both popup lists share holders
        // owned by AllMenuItems.
        void* holder = Owner->AllMenuItems.Get(i);
        if (GetPopupMenuTagInUse(item->Tag)) Owner->PopupItemsInUse.Add(holder);
        Owner->PopupCandidates.Add(holder);
    }
    if (Owner->PopupCandidates.Count() > 1) Owner->PopupCandidates.Sort(CompareMenuItemCaptions);
}

void ApplyRightClickActions(TToolMenusOwner* Owner, const TStrings* Captions) {
    if (!Owner || !Captions) return;
    // Cleared first, so a shorter caption list unmarks earlier choices. Only the first
    // kMostPopupActions lines are read.
    ClearPopupMenuTagsInUse();
    constexpr int32_t kMostPopupActions = 10;
    for (int32_t i = 0; i < Captions->Count() && i < kMostPopupActions; ++i) {
        const std::u16string& text = Captions->Get(i);
        // find returns npos when there is no ":", and substr then keeps the whole text. For
        // example, "Copy : Ctrl+C" becomes "Copy".
        const int32_t tag = MenuTagOfCaption(Owner, Trim(std::u16string_view(text).substr(0, text.find(u':'))));
        if (tag >= 0) SetPopupMenuTagInUse(tag);
    }
}

bool MenuShortcutClashes(const TToolMenusOwner* Owner, int32_t Tag, const std::u16string& Caption,
                         TMenuShortCut Shortcut) {
    // An empty caption or a zero shortcut never clashes.
    if (Caption.empty() || Shortcut == 0) return false;
    TMenuShortcutArray shortcuts;
    GetMenuCurrentShortcuts(shortcuts);
    for (int32_t other = 0; other < kMenuTagCount; ++other) {
        // The tag's own stored shortcut is skipped. The first other tag with the same shortcut
        // answers true, even when its caption is unknown and no message is shown.
        if (other == Tag || shortcuts[other] != Shortcut) continue;
        const std::u16string other_caption = CaptionOfMenuTag(Owner, other);
        if (!other_caption.empty()) MenuShortcutAlreadyInUse(0, ShortCutToText(Shortcut), Caption, other_caption);
        return true;
    }
    return false;
}

bool TrySetMenuShortcut(const TToolMenusOwner* Owner, int32_t Tag, const std::u16string& Caption,
                        TMenuShortCut Shortcut) {
    if (MenuShortcutClashes(Owner, Tag, Caption, Shortcut)) return false;
    SetMenuShortcut(Tag, Shortcut);
    return true;
}

bool FitMenuToList(TMenuFittingRec& last_fit, bool& fitted_once, Menu_tag_set& fitted_tags, list_type ListType,
                   grid_alternatives GridKind, TCVBaseDataClass* List, bool Flag, const TNotifyEvent& OnClick) {
    // fitted_once keeps the very first call from matching the default record and being skipped.
    if (fitted_once && last_fit.for_list == ListType && last_fit.for_grid == GridKind) return false;
    fitted_once = true;
    // The record is updated before the owner check, so a call made without an owner still counts
    // as fitted for that type and grid.
    last_fit.for_list = ListType;
    last_fit.for_grid = GridKind;
    fitted_tags.Clear();
    Menu_tag_set checked;
    // Check states are read once and shared by every item of the pass.
    GetAllMenuCheckStates(checked);
    const Menu_tag_set wanted = MenuItemsForListType(ListType, GridKind);
    TToolMenusOwner* owner = ToolMenusHolder;
    if (!owner) return true;
    const TFitContext fit{ListType, List, Flag, wanted, checked, fitted_tags, OnClick};
    for (int32_t i = 0; i < owner->AllMenuItems.Count(); ++i)
        if (TMenuItem* item = MenuItemAt(&owner->AllMenuItems, i)) FitOneMenuItem(*item, fit);
    return true;
}

}  // namespace cv
