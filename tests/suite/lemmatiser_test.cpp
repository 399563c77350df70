/*
 * Checks the lemmatiser's lists, kept per tool and per kind (stop, lemma and match): loading from
 * text files in several encodings, lookup that ignores case by the list's locale, traversal with
 * position and total, and the load report. It also checks progress and yield steps, cancellation
 * and calls that re-enter the lemmatiser. The fixture initialises the module before each test and
 * finalises it after, and it clears the global cancel flag and the yield hook, which several tests
 * set. The helpers wrap LoadedOne, FoundInTheList and the Traverse…Doing calls for tt_wordlist.
 */
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/lemma_list_texts.h"
#include "tests/runtime/useful_test_support.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::MarkedUtf16Bytes;
using testing_support::WriteFileBytes;
using testing_support::YieldCounter;

constexpr LCID kEnglish = 0x0409;
// Turkish is used because its upper case of i is the dotted İ; see
// KeysAreUpperCasedByTheListsLocale.
constexpr LCID kTurkish = 0x041F;

// Puts EF BB BF in front when mark is set, then the UTF-8 form of text.
Bytes Utf8Bytes(const std::u16string& text, bool mark) {
    Bytes b;
    if (mark) b = {0xEF, 0xBB, 0xBF};
    const std::string s = UTF8Encode(text);
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// One pair as reported by TraverseLemmasDoing, with its 1-based position and the total count; the
// defaulted == lets whole traversals be compared as vectors.
struct Pair {
    std::u16string form, headword;
    int32_t position, total;
    bool operator==(const Pair&) const = default;
};

class LemmatiserTest : public testing_support::TempFolderTest {
protected:
    LemmatiserTest() : TempFolderTest("lemmatiser_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        CV7CorvaneLemmatiser_initialization();
        panic_mode = panic_no_panic;
    }
    // The cancel flag and the yield hook are cleared because tests set both, and a leftover
    // panic_stop_asap or hook would stop loads and traversals in the next test.
    void TearDown() override {
        CV7CorvaneLemmatiser_finalization();
        panic_mode = panic_no_panic;
        AYieldProcessProc = {};
        TempFolderTest::TearDown();
    }

    // Writes the bytes into the temp folder and returns the file's name in the form the loader
    // takes.
    std::u16string Write(const std::string& name, const Bytes& bytes) {
        WriteFileBytes(PathOf(name), bytes);
        return NameOf(name);
    }
    // Loads one list into tt_wordlist; the tests expect -1 on success and 0 on any failure, with
    // the reason found through LemmatiserLoadReport.
    int16_t Load(const std::u16string& file, uint8_t option, LCID locale = kEnglish,
                 const TLemmatiserNLinesEvent& n_lines = {}, const TLemmatiserLineEvent& line = {}) {
        return LoadedOne(tt_wordlist, file.c_str(), option, n_lines, line, locale, 0, 0);
    }
    static std::u16string Found(std::u16string_view word, uint8_t option) {
        const char16_t* p = FoundInTheList(tt_wordlist, word, option);
        return p ? std::u16string(p) : u"<none>";
    }
    // Also checks that every stop word comes back as wide text without affixes.
    static std::vector<std::u16string> Stops(uint8_t tool = tt_wordlist) {
        std::vector<std::u16string> words;
        TraverseStopsDoing(tool, [&](const char16_t* w, bool wide, bool affixes, int32_t, int32_t) {
            EXPECT_TRUE(wide);
            EXPECT_FALSE(affixes);
            words.emplace_back(w);
        });
        return words;
    }
    static std::vector<Pair> Lemmas() {
        std::vector<Pair> pairs;
        TraverseLemmasDoing(tt_wordlist, [&](const TLemmaFormAndHeadword& p, bool, bool,
                                             int32_t position, int32_t total) {
            pairs.push_back({p.form, p.headword, position, total});
        });
        return pairs;
    }
};

// The file has 6 lines: a // comment, a blank line, then The, and, the, AND. The comment and blank
// line are skipped, the blanks around The are trimmed, and the and AND repeat earlier words
// ignoring case. That gives 2 entries and 2 duplicates, and the first spelling is the one kept.
TEST_F(LemmatiserTest, StopListIsSearchedIgnoringCaseAndTraversedOnce) {
    const auto file = Write("stop.txt", Utf8Bytes(u"// articles\r\n\r\n  The \nand\r\nthe\nAND\n", false));
    EXPECT_EQ(Load(file, as_stop), -1);
    EXPECT_TRUE(IsLoadedOne(tt_wordlist, as_stop));
    const TLemmatiserLoadReport r = LemmatiserLoadReport(tt_wordlist, as_stop);
    EXPECT_EQ(r.result, llr_loaded);
    // The line count includes the comment and the blank line.
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.entries, 2);
    EXPECT_EQ(r.duplicates, 2);

    // Lookup ignores case and returns the stored spelling.
    EXPECT_EQ(Found(u"THE", as_stop), u"The");
    EXPECT_EQ(Found(u"the", as_stop), u"The");
    EXPECT_EQ(Found(u"cat", as_stop), u"<none>");
    EXPECT_EQ(Found(u"", as_stop), u"<none>");
    EXPECT_NE(FoundInTheList(tt_wordlist, "And", 0, as_stop), nullptr);  // 8-bit word
    EXPECT_NE(FoundInTheList(tt_wordlist, u"and", 1, as_stop), nullptr);
    // A null word finds nothing.
    EXPECT_EQ(FoundInTheList(tt_wordlist, nullptr, 1, as_stop), nullptr);
    // Only that tool and kind hold the list.
    EXPECT_EQ(FoundInTheList(tt_kwicker, u"the", as_stop), nullptr);
    EXPECT_EQ(FoundInTheList(tt_wordlist, u"the", as_match), nullptr);

    std::vector<std::pair<int32_t, int32_t>> positions;
    // The callback gets a 1-based position and the total, and the call returns the number of words
    // visited.
    EXPECT_EQ(TraverseStopsDoing(tt_wordlist,
                                 [&](const char16_t*, bool, bool, int32_t p, int32_t t) {
                                     positions.emplace_back(p, t);
                                 }),
              2);
    EXPECT_EQ(positions, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(Stops(), (std::vector<std::u16string>{u"The", u"and"}));
}

// Each line is a headword, an arrow, then forms separated by commas with optional blanks. go gets
// goes, went and gone, and be gets is and am, giving 5 pairs numbered 1 to 5 across both
// headwords; the file is UTF-16 LE with a mark.
TEST_F(LemmatiserTest, LemmaListGivesHeadwordsAndEveryPairOnce) {
    const auto file = Write("lemmas.txt", MarkedUtf16Bytes(u"go -> goes, went,gone\r\nbe -> is, am\r\n", false));
    EXPECT_EQ(Load(file, as_lemma), -1);
    EXPECT_EQ(Found(u"WENT", as_lemma), u"go");
    EXPECT_EQ(Found(u"Go", as_lemma), u"go");  // a headword finds itself
    EXPECT_EQ(Found(u"am", as_lemma), u"be");
    EXPECT_EQ(Found(u"was", as_lemma), u"<none>");
    // The answer is the stored headword, the same text every time.
    EXPECT_EQ(FoundInTheList(tt_wordlist, u"goes", as_lemma),
              FoundInTheList(tt_wordlist, u"gone", as_lemma));

    // Headwords are not listed as pairs of their own, and pairs come in file order.
    EXPECT_EQ(Lemmas(), (std::vector<Pair>{{u"goes", u"go", 1, 5},
                                           {u"went", u"go", 2, 5},
                                           {u"gone", u"go", 3, 5},
                                           {u"is", u"be", 4, 5},
                                           {u"am", u"be", 5, 5}}));
    // Other kinds have nothing to traverse.
    EXPECT_EQ(TraverseStopsDoing(tt_wordlist, [](const char16_t*, bool, bool, int32_t, int32_t) {}), 0);
    EXPECT_EQ(TraverseMatchesDoing(tt_wordlist, [](const char16_t*, bool, bool, int32_t, int32_t) {}), 0);
}

// The same two words must load the same way in UTF-8 with and without a mark, and in UTF-16 in
// both byte orders; each load replaces the previous list, so exactly 2 words remain.
TEST_F(LemmatiserTest, AcceptedEncodingsAllReadTheSameList) {
    const std::u16string text = u"\u00E9t\u00E9\r\nStra\u00DFe\r\n";
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"utf8", Utf8Bytes(text, false)},
        {"utf8_marked", Utf8Bytes(text, true)},
        {"utf16le", MarkedUtf16Bytes(text, false)},
        {"utf16be", MarkedUtf16Bytes(text, true)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(Write(name + ".txt", bytes), as_stop), -1);
        // Upper-casing maps é to É but leaves ß as one character, so the key for Straße is STRAßE,
        // not STRASSE.
        EXPECT_EQ(Found(u"\u00C9T\u00C9", as_stop), u"\u00E9t\u00E9");
        EXPECT_EQ(Found(u"STRA\u00DFE", as_stop), u"Stra\u00DFe");
        EXPECT_EQ(Stops().size(), 2u);
    }
}

