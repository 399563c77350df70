// Headless controls: a control has a parent windowed control, bounds, a
// colour, a font, enabled and visible states and an invalidation count in
// place of painting; a windowed control holds its child controls in order.
// A control stands for the class kind it was made as (ClassKinds.h), and
// publishes its properties by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinTypes.h"

namespace cv {

inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);

// A window message as a control's handler receives it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
using TMessageHandler = std::function<void(TMessage& message)>;

class TWinControl;

class TControl : public TComponent {
public:
    // kind must be registered (else the control stands for TControl).
    explicit TControl(TComponent* owner = nullptr, std::u16string_view kind = u"TControl");
    // Leaves its parent.
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Moves the control to the end of the new parent's children (nullptr: no
    // parent). A windowed control cannot become its own ancestor: that is
    // refused (answers false).
    bool SetParent(TWinControl* parent);

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void SetLeft(int32_t v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int32_t v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int32_t v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int32_t v) { SetBounds(left_, top_, width_, v); }
    // Negative sizes count as 0. A change invalidates and calls OnResize
    // when the size changed.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    TRect ClientRect() const { return {0, 0, width_, height_}; }

    TColor Color = clWindow;
    TFont Font;
    bool ParentFont = true;
    bool Enabled = true;
    bool Visible = true;
    std::u16string Caption;
    std::u16string Hint;

    // Painting is counted, not done.
    void Invalidate() { ++invalidations_; }
    int32_t InvalidationCount() const { return invalidations_; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnResize;
    // OnClick, when the control is enabled.
    void Click();

    // Handlers by message number; Perform calls the one for the message (the
    // result 0 when there is none).
    void SetMessageHandler(UINT message, TMessageHandler handler);
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandlesMessage(UINT message) const;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t invalidations_ = 0;
    std::vector<std::pair<UINT, TMessageHandler>> handlers_;
};

// An image control: the picture it shows.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner = nullptr) : TControl(owner, u"TImage") {}
    TBitmap Picture;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner = nullptr, std::u16string_view kind = u"TWinControl");
    // Frees its child controls, last first, as the platform does.
    ~TWinControl() override;

    int32_t ControlCount() const { return static_cast<int32_t>(children_.size()); }
    // Index-checked (EListError "List index out of bounds (%d)").
    TControl* Controls(int32_t index) const;
    bool ContainsControl(const TControl* control) const;
    // A child (at any depth) of that name, compared without regard to ASCII
    // case; nullptr when there is none.
    TControl* FindChildControl(std::u16string_view name) const;

    // The input focus: at most one windowed control holds it; a control that
    // is destroyed gives it up.
    void SetFocus();
    bool Focused() const;
    static TWinControl* FocusedControl();

private:
    friend class TControl;
    std::vector<TControl*> children_;
};

}  // namespace cv
