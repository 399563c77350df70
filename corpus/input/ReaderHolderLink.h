// What the text reader needs of its results holder: the text settings, and
// switching them to must-use-Unicode. Every results holder is one.
#pragma once

#include "runtime/records/text_settings_records.h"

namespace cv {

class TReaderHolderLink {
public:
    virtual ~TReaderHolderLink() = default;
    virtual const textsett_rec32& TextSettings() const = 0;
    virtual void SetTextSettingsMustUseUnicode(bool b) = 0;
};

}  // namespace cv
