// The base of plot lists (TCVPlottingList): dadezidance plots and key-word
// plots derive from it. Each row of such a list owns a TGeneralPlotDataList of
// hit positions, reached through the virtual GeneralPlotListOfRow; the base
// fills plot cells from it, steps from hit to hit over the rows, maps plot
// pixels to word numbers and stores the holder's plot settings at the end of
// a list's stream.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/results/general_plotListUnit.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/general_plotU.h"

namespace cv {

class TStream;

// The hit found near a pointed position; also the cursor of hit stepping.
struct TContextHitnumAndWordnum_rec {
    std::u16string ctx;
    int32_t grid_row_number = 0;  // 1-based grid row
    int32_t hitnum = 0;
    int32_t wrdnum = 0;
};

class TCVPlottingList : public TCVBaseLemmaMatchCapableList {
public:
    using TCVBaseLemmaMatchCapableList::TCVBaseLemmaMatchCapableList;

    // The hit stepping's -1 "last hit of the row".
    static constexpr int32_t kLastHitOfRow = -99;

    TContextHitnumAndWordnum_rec LastGoodContextHitnumAndWordNumRec;

    bool CloudDataNeedsSorting() override { return true; }
    // The row less the rows shown above the entries, at least 0.
    int32_t ConvertedForFrequency(int32_t row, grid_alternatives grid_kind) override;
    // The hit list of a display row; nil outside the list. Base: nil.
    virtual TGeneralPlotDataList* GeneralPlotListOfRow(int32_t row);

    // Marks the cell a plot and copies every hit (position, context) into it.
    static void PlotDataToDrawgridRec(drawgrid_data_rec& cell, const TGeneralPlotDataList& hits);
    // The word under pixel X of a plot Width pixels wide: Round(X * R /
    // |Width|), R the hit list's range when Uniform, else Words. 0 for a
    // width of 0.
    static int32_t WordNumFromPlotPixelPosition(const TGeneralPlotDataList& hits, bool Uniform, int32_t Words,
                                                int32_t X, int32_t Width);
    // The hit nearest WordNum within Tolerance100 div 100 words (the first
    // of equals); it becomes the last-good record. False, rec zeroed and the
    // last-good record kept, when there is none.
    bool NearestContextWord(const TGeneralPlotDataList& hits, int32_t Tolerance100, int32_t WordNum,
                            int32_t GridRow, TContextHitnumAndWordnum_rec& rec);
    // Moves the hit cursor Step hits on (back when negative), across rows.
    // False, the cursor left, when no row holds the hit.
    bool NextGeneralPlotList(int32_t Step, int32_t& Row);

    // The 60 bytes of the settings; true only when all were transferred.
    static bool ReadPlotSettings(TStream& stream, TGeneralPlotSettings& settings);
    static bool SavePlotSettings(TStream& stream, const TGeneralPlotSettings& settings);
};

}  // namespace cv
