// The results-file head, the extra-stuff block and the settings blocks.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/work_derived.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/corpus/results_holder_support.h"
#include "tests/runtime/useful_test_support.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::FixtureBytes;
using testing_support::Int32At;
using testing_support::NewHolder;
using testing_support::PutInt32At;
using testing_support::ReadFileBytes;
using testing_support::RunningTool;
using testing_support::StreamBytes;
using testing_support::WriteFileBytes;

// Saves go to a temporary folder while the fixture marks the word-list tool as running, so heads
// carry its signature.
class ResultsFile : public testing_support::TempFolderTest {
protected:
    ResultsFile() : TempFolderTest("results_file_") {}

    // A word-list holder with a main-list count and a parent name, saved.
    Bytes SavedMinimalFile(const std::string& name, const std::u16string& parent = u"ab") {
        auto h = NewHolder();
        h->MainFile.ListType = lt_word_list;
        h->SetCorvaneHolderMainListCount(7);
        h->SaveAParentFilenameInExtraStuff(parent);
        EXPECT_TRUE(h->SaveToFile(NameOf(name), 0, 0, 0));
        return ReadFileBytes(PathOf(name));
    }

    RunningTool tool_{tt_wordlist};
};

// 529 bytes: a 57-byte head, a 464-byte fixed block, a 4-byte count and "ab" as two UTF-16 units.
TEST_F(ResultsFile, MinimalFileHasTheGoldenLayout) {
    const Bytes b = SavedMinimalFile("res.lst");
    ASSERT_EQ(b.size(), 529u);
    EXPECT_EQ(Int32At(b, 0), CurrentSignature[tt_wordlist]);
    for (size_t i = 4; i < 16; ++i) EXPECT_EQ(b[i], 0) << i;  // no window: screen_res, height, width 0
    const std::string_view text = list_signature32[lt_word_list];
    // The list type's signature text is stored with a length byte and zero-padded up to byte 55.
    ASSERT_EQ(b[16], text.size());
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 17 + text.size()), text);
    for (size_t i = 17 + text.size(); i < 56; ++i) EXPECT_EQ(b[i], 0) << i;
    // Byte 56 set to 9 announces that the block comes next.
    EXPECT_EQ(b[56], 9);                     // the block follows
    EXPECT_EQ(Int32At(b, 57), 18);           // block version
    EXPECT_EQ(Int32At(b, 113), 7);           // main_list_count
    EXPECT_EQ(Int32At(b, 521), 2);           // parent name: count, then UTF-16
    EXPECT_EQ(Bytes(b.begin() + 525, b.end()), (Bytes{'a', 0, 'b', 0}));
}

TEST_F(ResultsFile, WindowValuesGoIntoTheHead) {
    auto h = NewHolder();
    TMemoryStream s;
    ASSERT_TRUE(h->StartSaveToFile(s, u"", 600, 800, 120));
    const Bytes b = StreamBytes(s);
    // The third window value is stored negated at offset 4, and the other two follow unchanged; an
    // empty source name is saved as "none".
    EXPECT_EQ(Int32At(b, 4), -120);
    EXPECT_EQ(Int32At(b, 8), 600);
    EXPECT_EQ(Int32At(b, 12), 800);
    EXPECT_EQ(h->SourceTextFilename, u"none");
    EXPECT_TRUE(h->TextSettings().language_info.is_32_version);
}

TEST_F(ResultsFile, HeadIsRewrittenWhereTheResultsFileStarts) {
    auto h = NewHolder();
    h->MainFile.ListType = lt_word_list;
    TMemoryStream s;
    const Bytes before = {0xAA, 0xBB, 0xCC};
    s.WriteBuffer(before.data(), 3);
    ASSERT_TRUE(h->StartSaveToFile(s, u"", 0, 0, 0));
    ASSERT_TRUE(h->SaveToStream(s));
    const Bytes b = StreamBytes(s);
    // The head is written at the stream's current position, after the three foreign bytes; with no
    // parent name only its 4-byte count follows the block.
    ASSERT_EQ(b.size(), 3u + 57u + 464u + 4u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), before);
    EXPECT_EQ(Int32At(b, 3), CurrentSignature[tt_wordlist]);
    EXPECT_EQ(b[3 + 56], 9);
    EXPECT_EQ(Int32At(b, 3 + 57), 18);
}

