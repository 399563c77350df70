/*
 * Registers the class kinds of the image-showing controls and publishes each control's Images
 * list, plus ImageIndex where it has one, in its property set. Each constructor calls the
 * registration through a comma expression in its base initializer, so the kinds are known before
 * the base is built with its kind name.
 */
#include "platform/controls/AdvImageControls.h"

#include "platform/vcl/ClassKinds.h"

namespace cv {

bool RegisterAdvImageControlKinds() {
    // The lambda runs once; ok stays true only when every registration succeeded, and later calls
    // answer the stored result.
    static const bool registered = [] {
        bool ok = RegisterClassKind(u"TAdvOfficePager", u"TCustomControl");
        ok &= RegisterClassKind(u"TAdvOfficePage", u"TCustomControl");
        ok &= RegisterClassKind(u"TAdvCustomGlowButton", u"TCustomControl");
        ok &= RegisterClassKind(u"TAdvGlowButton", u"TAdvCustomGlowButton");
        // The tool button's kind is registered under TGraphicControl, while the others sit under
        // TCustomControl or the custom glow button.
        ok &= RegisterClassKind(u"TAdvToolButton", u"TGraphicControl");
        ok &= RegisterClassKind(u"TAdvSmoothButton", u"TCustomControl");
        return ok;
    }();
    return registered;
}

TAdvOfficePage::TAdvOfficePage(TComponent* owner)
    : TWinControl(owner, (RegisterAdvImageControlKinds(), u"TAdvOfficePage")) {
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

TAdvOfficePager::TAdvOfficePager(TComponent* owner)
    : TWinControl(owner, (RegisterAdvImageControlKinds(), u"TAdvOfficePager")) {
    PublishImages(Properties(), Images);
}

TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, (RegisterAdvImageControlKinds(), kind)) {
    PublishImages(Properties(), Images);
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

TAdvToolButton::TAdvToolButton(TComponent* owner)
    : TControl(owner, (RegisterAdvImageControlKinds(), u"TAdvToolButton")) {
    PublishImages(Properties(), Images);
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

TAdvSmoothButton::TAdvSmoothButton(TComponent* owner)
    : TWinControl(owner, (RegisterAdvImageControlKinds(), u"TAdvSmoothButton")) {
    // The smooth button publishes only its list; it has no ImageIndex.
    PublishImages(Properties(), Images);
}

}  // namespace cv
