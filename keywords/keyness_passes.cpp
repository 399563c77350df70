#include "keywords/keyness_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// ---- the forward cursor ----

int32_t TOtherListCursor::Compare(int32_t row, const void* word, const void* prefix, const void* suffix) {
    // The comparison Find_Word makes, on the same base pointers.
    other_.base_compare_pointer = const_cast<void*>(word);
    other_.base_compare_prefix_Pointer = const_cast<void*>(prefix);
    other_.base_compare_suffix_Pointer = const_cast<void*>(suffix);
    return other_.CompareWordWithBase(other_.GetADataEntry(row));
}

int32_t TOtherListCursor::Find(const void* word, const void* prefix, const void* suffix) {
    const int32_t n = other_.Count();
    if (n < 1 || !other_.CVSortSettings.sort_is_alph_ascending || other_.typed_search)
        return other_.Find_Word(word, prefix, suffix);
    // The walk went backwards in this list's order: not a walk the cursor serves.
    if (next_ > 0 && Compare(next_ - 1, word, prefix, suffix) >= 0) return other_.Find_Word(word, prefix, suffix);
    int32_t c = 1;
    while (next_ < n && (c = Compare(next_, word, prefix, suffix)) < 0) ++next_;
    if (next_ >= n || c != 0) {
        other_.base_compare_pointer = other_.base_compare_prefix_Pointer = other_.base_compare_suffix_Pointer =
            nullptr;
        return -1;
    }
    // Rows comparing equal (case variants under a caseless order): the binary
    // search decides which one it meets.
    if (next_ + 1 < n && Compare(next_ + 1, word, prefix, suffix) == 0) return other_.Find_Word(word, prefix, suffix);
    other_.base_compare_pointer = other_.base_compare_prefix_Pointer = other_.base_compare_suffix_Pointer = nullptr;
    return next_;
}

namespace {

// A word with its affixes, as the study list holds them.
struct TWordRef {
    const void* w;
    const void* prefix;
    const void* suffix;
};

// The first-pass key words in the key-word list's word order. They are kept
// as the study list's strings, which the key-word rows copy in the same mode,
// so that a word left out by the trimming bound (TKeptKeyness) still counts.
class TFirstPassKeyWords {
public:
    explicit TFirstPassKeyWords(TKeyWordList& kws) : kws_(kws) {}
    void Add(const TWordRef& e) { rows_.push_back(e); }
    void Prepare() {
        std::sort(rows_.begin(), rows_.end(),
                  [this](const TWordRef& a, const TWordRef& b) { return Compare(a, b.w, b.prefix, b.suffix) < 0; });
    }
    // Whether a first-pass key word compares equal to the word. Words asked
    // for in ascending order are answered by a forward cursor; a word before
    // the last one asked for, by a binary search.
    bool Holds(const void* w, const void* prefix, const void* suffix) {
        const size_t n = rows_.size();
        if (next_ > 0 && Compare(rows_[next_ - 1], w, prefix, suffix) >= 0) {
            auto it = std::lower_bound(rows_.begin(), rows_.end(), 0, [&](const TWordRef& e, int) {
                return Compare(e, w, prefix, suffix) < 0;
            });
            return it != rows_.end() && Compare(*it, w, prefix, suffix) == 0;
        }
        int32_t c = 1;
        while (next_ < n && (c = Compare(rows_[next_], w, prefix, suffix)) < 0) ++next_;
        return next_ < n && c == 0;
    }
    void Clear() {
        rows_.clear();
        next_ = 0;
    }

private:
    int32_t Compare(const TWordRef& e, const void* w, const void* prefix, const void* suffix) const {
        return CompareWordAndAffixes(kws_, e.w, e.prefix, e.suffix, w, prefix, suffix);
    }
    TKeyWordList& kws_;
    std::vector<TWordRef> rows_;
    size_t next_ = 0;  // every row before it sorts before the last word asked for
};

// The trimming bound: the max_wanted highest trimming keys of the rows made so
// far. A word whose key is below the lowest of them once there are max_wanted
// cannot survive the trimming, so no row is made for it; it is only counted.
// Off (no bound) when the lemma or stop list may still join or remove rows.
class TKeptKeyness {
public:
    TKeptKeyness(int32_t max_wanted, bool on, bool as_stored)
        : cap_(on ? static_cast<size_t>(max_wanted) : 0), as_stored_(as_stored) {}
    float Key(float LL) const { return as_stored_ ? LL : std::fabs(LL); }
    // Whether a row of this keyness may survive; records it when so.
    bool Admits(float LL) {
        if (cap_ == 0) return true;
        const float k = Key(LL);
        if (heap_.size() < cap_) {
            heap_.push_back(k);
            std::push_heap(heap_.begin(), heap_.end(), std::greater<float>());
            return true;
        }
        if (k < heap_.front()) {
            ++left_out;
            return false;
        }
        if (k > heap_.front()) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<float>());
            heap_.back() = k;
            std::push_heap(heap_.begin(), heap_.end(), std::greater<float>());
        }
        return true;
    }
    int32_t left_out = 0;

