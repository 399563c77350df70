// The word-list holder: whole runs over small corpora in several encodings,
// the results file, batch runs, message 1638 and comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/shared_chosen_files.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/win/Messages.h"
#include "suite/runtimepack2/Printutilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/results_holder_support.h"
#include "tests/support/keywords_holder_double.h"
#include "tests/support/temp_folder.h"
#include "tests/wordlists/word_list_holder_support.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::RowsOf;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class WordListHolderTest : public testing_support::WordListHolderFixture {
protected:
    // Four texts: Windows-1252, UTF-8 without and with a mark, UTF-16 LE.
    void WriteCorpus() {
        WriteFileBytes(PathOf("a.txt"), Ascii("The cat sat.\r\n"));
        WriteFileBytes(PathOf("b.txt"), Ascii("the caf\xC3\xA9\r\n"));
        WriteFileBytes(PathOf("c.txt"), Ascii("\xEF\xBB\xBFthe cat\r\n"));
        WriteFileBytes(PathOf("d.txt"), testing_support::MarkedUtf16Bytes(u"caf\u00E9 cat\r\n", false));
        WriteFileBytes(PathOf("e.txt"), Ascii("caf\xE9 sat\r\n"));
    }
    // A word list of a.txt, d.txt and e.txt made and saved as first.lst.
    std::unique_ptr<T_WholeWordlistHolder> SavedFirstList() {
        WriteCorpus();
        auto files = Files({"a.txt", "d.txt", "e.txt"});
        auto h = NewHolder();
        int32_t conversions = 0;
        EXPECT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        EXPECT_TRUE(h->SaveToFile(NameOf("first.lst"), 0, 0, 0));
        return h;
    }
    // The bytes a holder that read these bytes saves; nothing when the read
    // refused them.
    std::optional<Bytes> ReadAndSaved(const Bytes& bytes) {
        WriteFileBytes(PathOf("in.lst"), bytes);
        auto h = NewHolder();
        if (!h->ReadWholeFromFile(NameOf("in.lst"), tt_wordlist)) return std::nullopt;
        EXPECT_TRUE(h->SaveToFile(NameOf("out.lst"), 0, 0, 0));
        return ReadFileBytes(PathOf("out.lst"));
    }
};

TEST_F(WordListHolderTest, MixedEncodingsCountIntoOneListWithStatisticsAndMessages) {
    WriteCorpus();
    const Bytes marked_before = ReadFileBytes(PathOf("c.txt"));
    auto files = Files({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    global_own_HWnd = 77;
    TMessageRecorder recorder;
    auto h = NewHolder();
    int32_t conversions = -1;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(conversions, 0);
    // Upper-cased, in ordinal order; the 8-bit é of a.txt and e.txt meets
    // the UTF-8 and UTF-16 é.
    EXPECT_EQ(RowsOf(*h->fWLWords), (std::vector<std::string>{"CAF\xC3\x89 3 3", "CAT 3 3", "SAT 2 2", "THE 3 3"}));
    EXPECT_EQ(h->WordlistCounts.full_token_count, 11);
    EXPECT_EQ(h->WordlistCounts.entries_count, 4);
    ASSERT_EQ(h->fStats->Count(), 5);
    const std::vector<int32_t> tokens{3, 2, 2, 2, 2};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h->fStats->Entry(i)->fdata.base.overall_token_count, tokens[i]) << i;
        EXPECT_EQ(files->Files().Holder(i)->data.Words, tokens[i]) << i;
    }
    EXPECT_EQ(h->fStats->Overall_stats.base.overall_token_count, 11);
    EXPECT_EQ(h->fStats->Overall_stats.base.entries, 4);
    EXPECT_EQ(h->fStats->Overall_stats.base.text_info[0].n, 11);
    EXPECT_TRUE(files->GetKindOfFile(2).Contains(fc_UTF8));
    EXPECT_TRUE(files->GetKindOfFile(3).Contains(fc_16_bit));
    EXPECT_TRUE(files->GetKindOfFile(0).Contains(fc_8_bit));
    EXPECT_TRUE(NotesHave(*h, u"based on 5 files"));
    EXPECT_EQ(h->MainNotes()[0], list_type_as_string[lt_word_list]);

    // After each text: its index and the types so far.
    const std::vector<MSG> posted = recorder.Posted();
    ASSERT_EQ(posted.size(), 5u);
    const std::vector<LPARAM> types{3, 4, 4, 4, 4};
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].hwnd, HWND{77});
        EXPECT_EQ(posted[i].message, kWordlistTextDoneMessage);
        EXPECT_EQ(posted[i].wParam, WPARAM(i));
        EXPECT_EQ(posted[i].lParam, types[i]);
    }
    // Without a host's answer the marked UTF-8 text is read in memory only.
    EXPECT_EQ(ReadFileBytes(PathOf("c.txt")), marked_before);
    EXPECT_FALSE(fs::exists(PathOf("c.txt.original")));
}

