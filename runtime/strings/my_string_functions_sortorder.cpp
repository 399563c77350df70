/*
 * Builds a ranked, longest-first unit list from a comma-separated order, keys a text by
 * overwriting each span a unit matches with a rank-derived character, and sorts lines by those
 * keys. The longest-first order from CustomSortPreparedStringlist is what lets a letter group
 * claim its span before its single letters do. CustomLinesSorted keys every line through the
 * three-argument NormalisedLineForCustomSort, reusing one buffer.
 */
#include "runtime/strings/my_string_functions_sortorder.h"

#include <algorithm>

#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

std::unique_ptr<TStringList> CustomSortPreparedStringlist(std::u16string_view order) {
    auto prepared = std::make_unique<TStringList>();
    const std::unique_ptr<TStringList> pieces = CommaSeparatedStrings(order);
    int32_t rank = 0;
    // Rank counts only kept pieces: "a,,b" gives a rank 0 and b rank 1.
    for (int32_t i = 0; i < pieces->Count() && rank <= kCustomSortMaxRank; ++i) {
        if (pieces->Get(i).empty()) continue;
        prepared->AddObjectInt(pieces->Get(i), rank++);
    }
    prepared->CustomSort([](TStringList& list, int32_t a, int32_t b) -> int32_t {
        const std::u16string& x = list.Get(a);
        const std::u16string& y = list.Get(b);
        // Longer units sort first, so "ch" comes before "c" and is matched first.
        if (x.size() != y.size()) return x.size() > y.size() ? -1 : 1;
        const int32_t by_units = CrudeStringComparison(x, y);
        if (by_units != 0) return by_units;
        const intptr_t rx = list.ObjectAsInt(a), ry = list.ObjectAsInt(b);
        return rx < ry ? -1 : rx > ry ? 1 : 0;
    });
    return prepared;
}

void NormalisedLineForCustomSort(std::u16string_view text, const TStrings& prepared,
                                 std::u16string& result) {
    result.assign(text);
    if (text.empty()) return;
    // Claimed characters are zero in the working copy.
    std::u16string work(text);
    // Nothing is ever unclaimed, so first_free only moves forward and each unit's search can skip
    // the claimed prefix.
    size_t first_free = 0;
    for (int32_t u = 0; u < prepared.Count(); ++u) {
        while (first_free < work.size() && work[first_free] == 0) ++first_free;
        // All of text is claimed: later units cannot match, and result is already complete.
        if (first_free == work.size()) return;
        const std::u16string& unit = prepared.Get(u);
        const intptr_t rank = prepared.ObjectAsInt(u);
        // A unit holding a zero could match claimed spans, so it is passed over.
        if (unit.empty() || unit.find(u'\0') != std::u16string::npos || rank < 0 ||
            rank > kCustomSortMaxRank) {
            continue;
        }
        // Rank 0 gives 64 and rank 1 gives 65, so key order follows rank order.
        const char16_t key = static_cast<char16_t>(rank + 64);
        for (size_t at = work.find(unit, first_free); at != std::u16string::npos;
             at = work.find(unit, at + unit.size())) {
            std::fill_n(work.begin() + static_cast<ptrdiff_t>(at), unit.size(), u'\0');
            std::fill_n(result.begin() + static_cast<ptrdiff_t>(at), unit.size(), key);
        }
    }
}

std::u16string NormalisedLineForCustomSort(std::u16string_view text, const TStrings& prepared) {
    std::u16string result;
    NormalisedLineForCustomSort(text, prepared, result);
    return result;
}

std::unique_ptr<TStringList> CustomLinesSorted(const TStrings& lines, const TStrings& prepared) {
    auto sorted = std::make_unique<TStringList>();
    sorted->SetCapacity(lines.Count());
    std::u16string key;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        NormalisedLineForCustomSort(lines.Get(i), prepared, key);
        // The line's index rides along so the original text can be put back after the keys are
        // sorted.
        sorted->AddObjectInt(key, i);
    }
    sorted->CustomSort([](TStringList& list, int32_t a, int32_t b) {
        return CrudeStringComparison(list.Get(a), list.Get(b));
    });
    for (int32_t i = 0; i < sorted->Count(); ++i) {
        // Each key is replaced by its original line; the object still holds the index.
        sorted->Put(i, lines.Get(static_cast<int32_t>(sorted->ObjectAsInt(i))));
    }
    return sorted;
}

}  // namespace cv
