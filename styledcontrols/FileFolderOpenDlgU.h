// An edit with a button that opens the system's folder chooser and puts the
// chosen folder into the edit; the chooser itself goes through the prompts
// interface (platform/win/Prompts.h), which without a host cancels.
#pragma once

#include <string>

#include "platform/controls/AdvEdit.h"

namespace cv {

// The folder the user chose in the system's chooser, opened at suggestion;
// empty when nothing was chosen.
std::u16string ChosenFolder(const std::u16string& title, const std::u16string& caption,
                            const std::u16string& suggestion);

class TMyOpenFolderDialog : public TAdvEditBtn {
public:
    explicit TMyOpenFolderDialog(TComponent* owner = nullptr,
                                 std::u16string_view kind = u"TMyOpenFolderDialog");

    // The last folder chosen.
    const std::u16string& Folder() const { return ffolder; }
    // The chooser titled "Select Folder" with the button "Select": true and
    // Folder set when a folder came back; false, Folder kept, otherwise.
    bool ChosenExistingFileOrFolder(const std::u16string& suggested);
    // The parent's click, OnButtonPressing, the chooser at the edit's text;
    // a chosen folder becomes the text and OnFolderChosen runs.
    void ClickButton() override;

    TNotifyEvent OnButtonPressing;
    TNotifyEvent OnFolderChosen;

private:
    std::u16string ffolder;
};

class TMyOpenFileDialog : public TMyOpenFolderDialog {
public:
    explicit TMyOpenFileDialog(TComponent* owner = nullptr,
                               std::u16string_view kind = u"TMyOpenFileDialog")
        : TMyOpenFolderDialog(owner, kind) {}
};

}  // namespace cv
