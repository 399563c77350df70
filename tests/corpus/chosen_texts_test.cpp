// The chosen-texts list: adding files, folders and zip entries, the checks,
// the classification and the sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/strings/WinGenOk.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// Builds a bare record for the list tests: name, size and an optional folder index. Words is set
// to -1, the same value the folder-adding test expects on records read from disk.
TChosenFile_BaseRec Rec(const std::u16string& name, int64_t size, int32_t folder = -1) {
    TChosenFile_BaseRec r;
    r.ShortFileName = name;
    r.Size = size;
    r.FolderData = folder;
    r.Words = -1;
    return r;
}

// A tree of texts in several encodings, a subfolder and a zip archive:
//   a_cp1252.txt  b_utf8.txt  c_utf16.txt  notes.doc  sub/d_utf8bom.txt
//   texts.zip: in1.txt (8-bit), inner/in2.txt (UTF-16 with its mark)
class ChosenTextsTree : public TempFolderTest {
protected:
    ChosenTextsTree() : TempFolderTest("chosen_tree_") {}

    // The base SetUp runs first so that the temporary folder exists before any file is copied or
    // written into it.
    void SetUp() override {
        TempFolderTest::SetUp();
        const fs::path enc = fs::path(CV_FIXTURES_DIR) / "encodings";
        fs::copy_file(enc / "cp1252.txt", PathOf("a_cp1252.txt"));
        fs::copy_file(enc / "utf8.txt", PathOf("b_utf8.txt"));
        fs::copy_file(enc / "utf16le_bom.txt", PathOf("c_utf16.txt"));
        // notes.doc does not match the "*.txt" mask, so the text tests count six entries. With
        // "*.*" it makes seven.
        WriteFileBytes(PathOf("notes.doc"), {'n', 'o', 't', 'e', 's'});
        fs::create_directories(PathOf("sub"));
        fs::copy_file(enc / "utf8_bom.txt", PathOf("sub/d_utf8bom.txt"));
        // Close at the end of SetUp finishes the archive, so each test opens a complete zip with
        // two entries.
        TZipArchive zip(NameOf("texts.zip"), zmCreate);
        const std::string in1 = "plain 8-bit text, caf\xe9";
        // The length 8 is passed explicitly because the literal holds zero bytes, and the C-string
        // constructor would stop at the first one.
        const std::string in2 = std::string("\xFF\xFEh\0i\0!\0", 8);
        zip.AddFromMemory(u"in1.txt", in1.data(), static_cast<int64_t>(in1.size()), 45000.0);
        zip.AddFromMemory(u"inner/in2.txt", in2.data(), static_cast<int64_t>(in2.size()), 45000.0);
        zip.Close();
    }

    // The temporary folder as a UTF-16 string, with no trailing separator. The expected names
    // below join it to file names with "/".
    std::u16string Root() const { return FromPath(dir_); }

    // Full names are sorted here so that comparisons don't depend on the list's own sort order.
    std::vector<std::u16string> Names(TSharedChosenFilesClass& list) const {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < list.FileCount(); ++i) names.push_back(list.FullFilename(i));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Six entries are expected: four .txt files on disk (one of them in sub) plus the two zip entries.
// notes.doc is left out by the mask.
TEST_F(ChosenTextsTree, AddsFolderByMaskWithSubfoldersAndZipEntries) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    std::vector<std::u16string> folders_seen;
    // Starts at -1 so the test can tell whether OnZipRead was called at all.
    int32_t zips_done = -1;
    list.OnFolder = [&](const std::u16string& d) { folders_seen.push_back(d); };
    list.OnZipRead = [&](int32_t n) { zips_done = n; };
    // The trailing "/" on the folder is accepted. The expected names below still have single
    // separators.
    EXPECT_EQ(list.AddedFolderContents(Root() + u"/", u"*.txt", true, true), 6);
    const std::u16string r = Root();
    // An entry at the zip's top level is named zip path + "/" + entry. The nested entry comes out
    // with a backslash after the zip name and its inner path kept as stored.
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{
                               r + u"/a_cp1252.txt", r + u"/b_utf8.txt", r + u"/c_utf16.txt",
                               r + u"/sub/d_utf8bom.txt", r + u"/texts.zip/in1.txt",
                               r + u"/texts.zip\\inner/in2.txt"}));
    // OnFolder reports only real folders, the root and sub. The zip shows up through OnZipRead
    // with a count of one.
    EXPECT_EQ(folders_seen, (std::vector<std::u16string>{r, r + u"/sub"}));
    EXPECT_EQ(zips_done, 1);
    EXPECT_EQ(list.FolderIndex(r), 0);
    // The zip itself gets a folder slot of its own, so its entries can be looked up by the zip's
    // path.
    EXPECT_GE(list.FolderIndex(r + u"/texts.zip"), 0);

    int64_t total = 0;
    for (int32_t i = 0; i < list.FileCount(); ++i) {
        const TChosenFileDetailsFullRec d = list.GetFullFileDetails(i);
        total += d.basics.Size;
        EXPECT_EQ(d.basics.Words, -1);
        EXPECT_NE(d.basics.TextualDateAndTime, 0);
        // Zip_Num is nonzero exactly for the records whose folder path goes through the zip.
        EXPECT_EQ(d.basics.Zip_Num > 0, d.Path.find(u".zip") != std::u16string::npos);
        if (d.basics.Zip_Num == 0) {
            EXPECT_EQ(d.basics.Size, static_cast<int64_t>(fs::file_size(ToPath(list.FullFilename(i)))));
        }
    }
    // TotalBytes must equal the sum of every record's size, both entries and plain files.
    EXPECT_EQ(list.TotalBytes(), total);

    // A zip entry is pulled out into a temporary file; a plain file gives "".
    for (int32_t i = 0; i < list.FileCount(); ++i) {
        // TempFilewithZipOpened gives an empty name for plain files. For zip entries it gives the
        // path of an extracted copy.
        const std::u16string temp = list.TempFilewithZipOpened(i);
        if (list.GetFullFileDetails(i).basics.Zip_Num == 0) {
            EXPECT_TRUE(temp.empty());
        } else if (list.GetFullFileDetails(i).basics.ShortFileName == u"in1.txt") {
            std::u16string text;
            std::vector<uint8_t> scratch;
            // ReadUndeclaredTextFile detects the encoding itself and uses the scratch vector as a
            // byte buffer. The expected text ends in "\r\n" even though in1 was stored without
            // one.
            ReadUndeclaredTextFile(temp, text, scratch);
            EXPECT_EQ(text, u"plain 8-bit text, caf\u00e9\r\n");
            // Only in1's extracted copy is read and removed here.
            fs::remove(ToPath(temp));
        }
    }
}

