// The collocates (T_WholeKwickerHolder::ComputeCollocates) of a dadezidance
// against the dadezidance itself, in the same run: the dadezidance of one
// word over a folder of texts under fast minimal processing (no derived
// list, as dadezidance_search_bench); the same dadezidance with its
// collocates, which are computed on the lines in the order they were found
// (their time as the holder notes it); and the collocates computed again
// on the sorted lines of the first.
//
//   collocates_bench <folder> <word> [--reps n] [--chars n] [--left n] [--right n]
//       Every file of the folder is a text, in name order. --reps: runs,
//       the best of each kept (default 1). --chars: characters kept per line
//       (default 500, as dadezidance_search_bench). --left, --right: the
//       collocate span (default 5 and 5). The stored minima (frequency,
//       length, texts) are used as they are.
// bench/collocates.sh runs it on the 25-Bible corpus.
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
#include "runtime/records/list_types.h"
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

void SetUpSettings(int32_t chars, int16_t left, int16_t right) {
    benchcorpus::SetUpDadezidanceAloneRun(chars);
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    s.colloc_horizons = {left, right};
    SetConcSaveRec(s);
}

Timing Since(Clock::time_point w0, double c0) {
    return {std::chrono::duration<double>(Clock::now() - w0).count(), CpuSeconds() - c0};
}

void KeepBest(Timing& best, const Timing& t) {
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <word> [--reps n] [--chars n] [--left n] [--right n]\n", argv[0]);
        return 2;
    }
    int reps = 1;
    int32_t chars = 500;
    int16_t left = 5, right = 5;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--chars") == 0) chars = std::clamp(std::atoi(argv[i + 1]), 1, 65535);
        else if (std::strcmp(argv[i], "--left") == 0) left = static_cast<int16_t>(std::clamp(std::atoi(argv[i + 1]), 0, 50));
        else if (std::strcmp(argv[i], "--right") == 0) right = static_cast<int16_t>(std::clamp(std::atoi(argv[i + 1]), 0, 51));
    }
    cv::CV7CorvaneLemmatiser_initialization();
    SetUpSettings(chars, left, right);
    const auto files = FilesOf(argv[1]);
    int64_t bytes = 0;
    for (const auto& f : files) bytes += static_cast<int64_t>(fs::file_size(f));
    auto chosen = benchcorpus::ChosenTexts(files, cv::tt_kwicker);
    const std::u16string word = cv::UTF8ToString(argv[2]);

    Timing dadezidance{1e300, 1e300}, sorted{1e300, 1e300};
    double in_run = 1e300;
    int32_t lines = 0, rows = 0;
    for (int r = 0; r < reps; ++r) {
        cv::SetFastMinimalProcessing(true, cv::tt_kwicker);
        double c0 = CpuSeconds();
        auto w0 = Clock::now();
        auto h = benchcorpus::Dadezidance(*chosen, word);
        if (!h) {
            std::fprintf(stderr, "MakeDadezidance failed\n");
            return 1;
        }
        KeepBest(dadezidance, Since(w0, c0));
        lines = h->fDadezidanceList->Count();
        c0 = CpuSeconds();
        w0 = Clock::now();
        h->ComputeCollocates();
        KeepBest(sorted, Since(w0, c0));
        rows = h->fCollocateList->Count();
        h.reset();

        cv::SetFastMinimalProcessing(false, cv::tt_kwicker);
        const auto with = benchcorpus::Dadezidance(*chosen, word);
        if (!with || with->fCollocateList->Count() != rows) {
            std::fprintf(stderr, "the collocates of the run differ\n");
            return 1;
        }
        in_run = std::min(in_run, cv::Global_process_times[cv::lt_collocate_list] * 86400.0);
    }
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    std::printf("collocates of \"%s\" L%d R%d: %zu texts %.1f MB, %d characters a line, minima freq %d len %d texts %d\n",
                argv[2], left, right, files.size(), static_cast<double>(bytes) / 1e6, chars, s.min_coll_freq,
                s.min_coll_len, s.min_colloc_texts);
    std::printf("dadezidance: lines %d  wall %.3f s  cpu %.3f s\n", lines, dadezidance.wall, dadezidance.cpu);
    std::printf("collocates in the run:   rows %d  wall %.3f s  (%.2fx the dadezidance, target <= 0.5x)\n", rows,
                in_run, in_run / dadezidance.wall);
    std::printf("collocates of the sorted lines:  wall %.3f s  cpu %.3f s  (%.2fx)  peak %ld MB\n", sorted.wall,
                sorted.cpu, sorted.wall / dadezidance.wall, PeakKb() / 1024);
    std::printf("RESULT %d %d %.4f %.4f %.4f\n", lines, rows, dadezidance.wall, in_run, sorted.wall);
    cv::CV7CorvaneLemmatiser_finalization();
    return 0;
}
