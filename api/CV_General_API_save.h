// The save shared by SaveWordList, SaveDadezidance and SaveKeyWordList.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/cv7_api.h"

namespace cv {

class TCorvaneholder;
class TCVFileDetails;
class T_WholeWordlistHolder;

// A file the runs read, and what it is to them ("the search-word file").
struct TFileRead {
    std::u16string name;
    std::u16string role;
};

// The files the runs read or the settings name as inputs, besides the texts:
// the word lists read (APIWordListsRead), the search-word file, the settings
// file, the tag files and the lemma, match, stop and relation lists the
// settings name for any tool.
std::vector<TFileRead> FilesReadBesidesTexts();

// The inputs of a run by what they are on disk (device and inode), so that a
// name the run would write can be told to be one of them whatever its
// spelling: its texts, then FilesReadBesidesTexts. An input that cannot be
// looked up (missing, in a zip) is none.
class TTextsOfTheRun {
public:
    // None yet.
    TTextsOfTheRun() = default;
    explicit TTextsOfTheRun(TCVFileDetails& files);
    // One more input of the run, under name; role "" counts it as a text.
    void Add(const std::u16string& name, std::u16string_view role = {});
    // The texts chosen for any tool (its list of files to process), each as
    // "one of the texts to process".
    void AddTextsChosen();
    // The input that path names, or null when it names none.
    const TFileRead* InputAt(std::u16string_view path) const;
    // The full name of the input that path names, or "" when it names none.
    std::u16string TextAt(std::u16string_view path) const;

private:
    std::map<std::pair<uint64_t, uint64_t>, TFileRead> texts_;
};

// Before anything is read: posts "not run: <what> would be written over
// <text>" (over "it" when written_for is that text; "<path>, <role>" for an
// input that is no text, as "..., the settings file") when output names one
// of the inputs, and answers false; true when it names none.
bool SparesTheTexts(const TTextsOfTheRun& texts, std::u16string_view output, std::u16string_view what,
                    std::u16string_view written_for = {});

// Checked ahead of reading anything, for an output that is replaced by a
// rename or removed (not written through SaveThroughTemporaryFile): posts "not run:
// <what> would be written over <output>, a named pipe" (a device, a socket,
// a folder) and answers false when something other than a plain file or a
// link stands there; true otherwise.
bool SparesNoPlainFile(const std::u16string& output, std::u16string_view what);

// What is wrong with a saved word list given as an input, or "" when it reads
// as one: "no such file", "a folder", "a pipe" (one without a name), "a named
// pipe", "a socket", "a device", "empty", "not a word list" (another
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

// The folder a save of name writes into: that of the file it replaces
// (FileASaveReplaces), so that a link into a missing folder has its folder
// made as a plain name has; name's own folder when the link cannot be
// followed; none (empty) when name leads to a descriptor, which the save
// writes through or refuses.
std::filesystem::path FolderASaveWrites(const std::u16string& name);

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
// words' study list", "the search-word file", "the settings file", ...): a
// text of any tool's list of files to process or one of
// FilesReadBesidesTexts, by device and inode; "" when none.
std::u16string RunInputAt(std::u16string_view path);

// The name a save export writes for name: a device, a named pipe, a socket
// or what else SavedUnderTheNameGiven answers true for as given; else a
// text save's name with its extension changed to ".txt", a results file's
// the holder's (SavedFileNameFor: the extension added when it has none).
std::u16string NameASaveWrites(TCorvaneholder& holder, const std::u16string& name, bool as_text);

// SaveHolderResult for the save exports, to the name the save really writes
// (NameASaveWrites), after checking it against the runs' inputs: over one
// it posts "not saved: <name> is <input>" (or "<name> goes to <written>,
// <input>") and answers false without writing.
bool SaveRunResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field);

}  // namespace cv
