// The chosen-texts stream: the current layout byte for byte, the older
// layouts from kept fixtures, and damaged or foreign streams.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/Classes.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// Copies the whole stream, whatever its current position.
Bytes StreamBytes(TMemoryStream& m) { return Bytes(m.Memory(), m.Memory() + m.Size()); }

// An unsuccessful save is reported as a test failure, but the bytes written so far are still
// returned.
Bytes Saved(TSharedChosenFilesClass& list) {
    TMemoryStream m;
    EXPECT_TRUE(list.SaveToStream(m));
    return StreamBytes(m);
}

// Reads bytes into a fresh list; answers what the reader answered.
bool ReadInto(TSharedChosenFilesClass& list, const Bytes& bytes) {
    TMemoryStream m;
    // Empty input writes nothing. The position goes back to 0 so the reader starts at the head.
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    return list.ReadFromStream(m);
}

template <class T>
T At(const Bytes& b, size_t offset) {
    // Reads an unaligned T in host byte order. The offset plus sizeof(T) must lie within b.
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

template <class T>
void Put(Bytes& b, size_t offset, T v) {
    // Overwrites sizeof(T) bytes in place. The offset plus sizeof(T) must lie within b.
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// Two folders, three texts with jump-to positions, notes.
void Fill(TSharedChosenFilesClass& list) {
    TChosenFile_BaseRec r;
    r.ShortFileName = u"a.txt";
    r.FolderData = -1;
    r.Size = 100;
    r.Words = 20;
    r.Date = 45000.25;
    r.TextualDateAndTime = 2460000.5;
    r.Wanted = cf_wanted;
    r.KindOfFile = {fc_8_bit, fc_UTF8};
    r.hits = 3;
    list.AddedAFile(r, u"/corpus/one");
    // The second text has a non-ASCII name, a size past 32 bits and zip number 4. Later texts keep
    // these fields unless they are set again.
    r.ShortFileName = u"ação.txt";
    r.Size = 6'000'000'000;
    r.Zip_Num = 4;
    list.AddedAFile(r, u"/corpus/two");
    r.ShortFileName = u"c.txt";
    r.Size = 7;
    list.AddedAFile(r, u"/corpus/one");
    // Added as 9 then 5, so the jump list is unsorted when saved.
    list.GetFullFileDetails(0).basics.jump_to->AddOne(9);
    list.GetFullFileDetails(0).basics.jump_to->AddOne(5);
    list.Notes().Add(u"made for a test");
    list.SetZipsAdded(1);
}

// A 57-byte head and a 40-byte totals block come first. The 4-byte text count sits at 97, and the
// first entry starts at kEntries, 101.
constexpr size_t kHead = 57, kTotals = 40, kEntries = kHead + kTotals + 4;

// 109 bytes = 57 head + 40 totals + 4 text count + two 4-byte zero lengths, one for the folders
// and one for the notes.
TEST(ChosenTextsStream, EmptyListIs109Bytes) {
    TSharedChosenFilesClass list(false, nullptr, tt_kwicker);
    const Bytes b = Saved(list);
    ASSERT_EQ(b.size(), 109u);
    // The leading 37 is the signature, the same number that appears in the head text.
    EXPECT_EQ(At<int32_t>(b, 0), 37);
    EXPECT_EQ(At<int32_t>(b, 4), 0);
    EXPECT_EQ(At<int32_t>(b, 8), 1);  // the list's version
    EXPECT_EQ(At<int32_t>(b, 12), 0);
    const std::string text = "CORVANE_CHOSEN_TEXTS_(37)";
    // A length byte, then the head text's characters, then zeros up to 57.
    EXPECT_EQ(b[16], text.size());
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 17 + static_cast<long>(text.size())), text);
    for (size_t i = 17 + text.size(); i < kHead; ++i) EXPECT_EQ(b[i], 0) << i;
    // The totals block starts with the 8-byte total of bytes; the totals version sits 12 bytes in.
    EXPECT_EQ(At<int64_t>(b, kHead), 0);
    EXPECT_EQ(At<int32_t>(b, kHead + 12), 2);  // totals version
    for (size_t i = kHead + 16; i < kHead + kTotals; ++i) EXPECT_EQ(b[i], 0);
    for (size_t i = kEntries - 4; i < 109; ++i) EXPECT_EQ(b[i], 0);

    TSharedChosenFilesClass back(false, nullptr, tt_kwicker);
    EXPECT_TRUE(ReadInto(back, b));
    EXPECT_EQ(back.FileCount(), 0);
    EXPECT_EQ(back.version, 1);
}

