// Message boxes and questions to the user, through one replaceable interface.
//
// A host with a user interface installs its own TPrompts. Without one, every
// message box is answered non-interactively with its default button (the
// button Enter would press): MB_OK -> IDOK; MB_OKCANCEL -> IDOK;
// MB_YESNO and MB_YESNOCANCEL -> IDYES; MB_RETRYCANCEL -> IDRETRY;
// MB_ABORTRETRYIGNORE -> IDABORT; MB_DEFBUTTON2 / MB_DEFBUTTON3 choose the
// second or third button instead (IDCANCEL, IDNO, IDCANCEL, IDRETRY, IGNORE...).
// Nothing is shown or printed.
#pragma once

#include <cstdint>
#include <deque>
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

class TPrompts {
public:
    virtual ~TPrompts();
    virtual int32_t MessageBox(HWND owner, const std::u16string& text,
                               const std::u16string& caption, uint32_t flags) = 0;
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

// Records every message box and answers from a queue (then the default
// button); installs itself for its lifetime. For hosts and tests.
class TRecordingPrompts : public TPrompts {
public:
    struct Shown {
        std::u16string text;
        std::u16string caption;
        uint32_t flags = 0;
    };
    TRecordingPrompts();
    ~TRecordingPrompts() override;
    int32_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       uint32_t flags) override;

    std::vector<Shown> shown;
    std::deque<int32_t> answers;

private:
    TPrompts* previous_;
};

}  // namespace cv
