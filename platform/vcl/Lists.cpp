/*
 * TList is a growable list of untyped pointers kept in a vector, with a capacity that grows in
 * steps of its own. Adding, replacing and removing non-null items report them through the virtual
 * Notify, which derived lists override to react to membership changes. Capacity changes all go
 * through SetCapacity, and every range failure goes through Error, which puts the offending number
 * into the message and throws EListError.
 */
#include "platform/vcl/Lists.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/vcl/QuickSort.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {
const char16_t kListIndexError[] = u"List index out of bounds (%d)";
const char16_t kListCapacityError[] = u"List capacity out of bounds (%d)";
const char16_t kListCountError[] = u"List count out of bounds (%d)";
// Count and capacity are capped at 134217727.
constexpr int32_t kMaxListSize = 0x7FFFFFFF / 16;

}  // namespace

TList::TList() = default;

TList::~TList() {
    // Derived lists clear themselves in their own destructors; here only the
    // storage goes.
}

int32_t TList::Add(void* item) {
    const int32_t result = Count();
    if (result == Capacity()) Grow();
    items_.push_back(item);
    // Null items are stored but never reported, here and in Insert, Delete and Put.
    if (item) Notify(item, lnAdded);
    return result;
}

void TList::Insert(int32_t index, void* item) {
    // index equal to Count() is accepted and appends.
    if (index < 0 || index > Count()) Error(kListIndexError, index);
    if (Count() == Capacity()) Grow();
    items_.insert(items_.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TList::Delete(int32_t index) {
    void* item = Get(index);
    items_.erase(items_.begin() + index);
    if (item) Notify(item, lnDeleted);
}

int32_t TList::Remove(void* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

void* TList::Extract(void* item) {
    const int32_t index = IndexOf(item);
    if (index < 0) return nullptr;
    void* result = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    // Reported as extracted rather than deleted, and handed back to the caller.
    Notify(result, lnExtracted);
    return result;
}

int32_t TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TList::Exchange(int32_t index1, int32_t index2) {
    Get(index1);
    Get(index2);
    // No notification: the items only change places.
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int32_t cur_index, int32_t new_index) {
    if (cur_index == new_index) return;
    void* item = Get(cur_index);
    // The target must be an existing position, because the item is erased before it is reinserted:
    // with a b c, Move(0, 2) gives b c a.
    if (new_index < 0 || new_index >= Count()) Error(kListIndexError, new_index);
    items_.erase(items_.begin() + cur_index);
    items_.insert(items_.begin() + new_index, item);
}

void TList::Clear() {
    // Going through SetCount reports each non-null item as deleted before the storage is released.
    SetCount(0);
    SetCapacity(0);
}

void TList::Pack() {
    // Nulls are dropped without notification, as they were never reported.
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

void TList::Sort(TListSortCompare compare) {
    if (!compare) return;
    QuickSortVector(items_, compare);
}

TList& TList::Expand() {
    if (Count() == Capacity()) Grow();
    return *this;
}

void TList::SetCount(int32_t count) {
    if (count < 0 || count > kMaxListSize) Error(kListCountError, count);
    if (count > Capacity()) SetCapacity(count);
    if (count > Count()) {
        // The new slots are null, so nothing is reported.
        items_.resize(static_cast<size_t>(count), nullptr);
    } else {
        // Deleting from the end keeps the lower indexes valid while each item is reported.
        for (int32_t i = Count() - 1; i >= count; --i) Delete(i);
    }
}

void TList::SetCapacity(int32_t capacity) {
    if (capacity < Count() || capacity > kMaxListSize) Error(kListCapacityError, capacity);
    if (capacity > Capacity()) {
        items_.reserve(static_cast<size_t>(capacity));
    } else if (capacity < Capacity()) {
        // The vector has no exact shrink, so the items move to a copy reserved at the new size.
        std::vector<void*> copy;
        copy.reserve(static_cast<size_t>(capacity));
        copy.assign(items_.begin(), items_.end());
        items_.swap(copy);
    }
}

void TList::Put(int32_t index, void* item) {
    void* old = Get(index);
    if (item == old) return;
    items_[static_cast<size_t>(index)] = item;
    // The old item is reported as deleted before the new one is reported as added.
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

void TList::Grow() {
    const int32_t cap = Capacity();
    // From 0, the capacity goes 4, 8, 12, 28, 44, 60, 76, 95.
    const int32_t delta = cap > 64 ? cap / 4 : (cap > 8 ? 16 : 4);
    SetCapacity(cap + delta);
}

void TList::Notify(void*, TListNotification) {}

void TList::Error(const char16_t* message, int64_t data) {
    std::u16string text(message);
    const size_t at = text.find(u"%d");
    // Only the first "%d" is replaced.
    if (at != std::u16string::npos) text.replace(at, 2, AsciiToString(std::to_string(data)));
    throw EListError(text);
}

void TList::IndexError(int32_t index) { Error(kListIndexError, index); }

}  // namespace cv
