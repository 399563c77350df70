/*
 * Reads and writes text markers by kind number 14 to 21, which maps to array slots 0 to 7, and
 * fills a record's font name.
 */
#include "runtime/records/text_settings_records.h"

namespace cv {

text_segment_rec standard_text_markers_type::Get(int kind) const {
    return IsKind(kind) ? markers[kind - kFirstTextSegment] : text_segment_rec{};
}

void standard_text_markers_type::Set(int kind, const text_segment_rec& marker) {
    if (IsKind(kind)) markers[kind - kFirstTextSegment] = marker;
}

void SetARecFontname(fixed_character_format_rec32& rec, const std::u16string& name) {
    StringToFixedWide(rec.fontname, name);
}

}  // namespace cv
