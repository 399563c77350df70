// The progress channel: one object, GlobalProgress, through which every
// engine reports the percentages of its task and of the whole run, a short
// and a long message, the running word count and errors. Inside a tool window
// with a status bar the reports go to the bar's panels; otherwise the whole
// progress record goes to the settings buffer and an event code is posted to
// the shell window (see PostToShell).
//
// Every report yields to the host (MyYieldProcess) before and after it is
// routed, so the host's yield procedure may set the cancellation flag there.
// Error boxes go through MessageBox (platform/win/Prompts.h). A fatal error
// never ends the process: after its box it raises EFatalError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/wdef_mini.h"

namespace cv {

class TAdvOfficeStatusBar;

// Where progress is shown.
enum TShellOrTool : uint8_t {
    t_controller,  // by the shell window
    t_Tool,        // in the tool's own status bar
};

// Raised by FatalError where the system would halt.
class EFatalError : public Exception {
    using Exception::Exception;
};

// The event code posted to the shell window for a kind of report; 0 for the
// kinds that post nothing (progress_set_total_words and the two errors).
uint16_t ProgressEventCode(tprogress_types kind);
// Posted when the progress display is hidden or suspended.
inline constexpr uint16_t kShellEventProgressHidden = 6107;

// Status-bar panels: this-task and overall percentage, the short and the long
// message; Hide also clears panel 2.
inline constexpr int32_t kPanelThisPercent = 0;
inline constexpr int32_t kPanelOverallPercent = 1;
inline constexpr int32_t kPanelShortMessage = 4;
inline constexpr int32_t kPanelLongMessage = 9;

class TProgressClass {
public:
    // AtShellOrTool t_controller, no status bar, a zeroed record.
    TProgressClass();

    // Attaches a status bar (not owned), or detaches it with nullptr.
    void SetProgressStatusBar(TAdvOfficeStatusBar* ASB);

    // Starts a new display: the placement (t_controller brings the settings
    // buffer's progress window to the foreground), ShowWhere, the panel
    // styles (progress bars exactly for t_Tool), then a zeroed record with
    // the centre and a progress_clear_all report.
    void ClearAllAndShow(TPoint ACentreOfAppWindow, TShellOrTool aShellOrTool);
    // Sets the placement, clears Hidden, reports progress_show.
    void ShowWhere(TShellOrTool aShellOrTool);
    // Both panel styles to text, ClearBarsOnly, PostToShell(6107), panels 2
    // and 9 emptied, Hidden set.
    void Hide();

    // Store a changed percentage and report it: true when it changed.
    bool ThisPercent(int32_t Value);
    bool OverallPercent(int32_t Value);
    void ClearBarsOnly();

    // At most 200 UTF-16 units are kept (one fewer when the 200th would be
    // the first half of a surrogate pair), zero-terminated.
    void ProgressShortMessage(const std::u16string& mensagem_curta);
    void ProgressLongMessage(const std::u16string& mensagem_longa);
    // The short message, then, when out_of > 0, ThisPercent(position * 100
    // div out_of), computed without overflow and limited to the 32-bit range.
    void ProgressShortMessageOutOf(const std::u16string& mensagem_curta, int32_t position,
                                   int32_t out_of);
    // The long message as it is held.
    std::u16string LongMessage() const;
    void RunningWords(int32_t Value);
    // Reports progress_memory; the record is unchanged.
    void Memory();
    // Clears Hidden and reports progress_timeToGo.
    void ShowTimeToGo();
    // An error box (caption "Error") with the text, as the long message; the
    // run goes on.
    void ShowError(const std::u16string& mensagem);
    // The box with the caption "HALTING" (unless the display is hidden), then
    // EFatalError with the text.
    [[noreturn]] void FatalError(const std::u16string& mensagem);

    bool Using_statusbar_progress_THIS() const { return fuse_statusbar_progress_THIS; }
    bool Using_statusbar_progress_OVERALL() const { return fuse_statusbar_progress_OVERALL; }
    // Store the flag; with a bar, panel 0 (1) gets the progress style when on,
    // a text style when off.
    void SetUsing_statusbar_progress_THIS(bool on);
    void SetUsing_statusbar_progress_OVERALL(bool on);

    // Routes one report (see the top of this header); dropped while Hidden.
    void ReportProgress(tprogress_types kind);

    const tProgressParams& Params() const { return fparams; }

    TAdvOfficeStatusBar* ProgressStatusBar = nullptr;
    bool Hidden = false;
    TShellOrTool AtShellOrTool = t_controller;

private:
    void SetMessage(size_t offset, const std::u16string& text);
    std::u16string MessageText(size_t offset) const;
    void SetStyle(bool& flag, int32_t panel, bool on);
    void ShowPercentOnPanel(int32_t panel, int32_t value, bool as_bar);
    void RouteToStatusBar(tprogress_types kind);
    void ShowErrorBox(tprogress_types kind);

    bool fuse_statusbar_progress_THIS = false;
    bool fuse_statusbar_progress_OVERALL = false;
    tProgressParams fparams{};
};

// position * 100 div out_of (out_of > 0), computed in 64 bits and limited to
// the 32-bit range.
int32_t PercentOf(int32_t position, int32_t out_of);

// The one instance: created at start-up, freed at shut-down.
extern TProgressClass* GlobalProgress;

// The short progress message; nothing without GlobalProgress.
void ShowShortProgress(const std::u16string& text);

// Before a modal dialog: PostToShell(6107), remember the placement, hide;
// false without GlobalProgress.
bool SuspendProgressDisplay();
// After it: ShowWhere with the remembered placement; false without GlobalProgress.
bool ResumeProgressDisplay();

// Start-up creates GlobalProgress; shut-down logs "quit corv_minimal_progress, "
// when the log is on and frees it.
void corv_minimal_progress_initialization();
void corv_minimal_progress_finalization();

}  // namespace cv
