// Ready-made warning dialogs that the engines show at fixed moments. Each
// hands its message to the suite's centred message dialog with the shared
// time-out flag (Global_TimedOut) and help handler (Global_HelpProc); the
// callers do not use the answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// Warning with problem as its heading and "Recommendation: <recommendation>"
// as its text; OK (preselected), Cancel and Help; closes itself after 10
// seconds and offers "don't remind me". Waits up to 5 seconds while another
// error message is open and keeps Global_ErrorMessageBusy set while shown.
void WarnProblemWithRecommendation(HWND form, const std::u16string& problem, const std::u16string& recommendation,
                                   int32_t help_context);

// Error "Please check the settings"; OK only.
void WarnPleaseCheckSettings(HWND form);

// Information headed "key words": entries in fewer than min_texts of the
// n_texts texts (percent of them) will be ignored; OK (preselected) and Help,
// help context 2430; closes itself after 10 seconds and offers "don't remind
// me". Waits and marks Global_ErrorMessageBusy as WarnProblemWithRecommendation.
void WarnWillIgnoreEntriesNotInXYPercentOfTexts(HWND form, int32_t min_texts, int32_t n_texts, float percent);

// Warning: only n per cent of the words were found in the reference corpus,
// the word lists may need re-sorting; OK and Help, help context 5480.
void WarnKeyWordsFoundLessThanNPercentMatches(HWND form, int32_t n);

// Error: fname does not seem to be a file of the tool (by its display name);
// OK and Help, help context 3490 (word list), 3240 (dadezidance), 3520 (key
// words) or 3340 (any other tool).
void WarnInvalidFileForTool(HWND form, const std::u16string& fname, tool_type tool);

// Information "joined words in the word list were skipped"; OK and Help, help
// context 2436.
void WarnNotLemmaProcessingButLemmasFound(HWND form);

}  // namespace cv
