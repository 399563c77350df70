// Form-state files: the states of a form's input controls (check marks,
// chosen items, typed text, numbers, dates, list contents, file histories)
// kept in a small ini file per form, so a dialog reopens as the user left it.
//
// The file: UTF-16 LE with a byte-order mark, CR LF line ends; four header
// lines and an empty line, then one section per named control (the
// component's name), in the order written. Booleans are 1/0, dates the short
// date of UserDefaultFormatSettings, paths on the program's drive root begin
// with "app_drive$". A string list is a multi-string section: entry N under
// "[vN]" (or "[cN]" for a checked item), then "i" = the selected index last.
//
// Password edits are stored in the digits form of PwdToNumStr ("abc" becomes
// "97,98,99,"). That is a reversible encoding kept because stored files use
// it; it protects nothing: anyone who can read the file can read the
// password. Password texts are never logged.
//
// The program's drive root ("app_drive$") is the mount point of the file
// system that holds the program, with a trailing "/".
//
// SaveIni replaces only the sections of the form's own components and keeps
// every other section of the file, so forms (or a host program's own ini
// file) sharing one file name never wipe each other. ReadIni never lets a
// damaged file stop a form from showing: a file that cannot be read, or a
// value that does not convert, leaves the controls as they are (logged).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/StringLists.h"

namespace cv {

// Switches of the host program (all false at start): list boxes and
// check-list boxes take part; check marks are kept through "[c" keys; memos
// take part.
extern bool MEMINI_include_Listboxes;
extern bool MEMINI_include_checklistbox_checkeds;
extern bool MEMINI_include_Memos;

// The in-memory ini file of form-state files (UTF-16 LE with mark).
class TMyIniFile : public TMemIniFile {
public:
    explicit TMyIniFile(std::u16string file_name);

    // The list's contents are replaced by the section's entries; the final
    // "i=<integer>" line is dropped; with MEMINI_include_checklistbox_checkeds
    // an entry whose key begins with "[c" gets the object 1.
    void ReadMultiString(std::u16string_view section, TStrings& strings) const;
    // Empties the section (keeping its place among the others), then writes
    // the first min(max_count, count) entries.
    void WriteMultiString(std::u16string_view section, const TStrings& strings);
    void WriteMultiString(std::u16string_view section, const TStrings& strings,
                          int32_t max_count);
    // One entry under "[v<index>]", or "[c<index>]" when the switch is on and
    // the entry has an object (a check mark).
    void WriteOneString(std::u16string_view section, std::u16string_view text, bool has_object,
                        int32_t index);
    // "r.g.b" (each part a whole number, taken modulo 256), or a colour
    // identifier or integer ("$" hexadecimal allowed), "#" in front ignored. A
    // value that does not convert (a negative part too) gives default_colour
    // and is logged.
    TColor ReadColor(std::u16string_view section, std::u16string_view ident,
                     TColor default_colour) const;
    void WriteColor(std::u16string_view section, std::u16string_view ident, TColor colour);
    // The file's bytes: the header lines, an empty line, then the sections
    // (UpdateFile writes them through a temporary file).
    void SaveToStream(TStream& stream) const override;

private:
    // The file's lines before its first section other than the header lines
    // (a host program's own notes), written back after the header.
    std::vector<std::u16string> preamble_;
};

// The four header lines of every form-state file.
inline constexpr std::u16string_view kIniHeaderLines[4] = {
    u"Automatically generated file. CAREFUL!!!",
    u"A program from Quenwick created this settings file.",
    u"; Delete it if you want.",
    u"; Modify it at your own risk!",
};

// The program's drive root: the mount point holding the program, with "/".
std::u16string ProgramDriveRoot();
// The stored path back to a real one (see the file's rules above).
std::u16string PathFromIni(std::u16string_view text, bool is_file);
// A path on the program's drive root (on the program's file system, not on
// a mount below it) stored as "app_drive$" + the rest.
std::u16string PathToIni(std::u16string_view text);

// The program's file name with ".ini"; with in_my_documents, only its file
// name inside the suite's My Documents folder.
std::u16string IniNameInFolder(bool in_my_documents);

// Restores the controls the form owns from the file, when the name is not
// empty and the file exists. Never throws: a damaged file is logged and
// leaves the form as it is.
void ReadIni(TComponent* form, std::u16string_view file_name);
void ReadIni(TComponent* form, const char16_t* file_name);
void ReadIni(TComponent* form);                        // the program's name, ".ini"
void ReadIni(TComponent* form, bool in_my_documents);  // IniNameInFolder
// Writes the controls the form owns to the file (its other sections kept).
// Nothing is done for a name whose folder part is two characters or fewer.
// A folder that cannot be made or a file that cannot be written throws.
void SaveIni(TComponent* form, std::u16string_view file_name);
void SaveIni(TComponent* form, const char16_t* file_name);
void SaveIni(TComponent* form);
void SaveIni(TComponent* form, bool in_my_documents);

// The walk over the components a component owns, reading or saving.
void ReadOrSaveComponents(TComponent* component, TMyIniFile& ini, bool reading);

}  // namespace cv
