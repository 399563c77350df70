/*
 * Decides whether one or two search requirements hold for a record, mixes the colours of the
 * conditions that apply, and picks the word context nearest a position. SearchConditionHolds tests
 * one requirement by its `how` kind against the record's string or number. SearchConditionsMet
 * applies each requirement's opposite flag and joins the two through the category's link. The
 * other two helpers are independent of these.
 */
#include "corpus/results/search_categorising.h"

#include <cstdlib>
#include <memory>

#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_words.h"
#include "runtime/styles/colour_utils.h"

namespace cv {

namespace {

// The colour given when no condition supplies one.
constexpr TColor kNoConditionColour = 0xFFFFFF;  // white
// Passed to MixColors as the weight at each pairwise step.
constexpr uint8_t kHalfAndHalf = 128;

// The value a number is compared with: the other column's or the one sought.
float NumberSought(const TSearchRequirementRec& r) {
    // With Compare_with_OtherDataColumn set, the other column's value replaces the low sought
    // value.
    return r.Compare_with_OtherDataColumn ? r.n_other_data_column_actual : r.n_seek_low;
}

bool StartsWith(std::u16string_view s, std::u16string_view part) {
    return s.size() >= part.size() && s.compare(0, part.size(), part) == 0;
}

bool EndsWith(std::u16string_view s, std::u16string_view part) {
    return s.size() >= part.size() && s.compare(s.size() - part.size(), part.size(), part) == 0;
}

// The condition's result with its opposite flag applied.
bool ConditionResult(const TSearchRequirementRec& r) { return SearchConditionHolds(r) != r.opposite; }

}  // namespace

bool SearchConditionHolds(const TSearchRequirementRec& r) {
    const std::u16string_view actual = r.s_actual;
    // Numeric kinds compare n_actual when data_numerical is set; otherwise s_actual is compared as
    // text.
    switch (r.how) {
        case ccp_Ignore: return false;
        case ccp_Equals:
            // String equality is exact here, while the ordering kinds use Compare2Strings.
            return r.data_numerical ? r.n_actual == NumberSought(r) : r.s_seek_base == r.s_actual;
        case ccp_StartsWith: return StartsWith(actual, r.s_seek_base);
        case ccp_EndsWith: return EndsWith(actual, r.s_seek_base);
        case ccp_Between:
            // Between includes both ends. The low end may come from the other column, but the high
            // end is always n_seek_high.
            if (r.data_numerical) return NumberSought(r) <= r.n_actual && r.n_actual <= r.n_seek_high;
            return Compare2Strings(r.s_seek_base, actual) <= 0 && Compare2Strings(actual, r.s_seek_high) <= 0;
        case ccp_GreaterThan:
            return r.data_numerical ? r.n_actual > NumberSought(r) : Compare2Strings(actual, r.s_seek_base) > 0;
        case ccp_LessThan:
            return r.data_numerical ? r.n_actual < NumberSought(r) : Compare2Strings(actual, r.s_seek_base) < 0;
        case ccp_FoundAnywhereIn:
        case ccp_FoundWithinNWordsOfSearchword:
        case ccp_FoundWithinNWordsToLeftOfSearchword:
        case ccp_FoundWithinNWordsToRightOfSearchword:
        case ccp_FoundWithinNWordsOf:
        case ccp_FoundWithinNWordsToLeftOf:
        case ccp_FoundWithinNWordsToRightOf:
            // Every word-proximity kind reduces here to the word being found anywhere in the text;
            // distances are not checked.
            return PosWordFoundIn(r.s_seek_base, actual, r.seek_low_flags) > 0;
        // Word length is the text's UTF-16 unit count, compared as a float with n_seek_low.
        case ccp_WordLengthEquals: return static_cast<float>(actual.size()) == r.n_seek_low;
        case ccp_WordLengthGreaterThan: return static_cast<float>(actual.size()) > r.n_seek_low;
        case ccp_WordLengthLessThan: return static_cast<float>(actual.size()) < r.n_seek_low;
        // The flag kinds answer the record's own flag.
        case ccp_is_deleted: return r.is_deleted;
        case ccp_is_joined_head: return r.is_joined_head;
        case ccp_is_Joined_member: return r.is_joined_member;
        case ccp_is_marked: return r.is_marked;
        case ccp_is_matched: return r.is_matched;
        case ccp_spare4: return false;
    }
    // Reached only for values outside the enumeration's cases.
    return false;
}

bool SearchConditionsMet(const TDoubleSearchCategoryRec& category) {
    const TSearchRequirementRec& first = category.requirement[cct_FIRST];
    const TSearchRequirementRec& second = category.requirement[cct_SECOND];
    const TSearchRequirementLinkType link = category.link_type;

    // A first condition switched off counts as false when the second decides.
    bool first_result = false;
    // A first requirement set to ignore leaves first_result false, and the second decides.
    if (first.how != ccp_Ignore) {
        first_result = ConditionResult(first);
        if (first_result) {
            // A true first settles "or", and any link when there is no second; a false first
            // settles "and" and "but not" as false.
            if (link == ccl_or || second.how == ccp_Ignore) return true;
        } else if (link == ccl_and || link == ccl_but_not) {
            return false;
        }
    }
    // Reaching here with the second ignored means the first was ignored or false.
    if (second.how == ccp_Ignore) return false;
    if (ConditionResult(second)) {
        if (link == ccl_but_not) return false;
        if (link == ccl_or) return true;
        // For "and" both must hold: with the first ignored, a true second still gives false.
        return first_result;
    }
    // "But not" with a false second gives the first's result.
    if (link == ccl_but_not) return first_result;
    return false;
}

TColor MixConditionColours(const std::vector<TColor>& colours) {
    // The colours are mixed in order, each into the running result.
    if (colours.empty()) return kNoConditionColour;
    TColor mixed = colours.front();
    for (size_t i = 1; i < colours.size(); ++i) mixed = MixColors(mixed, colours[i], kHalfAndHalf);
    return mixed;
}

std::u16string NearestWordContext(TSearchRequirementSeeks how, std::u16string_view text,
                                  std::u16string_view word, int32_t n, int32_t position,
                                  TMySearchFlags flags) {
    // Every position of the word in the text is collected; with none, the context is empty.
    const std::unique_ptr<TCVLongintList> found = PositionsWordFoundIn(word, text, flags);
    if (!found || found->Count() == 0) return {};
    int32_t nearest = found->GetAValue(0);
    // Distances are taken in 64 bits so the int32 difference cannot overflow. On a tie the earlier
    // position in the list stays.
    int64_t best = std::llabs(static_cast<int64_t>(nearest) - position);
    for (int32_t i = 1; i < found->Count(); ++i) {
        const int32_t p = found->GetAValue(i);
        const int64_t distance = std::llabs(static_cast<int64_t>(p) - position);
        if (distance < best) {
            best = distance;
            nearest = p;
        }
    }
    // The context is cut around the nearest position only.
    return NManyWordsContext(how, text, nearest, n);
}

}  // namespace cv
