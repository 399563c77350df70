// Finding and cleaning over 100 MB of running text, 8-bit and UTF-16.
// The sought texts are absent, so every routine walks the whole buffer; one
// starts with a rare unit, one with a unit that begins many words.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/bare_assemb.h"

namespace {

// 100 << 20 is 104,857,600 bytes, the length of the 8-bit text; the UTF-16 text takes half as many
// units, so it fills the same number of bytes.
constexpr size_t kBytes = 100u << 20;

// Words without a 'q' or 'z', some capitalised, a few double spaces and line ends.
const std::string& Text8() {
    // The text is built once, on the first call, and every benchmark reuses it; each benchmark
    // calls this before its loop, so building the text is never timed.
    static const std::string text = [] {
        const char* words[] = {"the", "of", "and", "to", "in", "that", "it", "was", "he", "for",
                               "on", "are", "as", "with", "his", "they", "at", "be", "this",
                               "from", "have", "or", "by", "one", "had", "not", "but", "what",
                               "all", "were", "when", "we", "there", "can", "an", "your", "which",
                               "their", "said", "if", "do", "will", "each", "about", "how", "up",
                               "out", "them", "then", "she", "many", "some", "so", "these", "would",
                               "other", "into", "has", "more", "her", "two", "like", "him", "see",
                               "time", "could", "no", "make", "than", "first", "been", "its",
                               "who", "now", "people", "my", "made", "over", "did", "down", "only",
                               "way", "find", "use", "may", "water", "long", "little", "very",
                               "after", "words", "called", "just", "where", "most", "know"};
        // A fixed seed gives the same text on every run, so timings compare across runs.
        std::mt19937 rng(7);
        std::string s;
        // The loop may pass kBytes by one word and separator, at most 8 bytes ("people" plus a
        // CRLF or two spaces), before the resize below.
        s.reserve(kBytes + 16);
        while (s.size() < kBytes) {
            std::string w = words[rng() % std::size(words)];
            // About one word in eight is capitalised: every word is lowercase ASCII, and
            // subtracting 32 gives the uppercase letter, e.g. 't' (116) becomes 'T' (84).
            if (rng() % 8 == 0) w[0] = static_cast<char>(w[0] - 32);
            s += w;
            // r runs from 0 to 63, so 1 separator in 64 is CRLF, 1 in 64 is a double space, and
            // the rest are single spaces.
            const unsigned r = rng() % 64;
            s += r == 0 ? "\r\n" : r == 1 ? "  " : " ";
        }
        // This trims the overshoot, so the last word may be cut short.
        s.resize(kBytes);
        return s;
    }();
    return text;
}

const std::u16string& Text16() {
    static const std::u16string text = [] {
        const std::string& s = Text8();
        // Each ASCII byte is widened to one char16_t with the same value; the first kBytes / 2
        // bytes give 52,428,800 units, or kBytes bytes.
        return std::u16string(s.begin(), s.begin() + kBytes / 2);
    }();
    return text;
}

const auto* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

void Report(benchmark::State& state, size_t bytes) {
    // Bytes per iteration times the iteration count lets the library report throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_FastStrPos(benchmark::State& state, const char* sub) {
    const std::string& t = Text8();
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::FastStrPos(Bytes(t.data()), Bytes(sub), static_cast<int32_t>(t.size())));
    Report(state, t.size());
}
// '<' never occurs in the text, so the first unit rarely matches; 't' begins "the", "to", "that"
// and others, so "the quay" finds many candidates. Neither text is present, because no word has a
// 'q'.
BENCHMARK_CAPTURE(BM_FastStrPos, rare_first, "<quay>")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastStrPos, common_first, "the quay")->Unit(benchmark::kMillisecond);

void BM_FastStrPosW(benchmark::State& state, const char16_t* sub) {
    const std::u16string& t = Text16();
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::FastStrPosW(t.data(), sub, static_cast<int32_t>(t.size())));
    // Each UTF-16 unit is 2 bytes.
    Report(state, t.size() * 2);
}
BENCHMARK_CAPTURE(BM_FastStrPosW, rare_first, u"<quay>")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastStrPosW, common_first, u"the quay")->Unit(benchmark::kMillisecond);