TEST_F(LemmatiserTest, KeysAreUpperCasedByTheListsLocale) {
    // Under Turkish rules i upper-cases to İ, so only İSTANBUL finds the word. Loading the same
    // file again as English makes the key ISTANBUL, showing that the load building the list sets
    // its locale.
    const auto file = Write("tr.txt", Utf8Bytes(u"istanbul\n", false));
    ASSERT_EQ(Load(file, as_stop, kTurkish), -1);
    EXPECT_EQ(Found(u"\u0130STANBUL", as_stop), u"istanbul");
    EXPECT_EQ(Found(u"ISTANBUL", as_stop), u"<none>");
    ASSERT_EQ(Load(file, as_stop, kEnglish), -1);
    EXPECT_EQ(Found(u"ISTANBUL", as_stop), u"istanbul");
}

// Each bad file gets its own result code. The byte E9 without a mark is not valid UTF-8 and is
// refused rather than read in some 8-bit code page. A UTF-16 file with an odd byte count or a zero
// character is refused, and a file holding only a mark counts as empty.
TEST_F(LemmatiserTest, BadFilesLeaveTheListUnloaded) {
    const std::u16string folder = NameOf("");
    struct Case {
        const char* what;
        std::u16string file;
        TLemmatiserLoadResult result;
    };
    const std::vector<Case> cases = {
        {"no name", u"", llr_no_file_name},
        {"missing", NameOf("missing.txt"), llr_cannot_read},
        {"a folder", folder, llr_cannot_read},
        {"empty", Write("empty.txt", {}), llr_empty_file},
        {"mark alone", Write("mark.txt", {0xFF, 0xFE}), llr_empty_file},
        {"latin-1", Write("latin1.txt", {'c', 'a', 'f', 0xE9, '\n'}), llr_unreadable_encoding},
        {"malformed utf-8", Write("bad8.txt", {0xEF, 0xBB, 0xBF, 'a', 0xC3, '\n'}),
         llr_unreadable_encoding},
        {"odd utf-16", Write("odd16.txt", {0xFF, 0xFE, 'a', 0, 'b'}), llr_unreadable_encoding},
        {"zero character", Write("zero.txt", MarkedUtf16Bytes(std::u16string(u"a\0b\n", 4), false)),
         llr_unreadable_encoding},
        {"comments only", Write("comments.txt", Utf8Bytes(u"// none\n\n   \n", false)), llr_no_entries},
    };
    const auto good = Write("good.txt", Utf8Bytes(u"the\n", false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good list is loaded first so each case can show that the failed load also removes it.
        ASSERT_EQ(Load(good, as_stop), -1);
        // A failed load also drops the list loaded before.
        EXPECT_EQ(Load(c.file, as_stop), 0);
        EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_stop).result, c.result);
        EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_stop));
        EXPECT_EQ(Found(u"the", as_stop), u"<none>");
        EXPECT_TRUE(Stops().empty());
    }
    // A null name is treated the same as an empty one.
    EXPECT_EQ(LoadedOne(tt_wordlist, nullptr, as_stop, {}, {}, kEnglish), 0);
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_stop).result, llr_no_file_name);
}

