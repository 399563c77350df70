/*
 * Tests walks over a form's components, setting and checking properties by name, unpacking
 * messages sent by calling programs, and the sequence run by TMyOpenFolderDialog's button.
 * PanelForm builds the tree each walk test starts from: a form owning a panel and a check box
 * whose parent is the panel. Folder choosing goes through TRecordingPrompts, which records each
 * chooser and returns the answers queued in it; with none queued the chooser counts as cancelled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "styledcontrols/FileFolderOpenDlgU.h"
#include "styledcontrols/components_and_ControlsU_base.h"

namespace cv {
namespace {

// A form owning a panel and a check box that sits on the panel.
struct PanelForm {
    TForm form;
    // Both controls are created with the form as owner; only their parents differ.
    TWinControl* panel = new TWinControl(&form, u"TPanel");
    TWinControl* check = new TWinControl(&form, u"TCheckBox");
    PanelForm() {
        panel->Name = u"Panel1";
        panel->SetParent(&form);
        check->Name = u"CheckBox1";
        check->SetParent(panel);
        check->Tag = 1;
    }
};

TEST(ComponentWalks, ACheckBoxOnAPanelIsReachedTwice) {
    PanelForm f;
    std::vector<TControl*> done;
    SetAllOfXTypesComponentsToDoThis(&f.form, [&](TControl* c) { done.push_back(c); },
                                     {u"TCustomCheckBox"});
    // The check box is met twice, so an action passed to this walk can run more than once on one
    // control; the type filter TCustomCheckBox also matches a TCheckBox.
    EXPECT_EQ(done, (std::vector<TControl*>{f.check, f.check}));

    TComponentList listed;
    LoadAllRelevantComponentsOfForm(&f.form, {u"TCheckBox", u"TButton"}, &listed);
    // The loading walk lists the check box only once.
    EXPECT_EQ(listed, (TComponentList{f.check}));
    LoadAllRelevantComponentsOfForm(&f.form, {}, &listed);
    // Called with no types, the list still holds one entry afterwards.
    EXPECT_EQ(listed.size(), 1u);

    TComponentList found;
    FindComponentsWPropertyOfTypes(&f.form, &found, u"Tag", 0);
    EXPECT_EQ(found, (TComponentList{f.check, f.check}));
    // A null output list is accepted.
    FindComponentsWPropertyOfTypes(&f.form, nullptr, u"Tag", 0);

    // An unnamed panel hides its children from the loading walk only.
    f.panel->Name.clear();
    f.check->Name.clear();
    listed.clear();
    LoadAllRelevantComponentsOfForm(&f.form, {u"TCheckBox"}, &listed);
    EXPECT_TRUE(listed.empty());
}

TEST(ComponentWalks, PropertiesByName) {
    PanelForm f;
    EXPECT_FALSE(TrySetPropValue(f.check, u"NoSuchProperty", TPropValue(int64_t{1})));
    // An unknown property name and a null object both give false.
    EXPECT_FALSE(TrySetPropValue(nullptr, u"Tag", TPropValue(int64_t{1})));
    EXPECT_TRUE(TrySetPropValue(f.check, u"Tag", TPropValue(int64_t{7})));
    EXPECT_EQ(f.check->Tag, 7);

    TObject* images = nullptr;
    f.panel->Properties().PublishObject(u"Images", images);
    // A property holding the value 0 (null) counts as not set; a control without the property also
    // gives false.
    EXPECT_FALSE(ObjHasPropertyAndNotValue(f.panel, u"Images", 0));
    EXPECT_FALSE(ObjHasPropertyAndNotValue(f.check, u"Images", 0));
    TObject list;
    EXPECT_TRUE(TrySetPropValue(f.panel, u"Images", &list));
    EXPECT_TRUE(ObjHasPropertyAndNotValue(f.panel, u"Images", 0));
    TComponentList listed;
    LoadAllRelevantComponentsOfForm(&f.form, {u"TCheckBox"}, &listed);
    // Once Images holds an object, the panel is listed as well, though it is not of a listed type.
    EXPECT_EQ(listed, (TComponentList{f.panel, f.check}));
}

TEST(ComponentWalks, MessagesFromCallingPrograms) {
    struct Case {
        LPARAM lparam;
        HWND sender;
        int32_t additional;
    };
    // The LPARAM becomes both the sender window and the extra value: -5 gives 5 and -5, and the
    // lowest LPARAM gives 1 << 63 as the sender and 0 as the extra value.
    const Case cases[] = {
        {-5, 5, -5},
        {5, 5, 5},
        {std::numeric_limits<LPARAM>::min(), HWND{1} << 63, 0},
    };
    for (const Case& c : cases) {
        // Code 703 is the low word of the WPARAM, and calling tool 5 comes from its high word
        // 0x2A05.
        TMessage m{WM_USER + 1, (WPARAM{0x2A05} << 16) | 703, c.lparam, 99};
        my_message_type from;
        MessageFromCallingProgram(m, from);
        EXPECT_EQ(from.code_and_tool.code, 703);
        EXPECT_EQ(from.code_and_tool.calling_tool, 5);
        EXPECT_EQ(from.window_which_sent_it, c.sender);
        EXPECT_EQ(m.Result, 0);
        // Result is set back to 99, so the second call is shown to clear it too.
        m.Result = 99;
        my_extra_message_type extra;
        MessageExtraFromCallingProgram(m, extra);
        EXPECT_EQ(extra.code_and_tool.code, 703);
        EXPECT_EQ(extra.additional, c.additional);
        EXPECT_EQ(m.Result, 0);
    }
}

TEST(FolderChooserEdit, ButtonPressingChooserAndChosenInOrder) {
    TRecordingPrompts prompts;
    TMyOpenFolderDialog edit;
    EXPECT_TRUE(IsKindOf(&edit, u"TCustomEdit"));
    std::vector<std::u16string> events;
    size_t chooser_count = 0;
    edit.OnClickBtn = [&](TObject*) { events.push_back(u"click"); };
    edit.OnButtonPressing = [&](TObject* s) {
        EXPECT_EQ(s, &edit);
        // Before the chooser opens.
        EXPECT_EQ(prompts.folder_choosers.size(), chooser_count);
        events.push_back(u"pressing");
    };
    edit.OnFolderChosen = [&](TObject* s) {
        EXPECT_EQ(s, &edit);
        events.push_back(u"chosen");
    };
    // One answer is queued, so the first click gets a folder and the second is cancelled.
    prompts.folder_answers.push_back(u"D:\\out");
    edit.ClickButton();
    EXPECT_EQ(events, (std::vector<std::u16string>{u"click", u"pressing", u"chosen"}));
    ASSERT_EQ(prompts.folder_choosers.size(), 1u);
    EXPECT_EQ(prompts.folder_choosers[0].title, u"Select Folder");
    EXPECT_EQ(prompts.folder_choosers[0].ok_caption, u"Select");
    // The first chooser suggests nothing; the second suggests the text typed into the edit.
    EXPECT_EQ(prompts.folder_choosers[0].suggested, u"");
    EXPECT_EQ(edit.Text, u"D:\\out");
    EXPECT_EQ(edit.Folder(), u"D:\\out");

    // Cancelled: the pressing event still runs, nothing else changes.
    events.clear();
    chooser_count = 1;
    edit.Text = u"typed";
    edit.ClickButton();
    EXPECT_EQ(events, (std::vector<std::u16string>{u"click", u"pressing"}));
    EXPECT_EQ(prompts.folder_choosers.back().suggested, u"typed");
    EXPECT_EQ(edit.Text, u"typed");
    // A cancelled chooser keeps the last chosen folder, even though the edit's text differs.
    EXPECT_EQ(edit.Folder(), u"D:\\out");
    // Folder cannot be set by name.
    EXPECT_FALSE(TrySetPropValue(&edit, u"Folder", TPropValue(std::u16string(u"x"))));
}

TEST(FolderChooserEdit, WithoutAHostTheChooserCancels) {
    // With no host, the chooser returns an empty folder, which counts as cancelled.
    EXPECT_EQ(ChosenFolder(u"t", u"c", u"/tmp"), u"");
    TMyOpenFolderDialog edit;
    EXPECT_FALSE(edit.ChosenExistingFileOrFolder(u"/tmp"));
    EXPECT_EQ(edit.Folder(), u"");
}

}  // namespace
}  // namespace cv
