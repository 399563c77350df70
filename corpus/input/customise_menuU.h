// Walking the menu items a form owns, and plain lists of menu-item holders
// with look-ups by caption, index and tag.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Objects.h"

namespace cv {

class TComponent;
class TList;
class TMenuItem;

// Stands for a menu item in a TList; it does not own the item. Whoever builds
// such a list frees the holders (ClearMenuItemHolders).
class TMyMenuItemHolder : public TObject {
public:
    explicit TMyMenuItemHolder(TMenuItem* item) : data(item) {}
    TMenuItem* data;
};

using TMenuItemVisit = std::function<void(TMenuItem* item)>;

// Visits every menu item among the owner's components and, below each, its
// sub-items at every depth. Other components (menus, controls) are passed
// over with everything below them. An item owned by the form is reached once
// as a component and once more through each menu item above it, so an item n
// levels down is visited n times: visits must be harmless to repeat.
void ForEachMenuItem(TComponent* owner, const TMenuItemVisit& visit);

// Compares the captions of two holders' items ordinally with a..z read as
// A..Z; a holder without an item counts as an empty caption. Its signature is
// that of a TList sort.
int32_t CompareMenuItemCaptions(void* a, void* b);

// Appends a new holder of the item; returns its index (-1 for no list).
int32_t AddMenuItemHolder(TList* list, TMenuItem* item);
// The first holder whose item's caption equals caption exactly; -1 when none.
int32_t IndexOfMenuItemCaption(const TList* list, const std::u16string& caption);
// The holder's item; nullptr for an index out of range.
TMenuItem* MenuItemAt(const TList* list, int32_t index);
// The Tag of the holder's item; 0 for an index out of range.
int32_t MenuItemTagAt(const TList* list, int32_t index);
// Frees every holder of the list and empties it (the items stay).
void ClearMenuItemHolders(TList* list);

}  // namespace cv
