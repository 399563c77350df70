// The word-list holder end to end over tiny corpora: texts in Windows-1251,
// UTF-16 big-endian and inside a zip archive, tagged words, XML sentences and
// paragraphs, conversion of marked UTF-8 texts on disk, and batch runs around
// the size of a batch sub-folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Prompts.h"
#include "platform/zip/ZipArchive.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::MarkedUtf16Bytes;
using testing_support::ReadFileBytes;
using testing_support::RowsOf;
using testing_support::WriteFileBytes;

class WordListHolderCorpus : public testing_support::WordListHolderFixture {
protected:
    // Reads the current text settings, changes only the locale id and the Windows code page, and
    // writes them back, so every other setting stays as the fixture left it. Each encoding case
    // calls it before its text is read.
    void SetLanguage(LCID lcid, uint16_t code_page) {
        textsett_rec32 t;
        GetTextSettings(t);
        t.language_info.lcid = lcid;
        t.language_info.win_codepage = code_page;
        SetTextSettings(t);
    }

    // n tiny texts in "in" and a batch into "out", archived, each result
    // deleted once archived; staging: the folder sections are zipped from.
    std::unique_ptr<TSharedChosenFilesClass> BatchOf(int32_t n, const std::u16string& staging) {
        // Both folders are emptied before being made again, so texts or results left by the
        // previous n cannot change the entry counts checked later.
        fs::remove_all(PathOf("in"));
        fs::remove_all(PathOf("out"));
        fs::create_directories(PathOf("in"));
        fs::create_directories(PathOf("out"));
        std::vector<std::string> names;
        // Names run from t1000 upward, so each has four digits and string order matches text
        // order, which the sorted archive check relies on. Odd i get the one-word text "cat" and
        // even i get "dog cat".
        for (int32_t i = 0; i < n; ++i) {
            names.push_back("in/t" + std::to_string(1000 + i) + ".txt");
            WriteFileBytes(PathOf(names.back()), Ascii(i % 2 ? "cat\n" : "dog cat\n"));
        }
        // Every batch field is reset before the four used here are set, so saved results or
        // options from an earlier loop pass do not carry over.
        BatchProcedures = TBatchProceduresRec{};
        BatchProcedures.BatchRootFolder = NameOf("out");
        BatchProcedures.BatchRootCopyTo = staging;
        BatchProcedures.Zip_Too = true;
        BatchProcedures.Delete_Results_After_Zipping = true;
        return Files(names);
    }

    // Saves the list, loads it into a new holder, and saves that again: the
    // two files must be the same bytes and the rows the same.
    void ExpectRoundTrip(T_WholeWordlistHolder& h, TTextTagHandler* tags = nullptr) {
        // The reload uses the same tag handler as the source holder, so tagged rows parse back
        // into the same rows.
        ASSERT_TRUE(h.SaveToFile(NameOf("first.lst"), 0, 0, 0));
        testing_support::KeepAsFuzzSeed(PathOf("first.lst"), ".lst");
        auto loaded = NewHolder(tags);
        ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("first.lst"), tt_wordlist));
        EXPECT_EQ(RowsOf(*loaded->fWLWords), RowsOf(*h.fWLWords));
        EXPECT_EQ(loaded->fStats->Count(), h.fStats->Count());
        ASSERT_TRUE(loaded->SaveToFile(NameOf("second.lst"), 0, 0, 0));
        const Bytes first = ReadFileBytes(PathOf("first.lst")), second = ReadFileBytes(PathOf("second.lst"));
        // Sizes are asserted first, so the mismatch scan never reads past the end of second. On a
        // difference, the message gives the byte offset.
        ASSERT_EQ(second.size(), first.size());
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
        EXPECT_TRUE(diff.first == first.end()) << "first difference at " << (diff.first - first.begin());
    }
};

