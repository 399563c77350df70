/*
 * Counts word clusters, phrase frames and word pairs. Each tree keeps its records in a vector and
 * finds a repeat through a hash: its own open-addressing table in TNeighbourTree, an unordered_map
 * in the other two. Record positions are sorted only when a tree is walked. Each TNeighbourRec can
 * become a holder in TPhraseFramesList, and PhraseFrames feeds every holder's gapped combinations
 * from TGappedComb into a TPhraseFrameTree. Each walk hands on the records that reach their
 * threshold, either through a list or through a callback. Dispersion lays all texts end to end and
 * places each hit in one of the divisions.
 */
#include "wordlists/analyses/ClusterTrees.h"

#include <algorithm>
#include <numeric>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// Length decides first: {9,1} sorts before {1,2,3} because 2 < 3. Sequences of equal length then
// compare element by element with <.
int32_t CompareTypeSequences(const TTypeRecArray& a, const TTypeRecArray& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// The size is mixed into the seed, so an empty span hashes to the seed itself. Folding the high
// half down after each step matters because TNeighbourTree keeps only the low 32 bits.
size_t TTypeRecArrayHash::operator()(std::span<const TTypeRec> a) const noexcept {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ a.size();
    for (const TTypeRec t : a) {
        h ^= t;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
    }
    return static_cast<size_t>(h);
}

namespace {

// The positions of the records in sequence order.
template <class Rec, class Key>
std::vector<size_t> SequenceOrder(const std::vector<std::unique_ptr<Rec>>& records, Key key) {
    // Indices are sorted instead of records, so the record vectors keep their order, and the
    // indices stored in table_ and slots_ stay valid.
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return CompareTypeSequences(key(*records[x]), key(*records[y])) < 0;
    });
    return order;
}

}  // namespace

// ---- gapped combinations ----

void TGappedComb::Generate(const TTypeRecArray& sequence) {
    // Cleared first, so combis holds only this sequence's combinations.
    combis.clear();
    const size_t n = sequence.size();
    if (n < 3) return;
    // For {a,b,c,d} this gives 7 combinations. At length 4 it gives {a,G,c,d}, {a,b,G,d} and
    // {a,b,c,G}. At length 3 it gives {a,G,c}, {b,G,d}, {a,b,G} and {b,c,G}. The gap is never at
    // position 0.
    for (size_t s = n; s >= 3; --s)
        for (size_t g = 1; g < s; ++g)
            for (size_t o = 0; o + s <= n; ++o) {
                TTypeRecArray c(sequence.begin() + static_cast<ptrdiff_t>(o),
                                sequence.begin() + static_cast<ptrdiff_t>(o + s));
                c[g] = kGapMarker;
                combis.push_back(std::move(c));
            }
}

// ---- cluster tree ----

TNeighbourTree::TNeighbourTree(bool include_dispersion_, TCVStatsList* Stats, int32_t min_show_freq,
                               int32_t cluster_size_min, int32_t cluster_size_max)
    : stats(Stats),
      include_dispersion(include_dispersion_),
      fcluster_size_min(cluster_size_min),
      fcluster_size_max(cluster_size_max),
      fmin_show_freq(min_show_freq) {}

// Probing is linear. It stops at the first free slot, and Added keeps the table at most half full,
// so one always exists. The sequence is compared only after the stored hash matches.
int64_t TNeighbourTree::Find(std::span<const TTypeRec> sequence, uint32_t h) const {
    if (table_.empty()) return -1;
    // The table size is 1024 doubled any number of times, so it is a power of two, and masking
    // wraps the probe.
    const size_t mask = table_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const TSlot& slot = table_[at];
        if (slot.record == 0) return -1;
        if (slot.hash == h) {
            const TTypeRecArray& have = records_[slot.record - 1]->neighbours;
            if (std::equal(have.begin(), have.end(), sequence.begin(), sequence.end())) return slot.record - 1;
        }
    }
}

