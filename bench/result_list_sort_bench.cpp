// Sorting a result list of one million rows on three levels: a word (locale
// order), a frequency (descending) and a dispersion. "Keyed" levels are
// ordered by keys computed once per row (collation keys for the word);
// "comparers" calls the level comparers in every comparison (the word still
// keyed, as collating in every comparison would take many seconds). Each
// iteration starts from the same shuffled order; the reshuffle is not timed.
//
// "FrequencyLevel" sorts the rows on the frequency alone (descending), its ties
// left as they come or, "TiesByWord", put in the order of their words.
// "OneWordLevel" sorts the same rows on the word alone; its baselines key the
// same words with ucol_getSortKey under the collator the list uses (en-US,
// tertiary strength, normalisation on) and sort them with std::sort, the words
// either in a vector of their own ("IcuKeysAndStdSort") or read from the
// shuffled rows ("IcuKeysOfRowWordsAndStdSort"), as the list sort reads them.
#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "runtime/lists/Useful_Classes.h"

using namespace cv;

namespace {

constexpr int kRows = 1'000'000;

class SortRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    std::u16string word;
    int32_t freq = 0;
    float dispersion = 0;
    std::u16string MainWordOnly(bool) override { return word; }
};

class SortList : public TCVBaseDataClass {
public:
    SortList()
        : TCVBaseDataClass(nullptr, EntriesClassOf<SortRow>, grid_alph_order, lt_word_list, true, 1252, 0x0409, 0) {}

    static SortRow* R(TCVBaseListObject* r) { return static_cast<SortRow*>(r); }
    int32_t Word(TCVBaseListObject* a, TCVBaseListObject* b) {
        return comparefunct(fLCID, R(a)->word.c_str(), R(b)->word.c_str());
    }
    int32_t Freq(TCVBaseListObject* a, TCVBaseListObject* b) { return CompareLongints(R(a)->freq, R(b)->freq); }
    int32_t Disp(TCVBaseListObject* a, TCVBaseListObject* b) {
        return CompareSingles(R(a)->dispersion, R(b)->dispersion);
    }

    bool numbers_keyed = true;
    bool word_only = false;
    bool ties_by_word = false;
    bool SortTiesByWord() override { return ties_by_word; }
    TSortKeyKind SortKeyKind(TSortLevel level) override {
        if (level == second_sort || word_only) return sk_collated_text;
        return numbers_keyed ? sk_number : sk_comparer;
    }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override {
        switch (level) {
            case main_sort:
                if (word_only)
                    key.text = R(row)->word;
                else
                    key.number = R(row)->freq;
                break;
            case second_sort: key.text = R(row)->word; break;
            default: key.number = R(row)->dispersion; break;
        }
    }
};

// The word of row i: 200,000 distinct words of five letters, some accented.
std::u16string WordOf(std::mt19937& gen) {
    const uint32_t w = gen() % 200000;
    return u"w" + std::u16string(1, char16_t(u'a' + w % 26)) + std::u16string(1, char16_t(u'A' + (w / 26) % 26)) +
           std::u16string(1, char16_t(0xE0 + (w / 676) % 26)) + std::u16string(1, char16_t(u'a' + w / 17576));
}

void Setup(SortList& list) {
    std::mt19937 gen(42);
    list.SetDataCapacity(kRows);
    for (int i = 0; i < kRows; ++i) {
        auto* row = static_cast<SortRow*>(list.EntriesClass()(&list, true));
        row->word = WordOf(gen);
        row->freq = static_cast<int32_t>(gen() % 1000);
        row->dispersion = static_cast<float>(gen() % 100) / 100.0f;
        list.Add(row);
    }
    list.Set1Sort(main_sort, 2);
    list.CVSortSettings.mainsorts[main_sort] = static_cast<TCVBaseListSortCompare>(&SortList::Freq);
    list.Set1Sort(second_sort, 1);
    list.CVSortSettings.mainsorts[second_sort] = static_cast<TCVBaseListSortCompare>(&SortList::Word);
    list.Set1Sort(third_sort, 3);
    list.CVSortSettings.mainsorts[third_sort] = static_cast<TCVBaseListSortCompare>(&SortList::Disp);
    list.SetSortLevelAscending(main_sort, false);
    list.SetSortLevelAscending(second_sort, true);
    list.SetSortLevelAscending(third_sort, true);
}

