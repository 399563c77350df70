// The plot list base: plot cells, hit stepping, pixel mapping and the stored
// plot settings.
#include "corpus/results/CVPlottingList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/vcl/Classes.h"

namespace cv {

// Rows above the entries map below zero and are clamped: with OverallCount at 3, row 5 gives 2 and
// row 1 gives 0.
int32_t TCVPlottingList::ConvertedForFrequency(int32_t row, grid_alternatives) {
    return std::max(0, row - OverallCount());
}

// With no hit list for any row, NextGeneralPlotList on the base stops at the first row it checks
// and answers false.
TGeneralPlotDataList* TCVPlottingList::GeneralPlotListOfRow(int32_t) { return nullptr; }

void TCVPlottingList::PlotDataToDrawgridRec(drawgrid_data_rec& cell, const TGeneralPlotDataList& hits) {
    cell.data_type = ddt_plot;
    TGeneralPlotDataRecArray& positions = cell.plot_data.positions;
    // Sizing first lets GetPlotDatum write each hit into its own slot; an empty hit list leaves
    // the cell a plot with no positions.
    positions.resize(static_cast<size_t>(hits.Count()));
    for (int32_t i = 0; i < hits.Count(); ++i) hits.GetPlotDatum(i, positions[static_cast<size_t>(i)]);
}

int32_t TCVPlottingList::WordNumFromPlotPixelPosition(const TGeneralPlotDataList& hits, bool Uniform,
                                                      int32_t Words, int32_t X, int32_t Width) {
    if (Width == 0) return 0;
    const double range = Uniform ? hits.range_of_words : Words;
    // For X = 50 on a plot 200 pixels wide with a range of 1000 words, 50 * 1000 / 200 gives word
    // 250; a negative Width counts by its magnitude.
    return static_cast<int32_t>(std::nearbyint(X * range / std::fabs(static_cast<double>(Width))));
}

bool TCVPlottingList::NearestContextWord(const TGeneralPlotDataList& hits, int32_t Tolerance100, int32_t WordNum,
                                         int32_t GridRow, TContextHitnumAndWordnum_rec& rec) {
    // Integer division: a Tolerance100 of 250 gives a window of 2 words on each side.
    const int64_t window = Tolerance100 / 100;
    int32_t best = -1;
    int64_t best_distance = 0;
    for (int32_t i = 0; i < hits.Count(); ++i) {
        const int64_t offset = static_cast<int64_t>(hits.Position(i)) - WordNum;
        // The scan relies on ascending positions: the first hit beyond the window after WordNum
        // ends the search.
        if (offset > window) break;
        const int64_t distance = std::llabs(offset);
        // The strict comparison keeps the earliest of equal distances: for WordNum 10 and hits at
        // 8 and 12 within a window of 2, the hit at 8 wins.
        if (distance <= window && (best < 0 || distance < best_distance)) {
            best = i;
            best_distance = distance;
        }
    }
    if (best < 0) {
        rec = {};
        return false;
    }
    rec = {hits.Context(best), GridRow, best, static_cast<int32_t>(hits.Position(best))};
    LastGoodContextHitnumAndWordNumRec = rec;
    return true;
}

bool TCVPlottingList::NextGeneralPlotList(int32_t Step, int32_t& Row) {
    TContextHitnumAndWordnum_rec& cursor = LastGoodContextHitnumAndWordNumRec;
    const int64_t rows = static_cast<int64_t>(Count()) + OverallCount();
    // The cursor's row is 1-based, so one is taken off; a row of 0 also starts at display row 0.
    Row = std::max(cursor.grid_row_number, 1) - 1;
    int64_t hit = static_cast<int64_t>(cursor.hitnum) + Step;
    for (;;) {
        if (Row < 0 || Row >= rows) return false;
        const TGeneralPlotDataList* hits = GeneralPlotListOfRow(Row);
        if (!hits) return false;
        // A row reached by stepping back starts at its last hit; an empty row gives -1, and the
        // loop steps back again.
        if (hit == kLastHitOfRow) hit = hits->Count() - 1;
        // Stepping past the end moves to the first hit of the next row, whatever is left of Step:
        // with 3 hits, hitnum 2 and Step 5, the cursor lands on hit 0 of the next row.
        if (hit >= hits->Count()) {
            hit = 0;
            ++Row;
        } else if (hit < 0) {
            hit = kLastHitOfRow;
            --Row;
        } else {
            break;
        }
    }
    const TGeneralPlotDataList& found = *GeneralPlotListOfRow(Row);
    const auto k = static_cast<int32_t>(hit);
    // Row is stored back 1-based, matching the one taken off at the start of this method.
    cursor = {found.Context(k), Row + 1, k, static_cast<int32_t>(found.Position(k))};
    return true;
}

bool TCVPlottingList::ReadPlotSettings(TStream& stream, TGeneralPlotSettings& settings) {
    TGeneralPlotSettings read;
    // Settings are copied only after a full read, so a short stream leaves the caller's settings
    // unchanged.
    if (stream.Read(&read, sizeof read) != static_cast<int64_t>(sizeof read)) return false;
    settings = read;
    return true;
}

bool TCVPlottingList::SavePlotSettings(TStream& stream, const TGeneralPlotSettings& settings) {
    return stream.Write(&settings, sizeof settings) == static_cast<int64_t>(sizeof settings);
}

}  // namespace cv
