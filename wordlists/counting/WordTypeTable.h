// The word types of a count, keyed by their exact spelling: a hash table
// over (word, prefix, suffix) in the code units of the count's mode (bytes
// for 8-bit text, UTF-16 units otherwise).
//
// A look-up allocates nothing; a miss adds one node record whose strings and
// division counts are carved out of blocks that never move, so the pointers
// a node holds stay valid until the table is cleared. Node records move as
// the table grows: hold indexes, not node addresses, across an Add.
//
// The suffix of a counted word is always empty: a node's suffixo points at
// the zero that ends its prefix. Nodes can be retired (a deleted node is
// never found again) and listed in ordinal order: word, then prefix, then
// suffix, each compared unit by unit as unsigned numbers, a string that is
// the start of another coming first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cv {

// One word type of the counting tree.
struct Wordlist_tree_rec {
    void* w = nullptr;               // the word, zero-terminated
    void* prefixo_or_tag = nullptr;  // the tag split off the token ("" when none)
    void* suffixo = nullptr;         // always ""
    int32_t file_number = 0;         // the last text in which the word was counted
    int32_t run_w = 0;               // run token number at the word's last occurrence
    int32_t n_files = 0;             // texts in which the word occurs
    int32_t f = 0;                   // frequency
    int32_t* division_freqs = nullptr;  // occurrences per division
    int32_t division_count = 0;
    uint32_t w_units = 0;       // units of w
    uint32_t prefix_units = 0;  // units of prefixo_or_tag
    bool deleted = false;
    uint64_t hash = 0;
};

// A string of the table's mode: its first unit and its length in units.
struct TUnitSpan {
    const void* p = nullptr;
    uint32_t units = 0;
};

class TWordTypeTable {
public:
    // unit_bytes: 1 (8-bit) or 2 (UTF-16); divisions: slots of every node's
    // division counts (at least 1).
    TWordTypeTable(int32_t unit_bytes, int32_t divisions);
    ~TWordTypeTable();
    TWordTypeTable(const TWordTypeTable&) = delete;
    TWordTypeTable& operator=(const TWordTypeTable&) = delete;

    int32_t UnitBytes() const { return unit_bytes_; }
    int32_t Divisions() const { return divisions_; }

    // The hash of a key: word and prefix (an empty prefix hashes as none).
    uint64_t Hash(TUnitSpan w, TUnitSpan prefix) const;

    // The live node of the key, or -1.
    int32_t Find(TUnitSpan w, TUnitSpan prefix, uint64_t hash) const;
    // Adds a node for a key that Find did not find: copies of the strings,
    // counts and division counts zero. Its index.
    int32_t Add(TUnitSpan w, TUnitSpan prefix, uint64_t hash);

    Wordlist_tree_rec& Node(int32_t i) { return nodes_[static_cast<size_t>(i)]; }
    const Wordlist_tree_rec& Node(int32_t i) const { return nodes_[static_cast<size_t>(i)]; }
    // Nodes ever added (retired ones included).
    int32_t NodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    // Nodes not retired.
    int32_t LiveCount() const { return live_; }

    // The node is never found again; its record stays (marked deleted).
    void Retire(int32_t i);
    // Drops every node and string.
    void Clear();

    // The live nodes in ordinal order of (word, prefix, suffix).
    std::vector<int32_t> OrdinalOrder() const;
    // a before b in that order: negative, zero or positive.
    int32_t CompareNodes(int32_t a, int32_t b) const;

    // Bytes held by nodes, slots and string blocks.
    int64_t MemoryBytes() const;

private:
    void* Carve(size_t bytes);
    void Grow();
    bool SameKey(const Wordlist_tree_rec& n, TUnitSpan w, TUnitSpan prefix) const;

    int32_t unit_bytes_;
    int32_t divisions_;
    std::vector<Wordlist_tree_rec> nodes_;
    // Slot: (hash >> 32) << 32 | (node + 1); 0 empty, kRetiredSlot a retired node.
    std::vector<uint64_t> slots_;
    uint64_t mask_ = 0;
    int32_t live_ = 0;
    size_t used_slots_ = 0;  // live and retired
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    size_t left_ = 0;
    int64_t block_bytes_ = 0;
};

}  // namespace cv
