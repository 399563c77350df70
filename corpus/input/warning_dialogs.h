// Ready-made warning dialogs that the engines show at fixed moments. Each
// hands its message to the suite's centred message dialog with the shared
// time-out flag (Global_TimedOut) and help handler (Global_HelpProc); the
// callers do not use the answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

// Warning with problem as its heading and "Recommendation: <recommendation>"
// as its text; OK (preselected), Cancel and Help; closes itself after 10
// seconds and offers "don't remind me". Waits up to 5 seconds while another
// error message is open and keeps Global_ErrorMessageBusy set while shown.
void WarnProblemWithRecommendation(HWND form, const std::u16string& problem, const std::u16string& recommendation,
                                   int32_t help_context);

}  // namespace cv
