// The working trees of index clusters and relationships: gapped combinations
// and phrase frames (TGappedComb, TPhraseFramesList, TPhraseFrameTree), the
// cluster tree (TNeighbourTree) and the pair tree of one base word
// (TPairTree), with the dispersion of a cluster's hits.
//
// Each tree counts in a hash map keyed by its sequence or type number and
// sorts once when walked, so the walk is in the order of the sequence
// comparison (shorter first, then element by element, unsigned) or of the
// type number.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Objects.h"
#include "runtime/identity/basic_types.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

class TCVBaseListObject;
class TCVStatsList;

// The open slot of a gapped combination.
inline constexpr TTypeRec kGapMarker = 268435455;

// Negative, 0 or positive as a sorts before, with or after b.
int32_t CompareTypeSequences(const TTypeRecArray& a, const TTypeRecArray& b);

// Hash and equality of sequences, looked up as spans without a copy.
struct TTypeRecArrayHash {
    using is_transparent = void;
    size_t operator()(std::span<const TTypeRec> a) const noexcept;
};
struct TTypeRecArrayEqual {
    using is_transparent = void;
    bool operator()(std::span<const TTypeRec> a, std::span<const TTypeRec> b) const noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};
using TSequenceSlots = std::unordered_map<TTypeRecArray, size_t, TTypeRecArrayHash, TTypeRecArrayEqual>;

class TGappedComb {
public:
    // For n >= 3 types: each length s from n down to 3, each gap position 1 ..
    // s - 1, each start 0 .. n - s, the s types from the start with the gap
    // position replaced by kGapMarker. Shorter sequences give nothing.
    void Generate(const TTypeRecArray& sequence);
    TTypeRecArrayArray combis;
};

// ---- clusters ----

struct TNeighbourRec {
    int32_t neighbour_n_files = 0;
    int32_t file_number = 0;  // last text counted
    int32_t freq = 0;
    std::vector<T2_longint_rec> hits_info;  // long0 text number, long1 byte position
    TTypeRecArray neighbours;
};

class TNeighbourTree {
public:
    TNeighbourTree(bool include_dispersion, TCVStatsList* Stats, int32_t min_show_freq, int32_t cluster_size_min,
                   int32_t cluster_size_max);

    // Counts Rec's cluster: a new one is kept as given (its record already
    // counts one hit), an equal one adds a hit of current_filenumber /
    // current_byte_pos.
    void Insert(TNeighbourRec&& Rec);
    // The same for a sequence met in text at byte_pos, copied only when new.
    void Add(std::span<const TTypeRec> sequence, int32_t text, int32_t byte_pos);
    // In sequence order: the clusters whose freq reaches fmin_show_freq go to
    // identical_neighbour_Rec_lists; most_frequent_cluster follows the
    // largest freq.
    void Traverse();
    int32_t Count() const { return static_cast<int32_t>(records_.size()); }

    TCVStatsList* stats;
    bool include_dispersion;
    int64_t current_byte_pos = 0;
    int32_t current_filenumber = 0;
    int32_t fcluster_size_min;
    int32_t fcluster_size_max;
    int32_t most_frequent_cluster = 0;
    int32_t fmin_show_freq;
    // The clusters that qualified at the last walk (owned by the tree).
    std::vector<TNeighbourRec*> identical_neighbour_Rec_lists;

private:
    void CountAgain(TNeighbourRec& found);
    // The record holding sequence (of hash h), or -1; Place puts record i in
    // the table.
    int64_t Find(std::span<const TTypeRec> sequence, uint32_t h) const;
    void Place(uint32_t h, uint32_t i);
    void Added(std::unique_ptr<TNeighbourRec> rec, uint32_t h);
    std::vector<std::unique_ptr<TNeighbourRec>> records_;
    // Open addressing: each slot the hash of a sequence and its record + 1
    // (0 free), so a probe reads a record only when the hashes agree.
    struct TSlot {
        uint32_t hash = 0;
        uint32_t record = 0;
    };
    std::vector<TSlot> table_;
};

