// The dadezidance list: its sort keys and levels, the highlighted-collocate
// count, the stream, stop words, merging and the line handed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Locale.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;
using namespace kwtest;
using rectest::Bytes;

namespace {

// Stands in for the owner a list asks for its texts, search words, settings and reference list,
// with one file entry per name and a counter of line reads.
class THolder : public TDadezidanceHolderLinks {
public:
    explicit THolder(std::vector<std::u16string> names) {
        // Each name gets its directory "/corpus" and its position in the vector as its entry
        // index, so text number n in a line refers to the n-th name.
        files = CreateList<TKwickerFilenamelist>(nullptr, 0, true, 1252, 0x0409);
        files->ReadSideEffects = {false, false};
        for (size_t i = 0; i < names.size(); ++i) {
            TChosenFileDetailsFullRec text;
            text.Path = u"/corpus";
            text.basics.ShortFileName = names[i];
            files->Add(TKwickerFilenameEntry::Create(*files, static_cast<int32_t>(i), text));
        }
    }
    // Owned here and handed out raw by SourceTexts, so a list must not outlive its holder.
    TCVListPtr<TKwickerFilenamelist> files;
    // One search word by default; the merge test replaces it with two.
    std::vector<std::u16string> words{u"cat"};
    TConcSettingsRec32 settings;
    // Null until a test that sorts on word rarity supplies a list.
    TCVWordList* reference = nullptr;
    // Counts ReadOneLine calls; the line-handout test checks it stays 0.
    int reads = 0;