// The upper and lower forms are passed separately; a unit matches when it equals either form at
// that position.
void BM_FastStrIPos(benchmark::State& state, const char* up, const char* lo) {
    const std::string& t = Text8();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cv::FastStrIPos(Bytes(t.data()), Bytes(up), Bytes(lo), static_cast<int32_t>(t.size())));
    Report(state, t.size());
}
BENCHMARK_CAPTURE(BM_FastStrIPos, common_first, "THE QUAY", "the quay")->Unit(benchmark::kMillisecond);
// A single unit that never occurs, so every unit of the buffer is checked.
BENCHMARK_CAPTURE(BM_FastStrIPos, one_unit, "Q", "q")->Unit(benchmark::kMillisecond);

void BM_FastStrIPosW(benchmark::State& state, const char16_t* up, const char16_t* lo) {
    const std::u16string& t = Text16();
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::FastStrIPosW(t.data(), up, lo, static_cast<int32_t>(t.size())));
    Report(state, t.size() * 2);
}
BENCHMARK_CAPTURE(BM_FastStrIPosW, common_first, u"THE QUAY", u"the quay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastStrIPosW, one_unit, u"Q", u"q")->Unit(benchmark::kMillisecond);

// A plain unit-by-unit search, for comparison.
void BM_PlainStrIPosW(benchmark::State& state) {
    const std::u16string& t = Text16();
    const char16_t up[] = u"THE QUAY", lo[] = u"the quay";
    const size_t m = 8;
    for (auto _ : state) {
        const char16_t* hit = nullptr;
        // Because the text is absent, every start position is tried, and the inner loop stops at
        // the first mismatch.
        for (size_t i = 0; i + m <= t.size() && !hit; ++i) {
            size_t k = 0;
            while (k < m && (t[i + k] == up[k] || t[i + k] == lo[k])) ++k;
            if (k == m) hit = t.data() + i;
        }
        benchmark::DoNotOptimize(hit);
    }
    Report(state, t.size() * 2);
}
BENCHMARK(BM_PlainStrIPosW)->Unit(benchmark::kMillisecond);

void BM_FastStrScanW(benchmark::State& state) {
    const std::u16string& t = Text16();
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::FastStrScanW(t.data(), u'\x01', static_cast<int32_t>(t.size())));
    Report(state, t.size() * 2);
}
BENCHMARK(BM_FastStrScanW)->Unit(benchmark::kMillisecond);

void BM_ReplaceControlCharsBySpaceW(benchmark::State& state) {
    // This is a copy because the routine writes into the buffer; after the first pass, each
    // iteration runs over the result of the one before.
    std::u16string t = Text16();
    for (auto _ : state) {
        cv::ReplaceControlCharsBySpaceW(t.data(), static_cast<int32_t>(t.size()));
        benchmark::ClobberMemory();
    }
    Report(state, t.size() * 2);
}
BENCHMARK(BM_ReplaceControlCharsBySpaceW)->Unit(benchmark::kMillisecond);

// The compacting routines change their buffer: each pass starts from a fresh copy.
void BM_RemoveRedundantSpaceW(benchmark::State& state) {
    const std::u16string& source = Text16();
    std::u16string t;
    for (auto _ : state) {
        // The 100 MB copy that restores the buffer is left out of the timing.
        state.PauseTiming();
        t = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(cv::RemoveRedundantSpaceW(t.data(), static_cast<int32_t>(t.size())));
    }
    Report(state, source.size() * 2);
}
BENCHMARK(BM_RemoveRedundantSpaceW)->Unit(benchmark::kMillisecond);

void BM_CutDoubleCRLFsW(benchmark::State& state) {
    const std::u16string& source = Text16();
    std::u16string t;
    for (auto _ : state) {
        state.PauseTiming();
        t = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(cv::CutDoubleCRLFsW(t.data(), static_cast<int32_t>(t.size())));
    }
    Report(state, source.size() * 2);
}
BENCHMARK(BM_CutDoubleCRLFsW)->Unit(benchmark::kMillisecond);

void BM_RemoveCharA(benchmark::State& state) {
    const std::string& source = Text8();
    std::string t;
    for (auto _ : state) {
        state.PauseTiming();
        t = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            cv::RemoveCharA(reinterpret_cast<uint8_t*>(t.data()), '\r', static_cast<int32_t>(t.size())));
    }
    Report(state, source.size());
}
BENCHMARK(BM_RemoveCharA)->Unit(benchmark::kMillisecond);

}  // namespace
