// Batch results: saving one result per text into the batch folder and its
// sub-folders, and packing the saved results into batch archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "tests/corpus/results_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// A word-list holder whose save writes a few bytes naming the result, and
// fails for the file names it is told to.
class TBatchTestHolder : public TCorvaneholder {
public:
    // The base holder gets an empty settings record, empty event handlers, two false flags and two
    // null pointers. The body then marks the main file as a word list.
    TBatchTestHolder()
        : TCorvaneholder(textsett_rec32{}, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                         TOnFileInformation{}, false, false, nullptr, nullptr) {
        MainFile.ListType = lt_word_list;
    }
    // Matched only against the file-name part of the path, so an entry such as "c.lst" fails a
    // save in any folder.
    std::set<std::string> failing;  // file parts whose save fails

    // The three integer arguments are ignored. A listed name returns false and writes nothing. Any
    // other name gets "results " plus its full path, so two saves to different paths always leave
    // different contents.
    bool SaveToFile(const std::u16string& fname, int32_t, int32_t, int32_t) override {
        const fs::path p = ToPath(fname);
        if (failing.count(p.filename().string())) return false;
        const std::string text = "results " + p.string();
        WriteFileBytes(p, Bytes(text.begin(), text.end()));
        return true;
    }
};

// Every test writes to the global BatchProcedures record. SetUp copies it and TearDown puts it
// back; in between, Fresh resets it for each new batch.
class BatchResults : public testing_support::TempFolderTest {
protected:
    BatchResults() : TempFolderTest("batch_results_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // Copied before Fresh runs, because Fresh overwrites the global record.
        saved_ = BatchProcedures;
        Fresh();
    }
    void TearDown() override {
        // Restored before the base tear-down removes the temporary folder.
        BatchProcedures = saved_;
        TempFolderTest::TearDown();
    }
    // An empty folder and a fresh batch record, as for a new batch.
    void Fresh() {
        // Removing and recreating dir_ empties it whatever earlier saves left. The batch folder
        // under it is not made here, so every save must create it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        temp_names_.Clear();
        progressed_.clear();
        sections_.clear();
        BatchProcedures = TBatchProceduresRec{};
        // Results go under dir_/batch. The copies folder receives the copies made while packing in
        // sections; one test blocks a copy by putting a folder there.
        BatchProcedures.BatchRootFolder = FromPath(dir_ / "batch");
        BatchProcedures.BatchRootCopyTo = FromPath(dir_ / "copies");
        // The record holds only a pointer to this fixture-owned list. The first test expects one
        // name per text when sub-folders are used and none otherwise.
        BatchProcedures.BatchTempFileNames = &temp_names_;
        // Each successful save reports its text index. A failed save reports nothing, which is why
        // the failure test expects exactly 0, 1.
        BatchProcedures.OnProgressing = [this](int32_t n) { progressed_.push_back(n); };
        // Keeps the first argument and the "last section" flag for each section zipped; the middle
        // argument is dropped.
        BatchProcedures.OnZippingASection = [this](int32_t upto, int32_t, bool last) {
            sections_.push_back({upto, last});
        };
    }

    // Saves texts 0 .. count - 1, named t<n>.txt, each from a folder of its own.
    void SaveTexts(int32_t count, TBatchMode mode) {
        // Each text sits in its own folder dir_/texts/<n>, so t<n>.txt gives the result t<n>.lst.
        // The count is passed as the total, and the save uses it to choose between flat results
        // and sub-folders.
        BatchProcedures.mode = mode;
        for (int32_t n = 0; n < count; ++n) {
            const std::u16string text = FromPath(dir_ / "texts" / std::to_string(n) / ("t" + std::to_string(n) + ".txt"));
            // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes
            // on after a failed save and reports the later mismatches too.
            ASSERT_TRUE(holder_.BatchSaveToTempDir(text, n, count)) << n;
        }
    }
    // With the default empty name this is the batch folder itself.
    fs::path Batch(const std::string& name = "") const { return dir_ / "batch" / name; }
    static std::set<std::string> EntryNames(const fs::path& zip_file) {
        // The archive is opened read-only; entry names are gathered as UTF-8 so they compare
        // directly with ResultNames.
        TZipArchive zip(FromPath(zip_file), zmRead);
        std::set<std::string> names;
        for (const TZipEntry& e : zip.Entries()) names.insert(UTF8Encode(e.name));
        return names;
    }
    // The range is half-open: ResultNames(0, 512) gives t0.lst through t511.lst, and
    // ResultNames(512, 513) gives only t512.lst.
    static std::set<std::string> ResultNames(int32_t from, int32_t to) {
        std::set<std::string> names;
        for (int32_t n = from; n < to; ++n) names.insert("t" + std::to_string(n) + ".lst");
        return names;
    }

