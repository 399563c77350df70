#include "runtime/identity/wdef_mini.h"

namespace cv {

HWND global_own_HWnd = 0;

}  // namespace cv
