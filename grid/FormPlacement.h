// Placement routines shared by the grid's dialogs: a dialog put beside the
// window it works on, inside the screen's work area, and an up-down control
// whose arrows never reach an end.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/UpDown.h"

namespace cv {

// Moves form beside reference (left or right, where there is more room),
// tops aligned when it fits there, else above or below the reference. Only
// the position changes; the limits are the right and bottom edges of
// Work_Area, then 0, so that a form larger than the work area keeps its
// caption on screen. Nothing when the reference is absent or hidden.
void PlaceBesideForm(TControl& form, const TControl* reference);

// Range -10000 .. 10000, position 0.
void SetUpDownFullRange(TUpDown& up_down);

}  // namespace cv
