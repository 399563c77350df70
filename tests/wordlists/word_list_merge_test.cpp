/*
 * Tests merging one word list into another and importing a word list from lines that carry
 * frequencies. The merge tests reduce a list to a map from main word to a snapshot of its counts
 * and joins, built by Seen. They then check summed counts, which joins survive, which rows stay in
 * the source list, and the sort order. The import tests set global minimum and maximum word
 * lengths and feed a TStringList whose object integers are frequencies. They check the rows kept
 * or cut and the statistics written to a fake holder. Settings are global, so each change reads
 * the current record, edits it and writes it back.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/StringLists.h"
#include "runtime/records/wordlist_records.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/wordlists/word_list_support.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;
using namespace wltest;

namespace {

// One row's state as compared; the defaulted == lets EXPECT_EQ compare whole maps, joined forms
// included.
struct TSeen {
    int32_t f, n_files;
    bool joined_elsewhere;
    std::set<std::u16string> joined;
    bool operator==(const TSeen&) const = default;
};

// Keys each row by its main word, and emplace keeps the first row if two share one. The joined set
// holds the main words of the row's own joinlist and stays empty when there is none.
std::map<std::u16string, TSeen> Seen(TCVWordList& list) {
    std::map<std::u16string, TSeen> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TWordlistEntry* e = list.Entry(i);
        TSeen s{e->data.f, e->data.n_files, e->JoinedElsewhere(), {}};
        if (const TJoinlist* j = e->OwnJoinlist())
            for (int32_t k = 0; k < j->Count(); ++k) s.joined.insert(j->Item(k)->MainWordOnly(true));
        out.emplace(e->MainWordOnly(true), s);
    }
    return out;
}

// Read-modify-write, so every other word-list setting keeps its current value.
void SetCaseSensitive(bool on) {
    wordlist_settings_rec s;
    GetWordlistSettings(s);
    s.case_sensitive = on;
    SetWordlistSettings(s);
}

TEST(WordListMerge, RowsAndJoinedForms) {
    SetCaseSensitive(true);
    auto a = NewWordList();
    a->AddWord(u"cat", 2, 1);
    a->AddWord(u"dog", 3, 1);
    a->AddWord(u"dogs", 1, 1);
    // Row indexes follow insertion order here: dogs (row 2) goes under dog (row 1).
    ASSERT_TRUE(a->Join(1, 2, false));
    auto b = NewWordList();
    b->AddWord(u"ant", 4, 1);
    b->AddWord(u"cat", 5, 2);
    b->AddWord(u"cats", 2, 1);
    b->AddWord(u"cow", 1, 1);
    b->AddWord(u"cows", 3, 1);
    b->AddWord(u"dogs", 6, 1);
    ASSERT_TRUE(b->Join(1, 2, false));  // cats under cat
    ASSERT_TRUE(b->Join(3, 4, false));  // cows under cow
    ASSERT_TRUE(b->Join(3, 5, false));  // dogs under cow

    // Matching rows add up: cat gets 2+5=7 and 1+2=3 files, dogs gets 1+6=7 and 1+1=2. Cats stays
    // under cat, but cow's joins are not kept, so cows and dogs join nothing and cow lists no
    // forms. Only ant, cats, cow and cows leave b.
    EXPECT_TRUE(a->MergeWith(*b));
    const std::map<std::u16string, TSeen> expected = {
        {u"ant", {4, 1, false, {}}},  {u"cat", {7, 3, false, {u"cats"}}}, {u"cats", {2, 1, true, {}}},
        {u"cow", {1, 1, false, {}}},  {u"cows", {3, 1, false, {}}},       {u"dog", {3, 1, false, {u"dogs"}}},
        {u"dogs", {7, 2, true, {}}},
    };
    EXPECT_EQ(Seen(*a), expected);
    // Alphabetical again, with a whole frequency order.
    for (int32_t i = 1; i < a->Count(); ++i)
        EXPECT_LT(a->Entry(i - 1)->MainWordOnly(true), a->Entry(i)->MainWordOnly(true));
    EXPECT_EQ(a->FrequencyNums().size(), static_cast<size_t>(a->Count()));
    // The rows found stay with the other list.
    std::set<std::u16string> left;
    for (int32_t i = 0; i < b->Count(); ++i) left.insert(b->Entry(i)->MainWordOnly(true));
    EXPECT_EQ(left, (std::set<std::u16string>{u"cat", u"dogs"}));
    // Destroying b leaves a unchanged, so the rows taken from b no longer depend on it.
    b.reset();
    EXPECT_EQ(Seen(*a), expected);
}

TEST(WordListMerge, OnlyTheRowsThereBeforeAreSearched) {
    SetCaseSensitive(false);
    auto a = NewWordList();
    a->AddWord(u"cat", 1);
    auto b = NewWordList();
    b->AddWord(u"Emu", 1);
    b->AddWord(u"emu", 2);
    b->AddWord(u"CAT", 4);
    const uint32_t flags = my_default_sort;
    EXPECT_TRUE(a->MergeWith(*b));
    // The merge leaves the global sort flags as it found them.
    EXPECT_EQ(my_default_sort, flags);
    // Case ignored: CAT joins cat; the two emus both arrive after the rows searched.
    ASSERT_EQ(a->Count(), 3);
    // Case is ignored, so cat's 1 and CAT's 4 give 5.
    EXPECT_EQ(Seen(*a).at(u"cat").f, 5);
    SetCaseSensitive(false);
}

// ---------------------------------------------------------------------------
// Import

void SetLengths(uint8_t minimum, uint8_t maximum) {
    // Same read-modify-write as SetCaseSensitive.
    wordlist_settings_rec s;
    GetWordlistSettings(s);
    s.minimumWordLength = minimum;
    s.maximumWordLength = maximum;
    SetWordlistSettings(s);
}

TEST(WordListImport, LinesCutCountedAndNoted) {
    TFakeHolder holder;
    holder.texts = 1;
    holder.stats.base.word_lengths[5] = 100;  // what the holder held before is kept
    auto list = NewWordList(false);
    list->HolderLink = &holder;
    SetLengths(2, 10);
    TStringList lines;
    lines.AddObjectInt(u"a", 9);
    lines.AddObjectInt(u"hello", 3);
    lines.AddObjectInt(u"supercalifragilistic", 2);
    // "a" is below the minimum of 2 and is dropped. The 20-letter word is cut to 9 letters plus
    // "+" to fit the maximum of 10. The result counts the rows imported.
    EXPECT_EQ(list->ImportDataFromStringList(lines), 2);
    EXPECT_TRUE(list->OperatingInUnicode());
    std::vector<std::u16string> words;
    for (int32_t i = 0; i < list->Count(); ++i) words.push_back(list->Entry(i)->MainWordOnly(true));
    EXPECT_EQ(words, (std::vector<std::u16string>{u"hello", u"supercali+"}));
    // Length counts are weighted by frequency: hello adds its 3 to the 100 already held, and the
    // cut word counts at length 10 with its 2.
    EXPECT_EQ(holder.stats.base.word_lengths[5], 103);
    EXPECT_EQ(holder.stats.base.word_lengths[10], 2);
    const text_stats_rec& ws = holder.stats.base.text_info[word_stats];
    EXPECT_EQ(ws.n, 2);
    // The mean is the summed row lengths, 5+10, over the summed frequencies, 3+2.
    EXPECT_FLOAT_EQ(ws.mean, 15.0f / 5.0f);
    EXPECT_EQ(holder.stats.base.entries, 2);
    EXPECT_EQ(holder.stats.filename, u"imported");
    EXPECT_EQ(holder.completed, 1);
    ASSERT_EQ(holder.notes.size(), 2u);
    EXPECT_EQ(holder.notes[0].rfind(u"Word list imported by ", 0), 0u);
    EXPECT_EQ(holder.notes[1].rfind(u"Language used : ", 0), 0u);
    EXPECT_EQ(list->FrequencyNums(), (std::vector<int32_t>{0, 1}));
}

TEST(WordListImport, SixtyCharacterLinesAndNoMaximum) {
    const std::u16string sixty(60, u'x'), seventy(70, u'y');
    struct TCase {
        uint8_t maximum;
        int32_t total;
        std::u16string long_word;
    };
    // A word exactly at the maximum stays whole, a maximum of 0 keeps a 70-letter word whole, and
    // a nonzero total replaces the summed frequencies.
    for (const TCase& c : {TCase{60, 0, sixty}, TCase{0, 0, seventy}, TCase{200, 50, sixty}}) {
        TFakeHolder holder;
        holder.texts = 1;
        auto list = NewWordList();
        list->HolderLink = &holder;
        SetLengths(0, c.maximum);
        TStringList lines;
        lines.AddObjectInt(c.long_word, 4);
        lines.AddObjectInt(u"ab", 1);
        ASSERT_EQ(list->ImportDataFromStringList(lines, c.total), 2);
        EXPECT_EQ(list->Entry(0)->MainWordOnly(true), u"ab");
        EXPECT_EQ(list->Entry(1)->MainWordOnly(true), c.long_word);
        const text_stats_rec& ws = holder.stats.base.text_info[word_stats];
        EXPECT_EQ(ws.n, 2);
        // With no total given, the divisor is the frequencies 4+1.
        const double total = c.total != 0 ? c.total : 5;
        EXPECT_FLOAT_EQ(ws.mean, static_cast<float>((c.long_word.size() + 2) / total));
        int32_t counted = 0;
        for (const int32_t v : holder.stats.base.word_lengths) counted += v;
        EXPECT_EQ(counted, 1);  // only "ab": longer lines have no element
    }
    SetLengths(0, 0);
}

TEST(WordListImport, NothingImportedLeavesStatisticsAlone) {
    TFakeHolder holder;
    holder.texts = 1;
    auto list = NewWordList();
    list->HolderLink = &holder;
    SetLengths(5, 0);
    TStringList lines;
    lines.AddObjectInt(u"ab", 1);
    // A minimum of 5 drops "ab", so nothing is imported, no completion is counted and no notes are
    // added.
    EXPECT_EQ(list->ImportDataFromStringList(lines), 0);
    EXPECT_EQ(holder.completed, 0);
    EXPECT_TRUE(holder.notes.empty());
    SetLengths(0, 0);
}

}  // namespace
