// Throughput of the buffer search kernel: all hits of a word in 100 MB of
// UTF-16 running text (and its 8-bit twin) as the search engine finds them
// (one call per hit, going on one unit after each hit start), reported as
// bytes per second of the text.
//
// The text is the English prose found on this machine (the licence texts and
// the plain-text documentation), repeated up to the size; the kinds come
// from the character classes, as the text preparation writes them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/search/search_parsing.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kUnits = (size_t{100} << 20) / sizeof(char16_t);
constexpr size_t kDistinctLimit = size_t{16} << 20;  // units of distinct text gathered
constexpr uintmax_t kFileLimit = uintmax_t{2} << 20;

bool LooksLikeText(const fs::path& p) {
    const std::string name = p.filename().string();
    const std::string ext = p.extension().string();
    return ext == ".txt" || ext == ".md" || name == "README" || name.starts_with("README.") ||
           name == "copyright";
}

// Prose: mostly letters, a space every few of them, and no replacement
// characters from bytes that are not UTF-8.
bool IsProse(const std::u16string& t) {
    size_t letters = 0, spaces = 0, others = 0, bad = 0;
    for (char16_t c : t) {
        const uint16_t k = cv::CharType1(c);
        if (c == 0xFFFD || c == 0) ++bad;
        else if (k & 0x0100) ++letters;
        else if (k & 0x0048) ++spaces;
        else ++others;
    }
    return t.size() >= 512 && bad == 0 && letters >= 4 * others && spaces * 12 >= t.size();
}

std::vector<fs::path> SourceFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::path root : {"/usr/share/common-licenses", "/usr/share/doc"}) {
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code fec;
            if (!it->is_regular_file(fec) || it->is_symlink(fec)) continue;
            const uintmax_t size = it->file_size(fec);
            if (fec || size == 0 || size > kFileLimit) continue;
            if (root == fs::path("/usr/share/doc") && !LooksLikeText(it->path())) continue;
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

size_t g_distinct_units = 0;

const std::u16string& Text() {
    static const std::u16string text = [] {
        std::u16string distinct;
        for (const fs::path& p : SourceFiles()) {
            std::ifstream in(p, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            if (bytes.empty()) continue;
            std::u16string t = cv::AnsiToString(bytes, cv::CP_UTF8);
            if (!IsProse(t)) continue;
            distinct += t;
            distinct += u"\r\n";
            if (distinct.size() >= kDistinctLimit) break;
        }
        if (distinct.empty()) distinct = u"No prose was found on this machine.\r\n";
        g_distinct_units = distinct.size();
        std::u16string t;
        t.reserve(kUnits);
        while (t.size() < kUnits)
            t.append(distinct, 0, std::min(distinct.size(), kUnits - t.size()));
        return t;
    }();
    return text;
}

// The 8-bit twin: units above 255 become '?', so that the kinds still match.
const std::basic_string<uint8_t>& Text8() {
    static const std::basic_string<uint8_t> text = [] {
        const std::u16string& t = Text();
        std::basic_string<uint8_t> r(t.size(), 0);
        std::transform(t.begin(), t.end(), r.begin(),
                       [](char16_t c) { return static_cast<uint8_t>(c <= 0xFF ? c : u'?'); });
        return r;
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
const std::basic_string<Unit>& TextOf() {
    if constexpr (sizeof(Unit) == 1) return Text8();
    else return Text();
}

// The search word from its readable form: "*" any run of characters in a word.
struct Word {
    std::u16string upper, lower, title;
};
Word MakeWord(std::u16string lower) {
    std::replace(lower.begin(), lower.end(), u'*', cv::kAnyCharsCode);
    std::replace(lower.begin(), lower.end(), u'#', cv::kNumberCode);
    Word w{lower, lower, lower};
    for (char16_t& c : w.upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (!w.title.empty() && w.title[0] >= u'a' && w.title[0] <= u'z')
        w.title[0] = static_cast<char16_t>(w.title[0] - 32);
    return w;
}

template <class Unit>
void Search(benchmark::State& state, const std::u16string& readable) {
    const std::basic_string<Unit>& text = TextOf<Unit>();
    const std::vector<uint16_t>& kinds = Kinds();
    const Word w = MakeWord(readable);
    const cv::TKernelWord word{w.upper, w.lower, w.title, static_cast<int32_t>(w.lower.size())};
    const cv::TKernelOptions options{false, true, true, false, false};
    const int32_t n = static_cast<int32_t>(text.size());
    int64_t hits = 0;
    cv::TSearchStatsRec stats;
    for (auto _ : state) {
        stats = {};
        bool in_heading = false;
        hits = 0;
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
        benchmark::DoNotOptimize(stats);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["word_starts"] = stats.number[cv::word_stats];
    state.counters["distinct_MB"] =
        static_cast<double>(g_distinct_units * sizeof(char16_t)) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n *
                            static_cast<int64_t>(sizeof(Unit)));
}

// A rare word, the commonest word, a word with a gap, and every number.
void BM_RareWordWide(benchmark::State& s) { Search<char16_t>(s, u"warranties"); }
void BM_RareWordAnsi(benchmark::State& s) { Search<uint8_t>(s, u"warranties"); }
void BM_CommonWordWide(benchmark::State& s) { Search<char16_t>(s, u"the"); }
void BM_CommonWordAnsi(benchmark::State& s) { Search<uint8_t>(s, u"the"); }
void BM_GapWordWide(benchmark::State& s) { Search<char16_t>(s, u"prog*m"); }
void BM_GapWordAnsi(benchmark::State& s) { Search<uint8_t>(s, u"prog*m"); }
void BM_NumberWide(benchmark::State& s) { Search<char16_t>(s, u"#"); }

BENCHMARK(BM_RareWordWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareWordAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonWordWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonWordAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapWordWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapWordAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberWide)->Unit(benchmark::kMillisecond);

}  // namespace
