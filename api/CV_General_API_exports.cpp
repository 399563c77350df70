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

// ---- dadezidances and collocates ----

void ComputeAndSaveCollocatesForWholeWordList(TAPICollocatesResultRec* result,
                                              const char16_t* /*output_name*/,
                                              const char16_t* /*wordlist_file*/) {
    ApiGuarded("ComputeAndSaveCollocatesForWholeWordList", [&] { ZeroRow(result); });
}

const char16_t* GetSavedDadezidanceFilename(void) { return APIExchangeRec.conc_filename; }

cv7_wordbool SaveDadezidance(const char16_t* /*name*/, cv7_boolarg /*as_text*/) {
    return ApiGuarded("SaveDadezidance", CV7_FALSE, [] { return CV7_FALSE; });
}

void DadezidanceLine(TAPIKwickerEntryRec* row, int32_t /*index*/) {
    ApiGuarded("DadezidanceLine", [&] { ZeroRow(row); });
}

int32_t ComputeDadezidanceHits(const char16_t* /*report_name*/, int32_t /*hits_wanted*/,
                               int32_t /*example_lines*/, cv7_boolarg /*one_search_word_at_a_time*/) {
    return ApiGuarded("ComputeDadezidanceHits", int32_t{0}, [] { return int32_t{0}; });
}

cv7_wordbool ComputeDadezidance(int32_t, int32_t) {
    return ApiGuarded("ComputeDadezidance", CV7_FALSE, [] { return CV7_FALSE; });
}

void SetDadezidanceCount(int32_t count) { APIExchangeRec.dadezidance_count = count; }

int32_t GetCollocateCount(void) { return APIExchangeRec.collocate_count; }

void GetCollocateDetails(TAPICollocateEntryRec* row, int32_t /*index*/) {
    ApiGuarded("GetCollocateDetails", [&] { ZeroRow(row); });
}

int32_t GetDadezidanceCount(void) { return APIExchangeRec.dadezidance_count; }

cv7_wordbool FreeUpConc(void) {
    return ApiGuarded("FreeUpConc", CV7_FALSE, [] { return CV7_FALSE; });
}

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
