/*
 * Answers where the user's folders and drives are by reading environment variables, the XDG
 * user-dirs file, /proc and sysfs. UserFolders hands out either an installed replacement or one
 * static TSystemUserFolders, and SetUserFolders swaps the pointer it reads. The system and fake
 * implementations share one rule for picking a path's drive: the longest mount point that begins
 * the path at a component boundary.
 */
#include "platform/win/UserFolders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Network.h"

namespace cv {

namespace {

// The installed replacement, not owned here. When it is nullptr, UserFolders answers with the
// system's folders.
const TUserFolders* g_installed = nullptr;

// An unset variable and an empty one both give "".
std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Strips trailing slashes but keeps a lone "/". For example "/home/u/Docs//" becomes
// "/home/u/Docs", and "" stays "".
std::u16string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return UTF8ToString(s);
}

// The XDG_DOCUMENTS_DIR line of the user-dirs file: XDG_DOCUMENTS_DIR="$HOME/x".
std::string DocumentsFromUserDirsFile(const std::string& home) {
    // Without XDG_CONFIG_HOME the file is looked for under HOME. Without either there is nothing
    // to read.
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty()) {
        if (home.empty()) return {};
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
        // Only the first XDG_DOCUMENTS_DIR line counts. The quotes are removed only when the value
        // both starts and ends with one.
        if (!line.starts_with(kKey)) continue;
        std::string value = line.substr(kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) {
            if (home.empty()) return {};
            // This replaces the five characters of "$HOME". With home "/home/u", "$HOME/Docs"
            // becomes "/home/u/Docs".
            value = home + value.substr(5);
        }
        // A relative result gives "", so the caller falls back to HOME/Documents.
        return value.starts_with('/') ? value : std::string();
    }
    return {};
}

// The mount points of the mount table; "\040" and the like are octal escapes.
std::vector<std::string> MountPoints() {
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mounts");
    std::string device, point, rest;
    // Each line gives the device and the mount point, and getline discards the remaining fields.
    while (in >> device >> point && std::getline(in, rest)) {
        std::string unescaped;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                const std::string oct = point.substr(i + 1, 3);
                if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
                    // Each escape becomes one byte, so "/media/my\040disk" becomes "/media/my
                    // disk".
                    unescaped += static_cast<char>(std::stoi(oct, nullptr, 8));
                    i += 3;
                    continue;
                }
            }
            unescaped += point[i];
        }
        points.push_back(std::move(unescaped));
    }
    return points;
}

bool PathStartsWithDrive(std::u16string_view path, std::u16string_view drive) {
    if (!path.starts_with(drive)) return false;
    // The drive must end at a path component. "/mnt" matches "/mnt" and "/mnt/x" but not "/mntx".
    // "/" ends with a slash and so matches any absolute path.
    return path.size() == drive.size() || drive.ends_with(u'/') || path[drive.size()] == u'/';
}

template <typename Drives>
std::u16string LongestDriveOf(std::u16string_view path, const Drives& drives) {
    std::u16string best;
    for (const auto& d : drives)
        if (PathStartsWithDrive(path, d) && d.size() > best.size()) best = d;
    return best;
}

}  // namespace

const TUserFolders& UserFolders() {
    static const TSystemUserFolders system;
    // The static system object is built on the first call and outlives any replacement.
    return g_installed ? *g_installed : system;
}

void SetUserFolders(const TUserFolders* folders) { g_installed = folders; }

std::u16string TSystemUserFolders::DocumentsFolder() const {
    std::string docs = EnvOrEmpty("XDG_DOCUMENTS_DIR");
    const std::string home = EnvOrEmpty("HOME");
    // The order is $XDG_DOCUMENTS_DIR, then the user-dirs file, then HOME/Documents. With none of
    // them the answer is "".
    if (docs.empty()) docs = DocumentsFromUserDirsFile(home);
    if (docs.empty() && !home.empty()) docs = home + "/Documents";
    return WithoutTrailingSlash(docs);
}

std::u16string TSystemUserFolders::CommonAppDataFolder() const {
    std::string dirs = EnvOrEmpty("XDG_DATA_DIRS");
    // When there is no colon, find gives npos and the whole variable is taken.
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty()) first = "/usr/local/share";
    return WithoutTrailingSlash(first);
}

std::u16string TSystemUserFolders::ProgramFileName() const {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Any failure to read the link gives "".
    return ec ? std::u16string() : FromPath(exe);
}

std::vector<std::u16string> TSystemUserFolders::Drives() const {
    std::vector<std::u16string> drives;
    for (const auto& p : MountPoints()) drives.push_back(UTF8ToString(p));
    return drives;
}

std::u16string TSystemUserFolders::DriveOf(std::u16string_view path) const {
    return LongestDriveOf(path, Drives());
}

uint8_t TSystemUserFolders::BusType(std::u16string_view drive) const {
    struct stat info {};
    // An empty drive or a failed stat gives 0.
    if (drive.empty() || stat(ToPath(drive).c_str(), &info) != 0) return 0;
    // The device numbers name the block device's sysfs link, for example "/sys/dev/block/8:1".
    // Resolving that link shows the chain of parent devices.
    const std::string link = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                             std::to_string(minor(info.st_dev));
    std::error_code ec;
    const auto device = std::filesystem::canonical(link, ec);
    if (ec) return 0;
    return device.string().find("/usb") != std::string::npos ? kBusTypeUsb : 0;
}

bool TSystemUserFolders::OnNetworkShare(std::u16string_view path) const {
    return PathIsOnNetworkShare(std::u16string(path));
}

std::vector<std::u16string> TFakeUserFolders::Drives() const {
    std::vector<std::u16string> drives;
    // Drives come out in the order of bus_types.
    for (const auto& [drive, bus] : bus_types) drives.push_back(drive);
    return drives;
}

std::u16string TFakeUserFolders::DriveOf(std::u16string_view path) const {
    return LongestDriveOf(path, Drives());
}

uint8_t TFakeUserFolders::BusType(std::u16string_view drive) const {
    // The first pair with an equal drive wins. An unknown drive gives 0.
    for (const auto& [d, bus] : bus_types)
        if (d == drive) return bus;
    return 0;
}

bool TFakeUserFolders::OnNetworkShare(std::u16string_view path) const {
    // This is a plain prefix test without a component boundary, unlike DriveOf.
    for (const auto& p : network_prefixes)
        if (path.starts_with(p)) return true;
    return false;
}

}  // namespace cv
