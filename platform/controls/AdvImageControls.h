// Headless models of the component pack's controls that show images of an
// image list by number: the office pager and its pages, the glow button, the
// tool button and the smooth button. Each publishes "Images" (the list, not
// owned) and, where it has one, "ImageIndex". Nothing is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

namespace cv {

// Registers the kinds of this header (done by their constructors).
bool RegisterAdvImageControlKinds();

// A page of a pager; its image is ImageIndex of the pager's Images.
class TAdvOfficePage : public TWinControl {
public:
    explicit TAdvOfficePage(TComponent* owner = nullptr);
    int32_t ImageIndex = -1;
};

class TAdvOfficePager : public TWinControl {
public:
    explicit TAdvOfficePager(TComponent* owner = nullptr);
    TCustomImageList* Images = nullptr;
    // The font scale its tabs were last sized for (1 at 96 dots per inch).
    float ScreenScale = 1.0f;
    void CorrectForScreenResolucao(float font_scale) { ScreenScale = font_scale; }
};

class TAdvCustomGlowButton : public TWinControl {
public:
    explicit TAdvCustomGlowButton(TComponent* owner = nullptr,
                                  std::u16string_view kind = u"TAdvCustomGlowButton");
    TCustomImageList* Images = nullptr;
    int32_t ImageIndex = -1;
};

class TAdvGlowButton : public TAdvCustomGlowButton {
public:
    explicit TAdvGlowButton(TComponent* owner = nullptr)
        : TAdvCustomGlowButton(owner, u"TAdvGlowButton") {}
};

class TAdvToolButton : public TControl {
public:
    explicit TAdvToolButton(TComponent* owner = nullptr);
    TCustomImageList* Images = nullptr;
    int32_t ImageIndex = -1;
};

// Its images are sized by itself: forms leave its list alone.
class TAdvSmoothButton : public TWinControl {
public:
    explicit TAdvSmoothButton(TComponent* owner = nullptr);
    TCustomImageList* Images = nullptr;
};

}  // namespace cv