TEST(ChosenTextsStream, RoundTripIsByteExact) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);
    const Bytes b = Saved(list);

    // The first entry: folder 0 stored as -1, the gap and the reference slot zero.
    EXPECT_EQ(At<int32_t>(b, kEntries - 4), 3);
    EXPECT_EQ(At<int32_t>(b, kEntries), -1);
    EXPECT_EQ(At<int64_t>(b, kEntries + 16), 100);
    EXPECT_EQ(b[kEntries + 33], 0x03);  // {8-bit, UTF-8}
    EXPECT_EQ(b[kEntries + 34], 0);
    EXPECT_EQ(b[kEntries + 35], 0);
    EXPECT_EQ(At<int32_t>(b, kEntries + 36), 2);
    EXPECT_EQ(At<uint32_t>(b, kEntries + 60), 0u);
    // name, then the jump list: count 2, unsorted, 9, 5
    EXPECT_EQ(At<int32_t>(b, kEntries + 64), 5);
    // "a.txt" is 5 UTF-16 units, so its 10 bytes follow its 4-byte length. Then the jump list
    // follows: a count, a sorted flag byte, and the values in the order added.
    const size_t jumps = kEntries + 64 + 4 + 10;
    EXPECT_EQ(At<int32_t>(b, jumps), 2);
    EXPECT_EQ(b[jumps + 4], 0);
    EXPECT_EQ(At<int32_t>(b, jumps + 5), 9);
    EXPECT_EQ(At<int32_t>(b, jumps + 9), 5);
    // the second entry: folder 1 stored as -2
    EXPECT_EQ(At<int32_t>(b, jumps + 13), -2);
    // folders then notes, each line followed by CR LF
    const std::u16string folders = u"/corpus/one\r\n/corpus/two\r\n";
    const std::u16string notes = u"made for a test\r\n";
    // From the end come the folders' length, the folders text, the notes' length and the notes
    // text, each character taking two bytes. So the folders' length field sits 8 + 2 × (26 + 17)
    // bytes before the end.
    const size_t tail = b.size() - 8 - 2 * (folders.size() + notes.size());
    // The length is counted in UTF-16 units, not bytes.
    EXPECT_EQ(At<int32_t>(b, tail), static_cast<int32_t>(folders.size()));
    EXPECT_EQ(std::memcmp(b.data() + tail + 4, folders.data(), folders.size() * 2), 0);

    TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
    ASSERT_TRUE(ReadInto(back, b));
    ASSERT_EQ(back.FileCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TChosenFileDetailsFullRec x = list.GetFullFileDetails(i), y = back.GetFullFileDetails(i);
        EXPECT_EQ(x.Path, y.Path);
        EXPECT_EQ(x.basics.ShortFileName, y.basics.ShortFileName);
        EXPECT_EQ(x.basics.Size, y.basics.Size);
        EXPECT_EQ(x.basics.Zip_Num, y.basics.Zip_Num);
        EXPECT_EQ(x.basics.Date, y.basics.Date);
        EXPECT_EQ(x.basics.TextualDateAndTime, y.basics.TextualDateAndTime);
        EXPECT_TRUE(x.basics.KindOfFile == y.basics.KindOfFile);
        EXPECT_EQ(x.basics.Wanted, y.basics.Wanted);
        EXPECT_EQ(x.basics.hits, y.basics.hits);
        // Every entry reads back as entry version 2.
        EXPECT_EQ(y.basics.version, 2);
        EXPECT_EQ(x.basics.jump_to->Count(), y.basics.jump_to->Count());
    }
    // The unsorted order is kept: the second position is still 5.
    EXPECT_EQ(back.GetFullFileDetails(0).basics.jump_to->GetAValue(1), 5);
    EXPECT_EQ(back.TotalBytes(), list.TotalBytes());
    EXPECT_EQ(back.ZipsAdded(), 1);
    EXPECT_EQ(back.Notes().Count(), 1);
    // Saving the read-back list gives exactly the same bytes.
    EXPECT_EQ(Saved(back), b);
    // The writer changed nothing in memory but the versions.
    EXPECT_EQ(list.GetFullFileDetails(1).basics.FolderData, 1);
}

