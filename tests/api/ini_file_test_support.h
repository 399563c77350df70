// Shared by the settings-file tests: a UTF-16 file written byte for byte, and
// a temporary user folder holding "cv.ini" with the settings buffer reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api/inifileU.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/temp_folder.h"

namespace cv::testing_support {

// FF FE, then the text in UTF-16 LE.
inline void WriteUtf16File(const std::filesystem::path& path, const std::u16string& text) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFE));
    for (char16_t c : text) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
}

// The fields of the index settings that only the indexing section sets (a
// fresh buffer leaves them zero), copied so that the rest can be compared.
inline void CopyIndexingKeys(const wordlist_index_settings_rec& from, wordlist_index_settings_rec& to) {
    to.min_show_frequency = from.min_show_frequency;
    to.mutual_inforec.omit_left_right_matches = from.mutual_inforec.omit_left_right_matches;
    to.mutual_inforec.omit_numbers = from.mutual_inforec.omit_numbers;
    to.mutual_inforec.recompute_total_tokens = from.mutual_inforec.recompute_total_tokens;
    to.mutual_inforec.MI_span = from.mutual_inforec.MI_span;
    to.mutual_inforec.minima[MI_MI] = from.mutual_inforec.minima[MI_MI];
    to.mutual_inforec.MI_max_percent = from.mutual_inforec.MI_max_percent;
}

class IniFileTest : public TempFolderTest {
protected:
    explicit IniFileTest(const std::string& prefix) : TempFolderTest(prefix) {}
    void SetUp() override {
        TempFolderTest::SetUp();
        ResetTokenpool();
        saved_global_ = Global_user_ReadWrite_folder;
        user_ = FromPath(dir_) + u"/";
        ini_name_ = user_ + u"cv.ini";
    }
    void TearDown() override {
        Global_user_ReadWrite_folder = saved_global_;
        ResetTokenpool();
        TempFolderTest::TearDown();
    }
    // Writes the body as the settings file and reads it.
    bool Read(const std::u16string& body) {
        WriteUtf16File(PathOf("cv.ini"), body);
        std::u16string name = ini_name_;
        return ReadOrWriteIniSettings(name, true);
    }
    // The settings file's text (UTF-16 after its mark) in UTF-8, so that a
    // difference shows line by line.
    std::string SettingsText() {
        const Bytes b = ReadFileBytes(PathOf("cv.ini"));
        std::u16string text;
        for (size_t i = 2; i + 1 < b.size(); i += 2) text += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        return UTF8Encode(text);
    }
    // The settings file as a fresh buffer reads it and then writes it back.
    std::string ReadAndWritten() {
        ResetTokenpool();
        std::u16string name = ini_name_;
        EXPECT_TRUE(ReadOrWriteIniSettings(name, true));
        name = ini_name_;
        EXPECT_TRUE(ReadOrWriteIniSettings(name, false));
        return SettingsText();
    }
    // The file read and written, and what was written read and written
    // again: both writes are identical. Answers the first.
    std::string ExpectReadBackAsWritten(const Bytes& file) {
        WriteFileBytes(PathOf("cv.ini"), file);
        const std::string first = ReadAndWritten();
        EXPECT_EQ(ReadAndWritten(), first);
        return first;
    }
    static Bytes RoundTripFixture(const std::string& name) {
        return ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / "roundtrip" / name);
    }

    std::u16string user_, ini_name_, saved_global_;
};

}  // namespace cv::testing_support
