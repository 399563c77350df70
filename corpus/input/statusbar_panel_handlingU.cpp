/*
 * Updates one panel of a status bar. Both setters need a bar, and a null one raises
 * EAssertionFailed. A panel index outside zero to below the bar's panel count is skipped without
 * notice.
 */
#include "corpus/input/statusbar_panel_handlingU.h"

#include "platform/controls/AdvOfficeStatusBar.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

void AssertBarAssigned(const TAdvOfficeStatusBar* bar) {
    if (!bar) throw EAssertionFailed(u"statusbar_panel_handlingU: status bar not assigned");
}

bool ValidPanel(const TAdvOfficeStatusBar& bar, int32_t panel) {
    return panel >= 0 && panel < bar.Panels.Count();
}

}  // namespace

void SetStatusPanelText(TAdvOfficeStatusBar* bar, const std::u16string& text, int32_t panel) {
    AssertBarAssigned(bar);
    if (ValidPanel(*bar, panel)) bar->Panels[panel].Text = text;
}

bool SetStatusPanelProgress(TAdvOfficeStatusBar* bar, int32_t position, int32_t panel) {
    AssertBarAssigned(bar);
    if (!ValidPanel(*bar, panel)) return false;
    TAdvOfficeStatusPanelProgress& progress = bar->Panels[panel].Progress;
    // An unchanged position returns false without writing, so a caller can tell whether the bar
    // actually changed.
    if (progress.Position == position) return false;
    progress.Position = position;
    return true;
}

}  // namespace cv
