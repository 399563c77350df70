// The styled form base of every form: its control states are restored from
// its form-state file when it is shown and saved when it is destroyed; it
// follows the suite's style (background colour and a form styler) and the
// shell's style-changed broadcast (message 1256, code 703); and it adapts its
// image lists, item heights and controls to the screen's resolution and font
// scale, setting the shared image height, image dimension and font scale.
//
// A destructor cannot reach a derived form's TheIniName, so the name is asked
// when the form is shown (and by BeforeDestruction); the destructor saves
// under the name last asked. A form never shown keeps no state. A failure to
// save is logged: destruction never throws.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/AdvFormStyler.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "styledcontrols/components_and_ControlsU_base.h"

namespace cv {

inline constexpr UINT WM_DPICHANGED = 0x02E0;
// The suite shell's broadcast, and its code for "the style has changed".
inline constexpr UINT kShellBroadcastMessage = WM_USER + 232;
inline constexpr uint16_t kStyleChangedCode = 703;

class TTMSStylableForm : public TForm {
public:
    // Does the work of FormCreate.
    explicit TTMSStylableForm(TComponent* owner = nullptr, std::u16string_view kind = u"TForm");
    // Saves the control states (see above), then frees the styler.
    ~TTMSStylableForm() override;

    TRect Win_recommended_size{};  // suggested with the last resolution change; kept, not applied
    bool needs_size_adjust = false;
    TComponentList ComponentsToResize;  // not owned
    TAdvFormStyler* FormStylerPAI = nullptr;

    virtual void CorrigeFormScreenRes();
    virtual void MudancaDeEstilo(TObject* Sender);
    // The full name of the form-state file; empty (the base): no file.
    virtual std::u16string TheIniName() { return {}; }
    virtual TForm* GetChildForm() { return nullptr; }

    void FormCreate(TObject* Sender);
    // ReadIni under TheIniName, the styler's style, CorrigeFormScreenRes.
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject*) {}
    void FormDestroy(TObject*) {}
    // Saves under TheIniName now; the destructor then saves nothing more.
    // For owners that can call it before freeing a derived form.
    void BeforeDestruction();

    TAdvFormStyler* GetFormStyler() const { return FormStylerPAI; }
    TPoint GetCentreofMainForm();
    // Gives the form a styler of the current style, whose changes reach
    // MudancaDeEstilo, and collects the components that follow image size
    // and screen resolution.
    void AddAFormStyler(TForm* form);
    void ReadjustSizeRelevantComponents(int32_t image_dimension);

    void WMBroadcastByShell(TMessage& message);
    void WMDpiChanged(TMessage& message);

private:
    void SaveState(const std::u16string& name) noexcept;
    std::u16string ini_name_;
    bool saved_ = false;
    bool in_style_change_ = false;
};

}  // namespace cv
