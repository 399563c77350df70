// Headless models of the TMS controls whose states the form-state files keep:
// office check box, radio button and radio group, spin edit and the combos.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vcl/ExtCtrls.h"

namespace cv {

using TAdvOfficeCheckBox = TKindOf<TCheckControl, u"TAdvOfficeCheckBox">;

using TAdvOfficeRadioButton = TKindOf<TCheckControl, u"TAdvOfficeRadioButton">;

using TAdvOfficeRadioGroup = TKindOf<TItemsGroup, u"TAdvOfficeRadioGroup">;

enum TAdvSpinType : uint8_t { sptNormal, sptFloat, sptDate, sptTime, sptHex };

// A spin edit of whole numbers (Value) or, as sptFloat, of floats
// (FloatValue).
class TAdvSpinEdit : public TCustomEdit {
public:
    explicit TAdvSpinEdit(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvSpinEdit")
        : TCustomEdit(owner, kind) {}
    TAdvSpinType SpinType = sptNormal;
    int32_t Value = 0;
    double FloatValue = 0;
};

class TAdvCustomCombo : public TCustomComboBox {
public:
    explicit TAdvCustomCombo(TComponent* owner = nullptr,
                             std::u16string_view kind = u"TAdvCustomCombo")
        : TCustomComboBox(owner, kind) {}
};

using TAdvComboBox = TKindOf<TAdvCustomCombo, u"TAdvComboBox">;

// The other TMS combo family (its own class line).
using TAdvCustomComboBox = TKindOf<TCustomComboBox, u"TAdvCustomComboBox">;

}  // namespace cv
