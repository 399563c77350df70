// Message boxes and questions to the user, through one replaceable interface.
//
// A host with a user interface installs its own TPrompts. Without one, every
// message box is answered non-interactively with its default button (the
// button Enter would press): MB_OK -> IDOK; MB_OKCANCEL -> IDOK;
// MB_YESNO and MB_YESNOCANCEL -> IDYES; MB_RETRYCANCEL -> IDRETRY;
// MB_ABORTRETRYIGNORE -> IDABORT; MB_DEFBUTTON2 / MB_DEFBUTTON3 choose the
// second or third button instead (IDCANCEL, IDNO, IDCANCEL, IDRETRY, IGNORE...).
// Nothing is shown or printed.
//
// Message dialogs (the VCL's MessageDlg: any set of buttons, modal results)
// go through the same interface; without a host they answer the default
// result the caller names in the request.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};

enum : int32_t {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// ---- message dialogs ----

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
};
// A set of buttons: bit (1 << TMsgDlgBtn).
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons) set |= 1u << b;
    return set;
}

// Modal results (the numbering the suite's dialogs answer with).
enum : int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// The modal result a button closes its dialog with; mrNone for Help.
int32_t ModalResultOfButton(TMsgDlgBtn button);

// One modal message dialog. default_result is the answer of the preselected
// button, which a non-interactive run gives.
struct TMessageDialog {
    std::u16string caption;
    std::u16string text;
    TMsgDlgType kind = mtInformation;
    TMsgDlgButtons buttons = 0;
    int32_t default_result = mrOk;
    int32_t help_context = 0;
    int32_t timeout_seconds = 0;     // > 0: closes itself with default_result after that time
    bool offers_dont_remind = false;  // shows a "don't remind me" check box
};

class TPrompts {
public:
    virtual ~TPrompts();
    virtual int32_t MessageBox(HWND owner, const std::u16string& text,
                               const std::u16string& caption, uint32_t flags) = 0;
    // A message dialog; answers a modal result, mrNone when it closed without
    // an answer (timed out). The base answers dialog.default_result.
    virtual int32_t MessageDialog(HWND owner, const TMessageDialog& dialog);
};

// The answer of the default button of a message box with these flags.
int32_t DefaultPromptAnswer(uint32_t flags);

// Installs a host's prompts (not owned); nullptr restores the non-interactive
// default. Returns the previous one (nullptr when it was the default).
TPrompts* SetPrompts(TPrompts* prompts);
TPrompts& Prompts();

// Shows a message box through the installed prompts and returns the answer.
int32_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   uint32_t flags);

// Shows a message dialog through the installed prompts and returns the answer.
int32_t MessageDialog(HWND owner, const TMessageDialog& dialog);

// Records every message box and message dialog and answers from a queue
// (then the default button, or the dialog's default result); installs itself
// for its lifetime. For hosts and tests.
class TRecordingPrompts : public TPrompts {
public:
    struct Shown {
        std::u16string text;
        std::u16string caption;
        uint32_t flags = 0;                // message boxes
        bool is_dialog = false;            // the fields below: message dialogs
        TMsgDlgType kind = mtInformation;
        TMsgDlgButtons buttons = 0;
        int32_t default_result = mrNone;
        int32_t help_context = 0;
    };
    TRecordingPrompts();
    ~TRecordingPrompts() override;
    int32_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       uint32_t flags) override;
    int32_t MessageDialog(HWND owner, const TMessageDialog& dialog) override;

    std::vector<Shown> shown;
    std::deque<int32_t> answers;

private:
    TPrompts* previous_;
};

}  // namespace cv
