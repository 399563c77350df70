/*
 * Maps library loading onto dlopen, dlsym and dlclose, converting the UTF-16 file name to UTF-8
 * and treating handle 0 as no library.
 */
#include "platform/win/Library.h"

#include <dlfcn.h>

#include "platform/vcl/SysUtils.h"

namespace cv {

HMODULE LoadLibrary(std::u16string_view file_name) {
    if (file_name.empty()) return 0;
    const std::string name = UTF8Encode(file_name);
    return reinterpret_cast<HMODULE>(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE library, const std::string& function_name) {
    if (library == 0) return nullptr;
    return dlsym(reinterpret_cast<void*>(library), function_name.c_str());
}

bool FreeLibrary(HMODULE library) {
    if (library == 0) return false;
    return dlclose(reinterpret_cast<void*>(library)) == 0;
}

void* LazyRoutine(const char* file_name, const char* name) {
    // A library already loaded is found again (and never unloaded).
    void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    // Each call opens the library again, raising its reference count, and no dlclose follows, so
    // the library stays loaded.
    return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace cv
