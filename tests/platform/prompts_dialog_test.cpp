/*
 * Tests message dialogs. With no prompts installed, MessageDialog answers with the dialog's
 * default_result. A TRecordingPrompts instance records every dialog and message box shown, marking
 * which were dialogs, and answers from its answers list. A last test maps each button to the modal
 * result it closes with.
 */
#include <gtest/gtest.h>

#include "platform/win/Prompts.h"

namespace cv {
namespace {

TEST(MessageDialogPrompts, DefaultPromptsAnswerTheDefaultResult) {
    TMessageDialog d;
    d.buttons = MsgDlgButtons({mbYes, mbNo});
    d.default_result = mrNo;
    EXPECT_EQ(MessageDialog(0, d), mrNo);
}

TEST(MessageDialogPrompts, RecorderKeepsDialogsBesideMessageBoxes) {
    TRecordingPrompts prompts;
    TMessageDialog d;
    d.text = u"q";
    d.caption = u"c";
    d.kind = mtConfirmation;
    d.buttons = MsgDlgButtons({mbYes, mbNo, mbNoToAll});
    d.default_result = mrNo;
    d.help_context = 5;
    // The answers list is still empty, so the recorder gives the dialog's default result.
    EXPECT_EQ(MessageDialog(0, d), mrNo);
    prompts.answers = {mrNoToAll};
    EXPECT_EQ(MessageDialog(0, d), mrNoToAll);
    EXPECT_EQ(MessageBox(0, u"box", u"c", MB_YESNO), IDYES);
    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_TRUE(prompts.shown[0].is_dialog);
    EXPECT_EQ(prompts.shown[0].buttons, d.buttons);
    EXPECT_EQ(prompts.shown[0].help_context, 5);
    EXPECT_FALSE(prompts.shown[2].is_dialog);
}

TEST(MessageDialogPrompts, ButtonsCloseWithTheirModalResults) {
    const struct {
        TMsgDlgBtn button;
        int32_t result;
    } cases[] = {{mbYes, mrYes},   {mbNo, mrNo},         {mbOK, mrOk},
                 {mbCancel, mrCancel}, {mbAll, mrAll}, {mbNoToAll, 9},
                 {mbYesToAll, 10}, {mbHelp, mrNone}};
    for (const auto& c : cases) EXPECT_EQ(ModalResultOfButton(c.button), c.result) << c.button;
}

}  // namespace
}  // namespace cv
