// The suite's warning dialogs and questions. Each takes the owner form's
// window (0: none) and shows one modal message dialog through the prompts
// interface (platform/win/Prompts.h); the texts come from the message table.
//
// Non-interactive answers (no host prompts installed) are written beside each
// routine. A question's preselected answer is the one that changes nothing:
// not deleting, not replacing, not converting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

// ---- messages (OK only; nothing is returned) ----

// Warning "Couldn't find %s" with a settings file's name.
void FailedToFindIni(HWND owner, const std::u16string& name);
// Warning "Couldn't find %s" with a file's name.
void FailedToFind(HWND owner, const std::u16string& name);
// Error "Failed to read %s".
void FailedToRead(HWND owner, const std::u16string& name);
// Error "Failed to save %s".
void FailedToSave(HWND owner, const std::u16string& name);
// Information "%s saved OK".
void SavedOK(HWND owner, const std::u16string& name);
// Warning: the file (or archive entry) holds results of another tool.
void WrongToolForFile(HWND owner, const std::u16string& name);
// Warning "Can't compute key words if languages differ".
void CantComputeKWSIfDifferentLanguages(HWND owner);
// Warning "Can't edit column %d" naming the editable columns ("2,5,8");
// column is the 1-based number shown to the user.
void CantEditThisColumnOfData(HWND owner, int32_t column, const std::u16string& editable_columns);
// Warning "no column selected".
void NoColumnSelected(HWND owner);
// Warning "unmatched bracket" with the formula.
void UnMatchedBracketInX(HWND owner, const std::u16string& formula);
// Warning: the text should be two whole numbers with the separator between.
void TwoNumbersAndComma(HWND owner, const std::u16string& text, const std::u16string& separator);
// Warning "menu shortcut in use": the shortcut's text, the caption of the
// item being set (may be empty) and the caption of the item that has it.
void MenuShortcutAlreadyInUse(HWND owner, const std::u16string& shortcut,
                              const std::u16string& caption, const std::u16string& other_caption);
// Error "stopped when trying to process %s".
void StoppedWhenProcessingX(HWND owner, const std::u16string& name);
// Information: the collocate association values are not computed yet.
void CollocateAssociationNotComputed(HWND owner);

// ---- questions ----

// "OK to delete %s?" Yes/No. Non-interactive: No (false).
bool OKtoDelete(HWND owner, const std::u16string& name);
// "Are you sure you want to %s?" Yes/No. Non-interactive: No (false).
bool AreYouSureYouWantTo(HWND owner, const std::u16string& what, int32_t help_context = 0);
// "Insert bracket?" with the proposed formula; true takes the proposal.
// Non-interactive: No (false), the formula stays as typed.
bool InsertBrackets(HWND owner, const std::u16string& proposed_formula);
// The reference corpus and a study word list look incompatible: found of
// count words were found; "Quit?" Yes/No. Returns the modal result, 6 (yes)
// meaning stop. Non-interactive: 6, the run stops (as it does when error
// messages are off).
int32_t RefCorpusAndKWMismatch(HWND owner, const std::u16string& study_name, double found,
                               double count);
// "OK to replace %s with the new version (with backup)?" Yes, No, Yes to all,
// No to all. Returns the modal result: 6 yes, 7 no, 9 no to all, 10 yes to
// all. Non-interactive: 7 (no).
int32_t OKtoReplaceWithNewVersionWithBackup(HWND owner, const std::u16string& name);
// "OK to save %s in Unicode?" Yes, No, Yes to all, No to all. Returns the
// modal result (6, 7, 10, 9). Non-interactive: 7 (no).
int32_t OKtoSaveXInUnicode(HWND owner, const std::u16string& name);

}  // namespace cv
