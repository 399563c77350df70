// Fuzz target: a form's state file (ReadIni / SaveIni) on arbitrary bytes.
// A form holding a control of every kind the walker keeps reads the input
// as its file and saves it; a fresh form reads that save and saves again:
// both saves must be the same bytes. The host's switches (list boxes, check
// marks, memos) are all on for an input of odd size, all off otherwise.
// The program lives in the target's scratch folder, so that "app_drive$"
// paths stay inside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzzing_support.h"
#include "platform/controls/AdvControls.h"
#include "platform/controls/AdvFilterCombo.h"
#include "platform/controls/ElPack.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/UserFolders.h"
#include "runtime/styles/MyFrameUnit.h"
#include "styledcontrols/ReadAndSaveIni.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

const fs::path& Disk() {
    static const fs::path p = fuzzing::ScratchFolder() / "disk";
    return p;
}

const fs::path& IniPath() {
    static const fs::path p = fuzzing::ScratchFolder() / "state" / "form.ini";
    return p;
}

// The program on its own "drive" inside the scratch folder, with two texts
// and a folder for the path edits to find.
void SetUpFolders() {
    static TFakeUserFolders folders;
    static const bool done = [] {
        fs::create_directories(Disk() / "prog");
        fs::create_directories(Disk() / "texts");
        fs::create_directories(IniPath().parent_path());
        const uint8_t x = 'x';
        fuzzing::WriteFileBytes(Disk() / "texts" / "a.txt", &x, 1);
        fuzzing::WriteFileBytes(Disk() / "texts" / "b.txt", &x, 1);
        folders.program = FromPath(Disk() / "prog" / "host");
        folders.documents = FromPath(fuzzing::ScratchFolder() / "docs");
        folders.bus_types = {{FromPath(Disk()), 0}};
        SetUserFolders(&folders);
        return true;
    }();
    (void)done;
}

template <class T>
T* Named(TComponent& owner, const char16_t* name) {
    auto* c = new T(&owner);
    c->Name = name;
    return c;
}

// A control of every kind the walker keeps, each in a state of its own; a
// frame whose controls are kept and one whose controls are not.
struct EveryKindForm {
    TForm form;
    EveryKindForm() {
        Named<TCheckBox>(form, u"CheckOn")->Checked = true;
        Named<TElCheckBox>(form, u"CheckOff");
        Named<TAdvOfficeCheckBox>(form, u"Box");
        Named<TRadioButton>(form, u"Radio");
        Named<TElRadioButton>(form, u"ElRadio")->Checked = true;
        Named<TAdvOfficeRadioButton>(form, u"OfficeRadio");
        for (auto* group : {static_cast<TItemsGroup*>(Named<TRadioGroup>(form, u"Choice")),
                            static_cast<TItemsGroup*>(Named<TElRadioGroup>(form, u"Group")),
                            static_cast<TItemsGroup*>(Named<TAdvOfficeRadioGroup>(form, u"Neg"))}) {
            group->Items.AddStrings(std::vector<std::u16string>{u"a", u"b", u"c"});
            group->ItemIndex = 1;
        }
        auto* checks = Named<TElCheckGroup>(form, u"Marks");
        checks->Items.AddStrings(std::vector<std::u16string>{u"a", u"b"});
        checks->SetChecked(1, true);
        Named<TElDateTimePicker>(form, u"Date")->Date = 45000;
        Named<TElSpinEdit>(form, u"Spin")->Value = -7;
        Named<TAdvSpinEdit>(form, u"WholeSpin")->Value = 12;
        auto* float_spin = Named<TAdvSpinEdit>(form, u"FloatSpin");
        float_spin->SpinType = sptFloat;
        float_spin->FloatValue = 2.5;
        Named<TElFloatSpinEdit>(form, u"Float")->Text = u"1.25";
        auto* words = Named<TAdvComboBox>(form, u"Words");
        words->Items.AddStrings(std::vector<std::u16string>{u"x", u"y"});
        words->Text = u"z";
        Named<TAdvCustomComboBox>(form, u"Combo")->Items.Add(u"p");
        auto* history = Named<TElComboBox>(form, u"C");
        history->AutoAddValues = true;
        history->Text = u"typed";
        auto* filter = Named<TmyAdvFilterCombo>(form, u"Filter");
        filter->Filter = u"Texts|*.txt|All files|*.*";
        filter->BuildList();
        filter->Text = u"*.lst";
        Named<TElEdit>(form, u"Pwd")->PasswordChar = u'*';
        Named<TElEdit>(form, u"Edit")->Text = u"words";
        Named<TEdit>(form, u"Plain")->Text = u"a value ending in ]";
        Named<TElFileNameEdit>(form, u"TextFile")->Text = FromPath(Disk() / "texts" / "a.txt");
        // Reading appends to the chosen files: a form starts with none.
        Named<TElFileNameEdit>(form, u"Files")->DialogOptions = ofAllowMultiSelect;
        Named<TElFolderNameEdit>(form, u"Folder")->Text = FromPath(Disk() / "texts");
        Named<TListBox>(form, u"List")->Items().Add(u"one");
        auto* check_list = Named<TCheckListBox>(form, u"Checks");
        check_list->Items().AddStrings(std::vector<std::u16string>{u"zero", u"one"});
        check_list->SetChecked(0, true);
        Named<TMemo>(form, u"Memo")->Lines.Add(u"[x]");
        Named<TElMemo>(form, u"ElMemo")->Lines.Add(u"line");
        auto* kept = Named<TReadAndSaveIniFrame>(form, u"Frame");
        kept->cansavedata = true;
        Named<TCheckBox>(*kept, u"InFrame");
        Named<TCheckBox>(*Named<TReadAndSaveIniFrame>(form, u"Closed"), u"NotKept");
    }
};

// A fresh form reads the file and saves it; the file's bytes after.
fuzzing::Bytes ReadThenSave() {
    EveryKindForm f;
    const std::u16string name = FromPath(IniPath());
    ReadIni(&f.form, name);
    try {
        SaveIni(&f.form, name);
    } catch (...) {
        fuzzing::Finding("a form that read its state file does not save it");
    }
    return fuzzing::ReadFileBytes(IniPath());
}

void RoundTrip(const uint8_t* data, size_t size) {
    fuzzing::WriteFileBytes(IniPath(), data, size);
    const fuzzing::Bytes first = ReadThenSave();
    fuzzing::SameOrFinding(first, ReadThenSave(), "a saved state file read again saves other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    SetUpFolders();
    const bool on = size % 2 != 0;
    MEMINI_include_Listboxes = on;
    MEMINI_include_checklistbox_checkeds = on;
    MEMINI_include_Memos = on;
    RoundTrip(data, size);
    return 0;
}
