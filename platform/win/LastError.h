// The calling thread's last error code, which the platform services set when
// they report failure (GetLastError / SetLastError).
#pragma once

#include "platform/win/WinTypes.h"

namespace cv {

enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_FLAGS = 1004,
    ERROR_NO_UNICODE_TRANSLATION = 1113,
};

// Each thread has its own value; ERROR_SUCCESS until a service sets it.
// Services set it only on failure, as the platform does.
DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace cv
