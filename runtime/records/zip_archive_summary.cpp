/*
 * Reads a zip archive's entry count and raw comment into a summary, and installs or removes that
 * reader as ZipArchiveSummaryProc.
 */
#include "runtime/records/zip_archive_summary.h"

#include "platform/zip/ZipArchive.h"

namespace cv {

bool ZipArchiveSummary(const std::u16string& filename, TZipArchiveSummary& summary) {
    try {
        TZipArchive archive(filename, zmRead);
        const int64_t count = archive.EntryCount();
        std::string comment = archive.RawComment();
        // Both values are read before summary is touched, so a read that throws leaves it
        // unchanged.
        summary.entry_count = count;
        summary.comment = std::move(comment);
        return true;
    } catch (const EZipError&) {
        return false;
    }
}

void InstallZipArchiveSummary() { ZipArchiveSummaryProc = ZipArchiveSummary; }

void UninstallZipArchiveSummary() { ZipArchiveSummaryProc = nullptr; }

}  // namespace cv
