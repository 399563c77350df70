/*
 * Tests the search categorising routines on hand-built requirement records. SearchConditionsMet
 * joins two requirements by a link type, and SearchConditionHolds judges one requirement of each
 * seek kind. The file also covers numeric comparison with another column, row-state seeks,
 * whole-word bounds, MixConditionColours blending and NearestWordContext picking the closest
 * occurrence. For the link tests, the Requirement helper reduces each side to a test of the row's
 * marked flag, so that only the link logic and the opposite flag vary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/results/search_categorising.h"
#include "runtime/strings/my_string_functions_words.h"
#include "runtime/styles/colour_utils.h"

using namespace cv;

namespace {

// A condition that holds or not through the row's marked state; nullopt-like
// "off" through ccp_Ignore.
enum Cond : uint8_t { off, yes, no, not_yes, not_no };  // not_: opposite flag set

// Maps a Cond to one requirement. off becomes ccp_Ignore, which the link table treats as a
// condition that is never met. Every other value seeks ccp_is_marked, with is_marked set for yes
// and not_yes and opposite set for the two not_ values. For example, not_no yields is_marked false
// and opposite true, and the table expects that alone to be met.
TSearchRequirementRec Requirement(Cond c) {
    TSearchRequirementRec r;
    r.how = c == off ? ccp_Ignore : ccp_is_marked;
    r.is_marked = c == yes || c == not_yes;
    r.opposite = c == not_yes || c == not_no;
    return r;
}

// Each row gives both sides and the link. The expected results show that an ignored side counts as
// false, and that a set opposite flag inverts that side's outcome before the link is applied.
TEST(SearchConditionsMet, LinksAndOppositeFlags) {
    struct Case {
        Cond first;
        Cond second;
        TSearchRequirementLinkType link;
        bool met;
    };
    const Case cases[] = {
        // both off: never met
        {off, off, ccl_and, false}, {off, off, ccl_or, false}, {off, off, ccl_but_not, false},
        // the first off: the second decides with the first counting as false
        {off, yes, ccl_and, false}, {off, yes, ccl_or, true}, {off, yes, ccl_but_not, false},
        {off, no, ccl_or, false},   {off, no, ccl_but_not, false},
        // the second off: the first decides
        {yes, off, ccl_and, true},  {yes, off, ccl_but_not, true}, {no, off, ccl_or, false},
        {no, off, ccl_and, false},
        // and
        {yes, yes, ccl_and, true},  {yes, no, ccl_and, false}, {no, yes, ccl_and, false},
        // or
        {yes, no, ccl_or, true},    {no, yes, ccl_or, true},   {no, no, ccl_or, false},
        // but not
        {yes, yes, ccl_but_not, false}, {yes, no, ccl_but_not, true}, {no, no, ccl_but_not, false},
        {no, yes, ccl_but_not, false},
        // spare: as and
        {yes, yes, ccl_spare, true}, {yes, no, ccl_spare, false}, {no, yes, ccl_spare, false},
        // the first's opposite flag
        {not_no, off, ccl_and, true}, {not_yes, off, ccl_and, false}, {not_no, yes, ccl_and, true},
        // the second's opposite flag
        {yes, not_yes, ccl_and, false}, {yes, not_no, ccl_and, true},
        {yes, not_no, ccl_but_not, false}, {yes, not_yes, ccl_but_not, true},
        {no, not_no, ccl_or, true},     {off, not_yes, ccl_or, false},
    };
    for (const Case& c : cases) {
        // The enum values are printed as integers, so a failing row can be matched against the
        // table.
        SCOPED_TRACE(testing::Message() << int{c.first} << " " << int{c.second} << " link " << int{c.link});
        TDoubleSearchCategoryRec cat;
        cat.requirement[cct_FIRST] = Requirement(c.first);
        cat.requirement[cct_SECOND] = Requirement(c.second);
        cat.link_type = c.link;
        EXPECT_EQ(SearchConditionsMet(cat), c.met);
    }
}

// Text comparisons here are case-sensitive and follow code-unit order, so "Z" lies between "A" and
// "a" while "b" lies beyond "a". Between includes both of its bounds.
TEST(SearchConditionsMet, EachKindOfCondition) {
    struct Case {
        const char* name;
        TSearchRequirementSeeks how;
        bool numerical;
        std::u16string actual;
        std::u16string base;
        std::u16string high;
        float n_actual;
        float low;
        float n_high;
        bool holds;
    };
    // The alias only keeps the found-anywhere rows short.
    const TSearchRequirementSeeks found = ccp_FoundAnywhereIn;
    // The row fields run in this order: name, how, numerical, actual, base, high, n_actual, low,
    // n_high, holds. The word-length rows measure s_actual against the low bound, so "abcd" has
    // length 4, which equals 4, is not greater than 4 and is less than 5. ccp_spare4 and
    // ccp_Ignore do not hold, even on identical texts.
    const Case cases[] = {
        {"text equals", ccp_Equals, false, u"abc", u"abc", u"", 0, 0, 0, true},
        {"text equals, case counts", ccp_Equals, false, u"ABC", u"abc", u"", 0, 0, 0, false},
        {"number equals", ccp_Equals, true, u"", u"", u"", 3, 3, 0, true},
        {"number differs", ccp_Equals, true, u"", u"", u"", 3, 4, 0, false},
        {"starts with", ccp_StartsWith, false, u"undo", u"un", u"", 0, 0, 0, true},
        {"starts with, case counts", ccp_StartsWith, false, u"Undo", u"un", u"", 0, 0, 0, false},
        {"ends with", ccp_EndsWith, false, u"undo", u"do", u"", 0, 0, 0, true},
        {"ends with a longer text", ccp_EndsWith, false, u"do", u"undo", u"", 0, 0, 0, false},
        {"upper case between A and a", ccp_Between, false, u"Z", u"A", u"a", 0, 0, 0, true},
        {"lower case beyond a", ccp_Between, false, u"b", u"A", u"a", 0, 0, 0, false},
        {"bounds included", ccp_Between, false, u"a", u"A", u"a", 0, 0, 0, true},
        {"number between", ccp_Between, true, u"", u"", u"", 5, 2, 5, true},
        {"number below", ccp_Between, true, u"", u"", u"", 1, 2, 5, false},
        {"text greater", ccp_GreaterThan, false, u"b", u"a", u"", 0, 0, 0, true},
        {"text not greater", ccp_GreaterThan, false, u"a", u"a", u"", 0, 0, 0, false},
        {"number greater", ccp_GreaterThan, true, u"", u"", u"", 3, 2, 0, true},
        {"text less", ccp_LessThan, false, u"B", u"a", u"", 0, 0, 0, true},
        {"number not less", ccp_LessThan, true, u"", u"", u"", 3, 3, 0, false},
        {"word found", found, false, u"the cat sat", u"cat", u"", 0, 0, 0, true},
        {"word absent", found, false, u"the dog sat", u"cat", u"", 0, 0, 0, false},
        {"word in context", ccp_FoundWithinNWordsToLeftOf, false, u"a cat", u"cat", u"", 0, 0, 0, true},
        {"length equals", ccp_WordLengthEquals, false, u"abcd", u"", u"", 0, 4, 0, true},
        {"length greater", ccp_WordLengthGreaterThan, false, u"abcd", u"", u"", 0, 4, 0, false},
        {"length less", ccp_WordLengthLessThan, false, u"abcd", u"", u"", 0, 5, 0, true},
        {"spare", ccp_spare4, false, u"abcd", u"abcd", u"", 0, 0, 0, false},
        {"ignore", ccp_Ignore, false, u"abcd", u"abcd", u"", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record per row keeps the fields the table does not set at their defaults, for
        // example no opposite flag and no bound flags.
        TSearchRequirementRec r;
        r.how = c.how;
        r.data_numerical = c.numerical;
        r.s_actual = c.actual;
        r.s_seek_base = c.base;
        r.s_seek_high = c.high;
        r.n_actual = c.n_actual;
        r.n_seek_low = c.low;
        r.n_seek_high = c.n_high;
        EXPECT_EQ(SearchConditionHolds(r), c.holds);
    }
}

// With Compare_with_OtherDataColumn set, n_other_data_column_actual takes the place of n_seek_low.
// The low bound of 99 would fail equality with 4, yet 4 equals the other column's 4. Then 4 is
// greater than 3 and lies between 3 and 10, but not between 5 and 10.
TEST(SearchConditionsMet, NumbersMayBeComparedWithAnotherColumn) {
    TSearchRequirementRec r;
    r.data_numerical = true;
    r.Compare_with_OtherDataColumn = true;
    r.n_actual = 4;
    r.n_seek_low = 99;
    r.n_other_data_column_actual = 4;
    r.how = ccp_Equals;
    EXPECT_TRUE(SearchConditionHolds(r));
    r.how = ccp_GreaterThan;
    r.n_other_data_column_actual = 3;
    EXPECT_TRUE(SearchConditionHolds(r));
    r.how = ccp_Between;
    r.n_seek_high = 10;
    EXPECT_TRUE(SearchConditionHolds(r));
    r.n_other_data_column_actual = 5;
    EXPECT_FALSE(SearchConditionHolds(r));
}

// A default record has every state flag false, so no state seek holds. Each seek then holds once
// its own flag alone is set.
TEST(SearchConditionsMet, RowStatesAndWordBounds) {
    const TSearchRequirementSeeks states[] = {ccp_is_deleted, ccp_is_joined_head, ccp_is_Joined_member,
                                              ccp_is_marked, ccp_is_matched};
    for (TSearchRequirementSeeks how : states) {
        SCOPED_TRACE(int{how});
        TSearchRequirementRec r;
        r.how = how;
        EXPECT_FALSE(SearchConditionHolds(r));
        // Only the flag that matches the current seek becomes true, so a seek cannot pass on some
        // other state.
        r.is_deleted = how == ccp_is_deleted;
        r.is_joined_head = how == ccp_is_joined_head;
        r.is_joined_member = how == ccp_is_Joined_member;
        r.is_marked = how == ccp_is_marked;
        r.is_matched = how == ccp_is_matched;
        EXPECT_TRUE(SearchConditionHolds(r));
    }

    // Unbounded, "cat" is found inside "concatenate". With both bound flags set, the match must be
    // a whole word, so the same text fails.
    TSearchRequirementRec r;
    r.how = ccp_FoundAnywhereIn;
    r.s_seek_base = u"cat";
    r.s_actual = u"concatenate";
    EXPECT_TRUE(SearchConditionHolds(r));
    r.seek_low_flags = TMySearchFlags{myLeftBounded, myRightBounded};
    EXPECT_FALSE(SearchConditionHolds(r));
}

// An empty list gives white, and a single colour comes back unchanged. Further colours are folded
// in from the left, each mixed at 128 with the running result, so the last colour carries half the
// weight and earlier ones progressively less.
TEST(MixConditionColours, HalfAndHalf) {
    EXPECT_EQ(MixConditionColours({}), 0xFFFFFF);
    EXPECT_EQ(MixConditionColours({0x123456}), 0x123456);
    const TColor a = 0x0000FF, b = 0xFF0000, c = 0x00FF00;
    EXPECT_EQ(MixConditionColours({a, b}), MixColors(a, b, 128));
    EXPECT_EQ(MixConditionColours({a, b, c}), MixColors(MixColors(a, b, 128), c, 128));
}

// Each expected value is the context NManyWordsContext builds around the nearest occurrence with
// the same word count. Positions past either end resolve to the first or last occurrence, as 100
// maps to 17 and -50 to 1.
TEST(NearestWordContext, TakesTheNearestOccurrence) {
    const std::u16string text = u"cat dog cat dog cat";  // cat at 1, 9 and 17
    const auto how = ccp_FoundWithinNWordsOf;
    const TMySearchFlags flags{myLeftBounded, myRightBounded};
    struct Case {
        int32_t position;
        int32_t nearest;
    };
    // 5 lies as far from 1 as from 9: the earlier is taken.
    const Case cases[] = {{1, 1}, {5, 1}, {6, 9}, {14, 17}, {100, 17}, {-50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(NearestWordContext(how, text, u"cat", 1, c.position, flags),
                  NManyWordsContext(how, text, c.nearest, 1));
    }
    // The contexts around different occurrences differ, so the equalities above really distinguish
    // which occurrence was chosen.
    EXPECT_NE(NearestWordContext(how, text, u"cat", 1, 14, flags),
              NearestWordContext(how, text, u"cat", 1, 1, flags));
    // A word that is absent and a text that is empty both give an empty context.
    EXPECT_EQ(NearestWordContext(how, text, u"bird", 1, 5, flags), u"");
    EXPECT_EQ(NearestWordContext(how, u"", u"cat", 1, 5, flags), u"");
}

}  // namespace
