// Splitting a million grid rows into printed pages: the layout alone over a
// flat array of heights, and the grid's whole pagination (heights read and
// scaled to printer dots, one yield per row, the page starts kept).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "grid/CVAdvStringGrid.h"
#include "grid/PageLayout.h"

using namespace cv;

namespace {

constexpr int32_t kRows = 1'000'000;

void PaginateMillionRows(benchmark::State& state) {
    std::vector<int32_t> heights(kRows);
    for (int32_t r = 0; r < kRows; ++r) heights[static_cast<size_t>(r)] = r % 7 == 0 ? 262 : 131;
    size_t pages = 0;
    for (auto _ : state) {
        const std::vector<int32_t> starts = PaginateRows(heights, 0, 6118, 393);
        pages = starts.size() - 1;
        benchmark::DoNotOptimize(starts.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["rows"] = kRows;
}
BENCHMARK(PaginateMillionRows)->Unit(benchmark::kMillisecond);

// A4 with 0.75-inch margins at 600 dots per inch, header and footer wanted;
// rows laid out for DejaVu Sans 10, every seventh twice as high.
void ComputePrintPagesMillionRows(benchmark::State& state) {
    TCVAdvStringGrid grid;
    grid.SetRowCount(kRows + 1);
    // Rows as tall as the screen lays DejaVu Sans 10 out (the grid's own
    // pango metrics).
    grid.SetTheFont(u"DejaVu Sans", 10);
    for (int32_t r = 1; r <= kRows; r += 7) grid.SetRowHeights(r, 2 * grid.DefaultRowHeight());
    TCVPrinter_rec rec{};
    rec.HeaderWanted = true;
    rec.FooterWanted = true;
    SetPrinterSizesToMargins(0.75f, 0.75f, 0.75f, 0.75f, pmu_inches, rec);
    grid.fPrintInfo = rec;
    for (auto _ : state) {
        grid.ComputePrintPages();
        benchmark::DoNotOptimize(grid.print_total_pages);
    }
    state.counters["pages"] = grid.print_total_pages;
    state.counters["rows"] = kRows;
}
BENCHMARK(ComputePrintPagesMillionRows)->Unit(benchmark::kMillisecond);

}  // namespace
