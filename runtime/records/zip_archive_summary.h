// The archive layer's side of the batch-archive test (stored_file_head.h):
// the entry count and raw comment of a zip archive, read through TZipArchive.
#pragma once

#include <string>

#include "runtime/records/stored_file_head.h"

namespace cv {

// Opens the archive read-only and fills summary with its entry count and its
// comment as stored (8-bit, undecoded). A file that is missing, damaged, not
// a zip archive or unreadable answers False and leaves summary as it was;
// only a failure to allocate passes on.
bool ZipArchiveSummary(const std::u16string& filename, TZipArchiveSummary& summary);

// Makes ZipArchiveSummary the ZipArchiveSummaryProc; the package start-up
// calls it, and tests may. Uninstall puts back nullptr (no archive layer).
void InstallZipArchiveSummary();
void UninstallZipArchiveSummary();

}  // namespace cv