    TKwickerFilenamelist* SourceTexts() override { return files.get(); }
    int32_t SearchWordCount() override { return static_cast<int32_t>(words.size()); }
    std::u16string SearchWord(int32_t i) override {
        // An index out of range gives an empty word rather than failing.
        return i >= 0 && i < SearchWordCount() ? words[static_cast<size_t>(i)] : u"";
    }
    TConcSettingsRec32& ConcSettings() override { return settings; }
    TCVWordList* ReferenceWordList() override { return reference; }
    bool UsingLemmalist() override { return false; }
    bool AtLeastOneTextFileInPlace() override { return false; }
    // Every read fails and is counted.
    bool ReadOneLine(TDadezidanceEntry&, const TOneLineWindow&) override { return ++reads, false; }
};

// The flag selects UTF-16 or ANSI storage, matching the test names given at instantiation.
TCVListPtr<TDadezidanceList> NewList(THolder& holder, bool unicode) {
    return CreateList<TDadezidanceList>(&holder, nullptr, 1, unicode, 1252, 0x0409);
}

// Adds a line of five words whose third is the centre.
TDadezidanceEntry* AddLine(TDadezidanceList& list, const std::u16string& text, int32_t text_number) {
    // The centre is the start of the third word: for "the big dog ran home" the spaces are at 3
    // and 7, so the centre is 8, the "d" of "dog".
    size_t mid = text.find(u' ');
    mid = text.find(u' ', mid + 1) + 1;
    TDadezidanceEntry* e = MakeLine(list, text, static_cast<int16_t>(mid));
    // Text numbers start at 1 here; the tests that name texts rely on 1 selecting the first file.
    e->fData.base.filename_num_original = text_number;
    e->fData.base.has_percent = true;
    e->fData.base.byte_size_of_file = 4000;
    list.Add(e);
    return e;
}

// Maps each row after a sort to its line's index in insertion order; a row not found in lines maps
// to lines.size().
std::vector<int32_t> Order(TDadezidanceList& list, const std::vector<TDadezidanceEntry*>& lines) {
    std::vector<int32_t> order;
    for (int32_t r = 0; r < list.Count(); ++r)
        order.push_back(static_cast<int32_t>(std::find(lines.begin(), lines.end(), list.Line(r)) - lines.begin()));
    return order;
}

// Each text has five words, and the second word of the third text is capitalised to test case
// handling.
const std::vector<std::u16string> kTexts = {u"the big dog ran home", u"a small cat sat down", u"my Cold cow ate grass",
                                            u"an old ant dug deep",  u"her pet emu was odd",  u"one fat bee flew off"};
// Not in alphabetical order, so a file-name sort differs from insertion order.
const std::vector<std::u16string> kNames = {u"e.txt", u"a.txt", u"d.txt", u"b.txt", u"f.txt", u"c.txt"};

// Six lines with a distinct value for every numeric key.
class SixLines : public testing::TestWithParam<bool> {
protected:
    // Each line i gets value p[(i+k) % 6] for key offset k; since p is a permutation of 0..5,
    // every key sees all six values once and no sort can tie.
    void SetUp() override {
        list = NewList(holder, GetParam());
        const int32_t p[6] = {3, 0, 5, 1, 4, 2};
        for (int32_t i = 0; i < 6; ++i) {
            TDadezidanceEntry* e = AddLine(*list, kTexts[static_cast<size_t>(i)], i + 1);
            TKwickerEntryRecHeld& b = e->fData.base;
            const auto v = [&](int32_t k) { return p[(i + k) % 6]; };
            b.textfile_date = 40000 + v(0);
            b.tag_context_distance_from_SW = v(1);
            b.percent_of_file = static_cast<float>(v(2)) / 4;
            b.word_num = v(3) * 7;
            for (int32_t k = sentence_stats; k <= section_stats; ++k) {
                b.extras.number[k] = v(4 + k);
                b.extras.position[k] = v(9 + k);
            }
            b.byte_position = static_cast<uint32_t>(v(14) * 1000);
            // The context word is the last word; the tag context sorts from
            // its fourth character.
            e->fData.MakeContextWords();
            e->fData.ContextWords()->AddSortInfo(FixedSortPosition(b, span_Centre + 2));
            const std::u16string tag_words[6] = {u"k", u"f", u"a", u"d", u"b", u"c"};
            // The slot is a falling letter, then "<>", then a tag word; sorting from position 3
            // skips "z<>" and orders by the tag word (a, b, c, d, f, k gives 2, 4, 5, 3, 1, 0),
            // not by the leading letter, which would give 5 down to 0.
            e->fData.TagContextSlot() = e->NewEntryString(std::u16string(1, static_cast<char16_t>(u'z' - i)) + u"<>" +
                                                     tag_words[i]);
            b.tag_context_sort_Ptrpos = 3;
            list->SetACategoryString(i, 2, std::u16string(1, static_cast<char16_t>(u'a' + v(15))));
            lines.push_back(e);
        }
    }

    // Sorts the whole list ascending on one key and reports the row order as insertion indices.
    std::vector<int32_t> SortedOn(dadezidance_sort_type key) {
        list->Set1Sort(main_sort, key);
        list->SetSortLevelAscending(main_sort, true);
        // The category key reads column 2; every other key passes -1.
        list->DoASort(key == cs_set ? 2 : -1, 0, list->Count() - 1, false);
        return Order(*list, lines);
    }

