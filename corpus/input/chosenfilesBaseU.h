// Unit chosenfilesBaseU: the list of texts one tool processes in a run, with
// the file-level operations a tool needs: the tool's temporary chosen-texts
// file that the other tools of the suite read, plain-text lists of file
// names, printing and the display forms of a text's values; and the walk
// through a text's jump-to positions.
//
// Files are written through a temporary file beside the target that then
// replaces it, so no reader ever meets a half-written list.
//
// Plain-text lists, read: one entry per line, blank lines skipped; a line may
// hold several fields separated by tabs; a field naming an existing file is
// the text to add, any other field a date typed by a user, which carries
// over to later lines without one. The file's encoding is found from its
// bytes (file_utils_textfiles.h). Written: the full name of every text, one
// per line, UTF-16 LE with its mark.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/input/shared_chosen_files.h"
#include "runtime/records/list_types.h"

namespace cv {

class TFont;

enum TVLFileReadMode : uint8_t {
    tvl_failed,     // nothing read
    tvl_CV_Format,  // a saved chosen-texts file was read
    tvl_txt,        // a plain-text list gave at least one text
};

inline constexpr char16_t kChosenTextsExtension[] = u".chosen_texts";

class TCVFileDetails : public TSharedChosenFilesClass {
public:
    TCVFileDetails(bool ARestrictTo3LetterExtensions, tool_type ATool, TNotifyEvent AOnError = nullptr);

    // Empties the list, then reads a plain-text list (extension ".txt", any
    // case) or a saved chosen-texts file.
    TVLFileReadMode ReadChosenFromFile(const std::u16string& AFilename);
    // Adds the texts a plain-text list names and a note saying how many the
    // list now holds.
    TVLFileReadMode ReadChosenFromPlainTextFile(const std::u16string& AFilename);
    bool LoadedChosenFromTempFile();
    // my_temp_path + the tool's name + ".chosen_texts".
    std::u16string TempFilename() const;
    // The stream, through a temporary file; errors creating or renaming the
    // file pass to the caller.
    bool SaveAllChosenToFile(const std::u16string& AFilename);
    bool SavedToTempFile();
    bool WriteAllChosenToFileAsPlainText(const std::u16string& AFilename);
    // On the installed printer (Printers.h); nothing without one.
    void Print(const TFont& AFont, tool_type ATool);

    // "?" for the empty set, else A (8-bit), 8 (UTF-8), UB (UTF-16 BE),
    // U (UTF-16 LE), D (a word-processor document), Z (zip).
    static std::u16string KindAsString(TFileContentsSet aKind);
    // With the user's thousands separators.
    static std::u16string SizeAsString(int64_t ASize);
    // "??" for 0 or less.
    static std::u16string WordsAsString(int32_t aWords);
    static std::u16string WantedAsString(TFileWantedType aWanted);
    static std::u16string FormatJulianDateAsString(double aDate, TTimeLinePlotbase basis);
};

// The first jump-to position of the text (at least 1); 0 when it has none.
int32_t FirstJumpToPosition(const TChosenFileDetailsFullRec& details);
// Drops the first position from the text's own list and answers the next
// one (0 when none is left).
int32_t NextJumpToPosition(const TChosenFileDetailsFullRec& details);

// Shut-down: logs "quit chosenfilesBaseU, " when the debug log is on.
void chosenfilesBaseU_finalization();

}  // namespace cv
