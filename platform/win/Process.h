// The running program.
#pragma once

#include <string>

namespace cv {

// The full path of the running program (the host, when this code is in a
// library loaded by it).
std::u16string ProgramFileName();
// Makes ProgramFileName answer `name`; an empty name restores the real one.
void SetProgramFileNameForTests(const std::u16string& name);

}  // namespace cv
