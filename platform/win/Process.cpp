#include "platform/win/Process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {
std::u16string& injected_name() {
    static std::u16string name;
    return name;
}
}  // namespace

std::u16string ProgramFileName() {
    if (!injected_name().empty()) return injected_name();
    // The running program stays the one it started as: looked up once.
    static const std::u16string name = [] {
        std::error_code ec;
        auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::u16string() : FromPath(p);
    }();
    return name;
}

void SetProgramFileNameForTests(const std::u16string& name) { injected_name() = name; }

namespace {

// The first number of a file, if it starts with one.
std::optional<uint64_t> NumberInFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    uint64_t v = 0;
    if (in >> v) return v;
    return std::nullopt;
}

// What the control group of the process (version 2) still lets it take.
std::optional<uint64_t> ControlGroupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::filesystem::path dir = std::filesystem::path("/sys/fs/cgroup") / line.substr(3).erase(0, 1);
        const std::optional<uint64_t> max = NumberInFile(dir / "memory.max");  // "max": no limit
        const std::optional<uint64_t> current = NumberInFile(dir / "memory.current");
        if (!max || !current) return std::nullopt;
        return *max > *current ? *max - *current : 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> AvailableMemoryBytes() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    std::optional<uint64_t> available, swap_free;
    while (info >> key >> value) {
        std::getline(info, unit);
        if (key == "MemAvailable:") available = value * 1024;
        else if (key == "SwapFree:") swap_free = value * 1024;
    }
    if (!available) return std::nullopt;
    uint64_t room = *available + swap_free.value_or(0);
    if (const std::optional<uint64_t> group = ControlGroupRoom()) room = std::min(room, *group);
    return room;
}

}  // namespace cv
