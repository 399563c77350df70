// Source-text modification: user tags, joined blanks, the ".original" copy
// and the modification log, on byte-exact texts in several encodings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/modify_source_texts_basics.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/records/languages_and_locales.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::ReadFileBytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

// Fixture for every test that touches files: each test gets its own temporary folder, and the
// module's state is initialized after the folder exists and finalized before it goes.
class ModifySourceTexts : public TempFolderTest {
protected:
    ModifySourceTexts() : TempFolderTest("cv_modify_texts_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        modify_source_texts_basics_initialization();
    }
    void TearDown() override {
        modify_source_texts_basics_finalization();
        // Restores the clock that TimeStampIsYearToMinute replaces, so a fixed time cannot reach a
        // later test.
        SetNowFunction(nullptr);
        TempFolderTest::TearDown();
    }
};

// The text in an encoding: its bytes, with the mark the encoding asks for.
struct TEncoding {
    const char* name;
    UINT code_page;
    Bytes mark;
};

Bytes Encode(const std::u16string& text, const TEncoding& e) {
    return testing_support::EncodedBytes(text, e.code_page, e.mark);
}

// Two UTF-8 rows differ only in the mark, so a wrong offset for the mark shows up as a shifted
// change; CP1252 is the one-byte-per-character case.
const TEncoding kEncodings[] = {
    {"UTF-8", CP_UTF8, {}},
    {"UTF-8 marked", CP_UTF8, {0xEF, 0xBB, 0xBF}},
    {"UTF-16 LE", CP_UTF16LE, {0xFF, 0xFE}},
    {"UTF-16 BE", CP_UTF16BE, {0xFE, 0xFF}},
    {"CP1252", 1252, {}},
};

// Texts with LF, CR LF and no final break; "New York" follows an accented
// word so that characters and bytes differ before it.
const std::u16string kLineEnds[] = {u"Caf\u00e9 line\nin New York now\nend\n",
                                    u"Caf\u00e9 line\r\nin New York now\r\nend\r\n",
                                    u"Caf\u00e9 line\r\nin New York now"};

// The table shows the rule: a name starting with '<' is kept, and one ending in '>' gets no "/>";
// otherwise "<ut_" goes before and "/>" after, so "abc>" becomes "<ut_abc>" and "<x" becomes
// "<x/>".
TEST(WrapAsUserTag, Table) {
    const struct {
        std::u16string name, wrapped;
    } cases[] = {{u"", u"<ut_/>"},    {u"<ut_x/>", u"<ut_x/>"}, {u"abc>", u"<ut_abc>"},
                 {u"noun", u"<ut_noun/>"}, {u"<x", u"<x/>"},      {u"<x>", u"<x>"}};
    for (const auto& c : cases) {
        // Starting from "junk" shows that the result replaces the output string rather than being
        // appended to it.
        std::u16string out = u"junk";
        WrapAsUserTag(c.name, out);
        EXPECT_EQ(out, c.wrapped) << UTF8Encode(c.name);
    }
}

TEST_F(ModifySourceTexts, TimeStampIsYearToMinute) {
    // At 14:05:59 the stamp reads 1405: the seconds are dropped, not rounded into the next minute.
    SetNowFunction([] { return EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 59, 0); });
    EXPECT_EQ(ModificationTimeStamp(), u"202603071405");
}

