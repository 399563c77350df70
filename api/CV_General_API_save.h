// The save shared by SaveWordList, SaveDadezidance and SaveKeyWordList.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "api/cv7_api.h"

namespace cv {

class TCorvaneholder;
class TCVFileDetails;
class T_WholeWordlistHolder;

// The texts of a run by what they are on disk (device and inode), so that a
// name the run would write can be told to be one of them whatever its
// spelling. A text that cannot be looked up (missing, in a zip) is none.
class TTextsOfTheRun {
public:
    explicit TTextsOfTheRun(TCVFileDetails& files);
    // One more input of the run, under name.
    void Add(const std::u16string& name);
    // The full name of the text that path names, or "" when it names none.
    std::u16string TextAt(std::u16string_view path) const;

private:
    std::map<std::pair<uint64_t, uint64_t>, std::u16string> texts_;
};

// Before anything is read: posts "not run: <what> would be written over
// <text>" (over "it" when written_for is that text) when output names one of
// the texts, and answers false; true when it names none.
bool SparesTheTexts(const TTextsOfTheRun& texts, std::u16string_view output, std::u16string_view what,
                    std::u16string_view written_for = {});

// What is wrong with a saved word list given as an input, or "" when it reads
// as one: "no such file", "a folder", "empty", "not a word list" (another
// kind of file or results file), "made by a newer version" or "made by an
// older version" (a word list of another format number), "truncated" (it ends before its data does),
// "damaged" or why it cannot be read. probe reads it whole.
std::u16string WordListInputProblem(const std::u16string& path, T_WholeWordlistHolder& probe);

// Posts "<problem>: <path> (<role>)" when the word list has a problem and
// answers true; false when it reads as a word list.
bool PostedWordListInputProblem(const std::u16string& path, std::u16string_view role, T_WholeWordlistHolder& probe);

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
// name that names no file (empty, blanks, a folder: "not saved: no file
// name given" posted),
// when the folder cannot be made or when the save fails; field is then
// unchanged.
bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field);

// What path is of the runs' inputs ("one of the texts to process", "the key
// words' study list", ...): a text of any tool's list of files to process or
// a word list read (APIWordListsRead), by device and inode; "" when none.
std::u16string RunInputAt(std::u16string_view path);

// SaveHolderResult for the save exports, after checking the name the save
// really writes (a text save's ".txt" name, or the name with the extension
// the holder adds) against the runs' inputs: over one it posts "not saved:
// <name> is <input>" (or "<name> goes to <written>, <input>") and answers
// false without writing.
bool SaveRunResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field);

}  // namespace cv
