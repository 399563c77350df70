/*
 * Shows the program's warning and information dialogs. Each one is centred on the given form
 * through FormCentredMessageDlg, with OK preselected, the shared Global_TimedOut flag and
 * Global_HelpProc. The dialogs that pass a heading before the message also pass two more arguments
 * and run inside TErrorMessageBusyScope, which holds Global_ErrorMessageBusy for as long as the
 * dialog is up. The shorter messages go through ShowWarning and leave that flag alone.
 */
#include "corpus/input/warning_dialogs.h"

#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

namespace cv {

namespace {

// Keeps Global_ErrorMessageBusy set while a dialog with a heading is shown.
class TErrorMessageBusyScope {
public:
    TErrorMessageBusyScope() {
        WaitedFor(Global_ErrorMessageBusy, 5);
        Global_ErrorMessageBusy = true;
    }
    // The destructor clears the flag on any exit from the scope, including an exception thrown
    // while the dialog is shown.
    ~TErrorMessageBusyScope() { Global_ErrorMessageBusy = false; }
    TErrorMessageBusyScope(const TErrorMessageBusyScope&) = delete;
    TErrorMessageBusyScope& operator=(const TErrorMessageBusyScope&) = delete;
};

// The dialogs without a heading: shown at once, OK preselected.
void ShowWarning(HWND form, const std::u16string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                 int32_t help_context) {
    FormCentredMessageDlg(form, text, kind, buttons, mbOK, help_context, &Global_TimedOut, Global_HelpProc);
}

}  // namespace

void WarnProblemWithRecommendation(HWND form, const std::u16string& problem, const std::u16string& recommendation,
                                   int32_t help_context) {
    // The problem is the dialog's heading and the recommendation its message, with OK, Cancel and
    // Help.
    TErrorMessageBusyScope busy;
    FormCentredMessageDlg(form, problem, Format(u"Recommendation: %s", {recommendation}), mtWarning,
                          MsgDlgButtons({mbOK, mbCancel, mbHelp}), mbOK, help_context, &Global_TimedOut,
                          Global_HelpProc, 10, true);
}

void WarnPleaseCheckSettings(HWND form) {
    ShowWarning(form, u"Please check the settings", mtError, MsgDlgButtons({mbOK}), 0);
}

void WarnWillIgnoreEntriesNotInXYPercentOfTexts(HWND form, int32_t min_texts, int32_t n_texts, float percent) {
    TErrorMessageBusyScope busy;
    // The percentage is widened to double so that Format's %.1n can print it with one decimal
    // place.
    FormCentredMessageDlg(
        form, u"key words",
        Format(u"Your settings will ignore entries not in at least %d of the %d text files (%.1n%%)",
               {min_texts, n_texts, static_cast<double>(percent)}),
        mtInformation, MsgDlgButtons({mbOK, mbHelp}), mbOK, 2430, &Global_TimedOut, Global_HelpProc, 10, true);
}

void WarnKeyWordsFoundLessThanNPercentMatches(HWND form, int32_t n) {
    ShowWarning(form,
                Format(u"only %d %% of the words found in ref. corpus;\rmaybe your wordlists need re-sorting", {n}),
                mtWarning, MsgDlgButtons({mbOK, mbHelp}), 5480);
}

void WarnInvalidFileForTool(HWND form, const std::u16string& fname, tool_type tool) {
    // The help topic depends on the tool: 3340 for any tool other than the three checked below, so
    // for example tt_kwicker gets 3240 and tt_wordlist gets 3490.
    int32_t help_context = 3340;
    if (tool == tt_wordlist) help_context = 3490;
    if (tool == tt_kwicker) help_context = 3240;
    if (tool == tt_keywords) help_context = 3520;
    ShowWarning(form, Format(u"%s doesn't seem to be a valid file for %s", {fname, Tool_Name(tool)}), mtError,
                MsgDlgButtons({mbOK, mbHelp}), help_context);
}

void WarnNotLemmaProcessingButLemmasFound(HWND form) {
    ShowWarning(form, u"joined words in the word list were skipped", mtInformation, MsgDlgButtons({mbOK, mbHelp}),
                2436);
}

}  // namespace cv
