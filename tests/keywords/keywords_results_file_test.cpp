// The key-words results files: a ".kws" key-word result and a ".kdb"
// database saved, read and saved again; the settings block; truncated files;
// the key-word list as text.
#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/strings/WinGenOk.h"
#include "tests/corpus/results_holder_support.h"
#include "tests/keywords/keywords_compute_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::Int32At;
using testing_support::LoadBytes;
using testing_support::PutInt32At;
using testing_support::ReadFileBytes;
using testing_support::StreamBytes;
using testing_support::WriteFileBytes;

// Adds to the compute fixture the makers of a filled key-word result and database, the
// save-and-read helpers, and read_ok, which ReadBack sets.
class KeywordsResultsFile : public testing_support::KeywordsComputeFixture {
protected:
    // Key words of the study list against the reference, with plot, link and
    // cluster rows made by hand.
    std::unique_ptr<T_WholeKeywordsHolder> FilledKeyWords() {
        SaveStudyAndReference();
        auto kw = NewKeywords();
        EXPECT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
        TKWPlotList& plots = *kw->fPlots;
        // Two plot rows: CAT with keyness 3.5 and 2 hits at positions 1 and 2, MAT with keyness
        // 2.5 and 1 hit at position 1, both in a file of 11 words split into 4 divisions.
        for (int32_t i = 0; i < 2; ++i) {
            auto* row = new TKWPlotEntry(&plots, true);
            row->w = i == 0 ? u"CAT" : u"MAT";
            row->data.plot_keyness = 3.5f - static_cast<float>(i);
            row->data.divisions = 4;
            row->data.words_in_file = 11;
            row->data.hits = 2 - i;
            row->data.wd_entry_number = i + 1;
            row->plot_positions = std::make_unique<TGeneralPlotDataList>(11, 4);
            for (int32_t h = 0; h < row->data.hits; ++h) row->plot_positions->AddHit(static_cast<uint32_t>(h + 1));
            plots.Add(row);
        }
        // The list-level word count matches the rows' words_in_file; it is saved as the last four
        // bytes of a ".kws" file.
        plots.words_in_file = 11;
        auto* link = new TKWLinkEntry(kw->fKWLinks.get(), true);
        link->data.hits = 2;
        link->data.w = u"CAT";
        link->data.linked_words_info = {{2, 1}};
        kw->fKWLinks->Add(link);
        AddCluster(*kw, u"CAT MAT", 1);
        // As the plot and link computations leave them.
        kw->fKWList->Settings.plot_computed = true;
        kw->fKWList->Settings.links_computed = true;
        return kw;
    }
    // Appends one cluster row with the given text and frequency to the holder's cluster list.
    static void AddCluster(T_WholeKeywordsHolder& kw, const std::u16string& text, int32_t freq) {
        auto* cluster = new TKWLinkClusterEntry(kw.fClusterList.get(), true);
        cluster->data.cluster = text;
        cluster->data.freq = freq;
        kw.fClusterList->Add(cluster);
    }

    // A database of three words in two texts, with related clusters and
    // associates.
    std::unique_ptr<T_WholeKeywordsHolder> FilledDatabase() {
        auto kw = std::make_unique<T_WholeKeywordsHolder>(lt_KW_database_list, TGetCentreOfMainFormEvent{},
                                                          TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                          false, nullptr, nullptr);
        TKWDBList& db = *kw->fKWDBList;
        // The base words get the indices 0, 1 and 2, which the rows below refer to by number.
        for (const char16_t* w : {u"cat", u"cat food", u"dog"}) db.BaseWords.Add(w);
        db.database_total_text_files = 2;
        // As reading finds them from the one related cluster below.
        db.fSettings.related_clusters = 1;
        db.fSettings.show_related_clusters = true;
        struct Row {
            int32_t word;
            std::vector<int32_t> texts, freqs;
        };
        // Rows per base word: "cat" in texts 1 and 2 with 4 and 6 hits, "cat food" in text 2 with
        // 1, "dog" in text 1 with 3; overall_tokenfreq starts at 0 and sums the freqs, giving 10,
        // 1 and 3.
        for (const Row& r : {Row{0, {1, 2}, {4, 6}}, Row{1, {2}, {1}}, Row{2, {1}, {3}}}) {
            auto* e = new TKWDBEntry(&db, true);
            e->data = {r.word, static_cast<int32_t>(r.texts.size()), 0};
            for (int32_t f : r.freqs) e->data.overall_tokenfreq += f;
            e->KWDB_file_numbers_1Based = r.texts;
            e->KW_freqs_0Based = r.freqs;
            e->associates = CreateList<TKWDBAssociateList>(kw.get(), &db);
            // Only "cat" gets a related cluster ("cat food") and one associate, which points at
            // base word 2 ("dog") with strength 0.75 in text 1.
            if (r.word == 0) {
                e->related_clusters->Add(u"cat food");
                auto* a = new TKWDBAssociateEntry(e->associates.get(), false);
                a->data.parent_base_word_entry_number = 2;
                a->data.n_text_files = 1;
                a->data.association_strength = 0.75f;
                a->data.linked_file_numbers = {1};
                e->associates->Add(a);
            }
            db.Add(e);
        }
        return kw;
    }

