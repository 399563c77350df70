// Word-pair relationships and clusters of an index: the base types are
// selected from the type tree, their token chains walked through the token
// file, partners counted in a pair tree and clusters in cluster trees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/CaseMapping.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/lemma_list_texts.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {

namespace {

// The span is capped one below kMaxTokenReads because RelationshipsOfType reads the base record
// plus S records after it into a buffer of kMaxTokenReads entries; a negative span becomes 0.
int32_t ClampedSpan(const TMutual_info_settings32& mi) {
    return std::clamp(mi.MI_span, 0, TIndexHandler::kMaxTokenReads - 1);
}

// Whether a token record ends a relationship span or breaks a cluster:
// the text end always; stronger boundaries than the chosen one too.
bool StopsAt(uint32_t type_and_marks, Tcollocates_stop_at_type stop_at) {
    // A text end stops a span whatever stop_at says, so no pair or cluster runs from one text into
    // the next.
    if (TypeRecIsTextEnd(type_and_marks)) return true;
    switch (stop_at) {
        // With punctuation chosen, any record carrying a mark stops.
        case coll_stop_punctuation: return !TypeRecIsUnmarked(type_and_marks);
        case coll_stop_sentence: return TypeRecIsSentEnd(type_and_marks) || TypeRecIsParaHeadEnd(type_and_marks);
        // Paragraph, heading and section choices all stop only at the paragraph-or-heading end
        // mark; a plain sentence end does not stop them.
        case coll_stop_paragraph:
        case coll_stop_heading:
        case coll_stop_section: return TypeRecIsParaHeadEnd(type_and_marks);
        default: return false;
    }
}

// Frequency as a percentage of total, and 0 when total is 0 or less; for example 50 of 10000
// tokens gives 0.5.
double ShareOf(int32_t freq, int64_t total) { return total > 0 ? freq * 100.0 / static_cast<double>(total) : 0.0; }

bool StopListLoaded() { return IsLoadedOne(static_cast<uint8_t>(current_tool_var), as_stop); }

// A word counts as a stop word when the lookup in the current tool's stop list finds an entry.
bool IsStopWord(const std::u16string& word) {
    return FoundInTheList(static_cast<uint8_t>(current_tool_var), word, as_stop) != nullptr;
}

void LongProgress(const std::u16string& text) {
    if (GlobalProgress) GlobalProgress->ProgressLongMessage(text);
}

}  // namespace

// Returns the types that pass the filters set on TypeIndexTree, in collation order, or an empty
// list when cancel was already pressed; callers set fMin_show, fMax_working_percent, fprocess_all,
// fOmit_numbers and fTotal_tokens before calling.
std::vector<TIndexTypeRec*> TIndexHandler::SelectBaseTypes() {
    std::vector<TIndexTypeRec*> bases;
    if (fCancel_pressed) return bases;
    TTypeIndexTree& types = *TypeIndexTree;
    std::unordered_set<std::u16string> items;
    // Items are stored as given but looked up by the upper-cased word, so a match needs the items
    // already in upper case.
    if (!types.fprocess_all)
        for (int32_t i = 0; i < ItemsToProcess->Count(); ++i) items.insert(ItemsToProcess->Get(i));
    std::vector<std::pair<std::string, TIndexTypeRec*>> keyed;
    types.ForEachInOrder([&](TIndexTypeRec& rec) {
        const std::u16string word = WordAsString(rec);
        if (types.fUsing_stoplist && IsStopWord(word)) return;
        // Numbers are skipped as bases, and the type number of the '#' word is kept in HashNumber
        // so the relationship walk can also drop it as a partner; with several such words the last
        // one met stays.
        if (types.fOmit_numbers && word.find(u'#') != std::u16string::npos) {
            HashNumber = static_cast<int32_t>(rec.word_type_num);
            return;
        }
        if (!types.fprocess_all && !items.contains(UpperCase(word, LCID()))) return;
        if (rec.freq < types.fMin_show) return;
        // A type whose share of all tokens exceeds fMax_working_percent is left out; with a limit
        // of 1.0, a type with 150 of 10000 tokens (1.5) is dropped.
        if (ShareOf(rec.freq, types.fTotal_tokens) > types.fMax_working_percent) return;
        keyed.emplace_back(CollationKey(word), &rec);
    });
    // The base types are walked in word order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bases.reserve(keyed.size());
    for (auto& k : keyed) bases.push_back(k.second);
    return bases;
}