// Inserting and joining keep every byte outside the changed range, in every
// encoding and with every kind of line end.
TEST_F(ModifySourceTexts, ChangesKeepEveryOtherByte) {
    const std::u16string file = NameOf("text.txt");
    for (const TEncoding& e : kEncodings) {
        for (const std::u16string& text : kLineEnds) {
            SCOPED_TRACE(std::string(e.name) + " / " + UTF8Encode(text));
            const Bytes before = Encode(text, e);
            WriteFileBytes(PathOf("text.txt"), before);
            // The byte offset of "New" includes the mark: for marked UTF-8 with LF ends, the 13
            // characters before it take 14 bytes because é takes two, plus 3 mark bytes, giving
            // 17.
            const size_t at = Encode(text.substr(0, text.find(u"New")), e).size();

            // A tag before the hit: exactly its encoded bytes go in.
            const std::u16string tag = u"<ut_caf\u00e9/>";
            // The tag is encoded without a mark because it goes into the middle of the file.
            const Bytes tag_bytes = Encode(tag, {"", e.code_page, {}});
            // The return value is the count of bytes written: "<ut_café/>" is 10 characters, which
            // is 11 bytes in UTF-8, 20 in UTF-16 and 10 in CP1252.
            ASSERT_EQ(InsertTextAtByte(file, tag, e.code_page, static_cast<int64_t>(at)),
                      static_cast<int64_t>(tag_bytes.size()));
            Bytes expected(before.begin(), before.begin() + static_cast<ptrdiff_t>(at));
            expected.insert(expected.end(), tag_bytes.begin(), tag_bytes.end());
            expected.insert(expected.end(), before.begin() + static_cast<ptrdiff_t>(at), before.end());
            EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), expected);
            // Decoding from the byte just after the tag must still find "New York", which proves
            // the tag ended on a character boundary.
            EXPECT_TRUE(TextAtByteBeginsWith(expected.data(), expected.size(), e.code_page,
                                             static_cast<int64_t>(at + tag_bytes.size()), u"New York"));

            // Joining the hit changes only its blank.
            WriteFileBytes(PathOf("text.txt"), before);
            std::u16string original;
            // The stretch is 8 characters from the byte offset, which is exactly "New York";
            // `original` receives it as it was before the join.
            ASSERT_TRUE(JoinBlanksAtByte(file, e.code_page, u'_', static_cast<int64_t>(at), 8, original));
            EXPECT_EQ(original, u"New York");
            std::u16string joined = text;
            // Only the single blank at index 3 of "New York" becomes the joiner; line ends and
            // every other character must come back byte-identical.
            joined[text.find(u"New York") + 3] = u'_';
            EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), Encode(joined, e));
        }
    }
}

TEST_F(ModifySourceTexts, RefusedChangesLeaveTheTextAlone) {
    const std::u16string file = NameOf("text.txt");
    const Bytes utf8 = Encode(u"Caf\u00e9 New York", kEncodings[0]);
    const Bytes utf16 = Encode(u"Caf\u00e9 New York", kEncodings[2]);
    std::u16string original = u"junk";
    // In UTF-8 "Café New York", é fills bytes 3 and 4 and byte 6 is 'N'; in the marked UTF-16
    // text, byte 1 lies inside FF FE and byte 5 falls between the two bytes of a character.
    const struct {
        const char* what;
        const Bytes& bytes;
        UINT code_page;
        int64_t at;
        char16_t joiner;  // 0: insert a tag
    } cases[] = {
        {"inside a UTF-8 character", utf8, CP_UTF8, 4, 0},
        {"an odd UTF-16 byte", utf16, CP_UTF16LE, 5, 0},
        {"inside the UTF-16 mark", utf16, CP_UTF16LE, 1, 0},
        {"past the end", utf8, CP_UTF8, 100, 0},
        {"a joiner of two UTF-8 bytes", utf8, CP_UTF8, 6, u'\u00e9'},
        {"a joiner that CP1252 cannot hold", utf8, 1252, 6, u'\u0416'},
        {"a join inside a character", utf8, CP_UTF8, 4, u'_'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("text.txt"), c.bytes);
        if (c.joiner == 0) {
            // A refused insert returns 0 bytes written.
            EXPECT_EQ(InsertTextAtByte(file, u"<ut_x/>", c.code_page, c.at), 0);
        } else {
            EXPECT_FALSE(JoinBlanksAtByte(file, c.code_page, c.joiner, c.at, 8, original));
            // A refused join also empties `original`, which started as "junk".
            EXPECT_TRUE(original.empty());
        }
        EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), c.bytes);
    }
    // A file that does not exist raises an exception instead of returning 0.
    EXPECT_THROW(InsertTextAtByte(NameOf("missing.txt"), u"<x/>", CP_UTF8, 0), Exception);
}

