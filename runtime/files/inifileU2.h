// Unit inifileU2: the suite's settings ini file.
//
// TMyMemIniFile is the in-memory ini file (TMemIniFile) with the suite's own
// choices: the file is written as UTF-16 LE with its byte-order mark,
// Booleans are stored as the words "YES" and "NO", and the file can be copied
// to a ".BAK" backup before it is changed. Reading still recognises every
// byte-order mark, and a file without one is read in the default 8-bit code
// page.
#pragma once

#include <string>
#include <string_view>

#include "platform/vcl/IniFiles.h"

namespace cv {

// The two Boolean words, "YES" and "NO"; cleared when the unit finishes.
extern std::u16string ident_YES;
extern std::u16string ident_NO;

class TMyMemIniFile : public TMemIniFile {
public:
    // Reads the file when it exists; UpdateFile writes UTF-16 LE with FF FE.
    explicit TMyMemIniFile(std::u16string file_name);

    // These two replace the inherited "1"/"0" forms for calls made on a
    // TMyMemIniFile (they are not virtual: through a TCustomIniFile the
    // inherited forms are used).
    //
    // Only the first character of the stored value counts, case-sensitively.
    // With default true the value is read with "YES" as its default and is
    // true when it begins with an upper-case 'Y'; with default false it is
    // read with "NO" as its default and is false when it begins with an
    // upper-case 'N'. So an empty value reads as the opposite of the default.
    bool ReadBool(std::u16string_view section, std::u16string_view ident,
                  bool default_value) const;
    // Writes ident_YES or ident_NO.
    void WriteBool(std::u16string_view section, std::u16string_view ident, bool value);

    // When the file name is not empty and names an existing file, copies that
    // file (as it is on disk) to the same name with the extension ".BAK",
    // replacing an older copy; the copy goes through a temporary file, so a
    // failed copy leaves the older one. Answers whether it copied; nothing is
    // created otherwise.
    bool SaveABackup() const;
};

// Start-up: sets ident_YES and ident_NO.
void inifileU2_initialization();
// Shut-down: clears ident_YES and ident_NO.
void inifileU2_finalization();

}  // namespace cv
