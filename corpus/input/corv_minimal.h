// Housekeeping of a tool run: events posted to the shell window, the debug
// log switched from the settings buffer, the current activity for failure
// reports, the suite's settings files copied to another folder, and the
// library's tool window taken off the settings buffer when the library unloads.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

class TStringList;

// ---- events to the shell window ----
// Posted (never sent) to the shell window that the settings buffer knows.
inline constexpr UINT kToolWindowMessage = 0x0400 + 228;  // 1252: wParam tool, lParam own window
inline constexpr UINT kShellEventMessage = 0x0400 + 1;    // 1025: wParam packed event, lParam own window
// The event after the chosen texts of a run were saved to the tool's temporary file.
inline constexpr uint16_t kShellEventChosenTextsSaved = 561;

// Posts kToolWindowMessage to the shell window: wParam the current tool's
// ordinal, lParam the library's own window. True when it was posted; nothing
// is posted when the shell window is 0 or the library's own window.
bool NotifyShellOfToolWindow();
// When the library's own window (global_own_HWnd) is not 0, the shell window
// is not 0 and the two differ: NotifyShellOfToolWindow, then
// kShellEventMessage with wParam = code in bits 0-15 and the current tool's
// ordinal in bits 16-23, lParam the own window; true when that post went
// through. Otherwise nothing is posted and the answer is false.
bool PostToShell(uint16_t code);

// Event codes posted with a text (kShellEventMessage, lParam naming the text
// for MessageText, platform/win/Messages.h): what a host shows its user.
// Why the call that posts it fails (answers false, 0 or an empty result).
inline constexpr uint16_t kShellEventFailure = 6114;
// "skipped: <path> (<reason>)": a text left out of a run that goes on.
inline constexpr uint16_t kShellEventSkipped = 6115;
// Something the library changed or could not do while the call succeeds: a
// setting out of range replaced, a folder made, a side file not written.
inline constexpr uint16_t kShellEventNotice = 6116;
// "Not enough memory to ...": memory ran short and a result keeps only what
// was made or leaves a part out, while the call succeeds.
inline constexpr uint16_t kShellEventMemoryShort = 6117;

// Logs the text (when the log is on and `log`) and, under the same
// conditions as PostToShell, posts kShellEventMessage with wParam = code in
// bits 0-15 and the current tool's ordinal in bits 16-23, and the text
// (PostMessageWithText); true when posted.
bool PostTextToShell(uint16_t code, const std::u16string& text, bool log = true);
inline bool PostFailureToShell(const std::u16string& text) { return PostTextToShell(kShellEventFailure, text); }
// How many failures (kShellEventFailure) and shortages of memory
// (kShellEventMemoryShort) were posted since start-up, so that a caller can
// tell whether a call it made said why it failed.
uint64_t ReasonsPostedToShell();
inline bool PostNoticeToShell(const std::u16string& text) { return PostTextToShell(kShellEventNotice, text); }
inline bool PostMemoryShortToShell(const std::u16string& text) {
    return PostTextToShell(kShellEventMemoryShort, text);
}
// Inside a catch block: PostFailureToShell with the text of the exception in
// flight (ExceptionText); never throws.
bool PostCaughtFailureToShell() noexcept;
// "skipped: <path> (<reason>)" under kShellEventSkipped.
bool PostSkippedTextToShell(const std::u16string& path, const std::u16string& reason);

// The text of an error: an Exception's message, a standard exception's
// what(), or "unknown error".
std::u16string ExceptionText(const std::exception_ptr& error);

// ---- debug log ----
// The debug log's file name := the settings buffer's log file name; the log
// is kept exactly when the buffer's logging switch is on, that name is not
// empty and the file exists.
void SetUpLogFromSettings();
inline void RefreshLogSettings() { SetUpLogFromSettings(); }

