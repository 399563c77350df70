/*
 * Exercises TGeneral_Tree through TCountingTree, a subclass whose event overrides record what the
 * tree reports: matches found, items added, items walked in order and items deleted. Items are
 * int32_t values held only by address, wrapped by Item and compared through Key, so every value
 * must outlive the tree that holds it. Shuffled supplies repeatable permutations. YieldCounter
 * counts calls to the global yield hook for as long as it lives. ReferenceQuickSort is the
 * partition scheme that the tree's array sort is checked against, pointer for pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "corpus/results/General_Trees.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"

using namespace cv;

namespace {

// Reads the int32_t that an item pointer refers to; every comparison and event in these tests goes
// through it.
int32_t Key(const void* p) { return *static_cast<const int32_t*>(p); }

int32_t CompareInts(const void* a, const void* b) {
    const int32_t x = Key(a), y = Key(b);
    // Compares instead of subtracting, so keys far apart cannot overflow into the wrong sign;
    // equal keys give 0.
    return x < y ? -1 : (x > y ? 1 : 0);
}

anything Item(int32_t& v) {
    anything a;
    // Only the address of v is stored, so the caller's variable must stay alive and unchanged
    // while the tree holds it.
    a.this_ = &v;
    return a;
}

// Counts its events; items equal to `seed` are seeds.
class TCountingTree : public TGeneral_Tree {
public:
    TCountingTree() : TGeneral_Tree(CompareInts) {}
    // Clearing here, while the derived part still exists, lets the deletions reach this class's
    // Do_Deleting; a virtual call made from the base destructor would not reach it.
    ~TCountingTree() override { Clear(); }
    // With seed left at -1, none of the non-negative values used by these tests counts as a seed.
    bool IsASeed(const void* item) override { return Key(item) == seed; }
    void Do_Found_Match(anything_ptr& item) override { found.push_back(Key(item->this_)); }
    void Do_Added_One(anything_ptr&) override { ++added; }
    void Do_In_Order(anything_ptr& item) override { walked.push_back(Key(item->this_)); }
    void Do_Deleting(anything_ptr&) override {
        if (deleted) ++*deleted;
    }
    int32_t seed = -1;
    std::vector<int32_t> found, walked;
    int added = 0;
    // Points at a counter owned by the test, so the deletions stay readable after the tree is
    // destroyed; null means deletions go uncounted.
    int* deleted = nullptr;
};

// A small deterministic permutation of 0..n-1.
std::vector<int32_t> Shuffled(int32_t n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    uint64_t s = 88172645463325252ull;
    // Fisher–Yates from the end: each step advances a xorshift state and swaps slot i-1 with a
    // slot below i, so a given n always yields the same permutation.
    for (size_t i = v.size(); i > 1; --i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        std::swap(v[i - 1], v[s % i]);
    }
    return v;
}

int g_yields = 0;
// Counts every yield callback made while a YieldCounter is alive.
void CountYield(void*) { ++g_yields; }

struct YieldCounter {
    YieldCounter() {
        // Resets the count so each test reads only its own yields.
        g_yields = 0;
        AYieldProcessProc.code = CountYield;
    }
    // Unhooks the callback so later tests run without it.
    ~YieldCounter() { AYieldProcessProc.code = nullptr; }
};

// The array sort as specified: middle pivot, recursion on both parts.
void ReferenceQuickSort(std::vector<void*>& a, int32_t L, int32_t R,
                        int32_t (*compare)(const void*, const void*) = CompareInts) {
    int32_t i = L, j = R;
    // (L + R) / 2 picks the middle slot as pivot; for L = 0 and R = 4 that is slot 2.
    void* pivot = a[static_cast<size_t>((L + R) / 2)];
    do {
        while (compare(a[static_cast<size_t>(i)], pivot) < 0) ++i;
        while (compare(pivot, a[static_cast<size_t>(j)]) < 0) --j;
        // Equal keys are swapped too and both indexes step on, so runs of ties are crossed; where
        // equal items end up is what the array sort must reproduce.
        if (i <= j) {
            std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    // After the loop j < i, so [L, j] and [i, R] are the parts still to sort; parts of a single
    // item are skipped.
    if (L < j) ReferenceQuickSort(a, L, j, compare);
    if (i < R) ReferenceQuickSort(a, i, R, compare);
}

}  // namespace

TEST(GeneralTree, LargeInputsInAnyOrderWalkInOrderClearAndFree) {
    constexpr int32_t n = 100000;
    std::vector<int32_t> descending(n), ascending(n);
    for (int32_t i = 0; i < n; ++i) {
        descending[static_cast<size_t>(i)] = n - 1 - i;
        ascending[static_cast<size_t>(i)] = i;
    }
    for (auto* order : {&descending, &ascending}) {
        // A copy per order, since the tree keeps addresses into this vector.
        std::vector<int32_t> values = *order;
        int deleted = 0;
        {
            TCountingTree tree;
            tree.deleted = &deleted;
            for (auto& v : values) ASSERT_TRUE(tree.Add_One(Item(v)));
            EXPECT_EQ(tree.Count(), n);
            EXPECT_EQ(tree.added, n);
            tree.Traverse();
            ASSERT_EQ(tree.walked.size(), static_cast<size_t>(n));
            EXPECT_TRUE(std::is_sorted(tree.walked.begin(), tree.walked.end()));
            EXPECT_EQ(tree.walked.front(), 0);
            EXPECT_EQ(tree.Going(), n);
            // A walk alone leaves TreeModified false; the Clear below sets it.
            EXPECT_FALSE(tree.TreeModified());
            tree.Clear();
            EXPECT_EQ(deleted, n);
            EXPECT_EQ(tree.Count(), 0);
            EXPECT_EQ(tree.Root(), nullptr);
            EXPECT_TRUE(tree.TreeModified());
            for (auto& v : values) ASSERT_TRUE(tree.Add_One(Item(v)));  // usable again
        }
        EXPECT_EQ(deleted, 2 * n);  // the second filling is freed with the tree
    }
    // At random, inserted after a missed look-up, with every item met twice.
    std::vector<int32_t> values = Shuffled(n);
    std::vector<int32_t> again = values;
    TCountingTree tree;
    for (auto& v : values) {
        // Each insertion comes straight after a missed look-up of the same value, the order in
        // which Add_One_To_Nearest is exercised.
        ASSERT_EQ(tree.WhereIs(&v), nullptr);
        ASSERT_TRUE(tree.Add_One_To_Nearest(Item(v)));
    }
    for (auto& v : again) {
        anything_ptr p = tree.WhereIs(&v);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(Key(p->this_), v);
        // A value already present makes the insertion return false and fires Do_Found_Match, so
        // after this loop found holds exactly n entries.
        ASSERT_FALSE(tree.Add_One_To_Nearest(Item(v)));
    }
    EXPECT_EQ(tree.found.size(), static_cast<size_t>(n));
    EXPECT_EQ(tree.Count(), n);
    tree.Traverse();
    ASSERT_EQ(tree.walked.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::is_sorted(tree.walked.begin(), tree.walked.end()));
}

TEST(GeneralTree, EqualItemCallsFoundMatchOnceAndAddsNothing) {
    TCountingTree tree;
    int32_t a = 5, b = 7, a2 = 5;
    anything_ptr first = tree.Add_OnePtr(Item(a));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->this_, &a);
    ASSERT_TRUE(tree.Add_One(Item(b)));
    // A duplicate gives a null node instead of the stored one and is counted as neither added nor
    // stored.
    EXPECT_EQ(tree.Add_OnePtr(Item(a2)), nullptr);
    ASSERT_EQ(tree.found, std::vector<int32_t>{5});
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.added, 2);
    EXPECT_EQ(tree.WhereIs(&a2)->this_, &a);  // the stored item, not the new one
}

TEST(GeneralTree, EmptyTree) {
    TCountingTree tree;
    YieldCounter yields;
    tree.Traverse();
    EXPECT_TRUE(tree.walked.empty());
    // Empty callbacks are passed; an empty tree builds an array of 0 items.
    EXPECT_EQ(tree.BuildPtrArray({}, {}), 0);
    int32_t k = 3;
    EXPECT_EQ(tree.WhereIs(&k), nullptr);
    // No look-up has run, so there is no nearest node.
    EXPECT_EQ(tree.NearestFind(), nullptr);
    EXPECT_EQ(tree.WhereIsApproxMatch(&k), nullptr);
    EXPECT_TRUE(tree.Add_One_To_Nearest(Item(k)));  // starts at the root
    EXPECT_EQ(tree.Count(), 1);
}

TEST(GeneralTree, LookUpUsesTheSignOfTheFullComparison) {
    // A raw difference scaled by 65,536: a 16-bit view would read 1 and 2 as equal.
    TGeneral_Tree tree([](const void* a, const void* b) { return (Key(a) - Key(b)) * 65536; });
    int32_t one = 1, two = 2;
    ASSERT_TRUE(tree.Add_One(Item(one)));
    EXPECT_EQ(tree.WhereIs(&two), nullptr);
    // The miss leaves the single item as the nearest node, which the insertion of two then uses.
    EXPECT_EQ(tree.NearestFind()->this_, &one);
    EXPECT_TRUE(tree.Add_One_To_Nearest(Item(two)));
    EXPECT_EQ(tree.WhereIs(&two)->this_, &two);
}

TEST(GeneralTree, NearestInsertionChecksTheGap) {
    TCountingTree tree;
    std::vector<int32_t> v{10, 20, 30, 40, 50};
    for (auto& x : v) tree.Add_One(Item(x));
    int32_t k = 25, other = 45, dup = 30;
    EXPECT_EQ(tree.WhereIs(&k), nullptr);
    EXPECT_TRUE(tree.Add_One_To_Nearest(Item(other)));  // not in 25's gap: from the root
    // Inserting 45 changed the tree, so 25 is looked up again before each nearest insertion below.
    EXPECT_EQ(tree.WhereIs(&k), nullptr);
    EXPECT_FALSE(tree.Add_One_To_Nearest(Item(dup)));  // a bound of the gap is equal
    EXPECT_EQ(tree.found, std::vector<int32_t>{30});
    EXPECT_EQ(tree.WhereIs(&k), nullptr);
    EXPECT_TRUE(tree.Add_One_To_Nearest(Item(k)));
    tree.Traverse();
    EXPECT_EQ(tree.walked, (std::vector<int32_t>{10, 20, 25, 30, 40, 45, 50}));
}

TEST(GeneralTree, YieldsOncePerInsertionLookUpAndNodeWalked) {
    TCountingTree tree;
    std::vector<int32_t> v = Shuffled(100);
    YieldCounter yields;
    // One yield per Add_One gives 100 after 100 insertions; look-ups, the walk and Clear each add
    // another 100.
    for (auto& x : v) tree.Add_One(Item(x));
    EXPECT_EQ(g_yields, 100);
    for (auto& x : v) tree.WhereIs(&x);
    EXPECT_EQ(g_yields, 200);
    tree.Traverse();
    EXPECT_EQ(g_yields, 300);
    tree.Clear();
    EXPECT_EQ(g_yields, 400);
}

TEST(GeneralTree, ArraysFilterSeedsSortAndReorder) {
    TCountingTree tree;
    tree.seed = 4;
    std::vector<int32_t> v = Shuffled(10);
    for (auto& x : v) tree.Add_One(Item(x));
    std::vector<int32_t> kept;
    // A true from the first callback drops the item; the second callback receives each kept item,
    // in the tree's order, as the array is built.
    const int32_t n = tree.BuildPtrArray([](anything_ptr& p) { return Key(p->this_) % 3 == 0; },
                                         [&](anything_ptr& p) { kept.push_back(Key(p->this_)); });
    EXPECT_EQ(n, 5);  // 1 2 5 7 8 (multiples of 3 filtered, 4 a seed)
    EXPECT_EQ(kept, (std::vector<int32_t>{1, 2, 5, 7, 8}));
    ASSERT_EQ(tree.BuiltArray().size(), 5u);
    // The arguments are swapped, so the sort is descending; it reorders the built array only.
    tree.SortBuiltArray([](const void* a, const void* b) { return CompareInts(b, a); });
    std::vector<int32_t> sorted;
    for (void* p : tree.BuiltArray()) sorted.push_back(Key(p));
    EXPECT_EQ(sorted, (std::vector<int32_t>{8, 7, 5, 2, 1}));

    // The descending order stays the tree's comparison: reorder by parity.
    std::vector<int32_t> visited;
    // The parity comparison gives 0 for any two evens or two odds and puts evens first; afterwards
    // look-ups compare by parity too, as the last two checks show.
    tree.TraverseReordering([](const void* a, const void* b) { return (Key(a) & 1) - (Key(b) & 1); },
                            [&](anything_ptr& p) { visited.push_back(Key(p->this_)); });
    ASSERT_EQ(visited.size(), 10u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(visited[i] & 1, 0);
    for (size_t i = 5; i < 10; ++i) EXPECT_EQ(visited[i] & 1, 1);
    int32_t three = 3, four = 4;
    EXPECT_EQ(tree.WhereIs(&three) != nullptr, true);  // the parity comparison finds some odd item
    EXPECT_EQ(Key(tree.WhereIs(&four)->this_) % 2, 0);
}

TEST(GeneralTree, TraverseArraySkipsNilEntries) {
    TCountingTree tree;
    int32_t a = 1, b = 2;
    // Null entries are skipped by the walk but still counted: Going reports 5 for five entries.
    TTreeArrayOfPointer arr{nullptr, &a, nullptr, &b, nullptr};
    tree.TraverseArray(arr);
    EXPECT_EQ(tree.walked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(tree.Going(), 5);
    anything na = Item(a);
    // walked keeps its earlier entries, so the node array's single item is appended after 1 and 2.
    Tarray_of_anything_ptr nodes{&na, nullptr};
    tree.TraverseArray(nodes);
    EXPECT_EQ(tree.walked, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(tree.Going(), 2);
}

TEST(GeneralTree, ArraySortMatchesTheSpecifiedQuickSortWithEqualKeys) {
    // Many equal keys: the order of equal items is the algorithm's own.
    std::vector<int32_t> values(2000);
    const std::vector<int32_t> perm = Shuffled(2000);
    // perm[i] % 7 gives only the keys 0 to 6, about 286 of each, so the results are compared by
    // pointer and any difference in how ties move shows up.
    for (size_t i = 0; i < values.size(); ++i) values[i] = perm[i] % 7;
    std::vector<void*> mine, reference;
    for (auto& v : values) {
        mine.push_back(&v);
        reference.push_back(&v);
    }
    TGeneral_Tree::QuickSortPointers(mine.data(), 0, static_cast<int32_t>(mine.size()) - 1, CompareInts);
    ReferenceQuickSort(reference, 0, static_cast<int32_t>(reference.size()) - 1);
    EXPECT_EQ(mine, reference);

    // Through the tree, from its in-order array: many items equal mod 5.
    TCountingTree tree;
    std::vector<int32_t> v = Shuffled(500);
    for (auto& x : v) tree.Add_One(Item(x));
    tree.BuildPtrArray({}, {});
    std::vector<void*> expected = tree.BuiltArray();
    // Both remainders lie in 0..4, so the difference stays within -4..4 and cannot overflow.
    const auto mod5 = [](const void* a, const void* b) { return Key(a) % 5 - Key(b) % 5; };
    tree.SortBuiltArray(mod5);
    // +mod5 turns the capture-less lambda into the function pointer that ReferenceQuickSort takes.
    ReferenceQuickSort(expected, 0, static_cast<int32_t>(expected.size()) - 1, +mod5);
    EXPECT_EQ(tree.BuiltArray(), expected);
}

TEST(GeneralTree, CopyFromAndEventsThatChangeTheirOwnTree) {
    TCountingTree source, target;
    std::vector<int32_t> v = Shuffled(50);
    for (auto& x : v) source.Add_One(Item(x));
    // The callback adds each copied item to target; with these flags the source ends empty, as the
    // next checks show.
    target.CopyFrom(source, true, [&](anything_ptr& p) { target.Add_One(*p); }, true);
    EXPECT_EQ(target.Count(), 50);
    EXPECT_EQ(source.Count(), 0);
    target.Traverse();
    EXPECT_EQ(target.walked.size(), 50u);

    // Clearing or adding to the tree from inside its own walk raises EListError.
    EXPECT_THROW(target.Traverse([&](anything_ptr&) { target.Clear(); }), EListError);
    int32_t extra = 1000;
    EXPECT_THROW(target.Traverse([&](anything_ptr&) { target.Add_One(Item(extra)); }), EListError);
    EXPECT_EQ(target.Count(), 50);
    // walked already holds the 50 items of the first walk, so 100 means this walk met all 50
    // again.
    target.Traverse();
    EXPECT_EQ(target.walked.size(), 100u);  // the tree is intact
}
