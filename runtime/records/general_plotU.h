// Plot records: the hit positions of one text that a plot draws, the plot
// settings of a run (stored whole in the settings buffer) and the grouping of
// a dadezidance plot's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// A plot point of the older layout: the position only.
struct TPreV2GeneralPlotDataRec {
    uint32_t position = 0;  // word position in the text
};

struct TV2GeneralPlotDataRec {
    uint32_t position = 0;  // word position in the text
    std::u16string context_string;
};

using TGeneralPlotDataRecArray = std::vector<TV2GeneralPlotDataRec>;

struct TGeneralPlotArray {
    TGeneralPlotDataRecArray positions;
    int32_t words_in_file = 0;  // its absolute value is the running words of the text
    int32_t words_in_biggest_file = 0;
};

// How the rows of a dadezidance plot are grouped: each inner array is one set
// of 0-based text or search-word indexes plotted as one row.
struct TConcplotChoices {
    TArray_of_Array_Of_integer FileNumberSets;
    TArray_of_Array_Of_integer SearchWordNumberSets;
    bool FilesFirst = false;  // rows by text, then by search word; else the other way
};

#pragma pack(push, 1)
struct TGeneralPlotSettings {
    TStoredBoolean hover_show_context_strings;
    TStoredBoolean include_context_strings_in_compute;
    TStoredBoolean uniform_plot;
    TStoredBoolean show_plot_info_using_buttons;
    uint8_t spare_bools[8] = {};  // reserved
    int32_t context_len = 0;
    int32_t max_source_entries = 0;
    uint8_t spare[40] = {};  // reserved
};
// The colours of ruler plots and word clouds, and the divisions of a plot.
struct TRulerPlotWordCloudColoursRec {
    int32_t colours[10] = {};  // by TRulerPlotWordCloudColourTypes
    int32_t plot_divisions = 0;
};
#pragma pack(pop)

static_assert(sizeof(TRulerPlotWordCloudColoursRec) == 44);
static_assert(offsetof(TRulerPlotWordCloudColoursRec, plot_divisions) == 40);
static_assert(sizeof(TGeneralPlotSettings) == 60);
static_assert(offsetof(TGeneralPlotSettings, include_context_strings_in_compute) == 1);
static_assert(offsetof(TGeneralPlotSettings, uniform_plot) == 2);
static_assert(offsetof(TGeneralPlotSettings, show_plot_info_using_buttons) == 3);
static_assert(offsetof(TGeneralPlotSettings, spare_bools) == 4);
static_assert(offsetof(TGeneralPlotSettings, context_len) == 12);
static_assert(offsetof(TGeneralPlotSettings, max_source_entries) == 16);
static_assert(offsetof(TGeneralPlotSettings, spare) == 20);

}  // namespace cv