private:
    size_t cap_;
    bool as_stored_;
    std::vector<float> heap_;  // a min-heap
};

class TKeynessPasses {
public:
    TKeynessPasses(TKeynessRun& run, KeynessSide (&sides)[2])
        : run_(run),
          s_(run.kws.Settings),
          sides_(sides),
          first_(run.kws),
          kept_(std::max(1, s_.max_wanted), !run.using_lemmalist && !run.using_stoplist, TrimsAsStored(run.tool)) {}

    int32_t Run();

private:
    void Pass(int32_t t, int32_t pass);
    void AddKeyWordEntry(TKeyword_entry_rec d, const TWordlist_entry_rec& current, TCVWordList& list, int32_t pass);
    void SortOnKeyness(int16_t sort_number);

    TKeynessRun& run_;
    CV_keywords_settings_type32& s_;
    KeynessSide (&sides_)[2];
    TFirstPassKeyWords first_;
    TKeptKeyness kept_;
    Ttwo_KWlongints running_{};

    static bool TrimsAsStored(tool_type tool) { return tool == tt_wordlist || tool == tt_keywords; }
};

void TKeynessPasses::Pass(int32_t t, int32_t pass) {
    TKeynessCounters& k = run_.counters;
    k.temp_wds_found_this_file = k.temp_wds_not_found_this_file = k.temp_words_ignored_by_consistency = 0;
    const int32_t o = 1 - t;
    TCVWordList& list = *sides_[t].list;
    TOtherListCursor cursor(*sides_[o].list);
    const int32_t m = static_cast<int32_t>(std::trunc(sides_[t].n_texts * (s_.min_texts_percent / 100.0)));
    const bool full = s_.full_lemma_processing;
    const int32_t n = list.Count();
    Ttwo_KWlongints freqs{};
    for (int32_t i = 0; i < n; ++i) {
        if (GlobalProgress) (void)GlobalProgress->ThisPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        if (!full && list.EntryJoinedElsewhere(i)) {
            s_.wordlist_has_lemmas = true;
            continue;
        }
        const TWordlist_entry_rec& current = list.Entry(i)->data;
        ++k.temp_words_examined;
        if (current.n_files < m) {
            ++k.temp_words_ignored_by_consistency;
            continue;
        }
        freqs[t] = list.CorrectFreq(i, full);
        if (freqs[t] < s_.min_freq) continue;
        const int32_t j = cursor.Find(OrEmptyString(current.w), OrEmptyString(current.prefix_or_tag),
                                      OrEmptyString(current.suffix));
        if (j >= 0) {
            ++k.temp_wds_found_this_file;
            freqs[o] = sides_[o].list->CorrectFreq(j, full);
        } else {
            ++k.temp_wds_not_found_this_file;
            freqs[o] = 0;
        }
        const TKeyword_entry_rec d = run_.stats(freqs, running_);
        if (std::fabs(LogLikelihoodPValue(d.LL)) > s_.min_LL_P_value) continue;
        if (!d.negative_score && (d.LogRatio < s_.log_ratio_threshold || d.BIC_Score < s_.BIC_score_threshold))
            continue;
        AddKeyWordEntry(d, current, list, pass);
    }
}

