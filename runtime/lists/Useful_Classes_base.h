// Streamable lists of owned items: the item base, the class reference that
// makes items when a list is read, the list base with its stream layout and
// its sortable variant.
//
// Stream layout of a list: a signed 32-bit count n, then n items as each
// item's SaveToStream writes them. A sortable list writes one byte, its
// `sorted` flag (0 or 1), between the count and the items.
//
// Storage is left to two kinds of descendant:
// - TUsefulOwnedItems<Base>: owned TUsefulBaseListObject instances made by
//   the list's item class (TUsefulObjectList, TUsefulObjectListSorts);
// - TUsefulValueList<Holder, Base> (Useful_Classes.h): the holders' values
//   kept inline, read and written in the holder's stored form.
// Both keep empty slots (left by FreeAndNilOne) until the list is packed; an
// empty slot is a bad index for every accessor and search and is never saved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/QuickSort.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// Reads exactly count bytes: false when the stream ends first (what was there
// is consumed). Errors of the stream itself go on to the caller.
bool ReadExactlySlow(TStream& stream, uint8_t* buffer, int64_t count, int64_t got);
inline bool ReadExactly(TStream& stream, void* buffer, int64_t count) {
    if (stream.ReadFromWindow(buffer, count)) return true;
    const int64_t got = stream.Read(buffer, count);
    return got == count || ReadExactlySlow(stream, static_cast<uint8_t*>(buffer), count, got);
}
// Writes exactly count bytes: false when the stream accepts fewer.
bool WriteExactlySlow(TStream& stream, const uint8_t* buffer, int64_t count, int64_t put);
inline bool WriteExactly(TStream& stream, const void* buffer, int64_t count) {
    if (stream.WriteToWindow(buffer, count)) return true;
    const int64_t put = stream.Write(buffer, count);
    return put == count ||
           WriteExactlySlow(stream, static_cast<const uint8_t*>(buffer), count, put);
}

// EListError "List index out of bounds (<index>)".
[[noreturn]] void RaiseListIndexError(int32_t index);

// An item of another class than the list's was handed to the list.
class EInvalidCast : public Exception { using Exception::Exception; };

// Base of every item of these lists.
class TUsefulBaseListObject {
public:
    // Items made by a list reader come from this constructor: an item class
    // must be complete once its fields are zero and ReadFromStream has run.
    TUsefulBaseListObject() = default;
    virtual ~TUsefulBaseListObject();
    TUsefulBaseListObject(const TUsefulBaseListObject&) = default;
    TUsefulBaseListObject& operator=(const TUsefulBaseListObject&) = default;

    // Read or write the item's fields; the base stores nothing.
    virtual bool ReadFromStream(TStream& stream);
    virtual bool SaveToStream(TStream& stream);
};

// A class reference to TUsefulBaseListObject or a descendant: makes a new
// item of the class and tells whether an item is of it. Obtained by ClassOf<T>().
class TUsefulBaseListClass {
public:
    using CreateProc = TUsefulBaseListObject* (*)();
    using IsProc = bool (*)(const TUsefulBaseListObject& item);

    constexpr TUsefulBaseListClass(CreateProc create, IsProc is, int64_t min_stored_size,
                                   bool has_stored_form)
        : create_(create), is_(is), min_stored_size_(min_stored_size),
          has_stored_form_(has_stored_form) {}
    TUsefulBaseListClass(const TUsefulBaseListClass&) = delete;
    TUsefulBaseListClass& operator=(const TUsefulBaseListClass&) = delete;

    // A new item with zero fields; the caller owns it.
    TUsefulBaseListObject* Create() const { return create_(); }
    // The item is of this class or a descendant.
    bool IsInstance(const TUsefulBaseListObject& item) const { return is_(item); }
    // The fewest bytes an item's SaveToStream writes; 0 when it may write none.
    int64_t MinStoredSize() const noexcept { return min_stored_size_; }
    // False for items whose values have no stored form (SaveToStream refuses them).
    bool HasStoredForm() const noexcept { return has_stored_form_; }

private:
    CreateProc create_;
    IsProc is_;
    int64_t min_stored_size_;
    bool has_stored_form_;
};

