// Files and streams made by tests, kept as seeds of the fuzz targets that read
// them: with CV_FUZZ_SEEDS_DIR set, each is copied there as seedN.<ext>.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace cv::testing_support {

namespace fuzz_seeds_detail {
// The next seed's name in CV_FUZZ_SEEDS_DIR; empty when it is not set.
inline std::filesystem::path NextSeed(const std::string& ext) {
    static int seeds = 0;
    const char* dir = std::getenv("CV_FUZZ_SEEDS_DIR");
    if (dir == nullptr) return {};
    return std::filesystem::path(dir) / ("seed" + std::to_string(++seeds) + ext);
}
}  // namespace fuzz_seeds_detail

inline void KeepAsFuzzSeed(const std::filesystem::path& file, const std::string& ext) {
    const std::filesystem::path seed = fuzz_seeds_detail::NextSeed(ext);
    if (seed.empty()) return;
    std::error_code ec;
    std::filesystem::copy_file(file, seed, std::filesystem::copy_options::overwrite_existing, ec);
}

// Bytes a test made in memory (a stream), kept the same way.
inline void KeepAsFuzzSeed(const std::vector<uint8_t>& bytes, const std::string& ext) {
    const std::filesystem::path seed = fuzz_seeds_detail::NextSeed(ext);
    if (seed.empty()) return;
    std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace cv::testing_support