    // The bytes of the holder saved as name, read into a new holder of the
    // same kind and saved again.
    Bytes SavedBytes(T_WholeKeywordsHolder& kw, const std::string& name) {
        // Saves with all three numeric arguments 0 and returns the file's bytes as written.
        EXPECT_TRUE(kw.SaveToFile(NameOf(name), 0, 0, 0)) << name;
        return ReadFileBytes(PathOf(name));
    }
    std::unique_ptr<T_WholeKeywordsHolder> ReadBack(const std::string& name, list_type type = lt_keyword_list) {
        // The holder is returned even when the read fails; callers must check read_ok.
        auto back = std::make_unique<T_WholeKeywordsHolder>(type, TGetCentreOfMainFormEvent{},
                                                            TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                            false, nullptr, nullptr);
        read_ok = back->ReadWholeFromFile(NameOf(name), tt_keywords);
        return back;
    }

    // Where each block of a ".kws" file ends: head, extra-stuff block,
    // settings, colours, notes, text settings, key-word list, clusters,
    // plots, links, words_in_file. Checks that the blocks make the saved file.
    std::vector<int64_t> KwsBlockEnds(T_WholeKeywordsHolder& kw, const Bytes& file, const std::string& name) {
        // Repeats the save's steps onto a memory stream in the file's order and records the stream
        // position after each, giving 11 block ends; the final comparison with the saved file
        // fails if the save writes its blocks in another order or form.
        TMemoryStream s;
        std::vector<int64_t> ends;
        auto mark = [&](bool ok) {
            EXPECT_TRUE(ok);
            ends.push_back(s.Position());
        };
        mark(kw.StartSaveToFile(s, NameOf(name), 0, 0, 0));
        // The main list count is set before the holder's base block is written, so that block's
        // bytes match the file's.
        kw.SetCorvaneHolderMainListCount(kw.fKWList->Count());
        mark(kw.TCorvaneholder::SaveToStream(s));
        // A copy is passed, since the stored max_wanted differs from the holder's value.
        CV_keywords_settings_type32 settings = kw.fKWList->Settings;
        mark(kw.KWSettingsSaved(s, settings));
        mark(kw.SavedColours(s));
        mark(kw.MainNotes().SaveToStream(s));
        mark(kw.SavedTextSettings(s));
        mark(kw.fKWList->SaveToStream(s));
        mark(kw.fClusterList->SaveToStream(s));
        mark(kw.fPlots->SaveToStream(s));
        mark(kw.fKWLinks->SaveToStream(s));
        // words_in_file is written as four raw bytes, the last of the file's blocks.
        mark(s.Write(&kw.fPlots->words_in_file, 4) == 4);
        EXPECT_EQ(StreamBytes(s), file);
        return ends;
    }

    // The bytes a holder of the type that read these bytes saves (as "out" +
    // ext); nothing when the read refused them. compute: the database's
    // related clusters and associates are computed again before the save.
    std::optional<Bytes> ReadAndSaved(const Bytes& bytes, list_type type, bool compute = false) {
        // The extension follows the type: ".kdb" for a database, else ".kws"; the input goes to
        // "in" and the resave to "out".
        const std::string ext = type == lt_KW_database_list ? ".kdb" : ".kws";
        WriteFileBytes(PathOf("in" + ext), bytes);
        auto back = ReadBack("in" + ext, type);
        // Returning nothing rather than bytes lets the caller tell a refused read from one that
        // saved different bytes.
        if (!read_ok) return std::nullopt;
        // Recomputes the associates from the total text count read, before the save.
        if (compute) back->fKWDBList->ComputeAssociates(back->fKWDBList->database_total_text_files);
        return SavedBytes(*back, "out" + ext);
    }

