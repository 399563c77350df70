/*
 * Tests TMyMemIniFile: how it reads and writes booleans using the words in ident_YES and ident_NO,
 * which encoding it saves in, and how SaveABackup copies the file on disk. The fixture runs
 * inifileU2_initialization before and after each test, so the words are set again even after a
 * test finalises the unit. Each test gets its own temporary folder, named after the test and the
 * process id, and TearDown removes it. Helpers build raw file bytes so that saved files can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/inifileU2.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the bytes of a UTF-16LE file: the FF FE byte-order mark, then each code unit low byte
// first. For example, u"A" gives FF FE 41 00.
Bytes Utf16LE(std::u16string_view text) {
    Bytes out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

Bytes BytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class SettingsIni : public ::testing::Test {
protected:
    // Removing the folder first clears anything left by an earlier run with the same test name and
    // process id.
    void SetUp() override {
        inifileU2_initialization();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("cv_settings_ini_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The error_code overload makes a failed removal set ec instead of throwing out of TearDown.
    void TearDown() override {
        inifileU2_initialization();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path PathOf(const std::string& name) const { return dir_ / name; }
    // The path as a UTF-16 string, converted by FromPath into the form the ini class takes as a
    // file name.
    std::u16string NameOf(const std::string& name) const { return FromPath(dir_ / name); }
    size_t FilesInFolder() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

}  // namespace

// Only the first character decides, and case matters. With default true, only a leading 'Y' reads
// as true. With default false, only a leading 'N' reads as false. Anything else gives the opposite
// of the default, so "yes", "", and "1" all read as false under default true.
TEST_F(SettingsIni, BooleansLookAtTheFirstCharacterOnly) {
    struct Case {
        std::u16string stored;
        bool default_value, expected;
    };
    const Case cases[] = {
        {u"YES", true, true},    {u"Y", true, true},      {u"Yellow", true, true},
        {u"NO", true, false},    {u"yes", true, false},   {u"", true, false},
        {u"1", true, false},     {u" YES", true, false},
        {u"NO", false, false},   {u"Nope", false, false}, {u"YES", false, true},
        {u"no", false, true},    {u"1", false, true},     {u"", false, true},
        {u"0", false, true},
    };
    // An empty name keeps everything in memory with no file behind it.
    TMyMemIniFile ini(u"");
    for (const auto& c : cases) {
        ini.WriteString(u"GENERAL", u"flag", c.stored);
        EXPECT_EQ(ini.ReadBool(u"GENERAL", u"flag", c.default_value), c.expected)
            << "\"" << UTF8Encode(c.stored) << "\" with default " << c.default_value;
    }
    // A missing key or a missing section returns the default unchanged.
    EXPECT_TRUE(ini.ReadBool(u"GENERAL", u"missing", true));
    EXPECT_FALSE(ini.ReadBool(u"GENERAL", u"missing", false));
    EXPECT_TRUE(ini.ReadBool(u"missing", u"flag", true));
}

TEST_F(SettingsIni, BooleansAreWrittenAsYesAndNo) {
    TMyMemIniFile ini(u"");
    ini.WriteBool(u"S", u"on", true);
    ini.WriteBool(u"S", u"off", false);
    EXPECT_EQ(ini.ReadString(u"S", u"on", u""), u"YES");
    EXPECT_EQ(ini.ReadString(u"S", u"off", u""), u"NO");
    EXPECT_TRUE(ini.ReadBool(u"S", u"on", false));
    EXPECT_FALSE(ini.ReadBool(u"S", u"off", true));
    // Through the platform's interface the platform's form is used.
    TCustomIniFile& base = ini;
    // Called through the TCustomIniFile reference, WriteBool stores "1". The YES/NO words appear
    // only when WriteBool is called on TMyMemIniFile itself.
    base.WriteBool(u"S", u"plain", true);
    EXPECT_EQ(ini.ReadString(u"S", u"plain", u""), u"1");
}

// Finalization empties both word globals, and initialization sets them again.
TEST_F(SettingsIni, TheWordsAreTheUnitsGlobals) {
    EXPECT_EQ(ident_YES, u"YES");
    EXPECT_EQ(ident_NO, u"NO");
    inifileU2_finalization();
    EXPECT_TRUE(ident_YES.empty());
    EXPECT_TRUE(ident_NO.empty());
    inifileU2_initialization();
    EXPECT_EQ(ident_YES, u"YES");
    EXPECT_EQ(ident_NO, u"NO");
}

TEST_F(SettingsIni, WritesUtf16WhateverItRead) {
    // The file has no byte-order mark and single-byte text. The expectations show that byte E9 is
    // read as U+00E9, and that section and key names match regardless of case.
    WriteFileBytes(PathOf("settings.ini"), BytesOf("[GENERAL]\r\nname=caf\xE9\r\nshow=NO\r\n"));
    TMyMemIniFile ini(NameOf("settings.ini"));
    EXPECT_EQ(ini.ReadString(u"general", u"NAME", u""), u"caf\u00E9");
    EXPECT_FALSE(ini.ReadBool(u"GENERAL", u"show", true));
    // Because the loaded file reports encUTF16LE, UpdateFile rewrites it as UTF-16LE with a mark
    // and CRLF line ends. New keys go after the existing ones in their section, and a blank line
    // ends the section.
    EXPECT_EQ(ini.Encoding(), encUTF16LE);
    ini.WriteBool(u"GENERAL", u"show", true);
    ini.WriteInteger(u"GENERAL", u"count", 3);
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(PathOf("settings.ini")),
              Utf16LE(u"[GENERAL]\r\nname=caf\u00E9\r\nshow=YES\r\ncount=3\r\n\r\n"));

    // A file that does not exist yet is created by UpdateFile, also as UTF-16LE.
    TMyMemIniFile fresh(NameOf("new.ini"));
    fresh.WriteBool(u"S", u"b", false);
    fresh.UpdateFile();
    EXPECT_EQ(ReadFileBytes(PathOf("new.ini")), Utf16LE(u"[S]\r\nb=NO\r\n\r\n"));
}

TEST_F(SettingsIni, ReadsAUtf8File) {
    // With the UTF-8 byte-order mark, the multi-byte sequences decode to the expected characters.
    WriteFileBytes(PathOf("u8.ini"),
                   BytesOf("\xEF\xBB\xBF[Dir]\r\nfolder=/tmp/\xC3\xA9t\xC3\xA9\r\n"));
    TMyMemIniFile ini(NameOf("u8.ini"));
    EXPECT_EQ(ini.ReadString(u"Dir", u"folder", u""), u"/tmp/\u00E9t\u00E9");
}

// The backup name replaces the last extension with .BAK, or appends .BAK when there is none. The
// dot in the folder name "folder.d" is not taken as an extension.
TEST_F(SettingsIni, SaveABackupCopiesTheFileOnDisk) {
    struct Case {
        std::string file, backup;
    };
    const Case cases[] = {
        {"settings.ini", "settings.BAK"},
        {"settings", "settings.BAK"},
        {"a.b.ini", "a.b.BAK"},
        {"folder.d/settings", "folder.d/settings.BAK"},
    };
    fs::create_directories(PathOf("folder.d"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes contents = Utf16LE(u"[S]\r\nk=YES\r\n");
        WriteFileBytes(PathOf(c.file), contents);
        // The stale backup is longer than the new contents, so an exact match shows the backup is
        // replaced as a whole rather than overwritten in place.
        WriteFileBytes(PathOf(c.backup), BytesOf("an older backup, longer than the file"));
        TMyMemIniFile ini(NameOf(c.file));
        ini.WriteBool(u"S", u"k", false);  // not yet written: the backup is the file on disk
        EXPECT_TRUE(ini.SaveABackup());
        EXPECT_EQ(ReadFileBytes(PathOf(c.backup)), contents);
        // SaveABackup leaves the settings file itself unchanged.
        EXPECT_EQ(ReadFileBytes(PathOf(c.file)), contents);
    }
}

// SaveABackup answers false when the named file is missing, when the name is empty, or when the
// path is a directory.
TEST_F(SettingsIni, NoBackupWithoutAFile) {
    TMyMemIniFile missing(NameOf("missing.ini"));
    EXPECT_FALSE(missing.SaveABackup());
    TMyMemIniFile unnamed(u"");
    EXPECT_FALSE(unnamed.SaveABackup());
    fs::create_directories(PathOf("folder.ini"));
    TMyMemIniFile folder(NameOf("folder.ini"));
    EXPECT_FALSE(folder.SaveABackup());
    EXPECT_EQ(FilesInFolder(), 1u);  // only the folder made above
    // A failed backup creates no .BAK file.
    EXPECT_FALSE(fs::exists(PathOf("missing.BAK")));
}
