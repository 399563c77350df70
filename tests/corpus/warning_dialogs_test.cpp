/*
 * Checks that each warning routine shows exactly one message dialog, with the expected text, kind,
 * caption, buttons, default result and help context. DialogRecorder forwards every dialog to
 * TRecordingPrompts, which keeps the shown record, and also notes the time-out, the "don't remind
 * me" offer, the busy flag and the clock at the moment of showing. The FiveSecondWait fixture
 * swaps in a fake clock that only the host's yield callback moves on. This lets the waiting of the
 * headed warnings on Global_ErrorMessageBusy be measured in simulated seconds. SetUp installs both
 * hooks, and TearDown removes them and clears the flag, so later tests see the real clock and no
 * open message.
 */
#include "corpus/input/warning_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

namespace cv {
namespace {

// Also notes what the recorder leaves out: the time-out, the "don't remind
// me" offer, whether another message counted as open, and the clock.
class DialogRecorder : public TRecordingPrompts {
public:
    struct Extra {
        int32_t timeout_seconds = 0;
        bool offers_dont_remind = false;
        bool busy = false;
        TDateTime at = 0;
    };
    int32_t MessageDialog(HWND owner, const TMessageDialog& dialog) override {
        // The busy flag is read while the dialog is being shown, so this records whether the
        // routine itself holds the flag at that moment. Now() reads the fake clock in
        // FiveSecondWait.
        extra.push_back({dialog.timeout_seconds, dialog.offers_dont_remind, Global_ErrorMessageBusy, Now()});
        // Forwarding keeps the base record in shown, so a test can check shown[0] and extra[0]
        // side by side for the same dialog.
        return TRecordingPrompts::MessageDialog(owner, dialog);
    }
    std::vector<Extra> extra;
};

TEST(WarningDialogs, EachRoutineShowsItsTextKindButtonsAndHelp) {
    const TMsgDlgButtons ok_help = MsgDlgButtons({mbOK, mbHelp});
    struct Case {
        const char* what;
        std::function<void()> show;
        std::u16string text;
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        int32_t help_context;
        bool headed;  // waits for other messages, times out after 10 s, offers "don't remind me"
    };
    // The "another tool's file" case builds its expected text from Tool_Name, so only the three
    // named tools have their wording fixed here.
    const Case cases[] = {
        {"problem and recommendation", [] { WarnProblemWithRecommendation(0, u"the problem", u"do this", 1234); },
         u"the problem\r\nRecommendation: do this", mtWarning, MsgDlgButtons({mbOK, mbCancel, mbHelp}), 1234, true},
        {"check settings", [] { WarnPleaseCheckSettings(0); }, u"Please check the settings", mtError,
         MsgDlgButtons({mbOK}), 0, false},
        {"entries ignored", [] { WarnWillIgnoreEntriesNotInXYPercentOfTexts(0, 3, 40, 7.5f); },
         u"key words\r\nYour settings will ignore entries not in at least 3 of the 40 text files (7.5%)",
         mtInformation, ok_help, 2430, true},
        {"few matches", [] { WarnKeyWordsFoundLessThanNPercentMatches(0, 12); },
         u"only 12 % of the words found in ref. corpus;\rmaybe your wordlists need re-sorting", mtWarning, ok_help,
         5480, false},
        {"word-list file", [] { WarnInvalidFileForTool(0, u"a.cnc", tt_wordlist); },
         u"a.cnc doesn't seem to be a valid file for WordList", mtError, ok_help, 3490, false},
        {"dadezidance file", [] { WarnInvalidFileForTool(0, u"b.lst", tt_kwicker); },
         u"b.lst doesn't seem to be a valid file for Kwicker", mtError, ok_help, 3240, false},
        {"key-words file", [] { WarnInvalidFileForTool(0, u"c.lst", tt_keywords); },
         u"c.lst doesn't seem to be a valid file for KeyWords", mtError, ok_help, 3520, false},
        {"another tool's file", [] { WarnInvalidFileForTool(0, u"d.lst", tt_API_tool); },
         u"d.lst doesn't seem to be a valid file for " + Tool_Name(tt_API_tool), mtError, ok_help, 3340, false},
        {"lemmas skipped", [] { WarnNotLemmaProcessingButLemmasFound(0); },
         u"joined words in the word list were skipped", mtInformation, ok_help, 2436, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh recorder, so index 0 of shown and of extra both hold that case's
        // only dialog.
        DialogRecorder prompts;
        c.show();
        ASSERT_EQ(prompts.shown.size(), 1u) << c.what;
        const TRecordingPrompts::Shown& d = prompts.shown[0];
        EXPECT_TRUE(d.is_dialog) << c.what;
        EXPECT_EQ(d.text, c.text) << c.what;
        EXPECT_EQ(d.kind, c.kind) << c.what;
        EXPECT_EQ(d.caption, DialogCaption(c.kind)) << c.what;
        EXPECT_EQ(d.buttons, c.buttons) << c.what;
        EXPECT_EQ(d.default_result, mrOk) << c.what;
        EXPECT_EQ(d.help_context, c.help_context) << c.what;
        // Headed warnings time out after 10 seconds, offer "don't remind me" and hold the busy
        // flag while shown. Every other warning has none of these.
        EXPECT_EQ(prompts.extra[0].timeout_seconds, c.headed ? 10 : 0) << c.what;
        EXPECT_EQ(prompts.extra[0].offers_dont_remind, c.headed) << c.what;
        EXPECT_EQ(prompts.extra[0].busy, c.headed) << c.what;
        // Whether or not the warning is headed, the flag must be clear once the routine returns.
        EXPECT_FALSE(Global_ErrorMessageBusy) << c.what;
    }
}

// A clock that the host's yield moves on by a quarter of a second; another
// message closes (clears Global_ErrorMessageBusy) at close_after seconds, or
// never when that is negative.
class FiveSecondWait : public ::testing::Test {
protected:
    // A fixed day value; only differences from it are measured.
    static constexpr TDateTime kStart = 46000.5;
    // TDateTime counts days, so one second is 1/86400 of a day.
    static constexpr TDateTime kSecond = 1.0 / 86400;
    // Static so that the static FakeNow and Yield callbacks, which get no fixture pointer, can
    // reach the state.
    static inline TDateTime now = kStart;
    static inline double close_after = -1;
    static inline int yields = 0;

    static TDateTime FakeNow() { return now; }
    // Each yield moves the clock on by 0.25 s. With close_after 1.9, the eighth yield brings it to
    // 2.0 s, which is at least 1.9 s, so the flag clears there.
    static void Yield(void*) {
        ++yields;
        now += kSecond / 4;
        if (close_after >= 0 && now - kStart >= close_after * kSecond) Global_ErrorMessageBusy = false;
    }
    void SetUp() override {
        now = kStart;
        yields = 0;
        SetNowFunction(&FakeNow);
        AYieldProcessProc = {&Yield, nullptr};
    }
    // Restoring the real clock and an empty yield procedure keeps later tests from running on this
    // fake time.
    void TearDown() override {
        SetNowFunction(nullptr);
        AYieldProcessProc = {};
        Global_ErrorMessageBusy = false;
    }
    // Seconds from the start to when the dialog showed.
    static double SecondsWaited(const DialogRecorder& prompts) { return (prompts.extra.at(0).at - kStart) / kSecond; }
};

TEST_F(FiveSecondWait, AHeadedWarningWaitsForAnotherMessageAtMostFiveSeconds) {
    const std::function<void()> headed[] = {
        [] { WarnProblemWithRecommendation(0, u"p", u"r", 1); },
        [] { WarnWillIgnoreEntriesNotInXYPercentOfTexts(0, 1, 2, 50.0f); },
    };
    struct Case {
        const char* what;
        bool busy;
        double close_after;
        double least_wait;
        double most_wait;
    };
    // In the first case the dialog shows at once. In the second it shows when the flag clears at
    // 2.0 s. In the third the flag never clears, so the routine gives up after five seconds; the
    // upper bounds leave room for the quarter-second steps.
    const Case cases[] = {
        {"no other message", false, -1, 0, 0},
        {"the other closes after 2 s", true, 1.9, 1.9, 2.5},
        {"the other stays open", true, -1, 5, 6.5},
    };
    for (const auto& show : headed) {
        for (const Case& c : cases) {
            // SetUp runs once per test, not once per case, so the clock, the count and the flag
            // are reset here for each pass.
            now = kStart;
            yields = 0;
            close_after = c.close_after;
            Global_ErrorMessageBusy = c.busy;
            DialogRecorder prompts;
            show();
            ASSERT_EQ(prompts.shown.size(), 1u) << c.what;
            EXPECT_GE(SecondsWaited(prompts), c.least_wait) << c.what;
            EXPECT_LE(SecondsWaited(prompts), c.most_wait) << c.what;
            // The routine yields exactly when another message was open at the start. With the flag
            // clear, it shows without yielding.
            EXPECT_EQ(yields == 0, !c.busy) << c.what;
            // After waiting, the routine sets the flag for its own dialog and clears it again on
            // return.
            EXPECT_TRUE(prompts.extra[0].busy) << c.what;
            EXPECT_FALSE(Global_ErrorMessageBusy) << c.what;
        }
    }
}

TEST_F(FiveSecondWait, OtherWarningsShowAtOnceAndLeaveTheBusyFlag) {
    // Non-headed warnings neither wait on the flag nor clear it: no yield happens, and the flag is
    // still set after both dialogs.
    Global_ErrorMessageBusy = true;
    DialogRecorder prompts;
    WarnPleaseCheckSettings(0);
    WarnInvalidFileForTool(0, u"x", tt_kwicker);
    EXPECT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(yields, 0);
    EXPECT_TRUE(Global_ErrorMessageBusy);
}

}  // namespace
}  // namespace cv
