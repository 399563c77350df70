/*
 * Form base class that restores and saves control states, follows the global style, and adapts the
 * form to screen resolution. The constructor runs FormCreate and sends the shell broadcast and
 * DPI-change messages to their handlers. FormShow records the ini name, restores the controls,
 * applies GlobalTMSStyle and recomputes the shared image and font-scale globals. AddAFormStyler
 * fills ComponentsToResize, which ReadjustSizeRelevantComponents later walks, so resizing reaches
 * only components collected by an earlier AddAFormStyler. Style changes arrive either through the
 * styler's OnChange or through the broadcast, and both end in MudancaDeEstilo. saved_ is shared by
 * BeforeDestruction, SaveState and the destructor, so at most one save is attempted.
 */
#include "styledcontrols/TMSStyleableF.h"

#include <cmath>
#include <exception>

#include "platform/controls/AdvImageControls.h"
#include "platform/controls/ControlDPI.h"
#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "styledcontrols/ColourListBoxesAndCombos.h"
#include "styledcontrols/MyStyledTMSComponents.h"
#include "styledcontrols/ReadAndSaveIni.h"
#include "styledcontrols/tool_imagelist_master.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {

namespace {

// h x 0.8, rounded half to even.
int32_t ItemHeightOfImageHeight(int32_t h) { return static_cast<int32_t>(std::nearbyint(h * 0.8)); }

}  // namespace

// Both message lambdas call back into this form; FormCreate's reset runs here at construction.
TTMSStylableForm::TTMSStylableForm(TComponent* owner, std::u16string_view kind)
    : TForm(owner, kind) {
    FormCreate(this);
    SetMessageHandler(kShellBroadcastMessage, [this](TMessage& m) { WMBroadcastByShell(m); });
    SetMessageHandler(WM_DPICHANGED, [this](TMessage& m) { WMDpiChanged(m); });
}

TTMSStylableForm::~TTMSStylableForm() {
    // After BeforeDestruction has run, saved_ is already true, so nothing is written a second time
    // here.
    if (!saved_) SaveState(ini_name_);
    ComponentsToResize.clear();
    // OnChange is cleared before the styler is deleted, so its teardown cannot call
    // MudancaDeEstilo on a form that is being destroyed.
    if (FormStylerPAI != nullptr) {
        FormStylerPAI->OnChange = nullptr;
        delete FormStylerPAI;
        FormStylerPAI = nullptr;
    }
}

