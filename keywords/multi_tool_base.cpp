/*
 * Decides whether a stored file belongs to a tool, first from its record head and then as a zip
 * batch archive, and logs leaving the tool base.
 */
#include "keywords/multi_tool_base.h"

#include "runtime/files/zip_utils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/records/stored_file_head.h"

namespace cv {

bool IsStoredFileForTool(const std::u16string& fname, tool_type tool) {
    TCVStored_File_rec rec;
    rec.filename = fname;
    if (IsACorvane32BitFileForTool(rec, tool) && ToolTypeFromListType(rec.ListType) == tool) return true;
    // The head check alone is not enough: the head's list type must map back to the same tool,
    // else the zip test decides.
    if (!IsAZipFile(fname)) return false;
    TCVStored_File_rec zip;
    zip.filename = fname;
    return IsABatchZipFileForListType(zip);
}

void MultiToolBaseStop() {
    if (keeping_log) AddToLogFile(u"quit multi_tool_base, ");
}

}  // namespace cv
