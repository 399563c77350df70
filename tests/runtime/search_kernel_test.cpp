#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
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

// Case forms of ASCII letters, of e acute (both forms below 256), of y
// diaeresis (upper form U+0178, beyond an 8-bit text) and of the dz digraph
// (lower U+01C6, upper U+01C4, title U+01C5).
char16_t LowerOf(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c == u'\u00c9') return u'\u00e9';
    if (c == u'\u0178') return u'\u00ff';
    if (c == u'\u01c4' || c == u'\u01c5') return u'\u01c6';
    return c;
}
char16_t UpperOf(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c == u'\u00e9') return u'\u00c9';
    if (c == u'\u00ff') return u'\u0178';
    if (c == u'\u01c6' || c == u'\u01c5') return u'\u01c4';
    return c;
}
char16_t TitleOf(char16_t c) { return LowerOf(c) == u'\u01c6' ? u'\u01c5' : UpperOf(c); }
std::u16string Lower(std::u16string s) {
    for (auto& c : s) c = LowerOf(c);
    return s;
}
std::u16string Upper(std::u16string s) {
    for (auto& c : s) c = UpperOf(c);
    return s;
}
std::u16string Title(std::u16string s) {
    s = Lower(s);
    if (!s.empty()) s[0] = TitleOf(s[0]);
    return s;
}

// Turns the readable tag brackets "<" and ">" into the codes 25 and 24.
std::u16string TagCodes(std::u16string s) {
    for (auto& c : s) {
        if (c == u'<') c = kTagOpenCode;
        if (c == u'>') c = kTagCloseCode;
    }
    return s;
}

// A readable text whose tags "<...>" (the last may run to the end) come as a
// text preparation leaves them: the brackets become the codes 25 and 24 and
// the tag's units get the kind tag_kind(tag number): the taken kind 0x800 (a
// marked ignore tag), 0x801 + i (keep tag i), or 0 for their own kinds.
template <class TagKind>
Buf Prepared(const std::u16string& readable, TagKind tag_kind) {
    Buf b = MakeBuf(TagCodes(readable));
    int tag = 0;
    for (size_t i = 0; i < readable.size(); ++i) {
        if (readable[i] != u'<') continue;
        const uint16_t kind = tag_kind(tag++);
        for (size_t u = i; u < readable.size(); ++u) {
            if (kind != 0) b.kinds[u] = kind;
            if (readable[u] == u'>') break;
        }
    }
    return b;
}

// Turns the readable wildcards and tag brackets of a test word into codes.
std::u16string Codes(std::u16string w) {
    w = TagCodes(w);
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

std::string Narrow(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) {
        r += c == kTagOpenCode ? '<' : c == kTagCloseCode ? '>' : c < 32 ? '~' : static_cast<char>(c);
    }
    return r;
}

struct Hit {
    int start, exact, hit_chars;
    bool operator==(const Hit&) const = default;
};
void PrintTo(const Hit& h, std::ostream* os) {
    *os << "{" << h.start << ", " << h.exact << ", " << h.hit_chars << "}";
}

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
        int32_t hc = 0, ex = 0;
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
constexpr TKernelOptions kCaseOnly{true, false, false, false, false};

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
        {u"axbxbc", u"a*bc", kBoth, {{0, 6, 6}}},
        {u"wall x", u"wa* x", kBoth, {{0, 6, 6}}},
        {u"wa x", u"wa* x", kBoth, {{0, 4, 4}}},
        {u"wa,x", u"wa* x", kBoth, {{0, 4, 4}}},
        // 27 a number
        {u"4th", u"#th", kBoth, {{0, 3, 3}}},
        {u"25th", u"#th", kBoth, {{0, 4, 4}}},
        {u"123", u"#", kBoth, {{0, 3, 3}}},
        // the code itself in the text matches it, also where units are passed by blocks
        {u"x \x1b 1                    ", u"#", kNone, {{2, 1, 1}, {4, 1, 1}}},
        // 28 one character, 30 one letter
        {u"cat c3t c t", u"c?t", kBoth, {{0, 3, 3}, {4, 3, 3}}},
        {u"cat c3t", u"c^t", kBoth, {{0, 3, 3}}},
        // 26 any one word
        {u"the big dog", u"the @ dog", kBoth, {{0, 11, 11}}},
        // tag text is invisible to the match and counted in the span
        {u"wa<b>lk", u"walk", kBoth, {{0, 7, 7}}},
        {u"a long way off: w<>alk, wa<>lk and more words here", u"walk", kBoth,
         {{16, 6, 6}, {24, 6, 6}}},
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

// Texts with tags as a text preparation leaves them (brackets as codes 25
// and 24, "<" and ">" here) and words with tag brackets: a bracket of the
// word matches only itself, and from an opening bracket to a closing one the
// word is in tag: tag text is then matched, not passed over, and a word space
// stands only for a space.
TEST(SearchKernel, TagBracketCases) {
    constexpr uint16_t kTaken = kKindTag, kKeep3 = 0x0801 + 3, kOwn = 0;
    const struct {
        const char16_t* text;
        uint16_t tag_kind;  // of every tag of the text
        const char16_t* word;
        TKernelOptions options;
        std::vector<Hit> hits;
    } cases[] = {
        // a tag searched for: kept, marked or with no tag kinds at all
        {u"a <s> b", kKeep3, u"<s>", kBoth, {{2, 3, 3}}},
        {u"a <s> b", kTaken, u"<s>", kBoth, {{2, 3, 3}}},
        {u"a <s> b", kOwn, u"<s>", kBoth, {{2, 3, 3}}},
        {u"a<s> <S>", kKeep3, u"<s>", kBoth, {{5, 3, 3}}},  // left bounded: not after a letter
        {u"a <s> b", kKeep3, u"<s>", kCaseOnly, {{2, 3, 3}}},
        {u"a <S> b", kKeep3, u"<s>", kCaseOnly, {}},
        // tag text starts no hit of a word that is not in tag
        {u"<s>", kKeep3, u"s", kNone, {}},
        {u"<s>", kOwn, u"s", kBoth, {{1, 1, 1}}},
        // a tag between two words of the search word, and the words around it
        {u"the <b> cat", kTaken, u"the <b> cat", kBoth, {{0, 11, 11}}},
        {u"the <b> cat", kKeep3, u"the <b> cat", kBoth, {{0, 11, 11}}},
        {u"the <b>cat", kTaken, u"the cat", kBoth, {{0, 10, 10}}},
        {u"the<b> cat", kTaken, u"the cat", kBoth, {{0, 10, 10}}},
        {u"x<s>", kTaken, u"x<s>", kBoth, {{0, 4, 4}}},
        {u"x<s>y", kTaken, u"x<s>y", kBoth, {{0, 5, 5}}},
        {u"<s>xy", kTaken, u"<s>xy", kBoth, {{0, 5, 5}}},
        {u"xyz<b>", kTaken, u"x*<b>", kBoth, {{0, 6, 6}}},
        // going back into the gap takes the opening bracket after the asterisk again
        {u"ax<b>d<b>c", kTaken, u"a*<b>c", kBoth, {{0, 10, 10}}},
        // after the closing bracket tag text is passed over again
        {u"<b>w<i>ord", kTaken, u"<b>word", kBoth, {{0, 10, 10}}},
        // a tag at the buffer's end: closed on the last unit, or running to it
        {u"word <b>", kTaken, u"word <b>", kBoth, {{0, 8, 8}}},
        {u"x <b>", kKeep3, u"<b>", kBoth, {{2, 3, 3}}},
        {u"x <b", kTaken, u"<b", kNone, {{2, 2, 2}}},
        {u"x <b", kTaken, u"<b>", kNone, {}},
        {u"word<b>", kTaken, u"word", kBoth, {{0, 4, 4}}},
        {u"wo<b>", kTaken, u"word", kNone, {}},
        // in tag a word space stands for one space, and only for a space
        {u"<a href>", kTaken, u"<a href>", kBoth, {{0, 8, 8}}},
        {u"<a,href>", kTaken, u"<a href>", kBoth, {}},
        {u"<a,href>", kOwn, u"<a href>", kBoth, {}},
        {u"<a  href>", kTaken, u"<a href>", kBoth, {}},
        {u"<a  href>", kOwn, u"<a href>", kBoth, {{0, 9, 9}}},  // spaces of their own kind
        // in tag, any one word takes the units up to and including the next
        // space, and the word unit after it
        {u"<a href=1 x>", kTaken, u"<a @ x>", kBoth, {{0, 12, 12}}},
        {u"<a href x>", kTaken, u"<a @ @>", kBoth, {{0, 10, 10}}},
        {u"<a href=1>", kTaken, u"<a @", kNone, {{0, 10, 10}}},
    };
    for (const auto& c : cases) {
        const Buf b = Prepared(c.text, [&](int) { return c.tag_kind; });
        EXPECT_EQ(Find(b, c.word, c.options), c.hits)
            << Narrow(c.text) << " / " << Narrow(c.word) << " / kind " << c.tag_kind;
    }
}

