// Sorting a dadezidance of one million synthetic lines on (L1, R1, file name)
// and on word rarity, each beside a std::sort of the same keys computed
// beforehand; and the key computation of one and of four million lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "platform/win/Locale.h"
#include "runtime/lists/Useful_Classes.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;

namespace {

// Line count of the shared list; every benchmark reports iterations times this as items processed,
// whatever size its list has.
constexpr int32_t kLines = 1'000'000;
constexpr int32_t kVocabulary = 20'000;
constexpr int32_t kTexts = 500;
// Locale given to every list made here and to each GetSortKeyW call, so the keys built beforehand
// collate under the same locale as the lists.
constexpr uint32_t kLocale = 0x0409;

// Writes w in base 26, least significant digit first, as letters, then appends "ing"; e.g. 27
// gives 'b' (27 % 26), then 'b' (27 / 26 = 1), so "bbing". The do-while gives 0 one letter
// ("aing"), and distinct w give distinct words because only 0 ends in 'a'.
std::u16string VocabularyWord(uint32_t w) {
    std::u16string s;
    do {
        s.push_back(static_cast<char16_t>(u'a' + w % 26));
        w /= 26;
    } while (w);
    return s + u"ing";
}

// Supplies what a list made with it asks for: the source texts, a single search word, the settings
// and a reference word list whose ranks give the word-rarity key.
class Holder : public TDadezidanceHolderLinks {
public:
    Holder() {
        files = CreateList<TKwickerFilenamelist>(nullptr, 0, true, 1252, kLocale);
        files->ReadSideEffects = {false, false};
        for (int32_t i = 0; i < kTexts; ++i) {
            TChosenFileDetailsFullRec text;
            text.Path = u"/corpus/texts";
            // 7919 is prime and does not divide 500, so i * 7919 % 500 visits 0..499 once each,
            // giving distinct names out of index order; e.g. i = 1 gives 419, so "textdqing.txt".
            text.basics.ShortFileName = u"text" + VocabularyWord(static_cast<uint32_t>(i * 7919 % kTexts)) + u".txt";
            files->Add(TKwickerFilenameEntry::Create(*files, i, text));
        }
        words = CreateList<TCVWordList>(nullptr, 1, lt_word_list, true, 1252, kLocale);
        // Added in order: the word list is searched by halving.
        std::vector<std::u16string> vocabulary;
        for (int32_t i = 0; i < kVocabulary; ++i) vocabulary.push_back(VocabularyWord(static_cast<uint32_t>(i)));
        std::sort(vocabulary.begin(), vocabulary.end());
        for (const std::u16string& w : vocabulary) words->AddWord(w, 10);
        // The ranks are replaced by i * 7 % 20000 + 1; 7 shares no factor with 20000, so with
        // 20000 words each rank 1..20000 is used once, e.g. word 3 gets rank 22.
        words->RankOrders().clear();
        for (int32_t i = 0; i < words->Count(); ++i) words->RankOrders().push_back(i * 7 % kVocabulary + 1);
    }
    TCVListPtr<TKwickerFilenamelist> files;
    TCVListPtr<TCVWordList> words;
    TConcSettingsRec32 settings;
    TKwickerFilenamelist* SourceTexts() override { return files.get(); }
    int32_t SearchWordCount() override { return 1; }
    // Every vocabulary word ends in "ing", so this search word matches all of them.
    std::u16string SearchWord(int32_t) override { return u"ing"; }
    TConcSettingsRec32& ConcSettings() override { return settings; }
    TCVWordList* ReferenceWordList() override { return words.get(); }
    bool UsingLemmalist() override { return false; }
    bool AtLeastOneTextFileInPlace() override { return false; }
};

Holder& TheHolder() {
    // Built on first use and kept until exit, so it outlives every list that holds a pointer to
    // it.
    static Holder holder;
    return holder;
}

// n lines of five words (the third the centre) from a Zipf-like vocabulary.
TCVListPtr<TDadezidanceList> MakeList(int32_t n) {
    auto list = CreateList<TDadezidanceList>(&TheHolder(), nullptr, 1, true, 1252, kLocale);
    list->SetDataCapacity(n);
    // Fixed seed, so every call with the same n makes the same lines.
    std::mt19937 gen(42);
    std::u16string text;
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<TDadezidanceEntry*>(list->EntriesClass()(list.get(), true));
        TKwickerEntryRecHeld& b = e->fData.base;
        text.clear();
        int32_t starts[5], lengths[5];
        for (int32_t k = 0; k < 5; ++k) {
            const uint32_t r = gen() % kVocabulary;
            // r * r is below 4e8 and fits in 32 bits. Dividing by 20000 skews the draw towards
            // common words, e.g. r = 10000 gives 5000, so half the draws fall below 5000. The
            // centre is always word 7 ("hing"), so the key levels tie often.
            const uint32_t w = k == 2 ? 7 : r * r / kVocabulary;  // many ties on common words
            if (k) text.push_back(u' ');
            starts[k] = static_cast<int32_t>(text.size());
            text += VocabularyWord(w);
            lengths[k] = static_cast<int32_t>(text.size()) - starts[k];
        }
        // The centre word's start within the line.
        b.midpoint = static_cast<int16_t>(starts[2]);
        for (int32_t k = 0; k < 5; ++k) {
            TSortInfoRec r;
            // Starts are relative to the centre. For word lengths 4, 5, 4, 6 and 4, the starts are
            // 0, 5, 11, 16 and 23, and they are stored as -11, -6, 0, 5 and 12.
            r.start_position = static_cast<int16_t>(starts[k] - starts[2]);
            r.coll_length = static_cast<int16_t>(lengths[k]);
            // Slots from two words left of the centre to two words right of it.
            SetFixedSortPosition(b, span_Centre - 2 + k, r);
        }
        e->fData.conc_line = e->NewEntryString(text);
        // File numbers are drawn from 1..500.
        b.filename_num_original = static_cast<int32_t>(gen() % kTexts) + 1;
        b.word_num = i;
        list->Add(e);
    }
    return list;
}

