// A results grid for tests: it shows the style and background it is told,
// records what it is asked, and counts its refreshes.
#pragma once

#include <cstdint>

#include "grid/CVAdvStringGrid.h"

namespace cv::testing_support {

class RecordingGrid : public TCVAdvStringGrid {
public:
    bool AllColoursMatchStyle(TTMSStyle style, TColor colour) const override {
        return style == shown_style && colour == shown_background;
    }
    void SetStyleAndAppColor(bool flag, uint32_t colour_mask) override {
        ++restyles;
        last_flag = flag;
        last_mask = colour_mask;
    }
    bool GridDataHasIndex() const override { return has_index; }
    void Refresh() override { ++refreshes; }

    TTMSStyle shown_style = tmsStyle0;
    TColor shown_background = 0;
    bool has_index = false;
    int restyles = 0;
    bool last_flag = false;
    uint32_t last_mask = 0;
    int refreshes = 0;
};

}  // namespace cv::testing_support
