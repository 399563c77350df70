// Unit zip_utils: names of texts inside zip archives, and pulling one text out
// of an archive.
//
// Composite names. A text inside an archive is named by the archive's file
// name, a backslash and the entry's name inside the archive:
// "/corpus/texts.zip\sub/a.txt" (or, as stored by older versions,
// "C:\corpus\texts.zip\sub\a.txt"). The separator is the first ".zip\" or
// ".zip/" in the lower-cased name, whichever comes first (a "/" is accepted
// when reading; names are written with "\"); when there is none, the extra
// separator given (usually global_current_zip_ext_slash). Entry names are
// matched inside the archive ignoring case, with "\" and "/" alike.
//
// Archive file names stored with "\" delimiters or a drive letter (such as
// "D:\x\a.zip") are opened as this platform's paths: the drive letter names
// the one root and "\" is read as "/". The name routines themselves return
// the parts as given.
//
// Texts. An entry's bytes are decoded as any text of undeclared encoding
// (DecodeUndeclaredText of file_utils: byte-order mark, UTF-16, UTF-8, else
// the default 8-bit code page). An entry whose declared size is above
// max_zip_text_entry_bytes is not extracted (EZipError). Errors of the
// archive (missing or damaged archive, missing entry) raise EZipError; errors
// of writing the temporary file raise EStreamError.
//
// Temporary files. OpenedAZipFileToTempDir writes into a private folder
// (mode 0700) made once per process under my_temp_path (or the platform's
// temporary folder while my_temp_path is empty), and names each file anew, so
// no two calls, runs or users share a file. The caller deletes the file; the
// folder and whatever is left in it are removed by zip_utils_finalization.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

class TZipArchive;  // platform/zip/ZipArchive.h

// A second separator (an archive extension followed by a backslash) accepted
// besides ".zip\"; empty at start and cleared when the unit finishes.
extern std::u16string global_current_zip_ext_slash;

// The largest entry, in bytes as declared by the archive, whose text is
// extracted (1 GiB).
extern int64_t max_zip_text_entry_bytes;

// The bytes of entry `index` of an open archive; an entry declared larger
// than max_zip_text_entry_bytes raises EZipError without being extracted.
std::string ExtractedEntryWithinLimit(TZipArchive& zip, int64_t index);

// The first four characters of the file's extension (with its dot) are ".zip"
// ignoring case: ".zip", ".ZIP" and ".zip12" qualify.
bool IsAZipFile(std::u16string_view name);
// The number after the first four characters of the extension (".zip12" gives
// 12), when the extension is longer than 4 characters and the rest is all
// decimal digits and fits 32 bits; otherwise -1.
int32_t ZipFilePlusNumber(std::u16string_view name);

// False when a file of that name exists; otherwise true when the lower-cased
// name holds ".zip\" or ".zip/", or extra is not empty and the lower-cased
// name holds extra (as given).
bool IsWithinAZipFile(std::u16string_view name, std::u16string_view extra = {});
// The parts of a composite name before and after its separator (see above;
// with extra, the separator is the last character of extra's first
// occurrence in the name as given). Both are empty when there is no separator.
std::u16string ZipFileFullFileName(std::u16string_view name, std::u16string_view extra = {});
std::u16string ZipFileWantedFileNameWithin(std::u16string_view name, std::u16string_view extra = {});

// The text of entry k (1-based, archive order) of the archive.
std::u16string ContentsOfFileWithinZipFile(const std::u16string& archive, int32_t k);
// The text of the entry a composite name names (split with
// global_current_zip_ext_slash as the extra separator). A name without a
// separator, or an entry the archive lacks, raises EZipError.
std::u16string ContentsOfFileWithinZipFile(const std::u16string& composite);

// Opens the archive and, when 1 <= k <= its entry count, writes the text of
// entry k to a new temporary file as a list of lines: UTF-16 LE with FF FE,
// every line ending with CR LF. Answers the file's name in every case; for k
// out of range no file is made under that name. The caller deletes the file.
std::u16string OpenedAZipFileToTempDir(const std::u16string& archive, int32_t k);

// Shut-down: removes the private temporary folder with its files and clears
// global_current_zip_ext_slash.
void zip_utils_finalization();

}  // namespace cv
