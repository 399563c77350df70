// Stored names with placeholders and the routines on names alone.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Process.h"
#include "runtime/files/file_utils.h"

using namespace cv;

namespace {

// Converts to UTF-8 so that both sides of a failed comparison print as readable text.
std::string U8(const std::u16string& s) { return UTF8Encode(s); }

// folder is the user folder, name is the input and expected is the converted result.
struct Conversion {
    std::u16string folder;
    std::u16string name;
    std::u16string expected;
};

// Storing direction: the third argument true replaces a folder prefix with a placeholder.
void ExpectStored(const std::vector<Conversion>& cases) {
    for (const Conversion& c : cases)
        EXPECT_EQ(U8(ConvertedUserFolderInFilename(c.folder, c.name, true)), U8(c.expected))
            << "storing " << U8(c.name) << " against " << U8(c.folder);
}

// Expanding direction: the dedicated expansion and the shared function called with false must
// agree on every case.
void ExpectExpanded(const std::vector<Conversion>& cases) {
    for (const Conversion& c : cases) {
        EXPECT_EQ(U8(ConvertedFilenameFromUserDirFName(c.folder, c.name)), U8(c.expected))
            << "expanding " << U8(c.name) << " against " << U8(c.folder);
        EXPECT_EQ(U8(ConvertedUserFolderInFilename(c.folder, c.name, false)), U8(c.expected))
            << "expanding " << U8(c.name) << " against " << U8(c.folder);
    }
}

// Sets the running program's file for one test.
class ProgramNameTest : public ::testing::Test {
protected:
    // Clears the program file name after each test so that a name set here cannot affect later
    // tests.
    void TearDown() override { SetProgramFileNameForTests(u""); }
};

}  // namespace

// A name below the folder becomes $userdir plus the rest, and any other absolute name of this
// platform gets $user_drive in front. Drive-letter names, relative names, names already stored,
// empty names and an empty folder are left as they are. The folder matches only as a whole
// component and in exact case, and the folder itself is not stored as $userdir.
TEST(StoredNames, StoringNamesOfThisPlatform) {
    const std::u16string home = u"/home/me/";
    ExpectStored({
        {home, u"/home/me/Docs/a.txt", u"$userdir/Docs/a.txt"},
        {home, u"/data/b.txt", u"$user_drive/data/b.txt"},
        {home, u"D:\\x.txt", u"D:\\x.txt"},
        // The folder itself, with or without its delimiter.
        {home, u"/home/me/", u"$user_drive/home/me/"},
        {home, u"/home/me", u"$user_drive/home/me"},
        // A longer folder name is not below the folder.
        {home, u"/home/me2/x.txt", u"$user_drive/home/me2/x.txt"},
        {u"/home/me", u"/home/me2/x.txt", u"$user_drive/home/me2/x.txt"},
        {u"/home/me", u"/home/me/Docs/a.txt", u"$userdir/Docs/a.txt"},
        // Names differ in case on this platform.
        {home, u"/home/Me/x.txt", u"$user_drive/home/Me/x.txt"},
        // A name that leaves the folder through ".." is not stored below it.
        {home, u"/home/me/../you/x.txt", u"$user_drive/home/me/../you/x.txt"},
        {home, u"/home/me/c/texts.zip\\sub/a.txt", u"$userdir/c/texts.zip\\sub/a.txt"},
        {home, u"relative/a.txt", u"relative/a.txt"},
        {home, u"$userdir/a.txt", u"$userdir/a.txt"},
        {home, u"", u""},
        {u"", u"/home/me/a.txt", u"/home/me/a.txt"},
    });
}

// Against a drive-letter folder the match ignores case and the separator stays "\"; a name on
// another drive, or a POSIX name, is left as it is.
TEST(StoredNames, StoringWindowsNamesAgainstAWindowsFolder) {
    const std::u16string users = u"C:\\Users\\me\\";
    ExpectStored({
        {users, u"C:\\Users\\me\\Docs\\a.txt", u"$userdir\\Docs\\a.txt"},
        {users, u"c:\\users\\ME\\Docs\\a.txt", u"$userdir\\Docs\\a.txt"},
        {users, u"C:\\data\\b.txt", u"$user_drive\\data\\b.txt"},
        {users, u"D:\\x.txt", u"D:\\x.txt"},
        {users, u"C:\\Users\\me\\", u"$user_drive\\Users\\me\\"},
        {users, u"/home/me/a.txt", u"/home/me/a.txt"},
    });
}