void TKeynessPasses::AddKeyWordEntry(TKeyword_entry_rec d, const TWordlist_entry_rec& current, TCVWordList& list,
                                     int32_t pass) {
    if (s_.exclude_negatives && d.negative_score) return;
    const TWordRef word{OrEmptyString(current.w), OrEmptyString(current.prefix_or_tag), OrEmptyString(current.suffix)};
    if (pass == 1 && first_.Holds(word.w, word.prefix, word.suffix)) return;
    if (pass == 0) first_.Add(word);
    if (!kept_.Admits(d.LL)) return;
    d.n_texts = current.n_files;
    const bool unicode = list.fOperatingInUnicode;
    auto text = [&](const void* p) {
        return p ? TCVBaseListObject::DataPointerToString(p, list.Codepage, unicode) : std::u16string();
    };
    TKeyWordList& kws = run_.kws;
    kws.AddKeyWord(text(current.w), d, text(current.prefix_or_tag), text(current.suffix));
}

void TKeynessPasses::SortOnKeyness(int16_t sort_number) {
    TKeyWordList& kws = run_.kws;
    kws.Set1Sort(main_sort, sort_number);
    while (kws.GetSortLevelAscending(main_sort)) kws.ToggleMainSortAscends();
    kws.DoASort(-1, 0, kws.Count() - 1, false);
}

int32_t TKeynessPasses::Run() {
    TKeyWordList& kws = run_.kws;
    TKeynessCounters& k = run_.counters;
    const int32_t before = kws.Count();
    for (int32_t i = 0; i < before; ++i) (void)kept_.Admits(kws.Entry(i)->data.LL);
    if (kws.fKWStats)
        kws.fKWStats->SetGridHeadings(
            NewGridHeaderListFor(lt_statistics_list, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding()));
    running_ = {s_.source_text_running_words[0], s_.source_text_running_words[1]};
    const bool both = s_.handle_amount == KW_each_word_in_both;
    if (both && GlobalProgress) GlobalProgress->ProgressLongMessage(u"first pass...");
    Pass(0, 0);
    const int32_t first_total = k.temp_wds_found_this_file + k.temp_wds_not_found_this_file;
    s_.percent_little_wds_found_in_rc =
        static_cast<int32_t>(std::nearbyint(k.temp_wds_found_this_file * 100.0 / std::max(1, first_total)));
    if (both) {
        if (GlobalProgress) GlobalProgress->ProgressLongMessage(u"second pass...");
        kws.wds_considered_for_Dice[0] = first_total;
        first_.Prepare();
        Pass(1, 1);
        kws.wds_considered_for_Dice[1] = k.temp_wds_found_this_file + k.temp_wds_not_found_this_file;
        kws.DiceCoefficient = Dice_Coefficient(k.temp_wds_found_this_file, kws.wds_considered_for_Dice[0], kws.wds_considered_for_Dice[1]);
    } else {
        kws.wds_considered_for_Dice = {first_total, first_total};
        kws.DiceCoefficient = Dice_Coefficient(k.temp_wds_found_this_file, first_total, first_total);
    }
    kws.n_actually_obtained = kws.Count() + kept_.left_out;
    first_.Clear();
    if (kws.Count() > 0) {
        if (run_.using_lemmalist) kws.CheckLemmas();
        if (run_.using_stoplist) kws.CheckStops();
        const int32_t max_wanted = std::max(1, s_.max_wanted);
        if (kws.Count() > max_wanted) {
            // The max_wanted rows of highest keyness as stored (word-list and
            // key-words tools) or of highest absolute keyness (other tools)
            // stay, as a descending sort on that key would keep them; only
            // they are sorted afterwards.
            auto key = [this](TCVBaseListObject* row) { return kept_.Key(static_cast<TKeyWordEntry*>(row)->data.LL); };
            TCVBaseListObject** rows = kws.CurrentList.get();
            std::nth_element(rows, rows + max_wanted, rows + kws.Count(),
                             [&key](TCVBaseListObject* a, TCVBaseListObject* b) { return key(a) > key(b); });
            for (int32_t i = kws.Count() - 1; i >= max_wanted; --i) kws.Remove(i);
        }
        if (kws.Count() > 1) SortOnKeyness(TKeyWordList::keywords_log_likelihood);
    }
    return kws.Count() - before;
}

}  // namespace

int32_t CompareWithReferenceWordlist(TKeynessRun& run, KeynessSide (&sides)[2]) {
    try {
        return TKeynessPasses(run, sides).Run();
    } catch (...) {
        return -1;
    }
}

}  // namespace cv
