// Timing a computation and estimating what is left, the association measures
// of word relationships, and the search requirements of the results grid put
// into words. Every text comes from the message table.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/identity/basic_types.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

// ---- timing (Global_StartTime of the definitions module) ----

// Global_StartTime := Now.
void StartTiming();
// Now - Global_StartTime in days; with restart, StartTiming runs after the
// difference is taken.
TDateTime ElapsedTime(bool restart);
// Whole seconds between Global_StartTime and now (never negative; clamped to
// the 32-bit range).
int32_t SecondsSinceGlobalStartTime();
// elapsed * total / done - elapsed, in days; 0 when done is 0 or below, and
// never below 0.
TDateTime EstimateOfTimeRemaining(int32_t done, int32_t total);
// "~ %ds to go" under a minute, "~ %dm to go" under an hour, else
// "~ %dh %dm to go" where the hours count whole days too.
std::u16string MessageOfEstimatedTimeRemaining(int32_t done, int32_t total);

// ---- association measures ----

// The display name of a measure; empty outside the enumeration.
std::u16string MutualInfoChoices(TMutualInfoStats measure);

// Whether the scores (indexed by TMutualInfoStats) pass the wanted measures of
// checks. With test_all_procedures every wanted measure must pass. Otherwise
// the first wanted measure that passes decides True; a failing one decides
// False unless test_all_words lets the test go on to the next. No wanted
// measure passes.
bool PassesRelationshipThresholdTests(const TConcgramMutualChecks& checks,
                                      const float (&scores)[kMutualInfoStatsCount]);

// ---- requirement texts ----

// The sentence that describes a requirement set on a grid column; empty for
// ccp_spare4 and beyond. opposite wraps a non-empty sentence in "NOT (%s)".
std::u16string SearchRequirementToText(TSearchRequirementSeeks kind, const std::u16string& low_value,
                                       const std::u16string& other_heading,
                                       const std::u16string& high_value,
                                       const std::u16string& neighbour_word,
                                       const std::u16string& this_heading, int32_t this_column,
                                       int32_t other_column, int32_t word_span, bool numeric,
                                       bool compare_with_other_column, bool opposite);

// The drop-down template of a requirement kind with the placeholders "!C" (the
// column), "!X" (the value), "!Y" (the high value) and "!W" (the neighbour
// word) and 99999 for the word span; empty when the kind is not offered for
// such a column.
std::u16string ConditionDropdownOption(TSearchRequirementSeeks kind, bool line_column, bool numeric);

}  // namespace cv
