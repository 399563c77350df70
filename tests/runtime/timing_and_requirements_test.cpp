/*
 * Drives the timing helpers through an injected clock and checks four other things: the
 * remaining-time estimates and their messages, the relationship measure names, the threshold
 * tests, and the search-requirement sentences and dropdown templates. The Timing fixture installs
 * the clock with SetNowFunction and starts timing from a fixed day count, so every elapsed value
 * is exact. Its tests then move fake_now and read the results back. The remaining tests are tables
 * of inputs and expected outputs, checked row by row.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

// TDateTime counts days, so one second is 1/86400 of a day; 30 seconds is 30 * kSecond, about
// 0.000347.
constexpr double kSecond = 1.0 / 86400.0;
constexpr TDateTime kStart = 45000.25;
// The clock the tests move by hand; FakeNow hands this value to the timing code instead of the
// real time.
TDateTime fake_now = kStart;

TDateTime FakeNow() { return fake_now; }

class Timing : public ::testing::Test {
protected:
    // The clock must be installed and reset before StartTiming, so the start is read from kStart
    // and not from the real time or from a previous test's value.
    void SetUp() override {
        SetNowFunction(FakeNow);
        fake_now = kStart;
        StartTiming();
    }
    // Restoring the default clock and clearing the start keeps the fake clock from leaking into
    // later tests in the same binary.
    void TearDown() override {
        SetNowFunction(nullptr);
        Global_StartTime = 0;
    }
};

}  // namespace

TEST_F(Timing, ElapsedTimeIsInDaysAndMayRestart) {
    EXPECT_EQ(Global_StartTime, kStart);
    fake_now = kStart + 0.5;
    // ElapsedTime returns days: half a day since the start gives 0.5.
    EXPECT_DOUBLE_EQ(ElapsedTime(false), 0.5);
    // Half a day is 0.5 * 86400 = 43200 seconds.
    EXPECT_EQ(SecondsSinceGlobalStartTime(), 43200);
    // Passing true still returns the time so far, then restarts timing at the current moment.
    EXPECT_DOUBLE_EQ(ElapsedTime(true), 0.5);
    EXPECT_EQ(Global_StartTime, kStart + 0.5);
    // Right after the restart the clock equals the new start, so the difference is exactly zero.
    EXPECT_EQ(ElapsedTime(false), 0.0);
    fake_now = kStart + 0.5 + 30 * kSecond;
    EXPECT_EQ(SecondsSinceGlobalStartTime(), 30);
}

// The table's estimates follow elapsed * (total - done) / done: 30 s for 1 of 3 gives 30 * 2 = 60
// s, shown as "~ 1m". Under a minute is shown in seconds, an hour or more as hours and minutes,
// with hours past 24 kept as hours. Nothing elapsed, nothing or less than nothing done, or more
// done than the total all give 0.
TEST_F(Timing, EstimatesAndTheirMessages) {
    struct Case { double elapsed_seconds; int32_t done; int32_t total; double estimate_seconds;
                  const char16_t* message; };
    const Case cases[] = {
        {30, 1, 2, 30, u"~ 30s to go"},
        {30, 1, 3, 60, u"~ 1m to go"},
        {30, 1, 1, 0, u"~ 0s to go"},
        {0, 5, 10, 0, u"~ 0s to go"},                       // nothing elapsed yet
        {30, 0, 10, 0, u"~ 0s to go"},                      // nothing done: no division by zero
        {30, -3, 10, 0, u"~ 0s to go"},
        {30, 4, 2, 0, u"~ 0s to go"},                       // done beyond the total
        {3600, 1, 3, 7200, u"~ 2h 0m to go"},
        {3600, 1, 26, 90000, u"~ 25h 0m to go"},            // a day and an hour: whole days count
        {86400, 1, 4, 259200 , u"~ 72h 0m to go"},
        {86400, 1, 2147483647, 0, nullptr},                 // far too long: no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed_seconds << " s, " << c.done << " of " << c.total);
        // Each row puts the clock its elapsed seconds past the start that SetUp recorded.
        fake_now = kStart + c.elapsed_seconds * kSecond;
        // For the overflow row only a huge estimate and the message's prefix are checked: one day
        // for 1 of 2147483647 gives about 2.1e9 days, far above the 1e6 bound.
        if (c.message == nullptr) {
            EXPECT_GT(EstimateOfTimeRemaining(c.done, c.total), 1e6);
            EXPECT_EQ(MessageOfEstimatedTimeRemaining(c.done, c.total).substr(0, 2), u"~ ");
            continue;
        }
        // Dividing by kSecond turns the estimate from days into seconds, so the table can list
        // seconds; 1e-3 s absorbs rounding.
        EXPECT_NEAR(EstimateOfTimeRemaining(c.done, c.total) / kSecond, c.estimate_seconds, 1e-3);
        EXPECT_EQ(MessageOfEstimatedTimeRemaining(c.done, c.total), c.message);
    }
}

// Names come in the enumeration's order; one past the last value gives an empty name rather than a
// failure.
TEST(Relationships, MeasureNames) {
    const char16_t* names[] = {u"Dice coefficient", u"Specific Mutual Information", u"MI3", u"Z Score",
                               u"Log likelihood", u"T Score", u"Log ratio"};
    for (int i = 0; i < kMutualInfoStatsCount; ++i)
        EXPECT_EQ(MutualInfoChoices(static_cast<TMutualInfoStats>(i)), names[i]) << i;
    EXPECT_EQ(MutualInfoChoices(static_cast<TMutualInfoStats>(kMutualInfoStatsCount)), u"");
}

TEST(Relationships, ThresholdTests) {
    // Wanted measures: MI (threshold 3) and Z (threshold 2); scores are given
    // for these two, every other score is 0.
    struct Case { bool all_procedures; bool all_words; bool wanted; float mi; float z; bool passes; };
    // Read from the rows: with test_all_procedures every wanted measure must reach its threshold,
    // and equal counts as reaching it. Otherwise the first wanted one decides, unless
    // test_all_words is set, in which case one wanted measure passing is enough. With no wanted
    // measure the test passes.
    const Case cases[] = {
        {false, false, false, -9, -9, true},  // no wanted measure
        {true, false, false, -9, -9, true},
        {true, false, true, 3, 2, true},      // every wanted measure passes (at its threshold)
        {true, false, true, 3, 1.9f, false},
        {true, true, true, 2, 5, false},
        {false, false, true, 3, 0, true},     // the first wanted one passes
        {false, false, true, 2, 5, false},    // the first fails: no look at the next
        {false, true, true, 2, 5, true},      // ... unless every word is tested
        {false, true, true, 2, 1, false},
    };
    for (const Case& c : cases) {
        // Value-initialising leaves every measure unwanted, with zero thresholds and flags, so
        // only the settings made below count.
        TConcgramMutualChecks checks{};
        checks.test_all_procedures = c.all_procedures;
        checks.test_all_words = c.all_words;
        // Each setting is do_it, then a value-initialised middle member, then the threshold.
        checks.proc_settings[MI_MI] = {c.wanted, {}, 3};
        checks.proc_settings[MI_Z] = {c.wanted, {}, 2};
        checks.proc_settings[MI_Dice].threshold = 1;  // not wanted: its 0 does not count
        // Scores are indexed by the measure enumeration; the unset ones stay 0.
        float scores[kMutualInfoStatsCount] = {};
        scores[MI_MI] = c.mi;
        scores[MI_Z] = c.z;
        EXPECT_EQ(PassesRelationshipThresholdTests(checks, scores), c.passes)
            << c.all_procedures << c.all_words << c.wanted << " " << c.mi << " " << c.z;
    }
}

TEST(RequirementTexts, SentencesOfEachKind) {
    struct Case { TSearchRequirementSeeks kind; bool numeric; bool compare; bool opposite;
                  const char16_t* low; const char16_t* other_heading; const char16_t* text; };
    const Case cases[] = {
        {ccp_Ignore, false, false, false, u"x", u"Freq", u"ignore"},
        {ccp_Equals, false, false, false, u"cat", u"Freq", u"Word column text = cat"},
        {ccp_Equals, true, false, false, u"5", u"Freq", u"Word column value = 5"},
        {ccp_StartsWith, false, false, true, u"ca", u"Freq", u"NOT (Word column text starts with ca)"},
        {ccp_EndsWith, false, false, false, u"at", u"Freq", u"Word column text ends with at"},
        {ccp_Between, true, false, false, u"1", u"Freq", u"Word column value is between 1 and 9"},
        {ccp_GreaterThan, true, false, false, u"1", u"Freq", u"Word column value is above 1"},
        {ccp_GreaterThan, false, false, false, u"b", u"Freq", u"Word column text follows b alphabetically"},
        {ccp_LessThan, true, false, false, u"1", u"Freq", u"Word column value is below 1"},
        {ccp_LessThan, false, false, false, u"b", u"Freq", u"Word column text before b alphabetically"},
        {ccp_GreaterThan, true, true, false, u"", u"Freq", u"value of column Word is above value of column Freq"},
        {ccp_Equals, true, true, false, u"", u"Word", u"col 2 (Word) value = col 5 (Word) value"},
        {ccp_FoundAnywhereIn, false, false, false, u"dog", u"Freq", u"dog found anywhere in Word column text"},
        {ccp_FoundWithinNWordsOfSearchword, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words of search-word"},
        {ccp_FoundWithinNWordsToLeftOfSearchword, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words left of search-word"},
        {ccp_FoundWithinNWordsToRightOfSearchword, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words right of search-word"},
        {ccp_FoundWithinNWordsOf, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words of cat"},
        {ccp_FoundWithinNWordsToLeftOf, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words left of cat"},
        {ccp_FoundWithinNWordsToRightOf, false, false, false, u"dog", u"Freq",
         u"dog found in Word column text within 4 words right of cat"},
        {ccp_WordLengthEquals, false, false, false, u"'7'", u"Freq", u"length of Word column text = 7"},
        {ccp_WordLengthGreaterThan, false, false, false, u"2.5", u"Freq", u"length of Word column text is above 2.5"},
        {ccp_WordLengthLessThan, false, false, false, u"seven", u"Freq", u"length of Word column text is below ??"},
        {ccp_is_deleted, false, false, true, u"", u"Freq", u"NOT (item is deleted)"},
        {ccp_is_joined_head, false, false, false, u"", u"Freq", u"item heads a joined group"},
        {ccp_is_Joined_member, false, false, false, u"", u"Freq", u"item is a member of a joined group"},
        {ccp_is_marked, false, false, false, u"", u"Freq", u"item is marked"},
        {ccp_is_matched, false, false, false, u"", u"Freq", u"item is matched"},
        {ccp_spare4, false, false, true, u"x", u"Freq", u""},
        {static_cast<TSearchRequirementSeeks>(40), false, false, true, u"x", u"Freq", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchRequirementToText(c.kind, c.low, c.other_heading, u"9", u"cat", u"Word", 2, 5, 4,
                                          c.numeric, c.compare, c.opposite),
                  c.text)
            << static_cast<int>(c.kind);
    }
}

TEST(RequirementTexts, DropdownTemplatesByColumnSort) {
    // Columns: a line column of text, a text column, a number column.
    struct Case { TSearchRequirementSeeks kind; const char16_t* line; const char16_t* text; const char16_t* number; };
    // The second argument marks a line column and the third a numeric one. An empty template means
    // the kind is not offered for that column sort; the within-N-words kinds carry 99999 as their
    // span.
    const Case cases[] = {
        {ccp_Ignore, u"ignore", u"ignore", u"ignore"},
        {ccp_Equals, u"", u"!C = !X", u"!C = !X"},
        {ccp_StartsWith, u"", u"!C starts with !X", u""},
        {ccp_EndsWith, u"", u"!C ends with !X", u""},
        {ccp_Between, u"", u"!C is between !X and !Y", u"!C is between !X and !Y"},
        {ccp_GreaterThan, u"", u"!C follows !X alphabetically", u"!C is above !X"},
        {ccp_LessThan, u"", u"!C before !X alphabetically", u"!C is below !X"},
        {ccp_FoundAnywhereIn, u"!X found anywhere in !C", u"!X found anywhere in !C", u""},
        {ccp_FoundWithinNWordsOfSearchword, u"!X found in !C within 99999 words of search-word", u"", u""},
        {ccp_FoundWithinNWordsToLeftOfSearchword, u"!X found in !C within 99999 words left of search-word", u"", u""},
        {ccp_FoundWithinNWordsToRightOfSearchword, u"!X found in !C within 99999 words right of search-word", u"", u""},
        {ccp_FoundWithinNWordsOf, u"!X found in !C within 99999 words of !W",
         u"!X found in !C within 99999 words of !W", u""},
        {ccp_FoundWithinNWordsToLeftOf, u"!X found in !C within 99999 words left of !W",
         u"!X found in !C within 99999 words left of !W", u""},
        {ccp_FoundWithinNWordsToRightOf, u"!X found in !C within 99999 words right of !W",
         u"!X found in !C within 99999 words right of !W", u""},
        {ccp_WordLengthEquals, u"", u"length of !C = !X", u""},
        {ccp_WordLengthGreaterThan, u"", u"length of !C is above !X", u""},
        {ccp_WordLengthLessThan, u"", u"length of !C is below !X", u""},
        {ccp_is_deleted, u"item is deleted", u"item is deleted", u"item is deleted"},
        {ccp_is_matched, u"item is matched", u"item is matched", u"item is matched"},
        {ccp_spare4, u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The kind is printed with each failure, so a row can be told apart.
        const int kind = static_cast<int>(c.kind);
        EXPECT_EQ(ConditionDropdownOption(c.kind, true, false), c.line) << kind;
        EXPECT_EQ(ConditionDropdownOption(c.kind, false, false), c.text) << kind;
        EXPECT_EQ(ConditionDropdownOption(c.kind, false, true), c.number) << kind;
    }
    // A numeric line column is offered the comparisons only.
    EXPECT_EQ(ConditionDropdownOption(ccp_GreaterThan, true, true), u"!C is above !X");
    // Equality, offered to a numeric column that is not a line column, is not offered to a numeric
    // line column.
    EXPECT_EQ(ConditionDropdownOption(ccp_Equals, true, true), u"");
}
