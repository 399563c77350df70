// Building the key-words database from saved key-word results (".kws" files
// and zip archives of them) and merging two databases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Prompts.h"
#include "platform/zip/ZipArchive.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/keywords/keywords_compute_fixture.h"

namespace cv {
namespace {

struct Row {
    std::u16string word;
    int32_t freq = 0;
    bool negative = false;
};

struct Expected {
    std::u16string word;
    std::vector<int32_t> texts, freqs;
};

class KeywordDatabaseBuild : public testing_support::KeywordsComputeFixture {
protected:
    void SetUp() override {
        KeywordsComputeFixture::SetUp();
        GetKeywordsDatabaseSettings(saved_db_);
        SetDatabase(2, 1);
    }
    void TearDown() override {
        SetKeywordsDatabaseSettings(saved_db_);
        KeywordsComputeFixture::TearDown();
    }
    void SetDatabase(int32_t min_texts, int32_t min_kws) {
        TKeyWord_Database_settings s = saved_db_;
        s.min_texts_for_database = min_texts;
        s.min_KWs_per_text = min_kws;
        SetKeywordsDatabaseSettings(s);
    }

    static std::unique_ptr<T_WholeKeywordsHolder> New(list_type type) {
        return std::make_unique<T_WholeKeywordsHolder>(type, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                                       TOnFileInformation{}, false, false, nullptr, nullptr);
    }
    // A key-word result of one text; `joined` rows go under the first row.
    static std::unique_ptr<T_WholeKeywordsHolder> Result(const std::u16string& text, const std::vector<Row>& rows,
                                                         int32_t max_wanted, const std::vector<Row>& joined = {}) {
        auto kw = New(lt_keyword_list);
        TKeyWordList& kws = *kw->fKWList;
        kws.Settings.max_wanted = max_wanted;
        TOne_text_stats_rec stats;
        stats.filename = text;
        kws.fKWStats->AddEntry(stats);
        for (const std::vector<Row>* part : {&rows, &joined})
            for (const Row& r : *part) {
                TKeyword_entry_rec d;
                d.f[0] = r.freq;
                d.f[1] = 1;
                d.LL = r.negative ? -5.0f : 5.0f;
                d.negative_score = r.negative;
                kws.AddKeyWord(r.word, d);
            }
        for (size_t j = 0; j < joined.size(); ++j)
            EXPECT_TRUE(kws.Join(0, static_cast<int32_t>(rows.size() + j), false));
        return kw;
    }
    void Save(const std::string& name, const std::u16string& text, const std::vector<Row>& rows,
              int32_t max_wanted = 100, const std::vector<Row>& joined = {}) {
        ASSERT_TRUE(Result(text, rows, max_wanted, joined)->SaveToFile(NameOf(name), 0, 0, 0)) << name;
    }
    // a: text 1; c: nothing positive; b: text 2; d: text 3.
    void SaveFourResults() {
        Save("a.kws", u"/t/a.txt", {{u"cat", 5}, {u"dog", 3}, {u"The", 2}, {u"fish", 1, true}}, 111, {{u"cats", 2}});
        Save("b.kws", u"/t/b.txt", {{u"cat", 4}, {u"the", 1}, {u"bird", 7}}, 222);
        Save("c.kws", u"/t/c.txt", {{u"dog", 8, true}}, 333);
        Save("d.kws", u"/t/d.txt", {{u"cat", 1}, {u"dog", 6}}, 444);
    }
    bool Build(T_WholeKeywordsHolder& kw, const std::vector<std::u16string>& names) {
        TStringList list;
        for (const auto& n : names) list.Add(n);
        return kw.ComputeKWDatabase(list);
    }
    static void ExpectRows(const TKWDBList& db, const std::vector<Expected>& expected, const std::string& what) {
        // A build ends by sorting on texts (ComputeAssociates), so rows are
        // matched by word; ties may fall in any order.
        ASSERT_EQ(db.Count(), static_cast<int32_t>(expected.size())) << what;
        for (const Expected& x : expected) {
            int32_t i = 0;
            while (i < db.Count() && db.BaseWord(db.Entry(i)->data.base_word_entry_number) != x.word) ++i;
            ASSERT_LT(i, db.Count()) << what << " " << std::string(x.word.begin(), x.word.end()) << " missing";
            const TKWDBEntry& e = *db.Entry(i);
            EXPECT_EQ(e.KWDB_file_numbers_1Based, x.texts) << what << " " << std::string(x.word.begin(), x.word.end());
            EXPECT_EQ(e.KW_freqs_0Based, x.freqs) << what;
            EXPECT_EQ(e.data.n_files, static_cast<int32_t>(x.texts.size())) << what;
            int32_t total = 0;
            for (int32_t f : x.freqs) total += f;
            EXPECT_EQ(e.data.overall_tokenfreq, total) << what;
        }
    }

