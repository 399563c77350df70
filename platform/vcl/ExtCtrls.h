// Headless check boxes, radio buttons, radio groups, check-list boxes, memos
// and combo boxes: each keeps the state a user gives it (check mark, chosen
// item, lines, typed text). The component packs' kinds of the same controls
// derive from these classes and stand for their own class kinds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StringLists.h"

namespace cv {

// A class kind's name as a template argument.
template <size_t N>
struct TKindName {
    char16_t text[N] = {};
    constexpr TKindName(const char16_t (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::u16string_view View() const { return {text, N - 1}; }
};

// A control of class kind Kind that adds nothing to its C++ base: a kind of
// the platform or of a component pack over the same state.
template <class Base, TKindName Kind>
class TKindOf : public Base {
public:
    explicit TKindOf(TComponent* owner = nullptr, std::u16string_view kind = Kind.View())
        : Base(owner, kind) {}
};

// A control with a check mark (check boxes and radio buttons of every pack).
class TCheckControl : public TWinControl {
public:
    explicit TCheckControl(TComponent* owner, std::u16string_view kind)
        : TWinControl(owner, kind) {}
    bool Checked = false;
};

using TCheckBox = TKindOf<TCheckControl, u"TCheckBox">;

using TRadioButton = TKindOf<TCheckControl, u"TRadioButton">;

// A group of items of which one (ItemIndex, -1 for none) is chosen.
class TItemsGroup : public TWinControl {
public:
    explicit TItemsGroup(TComponent* owner, std::u16string_view kind)
        : TWinControl(owner, kind) {}
    TStringList Items;
    int32_t ItemIndex = -1;
};

using TRadioGroup = TKindOf<TItemsGroup, u"TRadioGroup">;

// The check marks of a list of count items: false for an index outside
// them, and setting one there is ignored.
class TCheckMarks {
public:
    bool Checked(int32_t index, int32_t count) const {
        return index >= 0 && index < count && static_cast<size_t>(index) < marks_.size() &&
               marks_[static_cast<size_t>(index)] != 0;
    }
    void Set(int32_t index, int32_t count, bool checked) {
        if (index < 0 || index >= count) return;
        if (marks_.size() < static_cast<size_t>(count)) marks_.resize(static_cast<size_t>(count), 0);
        marks_[static_cast<size_t>(index)] = checked ? 1 : 0;
    }

private:
    std::vector<uint8_t> marks_;
};

// A list box whose items carry check marks (unchecked until set).
class TCheckListBox : public TCustomListBox {
public:
    explicit TCheckListBox(TComponent* owner = nullptr,
                           std::u16string_view kind = u"TCheckListBox")
        : TCustomListBox(owner, kind) {}
    bool Checked(int32_t index) const { return marks_.Checked(index, Items().Count()); }
    void SetChecked(int32_t index, bool checked) { marks_.Set(index, Items().Count(), checked); }

private:
    TCheckMarks marks_;
};

using TEdit = TKindOf<TCustomEdit, u"TEdit">;

// An edit of several lines (rich edits too: kind TCustomRichEdit).
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner = nullptr, std::u16string_view kind = u"TCustomMemo")
        : TCustomEdit(owner, kind) {}
    TStringList Lines;
};

using TMemo = TKindOf<TCustomMemo, u"TMemo">;

// A combo box: its items, the chosen one and the typed text.
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner = nullptr,
                             std::u16string_view kind = u"TCustomComboBox")
        : TWinControl(owner, kind) {}
    TStringList Items;
    int32_t ItemIndex = -1;
    std::u16string Text;
    bool Sorted = false;
};

using TComboBox = TKindOf<TCustomComboBox, u"TComboBox">;

}  // namespace cv
