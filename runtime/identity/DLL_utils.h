// Run-time binding of a function of an optional user library.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

struct Tlibrary_rec {
    void* FPointer = nullptr;  // the bound function, or nullptr
    HMODULE Hinst = 0;         // the library, 0 when none
};

// Whether the name is an absolute path ("/...") to an existing regular file
// (a link to one counts): the only names a user library is loaded from.
bool IsLoadableLibraryFile(const std::u16string& library_name);

// Loads the library from its absolute path, never through the library search
// path: any other name (a bare name, a relative path, a folder, a missing
// file) loads nothing and leaves the record clear. Then looks the function up
// by name. When the library loads but lacks the function, FPointer stays empty
// and the library stays loaded (Hinst set) so that the caller can close it.
// Every attempt is logged (when the debug log is on) as "loading library
// <name>: " followed by "loaded", "loaded, function <name> not found",
// "failed" or "refused (not an absolute path to an existing file)".
Tlibrary_rec FindLibraryFunction(const std::u16string& library_name,
                                 const std::u16string& function_name);
// The user library's function into rec when the library is an existing file
// and has the function: its pointer. Otherwise nullptr: rec is untouched when
// there is no such file, else left clear (a library loaded without the
// function is released again).
void* OpenUserLibraryFunction(Tlibrary_rec& rec, const std::u16string& library_name,
                              const std::u16string& function_name);
// Frees rec.Hinst, clears rec and answers whether the platform reported success.
bool CloseLibraryFunction(Tlibrary_rec& rec);

}  // namespace cv
