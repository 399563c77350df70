// A user's own alphabetical order: letters and letter groups given as one
// comma-separated list in sort order ("a,b,c,ch,d"), the sort key of a text
// under such an order, and lines sorted by their keys.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/StringLists.h"

namespace cv {

// The highest rank a unit can have: its key character (rank + 64) must fit
// one UTF-16 unit.
inline constexpr int32_t kCustomSortMaxRank = 0xFFFF - 64;

// The prepared form of an order: one line per non-empty unit of the order
// (pieces cut at commas and trimmed, CommaSeparatedStrings), its rank (0 for
// the first non-empty unit, then 1, 2, ...) as the line's number object.
// Longer units come first, units of equal length in increasing code-unit
// order (CrudeStringComparison), equal units by rank. Units past
// kCustomSortMaxRank are left out.
std::unique_ptr<TStringList> CustomSortPreparedStringlist(std::u16string_view order);

// The sort key of text under a prepared order: a string of text's length in
// which each character covered by an occurrence of a unit is replaced by the
// character of code rank + 64, every character of a group getting the same
// one; characters no unit covers keep their code. Units are taken in the
// prepared list's order and a character covered once cannot be covered
// again, so a letter group wins over its single letters. A line whose number
// object is not a rank (negative or past kCustomSortMaxRank) is passed over.
std::u16string NormalisedLineForCustomSort(std::u16string_view text, const TStrings& prepared);
// The same into result (reusing its storage).
void NormalisedLineForCustomSort(std::u16string_view text, const TStrings& prepared,
                                 std::u16string& result);

// The lines sorted by their keys under the prepared order, compared code unit
// by code unit (CrudeStringComparison), increasing; each line carries its
// index in lines as its number object. Equal keys keep no particular order.
std::unique_ptr<TStringList> CustomLinesSorted(const TStrings& lines, const TStrings& prepared);

}  // namespace cv