TEST_F(WordListHolderTest, NoMessageWithoutARegisteredWindow) {
    WriteCorpus();
    for (HWND hwnd : {HWND{0}, kPlaceholderOwnWindow}) {
        auto files = Files({"a.txt", "b.txt"});
        global_own_HWnd = hwnd;
        TMessageRecorder recorder;
        auto h = NewHolder();
        int32_t conversions = 0;
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        EXPECT_TRUE(recorder.Posted().empty()) << hwnd;
        EXPECT_EQ(PendingMessageCount(0), 0u);
    }
}

TEST_F(WordListHolderTest, SavedListLoadsAndSavesAgainByteForByte) {
    auto h = SavedFirstList();
    ASSERT_FALSE(HasFailure());

    auto loaded = NewHolder();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("first.lst"), tt_wordlist));
    EXPECT_EQ(RowsOf(*loaded->fWLWords), RowsOf(*h->fWLWords));
    ASSERT_EQ(loaded->fStats->Count(), 3);
    EXPECT_EQ(loaded->fStats->Overall_stats.base.overall_token_count, 7);
    EXPECT_EQ(loaded->MainNotes().Text(), h->MainNotes().Text());
    EXPECT_EQ(loaded->WordlistSettings.maximumWordLength, 50);
    EXPECT_GE(loaded->fWLWords->VersionNumber(), 11);
    ASSERT_TRUE(loaded->SaveToFile(NameOf("second.lst"), 0, 0, 0));
    const Bytes first = ReadFileBytes(PathOf("first.lst")), second = ReadFileBytes(PathOf("second.lst"));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "at " << i;

    // A file cut inside the body reads false, without a crash.
    Bytes cut = ReadFileBytes(PathOf("first.lst"));
    for (size_t keep : {size_t{60}, size_t{600}, cut.size() / 2, cut.size() - 1}) {
        WriteFileBytes(PathOf("cut.lst"), Bytes(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(keep)));
        auto damaged = NewHolder();
        EXPECT_FALSE(damaged->ReadWholeFromFile(NameOf("cut.lst"), tt_wordlist)) << keep;
    }
}

TEST_F(WordListHolderTest, EachStoredBlockVersionReadsBackAsSavedOrIsRefused) {
    SavedFirstList();
    ASSERT_FALSE(HasFailure());
    testing_support::ExpectEachBlockVersionReadsBackAsSaved(ReadFileBytes(PathOf("first.lst")),
                                                            [&](const Bytes& b) { return ReadAndSaved(b); });
}

TEST_F(WordListHolderTest, ListsWithoutAKeyWordListReadBackAsSaved) {
    // Word lists of version 0: no key-word list is read, an empty one saved,
    // its statistics' basis 0 read as the settings' basis.
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    settings.tokenlimit = 1000;
    SetWordlistSettings(settings);
    for (const char* name : {"wordlist_kwlist_stats_tokenlimit_min.lst", "wordlist_kwlist_stats_tokenlimit_found.lst"}) {
        SCOPED_TRACE(name);
        const Bytes file = testing_support::RoundTripFixtureBytes(name);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(
            testing_support::ExpectReadBackAsSaved(file, [&](const Bytes& b) { return ReadAndSaved(b); }).has_value());
    }
}

TEST_F(WordListHolderTest, StatisticsRowsThatSortEqualKeepTheirOrder) {
    // Texts whose statistics sort alike: the sort after reading leaves them
    // in their stored order, so a saved list reads back as saved.
    const Bytes file = testing_support::RoundTripFixtureBytes("wordlist_stats_equal_rows.lst");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(
        testing_support::ExpectReadBackAsSaved(file, [&](const Bytes& b) { return ReadAndSaved(b); }).has_value());
}