// ---- relationships ----

bool TIndexHandler::ComputeMIAssociation(TOnClusterOfTokensHandler OnClusterIdentified) {
    // Result flags and counters are reset first, so a run that returns early still leaves
    // RelationshipsComputed false.
    RelationshipsComputed = false;
    stoplist_MI_words_found = 0;
    // -1 keeps the number filter in RelationshipsOfType off unless SelectBaseTypes meets a '#'
    // word.
    HashNumber = -1;
    fCancel_pressed = false;
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    LongProgress(u"reading index");
    // Without the token file nothing can be walked, and the pair list is left as it was.
    if (!fTokenFileStream) return false;
    const std::u16string activity = Format(u"computing %s", {u"relationships"});
    LongProgress(activity);

    const TMutual_info_settings32& mi = IndexSettings.mutual_inforec;
    fMutualInfoList->Clear();
    fMutualInfoList->SetUnicode(IsUnicode());
    fMutualInfoList->fSettings = mi;
    TTypeIndexTree& types = *TypeIndexTree;
    // These tree fields are the filters SelectBaseTypes reads; fUsing_stoplist is not set here and
    // keeps whatever value it already has.
    types.fMin_show = IndexSettings.min_show_frequency;
    types.fMax_working_percent = mi.MI_max_percent;
    types.fprocess_all = IndexSettings.process_all;
    types.fOmit_numbers = mi.omit_numbers;
    types.fTotal_tokens = TotalTokensInIndex;
    last_whole_percent_ = -1;
    const std::vector<TIndexTypeRec*> bases = SelectBaseTypes();
    for (size_t i = 0; i < bases.size() && !fCancel_pressed; ++i) {
        // The overall bar shows the share of bases done, rounded; base 3 of 8 gives 37.5, which
        // rounds to 38.
        const int32_t percent = static_cast<int32_t>(std::nearbyint(i * 100.0 / static_cast<double>(bases.size())));
        // The bar is updated only when the whole percent changes.
        if (percent != last_whole_percent_ && GlobalProgress) {
            GlobalProgress->RunningWords(TotalTokensInIndex);
            GlobalProgress->OverallPercent(percent);
        }
        last_whole_percent_ = percent;
        RelationshipsOfType(*bases[i], OnClusterIdentified);
    }
    // The sort and the computed flag happen only when at least one pair was kept, so an empty
    // result returns false.
    if (fMutualInfoList->Count() > 0) {
        ShowShortProgress(u"Sort");
        fMutualInfoList->DefaultSortAndSort();
        RelationshipsComputed = true;
    }
    if (GlobalProgress) GlobalProgress->Hide();
    if (fMutualInfoList->Count() > 0) fMutualInfoList->ListModified.Include(mod_computation);
    return RelationshipsComputed;
}

