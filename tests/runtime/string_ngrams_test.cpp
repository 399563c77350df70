#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/strings/StretchIndex.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;

namespace {

std::string Show(std::u16string_view s) { return UTF8Encode(s); }

using Rows = std::vector<std::pair<std::u16string, int32_t>>;

Rows RowsOf(const TStringListWithALongint& list) {
    Rows rows;
    for (int32_t i = 0; i < list.Count(); ++i) rows.emplace_back(list.Get(i), list.GetOne(i));
    return rows;
}

const std::u16string kBoldA = u"\U0001D400";  // a letter beyond the BMP

TEST(WordLists, BasicWordCount) {
    const std::vector<std::pair<std::u16string, int32_t>> cases = {
        {u"  one, two-three!", 3}, {u"", 0}, {u"...", 0}, {u"l'\u00E9t\u00E9 2024", 3},
        {kBoldA + u"b c", 2},      {u"x\u00B3y", 2},  // a superscript digit is no decimal digit
    };
    for (const auto& [s, expected] : cases) EXPECT_EQ(BasicWordCount(s), expected) << Show(s);
}

TEST(WordLists, SimpleWordLists) {
    const auto by_freq = SimpleWordListOfTxt(u"a b a", 1, true);
    EXPECT_EQ(RowsOf(*by_freq), (Rows{{u"a", 2}, {u"b", 1}}));
    EXPECT_FALSE(by_freq->Sorted());
    EXPECT_EQ(SimpleWordListOfTxt(u"a b a", 2, true)->Count(), 0);

    // Alphabetical in code-unit order, case as written.
    const auto sorted = SimpleWordListOfTxt(u"b a B a, \u00E9 ab", 1, false);
    EXPECT_EQ(RowsOf(*sorted), (Rows{{u"B", 1}, {u"a", 2}, {u"ab", 1}, {u"b", 1}, {u"\u00E9", 1}}));
    EXPECT_TRUE(sorted->Sorted());
    EXPECT_EQ(sorted->IndexOf(u"b"), 3);
    EXPECT_EQ(sorted->IndexOf(u"A"), -1);

    // Frequency order; equal frequencies in code-unit order.
    EXPECT_EQ(RowsOf(*SimpleWordListOfTxt(u"c b c a b", 1, true)),
              (Rows{{u"b", 2}, {u"c", 2}, {u"a", 1}}));

    const TStringTestedBooleanFunct starts_with_a = [](const std::u16string& w) {
        return !w.empty() && w[0] == u'a';
    };
    EXPECT_EQ(RowsOf(*SimpleWordListOfTxt(u"ant bee ant ape", starts_with_a, false)),
              (Rows{{u"ant", 2}, {u"ape", 1}}));
    EXPECT_EQ(SimpleWordListOfTxt(u"ant bee", TStringTestedBooleanFunct{}, false)->Count(), 2);
}

TEST(NGrams, Table) {
    struct Case {
        std::u16string text;
        int32_t n;
        Rows expected;  // alphabetical
    };
    const std::vector<Case> cases = {
        {u"a b c d", 2, {{u"a b", 1}, {u"b c", 1}, {u"c d", 1}}},
        {u"a b. c d", 2, {{u"a b", 1}, {u"c d", 1}}},  // the full stop ends the window
        {u"a b, c", 2, {{u"a b", 1}, {u"b c", 1}}},   // the comma lets it slide
        {u"a b! c d", 2, {{u"a b", 1}, {u"c d", 1}}},
        {u"x-y z", 2, {{u"x y", 1}, {u"y z", 1}}},    // a dash within the window
        {u"a b a b a", 2, {{u"a b", 2}, {u"b a", 2}}},
        {u"one  two \t three", 3, {{u"one two three", 1}}},
        {u"a b c d", 1, {{u"a", 1}, {u"b", 1}, {u"c", 1}, {u"d", 1}}},
        // tags are passed over; a ">" ends a word like a symbol
        {u"a <i>b</i> c", 2, {{u"a b", 1}, {u"b c", 1}}},
        {u"a <" + std::u16string(200, u'x') + u" b c", 2, {{u"a b", 1}, {u"b c", 1}}},
        // a symbol ends a word without a space: the next word runs on
        {u"a$b c", 2, {{u"ab", 1}}},
        {kBoldA + u" " + kBoldA, 2, {{kBoldA + u" " + kBoldA, 1}}},
        {u"a b", 3, {}},
        {u"", 2, {}},
        {u"a b", 0, {}},
        {u". , !", 2, {}},
        // white-space controls part words; so does white space after a
        // word that a symbol or a tag's ">" ended (never a leading space)
        {u"Hi\r\nThere you", 2, {{u"Hi There", 1}, {u"There you", 1}}},
        {u"a\tb c", 2, {{u"a b", 1}, {u"b c", 1}}},
        {u"Title\r\n\r\nThe cat", 2, {{u"The cat", 1}, {u"Title The", 1}}},
        {u"The<DT> cat<NN> sat<VBD>", 2, {{u"The cat", 1}, {u"cat sat", 1}}},
        {u"C++ code", 2, {{u"C code", 1}}},
        {u" a b", 2, {{u"a b", 1}}},
        // a tag inside a word, or a soft hyphen (a format character, no
        // white space), joins its two parts as "a$b" does
        {u"word<b>x y", 2, {{u"wordx", 1}}},
        {u"a\u00ADb c", 2, {{u"ab", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowsOf(*SimpleNGramListOfTxt(c.text, c.n, 100, false)), c.expected)
            << Show(c.text) << " n=" << c.n;
}

TEST(NGrams, FrequencyOrderAndProgress) {
    EXPECT_EQ(RowsOf(*SimpleNGramListOfTxt(u"a b a b a c", 2, 100, true)),
              (Rows{{u"a b", 2}, {u"b a", 2}, {u"a c", 1}}));
    std::vector<int32_t> percents;
    SimpleNGramListOfTxt(u"a b c d", 2, 100, false, [&](int32_t p) {
        percents.push_back(p);
        return true;
    });
    EXPECT_EQ(percents, (std::vector<int32_t>{57, 85, 100}));
}

TEST(TextSimilarity, BagOfWords) {
    struct Case {
        std::u16string a, b;
        int32_t largest, lowest;
        std::u16string wd;
        int32_t f1, f2;
    };
    const std::vector<Case> cases = {
        // the second text has more distinct words, and 'Y' is its most frequent
        {u"x x x y", u"x y y z w", 0, 1, u"Y", 1, 2},
        {u"A b", u"b a", 0, 1, u"", 0, 0},
        {u"a a b", u"a b", 0, 1, u"A", 2, 1},  // a tie: the second text's list is walked
        {u"a a b", u"a b", 1, 1, u"", 0, 0},
        {u"a a b", u"a b", 0, 2, u"", 0, 0},
        {u"p q r s", u"p", 0, 1, u"Q", 1, 0},
        {u"", u"", 0, 0, u"", 0, 0},
    };
    for (const Case& c : cases) {
        const TFreqDifference d = BagOfWordsSimilar(c.a, c.b, c.largest, c.lowest, 1);
        EXPECT_EQ(d.wd, c.wd) << Show(c.a) << " / " << Show(c.b);
        EXPECT_EQ(d.first_text_freq, c.f1) << Show(c.a) << " / " << Show(c.b);
        EXPECT_EQ(d.second_text_freq, c.f2) << Show(c.a) << " / " << Show(c.b);
    }
}

TEST(TextSimilarity, TypeAndTokenDifferences) {
    std::u16string last = u"unchanged";
    const auto same1 = SimpleWordListOfTxt(u"a b b", 1, false);
    const auto same2 = SimpleWordListOfTxt(u"b a b", 1, true);
    auto d = TypeAndTokenDifferences2SimpleWordLists(*same1, *same2, 99, 0, last);
    EXPECT_EQ(d.type_diffs, 0);
    EXPECT_EQ(d.token_diffs, 0);
    EXPECT_EQ(d.type_diff_pc, 0);
    EXPECT_EQ(d.token_diff_pc, 0);
    EXPECT_TRUE(d.show_it);
    EXPECT_EQ(last, u"unchanged");

    // Two empty lists: nothing differs, and nothing is divided by zero.
    const auto empty = SimpleWordListOfTxt(u"", 1, false);
    d = TypeAndTokenDifferences2SimpleWordLists(*empty, *empty, 0, 0, last);
    EXPECT_EQ(d.type_diff_pc, 0);
    EXPECT_EQ(d.token_diff_pc, 0);
    EXPECT_TRUE(d.show_it);

    // {a:2, b:1} against {a:1, c:3}: types b and c, tokens 1 + 1 + 3 of 6.
    const auto one = SimpleWordListOfTxt(u"a a b", 1, false);
    const auto two = SimpleWordListOfTxt(u"c a c c", 1, true);
    d = TypeAndTokenDifferences2SimpleWordLists(*one, *two, 0, 70, last);
    EXPECT_EQ(d.type_diffs, 2);
    EXPECT_EQ(d.token_diffs, 5);
    EXPECT_FLOAT_EQ(d.type_diff_pc, 200.0f / 3);
    EXPECT_FLOAT_EQ(d.token_diff_pc, 500.0f / 6);
    EXPECT_TRUE(d.show_it);
    EXPECT_EQ(last, u"c");
    EXPECT_FALSE(TypeAndTokenDifferences2SimpleWordLists(*one, *two, 100, 50, last).show_it);

    // Against an empty list every word differs.
    d = TypeAndTokenDifferences2SimpleWordLists(*empty, *one, 0, 100, last);
    EXPECT_EQ(d.type_diffs, 2);
    EXPECT_EQ(d.token_diffs, 3);
    EXPECT_EQ(d.type_diff_pc, 100);
    EXPECT_EQ(d.token_diff_pc, 100);
    EXPECT_EQ(last, u"b");
}

// A 150-character stretch that does not repeat inside itself.
std::u16string Block(char16_t first) {
    std::u16string s;
    for (int i = 0; s.size() < 150; ++i) {
        s += static_cast<char16_t>(first + i % 26);
        s += static_cast<char16_t>(u'0' + i % 7);
    }
    return s;
}

TEST(RepeatedChunks, LongStretches) {
    const std::u16string b = Block(u'A'), c = Block(u'a');
    const std::u16string text = b + b + b + c + u"xyz" + c;  // 753 characters

    std::vector<int32_t> percents;
    auto list = RepeatedXCharChunks(150, 1, 1000, text, [&](int32_t p) {
        percents.push_back(p);
        return true;
    });
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Get(0), b);
    EXPECT_EQ(list->GetOne(0).long0, 3);    // found at 151 and 301 after the first chunk, at 301 after the second
    EXPECT_EQ(list->GetOne(0).long1, 151);
    EXPECT_EQ(list->Get(1), c);
    EXPECT_EQ(list->GetOne(1).long0, 1);
    EXPECT_EQ(list->GetOne(1).long1, 604);
    EXPECT_EQ(percents, (std::vector<int32_t>{19, 39, 59, 79, 99}));

    list = RepeatedXCharChunks(150, 2, 1000, text);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Get(0), b);

    // Enough (0) lines and repeats: each chunk stops at its first find.
    list = RepeatedXCharChunks(150, 1, 0, text);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetOne(0).long0, 2);
    EXPECT_EQ(list->GetOne(1).long0, 1);

    // Only chunks longer than 100 characters once trimmed are looked for.
    EXPECT_EQ(RepeatedXCharChunks(100, 1, 1000, text)->Count(), 0);
    const std::u16string padded = std::u16string(60, u' ') + b.substr(0, 90);
    EXPECT_EQ(RepeatedXCharChunks(150, 1, 1000, padded + padded + padded)->Count(), 0);
    EXPECT_EQ(RepeatedXCharChunks(0, 1, 1000, text)->Count(), 0);
    EXPECT_EQ(RepeatedXCharChunks(1000, 1, 1000, text)->Count(), 0);
}

// Counts from the index against a plain search, on texts of a few characters
// (one beyond the BMP), for strings taken from the text and made up.
TEST(StretchIndex, AgreesWithPlainSearch) {
    const std::u16string alphabet = u"ab\u0161\U0001D400";
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        const size_t length = next() % 120;
        while (text.size() < length) text += alphabet[next() % alphabet.size()];
        const TStretchIndex index(text);
        for (int probe = 0; probe < 10; ++probe) {
            const size_t m = next() % 14;
            std::u16string s;
            if (next() % 2 && text.size() > m) {
                s = text.substr(next() % (text.size() - m), m);
            } else {
                while (s.size() < m) s += alphabet[next() % alphabet.size()];
            }
            ASSERT_EQ(index.CountOf(s), TStretchIndex::PlainCount(text, s))
                << "round " << round << ", text " << Show(text) << ", string " << Show(s);
        }
    }
    const std::u16string aaaa(10, u'a');
    EXPECT_EQ(TStretchIndex(aaaa).CountOf(u"aaaa"), 7);  // overlapping
    EXPECT_EQ(TStretchIndex(aaaa).CountOf(u""), 0);
    EXPECT_EQ(TStretchIndex(u"abc").CountOf(u"abcd"), 0);
}

}  // namespace