    THolder holder{kNames};
    TCVListPtr<TDadezidanceList> list;
    std::vector<TDadezidanceEntry*> lines;
};

// Each expected order follows from the words: cs_left2 takes the first words a, an, her, my, one,
// the, giving 1, 3, 4, 2, 5, 0, and cs_filename takes names a to f, giving 1, 3, 5, 2, 0, 4.
TEST_P(SixLines, TextKeys) {
    const struct {
        dadezidance_sort_type key;
        std::vector<int32_t> expected;
    } cases[] = {
        {cs_left2, {1, 3, 4, 2, 5, 0}},
        {cs_left1, {0, 2, 5, 3, 4, 1}},  // "Cold" among the lower-case words
        {cs_centre, {3, 5, 1, 2, 0, 4}},
        {cs_right1, {2, 3, 5, 0, 1, 4}},
        {cs_right2, {3, 1, 2, 0, 4, 5}},
        {cs_context_word_position, {3, 1, 2, 0, 4, 5}},
        {cs_filename, {1, 3, 5, 2, 0, 4}},
        {cs_by_tag, {2, 4, 5, 3, 1, 0}},
        {cs_whole_line, {1, 3, 4, 2, 5, 0}},
        {cs_set, {5, 1, 3, 2, 0, 4}},  // the base's category order: last first
    };
    // Checks the categories were stored before sorting on them.
    for (int32_t i = 0; i < 6; ++i) ASSERT_EQ(list->GetACategoryString(i, 2).size(), 1u) << i;
    for (const auto& c : cases) EXPECT_EQ(SortedOn(c.key), c.expected) << "key " << int(c.key);
}

TEST_P(SixLines, NumberKeys) {
    auto words = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
    for (const char16_t* w : {u"dog", u"cat", u"cow", u"ant", u"emu", u"bee"}) words->AddWord(w, 10);
    words->RankOrders().clear();
    // Replaces the ranks with distinct values (1, 501, 401, 301, 201, 101) so the mean rank of
    // each line can differ.
    for (int32_t i = 0; i < words->Count(); ++i) words->RankOrders().push_back((i * 5) % 6 * 100 + 1);
    holder.reference = words.get();
    list->HighlightRec.colloc_w = u"o";
    list->HighlightRec.span_pos = span_R51;

    // Gives the value each key sorts on, so the expected order is computed rather than written
    // out.
    const auto value = [&](dadezidance_sort_type key, TDadezidanceEntry* e) -> double {
        const TKwickerEntryRecHeld& b = e->fData.base;
        switch (key) {
            // Negated so that ascending on this value puts the latest date first.
            case cs_textdate: return -b.textfile_date;  // later dates first
            case cs_by_tag_distance: return b.tag_context_distance_from_SW;
            case cs_file_percent: return b.percent_of_file;
            case cs_word_number: return b.word_num;
            case cs_sentence_number: return b.extras.number[sentence_stats];
            case cs_paragraph_number: return b.extras.number[paragraph_stats];
            case cs_heading_number: return b.extras.number[heading_stats];
            case cs_section_number: return b.extras.number[section_stats];
            case cs_sentence_position: return b.extras.position[sentence_stats];
            case cs_paragraph_position: return b.extras.position[paragraph_stats];
            case cs_heading_position: return b.extras.position[heading_stats];
            case cs_section_position: return b.extras.position[section_stats];
            // Takes the entry's own mean rank, so this test checks the ordering, not the mean
            // itself.
            case cs_word_rarity: return e->MeanWordRankOfLine();
            case cs_byte_position: return b.byte_position;
            default: return 0;
        }
    };
    for (const dadezidance_sort_type key :
         {cs_textdate, cs_by_tag_distance, cs_file_percent, cs_word_number, cs_sentence_number, cs_paragraph_number,
          cs_heading_number, cs_section_number, cs_sentence_position, cs_paragraph_position, cs_heading_position,
          cs_section_position, cs_word_rarity, cs_byte_position}) {
        std::vector<int32_t> expected(6);
        std::iota(expected.begin(), expected.end(), 0);
        std::sort(expected.begin(), expected.end(),
                  [&](int32_t a, int32_t b) { return value(key, lines[a]) < value(key, lines[b]); });
        // Any tie would make more than one order correct, so ties stop the test.
        for (size_t i = 1; i < 6; ++i) ASSERT_NE(value(key, lines[expected[i - 1]]), value(key, lines[expected[i]]));
        EXPECT_EQ(SortedOn(key), expected) << "key " << int(key);
    }
}

// Positions in a unit as percentages of the unit when the settings ask.
TEST_P(SixLines, UnitPositionsAsPercent) {
    const int32_t positions[6] = {1, 2, 3, 4, 5, 6};
    // The fourth unit size is 0, so that line keeps its raw position 4.
    const int32_t out_of[6] = {2, 10, 4, 0, 100, 8};  // 50, 20, 75, 4 (raw), 5, 75
    for (int32_t i = 0; i < 6; ++i) {
        lines[i]->fData.base.extras.position[paragraph_stats] = positions[i];
        // Adding 1 to the sixth size makes it 6 of 9, about 66.7%, which keeps it apart from the
        // third line's 75%. The expected order is then 4, 5, 20, 50, 66.7, 75.
        lines[i]->fData.base.extras.out_of[paragraph_stats] = out_of[i] + (i == 5);
    }
    holder.settings.show_percents_not_raw_numbers = true;
    EXPECT_EQ(SortedOn(cs_paragraph_position), (std::vector<int32_t>{3, 4, 1, 0, 5, 2}));
    holder.settings.show_percents_not_raw_numbers = false;
    // Raw positions 1 to 6 sort in insertion order.
    EXPECT_EQ(SortedOn(cs_paragraph_position), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_P(SixLines, HighlightedCollocateKeyAndCache) {
    // Each line contains "the", and the third ends in "The", which counts as well because case is
    // ignored.
    const std::u16string with_the[6] = {u"the cat the the the", u"a small the sat down", u"my Cold the ate The",
                                        u"an old the dug deep", u"the the the the the", u"one fat the flew off"};
    TCVListPtr<TDadezidanceList> l = NewList(holder, GetParam());
    std::vector<TDadezidanceEntry*> ls;
    for (const auto& t : with_the) ls.push_back(AddLine(*l, t, 1));
    // A window of five words on each side takes in all five words of each line.
    holder.settings.colloc_horizons = {5, 5};
    l->HighlightRec.colloc_w = u"the";
    l->HighlightRec.span_pos = span_R51;
    l->Set1Sort(main_sort, cs_highlighted_collocate);  // case ignored at this level
    const int32_t counts[6] = {4, 1, 2, 1, 5, 1};
    // Counts every "the" in the window: 4 in "the cat the the the", 2 in the third line including
    // "The".
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(l->HighlightedCollocateCount(*ls[i]), counts[i]) << i;
    l->HighlightRec.only_left = true;
    // Limiting to the left side does not change a count already worked out; the stored count
    // stands until a sort.
    EXPECT_EQ(l->HighlightedCollocateCount(*ls[2]), 2);  // cached until a sort
    l->SetSortLevelAscending(main_sort, false);
    // Descending, so the line with most left-and-centre hits (3) comes first.
    l->DoASort(-1, 0, 5, false);
    // Left and centre only now: 2, 1, 1, 1, 3, 1.
    EXPECT_EQ(l->Line(0), ls[4]);
    EXPECT_EQ(l->Line(0)->fhighlightnumAndPos.Highlight_number, 3);
    EXPECT_EQ(l->Line(1), ls[0]);
    EXPECT_EQ(l->Line(1)->fhighlightnumAndPos.Highlight_number, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, SixLines, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Utf16" : "Ansi"; });

// Lines share an L1 word across a file-name boundary: the lower levels order
// only inside the runs of the levels above.
TEST(DadezidanceSort, ThreeLevelsKeepHigherBoundaries) {
    // Text number 1 is a.txt and 2 is b.txt.
    THolder holder({u"a.txt", u"b.txt"});
    auto list = NewList(holder, true);
    std::vector<TDadezidanceEntry*> lines = {
        AddLine(*list, u"x same cat zed y", 2), AddLine(*list, u"x same cat alp y", 1),
        AddLine(*list, u"x same cat bet y", 2), AddLine(*list, u"x other cat aaa y", 1),
        AddLine(*list, u"x same cat cap y", 1), AddLine(*list, u"x able cat zzz y", 2)};
    list->Set3Sorts(cs_filename, cs_left1, cs_right1);
    list->SetSortLevelAscending(main_sort, true);
    list->SetSortLevelAscending(third_sort, true);
    list->DoASort(-1, 0, list->Count() - 1, false);
    // Inside a.txt, "other" comes before "same"; within "same" the right words alp, cap give 1, 4.
    // Inside b.txt, "able" comes first, then bet and zed give 2, 0.
    EXPECT_EQ(Order(*list, lines), (std::vector<int32_t>{3, 1, 4, 5, 2, 0}));
    // Descending third level inside the same runs.
    list->SetSortLevelAscending(third_sort, false);
    list->DoASort(-1, 0, list->Count() - 1, false);
    // Only the order inside the same-L1 runs turns round: cap before alp, zed before bet.
    EXPECT_EQ(Order(*list, lines), (std::vector<int32_t>{3, 4, 1, 5, 0, 2}));
}

TEST(DadezidanceSort, DirectionsAndLevels) {
    THolder holder({u"a.txt"});
    auto list = NewList(holder, true);
    const struct {
        dadezidance_sort_type keys[3];
        bool ascending[3];
    } cases[] = {
        {{cs_left1, cs_word_number, cs_whole_line}, {true, false, true}},
        {{cs_context_word_position, cs_set, cs_highlighted_collocate}, {true, false, true}},
        {{cs_right5, cs_filename, cs_byte_position}, {true, false, false}},
        {{cs_word_rarity, cs_centre, cs_textdate}, {false, true, false}},
    };
    for (const auto& c : cases) {
        list->Set3Sorts(c.keys[0], c.keys[1], c.keys[2]);
        for (int32_t level = 0; level < 3; ++level) {
            // Set3Sorts stores the three keys in the settings.
            EXPECT_EQ(holder.settings.Treblesort[level], c.keys[level]);
            // Each level is first set the other way, so the check below shows the directions come
            // from SetSortDirectionsFromSettings and not from these calls.
            list->SetSortLevelAscending(level, !c.ascending[level]);
        }
        list->SetSortDirectionsFromSettings();
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(list->GetSortLevelAscending(level), c.ascending[level]) << int(c.keys[level]);
    }
    // Set3Sorts makes the second level ascending and leaves the third.
    list->SetSortLevelAscending(second_sort, false);
    list->SetSortLevelAscending(third_sort, false);
    list->Set3Sorts(cs_left1, cs_right1, cs_filename);
    EXPECT_TRUE(list->GetSortLevelAscending(second_sort));
    EXPECT_FALSE(list->GetSortLevelAscending(third_sort));
    // Case sensitivity per level from the settings.
    holder.settings.sort_features.case_sensitive[1] = true;
    list->Set2Sorts(cs_left1, cs_right1);
    // Level 0 has no case-sensitive setting and ignores case; level 1 compares case.
    EXPECT_EQ(list->fSpecialCmpFlags[0] & NORM_IGNORECASE, uint32_t{NORM_IGNORECASE});
    EXPECT_EQ(list->fSpecialCmpFlags[1] & NORM_IGNORECASE, 0u);
    // Header columns.
    EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, 3), 15);
    EXPECT_EQ(list->HeaderColumnToSortNeeded(second_sort, 3), 17);
    EXPECT_EQ(list->HeaderColumnToSortNeeded(third_sort, 13), 18);
    EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, 14 + 128), 0);
    // A level beyond the third gives -1.
    EXPECT_EQ(list->HeaderColumnToSortNeeded(static_cast<TSortLevel>(3), 3), -1);
}

TEST(HighlightedCollocate, PositionOutsideTheWindowCountsNothing) {
    THolder holder({u"a.txt"});
    auto list = NewList(holder, true);
    TDadezidanceEntry* e = AddLine(*list, u"cat the cat the cat", 1);
    holder.settings.colloc_horizons = {2, 2};  // left limit 48
    list->HighlightRec.colloc_w = u"cat";
    list->HighlightRec.span_pos = static_cast<TDadezidance_span_type>(47);
    // Below the limit nothing is counted and the highlight number is left at -1.
    EXPECT_EQ(list->HighlightedCollocateCount(*e), 0);
    EXPECT_EQ(e->fhighlightnumAndPos.Highlight_number, -1);
    list->HighlightRec.span_pos = static_cast<TDadezidance_span_type>(48);
    EXPECT_EQ(list->HighlightedCollocateCount(*e), 1);
    // The counted span position is recorded in the entry's set.
    EXPECT_TRUE(e->fhighlightnumAndPos.Highlight_span_pos_set.Contains(static_cast<TDadezidance_span_type>(48)));
}

// ---------------------------------------------------------------------------
// Stream

class ListStream : public testing::TestWithParam<bool> {};

TEST_P(ListStream, SavedAgainIsByteIdentical) {
    THolder holder(kNames);
    auto list = NewList(holder, GetParam());
    for (size_t i = 0; i < kTexts.size(); ++i) AddLine(*list, kTexts[i], static_cast<int32_t>(i) + 1);
    // Distinct byte values, so a colour lost or shifted by the stream is seen.
    for (size_t i = 0; i < list->fSpare_colours.size(); ++i) list->fSpare_colours[i] = static_cast<uint8_t>(i * 7);
    list->Set2Sorts(cs_left1, cs_right1);
    const Bytes first = Saved(*list);

    auto back = NewList(holder, GetParam());
    ASSERT_TRUE(Load(*back, first)) << UTF8Encode(back->LastStreamError);
    // A reloaded list reports stream version 24.
    EXPECT_EQ(back->VersionNumber(), 24);
    ASSERT_EQ(back->Count(), 6);
    EXPECT_EQ(back->fSpare_colours, list->fSpare_colours);
    EXPECT_EQ(back->Line(2)->LineText(), kTexts[2]);
    EXPECT_FALSE(back->Dud_CNC_Filenames_found);
    const Bytes again = Saved(*back);
    ASSERT_EQ(again.size(), first.size());
    const auto diff = std::mismatch(again.begin(), again.end(), first.begin());
    // Reports the offset of the first differing byte.
    EXPECT_EQ(diff.first, again.end()) << "first difference at " << (diff.first - again.begin());

    // Every truncation fails without reading out of bounds.
    for (size_t cut : {first.size() - 1, first.size() - 192, first.size() / 2, size_t{40}, size_t{0}}) {
        auto damaged = NewList(holder, GetParam());
        EXPECT_FALSE(Load(*damaged, Bytes(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ListStream, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Utf16" : "Ansi"; });

// Lines without a stored percent take it from their text's word count;
// a line naming no text is a dud and gets 0.01.
TEST(ListStream, PercentFixedFromTheFirstLine) {
    THolder holder({u"a.txt", u"b.txt", u"c.txt"});
    auto list = NewList(holder, true);
    // Text number 1 names a.txt; 2 names b.txt; 0 and 1000 name no text.
    const int32_t numbers[4] = {1, 2, 0, 1000};
    for (int32_t n : numbers) {
        TDadezidanceEntry* e = AddLine(*list, u"a b cat d e", n);
        e->fData.base.has_percent = false;
        e->fData.base.word_num = 50;
    }
    // Word 50 of a 200-word text gives 25%; b.txt has 0 words and gets 0.01 instead of dividing by
    // zero.
    holder.files->SetWordsInSourceFile(0, 200);
    holder.files->SetWordsInSourceFile(1, 0);
    const Bytes bytes = Saved(*list);
    auto back = NewList(holder, true);
    ASSERT_TRUE(Load(*back, bytes));
    const float expected[4] = {25.0f, 0.01f, 0.01f, 0.01f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(back->Line(i)->fData.base.percent_of_file, expected[i]) << i;
        EXPECT_TRUE(back->Line(i)->fData.base.has_percent);
        // The file-name column drops the 8 characters of "/corpus/" and is empty for lines naming
        // no text.
        EXPECT_EQ(back->Line(i)->GetAWordAsString(i, 13, true), i < 2 ? holder.files->GetFilename(i) .substr(8) : u"");
    }
    EXPECT_TRUE(back->Dud_CNC_Filenames_found);
    // The dud lines sort first on the file name, as lines without a text.
    back->Set1Sort(main_sort, cs_filename);
    back->DoASort(-1, 0, 3, false);
    // The two dud lines come first, then a.txt, so the last row is the b.txt line.
    EXPECT_EQ(back->Line(3)->fData.base.filename_num_original, 2);
}

// The file-name column follows the order table after the texts are sorted.
TEST(ListStream, TextNamesThroughTheOrderTableAfterASort) {
    THolder holder({u"c.txt", u"a.txt", u"b.txt"});
    auto list = NewList(holder, true);
    for (int32_t n = 1; n <= 3; ++n) AddLine(*list, u"a b cat d e", n);
    holder.files->EnsureOrderTableAllocated();
    // Sorting the texts changes which name sits at index 0, but each line still shows the name its
    // own text number gave it.
    holder.files->DoASort(-1, 0, 2, false);
    ASSERT_EQ(holder.files->GetFilename(0), u"/corpus/a.txt");
    const char16_t* names[3] = {u"c.txt", u"a.txt", u"b.txt"};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list->Line(i)->GetAWordAsString(i, 13, true), names[i]);
}

// ---------------------------------------------------------------------------
// Other operations

TEST(DadezidanceList, StopWordsWithNoTotal) {
    THolder holder({u"a.txt"});
    auto list = NewList(holder, false);
    AddLine(*list, u"a b cat d e", 1);
    AddLine(*list, u"a b Cat d e", 1);
    AddLine(*list, u"a b cats d e", 1);
    // Both "cat" and "Cat" match the stop word "CAT", but "cats" does not, and each matched line
    // adds one to stoplist_tokens.
    list->StopWordFound(u"CAT", true, false, 0, 0);
    EXPECT_TRUE(list->EntryIsDeleted(0));
    EXPECT_TRUE(list->EntryIsDeleted(1));
    EXPECT_FALSE(list->EntryIsDeleted(2));
    EXPECT_EQ(list->stoplist_tokens, 2);
}

TEST(DadezidanceList, MergeRenumbersByTextName) {
    THolder holder({u"a.txt", u"b.txt"});
    // The other list's texts are in a different order and include one the first list lacks, so
    // text numbers must be mapped by name.
    THolder other_holder({u"x.txt", u"b.txt", u"a.txt"});
    other_holder.words = {u"dog", u"cat"};
    auto list = NewList(holder, true);
    auto other = NewList(other_holder, true);
    AddLine(*list, u"a b cat d e", 1);
    const int32_t numbers[4] = {1, 2, 3, 1000};
    for (int32_t n : numbers) AddLine(*other, u"a b cat d e", n)->fData.base.sw_number = 1;
    other->Line(0)->fData.base.hit_characters = 9;
    // The lines move out of the other list, which is left empty.
    ASSERT_TRUE(list->MergeWith(*other));
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(other->Count(), 0);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < 5; ++i) {
        got.push_back(list->Line(i)->fData.base.filename_num_original);
        // The search-word number is reset on every merged line.
        EXPECT_EQ(list->Line(i)->fData.base.sw_number, 0);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{0, 0, 1, 1, 2}));
    // The line with text number 1000 names no text and marks the list as having dud names.
    EXPECT_TRUE(list->Dud_CNC_Filenames_found);
    // The widest hit among the merged lines is taken up.
    EXPECT_EQ(list->fFattest_hit, 9);
}

TEST(DadezidanceList, LineHandedOutAndColumns) {
    THolder holder({u"missing-text.txt"});
    auto list = NewList(holder, true);
    TDadezidanceEntry* e = AddLine(*list, u"a b cat d e", 1);
    e->fData.base.word_num = 12;
    e->fData.base.conc_line_chars = 5000;
    TKwickerEntryRecHeld rec;
    // With 5000 stored characters the record is handed out without asking the holder to read the
    // line.
    list->DadezidData(0, true, rec);
    EXPECT_EQ(rec.word_num, 12);
    EXPECT_EQ(list->last_KwickerEntry, e);
    EXPECT_EQ(holder.reads, 0);
    e->fData.base.conc_line_chars = 100;
    list->DadezidData(0, true, rec);
    TCVFilestatus status = fs_unknown;
    // The text "missing-text.txt" is not in place, and by now its entry is marked as moved without
    // any read being tried.
    holder.files->GetEntryFileStatus(0, status);
    EXPECT_EQ(status, fs_moved);
    EXPECT_EQ(holder.reads, 0);

    e->fData.base.ExtraKwickerEntryDatNum = 2;
    e->fData.base.extras.number[sentence_stats] = 3;
    e->fData.base.extras.position[sentence_stats] = 2;
    e->fData.base.extras.out_of[sentence_stats] = 8;
    e->fData.base.percent_of_file = 12.5f;
    EXPECT_EQ(list->NumericalData(0, 0), 1);
    EXPECT_EQ(list->NumericalData(4, 0), 12);
    EXPECT_EQ(list->NumericalData(5, 0), 3);
    EXPECT_EQ(list->NumericalData(6, 0), 2);
    EXPECT_FALSE(list->ShowNumColsasPercent);
    holder.settings.show_percents_not_raw_numbers = true;
    // Sentence position 2 of 8 is 25% once percents are asked for, and the list's flag follows the
    // setting.
    EXPECT_EQ(list->NumericalData(6, 0), 25);
    EXPECT_TRUE(list->ShowNumColsasPercent);
    EXPECT_EQ(list->NumericalData(15, 0), 12.5f);
    EXPECT_EQ(list->NumericalData(3, 0), 1);
    e->fData.base.ExtraKwickerEntryDatNum = 0;
    // With no extra data recorded, column 7 gives -1.
    EXPECT_EQ(list->NumericalData(7, 0), -1);

    list->fsearch_words_to_seek = 3;
    EXPECT_FALSE(list->SearchWordLimitReached(1));
    EXPECT_TRUE(list->SearchWordLimitReached(0));
}

TEST(DadezidanceList, UnitComparisons) {
    EXPECT_LT(CompareTextsByCode(u"ab", u"b", true), 0);
    EXPECT_EQ(CompareTextsByCode(u"ab", u"ab", true), 0);
    // Byte 0xE9 is above 'z' (0x7A) when compared as an unsigned code.
    EXPECT_GT(CompareTextsByCode("\xe9", "z", false), 0);  // by unsigned code
    // A null text sorts before any text.
    EXPECT_LT(CompareTextsByCode(nullptr, "a", false), 0);
    // The larger frequency sorts first.
    EXPECT_LT(CompareFrequenciesLargerFirst(9, 2), 0);
}

}  // namespace

namespace {

// Equal lines need not lie next to each other after the sort on the centre
// and L1: every line of their run is looked at.
TEST(DadezidanceList, DuplicatesWithinARunOfTheSortKeys) {
    THolder holder({u"a.txt"});
    auto list = NewList(holder, true);
    // Four identical "...w" lines and four identical "...q" lines are interleaved, and all share
    // centre and L1 with each other.
    for (int32_t i = 0; i < 8; ++i) AddLine(*list, i % 2 ? u"x y cat z w" : u"x y cat z q", 1);
    // Differs only in its L1 word, so it is not a duplicate of the "...w" lines.
    AddLine(*list, u"x b cat z w", 1);
    // Three extra copies in each group of four are removed, 6 in all, even though the copies
    // alternate with the other group and do not lie next to each other.
    EXPECT_EQ(list->RemoveDuplicates(nullptr), 6);
    int32_t deleted = 0;
    for (int32_t i = 0; i < list->Count(); ++i) deleted += list->EntryIsDeleted(i);
    EXPECT_EQ(deleted, 6);
}

}  // namespace
