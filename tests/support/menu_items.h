// Building small menus for tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Menus.h"

namespace cv::testing_support {

// A new item owned by owner, with caption and tag, added under parent.
inline TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const std::u16string& caption, int32_t tag) {
    auto* item = new TMenuItem(owner);
    item->Caption = caption;
    item->Tag = tag;
    parent->Add(item);
    return item;
}

}  // namespace cv::testing_support
