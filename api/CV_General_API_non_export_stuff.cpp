/*
 * Holds the host-facing state that is not exported: the registered shell window and the host's two
 * progress procedures. SetUpHostMessaging registers the host window and yield procedure and
 * derives the settings file name. SelectCurrentTool switches tools by the argument's low byte.
 * Initialisation and finalisation both return everything to the state of a newly loaded library.
 */
#include "api/CV_General_API_non_export_stuff.h"

#include "api/CV_General_API_holders.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "runtime/search/search_items.h"

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "styledcontrols/user_and_system_utils.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

HWND APIRegisteredShellWnd = 0;
TAPIProgressShowProc APIProgressShowProc;
TAPIProgressPositionProc APIProgressBarPositionProc;

std::u16string SetUpHostMessaging(HWND shell_window, cv7_yield_proc code, void* data) {
    global_own_HWnd = 1;
    SetShellWnd(shell_window);
    // Kept so that detach can compare against it before clearing the settings buffer's window.
    APIRegisteredShellWnd = shell_window;
    AYieldProcessProc = {code, data};
    // The host hears why its temporary files are not where it would look.
    if (const std::u16string notice = TemporaryFolderNotice(); !notice.empty()) PostNoticeToShell(notice);

    std::u16string folder = Get_Ini_Folder();
    if (folder.empty()) folder = GetMyDocumentsCorvFolder();
    // Only '/' counts as a trailing delimiter, so a folder ending in '\\' also gets '/' appended.
    if (folder.back() != u'/') folder += u'/';
    std::u16string program = GetShortToolFilename(tt_shell);
    // Cuts at the last dot: "a.b.exe" gives "a.b", and a name with no dot is kept whole. For
    // folder "x" the answer is "x/a.b.ini".
    const size_t dot = program.rfind(u'.');
    if (dot != std::u16string::npos) program.resize(dot);
    return folder + program + u".ini";
}

bool SelectCurrentTool(int32_t tool) {
    // Only the low byte counts: 258 selects tool 2, while low bytes 22 to 255 are refused.
    const auto low_byte = static_cast<uint8_t>(tool & 0xFF);
    if (low_byte >= kAPIToolSlots) {
        if (keeping_log)
            AddToLogFile(u"SetCurrentTool(" + AsciiToString(std::to_string(tool)) +
                         u"): no such tool, the current one is kept");
        return false;
    }
    current_tool_var = static_cast<tool_type>(low_byte);
    return true;
}

void FreeSearchItemLists() {
    for (auto& list : APISearchItems) list.reset();
}
void FreeEveryFilesToProcessList() {
    for (auto& list : APIFilesToProcess) list.reset();
}

void CV_General_API_non_export_stuff_initialization() {
    // Initialisation and finalisation do the same thing: ResetEngineHolders first, then the window
    // and both progress procedures are cleared.
    ResetEngineHolders();
    APIRegisteredShellWnd = 0;
    APIProgressShowProc = {};
    APIProgressBarPositionProc = {};
}
void CV_General_API_non_export_stuff_finalization() {
    ResetEngineHolders();
    APIRegisteredShellWnd = 0;
    APIProgressShowProc = {};
    APIProgressBarPositionProc = {};
}

}  // namespace cv
