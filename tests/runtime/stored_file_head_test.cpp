/*
 * Tests the 57-byte head at the start of each stored list file, and the functions that read and
 * classify it. DiskSignatureISOKForToolAndList writes or reads the head at the stream's position.
 * The head holds four 32-bit fields (format number, screen resolution, saved height and width),
 * then a length byte and up to 40 characters of list text. A read is checked against the tool's
 * number in CurrentSignature and the list's text in list_signature32. DiskFileType maps a head's
 * text back to a list type. The file-kind functions read a head from a file on disk and set the
 * record's ListType. IsABatchZipFileForListType instead asks an installed archive callback for a
 * summary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/stored_file_head.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A 57-byte head as a writer of the system lays it out.
Bytes HeadBytes(int32_t signature, std::string_view text, int32_t res = 0, int32_t height = 0,
                int32_t width = 0) {
    // Bytes 0–15 hold the four integers, byte 16 the text length, and bytes 17–56 the text. Unused
    // bytes stay zero; for example, "Word List32" puts 11 at byte 16 and fills bytes 17–27.
    Bytes b(57, 0);
    const int32_t ints[] = {signature, res, height, width};
    std::memcpy(b.data(), ints, 16);
    // The length byte is the full text size cast to uint8_t, even when only 40 characters are
    // copied.
    b[16] = static_cast<uint8_t>(text.size());
    std::memcpy(b.data() + 17, text.data(), std::min<size_t>(text.size(), 40));
    return b;
}

// Copies the whole stream from its start, whatever the current position.
Bytes StreamBytes(TMemoryStream& ms) { return Bytes(ms.Memory(), ms.Memory() + ms.Size()); }

TCheckSignature HeadFrom(const Bytes& b) {
    TCheckSignature h;
    std::memcpy(&h, b.data(), sizeof h);
    return h;
}

// Accepts at most `room` bytes, or fails like a broken device.
class CrampedStream : public TStream {
public:
    CrampedStream(int64_t room, bool broken) : room_(room), broken_(broken) {}
    int64_t Read(void* buffer, int64_t count) override {
        if (broken_) throw EReadError(u"device error");
        const int64_t n = std::min(count, room_);
        std::memset(buffer, 0x5A, static_cast<size_t>(n));
        return n;
    }
    int64_t Write(const void*, int64_t count) override {
        if (broken_) throw EWriteError(u"device error");
        return std::min(count, room_);
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

private:
    int64_t room_;
    bool broken_;
};

// The expected list_signature32 row for each list type, in list-type order.
const std::string_view kHeadTexts[kListTypeCount] = {
    "Word List32", "Key Word List32", "KeyWords Database32", "Detailed Consistency Relations List32",
    "Detailed Consistency List32", "Collocate List32", "KeyWords as WordList32",
    "KWDBase as WordList32", "Associates as WordList32", "Clumps as WordList32", "Dadezidance32",
    "KeyWords Plot32", "Dadezidance Plot32", "Dadezidance Cluster List32",
    "Dadezidance Pattern List32", "Associate List32", "Clump List32", "Filename List32",
    "Link List32", "Statistics List32", "Timeline List32", "Aligner List32", " Text List32",
    "Wordlist Index List32", "KeyWords ClusterList32", "", "Notes", "source text",
    "Mutual Information List32", "Viewer List32", "CVConcGram List32", "Markup List32",
    "Section List32", "CharGram List32", "spare10", "lt_boll", "lt_boll2", "lt_boll3", "ly_boll4",
    "lt_boll5", "lt_bol6", "lt_bol7", "lt_bol8",
};

// Only the first 24 list types have an older text; later rows of list_signature_old are expected
// to be empty.
const std::string_view kOldHeadTexts[24] = {
    "Word Lister", "Key Word List", "KeyWords Database (v. 2)", "Simple Consistency List",
    "Detailed Consistency List", "Collocate List", "KeyWords as WordList", "KWDBase as WordList",
    "Associates as WordList", "Clumps as WordList", "Dadezidancer", "KeyWords Plot",
    "Dadezidance Plot", "Dadezidance Cluster List", "Dadezidance Pattern List", "Associate List",
    "Clump List", "Filename List", "Link List", "Statistics List", "Ratio Stats List",
    "Aligner List", " Text List", "Wordlist Index List",
};

}  // namespace

// ListSignature drops a trailing "32" and leaves other texts as they are. For example, "Word
// List32" gives "Word List" and "Notes" stays "Notes". A type past the last gives an empty string.
TEST(StoredFileHead, HeadTextTables) {
    for (int i = 0; i < kListTypeCount; ++i) {
        EXPECT_EQ(list_signature32[i], kHeadTexts[i]) << i;
        EXPECT_EQ(list_signature_old[i], i < 24 ? kOldHeadTexts[i] : std::string_view()) << i;
        std::string_view shown = kHeadTexts[i];
        if (shown.ends_with("32")) shown.remove_suffix(2);
        EXPECT_EQ(ListSignature(static_cast<list_type>(i)), AsciiToString(shown)) << i;
    }
    EXPECT_EQ(ListSignature(lt_word_list), u"Word List");
    EXPECT_EQ(ListSignature(lt_notes), u"Notes");
    EXPECT_EQ(ListSignature(lt_sorting), u"lt_bol8");
    EXPECT_EQ(ListSignature(static_cast<list_type>(kListTypeCount)), u"");
}

// Byte 0 holds the low byte of the format number 36, and the other fields are zero as in the
// written record. Byte 16 is 13, the length of "Dadezidance32".
TEST(StoredFileHead, GoldenHeadForADadezidance) {
    const uint8_t golden[57] = {
        0x24, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
        13, 'D', 'a', 'd', 'e', 'z', 'i', 'd', 'a', 'n', 'c', 'e', '3', '2',
    };
    ASSERT_EQ(CurrentSignature[tt_kwicker], 36);
    TCheckSignature head;
    TMemoryStream ms;
    ASSERT_TRUE(DiskSignatureISOKForToolAndList(head, tt_kwicker, lt_dadezidance_list, ms, writing));
    EXPECT_EQ(StreamBytes(ms), Bytes(golden, golden + 57));

    // A read succeeds only when the stored number equals the tool's CurrentSignature entry and the
    // text equals the list's row. tt_Vadodevuz passes because it has the same number. Out-of-range
    // tools or lists are refused.
    struct Case { tool_type tool; list_type list; bool ok; };
    const Case cases[] = {
        {tt_kwicker, lt_dadezidance_list, true},
        {tt_Vadodevuz, lt_dadezidance_list, true},  // the same format number
        {tt_wordlist, lt_dadezidance_list, false},
        {tt_viewer_aligner, lt_dadezidance_list, false},
        {tt_no_tool_at_all, lt_dadezidance_list, false},
        {tt_kwicker, lt_dadezidance_plot_list, false},
        {tt_kwicker, lt_word_list, false},
        {static_cast<tool_type>(kToolCount), lt_dadezidance_list, false},
        {tt_kwicker, static_cast<list_type>(kListTypeCount), false},
    };
    for (const Case& c : cases) {
        // Each read advances the stream, so it is rewound before every case.
        ms.SetPosition(0);
        TCheckSignature read;
        EXPECT_EQ(DiskSignatureISOKForToolAndList(read, c.tool, c.list, ms, reading), c.ok)
            << int(c.tool) << " " << int(c.list);
    }
}

// Each tool is paired with list (t * 5) % kListTypeCount; for example, tool 3 gets list 15. The
// written head takes the tool's own number in place of the 35 set here, but keeps screen_res,
// save_height and save_width.
TEST(StoredFileHead, RoundTripForEveryToolsFormatNumber) {
    for (int t = 0; t < kToolCount; ++t) {
        const auto tool = static_cast<tool_type>(t);
        const auto list = static_cast<list_type>((t * 5) % kListTypeCount);
        TCheckSignature head;
        head.signature = 35;  // replaced by the tool's number
        head.screen_res = 96;
        head.save_height = -1;
        head.save_width = 0x7FFFFFFF;
        TMemoryStream ms;
        // A byte written first shows that the head starts at the current position, not at the
        // start of the stream.
        ms.WriteValue<uint8_t>(0xEE);  // the head goes at the stream's position
        ASSERT_TRUE(DiskSignatureISOKForToolAndList(head, tool, list, ms, writing)) << t;
        Bytes expected = HeadBytes(CurrentSignature[t], list_signature32[list], 96, -1, 0x7FFFFFFF);
        expected.insert(expected.begin(), 0xEE);
        EXPECT_EQ(StreamBytes(ms), expected) << t;

        ms.SetPosition(1);
        TCheckSignature read;
        EXPECT_TRUE(DiskSignatureISOKForToolAndList(read, tool, list, ms, reading)) << t;
        EXPECT_EQ(std::memcmp(&read, expected.data() + 1, 57), 0) << t;
        // Reading consumes exactly the head, leaving the position at 1 + 57 = 58.
        EXPECT_EQ(ms.Position(), 58);
    }
}

// None of these numbers is accepted for any tool. 0x24000000 places 36 in the top byte, so the
// number is not matched by that byte alone. The read still copies all 57 bytes into the caller's
// record, and DiskFileType still recognises the text.
TEST(StoredFileHead, ForeignFormatNumberIsReadButRefused) {
    for (int32_t foreign : {35, 0, -36, 790, 0x24000000}) {
        const Bytes stored = HeadBytes(foreign, "Word List32", 1, 2, 3);
        TMemoryStream ms;
        ms.WriteBuffer(stored.data(), 57);
        for (int t = 0; t < kToolCount; ++t) {
            ms.SetPosition(0);
            TCheckSignature read;
            EXPECT_FALSE(DiskSignatureISOKForToolAndList(read, static_cast<tool_type>(t), lt_word_list, ms,
                                                         reading))
                << foreign << " " << t;
            EXPECT_EQ(std::memcmp(&read, stored.data(), 57), 0);  // kept in the caller's record
            EXPECT_EQ(DiskFileType(read), lt_word_list);
        }
        // Written back, the foreign head keeps every byte.
        TMemoryStream out;
        // Writing the record back reproduces the 57 bytes, so the record's memory layout matches
        // the disk layout.
        out.WriteValue(HeadFrom(stored));
        EXPECT_EQ(StreamBytes(out), stored);
    }
}

// The text is compared only over the length byte's count, and bytes after it are ignored. A length
// over 40 is taken as 40 and still fails here. Length 9 reads "Word List", which matches no row,
// and 40 'W' characters match nothing. The record keeps the raw length byte.
TEST(StoredFileHead, HeadTextIsComparedByItsLengthByte) {
    struct Case { const char* what; Bytes bytes; bool ok; list_type kind; };
    Bytes trailing = HeadBytes(37, "Word List32");
    std::fill(trailing.begin() + 17 + 11, trailing.end(), 'x');  // bytes after the text carry nothing
    Bytes too_long = HeadBytes(37, "Word List32");
    too_long[16] = 200;  // damaged: taken as 40 characters
    Bytes cut = HeadBytes(37, "Word List32");
    cut[16] = 9;  // "Word List"
    Bytes full = HeadBytes(37, std::string(40, 'W'));
    const Case cases[] = {
        {"trailing bytes", trailing, true, lt_word_list},
        {"damaged length", too_long, false, lt_none_in_use},
        {"shorter length", cut, false, lt_none_in_use},
        {"forty characters", full, false, lt_none_in_use},
    };
    for (const Case& c : cases) {
        TMemoryStream ms;
        ms.WriteBuffer(c.bytes.data(), 57);
        ms.SetPosition(0);
        TCheckSignature read;
        EXPECT_EQ(DiskSignatureISOKForToolAndList(read, tt_wordlist, lt_word_list, ms, reading), c.ok) << c.what;
        EXPECT_EQ(DiskFileType(read), c.kind) << c.what;
        EXPECT_EQ(read.type_of_data.length, c.bytes[16]) << c.what;
    }
}

TEST(StoredFileHead, ShortOrFailingStreamsAnswerFalse) {
    struct Case { int64_t room; bool broken; };
    // Rooms of 0, 10 and 56 are all short of the 57 bytes, and room 57 with a broken stream
    // throws. Every case must yield false rather than an exception.
    const Case cases[] = {{0, false}, {10, false}, {56, false}, {57, true}};
    for (const Case& c : cases) {
        CrampedStream s(c.room, c.broken);
        TCheckSignature head;
        EXPECT_FALSE(DiskSignatureISOKForToolAndList(head, tt_wordlist, lt_word_list, s, writing)) << c.room;
        EXPECT_FALSE(DiskSignatureISOKForToolAndList(head, tt_wordlist, lt_word_list, s, reading)) << c.room;
    }
    // A short read keeps what came.
    const Bytes stored = HeadBytes(37, "Word List32");
    TMemoryStream ms;
    // Only 20 bytes are present. The read fails, but the number and the length byte at offset 16
    // have already landed in the record.
    ms.WriteBuffer(stored.data(), 20);
    ms.SetPosition(0);
    TCheckSignature head;
    EXPECT_FALSE(DiskSignatureISOKForToolAndList(head, tt_wordlist, lt_word_list, ms, reading));
    EXPECT_EQ(head.signature, 37);
    EXPECT_EQ(head.type_of_data.length, 11);
}

TEST(StoredFileHead, DiskFileType) {
    // Each list type except the last is found from its own current text.
    for (int i = 0; i < kListTypeCount - 1; ++i)
        EXPECT_EQ(DiskFileType(HeadFrom(HeadBytes(37, kHeadTexts[i]))), static_cast<list_type>(i)) << i;
    struct Case { std::string_view text; list_type kind; };
    // The matches are exact and case-sensitive. An older text with "32" added maps to its type. A
    // missing "32", a trailing blank, or a missing leading blank all fail.
    const Case cases[] = {
        {"KeyWords Database (v. 2)32", lt_KW_database_list},
        {"lt_bol8", lt_none_in_use},  // the last row is never compared
        {"", lt_none_in_use},
        {"word list32", lt_none_in_use},
        {"Word List", lt_none_in_use},
        {"Word List32 ", lt_none_in_use},
        {"Text List32", lt_none_in_use},
    };
    for (const Case& c : cases) EXPECT_EQ(DiskFileType(HeadFrom(HeadBytes(37, c.text))), c.kind) << c.text;
}

namespace {

// Each test gets a folder named after the random seed and the test name. TearDown resets
// current_tool_var and ZipArchiveSummaryProc, because tests change both globals.
class FileKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cv_file_kinds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        current_tool_var = tt_shell;
        ZipArchiveSummaryProc = nullptr;
    }

    // A file of the bytes, padded with `extra` bytes of data.
    TCVStored_File_rec File(const std::string& name, Bytes bytes, size_t extra = 100) {
        bytes.resize(bytes.size() + extra, 0x41);
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        TCVStored_File_rec rec;
        rec.filename = FromPath(dir_ / name);
        rec.ListType = lt_sorting;  // every test resets it
        return rec;
    }

    fs::path dir_;
};

// An older 41-byte head: length byte, then the text (at byte 2 when byte 1 is zero).
Bytes OldHead(uint8_t length, std::string_view text, bool from_byte_2 = false) {
    Bytes b(41, 0);
    b[0] = length;
    std::memcpy(b.data() + (from_byte_2 ? 2 : 1), text.data(), text.size());
    return b;
}

}  // namespace

// A missing path and a directory both fail every check and set ListType to lt_none_in_use.
TEST_F(FileKindsTest, MissingFileOrDirectory) {
    fs::create_directory(dir_ / "folder");
    for (const char* name : {"missing.cnc", "folder"}) {
        TCVStored_File_rec rec;
        rec.filename = FromPath(dir_ / name);
        rec.ListType = lt_word_list;
        EXPECT_FALSE(IsAnOldCorvaneFile(rec));
        EXPECT_FALSE(WasACorvane32BitFile(rec));
        EXPECT_EQ(WhichToolsCorvane32BitFile(rec), tt_no_tool_at_all);
        EXPECT_FALSE(IsACorvane32BitFileForTool(rec, tt_wordlist));
        EXPECT_FALSE(IsACorvane32BitFile(rec));
        EXPECT_FALSE(IsABatchZipFileForListType(rec));
        EXPECT_EQ(rec.ListType, lt_none_in_use);
    }
}

// A file holding only the 57-byte head is refused, and one more byte makes it accepted. Likewise,
// an older 41-byte head needs at least one byte after it.
TEST_F(FileKindsTest, HeadOnlyFilesAreTooShort) {
    current_tool_var = tt_wordlist;
    const Bytes head = HeadBytes(37, "Word List32");
    TCVStored_File_rec exact = File("exact.lst", head, 0);
    EXPECT_FALSE(IsACorvane32BitFileForTool(exact, tt_wordlist));
    EXPECT_FALSE(IsACorvane32BitFile(exact));
    EXPECT_EQ(WhichToolsCorvane32BitFile(exact), tt_no_tool_at_all);
    EXPECT_EQ(exact.ListType, lt_none_in_use);

    TCVStored_File_rec longer = File("longer.lst", head, 1);
    EXPECT_TRUE(IsACorvane32BitFileForTool(longer, tt_wordlist));
    EXPECT_EQ(longer.ListType, lt_word_list);
    EXPECT_TRUE(IsACorvane32BitFile(longer));
    EXPECT_EQ(WhichToolsCorvane32BitFile(longer), tt_wordlist);

    TCVStored_File_rec old_exact = File("old.lst", OldHead(11, "Word Lister"), 0);
    EXPECT_FALSE(IsAnOldCorvaneFile(old_exact));
    TCVStored_File_rec old_longer = File("old2.lst", OldHead(11, "Word Lister"), 1);
    EXPECT_TRUE(IsAnOldCorvaneFile(old_longer));
}

TEST_F(FileKindsTest, CurrentFormatForATool) {
    struct Case { int32_t signature; std::string_view text; tool_type tool; bool ok; list_type kind; };
    // The number must equal the tool's entry. An unknown text still passes the number check but
    // leaves ListType at lt_none_in_use. IsACorvane32BitFile gives the same answers using
    // current_tool_var.
    const Case cases[] = {
        {37, "Word List32", tt_wordlist, true, lt_word_list},
        {36, "Dadezidance32", tt_kwicker, true, lt_dadezidance_list},
        {36, "Dadezidance32", tt_Vadodevuz, true, lt_dadezidance_list},
        {37, "No Such List32", tt_wordlist, true, lt_none_in_use},
        {36, "Word List32", tt_wordlist, false, lt_none_in_use},
        {38, "Aligner List32", tt_viewer_aligner, true, lt_aligner_list},
        {789, "Word List32", tt_no_tool_at_all, true, lt_word_list},
    };
    for (const Case& c : cases) {
        TCVStored_File_rec rec = File("f.dat", HeadBytes(c.signature, c.text));
        EXPECT_EQ(IsACorvane32BitFileForTool(rec, c.tool), c.ok) << c.signature << " " << c.text;
        EXPECT_EQ(rec.ListType, c.kind) << c.signature << " " << c.text;
        current_tool_var = c.tool;
        rec.ListType = lt_sorting;
        EXPECT_EQ(IsACorvane32BitFile(rec), c.ok);
        EXPECT_EQ(rec.ListType, c.kind);
    }
}

TEST_F(FileKindsTest, WhichTool) {
    struct Case { int32_t signature; tool_type tool; list_type kind; };
    // The function reports the tool whose current number matches the stored one, and sets the list
    // type only when a tool matches. 35 matches no tool, and the "no tool" number 789 is never
    // reported.
    const Case cases[] = {
        {37, tt_wordlist, lt_keyword_list},
        {36, tt_kwicker, lt_keyword_list},
        {38, tt_viewer_aligner, lt_keyword_list},
        {35, tt_no_tool_at_all, lt_none_in_use},
        {789, tt_no_tool_at_all, lt_none_in_use},  // no tool owns the "no tool" number
    };
    for (const Case& c : cases) {
        TCVStored_File_rec rec = File("w.kws", HeadBytes(c.signature, "Key Word List32"));
        EXPECT_EQ(WhichToolsCorvane32BitFile(rec), c.tool) << c.signature;
        EXPECT_EQ(rec.ListType, c.kind) << c.signature;
    }
}

TEST_F(FileKindsTest, OlderFormatOfTheRunningTool) {
    struct Case { tool_type running; int32_t signature; bool older; list_type kind; };
    // The cases show a number from 35 up to one below the running tool's own number counting as
    // older. The tool's own number is not older but still names the kind. Numbers outside that
    // range give lt_none_in_use.
    const Case cases[] = {
        {tt_wordlist, 35, true, lt_statistics_list},
        {tt_wordlist, 36, true, lt_statistics_list},
        {tt_wordlist, 37, false, lt_statistics_list},  // current: not older, kind still named
        {tt_wordlist, 38, false, lt_none_in_use},
        {tt_wordlist, 34, false, lt_none_in_use},
        {tt_kwicker, 36, false, lt_statistics_list},
        {tt_viewer_aligner, 37, true, lt_statistics_list},
    };
    for (const Case& c : cases) {
        current_tool_var = c.running;
        TCVStored_File_rec rec = File("s.lst", HeadBytes(c.signature, "Statistics List32"));
        EXPECT_EQ(WasACorvane32BitFile(rec), c.older) << int(c.running) << " " << c.signature;
        EXPECT_EQ(rec.ListType, c.kind) << int(c.running) << " " << c.signature;
    }
}

TEST_F(FileKindsTest, OlderHead) {
    // A length of 40 filled with 40 non-zero characters has no terminating zero and is refused.
    Bytes unterminated = OldHead(40, std::string(40, 'Z'));
    struct Case { const char* what; Bytes head; bool old; list_type kind; };
    // The text is matched against list_signature_old. A zero byte before the length runs out ends
    // the text, as in "ends at zero". A length cutting the text short, a zero length, or a current
    // 57-byte head are all refused.
    const Case cases[] = {
        {"word lister", OldHead(11, "Word Lister"), true, lt_word_list},
        {"from byte 2", OldHead(13, "Key Word List", true), true, lt_keyword_list},
        {"ends at zero", OldHead(30, "Clump List"), true, lt_clump_list},
        {"leading blank", OldHead(10, " Text List"), true, lt_aligner_plaintext_list},
        {"cut by length", OldHead(8, "Word Lister"), false, lt_none_in_use},
        {"unknown text", OldHead(5, "Hello"), false, lt_none_in_use},
        {"no terminator", unterminated, false, lt_none_in_use},
        {"empty text", OldHead(0, ""), false, lt_none_in_use},
        {"zero length byte", OldHead(0, "Word Lister"), false, lt_none_in_use},
        {"current head", HeadBytes(37, "Word List32"), false, lt_none_in_use},
        {"current head 36", HeadBytes(36, "Dadezidance32"), false, lt_none_in_use},
    };
    for (const Case& c : cases) {
        TCVStored_File_rec rec = File("o.dat", c.head);
        EXPECT_EQ(IsAnOldCorvaneFile(rec), c.old) << c.what;
        EXPECT_EQ(rec.ListType, c.kind) << c.what;
    }
}

namespace {

// Stands in for the archive layer.
struct FakeArchive {
    bool opens = true;
    bool throws = false;
    int64_t entries = 0;
    std::string comment;
    std::u16string asked;
};
// A global, because the callback is a plain function pointer and cannot carry state.
FakeArchive g_archive;

bool FakeSummary(const std::u16string& filename, TZipArchiveSummary& summary) {
    g_archive.asked = filename;
    if (g_archive.throws) throw EReadError(u"damaged archive");
    if (!g_archive.opens) return false;
    summary.entry_count = g_archive.entries;
    summary.comment = g_archive.comment;
    return true;
}

}  // namespace

// The comment must begin exactly with "Corv Batch file " and the archive must hold at least one
// entry. The extension after that text picks the list type, case-sensitively, and an unknown one
// still counts as a batch with no kind. The count 5000000000 is limited to 2147483647. A refused
// archive, an exception, or no callback gives false, and Number_within_Zipfile is set to 0. With
// no callback, the file is never asked about.
TEST_F(FileKindsTest, BatchArchive) {
    struct Case {
        const char* what;
        bool installed, opens, throws;
        int64_t entries;
        std::string comment;
        bool batch;
        list_type kind;
        int32_t number;
    };
    const Case cases[] = {
        {"dadezidance batch", true, true, false, 3, "Corv Batch file .cnc", true, lt_dadezidance_list, 3},
        {"word lists", true, true, false, 7, "Corv Batch file .lst", true, lt_word_list, 7},
        {"index", true, true, false, 1, "Corv Batch file .tokens", true, lt_wordlist_index_list, 1},
        {"unknown extension", true, true, false, 3, "Corv Batch file .xyz", true, lt_none_in_use, 0},
        {"extension in capitals", true, true, false, 3, "Corv Batch file .CNC", true, lt_none_in_use, 0},
        {"huge archive", true, true, false, 5000000000, "Corv Batch file .cnc", true, lt_dadezidance_list,
         2147483647},
        {"batch text only", true, true, false, 3, "Corv Batch file ", false, lt_none_in_use, 0},
        {"no files", true, true, false, 0, "Corv Batch file .cnc", false, lt_none_in_use, 0},
        {"other comment", true, true, false, 3, "corv batch file .cnc", false, lt_none_in_use, 0},
        {"no comment", true, true, false, 3, "", false, lt_none_in_use, 0},
        {"not a zip", true, false, false, 3, "Corv Batch file .cnc", false, lt_none_in_use, 0},
        {"damaged zip", true, true, true, 3, "Corv Batch file .cnc", false, lt_none_in_use, 0},
        {"no archive layer", false, true, false, 3, "Corv Batch file .cnc", false, lt_none_in_use, 0},
    };
    for (const Case& c : cases) {
        // State is reset for every case so that asked shows whether this case called the callback.
        g_archive = FakeArchive{c.opens, c.throws, c.entries, c.comment, u""};
        ZipArchiveSummaryProc = c.installed ? FakeSummary : nullptr;
        TCVStored_File_rec rec;
        rec.filename = u"/corpus/batch.zip";
        rec.ListType = lt_sorting;
        rec.Number_within_Zipfile = -5;
        EXPECT_EQ(IsABatchZipFileForListType(rec), c.batch) << c.what;
        EXPECT_EQ(rec.ListType, c.kind) << c.what;
        EXPECT_EQ(rec.Number_within_Zipfile, c.number) << c.what;
        EXPECT_EQ(g_archive.asked, c.installed ? u"/corpus/batch.zip" : u"") << c.what;
    }
}
