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
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cv {

// One word type of the counting tree: one cache line, so a look-up reads
// a single line of the record.
struct alignas(64) Wordlist_tree_rec {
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
};
static_assert(sizeof(Wordlist_tree_rec) == 64);

// A string of the table's mode: its first unit and its length in units.
struct TUnitSpan {
    const void* p = nullptr;
    uint32_t units = 0;
};

class TWordTypeTable {
public:
    // unit_bytes: 1 (8-bit) or 2 (UTF-16); divisions: slots of every node's
    // division counts (at least 1); first_slots: the slots to start with
    // (a power of two, at least 2).
    TWordTypeTable(int32_t unit_bytes, int32_t divisions, size_t first_slots = 1024);
    ~TWordTypeTable();
    TWordTypeTable(const TWordTypeTable&) = delete;
    TWordTypeTable& operator=(const TWordTypeTable&) = delete;

    int32_t UnitBytes() const { return unit_bytes_; }
    int32_t Divisions() const { return divisions_; }

    // What a look-up needs of a key: its hash, and the slot's tag. A key with
    // no prefix of at most 8 bytes, or of at most 8 UTF-16 units each below
    // 0x100, is held whole in its slot (one byte a unit, padded with zeros,
    // the length in units in the tag), so finding it compares no text;
    // other keys are compared against their node's strings.
    struct TKey {
        uint64_t hash = 0;
        uint64_t bytes8 = 0;  // the whole key when it is held in the slot, else 0
        uint32_t tag = 0;     // hash bits, and in the low byte the held length + 1 (0: not held)
    };
    // readable16: the 16 bytes from the word's start may be read whatever its
    // length (it lies in a larger buffer), which spares branches on the length.
    TKey KeyOf(TUnitSpan w, TUnitSpan prefix, bool readable16 = false) const {
        const auto* p = static_cast<const uint8_t*>(w.p);
        TKey k;
        if (prefix.units == 0 && w.units <= 8) {
            uint64_t bytes = 0;
            bool held = true;
            if (unit_bytes_ == 1)
                bytes = readable16 ? FirstBytes(p, w.units) : ShortBytes(p, w.units);
            else
                held = Latin1Units(p, w.units, readable16, bytes);
            if (held) {
                k.bytes8 = bytes;
                k.hash = Mix(bytes ^ (w.units * 0x9E3779B97F4A7C15ull) ^ 0x2545F4914F6CDD1Dull, 0x94D049BB133111EBull);
                k.tag = (static_cast<uint32_t>(k.hash >> 32) & ~0xFFu) | (w.units + 1);
                return k;
            }
        }
        const size_t u = static_cast<size_t>(unit_bytes_);
        k.hash = HashBytes(p, w.units * u, 0x2545F4914F6CDD1Dull);
        if (prefix.units != 0)
            k.hash = HashBytes(static_cast<const uint8_t*>(prefix.p), prefix.units * u, k.hash);
        k.tag = static_cast<uint32_t>(k.hash >> 32) & ~0xFFu;
        return k;
    }

    // The live node of the key, or -1.
    int32_t Find(TUnitSpan w, TUnitSpan prefix, const TKey& key) const {
        const bool held = (key.tag & 0xFFu) != 0;
        for (uint64_t i = key.hash & mask_;; i = (i + 1) & mask_) {
            const TSlot& s = slots_[i];
            if (s.node == 0) return -1;
            if (s.tag != key.tag) continue;
            if (held) {
                if (s.bytes8 == key.bytes8) return static_cast<int32_t>(s.node - 1);
                continue;
            }
            const int32_t node = static_cast<int32_t>(s.node - 1);
            if (SameKey(nodes_[static_cast<size_t>(node)], w, prefix)) return node;
        }
    }
    // Adds a node for a key that Find did not find: copies of the strings,
    // counts and division counts zero. Its index.
    int32_t Add(TUnitSpan w, TUnitSpan prefix, const TKey& key);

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
    // The same order for two records of this table's mode.
    int32_t CompareRecords(const Wordlist_tree_rec& x, const Wordlist_tree_rec& y) const;

    // Bytes held by nodes, slots and string blocks.
    int64_t MemoryBytes() const;

private:
    // A slot: node + 1 (0 empty), its key's tag and held bytes. A retired
    // node's slot keeps its node and takes a tag no key has (low byte 0xFF).
    struct TSlot {
        uint64_t bytes8 = 0;
        uint32_t tag = 0;
        uint32_t node = 0;
    };
    static_assert(sizeof(TSlot) == 16);
    static constexpr uint32_t kRetiredTag = ~uint32_t{0};

    static uint64_t Mix(uint64_t a, uint64_t b) {
        const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
        return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
    }
    // n (at most 8) bytes as a number, the rest zero; reads only those bytes.
    static uint64_t ShortBytes(const uint8_t* p, size_t n) {
        if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            return uint64_t{a} | (uint64_t{b} << ((n - 4) * 8));
        }
        if (n == 0) return 0;
        return uint64_t{p[0]} | (uint64_t{p[n >> 1]} << ((n >> 1) * 8)) | (uint64_t{p[n - 1]} << ((n - 1) * 8));
    }
    // The same from an 8-byte read.
    static uint64_t FirstBytes(const uint8_t* p, size_t n) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return n == 0 ? 0 : v & (~uint64_t{0} >> (64 - 8 * n));
    }
    // n (at most 8) UTF-16 units as bytes, the rest zero, when each is below
    // 0x100; false when one is not.
    static bool Latin1Units(const uint8_t* p, size_t n, bool readable16, uint64_t& out) {
#if defined(__SSE2__)
        if (readable16) {
            const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
            const __m128i keep = _mm_cmplt_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(n)));
            const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), keep);
            const __m128i high = _mm_srli_epi16(v, 8);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) != 0xFFFF) return false;
            out = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
            return true;
        }
