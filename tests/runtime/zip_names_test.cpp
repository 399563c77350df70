/*
 * Tests zip name handling and text extraction from zip_utils: spotting zip extensions with an
 * optional trailing number, splitting composite archive-plus-entry names, reading entry texts by
 * number or by name, the entry size limit, and extraction into a private temporary folder. The
 * ZipTexts fixture writes one archive with three texts in three encodings and points the global
 * my_temp_path at the test folder. Its TearDown calls zip_utils_finalization and then restores
 * my_temp_path and max_zip_text_entry_bytes, so no test leaks global state into another. The last
 * test forks a child that loads the runtime package, so the package's own shut-down can be seen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file as raw bytes, so saved files can be compared byte for byte.
Bytes ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the bytes of a UTF-16 LE file: FF FE, then each code unit low byte first, so u'h'
// (0x0068) gives 68 00.
Bytes Utf16WithBom(std::u16string_view text) {
    Bytes out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// A private folder with one archive of three texts in three encodings.
class ZipTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("cv_zip_names_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        archive_ = FromPath(dir_ / "texts.zip");
        TZipArchive zip(archive_, zmCreate);
        const std::string utf8 = "h\xC3\xA9llo\nworld";  // valid UTF-8, no mark
        const std::string latin = "caf\xE9";             // not UTF-8: the 8-bit page
        const char utf16[] = "\xFF\xFEw\0i\0d\0e\0";     // UTF-16 LE with its mark
        zip.AddFromMemory(u"one.txt", utf8.data(), static_cast<int64_t>(utf8.size()), 45000);
        zip.AddFromMemory(u"sub/two.txt", latin.data(), static_cast<int64_t>(latin.size()), 45000);
        // The length is given explicitly because the array holds zero bytes: 2 mark bytes plus 4
        // units of 2 bytes make 10, while strlen would stop right after 'w'.
        zip.AddFromMemory(u"three.txt", utf16, 10, 45000);
        zip.Close();
        // my_temp_path is a global, so its value is kept for TearDown and replaced by the test
        // folder with a trailing separator.
        saved_temp_path_ = my_temp_path;
        my_temp_path = FromPath(dir_) + u"/";
    }
    void TearDown() override {
        // Finalization runs before the folder is deleted; it removes its extraction folder and
        // clears global_current_zip_ext_slash, which some tests set.
        zip_utils_finalization();
        my_temp_path = saved_temp_path_;
        // A test lowers the limit, so it is put back to 1 << 30 bytes here.
        max_zip_text_entry_bytes = int64_t{1} << 30;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::u16string archive_;
    std::u16string saved_temp_path_;
};

}  // namespace

TEST(ZipNames, ZipExtensions) {
    struct Case {
        std::u16string name;
        bool zip;
        int32_t number;
    };
    // ZipFilePlusNumber gives the digits after ".zip" as a number, and -1 when there are none,
    // when non-digits follow them ("a.zip1x") or when they do not fit an int32_t
    // ("a.zip99999999999").
    const Case cases[] = {
        {u"a.zip", true, -1},
        {u"C:\\x\\A.ZIP", true, -1},
        {u"a.zip12", true, 12},
        {u"a.Zipper", true, -1},
        {u"a.zi", false, -1},
        {u"a.txt", false, -1},
        {u"a.txt7", false, 7},  // the first four characters are not looked at
        {u"zip", false, -1},
        {u"/d/x.zip/a", false, -1},  // the last part has no extension
        {u"a.zip1x", true, -1},
        {u"a.zip99999999999", true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAZipFile(c.name), c.zip) << UTF8Encode(c.name);
        EXPECT_EQ(ZipFilePlusNumber(c.name), c.number) << UTF8Encode(c.name);
    }
}

TEST(ZipNames, CompositeNamesSplitAtTheFirstSeparator) {
    struct Case {
        std::u16string name;
        std::u16string extra;
        bool within;
        std::u16string full;
        std::u16string inner;
    };
    // The split happens at the first ".zip" followed by either kind of slash, so "/a.zip/b.zip\c"
    // keeps "b.zip\c" as the inner name.
    const Case cases[] = {
        {u"D:\\x\\a.ZIP\\b\\c.txt", u"", true, u"D:\\x\\a.ZIP", u"b\\c.txt"},
        {u"/data/t.zip/sub/a.txt", u"", true, u"/data/t.zip", u"sub/a.txt"},
        {u"/data/t.zip\\sub/a.txt", u"", true, u"/data/t.zip", u"sub/a.txt"},
        {u"/a.zip/b.zip\\c", u"", true, u"/a.zip", u"b.zip\\c"},
        {u"/a.zip\\b.zip/c", u"", true, u"/a.zip", u"b.zip/c"},
        {u"/data/plain.txt", u"", false, u"", u""},
        {u"/data/a.zip", u"", false, u"", u""},
        {u"/data/b.jar\\x.txt", u".jar\\", true, u"/data/b.jar", u"x.txt"},
        // ".zip\" wins over the extra separator.
        {u"/d/b.jar\\c.zip\\x", u".jar\\", true, u"/d/b.jar\\c.zip", u"x"},
        // The extra separator is looked for in the lower-cased name by the
        // test, but in the name as given by the split.
        {u"/d/B.JAR\\x.txt", u".jar\\", true, u"", u""},
        {u"/data/b.jar\\x.txt", u".rar\\", false, u"", u""},
    };
    for (const Case& c : cases) {
        const std::string what = UTF8Encode(c.name);
        EXPECT_EQ(IsWithinAZipFile(c.name, c.extra), c.within) << what;
        EXPECT_EQ(ZipFileFullFileName(c.name, c.extra), c.full) << what;
        EXPECT_EQ(ZipFileWantedFileNameWithin(c.name, c.extra), c.inner) << what;
    }
}

// IsWithinAZipFile looks at the disk: a file that exists is an ordinary file, while a name that
// does not exist under a ".zip" folder is still taken as composite.
TEST_F(ZipTexts, AnExistingFileIsNotWithinAZip) {
    // A real folder that happens to end in ".zip".
    fs::create_directories(dir_ / "folder.zip");
    std::ofstream(dir_ / "folder.zip" / "a.txt") << "x";
    EXPECT_FALSE(IsWithinAZipFile(FromPath(dir_ / "folder.zip" / "a.txt")));
    EXPECT_TRUE(IsWithinAZipFile(FromPath(dir_ / "folder.zip" / "b.txt")));
}

TEST_F(ZipTexts, EntryTextsByNumberAndByName) {
    // Entries are numbered from 1 in the order they were added; the UTF-8 text is read as UTF-8,
    // the invalid one through the 8-bit page, and the marked one as UTF-16.
    EXPECT_EQ(ContentsOfFileWithinZipFile(archive_, 1), u"h\u00E9llo\nworld");
    EXPECT_EQ(ContentsOfFileWithinZipFile(archive_, 2), u"caf\u00E9");
    EXPECT_EQ(ContentsOfFileWithinZipFile(archive_, 3), u"wide");

    // The archive's name rewritten with "C:" and backslashes must still lead to the same archive.
    const std::u16string windows_form = u"C:" + [&] {
        std::u16string s = archive_;
        for (char16_t& c : s)
            if (c == u'/') c = u'\\';
        return s;
    }();
    struct Case {
        const char* what;
        std::u16string composite;
        std::u16string text;
    };
    const Case cases[] = {
        {"backslash", archive_ + u"\\sub\\two.txt", u"caf\u00E9"},
        {"slash", archive_ + u"/sub/two.txt", u"caf\u00E9"},
        {"other case", archive_ + u"\\SUB\\Two.TXT", u"caf\u00E9"},
        {"stored with a drive letter", windows_form + u"\\one.txt", u"h\u00E9llo\nworld"},
    };
    // Entry names match whichever slash is used and whatever their letter case.
    for (const Case& c : cases) EXPECT_EQ(ContentsOfFileWithinZipFile(c.composite), c.text) << c.what;

    // The global adds ".cvz\" as a separator, so names through a copy with that extension split
    // too; finalization in TearDown clears it again.
    global_current_zip_ext_slash = u".cvz\\";
    fs::copy_file(dir_ / "texts.zip", dir_ / "texts.cvz");
    EXPECT_EQ(ContentsOfFileWithinZipFile(FromPath(dir_ / "texts.cvz") + u"\\three.txt"), u"wide");
}

TEST_F(ZipTexts, MissingArchivesEntriesAndSeparatorsRaise) {
    const std::u16string missing = FromPath(dir_ / "missing.zip");
    // Numbers 0 and 4 fall outside the archive's entries 1 to 3.
    EXPECT_THROW(ContentsOfFileWithinZipFile(archive_, 0), EZipError);
    EXPECT_THROW(ContentsOfFileWithinZipFile(archive_, 4), EZipError);
    EXPECT_THROW(ContentsOfFileWithinZipFile(missing, 1), EZipError);
    EXPECT_THROW(ContentsOfFileWithinZipFile(archive_ + u"\\nope.txt"), EZipError);
    // A separator with no entry name after it raises as well.
    EXPECT_THROW(ContentsOfFileWithinZipFile(archive_ + u"\\"), EZipError);
    EXPECT_THROW(ContentsOfFileWithinZipFile(missing + u"\\one.txt"), EZipError);
    // This file neither exists nor holds a zip separator.
    EXPECT_THROW(ContentsOfFileWithinZipFile(FromPath(dir_ / "plain.txt")), EZipError);
    // Damaged: a file that is not an archive.
    std::ofstream(dir_ / "bad.zip") << "not a zip archive";
    EXPECT_THROW(ContentsOfFileWithinZipFile(FromPath(dir_ / "bad.zip"), 1), EZipError);
    EXPECT_THROW(OpenedAZipFileToTempDir(FromPath(dir_ / "bad.zip"), 1), EZipError);
}

TEST_F(ZipTexts, EntriesAboveTheSizeLimitAreNotExtracted) {
    // The limit is inclusive: 12 bytes pass at a limit of 12 and are refused at 11.
    max_zip_text_entry_bytes = 12;  // one.txt has 12 bytes, two.txt 4
    EXPECT_NO_THROW(ContentsOfFileWithinZipFile(archive_, 1));
    max_zip_text_entry_bytes = 11;
    EXPECT_THROW(ContentsOfFileWithinZipFile(archive_, 1), EZipError);
    EXPECT_THROW(OpenedAZipFileToTempDir(archive_, 1), EZipError);
    // Only oversized entries are refused; two.txt's 4 bytes pass the limit of 11.
    EXPECT_EQ(ContentsOfFileWithinZipFile(archive_ + u"\\sub\\two.txt"), u"caf\u00E9");
}

TEST_F(ZipTexts, ExtractionGoesToAPrivateUniqueFile) {
    // A file of the name older versions used is neither read nor replaced.
    std::ofstream(dir_ / "tempzip.txt") << "someone else's";

    const std::u16string first = OpenedAZipFileToTempDir(archive_, 1);
    const std::u16string second = OpenedAZipFileToTempDir(archive_, 1);
    // Each call makes a new file name, even for the same entry.
    EXPECT_NE(first, second);
    const fs::path folder = ToPath(first).parent_path();
    EXPECT_EQ(folder.parent_path(), dir_);  // a folder of its own under my_temp_path
    EXPECT_EQ(ToPath(second).parent_path(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Mode 0700 gives only the owner access to the extraction folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Lines as a list saves them: UTF-16 LE, FF FE, every line ending with CR LF.
    EXPECT_EQ(ReadFileBytes(ToPath(first)), Utf16WithBom(u"h\u00E9llo\r\nworld\r\n"));
    EXPECT_EQ(ReadFileBytes(ToPath(OpenedAZipFileToTempDir(archive_, 2))), Utf16WithBom(u"caf\u00E9\r\n"));
    const Bytes untouched = ReadFileBytes(dir_ / "tempzip.txt");
    EXPECT_EQ(std::string(untouched.begin(), untouched.end()), "someone else's");

    // Entry numbers outside the archive: a name, but nothing written there.
    for (int32_t k : {0, -1, 4}) {
        const std::u16string name = OpenedAZipFileToTempDir(archive_, k);
        EXPECT_FALSE(name.empty()) << k;
        EXPECT_FALSE(fs::exists(ToPath(name))) << k;
        EXPECT_NE(name, first) << k;
    }

    // Shut-down removes the folder with what the callers left in it.
    global_current_zip_ext_slash = u".x\\";
    zip_utils_finalization();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(global_current_zip_ext_slash.empty());
    // Finalization removes only its own folder, not other files under my_temp_path.
    EXPECT_TRUE(fs::exists(dir_ / "tempzip.txt"));

    // A later call makes a new folder.
    const std::u16string again = OpenedAZipFileToTempDir(archive_, 3);
    EXPECT_EQ(ReadFileBytes(ToPath(again)), Utf16WithBom(u"wide\r\n"));
    // After finalization the next extraction makes a new folder instead of reusing the one
    // removed.
    EXPECT_NE(ToPath(again).parent_path(), folder);
}

// The package stays mapped after FreeLibrary (it has unique symbols), so its
// shut-down is seen in a child process that loads it and exits.
TEST_F(ZipTexts, TheRuntimePackageRemovesItsTemporaryFolderAtShutDown) {
    const fs::path report = dir_ / "folder.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both symbols are looked up by their exported names in the loaded package, so the child
        // works on the package's own copy of the global and the function.
        HMODULE package = LoadLibrary(UTF8ToString(CV_RUNTIME_PACKAGE));
        auto* temp_path =
            package ? static_cast<std::u16string*>(GetProcAddress(package, "_ZN2cv12my_temp_pathB5cxx11E"))
                    : nullptr;
        using Extract = std::u16string (*)(const std::u16string&, int32_t);
        auto extract = package ? reinterpret_cast<Extract>(GetProcAddress(
                                     package,
                                     "_ZN2cv23OpenedAZipFileToTempDirERKNSt7__cxx1112basic_stringIDsSt11"
                                     "char_traitsIDsESaIDsEEEi"))
                               : nullptr;
        // Exit code 2 tells a failed lookup apart from code 3, a missing folder.
        if (!temp_path || !extract) ::_exit(2);
        *temp_path = FromPath(dir_) + u"/";
        const fs::path folder = ToPath(extract(archive_, 1)).parent_path();
        // The path is written to a file because the parent can only check the folder after the
        // child has exited.
        std::ofstream(report) << folder.string();
        std::exit(fs::is_directory(folder) ? 0 : 3);  // static destructors run: the package shuts down
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 0 means the extraction folder existed before the child exited.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report);
    const std::string folder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), dir_);
    // The package's shut-down at the child's exit removed the folder.
    EXPECT_FALSE(fs::exists(folder));
}