// The body of a saved word list at its fixed places: behind the 57-byte head
// and the extra-stuff block (464 bytes and an empty parent name), the 24-byte
// settings at 525, the notes (count stored negative), the 3,028-byte text
// settings, the word-list layer (reserved byte, rows, frequency order) and,
// behind the base layer's formula and heading blocks (sized by their own
// writers) and stored-list information, the rows.
TEST_F(WordListHolderTest, SavedListBodyAtFixedOffsets) {
    WriteFileBytes(PathOf("a.txt"), Ascii("The cat sat. The cat. The\r\n"));
    auto files = Files({"a.txt"});
    auto h = NewHolder();
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    ASSERT_EQ(RowsOf(*h->fWLWords), (std::vector<std::string>{"CAT 2 1", "SAT 1 1", "THE 3 1"}));
    wordlist_settings_rec& w = h->WordlistSettings;
    w.tokenlimit = 1000;
    w.min_texts = 2;
    w.omit_untagged = true;
    w.spare_B = false;
    w.WL_original_entries = 123456;
    w.WL_entries = 654321;
    w.maximumWordFrequency = 7000000;
    w.case_sensitive = false;
    w.minimumWordFrequency = 3;
    w.minimumWordLength = 4;
    w.maximumWordLength = 50;
    h->MainNotes().Clear();
    h->MainNotes().Add(u"Word list");
    h->MainNotes().Add(u"golden");
    ASSERT_TRUE(h->SaveToFile(NameOf("golden.lst"), 0, 0, 0));
    const Bytes b = ReadFileBytes(PathOf("golden.lst"));
    auto i32 = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto i16 = [&](size_t at) {
        int16_t v = 0;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    };
    auto text = [&](size_t at, size_t n) { return std::string(reinterpret_cast<const char*>(b.data() + at), n); };
    ASSERT_GT(b.size(), 4000u);

    EXPECT_EQ(b[56], 9);        // the extra-stuff block follows the head
    EXPECT_EQ(i32(57 + 56), 3);  // its main-list count
    EXPECT_EQ(i32(521), 0);     // no parent file name

    // The word-list settings, field by field.
    EXPECT_EQ(i16(525), 1000);
    EXPECT_EQ(i16(527), 2);
    EXPECT_EQ(b[529], 1);
    EXPECT_EQ(b[530], 0);
    EXPECT_EQ(i32(533), 123456);
    EXPECT_EQ(i32(537), 654321);
    EXPECT_EQ(i32(541), 7000000);
    EXPECT_EQ(b[545], 0);
    EXPECT_EQ(b[546], 3);
    EXPECT_EQ(b[547], 4);
    EXPECT_EQ(b[548], 50);

    // The notes: minus the count, then each as a counted UTF-16 string.
    EXPECT_EQ(i32(549), -2);
    EXPECT_EQ(i32(553), 9);
    EXPECT_EQ(text(557, 18), std::string("W\0o\0r\0d\0 \0l\0i\0s\0t\0", 18));
    EXPECT_EQ(i32(575), 6);
    EXPECT_EQ(text(579, 12), std::string("g\0o\0l\0d\0e\0n\0", 12));

    // The text settings, whole, marked as the 32-bit layout.
    constexpr size_t kText = 591;
    EXPECT_EQ(b[kText + 2], 1);  // is_32_version
    EXPECT_EQ(i32(kText + 4), 0x0409);
    EXPECT_EQ(i16(kText + 46), 1252);
    EXPECT_EQ(b[kText + 1047], 1);  // numbers included
    EXPECT_EQ(i16(kText + 1048), u'<');
    EXPECT_EQ(i16(kText + 1060), u'>');
    EXPECT_EQ(i32(kText + 2704), INT32_MAX);
    EXPECT_EQ(std::memcmp(b.data() + kText, &h->TextSettings(), 3028), 0);

    // The word-list layer: a reserved 0, the rows, their frequency order.
    constexpr size_t kLayer = kText + 3028;
    EXPECT_EQ(b[kLayer], 0);
    EXPECT_EQ(i32(kLayer + 1), 3);
    EXPECT_EQ(i32(kLayer + 5), 2);  // THE
    EXPECT_EQ(i32(kLayer + 9), 0);  // CAT
    EXPECT_EQ(i32(kLayer + 13), 1);  // SAT

    // The base layer: formula and heading blocks, stored-list information
    // (entries at 12, three empty names at 20, the 212-byte overspill), the
    // end marker, the 104-byte sort settings, the 8-bit flag and a 0.
    TMemoryStream formulas, headings;
    h->fWLWords->ParseFormulaHandler()->SaveToStream(formulas);
    ASSERT_TRUE(h->fWLWords->GridHeadings()->SaveToStream(headings));
    const size_t info = kLayer + 17 + static_cast<size_t>(formulas.Size() + headings.Size());
    EXPECT_EQ(b[info + 8], 1);
    EXPECT_EQ(b[info + 10], 1);
    EXPECT_EQ(i32(info + 12), 3);
    EXPECT_EQ(text(info + 20, 3), std::string(3, '\0'));
    EXPECT_EQ(i32(info + 235), 6789);
    EXPECT_EQ(b[info + 343], 0);
    EXPECT_EQ(b[info + 344], 0);

    // The first row: n_files, f, dispersion, then word, prefix and suffix as
    // counted 8-bit strings, no private data and no joined rows.
    const size_t row = info + 345;
    EXPECT_EQ(i32(row), 1);
    EXPECT_EQ(i32(row + 4), 2);
    float dispersion = 0;
    std::memcpy(&dispersion, b.data() + row + 8, 4);
    EXPECT_EQ(dispersion, h->fWLWords->Entry(0)->data.dispersion);
    EXPECT_EQ(i32(row + 12), 3);
    EXPECT_EQ(text(row + 16, 3), "CAT");
    EXPECT_EQ(i32(row + 19), 0);
    EXPECT_EQ(i32(row + 23), 0);
    EXPECT_EQ(b[row + 27], 0);
    EXPECT_EQ(b[row + 28], 0);
    EXPECT_EQ(i32(row + 29), 1);  // the second row
    EXPECT_EQ(text(row + 45, 3), "SAT");
}

