// A private temporary folder for each test, and whole-file byte helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"

namespace cv::testing_support {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The folder kept with the test outputs (CV_TEST_BINARY_DIR, else the
// system's temporary folder) for name, made when missing.
inline std::filesystem::path TestOutputFolder(const char* name) {
    const char* env = std::getenv("CV_TEST_BINARY_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(env != nullptr ? env : std::filesystem::temp_directory_path().string()) / name;
    std::filesystem::create_directories(dir);
    return dir;
}

// The text as a file's bytes in a code page (UTF-16 LE and BE included),
// after the given mark.
inline Bytes EncodedBytes(std::u16string_view text, UINT code_page, const Bytes& mark = {}) {
    Bytes b = mark;
    if (code_page == CP_UTF16LE || code_page == CP_UTF16BE) {
        for (char16_t c : text) {
            const auto lo = static_cast<uint8_t>(c & 0xFF), hi = static_cast<uint8_t>(c >> 8);
            b.push_back(code_page == CP_UTF16BE ? hi : lo);
            b.push_back(code_page == CP_UTF16BE ? lo : hi);
        }
        return b;
    }
    const std::string s = StringToAnsi(text, code_page);
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// The text as the bytes of a UTF-16 file with its byte-order mark,
// little-endian (FF FE) or big-endian (FE FF).
inline Bytes MarkedUtf16Bytes(const std::u16string& text, bool big_endian) {
    return big_endian ? EncodedBytes(text, CP_UTF16BE, {0xFE, 0xFF}) : EncodedBytes(text, CP_UTF16LE, {0xFF, 0xFE});
}

// The folder is named after the test and the process, made empty before the
// test and removed after it. The process number has a fixed width, so that
// the length of a path stored in a saved file does not vary from run to run.
inline std::string FixedWidthNumber(long n, int width) {
    std::string s = std::to_string(n);
    return s.size() < static_cast<size_t>(width) ? std::string(static_cast<size_t>(width) - s.size(), '0') + s : s;
}

class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder, even for a parameterised test's "Name/Param".
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / (prefix_ + name + "_" + FixedWidthNumber(::getpid(), 7));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path PathOf(const std::string& name) const { return dir_ / name; }
    std::u16string NameOf(const std::string& name) const { return FromPath(dir_ / name); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace cv::testing_support