// The class reference of T. T may declare `static constexpr int64_t
// kMinStoredSize` (default 0) and `static constexpr bool kHasStoredForm`
// (default true).
template <class T>
const TUsefulBaseListClass& ClassOf() {
    static_assert(std::is_base_of_v<TUsefulBaseListObject, T>);
    constexpr int64_t min_size = [] {
        if constexpr (requires { T::kMinStoredSize; }) return int64_t{T::kMinStoredSize};
        else return int64_t{0};
    }();
    constexpr bool stored = [] {
        if constexpr (requires { T::kHasStoredForm; }) return bool{T::kHasStoredForm};
        else return true;
    }();
    static const TUsefulBaseListClass cls(
        []() -> TUsefulBaseListObject* { return new T(); },
        [](const TUsefulBaseListObject& item) { return dynamic_cast<const T*>(&item) != nullptr; },
        min_size, stored);
    return cls;
}

// A list reader refuses more than this many items whose stored form takes no bytes.
inline constexpr int32_t kMaxItemsWithoutStoredBytes = 1 << 20;

// The list base: slots holding items of one class, or empty.
class TUsefulBaseList {
public:
    explicit TUsefulBaseList(const TUsefulBaseListClass& entries_class)
        : fEntriesClass(&entries_class) {}
    virtual ~TUsefulBaseList();
    TUsefulBaseList(const TUsefulBaseList&) = delete;
    TUsefulBaseList& operator=(const TUsefulBaseList&) = delete;

    const TUsefulBaseListClass& EntriesClass() const noexcept { return *fEntriesClass; }

    // Slots, empty ones included.
    virtual int32_t Count() const = 0;
    // 0 <= i < Count and slot i is not empty.
    virtual bool IndexAssignedOK(int32_t i) const = 0;
    // Slots that hold an item.
    int32_t AssignedCount() const { return Count() - EmptySlots(); }

    // Frees every item and empties the list.
    virtual void Clear();
    // Compares items i and j (negative, 0, positive); the base answers -1.
    virtual int32_t ComparedValues(int32_t i, int32_t j);
    // Frees item i and leaves its slot empty; nothing for a bad index.
    virtual void FreeAndNilOne(int32_t i) = 0;
    // Removes the empty slots.
    void Pack();

    // Appends the stored items to what the list holds. False when the stream is
    // short or damaged (a count larger than the bytes left can hold) or an item
    // fails; the items read before the failure stay, no blank ones are added.
    // One MyYieldProcess per item.
    virtual bool ReadFromStream(TStream& stream);
    // Writes the count of items and each item (empty slots are skipped). False
    // on a short write, a failing item, or items that have no stored form.
    // One MyYieldProcess per item.
    virtual bool SaveToStream(TStream& stream);

    // Read-only, sharing with all; the file error of the platform when it
    // cannot be opened.
    bool LoadFromFile(const std::u16string& file_name);
    // Writes a temporary file beside the target and renames it over the target
    // only when every item was saved, so a failed save leaves the old file.
    bool SaveToFile(const std::u16string& file_name);

    // The item last made or saved by the stream routines of an object list
    // (not an owner); value lists leave it null.
    TUsefulBaseListObject* AnInstance = nullptr;

protected:
    // Storage, supplied by the descendants that hold the items.
    virtual int32_t EmptySlots() const = 0;
    virtual void PackSlots() = 0;
    virtual void ReleaseAll() = 0;           // frees every item, no slots left
    virtual void ReverseSlots() = 0;
    virtual void ReserveSlots(int32_t more) = 0;
    virtual bool ReadOneItem(TStream& stream) = 0;  // appends only on success
    virtual bool SaveOneItem(int32_t i, TStream& stream) = 0;

    // Reads count items (the count already read) after checking it against the
    // bytes left; for the descendants' own stream layouts.
    bool ReadItems(TStream& stream, int32_t count);
    // Writes every item after the head.
    bool SaveItems(TStream& stream);

    const TUsefulBaseListClass* fEntriesClass;
};

// A list that can be sorted and then searched by halving.
class TUsefulBaseListSorts : public TUsefulBaseList {
public:
    using TUsefulBaseList::TUsefulBaseList;

    void Clear() override;
    // The stored `sorted` flag is taken when the list held nothing before;
    // appending to a list that holds items leaves it unsorted.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

    // Keeps the first of each run of items that ComparedValues finds equal
    // (empty slots are removed first and after).
    void RemoveDuplicates();
    // Reverses the order of the items; the list is then no longer in the
    // ascending order its searches assume, so `sorted` becomes false.
    void ReverseTheSort();

