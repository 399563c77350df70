// The keyness passes: study word lists of 100,000 and 200,000 types against
// reference word lists of 1,000,000 and 2,000,000 types, one pass and two.
// Both lists are in alphabetical order beforehand, as the computation brings
// them; the time is that of CompareWithReferenceWordlist (look-ups, the
// keyness statistics, the key-word rows, the trimming and the final sort).
// Items are the types of both lists.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "keywords/keyness_passes.h"

using namespace cv;

namespace {

std::u16string WordOf(uint32_t n) {
    // Distinct words of letters, some accented.
    std::u16string s;
    do {
        const uint32_t c = n % 30;
        s.push_back(c < 26 ? char16_t(u'a' + c) : char16_t(0xE0 + c));
        n /= 30;
    } while (n > 0);
    s.push_back(u'a' + static_cast<char16_t>(s.size() % 26));
    return s;
}

struct TLists {
    TCVListPtr<TCVWordList> study, reference;
};

TLists MakeLists(int32_t study_types, int32_t reference_types) {
    TLists l;
    std::mt19937 gen(35);
    l.reference = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
    l.study = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
    l.reference->SetDataCapacity(reference_types);
    l.study->SetDataCapacity(study_types);
    for (int32_t i = 0; i < reference_types; ++i)
        l.reference->AddWord(WordOf(static_cast<uint32_t>(i)), 1 + static_cast<int32_t>(gen() % 2000), 1);
    // Nine study words in ten are reference words too.
    for (int32_t i = 0; i < study_types; ++i) {
        const uint32_t n = i % 10 == 0 ? static_cast<uint32_t>(reference_types + i)
                                       : static_cast<uint32_t>(i) * (reference_types / study_types);
        l.study->AddWord(WordOf(n), 1 + static_cast<int32_t>(gen() % 200), 1);
    }
    l.reference->DoAlphabeticalAscendingSort();
    l.study->DoAlphabeticalAscendingSort();
    return l;
}

void BM_KeynessPasses(benchmark::State& state) {
    const auto study_types = static_cast<int32_t>(state.range(0));
    const auto reference_types = static_cast<int32_t>(state.range(1));
    const bool both = state.range(2) != 0;
    TLists l = MakeLists(study_types, reference_types);
    auto kws = CreateList<TKeyWordList>(nullptr, 1, true, 1252, 0x0409);
    CV_keywords_settings_type32& s = kws->Settings;
    s.min_LL_P_value = 0.000001f;
    s.min_freq = 3;
    s.max_wanted = 500;
    s.source_text_running_words[0] = study_types * 20;
    s.source_text_running_words[1] = reference_types * 20;
    s.handle_amount = both ? KW_each_word_in_both : KW_each_word_in_little;
    TKeynessCounters counters;
    for (auto _ : state) {
        state.PauseTiming();
        kws->ClearButNotGridHeadings();
        KeynessSide sides[2] = {{l.study.get(), nullptr, 1}, {l.reference.get(), nullptr, 0}};
        TKeynessRun run{*kws, counters};
        state.ResumeTiming();
        benchmark::DoNotOptimize(CompareWithReferenceWordlist(run, sides));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{study_types} + reference_types));
    state.counters["key_words"] = static_cast<double>(kws->n_actually_obtained);
}

BENCHMARK(BM_KeynessPasses)
    ->ArgNames({"study", "reference", "both"})
    ->Args({100'000, 1'000'000, 0})
    ->Args({200'000, 2'000'000, 0})
    ->Args({100'000, 1'000'000, 1})
    ->Args({200'000, 2'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
