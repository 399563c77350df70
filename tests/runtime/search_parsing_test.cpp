/*
 * Tests the search-word parsing routines against tables of typed text and expected results.
 * Parsed_SearchWord turns typed text into search text, bound and case flags, an ambiguity mark,
 * tag and context fields, and case copies. The other tests cover the lighter UnParsed_SearchWord,
 * the readable-form decoder, list splitting, tag wildcard conversion, symbol translation and the
 * retain/restore round trip. Small helpers turn flag sets into bit masks, build tag-pair settings
 * and copy list entries into vectors so results compare in one check. The yield test swaps the
 * global AYieldProcessProc and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/identity/myKpSmall.h"
#include "runtime/search/search_parsing.h"
#include "runtime/search/user_input_wildcard_parsing.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;

namespace {

// Builds a one-unit string from a numeric code, so the tables can spell the codes the parser
// emits, which have no readable literal.
std::u16string C(int code) { return std::u16string(1, static_cast<char16_t>(code)); }

// Bits let a whole flag set compare as one int; for example, left bound plus case gives 1|4 = 5.
constexpr int L = 1, R = 2, CS = 4, A = 8;  // bounds left/right, case, avoid

// Replace or confirm-finds adds 64, which no table expects, so either flag turning up fails the
// comparison.
int BitsOf(const TMySearchFlags& f) {
    return (f.Contains(myLeftBounded) ? L : 0) | (f.Contains(myRightBounded) ? R : 0) |
           (f.Contains(myCaseIsSensitive) ? CS : 0) | (f.Contains(mySW_To_Avoid) ? A : 0) |
           (f.Contains(myReplace) || f.Contains(myConfirmFinds) ? 64 : 0);
}

// 0: no tag pairs; 1: "<" ">"; 2: "<" ">" and "[" "]"; 3: "<" with no
// closing character.
TIgnore_tag_type Tags(int which) {
    // Openers go from unit 0 and their closers six units later: '<' at 0 pairs with '>' at 6, '['
    // at 1 with ']' at 7.
    TIgnore_tag_type t;
    // Returns before any closer is set, so '<' stands alone; the table expects "<b>word" to become
    // code 25, "b>word" with contains_a_tag set.
    if (which == 3) {
        t.units[0] = u'<';
        return t;
    }
    if (which >= 1) {
        t.units[0] = u'<';
        t.units[6] = u'>';
    }
    if (which >= 2) {
        t.units[1] = u'[';
        t.units[7] = u']';
    }
    return t;
}

// Copies entries by index in list order, so a list can be checked against an expected vector with
// one EXPECT_EQ.
std::vector<std::u16string> Entries(const TStringList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

}  // namespace

TEST(ParsedSearchWord, TypedTextTable) {
    struct Case {
        std::u16string typed;
        int tags;
        std::u16string search_text;
        // Expected BitsOf value of the parsed flags.
        int flags;
        bool ambiguous, contains_a_tag;
        // Expected text after " context:=", empty when there is none or nothing follows it.
        std::u16string context;
    };
    // Worked case: "walk*" keeps a bounded left edge but its trailing star lifts the right bound,
    // giving "walk" with flags L only; "*walk" gives R only.
    const Case cases[] = {
        {u"walk", 0, u"walk", L | R, false, false, u""},
        {u"*walk*", 0, u"walk", 0, true, false, u""},
        {u"walk*", 0, u"walk", L, true, false, u""},
        {u"*walk", 0, u"walk", R, true, false, u""},
        {u"==Walk==", 0, u"Walk", L | R | CS, true, false, u""},
        {u"==Walk", 0, u"==Walk", L | R, false, false, u""},
        {u"==", 0, u"", L | R | CS, true, false, u""},
        {u"===", 0, u"", L | R | CS, true, false, u""},
        {u"~", 0, u"", L | R | A, true, false, u""},
        {u"~walk", 0, u"walk", L | R | A, true, false, u""},
        {u"*~word", 0, u"~word", R, true, false, u""},
        {u"**", 0, u"", 0, true, false, u""},
        {u"  walk ", 0, u"walk", L | R, true, false, u""},
        {u"the * of", 0, u"the " + C(26) + u" of", L | R, true, false, u""},
        {u"a * * b", 0, u"a " + C(26) + u" " + C(26) + u" b", L | R, true, false, u""},
        {u"th*s", 0, u"th" + C(29) + u"s", L | R, true, false, u""},
        {u"c?t", 0, u"c" + C(28) + u"t", L | R, true, false, u""},
        {u"#th", 0, C(27) + u"th", L | R, true, false, u""},
        {u"^at", 0, C(30) + u"at", L | R, true, false, u""},
        {u"}}}x", 0, C(21) + u"}}x", L | R, true, false, u""},
        // Quoted symbols are taken literally.
        {u"wal\"^\"k", 0, u"wal^k", L | R, true, false, u""},
        {u"a\"*\"b\"?\"c\"#\"", 0, u"a*b?c#", L | R, true, false, u""},
        {u"x\"}}}\"", 0, u"x}}}", L | R, true, false, u""},
        {u"\"/\\\"word", 0, u"/\\word", L | R, true, false, u""},
        {u"\"==\"a\"==\"", 0, u"==a==", L | R, true, false, u""},
        {u"c\":\\\"", 0, u"c:\\", L | R, true, false, u""},
        {u"\"<\"b\">\"", 1, u"<b>", L | R, true, false, u""},
        // A placeholder typed as such becomes its symbol.
        {u"a" + C(0xE000), 0, u"a^", L | R, true, false, u""},
        // The line-edge marker at the start, at the end, in the middle.
        {u"/\\word", 0, C(16) + u"word", L | R, true, false, u""},
        {u"word/\\", 0, u"word" + C(19), L | R, true, false, u""},
        {u"wo/\\rd", 0, u"wo/\\rd", L | R, false, false, u""},
        {u"/\\word/\\", 0, u"/\\word" + C(19), L | R, true, false, u""},
        {u"*/\\word", 0, C(16) + u"word", R, true, false, u""},
        // Readable forms.
        {u"{CHR(65)}b", 0, u"Ab", L | R, true, false, u""},
        {u"{CHR(x1F600)}", 0, u"\U0001F600", L | R, true, false, u""},
        {u"{CHR(0)}", 0, u"{CHR(0)}", L | R, false, false, u""},
        // Codes typed in already count as wildcards.
        {u"a" + C(29), 0, u"a" + C(29), L | R, true, false, u""},
        {u"a" + C(20), 0, u"a" + C(20), L | R, false, false, u""},
        // Tag brackets.
        {u"<b>word", 1, C(25) + u"b" + C(24) + u"word", L | R, true, true, u""},
        {u"<b>word", 2, C(25) + u"b" + C(24) + u"word", L | R, true, false, u""},
        {u"<b>w[i]", 2, C(25) + u"b" + C(24) + u"w" + C(25) + u"i" + C(24), L | R, true, true, u""},
        {u"b>word", 1, u"b>word", L | R, false, false, u""},
        {u"<bword", 1, C(25) + u"bword", L | R, true, false, u""},
        {u"<b>word", 0, u"<b>word", L | R, false, false, u""},
        {u"<b>word", 3, C(25) + u"b>word", L | R, true, true, u""},
        // Context requirement.
        {u"word context:=x", 0, u"word", L | R, true, false, u"x"},
        {u"*wor* context:=the cat", 0, u"wor", 0, true, false, u"the cat"},
        {u"word context:=", 0, u"word", L | R, true, false, u""},
    };
    for (const Case& c : cases) {
        // Narrows each UTF-16 unit to char for the failure message, so only ASCII input shows
        // readably.
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        // Parsing takes the text by reference, so it works on a copy and the table entry stays
        // intact.
        std::u16string s = c.typed;
        TSearch_word_format_rec rec;
        Parsed_SearchWord(Tags(c.tags), s, rec);
        EXPECT_EQ(rec.typed_in_text, c.typed);
        EXPECT_EQ(rec.search_text, c.search_text);
        EXPECT_EQ(BitsOf(rec.flags), c.flags);
        EXPECT_EQ(rec.ambiguous, c.ambiguous);
        EXPECT_EQ(rec.contains_a_tag, c.contains_a_tag);
        EXPECT_EQ(rec.sw_context_needed, c.context);
        // Set exactly when the typed text holds " context:=", even with nothing after it, as in
        // "word context:=".
        EXPECT_EQ(rec.has_file_based_context_word,
                  c.typed.find(u" context:=") != std::u16string::npos);
        // Only the lengths of the other copies are checked here; their contents are checked in
        // CaseCopies.
        EXPECT_EQ(rec.copies[unchanged_copy], rec.search_text);
        EXPECT_EQ(rec.copies[upper_copy].size(), rec.search_text.size());
        EXPECT_EQ(rec.copies[lower_copy].size(), rec.search_text.size());
        EXPECT_EQ(rec.copies[title_copy].size(), rec.search_text.size());
    }
}

