/*
 * Keeps one error code per thread in a thread_local, read and written directly.
 */
#include "platform/win/LastError.h"

namespace cv {

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return t_last_error; }

void SetLastError(DWORD error) { t_last_error = error; }

}  // namespace cv
