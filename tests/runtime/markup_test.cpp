/*
 * Tests string helpers for markup in UTF-16 text. Tags bounded by an opening and a closing
 * character are removed, kept or counted, and the distance between them is limited by a
 * longest-tag length. Text is extracted between marks, and closing paragraph tags are turned into
 * CRLF. Texts are read from UTF-16 or 8-bit files. Unmatched opening tags are found, optionally
 * asking a judge callback. Stretches between marks are walked with a study callback, and brackets
 * are added or removed. Most tests run a table of cases in a loop and stream the input into the
 * failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/strings/my_string_functions.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

// gtest messages take narrow strings, so inputs are turned into UTF-8 only for printing.
std::string Utf8(std::u16string_view s) { return UTF8Encode(s); }

// ---------------------------------------------------------------------------
// Removing and keeping markup

TEST(Markup, WithoutMarkupTable) {
    struct Case {
        std::u16string s;
        char16_t open, close;
        int32_t longest;
        std::u16string expected;
    };
    // Worked numbers: in "a<bc>d" the '<' is at 1 and the '>' at 4, a distance of 3, so the tag
    // goes at limit 3. In "x < y and y > z" the distance is 12 - 2 = 10. A limit of zero or below
    // leaves the text unchanged. An unterminated tag is measured to the last index: in "<<<<" at
    // limit 2, index 0 (distance 3) stays and index 1 (distance 2) starts a tag running to the
    // end.
    const std::vector<Case> cases = {
        {u"<p>Hi</p>", u'<', u'>', 5, u"Hi"},
        {u"<p>Hi</p>", u'<', u'>', 0, u"<p>Hi</p>"},
        {u"<p>Hi</p>", u'<', u'>', -3, u"<p>Hi</p>"},
        {u"a <b> c", u'<', u'>', 10, u"a  c"},
        // the distance closing - opening position is what is limited
        {u"a<bc>d", u'<', u'>', 3, u"ad"},
        {u"a<bcd>e", u'<', u'>', 3, u"a<bcd>e"},
        {u"x < y and y > z", u'<', u'>', 9, u"x < y and y > z"},
        {u"x < y and y > z", u'<', u'>', 10, u"x  z"},
        // unterminated: the rest is one tag, kept when too long
        {u"a<b", u'<', u'>', 5, u"a"},
        {u"3 < 4", u'<', u'>', 1, u"3 < 4"},
        {u"abc<", u'<', u'>', 1, u"abc"},
        {u"<", u'<', u'>', 1, u""},
        {u"", u'<', u'>', 5, u""},
        // a stray closing character is text
        {u"a>b<c>", u'<', u'>', 5, u"a>b"},
        // nested: the inner "<" is inside the first tag, the outer ">" is text
        {u"x<a<b>c>y", u'<', u'>', 10, u"xc>y"},
        // a long stretch keeps its "<" and the walk finds the tag inside
        {u"<a long one <b>", u'<', u'>', 3, u"<a long one "},
        {u"[x]y[", u'[', u']', 4, u"y"},
        // opening and closing character the same
        {u"a|b|c", u'|', u'|', 5, u"ac"},
        {u"<<<<", u'<', u'>', 2, u"<"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutMarkup(c.s, c.open, c.close, c.longest), c.expected)
            << Utf8(c.s) << " with " << c.longest;
    // The overload taking only a length uses '<' and '>'.
    EXPECT_EQ(WithoutMarkup(u"<i>so</i> it", 4), u"so it");
}

TEST(Markup, WithoutMarkupOnManyOpeningCharactersStaysLinear) {
    // A long text of opening characters with no closing one: all but the
    // last few are kept, and the search for a closing character is not
    // repeated for each.
    const std::u16string s(200000, u'<');
    // Only the '<' at index 199994 and later lie within 5 of the last index 199999, so six
    // characters go.
    EXPECT_EQ(WithoutMarkup(s, 5), std::u16string(199994, u'<'));
    const std::u16string t = s + u">";
    // Only the '<' right before the final '>' is within distance 1, so exactly one character and
    // the '>' are removed.
    EXPECT_EQ(WithoutMarkup(t, 1), std::u16string(199999, u'<'));
}

TEST(Markup, MarkupWithoutText) {
    struct Case {
        std::u16string s, expected;
    };
    const std::vector<Case> cases = {
        {u"a<b>c</b>d", u"<b></b>"},
        {u"no tags", u""},
        {u"<a<b>", u"<a<b><b>"},  // overlapping tags
        {u"<a>x<b", u"<a>"},      // unterminated last tag
        {u"x<", u""},
        {u"", u""},
        {u"a>b", u""},
    };
    // Tags are concatenated as found. In "<a<b>" both '<' start a tag closed by the same '>', so
    // "<b>" appears twice. Unterminated tags and stray '>' contribute nothing.
    for (const Case& c : cases) EXPECT_EQ(MarkupWithoutText(c.s), c.expected) << Utf8(c.s);
    EXPECT_EQ(MarkupWithoutText(u"[a]b[c", u'[', u']'), u"[a]");
}

TEST(Markup, ExtractMarkupDataFromText) {
    struct Case {
        std::u16string text, start, end, expected;
    };
    const std::vector<Case> cases = {
        {u"x<title>T</title>y", u"<title>", u"</title>", u"T"},
        {u"<a>1</a><a>2</a>", u"<a>", u"</a>", u"1"},
        {u"x</title>", u"<title>", u"</title>", u""},
        {u"<title>T", u"<title>", u"</title>", u""},
        // the end mark is looked for from the start of the start mark on
        {u"<b>x", u"<b>", u">", u""},
        {u"[[x]]", u"[[", u"]]", u"x"},
        {u"abc", u"", u"c", u""},
        {u"abc", u"a", u"", u""},
    };
    // The result is empty when either mark is empty or missing. For "<b>x" the ">" is found at
    // index 2, inside the start mark itself, so nothing lies between the marks.
    for (const Case& c : cases)
        EXPECT_EQ(ExtractMarkupDataFromText(c.text, c.start, c.end), c.expected) << Utf8(c.text);
}

TEST(Markup, ParaDivHeadingEndToCRLF) {
    // Closing p, div and head tags match in any case and become CRLF. Opening tags, other closing
    // tags such as </pre> and an unterminated "</p" stay.
    EXPECT_EQ(ParaDivHeadingEndToCRLF(u"a</P>b"), u"a\r\nb");
    EXPECT_EQ(ParaDivHeadingEndToCRLF(u"<p>a</p><div>b</DiV><head>c</HEAD>d</pre>"),
              u"<p>a\r\n<div>b\r\n<head>c\r\nd</pre>");
    EXPECT_EQ(ParaDivHeadingEndToCRLF(u"</p"), u"</p");
    EXPECT_EQ(ParaDivHeadingEndToCRLF(u""), u"");
}

class MarkupFiles : public TempFolderTest {
protected:
    MarkupFiles() : TempFolderTest("cv_markup_") {}
};

// A byte-order mark selects UTF-16. A lone LF becomes CRLF, and a CRLF is added after the last
// line. The two final bytes are one code unit, read low byte first.
TEST_F(MarkupFiles, TextsReadFromFiles) {
    // UTF-16 with a byte-order mark, no line break after the last line
    WriteFileBytes(PathOf("u16.txt"), Bytes{0xFF, 0xFE, '<', 0, 'p', 0, '>', 0, 'H', 0, 'i', 0,
                                            '\n', 0, 'y', 0, 0x01, 0x04});
    EXPECT_EQ(GetTextFromFile(NameOf("u16.txt")), u"<p>Hi\r\ny\u0401\r\n");
    EXPECT_EQ(MarkupFreeTextFromAFile(NameOf("u16.txt"), 5), u"Hi\r\ny\u0401\r\n");
    EXPECT_EQ(MarkupFreeTextFromAFile(NameOf("u16.txt"), 0), u"<p>Hi\r\ny\u0401\r\n");

    WriteFileBytes(PathOf("ansi.txt"), Bytes{'a', '<', 'b', '>', 'c', '\r', '\n'});
    // Without a mark the bytes are read one character each, and the limit 3 removes "<b>"
    // (distance 2).
    EXPECT_EQ(MarkupFreeTextFromAFile(NameOf("ansi.txt"), 3), u"ac\r\n");
    WriteFileBytes(PathOf("empty.txt"), Bytes{});
    EXPECT_EQ(GetTextFromFile(NameOf("empty.txt")), u"");

    // A missing file reads as empty text here, whereas the markup-free reader raises EFOpenError.
    EXPECT_EQ(GetTextFromFile(NameOf("missing.txt")), u"");
    EXPECT_THROW(MarkupFreeTextFromAFile(NameOf("missing.txt"), 5), EFOpenError);
}

// ---------------------------------------------------------------------------
// Tags

TEST(Markup, SmallTagTests) {
    EXPECT_TRUE(IsAnOffTag(u"</b>"));
    EXPECT_FALSE(IsAnOffTag(u"<b>"));
    EXPECT_FALSE(IsAnOffTag(u"<"));
    EXPECT_FALSE(IsAnOffTag(u""));
    EXPECT_TRUE(ContainsAPercent(u"<%x>"));
    EXPECT_FALSE(ContainsAPercent(u"<x>"));

    struct Case {
        std::u16string tag, expected;
    };
    // A '/' goes after a leading '<', or at the front when there is none. Empty input stays empty.
    for (const Case& c : std::vector<Case>{{u"<head>", u"</head>"},
                                           {u"<b>", u"</b>"},
                                           {u"b>", u"/b>"},
                                           {u"<", u"</"},
                                           {u"", u""}})
        EXPECT_EQ(SameTagButSwitchedOff(c.tag), c.expected) << Utf8(c.tag);

    // The number is inserted in quotes before the final '>'. Text not ending in '>' is returned
    // unchanged.
    EXPECT_EQ(TagOnNumbered(u"<s>", 3), u"<s \"3\">");
    EXPECT_EQ(TagOnNumbered(u"<s>", -12), u"<s \"-12\">");
    EXPECT_EQ(TagOnNumbered(u">", 0), u" \"0\">");
    EXPECT_EQ(TagOnNumbered(u"<s", 3), u"<s");
    EXPECT_EQ(TagOnNumbered(u"", 3), u"");
}

TEST(Markup, SimpleTagValues) {
    struct Case {
        std::u16string name, text, value;
        bool found;
    };
    // The value lies between the first "<name>" and the first "</name>". It is found only when
    // both exist with the closing tag later. Names match case-sensitively and exactly, so
    // attributes or upper case miss.
    const std::vector<Case> cases = {
        {u"title", u"<title>X</title>", u"X", true},
        {u"title", u"</title>X<title>", u"", false},
        {u"title", u"a<title></title>b", u"", true},
        {u"title", u"<title>X", u"", false},
        {u"title", u"X</title>", u"", false},
        {u"title", u"<title>", u"", false},
        // only the first occurrence of each is used
        {u"t", u"<t>1<t>2</t>3</t>", u"1<t>2", true},
        {u"t", u"<T>1</T>", u"", false},
        // attributes make another opening tag
        {u"t", u"<t a=\"1\">x</t>", u"", false},
        {u"", u"<>x</>", u"x", true},
    };
    for (const Case& c : cases) {
        // found starts at the opposite of the expected value so the check proves the function sets
        // it.
        bool found = !c.found;
        EXPECT_EQ(SimpleTagValue(c.name, c.text, found), c.value) << Utf8(c.text);
        EXPECT_EQ(found, c.found) << Utf8(c.text);
    }
    bool found = false;
    // Surrounding spaces, tabs and line breaks are trimmed. A missing closing tag resets found to
    // false.
    EXPECT_EQ(TrimmedSimpleTagValue(u"n", u"<n> \t 12 \r\n</n>", found), u"12");
    EXPECT_TRUE(found);
    EXPECT_EQ(TrimmedSimpleTagValue(u"n", u"<n> 12 ", found), u"");
    EXPECT_FALSE(found);
}

TEST(Markup, OpenWithoutCloseTag) {
    struct Case {
        std::u16string text;
        bool skip_percent, uppercase_only;
        std::u16string expected;
    };
    // The answer is the first opening tag whose switched-off form appears nowhere in the text.
    // With skip_percent, tags holding '%' are passed over. With uppercase_only, "<s n=1>" is
    // passed over but "<S N=1>" is kept. A tag runs from a '<' to the next '>', so "<a <b>" is one
    // tag.
    const std::vector<Case> cases = {
        {u"<a>x</a><b>y", false, false, u"<b>"},
        {u"<a>x</a>", false, false, u""},
        {u"</a>x", false, false, u""},  // a closing tag is never the answer
        // the closing form may stand anywhere, before the tag too
        {u"</b><b>", false, false, u""},
        {u"<%x%><b>", false, false, u"<%x%>"},
        {u"<%x%><b>", true, false, u"<b>"},
        {u"<s n=1><P>", false, false, u"<s n=1>"},
        {u"<s n=1><P>", false, true, u"<P>"},
        {u"<S N=1>", false, true, u"<S N=1>"},
        // unterminated tags, a "<" at the end, an empty tag
        {u"<a>x</a><b", false, false, u""},
        {u"text<", false, false, u""},
        {u"<>", false, false, u"<>"},
        {u"<a <b>x", false, false, u"<a <b>"},
        {u"", false, false, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenWithoutCloseTagInText(c.text, c.skip_percent, c.uppercase_only, 5),
                  c.expected)
            << Utf8(c.text);
}

TEST(Markup, OpenWithoutCloseTagAsksTheJudge) {
    const std::u16string text = u"abcdef<x>gh<y>i<z>";
    std::vector<T2StringsAndIntegerRec> asked;
    // The judge receives each candidate with its 1-based position and the context before it. The
    // first candidate it accepts is returned.
    auto judge = [&](const T2StringsAndIntegerRec& r) {
        asked.push_back(r);
        return r.s1 == u"<z>";
    };
    EXPECT_EQ(OpenWithoutCloseTagInText(text, false, false, 4, judge), u"<z>");
    ASSERT_EQ(asked.size(), 3u);
    // "<x>" starts at index 6, so the position is 7. The second candidate's context is the 4
    // characters before index 11.
    EXPECT_EQ(asked[0].int_, 7);
    EXPECT_EQ(asked[0].s1, u"<x>");
    EXPECT_EQ(asked[0].s2, u"cdef");
    EXPECT_EQ(asked[1].int_, 12);
    EXPECT_EQ(asked[1].s2, u"x>gh");
    EXPECT_EQ(asked[2].int_, 16);

    asked.clear();
    auto never = [&](const T2StringsAndIntegerRec& r) {
        asked.push_back(r);
        return false;
    };
    // When the judge rejects every candidate, the result is empty. A context length of 0 gives
    // empty contexts.
    EXPECT_EQ(OpenWithoutCloseTagInText(u"<q>a<q>", false, false, 0, never), u"");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].s2, u"");
}

TEST(Markup, PrecedingContext) {
    struct Case {
        int32_t length, position;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {3, 5, u"bcd"}, {10, 3, u"ab"}, {0, 3, u""},     {-1, 3, u""},
        {3, 1, u""},    {3, 0, u""},    {3, -7, u""},    {3, 7, u"def"},
        {3, 99, u"def"}, {100, 7, u"abcdef"}, {2147483647, 2147483647, u"abcdef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrecedingContext(u"abcdef", c.length, c.position), c.expected)
            << c.length << " before " << c.position;
}

// Records each stretch handed over; stops at the one numbered stop_at.
std::vector<TStringAndIntegerRec> studied;
int32_t stop_at = 0;
// Records each stretch and checks that the limit is passed through. Returning true asks the walk
// to stop at the stretch numbered stop_at.
bool Study(const TStringAndIntegerRec& r, int32_t limit) {
    studied.push_back(r);
    EXPECT_EQ(limit, 77);
    return r.i == stop_at;
}

TEST(Markup, FindAndStudyStretches) {
    struct Case {
        std::u16string text, start, end;
        int32_t stop;
        std::vector<std::u16string> stretches;
    };
    const std::vector<Case> cases = {
        {u"a[1]b[22]c[3", u"[", u"]", 0, {u"[1]", u"[22]"}},
        {u"a[1]b[22]c[3]", u"[", u"]", 2, {u"[1]", u"[22]"}},
        {u"<!--x-->y<!---->", u"<!--", u"-->", 0, {u"<!--x-->", u"<!---->"}},
        // the end mark is looked for after the start mark
        {u"\"a\"b\"c\"", u"\"", u"\"", 0, {u"\"a\"", u"\"c\""}},
        {u"[[a]", u"[", u"]", 0, {u"[[a]"}},
        {u"abc", u"", u"c", 0, {}},
        {u"abc", u"a", u"", 0, {}},
        {u"", u"[", u"]", 0, {}},
    };
    for (const Case& c : cases) {
        studied.clear();
        stop_at = c.stop;
        // Stretches include both marks and are numbered from 1. The count returned equals the
        // number handed over, stopping early when Study returns true. An unterminated last
        // stretch, or an empty mark, gives nothing.
        const int32_t n = FindAndStudyStringInText(c.text, c.start, c.end, &Study, 77);
        EXPECT_EQ(n, static_cast<int32_t>(c.stretches.size())) << Utf8(c.text);
        ASSERT_EQ(studied.size(), c.stretches.size()) << Utf8(c.text);
        for (size_t i = 0; i < studied.size(); ++i) {
            EXPECT_EQ(studied[i].s, c.stretches[i]) << Utf8(c.text);
            EXPECT_EQ(studied[i].i, static_cast<int32_t>(i + 1));
        }
    }
    // With no callback nothing is studied and 0 is returned.
    EXPECT_EQ(FindAndStudyStringInText(u"[a]", u"[", u"]", nullptr, 1), 0);
}

TEST(Markup, FindAndStudyWithContext) {
    struct Seen {
        std::u16string context, stretch;
        int32_t percent, position;
    };
    std::vector<Seen> seen;
    auto study = [&](const std::u16string& context, const std::u16string& x, int32_t percent,
                     int32_t position) {
        seen.push_back({context, x, percent, position});
        return x == u"<stop>";
    };
    const std::u16string text = u"0123<a>789<b>3456<stop>890<c>";
    // This overload returns 0 even though three stretches were studied before the stop.
    EXPECT_EQ(FindAndStudyStringInText(text, u"<", u">", study, 3), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].context, u"123");
    EXPECT_EQ(seen[0].stretch, u"<a>");
    EXPECT_EQ(seen[0].position, 5);
    // The percent uses integer division of the 1-based position by the text length 29: 5 * 100 /
    // 29 = 17. The context is the 3 characters before the stretch.
    EXPECT_EQ(seen[0].percent, 5 * 100 / 29);
    EXPECT_EQ(seen[1].context, u"789");
    EXPECT_EQ(seen[1].position, 11);
    EXPECT_EQ(seen[2].stretch, u"<stop>");
    EXPECT_EQ(seen[2].percent, 18 * 100 / 29);

    // An empty function object is accepted and gives 0.
    EXPECT_EQ(FindAndStudyStringInText(text, u"<", u">", TContextAndStringAtAndQuitFunct{}, 3),
              0);
}

TEST(Markup, NumberOfTagsWithinChunk) {
    struct Case {
        std::u16string text;
        int32_t limit, expected;
    };
    const std::vector<Case> cases = {
        {u"<a><b><c>", 1, 2},  {u"<a><b><c>", 3, 3}, {u"<a><b><c>", 0, 1},
        {u"<a><b", 5, 1},      {u"a > b <", 5, 0},   {u"<a<b>>", 5, 1},
        {u"", 5, 0},           {u"<", 5, 0},
    };
    // Only tags closed by a '>' are counted, so "<a><b" counts one and a lone "<" none. In
    // "<a<b>>" the inner '<' belongs to the first tag.
    for (const Case& c : cases)
        EXPECT_EQ(NumberOfTagsWithinChunk(c.text, c.limit), c.expected) << Utf8(c.text);
    // Without a limit, both complete tags are counted and the unterminated "<c" is not.
    EXPECT_EQ(NumberOfTagsWithinChunk(u"<a>x<b>y<c"), 2);
}

// ---------------------------------------------------------------------------
// Brackets

TEST(Markup, Brackets) {
    struct Case {
        std::u16string s, round, angle, unangled;
        bool is_angled;
    };
    const std::vector<Case> cases = {
        {u"x", u"(x)", u"<x>", u"x", false},
        {u"(x", u"(x)", u"<(x>", u"(x", false},
        {u"x)", u"(x)", u"<x)>", u"x)", false},
        {u"(x)", u"(x)", u"<(x)>", u"(x)", false},
        {u"<x>", u"(<x>)", u"<x>", u"x", true},
        {u"<x", u"(<x)", u"<x>", u"x", false},
        {u"x>", u"(x>)", u"<x>", u"x", false},
        {u"<>", u"(<>)", u"<>", u"", true},
        {u"<", u"(<)", u"<>", u"", false},
        {u">", u"(>)", u"<>", u"", false},
        {u"", u"()", u"<>", u"", false},
    };
    // Bracketed always adds parentheses. Angle_Bracketed adds only a missing '<' or '>'.
    // UNAngle_Bracketed strips a leading '<' and a trailing '>' independently. IsAngleBracketed
    // needs both, so a lone "<" is false while "<>" is true.
    for (const Case& c : cases) {
        EXPECT_EQ(Bracketed(c.s), c.round) << Utf8(c.s);
        EXPECT_EQ(Angle_Bracketed(c.s), c.angle) << Utf8(c.s);
        EXPECT_EQ(UNAngle_Bracketed(c.s), c.unangled) << Utf8(c.s);
        EXPECT_EQ(IsAngleBracketed(c.s), c.is_angled) << Utf8(c.s);
    }
}

}  // namespace
