// The suite's current visual style.
#pragma once

#include "platform/controls/TMSStyles.h"

namespace cv {

// The style every window is drawn in and every colour role is derived from.
// Style 7 from start-up on; changed only by its users.
extern TTMSStyle GlobalTMSStyle;

// Start-up: sets GlobalTMSStyle to style 7.
void MyTMSStyleBase_initialization();

}  // namespace cv
