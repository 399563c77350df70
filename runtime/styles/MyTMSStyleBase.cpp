/*
 * Holds the shared style variable and resets it at start-up.
 */
#include "runtime/styles/MyTMSStyleBase.h"

namespace cv {

TTMSStyle GlobalTMSStyle = tmsStyle7;

void MyTMSStyleBase_initialization() { GlobalTMSStyle = tmsStyle7; }

}  // namespace cv