    // The position the last binary search of a typed list ended at.
    int32_t nearest = -1;
    // The items are in the order of the last sort.
    bool sorted = false;

protected:
    // After item i was added or changed: a sorted list stays sorted only when
    // ComparedValues still finds i in order with the items around it.
    void CheckOrderAround(int32_t i);
};



// Storage of owned items made by the list's item class.
template <class Base>
class TUsefulOwnedItems : public Base {
public:
    explicit TUsefulOwnedItems(const TUsefulBaseListClass& entries_class) : Base(entries_class) {}
    ~TUsefulOwnedItems() override { TUsefulOwnedItems::ReleaseAll(); }

    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    bool IndexAssignedOK(int32_t i) const override {
        return static_cast<uint32_t>(i) < items_.size() && items_[static_cast<size_t>(i)] != nullptr;
    }
    void FreeAndNilOne(int32_t i) override {
        if (!IndexAssignedOK(i)) return;
        TUsefulBaseListObject*& slot = items_[static_cast<size_t>(i)];
        if (this->AnInstance == slot) this->AnInstance = nullptr;
        delete slot;
        slot = nullptr;
        ++empty_;
    }

    // The item at i; null for a bad index or an empty slot.
    TUsefulBaseListObject* Items(int32_t i) const {
        return static_cast<uint32_t>(i) < items_.size() ? items_[static_cast<size_t>(i)] : nullptr;
    }
    // Takes ownership of an item of the list's class (or a descendant) and
    // appends it; EInvalidCast for another class (the item is then freed).
    int32_t Add(std::unique_ptr<TUsefulBaseListObject> item) {
        CheckClass(item.get());
        items_.push_back(item.get());
        item.release();
        return Count() - 1;
    }
    // As Add, at index 0..Count (EListError otherwise).
    void Insert(int32_t index, std::unique_ptr<TUsefulBaseListObject> item) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        CheckClass(item.get());
        items_.insert(items_.begin() + index, item.get());
        item.release();
    }

protected:
    std::vector<TUsefulBaseListObject*> items_;  // owned; null for an empty slot
    int32_t empty_ = 0;

    int32_t EmptySlots() const override { return empty_; }
    void PackSlots() override {
        if (empty_ == 0) return;
        std::erase(items_, nullptr);
        empty_ = 0;
    }
    void ReleaseAll() override {
        for (TUsefulBaseListObject* item : items_) delete item;
        std::vector<TUsefulBaseListObject*>().swap(items_);
        empty_ = 0;
        this->AnInstance = nullptr;
    }
    void ReverseSlots() override { std::reverse(items_.begin(), items_.end()); }
    void ReserveSlots(int32_t more) override { items_.reserve(items_.size() + static_cast<size_t>(more)); }
    bool ReadOneItem(TStream& stream) override {
        std::unique_ptr<TUsefulBaseListObject> item(this->fEntriesClass->Create());
        this->AnInstance = item.get();
        if (!item->ReadFromStream(stream)) {
            this->AnInstance = nullptr;
            return false;
        }
        items_.push_back(item.release());
        return true;
    }
    bool SaveOneItem(int32_t i, TStream& stream) override {
        TUsefulBaseListObject* item = items_[static_cast<size_t>(i)];
        this->AnInstance = item;
        return item->SaveToStream(stream);
    }

    // Sorts the items with the comparison (two item pointers); empty slots are
    // removed first.
    void SortItems(TCompareFunct compare) {
        PackSlots();
        auto by_item = [compare](const TUsefulBaseListObject* a, const TUsefulBaseListObject* b) {
            return compare(a, b);
        };
        QuickSortVector(items_, by_item);
    }

private:
    void CheckClass(const TUsefulBaseListObject* item) const {
        if (item == nullptr || !this->fEntriesClass->IsInstance(*item))
            throw EInvalidCast(u"Invalid class typecast");
    }
};

// A list of owned items of one class.
class TUsefulObjectList : public TUsefulOwnedItems<TUsefulBaseList> {
public:
    using TUsefulOwnedItems::TUsefulOwnedItems;
};

// A sortable list of owned items of one class.
class TUsefulObjectListSorts : public TUsefulOwnedItems<TUsefulBaseListSorts> {
public:
    using TUsefulOwnedItems::TUsefulOwnedItems;
    // Sorts with the comparison of two items (TUsefulBaseListObject pointers);
    // empty slots are removed first; sets `sorted`.
    void Sort(TCompareFunct compare) {
        SortItems(compare);
        sorted = true;
    }
};

}  // namespace cv