TEST_F(ChosenTextsTree, WithoutSubfoldersOrZipsTakesTheFolderAlone) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // With both flags off, only a, b and c are taken: sub is not entered and texts.zip is not
    // opened, so one folder is registered.
    EXPECT_EQ(list.AddedFolderContents(Root(), u"*.txt", false, false), 3);
    EXPECT_EQ(list.FolderCount(), 1);
}

TEST_F(ChosenTextsTree, SizesPastTwoGigabytesAreKept) {
    {
        // The inner scope closes the stream, leaving an empty file on disk before it is resized.
        std::ofstream big(PathOf("big.dat"), std::ios::binary);
    }
    // 3 << 30 = 3221225472, plus 5 gives 3221225477. That is past 2^31 but below 2^32, so any
    // 32-bit signed size would overflow.
    const uintmax_t size = (uintmax_t{3} << 30) + 5;
    std::error_code ec;
    fs::resize_file(PathOf("big.dat"), size, ec);  // sparse: takes no room
    if (ec) GTEST_SKIP() << "no sparse files here";
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.dat", false, false), 1);
    EXPECT_EQ(list.GetFullFileDetails(0).basics.Size, static_cast<int64_t>(size));
    EXPECT_EQ(list.TotalBytes(), static_cast<int64_t>(size));
    // FileIndex needs size, folder and short name to match, so the full 64-bit size is passed.
    EXPECT_EQ(list.FileIndex(static_cast<int64_t>(size), Root(), u"big.dat"), 0);
    EXPECT_FALSE(list.ToolAddAFile(NameOf("big.dat")));  // there already
    // A separate list shows that ToolAddAFile reads the same large size from disk on its own.
    TSharedChosenFilesClass other(false, nullptr, tt_wordlist);
    EXPECT_TRUE(other.ToolAddAFile(NameOf("big.dat")));
    EXPECT_EQ(other.GetFullFileDetails(0).basics.Size, static_cast<int64_t>(size));
}

TEST_F(ChosenTextsTree, SameFolderTwiceLeavesEachTextOnceAndKeepsTheSortKeys) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // Three sort levels are set before adding, so the test can check that repeated adds leave them
    // untouched.
    list.SetSortTo({chosen_nome_arquivo, chosen_palavras, chosen_caminho});
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.txt", true, true), 6);
    const int64_t bytes = list.TotalBytes();
    const std::vector<std::u16string> first = Names(list);
    for (int round = 0; round < 3; ++round) {
        // Each repeat must find every text already present and add none. Names, total bytes and
        // the stored sort keys stay the same after every round.
        EXPECT_EQ(list.AddedFolderContents(Root(), u"*.txt", true, true), 0);
        EXPECT_EQ(Names(list), first);
        EXPECT_EQ(list.TotalBytes(), bytes);
        EXPECT_EQ(list.CurrentSort, (TChosenFileStage{chosen_nome_arquivo, chosen_palavras, chosen_caminho}));
    }
    // After the duplicate check the list is in file-name order again.
    for (int32_t i = 1; i < list.FileCount(); ++i)
        EXPECT_LE(Lowercase(list.GetFullFileDetails(i - 1).basics.ShortFileName),
                  Lowercase(list.GetFullFileDetails(i).basics.ShortFileName));
}

