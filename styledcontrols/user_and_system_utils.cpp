/*
 * Finds the user's documents folder and the shared application-data folder, throwing when the
 * platform reports none. Decides where settings_folder.txt lives: beside the program when it runs
 * from a USB drive, else in the versioned corv folder under the documents. Get_Ini_Folder reads
 * from that file the folder the settings are kept in.
 */
#include "styledcontrols/user_and_system_utils.h"

#include <filesystem>

#include "platform/vcl/SysUtils.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/UserFolders.h"
#include "styledcontrols/Drive_Utils.h"

namespace cv {

namespace {

constexpr char16_t kDelimiter = u'/';
constexpr int kSuiteMajorVersion = 7;

std::u16string WithTrailingDelimiter(std::u16string folder) {
    if (folder.empty() || folder.back() != kDelimiter) folder += kDelimiter;
    return folder;
}

// The program's folder with a trailing delimiter.
std::u16string ProgramFolder() {
    const std::u16string program = UserFolders().ProgramFileName();
    // With no delimiter rfind gives npos, and npos + 1 wraps to 0, so the result is empty.
    return program.substr(0, program.rfind(kDelimiter) + 1);
}

}  // namespace

std::u16string GetMyDocumentsFolder() {
    std::u16string folder = UserFolders().DocumentsFolder();
    if (folder.empty()) throw Exception(u"Couldn't find My Documents folder location.");
    return folder;
}

std::u16string GetMyDocumentsCorvFolder() {
    return WithTrailingDelimiter(GetMyDocumentsFolder()) + u"corv" +
           AsciiToString(std::to_string(kSuiteMajorVersion));
}

std::u16string GetUsersAppDataFolder() {
    std::u16string folder = UserFolders().CommonAppDataFolder();
    if (folder.empty())
        throw Exception(u"Couldn't find All Users\\Application Data folder location.");
    return folder;
}

bool RunningFromUSBStick() {
    const TUserFolders& folders = UserFolders();
    const std::u16string program = folders.ProgramFileName();
    // A path starting with two backslashes or lying on a network share never counts as USB, and
    // its bus type is not asked.
    if (program.starts_with(u"\\\\") || folders.OnNetworkShare(program)) return false;
    return GetBusType(folders.DriveOf(program)) == kBusTypeUsb;
}

std::u16string FilenameForSettingsFolderInfo() {
    const std::u16string folder =
        RunningFromUSBStick() ? ProgramFolder() : WithTrailingDelimiter(GetMyDocumentsCorvFolder());
    return folder + u"settings_folder.txt";
}

std::u16string Get_Ini_Folder() {
    const std::u16string info = FilenameForSettingsFolderInfo();
    std::u16string result;
    std::error_code ec;
    if (std::filesystem::is_regular_file(ToPath(info), ec))
        result = GetPrivateProfileString(info, u"Settings", u"folder", u"");
    // A missing file or key leaves the result empty; the word self stands for the program's own
    // folder.
    if (result == u"self") result = ProgramFolder();
    return result;
}

}  // namespace cv