// Takes the first free slot without checking for an equal sequence. Callers place only records
// that Find did not find, or old slots during a rehash.
void TNeighbourTree::Place(uint32_t h, uint32_t i) {
    const size_t mask = table_.size() - 1;
    size_t at = h & mask;
    while (table_[at].record != 0) at = (at + 1) & mask;
    table_[at] = TSlot{h, i + 1};
}

void TNeighbourTree::Added(std::unique_ptr<TNeighbourRec> rec, uint32_t h) {
    records_.push_back(std::move(rec));
    // At most half full.
    if (records_.size() * 2 > table_.size()) {
        std::vector<TSlot> old = std::move(table_);
        table_.assign(std::max<size_t>(1024, old.size() * 2), TSlot{});
        for (const TSlot& slot : old)
            if (slot.record != 0) Place(slot.hash, slot.record - 1);
    }
    Place(h, static_cast<uint32_t>(records_.size() - 1));
}

// A repeat is counted with current_filenumber and current_byte_pos, not with Rec's own fields, so
// the caller sets those first. A repeated Rec's hits_info is dropped.
void TNeighbourTree::Insert(TNeighbourRec&& Rec) {
    const auto h = static_cast<uint32_t>(TTypeRecArrayHash{}(Rec.neighbours));
    const int64_t found = Find(Rec.neighbours, h);
    if (found >= 0) {
        CountAgain(*records_[static_cast<size_t>(found)]);
        return;
    }
    Added(std::make_unique<TNeighbourRec>(std::move(Rec)), h);
}

void TNeighbourTree::Add(std::span<const TTypeRec> sequence, int32_t text, int32_t byte_pos) {
    // Set before the lookup, so that CountAgain credits the hit to this text.
    current_filenumber = text;
    current_byte_pos = byte_pos;
    const auto h = static_cast<uint32_t>(TTypeRecArrayHash{}(sequence));
    const int64_t found = Find(sequence, h);
    if (found >= 0) {
        CountAgain(*records_[static_cast<size_t>(found)]);
        return;
    }
    auto rec = std::make_unique<TNeighbourRec>();
    rec->file_number = text;
    rec->freq = 1;
    rec->neighbour_n_files = 1;
    if (include_dispersion) rec->hits_info.push_back(T2_longint_rec{text, byte_pos});
    rec->neighbours.assign(sequence.begin(), sequence.end());
    Added(std::move(rec), h);
}

// neighbour_n_files grows whenever the text differs from the last one counted. It equals the
// number of texts only when each text's hits arrive together: texts 1, 2, 1 count 3.
void TNeighbourTree::CountAgain(TNeighbourRec& found) {
    ++found.freq;
    if (include_dispersion)
        found.hits_info.push_back(T2_longint_rec{current_filenumber, static_cast<int32_t>(current_byte_pos)});
    if (found.file_number != current_filenumber) {
        ++found.neighbour_n_files;
        found.file_number = current_filenumber;
    }
}

// The list is rebuilt on each walk. most_frequent_cluster is never lowered, and it counts clusters
// below fmin_show_freq too. The stored pointers stay valid while records_ is not cleared, because
// each record lives in its own allocation.
void TNeighbourTree::Traverse() {
    identical_neighbour_Rec_lists.clear();
    for (const size_t i : SequenceOrder(records_, [](const TNeighbourRec& r) -> const TTypeRecArray& {
             return r.neighbours;
         })) {
        TNeighbourRec& rec = *records_[i];
        if (rec.freq >= fmin_show_freq) identical_neighbour_Rec_lists.push_back(&rec);
        most_frequent_cluster = std::max(most_frequent_cluster, rec.freq);
    }
}

