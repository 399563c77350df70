#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/TagHandlingGeneral_markers.h"
#include "platform/win/CharTypes.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/search_engines.h"
#include "tests/corpus/tag_handler_support.h"

using namespace cv;
using cv::testing_support::kTagTestLocale;
using cv::testing_support::TagHandlerTest;

namespace {

// A chunk as the reader hands it over: the text in one width, its CT_CTYPE1
// kinds and two zero kinds after the last character.
struct Chunk {
    std::u16string wide;
    std::string narrow;
    std::vector<uint16_t> kinds;
    bool unicode = true;

    Chunk(std::u16string_view text, bool use_unicode) : wide(text), unicode(use_unicode) {
        for (char16_t c : text) {
            narrow += static_cast<char>(c);  // test texts are ASCII in 8-bit chunks
            kinds.push_back(CharType1(c));
        }
        kinds.push_back(0);
        kinds.push_back(0);
    }
    void* Buffer() { return unicode ? static_cast<void*>(wide.data()) : static_cast<void*>(narrow.data()); }
    int32_t Length() const { return static_cast<int32_t>(wide.size()); }
    std::u16string Text() const {
        if (unicode) return wide;
        return std::u16string(narrow.begin(), narrow.end());
    }
    // The offsets whose kind is k.
    std::vector<int32_t> With(uint16_t k) const {
        std::vector<int32_t> at;
        for (int32_t i = 0; i < Length(); ++i)
            if (kinds[static_cast<size_t>(i)] == k) at.push_back(i);
        return at;
    }
};

const char* WidthName(bool unicode) { return unicode ? "UTF-16" : "8-bit"; }

void SetMarker(textsett_rec32& s, int kind, const std::u16string& text, bool auto_process = false) {
    text_segment_rec seg;
    std::memcpy(&seg.marker, text.data(), text.size() * 2);
    seg.auto_process = auto_process;
    s.standard_markers.Set(kind, seg);
}

// Marker kinds as a string: "." for a plain character, "a" .. "h" for the
// first character of a marker of kind 14 .. 21, "-" for its others. An
// automatic sentence end has the kind of an end-of-sentence marker: "b".
std::string MarkerPicture(const Chunk& c) {
    std::string out;
    for (int32_t i = 0; i < c.Length(); ++i) {
        const uint16_t k = c.kinds[static_cast<size_t>(i)];
        if (k > kKindMarkerFirst && k < kKindMarkerFirst + 22) out += static_cast<char>('a' + (k - kKindMarkerFirst - 14));
        else if (k == kKindMarkerFirst) out += '-';
        else out += '.';
    }
    return out;
}

}  // namespace

// ---- automatic sentence ends ----

struct SentenceEndCase {
    const char16_t* name;
    std::u16string text;
    int32_t tag_limit;
    std::vector<int32_t> ends;
};

TEST(AutoMarkSentenceEnds, FindsEndsBeforeCapitalsInBothWidths) {
    const SentenceEndCase cases[] = {
        {u"capital after", u"One. Two", 50, {3}},
        {u"lower case after", u"e.g. two", 50, {}},
        {u"digits around", u"It is 3.5 kg. Yes", 50, {12}},
        {u"question mark last", u"Why?", 50, {3}},
        {u"exclamation then quote", u"Stop! \"Now", 50, {4}},
        {u"full stop in a tag", u"<a.b>Go. Now", 50, {7}},
        {u"unclosed tag within the limit", u"<abcdefgh. X", 50, {}},
        {u"unclosed tag past the limit", u"<abcdefgh. X", 5, {9}},
        {u"closed tag in the look-ahead", u"end.</s> <s>The", 50, {3}},
        {u"run of marks, one end", u"Really?! Yes", 50, {6}},
        {u"run of marks before lower case", u"wait... and", 50, {}},
        {u"no letter before the end", u"total 12. 13.", 50, {8}},  // the rest is consumed
        {u"two sentences", u"A b. C d! E", 50, {3, 8}},
    };
    for (const bool unicode : {true, false}) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(WidthName(unicode)) + " " +
                         std::string(tc.text.begin(), tc.text.end()));
            Chunk c(tc.text, unicode);
            const int32_t n = AutoMarkSentenceEnds(c.Buffer(), c.kinds.data(), c.Length(), tc.tag_limit, unicode);
            EXPECT_EQ(c.With(kKindSentenceEndFound), tc.ends);
            EXPECT_EQ(n, static_cast<int32_t>(tc.ends.size()));
            EXPECT_EQ(c.Text(), tc.text);  // characters untouched
        }
    }
}

