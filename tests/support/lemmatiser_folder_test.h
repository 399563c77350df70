// A test with a private folder for list files, the lemmatiser and the settings
// buffer reset around it, the word-list tool running and no cancellation.
#pragma once

#include <string>
#include <utility>

#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/temp_folder.h"

namespace cv::testing_support {

class LemmatiserFolderTest : public TempFolderTest {
protected:
    explicit LemmatiserFolderTest(std::string prefix) : TempFolderTest(std::move(prefix)) {}
    void SetUp() override {
        TempFolderTest::SetUp();
        CV7CorvaneLemmatiser_initialization();
        ResetTokenpool();
        current_tool_var = tt_wordlist;
        panic_mode = panic_no_panic;
    }
    void TearDown() override {
        CV7CorvaneLemmatiser_finalization();
        ResetTokenpool();
        panic_mode = panic_no_panic;
        TempFolderTest::TearDown();
    }
};

}  // namespace cv::testing_support
