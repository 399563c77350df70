// A results grid for tests: it shows the style and background it is told,
// records what it is asked, and counts its refreshes.
#pragma once

#include <cstdint>

#include "grid/CVGridInterface.h"

namespace cv::testing_support {

class RecordingGrid : public TCVGridInterface {
public:
    bool AllColoursMatchStyle(TTMSStyle style, TColor colour) const override {
        return style == shown_style && colour == shown_background;
    }
    void SetStyleAndAppColor(TTMSStyle style, TColor app_colour) override {
        ++restyles;
        last_style = style;
        last_app_colour = app_colour;
    }
    bool GridDataHasIndex() const override { return has_index; }
    void Refresh() override { ++refreshes; }

    TTMSStyle shown_style = tmsStyle0;
    TColor shown_background = 0;
    bool has_index = false;
    int restyles = 0;
    TTMSStyle last_style = tmsStyle0;
    TColor last_app_colour = 0;
    int refreshes = 0;
};

}  // namespace cv::testing_support
