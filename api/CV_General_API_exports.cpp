// The exported functions. Each one keeps every exception inside the library
// (ApiGuarded) and answers its empty value until the engine behind it is
// wired in: 0, false, an empty text, a zero row.
#include <cstring>

#include "api/api_boundary.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "runtime/identity/myKpSmall.h"
#include "api/cv7_api.h"
#include "api/inifileU.h"

using cv::APIExchangeRec;
using cv::ApiGuarded;

namespace {

template <class Row>
void ZeroRow(Row* row) {
    if (row != nullptr) std::memset(row, 0, sizeof(Row));
}

}  // namespace

extern "C" {

// ---- key words ----

int32_t GetKeyWordlistCount(void) { return APIExchangeRec.keywordlist_count; }

void GetKeyWordDetails(TAPIKeyWordEntryRec* row, int32_t /*index*/) {
    ApiGuarded("GetKeyWordDetails", [&] { ZeroRow(row); });
}

cv7_wordbool SaveKeyWordList(const char16_t* /*name*/, cv7_boolarg /*as_text*/) {
    return ApiGuarded("SaveKeyWordList", CV7_FALSE, [] { return CV7_FALSE; });
}

cv7_wordbool ComputeKeyWords(int32_t, int32_t, const char16_t* /*study_wordlist*/,
                             const char16_t* /*reference_wordlist*/) {
    return ApiGuarded("ComputeKeyWords", CV7_FALSE, [] { return CV7_FALSE; });
}

cv7_wordbool FreeUpKeywords(void) {
    return ApiGuarded("FreeUpKeywords", CV7_FALSE, [] { return CV7_FALSE; });
}

const char16_t* GetSavedKeyWordlistFilename(void) { return APIExchangeRec.keywords_filename; }
const char16_t* GetReferenceCorpusFilename(void) { return APIExchangeRec.reference_Corpus_filename; }

// Word lists, indexes and moving windows: CV_General_API_exports_wordlist.cpp.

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
        cv::ReadOrWriteIniSettings(settings_file, true);
    });
}

}  // extern "C"
