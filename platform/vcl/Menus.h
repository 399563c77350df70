// Menus without a screen: a menu's tree of items, each item also a component
// of the owner it was made with (a form's items are listed among the form's
// components as well as under their parent items).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

class TCustomImageList;

// A key with its modifier bits (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt); 0 none.
using TShortCut = uint16_t;

// The text of a shortcut: "Shift+", "Ctrl+" and "Alt+" as its modifier bits
// say, then the key's name ("A", "5", "F10", "Del", "PgUp", "Enter"...).
// Empty for no key or a key without a name here.
std::u16string ShortCutToText(TShortCut shortcut);
// The reverse: modifier words ("Shift+", "Ctrl+", "Alt+", in any order and
// letter case) before one key name of ShortCutToText. 0 for an empty text, an
// unknown key name or a modifier given twice.
TShortCut TextToShortCut(std::u16string_view text);

// "Menu inserted twice", "Menu index out of range".
class EMenuError : public Exception { using Exception::Exception; };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    // Leaves its parent item and frees its sub-items.
    ~TMenuItem() override;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TMenuItem* Items(int32_t index) const;  // EMenuError out of range
    TMenuItem* Parent() const { return parent_; }
    int32_t MenuIndex() const;  // position under its parent; -1 without one

    // The item joins these sub-items; EMenuError when it has a parent already
    // (or is null, or would contain itself).
    void Add(TMenuItem* item);
    void Insert(int32_t index, TMenuItem* item);  // index clamped to 0..Count
    // Takes a sub-item out without freeing it.
    void Remove(TMenuItem* item);
    void Delete(int32_t index);  // EMenuError out of range
    int32_t IndexOf(const TMenuItem* item) const;
    // Frees every sub-item.
    void Clear();

    bool IsLine() const { return Caption == u"-"; }  // a separator
    // Calls OnClick when the item is enabled.
    void Click();

    std::u16string Caption;
    std::u16string Hint;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    TShortCut ShortCut = 0;
    int32_t ImageIndex = -1;  // in the menu's Images; published
    TNotifyEvent OnClick;

private:
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// A menu: a root item (a component of the menu, not of the form) whose
// sub-items are the menu's items.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner = nullptr);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images = nullptr;  // not owned; published


private:
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
    ~TMainMenu() override;
};

class TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
    ~TPopupMenu() override;
};

}  // namespace cv
