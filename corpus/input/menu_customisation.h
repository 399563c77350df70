// Which items of the tools' shared main menu a result list shows, the user's
// keyboard shortcuts and right-click (popup) choices kept in the settings
// buffer, and applying them to a menu owner.
//
// Menu items are named by their Tag (0 to 231). The menu lives in a menu
// owner (ToolMenusHolder); this library makes none, so the routines that read
// a menu do nothing without one, while the tag sets and the stored shortcuts
// and popup choices work all the same.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Components.h"
#include "platform/vcl/Lists.h"
#include "runtime/records/list_types.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"

namespace cv {

class TCVBaseDataClass;
class TMainMenu;
class TStrings;

// Tags 0 to 231, bit t of byte t / 8; larger tags are never members.
using Menu_tag_set = TMenuTagSet;
static_assert(sizeof(Menu_tag_set) == 29);
inline constexpr int32_t kMenuTagLimit = 232;

// The kinds of page of a tool window.
enum TTool_window_type : uint8_t { tw_mainscreen, tw_grid, tw_Memo, tw_Richedit };

// What the menu was last fitted to.
struct TMenuFittingRec {
    list_type for_list = lt_none_in_use;
    TTool_window_type for_page = tw_mainscreen;
    grid_alternatives for_grid = grid_none;
};
static_assert(sizeof(TMenuFittingRec) == 3);

// Menu tags the fitting and the tool-window list look at.
inline constexpr int32_t kRulerMenuTag = 46;
inline constexpr int32_t kSaveAsSameTypeMenuTag = 79;  // caption "o"

// The tools' menu data module: a main menu and three lists of menu-item
// holders. AllMenuItems owns its holders; PopupItemsInUse and PopupCandidates
// (sorted by caption) name some of the same holders.
class TToolMenusOwner : public TComponent {
public:
    TToolMenusOwner();
    ~TToolMenusOwner() override;

    // Makes AllMenuItems hold every menu item among the components, each once.
    void ListAllMenuItems();

    TMainMenu* MainMenuDModule;  // owned as a component
    TList AllMenuItems;
    TList PopupItemsInUse;
    TList PopupCandidates;
};

// The menu owner of the running tool; none in this library.
extern TToolMenusOwner* ToolMenusHolder;

// The tags a right-click (popup) menu may offer.
extern const Menu_tag_set PopupCapableMenuTags;

// ---- tag sets ----

// The items every tool shows: open, new, settings, exit, help, the last file
// and the active column; the word-list tool also its index (and the moving
// window when held-back features are on); the crash item while logging.
Menu_tag_set DefaultMenuItemSet();
// The items a list of the type shows in the grid kind. Any value of the
// type's byte is accepted (those past the last kind get the basic set).
Menu_tag_set MenuItemsForListType(list_type ListType, grid_alternatives GridKind);
// The list type whose name captions menus for lists of the type.
list_type MenuCaptionListType(list_type ListType);

// ---- captions (need an owner: empty or -1 without one) ----

// The first item with the tag among the main menu's items and their direct
// sub-items.
std::u16string CaptionOfMenuTag(const TToolMenusOwner* Owner, int32_t Tag);
// The popup candidate with the tag.
std::u16string PopupCaptionOfMenuTag(const TToolMenusOwner* Owner, int32_t Tag);
// The tag of the popup candidate with exactly this caption; -1 when none.
int32_t MenuTagOfCaption(const TToolMenusOwner* Owner, const std::u16string& Caption);

// ---- applying stored choices (need an owner) ----

// Every menu item with a positive tag takes its stored shortcut; then the
// popup lists are rebuilt.
void ApplyMenuCustomisation(TToolMenusOwner* Owner);
// The popup candidates become every popup-capable item of AllMenuItems
// without sub-items (no separator, not "o"), its check mark from the settings
// buffer when checkable and its caption without hot-key markers, sorted by
// caption; those the settings buffer marks in use also join PopupItemsInUse.
void RebuildPopupMenuLists(TToolMenusOwner* Owner);
// Clears the popup tags in use, then marks the tag of each of the first 10
// captions (the text before the first ":", trimmed) that names a candidate.
// Nothing without captions.
void ApplyRightClickActions(TToolMenusOwner* Owner, const TStrings* Captions);

// ---- shortcuts (work without an owner) ----

// True when another tag (0 to 224) has the shortcut stored; a caption and a
// shortcut are needed (false otherwise). When the other item's caption is
// known, the user is told which item has it.
bool MenuShortcutClashes(const TToolMenusOwner* Owner, int32_t Tag, const std::u16string& Caption,
                         TMenuShortCut Shortcut);
// Stores the shortcut for the tag unless it clashes; answers whether it did.
bool TrySetMenuShortcut(const TToolMenusOwner* Owner, int32_t Tag, const std::u16string& Caption,
                        TMenuShortCut Shortcut);

// ---- fitting the menu to a list ----

// Does nothing when last_fit already names the list type and grid kind (and
// fitted_once is set). Otherwise records them, clears fitted_tags, and fits
// every item of ToolMenusHolder's AllMenuItems (none without an owner):
// visible when its tag is in MenuItemsForListType, or, for a negative tag,
// when a direct sub-item's tag is; OnClick as its click handler; the per-tag
// rules for captions and visibility; stored check marks. A visible ruler item
// puts its tag into fitted_tags. List (may be null) captions the
// active-column item; Flag lets "Show related txts" show in the dadezidance
// tool. Answers whether it fitted.
bool FitMenuToList(TMenuFittingRec& last_fit, bool& fitted_once, Menu_tag_set& fitted_tags,
                   list_type ListType, grid_alternatives GridKind, TCVBaseDataClass* List, bool Flag,
                   const TNotifyEvent& OnClick);

}  // namespace cv
