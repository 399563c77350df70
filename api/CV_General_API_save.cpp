#include "api/CV_General_API_save.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "api/CV_General_API_types.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"

namespace cv {

namespace {

// The folder of name exists now (made with its parents when missing); a name
// without a folder is in the working folder.
bool FolderOfNameExists(std::u16string_view name) {
    const std::filesystem::path folder = ToPath(name).parent_path();
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field) {
    if (holder == nullptr || !FolderOfNameExists(name)) return false;
    if (as_text) {
        // A text save leaves the holder's SavedFilename alone: the field gets
        // the name the text went to.
        const std::u16string text_name = ChangedFileExt(name, u".txt");
        if (!holder->SaveWholeListAsText(text_name)) return false;
        CopyFileNameToField(text_name, field);
        return true;
    }
    if (!holder->SaveToFile(std::u16string(name), 0, 0, 0)) return false;
    CopyFileNameToField(holder->SavedFilename, field);
    return true;
}

}  // namespace cv
