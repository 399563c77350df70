/*
 * Walks the menu items among a form's components, with their sub-items, and keeps TList
 * collections of TMyMenuItemHolder that are searched by caption, index and tag. Every list read
 * goes through ItemOfHolderAt, which turns a missing list, a bad index or a null holder into
 * nullptr, so the look-ups answer -1, nullptr or 0 instead of failing. Holders come from
 * AddMenuItemHolder and are freed by ClearMenuItemHolders.
 */
#include "corpus/input/customise_menuU.h"

#include "platform/vcl/Lists.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// Pre-order and depth first: an item is visited before any of its sub-items.
void VisitWithSubItems(TMenuItem* item, const TMenuItemVisit& visit) {
    visit(item);
    // The count is read anew at each step: a visit may add or remove sub-items.
    for (int32_t i = 0; i < item->Count(); ++i) VisitWithSubItems(item->Items(i), visit);
}

// The holder's item, or nullptr when the index or the holder is not there.
TMenuItem* ItemOfHolderAt(const TList* list, int32_t index) {
    if (!list || index < 0 || index >= list->Count()) return nullptr;
    const auto* holder = static_cast<const TMyMenuItemHolder*>(list->List()[index]);
    return holder ? holder->data : nullptr;
}

// The result is a reference, so the empty fallback is a function-local static that outlives the
// call.
const std::u16string& CaptionOfHolder(const void* p) {
    static const std::u16string none;
    const auto* holder = static_cast<const TMyMenuItemHolder*>(p);
    return holder && holder->data ? holder->data->Caption : none;
}

}  // namespace

void ForEachMenuItem(TComponent* owner, const TMenuItemVisit& visit) {
    // A null owner or an empty std::function visits nothing.
    if (!owner || !visit) return;
    for (int32_t i = 0; i < owner->ComponentCount(); ++i) {
        // A component that is not a TMenuItem is skipped along with everything below it.
        if (auto* item = dynamic_cast<TMenuItem*>(owner->Components(i)))
            VisitWithSubItems(item, visit);
    }
}

int32_t CompareMenuItemCaptions(void* a, void* b) {
    return CompareTextAscii(CaptionOfHolder(a), CaptionOfHolder(b));
}

int32_t AddMenuItemHolder(TList* list, TMenuItem* item) {
    if (!list) return -1;
    return list->Add(new TMyMenuItemHolder(item));
}

int32_t IndexOfMenuItemCaption(const TList* list, const std::u16string& caption) {
    if (!list) return -1;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TMenuItem* item = ItemOfHolderAt(list, i);
        if (item && item->Caption == caption) return i;
    }
    return -1;
}

TMenuItem* MenuItemAt(const TList* list, int32_t index) { return ItemOfHolderAt(list, index); }

int32_t MenuItemTagAt(const TList* list, int32_t index) {
    const TMenuItem* item = ItemOfHolderAt(list, index);
    return item ? item->Tag : 0;
}

void ClearMenuItemHolders(TList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i)
        delete static_cast<TMyMenuItemHolder*>(list->List()[i]);
    list->Clear();
}

}  // namespace cv
