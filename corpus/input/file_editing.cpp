/*
 * Shows a text file, or an empty viewer in a folder, in the host's text editor and reports a
 * failed start to the user.
 */
#include "corpus/input/file_editing.h"

#include "platform/win/Prompts.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

int32_t OpenInNotepad(HWND window, const std::u16string& file_name, const std::u16string& folder) {
    uint32_t code;
    // The empty name is tested first, so DriveAndFileExist is never asked about an empty path.
    if (!file_name.empty() && DriveAndFileExist(file_name))
        code = OpenTextFile(window, file_name, u"");
    else
        code = OpenTextFile(window, u"", folder);
    return CheckExec(code, u"notepad");
}

}  // namespace cv