// The folder works with or without its trailing delimiter. Expansion turns a stored "\" into "/"
// up to an archive name such as texts.zip in any case, keeps "\" inside the archive and in names
// written with "/", drops text before $userdir, and accepts $user_drive with no delimiter after
// it. A name whose .. would climb above the folder is left unexpanded.
TEST(StoredNames, ExpandingAgainstAFolderOfThisPlatform) {
    for (const std::u16string folder : {u"/srv/home/", u"/srv/home"}) {
        ExpectExpanded({
            {folder, u"$userdir/Docs/a.txt", u"/srv/home/Docs/a.txt"},
            {folder, u"$userdir\\Docs\\a.txt", u"/srv/home/Docs/a.txt"},
            {folder, u"$userdir", u"/srv/home/"},
            {folder, u"old\\$userdir\\a.txt", u"/srv/home/a.txt"},
            {folder, u"$user_drive\\data\\b.txt", u"/data/b.txt"},
            {folder, u"$user_drive/data/b.txt", u"/data/b.txt"},
            {folder, u"$user_drivedata\\b.txt", u"/data/b.txt"},
            {folder, u"$user_drive", u"/"},
            {folder, u"D:\\x.txt", u"D:\\x.txt"},
            {folder, u"/plain/name.txt", u"/plain/name.txt"},
            // Texts inside archives: the archive's separator stays "\".
            {folder, u"$userdir\\corpus\\texts.zip\\sub\\a.txt",
             u"/srv/home/corpus/texts.zip\\sub/a.txt"},
            {folder, u"$userdir\\corpus\\TEXTS.ZIP\\a.txt", u"/srv/home/corpus/TEXTS.ZIP\\a.txt"},
            {folder, u"$userdir/corpus/texts.zip/sub/a.txt",
             u"/srv/home/corpus/texts.zip/sub/a.txt"},
            {folder, u"$userdir/corpus/texts.zip\\sub/a.txt",
             u"/srv/home/corpus/texts.zip\\sub/a.txt"},
            {folder, u"$user_drive\\corpus\\t.zip\\a.txt", u"/corpus/t.zip\\a.txt"},
            // Written here: a "\" in a name of this platform is kept.
            {folder, u"$userdir/odd\\name.txt", u"/srv/home/odd\\name.txt"},
            // Leaving the folder through ".." is not expanded.
            {folder, u"$userdir\\..\\..\\etc\\passwd", u"$userdir\\..\\..\\etc\\passwd"},
            {folder, u"$userdir/a/../../x", u"$userdir/a/../../x"},
            {folder, u"$userdir/a/../b.txt", u"/srv/home/a/../b.txt"},
            // The placeholders are case-sensitive.
            {folder, u"$USERDIR\\a.txt", u"$USERDIR\\a.txt"},
        });
    }
    // An empty or relative folder gives no expansion at all.
    ExpectExpanded({
        {u"", u"$userdir\\a.txt", u"$userdir\\a.txt"},
        {u"relative/", u"$user_drive\\a.txt", u"$user_drive\\a.txt"},
    });
}

// Against a drive-letter folder the stored "\" form is kept, and $user_drive takes that folder's
// drive.
TEST(StoredNames, ExpandingAgainstAWindowsFolderKeepsTheStoredForm) {
    ExpectExpanded({
        {u"E:\\home\\", u"$userdir\\Docs\\a.txt", u"E:\\home\\Docs\\a.txt"},
        {u"E:\\home", u"$userdir\\Docs\\a.txt", u"E:\\home\\Docs\\a.txt"},
        {u"E:\\home\\", u"$user_drive\\data\\b.txt", u"E:\\data\\b.txt"},
        {u"E:\\home\\", u"$user_drivedata\\b.txt", u"E:\\data\\b.txt"},
        {u"E:\\home\\", u"D:\\x.txt", u"D:\\x.txt"},
    });
}

// Storing and then expanding against the same folder must give back each name unchanged, including
// names outside the folder, names with .. and names that contain "\".
TEST(StoredNames, StoredNamesExpandBackToTheName) {
    const std::u16string folder = u"/home/me/";
    for (const std::u16string name :
         {u"/home/me/a.txt", u"/home/me/Docs/deep/b c.txt", u"/elsewhere/x.txt", u"/home/me/",
          u"/home/me/../you/x.txt", u"/home/me/t.zip\\sub/a.txt", u"/home/me/odd\\name"}) {
        const std::u16string stored = ConvertedUserFolderInFilename(folder, name, true);
        EXPECT_EQ(U8(ConvertedFilenameFromUserDirFName(folder, stored)), U8(name)) << U8(stored);
    }
}

