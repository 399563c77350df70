// The settings buffer: the suite's settings, the registered windows, the
// tools-open counts and the progress record, held in process (not shared
// with other programs). Getters answer what the last setter stored, or the
// defaults before any; records are copied in and out whole; returned texts
// are copies. Nothing reports failure: a setter given a bad index (a tool
// outside the suite's tools, a rule outside 1 to 28, a menu tag outside 0 to
// 224) does nothing and its getter answers the default. One thread at a time.
//
// The operations are grouped by topic: records in TOKENPOOL7_records.h,
// single values in TOKENPOOL7_values.h, colours and menus in
// TOKENPOOL7_colours.h; this header includes them all.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/text_settings_records.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// How the last match run of a tool selected rows.
enum match_basis_type : uint8_t { file_based, template_based };

// ---- text settings and parts of texts ----
void GetTextSettings(textsett_rec32& rec);
void SetTextSettings(const textsett_rec32& rec);
bool GetTextSelectingWithin();
void SetTextSelectingWithin(bool on);
// Rules 1 to 28: rule 2k+1 starts and rule 2k+2 ends pair k. Another rule
// gives a zeroed record; setting it does nothing.
void GetTextSelectWithinContext(uint16_t rule, TSelectTextFile_RecW& rec);
void SetTextSelectWithinContext(uint16_t rule, const TSelectTextFile_RecW& rec);
// 0 none; n > 0 cut n characters per line start; -1 to the first letter;
// -2 to the first tab.
int32_t GetCutStartOfTextLine();
void SetCutStartOfTextLine(int32_t n);

// ---- debug log ----
bool GetLogging();
void SetLogging(bool on);
std::u16string GetTheLogFilename();
void SetTheLogFilename(const std::u16string& name);

// ---- tag lists: in use, and changed since the handler last loaded them ----
bool GetTagsWanted();
bool GetTagsExcludeWanted();
bool GetTagsTranslateWanted();
void SetTagsWanted(bool on);
void SetTagsExcludeWanted(bool on);
void SetTagsTranslateWanted(bool on);
bool GetTagModified();
bool GetTagsExcludeModified();
bool GetTagTranslateModified();
void SetTagModified(bool on);
void SetTagsExcludeModified(bool on);
void SetTagTranslateModified(bool on);

// ---- progress and windows ----
void SetProgressParams(const tProgressParams& params);
void GetProgressParams(tProgressParams& params);
HWND GetShellWnd();  // 0 when none
void SetShellWnd(HWND wnd);
HWND GetProgressWnd();
void SetProgressWnd(HWND wnd);
// A tool's window: registered, and forgotten by UnSetWnd (only when it is
// the one registered).
void SetWnd(tool_type tool, HWND wnd);
HWND GetWnd(tool_type tool);
void UnSetWnd(tool_type tool, HWND wnd);

// ---- display and matching ----
// 0 percent, 1 per thousand, 2 per million.
uint8_t GetDisplayWordsPerMillion();
void SetDisplayWordsPerMillion(uint8_t how);
match_basis_type GetMatchBasis(tool_type tool);
void SetMatchBasis(tool_type tool, match_basis_type basis);
// At most 50 characters; a longer text is cut when set.
std::u16string GetMatchFiftyWidechar(tool_type tool);
void SetMatchFiftyWidechar(tool_type tool, const std::u16string& text);

// ---- folders ----
std::u16string GetTempZipFolder();
void SetTempZipFolder(const std::u16string& folder);

// Every value back to its default and every registration forgotten (for
// tests and a fresh start).
void ResetTokenpool();

// Start-up and shut-down: the buffer as ResetTokenpool leaves it.
void TOKENPOOL7_initialization();
void TOKENPOOL7_finalization();

}  // namespace cv
