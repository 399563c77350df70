// Three-key sorts of one million rows: random keys with many ties on the
// first key (16 values), fewer on the second (1000 values), almost none on the
// third. Compares the ways of handing the comparison to the list with a plain
// std::sort on the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/ThreeSortYieldingList.h"

using namespace cv;

namespace {

constexpr int kRows = 1'000'000;

struct Row {
    std::array<int32_t, 3> k;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        std::mt19937 rng(2024);
        std::vector<Row> r(kRows);
        for (auto& row : r)
            row.k = {static_cast<int32_t>(rng() % 16), static_cast<int32_t>(rng() % 1000),
                     static_cast<int32_t>(rng() & 0x7FFFFFFF)};
        return r;
    }();
    return rows;
}

template <class Base>
class RowList : public Base {
public:
    RowList() {
        for (const Row& row : Rows()) this->Add(const_cast<Row*>(&row));
        original_.assign(this->List(), this->List() + this->Count());
    }
    void Reset() {
        std::memcpy(this->List(), original_.data(), original_.size() * sizeof(void*));
    }
    void SetBase(const void* item, int32_t key) override {
        field_ = static_cast<size_t>(key);
        base_ = static_cast<const Row*>(item)->k[field_];
    }
    int32_t Compare(const void* item) {
        const int32_t v = static_cast<const Row*>(item)->k[field_];
        return base_ < v ? -1 : base_ > v ? 1 : 0;
    }

private:
    std::vector<void*> original_;
    size_t field_ = 0;
    int32_t base_ = 0;
};

template <class List>
void CheckSorted(benchmark::State& state, const List& list) {
    for (int32_t i = 1; i < list.Count(); ++i) {
        const auto& a = static_cast<const Row*>(list.Get(i - 1))->k;
        const auto& b = static_cast<const Row*>(list.Get(i))->k;
        if (b < a) {
            state.SkipWithError("not sorted");
            return;
        }
    }
}

// The comparison as an object's method bound without std::function.
void BM_TrebleSort_MethodRef(benchmark::State& state) {
    RowList<T3SortNonYieldingList> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
        list.DoATrebleSort(TCompareFunctOfObjectRef::Of<&RowList<T3SortNonYieldingList>::Compare>(&list),
                           0, 1, 2);
    }
    CheckSorted(state, list);
}

// The comparison as the system's std::function callback type.
void BM_TrebleSort_StdFunction(benchmark::State& state) {
    RowList<T3SortNonYieldingList> list;
    const TCompareFunctOfObject compare = [&list](const void* item) { return list.Compare(item); };
    for (auto _ : state) {
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
        list.DoATrebleSort(compare, 0, 1, 2);
    }
    CheckSorted(state, list);
}

// The yielding list with a host procedure registered.
int64_t host_yields = 0;
void CountYield(void*) { ++host_yields; }

void BM_TrebleSort_YieldingWithHost(benchmark::State& state) {
    RowList<T3SortYieldingList> list;
    AYieldProcessProc = {&CountYield, nullptr};
    host_yields = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
        list.DoATrebleSort([&list](const void* item) { return list.Compare(item); }, 0, 1, 2);
    }
    AYieldProcessProc = {};
    state.counters["yields_per_sort"] =
        static_cast<double>(host_yields) / static_cast<double>(state.iterations());
    CheckSorted(state, list);
}

// The same order by std::sort with one three-key comparator, for scale.
void BM_StdSortThreeKeys(benchmark::State& state) {
    std::vector<const Row*> original;
    for (const Row& row : Rows()) original.push_back(&row);
    std::vector<const Row*> rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = original;
        state.ResumeTiming();
        std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->k < b->k; });
        benchmark::DoNotOptimize(rows.data());
    }
}

}  // namespace

BENCHMARK(BM_TrebleSort_MethodRef)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrebleSort_StdFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrebleSort_YieldingWithHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortThreeKeys)->Unit(benchmark::kMillisecond);