TEST_F(LemmatiserTest, NothingIsLoadedAtFirstAndAfterUnloading) {
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_lemma));
    // Before any load the report says llr_not_tried.
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_lemma).result, llr_not_tried);
    EXPECT_EQ(Found(u"go", as_lemma), u"<none>");
    EXPECT_TRUE(Lemmas().empty());

    ASSERT_EQ(Load(Write("l.txt", Utf8Bytes(u"go -> went\n", false)), as_lemma), -1);
    // UnloadOne removes the list, so neither lookups nor traversal see it.
    UnloadOne(tt_wordlist, as_lemma);
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_lemma));
    EXPECT_EQ(Found(u"went", as_lemma), u"<none>");
    EXPECT_TRUE(Lemmas().empty());
}

TEST_F(LemmatiserTest, OptionTopBitIsIgnoredAndBadToolsOrKindsAreRefused) {
    const auto file = Write("stop.txt", Utf8Bytes(u"the\n", false));
    // 130 is 128 plus 2; with the top bit cleared it acts as as_stop, both for loading and for
    // lookup.
    EXPECT_EQ(Load(file, 130), -1);
    EXPECT_TRUE(IsLoadedOne(tt_wordlist, as_stop));
    EXPECT_EQ(Found(u"the", 130), u"the");

    // kToolCount is one past the last tool and 4 is not a kind; both are refused with
    // llr_bad_arguments, and lookups and traversals with them find nothing.
    EXPECT_EQ(LoadedOne(kToolCount, file.c_str(), as_stop, {}, {}, kEnglish), 0);
    EXPECT_EQ(LoadedOne(tt_wordlist, file.c_str(), 4, {}, {}, kEnglish), 0);
    EXPECT_EQ(LemmatiserLoadReport(kToolCount, as_stop).result, llr_bad_arguments);
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, 4).result, llr_bad_arguments);
    EXPECT_EQ(FoundInTheList(kToolCount, u"the", as_stop), nullptr);
    EXPECT_EQ(FoundInTheList(tt_wordlist, u"the", 4), nullptr);
    EXPECT_EQ(TraverseStopsDoing(kToolCount, [](const char16_t*, bool, bool, int32_t, int32_t) {}), 0);
    CancelOne(kToolCount, 200);  // harmless
}