float ClusterDispersionOver(const std::vector<int64_t>& text_sizes, int32_t divisions, const TNeighbourRec& Rec) {
    if (Rec.hits_info.empty() || divisions < 1) return 0;
    // starts holds prefix sums. For sizes {100,50} it is {0,100,150}, so byte 10 of text 2 lies at
    // 110.
    std::vector<int64_t> starts(text_sizes.size() + 1, 0);
    for (size_t i = 0; i < text_sizes.size(); ++i) starts[i + 1] = starts[i] + text_sizes[i];
    const std::vector<int64_t> ends = ComputedByteDivisions(starts.back(), divisions);
    std::vector<int32_t> counts(ends.size(), 0);
    for (const T2_longint_rec& hit : Rec.hits_info) {
        // Texts count from 1; a hit of a text outside the list counts nowhere.
        if (hit.long0 < 1 || static_cast<size_t>(hit.long0) > text_sizes.size()) continue;
        const int64_t pos = starts[static_cast<size_t>(hit.long0 - 1)] + hit.long1;
        // d is the first division end greater than pos. A position at or past the last end counts
        // in no division.
        const auto d = std::upper_bound(ends.begin(), ends.end(), pos) - ends.begin();
        if (pos >= 0 && static_cast<size_t>(d) < ends.size()) ++counts[static_cast<size_t>(d)];
    }
    return static_cast<float>(DispersionValue(std::span<const int32_t>(counts)));
}

float ClusterDispersion(TCVStatsList& Stats, const TNeighbourRec& Rec) {
    if (Rec.hits_info.empty()) return 0;
    std::vector<int64_t> sizes;
    sizes.reserve(static_cast<size_t>(std::max(0, Stats.Count())));
    // Row i holds text i+1, which matches the 1-based text numbers in the hits.
    for (int32_t i = 0; i < Stats.Count(); ++i) sizes.push_back(Stats.Entry(i)->fdata.base.file_size);
    return ClusterDispersionOver(sizes, GetWordListDispersionDivisions(), Rec);
}

// ---- phrase frames ----

TPhraseFrameTree::TPhraseFrameTree(int32_t min_freq_, TAddPhraseFramToWordlist event)
    : min_freq(min_freq_), OnAddToWordlist(std::move(event)) {}

void TPhraseFrameTree::InsertHolder(const TPhraseFrame_Rec& holder) {
    current_item_frequency = holder.frequency;
    // Only the holder's first row is linked. Every combination of this holder gets that row and
    // the holder's full frequency.
    current_item_WL_Pointer = holder.linked_WL_entries.empty() ? nullptr : holder.linked_WL_entries.front();
    comb_.Generate(holder.neighbour_pattern);
    for (TTypeRecArray& c : comb_.combis) {
        MyYieldProcess();
        // The map stores its own copy of c as the key, so c can still be moved into the new node.
        // The mapped value is the new node's index in nodes_.
        const auto [it, added] = slots_.try_emplace(c, nodes_.size());
        if (added) {
            auto node = std::make_unique<TPhraseFrame_Rec>();
            node->linked_WL_entries.push_back(current_item_WL_Pointer);
            node->frequency = current_item_frequency;
            node->neighbour_pattern = std::move(c);
            nodes_.push_back(std::move(node));
        } else {
            TPhraseFrame_Rec& found = *nodes_[it->second];
            found.linked_WL_entries.push_back(current_item_WL_Pointer);
            found.frequency += current_item_frequency;
        }
    }
}

void TPhraseFrameTree::Traverse() {
    for (const size_t i : SequenceOrder(nodes_, [](const TPhraseFrame_Rec& r) -> const TTypeRecArray& {
             return r.neighbour_pattern;
         })) {
        TPhraseFrame_Rec& node = *nodes_[i];
        // More than one link means the frame was reached from more than one insertion. A missing
        // callback skips every frame.
        if (node.linked_WL_entries.size() > 1 && node.frequency >= min_freq && OnAddToWordlist)
            OnAddToWordlist(node);
    }
}

void TPhraseFramesList::Clear() {
    // These sentinels make the first AddANeighbourRec set both the lowest and the highest value.
    lowest_inserted = 2147483647;
    highest_inserted = 0;
    longest_inserted = 0;
    shortest_inserted = 2147483647;
    items.clear();
}

