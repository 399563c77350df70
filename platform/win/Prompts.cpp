/*
 * Routes every message box, dialog, folder chooser, print dialog and text-file request through one
 * installed TPrompts. With none installed, a built-in object answers each request without user
 * interaction. TRecordingPrompts installs itself on construction and reinstalls the previous
 * prompts on destruction, so nested recorders must be destroyed in the reverse order of their
 * creation. While installed, it records each request and answers from per-kind queues, falling
 * back to the base answers when a queue runs dry.
 */
#include "platform/win/Prompts.h"

#include <utility>

#include "platform/vcl/Printers.h"

namespace cv {

TPrompts::~TPrompts() = default;

uint32_t TPrompts::OpenTextFile(HWND, const std::u16string&, const std::u16string&) {
    return SE_ERR_NOASSOC;
}

int32_t TPrompts::MessageDialog(HWND, const TMessageDialog& dialog) {
    return dialog.default_result;
}

std::u16string TPrompts::ChooseFolder(HWND, const std::u16string&, const std::u16string&,
                                      const std::u16string&) {
    return {};
}

// Only the range is set; from_page and to_page keep whatever the caller put in.
bool TPrompts::PrintDialog(HWND, TPrintDialog& dialog) {
    dialog.range = prAllPages;
    return true;
}

// The table follows the enum order mbYes..mbHelp, so mbCancel (3) gives mrCancel, and mbHelp (10)
// gives mrNone.
int32_t ModalResultOfButton(TMsgDlgBtn button) {
    static const int32_t results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return button <= mbHelp ? results[button] : mrNone;
}

// Rows are the box type (MB_OK..MB_RETRYCANCEL) and columns the default button. Two-button rows
// repeat their second button, so MB_DEFBUTTON3 on MB_OKCANCEL gives IDCANCEL.
int32_t DefaultPromptAnswer(uint32_t flags) {
    static const int32_t buttons[6][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    uint32_t type = flags & MB_TYPEMASK;
    if (type > 5) type = 0;
    // For example, MB_YESNOCANCEL | MB_DEFBUTTON2 = 0x103 gives type 3 and default 1, which is
    // IDNO.
    uint32_t def = (flags & MB_DEFMASK) >> 8;
    if (def > 2) def = 0;
    return buttons[type][def];
}

namespace {

// Only MessageBox is overridden; the other requests take the TPrompts base answers.
class TDefaultPrompts final : public TPrompts {
public:
    int32_t MessageBox(HWND, const std::u16string&, const std::u16string&,
                       uint32_t flags) override {
        return DefaultPromptAnswer(flags);
    }
};

TDefaultPrompts default_prompts;
TPrompts* installed_prompts = nullptr;

}  // namespace

// The pointer is not owned, and nullptr falls back to default_prompts.
TPrompts* SetPrompts(TPrompts* prompts) {
    TPrompts* previous = installed_prompts;
    installed_prompts = prompts;
    return previous;
}

TPrompts& Prompts() {
    return installed_prompts ? *installed_prompts : default_prompts;
}

int32_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   uint32_t flags) {
    return Prompts().MessageBox(owner, text, caption, flags);
}

uint32_t OpenTextFile(HWND owner, const std::u16string& file_name, const std::u16string& folder) {
    return Prompts().OpenTextFile(owner, file_name, folder);
}

int32_t MessageDialog(HWND owner, const TMessageDialog& dialog) {
    return Prompts().MessageDialog(owner, dialog);
}

bool PrintDialog(HWND owner, TPrintDialog& dialog) { return Prompts().PrintDialog(owner, dialog); }

std::u16string ChooseFolder(HWND owner, const std::u16string& title,
                            const std::u16string& ok_caption, const std::u16string& suggested) {
    return Prompts().ChooseFolder(owner, title, ok_caption, suggested);
}

TRecordingPrompts::TRecordingPrompts() : previous_(SetPrompts(this)) {}

TRecordingPrompts::~TRecordingPrompts() { SetPrompts(previous_); }

int32_t TRecordingPrompts::MessageBox(HWND, const std::u16string& text,
                                      const std::u16string& caption, uint32_t flags) {
    // The request is recorded even when a queued answer is used, and answers is shared with
    // MessageDialog in call order.
    shown.push_back({text, caption, flags});
    if (!answers.empty()) {
        int32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    return DefaultPromptAnswer(flags);
}

uint32_t TRecordingPrompts::OpenTextFile(HWND owner, const std::u16string& file_name,
                                         const std::u16string& folder) {
    opened.push_back({owner, file_name, folder});
    if (!open_answers.empty()) {
        const uint32_t a = open_answers.front();
        open_answers.pop_front();
        return a;
    }
    return SE_ERR_NOASSOC;
}

int32_t TRecordingPrompts::MessageDialog(HWND, const TMessageDialog& dialog) {
    Shown s;
    s.text = dialog.text;
    s.caption = dialog.caption;
    s.is_dialog = true;
    s.kind = dialog.kind;
    s.buttons = dialog.buttons;
    s.default_result = dialog.default_result;
    s.help_context = dialog.help_context;
    shown.push_back(std::move(s));
    // This uses the same queue as MessageBox, so queued answers must follow the order in which the
    // boxes and dialogs are shown.
    if (!answers.empty()) {
        int32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    return dialog.default_result;
}

std::u16string TRecordingPrompts::ChooseFolder(HWND, const std::u16string& title,
                                               const std::u16string& ok_caption,
                                               const std::u16string& suggested) {
    folder_choosers.push_back({title, ok_caption, suggested});
    // An empty queue answers an empty folder, as if the chooser were cancelled.
    if (folder_answers.empty()) return {};
    std::u16string a = std::move(folder_answers.front());
    folder_answers.pop_front();
    return a;
}

bool TRecordingPrompts::PrintDialog(HWND owner, TPrintDialog& dialog) {
    // The copy is taken before the answer overwrites the range and pages, so it holds the dialog
    // as the caller filled it in.
    print_dialogs.push_back(dialog);
    if (print_answers.empty()) return TPrompts::PrintDialog(owner, dialog);
    const PrintAnswer a = print_answers.front();
    print_answers.pop_front();
    if (a.printer) SetPrinter(a.printer);
    dialog.range = a.range;
    dialog.from_page = a.from_page;
    dialog.to_page = a.to_page;
    // Even an unconfirmed answer writes its range and pages into the dialog.
    return a.confirmed;
}

}  // namespace cv