TEST_F(WordListHolderCorpus, OneTextInEachEncodingGivesItsRowsAndSurvivesTheResultsFile) {
    // A case fixes the language, the raw bytes, whether they are zipped, the expected rows as
    // "WORD frequency texts" in UTF-8, the token count and the file kind the chooser must detect.
    // For example, in the utf16be case cat and Cat fold into "CAT 2 1" in a text of 3 tokens.
    struct Case {
        const char* name;
        LCID lcid;
        uint16_t code_page;
        Bytes bytes;
        bool zipped;
        std::vector<std::string> rows;
        int32_t tokens;
        TFileContentsTypes kind;
    };
    const Case cases[] = {
        // "Съешь же ещё же" in Windows-1251: upper-cased in that code page,
        // rows in its byte order (Ё is A8, before А to Я).
        {"cp1251", 0x0419, 1251, Ascii("\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xE6\xE5\r\n"), false,
         {"\xD0\x95\xD0\xA9\xD0\x81 1 1", "\xD0\x96\xD0\x95 2 1",
          "\xD0\xA1\xD0\xAA\xD0\x95\xD0\xA8\xD0\xAC 1 1"},
         4, fc_8_bit},
        {"utf16be", 0x0409, 1252, MarkedUtf16Bytes(u"\u03A9\u03BC\u03AD\u03B3\u03B1 cat Cat\r\n", true), false,
         {"CAT 2 1", "\xCE\xA9\xCE\x9C\xCE\x88\xCE\x93\xCE\x91 1 1"}, 3, fc_16_bit},
        {"zipped", 0x0409, 1252, Ascii("dog cat dog\r\n"), true, {"CAT 1 1", "DOG 2 1"}, 3, fc_Zip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLanguage(c.lcid, c.code_page);
        fs::remove_all(PathOf("in"));
        fs::create_directories(PathOf("in"));
        std::unique_ptr<TSharedChosenFilesClass> files;
        // The zipped case writes only an archive holding inner/t.txt. A count of exactly 1 from
        // the folder scan shows that the text inside the archive is found as a file.
        if (c.zipped) {
            TZipArchive zip(NameOf("in/texts.zip"), zmCreate);
            zip.AddFromMemory(u"inner/t.txt", c.bytes.data(), static_cast<int64_t>(c.bytes.size()), 45000.0);
            zip.Close();
            files = std::make_unique<TSharedChosenFilesClass>(false, TNotifyEvent{}, tt_wordlist);
            ASSERT_EQ(files->AddedFolderContents(NameOf("in") + u"/", u"*.txt", true, true), 1);
        } else {
            WriteFileBytes(PathOf("in/t.txt"), c.bytes);
            files = Files({"in/t.txt"});
        }
        auto h = NewHolder();
        // Starting at -1 means the check below proves MakeWordlist writes 0 rather than leaving
        // the value alone.
        int32_t conversions = -1;
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        EXPECT_EQ(conversions, 0);
        EXPECT_EQ(RowsOf(*h->fWLWords), c.rows);
        ASSERT_EQ(h->fStats->Count(), 1);
        // The same token count must appear in the per-text statistics, the overall statistics and
        // the chooser's Words field, and the overall entries must equal the number of rows.
        EXPECT_EQ(h->fStats->Entry(0)->fdata.base.overall_token_count, c.tokens);
        EXPECT_EQ(h->fStats->Overall_stats.base.overall_token_count, c.tokens);
        EXPECT_EQ(h->fStats->Overall_stats.base.entries, static_cast<int32_t>(c.rows.size()));
        EXPECT_EQ(files->Files().Holder(0)->data.Words, c.tokens);
        EXPECT_TRUE(files->GetKindOfFile(0).Contains(c.kind));
        EXPECT_TRUE(NotesHave(*h, u"based on 1 files"));
        EXPECT_EQ(h->dudfiles->Count(), 0);
        // The round trip runs inside the loop, so the rows from each encoding must also survive a
        // save and reload.
        ExpectRoundTrip(*h);
    }
}

TEST_F(WordListHolderCorpus, TaggedWordsKeepTheirTagsThroughTheResultsFile) {
    // Only <N> and <V> are kept, so rows read "tag|WORD" and the untagged "and" has no prefix.
    // <N>dog occurs twice in a.txt only, giving "2 1", and <N>cat occurs once in each file, giving
    // "2 2". The 7 tokens are 5 from a.txt plus 2 from b.txt.
    SaveKeepTags({u"<N>", u"<V>"});
    SetTagsWanted(true);
    TTextTagHandler tags(testing_support::kTagTestLocale, 1252);
    tags.LoadFromSwapFile();
    WriteFileBytes(PathOf("a.txt"), Ascii("<N>dog <V>barks and <N>cat <N>dog\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("<N>cat <V>sat\r\n"));
    // In file-name order, as a loaded list keeps its statistics rows.
    auto files = Files({"a.txt", "b.txt"});
    auto h = NewHolder(&tags);
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(RowsOf(*h->fWLWords), (std::vector<std::string>{"AND 1 1", "<V>|BARKS 1 1", "<N>|CAT 2 2",
                                                             "<N>|DOG 2 1", "<V>|SAT 1 1"}));
    EXPECT_EQ(h->WordlistCounts.full_token_count, 7);
    EXPECT_TRUE(h->fWLWords->StoredListInfo->data.has_affixes);
    ExpectRoundTrip(*h, &tags);
}

TEST_F(WordListHolderCorpus, XmlSentencesAndParagraphsGiveTheSegmentStatistics) {
    textsett_rec32 t;
    GetTextSettings(t);
    const std::pair<text_segments_type, std::u16string> markers[] = {
        {ts_start_of_sentence, u"<s>"}, {ts_end_of_sentence, u"</s>"},
        {ts_start_of_paragraph, u"<p>"}, {ts_end_of_paragraph, u"</p>"}};
    // The four markers are set on one settings record and written once afterward.
    for (const auto& [kind, marker] : markers) {
        text_segment_rec seg;
        std::copy(marker.begin(), marker.end(), seg.marker);
        t.standard_markers.Set(kind, seg);
    }
    SetTextSettings(t);
    TTextTagHandler tags(testing_support::kTagTestLocale, 1252);
    // This runs after SetTextSettings, so the handler loads the markers just set.
    tags.LoadCurrentTextMarkers();
    // Sentences of 3, 5 and 1 words; paragraphs of 8 and 1 words.
    WriteFileBytes(PathOf("t.xml"),
                   Ascii("<text><p><s>The cat sat.</s><s>A dog ran far away.</s></p>\r\n"
                         "<p><s>Yes.</s></p></text>\r\n"));
    auto files = Files({"t.xml"});
    auto h = NewHolder(&tags);
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    // The 9 tokens are 3+5+1, and all nine words are different once upper-cased, so there are 9
    // rows as well.
    EXPECT_EQ(h->WordlistCounts.full_token_count, 9);
    EXPECT_EQ(h->fWLWords->Count(), 9);  // no row for a marker or the other tags
    ASSERT_EQ(h->fStats->Count(), 1);
    // The per-text and overall records are both checked, and with a single text they must agree.
    // Index 1 holds sentences and index 2 holds paragraphs.
    for (const TOne_text_stats_rec* stats : {&h->fStats->Entry(0)->fdata, &h->fStats->Overall_stats}) {
        const text_stats_rec& sentences = stats->base.text_info[1];
        const text_stats_rec& paragraphs = stats->base.text_info[2];
        // Mean (3+5+1)/3 = 3. The squared deviations 0+4+4 = 8 over n-1 = 2 give 4, whose root is
        // 2. The paragraph mean is (8+1)/2 = 4.5.
        EXPECT_EQ(sentences.n, 3);
        EXPECT_NEAR(sentences.mean, 3.0, 1e-6);
        EXPECT_NEAR(sentences.std_dev, 2.0, 1e-4);  // sample deviation of 3, 5, 1
        EXPECT_EQ(paragraphs.n, 2);
        EXPECT_NEAR(paragraphs.mean, 4.5, 1e-6);
    }
    ExpectRoundTrip(*h, &tags);
}

// ---- conversion on disk ----

class WordListHolderConversion : public WordListHolderCorpus {
protected:
    // The options are saved before their bits are added, without clearing any others, so TearDown
    // can restore them for later tests.
    void SetUp() override {
        WordListHolderCorpus::SetUp();
        saved_options_ = GetConvertTextFileOptions();
        SetConvertTextFileOptions(static_cast<uint8_t>(saved_options_ | 8 | 4));  // ask, and ask each time
    }
    void TearDown() override {
        SetConvertTextFileOptions(saved_options_);
        WordListHolderCorpus::TearDown();
    }
    uint8_t saved_options_ = 0;
};

TEST_F(WordListHolderConversion, ConvertedOnceWhenTheHostSaysYesAndTheOriginalKept) {
    // The text starts with the UTF-8 byte order mark. café, cat, café becomes "CAFÉ 2 1" and "CAT
    // 1 1".
    const Bytes marked = Ascii("\xEF\xBB\xBF" "caf\xC3\xA9 cat caf\xC3\xA9\r\n");
    WriteFileBytes(PathOf("u.txt"), marked);
    TRecordingPrompts prompts;
    // Two yes answers are queued. shown staying at one, with a spare answer left over, shows that
    // only one question was asked.
    prompts.answers = {mrYes, mrYes};
    auto files = Files({"u.txt"});
    auto h = NewHolder();
    int32_t conversions = 0;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(RowsOf(*h->fWLWords), (std::vector<std::string>{"CAF\xC3\x89 2 1", "CAT 1 1"}));
    // The marked original is kept beside the text under a .original suffix, and the text itself is
    // rewritten as the marked UTF-16 bytes the helper builds with false.
    EXPECT_EQ(ReadFileBytes(PathOf("u.txt.original")), marked);
    EXPECT_EQ(ReadFileBytes(PathOf("u.txt")), MarkedUtf16Bytes(u"caf\u00E9 cat caf\u00E9\r\n", false));
    EXPECT_EQ(h->dudfiles->Count(), 0);

    // Read again: the text is UTF-16 now and nothing is asked.
    auto again = NewHolder();
    // conversions is 1 going into this call, so expecting 0 shows the call resets it.
    ASSERT_TRUE(again->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(RowsOf(*again->fWLWords), RowsOf(*h->fWLWords));
}

// Three yes answers are queued, but only one prompt may appear. good.txt has no mark, so it is
// never asked about, and bad.txt is asked once.
TEST_F(WordListHolderConversion, AFailedConversionMakesTheTextADudWithoutAskingAgain) {
    // Malformed UTF-8 after the mark cannot be converted exactly.
    const Bytes broken = Ascii("\xEF\xBB\xBF" "caf\xC3 cat\r\n");
    WriteFileBytes(PathOf("bad.txt"), broken);
    WriteFileBytes(PathOf("good.txt"), Ascii("dog\r\n"));
    TRecordingPrompts prompts;
    prompts.answers = {mrYes, mrYes, mrYes};
    auto files = Files({"bad.txt", "good.txt"});
    auto h = NewHolder();
    int32_t conversions = 0;
    // The run still succeeds. bad.txt goes to the dud list, only good.txt gives a row, and bad.txt
    // is left byte for byte with no .original beside it.
    EXPECT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(prompts.shown.size(), 1u);
    ASSERT_EQ(h->dudfiles->Count(), 1);
    EXPECT_EQ((*h->dudfiles)[0], NameOf("bad.txt"));
    EXPECT_EQ(RowsOf(*h->fWLWords), (std::vector<std::string>{"DOG 1 1"}));
    EXPECT_EQ(ReadFileBytes(PathOf("bad.txt")), broken);
    EXPECT_FALSE(fs::exists(PathOf("bad.txt.original")));
}

// ---- batches ----

TEST_F(WordListHolderCorpus, BatchesAroundASubFolderFullArchiveExactlyTheirResults) {
    const std::string comment = "Corv Batch file .lst";
    // The three counts sit around the sub-folder size that the test name refers to.
    for (const int32_t n : {511, 512, 513}) {
        SCOPED_TRACE(n);
        const Bytes unrelated = Ascii("not a result");
        auto files = BatchOf(n, NameOf("copies"));
        // This file is written after BatchOf has emptied out, so the final listing proves that
        // deletion after zipping touches only batch results.
        WriteFileBytes(PathOf("out/unrelated.lst"), unrelated);
        auto h = NewHolder();
        int32_t conversions = 0;
        // In this mode the results go to files, so the holder keeps no rows and no saved results.
        ASSERT_TRUE(h->MakeWordlist(*files, one_batchfile_holding_individual_data, conversions, lt_word_list));
        EXPECT_EQ(h->fWLWords->Count(), 0);
        EXPECT_TRUE(BatchProcedures.BatchSavedResults.empty());

        TZipArchive zip(NameOf("out/out.zip"), zmRead);
        EXPECT_EQ(UTF8Encode(zip.Comment()), comment);
        ASSERT_EQ(zip.EntryCount(), n);
        std::vector<std::u16string> stored;
        for (int64_t i = 0; i < zip.EntryCount(); ++i) stored.push_back(zip.Entry(i).name);
        // Names are sorted because the order of entries in the archive is not checked.
        std::sort(stored.begin(), stored.end());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(stored[static_cast<size_t>(i)], u"t" + IntToStr(1000 + i) + u".lst") << i;
        // Each entry is a whole list of its own text.
        for (const int64_t i : {int64_t{0}, zip.EntryCount() - 1}) {
            const std::string bytes = zip.ExtractToString(i);
            WriteFileBytes(PathOf("entry.lst"), Bytes(bytes.begin(), bytes.end()));
            auto loaded = NewHolder();
            ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("entry.lst"), tt_wordlist));
            EXPECT_EQ(loaded->fStats->Count(), 1);
            EXPECT_GE(loaded->fWLWords->Count(), 1);
        }
        // Only the unrelated file and the archive are left.
        EXPECT_EQ(ReadFileBytes(PathOf("out/unrelated.lst")), unrelated);
        std::vector<std::string> left;
        // The walk is recursive, so a leftover sub-folder or any file inside one also shows up in
        // the listing.
        for (const auto& e : fs::recursive_directory_iterator(PathOf("out")))
            left.push_back(fs::relative(e.path(), PathOf("out")).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"out.zip", "unrelated.lst"}));
    }
}

TEST_F(WordListHolderCorpus, ABatchInSubFoldersWithoutAStagingFolderFailsAndKeepsItsResults) {
    // With an empty staging path, the 512-text batch must fail, write no archive, and leave all
    // 512 .lst results in place. They are counted recursively because they may sit in sub-folders.
    auto files = BatchOf(512, u"");
    auto h = NewHolder();
    int32_t conversions = 0;
    EXPECT_FALSE(h->MakeWordlist(*files, one_batchfile_holding_individual_data, conversions, lt_word_list));
    EXPECT_FALSE(fs::exists(PathOf("out/out.zip")));
    int32_t kept = 0;
    for (const auto& e : fs::recursive_directory_iterator(PathOf("out")))
        if (e.path().extension() == ".lst") ++kept;
    EXPECT_EQ(kept, 512);
}

}  // namespace
}  // namespace cv
