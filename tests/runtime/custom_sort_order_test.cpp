#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;

namespace {

// The lines of a prepared list with their ranks.
std::vector<std::pair<std::u16string, intptr_t>> LinesOf(const TStrings& list) {
    std::vector<std::pair<std::u16string, intptr_t>> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Get(i), list.ObjectAsInt(i));
    return out;
}

// A key from ranks (rank + 64 each) and literal characters (given as negative
// codes, -c).
std::u16string Key(std::initializer_list<int> parts) {
    std::u16string k;
    for (int p : parts) k += static_cast<char16_t>(p >= 0 ? p + 64 : -p);
    return k;
}

std::vector<std::u16string> TextsOf(const TStrings& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

}  // namespace

TEST(CustomSortOrder, PreparedListPutsLongerUnitsFirst) {
    const auto prepared = CustomSortPreparedStringlist(u"a, b,,c,ch");
    using L = std::vector<std::pair<std::u16string, intptr_t>>;
    EXPECT_EQ(LinesOf(*prepared), (L{{u"ch", 3}, {u"a", 0}, {u"b", 1}, {u"c", 2}}));

    // equal lengths in code-unit order, whatever the order given
    const auto by_units = CustomSortPreparedStringlist(u"z,ll,B,a,lll");
    EXPECT_EQ(LinesOf(*by_units), (L{{u"lll", 4}, {u"ll", 1}, {u"B", 2}, {u"a", 3}, {u"z", 0}}));

    EXPECT_EQ(CustomSortPreparedStringlist(u"")->Count(), 0);
    EXPECT_EQ(CustomSortPreparedStringlist(u" , ,")->Count(), 0);
}

TEST(CustomSortOrder, OrderTooLongForTheKeyCharactersIsCut) {
    std::u16string order;
    for (int i = 0; i < kCustomSortMaxRank + 10; ++i) order += u"x,";
    const auto prepared = CustomSortPreparedStringlist(order);
    EXPECT_EQ(prepared->Count(), kCustomSortMaxRank + 1);
    for (int32_t i = 0; i < prepared->Count(); ++i)
        ASSERT_LE(prepared->ObjectAsInt(i), kCustomSortMaxRank);
}

TEST(CustomSortOrder, SortKeys) {
    const auto cch = CustomSortPreparedStringlist(u"c,ch,h");
    const auto abcchd = CustomSortPreparedStringlist(u"a,b,c,ch,d");
    struct Case {
        const TStrings& order;
        std::u16string text;
        std::u16string key;
    } const cases[] = {
        {*cch, u"cch", Key({0, 1, 1})},           // the group 'ch' claims both its characters
        {*abcchd, u"chad", Key({3, 3, 0, 4})},    // a group wins over its single letters
        {*abcchd, u"", u""},
        {*abcchd, u"xyz", u"xyz"},                // nothing matched: the text itself
        {*abcchd, u"a1b", Key({0, -'1', 1})},     // characters outside the order keep their codes
        {*abcchd, u"bach", Key({1, 0, 3, 3})},
        {*abcchd, u"cc", Key({2, 2})},            // every occurrence of a unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisedLineForCustomSort(c.text, c.order), c.key) << UTF8Encode(c.text);

    std::u16string reused = u"left over";
    NormalisedLineForCustomSort(u"ch", *abcchd, reused);
    EXPECT_EQ(reused, Key({3, 3}));
}

TEST(CustomSortOrder, LinesSortedByTheirKeys) {
    const auto order = CustomSortPreparedStringlist(u"c,ch,d");
    TStringList lines;
    for (const char16_t* s : {u"d", u"ch", u"c"}) lines.Add(s);
    const auto sorted = CustomLinesSorted(lines, *order);
    EXPECT_EQ(TextsOf(*sorted), (std::vector<std::u16string>{u"c", u"ch", u"d"}));
    // each line carries its index in the input
    EXPECT_EQ(sorted->ObjectAsInt(0), 2);
    EXPECT_EQ(sorted->ObjectAsInt(1), 1);
    EXPECT_EQ(sorted->ObjectAsInt(2), 0);
}

TEST(CustomSortOrder, DigitsAndUnlistedLettersSortByTheirCodes) {
    // "h" is not in the order: code 104 sorts after every rank below 40;
    // digits (48-57) sort before rank 0 (64).
    const auto order = CustomSortPreparedStringlist(u"z,y,x");
    TStringList lines;
    for (const char16_t* s : {u"x", u"h", u"7", u"z", u"y"}) lines.Add(s);
    const auto sorted = CustomLinesSorted(lines, *order);
    EXPECT_EQ(TextsOf(*sorted), (std::vector<std::u16string>{u"7", u"z", u"y", u"x", u"h"}));
}

TEST(CustomSortOrder, TiesKeepEveryLine) {
    // b comes before a; the two "ab" tie: both stay, in either order.
    const auto order = CustomSortPreparedStringlist(u"b,a");
    TStringList lines;
    for (const char16_t* s : {u"ab", u"b", u"ab", u"a"}) lines.Add(s);
    const auto sorted = CustomLinesSorted(lines, *order);
    EXPECT_EQ(TextsOf(*sorted), (std::vector<std::u16string>{u"b", u"a", u"ab", u"ab"}));
    std::vector<intptr_t> tied = {sorted->ObjectAsInt(2), sorted->ObjectAsInt(3)};
    std::sort(tied.begin(), tied.end());
    EXPECT_EQ(tied, (std::vector<intptr_t>{0, 2}));
}

TEST(CustomSortOrder, EmptyLinesAndNoOrder) {
    TStringList none;
    TStringList lines;
    for (const char16_t* s : {u"b", u"", u"a"}) lines.Add(s);
    const auto sorted = CustomLinesSorted(lines, none);  // plain code-unit order
    EXPECT_EQ(TextsOf(*sorted), (std::vector<std::u16string>{u"", u"a", u"b"}));
    EXPECT_EQ(CustomLinesSorted(none, none)->Count(), 0);
}