    // Set by each ReadBack from ReadWholeFromFile's result.
    bool read_ok = false;
};

TEST_F(KeywordsResultsFile, KwsSavedReadAndSavedAgainIsByteIdentical) {
    auto kw = FilledKeyWords();
    // Saved in its stored form (-500 for 500, as the max_wanted test shows), but the holder's
    // value must stay 500.
    kw->fKWList->Settings.max_wanted = 500;
    const Bytes first = SavedBytes(*kw, "result.kws");
    testing_support::KeepAsFuzzSeed(first, ".kws");
    // The stored form of max_wanted stays out of the holder's settings.
    EXPECT_EQ(kw->fKWList->Settings.max_wanted, 500);

    auto back = ReadBack("result.kws");
    ASSERT_TRUE(read_ok);
    EXPECT_EQ(back->MainFile.ListType, lt_keyword_list);
    ASSERT_EQ(back->fKWList->Count(), kw->fKWList->Count());
    for (int32_t i = 0; i < kw->fKWList->Count(); ++i)
        EXPECT_EQ(back->fKWList->KeywordAsString(i), kw->fKWList->KeywordAsString(i));
    // One statistics row, for the single study text.
    EXPECT_EQ(back->fKWList->fKWStats->Count(), 1);
    ASSERT_EQ(back->fPlots->Count(), 2);
    EXPECT_EQ(back->fPlots->Entry(1)->w, u"MAT");
    EXPECT_EQ(back->fPlots->words_in_file, 11);
    EXPECT_EQ(back->fKWLinks->Count(), 1);
    EXPECT_EQ(back->fClusterList->Count(), 1);
    EXPECT_TRUE(back->fKWList->Settings.plot_computed);
    EXPECT_TRUE(back->fKWList->Settings.links_computed);
    EXPECT_EQ(back->fKWList->Settings.max_wanted, 500);
    EXPECT_EQ(back->MainNotes().Text(), kw->MainNotes().Text());

    // A holder read from the file must save bytes identical to the first save.
    EXPECT_EQ(SavedBytes(*back, "again.kws"), first);
}

TEST_F(KeywordsResultsFile, KdbSavedReadAndSavedAgainIsByteIdentical) {
    auto kw = FilledDatabase();
    const Bytes first = SavedBytes(*kw, "base.kdb");
    testing_support::KeepAsFuzzSeed(first, ".kdb");
    auto back = ReadBack("base.kdb", lt_KW_database_list);
    ASSERT_TRUE(read_ok);
    EXPECT_EQ(back->MainFile.ListType, lt_KW_database_list);
    const TKWDBList& db = *back->fKWDBList;
    EXPECT_EQ(db.database_total_text_files, 2);
    ASSERT_EQ(db.Count(), 3);
    EXPECT_EQ(db.BaseWords.Count(), 3);
    TKWDBEntry& cat = *db.Entry(0);
    EXPECT_EQ(cat.MainWordOnly(true), u"cat");
    EXPECT_EQ(db.Entry(1)->MainWordOnly(true), u"cat food");
    EXPECT_EQ(cat.KWDB_file_numbers_1Based, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cat.KW_freqs_0Based, (std::vector<int32_t>{4, 6}));
    // 10 is the sum of the freqs 4 and 6.
    EXPECT_EQ(cat.data.overall_tokenfreq, 10);
    ASSERT_EQ(cat.related_clusters->Count(), 1);
    EXPECT_EQ((*cat.related_clusters)[0], u"cat food");
    EXPECT_EQ(db.fSettings.related_clusters, 1);
    EXPECT_TRUE(db.fSettings.show_related_clusters);
    ASSERT_EQ(cat.associates->Count(), 1);
    const TKWDBAssociate_rec& a = cat.associates->Entry(0)->data;
    EXPECT_EQ(a.parent_base_word_entry_number, 2);
    EXPECT_EQ(a.n_text_files, 1);
    EXPECT_EQ(a.association_strength, 0.75f);
    EXPECT_EQ(a.linked_file_numbers, (std::vector<int32_t>{1}));

    EXPECT_EQ(SavedBytes(*back, "again.kdb"), first);
}

