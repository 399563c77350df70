// Fuzz target: the word-list results file (".lst") as read from disk, on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/results_file_fuzzing.h"
#include "wordlists/holder/WordlistHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_wordlist);
    cv::fuzzing::ReadResultsFile<cv::T_WholeWordlistHolder>(data, size, cv::lt_word_list, cv::tt_wordlist);
    return 0;
}