TEST(AutoMarkSentenceEnds, OtherScriptsInUtf16) {
    // Arabic question mark before an Arabic letter (no case), ideographic
    // full stop before an ideograph, Devanagari danda is not in the groups.
    std::u16string text = u"\u0645\u061F \u0628";
    Chunk arabic(text, true);
    EXPECT_EQ(AutoMarkSentenceEnds(arabic.Buffer(), arabic.kinds.data(), arabic.Length(), 50, true), 1);
    EXPECT_EQ(arabic.With(kKindSentenceEndFound), std::vector<int32_t>{1});
    Chunk cjk(u"\u4E00\u3002\u4E8C", true);
    EXPECT_EQ(AutoMarkSentenceEnds(cjk.Buffer(), cjk.kinds.data(), cjk.Length(), 50, true), 1);
    Chunk fullwidth(u"x\uFF0E1", true);  // fullwidth full stop before a digit
    EXPECT_EQ(AutoMarkSentenceEnds(fullwidth.Buffer(), fullwidth.kinds.data(), fullwidth.Length(), 50, true), 0);
}

TEST(AutoMarkSentenceEnds, TakenCharactersAndMarkersAreNoLettersDigitsOrEnds) {
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        // "<s>" already marked as a sentence start: its kind 0x880E carries
        // the digit bit, which must not count as a digit after the stop.
        Chunk c(u"end.<s>The", unicode);
        c.kinds[4] = kKindMarkerFirst + 14;
        c.kinds[5] = kKindMarkerFirst;
        c.kinds[6] = kKindMarkerFirst;
        EXPECT_EQ(AutoMarkSentenceEnds(c.Buffer(), c.kinds.data(), c.Length(), 50, unicode), 1);
        EXPECT_EQ(c.With(kKindSentenceEndFound), std::vector<int32_t>{3});
        EXPECT_EQ(c.kinds[4], kKindMarkerFirst + 14);
        // A taken full stop is no candidate.
        Chunk d(u"go. Now", unicode);
        d.kinds[2] = kKindTaken;
        EXPECT_EQ(AutoMarkSentenceEnds(d.Buffer(), d.kinds.data(), d.Length(), 50, unicode), 0);
        // A taken character is no letter, whatever its class bits.
        Chunk e(u"end. Ab", unicode);
        e.kinds[5] = kKindTaken | 0x0101;
        EXPECT_EQ(AutoMarkSentenceEnds(e.Buffer(), e.kinds.data(), e.Length(), 50, unicode), 0);
    }
}

TEST(AutoMarkSentenceEnds, ZeroKindEndsTheLookAheadAndNothingIsReadPastTheLength) {
    Chunk c(u"stop. next", true);
    c.kinds[6] = 0;
    EXPECT_EQ(AutoMarkSentenceEnds(c.Buffer(), c.kinds.data(), c.Length(), 50, true), 1);
    Chunk d(u"stop. Next", true);
    // Only "stop." handed over: the look-ahead stops at the end of the count.
    EXPECT_EQ(AutoMarkSentenceEnds(d.Buffer(), d.kinds.data(), 5, 50, true), 1);
    EXPECT_EQ(AutoMarkSentenceEnds(nullptr, d.kinds.data(), 5, 50, true), 0);
    EXPECT_EQ(AutoMarkSentenceEnds(d.Buffer(), d.kinds.data(), 0, 50, true), 0);
}