// The character-position forms: the stretch given back is the one before the
// change; markup keeps its blanks; a stretch past the end changes what exists.
TEST_F(ModifySourceTexts, ReplaceBlanksInFileRange) {
    const std::u16string file = NameOf("text.txt");
    const std::u16string text = u"a b <c d> e";
    WriteFileBytes(PathOf("text.txt"), Encode(text + u"\n", kEncodings[2]));
    std::u16string original;
    ReplaceBlanksInFileRangeW(file, u'_', 1, static_cast<int32_t>(text.size()), original);
    EXPECT_EQ(original, text);
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), Encode(u"a_b_<c d>_e\n", kEncodings[2]));

    WriteFileBytes(PathOf("text.txt"), Encode(u"x y z", kEncodings[0]));
    ReplaceBlanksInFileRangeW(file, u'+', 3, 50, original);
    EXPECT_EQ(original, u"y z");
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), Encode(u"x y+z", kEncodings[0]));

    std::string original8;
    WriteFileBytes(PathOf("text.txt"), Bytes{'p', ' ', 'q', '\r', '\n'});
    // The 8-bit form works on the raw bytes; CR LF lies outside the 3-character stretch and stays
    // as it was.
    ReplaceBlanksInFileRangeA(file, '-', 1, 3, original8);
    EXPECT_EQ(original8, "p q");
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), (Bytes{'p', '-', 'q', '\r', '\n'}));
    // A start of 0 changes nothing, and the stretch given back is empty.
    ReplaceBlanksInFileRangeA(file, '-', 0, 3, original8);
    EXPECT_TRUE(original8.empty());
}

// Positions are bytes from the file's first byte: byte 22 of a UTF-16 text
// is after its mark and 10 characters; an odd byte is inside a character.
TEST_F(ModifySourceTexts, InsertTagIntoSourceText) {
    const std::u16string file = NameOf("text.txt");
    const Bytes before = Encode(u"0123456789abc", kEncodings[2]);
    WriteFileBytes(PathOf("text.txt"), before);
    std::u16string tag = u"noun";
    // Byte 21 is refused and nothing is written, but the tag argument is still rewritten to its
    // wrapped form.
    EXPECT_EQ(InsertTagIntoSourceText(file, tag, 21, 0x0409, true), 0);
    EXPECT_EQ(tag, u"<ut_noun/>");
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), before);
    tag = u"noun";
    // Both results, 10 here and 7 below, equal the length in characters of the wrapped tag. The
    // last argument is true for this UTF-16 text and false for the 8-bit one.
    EXPECT_EQ(InsertTagIntoSourceText(file, tag, 22, 0x0409, true), 10);
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), Encode(u"0123456789<ut_noun/>abc", kEncodings[2]));

    // An 8-bit text takes the tag in the locale's code page (Russian: 1251).
    WriteFileBytes(PathOf("text.txt"), Bytes{'a', 'b'});
    tag = u"\u0436";
    EXPECT_EQ(InsertTagIntoSourceText(file, tag, 1, 0x0419, false), 7);
    // ж is written as the single byte 0xE6 of code page 1251, so the 7-character tag takes 7
    // bytes.
    EXPECT_EQ(ReadFileBytes(PathOf("text.txt")), (Bytes{'a', '<', 'u', 't', '_', 0xE6, '/', '>', 'b'}));
}

// The copy's name is the text's full name with ".original" appended. `copied` records the texts
// already handled in this run.
TEST_F(ModifySourceTexts, OriginalCopyIsMadeOnceAndAnExistingOneKept) {
    const std::u16string file = NameOf("a.txt");
    WriteFileBytes(PathOf("a.txt"), Bytes{'a', 'b', 'c'});
    TStringList copied;
    ASSERT_TRUE(KeepOriginalTextCopy(file, copied));
    EXPECT_EQ(OriginalTextCopyName(file), NameOf("a.txt.original"));
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt.original")), (Bytes{'a', 'b', 'c'}));
    // Once per run: a second call copies nothing.
    std::filesystem::remove(PathOf("a.txt.original"));
    // Because a.txt is already in `copied`, the call succeeds without making a copy again, even
    // though the copy was deleted.
    EXPECT_TRUE(KeepOriginalTextCopy(file, copied));
    EXPECT_FALSE(std::filesystem::exists(PathOf("a.txt.original")));
    // A text of another extension has a copy of its own; an existing copy is
    // the original and is kept.
    WriteFileBytes(PathOf("a.htm"), Bytes{'n', 'e', 'w'});
    WriteFileBytes(PathOf("a.htm.original"), Bytes{'o', 'l', 'd'});
    // The stale-looking "old" copy is left as it is: an existing copy counts as the original.
    EXPECT_TRUE(KeepOriginalTextCopy(NameOf("a.htm"), copied));
    EXPECT_EQ(ReadFileBytes(PathOf("a.htm.original")), (Bytes{'o', 'l', 'd'}));
    // No copy can be made: the text may not be changed.
    WriteFileBytes(PathOf("b.txt"), Bytes{'b'});
    // A folder occupying the copy's name makes the copy impossible. The call returns false and the
    // text is not recorded in `copied`.
    std::filesystem::create_directory(PathOf("b.txt.original"));
    EXPECT_FALSE(KeepOriginalTextCopy(NameOf("b.txt"), copied));
    EXPECT_EQ(copied.IndexOf(NameOf("b.txt")), -1);
    EXPECT_FALSE(KeepOriginalTextCopy(u"", copied));
}

