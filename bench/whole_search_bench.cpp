// Searching a whole text file for one word as a corpus run does: the file
// read through the text-file reader, decoded to UTF-16, its kinds computed
// by the search engine and every whole-word, case-insensitive hit counted.
//
//   whole_search_bench --once <file> <word>
//       One search in a fresh process; prints the number of hits.
//       bench/whole_search.sh times it against ripgrep.
//   whole_search_bench [benchmark flags]
//       The warm chain: the same steps, the reader's and the engine's
//       buffers reused from search to search, over the files that
//       bench/make_bible_corpus.sh makes (folder CV_BIBLE_DIR, default
//       /tmp/cv_bible); and the search alone, over text and kinds in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils.h"
#include "runtime/records/wdef.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_parsing.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kEnUS = 0x0409;

cv::TSearch_word_format_rec Word(std::u16string typed) {
    cv::TSearch_word_format_rec rec;
    cv::Parsed_SearchWord(cv::TIgnore_tag_type{}, typed, rec);
    return rec;
}

// The chain's buffers and engine, kept from search to search.
class Chain {
public:
    // Reads and decodes the file, computes its kinds.
    void Load(const std::u16string& file) {
        cv::ReadUndeclaredTextFile(file, text_, bytes_, 1252);
        engine_.PrepareForDadezidancing(
            file, text_.data(), nullptr, nullptr, static_cast<int32_t>(bytes_.size()),
            static_cast<int32_t>(text_.size()), 0, false,
            [this](cv::TSearchAndDoEngine*, const cv::TSearchFound_Rec&) {
                ++hits_;
                return true;
            },
            nullptr);
    }
    // The hits of the word in the text loaded.
    int64_t Hits(cv::TSearch_word_format_rec& rec) {
        hits_ = 0;
        cv::Global_LowestJumpTo = 0;
        engine_.SearchAndDo(&rec);
        return hits_;
    }

private:
    cv::TFileBytes bytes_;
    std::u16string text_;
    cv::TSearchAndDoEngine engine_{true, true, kEnUS};
    int64_t hits_ = 0;
};

fs::path BibleDir() {
    const char* dir = std::getenv("CV_BIBLE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path("/tmp/cv_bible");
}

const char* const kFiles[] = {"kjv25_utf8.txt", "kjv25_utf16le.txt"};
const char16_t* const kWords[] = {u"the", u"firmament"};

void Label(benchmark::State& state, int64_t hits) {
    state.counters["hits"] = static_cast<double>(hits);
    state.SetLabel(std::string(kFiles[state.range(0)]) + " " +
                   (state.range(1) == 0 ? "the" : "firmament"));
}

bool HaveFile(benchmark::State& state, const fs::path& file) {
    if (fs::exists(file)) return true;
    state.SkipWithError("no test text: run bench/make_bible_corpus.sh");
    return false;
}

// Read, decode, kinds and search, buffers reused.
void BM_WarmChain(benchmark::State& state) {
    const fs::path file = BibleDir() / kFiles[state.range(0)];
    if (!HaveFile(state, file)) return;
    const std::u16string name = cv::FromPath(file);
    cv::TSearch_word_format_rec rec = Word(kWords[state.range(1)]);
    Chain chain;
    chain.Load(name);
    int64_t hits = 0;
    for (auto _ : state) {
        chain.Load(name);
        hits = chain.Hits(rec);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    Label(state, hits);
}
BENCHMARK(BM_WarmChain)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The search alone: text and kinds in memory.
void BM_SearchOnly(benchmark::State& state) {
    const fs::path file = BibleDir() / kFiles[state.range(0)];
    if (!HaveFile(state, file)) return;
    cv::TSearch_word_format_rec rec = Word(kWords[state.range(1)]);
    Chain chain;
    chain.Load(cv::FromPath(file));
    int64_t hits = 0;
    for (auto _ : state) hits = chain.Hits(rec);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    Label(state, hits);
}
BENCHMARK(BM_SearchOnly)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        // CV_BENCH_PHASES=1: the time of the load and of the search on stderr.
        const bool phases = std::getenv("CV_BENCH_PHASES") != nullptr;
        using Clock = std::chrono::steady_clock;
        const auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        cv::TSearch_word_format_rec rec = Word(cv::AnsiToString(argv[3], cv::CP_UTF8));
        Chain chain;
        const auto t0 = Clock::now();
        chain.Load(cv::FromPath(fs::path(argv[2])));
        const auto t1 = Clock::now();
        const int64_t hits = chain.Hits(rec);
        const auto t2 = Clock::now();
        std::printf("%lld\n", static_cast<long long>(hits));
        if (phases) std::fprintf(stderr, "load %.0f ms, search %.0f ms\n", ms(t0, t1), ms(t1, t2));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
