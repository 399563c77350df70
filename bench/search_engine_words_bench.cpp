// Cost of a search word's set-up in the search engine on 8-bit text: many
// words, each searched once in each of many short chunks (code page 1252),
// as a concordance over many small texts runs them. Reported per search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/search/search_engines.h"
#include "runtime/search/search_parsing.h"

namespace {

constexpr uint32_t kEnUS = 0x0409;  // code page 1252
constexpr int kWords = 200;
constexpr int kChunks = 50;

void BM_EightBitWordsOverShortChunks(benchmark::State& s) {
    std::vector<cv::TSearch_word_format_rec> words(kWords);
    for (int i = 0; i < kWords; ++i) {
        std::u16string typed = u"w\u00e9rd" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                               std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
        cv::Parsed_SearchWord(cv::TIgnore_tag_type{}, typed, words[static_cast<size_t>(i)]);
    }
    std::string chunk;
    while (chunk.size() < 256) chunk += "the w\xE9rdab and w\xE9rdcd of ";
    cv::TSearchAndDoEngine engine(false, true, kEnUS);
    int64_t hits = 0;
    auto found = [&hits](cv::TSearchAndDoEngine*, const cv::TSearchFound_Rec&) {
        ++hits;
        return true;
    };
    for (auto _ : s) {
        for (int c = 0; c < kChunks; ++c) {
            engine.PrepareFirst(chunk.c_str(), 0, 0, found, nullptr);
            for (auto& w : words) engine.SearchAndDo(&w);
        }
    }
    benchmark::DoNotOptimize(hits);
    s.SetItemsProcessed(s.iterations() * kChunks * kWords);
}

}  // namespace

BENCHMARK(BM_EightBitWordsOverShortChunks)->Unit(benchmark::kMillisecond);
