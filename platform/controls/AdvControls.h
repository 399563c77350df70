// Headless models of the TMS controls whose states the form-state files keep:
// office check box, radio button and radio group, spin edit and the combos.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vcl/ExtCtrls.h"

namespace cv {

class TAdvOfficeCheckBox : public TCheckControl {
public:
    explicit TAdvOfficeCheckBox(TComponent* owner = nullptr,
                                std::u16string_view kind = u"TAdvOfficeCheckBox")
        : TCheckControl(owner, kind) {}
};

class TAdvOfficeRadioButton : public TCheckControl {
public:
    explicit TAdvOfficeRadioButton(TComponent* owner = nullptr,
                                   std::u16string_view kind = u"TAdvOfficeRadioButton")
        : TCheckControl(owner, kind) {}
};

class TAdvOfficeRadioGroup : public TItemsGroup {
public:
    explicit TAdvOfficeRadioGroup(TComponent* owner = nullptr,
                                  std::u16string_view kind = u"TAdvOfficeRadioGroup")
        : TItemsGroup(owner, kind) {}
};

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

class TAdvComboBox : public TAdvCustomCombo {
public:
    explicit TAdvComboBox(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvComboBox")
        : TAdvCustomCombo(owner, kind) {}
};

// The other TMS combo family (its own class line).
class TAdvCustomComboBox : public TCustomComboBox {
public:
    explicit TAdvCustomComboBox(TComponent* owner = nullptr,
                                std::u16string_view kind = u"TAdvCustomComboBox")
        : TCustomComboBox(owner, kind) {}
};

}  // namespace cv
