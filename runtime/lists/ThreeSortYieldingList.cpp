#include "runtime/lists/ThreeSortYieldingList.h"

#include <climits>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace {

const char16_t kListIndexError[] = u"List index out of bounds (%d)";

void RequireCompare(const TCompareFunctOfObjectRef& compare) {
    if (!compare) throw Exception(u"Sort called without a comparison");
}

// Sets a flag for the lifetime of a sort call and clears it again however the
// call ends.
class TFlagHeld {
public:
    explicit TFlagHeld(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagHeld() { flag_ = false; }
    TFlagHeld(const TFlagHeld&) = delete;
    TFlagHeld& operator=(const TFlagHeld&) = delete;

private:
    bool& flag_;
};

// Puts a value back when the scope ends.
template <class T>
class TRestored {
public:
    explicit TRestored(T& place) : place_(place), saved_(place) {}
    ~TRestored() { place_ = saved_; }
    TRestored(const TRestored&) = delete;
    TRestored& operator=(const TRestored&) = delete;

private:
    T& place_;
    T saved_;
};

// Sets the level being sorted and its key when the scope ends.
class TLevelKept {
public:
    TLevelKept(TCurrentSortRec& place, TCurrentSortRec at_end) : place_(place), at_end_(at_end) {}
    ~TLevelKept() { place_ = at_end_; }
    TLevelKept(const TLevelKept&) = delete;
    TLevelKept& operator=(const TLevelKept&) = delete;

private:
    TCurrentSortRec& place_;
    TCurrentSortRec at_end_;
};

}  // namespace

void T3SortYieldingList::SetAscending(bool first, bool second, bool third) {
    fAscending = {first, second, third};
}

void T3SortYieldingList::SetSortToAscend(Tsort_num level, bool value) {
    if (level <= sort_third_sort) fAscending[level] = value;
}

bool T3SortYieldingList::ToggledMainSortAscending() {
    fAscending[sort_first_sort] = !fAscending[sort_first_sort];
    return fAscending[sort_first_sort];
}

int32_t T3SortYieldingList::AscendingSwapped(int32_t comparison) const {
    if (!fAscending[current_sort_rec.current_sort_doing]) return comparison;
    return comparison == INT32_MIN ? INT32_MAX : -comparison;
}

bool T3SortYieldingList::CheckStartAndFinish(int32_t& start, int32_t& finish) const {
    if (start < 0) start = 0;
    if (finish >= Count()) finish = Count() - 1;
    return finish > start;
}

void T3SortYieldingList::SetBase(const void* /*item*/, int32_t /*key*/) {}

// The items, after checking that index `last` is still inside the list: the
// host may change the list while it has control.
void** T3SortYieldingList::ItemsThrough(int32_t last) {
    if (last >= Count()) Error(kListIndexError, last);
    return List();
}

template <bool Decreasing>
void T3SortYieldingList::Partition(TCompareFunctOfObjectRef compare, void** items, int32_t L,
                                   int32_t R, int32_t& I, int32_t& J) {
    // Items that go before the base (positive comparison when increasing)
    // stay on the left, those that go after it on the right. The bounds on
    // the scans never bind for a consistent comparison; they keep an
    // inconsistent one from running off the range.
    auto goes_before = [](int32_t c) { return Decreasing ? c < 0 : c > 0; };
    auto goes_after = [](int32_t c) { return Decreasing ? c > 0 : c < 0; };
    I = L;
    J = R;
    do {
        for (;;) {
            comparison_itemnum = I;
            if (I >= R || !goes_before(compare(items[I]))) break;
            ++I;
        }
        for (;;) {
            comparison_itemnum = J;
            if (J <= L || !goes_after(compare(items[J]))) break;
            --J;
        }
        if (I <= J) {
            std::swap(items[I], items[J]);
            ++I;
            --J;
        }
    } while (I <= J);
}

void T3SortYieldingList::TempQuickSort(TCompareFunctOfObjectRef compare, int32_t key, int32_t L,
                                       int32_t R) {
    while (L < R) {
        MyYieldProcess();
        void** items = ItemsThrough(R);
        base_itemnum = L + (R - L) / 2;
        SetBase(items[base_itemnum], key);
        int32_t I = L, J = R;
        if (fAscending[current_sort_rec.current_sort_doing])
            Partition<true>(compare, items, L, R, I, J);
        else
            Partition<false>(compare, items, L, R, I, J);
        // L..J and I..R are now independent: recurse into the smaller one
        // and go on with the larger one here.
        if (J - L < R - I) {
            if (L < J) TempQuickSort(compare, key, L, J);
            L = I;
        } else {
            if (I < R) TempQuickSort(compare, key, I, R);
            R = J;
        }
    }
}

void T3SortYieldingList::DoAPrivateSort(TCompareFunctOfObjectRef compare, int32_t key,
                                        int32_t start, int32_t finish) {
    RequireCompare(compare);
    sorted = true;
    current_sort_rec.current_sort_var = key;
    if (CheckStartAndFinish(start, finish)) TempQuickSort(compare, key, start, finish);
}

