// Unit convert_old_record_types_kwicker: dadezidance line records of list
// versions before 24.
#pragma once

#include <cstdint>

#include "dadezidance/kwicker_base_entry.h"

namespace cv {

// A line record as lists before version 24 stored it: 224 bytes.
struct TKwickerEntryRecOld {
    uint8_t bytes[224] = {};
};
static_assert(sizeof(TKwickerEntryRecOld) == sizeof(TKwickerEntryRecBase));

// The old record's 224 bytes taken over unchanged.
void ConvertOldKwickerEntryRec(const TKwickerEntryRecOld& old_rec, TKwickerEntryRecBase& new_rec);

}  // namespace cv
