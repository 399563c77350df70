// The light text analytics of the string toolkit on generated running text:
// repeated sentences of one text (every distinct sentence counted through the
// whole text, from an index of the text and, for comparison, by a plain
// search), simple word lists and bigram lists. Reported as bytes
// per second of the UTF-16 text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings/StretchIndex.h"
#include "runtime/strings/my_string_functions.h"

namespace {

// Sentences of 5 to 14 words from a small vocabulary, five to a paragraph,
// with a boiler-plate sentence now and then.
std::u16string RunningText(size_t units) {
    static const std::vector<std::u16string> words = {
        u"the", u"cat", u"sat", u"on", u"mat", u"and", u"dog", u"ran", u"far", u"away", u"from",
        u"house", u"of", u"old", u"man", u"who", u"lived", u"near", u"river", u"caf\u00E9", u"in",
        u"winter", u"it", u"was", u"cold", u"but", u"bright", u"with", u"snow", u"everywhere"};
    uint32_t seed = 2024;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::u16string text;
    text.reserve(units + 200);
    for (int sentence = 0; text.size() < units; ++sentence) {
        if (next() % 10 == 0) {
            text += u"All rights reserved.";
        } else {
            const uint32_t n = 5 + next() % 10;
            for (uint32_t w = 0; w < n; ++w) {
                std::u16string word = words[next() % words.size()];
                if (w == 0) word[0] = static_cast<char16_t>(word[0] - 32);
                text += word;
                text += w + 1 < n ? u" " : u".";
            }
        }
        text += sentence % 5 == 4 ? u"\r\n" : u" ";
    }
    text += u"\r\n";
    return text;
}

const std::u16string& Text() {
    static const std::u16string text = RunningText(size_t{256} * 1024);
    return text;
}

void SetBytes(benchmark::State& state, const std::u16string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size() * 2));
}

void BM_RepeatedSentences(benchmark::State& state) {
    const std::u16string& text = Text();
    for (auto _ : state) {
        cv::TRepeatedChunks chunks;
        chunks.SetSettings(false, 0, 2, 3, {}, {}, {});
        chunks.processing = true;
        benchmark::DoNotOptimize(chunks.AddedToRepeatedSentencesInTxt(0, text));
    }
    SetBytes(state, text);
}
BENCHMARK(BM_RepeatedSentences)->Unit(benchmark::kMillisecond);

// Counting 200 sentences of the text through the whole text: from the index
// of four-unit stretches (range 1, the index built each time) against a plain
// search (range 0).
void BM_SentenceCounting(benchmark::State& state) {
    const std::u16string& text = Text();
    const auto sentences = cv::SentencesExtractedFromParagraph(false, 3, text);
    std::vector<std::u16string> distinct;
    for (int32_t i = 0; i < sentences->Count() && distinct.size() < 200; ++i)
        distinct.push_back(sentences->Get(i));
    const bool indexed = state.range(0) != 0;
    for (auto _ : state) {
        int64_t total = 0;
        if (indexed) {
            const cv::TStretchIndex index(text);
            for (const std::u16string& s : distinct) total += index.CountOf(s);
        } else {
            for (const std::u16string& s : distinct) total += cv::TStretchIndex::PlainCount(text, s);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size() * 2 * distinct.size()));
}
BENCHMARK(BM_SentenceCounting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SimpleWordList(benchmark::State& state) {
    const std::u16string& text = Text();
    for (auto _ : state) benchmark::DoNotOptimize(cv::SimpleWordListOfTxt(text, 1, true));
    SetBytes(state, text);
}
BENCHMARK(BM_SimpleWordList)->Unit(benchmark::kMillisecond);

void BM_BigramList(benchmark::State& state) {
    const std::u16string& text = Text();
    for (auto _ : state) benchmark::DoNotOptimize(cv::SimpleNGramListOfTxt(text, 2, 100, true));
    SetBytes(state, text);
}
BENCHMARK(BM_BigramList)->Unit(benchmark::kMillisecond);

}  // namespace
