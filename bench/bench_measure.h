// Timing, peak memory and the texts of a folder, for the benchmark programs.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchmeasure {

// Wall and CPU (user + system) seconds of one measurement.
struct Timing {
    double wall = 0, cpu = 0;
};

inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory of the process so far, in KB.
inline long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

template <class F>
Timing Timed(F&& f) {
    const double c0 = CpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(), CpuSeconds() - c0};
}

// The best wall and the best CPU time of `runs` calls.
template <class F>
Timing Best(int runs, F&& f) {
    Timing best{1e300, 1e300};
    for (int r = 0; r < runs; ++r) {
        const Timing t = Timed(f);
        best.wall = std::min(best.wall, t.wall);
        best.cpu = std::min(best.cpu, t.cpu);
    }
    return best;
}

// The regular files of a folder, sorted by name.
inline std::vector<std::filesystem::path> FilesOf(const std::string& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The bytes of the files together.
inline int64_t BytesOf(const std::vector<std::filesystem::path>& files) {
    int64_t n = 0;
    for (const auto& f : files) n += static_cast<int64_t>(std::filesystem::file_size(f));
    return n;
}

}  // namespace benchmeasure
