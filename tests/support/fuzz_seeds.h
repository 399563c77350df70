// Results files saved by tests, kept as seeds of the fuzz targets that read
// them: with CV_FUZZ_SEEDS_DIR set, each is copied there as seedN.<ext>.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace cv::testing_support {

inline void KeepAsFuzzSeed(const std::filesystem::path& file, const std::string& ext) {
    static int seeds = 0;
    if (const char* dir = std::getenv("CV_FUZZ_SEEDS_DIR")) {
        std::error_code ec;
        std::filesystem::copy_file(file, std::filesystem::path(dir) / ("seed" + std::to_string(++seeds) + ext),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

}  // namespace cv::testing_support
