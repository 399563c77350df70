/*
 * Checks the sentence-boundary helpers, the sentence splitters and the repeated-sentence counting
 * built on them. The boundary tests pin the 1-based UTF-16 positions returned for terminators,
 * sentence ends and valid sentence starts. The splitter tests run whole paragraphs through three
 * kinds of splitting and compare the resulting line lists: by letter categories, by locale rules
 * and by a separator string. The repeated-sentence tests drive TStringlistWithListOfOccurrences
 * directly, then TRepeatedChunks over UTF-8 files in a temporary folder. There, SetSettings comes
 * first, then each loaded text is searched and merged into the shared chunks_list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/strings/my_string_functions.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::EncodedBytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

// Converts to UTF-8 so that failure messages print the text readably.
std::string Show(std::u16string_view s) { return UTF8Encode(s); }

// Copies every string of the list in index order, so a whole split result can be compared with a
// Lines vector in one EXPECT_EQ.
std::vector<std::u16string> LinesOf(const TStrings& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

using Lines = std::vector<std::u16string>;
// One code point stored as two char16_t units, so the cases using it show that positions count
// units while the pair is classed as a single letter.
const std::u16string kBoldA = u"\U0001D400";  // an upper-case letter beyond the BMP
// Passed as the locale in the locale-kind splitter cases, which all use an empty separator; the
// separator cases pass 0 instead.
constexpr LCID kEnglish = 0x0409;

// ---------------------------------------------------------------------------
// Boundaries

TEST(SentenceBoundaries, PotentialTerminators) {
    // Each pair is a code unit and whether IsPotentialSentenceTerminator must accept it. The ASCII
    // marks . ! ? are accepted. Other ASCII punctuation, letters, space and the zero unit are
    // rejected. Among the non-ASCII units, some are accepted and one is not.
    const std::vector<std::pair<char16_t, bool>> cases = {
        {u'.', true},   {u'!', true},     {u'?', true},     {u'a', false},   {u' ', false},
        {u'@', false},  {u'}', false},    {u'~', false},    {u',', false},   {0x3002, true},
        {0x0589, true}, {0x061F, true},   {0xFF61, true},   {0x2026, false}, {0x0000, false},
    };
    // The unit is printed in hex because several cases are not printable.
    for (const auto& [c, expected] : cases)
        EXPECT_EQ(IsPotentialSentenceTerminator(c), expected) << "U+" << std::hex << int(c);
}

// EndOfSentence takes a 1-based start and returns the 1-based position of the terminator that
// closes the sentence. If no terminator closes it, the result is the last position. It returns -1
// when no letter is met or the start lies past the text. A start below 1 behaves like 1, as the
// "Go! x" case shows.
TEST(SentenceBoundaries, EndOfSentenceTable) {
    struct Case {
        int32_t from;
        std::u16string s;
        int32_t expected;
    };
    // Trace: from 1 in "It is 3.5 m. Next", the dot at 8 is followed by the digit 5 and is passed
    // over, so the dot at 12 is returned. From 13 no terminator remains, so the last position, 17,
    // is returned. In ".A. b" the first dot comes before any letter, so the result is 3.
    const std::vector<Case> cases = {
        {1, u"It is 3.5 m. Next", 12},  // the dot before a digit does not end it
        {1, u"...", -1},                // no letter ever seen
        {1, u"abc", 3},                 // the last character
        {13, u"It is 3.5 m. Next", 17},
        {1, u"Dr.Who", 6},              // a letter straight after the dot
        {1, u".A. b", 3},
        {-4, u"Go! x", 3},
        {9, u"abc", -1},
        {1, u"", -1},
        {1, kBoldA + u". x", 3},        // a pair is one letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndOfSentence(c.from, c.s), c.expected) << Show(c.s) << " from " << c.from;
}

// The helper returns the start position unchanged for empty text and clamps a start beyond the
// text to its length ("ab" from 5 gives 2).
TEST(SentenceBoundaries, StartsAfterSentenceEnds) {
    EXPECT_EQ(FirstLetterOrDigitPosAfterSentenceEnd(u". . A", 1), 5);
    EXPECT_EQ(FirstLetterOrDigitPosAfterSentenceEnd(u"...", 1), 3);  // stops at the last
    EXPECT_EQ(FirstLetterOrDigitPosAfterSentenceEnd(u"ab", 5), 2);
    EXPECT_EQ(FirstLetterOrDigitPosAfterSentenceEnd(u"", 3), 3);

    // Checks the character at the given position. Here it is a lower-case 'a', so the result is
    // false.
    EXPECT_FALSE(FirstCharAfterSentenceEndUpperCase(u"a b", 1));
    EXPECT_TRUE(FirstCharAfterSentenceEndUpperCase(u"b a", 3));  // the last position
    EXPECT_TRUE(FirstCharAfterSentenceEndUpperCase(u"A b", 1));
    // A position past the end counts as upper case, as the last position does, so a sentence may
    // close at the end of the text.
    EXPECT_TRUE(FirstCharAfterSentenceEndUpperCase(u"x", 9));

    // FirstValidStartOfSentence searches from p for the first upper-case letter that follows a
    // sentence end, or the text's first letter after leading blanks. Traces: "hello. A b" from 1
    // gives 8, the 'A', because the lower-case 'h' does not count. "x. y. Z" gives 7 because 'y'
    // is lower case.
    struct Case {
        std::u16string s;
        int32_t p, expected;
    };
    const std::vector<Case> cases = {
        {u"hello. a .", 8, 10},  // no sentence end after the lower-case 'a'
        {u"hello. A b", 1, 8},
        {u"hello. abc", 1, 10},  // ends at the last character: never beyond it
        {u"  Yes", 1, 3},
        {u"x. y. Z", 1, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstValidStartOfSentence(c.s, c.p), c.expected) << Show(c.s) << " from " << c.p;
}

// ---------------------------------------------------------------------------
// Splitters

TEST(SentenceSplitters, ByCategories) {
    // include_unterminated keeps a final piece with no terminator. minimum is the least number of
    // letters a sentence needs before its terminator may close it.
    struct Case {
        bool include_unterminated;
        int32_t minimum;
        std::u16string paragraph;
        Lines expected;
    };
    // Trace with minimum 5: "Hi." has 2 letters, so its dot does not split and the sentence runs
    // to the last dot. With minimum 3, "Ok. No" never reaches 3 letters before a terminator, and
    // the unterminated rest is not kept, so the result is empty.
    const std::vector<Case> cases = {
        // a sentence never starts at a lower-case letter
        {false, 1, u"The cat sat. it ran. Dogs bark.", {u"The cat sat.", u"Dogs bark."}},
        {true, 1, u"A b. c d", {u"A b."}},
        {true, 1, u"A b. Cd", {u"A b.", u"Cd"}},
        {false, 1, u"A b. Cd", {u"A b."}},
        {false, 1, u"It is 3.5 m long. Yes.", {u"It is 3.5 m long.", u"Yes."}},
        // too few letters: the sentence runs on to the next terminator
        {false, 5, u"Hi. Hello there.", {u"Hi. Hello there."}},
        {false, 3, u"Ok. No", {}},
        {false, 1, u"3 cats! 2 dogs?", {u"3 cats!", u"2 dogs?"}},
        {false, 1, u"\u0397 \u03B3\u03AC\u03C4\u03B1\u037E", {}},  // the Greek question mark does not end one
        {false, 1, u"\u6211\u662F\u3002\u4F60\u597D\u3002", {u"\u6211\u662F\u3002", u"\u4F60\u597D\u3002"}},
        {false, 1, kBoldA + u"b. Cd.", {kBoldA + u"b.", u"Cd."}},
        {false, 1, u"", {}},
    };
    // The splitter returns an owning pointer, which is dereferenced to read its lines.
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(*SentencesExtractedFromParagraph(c.include_unterminated, c.minimum,
                                                           c.paragraph)),
                  c.expected)
            << Show(c.paragraph);
}

// longest_tag is the longest <...> tag that is treated as punctuation. The two "Go.<b>" cases
// differ only in it: at 100, "<b>" is punctuation, so the upper-case 'T' opens a new sentence. At
// 1, the tag's lower-case 'b' follows the mark, so the mark reads as an abbreviation. "Mr." still
// splits because an upper-case letter follows it.
TEST(SentenceSplitters, ByLocaleKinds) {
    struct Case {
        std::u16string text;
        int32_t longest_tag;
        Lines expected;
    };
    const std::vector<Case> cases = {
        // closing brackets and quotes stay with their sentence
        {u"He said (Stop.) Then left.", 100, {u"He said (Stop.)", u"Then left."}},
        {u"\"Go!\" She left.", 100, {u"\"Go!\"", u"She left."}},
        // abbreviations: a lower-case letter or a digit after the mark
        {u"e.g. this one.", 100, {u"e.g. this one."}},
        {u"Mr. Smith arrived. He sat.", 100, {u"Mr.", u"Smith arrived.", u"He sat."}},
        {u"Pi is 3.14 today. Ok", 100, {u"Pi is 3.14 today.", u"Ok"}},
        {u"Hello. A", 100, {u"Hello.", u"A"}},
        {u"Wait... Go; now: yes, no.", 100, {u"Wait...", u"Go; now: yes, no."}},
        // a short tag is punctuation and stays with the sentence before it
        {u"Go.<b> Then</b> stop.", 100, {u"Go.<b>", u"Then</b> stop."}},
        // a longer one keeps its letters: its lower-case 'b' follows the mark
        {u"Go.<b> Then</b> stop.", 1, {u"Go.<b> Then</b> stop."}},
        {u"\u4F60\u597D\u3002\u6211\u662F\u3002", 100, {u"\u4F60\u597D\u3002", u"\u6211\u662F\u3002"}},
        {u"  ", 100, {}},
        {u"", 100, {}},
    };
    // Every case uses kEnglish and an empty separator, so splitting follows locale rules.
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(*SentencesFromParagraph(c.text, u"", kEnglish, c.longest_tag)), c.expected)
            << Show(c.text) << " with tags up to " << c.longest_tag;
}

// With a non-empty separator, the text is cut at each occurrence, each piece is trimmed, and empty
// pieces are dropped.
TEST(SentenceSplitters, BySeparator) {
    EXPECT_EQ(LinesOf(*SentencesFromParagraph(u"a|b||c", u"|", 0, 0)), (Lines{u"a", u"b", u"c"}));
    // Only the two-unit ";;" separates, so the lone ';' stays inside the trimmed "y ;".
    EXPECT_EQ(LinesOf(*SentencesFromParagraph(u" x ;; y ;", u";;", 0, 0)), (Lines{u"x", u"y ;"}));
    EXPECT_EQ(LinesOf(*SentencesFromParagraph(u"|", u"|", 0, 0)), Lines{});
}

// ---------------------------------------------------------------------------
// Repeated sentences

TEST(RepeatedSentences, OccurrenceListPerSentence) {
    // Each line is a sentence with its own list of occurrences, one record per file: long0 is the
    // file and long1 the accumulated frequency.
    TStringlistWithListOfOccurrences list;
    // Returns the line index. Adding the same text for the same file again adds to that record's
    // frequency: "A b." in file 0 ends up with 3+2=5.
    EXPECT_EQ(list.AddOrIncOneByFreq(u"A b.", 0, 3), 0);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"C d.", 0, 1), 1);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"A b.", 0, 2), 0);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"a b.", 1, 1), 2);  // case counts
    EXPECT_EQ(list.AddOrIncOneByFreq(u"A b.", 1, 4), 0);
    ASSERT_EQ(list.Count(), 3);
    const TListOfOccurrences* a = list.GetAListOfOccurrences(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->GetADouble(0).long0, 0);
    EXPECT_EQ(a->GetADouble(0).long1, 5);
    EXPECT_EQ(a->GetADouble(1).long0, 1);
    EXPECT_EQ(a->GetADouble(1).long1, 4);
    // An index past the last line gives nullptr rather than throwing.
    EXPECT_EQ(list.GetAListOfOccurrences(3), nullptr);
    // Only "A b." has occurrences in two files, and the count is 1.
    EXPECT_EQ(list.Repeateds(), 1);

    // Moved lines are still found.
    list.Exchange(0, 2);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"A b.", 2, 1), 2);
    // The list becomes ["C d.", "A b."]. "C d." is now found at 0, and the deleted "a b." is added
    // again at the end.
    list.Delete(0);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"C d.", 2, 1), 0);
    EXPECT_EQ(list.AddOrIncOneByFreq(u"a b.", 2, 1), 2);
}

// FreqDescending orders by total frequency: C 9, then B 2+3=5 and A 5 tied, broken by decreasing
// text. FileAscending orders by the earliest file: C and B both start in file 1 and A in file 2,
// again with ties by decreasing text.
TEST(RepeatedSentences, Sorts) {
    TStringlistWithListOfOccurrences list;
    list.AddOrIncOneByFreq(u"A x.", 2, 5);
    list.AddOrIncOneByFreq(u"B y.", 1, 2);
    list.AddOrIncOneByFreq(u"B y.", 3, 3);
    list.AddOrIncOneByFreq(u"C z.", 1, 9);
    list.SortAllOccurrencesFreqDescending();
    EXPECT_EQ(LinesOf(list), (Lines{u"C z.", u"B y.", u"A x."}));  // 5 and 5: decreasing text
    list.SortAllOccurrencesFileAscending();
    EXPECT_EQ(LinesOf(list), (Lines{u"C z.", u"B y.", u"A x."}));  // 1 and 1: decreasing text
    // The lookup still finds "A x." at its sorted index.
    EXPECT_EQ(list.AddOrIncOneByFreq(u"A x.", 0, 1), 2);
}

// Each test gets a temporary folder with the given prefix. Write stores the text as UTF-8 with the
// given leading bytes and returns the name that the code under test uses, through NameOf.
class RepeatedSentenceFiles : public TempFolderTest {
protected:
    RepeatedSentenceFiles() : TempFolderTest("cv_sentences_") {}
    std::u16string Write(const std::string& name, std::u16string_view text) {
        WriteFileBytes(PathOf(name), EncodedBytes(text, CP_UTF8, {0xEF, 0xBB, 0xBF}));
        return NameOf(name);
    }
};

TEST_F(RepeatedSentenceFiles, SentencesWithinAndAcrossTexts) {
    const std::u16string one = Write(
        "one.txt",
        u"The <b>cat</b> sat. A dog ran.\nThe cat sat.\nthe cat sat. And so on.\nThe cat sat.\n");
    const std::u16string two = Write("two.txt", u"Rain. The cat sat.\nRain, The cat sat.\n");

    TRepeatedChunks chunks;
    std::vector<int32_t> overall, totals;
    // The progress callback records each percent and returns true; the total callback records each
    // total. Both are checked after the loads below.
    chunks.SetSettings(false, 10, 2, 3, {},
                       [&](int32_t percent) { overall.push_back(percent); return true; },
                       [&](int32_t total) { totals.push_back(total); });
    // A missing file gives -1; loaded files get consecutive indexes starting at 0.
    EXPECT_EQ(chunks.LoadATextFile(NameOf("missing.txt")), -1);
    EXPECT_EQ(chunks.LoadATextFile(one), 0);
    EXPECT_EQ(chunks.txt.substr(0, 14), u"The cat sat. A");  // tags are gone
    chunks.AddToRepeatedSentencesInTxt(0, 2);
    // "The cat sat." three times (the lower-case one differs), "A dog ran." once.
    ASSERT_EQ(chunks.chunks_list->Count(), 1);
    EXPECT_EQ(chunks.chunks_list->Get(0), u"The cat sat.");
    EXPECT_EQ(chunks.chunks_list->GetAListOfOccurrences(0)->GetADouble(0).long1, 3);
    EXPECT_EQ(chunks.chunks_list->Repeateds(), 0);

    // The second text gives "The cat sat." an occurrence record for file 1 with frequency 2, so
    // the sentence now spans two files and Repeateds becomes 1.
    EXPECT_EQ(chunks.LoadATextFile(two), 1);
    EXPECT_EQ(chunks.AddedToRepeatedSentencesInTxt(1, chunks.txt), 0);
    const TListOfOccurrences* cat = chunks.chunks_list->GetAListOfOccurrences(0);
    ASSERT_EQ(cat->Count(), 2);
    EXPECT_EQ(cat->GetADouble(1).long0, 1);
    EXPECT_EQ(cat->GetADouble(1).long1, 2);
    EXPECT_EQ(chunks.chunks_list->Repeateds(), 1);
    EXPECT_EQ(chunks.GetAFilename(1), two);
    // An index with no loaded file gives an empty name.
    EXPECT_EQ(chunks.GetAFilename(2), u"");
    // Over all the calls above, progress was reported once with 0 and the total once with 1.
    EXPECT_EQ(overall, std::vector<int32_t>{0});
    EXPECT_EQ(totals, std::vector<int32_t>{1});

    // Clear empties both the sentence list and the file names.
    chunks.Clear();
    EXPECT_EQ(chunks.chunks_list->Count(), 0);
    EXPECT_EQ(chunks.fnames->Count(), 0);
}

TEST(RepeatedSentences, TextWithoutLineBreaksOrChunksList) {
    TRepeatedChunks chunks;
    // Empty callbacks are passed. processing is set by hand because the call below works on txt
    // that was not loaded from a file.
    chunks.SetSettings(true, 0, 1, 1, {}, {}, {});
    chunks.processing = true;
    // Only paragraphs closed by a line break are searched.
    EXPECT_EQ(chunks.AddedToRepeatedSentencesInTxt(0, u"One two. Three"), 0);
    // With a closing line break the paragraph is searched and 2 is returned.
    EXPECT_EQ(chunks.AddedToRepeatedSentencesInTxt(0, u"One two. Three\r\n"), 2);
    EXPECT_EQ(chunks.AddedToRepeatedSentencesInTxt(0, u""), 0);
    chunks.Stop();
    // After Stop, a closed paragraph also returns 0.
    EXPECT_EQ(chunks.AddedToRepeatedSentencesInTxt(1, u"Four five.\r\n"), 0);

    // Without a chunks_list, both calls throw Exception instead of adding anything.
    chunks.chunks_list.reset();
    EXPECT_THROW(chunks.AddedToRepeatedSentencesInTxt(0, u"A.\r\n"), Exception);
    EXPECT_THROW(chunks.AddToRepeatedSentencesInTxt(0, 1), Exception);
}

}  // namespace