TDadezidanceList& Million() {
    // Built once and shared by the four sorting benchmarks, which each set the sort keys again
    // before use.
    static TCVListPtr<TDadezidanceList> list = MakeList(kLines);
    return *list;
}

void SortList(benchmark::State& state, const std::vector<dadezidance_sort_type>& keys) {
    TDadezidanceList& list = Million();
    // Three keys fill the three sort levels; one key sets only the main level.
    if (keys.size() == 3)
        list.Set3Sorts(keys[0], keys[1], keys[2]);
    else
        list.Set1Sort(main_sort, keys[0]);
    for (int32_t level = 0; level < 3; ++level) list.SetSortLevelAscending(level, true);
    std::mt19937 gen(7);
    for (auto _ : state) {
        state.PauseTiming();
        // The list's order is shuffled outside the timing, so each timed sort starts from a random
        // order and not from the previous iteration's result.
        std::shuffle(list.CurrentList.get(), list.CurrentList.get() + list.Count(), gen);
        state.ResumeTiming();
        // Sorts the whole range, from 0 to Count() - 1.
        list.DoASort(-1, 0, list.Count() - 1, false);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

std::string CollationKey(const std::u16string& s, uint32_t flags) {
    uint8_t buf[256];
    const int32_t n = GetSortKeyW(kLocale, flags, s.data(), static_cast<int32_t>(s.size()), buf, sizeof buf);
    // A non-positive result becomes an empty key rather than a negative length. The bytes compare
    // as std::string, so the tuples order by these keys.
    return std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(std::max(n, 0)));
}

// The keys the list sorts on, computed beforehand; then each iteration sorts
// a shuffled copy with std::sort.
template <class Key>
void StdSort(benchmark::State& state, std::vector<Key> keys) {
    std::mt19937 gen(7);
    std::vector<Key> work;
    for (auto _ : state) {
        state.PauseTiming();
        // Copying and shuffling are paused, so only std::sort is timed, from the same seed as
        // SortList.
        work = keys;
        std::shuffle(work.begin(), work.end(), gen);
        state.ResumeTiming();
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ListSortL1R1FileName(benchmark::State& state) { SortList(state, {cs_left1, cs_right1, cs_filename}); }

void BM_StdSortL1R1FileNameTuples(benchmark::State& state) {
    TDadezidanceList& list = Million();
    list.Set3Sorts(cs_left1, cs_right1, cs_filename);
    // Two collation keys, the file-name text (compared by code unit) and the line index as a final
    // tiebreak, so no two tuples are equal.
    std::vector<std::tuple<std::string, std::string, std::u16string, int32_t>> keys;
    keys.reserve(kLines);
    TSortKey k1, k2, k3;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // Line(i) follows the list's current order, which earlier benchmarks may have changed; the
        // set of keys is the same in any order.
        list.GetSortKey(main_sort, list.Line(i), k1);
        list.GetSortKey(second_sort, list.Line(i), k2);
        list.GetSortKey(third_sort, list.Line(i), k3);
        // The flags of levels 0 and 1, so the keys collate as the list's own first two levels do.
        keys.emplace_back(CollationKey(k1.text, list.fSpecialCmpFlags[0]), CollationKey(k2.text, list.fSpecialCmpFlags[1]),
                          k3.text, i);
    }
    StdSort(state, std::move(keys));
}

void BM_ListSortWordRarity(benchmark::State& state) { SortList(state, {cs_word_rarity}); }

void BM_StdSortWordRarityTuples(benchmark::State& state) {
    TDadezidanceList& list = Million();
    std::vector<std::pair<int32_t, int32_t>> keys;
    keys.reserve(kLines);
    list.Set1Sort(main_sort, cs_word_rarity);
    // The rank table must be ready before mean ranks are read and is dropped after; each pair is
    // the mean rank and the line index.
    list.PrepareRankTable();
    for (int32_t i = 0; i < list.Count(); ++i) keys.emplace_back(list.MeanRankOfLineForSort(*list.Line(i)), i);
    list.DropRankTable();
    StdSort(state, std::move(keys));
}

// The keys of every line for (L1, R1, file name) and word rarity, as the
// sorter computes them: collation keys of the words, names, mean ranks.
void BM_KeyComputation(benchmark::State& state) {
    // Either kLines or 4 * kLines, from the registrations below.
    const auto n = static_cast<int32_t>(state.range(0));
    // A list of its own, its lines in the order they were made, for both sizes.
    TCVListPtr<TDadezidanceList> owned = MakeList(n);
    TDadezidanceList* list = owned.get();
    list->Set3Sorts(cs_left1, cs_right1, cs_filename);
    list->PrepareRankTable();
    TSortKey key;
    // The same 256-byte limit as CollationKey.
    std::vector<uint8_t> scratch(256);
    for (auto _ : state) {
        size_t bytes = 0;
        int64_t ranks = 0;
        for (int32_t i = 0; i < list->Count(); ++i) {
            TDadezidanceEntry* line = list->Line(i);
            for (const TSortLevel level : {main_sort, second_sort}) {
                list->GetSortKey(level, line, key);
                bytes += static_cast<size_t>(GetSortKeyW(kLocale, list->fSpecialCmpFlags[level], key.text.data(),
                                                         static_cast<int32_t>(key.text.size()), scratch.data(),
                                                         static_cast<int32_t>(scratch.size())));
            }
            list->GetSortKey(third_sort, line, key);
            // The third level is counted in code units, uncollated, as the tuples keep it.
            bytes += key.text.size();
            ranks += list->MeanRankOfLineForSort(*line);
        }
        // Keeps the sums live, so the loop is not discarded.
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(ranks);
    }
    list->DropRankTable();
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// A fixed count of timed iterations: three per sort benchmark here, two for each size of the key
// computation.
BENCHMARK(BM_ListSortL1R1FileName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortL1R1FileNameTuples)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListSortWordRarity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortWordRarityTuples)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeyComputation)->Arg(kLines)->Arg(4 * kLines)->Unit(benchmark::kMillisecond)->Iterations(2);
