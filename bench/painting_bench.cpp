// Laying out and painting results-grid cells: a dadezidance line around its
// search word and a wrapped plain cell, left-to-right and right-to-left, on
// the deterministic metrics with no painter (lines per second).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/vcl/Graphics.h"
#include "runtime/search/RTL_and_LTR_Painting.h"

namespace {

using namespace cv;

// A left-to-right line with markup, a number and punctuation around the search word.
const std::u16string kEnglishLine =
    u"which the committee had, in 1998, described as a question of fairness rather than "
    u"of cost; the report on the <b>budget</b> was read twice before anyone spoke.";
// Right-to-left letters with an embedded left-to-right run and a number, so the layout must handle
// mixed directions.
const std::u16string kHebrewLine =
    u"\u05D5\u05D0\u05DE\u05E8 \u05D4\u05D5\u05D5\u05E2\u05D3\u05D4 \u05E9\u05D4\u05D3\u05D5\u05D7 "
    u"the budget report \u05E0\u05E7\u05E8\u05D0 \u05E4\u05E2\u05DE\u05D9\u05D9\u05DD 12.5 "
    u"\u05DC\u05E4\u05E0\u05D9 \u05E9\u05DE\u05D9\u05E9\u05D4\u05D5 \u05D3\u05D9\u05D1\u05E8.";

void ConcLine(benchmark::State& state, const std::u16string& line, LCID locale) {
    // Fixed metrics keep the timings independent of installed fonts.
    TFixedCanvasMetrics metrics;
    TCanvas canvas(metrics);
    TMyTextDrawer drawer;
    // The search word is taken at the middle UTF-16 unit of the line, in a 600 by 20 rectangle.
    const int32_t centre = static_cast<int32_t>(line.size() / 2);
    for (auto _ : state) {
        const TRect r = drawer.DrawConcText(line, centre, 6, canvas, locale, nullptr,
                                            {0, 0, 600, 20}, false, true, pra_screen);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainCell(benchmark::State& state, const std::u16string& line, LCID locale) {
    TFixedCanvasMetrics metrics;
    TCanvas canvas(metrics);
    TMyTextDrawer drawer;
    // The search request is added once, before the timed loop, so each iteration times only the
    // layout and wrapping into a 300 by 200 cell.
    drawer.AddASearchRequest(u"budget");
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawer.DrawAChunkofText(line, canvas, {0, 0, 300, 200}, locale,
                                                         centre_aligned, false, false, true, false));
    }
    state.SetItemsProcessed(state.iterations());
}

// 0x0409 and 0x040D are the US English and Hebrew locale identifiers.
void BM_ConcLineLTR(benchmark::State& s) { ConcLine(s, kEnglishLine, 0x0409); }
void BM_ConcLineRTL(benchmark::State& s) { ConcLine(s, kHebrewLine, 0x040D); }
void BM_PlainCellLTR(benchmark::State& s) { PlainCell(s, kEnglishLine, 0x0409); }
void BM_PlainCellRTL(benchmark::State& s) { PlainCell(s, kHebrewLine, 0x040D); }

}  // namespace

BENCHMARK(BM_ConcLineLTR);
BENCHMARK(BM_ConcLineRTL);
BENCHMARK(BM_PlainCellLTR);
BENCHMARK(BM_PlainCellRTL);
