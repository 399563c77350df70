// A headless model of the component pack's form styler: the style it gives
// its form, and the notification it raises when that style changes.
#pragma once

#include "platform/controls/TMSStyles.h"
#include "platform/vcl/Components.h"

namespace cv {

class TAdvFormStyler : public TComponent {
public:
    explicit TAdvFormStyler(TComponent* owner = nullptr) : TComponent(owner) {}

    TTMSStyle Style() const { return style_; }
    // A different style raises OnChange; the same style does nothing.
    void SetStyle(TTMSStyle style) {
        if (style == style_) return;
        style_ = style;
        if (OnChange) OnChange(this);
    }
    TNotifyEvent OnChange;

private:
    TTMSStyle style_ = tmsStyle0;
};

}  // namespace cv
