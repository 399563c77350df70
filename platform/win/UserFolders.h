// Where the user's folders are, which drives there are and how they are
// attached: the shell-folder, logical-drive and storage-query services, behind
// one small interface so tests can put a fake in their place.
//
// Drives are mount points here (a drive letter of the original becomes the
// mount point's path). Bus types use the storage bus numbering: 7 is USB,
// 0 means no type was obtained (every other bus also reads 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

constexpr uint8_t kBusTypeUsb = 7;

class TUserFolders {
public:
    virtual ~TUserFolders() = default;
    // The user's documents folder without a trailing delimiter; "" when the
    // system cannot name it.
    virtual std::u16string DocumentsFolder() const = 0;
    // The all-users application-data folder; "" when it cannot be named.
    virtual std::u16string CommonAppDataFolder() const = 0;
    // The running executable's full file name.
    virtual std::u16string ProgramFileName() const = 0;
    // Every drive (mount point), in the system's order.
    virtual std::vector<std::u16string> Drives() const = 0;
    // The drive holding the path ("" when none does).
    virtual std::u16string DriveOf(std::u16string_view path) const = 0;
    // The drive's bus type; 0 for a drive that cannot be queried.
    virtual uint8_t BusType(std::u16string_view drive) const = 0;
    // The path lies on a network share.
    virtual bool OnNetworkShare(std::u16string_view path) const = 0;
};

// The folders in use: the system's unless a replacement is installed.
const TUserFolders& UserFolders();
// Installs a replacement (the caller keeps it alive); nullptr restores the
// system's.
void SetUserFolders(const TUserFolders* folders);

// The system's folders on Linux:
//   documents: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of the
//     user-dirs file ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"), else
//     $HOME/Documents; "" without a home folder;
//   all-users data: the first folder of $XDG_DATA_DIRS, else /usr/local/share;
//   program: /proc/self/exe; drives: the mount table;
//   bus type: 7 when the mount's block device sits under a USB device in sysfs;
//   network: the file-system type (Network.h).
class TSystemUserFolders : public TUserFolders {
public:
    std::u16string DocumentsFolder() const override;
    std::u16string CommonAppDataFolder() const override;
    std::u16string ProgramFileName() const override;
    std::vector<std::u16string> Drives() const override;
    std::u16string DriveOf(std::u16string_view path) const override;
    uint8_t BusType(std::u16string_view drive) const override;
    bool OnNetworkShare(std::u16string_view path) const override;
};

// A fake for tests: every answer is a field. Drives lists the keys of
// bus_types; DriveOf is the longest drive that begins the path; a path is on
// the network when it begins with one of network_prefixes.
class TFakeUserFolders : public TUserFolders {
public:
    std::u16string documents;
    std::u16string common_app_data;
    std::u16string program;
    std::vector<std::pair<std::u16string, uint8_t>> bus_types;
    std::vector<std::u16string> network_prefixes;

    std::u16string DocumentsFolder() const override { return documents; }
    std::u16string CommonAppDataFolder() const override { return common_app_data; }
    std::u16string ProgramFileName() const override { return program; }
    std::vector<std::u16string> Drives() const override;
    std::u16string DriveOf(std::u16string_view path) const override;
    uint8_t BusType(std::u16string_view drive) const override;
    bool OnNetworkShare(std::u16string_view path) const override;
};

// Installs a replacement for the life of the scope.
class TUserFoldersScope {
public:
    explicit TUserFoldersScope(const TUserFolders& folders) { SetUserFolders(&folders); }
    ~TUserFoldersScope() { SetUserFolders(nullptr); }
    TUserFoldersScope(const TUserFoldersScope&) = delete;
    TUserFoldersScope& operator=(const TUserFoldersScope&) = delete;
};

}  // namespace cv
