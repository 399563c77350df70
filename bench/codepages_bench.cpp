// 8-bit text to UTF-16 and back (MB/s of 8-bit text): single-byte pages
// through their tables, double-byte pages through ICU, UTF-8.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/CodePages.h"

namespace {

// Builds exactly `units` UTF-16 units from the given words, which must not be empty. A fixed
// linear congruential draw with seed 12345 makes the same text on every run. Words are joined by a
// space, or by ", " when (state >> 8) % 11 is 0.
std::u16string MakeText(const std::vector<std::u16string>& words, size_t units) {
    std::u16string text;
    // The loop overshoots `units` by at most one word and its separator, so the extra 64 units
    // cover that overshoot.
    text.reserve(units + 64);
    uint32_t state = 12345;
    while (text.size() < units) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % words.size()];
        text += ((state >> 8) % 11 == 0) ? u", " : u" ";
    }
    // Cuts the overshoot, so the text may end inside a word.
    text.resize(units);
    return text;
}

struct Sample {
    cv::UINT code_page;
    std::vector<std::u16string> words;
};

// Words each page can hold.
const Sample& SampleOf(cv::UINT code_page) {
    // This table is built once, on first use.
    static const Sample samples[] = {
        {1252, {u"The", u"corpus", u"d\u00E9j\u00E0", u"na\u00EFve", u"Stra\u00DFe", u"words",
                u"2024", u"caf\u00E9", u"\u20AC5"}},
        {1251, {u"\u0441\u043B\u043E\u0432\u043E", u"\u0442\u0435\u043A\u0441\u0442",
                u"\u041A\u043E\u0440\u043F\u0443\u0441", u"\u0438", u"2024"}},
        {932, {u"\u65E5\u672C\u8A9E", u"\u306E", u"\u30C6\u30AD\u30B9\u30C8", u"\u3002",
               u"\u30B3\u30FC\u30D1\u30B9", u"ABC", u"\uFF76\uFF85"}},
        {65001, {u"The", u"corpus", u"d\u00E9j\u00E0", u"\u03BB\u03CC\u03B3\u03BF\u03C2",
                 u"\u65E5\u672C\u8A9E", u"words", u"\xD83D\xDE00"}},
    };
    for (const auto& s : samples)
        if (s.code_page == code_page) return s;
    // A page missing from the table falls back to the words of the first sample (1252).
    return samples[0];
}

// 8-bit text of about `bytes` bytes in the page.
const std::string& BytesOf(cv::UINT code_page, size_t bytes) {
    // Caches one converted text per code page, so every benchmark of the same page reuses the same
    // bytes.
    static std::vector<std::pair<cv::UINT, std::string>> made;
    for (const auto& m : made)
        if (m.first == code_page) return m.second;
    // Units per byte differ by page: make enough text, then cut the bytes at a
    // character boundary by converting a text of the right length.
    const std::u16string probe = MakeText(SampleOf(code_page).words, 1 << 16);
    // Converts 65536 units to find the bytes per unit of this page. For example, if those units
    // convert to 98304 bytes (1.5 a unit), a 10 MiB target asks for 10485760 * 65536 / 98304 =
    // 6990506 units.
    const size_t probe_bytes = cv::StringToAnsi(probe, code_page).size();
    const size_t units = static_cast<size_t>(static_cast<double>(bytes) * probe.size() /
                                             static_cast<double>(probe_bytes));
    // The result is only about `bytes` long, because the text is cut in units, not bytes.
    made.emplace_back(code_page,
                      cv::StringToAnsi(MakeText(SampleOf(code_page).words, units), code_page));
    return made.back().second;
}

// Code page 932 gets 10 << 20 = 10485760 bytes; every other page gets 104857600.
size_t SizeFor(cv::UINT code_page) {
    // ICU's double-byte conversion is slower: 10 MB is enough there.
    return (code_page == 932 ? 10u : 100u) << 20;
}

void BM_ToUtf16(benchmark::State& state) {
    const auto code_page = static_cast<cv::UINT>(state.range(0));
    const std::string& bytes = BytesOf(code_page, SizeFor(code_page));
    // The buffer has one unit per input byte, which is enough for these pages: no byte gives more
    // than one unit, and 4-byte UTF-8 gives two.
    std::u16string text(bytes.size(), u'\0');
    for (auto _ : state) {
        const int32_t n = cv::MultiByteToWideChar(code_page, 0, bytes.data(),
                                                  static_cast<int32_t>(bytes.size()), text.data(),
                                                  static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(n);
        // Makes the writes into `text` count as observed, so the conversion is not dropped.
        benchmark::ClobberMemory();
    }
    // Throughput is counted in 8-bit bytes in both directions, so the MB/s figures compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ToUtf16)->Arg(1252)->Arg(1251)->Arg(932)->Arg(65001)->Unit(benchmark::kMillisecond);

void BM_FromUtf16(benchmark::State& state) {
    const auto code_page = static_cast<cv::UINT>(state.range(0));
    const std::string& bytes = BytesOf(code_page, SizeFor(code_page));
    // The UTF-16 input is made once, outside the timed loop.
    const std::u16string text = cv::AnsiToString(bytes, code_page);
    std::string out(bytes.size(), '\0');
    bool used = false;
    // UTF-8 passes no used-default flag; the other pages report into `used`.
    bool* used_default = code_page == 65001 ? nullptr : &used;
    for (auto _ : state) {
        const int32_t n = cv::WideCharToMultiByte(code_page, 0, text.data(),
                                                  static_cast<int32_t>(text.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), nullptr,
                                                  used_default);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FromUtf16)->Arg(1252)->Arg(1251)->Arg(932)->Arg(65001)->Unit(benchmark::kMillisecond);

// Many short texts (a word at a time), where the per-call cost shows.
void BM_ShortWords(benchmark::State& state) {
    const auto code_page = static_cast<cv::UINT>(state.range(0));
    const std::string& bytes = BytesOf(code_page, SizeFor(code_page));
    // Takes only the first 1 MiB, which can end partway through a character.
    const std::string words = bytes.substr(0, 1 << 20);
    char16_t out[64];
    for (auto _ : state) {
        size_t start = 0;
        while (start < words.size()) {
            // Splits on ASCII space only, so a comma stays attached to its word.
            size_t end = words.find(' ', start);
            if (end == std::string::npos) end = words.size();
            // Skips empty pieces, and pieces over 64 bytes that might not fit `out`.
            if (end > start && end - start <= 64)
                benchmark::DoNotOptimize(cv::MultiByteToWideChar(
                    code_page, 0, words.data() + start, static_cast<int32_t>(end - start), out,
                    64));
            start = end + 1;
        }
    }
    // The bytes counted include the separators and the skipped pieces, since the whole 1 MiB is
    // scanned.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
// Runs one single-byte page and one double-byte page.
BENCHMARK(BM_ShortWords)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond);

}  // namespace