TEST(AutoMarkSentenceEnds, LongRunsStayLinear) {
    // A numbers table without letters: the first stop ends a sentence (the
    // buffer's end comes before any letter) and the rest is consumed.
    std::u16string table;
    for (int i = 0; i < 100000; ++i) table += u"1. ";
    Chunk c(table, true);
    EXPECT_EQ(AutoMarkSentenceEnds(c.Buffer(), c.kinds.data(), c.Length(), 50, true), 1);
    // A long run of marks before a lower-case letter: one look-ahead serves
    // them all.
    std::u16string marks(300000, u'?');
    marks += u"x";
    Chunk d(marks, true);
    EXPECT_EQ(AutoMarkSentenceEnds(d.Buffer(), d.kinds.data(), d.Length(), 50, true), 0);
}

// ---- text markers ----

class TextMarkersTest : public TagHandlerTest {
protected:
    // Sets the markers, loads them into a handler and marks the chunk.
    std::string Mark(Chunk& c, const std::vector<std::pair<int, std::u16string>>& markers,
                     int32_t tag_limit = 50) {
        textsett_rec32 s;
        for (const auto& [kind, text] : markers) SetMarker(s, kind, text, false);
        SetTextSettings(s);
        TTextTagHandler h(kTagTestLocale, 1252);
        h.LoadCurrentTextMarkers();
        h.SetUse_Unicode(c.unicode);
        found = {};
        found.Set(16, 99);  // stale counts are cleared
        h.ArrayOfTextMarkersFoundPtr = &found;
        h.CheckBufferForTextMarkerTags(c.Buffer(), c.kinds.data(), c.Length(), tag_limit);
        return MarkerPicture(c);
    }
    TTagsFoundArray found;
};

TEST_F(TextMarkersTest, XmlElementsOfEachKind) {
    const std::u16string text =
        u"<div><head>Title</head><p n=1><s>One. Two</s></p><p n=22><s>Three</s></p></div>";
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        Chunk c(text, unicode);
        const std::string picture =
            Mark(c, {{ts_start_of_sentence, u"<s>"}, {ts_end_of_sentence, u"</s>"},
                     {ts_start_of_paragraph, u"<p n=#>"}, {ts_end_of_paragraph, u"</p>"},
                     {ts_start_of_heading, u"<head>"}, {ts_end_of_heading, u"</head>"},
                     {ts_start_of_section, u"<div>"}, {ts_end_of_section, u"</div>"}});
        const std::string expected = std::string("g----") + "e-----" + "....." + "f------" + "c------" +
                                     "a--" + "........" + "b---" + "d---" + "c-------" + "a--" +
                                     "....." + "b---" + "d---" + "h-----";
        EXPECT_EQ(picture, expected);
        for (int m = 14; m <= 21; ++m) {
            const int32_t expected = m == 16 || m == 17 || m == 14 || m == 15 ? 2 : 1;
            EXPECT_EQ(found[m], expected) << m;
        }
        EXPECT_EQ(c.Text(), text);
    }
}

TEST_F(TextMarkersTest, WildcardSectionsMoveOneCharacterPerCode) {
    // "#" takes the digit run, "-" then matches the next character, "^" one
    // more; an occurrence that fails is passed over and the search goes on.
    const std::u16string text = u"<p id=x-a>1<p id=3a>2<p id=12-b>3<p id=4-c>";
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        Chunk c(text, unicode);
        EXPECT_EQ(Mark(c, {{ts_start_of_paragraph, u"<p id=#-^>"}}),
                  std::string(21, '.') + "c" + std::string(10, '-') + "." + "c" + std::string(9, '-'));
        EXPECT_EQ(found[16], 2);
    }
}

TEST_F(TextMarkersTest, HashMarkerAtEveryOccurrenceAndWildcardEndNever) {
    const std::u16string text = u"<pb n=1/> a <pb n=22/> b <pb n=333/>";
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        Chunk c(text, unicode);
        // The length runs through the first character of the end part.
        EXPECT_EQ(Mark(c, {{ts_start_of_paragraph, u"<pb n=#/>"}, {ts_start_of_section, u"<pb n=#"}}),
                  std::string("c-------") + "...." + "c--------" + "...." + "c---------" + ".");
        EXPECT_EQ(found[16], 3);
        EXPECT_EQ(found[20], 0);  // nothing after the wildcard: never found
    }
}

