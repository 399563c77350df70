/*
 * Implements the out-of-line parts of the word-type table: adding, growing, retiring, clearing,
 * ordering and memory accounting. Add carves one 8-byte-aligned chunk per node (division counts,
 * then the word and the prefix, each zero-terminated), appends the node record and claims a slot
 * by linear probing. A slot stores node index + 1, so 0 marks it empty. Retired slots stay
 * occupied until Grow rehashes only the live ones. Clear returns the table to its first slot count
 * and frees every string.
 */
#include "wordlists/counting/WordTypeTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace cv {

namespace {

// Chunks come from 1 MiB blocks; a larger request gets a block of exactly its own rounded size.
constexpr size_t kStringBlock = size_t{1} << 20;

template <class Unit>
int32_t CompareUnits(const void* a, uint32_t na, const void* b, uint32_t nb) {
    const auto* x = static_cast<const Unit*>(a);
    const auto* y = static_cast<const Unit*>(b);
    const uint32_t n = std::min(na, nb);
    if constexpr (sizeof(Unit) == 1) {
        const int c = n ? std::memcmp(x, y, n) : 0;
        if (c != 0) return c;
    } else {
        for (uint32_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

// A unit size other than 2 becomes 1, and the slot count is rounded up to a power of two so mask_
// works: 1000 gives 1024, 0 gives 2.
TWordTypeTable::TWordTypeTable(int32_t unit_bytes, int32_t divisions, size_t first_slots)
    : unit_bytes_(unit_bytes == 2 ? 2 : 1),
      divisions_(std::max(divisions, 1)),
      first_slots_(std::bit_ceil(std::max<size_t>(first_slots, 2))) {
    slots_.assign(first_slots_, TSlot{});
    mask_ = first_slots_ - 1;
}

TWordTypeTable::~TWordTypeTable() = default;

void* TWordTypeTable::Carve(size_t bytes) {
    // Rounding to 8 (13 becomes 16) keeps the int32 division counts at each chunk's start aligned.
    // A block's unused tail is abandoned when a new block starts.
    bytes = (bytes + 7) & ~size_t{7};
    if (bytes > left_) {
        const size_t size = std::max(kStringBlock, bytes);
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        next_ = blocks_.back().get();
        left_ = size;
        block_bytes_ += static_cast<int64_t>(size);
    }
    void* p = next_;
    next_ += bytes;
    left_ -= bytes;
    return p;
}

int32_t TWordTypeTable::Add(TUnitSpan w, TUnitSpan prefix, const TKey& key) {
    // Keeps every index, and index + 1 in its slot, a positive int32.
    if (nodes_.size() >= 0x7FFFFFFEu) throw std::bad_alloc();
    // Occupancy stays at most half: with 1024 slots, 512 used forces a Grow. A free slot therefore
    // always exists, so the probe loops end.
    if ((used_slots_ + 1) * 2 > slots_.size()) Grow();
    const size_t u = static_cast<size_t>(unit_bytes_);
    // word, zero, prefix, zero; the suffix is the last zero.
    const size_t text_bytes = (w.units + 1 + prefix.units + 1) * u;
    const size_t div_bytes = static_cast<size_t>(divisions_) * sizeof(int32_t);
    auto* block = static_cast<std::byte*>(Carve(div_bytes + text_bytes));
    auto* divs = reinterpret_cast<int32_t*>(block);
    std::memset(divs, 0, div_bytes);
    std::byte* text = block + div_bytes;
    if (w.units) std::memcpy(text, w.p, w.units * u);
    std::memset(text + w.units * u, 0, u);
    std::byte* pre = text + (w.units + 1) * u;
    if (prefix.units) std::memcpy(pre, prefix.p, prefix.units * u);
    std::memset(pre + prefix.units * u, 0, u);

    Wordlist_tree_rec n;
    n.w = text;
    n.prefixo_or_tag = pre;
    n.suffixo = pre + prefix.units * u;
    n.division_freqs = divs;
    n.division_count = divisions_;
    n.w_units = w.units;
    n.prefix_units = prefix.units;
    const int32_t index = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(n);

    // Find has already missed, so the first empty slot is taken. Retired slots count as occupied
    // here.
    uint64_t i = key.hash & mask_;
    while (slots_[i].node != 0) i = (i + 1) & mask_;
    slots_[i] = {key.bytes8, key.tag, static_cast<uint32_t>(index) + 1};
    ++used_slots_;
    ++live_;
    return index;
}

void TWordTypeTable::Grow() {
    const size_t size = slots_.size() * 2;
    std::vector<TSlot> fresh(size);
    const uint64_t mask = size - 1;
    size_t used = 0;
    for (const TSlot& s : slots_) {
        if (s.node == 0 || s.tag == kRetiredTag) continue;
        const Wordlist_tree_rec& n = nodes_[s.node - 1];
        // The full hash is recomputed from the node's strings because slots keep only its high
        // bits in the tag.
        const TKey key = KeyOf({n.w, n.w_units}, {n.prefixo_or_tag, n.prefix_units});
        uint64_t i = key.hash & mask;
        while (fresh[i].node != 0) i = (i + 1) & mask;
        fresh[i] = s;
        ++used;
    }
    slots_.swap(fresh);
    mask_ = mask;
    used_slots_ = used;
}

void TWordTypeTable::Retire(int32_t index) {
    Wordlist_tree_rec& n = nodes_[static_cast<size_t>(index)];
    if (n.deleted) return;
    const TKey key = KeyOf({n.w, n.w_units}, {n.prefixo_or_tag, n.prefix_units});
    const uint32_t want = static_cast<uint32_t>(index) + 1;
    // The retired tag's low byte 0xFF matches no key's, so Find never returns the node. Its
    // nonzero node still keeps later probe chains unbroken.
    for (uint64_t i = key.hash & mask_; slots_[i].node != 0; i = (i + 1) & mask_) {
        if (slots_[i].node == want) {
            slots_[i].tag = kRetiredTag;
            slots_[i].bytes8 = 0;
            break;
        }
    }
    // used_slots_ stays as it is; the slot is reclaimed only by the next Grow.
    n.deleted = true;
    --live_;
}

void TWordTypeTable::Clear() {
    nodes_.clear();
    nodes_.shrink_to_fit();
    slots_.assign(first_slots_, TSlot{});
    mask_ = first_slots_ - 1;
    live_ = 0;
    used_slots_ = 0;
    // Every string and division pointer taken from the nodes is invalid from here.
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
    block_bytes_ = 0;
}

int32_t TWordTypeTable::CompareNodes(int32_t a, int32_t b) const {
    return CompareRecords(nodes_[static_cast<size_t>(a)], nodes_[static_cast<size_t>(b)]);
}

int32_t TWordTypeTable::CompareRecords(const Wordlist_tree_rec& x, const Wordlist_tree_rec& y) const {
    const auto cmp = unit_bytes_ == 1 ? &CompareUnits<uint8_t> : &CompareUnits<char16_t>;
    const int32_t c = cmp(x.w, x.w_units, y.w, y.w_units);
    if (c != 0) return c;
    // Suffixes are always empty, so word and prefix decide the order.
    return cmp(x.prefixo_or_tag, x.prefix_units, y.prefixo_or_tag, y.prefix_units);
}

std::vector<int32_t> TWordTypeTable::OrdinalOrder() const {
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(live_));
    for (int32_t i = 0; i < NodeCount(); ++i)
        if (!nodes_[static_cast<size_t>(i)].deleted) order.push_back(i);
    std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return CompareNodes(a, b) < 0; });
    return order;
}

int64_t TWordTypeTable::MemoryBytes() const {
    // Counts capacities and whole blocks, including their unused tails.
    return static_cast<int64_t>(nodes_.capacity() * sizeof(Wordlist_tree_rec) +
                                slots_.capacity() * sizeof(TSlot)) +
           block_bytes_;
}

}  // namespace cv
