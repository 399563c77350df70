// Fuzz target: the key-words database (".kdb") as read from disk, on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/results_file_fuzzing.h"
#include "keywords/keywords_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_keywords);
    cv::fuzzing::ReadResultsFile<cv::T_WholeKeywordsHolder>(data, size, cv::lt_KW_database_list, cv::tt_keywords);
    return 0;
}