TEST_F(ResultsFile, BlockSavedInFullOrFailed) {
    // Room for the head's rewrite and the 464 bytes, but not for all of the parent name.
    for (int64_t room : {int64_t{57 + 400}, int64_t{57 + 464 + 4 + 2}}) {
        auto h = NewHolder();
        h->SaveAParentFilenameInExtraStuff(u"parent");
        testing_support::CappedStream s(room);
        ASSERT_TRUE(h->StartSaveToFile(s, u"", 0, 0, 0));
        EXPECT_FALSE(h->SaveToStream(s)) << room;
    }
}

TEST_F(ResultsFile, ReadBackKeepsTheBlockAndSavesALaterVersionAsTheLayoutWritten) {
    Bytes b = SavedMinimalFile("res.lst", u"parent.lst");
    // Block version 25 stands for a later writer; reading keeps 25 and announces main-list count 7
    // through the callback.
    PutInt32At(b, 57, 25);  // written by a later version
    WriteFileBytes(PathOf("res.lst"), b);

    auto h = NewHolder();
    int32_t announced = -1;
    h->fOnMainListEntriesKnown = [&](int32_t n) { announced = n; };
    ASSERT_TRUE(h->ReadWholeFromFile(NameOf("res.lst"), tt_wordlist));
    EXPECT_EQ(h->SavedFilename, NameOf("res.lst"));
    EXPECT_EQ(h->MainFile.ListType, lt_word_list);
    EXPECT_EQ(h->CorvaneHolderVersionNumber(), 25);
    EXPECT_EQ(h->ExtraStuffParentFilename(), u"parent.lst");
    EXPECT_EQ(announced, 7);

    // The save writes the current layout, under its own version.
    ASSERT_TRUE(h->SaveToFile(NameOf("again.lst"), 0, 0, 0));
    // Saving writes the current layout, and the holder's own version becomes 18 as well.
    EXPECT_EQ(Int32At(ReadFileBytes(PathOf("again.lst")), 57), 18);
    EXPECT_EQ(h->CorvaneHolderVersionNumber(), 18);
}

TEST_F(ResultsFile, BlockOfVersion17HasNoParentNameAndTheBodyFollowsIt) {
    const Bytes block = FixtureBytes("extra_stuff_v17.bin");
    // A version-17 block is 484 bytes, with no parent name; the last 4 bytes of the fixture are
    // the body that follows it.
    ASSERT_EQ(block.size(), 464u + 20u + 4u);

    auto writer = NewHolder();
    writer->MainFile.ListType = lt_word_list;
    TMemoryStream s;
    ASSERT_TRUE(writer->StartSaveToFile(s, u"", 0, 0, 0));
    Bytes file = StreamBytes(s);
    file[56] = 9;
    file.insert(file.end(), block.begin(), block.end());
    testing_support::LoadBytes(s, file);

    auto h = NewHolder();
    // Preset so the read can be seen to clear a parent name that a version-17 block lacks.
    h->SaveAParentFilenameInExtraStuff(u"left over");
    ASSERT_TRUE(h->StartReadFromStream(s));
    ASSERT_TRUE(h->ReadWholeFromStream(s));
    EXPECT_EQ(h->CorvaneHolderVersionNumber(), 17);
    EXPECT_EQ(h->CorvaneHolderMainListCount(), 42);
    EXPECT_EQ(h->RelativeEntropyBasis(), 3);
    EXPECT_EQ(h->ExtraStuffParentFilename(), u"");
    EXPECT_EQ(s.Position(), 57 + 484);
    char body[4];
    ASSERT_EQ(s.Read(body, 4), 4);
    EXPECT_EQ(std::string(body, 4), "BODY");
}