TEST_F(KeywordsResultsFile, EachStoredBlockVersionReadsBackAsSavedOrIsRefused) {
    auto kw = FilledKeyWords();
    // Each check passes the saved bytes through ReadAndSaved for the matching list type.
    testing_support::ExpectEachBlockVersionReadsBackAsSaved(
        SavedBytes(*kw, "result.kws"), [&](const Bytes& b) { return ReadAndSaved(b, lt_keyword_list); });
    auto db = FilledDatabase();
    testing_support::ExpectEachBlockVersionReadsBackAsSaved(
        SavedBytes(*db, "base.kdb"), [&](const Bytes& b) { return ReadAndSaved(b, lt_KW_database_list); });
}

TEST_F(KeywordsResultsFile, DatabaseWithAssociatesComputedAgainReadsBackAsSaved) {
    // A stored database file; each read of it gets its associates computed again before the save.
    const Bytes file = testing_support::RoundTripFixtureBytes("kdb_compute_associates_roundtrip.kdb");
    ASSERT_FALSE(file.empty());
    const auto computed = [&](const Bytes& b) { return ReadAndSaved(b, lt_KW_database_list, true); };
    const std::optional<Bytes> saved = testing_support::ExpectReadBackAsSaved(file, computed);
    ASSERT_TRUE(saved.has_value());
    // Read back as it is, the save is saved again unchanged.
    EXPECT_EQ(ReadAndSaved(*saved, lt_KW_database_list), saved);

    // The related clusters computed before the associates keep their count.
    auto kw = FilledDatabase();
    TKWDBList& db = *kw->fKWDBList;
    // Related clusters are computed first, then associates; after both the related-clusters count
    // and the show flag are still 1 and true.
    db.ComputeRelatedClusters();
    db.ComputeAssociates(db.database_total_text_files);
    EXPECT_EQ(db.fSettings.related_clusters, 1);
    EXPECT_TRUE(db.fSettings.show_related_clusters);
    const Bytes first = SavedBytes(*kw, "computed.kdb");
    EXPECT_EQ(ReadAndSaved(first, lt_KW_database_list), first);
}

// Only the database list's own stream is saved here, without the file head.
TEST_F(KeywordsResultsFile, DatabaseCountsBeyondTheBytesLeftFailTheRead) {
    auto kw = FilledDatabase();
    TMemoryStream s;
    ASSERT_TRUE(kw->fKWDBList->SaveToStream(s));
    Bytes b = StreamBytes(s);
    // The first entry's n_files: after the reserved byte, the settings and the
    // list's own stream head, found as the bytes 0, 2, 10 (word, texts, freq).
    const int32_t pattern[3] = {0, 2, 10};
    size_t at = 0;
    // The search starts after the reserved byte and the 68 bytes before the entries, so a match
    // can only be a row, and 0 can mean "not found".
    for (size_t i = 1 + 68; i + 12 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, pattern, 12) == 0) {
            at = i;
            break;
        }
    ASSERT_NE(at, 0u);
    // n_files becomes 0x40000000 (1073741824), more texts than the remaining bytes could hold, so
    // ReadFromStream must return false.
    PutInt32At(b, at + 4, 0x40000000);
    LoadBytes(s, b);
    EXPECT_FALSE(kw->fKWDBList->ReadFromStream(s));
}

TEST_F(KeywordsResultsFile, BaseWordNumbersOutsideTheBaseWordsFailTheRead) {
    // A row's word, then an associate's word, past the three base words or negative.
    const struct {
        bool associate;
        int32_t number;
    } cases[] = {{false, 3}, {false, -1}, {true, 3}, {true, -2}};
    for (const auto& c : cases) {
        auto kw = FilledDatabase();
        TKWDBList& db = *kw->fKWDBList;
        if (c.associate)
            db.Entry(0)->associates->Entry(0)->data.parent_base_word_entry_number = c.number;
        else
            db.Entry(2)->data.base_word_entry_number = c.number;
        TMemoryStream s;
        ASSERT_TRUE(db.SaveToStream(s));
        // The stream is reloaded with its own saved bytes so the read starts at their beginning.
        LoadBytes(s, StreamBytes(s));
        EXPECT_FALSE(db.ReadFromStream(s)) << c.associate << ' ' << c.number;
    }
}

