// Index files: golden bytes of the token and type files and of the settings
// block, old forms read, and the readers' refusals of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "runtime/records/wdef_old.h"
#include "tests/wordlists/index_support.h"

namespace cv {
namespace {

using namespace index_test;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Adds nothing to IndexFileTest, so the tests below run under their own suite name.
class IndexFilesTest : public IndexFileTest {};

TEST_F(IndexFilesTest, TokenFileBytes) {
    const std::u16string name = NameOf("a.tokens");
    {
        // Each write is checked at once so that a refused step stops the test before the golden
        // comparison is made against a half-written file.
        TTokenFileStream f(name, fmCreate, nullptr);
        ASSERT_TRUE(f.WriteNEntries(0));
        EXPECT_FALSE(f.MakeLastEntryEOT());  // no token record: nothing written
        f.Flush();
        // With zero entries the flushed file is 61 bytes. The type test also places its slot table
        // at 61, so this is the head alone.
        EXPECT_EQ(ReadFileBytes(PathOf("a.tokens")).size(), 61u);
        // The marks of the last token give way to the text-end bit.
        ASSERT_TRUE(f.WriteAtEnd({0 | kTypeRecPunctEnd, -1, 1, 0}));
        // Record 1 carries both the sentence and punctuation marks. After MakeLastEntryEOT the
        // golden bytes hold 0x80000001 for it, so its type number 1 survives and only the mark
        // bits change.
        ASSERT_TRUE(f.WriteAtEnd({1 | kTypeRecSentEnd | kTypeRecPunctEnd, -1, 1, 4}));
        ASSERT_TRUE(f.MakeLastEntryEOT());
        // A byte position close to the int32 maximum is stored unchanged in the last four bytes of
        // its record.
        ASSERT_TRUE(f.WriteAtEnd({0 | kTypeRecParaHeadEnd, -1, 2, 0x7FFFFFF0}));
        // Record 0 was written with next -1. This links it to record 2, and the golden bytes show
        // next 2 for the first record.
        ASSERT_TRUE(f.UpdateNextKnownToken(0, 2));
        // Only records 0 to 2 exist, so number 3 is refused rather than written over the settings
        // area.
        EXPECT_FALSE(f.UpdateNextKnownToken(3, 2));  // not a token record
        ASSERT_TRUE(f.Saved());
        f.Flush();
    }
    // The head holds count 3 although WriteNEntries(0) was called, so the count follows the
    // records written. Record 0 keeps its punctuation mark as 0x10000000.
    EXPECT_EQ(ReadFileBytes(PathOf("a.tokens")),
              Concat({HeadBytes(3), TokenBytes(0x10000000, 2, 1, 0), TokenBytes(0x80000001, -1, 1, 4),
                      TokenBytes(0x40000000, -1, 2, 0x7FFFFFF0)}));
}

TEST_F(IndexFilesTest, TypeFileBytesInBothEncodings) {
    // The same three types are written once as 8-bit words and once as UTF-16 words. The slot
    // arithmetic below does not change, but the record lengths do.
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        const std::u16string name = NameOf("a.types");
        const std::vector<TypeSpec> types = TinyTypes();
        WriteTypeFile(name, types, unicode);
        Bytes records;
        Bytes slots;
        // The first record starts after the 61-byte head and three 4-byte slots, at 73. Each later
        // slot adds the length of the record before it.
        int32_t position = 61 + 4 * 3;
        for (uint32_t n = 0; n < 3; ++n) {
            const Bytes one = TypeBytes(types[n], n, unicode);
            const Bytes slot = Le32(position);
            slots.insert(slots.end(), slot.begin(), slot.end());
            records.insert(records.end(), one.begin(), one.end());
            position += static_cast<int32_t>(one.size());
        }
        const Bytes expected = Concat({HeadBytes(3), slots, records});
        const Bytes file = ReadFileBytes(PathOf("a.types"));
        // Only the prefix up to the last record is compared, because the written file runs on past
        // it.
        ASSERT_GT(file.size(), expected.size());
        EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(expected.size())), expected);