TEST_F(ResultsFile, FileWithoutTheMarkHasAnEmptyBlock) {
    Bytes b = SavedMinimalFile("res.lst");
    // Mark byte 0 and no block: the read resets the preset version 30 and the main-list count to
    // 0.
    b[56] = 0;
    b.resize(57);
    WriteFileBytes(PathOf("old.lst"), b);
    auto h = NewHolder();
    h->SetCorvaneHolderVersionNumber(30);
    ASSERT_TRUE(h->ReadWholeFromFile(NameOf("old.lst"), tt_wordlist));
    EXPECT_EQ(h->CorvaneHolderVersionNumber(), 0);
    EXPECT_EQ(h->CorvaneHolderMainListCount(), 0);
}

// Records whether the body reader was reached.
class BodyRecordingHolder : public TCorvaneholder {
public:
    BodyRecordingHolder() : TCorvaneholder({}, {}, {}, {}, false, false, nullptr, nullptr) {}
    // Sets the flag and defers to the base reader, so a rejected head shows as an unset flag.
    bool ReadWholeFromStream(TStream& stream) override {
        body_read = true;
        return TCorvaneholder::ReadWholeFromStream(stream);
    }
    bool body_read = false;
};

TEST_F(ResultsFile, HeadOfAnotherToolIsRejectedBeforeAnythingElse) {
    {
        RunningTool other(tt_kwicker);
        SavedMinimalFile("res.cnc");
    }
    BodyRecordingHolder h;
    // The file was saved while the kwicker tool ran; reading it as a word list fails before the
    // body reader is reached.
    EXPECT_FALSE(h.ReadWholeFromFile(NameOf("res.cnc"), tt_wordlist));
    EXPECT_FALSE(h.body_read);

    // Through a stream that cannot be read past the head.
    testing_support::ReadFenceStream fenced(57);
    testing_support::LoadBytes(fenced, ReadFileBytes(PathOf("res.cnc")));
    EXPECT_FALSE(h.StartReadFromStream(fenced));
    // The fence at 57 proves the head check reads only the 57-byte head and stops there.
    EXPECT_EQ(fenced.Position(), 57);
}

TEST_F(ResultsFile, MissingFileRaisesToTheCaller) {
    auto h = NewHolder();
    // A missing file is not reported by a false result; the open error reaches the caller.
    EXPECT_THROW(h->ReadWholeFromFile(NameOf("none.lst"), tt_wordlist), EFOpenError);
}

TEST_F(ResultsFile, FileCutAtEachBlockBoundaryFails) {
    const Bytes whole = SavedMinimalFile("res.lst");
    // Inside the head, at the end of the head, inside and at the end of the
    // fixed part, inside and after the parent name's count, inside its units.
    for (size_t cut : {0u, 30u, 56u, 57u, 300u, 520u, 521u, 523u, 525u, 527u}) {
        WriteFileBytes(PathOf("cut.lst"), Bytes(whole.begin(), whole.begin() + cut));
        auto h = NewHolder();
        EXPECT_FALSE(h->ReadWholeFromFile(NameOf("cut.lst"), tt_wordlist)) << cut;
    }
}

TEST_F(ResultsFile, HostileParentNameCountsFailWithoutAllocating) {
    // Negative, huge and out-of-range counts, and 3 where only two units follow, must all fail
    // before any name is read.
    for (int32_t count : {-1, 5001, INT32_MAX, 3}) {  // 3: more than the 2 units that follow
        Bytes b = SavedMinimalFile("res.lst");
        PutInt32At(b, 521, count);
        WriteFileBytes(PathOf("bad.lst"), b);
        auto h = NewHolder();
        EXPECT_FALSE(h->ReadWholeFromFile(NameOf("bad.lst"), tt_wordlist)) << count;
    }
}

