/*
 * Drives one progress display for a run, either on a tool's own status bar or, through the
 * settings buffer and posted events, in the shell's progress window. Each setter updates the
 * packed record fparams and then calls ReportProgress. ReportProgress yields and returns at once
 * when Hidden. Otherwise it routes the kind to RouteToStatusBar when a tool has a status bar with
 * panels, or else stores fparams with SetProgressParams and posts the matching event code.
 * ClearAllAndShow fixes the placement, the panel styles and empty params for a run. GlobalProgress
 * is the shared instance: the unit's start makes it, its stop frees it, and SuspendProgressDisplay
 * and ResumeProgressDisplay hide and restore it around dialogs.
 */
#include "corpus/input/corv_minimal_progress.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "corpus/input/corv_minimal.h"
#include "corpus/input/statusbar_panel_handlingU.h"
#include "platform/controls/AdvOfficeStatusBar.h"
#include "platform/vcl/Format.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace msg = GeneralRuntime2Const;

namespace {
// Byte offsets of the two text fields in the packed record; SetMessage writes through them and
// MessageText reads through them.
constexpr size_t kShortMessage = offsetof(tProgressParams, mensagem_curta);
constexpr size_t kLongMessage = offsetof(tProgressParams, mensagem_longa);
}  // namespace

