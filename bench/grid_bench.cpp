// The results grid bound to a list of many rows: binding and laying out the
// grid (which must cost nothing per row), and fetching and formatting one
// screen of cells (50 rows by 10 columns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_measure.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"

using namespace cv;

namespace {

constexpr int32_t kColumns = 10;
constexpr int32_t kScreenRows = 50;

// Rows that are never made: every cell record is made from its column and row
// as a list fills it (the column's heading, a number, a word).
class VirtualList : public TCVBaseDataClass {
public:
    VirtualList()
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 0) {
        for (int16_t i = 0; i < kColumns; ++i) {
            TGrid_head32 h;
            h.heading = u"Column";
            h.numerical = i >= 2;
            h.decimals = static_cast<uint8_t>(i % 3);
            h.heading_visible = true;
            h.pixel_width96 = 80;
            h.original_column = i;
            GridHeadings()->AddOne(h);
        }
    }
    void BeforeDestruction() override {
        fCount = 0;
        TCVBaseDataClass::BeforeDestruction();
    }
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives) override {
        rec.GridHeading = GridHeadings()->Holder(col)->data;
        rec.TrueColumn = col;
        rec.DataOK = true;
        if (rec.GridHeading.numerical) {
            rec.data_type = ddt_single;
            rec.n = static_cast<float>(row) * 1.25f + static_cast<float>(col);
        } else {
            rec.base_str = u"word";
        }
    }
};

TCVListPtr<VirtualList> ListOf(int32_t rows) {
    auto list = CreateList<VirtualList>();
    list->fCount = rows;
    list->ColumnTotalRowsToShow = 3;
    return list;
}

// Binding a list of range(0) rows and laying the grid out; the row-height
// overrides kept and the peak memory growth are reported alongside.
void BindAndLayout(benchmark::State& state) {
    auto list = ListOf(static_cast<int32_t>(state.range(0)));
    const long kb0 = benchmeasure::PeakKb();
    size_t overrides = 0;
    for (auto _ : state) {
        TCVAdvStringGrid grid;
        grid.SetBounds(0, 0, 1200, 1000);
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.MatchRowCountToList(list.get());
        overrides += grid.RowHeightOverrides();
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["height_overrides"] = static_cast<double>(overrides);
    state.counters["peak_growth_kb"] = static_cast<double>(benchmeasure::PeakKb() - kb0);
}
BENCHMARK(BindAndLayout)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// One screen of cells far down a million-row list: each cell's record
// fetched through the grid and its text formatted.
void FetchAndFormatScreen(benchmark::State& state) {
    auto list = ListOf(1'000'000);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    const int32_t top = 700'000;
    size_t chars = 0;
    for (auto _ : state) {
        for (int32_t r = top; r < top + kScreenRows; ++r) {
            const int32_t data_row = grid.GridRowToDataRow(r);
            for (int32_t c = 0; c < kColumns; ++c) {
                drawgrid_data_rec d = grid.GetADrawgridDataRec(c, data_row);
                grid.DecimalFormatIt(d, c, data_row, true);
                chars += TCVAdvStringGrid::CellDisplayText(d).size();
            }
        }
    }
    benchmark::DoNotOptimize(chars);
    state.counters["cells"] = kScreenRows * kColumns;
}
BENCHMARK(FetchAndFormatScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
