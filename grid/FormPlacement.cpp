/*
 * Places a dialog beside a reference control within the work area, and gives an up-down control a
 * wide range centred on 0.
 */
#include "grid/FormPlacement.h"

#include <algorithm>

#include "runtime/strings/WinGenOk.h"

namespace cv {

void PlaceBesideForm(TControl& form, const TControl* reference) {
    if (reference == nullptr || !reference->Visible) return;
    const int32_t t = reference->Top();
    const int32_t l = reference->Left();
    const int32_t b = t + reference->Height();
    const int32_t r = l + reference->Width();
    const int32_t W = Work_Area.Right;
    const int32_t H = Work_Area.Bottom;

    // A form larger than the work area keeps its caption on screen: neither
    // edge goes below 0.
    bool fits_beside;
    // The side with more free room wins: l = 300 with only 200 free on the right puts the form on
    // the left. fits_beside records whether it cleared the limit before the 0 clamp.
    if (W - r < l) {
        fits_beside = l - form.Width() >= 0;
        form.SetLeft(std::max(0, l - form.Width()));
    } else {
        fits_beside = W - form.Width() >= r;
        form.SetLeft(std::max(0, std::min(W - form.Width(), r)));
    }

    // Only a form that fits beside the reference shares its top; otherwise it goes above or below,
    // on the side with more room.
    if (fits_beside)
        form.SetTop(std::max(0, t));
    else if (H - b < t)
        form.SetTop(std::max(0, t - form.Height()));
    else
        form.SetTop(std::max(0, std::min(H - form.Height(), b)));
}

void SetUpDownFullRange(TUpDown& up_down) {
    up_down.SetMax(10000);
    up_down.SetMin(-10000);
    up_down.SetPosition(0);
}

}  // namespace cv
