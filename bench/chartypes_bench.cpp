// Character kinds of a 100 MB UTF-16 text and of a 2 M unit English chunk
// (MB/s of UTF-16 input), and case mapping of the 100 MB text.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/CaseMapping.h"
#include "platform/win/CharTypes.h"

namespace {

constexpr size_t kTextBytes = 100u << 20;

// A text of words from a pool, separated by spaces and punctuation; the same
// text on every run.
std::u16string MakeText(const std::vector<std::u16string>& words, size_t units) {
    std::u16string text;
    text.reserve(units + 64);
    uint32_t state = 12345;
    while (text.size() < units) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % words.size()];
        text += ((state >> 8) % 11 == 0) ? u", " : u" ";
    }
    text.resize(units);
    return text;
}

const std::u16string& MixedText() {
    // Mostly Western words, some Greek, Cyrillic and CJK, a supplementary
    // character now and then.
    static const std::u16string text = MakeText(
        {u"The", u"corpus", u"analysis", u"d\u00E9j\u00E0", u"na\u00EFve", u"Stra\u00DFe",
         u"words", u"2024", u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"\u0441\u043B\u043E\u0432\u043E",
         u"\u65E5\u672C\u8A9E", u"(note)", u"end.", u"x\xD835\xDC00y"},
        kTextBytes / 2);
    return text;
}

const std::u16string& DenseSupplementaryText() {
    // Every other character beyond the BMP: the surrogate fix-up on every block.
    static const std::u16string text =
        MakeText({u"\xD801\xDC00\xD801\xDC28", u"\xD835\xDC00", u"\xD83D\xDE00!", u"ab"},
                 kTextBytes / 2);
    return text;
}

const std::u16string& AsciiChunkText() {
    // English prose as a text reader's chunk holds it (2 M units, in cache).
    static const std::u16string text =
        MakeText({u"And", u"the", u"earth", u"was", u"without", u"form,", u"void;", u"and",
                  u"darkness", u"upon", u"face", u"of", u"deep.", u"Gen 1:2", u"\r\n"},
                 size_t{2} << 20);
    return text;
}

// The kinds of a copy of a text: FillCharType1; in one pass with zeros made
// spaces; and that the reference way (the zeros replaced, then the kinds).
using TKindsFill = void (*)(std::u16string& text, uint16_t* kinds);
void Kinds(std::u16string& text, uint16_t* kinds) { cv::FillCharType1(text.data(), text.size(), kinds); }
void KindsClearingNuls(std::u16string& text, uint16_t* kinds) {
    cv::FillCharType1ClearingNuls(text.data(), text.size(), kinds);
}
void NulsReplacedThenKinds(std::u16string& text, uint16_t* kinds) {
    std::replace(text.begin(), text.end(), u'\0', u' ');
    cv::FillCharType1(text.data(), text.size(), kinds);
}

void BM_Kinds(benchmark::State& state, TKindsFill fill, const std::u16string& (*text_of)()) {
    std::u16string text = text_of();
    std::vector<uint16_t> kinds(text.size());
    for (auto _ : state) {
        fill(text, kinds.data());
        benchmark::DoNotOptimize(kinds.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK_CAPTURE(BM_Kinds, FillCharType1_mixed, Kinds, MixedText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, FillCharType1_ascii_chunk, Kinds, AsciiChunkText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, FillCharType1_dense_supplementary, Kinds, DenseSupplementaryText)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, ClearingNuls_mixed, KindsClearingNuls, MixedText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, ClearingNuls_ascii_chunk, KindsClearingNuls, AsciiChunkText)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, NulsReplacedThenKinds_mixed, NulsReplacedThenKinds, MixedText)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kinds, NulsReplacedThenKinds_ascii_chunk, NulsReplacedThenKinds, AsciiChunkText)
    ->Unit(benchmark::kMillisecond);

void BM_GetStringTypeW(benchmark::State& state) {
    const std::u16string& text = MixedText();
    std::vector<uint16_t> kinds(text.size());
    const cv::DWORD info_type = static_cast<cv::DWORD>(state.range(0));
    for (auto _ : state) {
        cv::GetStringTypeW(info_type, text.data(), static_cast<int32_t>(text.size()),
                           kinds.data());
        benchmark::DoNotOptimize(kinds.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_GetStringTypeW)->Arg(cv::CT_CTYPE1)->Arg(cv::CT_CTYPE3)->Unit(benchmark::kMillisecond);

void BM_LowerCase(benchmark::State& state) {
    const std::u16string& text = MixedText();
    std::u16string out(text.size(), u'\0');
    const cv::LCID locale = static_cast<cv::LCID>(state.range(0));
    for (auto _ : state) {
        cv::LCMapStringW(locale, cv::LCMAP_LOWERCASE, text.data(),
                         static_cast<int32_t>(text.size()), out.data(),
                         static_cast<int32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_LowerCase)->Arg(0x0409)->Arg(0x041F)->Unit(benchmark::kMillisecond);

void BM_UpperCaseInPlace(benchmark::State& state) {
    std::u16string text = MixedText();
    for (auto _ : state) {
        cv::CharUpperBuffW(text.data(), static_cast<uint32_t>(text.size()), 0x0409);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_UpperCaseInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
