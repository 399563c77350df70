/*
 * Keeps the shared housekeeping state of a tool run and the calls around it. Events reach the
 * shell window by PostMessage only when EventShell finds a shell window that is not the library's
 * own, and each event post is preceded by NotifyShellOfToolWindow. CurrentActivity, the stop-at
 * texts, CustomSortStrings and the InstallableFiles values are globals that
 * corv_minimal_initialization sets and corv_minimal_finalization clears. Copying settings files
 * builds a name list from InstallableFiles and the interfaces folder, then passes each name to
 * CopyOneSettingsFile, and every call in that loop shares one ask flag.
 */
#include "corpus/input/corv_minimal.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/files/WideMasks.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace msg = GeneralRuntime2Const;

// ---- events to the shell window ----

bool NotifyShellOfToolWindow() {
    const HWND shell = GetShellWnd();
    if (shell == global_own_HWnd) return false;  // never to the own window
    // wParam carries the current tool's ordinal and lParam the library's own window, so the shell
    // can link the two.
    return PostMessage(shell, kToolWindowMessage, static_cast<WPARAM>(current_tool_var),
                       static_cast<LPARAM>(global_own_HWnd));
}

namespace {

WPARAM PackedEvent(uint16_t code) {
    // The tool's ordinal goes above bit 16 and the code below it; for example, code 561 with tool
    // 3 gives 3*65536+561 = 197169.
    return static_cast<WPARAM>(code) | (static_cast<WPARAM>(current_tool_var) << 16);
}

// The shell window events go to, or 0 when none may be posted.
HWND EventShell() {
    const HWND shell = GetShellWnd();
    const HWND own = global_own_HWnd;
    // Answers 0 in three cases: there is no own window, there is no shell window, or the library's
    // window is the shell itself, so the shell never posts to itself.
    return own == 0 || shell == 0 || own == shell ? 0 : shell;
}

}  // namespace

bool PostToShell(uint16_t code) {
    const HWND shell = EventShell();
    if (shell == 0) return false;
    // The tool-window message is posted to the same window first, so it sits ahead of the event in
    // that window's queue.
    NotifyShellOfToolWindow();
    return PostMessage(shell, kShellEventMessage, PackedEvent(code), static_cast<LPARAM>(global_own_HWnd));
}

namespace {
uint64_t reasons_posted = 0;
}  // namespace

uint64_t ReasonsPostedToShell() { return reasons_posted; }

bool PostTextToShell(uint16_t code, const std::u16string& text, bool log) {
    if (log && keeping_log) AddToLogFile(text);
    // The count goes up before the shell check, so a failure or shortage is counted even when
    // there is no shell to post it to.
    if (code == kShellEventFailure || code == kShellEventMemoryShort) ++reasons_posted;
    const HWND shell = EventShell();
    return shell != 0 && PostMessageWithText(shell, kShellEventMessage, PackedEvent(code), text);
}

bool PostCaughtFailureToShell() noexcept {
    try {
        // current_exception is the exception being handled; outside a handler it is null, and the
        // text becomes "unknown error".
        return PostFailureToShell(ExceptionText(std::current_exception()));
    } catch (...) {
        // Building the text or posting it may throw; swallowing that here keeps the noexcept
        // promise.
        return false;
    }
}

std::u16string ExceptionText(const std::exception_ptr& error) {
    try {
        // Rethrows only so that the catch clauses can pick the type; a null pointer skips this and
        // falls through to "unknown error".
        if (error) std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return UTF8ToString(e.what());
    } catch (...) {
    }
    return u"unknown error";
}

bool PostSkippedTextToShell(const std::u16string& path, const std::u16string& reason) {
    return PostTextToShell(kShellEventSkipped, u"skipped: " + path + u" (" + reason + u")");
}

// ---- debug log ----

void SetUpLogFromSettings() {
    const std::u16string name = GetTheLogFilename();
    SetLogFilename(name);
    keeping_log = GetLogging() && !name.empty() && DriveAndFileExist(name);
}

// ---- current activity ----

TBugRec CurrentActivity;

void SetCurrentActivity(const std::u16string& activity, const std::u16string& routine) {
    // Logged before the values are stored, so the log shows the activity even if a later step
    // fails.
    if (keeping_log) AddToLogFile(Format(u"%s: %s", {activity, routine}));
    CurrentActivity.caption = activity;
    CurrentActivity.routine = routine;
}

