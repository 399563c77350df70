// File and folder services: folder-relative file names stored with
// placeholders, existence and attribute tests, file dates, sizes and
// checksums, insertion of text into a file, copies with a backup or with the
// date, clean-up of folders, lists of files, drive queries and the guarded
// bulk deletion of the files of one kind.
//
// Names on this platform
// - Names inside the system use "/". A name has a drive part only when it is a
//   stored Windows name: "X:" (a letter and a colon) or a network name
//   beginning with two backslashes ("\\server\share"). The drive part of a
//   name of this platform is empty: "/data/b.txt" is on the drive "" and its
//   rest is "/data/b.txt". A relative name has no drive at all.
// - Stored names written with "\" are read: after "$userdir" or "$user_drive",
//   a rest whose first delimiter is "\" is in the stored Windows form; when the
//   folder it is expanded against is a name of this platform, its "\" become
//   "/", except the "\" that follows the first ".zip" (the separator between an
//   archive's name and the name of a text inside it, which stays "\"). A rest
//   whose first delimiter is "/" is taken as it is ("a.zip/b.txt" names a text
//   in an archive too; the archive readers accept "/" there). Against a
//   Windows folder the rest is kept as stored.
// - A stored Windows name with a drive letter and no placeholder is kept as
//   stored (it names nothing here, so a listed text of that name has moved).
// - Names are compared exactly (this platform's file names are case
//   sensitive); only drive letters are compared ignoring case.
// - There is one root and no network drives: NumberOfDrives counts the root
//   reported as drive C (see WinGenOk), AllNetworkDrives is empty,
//   DriveWithMostFreeSpace answers "/", VolumeID and NetworkVolume "[]".
// - A read-only file or folder is one without any write permission bit, or
//   one this process may not write (access(W_OK) fails). Hidden entries are
//   those whose names begin with "."; anything that is not a regular file or
//   folder (devices, pipes, sockets) counts as a system file.
//
// Sizes are 64-bit throughout; this unit stores none in a 32-bit field.
//
// Questions (delete a file, delete all files of a kind) go through
// MessageBox (platform/win/Prompts.h) with the refusing button as the default
// (MB_DEFBUTTON2): without a host that answers, they are refused and nothing
// is deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/basic_types.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

// An operating-system call failed; carries the error number (errno).
class EOSError : public Exception {
public:
    EOSError(int error_code, std::u16string message)
        : Exception(std::move(message)), ErrorCode(error_code) {}
    int ErrorCode;
};

// ---- placeholders ----
// "$userdir", "$user_drive" and "$SAME_FILE" while the unit runs; cleared when
// it finishes. The routines below never read these globals.
extern std::u16string& user_dir_const;
extern std::u16string& user_drive_const;
extern std::u16string& same_file_const;

// The name with the extension of its last component replaced by `extension`
// (added when it has none), as Delphi's ChangeFileExt.
std::u16string ChangedFileExt(std::u16string_view name, std::u16string_view extension);

// The user's home folder with a trailing "/": $HOME, else the home folder of
// the password database, else "/". The folder "$userdir" stands for in the
// user's settings.
std::u16string UserHomeFolder();
// Makes UserHomeFolder answer `folder` (a trailing "/" is added); an empty
// name restores the real one.
void SetUserHomeFolderForTests(const std::u16string& folder);

// The stored name with its placeholder expanded against `folder`:
// - "$userdir": the folder with a trailing delimiter followed by the rest of
//   the name after the placeholder and its delimiter; whatever comes before
//   the placeholder is dropped. A rest that climbs above the folder ("..")
//   is not expanded: the name is answered as stored.
// - "$user_drive": the folder's drive followed by the rest, with a delimiter
//   between them when the rest does not begin with one ("$user_drive\data\b"
//   is "/data/b" against a folder of this platform).
// - anything else: the name as stored.
// An empty folder expands nothing.
std::u16string ConvertedFilenameFromUserDirFName(std::u16string_view folder,
                                                 std::u16string_view stored);
