/*
 * Builds a message dialog record from a kind, a button set and a preselected button, shows it
 * through MessageDialog, and turns an unanswered close into the preselected button's result. The
 * heading overload only joins its two texts and forwards to the single-text overload, which does
 * all the work. The help handler is accepted by both but never called here.
 */
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"

namespace cv {

// Kinds other than warning, error and confirmation all take the suite's name as caption.
std::u16string DialogCaption(TMsgDlgType kind) {
    switch (kind) {
        case mtWarning:
            return GeneralRuntime2Const::CVWarning;
        case mtError:
            return GeneralRuntime2Const::CVError;
        case mtConfirmation:
            return GeneralRuntime1Const::CVConfirmation;
        default:
            return GeneralRuntime1Const::CVCorvane;
    }
}

int32_t FormCentredMessageDlg(HWND owner, const std::u16string& text, TMsgDlgType kind,
                              TMsgDlgButtons buttons, TMsgDlgBtn default_button,
                              int32_t help_context, bool* timed_out, const TDialogHelpEvent&,
                              int32_t timeout_seconds, bool offers_dont_remind) {
    // An empty set becomes OK alone, so the search below finds a button.
    if (buttons == 0) buttons = MsgDlgButtons({mbOK});
    // A preselected button outside the set falls back to the first button shown.
    if (default_button >= mbHelp || (buttons & (1u << default_button)) == 0) {
        // The search takes the lowest-numbered button below mbHelp that is in the set; Help and
        // any later button are never preselected.
        for (int b = mbYes; b < mbHelp; ++b) {
            if (buttons & (1u << b)) {
                default_button = static_cast<TMsgDlgBtn>(b);
                break;
            }
        }
    }
    TMessageDialog dialog;
    dialog.caption = DialogCaption(kind);
    dialog.text = text;
    dialog.kind = kind;
    dialog.buttons = buttons;
    dialog.default_result = ModalResultOfButton(default_button);
    // A button without a modal result falls back to mrOk, so the value returned after an
    // unanswered close is never mrNone.
    if (dialog.default_result == mrNone) dialog.default_result = mrOk;
    dialog.help_context = help_context;
    dialog.timeout_seconds = timeout_seconds;
    dialog.offers_dont_remind = offers_dont_remind;
    // Cleared first, so the flag reports only this dialog.
    if (timed_out) *timed_out = false;
    int32_t result = MessageDialog(owner, dialog);
    // mrNone from the host means no button was pressed: the flag is set and the preselected result
    // is returned in its place.
    if (result == mrNone) {
        if (timed_out) *timed_out = true;
        result = dialog.default_result;
    }
    return result;
}

int32_t FormCentredMessageDlg(HWND owner, const std::u16string& heading,
                              const std::u16string& text, TMsgDlgType kind,
                              TMsgDlgButtons buttons, TMsgDlgBtn default_button,
                              int32_t help_context, bool* timed_out, const TDialogHelpEvent& help,
                              int32_t timeout_seconds, bool offers_dont_remind) {
    std::u16string whole = heading;
    // The break goes in only when both parts have text, so an empty heading or text leaves no
    // blank line.
    if (!heading.empty() && !text.empty()) whole += u"\r\n";
    whole += text;
    return FormCentredMessageDlg(owner, whole, kind, buttons, default_button, help_context,
                                 timed_out, help, timeout_seconds, offers_dont_remind);
}

}  // namespace cv
