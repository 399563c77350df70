// The collocates of a whole word list over a small corpus: the word filter,
// thresholds with and without a requirements line, the search word never a
// row of its own file, every eligible word once whatever the list's order,
// and the file's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "dadezidance/collocates_whole_wordlist.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/strings/my_string_functions_display.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class WholeWordListCollocates : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.colloc_horizons = {2, 2};
        s.min_coll_freq = 1;
        s.min_colloc_texts = 1;
        s.min_coll_len = 1;
        SetConcSaveRec(s);
        SetFastMinimalProcessing(false, tt_kwicker);
        filter_ = testing_support::OpenCollocateScriptFilter();
        SetCollocateScriptSettings(filter_);
        SetConcgramMutualChecks(TConcgramMutualChecks{});  // no thresholds
    }

    // The word list of the texts (its holder keeps the statistics).
    std::unique_ptr<T_WholeWordlistHolder> WordListOf(const std::vector<std::string>& names) {
        current_tool_var = tt_wordlist;
        auto ref = NewHolder();
        auto files = Files(names);
        int32_t conversions = 0;
        EXPECT_TRUE(ref->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        current_tool_var = tt_kwicker;
        return ref;
    }

    int32_t Run(T_WholeWordlistHolder& ref, std::vector<std::u16string>* reported = nullptr) {
        auto h = NewKwicker();
        if (reported)
            h->ShowProgressNOutOfandMessageProc = [reported](int32_t n, int32_t, const hundredwidechar& msg) {
                reported->push_back(IntToStr(n) + u" " + std::u16string(msg));
            };
        return ComputeAndSaveCollocatesForWholeWordList(*h, NameOf("out"), *ref.fWLWords, *ref.fStats);
    }

    std::set<std::string> SavedFiles() {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(PathOf("out"), ec))
            names.insert(f.path().filename().string());
        return names;
    }

    // The lines of a saved file, checked for its mark and line ends.
    std::vector<std::u16string> Lines(const std::string& name) {
        const Bytes b = ReadFileBytes(PathOf("out") / name);
        EXPECT_GE(b.size(), 2u);
        EXPECT_EQ(b[0], 0xFF);
        EXPECT_EQ(b[1], 0xFE);
        std::u16string text;
        for (size_t i = 2; i + 1 < b.size(); i += 2) text += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        std::vector<std::u16string> lines;
        size_t from = 0;
        for (size_t at; (at = text.find(u"\r\n", from)) != std::u16string::npos; from = at + 2)
            lines.push_back(text.substr(from, at - from));
        EXPECT_EQ(from, text.size()) << "every line ends in CR LF";
        return lines;
    }

    static std::vector<std::u16string> Cells(const std::u16string& line) {
        std::vector<std::u16string> cells;
        size_t from = 0;
        for (size_t at; (at = line.find(u'\t', from)) != std::u16string::npos; from = at + 1)
            cells.push_back(line.substr(from, at - from));
        cells.push_back(line.substr(from));
        return cells;
    }

    TCollocateScriptSettings filter_{};
};

TEST_F(WholeWordListCollocates, ThreeWordsWithOneFilteredGiveAFileForEachOther) {
    WriteFileBytes(PathOf("a.txt"), Ascii("cat sat a cat sat a cat\r\n"));
    auto ref = WordListOf({"a.txt"});
    ASSERT_EQ(ref->fWLWords->Count(), 3);
    filter_.min_wordlength = 2;  // "a" is too short
    SetCollocateScriptSettings(filter_);
    EXPECT_EQ(Run(*ref), 2);
    EXPECT_EQ(SavedFiles(), (std::set<std::string>{"CAT.txt", "SAT.txt"}));

    // The file of CAT: title, headings, then rows of SAT and A, never CAT itself.
    const std::vector<std::u16string> lines = Lines("CAT.txt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"collocates of CAT");
    const std::vector<std::u16string> headings = Cells(lines[1]);
    ASSERT_GE(headings.size(), 8u);
    EXPECT_EQ(headings[headings.size() - 7], MutualInfoChoices(MI_Dice));
    EXPECT_EQ(headings.back(), MutualInfoChoices(MI_Log_Ratio));
    // The measures stand once: word, set, texts, the three totals and five
    // positions, then the seven measures.
    EXPECT_EQ(headings.size(), 18u);
    for (size_t m = 0; m < kMutualInfoStatsCount; ++m)
        EXPECT_EQ(std::count(headings.begin(), headings.end(), MutualInfoChoices(static_cast<TMutualInfoStats>(m))), 1)
            << m;
    std::set<std::u16string> collocates;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::u16string> cells = Cells(lines[i]);
        EXPECT_EQ(cells.size(), headings.size()) << i;
        collocates.insert(cells[0]);
        // The measures stand once: the values with three decimals at the end.
        EXPECT_NE(cells.back().find(u'.'), std::u16string::npos);
        EXPECT_EQ(cells.back().size() - cells.back().find(u'.'), 4u);
    }
    EXPECT_EQ(collocates, (std::set<std::u16string>{u"A", u"SAT"}));
}