        // Read back: every record, its word, and the headings' place.
        TTypeFileStream r(name, fmOpenRead, nullptr);
        // The reader is told the encoding before any record is read. The word then comes back in w
        // for UTF-16 or in w8 for 8-bit.
        r.SetUnicode(unicode);
        ASSERT_EQ(r.ReadNEntries(), 3);
        for (int32_t n = 0; n < 3; ++n) {
            auto rec = r.ReadNewTypeRec(n);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->freq, types[static_cast<size_t>(n)].freq);
            // The 8-bit word is widened byte by byte so that it compares with the spec's UTF-16
            // word.
            EXPECT_EQ(unicode ? rec->w : std::u16string(rec->w8.begin(), rec->w8.end()),
                      types[static_cast<size_t>(n)].word);
        }
        // Numbers past the last type, and negative ones, give no record instead of reading past
        // the slot table.
        EXPECT_EQ(r.ReadNewTypeRec(3), nullptr);
        EXPECT_EQ(r.ReadNewTypeRec(-1), nullptr);
    }
}

TEST_F(IndexFilesTest, SettingsBlockWriterRulesAndRoundTrip) {
    // TinySettings(true, 3) gives a UTF-16 index with minimum show frequency 3, as the read-back
    // checks confirm.
    wordlist_index_settings_rec s = TinySettings(true, 3);
    s.previous_token_count = 5;
    // The version is cleared before writing. The checks below read the block the writer produces
    // from that value.
    s.version_number = 0;
    s.breakpoint_tokens = 2;
    s.temp_count = 77;
    s.mutual_inforec.MI_span = 4;
    textsett_rec32 text;
    text.max_texts = 12;
    TMemoryStream m;
    WriteIndexSettings(m, s, text);
    // Whatever the fields hold, the block written here is 3352 bytes.
    ASSERT_EQ(m.Size(), 3352);
    const uint8_t* b = m.Memory();
    int32_t v = 0;
    std::memcpy(&v, b, 4);
    // The writer stores the previous token count 5 as -6. PreviousTokenCountFromStored maps it
    // back, while the oldest block's non-negative count reads as itself.
    EXPECT_EQ(v, -6);
    // Byte 3032 holds 7, which the reader uses to tell this relationship layout from the 32-byte
    // old one.
    EXPECT_EQ(b[3032], 7);  // relationship settings' layout mark
    std::memcpy(&v, b + 3288, 4);
    EXPECT_EQ(v, 1);
    // This eight-byte tag is what makes HasSourceBytePositionsMark true after reading. The oldest
    // block has zeros there and gives false.
    EXPECT_EQ(std::memcmp(b + 3300, "CVbytep1", 8), 0);

    m.SetPosition(0);
    wordlist_index_settings_rec r;
    // The second argument is -1 here, for a block just written, and 0 for the oldest block.
    ASSERT_TRUE(ReadIndexSettings(m, -1, r));
    // The reader returns the stored form; callers convert it with PreviousTokenCountFromStored.
    EXPECT_EQ(r.previous_token_count, -6);
    EXPECT_EQ(PreviousTokenCountFromStored(r.previous_token_count), 5);
    // The separate text settings passed to the writer come back inside spare_index_textsettings.
    EXPECT_EQ(r.spare_index_textsettings.max_texts, 12);
    EXPECT_EQ(r.mutual_inforec.MI_span, 4);
    EXPECT_EQ(r.breakpoint_tokens, 2);
    EXPECT_EQ(r.min_show_frequency, 3);
    EXPECT_EQ(r.temp_count, 77);
    EXPECT_TRUE(r.index_in_unicode);
    EXPECT_TRUE(HasSourceBytePositionsMark(r));
    // The reader consumes exactly the 3352 bytes, leaving the stream at what follows the block.
    EXPECT_EQ(m.Position(), 3352);

    // A block cut short is refused.
    TMemoryStream cut;
    // 3000 bytes is fewer than the 3352 the block needs, so the reader must fail rather than fill
    // fields from past the end.
    cut.WriteBuffer(m.Memory(), 3000);
    cut.SetPosition(0);
    EXPECT_FALSE(ReadIndexSettings(cut, -1, r));
}

