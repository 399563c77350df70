// A test that writes the debug log into its own temporary folder: the log's
// name and switch are put back afterwards.
#pragma once

#include <string>

#include "runtime/identity/logging_utilities.h"
#include "tests/support/temp_folder.h"

namespace cv::testing_support {

class DebugLogTest : public TempFolderTest {
protected:
    explicit DebugLogTest(std::string prefix) : TempFolderTest(std::move(prefix)) {}
    void TearDown() override {
        keeping_log = false;
        SetLogFilename(saved_log_);
        TempFolderTest::TearDown();
    }
    // Logs to debug.log in the folder, on or off.
    void StartLog(bool on) {
        SetLogFilename(NameOf("debug.log"));
        keeping_log = on;
    }
    // The log's text after its byte-order mark.
    std::u16string LogText() const {
        const Bytes b = ReadFileBytes(PathOf("debug.log"));
        std::u16string text;
        for (size_t i = 2; i + 1 < b.size(); i += 2) text.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
        return text;
    }

private:
    std::u16string saved_log_ = GetLogFilename();
};

}  // namespace cv::testing_support
