// File services on real files, each test inside its own temporary folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/Prompts.h"
#include "runtime/files/file_utils.h"
#include "runtime/identity/myKpSmall.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

// Exercises the file services against real files, each FileServicesTest case working in a fresh
// folder named after the process id and the test, which is removed again afterwards. SetUp points
// the user's home folder for tests inside that folder, and TearDown resets both it and the yield
// procedure, so no test's settings reach the next. Helpers build paths as UTF-16 (P) or narrow
// strings (N), make and read files, and strip the folder prefix from result lists so expectations
// use relative names. A yield procedure installed through AYieldProcessProc counts or interferes
// with long walks, and TRecordingPrompts records the questions the deletion functions ask and
// supplies the queued answers.
std::string U8(const std::u16string& s) { return UTF8Encode(s); }

class FileServicesTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so concurrent runs and different
    // tests get different folders; remove_all first clears anything left under the same name by an
    // earlier run.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cv_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The home folder is this test's own, so the guard of bulk deletion
        // never depends on the real one.
        SetUserHomeFolderForTests(FromPath(dir_ / "home"));
    }
    // Permissions are restored to owner_all on every entry before remove_all, because tests make
    // files and folders read-only and their contents could not otherwise be deleted. Error codes
    // are used so that a failing cleanup does not throw out of TearDown.
    void TearDown() override {
        SetUserHomeFolderForTests(u"");
        AYieldProcessProc = {};
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // P gives the UTF-16 path the services take; N gives the same path as a narrow string for
    // POSIX calls and for building expected messages.
    std::u16string P(const std::string& rel) const { return FromPath(dir_ / rel); }
    std::string N(const std::string& rel) const { return (dir_ / rel).string(); }
    // Creates any missing parent folders, then writes in binary so that bytes such as CR LF reach
    // the file unchanged; an existing file is overwritten.
    void Touch(const std::string& rel, const std::string& content = "x") const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    void Mkdir(const std::string& rel) const { fs::create_directories(dir_ / rel); }
    // Reads the whole file as raw bytes; a missing file yields an empty string, because the stream
    // fails at once.
    std::string Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // symlink_status is used so that a link counts as present by itself, without following it to
    // its target.
    bool Exists(const std::string& rel) const { return fs::exists(fs::symlink_status(dir_ / rel)); }
    // A failing stat leaves the zero-initialised struct, so a missing file reads as time zero.
    timespec MTime(const std::string& rel) const {
        struct stat st {};
        ::stat(N(rel).c_str(), &st);
        return st.st_mtim;
    }
    // Sets both times to whole seconds; the ASSERT stops the calling test if utimensat fails.
    void SetTimes(const std::string& rel, time_t atime, time_t mtime) const {
        const timespec t[2] = {{atime, 0}, {mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, N(rel).c_str(), t, 0), 0);
    }
    // Keeps list order and removes the test folder prefix from each entry, so expectations such as
    // d/a.txt do not depend on the temporary path; entries outside the folder are kept whole.
    std::vector<std::string> Names(const TStringList& list) const {
        std::vector<std::string> out;
        const std::string prefix = dir_.string() + "/";
        for (int32_t i = 0; i < list.Count(); ++i) {
            std::string s = U8(list[i]);
            if (s.rfind(prefix, 0) == 0) s.erase(0, prefix.size());
            out.push_back(s);
        }
        return out;
    }

    // The test's own folder, set in SetUp and deleted in TearDown.
    fs::path dir_;
};