// The comments in the text give the rule for each line. A word belongs to the first headword that
// claims it, and a repeated headword merges its new forms. Lines with no headword, two arrows, no
// arrow or no forms are dropped. The 300-character word is expected to be dropped both as a form
// and as a headword, and the line of 100000 commas gives no forms.
TEST_F(LemmatiserTest, LemmaLinesFollowTheFirstLemmaThatNamesAWord) {
    const std::u16string long_word(300, u'x');
    std::u16string text =
        u"go -> goes, went\n"
        u"be -> is, are\n"
        u"go -> gone, goes\n"     // merged: gone added, goes already listed
        u"do -> went, did\n"      // went belongs to go
        u"is -> isn't\n"          // headword is a form of be: skipped
        u"->\n"                   // no headword
        u"a -> b -> c\n"          // two arrows
        u"run\n"                  // no arrow
        u"walk ->  , ,\n"         // no forms: not kept
        u"see -> SEE, saw\n"      // its own headword is no form
        u"big -> " + long_word + u", bigger\n" +
        long_word + u" -> y\n"
        u"huge -> " + std::u16string(100000, u',') + u"\n";
    ASSERT_EQ(Load(Write("lemmas.txt", Utf8Bytes(text, true)), as_lemma), -1);
    const TLemmatiserLoadReport r = LemmatiserLoadReport(tt_wordlist, as_lemma);
    EXPECT_EQ(r.entries, 5);  // go, be, do, see, big
    // The 8 forms are exactly the 8 pairs listed by the traversal below.
    EXPECT_EQ(r.forms, 8);
    EXPECT_EQ(r.duplicates, 3);
    // The second go line is the one merge.
    EXPECT_EQ(r.merged_headwords, 1);
    EXPECT_EQ(r.skipped, 8);

    const std::vector<std::pair<std::u16string, std::u16string>> lookups = {
        {u"went", u"go"}, {u"GONE", u"go"}, {u"did", u"do"},       {u"is", u"be"},
        {u"saw", u"see"}, {u"see", u"see"}, {u"bigger", u"big"},   {u"isn't", u"<none>"},
        {u"walk", u"<none>"}, {u"b", u"<none>"}, {u"run", u"<none>"}, {long_word, u"<none>"},
    };
    // see finds itself as a headword although SEE was not stored as its form; isn't is unknown
    // because its line was skipped.
    for (const auto& [word, headword] : lookups) EXPECT_EQ(Found(word, as_lemma), headword) << UTF8Encode(word);

    std::vector<std::u16string> seen;
    for (const Pair& p : Lemmas()) seen.push_back(p.form + u">" + p.headword);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"goes>go", u"went>go", u"gone>go", u"is>be", u"are>be",
                                                 u"did>do", u"saw>see", u"bigger>big"}));
}

