/*
 * Tests the relationship list with mutual information scores: saving its stream byte for byte
 * against two golden fixture files, reading older stored forms and writing them back in the
 * current form, refusing truncated and damaged streams, mapping grid columns to sort keys,
 * sorting, searching, cell access, and the holder's relationship results file. The helpers build
 * the expected bytes of each row by hand from the stored layout (Put32, PutF, PutWord,
 * GoldenRowBytes), so any change to that layout shows up as a byte mismatch. The older-form test
 * swaps in an entry class whose SaveToStream writes the row layout chosen by the global
 * g_old_version, and OldFormBytes must set that global before it saves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/lists/Useful_Classes.h"
#include "tests/runtime/record_bytes.h"
#include "tests/wordlists/list_stream_support.h"
#include "tests/wordlists/word_list_holder_support.h"
#include "wordlists/index/MutualInfoList.h"

using namespace cv;

namespace {

using rectest::Bytes;
using MIL = TMutualInfoList;

// Every list in these tests comes from here, with the same settings, LCID 0x0409u and source index
// name that the golden heads and the holder test check. The entries argument lets a test put its
// own entry class in place of TMutualInfoEntry.
TCVListPtr<TMutualInfoList> NewList(bool unicode, uint16_t code_page = 1252,
                                    TCVBaseListObjectClass entries = EntriesClassOf<TMutualInfoEntry>) {
    // Value-initialised, so every field not set below is zero and the saved bytes repeat from run
    // to run.
    TMutual_info_settings32 settings{};
    settings.spare_stop = 7;
    settings.MI_span = 4;
    auto list = CreateList<TMutualInfoList>(nullptr, lt_relationship_list, 1, 0x0409u, code_page, settings,
                                            u"C:\\corpora\\bible", entries, nullptr);
    // Sets whether rows keep their words as 8-bit bytes or UTF-16 units. The read tests create the
    // reading list with the opposite setting, so a passing Load shows that the stream sets the
    // mode.
    list->SetUnicode(unicode);
    return list;
}

// A record whose every stored number differs: scores in TMutualInfoStats order.
TMutualInfo_recFeb2016 Rec(int32_t n_files, int32_t f1, int32_t f2, int32_t joint, int32_t gap,
                           std::array<float, 7> scores, uint32_t w1 = 0, uint32_t w2 = 0) {
    TMutualInfo_recFeb2016 d;
    d.n_files = n_files;
    d.f1 = f1;
    d.f2 = f2;
    d.joint = joint;
    d.commonest_gap_size = gap;
    // The scores are copied by index, so position i of the argument lands in scores[i].
    for (int i = 0; i < 7; ++i) d.scores[i] = scores[static_cast<size_t>(i)];
    d.w1 = w1;
    d.w2 = w2;
    return d;
}

// Reads the named file from the mutual_info_lists fixture folder; an empty result means the file
// could not be read, which the tests assert against.
Bytes Fixture(const char* name) { return wltest::FixtureBytes("mutual_info_lists", name); }
using wltest::Load;
using wltest::Saved;

void Put32(Bytes& b, uint32_t v) {
    // Appends v low byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF(Bytes& b, float f) {
    uint32_t v;
    // The float's bit pattern is copied and not converted, so 0.25f goes out as the four bytes of
    // 0x3E800000, 00 00 80 3E.
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
// A counted row string: count, then bytes (8-bit) or UTF-16 units.
void PutWord(Bytes& b, const std::u16string& w, bool unicode, const std::string& bytes8) {
    // A UTF-16 word is stored as its count of units, then each unit low byte first. An 8-bit word
    // is stored as its byte count, then the bytes from bytes8; for "caf\xE9" that is 4, then four
    // bytes.
    if (unicode) {
        Put32(b, static_cast<uint32_t>(w.size()));
        for (char16_t c : w) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
    } else {
        Put32(b, static_cast<uint32_t>(bytes8.size()));
        b.insert(b.end(), bytes8.begin(), bytes8.end());
    }
}

// One row of the golden lists.
struct TGoldenRow {
    std::u16string w1, w2;
    // The list takes w1 and w2 through AddPair; w1_8 and w2_8 are the bytes an 8-bit save is
    // expected to write for them.
    std::string w1_8, w2_8;  // the words in code page 1252
    TMutualInfo_recFeb2016 d;
};

const std::vector<TGoldenRow>& GoldenRows() {
    // Built once and shared. ExpectGoldenRows compares entry i with row i, so these tests rely on
    // the list keeping the order of AddPair.
    static const std::vector<TGoldenRow> rows = {
        {u"café", u"noir", "caf\xE9", "noir", Rec(3, 12, 7, 5, 2, {0.25f, 6.5f, 11.0f, 14.75f, 21.5f, 2.125f, 3.5f}, 17, 42)},
        {u"the", u"end", "the", "end", Rec(1, 900, 40, 30, 1, {0.0625f, 1.5f, 9.25f, 4.0f, 33.0f, 5.25f, -0.75f}, 1, 99)},
        // No words: both stored with count 0.
        {u"", u"", "", "", Rec(0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0})},
    };
    return rows;
}

// The saved bytes of a row, built from the layout: 5 int32, the 7 scores
// in stored order, 36 zero bytes, the two words, w1, w2; then the lemma
// layer's "no private data" and "no joined rows" bytes.
Bytes GoldenRowBytes(const TGoldenRow& r, bool unicode) {
    Bytes b;
    const TMutualInfo_recFeb2016& d = r.d;
    // 5 int32 (20 bytes), 7 floats (28) and 36 zeros put the first word's count 84 bytes into the
    // row, the offset the hostile-count cases patch.
    for (int32_t v : {d.n_files, d.f1, d.f2, d.joint, d.commonest_gap_size}) Put32(b, static_cast<uint32_t>(v));
    // The stored order is spelled out by enumerator name and not by index, so it holds whatever
    // values the TMutualInfoStats enumerators have.
    for (TMutualInfoStats s : {MI_Dice, MI_MI, MI_MI3, MI_Z, MI_log_likelihood, MI_T_Score, MI_Log_Ratio})
        PutF(b, d.scores[s]);
    b.insert(b.end(), 36, 0);
    PutWord(b, r.w1, unicode, r.w1_8);
    PutWord(b, r.w2, unicode, r.w2_8);
    Put32(b, d.w1);
    Put32(b, d.w2);
    // The two closing bytes belong to every row. In the 8-bit form the "the"/"end" row is 84 + 7 +
    // 7 + 8 + 2 = 108 bytes and the empty row 84 + 4 + 4 + 8 + 2 = 102.
    b.push_back(0);
    b.push_back(0);
    return b;
}

TCVListPtr<TMutualInfoList> GoldenList(bool unicode) {
    auto list = NewList(unicode);
    // Rows are added through the real AddPair with no sorting, so Saved writes them in GoldenRows
    // order.
    for (const TGoldenRow& r : GoldenRows()) list->AddPair(r.d, r.w1, r.w2);
    return list;
}

void ExpectGoldenRows(const TMutualInfoList& list) {
    const auto& rows = GoldenRows();
    // ASSERT and not EXPECT, so a wrong count stops the test before Entry(i) is called past the
    // end.
    ASSERT_EQ(list.Count(), static_cast<int32_t>(rows.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        const TMutualInfoEntry* e = list.Entry(i);
        const TMutualInfo_recFeb2016& want = rows[static_cast<size_t>(i)].d;
        EXPECT_EQ(e->EntryStringText(e->data.p1), rows[static_cast<size_t>(i)].w1);
        EXPECT_EQ(e->EntryStringText(e->data.p2), rows[static_cast<size_t>(i)].w2);
        // The stored block is compared with memcmp, so scores must match bit for bit, including
        // the negative one. w1 and w2 are checked on their own below.
        EXPECT_EQ(std::memcmp(&e->data.stored(), &want.stored(), sizeof(TMutualInfo_recFeb2016Stored)), 0);
        EXPECT_EQ(e->data.w1, want.w1);
        EXPECT_EQ(e->data.w2, want.w2);
    }
}

// ---------------------------------------------------------------------------
// Golden version-16 lists

struct TGoldenCase {
    const char* fixture;
    bool unicode;
};
// One 8-bit and one UTF-16 fixture, each with the mode its rows are stored in.
const TGoldenCase kGolden[] = {{"v16_ansi.bin", false}, {"v16_utf16.bin", true}};

// For each fixture: its head and row bytes must match the hand-built bytes, a list built in code
// must save to exactly the fixture, and a list read from it must save the same bytes again.
TEST(MutualInfoListStream, GoldenListsSaveByteExactAndReadBack) {
    for (const TGoldenCase& c : kGolden) {
        SCOPED_TRACE(c.fixture);
        const Bytes golden = Fixture(c.fixture);
        ASSERT_FALSE(golden.empty());
        // The head: magic number, then the source index name as a stored string.
        Bytes head;
        // The name's count is 16 units, so the head is 4 + 4 + 32 = 40 bytes.
        Put32(head, 0xABCDFEDC);
        const std::u16string name = u"C:\\corpora\\bible";
        Put32(head, static_cast<uint32_t>(name.size()));
        for (char16_t ch : name) {
            head.push_back(static_cast<uint8_t>(ch));
            // A zero high byte works only because every character of the name is ASCII.
            head.push_back(0);
        }
        // Keeps std::equal from reading past the end of a short fixture.
        ASSERT_GT(golden.size(), head.size());
        EXPECT_TRUE(std::equal(head.begin(), head.end(), golden.begin()));
        // The rows close the stream.
        Bytes rows;
        for (const TGoldenRow& r : GoldenRows()) {
            const Bytes one = GoldenRowBytes(r, c.unicode);
            rows.insert(rows.end(), one.begin(), one.end());
        }
        ASSERT_GT(golden.size(), rows.size());
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), golden.end() - static_cast<std::ptrdiff_t>(rows.size())));

        auto made = GoldenList(c.unicode);
        // The full comparison: every byte between head and rows must match as well.
        EXPECT_EQ(Saved(*made), golden);
        EXPECT_GE(made->VersionNumber(), MIL::kListVersion);

        // The name is cleared and the mode is the opposite one, so the checks below pass only if
        // Load takes both from the stream.
        auto read = NewList(!c.unicode);
        read->fSourceIndexFilename.clear();
        ASSERT_TRUE(Load(*read, golden)) << UTF8Encode(read->LastStreamError);
        EXPECT_EQ(read->OperatingInUnicode(), c.unicode);
        EXPECT_EQ(read->fSourceIndexFilename, name);
        ExpectGoldenRows(*read);
        // Saving what was read gives the fixture again, so nothing is lost or changed on the way
        // through.
        EXPECT_EQ(Saved(*read), golden);
    }
}

// ---------------------------------------------------------------------------
// Older forms

enum THeadForm { head_short_string, head_stored_string, head_magic };

// Writes rows in the layout of the version the test sets.
int32_t g_old_version = 0;

// An entry that saves the row layout of an older version, chosen by g_old_version when
// SaveToStream runs.
class TOldFormEntry : public TMutualInfoEntry {
public:
    using TMutualInfoEntry::TMutualInfoEntry;
    bool SaveToStream(TStream& stream, bool unicode) override {
        // Zero-initialised, so fields that are not set, and padding, go out as zero bytes. Only
        // the first six scores are copied, by index.
        TMutualInfo_recOldStored old{};
        old.n_files = data.n_files;
        old.f1 = data.f1;
        old.f2 = data.f2;
        old.joint = data.joint;
        old.commonest_gap_size = data.commonest_gap_size;
        for (int i = 0; i < 6; ++i) old.scores[i] = data.scores[i];
        // Before version 3 the MI and Z scores also go into the spare fields, which is why the
        // reading test expects those two scores back at versions 0 and 2.
        if (g_old_version < 3) {
            old.spareMI = data.scores[MI_MI];
            old.spareZ = data.scores[MI_Z];
        }
        // From version 4 the first 56 bytes of the record are written, before that only the first
        // 28. The expected scores at versions 3 and below follow from what those bytes hold.
        stream.WriteBuffer(&old, g_old_version >= 4 ? 56 : 28);
        if (!SaveEntryStringToStream(stream, data.p1, unicode) || !SaveEntryStringToStream(stream, data.p2, unicode))
            return false;
        // Both word numbers exist only from version 14; earlier rows read back with them set to
        // zero.
        if (g_old_version >= 14) {
            stream.WriteValue<uint32_t>(data.w1);
            stream.WriteValue<uint32_t>(data.w2);
        }
        return true;
    }
};

// A list as an older writer stored it: the head form, the base and lemma
// layers with the version patched in, rows of that version.
Bytes OldFormBytes(THeadForm head, int32_t version, bool unicode) {
    // Must be set before any save, since every TOldFormEntry reads this global when it writes.
    g_old_version = version;
    auto list = NewList(unicode, 1252, EntriesClassOf<TOldFormEntry>);
    for (const TGoldenRow& r : GoldenRows()) list->AddPair(r.d, r.w1, r.w2);
    TMemoryStream s;
    const std::u16string name = u"C:\\corpora\\bible";
    switch (head) {
        // The short-string form writes the name as 8-bit text, the stored-string form writes it
        // counted. Only the magic form puts kStreamMagic in front.
        case head_short_string: WriteShortString(s, "C:\\corpora\\bible"); break;
        case head_stored_string: WriteAString(s, name); break;
        case head_magic:
            s.WriteValue<uint32_t>(MIL::kStreamMagic);
            WriteAString(s, name);
            break;
    }
    // The qualified call turns off virtual dispatch, so only this base class's SaveToStream runs,
    // after the head written by hand above.
    EXPECT_TRUE(list->TCVBaseLemmaMatchCapableList::SaveToStream(s));
    Bytes b = rectest::StreamBytes(s);
    // The offset where the stored list information was written. Its first int32 is overwritten
    // with the version under test.
    const size_t info = static_cast<size_t>(list->StoredListInfo->SavedPosition);
    wltest::PutInt32(b, info, version);
    // The 6789 check confirms the offset arithmetic before the four marker bytes are cut out; a
    // wrong offset would fail there and not delete arbitrary bytes.
    if (version < 10) {
        // No end marker before version 10: the head, three empty names, the overspill block.
        const size_t marker = info + sizeof(TStoredListInfoHead) + 3 + sizeof(TOverspillExtraSavedData);
        EXPECT_EQ(rectest::U32At(b, marker), 6789u);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(marker), b.begin() + static_cast<std::ptrdiff_t>(marker) + 4);
    }
    return b;
}

// For each head form and version: the bytes must read into a list of the opposite mode with the
// values that version can hold, and saving that list must give a current-form stream that reads
// back to the same stored blocks.
TEST(MutualInfoListStream, OlderFormsAreReadAndWrittenBackAsCurrent) {
    struct TCase {
        THeadForm head;
        int32_t version;
        bool unicode;
    };
    // The versions sit on each side of the layout changes the readers check: 3 (scores), 4 (record
    // size), 10 (end marker) and 14 (word numbers).
    const TCase cases[] = {
        {head_short_string, 0, false}, {head_short_string, 2, true},   {head_short_string, 3, false},
        {head_stored_string, 4, true}, {head_stored_string, 10, false}, {head_magic, 13, true},
        {head_magic, 14, false},       {head_stored_string, 15, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " version " << c.version);
        auto list = NewList(!c.unicode);
        list->fSourceIndexFilename.clear();
        ASSERT_TRUE(Load(*list, OldFormBytes(c.head, c.version, c.unicode))) << UTF8Encode(list->LastStreamError);
        EXPECT_EQ(list->fSourceIndexFilename, u"C:\\corpora\\bible");
        ASSERT_EQ(list->Count(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const TMutualInfo_recFeb2016& want = GoldenRows()[static_cast<size_t>(i)].d;
            const TMutualInfoEntry* e = list->Entry(i);
            EXPECT_EQ(e->EntryStringText(e->data.p1), GoldenRows()[static_cast<size_t>(i)].w1);
            EXPECT_EQ(e->EntryStringText(e->data.p2), GoldenRows()[static_cast<size_t>(i)].w2);
            EXPECT_EQ(e->data.n_files, want.n_files);
            EXPECT_EQ(e->data.f1, want.f1);
            EXPECT_EQ(e->data.f2, want.f2);
            EXPECT_EQ(e->data.joint, want.joint);
            EXPECT_EQ(e->data.commonest_gap_size, want.commonest_gap_size);
            for (int s = 0; s < 7; ++s) {
                // Version 3 rows hold no scores; older ones only MI and Z; the
                // old record has no log ratio.
                float expected = want.scores[s];
                // Example: at version 2 only MI and Z come back, from the spare fields; at version
                // 3 every score is 0; from version 4 on, every score except the log ratio comes
                // back.
                if (s == MI_Log_Ratio || c.version == 3) expected = 0;
                if (c.version < 3 && s != MI_MI && s != MI_Z) expected = 0;
                EXPECT_EQ(e->data.scores[s], expected) << "score " << s;
            }
            EXPECT_EQ(e->data.w1, c.version >= 14 ? want.w1 : 0u);
            EXPECT_EQ(e->data.w2, c.version >= 14 ? want.w2 : 0u);
        }
        // Written back in the current form, which reads the same.
        const Bytes again = Saved(*list);
        // Whatever form was read, the rewrite starts with kStreamMagic, the current head.
        EXPECT_EQ(rectest::U32At(again, 0), MIL::kStreamMagic);
        auto reread = NewList(c.unicode);
        ASSERT_TRUE(Load(*reread, again)) << UTF8Encode(reread->LastStreamError);
        EXPECT_GE(reread->VersionNumber(), MIL::kListVersion);
        ASSERT_EQ(reread->Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(std::memcmp(&reread->Entry(i)->data.stored(), &list->Entry(i)->data.stored(),
                                  sizeof(TMutualInfo_recFeb2016Stored)),
                      0);
    }
}

// ---------------------------------------------------------------------------
// Damaged and hostile streams

TEST(MutualInfoListStream, EveryTruncationOfTheGoldenListFails) {
    // Every proper prefix, from empty up to one byte short, must make Load return false.
    const Bytes golden = Fixture("v16_utf16.bin");
    ASSERT_FALSE(golden.empty());
    for (size_t n = 0; n < golden.size(); ++n) {
        auto list = NewList(true);
        EXPECT_FALSE(Load(*list, Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
    }
}

TEST(MutualInfoListStream, HostileHeadsAndCountsAreRefused) {
    const Bytes golden = Fixture("v16_ansi.bin");
    ASSERT_FALSE(golden.empty());
    // Offsets into the 8-bit fixture: the last row is 102 bytes from the end, and the second row
    // starts 108 bytes before that.
    const size_t last_row = golden.size() - GoldenRowBytes(GoldenRows().back(), false).size();
    const size_t second_row = last_row - GoldenRowBytes(GoldenRows()[1], false).size();
    struct TCase {
        const char* what;
        std::function<Bytes()> bytes;
        bool names_the_list;
    };
    // names_the_list marks heads refused by the list's own reader, whose error text must start
    // with its name. The patched-count cases only have to fail.
    const TCase cases[] = {
        {"three bytes", [] { return Bytes{0xDC, 0xFE, 0xCD}; }, true},
        {"unknown start", [] { return Bytes{1, 2, 3, 4, 0, 0, 0, 0}; }, true},
        // A short string that is no drive path is no form at all.
        {"short string without a drive", [] { return Bytes{4, 'a', 'b', 'c', 'd', 0, 0, 0}; }, true},
        {"short string past the end", [] { return Bytes{200, 'C', ':', '\\', 'x'}; }, true},
        {"stored name over the limit", [] { return Bytes{0x10, 0x27, 0, 0, 'a', 0}; }, true},
        {"name count past the end",
         [] {
             Bytes b;
             // A valid magic, then a name count of 4000 with no units after it.
             Put32(b, MIL::kStreamMagic);
             Put32(b, 4000);
             return b;
         },
         true},
        {"huge word count",
         [&] {
             Bytes b = golden;
             // Offset 84 into the second row is the count of its first word; it is set to the
             // largest int32.
             wltest::PutInt32(b, second_row + 84, 0x7FFFFFFF);
             return b;
         },
         false},
        {"negative word count",
         [&] {
             Bytes b = golden;
             // The 4-byte count and the 3 bytes of "the" are skipped to reach the second word's
             // count, which becomes -1.
             wltest::PutInt32(b, second_row + 84 + 4 + 3, -1);
             return b;
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = NewList(false);
        EXPECT_FALSE(Load(*list, c.bytes()));
        if (c.names_the_list) {
            // rfind with position 0 returns 0 only when the text starts with the prefix.
            EXPECT_EQ(list->LastStreamError.rfind(u"MutualInfoList.readfromstream", 0), 0u)
                << UTF8Encode(list->LastStreamError);
        }
    }
}

// ---------------------------------------------------------------------------
// Columns and sort keys

// Field j of row i: every field orders the rows differently.
int32_t FieldValue(int32_t field, int32_t row) { return (row * (field + 1) + field) % 13 + 1; }

using TField = std::function<double(const TMutualInfo_recFeb2016&)>;
// A grid column, the sort key HeaderColumnToSortNeeded should give for it (the column minus one),
// and how to read that column's value from a record.
struct TColumnCase {
    int32_t column;
    int32_t key;
    TField field;
};
const std::vector<TColumnCase>& ColumnCases() {
    static const std::vector<TColumnCase> cases = {
        {2, 1, [](const auto& d) { return d.f1; }},
        {4, 3, [](const auto& d) { return d.f2; }},
        {5, 4, [](const auto& d) { return d.n_files; }},
        {6, 5, [](const auto& d) { return d.commonest_gap_size; }},
        {7, 6, [](const auto& d) { return d.joint; }},
        {8, 7, [](const auto& d) { return d.scores[MI_MI]; }},
        {9, 8, [](const auto& d) { return d.scores[MI_Z]; }},
        {10, 9, [](const auto& d) { return d.scores[MI_MI3]; }},
        {11, 10, [](const auto& d) { return d.scores[MI_log_likelihood]; }},
        {12, 11, [](const auto& d) { return d.scores[MI_T_Score]; }},
        {13, 12, [](const auto& d) { return d.scores[MI_Dice]; }},
        {14, 13, [](const auto& d) { return d.scores[MI_Log_Ratio]; }},
    };
    return cases;
}

// 13 rows; words "a".."m" for word 1 and another order for word 2.
TCVListPtr<TMutualInfoList> PermutedList(bool unicode) {
    auto list = NewList(unicode);
    for (int32_t i = 0; i < 13; ++i) {
        TMutualInfo_recFeb2016 d;
        d.f1 = FieldValue(0, i);
        d.f2 = FieldValue(1, i);
        d.n_files = FieldValue(2, i);
        d.commonest_gap_size = FieldValue(3, i);
        d.joint = FieldValue(4, i);
        // Quarters are exact in float, so the exact comparisons in the column tests hold.
        for (int s = 0; s < 7; ++s) d.scores[s] = static_cast<float>(FieldValue(5 + s, i)) / 4.0f;
        const std::u16string w1(1, static_cast<char16_t>(u'a' + (i * 9 + 2) % 13));
        const std::u16string w2(1, static_cast<char16_t>(u'a' + (i * 12 + 5) % 13));
        list->AddPair(d, w1, w2);
    }
    return list;
}

TEST(MutualInfoListColumns, ColumnToKeyTableAndNumericalData) {
    // The mapping is column minus one for columns 1..15. Out-of-range columns give 0, and 128 + 12
    // gives 11 because bits above the column number are ignored.
    EXPECT_EQ(MIL::TrueColumnToMISort(1), 0);
    EXPECT_EQ(MIL::TrueColumnToMISort(3), 2);
    EXPECT_EQ(MIL::TrueColumnToMISort(15), 14);
    EXPECT_EQ(MIL::TrueColumnToMISort(0), 0);
    EXPECT_EQ(MIL::TrueColumnToMISort(16), 0);
    EXPECT_EQ(MIL::TrueColumnToMISort(128 + 12), 11);  // flag bits ignored
    auto list = PermutedList(true);
    for (const TColumnCase& c : ColumnCases()) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, c.column), c.key);
        for (int32_t row = 0; row < list->Count(); ++row)
            EXPECT_EQ(list->NumericalData(c.column, row), static_cast<float>(c.field(list->Entry(row)->data)));
    }
    // Row number; words, set column and columns without formulas give 1.
    EXPECT_EQ(list->NumericalData(0, 4), 5.0f);
    for (int32_t col : {1, 3, 15, 16}) EXPECT_EQ(list->NumericalData(col, 0), 1.0f) << col;
    // Row 13 is one past the 13 rows of PermutedList.
    EXPECT_THROW(list->NumericalData(2, 13), Exception);
}

TEST(MutualInfoListSorting, EachColumnSortsOnItsOwnField) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        auto list = PermutedList(unicode);
        for (const TColumnCase& c : ColumnCases()) {
            SCOPED_TRACE(c.column);
            // The same list is sorted again for each column, so each check depends only on the
            // current key, not on the order left by the previous sort.
            list->Set1Sort(main_sort, static_cast<int16_t>(list->HeaderColumnToSortNeeded(main_sort, c.column)));
            list->SetSortLevelAscending(main_sort, true);
            list->DoASort(-1, 0, list->Count() - 1, false);
            // Strictly increasing is possible only because every field's values are distinct; see
            // FieldValue.
            for (int32_t row = 1; row < list->Count(); ++row)
                EXPECT_LT(c.field(list->Entry(row - 1)->data), c.field(list->Entry(row)->data)) << row;
            // The comparer and the base value of the level agree with the field.
            list->FSortStage = main_sort;
            // After an ascending sort, row 0 is below row 5 on the sort field.
            TMutualInfoEntry* low = list->Entry(0);
            TMutualInfoEntry* high = list->Entry(5);
            EXPECT_LT(list->CompareRows(low, high), 0);
            EXPECT_GT(list->CompareRows(high, low), 0);
            EXPECT_EQ(list->CompareRows(high, high), 0);
            list->SetBase(high, main_sort);
            // Keys from mi_MI onward are compared as floats through base_compare_float, earlier
            // keys as integers through base_compare_int.
            const double base = c.key >= MIL::mi_MI ? list->base_compare_float : list->base_compare_int;
            EXPECT_EQ(base, c.field(high->data));
        }
        // The two word columns.
        for (int32_t column : {1, 3}) {
            // Each word column holds a..m once, so after an ascending sort row r shows the letter
            // 'a' + r.
            list->Set1Sort(main_sort, static_cast<int16_t>(list->HeaderColumnToSortNeeded(main_sort, column)));
            list->SetSortLevelAscending(main_sort, true);
            list->DoASort(-1, 0, list->Count() - 1, false);
            for (int32_t row = 0; row < list->Count(); ++row)
                EXPECT_EQ(list->GetCellString(row, column), std::u16string(1, static_cast<char16_t>(u'a' + row)))
                    << "column " << column << " row " << row;
        }
    }
}

// The expected order shows the levels: the "a" rows come before "b"; among them MI 3 comes before
// MI 2, so MI sorts descending; and of the two MI 3 rows, texts 9 comes before texts 2, so texts
// sorts descending too.
TEST(MutualInfoListSorting, DefaultSortIsWord1ThenMIThenTexts) {
    auto list = NewList(true);
    const auto add = [&](const char16_t* w1, float mi, int32_t texts) {
        TMutualInfo_recFeb2016 d;
        d.scores[MI_MI] = mi;
        d.n_files = texts;
        list->AddPair(d, w1, u"x");
    };
    add(u"b", 9, 9);
    add(u"a", 2, 1);
    add(u"a", 3, 2);
    add(u"a", 3, 9);
    list->DefaultSortAndSort();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], MIL::mi_word1);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[second_sort], MIL::mi_MI);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[third_sort], MIL::mi_texts);
    const std::vector<std::pair<float, int32_t>> want = {{3, 9}, {3, 2}, {2, 1}, {9, 9}};
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(list->Entry(row)->data.scores[MI_MI], want[static_cast<size_t>(row)].first) << row;
        EXPECT_EQ(list->Entry(row)->data.n_files, want[static_cast<size_t>(row)].second) << row;
    }
    EXPECT_EQ(list->GetCellString(3, 1), u"b");
}

TEST(MutualInfoListSorting, WordSearchesOnWord1OrWord2) {
    auto list = PermutedList(true);
    const std::u16string k = u"k";
    // Compare function 0 searches on word 1 and 1 on word 2. "k" is the first word of one row of
    // PermutedList and the second word of a different row, so the two searches must return
    // different rows.
    list->SetCompareFunct(0);
    const int32_t row1 = list->Find_Word(k.c_str());
    ASSERT_GE(row1, 0);
    EXPECT_EQ(list->GetCellString(row1, 1), k);
    list->SetCompareFunct(1);
    const int32_t row2 = list->Find_Word(k.c_str());
    ASSERT_GE(row2, 0);
    EXPECT_EQ(list->GetCellString(row2, 3), k);
    EXPECT_NE(row1, row2);
}

// ---------------------------------------------------------------------------
// Cells

TEST(MutualInfoListCells, WordsCategoriesAndNumbers) {
    // An 8-bit list, so editing a word below has to go through the code page.
    auto list = NewList(false);
    list->SetGridHeadings(NewStandardGridHeaderList(lt_relationship_list));
    for (const TGoldenRow& r : GoldenRows()) list->AddPair(r.d, r.w1, r.w2);
    TMutualInfoEntry* e = list->Entry(0);
    EXPECT_EQ(e->GetAWordAsString(0, 1, false), u"café");
    EXPECT_EQ(e->GetAWordAsString(0, 3, false), u"noir");
    // Column 2 is a number column and gives no word.
    EXPECT_EQ(e->GetAWordAsString(0, 2, false), u"");
    EXPECT_EQ(e->MainWordOnly(false), u"café");
    // An 8-bit list keeps an edited word in its code page.
    e->SetAWordAsString(0, 3, u"crème", false);
    // Reading p2 as a zero-ended char string shows the word stored as 8-bit bytes, while
    // GetCellString below gives it back as UTF-16.
    EXPECT_EQ(std::string(static_cast<const char*>(e->data.p2)), "cr\xE8me");
    EXPECT_EQ(list->GetCellString(0, 3), u"crème");
    e->SetAWordAsString(0, MIL::kSetColumn, u"drinks", false);
    EXPECT_EQ(e->GetAWordAsString(0, MIL::kSetColumn, false), u"drinks");

    drawgrid_data_rec z;
    int32_t row = 1;
    // row is passed by reference. Grid row 1 comes back as list row 0, and column 9 is the Z
    // column, so z.n is row 0's Z score.
    list->DrawgridDataRec(9, row, z, grid_relations);
    ASSERT_TRUE(z.DataOK);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(z.n, GoldenRows()[0].d.scores[MI_Z]);
    drawgrid_data_rec word2;
    row = 2;
    // Grid row 2 is list row 1, whose second word is "end".
    list->DrawgridDataRec(3, row, word2, grid_relations);
    EXPECT_EQ(word2.data_type, ddt_string);
    EXPECT_EQ(word2.base_str, u"end");
    drawgrid_data_rec set;
    row = 1;
    // Grid row 1 is entry 0, whose set text was set above.
    list->DrawgridDataRec(MIL::kSetColumn, row, set, grid_relations);
    EXPECT_EQ(set.base_str, u"drinks");

    TMutualInfo_recFeb2016 copy;
    // MIData copies the whole record of row 1, word numbers included.
    list->MIData(1, copy);
    EXPECT_EQ(copy.f1, 900);
    EXPECT_EQ(copy.w2, 99u);
    // Clear empties the rows but keeps the grid headings set above.
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_GT(list->GridHeadings()->Count(), 0);
}

// ---------------------------------------------------------------------------
// The holder's relationship results file (".mut")

// A word-list holder standing for an index that holds a relationship list.
class TIndexedHolder : public T_WholeWordlistHolder {
public:
    // A holder for a relationship list whose callbacks are all empty; relationships is a UTF-16
    // list made by NewList.
    TIndexedHolder()
        : T_WholeWordlistHolder(lt_relationship_list, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                TOnFileInformation{}, false, false, nullptr, nullptr),
          relationships(NewList(true)) {}
    // With an index handler reported and this list returned, the holder saves and reads the
    // relationship rows through this list.
    bool HasIndexHandler() override { return true; }
    TMutualInfoList* IndexRelationshipList() override { return relationships.get(); }
    TCVListPtr<TMutualInfoList> relationships;
};

using MutualInfoHolderTest = testing_support::WordListHolderFixture;

TEST_F(MutualInfoHolderTest, RelationshipFileSavesAndReadsOnlyWithAnIndex) {
    TIndexedHolder h;
    for (const TGoldenRow& r : GoldenRows()) h.relationships->AddPair(r.d, r.w1, r.w2);
    h.MainNotes().Add(u"relationships of bible");
    ASSERT_TRUE(h.SaveToFile(NameOf("pairs.mut"), 0, 0, 0));

    TIndexedHolder loaded;
    // Cleared so that the name checked below has to come from the file.
    loaded.relationships->fSourceIndexFilename.clear();
    ASSERT_TRUE(loaded.ReadWholeFromFile(NameOf("pairs.mut"), tt_wordlist));
    EXPECT_EQ(loaded.MainFile.ListType, lt_relationship_list);
    EXPECT_EQ(loaded.ExtraStuffParentFilename(), u"C:\\corpora\\bible");
    EXPECT_EQ(loaded.CorvaneHolderMainListCount(), 3);
    EXPECT_EQ(loaded.MainNotes().Text(), h.MainNotes().Text());
    EXPECT_EQ(loaded.relationships->fSourceIndexFilename, u"C:\\corpora\\bible");
    // The LCID that NewList gave the saved list comes back through the file.
    EXPECT_EQ(loaded.relationships->LCID(), 0x0409u);
    ExpectGoldenRows(*loaded.relationships);

    // A holder without an index reads nothing past the head.
    auto plain = NewHolder();
    // A holder without an index handler fails on the file and keeps no notes from it.
    EXPECT_FALSE(plain->ReadWholeFromFile(NameOf("pairs.mut"), tt_wordlist));
    EXPECT_EQ(plain->MainNotes().Count(), 0);
}

}  // namespace