// to_placeholder false: ConvertedFilenameFromUserDirFName. True: the name as
// stored relative to the folder (a trailing delimiter is added to it first):
// unchanged when the two are not on the same drive (or either has none);
// "$userdir" followed by the name from the folder's delimiter on when the name
// lies below the folder; otherwise "$user_drive" followed by the name without
// its drive (the folder itself, and names that climb out of it with "..",
// take this form). An empty name stays empty.
std::u16string ConvertedUserFolderInFilename(std::u16string_view folder, std::u16string_view name,
                                             bool to_placeholder);
// The same with the folder of the running program's file as the folder.
std::u16string ConvertedAppFolderInFilename(std::u16string_view name, bool to_placeholder);
// to_placeholder true: the name's drive replaced by "$user_drive" when it is
// the drive of the running program's file (ignoring case). False: a leading
// "$user_drive" (exact case) replaced by that drive, as in the expansion above.
std::u16string ConvertedFilenameIfUserDrive(std::u16string_view name, bool to_placeholder);
// Converts every line with ConvertedAppFolderInFilename and replaces the
// lines that change.
void CheckUserDirConstFolder(TStrings& list, bool to_placeholder);

// ---- tests, dates and sizes ----
// The name is an existing entry that is not a folder. When the name is a
// network (UNC) name, one beginning with "\\", and check_unc is false:
// unc_default, without looking. Never raises.
bool DriveAndFileExist(std::u16string_view name, bool check_unc = true, bool unc_default = false);
// The name is an existing folder; the same rule for network names.
bool DriveAndFolderExist(std::u16string_view name, bool check_unc = true, bool unc_default = false);
// fs_unknown for a network name not checked; fs_exists when DriveAndFileExist;
// else fs_moved.
TCVFilestatus GetFileStatusOfAFile(std::u16string_view name, bool check_unc);
// Size in bytes; 0 for a folder; -1 when nothing of that name exists.
int64_t FileSize(std::u16string_view name);
// The last-write time of a file as a local date-time; 0 for a folder or
// when nothing of that name exists.
TDateTime FileLastWriteTime(std::u16string_view name);
// The sum, modulo 2^32, of the file's 32-bit little-endian words (trailing 1 to
// 3 bytes ignored); 0 when the file does not exist. Read in blocks. A file that
// exists but cannot be read raises EFOpenError or EReadError.
uint32_t CheckSumOfAFile(std::u16string_view name);
// The first entry matching the name (which may hold "*" and "?" in its file
// name part) is read-only.
bool ReadOnlyFileW(std::u16string_view name);
// The name is an existing folder that is read-only.
bool ReadOnlyFolderW(std::u16string_view name);
// A new file of a unique name can be created in the folder (it is removed at
// once).
bool IsDirectoryWriteable(std::u16string_view folder);
// The folder holds no entry whose name begins with a character other than ".";
// true for a folder that does not exist, false for one that cannot be read.
bool FolderIsEmpty(std::u16string_view folder);
// Both names are non-empty and their folders are the same folder: the same
// folder on disk, or the same full name when either does not exist.
bool FolderProposedIsOriginalFolder(std::u16string_view a, std::u16string_view b);
// Sets the file's last-write time to noon (local time) of the date. False for
// an invalid date (1 <= day <= 31, 1 <= month <= 12, 1980 <= year <= 2106, and
// the date must exist) or when the time cannot be set.
bool SetFileDate(std::u16string_view name, const TYearMonthDay& date);
bool SetFileDate(std::u16string_view name, int32_t day, int32_t month, int32_t year);
// False unless all three are integers.
bool SetFileDate(std::u16string_view name, const std::u16string& day, const std::u16string& month,
                 const std::u16string& year);
// "dd?mm?yyyy": exactly 10 characters; the separators are not examined.
bool SetFileDate(std::u16string_view name, std::u16string_view date);
// Sets the destination's last-write time to the source's. False unless both
// files exist, or when the time cannot be set.
bool CopyDateOfFile(std::u16string_view source, std::u16string_view destination);
// Copies the source over the destination (see the copy rules below) and gives
// it the source's last-write time. False unless the source exists and both
// steps succeed.
bool CopyFileRetainingDate(std::u16string_view source, std::u16string_view destination);
// Copies the file to the same name with the extension ".bak" (replacing an
// older backup); failures are ignored.
void CopyAFileWithBackup(std::u16string_view name);
//
// Copies (CopyFileRetainingDate, CopyAFileWithBackup, the moves of
// DeleteAllFilesOn) write a temporary file beside the destination and rename it
// over the destination, so a failed copy leaves the destination as it was; the
// copy keeps the source's permissions and last-write time. Copying a file onto
// itself fails.

