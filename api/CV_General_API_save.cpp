#include "api/CV_General_API_save.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "api/CV_General_API_types.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"

namespace cv {

namespace {

// A name of blanks only, or one ending in a folder delimiter, names no file:
// the holder would make it a hidden ".lst" (or ".txt") in that folder.
bool NamesAFile(std::u16string_view name) {
    const size_t last = name.find_last_not_of(u' ');
    return last != std::u16string_view::npos && name[last] != u'/' && name[last] != u'\\';
}

}  // namespace

bool FolderReadyForSaving(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    std::error_code there;
    if (std::filesystem::is_directory(folder, there)) {
        PostNoticeToShell(u"folder made: " + FromPath(folder));
        return true;
    }
    PostFailureToShell(u"cannot make folder " + FromPath(folder) + u": " +
                       UTF8ToString(ec ? ec.message() : std::string("not a folder")));
    return false;
}

bool SaveHolderResult(TCorvaneholder* holder, std::u16string_view name, bool as_text, TAPI_maxpathwidechar& field) {
    if (holder == nullptr || !NamesAFile(name) || !FolderReadyForSaving(ToPath(name).parent_path())) return false;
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