TEST_F(ChosenTextsTree, ClassifiesEveryTextIncludingZipEntries) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.txt", true, true), 6);
    std::vector<int32_t> percents;
    // The hook returns true on every call. The test only records the percentages and expects the
    // last one to be 100.
    list.OnFilesPercent = [&](int32_t p) {
        percents.push_back(p);
        return true;
    };
    bool mixed = false, some_utf8 = false;
    // A full look (first argument true). The test expects both flags set, since the tree holds
    // 8-bit, UTF-8 and 16-bit texts.
    list.CheckForUnicode(true, mixed, some_utf8);
    EXPECT_TRUE(mixed);
    EXPECT_TRUE(some_utf8);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    struct Expected {
        std::u16string name;
        TFileContentsSet kind;
    };
    // One expected kind per short name. The two zip entries are classified just like files on
    // disk.
    const std::vector<Expected> expected = {
        {u"a_cp1252.txt", {fc_8_bit}},      {u"b_utf8.txt", {fc_UTF8}},  {u"c_utf16.txt", {fc_16_bit}},
        {u"d_utf8bom.txt", {fc_UTF8}},      {u"in1.txt", {fc_8_bit}},    {u"in2.txt", {fc_16_bit}},
    };
    for (const Expected& e : expected) {
        bool found = false;
        for (int32_t i = 0; i < list.FileCount(); ++i) {
            if (list.GetFullFileDetails(i).basics.ShortFileName != e.name) continue;
            found = true;
            // The name is narrowed one code unit at a time for the failure message. That works
            // because every name here is ASCII.
            EXPECT_TRUE(list.GetKindOfFile(i) == e.kind) << std::string(e.name.begin(), e.name.end());
        }
        EXPECT_TRUE(found);
    }

    // The quick look tells a marked UTF-8 text by its mark only.
    list.CheckForUnicode(false, mixed, some_utf8);
    for (int32_t i = 0; i < list.FileCount(); ++i)
        if (list.GetFullFileDetails(i).basics.ShortFileName == u"d_utf8bom.txt") {
            // After the quick look, the marked UTF-8 file carries both fc_8_bit and fc_UTF8 rather
            // than fc_UTF8 alone.
            EXPECT_TRUE((list.GetKindOfFile(i) == TFileContentsSet{fc_8_bit, fc_UTF8}));
        }
}

TEST_F(ChosenTextsTree, SortsOnEveryKeyBothWays) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // "*.*" also takes notes.doc, giving seven records.
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.*", true, true), 7);
    bool mixed = false, some_utf8 = false;
    list.CheckForUnicode(true, mixed, some_utf8);
    for (int32_t i = 0; i < list.FileCount(); ++i) {
        // For i = 0..6, (i * 37) % 5 gives word counts 0, 2, 4, 1, 3, 0, 2. The two ties let the
        // level-1 check on size run. i % 3 gives the wanted values 0, 1, 2, 0, 1, 2, 0.
        list.SetWords(i, (i * 37) % 5);
        list.SetWanted(i, static_cast<TFileWantedType>(i % 3));
    }
    // Distinct textual dates: the later, the larger the index at first.
    // (The date key is read through the records as stored.)
    const auto key_of = [&](TChosenFileSort_type key, int32_t i) -> double {
        const TChosenFile_BaseRec d = list.GetFullFileDetails(i).basics;
        switch (key) {
            case chosen_caminho: return d.FolderData;
            case chosen_tamanho: return static_cast<double>(d.Size);
            case chosen_palavras: return d.Words;
            case chosen_tipo_de_arquivo: return d.KindOfFile.Contains(fc_8_bit) * 1 + d.KindOfFile.Contains(fc_UTF8) * 2 +
                                                d.KindOfFile.Contains(fc_16_bit) * 4;
            case chosen_data_textual: return -d.TextualDateAndTime;  // later first
            case chosen_whether_unwanted: return d.Wanted;
            default: return 0;
        }
    };
    for (const TChosenFileSort_type key : {chosen_caminho, chosen_tamanho, chosen_palavras, chosen_tipo_de_arquivo,
                                           chosen_data_textual, chosen_whether_unwanted}) {
        for (const bool ascending : {true, false}) {
            // Size is level 1 and folder is level 2 for every main key, so ties on the main key
            // can be checked against size.
            list.SetSortTo({key, chosen_tamanho, chosen_caminho});
            list.DoASort(ascending);
            // After DoASort, Has_Sorted must be set and Sorting cleared.
            EXPECT_TRUE(list.Has_Sorted);
            EXPECT_FALSE(list.Sorting);
            for (int32_t i = 1; i < list.FileCount(); ++i) {
                const double a = key_of(key, i - 1), b = key_of(key, i);
                if (ascending) {
                    EXPECT_LE(a, b) << "key " << int(key);
                } else {
                    EXPECT_GE(a, b) << "key " << int(key);
                }
                // Level 1 (size) ascends within a run of equal level-0 keys.
                if (a == b) {
                    // The size check is ascending even when the main key is sorted descending.
                    // This shows the direction flag only affects level 0.
                    EXPECT_LE(list.GetFullFileDetails(i - 1).basics.Size, list.GetFullFileDetails(i).basics.Size);
                }
            }
        }
    }
    // Name order is compared in lower case, so the name sort must ignore case.
    list.SetSortTo({chosen_nome_arquivo, chosen_caminho, chosen_caminho});
    list.DoASort(true);
    for (int32_t i = 1; i < list.FileCount(); ++i)
        EXPECT_LE(Lowercase(list.GetFullFileDetails(i - 1).basics.ShortFileName),
                  Lowercase(list.GetFullFileDetails(i).basics.ShortFileName));
}