TEST_F(WordListHolderTest, NoTextsAnswersFalseWithTheProblemMessage) {
    auto files = Files({});
    auto h = NewHolder();
    int32_t conversions = 0;
    EXPECT_FALSE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    ASSERT_NE(GlobalProgress, nullptr);
    EXPECT_EQ(GlobalProgress->LongMessage(), u"problem making " + list_type_as_string[lt_word_list] + u" in ");
    EXPECT_FALSE(Global_Busy_Dont_Show_Data);
}

TEST_F(WordListHolderTest, PerTextBatchSavesOneListPerTextAndLeavesTheMainListEmpty) {
    WriteCorpus();
    auto files = Files({"a.txt", "b.txt", "e.txt"});
    BatchProcedures.BatchRootFolder = NameOf("batch");
    BatchProcedures.Zip_Too = false;
    BatchProcedures.BatchSavedResults.clear();
    auto h = NewHolder();
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, one_batchfile_holding_individual_data, conversions, lt_word_list));
    EXPECT_EQ(h->fWLWords->Count(), 0);
    EXPECT_EQ(h->fStats->Count(), 0);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"a.lst", {"CAT 1 1", "SAT 1 1", "THE 1 1"}},
        {"b.lst", {"CAF\xC3\x89 1 1", "THE 1 1"}},
        {"e.lst", {"CAF\xC3\x89 1 1", "SAT 1 1"}},
    };
    for (const auto& [name, rows] : expected) {
        auto loaded = NewHolder();
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("batch/" + name), tt_wordlist)) << name;
        EXPECT_EQ(RowsOf(*loaded->fWLWords), rows) << name;
        EXPECT_EQ(loaded->fStats->Count(), 1) << name;
        EXPECT_TRUE(NotesHave(*loaded, u"based on 3 files")) << name;
    }
}

