/*
 * Converts shortcuts between their key-plus-modifier-bits value and text such as "Ctrl+Shift+F5",
 * and keeps menus as trees of TMenuItem. Each item points to its parent and holds its sub-items in
 * order. Insert and Remove keep the parent pointer and the child list in step. An item's
 * destructor frees its sub-items and then detaches itself from its parent, so deleting any item
 * anywhere leaves the tree consistent.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/vcl/ImgList.h"

namespace cv {

namespace {

// Digits and capital letters name themselves. Lowercase letter codes get no name, so text matching
// is done without regard to case against the capitals.
std::u16string KeyName(uint8_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::u16string(1, key);
    if (key >= 0x70 && key <= 0x87) {  // F1 to F24
        // 0x70 gives n = 1, so "F1"; 0x79 gives n = 10, so "F10" with two digits.
        const int n = key - 0x6F;
        std::u16string name = u"F";
        if (n >= 10) name += static_cast<char16_t>(u'0' + n / 10);
        return name + static_cast<char16_t>(u'0' + n % 10);
    }
    switch (key) {
        case 0x08: return u"BkSp";
        case 0x09: return u"Tab";
        case 0x0D: return u"Enter";
        case 0x1B: return u"Esc";
        case 0x20: return u"Space";
        case 0x21: return u"PgUp";
        case 0x22: return u"PgDn";
        case 0x23: return u"End";
        case 0x24: return u"Home";
        case 0x25: return u"Left";
        case 0x26: return u"Up";
        case 0x27: return u"Right";
        case 0x28: return u"Down";
        case 0x2D: return u"Ins";
        case 0x2E: return u"Del";
        default: return {};
    }
}

// Only ASCII letters are folded, by subtracting 32 from 'a' to 'z'; other characters must match
// exactly.
bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

TShortCut TextToShortCut(std::u16string_view text) {
    static constexpr struct {
        std::u16string_view word;
        TShortCut bit;
    } kModifiers[] = {{u"Shift+", 0x2000}, {u"Ctrl+", 0x4000}, {u"Alt+", 0x8000}};
    TShortCut modifiers = 0;
    // Repeats until no modifier word is found at the front, so the words may come in any order.
    // The size test needs at least one character after the word, so "Ctrl+" alone is never taken
    // as a modifier.
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : kModifiers)
            if (text.size() > m.word.size() && SameAsciiText(text.substr(0, m.word.size()), m.word)) {
                // A modifier seen twice makes the whole text invalid.
                if (modifiers & m.bit) return 0;
                modifiers |= m.bit;
                text.remove_prefix(m.word.size());
                found = true;
            }
    }
    if (text.empty()) return 0;
    // Tries every key code from 1 to 255 and takes the first whose name matches. For
    // "ctrl+shift+f5" the modifiers give 0x6000 and "f5" matches 0x74, so the result is 0x6074.
    for (int key = 1; key < 256; ++key)
        if (SameAsciiText(KeyName(static_cast<uint8_t>(key)), text))
            return static_cast<TShortCut>(modifiers | key);
    return 0;
}

std::u16string ShortCutToText(TShortCut shortcut) {
    // Only the low byte is the key. A key without a name yields empty text even when modifier bits
    // are set.
    const std::u16string name = KeyName(static_cast<uint8_t>(shortcut & 0xFF));
    if (name.empty()) return {};
    std::u16string text;
    if (shortcut & 0x2000) text += u"Shift+";
    if (shortcut & 0x4000) text += u"Ctrl+";
    if (shortcut & 0x8000) text += u"Alt+";
    return text + name;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

TMenuItem::~TMenuItem() {
    // Clear runs first. Each sub-item's destructor then finds this item still alive as its parent.
    Clear();
    if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int32_t index) const {
    // The check is explicit rather than relying on the vector, so an out-of-range index raises
    // EMenuError.
    if (index < 0 || index >= Count()) throw EMenuError(u"Menu index out of range");
    return items_[static_cast<size_t>(index)];
}

int32_t TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int32_t index, TMenuItem* item) {
    if (!item || item->parent_) throw EMenuError(u"Menu inserted twice");
    // Walks from this item up to the root. Inserting an item into itself or into one of its own
    // descendants would make a cycle, so it is refused.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EMenuError(u"Menu inserted twice");
    index = std::clamp(index, 0, Count());
    // The clamped index lets Add pass Count() to append, and stops a stray index from throwing.
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    // An item that is not a sub-item here is ignored, and its parent pointer is left alone.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

// Items raises the range error. The item is then only detached, not freed.
void TMenuItem::Delete(int32_t index) { Remove(Items(index)); }

int32_t TMenuItem::IndexOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TMenuItem::Clear() {
    // Each sub-item leaves this list when it is freed.
    while (!items_.empty()) delete items_.back();
}

void TMenuItem::Click() {
    // A disabled item or one without a handler does nothing.
    if (Enabled && OnClick) OnClick(this);
}

// The root item is created with the menu as its owner, so its lifetime follows the menu's
// components rather than the form's.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {
    PublishImages(Properties(), Images);
}

TMenu::~TMenu() = default;  // the root item is one of this menu's components
TMainMenu::~TMainMenu() = default;
TPopupMenu::~TPopupMenu() = default;

}  // namespace cv