std::u16string BugReportText() {
    return Format(msg::CVBugReport, {CurrentActivity.caption, CurrentActivity.routine});
}

std::array<std::u16string, 7> collocates_stop_at_strings;

TStringList* CustomSortStrings = nullptr;

// ---- installable files ----

const std::array<std::u16string_view, kInstallableFileKindCount> InstallableFileKinds = {
    u".exe", u".dll", u".bpl", u".dat", u".zip", u".hlp", u".cnt", u".pdf", u".ini",
    u".txt", u".stp", u".xml", u".tag", u".rtf", u".chm", u".els", u".res",
};

bool IsSettingsFileKind(uint8_t kind) {
    // Kinds 3 to 15 except 4 (.zip). With the current table only Corvane7.ini (kind 8) and
    // html_entities.txt (kind 9) qualify; .exe (0) and .dll (1) do not.
    return (kind >= 3 && kind <= 15) && kind != 4;
}

namespace {
// Indices into InstallableFileKinds: .exe 0, .dll 1, .ini 8, .txt 9.
enum : uint8_t { kind_exe = 0, kind_dll = 1, kind_ini = 8, kind_txt = 9 };
}  // namespace

// The suite's own files that this system names: the shell program and its
// settings file, the corpus-analysis library, and the entities file.
std::array<TInstallableFile, 4> InstallableFiles = {{
    {u"Corvane7", kind_exe, {-1, 0, 0}},
    {u"CV7_General_API_DLL7", kind_dll, {-1, 0, 0}},
    {u"Corvane7", kind_ini, {-1, 0, 0}},
    {u"html_entities", kind_txt, {-1, 0, 0}},
}};

// ---- settings files ----

namespace {

std::u16string WithDelimiter(const std::u16string& folder) {
    // An empty folder stays empty, so the names joined to it stay relative.
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') return folder + u"/";
    return folder;
}

std::u16string WithoutDelimiters(std::u16string folder) {
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    return folder;
}

bool SameFolder(const std::u16string& a, const std::u16string& b) {
    if (Lowercase(WithoutDelimiters(a)) == Lowercase(WithoutDelimiters(b))) return true;
    std::error_code ec;
    // Catches different spellings of the same folder that the text comparison misses. When either
    // folder is missing, ec is set and the answer is false.
    return std::filesystem::equivalent(ToPath(a), ToPath(b), ec) && !ec;
}

void CopyOrRaise(const std::u16string& source, const std::u16string& target) {
    // Turns the boolean result into an exception, so CopyAllSettingsFiles' catch can report the
    // file.
    if (!CopyFileRetainingDate(source, target))
        throw EFCreateError(Format(msg::CVFailedToSaveX, {target}));
}

}  // namespace

