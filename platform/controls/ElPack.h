// Headless models of the LMD ElPack controls whose states the form-state
// files keep: check box, radio button, check group, radio group, combo box,
// date-time picker, and the edits (plain, password, memo, file-name,
// folder-name, spin and float spin).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StringLists.h"

namespace cv {

using TElCheckBox = TKindOf<TCheckControl, u"TElCheckBox">;

using TElRadioButton = TKindOf<TCheckControl, u"TElRadioButton">;

using TElRadioGroup = TKindOf<TItemsGroup, u"TElRadioGroup">;

// Items each with its own check mark.
class TElCheckGroup : public TWinControl {
public:
    explicit TElCheckGroup(TComponent* owner = nullptr,
                           std::u16string_view kind = u"TElCheckGroup")
        : TWinControl(owner, kind) {}
    TStringList Items;
    bool Checked(int32_t index) const { return marks_.Checked(index, Items.Count()); }
    void SetChecked(int32_t index, bool checked) { marks_.Set(index, Items.Count(), checked); }

private:
    TCheckMarks marks_;
};

// A combo box that may keep a history of the texts typed into it.
class TElComboBox : public TCustomComboBox {
public:
    explicit TElComboBox(TComponent* owner = nullptr, std::u16string_view kind = u"TElComboBox")
        : TCustomComboBox(owner, kind) {}
    bool AutoAddValues = false;  // keeps the history
    int32_t HistoryLimit = 20;
    // A text not yet among the items goes to the top of them (the oldest
    // beyond HistoryLimit dropped); an empty text changes nothing.
    void UpdateHistory() {
        if (Text.empty() || Items.IndexOf(Text) >= 0) return;
        Items.Insert(0, Text);
        while (HistoryLimit > 0 && Items.Count() > HistoryLimit) Items.Delete(Items.Count() - 1);
    }
};

class TElDateTimePicker : public TWinControl {
public:
    explicit TElDateTimePicker(TComponent* owner = nullptr,
                               std::u16string_view kind = u"TElDateTimePicker")
        : TWinControl(owner, kind) {}
    TDateTime Date = 0;
};

// The pack's edits: a text.
class TCustomElEdit : public TWinControl {
public:
    explicit TCustomElEdit(TComponent* owner = nullptr,
                           std::u16string_view kind = u"TCustomElEdit")
        : TWinControl(owner, kind) {}
    std::u16string Text;
};

class TElEdit : public TCustomElEdit {
public:
    explicit TElEdit(TComponent* owner = nullptr, std::u16string_view kind = u"TElEdit")
        : TCustomElEdit(owner, kind) {}
    char16_t PasswordChar = 0;  // u'*' for a password edit
};

class TElMemo : public TCustomElEdit {
public:
    explicit TElMemo(TComponent* owner = nullptr, std::u16string_view kind = u"TElMemo")
        : TCustomElEdit(owner, kind) {}
    TStringList Lines;
};

class TElSpinEdit : public TCustomElEdit {
public:
    explicit TElSpinEdit(TComponent* owner = nullptr, std::u16string_view kind = u"TElSpinEdit")
        : TCustomElEdit(owner, kind) {}
    int32_t Value = 0;
};

using TElFloatSpinEdit = TKindOf<TCustomElEdit, u"TElFloatSpinEdit">;

// The option of a file-name edit's dialog that allows choosing several files.
inline constexpr uint32_t ofAllowMultiSelect = 1u << 6;

// An edit with a button choosing a file; with ofAllowMultiSelect in
// DialogOptions, the chosen files are kept in Files.
class TElFileNameEdit : public TCustomElEdit {
public:
    explicit TElFileNameEdit(TComponent* owner = nullptr,
                             std::u16string_view kind = u"TElFileNameEdit")
        : TCustomElEdit(owner, kind) {}
    uint32_t DialogOptions = 0;
    TStringList Files;
};

using TElFolderNameEdit = TKindOf<TCustomElEdit, u"TElFolderNameEdit">;

}  // namespace cv