// A per-folder batch without zipping saves one list per folder; after the
// texts the run adds its timing notes (the clock is set back two seconds at
// every yield, so the times are long enough to be noted) and finishes no list
// a second time.
TEST_F(WordListHolderTest, PerFolderBatchWithoutZippingEndsWithTheTimingNotes) {
    std::filesystem::create_directories(PathOf("f1"));
    std::filesystem::create_directories(PathOf("f2"));
    WriteFileBytes(PathOf("f1/a.txt"), Ascii("The cat sat.\r\n"));
    WriteFileBytes(PathOf("f1/b.txt"), Ascii("the cat\r\n"));
    WriteFileBytes(PathOf("f2/c.txt"), Ascii("a dog sat\r\n"));
    auto files = Files({"f1/a.txt", "f1/b.txt", "f2/c.txt"});
    BatchProcedures.BatchRootFolder = NameOf("batch");
    BatchProcedures.Zip_Too = false;
    BatchProcedures.BatchSavedResults.clear();
    AYieldProcessProc.code = [](void*) { Global_StartTime = Now() - 2.0 / 86400.0; };
    auto h = NewHolder();
    int32_t conversions = 0;
    const bool made = h->MakeWordlist(*files, folder_batchfiles_holding_folderfuls_of_data, conversions, lt_word_list);
    AYieldProcessProc = {};
    ASSERT_TRUE(made);
    EXPECT_EQ(h->fWLWords->Count(), 0);
    // The last folder's overall record as its list was finished (finishing it
    // again over the emptied statistics list would zero its word count).
    EXPECT_EQ(h->fStats->Overall_stats.base.overall_token_count, 3);
    EXPECT_EQ(h->fStats->Overall_stats.base.text_info[0].n, 3);
    const std::u16string took = u" (took 2 seconds)";
    EXPECT_TRUE(NotesHave(*h, u"\t" + list_type_as_string[lt_word_list] + took));
    EXPECT_TRUE(NotesHave(*h, u"\t" + list_type_as_string[lt_sorting] + took));
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"f1_files.lst", {"CAT 2 2", "SAT 1 1", "THE 2 2"}},
        {"f2_files.lst", {"A 1 1", "DOG 1 1", "SAT 1 1"}},
    };
    for (const auto& [name, rows] : expected) {
        auto loaded = NewHolder();
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("batch/" + name), tt_wordlist)) << name;
        EXPECT_EQ(RowsOf(*loaded->fWLWords), rows) << name;
        EXPECT_TRUE(NotesHave(*loaded, u"based on 3 files")) << name;
    }
}

TEST_F(WordListHolderTest, ComparisonTakesOverTheKeyWordListAndRestoresFastProcessing) {
    testing_support::TKeywordsScript script;
    script.rows = {{u"cat", 5, 1, 12.5f}, {u"dog", 1, 6, -3.0f}};
    script.wds_considered_for_Dice = {40, 50};
    script.DiceCoefficient = 0.25f;
    script.min_freq = 3;
    SetFastMinimalProcessing(false);
    auto h = NewHolder();
    {
        testing_support::TKeywordsDoubleRegistration registration(script);
        ASSERT_TRUE(h->ComparedWordlists(u"/x/study.lst", u"/y/reference.lst", true));
    }
    EXPECT_FALSE(GetFastMinimalProcessing());
    EXPECT_EQ(script.created, 1);
    EXPECT_EQ(script.destroyed, 1);
    EXPECT_EQ(script.study, (std::vector<std::u16string>{u"/x/study.lst"}));
    EXPECT_EQ(script.reference, u"/y/reference.lst");
    EXPECT_EQ(script.amount, KW_each_word_in_both);
    ASSERT_EQ(h->fKeywordsList->Count(), 2);
    EXPECT_EQ(h->fKeywordsList->Patrao, h.get());
    ASSERT_TRUE(h->fKeywordsList->fKWStats);
    EXPECT_EQ(h->fKeywordsList->fKWStats->Patrao, h.get());
    EXPECT_EQ(h->fKeywordsList->GridHeadings()->GetHeadingText(2), u"freq. in study");
    EXPECT_EQ(h->fKeywordsList->GridHeadings()->GetHeadingText(5), u"freq. in reference");
    bool registered = false;
    for (int32_t i = 0; i < h->CVBaseLists().Count(); ++i)
        registered = registered || h->CVBaseLists().Items(i) == h->fKeywordsList.get();
    EXPECT_TRUE(registered);
    const std::u16string last = h->MainNotes()[h->MainNotes().Count() - 1];
    EXPECT_NE(last.find(u"\tDice coefficient, based on 40 and 50 types of 3 or greater frequency = 0.250"),
              std::u16string::npos);
    // The list lives on with its new owner: its rows are still read.
    EXPECT_EQ(h->fKeywordsList->KeywordAsString(0).empty(), false);
    h.reset();

    // Fast processing that was on stays on; a failed computation leaves the
    // holder's own list.
    SetFastMinimalProcessing(true);
    script.answer = false;
    auto other = NewHolder();
    TKeyWordList* own = other->fKeywordsList.get();
    {
        testing_support::TKeywordsDoubleRegistration registration(script);
        EXPECT_FALSE(other->ComparedWordlists(u"s.lst", u"r.lst", false));
    }
    EXPECT_TRUE(GetFastMinimalProcessing());
    EXPECT_EQ(other->fKeywordsList.get(), own);
    SetFastMinimalProcessing(false);
}