TEST_F(KeywordsResultsFile, DatabaseLookUpsByRowAndBaseWord) {
    auto kw = FilledDatabase();
    TKWDBList& db = *kw->fKWDBList;
    // A second row of "cat" later on: the look-ups answer the first.
    auto* again = new TKWDBEntry(&db, true);
    // A fourth row for base word 0 in text 2 with freq 9, after the first "cat" row.
    again->data = {0, 1, 9};
    again->KWDB_file_numbers_1Based = {2};
    again->KW_freqs_0Based = {9};
    db.Add(again);

    // Compares only the three fixed fields; {} is the all-zero record the look-ups give when
    // nothing is found.
    const auto same = [](const TKWDB_entry_fixed& a, const TKWDB_entry_fixed& b) {
        return a.base_word_entry_number == b.base_word_entry_number && a.n_files == b.n_files &&
               a.overall_tokenfreq == b.overall_tokenfreq;
    };
    // Row 2 is "dog" {2, 1, 3}; row 4 is past the four rows and -1 is before them, both giving the
    // zero record.
    EXPECT_TRUE(same(db.KWDBData(2), {2, 1, 3}));
    EXPECT_TRUE(same(db.KWDBData(4), {}));
    EXPECT_TRUE(same(db.KWDBData(-1), {}));
    // Base word 0 answers with the first row {0, 2, 10}, not the later {0, 1, 9}; base word 7 has
    // no row.
    EXPECT_TRUE(same(db.DataOfABaseWordnumber(0), {0, 2, 10}));
    EXPECT_TRUE(same(db.DataOfABaseWordnumber(7), {}));

    // One item per text of "cat"'s first row, in row order, with that text's freq and a kw_types
    // of 2.
    const auto cat = db.FileNumbersAndFreqOfABaseWordNumber(0);
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(cat[0].file_number_1Based, 1);
    EXPECT_EQ(cat[0].token_freq, 4);
    EXPECT_EQ(cat[1].file_number_1Based, 2);
    EXPECT_EQ(cat[1].token_freq, 6);
    EXPECT_EQ(cat[0].kw_types, 2);
    EXPECT_EQ(cat[1].kw_types, 2);
    // Base word 5 has no row, so the list is empty.
    EXPECT_TRUE(db.FileNumbersAndFreqOfABaseWordNumber(5).empty());
}

TEST_F(KeywordsResultsFile, TruncatedAtAnyBlockBoundaryReadsFalse) {
    auto kw = FilledKeyWords();
    const Bytes file = SavedBytes(*kw, "whole.kws");
    const std::vector<int64_t> ends = KwsBlockEnds(*kw, file, "whole.kws");
    // Eleven block ends, the last being the file's size.
    ASSERT_EQ(ends.size(), 11u);
    ASSERT_EQ(ends.back(), static_cast<int64_t>(file.size()));
    // Cuts at every block end but the last, plus one byte short of the end, which is inside the
    // four bytes of words_in_file; each shortened file must be refused.
    std::vector<int64_t> cuts(ends.begin(), ends.end() - 1);
    cuts.push_back(ends.back() - 1);  // inside the last 4 bytes
    for (const int64_t cut : cuts) {
        WriteFileBytes(PathOf("cut.kws"), Bytes(file.begin(), file.begin() + cut));
        ReadBack("cut.kws");
        EXPECT_FALSE(read_ok) << "cut at " << cut;
    }
    // The whole file, under the same name, still reads, so the refusals come from the cuts.
    WriteFileBytes(PathOf("cut.kws"), file);
    ReadBack("cut.kws");
    EXPECT_TRUE(read_ok);
}