// Incremented by CountYield and reset by StartCountingYields before the call under test.
int yield_calls = 0;
void CountYield(void*) { ++yield_calls; }
// Installs CountYield with a null context; TearDown removes it again.
void StartCountingYields() {
    yield_calls = 0;
    AYieldProcessProc = {CountYield, nullptr};
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- existence and status ----

TEST_F(FileServicesTest, ExistenceAndStatus) {
    Touch("a.txt");
    Mkdir("sub");
    EXPECT_TRUE(DriveAndFileExist(P("a.txt")));
    // A folder is not a file to DriveAndFileExist, and a file is not a folder to
    // DriveAndFolderExist.
    EXPECT_FALSE(DriveAndFileExist(P("sub")));
    EXPECT_FALSE(DriveAndFileExist(P("missing.txt")));
    EXPECT_FALSE(DriveAndFileExist(u""));
    // The name up to the embedded NUL is an existing file, yet the whole string, junk included,
    // must not count as existing.
    EXPECT_FALSE(DriveAndFileExist(P("a.txt") + u'\0' + u"junk"));
    EXPECT_TRUE(DriveAndFolderExist(P("sub")));
    EXPECT_FALSE(DriveAndFolderExist(P("a.txt")));
    EXPECT_FALSE(DriveAndFolderExist(P("nothing")));

    // Network names are answered with the default when not checked.
    const std::u16string unc = u"\\\\server\\share\\a.txt";
    EXPECT_TRUE(DriveAndFileExist(unc, false, true));
    EXPECT_FALSE(DriveAndFileExist(unc, false, false));
    // With checking requested, the default no longer matters, and the unreachable share reports
    // false.
    EXPECT_FALSE(DriveAndFileExist(unc, true, true));
    EXPECT_TRUE(DriveAndFolderExist(u"\\\\server\\share", false, true));
    EXPECT_FALSE(DriveAndFolderExist(u"\\\\server\\share", true, true));

    EXPECT_EQ(GetFileStatusOfAFile(P("a.txt"), true), fs_exists);
    fs::rename(dir_ / "a.txt", dir_ / "b.txt");
    // Once the name no longer leads to a file, the status is fs_moved; a folder counts as moved as
    // well.
    EXPECT_EQ(GetFileStatusOfAFile(P("a.txt"), true), fs_moved);
    EXPECT_EQ(GetFileStatusOfAFile(P("sub"), true), fs_moved);
    // Without a check a network name is fs_unknown; with one it is fs_moved, like any other
    // missing name.
    EXPECT_EQ(GetFileStatusOfAFile(unc, false), fs_unknown);
    EXPECT_EQ(GetFileStatusOfAFile(unc, true), fs_moved);
    // A stored Windows name is kept as it is and names nothing here.
    EXPECT_EQ(GetFileStatusOfAFile(u"D:\\corpus\\x.txt", true), fs_moved);

    // An existing file comes back in double quotes for use as a command parameter; a missing name
    // comes back unquoted, and an empty name stays empty.
    EXPECT_EQ(U8(FormattedFNAsParameter(P("b.txt"))), "\"" + N("b.txt") + "\"");
    EXPECT_EQ(U8(FormattedFNAsParameter(P("a.txt"))), N("a.txt"));
    EXPECT_EQ(U8(FormattedFNAsParameter(u"")), "");
}

TEST_F(FileServicesTest, SizesAreSixtyFourBit) {
    Touch("five.txt", "12345");
    Mkdir("sub");
    EXPECT_EQ(FileSize(P("five.txt")), 5);
    // A folder reports size 0 and a missing name -1.
    EXPECT_EQ(FileSize(P("sub")), 0);
    EXPECT_EQ(FileSize(P("missing")), -1);

    const int64_t big = (int64_t{5} << 30) + 3;  // 5 GiB and 3 bytes
    // ftruncate extends the file without writing any data, so the file is sparse and uses little
    // disk space; the test is skipped where the file system refuses.
    const int fd = ::open(N("sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const bool made = ::ftruncate(fd, big) == 0;
    ::close(fd);
    if (!made) GTEST_SKIP() << "the file system holds no sparse file of 5 GiB";
    // 5 << 30 plus 3 is 5368709123, beyond 32 bits, so the expected value only comes out if
    // FileSize keeps 64 bits throughout.
    EXPECT_EQ(FileSize(P("sparse.bin")), big);
}

TEST_F(FileServicesTest, CheckSumOfAFile) {
    Touch("small.bin", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\xFF", 9));
    // The sum adds little-endian 32-bit words: 1 + 2 = 3, and the lone trailing 0xFF, which is not
    // a full word, is left out.
    EXPECT_EQ(CheckSumOfAFile(P("small.bin")), 3u);
    Touch("wrap.bin", std::string("\xFF\xFF\xFF\xFF\x02\x00\x00\x00", 8));
    // 0xFFFFFFFF + 2 wraps modulo 2^32 to 1.
    EXPECT_EQ(CheckSumOfAFile(P("wrap.bin")), 1u);
    Touch("three.bin", "abc");
    // Three bytes hold no full word, so the sum is 0, the same as for a missing file or a folder.
    EXPECT_EQ(CheckSumOfAFile(P("three.bin")), 0u);
    EXPECT_EQ(CheckSumOfAFile(P("missing.bin")), 0u);
    Mkdir("folder");
    EXPECT_EQ(CheckSumOfAFile(P("folder")), 0u);

    // Several blocks and a tail of 3 bytes.
    std::string data(3 * 65536 + 7, '\0');
    // The pattern changes with position, so a checksum that skipped or reordered blocks would
    // differ; the 7 bytes past the three 65536-byte blocks give one more word and the 3-byte tail.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    Touch("large.bin", data);
    uint32_t expected = 0;
    // The reference sums every full little-endian word with uint32 wraparound and stops before the
    // tail, the same rule as the small cases above.
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + i);
        expected += static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    EXPECT_EQ(CheckSumOfAFile(P("large.bin")), expected);
}

TEST_F(FileServicesTest, ReadOnlyFilesAndFolders) {
    Touch("rw.txt");
    Touch("ro.txt");
    Mkdir("rofolder");
    Mkdir("rwfolder");
    // Read bits only and no write bit, so the file is read-only for its owner too.
    fs::permissions(dir_ / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    // Owner execute is kept so the folder can still be entered, but it has no write bit.
    fs::permissions(dir_ / "rofolder", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(ReadOnlyFileW(P("ro.txt")));
    EXPECT_FALSE(ReadOnlyFileW(P("rw.txt")));
    EXPECT_FALSE(ReadOnlyFileW(P("missing.txt")));
    // The first entry matching a mask.
    EXPECT_TRUE(ReadOnlyFileW(P("r*.txt")));
    // rw* matches only rw.txt, which is writable, and zz* matches nothing; both give false.
    EXPECT_FALSE(ReadOnlyFileW(P("rw*")));
    EXPECT_FALSE(ReadOnlyFileW(P("zz*")));
    EXPECT_TRUE(ReadOnlyFolderW(P("rofolder")));
    EXPECT_FALSE(ReadOnlyFolderW(P("rwfolder")));
    // A file is not a read-only folder, and a missing folder does not count as read-only.
    EXPECT_FALSE(ReadOnlyFolderW(P("ro.txt")));
    EXPECT_FALSE(ReadOnlyFolderW(P("missing")));
}

TEST_F(FileServicesTest, WriteableFolderUsesAUniqueName) {
    // A file left by an earlier check does not make the folder look unwritable.
    Touch("chk.tmp", "keep me");
    // chk.tmp must stay as it was, and the check works with or without a trailing slash.
    EXPECT_TRUE(IsDirectoryWriteable(FromPath(dir_)));
    EXPECT_TRUE(IsDirectoryWriteable(FromPath(dir_) + u"/"));
    EXPECT_EQ(Read("chk.tmp"), "keep me");
    // Nothing is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // A missing folder, a file and an empty name all give false.
    EXPECT_FALSE(IsDirectoryWriteable(P("missing")));
    EXPECT_FALSE(IsDirectoryWriteable(P("chk.tmp")));
    EXPECT_FALSE(IsDirectoryWriteable(u""));
}

// Runs `check` as an ordinary user (in a child process when this one is root)
// and answers its result.
bool AsOrdinaryUser(const std::function<bool()>& check) {
    // When not root the check runs here directly, since there are no rights to drop.
    if (::geteuid() != 0) return check();
    // Forking confines the change of ids to the child, so this process stays root for the tests
    // that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        // setgid has to come before setuid, because after giving up root the process could no
        // longer change its group. Exit code 1 means true, 0 false and 2 that the ids could not be
        // changed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally, or that exited with 2, is reported as a failure and
    // answers false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2)
        << "could not become an ordinary user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(FileServicesTest, WhatAnOrdinaryUserMayNotWrite) {
    Mkdir("locked");
    Mkdir("open");
    Touch("theirs.txt");
    // Every permission bit except the write bits, so an ordinary user can enter and read the
    // folder but not write in it.
    fs::permissions(dir_ / "locked", fs::perms::all & ~fs::perms::owner_write &
                                         ~fs::perms::group_write & ~fs::perms::others_write);
    // open grants every permission to everyone, so an ordinary user can write there.
    fs::permissions(dir_ / "open", fs::perms::all);
    // Other users need execute on the test folder itself to reach locked and open at all; without
    // it every check in the child would fail for lack of access.
    fs::permissions(dir_, fs::perms::others_exec, fs::perm_options::add);
    const std::u16string locked = P("locked"), open = P("open"), theirs = P("theirs.txt");
    // Only the owner may write the file, and when the test runs as root that owner is root.
    fs::permissions(dir_ / "theirs.txt", fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(AsOrdinaryUser([&] { return IsDirectoryWriteable(locked); }));
    EXPECT_TRUE(AsOrdinaryUser([&] { return IsDirectoryWriteable(open); }));
    EXPECT_TRUE(AsOrdinaryUser([&] { return ReadOnlyFolderW(locked); }));
    if (::geteuid() == 0) {
        // Owned by root and writable only by it: read-only for anyone else.
        EXPECT_TRUE(AsOrdinaryUser([&] { return ReadOnlyFileW(theirs); }));
        // Root can write the file, so the same check in this process gives false.
        EXPECT_FALSE(ReadOnlyFileW(theirs));
    }
    // The writable check run in open left no file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "open"), fs::directory_iterator()), 0);
}

TEST_F(FileServicesTest, FolderIsEmptyIgnoresHiddenEntries) {
    Touch("only_keep/.keep");
    Mkdir("only_hidden_folder/.git");
    Touch("with_file/a.txt");
    Mkdir("with_folder/sub");
    Mkdir("empty");
    Touch("plain.txt");
    struct Case {
        std::string folder;
        bool empty;
    };
    // Names starting with a dot, file or folder, do not count, and a missing folder counts as
    // empty.
    for (const Case& c :
         {Case{"only_keep", true}, Case{"only_hidden_folder", true}, Case{"with_file", false},
          Case{"with_folder", false}, Case{"empty", true}, Case{"missing", true}})
        EXPECT_EQ(FolderIsEmpty(P(c.folder)), c.empty) << c.folder;
}

TEST_F(FileServicesTest, RemovedEmptyFolderNeverLosesHiddenEntries) {
    Touch("only_keep/.keep", "data");
    Mkdir("empty");
    Touch("full/a.txt");
    // only_keep looks empty to FolderIsEmpty, yet it is not removed and its hidden file keeps its
    // contents.
    EXPECT_FALSE(RemovedEmptyFolder(P("only_keep")));
    EXPECT_EQ(Read("only_keep/.keep"), "data");
    EXPECT_TRUE(RemovedEmptyFolder(P("empty")));
    EXPECT_FALSE(Exists("empty"));
    // A folder with a visible file is kept along with the file and still gives true, as does a
    // missing folder; false came only for the folder that held nothing but a hidden entry.
    EXPECT_TRUE(RemovedEmptyFolder(P("full")));
    EXPECT_TRUE(Exists("full/a.txt"));
    EXPECT_TRUE(RemovedEmptyFolder(P("missing")));
}

TEST_F(FileServicesTest, RemoveAllEmptyFolders) {
    Mkdir("root/a/b");
    Touch("root/c/file.txt");
    Touch("root/d/.keep");
    Mkdir("root/e/f/g");
    Mkdir("root/.hidden/x");
    Mkdir("outside/empty");
    // A link from inside the tree to an empty folder outside it: the walk must not follow it, so
    // outside/empty survives and the link stays.
    fs::create_directory_symlink(dir_ / "outside", dir_ / "root/link");
    StartCountingYields();
    // The yield count shows the walk does not enter .hidden or the link.
    RemoveAllEmptyFolders(P("root"));
    // Folders below root: a, a/b, c, d, e, e/f, e/f/g; root itself twice.
    EXPECT_EQ(yield_calls, 9);
    // a and e held only empty folders, so they go with everything below them; c, d and .hidden
    // keep content, and root stays because it still holds them and the link.
    EXPECT_FALSE(Exists("root/a"));
    EXPECT_FALSE(Exists("root/e"));
    EXPECT_TRUE(Exists("root/c/file.txt"));
    EXPECT_TRUE(Exists("root/d/.keep"));
    EXPECT_TRUE(Exists("root/.hidden/x"));
    EXPECT_TRUE(Exists("root/link"));
    EXPECT_TRUE(Exists("outside/empty"));
    EXPECT_TRUE(Exists("root"));

    // Every folder below bare is empty, so bare itself goes too once nothing is left in it.
    Mkdir("bare/x/y");
    RemoveAllEmptyFolders(P("bare"));
    EXPECT_FALSE(Exists("bare"));
}

TEST_F(FileServicesTest, FolderProposedIsOriginalFolder) {
    Mkdir("texts");
    Mkdir("other");
    fs::create_directory_symlink(dir_ / "texts", dir_ / "alias");
    EXPECT_TRUE(FolderProposedIsOriginalFolder(P("texts/a.txt"), P("texts/b.txt")));
    // Dot and dot-dot parts are resolved before the folders are compared.
    EXPECT_TRUE(FolderProposedIsOriginalFolder(P("texts/./a.txt"), P("other/../texts/b.txt")));
    // A link to texts counts as texts, so links are resolved as well.
    EXPECT_TRUE(FolderProposedIsOriginalFolder(P("alias/a.txt"), P("texts/b.txt")));
    // A folder that does not exist is still compared by its normalised name.
    EXPECT_TRUE(FolderProposedIsOriginalFolder(P("new/a.txt"), P("new/./b.txt")));
    EXPECT_FALSE(FolderProposedIsOriginalFolder(P("texts/a.txt"), P("other/a.txt")));
    // Case matters: Texts is a different folder here.
    EXPECT_FALSE(FolderProposedIsOriginalFolder(P("texts/a.txt"), P("Texts/a.txt")));
    // An empty name on either side gives false.
    EXPECT_FALSE(FolderProposedIsOriginalFolder(u"", P("texts/a.txt")));
    EXPECT_FALSE(FolderProposedIsOriginalFolder(P("texts/a.txt"), u""));
}

// ---- dates ----

TEST_F(FileServicesTest, SetFileDate) {
    Touch("a.txt");
    const timespec before = MTime("a.txt");
    struct Case {
        const char16_t* date;
        bool ok;
        int year, month, day;
    };
    // Dates are day, month and year with two-digit day and month and a four-digit year, separated
    // by /, - or. Refused are years before 1980 or after 2106, 29 February of a non-leap year,
    // month 13, day 0, one-digit parts, letters and a trailing space.
    const Case cases[] = {
        {u"31/12/1979", false, 0, 0, 0},     {u"29/02/2001", false, 0, 0, 0},
        {u"01/13/2000", false, 0, 0, 0},     {u"00/01/2000", false, 0, 0, 0},
        {u"01/01/2107", false, 0, 0, 0},     {u"1/1/2000", false, 0, 0, 0},
        {u"aa/01/2000", false, 0, 0, 0},     {u"01/01/2000 ", false, 0, 0, 0},
        {u"01/01/2000", true, 2000, 1, 1},   {u"29-02-2000", true, 2000, 2, 29},
        {u"31.12.2106", true, 2106, 12, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.date));
        EXPECT_EQ(SetFileDate(P("a.txt"), std::u16string(c.date)), c.ok);
        // A refused date must leave the file's time as it was.
        const timespec now = MTime("a.txt");
        if (!c.ok) {
            EXPECT_EQ(now.tv_sec, before.tv_sec);
            continue;
        }
        struct tm local {};
        const time_t seconds = now.tv_sec;
        // The file gets local noon of the given date with zero nanoseconds.
        localtime_r(&seconds, &local);
        EXPECT_EQ(local.tm_year + 1900, c.year);
        EXPECT_EQ(local.tm_mon + 1, c.month);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_hour, 12);
        EXPECT_EQ(local.tm_min, 0);
        EXPECT_EQ(local.tm_sec, 0);
        EXPECT_EQ(now.tv_nsec, 0);
        // Restores the earlier time, so later refused cases compare against before again.
        SetTimes("a.txt", before.tv_sec, before.tv_sec);
    }
    EXPECT_FALSE(SetFileDate(P("missing.txt"), u"01/01/2000"));
    // The three-string form takes day, month and year apart; letters are refused, but one-digit
    // parts are accepted here, unlike in the single-string form.
    EXPECT_FALSE(SetFileDate(P("a.txt"), u"1", u"x", u"2000"));
    EXPECT_TRUE(SetFileDate(P("a.txt"), u"5", u"6", u"2001"));
    // 31 April does not exist, so the integer form refuses it.
    EXPECT_FALSE(SetFileDate(P("a.txt"), 31, 4, 2001));
    TYearMonthDay date;
    date.year = 2010;
    date.month = 7;
    date.day = 14;
    EXPECT_TRUE(SetFileDate(P("a.txt"), date));
}

TEST_F(FileServicesTest, CopyDateOfFile) {
    Touch("src.txt");
    Touch("dst.txt");
    // UTIME_OMIT leaves the access time alone and sets only the modification time, including
    // nanoseconds, which the copy has to keep.
    const timespec t[2] = {{UTIME_OMIT, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, N("src.txt").c_str(), t, 0), 0);
    EXPECT_TRUE(CopyDateOfFile(P("src.txt"), P("dst.txt")));
    EXPECT_EQ(MTime("dst.txt").tv_sec, 1000000000);
    EXPECT_EQ(MTime("dst.txt").tv_nsec, 123456789);
    // A missing source or destination gives false, and a missing destination is not created.
    EXPECT_FALSE(CopyDateOfFile(P("missing.txt"), P("dst.txt")));
    EXPECT_FALSE(CopyDateOfFile(P("src.txt"), P("missing.txt")));
    EXPECT_FALSE(Exists("missing.txt"));
}

// ---- copies ----

TEST_F(FileServicesTest, CopyFileRetainingDate) {
    Touch("src.txt", "new contents");
    Touch("dst.txt", "old");
    SetTimes("src.txt", 1100000000, 1200000000);
    ::chmod(N("src.txt").c_str(), 0640);
    // The copy replaces the old contents and takes over the source's modification time and
    // permission bits.
    EXPECT_TRUE(CopyFileRetainingDate(P("src.txt"), P("dst.txt")));
    EXPECT_EQ(Read("dst.txt"), "new contents");
    EXPECT_EQ(MTime("dst.txt").tv_sec, 1200000000);
    EXPECT_EQ(fs::status(dir_ / "dst.txt").permissions(),
              fs::status(dir_ / "src.txt").permissions());

    // A failed copy leaves the destination's contents untouched.
    EXPECT_FALSE(CopyFileRetainingDate(P("missing.txt"), P("dst.txt")));
    EXPECT_EQ(Read("dst.txt"), "new contents");
    // A destination in a folder that does not exist: nothing is made.
    EXPECT_FALSE(CopyFileRetainingDate(P("src.txt"), P("nowhere/dst.txt")));
    EXPECT_FALSE(Exists("nowhere"));
    // Onto itself, directly or through a link: the file stays whole.
    fs::create_symlink(dir_ / "src.txt", dir_ / "link.txt");
    EXPECT_FALSE(CopyFileRetainingDate(P("src.txt"), P("src.txt")));
    EXPECT_FALSE(CopyFileRetainingDate(P("src.txt"), P("link.txt")));
    EXPECT_EQ(Read("src.txt"), "new contents");
    Mkdir("folder");
    EXPECT_FALSE(CopyFileRetainingDate(P("src.txt"), P("folder")));
    // Only src.txt, dst.txt, link.txt and folder remain; the refused copies left no new entry
    // beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(FileServicesTest, CopyAFileWithBackup) {
    Touch("draft.txt", "v2");
    Touch("draft.bak", "v1");
    // The backup name swaps the extension for .bak and overwrites an older backup.
    CopyAFileWithBackup(P("draft.txt"));
    EXPECT_EQ(Read("draft.bak"), "v2");
    Touch("dir.v1/plain", "p");
    // The dot in the folder name dir.v1 is not taken as an extension: the file without one just
    // gains .bak.
    CopyAFileWithBackup(P("dir.v1/plain"));
    EXPECT_EQ(Read("dir.v1/plain.bak"), "p");
    // A missing source makes no backup and raises nothing, or the test would fail.
    CopyAFileWithBackup(P("missing.txt"));
    EXPECT_FALSE(Exists("missing.bak"));
}

// ---- insertion ----

namespace {

// The bytes of a UTF-16 text, little- or big-endian.
std::string Utf16Bytes(const std::u16string& s, bool big = false) {
    // Each code unit becomes two bytes, low byte first unless big is set; no byte-order mark is
    // added, callers put it in front.
    std::string out;
    for (const char16_t c : s) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// The default 8-bit code page for one scope.
class TDefaultCodePage {
public:
    // Stores the current default 8-bit code page and sets another; the destructor puts the stored
    // one back, so each insertion case runs under its own page and nothing carries over to the
    // next.
    explicit TDefaultCodePage(UINT code_page) : kept_(GetACP()) { SetACP(code_page); }
    ~TDefaultCodePage() { SetACP(kept_); }

private:
    // The code page that was in force before construction.
    UINT kept_;
};

// Picks one of the four insertion entry points: character or byte position, A or W form.
enum TInsertForm { at_char_a, at_char_w, at_byte_a, at_byte_w };

// Character positions are narrowed to int32_t, which keeps the -5 and 100 cases as they are; the
// byte forms take the 64-bit position unchanged.
bool Insert(TInsertForm form, const std::u16string& name, const std::u16string& text, bool backup, int64_t at) {
    switch (form) {
        case at_char_a: return InsertIntoFileA(name, text, backup, static_cast<int32_t>(at));
        case at_char_w: return InsertIntoFileW(name, text, backup, static_cast<int32_t>(at));
        case at_byte_a: return InsertIntoFileAtByteA(name, text, backup, at);
        default: return InsertIntoFileAtByteW(name, text, backup, at);
    }
}

}  // namespace

TEST_F(FileServicesTest, InsertionChangesNothingButTheInsertedBytes) {
    const std::string le = "\xFF\xFE", be = "\xFE\xFF", utf8 = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        UINT code_page;  // the default 8-bit code page
        std::string content;
        std::u16string text;
        TInsertForm form;
        int64_t at;
        std::string expected;  // empty: refused, the file unchanged
    };
    // In the character forms, position n inserts before the nth character, and CR and LF each
    // count as one, so a 1 inserts at the start, after any mark. Characters are UTF-16 code units
    // even in UTF-8 files, so position 3 falls between the halves of a surrogate pair. Byte
    // positions are offsets counted from 0 after the mark.
    const Case cases[] = {
        {"UTF-8, LF, no mark", 1252, "h\xC3\xA9\nab\n", u"\u0416", at_char_w, 3, "h\xC3\xA9\xD0\x96\nab\n"},
        {"the A form keeps UTF-8 too", 1252, "h\xC3\xA9\nab\n", u"\u0416", at_char_a, 3, "h\xC3\xA9\xD0\x96\nab\n"},
        {"UTF-8 with mark, CR LF, no final break", 1252, utf8 + "a\r\nb", u"\u00E9", at_char_a, 4,
         utf8 + "a\r\n\xC3\xA9" "b"},
        {"UTF-8, past the end: no break added", 1252, "a\n\xC3\xA9", u"!", at_char_a, 100, "a\n\xC3\xA9!"},
        {"UTF-8, below 1: the start, after the mark", 1252, utf8 + "ab\xC3\xA9", u"<", at_char_w, -5,
         utf8 + "<ab\xC3\xA9"},
        {"UTF-16 LE, LF", 1252, le + Utf16Bytes(u"x\n\u0416y"), u"<t>", at_char_w, 3,
         le + Utf16Bytes(u"x\n<t>\u0416y")},
        {"UTF-16 LE in the A form", 1252, le + Utf16Bytes(u"ab"), u"\u0416", at_char_a, 2,
         le + Utf16Bytes(u"a\u0416b")},
        {"UTF-16 BE", 1252, be + Utf16Bytes(u"ab\r\n", true), u"!", at_char_w, 2,
         be + Utf16Bytes(u"a!b\r\n", true)},
        {"code page 1251, CR LF", 1251, "\xE4\xEE\xEC\r\n\xE4\xE0", u"\u044B", at_char_a, 4,
         "\xE4\xEE\xEC\xFB\r\n\xE4\xE0"},
        {"code page 1252, no final break", 1252, "caf\xE9 x", u"\u00E8", at_char_a, 5, "caf\xE9\xE8 x"},
        {"a short file", 1252, "a\nb", u"!", at_char_w, 100, "a\nb!"},
        {"empty, A: the default code page", 1251, "", u"\u0416", at_char_a, 1, "\xC6"},
        {"empty, W: UTF-16 LE with its mark", 1251, "", u"\u0416", at_char_w, 1, le + Utf16Bytes(u"\u0416")},
        {"bytes: UTF-8 after a two-byte character", 1252, utf8 + "h\xC3\xA9llo", u"X", at_byte_a, 3,
         utf8 + "h\xC3\xA9Xllo"},
        {"bytes: UTF-16 LE, from the end of the mark", 1252, le + Utf16Bytes(u"ab"), u"X", at_byte_w, 2,
         le + Utf16Bytes(u"aXb")},
        {"bytes: 1251, at the end", 1251, "\xE4\xEE\xEC", u"\u044B", at_byte_a, 3, "\xE4\xEE\xEC\xFB"},
        // Refused: the file's encoding cannot hold the text.
        {"Cyrillic into 1252", 1252, "plain\r\n", u"\u0416", at_char_a, 1, ""},
        {"Cyrillic into 1252, W form", 1252, "plain\r\n", u"\u0416", at_char_w, 1, ""},
        {"a lone surrogate into UTF-8", 1252, "h\xC3\xA9llo", u"\xD800", at_char_w, 1, ""},
        // Refused: the point falls inside a character.
        {"inside a surrogate pair (UTF-16)", 1252, le + Utf16Bytes(u"a\U0001F600b"), u"X", at_char_w, 3, ""},
        {"inside a surrogate pair (UTF-8)", 1252, "a\xF0\x9F\x98\x80" "b", u"X", at_char_w, 3, ""},
        {"inside a UTF-8 sequence", 1252, "h\xC3\xA9llo", u"X", at_byte_a, 2, ""},
        {"an odd byte of UTF-16", 1252, le + Utf16Bytes(u"ab"), u"X", at_byte_w, 1, ""},
        // Refused: no text.
        {"a zip archive", 1252, std::string("PK\x03\x04", 4) + "rest", u"X", at_char_w, 1, ""},
    };
    // An empty file takes the A text in the default code page and the W text as UTF-16 LE with its
    // mark; otherwise the file's own encoding is kept in either form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Constructed before Touch, so the page applies for the whole case and is put back at the
        // end of each pass.
        const TDefaultCodePage page(c.code_page);
        Touch("t.txt", c.content);
        // Backup is off, so no .bak may appear, and a refused case must leave every byte as it
        // was.
        EXPECT_EQ(Insert(c.form, P("t.txt"), c.text, false, c.at), !c.expected.empty());
        EXPECT_EQ(Read("t.txt"), c.expected.empty() ? c.content : c.expected);
        EXPECT_FALSE(Exists("t.bak"));
    }
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileServicesTest, InsertionBackupPermissionsAndFailures) {
    Touch("t.txt", "old\n");
    ASSERT_EQ(::chmod(fs::path(dir_ / "t.txt").c_str(), 0640), 0);
    // With backup on, the old contents go to t.bak and the rewritten file keeps mode 0640.
    EXPECT_TRUE(InsertIntoFileW(P("t.txt"), u"1", true, 1));
    EXPECT_EQ(Read("t.bak"), "old\n");
    EXPECT_EQ(Read("t.txt"), "1old\n");
    EXPECT_EQ(fs::status(dir_ / "t.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A refused insertion makes no backup.
    Touch("u.txt", "plain\n");
    EXPECT_FALSE(InsertIntoFileA(P("u.txt"), u"\u0416", true, 1));
    EXPECT_FALSE(Exists("u.bak"));
    // A backup that cannot be made stops the change.
    Mkdir("w.bak");
    Touch("w.txt", "keep\r\n");
    // A folder named w.bak blocks the backup, so the insertion is abandoned and the file is left
    // unchanged.
    EXPECT_FALSE(InsertIntoFileA(P("w.txt"), u"x", true, 1));
    EXPECT_EQ(Read("w.txt"), "keep\r\n");
    // A missing file raises EFOpenError instead of giving false, and it is not created.
    EXPECT_THROW(InsertIntoFileW(P("missing.txt"), u"x", false, 1), EFOpenError);
    EXPECT_THROW(InsertIntoFileAtByteA(P("missing.txt"), u"x", false, 0), EFOpenError);
    EXPECT_FALSE(Exists("missing.txt"));
}

// ---- lists ----

TEST_F(FileServicesTest, ListOfAllFilesIn) {
    Touch("d/a.txt");
    Touch("d/B.TXT");
    Touch("d/c.htm");
    Touch("d/noext");
    Touch("d/.hidden.txt");
    Mkdir("d/folder.txt");
    Touch("d/sub/s.txt");
    // A named pipe, a folder named folder.txt and a hidden file all match *.txt by name, yet none
    // of them may be listed.
    ASSERT_EQ(::mkfifo(N("d/pipe.txt").c_str(), 0600), 0);
    StartCountingYields();
    auto list = ListOfAllFilesIn(P("d"), u"*.txt");
    // *.txt also matches B.TXT, so extensions are matched regardless of case.
    EXPECT_EQ(Names(*list), (Strings{"d/B.TXT", "d/a.txt"}));
    // The walk yields twice here, once for each listed file.
    EXPECT_EQ(yield_calls, 2);
    // *.* also matches a name without a dot, such as noext, and a trailing slash on the folder is
    // accepted.
    EXPECT_EQ(Names(*ListOfAllFilesIn(P("d") + u"/", u"*.*")),
              (Strings{"d/B.TXT", "d/a.txt", "d/c.htm", "d/noext"}));
    // *. matches only names without an extension.
    EXPECT_EQ(Names(*ListOfAllFilesIn(P("d"), u"*.")), (Strings{"d/noext"}));
    EXPECT_EQ(Names(*ListOfAllFilesIn(P("d"), u"?.htm")), (Strings{"d/c.htm"}));
    // The mask may name a subfolder; without one the walk does not go into sub, as the *.txt
    // result shows.
    EXPECT_EQ(Names(*ListOfAllFilesIn(P("d"), u"sub/*.txt")), (Strings{"d/sub/s.txt"}));
    // A missing folder gives an empty list, not a null pointer.
    EXPECT_EQ(ListOfAllFilesIn(P("missing"), u"*.*")->Count(), 0);
}

TEST_F(FileServicesTest, ListOfAllFilesMatchingExt) {
    Touch("d/b.txt");
    Touch("d/b.htm");
    Touch("d/b.txt.bak");
    Touch("d/bb.txt");
    // Files sharing the base name b with any extension; the given file is left out unless the
    // third argument is true, and bb.txt does not share the base.
    EXPECT_EQ(Names(*ListOfAllFilesMatchingExt(P("d/b.txt"), u".*", false)),
              (Strings{"d/b.htm", "d/b.txt.bak"}));
    EXPECT_EQ(Names(*ListOfAllFilesMatchingExt(P("d/b.txt"), u".*", true)),
              (Strings{"d/b.htm", "d/b.txt", "d/b.txt.bak"}));
    EXPECT_EQ(Names(*ListOfAllFilesMatchingExt(P("d/b.txt"), u".htm", false)),
              (Strings{"d/b.htm"}));
    // With * the base acts as a prefix, so bb.txt matches too, while the given file is still left
    // out.
    EXPECT_EQ(Names(*ListOfAllFilesMatchingExt(P("d/b.txt"), u"*", false)),
              (Strings{"d/b.htm", "d/b.txt.bak", "d/bb.txt"}));
}

TEST_F(FileServicesTest, SortListOfFiles) {
    Touch("x/b.txt");
    Touch("y/A.txt");
    Touch("z/c.txt");
    Touch("w/a.txt");
    // Only the access times differ; all modification times are 0, so the date order below can only
    // come from the access times.
    SetTimes("x/b.txt", 3000, 0);
    SetTimes("y/A.txt", 1000, 0);
    SetTimes("z/c.txt", 2000, 0);
    SetTimes("w/a.txt", 4000, 0);
    TStringList list;
    for (const char* n : {"x/b.txt", "z/c.txt", "y/A.txt", "w/a.txt"}) list.Add(P(n));

    // First argument false sorts by file name, not by folder: the folders w, y, x and z come out
    // of order. Second argument true means ascending.
    SortListOfFiles(list, false, true);
    EXPECT_EQ(Names(list), (Strings{"w/a.txt", "y/A.txt", "x/b.txt", "z/c.txt"}));
    // Descending gives exactly the reverse of the ascending order.
    SortListOfFiles(list, false, false);
    EXPECT_EQ(Names(list), (Strings{"z/c.txt", "x/b.txt", "y/A.txt", "w/a.txt"}));
    // A date sort by access times 1000, 2000, 3000 and 4000 gives y, z, x, w.
    SortListOfFiles(list, true, true);
    EXPECT_EQ(Names(list), (Strings{"y/A.txt", "z/c.txt", "x/b.txt", "w/a.txt"}));
    SortListOfFiles(list, true, false);
    EXPECT_EQ(Names(list), (Strings{"w/a.txt", "x/b.txt", "z/c.txt", "y/A.txt"}));
}

// ---- deletion ----

TEST_F(FileServicesTest, OKToDeleteFileAsksAndRefusesByDefault) {
    TRecordingPrompts prompts;
    // A missing file needs no question and gives true.
    EXPECT_TRUE(OKToDeleteFile(P("missing.txt")));
    EXPECT_TRUE(prompts.shown.empty());

    Touch("a.txt");
    // With no answer queued the question is refused, so the file stays and false is returned; the
    // flags make Cancel the default button.
    EXPECT_FALSE(OKToDeleteFile(P("a.txt")));
    EXPECT_TRUE(Exists("a.txt"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(U8(prompts.shown[0].text), "Delete " + N("a.txt") + "?");
    EXPECT_EQ(U8(prompts.shown[0].caption), "Confirmation");
    EXPECT_EQ(prompts.shown[0].flags, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);

    // Queues OK, so the next question is accepted and the file is deleted.
    prompts.answers.push_back(IDOK);
    EXPECT_TRUE(OKToDeleteFile(P("a.txt")));
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(FileServicesTest, DeleteAllFilesOnRefusesRootTopLevelAndHome) {
    Mkdir("home");
    // A link to the root must be refused as well, so the guard has to see through links.
    fs::create_directory_symlink("/", dir_ / "to_root");
    // No file has this extension, so even a folder that got past the guard would lose nothing.
    const std::u16string never = u"cv_never_matching_extension_q9";
    // Refused: the root, top-level folders, spellings that come down to them (double slash,
    // dot-dot, trailing slash), an empty name, the home folder set in SetUp, and paths through the
    // link to the root.
    for (const std::u16string& folder :
         {std::u16string(u"/"), std::u16string(u"/tmp"), std::u16string(u"/tmp/"),
          std::u16string(u"/home"), std::u16string(u"//usr"), std::u16string(u"/usr/.."),
          std::u16string(u""), P("home"), P("home/"), P("to_root"), P("to_root/etc")}) {
        SCOPED_TRACE(U8(folder));
        TRecordingPrompts prompts;  // no answer queued: a question would be refused
        // Each refusal deletes nothing, returns 0 and shows one message with only an OK button.
        EXPECT_EQ(DeleteAllFilesOn(folder, never), 0);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(U8(prompts.shown[0].caption), "No Way!");
        EXPECT_EQ(U8(prompts.shown[0].text), "Won't delete all files on " + U8(folder));
        EXPECT_EQ(prompts.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(FileServicesTest, DeleteAllFilesOnAsksWithTheCount) {
    Touch("t/one.txt");
    Touch("t/other.htm");
    {
        TRecordingPrompts prompts;
        // The extension is given with a dot; one match gives the singular wording, the question is
        // refused, and nothing is deleted.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u".txt"), 0);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(U8(prompts.shown[0].text),
                  "File(s) already found there.\rDelete the one .txt file in " + N("t") + "?");
        EXPECT_EQ(U8(prompts.shown[0].caption), "Sure?");
        EXPECT_EQ(prompts.shown[0].flags, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_TRUE(Exists("t/one.txt"));
    }
    Touch("t/two.TXT");
    Touch("t/sub/three.txt");
    {
        TRecordingPrompts prompts;
        // Given without the dot, the extension works the same; two.TXT matches regardless of case
        // and sub/three.txt counts, giving 3.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt"), 0);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(U8(prompts.shown[0].text),
                  "File(s) already found there.\rDelete all 3 .txt files in " + N("t") + "?");
    }
    {
        TRecordingPrompts prompts;
        // With no matching file there is no question and the result is 0.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"doc"), 0);
        EXPECT_TRUE(prompts.shown.empty());
    }
    EXPECT_TRUE(Exists("t/one.txt") && Exists("t/two.TXT") && Exists("t/sub/three.txt"));
}

TEST_F(FileServicesTest, DeleteAllFilesOnDeletesAndRemovesEmptyFolders) {
    Touch("t/a.txt");
    Touch("t/.hidden.txt");
    Touch("t/keep.htm");
    Touch("t/s1/b.txt");
    Touch("t/s1/s2/c.txt");
    Touch("t/s3/d.txt");
    Touch("t/s3/.keep");
    Touch("t/.hid/e.txt");
    Touch("outside/f.txt");
    Mkdir("t/emptyalready");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "t/link");
    TRecordingPrompts prompts;
    prompts.answers.push_back(IDOK);
    StartCountingYields();
    // Four files go: a.txt, s1/b.txt, s1/s2/c.txt and s3/d.txt; .hidden.txt and the files in .hid
    // are skipped, and the link is not followed.
    EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt"), 4);
    // At least one yield for each deleted file.
    EXPECT_GE(yield_calls, 4);
    // s1, emptied completely, is removed, and so is emptyalready, which was empty before the call;
    // s3 stays because it still holds .keep.
    EXPECT_FALSE(Exists("t/a.txt") || Exists("t/s1") || Exists("t/s3/d.txt") ||
                 Exists("t/emptyalready"));
    EXPECT_TRUE(Exists("t/.hidden.txt"));
    EXPECT_TRUE(Exists("t/keep.htm"));
    EXPECT_TRUE(Exists("t/s3/.keep"));
    EXPECT_TRUE(Exists("t/.hid/e.txt"));
    EXPECT_TRUE(Exists("outside/f.txt"));
    EXPECT_TRUE(Exists("t/link"));
}

TEST_F(FileServicesTest, DeleteAllFilesOnWithoutSubfoldersAndWithAPathMask) {
    Touch("t/a.txt");
    Touch("t/s/b.txt");
    Touch("t/s/in/c.txt");
    Touch("t/in/d.txt");
    Touch("t/in/d.htm");
    {
        TRecordingPrompts prompts;
        prompts.answers.push_back(IDOK);
        // With the fifth argument false, only the start folder is searched, so only a.txt goes.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt", u"", false, false, true), 1);
        EXPECT_TRUE(Exists("t/s/b.txt"));
    }
    {
        TRecordingPrompts prompts;
        prompts.answers.push_back(IDOK);
        // A mask with a folder part matches .txt files in folders named in at any depth below the
        // start, s/in/c.txt and in/d.txt, so 2 files go and the emptied s/in is removed.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"\\in\\*.txt", u"", false, true, true), 2);
        EXPECT_FALSE(Exists("t/s/in"));
        EXPECT_TRUE(Exists("t/s/b.txt"));
        // The start folder's own "in" is kept, with what is left in it.
        EXPECT_TRUE(Exists("t/in/d.htm"));
        EXPECT_FALSE(Exists("t/in/d.txt"));
    }
}

TEST_F(FileServicesTest, DeleteAllFilesOnMovesOnlyVerifiedCopies) {
    Touch("t/a.txt", "alpha");
    Touch("t/s/b.txt", "beta");
    Mkdir("dest");
    {
        TRecordingPrompts prompts;
        prompts.answers.push_back(IDOK);
        // A destination that does not exist: nothing is copied, nothing is lost.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt", P("nowhere"), true, true, true), 0);
        EXPECT_EQ(Read("t/a.txt"), "alpha");
        EXPECT_EQ(Read("t/s/b.txt"), "beta");
    }
    {
        TRecordingPrompts prompts;
        prompts.answers.push_back(IDOK);
        // Moving into the folder the files are in copies nothing onto itself.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt", P("t"), true, false, false), 0);
        EXPECT_EQ(Read("t/a.txt"), "alpha");
    }
    {
        TRecordingPrompts prompts;
        // A move with no destination asks nothing and changes nothing.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt", u"", true, true, true), 0);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(Exists("t/a.txt"));
    }
    Touch("dest/b.txt", "older beta");
    Touch("t/s2/a.txt", "second alpha");
    {
        TRecordingPrompts prompts;
        prompts.answers.push_back(IDOK);
        // The copy overwrites the older b.txt in dest, and the emptied t/s is then removed.
        EXPECT_EQ(DeleteAllFilesOn(P("t"), u"txt", P("dest"), true, true, true), 2);
        EXPECT_EQ(Read("dest/b.txt"), "beta");
        EXPECT_FALSE(Exists("t/s"));
        // Two files named a.txt: the start folder's goes first; the other
        // stays where it was.
        EXPECT_EQ(Read("dest/a.txt"), "alpha");
        EXPECT_FALSE(Exists("t/a.txt"));
        EXPECT_EQ(Read("t/s2/a.txt"), "second alpha");
    }
}

namespace {

// Once the question has been answered, removes a file behind the deletion's back.
std::string file_to_remove;
// The recorder whose questions decide when the removal happens; null turns the removal off.
TRecordingPrompts* asked = nullptr;
// Runs at each yield; until a question has been recorded it does nothing, so b.txt is still there
// when the files are counted and asked about and is gone only during deletion. Later calls unlink
// a name that no longer exists, which fails without effect.
void RemoveAFileWhenYielding(void*) {
    if (asked != nullptr && !asked->shown.empty()) ::unlink(file_to_remove.c_str());
}

}  // namespace

TEST_F(FileServicesTest, DeleteAllFilesOnRaisesWhenAFileCannotBeDeleted) {
    Touch("t/a.txt");
    Touch("t/b.txt");
    Touch("t/c.txt");
    // The second file disappears between the listing and its deletion.
    file_to_remove = N("t/b.txt");
    TRecordingPrompts prompts;
    prompts.answers.push_back(IDOK);
    asked = &prompts;
    AYieldProcessProc = {RemoveAFileWhenYielding, nullptr};
    try {
        // Deletion goes in order: a.txt is removed, b.txt is found missing and raises EOSError
        // with ENOENT and its name in the message, and c.txt is never reached.
        DeleteAllFilesOn(P("t"), u"txt");
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
        EXPECT_NE(U8(e.Message()).find(N("t/b.txt")), std::string::npos);
    }
    // Cleared before prompts goes out of scope, so the hook cannot read a destroyed recorder
    // before TearDown removes it.
    asked = nullptr;
    EXPECT_FALSE(Exists("t/a.txt"));
    EXPECT_TRUE(Exists("t/c.txt"));
}

// ---- drives ----

TEST(Drives, OneRootAndNoNetwork) {
    // This platform has a single root drive and no network drives, and the volume queries give []
    // for drive letters.
    EXPECT_EQ(NumberOfDrives(), 1);
    EXPECT_EQ(U8(AllNetworkDrives()), "");
    EXPECT_EQ(U8(DriveWithMostFreeSpace()), "/");
    EXPECT_EQ(U8(VolumeID(u'C')), "[]");
    EXPECT_EQ(U8(NetworkVolume(u'z')), "[]");
}