void TTMSStylableForm::SaveState(const std::u16string& name) noexcept {
    // saved_ is set before anything can fail, so an empty name or a failed write still counts as
    // done and is never retried.
    saved_ = true;
    if (name.empty()) return;
    try {
        SaveIni(this, std::u16string_view(name));
    } catch (const std::exception& e) {
        // Logging sits in its own try block, because a throw escaping a noexcept function would
        // terminate the program.
        try {
            if (keeping_log) AddToLogFile(u"form state not saved: " + name + u": " + UTF8ToString(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            if (keeping_log) AddToLogFile(u"form state not saved: " + name);
        } catch (...) {
        }
    }
}

void TTMSStylableForm::BeforeDestruction() {
    // Asks TheIniName afresh instead of using ini_name_, so a name that changed since FormShow is
    // the one used.
    if (!saved_) SaveState(TheIniName());
}

void TTMSStylableForm::FormCreate(TObject*) {
    ComponentsToResize.clear();
    ParentFont = true;
    needs_size_adjust = false;
}

void TTMSStylableForm::FormShow(TObject*) {
    ini_name_ = TheIniName();
    // Controls are restored before the style and the resolution adjustment run, so those steps act
    // on the restored state.
    if (!ini_name_.empty()) ReadIni(this, std::u16string_view(ini_name_));
    if (FormStylerPAI != nullptr) FormStylerPAI->SetStyle(GlobalTMSStyle);
    CorrigeFormScreenRes();
}

void TTMSStylableForm::FormActivate(TObject*) {
    if (FormStylerPAI != nullptr) FormStylerPAI->SetStyle(GlobalTMSStyle);
    // The style is reapplied on every activation, so a style change made while the form was
    // inactive appears when the form comes forward.
    Color = GetABaseTMSBackgroundColour(GlobalTMSStyle);
}

TPoint TTMSStylableForm::GetCentreofMainForm() {
    TForm* form = GetChildForm();
    if (form == nullptr) form = this;
    // Integer halves, e.g. Left 100 and Width 301 give X = 100 + 150 = 250.
    return {form->Left() + form->Width() / 2, form->Top() + form->Height() / 2};
}

void TTMSStylableForm::AddAFormStyler(TForm* form) {
    if (form == nullptr) return;
    // A null form returns before this point, so the existing styler is kept in that case.
    delete FormStylerPAI;
    FormStylerPAI = new TAdvFormStyler(form);
    FormStylerPAI->SetStyle(GlobalTMSStyle);
    FormStylerPAI->OnChange = [this](TObject* sender) { MudancaDeEstilo(sender); };
    static const std::vector<std::u16string> kKinds = {
        u"TCustomAdvOfficeCheckBox", u"TCustomListBox",        u"TAdvOfficePager",
        u"TAdvOfficeTabSet",         u"TAdvCustomComboBox",    u"TColourSharingCombo",
        u"TColourSharingListbox",    u"TCustomAdvMenuStyler",  u"TDrawGrid",
        u"TStyledColumnListbox",     u"TAdvProgressBar"};
    // Components already in ComponentsToResize are not added again, so repeated calls do not
    // duplicate entries.
    LoadAllRelevantComponentsOfForm(form, kKinds, &ComponentsToResize);
}

void TTMSStylableForm::CorrigeFormScreenRes() {
    ParentFont = true;
    GlobalMonitorFontScale = CurrentDPIScale(PixelsPerInch);
    GlobalImageHeight =
        IntegerToNearestImageHeight(static_cast<int32_t>(std::nearbyint(PixelsPerInch / 5.0)));
    GlobalImageDimension = IntegerToImageDimension(GlobalImageHeight);
    // Only FormCreate clears this flag, so once set the form keeps readjusting on later calls,
    // even when it is back at the base resolution.
    if (GlobalMonitorFontScale != 1.0f || PixelsPerInch != kScreenDPI) needs_size_adjust = true;
    if (needs_size_adjust) ReadjustSizeRelevantComponents(GlobalImageDimension);
}

void TTMSStylableForm::ReadjustSizeRelevantComponents(int32_t image_dimension) {
    // Item heights come from GlobalImageHeight, not from image_dimension, which only selects the
    // image list.
    const int32_t h = GlobalImageHeight;
    const float s = GlobalMonitorFontScale;
    TCustomImageList* list = ImageLists(image_dimension);
    for (TComponent* c : ComponentsToResize) {
        if (list != nullptr && ObjHasPropertyAndNotValue(c, u"Images", 0) &&
            !IsKindOf(c, u"TAdvSmoothButton"))
            TrySetPropValue(c, u"Images", static_cast<TObject*>(list));
        // The colour combo is a combo box of the pack, modelled here on a
        // list box: it is matched before the list boxes.
        if (auto* colours = dynamic_cast<TColourSharingListbox*>(c)) {
            colours->CorrectForScreenResolucao(s, PixelsPerInch);
        } else if (auto* columns = dynamic_cast<TStyledColumnListbox*>(c)) {
            columns->CorrectForScreenResolucao(s);
        } else if (auto* combo = dynamic_cast<TColourSharingCombo*>(c)) {
            combo->ItemHeight = ItemHeightOfImageHeight(h);
        } else if (auto* box = dynamic_cast<TCustomListBox*>(c)) {
            if (IsKindOf(c, u"TCheckListBox") || IsKindOf(c, u"TListBox")) {
                // Other TCustomListBox descendants are matched here but left unchanged.
                box->ItemHeight = ItemHeightOfImageHeight(h);
                box->ParentFont = true;
            }
        } else if (auto* pager = dynamic_cast<TAdvOfficePager*>(c)) {
            pager->CorrectForScreenResolucao(s);
        } else if (auto* glow = dynamic_cast<TAdvGlowButton*>(c)) {
            // Glow buttons that show an image get the main list, whatever image_dimension is.
            if (glow->ImageIndex >= 0) glow->Images = ImageListMain();
        } else if (IsKindOf(c, u"TDrawGrid")) {
            // The grids live in a package above this one: set by name.
            TrySetPropValue(c, u"DefaultRowHeight", TPropValue(int64_t{ItemHeightOfImageHeight(h)}));
        }
    }
}

void TTMSStylableForm::MudancaDeEstilo(TObject*) {
    if (in_style_change_) return;
    // The guard is set before messages are processed, so a nested style change during processing
    // returns at once.
    in_style_change_ = true;
    // Handlers run by the message processing may free this form.
    const HWND handle = Handle();
    Application.ProcessMessages();
    // If the form was freed, this returns without touching any member; the handle was captured
    // first for that reason.
    if (TForm::FromHandle(handle) != this) return;
    in_style_change_ = false;
    const TColor colour = GetABaseTMSBackgroundColour(GlobalTMSStyle);
    // An unchanged background colour skips restyling and repainting.
    if (Color == colour) return;
    Color = colour;
    if (FormStylerPAI != nullptr) FormStylerPAI->SetStyle(GlobalTMSStyle);
    Invalidate();
}

void TTMSStylableForm::WMBroadcastByShell(TMessage& message) {
    my_message_type decoded;
    MessageFromCallingProgram(message, decoded);
    // Codes other than kStyleChangedCode are ignored.
    if (decoded.code_and_tool.code == kStyleChangedCode) MudancaDeEstilo(nullptr);
}

void TTMSStylableForm::WMDpiChanged(TMessage& message) {
    if (const auto* suggested = reinterpret_cast<const TRect*>(message.LParam)) Win_recommended_size = *suggested;
    // The new DPI is the low word of WParam.
    const int32_t new_dpi = static_cast<int32_t>(message.WParam & 0xFFFF);
    if (new_dpi > 0 && PixelsPerInch > 0 && new_dpi != PixelsPerInch) {
        const auto scaled = [&](int32_t v) {
            // The 64-bit product avoids overflow, e.g. Width 800 going from 96 to 144 DPI becomes
            // 800 × 144 / 96 = 1200.
            return static_cast<int32_t>(int64_t{v} * new_dpi / PixelsPerInch);
        };
        SetBounds(Left(), Top(), scaled(Width()), scaled(Height()));
        // PixelsPerInch is updated only after SetBounds, because scaled divides by the old value.
        PixelsPerInch = new_dpi;
    }
    CorrigeFormScreenRes();
}

}  // namespace cv