// Walks every token of base through the token-file chain, adds the types within the span on each
// side to a pair tree, and traverses the tree once the walk ends.
void TIndexHandler::RelationshipsOfType(TIndexTypeRec& base, const TOnClusterOfTokensHandler& event) {
    const TMutual_info_settings32& mi = IndexSettings.mutual_inforec;
    const std::u16string word = WordAsString(base);
    ShowShortProgress(word);
    if (keeping_log) AddToLogFile(word + u" " + IntToStr(base.freq));
    const int32_t S = ClampedSpan(mi);
    const uint32_t base_type = IndexTypeNumber(base.word_type_num);
    TPairTree tree(TypeIndexTree->fMin_show, base.freq, base_type, this, event, false, S);
    const bool omit_numbers = mi.omit_numbers;
    // Adds one partner at distance d. It skips the base's own type when omit_left_right_matches is
    // set, and skips the number type noted in HashNumber when numbers are omitted.
    auto add = [&](const TTokensFileRec& rec, int32_t d) {
        const uint32_t t = IndexTypeNumber(rec.word_type_number);
        if (mi.omit_left_right_matches && t == base_type) return;
        if (omit_numbers && HashNumber >= 0 && t == static_cast<uint32_t>(HashNumber)) return;
        tree.Add(t, rec.file_number, d);
    };
    const int32_t N = fTokenFileStream->fTokenEntries;
    TTokensFileRec right[kMaxTokenReads];
    TTokensFileRec left[kMaxTokenReads];
    // Tokens of one type are linked: each record's next_known_token gives the place of the next,
    // starting from first_token_place.
    int32_t place = base.first_token_place;
    int32_t walked = 0;
    int32_t last_percent = -1;
    while (place >= 0 && place < N && !fCancel_pressed) {
        MyYieldProcess();
        // For types above 300 tokens the bar is updated each time walked reaches a multiple of
        // 256.
        if (base.freq > 300 && (++walked & 255) == 0) {
            const int32_t percent = PercentOf(walked, base.freq);
            if (percent != last_percent && GlobalProgress) GlobalProgress->ThisPercent(percent);
            last_percent = percent;
        }
        if (mi.two_way) {
            // Up to S records before place are read; place 2 with S 5 gives from 0 and k 2.
            const int32_t from = std::max(0, place - S);
            const int32_t k = place - from;
            if (k > 0 && fTokenFileStream->ReadSeveralTextOrderRecs(from, k, left))
                for (int32_t d = 1; d <= k; ++d) {
                    // left[k - d] lies d tokens back, so the nearest comes first; a stopping
                    // record on the left is itself left out, since its mark closes the stretch
                    // before the base.
                    const TTokensFileRec& r = left[k - d];
                    if (StopsAt(r.word_type_number, mi.stop_at)) break;
                    add(r, d);
                }
        }
        // Only records that exist are read: the last one ends its text.
        const int32_t avail = std::min(S + 1, N - place);
        if (!fTokenFileStream->ReadSeveralTextOrderRecs(place, avail, right)) break;
        for (int32_t d = 1; d <= S && d < avail; ++d) {
            // On the right the preceding record's mark is tested, with d=1 testing the base
            // itself, so the record carrying a sentence end is still paired and the walk stops
            // after it.
            if (StopsAt(right[d - 1].word_type_number, mi.stop_at)) break;
            add(right[d], d);
        }
        const int32_t next = right[0].next_known_token;
        // Requiring a later place also keeps a looping chain from being walked forever.
        if (next <= place) break;  // the chain's end, or damage
        place = next;
    }
    if (GlobalProgress) GlobalProgress->ThisPercent(0);
    tree.Traverse();
}