TEST(ChosenTextsStream, FolderFiveIsStoredAsMinusSix) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // Registers folders /f0 to /f5, so that folder 5 exists for the text below.
    for (int i = 0; i < 6; ++i) list.GetFolderInfo(u"/f" + std::u16string(1, char16_t(u'0' + i)));
    TChosenFile_BaseRec r;
    r.ShortFileName = u"t";
    r.FolderData = 5;
    list.AddedAFile(r, u"");
    const Bytes b = Saved(list);
    // Folder index n is stored as -(n + 1).
    EXPECT_EQ(At<int32_t>(b, kEntries), -6);
    TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
    ASSERT_TRUE(ReadInto(back, b));
    EXPECT_EQ(back.GetFullFileDetails(0).basics.FolderData, 5);
    // FolderName takes a text index and answers that text's folder.
    EXPECT_EQ(back.FolderName(0), u"/f5");
}

Bytes Fixture(const std::string& name) {
    // CV_FIXTURES_DIR comes from the build and names the fixtures folder.
    return ReadFileBytes(fs::path(CV_FIXTURES_DIR) / "chosen_texts" / name);
}

// The version-0 layout stores folder names as 8-bit text; they must come back with é intact. A zip
// archive appears as one of the folders, and the jump list is marked sorted.
TEST(ChosenTextsStream, ReadsVersionZeroWithEightBitFolders) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_TRUE(ReadInto(list, Fixture("version0_8bit_folders.chosen")));
    EXPECT_EQ(list.version, 0);
    EXPECT_EQ(list.TotalBytes(), 300);
    EXPECT_EQ(list.ZipsAdded(), 1);
    EXPECT_EQ(list.ExtraStats().data.version, 0);
    ASSERT_EQ(list.FileCount(), 2);
    ASSERT_EQ(list.FolderCount(), 2);
    EXPECT_EQ(list.Folders()[0], u"C:\\textos\\caf\u00e9");
    EXPECT_EQ(list.Folders()[1], u"C:\\textos\\z.zip");

    const TChosenFile_BaseRec a = list.GetFullFileDetails(0).basics;
    EXPECT_EQ(a.FolderData, 0);
    EXPECT_EQ(a.Zip_Num, 0);
    EXPECT_EQ(a.Date, 40000.5);
    EXPECT_EQ(a.Size, 100);
    EXPECT_EQ(a.Words, 50);
    EXPECT_FALSE(bool(a.encrypted));
    EXPECT_EQ(a.Wanted, cf_wanted);
    EXPECT_TRUE((a.KindOfFile == TFileContentsSet{fc_8_bit}));
    // Expected to equal Date converted by DateTimeToJulianAddingConst.
    EXPECT_EQ(a.TextualDateAndTime, DateTimeToJulianAddingConst(40000.5));
    EXPECT_EQ(a.ShortFileName, u"a.txt");
    ASSERT_EQ(a.jump_to->Count(), 2);
    EXPECT_TRUE(a.jump_to->sorted);
    EXPECT_EQ(a.jump_to->GetAValue(1), 9);

    const TChosenFile_BaseRec b = list.GetFullFileDetails(1).basics;
    EXPECT_EQ(b.FolderData, 1);
    EXPECT_EQ(b.Zip_Num, 3);
    EXPECT_EQ(b.Size, 200);
    EXPECT_EQ(b.Words, -1);
    EXPECT_TRUE(bool(b.encrypted));
    EXPECT_EQ(b.Wanted, cf_unwanted);
    EXPECT_TRUE((b.KindOfFile == TFileContentsSet{fc_UTF8}));
    EXPECT_EQ(list.Notes().Count(), 1);
    EXPECT_EQ(list.Notes()[0], u"first note");

    // Written again it takes the current layout and reads back the same.
    TSharedChosenFilesClass again(false, nullptr, tt_wordlist);
    // Saving writes the current layout. It reads back with the accented folder and the zip number
    // intact, and saves again to the same bytes.
    const Bytes current = Saved(list);
    ASSERT_TRUE(ReadInto(again, current));
    EXPECT_EQ(again.Folders()[0], u"C:\\textos\\caf\u00e9");
    EXPECT_EQ(again.GetFullFileDetails(1).basics.Zip_Num, 3);
    EXPECT_EQ(Saved(again), current);
}

