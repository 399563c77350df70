// The print preview's side of a grid: the preview form knows nothing of
// grids and asks its handler for everything that needs one (laying out and
// drawing a page, turning pages, printing).
#pragma once

#include <cstdint>

#include "platform/vcl/Objects.h"

namespace cv {

class TCVAdvStringGrid;

class TBaseHandler : public TObject {
public:
    bool PrintPreviewBusy = false;  // set while the grid draws a preview page
    virtual void HandlePreviewRequest(int32_t Code) = 0;
};

// The grid's handler; the grid owns it.
class TPreviewHandler : public TBaseHandler {
public:
    explicit TPreviewHandler(TCVAdvStringGrid* APatrao) : patrao(APatrao) {}
    // Requests are answered by the grid's printing; until a preview form is
    // open there is nothing to answer.
    void HandlePreviewRequest(int32_t Code) override;

    TCVAdvStringGrid* patrao;  // the grid that owns the handler
};

}  // namespace cv