    TKeyWord_Database_settings saved_db_;
};

TEST_F(KeywordDatabaseBuild, MinimumTextsBoundaryNegativeJoinedAndUnusedFiles) {
    SaveFourResults();
    const std::vector<Expected> all = {{u"The", {1}, {2}},
                                       {u"bird", {2}, {7}},
                                       {u"cat", {1, 2, 3}, {5, 4, 1}},
                                       {u"dog", {1, 3}, {3, 6}},
                                       {u"the", {2}, {1}}};
    struct Case {
        int32_t min_texts;
        std::vector<Expected> rows;
    };
    // 0 keeps what 1 keeps: no word without texts (no seed word) is a row.
    for (const Case& c : {Case{0, all}, Case{1, all}, Case{2, {all[2], all[3]}}, Case{3, {all[2]}}}) {
        const std::string what = "min texts " + std::to_string(c.min_texts);
        SetDatabase(c.min_texts, 1);
        auto kw = New(lt_KW_database_list);
        ASSERT_TRUE(Build(*kw, {NameOf("a.kws"), NameOf("c.kws"), NameOf("b.kws"), NameOf("d.kws")})) << what;
        const TKWDBList& db = *kw->fKWDBList;
        ExpectRows(db, c.rows, what);
        // The build's associates leave the rows on texts, descending, each row with its associate list.
        for (int32_t i = 0; i < db.Count(); ++i) {
            ASSERT_NE(db.Entry(i)->associates, nullptr) << what;
            if (i > 0) {
                EXPECT_GE(db.Entry(i - 1)->data.n_files, db.Entry(i)->data.n_files) << what << " row " << i;
            }
        }
        // c adds nothing: not counted, listed with -1.
        EXPECT_EQ(db.database_total_text_files, 3) << what;
        ASSERT_EQ(db.fStatsFileList->Count(), 3) << what;
        EXPECT_EQ(db.fStatsFileList->FullFilenameOfEntry(0), u"/t/a.txt") << what;
        EXPECT_EQ(db.fStatsFileList->FullFilenameOfEntry(2), u"/t/d.txt") << what;
        ASSERT_EQ(db.fComputeKWDBFiles.Count(), 1) << what;
        EXPECT_EQ(db.fComputeKWDBFiles[0], NameOf("c.kws")) << what;
        EXPECT_EQ(db.fComputeKWDBFiles.ObjectAsInt(0), -1) << what;
        // The first file used gives the settings.
        EXPECT_EQ(kw->fKWList->Settings.max_wanted, 111) << what;
        EXPECT_EQ(kw->fKWList->fKWStats.get(), db.fStatsFileList) << what;
    }
    SetDatabase(4, 1);
    auto kw = New(lt_KW_database_list);
    EXPECT_FALSE(Build(*kw, {NameOf("a.kws"), NameOf("b.kws"), NameOf("d.kws")}));
    EXPECT_EQ(kw->fKWDBList->Count(), 0);
}

TEST_F(KeywordDatabaseBuild, TooFewRowsMissingFilesAndASecondBuild) {
    SaveFourResults();
    // b has three rows, d two: with at least three per text, d is skipped
    // silently (and not listed), as is a missing file.
    SetDatabase(1, 3);
    auto kw = New(lt_KW_database_list);
    ASSERT_TRUE(Build(*kw, {NameOf("missing.kws"), NameOf("d.kws"), NameOf("b.kws")}));
    ExpectRows(*kw->fKWDBList, {{u"bird", {1}, {7}}, {u"cat", {1}, {4}}, {u"the", {1}, {1}}}, "first");
    EXPECT_EQ(kw->fKWDBList->fComputeKWDBFiles.Count(), 0);
    EXPECT_FALSE(Build(*kw, {}));

    // The build tree is made again: a second build starts afresh.
    SetDatabase(2, 1);
    ASSERT_TRUE(Build(*kw, {NameOf("a.kws"), NameOf("b.kws"), NameOf("d.kws")}));
    const TKWDBList& db = *kw->fKWDBList;
    ExpectRows(db, {{u"cat", {1, 2, 3}, {5, 4, 1}}, {u"dog", {1, 3}, {3, 6}}}, "second");
    EXPECT_EQ(db.database_total_text_files, 3);
    EXPECT_EQ(db.fStatsFileList->Count(), 3);
    EXPECT_EQ(db.BaseWords.Count(), 2);
}

TEST_F(KeywordDatabaseBuild, AfterAKeyWordRunTheKeyWordListTakesTheDatabasesStatistics) {
    SaveFourResults();
    SaveStudyAndReference();
    auto kw = NewKeywords();
    ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
    // The key-word run gave the key-word list the study's statistics list.
    ASSERT_NE(kw->fKWList->fKWStats.get(), kw->fKWDBList->fStatsFileList);
    ASSERT_TRUE(Build(*kw, {NameOf("a.kws"), NameOf("b.kws")}));
    const TKWDBList& db = *kw->fKWDBList;
    EXPECT_EQ(kw->fKWList->fKWStats.get(), db.fStatsFileList);
    EXPECT_EQ(db.fStatsFileList->Count(), 2);
    ExpectRows(db, {{u"cat", {1, 2}, {5, 4}}}, "after a run");
    // The registered result lists name the statistics list now held.
    bool registered = false;
    for (int32_t i = 0; i < kw->CVBaseLists().Count(); ++i)
        registered = registered || kw->CVBaseLists().Items(i) == db.fStatsFileList;
    EXPECT_TRUE(registered);
}

TEST_F(KeywordDatabaseBuild, ZipWithAForeignEntryWarnsAndSkipsTheRestOfThatArchive) {
    SaveFourResults();
    Save("e.kws", u"/t/e.txt", {{u"cat", 9}}, 555);
    SaveList("list.lst", {{"w.txt", "The cat sat."}});
    const std::u16string archive = NameOf("results.zip");
    {
        TZipArchive zip(archive, zmCreate);
        for (const char* name : {"a.kws", "e.kws", "list.lst", "b.kws"}) {
            TMemoryStream s;
            s.LoadFromFile(NameOf(name));
            s.SetPosition(0);
            const std::string n(name);
            ASSERT_GE(zip.AddFromStream(std::u16string(n.begin(), n.end()), s, 0), 0);
        }
        zip.Close();
    }
    SetDatabase(1, 2);
    TRecordingPrompts prompts;
    auto kw = New(lt_KW_database_list);
    ASSERT_TRUE(Build(*kw, {archive, NameOf("d.kws")}));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, u"list.lst: results of another tool");
    // a from the archive, then d; e has too few rows, b comes after the
    // foreign entry.
    const TKWDBList& db = *kw->fKWDBList;
    ExpectRows(db, {{u"The", {1}, {2}}, {u"cat", {1, 2}, {5, 1}}, {u"dog", {1, 2}, {3, 6}}}, "zip");
    ASSERT_EQ(db.fComputeKWDBFiles.Count(), 1);
    EXPECT_EQ(db.fComputeKWDBFiles[0], archive + u"/e.kws");
    EXPECT_EQ(db.fComputeKWDBFiles.ObjectAsInt(0), -1);
    EXPECT_EQ(kw->fKWList->Settings.max_wanted, 111);
}

TEST_F(KeywordDatabaseBuild, NotesNameAtMostFiveUnusedFiles) {
    const auto section = [](size_t marked) {
        auto kw = New(lt_KW_database_list);
        TStringList& files = kw->fKWDBList->fComputeKWDBFiles;
        files.AddObjectInt(u"used.kws", 0);  // carries no mark: not listed
        for (size_t i = 1; i <= marked; ++i) files.AddObjectInt(u"f" + std::u16string(1, u'0' + i) + u".kws", -1);
        kw->MainNotes().Clear();
        kw->AppendTextSettingsNotes();
        const std::u16string notes = kw->MainNotes().Text();
        const std::u16string from = u"\tnegative KWs excluded = True\r\n";
        const size_t a = notes.find(from) + from.size(), b = notes.find(u"\tminimum texts for database");
        return notes.substr(a, b - a);
    };
    const std::u16string tail = u"\t\t('save text file data' option lists details)\r\n";
    EXPECT_EQ(section(0), u"");
    EXPECT_EQ(section(5), u"\ttotal files not meeting settings requirements = 5\r\n"
                          u"\t\tf1.kws\r\n\t\tf2.kws\r\n\t\tf3.kws\r\n\t\tf4.kws\r\n\t\tf5.kws\r\n" + tail);
    EXPECT_EQ(section(6), u"\ttotal files not meeting settings requirements = 6\r\n"
                          u"\t\tf1.kws\r\n\t\tf2.kws\r\n\t\tf3.kws\r\n\t\tf4.kws\r\n\t\tetc.\r\n" + tail);
}

// A database by hand: its texts and rows (word, texts, frequencies).
void Fill(T_WholeKeywordsHolder& kw, const std::vector<std::u16string>& texts, const std::vector<Expected>& rows) {
    TKWDBList& db = *kw.fKWDBList;
    for (const auto& t : texts) {
        TOne_text_stats_rec s;
        s.filename = t;
        db.fStatsFileList->AddEntry(s);
    }
    db.database_total_text_files = static_cast<int32_t>(texts.size());
    for (const Expected& r : rows) {
        auto* e = new TKWDBEntry(&db, true);
        e->data.base_word_entry_number = db.BaseWords.Add(r.word);
        e->data.n_files = static_cast<int32_t>(r.texts.size());
        for (int32_t f : r.freqs) e->data.overall_tokenfreq += f;
        e->KWDB_file_numbers_1Based = r.texts;
        e->KW_freqs_0Based = r.freqs;
        e->associates = CreateList<TKWDBAssociateList>(&kw, &db);
        db.Add(e);
    }
}

TEST_F(KeywordDatabaseBuild, MergeJoinsExactWordsAndCountsASharedTextOnce) {
    auto a = New(lt_KW_database_list);
    auto b = New(lt_KW_database_list);
    Fill(*a, {u"/t/x.txt", u"/t/y.txt"}, {{u"cat", {1, 2}, {4, 6}}, {u"dog", {2}, {3}}, {u"The", {1}, {2}}});
    // b's texts: y (held by both) and z (new, text 3 once merged).
    Fill(*b, {u"/t/y.txt", u"/t/z.txt"}, {{u"bird", {1, 2}, {1, 1}}, {u"cat", {2, 1}, {5, 7}}, {u"the", {2}, {9}}});
    ASSERT_TRUE(a->MergeWith(b.get(), u"b.kdb"));
    const TKWDBList& db = *a->fKWDBList;
    EXPECT_EQ(db.database_total_text_files, 3);
    // cat: x, y (this database's frequency kept), z; "the" stays apart from "The".
    ExpectRows(db,
               {{u"cat", {1, 2, 3}, {4, 6, 5}},
                {u"dog", {2}, {3}},
                {u"The", {1}, {2}},
                {u"bird", {2, 3}, {1, 1}},
                {u"the", {3}, {9}}},
               "merged");
    EXPECT_EQ(db.BaseWords.Count(), 5);
    EXPECT_EQ(b->fKWDBList->Count(), 0);
    for (int32_t i = 0; i < db.Count(); ++i) EXPECT_EQ(db.Entry(i)->associates->fpatraoList, &db);
}

TEST_F(KeywordDatabaseBuild, MergeDropsRowsAndTextsThatNameNothing) {
    auto a = New(lt_KW_database_list);
    auto b = New(lt_KW_database_list);
    Fill(*a, {u"/t/x.txt"}, {{u"cat", {1}, {4}}});
    // b's dog names text 7 beside its one text; its fish names no base word.
    Fill(*b, {u"/t/y.txt"}, {{u"dog", {7, 1}, {5, 2}}, {u"fish", {1}, {1}}});
    b->fKWDBList->Entry(1)->data.base_word_entry_number = 99;
    ASSERT_TRUE(a->MergeWith(b.get(), u"b.kdb"));
    ExpectRows(*a->fKWDBList, {{u"cat", {1}, {4}}, {u"dog", {2}, {2}}}, "damaged other");
    EXPECT_EQ(a->fKWDBList->BaseWords.Count(), 2);
}

// After a key-word run the key-word list holds the study's statistics list,
// not the database's: the merge rebuilds the associates for the texts of the
// former (which sets how many texts a word must be in to be named while they
// are computed), while their strengths count the database's own texts.
TEST_F(KeywordDatabaseBuild, KeyWordMergeComputesAssociatesForTheKeyWordListsTexts) {
    TKeyWord_Database_settings s = saved_db_;
    s.min_texts_for_database = 2;
    s.association_statistic = MI_MI;
    SetKeywordsDatabaseSettings(s);
    auto [a, b] = TwoStudiesComputed();
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(a->fKWList->fKWStats.get(), a->fKWDBList->fStatsFileList);
    std::vector<std::u16string> texts;
    for (int32_t t = 1; t <= 600; ++t) texts.push_back(u"/t/" + IntToStr(t) + u".txt");
    Fill(*a, texts, {{u"cat", {1, 2, 3}, {1, 1, 1}}, {u"dog", {1, 2, 3}, {2, 2, 2}}});

    TProgressClass progress;
    TProgressClass* const saved_progress = std::exchange(GlobalProgress, &progress);
    progress.ProgressLongMessage(u"none named");
    const bool merged = a->MergeWith(b.get(), NameOf("study2.kws"));
    GlobalProgress = saved_progress;
    ASSERT_TRUE(merged);
    ASSERT_EQ(a->fKWList->fKWStats->Count(), 2);
    const TKWDBList& db = *a->fKWDBList;
    EXPECT_EQ(db.database_total_text_files, 600);
    // Over 2 texts a word in more than 2 is named; over 600 it would take 4.
    EXPECT_EQ(progress.LongMessage(), u"dog");

    ASSERT_EQ(db.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const TKWDBEntry& e = *db.Entry(i);
        ASSERT_EQ(e.associates->Count(), 1) << i;
        const TKWDBAssociate_rec& r = e.associates->Entry(0)->data;
        EXPECT_EQ(r.parent_base_word_entry_number, 1 - e.data.base_word_entry_number) << i;
        EXPECT_EQ(r.n_text_files, 3) << i;
        EXPECT_EQ(r.linked_file_numbers, (std::vector<int32_t>{1, 2, 3})) << i;
        EXPECT_NEAR(r.association_strength, std::log2(3.0 * 600 / (3 * 3)), 1e-4) << i;
    }
}

}  // namespace
}  // namespace cv