TEST_F(LemmatiserTest, MatchListKeepsPatternsAsWrittenAndFindsPlainWords) {
    // *ING and *ing are both kept, while cat repeats Cat ignoring case, so the two duplicates are
    // the second *ing and cat; # is kept as a pattern, not read as a comment.
    const auto file = Write("match.txt", Utf8Bytes(u"*ING\n*ing\n*ing\nCat\ncat\n#\nun*\n", false));
    ASSERT_EQ(Load(file, as_match), -1);
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_match).duplicates, 2);
    std::vector<std::u16string> patterns;
    EXPECT_EQ(TraverseMatchesDoing(tt_wordlist,
                                   [&](const char16_t* w, bool, bool, int32_t, int32_t) {
                                       patterns.emplace_back(w);
                                   }),
              5);
    EXPECT_EQ(patterns, (std::vector<std::u16string>{u"*ING", u"*ing", u"Cat", u"#", u"un*"}));
    EXPECT_EQ(Found(u"CAT", as_match), u"Cat");
    // Lookup finds plain words only; a pattern's own text is not found.
    EXPECT_EQ(Found(u"*ing", as_match), u"<none>");
}

// With 600 lines, the line-count callback runs once before reading, with 600 and the file name.
// The progress callback runs every 256 lines and once at the end: 256, 512, 600.
TEST_F(LemmatiserTest, LoadAnnouncesLinesAndReportsProgressInSteps) {
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += u"w" + AsciiToString(std::to_string(i)) + u"\n";
    const auto file = Write("many.txt", Utf8Bytes(text, false));
    std::vector<std::pair<int32_t, std::u16string>> announced;
    std::vector<int32_t> lines;
    ASSERT_EQ(Load(file, as_stop, kEnglish,
                   [&](int32_t n, const char16_t* name) { announced.emplace_back(n, name); },
                   [&](int32_t line) { lines.push_back(line); }),
              -1);
    EXPECT_EQ(announced, (std::vector<std::pair<int32_t, std::u16string>>{{600, file}}));
    EXPECT_EQ(lines, (std::vector<int32_t>{256, 512, 600}));

    // Without a progress callback the loader yields at the same points.
    YieldCounter yields;
    ASSERT_EQ(Load(file, as_stop), -1);
    // Three yields, matching the three progress points.
    EXPECT_EQ(yields.calls, 3);
}

// 1000 lemma lines, so a load passes the progress points at 256 and 512 before it finishes.
TEST_F(LemmatiserTest, LoadStopsWhenCancelled) {
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += u"go" + AsciiToString(std::to_string(i)) + u" -> f" +
                                           AsciiToString(std::to_string(i)) + u"\n";
    const auto file = Write("lemmas.txt", Utf8Bytes(text, false));

    // A cancel request before the load does not reach it.
    CancelOne(tt_wordlist, as_lemma);
    // The earlier request is expected to be cleared when the load starts.
    ASSERT_EQ(Load(file, as_lemma), -1);

    // From the progress callback, as the host's progress handler asks.
    EXPECT_EQ(Load(file, as_lemma, kEnglish, {},
                   [](int32_t line) {
                       // Cancels at the second progress point.
                       if (line == 512) CancelOne(tt_wordlist, as_lemma);
                   }),
              0);
    TLemmatiserLoadReport r = LemmatiserLoadReport(tt_wordlist, as_lemma);
    EXPECT_EQ(r.result, llr_cancelled);
    // Reading stops right after the cancelling callback, so lines_read is 512 and the partly built
    // list is not kept.
    EXPECT_EQ(r.lines_read, 512);
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_lemma));
    EXPECT_EQ(Found(u"go1", as_lemma), u"<none>");

    // Through the cancellation flag, set while the loader yields.
    AYieldProcessProc = {[](void*) { panic_mode = panic_stop_asap; }, nullptr};
    EXPECT_EQ(Load(file, as_lemma), 0);
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_lemma).lines_read, 256);
    // Both are cleared here because the flag stays set and would stop every later load in this
    // test.
    AYieldProcessProc = {};
    panic_mode = panic_no_panic;

    // Set from the announcement, the load reads no line.
    EXPECT_EQ(Load(file, as_lemma, kEnglish,
                   [](int32_t, const char16_t*) { CancelOne(tt_wordlist, as_lemma); }, {}),
              0);
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_lemma).lines_read, 0);

    // An exception from a callback passes through and leaves the list unloaded.
    EXPECT_THROW(Load(file, as_lemma, kEnglish, {}, [](int32_t) { throw Exception(u"stop"); }), Exception);
    EXPECT_FALSE(IsLoadedOne(tt_wordlist, as_lemma));
    EXPECT_EQ(Load(file, as_lemma), -1);  // and the next load runs
}

