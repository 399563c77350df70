// The results grid as the tool-window list sees it: an abstract grid whose
// concrete kind (with its cells, painting and printing) implements the three
// services below. This library never makes a grid itself.
#pragma once

#include <cstdint>

#include "platform/controls/TMSStyles.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/list_types.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

class TCVBaseDataClass;

// Every part of a grid that SetStyleAndAppColor may restyle.
inline constexpr uint32_t kAllGridStyleParts = 0x1FFFFFFF;

class TCVAdvStringGrid {
public:
    TCVAdvStringGrid() = default;
    virtual ~TCVAdvStringGrid();
    TCVAdvStringGrid(const TCVAdvStringGrid&) = delete;
    TCVAdvStringGrid& operator=(const TCVAdvStringGrid&) = delete;

    // Whether the grid already shows the style with that background colour.
    virtual bool AllColoursMatchStyle(TTMSStyle style, TColor colour) const = 0;
    // Applies GlobalTMSStyle to the parts named by colour_mask; flag is the
    // caller's (the tool-window list passes its own on).
    virtual void SetStyleAndAppColor(bool flag, uint32_t colour_mask) = 0;
    // Whether the result list shown reports associated index data.
    virtual bool GridDataHasIndex() const = 0;
    // Repaints the grid now.
    virtual void Refresh() = 0;

    // Set when the grid should be repainted at the next round of refreshes.
    bool NeedsRepaint = false;
    // What the grid shows.
    list_type ListType = lt_none_in_use;
    grid_alternatives GridKind = grid_none;
    TCVBaseDataClass* BaseList = nullptr;  // the result list shown (not owned)
    // The colours and typefaces of the word-handling elements, per element.
    TWordHandlingColourRecsArray WordHandlingColours{};
    // The ruler of plots and timelines, and its ruler, plot and word-cloud
    // features as the settings buffer stores them.
    bool ShowRuler = false;
    uint8_t RulerPlotWordCloudFeatures[kRulerPlotWordCloudFeaturesSize]{};
};

}  // namespace cv
