// The save shared by SaveWordList, SaveDadezidance and SaveKeyWordList.
#pragma once

#include <string_view>

#include "api/cv7_api.h"

namespace cv {

class TCorvaneholder;

// Saves the holder's result under name: as text (the name with its extension
// changed to ".txt") or as a results file with its head. The name's folder is
// created first, with its missing parents. On success field holds the name
// saved under (at most 260 characters): the holder's SavedFilename for a
// results file, the ".txt" name for text. False without a holder,
// when the folder cannot be made or when the save fails; field is then
// unchanged.
bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field);

}  // namespace cv
