/*
 * Tests the search word lists, which split typed text at slashes into records, keep a typed-text
 * lookup in step with edits, and carry per-record hits, language, words-to-find and auto-lemma
 * flags. TypedOf and Add turn a list and its add results into vectors, so table-driven cases can
 * compare them whole. Later groups cover guarded accessors, hit totals that stop at the int32
 * limits, the planned search count and its yields, and the binary stream form whose entries
 * Utf16Entry builds. The last group covers the text-file form and the debug log, which the
 * SearchItemsFiles fixture reads and writes in a temporary directory made fresh for each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "platform/vcl/Format.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/search/search_items.h"
#include "runtime/search/search_engines.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

using Ints = std::vector<int32_t>;
using Texts = std::vector<std::u16string>;

// Collects each record's typed text in list order by copying it out with GetSWR, so
// order-sensitive expectations see exactly what the list holds.
Texts TypedOf(const TBaseSearchItems& list) {
    Texts out;
    TSearch_word_format_rec r;
    for (int32_t i = 0; i < list.Count(); ++i) {
        list.GetSWR(i, r);
        out.push_back(r.typed_in_text);
    }
    return out;
}

// Returns the indices AddedSearchWords reports; as the cases show, they follow the parts from the
// last typed one back to the first, so "a/b/c" on an empty list yields {0, 1, 2} for c, b, a.
Ints Add(TBaseSearchItems& list, const std::u16string& typed) {
    Ints idx;
    list.AddedSearchWords(typed, idx);
    return idx;
}

// Builds one stream entry as the list writes it: a prefix made by Le32 from the number of UTF-16
// units, then each unit low byte first, so "w" becomes the prefix followed by 'w', 0.
Bytes Utf16Entry(const std::u16string& s) {
    Bytes b = Le32(static_cast<int32_t>(s.size()));
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

// ---- adding ----

struct AddCase {
    const char* name;
    bool search_words;     // a TSearchWordItems, else a TExclusionWordItems
    Texts before;          // typed texts added first
    // Text handed to AddedSearchWords after the before texts are in.
    std::u16string typed;
    // Indices AddedSearchWords reports for typed, in the order it gives them.
    Ints indices;
    // Typed texts of the whole list afterwards, in list order.
    Texts after;
};

TEST(SearchItems, AddingTypedTexts) {
    // A whole typed text that is already held gives {0} on the base list but nothing on
    // TSearchWordItems, while a held part inside a longer text is still returned; texts of only
    // asterisks or spaces add nothing, runs of spaces shrink to one, and a slash at an end does
    // not split.
    const std::vector<AddCase> cases = {
        {"three new words", false, {}, u"a/b/c", {0, 1, 2}, {u"c", u"b", u"a"}},
        {"one already held", false, {u"b"}, u"a/b", {0, 1}, {u"b", u"a"}},
        {"whole text held, base list", false, {u"b"}, u"b", {0}, {u"b"}},
        {"whole text held, search words", true, {u"b"}, u"b", {}, {u"b"}},
        {"held part parsed again", true, {u"b"}, u"b/x", {1, 0}, {u"b", u"x"}},
        {"only asterisks", false, {}, u"**", {}, {}},
        {"only spaces", false, {}, u"   ", {}, {}},
        {"double spaces collapsed", false, {}, u"the  cat", {0}, {u"the cat"}},
        {"slash at the edge kept", false, {}, u"/a", {0}, {u"/a"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Held through the base class so one loop drives both subclasses through the same
        // AddedSearchWords and GetSWR calls.
        std::unique_ptr<TBaseSearchItems> list;
        if (c.search_words)
            list = std::make_unique<TSearchWordItems>(TIgnore_tag_type{}, 0, true);
        else
            list = std::make_unique<TExclusionWordItems>(TIgnore_tag_type{}, 0, true);
        for (const auto& t : c.before) Add(*list, t);
        EXPECT_EQ(Add(*list, c.typed), c.indices);
        EXPECT_EQ(TypedOf(*list), c.after);
    }
}

TEST(SearchItems, NoSplittingKeepsOneWord) {
    // The third constructor argument sets fSplitting_at_slashes, as CreationDefaults checks, so
    // with false the slash stays inside one record.
    TContextWordItems list(TIgnore_tag_type{}, 0, false);
    EXPECT_EQ(Add(list, u"a/b"), Ints{0});
    EXPECT_EQ(TypedOf(list), Texts{u"a/b"});
}

// Each field has its own adder: a plain int language sets the language and
// nothing else.
TEST(SearchItems, AddersSetTheirFieldOfEveryReturnedRecord) {
    // "b" sits at index 0 before the language adder, so "a/b" returns a held and a new record, and
    // both must take language 7 while words-to-find stays 0.
    TTagContextWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"b");
    Ints idx;
    const int language = 7;
    list.AddedSearchWordsWithLanguage(u"a/b", language, idx);
    EXPECT_EQ(list.GetLanguage(0), 7);
    EXPECT_EQ(list.GetLanguage(1), 7);
    EXPECT_EQ(list.GetNToFind(0), 0);
    EXPECT_EQ(list.GetNToFind(1), 0);
    // Each adder touches only the records its text names: "a" at index 1 gets the auto-lemma flag,
    // and later "b" at index 0 gets words-to-find 4 while keeping language 7.
    list.AddedSearchWordsAutoAdded(u"a", true, idx);
    EXPECT_TRUE(list.GetAutoLemmaAdded(1));
    EXPECT_FALSE(list.GetAutoLemmaAdded(0));
    list.AddedSearchWordsToFind(u"b", 4, idx);
    EXPECT_EQ(list.GetNToFind(0), 4);
    EXPECT_EQ(list.GetNToFind(1), 0);
    EXPECT_EQ(list.GetLanguage(0), 7);
}

TEST(SearchItems, IndexOfWithAnotherLanguageAndEnsureContains) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"w");
    TSearch_word_format_rec r;
    list.GetSWR(0, r);
    // IndexOf matches a whole record, language included, so the same text under Langnum 2 is a
    // different record and EnsureContains appends it at index 1 rather than returning 0.
    EXPECT_EQ(list.IndexOf(r), 0);
    EXPECT_EQ(list.EnsureContains(r), 0);
    r.Langnum = 2;
    EXPECT_EQ(list.IndexOf(r), -1);
    EXPECT_EQ(list.EnsureContains(r), 1);
    EXPECT_EQ(list.Count(), 2);
    // TypeInIndexOf compares typed text with case, so "W" is not found.
    EXPECT_EQ(list.TypeInIndexOf(u"w"), 0);
    EXPECT_EQ(list.TypeInIndexOf(u"W"), -1);
}

TEST(SearchItems, LookupFollowsChangesInPlace) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a/b/c");  // c b a
    // Editing typed_in_text through the raw pointer still moves the lookup from "c" to "z"; the
    // MoveToTop, ClearOne and Clear steps that follow check that each shift of positions is
    // reflected too, down to a fresh add after Clear landing at 0.
    list.GetPtr(0)->typed_in_text = u"z";
    EXPECT_EQ(list.TypeInIndexOf(u"c"), -1);
    EXPECT_EQ(list.TypeInIndexOf(u"z"), 0);
    list.MoveToTop(2);  // a z b
    EXPECT_EQ(list.TypeInIndexOf(u"a"), 0);
    list.ClearOne(0);  // z b
    EXPECT_EQ(list.TypeInIndexOf(u"a"), -1);
    EXPECT_EQ(list.TypeInIndexOf(u"b"), 1);
    list.Clear();
    EXPECT_EQ(list.TypeInIndexOf(u"b"), -1);
    EXPECT_EQ(Add(list, u"b"), Ints{0});
}

TEST(SearchItems, InsertAtTopMovesNewWordsUp) {
    struct Case {
        const char* name;
        Texts before;
        std::u16string typed;
        Ints indices;
        Texts after;
    };
    // In the second case the list starts as x, b; parts c and a are new and go to the top in part
    // order while held b keeps its place, now pushed to 3, so the indices are c→0, b→3, a→1.
    const std::vector<Case> cases = {
        {"empty list", {}, u"a/b", {0, 1}, {u"b", u"a"}},
        {"new and held words", {u"x", u"b"}, u"a/b/c", {0, 3, 1}, {u"c", u"a", u"x", u"b"}},
        {"all held", {u"x", u"b"}, u"b", {1}, {u"x", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
        for (const auto& t : c.before) Add(list, t);
        Ints idx;
        list.InsertSearchWordsAtTop(c.typed, true, idx);
        EXPECT_EQ(idx, c.indices);
        EXPECT_EQ(TypedOf(list), c.after);
        // Only the returned indices are checked for the auto-lemma flag, since the call's true
        // argument applies to them.
        for (int32_t i : idx) EXPECT_TRUE(list.GetAutoLemmaAdded(i));
        // Checks that the lookup agrees with every position after the inserts shifted them.
        for (size_t k = 0; k < c.after.size(); ++k)
            EXPECT_EQ(list.TypeInIndexOf(c.after[k]), static_cast<int32_t>(k));
    }
}

TEST(SearchItems, PreCheckedFormatKeepsWildcardsLiteral) {
    struct Case {
        bool pre_checked;
        bool question_mark_kept;
    };
    const std::vector<Case> cases = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pre_checked);
        TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
        // With the flag off, '?' in the typed text is turned into kOneCharCode in search_text;
        // with it on, the '?' stays literal; typed_in_text is the same both ways.
        list.fFormatPreChecked = c.pre_checked;
        ASSERT_EQ(Add(list, u"wa?k"), Ints{0});
        TSearch_word_format_rec r;
        list.GetSWR(0, r);
        EXPECT_EQ(r.typed_in_text, u"wa?k");
        EXPECT_EQ(r.search_text.find(u'?') != std::u16string::npos, c.question_mark_kept);
        EXPECT_EQ(r.search_text.find(kOneCharCode) != std::u16string::npos, !c.question_mark_kept);
    }
}

TEST(SearchItems, CreationDefaults) {
    TSearchWordItems plain;
    // Default construction leaves no specific search word chosen (-1), no splitting and an empty
    // list.
    EXPECT_EQ(plain.process_one_specific_SW_number, -1);
    EXPECT_EQ(plain.fCurrentSearch, 0);
    EXPECT_FALSE(plain.fSplitting_at_slashes);
    EXPECT_EQ(plain.Count(), 0);
    TIgnore_tag_type tags;
    tags.units[0] = u'<';
    tags.units[6] = u'>';
    // The constructor keeps the tag set and LCID as given; GetHasContextWord(-1) raises EListError
    // rather than returning false.
    TSearchWordItems made(tags, 7, true);
    EXPECT_EQ(made.ignore_tags.units[6], u'>');
    EXPECT_EQ(made.fLCID, 7u);
    EXPECT_TRUE(made.fSplitting_at_slashes);
    EXPECT_THROW(made.GetHasContextWord(-1), EListError);
}

// ---- record access ----

TEST(SearchItems, GuardedAccessorsIgnoreBadIndices) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"w");
    // Bad indices are one before the start, exactly Count and well past it. Getters give zero,
    // false, null or an emptied record; PutSWR, IncrementHits, SetSearchFound, ClearOne and
    // MoveToTop do nothing; but the four setters at the end raise EListError.
    for (int32_t bad : {-1, 1, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.GetPtr(bad), nullptr);
        TSearch_word_format_rec r;
        r.typed_in_text = u"x";
        r.hits_found = 3;
        list.GetSWR(bad, r);
        EXPECT_TRUE(r.typed_in_text.empty());
        EXPECT_EQ(r.hits_found, 0);
        list.PutSWR(bad, r);
        list.IncrementHits(bad);
        list.SetSearchFound(bad, true);
        list.ClearOne(bad);
        list.MoveToTop(bad);
        EXPECT_EQ(list.GetHitsFound(bad), 0);
        EXPECT_EQ(list.GetLanguage(bad), 0);
        EXPECT_EQ(list.GetNToFind(bad), 0);
        EXPECT_FALSE(list.GetSearchFound(bad));
        EXPECT_EQ(list.GetSpacesInSW(bad), 0);
        EXPECT_FALSE(list.GetAutoLemmaAdded(bad));
        EXPECT_THROW(list.SetHitsFound(bad, 1), EListError);
        EXPECT_THROW(list.SetNToFind(bad, 1), EListError);
        EXPECT_THROW(list.SetLanguage(bad, 1), EListError);
        EXPECT_THROW(list.SetAutoLemmaAdded(bad, true), EListError);
    }
    // The one held record must come through all those calls unchanged.
    EXPECT_EQ(TypedOf(list), Texts{u"w"});
    EXPECT_EQ(list.GetHitsFound(0), 0);
}

TEST(SearchItems, HitsAndCopies) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a/b/c");
    // SetHits assigns by position and drops the extra value: 4, 5 and 6 go to c, b and a, then
    // IncrementHits(0) makes 5, so the total is 5 + 5 + 6 = 16.
    list.SetHits({4, 5, 6, 7});
    list.IncrementHits(0);
    EXPECT_EQ(list.TotalHits(), 16);
    // Copies follow the requested indices; -1 gives an empty record in its slot rather than
    // shrinking the result.
    const auto copies = list.CopyOfArrayOFSWItems({2, -1, 0});
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].typed_in_text, u"a");
    EXPECT_TRUE(copies[1].typed_in_text.empty());
    EXPECT_EQ(copies[2].hits_found, 5);
    // A shorter vector sets only the first record, leaving 5 and 6, so the total is 1 + 5 + 6 =
    // 12.
    list.SetHits({1});
    EXPECT_EQ(list.TotalHits(), 12);
    list.ClearHits();
    EXPECT_EQ(list.TotalHits(), 0);
}

TEST(SearchItems, HitCountsDoNotWrap) {
    struct Case {
        Ints hits;
        int32_t total;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Totals stop at the int32 limits instead of wrapping: kMax + 1 stays kMax and kMin - 1 stays
    // kMin, while kMax and kMin cancel to -1 and 5 more gives 4 with no limit reached.
    const std::vector<Case> cases = {
        {{kMax, 1, 0}, kMax},
        {{kMin, -1, 0}, kMin},
        {{kMax, kMin, 5}, 4},
    };
    for (const Case& c : cases) {
        TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
        Add(list, u"a/b/c");
        list.SetHits(c.hits);
        EXPECT_EQ(list.TotalHits(), c.total);
    }
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a");
    // A single record's count also stops at the limit: incrementing kMax leaves kMax.
    list.SetHitsFound(0, kMax);
    list.IncrementHits(0);
    EXPECT_EQ(list.GetHitsFound(0), kMax);
}

TEST(SearchItems, ContextWordOnFirstRecordMakesTemporaryContextList) {
    TSearchWordItems list(TIgnore_tag_type{}, 9, true);
    Add(list, u"walk");
    EXPECT_EQ(list.TempContextWords(), nullptr);
    EXPECT_FALSE(list.GetHasContextWord(0));
    TSearchWordItems with_context(TIgnore_tag_type{}, 9, true);
    // A context word in the first record's typed text makes the list build a temporary context
    // list with its LCID, and a temporary engine set for Unicode search words over a non-Unicode
    // buffer; the list without one has neither.
    Add(with_context, u"walk context:=road");
    ASSERT_NE(with_context.TempContextWords(), nullptr);
    EXPECT_EQ(with_context.TempContextWords()->fLCID, 9u);
    EXPECT_TRUE(with_context.HasAnyContextWords);
    EXPECT_EQ(list.TempEngine(), nullptr);
    ASSERT_NE(with_context.TempEngine(), nullptr);
    EXPECT_FALSE(with_context.TempEngine()->fBufferInUnicode);
    EXPECT_TRUE(with_context.TempEngine()->fSearchWordsInUnicode);
    EXPECT_EQ(with_context.TempEngine()->fLCID, 9u);
    // An index past the end gives false here, unlike -1, which raises.
    EXPECT_FALSE(with_context.GetHasContextWord(5));
}

// ---- whole list ----

TEST(SearchItems, AllTypedSearchWordsAsOne) {
    struct Case {
        int words;
        bool limit;
        std::u16string expected;
    };
    // With the limit on, ten words are joined in full, but twelve give only the first ten held
    // (w11 down to w2) plus " etc."; without the limit all twelve appear. The planned count equals
    // the word count in every case.
    const std::vector<Case> cases = {
        {0, true, u""},
        {10, true, u"w9/w8/w7/w6/w5/w4/w3/w2/w1/w0"},
        {12, true, u"w11/w10/w9/w8/w7/w6/w5/w4/w3/w2 etc."},
        {12, false, u"w11/w10/w9/w8/w7/w6/w5/w4/w3/w2/w1/w0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
        std::u16string typed;
        for (int k = 0; k < c.words; ++k) {
            if (k) typed += u'/';
            typed += u"w" + IntToStr(k);
        }
        Add(list, typed);
        EXPECT_EQ(list.AllTypedSearchWordsAsOne(c.limit), c.expected);
        EXPECT_EQ(list.SearchesPlannedCount(), c.words);
    }
}

// The planned count is that of the typed texts joined and split, where a
// typed text's own slashes, quotes, spaces and empty ends meet the joining
// slashes.
TEST(SearchItems, SearchesPlannedCountIsThatOfTheJoinedTexts) {
    const std::vector<Texts> lists = {
        {},
        {u""},
        {u"", u""},
        {u"", u"", u""},
        {u"", u"a"},
        {u"a", u""},
        {u"a\"", u"b"},
        {u"a", u"\"b"},
        {u"a/", u"b"},
        {u"a", u"/b"},
        {u"/", u"/", u"/"},
        {u"a/b", u"c", u"\"/\""},
        {u"x\"/\"y", u"z"},
        {u"a  ", u"  b", u" / "},
        {u"w1", u"w2", u"w3", u"w4"},
    };
    for (const bool splitting : {true, false}) {
        for (const Texts& typed : lists) {
            // AddOneSW stores each text as one record without parsing, so lone quotes, empty
            // strings and edge slashes reach the joining step untouched; the expected count comes
            // from parsing the joined text again with TypeInParts.
            TExclusionWordItems list(TIgnore_tag_type{}, 0, splitting);
            for (const std::u16string& t : typed) {
                TSearch_word_format_rec rec;
                rec.typed_in_text = t;
                list.AddOneSW(rec);
            }
            SCOPED_TRACE(UTF8Encode(list.AllTypedSearchWordsAsOne(false)) + (splitting ? " split" : " whole"));
            EXPECT_EQ(list.SearchesPlannedCount(), list.TypeInParts(list.AllTypedSearchWordsAsOne(false))->Count());
        }
    }
}

namespace planned_stop {
// Counts yield calls; stop_at 0 never matches, because the count is already 1 after the first
// yield.
int yields = 0;
int stop_at = 0;
void CountAndStop(void*) {
    // Setting panic_stop_asap is what asks SearchesPlannedCount to stop early.
    if (++yields == stop_at) panic_mode = panic_stop_asap;
}
}  // namespace planned_stop

// The count yields once per unit of the joined texts, and a stop ends it at
// the yield that sees it.
TEST(SearchItems, SearchesPlannedCountYieldsPerUnitAndStops) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    for (int k = 0; k < 1000; ++k) {
        TSearch_word_format_rec rec;
        // Each text from "w1000" to "w1999" is five units, so the joined text has 1000 × 5 units
        // plus 999 slashes, giving the 5999 yields expected below.
        rec.typed_in_text = u"w" + IntToStr(1000 + k);  // five units
        list.AddOneSW(rec);
    }
    // The yield hook and panic_mode are globals, so both are restored at the end to keep later
    // tests unaffected.
    const TYieldProcessProc saved = AYieldProcessProc;
    AYieldProcessProc = {planned_stop::CountAndStop, nullptr};
    planned_stop::yields = 0;
    planned_stop::stop_at = 0;
    EXPECT_EQ(list.SearchesPlannedCount(), 1000);
    EXPECT_EQ(planned_stop::yields, 1000 * 5 + 999);
    planned_stop::yields = 0;
    // Stopping at the 2000th yield must end the count there, with no yields after it and fewer
    // than all 1000 searches counted.
    planned_stop::stop_at = 2000;
    EXPECT_LT(list.SearchesPlannedCount(), 1000);
    EXPECT_EQ(planned_stop::yields, 2000);
    panic_mode = panic_no_panic;
    AYieldProcessProc = saved;
}

TEST(SearchItems, PlainSearchWordsAndStringLists) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    // The stored order is "==Cat==" then "*wa?k". The double equals become a case-sensitive seek
    // of "Cat"; the leading asterisk drops the left bound; '?' stays in the seek text; n_wanted is
    // 1.
    Add(list, u"*wa?k/==Cat==");
    TSimpleSearchlist& plain = list.ComputePlainSearchWords();
    ASSERT_EQ(plain.Count(), 2);
    EXPECT_EQ(plain.GetAValue(0).seek, u"Cat");
    EXPECT_TRUE(plain.GetAValue(0).flags.Contains(myCaseIsSensitive));
    EXPECT_EQ(plain.GetAValue(1).seek, u"wa?k");
    EXPECT_FALSE(plain.GetAValue(1).flags.Contains(myLeftBounded));
    EXPECT_EQ(plain.GetAValue(1).n_wanted, 1);
    auto typed = list.TypedInWordsAsStringlist();
    ASSERT_EQ(typed->Count(), 2);
    EXPECT_EQ((*typed)[0], u"==Cat==");
    // The double space makes no extra part, so "a  b/c" is two parts.
    EXPECT_EQ(list.TypeInParts(u"a  b/c")->Count(), 2);
}

// ---- stream form ----

TEST(SearchItems, StreamRoundTripKeepsHitsAndLanguage) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a/b");
    list.SetHitsFound(0, 5);
    list.SetLanguage(1, 3);
    TMemoryStream m;
    ASSERT_TRUE(list.SaveToStream(m));
    // The bytes are the record count, then one entry per record in list order, holding typed text,
    // hits and language joined by tabs.
    EXPECT_EQ(BytesOf(m), Concat({Le32(2), Utf16Entry(u"b\t5\t0"), Utf16Entry(u"a\t0\t3")}));
    m.SetPosition(0);
    // Read back into another subclass, since the checked bytes hold no class marker.
    TSearchWordItems back(TIgnore_tag_type{}, 0, true);
    ASSERT_TRUE(back.ReadFromStream(m));
    EXPECT_EQ(TypedOf(back), (Texts{u"b", u"a"}));
    EXPECT_EQ(back.GetHitsFound(0), 5);
    EXPECT_EQ(back.GetLanguage(1), 3);
}

TEST(SearchItems, TypedTextsWithTabsKeepTheirNumbersThroughTheStream) {
    // Tabs at the start, in the middle and at the end of typed texts.
    const Texts words = {u"\tcat", u"house\t12", u"house\t7", u"dog\t", u"a\tb\tc", u"plain"};
    // Each text adds one record, as checked below, and the numbers appended on save must still be
    // told apart from tabs inside the typed text.
    TSearchWordItems list(TIgnore_tag_type{}, 0, true);
    for (const std::u16string& w : words) Add(list, w);
    ASSERT_EQ(TypedOf(list).size(), words.size());
    // Distinct hits and language per record make a misread field show up at its index.
    for (int32_t i = 0; i < list.Count(); ++i) {
        list.SetHitsFound(i, 10 + i);
        list.SetLanguage(i, static_cast<int16_t>(i + 1));
    }
    TMemoryStream m;
    ASSERT_TRUE(list.SaveToStream(m));
    m.SetPosition(0);
    TSearchWordItems back(TIgnore_tag_type{}, 0, true);
    ASSERT_TRUE(back.ReadFromStream(m));
    ASSERT_EQ(TypedOf(back), TypedOf(list));
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(back.GetHitsFound(i), 10 + i) << i;
        EXPECT_EQ(back.GetLanguage(i), i + 1) << i;
    }
}

struct StreamCase {
    const char* name;
    Bytes bytes;
    bool ok;
    Texts typed;
    Ints hits;
    Ints langs;
};

TEST(SearchItems, ReadingStreams) {
    // 6000 units, more than the reader accepts for one string.
    const std::u16string too_long(6000, u'x');
    // A count of -1 or 0 is an empty success, and an entry with one tab or a field that fails to
    // convert gives 0 for both numbers. An over-limit string, a count beyond the entries or a
    // string shorter than its prefix make the read false, but entries read before the failure stay
    // in the list.
    const std::vector<StreamCase> cases = {
        {"count -1", Le32(-1), true, {}, {}, {}},
        {"count 0", Le32(0), true, {}, {}, {}},
        {"no count", Bytes{1, 0}, false, {}, {}, {}},
        {"entry without tabs", Concat({Le32(1), Utf16Entry(u"w")}), true, {u"w"}, {0}, {0}},
        {"entry with numbers", Concat({Le32(1), Utf16Entry(u"w\t5\t3")}), true, {u"w"}, {5}, {3}},
        {"one tab only", Concat({Le32(1), Utf16Entry(u"w\t5")}), true, {u"w"}, {0}, {0}},
        {"numbers not converting", Concat({Le32(1), Utf16Entry(u"w\tx\t99999")}), true, {u"w"},
         {0}, {0}},
        {"over-limit string", Concat({Le32(3), Utf16Entry(u"a\t1\t1"), Utf16Entry(too_long)}),
         false, {u"a"}, {1}, {1}},
        {"count beyond the entries", Concat({Le32(0x7FFFFFFF), Utf16Entry(u"a")}), false, {u"a"},
         {0}, {0}},
        {"short string", Concat({Le32(1), Le32(4), Bytes{'a', 0}}), false, {}, {}, {}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream m;
        Fill(m, c.bytes);
        // A fresh list for each case, so entries from earlier cases don't leak in.
        TContextWordItems list(TIgnore_tag_type{}, 0, true);
        EXPECT_EQ(list.ReadFromStream(m), c.ok);
        EXPECT_EQ(TypedOf(list), c.typed);
        Ints hits, langs;
        for (int32_t i = 0; i < list.Count(); ++i) {
            hits.push_back(list.GetHitsFound(i));
            langs.push_back(list.GetLanguage(i));
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(langs, c.langs);
    }
}

TEST(SearchItems, ReadingAddsToWhatIsHeld) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a");
    TMemoryStream m;
    Fill(m, Concat({Le32(2), Utf16Entry(u"a\t2\t1"), Utf16Entry(u"b")}));
    // Reading an entry whose text is already held updates that record, setting its hits to 2,
    // instead of adding a duplicate.
    ASSERT_TRUE(list.ReadFromStream(m));
    EXPECT_EQ(TypedOf(list), (Texts{u"a", u"b"}));
    EXPECT_EQ(list.GetHitsFound(0), 2);
}

TEST(SearchItems, SavingToAFullStreamGivesFalse) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"abc");
    // The count and one entry for "abc" need more bytes than this stream takes, so the save
    // returns false instead of raising.
    CappedStream capped(6);
    EXPECT_FALSE(list.SaveToStream(capped));
}

// ---- text-file form ----

class SearchItemsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name holds the process id and test name, so concurrent runs and tests do
        // not share files; leftovers are removed before it is made.
        dir_ = fs::temp_directory_path() /
               ("cv_search_items_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes as given and returns the path in the form LoadFromFile takes.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return FromPath(dir_ / name);
    }
    std::string Read(const std::u16string& name) const {
        std::ifstream in(fs::path(std::u16string(name)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(SearchItemsFiles, LoadFromFile) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        Texts typed;
        bool binary = false;  // refused, the list as it was
    };
    // Each list starts holding "old". A successful load replaces it and gives every record the
    // words-to-find argument 3. A load that finds no search word empties the list and returns
    // false. A file judged binary raises EReadError and leaves the list and fFrom_a_file as they
    // were. The UTF-16 line "a/b" still splits into b, a, and 8-bit text is read with 0xE9 as é.
    const std::vector<Case> cases = {
        {"UTF-16 with mark", std::string("\xFF\xFE" "a\0/\0b\0\r\0\n\0\xE9\0", 14), true,
         {u"b", u"a", u"\u00E9"}},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n\r\nwalk\r\n", true, {u"caf\u00E9", u"walk"}},
        {"8-bit", "caf\xE9!\nx\n", true, {u"caf\u00E9!", u"x"}},
        {"all lines empty", "\r\n\r\n\n", false, {}},
        {"only asterisks", "**\r\n", false, {}},
        // The head of a saved word list: its first byte alone is no search word.
        {"binary", std::string("%\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0BWord List32\0\0", 30), false, {u"old"}, true},
        {"UTF-8 with a NUL byte", std::string("caf\xC3\xA9\r\nx\0y\r\n", 12), false, {u"old"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
        Add(list, u"old");
        list.fFrom_a_file = true;
        if (c.binary) {
            EXPECT_THROW(list.LoadFromFile(Write("words.txt", c.bytes), 3), EReadError);
            EXPECT_TRUE(list.fFrom_a_file);
            EXPECT_EQ(TypedOf(list), c.typed);
            continue;
        }
        EXPECT_EQ(list.LoadFromFile(Write("words.txt", c.bytes), 3), c.ok);
        // fFrom_a_file ends true only after a successful load, though it is set beforehand.
        EXPECT_EQ(list.fFrom_a_file, c.ok);
        EXPECT_EQ(TypedOf(list), c.typed);
        for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetNToFind(i), 3);
    }
}

TEST_F(SearchItemsFiles, SaveThenLoad) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"a/\u00E9");
    const std::u16string name = FromPath(dir_ / "saved.txt");
    ASSERT_TRUE(list.SaveToFile(name));
    // The saved file starts with FF FE, then holds each typed text in list order followed by CR
    // LF; "a/é" was held as é, a.
    EXPECT_EQ(Read(name), std::string("\xFF\xFE\xE9\0\r\0\n\0a\0\r\0\n\0", 14));
    TExclusionWordItems back(TIgnore_tag_type{}, 0, true);
    ASSERT_TRUE(back.LoadFromFile(name, 0));
    EXPECT_EQ(TypedOf(back), TypedOf(list));

    TExclusionWordItems empty(TIgnore_tag_type{}, 0, true);
    ASSERT_TRUE(empty.SaveToFile(name));
    // An empty list still writes the two-byte mark alone and counts as a successful save.
    EXPECT_EQ(Read(name), std::string("\xFF\xFE"));
}

TEST_F(SearchItemsFiles, DebugLogNamesEachPartAndItsSearchText) {
    // Logging is set up and torn down around the single add, with keeping_log on only for it.
    logging_utilities_initialization();
    SetLogFilename(FromPath(dir_ / "debug.log"));
    keeping_log = true;
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    Add(list, u"x/**");
    keeping_log = false;
    logging_utilities_finalization();
    const std::string bytes = Read(FromPath(dir_ / "debug.log"));
    std::u16string text;
    // Skips the first two bytes and rebuilds UTF-16 units from each following pair, low byte
    // first.
    for (size_t k = 2; k + 1 < bytes.size(); k += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[k]) |
                                      (static_cast<uint8_t>(bytes[k + 1]) << 8));
    // "**" is logged with an empty search text, and since parts are handled from the last typed
    // back, it appears before "x".
    const size_t stars = text.find(u"\"**\" = \"\"");
    const size_t x = text.find(u"\"x\" = \"");
    ASSERT_NE(stars, std::u16string::npos);
    ASSERT_NE(x, std::u16string::npos);
    EXPECT_LT(stars, x);
}

TEST_F(SearchItemsFiles, MissingFileRaises) {
    TExclusionWordItems list(TIgnore_tag_type{}, 0, true);
    // A missing file raises EStreamError rather than returning false.
    EXPECT_THROW(list.LoadFromFile(FromPath(dir_ / "none.txt"), 0), EStreamError);
}

}  // namespace