TEST_F(TextMarkersTest, MissingEndPartAndAdjacentPlainMarkers) {
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        Chunk c(u"<p n=1 <p n=2", unicode);
        EXPECT_EQ(Mark(c, {{ts_start_of_paragraph, u"<p n=#>"}}), ".............");
        Chunk d(u"||||| x", unicode);
        EXPECT_EQ(Mark(d, {{ts_end_of_paragraph, u"||"}}), "d-d-...");
    }
}

// In 8-bit text (code page 1252) a marker the page cannot hold is never
// found at the '?' that would stand for it.
TEST_F(TextMarkersTest, EightBitMarkersTheCodePageCannotHoldAreNeverFound) {
    Chunk c(u"<?> <p n=1?> <?>", false);
    EXPECT_EQ(Mark(c, {{ts_start_of_sentence, u"<\u0101>"}, {ts_start_of_paragraph, u"<p n=#\u0101>"}}),
              std::string(16, '.'));
    EXPECT_EQ(found[14], 0);
    EXPECT_EQ(found[16], 0);
}

TEST_F(TextMarkersTest, AutoSentenceEndsThroughTheHandler) {
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(WidthName(unicode));
        Chunk c(u"<s>One. Two</s> <s>three! X</s>", unicode);
        textsett_rec32 s;
        SetMarker(s, ts_start_of_sentence, u"<s>");
        SetMarker(s, ts_end_of_sentence, u"auto");
        SetMarker(s, ts_start_of_paragraph, u"", true);  // auto only serves sentence ends
        SetTextSettings(s);
        TTextTagHandler h(kTagTestLocale, 1252);
        h.LoadCurrentTextMarkers();
        h.SetUse_Unicode(unicode);
        TTagsFoundArray counts;
        h.ArrayOfTextMarkersFoundPtr = &counts;
        h.CheckBufferForTextMarkerTags(c.Buffer(), c.kinds.data(), c.Length(), 50);
        EXPECT_EQ(MarkerPicture(c), "a--...b" + std::string(9, '.') + "a--.....b......");
        EXPECT_EQ(counts[14], 2);
        EXPECT_EQ(counts[15], 2);
        EXPECT_EQ(counts[16], 0);
        // Without counters the kinds are still written.
        h.ArrayOfTextMarkersFoundPtr = nullptr;
        Chunk d(u"<s>A. B", unicode);
        h.CheckBufferForTextMarkerTags(d.Buffer(), d.kinds.data(), d.Length(), 50);
        EXPECT_EQ(MarkerPicture(d), "a--.b..");
    }
}

