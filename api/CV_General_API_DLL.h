// The library's entry and exit: its units start in one ordered table when it
// is loaded (the corpus units first, then those behind the exports); on
// unload the detach handler frees the engine holders and the units stop in
// reverse order. Tests call these directly.
#pragma once

#include <cstdint>

namespace cv {

// Starts every unit in order; does nothing when started.
void ApiLibraryStart();
// Stops them in reverse order; does nothing when stopped.
void ApiLibraryStop();
bool ApiLibraryStarted();

// Acts only for reason 0 (the process or the loader lets the library go):
// frees the holders, the files to process and the search-item lists, each
// step guarded, and puts the settings buffer's shell window back to 0 when
// it is still the one this library registered.
void DLLDetachHandler(int32_t reason);

// What the loader's unload runs: DLLDetachHandler(0), then ApiLibraryStop.
void ApiLibraryUnload();

}  // namespace cv