TEST_F(ChosenTextsTree, ChecksThatFilesStillExist) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.txt", true, true), 6);
    list.SetSortTo({chosen_nome_arquivo, chosen_caminho, chosen_caminho});
    list.DoASort(true);  // a_, b_, c_, d_, in1, in2: the last two are zip entries
    fs::remove(PathOf("c_utf16.txt"));
    fs::remove(PathOf("sub/d_utf8bom.txt"));
    // Deleting c and d leaves four records: a, b and the two zip entries, whose archive is still
    // there.
    EXPECT_EQ(list.CheckFilesExist(), 4);
    // a_cp1252.txt is still at index 0, so removing missing records keeps the name order of the
    // rest.
    EXPECT_EQ(list.FileIndex(fs::file_size(PathOf("a_cp1252.txt")), Root(), u"a_cp1252.txt"), 0);
    // Removing the archive takes both entries with it, leaving a and b.
    fs::remove(PathOf("texts.zip"));
    EXPECT_EQ(list.CheckFilesExist(), 2);
}

TEST_F(ChosenTextsTree, ExistenceCheckReportsTwicePerRecord) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    for (const char16_t* name : {u"a_cp1252.txt", u"gone.txt", u"c_utf16.txt", u"notes.doc"})
        ASSERT_TRUE(list.AddedAFile(Rec(name, 1), Root()));
    std::vector<int32_t> reports;
    list.OnFilesPercent = [&](int32_t p) {
        reports.push_back(p);
        return true;
    };
    // Three records are left: only gone.txt is absent on disk, and notes.doc is kept even though
    // it is not a text.
    EXPECT_EQ(list.CheckFilesExist(), 3);
    // Per record i (its index as the list shrinks): i * 100 / 4 when it changed,
    // then i * 100 / (records left) + 1. After "gone.txt" goes, index 1 repeats.
    EXPECT_EQ(reports, (std::vector<int32_t>{0, 1, 25, 26, 34, 50, 68}));
}

TEST_F(ChosenTextsTree, ConvertsWellFormedUtf8AndLeavesTheRest) {
    const std::string bad = "not UTF-8 \xC3\x28 but marked as such";
    // bad.txt is written with bytes that are not valid UTF-8. It is then marked as UTF-8 by hand
    // below.
    WriteFileBytes(PathOf("bad.txt"), Bytes(bad.begin(), bad.end()));
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // No subfolders and no zips, so the four files are a, b, c and bad.
    ASSERT_EQ(list.AddedFolderContents(Root(), u"*.txt", false, false), 4);
    const Bytes utf8_before = ReadFileBytes(PathOf("b_utf8.txt"));
    for (int32_t i = 0; i < list.FileCount(); ++i) {
        const std::u16string name = list.GetFullFileDetails(i).basics.ShortFileName;
        if (name == u"b_utf8.txt" || name == u"bad.txt") list.SetKindOfFile(i, {fc_UTF8});
    }
    // Converts every record marked as UTF-8. b_utf8.txt is kept as ".original" and rewritten
    // starting with the bytes FF FE. bad.txt is left byte for byte, with no backup.
    list.ConvertUTF8sToUnicode();
    EXPECT_EQ(ReadFileBytes(PathOf("bad.txt")), Bytes(bad.begin(), bad.end()));
    EXPECT_FALSE(fs::exists(PathOf("bad.txt.original")));
    EXPECT_EQ(ReadFileBytes(PathOf("b_utf8.txt.original")), utf8_before);
    const Bytes converted = ReadFileBytes(PathOf("b_utf8.txt"));
    ASSERT_GE(converted.size(), 2u);
    EXPECT_EQ(converted[0], 0xFF);
    EXPECT_EQ(converted[1], 0xFE);
    std::u16string text, original;
    std::vector<uint8_t> scratch;
    ReadUndeclaredTextFile(NameOf("b_utf8.txt"), text, scratch);
    ReadUndeclaredTextFile(NameOf("b_utf8.txt.original"), original, scratch);
    // The rewritten file must read back to the same text as its backup.
    EXPECT_EQ(text, original);
    for (int32_t i = 0; i < list.FileCount(); ++i) {
        const std::u16string name = list.GetFullFileDetails(i).basics.ShortFileName;
        if (name == u"b_utf8.txt") {
            // A converted record changes its kind to fc_16_bit only. The one that failed keeps
            // fc_UTF8.
            EXPECT_TRUE((list.GetKindOfFile(i) == TFileContentsSet{fc_16_bit}));
        }
        if (name == u"bad.txt") {
            EXPECT_TRUE((list.GetKindOfFile(i) == TFileContentsSet{fc_UTF8}));
        }
    }
}

