// A headless image list: images of one size, numbered from 0, and the
// published "Images" property through which controls, menus and bars take
// one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/Graphics.h"

namespace cv {

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner = nullptr);
    ~TCustomImageList() override;

    int32_t Width = 16;
    int32_t Height = 16;

    int32_t Count() const { return static_cast<int32_t>(images_.size()); }
    // Appends the image; answers its index.
    int32_t Add(TBitmap image);
    void Clear() { images_.clear(); }
    // Copies image index into bitmap; false, the bitmap untouched, when the
    // index is not below Count.
    bool GetBitmap(int32_t index, TBitmap& bitmap) const;

private:
    std::vector<TBitmap> images_;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// Publishes field as the object property "Images": it takes nil or an image
// list and refuses any other object.
void PublishImages(TPropertyBag& bag, TCustomImageList*& field);

}  // namespace cv