#endif
        uint64_t x = 0;
        for (size_t i = 0; i < n; ++i) {
            uint16_t c;
            std::memcpy(&c, p + 2 * i, 2);
            if (c > 0xFF) return false;
            x |= uint64_t{c} << (8 * i);
        }
        out = x;
        return true;
    }
    // Reads every byte once: whole 8-byte words, then the tail as two
    // overlapping 4-byte reads (4 to 7 bytes) or first, middle and last byte.
    static uint64_t HashBytes(const uint8_t* p, size_t n, uint64_t seed) {
        uint64_t h = seed ^ (n * 0x9E3779B97F4A7C15ull);
        while (n >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            h = Mix(h ^ v, 0xBF58476D1CE4E5B9ull);
            p += 8;
            n -= 8;
        }
        uint64_t v = 0;
        if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            v = (uint64_t{a} << 32) | b;
        } else if (n > 0) {
            v = (uint64_t{p[0]} << 16) | (uint64_t{p[n >> 1]} << 8) | p[n - 1];
        }
        return Mix(h ^ v, 0x94D049BB133111EBull);
    }
    // Equal first and last sizeof(T) bytes (n from sizeof(T) to twice that).
    template <class T>
    static bool SameEnds(const uint8_t* x, const uint8_t* y, size_t n) {
        T x0, x1, y0, y1;
        std::memcpy(&x0, x, sizeof(T));
        std::memcpy(&y0, y, sizeof(T));
        std::memcpy(&x1, x + n - sizeof(T), sizeof(T));
        std::memcpy(&y1, y + n - sizeof(T), sizeof(T));
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    // Equal byte strings; short ones compared in a few overlapping loads.
    static bool SameBytes(const void* a, const void* b, size_t n) {
        const auto* x = static_cast<const uint8_t*>(a);
        const auto* y = static_cast<const uint8_t*>(b);
        if (n >= 8 && n <= 16) return SameEnds<uint64_t>(x, y, n);
        if (n >= 4 && n < 8) return SameEnds<uint32_t>(x, y, n);
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (x[i] != y[i]) return false;
            return true;
        }
        return std::memcmp(x, y, n) == 0;
    }
    bool SameKey(const Wordlist_tree_rec& n, TUnitSpan w, TUnitSpan prefix) const {
        const size_t u = static_cast<size_t>(unit_bytes_);
        return n.w_units == w.units && n.prefix_units == prefix.units && SameBytes(n.w, w.p, w.units * u) &&
               (prefix.units == 0 || SameBytes(n.prefixo_or_tag, prefix.p, prefix.units * u));
    }

    void* Carve(size_t bytes);
    void Grow();

    int32_t unit_bytes_;
    int32_t divisions_;
    std::vector<Wordlist_tree_rec> nodes_;
    std::vector<TSlot> slots_;
    size_t first_slots_;
    uint64_t mask_ = 0;
    int32_t live_ = 0;
    size_t used_slots_ = 0;  // live and retired
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    size_t left_ = 0;
    int64_t block_bytes_ = 0;
};

}  // namespace cv