// ---- current activity ----
struct TBugRec {
    std::u16string caption;  // what is being done
    std::u16string routine;  // the routine that said so
};
// Empty at start.
extern TBugRec CurrentActivity;
// Logs "activity: routine" when the log is on; stores both.
void SetCurrentActivity(const std::u16string& activity, const std::u16string& routine);
// "error type= %s at %s" with the stored activity and routine.
std::u16string BugReportText();

// Display texts of Tcollocates_stop_at_type, from the message table at start-up.
extern std::array<std::u16string, 7> collocates_stop_at_strings;

// The custom sort strings of the languages: created at start-up and freed at
// shut-down; the language definitions fill, clear and search it.
extern TStringList* CustomSortStrings;

// ---- installable files of the suite ----
// File kinds by index; a file's name is its base name and its kind's extension.
inline constexpr int32_t kInstallableFileKindCount = 17;
extern const std::array<std::u16string_view, kInstallableFileKindCount> InstallableFileKinds;
// .dat .hlp .cnt .pdf .ini .txt .stp .xml .tag .rtf .chm .els
bool IsSettingsFileKind(uint8_t kind);

struct TInstallableFile {
    std::u16string_view base_name;
    uint8_t kind;  // index into InstallableFileKinds
    // Kept per file for the installer; -1, 0, 0 after start-up. Not read here.
    std::array<int32_t, 3> values;
};
// The suite's files, in the order the settings files are listed.
extern std::array<TInstallableFile, 4> InstallableFiles;

// ---- settings files ----
// A new list: the settings files of the installable-files table, then
// "interfaces/" + the name of each file of the folder's "interfaces"
// sub-folder matching "*.lng" (letters ignoring case; hidden files too), in
// name order.
std::unique_ptr<TStringList> SettingsFilesList(const std::u16string& folder);


// The second runtime package's dialogs this unit shows (no owner form),
// replaceable by the host or a test. The defaults are the package's own
// dialogs: without a host that answers, the replace question answers No, so
// no existing settings file is replaced.
using TOKtoReplaceWithNewVersionWithBackupProc = int32_t (*)(const std::u16string& name);
using TFailedToSaveProc = void (*)(const std::u16string& name);
extern TOKtoReplaceWithNewVersionWithBackupProc OKtoReplaceWithNewVersionWithBackupDialog;
extern TFailedToSaveProc FailedToSaveDialog;
int32_t DefaultOKtoReplaceWithNewVersionWithBackup(const std::u16string& name);
void DefaultFailedToSave(const std::u16string& name);

// Copies one settings file; the result is mrOk, or the answer that stopped
// it (mrNo, mrNoToAll). A missing source copies nothing (mrOk). The target's
// folder is made with its parents. An existing target is replaced only after
// asking (while `ask`: mrNo and mrNoToAll keep it, mrYesToAll copies and
// clears `ask`, any other answer copies) and only once it has been copied to
// its name with the extension ".bak" (replacing an older backup). The copy
// goes through a temporary file, so the target is never left half written. A
// backup or copy that fails raises EFCreateError ("Failed to save %s").
int32_t CopyOneSettingsFile(const std::u16string& source, const std::u16string& target, bool& ask);

// Copies every settings file (SettingsFilesList of `from`) that exists in
// `from` to the same name in `to`, asking before replacing; mrNoToAll ends
// the copying. False, copying nothing, when the two name the same folder
// (ignoring case and a trailing delimiter, or the same folder on disk) or
// when ProceedIfLittleDiskSpace declines 10 MB in `to`; false after the
// FailedToSave dialog when a copy failed. Logs what it does when the log is on.
bool CopyAllSettingsFiles(const std::u16string& from, const std::u16string& to);

// Logs "unset %s main window and quit corv_minimal" when the log is on; when
// the own window is not 0 and the current tool is not tt_shell, the settings
// buffer forgets it for the current tool; the own window becomes 0.
void ForgetToolWindow();

// Start-up: own window 0, no current activity, the package's own dialogs, the
// stop texts, CustomSortStrings, the table's values reset. Shut-down: ForgetToolWindow, the list freed, the texts cleared.
void corv_minimal_initialization();
void corv_minimal_finalization();

}  // namespace cv