TEST_F(KeywordsResultsFile, MaxWantedIsStoredNegativeAndReadBackPositive) {
    struct Case {
        int32_t given, stored, read;
    };
    // 0 is stored as -1 and read back as 1; 500 is stored as -500 and read back as 500.
    for (const Case& c : {Case{0, -1, 1}, Case{500, -500, 500}}) {
        auto kw = FilledKeyWords();
        kw->fKWList->Settings.max_wanted = c.given;
        const Bytes file = SavedBytes(*kw, "wanted.kws");
        const std::vector<int64_t> ends = KwsBlockEnds(*kw, file, "wanted.kws");
        // ends[1] closes the base block, so it is where the settings block starts, and adding the
        // field's offset finds the stored max_wanted.
        EXPECT_EQ(Int32At(file, static_cast<size_t>(ends[1]) + offsetof(CV_keywords_settings_type32, max_wanted)),
                  c.stored);
        auto back = ReadBack("wanted.kws");
        ASSERT_TRUE(read_ok);
        EXPECT_EQ(back->fKWList->Settings.max_wanted, c.read) << c.given;
    }
}

TEST_F(KeywordsResultsFile, ComputedFlagsFollowTheListsRead) {
    SaveStudyAndReference();
    auto kw = NewKeywords();
    ASSERT_TRUE(Compute(*kw, {NameOf("study.lst")}, NameOf("reference.lst")));
    // The flags are set against the lists: plot_computed true with no plot rows, links_computed
    // false with a cluster row.
    kw->fKWList->Settings.plot_computed = true;
    kw->fKWList->Settings.links_computed = false;
    AddCluster(*kw, u"CAT MAT", 1);
    SavedBytes(*kw, "flags.kws");
    auto back = ReadBack("flags.kws");
    ASSERT_TRUE(read_ok);
    // After the read, plot_computed is false with the plot list empty and links_computed true with
    // the cluster row there.
    EXPECT_FALSE(back->fKWList->Settings.plot_computed);
    EXPECT_TRUE(back->fKWList->Settings.links_computed);
}

TEST_F(KeywordsResultsFile, SettingsBlockLayoutFollowsTheMarksOfOlderHolders) {
    // Below holder version 5: a 1212-byte layout when its Int32 at 640 is 0 or
    // more, else a 2256-byte one when its Int32 at 1184 is 3, else 2664 bytes.
    struct Case {
        size_t size;
        int32_t at640, at1184;
        int64_t read;
    };
    // -1 at 640 moves the reader off the 1212-byte layout; 3 or 7 at 1184 then chooses between
    // 2256 and 2664 bytes.
    for (const Case& c : {Case{1212, 0, 0, 1212}, Case{2256, -1, 3, 2256}, Case{2664, -1, 7, 2664}}) {
        Bytes image(c.size, 0);
        PutInt32At(image, 640, c.at640);
        PutInt32At(image, 1184, c.at1184);
        // Only the 2664-byte layout is checked for max_wanted: -42 stored is read as 42.
        if (c.size == 2664) PutInt32At(image, offsetof(CV_keywords_settings_type32, max_wanted), -42);
        // Eight 0xEE bytes after the block make a read that takes more than its layout show in the
        // stream position.
        image.resize(image.size() + 8, 0xEE);  // what follows the block
        auto kw = NewKeywords();
        // A holder version below 5, the case in which the block's marks choose its layout.
        kw->SetCorvaneHolderVersionNumber(4);
        TMemoryStream s;
        LoadBytes(s, image);
        CV_keywords_settings_type32 settings{};
        ASSERT_TRUE(kw->KWSettingsRead(s, settings)) << c.size;
        EXPECT_EQ(s.Position(), c.read) << c.size;
        if (c.size == 2664) {
            EXPECT_EQ(settings.max_wanted, 42);
        }
        // A block cut short of its layout fails.
        LoadBytes(s, Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(c.size) - 1));
        EXPECT_FALSE(kw->KWSettingsRead(s, settings)) << c.size;
    }
}

// Each word is followed by a tab, its first frequency figure with the user's thousand separator,
// and CRLF, as UTF-16 with a byte-order mark; with '.' as separator 12345 is written 12.345.
TEST_F(KeywordsResultsFile, TextExportIsWordTabFrequencyInUtf16WithMark) {
    auto kw = NewKeywords();
    TKeyword_entry_rec d;
    d.f = {12345, 7};
    kw->fKWList->AddKeyWord(u"CAT", d);
    d.f = {5, 0};
    kw->fKWList->AddKeyWord(u"Ärger", d);
    const TFormatSettings kept = UserDefaultFormatSettings;
    UserDefaultFormatSettings.ThousandSeparator = u'.';
    const bool ok = kw->SaveWholeListAsText(NameOf("list.txt"));
    // The format settings are restored before ASSERT_TRUE, so a failed save does not leave '.' as
    // the separator for later tests.
    UserDefaultFormatSettings = kept;
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFileBytes(PathOf("list.txt")),
              testing_support::MarkedUtf16Bytes(u"CAT\t12.345\r\nÄrger\t5\r\n", false));
}