    // Fresh does not reset the holder, so OneBatchFname and its archive counters persist within a
    // test until later saves or packing change them.
    TBatchTestHolder holder_;
    TStringList temp_names_;
    std::vector<int32_t> progressed_;
    std::vector<std::pair<int32_t, bool>> sections_;

private:
    // Private so that no test body can overwrite the record to be restored.
    TBatchProceduresRec saved_;
};

// Each sub-folder holds 512 results. With 511 texts none is used; with 512 one is used (folder 0);
// with 513 two are used. The second mode behaves like the first. Both folder modes keep every
// result in the batch folder, even at 512 and 513 texts.
TEST_F(BatchResults, SubFoldersOfFiveHundredAndTwelveOnlyForTheFirstTwoModes) {
    struct Case {
        int32_t texts;
        TBatchMode mode;
        int32_t folders_used;  // 0: every result in the batch folder itself
    };
    for (const Case& c : {Case{511, simple_list, 0}, Case{512, simple_list, 1}, Case{513, simple_list, 2},
                          Case{513, one_batchfile_holding_individual_data, 2},
                          Case{512, folder_batchfiles_holding_individual_data, 0},
                          Case{513, folder_batchfiles_holding_folderfuls_of_data, 0}}) {
        // Labels any failure inside the loop with its case.
        SCOPED_TRACE(::testing::Message() << c.texts << " texts, mode " << int(c.mode));
        Fresh();
        SaveTexts(c.texts, c.mode);
        EXPECT_EQ(BatchProcedures.ExtraFoldersUsed, c.folders_used);
        EXPECT_EQ(BatchProcedures.UseExtraFolders, c.folders_used > 0);
        EXPECT_EQ(BatchProcedures.BatchSavedResults.size(), size_t(c.texts));
        // The temporary-names list fills only when sub-folders are in use, and then with one name
        // per text.
        EXPECT_EQ(temp_names_.Count(), c.folders_used > 0 ? c.texts : 0);
        EXPECT_EQ(progressed_.size(), size_t(c.texts));
        // The last saved name for text n is in sub-folder n / 512. The last of 513 texts, t512,
        // lands in 1gFg7guj; the last of 512, t511, lands in 0gFg7guj. That is why the expected
        // folder index is folders_used - 1.
        EXPECT_EQ(ToPath(holder_.OneBatchFname), c.folders_used == 0 ? Batch("t" + std::to_string(c.texts - 1) + ".lst")
                                                                   : Batch(std::to_string(c.folders_used - 1) +
                                                                           "gFg7guj/t" +
                                                                           std::to_string(c.texts - 1) + ".lst"));
        if (c.folders_used > 0) {
            // t511 is the last result of sub-folder 0 in both the 512 and 513 cases, so one check
            // covers both. Nothing may sit directly in the batch folder then.
            EXPECT_TRUE(fs::exists(Batch("0gFg7guj/t511.lst")));
            EXPECT_FALSE(fs::exists(Batch("t0.lst")));
        } else {
            EXPECT_TRUE(fs::exists(Batch("t0.lst")));
            EXPECT_FALSE(fs::exists(Batch("0gFg7guj")));
        }
    }
}

