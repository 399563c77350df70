// Run-time binding of a function of an optional user library.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

struct Tlibrary_rec {
    void* FPointer = nullptr;  // the bound function, or nullptr
    HMODULE Hinst = 0;         // the library, 0 when none
};

// Loads the library by file name and looks the function up by name. When the
// library loads but lacks the function, FPointer stays empty and the library
// stays loaded (Hinst set) so that the caller can close it.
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
