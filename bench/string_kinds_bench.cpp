// Throughput of the character kinds, case mapping and code-page conversion
// of whole text buffers: 100 MB a pass, reported as bytes per second of the
// input buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/CharTypes.h"
#include "runtime/strings/my_string_functions.h"

namespace {

// kBytes is decimal (100,000,000), so the wide text holds kBytes/2 units and each buffer is
// exactly kBytes bytes of input, which is what every SetBytesProcessed call below reports.
constexpr size_t kBytes = size_t{100} * 1000 * 1000;
constexpr cv::LCID kEnUS = 0x0409;
constexpr cv::LCID kJaJP = 0x0411;

// Mostly ASCII running text with accented letters, Greek, Cyrillic and a
// surrogate pair now and then.
const std::u16string& WideText() {
    // Function-local static built once on first call and shared by every benchmark that uses it,
    // so each benchmark calls it before its loop and the build time stays out of the measurement.
    static const std::u16string text = [] {
        const std::u16string sample =
            u"The quick brown fox jumps over the lazy dog; caf\u00E9, na\u00EFve, "
            u"\u00DCber, \u0395\u03BB\u03BB\u03AC\u03B4\u03B1 and \u041C\u043E\u0441\u043A\u0432"
            u"\u0430 \U0001D400 (1984).\r\n";
        std::u16string t;
        t.reserve(kBytes / 2);
        while (t.size() + sample.size() <= kBytes / 2) t += sample;
        t.resize(kBytes / 2, u' ');
        return t;
    }();
    return text;
}

// Western 8-bit text in code page 1252.
const std::string& AnsiText() {
    // Same build-once pattern as WideText, here one byte per character.
    static const std::string text = [] {
        const std::string sample =
            "The quick brown fox jumps over the lazy dog; caf\xE9, na\xEFve, \xDC"
            "ber, \x93quoted\x94 \x80 12 (1984).\r\n";
        std::string t;
        t.reserve(kBytes);
        while (t.size() + sample.size() <= kBytes) t += sample;
        t.resize(kBytes, ' ');
        return t;
    }();
    return text;
}

// Japanese 8-bit text in Shift-JIS (code page 932).
const std::string& ShiftJisText() {
    static const std::string text = [] {
        const std::u16string sample =
            u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3067\u3059\u3002ABC 123 "
            u"\uFF71\uFF72\uFF73\r\n";
        // The sample is converted to Shift-JIS once and its bytes are repeated whole, so no
        // double-byte character is split; the padding spaces are single bytes.
        const std::string bytes = cv::ConvertedFromWideString(
            932, sample.data(), static_cast<int32_t>(sample.size()));
        std::string t;
        t.reserve(kBytes);
        while (t.size() + bytes.size() <= kBytes) t += bytes;
        t.resize(kBytes, ' ');
        return t;
    }();
    return text;
}

void BM_FillKindsUtf16(benchmark::State& state) {
    const std::u16string& text = WideText();
    // Allocated outside the loop and reused, so only the filling of kinds is timed; it has two
    // slots more than the text has units.
    std::vector<uint16_t> kinds(text.size() + 2, 0);
    for (auto _ : state) {
        // The first argument is true here with UTF-16 data and false in the 8-bit variant below
        // with char data.
        const bool ok = cv::GetStringTypeExNT2000(true, kEnUS, cv::CT_CTYPE1, text.data(),
                                                  static_cast<int32_t>(text.size()), kinds);
        // Both the result and the output buffer go through DoNotOptimize so the call cannot be
        // dropped as unused.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(kinds.data());
    }
    // Bytes are the input's: units times two for UTF-16, one per byte in the 8-bit benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_FillKindsUtf16)->Unit(benchmark::kMillisecond);

void BM_FillKinds8Bit1252(benchmark::State& state) {
    const std::string& text = AnsiText();
    std::vector<uint16_t> kinds(text.size() + 2, 0);
    for (auto _ : state) {
        const bool ok = cv::GetStringTypeExNT2000(false, kEnUS, cv::CT_CTYPE1, text.data(),
                                                  static_cast<int32_t>(text.size()), kinds);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(kinds.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FillKinds8Bit1252)->Unit(benchmark::kMillisecond);

void BM_ConvertToUtf16From1252(benchmark::State& state) {
    const std::string& text = AnsiText();
    for (auto _ : state) {
        // A fresh string is built on each iteration, so its allocation counts in the measured
        // time.
        std::u16string wide =
            cv::ConvertedToWideString(1252, text.data(), static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertToUtf16From1252)->Unit(benchmark::kMillisecond);

// Shift-JIS input holds double-byte characters, so the output has fewer units than the input has
// bytes; the rate is still bytes of input per second.
void BM_ConvertToUtf16From932(benchmark::State& state) {
    const std::string& text = ShiftJisText();
    for (auto _ : state) {
        std::u16string wide =
            cv::ConvertedToWideString(932, text.data(), static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertToUtf16From932)->Unit(benchmark::kMillisecond);

void BM_ConvertFromUtf16To1252(benchmark::State& state) {
    const std::u16string& text = WideText();
    for (auto _ : state) {
        std::string bytes =
            cv::ConvertedFromWideString(1252, text.data(), static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ConvertFromUtf16To1252)->Unit(benchmark::kMillisecond);

void BM_UpperCaseUtf16InPlace(benchmark::State& state) {
    // A private copy, so upper-casing in place leaves the shared WideText unchanged; after the
    // first iteration the copy is already upper-case.
    std::u16string buffer = WideText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cv::WinUpperCased(kEnUS, buffer.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(buffer.size() * sizeof(char16_t)));
}
BENCHMARK(BM_UpperCaseUtf16InPlace)->Unit(benchmark::kMillisecond);

void BM_UpperCase8Bit1252InPlace(benchmark::State& state) {
    std::string buffer = AnsiText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cv::WinUpperCased(kEnUS, buffer.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_UpperCase8Bit1252InPlace)->Unit(benchmark::kMillisecond);

// Shift-JIS buffer, so it is upper-cased with the kJaJP locale rather than kEnUS.
void BM_UpperCase8Bit932InPlace(benchmark::State& state) {
    std::string buffer = ShiftJisText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cv::WinUpperCased(kJaJP, buffer.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_UpperCase8Bit932InPlace)->Unit(benchmark::kMillisecond);

}  // namespace
