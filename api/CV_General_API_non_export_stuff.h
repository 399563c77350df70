// State behind the exports that is not exported itself.
#pragma once

#include "platform/win/WinTypes.h"

namespace cv {

// The shell window the library's set-up registered in the settings buffer;
// 0 when it registered none. Detach clears the buffer's window only when it
// is still this one.
extern HWND APIRegisteredShellWnd;

// Frees the key-words holder; nothing to free until the key-words engine
// is behind the exports.
void FreeKeywordsHolder();
// Frees the four search-item lists and every tool's list of files to
// process, so that a library loaded again starts from nothing.
void FreeSearchItemLists();
void FreeEveryFilesToProcessList();

void CV_General_API_non_export_stuff_initialization();
void CV_General_API_non_export_stuff_finalization();

}  // namespace cv
