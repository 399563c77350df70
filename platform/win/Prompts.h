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
// Text files the system asks to show go to the host's viewer through the same
// interface (OpenTextFile). The file name is handed over as it is and never
// becomes part of a command line. Without a host nothing is opened and the
// answer is SE_ERR_NOASSOC.
//
// The system's folder chooser goes through the same interface; without a host
// it answers as if the user cancelled: an empty folder.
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

class TPrinter;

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

// Results of a request to start a program or open a document: above 32 when
// it started, else one of these.
enum : uint32_t {
    SE_ERR_FNF = 2,  // file not found
    SE_ERR_PNF = 3,  // path not found
    SE_ERR_ACCESSDENIED = 5,
    SE_ERR_OOM = 8,
    SE_ERR_SHARE = 26,
    SE_ERR_ASSOCINCOMPLETE = 27,
    SE_ERR_DDETIMEOUT = 28,
    SE_ERR_DDEFAIL = 29,
    SE_ERR_DDEBUSY = 30,
    SE_ERR_NOASSOC = 31,  // no application is associated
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

// The print dialog: which pages to print. The printer is the platform's
// (Printer()); a host that lets the user choose another installs it with
// SetPrinter before it answers.
enum TPrintRange : uint8_t { prAllPages, prSelection, prPageNums };
struct TPrintDialog {
    std::u16string title;  // the window text
    int32_t min_page = 1;
    int32_t max_page = 1;
    int32_t from_page = 1;  // in and out
    int32_t to_page = 1;    // in and out
    bool allow_page_nums = false;
    bool allow_selection = false;
    TPrintRange range = prAllPages;  // in and out
};

class TPrompts {
public:
    virtual ~TPrompts();
    virtual int32_t MessageBox(HWND owner, const std::u16string& text,
                               const std::u16string& caption, uint32_t flags) = 0;
    // Shows a text file in a plain-text viewer or editor; an empty file name
    // opens the viewer empty, in folder. Answers a start result (above 32
    // when it opened). This default opens nothing: SE_ERR_NOASSOC.
    virtual uint32_t OpenTextFile(HWND owner, const std::u16string& file_name,
                                  const std::u16string& folder);
    // A message dialog; answers a modal result, mrNone when it closed without
    // an answer (timed out). The base answers dialog.default_result.
    virtual int32_t MessageDialog(HWND owner, const TMessageDialog& dialog);
    // The system's folder chooser, with its title and OK-button caption,
    // opened at the suggested folder (the system's default place when
    // empty). Answers the chosen folder, empty when cancelled. The base
    // cancels.
    virtual std::u16string ChooseFolder(HWND owner, const std::u16string& title,
                                        const std::u16string& ok_caption,
                                        const std::u16string& suggested);
    // The print dialog; true when confirmed, with the range and pages chosen
    // in dialog. The base answers all pages on the current printer (true).
    virtual bool PrintDialog(HWND owner, TPrintDialog& dialog);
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

// Asks the installed prompts to show a text file (see TPrompts::OpenTextFile).
uint32_t OpenTextFile(HWND owner, const std::u16string& file_name, const std::u16string& folder);

// Records every message box and answers from a queue (then the default
// button), and every text file it is asked to show, answered from a queue
// (then SE_ERR_NOASSOC); installs itself for its lifetime. For hosts and tests.

// Shows a message dialog through the installed prompts and returns the answer.
int32_t MessageDialog(HWND owner, const TMessageDialog& dialog);

// Shows the folder chooser through the installed prompts (see
// TPrompts::ChooseFolder).
std::u16string ChooseFolder(HWND owner, const std::u16string& title,
                            const std::u16string& ok_caption, const std::u16string& suggested);

// Shows the print dialog through the installed prompts (see
// TPrompts::PrintDialog).
bool PrintDialog(HWND owner, TPrintDialog& dialog);

// Records every message box, message dialog, folder chooser and print
// dialog and answers
// from a queue (then the default button, the dialog's default result, a
// cancelled chooser, or all pages); installs itself for its lifetime. A
// print answer may also install another printer. For hosts and tests.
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
    struct Opened {
        HWND owner = 0;
        std::u16string file_name;
        std::u16string folder;
    };
    TRecordingPrompts();
    ~TRecordingPrompts() override;
    int32_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       uint32_t flags) override;
    uint32_t OpenTextFile(HWND owner, const std::u16string& file_name,
                          const std::u16string& folder) override;
    int32_t MessageDialog(HWND owner, const TMessageDialog& dialog) override;
    std::u16string ChooseFolder(HWND owner, const std::u16string& title,
                                const std::u16string& ok_caption,
                                const std::u16string& suggested) override;
    bool PrintDialog(HWND owner, TPrintDialog& dialog) override;

    struct FolderChooser {
        std::u16string title;
        std::u16string ok_caption;
        std::u16string suggested;
    };
    std::vector<FolderChooser> folder_choosers;
    std::deque<std::u16string> folder_answers;
    std::vector<Shown> shown;
    std::deque<int32_t> answers;
    std::vector<Opened> opened;
    std::deque<uint32_t> open_answers;
    // Print dialogs as shown; answered from print_answers (then all pages).
    struct PrintAnswer {
        bool confirmed = true;
        TPrintRange range = prAllPages;
        int32_t from_page = 1;
        int32_t to_page = 1;
        TPrinter* printer = nullptr;  // installed with SetPrinter when not null
    };
    std::vector<TPrintDialog> print_dialogs;
    std::deque<PrintAnswer> print_answers;

private:
    TPrompts* previous_;
};

}  // namespace cv
