// The exports that fill a computation's inputs: the current tool's list of
// files to process and the four search-item lists.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_types.h"
#include "api/api_boundary.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/PeruseDir.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/search/search_items.h"

using cv::APIExchangeRec;
using cv::ApiGuarded;
using cv::ApiText;
using cv::ApiWordBool;

namespace cv {
namespace {

static_assert(kToolCount == kAPIToolSlots, "one list of files to process per tool");

// Where a full name's folder part ends (after its last delimiter).
size_t FolderPartLength(std::u16string_view name) {
    const size_t slash = name.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// The files matching a mask in a folder and, when asked, in the folders below
// it, folder by folder: the start folder first, then each folder below before
// the folders inside it. Folders reached again through a link are not walked
// twice, so a link loop ends, and a link to a folder holding the start folder
// is not followed. What matches the mask but cannot be a text (and such a
// link) is reported to the host as skipped.
class TFileAndDirIterator {
public:
    TFileAndDirIterator(bool with_subfolders, bool /*unused flag*/, std::u16string folder, std::u16string mask)
        : with_subfolders_(with_subfolders), folder_(std::move(folder)), mask_(std::move(mask)) {}

    void IterateFindingFiles() {
        TPeruseDir walker(mask_, u"*.*", u"*.*", u"", u"", false, false, true, false, false);
        walker.fOnSkipped = [](const std::u16string& path, const std::u16string& reason) {
            PostSkippedTextToShell(path, reason);
        };
        std::vector<std::u16string> folders{folder_};
        if (with_subfolders_) {
            walker.fOnFoundDir = [&folders](const std::u16string& found) { folders.push_back(found); };
            walker.ProcessAllSubDirectories(folder_);
        }
        folderfuls_.clear();
        folderfuls_.reserve(folders.size());
        for (const std::u16string& folder : folders) {
            auto folderful = std::make_unique<TFolderful>(folder);
            folderful->FillList(walker);
            folderfuls_.push_back(std::move(folderful));
        }
    }
    const std::vector<std::unique_ptr<TFolderful>>& Folderfuls() const { return folderfuls_; }

private:
    bool with_subfolders_;
    std::u16string folder_;
    std::u16string mask_;
    std::vector<std::unique_ptr<TFolderful>> folderfuls_;
};

// Adds an existing file to the current tool's list; a name the list never
// takes leaves its reason in `refused`.
bool AddedAFileToProcess(std::u16string_view file_name, std::u16string& refused) {
    const std::u16string name(file_name);
    if (!DriveAndFileExist(name)) return false;
    std::unique_ptr<TCVFileDetails>& slot = APIFilesToProcess[static_cast<uint8_t>(current_tool_var)];
    if (!slot) slot = std::make_unique<TCVFileDetails>(true, current_tool_var, nullptr);
    const int32_t before = slot->FileCount();
    const std::u16string folder = name.substr(0, FolderPartLength(name));
    refused = slot->WhyNameNotTaken(name.substr(folder.size()));
    if (!refused.empty()) return false;
    TChosenFile_BaseRec rec{};
    rec.Zip_Num = -1;
    rec.Words = -1;
    // The size lays the texts end to end for the word list's dispersion
    // divisions; a list of zero sizes would put every token outside them.
    rec.Size = std::max<int64_t>(FileSize(name), 0);
    rec.Date = FileLastWriteTime(name);
    rec.ShortFileName = name.substr(folder.size());
    rec.FolderData = slot->FolderIndex(folder);
    slot->AddIfNotInAlready(rec, folder);
    return slot->FileCount() > before;
}

// Why a file given by name was not added, when the reason is not that it is
// missing: a link loop, or a path that cannot be looked up (no right to a
// folder on it).
void PostWhyNotAdded(std::u16string_view file_name) {
    struct stat st;
    if (file_name.empty() || ::stat(ToPath(file_name).c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR)
        return;
    const int why = errno;
    const std::u16string name(file_name);
    PostFailureToShell(why == ELOOP ? u"a link loop: " + name
                                    : u"cannot look at " + name + u": " +
                                          UTF8ToString(std::generic_category().message(why)));
}

}  // namespace
}  // namespace cv

extern "C" {

// ---- files to process ----

// A name the list never takes is refused with "not a text: PATH (REASON)".
cv7_wordbool AddAFileToProcess(const char16_t* file_name) {
    return ApiGuarded("AddAFileToProcess", CV7_FALSE, [&]() -> cv7_wordbool {
        std::u16string refused;
        if (cv::AddedAFileToProcess(ApiText(file_name), refused)) return CV7_TRUE;
        if (!refused.empty())
            cv::PostFailureToShell(u"not a text: " + std::u16string(ApiText(file_name)) + u" (" + refused + u")");
        else
            cv::PostWhyNotAdded(ApiText(file_name));
        return CV7_FALSE;
    });
}

// Masks and texts of any length are taken whole (only GetAFileToProcess cuts
// the names it gives back). A matching file whose name the list never takes
// is reported as skipped, except the text reader's own caches.
void AddAllFiles(const char16_t* folder_and_mask, cv7_boolarg include_subfolders) {
    ApiGuarded("AddAllFiles", [&] {
        const std::u16string_view both = ApiText(folder_and_mask);
        const size_t folder_length = cv::FolderPartLength(both);
        cv::TFileAndDirIterator iterator(cv::ApiBool(include_subfolders), false,
                                         std::u16string(both.substr(0, folder_length)),
                                         std::u16string(both.substr(folder_length)));
        iterator.IterateFindingFiles();
        for (const auto& folderful : iterator.Folderfuls()) {
            for (int32_t i = 0; i < folderful->fGetTotalFiles(); ++i) {
                cv::MyYieldProcess();
                const std::u16string name = folderful->fGetAFullname(i);
                std::u16string refused;
                if (!cv::AddedAFileToProcess(name, refused) && !refused.empty() &&
                    refused != cv::kPreparsedCacheReason)
                    cv::PostSkippedTextToShell(name, refused);
            }
        }
    });
}

int32_t GetFilesToProcessCount(void) {
    return ApiGuarded("GetFilesToProcessCount", int32_t{0}, [] {
        const cv::TCVFileDetails* files = cv::CurrentFilesToProcess();
        return files == nullptr ? int32_t{0} : files->FileCount();
    });
}

// Null while the current tool has no list or the index is outside it; the
// text stays until the next call.
const char16_t* GetAFileToProcess(int32_t index) {
    return ApiGuarded("GetAFileToProcess", static_cast<const char16_t*>(nullptr), [&]() -> const char16_t* {
        cv::TCVFileDetails* files = cv::CurrentFilesToProcess();
        if (files == nullptr || index < 0 || index >= files->FileCount()) return nullptr;
        cv::CopyFileNameToField(files->FullFilename(index), APIExchangeRec.temp_filename);
        return APIExchangeRec.temp_filename;
    });
}

// Drops the exports' tag objects (live holders keep theirs) and frees the
// current tool's list.
cv7_wordbool FreeFilesToProcess(void) {
    return ApiGuarded("FreeFilesToProcess", CV7_FALSE, [] {
        cv::FreeTagHandlers();
        cv::APIFilesToProcess[static_cast<uint8_t>(cv::current_tool_var)].reset();
        return CV7_TRUE;
    });
}

// ---- search words ----

// False for a kind whose low byte is outside 0..3.
cv7_wordbool SetupSearchWords(int32_t kind) {
    return ApiGuarded("SetupSearchWords", CV7_FALSE, [&] {
        const uint8_t k = cv::SearchItemKindOf(kind);
        return ApiWordBool(cv::IsSearchItemKind(k) && cv::SetupSearchItems(k));
    });
}

// True when at least one search word was added; false also when the kind's
// list was never set up, and when it holds the text whole already: the host
// is then told so (CV7_SEARCH_WORD_HELD).
cv7_wordbool AddASearchWord(const char16_t* text, int32_t kind) {
    return ApiGuarded("AddASearchWord", CV7_FALSE, [&] {
        cv::TBaseSearchItems* list = cv::SearchItemsOf(cv::SearchItemKindOf(kind));
        if (list == nullptr) return CV7_FALSE;
        const std::u16string typed(ApiText(text));
        cv::TIntegerDynArray added;
        list->AddedSearchWords(typed, added);
        if (added.empty() && !typed.empty() && list->TypeInIndexOf(typed) >= 0)
            cv::PostFailureToShell(u"" CV7_SEARCH_WORD_HELD + typed);
        return ApiWordBool(!added.empty());
    });
}

cv7_wordbool ClearSearchWords(int32_t kind) {
    return ApiGuarded("ClearSearchWords", CV7_FALSE, [&] {
        cv::TBaseSearchItems* list = cv::SearchItemsOf(cv::SearchItemKindOf(kind));
        if (list != nullptr) list->Clear();
        return CV7_TRUE;
    });
}

// The search words only: one a line, each with that number to find. A stop
// asked for while the lines are added ends the load and leaves the search
// words as they were; one left from an earlier call is cleared first, as
// the computations clear it.
cv7_wordbool LoadSearchWordsFromFile(const char16_t* file_name, int32_t number_to_find) {
    return ApiGuarded("LoadSearchWordsFromFile", CV7_FALSE, [&] {
        cv::TSearchWordItems* words = cv::APISearchWords();
        const std::u16string name(ApiText(file_name));
        if (words == nullptr || !cv::DriveAndFileExist(name)) return CV7_FALSE;
        cv::APISearchWordFileRead = name;
        cv::panic_mode = cv::panic_no_panic;
        if (words->LoadFromFile(name, number_to_find)) return CV7_TRUE;
        if (cv::panic_mode >= cv::panic_stop_asap)
            cv::PostFailureToShell(u"stopped: no search words loaded from " + name +
                                   u"; the search words are as they were");
        return CV7_FALSE;
    });
}

}  // extern "C"
