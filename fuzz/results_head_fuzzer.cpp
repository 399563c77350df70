// Fuzz target: the results-file head and the extra-stuff block after it, as
// every holder reads them before its own lists, on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/results_file_fuzzing.h"
#include "runtime/records/text_settings_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_wordlist);
    cv::fuzzing::ReadResultsFile<cv::TCorvaneholder>(data, size, cv::textsett_rec32{}, cv::tt_wordlist);
    return 0;
}
