// Where the suite keeps its files for the current user: the documents
// folder, the suite's folder in it, the all-users data folder, and the
// settings folder that "settings_folder.txt" names. Nothing is cached.
#pragma once

#include <string>

namespace cv {

// The user's documents folder without a trailing delimiter; throws Exception
// "Couldn't find My Documents folder location." when the system names none.
std::u16string GetMyDocumentsFolder();
// The documents folder + "/corv7".
std::u16string GetMyDocumentsCorvFolder();
// The all-users data folder; throws Exception "Couldn't find All
// Users\Application Data folder location." when the system names none.
std::u16string GetUsersAppDataFolder();
// The program lies on a USB drive (never when it lies on a network share).
bool RunningFromUSBStick();
// "settings_folder.txt" in the program's folder when running from USB, else
// in GetMyDocumentsCorvFolder.
std::u16string FilenameForSettingsFolderInfo();
// The "folder" key of section "Settings" of that file: "" when the file, the
// section or the key is missing; exactly "self" gives the program's folder
// with a trailing delimiter; any other value comes back as written.
std::u16string Get_Ini_Folder();

}  // namespace cv