// Fills a record with non-default values so the test shows that parsing resets them instead of
// relying on a fresh record.
TEST(ParsedSearchWord, OtherFieldsAreCleared) {
    TSearch_word_format_rec rec;
    rec.n_to_find = 5;
    rec.hits_found = 3;
    rec.spaces_in_sw = 2;
    rec.auto_lemma_added = rec.copies_converted = rec.achou_suficiente = true;
    rec.Langnum = 7;
    rec.SearchColumn = 4;
    rec.temp_int = 9;
    rec.spareb[1] = 1;
    rec.extras[51] = 1;
    // This would add 64 in BitsOf; expecting L | R afterwards shows the flags are replaced, not
    // merged.
    rec.flags.Include(myReplace);
    rec.contains_a_tag = rec.has_file_based_context_word = true;
    rec.sw_context_needed = u"old";
    std::u16string s = u"walk";
    // With tag pairs on but no tag in "walk", contains_a_tag must come back false.
    Parsed_SearchWord(Tags(1), s, rec);
    EXPECT_EQ(rec.n_to_find, 0);
    EXPECT_EQ(rec.hits_found, 0);
    EXPECT_EQ(rec.spaces_in_sw, 0);
    EXPECT_FALSE(rec.auto_lemma_added || rec.copies_converted || rec.achou_suficiente);
    EXPECT_FALSE(rec.contains_a_tag || rec.has_file_based_context_word);
    EXPECT_EQ(rec.Langnum, 0);
    EXPECT_EQ(rec.SearchColumn, 0);
    EXPECT_EQ(rec.temp_int, 0);
    EXPECT_EQ(rec.spareb[1], 0);
    EXPECT_EQ(rec.extras[51], 0);
    EXPECT_EQ(BitsOf(rec.flags), L | R);
    EXPECT_EQ(rec.sw_context_needed, u"");
}