TEST_F(ChosenTextsTree, ToolAddAFileTakesExistingNonEmptyFilesOnce) {
    WriteFileBytes(PathOf("empty.txt"), {});
    // This list is built with true as its first argument, unlike most here.
    TSharedChosenFilesClass list(true, nullptr, tt_wordlist);
    // Empty and missing files are refused, and neither leaves a folder behind.
    EXPECT_FALSE(list.ToolAddAFile(NameOf("empty.txt")));
    EXPECT_FALSE(list.ToolAddAFile(NameOf("missing.txt")));
    EXPECT_EQ(list.FolderCount(), 0);
    EXPECT_TRUE(list.ToolAddAFile(NameOf("a_cp1252.txt")));
    // A second add of the same file is refused, so the list holds one record.
    EXPECT_FALSE(list.ToolAddAFile(NameOf("a_cp1252.txt")));
    ASSERT_EQ(list.FileCount(), 1);
    const TChosenFileDetailsFullRec d = list.GetFullFileDetails(0);
    EXPECT_EQ(d.Path, Root());
    EXPECT_EQ(d.basics.Size, static_cast<int64_t>(fs::file_size(PathOf("a_cp1252.txt"))));
    // The textual date of a file added this way is derived from its Date through
    // DateTimeToJulianAddingConst.
    EXPECT_EQ(d.basics.TextualDateAndTime, DateTimeToJulianAddingConst(d.basics.Date));
    EXPECT_GT(d.basics.Date, 40000.0);
    EXPECT_EQ(list.FullFilename(0), NameOf("a_cp1252.txt"));
}

// ---- lists built from records ----

TEST(ChosenTextsList, ExtensionRules) {
    // Each case builds a fresh list with the given first argument. ".CVpreparsed" is refused in
    // any letter case, even as the last of two extensions. With true, ".docx" is refused while
    // ".html", ".txt", no extension and ".CVencrypted" are taken, the last one flagged encrypted.
    // With false, ".docx" is taken.
    struct Case {
        bool restrict3;
        std::u16string name;
        bool added;
        bool encrypted;
    };
    const std::vector<Case> cases = {
        {false, u"x.CVpreparsed", false, false}, {false, u"x.cvpreparsed", false, false},
        {true, u"x.txt.cvPREPARSED", false, false},
        {true, u"a.docx", false, false},          {true, u"a.html", true, false},
        {true, u"a.CVencrypted", true, true},     {false, u"a.docx", true, false},
        {true, u"a.txt", true, false},            {true, u"noextension", true, false},
    };
    for (const Case& c : cases) {
        TSharedChosenFilesClass list(c.restrict3, nullptr, tt_wordlist);
        EXPECT_EQ(list.AddedAFile(Rec(c.name, 10), u"/f"), c.added) << std::string(c.name.begin(), c.name.end());
        if (c.added) {
            EXPECT_EQ(bool(list.GetFullFileDetails(0).basics.encrypted), c.encrypted);
        }
    }
}

TEST(ChosenTextsList, FoldersAreKeptOnceIgnoringCase) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    EXPECT_TRUE(list.AddedAFile(Rec(u"a.txt", 1), u"/Corpus/Ação"));
    // Folder paths match ignoring case, accented letters included, so both files share one folder.
    EXPECT_TRUE(list.AddedAFile(Rec(u"b.txt", 1), u"/corpus/AÇÃO"));
    EXPECT_EQ(list.FolderCount(), 1);
    EXPECT_EQ(list.FolderIndex(u"/CORPUS/ação"), 0);
    EXPECT_EQ(list.FolderIndex(u"/other"), -1);
    // GetFolderInfo reports brand_new only the first time. The second call in another case finds
    // the folder it registered.
    EXPECT_EQ(list.GetFolderInfo(u"/other").brand_new, true);
    EXPECT_EQ(list.GetFolderInfo(u"/OTHER").brand_new, false);
    // FileIndex wants the folder path exactly.
    EXPECT_EQ(list.FileIndex(1, u"/Corpus/Ação", u"b.txt"), 1);
    // FileIndex needs the folder spelled as stored, the exact size and the name in its own case.
    // Any difference gives -1.
    EXPECT_EQ(list.FileIndex(1, u"/corpus/AÇÃO", u"b.txt"), -1);
    EXPECT_EQ(list.FileIndex(2, u"/Corpus/Ação", u"b.txt"), -1);
    EXPECT_EQ(list.FileIndex(1, u"/Corpus/Ação", u"B.txt"), -1);
}

