/*
 * Tests the stylable form in several situations: scaling its named controls and the shared image
 * size to the screen resolution on show or on a resolution-change message, reacting to style
 * broadcasts, surviving deletion during a style change, finding a centre point, and saving and
 * restoring control state in a named file. The fixture gives each test a temporary folder and log,
 * and starts the image lists that the scaled controls switch to.
 */
#include "styledcontrols/TMSStyleableF.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/controls/AdvImageControls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Messages.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "styledcontrols/ColourListBoxesAndCombos.h"
#include "styledcontrols/tool_imagelist_master.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "tests/support/debug_log_test.h"
#include "tests/support/started_image_lists.h"

namespace cv {
namespace {

// A form that keeps its state in the file it is given.
class TStateForm : public TTMSStylableForm {
public:
    // The file name is kept as given, and TheIniName hands it to the base form. The state tests
    // expect the form to write there on destruction and read it back on show.
    explicit TStateForm(std::u16string ini_name) : ini_name_(std::move(ini_name)) {}
    std::u16string TheIniName() override { return ini_name_; }

private:
    std::u16string ini_name_;
};

// The image lists started; the shared image values and style put back.
class StyledForm : public testing_support::DebugLogTest {
protected:
    StyledForm() : DebugLogTest("cv_styledform_") {}
    void SetUp() override {
        DebugLogTest::SetUp();
        // Started after the base set-up and, in TearDown, released before the base tear-down, so
        // the two nest in reverse order.
        image_lists_.emplace();
    }
    void TearDown() override {
        image_lists_.reset();
        DebugLogTest::TearDown();
    }
    // A style whose background differs from the current style's.
    static TTMSStyle OtherStyle() {
        // Returns the first style from 0 up to TMSStyleCount whose background differs, else the
        // current one; in that case the tests asserting a different colour stop at that assertion.
        for (int32_t s = 0; s < TMSStyleCount; ++s)
            if (GetABaseTMSBackgroundColour(TTMSStyle(s)) != GetABaseTMSBackgroundColour(GlobalTMSStyle))
                return TTMSStyle(s);
        return GlobalTMSStyle;
    }

private:
    std::optional<testing_support::StartedImageLists> image_lists_;
};

template <class T>
T* Named(TComponent* owner, const char16_t* name) {
    // The owner frees the control. Naming it matters: the resolution test expects a control made
    // without a name to keep its item height.
    T* c = new T(owner);
    c->Name = name;
    return c;
}

struct Controls {
    TListBox* list;
    TListBox* check_list;
    TColourSharingListbox* colours;
    TColourSharingCombo* combo;
    TAdvGlowButton* glow;
    TAdvSmoothButton* smooth;
    TAdvOfficePager* pager;
};

Controls AddControls(TForm& form, TImageList& own_list) {
    Controls c{};
    c.list = Named<TListBox>(&form, u"plain");
    // Made as a plain TListBox given the text TCheckListBox as its second constructor argument,
    // yet still expected to get the scaled item height like the plain list.
    c.check_list = new TListBox(&form, u"TCheckListBox");
    c.check_list->Name = u"checks";
    c.colours = Named<TColourSharingListbox>(&form, u"colours");
    c.combo = Named<TColourSharingCombo>(&form, u"combo");
    c.glow = Named<TAdvGlowButton>(&form, u"glow");
    c.glow->Images = &own_list;
    c.smooth = Named<TAdvSmoothButton>(&form, u"smooth");
    c.smooth->Images = &own_list;
    c.pager = Named<TAdvOfficePager>(&form, u"pager");
    return c;
}

TEST_F(StyledForm, AtTheScreenResolutionNothingIsResized) {
    TImageList own_list;
    TTMSStylableForm form;
    const Controls c = AddControls(form, own_list);
    form.AddAFormStyler(&form);
    // Set to a wrong value first, so the check below proves FormShow recomputes the height even
    // when nothing is resized.
    GlobalImageHeight = 64;
    form.FormShow(&form);
    EXPECT_FALSE(form.needs_size_adjust);
    EXPECT_EQ(GlobalImageHeight, ImageDimensionSizes[1]);
    EXPECT_EQ(GlobalImageDimension, 1);
    EXPECT_FLOAT_EQ(GlobalMonitorFontScale, 1.0f);
    EXPECT_EQ(c.list->ItemHeight, 13);
    EXPECT_EQ(c.glow->Images, &own_list);
    EXPECT_FLOAT_EQ(c.pager->ScreenScale, 1.0f);
}

TEST_F(StyledForm, AtOneAndAHalfTimesTheResolutionControlsFollow) {
    TImageList own_list;
    TTMSStylableForm form;
    const Controls c = AddControls(form, own_list);
    auto* unnamed = new TListBox(&form);
    form.AddAFormStyler(&form);
    form.PixelsPerInch = 144;
    form.FormShow(&form);
    // 144 / 5 = 28.8 -> 29 -> dimension 3.
    EXPECT_TRUE(form.needs_size_adjust);
    EXPECT_EQ(GlobalImageDimension, 3);
    EXPECT_EQ(GlobalImageHeight, ImageDimensionSizes[3]);
    EXPECT_FLOAT_EQ(GlobalMonitorFontScale, 1.5f);
    const int32_t item_height = 26;  // 32 x 0.8 = 25.6
    EXPECT_EQ(c.list->ItemHeight, item_height);
    EXPECT_EQ(c.check_list->ItemHeight, item_height);
    EXPECT_EQ(c.combo->ItemHeight, item_height);
    EXPECT_EQ(c.colours->ItemHeight, 24);  // its own rule: 16 x the font scale
    EXPECT_EQ(unnamed->ItemHeight, 13);    // not collected
    EXPECT_EQ(c.glow->Images, ImageLists(3));
    EXPECT_EQ(c.smooth->Images, &own_list);
    EXPECT_FLOAT_EQ(c.pager->ScreenScale, 1.5f);
    // Once set, the adjustment stays on back at 96.
    form.PixelsPerInch = 96;
    form.CorrigeFormScreenRes();
    EXPECT_TRUE(form.needs_size_adjust);
    EXPECT_EQ(c.list->ItemHeight, 16);  // 20 x 0.8
}

TEST_F(StyledForm, ResolutionChangeMessage) {
    TTMSStylableForm form;
    form.SetBounds(10, 20, 400, 300);
    TRect suggested{1, 2, 601, 452};
    // The new resolution goes in both 16-bit halves of wParam, and lParam points at the suggested
    // rectangle. The form is expected to take that rectangle as its bounds, so 601 - 1 gives a
    // width of 600 and 452 - 2 a height of 450.
    form.Perform(WM_DPICHANGED, (144 << 16) | 144, reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.Win_recommended_size, suggested);
    EXPECT_EQ(form.PixelsPerInch, 144);
    EXPECT_EQ(form.Width(), 600);
    EXPECT_EQ(form.Height(), 450);
    EXPECT_EQ(GlobalImageHeight, ImageDimensionSizes[3]);
    EXPECT_TRUE(form.needs_size_adjust);
}

TEST_F(StyledForm, StyleBroadcastRepaintsOnlyForItsCodeAndANewColour) {
    TTMSStylableForm form;
    form.AddAFormStyler(&form);
    form.FormActivate(&form);
    EXPECT_EQ(form.Color, GetABaseTMSBackgroundColour(GlobalTMSStyle));
    const int32_t painted = form.InvalidationCount();

    // The same colour: no repaint.
    ASSERT_TRUE(PostMessage(form.Handle(), kShellBroadcastMessage, kStyleChangedCode, 5));
    Application.ProcessMessages();
    EXPECT_EQ(form.InvalidationCount(), painted);

    GlobalTMSStyle = OtherStyle();
    ASSERT_NE(form.Color, GetABaseTMSBackgroundColour(GlobalTMSStyle));
    // The colours now differ, but 702 is not the style code, so the form neither repaints nor
    // takes the new colour.
    ASSERT_TRUE(PostMessage(form.Handle(), kShellBroadcastMessage, 702, 5));
    Application.ProcessMessages();
    EXPECT_EQ(form.InvalidationCount(), painted);
    EXPECT_NE(form.Color, GetABaseTMSBackgroundColour(GlobalTMSStyle));

    // Extra bits above the low 16 and a negative lParam still count as the style code here: the
    // colour, the styler's style and exactly one repaint follow.
    ASSERT_TRUE(PostMessage(form.Handle(), kShellBroadcastMessage, (3 << 16) | kStyleChangedCode, -5));
    Application.ProcessMessages();
    EXPECT_EQ(form.Color, GetABaseTMSBackgroundColour(GlobalTMSStyle));
    EXPECT_EQ(form.GetFormStyler()->Style(), GlobalTMSStyle);
    EXPECT_EQ(form.InvalidationCount(), painted + 1);
}

TEST_F(StyledForm, FreedByAMessageDuringTheStyleChange) {
    auto* form = new TTMSStylableForm;
    const HWND handle = form->Handle();
    // A handler that frees the form while the style change processes messages.
    form->SetMessageHandler(WM_USER + 1, [form](TMessage&) { delete form; });
    // Choosing a style with another background gives the call a real change to make while the
    // posted message waits in the queue.
    GlobalTMSStyle = OtherStyle();
    ASSERT_TRUE(PostMessage(handle, WM_USER + 1, 0, 0));
    form->MudancaDeEstilo(nullptr);
    EXPECT_EQ(TForm::FromHandle(handle), nullptr);
}

TEST_F(StyledForm, CentreOfTheFormOrItsChild) {
    struct TWithChild : TTMSStylableForm {
        TForm* child = nullptr;
        TForm* GetChildForm() override { return child; }
    } form;
    form.SetBounds(10, 20, 101, 51);
    // Bounds are left, top, width and height, so in integer division 10 + 101 / 2 = 60 and 20 + 51
    // / 2 = 45. Once a child form is set, its centre, 5,5, is returned instead.
    EXPECT_EQ(form.GetCentreofMainForm(), (TPoint{60, 45}));
    TForm child;
    child.SetBounds(0, 0, 10, 10);
    form.child = &child;
    EXPECT_EQ(form.GetCentreofMainForm(), (TPoint{5, 5}));
}

TEST_F(StyledForm, StateSavedWhenDestroyedAndRestoredWhenShown) {
    const std::u16string name = NameOf("forms") + u"/form.ini";
    {
        TStateForm form(name);
        Named<TCheckBox>(&form, u"keep")->Checked = true;
        form.FormShow(&form);
    }
    ASSERT_TRUE(std::filesystem::exists(PathOf("forms") / "form.ini"));
    TStateForm fresh(name);
    auto* keep = Named<TCheckBox>(&fresh, u"keep");
    fresh.FormShow(&fresh);
    EXPECT_TRUE(keep->Checked);
}

TEST_F(StyledForm, NoStateFileWithoutAName) {
    const auto saved_cwd = std::filesystem::current_path();
    // The working folder is switched to the test folder, so any file written under a relative
    // default name would land in it. It is put back before the check.
    std::filesystem::current_path(dir_);
    {
        TTMSStylableForm form;
        Named<TListBox>(&form, u"plain");
        form.FormShow(&form);
    }
    std::filesystem::current_path(saved_cwd);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(StyledForm, FailedSaveIsLoggedAndDestructionGoesOn) {
    testing_support::WriteFileBytes(PathOf("debug.log"), {0xFF, 0xFE});
    StartLog(true);
    testing_support::WriteFileBytes(PathOf("plain_file"), {'x'});
    // Its folder would have to be made inside a file.
    const std::u16string name = NameOf("plain_file") + u"/sub/form.ini";
    {
        TStateForm form(name);
        Named<TListBox>(&form, u"plain");
        form.FormShow(&form);
    }
    EXPECT_NE(LogText().find(u"form.ini"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
