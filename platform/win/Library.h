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

// The function `name` of the library `file_name`, which is loaded as
// LoadLibrary does on the first look-up and stays loaded; nullptr when the
// library or the function cannot be found. For libraries opened only when
// first needed (CV_LAZY_ROUTINE).
void* LazyRoutine(const char* file_name, const char* name);

}  // namespace cv

// A call of the library function f through a pointer that lookup(name)
// answers, once per place of call: a source that defines
//   #define some_function CV_LAZY_ROUTINE(Lookup, some_function)
// after including the library's header calls it without linking the library.
#define CV_LAZY_ROUTINE(lookup, f)                                                  \
    ([]() {                                                                         \
        static const auto routine = reinterpret_cast<decltype(&::f)>(lookup(#f)); \
        return routine;                                                             \
    }())