TEST(ParsedSearchWord, CaseCopies) {
    struct Case {
        std::u16string typed, upper, lower, title;
    };
    // "ß" keeps one unit in the upper copy, so each copy keeps the search text's length. Wildcard
    // code 29 passes through all three copies unchanged, and a surrogate-pair letter is
    // case-mapped as a whole character.
    const Case cases[] = {
        {u"Walk", u"WALK", u"walk", u"Walk"},
        {u"wALK", u"WALK", u"walk", u"Walk"},
        {u"", u"", u"", u""},
        {u"straße", u"STRAßE", u"straße", u"Straße"},
        {u"th*s", u"TH" + C(29) + u"S", u"th" + C(29) + u"s", u"Th" + C(29) + u"s"},
        {u"\U00010428X", u"\U00010400X", u"\U00010428x", u"\U00010400x"},
    };
    for (const Case& c : cases) {
        std::u16string s = c.typed;
        TSearch_word_format_rec rec;
        Parsed_SearchWord(Tags(0), s, rec);
        EXPECT_EQ(rec.copies[upper_copy], c.upper);
        EXPECT_EQ(rec.copies[lower_copy], c.lower);
        EXPECT_EQ(rec.copies[title_copy], c.title);
    }
}

// Only the edge markers are handled: outer stars and a "==" pair set the flags. Inner "*", "?",
// "#", spaces and "/\" stay as typed, so "*wa*k?*" gives "wa*k?" with flags 0.
TEST(UnParsedSearchWord, MarkersOnly) {
    struct Case {
        std::u16string typed, search_text;
        int flags;
        bool ambiguous;
    };
    const Case cases[] = {
        {u"walk", u"walk", L | R, false},
        {u"*wa*k?*", u"wa*k?", 0, true},
        {u"==A#b==", u"A#b", L | R | CS, true},
        {u" x ", u" x ", L | R, false},
        {u"the * of", u"the * of", L | R, false},
        {u"/\\w", u"/\\w", L | R, false},
    };
    for (const Case& c : cases) {
        std::u16string s = c.typed;
        TSearch_word_format_rec rec;
        // Set so the check below shows the counter is reset.
        rec.n_to_find = 3;
        UnParsed_SearchWord(s, rec);
        EXPECT_EQ(rec.typed_in_text, c.typed);
        EXPECT_EQ(rec.search_text, c.search_text);
        EXPECT_EQ(BitsOf(rec.flags), c.flags);
        EXPECT_EQ(rec.ambiguous, c.ambiguous);
        EXPECT_EQ(rec.n_to_find, 0);
        EXPECT_EQ(rec.copies[lower_copy].size(), c.search_text.size());
    }
}

