/*
 * Tests two three-level sorting lists, one that yields to a host hook and one that does not,
 * through RowList, which stores rows of three integer keys and implements SetBase and Compare.
 * When the list sorts, it hands SetBase a base item and a key number; that key number picks which
 * of the row's three fields the later comparisons read. Each test builds a list, sets the
 * direction flags, runs a single, double or treble sort through Cmp, and checks the result against
 * a std::sort reference. The fixture installs HostYield as the global yield hook with a Host that
 * counts yields and can throw. Counters and throw points on RowList and Host let tests count calls
 * per level, inject failures and bound stack depth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/ThreeSortYieldingList.h"

using namespace cv;

namespace {

using Keys = std::array<int32_t, 3>;

// k holds the three keys, indexed by the field number; id is the row's position in the input, so
// tests can check that each row is still present exactly once.
struct Row {
    Keys k{};
    int32_t id = 0;
};

// A distinct exception type, so EXPECT_THROW accepts only the injected failures.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A list of rows whose key number is the index of the field compared, as the
// lists of the system choose a field from the key handed to SetBase.
template <class Base>
class RowList : public Base {
public:
    // rows_ is sized before any Add, so the vector never reallocates and the pointers handed to
    // the list stay valid for the list's life.
    explicit RowList(const std::vector<Keys>& keys) : rows_(keys.size()) {
        for (size_t i = 0; i < keys.size(); ++i) {
            rows_[i] = {keys[i], static_cast<int32_t>(i)};
            this->Add(&rows_[i]);
        }
    }

    // Records the call per level and the stack frame before the throw check, so even a failing
    // call is counted; the throw leaves field_ and base_ at their previous values.
    void SetBase(const void* item, int32_t key) override {
        ++set_base_calls;
        ++set_base_at_level[this->current_sort_rec.current_sort_doing];
        // The compiler builtin gives this call's frame address; the spread between the lowest and
        // highest seen measures how deep the sort's calls into SetBase went.
        const auto* frame = static_cast<const char*>(__builtin_frame_address(0));
        lowest_frame = std::min(lowest_frame, frame);
        highest_frame = std::max(highest_frame, frame);
        if (set_base_calls == throw_at_set_base) throw Failure("SetBase failed");
        field_ = key;
        base_ = static_cast<const Row*>(item)->k[static_cast<size_t>(key)];
    }

    // The sign of base key minus item key.
    int32_t Compare(const void* item) {
        // Counted before the check, so throw_at_compare of 1 fails the very first comparison.
        ++compares;
        if (compares == throw_at_compare) throw Failure("comparison failed");
        const int32_t v = static_cast<const Row*>(item)->k[static_cast<size_t>(field_)];
        // With base 3 and an item key of 5 this gives -1; equal keys give 0.
        return base_ < v ? -1 : base_ > v ? 1 : 0;
    }
    // Binds Compare to this list; Compare reads field_ and base_, so each comparison reflects the
    // most recent SetBase.
    TCompareFunctOfObjectRef Cmp() { return TCompareFunctOfObjectRef::Of<&RowList::Compare>(this); }

    // Reads through the list's item pointers rather than rows_, so the result shows the order the
    // sort left.
    std::vector<Keys> KeysInOrder() const {
        std::vector<Keys> out;
        for (int32_t i = 0; i < this->Count(); ++i) out.push_back(RowAt(i).k);
        return out;
    }
    // Sorting the ids gives 0..n-1 exactly when no row was lost or duplicated.
    std::vector<int32_t> IdsSorted() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < this->Count(); ++i) out.push_back(RowAt(i).id);
        std::sort(out.begin(), out.end());
        return out;
    }
    const Row& RowAt(int32_t i) const { return *static_cast<const Row*>(this->Get(i)); }

    // These accessors expose the base's protected state; SetLevel lets a test choose which level
    // AscendingSwapped reads.
    bool Busy() const { return this->BusySorting; }
    bool Sorted() const { return this->sorted; }
    Tsort_num Level() const { return this->current_sort_rec.current_sort_doing; }
    void SetLevel(Tsort_num level) { this->current_sort_rec.current_sort_doing = level; }

    int64_t set_base_calls = 0;
    std::array<int64_t, 3> set_base_at_level{};
    int64_t compares = 0;
    // -1 disarms injection, because the counters start at 0 and only grow.
    int64_t throw_at_set_base = -1;
    int64_t throw_at_compare = -1;
    // Starts at the extremes, so the first SetBase sets both bounds.
    const char* lowest_frame = reinterpret_cast<const char*>(UINTPTR_MAX);
    const char* highest_frame = nullptr;

private:
    // Owns the rows; the list holds only pointers into this vector.
    std::vector<Row> rows_;
    int32_t field_ = 0;
    int32_t base_ = 0;
};

using YList = RowList<T3SortYieldingList>;
using NList = RowList<T3SortNonYieldingList>;

// The order a three-level sort must give: lexicographic on the levels' keys,
// each level increasing or (flag True) decreasing.
std::vector<Keys> ReferenceOrder(std::vector<Keys> keys, const std::array<int32_t, 3>& level_keys,
                                 const std::array<bool, 3>& decreasing, int levels) {
    // Compares level by level and returns false when every level is equal, giving std::sort a
    // strict weak order. With level_keys {2, 0, 1} and the first level decreasing, {1, 5, 9} sorts
    // before {3, 5, 7} because 9 > 7.
    std::sort(keys.begin(), keys.end(), [&](const Keys& a, const Keys& b) {
        for (int l = 0; l < levels; ++l) {
            const int32_t x = a[static_cast<size_t>(level_keys[l])];
            const int32_t y = b[static_cast<size_t>(level_keys[l])];
            if (x != y) return decreasing[l] ? x > y : x < y;
        }
        return false;
    });
    return keys;
}

// Each row's keys of the sort levels, in level order: what a sort fixes (rows
// equal on all of them may come in any order).
std::vector<Keys> LevelKeys(const std::vector<Keys>& keys, const std::array<int32_t, 3>& level_keys,
                            int levels) {
    // Keeps only the fields the levels sort on, so rows tied on every level compare equal whatever
    // their order. With level_keys {0, 1, 1} and levels 3, the row {4, 7, 2} becomes {4, 7, 7}.
    std::vector<Keys> out;
    for (const auto& k : keys) {
        Keys p{};
        // Entries past levels stay zero, so they never tell two rows apart.
        for (int l = 0; l < levels; ++l) p[static_cast<size_t>(l)] = k[static_cast<size_t>(level_keys[l])];
        out.push_back(p);
    }
    return out;
}

// A seeded mt19937 makes each seed's keys repeatable; each key falls in [0, range), so a range of
// 1 fixes that key at 0.
std::vector<Keys> RandomKeys(uint32_t seed, int n, int32_t range1, int32_t range2, int32_t range3) {
    std::mt19937 rng(seed);
    std::vector<Keys> keys(static_cast<size_t>(n));
    for (auto& k : keys) {
        k[0] = static_cast<int32_t>(rng() % static_cast<uint32_t>(range1));
        k[1] = static_cast<int32_t>(rng() % static_cast<uint32_t>(range2));
        k[2] = static_cast<int32_t>(rng() % static_cast<uint32_t>(range3));
    }
    return keys;
}

// Rows that differ only in key 0, for tests of a single level.
std::vector<Keys> FirstKeys(std::initializer_list<int32_t> values) {
    std::vector<Keys> keys;
    for (int32_t v : values) keys.push_back({v, 0, 0});
    return keys;
}

std::vector<int32_t> FirstKeysOf(const std::vector<Keys>& keys) {
    std::vector<int32_t> out;
    for (const auto& k : keys) out.push_back(k[0]);
    return out;
}

// Counts the host's yields and can run host code from them.
struct Host {
    // Counts every yield, including one that throws.
    int calls = 0;
    // -1 never matches, because calls starts at 0 and only rises.
    int throw_at = -1;
    std::function<void()> on_yield;
};

// data is the Host installed in SetUp; the count is taken before the throw check and before
// on_yield, so throw_at 1 fails the first yield.
void HostYield(void* data) {
    auto* host = static_cast<Host*>(data);
    ++host->calls;
    if (host->calls == host->throw_at) throw Failure("host failed");
    if (host->on_yield) host->on_yield();
}

class ThreeSortTest : public ::testing::Test {
protected:
    // Each test gets the hook pointing at its own Host; TearDown clears it so nothing calls a Host
    // after the fixture is destroyed.
    void SetUp() override { AYieldProcessProc = {&HostYield, &host}; }
    void TearDown() override { AYieldProcessProc = {}; }
    Host host;
};

}  // namespace

TEST_F(ThreeSortTest, NewListIsIdleUnsortedAndIncreasing) {
    YList list({{3, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(list.Busy());
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(list.Level(), sort_first_sort);
    // An unchanged value shows the first level starts increasing.
    EXPECT_EQ(list.AscendingSwapped(7), 7);
}

TEST_F(ThreeSortTest, SingleSortFollowsTheFirstLevelFlag) {
    struct Case {
        bool decreasing;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {false, {1, 2, 2, 3, 5, 9}},
        {true, {9, 5, 3, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decreasing);
        YList list(FirstKeys({5, 2, 9, 1, 3, 2}));
        // A true flag gives the decreasing order, as the second case expects.
        list.SetSortToAscend(sort_first_sort, c.decreasing);
        list.DoASingleSort(list.Cmp(), 0);
        EXPECT_EQ(FirstKeysOf(list.KeysInOrder()), c.expected);
        EXPECT_TRUE(list.Sorted());
        EXPECT_FALSE(list.Busy());
    }
}

TEST_F(ThreeSortTest, ToggledMainSortAscendingMakesTheNextSortDecreasing) {
    YList list(FirstKeys({4, 8, 1, 6}));
    // The returned value is the new flag: true here, and the next sort comes out decreasing; the
    // second toggle returns false and gives increasing order.
    EXPECT_TRUE(list.ToggledMainSortAscending());
    list.DoASingleSort(list.Cmp(), 0);
    EXPECT_EQ(FirstKeysOf(list.KeysInOrder()), (std::vector<int32_t>{8, 6, 4, 1}));
    EXPECT_FALSE(list.ToggledMainSortAscending());
    list.DoASingleSort(list.Cmp(), 0);
    EXPECT_EQ(FirstKeysOf(list.KeysInOrder()), (std::vector<int32_t>{1, 4, 6, 8}));
}

TEST_F(ThreeSortTest, AscendingSwappedFollowsTheCurrentLevel) {
    struct Case {
        Tsort_num level;
        bool flag;
        int32_t in, out;
    };
    // The value is negated only when the current level's flag is set; INT32_MIN maps to INT32_MAX
    // rather than to itself.
    const Case cases[] = {
        {sort_first_sort, true, 5, -5},   {sort_first_sort, false, 5, 5},
        {sort_first_sort, true, -3, 3},   {sort_first_sort, false, -3, -3},
        {sort_third_sort, true, 5, -5},   {sort_second_sort, true, 0, 0},
        {sort_first_sort, true, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : cases) {
        // An empty list suffices, because AscendingSwapped reads only the flags and the level.
        YList list({});
        list.SetSortToAscend(c.level, c.flag);
        list.SetLevel(c.level);
        EXPECT_EQ(list.AscendingSwapped(c.in), c.out) << c.level << " " << c.flag << " " << c.in;
    }
    // SetAscending sets all three levels; the level read is the current one.
    YList list({});
    list.SetAscending(false, true, false);
    list.SetLevel(sort_second_sort);
    EXPECT_EQ(list.AscendingSwapped(2), -2);
    list.SetLevel(sort_third_sort);
    EXPECT_EQ(list.AscendingSwapped(2), 2);
}

TEST_F(ThreeSortTest, DoubleSortOrdersRunsOfTheFirstKeyOnTheSecond) {
    // (1, b), (1, a), (0, c) with letters as numbers a=1, b=2, c=3.
    struct Case {
        bool first_decreasing, second_decreasing;
        std::vector<Keys> expected;
    };
    const Case cases[] = {
        {false, false, {{0, 3, 0}, {1, 1, 0}, {1, 2, 0}}},
        {false, true, {{0, 3, 0}, {1, 2, 0}, {1, 1, 0}}},
        {true, false, {{1, 1, 0}, {1, 2, 0}, {0, 3, 0}}},
    };
    for (const auto& c : cases) {
        // Sorted on key 0, then within the run of 1s on key 1; with key 0 decreasing, the 1-rows
        // come first and keep key 1 increasing.
        YList list({{1, 2, 0}, {1, 1, 0}, {0, 3, 0}});
        list.SetAscending(c.first_decreasing, c.second_decreasing, false);
        list.DoADoubleSort(list.Cmp(), 0, 1);
        EXPECT_EQ(list.KeysInOrder(), c.expected) << c.first_decreasing << c.second_decreasing;
        // After a double sort the current level is back at the first.
        EXPECT_EQ(list.Level(), sort_first_sort);
    }
}

TEST_F(ThreeSortTest, EqualKeysSkipTheLevelThatWouldRepeatAKey) {
    // A double sort with key1 == key2 sorts on the first key only; a treble
    // sort with key2 == key3 does no third level.
    const auto keys = RandomKeys(7, 200, 5, 5, 5);

    YList twice(keys);
    // The per-level SetBase counts show which levels actually ran.
    twice.DoADoubleSort(twice.Cmp(), 0, 0);
    EXPECT_EQ(FirstKeysOf(twice.KeysInOrder()), FirstKeysOf(ReferenceOrder(keys, {0, 0, 0}, {}, 1)));
    EXPECT_EQ(twice.set_base_at_level[sort_second_sort], 0);

    YList treble(keys);
    treble.DoATrebleSort(treble.Cmp(), 0, 1, 1);
    // Key 2 repeats key 1, so the third level must do no partitioning at all.
    EXPECT_GT(treble.set_base_at_level[sort_second_sort], 0);
    EXPECT_EQ(treble.set_base_at_level[sort_third_sort], 0);
}

TEST_F(ThreeSortTest, TrebleSortNeverMovesRowsAcrossTheFirstKey) {
    // The second keys agree across the first-key boundary; the third level
    // must not sort the two rows together.
    YList list({{1, 5, 1}, {0, 5, 9}, {1, 5, 0}, {0, 4, 3}});
    // The runs of key 0 are {(0,5,9), (0,4,3)} and {(1,5,1), (1,5,0)}; the third level must sort
    // only rows equal on both keys 0 and 1, so (0,5,9) never meets the two (1,5,_) rows despite
    // sharing key 1.
    list.DoATrebleSort(list.Cmp(), 0, 1, 2);
    EXPECT_EQ(list.KeysInOrder(), (std::vector<Keys>{{0, 4, 3}, {0, 5, 9}, {1, 5, 0}, {1, 5, 1}}));
    // After a treble sort the current level is left at the second.
    EXPECT_EQ(list.Level(), sort_second_sort);
}

TEST_F(ThreeSortTest, TrebleSortMatchesTheReferenceOrder) {
    // Includes repeated keys, such as {0, 0, 2} and {0, 1, 0}, so the level-skipping paths are
    // covered.
    const std::array<int32_t, 3> key_orders[] = {
        {0, 1, 2}, {2, 0, 1}, {1, 2, 0}, {0, 0, 2}, {0, 1, 1}, {0, 1, 0},
    };
    for (uint32_t seed = 1; seed <= 15; ++seed) {
        // Few values of the first key, so that it has long runs; short lists
        // too, where neighbouring runs of the first key often meet on the same
        // second key.
        const int n = seed % 3 == 0 ? 600 : seed % 3 == 1 ? 40 : 10;
        const auto keys = RandomKeys(seed, n, 4, 6, 40);
        std::vector<int32_t> all(keys.size());
        std::iota(all.begin(), all.end(), 0);
        for (const auto& ko : key_orders) {
            for (int flags = 0; flags < 8; ++flags) {
                // Bits 0 to 2 of flags pick a decreasing direction for levels one to three,
                // covering all eight combinations.
                const std::array<bool, 3> dec = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
                YList list(keys);
                list.SetAscending(dec[0], dec[1], dec[2]);
                list.DoATrebleSort(list.Cmp(), ko[0], ko[1], ko[2]);
                // Compares only level keys, since rows tied on all three may come out in any
                // order.
                ASSERT_EQ(LevelKeys(list.KeysInOrder(), ko, 3),
                          LevelKeys(ReferenceOrder(keys, ko, dec, 3), ko, 3))
                    << "seed " << seed << " keys " << ko[0] << ko[1] << ko[2] << " flags " << flags;
                ASSERT_EQ(list.IdsSorted(), all);  // every row still there once
            }
        }
    }
}

TEST_F(ThreeSortTest, DoubleSortMatchesTheReferenceOrder) {
    for (uint32_t seed = 11; seed <= 14; ++seed) {
        // Key 2 has range 1, so every row's third key is 0; the non-yielding list is checked here.
        const auto keys = RandomKeys(seed, 500, 3, 50, 1);
        for (int flags = 0; flags < 4; ++flags) {
            const std::array<bool, 3> dec = {(flags & 1) != 0, (flags & 2) != 0, false};
            NList list(keys);
            list.SetAscending(dec[0], dec[1], false);
            list.DoADoubleSort(list.Cmp(), 0, 1);
            ASSERT_EQ(LevelKeys(list.KeysInOrder(), {0, 1, 2}, 2),
                      LevelKeys(ReferenceOrder(keys, {0, 1, 2}, dec, 2), {0, 1, 2}, 2))
                << "seed " << seed << " flags " << flags;
        }
    }
}

TEST_F(ThreeSortTest, RangesAreClampedToTheList) {
    struct Case {
        int32_t start, finish;
        std::vector<int32_t> expected;
    };
    // Positions start..finish, inclusive after clamping, are sorted and the rest are untouched.
    // For 3..99, finish clamps to 5 and positions 3 to 5 hold 3, 2, 1, giving 1, 2, 3; for -1..1,
    // start clamps to 0 and 6, 5 becomes 5, 6.
    const Case cases[] = {
        {-4, 100, {1, 2, 3, 4, 5, 6}},  // the whole list
        {1, 3, {6, 3, 4, 5, 2, 1}},     // only inside the range
        {3, 99, {6, 5, 4, 1, 2, 3}},
        {-1, 1, {5, 6, 4, 3, 2, 1}},
        {3, 1, {6, 5, 4, 3, 2, 1}},     // start beyond finish
        {2, 2, {6, 5, 4, 3, 2, 1}},     // one item
        {6, 10, {6, 5, 4, 3, 2, 1}},    // start past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.finish);
        YList single(FirstKeys({6, 5, 4, 3, 2, 1}));
        single.DoASingleSort(single.Cmp(), 0, c.start, c.finish);
        EXPECT_EQ(FirstKeysOf(single.KeysInOrder()), c.expected);
        YList treble(FirstKeys({6, 5, 4, 3, 2, 1}));
        treble.DoATrebleSort(treble.Cmp(), 0, 1, 2, c.start, c.finish);
        EXPECT_EQ(FirstKeysOf(treble.KeysInOrder()), c.expected);
        // When nothing moves, the range held fewer than two items and no partitioning took place.
        if (c.expected == std::vector<int32_t>{6, 5, 4, 3, 2, 1}) {
            EXPECT_EQ(single.set_base_calls + treble.set_base_calls, 0);
        }
    }
    // Reset so only the empty list's sort is counted; an empty list must neither partition nor
    // yield.
    host.calls = 0;
    YList empty({});
    empty.DoATrebleSort(empty.Cmp(), 0, 1, 2);
    EXPECT_EQ(empty.set_base_calls, 0);
    EXPECT_EQ(host.calls, 0);
}

TEST_F(ThreeSortTest, CheckStartAndFinishClampsAndAnswers) {
    struct Case {
        int32_t start, finish, out_start, out_finish;
        bool answer;
    };
    // start is clamped to 0 and finish to Count - 1 in place; the answer is true only when more
    // than one item remains, and start beyond finish is left as it is.
    const Case cases[] = {
        {-4, 100, 0, 5, true}, {2, 5, 2, 5, true}, {2, 2, 2, 2, false},
        {4, 6, 4, 5, true},    {5, 6, 5, 5, false}, {3, 1, 3, 1, false},
    };
    YList list(FirstKeys({1, 2, 3, 4, 5, 6}));
    for (const auto& c : cases) {
        int32_t s = c.start, f = c.finish;
        EXPECT_EQ(list.CheckStartAndFinish(s, f), c.answer) << c.start << ".." << c.finish;
        EXPECT_EQ(s, c.out_start);
        EXPECT_EQ(f, c.out_finish);
    }
    YList empty({});
    int32_t s = 0, f = 0;
    EXPECT_FALSE(empty.CheckStartAndFinish(s, f));
    // On an empty list finish becomes Count - 1, that is -1.
    EXPECT_EQ(f, -1);
}

TEST_F(ThreeSortTest, SortStartedFromTheHostsYieldIsRefused) {
    const auto keys = RandomKeys(3, 300, 4, 10, 10);
    YList list(keys);
    int inner_calls = 0;
    // busy_seen starts true and is ANDed with each observation, so one idle sighting makes it
    // false.
    bool changed_by_inner = false, busy_seen = true;
    host.on_yield = [&] {
        ++inner_calls;
        const auto before = list.KeysInOrder();
        const auto set_bases = list.set_base_calls;
        busy_seen = busy_seen && list.Busy();
        // Sorts started while the list is busy must do nothing: no reordering and no SetBase
        // calls.
        list.DoASingleSort(list.Cmp(), 2);
        list.DoADoubleSort(list.Cmp(), 2, 1);
        list.DoATrebleSort(list.Cmp(), 2, 1, 0);
        changed_by_inner = changed_by_inner || list.KeysInOrder() != before ||
                           list.set_base_calls != set_bases;
    };
    list.DoATrebleSort(list.Cmp(), 0, 1, 2);
    EXPECT_GT(inner_calls, 0);
    EXPECT_TRUE(busy_seen);
    EXPECT_FALSE(changed_by_inner);
    EXPECT_EQ(list.KeysInOrder(), ReferenceOrder(keys, {0, 1, 2}, {}, 3));
    EXPECT_FALSE(list.Busy());
}

TEST_F(ThreeSortTest, YieldingListYieldsOncePerPartitionRound) {
    // Nearly distinct first keys, and the other keys fixed at 0, so only partition rounds drive
    // the yields.
    const auto keys = RandomKeys(5, 5000, 1000000, 1, 1);
    YList list(keys);
    list.DoASingleSort(list.Cmp(), 0);
    EXPECT_GT(host.calls, 0);
    // A single sort calls SetBase once per partition round only.
    EXPECT_EQ(host.calls, list.set_base_calls);
    // Far fewer yields than comparisons shows that the list yields per round, not per comparison.
    EXPECT_LT(host.calls, list.compares / 4);
}

TEST_F(ThreeSortTest, NonYieldingListNeverYieldsAndPutsTheHookBack) {
    const auto keys = RandomKeys(6, 5000, 20, 30, 1000);
    NList list(keys);
    list.DoATrebleSort(list.Cmp(), 0, 1, 2);
    EXPECT_EQ(host.calls, 0);
    // The hook must be the same code and data after the sort, and a direct MyYieldProcess call
    // must still reach HostYield.
    EXPECT_EQ(AYieldProcessProc.code, &HostYield);
    EXPECT_EQ(AYieldProcessProc.data, &host);
    EXPECT_EQ(list.KeysInOrder(), ReferenceOrder(keys, {0, 1, 2}, {}, 3));
    MyYieldProcess();
    EXPECT_EQ(host.calls, 1);
}

namespace {

// Where CheckFailureLeavesListSortable makes the sort fail.
enum FailurePoint { at_compare, at_set_base, at_yield };

struct FailureCase {
    FailurePoint where;
    int at;  // the failing call, counted from 1
};

// Arms one failure point and expects Failure to propagate with the list idle, the hook restored
// and every row present; then it disarms and expects a full re-sort to match the reference.
template <class List>
void CheckFailureLeavesListSortable(const FailureCase& c, Host& host) {
    const auto keys = RandomKeys(9, 2000, 5, 20, 100);
    List list(keys);
    if (c.where == at_compare) list.throw_at_compare = c.at;
    if (c.where == at_set_base) list.throw_at_set_base = c.at;
    host.calls = 0;
    // Only at_yield arms the host; the other points arm the list's own counters.
    host.throw_at = c.where == at_yield ? c.at : -1;
    EXPECT_THROW(list.DoATrebleSort(list.Cmp(), 0, 1, 2), Failure);
    EXPECT_FALSE(list.Busy());
    EXPECT_EQ(AYieldProcessProc.code, &HostYield);
    EXPECT_EQ(AYieldProcessProc.data, &host);
    // The items are partly sorted but all there; the list sorts again.
    std::vector<int32_t> all(keys.size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(list.IdsSorted(), all);
    list.throw_at_compare = list.throw_at_set_base = -1;
    host.throw_at = -1;
    list.DoATrebleSort(list.Cmp(), 0, 1, 2);
    EXPECT_EQ(list.KeysInOrder(), ReferenceOrder(keys, {0, 1, 2}, {}, 3));
}

}  // namespace

TEST_F(ThreeSortTest, FailureInsideASortLeavesTheListSortable) {
    // Early and late failures: in the first level, in the run passes and in
    // the third-level sorts.
    const FailureCase cases[] = {
        {at_compare, 1},     {at_compare, 5000},   {at_compare, 40000},
        {at_set_base, 1},    {at_set_base, 300},   {at_set_base, 1400},
        {at_yield, 1},       {at_yield, 50},       {at_yield, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.where << " call " << c.at);
        CheckFailureLeavesListSortable<YList>(c, host);
        // The non-yielding list never calls the hook, so a yield failure would never throw there.
        if (c.where != at_yield) CheckFailureLeavesListSortable<NList>(c, host);
    }
}

TEST_F(ThreeSortTest, EmptyComparisonRaisesAndLeavesTheListIdle) {
    YList list(FirstKeys({2, 1}));
    // Default-constructed, so it holds no callable.
    TCompareFunctOfObject unassigned;
    EXPECT_THROW(list.DoASingleSort(unassigned, 0), Exception);
    EXPECT_THROW(list.DoATrebleSort(TCompareFunctOfObjectRef{}, 0, 1, 2), Exception);
    // A rejected comparison must not leave the list busy, or the following sort would be refused.
    EXPECT_FALSE(list.Busy());
    list.DoASingleSort(list.Cmp(), 0);
    EXPECT_EQ(FirstKeysOf(list.KeysInOrder()), (std::vector<int32_t>{1, 2}));
}

namespace {
// The base is fixed at 2 whatever SetBase chose, so a sort only splits the items around 2.
int32_t CompareWithTwo(const void* item) {
    const int32_t v = static_cast<const Row*>(item)->k[0];
    return 2 < v ? -1 : 2 > v ? 1 : 0;
}
}  // namespace

TEST_F(ThreeSortTest, ComparisonMayBeAnyBoundCallable) {
    // A comparison of the system's std::function type, a lambda and a plain
    // function all reach the items; the base here is fixed at 2, so the sort
    // only splits the items around it.
    const auto split_at_two = [](const YList& list) {
        const auto k = FirstKeysOf(list.KeysInOrder());
        const auto two = std::find(k.begin(), k.end(), 2);
        return two != k.end() && std::all_of(k.begin(), two, [](int32_t v) { return v < 2; }) &&
               std::all_of(two, k.end(), [](int32_t v) { return v >= 2; });
    };
    YList a(FirstKeys({4, 2, 3, 1, 0}));
    TCompareFunctOfObject bound = [](const void* item) { return CompareWithTwo(item); };
    a.DoASingleSort(bound, 0);
    EXPECT_TRUE(split_at_two(a));
    YList b(FirstKeys({4, 2, 3, 1, 0}));
    b.DoASingleSort([](const void* item) { return CompareWithTwo(item); }, 0);
    EXPECT_TRUE(split_at_two(b));
    YList c(FirstKeys({4, 2, 3, 1, 0}));
    c.DoASingleSort(&CompareWithTwo, 0);
    EXPECT_TRUE(split_at_two(c));
}

TEST_F(ThreeSortTest, StackStaysShallowOnAnOrderThatDefeatsTheMiddlePivot) {
    // Each round's middle item is the largest of its range, so every
    // partition splits off one item: the large part must be looped over, not
    // recursed into.
    const int n = 2000;
    std::vector<int32_t> at(n), value(n);
    std::iota(at.begin(), at.end(), 0);
    // Each step puts the largest remaining value r at the middle slot r/2 of positions 0..r, then
    // swaps that slot with r for the next, smaller range. For n = 3 this gives values {1, 2, 0}.
    for (int r = n - 1; r >= 1; --r) {
        value[static_cast<size_t>(at[static_cast<size_t>(r / 2)])] = r;
        std::swap(at[static_cast<size_t>(r / 2)], at[static_cast<size_t>(r)]);
    }
    value[static_cast<size_t>(at[0])] = 0;
    std::vector<Keys> keys;
    for (int32_t v : value) keys.push_back({v, 0, 0});

    NList list(keys);
    list.DoASingleSort(list.Cmp(), 0);
    std::vector<int32_t> expected(n);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(FirstKeysOf(list.KeysInOrder()), expected);
    // n - 1 partition rounds means each round split off only one item.
    EXPECT_EQ(list.set_base_calls, n - 1);  // the order is as bad as intended
    // A frame spread below 16 KiB over 2000 rounds shows the depth did not grow with each round.
    EXPECT_LT(list.highest_frame - list.lowest_frame, 16 * 1024);
}
