/*
 * Shows the suite's warnings, errors, notices and yes/no questions in centred message dialogs,
 * each built from a message-table text plus the name, column or formula it concerns. Every public
 * function is a thin wrapper that picks the text, its arguments and the dialog kind. Formatted
 * fills in a message text without ever raising. Tell shows an OK-only dialog, AskYesNo asks a
 * yes/no question, and AskYesNoToAll adds the two "to all" buttons.
 */
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

#include <initializer_list>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

namespace cv {

namespace {

namespace R1 = GeneralRuntime1Const;
namespace R2 = GeneralRuntime2Const;

// Format that never raises: a message text replaced by one whose specifiers
// do not fit its arguments shows the text with the arguments after it.
std::u16string Formatted(const std::u16string& fmt, std::initializer_list<TVarRec> args) {
    // Format raises an Exception when the specifiers do not match the arguments, for instance
    // after a message table is replaced.
    try {
        return Format(fmt, args);
    } catch (const Exception&) {
        std::u16string text = fmt;
        // Only string arguments are appended in the fallback. In CantEditThisColumnOfData a failed
        // format therefore shows the text without the column number.
        for (const TVarRec& a : args) {
            if (a.VType == TVarRec::vtUnicodeString) {
                text += u' ';
                text += a.VString;
            }
        }
        return text;
    }
}

void Tell(HWND owner, const std::u16string& text, TMsgDlgType kind) {
    // OK is both the only button and the default, and no help context is given.
    FormCentredMessageDlg(owner, text, kind, MsgDlgButtons({mbOK}), mbOK, 0);
}

bool AskYesNo(HWND owner, const std::u16string& text, int32_t help_context) {
    // No is the default button, so pressing Enter declines. The result is true only for mrYes.
    return FormCentredMessageDlg(owner, text, mtConfirmation, MsgDlgButtons({mbYes, mbNo}), mbNo,
                                 help_context) == mrYes;
}

// The raw modal result is returned so that callers can tell Yes from Yes to All and No from No to
// All. No is the default.
int32_t AskYesNoToAll(HWND owner, const std::u16string& text) {
    return FormCentredMessageDlg(owner, text, mtConfirmation,
                                 MsgDlgButtons({mbYes, mbNo, mbYesToAll, mbNoToAll}), mbNo, 0);
}

}  // namespace

void FailedToFindIni(HWND owner, const std::u16string& name) {
    // Shows the same text as FailedToFind.
    Tell(owner, Formatted(R2::CVCouldnTFindS, {name}), mtWarning);
}

void FailedToFind(HWND owner, const std::u16string& name) {
    Tell(owner, Formatted(R2::CVCouldnTFindS, {name}), mtWarning);
}

void FailedToRead(HWND owner, const std::u16string& name) {
    Tell(owner, Formatted(R2::CVFailedToReadX, {name}), mtError);
}

void FailedToSave(HWND owner, const std::u16string& name) {
    Tell(owner, Formatted(R2::CVFailedToSaveX, {name}), mtError);
}

void SavedOK(HWND owner, const std::u16string& name) {
    Tell(owner, Formatted(R2::CVXSavedOK, {name}), mtInformation);
}

void WrongToolForFile(HWND owner, const std::u16string& name) {
    Tell(owner, name + u": " + u"results of another tool", mtWarning);
}

void CantComputeKWSIfDifferentLanguages(HWND owner) {
    Tell(owner, Formatted(R2::CVCannotComputeXIfLangsDiffer, {R1::CVKeywords.str()}), mtWarning);
}

void CantEditThisColumnOfData(HWND owner, int32_t column, const std::u16string& editable_columns) {
    std::u16string text = Formatted(R2::CVCanTEditColumn, {column});
    // The parenthesised list is added only when the caller gives one.
    if (!editable_columns.empty()) text += u" (" + editable_columns + u")";
    Tell(owner, text, mtWarning);
}

void NoColumnSelected(HWND owner) { Tell(owner, R2::CVNoColumnSelected, mtWarning); }

void UnMatchedBracketInX(HWND owner, const std::u16string& formula) {
    Tell(owner, R2::CVunmatched_bracket.str() + u": " + formula, mtWarning);
}

void TwoNumbersAndComma(HWND owner, const std::u16string& text, const std::u16string& separator) {
    Tell(owner, text + u": two whole numbers separated by " + separator + u" are needed",
         mtWarning);
}

void MenuShortcutAlreadyInUse(HWND owner, const std::u16string& shortcut,
                              const std::u16string& caption, const std::u16string& other_caption) {
    // With shortcut "Ctrl+K", caption "Copy" and other_caption "Paste" this builds "<message>:
    // Ctrl+K (Copy) = Paste". The "(Copy)" part is left out when the caption is empty.
    std::u16string text = R2::CVMenuShortcutInUse.str() + u": " + shortcut;
    if (!caption.empty()) text += u" (" + caption + u")";
    text += u" = " + other_caption;
    Tell(owner, text, mtWarning);
}

void StoppedWhenProcessingX(HWND owner, const std::u16string& name) {
    Tell(owner, Formatted(R2::CVStoppedWhenTryingToProcessX, {name}), mtError);
}

void CollocateAssociationNotComputed(HWND owner) {
    Tell(owner, R1::CVCollocateAssociations.str() + u": " + R2::CVYouHavenTYetComp.str(),
         mtInformation);
}

bool OKtoDelete(HWND owner, const std::u16string& name) {
    return AskYesNo(owner, Formatted(R2::CVOKToDeleteXQ, {name}), 0);
}

bool AreYouSureYouWantTo(HWND owner, const std::u16string& what, int32_t help_context) {
    return AskYesNo(owner, Formatted(R2::CVAreYouSureYouWantTo, {what}), help_context);
}

bool InsertBrackets(HWND owner, const std::u16string& proposed_formula) {
    return AskYesNo(owner, R2::CVInsertBracket.str() + u"?\r\n" + proposed_formula, 0);
}

int32_t RefCorpusAndKWMismatch(HWND owner, const std::u16string& study_name, double found,
                               double count) {
    // found and count go in as numbers, so a failed format leaves them out of the shown text.
    const std::u16string text = Formatted(R2::CVRefCorpWLincompat, {study_name, found, count});
    // Unlike the other questions, this one defaults to Yes and returns the raw modal result.
    return FormCentredMessageDlg(owner, text, mtConfirmation, MsgDlgButtons({mbYes, mbNo}), mbYes,
                                 0);
}

int32_t OKtoReplaceWithNewVersionWithBackup(HWND owner, const std::u16string& name) {
    return AskYesNoToAll(owner, Formatted(R2::CVReplaceXWithNewVersionWithBackupQ, {name}));
}

int32_t OKtoSaveXInUnicode(HWND owner, const std::u16string& name) {
    return AskYesNoToAll(owner, Formatted(R2::CVOKToSaveXInUnicode, {name}));
}

}  // namespace cv