// Braced forms take decimal, "x" or "$" prefixed hex, or an "h" suffix; hash forms take the same
// plus "#x...;". A decimal hash form leaves a following ';', as "#65;" gives "A;". An empty
// "{CHR()}" stops later braced forms, but an unreadable one only stays as typed. "{CHR(35)}66"
// gives "B", so braced forms are decoded before hash forms.
TEST(ReadableForm, DecoderTable) {
    struct Case {
        std::u16string in, out;
    };
    const Case cases[] = {
        {u"{CHR(65)}", u"A"},
        {u"{chr(x41)}", u"A"},
        {u"{CHR(41h)}", u"A"},
        {u"{CHR($41)}", u"A"},
        {u"x{CHR(66)}y{Chr(67)}z", u"xByCz"},
        {u"{CHR()}", u"{CHR()}"},
        {u"{CHR()}{CHR(65)}", u"{CHR()}{CHR(65)}"},  // ends the braced forms
        {u"{CHR(zz)}{CHR(66)}", u"{CHR(zz)}B"},      // stays; the next converts
        {u"{CHR(65", u"{CHR(65"},
        {u"#x41;", u"A"},
        {u"#65", u"A"},
        {u"#65;", u"A;"},
        {u"#$41x", u"Ax"},
        {u"#h41", u"A"},
        {u"#65#66", u"AB"},
        {u"a#x10;b#x13;", u"a" + C(16) + u"b" + C(19)},
        {u"#xZ #65", u"#xZ #65"},
        {u"# #65", u"# #65"},
        {u"{CHR(35)}66", u"B"},  // a braced form may make a hash form
        {u"", u""},
        // Codes that name no character stay as typed.
        {u"{CHR(0)}", u"{CHR(0)}"},
        {u"{CHR(-65)}", u"{CHR(-65)}"},
        {u"{CHR(x110000)}", u"{CHR(x110000)}"},
        {u"{CHR(xD800)}", u"{CHR(xD800)}"},
        {u"{CHR(xDFFF)}a{CHR(66)}", u"{CHR(xDFFF)}aB"},
        {u"{CHR($FFFFFFFF)}", u"{CHR($FFFFFFFF)}"},
        {u"#0", u"#0"},
        {u"#x0;#65", u"#x0;#65"},
        {u"#xDC00;", u"#xDC00;"},
        {u"#1114112", u"#1114112"},
        {u"#99999999999999999999999", u"#99999999999999999999999"},
        // Beyond the BMP: a surrogate pair.
        {u"{CHR(x1F600)}", u"\U0001F600"},
        {u"#x10FFFF;", u"\U0010FFFF"},
        {u"#65536", u"\U00010000"},
        {u"{CHR(x10000)}{CHR(66)}", u"\U00010000B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(CVFormattedReadableStringToWorkString(c.in), c.out);
    }
}

namespace {
// The callback is a plain function taking a data pointer, so the count lives in a file-level
// variable.
int yield_calls = 0;
void CountYield(void*) { ++yield_calls; }
}  // namespace

TEST(ReadableForm, YieldsOncePerPass) {
    // Saved and restored around the test so later tests see the original handler; EXPECT failures
    // do not stop the test, so the restore still runs.
    const TYieldProcessProc saved = AYieldProcessProc;
    AYieldProcessProc = {CountYield, nullptr};
    yield_calls = 0;
    CVFormattedReadableStringToWorkString(u"plain");
    EXPECT_EQ(yield_calls, 2);  // one look for each kind of form
    yield_calls = 0;
    CVFormattedReadableStringToWorkString(u"{CHR(65)}#66");
    // A text with one form of each kind costs twice the yields of plain text.
    EXPECT_EQ(yield_calls, 4);
    AYieldProcessProc = saved;
}

// The parts of a typed text in typed order, and the text consumed. A "/"
// separates unless it is the text's first or last unit, directly follows a
// separating "/" or has a double quote on either side; the separator is
// dropped and the parts keep their spaces. Without splitting the whole text
// is the one part, the empty text included.
TEST(SplitSWList, Table) {
    struct Case {
        std::u16string typed;
        bool splitting;
        std::vector<std::u16string> words;
    };
    // Worked case: in "a///b" the first "/" separates, the second directly follows a separator and
    // is kept as a part "/", and the third separates again, giving "a", "/", "b".
    const Case cases[] = {
        {u"a / b", true, {u"a ", u" b"}},
        {u"a/b/c", true, {u"a", u"b", u"c"}},
        {u"a/", true, {u"a/"}},
        {u"/a", true, {u"/a"}},
        {u"/", true, {u"/"}},
        {u"a//b", true, {u"a", u"/b"}},
        {u"a\"/b", true, {u"a\"/b"}},
        {u"a/\"b", true, {u"a/\"b"}},
        {u"x\"/\"y/z", true, {u"x\"/\"y", u"z"}},
        {u"", true, {}},
        {u"a/b", false, {u"a/b"}},
        // A "/" at either end, runs of "/" (each one after a separator is
        // kept), quotes beside a "/", and spaces around one.
        {u"/a/b", true, {u"/a", u"b"}},
        {u"/a/b", false, {u"/a/b"}},
        {u"a/b/", true, {u"a", u"b/"}},
        {u"//", true, {u"//"}},
        {u"///", true, {u"/", u"/"}},
        {u"a///b", true, {u"a", u"/", u"b"}},
        {u"a////b", true, {u"a", u"/", u"/b"}},
        {u"//a//", true, {u"/", u"a", u"/"}},
        {u"a/b//", true, {u"a", u"b", u"/"}},
        {u"/ /", true, {u"/ /"}},
        {u"\"/\"", true, {u"\"/\""}},
        {u"\"/", true, {u"\"/"}},
        {u"/\"", true, {u"/\""}},
        {u"a\"//b", true, {u"a\"/", u"b"}},
        {u"a//\"b", true, {u"a", u"/\"b"}},
        {u"a/\"/b", true, {u"a/\"/b"}},
        {u"a/b/\"c\"/d", true, {u"a", u"b/\"c\"/d"}},
        {u"\"a/b\"/c/\"d", true, {u"\"a", u"b\"/c/\"d"}},
        {u" / ", true, {u" ", u" "}},
        {u"a /  / b", true, {u"a ", u"  ", u" b"}},
        {u" a/ /b ", true, {u" a", u" ", u"b "}},
        {u"a / b /", true, {u"a ", u" b /"}},
        {u"  ", true, {u"  "}},
        {u"", false, {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        std::u16string s = c.typed;
        const auto list = SplitSWList(s, c.splitting);
        // ASSERT stops the case before the dereference below if no list is returned.
        ASSERT_TRUE(list);
        EXPECT_EQ(Entries(*list), c.words);
        // The typed text is consumed in every case, with or without splitting.
        EXPECT_TRUE(s.empty());
    }
}

TEST(TagWildcardConverted, Table) {
    struct Case {
        std::u16string in, out;
    };
    // A quoted symbol comes out literal without its quotes. In these cases only the first unquoted
    // "*" or "~" becomes a code ("a*b*c", "~a~"), and after a quoted "*" a later "*" also stays
    // literal.
    const Case cases[] = {
        {u"abc~", u"abc" + C(31)},
        {u"abc\"~\"", u"abc~"},
        {u"a*b*c", u"a" + C(29) + u"b*c"},
        {u"<^?#>", u"<" + C(30) + C(28) + C(27) + u">"},
        {u"\"*\"x*", u"*x*"},
        {u"~a~", C(31) + u"a~"},
        {u"abc", u"abc"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(TagWildcardConverted(c.in), c.out);
}

TEST(ParseTranslate, Table) {
    struct Case {
        std::u16string in, symbol;
        char16_t code;
        std::u16string out;
        bool found;
    };
    // Only the first unit of the symbol is replaced, so lengths stay the same: "}}}}" becomes code
    // 21 + "}}}", then the next search finds "}}}" at unit 1, giving two codes and "}}".
    const Case cases[] = {
        {u"}}}x", u"}}}", 21, C(21) + u"}}x", true},
        // Each pass looks again from the start, so a longer run of braces
        // gives a code wherever three braces are left.
        {u"}}}}", u"}}}", 21, C(21) + C(21) + u"}}", true},
        {u"}}}}}}", u"}}}", 21, C(21) + C(21) + C(21) + C(21) + u"}}", true},
        {u"a?b?", u"?", 28, u"a" + C(28) + u"b" + C(28), true},
        {u"abc", u"?", 28, u"abc", false},
        {u"a", u"", 28, u"a", false},
        {u"aa", u"a", u'a', u"aa", true},  // a code equal to the symbol ends
    };
    for (const Case& c : cases) {
        std::u16string s = c.in;
        // True when at least one replacement was made.
        EXPECT_EQ(Parse_Translate(s, c.symbol, c.code), c.found);
        EXPECT_EQ(s, c.out);
    }
}

TEST(ParseRetainRestore, RoundTrip) {
    std::u16string s = u"\"^\"\"/\"\"*\"\"==\"\"?\"\":\\\"\"<\"\">\"\"#\"\"}}}\"\"/\\\"";
    // Each quoted symbol becomes the next code from 0xE000; the input lists them in that order, so
    // the result is the run of consecutive codes checked below.
    Parse_Retain(s, kFirstQuotedSymbolCode);
    std::u16string codes;
    for (int i = 0; i < kQuotedSymbolCount; ++i) codes += C(0xE000 + i);
    EXPECT_EQ(s, codes);
    // Restoring writes each symbol back without its quotes.
    Parse_Restore(s, kFirstQuotedSymbolCode);
    EXPECT_EQ(s, u"^/*==?:\\<>#}}}/\\");

    std::u16string t = u"a" + C(0xE005) + C(0xE005);
    // Every occurrence of the code is restored, and only the inner text "x" of the given form is
    // inserted, without its quotes or spaces.
    Parse_RestoreOne(t, 0xE005, u" \"x\" ");
    EXPECT_EQ(t, u"axx");
    std::u16string u = u"q";
    Parse_RetainOne(u, u'q', u"q");  // never ends otherwise
    EXPECT_EQ(u, u"q");
}
