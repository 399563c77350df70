// The base of frames whose settings the form-state saver may store.
#pragma once

#include "platform/vcl/Forms.h"

namespace cv {

// The form-state saver descends into the controls of such a frame only when
// cansavedata is true.
class TReadAndSaveIniFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;

    bool cansavedata = false;
};

}  // namespace cv