// A version-1 list whose two entries use different layouts. The second entry carries a size past
// 32 bits, a textual date, hits and three jump positions.
TEST(ChosenTextsStream, ReadsOlderTotalsWithMixedEntryLayouts) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_TRUE(ReadInto(list, Fixture("version1_mixed_entries.chosen")));
    EXPECT_EQ(list.version, 1);
    EXPECT_EQ(list.TotalBytes(), 1234);
    ASSERT_EQ(list.FileCount(), 2);
    EXPECT_EQ(list.Folders()[0], u"/corpus/\u00e9t\u00e9");
    EXPECT_EQ(list.Notes().Count(), 0);
    const TChosenFile_BaseRec a = list.GetFullFileDetails(0).basics;
    EXPECT_EQ(a.ShortFileName, u"\u00e7\u00e3o.txt");
    EXPECT_EQ(a.Size, 1000);
    EXPECT_TRUE((a.KindOfFile == TFileContentsSet{fc_16_bit}));
    EXPECT_FALSE(a.jump_to->sorted);
    const TChosenFile_BaseRec b = list.GetFullFileDetails(1).basics;
    EXPECT_EQ(b.FolderData, 1);
    EXPECT_EQ(b.Size, 5'000'000'000);
    EXPECT_EQ(b.Words, 12);
    EXPECT_EQ(b.TextualDateAndTime, 2500000.5);
    EXPECT_EQ(b.hits, 4);
    EXPECT_EQ(b.jump_to->Count(), 3);
    EXPECT_EQ(list.FullFilename(1), u"/corpus/grand/big.txt");
}

TEST(ChosenTextsStream, ForeignHeadsFail) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);
    const Bytes good = Saved(list);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Each case changes one byte: the 7 in "(37)" becomes 6; the signature's low byte drops from
    // 37 to 36; or the head-text length byte drops to 24, cutting off the last character. Each
    // read must fail and leave no texts.
    for (const Case& c : {Case{"head text of another number", 17 + 23, '6'},
                          Case{"another signature", 0, 36},
                          Case{"head text cut short", 16, 24}}) {
        Bytes b = good;
        b[c.offset] = c.value;
        TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
        EXPECT_FALSE(ReadInto(back, b)) << c.what;
        EXPECT_EQ(back.FileCount(), 0) << c.what;
    }
}

// Every proper prefix of a good stream, the empty one included, must fail. At most the three texts
// may have been taken in before the failure.
TEST(ChosenTextsStream, TruncatedStreamsFailWithoutCrashing) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);
    const Bytes good = Saved(list);
    for (size_t n = 0; n < good.size(); ++n) {
        TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
        EXPECT_FALSE(ReadInto(back, Bytes(good.begin(), good.begin() + static_cast<long>(n)))) << n;
        EXPECT_LE(back.FileCount(), 3);
    }
}

TEST(ChosenTextsStream, HostileCountsFailCleanly) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);
    const Bytes good = Saved(list);
    // The name length sits 64 bytes into the first entry, and the jump count follows the 10-byte
    // name.
    const size_t name = kEntries + 64, jumps = name + 4 + 10;
    // 26 and 17 are the lengths, in UTF-16 units, of the folders text and the notes text.
    const size_t folders = good.size() - 8 - 2 * (26 + 17);
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // Each case writes a count or length into one field that the rest of the stream cannot supply,
    // or a negative one. Every such read must answer false.
    for (const Case& c : {Case{"text count", kEntries - 4, 0x7FFFFFFF}, Case{"negative text count", kEntries - 4, -5},
                          Case{"name length", name, 0x40000000}, Case{"negative name length", name, -1},
                          Case{"jump count", jumps, 0x7FFFFFF0}, Case{"folder length", folders, 0x7FFFFFFF},
                          Case{"negative folder length", folders, -2}}) {
        Bytes b = good;
        Put(b, c.offset, c.value);
        TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
        EXPECT_FALSE(ReadInto(back, b)) << c.what;
    }
}

