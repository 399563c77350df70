// The open windows of each tool of the suite: one list per tool, the counts
// reported to the settings buffer, and commands posted to a tool's windows.
// Nothing is ever posted to the handle 0 or to the library's own window
// (global_own_HWnd).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// A command for a tool window: wParam the command in bits 0-15 and tt_shell in
// bits 16-23, lParam tt_shell.
inline constexpr UINT kToolCommandMessage = 0x0400 + 1;     // 1025
// The style-changed notice, posted as kStyleChangedMessage with
// kStyleChangedCommand in place of the command.
inline constexpr UINT kStyleChangedMessage = 0x0400 + 232;  // 1256
inline constexpr uint16_t kStyleChangedCommand = 703;

class TToolWindowHolder {
public:
    TToolWindowHolder(HWND hwnd, bool empty) : aHwnd(hwnd), EmptyOfData(empty) {}

    // 703 becomes TellStyleChanged; any other command goes as kToolCommandMessage.
    void TellACommand(uint16_t command) const;
    void TellStyleChanged() const;

    HWND aHwnd;
    bool EmptyOfData;
};

class TToolWindowList {
public:
    explicit TToolWindowList(tool_type tool) : ttype(tool) {}
    virtual ~TToolWindowList() = default;
    TToolWindowList(const TToolWindowList&) = delete;
    TToolWindowList& operator=(const TToolWindowList&) = delete;

    // A window not yet in the list goes to the front; the new count is
    // reported with SetToolsOpen. A window already there changes nothing.
    void AddAWindow(HWND hwnd);
    // The first holder of the window, -1 when none.
    int32_t IndexOfAWindow(HWND hwnd) const;
    // Moves the first holder of the window to the front.
    void Activate(HWND hwnd);
    // The first window showing no data, 0 when none.
    HWND GetAnEmptyWindow() const;
    // The window at the front, 0 when the list is empty.
    HWND FirstWindowHandle() const;
    // Reports the count, then marks the first holder of the window.
    void SetEmptiness(HWND hwnd, bool empty);
    // Frees holder index and reports the new count; an index outside the list
    // is refused (false, nothing changed, nothing reported).
    bool Delete(int32_t index);
    // Frees every holder and reports a count of 0.
    virtual void Clear();
    // TellACommand for every window that is not 0, front to back.
    void TellAllToolWindows(uint16_t command) const;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    const TToolWindowHolder& Item(int32_t index) const { return *items_.at(static_cast<size_t>(index)); }

    const tool_type ttype;

private:
    void ReportCount() const;

    std::vector<std::unique_ptr<TToolWindowHolder>> items_;
};

// One list per tool, indexed by tool_type; null before CreateToolWindowLists,
// after FreeToolWindowLists, and when a shell window was registered at start.
extern std::array<std::unique_ptr<TToolWindowList>, kToolCount> ToolWindowLists;
// The host program's file name with the extension ".INI" (kept, never read).
extern std::u16string ShellOnlyIniFilename;

// List t for every tool t.
void CreateToolWindowLists();
// Frees every list there is and reports SetToolsOpen(t, 0) for all 22 tools.
void FreeToolWindowLists();

// Start: with a shell window registered in the settings buffer, posts WM_QUIT
// to it (the terminate request) and creates no list; otherwise creates the lists.
void CV_shell_Only_Unit_initialization();
// Finish: logs "quit CV_Shell_Only, " and frees the lists.
void CV_shell_Only_Unit_finalization();

}  // namespace cv
