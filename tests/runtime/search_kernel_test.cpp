#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/CharTypes.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/search/search_parsing.h"

using namespace cv;

namespace {

// A buffer of UTF-16 text with its kinds (two zero entries after the text).
struct Buf {
    std::u16string text;
    std::vector<uint16_t> kinds;
};

Buf MakeBuf(const std::u16string& text) {
    Buf b{text, std::vector<uint16_t>(text.size() + 2, 0)};
    for (size_t i = 0; i < text.size(); ++i) b.kinds[i] = CharType1(text[i]);
    return b;
}

// "<" to ">" in the text, both included, get the tag kind.
Buf WithTags(const std::u16string& text) {
    Buf b = MakeBuf(text);
    bool in = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'<') in = true;
        if (in) b.kinds[i] = kKindTag;
        if (text[i] == u'>') in = false;
    }
    return b;
}

std::u16string Lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}
std::u16string Upper(std::u16string s) {
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}
std::u16string Title(std::u16string s) {
    s = Lower(s);
    if (!s.empty() && s[0] >= u'a' && s[0] <= u'z') s[0] = static_cast<char16_t>(s[0] - 32);
    return s;
}

// Turns the readable wildcards of a test word into codes.
std::u16string Codes(std::u16string w) {
    for (auto& c : w) {
        switch (c) {
            case u'^': c = kOneLetterCode; break;
            case u'#': c = kNumberCode; break;
            case u'*': c = kAnyCharsCode; break;
            case u'?': c = kOneCharCode; break;
            case u'@': c = kAnyWordCode; break;
            default: break;
        }
    }
    return w;
}

struct Hit {
    int start, exact, hit_chars;
    bool operator==(const Hit&) const = default;
};

struct Word {
    std::u16string upper, lower, title;
    TKernelWord Kernel() const {
        return {upper, lower, title, static_cast<int32_t>(lower.size())};
    }
};
Word MakeWord(const std::u16string& readable) {
    const std::u16string w = Codes(readable);
    return {Upper(w), Lower(w), Title(w)};
}

// All hits as the search engine finds them: one call per hit, going on one
// unit after each hit start.
template <class Unit>
std::vector<Hit> AllHits(const std::basic_string<Unit>& text, std::vector<uint16_t>& kinds,
                         const Word& w, const TKernelOptions& o, TSearchStatsRec& stats,
                         bool& in_heading, const TSectionEndsExist& ends) {
    std::vector<Hit> hits;
    const int32_t n = static_cast<int32_t>(text.size());
    int32_t pos = 0;
    const TKernelWord kw = w.Kernel();
    while (pos < n) {
        uint16_t hc = 0, ex = 0;
        const Unit* p = NewFindWantedInBuffer<Unit>(text.data() + pos, n - pos, kinds.data() + pos,
                                                    kinds.data(), kinds.data() + kinds.size() - 1,
                                                    kw, o, hc, ex, stats, in_heading, ends);
        if (p == nullptr) break;
        const int start = static_cast<int>(p - text.data());
        hits.push_back({start, ex, hc});
        pos = start + 1;
    }
    return hits;
}

std::vector<Hit> Find(const Buf& b, const std::u16string& word, TKernelOptions o = {}) {
    TSearchStatsRec stats;
    bool in_heading = false;
    std::vector<uint16_t> kinds = b.kinds;
    return AllHits<char16_t>(b.text, kinds, MakeWord(word), o, stats, in_heading, {});
}

constexpr TKernelOptions kBoth{false, true, true, false, false};
constexpr TKernelOptions kLeftOnly{false, true, false, false, false};
constexpr TKernelOptions kNone{};
constexpr TKernelOptions kSkipPunct{false, false, false, true, false};

struct Case {
    const char16_t* text;
    const char16_t* word;
    TKernelOptions options;
    std::vector<Hit> hits;
};