template <class OnRun>
void T3SortYieldingList::ForEachRun(TCompareFunctOfObjectRef compare, int32_t start,
                                    int32_t finish, int32_t key, OnRun&& on_run) {
    int32_t i = start;
    while (i < finish) {
        void** items = ItemsThrough(finish);
        base_itemnum = i;
        SetBase(items[i], key);
        int32_t j = i;
        while (j + 1 <= finish) {
            comparison_itemnum = j + 1;
            if (compare(items[j + 1]) != 0) break;
            ++j;
        }
        if (j > i) on_run(i, j);
        // Item j + 1 differs from the run on this key, so the next run starts there.
        i = j + 1;
    }
}

void T3SortYieldingList::DoNextSort(TCompareFunctOfObjectRef compare, int32_t start,
                                    int32_t finish, int32_t key_done, int32_t key_next) {
    if (key_done == key_next) return;
    if (current_sort_rec.current_sort_doing >= sort_third_sort) return;  // no deeper level
    RequireCompare(compare);
    if (!CheckStartAndFinish(start, finish)) return;
    const Tsort_num level = current_sort_rec.current_sort_doing;
    // However the pass ends, the list is back at this level and key.
    TLevelKept keep(current_sort_rec, {level, key_done});
    current_sort_rec.current_sort_var = key_done;
    ForEachRun(compare, start, finish, key_done, [&](int32_t first, int32_t last) {
        current_sort_rec.current_sort_doing = static_cast<Tsort_num>(level + 1);
        DoAPrivateSort(compare, key_next, first, last);
        current_sort_rec.current_sort_doing = level;
        current_sort_rec.current_sort_var = key_done;
    });
}

void T3SortYieldingList::DoASingleSort(TCompareFunctOfObjectRef compare, int32_t key,
                                       int32_t start, int32_t finish) {
    if (BusySorting) return;
    TFlagHeld busy(BusySorting);
    RequireCompare(compare);
    if (!CheckStartAndFinish(start, finish)) return;
    current_sort_rec.current_sort_doing = sort_first_sort;
    DoAPrivateSort(compare, key, start, finish);
}

void T3SortYieldingList::DoASingleSort(TCompareFunctOfObjectRef compare, int32_t key) {
    DoASingleSort(compare, key, 0, Count() - 1);
}

void T3SortYieldingList::DoADoubleSort(TCompareFunctOfObjectRef compare, int32_t key1,
                                       int32_t key2, int32_t start, int32_t finish) {
    if (BusySorting) return;
    TFlagHeld busy(BusySorting);
    RequireCompare(compare);
    if (!CheckStartAndFinish(start, finish)) return;
    current_sort_rec.current_sort_doing = sort_first_sort;
    DoAPrivateSort(compare, key1, start, finish);
    DoNextSort(compare, start, finish, key1, key2);
}

void T3SortYieldingList::DoADoubleSort(TCompareFunctOfObjectRef compare, int32_t key1,
                                       int32_t key2) {
    DoADoubleSort(compare, key1, key2, 0, Count() - 1);
}

void T3SortYieldingList::DoATrebleSort(TCompareFunctOfObjectRef compare, int32_t key1,
                                       int32_t key2, int32_t key3, int32_t start,
                                       int32_t finish) {
    if (BusySorting) return;
    TFlagHeld busy(BusySorting);
    RequireCompare(compare);
    if (!CheckStartAndFinish(start, finish)) return;
    current_sort_rec.current_sort_doing = sort_first_sort;
    DoAPrivateSort(compare, key1, start, finish);
    DoNextSort(compare, start, finish, key1, key2);
    if (key2 != key3) {
        // The third level works inside each run of key1, so that items equal
        // on key2 but not on key1 never form one run and never cross the
        // boundary between two values of key1.
        current_sort_rec.current_sort_var = key1;
        ForEachRun(compare, start, finish, key1, [&](int32_t first, int32_t last) {
            current_sort_rec.current_sort_doing = sort_second_sort;
            DoNextSort(compare, first, last, key2, key3);
            current_sort_rec.current_sort_doing = sort_first_sort;
            current_sort_rec.current_sort_var = key1;
        });
        current_sort_rec.current_sort_var = key2;
    }
    current_sort_rec.current_sort_doing = sort_second_sort;
}

void T3SortYieldingList::DoATrebleSort(TCompareFunctOfObjectRef compare, int32_t key1,
                                       int32_t key2, int32_t key3) {
    DoATrebleSort(compare, key1, key2, key3, 0, Count() - 1);
}

void T3SortNonYieldingList::DoAPrivateSort(TCompareFunctOfObjectRef compare, int32_t key,
                                           int32_t start, int32_t finish) {
    TRestored<TYieldProcessProc> restore(AYieldProcessProc);
    AYieldProcessProc = {};
    T3SortYieldingList::DoAPrivateSort(compare, key, start, finish);
}

}  // namespace cv
