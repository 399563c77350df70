/*
 * Checks the message and question routines of the second runtime pack: the text, kind, buttons,
 * default result and caption each one shows, and the answer each returns with and without a user's
 * answer. It also checks how FormCentredMessageDlg picks its result and how a replaced resource
 * text is shown. A TRecordingPrompts object records in shown every prompt made while it exists,
 * and hands out queued answers from answers in order. Cases has one row per routine, so one loop
 * checks them all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

namespace cv {
namespace {

// Button sets are bit masks with one bit per button, at the position of the button's enum value.
constexpr TMsgDlgButtons kOK = 1u << mbOK;
constexpr TMsgDlgButtons kYesNo = (1u << mbYes) | (1u << mbNo);
constexpr TMsgDlgButtons kYesNoAll =
    (1u << mbYes) | (1u << mbNo) | (1u << mbYesToAll) | (1u << mbNoToAll);

struct DialogCase {
    const char* name;
    std::function<int32_t()> show;  // the routine's answer (0 for a message)
    std::u16string text;
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
    // The result the dialog is recorded as defaulting to.
    int32_t default_result;
    // What the routine is expected to return when TRecordingPrompts has no answer queued.
    int32_t unattended_answer;
};

// Runs a routine that returns nothing and gives 0, so messages fit the int32_t show field.
int32_t Msg(const std::function<void()>& f) {
    f();
    return 0;
}

// Yes/No questions default to mrNo, except RefCorpusAndKWMismatch, which defaults to mrYes. The
// bool routines OKtoDelete, AreYouSureYouWantTo and InsertBrackets return false, that is 0, when
// unanswered, while the others return their default result. RefCorpusAndKWMismatch shows 2000 as
// 2,000, and InsertBrackets puts the expression on its own line after CR LF.
std::vector<DialogCase> Cases() {
    return {
        {"FailedToFindIni", [] { return Msg([] { FailedToFindIni(0, u"a.ini"); }); },
         u"Couldn't find a.ini", mtWarning, kOK, mrOk, 0},
        {"FailedToFind", [] { return Msg([] { FailedToFind(0, u"t.txt"); }); },
         u"Couldn't find t.txt", mtWarning, kOK, mrOk, 0},
        {"FailedToRead", [] { return Msg([] { FailedToRead(0, u"t.txt"); }); },
         u"Failed to read t.txt", mtError, kOK, mrOk, 0},
        {"FailedToSave", [] { return Msg([] { FailedToSave(0, u"t.lst"); }); },
         u"Failed to save t.lst", mtError, kOK, mrOk, 0},
        {"SavedOK", [] { return Msg([] { SavedOK(0, u"t.lst"); }); }, u"t.lst saved OK",
         mtInformation, kOK, mrOk, 0},
        {"WrongToolForFile", [] { return Msg([] { WrongToolForFile(0, u"k.kws"); }); },
         u"k.kws: results of another tool", mtWarning, kOK, mrOk, 0},
        {"CantComputeKWSIfDifferentLanguages",
         [] { return Msg([] { CantComputeKWSIfDifferentLanguages(0); }); },
         u"Can't compute key words if languages differ", mtWarning, kOK, mrOk, 0},
        {"CantEditThisColumnOfData",
         [] { return Msg([] { CantEditThisColumnOfData(0, 3, u"2,5"); }); },
         u"Can't edit column 3 (2,5)", mtWarning, kOK, mrOk, 0},
        {"NoColumnSelected", [] { return Msg([] { NoColumnSelected(0); }); },
         u"no column selected", mtWarning, kOK, mrOk, 0},
        {"UnMatchedBracketInX", [] { return Msg([] { UnMatchedBracketInX(0, u"(c1+c2"); }); },
         u"unmatched bracket: (c1+c2", mtWarning, kOK, mrOk, 0},
        {"TwoNumbersAndComma", [] { return Msg([] { TwoNumbersAndComma(0, u"3,x", u","); }); },
         u"3,x: two whole numbers separated by , are needed", mtWarning, kOK, mrOk, 0},
        {"MenuShortcutAlreadyInUse",
         [] { return Msg([] { MenuShortcutAlreadyInUse(0, u"Ctrl+S", u"Save as", u"Save"); }); },
         u"menu shortcut in use: Ctrl+S (Save as) = Save", mtWarning, kOK, mrOk, 0},
        {"StoppedWhenProcessingX", [] { return Msg([] { StoppedWhenProcessingX(0, u"t.txt"); }); },
         u"stopped when trying to process t.txt", mtError, kOK, mrOk, 0},
        {"CollocateAssociationNotComputed",
         [] { return Msg([] { CollocateAssociationNotComputed(0); }); },
         u"collocate associations: You haven't yet computed anything", mtInformation, kOK, mrOk,
         0},
        {"OKtoDelete", [] { return int32_t(OKtoDelete(0, u"x.dat")); }, u"OK to delete x.dat?",
         mtConfirmation, kYesNo, mrNo, 0},
        {"AreYouSureYouWantTo", [] { return int32_t(AreYouSureYouWantTo(0, u"print 12 pages")); },
         u"Are you sure you want to print 12 pages?", mtConfirmation, kYesNo, mrNo, 0},
        {"InsertBrackets", [] { return int32_t(InsertBrackets(0, u"(a+b)*c")); },
         u"Insert bracket?\r\n(a+b)*c", mtConfirmation, kYesNo, mrNo, 0},
        {"RefCorpusAndKWMismatch", [] { return RefCorpusAndKWMismatch(0, u"study", 10, 2000); },
         u"Reference Corpus and study word-lists look incompatible as in it, 10 words were found "
         u"out of 2,000 ... Quit?",
         mtConfirmation, kYesNo, mrYes, mrYes},
        {"OKtoReplaceWithNewVersionWithBackup",
         [] { return OKtoReplaceWithNewVersionWithBackup(0, u"s.ini"); },
         u"OK to replace s.ini with the new version (with backup)?", mtConfirmation, kYesNoAll,
         mrNo, mrNo},
        {"OKtoSaveXInUnicode", [] { return OKtoSaveXInUnicode(0, u"t.txt"); },
         u"OK to save t.txt in Unicode?", mtConfirmation, kYesNoAll, mrNo, mrNo},
    };
}

TEST(Dialogs, TextKindButtonsAndUnattendedAnswer) {
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TRecordingPrompts prompts;
        // Each routine is expected to show exactly one dialog, whose caption comes from its kind.
        EXPECT_EQ(c.show(), c.unattended_answer);
        ASSERT_EQ(prompts.shown.size(), 1u);
        const auto& s = prompts.shown[0];
        EXPECT_TRUE(s.is_dialog);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.default_result, c.default_result);
        EXPECT_EQ(s.caption, DialogCaption(c.kind));
    }
}

// With no TRecordingPrompts alive, the routines still return their default answers.
TEST(Dialogs, WithoutAHostTheDefaultAnswerIsGiven) {
    EXPECT_FALSE(OKtoDelete(0, u"x"));
    EXPECT_FALSE(AreYouSureYouWantTo(0, u"x"));
    EXPECT_EQ(OKtoReplaceWithNewVersionWithBackup(0, u"x"), mrNo);
    EXPECT_EQ(RefCorpusAndKWMismatch(0, u"x", 1, 2), mrYes);
}

TEST(Dialogs, QuestionsPassTheUsersAnswerOn) {
    TRecordingPrompts prompts;
    // Answers are used in order, one per question: Yes, Yes, No, YesToAll, NoToAll, Yes.
    prompts.answers = {mrYes, mrYes, mrNo, mrYesToAll, mrNoToAll, mrYes};
    EXPECT_TRUE(OKtoDelete(0, u"x"));
    EXPECT_TRUE(InsertBrackets(0, u"(a)"));
    EXPECT_EQ(RefCorpusAndKWMismatch(0, u"s", 1, 2), mrNo);
    EXPECT_EQ(OKtoReplaceWithNewVersionWithBackup(0, u"x"), mrYesToAll);
    EXPECT_EQ(OKtoSaveXInUnicode(0, u"x"), mrNoToAll);
    EXPECT_TRUE(AreYouSureYouWantTo(0, u"save these settings", 1320));
    // The help context given to AreYouSureYouWantTo reaches the prompt.
    EXPECT_EQ(prompts.shown.back().help_context, 1320);
}

TEST(CentredMessageDialog, PreselectedButtonTimeOutAndHeading) {
    TRecordingPrompts prompts;
    bool timed_out = true;
    // OK, Cancel and Help with OK preselected.
    const TMsgDlgButtons buttons = MsgDlgButtons({mbOK, mbCancel, mbHelp});
    // No answer is queued, so the preselected OK is returned and timed_out is cleared; the text
    // and the recommendation are joined with CR LF, and the caption comes from mtWarning.
    EXPECT_EQ(FormCentredMessageDlg(0, u"problem", u"Recommendation: wait", mtWarning, buttons,
                                    mbOK, 77, &timed_out, {}, 10, true),
              mrOk);
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(prompts.shown[0].text, u"problem\r\nRecommendation: wait");
    EXPECT_EQ(prompts.shown[0].help_context, 77);
    EXPECT_EQ(prompts.shown[0].caption, u"Warning");
    // A dialog closed without an answer gives the preselected result.
    prompts.answers = {mrNone};
    EXPECT_EQ(FormCentredMessageDlg(0, u"t", mtError, MsgDlgButtons({mbYes, mbNo}), mbNo, 0,
                                    &timed_out),
              mrNo);
    // Closing without an answer also sets timed_out.
    EXPECT_TRUE(timed_out);
    // A preselected button that is not shown falls back to the first shown.
    EXPECT_EQ(FormCentredMessageDlg(0, u"t", mtInformation, MsgDlgButtons({mbNo, mbCancel}),
                                    mbYes, 0),
              mrNo);
    // No buttons at all: OK.
    EXPECT_EQ(FormCentredMessageDlg(0, u"t", mtInformation, 0, mbYes, 0), mrOk);
    // The recorded buttons become exactly OK.
    EXPECT_EQ(prompts.shown.back().buttons, kOK);
}

// Replaces the module's texts with copies in which only CVFailedToReadX differs, its %d
// placeholder not matching the text argument. FailedToRead is expected to show that text as
// written, with the file name after a space.
TEST(Dialogs, AReplacedTextWithWrongPlaceHoldersStillShows) {
    const uint16_t module = GeneralRuntime2Const::kModule;
    std::vector<std::u16string> texts;
    // Every text is loaded first, so the replacement set differs from the current texts in one
    // entry only.
    for (uint16_t i = 0; i < ResStringCount(module); ++i) texts.push_back(LoadResString({module, i}));
    texts[GeneralRuntime2Const::CVFailedToReadX.id] = u"Lecture impossible : %d";
    ASSERT_TRUE(ReplaceResStrings(module, texts));
    TRecordingPrompts prompts;
    FailedToRead(0, u"t.txt");
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // replaced texts for later tests.
    RestoreResStrings(module);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, u"Lecture impossible : %d t.txt");
}

}  // namespace
}  // namespace cv
