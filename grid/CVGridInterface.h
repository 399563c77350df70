// The results grid as the tool-window list sees it: the three services below
// and the fields the list reads and writes. TCVAdvStringGrid implements it;
// the tool-window list never makes a grid itself.
#pragma once

#include <cstdint>

#include "platform/controls/TMSStyles.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/list_types.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

class TCVBaseDataClass;

// The application colour the tool-window list passes when restyling: none,
// so every part of the grid takes the style's colours.
inline constexpr TColor kAllGridStyleParts = clNone;

class TCVGridInterface {
public:
    TCVGridInterface() = default;
    virtual ~TCVGridInterface() = default;
    TCVGridInterface(const TCVGridInterface&) = delete;
    TCVGridInterface& operator=(const TCVGridInterface&) = delete;

    // Whether the grid already shows the style with that background colour.
    virtual bool AllColoursMatchStyle(TTMSStyle style, TColor colour) const = 0;
    // Applies a style, and an application colour (clNone: the style's own).
    virtual void SetStyleAndAppColor(TTMSStyle style, TColor app_colour) = 0;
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
    TWordHandlingColourRecsArray WordHandlingColourDetails{};
    // The ruler of plots and timelines, and its ruler, plot and word-cloud
    // features as the settings buffer stores them.
    bool ShowRuler = false;
    TRulerPlotWordCloudColoursRec RulerPlotWordCloudFeatures{};
};

}  // namespace cv
