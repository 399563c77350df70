/*
 * Checks TStringList and the TStrings base: sorted insertion under case and locale options,
 * duplicate rules, Find and IndexOf, moves and index errors, object slots and ownership, line and
 * comma text, name=value pairs, and loading and saving files and streams in several encodings.
 * LinesOf, Show, MessageOf and InOrder copy a list out for comparison, print it in failure
 * messages, catch an expected exception's message and check order by the list's own comparison.
 * Counted records deletions so ownership tests can tell which objects a list freed. VectorStrings
 * overrides only the primitive methods, showing that the base operations work through them. The
 * hook test swaps a process-wide ANSI decoder and encoder and must put the defaults back before it
 * ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Locale.h"
#include "tests/support/temp_folder.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::u16string>;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Fixed locale given to lists whose expected order depends on locale-aware comparison, so results
// do not follow the process's default locale.
constexpr LCID kEnglish = 0x0409;

// Copies every item through operator[] into a vector so gtest can compare a whole list at once. It
// takes any TStrings, so it also serves VectorStrings.
Lines LinesOf(const TStrings& s) {
    Lines out;
    for (int32_t i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

// Renders lines as quoted UTF-8 for failure messages, each followed by a space; for example, {"a",
// "b"} prints as ["a" "b" ].
std::string Show(const Lines& lines) {
    std::string out = "[";
    for (const auto& l : lines) out += "\"" + UTF8Encode(l) + "\" ";
    return out + "]";
}

// Runs f and returns the Message() of a caught E. If f returns normally, a non-fatal failure is
// recorded and an empty string comes back, so the caller's comparison fails too. Exceptions of
// other types pass through.
template <class E, class F>
std::u16string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "expected exception not thrown";
    return {};
}

// The list is in order by its own comparison.
bool InOrder(const TStringList& l) {
    // Uses the list's own CompareStrings, so case sensitivity and locale count. Equal neighbours
    // (result 0) are allowed, and lists of zero or one item are always in order.
    for (int32_t i = 1; i < l.Count(); ++i)
        if (l.CompareStrings(l[i - 1], l[i]) > 0) return false;
    return true;
}

// An object that counts its deletions.
class Counted : public TObject {
public:
    // The counter lives outside the object, so the test can read it after the object is gone; each
    // destruction adds one.
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_;
};

// A temporary folder of its own for each test.
class StringListFiles : public testing_support::TempFolderTest {
protected:
    // Passes the folder-name prefix to the base, which supplies PathOf, NameOf and dir_ to the
    // file tests.
    StringListFiles() : TempFolderTest("cv_strlist_") {}

};

}  // namespace

// ---- sorting and searching ----

TEST(TStringList, SortedInsertionOrder) {
    // Equal keys may come in either order: expected lists group them as {x|y}.
    struct Case {
        // Each group is a run of items that compare equal under the settings, so their order
        // within the run is free. Case-sensitive and ordinal gives code-unit order, with uppercase
        // first: A, C, a, b.
        bool caseSensitive, useLocale;
        std::vector<Lines> groups;
    } cases[] = {
        {false, true, {{u"A", u"a"}, {u"b"}, {u"C"}}},
        {true, true, {{u"a"}, {u"A"}, {u"b"}, {u"C"}}},
        {true, false, {{u"A"}, {u"C"}, {u"a"}, {u"b"}}},
        {false, false, {{u"A", u"a"}, {u"b"}, {u"C"}}},
    };
    // "b" comes first and "A" comes before "a", so every way of sorting has to move items.
    const Lines input = {u"b", u"A", u"a", u"C"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caseSensitive " << c.caseSensitive << " useLocale "
                                        << c.useLocale);
        // Three ways to a sorted list: adding one by one, adding together, sorting after.
        TStringList byAdd, byBatch, bySort;
        // Settings go in before any item. dupAccept keeps both "A" and "a" even when they compare
        // equal.
        for (TStringList* l : {&byAdd, &byBatch, &bySort}) {
            l->SetLocale(kEnglish);
            l->SetCaseSensitive(c.caseSensitive);
            l->SetUseLocale(c.useLocale);
            l->SetDuplicates(dupAccept);
        }
        // byAdd inserts each item at its place, byBatch sorts a batch into an empty sorted list,
        // and bySort sorts items already present when Sorted turns on.
        byAdd.SetSorted(true);
        for (const auto& s : input) byAdd.Add(s);
        byBatch.SetSorted(true);
        byBatch.AddStrings(input);
        bySort.AddStrings(input);
        bySort.SetSorted(true);
        for (TStringList* l : {&byAdd, &byBatch, &bySort}) {
            const Lines got = LinesOf(*l);
            // A fatal check here keeps the slices below inside got.
            ASSERT_EQ(got.size(), input.size()) << Show(got);
            size_t at = 0;
            // The group is copied by value because it is sorted in place. Each slice of got is as
            // long as its group, and both are sorted so that order inside the group is ignored;
            // got a, A, b, C gives slice {A, a}, which matches.
            for (Lines group : c.groups) {
                Lines part(got.begin() + static_cast<std::ptrdiff_t>(at),
                           got.begin() + static_cast<std::ptrdiff_t>(at + group.size()));
                std::sort(part.begin(), part.end());
                std::sort(group.begin(), group.end());
                EXPECT_EQ(part, group) << Show(got);
                at += group.size();
            }
        }
    }
}

TEST(TStringList, RandomTextsStaySortedWhicheverWayTheyCome) {
    // A fixed seed gives the same 400 words on every run.
    std::mt19937 rng(7);
    // Upper and lower pairs, accented e, space and hyphen are characters that locale comparison
    // may order differently from code units. std::size counts the terminating null, hence the
    // minus one below.
    const char16_t alphabet[] = u"aAbBeE\u00e9\u00c9 -z";
    auto word = [&] {
        // Words are 1 to 5 characters long.
        std::u16string w(1 + rng() % 5, u' ');
        for (auto& ch : w) ch = alphabet[rng() % (std::size(alphabet) - 1)];
        return w;
    };
    // dupAccept keeps every word. dupIgnore drops any word equal to one already in the list.
    for (TDuplicates dups : {dupAccept, dupIgnore}) {
        Lines input(400);
        for (auto& w : input) w = word();
        TStringList first, byAdd, byBatch;
        for (TStringList* l : {&byAdd, &byBatch}) {
            l->SetDuplicates(dups);
            l->SetSorted(true);
        }
        // Half first, then the rest added together, merges with items present.
        for (size_t i = 0; i < input.size(); ++i) {
            byAdd.Add(input[i]);
            if (i < input.size() / 2) byBatch.Add(input[i]);
        }
        byBatch.AddStrings(Lines(input.begin() + static_cast<std::ptrdiff_t>(input.size() / 2),
                                 input.end()));
        for (TStringList* l : {&byAdd, &byBatch}) {
            EXPECT_TRUE(InOrder(*l)) << Show(LinesOf(*l));
            // With dupAccept both lists hold exactly the input as a multiset, compared after
            // std::sort by code units, independent of the list's comparison.
            if (dups == dupAccept) {
                Lines got = LinesOf(*l), want = input;
                std::sort(got.begin(), got.end());
                std::sort(want.begin(), want.end());
                EXPECT_EQ(got, want);
            } else {
                for (int32_t i = 1; i < l->Count(); ++i)
                    EXPECT_NE(l->CompareStrings((*l)[i - 1], (*l)[i]), 0);
                for (const auto& w : input) EXPECT_GE(l->IndexOf(w), 0);
            }
        }
        // Both ways of adding must agree on how many words survive.
        EXPECT_EQ(byAdd.Count(), byBatch.Count());
    }
}

TEST(TStringList, Duplicates) {
    // Exact text the list raises for a rejected duplicate.
    const std::u16string dupMessage = u"String list does not allow duplicates";
    // present goes in first, then added goes in either one by one or in a single AddStrings. In
    // the fifth case "c" and "C" clash with each other, not with anything already present.
    struct Case {
        TDuplicates dups;
        bool caseSensitive;
        Lines present, added;
        Lines want;  // after adding one by one; empty when an add raises
        bool raises;
    } cases[] = {
        {dupIgnore, false, {u"a", u"b"}, {u"A", u"b", u"c"}, {u"a", u"b", u"c"}, false},
        {dupIgnore, true, {u"a", u"b"}, {u"A"}, {u"a", u"A", u"b"}, false},
        {dupError, false, {u"a", u"b"}, {u"c", u"B"}, {}, true},
        {dupError, true, {u"a"}, {u"A"}, {u"a", u"A"}, false},
        {dupError, false, {u"a"}, {u"c", u"C"}, {}, true},  // duplicate within what comes
        {dupAccept, false, {u"a"}, {u"a"}, {u"a", u"a"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.present) + " + " + Show(c.added));
        for (bool together : {false, true}) {
            TStringList l;
            l.SetLocale(kEnglish);
            l.SetCaseSensitive(c.caseSensitive);
            l.SetSorted(true);
            l.SetDuplicates(c.dups);
            // No present list holds two equal items, so this step never raises.
            l.AddStrings(c.present);
            auto add = [&] {
                if (together) {
                    l.AddStrings(c.added);
                } else {
                    for (const auto& s : c.added) l.Add(s);
                }
            };
            // Added one by one, items before the clashing one may already be in, so only the batch
            // path checks that the list is left as it was.
            if (c.raises) {
                EXPECT_EQ(MessageOf<EListError>(add), dupMessage);
                // Added together, nothing comes in.
                if (together) {
                    EXPECT_EQ(LinesOf(l), c.present);
                }
            } else {
                add();
                EXPECT_EQ(LinesOf(l), c.want);
            }
        }
    }
    // An ignored Add answers the index of the item present.
    TStringList l;
    l.SetSorted(true);
    l.AddStrings({u"a", u"m", u"z"});
    EXPECT_EQ(l.Add(u"M"), 1);
    EXPECT_EQ(l.Count(), 3);
    // Unsorted lists take everything.
    TStringList u;
    u.SetDuplicates(dupError);
    u.Add(u"x");
    u.Add(u"x");
    EXPECT_EQ(u.Count(), 2);
}

TEST(TStringList, FindAndIndexOf) {
    TStringList l;
    l.SetLocale(kEnglish);
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    // Under the default case-insensitive comparison, "d" and "D" are equal, and dupAccept keeps
    // both, at indexes 1 and 2.
    l.AddStrings({u"b", u"d", u"D", u"f"});
    struct Case {
        std::u16string s;
        bool found;
        int32_t index;
    } cases[] = {
        {u"", false, 0}, {u"a", false, 0}, {u"b", true, 0}, {u"B", true, 0},  {u"c", false, 1},
        {u"d", true, 1}, {u"e", false, 3}, {u"F", true, 3}, {u"g", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.s));
        // Preset to -7 so the checks prove that Find always writes index, even when nothing is
        // found.
        int32_t index = -7;
        EXPECT_EQ(l.Find(c.s, index), c.found);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(l.IndexOf(c.s), c.found ? c.index : -1);
    }
    int32_t index = -7;
    TStringList empty;
    // On an empty list Find reports insertion point 0.
    EXPECT_FALSE(empty.Find(u"x", index));
    EXPECT_EQ(index, 0);

    // Unsorted: the first equal item, by the list's comparison.
    TStringList u;
    u.SetLocale(kEnglish);
    u.AddStrings({u"z", u"Apple", u"apple"});
    EXPECT_EQ(u.IndexOf(u"APPLE"), 1);
    EXPECT_EQ(u.IndexOf(u"pear"), -1);
    u.SetCaseSensitive(true);
    EXPECT_EQ(u.IndexOf(u"apple"), 2);
    EXPECT_EQ(u.IndexOf(u"APPLE"), -1);
}

TEST(TStringList, ChangingTheComparisonResortsASortedList) {
    TStringList l;
    l.SetLocale(kEnglish);
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    l.AddStrings({u"b", u"B", u"a", u"\u00e9", u"f"});
    // Each comparison change re-sorts a sorted list at once. Ordinal case-sensitive order is B
    // (0x42), then a, b, f, and é (0xE9) last.
    l.SetUseLocale(false);
    l.SetCaseSensitive(true);
    EXPECT_EQ(LinesOf(l), (Lines{u"B", u"a", u"b", u"f", u"\u00e9"}));
    // Locale order puts lowercase before its uppercase and é beside e, before f.
    l.SetUseLocale(true);
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"b", u"B", u"\u00e9", u"f"}));
}

TEST(TStringList, CustomSortAndSortedLists) {
    // A CustomSort callback gets the list and two indexes and returns a negative, zero or positive
    // number. Here that is the length difference, so shorter items come first.
    auto byLength = [](TStringList& l, int32_t a, int32_t b) {
        return static_cast<int32_t>(l[a].size()) - static_cast<int32_t>(l[b].size());
    };
    // Comparing b with a inverts ordinal order. A plain function pointer shows CustomSort accepts
    // it as well as a lambda.
    int32_t (*reverse)(TStringList&, int32_t, int32_t) = [](TStringList& l, int32_t a,
                                                            int32_t b) {
        return l[b].compare(l[a]);
    };
    TStringList l;
    l.AddStrings({u"ccc", u"a", u"dddd", u"bb"});
    l.CustomSort(byLength);
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"bb", u"ccc", u"dddd"}));
    l.CustomSort(reverse);
    EXPECT_EQ(LinesOf(l), (Lines{u"dddd", u"ccc", u"bb", u"a"}));
    // A sorted list keeps its order.
    l.SetSorted(true);
    l.CustomSort(reverse);
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"bb", u"ccc", u"dddd"}));

    // An inconsistent compare leaves some order, never a broken list.
    TStringList big;
    // The 200 items cycle through a to z, and the comparator returns -1, 0 or 1 at random. The
    // only promise checked is that no item is lost.
    for (int i = 0; i < 200; ++i) big.Add(std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    std::mt19937 rng(3);
    big.CustomSort(
        [&](TStringList&, int32_t, int32_t) { return static_cast<int32_t>(rng() % 3) - 1; });
    EXPECT_EQ(big.Count(), 200);
}

// ---- items, moves and errors ----

TEST(TStringList, MoveExchangeInsertDelete) {
    struct Case {
        std::function<void(TStringList&)> change;
        Lines want;
    } cases[] = {
        {[](TStringList& l) { l.Move(0, 3); }, {u"b", u"c", u"d", u"a"}},
        {[](TStringList& l) { l.Move(3, 1); }, {u"a", u"d", u"b", u"c"}},
        {[](TStringList& l) { l.Move(2, 2); }, {u"a", u"b", u"c", u"d"}},
        {[](TStringList& l) { l.Exchange(0, 2); }, {u"c", u"b", u"a", u"d"}},
        {[](TStringList& l) { l.Insert(4, u"e"); }, {u"a", u"b", u"c", u"d", u"e"}},
        {[](TStringList& l) { l.Insert(0, u"e"); }, {u"e", u"a", u"b", u"c", u"d"}},
        {[](TStringList& l) { l.Delete(1); }, {u"a", u"c", u"d"}},
        {[](TStringList& l) { l.Put(3, u"x"); }, {u"a", u"b", u"c", u"x"}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.AddStrings({u"a", u"b", u"c", u"d"});
        // Numbers 100 to 103 tag each original item, so the checks can see that an item's slot
        // travels with its text.
        for (int32_t i = 0; i < 4; ++i) l.SetObjectInt(i, i + 100);
        c.change(l);
        EXPECT_EQ(LinesOf(l), c.want);
        // Every slot goes along with its text.
        for (int32_t i = 0; i < l.Count(); ++i) {
            // Only the original one-letter items a to d carry a tag; an inserted "e" or a
            // replacing "x" has none.
            if (l[i].size() == 1 && l[i][0] <= u'd') {
                EXPECT_EQ(l.ObjectAsInt(i), 100 + l[i][0] - u'a');
            }
        }
    }
}

TEST(TStringList, IndexAndSortedListErrors) {
    using Op = std::function<void(TStringList&)>;
    struct Case {
        Op op;
        std::u16string message;
    } cases[] = {
        {[](TStringList& l) { l.Get(-1); }, u"List index out of bounds (-1)"},
        {[](TStringList& l) { (void)l[2]; }, u"List index out of bounds (2)"},
        {[](TStringList& l) { l.Put(5, u"x"); }, u"List index out of bounds (5)"},
        {[](TStringList& l) { l.Delete(2); }, u"List index out of bounds (2)"},
        {[](TStringList& l) { l.Insert(3, u"x"); }, u"List index out of bounds (3)"},
        {[](TStringList& l) { l.Insert(-1, u"x"); }, u"List index out of bounds (-1)"},
        {[](TStringList& l) { l.Exchange(0, 2); }, u"List index out of bounds (2)"},
        {[](TStringList& l) { l.Move(0, 2); }, u"List index out of bounds (2)"},
        {[](TStringList& l) { l.Move(-1, 0); }, u"List index out of bounds (-1)"},
        {[](TStringList& l) { l.Objects(2); }, u"List index out of bounds (2)"},
        {[](TStringList& l) { l.SetObjectInt(-3, 1); }, u"List index out of bounds (-3)"},
        {[](TStringList& l) { l.Names(9); }, u"List index out of bounds (9)"},
        {[](TStringList& l) { l.ValueFromIndex(-2); }, u"List index out of bounds (-2)"},
        {[](TStringList& l) { l.SetCapacity(1); }, u"List capacity out of bounds (1)"},
        {[](TStringList& l) { l.SetSorted(true); l.Insert(0, u"x"); },
         u"Operation not allowed on sorted list"},
        {[](TStringList& l) { l.SetSorted(true); l.Put(0, u"x"); },
         u"Operation not allowed on sorted list"},
        {[](TStringList& l) { l.SetSorted(true); l.Exchange(0, 1); },
         u"Operation not allowed on sorted list"},
        {[](TStringList& l) { l.SetSorted(true); l.Move(0, 1); },
         u"Operation not allowed on sorted list"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.AddStrings({u"a", u"b"});
        EXPECT_EQ(MessageOf<EListError>([&] { c.op(l); }), c.message);
        // Every refused operation must leave the items untouched.
        EXPECT_EQ(LinesOf(l), (Lines{u"a", u"b"}));
    }
}

TEST(TStringList, CapacityGrowsAndShrinks) {
    TStringList l;
    l.SetCapacity(100);
    // Capacity is at least the amount asked for, and shrinking down to exactly Count keeps the
    // items.
    EXPECT_GE(l.Capacity(), 100);
    l.AddStrings({u"a", u"b"});
    l.SetCapacity(2);
    EXPECT_EQ(l.Capacity(), 2);
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"b"}));
}

// ---- objects ----

TEST(TStringList, OwnedObjectsAreDeletedWhenTheirItemsGo) {
    using Op = std::function<void(TStringList&)>;
    struct Case {
        const char* what;
        Op op;
        // aByOp and bByOp count deletions made during the operation itself. aOut and bOut mark an
        // object whose slot was emptied or overwritten by a number, so the list no longer owns it.
        int aByOp, bByOp;      // deletions the change makes in an owning list
        bool aOut, bOut;       // taken out of the list: never deleted by it
    } cases[] = {
        {"Delete", [](TStringList& l) { l.Delete(0); }, 1, 0, false, false},
        {"Clear", [](TStringList& l) { l.Clear(); }, 1, 1, false, false},
        {"SetText", [](TStringList& l) { l.SetText(u"x\r\ny"); }, 1, 1, false, false},
        {"Assign",
         [](TStringList& l) {
             TStringList other;
             other.Add(u"z");
             l.Assign(other);
         },
         1, 1, false, false},
        {"destruction", [](TStringList&) {}, 0, 0, false, false},
        {"SetObject nullptr, Delete",
         [](TStringList& l) {
             // Clearing the slot first means Delete has no object to free.
             l.SetObject(0, nullptr);
             l.Delete(0);
         },
         0, 0, true, false},
        {"SetObjectInt", [](TStringList& l) { l.SetObjectInt(1, 5); }, 0, 0, false, true},
        {"Move", [](TStringList& l) { l.Move(0, 3); }, 0, 0, false, false},
        {"Exchange", [](TStringList& l) { l.Exchange(0, 3); }, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool owns : {false, true}) {
            int aDeaths = 0, bDeaths = 0;
            Counted* a = new Counted(&aDeaths);
            Counted* b = new Counted(&bDeaths);
            {
                // The constructor flag decides whether the list deletes its objects.
                TStringList l(owns);
                l.AddObject(u"a", a);
                l.AddObject(u"b", b);
                // Numbers in an owning list are never taken for objects.
                l.AddObjectInt(u"n", 0x1234);
                l.AddObjectInt(u"m", -1);
                c.op(l);
                EXPECT_EQ(aDeaths, owns ? c.aByOp : 0);
                EXPECT_EQ(bDeaths, owns ? c.bByOp : 0);
            }
            // An owned object that stayed in its slot dies exactly once; a non-owning list never
            // deletes.
            EXPECT_EQ(aDeaths, owns && !c.aOut ? 1 : 0);
            EXPECT_EQ(bDeaths, owns && !c.bOut ? 1 : 0);
            // The test frees whatever the list did not, so each object is deleted exactly once in
            // every case.
            if (aDeaths == 0) delete a;
            if (bDeaths == 0) delete b;
        }
    }
}

TEST(TStringList, ObjectSlotsKeepTheirKind) {
    int deaths = 0;
    // The object is on the stack, so the list must not own it; a default list does not.
    Counted obj(&deaths);
    TStringList l;
    l.AddObject(u"o", &obj);
    l.AddObjectInt(u"n", 42);
    l.Add(u"e");
    l.InsertObjectInt(0, u"first", 7);
    ASSERT_EQ(LinesOf(l), (Lines{u"first", u"o", u"n", u"e"}));
    EXPECT_EQ(l.Objects(1), &obj);
    EXPECT_FALSE(l.ObjectIsInt(1));
    // Objects() returns null for number slots and for empty slots.
    EXPECT_EQ(l.Objects(2), nullptr);  // a number is no object
    EXPECT_TRUE(l.ObjectIsInt(2));
    EXPECT_EQ(l.ObjectAsInt(2), 42);
    EXPECT_EQ(l.ObjectAsInt(0), 7);
    EXPECT_EQ(l.Objects(3), nullptr);
    // An empty slot reads as number 0, and an object slot reads as its pointer value.
    EXPECT_EQ(l.ObjectAsInt(3), 0);
    EXPECT_EQ(l.ObjectAsInt(1), reinterpret_cast<intptr_t>(&obj));
    EXPECT_EQ(l.IndexOfObject(&obj), 1);
    // The null search finds "e" at 3, not the number slots at 0 and 2, so IndexOfObject matches
    // only object-kind slots.
    EXPECT_EQ(l.IndexOfObject(nullptr), 3);
    EXPECT_EQ(l.IndexOfObjectInt(42), 2);
    EXPECT_EQ(l.IndexOfObjectInt(43), -1);
    // Overwriting with a number removes the object from view without deleting it.
    l.SetObjectInt(1, 5);
    EXPECT_EQ(l.Objects(1), nullptr);
    EXPECT_EQ(l.IndexOfObject(&obj), -1);
    EXPECT_EQ(deaths, 0);
}

// ---- text ----

TEST(TStrings, SetTextSplitsAtEveryKindOfBreak) {
    struct Case {
        std::u16string text;
        Lines lines;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\r\n", {u"a"}},
        {u"a\n", {u"a"}},
        {u"a\r", {u"a"}},
        {u"\r\n", {u""}},
        {u"a\r\n\r\n", {u"a", u""}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"a\r\rb", {u"a", u"", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"x\ry\nz\r\nw", {u"x", u"y", u"z", u"w"}},
        {std::u16string(u"a\0b\nc", 5), {std::u16string(u"a\0b", 3), u"c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show({c.text}));
        TStringList l;
        // The stale item shows that SetText replaces the contents rather than appending.
        l.Add(u"old");
        l.SetText(c.text);
        EXPECT_EQ(LinesOf(l), c.lines);
    }
}

TEST(TStrings, OtherLineBreaks) {
    TStringList l;
    l.SetLineBreak(u"||");
    // Only the full "||" splits, so "b|c" stays whole, and the trailing "||" adds no empty line.
    // Text writes the break after every line.
    l.SetText(u"a||b|c||");
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"b|c"}));
    EXPECT_EQ(l.Text(), u"a||b|c||");
    l.SetLineBreak(u"\n");
    EXPECT_EQ(l.Text(), u"a\nb|c\n");
    // Whatever LineBreak is set to, CR LF, CR and LF still split.
    l.SetText(u"x\r\ny");  // any of CR LF, CR, LF still splits
    EXPECT_EQ(LinesOf(l), (Lines{u"x", u"y"}));
}

TEST(TStrings, TextRoundTrip) {
    struct Case {
        Lines lines;
        std::u16string text;
    } cases[] = {
        {{}, u""},
        {{u""}, u"\r\n"},
        {{u"a", u"b"}, u"a\r\nb\r\n"},
        {{u"", u"x", u""}, u"\r\nx\r\n\r\n"},
        {{u"\u00e9\u20ac", u"\U0001F600"}, u"\u00e9\u20ac\r\n\U0001F600\r\n"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.AddStrings(c.lines);
        EXPECT_EQ(l.Text(), c.text);
        TStringList back;
        back.SetText(l.Text());
        EXPECT_EQ(LinesOf(back), c.lines);
        EXPECT_TRUE(back.Equals(l));
    }
}

TEST(TStrings, CommaTextWritten) {
    struct Case {
        Lines lines;
        std::u16string text;
    } cases[] = {
        {{}, u""},
        {{u""}, u"\"\""},
        {{u"a", u"b"}, u"a,b"},
        {{u"", u"x"}, u",x"},
        {{u"a", u""}, u"a,"},
        {{u"a b"}, u"\"a b\""},
        {{u"a\tb"}, u"\"a\tb\""},
        {{u"a,b", u"c"}, u"\"a,b\",c"},
        {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
        {{u"it's"}, u"it's"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.AddStrings(c.lines);
        EXPECT_EQ(l.CommaText(), c.text) << Show(c.lines);
    }
}

TEST(TStrings, CommaTextRead) {
    struct Case {
        std::u16string text;
        Lines lines;
    } cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"a,b", {u"a", u"b"}},
        {u"a b", {u"a", u"b"}},
        {u" a , b ", {u"a", u"b"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"a,", {u"a", u""}},
        {u",", {u"", u""}},
        {u"\"\"", {u""}},
        {u"\"a b\",c", {u"a b", u"c"}},
        {u"\"a,b\"", {u"a,b"}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"\"open", {u"open"}},
        {u"\"ab\"cd", {u"ab", u"cd"}},
        {u"x\"y", {u"x\"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show({c.text}));
        TStringList l;
        // The stale item shows that SetCommaText replaces the contents.
        l.Add(u"old");
        l.SetCommaText(c.text);
        EXPECT_EQ(LinesOf(l), c.lines);
    }
}

TEST(TStrings, CommaTextRoundTrip) {
    // Seed 11 and 300 rounds make 0 to 4 items of 0 to 5 characters each, drawn from delimiters,
    // quotes and whitespace.
    std::mt19937 rng(11);
    const char16_t alphabet[] = u"ab ,\"\t\u00e9;";
    for (int round = 0; round < 300; ++round) {
        Lines lines(rng() % 5);
        for (auto& s : lines) {
            s.resize(rng() % 6);
            for (auto& ch : s) ch = alphabet[rng() % (std::size(alphabet) - 1)];
        }
        for (bool strict : {false, true}) {
            TStringList l, back;
            // Writer and reader share the strict setting, so each round trip must give the items
            // back exactly.
            l.SetStrictDelimiter(strict);
            back.SetStrictDelimiter(strict);
            l.AddStrings(lines);
            back.SetCommaText(l.CommaText());
            EXPECT_EQ(LinesOf(back), lines) << UTF8Encode(l.CommaText());
        }
    }
}

TEST(TStrings, StrictDelimitedText) {
    TStringList l;
    l.SetDelimiter(u';');
    l.SetQuoteChar(u'\'');
    l.SetStrictDelimiter(true);
    // Strict delimiting splits only at ';' and keeps spaces. The quote char protects the inner
    // ';', and the trailing ';' adds an empty last item.
    l.SetDelimitedText(u"a b; c;'x;y';");
    EXPECT_EQ(LinesOf(l), (Lines{u"a b", u" c", u"x;y", u""}));
    EXPECT_EQ(l.DelimitedText(), u"a b; c;'x;y';");
    // Not strict, items with spaces get quotes on writing, and on reading the space splits "a b"
    // in two.
    l.SetStrictDelimiter(false);
    EXPECT_EQ(l.DelimitedText(), u"'a b';' c';'x;y';");
    l.SetDelimitedText(u"a b;c");
    EXPECT_EQ(LinesOf(l), (Lines{u"a", u"b", u"c"}));
}

TEST(TStrings, NamesAndValues) {
    TStringList l;
    l.SetLocale(kEnglish);
    l.AddStrings({u"a=1", u"B=2", u"c", u"d=", u"=e", u"f=g=h", u"b=3"});
    // The name is the text before the first '='; an item with no '=' has an empty name and value.
    // The value keeps any later '=', as in "g=h".
    const Lines names = {u"a", u"B", u"", u"d", u"", u"f", u"b"};
    const Lines values = {u"1", u"2", u"", u"", u"e", u"g=h", u"3"};
    for (int32_t i = 0; i < l.Count(); ++i) {
        EXPECT_EQ(l.Names(i), names[static_cast<size_t>(i)]);
        EXPECT_EQ(l.ValueFromIndex(i), values[static_cast<size_t>(i)]);
    }
    struct Lookup {
        std::u16string name, value;
        int32_t index;
    } lookups[] = {
        {u"a", u"1", 0}, {u"b", u"2", 1}, {u"A", u"1", 0}, {u"c", u"", -1},
        {u"d", u"", 3},  {u"", u"e", 4},  {u"f", u"g=h", 5}, {u"x", u"", -1},
    };
    for (const Lookup& k : lookups) {
        EXPECT_EQ(l.Values(k.name), k.value) << UTF8Encode(k.name);
        EXPECT_EQ(l.IndexOfName(k.name), k.index) << UTF8Encode(k.name);
    }
    // Index -1 gives an empty value, while -2 raises, as IndexAndSortedListErrors checks.
    EXPECT_EQ(l.ValueFromIndex(-1), u"");

    l.SetValue(u"A", u"9");  // replaces, with the name as given
    EXPECT_EQ(l[0], u"A=9");
    l.SetValue(u"new", u"v");
    EXPECT_EQ(l[l.Count() - 1], u"new=v");
    // An empty value deletes the first match, "B=2", leaving "b=3" as the one found.
    l.SetValue(u"b", u"");  // deletes the first "b"
    EXPECT_EQ(l.Values(u"b"), u"3");
    // An empty value for a name that is not there changes nothing.
    l.SetValue(u"absent", u"");
    l.SetValueFromIndex(0, u"7");
    EXPECT_EQ(l[0], u"A=7");
    const int32_t before = l.Count();
    // Index -1 appends a new item with an empty name.
    l.SetValueFromIndex(-1, u"w");
    EXPECT_EQ(l.Count(), before + 1);
    EXPECT_EQ(l[before], u"=w");

    TStringList colon;
    // With ':' as the separator only ':' splits, so '=' stays inside the value.
    colon.SetNameValueSeparator(u':');
    colon.AddStrings({u"k:v=w"});
    EXPECT_EQ(colon.Names(0), u"k");
    EXPECT_EQ(colon.Values(u"K"), u"v=w");
}

TEST(TStringList, AssignAndAddStrings) {
    int deaths = 0;
    Counted obj(&deaths);
    TStringList src;
    src.SetLocale(kEnglish);
    src.SetCaseSensitive(true);
    src.SetDuplicates(dupError);
    src.SetSorted(true);
    src.SetLineBreak(u"\n");
    src.SetDelimiter(u';');
    src.AddObject(u"b", &obj);
    src.AddObjectInt(u"a", 3);

    TStringList dst;
    dst.AddStrings({u"old"});
    // Assign replaces "old" and copies the sort, case, duplicate, line-break and delimiter
    // settings. Sorting puts "a" first, and each object moves with its text.
    dst.Assign(src);
    EXPECT_EQ(LinesOf(dst), (Lines{u"a", u"b"}));
    EXPECT_TRUE(dst.Sorted());
    EXPECT_TRUE(dst.CaseSensitive());
    EXPECT_EQ(dst.Duplicates(), dupError);
    EXPECT_EQ(dst.LineBreak(), u"\n");
    EXPECT_EQ(dst.Delimiter(), u';');
    EXPECT_EQ(dst.Objects(1), &obj);
    EXPECT_EQ(dst.ObjectAsInt(0), 3);
    EXPECT_TRUE(dst.Equals(src));

    // Adding a list to itself doubles it.
    TStringList self;
    self.AddStrings({u"x", u"y"});
    // The items are doubled once, not added over and over as the list grows.
    self.AddStrings(self);
    EXPECT_EQ(LinesOf(self), (Lines{u"x", u"y", u"x", u"y"}));
    // dst holds a and b, so the texts differ.
    EXPECT_FALSE(self.Equals(dst));
}

TEST(TStringList, LargeListsStayFast) {
    // Quadratic insertion into a sorted list would take minutes here.
    constexpr int kLines = 200000;
    std::u16string text;
    for (int i = 0; i < kLines; ++i) {
        // 7919 shares no factor with 200000, so i*7919 mod 200000 yields each of 0 to 199999
        // exactly once, scrambled. The largest product, 199999*7919 = 1583792081, still fits an
        // int.
        text += AsciiToString(std::to_string((i * 7919) % kLines));
        text += u"\r\n";
    }
    TStringList l;
    l.SetSorted(true);
    l.SetText(text);
    ASSERT_EQ(l.Count(), kLines);
    // Sorting is by string comparison, so "10" comes before "2"; InOrder uses that same
    // comparison.
    EXPECT_TRUE(InOrder(l));
    for (const char16_t* s : {u"0", u"12345", u"199999"}) EXPECT_EQ(l[l.IndexOf(s)], s);
    EXPECT_EQ(l.IndexOf(u"200000"), -1);
    // The same lines rearranged, each ending in CRLF, give text of the same length.
    EXPECT_EQ(l.Text().size(), text.size());
    // Saved in many chunks and read back.
    for (TEncodingKind encoding : {encUTF16LE, encUTF8}) {
        TMemoryStream m;
        l.SaveToStream(m, encoding);
        m.SetPosition(0);
        TStringList back;
        // No encoding is named on load, so each saved stream must be detected correctly.
        back.LoadFromStream(m);
        EXPECT_TRUE(back.Equals(l)) << int(encoding);
    }
}

namespace {
// The least a TStrings needs; everything else comes from the base.
class VectorStrings : public TStrings {
public:
    // Only storage and access are written here; everything else in the base must work through
    // these overrides.
    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    const std::u16string& Get(int32_t index) const override { return At(index).String; }
    void Put(int32_t index, const std::u16string& s) override { At(index).String = s; }
    void Delete(int32_t index) override {
        // Called only for its bounds check, so a bad index raises before the erase.
        At(index);
        items_.erase(items_.begin() + index);
    }
    void Clear() override { items_.clear(); }

protected:
    // The kind of slot goes back through isNumber next to the raw value.
    intptr_t GetData(int32_t index, bool& isNumber) const override {
        isNumber = At(index).IsNumber;
        return At(index).Data;
    }
    void PutData(int32_t index, intptr_t data, bool isNumber) override {
        At(index).Data = data;
        At(index).IsNumber = isNumber;
    }
    void InsertItem(int32_t index, TStringItem item) override {
        // Index may equal Count, which appends.
        if (index < 0 || index > Count()) IndexError(index);
        items_.insert(items_.begin() + index, std::move(item));
    }

private:
    TStringItem& At(int32_t index) {
        // Out-of-range indexes go to IndexError, which gives the EListError message checked below.
        if (index < 0 || index >= Count()) IndexError(index);
        return items_[static_cast<size_t>(index)];
    }
    const TStringItem& At(int32_t index) const {
        // The const overload reuses the same bounds check.
        return const_cast<VectorStrings*>(this)->At(index);
    }
    std::vector<TStringItem> items_;
};
}  // namespace

TEST(TStrings, BaseOperationsOverThePrimitives) {
    VectorStrings v;
    v.SetText(u"a=1\nb\nc=3\nd");
    // Numbers 0 to 3 tag the original positions of a=1, b, c=3 and d.
    for (int32_t i = 0; i < v.Count(); ++i) v.SetObjectInt(i, i);
    v.Move(0, 2);    // b c a d
    v.Exchange(0, 3);  // d c a b
    EXPECT_EQ(LinesOf(v), (Lines{u"d", u"c=3", u"a=1", u"b"}));
    // After the moves, d (tag 3) is first, a=1 (tag 0) is third and b (tag 1) is last.
    EXPECT_EQ(v.ObjectAsInt(0), 3);
    EXPECT_EQ(v.ObjectAsInt(2), 0);
    EXPECT_EQ(v.ObjectAsInt(3), 1);
    // IndexOf and Values come from the base and compare case-insensitively.
    EXPECT_EQ(v.IndexOf(u"B"), 3);
    EXPECT_EQ(v.Values(u"A"), u"1");
    EXPECT_EQ(v.CommaText(), u"d,c=3,a=1,b");
    EXPECT_EQ(MessageOf<EListError>([&] { v.Move(0, 4); }), u"List index out of bounds (4)");

    TStringList sorted;
    sorted.SetSorted(true);
    // Assign into a sorted list sorts the items and carries their numbers, so a=1 brings tag 0.
    sorted.Assign(v);
    EXPECT_EQ(LinesOf(sorted), (Lines{u"a=1", u"b", u"c=3", u"d"}));
    EXPECT_EQ(sorted.ObjectAsInt(0), 0);
    v.Assign(sorted);
    EXPECT_TRUE(v.Equals(sorted));
    // Copying back into v keeps d's tag 3 at index 3.
    EXPECT_EQ(v.ObjectAsInt(3), 3);
}

// ---- files ----

TEST_F(StringListFiles, LoadDetectsTheEncoding) {
    struct Case {
        const char* what;
        Bytes bytes;
        Lines lines;
        TEncodingKind encoding;
    } cases[] = {
        {"UTF-8 BOM", {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, '\r', '\n', 'b'}, {u"a\u00e9", u"b"},
         encUTF8},
        {"UTF-16 LE BOM", {0xFF, 0xFE, 'a', 0, 0xE9, 0, '\n', 0, 0x3D, 0xD8, 0x00, 0xDE},
         {u"a\u00e9", u"\U0001F600"}, encUTF16LE},
        {"UTF-16 BE BOM", {0xFE, 0xFF, 0, 'a', 0x20, 0xAC, 0, '\r', 0, 'b'}, {u"a\u20ac", u"b"},
         encUTF16BE},
        {"8-bit", {0x80, 0xE9, '\r', '\n', 'x', 0x9F, 0x81}, {u"\u20ac\u00e9", u"x\u0178\u0081"},
         encAnsi},
        {"empty", {}, {}, encAnsi},
        {"BOM only", {0xEF, 0xBB, 0xBF}, {}, encUTF8},
        {"odd UTF-16", {0xFF, 0xFE, 'a', 0, 'b'}, {u"a\uFFFD"}, encUTF16LE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("in.txt"), c.bytes);
        TStringList l;
        l.LoadFromFile(NameOf("in.txt"));
        EXPECT_EQ(LinesOf(l), c.lines);
        EXPECT_EQ(l.Encoding(), c.encoding);
    }
}

TEST_F(StringListFiles, LoadWithAnEncoding) {
    struct Case {
        Bytes bytes;
        TEncodingKind encoding;
        Lines lines;
    } cases[] = {
        {{'a', 0xC3, 0xA9}, encUTF8, {u"a\u00e9"}},
        {{0xEF, 0xBB, 0xBF, 'a'}, encUTF8, {u"a"}},
        {{'a', 0xFF}, encUTF8, {u"a\uFFFD"}},
        {{'a', 0, 'b', 0}, encUTF16LE, {u"ab"}},
        {{0, 'a', 0xFE, 0xFF}, encUTF16BE, {u"a\uFEFF"}},
        {{0xEF, 0xBB, 0xBF, 'a'}, encAnsi, {u"\u00ef\u00bb\u00bfa"}},  // no BOM skipped
    };
    for (const Case& c : cases) {
        WriteFileBytes(PathOf("in.txt"), c.bytes);
        TStringList l;
        l.LoadFromFile(NameOf("in.txt"), c.encoding);
        EXPECT_EQ(LinesOf(l), c.lines) << int(c.encoding);
    }
    TStringList l;
    // Loading a missing file raises EFOpenError.
    EXPECT_THROW(l.LoadFromFile(NameOf("missing.txt")), EFOpenError);
}

namespace {
// Starts at 99 so the test can tell the hook really ran with code page 0.
uint32_t g_seenCodePage = 99;
// The fake ignores the bytes and reports only how many there were, so the test can see the hook
// was used.
std::u16string FakeDecoder(std::string_view bytes, uint32_t codePage) {
    g_seenCodePage = codePage;
    return u"decoded " + AsciiToString(std::to_string(bytes.size()));
}
std::string FakeEncoder(std::u16string_view text, uint32_t codePage) {
    g_seenCodePage = codePage;
    return "E" + std::to_string(text.size());
}
}  // namespace

TEST_F(StringListFiles, EightBitTextGoesThroughTheHooks) {
    // Installing a hook returns the one it replaces, here the library defaults.
    EXPECT_EQ(SetStringListAnsiDecoder(&FakeDecoder), &DecodeAnsiText);
    EXPECT_EQ(SetStringListAnsiEncoder(&FakeEncoder), &EncodeAnsiText);
    WriteFileBytes(PathOf("in.txt"), {'a', 'b', 'c'});
    TStringList l;
    l.LoadFromFile(NameOf("in.txt"));
    EXPECT_EQ(LinesOf(l), (Lines{u"decoded 3"}));
    // With no code page given, the hook receives 0.
    EXPECT_EQ(g_seenCodePage, 0u);
    l.LoadFromFile(NameOf("in.txt"), encAnsi, 1251);
    EXPECT_EQ(g_seenCodePage, 1251u);
    EXPECT_EQ(l.EncodingCodePage(), 1251u);
    l.SaveToFile(NameOf("out.txt"), encAnsi, 1250);
    EXPECT_EQ(g_seenCodePage, 1250u);
    // The list holds "decoded 3", 9 characters plus CRLF, so the fake writes "E11"; encAnsi with
    // this hook adds no BOM.
    EXPECT_EQ(ReadFileBytes(PathOf("out.txt")), (Bytes{'E', '1', '1'}));
    // Passing nullptr puts the default back and returns the fake. This must happen before the test
    // ends, since the hooks are process-wide and later tests expect the default.
    EXPECT_EQ(SetStringListAnsiDecoder(nullptr), &FakeDecoder);
    EXPECT_EQ(SetStringListAnsiEncoder(nullptr), &FakeEncoder);
    l.LoadFromFile(NameOf("in.txt"));
    EXPECT_EQ(LinesOf(l), (Lines{u"abc"}));
}

TEST(AnsiText, EveryByteOfTheDefaultPageRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Code page 0 selects the default page. All 256 bytes decode to one character each and
    // re-encode to the same bytes.
    const std::u16string text = DecodeAnsiText(all, 0);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x8A], u'\u0160');
    EXPECT_EQ(text[0x9F], u'\u0178');
    EXPECT_EQ(text[0xE9], u'\u00E9');
    EXPECT_EQ(EncodeAnsiText(text, 0), all);
    // Characters the page cannot hold become '?', and the surrogate pair counts as one character,
    // giving the 4 bytes "?x?y".
    EXPECT_EQ(EncodeAnsiText(u"\u03A9x\U0001F600y", 0), "?x?y");
    EXPECT_EQ(DecodeAnsiText("\xC0\xFF", 1251), u"\u0410\u044F");
}

TEST_F(StringListFiles, SaveWritesUtf16WithBom) {
    TStringList l;
    l.AddStrings({u"ab", u"\u00e9"});
    l.SaveToFile(NameOf("out.txt"));
    EXPECT_EQ(ReadFileBytes(PathOf("out.txt")),
              (Bytes{0xFF, 0xFE, 'a', 0, 'b', 0, '\r', 0, '\n', 0, 0xE9, 0, '\r', 0, '\n', 0}));
    TStringList back;
    back.LoadFromFile(NameOf("out.txt"));
    EXPECT_TRUE(back.Equals(l));
}

TEST_F(StringListFiles, SaveInOtherEncodings) {
    struct Case {
        TEncodingKind encoding;
        bool bom;
        Bytes bytes;
    } cases[] = {
        {encUTF8, true, {0xEF, 0xBB, 0xBF, 0xE2, 0x82, 0xAC, '\r', '\n', 'x', '\r', '\n'}},
        {encUTF8, false, {0xE2, 0x82, 0xAC, '\r', '\n', 'x', '\r', '\n'}},
        {encUTF16BE, true, {0xFE, 0xFF, 0x20, 0xAC, 0, '\r', 0, '\n', 0, 'x', 0, '\r', 0, '\n'}},
        {encUTF16LE, false, {0xAC, 0x20, '\r', 0, '\n', 0, 'x', 0, '\r', 0, '\n', 0}},
        {encAnsi, true, {0x80, '\r', '\n', 'x', '\r', '\n'}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.AddStrings({u"\u20ac", u"x"});
        // WriteBOM false leaves out the mark. encAnsi writes none even with it set, so the bytes
        // start with 0x80.
        l.SetWriteBOM(c.bom);
        l.SaveToFile(NameOf("out.txt"), c.encoding);
        EXPECT_EQ(ReadFileBytes(PathOf("out.txt")), c.bytes) << int(c.encoding);
        TStringList back;
        // Reading back with the same encoding must restore the lines whether or not a BOM was
        // written.
        back.LoadFromFile(NameOf("out.txt"), c.encoding);
        EXPECT_TRUE(back.Equals(l)) << int(c.encoding);
    }
}

TEST_F(StringListFiles, SaveReplacesTheFileThroughATemporaryOne) {
    WriteFileBytes(PathOf("out.txt"), Bytes(100000, 'z'));
    TStringList l;
    l.Add(u"new");
    l.SaveToFile(NameOf("out.txt"));
    // 12 bytes is the 2-byte BOM plus "new\r\n" in UTF-16, so nothing of the old 100000 bytes
    // remains.
    EXPECT_EQ(ReadFileBytes(PathOf("out.txt")).size(), 2u + 10u);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++files;
    }
    // Only the target file is left; no temporary file remains beside it.
    EXPECT_EQ(files, 1u);
    // Saving into a missing folder raises EStreamError.
    EXPECT_THROW(l.SaveToFile(NameOf("no/such/folder.txt")), EStreamError);
}

TEST_F(StringListFiles, LoadFromStreamReadsFromThePosition) {
    TMemoryStream m;
    // 14 bytes: "skip" (4), a UTF-8 BOM (3) and "one\ntwo" (7).
    m.WriteBuffer("skip\xEF\xBB\xBFone\ntwo", 14);
    // Reading starts at the current position, so "skip" is never seen and the BOM there is still
    // detected.
    m.SetPosition(4);
    TStringList l;
    l.LoadFromStream(m);
    EXPECT_EQ(LinesOf(l), (Lines{u"one", u"two"}));
    EXPECT_EQ(l.Encoding(), encUTF8);
    TMemoryStream out;
    l.SaveToStream(out);
    // The default save is a 2-byte BOM plus "one\r\ntwo\r\n", 10 UTF-16 units of 2 bytes each: 22
    // bytes.
    EXPECT_EQ(out.Size(), 2 + 2 * 10);
}