TEST_F(WordListHolderTest, ComparisonWithoutAKeyWordsEngineFails) {
    auto h = NewHolder();
    EXPECT_FALSE(h->ComparedWordlists(u"s.lst", u"r.lst", false));
    EXPECT_FALSE(Global_Busy_Dont_Show_Data);
}

TEST_F(WordListHolderTest, WordlistOfKindAndRankOrders) {
    auto h = NewHolder();
    EXPECT_NE(h->GetWordlistOfKind(lt_wordlist_index_list), h->GetWordlistOfKind(lt_word_list));
    EXPECT_EQ(h->GetWordlistOfKind(lt_word_list), h->fWLWords.get());
    EXPECT_TRUE(h->ComputedRankOrdersOfWords());
    EXPECT_FALSE(h->OpenAnIndexAndLoadWords(u"x"));  // no such index
}

TEST_F(WordListHolderTest, WordColumnWidthFromTheSettingsInPrinterUnits) {
    uint8_t saved_printer[kPrinterInfoSize];
    GetPrinterInfo(saved_printer);
    const uint16_t saved_width = GetBaseHeadingsWidth(tt_wordlist);
    struct Case {
        TPrint_measurement_units units;
        uint16_t width;
        int16_t pixels;
    };
    // Inches and centimetres at 96 pixels per inch; printer dots as pixels.
    const Case cases[] = {{pmu_inches, 2, 192}, {pmu_centimetres, 254, 9600}, {pmu_print_dots, 150, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.units));
        TCVPrinter_rec printer;
        std::memcpy(&printer, saved_printer, sizeof printer);
        printer.units = c.units;
        uint8_t bytes[kPrinterInfoSize];
        std::memcpy(bytes, &printer, sizeof bytes);
        SetPrinterInfo(bytes);
        SetBaseHeadingsWidth(tt_wordlist, c.width);
        auto h = NewHolder();
        EXPECT_EQ(h->fWLWords->GridHeadings()->GetAGridHeading(1).pixel_width96, c.pixels);
        // A list type's reset keeps to the same rule.
        h->fWLWords->GridHeadings()->SetHeadingPixelWidth(1, 7);
        h->ResetListHeadings();
        EXPECT_EQ(h->fWLWords->GridHeadings()->GetAGridHeading(1).pixel_width96, c.pixels);
    }
    SetPrinterInfo(saved_printer);
    SetBaseHeadingsWidth(tt_wordlist, saved_width);
}

TEST_F(WordListHolderTest, ClusterListNotesOnlyWhenAsked) {
    auto h = NewHolder();
    h->cluster_note_settings = {3, 5, 0.25f, coll_stop_sentence, {4, 6}};
    h->MainNotes().Clear();
    h->AppendTextSettingsNotes();
    const std::u16string without = h->MainNotes().Text();
    EXPECT_EQ(without.find(u"clusters"), std::u16string::npos);
    EXPECT_EQ(without.find(u"collocate horizons"), std::u16string::npos);
    EXPECT_TRUE(NotesHave(*h, u"\tminimum word length = 1"));

    h->adding_cluster_wordlist_notes = true;
    h->MainNotes().Clear();
    h->AppendTextSettingsNotes();
    const int32_t n = h->MainNotes().Count();
    ASSERT_GE(n, 2);
    // One note of three lines, then the horizons.
    const std::u16string today = DateToStr(Date());
    EXPECT_EQ(h->MainNotes()[n - 2],
              u"\t3-5-word clusters (but excluding any based on words whose frequency was higher than 0.250 %)"
              u"\r\n\tStop at = stop at sentence break\r\n\tcomputed " +
                  today);
    EXPECT_EQ(h->MainNotes()[n - 1], u"\tcollocate horizons: L4 to R6");
    // A stop-at value out of range is noted as no limits.
    h->cluster_note_settings.stop_at = static_cast<Tcollocates_stop_at_type>(200);
    h->MainNotes().Clear();
    h->AppendTextSettingsNotes();
    EXPECT_NE(h->MainNotes().Text().find(u"Stop at = no limits"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
