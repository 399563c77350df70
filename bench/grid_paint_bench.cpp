// Painting one screen of the results grid (50 rows by 10 columns, laid out
// in DejaVu Sans 9 as pango measures it) through cairo: heading gradients,
// number-column markers, wrapped words, numbers and a dadezidance line per
// row, with the colours of the current style.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/CairoCanvas.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"

using namespace cv;

namespace {

constexpr int32_t kColumns = 10;
constexpr int32_t kScreenRows = 50;
constexpr int32_t kLineColumn = 9;

// Rows that are never made: each cell record is made from its column and
// row (a word, numbers, a dadezidance line in the last column).
class PaintList : public TCVBaseDataClass {
public:
    PaintList()
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 0) {
        for (int16_t i = 0; i < kColumns; ++i) {
            TGrid_head32 h;
            h.heading = i == kLineColumn ? u"Concordance" : u"Column " + std::u16string(1, u'0' + i);
            h.numerical = i >= 2 && i < kLineColumn;
            h.decimals = static_cast<uint8_t>(i % 3);
            h.alignment = i == kLineColumn ? conc_aligned : h.numerical ? right_aligned : default_aligned;
            h.output_case = as_it_comes_output;
            h.heading_visible = true;
            h.pixel_width96 = i == kLineColumn ? 400 : 80;
            h.original_column = i;
            h.SortStateAscending = i == 1 ? verdadeiro : quem_sabe;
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
        rec.marcacao = static_cast<uint8_t>(row % 3);
        rec.matched = row % 5 == 0;
        if (row == 0) {
            rec.base_str = rec.GridHeading.heading;
        } else if (col == kLineColumn) {
            rec.kwicker_text = u"the quick brown fox jumps over the lazy dog and then the cat sat on the mat again";
            rec.base_str = rec.kwicker_text;
            rec.dadezidance_midpoint = 37;
            rec.dadezidance_hit_len = 4;
        } else if (rec.GridHeading.numerical || col == 0) {
            rec.data_type = col == 0 ? ddt_integer : ddt_single;
            rec.n = static_cast<float>(row) * 1.25f + static_cast<float>(col);
        } else {
            rec.base_str = u"word";
        }
    }
};

void PaintScreen(benchmark::State& state) {
    auto list = CreateList<PaintList>();
    list->fCount = 10'000;
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    GetAllWordHandlingColourRecsOfStyle(GetTMSOfficeStyle(), grid.WordHandlingColourDetails);
    // Rows laid out for the font as the screen measures it (the grid's own
    // pango metrics), so the screen painted is the one a user sees.
    grid.SetTheFont(u"DejaVu Sans", 9);
    grid.TMSGradFrom = 0xF0E0D0;
    grid.TMSGradTo = 0xC0A080;
    int32_t width = 0, height = 0;
    for (int32_t c = 0; c < kColumns; ++c) width += grid.ColWidths(c);
    for (int32_t r = 0; r < kScreenRows; ++r) height += grid.RowHeights(r);
    TCairoImage image(width, height);
    image.Canvas().Font() = grid.Font;
    for (auto _ : state) {
        grid.PaintTopLeftCells(image.Canvas(), kScreenRows, kColumns);
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = kScreenRows * kColumns;
}
BENCHMARK(PaintScreen)->Unit(benchmark::kMillisecond);

}  // namespace
