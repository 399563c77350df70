/*
 * Each constructor hands its class name to its base and publishes its fields: the button publishes
 * Images and ImageIndex, the bar Images, and the tool button ImageIndex.
 */
#include "platform/vcl/ImageControls.h"

namespace cv {

TButton::TButton(TComponent* owner) : TWinControl(owner, u"TButton") {
    PublishImages(Properties(), Images);
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner, u"TToolBar") {
    PublishImages(Properties(), Images);
}

TToolButton::TToolButton(TComponent* owner) : TControl(owner, u"TToolButton") {
    Properties().PublishInteger(u"ImageIndex", ImageIndex);
}

}  // namespace cv
