#include "platform/win/Network.h"

#include <sys/vfs.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// statfs f_type magic numbers of network file systems.
constexpr std::array<uint64_t, 8> kNetworkFsTypes = {
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
    0x5346414F,  // AFS
    0x564C,      // NCP
    0x47504653,  // GPFS
    0x0BD00BD0,  // Lustre
};

}  // namespace

bool RemoteSession() { return false; }

bool PathIsOnNetworkShare(const std::u16string& name) {
    if (name.starts_with(u"\\\\")) return true;
    if (name.empty()) return false;
    struct statfs info {};
    if (statfs(ToPath(name).c_str(), &info) != 0) return false;
    const auto type = static_cast<uint64_t>(static_cast<uint32_t>(info.f_type));
    for (uint64_t t : kNetworkFsTypes)
        if (t == type) return true;
    return false;
}

}  // namespace cv
