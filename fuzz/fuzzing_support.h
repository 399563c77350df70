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
#include <span>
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

// The runtime package and the suite's libraries, in load order.
inline constexpr TUnitSteps kSuitePackages[] = {
    {RuntimePackageStart, RuntimePackageStop},
    {TokenpoolPackageStart, TokenpoolPackageStop},
    {RuntimePack2PackageStart, RuntimePack2PackageStop},
    {LemmatiserPackageStart, LemmatiserPackageStop},
};
inline constexpr TUnitSteps kCorpusPackage[] = {{CorpusPackageStart, CorpusPackageStop}};

// The packages started as a host that loaded them has them: the suite's,
// then the library under test (the corpus package unless told), the tool set.
inline void StartOnce(tool_type tool, std::span<const TUnitSteps> library = kCorpusPackage) {
    static TUnitTable suite{kSuitePackages};
    static TUnitTable units{library};
    static const bool started = [tool] {
        suite.Start();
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

inline void WriteFileBytes(const std::filesystem::path& p, const uint8_t* data, size_t size);

// Reports where two saves first differ, then stops. With CV_FUZZ_DUMP_DIR
// set, both saves are written there (first.bin, second.bin).
inline void SameOrFinding(const Bytes& first, const Bytes& second, const char* what) {
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "saves of %zu and %zu bytes differ from byte %zu\n", first.size(), second.size(), at);
    if (const char* dir = std::getenv("CV_FUZZ_DUMP_DIR")) {
        WriteFileBytes(std::filesystem::path(dir) / "first.bin", first.data(), first.size());
        WriteFileBytes(std::filesystem::path(dir) / "second.bin", second.data(), second.size());
    }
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