TEST_F(IndexFilesTest, OldestSettingsBlockIsRead) {
    // A count stored as itself, the 2500-byte old text settings and the
    // 32-byte old relationship settings, then the last 140 bytes.
    Bytes rest(140, 0);
    // Offsets are given as in the current 3352-byte block, where the last 140 bytes start at 3212.
    // For example, 3240 lands at byte 28 of rest.
    auto put = [&](size_t offset, int32_t value) { std::memcpy(rest.data() + offset - 3212, &value, 4); };
    put(3240, 9);   // breakpoint_tokens
    put(3292, 4);   // min_show_frequency
    put(3296, 30);  // temp_count
    // The block is 4 + 2500 + 32 + 140 = 2676 bytes, with the count 7 stored as itself.
    const Bytes block = Concat({Le32(7), Bytes(2500, 0), Bytes(32, 0), rest});
    TMemoryStream m;
    m.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    m.SetPosition(0);
    wordlist_index_settings_rec r;
    ASSERT_TRUE(ReadIndexSettings(m, 0, r));
    EXPECT_EQ(r.previous_token_count, 7);
    EXPECT_EQ(PreviousTokenCountFromStored(r.previous_token_count), 7);
    // The old relationship bytes are all zero, yet MI_min_texts reads as 1.
    EXPECT_EQ(r.mutual_inforec.MI_min_texts, 1);  // the old relationship layout
    EXPECT_EQ(r.breakpoint_tokens, 9);
    EXPECT_EQ(r.min_show_frequency, 4);
    EXPECT_EQ(r.temp_count, 30);
    EXPECT_FALSE(HasSourceBytePositionsMark(r));
    // The reader takes all 2676 bytes of the old layout, not the current 3352.
    EXPECT_EQ(m.Position(), static_cast<int64_t>(block.size()));
}

TEST_F(IndexFilesTest, OldTypeRecordsOf24Bytes) {
    // save_height 0: 24-byte records, spare bytes read as zero.
    Bytes head = HeadBytes(1);
    // The head is otherwise the one for a single type, so the count stays 1.
    std::memset(head.data() + 8, 0, 4);
    // Six int32 fields make the 24-byte record. The word follows as a 16-bit length, 2, and its
    // two bytes, and the single slot points to 65, after the head and slot.
    const Bytes rec = Concat({Le32(0), Le32(0), Le32(0), Le32(1), Le32(1), Le32(1)});
    WriteFileBytes(PathOf("old.types"), Concat({head, Le32(65), rec, Bytes{2, 0, 'o', 'k'}}));
    TTypeFileStream r(NameOf("old.types"), fmOpenRead, nullptr);
    ASSERT_EQ(r.ReadNEntries(), 1);
    auto t = r.ReadNewTypeRec(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->w8, "ok");
    EXPECT_EQ(t->freq, 1);
    // The 12 spare bytes that a 24-byte record lacks come back as zero.
    EXPECT_EQ(Bytes(t->spare, t->spare + 12), Bytes(12, 0));
}

// Damaged type files: each case changes the good file of one type.
TEST_F(IndexFilesTest, TypeReaderRefusals) {
    // Record 0 of this spec is the good record that each case below changes in one place.
    const TypeSpec spec{0, 0, 1, 1, 1, u"word"};
    const Bytes good_record = TypeBytes(spec, 0, false);
    struct Case {
        const char* what;
        Bytes file;
        bool head_ok;     // CheckSignature
        int32_t entries;  // ReadNEntries
        bool readable;    // record 0
    };
    Bytes other_tool = HeadBytes(1);
    // Flipping one bit of byte 0 alters the head's format number. CheckSignature and every later
    // read then refuse the file.
    other_tool[0] ^= 1;
    Bytes other_list = HeadBytes(1);
    // Byte 17 is part of the list type in the head. Changing it refuses the file just as a foreign
    // format number does.
    other_list[17] = 'X';
    const Bytes head = HeadBytes(1);
    // ReadNEntries gives -1 when the count is negative, when the file cannot hold that many
    // records, or when the head is bad. With a good count, a bad slot or word only makes record 0
    // unreadable.
    const Case cases[] = {
        {"good", Concat({head, Le32(65), good_record}), true, 1, true},
        {"other format number", Concat({other_tool, Le32(65), good_record}), false, -1, false},
        {"other list type", Concat({other_list, Le32(65), good_record}), false, -1, false},
        {"negative count", Concat({HeadBytes(-1), Le32(65), good_record}), true, -1, false},
        {"count the file cannot hold", Concat({HeadBytes(1000000), Le32(65), good_record}), true, -1, false},
        {"number differs from its slot", Concat({head, Le32(65), TypeBytes(spec, 1, false)}), true, 1, false},
        {"slot inside the slot table", Concat({head, Le32(61), good_record}), true, 1, false},
        {"slot past the end", Concat({head, Le32(1000), good_record}), true, 1, false},
        {"word longer than the file",
         Concat({head, Le32(65), Bytes(good_record.begin(), good_record.end() - 4), Bytes{200, 0}}), true, 1, false},
        {"short record", Concat({head, Le32(65), Bytes(good_record.begin(), good_record.begin() + 30)}), true, -1,
         false},
        {"short head", Bytes(head.begin(), head.begin() + 40), false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("t.types"), c.file);
        TTypeFileStream r(NameOf("t.types"), fmOpenRead, nullptr);
        EXPECT_EQ(r.CheckSignature(), c.head_ok);
        EXPECT_EQ(r.ReadNEntries(), c.entries);
        auto rec = r.ReadNewTypeRec(0);
        EXPECT_EQ(rec != nullptr, c.readable);
        TIndexTypeRec zeroed;
        zeroed.freq = 99;
        // Each failure case starts freq at 99 so that the check below shows ReadTypeRec clears the
        // record it could not read.
        EXPECT_EQ(r.ReadTypeRec(0, zeroed), c.readable);
        if (!c.readable) {
            EXPECT_EQ(zeroed.freq, 0);
        }
    }
}

