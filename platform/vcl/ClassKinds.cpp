/*
 * Keeps one process-wide map from each class kind name to its parent kind, seeded with the
 * standard kinds and extended at run time, and answers inheritance questions by walking that map
 * upward one parent at a time. Every function reaches the map through TheRegistry and holds its
 * mutex for the whole call, so registrations and lookups may come from different threads. A walk
 * ends at TObject, whose parent is the empty string, or at once at a name that is not registered.
 */
#include "platform/vcl/ClassKinds.h"

#include <mutex>
#include <unordered_map>

#include "platform/vcl/Components.h"

namespace cv {

namespace {

// kind, parent: the platform's classes and the component packs' kinds.
constexpr std::u16string_view kStandardKinds[][2] = {
    {u"TPersistent", u"TObject"},
    {u"TComponent", u"TPersistent"},
    {u"TMenu", u"TComponent"},
    {u"TMainMenu", u"TMenu"},
    {u"TPopupMenu", u"TMenu"},
    {u"TMenuItem", u"TComponent"},
    {u"TCustomImageList", u"TComponent"},
    {u"TImageList", u"TCustomImageList"},
    {u"TControl", u"TComponent"},
    {u"TGraphicControl", u"TControl"},
    {u"TLabel", u"TGraphicControl"},
    {u"TImage", u"TGraphicControl"},
    {u"TWinControl", u"TControl"},
    {u"TCustomControl", u"TWinControl"},
    {u"TScrollingWinControl", u"TWinControl"},
    {u"TCustomForm", u"TScrollingWinControl"},
    {u"TForm", u"TCustomForm"},
    {u"TCustomFrame", u"TScrollingWinControl"},
    {u"TFrame", u"TCustomFrame"},
    {u"TReadAndSaveIniFrame", u"TFrame"},
    {u"TCustomPanel", u"TCustomControl"},
    {u"TPanel", u"TCustomPanel"},
    {u"TCustomGroupBox", u"TCustomControl"},
    {u"TGroupBox", u"TCustomGroupBox"},
    {u"TCustomRadioGroup", u"TCustomGroupBox"},
    {u"TRadioGroup", u"TCustomRadioGroup"},
    {u"TButtonControl", u"TWinControl"},
    {u"TCustomButton", u"TButtonControl"},
    {u"TButton", u"TCustomButton"},
    {u"TToolBar", u"TWinControl"},
    {u"TToolButton", u"TGraphicControl"},
    {u"TCustomCheckBox", u"TButtonControl"},
    {u"TCheckBox", u"TCustomCheckBox"},
    {u"TRadioButton", u"TButtonControl"},
    {u"TCustomListControl", u"TWinControl"},
    {u"TCustomMultiSelectListControl", u"TCustomListControl"},
    {u"TCustomListBox", u"TCustomMultiSelectListControl"},
    {u"TListBox", u"TCustomListBox"},
    {u"TCustomCheckListBox", u"TCustomListBox"},
    {u"TCheckListBox", u"TCustomCheckListBox"},
    {u"TCustomColorBox", u"TCustomListBox"},
    {u"TCustomCombo", u"TCustomListControl"},
    {u"TCustomComboBox", u"TCustomCombo"},
    {u"TComboBox", u"TCustomComboBox"},
    {u"TCustomEdit", u"TWinControl"},
    {u"TEdit", u"TCustomEdit"},
    {u"TCustomMemo", u"TCustomEdit"},
    {u"TMemo", u"TCustomMemo"},
    {u"TCustomRichEdit", u"TCustomMemo"},
    {u"TRichEdit", u"TCustomRichEdit"},
    {u"TCustomTreeView", u"TWinControl"},
    {u"TTreeView", u"TCustomTreeView"},
    {u"THeaderControl", u"TWinControl"},
    {u"TCustomGrid", u"TCustomControl"},
    {u"TCustomDrawGrid", u"TCustomGrid"},
    {u"TDrawGrid", u"TCustomDrawGrid"},
    {u"TStringGrid", u"TDrawGrid"},
    // LMD edits, combo, check and radio kinds.
    {u"TCustomElEdit", u"TCustomControl"},
    {u"TElEdit", u"TCustomElEdit"},
    {u"TElMemo", u"TCustomElEdit"},
    {u"TElButtonEdit", u"TCustomElEdit"},
    {u"TElFileNameEdit", u"TElButtonEdit"},
    {u"TElFolderNameEdit", u"TElButtonEdit"},
    {u"TElSpinEdit", u"TCustomElEdit"},
    {u"TElFloatSpinEdit", u"TCustomElEdit"},
    {u"TElComboBox", u"TCustomControl"},
    {u"TElCheckBox", u"TCustomControl"},
    {u"TElRadioButton", u"TCustomControl"},
    {u"TElCheckGroup", u"TCustomControl"},
    {u"TElRadioGroup", u"TCustomControl"},
    {u"TElDateTimePicker", u"TCustomControl"},
    // TMS edits, combos, check and radio kinds.
    {u"TAdvCustomCombo", u"TCustomComboBox"},
    {u"TAdvComboBox", u"TAdvCustomCombo"},
    {u"TAdvCustomComboBox", u"TCustomControl"},
    {u"TAdvEdit", u"TCustomEdit"},
    {u"TAdvEditBtn", u"TAdvEdit"},
    {u"TAdvSpinEdit", u"TCustomEdit"},
    {u"TAdvOfficeCheckBox", u"TCustomControl"},
    {u"TAdvOfficeRadioButton", u"TAdvOfficeCheckBox"},
    {u"TAdvOfficeRadioGroup", u"TCustomGroupBox"},
    {u"TAdvTreeView", u"TCustomControl"},
    {u"TAdvStringGrid", u"TStringGrid"},
};

// Each key is a kind and its value the kind it derives from; the empty string as a value marks the
// root and is never a key itself.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::u16string, std::u16string> parent_of;

