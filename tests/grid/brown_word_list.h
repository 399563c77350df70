// A word list of two Brown samples (ca01, cg64), copied into the test's
// folder: what the grid's printing and picture tests draw.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/wordlists/word_list_holder_support.h"

namespace cv::testing_support {

class BrownSamplesWordListTest : public WordListHolderFixture {
protected:
    std::unique_ptr<T_WholeWordlistHolder> BrownSamplesWordList() {
        const std::filesystem::path samples = std::filesystem::path(CV_FIXTURES_DIR) / ".." / ".." / "samples" / "brown";
        const std::vector<std::string> names = {"ca01.txt", "cg64.txt"};
        for (const std::string& n : names) WriteFileBytes(PathOf(n), ReadFileBytes(samples / n));
        auto files = Files(names);
        auto list = NewHolder();
        int32_t converted = 0;
        EXPECT_TRUE(list->MakeWordlist(*files, simple_list, converted, lt_word_list));
        return list;
    }
};

}  // namespace cv::testing_support
