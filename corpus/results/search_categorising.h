// Search categories of a result list: a category is a pair of conditions on
// the values of one row, joined by a link. The list fills each condition's
// actual values from the row (s_actual, n_actual, n_other_data_column_actual
// and the row's states) and asks whether the category is met; rows that meet
// several coloured categories take the mix of their colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

enum TConditionOrder : uint8_t { cct_FIRST, cct_SECOND };

struct TDoubleSearchCategoryRec {
    std::array<TSearchRequirementRec, 2> requirement;  // indexed by TConditionOrder
    std::array<std::u16string, 2> text_version;        // one text per condition; not tested
    TSearchRequirementLinkType link_type = ccl_and;
};

// Whether one condition holds for the values filled in; ccp_Ignore and
// ccp_spare4 never hold. The `opposite` flag is not applied here.
bool SearchConditionHolds(const TSearchRequirementRec& r);

// The category's two conditions, each inverted by its `opposite` flag, joined
// by link_type:
//   and      both hold (a condition switched off by ccp_Ignore alone never
//            meets a category: a first condition alone decides only when the
//            second is switched off)
//   or       either holds
//   but not  the first holds and the second does not
//   spare    the first holds and, when it is on, the second holds too
// Both conditions ccp_Ignore: never met.
bool SearchConditionsMet(const TDoubleSearchCategoryRec& category);

// White for no colours; otherwise the first colour with each further one
// mixed in half and half.
TColor MixConditionColours(const std::vector<TColor>& colours);

// The context (NManyWordsContext of how, text, position and n) of the
// occurrence of word in text (PositionsWordFoundIn with flags) nearest to
// position, the earlier of two at equal distance; empty when the word does
// not occur. Positions are 1-based.
std::u16string NearestWordContext(TSearchRequirementSeeks how, std::u16string_view text,
                                  std::u16string_view word, int32_t n, int32_t position,
                                  TMySearchFlags flags);

}  // namespace cv
