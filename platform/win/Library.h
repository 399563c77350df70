// Loading shared libraries by file name and binding their functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

// Loads the library (dlopen, RTLD_NOW | RTLD_LOCAL); 0 when it cannot be loaded.
HMODULE LoadLibrary(std::u16string_view file_name);
// The address of an exported function, or nullptr.
void* GetProcAddress(HMODULE library, const std::string& function_name);
// Unloads a library; false when the handle is 0 or the platform refused.
bool FreeLibrary(HMODULE library);

}  // namespace cv
