/*
 * Implements the header's buffer routines as thin typed wrappers over shared templates, so one
 * body serves both 8-bit and UTF-16 units. Every search goes through FindUnit, FindEither or
 * Search. With SSE2 these compare 16 bytes per step and finish the tail unit by unit; without it
 * only the unit loop runs. Substring search keeps only the starts whose first and last units
 * match, and compares the units between for those alone. The compacting routines keep a write
 * index w that never passes a read index r, copy each kept run down with memmove, and finish
 * through Ended.
 */
#include "runtime/strings/bare_assemb.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cv {

namespace {

// Returned for "not found"; an index into a buffer can never reach the largest size_t.
constexpr size_t kNone = static_cast<size_t>(-1);

// Counts units up to the zero terminator, so every text passed here must be terminated.
template <class T>
size_t Len(const T* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

template <class T>
void MoveDown(T* buffer, size_t to, size_t from, size_t n) {
    // memmove is needed because compaction copies a run a few units down, so source and
    // destination overlap; the call is skipped when nothing would move.
    if (n && to != from) std::memmove(buffer + to, buffer + from, n * sizeof(T));
}

// ---- vector filters ----
// A search compares 16 bytes at a time with the sought units and visits only
// the positions where the compare succeeded.

#if defined(__SSE2__)

template <class T>
constexpr size_t kLanes = 16 / sizeof(T);

// Asks for the data a long scan will reach soon. Only an address is formed,
// nothing is read there, so it may lie past the buffer.
inline void PrefetchAhead(const void* at) {
    // The address is formed as an integer 1024 bytes ahead, so no pointer arithmetic is done past
    // the buffer.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + 1024));
}

inline __m128i Splat(uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }
inline __m128i Splat(char16_t c) { return _mm_set1_epi16(static_cast<short>(c)); }

template <class T>
inline __m128i Eq(__m128i a, __m128i b) {
    if constexpr (sizeof(T) == 1)
        return _mm_cmpeq_epi8(a, b);
    else
        return _mm_cmpeq_epi16(a, b);
}

template <class T>
inline __m128i Load(const T* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One bit per lane, at bit (lane * sizeof(T)).
template <class T>
inline uint32_t Mask(__m128i v) {
    const uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(v));
    // For 16-bit units _mm_movemask_epi8 sets two bits per matching lane. Masking with 0x5555
    // keeps only the lower one, so a match in lane 3 leaves only bit 6 and each lane counts once.
    return sizeof(T) == 1 ? m : m & 0x5555u;
}

template <class T>
inline size_t Lane(uint32_t mask) {
    // Example: a char16_t mask of 0x40 has ctz 6, and 6 divided by 2 gives lane 3.
    return static_cast<size_t>(__builtin_ctz(mask)) / sizeof(T);
}

#endif

// Index of the first c in p[0, n), or kNone.
template <class T>
size_t FindUnit(const T* p, size_t n, T c) {
    if constexpr (sizeof(T) == 1) {
        // Bytes go to memchr; the pointer it returns is turned back into an index.
        const void* hit = std::memchr(p, c, n);
        return hit ? static_cast<size_t>(static_cast<const T*>(hit) - p) : kNone;
    } else {
        size_t i = 0;
#if defined(__SSE2__)
        constexpr size_t L = kLanes<T>;
        const __m128i vc = Splat(c);
        // Two blocks (2*L units) per step while both fit, ORed so that a step with no hit costs
        // one test. On a hit the first block is checked first, so the earliest index wins. Example
        // with 20 char16_t units: one double step covers 0..15, no single block fits, and 16..19
        // go to the scalar loop.
        for (; i + 2 * L <= n; i += 2 * L) {
            PrefetchAhead(p + i);
            const __m128i a = Eq<T>(Load(p + i), vc);
            const __m128i b = Eq<T>(Load(p + i + L), vc);
            if (_mm_movemask_epi8(_mm_or_si128(a, b))) {
                if (const uint32_t m = Mask<T>(a)) return i + Lane<T>(m);
                return i + L + Lane<T>(Mask<T>(b));
            }
        }
        // Single blocks for what is left, then the scalar loop takes the last units.
        for (; i + L <= n; i += L) {
            if (const uint32_t m = Mask<T>(Eq<T>(Load(p + i), vc))) return i + Lane<T>(m);
        }
#endif
        // Handles the tail shorter than a block, and the whole buffer without SSE2.
        for (; i < n; ++i)
            if (p[i] == c) return i;
        return kNone;
    }
}

// Index of the first a or b in p[0, n), or kNone.
template <class T>
size_t FindEither(const T* p, size_t n, T a, T b) {
    // When both units are equal, one compare per unit is enough.
    if (a == b) return FindUnit(p, n, a);
    size_t i = 0;
#if defined(__SSE2__)
    constexpr size_t L = kLanes<T>;
    const __m128i va = Splat(a), vb = Splat(b);
    // One block per step; OR of the two compares gives lanes holding either unit, so the lowest
    // lane is the first hit.
    for (; i + L <= n; i += L) {
        PrefetchAhead(p + i);
        const __m128i v = Load(p + i);
        if (const uint32_t m = Mask<T>(_mm_or_si128(Eq<T>(v, va), Eq<T>(v, vb))))
            return i + Lane<T>(m);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b) return i;
    return kNone;
}

// Exact matching: candidates are the positions whose first and last units
// match; the units between are compared for those only.
template <class T>
struct ExactPattern {
    const T* pat;
    size_t m;
    T first() const { return pat[0]; }
    T last() const { return pat[m - 1]; }
    bool FirstIs(T u) const { return u == pat[0]; }
    bool LastIs(T u) const { return u == pat[m - 1]; }
    // Callers guarantee m >= 2, so m - 2 units lie between the ends. For m = 2 this compares zero
    // bytes and succeeds.
    bool InnerMatches(const T* at) const {
        return std::memcmp(at + 1, pat + 1, (m - 2) * sizeof(T)) == 0;
    }
};

// Folded matching: position k matches up[k] or lo[k].
template <class T>
struct FoldedPattern {
    const T* up;
    const T* lo;
    size_t m;
    bool FirstIs(T u) const { return u == up[0] || u == lo[0]; }
    bool LastIs(T u) const { return u == up[m - 1] || u == lo[m - 1]; }
    // Skips positions 0 and m - 1, which FirstIs and LastIs or the vector filter have already
    // checked.
    bool InnerMatches(const T* at) const {
        for (size_t k = 1; k + 1 < m; ++k)
            if (at[k] != up[k] && at[k] != lo[k]) return false;
        return true;
    }
};

#if defined(__SSE2__)

template <class T>
struct ExactFilter {
    __m128i f, l;
    explicit ExactFilter(const ExactPattern<T>& p) : f(Splat(p.first())), l(Splat(p.last())) {}
    // Lane k is all ones when at[k] equals the first unit and end_at[k] equals the last. Search
    // passes end_at = at + m - 1, so lane k tests a match that starts at at + k.
    __m128i operator()(const T* at, const T* end_at) const {
        return _mm_and_si128(Eq<T>(Load(at), f), Eq<T>(Load(end_at), l));
    }
};

template <class T>
struct FoldedFilter {
    __m128i fu, fl, lu, ll;
    // Splats both case copies of the first and last units, so each end accepts either case.
    explicit FoldedFilter(const FoldedPattern<T>& p)
        : fu(Splat(p.up[0])), fl(Splat(p.lo[0])), lu(Splat(p.up[p.m - 1])), ll(Splat(p.lo[p.m - 1])) {}
    __m128i operator()(const T* at, const T* end_at) const {
        const __m128i a = Load(at), b = Load(end_at);
        return _mm_and_si128(_mm_or_si128(Eq<T>(a, fu), Eq<T>(a, fl)),
                             _mm_or_si128(Eq<T>(b, lu), Eq<T>(b, ll)));
    }
};

// The first candidate of a block that matches in full, or null. Kept out of
// the scanning loop so that the loop keeps its values in registers.
template <class T, class Pattern>
[[gnu::noinline]] const T* VerifyBlock(const T* block, uint32_t mask, const Pattern& pat) {
    // mask &= mask - 1 clears the lowest set bit, so candidates are visited in increasing order
    // and the first one returned is the earliest in the block.
    for (; mask; mask &= mask - 1) {
        const T* at = block + Lane<T>(mask);
        if (pat.InnerMatches(at)) return at;
    }
    return nullptr;
}

#endif

// Index of the first match of a pattern of m >= 2 units in text[0, n), or kNone.
template <class T, class Pattern, class Filter>
size_t Search(const T* text, size_t n, const Pattern& pat) {
    const size_t m = pat.m;
    // A pattern longer than the text cannot match, and this check keeps n - m from wrapping.
    if (m > n) return kNone;
    const T* p = text;
    const T* const last_start = text + (n - m);
#if defined(__SSE2__)
    constexpr size_t L = kLanes<T>;
    const Filter filter(pat);
    // A candidate at p + k reads up to p + k + tail, so a block of L starts needs L + tail units
    // of text.
    const size_t tail = m - 1;
    // Two blocks per step while both fit, then one.
    if (n - tail >= 2 * L) {
        // stop is the last p for which the second block plus tail still ends inside the text.
        // Example with char16_t, n = 40, m = 4: tail is 3 and stop is text + 21, so steps run at 0
        // and 16, and 32 is left for the later code.
        for (const T* const stop = text + (n - tail - 2 * L); p <= stop; p += 2 * L) {
            PrefetchAhead(p);
            const __m128i a = filter(p, p + tail), b = filter(p + L, p + L + tail);
            // Neither block has a candidate, so the step needs no verification.
            if (_mm_movemask_epi8(_mm_or_si128(a, b)) == 0) continue;
            if (const T* hit = VerifyBlock(p, Mask<T>(a), pat)) return static_cast<size_t>(hit - text);
            if (const T* hit = VerifyBlock(p + L, Mask<T>(b), pat)) return static_cast<size_t>(hit - text);
        }
    }
    // One more vector block when L starts plus tail units remain.
    if (static_cast<size_t>(text + n - p) >= tail + L) {
        const __m128i a = filter(p, p + tail);
        if (const T* hit = VerifyBlock(p, Mask<T>(a), pat)) return static_cast<size_t>(hit - text);
        // All L starts of that block were either returned or rejected, so the scalar loop resumes
        // after them.
        p += L;
    }
#endif
    // Remaining starts, or all of them without SSE2. The cheap end tests run before the inner
    // compare.
    for (; p <= last_start; ++p) {
        if (pat.FirstIs(p[0]) && pat.LastIs(p[m - 1]) && pat.InnerMatches(p))
            return static_cast<size_t>(p - text);
    }
    return kNone;
}

template <class T>
size_t SearchExact(const T* text, size_t n, const T* pat, size_t m) {
    // Search requires m >= 2, so a one-unit pattern becomes a plain unit scan.
    if (m == 1) return FindUnit(text, n, pat[0]);
#if defined(__SSE2__)
    return Search<T, ExactPattern<T>, ExactFilter<T>>(text, n, ExactPattern<T>{pat, m});
#else
    return Search<T, ExactPattern<T>, void>(text, n, ExactPattern<T>{pat, m});
#endif
}

template <class T>
size_t SearchFolded(const T* text, size_t n, const T* up, const T* lo, size_t m) {
    // A one-unit pattern matches either of its two case copies.
    if (m == 1) return FindEither(text, n, up[0], lo[0]);
#if defined(__SSE2__)
    return Search<T, FoldedPattern<T>, FoldedFilter<T>>(text, n, FoldedPattern<T>{up, lo, m});
#else
    return Search<T, FoldedPattern<T>, void>(text, n, FoldedPattern<T>{up, lo, m});
#endif
}

// ---- the shared bodies of the twins ----

template <class T>
const T* StrPos(const T* text, const T* sub, int32_t count) {
    // count is the text length, so the text need not be terminated; only sub must be.
    if (!text || !sub || count <= 0) return nullptr;
    const size_t m = Len(sub);
    if (m == 0) return nullptr;
    // The window covers all count units, so a match may end on the last one.
    const size_t at = SearchExact(text, static_cast<size_t>(count), sub, m);
    return at == kNone ? nullptr : text + at;
}

template <class T>
const T* StrIPos(const T* text, const T* upper, const T* lower, int32_t count) {
    if (!text || !upper || !lower || count <= 0) return nullptr;
    const size_t m = Len(upper);
    // Position k pairs upper[k] with lower[k], so the two copies must have the same length.
    if (m == 0 || Len(lower) != m) return nullptr;
    const size_t at = SearchFolded(text, static_cast<size_t>(count), upper, lower, m);
    return at == kNone ? nullptr : text + at;
}

template <class T>
const T* StrScan(const T* buffer, T c, int32_t count) {
    if (!buffer || count <= 0) return nullptr;
    const size_t at = FindUnit(buffer, static_cast<size_t>(count), c);
    return at == kNone ? nullptr : buffer + at;
}

// Every unit for which `hit` holds becomes a space; `lanes_hit` is its vector
// form (all ones in the lanes that hold). Blocks without a hit are not written.
template <class T, class LanesHit, class Hit>
void SpacesWhere(T* buffer, int32_t count, [[maybe_unused]] LanesHit lanes_hit, Hit hit) {
    if (!buffer || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    size_t i = 0;
#if defined(__SSE2__)
    constexpr size_t L = kLanes<T>;
    // T(' ') selects the byte or 16-bit Splat overload.
    const __m128i space = Splat(T(' '));
    for (; i + L <= n; i += L) {
        PrefetchAhead(buffer + i);
        const __m128i v = Load(buffer + i);
        const __m128i m = lanes_hit(v);
        // Only blocks with at least one hit are stored back.
        if (_mm_movemask_epi8(m)) {
            // Blend: space in the lanes the mask selects, the original unit in the others.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i),
                             _mm_or_si128(_mm_and_si128(m, space), _mm_andnot_si128(m, v)));
        }
    }
#endif
    // Tail units, or every unit without SSE2, use the scalar test.
    for (; i < n; ++i)
        if (hit(buffer[i])) buffer[i] = T(' ');
}

template <class T>
void ReplaceBySpace(T* buffer, T c, int32_t count) {
#if defined(__SSE2__)
    const __m128i vc = Splat(c);
    const auto lanes = [vc](__m128i v) { return Eq<T>(v, vc); };
#else
    const int lanes = 0;
#endif
    SpacesWhere(buffer, count, lanes, [c](T u) { return u == c; });
}

template <class T>
void ControlsBySpace(T* buffer, int32_t count) {
#if defined(__SSE2__)
    // A unit is below 32 when its bits above the lowest five are all clear.
    const __m128i high = Splat(static_cast<T>(~T(31))), zero = _mm_setzero_si128();
    // ~T(31) is 0xE0 for bytes and 0xFFE0 for char16_t. 0x1F & 0xE0 is 0, so it becomes a space;
    // 0x20 & 0xE0 is 0x20, so it stays.
    const auto lanes = [high, zero](__m128i v) { return Eq<T>(_mm_and_si128(v, high), zero); };
#else
    const int lanes = 0;
#endif
    SpacesWhere(buffer, count, lanes, [](T u) { return u < T(32); });
}

template <class T>
void CarriageReturnsBySpace(T* buffer, int32_t count) {
    if (!buffer || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    for (size_t i = 0;;) {
        // Each search starts just after the last unit replaced.
        const size_t at = FindUnit(buffer + i, n - i, T(13));
        if (at == kNone) return;
        i += at;
        buffer[i++] = T(' ');
        // The line feed is taken only when it directly follows the carriage return inside the
        // count; index n is never read.
        if (i < n && buffer[i] == T(10)) buffer[i++] = T(' ');
    }
}

template <class T>
void Blank(T* buffer, int32_t n, T c) {
    if (!buffer || n <= 0) return;
    std::fill(buffer, buffer + n, c);
}

template <class T>
int32_t EqualContents(const T* a, const T* b, int32_t count) {
    // Pointers that are equal, both null included, count as equal contents, and so does an empty
    // range.
    if (count <= 0 || a == b) return 1;
    if (!a || !b) return 0;
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(T)) == 0 ? 1 : 0;
}

template <class T>
int32_t HowFarEqual(const T* a, const T* b, int32_t count) {
    if (count <= 0 || a == b || !a || !b) return 0;
    // Compares count units of both buffers and stops at the first difference.
    const T* diff = std::mismatch(a, a + count, b).first;
    // Example: count 5 with the first difference at index 2 gives 5 - 2 - 1 = 2. A difference at
    // the last index also gives 0, the same as no difference.
    return diff == a + count ? 0 : static_cast<int32_t>(count - (diff - a) - 1);
}

// Writes a zero after the new end when it lies inside the count.
template <class T>
int32_t Ended(T* buffer, size_t length, int32_t count) {
    // When nothing was removed, length equals count and nothing is written.
    if (length < static_cast<size_t>(count)) buffer[length] = T(0);
    return static_cast<int32_t>(length);
}

uint16_t Unit16At(const void* p) {
    uint16_t u;
    // memcpy reads the unit in machine byte order and puts no alignment demand on p.
    std::memcpy(&u, p, sizeof u);
    return u;
}

template <class T>
void SetKindsOf(const T* text, uint16_t* kinds, int32_t count, T unit, uint16_t kind) {
    if (!text || !kinds || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    for (size_t i = 0;;) {
        // Every index holding the unit gets the kind, so kinds must have count entries.
        const size_t at = FindUnit(text + i, n - i, unit);
        if (at == kNone) return;
        i += at;
        kinds[i++] = kind;
    }
}

}  // namespace

// ---- finding ----

const uint8_t* FastStrPos(const uint8_t* text, const uint8_t* sub, int32_t count) {
    return StrPos(text, sub, count);
}
const char16_t* FastStrPosW(const char16_t* text, const char16_t* sub, int32_t count) {
    return StrPos(text, sub, count);
}

const uint8_t* FastStrIPos(const uint8_t* text, const uint8_t* upper, const uint8_t* lower,
                           int32_t count) {
    return StrIPos(text, upper, lower, count);
}
const char16_t* FastStrIPosW(const char16_t* text, const char16_t* upper, const char16_t* lower,
                             int32_t count) {
    return StrIPos(text, upper, lower, count);
}

const uint8_t* FastStrScan(const uint8_t* buffer, uint8_t c, int32_t count) {
    return StrScan(buffer, c, count);
}
const char16_t* FastStrScanW(const char16_t* buffer, char16_t c, int32_t count) {
    return StrScan(buffer, c, count);
}

// ---- replacing in place ----

void ReplaceCharacterBySpace(uint8_t* buffer, uint8_t c, int32_t count) {
    ReplaceBySpace(buffer, c, count);
}
void ReplaceCharacterBySpaceW(char16_t* buffer, char16_t c, int32_t count) {
    ReplaceBySpace(buffer, c, count);
}
void ReplaceControlCharsBySpaceA(uint8_t* buffer, int32_t count) { ControlsBySpace(buffer, count); }
void ReplaceControlCharsBySpaceW(char16_t* buffer, int32_t count) {
    ControlsBySpace(buffer, count);
}
void ReplaceCarriageReturnsBySpaceA(uint8_t* buffer, int32_t count) {
    CarriageReturnsBySpace(buffer, count);
}
void ReplaceCarriageReturnsBySpaceW(char16_t* buffer, int32_t count) {
    CarriageReturnsBySpace(buffer, count);
}
// There is only an 8-bit variant; 9 is the tab unit.
void ReplaceTabsBySpace(uint8_t* buffer, int32_t count) { ReplaceBySpace<uint8_t>(buffer, 9, count); }

void BlankOutSomeBytesA(uint8_t* buffer, int32_t n) { Blank<uint8_t>(buffer, n, ' '); }
void BlankOutSomeBytesW(char16_t* buffer, int32_t n) { Blank<char16_t>(buffer, n, u' '); }
void ZeroSomeBytesW(char16_t* buffer, int32_t n) { Blank<char16_t>(buffer, n, 0); }

int32_t SearchAndReplaceFastW(char16_t* buffer, const char16_t* find, const char16_t* replace,
                              int32_t count, int32_t length) {
    // count < length means the find text cannot fit in the buffer.
    if (!buffer || !find || !replace || length <= 0 || count < length) return 0;
    const size_t n = static_cast<size_t>(count), m = static_cast<size_t>(length);
    int32_t replaced = 0;
    // The loop stops once fewer than m units remain after i.
    for (size_t i = 0; n - i >= m;) {
        const size_t at = SearchExact(buffer + i, n - i, find, m);
        if (at == kNone) break;
        i += at;
        // memmove because replace may lie inside the buffer. i then moves past the written units,
        // so matches never overlap and a replacement is not searched again: "aaaa" with find "aa"
        // gives two replacements, not three.
        std::memmove(buffer + i, replace, m * sizeof(char16_t));
        i += m;
        ++replaced;
    }
    return replaced;
}

void CapitaliseABuffer(uint8_t* buffer, std::string_view lower, std::string_view upper,
                       int32_t count) {
    if (!buffer || count <= 0) return;
    uint8_t to[256];
    // Starts from the identity mapping, then maps ASCII a..z to A..Z.
    for (int c = 0; c < 256; ++c) to[c] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) to[c] = static_cast<uint8_t>(c - 'a' + 'A');
    const size_t pairs = std::min(lower.size(), upper.size());
    bool seen[256] = {};
    for (size_t k = 0; k < pairs; ++k) {
        const auto c = static_cast<uint8_t>(lower[k]);
        // Only bytes above 'z' take a pair, so lower cannot change ASCII letters. seen keeps the
        // first pairing when a byte repeats in lower.
        if (c > 'z' && !seen[c]) {  // the first position of a byte counts
            seen[c] = true;
            to[c] = static_cast<uint8_t>(upper[k]);
        }
    }
    // buffer[i] is a uint8_t, so it always indexes inside the 256-entry table.
    for (int32_t i = 0; i < count; ++i) buffer[i] = to[buffer[i]];
}

void CutLowercaseWords(uint8_t* buffer, std::string_view lower_set, std::string_view upper_set,
                       int32_t count) {
    if (!buffer || count <= 0) return;
    enum : uint8_t { kOther, kSeparator, kUpper, kLower, kHighLower, kHighUpper };
    uint8_t kind[256];
    for (int c = 0; c < 256; ++c) {
        // Bytes 0..32 are separators, including the space.
        kind[c] = c <= 32 ? kSeparator : (c >= 'A' && c <= 'Z') ? kUpper
                : (c >= 'a' && c <= 'z') ? kLower : kOther;
    }
    for (const char ch : upper_set) {
        const auto c = static_cast<uint8_t>(ch);
        if (c > 'z') kind[c] = kHighUpper;
    }
    for (const char ch : lower_set) {  // looked at first, so it wins
        const auto c = static_cast<uint8_t>(ch);
        if (c > 'z') kind[c] = kHighLower;
    }
    bool capitalised = false;
    for (int32_t i = 0; i < count; ++i) {
        // Example "Ab cd": 'A' sets the state and 'b' stays; the space clears it, and 'c' and 'd'
        // become spaces, giving "Ab   ".
        switch (kind[buffer[i]]) {
            case kSeparator: capitalised = false; break;
            case kUpper: capitalised = true; break;
            case kLower:
            case kHighLower:
                if (!capitalised) buffer[i] = ' ';
                break;
            case kHighUpper: capitalised = true; break;
            default: break;
        }
    }
}

void Swap2Strings(char16_t* buffer, int32_t first, int32_t second) {
    if (!buffer || first <= 0 || second <= 0 || buffer[0] == 0) return;
    // rotate moves buffer + first to the front; the int64 sum keeps first + second from
    // overflowing int32. Example: first 2 and second 3 turn "abXYZ" into "XYZab".
    std::rotate(buffer, buffer + first, buffer + (int64_t{first} + second));
}

void SetZeroWidthJoinersToDefined(const char16_t* text, uint16_t* kinds, int32_t count) {
    // Each kinds entry at the index of a U+200D becomes 0x0200.
    SetKindsOf(text, kinds, count, u'\u200D', 0x0200);
}
void SetZeroWidthNonJoinersToDefinedAlpha(const char16_t* text, uint16_t* kinds, int32_t count) {
    // Each kinds entry at the index of a U+200C becomes 0x0300.
    SetKindsOf(text, kinds, count, u'\u200C', 0x0300);
}

// ---- compacting ----

int32_t LengthConvertedToUnix(uint8_t* buffer, int32_t count) {
    if (!buffer || count <= 0) return 0;
    const size_t n = static_cast<size_t>(count);
    // Writing starts at the first line feed; with none, the buffer stays as it is and keeps its
    // length.
    size_t w = FindUnit<uint8_t>(buffer, n, 10);
    if (w == kNone) return count;
    // Each step copies the run up to the next line feed, or to the end, down to w and skips that
    // line feed. Example: "a\nb\nc" becomes "abc" with length 3.
    for (size_t r = w + 1; r < n;) {
        size_t at = FindUnit<uint8_t>(buffer + r, n - r, 10);
        if (at == kNone) at = n - r;
        MoveDown(buffer, w, r, at);
        w += at;
        r += at + 1;
    }
    return static_cast<int32_t>(w);
}

int32_t CutDoubleCRLFsW(char16_t* buffer, int32_t count) {
    if (!buffer || count <= 0) return 0;
    // The array is terminated, but SearchExact is given the length 4 directly.
    static constexpr char16_t kTwoPairs[] = u"\r\n\r\n";
    const size_t n = static_cast<size_t>(count);
    size_t w = 0, r = 0;
    for (;;) {
        const size_t at = SearchExact(buffer + r, n - r, kTwoPairs, 4);
        if (at == kNone) break;
        MoveDown(buffer, w, r, at + 2);  // the text and the first pair stay
        w += at + 2;
        // The skip loop below drops every further pair. Example: "x\r\n\r\n\r\ny", 8 units,
        // becomes "x\r\ny" with length 4.
        r += at + 2;
        while (n - r >= 2 && buffer[r] == u'\r' && buffer[r + 1] == u'\n') r += 2;
    }
    // Copies the part after the last kept run down to w.
    MoveDown(buffer, w, r, n - r);
    return Ended(buffer, w + (n - r), count);
}

int32_t RemoveRedundantSpaceW(char16_t* buffer, int32_t count) {
    if (!buffer || count <= 0) return 0;
    static constexpr char16_t kTwoSpaces[] = u"  ";
    const size_t n = static_cast<size_t>(count);
    size_t w = 0, r = 0;
    for (;;) {
        const size_t at = SearchExact(buffer + r, n - r, kTwoSpaces, 2);
        if (at == kNone) break;
        MoveDown(buffer, w, r, at + 1);  // the text and one space stay
        w += at + 1;
        // r moves past both spaces, then past any more. Example: "a   b" becomes "a b" with length
        // 3.
        r += at + 2;
        while (r < n && buffer[r] == u' ') ++r;
    }
    MoveDown(buffer, w, r, n - r);
    return Ended(buffer, w + (n - r), count);
}

int32_t ClearBetweenChars(uint8_t* buffer, uint8_t open, uint8_t close, int32_t count) {
    if (!buffer || count <= 0) return 0;
    const size_t n = static_cast<size_t>(count);
    size_t w = 0, r = 0;
    bool closes_left = true;  // once none follows an open byte, none follows a later one
    for (;;) {
        const size_t at = FindUnit(buffer + r, n - r, open);
        if (at == kNone) break;
        // Text before the open byte is kept.
        MoveDown(buffer, w, r, at);
        w += at;
        r += at + 1;  // past the open byte
        if (closes_left) {
            const size_t to = FindUnit(buffer + r, n - r, close);
            if (to == kNone)
                closes_left = false;
            else
                r += to + 1;
        }
    }
    MoveDown(buffer, w, r, n - r);
    return Ended(buffer, w + (n - r), count);
}

int32_t CleanBetweenChars(uint8_t* buffer, uint8_t open, uint8_t close, int32_t count,
                          int32_t span, bool remove) {
    if (!buffer || count <= 0) return 0;
    const size_t n = static_cast<size_t>(count);
    // A negative span counts as zero. FindUnit over zero units finds nothing, so every open byte
    // is then treated as having no close.
    const size_t reach = span > 0 ? static_cast<size_t>(span) : 0;
    size_t w = 0, r = 0;
    for (;;) {
        const size_t at = FindUnit(buffer + r, n - r, open);
        if (at == kNone) break;
        MoveDown(buffer, w, r, at);
        w += at;
        r += at + 1;  // past the open byte
        // The close is looked for only within reach units, and never past the count.
        const size_t to = FindUnit(buffer + r, std::min(reach, n - r), close);
        const size_t gone = to == kNone ? 1 : to + 2;  // the open byte, or the whole stretch
        if (to != kNone) r += to + 1;
        if (!remove) {
            // Spaces replace the open byte, the units between and the close, in place. Example
            // "a<bc>d" with span 5: without remove it becomes "a    d" with length 6; with remove
            // it becomes "ad" with length 2.
            std::memset(buffer + w, ' ', gone);
            w += gone;
        }
    }
    MoveDown(buffer, w, r, n - r);
    return Ended(buffer, w + (n - r), count);
}

// ---- comparing and checksums ----

int32_t EqualContentsA(const uint8_t* a, const uint8_t* b, int32_t count) {
    return EqualContents(a, b, count);
}
int32_t EqualContentsW(const char16_t* a, const char16_t* b, int32_t count) {
    return EqualContents(a, b, count);
}
int32_t HowFarEqualContentsA(const uint8_t* a, const uint8_t* b, int32_t count) {
    return HowFarEqual(a, b, count);
}
int32_t HowFarEqualContentsW(const char16_t* a, const char16_t* b, int32_t count) {
    return HowFarEqual(a, b, count);
}

uint16_t My2Checksum(const void* buffer, int32_t n) {
    if (!buffer || n <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint32_t sum = 0;  // wraps modulo 2^32, a multiple of 65536
    // Reads n 16-bit units, so the buffer must hold 2n bytes.
    for (int32_t i = 0; i < n; ++i) sum += Unit16At(p + 2 * static_cast<size_t>(i));
    // 2^32 is a multiple of 65536, so the truncated wrapping sum equals the sum modulo 65536.
    return static_cast<uint16_t>(sum);
}

uint32_t My4Checksum(const void* buffer, int32_t n) {
    if (!buffer || n < 4) return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint32_t sum = 0;
    // Example: n = 10 sums 2 words, and the last 2 bytes are ignored.
    for (int32_t i = 0, words = n / 4; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, p + 4 * static_cast<size_t>(i), sizeof w);
        sum += w;
    }
    return sum;
}

// ---- byte-order marks ----

const void* UnicodeSigned(const void* p) {
    if (!p) return nullptr;
    // The unit is read in machine order, so the mark is accepted in either byte order.
    const uint16_t u = Unit16At(p);
    return u == 0xFEFF || u == 0xFFFE ? p : nullptr;
}

const void* UnicodeByteReversed(const void* p) {
    // 0xFFFE read in machine order means the mark's bytes are swapped relative to the machine.
    return p && Unit16At(p) == 0xFFFE ? p : nullptr;
}

}  // namespace cv