// Two texts named a.txt in different folders must give two result paths. Then a failing save, and
// a batch folder that cannot be created, must each leave the recorded results, last name and
// progress unchanged.
TEST_F(BatchResults, SameTextNamesGetDistinctResultsAndFailedSavesAreNotRecorded) {
    const std::u16string a = FromPath(dir_ / "one" / "a.txt"), b = FromPath(dir_ / "two" / "a.txt");
    // A total of 3 is below 512, so both results go straight into the batch folder, and the second
    // a.lst must get another name.
    ASSERT_TRUE(holder_.BatchSaveToTempDir(a, 0, 3));
    ASSERT_TRUE(holder_.BatchSaveToTempDir(b, 1, 3));
    EXPECT_NE(BatchProcedures.BatchSavedResults[0], BatchProcedures.BatchSavedResults[1]);
    EXPECT_TRUE(fs::exists(ToPath(BatchProcedures.BatchSavedResults[1])));

    // c.lst is the result name that c.txt maps to, so the holder's save fails for it.
    holder_.failing.insert("c.lst");
    const std::u16string before = holder_.OneBatchFname;
    EXPECT_FALSE(holder_.BatchSaveToTempDir(FromPath(dir_ / "c.txt"), 2, 3));
    EXPECT_EQ(BatchProcedures.BatchSavedResults.size(), 2u);
    EXPECT_EQ(holder_.OneBatchFname, before);
    EXPECT_EQ(progressed_, (std::vector<int32_t>{0, 1}));

    // A batch folder that cannot be made: a file stands in its way.
    WriteFileBytes(dir_ / "blocked", Bytes{1});
    // The new batch folder path runs through a regular file, so the folder cannot be made and the
    // save answers false.
    BatchProcedures.BatchRootFolder = FromPath(dir_ / "blocked" / "batch");
    EXPECT_FALSE(holder_.BatchSaveToTempDir(a, 3, 4));
    EXPECT_EQ(BatchProcedures.BatchSavedResults.size(), 2u);
}

// Folder mode with three texts packs in one pass. The user's own mine.lst already sits in the
// batch folder and must be left alone. Only the three recorded results are moved into the archive.
TEST_F(BatchResults, PackingOnceMovesExactlyTheSavedResultsIntoTheArchive) {
    fs::create_directories(Batch());
    WriteFileBytes(Batch("mine.lst"), Bytes{'m', 'i', 'n', 'e'});  // the user's, not the batch's
    SaveTexts(3, folder_batchfiles_holding_individual_data);
    // Set beforehand, so the archive comes out as words.zip rather than the name an empty pattern
    // gives ("batch lst.zip").
    BatchProcedures.ZipShortFilename = u"words.zip";

    ASSERT_TRUE(holder_.BatchZipFromTempDir(u".lst", u"", 3));
    EXPECT_EQ(EntryNames(Batch("words.zip")), ResultNames(0, 3));
    // The archive comment names the batch and the extension packed.
    EXPECT_EQ(TZipArchive(FromPath(Batch("words.zip")), zmRead).Comment(), u"Corv Batch file .lst");
    EXPECT_EQ(holder_.ZipsAdded(), 3);
    EXPECT_EQ(ToPath(holder_.last_batch_zip_Fullname), Batch("words.zip"));
    // A single section is reported, flagged as the last.
    EXPECT_EQ(sections_, (std::vector<std::pair<int32_t, bool>>{{1, true}}));
    // Moved, not copied: the results leave the batch folder even though
    // Delete_Results_After_Zipping is not set.
    for (const std::string& name : ResultNames(0, 3)) EXPECT_FALSE(fs::exists(Batch(name))) << name;
    EXPECT_EQ(ReadFileBytes(Batch("mine.lst")), (Bytes{'m', 'i', 'n', 'e'}));
    // Packing clears the list of saved results.
    EXPECT_TRUE(BatchProcedures.BatchSavedResults.empty());

    // Only the file name is filled in; the check must recognise the archive and set the record's
    // list type from it.
    TCVStored_File_rec rec;
    rec.filename = FromPath(Batch("words.zip"));
    EXPECT_TRUE(IsABatchZipFileForListType(rec));
    EXPECT_EQ(rec.ListType, lt_word_list);
}