void TPhraseFramesList::AddANeighbourRec(TCVBaseListObject* row, const TNeighbourRec& rec) {
    auto holder = std::make_unique<TPhraseFrame_Rec>();
    holder->linked_WL_entries.push_back(row);
    holder->frequency = rec.freq;
    holder->neighbour_pattern = rec.neighbours;
    // The length is clamped to INT32_MAX before it is narrowed.
    const auto length = static_cast<int32_t>(std::min<size_t>(rec.neighbours.size(), INT32_MAX));
    shortest_inserted = std::min(shortest_inserted, length);
    longest_inserted = std::max(longest_inserted, length);
    // Only the first type of each sequence is tracked. An empty sequence changes the lengths but
    // not these two.
    if (!rec.neighbours.empty()) {
        lowest_inserted = std::min(lowest_inserted, rec.neighbours.front());
        highest_inserted = std::max(highest_inserted, rec.neighbours.front());
    }
    items.push_back(std::move(holder));
}

std::unique_ptr<TPhraseFrameTree> TPhraseFramesList::PhraseFrames(TAddPhraseFramToWordlist event) {
    auto tree = std::make_unique<TPhraseFrameTree>(min_freq, std::move(event));
    const auto n = static_cast<int32_t>(items.size());
    for (int32_t i = 0; i < n; ++i) {
        // The product is computed in int64_t, so i * 100 cannot overflow. With no items the loop
        // never runs, so there is no division by 0.
        if (GlobalProgress) GlobalProgress->ThisPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        tree->InsertHolder(*items[static_cast<size_t>(i)]);
    }
    return tree;
}

// ---- pair tree ----

TPairTree::TPairTree(int32_t min_show_freq_, int32_t base_freq_, uint32_t base_word_type_number_, TObject* owner,
                     TOnClusterOfTokensHandler event, bool store_all_positions_, int32_t span_)
    : fOwner(owner),
      OnClusterIdentified(std::move(event)),
      base_word_type_number(base_word_type_number_),
      base_freq(base_freq_),
      min_show_freq(min_show_freq_),
      store_all_positions(store_all_positions_),
      span(std::max(0, span_)) {}

void TPairTree::Add(uint32_t partner, int32_t file_number, int32_t gap, int32_t position) {
    // Gaps from 0 to span are kept, and any other gap is dropped. With span 5 each array has 6
    // entries, indexed by gap.
    if (gap < 0 || gap > span) return;
    // slots_ maps a partner's type number to its index in records_.
    const auto [it, added] = slots_.try_emplace(partner, static_cast<uint32_t>(records_.size()));
    if (added) {
        TPairRec rec;
        rec.word_type_number = partner;
        rec.file_number = file_number;
        rec.n_files = 1;
        rec.gaps.assign(static_cast<size_t>(span) + 1, 0);
        rec.joint_freqs.assign(static_cast<size_t>(span) + 1, 0);
        rec.gaps[static_cast<size_t>(gap)] = 1;
        rec.joint_freqs[static_cast<size_t>(gap)] = 1;
        if (store_all_positions) rec.wheres.push_back(position);
        records_.push_back(std::move(rec));
        return;
    }
    TPairRec& found = records_[it->second];
    // This has the same rule as TNeighbourTree: n_files counts changes of text, so it matches the
    // number of texts only when each text's meetings come together.
    if (found.file_number != file_number) {
        ++found.n_files;
        found.file_number = file_number;
    }
    // Both arrays always grow together here.
    ++found.gaps[static_cast<size_t>(gap)];
    ++found.joint_freqs[static_cast<size_t>(gap)];
    if (store_all_positions) found.wheres.push_back(position);
}

void TPairTree::Traverse() {
    // Indices are sorted by type number, which keeps records_ and the indices in slots_ in place.
    std::vector<uint32_t> order(records_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t x, uint32_t y) { return records_[x].word_type_number < records_[y].word_type_number; });
    for (const uint32_t i : order) {
        TPairRec& rec = records_[i];
        int64_t sum = 0;
        for (size_t g = 0; g < rec.gaps.size() && g < rec.joint_freqs.size(); ++g) sum += rec.joint_freqs[g];
        // Recomputed on every walk, and clamped to INT32_MAX.
        rec.joint_freq_over_span = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
        if (min_show_freq <= rec.joint_freq_over_span && OnClusterIdentified)
            OnClusterIdentified(fOwner, static_cast<int32_t>(base_word_type_number), base_freq, rec);
    }
}

}  // namespace cv
