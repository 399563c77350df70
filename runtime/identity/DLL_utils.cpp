#include "runtime/identity/DLL_utils.h"

#include <filesystem>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"

namespace cv {

Tlibrary_rec FindLibraryFunction(const std::u16string& library_name,
                                 const std::u16string& function_name) {
    Tlibrary_rec rec;
    rec.Hinst = LoadLibrary(library_name);
    if (rec.Hinst != 0) rec.FPointer = GetProcAddress(rec.Hinst, UTF8Encode(function_name));
    return rec;
}

void* OpenUserLibraryFunction(Tlibrary_rec& rec, const std::u16string& library_name,
                              const std::u16string& function_name) {
    std::error_code ec;
    if (library_name.empty() || !std::filesystem::is_regular_file(std::filesystem::path(library_name), ec))
        return nullptr;
    rec = FindLibraryFunction(library_name, function_name);
    if (rec.Hinst == 0 || rec.FPointer == nullptr) {
        if (rec.Hinst != 0) CloseLibraryFunction(rec);
        rec = Tlibrary_rec{};
    }
    return rec.FPointer;
}

bool CloseLibraryFunction(Tlibrary_rec& rec) {
    const bool ok = FreeLibrary(rec.Hinst);
    rec = Tlibrary_rec{};
    return ok;
}

}  // namespace cv
