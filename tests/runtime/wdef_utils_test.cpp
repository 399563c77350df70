/*
 * Tests the record helpers: marker bits in type records, collocation and sort spans, menu tags and
 * tag settings, ignored-tag brackets, typefaces, text-part rules, coded line ends, string, path
 * and fixed-width field helpers, language codes and small value routines. Most tests loop over a
 * table of cases, and each failure message carries the input or its size. Only the last test
 * changes shared state, the program file name, and it resets that name before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/StoredFields.h"
#include "platform/win/Process.h"
#include "runtime/records/wdef_utils.h"

using namespace cv;

namespace {

// ---- type records ----

TEST(WdefTypeRecords, MarksAreTheTopFourBits) {
    // Each top bit is a separate marker: 0x80000000 text end, 0x40000000 paragraph-head end,
    // 0x20000000 sentence end, 0x10000000 punctuation end. A record is unmarked only when all four
    // are clear, and its number is the low 28 bits. For example, 0xF0000001 has every marker set
    // and number 1.
    struct Case {
        TTypeRec t;
        bool text, para, sent, punct, unmarked;
        TTypeRec number;
    };
    // 0x0FFFFFFF checks that a full set of low bits still counts as unmarked and comes back whole
    // as the number.
    const Case cases[] = {
        {0x0000002A, false, false, false, false, true, 0x2A},
        {0x0FFFFFFF, false, false, false, false, true, 0x0FFFFFFF},
        {0x1000002A, false, false, false, true, false, 0x2A},
        {0x2000002A, false, false, true, false, false, 0x2A},
        {0x4000002A, false, true, false, false, false, 0x2A},
        {0x8000002A, true, false, false, false, false, 0x2A},
        {0xF0000001, true, true, true, true, false, 1},
        {0xA0000000, true, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeRecIsTextEnd(c.t), c.text) << std::hex << c.t;
        EXPECT_EQ(TypeRecIsParaHeadEnd(c.t), c.para) << std::hex << c.t;
        EXPECT_EQ(TypeRecIsSentEnd(c.t), c.sent) << std::hex << c.t;
        EXPECT_EQ(TypeRecIsPunctEnd(c.t), c.punct) << std::hex << c.t;
        EXPECT_EQ(TypeRecIsUnmarked(c.t), c.unmarked) << std::hex << c.t;
        EXPECT_EQ(TypeRecWithoutTextMarker(c.t), c.number) << std::hex << c.t;
    }
}

// ---- spans ----

TEST(WdefSpans, CollocSpanStaysWithinTheLine) {
    // Leftmost is 50 minus left and rightmost is 50 plus right, each held to 0..101. For example,
    // {-3,-2} gives 53 and 48, {-70,-70} gives 120 held to 101 and -20 held to 0, and INT16_MIN
    // gives 101 without overflowing.
    struct Case {
        int16_t left, right;
        int leftmost, rightmost;
    };
    const Case cases[] = {
        {5, 5, 45, 55},   {0, 0, 50, 50},     {50, 51, 0, 101}, {51, 52, 0, 101},
        {60, 60, 0, 101}, {300, 300, 0, 101}, {-3, -2, 53, 48}, {-70, -70, 101, 0},
        {INT16_MIN, INT16_MAX, 101, 101},
    };
    for (const Case& c : cases) {
        const Tdouble_colloc_span_type s = CollocSpan({c.left, c.right});
        EXPECT_EQ(s.leftmost, c.leftmost) << c.left;
        EXPECT_EQ(s.rightmost, c.rightmost) << c.right;
    }
}

// Sort keys use the same scale centred on 50. Codes below 50 read "L" plus the distance, codes 51
// to 100 read "R" plus the distance, and both 50 and 101 read "Centre".
TEST(WdefSpans, SortSpansAndTheirTexts) {
    EXPECT_EQ(SortSpanFromSort(cs_left5), 45);
    EXPECT_EQ(SortSpanFromSort(cs_centre), 50);
    EXPECT_EQ(SortSpanFromSort(cs_right5), 55);
    const std::pair<int, std::u16string> texts[] = {
        {0, u"L50"}, {47, u"L3"},  {49, u"L1"},  {50, u"Centre"},
        {51, u"R1"}, {53, u"R3"},  {100, u"R50"}, {101, u"Centre"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(DadezidanceSpanStr(static_cast<TDadezidance_span_type>(code)), text) << code;
    // The default is left1, right1, right1 whatever the three keys held before.
    treble_sort_type sort = {cs_filename, cs_set, cs_textdate};
    SetConcSortToDefault(sort);
    EXPECT_EQ(sort[0], cs_left1);
    EXPECT_EQ(sort[1], cs_right1);
    EXPECT_EQ(sort[2], cs_right1);
}

// ---- tags ----

TEST(WdefTags, MatchActionsFromMenuTags) {
    // Only tags 156, 157 and 209 have their own actions; any other tag, such as 0 or 158, gives
    // match_now.
    EXPECT_EQ(TagToMatchAction(156), delete_matches);
    EXPECT_EQ(TagToMatchAction(157), delete_non_matches);
    EXPECT_EQ(TagToMatchAction(209), remove_match_marking);
    EXPECT_EQ(TagToMatchAction(0), match_now);
    EXPECT_EQ(TagToMatchAction(158), match_now);
}

TEST(WdefTags, TagTreatmentTextsAndBack) {
    const std::pair<TWordListTagTreatment, std::u16string> texts[] = {
        {wltt_none, u"tag treatment = words, no tags"},
        {wltt_tags_as_prefix, u"tag treatment = tags as prefix to words"},
        {wltt_tags_as_suffix, u"tag treatment = tags as suffix to words"},
        {wltt_list_tags_only, u"tag treatment = tags only, no words"},
    };
    for (const auto& [t, text] : texts) {
        EXPECT_EQ(WordListTagTreatmentToString(t), text);
        EXPECT_EQ(StringToWordListTagTreatment(text), t);
    }
    // Parsing needs the whole text with its "tag treatment = " prefix, so the bare phrase and the
    // empty string both fall back to wltt_none.
    EXPECT_EQ(StringToWordListTagTreatment(u"tags as prefix to words"), wltt_none);
    EXPECT_EQ(StringToWordListTagTreatment(u""), wltt_none);
}

TEST(WdefTags, IgnoredTagBracketsTextForms) {
    struct Case {
        std::u16string in, out;
    };
    // Blanks and tabs around pieces are trimmed and empty pieces are dropped. Only a piece's first
    // and last characters are kept, so "{long*tag}" becomes "{*}", a one-character piece "<"
    // becomes "<*<", and pieces that are only "*" yield nothing.
    const Case cases[] = {
        {u"<*>,[*]", u"<*>,[*]"},
        {u"<*>, [*]", u"<*>,[*]"},
        {u" <*>\t", u"<*>"},
        {u"<>", u"<*>"},
        {u"<", u"<*<"},
        {u"", u""},
        {u"* , *", u""},
        {u"<*>,,[*],", u"<*>,[*]"},
        {u"a*b,c*d,e*f,g*h,i*j,k*l", u"a*b,c*d,e*f,g*h,i*j,k*l"},
        // Pieces past the sixth pair overwrite the sixth.
        {u"a*b,c*d,e*f,g*h,i*j,k*l,m*n", u"a*b,c*d,e*f,g*h,i*j,m*n"},
        {u"{long*tag}", u"{*}"},
    };
    for (const Case& c : cases) EXPECT_EQ(IgnoreTag_TypeToString(StringToIgnoreTag_Type(c.in)), c.out) << c.in.size();
    // Pair i keeps its start in units[i] and its end in units[i+6], so six pairs fill twelve
    // units, and a zero start marks the end of the pairs.
    const TIgnore_tag_type t = StringToIgnoreTag_Type(u"<*>,[*]");
    EXPECT_EQ(t.units[0], u'<');
    EXPECT_EQ(t.units[6], u'>');
    EXPECT_EQ(t.units[1], u'[');
    EXPECT_EQ(t.units[7], u']');
    EXPECT_EQ(t.units[2], 0);
    // A pair whose end is zero is left out of the text even when later pairs are complete.
    TIgnore_tag_type half;
    half.units[0] = u'<';  // no end: unused
    half.units[1] = u'(';
    half.units[7] = u')';
    EXPECT_EQ(IgnoreTag_TypeToString(half), u"(*)");
}

TEST(WdefTypefaces, ToggleIncludeExclude) {
    // Toggling adds a face that is absent and removes one that is present.
    Ttypeface_Set s{tf_bold};
    s = ToggledTypeface(tf_italics, s);
    EXPECT_TRUE(s == (Ttypeface_Set{tf_bold, tf_italics}));
    s = ToggledTypeface(tf_bold, s);
    EXPECT_TRUE(s == Ttypeface_Set{tf_italics});
    // Include adds when true and removes when false; removing strikeout, which is not in the set,
    // leaves the set as it was.
    IncludeOrExcludeATypeface(tf_underline, s, true);
    IncludeOrExcludeATypeface(tf_italics, s, false);
    IncludeOrExcludeATypeface(tf_strikeout, s, false);
    EXPECT_TRUE(s == Ttypeface_Set{tf_underline});
}

// ---- parts of texts ----

TEST(WdefTextPartRules, TypedFormSplitsIntoStartWildcardsAndEnd) {
    // Text before the first wildcard goes to seekStart and its length to length_of_seek. The
    // wildcards go to seek_wilds as codes ('*' as 0x1D, '?' as 0x1C, '#' as 0x1B), and the rest
    // goes to seekEnd. Turning the record back into a string rebuilds the typed form.
    struct Case {
        std::u16string typed, start, wilds, end, back;
        bool wildcard;
    };
    const Case cases[] = {
        {u"<body>", u"<body>", u"", u"", u"<body>", false},
        {u"<div*>", u"<div", u"\x1D", u">", u"<div*>", true},
        {u"<h?>", u"<h", u"\x1C", u">", u"<h?>", true},
        {u"*end", u"", u"\x1D", u"end", u"*end", true},
        {u"<p#", u"<p", u"\x1B", u"", u"<p#", true},
        {u"", u"", u"", u"", u"", false},
    };
    for (const Case& c : cases) {
        const TSelectTextFile_RecW rec = StringToTSelectTextFile_RecW(c.typed);
        EXPECT_EQ(FixedWideToString(rec.seekStart), c.start) << c.typed.size();
        EXPECT_EQ(FixedWideToString(rec.seek_wilds), c.wilds);
        EXPECT_EQ(FixedWideToString(rec.seekEnd), c.end);
        EXPECT_EQ(rec.length_of_seek, static_cast<int32_t>(c.start.size()));
        EXPECT_EQ(static_cast<bool>(rec.contains_wildcard), c.wildcard);
        EXPECT_EQ(TSelectTextFile_RecWToString(rec), c.back);
    }
    // Each part is cut to 80 characters.
    const TSelectTextFile_RecW rec = StringToTSelectTextFile_RecW(std::u16string(100, u'x'));
    EXPECT_EQ(FixedWideToString(rec.seekStart).size(), 80u);
    EXPECT_EQ(rec.length_of_seek, 80);
    // Codes outside the table add nothing.
    TSelectTextFile_RecW odd;
    StringToFixedWide(odd.seekStart, u"a");
    StringToFixedWide(odd.seek_wilds, u"\x05\x1F");
    EXPECT_EQ(TSelectTextFile_RecWToString(odd), u"a~");
}

TEST(WdefTextPartRules, SelectionKindsFromNumbers) {
    // Only 15 and 16 give include kinds. The other numbers give exclude kinds, the odd ones
    // pairing with "and" and the even ones with "or", negatives included.
    const std::pair<int16_t, text_select_type> within[] = {
        {15, incluir_and}, {16, incluir_or}, {14, excluir_or}, {3, excluir_and},
        {4, excluir_or},   {1, excluir_and}, {0, excluir_or},  {-3, excluir_and},
    };
    for (const auto& [n, kind] : within) EXPECT_EQ(SelectWithinTypeFromNumber(n), kind) << n;
    // In this table, 1, 4, 7 and 10 give 0, 13 alone gives 2, and 14 or more gives 3. Everything
    // else, including -1, gives 1.
    const std::pair<int16_t, int> at_all[] = {
        {1, 0}, {4, 0}, {7, 0}, {10, 0}, {0, 1}, {2, 1}, {12, 1}, {13, 2}, {14, 3}, {28, 3}, {-1, 1},
    };
    for (const auto& [n, v] : at_all) EXPECT_EQ(SelectAtAllTypeFromNumber(n), v) << n;
}

// ---- coded line ends ----

TEST(WdefCodedLineEnds, EncodingTable) {
    struct Case {
        std::u16string readable, stored;
    };
    // '*', '?' and '#' are coded only between ordinary characters, so a leading or trailing '*',
    // one next to a double quote, or a lone '*' stays as typed. "<Enter>" becomes CR LF and
    // "<Tab>" becomes a tab, matched case-sensitively, so "<enter>" is left alone.
    const Case cases[] = {
        {u"a*b", u"a\x1D" u"b"},
        {u"a?b#c", u"a\x1C" u"b\x1B" u"c"},
        {u"*ab*", u"*ab*"},
        {u"a\"*b", u"a\"*b"},
        {u"a*\"b", u"a*\"b"},
        {u"a**b", u"a\x1D\x1D" u"b"},
        {u"a<Enter>b", u"a\r\nb"},
        {u"<Tab>x<Enter>", u"\tx\r\n"},
        {u"x<enter>", u"x<enter>"},
        {u"", u""},
        {u"*", u"*"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodedCRLFTAB(c.readable), c.stored) << c.stored.size();
}

TEST(WdefCodedLineEnds, ReadableFormsRoundTrip) {
    EXPECT_EQ(EncodedCRLFTABToReadableStr(u"a\x1D" u"b\x1C\x1B\r\n\tc"), u"a*b?#<Enter><Tab>c");
    // Only a CR directly followed by LF reads back as "<Enter>"; a lone CR or LF is kept as it is.
    EXPECT_EQ(EncodedCRLFTABToReadableStr(u"lone\r and\n"), u"lone\r and\n");
    for (const std::u16string s : {u"a*b<Enter>c", u"x?y#z<Tab>", u"<p>*</p>", u"plain"})
        EXPECT_EQ(EncodedCRLFTABToReadableStr(EncodedCRLFTAB(s)), s);
}

// ---- strings and names ----

TEST(WdefStringHelpers, QuotesCharactersAndParts) {
    // One enclosing pair of double quotes is stripped. A lone quote counts as that pair and leaves
    // nothing, but an unclosed leading quote is kept.
    EXPECT_EQ(CutOutsideQuotes(u"\"abc\""), u"abc");
    EXPECT_EQ(CutOutsideQuotes(u"\"\""), u"");
    EXPECT_EQ(CutOutsideQuotes(u"\""), u"");
    EXPECT_EQ(CutOutsideQuotes(u"\"abc"), u"\"abc");
    EXPECT_EQ(CutOutsideQuotes(u"abc"), u"abc");
    EXPECT_EQ(ChrClearedFromString(u'a', u"banana"), u"bnn");
    // Removal repeats until the substring no longer occurs: "aabbc" loses "ab" to become "abc",
    // then loses it again to become "c". An empty substring returns the input unchanged.
    EXPECT_EQ(SubStrClearedFromString(u"ab", u"aabbc"), u"c");
    EXPECT_EQ(SubStrClearedFromString(u"xy", u"axyb"), u"ab");
    EXPECT_EQ(SubStrClearedFromString(u"", u"abc"), u"abc");
}

TEST(WdefStringHelpers, CorrectedPathnames) {
    // Surrounding blanks, tabs and line ends are trimmed, and a backslash goes after a drive colon
    // when one is missing, so " C: " gives "C:\" and "C:texts" gives "C:\texts".
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u" C: ", u"C:\\"},         {u"C:texts", u"C:\\texts"}, {u"C:\\texts", u"C:\\texts"},
        {u"\t/home/u \r\n", u"/home/u"}, {u"", u""},         {u"ab", u"ab"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CorrectedPathname(in), out);
}

TEST(WdefStringHelpers, FixedWideFields) {
    // The array has 11 units. Writing copies at most 10 characters and zeroes everything after
    // them, index 10 included. Reading stops at the first zero, or takes all 11 units when there
    // is none, as the 'z' case shows.
    tenwidechar ten;
    std::fill(std::begin(ten), std::end(ten), u'#');
    StringToTenWidechar(u"abcdefghijklmn", ten);
    EXPECT_EQ(TenWideCharTostring(ten), u"abcdefghij");
    EXPECT_EQ(ten[10], 0);
    StringToTenWidechar(u"ab", ten);
    EXPECT_EQ(ten[2], 0);
    EXPECT_EQ(ten[9], 0);
    EXPECT_EQ(TenWideCharTostring(ten), u"ab");
    tenwidechar full;
    std::fill(std::begin(full), std::end(full), u'z');
    EXPECT_EQ(TenWideCharTostring(full), std::u16string(11, u'z'));
    thirtywidechar thirty;
    StringToThirtyWideChar(std::u16string(40, u'q'), thirty);
    EXPECT_EQ(FixedWideToString(thirty), std::u16string(30, u'q'));
}

// ---- language codes ----

TEST(WdefLanguageCodes, PrimaryLanguagesAndDirections) {
    // The well-known LCID layout puts the primary language in the low 10 bits and the sublanguage
    // in bits 10 to 15. Only the sublanguage bits are cleared.
    EXPECT_EQ(PrimaryLanguage(0x0809), 0x0009u);
    EXPECT_EQ(PrimaryLanguage(0x00050804), 0x00050004u);  // the sort bits stay
    EXPECT_TRUE(SamePrimaryLanguage(0x0809, 0x0409));
    // The comparison also ignores the sort bits, so a Chinese LCID with sort bits set still
    // matches 0x0404.
    EXPECT_TRUE(SamePrimaryLanguage(0x00050804, 0x0404));
    EXPECT_FALSE(SamePrimaryLanguage(0x0409, 0x040C));
    for (LCID rtl : {0x0401u, 0x0C01u, 0x040Du, 0x0429u, 0x0463u})
        EXPECT_EQ(BiDiModeFromLCID(rtl), bdRightToLeft) << std::hex << rtl;
    for (LCID ltr : {0x0409u, 0x0416u, 0x0411u, 0x0000u})
        EXPECT_EQ(BiDiModeFromLCID(ltr), bdLeftToRight) << std::hex << ltr;
    // 177 and 178 are the Windows Hebrew and Arabic charsets; other charsets, such as Greek at
    // 161, read left to right.
    EXPECT_EQ(BiDiModeFromCharset(177), bdRightToLeft);
    EXPECT_EQ(BiDiModeFromCharset(178), bdRightToLeft);
    EXPECT_EQ(BiDiModeFromCharset(0), bdLeftToRight);
    EXPECT_EQ(BiDiModeFromCharset(161), bdLeftToRight);
}

// ---- values and arrays ----

TEST(WdefValueHelpers, ChosenFlagsAndDivisions) {
    // Both searches return 0 when nothing is chosen or the array is empty, so 0 also stands for
    // "first element chosen".
    EXPECT_EQ(FirstChosenInArrayOfBoolean({false, false}), 0);
    EXPECT_EQ(FirstChosenInArrayOfBoolean({true, false}), 0);
    EXPECT_EQ(FirstChosenInArrayOfBoolean({false, true, true}), 1);
    EXPECT_EQ(FirstChosenInArrayOfBoolean({}), 0);
    EXPECT_EQ(LastChosenInArrayOfBoolean({false, true, true, false}), 2);
    EXPECT_EQ(LastChosenInArrayOfBoolean({false, false}), 0);
    // The result is the index of the first bound strictly greater than the value. For example, 5
    // gives 1 because the bound must exceed it, 19 gives 2, and 20 or more gives -1, as does an
    // empty bound list.
    const std::vector<int64_t> bounds = {5, 10, 20};
    const std::pair<int64_t, int32_t> divisions[] = {{7, 1}, {25, -1}, {0, 0}, {5, 1}, {19, 2}, {20, -1}};
    for (const auto& [v, d] : divisions) EXPECT_EQ(CorrectDivision(v, bounds), d) << v;
    EXPECT_EQ(CorrectDivision(1, {}), -1);
    // The values compare as unsigned, so 0xFFFFFFFF is the largest 32-bit value, not -1.
    EXPECT_EQ(MaxCardinal(3, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(MinCardinal(3, 0xFFFFFFFF), 3u);
}

TEST(WdefValueHelpers, Exchanges) {
    int32_t a = 1, b = 2;
    ExchangeTwoIntegers(a, b);
    EXPECT_EQ(a, 2);
    std::u16string s = u"x", t = u"y";
    ExchangeTwoStrings(s, t);
    EXPECT_EQ(s, u"y");
    TTypeRec r = 1, q = 0x80000000;
    ExchangeTwoTTypeRecs(r, q);
    EXPECT_EQ(r, 0x80000000u);
    std::vector<TGrid_head32> heads(2);
    heads[0].heading = u"first";
    heads[1].heading = u"second";
    ExchangeTwoHeadings(0, 1, heads);
    EXPECT_EQ(heads[0].heading, u"second");
    // An index past the end, or a negative one, makes the exchange do nothing rather than touch
    // the vector.
    ExchangeTwoHeadings(0, 2, heads);  // outside: nothing
    ExchangeTwoHeadings(-1, 0, heads);
    EXPECT_EQ(heads[0].heading, u"second");
}

TEST(WdefValueHelpers, KeyPressModeTextsAndSmallRoutines) {
    EXPECT_EQ(Type_Mode_Str(typing_in), u"Type-in");
    EXPECT_EQ(Type_Mode_Str(setting_categories), u"Set");
    EXPECT_EQ(Type_Mode_Str(editing_data), u"Edit");
    // cv::testing() must report true under the test runner, and Yikes and Unfinished must return
    // there for the test to finish.
    EXPECT_TRUE(cv::testing());
    Yikes();
    Unfinished();
}

TEST(WdefValueHelpers, NetworkCopyFollowsTheProgramsPath) {
    // A UNC program path counts as a network copy and a local path does not. The name is cleared
    // at the end so later tests start without it.
    SetProgramFileNameForTests(u"\\\\server\\share\\cv.exe");
    EXPECT_TRUE(Network_Copy());
    SetProgramFileNameForTests(u"/tmp");
    EXPECT_FALSE(Network_Copy());
    SetProgramFileNameForTests({});
}

}  // namespace
