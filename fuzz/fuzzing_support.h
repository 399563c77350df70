// What every fuzz target may share: the suite's packages started once, a
// scratch folder of the process's own, whole-file bytes, and a finding
// reported by stopping the run so that the fuzzer keeps its input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus/input/corpus_startup.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"

namespace cv::fuzzing {

using Bytes = std::vector<uint8_t>;

inline constexpr TUnitSteps kPackages[] = {
    {RuntimePackageStart, RuntimePackageStop},
    {TokenpoolPackageStart, TokenpoolPackageStop},
    {RuntimePack2PackageStart, RuntimePack2PackageStop},
    {LemmatiserPackageStart, LemmatiserPackageStop},
    {CorpusPackageStart, CorpusPackageStop},
};

// The packages started as a host that loaded them has them, the tool set.
inline void StartOnce(tool_type tool) {
    static TUnitTable units{kPackages};
    static const bool started = [tool] {
        units.Start();
        current_tool_var = tool;
        return true;
    }();
    (void)started;
}

[[noreturn]] inline void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// Reports where two saves first differ, then stops.
inline void SameOrFinding(const Bytes& first, const Bytes& second, const char* what) {
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "saves of %zu and %zu bytes differ from byte %zu\n", first.size(), second.size(), at);
    Finding(what);
}

// A folder of this process's own under the system's temporary folder, made
// once; every file a target writes stays inside it.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("cv_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline Bytes ReadFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace cv::fuzzing