TEST(ChosenTextsList, AddIfNotInAlreadyComparesSizeFolderAndName) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"a.txt", 5), u"/f"));
    // A record counts as present only when size, folder and name all match. Changing the size or
    // the folder lets it in again.
    EXPECT_FALSE(list.AddIfNotInAlready(Rec(u"a.txt", 5), u"/f"));
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"a.txt", 6), u"/f"));
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"a.txt", 5), u"/g"));
    list.Delete(0);
    // After Delete(0) the same record can be added once more, and then it is refused again. That
    // leaves three records: (a,6,/f), (a,5,/g) and (a,5,/f).
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"a.txt", 5), u"/f"));
    EXPECT_FALSE(list.AddIfNotInAlready(Rec(u"a.txt", 5), u"/f"));
    EXPECT_EQ(list.FileCount(), 3);
    // Sizes past 32 bits are told apart.
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"big", 5'000'000'000), u"/f"));
    EXPECT_TRUE(list.AddIfNotInAlready(Rec(u"big", 5'000'000'000 + (int64_t{1} << 32)), u"/f"));
    // The first big record sits at index 3, after the three small ones.
    EXPECT_EQ(list.FileIndex(5'000'000'000, u"/f", u"big"), 3);
}

TEST(ChosenTextsList, LookUpsFollowSortsAndDeletes) {
    // Enough records, on few sizes, for long probe runs in the index; deletes
    // from a sorted list take records out of the middle of those runs.
    constexpr int kTexts = 3000;
    auto name_of = [](int i) { return u"t" + AsciiToString(std::to_string(i)); };
    auto folder_of = [](int i) { return i % 3 == 0 ? std::u16string(u"/a") : std::u16string(u"/b"); };
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // Sizes i % 7 give only seven distinct sizes over 3000 records, and folders split 1 : 2
    // between /a and /b.
    for (int i = 0; i < kTexts; ++i) ASSERT_TRUE(list.AddIfNotInAlready(Rec(name_of(i), i % 7), folder_of(i)));
    list.SetSortTo({chosen_nome_arquivo, chosen_caminho, chosen_caminho});
    list.DoASort(false);
    std::vector<bool> deleted(kTexts, false);
    // Starting at index 2999 and stepping by 2 deletes 1500 records from across the name-sorted
    // list.
    for (int32_t index = list.FileCount() - 1; index >= 0; index -= 2) {
        const std::u16string name = list.GetFullFileDetails(index).basics.ShortFileName;
        // The number after the leading "t" of the name identifies which text was deleted.
        deleted[static_cast<size_t>(std::stoi(std::string(name.begin() + 1, name.end())))] = true;
        list.Delete(index);
    }
    for (int i = 0; i < kTexts; ++i) {
        const bool present = list.FileIndex(i % 7, folder_of(i), name_of(i)) >= 0;
        ASSERT_EQ(present, !deleted[static_cast<size_t>(i)]) << i;
        // Every lookup must agree with the deletions, and re-adding succeeds exactly for the
        // deleted ones. The count ends back at 3000.
        ASSERT_EQ(list.AddIfNotInAlready(Rec(name_of(i), i % 7), folder_of(i)), !present) << i;
    }
    EXPECT_EQ(list.FileCount(), kTexts);
}

TEST(ChosenTextsList, DuplicatesAreFoundWhateverTheOrderWithinASize) {
    // The list already sorted on size, with equal sizes interleaved: the
    // check does not sort again and must still see every copy.
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // Five size-10 records with three distinct names, then one x of size 11.
    for (const char16_t* name : {u"x", u"y", u"x", u"z", u"y", u"x"}) list.AddedAFile(Rec(name, 10), u"/f");
    list.AddedAFile(Rec(u"x", 11), u"/f");
    list.SetSortTo({chosen_tamanho, chosen_caminho, chosen_caminho});
    // The check keeps x, y and z at size 10 plus x at 11: four records. The total is 3 * 10 + 11 =
    // 41, and the main sort stays on size.
    list.CheckDuplicates();
    EXPECT_EQ(list.FileCount(), 4);
    EXPECT_EQ(list.TotalBytes(), 41);
    EXPECT_EQ(list.MainSort(), chosen_tamanho);

    // Exact duplicates also need the same date and zip entry.
    TSharedChosenFilesClass exact(false, nullptr, tt_wordlist);
    TChosenFile_BaseRec r = Rec(u"x", 10);
    exact.AddedAFile(r, u"/f");
    r.Date = 45000;
    // Three records differ from one another by date or zip number. The fourth repeats the third
    // exactly, so only it is dropped and three remain.
    exact.AddedAFile(r, u"/f");
    r.Zip_Num = 2;
    exact.AddedAFile(r, u"/f");
    exact.AddedAFile(r, u"/f");
    exact.CheckDuplicates();
    EXPECT_EQ(exact.FileCount(), 3);
    // Near duplicates ignore them, and leave the list sorted on size.
    exact.AddedAFile(Rec(u"w", 3), u"/f");
    // RemoveDuplicates ignores date and zip number, so the three x records become one. Adding w of
    // size 3 makes two records, with w first after the size sort.
    exact.RemoveDuplicates();
    EXPECT_EQ(exact.FileCount(), 2);
    EXPECT_EQ(exact.MainSort(), chosen_tamanho);
    EXPECT_EQ(exact.GetFullFileDetails(0).basics.ShortFileName, u"w");
}

TEST(ChosenTextsList, SortsOnDatesNewestFirstAndFoldersInTheOrderAdded) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    const std::vector<std::pair<std::u16string, double>> texts = {
        {u"/z", 2450000.0}, {u"/a", 2460000.0}, {u"/m", 2440000.0}, {u"/a", 2455000.0}};
    for (const auto& [folder, date] : texts) {
        TChosenFile_BaseRec r = Rec(u"t.txt", 1);
        r.TextualDateAndTime = date;
        list.AddedAFile(r, folder);
    }
    list.SetSortTo({chosen_data_textual, chosen_caminho, chosen_caminho});
    // Ascending on the textual date puts the largest date first.
    list.DoASort(true);
    std::vector<double> dates;
    for (int32_t i = 0; i < list.FileCount(); ++i) dates.push_back(list.GetTextualDateAndTime(i));
    EXPECT_EQ(dates, (std::vector<double>{2460000.0, 2455000.0, 2450000.0, 2440000.0}));

    list.SetSortTo({chosen_caminho, chosen_data_textual, chosen_caminho});
    // The folder key follows the order in which folders were first added (/z, /a, /m), not
    // alphabetical order. Within /a, level 1 puts the newer date first.
    list.DoASort(true);
    std::vector<std::u16string> folders;
    for (int32_t i = 0; i < list.FileCount(); ++i) folders.push_back(list.FolderName(i));
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"/z", u"/a", u"/a", u"/m"}));
    EXPECT_EQ(list.GetTextualDateAndTime(1), 2460000.0);  // level 1 ascending: newest first
}

