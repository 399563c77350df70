// A headless scroll box: a windowed control whose content may be larger than
// itself, with the ranges its two scroll bars cover.
#pragma once

#include <cstdint>

#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/Controls.h"

namespace cv {

struct TControlScrollBar {
    int32_t Range = 0;
    int32_t Position = 0;
};

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner = nullptr) : TWinControl(owner, Kind()) {}
    int32_t ClientWidth() const { return Width(); }
    int32_t ClientHeight() const { return Height(); }
    void SetClientWidth(int32_t v) { SetWidth(v); }
    void SetClientHeight(int32_t v) { SetHeight(v); }
    TControlScrollBar HorzScrollBar;
    TControlScrollBar VertScrollBar;
    bool DoubleBuffered = false;

private:
    static std::u16string_view Kind() {
        RegisterClassKind(u"TScrollBox", u"TScrollingWinControl");
        return u"TScrollBox";
    }
};

}  // namespace cv