// Reads the log as UTF-16 LE code units, skipping the 2-byte mark. The loop condition `i + 1 <
// size` drops an unpaired final byte.
std::u16string LogText(const Bytes& b) {
    std::u16string s;
    for (size_t i = 2; i + 1 < b.size(); i += 2) s.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
    return s;
}

TEST_F(ModifySourceTexts, LogLinesAreAppendedAndNumberTheirTags) {
    std::u16string tag;
    // With no log folder set, the call throws, yet `tag` is already filled. The number in the tag
    // is one more than the lines in the log, so 1 when there is no log.
    EXPECT_THROW(LogSourceTextChange(u"t", u"f", u"", u"s", u"", 1, mst_set, tag), Exception);
    EXPECT_EQ(tag, u"<ut__1/>");

    // From here on, the log is a fixed file name inside the given folder.
    SetSourceTextModificationLogFolder(FromPath(dir_));
    EXPECT_EQ(SourceTextModificationLogName, NameOf("source_text_modifications.log"));
    LogSourceTextChange(u"noun", u"/t/a.txt", u"", u"202601020304", u"", 17, mst_set, tag);
    EXPECT_EQ(tag, u"<ut__1/>");
    const Bytes first = ReadFileBytes(PathOf("source_text_modifications.log"));
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], 0xFF);
    EXPECT_EQ(first[1], 0xFE);
    // A first line holds the user, stamp, file, numbered tag, kind ("SET"), position and then the
    // remaining fields, ending in CR LF.
    EXPECT_EQ(LogText(first),
              Registry_Current_User() + u"\t202601020304\t/t/a.txt\t<ut__1/>\tSET\t17\t\t\t<ut_noun/>\t\r\n");

    // Calls 2 to 5 number their tags 2 to 5 after the base name "noun". An `mst_none` call leaves
    // the kind field empty.
    LogSourceTextChange(u"New York", u"b", u"noun", u"s", u"New York", -3, mst_search_word, tag);
    LogSourceTextChange(u"x", u"c", u"noun", u"s", u"y", 0, mst_none, tag);
    LogSourceTextChange(u"x", u"c", u"noun", u"s", u"y", 0, mst_undo, tag);
    LogSourceTextChange(u"x", u"c", u"noun", u"s", u"y", 5, mst_none, tag);
    EXPECT_EQ(tag, u"<ut_noun5/>");
    const Bytes all = ReadFileBytes(PathOf("source_text_modifications.log"));
    // Each call appends: the bytes written by the first call stay a prefix of the grown log.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "earlier lines rewritten";
    const std::u16string text = LogText(all);
    EXPECT_NE(text.find(u"noun\ts\tb\t<ut_noun2/>\tSEARCHWORD\t-3\tNew York\tNew York\t\t\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"noun\ts\tc\t<ut_noun3/>\t\t0\t\t\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"noun\ts\tc\t<ut_noun4/>\tUNDO\t0\t\t\r\n"), std::u16string::npos);

    // A line another program appended counts.
    Bytes outside = all;
    // Appends "other\t\r\n" as UTF-16 LE code units, low byte first.
    for (char16_t c : std::u16string(u"other\t\r\n")) outside.insert(outside.end(), {static_cast<uint8_t>(c), 0});
    WriteFileBytes(PathOf("source_text_modifications.log"), outside);
    LogSourceTextChange(u"x", u"c", u"noun", u"s", u"y", 5, mst_none, tag);
    // Five lines plus the foreign one make six, so the next tag is numbered 7.
    EXPECT_EQ(tag, u"<ut_noun7/>");

    // A log that is not UTF-16 is not written to.
    WriteFileBytes(PathOf("source_text_modifications.log"), Bytes{'a', '\n'});
    // A log without the UTF-16 mark raises an exception, and its bytes stay exactly as they were.
    EXPECT_THROW(LogSourceTextChange(u"x", u"c", u"n", u"s", u"", 0, mst_set, tag), Exception);
    EXPECT_EQ(ReadFileBytes(PathOf("source_text_modifications.log")), (Bytes{'a', '\n'}));
}

}  // namespace
