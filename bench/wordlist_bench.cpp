// The word list at one million rows: its alphabetical sort, its frequency
// order, and saving and loading it, each beside a counterpart of the same run.
//
// - Alphabetical: the list's sort (keys computed per row, then the frequency
//   order it keeps after every sort) against ICU collation keys of the same
//   words sorted with std::sort, keyed in the timed part ("KeysAndStdSort") or
//   keyed beforehand ("StdSortOfReadyKeys").
// - Frequency order: ComputeFrequencyOrder against std::sort of (frequency,
//   row) pairs with the same order.
// - Save and load through TFileStream against writing and reading the same
//   number of bytes through TFileStream in 64 KB blocks; saving 4,000,000 rows
//   for the scale.
#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;

namespace {

// Every benchmark builds this many rows; BM_WordListSave4M alone uses four times as many.
constexpr int kRows = 1'000'000;

// A word of five to nine letters, some accented; about as many distinct words as rows.
std::u16string WordOf(std::mt19937& gen) {
    // The first draw sets the length: 5 + w % 5 gives 5 to 9 letters.
    uint32_t w = gen();
    std::u16string s;
    const int n = 5 + static_cast<int>(w % 5);
    w /= 5;
    for (int i = 0; i < n; ++i) {
        // Each letter is one draw from 0 to 29: 0 to 25 give a to z, and 26 to 29 give the code
        // units 0xFA to 0xFD.
        const uint32_t c = gen() % 30;
        s.push_back(c < 26 ? char16_t(u'a' + c) : char16_t(0xE0 + c));
    }
    return s;
}

// The fixed seed 42 means every benchmark and SavedSize build the same words and values, so their
// sizes and timings can be compared.
TCVListPtr<TCVWordList> MakeList(int rows) {
    auto list = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
    std::mt19937 gen(42);
    // Room for all rows is set before adding, so adding the rows does not grow the storage step by
    // step.
    list->SetDataCapacity(rows);
    for (int i = 0; i < rows; ++i)
        list->AddWord(WordOf(gen), static_cast<int32_t>(gen() % 5000), static_cast<int32_t>(gen() % 20),
                      static_cast<float>(gen() % 100) / 100.0f);
    return list;
}

void Shuffle(TCVWordList& list, std::mt19937& gen) {
    // Permutes the first Count() elements of CurrentList in place, so each sort starts from a new
    // random order drawn from the caller's generator.
    std::shuffle(list.CurrentList.get(), list.CurrentList.get() + list.Count(), gen);
}

// Only DoASort over rows 0 to Count() - 1 is timed; the shuffle and
// EnsureAlphabeticalAscendingSort run while timing is paused.
void BM_WordListAlphabeticalSort(benchmark::State& state) {
    auto list = MakeList(kRows);
    std::mt19937 gen(7);
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(*list, gen);
        list->EnsureAlphabeticalAscendingSort();
        state.ResumeTiming();
        list->DoASort(-1, 0, list->Count() - 1, false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// All keys sit back to back in bytes, and offsets holds one more entry than there are keys, so key
// i is bytes[offsets[i], offsets[i + 1]); keys of 3 and 5 bytes give offsets {0, 3, 8}.
struct TKeys {
    std::string bytes;
    std::vector<size_t> offsets{0};
    std::string_view Key(uint32_t i) const {
        return std::string_view(bytes).substr(offsets[i], offsets[i + 1] - offsets[i]);
    }
};

void KeyWords(UCollator* collator, TCVWordList& list, TKeys& keys) {
    // Each call rebuilds the keys from scratch, in the list's current (shuffled) row order.
    keys.bytes.clear();
    keys.offsets.assign(1, 0);
    uint8_t buffer[256];
    for (int32_t i = 0; i < list.Count(); ++i) {
        const std::u16string w = list.Entry(i)->MainWordOnly(true);
        // ucol_getSortKey answers the key's length n, which is appended; the new end becomes the
        // next offset.
        const int32_t n = ucol_getSortKey(collator, w.data(), static_cast<int32_t>(w.size()), buffer,
                                          static_cast<int32_t>(sizeof buffer));
        keys.bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        keys.offsets.push_back(keys.bytes.size());
    }
}

// The collator compares at tertiary strength with normalisation on; keyed_in_time decides whether
// computing the sort keys falls inside the timed part.
void IcuKeys(benchmark::State& state, bool keyed_in_time) {
    auto list = MakeList(kRows);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en_US", &status);
    ucol_setStrength(collator, UCOL_TERTIARY);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    std::mt19937 gen(7);
    std::vector<uint32_t> order(kRows);
    TKeys keys;
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(*list, gen);
        if (!keyed_in_time) KeyWords(collator, *list, keys);
        state.ResumeTiming();
        if (keyed_in_time) KeyWords(collator, *list, keys);
        // order is reset to 0 .. kRows - 1 on every iteration, so each sort starts from the same
        // input.
        std::iota(order.begin(), order.end(), 0u);
        // string_view's < compares chars as unsigned char, which is the byte order that ICU sort
        // keys are built for.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys.Key(a) < keys.Key(b); });
        // Keeps the sorted indexes observable, so the sort cannot be dropped.
        benchmark::DoNotOptimize(order.data());
    }
    ucol_close(collator);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_KeysAndStdSort(benchmark::State& state) { IcuKeys(state, true); }
void BM_StdSortOfReadyKeys(benchmark::State& state) { IcuKeys(state, false); }

void BM_WordListFrequencyOrder(benchmark::State& state) {
    auto list = MakeList(kRows);
    // The same list, never shuffled, is ordered again on each iteration.
    for (auto _ : state) list->ComputeFrequencyOrder();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StdSortOfFrequencyRowPairs(benchmark::State& state) {
    auto list = MakeList(kRows);
    std::vector<std::pair<int32_t, int32_t>> pairs(kRows);
    for (auto _ : state) {
        // Reading the frequencies is part of the timed work.
        for (int32_t i = 0; i < kRows; ++i) pairs[static_cast<size_t>(i)] = {list->Entry(i)->data.f, i};
        // Higher frequency first, ties by lower row: (7,3), (9,1), (7,0) sort to (9,1), (7,0),
        // (7,3).
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// One temporary file shared by the save, load and stream benchmarks; each one removes it when
// done.
std::u16string BenchFile() {
    return FromPath(std::filesystem::temp_directory_path() / "cv_wordlist_bench.wl");
}

void SaveRows(benchmark::State& state, int rows) {
    auto list = MakeList(rows);
    // Sorted once, outside the loop, so each iteration times only the save.
    list->DoAlphabeticalAscendingSort();
    const std::u16string name = BenchFile();
    for (auto _ : state) {
        // fmCreate creates or truncates the file each iteration, and the stream closes at the end
        // of the iteration.
        TFileStream stream(name, fmCreate);
        if (!list->SaveToStream(stream)) state.SkipWithError("save failed");
    }
    // Bytes per iteration is the size of the last file written.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(ToPath(name))));
    std::filesystem::remove(ToPath(name));
}

void BM_WordListSave(benchmark::State& state) { SaveRows(state, kRows); }
void BM_WordListSave4M(benchmark::State& state) { SaveRows(state, 4 * kRows); }

void BM_WordListLoad(benchmark::State& state) {
    const std::u16string name = BenchFile();
    {
        auto list = MakeList(kRows);
        list->DoAlphabeticalAscendingSort();
        TFileStream stream(name, fmCreate);
        list->SaveToStream(stream);
    }
    for (auto _ : state) {
        // A fresh empty list per iteration; creating it and opening the stream are timed along
        // with the read.
        auto list = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, 0x0409);
        TFileStream stream(name, fmOpenRead);
        if (!list->ReadFromStream(stream)) state.SkipWithError("load failed");
        // Freeing the loaded list is kept out of the timing.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(ToPath(name))));
    std::filesystem::remove(ToPath(name));
}

// The same number of bytes as the saved million-row list, in 64 KB blocks.
int64_t SavedSize() {
    // Computed once, on the first call, through a memory stream, and then shared by the write and
    // read benchmarks.
    static const int64_t size = [] {
        auto list = MakeList(kRows);
        TMemoryStream stream;
        list->SaveToStream(stream);
        return stream.Size();
    }();
    return size;
}

void BM_FileStreamWrite(benchmark::State& state) {
    const int64_t size = SavedSize();
    const std::u16string name = BenchFile();
    std::vector<uint8_t> block(64 * 1024, 0x5A);
    for (auto _ : state) {
        TFileStream stream(name, fmCreate);
        // The last block is cut to what remains: 100,000 bytes go out as 65,536 then 34,464.
        for (int64_t done = 0; done < size; done += static_cast<int64_t>(block.size()))
            stream.WriteBuffer(block.data(), std::min<int64_t>(static_cast<int64_t>(block.size()), size - done));
    }
    state.SetBytesProcessed(state.iterations() * size);
    std::filesystem::remove(ToPath(name));
}

void BM_FileStreamRead(benchmark::State& state) {
    const int64_t size = SavedSize();
    const std::u16string name = BenchFile();
    std::vector<uint8_t> block(64 * 1024, 0x5A);
    {
        TFileStream stream(name, fmCreate);
        for (int64_t done = 0; done < size; done += static_cast<int64_t>(block.size()))
            stream.WriteBuffer(block.data(), std::min<int64_t>(static_cast<int64_t>(block.size()), size - done));
    }
    for (auto _ : state) {
        TFileStream stream(name, fmOpenRead);
        for (int64_t done = 0; done < size; done += static_cast<int64_t>(block.size()))
            stream.ReadBuffer(block.data(), std::min<int64_t>(static_cast<int64_t>(block.size()), size - done));
        // Keeps the reads observable.
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    std::filesystem::remove(ToPath(name));
}

}  // namespace

// Each benchmark runs a fixed number of iterations: 3, or 5 for the two frequency measures and 2
// for the four-million-row save.
BENCHMARK(BM_WordListAlphabeticalSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeysAndStdSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortOfReadyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WordListFrequencyOrder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StdSortOfFrequencyRowPairs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WordListSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WordListSave4M)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WordListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileStreamWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileStreamRead)->Unit(benchmark::kMillisecond)->Iterations(3);
