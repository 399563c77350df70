// Searching a whole text file for one word as a corpus run does: the file
// read as the text reader reads it, in chunks of 2 MB each cut back at its
// last break (so that no word spans two chunks), every chunk decoded to
// UTF-16, its kinds computed by the search engine and every whole-word,
// case-insensitive hit counted.
//
//   whole_search_bench --once <file> <word>
//       One search in a fresh process; prints the number of hits.
//       bench/whole_search.sh times it against ripgrep. CV_BENCH_PHASES=1
//       prints the time of each phase (read, decode, kinds, search) on
//       stderr; CV_BENCH_WHOLE=1 reads and searches the file whole instead;
//       CV_BENCH_CHUNK_KB=n reads chunks of n KB instead of 2 MB.
//   whole_search_bench [benchmark flags]
//       The warm chain: the same steps, the chunk's and the engine's buffers
//       reused from chunk to chunk and search to search, over the files that
//       bench/make_bible_corpus.sh makes (folder CV_BIBLE_DIR, default
//       /tmp/cv_bible); the same with the file read whole; and the search
//       alone, over the whole text and its kinds in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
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

using Clock = std::chrono::steady_clock;

// Milliseconds spent in each phase of the chunked chain.
struct Phases {
    double read = 0, decode = 0, kinds = 0, search = 0;
};

// Adds the time since `from` to `into` and answers now.
Clock::time_point Lap(Clock::time_point from, double& into) {
    const auto now = Clock::now();
    into += std::chrono::duration<double, std::milli>(now - from).count();
    return now;
}

// The chain as the text reader runs it: chunks of 2 MB, each cut back to the
// last unit of code 31 or less within its last 10000 units (else of code 32
// or less; else not cut), the next chunk starting at that break. The
// encoding is found on the first chunk. Buffers are kept from chunk to
// chunk and from file to file.
class ChunkChain {
public:
    static constexpr int64_t kBreakReach = 10000;

    // chunk_bytes: the reader's 2 MB, or another size to compare with.
    explicit ChunkChain(int64_t chunk_bytes = 2097152) : chunk_bytes_(chunk_bytes) {}

    int64_t Hits(const std::u16string& file, cv::TSearch_word_format_rec& rec,
                 Phases* phases = nullptr) {
        Phases unused;
        Phases& ph = phases != nullptr ? *phases : unused;
        cv::TFileStream stream(file, cv::fmOpenRead | cv::fmShareDenyNone);
        const int64_t size = stream.Size();
        bytes_.resize(static_cast<size_t>(std::min(size, chunk_bytes_)));
        int64_t hits = 0;
        cv::TTextDecoding decoding;
        bool wide = false;
        for (int64_t start = 0; start < size;) {
            auto t = Clock::now();
            stream.SetPosition(start);
            const int64_t got = stream.Read(bytes_.data(), std::min(chunk_bytes_, size - start));
            if (got <= 0) break;
            if (start == 0) wide = cv::StringIsInUnicode(bytes_.data(), got);
            const int64_t keep = start + got < size ? CutAtBreak(got, wide) : got;
            t = Lap(t, ph.read);
            if (start == 0)
                decoding = cv::DecodeUndeclaredText(bytes_.data(), keep, 1252, text_);
            else
                cv::DecodeTextPiece(bytes_.data(), keep, decoding, text_);
            t = Lap(t, ph.decode);
            engine_.PrepareForDadezidancing(
                file, text_.data(), nullptr, nullptr, static_cast<int32_t>(size),
                static_cast<int32_t>(text_.size()), static_cast<int32_t>(start), false,
                [&hits](cv::TSearchAndDoEngine*, const cv::TSearchFound_Rec&) {
                    ++hits;
                    return true;
                },
                nullptr);
            t = Lap(t, ph.kinds);
            cv::Global_LowestJumpTo = 0;
            engine_.SearchAndDo(&rec);
            Lap(t, ph.search);
            start += keep;
        }
        return hits;
    }

private:
    // The bytes of the chunk's got bytes that stay in it.
    int64_t CutAtBreak(int64_t got, bool wide) const {
        const int64_t unit = wide ? 2 : 1;
        const int64_t units = got / unit;
        auto code = [&](int64_t u) -> unsigned {
            return wide ? static_cast<unsigned>(bytes_[2 * u] | (bytes_[2 * u + 1] << 8))
                        : bytes_[u];
        };
        for (const unsigned highest : {31u, 32u}) {
            for (int64_t d = 1; d < kBreakReach && d <= units; ++d)
                if (code(units - d) <= highest) return (units - d) * unit;
        }
        // No break near the end: cut whole characters.
        int64_t end = units;
        if (wide) {
            if (end > 0 && (code(end - 1) & 0xFC00) == 0xD800) --end;
        } else {
            while (end > 0 && units - end < 3 && (code(end - 1) & 0xC0) == 0x80) --end;
            if (end > 0 && code(end - 1) >= 0xC0) --end;
        }
        return end > 0 ? end * unit : got;
    }

    int64_t chunk_bytes_;
    cv::TFileBytes bytes_;
    std::u16string text_;
    cv::TSearchAndDoEngine engine_{true, true, kEnUS};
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

// Read, decode, kinds and search chunk by chunk, buffers reused.
void BM_WarmChain(benchmark::State& state) {
    const fs::path file = BibleDir() / kFiles[state.range(0)];
    if (!HaveFile(state, file)) return;
    const std::u16string name = cv::FromPath(file);
    cv::TSearch_word_format_rec rec = Word(kWords[state.range(1)]);
    ChunkChain chain;
    int64_t hits = chain.Hits(name, rec);
    for (auto _ : state) hits = chain.Hits(name, rec);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    Label(state, hits);
}
BENCHMARK(BM_WarmChain)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The same with the file read and searched whole.
void BM_WarmWholeFile(benchmark::State& state) {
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
BENCHMARK(BM_WarmWholeFile)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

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
        const bool phases = std::getenv("CV_BENCH_PHASES") != nullptr;
        const bool whole = std::getenv("CV_BENCH_WHOLE") != nullptr;
        cv::TSearch_word_format_rec rec = Word(cv::AnsiToString(argv[3], cv::CP_UTF8));
        const std::u16string file = cv::FromPath(fs::path(argv[2]));
        Phases ph;
        int64_t hits = 0;
        if (whole) {
            Chain chain;
            auto t = Clock::now();
            chain.Load(file);
            t = Lap(t, ph.kinds);
            hits = chain.Hits(rec);
            Lap(t, ph.search);
        } else {
            const char* kb = std::getenv("CV_BENCH_CHUNK_KB");
            ChunkChain chain(kb != nullptr && std::atoi(kb) > 0 ? int64_t{std::atoi(kb)} << 10
                                                                : 2097152);
            hits = chain.Hits(file, rec, &ph);
        }
        std::printf("%lld\n", static_cast<long long>(hits));
        if (phases) {
            if (whole)
                std::fprintf(stderr, "load %.0f ms, search %.0f ms\n", ph.kinds, ph.search);
            else
                std::fprintf(stderr, "read %.0f ms, decode %.0f ms, kinds %.0f ms, search %.0f ms\n",
                             ph.read, ph.decode, ph.kinds, ph.search);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