// Inserts text into a file at a point of its text and changes nothing else:
// the file keeps its encoding, byte-order mark, line ends and final line
// break (or its lack of one), and the text is put in encoded as the file is.
// - The encoding is found as the text readers find it (FileBufferType,
//   thorough): UTF-16 LE or BE (with or without their mark), UTF-8 (marked, or
//   well-formed with a multi-byte character), else the default 8-bit code
//   page (GetACP). An archive or word-processor document is refused.
// - The A and W forms differ only for an empty file, which has no encoding
//   yet: the A form writes the text in the default 8-bit code page, the W form
//   as UTF-16 LE after its byte-order mark. Positions mean the same in both.
// - InsertIntoFileA/W: position is 1-based in UTF-16 units of the file's text
//   as it is decoded (after the mark, line ends as the file has them); below 1
//   inserts at the start, past the end appends after the last byte.
// - InsertIntoFileAtByteA/W: offset is 0-based in bytes from the end of the
//   mark; below 0 inserts at the start, at or past the end appends.
// - With make_backup the file is first copied to the name with the extension
//   ".bak"; the file is then written through a temporary file beside it, which
//   replaces it, keeping its permissions.
// False, with the file unchanged, when the file is no text,
// the point falls inside a character (a surrogate pair, a multi-byte
// sequence, an odd byte of UTF-16), the file's encoding cannot hold every
// character of the text, the backup cannot be made or saving fails. A file
// that cannot be loaded raises (EFOpenError).
bool InsertIntoFileA(std::u16string_view name, std::u16string_view text, bool make_backup,
                     int32_t position);
bool InsertIntoFileW(std::u16string_view name, std::u16string_view text, bool make_backup,
                     int32_t position);
bool InsertIntoFileAtByteA(std::u16string_view name, std::u16string_view text, bool make_backup,
                           int64_t offset);
bool InsertIntoFileAtByteW(std::u16string_view name, std::u16string_view text, bool make_backup,
                           int64_t offset);
// The encoding of a file's n bytes as the insertions find it (see above):
// its code page (CP_UTF16LE, CP_UTF16BE, CP_UTF8 or the default 8-bit page)
// and the length of its byte-order mark. False for a file that is no text.
bool TextEncodingOfFileBytes(const uint8_t* p, size_t n, bool wide, UINT& code_page, size_t& mark_bytes);
// Writes the file anew as the n bytes at p with the `removed` bytes at
// `offset` replaced by `inserted`, through a temporary file beside it that
// replaces it, keeping its permissions. False, with the file unchanged, when
// the range lies outside the bytes or saving fails. The one writer of the
// in-place changes to users' texts.
bool SpliceFileBytes(std::u16string_view name, const uint8_t* p, size_t n, size_t offset, size_t removed,
                     std::string_view inserted);

// ---- names and lists ----
// The full name: absolute and without "." and ".." components; a trailing "/"
// is kept. This platform has no short names, so no component changes.
std::u16string GetLongPathNameW(std::u16string_view name);
// The name's folder relative to the base folder: the characters of the name's
// folder after the base with a trailing delimiter ("/a/b/c/x" against "/a" is
// "b/c/"); empty when the name's folder is not below the base or the result
// would be one character.
std::u16string NewSubFolderFrom(std::u16string_view name, std::u16string_view base);
// The number of "/" in the name.
int32_t PathDelimiterCount(std::u16string_view name);
// The characters before the x-th "/"; empty when there are fewer (or x < 1).
std::u16string NameUpToXPathDelimiters(std::u16string_view name, int32_t x);
// The name with every "." removed.
std::u16string RemoveDotsFromFilename(std::u16string_view name);
// The file name alone (after the last "/" or "\"), without any of the
// characters \ / : | < > ^ + = ? [ ] " * and those below U+0020.
std::u16string CleanedUpFilename(std::u16string_view name);
// The name in double quotes when it is not empty and the file exists; else the
// name.
std::u16string FormattedFNAsParameter(std::u16string_view name);
// The text between the first "(" and the first ")" when the ")" comes after
// the "("; otherwise the whole text; trimmed; "*.*" when empty.
std::u16string FileFilterWithinFilterText(std::u16string_view filter);

