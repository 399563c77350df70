// The 57-byte head that begins every file a tool stores for itself (results
// files, stored result lists, word-list index files, the section list, the
// statistics list), the head texts of the list kinds, and the tests that tell
// what a file on disk is before anybody parses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/list_types.h"

namespace cv {

// The head text: a length byte and up to 40 8-bit characters.
using current_WT_data_list_type = TShortString<40>;

enum TWriteOrRead : uint8_t { writing, reading };

#pragma pack(push, 1)
struct TCheckSignature {
    int32_t signature = 0;    // format number of the writing tool (CurrentSignature)
    int32_t screen_res = 0;   // the writer's own values; no head test reads them
    int32_t save_height = 0;
    int32_t save_width = 0;
    current_WT_data_list_type type_of_data;  // the list kind's row of list_signature32
};
#pragma pack(pop)
static_assert(sizeof(TCheckSignature) == 57);
static_assert(offsetof(TCheckSignature, signature) == 0);
static_assert(offsetof(TCheckSignature, screen_res) == 4);
static_assert(offsetof(TCheckSignature, save_height) == 8);
static_assert(offsetof(TCheckSignature, save_width) == 12);
static_assert(offsetof(TCheckSignature, type_of_data) == 16);

// A file under test. Every test sets ListType to lt_none_in_use first and then
// to the kind it found.
struct TCVStored_File_rec {
    std::u16string filename;
    bool OldModified = false;  // not used by the tests below
    int32_t Number_within_Zipfile = 0;  // set by the batch-archive test
    list_type ListType = lt_none_in_use;
};

// The head text of each list kind, compared exactly (case and blanks count).
extern const std::string_view list_signature32[kListTypeCount];
// The head texts of the older 41-byte head; rows 24 to 42 are empty.
extern const std::string_view list_signature_old[kListTypeCount];

// An older head text of the keywords database, still recognised.
inline constexpr std::string_view kKWDatabaseV2Signature = "KeyWords Database (v. 2)32";
// A batch archive's comment: this text followed by the list kind's default extension.
inline constexpr std::string_view kBatchFileText = "Corv Batch file ";

// At the stream's position: writing sets the tool's format number and the list
// kind's head text (the other fields stay as the caller set them) and writes the
// 57 bytes; reading reads 57 bytes into head and checks both. False on a short
// write or read, a failing stream, a mismatch, or a tool or kind outside its
// enumeration. The head read stays in head in every case.
bool DiskSignatureISOKForToolAndList(TCheckSignature& head, tool_type tool, list_type list,
                                     TStream& stream, TWriteOrRead mode);

// The kind whose head text the head carries (rows 0 to 41; the last row is
// never compared); lt_KW_database_list for kKWDatabaseV2Signature; otherwise lt_none_in_use.
list_type DiskFileType(const TCheckSignature& head);

// The head text of a kind for display, without a trailing "32".
std::u16string ListSignature(list_type list);

// The file tests. Each opens the file read-only, sharing allowed, and reads only
// the head. A missing file or one too short for the head answers False
// (tt_no_tool_at_all); so does an error while reading the head. An error while
// opening an existing file (no rights) passes on.

// The file carries the older 41-byte head with a known, non-empty head text.
bool IsAnOldCorvaneFile(TCVStored_File_rec& rec);
// The file carries a 57-byte head of an older format number (35 or more, below
// the running tool's). A head of the running tool's current number answers
// False but still sets ListType.
bool WasACorvane32BitFile(TCVStored_File_rec& rec);
// The first tool (tt_wordlist to tt_tokenpool) whose current format number the
// file's head carries.
tool_type WhichToolsCorvane32BitFile(TCVStored_File_rec& rec);
// The file's head carries the tool's current format number, whatever its head
// text (an unknown text answers True with lt_none_in_use). Callers that need the
// kind to belong to the tool compare ToolTypeFromListType(rec.ListType) themselves.
bool IsACorvane32BitFileForTool(TCVStored_File_rec& rec, tool_type tool);
// IsACorvane32BitFileForTool for current_tool_var.
bool IsACorvane32BitFile(TCVStored_File_rec& rec);

// ---- zip archives ----
// The batch-archive test needs two facts about a zip archive. The archive layer
// supplies them by installing ZipArchiveSummaryProc; until it does, no file is
// a batch archive.

struct TZipArchiveSummary {
    int64_t entry_count = 0;
    std::string comment;  // the archive comment as stored (8-bit)
};
// Opens the archive read-only and fills summary. Answers False, or throws,
// when the file is missing, damaged or not a zip archive.
using TZipArchiveSummaryProc = bool (*)(const std::u16string& filename, TZipArchiveSummary& summary);
extern TZipArchiveSummaryProc ZipArchiveSummaryProc;  // nullptr: no archive layer

// The file is a zip archive written as a batch of saved lists: it holds at least
// one entry and its comment is kBatchFileText followed by at least one more
// character. When the rest is the default extension of a list kind (the first
// in ordinal order, case-sensitive), ListType is that kind and
// Number_within_Zipfile the entry count; otherwise they stay lt_none_in_use and 0.
// A file the archive layer cannot read (or no archive layer) answers False.
bool IsABatchZipFileForListType(TCVStored_File_rec& rec);

}  // namespace cv
