/*
 * Tests the pointer list: growth and index moves, out-of-range errors with the index in the
 * message, change notifications, sorting and resizing. Items are addresses in a fixed int array,
 * so a position can be checked against the pointer to the int it holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Lists.h"
#include "platform/vcl/SysUtils.h"

using namespace cv;

namespace {

// Records each Notify call. Its destructor calls Clear itself because, once the base destructor
// runs, the call would no longer reach this override.
class RecordingList : public TList {
public:
    std::vector<std::pair<void*, TListNotification>> events;
    ~RecordingList() override { Clear(); }

protected:
    void Notify(void* item, TListNotification action) override {
        events.emplace_back(item, action);
    }
};

// Fixed storage gives P(i) a stable, distinct address for each value 0 to 9.
int values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
void* P(int i) { return &values[i]; }

// Orders by the pointed-to ints and returns -1, 0 or 1.
int32_t CompareInts(void* a, void* b) {
    const int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

TEST(TList, AddInsertDeleteMoveExchange) {
    TList l;
    EXPECT_EQ(l.Add(P(1)), 0);
    EXPECT_EQ(l.Add(P(3)), 1);
    l.Insert(1, P(2));
    l.Insert(0, P(0));
    ASSERT_EQ(l.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l[i], P(i));
    l.Move(0, 3);  // 1 2 3 0
    EXPECT_EQ(l.First(), P(1));
    EXPECT_EQ(l.Last(), P(0));
    l.Exchange(0, 3);  // 0 2 3 1
    EXPECT_EQ(l.IndexOf(P(1)), 3);
    // Remove gives the index the item had, or -1 when it is absent, while Extract gives back the
    // item itself.
    EXPECT_EQ(l.Remove(P(2)), 1);
    EXPECT_EQ(l.Remove(P(9)), -1);
    EXPECT_EQ(l.Extract(P(3)), P(3));
    EXPECT_EQ(l.Count(), 2);
    l.Add(nullptr);
    l.Insert(0, nullptr);
    // Pack drops the two nil entries, which leaves the two real items.
    l.Pack();
    EXPECT_EQ(l.Count(), 2);
}

TEST(TList, IndexErrorsNameTheIndex) {
    TList l;
    l.Add(P(0));
    struct Case { int32_t index; const char16_t* message; };
    const Case cases[] = {{-1, u"List index out of bounds (-1)"}, {1, u"List index out of bounds (1)"}};
    for (const auto& c : cases) {
        try {
            l.Get(c.index);
            ADD_FAILURE() << c.index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_THROW(l.Insert(2, P(1)), EListError);
    EXPECT_THROW(l.Delete(1), EListError);
    EXPECT_THROW(l.Move(0, 1), EListError);
    EXPECT_THROW(l.SetCount(-1), EListError);
    EXPECT_THROW(l.SetCapacity(0), EListError);
    // None of the failed calls changed the list.
    EXPECT_EQ(l.Count(), 1);
}

// Nil items raise no notification: adding nil records nothing, and putting P(2) over nil records
// only its addition. Putting P(3) over P(1) records the deletion first, then the addition.
TEST(TList, NotificationsForNonNilItems) {
    RecordingList l;
    l.Add(P(1));
    l.Add(nullptr);
    l.Put(1, P(2));
    l.Put(0, P(3));
    l.Extract(P(2));
    l.Delete(0);
    using E = std::pair<void*, TListNotification>;
    const std::vector<E> expected = {
        {P(1), lnAdded}, {P(2), lnAdded}, {P(1), lnDeleted}, {P(3), lnAdded},
        {P(2), lnExtracted}, {P(3), lnDeleted},
    };
    EXPECT_EQ(l.events, expected);
    l.Add(P(4));
    l.Add(P(5));
    l.events.clear();
    l.Clear();
    // Clear notifies from the last item back to the first and also frees the storage, so the
    // capacity is zero.
    EXPECT_EQ(l.events, (std::vector<E>{{P(5), lnDeleted}, {P(4), lnDeleted}}));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(TList, SortOrdersAndSetCountPadsWithNil) {
    // The fixed seed makes the same 2000 values on every run. Values 0 to 49 repeat many times, so
    // the sort must handle runs of equal values.
    std::mt19937 rng(7);
    std::vector<int> data(2000);
    for (auto& v : data) v = static_cast<int>(rng() % 50);
    TList l;
    for (auto& v : data) l.Add(&v);
    l.Sort(&CompareInts);
    for (int i = 1; i < l.Count(); ++i)
        ASSERT_LE(*static_cast<int*>(l[i - 1]), *static_cast<int*>(l[i]));
    // Growing pads the list with nil entries, and shrinking drops the entries at the end.
    l.SetCount(2002);
    EXPECT_EQ(l[2001], nullptr);
    l.SetCount(3);
    EXPECT_EQ(l.Count(), 3);
}
