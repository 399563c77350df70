// A form: the windowed control that owns its components (menus, menu items,
// controls), with its resolution and font scale, and a window handle whose
// posted and sent messages reach the form's handlers by message number. A
// frame: a group of controls placed on a form as one component. The
// application processes the forms' posted messages and yields to the host.
#pragma once

#include <string>

#include "platform/vcl/Controls.h"
#include "platform/win/WinTypes.h"

namespace cv {

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner = nullptr, std::u16string_view kind = u"TForm");
    // Drops the window's waiting messages and its handle.
    ~TForm() override;

    int32_t PixelsPerInch = 96;
    double FontScale = 1.0;  // the factor the form's fonts were scaled by

    // The form's window handle, made on first use; messages posted to it
    // (PostMessage) wait in its queue until ProcessPostedMessages, messages
    // sent to it (SendMessage) go to its handler at once.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    // Hands every waiting message of the form's window to its handler, in
    // the order they were posted; answers how many there were.
    int32_t ProcessPostedMessages();
    // The form that owns the handle; nullptr for any other handle.
    static TForm* FromHandle(HWND handle);

private:
    HWND handle_ = 0;
};

// The frame's controls are the components it owns.
class TCustomFrame : public TWinControl {
public:
    explicit TCustomFrame(TComponent* owner = nullptr);
    ~TCustomFrame() override;
};

class TApplication {
public:
    // Hands the waiting messages of every form's window to the forms, then
    // calls the yield hook once (the runtime sets it to MyYieldProcess).
    void ProcessMessages();
    void (*YieldHook)() = nullptr;
    // The program's main window, set by the host (not owned); none by default.
    TForm* MainForm = nullptr;
};

extern TApplication Application;

}  // namespace cv
