#include "platform/win/Process.h"

#include <filesystem>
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
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return FromPath(p);
}

void SetProgramFileNameForTests(const std::u16string& name) { injected_name() = name; }

}  // namespace cv