TEST(ChosenTextsStream, NegativeStoredTotalIsRecomputedFromTheTexts) {
    // The stored total is 0x8000000000000258; the texts hold 1000 and 5000 bytes.
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_TRUE(ReadInto(list, Fixture("damaged_total.chosen")));
    // Deleting the 1000-byte text leaves 5000. That holds only if the read replaced the negative
    // stored total with the texts' sum of 6000.
    ASSERT_EQ(list.FileCount(), 2);
    list.Delete(0);
    EXPECT_EQ(list.TotalBytes(), 5000);

    // Other totals no list can have, written over a saved list of 6,000,000,107 bytes;
    // a total past the sum is kept and recomputed when it cannot take an added text.
    TSharedChosenFilesClass filled(false, nullptr, tt_wordlist);
    Fill(filled);
    const Bytes good = Saved(filled);
    struct Case {
        int64_t stored, read;
    };
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    // Both negative totals are replaced on reading by the sum, 100 + 6,000,000,000 + 7. The
    // maximum is kept as read. Adding 3 bytes to the maximum cannot fit, so the total is then
    // recomputed as the sum plus 3.
    for (const Case& c : {Case{-1, 6'000'000'107}, Case{std::numeric_limits<int64_t>::min(), 6'000'000'107},
                          Case{kMost, kMost}}) {
        Bytes b = good;
        Put(b, kHead, c.stored);
        TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
        ASSERT_TRUE(ReadInto(back, b)) << c.stored;
        EXPECT_EQ(back.TotalBytes(), c.read) << c.stored;
        TChosenFile_BaseRec r;
        r.ShortFileName = u"d.txt";
        r.Size = 3;
        EXPECT_TRUE(back.AddedAFile(r, u"/corpus/one")) << c.stored;
        EXPECT_EQ(back.TotalBytes(), 6'000'000'110) << c.stored;
    }
}

TEST(ChosenTextsStream, SizesNoFileCanHaveFailTheRead) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);  // sizes 100, 6,000,000,000, 7
    const Bytes good = Saved(list);
    struct Case {
        const char* what;
        int64_t first_size;
    };
    // Each case writes a size into the first entry that no file can have. max - 10 plus the second
    // text's 6,000,000,000 would overflow an Int64.
    for (const Case& c : {Case{"negative size", -1}, Case{"most negative size", std::numeric_limits<int64_t>::min()},
                          Case{"sizes whose sum no Int64 holds", std::numeric_limits<int64_t>::max() - 10}}) {
        Bytes b = good;
        Put(b, kEntries + 16, c.first_size);
        TSharedChosenFilesClass back(false, nullptr, tt_wordlist);
        EXPECT_FALSE(ReadInto(back, b)) << c.what;
        // Whatever the failed read left behind must still hold no negative size or total.
        EXPECT_GE(back.TotalBytes(), 0) << c.what;
        for (int32_t i = 0; i < back.FileCount(); ++i) EXPECT_GE(back.GetFullFileDetails(i).basics.Size, 0) << c.what;
    }
}

TEST(ChosenTextsStream, StreamErrorsGiveFalse) {
    // A stream that raises an error once 70 bytes are written.
    class Failing : public TStream {
    public:
        int64_t Read(void*, int64_t) override { return 0; }
        int64_t Write(const void*, int64_t count) override {
            if (pos_ + count > 70) throw EWriteError(u"disk full");
            pos_ += count;
            return count;
        }
        int64_t Seek(int64_t offset, TSeekOrigin origin) override {
            // A seek from the beginning sets the position. Any other origin adds the offset to the
            // current position.
            return pos_ = (origin == soBeginning ? 0 : pos_) + offset;
        }

    private:
        int64_t pos_ = 0;
    } failing;
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    Fill(list);
    // The raised error turns into a false answer. The list in memory keeps its three texts and the
    // folder index 1, not the stored -2.
    EXPECT_FALSE(list.SaveToStream(failing));
    EXPECT_EQ(list.FileCount(), 3);
    EXPECT_EQ(list.GetFullFileDetails(1).basics.FolderData, 1);
}

}  // namespace
