// Fuzz target: the key-words results file (".kws": the key-word list and its
// plot, link and cluster streams) as read from disk, on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/results_file_fuzzing.h"
#include "keywords/keywords_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_keywords);
    cv::fuzzing::ReadResultsFile<cv::T_WholeKeywordsHolder>(data, size, cv::lt_keyword_list, cv::tt_keywords);
    return 0;
}
