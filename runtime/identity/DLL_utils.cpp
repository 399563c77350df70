/*
 * Binds a function of a user library by absolute path and logs each attempt. IsLoadableLibraryFile
 * gates both FindLibraryFunction and OpenUserLibraryFunction. FindLibraryFunction loads the
 * library and looks the function up. OpenUserLibraryFunction releases a library that lacks the
 * function through CloseLibraryFunction, which also clears the record.
 */
#include "runtime/identity/DLL_utils.h"

#include <filesystem>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

bool IsLoadableLibraryFile(const std::u16string& library_name) {
    // A leading "/" is the whole absolute-path test, and the empty check guards the index.
    if (library_name.empty() || library_name[0] != u'/') return false;
    std::error_code ec;
    // The error_code overload answers false instead of throwing, and is_regular_file follows
    // links.
    return std::filesystem::is_regular_file(std::filesystem::path(UTF8Encode(library_name)), ec);
}

Tlibrary_rec FindLibraryFunction(const std::u16string& library_name,
                                 const std::u16string& function_name) {
    Tlibrary_rec rec;
    const std::u16string line = u"loading library " + library_name + u": ";
    if (!IsLoadableLibraryFile(library_name)) {
        AddToLogFile(line + u"refused (not an absolute path to an existing file)");
        return rec;
    }
    rec.Hinst = LoadLibrary(library_name);
    if (rec.Hinst == 0) {
        AddToLogFile(line + u"failed");
        return rec;
    }
    // The function name is looked up in UTF-8.
    rec.FPointer = GetProcAddress(rec.Hinst, UTF8Encode(function_name));
    AddToLogFile(line + (rec.FPointer ? u"loaded" : u"loaded, function " + function_name + u" not found"));
    return rec;
}

void* OpenUserLibraryFunction(Tlibrary_rec& rec, const std::u16string& library_name,
                              const std::u16string& function_name) {
    if (!IsLoadableLibraryFile(library_name)) return nullptr;
    rec = FindLibraryFunction(library_name, function_name);
    if (rec.Hinst == 0 || rec.FPointer == nullptr) {
        // Only a loaded library needs freeing. The record is cleared afterwards, so the caller
        // never holds half a binding.
        if (rec.Hinst != 0) CloseLibraryFunction(rec);
        rec = Tlibrary_rec{};
    }
    return rec.FPointer;
}

bool CloseLibraryFunction(Tlibrary_rec& rec) {
    // The record is cleared whatever FreeLibrary answers.
    const bool ok = FreeLibrary(rec.Hinst);
    rec = Tlibrary_rec{};
    return ok;
}

}  // namespace cv
