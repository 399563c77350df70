// Fuzz target: the dadezidance results file (".cnc") as read from disk, on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_links.h"
#include "fuzz/results_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_kwicker);
    // Each reading is done as by a fresh host: no context left by the last.
    cv::fuzzing::ReadResultsFile<cv::T_WholeKwickerHolder>(data, size, cv::lt_dadezidance_list, cv::tt_kwicker,
                                                           [] { cv::ResetKwickerReadingContext(); });
    return 0;
}
