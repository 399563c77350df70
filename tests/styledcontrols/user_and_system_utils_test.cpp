/*
 * Checks where the program looks for its settings folder, and which documents, common data and USB
 * drive folders it reports. Most tests use a TFakeUserFolders whose fields give the documents
 * folder, the program path, a bus type per drive and the network prefixes; a TUserFoldersScope
 * made from it is expected to route the utilities to it. Several tests edit fake_ after the scope
 * is made and expect the utilities to see those edits. The settings-folder tests write
 * settings_folder.txt files into the fixture's temp folder and read back what Get_Ini_Folder and
 * FilenameForSettingsFolderInfo return. The last two tests use TSystemUserFolders with real
 * environment variables, saving and restoring each one they touch.
 */
#include "styledcontrols/user_and_system_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/UserFolders.h"
#include "styledcontrols/Drive_Utils.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::EncodedBytes;
using testing_support::MarkedUtf16Bytes;
using testing_support::WriteFileBytes;

// Each test starts with the program at disk/prog/host on a drive that is not USB, so by default
// the settings file is looked for in docs/corv7.
class UserFoldersTest : public testing_support::TempFolderTest {
protected:
    UserFoldersTest() : TempFolderTest("cv_userfolders_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        fake_.documents = NameOf("docs");
        fake_.program = NameOf("disk/prog/host");
        // The net drive reports the USB bus type but is also a network prefix;
        // SettingsFolderFileBesideAProgramOnUsbOnly expects a program there not to count as
        // running from a USB stick, so the network prefix must outweigh the bus type.
        fake_.bus_types = {{NameOf("disk"), 11}, {NameOf("usb"), kBusTypeUsb}, {NameOf("net"), kBusTypeUsb}};
        fake_.network_prefixes = {NameOf("net")};
        // Creates docs/corv7 so WriteFileBytes can place settings_folder.txt in it, matching the
        // documents folder plus /corv7.
        std::filesystem::create_directories(PathOf("docs/corv7"));
    }
    TFakeUserFolders fake_;
};

// Encodes text as UTF-8 through EncodedBytes, passing mark along so a case can add a byte-order
// mark such as EF BB BF.
Bytes Utf8(std::u16string_view text, const Bytes& mark = {}) { return EncodedBytes(text, CP_UTF8, mark); }

TEST_F(UserFoldersTest, IniFolderFromTheSettingsFolderFile) {
    struct Case {
        const char* name;
        std::optional<Bytes> file;  // none: no file
        std::u16string expected;    // "<prog>" stands for the program's folder
    };
    // Section and key names match regardless of case and surrounding blanks, and quotes around the
    // value are stripped. The value self is recognised only in lower case, so Self is returned as
    // written. A missing file, section or key, or an empty file, gives an empty string, and a
    // folder that does not exist is still returned as written.
    const Case cases[] = {
        {"no file", std::nullopt, u""},
        {"self", Utf8(u"[Settings]\r\nfolder=self\r\n"), u"<prog>"},
        {"Self stays", Utf8(u"[Settings]\r\nfolder=Self\r\n"), u"Self"},
        {"folder as written", Utf8(u"[Settings]\r\nfolder=/no/such/data\r\n"), u"/no/such/data"},
        {"missing key", Utf8(u"[Settings]\r\nfolders=/x\r\n"), u""},
        {"missing section", Utf8(u"[Other]\r\nfolder=/x\r\n"), u""},
        {"blanks and quotes", Utf8(u"[settings]\r\n  FOLDER =  \"/q/ r\"  \r\n"), u"/q/ r"},
        {"UTF-8 with mark", Utf8(u"[Settings]\nfolder=/dados/ação", {0xEF, 0xBB, 0xBF}), u"/dados/ação"},
        {"UTF-16 LE with mark", MarkedUtf16Bytes(u"[Settings]\r\nfolder=/Δ/self\r\n", false), u"/Δ/self"},
        {"empty file", Bytes{}, u""},
    };
    TUserFoldersScope scope(fake_);
    const auto info = PathOf("docs/corv7/settings_folder.txt");
    // With the program on drive disk, bus type 11, the settings file is looked for in the corv7
    // subfolder of the documents folder.
    EXPECT_EQ(FilenameForSettingsFolderInfo(), FromPath(info));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps each case from seeing the file written by the case before
        // it.
        std::filesystem::remove(info);
        if (c.file) WriteFileBytes(info, *c.file);
        // self resolves to the program's folder with a trailing slash, here disk/prog/ under the
        // temp folder.
        const std::u16string expected = c.expected == u"<prog>" ? NameOf("disk/prog/") : c.expected;
        EXPECT_EQ(Get_Ini_Folder(), expected);
    }
}

