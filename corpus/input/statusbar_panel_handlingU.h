// Setting the text and the progress position of one panel of a status bar.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

class TAdvOfficeStatusBar;

// Sets the panel's text when the index is below the bar's panel count;
// otherwise does nothing. Without a bar: EAssertionFailed ("status bar not
// assigned").
void SetStatusPanelText(TAdvOfficeStatusBar* bar, const std::u16string& text, int32_t panel);

// Sets the panel's progress position when the index is valid and the
// position differs; true when it was changed. The same assertion.
bool SetStatusPanelProgress(TAdvOfficeStatusBar* bar, int32_t position, int32_t panel);

}  // namespace cv