enum class TLevels { three, word_only, frequency_only, frequency_then_words };

// word_only: one level, the word, ascending; frequency_only: one level, the
// frequency, descending, its ties (about 1,000 rows each) left as they come or
// put in the order of their words.
void Run(benchmark::State& state, bool numbers_keyed, TLevels levels = TLevels::three) {
    auto list = CreateList<SortList>();
    Setup(*list);
    list->numbers_keyed = numbers_keyed;
    if (levels == TLevels::word_only) {
        list->word_only = true;
        list->Set1Sort(main_sort, 1);
        list->CVSortSettings.mainsorts[main_sort] = static_cast<TCVBaseListSortCompare>(&SortList::Word);
        list->SetSortLevelAscending(main_sort, true);
    } else if (levels != TLevels::three) {
        list->Set1Sort(main_sort, 2);
        list->CVSortSettings.mainsorts[main_sort] = static_cast<TCVBaseListSortCompare>(&SortList::Freq);
        list->ties_by_word = levels == TLevels::frequency_then_words;
    }
    std::mt19937 gen(7);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(list->CurrentList.get(), list->CurrentList.get() + list->Count(), gen);
        state.ResumeTiming();
        list->DoASort(-1, 0, list->Count() - 1, false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortMillionThreeLevelsKeyed(benchmark::State& state) { Run(state, true); }
void BM_SortMillionThreeLevelsComparers(benchmark::State& state) { Run(state, false); }
void BM_SortMillionOneWordLevel(benchmark::State& state) { Run(state, true, TLevels::word_only); }
void BM_SortMillionFrequencyLevel(benchmark::State& state) { Run(state, true, TLevels::frequency_only); }
void BM_SortMillionFrequencyLevelTiesByWord(benchmark::State& state) {
    Run(state, true, TLevels::frequency_then_words);
}

// ICU keys of the words plus std::sort of the keys. rows false: the words are
// a vector of their own, shuffled in place (contiguous); rows true: the words
// are read from the list's rows in their shuffled order, where the list sort
// reads them.
void IcuKeysAndStdSort(benchmark::State& state, bool rows) {
    auto list = CreateList<SortList>();
    Setup(*list);
    std::vector<std::u16string> words;
    if (!rows) {
        words.reserve(kRows);
        for (int32_t i = 0; i < list->Count(); ++i) words.push_back(SortList::R(list->GetADataEntry(i))->word);
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en_US", &status);
    ucol_setStrength(collator, UCOL_TERTIARY);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("no collator");
        return;
    }
    std::mt19937 gen(7);
    std::string bytes;
    std::vector<size_t> offsets;
    std::vector<uint32_t> order(kRows);
    uint8_t buffer[256];
    auto key = [&](const std::u16string& w) {
        const int32_t n = ucol_getSortKey(collator, w.data(), static_cast<int32_t>(w.size()), buffer,
                                          static_cast<int32_t>(sizeof buffer));
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        offsets.push_back(bytes.size());
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (rows)
            std::shuffle(list->CurrentList.get(), list->CurrentList.get() + list->Count(), gen);
        else
            std::shuffle(words.begin(), words.end(), gen);
        bytes.clear();
        offsets.assign(1, 0);
        state.ResumeTiming();
        if (rows)
            for (int32_t i = 0; i < list->Count(); ++i) key(SortList::R(list->GetADataEntry(i))->word);
        else
            for (const std::u16string& w : words) key(w);
        std::iota(order.begin(), order.end(), 0u);
        const std::string_view all(bytes);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return all.substr(offsets[a], offsets[a + 1] - offsets[a]) <
                   all.substr(offsets[b], offsets[b + 1] - offsets[b]);
        });
        benchmark::DoNotOptimize(order.data());
    }
    ucol_close(collator);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortMillionIcuKeysAndStdSort(benchmark::State& state) { IcuKeysAndStdSort(state, false); }
void BM_SortMillionIcuKeysOfRowWordsAndStdSort(benchmark::State& state) { IcuKeysAndStdSort(state, true); }

}  // namespace

BENCHMARK(BM_SortMillionThreeLevelsKeyed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionThreeLevelsComparers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionOneWordLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionFrequencyLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionFrequencyLevelTiesByWord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionIcuKeysAndStdSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionIcuKeysOfRowWordsAndStdSort)->Unit(benchmark::kMillisecond)->Iterations(3);