// Conversions relative to the program use the folder and root of the name set by
// SetProgramFileNameForTests. A placeholder is expanded only at the very start and in exact case,
// and ConvertedAppFolderInFilename stores the program's folder as $userdir.
TEST_F(ProgramNameTest, ProgramDriveAndFolder) {
    SetProgramFileNameForTests(u"/opt/cv/bin/host");
    struct Case {
        std::u16string name;
        bool to_placeholder;
        std::u16string expected;
    };
    const Case drive_cases[] = {
        {u"/data/x.txt", true, u"$user_drive/data/x.txt"},
        {u"D:\\x.txt", true, u"D:\\x.txt"},
        {u"rel/x.txt", true, u"rel/x.txt"},
        {u"", true, u""},
        {u"$user_drive/data/x.txt", false, u"/data/x.txt"},
        {u"$user_drive\\data\\x.txt", false, u"/data/x.txt"},
        {u"$user_drivex.txt", false, u"/x.txt"},
        {u"a$user_drive/x.txt", false, u"a$user_drive/x.txt"},
        {u"$User_drive/x.txt", false, u"$User_drive/x.txt"},
    };
    for (const Case& c : drive_cases)
        EXPECT_EQ(U8(ConvertedFilenameIfUserDrive(c.name, c.to_placeholder)), U8(c.expected))
            << U8(c.name);

    EXPECT_EQ(U8(ConvertedAppFolderInFilename(u"/opt/cv/bin/settings/a.ini", true)),
              "$userdir/settings/a.ini");
    EXPECT_EQ(U8(ConvertedAppFolderInFilename(u"$userdir\\settings\\a.ini", false)),
              "/opt/cv/bin/settings/a.ini");

    // CheckUserDirConstFolder converts every line of the list in place, in the direction its flag
    // gives, and leaves drive-letter names alone.
    TStringList list;
    list.Add(u"/opt/cv/bin/a.txt");
    list.Add(u"D:\\b.txt");
    list.Add(u"/var/c.txt");
    CheckUserDirConstFolder(list, true);
    EXPECT_EQ(U8(list[0]), "$userdir/a.txt");
    EXPECT_EQ(U8(list[1]), "D:\\b.txt");
    EXPECT_EQ(U8(list[2]), "$user_drive/var/c.txt");
    CheckUserDirConstFolder(list, false);
    EXPECT_EQ(U8(list[0]), "/opt/cv/bin/a.txt");
    EXPECT_EQ(U8(list[2]), "/var/c.txt");

    // With a drive-letter program name, a name on that drive in any case gets $user_drive,
    // expansion restores the program's drive letter, and a POSIX name is left as it is.
    SetProgramFileNameForTests(u"C:\\Prog\\cv.exe");
    EXPECT_EQ(U8(ConvertedFilenameIfUserDrive(u"c:\\data\\x", true)), "$user_drive\\data\\x");
    EXPECT_EQ(U8(ConvertedFilenameIfUserDrive(u"$user_drive\\data\\x", false)), "C:\\data\\x");
    EXPECT_EQ(U8(ConvertedFilenameIfUserDrive(u"/data/x", true)), "/data/x");
}

// Finalization empties the three placeholder globals and initialization sets them again. The
// conversions still work while the globals are empty, and the test initializes again at the end so
// that later tests see them set.
TEST(StoredNames, PlaceholderGlobalsAndShutDown) {
    file_utils_initialization();
    EXPECT_EQ(U8(user_dir_const), "$userdir");
    EXPECT_EQ(U8(user_drive_const), "$user_drive");
    EXPECT_EQ(U8(same_file_const), "$SAME_FILE");
    file_utils_finalization();
    EXPECT_TRUE(user_dir_const.empty());
    EXPECT_TRUE(user_drive_const.empty());
    EXPECT_TRUE(same_file_const.empty());
    // The conversions do not depend on the globals.
    EXPECT_EQ(U8(ConvertedFilenameFromUserDirFName(u"/h/", u"/x/y.txt")), "/x/y.txt");
    EXPECT_EQ(U8(ConvertedFilenameFromUserDirFName(u"/h/", u"$userdir/y.txt")), "/h/y.txt");
    file_utils_initialization();
    EXPECT_EQ(U8(user_dir_const), "$userdir");
}

