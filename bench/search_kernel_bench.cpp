// Throughput of the buffer search kernel: all hits of a word in a 10 MB text
// as the search engine finds them (one call per hit, going on one unit after
// each hit start), reported as bytes per second of the text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/CharTypes.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/search/search_parsing.h"

namespace {

constexpr size_t kUnits = size_t{10} * 1000 * 1000;

const std::u16string& Text() {
    static const std::u16string text = [] {
        const std::u16string sample =
            u"The quick brown fox jumps over the lazy dog; the dogs walk, 1,984 sidewalks.\r\n";
        std::u16string t;
        t.reserve(kUnits);
        while (t.size() + sample.size() <= kUnits) t += sample;
        t.resize(kUnits, u' ');
        return t;
    }();
    return text;
}

const std::vector<uint16_t>& Kinds() {
    static const std::vector<uint16_t> kinds = [] {
        const std::u16string& t = Text();
        std::vector<uint16_t> k(t.size() + 2, 0);
        cv::FillCharType1(t.data(), t.size(), k.data());
        return k;
    }();
    return kinds;
}

template <class Unit>
void Search(benchmark::State& state, const std::u16string& upper, const std::u16string& lower,
            const std::u16string& title, bool left, bool right) {
    const std::u16string& t16 = Text();
    const std::basic_string<Unit> text(t16.begin(), t16.end());
    const std::vector<uint16_t>& kinds = Kinds();
    const cv::TKernelWord word{upper, lower, title, static_cast<int32_t>(lower.size())};
    const cv::TKernelOptions options{false, left, right, false, false};
    const int32_t n = static_cast<int32_t>(text.size());
    for (auto _ : state) {
        cv::TSearchStatsRec stats;
        bool in_heading = false;
        int64_t hits = 0;
        int32_t pos = 0;
        while (pos < n) {
            int32_t hc = 0, ex = 0;
            const Unit* p = cv::NewFindWantedInBuffer<Unit>(
                text.data() + pos, n - pos, kinds.data() + pos, kinds.data(),
                kinds.data() + kinds.size() - 1, word, options, hc, ex, stats, in_heading, {});
            if (p == nullptr) break;
            ++hits;
            pos = static_cast<int32_t>(p - text.data()) + 1;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n *
                            static_cast<int64_t>(sizeof(Unit)));
}

void BM_PlainWordWide(benchmark::State& s) { Search<char16_t>(s, u"WALK", u"walk", u"Walk", true, true); }
void BM_PlainWordAnsi(benchmark::State& s) { Search<uint8_t>(s, u"WALK", u"walk", u"Walk", true, true); }
void BM_GapWordWide(benchmark::State& s) {
    const std::u16string w = std::u16string(u"d") + cv::kAnyCharsCode + u"s";
    Search<char16_t>(s, u"D" + w.substr(1, 1) + u"S", w, u"D" + w.substr(1), true, true);
}
void BM_NumberWide(benchmark::State& s) {
    const std::u16string w(1, cv::kNumberCode);
    Search<char16_t>(s, w, w, w, true, true);
}

BENCHMARK(BM_PlainWordWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWordAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapWordWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberWide)->Unit(benchmark::kMillisecond);

}  // namespace
