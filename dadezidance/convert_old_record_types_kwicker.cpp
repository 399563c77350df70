/*
 * Copies an old line record byte for byte into the current base record, whose size the header
 * asserts to be the same 224 bytes.
 */
#include "dadezidance/convert_old_record_types_kwicker.h"

#include <cstring>

namespace cv {

void ConvertOldKwickerEntryRec(const TKwickerEntryRecOld& old_rec, TKwickerEntryRecBase& new_rec) {
    std::memcpy(&new_rec, old_rec.bytes, sizeof new_rec);
}

}  // namespace cv
