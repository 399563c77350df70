// The settings buffer: single values, program-wide or per tool. A per-tool
// setter with a tool outside the suite's tools does nothing and the getter
// answers the default; the same holds for list kinds and column numbers.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/identity/my_types_mini.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/list_types.h"

namespace cv {

enum TUpdateCheckFrequency : uint8_t {
    ucf_every_time_CV_starts,
    ucf_weekly,
    ucf_monthly,
    ucf_never,
};

// Columns 0 to 20 of a tool's main list have a default-visibility flag.
inline constexpr int kDefaultColumnCount = 21;

// ---- start ----
// Connects to the buffer; in process there is nothing to connect to.
void SetupTokenpoolSharing();
// Every setting back to its default. Window registrations, the progress
// record and the tools-open counts are not settings and are kept.
void SetAllDefaults();

// ---- general ----
bool GetMaySaveCVBufferFile();
void SetMaySaveCVBufferFile(bool on);
bool GetRememberCVPosition();
void SetRememberCVPosition(bool on);
TUpdateCheckFrequency GetUpdateCheckFrequency();
void SetUpdateCheckFrequency(TUpdateCheckFrequency frequency);
int32_t GetChosenLanguageInterface();
void SetChosenLanguageInterface(int32_t language);
uint8_t GetCVHelpAccessMode();  // 0 help file, 1 web help
void SetCVHelpAccessMode(uint8_t mode);
bool GetSettingsSimple();
void SetSettingsSimple(bool on);
bool GetRetrieveLastFile();
void SetRetrieveLastFile(bool on);
uint8_t GetOpenAndSaveDialogOption();
void SetOpenAndSaveDialogOption(uint8_t option);
bool GetTextSelectingAtAll();
void SetTextSelectingAtAll(bool on);

// ---- folders and files ----
std::u16string GetUserReadWriteFolder();
void SetUserReadWriteFolder(const std::u16string& folder);
std::u16string GetDefaultTextFolder();
void SetDefaultTextFolder(const std::u16string& folder);
std::u16string GetInstructionsFolder();
void SetInstructionsFolder(const std::u16string& folder);
std::u16string GetDownloadMediaFolder();
void SetDownloadMediaFolder(const std::u16string& folder);
std::u16string GetDefaultFolder(tool_type tool);
void SetDefaultFolder(tool_type tool, const std::u16string& folder);
std::u16string GetLastOpenedFolder(tool_type tool);
void SetLastOpenedFolder(tool_type tool, const std::u16string& folder);
std::u16string GetLastFileName(tool_type tool);
void SetLastFileName(tool_type tool, const std::u16string& name);
std::u16string GetUserDLLFileName();
void SetUserDLLFileName(const std::u16string& name);
std::u16string GetWordListIndexFilename();
void SetWordListIndexFilename(const std::u16string& name);

// ---- lemma, match, stop and relation lists, per tool and kind ----
// The kind's top bit is ignored (callers may pass a flagged option).
std::u16string GetLemmaMatchStopFilename(tool_type tool, TLemmaMatchStopOptions kind);
void SetLemmaMatchStopFilename(tool_type tool, TLemmaMatchStopOptions kind, const std::u16string& name);
bool GetLemmaMatchStopWanted(tool_type tool, TLemmaMatchStopOptions kind);
void SetLemmaMatchStopWanted(tool_type tool, TLemmaMatchStopOptions kind, bool on);

// ---- tags and texts ----
int32_t GetIgnoreTagsSpan();
void SetIgnoreTagsSpan(int32_t span);
std::u16string GetEndOfTextHeader();
void SetEndOfTextHeader(const std::u16string& text);
int32_t GetTimesEndOfTextHeaderCut();
void SetTimesEndOfTextHeaderCut(int32_t n);
void IncTimesEndOfTextHeaderCut();
std::u16string GetDefaultTextSpecs();
void SetDefaultTextSpecs(const std::u16string& text);
std::u16string GetSplitterEOTMarker();
void SetSplitterEOTMarker(const std::u16string& text);

// ---- per tool ----
// A results extension: "." and three characters (at most 4 are kept).
std::u16string GetToolExtension(tool_type tool);
void SetToolExtension(tool_type tool, const std::u16string& extension);
uint16_t GetBaseHeadingsWidth(tool_type tool);  // print units
void SetBaseHeadingsWidth(tool_type tool, uint16_t width);
bool GetZipAllResults(tool_type tool);
void SetZipAllResults(tool_type tool, bool on);
bool GetFastMinimalProcessing(tool_type tool);
void SetFastMinimalProcessing(bool on, tool_type tool);
// The running tool's (current_tool_var).
bool GetFastMinimalProcessing();
void SetFastMinimalProcessing(bool on);
bool GetUseUserFilter(tool_type tool);
void SetUseUserFilter(bool on, tool_type tool);
bool GetDefaultColumns(tool_type tool, int32_t column);  // true (shown) by default
void SetDefaultColumns(tool_type tool, int32_t column, bool shown);
bool GetContinuousStopListProcessing(tool_type tool);
void SetContinuousStopListProcessing(tool_type tool, bool on);
bool GetStopListSubtractWordLengths(tool_type tool);
void SetStopListSubtractWordLengths(tool_type tool, bool on);
bool GetRemoveDuplicatesAutomatically(tool_type tool);
void SetRemoveDuplicatesAutomatically(tool_type tool, bool on);
// The number of the tool's windows open.
int32_t GetToolsOpen(tool_type tool);
void SetToolsOpen(tool_type tool, int32_t count);

// ---- dadezidance ----
std::u16string GetConc_SW_TXT_Marker();
void SetConc_SW_TXT_Marker(const std::u16string& marker);
std::u16string GetConc_Context_W_TXT_Marker();
void SetConc_Context_W_TXT_Marker(const std::u16string& marker);
int32_t GetConcCharactersForTextOnly();
void SetConcCharactersForTextOnly(int32_t n);
// Sampling of hits: when on, about one hit in the range is kept (a range of
// 0 or 1 keeps every hit). Off by default, range 1.
bool GetRandomising();
void SetRandomising(bool on);
uint16_t GetRandomRange();
void SetRandomRange(uint16_t range);

// ---- procedures ----
// Whether the procedure with a tag number is carried out after a run (tag 58:
// the timeline of a dadezidance). Procedure tags share the menu tags' numbers,
// 0 to 224; every procedure is carried out by default. A tag outside that
// range answers true and setting it does nothing.
bool GetCarryoutProcedureTagBoolean(int32_t tag);
void SetCarryoutProcedureTagBoolean(int32_t tag, bool on);

// ---- key words ----
bool GetKwsAllIn_one_ResultsFile();
void SetKwsAllIn_one_ResultsFile(bool on);
uint8_t GetKwSort();  // 0 alphabetical, 4, 5, 6 keyness
void SetKwSort(uint8_t sort);
std::u16string GetKWDBExtension();
void SetKWDBExtension(const std::u16string& extension);

// ---- word lists ----
int32_t GetWordListDispersionDivisions();
void SetWordListDispersionDivisions(int32_t n);
bool GetCutLowCase();
void SetCutLowCase(bool on);
bool GetExactWordLength();
void SetExactWordLength(bool on);
bool GetLemmaHeadWordFreqOnly();
void SetLemmaHeadWordFreqOnly(bool on);
bool GetLemmaOmitHeadWordInWordlist();
void SetLemmaOmitHeadWordInWordlist(bool on);
std::u16string GetCurrentCustomSortString();
void SetCurrentCustomSortString(const std::u16string& text);

// ---- advanced ----
int32_t GetStringLoadingSafetyLimit();
void SetStringLoadingSafetyLimit(int32_t limit);
bool GetUNCNetworkFilesChecking();
void SetUNCNetworkFilesChecking(bool on);
bool GetAskWhetherToSaveRunConcData();
void SetAskWhetherToSaveRunConcData(bool on);
bool GetPostProcessSaveFilenames();
void SetPostProcessSaveFilenames(bool on);
bool GetAskWhetherToSaveModifiedData();
void SetAskWhetherToSaveModifiedData(bool on);
bool GetTimeLinePlotBaseRounding();
void SetTimeLinePlotBaseRounding(bool on);
TTimeLinePlotbase GetTimeLinePlotBase();
void SetTimeLinePlotBase(TTimeLinePlotbase base);  // a value above tlpb_spare does nothing
// One bit per option: bit i for position i of the conversion options
// (in place, into a temporary folder, confirm each, UTF-8 to Unicode, other).
uint8_t GetConvertTextFileOptions();
void SetConvertTextFileOptions(uint8_t options);
bool GetDeadKeyListCustomised();
void SetDeadKeyListCustomised(bool on);
int32_t GetKeyboardChoice();
void SetKeyboardChoice(int32_t choice);
bool GetPrintConfirmation();
void SetPrintConfirmation(bool on);

}  // namespace cv