// A text read in two or three chunks, each chunk's marker pass reading on
// into the units loaded after it: the kinds and counts are those of the
// text marked whole, at every place of every cut (chunks shorter than a
// marker too): a line-end marker and two of them in a row, a marker with a
// wildcard, and sentence ends found by the pass, with closing quotes, tags
// and lower-case lines after the stops.
TEST_F(TextMarkersTest, MarkersAndSentenceEndsOverCutsAreThoseOfTheTextMarkedWhole) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::pair<int, std::u16string>> markers;
        bool auto_sentences;
    };
    const Case cases[] = {
        {"<Enter>", u"ab\r\ncd\r\n\r\ne\nf\r\r\ng\r\n", {{ts_end_of_paragraph, u"\r\n"}}, false},
        {"<Enter><Enter>", u"ab\r\n\r\n\r\ncd\r\n\r\ne\r\n\r\n\r\n\r\nf", {{ts_end_of_paragraph, u"\r\n\r\n"}},
         false},
        {"end and start markers", u"<h>a</p>\r\nb</p>\r\n</p>\r\n<h>c", {{ts_end_of_paragraph, u"</p>\r\n"},
                                                                          {ts_start_of_heading, u"<h>"}},
         false},
        {"a wildcard", u"x<p n=12>y<p n=3>z<p n=>", {{ts_start_of_paragraph, u"<p n=#>"}}, false},
        {"sentence ends", u"One two.\r\nthree.\" four.\r\nFive? <b.>six. A.5 b.\" <s>Seven!\r\n\"eight.\"\r\nNine. ?!Ten < x. Y. Z",
         {{ts_start_of_sentence, u"<s>"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textsett_rec32 s;
        for (const auto& [kind, text] : c.markers) SetMarker(s, kind, text);
        if (c.auto_sentences) SetMarker(s, ts_end_of_sentence, u"auto");
        SetTextSettings(s);
        TTextTagHandler h(kTagTestLocale, 1252);
        h.LoadCurrentTextMarkers();
        TTagsFoundArray counts;
        h.ArrayOfTextMarkersFoundPtr = &counts;
        const auto n = static_cast<int32_t>(c.text.size());
        for (const bool unicode : {true, false}) {
            SCOPED_TRACE(WidthName(unicode));
            h.SetUse_Unicode(unicode);
            Chunk whole(c.text, unicode);
            h.CheckBufferForTextMarkerTags(whole.Buffer(), whole.kinds.data(), n, 50);
            const std::string due = MarkerPicture(whole);
            const TTagsFoundArray due_counts = counts;
            // Chunks [0, a), [a, b), [b, n), each loaded to the text's end.
            for (int32_t a = 1; a < n; ++a) {
                for (int32_t b = a; b <= n; ++b) {
                    TMarkerPassEdge edge;
                    std::string picture;
                    std::array<int32_t, 22> got{};
                    for (const auto& [from, to] : {std::pair{0, a}, std::pair{a, b}, std::pair{b, n}}) {
                        if (from == to) continue;
                        Chunk chunk(c.text.substr(static_cast<size_t>(from)), unicode);
                        edge.look = n - to;
                        h.CheckBufferForTextMarkerTags(chunk.Buffer(), chunk.kinds.data(), to - from, 50, &edge);
                        picture += MarkerPicture(chunk).substr(0, static_cast<size_t>(to - from));
                        for (int m = 14; m <= 21; ++m) got[static_cast<size_t>(m)] += counts[m];
                    }
                    ASSERT_EQ(picture, due) << "cuts at " << a << " and " << b;
                    for (int m = 14; m <= 21; ++m)
                        ASSERT_EQ(got[static_cast<size_t>(m)], due_counts[m]) << m << ", cuts at " << a << " and " << b;
                }
            }
        }
    }
}

// ---- parts of texts ----

namespace {

// The rules as the handler holds them, in both widths.
struct RuleProbe : TTextTagHandler {
    using TTextTagHandler::TTextTagHandler;
    const TSelectTextFile_RecA& A(size_t i) const { return ftext_select_within_contextsA[i]; }
    const TSelectTextFile_RecW& W(size_t i) const { return ftext_select_within_contextsW[i]; }
};

struct PartsCase {
    const char* name;
    std::vector<std::pair<uint16_t, std::u16string>> rules;  // rule number, readable text
    std::u16string text;
    std::u16string expected;
    bool blanked;
    int32_t keeps;
    int32_t cuts;
};

std::u16string Spaces(size_t n) { return std::u16string(n, u' '); }

}  // namespace

class PartsOfTextTest : public TagHandlerTest {
protected:
    // Switches parts of texts on with the rules and the line-start cut, and
    // runs the handler over the chunk.
    bool Run(Chunk& c, const std::vector<std::pair<uint16_t, std::u16string>>& rules, int32_t line_cut = 0) {
        SetTextSelectingWithin(true);
        for (const auto& [number, text] : rules)
            SetTextSelectWithinContext(number, StringToTSelectTextFile_RecW(text));
        SetCutStartOfTextLine(line_cut);
        handler = std::make_unique<TTextTagHandler>(kTagTestLocale, 1252);
        handler->LoadCurrentTextMarkers();
        handler->SetUse_Unicode(c.unicode);
        return handler->HandleOnlyPartsOfText(c.Buffer(), c.kinds.data(), c.Length());
    }
    std::unique_ptr<TTextTagHandler> handler;
};

TEST_F(PartsOfTextTest, PairsOfStartAndEndMarkers) {
    // Rules 1 and 2 make an exclusion pair, rules 15 and 16 an inclusion pair.
    const PartsCase cases[] = {
        {"exclusion cuts up to its end marker", {{1, u"<note>"}, {2, u"</note>"}},
         u"a<note>x</note>b<note>yy</note>c",
         u"a" + Spaces(7) + u"</note>b" + Spaces(8) + u"</note>c", true, 0, 2},
        {"inclusion start, end, start", {{15, u"<body>"}, {16, u"</body>"}},
         u"hdr<body>text</body>tail<body>more", Spaces(3) + u"<body>text" + Spaces(21), true, 1, 0},
        {"two kept stretches", {{15, u"<b>"}, {16, u"</b>"}}, u"<b>x</b>yy<b>z</b>w",
         u"<b>x" + Spaces(6) + u"<b>z" + Spaces(5), true, 2, 0},
        {"inclusion finds nothing", {{15, u"<body>"}, {16, u"</body>"}}, u"plain text", Spaces(10), true, 0, 1},
        {"exclusion finds nothing", {{1, u"<note>"}, {2, u"</note>"}, {15, u"<body>"}, {16, u"</body>"}},
         u"plain text", u"plain text", false, 0, 0},
        {"no active pair", {{15, u"<body>"}}, u"plain text", u"plain text", false, 0, 0},
        {"wildcard start passes over a failed occurrence", {{17, u"<div n=#>"}, {18, u"</div>"}},
         u"<div n=a>no</div><div n=2>yes</div>", Spaces(17) + u"<div n=2>yes" + Spaces(6), true, 1, 0},
        {"both kinds", {{3, u"[x]"}, {4, u"[/x]"}, {19, u"<t>"}, {20, u"</t>"}},
         u"<t>a[x]b[/x]c</t>d", u"<t>a" + Spaces(4) + u"[/x]c" + Spaces(5), true, 1, 1},
    };
    for (const bool unicode : {true, false}) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(WidthName(unicode)) + " " + tc.name);
            ResetTokenpool();
            Chunk c(tc.text, unicode);
            EXPECT_EQ(Run(c, tc.rules), tc.blanked);
            EXPECT_EQ(c.Text(), tc.expected);
            // Changed characters are cut; unchanged ones keep their class
            // unless they are spaces inside a cut stretch.
            for (size_t i = 0; i < tc.text.size(); ++i) {
                const uint16_t k = c.kinds[i];
                if (tc.expected[i] != tc.text[i]) {
                    EXPECT_EQ(k, kKindCutText) << i;
                } else if (k != CharType1(tc.text[i])) {
                    EXPECT_TRUE(k == kKindCutText && tc.text[i] == u' ') << i;
                }
            }
            EXPECT_EQ(handler->Parts_of_text_counts().keep_count, tc.keeps);
            EXPECT_EQ(handler->Parts_of_text_counts().cut_count, tc.cuts);
        }
    }
}

