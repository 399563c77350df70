// The centred message dialog of the suite: a message dialog with a kind, a set
// of buttons, a preselected button, a help context and, optionally, a time-out
// and a "don't remind me" check box. Shown through the prompts interface
// (platform/win/Prompts.h).
//
// Non-interactive answer (no host prompts installed): the preselected
// button's modal result. A dialog that closes without an answer (mrNone from
// the host, a time-out) also gives the preselected button's result and sets
// *timed_out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/Prompts.h"

namespace cv {

// The help handler handed to the dialog (the runtime's THelpEvent): command,
// data, call-help flag. The dialog keeps it for a Help button; the prompts
// interface shows the help context instead, so it is not called here.
using TDialogHelpEvent = std::function<bool(uint16_t command, intptr_t data, bool& call_help)>;

// owner: the owner form's window (0: none). The caption follows the kind:
// "Warning", "Error", "Confirmation" or the suite's name. timed_out, when
// given, is cleared before the dialog shows and set when it closed without an
// answer. Returns the modal result.
int32_t FormCentredMessageDlg(HWND owner, const std::u16string& text, TMsgDlgType kind,
                              TMsgDlgButtons buttons, TMsgDlgBtn default_button,
                              int32_t help_context, bool* timed_out = nullptr,
                              const TDialogHelpEvent& help = {}, int32_t timeout_seconds = 0,
                              bool offers_dont_remind = false);

// The same with a heading line above the text (heading, a line break, text).
int32_t FormCentredMessageDlg(HWND owner, const std::u16string& heading,
                              const std::u16string& text, TMsgDlgType kind,
                              TMsgDlgButtons buttons, TMsgDlgBtn default_button,
                              int32_t help_context, bool* timed_out = nullptr,
                              const TDialogHelpEvent& help = {}, int32_t timeout_seconds = 0,
                              bool offers_dont_remind = false);

// The caption of a dialog of this kind.
std::u16string DialogCaption(TMsgDlgType kind);

}  // namespace cv