// The home folder comes from the test override when one is set, else from HOME, else from the
// password entry of the effective user, else "/", with a trailing delimiter added. HOME is put
// back only when it was set before.
TEST(StoredNames, UserHomeFolder) {
    SetUserHomeFolderForTests(u"/tmp/someone");
    EXPECT_EQ(U8(UserHomeFolder()), "/tmp/someone/");
    SetUserHomeFolderForTests(u"");

    const char* saved = std::getenv("HOME");
    const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("HOME", "/x/y", 1);
    EXPECT_EQ(U8(UserHomeFolder()), "/x/y/");
    ::unsetenv("HOME");
    const passwd* pw = ::getpwuid(::geteuid());
    std::string expected = pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/";
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(U8(UserHomeFolder()), expected);
    if (old) ::setenv("HOME", old->c_str(), 1);
}

TEST(NameRoutines, DelimitersAndParts) {
    // Only "/" counts as a delimiter here, so "a\\b" has none.
    EXPECT_EQ(PathDelimiterCount(u"/a/b/c.txt"), 3);
    EXPECT_EQ(PathDelimiterCount(u"a\\b"), 0);
    struct Case {
        std::u16string name;
        int32_t x;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"a/b/c", 2, u"a/b"}, {u"a/b/c", 3, u""}, {u"a/b/c", 1, u"a"},
        {u"/a/b", 1, u""},     {u"a/b/c", 0, u""}, {u"a/b/c", -1, u""},
    };
    // Gives the text before the x-th delimiter, or the empty text when x is zero or less or the
    // name has fewer delimiters; for "/a/b", an x of 1 gives the empty text before the leading
    // "/".
    for (const Case& c : cases)
        EXPECT_EQ(U8(NameUpToXPathDelimiters(c.name, c.x)), U8(c.expected))
            << U8(c.name) << " " << c.x;
    // Every dot is removed, including those in folder names.
    EXPECT_EQ(U8(RemoveDotsFromFilename(u"/a.b/c.d.txt")), "/ab/cdtxt");
}

// Keeps only the part after the last "/" or "\" and removes characters such as : ? < > | ^ + = [ ]
// " * and control characters, so a name ending in a delimiter gives the empty text.
TEST(NameRoutines, CleanedUpFilename) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\dir\\re:port?.txt", u"report.txt"},
        {u"/home/u/re:port?.txt", u"report.txt"},
        {u"a<b>|c^d+e=f[g]\"h*.txt", u"abcdefgh.txt"},
        {u"tab\there\x01.txt", u"tabhere.txt"},
        {u"/folder/", u""},
        {u"plain name.txt", u"plain name.txt"},
        {u"", u""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(U8(CleanedUpFilename(name)), U8(expected)) << U8(name);
}

// When an opening bracket is followed by a closing one, the trimmed text between them is the
// filter. Otherwise the trimmed whole text is used, and an empty result becomes *.*.
TEST(NameRoutines, FileFilterWithinFilterText) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Text files (*.txt)", u"*.txt"},
        {u"Web ( *.htm;*.html )|*.htm", u"*.htm;*.html"},
        {u" x)(y ", u"x)(y"},
        {u"()", u"*.*"},
        {u"   ", u"*.*"},
        {u"", u"*.*"},
        {u"*.doc", u"*.doc"},
        {u"open (only", u"open (only"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(U8(FileFilterWithinFilterText(filter)), U8(expected)) << U8(filter);
}

// Gives the folders between base and the file name, with a trailing "/". The base matches only as
// whole components, and a name directly in the base, a name outside it, or an empty base gives the
// empty text.
TEST(NameRoutines, NewSubFolderFrom) {
    struct Case {
        std::u16string name, base, expected;
    };
    const Case cases[] = {
        {u"/a/b/c/x.txt", u"/a", u"b/c/"}, {u"/a/b/c/x.txt", u"/a/", u"b/c/"},
        {u"/a/x.txt", u"/a/", u""},        {u"/ab/x.txt", u"/a", u""},
        {u"/z/b/x.txt", u"/a", u""},       {u"/a/b/x.txt", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(NewSubFolderFrom(c.name, c.base)), U8(c.expected))
            << U8(c.name) << " " << U8(c.base);
}

// Folds . and .. segments, keeps a trailing delimiter, resolves a relative name against the
// current folder and leaves an empty name empty.
TEST(NameRoutines, GetLongPathNameGivesTheFullName) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(U8(GetLongPathNameW(u"/a/./b/../c.txt")), "/a/c.txt");
    EXPECT_EQ(U8(GetLongPathNameW(u"/a/b/")), "/a/b/");
    EXPECT_EQ(U8(GetLongPathNameW(u"rel.txt")), cwd + "/rel.txt");
    EXPECT_EQ(U8(GetLongPathNameW(u"")), "");
}