TEST_F(ResultsFile, ColourAndTextSettingsBlocksRoundTrip) {
    auto h = NewHolder();
    // Fills the colour block with 0, 1, 2 and so on, so a byte-for-byte comparison catches any
    // shift.
    for (size_t i = 0; i < kColourBlockSize; ++i) h->vestigial_spare[i] = static_cast<uint8_t>(i);
    textsett_rec32 settings{};
    settings.language_info.lcid = 0x0416;
    settings.max_texts = 12;
    h->SetTextSettings(settings);
    h->SetCorvaneHolderVersionNumber(18);
    TMemoryStream s;
    ASSERT_TRUE(h->SavedColours(s));
    ASSERT_TRUE(h->SavedTextSettings(s));
    // At version 18 the colour block takes 192 bytes and the text settings 3028.
    EXPECT_EQ(s.Size(), 192 + 3028);
    s.SetPosition(0);

    auto r = NewHolder();
    r->SetCorvaneHolderVersionNumber(18);
    ASSERT_TRUE(r->ReadColours(s));
    ASSERT_TRUE(r->ReadTextSettings(s));
    EXPECT_EQ(std::memcmp(r->vestigial_spare, h->vestigial_spare, kColourBlockSize), 0);
    EXPECT_EQ(r->TextSettings().language_info.lcid, 0x0416u);
    EXPECT_EQ(r->TextSettings().max_texts, 12);

    s.SetSize(100);  // a short block
    s.SetPosition(0);
    // Cut to 100 bytes, the pair of reads cannot both succeed.
    EXPECT_FALSE(r->ReadColours(s) && r->ReadTextSettings(s));
}

TEST_F(ResultsFile, ReadTextSettingsTakesTheBuffersFontOnlyForTheSameLanguage) {
    textsett_rec32 buffer{};
    // The global settings are changed for this test and restored from kept at the end.
    GetTextSettings(buffer);
    const textsett_rec32 kept = buffer;
    StringToFixedWide(buffer.language_info.new_win_font.fontname, u"Buffer Font");
    buffer.language_info.lcid = 0x0809;
    SetTextSettings(buffer);

    struct Case {
        uint32_t stored_lcid;
        const char16_t* font;
    };
    // The font comes from the global buffer only when the stored language matches the buffer's
    // 0x0809; otherwise the stored font is kept.
    for (const Case& c : {Case{0x0809, u"Buffer Font"}, Case{0x0416, u"Stored Font"}}) {
        textsett_rec32 stored{};
        stored.language_info.lcid = c.stored_lcid;
        StringToFixedWide(stored.language_info.new_win_font.fontname, u"Stored Font");
        auto w = NewHolder(stored);
        TMemoryStream s;
        ASSERT_TRUE(w->SavedTextSettings(s));
        s.SetPosition(0);
        auto r = NewHolder();
        r->SetCorvaneHolderVersionNumber(25);
        ASSERT_TRUE(r->ReadTextSettings(s));
        EXPECT_EQ(FixedWideToString(r->TextSettings().language_info.new_win_font.fontname), c.font);
    }
    SetTextSettings(kept);
}

// ---- key-words settings ----

struct KWFixtureCase {
    // block_version is the holder version set before reading, which selects the layout the fixture
    // was written in.
    const char* file;
    int32_t block_version;
    int16_t min_freq;
    int32_t max_wanted;
    const char16_t* study;
    const char16_t* reference;
};

