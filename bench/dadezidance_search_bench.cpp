// A whole dadezidance (T_WholeKwickerHolder::MakeDadezidance) of one search
// word over a folder of texts, every line kept: lines, wall and CPU seconds,
// MB/s, lines per second and peak memory.
//
//   dadezidance_search_bench <folder> <word> [--reps n] [--chars n]
//       Every file of the folder is a text, in name order. The search is as
//       the settings give it (case-insensitive); duplicate removal is off.
//       --reps: runs, the best kept (default 1). --chars: characters kept per
//       line (default 500, a few lines either side of the hit; the stored
//       default keeps 3000, some 9 GB for "the" over 25 Bibles).
// bench/dadezidance_search.sh times rg -w -C2 beside it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "bench/bench_corpus.h"
#include "bench/bench_dadezidance.h"
#include "bench/bench_measure.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchmeasure::CpuSeconds;
using benchmeasure::FilesOf;
using benchmeasure::PeakKb;
using benchmeasure::Timing;

}  // namespace

int main(int argc, char** argv) {
    int reps = 1;
    int32_t chars = 500;
    if (!benchcorpus::DadezidanceArguments(argc, argv, reps, chars)) return 2;
    cv::CV7CorvaneLemmatiser_initialization();
    benchcorpus::SetUpDadezidanceAloneRun(chars);
    const auto files = FilesOf(argv[1]);
    int64_t bytes = 0;
    for (const auto& f : files) bytes += static_cast<int64_t>(fs::file_size(f));
    auto chosen = benchcorpus::ChosenTexts(files, cv::tt_kwicker);
    const std::u16string word = cv::UTF8ToString(argv[2]);

    Timing best{1e300, 1e300};
    int32_t lines = 0;
    for (int r = 0; r < reps; ++r) {
        const double c0 = CpuSeconds();
        const auto w0 = Clock::now();
        const auto h = benchcorpus::Dadezidance(*chosen, word);
        const Timing t{std::chrono::duration<double>(Clock::now() - w0).count(), CpuSeconds() - c0};
        if (!h) {
            std::fprintf(stderr, "MakeDadezidance failed\n");
            return 1;
        }
        lines = h->fDadezidanceList->Count();
        best.wall = std::min(best.wall, t.wall);
        best.cpu = std::min(best.cpu, t.cpu);
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("dadezidance \"%s\": %zu texts %.1f MB, %d characters a line\n", argv[2], files.size(), mb, chars);
    std::printf("lines %d  wall %.3f s  cpu %.3f s  %.1f MB/s  %.0f lines/s  peak %ld MB\n", lines, best.wall,
                best.cpu, mb / best.wall, lines / best.wall, PeakKb() / 1024);
    std::printf("RESULT %d %.4f %.4f %.1f %ld\n", lines, best.wall, best.cpu, mb / best.wall, PeakKb() / 1024);
    cv::CV7CorvaneLemmatiser_finalization();
    return 0;
}