// In 8-bit text (code page 1252) a rule the page cannot hold is never found.
TEST_F(PartsOfTextTest, EightBitRulesTheCodePageCannotHoldAreNeverFound) {
    for (const auto& rules : std::vector<std::vector<std::pair<uint16_t, std::u16string>>>{
             {{1, u"<\u0101>"}, {2, u"</\u0101>"}}, {{1, u"<n>"}, {2, u"</\u0101>"}}}) {
        Chunk c(u"a<?>x<n>y</?>b", false);
        EXPECT_FALSE(Run(c, rules));
        EXPECT_EQ(c.Text(), u"a<?>x<n>y</?>b");
    }
}

TEST_F(PartsOfTextTest, CountsGrowOverChunksAndAreCleared) {
    Chunk c(u"<b>x</b>y", true);
    Run(c, {{15, u"<b>"}, {16, u"</b>"}});
    Chunk d(u"<b>x</b>y<b>z</b>", true);
    handler->HandleOnlyPartsOfText(d.Buffer(), d.kinds.data(), d.Length());
    EXPECT_EQ(handler->Parts_of_text_counts().keep_count, 3);
    handler->ClearBeforeMulti_fileProcessing();
    EXPECT_EQ(handler->Parts_of_text_counts().keep_count, 0);
    EXPECT_FALSE(handler->HandleOnlyPartsOfText(nullptr, d.kinds.data(), d.Length()));
}