// Turns one partner record from the pair tree into a scored relationship entry. It drops the pair
// if a word is missing or empty, the pair occurs in too few texts, a stop list rejects a word, or
// the scores fail the minima.
void TIndexHandler::MIClusterAddToMIList(TObject*, int32_t BaseWordNumber, int32_t BaseFreq, TPairRec& Pair) {
    MyYieldProcess();
    const TMutual_info_settings32& mi = IndexSettings.mutual_inforec;
    TMutualInfo_recFeb2016 rec{};
    const TIndexTypeRec* partner = PointerFromWordType(static_cast<int32_t>(Pair.word_type_number));
    if (!partner) return;
    // The commonest gap is the distance with the highest count, ignoring index 0. Strict > keeps
    // the smaller distance on ties, so gaps {0,2,5,5} give 2; all zeros leave the 0 of the zeroed
    // record.
    int32_t most = 0;
    for (size_t d = 1; d < Pair.gaps.size(); ++d)
        if (Pair.gaps[d] > most) {
            most = Pair.gaps[d];
            rec.commonest_gap_size = static_cast<int32_t>(d);
        }
    rec.f1 = BaseFreq;
    rec.f2 = partner->freq;
    rec.n_files = Pair.n_files;
    if (rec.n_files < mi.MI_min_texts) return;
    rec.joint = Pair.joint_freq_over_span;
    const TIndexTypeRec* base = PointerFromWordType(BaseWordNumber);
    if (!base) return;
    const std::u16string word1 = WordAsString(*base);
    const std::u16string word2 = WordAsString(*partner);
    // mis_filter_word2 tests only word2 and mis_filter_word1 only word1, while other options test
    // both; a dropped pair is counted once.
    if (mi.MIStopListOption != MIS_none && StopListLoaded()) {
        const bool drop1 = mi.MIStopListOption != mis_filter_word2 && IsStopWord(word1);
        const bool drop2 = mi.MIStopListOption != mis_filter_word1 && IsStopWord(word2);
        if (drop1 || drop2) {
            ++stoplist_MI_words_found;
            return;
        }
    }
    if (word1.empty() || word2.empty()) return;
    rec.w1 = IndexTypeNumber(base->word_type_num);
    rec.w2 = IndexTypeNumber(partner->word_type_num);
    // ScoreAndTestPair stores the scores in rec even when it rejects the pair.
    if (!ScoreAndTestPair(rec)) return;
    if (keeping_log) {
        AddToLogFile(u"WORD " + IntToStr(BaseWordNumber) + u": ", false);
        AddToLogFile(word1 + u" " + word2 + u" freq = " + IntToStr(rec.f1) + u" freq = " + IntToStr(rec.f2) +
                     u" joint = " + IntToStr(rec.joint) + u" total tokens = " + IntToStr(TotalTokensInIndex));
    }
    fMutualInfoList->AddPair(rec, word1, word2);
    // The mirrored entry swaps the frequencies and word numbers but keeps the joint count, gap,
    // text count and scores.
    if (mi.show_pairs_twice) {
        std::swap(rec.f1, rec.f2);
        std::swap(rec.w1, rec.w2);
        fMutualInfoList->AddPair(rec, word2, word1);
    }
}

// Fills every score of Rec from the joint and single frequencies and the index total, passing the
// clamped span on both sides, then tests each score against its minimum; use_OR_for_minima passes
// the pair when any score meets its minimum, otherwise all must.
bool TIndexHandler::ScoreAndTestPair(TMutualInfo_recFeb2016& Rec) {
    const TMutual_info_settings32& mi = IndexSettings.mutual_inforec;
    const auto S = static_cast<int16_t>(ClampedSpan(mi));
    float minima[kMutualInfoStatsCount];
    std::memcpy(minima, mi.minima, sizeof minima);
    bool any = false, all = true;
    for (int32_t s = 0; s < kMutualInfoStatsCount; ++s) {
        Rec.scores[s] = static_cast<float>(RelationshipComputation(static_cast<TMutualInfoStats>(s), Rec.joint, Rec.f1,
                                                                   Rec.f2, TotalTokensInIndex,
                                                                   Tdouble_smallint_type{S, S}));
        const bool passes = Rec.scores[s] >= minima[s];
        any = any || passes;
        all = all && passes;
    }
    return mi.use_OR_for_minima ? any : all;
}

// Describes the relationship settings as one string: the date, then a tab-indented line per
// setting.
std::u16string TIndexHandler::MISettingsAsString() {
    const TMutual_info_settings32& mi = IndexSettings.mutual_inforec;
    const std::u16string br = u"\r\n\t";
    std::u16string s = DateToStr(Date()) + u": " + u"computed" + u": " + u"relationships";
    s += br + (mi.two_way ? u"both left and right" : u"looking right");
    if (mi.omit_left_right_matches) s += br + u"omit if word1=word2";
    // The flag reads the other way round: omitting numbers prints "False".
    s += br + Format(u"%s included: %s", {u"numbers", mi.omit_numbers ? u"False" : u"True"});
    if (mi.show_pairs_twice) s += br + u"show pairs both ways";
    if (mi.MIStopListOption != MIS_none)
        s += br + Format(u"%.0n stoplist tokens removed", {static_cast<double>(stoplist_MI_words_found)});
    // An out-of-range stop_at falls back to the label for coll_stop_none.
    const size_t stop = mi.stop_at < collocates_stop_at_strings.size() ? mi.stop_at : coll_stop_none;
    s += br + Format(u"Stop at = %s", {collocates_stop_at_strings[stop]}) + br +
         Format(u"excluding any based on words whose frequency was higher than %5.3f",
                {static_cast<double>(mi.MI_max_percent)});
    return s;
}

