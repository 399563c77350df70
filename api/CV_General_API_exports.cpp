// The host set-up exports; the others are in the CV_General_API_exports_*
// files. Each one keeps every exception inside the library (ApiGuarded).
#include "api/api_boundary.h"
#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "runtime/identity/myKpSmall.h"
#include "api/cv7_api.h"
#include "api/inifileU.h"

using cv::APIExchangeRec;
using cv::ApiGuarded;

extern "C" {

// Key words: CV_General_API_exports_keywords.cpp.
// Word lists, indexes and moving windows: CV_General_API_exports_wordlist.cpp.

// Dadezidances, collocates and the hits report: CV_General_API_exports_dadezidance.cpp.
// Search words and files to process: CV_General_API_exports_files.cpp.

// ---- host set-up ----

// StopProcessing takes effect only when the host calls it from inside its
// yield procedure while a computation runs; creating the next holder clears it.
void StopProcessing(void) { cv::panic_mode = cv::panic_stop_asap; }

void SetProgressShowProc(cv7_progress_show_proc code, void* data) {
    cv::APIProgressShowProc = {code, data};
}

void SetProgressBarPositionProc(cv7_progress_position_proc code, void* data) {
    cv::APIProgressBarPositionProc = {code, data};
}

// Not the runtime's SetCurrentTool (the tool from the program's name).
void SetCurrentTool(int32_t tool) { cv::SelectCurrentTool(tool); }

void SetProcessMessages(cv7_yield_proc code, void* data) { cv::AYieldProcessProc = {code, data}; }

void ReadSettingsAndSetupWindowMessaging(cv7_hwnd shell_window, cv7_yield_proc code, void* data) {
    ApiGuarded("ReadSettingsAndSetupWindowMessaging", [&] {
        std::u16string settings_file = cv::SetUpHostMessaging(shell_window, code, data);
        if (cv::ReadOrWriteIniSettings(settings_file, true)) cv::APISettingsFileRead = settings_file;
    });
}

}  // extern "C"
