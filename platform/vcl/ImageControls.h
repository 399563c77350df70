// Headless controls that show images of an image list by number: the push
// button, and the tool bar whose buttons take their images from the bar's
// list. Each publishes "Images" (the list, not owned) where it has one and
// "ImageIndex".
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

namespace cv {

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner = nullptr);
    TCustomImageList* Images = nullptr;
    int32_t ImageIndex = -1;
};

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner = nullptr);
    TCustomImageList* Images = nullptr;
};

// Its image is ImageIndex of its tool bar's Images.
class TToolButton : public TControl {
public:
    explicit TToolButton(TComponent* owner = nullptr);
    int32_t ImageIndex = -1;
};

}  // namespace cv