TEST_F(PartsOfTextTest, LineStartCuts) {
    struct LineCase {
        int32_t n;
        std::u16string text;
        std::u16string expected;
        int32_t cuts;
    };
    const std::u16string long_lines = std::u16string(200, u'a') + u"\n" + std::u16string(200, u'b');
    const LineCase cases[] = {
        {3, u"abcdef\nghijk\nlm", u"   def\n   jk\nlm", 2},  // the third would run past the end
        {3, u"abcdef\n", u"   def\n", 1},
        {-1, u"12. Text\n(a) More\nNone", u"    Text\n(a) More\nNone", 1},
        {-2, u"id1\tText\nid22\tMore\nnotab", u"   \tText\n    \tMore\nnotab", 2},
        {-2, u"id\tA\nnone", u"  \tA\nnone", 1},
        {150, long_lines, long_lines, 0},  // cuts over 100 characters are skipped
    };
    for (const bool unicode : {true, false}) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(WidthName(unicode)) + " n=" + std::to_string(tc.n));
            ResetTokenpool();
            Chunk c(tc.text, unicode);
            EXPECT_EQ(Run(c, {}, tc.n), tc.cuts > 0);
            EXPECT_EQ(c.Text(), tc.expected);
            EXPECT_EQ(handler->Parts_of_text_counts().cut_count, tc.cuts);
        }
    }
}

TEST_F(TagHandlerTest, FindSelectTextFileStartMarkerWithEndAndWildcards) {
    struct FindCase {
        std::u16string rule;
        std::u16string text;
        int32_t from;
        int32_t expected;  // -1: nothing
    };
    const FindCase cases[] = {
        {u"<p>", u"ab<p>cd<p>", 0, 2},
        {u"<p>", u"ab<p>cd<p>", 3, 7},
        {u"<p>", u"ab<p>cd<p>", 8, -1},
        {u"<div n=#>", u"<div n=a> <div n=4>", 0, 10},   // a failed occurrence is passed over
        {u"<div n=#>", u"<div n=4", 0, -1},              // the end part is missing
        {u"<w ^", u"<w 1 <w b", 0, 5},                    // "^" needs a letter
        {u"<h#>", u"<h12> <h3>", 0, 0},                   // "#" takes the digit run
        {u"<h#^>", u"<h12a>", 0, 0},                      // ... and moves past it
        {u"<h#^>", u"<h12> <h3a>", 0, 6},
        {u"<w ?", u"<w ", 0, -1},                         // nothing past the buffer is read
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.rule.begin(), tc.rule.end()) + " in " + std::string(tc.text.begin(), tc.text.end()));
        SetTextSelectingWithin(true);
        SetTextSelectWithinContext(1, StringToTSelectTextFile_RecW(tc.rule));
        RuleProbe h(kTagTestLocale, 1252);
        h.LoadCurrentTextMarkers();
        Chunk c(tc.text, true);
        const char16_t* at = FindSelectTextFileW(h.W(0), c.wide.data() + tc.from, c.wide.data(), c.kinds.data(), c.Length());
        EXPECT_EQ(at ? at - c.wide.data() : -1, tc.expected);
        const auto* narrow = reinterpret_cast<const uint8_t*>(c.narrow.data());
        const uint8_t* a = FindSelectTextFileA(h.A(0), narrow + tc.from, narrow, c.kinds.data(), c.Length());
        EXPECT_EQ(a ? a - narrow : -1, tc.expected);
    }
    Chunk c(u"<p>", true);
    EXPECT_EQ(FindSelectTextFileW(StringToTSelectTextFile_RecW(u"<p>"), nullptr, c.wide.data(), c.kinds.data(), 3),
              nullptr);
}
