// A result list of one million rows: appending them (each with its word made
// in the list's string arena) and reading them back through the index-checked
// accessor, in UTF-16 and in 8-bit mode. Reports rows per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"

using namespace cv;

namespace {

constexpr int kRows = 1'000'000;

// The row stores its word in the list's string arena through ReplaceEntryString; the other
// arguments of SetAWordAsString are ignored.
class BenchRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    TEntryString word = nullptr;
    int32_t freq = 0;
    void SetAWordAsString(int32_t, int32_t, const std::u16string& w, bool) override { ReplaceEntryString(word, w); }
};

class BenchList : public TCVBaseDataClass {
public:
    // The unicode flag selects UTF-16 or 8-bit storage, and every row is created as a BenchRow.
    explicit BenchList(bool unicode)
        : TCVBaseDataClass(nullptr, EntriesClassOf<BenchRow>, grid_alph_order, lt_word_list, unicode, 1252, 0x0409,
                           0) {}
};

const std::vector<std::u16string>& Words() {
    // Built once, on the first call before the timed loop. Only 676 words are distinct; for
    // example i = 27 gives "wordbb".
    static const std::vector<std::u16string> words = [] {
        std::vector<std::u16string> w(kRows);
        for (int i = 0; i < kRows; ++i) w[static_cast<size_t>(i)] = u"word" + std::u16string(1, char16_t(u'a' + i % 26)) +
                                                                    std::u16string(1, char16_t(u'a' + (i / 26) % 26));
        return w;
    }();
    return words;
}

void AddAndRead(benchmark::State& state, bool unicode) {
    const auto& words = Words();
    int64_t checksum = 0;
    for (auto _ : state) {
        // Each iteration starts from a new, empty list.
        auto list = CreateList<BenchList>(unicode);
        for (int i = 0; i < kRows; ++i) {
            const int32_t at = list->AddAWordEntry(words[static_cast<size_t>(i)]);
            static_cast<BenchRow*>(list->GetADataEntry(at))->freq = i;
        }
        for (int i = 0; i < list->Count(); ++i) {
            auto* row = static_cast<BenchRow*>(list->GetADataEntry(i));
            // The checksum carries across iterations, so the reads cannot be optimised away.
            checksum += row->freq + list->LengthFunct(row->word);
        }
        benchmark::DoNotOptimize(checksum);
        // Destroying the list is kept out of the timing.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate);
}

void BM_ResultListAddAndReadUTF16(benchmark::State& state) { AddAndRead(state, true); }
void BM_ResultListAddAndRead8Bit(benchmark::State& state) { AddAndRead(state, false); }

}  // namespace

BENCHMARK(BM_ResultListAddAndReadUTF16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultListAddAndRead8Bit)->Unit(benchmark::kMillisecond);