TEST(ChosenTextsList, RandomOrderIsARepeatablePermutation) {
    // Builds 50 records with sizes 1..50 and sorts them randomly with the given seed.
    const auto order = [](uint32_t seed) {
        TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
        for (int32_t i = 0; i < 50; ++i) list.AddedAFile(Rec(u"t" + std::u16string(1, char16_t(u'A' + i)), i + 1), u"/f");
        list.SetRandomSeed(seed);
        list.SetMainSort(chosen_randomico);
        list.DoASort(true);
        std::vector<int64_t> sizes;
        for (int32_t i = 0; i < list.FileCount(); ++i) sizes.push_back(list.GetFullFileDetails(i).basics.Size);
        return sizes;
    };
    std::vector<int64_t> a = order(7);
    // The same seed must give the same order, and another seed a different one.
    EXPECT_EQ(a, order(7));
    EXPECT_NE(a, order(8));
    std::sort(a.begin(), a.end());
    // Sorted back, the sizes are 1..50 again, so the random order drops or repeats no record.
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(a[static_cast<size_t>(i)], i + 1);
}

TEST(ChosenTextsList, FullDetailsPastTheEndAndOfABadFolder) {
    int32_t errors = 0;
    TObject* sender = nullptr;
    // The error callback counts its calls and keeps the sender it was given.
    TSharedChosenFilesClass list(false, [&](TObject* s) { ++errors, sender = s; }, tt_wordlist);
    list.AddedAFile(Rec(u"a.txt", 4), u"/f");
    list.AddedAFile(Rec(u"b.txt", 4), u"/f");
    list.AddedAFile(Rec(u"c.txt", 4, 9), u"");  // folder 9 does not exist
    list.GetFullFileDetails(0);
    // Record 0 opens folder /f and record 1 closes it. These flags are set by each
    // GetFullFileDetails call.
    EXPECT_TRUE(list.starting_a_folder);
    EXPECT_FALSE(list.finishing_a_folder);
    list.GetFullFileDetails(1);
    EXPECT_FALSE(list.starting_a_folder);
    EXPECT_TRUE(list.finishing_a_folder);
    const TChosenFileDetailsFullRec bad = list.GetFullFileDetails(2);
    // An unknown folder index gives an empty path and clears both flags without calling the error
    // callback.
    EXPECT_TRUE(bad.Path.empty());
    EXPECT_FALSE(list.starting_a_folder);
    EXPECT_FALSE(list.finishing_a_folder);
    EXPECT_EQ(errors, 0);

    // Asking one past the end calls the error callback once, with the list as sender. It returns
    // an empty record whose jump_to is null.
    const TChosenFileDetailsFullRec past = list.GetFullFileDetails(list.FileCount());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(sender, &list);
    EXPECT_TRUE(past.Path.empty());
    EXPECT_TRUE(past.basics.ShortFileName.empty());
    EXPECT_EQ(past.basics.Size, 0);
    EXPECT_EQ(past.basics.jump_to, nullptr);
    // Other getters give zero or empty out of range, while SetWords and Delete do nothing there.
    EXPECT_EQ(list.GetTextualDateAndTime(3), 0);
    EXPECT_TRUE(list.GetKindOfFile(-1).Empty());
    list.SetWords(3, 5);  // ignored
    list.Delete(3);       // ignored
    EXPECT_EQ(list.FileCount(), 3);
}

TEST(ChosenTextsList, SuggestedFilenames) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    // An empty list suggests "_files". One file suggests its name without its last extension.
    // Texts from two folders join the folders' last names with "+" and add "_files".
    EXPECT_EQ(list.SuggestedFilename(), u"_files");
    list.AddedAFile(Rec(u"report.final.txt", 3), u"/texts/news");
    EXPECT_EQ(list.SuggestedFilename(), u"report.final");
    list.AddedAFile(Rec(u"other.txt", 3), u"/texts/sport");
    EXPECT_EQ(list.SuggestedFilename(), u"news+sport_files");
}

