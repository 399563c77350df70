#include "platform/win/Process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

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

// The page cache of a control group that the kernel takes back before it
// refuses the group memory, from its memory.stat: its file pages, inactive
// and active alike (reclaim takes the active ones too once the inactive are
// gone), dirty ones too (reclaim has the flusher write them back first),
// less those being written back at the moment.
uint64_t ReclaimableFilePages(uint64_t inactive_file, uint64_t active_file, uint64_t writeback) {
    const uint64_t file = inactive_file + active_file;
    return file > writeback ? file - writeback : 0;
}

// The control group of the process and its use: version 2 ("0::/PATH"),
// else version 1's memory controller ("N:...memory...:/PATH"). A group's
// folder that the mount namespace does not show is looked for at the
// controller's root, which a container's own group is. The group's use
// leaves out the file pages the kernel takes back (ReclaimableFilePages).
void ReadControlGroup(const std::filesystem::path& top, TMemoryReadings& r) {
    namespace fs = std::filesystem;
    std::ifstream groups(top / "proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const std::string path = line.substr(second + 1).erase(0, 1);
        const bool v2 = line.rfind("0::", 0) == 0;
        if (!v2 && controllers.find(",memory,") == std::string::npos) continue;
        const fs::path root = top / (v2 ? "sys/fs/cgroup" : "sys/fs/cgroup/memory");
        const char* limit_file = v2 ? "memory.max" : "memory.limit_in_bytes";  // v2 "max": no limit
        const char* used_file = v2 ? "memory.current" : "memory.usage_in_bytes";
        std::error_code ec;
        const fs::path dir = fs::exists(root / path / used_file, ec) ? root / path : root;
        std::optional<uint64_t> limit = NumberInFile(dir / limit_file);
        std::optional<uint64_t> used = NumberInFile(dir / used_file);
        if (!used) continue;
        // Version 1 names the least limit of the group and those above it
        // (hierarchical_memory_limit); its use counts the groups below, as
        // its total_ figures do.
        std::ifstream stat(dir / "memory.stat");
        std::string key;
        uint64_t value = 0, inactive_file = 0, active_file = 0, writeback = 0;
        while (stat >> key >> value) {
            if (!v2 && key == "hierarchical_memory_limit") limit = limit ? std::min(*limit, value) : value;
            else if (key == (v2 ? "inactive_file" : "total_inactive_file")) inactive_file = value;
            else if (key == (v2 ? "active_file" : "total_active_file")) active_file = value;
            else if (key == (v2 ? "file_writeback" : "total_writeback")) writeback = value;
        }
        used = *used - std::min(*used, ReclaimableFilePages(inactive_file, active_file, writeback));
        if (!limit) continue;
        if (!r.group_limit || *limit < *r.group_limit) {
            r.group_limit = limit;
            r.group_used = used;
        }
    }
}

}  // namespace

TMemoryReadings ReadMemoryReadings(const std::filesystem::path& root) {
    TMemoryReadings r;
    std::ifstream info(root / "proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    std::optional<uint64_t> available, swap_free, total, swap_total;
    while (info >> key >> value) {
        std::getline(info, unit);
        if (key == "MemAvailable:") available = value * 1024;
        else if (key == "SwapFree:") swap_free = value * 1024;
        else if (key == "MemTotal:") total = value * 1024;
        else if (key == "SwapTotal:") swap_total = value * 1024;
    }
    if (available) r.available = *available + swap_free.value_or(0);
    if (total) r.total = *total + swap_total.value_or(0);
    ReadControlGroup(root, r);
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        r.address_space_limit = static_cast<uint64_t>(limit.rlim_cur);
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        const long page = ::sysconf(_SC_PAGESIZE);
        if (statm >> pages && page > 0) r.address_space_used = pages * static_cast<uint64_t>(page);
    }
    return r;
}

std::optional<uint64_t> MemoryRoom(const TMemoryReadings& r) {
    std::optional<uint64_t> room = r.available;
    const auto within = [&room](const std::optional<uint64_t>& limit, const std::optional<uint64_t>& used) {
        if (!limit) return;
        const uint64_t left = *limit > used.value_or(0) ? *limit - used.value_or(0) : 0;
        room = room ? std::min(*room, left) : left;
    };
    within(r.group_limit, r.group_used);
    within(r.address_space_limit, r.address_space_used);
    return room;
}

std::optional<uint64_t> MemoryLimit(const TMemoryReadings& r) {
    std::optional<uint64_t> least;
    for (const std::optional<uint64_t>& limit : {r.total, r.group_limit, r.address_space_limit})
        if (limit) least = least ? std::min(*least, *limit) : *limit;
    return least;
}

namespace {
std::function<TMemoryReadings()>& injected_readings() {
    static std::function<TMemoryReadings()> readings;
    return readings;
}
}  // namespace

TMemoryReadings CurrentMemoryReadings() {
    return injected_readings() ? injected_readings()() : ReadMemoryReadings("/");
}

void SetMemoryReadingsForTests(std::function<TMemoryReadings()> readings) {
    injected_readings() = std::move(readings);
}

std::optional<uint64_t> AvailableMemoryBytes() { return MemoryRoom(CurrentMemoryReadings()); }

}  // namespace cv
