// The platform's list of untyped pointers, with its notification and growth
// hooks for derived lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {

enum TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };

// Compare function of a list sort: negative, 0 or positive.
using TListSortCompare = int32_t (*)(void* item1, void* item2);

class TList {
public:
    TList();
    virtual ~TList();
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int32_t Add(void* item);
    void Insert(int32_t index, void* item);
    void Delete(int32_t index);
    int32_t Remove(void* item);
    void* Extract(void* item);
    int32_t IndexOf(void* item) const;
    void Exchange(int32_t index1, int32_t index2);
    void Move(int32_t cur_index, int32_t new_index);
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    virtual void Clear();
    void Pack();
    // Quick sort: not stable.
    void Sort(TListSortCompare compare);
    TList& Expand();

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    void SetCount(int32_t count);
    int32_t Capacity() const { return static_cast<int32_t>(items_.capacity()); }
    void SetCapacity(int32_t capacity);

    // Index-checked access (EListError "List index out of bounds (%d)").
    void* Get(int32_t index) const {
        if (static_cast<uint32_t>(index) >= items_.size()) IndexError(index);
        return items_[static_cast<size_t>(index)];
    }
    void Put(int32_t index, void* item);
    void* operator[](int32_t index) const { return Get(index); }

    // The items themselves, for loops that check their own bounds.
    void* const* List() const { return items_.data(); }
    void** List() { return items_.data(); }

protected:
    virtual void Grow();
    virtual void Notify(void* item, TListNotification action);
    // Raises EListError with the message, "%d" filled with data.
    [[noreturn]] static void Error(const char16_t* message, int64_t data);

private:
    [[noreturn]] static void IndexError(int32_t index);
    std::vector<void*> items_;
};

}  // namespace cv
