// The ordered word tree as a counting engine uses it: each token is looked up
// (WhereIs) and, when missing, inserted where the look-up missed
// (Add_One_To_Nearest); a repeat only counts. Tokens are drawn from a
// vocabulary of a tenth as many words with a skewed (roughly Zipfian)
// frequency, so most tokens are repeats. "Walk" adds the in-order walk.
// Baseline: the same counting with std::map and the same comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "corpus/results/General_Trees.h"

using namespace cv;

namespace {

struct Word {
    std::u16string text;
    int32_t freq = 0;
};

int32_t CompareWords(const void* a, const void* b) {
    return static_cast<const Word*>(a)->text.compare(static_cast<const Word*>(b)->text);
}

struct Tokens {
    std::vector<Word> vocabulary;
    std::vector<uint32_t> stream;  // indexes into the vocabulary
};

const Tokens& MakeTokens(int64_t n) {
    static std::map<int64_t, Tokens> made;
    auto [it, fresh] = made.try_emplace(n);
    if (!fresh) return it->second;
    Tokens& t = it->second;
    const size_t types = static_cast<size_t>(n / 10);
    uint64_t s = 0x9E3779B97F4A7C15ull;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    t.vocabulary.resize(types);
    for (auto& w : t.vocabulary) {
        const size_t len = 3 + next() % 8;
        for (size_t i = 0; i < len; ++i) w.text.push_back(static_cast<char16_t>(u'a' + next() % 26));
    }
    t.stream.resize(static_cast<size_t>(n));
    for (auto& tok : t.stream) {
        // the minimum of two draws skews towards low indexes
        const uint64_t a = next() % types, b = next() % types;
        tok = static_cast<uint32_t>(a < b ? a : b);
    }
    return t;
}

void CountWithTree(benchmark::State& state, bool walk) {
    const Tokens& t = MakeTokens(state.range(0));
    std::vector<Word> words;
    for (auto _ : state) {
        state.PauseTiming();
        words = t.vocabulary;  // fresh counts, copied outside the timing
        state.ResumeTiming();
        TGeneral_Tree tree(CompareWords);
        int64_t total = 0;
        tree.DoFoundMatchFunction = [](anything_ptr& p) { ++static_cast<Word*>(p->this_)->freq; };
        for (uint32_t tok : t.stream) {
            Word* w = &words[tok];
            if (anything_ptr p = tree.WhereIs(w)) {
                ++static_cast<Word*>(p->this_)->freq;
            } else {
                anything a;
                a.this_ = w;
                tree.Add_One_To_Nearest(a);
                w->freq = 1;
            }
        }
        if (walk) tree.Traverse([&](anything_ptr& p) { total += static_cast<Word*>(p->this_)->freq; });
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeCount(benchmark::State& state) { CountWithTree(state, false); }
void BM_TreeCountAndWalk(benchmark::State& state) { CountWithTree(state, true); }

void BM_TreeInsertSorted(benchmark::State& state) {
    // Every token a new word arriving in descending order (the case that
    // defeats an unbalanced tree).
    const int64_t n = state.range(0);
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) values[static_cast<size_t>(i)] = static_cast<int32_t>(n - i);
    for (auto _ : state) {
        TGeneral_Tree tree([](const void* a, const void* b) {
            const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        });
        for (auto& v : values) {
            anything a;
            a.this_ = &v;
            tree.Add_One(a);
        }
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdMapCount(benchmark::State& state) {
    const Tokens& t = MakeTokens(state.range(0));
    struct Less {
        bool operator()(const Word* a, const Word* b) const { return CompareWords(a, b) < 0; }
    };
    std::vector<Word> words;
    for (auto _ : state) {
        state.PauseTiming();
        words = t.vocabulary;
        state.ResumeTiming();
        std::map<const Word*, int32_t, Less> counts;
        for (uint32_t tok : t.stream) ++counts[&words[tok]];
        benchmark::DoNotOptimize(counts.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_TreeCount)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeCountAndWalk)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapCount)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeInsertSorted)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
