// The dispersion plot and the timeline of a dadezidance against its
// collocates: one dadezidance of a search word over a folder of texts
// (derived lists off), then ComputeCollocates, ComputePlot and
// ComputeTimeline timed on its lines, each the best of --reps runs, with the
// plot's and the timeline's ratio to the collocates.
//
//   dadezidance_plot_bench <folder> <word> [--reps n] [--chars n]
//       As dadezidance_search_bench: every file of the folder is a text;
//       --chars: characters kept per line (default 500).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "corpus/input/shared_chosen_files.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "bench/bench_corpus.h"
#include "bench/bench_dadezidance.h"
#include "bench/bench_measure.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchmeasure::CpuSeconds;
using benchmeasure::FilesOf;
using benchmeasure::Timing;

constexpr int32_t kTimelineFlag = 58;

// Collocates five words either side, plots of 8 divisions, timelines by year.
void SetUpSettings(int32_t chars) {
    benchcorpus::SetUpDadezidanceRun(chars);
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    s.colloc_horizons = {5, 5};
    SetConcSaveRec(s);
    cv::TRulerPlotWordCloudColoursRec ruler;
    ruler.plot_divisions = 8;
    cv::SetRulerPlotWordCloudFeatures(ruler);
    cv::SetCarryoutProcedureTagBoolean(kTimelineFlag, true);
    cv::SetTimeLinePlotBase(cv::tlpb_years);
}

Timing Best(int reps, const std::function<void()>& run) {
    Timing best{1e300, 1e300};
    for (int r = 0; r < reps; ++r) {
        const double c0 = CpuSeconds();
        const auto w0 = Clock::now();
        run();
        best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - w0).count());
        best.cpu = std::min(best.cpu, CpuSeconds() - c0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    int32_t chars = 500;
    if (!benchcorpus::DadezidanceArguments(argc, argv, reps, chars)) return 2;
    cv::CV7CorvaneLemmatiser_initialization();
    SetUpSettings(chars);
    auto chosen = benchcorpus::ChosenTexts(FilesOf(argv[1]), cv::tt_kwicker);
    cv::SetFastMinimalProcessing(true, cv::tt_kwicker);
    auto h = benchcorpus::Dadezidance(*chosen, cv::UTF8ToString(argv[2]));
    if (!h) {
        std::fprintf(stderr, "MakeDadezidance failed\n");
        return 1;
    }
    cv::SetFastMinimalProcessing(false, cv::tt_kwicker);
    const int32_t lines = h->fDadezidanceList->Count();
    const Timing colloc = Best(reps, [&] { h->ComputeCollocates(); });
    const Timing plot = Best(reps, [&] { h->ComputePlot(false); });
    const Timing timeline = Best(reps, [&] { h->ComputeTimeline(); });
    std::printf("dadezidance \"%s\": %d lines, %d texts, best of %d\n", argv[2], lines,
                h->fTextFilesWithSearchWord->Count(), reps);
    std::printf("collocates %.3f s (cpu %.3f), %d rows\n", colloc.wall, colloc.cpu, h->fCollocateList->Count());
    std::printf("plot       %.3f s (cpu %.3f), %d rows  ratio %.3f\n", plot.wall, plot.cpu,
                h->fConcPlotList->Count(), plot.wall / colloc.wall);
    std::printf("timeline   %.3f s (cpu %.3f), %d rows  ratio %.3f\n", timeline.wall, timeline.cpu,
                h->fTimeLineList->Count(), timeline.wall / colloc.wall);
    std::printf("RESULT %d %.4f %.4f %.4f %.3f %.3f\n", lines, colloc.wall, plot.wall, timeline.wall,
                plot.wall / colloc.wall, timeline.wall / colloc.wall);
    h.reset();
    cv::CV7CorvaneLemmatiser_finalization();
    return 0;
}
