// Unit work_CV_base_display: what the results grid asks of a result list
// besides its rows: the display record of each cell, cell texts, heading
// queries, computed-column values, column totals, selections and the
// searches. The operations are members of TCVBaseDataClass (work_CV_base.h);
// here are the small types they use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Sets.h"

namespace cv {

// What a row has acquired, from its private data (none without it).
enum TSpecialFeature : uint8_t {
    sf_coloured_annotation,  // some annotation has a non-zero background colour
    sf_not_for_saving,
    sf_joined_elsewhere,
    sf_extra_fonts,
    sf_has_joined,
    sf_matched,
    sf_first_mark,  // marcacao 1
    sf_later_mark,  // marcacao 2
    sf_deleted,
};
using TSpecialFeatures = TSetOf<TSpecialFeature, 2>;

// The current set column: its heading text and grid column; ("", 0) when none.
struct TSetColumnInfo {
    std::u16string heading;
    int32_t column = 0;
};

// Column totals keep the totals of at most this many equal parts of the list
// (statistics values 5 to 16).
inline constexpr int32_t kMaxColumnTotalParts = 12;

// Actions of CheckAllForCondition (other codes only count).
inline constexpr int32_t kConditionActionMark = 18;
inline constexpr int32_t kConditionActionDelete = 85;
inline constexpr int32_t kConditionActionColour = 194;

}  // namespace cv