// 600 stop words, so a full traversal passes several yield points; three are expected.
TEST_F(LemmatiserTest, TraversalStopsWhenCancelledAndYieldsInSteps) {
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += u"s" + AsciiToString(std::to_string(i)) + u"\n";
    ASSERT_EQ(Load(Write("stop.txt", Utf8Bytes(text, false)), as_stop), -1);
    {
        YieldCounter yields;
        EXPECT_EQ(Stops().size(), 600u);
        EXPECT_EQ(yields.calls, 3);
    }
    int calls = 0;
    EXPECT_EQ(TraverseStopsDoing(tt_wordlist,
                                 [&](const char16_t*, bool, bool, int32_t position, int32_t) {
                                     ++calls;
                                     // Setting the flag at position 3 ends the traversal after
                                     // this callback; the call returns 3, the count visited.
                                     if (position == 3) panic_mode = panic_stop_asap;
                                 }),
              3);
    EXPECT_EQ(calls, 3);
    // While the flag stays set nothing is traversed.
    EXPECT_TRUE(Stops().empty());
}

// Loading b.txt inside the first callback replaces the list for later calls, yet the running
// traversal still visits all three pairs of a.txt. Afterwards lookups see only the new list.
TEST_F(LemmatiserTest, ReloadingInsideACallbackLeavesTheRunningTraversalWhole) {
    const auto first = Write("a.txt", Utf8Bytes(u"a -> a1, a2, a3\n", false));
    const auto second = Write("b.txt", Utf8Bytes(u"b -> b1\n", false));
    ASSERT_EQ(Load(first, as_lemma), -1);
    std::vector<std::u16string> forms;
    TraverseLemmasDoing(tt_wordlist, [&](const TLemmaFormAndHeadword& p, bool, bool, int32_t, int32_t) {
        forms.emplace_back(std::u16string(p.form) + p.headword);
        if (forms.size() == 1) {
            EXPECT_EQ(Load(second, as_lemma), -1);
        }
    });
    EXPECT_EQ(forms, (std::vector<std::u16string>{u"a1a", u"a2a", u"a3a"}));
    EXPECT_EQ(Found(u"b1", as_lemma), u"b");
}

// A second load of the same tool and kind, started while the first is still running, returns 0
// with llr_busy; the outer load still finishes as llr_loaded.
TEST_F(LemmatiserTest, ASecondLoadOfTheSameListWhileOneRunsIsRefused) {
    const auto file = Write("stop.txt", Utf8Bytes(u"the\n", false));
    int16_t inner = 1;
    TLemmatiserLoadResult inner_result = llr_not_tried;
    ASSERT_EQ(Load(file, as_stop, kEnglish,
                   [&](int32_t, const char16_t*) {
                       inner = Load(file, as_stop);
                       inner_result = LemmatiserLoadReport(tt_wordlist, as_stop).result;
                       EXPECT_EQ(Load(file, as_match), -1);  // another kind loads on its own
                   }),
              -1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(inner_result, llr_busy);
    // The inner refusal does not overwrite the outer load's report.
    EXPECT_EQ(LemmatiserLoadReport(tt_wordlist, as_stop).result, llr_loaded);
}

}  // namespace
}  // namespace cv