TEST_F(IndexFilesTest, TokenReadsStayWithinTheTokenRecords) {
    // TinyTokens is written with TinySettings(false), giving five records followed by the settings
    // block.
    WriteTokenFile(NameOf("t.tokens"), TinyTokens(), TinySettings(false));
    TTokenFileStream f(NameOf("t.tokens"), fmOpenRead, nullptr);
    ASSERT_EQ(f.ReadNEntries(), 5);
    // Setting the entry count by hand bounds the reads below to records 0 to 4.
    f.fTokenEntries = 5;
    TTokensFileRec rec;
    ASSERT_TRUE(f.ReadTokenRec(3, rec));
    EXPECT_EQ(rec.word_type_number, 1u | kTypeRecPunctEnd);
    // Record 3 is type 1 with the punctuation mark. The reader without marks returns only the type
    // number 1.
    ASSERT_TRUE(f.ReadTokenRecWithoutMarks(3, rec));
    EXPECT_EQ(rec.word_type_number, 1u);
    // The settings block follows the records: never read as tokens.
    EXPECT_FALSE(f.ReadTokenRec(5, rec));
    EXPECT_FALSE(f.ReadTokenRec(-1, rec));
    TTokensFileRec buffer[3];
    // Records 2, 3 and 4 all lie below the count of 5, so buffer[2] is record 4 with its text-end
    // mark.
    EXPECT_TRUE(f.ReadSeveralTextOrderRecs(2, 3, buffer));
    EXPECT_EQ(buffer[2].word_type_number, 2u | kTypeRecTextEnd);
    // Records 3 to 5 would reach into the settings block, so the whole read is refused. buffer[0]
    // then holds 0xFFFFFFFF and not record 3.
    EXPECT_FALSE(f.ReadSeveralTextOrderRecs(3, 3, buffer));
    EXPECT_EQ(buffer[0].word_type_number, 0xFFFFFFFFu);
}

TEST_F(IndexFilesTest, TokenWriterStopsBelowTheLimit) {
    // IndexFileByteLimit is a global, so it is restored below to keep later tests from inheriting
    // the tiny limit.
    const int64_t saved = IndexFileByteLimit;
    // Room for two records with the settings block, not three.
    IndexFileByteLimit = TTokenFileStream::TokenFileSize(2) + 1;
    {
        TTokenFileStream f(NameOf("l.tokens"), fmCreate, nullptr);
        ASSERT_TRUE(f.WriteNEntries(0));
        EXPECT_TRUE(f.WriteAtEnd({0, -1, 1, 0}));
        EXPECT_TRUE(f.WriteAtEnd({0, -1, 1, 0}));
        EXPECT_FALSE(f.WriteAtEnd({0, -1, 1, 0}));
        // The refused write leaves the count at the two records that fitted.
        EXPECT_EQ(f.fTokenEntries, 2);
    }
    IndexFileByteLimit = saved;
}

}  // namespace
}  // namespace cv
