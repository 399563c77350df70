/*
 * Times a computation against the shared Global_StartTime, estimates the time left, names the
 * association measures, tests association scores against thresholds and puts search requirements
 * into sentences. StartTiming sets the start that ElapsedTime, SecondsSinceGlobalStartTime and
 * EstimateOfTimeRemaining measure from, so it must run first. SearchRequirementToText and
 * ConditionDropdownOption both fill a RequirementParts and hand it to RequirementText, which picks
 * a message-table template by kind. Every text comes from the message table.
 */
#include "runtime/records/timing_and_requirements.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/records/wdef.h"

namespace cv {

namespace {

namespace M1 = GeneralRuntime1Const;
namespace M2 = GeneralRuntime2Const;

// TDateTime counts days as a double, so a span in days times this gives milliseconds.
constexpr double kMSecsPerDay = 86400000.0;
// Estimates are cut here so that their milliseconds fit 64 bits.
constexpr double kLongestEstimate = 1e8;  // days

// Whole milliseconds of a non-negative span of days.
int64_t WholeMilliseconds(TDateTime days) {
    // The negated test also sends NaN to 0, along with zero and negative spans.
    if (!(days > 0)) return 0;
    // At the cap, 1e8 days times 8.64e7 gives 8.64e15 ms, far below the int64 limit of about
    // 9.2e18.
    return std::llround(std::min(days, kLongestEstimate) * kMSecsPerDay);
}

// V' of the word-length requirements: the value without single quotes when
// that reads as a whole or decimal number, else "??".
std::u16string NumberOrQueries(std::u16string value) {
    std::erase(value, u'\'');
    int32_t whole = 0;
    double decimal = 0;
    // A whole number is tried first and a decimal second, using the decimal separator of
    // FormatSettings. The stripped text is returned as it is, not reformatted.
    if (TryStrToInt(value, whole) || TryStrToFloat(value, decimal, FormatSettings())) return value;
    return u"??";
}

// The three texts a requirement kind is put into: the column C, the value V,
// the high value, the neighbour word and the word span.
struct RequirementParts {
    std::u16string column;
    std::u16string value;
    std::u16string high;
    std::u16string neighbour;
    // Only the within-N-words kinds put the span into their text.
    int32_t span = 0;
};

// The text of a kind; in the drop-down form the value is a placeholder and
// stays as given.
std::u16string RequirementText(TSearchRequirementSeeks kind, const RequirementParts& p, bool numeric,
                               bool dropdown) {
    // The searchword kinds use this word in place of the neighbour word.
    const std::u16string search_word = M2::CVSearchWord.str();
    // These are lambdas, so only the word-length kinds build the length text and parse the value.
    auto length_of = [&] { return Format(M1::CVXLength.str(), {p.column}); };
    auto length_value = [&] { return dropdown ? p.value : NumberOrQueries(p.value); };
    switch (kind) {
        case ccp_Ignore: return M1::CVIgnore.str();
        case ccp_Equals: return Format(M1::CVEquals.str(), {p.column, p.value});
        case ccp_StartsWith: return Format(M1::CVStartsWith.str(), {p.column, p.value});
        case ccp_EndsWith: return Format(M1::CVEndsWith.str(), {p.column, p.value});
        case ccp_Between: return Format(M1::CVAIsBetweenXandY.str(), {p.column, p.value, p.high});
        case ccp_GreaterThan:
            // The numeric flag picks above/below wording over comes-after/before wording.
            return Format((numeric ? M1::CVXAboveY : M1::CVXComesAfterY).str(), {p.column, p.value});
        case ccp_LessThan:
            return Format((numeric ? M1::CVXBelowY : M1::CVXComesBeforeY).str(), {p.column, p.value});
        // The found-in kinds pass the value before the column, in the order their templates
        // expect.
        case ccp_FoundAnywhereIn: return Format(M1::CVFoundAnywhereIn.str(), {p.value, p.column});
        case ccp_FoundWithinNWordsOfSearchword:
            return Format(M1::CVFoundWithinNWordsOf.str(), {p.value, p.column, p.span, search_word});
        case ccp_FoundWithinNWordsToLeftOfSearchword:
            return Format(M1::CVFoundWithinNWordsLeftOf.str(), {p.value, p.column, p.span, search_word});
        case ccp_FoundWithinNWordsToRightOfSearchword:
            return Format(M1::CVFoundWithinNWordsRightOf.str(), {p.value, p.column, p.span, search_word});
        case ccp_FoundWithinNWordsOf:
            return Format(M1::CVFoundWithinNWordsOf.str(), {p.value, p.column, p.span, p.neighbour});
        case ccp_FoundWithinNWordsToLeftOf:
            return Format(M1::CVFoundWithinNWordsLeftOf.str(), {p.value, p.column, p.span, p.neighbour});
        case ccp_FoundWithinNWordsToRightOf:
            return Format(M1::CVFoundWithinNWordsRightOf.str(), {p.value, p.column, p.span, p.neighbour});
        // The word-length kinds always use the numeric above/below wording, whatever the numeric
        // flag says.
        case ccp_WordLengthEquals: return Format(M1::CVEquals.str(), {length_of(), length_value()});
        case ccp_WordLengthGreaterThan: return Format(M1::CVXAboveY.str(), {length_of(), length_value()});
        case ccp_WordLengthLessThan: return Format(M1::CVXBelowY.str(), {length_of(), length_value()});
        case ccp_is_deleted: return M1::CVIsDeleted.str();
        case ccp_is_joined_head: return M1::CVIsAJoinedHead.str();
        case ccp_is_Joined_member: return M1::CVIsAJoinedMember.str();
        case ccp_is_marked: return M1::CVIsAMarkedEntry.str();
        case ccp_is_matched: return M1::CVIsAMatchedEntry.str();
        // An unknown kind gives an empty text, which SearchRequirementToText then returns without
        // the NOT wrapping.
        default: return {};
    }
}

// Whether the drop-down list offers a kind for a column of this sort.
bool OfferedInDropdown(TSearchRequirementSeeks kind, bool line_column, bool numeric) {
    // For example, a text line column (line_column true, numeric false) gets Ignore, the found-in
    // kinds, the searchword kinds and the flag kinds. It does not get Equals, StartsWith or
    // GreaterThan.
    switch (kind) {
        case ccp_Ignore: return true;
        case ccp_Equals:
        case ccp_Between: return !line_column;
        case ccp_StartsWith:
        case ccp_EndsWith:
        case ccp_WordLengthEquals:
        case ccp_WordLengthGreaterThan:
        case ccp_WordLengthLessThan: return !line_column && !numeric;
        case ccp_GreaterThan:
        case ccp_LessThan: return numeric || !line_column;
        case ccp_FoundAnywhereIn:
        case ccp_FoundWithinNWordsOf:
        case ccp_FoundWithinNWordsToLeftOf:
        case ccp_FoundWithinNWordsToRightOf: return !numeric;
        case ccp_FoundWithinNWordsOfSearchword:
        case ccp_FoundWithinNWordsToLeftOfSearchword:
        case ccp_FoundWithinNWordsToRightOfSearchword: return line_column && !numeric;
        case ccp_is_deleted:
        case ccp_is_joined_head:
        case ccp_is_Joined_member:
        case ccp_is_marked:
        case ccp_is_matched: return true;
        default: return false;
    }
}

}  // namespace

// ---- timing ----

void StartTiming() { Global_StartTime = Now(); }

TDateTime ElapsedTime(bool restart) {
    const TDateTime elapsed = Now() - Global_StartTime;
    // The difference is taken before the restart, so the returned span runs up to the new start.
    if (restart) StartTiming();
    return elapsed;
}

int32_t SecondsSinceGlobalStartTime() {
    // fabs keeps the result non-negative even when Now is earlier than the start; there are 86400
    // seconds in a day.
    const double seconds = std::fabs(Now() - Global_StartTime) * 86400.0;
    // The negated test also sends NaN to the maximum. Below the maximum, the seconds are rounded
    // to whole milliseconds and then truncated to seconds.
    if (!(seconds < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    // Whole milliseconds first, so that 30 s stored in days reads back as 30.
    return static_cast<int32_t>(std::llround(seconds * 1000.0) / 1000);
}

TDateTime EstimateOfTimeRemaining(int32_t done, int32_t total) {
    // Returning early when done is 0 or below avoids dividing by zero or by a negative count.
    if (done <= 0) return 0;
    const TDateTime elapsed = ElapsedTime(false);
    // The time per item is scaled to the total, less what has passed. For example, 0.01 days for
    // 25 of 100 gives 0.04 − 0.01 = 0.03 days. When done exceeds total the result is negative, and
    // it is clamped to 0.
    const TDateTime estimate = elapsed * static_cast<double>(total) / static_cast<double>(done) - elapsed;
    return estimate > 0 ? estimate : 0;
}

std::u16string MessageOfEstimatedTimeRemaining(int32_t done, int32_t total) {
    // For example, 5,430,000 ms gives hours 1, minutes 90 % 60 = 30 and seconds 5430 % 60 = 30.
    // That picks the hours-and-minutes message.
    const int64_t ms = WholeMilliseconds(EstimateOfTimeRemaining(done, total));
    const int64_t hours = ms / 3600000;
    const int64_t minutes = ms / 60000 % 60;
    const int64_t seconds = ms / 1000 % 60;
    // Under a minute only the seconds are shown. The minutes-only message covers the rest of the
    // first hour.
    if (hours == 0 && minutes == 0) return Format(M2::CVAboutNSecondsToGo.str(), {seconds});
    if (hours > 0) return Format(M2::CVAboutNHoursMinsToGo.str(), {hours, minutes});
    return Format(M2::CVAboutNMinsToGo.str(), {minutes});
}

// ---- association measures ----

std::u16string MutualInfoChoices(TMutualInfoStats measure) {
    switch (measure) {
        case MI_Dice: return M1::CVDiceCoefficient.str();
        case MI_MI: return M1::CVSpecificMutualInfo.str();
        case MI_MI3: return M1::CVMI.str();
        case MI_Z: return M1::CVZScore.str();
        case MI_log_likelihood: return M1::CVLogLikelihood.str();
        case MI_T_Score: return M1::CVTScore.str();
        case MI_Log_Ratio: return M1::CVLogRatio.str();
        default: return {};
    }
}

bool PassesRelationshipThresholdTests(const TConcgramMutualChecks& checks,
                                      const float (&scores)[kMutualInfoStatsCount]) {
    bool any_wanted = false;
    for (int i = 0; i < kMutualInfoStatsCount; ++i) {
        const TBoolAndSingleSettings& setting = checks.proc_settings[i];
        if (!setting.do_it) continue;
        any_wanted = true;
        // A score equal to its threshold passes.
        const bool passes = scores[i] >= setting.threshold;
        if (checks.test_all_procedures) {
            if (!passes) return false;
        } else {
            if (passes) return true;
            // Without test_all_words, the first wanted measure decides the result either way.
            if (!checks.test_all_words) return false;
        }
    }
    // When no measure is wanted, both modes return true. When every wanted measure failed under
    // test_all_words, the result is false.
    return checks.test_all_procedures || !any_wanted;
}

// ---- requirement texts ----

std::u16string SearchRequirementToText(TSearchRequirementSeeks kind, const std::u16string& low_value,
                                       const std::u16string& other_heading,
                                       const std::u16string& high_value,
                                       const std::u16string& neighbour_word,
                                       const std::u16string& this_heading, int32_t this_column,
                                       int32_t other_column, int32_t word_span, bool numeric,
                                       bool compare_with_other_column, bool opposite) {
    // The high value, neighbour word and span pass through as given. The column and value are
    // filled below.
    RequirementParts parts{{}, {}, high_value, neighbour_word, word_span};
    if (compare_with_other_column) {
        // When both headings are the same, the column numbers tell the two columns apart.
        if (this_heading == other_heading) {
            parts.column = Format(M1::CVXsColumnNsValue.str(), {this_column, this_heading});
            parts.value = Format(M1::CVXsColumnNsValue.str(), {other_column, other_heading});
        } else {
            parts.column = Format(M1::CVXsColumnsValue.str(), {this_heading});
            parts.value = Format(M1::CVXsColumnsValue.str(), {other_heading});
        }
    } else {
        // low_value is used only here. When comparing with another column, that column's
        // description takes the value's place.
        parts.value = low_value;
        parts.column = Format((numeric ? M1::CVXColumnValue : M1::CVXColumnText).str(), {this_heading});
    }
    // With dropdown false, the word-length kinds pass the value through NumberOrQueries.
    std::u16string text = RequirementText(kind, parts, numeric, false);
    // An empty text, from an unknown kind, stays empty rather than becoming a NOT of nothing.
    if (opposite && !text.empty()) text = Format(M1::CVNotX.str(), {text});
    return text;
}

std::u16string ConditionDropdownOption(TSearchRequirementSeeks kind, bool line_column, bool numeric) {
    // Kinds not offered for this sort of column return empty before any template is formatted.
    if (!OfferedInDropdown(kind, line_column, numeric)) return {};
    return RequirementText(kind, {u"!C", u"!X", u"!Y", u"!W", 99999}, numeric, true);
}

}  // namespace cv