// 513 results in two sub-folders are packed in two sections into one archive. With deletion asked
// for, both sub-folders and the copies folder are gone afterwards.
TEST_F(BatchResults, PackingInSectionsAddsEachSubFolderAndTidiesUp) {
    SaveTexts(513, simple_list);
    BatchProcedures.Delete_Results_After_Zipping = true;

    // %s in the pattern becomes the extension without its dot, and .zip is appended. The name is
    // also stored back in ZipShortFilename.
    ASSERT_TRUE(holder_.BatchZipFromTempDir(u".lst", u"%s cluster lists", 513));
    EXPECT_EQ(BatchProcedures.ZipShortFilename, u"lst cluster lists.zip");
    EXPECT_EQ(EntryNames(Batch("lst cluster lists.zip")), ResultNames(0, 513));
    EXPECT_EQ(holder_.ZipsAdded(), 513);
    // Two sections are reported, and only the second is flagged last.
    EXPECT_EQ(sections_, (std::vector<std::pair<int32_t, bool>>{{1, false}, {513, true}}));
    EXPECT_FALSE(fs::exists(Batch("0gFg7guj")));
    EXPECT_FALSE(fs::exists(Batch("1gFg7guj")));
    EXPECT_FALSE(fs::exists(dir_ / "copies"));
}

// Text 0 goes to sub-folder 0 and text 512 to sub-folder 1, so both results are named same.lst. In
// the single archive the second becomes "same (2).lst" instead of replacing the first.
TEST_F(BatchResults, ResultsOfOneNameInTwoSectionsAreBothKept) {
    BatchProcedures.mode = simple_list;
    const std::u16string a = FromPath(dir_ / "texts" / "a" / "same.txt");
    const std::u16string b = FromPath(dir_ / "texts" / "b" / "same.txt");
    ASSERT_TRUE(holder_.BatchSaveToTempDir(a, 0, 513));
    ASSERT_TRUE(holder_.BatchSaveToTempDir(b, 512, 513));
    BatchProcedures.Delete_Results_After_Zipping = true;

    ASSERT_TRUE(holder_.BatchZipFromTempDir(u".lst", u"b", 513));
    EXPECT_EQ(EntryNames(Batch("b.zip")), (std::set<std::string>{"same.lst", "same (2).lst"}));
}

TEST_F(BatchResults, AVeryLargeBatchWritesOneArchivePerSection) {
    SaveTexts(513, simple_list);
    // Passing 70000 as the total, above 65435, gives each section its own archive: big.zip0 and
    // big.zip1, with the section index appended to .zip.
    ASSERT_TRUE(holder_.BatchZipFromTempDir(u".lst", u"big", 70000));
    EXPECT_EQ(EntryNames(Batch("big.zip0")), ResultNames(0, 512));
    EXPECT_EQ(EntryNames(Batch("big.zip1")), ResultNames(512, 513));
    // Kept: not asked to delete the results.
    EXPECT_TRUE(fs::exists(Batch("1gFg7guj/t512.lst")));
}

// A folder named t5.lst inside copies blocks that one copy. t5 must then be left out of the
// archive and left in its sub-folder, while its neighbour t6 is archived and deleted.
TEST_F(BatchResults, AResultWhoseCopyFailedIsNeitherArchivedNorDeleted) {
    SaveTexts(513, simple_list);
    BatchProcedures.Delete_Results_After_Zipping = true;
    fs::create_directories(dir_ / "copies" / "t5.lst");  // the copy cannot replace a folder

    ASSERT_TRUE(holder_.BatchZipFromTempDir(u".lst", u"b", 513));
    std::set<std::string> expected = ResultNames(0, 513);
    expected.erase("t5.lst");
    EXPECT_EQ(EntryNames(Batch("b.zip")), expected);
    EXPECT_TRUE(fs::exists(Batch("0gFg7guj/t5.lst")));
    EXPECT_FALSE(fs::exists(Batch("0gFg7guj/t6.lst")));
}

