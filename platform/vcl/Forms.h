// A form as the owner of its components (menus, menu items, controls), and
// a frame: a group of controls placed on a form as one component.
#pragma once

#include <string>

#include "platform/vcl/Components.h"
#include "platform/win/WinTypes.h"

namespace cv {

class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    std::u16string Caption;
    HWND Handle = 0;  // the window handle a host gave the form; 0 none
};

// The frame's controls are the components it owns.
class TCustomFrame : public TComponent {
public:
    explicit TCustomFrame(TComponent* owner = nullptr);
    ~TCustomFrame() override;
};

}  // namespace cv
