// Reading text files of undeclared encoding into UTF-16 (MB/s of file bytes):
// 100 MB files of the same prose in UTF-8, Windows-1252 and marked UTF-16,
// and of accent-dense and of Cyrillic text in UTF-8. Whole files read with
// buffers reused from file to file; the decoding alone; the thorough look at
// what a file holds; TextFileContents (a new string each time, lines made
// CR LF); and the plain read of the bytes for reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = size_t{100} << 20;

enum Kind : int { kUTF8, k1252, kUTF16, kUTF8Dense, kUTF8Cyrillic };

const char* const kNames[] = {"utf8.txt", "cp1252.txt", "utf16.txt", "utf8_dense.txt",
                              "utf8_cyrillic.txt"};

// Lines of words. Prose: mostly ASCII with an accented letter or a
// typographic mark now and then (the UTF-8, 1252 and UTF-16 files hold the
// same text). Dense: accents and typographic marks in most words. Cyrillic:
// two-byte letters throughout.
std::u16string MakeText(Kind kind, size_t units) {
    static const std::u16string prose[] = {
        u"The", u"corpus", u"of", u"words", u"and", u"caf\u00E9", u"texts", u"in", u"a",
        u"language", u"were", u"read", u"by", u"the", u"system", u"na\u00EFve", u"with",
        u"some", u"more", u"plain", u"\u201Cwords\u201D", u"2024", u"of", u"the", u"and"};
    static const std::u16string dense[] = {
        u"The", u"corpus", u"d\u00E9j\u00E0", u"na\u00EFve", u"Stra\u00DFe", u"words",
        u"2024", u"caf\u00E9", u"\u20AC5", u"and", u"of", u"\u201Cquoted\u201D"};
    static const std::u16string cyrillic[] = {
        u"\u0441\u043B\u043E\u0432\u043E", u"\u0442\u0435\u043A\u0441\u0442",
        u"\u041A\u043E\u0440\u043F\u0443\u0441", u"\u0438", u"2024", u"\u043D\u0430",
        u"\u043C\u044B\u0441\u043B\u044C,", u"\u00AB\u0451\u043B\u043A\u0430\u00BB"};
    const std::u16string* words = prose;
    size_t count = std::size(prose);
    if (kind == kUTF8Dense) {
        words = dense;
        count = std::size(dense);
    } else if (kind == kUTF8Cyrillic) {
        words = cyrillic;
        count = std::size(cyrillic);
    }
    std::u16string text;
    text.reserve(units + 64);
    uint32_t state = 12345;
    size_t line = 0;
    while (text.size() < units) {
        state = state * 1103515245u + 12345u;
        const std::u16string& w = words[(state >> 16) % count];
        text += w;
        line += w.size() + 1;
        if (line > 72) {
            text += u"\r\n";
            line = 0;
        } else {
            text += u' ';
        }
    }
    return text;
}

struct Files {
    Files() {
        dir = fs::temp_directory_path() / ("cv_textfile_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (Kind kind : {kUTF8, k1252, kUTF16, kUTF8Dense, kUTF8Cyrillic}) {
            std::string bytes;
            if (kind == kUTF16) {
                const std::u16string text = MakeText(kind, kFileBytes / 2 - 1);
                bytes = "\xFF\xFE";
                bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            } else {
                // Units per byte differ: measure a sample, then make enough text.
                const std::u16string sample = MakeText(kind, 1 << 16);
                const cv::UINT page = kind == k1252 ? cv::UINT{1252} : cv::UINT{cv::CP_UTF8};
                const double ratio = static_cast<double>(sample.size()) /
                                     static_cast<double>(cv::StringToAnsi(sample, page).size());
                bytes = cv::StringToAnsi(
                    MakeText(kind, static_cast<size_t>(ratio * static_cast<double>(kFileBytes))),
                    page);
            }
            std::ofstream(dir / kNames[kind], std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            sizes[kind] = static_cast<int64_t>(bytes.size());
        }
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::u16string Name(Kind kind) const { return cv::FromPath(dir / kNames[kind]); }

    fs::path dir;
    int64_t sizes[5] = {};
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void Label(benchmark::State& state, Kind kind) { state.SetLabel(kNames[kind]); }

void BM_ReadTextFile(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Files& files = TheFiles();
    // Buffers reused from file to file: the first file pays for them.
    std::u16string text;
    std::vector<uint8_t> bytes;
    cv::ReadUndeclaredTextFile(files.Name(kind), text, bytes, 1252);
    for (auto _ : state) {
        const cv::TTextDecoding d = cv::ReadUndeclaredTextFile(files.Name(kind), text, bytes, 1252);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * files.sizes[kind]);
    Label(state, kind);
}
BENCHMARK(BM_ReadTextFile)
    ->Arg(kUTF8)
    ->Arg(k1252)
    ->Arg(kUTF16)
    ->Arg(kUTF8Dense)
    ->Arg(kUTF8Cyrillic)
    ->Unit(benchmark::kMillisecond);

void BM_DecodeBytes(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Files& files = TheFiles();
    std::vector<uint8_t> bytes;
    cv::ReadFileBytes(files.Name(kind), bytes);
    std::u16string text;
    cv::DecodeUndeclaredText(bytes.data(), static_cast<int64_t>(bytes.size()), 1252, text);
    for (auto _ : state) {
        const cv::TTextDecoding d = cv::DecodeUndeclaredText(
            bytes.data(), static_cast<int64_t>(bytes.size()), 1252, text);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * files.sizes[kind]);
    Label(state, kind);
}
BENCHMARK(BM_DecodeBytes)
    ->Arg(kUTF8)
    ->Arg(k1252)
    ->Arg(kUTF16)
    ->Arg(kUTF8Dense)
    ->Arg(kUTF8Cyrillic)
    ->Unit(benchmark::kMillisecond);

void BM_ThoroughFileType(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Files& files = TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(cv::FileContentsType(files.Name(kind), true));
    state.SetBytesProcessed(state.iterations() * files.sizes[kind]);
    Label(state, kind);
}
BENCHMARK(BM_ThoroughFileType)
    ->Arg(kUTF8)
    ->Arg(k1252)
    ->Arg(kUTF8Dense)
    ->Arg(kUTF8Cyrillic)
    ->Unit(benchmark::kMillisecond);

void BM_TextFileContents(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Files& files = TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(cv::TextFileContents(files.Name(kind)));
    state.SetBytesProcessed(state.iterations() * files.sizes[kind]);
    Label(state, kind);
}
BENCHMARK(BM_TextFileContents)->Arg(kUTF8)->Arg(k1252)->Unit(benchmark::kMillisecond);

// Reference: the file's bytes read into a reused buffer, nothing decoded.
void BM_ReadBytesOnly(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Files& files = TheFiles();
    std::vector<uint8_t> bytes;
    cv::ReadFileBytes(files.Name(kind), bytes);
    for (auto _ : state) {
        cv::ReadFileBytes(files.Name(kind), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * files.sizes[kind]);
    Label(state, kind);
}
BENCHMARK(BM_ReadBytesOnly)->Arg(kUTF8)->Unit(benchmark::kMillisecond);

}  // namespace
