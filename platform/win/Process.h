// The running program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
// within what the process's control group (version 2 or 1) allows and what
// its address-space limit leaves. Nothing when it cannot be told.
std::optional<uint64_t> AvailableMemoryBytes();

// What AvailableMemoryBytes weighs, each empty when it cannot be told (or
// there is no such limit).
struct TMemoryReadings {
    std::optional<uint64_t> available;           // MemAvailable and SwapFree
    std::optional<uint64_t> group_limit;         // memory.max, or memory.limit_in_bytes (version 1)
    std::optional<uint64_t> group_used;          // memory.current, or memory.usage_in_bytes, less the
                                                 // page cache the kernel takes back
    std::optional<uint64_t> address_space_limit; // RLIMIT_AS
    std::optional<uint64_t> address_space_used;  // the bytes the process maps
    std::optional<uint64_t> total;               // MemTotal and SwapTotal
};
// The readings the files under `root` tell ("/": the machine's own):
// proc/meminfo, proc/self/cgroup and the group's files under sys/fs/cgroup;
// the address-space limit is the process's own.
TMemoryReadings ReadMemoryReadings(const std::filesystem::path& root);
// The smallest room the readings leave: a limit less what is used of it.
std::optional<uint64_t> MemoryRoom(const TMemoryReadings& readings);
// The least of the limits the readings name: the machine's memory and swap,
// the control group's limit, the address-space limit. Nothing when none is
// told.
std::optional<uint64_t> MemoryLimit(const TMemoryReadings& readings);

// The readings of the running process, which AvailableMemoryBytes weighs:
// ReadMemoryReadings("/"), or what SetMemoryReadingsForTests installed.
TMemoryReadings CurrentMemoryReadings();
// Makes CurrentMemoryReadings (and so AvailableMemoryBytes) answer readings();
// null restores the machine's own.
void SetMemoryReadingsForTests(std::function<TMemoryReadings()> readings);

}  // namespace cv