// The dispersion of a cluster's hits over the texts of Stats laid end to end
// (divisions as the settings buffer's dispersion divisions); 0 without hits.
float ClusterDispersion(TCVStatsList& Stats, const TNeighbourRec& Rec);
// The same over given text sizes (in row order) and division count.
float ClusterDispersionOver(const std::vector<int64_t>& text_sizes, int32_t divisions, const TNeighbourRec& Rec);

// ---- phrase frames ----

struct TPhraseFrame_Rec {
    std::vector<TCVBaseListObject*> linked_WL_entries;
    int32_t frequency = 0;
    TTypeRecArray neighbour_pattern;
};

using TAddPhraseFramToWordlist = std::function<void(TPhraseFrame_Rec&)>;

class TPhraseFrameTree {
public:
    TPhraseFrameTree(int32_t min_freq, TAddPhraseFramToWordlist event);
    // Adds every gapped combination of the holder's pattern, each linked to
    // its first row and counting its frequency.
    void InsertHolder(const TPhraseFrame_Rec& holder);
    // In pattern order: frames linked to more than one row whose frequency
    // reaches min_freq go to OnAddToWordlist.
    void Traverse();
    int32_t Count() const { return static_cast<int32_t>(nodes_.size()); }

    TCVBaseListObject* current_item_WL_Pointer = nullptr;
    int32_t current_item_frequency = 0;
    int32_t min_freq;
    TAddPhraseFramToWordlist OnAddToWordlist;

private:
    TGappedComb comb_;
    std::vector<std::unique_ptr<TPhraseFrame_Rec>> nodes_;
    TSequenceSlots slots_;
};

class TPhraseFramesList {
public:
    TPhraseFramesList() { Clear(); }
    void Clear();
    // One holder: the row, the cluster's frequency and sequence.
    void AddANeighbourRec(TCVBaseListObject* row, const TNeighbourRec& rec);
    // A tree holding the gapped combinations of every holder; the caller
    // walks it.
    std::unique_ptr<TPhraseFrameTree> PhraseFrames(TAddPhraseFramToWordlist event);
    int32_t Count() const { return static_cast<int32_t>(items.size()); }

    std::vector<std::unique_ptr<TPhraseFrame_Rec>> items;
    int32_t longest_inserted = 0;
    int32_t shortest_inserted = 2147483647;
    uint32_t lowest_inserted = 2147483647;
    uint32_t highest_inserted = 0;
    int32_t min_freq = 0;
};

// ---- word pairs ----

using TDynamicArrayOfGaps = std::vector<int32_t>;

struct TPairRec {
    uint32_t word_type_number = 0;
    int32_t file_number = 0;
    int32_t n_files = 0;
    int32_t joint_freq_over_span = 0;
    TDynamicArrayOfGaps joint_freqs;
    TDynamicArrayOfGaps gaps;
    std::vector<int32_t> wheres;
};

class TPairTree;
using TOnClusterOfTokensHandler =
    std::function<void(TObject* Sender, int32_t base_word_number, int32_t base_freq, TPairRec& WordInfo)>;

// The partners of one base type, keyed by type number. Gaps are counted in
// arrays of span + 1 entries, indexed by distance.
class TPairTree {
public:
    TPairTree(int32_t min_show_freq, int32_t base_freq, uint32_t base_word_type_number, TObject* owner,
              TOnClusterOfTokensHandler event, bool store_all_positions, int32_t span);
    // One meeting of partner at distance gap (1 .. span) in text file_number;
    // position goes to wheres when positions are stored.
    void Add(uint32_t partner, int32_t file_number, int32_t gap, int32_t position = 0);
    // In type-number order: joint_freq_over_span := the sum of joint_freqs;
    // partners reaching min_show_freq go to OnClusterIdentified.
    void Traverse();
    int32_t Count() const { return static_cast<int32_t>(records_.size()); }

    TObject* fOwner;
    TOnClusterOfTokensHandler OnClusterIdentified;
    uint32_t base_word_type_number;
    int32_t base_freq;
    int32_t min_show_freq;
    bool store_all_positions;
    int32_t span;

private:
    std::vector<TPairRec> records_;
    std::unordered_map<uint32_t, uint32_t> slots_;
};

}  // namespace cv