// Tag text right after a word's first unit, the word at every place of the
// first blocks of a buffer: the tag text is passed over wherever it falls.
TEST(SearchKernel, TagTextInsideAWordAtEveryPlace) {
    for (int at = 0; at < 40; ++at) {
        const Buf b = WithTags(std::u16string(at, u' ') + u"w<>alk" + std::u16string(40, u' '));
        EXPECT_EQ(Find(b, u"walk", kBoth), (std::vector<Hit>{{at, 6, 6}})) << at;
    }
}

// A long run without a hit: every word start is counted, however many.
TEST(SearchKernel, WordStartsOfALongRunWithoutAHit) {
    std::u16string text = u"a";  // the first word, then one after each separator run
    for (int i = 1; i <= 400000; ++i) text += i % 7 == 0 ? u"\r\na" : u" a";
    const Buf b = MakeBuf(text);
    TSearchStatsRec stats;
    bool h = false;
    std::vector<uint16_t> kinds = b.kinds;
    EXPECT_TRUE(AllHits<char16_t>(b.text, kinds, MakeWord(u"zq"), kBoth, stats, h, {}).empty());
    EXPECT_EQ(stats.number[word_stats], 400001);
    EXPECT_EQ(stats.position[sentence_stats], 400001);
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
    int32_t hc = 7, ex = 7;
    const Word w = MakeWord(u"a");
    EXPECT_EQ(NewFindWantedInBuffer<char16_t>(b.text.data(), 0, b.kinds.data(), b.kinds.data(),
                                              &b.kinds.back(), w.Kernel(), kNone, hc, ex, stats,
                                              h, {}),
              nullptr);
    EXPECT_EQ(hc, 7);
    EXPECT_EQ(ex, 7);
    // prepared: nothing from outside the text
    TKernelSearch<char16_t> search(b.text.data(), 3, b.kinds.data(), b.kinds.data(),
                                   &b.kinds.back(), w.Kernel(), kNone, {});
    EXPECT_EQ(search.Next(-1, hc, ex, stats, h), nullptr);
    EXPECT_EQ(search.Next(3, hc, ex, stats, h), nullptr);
    EXPECT_EQ(search.Next(0, hc, ex, stats, h), b.text.data());
}

TEST(SearchKernel, LengthsAreThirtyTwoBits) {
    std::u16string text = u"a" + std::u16string(70000, u'b');
    Buf b = MakeBuf(text);
    const auto hits = Find(b, u"a", kNone);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (Hit{0, 1, 70001}));
    // a word longer than 16 bits is matched whole, with its whole length
    const std::u16string long_word(70000, u'b');
    const Word w{long_word, long_word, long_word};
    TSearchStatsRec stats;
    bool h = false;
    int32_t hc = 0, ex = 0;
    const char16_t* p = NewFindWantedInBuffer<char16_t>(
        b.text.data(), static_cast<int32_t>(b.text.size()), b.kinds.data(), b.kinds.data(),
        &b.kinds.back(), w.Kernel(), kBoth, hc, ex, stats, h, {});
    EXPECT_EQ(p, nullptr);  // the run of b starts right after a letter
    Buf c = MakeBuf(u"x " + long_word + u" y");
    p = NewFindWantedInBuffer<char16_t>(c.text.data(), static_cast<int32_t>(c.text.size()),
                                        c.kinds.data(), c.kinds.data(), &c.kinds.back(),
                                        w.Kernel(), kBoth, hc, ex, stats, h, {});
    EXPECT_EQ(p, c.text.data() + 2);
    EXPECT_EQ(ex, 70000);
    EXPECT_EQ(hc, 70000);
}

// ---- the reference: one call of the search, written straight from the rules,
// for words of letters, spaces, "?", "^", "#", "*", "@" (any one word) and
// tag brackets ----

struct Call {
    int unit, number, position;
    bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
void RecordSentence(int32_t n, int32_t p) { g_calls.push_back({1, n, p}); }
void RecordParagraph(int32_t n, int32_t p) { g_calls.push_back({2, n, p}); }
void RecordHeading(int32_t n, int32_t p) { g_calls.push_back({3, n, p}); }
void RecordSection(int32_t n, int32_t p) { g_calls.push_back({4, n, p}); }

// The recording section procedures, installed for the life of the object.
struct RecordedSectionCalls {
    RecordedSectionCalls() {
        HandleSentenceEndProc = RecordSentence;
        HandleParagraphEndProc = RecordParagraph;
        HandleHeadingEndProc = RecordHeading;
        HandleSectionEndProc = RecordSection;
    }
    ~RecordedSectionCalls() { ResetTextSectionProcs(); }
};

struct Reference {
    const std::u16string& text;
    const std::vector<uint16_t>& kinds;
    // readable form: letters, ' ', '?', '^', '#', '*', '@'; tag brackets as codes 25 and 24
    const std::u16string& lower;
    const std::u16string& upper;
    const std::u16string& title;
    TKernelOptions o;
    TSectionEndsExist ends;
    TSearchStatsRec stats;
    bool in_heading = false;
    std::vector<Call> calls;
    int readable_from = 0;  // the kernel reads no text unit before this one
    bool wide = false;      // a UTF-16 text, whose combining marks are told from letters

    int n() const { return static_cast<int>(text.size()); }
    uint16_t K(int i) const { return i >= 0 && i < static_cast<int>(kinds.size()) ? kinds[i] : 0; }
    static uint16_t C(uint16_t k) { return (k & 0x8800) ? 0 : k; }
    bool Sep(int i) const { return C(K(i)) & 0x68; }
    bool Loose(int i) const { return C(K(i)) & 0x78; }
    bool Tag(int i) const { return (K(i) & 0x8800) == 0x800; }
    bool Bound(int i) const { return Sep(i) || (K(i) & 0x8000); }  // a word starts after one
    bool WordUnit(int i) const { return C(K(i)) & 0x104; }
    // tag text taken out: markup, or an entity's rest (markup where unread)
    bool Out(int i) const { return K(i) == 0x800; }
    bool Markup(int i) const { return Out(i) && !(i >= readable_from && i < n() && text[i] == kTagRestUnit); }
    bool Format(int i) const { return K(i) == 0x200; }
    bool PunctuationOnly(int i) const { return (C(K(i)) & 0x10) && !WordUnit(i); }
    // A combining mark of a UTF-16 text (kind 0x0300, which a letter of no
    // case has too), read from the text the kernel reads.
    bool Mark(int u) const {
        if (!wide || K(u) != 0x300 || u < readable_from || u >= n()) return false;
        UChar32 c = text[u];
        if (U16_IS_LEAD(c) && u + 1 < n() && U16_IS_TRAIL(text[u + 1]))
            c = U16_GET_SUPPLEMENTARY(c, text[u + 1]);
        else if (U16_IS_TRAIL(c) && u > readable_from && U16_IS_LEAD(text[u - 1]))
            c = U16_GET_SUPPLEMENTARY(text[u - 1], c);
        return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    }
    // A found sentence end glued to the word before it: no word would start
    // at it. One at the kinds' first entry is glued when that entry lies
    // before the units the kernel reads (the kind before a chunk), and is not
    // when it is the text's first unit.
    bool Glued(int e) const {
        if (e == 0) return readable_from > 0;
        int j = e - 1;
        bool format = false;
        for (; j >= 0 && (Out(j) || Format(j)); --j) format = format || Format(j);
        if (j < 0) return format;
        return format || !Bound(j);
    }
    // What stays in the word of a glued found end right after it.
    bool Stays(int u) const { return PunctuationOnly(u) || Out(u) || Format(u) || Mark(u); }
    bool InGlued(int j) const {
        for (; j >= 0; --j) {
            if (K(j) == 0x880F) return Glued(j);
            if (!Stays(j)) return false;
        }
        return false;
    }
    // A word starts at a unit that is no bound and no tag text taken out,
    // after a bound (a found sentence end glued to a word is none) or
    // nothing, tag text taken out and format characters between or not,
    // unless one of those format characters started it; at a word unit after
    // tag text taken out that holds markup, format characters among it or
    // not; or at the first unit that does not stay in the word of a glued
    // found end before it.
    bool Starts(int i) const {
        if (Bound(i) || Out(i)) return false;
        int j = i - 1;
        bool markup = false, format = false;
        for (; j >= 0 && (Out(j) || Format(j)); --j) {
            markup = markup || Markup(j);
            format = format || Format(j);
        }
        if (j < 0) return !format;
        if (Bound(j) && !(K(j) == 0x880F && Glued(j))) return !format;
        if (markup && WordUnit(i)) return true;
        return !Stays(i) && InGlued(i - 1);
    }

