/*
 * Identifies stored files by their opening bytes. Each test resets the record's ListType, reads
 * only a fixed-size head through ReadFileHead, and compares the head's format number with
 * CurrentSignature and its text with the rows of list_signature32 or list_signature_old; the index
 * of the matching row becomes the list kind. DiskSignatureISOKForToolAndList writes or checks the
 * same 57-byte head on an open stream. The batch-archive test reads nothing itself and depends on
 * ZipArchiveSummaryProc, which stays null until another layer assigns it.
 */
#include "runtime/records/stored_file_head.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"

namespace cv {

// Indexed by list_type: a kind's row is what writing stores in type_of_data and what reading must
// match exactly.
const std::string_view list_signature32[kListTypeCount] = {
    "Word List32",
    "Key Word List32",
    "KeyWords Database32",
    "Detailed Consistency Relations List32",
    "Detailed Consistency List32",
    "Collocate List32",
    "KeyWords as WordList32",
    "KWDBase as WordList32",
    "Associates as WordList32",
    "Clumps as WordList32",
    "Dadezidance32",
    "KeyWords Plot32",
    "Dadezidance Plot32",
    "Dadezidance Cluster List32",
    "Dadezidance Pattern List32",
    "Associate List32",
    "Clump List32",
    "Filename List32",
    "Link List32",
    "Statistics List32",
    "Timeline List32",
    "Aligner List32",
    " Text List32",
    "Wordlist Index List32",
    "KeyWords ClusterList32",
    "",
    "Notes",
    "source text",
    "Mutual Information List32",
    "Viewer List32",
    "CVConcGram List32",
    "Markup List32",
    "Section List32",
    "CharGram List32",
    "spare10",
    "lt_boll",
    "lt_boll2",
    "lt_boll3",
    "ly_boll4",
    "lt_boll5",
    "lt_bol6",
    "lt_bol7",
    "lt_bol8",
};

// Matched against the text of the 41-byte head by IsAnOldCorvaneFile; the index of the matching
// row becomes the list kind.
const std::string_view list_signature_old[kListTypeCount] = {
    "Word Lister",
    "Key Word List",
    "KeyWords Database (v. 2)",
    "Simple Consistency List",
    "Detailed Consistency List",
    "Collocate List",
    "KeyWords as WordList",
    "KWDBase as WordList",
    "Associates as WordList",
    "Clumps as WordList",
    "Dadezidancer",
    "KeyWords Plot",
    "Dadezidance Plot",
    "Dadezidance Cluster List",
    "Dadezidance Pattern List",
    "Associate List",
    "Clump List",
    "Filename List",
    "Link List",
    "Statistics List",
    "Ratio Stats List",
    "Aligner List",
    " Text List",
    "Wordlist Index List",
};

TZipArchiveSummaryProc ZipArchiveSummaryProc = nullptr;

namespace {

// 57 bytes, fixed by the static_assert on TCheckSignature.
constexpr int64_t kHeadSize = sizeof(TCheckSignature);
constexpr int64_t kOldHeadSize = 41;

bool ValidTool(tool_type tool) { return static_cast<int>(tool) < kToolCount; }
bool ValidList(list_type list) { return static_cast<int>(list) < kListTypeCount; }

// Reads the first n bytes of a file longer than n bytes. False when the file
// is missing or not longer than n, or when reading fails; an error while
// opening an existing file passes on.
bool ReadFileHead(const std::u16string& name, void* head, int64_t n) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing path, a folder or a failed status query
    // all answer false here.
    if (!std::filesystem::is_regular_file(ToPath(name), ec)) return false;
    TFileStream stream(name, fmOpenRead | fmShareDenyNone | fmPlainFileOnly);
    try {
        // Strictly longer: a file of exactly n bytes, a head with nothing after it, also answers
        // false. Only stream errors are caught; an error while constructing the stream above
        // passes on.
        if (stream.Size() <= n) return false;
        stream.ReadBuffer(head, n);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

bool ReadHead(const TCVStored_File_rec& rec, TCheckSignature& head) {
    return ReadFileHead(rec.filename, &head, kHeadSize);
}

}  // namespace

bool DiskSignatureISOKForToolAndList(TCheckSignature& head, tool_type tool, list_type list,
                                     TStream& stream, TWriteOrRead mode) {
    if (!ValidTool(tool) || !ValidList(list)) return false;
    try {
        if (mode == writing) {
            head.signature = CurrentSignature[tool];
            head.type_of_data.Assign(list_signature32[list]);
            return stream.Write(&head, kHeadSize) == kHeadSize;
        }
        if (stream.Read(&head, kHeadSize) != kHeadSize) return false;
    } catch (const EStreamError&) {
        return false;
    }
    return head.signature == CurrentSignature[tool] && head.type_of_data == list_signature32[list];
}

list_type DiskFileType(const TCheckSignature& head) {
    // Only rows 0 to kListTypeCount - 2 are compared and the first match wins; the older
    // keywords-database text matches no row, so it is checked after the loop.
    for (int i = 0; i < kListTypeCount - 1; ++i)
        if (head.type_of_data == list_signature32[i]) return static_cast<list_type>(i);
    if (head.type_of_data == kKWDatabaseV2Signature) return lt_KW_database_list;
    return lt_none_in_use;
}

std::u16string ListSignature(list_type list) {
    if (!ValidList(list)) return std::u16string();
    std::string_view text = list_signature32[list];
    // For example "Word List32" gives "Word List", while "Notes" has no such suffix and comes back
    // unchanged.
    if (text.ends_with("32")) text.remove_suffix(2);
    return AsciiToString(text);
}

bool IsAnOldCorvaneFile(TCVStored_File_rec& rec) {
    rec.ListType = lt_none_in_use;
    uint8_t head[kOldHeadSize];
    if (!ReadFileHead(rec.filename, head, kOldHeadSize)) return false;
    // The text starts at byte 1, or at byte 2 when byte 1 is zero; it ends at
    // the first zero byte and is cut to the length in byte 0.
    const size_t start = head[1] == 0 ? 2 : 1;
    size_t end = start;
    while (end < kOldHeadSize && head[end] != 0) ++end;
    // Example: a byte 0 of 5 in front of "Word Lister" cuts the text to "Word ", which matches no
    // row; the search for a zero byte stops at the 41 bytes read.
    const std::string_view text(reinterpret_cast<const char*>(head) + start,
                                std::min<size_t>(end - start, head[0]));
    // An empty text is no head: current heads (whose second byte is zero) and
    // files that begin with a zero byte would all pass as old files.
    if (text.empty()) return false;
    for (int i = 0; i < kListTypeCount; ++i) {
        if (text == list_signature_old[i]) {
            rec.ListType = static_cast<list_type>(i);
            return true;
        }
    }
    return false;
}

bool WasACorvane32BitFile(TCVStored_File_rec& rec) {
    rec.ListType = lt_none_in_use;
    TCheckSignature head;
    if (!ValidTool(current_tool_var) || !ReadHead(rec, head)) return false;
    const int32_t current = CurrentSignature[current_tool_var];
    // Accepted range is 35 up to the running tool's number. With a current number of 40: a head of
    // 38 answers true, 40 sets ListType but answers false, 34 leaves lt_none_in_use.
    if (head.signature < 35 || head.signature > current) return false;
    rec.ListType = DiskFileType(head);
    return head.signature < current;
}

tool_type WhichToolsCorvane32BitFile(TCVStored_File_rec& rec) {
    rec.ListType = lt_none_in_use;
    TCheckSignature head;
    if (!ReadHead(rec, head)) return tt_no_tool_at_all;
    // Tools are tried in ordinal order, so when two tools share a current number the lower one is
    // reported.
    for (int t = tt_wordlist; t < tt_no_tool_at_all; ++t) {
        if (CurrentSignature[t] == head.signature) {
            rec.ListType = DiskFileType(head);
            return static_cast<tool_type>(t);
        }
    }
    return tt_no_tool_at_all;
}

bool IsACorvane32BitFileForTool(TCVStored_File_rec& rec, tool_type tool) {
    rec.ListType = lt_none_in_use;
    TCheckSignature head;
    if (!ValidTool(tool) || !ReadHead(rec, head)) return false;
    if (head.signature != CurrentSignature[tool]) return false;
    rec.ListType = DiskFileType(head);
    return true;
}

bool IsACorvane32BitFile(TCVStored_File_rec& rec) {
    return IsACorvane32BitFileForTool(rec, current_tool_var);
}

bool IsABatchZipFileForListType(TCVStored_File_rec& rec) {
    // Both outputs are reset first, so every false return, and a true one with no matching kind,
    // leaves 0 and lt_none_in_use.
    rec.Number_within_Zipfile = 0;
    rec.ListType = lt_none_in_use;
    if (!ZipArchiveSummaryProc) return false;
    TZipArchiveSummary summary;
    try {
        // Only std::exception is caught; anything else thrown by the installed procedure passes
        // on.
        if (!ZipArchiveSummaryProc(rec.filename, summary)) return false;
    } catch (const std::exception&) {
        return false;  // damaged or not a zip archive
    }
    // The batch text and every extension are ASCII, so comparing the stored
    // bytes gives what comparing the comment's UTF-16 form would.
    const std::string_view comment = summary.comment;
    // The comment must be strictly longer than kBatchFileText, so the bare text with nothing after
    // it answers false.
    if (summary.entry_count < 1 || comment.size() <= kBatchFileText.size() ||
        !comment.starts_with(kBatchFileText))
        return false;
    const std::string_view rest = comment.substr(kBatchFileText.size());
    // Each byte is widened by its unsigned value to one UTF-16 unit, so byte 0xE9 becomes U+00E9.
    const std::u16string wide_rest(reinterpret_cast<const unsigned char*>(rest.data()),
                                   reinterpret_cast<const unsigned char*>(rest.data()) + rest.size());
    for (int i = 0; i < kListTypeCount; ++i) {
        const auto list = static_cast<list_type>(i);
        if (DefaultExtFromListType(list) == wide_rest) {
            rec.ListType = list;
            rec.Number_within_Zipfile = static_cast<int32_t>(
                std::min<int64_t>(summary.entry_count, std::numeric_limits<int32_t>::max()));
            break;
        }
    }
    // True once the prefix matches, even when no kind's extension equals the rest.
    return true;
}

}  // namespace cv
