// A headless model of the component pack's edits: an edit, and an edit with a
// button beside it whose click a derived control may take over.
#pragma once

#include <string_view>

#include "platform/vcl/Components.h"
#include "platform/vcl/StdCtrls.h"

namespace cv {

class TAdvEdit : public TCustomEdit {
public:
    explicit TAdvEdit(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvEdit")
        : TCustomEdit(owner, kind) {}
};

class TAdvEditBtn : public TAdvEdit {
public:
    explicit TAdvEditBtn(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvEditBtn")
        : TAdvEdit(owner, kind) {}
    // The button's click: OnClickBtn, when the control is enabled.
    virtual void ClickButton() {
        if (Enabled && OnClickBtn) OnClickBtn(this);
    }
    TNotifyEvent OnClickBtn;
};

}  // namespace cv
