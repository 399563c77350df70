// The save shared by SaveWordList, SaveDadezidance and SaveKeyWordList.
#pragma once

#include <filesystem>
#include <string_view>

#include "api/cv7_api.h"

namespace cv {

class TCorvaneholder;

// The folder is there to save into: a missing one is made with its missing
// parents and the host told so ("folder made: <folder>", a notice); one that
// cannot be made fails, the reason posted to the host. An empty folder is the
// working folder.
bool FolderReadyForSaving(const std::filesystem::path& folder);

// Saves the holder's result under name: as text (the name with its extension
// changed to ".txt") or as a results file with its head. The name's folder is
// made first when missing (FolderReadyForSaving). On success field holds the name
// saved under (at most 260 characters): the holder's SavedFilename for a
// results file, the ".txt" name for text. False without a holder, for a
// name that names no file (empty, blanks, a folder),
// when the folder cannot be made or when the save fails; field is then
// unchanged.
bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field);

}  // namespace cv
