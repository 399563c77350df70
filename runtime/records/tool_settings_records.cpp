/*
 * Tells the stored relationship-settings layout by its first byte, and writes the mark a writer
 * stores there.
 */
#include "runtime/records/tool_settings_records.h"

namespace cv {

bool IsMutualInfoSettings32Mark(uint8_t first_byte) { return first_byte >= kMutualInfoSettings32LowestMark; }

void MarkMutualInfoSettings32ForStoring(TMutual_info_settings32& settings) {
    settings.spare_stop = kMutualInfoSettings32Mark;
}

}  // namespace cv
