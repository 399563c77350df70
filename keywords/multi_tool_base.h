// Which tool a stored results file belongs to.
#pragma once

#include <string>

#include "runtime/records/list_types.h"

namespace cv {

// The file is a results file of `tool` (its head carries the tool's format
// number and a list type of that tool), or a batch archive of saved lists
// holding at least one entry.
bool IsStoredFileForTool(const std::u16string& fname, tool_type tool);

// Writes "quit multi_tool_base, " to the debug log when it is kept.
void MultiToolBaseStop();

}  // namespace cv
