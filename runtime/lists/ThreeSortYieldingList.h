// A pointer list that sorts itself on up to three keys, each in its own
// direction, and hands control to the host once per partition round.
//
// The list does not know its items. Each sort call takes a bound comparison
// that compares one item with a base item remembered by the virtual SetBase;
// a derived list overrides SetBase to copy the base's key value (and to choose,
// from the key number or the level being sorted, which field a level compares).
//
// Comparison contract: compare(item) is negative when the base sorts before
// the item, zero when they are equal on the level's key, positive when the base
// sorts after it (the lists of the system return the sign of base key minus
// item key). With a level's fAscending flag False the level ends in increasing
// order of that comparison; with the flag True in DECREASING order. (The flag
// keeps its historical name; "True" means the reverse of the natural order.)
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/vcl/Lists.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// The sort levels.
enum Tsort_num : uint8_t { sort_first_sort, sort_second_sort, sort_third_sort };

// One direction flag per level; True gives decreasing order (see above).
using TAscendingSort = std::array<bool, 3>;

struct TCurrentSortRec {
    Tsort_num current_sort_doing = sort_first_sort;  // the level being sorted now
    int32_t current_sort_var = 0;                    // the key handed to SetBase at this level
};

// The bound comparison of one sort call: a function and the object it is
// called with. It refers to its callable without owning it, so it is meant to
// be written in the call itself, where any callable lives long enough:
//   list.DoASingleSort([this](const void* p) { return Compare(p); }, 0);
//   list.DoASingleSort(TCompareFunctOfObjectRef::Of<&MyList::Compare>(this), 0);
//   list.DoASingleSort(a_TCompareFunctOfObject, 0);
// A comparison costs one indirect call and never allocates.
class TCompareFunctOfObjectRef {
public:
    using Code = int32_t (*)(void* data, const void* item);

    constexpr TCompareFunctOfObjectRef() noexcept = default;
    constexpr TCompareFunctOfObjectRef(Code code, void* data) noexcept
        : code_(code), data_(data) {}

    // A plain function of one item; a null pointer gives an empty reference.
    TCompareFunctOfObjectRef(int32_t (*function)(const void* item)) noexcept
        : code_(function ? &CallFunction : nullptr),
          data_(reinterpret_cast<void*>(function)) {}

    // A bound callback of the system's own type; an unassigned one gives an
    // empty reference.
    TCompareFunctOfObjectRef(const TCompareFunctOfObject& f) noexcept
        : code_(f ? &CallObject<const TCompareFunctOfObject> : nullptr),
          data_(const_cast<TCompareFunctOfObject*>(&f)) {}

    // Any other callable object (a lambda, a functor).
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, TCompareFunctOfObjectRef> &&
                 !std::same_as<std::remove_cvref_t<F>, TCompareFunctOfObject> &&
                 !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_object_v<std::remove_reference_t<F>> &&
                 std::is_invocable_r_v<int32_t, std::remove_reference_t<F>&, const void*>)
    TCompareFunctOfObjectRef(F&& f) noexcept  // NOLINT: converting on purpose
        : code_(&CallObject<std::remove_reference_t<F>>),
          data_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))) {}

    // An object's method taking one item: Of<&C::Compare>(object).
    template <auto Method, class C>
    static TCompareFunctOfObjectRef Of(C* object) noexcept {
        return {&CallMethod<Method, C>, const_cast<void*>(static_cast<const void*>(object))};
    }

    int32_t operator()(const void* item) const { return code_(data_, item); }
    explicit operator bool() const noexcept { return code_ != nullptr; }

private:
    static int32_t CallFunction(void* data, const void* item) {
        return reinterpret_cast<int32_t (*)(const void*)>(data)(item);
    }
    template <class F>
    static int32_t CallObject(void* data, const void* item) {
        return static_cast<int32_t>(std::invoke(*static_cast<F*>(data), item));
    }
    template <auto Method, class C>
    static int32_t CallMethod(void* data, const void* item) {
        return static_cast<int32_t>(std::invoke(Method, static_cast<C*>(data), item));
    }

    Code code_ = nullptr;
    void* data_ = nullptr;
};

class T3SortYieldingList : public TList {
public:
    // An empty list; not busy, not sorted, all levels increasing.
    T3SortYieldingList() = default;

