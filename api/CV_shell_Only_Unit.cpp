/*
 * Keeps one list per tool of that tool's open windows, newest or most recently activated at the
 * front, and posts commands to them. Each change to a list's length reports the new count through
 * SetToolsOpen. Initialization builds the lists only when no shell window is registered; otherwise
 * it asks that window to quit and leaves every entry in ToolWindowLists null.
 */
#include "api/CV_shell_Only_Unit.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Process.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

// The command word of a message to a tool window: the command, then the
// sender (the shell) in bits 16-23.
constexpr WPARAM kFromShell = static_cast<WPARAM>(tt_shell) << 16;

bool IsOtherWindow(HWND hwnd) { return hwnd != 0 && hwnd != global_own_HWnd; }

}  // namespace

std::array<std::unique_ptr<TToolWindowList>, kToolCount> ToolWindowLists;
std::u16string ShellOnlyIniFilename;

// ---- TToolWindowHolder ----

void TToolWindowHolder::TellACommand(uint16_t command) const {
    if (command == kStyleChangedCommand) {
        TellStyleChanged();
        return;
    }
    if (IsOtherWindow(aHwnd))
        PostMessage(aHwnd, kToolCommandMessage, command | kFromShell, static_cast<LPARAM>(tt_shell));
}

void TToolWindowHolder::TellStyleChanged() const {
    if (IsOtherWindow(aHwnd))
        PostMessage(aHwnd, kStyleChangedMessage, kStyleChangedCommand | kFromShell, static_cast<LPARAM>(tt_shell));
}

// ---- TToolWindowList ----

void TToolWindowList::ReportCount() const { SetToolsOpen(ttype, Count()); }

void TToolWindowList::AddAWindow(HWND hwnd) {
    if (IndexOfAWindow(hwnd) >= 0) return;
    // New holders start as not empty of data, and inserting at the front makes the newest window
    // the one FirstWindowHandle returns.
    items_.insert(items_.begin(), std::make_unique<TToolWindowHolder>(hwnd, false));
    ReportCount();
}

int32_t TToolWindowList::IndexOfAWindow(HWND hwnd) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->aHwnd == hwnd) return static_cast<int32_t>(i);
    return -1;
}

void TToolWindowList::Activate(HWND hwnd) {
    const int32_t at = IndexOfAWindow(hwnd);
    // Both -1 (absent) and 0 (already at the front) leave the order as it is.
    if (at <= 0) return;
    // Moves only the holder at index at to the front and shifts those before it back one, keeping
    // their order: A B C D with at 2 gives C A B D.
    std::rotate(items_.begin(), items_.begin() + at, items_.begin() + at + 1);
}

HWND TToolWindowList::GetAnEmptyWindow() const {
    for (const auto& holder : items_)
        if (holder->EmptyOfData) return holder->aHwnd;
    return 0;
}

HWND TToolWindowList::FirstWindowHandle() const { return items_.empty() ? 0 : items_.front()->aHwnd; }

void TToolWindowList::SetEmptiness(HWND hwnd, bool empty) {
    // The count is reported even when the window is not in the list, though this method never
    // changes it.
    ReportCount();
    const int32_t at = IndexOfAWindow(hwnd);
    if (at >= 0) items_[static_cast<size_t>(at)]->EmptyOfData = empty;
}

bool TToolWindowList::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    ReportCount();
    return true;
}

void TToolWindowList::Clear() {
    items_.clear();
    // Also releases the vector's capacity, not just its holders.
    items_.shrink_to_fit();
    ReportCount();
}

void TToolWindowList::TellAllToolWindows(uint16_t command) const {
    for (const auto& holder : items_)
        if (holder->aHwnd != 0) holder->TellACommand(command);
}

// ---- unit routines ----

void CreateToolWindowLists() {
    // Assigning replaces and frees any list already there.
    for (int t = 0; t < kToolCount; ++t)
        ToolWindowLists[static_cast<size_t>(t)] = std::make_unique<TToolWindowList>(static_cast<tool_type>(t));
}

void FreeToolWindowLists() {
    for (int t = 0; t < kToolCount; ++t) {
        // A zero count is reported for each tool, including tools whose list was already null.
        ToolWindowLists[static_cast<size_t>(t)].reset();
        SetToolsOpen(static_cast<tool_type>(t), 0);
    }
}

void CV_shell_Only_Unit_initialization() {
    // Reset first so that a start which finds a shell window leaves no list and no file name
    // behind.
    for (auto& list : ToolWindowLists) list.reset();
    ShellOnlyIniFilename.clear();
    const HWND shell = GetShellWnd();
    if (shell != 0) {
        PostMessage(shell, WM_QUIT, 0, 0);
        return;
    }
    CreateToolWindowLists();
    ShellOnlyIniFilename = ChangedFileExt(ProgramFileName(), u".INI");
}

void CV_shell_Only_Unit_finalization() {
    if (keeping_log) AddToLogFile(u"quit CV_Shell_Only, ");
    FreeToolWindowLists();
    ShellOnlyIniFilename.clear();
}

}  // namespace cv