TEST(SearchKernel, CasesByControlCode) {
    const std::vector<Case> cases = {
        // plain words and bounds
        {u"a walk.", u"walk", kBoth, {{2, 4, 4}}},
        {u"walks", u"walk", kBoth, {}},
        {u"sidewalk", u"walk", kBoth, {}},
        {u"walks", u"walk", kLeftOnly, {{0, 4, 5}}},
        {u"Walk WALK", u"walk", kBoth, {{0, 4, 4}, {5, 4, 4}}},
        {u"walk", u"walk", kBoth, {{0, 4, 4}}},
        // the word space
        {u"end  \t\r\nhere", u"end here", kBoth, {{0, 12, 12}}},
        {u"end,here", u"end here", kBoth, {{0, 8, 8}}},
        {u"end, here", u"end here", kBoth, {}},
        {u"end, here", u"end here", kSkipPunct, {{0, 9, 9}}},
        // 29 any run of characters within a word
        {u"sidewalk", u"*walk", kBoth, {{0, 8, 8}}},
        {u"sidewalk", u"*walk", kNone, {{0, 8, 8}, {1, 7, 7}, {2, 6, 6}, {3, 5, 5}}},
        {u"walks", u"walk*", kNone, {{0, 4, 5}}},
        {u"walk", u"wa*k", kBoth, {{0, 4, 4}}},
        {u"wasnik", u"wa*k", kBoth, {{0, 6, 6}}},
        {u"wak", u"wa*k", kBoth, {}},
        {u"wa k", u"wa*k", kBoth, {{0, 4, 4}}},
        {u"wa  xk", u"wa*k", kBoth, {}},
        {u"wakiks", u"wa*ks", kBoth, {{0, 6, 6}}},
        // 27 a number
        {u"4th", u"#th", kBoth, {{0, 3, 3}}},
        {u"25th", u"#th", kBoth, {{0, 4, 4}}},
        {u"123", u"#", kBoth, {{0, 3, 3}}},
        // 28 one character, 30 one letter
        {u"cat c3t c t", u"c?t", kBoth, {{0, 3, 3}, {4, 3, 3}}},
        {u"cat c3t", u"c^t", kBoth, {{0, 3, 3}}},
        // 26 any one word
        {u"the big dog", u"the @ dog", kBoth, {{0, 11, 11}}},
        // tag text is invisible to the match and counted in the span
        {u"wa<b>lk", u"walk", kBoth, {{0, 7, 7}}},
        // end of the buffer: the last unit must complete the word
        {u"axc", u"a*b", kNone, {}},
        {u"x a  b", u"a b", kBoth, {{2, 4, 4}}},
        {u"ab", u"b", kNone, {{1, 1, 1}}},
    };
    for (const Case& c : cases) {
        const Buf b = WithTags(c.text);
        const auto hits = Find(b, c.word, c.options);
        EXPECT_EQ(hits, c.hits) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                << " / " << std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word));
    }
}

TEST(SearchKernel, FirstAndLastUnitInBothWidths) {
    const std::u16string t16 = u"ab cd ab";
    Buf b = MakeBuf(t16);
    EXPECT_EQ(Find(b, u"ab", kBoth), (std::vector<Hit>{{0, 2, 2}, {6, 2, 2}}));
    std::basic_string<uint8_t> t8(t16.begin(), t16.end());
    TSearchStatsRec stats;
    bool in_heading = false;
    std::vector<uint16_t> kinds = b.kinds;
    EXPECT_EQ(AllHits<uint8_t>(t8, kinds, MakeWord(u"ab"), kBoth, stats, in_heading, {}),
              (std::vector<Hit>{{0, 2, 2}, {6, 2, 2}}));
    // an 8-bit buffer compares values 0..255
    std::basic_string<uint8_t> e8 = {0xE9, 't', 0xE9};
    std::vector<uint16_t> ek = {0x302, 0x382, 0x302, 0, 0};
    EXPECT_EQ(AllHits<uint8_t>(e8, ek, MakeWord(u"\u00e9"), kBoth, stats, in_heading, {}),
              std::vector<Hit>{});
    EXPECT_EQ(AllHits<uint8_t>(e8, ek, MakeWord(u"\u00e9"), kNone, stats, in_heading, {}),
              (std::vector<Hit>{{0, 1, 3}, {2, 1, 1}}));
}

TEST(SearchKernel, EmptyWordOrTextFindsNothing) {
    Buf b = MakeBuf(u"abc");
    EXPECT_TRUE(Find(b, u"", kNone).empty());
    TSearchStatsRec stats;
    bool h = false;
    uint16_t hc = 7, ex = 7;
    const Word w = MakeWord(u"a");
    EXPECT_EQ(NewFindWantedInBuffer<char16_t>(b.text.data(), 0, b.kinds.data(), b.kinds.data(),
                                              &b.kinds.back(), w.Kernel(), kNone, hc, ex, stats,
                                              h, {}),
              nullptr);
    EXPECT_EQ(hc, 7);
    EXPECT_EQ(ex, 7);
}

TEST(SearchKernel, LongOpenEndClampsToSixteenBits) {
    std::u16string text = u"a" + std::u16string(70000, u'b');
    Buf b = MakeBuf(text);
    const auto hits = Find(b, u"a", kNone);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (Hit{0, 1, 65535}));
}

}  // namespace