    // Sets the three level flags (True: decreasing).
    void SetAscending(bool first, bool second, bool third);
    // Sets one level's flag; a level outside the three does nothing.
    void SetSortToAscend(Tsort_num level, bool value);
    // Inverts the first level's flag and returns its new value.
    bool ToggledMainSortAscending();
    // The comparison negated when the flag of the level being sorted now is
    // True, unchanged otherwise, so that a derived list's binary search follows
    // the list's direction. (The lowest value becomes the highest.)
    int32_t AscendingSwapped(int32_t comparison) const;
    // Raises a negative start to 0, lowers a finish at or past the end to the
    // last index, and answers finish > start.
    bool CheckStartAndFinish(int32_t& start, int32_t& finish) const;

    // One quicksort of start..finish on one key at the current level; sets
    // `sorted`. The range is clamped as CheckStartAndFinish does.
    virtual void DoAPrivateSort(TCompareFunctOfObjectRef compare, int32_t key, int32_t start,
                                int32_t finish);
    // Remembers the base item for the comparisons that follow. Empty here.
    virtual void SetBase(const void* item, int32_t key);

    // The public sorts (a derived list that overrides one form of a sort
    // brings the other in with a using-declaration). Each does nothing while another sort of this list runs
    // (a sort started from the host's yield) and nothing on a range of fewer
    // than two items after clamping. The key numbers are handed to SetBase
    // unchanged. An exception from the comparison, SetBase or the host's yield
    // passes to the caller with the items partly sorted and the list ready to
    // sort again. An empty comparison raises Exception.
    virtual void DoASingleSort(TCompareFunctOfObjectRef compare, int32_t key, int32_t start,
                               int32_t finish);
    virtual void DoASingleSort(TCompareFunctOfObjectRef compare, int32_t key);
    // Sorts on key1, then each run of items equal on key1 on key2 (nothing
    // more when key2 is key1).
    virtual void DoADoubleSort(TCompareFunctOfObjectRef compare, int32_t key1, int32_t key2,
                               int32_t start, int32_t finish);
    virtual void DoADoubleSort(TCompareFunctOfObjectRef compare, int32_t key1, int32_t key2);
    // As the double sort, then each run of items equal on both key1 and key2
    // on key3 (nothing more when key3 is key2). A third-level run never spans
    // two values of key1.
    virtual void DoATrebleSort(TCompareFunctOfObjectRef compare, int32_t key1, int32_t key2,
                               int32_t key3, int32_t start, int32_t finish);
    virtual void DoATrebleSort(TCompareFunctOfObjectRef compare, int32_t key1, int32_t key2,
                               int32_t key3);

protected:
    // The partition sort of L..R on one key at the level current_sort_doing:
    // one host yield per partition round; the smaller part is sorted by
    // recursion and the larger by the loop, so the stack stays O(log n) deep.
    void TempQuickSort(TCompareFunctOfObjectRef compare, int32_t key, int32_t L, int32_t R);
    // The pass to the next level over start..finish, already sorted on
    // key_done at the level current_sort_doing: every run of two or more items
    // equal on key_done is sorted on key_next one level deeper. Nothing when
    // the two keys are the same.
    void DoNextSort(TCompareFunctOfObjectRef compare, int32_t start, int32_t finish,
                    int32_t key_done, int32_t key_next);

    bool BusySorting = false;             // True while a public sort call runs
    TAscendingSort fAscending{};          // per level; True: decreasing
    TCurrentSortRec current_sort_rec;
    bool sorted = false;                  // set by every private sort; derived lists clear it
    int32_t comparison_itemnum = 0;       // the index of the item compared with the base
    int32_t base_itemnum = 0;             // the index of the item last handed to SetBase

private:
    // Calls on_run(first, last) for every run of two or more neighbouring
    // items in start..finish that compare equal on key with the run's first
    // item. on_run may sort the run and change the base.
    template <class OnRun>
    void ForEachRun(TCompareFunctOfObjectRef compare, int32_t start, int32_t finish,
                    int32_t key, OnRun&& on_run);
    template <bool Decreasing>
    void Partition(TCompareFunctOfObjectRef compare, void** items, int32_t L, int32_t R,
                   int32_t& I, int32_t& J);
    void** ItemsThrough(int32_t last);
};

// The same list with the host's yield switched off while it sorts.
class T3SortNonYieldingList : public T3SortYieldingList {
public:
    using T3SortYieldingList::T3SortYieldingList;
    // Clears the registered yield procedure for the sort and puts it back
    // afterwards, also when the sort fails.
    void DoAPrivateSort(TCompareFunctOfObjectRef compare, int32_t key, int32_t start,
                        int32_t finish) override;
};

}  // namespace cv