std::unique_ptr<TStringList> SettingsFilesList(const std::u16string& folder) {
    auto list = std::make_unique<TStringList>();
    // With the current table the list starts with "Corvane7.ini" and then "html_entities.txt".
    for (const TInstallableFile& f : InstallableFiles)
        if (IsSettingsFileKind(f.kind))
            list->Add(std::u16string(f.base_name) + std::u16string(InstallableFileKinds[f.kind]));

    std::vector<std::u16string> interfaces;
    std::error_code ec;
    // A missing or unreadable interfaces folder sets ec and ends the loop quietly; the list then
    // holds only the table's files.
    for (std::filesystem::directory_iterator it(ToPath(WithDelimiter(folder) + u"interfaces"), ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::u16string name = FromPath(it->path().filename());
        if (MatchesMask(name, u"*.lng")) interfaces.push_back(name);
    }
    // Sorted because the order of directory iteration is unspecified.
    std::sort(interfaces.begin(), interfaces.end());
    for (const std::u16string& name : interfaces) list->Add(u"interfaces/" + name);
    return list;
}

TOKtoReplaceWithNewVersionWithBackupProc OKtoReplaceWithNewVersionWithBackupDialog =
    DefaultOKtoReplaceWithNewVersionWithBackup;
TFailedToSaveProc FailedToSaveDialog = DefaultFailedToSave;

int32_t DefaultOKtoReplaceWithNewVersionWithBackup(const std::u16string& name) {
    return OKtoReplaceWithNewVersionWithBackup(0, name);
}

void DefaultFailedToSave(const std::u16string& name) { FailedToSave(0, name); }

int32_t CopyOneSettingsFile(const std::u16string& source, const std::u16string& target, bool& ask) {
    if (!DriveAndFileExist(source)) return mrOk;
    const std::filesystem::path target_path = ToPath(target);
    std::error_code ec;
    // ec is not checked here; if the folder could not be made, the copy below fails and raises.
    if (target_path.has_parent_path()) std::filesystem::create_directories(target_path.parent_path(), ec);
    if (DriveAndFileExist(target)) {
        if (ask) {
            const int32_t answer = OKtoReplaceWithNewVersionWithBackupDialog(target);
            // Returns before the backup, so a declined target stays untouched.
            if (answer == mrNo || answer == mrNoToAll) return answer;
            if (answer == mrYesToAll) ask = false;
        }
        std::filesystem::path backup = target_path;
        // For example, "Corvane7.ini" gets the backup "Corvane7.bak".
        backup.replace_extension(".bak");
        CopyOrRaise(target, FromPath(backup));
    }
    CopyOrRaise(source, target);
    return mrOk;
}

bool CopyAllSettingsFiles(const std::u16string& from, const std::u16string& to) {
    if (keeping_log) AddToLogFile(Format(u"copying settings from %s to %s", {from, to}));
    if (SameFolder(from, to)) {
        if (keeping_log) AddToLogFile(u"they match, so quit this");
        return false;
    }
    const std::unique_ptr<TStringList> names = SettingsFilesList(from);
    // Checked once before any copy, so a refusal leaves the target folder unchanged.
    if (!ProceedIfLittleDiskSpace(to, 10 * 1024 * 1024)) return false;
    bool ask = true;
    // Declared outside the try so that the catch can name the file being copied when the error
    // came.
    std::u16string target;
    try {
        for (int32_t i = 0; i < names->Count(); ++i) {
            const std::u16string source = WithDelimiter(from) + (*names)[i];
            target = WithDelimiter(to) + (*names)[i];
            if (!DriveAndFileExist(source)) continue;
            // mrNo skips only this file; only mrNoToAll ends the loop.
            if (CopyOneSettingsFile(source, target, ask) == mrNoToAll) break;
        }
    } catch (const std::exception&) {
        FailedToSaveDialog(target);
        return false;
    }
    return true;
}

void ForgetToolWindow() {
    if (keeping_log)
        AddToLogFile(Format(u"unset %s main window and quit corv_minimal",
                            {GetShortToolFilename(current_tool_var)}));
    // The shell's own window is never unset here.
    if (global_own_HWnd != 0 && current_tool_var != tt_shell) UnSetWnd(current_tool_var, global_own_HWnd);
    global_own_HWnd = 0;
}

void corv_minimal_initialization() {
    global_own_HWnd = 0;
    CurrentActivity = {};
    OKtoReplaceWithNewVersionWithBackupDialog = DefaultOKtoReplaceWithNewVersionWithBackup;
    FailedToSaveDialog = DefaultFailedToSave;
    collocates_stop_at_strings = {msg::CVNoLimits.str(),          msg::CVStopAtPunctuation.str(),
                                  msg::CVStopAtSentenceBre.str(), msg::CVStopAtParagraphBr.str(),
                                  msg::CVStopAtHeadingBrea.str(), msg::CVStopAtSectionBrea.str(),
                                  msg::CVStopAtEndOfText.str()};
    // On a restart, the list from the earlier start is freed before the new one is made.
    delete CustomSortStrings;
    CustomSortStrings = new TStringList();
    // Resets the values so that a second start leaves them as the first start did.
    for (TInstallableFile& f : InstallableFiles) f.values = {-1, 0, 0};
}

void corv_minimal_finalization() {
    // Runs first, while the log and the current tool are still set.
    ForgetToolWindow();
    delete CustomSortStrings;
    CustomSortStrings = nullptr;
    for (std::u16string& s : collocates_stop_at_strings) s.clear();
    CurrentActivity = {};
}

}  // namespace cv