// ---- clusters ----

bool TIndexHandler::ComputeClusters() {
    // Flags are reset first, so an early return leaves ClustersComputed false.
    HashNumber = -1;
    ClustersComputed = false;
    fCancel_pressed = false;
    // ClustersOfType measures from this time to limit how often it reports progress.
    last_report_time_ = Now();
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    if (!fTokenFileStream) return false;
    LongProgress(Format(u"computing %s", {u"clusters"}));
    const TWordClusterSettingsRec& cs = IndexSettings.cluster_settings;
    TTypeIndexTree& types = *TypeIndexTree;
    // Here the stop-list filter follows whether a stop list is loaded, and omit_numbers is taken
    // from the relationship settings.
    types.fUsing_stoplist = StopListLoaded();
    types.fInclude_dispersion = cs.include_dispersion;
    types.fMin_show = IndexSettings.min_show_frequency;
    types.fMax_working_percent = cs.max_working_percent;
    types.fMax_Seconds = cs.max_seconds_per_word;
    types.fprocess_all = IndexSettings.process_all;
    types.fOmit_numbers = IndexSettings.mutual_inforec.omit_numbers;
    types.fTotal_tokens = TotalTokensInIndex;
    last_whole_percent_ = -1;
    const std::vector<TIndexTypeRec*> bases = SelectBaseTypes();
    const auto out_of = static_cast<int32_t>(bases.size());
    for (int32_t i = 0; i < out_of && !fCancel_pressed; ++i) ClustersOfType(*bases[static_cast<size_t>(i)], i, out_of);
    // A cancelled pass counts as failed: fOnClustersDoneFindPhrases is not called and
    // ClustersComputed stays false, though clusters already passed to fOnClusterAddToWordlist stay
    // passed.
    const bool ok = !fCancel_pressed;
    if (ok && fOnClustersDoneFindPhrases) fOnClustersDoneFindPhrases(this);
    ClustersComputed = ok;
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    return ok;
}