// Kinds without an event answer 0 and are not posted; ReportProgress turns the two error kinds
// into message boxes instead.
uint16_t ProgressEventCode(tprogress_types kind) {
    switch (kind) {
        case progress_percent_this: return 6104;
        case progress_percent_overall: return 6105;
        case progress_mensagem_curta: return 6113;
        case progress_mensagem_longa: return 6106;
        case progress_show: return 6100;
        case progress_speed: return 6108;
        case progress_memory: return 6101;
        case progress_clear_all: return 6112;
        case progress_clear_bars: return 6111;
        case progress_timeToGo: return 6102;
        case progress_set_total_words:
        case progress_error:
        case progress_fatal_error: return 0;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

TProgressClass::TProgressClass() = default;

void TProgressClass::SetProgressStatusBar(TAdvOfficeStatusBar* ASB) { ProgressStatusBar = ASB; }

void TProgressClass::ClearAllAndShow(TPoint ACentreOfAppWindow, TShellOrTool aShellOrTool) {
    AtShellOrTool = aShellOrTool;
    // Brings the progress window to the front only when the controller shows it.
    if (AtShellOrTool == t_controller) SetForegroundWindow(GetProgressWnd());
    ShowWhere(aShellOrTool);
    // The panels show bars only when the tool itself shows progress; otherwise they go back to
    // text style.
    SetUsing_statusbar_progress_THIS(aShellOrTool == t_Tool);
    SetUsing_statusbar_progress_OVERALL(aShellOrTool == t_Tool);
    // Clears stale percents and messages; the centre passed in is the only value kept.
    fparams = tProgressParams{};
    fparams.Centre = ACentreOfAppWindow;
    ReportProgress(progress_clear_all);
}

void TProgressClass::ShowWhere(TShellOrTool aShellOrTool) {
    AtShellOrTool = aShellOrTool;
    Hidden = false;
    ReportProgress(progress_show);
}

void TProgressClass::Hide() {
    SetUsing_statusbar_progress_THIS(false);
    SetUsing_statusbar_progress_OVERALL(false);
    ClearBarsOnly();
    PostToShell(kShellEventProgressHidden);
    if (ProgressStatusBar) {
        SetStatusPanelText(ProgressStatusBar, u"", 2);
        SetStatusPanelText(ProgressStatusBar, u"", kPanelLongMessage);
    }
    // Hidden is set after ClearBarsOnly so that the zeroed bars are still reported. From here on
    // ReportProgress drops every event until ShowWhere or ShowTimeToGo.
    Hidden = true;
    BringApplicationToFront();
}

bool TProgressClass::ThisPercent(int32_t Value) {
    // An unchanged value reports nothing and answers false; for example, ThisPercent(40) called
    // twice answers true, then false.
    if (fparams.percents.this_text == Value) return false;
    fparams.percents.this_text = Value;
    ReportProgress(progress_percent_this);
    return true;
}

bool TProgressClass::OverallPercent(int32_t Value) {
    if (fparams.percents.overall == Value) return false;
    fparams.percents.overall = Value;
    ReportProgress(progress_percent_overall);
    return true;
}

void TProgressClass::ClearBarsOnly() {
    // Goes through the setters, so only a bar that was not already 0 is reported.
    ThisPercent(0);
    OverallPercent(0);
}

// The record is packed: its texts are reached through their offsets.
void TProgressClass::SetMessage(size_t offset, const std::u16string& text) {
    uint8_t* field = reinterpret_cast<uint8_t*>(&fparams) + offset;
    // Zeroing first keeps the tail of a longer earlier message out, and the text ends with a zero.
    std::memset(field, 0, sizeof(TProgressStringType));
    // At most 200 units; for example, a 250-unit text whose 200th unit is a high surrogate keeps
    // 199.
    size_t n = std::min<size_t>(text.size(), 200);
    // Never keep the first half of a surrogate pair without its second.
    if (n == 200 && text.size() > 200 && text[199] >= 0xD800 && text[199] <= 0xDBFF) --n;
    std::memcpy(field, text.data(), n * sizeof(char16_t));
}

std::u16string TProgressClass::MessageText(size_t offset) const {
    char16_t text[201];
    std::memcpy(text, reinterpret_cast<const uint8_t*>(&fparams) + offset, sizeof(text));
    // Forces an end after 200 units; the string ends at the first zero unit.
    text[200] = 0;
    return std::u16string(text);
}

void TProgressClass::ProgressShortMessage(const std::u16string& mensagem_curta) {
    SetMessage(kShortMessage, mensagem_curta);
    ReportProgress(progress_mensagem_curta);
}

void TProgressClass::ProgressLongMessage(const std::u16string& mensagem_longa) {
    SetMessage(kLongMessage, mensagem_longa);
    ReportProgress(progress_mensagem_longa);
}

void TProgressClass::ProgressShortMessageOutOf(const std::u16string& mensagem_curta, int32_t position,
                                               int32_t out_of) {
    ProgressShortMessage(mensagem_curta);
    // A total of 0 or less sets only the message, with no percent, so PercentOf never divides by
    // zero.
    if (out_of <= 0) return;
    ThisPercent(PercentOf(position, out_of));
}

std::u16string TProgressClass::LongMessage() const { return MessageText(kLongMessage); }

int32_t PercentOf(int32_t position, int32_t out_of) {
    // The product is 64-bit, so position*100 cannot overflow; for example, 30 of 120 gives 25. The
    // result is clamped back into the int32 range.
    const int64_t percent = static_cast<int64_t>(position) * 100 / out_of;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void TProgressClass::RunningWords(int32_t Value) {
    fparams.running_words = Value;
    ReportProgress(progress_speed);
}

void TProgressClass::Memory() { ReportProgress(progress_memory); }

void TProgressClass::ShowTimeToGo() {
    Hidden = false;
    ReportProgress(progress_timeToGo);
}

void TProgressClass::ShowError(const std::u16string& mensagem) {
    SetMessage(kLongMessage, mensagem);
    ReportProgress(progress_error);
}

void TProgressClass::FatalError(const std::u16string& mensagem) {
    SetMessage(kLongMessage, mensagem);
    ReportProgress(progress_fatal_error);  // raises unless the display is hidden
    // Raised even when the display is hidden and ReportProgress shows nothing, so the caller
    // always gets EFatalError.
    throw EFatalError(mensagem);
}

void TProgressClass::SetStyle(bool& flag, int32_t panel, bool on) {
    flag = on;
    // The flag is always stored; the panel's style changes only when the bar exists and has that
    // panel.
    if (ProgressStatusBar && panel < ProgressStatusBar->Panels.Count())
        ProgressStatusBar->Panels[panel].Style = on ? psProgress : psEllipsText;
}

void TProgressClass::SetUsing_statusbar_progress_THIS(bool on) {
    SetStyle(fuse_statusbar_progress_THIS, kPanelThisPercent, on);
}

void TProgressClass::SetUsing_statusbar_progress_OVERALL(bool on) {
    SetStyle(fuse_statusbar_progress_OVERALL, kPanelOverallPercent, on);
}

void TProgressClass::ShowPercentOnPanel(int32_t panel, int32_t value, bool as_bar) {
    // As a bar the panel shows the value; as text it shows "25%" for 25, and a blank for 0 or
    // less.
    if (as_bar)
        SetStatusPanelProgress(ProgressStatusBar, value, panel);
    else
        SetStatusPanelText(ProgressStatusBar, value >= 1 ? IntToStr(value) + u"%" : u"", panel);
}

void TProgressClass::ShowErrorBox(tprogress_types kind) {
    const std::u16string text = MessageText(kLongMessage);
    // A plain error shows a box and returns; a fatal one shows the halting box and then raises.
    if (kind == progress_error) {
        MessageBox(0, text, msg::CVError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MessageBox(0, text, msg::CVHalting, MB_OK | MB_ICONEXCLAMATION);
    throw EFatalError(text);
}

void TProgressClass::RouteToStatusBar(tprogress_types kind) {
    TAdvOfficeStatusBar* bar = ProgressStatusBar;
    switch (kind) {
        case progress_percent_this:
            ShowPercentOnPanel(kPanelThisPercent, fparams.percents.this_text,
                               fuse_statusbar_progress_THIS);
            break;
        case progress_percent_overall:
            ShowPercentOnPanel(kPanelOverallPercent, fparams.percents.overall,
                               fuse_statusbar_progress_OVERALL);
            break;
        case progress_mensagem_curta:
            SetStatusPanelText(bar, MessageText(kShortMessage), kPanelShortMessage);
            break;
        case progress_mensagem_longa:
            SetStatusPanelText(bar, MessageText(kLongMessage), kPanelLongMessage);
            break;
        case progress_clear_all:
        case progress_clear_bars:
            ShowPercentOnPanel(kPanelThisPercent, 0, fuse_statusbar_progress_THIS);
            ShowPercentOnPanel(kPanelOverallPercent, 0, fuse_statusbar_progress_OVERALL);
            SetStatusPanelText(bar, u"", kPanelLongMessage);
            SetStatusPanelText(bar, u"", kPanelShortMessage);
            break;
        case progress_error:
        case progress_fatal_error:
            ShowErrorBox(kind);
            break;
        case progress_show:
        case progress_speed:
        case progress_set_total_words:
        case progress_memory:
        case progress_timeToGo:
            break;
    }
}

void TProgressClass::ReportProgress(tprogress_types kind) {
    // Yields before and after each report so that the interface keeps responding during long runs.
    MyYieldProcess();
    if (Hidden) return;
    // Only a tool with a status bar that has panels shows progress itself; every other case goes
    // through the shell.
    if (AtShellOrTool == t_Tool && ProgressStatusBar && ProgressStatusBar->Panels.Count() > 0) {
        RouteToStatusBar(kind);
    } else {
        // Stored before the post so that the shell reads the current values when the event
        // arrives.
        SetProgressParams(fparams);
        if (kind == progress_error || kind == progress_fatal_error)
            ShowErrorBox(kind);
        else if (const uint16_t code = ProgressEventCode(kind); code != 0)
            PostToShell(code);
    }
    MyYieldProcess();
}

// ---- suspension around dialogs ----

TProgressClass* GlobalProgress = nullptr;

namespace {
TShellOrTool suspended_placement = t_controller;
}  // namespace

bool SuspendProgressDisplay() {
    if (!GlobalProgress) return false;
    PostToShell(kShellEventProgressHidden);
    // Remembered so that ResumeProgressDisplay restores the same placement; ShowWhere there also
    // clears Hidden.
    suspended_placement = GlobalProgress->AtShellOrTool;
    GlobalProgress->Hidden = true;
    BringApplicationToFront();
    return true;
}

bool ResumeProgressDisplay() {
    if (!GlobalProgress) return false;
    GlobalProgress->ShowWhere(suspended_placement);
    BringApplicationToFront();
    return true;
}

void corv_minimal_progress_initialization() {
    // On a restart, the instance from the earlier start is freed before the new one is made.
    delete GlobalProgress;
    GlobalProgress = new TProgressClass();
    suspended_placement = t_controller;
}

void corv_minimal_progress_finalization() {
    // Logged before the instance is freed.
    if (keeping_log) AddToLogFile(u"quit corv_minimal_progress, ", false);
    delete GlobalProgress;
    GlobalProgress = nullptr;
}

void ShowShortProgress(const std::u16string& text) {
    // Does nothing before start-up and after shut-down.
    if (GlobalProgress) GlobalProgress->ProgressShortMessage(text);
}

}  // namespace cv