// A batch folder that already holds a file with the archive's name but not zip content makes the
// write fail. The call answers false and every result stays, in the flat case and the sectioned
// case alike.
TEST_F(BatchResults, AnArchiveThatCannotBeWrittenIsReportedAndKeepsTheResults) {
    fs::create_directories(Batch());
    WriteFileBytes(Batch("words.zip"), Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'});
    SaveTexts(2, folder_batchfiles_holding_individual_data);
    BatchProcedures.ZipShortFilename = u"words.zip";
    EXPECT_FALSE(holder_.BatchZipFromTempDir(u".lst", u"", 2));
    EXPECT_TRUE(fs::exists(Batch("t0.lst")));
    EXPECT_TRUE(fs::exists(Batch("t1.lst")));

    // In sections too.
    Fresh();
    fs::create_directories(Batch());
    WriteFileBytes(Batch("b.zip"), Bytes{'n', 'o'});
    SaveTexts(513, simple_list);
    BatchProcedures.Delete_Results_After_Zipping = true;
    EXPECT_FALSE(holder_.BatchZipFromTempDir(u".lst", u"b", 513));
    EXPECT_TRUE(fs::exists(Batch("0gFg7guj/t0.lst")));
    EXPECT_TRUE(fs::exists(Batch("1gFg7guj/t512.lst")));
}

// %s stands for the extension with every dot removed (".k.ws" gives "kws"). An empty pattern gives
// "batch <ext>.zip". A name already ending in .zip, in any letter case, is kept; any other ending
// gets .zip added. The section number k is appended only when max_to_do exceeds 65435.
TEST(BatchArchiveNames, PatternExtensionAndSection) {
    struct Case {
        std::u16string pattern, ext;
        int32_t max_to_do, k;
        std::u16string name;
    };
    for (const Case& c : {Case{u"%s cluster lists", u".lst", 513, 1, u"lst cluster lists.zip"},
                          Case{u"", u".lst", 513, 0, u"batch lst.zip"},
                          Case{u"words.ZIP", u".lst", 513, 0, u"words.ZIP"},
                          Case{u"words.zipped", u".lst", 513, 0, u"words.zipped.zip"},
                          Case{u"big", u".lst", 65435, 1, u"big.zip"},
                          Case{u"big", u".lst", 65436, 1, u"big.zip1"},
                          Case{u"%s", u".k.ws", 70000, 0, u"kws.zip0"}}) {
        EXPECT_EQ(BatchZipShortFilename(c.pattern, c.ext, c.max_to_do, c.k), c.name) << UTF8Encode(c.pattern);
    }
}

// True only when a folder component equals <k>gFg7guj exactly: a separator before it, and a
// further name after it. Either separator counts. "11gFg7guj" does not match k = 1, the folder
// path alone does not match, and a relative path that begins with the folder does not match. An
// outer folder that merely ends the same way does not stop a later exact match.
TEST(BatchArchiveNames, SubFolderMembership) {
    struct Case {
        std::u16string name;
        int32_t k;
        bool belongs;
    };
    for (const Case& c : {Case{u"/b/1gFg7guj/t.lst", 1, true}, Case{u"C:\\b\\1gFg7guj\\t.lst", 1, true},
                          Case{u"/b/11gFg7guj/t.lst", 1, false}, Case{u"/b/11gFg7guj/t.lst", 11, true},
                          Case{u"/b/1gFg7guj", 1, false}, Case{u"1gFg7guj/t.lst", 1, false},
                          Case{u"/b/x1gFg7guj/1gFg7guj/t.lst", 1, true}}) {
        EXPECT_EQ(BelongsToBatchSubFolder(c.name, c.k), c.belongs) << UTF8Encode(c.name) << " " << c.k;
    }
    // The sub-folder name is the decimal index followed by the fixed suffix.
    EXPECT_EQ(BatchSubFolderName(7), u"7gFg7guj");
}

}  // namespace
}  // namespace cv
