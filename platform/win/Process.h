// The running program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cv {

// The full path of the running program (the host, when this code is in a
// library loaded by it).
std::u16string ProgramFileName();
// Makes ProgramFileName answer `name`; an empty name restores the real one.
void SetProgramFileNameForTests(const std::u16string& name);

// The bytes of memory the process can still take before the system must
// refuse it or end a process, as GlobalMemoryStatusEx's available page file
// tells it: the memory the system counts as available and the free swap,
// within what the process's control group allows. Nothing when it cannot be
// told.
std::optional<uint64_t> AvailableMemoryBytes();

}  // namespace cv
