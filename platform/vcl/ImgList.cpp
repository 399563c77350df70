/*
 * Keeps an image list's bitmaps in a vector in the order they were added and copies one out on
 * request by index. It also publishes a list pointer as the "Images" property, whose setter takes
 * nil or an image list.
 */
#include "platform/vcl/ImgList.h"

#include <utility>

namespace cv {

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {
    SetClassKind(u"TImageList");
}

TCustomImageList::~TCustomImageList() = default;

int32_t TCustomImageList::Add(TBitmap image) {
    images_.push_back(std::move(image));
    // Count has just grown by one, so the new image is at Count() - 1; the first Add answers 0.
    return Count() - 1;
}

bool TCustomImageList::GetBitmap(int32_t index, TBitmap& bitmap) const {
    if (index < 0 || index >= Count()) return false;
    bitmap = images_[static_cast<size_t>(index)];
    return true;
}

void PublishImages(TPropertyBag& bag, TCustomImageList*& field) {
    // The getter and setter share the field through its address, which both lambdas capture by
    // value.
    TCustomImageList** slot = &field;
    bag.Publish({u"Images", tkClass, [slot] { return TPropValue{static_cast<TObject*>(*slot)}; },
                 [slot](const TPropValue& value) {
                     const auto* object = std::get_if<TObject*>(&value);
                     if (object == nullptr) return false;
                     if (*object == nullptr) {
                         *slot = nullptr;
                         return true;
                     }
                     auto* list = dynamic_cast<TCustomImageList*>(*object);
                     if (list == nullptr) return false;
                     *slot = list;
                     return true;
                 }});
}

}  // namespace cv