TEST(ChosenTextsList, CopyFromGivesEachRecordItsOwnJumpList) {
    TSharedChosenFilesClass a(false, nullptr, tt_wordlist), b(false, nullptr, tt_wordlist);
    a.AddedAFile(Rec(u"x.txt", 3), u"/one");
    a.AddedAFile(Rec(u"y.txt", 4), u"/two");
    // One entry is added to a's second jump list, to show that the copy doesn't share it.
    a.GetFullFileDetails(1).basics.jump_to->AddOne(42);
    b.AddedAFile(Rec(u"z.txt", 5), u"/two");
    // a's records are appended after b's. /two is already in b, so b ends with two folders, and
    // the copied y.txt gets b's index 0 for /two.
    b.CopyFrom(a);
    ASSERT_EQ(b.FileCount(), 3);
    EXPECT_EQ(b.FolderCount(), 2);
    EXPECT_EQ(b.FullFilename(1), u"/one/x.txt");
    EXPECT_EQ(b.GetFullFileDetails(2).basics.FolderData, 0);
    // The copied record's jump list is empty while a's still holds one entry. The total is 5 + 3 +
    // 4 = 12.
    EXPECT_EQ(b.GetFullFileDetails(2).basics.jump_to->Count(), 0);
    EXPECT_EQ(a.GetFullFileDetails(1).basics.jump_to->Count(), 1);
    EXPECT_EQ(b.TotalBytes(), 12);
}

TEST(ChosenTextsList, TotalsStayWithinInt64WhateverTheyHeld) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    // Adding: a size no file can have, or one no total can take, is refused
    // and adds no folder; a total that cannot take a size is recomputed.
    {
        TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
        ASSERT_TRUE(list.AddedAFile(Rec(u"a", 100), u"/f"));
        // Both a negative size and the largest int64 are refused, and neither adds /g to the
        // folders.
        EXPECT_FALSE(list.AddedAFile(Rec(u"b", -1), u"/g"));
        EXPECT_FALSE(list.AddedAFile(Rec(u"b", kMost), u"/g"));
        EXPECT_EQ(list.FileCount(), 1);
        EXPECT_EQ(list.FolderCount(), 1);
        // Whatever bogus total is set, the next add of a 100-byte record leaves TotalBytes at 100
        // per record. Over the four rounds the count goes from 2 to 5.
        for (const int64_t total : {kMost, kMost - 50, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
            list.SetTotalBytes(total);
            ASSERT_TRUE(list.AddedAFile(Rec(u"c", 100), u"/f")) << total;
            EXPECT_EQ(list.TotalBytes(), 100 * list.FileCount()) << total;
        }
    }
    // Removing from a total smaller than the texts' sizes (here 0x8000000000000258)
    // recomputes it from the texts left.
    struct Case {
        const char* what;
        // A plain function pointer: the captureless lambdas below convert to it.
        void (*remove)(TSharedChosenFilesClass&);
        int64_t left;
    };
    // After Delete(0), a and b are left (600). Both duplicate removals drop one a (600). The
    // existence check removes all three records, since their folder doesn't exist (0).
    for (const Case& c : {Case{"Delete", [](TSharedChosenFilesClass& l) { l.Delete(0); }, 600},
                          Case{"RemoveDuplicates", [](TSharedChosenFilesClass& l) { l.RemoveDuplicates(); }, 600},
                          Case{"CheckDuplicates", [](TSharedChosenFilesClass& l) { l.CheckDuplicates(); }, 600},
                          Case{"CheckFilesExist", [](TSharedChosenFilesClass& l) { l.CheckFilesExist(); }, 0}}) {
        TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
        list.AddedAFile(Rec(u"a", 100), u"/no/such/folder");
        list.AddedAFile(Rec(u"a", 100), u"/no/such/folder");
        list.AddedAFile(Rec(u"b", 500), u"/no/such/folder");
        list.SetTotalBytes(std::numeric_limits<int64_t>::min() + 600);
        c.remove(list);
        EXPECT_EQ(list.TotalBytes(), c.left) << c.what;
    }
}

TEST(ChosenTextsList, ByteDivisionsAndStopping) {
    TSharedChosenFilesClass list(false, nullptr, tt_wordlist);
    list.AddedAFile(Rec(u"a", 30), u"/f");
    list.AddedAFile(Rec(u"b", 70), u"/f");
    // With 30 + 70 = 100 bytes in all, four divisions give the cumulative marks 25, 50, 75 and
    // 100.
    EXPECT_EQ(list.ComputedByteDivisions(4), (std::vector<int64_t>{25, 50, 75, 100}));

    // A stop from the yield hook ends the loop: the records left stay as they were.
    static TSharedChosenFilesClass* target = nullptr;
    target = &list;
    AYieldProcessProc = {[](void*) { target->StopCollecting(); }, nullptr};
    EXPECT_EQ(list.CheckFilesExist(), 1);  // the first is looked at and missing; then it stops
    // The hook is cleared before the list goes out of scope, so nothing calls into it afterwards.
    AYieldProcessProc = {};
    EXPECT_EQ(list.GetFullFileDetails(0).basics.ShortFileName, u"b");
}

}  // namespace