TEST_F(ResultsFile, KeyWordsSettingsOfEachLayoutAreRead) {
    const KWFixtureCase cases[] = {
        {"kw_settings_v4.bin", 0, 3, 500, u"study.txt", u""},
        {"kw_settings_v5old.bin", 4, 5, 200, u"", u"ref.lst"},
        {"kw_settings_current.bin", 18, 7, 1, u"study.txt", u""},
    };
    for (const KWFixtureCase& c : cases) {
        const Bytes b = FixtureBytes(c.file);
        TMemoryStream s;
        testing_support::LoadBytes(s, b);
        auto h = NewHolder();
        h->SetCorvaneHolderVersionNumber(c.block_version);
        CV_keywords_settings_type32 kw{};
        ASSERT_TRUE(h->KWSettingsRead(s, kw)) << c.file;
        // Each layout is consumed to its last byte, and one byte short fails.
        EXPECT_EQ(s.Position(), static_cast<int64_t>(b.size())) << c.file;
        EXPECT_EQ(kw.min_freq, c.min_freq) << c.file;
        EXPECT_EQ(kw.max_wanted, c.max_wanted) << c.file;
        EXPECT_EQ(FixedWideToString(kw.source_text_filename), c.study) << c.file;
        EXPECT_EQ(FixedWideToString(kw.ref_corpus_wordlist_filename), c.reference) << c.file;

        testing_support::LoadBytes(s, Bytes(b.begin(), b.end() - 1));  // one byte short
        EXPECT_FALSE(h->KWSettingsRead(s, kw)) << c.file;
    }
}

TEST_F(ResultsFile, KeyWordsMaxWantedIsStoredNegativeAndReadBackPositive) {
    struct Case {
        int32_t given, stored, read;
    };
    // Saving makes max_wanted negative: 0 becomes -1, positives are negated, negatives are kept.
    // Reading gives back the magnitude, with INT32_MIN read as INT32_MAX.
    for (const Case& c : {Case{0, -1, 1}, Case{250, -250, 250}, Case{-250, -250, 250},
                          Case{INT32_MIN, INT32_MIN, INT32_MAX}, Case{INT32_MAX, -INT32_MAX, INT32_MAX}}) {
        auto h = NewHolder();
        h->SetCorvaneHolderVersionNumber(18);
        CV_keywords_settings_type32 kw{};
        kw.max_wanted = c.given;
        kw.version_number = 3;
        TMemoryStream s;
        ASSERT_TRUE(h->KWSettingsSaved(s, kw));
        // Saving also sets version 7 and the 32-bit flag in the caller's record, and writes 2664
        // bytes.
        EXPECT_EQ(kw.max_wanted, c.stored);  // the change stays in the caller's record
        EXPECT_EQ(kw.version_number, 7);
        EXPECT_TRUE(kw.settings_language.is_32_version);
        const Bytes b = StreamBytes(s);
        ASSERT_EQ(b.size(), 2664u);
        EXPECT_EQ(Int32At(b, offsetof(CV_keywords_settings_type32, max_wanted)), c.stored);
        s.SetPosition(0);
        CV_keywords_settings_type32 back{};
        ASSERT_TRUE(h->KWSettingsRead(s, back));
        EXPECT_EQ(back.max_wanted, c.read) << c.given;
    }
}

TEST_F(ResultsFile, KeyWordsSettingsOfVersion5GetTheirFontFromTheOldOne) {
    CV_keywords_settings_type32 kw{};
    kw.settings_language.old_win_font.fontsize_old = 11;
    kw.settings_language.old_win_font.fontname_old.Assign("Arial");
    StringToFixedWide(kw.settings_language.new_win_font.fontname, u"Stale");
    TMemoryStream s;
    s.WriteBuffer(&kw, sizeof kw);
    s.SetPosition(0);
    auto h = NewHolder();
    // In a version-5 record the font name and size come from the old font fields, replacing
    // "Stale".
    h->SetCorvaneHolderVersionNumber(5);
    CV_keywords_settings_type32 back{};
    ASSERT_TRUE(h->KWSettingsRead(s, back));
    EXPECT_EQ(FixedWideToString(back.settings_language.new_win_font.fontname), u"Arial");
    EXPECT_EQ(back.settings_language.new_win_font.fontsize, 11);
}

}  // namespace
}  // namespace cv
