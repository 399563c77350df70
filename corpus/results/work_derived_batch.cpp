// Batch results: one results file per text saved into the batch folder (or
// its numbered sub-folders), then packed into batch archives.
//
// Packing adds only the results this batch recorded, never other files of the
// folder, and deletes a result only after the written archive has been read
// back and holds its bytes under its name.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_editing.h"

namespace cv {

namespace fs = std::filesystem;

namespace {

bool IsPathDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

std::u16string FilePart(const std::u16string& name) {
    size_t i = name.size();
    while (i > 0 && !IsPathDelimiter(name[i - 1])) --i;
    return name.substr(i);
}

bool EndsWithText(std::u16string_view name, std::u16string_view tail) {
    return name.size() >= tail.size() && SameTextAscii(name.substr(name.size() - tail.size()), tail);
}

bool FileThere(const std::u16string& name) {
    std::error_code ec;
    return fs::is_regular_file(ToPath(name), ec);
}

void DeleteQuietly(const std::u16string& name) {
    std::error_code ec;
    fs::remove(ToPath(name), ec);
}

std::string FileBytes(const std::u16string& name, bool& ok) {
    std::ifstream in(ToPath(name), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = !in.bad() && in.is_open();
    return bytes;
}

// One file to add: where it is, the name it is stored under, and the saved
// result it stands for (the file itself, or the result it was copied from).
struct TBatchPackItem {
    std::u16string file;
    std::u16string stored;
    std::u16string result;
};

// Whether the archive, as written, holds the file's bytes under the name.
bool HeldInArchive(TZipArchive& zip, const TBatchPackItem& item) {
    const int64_t index = zip.FindEntry(item.stored);
    if (index < 0) return false;
    bool ok = false;
    const std::string bytes = FileBytes(item.file, ok);
    if (!ok || zip.Entry(index).size != static_cast<int64_t>(bytes.size())) return false;
    try {
        return zip.ExtractToString(index) == bytes;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

std::u16string BatchSubFolderName(int32_t k) {
    return IntToStr(k) + std::u16string(kBatchSubFolderSuffix);
}

bool BelongsToBatchSubFolder(std::u16string_view name, int32_t k) {
    const std::u16string part = BatchSubFolderName(k);
    for (size_t at = name.find(part); at != std::u16string_view::npos; at = name.find(part, at + 1)) {
        const size_t end = at + part.size();
        if (at > 0 && IsPathDelimiter(name[at - 1]) && end < name.size() && IsPathDelimiter(name[end]))
            return true;
    }
    return false;
}

std::u16string BatchZipShortFilename(const std::u16string& aBatchFName, const std::u16string& ext, int32_t MaxToDo,
                                     int32_t k) {
    std::u16string name = aBatchFName.empty() ? LoadResString(GeneralRuntime2Const::CVBatchXZipname) : aBatchFName;
    if (name.find(u"%s") != std::u16string::npos) name = Format(name, {StrippedOfChar(ext, u'.')});
    if (!EndsWithText(name, u".zip")) name += u".zip";
    if (MaxToDo > kBatchSectionArchiveLimit) name += IntToStr(k);
    return name;
}

bool TCorvaneholder::BatchSaveToTempDir(const std::u16string& fname, int32_t n, int32_t max_n) {
    TBatchProceduresRec& batch = BatchProcedures;
    batch.UseExtraFolders = max_n >= kBatchResultsPerFolder &&
                            (batch.mode == simple_list || batch.mode == one_batchfile_holding_individual_data);
    const int32_t folder_number = n / kBatchResultsPerFolder;
    std::u16string folder = FolderWithDelimiter(batch.BatchRootFolder);
    if (batch.UseExtraFolders) folder = FolderWithDelimiter(folder + BatchSubFolderName(folder_number));
    std::error_code ec;
    fs::create_directories(ToPath(folder), ec);
    if (ec || !fs::is_directory(ToPath(folder), ec)) return false;

    std::u16string name = folder + ChangedFileExt(FilePart(fname), DefaultExtFromListType(MainFile.ListType));
    ForcedToBeNewFile(name);
    if (!SaveToFile(name, 0, 0, 0)) return false;
    if (batch.UseExtraFolders) {
        batch.ExtraFoldersUsed = std::max(batch.ExtraFoldersUsed, folder_number + 1);
        if (batch.BatchTempFileNames) batch.BatchTempFileNames->Add(name);
    }
    batch.BatchSavedResults.push_back(name);
    OneBatchFname = name;
    batch.OnProgressing(n);
    return true;
}

namespace {

// name, or "stem (2).ext", "stem (3).ext" ... when the archive holds it.
std::u16string UnusedEntryName(TZipArchive& zip, const std::u16string& name) {
    if (zip.FindEntry(name) < 0) return name;
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    const size_t cut = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot : name.size();
    for (int32_t k = 2;; ++k) {
        std::u16string candidate = name.substr(0, cut) + u" (" + IntToStr(k) + u")" + name.substr(cut);
        if (zip.FindEntry(candidate) < 0) return candidate;
    }
}

// Adds the items to the batch archive of the holder (opened, or made) and
// writes it; answers which items the written archive holds. Archive errors
// pass on: the archive then stays as it was.
std::vector<bool> PackIntoBatchArchive(TCorvaneholder& holder, const std::vector<TBatchPackItem>& items) {
    TBatchProceduresRec& batch = BatchProcedures;
    const std::u16string zip_name = FolderWithDelimiter(batch.BatchRootFolder) + batch.ZipShortFilename;
    std::vector<TBatchPackItem> added;
    added.reserve(items.size());
    {
        TZipArchive zip(zip_name, zmOpenOrCreate);
        const int64_t entries_before = zip.EntryCount();
        zip.SetComment(AsciiToString(kBatchFileText) + DefaultExtFromListType(holder.MainFile.ListType));
        for (const TBatchPackItem& item : items) {
            TBatchPackItem entry = item;
            if (batch.OnAddingToZip) {
                int32_t attributes = static_cast<int32_t>(kZipAttrArchive);
                std::string comment;
                batch.OnAddingToZip(nullptr, entry.stored, attributes, comment, item.file);
            }
            // Results of one name from different sub-folders meet in one
            // archive: a later one gets a name of its own rather than
            // replacing an earlier one, whose file is already gone.
            entry.stored = UnusedEntryName(zip, entry.stored);
            bool cancel = false;
            if (batch.OnZipProgress) batch.OnZipProgress(nullptr, entry.file, 0, poAdd, ppStart, cancel);
            if (cancel) break;
            zip.AddFromFile(entry.file, entry.stored);
            if (batch.OnZipProgress) batch.OnZipProgress(nullptr, entry.file, 100, poAdd, ppEnd, cancel);
            added.push_back(std::move(entry));
            if (cancel) break;
        }
        const int64_t gained = zip.EntryCount() - entries_before;
        zip.Close();
        holder.fzips_added += static_cast<int32_t>(gained);
        holder.last_batch_zip_Fullname = zip_name;
    }
    std::vector<bool> held(items.size(), false);
    TZipArchive written(zip_name, zmRead);
    for (size_t i = 0; i < added.size(); ++i) held[i] = HeldInArchive(written, added[i]);
    return held;
}

}  // namespace

bool TCorvaneholder::BatchZipFromTempDir(const std::u16string& ext, const std::u16string& aBatchFName,
                                         int32_t MaxToDo) {
    TBatchProceduresRec& batch = BatchProcedures;
    if (GlobalProgress) GlobalProgress->Hide();
    fzips_added = 0;
    batch.OnBatchFileNameAndMaxN(aBatchFName, u"zipping", MaxToDo);

    // This batch's results of the kind asked for; the record is emptied for the next batch.
    std::vector<std::u16string> results;
    for (std::u16string& name : batch.BatchSavedResults)
        if (EndsWithText(name, ext)) results.push_back(std::move(name));
    batch.BatchSavedResults.clear();

    bool ok = true;
    if (batch.UseExtraFolders && batch.ExtraFoldersUsed != 0) {
        const std::u16string copy_folder = FolderWithDelimiter(batch.BatchRootCopyTo);
        std::error_code ec;
        if (!copy_folder.empty()) fs::create_directories(ToPath(copy_folder), ec);
        // Sections are packed from the staging folder: without one no archive
        // can be written, and the results stay where they were saved.
        if (copy_folder.empty() && !results.empty()) ok = false;
        for (int32_t k = 0; k < batch.ExtraFoldersUsed && ok; ++k) {
            MyYieldProcess();
            batch.ZipShortFilename = BatchZipShortFilename(aBatchFName, ext, MaxToDo, k);
            std::vector<TBatchPackItem> items;
            for (const std::u16string& result : results) {
                if (!BelongsToBatchSubFolder(result, k)) continue;
                const std::u16string copy = copy_folder + FilePart(result);
                std::error_code copy_error;
                if (!copy_folder.empty() &&
                    fs::copy_file(ToPath(result), ToPath(copy), fs::copy_options::overwrite_existing, copy_error))
                    items.push_back({copy, FilePart(result), result});
            }
            batch.OnZippingASection(fzips_added + 1, MaxToDo, k == batch.ExtraFoldersUsed - 1);
            std::vector<bool> held(items.size(), false);
            try {
                if (!items.empty()) held = PackIntoBatchArchive(*this, items);
            } catch (const Exception&) {
                ok = false;
            }
            for (size_t i = 0; i < items.size(); ++i) {
                if (batch.Delete_Results_After_Zipping && held[i]) DeleteQuietly(items[i].result);
                DeleteQuietly(items[i].file);
            }
        }
        for (int32_t k = 0; k < batch.ExtraFoldersUsed; ++k)
            RemovedEmptyFolder(FolderWithDelimiter(batch.BatchRootFolder) + BatchSubFolderName(k));
    } else {
        std::vector<TBatchPackItem> items;
        for (const std::u16string& result : results)
            if (FileThere(result)) items.push_back({result, FilePart(result), result});
        batch.OnZippingASection(fzips_added + 1, MaxToDo, true);
        try {
            if (!items.empty()) {
                const std::vector<bool> held = PackIntoBatchArchive(*this, items);
                for (size_t i = 0; i < items.size(); ++i)
                    if (held[i]) DeleteQuietly(items[i].result);
            }
        } catch (const Exception&) {
            ok = false;
        }
    }
    RemovedEmptyFolder(batch.BatchRootCopyTo);
    return ok;
}

}  // namespace cv