// Counts the clusters around each token of base, in one tree per text in batch mode or in a single
// tree otherwise. It then traverses the trees and passes each cluster at or above the minimum
// frequency to fOnClusterAddToWordlist.
void TIndexHandler::ClustersOfType(TIndexTypeRec& base, int32_t position, int32_t out_of) {
    const TWordClusterSettingsRec& cs = IndexSettings.cluster_settings;
    const TTypeIndexTree& types = *TypeIndexTree;
    // The clamps keep 1 <= kmin <= kmax <= kMaxTokenReads; a minimum of 5 with a maximum of 3
    // gives 3 and 3.
    const int32_t kmax = std::clamp(cs.cluster_size_max, 1, kMaxTokenReads);
    const int32_t kmin = std::clamp(cs.cluster_size_min, 1, kmax);
    const TDateTime started = Now();
    const double share = ShareOf(base.freq, types.fTotal_tokens);
    const auto whole = static_cast<int32_t>(std::nearbyint(share));
    // Progress is skipped only for a tiny type (below 0.01 percent) when processing all, within 5
    // seconds of the last report and with an unchanged rounded share; the time difference is in
    // days, hence the factor 86400.
    if (!(types.fprocess_all && share < 0.01 && (started - last_report_time_) * 86400.0 <= 5 &&
          whole == last_whole_percent_)) {
        if (GlobalProgress) GlobalProgress->ProgressShortMessageOutOf(WordAsString(base), position, out_of);
        last_report_time_ = started;
        last_whole_percent_ = whole;
    }
    const bool in_batch = IndexSettings.in_batch;
    // In batch mode each text has its own tree, chosen by file_number - 1; with no fStats there
    // are none.
    const int32_t n_trees = in_batch ? (fStats ? fStats->Count() : 0) : 1;
    std::vector<std::unique_ptr<TNeighbourTree>> trees;
    trees.reserve(static_cast<size_t>(std::max(0, n_trees)));
    for (int32_t k = 0; k < n_trees; ++k)
        trees.push_back(std::make_unique<TNeighbourTree>(cs.include_dispersion, fStats, types.fMin_show, kmin, kmax));

    // The records around a token, read once for all its windows.
    TTokensFileRec around[2 * kMaxTokenReads];
    // Both buffers need at most 2 * kmax - 1 records, from place - (kmax - 1) to place + kmax - 1.
    TTypeRec types_read[2 * kMaxTokenReads];
    auto add_cluster = [&](const TTokensFileRec* window, const TTypeRec* types_of_window, int32_t n) {
        // In batch mode, a window from a text outside the trees raises an exception rather than
        // being counted.
        const int32_t t = window[0].file_number - 1;
        TNeighbourTree* tree = nullptr;
        if (!in_batch)
            tree = trees[0].get();
        else if (t >= 0 && t < n_trees)
            tree = trees[static_cast<size_t>(t)].get();
        else
            throw Exception(u"AddNGram cluster problem");
        MyYieldProcess();
        tree->Add(std::span<const TTypeRec>(types_of_window, static_cast<size_t>(n)), t + 1,
                  window[0].file_byte_position);
    };

    const int32_t N = fTokenFileStream->fTokenEntries;
    int32_t place = base.first_token_place;
    int32_t walked = 0;
    int32_t last_percent = -1;
    while (place >= 0 && place < N && !fCancel_pressed) {
        // For large types, progress is updated every 4096 tokens.
        if (base.freq > 300 && (++walked & 4095) == 0) {
            const int32_t percent = PercentOf(walked, base.freq);
            if (percent != last_percent && GlobalProgress) GlobalProgress->ThisPercent(percent);
            last_percent = percent;
        }
        // The time limit stops the walk but not the traversal below, so a slow type still reports
        // what it has counted so far.
        if (types.fMax_Seconds > 0 && (Now() - started) * 86400.0 > types.fMax_Seconds) break;
        // With process_all only windows starting at the base token are counted; otherwise windows
        // starting up to kmax - 1 tokens earlier are counted too, so kmax 3 and place 10 read
        // records 8 to 12.
        const int32_t first = types.fprocess_all ? place : std::max(0, place - (kmax - 1));
        // Only records that exist are read: the last one ends its text.
        const int32_t end = std::min(N, place + kmax);
        if (!fTokenFileStream->ReadSeveralTextOrderRecs(first, end - first, around)) break;
        for (int32_t k = 0; k < end - first; ++k) types_read[k] = IndexTypeNumber(around[k].word_type_number);
        // The chain link comes from the base record, at offset place - first.
        const int32_t next = around[place - first].next_known_token;
        for (int32_t s = first; s <= place; ++s) {
            MyYieldProcess();
            const TTokensFileRec* window = around + (s - first);
            const int32_t avail = std::min(kmax, N - s);
            // A break may only fall on a sequence's last record.
            int32_t longest = avail;
            // A stopping record may end a cluster but not sit inside one; with kmax 4 and a
            // sentence end at window[1], longest is 2.
            for (int32_t k = 0; k < avail; ++k)
                if (StopsAt(window[k].word_type_number, cs.stop_at)) {
                    longest = k + 1;
                    break;
                }
            for (int32_t n = kmin; n <= longest; ++n)
                if (window[0].file_number == window[n - 1].file_number) add_cluster(window, types_read + (s - first), n);
        }
        if (next <= place) break;  // the chain's end, or damage
        place = next;
    }
    if (GlobalProgress) GlobalProgress->ThisPercent(0);
    for (int32_t k = 0; k < n_trees; ++k) {
        TNeighbourTree& tree = *trees[static_cast<size_t>(k)];
        tree.Traverse();
        // fMost_frequent_cluster keeps the highest value over every tree and base, and is never
        // lowered here.
        fMost_frequent_cluster = std::max(fMost_frequent_cluster, tree.most_frequent_cluster);
        for (TNeighbourRec* cluster : tree.identical_neighbour_Rec_lists)
            if (cluster->freq >= tree.fmin_show_freq && fOnClusterAddToWordlist)
                fOnClusterAddToWordlist(this, &base, static_cast<float>(share), *cluster, position, out_of, k, n_trees);
    }
}

}  // namespace cv
