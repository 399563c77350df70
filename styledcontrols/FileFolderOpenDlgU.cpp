/*
 * Drives an edit-with-button control that asks for a folder. The button runs the system chooser,
 * opened at the edit's current text. A non-empty answer is stored in ffolder, copied into the
 * edit, and then OnFolderChosen fires.
 */
#include "styledcontrols/FileFolderOpenDlgU.h"

#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "styledcontrols/MyStyledTMSComponents.h"

namespace cv {

std::u16string ChosenFolder(const std::u16string& title, const std::u16string& caption,
                            const std::u16string& suggestion) {
    return ChooseFolder(0, title, caption, suggestion);
}

TMyOpenFolderDialog::TMyOpenFolderDialog(TComponent* owner, std::u16string_view kind)
    : TAdvEditBtn(owner, (RegisterStyledControlKinds(), kind)) {
    // Folder is published read-only: its setter refuses every value by returning false.
    Properties().Publish({u"Folder", tkUString, [this] { return TPropValue(ffolder); },
                          [](const TPropValue&) { return false; }});
}

bool TMyOpenFolderDialog::ChosenExistingFileOrFolder(const std::u16string& suggested) {
    const std::u16string folder =
        ChosenFolder(LoadResString(GeneralRuntime1Const::CVSelectFolder),
                     LoadResString(GeneralRuntime1Const::CVSelect), suggested);
    // An empty result means the user cancelled, so ffolder keeps its earlier value.
    if (folder.empty()) return false;
    ffolder = folder;
    return true;
}

void TMyOpenFolderDialog::ClickButton() {
    TAdvEditBtn::ClickButton();
    if (OnButtonPressing) OnButtonPressing(this);
    if (!ChosenExistingFileOrFolder(Text)) return;
    Text = ffolder;
    if (OnFolderChosen) OnFolderChosen(this);
}

}  // namespace cv
