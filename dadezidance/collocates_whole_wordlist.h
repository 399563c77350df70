// The collocates of every word of a word list: each word that passes the
// collocate script filter becomes the search word of a dadezidance over the
// texts of the word list's statistics, and its collocates that pass the
// relationship thresholds are saved as one UTF-16 text file per word.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cv {

class T_WholeKwickerHolder;
class TCVWordList;
class TCVStatsList;

// Files "<Folder>/<AcceptableFilename(word)>.txt": UTF-16 little-endian with
// a byte-order mark, tab-separated cells, lines ended by CR LF: the title,
// the requirements line when thresholds are set, the heading row and one
// line per kept collocate, each ending in the seven association values.
// Holder lends its tag handlers and progress procedure. The words are taken
// from a snapshot of WordList made first (the association step re-sorts the
// list). Answers the number of files saved; 0 when Folder cannot be made or
// Stats names no text. An exception while a word is processed passes on.
int32_t ComputeAndSaveCollocatesForWholeWordList(T_WholeKwickerHolder& Holder, const std::u16string& Folder,
                                                 TCVWordList& WordList, TCVStatsList& Stats);

// The files ComputeAndSaveCollocatesForWholeWordList may write for WordList
// in Folder, each with its word: one per word that passes the collocate
// script filter.
std::vector<std::pair<std::u16string, std::u16string>> CollocateFilesOf(const std::u16string& Folder,
                                                                         TCVWordList& WordList);

}  // namespace cv