    void End(int u) {
        calls.push_back({u, stats.number[u], stats.position[u]});
        stats.number[u]++;
        stats.position[u] = 0;
        if (u == 3) in_heading = false;
    }
    void Scan(int i) {
        const uint16_t k = K(i);
        if (k & 0x8000) {
            const int code = k & 0x7FF;
            if (code == 15 || (code == 14 && !ends.sentence)) End(1);
            if (code == 17 || (code == 16 && !ends.paragraph)) End(2);
            if (code == 18) in_heading = true;
            if (code == 19 || (code == 18 && !ends.heading)) End(3);
            if (code == 21 || (code == 20 && !ends.section)) End(4);
        } else if (Starts(i)) {
            stats.number[0]++;
            stats.position[1]++;
            stats.position[2]++;
            stats.position[4]++;
            if (in_heading) stats.position[3]++;
        }
    }
    // The in-tag flag once word unit wi is taken: set by an opening bracket,
    // cleared by a closing one.
    bool Taking(int wi, bool in_tag) const {
        if (lower[wi] == kTagOpenCode) return true;
        if (lower[wi] == kTagCloseCode) return false;
        return in_tag;
    }
    // The next text unit, or -1. Tag text that begins there is passed over
    // unless the word is in tag.
    int Next(int j, bool in_tag) const {
        if (++j >= n()) return -1;
        if (in_tag || !Tag(j) || Tag(j - 1)) return j;
        while (Tag(j))
            if (++j >= n()) return -1;
        return j;
    }
    bool Eq(int wi, char16_t t) const {
        return t == lower[wi] || (!o.case_sensitive && (t == upper[wi] || t == title[wi]));
    }
    // Word unit wi matched, ending at text unit j: go on with the rest.
    int After(int wi, int j, bool space, int back, bool in_tag) const {
        const int L = static_cast<int>(lower.size());
        if (j == n() - 1) return wi + 1 == L ? n() : -1;
        if (space) {
            while (j + 1 < n() && (o.skip_punctuation ? Loose(j) && Loose(j + 1)
                                                      : Sep(j) && Sep(j + 1)))
                ++j;
        }
        if (wi + 1 == L) return j + 1;
        const bool next_in_tag = Taking(wi + 1, in_tag);  // the word unit first, then the text
        const int nj = Next(j, next_in_tag);
        return nj < 0 ? -1 : M(wi + 1, nj, back, next_in_tag);
    }
    // The gap of an asterisk before word unit c (taken), its first unit j consumed.
    int Gap(int c, int j, bool in_tag) const {
        for (;;) {
            if (j == n() - 1) return -1;
            j = Next(j, in_tag);
            if (j < 0) return -1;
            if (Eq(c, text[j])) return After(c, j, false, c, in_tag);
            if (text[j] <= 32) return -1;
        }
    }
    // One past the last unit the word covers when word unit wi (taken, the
    // in-tag flag set by it) is compared with text unit j, or -1; back is the
    // word unit after the last asterisk whose gap was closed by a match, or -1.
    int M(int wi, int j, int back, bool in_tag) const {
        const int L = static_cast<int>(lower.size());
        const char16_t w = lower[wi];
        const char16_t t = text[j];
        const bool next_space = wi + 1 < L && lower[wi + 1] == u' ';
        bool ok = false;
        if (w == u'*') {
            if (wi + 1 == L) return j;
            if (!next_space) return Gap(wi + 1, j, Taking(wi + 1, in_tag));
            if (Loose(j)) return M(wi + 1, j, back, in_tag);
            for (int g = j;;) {
                if (g == n() - 1) return -1;
                g = Next(g, in_tag);
                if (g < 0) return -1;
                if (Loose(g)) return M(wi + 1, g, back, in_tag);
                if (!Loose(g + 1)) continue;
                return After(wi, g, false, back, in_tag);
            }
        }
        if (w == u'?' || w == u'^') {
            if (next_space && Loose(j)) return M(wi + 1, j, back, in_tag);
            ok = (C(K(j)) & (w == u'?' ? 0x114 : 0x100)) != 0;
        } else if (w == u'#') {
            ok = K(j) != 0x880F && (C(K(j)) & 4);
            if (ok) {
                while (j + 1 < n() && (C(K(j + 1)) & 4)) ++j;
            }
        } else if (w == u'@' && in_tag) {
            // up to and including the next space; the word unit after it is taken too
            while (text[j] != u' ' && j + 1 < n()) ++j;
            if (wi + 1 == L) return After(wi, j, false, back, in_tag);
            return After(wi + 1, j, false, back, Taking(wi + 1, in_tag));
        } else if (w == u'@') {
            ok = true;
            while (j + 1 < n() && j + 1 < static_cast<int>(kinds.size()) && !Sep(j + 1)) ++j;
        } else if (w == u' ') {
            // in tag only a space itself
            if (t != u' ' && (in_tag || !Loose(j))) return -1;
            return After(wi, j, true, back, in_tag);
        } else {
            ok = Eq(wi, t);  // a tag bracket only itself
        }
        if (ok) return After(wi, j, false, back, in_tag);
        if (back < 0 || t == u' ') return -1;
        return Gap(back, j, Taking(back, in_tag));  // the gap opens again, t consumed
    }
    int Match(int s) const { return M(0, s, -1, Taking(0, false)); }
    // The hit from `from`, as {start, exact, hit characters}, or start -1.
    Hit Search(int from) {
        Hit h{-1, 0, 0};
        for (int i = from; i < n(); ++i) {
            Scan(i);
            if (Tag(i) && !Taking(0, false)) continue;  // tag text starts only a word in tag
            if (o.left_bounded && i > 0 && (C(K(i - 1)) & 0x104)) continue;
            int e = Match(i);
            if (e < 0) continue;
            const int exact = e - i;
            if (o.right_bounded) {
                if (!(K(e) & 0x8000) && (C(K(e)) & 0x104)) continue;
            } else {
                while (e < static_cast<int>(kinds.size()) && ((C(K(e)) & 0x104) || K(e) == 0x200)) ++e;
            }
            h = {i, exact, e - i};
            break;
        }
        for (int u = 1; u <= 4; ++u) stats.out_of[u] = stats.position[u];
        return h;
    }
};

// The searches start at unit `start` (0 .. n - 1) of the buffer, whose
// kinds start at its unit 0: NewFindWantedInBuffer called at each unit it
// goes on from, and the prepared search of the units from `start` on.
template <class Unit>
void CompareWithReference(const std::u16string& text, const std::vector<uint16_t>& kinds,
                          const std::u16string& readable, const TKernelOptions& o,
                          const TSectionEndsExist& ends, const std::string& what_of_text,
                          const int start = 0) {
    const std::string what = what_of_text + (sizeof(Unit) == 2 ? " (UTF-16)" : " (8-bit)") +
                             (start > 0 ? " from unit " + std::to_string(start) : "");
    const Word w = MakeWord(readable);
    const std::u16string coded = TagCodes(readable);
    const std::u16string rl = Lower(coded), ru = Upper(coded), rt = Title(coded);
    const std::vector<Unit> buf(text.begin(), text.end());  // nothing after the text
    const std::u16string seen(buf.begin(), buf.end());  // 8-bit: the low byte of each unit
    Reference ref{seen, kinds, rl, ru, rt, o, ends, {}, false, {}};
    ref.wide = sizeof(Unit) == 2;
    std::vector<uint16_t> k = kinds;
    TSearchStatsRec stats;
    bool in_heading = false;
    g_calls.clear();
    const int n = static_cast<int>(text.size());
    int pos = start;
    while (pos < n) {
        int32_t hc = 0, ex = 0;
        const Unit* p = NewFindWantedInBuffer<Unit>(buf.data() + pos, n - pos, k.data() + pos,
                                                    k.data(), k.data() + k.size() - 1, w.Kernel(), o,
                                                    hc, ex, stats, in_heading, ends);
        ref.readable_from = pos;  // a call reads no unit before its own
        const Hit expected = ref.Search(pos);
        const Hit got = p == nullptr ? Hit{-1, 0, 0} : Hit{static_cast<int>(p - buf.data()), ex, hc};
        ASSERT_EQ(got, expected) << what << " from " << pos;
        ASSERT_EQ(std::vector<int32_t>(stats.number, stats.number + 5),
                  std::vector<int32_t>(ref.stats.number, ref.stats.number + 5)) << what;
        ASSERT_EQ(std::vector<int32_t>(stats.position, stats.position + 5),
                  std::vector<int32_t>(ref.stats.position, ref.stats.position + 5)) << what;
        ASSERT_EQ(std::vector<int32_t>(stats.out_of, stats.out_of + 5),
                  std::vector<int32_t>(ref.stats.out_of, ref.stats.out_of + 5)) << what;
        ASSERT_EQ(in_heading, ref.in_heading) << what;
        ASSERT_EQ(g_calls, ref.calls) << what;
        if (p == nullptr) break;
        pos = got.start + 1;
    }

    // The search prepared once, hit after hit: going on one unit after each
    // hit, and going on a few units further now and then, as a callback may
    // move it (from inside the block the last pass stopped in, or past it);
    // without and with an index of the kinds (used where they hold no tag
    // text), and with one of the text's unit pairs as well.
    // Its text starts at `start`, its kinds before.
    const Unit* from_start = buf.data() + start;
    const int32_t units = n - start;
    const char16_t* text16 = nullptr;
    if constexpr (sizeof(Unit) == 2) text16 = from_start;
    const TKernelKindIndex index(k.data() + start, k.data(), k.data() + k.size() - 1, units, text16);
    TKernelKindIndex with_pairs(k.data() + start, k.data(), k.data() + k.size() - 1, units, text16);
    const bool pairs = units >= 200;  // a table of every pair: not for each short text
    if (pairs) with_pairs.IndexUnitPairs(from_start);
    for (const int jump : {0, 1, 3, 17}) for (const int indexed : {0, 1, 2}) {
        if (indexed == 2 && !pairs) continue;
        Reference again{seen, kinds, rl, ru, rt, o, ends, {}, false, {}, start, sizeof(Unit) == 2};
        TSearchStatsRec prepared_stats;
        bool prepared_heading = false;
        g_calls.clear();
        TKernelSearch<Unit> search(from_start, units, k.data() + start, k.data(), k.data() + k.size() - 1,
                                   w.Kernel(), o, ends,
                                   indexed == 0 ? nullptr : indexed == 1 ? &index : &with_pairs);
        for (pos = start; pos < n;) {
            int32_t hc = 0, ex = 0;
            const Unit* p = search.Next(pos - start, hc, ex, prepared_stats, prepared_heading);
            const Hit expected = again.Search(pos);
            const Hit got =
                p == nullptr ? Hit{-1, 0, 0} : Hit{static_cast<int>(p - buf.data()), ex, hc};
            const std::string where = what + " prepared, jump " + std::to_string(jump) +
                                      (indexed == 1 ? ", indexed" : indexed == 2 ? ", pairs indexed" : "") +
                                      ", from " + std::to_string(pos);
            ASSERT_EQ(got, expected) << where;
            ASSERT_EQ(std::vector<int32_t>(prepared_stats.number, prepared_stats.number + 5),
                      std::vector<int32_t>(again.stats.number, again.stats.number + 5)) << where;
            ASSERT_EQ(std::vector<int32_t>(prepared_stats.position, prepared_stats.position + 5),
                      std::vector<int32_t>(again.stats.position, again.stats.position + 5))
                << where;
            ASSERT_EQ(std::vector<int32_t>(prepared_stats.out_of, prepared_stats.out_of + 5),
                      std::vector<int32_t>(again.stats.out_of, again.stats.out_of + 5)) << where;
            ASSERT_EQ(prepared_heading, again.in_heading) << where;
            ASSERT_EQ(g_calls, again.calls) << where;
            if (p == nullptr) break;
            pos = got.start + 1 + (jump != 0 && got.start % 3 == 0 ? jump : 0);
        }
    }
}

// Rounds of the random comparisons: CV_KERNEL_TEST_ROUNDS=n runs n times
// as many (for a longer look than the test suite takes).
int RoundsTimes(int rounds) {
    const char* times = std::getenv("CV_KERNEL_TEST_ROUNDS");
    return times != nullptr && std::atoi(times) > 0 ? rounds * std::atoi(times) : rounds;
}

// Both widths against the reference, with options and unit ends drawn by pick.
// Now and then the searches start again in the middle of the buffer.
template <class Pick>
void CompareWithRandomOptions(const std::u16string& text, const std::vector<uint16_t>& kinds,
                              const std::u16string& word, Pick& pick, const std::string& what) {
    const TKernelOptions o{pick(2) == 0, pick(2) == 0, pick(2) == 0, pick(2) == 0, false};
    const TSectionEndsExist ends{pick(2) == 0, pick(2) == 0, pick(2) == 0, pick(2) == 0};
    CompareWithReference<char16_t>(text, kinds, word, o, ends, what);
    CompareWithReference<uint8_t>(text, kinds, word, o, ends, what);
    if (text.size() < 2 || pick(2) != 0) return;
    const int start = 1 + static_cast<int>(pick(text.size() - 1));
    CompareWithReference<char16_t>(text, kinds, word, o, ends, what, start);
    CompareWithReference<uint8_t>(text, kinds, word, o, ends, what, start);
}

TEST(SearchKernel, AgreesWithTheReferenceOnRandomTexts) {
    const RecordedSectionCalls recorded;
    std::mt19937 rng(20261214);
    const std::u16string text_units = u"aAbB 1,.\n\u00ad";
    const std::u16string word_units = u"aAb ?^#*@";
    const uint16_t special[] = {0x800,  0x804,  0x808,  0x8800, 0x880E, 0x880F, 0x8810,
                                0x8811, 0x8812, 0x8813, 0x8814, 0x8815, 0x200,  0x0302};
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = RoundsTimes(6000);
    for (int round = 0; round < rounds; ++round) {
        std::u16string text(1 + pick(14), u' ');
        for (auto& c : text) c = text_units[pick(text_units.size())];
        // with the two zero entries, or a chunk whose kinds end with its text
        std::vector<uint16_t> kinds(text.size() + (pick(4) == 0 ? 0 : 2), 0);
        for (size_t i = 0; i < text.size(); ++i)
            kinds[i] = pick(6) == 0 ? special[pick(std::size(special))] : CharType1(text[i]);
        std::u16string word(1 + pick(4), u' ');
        for (auto& c : word) c = word_units[pick(word_units.size())];
        const std::string what = "'" + Narrow(text) + "' / '" + Narrow(word) + "'";
        CompareWithRandomOptions(text, kinds, word, pick, what);
        if (::testing::Test::HasFatalFailure()) break;
    }
}

// Texts with short tags as a text preparation leaves them (taken, keep tags
// whose number lends the kind a digit or space bit, or brackets with their
// own kinds; the last tag may run to the end), the rests of translated
// entities, soft hyphens beside them, and words with tag brackets.
TEST(SearchKernel, AgreesWithTheReferenceOnTaggedTexts) {
    const RecordedSectionCalls recorded;
    std::mt19937 rng(2412);
    const std::u16string text_units = u"aAbB 1,.\n\u00ad";
    const std::u16string tag_units = u"ab 1=,";
    const std::u16string word_units = u"aAb ?^#*@<>";
    const uint16_t tag_kinds[] = {kKindTag, 0x0801, 0x0801 + 3, 0x0801 + 7, 0};
    const uint16_t special[] = {0x800, 0x8800, 0x880F, 0x8810, 0x8811, 0x8812, 0x8813};
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = RoundsTimes(6000);
    for (int round = 0; round < rounds; ++round) {
        std::u16string readable;
        for (size_t length = 1 + pick(14); readable.size() < length;) {
            if (pick(4) != 0) {
                readable += text_units[pick(text_units.size())];
                // an entity translated to that unit: the rest of its long form
                if (pick(6) == 0) readable.append(1 + pick(3), char16_t{kTagRestUnit});
                continue;
            }
            readable += u'<';
            for (size_t n = pick(4); n > 0; --n) readable += tag_units[pick(tag_units.size())];
            if (pick(6) != 0) readable += u'>';
        }
        Buf b = Prepared(readable, [&](int) { return tag_kinds[pick(std::size(tag_kinds))]; });
        for (size_t i = 0; i < b.text.size(); ++i)
            if (b.text[i] == kTagRestUnit) b.kinds[i] = kKindTag;
        if (pick(4) == 0) b.kinds.resize(b.text.size());  // kinds that end with the text
        for (size_t n = pick(3) == 0 ? 1 : 0; n > 0; --n)
            b.kinds[pick(b.text.size())] = special[pick(std::size(special))];
        std::u16string word(1 + pick(4), u' ');
        for (auto& c : word) c = word_units[pick(word_units.size())];
        if (pick(2) == 0) {  // a tag in the word, now and then left open
            const size_t open = pick(word.size() + 1);
            word.insert(open, 1, u'<');
            if (pick(4) != 0) word.insert(open + 1 + pick(word.size() - open), 1, u'>');
        }
        const std::string what = "'" + Narrow(b.text) + "' / '" + Narrow(word) + "'";
        CompareWithRandomOptions(b.text, b.kinds, word, pick, what);
        if (::testing::Test::HasFatalFailure()) break;
    }
}

// A word at every place in the last 34 units of buffers of lengths around
// the 16-unit blocks, with kinds that end with the text, two entries on or a
// few units before.
TEST(SearchKernel, AgreesWithTheReferenceAtTheEndOfBuffers) {
    const std::u16string filler = u"bcd xy,\n";
    const std::u16string words[] = {u"ab", u"a", u"\u00e9x", u"a*b", u"ab b", u"abx", u"abxb", u"#b"};
    for (size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 65, 100}) {
        for (size_t from = length > 34 ? length - 34 : 0; from < length; ++from) {
            for (const std::u16string& word : words) {
                std::u16string text(length, u' ');
                for (size_t i = 0; i < length; ++i) text[i] = filler[i % filler.size()];
                for (size_t i = 0; i < word.size() && from + i < length; ++i)
                    text[from + i] = word[i] == u'*' ? u'q' : word[i] == u'#' ? u'7'
                                     : from % 2 ? UpperOf(word[i]) : word[i];
                for (int extra : {0, 2, -3}) {
                    if (static_cast<int>(length) + extra < 1) continue;
                    std::vector<uint16_t> kinds(length + extra, 0);
                    for (size_t i = 0; i < std::min(length, kinds.size()); ++i)
                        kinds[i] = CharType1(text[i]);
                    for (const TKernelOptions& o : {kNone, kBoth}) {
                        const std::string what = Narrow(word) + " at " + std::to_string(from) +
                                                 " of " + std::to_string(length);
                        CompareWithReference<char16_t>(text, kinds, word, o, {}, what);
                        CompareWithReference<uint8_t>(text, kinds, word, o, {}, what);
                        if (::testing::Test::HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

// Long texts in which the units that may start a hit are few and far apart:
// runs of other units, marker and tag kinds and format characters among
// them, passed without a match being tried; lengths of every remainder;
// hits planted anywhere and in the last units; units that an 8-bit text
// cuts to its first unit or to a form of it; forms above 255 (the upper form
// of y diaeresis is U+0178, whose low byte is 'x'); words that begin with a
// number; words with tag brackets, planted with or without tag kinds.
TEST(SearchKernel, AgreesWithTheReferenceOnLongSparseTexts) {
    const RecordedSectionCalls recorded;
    std::mt19937 rng(1214);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const std::u16string quiet = u"bcdx  .,\n\tbcdx\u01e9\u0178\u0100\x01\u200b";
    const std::u16string firsts = u"a\u00e9\u00ff\u01c6#";
    const std::u16string rest = u"abx\u00e9\u00ff ?^#*@<>";
    const uint16_t special[] = {0x800,  0x804,  0x808,  0x8800, 0x880E, 0x880F, 0x8810,
                                0x8811, 0x8812, 0x8813, 0x8814, 0x8815};
    const int rounds = RoundsTimes(400);
    for (int round = 0; round < rounds; ++round) {
        const size_t length = pick(3) == 0 ? 16 * (1 + pick(200)) : 1 + pick(3000);
        std::u16string text(length, u' ');
        for (auto& c : text) c = quiet[pick(quiet.size())];
        std::u16string word(1, firsts[pick(firsts.size())]);
        for (size_t n = pick(4); n > 0; --n) word += rest[pick(rest.size())];
        // the word in some case form, its wildcards stood in for by letters,
        // now and then with tag text after its first unit
        std::vector<std::pair<size_t, size_t>> tag_runs;  // first unit, units
        auto plant = [&](size_t at) {
            size_t to = at;
            size_t open = length;  // the word's last opening tag bracket
            for (size_t i = 0; i < word.size() && to < length; ++i, ++to) {
                const char16_t w = word[i];
                const bool letter = w != u' ' && UpperOf(w) != w;
                const char16_t forms[] = {w, UpperOf(w), i == 0 ? TitleOf(w) : w};
                const char16_t coded = TagCodes(std::u16string(1, w))[0];
                text[to] = letter ? forms[pick(3)] : w == u' ' ? u' ' : w == u'#' ? u'4'
                           : coded != w ? coded : u'b';
                if (w == u'<') open = to;
                if (w == u'>' && open < to && pick(2) == 0) tag_runs.push_back({open, to + 1 - open});
                if (i == 0 && pick(4) == 0) {
                    const size_t units = 1 + pick(3);
                    tag_runs.push_back({to + 1, units});
                    to += units;
                }
            }
        };
        for (size_t n = pick(5); n > 0; --n) plant(pick(length));
        if (pick(2) == 0) plant(length - std::min(length, 1 + pick(std::min<size_t>(length, 34))));
        std::vector<uint16_t> kinds(length, 0);
        for (size_t i = 0; i < length; ++i) kinds[i] = CharType1(text[i]);
        for (const auto& [first, units] : tag_runs)
            for (size_t i = first; i < std::min(length, first + units); ++i) kinds[i] = kKindTag;
        for (size_t n = pick(8); n > 0; --n)
            kinds[pick(length)] = special[pick(std::size(special))];
        if (pick(3) == 0) {  // a longer run of tag text
            const size_t at = pick(length);
            for (size_t i = at; i < std::min(length, at + 1 + pick(20)); ++i) kinds[i] = kKindTag;
        }
        // the two zero entries, none, or kinds that end before the text
        size_t kinds_size = length + 2;
        if (pick(3) == 0) kinds_size = pick(2) ? length : length - std::min(length - 1, pick(20));
        kinds.resize(kinds_size, 0);
        const std::string what = "round " + std::to_string(round) + " '" + Narrow(word) + "' in " +
                                 std::to_string(length) + " units";
        CompareWithRandomOptions(text, kinds, word, pick, what);
        if (::testing::Test::HasFatalFailure()) break;
    }
}

// Long texts without tag text, which an index of the kinds covers: markers
// among the separators and word units, words planted in some case form,
// kinds that end with the text, two entries on or before it, and a chunk
// whose kind array starts before its first unit.
TEST(SearchKernel, AgreesWithTheReferenceThroughAKindIndex) {
    const RecordedSectionCalls recorded;
    std::mt19937 rng(1215);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const std::u16string quiet = u"bcdx  .,\n\tbcdx(\u00ad";
    const std::u16string words[] = {u"ab", u"a", u"abx", u"ab b", u"a*b", u"#b", u"\u00e9x"};
    const uint16_t markers[] = {0x8800, 0x880E, 0x880F, 0x8810, 0x8811, 0x8812, 0x8813, 0x8814, 0x8815};
    const int rounds = RoundsTimes(300);
    for (int round = 0; round < rounds; ++round) {
        const size_t length = 16 + pick(700);
        std::u16string text(length, u' ');
        for (auto& c : text) c = quiet[pick(quiet.size())];
        const std::u16string& word = words[pick(std::size(words))];
        for (size_t n = pick(12); n > 0; --n) {
            const size_t at = pick(length);
            for (size_t i = 0; i < word.size() && at + i < length; ++i)
                text[at + i] = word[i] == u'*' ? u'q' : word[i] == u'#' ? u'7'
                               : pick(2) ? UpperOf(word[i]) : word[i];
        }
        std::vector<uint16_t> kinds(length + 2, 0);
        for (size_t i = 0; i < length; ++i) kinds[i] = CharType1(text[i]);
        for (size_t n = pick(10); n > 0; --n) kinds[pick(length)] = markers[pick(std::size(markers))];
        if (pick(3) == 0) kinds.resize(pick(2) ? length : length - std::min<size_t>(pick(20), length - 1));
        const std::string what = "round " + std::to_string(round) + " '" + Narrow(word) + "' in " +
                                 std::to_string(length) + " units";
        CompareWithRandomOptions(text, kinds, word, pick, what);
        if (::testing::Test::HasFatalFailure()) break;
        // The same text as a chunk whose kind array starts a few units before
        // it: the same hits and counts with the index as without.
        const size_t lead = 1 + pick(5);
        if (kinds.size() < lead + 2) continue;
        const std::u16string chunk = text.substr(lead);
        const int32_t count = static_cast<int32_t>(chunk.size());
        const uint16_t* first = kinds.data();
        const uint16_t* last = kinds.data() + kinds.size() - 1;
        TKernelKindIndex index(kinds.data() + lead, first, last, count, chunk.data());
        ASSERT_TRUE(index.Usable()) << what;
        index.IndexUnitPairs(chunk.data());
        const Word w = MakeWord(word);
        TSearchStatsRec stats[2];
        bool heading[2] = {false, false};
        std::vector<int32_t> hits[2];  // unit and word number of each hit
        for (int pass = 0; pass < 2; ++pass) {
            TKernelSearch<char16_t> search(chunk.data(), count, kinds.data() + lead, first, last, w.Kernel(),
                                           kBoth, {}, pass == 1 ? &index : nullptr);
            for (int32_t pos = 0; pos < count;) {
                int32_t hc = 0, ex = 0;
                const char16_t* p = search.Next(pos, hc, ex, stats[pass], heading[pass]);
                if (p == nullptr) break;
                pos = static_cast<int32_t>(p - chunk.data());
                hits[pass].insert(hits[pass].end(), {pos, stats[pass].number[word_stats]});
                ++pos;
            }
        }
        ASSERT_EQ(hits[1], hits[0]) << what << " as a chunk";
        ASSERT_EQ(std::vector<int32_t>(stats[1].number, stats[1].number + 5),
                  std::vector<int32_t>(stats[0].number, stats[0].number + 5)) << what << " as a chunk";
    }
}

// Texts thick with sentence ends found on full stops, glued to the word
// before them or standing after white space, with quotes, brackets, tag
// text taken out, format characters, combining marks and letters of no case
// after them, runs of such units longer than a block, and markers among
// them: every path of the kernel against the reference, with and without
// an index of the kinds (for texts without tag text).
TEST(SearchKernel, AgreesWithTheReferenceAroundFoundSentenceEnds) {
    const RecordedSectionCalls recorded;
    std::mt19937 rng(20261217);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const std::u16string after = u"\")',.-\u00ad\u200b\u0301\u4e00aA \n";
    const std::u16string words[] = {u"ab", u"a", u"\"a", u"a b", u"a*b", u"?a", u"@"};
    const int rounds = RoundsTimes(3000);
    for (int round = 0; round < rounds; ++round) {
        std::u16string text;
        std::vector<uint16_t> kinds;
        const bool tags = pick(3) == 0;
        for (size_t length = 1 + pick(pick(4) == 0 ? 120 : 40); text.size() < length;) {
            const size_t what = pick(10);
            if (what < 4) {  // a word, now and then a letter of the search words
                for (size_t n = 1 + pick(3); n > 0; --n) text += pick(3) == 0 ? u'a' : u'b';
            } else if (what < 6) {
                text += pick(2) ? u' ' : u'\n';
            } else if (what < 9) {  // a full stop, then what may follow it
                text += u'.';
                for (size_t n = pick(4) == 0 ? 17 + pick(20) : pick(4); n > 0; --n)
                    text += after[pick(after.size())];
            } else {
                text += after[pick(after.size())];
            }
        }
        for (const char16_t c : text) kinds.push_back(CharType1(c));
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'.' && pick(3) != 0) kinds[i] = 0x880F;
            else if (tags && pick(8) == 0) kinds[i] = kKindTag;
            else if (pick(40) == 0) kinds[i] = 0x8800 + static_cast<uint16_t>(14 + pick(8));
        }
        kinds.resize(text.size() + (pick(4) == 0 ? 0 : 2), 0);
        const std::u16string& word = words[pick(std::size(words))];
        const std::string what = "round " + std::to_string(round) + " '" + Narrow(text) + "' / '" + Narrow(word) + "'";
        CompareWithRandomOptions(text, kinds, word, pick, what);
        if (::testing::Test::HasFatalFailure()) break;
    }
}

// Kinds that end before the text: entries past the last count as 0, also
// those before a current position that lies past the array.
TEST(SearchKernel, KindsThatEndBeforeTheText) {
    const std::u16string text = u"ab ab";
    const std::vector<uint16_t> kinds = {CharType1(u'a'), CharType1(u'b')};
    const Word w = MakeWord(u"ab");
    TSearchStatsRec stats;
    bool h = false;
    int32_t hc = 0, ex = 0;
    const char16_t* p = NewFindWantedInBuffer<char16_t>(
        text.data() + 3, 2, kinds.data() + 3, kinds.data(), &kinds.back(), w.Kernel(), kLeftOnly,
        hc, ex, stats, h, {});
    EXPECT_EQ(p, text.data() + 3);
    EXPECT_EQ(ex, 2);
    EXPECT_EQ(hc, 2);
}

// Text "S one two E S three E" where S and E are sentence start and end
// markers; the statistics and the procedure calls after finding "three".
TEST(SearchKernel, CountsAndSectionCallsBeforeTheHit) {
    struct Row {
        uint16_t start_kind, end_kind;
        TSectionEndsExist ends;
        int unit;  // stats index of the kind of unit
        std::vector<Call> calls;
        int number, position;
        bool in_heading;
    };
    // Words start at 2, 6 and 14 (one, two, three: neither separators nor
    // markers are words). A unit's position counts its words from 1, and an
    // ended unit hands over its word count.
    const std::vector<Row> rows = {
        // sentence end markers exist: only the end marker ends a sentence
        {0x880E, 0x880F, {true, false, false, false}, 1, {{1, 0, 2}}, 1, 1, false},
        // no sentence end markers: the start markers end sentences too
        {0x880E, 0x880F, {false, false, false, false}, 1, {{1, 0, 0}, {1, 1, 2}, {1, 2, 0}}, 3, 1, false},
        {0x8810, 0x8811, {false, true, false, false}, 2, {{2, 0, 2}}, 1, 1, false},
        {0x8814, 0x8815, {false, false, false, true}, 4, {{4, 0, 2}}, 1, 1, false},
        // a heading: in heading from its start to its end, and words counted only there
        {0x8812, 0x8813, {false, false, true, false}, 3, {{3, 0, 2}}, 1, 1, true},
        // no heading end markers: each start ends a heading at once
        {0x8812, 0x8813, {false, false, false, false}, 3, {{3, 0, 0}, {3, 1, 0}, {3, 2, 0}}, 3, 0, false},
    };
    const RecordedSectionCalls recorded;
    for (const Row& r : rows) {
        Buf b = MakeBuf(u"S one two E S three E");
        b.kinds[0] = b.kinds[12] = r.start_kind;
        b.kinds[10] = b.kinds[20] = r.end_kind;
        TSearchStatsRec stats;
        bool in_heading = false;
        g_calls.clear();
        const Word w = MakeWord(u"three");
        int32_t hc = 0, ex = 0;
        const char16_t* p = NewFindWantedInBuffer<char16_t>(
            b.text.data(), static_cast<int32_t>(b.text.size()), b.kinds.data(), b.kinds.data(),
            &b.kinds.back(), w.Kernel(), kBoth, hc, ex, stats, in_heading, r.ends);
        ASSERT_EQ(p, b.text.data() + 14);
        EXPECT_EQ(g_calls, r.calls) << r.start_kind;
        EXPECT_EQ(stats.number[word_stats], 3) << r.start_kind;
        EXPECT_EQ(stats.number[r.unit], r.number) << r.start_kind;
        EXPECT_EQ(stats.position[r.unit], r.position) << r.start_kind;
        EXPECT_EQ(stats.out_of[r.unit], r.position) << r.start_kind;
        EXPECT_EQ(in_heading, r.in_heading) << r.start_kind;
    }
}

// The word number and the position in the sentence of a hit: the text's
// first word counts whether white space comes before it or not, and a marker
// (here a sentence end on the full stop, or a paragraph start "<p>") bounds
// the word after it as white space does; after a sentence end found on a
// full stop glued to a word, the punctuation, format characters and marks
// right after it start no word and the unit after them starts one, while
// after one that follows white space the next unit starts a word. Both
// widths; '|' stands for a marker unit.
TEST(SearchKernel, WordNumbersCountTheFirstWordAndWordsAfterMarkers) {
    struct Row {
        const char16_t* text;
        uint16_t marker;  // the kind of the first '|' (0x8800 on the others)
        int32_t word, sentence, position, paragraph_position;
        int32_t word8 = 0;  // in 8-bit text where that differs (a mark is taken for a letter)
    };
    const Row rows[] = {
        {u"said it", 0, 1, 0, 1, 1},
        {u"\n said it", 0, 1, 0, 1, 1},
        {u"The man said it", 0, 3, 0, 3, 3},
        {u"\r\n\tThe man said it", 0, 3, 0, 3, 3},
        {u"It is. He said it", 0x880F, 4, 1, 2, 4},  // sentence end on the full stop
        {u"It is.He said it", 0x880F, 4, 1, 2, 4},
        {u"It.said", 0x880F, 2, 1, 1, 2},
        // a closing quote or bracket after the found end starts no word; the
        // word glued to it starts one
        {u"It is.\" He said it", 0x880F, 4, 1, 2, 4},
        {u"(It is.) He said it", 0x880F, 4, 1, 2, 4},
        {u"It is.\")He said it", 0x880F, 4, 1, 2, 4},
        {u"It is.\"He said it", 0x880F, 4, 1, 2, 4},
        {u"It.')The said", 0x880F, 3, 1, 2, 3},
        // so do a format character and a combining mark
        {u"It is.\u200b He said it", 0x880F, 4, 1, 2, 4},
        {u"It is.\u200bHe said it", 0x880F, 4, 1, 2, 4},
        {u"It is.\u0301 He said it", 0x880F, 4, 1, 2, 4, 5},
        // a found end after white space: what follows it starts a word
        {u"It is .\" He said it", 0x880F, 5, 1, 3, 5},
        {u"It is .\"He said it", 0x880F, 4, 1, 2, 4},
        // a paragraph start without paragraph ends ends the paragraph before it
        {u"|||said it", 0x8810, 1, 0, 1, 1},
        {u"an |||said", 0x8810, 2, 0, 2, 1},
        {u"an |||\nsaid", 0x8810, 2, 0, 2, 1},
    };
    for (const Row& r : rows) {
        const std::u16string text = r.text;
        Buf b = MakeBuf(text);
        bool first = true;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool stop = r.marker == 0x880F && text[i] == u'.';
            if (text[i] != u'|' && !stop) continue;
            b.kinds[i] = first ? r.marker : 0x8800;
            first = false;
        }
        const Word w = MakeWord(u"said");
        const TSectionEndsExist ends{r.marker == 0x880F, false, false, false};
        TSearchStatsRec s16, s8;
        bool h16 = false, h8 = false;
        int32_t hc = 0, ex = 0;
        const auto n = static_cast<int32_t>(text.size());
        ASSERT_NE(NewFindWantedInBuffer<char16_t>(b.text.data(), n, b.kinds.data(), b.kinds.data(),
                                                  &b.kinds.back(), w.Kernel(), kBoth, hc, ex, s16, h16, ends),
                  nullptr)
            << Narrow(text);
        const std::basic_string<uint8_t> t8(text.begin(), text.end());
        ASSERT_NE(NewFindWantedInBuffer<uint8_t>(t8.data(), n, b.kinds.data(), b.kinds.data(), &b.kinds.back(),
                                                 w.Kernel(), kBoth, hc, ex, s8, h8, ends),
                  nullptr);
        for (const TSearchStatsRec* s : {&s16, &s8}) {
            const int32_t more = s == &s8 && r.word8 != 0 ? r.word8 - r.word : 0;
            EXPECT_EQ(s->number[word_stats], r.word + more) << Narrow(text);
            EXPECT_EQ(s->number[sentence_stats], r.sentence) << Narrow(text);
            EXPECT_EQ(s->position[sentence_stats], r.position + more) << Narrow(text);
            EXPECT_EQ(s->position[paragraph_stats], r.paragraph_position + more) << Narrow(text);
        }
    }
}

// Tag text taken out counts words as the word list does: a tag standing
// alone (between white space, at the text's start or end) starts no word,
// markup between a word unit and what precedes it that is no bound parts
// them ("wo<x>rd", "said.</s><s>Then"), markup before punctuation starts no
// word ("mat</i>,"), and an entity's rest ('~' here) stays inside its word.
// The words of the whole text in both widths, one call and the prepared
// search; tag runs longer than a block of units too.
TEST(SearchKernel, TagTextTakenOutCountsWordsAsTheWordList) {
    struct Row {
        std::u16string text;
        int32_t words;
    };
    const std::u16string long_tag = u"<" + std::u16string(40, u'x') + u">";
    const Row rows[] = {
        {u"<text>\r\n<p>\r\n<s> alpha beta </s>\r\n<s> gamma </s>\r\n</p>\r\n", 3},
        {u"<text>\n<p>\n<s> alpha beta </s>\n<s> gamma </s>\n</p>\n", 3},
        {u"<s>alpha</s> <s>beta</s>", 2},
        {u"<a> <b>\r\n<c>", 0},
        {u"said<x>Friday wo<x>rd", 4},
        {u"the mat</i>, then", 3},
        {u"said.</s><s>Then", 2},
        {u"caf\u00e9~~~s et", 2},
        {u"a\u00a0~~~~~b", 2},
        {u"alpha " + long_tag + u" beta", 2},
        {u"wo" + long_tag + u"rd " + long_tag, 2},
        {long_tag + long_tag + u"alpha" + long_tag, 1},
        {std::u16string(13, u' ') + u"<b>" + std::u16string(20, u' ') + u"<i>x<i>y " + long_tag, 2},
        // Format characters (kind 0x0200 alone) between tag text and a word
        // unit are looked through with the tag text: markup parts the words
        // on either side, a format character that starts a word after a
        // bound or at the text's start takes the word unit after it in.
        {u"one<b>\u00adtwo three", 3},
        {u"one<b>\u200b\u2060two", 2},
        {u"one\u200d<b>\ufefftwo", 2},
        {u"one<b>\u00ad<i>\u200btwo", 2},
        {u"one\u00ad<b>two", 2},
        {u" \u00ad<b>two", 1},
        {u"<b>\u00ad<i>\u200btwo", 1},
        {u"\u00ad<b>two", 1},
        {u"one<b>\u00ad. two", 2},
        {u"one\u00adtwo \u200btwo", 2},
        {u"caf\u00e9~~~\u00ads", 1},
        {u"one" + long_tag + u"\u00ad" + long_tag + u"two" + long_tag, 2},
        // the format character at a block's last unit, the word unit after it at the next block's first
        {std::u16string(12, u'x') + u"<b>\u00adtwo " + std::u16string(14, u'x') + u"\u00ad<b>two", 4},
    };
    const Word absent = MakeWord(u"zq");
    for (const Row& r : rows) {
        Buf b = WithTags(r.text);
        for (size_t i = 0; i < b.text.size(); ++i) {
            if (b.text[i] != u'~') continue;
            b.text[i] = kTagRestUnit;
            b.kinds[i] = kKindTag;
        }
        const auto n = static_cast<int32_t>(b.text.size());
        const std::basic_string<uint8_t> t8(b.text.begin(), b.text.end());
        for (int pass = 0; pass < 4; ++pass) {
            TSearchStatsRec stats;
            bool h = false;
            int32_t hc = 0, ex = 0;
            const uint16_t* k = b.kinds.data();
            if (pass == 0) {
                NewFindWantedInBuffer<char16_t>(b.text.data(), n, k, k, &b.kinds.back(), absent.Kernel(), kBoth,
                                                hc, ex, stats, h, {});
            } else if (pass == 1) {
                NewFindWantedInBuffer<uint8_t>(t8.data(), n, k, k, &b.kinds.back(), absent.Kernel(), kBoth, hc,
                                               ex, stats, h, {});
            } else if (pass == 2) {
                TKernelSearch<char16_t>(b.text.data(), n, k, k, &b.kinds.back(), absent.Kernel(), kBoth, {})
                    .Next(0, hc, ex, stats, h);
            } else {
                TKernelSearch<uint8_t>(t8.data(), n, k, k, &b.kinds.back(), absent.Kernel(), kBoth, {})
                    .Next(0, hc, ex, stats, h);
            }
            EXPECT_EQ(stats.number[word_stats], r.words) << Narrow(b.text) << ", pass " << pass;
        }
    }
}

// A keep tag whose number carries the digit or space bit is neither a digit
// nor a separator.
TEST(SearchKernel, TagAndMarkerKindsCarryNoClass) {
    Buf b = MakeBuf(u"12x34 z");
    b.kinds[2] = 0x0801 + 3;  // the digit bit by its number
    b.kinds[5] = 0x0801 + 7;  // the space bit by its number
    EXPECT_EQ(Find(b, u"#", kNone), (std::vector<Hit>{{0, 2, 2}, {1, 1, 1}, {3, 2, 2}, {4, 1, 1}}));
    TSearchStatsRec stats;
    bool h = false;
    std::vector<uint16_t> kinds = b.kinds;
    AllHits<char16_t>(b.text, kinds, MakeWord(u"q"), kNone, stats, h, {});
    EXPECT_EQ(stats.number[word_stats], 1);  // the text's one word: no separator inside
}

struct MiddleCase {
    const char16_t* text;
    const char16_t* allowed;
    bool at_word_end, at_word_start;
    std::vector<int> letters, digits;  // positions that get 0x0302 / 0x0204
    uint16_t before = 0;               // the kind before the buffer
    std::vector<int> tags = {};        // positions of tag text
};

TEST(SearchKernel, MiddleCharacters) {
    const uint16_t letter = CharType1(u'x'), digit = CharType1(u'7'), space = CharType1(u' ');
    const std::vector<MiddleCase> cases = {
        {u"don't", u"'", false, false, {3}, {}},
        {u"well-known", u"-'", false, false, {4}, {}},
        {u"x1-2", u"-", false, false, {}, {2}},
        {u"xa- b", u"-", false, false, {}, {}},
        {u"xa- b", u"-", true, false, {2}, {}},
        {u"-ab", u"-", false, true, {0}, {}},
        {u"x'", u"'", false, false, {}, {}},  // the last unit is not looked at
        // past the first eight units, and the last unit again
        {u"the children's toys, weren't they'", u"'", false, false, {12, 26}, {}},
        // the first unit is a word's unit before the character
        {u"a'b", u"'", false, false, {1}, {}},
        {u"e-mail", u"-", false, false, {1}, {}, space},
        {u"1-2", u"-", false, false, {}, {1}},
        {u"'a'b", u"'", false, false, {2}, {}},
        // the first unit after the kind before the buffer
        {u"-ray", u"-", false, false, {0}, {}, letter},
        {u"-2", u"-", false, false, {}, {0}, digit},
        {u"-ray", u"-", false, false, {}, {}, space},
        {u"-ray", u"-", false, false, {}, {}},
        {u"-ray", u"-", false, false, {}, {}, kKindAutoSentenceEnd},
        {u"-ray", u"-", false, false, {}, {}, kKindTag},
        {u"<-ray", u"-", false, false, {1}, {}, letter, {0}},
        {u"<-ray", u"-", false, false, {}, {}, space, {0}},
        {u"x<-ray", u"-", false, false, {2}, {}, space, {1}},
    };
    for (const MiddleCase& c : cases) {
        Buf b = MakeBuf(c.text);
        for (int p : c.tags) b.kinds[p] = kKindTag;
        std::vector<uint16_t> expected = b.kinds;
        for (int p : c.letters) expected[p] = kKindMiddleLetter;
        for (int p : c.digits) expected[p] = kKindMiddleDigit;
        const std::u16string allowed = c.allowed;
        // the kind before the buffer in front of it, as the text reader keeps it
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(testing::Message() << Narrow(c.text) << " before " << c.before
                                            << (wide ? " UTF-16" : " 8-bit"));
            std::vector<uint16_t> kinds = {c.before};
            kinds.insert(kinds.end(), b.kinds.begin(), b.kinds.end());
            const auto count = static_cast<int32_t>(b.text.size());
            const auto n_allowed = static_cast<uint16_t>(allowed.size());
            if (wide) {
                std::u16string t = b.text;
                HandleMiddleChars<char16_t>(t.data(), kinds.data() + 1, allowed, n_allowed, count,
                                            c.at_word_end, c.at_word_start, c.before);
            } else {
                std::basic_string<uint8_t> t(b.text.begin(), b.text.end());
                HandleMiddleChars<uint8_t>(t.data(), kinds.data() + 1, allowed, n_allowed, count,
                                           c.at_word_end, c.at_word_start, c.before);
            }
            EXPECT_EQ(std::vector<uint16_t>(kinds.begin() + 1, kinds.end()), expected);
        }
    }
    // tag text between the character and its word is passed over; a marker stops the walk
    Buf t = MakeBuf(u"ab<'cd");
    t.kinds[2] = kKindTag;
    HandleMiddleChars<char16_t>(t.text.data(), t.kinds.data(), u"'", 1, 6, false, false, 0);
    EXPECT_EQ(t.kinds[3], kKindMiddleLetter);
    Buf m = MakeBuf(u"ab|'cd");
    m.kinds[2] = 0x880F;
    HandleMiddleChars<char16_t>(m.text.data(), m.kinds.data(), u"'", 1, 6, false, false, 0);
    EXPECT_EQ(m.kinds[3], CharType1(u'\''));
}

TEST(SearchKernel, MiddleCharactersInNumbers) {
    const uint16_t digit = CharType1(u'7'), letter = CharType1(u'x');
    const struct {
        const char16_t* text;
        bool space_too;
        std::vector<int> digits;
        uint16_t before = 0;  // the kind before the buffer
    } cases[] = {
        {u"3.14", false, {1}},       {u"1,000", false, {1}},
        {u"1 000", false, {}},       {u"1 000", true, {1}},
        {u"3.", false, {}},          {u"a.1", false, {}},
        {u"1\u00b72", false, {1}},   {u"1.2.3", false, {1, 3}},
        // the first unit after a digit before the buffer
        {u".14", false, {0}, digit}, {u",000", false, {0}, digit},
        {u" 000", true, {0}, digit}, {u" 000", false, {}, digit},
        {u".14", false, {}, letter}, {u".14", false, {}},
        {u".", false, {}, digit},    {u".x", false, {}, digit},
    };
    for (const auto& c : cases) {
        const Buf b = MakeBuf(c.text);
        std::vector<uint16_t> expected = b.kinds;
        for (int p : c.digits) expected[p] = kKindMiddleDigit;
        const auto count = static_cast<int32_t>(b.text.size());
        std::vector<uint16_t> fast = b.kinds, plain = b.kinds;
        HandleMiddleCharsInNumbers<char16_t>(c.space_too, b.text.data(), fast.data(), count, c.before);
        HandleMiddleCharsInNumbersPlain<char16_t>(c.space_too, b.text.data(), plain.data(), count, c.before);
        EXPECT_EQ(fast, expected) << Narrow(c.text) << " before " << c.before;
        EXPECT_EQ(plain, expected) << Narrow(c.text) << " before " << c.before;
    }
}

// The eight-at-a-time pass against the one-at-a-time reference, on texts of
// digits, number punctuation and letters with some tag and marker kinds.
TEST(SearchKernel, MiddleCharactersInNumbersMatchTheReference) {
    const char16_t alphabet[] = {u'1', u'2', u'.', u',', u' ', 0x00B7, u'a', u'-'};
    const uint16_t special[] = {kKindTag, kKindAutoSentenceEnd, 0x0804, kKindMiddleDigit};
    std::mt19937 rng(19);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 400; ++round) {
        const size_t n = round < 40 ? static_cast<size_t>(round) : 1 + pick(300);
        std::u16string text(n, u' ');
        std::vector<uint16_t> kinds(n + 2, 0);
        for (size_t i = 0; i < n; ++i) {
            text[i] = alphabet[pick(std::size(alphabet))];
            kinds[i] = pick(10) == 0 ? special[pick(std::size(special))] : CharType1(text[i]);
        }
        std::string narrow(n, ' ');
        for (size_t i = 0; i < n; ++i) narrow[i] = static_cast<char>(text[i]);
        const auto* bytes = reinterpret_cast<const uint8_t*>(narrow.data());
        const uint16_t before = pick(2) == 0 ? CharType1(u'1') : CharType1(alphabet[pick(std::size(alphabet))]);
        for (const bool space_too : {false, true}) {
            std::vector<uint16_t> fast = kinds, plain = kinds;
            const auto count = static_cast<int32_t>(n);
            HandleMiddleCharsInNumbers<char16_t>(space_too, text.data(), fast.data(), count, before);
            HandleMiddleCharsInNumbersPlain<char16_t>(space_too, text.data(), plain.data(), count, before);
            EXPECT_EQ(fast, plain) << "round " << round;
            fast = plain = kinds;
            HandleMiddleCharsInNumbers<uint8_t>(space_too, bytes, fast.data(), count, before);
            HandleMiddleCharsInNumbersPlain<uint8_t>(space_too, bytes, plain.data(), count, before);
            EXPECT_EQ(fast, plain) << "8-bit round " << round;
        }
    }
}

}  // namespace