// Every case has both a file beside the program saying self and a file in docs naming /from/docs,
// so the answer shows which file was read: only the usb program reads the file beside it.
TEST_F(UserFoldersTest, SettingsFolderFileBesideAProgramOnUsbOnly) {
    TUserFoldersScope scope(fake_);
    struct Case {
        const char* program;
        bool usb;
    };
    const Case cases[] = {{"usb/prog/host", true}, {"net/prog/host", false}, {"disk/prog/host", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Changed after the scope is made; the expectations below rely on the fake being consulted
        // at each call.
        fake_.program = NameOf(c.program);
        std::filesystem::create_directories(PathOf(c.program).parent_path());
        WriteFileBytes(PathOf(c.program).parent_path() / "settings_folder.txt",
                       Utf8(u"[Settings]\r\nfolder=self\r\n"));
        WriteFileBytes(PathOf("docs/corv7/settings_folder.txt"), Utf8(u"[Settings]\r\nfolder=/from/docs\r\n"));
        EXPECT_EQ(RunningFromUSBStick(), c.usb);
        // The program's folder with a trailing slash, for example usb/prog/ under the temp folder.
        const std::u16string prog_folder = FromPath(PathOf(c.program).parent_path()) + u"/";
        EXPECT_EQ(FilenameForSettingsFolderInfo(),
                  c.usb ? prog_folder + u"settings_folder.txt" : NameOf("docs/corv7/settings_folder.txt"));
        EXPECT_EQ(Get_Ini_Folder(), c.usb ? prog_folder : u"/from/docs");
    }
}

TEST_F(UserFoldersTest, DocumentsAndDataFolders) {
    fake_.documents = u"/home/user1/Documents";
    fake_.common_app_data = u"/usr/share";
    TUserFoldersScope scope(fake_);
    EXPECT_EQ(GetMyDocumentsCorvFolder(), u"/home/user1/Documents/corv7");
    EXPECT_EQ(GetUsersAppDataFolder(), u"/usr/share");

    // With both folders empty, each routine is expected to throw an Exception with its own
    // message; Get_Ini_Folder fails because it needs the documents folder.
    fake_.documents.clear();
    fake_.common_app_data.clear();
    try {
        Get_Ini_Folder();
        // Reached only when the call returns instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Couldn't find My Documents folder location.");
    }
    try {
        GetUsersAppDataFolder();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Couldn't find All Users\\Application Data folder location.");
    }
}

TEST_F(UserFoldersTest, UsbDrivesAppendedToTheList) {
    // Drives with bus type 11 or 0 are skipped; the two kBusTypeUsb drives are appended in the
    // order given, after the entry already in the list.
    fake_.bus_types = {{u"/mnt/c", 11}, {u"/media/e", kBusTypeUsb}, {u"/mnt/f", 0}, {u"/media/g", kBusTypeUsb}};
    TUserFoldersScope scope(fake_);
    TStringList list;
    list.Add(u"kept");
    GetUsbDrives(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], u"kept");
    EXPECT_EQ(list[1], u"/media/e");
    EXPECT_EQ(list[2], u"/media/g");
    // A path on none of the listed drives reports bus type 0.
    EXPECT_EQ(GetBusType(u"/nowhere"), 0);
}

TEST(SystemUserFolders, DocumentsFromTheEnvironment) {
    TSystemUserFolders system;
    // The variable is saved and then put back, or removed if it was unset, so later tests see the
    // environment unchanged.
    const char* old_docs = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = old_docs ? old_docs : "";
    setenv("XDG_DOCUMENTS_DIR", "/tmp/some docs/", 1);
    // The trailing slash of the variable's value is dropped.
    EXPECT_EQ(system.DocumentsFolder(), u"/tmp/some docs");
    if (old_docs) setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1); else unsetenv("XDG_DOCUMENTS_DIR");
    // On the real system only non-emptiness is checked, since the program's location varies.
    EXPECT_FALSE(system.ProgramFileName().empty());
    EXPECT_FALSE(system.DriveOf(system.ProgramFileName()).empty());
}

// The environment variable wins, then the user-dirs file, then ~/Documents.
TEST_F(UserFoldersTest, SystemDocumentsFromTheUserDirsFile) {
    // Holds each touched variable's earlier value, or none if it was unset, for restoring at the
    // end.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"XDG_DOCUMENTS_DIR", {}}, {"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    unsetenv("XDG_DOCUMENTS_DIR");
    // Pointing the config and home folders into the temp folder makes the answer depend only on
    // files this test writes.
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    setenv("HOME", PathOf("home").c_str(), 1);
    TSystemUserFolders system;
    // No user-dirs.dirs exists yet, so HOME/Documents is expected even though that folder does not
    // exist.
    EXPECT_EQ(system.DocumentsFolder(), NameOf("home/Documents"));
    std::filesystem::create_directories(PathOf("config"));
    // $HOME in the file is expected to expand to the HOME value and the trailing slash to be
    // dropped; the same system object sees a file written after it was made, so the file is read
    // at each call.
    WriteFileBytes(PathOf("config/user-dirs.dirs"),
                   Utf8(u"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                        u"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n"));
    EXPECT_EQ(system.DocumentsFolder(), NameOf("home/Dokumente"));
    // The user-dirs file is still present here, so this checks the variable against the file
    // directly.
    setenv("XDG_DOCUMENTS_DIR", "/elsewhere", 1);
    EXPECT_EQ(system.DocumentsFolder(), u"/elsewhere");
    for (const auto& s : saved)
        if (s.value) setenv(s.name, s.value->c_str(), 1); else unsetenv(s.name);
}

}  // namespace
}  // namespace cv
