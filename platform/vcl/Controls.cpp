/*
 * Implements the control tree, bounds, message handlers and the input focus. A TControl links
 * itself into its parent TWinControl's children_ list through SetParent. Destroying a windowed
 * control detaches and deletes its children, last first, and destroying any control detaches it
 * from its parent. The control's geometry is published as properties whose setters pass through
 * SetBounds, so setting a property by name also invalidates the control and raises OnResize. The
 * focus is one file-wide pointer shared by every windowed control.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/vcl/SysUtils.h"

namespace cv {

TControl::TControl(TComponent* owner, std::u16string_view kind) : TComponent(owner) {
    // An unregistered kind falls back to "TControl", so ClassName always names a registered kind.
    SetClassKind(IsRegisteredClassKind(kind) ? std::u16string(kind) : u"TControl");
    TPropertyBag& p = Properties();
    // Bounds go through SetBounds; sizes are never negative.
    auto bound = [&](const char16_t* name, int32_t TControl::*field, int64_t least,
                     void (TControl::*setter)(int32_t)) {
        p.Publish({name, tkInteger, [this, field] { return TPropValue(int64_t{this->*field}); },
                   [this, least, setter](const TPropValue& v) {
                       const auto* i = std::get_if<int64_t>(&v);
                       // A wrong variant type or a value out of range is refused with false, and
                       // the field is left unchanged. For example, "Width" set to -5 fails here,
                       // while SetWidth(-5) clamps the width to 0.
                       if (!i || *i < least || *i > INT32_MAX) return false;
                       (this->*setter)(static_cast<int32_t>(*i));
                       return true;
                   }});
    };
    bound(u"Left", &TControl::left_, INT32_MIN, &TControl::SetLeft);
    bound(u"Top", &TControl::top_, INT32_MIN, &TControl::SetTop);
    bound(u"Width", &TControl::width_, 0, &TControl::SetWidth);
    bound(u"Height", &TControl::height_, 0, &TControl::SetHeight);
    p.PublishInteger(u"Color", Color);
    p.PublishBoolean(u"ParentFont", ParentFont);
    p.PublishBoolean(u"Enabled", Enabled);
    p.PublishBoolean(u"Visible", Visible);
    p.PublishString(u"Caption", Caption);
    p.PublishString(u"Hint", Hint);
}

// Needed so that the parent's children_ never keeps a pointer to a freed control.
TControl::~TControl() { SetParent(nullptr); }

bool TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again changes nothing: there is no reorder and no invalidation.
    if (parent == parent_) return true;
    // Walks up from the new parent. If this control is met, including when the parent is this
    // control itself, the move would form a cycle.
    for (const TControl* a = parent; a; a = a->parent_)
        if (a == this) return false;
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // The old parent is repainted because a child left it.
        parent_->Invalidate();
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->Invalidate();
    }
    return true;
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Unchanged bounds, after clamping, cause no invalidation and no event.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    // OnResize fires after the fields are stored, so the handler sees the new size. A pure move
    // does not fire it.
    if (resized && OnResize) OnResize(this);
}

void TControl::Click() {
    if (Enabled && OnClick) OnClick(this);
}

void TControl::SetMessageHandler(UINT message, TMessageHandler handler) {
    // Replaces a handler in place, keeping one entry per message.
    for (auto& h : handlers_)
        if (h.first == message) {
            h.second = std::move(handler);
            return;
        }
    handlers_.emplace_back(message, std::move(handler));
}

bool TControl::HandlesMessage(UINT message) const {
    for (const auto& h : handlers_)
        if (h.first == message) return static_cast<bool>(h.second);
    return false;
}

LRESULT TControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage m{message, wParam, lParam, 0};
    for (const auto& h : handlers_)
        if (h.first == message && h.second) {
            // A copy: the handler may replace itself.
            const TMessageHandler handler = h.second;
            handler(m);
            break;
        }
    // The result stays 0 unless the handler sets m.Result.
    return m.Result;
}

// The TControl base is always built as "TWinControl". The requested kind replaces it only if it
// derives from TWinControl, so a non-windowed kind stays "TWinControl".
TWinControl::TWinControl(TComponent* owner, std::u16string_view kind) : TControl(owner, u"TWinControl") {
    if (ClassKindInheritsFrom(kind, u"TWinControl")) SetClassKind(std::u16string(kind));
}

namespace {
// The single focus holder for all windowed controls; nullptr when no control has the focus.
TWinControl* focused_control = nullptr;
}  // namespace

void TWinControl::SetFocus() { focused_control = this; }
bool TWinControl::Focused() const { return focused_control == this; }
TWinControl* TWinControl::FocusedControl() { return focused_control; }

TWinControl::~TWinControl() {
    // Clears the focus so that FocusedControl never returns a destroyed control.
    if (focused_control == this) focused_control = nullptr;
    while (!children_.empty()) {
        TControl* last = children_.back();
        // Detaching first leaves children_ consistent while the child is destroyed, and makes the
        // child's own SetParent(nullptr) a no-op.
        last->SetParent(nullptr);
        delete last;
    }
}

TControl* TWinControl::Controls(int32_t index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError(u"List index out of bounds (" + AsciiToString(std::to_string(index)) + u")");
    return children_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // True only when this control is a proper ancestor. A null pointer and this control itself
    // give false.
    for (const TControl* c = control; c; c = c->parent_)
        if (c->parent_ == this) return true;
    return false;
}

TControl* TWinControl::FindChildControl(std::u16string_view name) const {
    // Depth-first: a child's name is tested, then its subtree, before the next sibling. A match
    // deep under an earlier child therefore wins over a later direct child.
    for (TControl* c : children_) {
        if (SameTextAscii(c->Name, name)) return c;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* found = w->FindChildControl(name)) return found;
    }
    return nullptr;
}

}  // namespace cv
