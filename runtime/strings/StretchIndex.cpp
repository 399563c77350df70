/*
 * Builds the index once, in the constructor, by sorting every start position on the content of its
 * four-unit stretch. CountOf then binary-searches the group of each stretch of the sought string
 * and verifies only the smallest group. Both paths count the same overlapping occurrences as
 * PlainCount.
 */
#include "runtime/strings/StretchIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace cv {

namespace {

constexpr size_t kStretch = 4;

// The raw bytes of the four units form one key. Equal stretches get equal keys, which is all the
// sort and the searches need; the key order is not text order.
uint64_t StretchAt(const char16_t* p) {
    uint64_t key;
    std::memcpy(&key, p, sizeof key);
    return key;
}

}  // namespace

TStretchIndex::TStretchIndex(std::u16string_view text) : text_(text) {
    if (text.size() < kStretch || text.size() > kMaxIndexedUnits) return;
    const size_t count = text.size() - kStretch + 1;
    starts_.resize(count);
    for (size_t i = 0; i < count; ++i) starts_[i] = static_cast<uint32_t>(i);
    const char16_t* t = text.data();
    std::sort(starts_.begin(), starts_.end(),
              [t](uint32_t a, uint32_t b) { return StretchAt(t + a) < StretchAt(t + b); });
    indexed_ = true;
}

int32_t TStretchIndex::PlainCount(std::u16string_view text, std::u16string_view s) {
    if (s.empty()) return 0;
    int32_t n = 0;
    for (size_t at = text.find(s); at != std::u16string_view::npos; at = text.find(s, at + 1))
        if (n < std::numeric_limits<int32_t>::max()) ++n;
    return n;
}

int32_t TStretchIndex::CountOf(std::u16string_view s) const {
    if (!indexed_ || s.size() < kStretch) return PlainCount(text_, s);
    if (s.size() > text_.size()) return 0;
    const char16_t* t = text_.data();
    auto less_key = [t](uint32_t start, uint64_t key) { return StretchAt(t + start) < key; };
    auto key_less = [t](uint64_t key, uint32_t start) { return key < StretchAt(t + start); };
    // The rarest stretch of s and where it sits in s.
    auto first = starts_.end(), last = starts_.end();
    size_t offset = 0;
    for (size_t j = 0; j + kStretch <= s.size(); ++j) {
        const uint64_t key = StretchAt(s.data() + j);
        const auto lo = std::lower_bound(starts_.begin(), starts_.end(), key, less_key);
        const auto hi = std::upper_bound(lo, starts_.end(), key, key_less);
        // A stretch absent from the text rules s out at once.
        if (lo == hi) return 0;
        if (first == starts_.end() || hi - lo < last - first) {
            first = lo;
            last = hi;
            offset = j;
        }
    }
    int32_t n = 0;
    for (auto it = first; it != last; ++it) {
        // Example: s has six units and its rarest stretch sits at offset 2. A place at 7 gives
        // candidate start 5, while a place at 1 is skipped. The full compare is needed because
        // only one stretch was checked.
        if (*it < offset) continue;
        const size_t start = *it - offset;
        if (start + s.size() <= text_.size() && text_.compare(start, s.size(), s) == 0 &&
            n < std::numeric_limits<int32_t>::max())
            ++n;
    }
    return n;
}

}  // namespace cv