// Masks: "*" any run, "?" one character, letters matched ignoring case; "*.*"
// and "*" match every name; a mask ending in "." matches the names without
// a "." ("*." matches the names without an extension).
// A new list of the full names of the files matching folder + "/" + mask (the
// mask may begin with a relative folder: "sub/*.txt"), in code-unit order of
// their names. Hidden entries, folders and system files are left out.
// MyYieldProcess is called once per listed file.
std::unique_ptr<TStringList> ListOfAllFilesIn(std::u16string_view folder, std::u16string_view mask);
// The same for the name with its extension replaced by the pattern
// ("/a/b.txt" with ".*" lists "/a/b.*"); the name itself (compared exactly) is
// left out unless include_self.
std::unique_ptr<TStringList> ListOfAllFilesMatchingExt(std::u16string_view name,
                                                       std::u16string_view extension_pattern,
                                                       bool include_self);
// Sorts in place. By name: the file-name parts compared ignoring case, equal
// ones by their full names ignoring case; A to Z when ascending. By date: the
// last-access times; the oldest first when ascending, else the most recent.
void SortListOfFiles(TStringList& list, bool by_date, bool ascending);

// True when the file does not exist. Otherwise asks "Delete %s?" (OK / Cancel,
// Cancel the default); after OK answers whether the file was deleted.
bool OKToDeleteFile(std::u16string_view name);
// Removes the folder when it exists and FolderIsEmpty; false only when that
// removal fails. The removal never deletes anything inside: a folder that
// holds only hidden entries stays, and the answer is false.
bool RemovedEmptyFolder(std::u16string_view folder);
// Removes every empty folder at and below the folder, deepest first, so that a
// folder holding only empty folders goes too. Hidden folders and symbolic
// links to folders are not entered. MyYieldProcess is called after each
// folder looked at (the start folder twice).
void RemoveAllEmptyFolders(std::u16string_view folder);

// Deletes, or moves to destination_folder, the files of one kind in the
// folder (and, with include_subfolders, in every folder below it), after
// asking. Answers the number of files deleted or moved.
// - extension: "txt" or ".txt" selects "*.txt"; one beginning with "/" or "\"
//   is a relative folder with a mask ("/sub/*.txt"), looked for in each folder.
// - Refused with a "No Way!" box (answer 0): an empty folder name, the root,
//   a folder directly below the root ("/home", "/tmp") and the user's home
//   folder, symbolic links resolved.
// - Hidden entries, system files, hidden folders and symbolic links to folders
//   are passed over.
// - Asks "File(s) already found there." with "Delete the one %s file in %s?"
//   or "Delete all %d %s files in %s?" (OK / Cancel, Cancel the default);
//   nothing is asked, and the answer is 0, when no file matches.
// - move: each file is copied to the destination folder under its own name
//   (replacing a file of that name there) and deleted only once the copy has
//   been read back equal to it; a file whose copy or deletion fails, or whose
//   name an earlier file of this operation has taken at the destination, is
//   passed over, kept and not counted.
// - Without move a file that cannot be deleted raises EOSError, ending the
//   operation.
// - remove_empty_folders: afterwards each folder below the start folder (for
//   a relative-folder extension, that folder inside each of them) is removed
//   when it is empty (RemovedEmptyFolder).
int32_t DeleteAllFilesOn(std::u16string_view folder, std::u16string_view extension,
                         std::u16string_view destination_folder, bool move, bool include_subfolders,
                         bool remove_empty_folders);
// No destination, no move, with sub-folders, removing empty folders.
int32_t DeleteAllFilesOn(std::u16string_view folder, std::u16string_view extension);

// ---- drives ----
int32_t NumberOfDrives();
std::u16string AllNetworkDrives();
std::u16string DriveWithMostFreeSpace();
std::u16string VolumeID(char16_t letter);
std::u16string NetworkVolume(char16_t letter);

// Start-up: sets the placeholder globals.
void file_utils_initialization();
// Shut-down: logs "quit file_utils, " when the log is on and clears them.
void file_utils_finalization();

}  // namespace cv
