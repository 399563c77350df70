// The dadezidance line: its stream in every stored version, damaged streams,
// the duplicate test, the characters round the midpoint, the mean word rank
// and the completion of position statistics at unit ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_links.h"
#include "runtime/search/bare_assemb3.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;
using namespace kwtest;
using rectest::Bytes;

namespace {

const std::u16string kLine = u"we saw the cat sat on a mat, then left.";
constexpr int32_t kMidpoint = 11;

Bytes Saved(TDadezidanceEntry& e, bool unicode) {
    TMemoryStream s;
    EXPECT_TRUE(e.SaveToStream(s, unicode));
    return rectest::StreamBytes(s);
}

bool Read(TDadezidanceEntry& e, const Bytes& bytes, bool unicode, int64_t* position = nullptr) {
    TMemoryStream s;
    Fill(s, bytes);
    const bool ok = e.ReadFromStream(s, unicode);
    if (position) *position = s.Position();
    return ok;
}

void PutInt32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Where the tag count lies in a fixture line (after the record, the two
// texts and one context word).
size_t TagCountOffset(bool unicode) {
    const size_t unit = unicode ? 2 : 1;
    return 224 + 4 + kLine.size() * unit + 4 + 3 * unit + 4 + 6;
}

struct TVersionCase {
    const char* file;
    int32_t version;
    bool unicode;
    float percent;
    int32_t conc_line_chars;
    bool versioned_tags;
};

class LineVersions : public testing::TestWithParam<TVersionCase> {};

TEST_P(LineVersions, ReadsEveryStoredForm) {
    const TVersionCase& c = GetParam();
    auto list = NewLineList(c.unicode, c.version);
    TDadezidanceEntry* e = list->NewLine();
    int64_t position = 0;
    const Bytes bytes = Fixture(c.file);
    ASSERT_TRUE(Read(*e, bytes, c.unicode, &position));
    EXPECT_EQ(position, static_cast<int64_t>(bytes.size()));
    const TKwickerEntryRecHeld& b = e->fData.base;
    EXPECT_EQ(e->LineText(), kLine);
    EXPECT_EQ(e->TagContextText(), u"<s>");
    EXPECT_EQ(b.midpoint, kMidpoint);
    EXPECT_EQ(b.byte_position, 1234u);
    EXPECT_EQ(b.filename_num_original, 2);
    EXPECT_FLOAT_EQ(b.percent_of_file, c.percent);
    EXPECT_EQ(b.conc_line_chars, c.conc_line_chars);
    EXPECT_EQ(b.byte_size_of_file, 4096);
    EXPECT_DOUBLE_EQ(b.textfile_date, 45000.5);
    EXPECT_EQ(b.extras.out_of[sentence_stats], 9);
    EXPECT_EQ(FixedSortPosition(b, span_R01).start_position, 4);
    EXPECT_EQ(FixedSortPosition(b, span_L01).start_position, -4);
    ASSERT_NE(e->fData.ContextWords(), nullptr);
    EXPECT_EQ(e->fData.ContextWords()->Count(), 1);
    // A list stored empty is not made.
    EXPECT_EQ(e->fData.LeftCollocs(), nullptr);
    ASSERT_NE(e->fData.RightCollocs(), nullptr);
    ASSERT_EQ(e->fData.RightCollocs()->Count(), 1);
    ASSERT_NE(e->fData.TagPositions(), nullptr);
    EXPECT_EQ(SortInfoForSpan(e->fData, span_R06).coll_length, 5);
    const TTagPositionsList& tags = *e->fData.TagPositions();
    ASSERT_EQ(tags.Count(), 3);
    EXPECT_TRUE(tags.fHasTagFileData);
    EXPECT_EQ(tags.GetTagPosition(1).tag_number, 2);
    EXPECT_EQ(tags.GetTagPosition(3).tag_number, -1);
    // Only the old form derives the flag from the tag at the search word.
    EXPECT_EQ(static_cast<bool>(tags.extrainfo.search_word_started_with_Tag), !c.versioned_tags);
    EXPECT_EQ(tags.extrainfo.version, c.versioned_tags ? 1 : 0);
    EXPECT_EQ(list->dud_flags, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LineVersions,
    testing::Values(TVersionCase{"line_v24_ansi.bin", 24, false, 12.5f, 99, true},
                    TVersionCase{"line_v24_utf16.bin", 24, true, 12.5f, 99, true},
                    TVersionCase{"line_v23_utf16_minus500.bin", 23, true, 12.5f, 99, true},
                    TVersionCase{"line_v22_ansi.bin", 22, false, 37.0f, 99, true},
                    TVersionCase{"line_v21_ansi_old_tags.bin", 21, false, 37.0f, 39, false}));

TEST(LineStream, SavedAgainIsByteIdentical) {
    for (const bool unicode : {false, true}) {
        const Bytes bytes = Fixture(unicode ? "line_v24_utf16.bin" : "line_v24_ansi.bin");
        auto list = NewLineList(unicode);
        TDadezidanceEntry* e = list->NewLine();
        ASSERT_TRUE(Read(*e, bytes, unicode));
        EXPECT_EQ(Saved(*e, unicode), bytes) << unicode;
    }
}

// The reserved bytes of a stored record are not held with every line, but a
// line read with any of them set writes each back where it was.
TEST(LineStream, ReservedBytesReadAreWrittenBack) {
    struct TReserved {
        const char* name;
        size_t at;
    };
    const TReserved cases[] = {{"spare_percent_of_file", 28}, {"spareB", 111},    {"spare_pointer low", 120},
                               {"spare_pointer high", 123},  {"spare first", 136}, {"spare last", 151},
                               {"padding first", 220},       {"padding last", 223}};
    for (const bool unicode : {false, true}) {
        const Bytes fixture = Fixture(unicode ? "line_v24_utf16.bin" : "line_v24_ansi.bin");
        for (const TReserved& c : cases) {
            Bytes bytes = fixture;
            bytes[c.at] = 0xA5;
            auto list = NewLineList(unicode);
            TDadezidanceEntry* e = list->NewLine();
            ASSERT_TRUE(Read(*e, bytes, unicode)) << c.name;
            EXPECT_EQ(Saved(*e, unicode), bytes) << c.name << " " << unicode;
            // The rest of the line reads as it did.
            EXPECT_EQ(e->LineText(), kLine) << c.name;
            EXPECT_EQ(e->fData.base.byte_position, 1234u) << c.name;
        }
    }
}

TEST(LineStream, OldTagFormIsWrittenWithHead) {
    auto list = NewLineList(false, 21);
    TDadezidanceEntry* e = list->NewLine();
    ASSERT_TRUE(Read(*e, Fixture("line_v21_ansi_old_tags.bin"), false));
    const Bytes again = Saved(*e, false);
    const size_t at = TagCountOffset(false);
    EXPECT_EQ(static_cast<int32_t>(rectest::U32At(again, at)), -3);
    EXPECT_EQ(rectest::U32At(again, at + 4), 1u);  // head version
    EXPECT_EQ(again[at + 4 + 8], 1);               // the search word starts with a tag

    auto list24 = NewLineList(false);
    TDadezidanceEntry* back = list24->NewLine();
    ASSERT_TRUE(Read(*back, again, false));
    EXPECT_EQ(back->fData.TagPositions()->Count(), 3);
    EXPECT_TRUE(back->fData.TagPositions()->extrainfo.search_word_started_with_Tag);
}

TEST(LineStream, SizeOfAMissingTextIsUnknown) {
    Bytes bytes = Fixture("line_v24_ansi.bin");
    std::memset(bytes.data() + 128, 0, 8);
    auto list = NewLineList(false);
    list->files_in_place = true;  // the text named does not exist
    TDadezidanceEntry* e = list->NewLine();
    ASSERT_TRUE(Read(*e, bytes, false));
    EXPECT_EQ(e->fData.base.byte_size_of_file, kUnknownFileSize);
}

TEST(LineStream, SearchWordTagFlagFromTheReadingContext) {
    auto list = NewLineList(false);
    KwickerReadingContext.known_whether_SWs_contain_tags = false;
    KwickerReadingContext.sw_contains_tag = {true};
    TDadezidanceEntry* e = list->NewLine();
    Bytes bytes = Fixture("line_v24_ansi.bin");
    ASSERT_TRUE(Read(*e, bytes, false));
    EXPECT_TRUE(e->fData.base.sw_contains_a_tag);
    PutInt32(bytes, 20, 7);  // a search word the reader has no flag for
    ASSERT_TRUE(Read(*e, bytes, false));
    EXPECT_FALSE(e->fData.base.sw_contains_a_tag);
    ResetKwickerReadingContext();
}

// Damaged lines: false, and nothing is looked up outside the lists.
TEST(LineStream, DamagedLines) {
    const Bytes good = Fixture("line_v24_ansi.bin");
    const size_t tags_at = TagCountOffset(false);
    struct TCase {
        const char* what;
        Bytes bytes;
    };
    std::vector<TCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"sentinel 0", good});
    PutInt32(cases.back().bytes, 0, 0);
    cases.push_back({"sentinel 501", good});
    PutInt32(cases.back().bytes, 0, 501);
    cases.push_back({"truncated record", Bytes(good.begin(), good.begin() + 200)});
    cases.push_back({"truncated text", Bytes(good.begin(), good.begin() + 240)});
    cases.push_back({"truncated at the end", Bytes(good.begin(), good.end() - 5)});
    cases.push_back({"huge tag count", good});
    PutInt32(cases.back().bytes, tags_at, -2000000000);
    cases.push_back({"lowest tag count", good});
    PutInt32(cases.back().bytes, tags_at, INT32_MIN);
    cases.push_back({"huge old tag count", good});
    PutInt32(cases.back().bytes, tags_at, 2000000000);
    cases.push_back({"huge context-word count", good});
    PutInt32(cases.back().bytes, tags_at - 10, 1 << 30);
    cases.push_back({"huge R6 count", good});
    PutInt32(cases.back().bytes, good.size() - 10, 1 << 29);
    cases.push_back({"text count 50001", good});
    PutInt32(cases.back().bytes, 224, 50001);
    cases.push_back({"negative text count", good});
    PutInt32(cases.back().bytes, 224, -1);
    for (const TCase& c : cases) {
        auto list = NewLineList(false);
        TDadezidanceEntry* e = list->NewLine();
        EXPECT_FALSE(Read(*e, c.bytes, false)) << c.what;
    }
}

TEST(LineStream, TextTooLongForTheReaderIsNotWritten) {
    auto list = NewLineList(true);
    TDadezidanceEntry* e = list->NewLine();
    e->fData.conc_line = e->NewEntryString(std::u16string(50001, u'a'));
    TMemoryStream s;
    EXPECT_FALSE(e->SaveToStream(s, true));
    e->DeleteEntryString(e->fData.conc_line);
    e->fData.conc_line = e->NewEntryString(std::u16string(50000, u'a'));
    ASSERT_TRUE(e->SaveToStream(s, true));
    s.SetPosition(0);
    TDadezidanceEntry* back = list->NewLine();
    ASSERT_TRUE(back->ReadFromStream(s, true));
    EXPECT_EQ(back->WordLength(true), 50000);
}

// A line naming text 0 or 1000 of a three-text list is read, flagged and
// shows no file name; the text it names is never looked up.
TEST(LineStream, LineNamingNoTextOfTheList) {
    for (const int32_t n : {0, 1000, -5, 4}) {
        Bytes bytes = Fixture("line_v24_utf16.bin");
        PutInt32(bytes, 16, n);
        std::memset(bytes.data() + 128, 0, 8);  // asks for the file size
        auto list = NewLineList(true);
        list->files_in_place = true;
        TDadezidanceEntry* e = list->NewLine();
        ASSERT_TRUE(Read(*e, bytes, true)) << n;
        EXPECT_EQ(list->dud_flags, 1) << n;
        EXPECT_EQ(e->fData.base.byte_size_of_file, kUnknownFileSize);
        EXPECT_EQ(e->SourceTextRow(), -1);
        EXPECT_EQ(e->GetAWordAsString(0, 13, true), u"");
    }
}

TEST(LineStream, FileNameThroughTheOrderTable) {
    auto list = NewLineList(true);
    TDadezidanceEntry* e = list->NewLine();
    ASSERT_TRUE(Read(*e, Fixture("line_v24_utf16.bin"), true));
    EXPECT_EQ(e->GetAWordAsString(0, 13, true), u"two.txt");
    list->order = {1, 2, 0};
    EXPECT_EQ(e->GetAWordAsString(0, 13, true), u"three.txt");
    list->settings.show_full_filename_path = true;
    EXPECT_EQ(e->GetAWordAsString(0, 13, true), u"C:\\texts\\three.txt");
    list->order = {1, -1, 0};  // no current row
    EXPECT_EQ(e->GetAWordAsString(0, 13, true), u"");
    EXPECT_EQ(e->GetAWordAsString(0, 1, true), kLine);
    EXPECT_EQ(e->GetAWordAsString(0, 3, true), u"<s>");
}

TEST(LineSettings, CharactersToSaveOnDiskHeldTo16Bits) {
    TConcSettingsRec32 s;
    for (const auto& [stored, used] : std::vector<std::pair<uint16_t, int32_t>>{
             {3000, 3000}, {32767, 32767}, {32768, 32767}, {65535, 32767}, {0, 0}}) {
        s.characters_to_save_on_disk = stored;
        EXPECT_EQ(CharactersToSaveOnDisk(s), used) << stored;
    }
}

// ---------------------------------------------------------------------------

TDadezidanceEntry* LineOf(TLineList& list, const std::u16string& text, int16_t midpoint) {
    TDadezidanceEntry* e = list.NewLine();
    e->fData.conc_line = e->NewEntryString(text);
    e->fData.base.midpoint = midpoint;
    return e;
}

TEST(LineDuplicates, Table) {
    std::u16string long_a(1200, u'x');
    std::u16string long_b = long_a;
    long_b[1100] = u'y';  // beyond the window round midpoint 600
    std::u16string long_c = long_a;
    long_c[700] = u'y';  // inside it
    std::u16string near_start = long_a;
    near_start[499] = u'y';  // inside the window from 0 (midpoint 100)
    std::u16string just_after = long_a;
    just_after[500] = u'y';  // just beyond it
    const std::u16string short_a(40, u'q');
    struct TCase {
        std::u16string a;
        int16_t ma;
        std::u16string b;
        int16_t mb;
        bool duplicates;
    } cases[] = {
        {long_a, 600, long_b, 600, true},
        {long_a, 600, long_c, 600, false},
        {long_a, 600, long_a, 601, false},
        {long_a, 100, near_start, 100, false},
        {long_a, 100, just_after, 100, true},
        {short_a, 20, short_a, 20, true},
        {short_a, 20, short_a, 21, false},
        {short_a, 20, short_a + u"r", 20, false},
        {long_a.substr(0, 700), 600, long_a, 600, false},  // too short for the window: whole texts
    };
    for (const bool unicode : {false, true}) {
        auto list = NewLineList(unicode);
        for (const TCase& c : cases) {
            TDadezidanceEntry* a = LineOf(*list, c.a, c.ma);
            TDadezidanceEntry* b = LineOf(*list, c.b, c.mb);
            EXPECT_EQ(a->Duplicates(b, unicode), c.duplicates)
                << unicode << " " << c.a.size() << "/" << c.ma << " " << c.b.size() << "/" << c.mb;
        }
    }
}

TEST(LineText, CharactersAroundMidpoint) {
    auto list = NewLineList(true);
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyz0123456789";
    struct TCase {
        int16_t midpoint;
        int32_t n;
        std::u16string expected;
    } cases[] = {
        {20, 9, text.substr(15, 9)},  // from the 1-based index 16
        {2, 9, text.substr(0, 9)},    // start held to the first character
        {-30, 4, text.substr(0, 4)},
        {34, 9, text.substr(29)},     // fewer at the end
        {200, 4, u""},
    };
    for (const TCase& c : cases) {
        TDadezidanceEntry* e = LineOf(*list, text, c.midpoint);
        EXPECT_EQ(e->DadezidanceCharactersAroundMidpoint(c.n), c.expected) << c.midpoint;
    }
}

TEST(LineRank, MeanWordRankTable) {
    auto words = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
    // Alphabetical rows with their ranks.
    const std::vector<std::pair<std::u16string, int32_t>> rows = {
        {u"cat", 7}, {u"mat", 2}, {u"sat", 4}, {u"the", 1}};
    for (const auto& [w, rank] : rows) words->AddWord(w, 10);
    words->RankOrders().clear();
    for (int32_t i = 0; i < words->Count(); ++i) {
        const std::u16string w = words->Entry(i)->MainWordOnly(true);
        for (const auto& [rw, rank] : rows)
            if (rw == w) words->RankOrders().push_back(rank);
    }
    ASSERT_EQ(words->RankOrders().size(), 4u);
    const int32_t missing = 4 + 1000;
    struct TCase {
        std::u16string text;
        int32_t expected;
    } cases[] = {
        {u"the cat sat", 4},                // (1 + 7 + 4) / 3
        {u"The Cat sat", 4},                // capitalised words skipped
        {u"the, (cat)! 12", 4},             // punctuation stripped; "12" no word
        {u"the mat", 2},                    // 1.5 rounds to 2
        {u"the cat", 4},                    // 4.0
        {u"mat sat the cat mat", 3},        // 16 / 5 = 3.2
        {u"the sat", 2},                    // 2.5 rounds to even 2
        {u"cat mat", 4},                    // 4.5 rounds to even 4
        {u"the dog", (1 + missing) / 2},    // 502.5 -> 502
        {u"Only Capitals Here", 0},
        {u"", 0},
        {u"the\r\ncat", 4},
    };
    for (const TCase& c : cases) EXPECT_EQ(MeanWordRankOfText(c.text, words.get()), c.expected) << UTF8Encode(c.text);
    EXPECT_EQ(MeanWordRankOfText(u"the cat", nullptr), 1);

    auto list = NewLineList(true);
    TDadezidanceEntry* e = LineOf(*list, u"the cat sat", 4);
    EXPECT_EQ(e->MeanWordRankOfLine(), 1);
    list->reference = words.get();
    EXPECT_EQ(e->MeanWordRankOfLine(), 4);
}

// Adds a line of unit `number` of kind k, as the search does.
void AddLineOfUnit(TLineList& list, text_stats_type k, int32_t number) {
    TDadezidanceEntry* e = list.NewLine();
    e->fData.base.extras.number[k] = number;
    list.Add(e);
    MarkKwickerUnitEndsPending();
}

TEST(LineUnitEnds, OutOfFilledForTheUnitThatEnded) {
    auto list = NewLineList(true);
    InstallKwickerUnitEndProcs(list.get());
    const auto add = [&](int32_t sentence) { AddLineOfUnit(*list, sentence_stats, sentence); };
    add(1);
    add(1);
    HandleSentenceEndProc(1, 12);
    add(2);
    HandleSentenceEndProc(2, 30);
    HandleSentenceEndProc(3, 99);  // nothing pending: no line changes
    add(4);
    add(5);
    HandleSentenceEndProc(5, 8);
    const auto out_of = [&](int32_t i) {
        return static_cast<TDadezidanceEntry*>(list->GetADataEntry(i))->fData.base.extras.out_of[sentence_stats];
    };
    EXPECT_EQ(out_of(0), 12);
    EXPECT_EQ(out_of(1), 12);
    EXPECT_EQ(out_of(2), 30);
    EXPECT_EQ(out_of(3), 0);
    EXPECT_EQ(out_of(4), 8);
    // Lines taken out since the last end: the next end starts from there.
    list->Remove(4);
    list->Remove(3);
    KwickerLinesRemoved(3);
    add(6);
    HandleParagraphEndProc(0, 5);
    HandleSentenceEndProc(6, 3);
    EXPECT_EQ(out_of(3), 3);

    // The next text numbers its sentences from 1 again: its ends leave the
    // lines of the text before alone.
    InstallKwickerUnitEndProcs(list.get());
    add(1);
    HandleSentenceEndProc(1, 7);
    EXPECT_EQ(out_of(0), 12);
    EXPECT_EQ(out_of(1), 12);
    EXPECT_EQ(out_of(4), 7);
    RemoveKwickerUnitEndProcs();
    EXPECT_EQ(HandleSentenceEndProc, &DoNothingAtTextSectionEnd);
}

// A search that ends inside a unit (at a chunk's end) gives its lines the
// length so far; the unit's end, seen by a later search, gives every line of
// it its whole length, also the lines added since, wherever the list put
// them, and after lines before them were taken out.
TEST(LineUnitEnds, LinesOfAUnitLeftOpenGetItsWholeLength) {
    auto list = NewLineList(true);
    InstallKwickerUnitEndProcs(list.get());
    const auto add = [&](int32_t paragraph) { AddLineOfUnit(*list, paragraph_stats, paragraph); };
    const auto out_of = [&](int32_t i) {
        return static_cast<TDadezidanceEntry*>(list->GetADataEntry(i))->fData.base.extras.out_of[paragraph_stats];
    };
    // A first search word's lines: paragraph 3 ends, 4 is open at the end.
    add(3);
    HandleParagraphEndProc(3, 10);
    add(4);
    add(4);
    LeaveKwickerUnitOpen(paragraph_stats, 4, 25);
    // A second search word's lines over the same chunk.
    add(2);
    HandleParagraphEndProc(2, 7);
    HandleParagraphEndProc(3, 10);
    add(4);
    LeaveKwickerUnitOpen(paragraph_stats, 4, 25);
    EXPECT_EQ(out_of(1), 25);
    EXPECT_EQ(out_of(3), 7);
    EXPECT_EQ(out_of(4), 25);
    // The next chunk: a line before them taken out, one added, the end.
    list->Remove(0);
    KwickerLinesRemoved(0);
    add(4);
    HandleParagraphEndProc(4, 300);
    add(5);
    HandleParagraphEndProc(5, 2);
    EXPECT_EQ(out_of(0), 300);
    EXPECT_EQ(out_of(1), 300);
    EXPECT_EQ(out_of(2), 7);
    EXPECT_EQ(out_of(3), 300);
    EXPECT_EQ(out_of(4), 300);
    EXPECT_EQ(out_of(5), 2);
    // Paragraph 4 is done: an end of its number again changes nothing.
    HandleParagraphEndProc(4, 1);
    EXPECT_EQ(out_of(0), 300);
    RemoveKwickerUnitEndProcs();
}

}  // namespace

namespace {

TEST(LineText, ConvertedToUnicodeWithItsList) {
    auto list = NewLineList(false);
    TDadezidanceEntry* e = list->NewLine();
    e->fData.conc_line = e->NewEntryString(u"un caf\u00e9 cr\u00e8me");
    e->fData.TagContextSlot() = e->NewEntryString(u"<\u00e9>");
    list->Add(e);
    list->ConvertToUnicode();
    ASSERT_TRUE(list->OperatingInUnicode());
    EXPECT_EQ(e->LineText(), u"un caf\u00e9 cr\u00e8me");
    EXPECT_EQ(e->TagContextText(), u"<\u00e9>");
    EXPECT_EQ(e->WordLength(true), 13);
}

}  // namespace