TEST_F(WholeWordListCollocates, RowsFailingTheThresholdsLeaveAFileOnlyWithARequirementsLine) {
    WriteFileBytes(PathOf("a.txt"), Ascii("cat sat on the mat\r\n"));
    auto ref = WordListOf({"a.txt"});
    // Every collocate fails the total limits, and no threshold is set: no file.
    filter_.min_collocate_total_column = 100;
    SetCollocateScriptSettings(filter_);
    EXPECT_EQ(Run(*ref), 0);
    EXPECT_TRUE(SavedFiles().empty());

    // MI of at least 1000: title, requirements and headings in each file.
    filter_.min_collocate_total_column = 0;
    SetCollocateScriptSettings(filter_);
    TConcgramMutualChecks checks{};
    checks.proc_settings[MI_MI].do_it = TStoredBoolean(true);
    checks.proc_settings[MI_MI].threshold = 1000;
    SetConcgramMutualChecks(checks);
    EXPECT_EQ(Run(*ref), 5);
    const std::vector<std::u16string> lines = Lines("MAT.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"collocates of MAT");
    EXPECT_EQ(lines[1], u"requirements = " + RelationshipRequirements(checks));
    EXPECT_EQ(Cells(lines[2]).back(), MutualInfoChoices(MI_Log_Ratio));
}

TEST_F(WholeWordListCollocates, EveryEligibleWordIsDoneOnceWhateverTheListsOrder) {
    WriteFileBytes(PathOf("a.txt"), Ascii("the cat sat on the mat and the dog sat on the log\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("a cat and a dog\r\n"));
    auto ref = WordListOf({"a.txt", "b.txt"});
    TCVWordList& list = *ref->fWLWords;
    // Not alphabetical: the association step sorts the list as it goes.
    list.Set1Sort(main_sort, TCVWordList::sn_reverse_alphabetical);
    list.CVSortSettings.ascending_orders[main_sort] = false;
    list.DoASort(-1, 0, list.Count() - 1, false);
    std::set<std::string> expected;
    for (int32_t i = 0; i < list.Count(); ++i) expected.insert(UTF8Encode(list.GetCellString(i, 1)) + ".txt");
    ASSERT_EQ(expected.size(), 9u);

    std::vector<std::u16string> reported;
    EXPECT_EQ(Run(*ref, &reported), 9);
    EXPECT_EQ(SavedFiles(), expected);
    ASSERT_EQ(reported.size(), 9u);
    std::set<std::u16string> words;
    for (size_t i = 0; i < reported.size(); ++i) {
        EXPECT_EQ(reported[i].substr(0, reported[i].find(u' ')), IntToStr(static_cast<int64_t>(i + 1)));
        words.insert(reported[i]);
    }
    EXPECT_EQ(words.size(), 9u);
    EXPECT_EQ(reported[0], u"1 SAT saved OK");  // "TAS" is the last reversed word
}

TEST_F(WholeWordListCollocates, NothingIsSavedWithoutTexts) {
    auto ref = NewHolder();
    ref->fWLWords->AddWord(u"CAT", 2, 1);
    EXPECT_EQ(Run(*ref), 0);
    EXPECT_TRUE(SavedFiles().empty());
}

}  // namespace
}  // namespace cv