// A text export that cannot be written keeps the previous file and names why.
TEST_F(KeywordsResultsFile, ATextExportThatFailsLeavesThePreviousFileAndSaysWhy) {
    auto kw = NewKeywords();
    TKeyword_entry_rec d;
    d.f = {3, 1};
    // 200 lines of at least 16 bytes each in UTF-16 go far past the 600-byte limit, so the write
    // cannot complete.
    for (int i = 0; i < 200; ++i) kw->fKWList->AddKeyWord(u"WORD" + IntToStr(i), d);
    WriteFileBytes(PathOf("list.txt"), Bytes{'o', 'l', 'd'});
    testing_support::TShellWindowScope shell;
    bool ok = true;
    testing_support::WithFileSizeLimit(600, [&] { ok = kw->SaveWholeListAsText(NameOf("list.txt")); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFileBytes(PathOf("list.txt")), (Bytes{'o', 'l', 'd'}));
    // A single failure message is sent to the shell window.
    EXPECT_EQ(shell.Texts(kShellEventFailure).size(), 1u);
}

TEST_F(KeywordsResultsFile, MergedHoldersJoinTheirKeyWordsAndTexts) {
    auto [a, b] = TwoStudiesComputed();
    ASSERT_FALSE(HasFailure());
    // The key-word list takes the other's rows as they are (a word key in
    // both texts stands twice).
    std::vector<std::u16string> both = Words(*a->fKWList);
    const std::vector<std::u16string> second = Words(*b->fKWList);
    both.insert(both.end(), second.begin(), second.end());
    std::sort(both.begin(), both.end());
    ASSERT_TRUE(a->MergeWith(b.get(), NameOf("study2.kws")));
    EXPECT_EQ(Words(*a->fKWList), both);
    // Two statistics rows, one from each study.
    EXPECT_EQ(a->fKWList->fKWStats->Count(), 2);
    EXPECT_NE(a->MainNotes().Text().find(u"merged with"), std::u16string::npos);
}

TEST_F(KeywordsResultsFile, DatabaseMergedWithAnEmptyOrTheSameDatabaseKeepsItsRows) {
    auto filled = FilledDatabase();
    auto other = FilledDatabase();
    // Both databases get the same two text names, so the merge can find the texts to be the same.
    for (auto* kw : {filled.get(), other.get()})
        for (const char16_t* text : {u"/t/1.txt", u"/t/2.txt"}) {
            TOne_text_stats_rec stats;
            stats.filename = text;
            kw->fKWDBList->fStatsFileList->AddEntry(stats);
        }
    auto empty = std::make_unique<T_WholeKeywordsHolder>(lt_KW_database_list, TGetCentreOfMainFormEvent{},
                                                         TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                         false, nullptr, nullptr);
    // Merging an empty database leaves the three rows as they are.
    EXPECT_TRUE(filled->MergeWith(empty.get(), u"empty.kdb"));
    EXPECT_EQ(filled->fKWDBList->Count(), 3);
    // The same words in the same texts: every text counted once.
    EXPECT_TRUE(filled->MergeWith(other.get(), u"other.kdb"));
    const TKWDBList& db = *filled->fKWDBList;
    ASSERT_EQ(db.Count(), 3);
    EXPECT_EQ(db.BaseWords.Count(), 3);
    // The two texts shared by both databases are counted once, so the total stays 2 and "cat"
    // keeps texts 1 and 2 with freqs 4 and 6.
    EXPECT_EQ(db.database_total_text_files, 2);
    const TKWDBEntry& cat = *db.Entry(0);
    EXPECT_EQ(cat.KWDB_file_numbers_1Based, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cat.KW_freqs_0Based, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(cat.data.n_files, 2);
    EXPECT_EQ(cat.data.overall_tokenfreq, 10);
    // The merged-in database has no rows left afterwards.
    EXPECT_EQ(other->fKWDBList->Count(), 0);
}

}  // namespace
}  // namespace cv
