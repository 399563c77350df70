/*
 * Keeps a registry from window handles to live forms, so that messages posted to or sent to a
 * form's handle reach that form. Handles are handed out lazily by TForm::Handle from a counter
 * that only grows, and the destructor removes the entry again. FormWindowProc and
 * ProcessPostedMessages both look the form up in that registry before each delivery, so a form
 * freed by a handler is never touched afterwards. TApplication::ProcessMessages walks a snapshot
 * of the registry.
 */
#include "platform/vcl/Forms.h"

#include <map>
#include <vector>

#include "platform/win/Messages.h"

namespace cv {

TApplication Application;

namespace {

// Window handles of forms lie in a range of their own, far from handles a
// host gives.
constexpr HWND kFirstFormHandle = 0x7E000000;
// Only ever incremented, so a freed form's handle is never handed out again.
HWND next_handle = kFirstFormHandle;
std::map<HWND, TForm*> forms_by_handle;

// A message for a handle whose form is gone is answered with 0.
LRESULT FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* form = TForm::FromHandle(hwnd);
    return form ? form->Perform(message, wParam, lParam) : 0;
}

}  // namespace

TForm::TForm(TComponent* owner, std::u16string_view kind) : TWinControl(owner, u"TForm") {
    // Any other kind leaves the class kind as "TForm".
    if (ClassKindInheritsFrom(kind, u"TCustomForm")) SetClassKind(std::u16string(kind));
    Properties().PublishInteger(u"PixelsPerInch", PixelsPerInch);
}

TForm::~TForm() {
    if (handle_ != 0) {
        DiscardMessages(handle_);
        SetWindowProc(handle_, nullptr);
        forms_by_handle.erase(handle_);
    }
}

HWND TForm::Handle() {
    if (handle_ == 0) {
        handle_ = next_handle++;
        forms_by_handle[handle_] = this;
        SetWindowProc(handle_, &FormWindowProc);
    }
    return handle_;
}

int32_t TForm::ProcessPostedMessages() {
    if (handle_ == 0) return 0;
    int32_t count = 0;
    MSG msg;
    // Copied because a handler may delete this form, after which handle_ must not be read.
    const HWND handle = handle_;
    // A handler may free the form: stop once its handle is gone.
    while (forms_by_handle.contains(handle) && PeekMessage(msg, handle, 0, 0, PM_REMOVE)) {
        ++count;
        Perform(msg.message, msg.wParam, msg.lParam);
    }
    return count;
}

TForm* TForm::FromHandle(HWND handle) {
    const auto it = forms_by_handle.find(handle);
    return it == forms_by_handle.end() ? nullptr : it->second;
}

TCustomFrame::TCustomFrame(TComponent* owner) : TWinControl(owner, u"TCustomFrame") {}

TCustomFrame::~TCustomFrame() = default;

void TApplication::ProcessMessages() {
    // A snapshot, since handlers may create or free forms and change the map. Forms created during
    // the pass wait for the next call, and freed ones fail the FromHandle lookup.
    std::vector<HWND> handles;
    handles.reserve(forms_by_handle.size());
    for (const auto& entry : forms_by_handle) handles.push_back(entry.first);
    for (HWND h : handles)
        if (TForm* form = TForm::FromHandle(h)) form->ProcessPostedMessages();
    if (YieldHook) YieldHook();
}

}  // namespace cv