    // emplace keeps the first entry, so if a kind appeared twice in the table its first parent
    // would win.
    Registry() {
        parent_of.emplace(u"TObject", u"");
        for (const auto& k : kStandardKinds)
            parent_of.emplace(std::u16string(k[0]), std::u16string(k[1]));
    }
};

Registry& TheRegistry() {
    // A function-local static, built on the first call from any of the functions below, so the
    // standard kinds are present before any lookup or registration.
    static Registry registry;
    return registry;
}

}  // namespace

bool RegisterClassKind(std::u16string_view kind, std::u16string_view parent) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Requiring the parent to be a key already keeps every chain connected up to TObject and rules
    // out cycles, since a kind being added cannot yet be anyone's parent; an empty parent is
    // refused as well, because the empty string is not a key.
    if (kind.empty() || !r.parent_of.contains(std::u16string(parent))) return false;
    // emplace never overwrites: registering TMyGrid under TStringGrid twice answers true both
    // times, while a later attempt under TDrawGrid answers false and TStringGrid stays its parent.
    const auto [it, added] = r.parent_of.emplace(std::u16string(kind), std::u16string(parent));
    return added || it->second == parent;
}

bool IsRegisteredClassKind(std::u16string_view kind) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.parent_of.contains(std::u16string(kind));
}

std::vector<std::u16string> ClassKindChain(std::u16string_view kind) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::u16string> chain;
    std::u16string k(kind);
    // Each kind found is pushed before moving to its parent, so TLabel yields TLabel,
    // TGraphicControl, TControl, TComponent, TPersistent, TObject; an unknown kind gives an empty
    // vector.
    for (auto it = r.parent_of.find(k); it != r.parent_of.end(); it = r.parent_of.find(k)) {
        chain.push_back(k);
        if (it->second.empty()) break;
        k = it->second;
    }
    return chain;
}

bool ClassKindInheritsFrom(std::u16string_view kind, std::u16string_view ancestor) {
    // The chain walked in the registry itself: nothing copied on the way.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.parent_of.find(std::u16string(kind));
    while (it != r.parent_of.end()) {
        // The kind itself is compared first, so a registered kind inherits from itself, while an
        // unregistered one answers false even when it equals ancestor.
        if (it->first == ancestor) return true;
        if (it->second.empty()) return false;
        it = r.parent_of.find(it->second);
    }
    return false;
}

bool IsKindOf(const TComponent* component, std::u16string_view ancestor) {
    // A null component answers false without taking the registry's lock.
    return component != nullptr && ClassKindInheritsFrom(component->ClassName(), ancestor);
}

}  // namespace cv
