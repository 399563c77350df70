/*
 * Implements the up-down control's range keeping and arrow clicks, registering its class kinds
 * before the base constructor receives the kind. Every setter and every accepted click leaves the
 * position inside the limits, whichever order the limits are given in.
 */
#include "platform/vcl/UpDown.h"

#include <algorithm>

#include "platform/vcl/ClassKinds.h"

namespace cv {

namespace {

std::u16string_view UpDownKind() {
    RegisterClassKind(u"TCustomUpDown", u"TWinControl");
    RegisterClassKind(u"TUpDown", u"TCustomUpDown");
    return u"TUpDown";
}

}  // namespace

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner, UpDownKind()) {}

int32_t TUpDown::Clamped(int32_t v) const {
    // Limits may be given reversed: Min 10 and Max 0 still give the range 0..10.
    const int32_t lo = std::min(min_, max_);
    const int32_t hi = std::max(min_, max_);
    return std::clamp(v, lo, hi);
}

void TUpDown::SetMin(int32_t v) {
    min_ = v;
    position_ = Clamped(position_);
}

void TUpDown::SetMax(int32_t v) {
    max_ = v;
    position_ = Clamped(position_);
}

void TUpDown::SetPosition(int32_t v) { position_ = Clamped(v); }

bool TUpDown::ClickButton(TUDBtnType button) {
    if (!Enabled) return false;
    // 64-bit arithmetic keeps the position plus or minus Increment from overflowing.
    const int64_t step = button == btNext ? Increment : -static_cast<int64_t>(Increment);
    int64_t wanted = position_ + step;
    const int32_t lo = std::min(min_, max_);
    const int32_t hi = std::max(min_, max_);
    if (wanted > hi || wanted < lo) {
        if (!Wrap) return false;
        // Wrap jumps to the opposite end rather than carrying the excess over: at 100 in 0..100, a
        // next click gives 0.
        wanted = wanted > hi ? lo : hi;
    }
    bool allow = true;
    if (OnChangingEx)
        OnChangingEx(this, allow, static_cast<int32_t>(wanted), button == btNext ? updUp : updDown);
    if (!allow) return false;
    position_ = static_cast<int32_t>(wanted);
    if (OnClick) OnClick(this, button);
    return true;
}

}  // namespace cv
