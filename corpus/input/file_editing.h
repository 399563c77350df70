// Showing a text file the system wrote (lists of file names, file details) in
// the host's plain-text editor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

// Hands an existing file to the host's text viewer (platform/win/Prompts.h),
// the name as it is; when file_name is empty or names no file, asks for the
// viewer empty, in folder. A failed start is told to the user by CheckExec
// ("notepad"), whose result is returned. Without a host viewer nothing opens
// and the code is SE_ERR_NOASSOC (31).
int32_t OpenInNotepad(HWND window, const std::u16string& file_name, const std::u16string& folder);

}  // namespace cv
