#include "runtime/files/UTF8_UNit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace {

constexpr std::array<uint8_t, 256> MakeTrailingBytes() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    return t;
}

// The sequence led by the byte p[i] (80 or above): its length (2 to 4) with
// its code point in cp; 0 when it is malformed; -1 when the end of the bytes
// cuts it off while it is well-formed as far as it goes.
[[gnu::always_inline]] inline int SequenceAt(const uint8_t* p, size_t n, size_t i,
                                             uint32_t& cp) {
    const uint8_t b = p[i];
    int need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0Fu;
        if (b == 0xE0) lo = 0xA0;       // overlong
        else if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07u;
        if (b == 0xF0) lo = 0x90;       // overlong
        else if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + static_cast<size_t>(k) >= n) return -1;
        const uint8_t c = p[i + static_cast<size_t>(k)];
        if (c < lo || c > hi) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

// p[i] starts a well-formed two-byte sequence (the commonest kind in
// alphabetic scripts).
[[gnu::always_inline]] inline bool TwoBytesAt(const uint8_t* p, size_t n, size_t i) {
    return p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80;
}

// Checks the character at p[i] and moves i past it; 0 when it is malformed,
// -1 when cut off by the end, else its length.
[[gnu::always_inline]] inline int CheckOne(const uint8_t* p, size_t n, size_t& i,
                                           bool& multibyte) {
    if (p[i] < 0x80) {
        ++i;
        return 1;
    }
    if (TwoBytesAt(p, n, i)) {
        multibyte = true;
        i += 2;
        return 2;
    }
    uint32_t cp;
    const int len = SequenceAt(p, n, i, cp);
    if (len > 0) {
        multibyte = true;
        i += static_cast<size_t>(len);
    }
    return len;
}

// Decodes the character at p[i] to dst[o] (two units above U+FFFF) and moves
// i and o past it; false when it is malformed or cut off.
[[gnu::always_inline]] inline bool DecodeOne(const uint8_t* p, size_t n, size_t& i,
                                             char16_t* dst, size_t& o) {
    if (p[i] < 0x80) {
        dst[o++] = p[i++];
        return true;
    }
    if (TwoBytesAt(p, n, i)) {
        dst[o++] = static_cast<char16_t>(((p[i] & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu));
        i += 2;
        return true;
    }
    uint32_t cp;
    const int len = SequenceAt(p, n, i, cp);
    if (len <= 0) return false;
    if (cp < 0x10000) {
        dst[o++] = static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        dst[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
        dst[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i += static_cast<size_t>(len);
    return true;
}

#if defined(__SSE2__)

// For each set of eight places (bit j: place j is kept), the kept places in
// order and their number.
struct TKeptPlaces {
    uint8_t place[8];
    uint8_t count;
};

constexpr std::array<TKeptPlaces, 256> MakeKeptPlaces() {
    std::array<TKeptPlaces, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        uint8_t c = 0;
        for (uint8_t j = 0; j < 8; ++j)
            if (m & (1u << j)) t[m].place[c++] = j;
        t[m].count = c;
    }
    return t;
}
constexpr std::array<TKeptPlaces, 256> kKeptPlaces = MakeKeptPlaces();

// The bytes of a 16-byte block up to its first byte of E0 or above (a longer
// sequence) or of C0 or C1 (never in UTF-8), when they hold only ASCII and
// two-byte sequences, are checked and decoded together: the text of most
// alphabetic scripts goes this way. A lead byte in the last place is left
// for later. A block whose first byte cannot go this way, or whose
// continuation bytes do not follow its leads, goes a character at a time.
struct TBlock16 {
    __m128i bytes;
    unsigned cont;  // bit j: byte j is a continuation byte
    unsigned lead;  // bit j: byte j leads a two-byte sequence taken
    unsigned mask;  // bit j: byte j is taken
    size_t used;    // the bytes taken, 0 to 16
};

[[gnu::always_inline]] inline TBlock16 LookAtBlock16(const uint8_t* p) {
    TBlock16 b;
    b.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(b.bytes));  // 80-FF
    b.lead = 0;
    b.cont = 0;
    b.mask = 0xFFFF;
    b.used = 16;
    if (high == 0) return b;
    // Signed comparisons: 80-BF is -128..-65, C0 and C1 -64 and -63, E0-FF -32..-1.
    b.cont = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(b.bytes, _mm_set1_epi8(-64))));
    const unsigned c0_c1 = static_cast<unsigned>(_mm_movemask_epi8(
                               _mm_cmplt_epi8(b.bytes, _mm_set1_epi8(-62)))) & ~b.cont;
    const unsigned e0_ff = static_cast<unsigned>(_mm_movemask_epi8(
                               _mm_cmpgt_epi8(b.bytes, _mm_set1_epi8(-33)))) & high;
    if ((c0_c1 | e0_ff) != 0) b.mask = (1u << std::countr_zero(c0_c1 | e0_ff)) - 1;
    b.lead = high & ~b.cont & b.mask;
    const unsigned last = (b.mask + 1) >> 1;  // the highest bit of the mask
    if (b.lead & last) {
        b.lead &= ~last;
        b.mask >>= 1;
    }
    // Each lead is followed by one continuation byte taken, and those are all
    // the continuation bytes taken.
    b.cont &= b.mask;
    const unsigned wanted = b.lead << 1;
    b.used = (wanted & ~b.mask) == 0 && b.cont == wanted
                 ? static_cast<size_t>(std::popcount(b.mask))
                 : 0;
    return b;
}

// The units of a block that LookAtBlock16 took, written at dst (up to 16
// units; positions past the answer may be overwritten); answers their number.
[[gnu::always_inline]] inline size_t DecodeBlock16(const TBlock16& b, char16_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(b.bytes, zero);
    __m128i hi = _mm_unpackhi_epi8(b.bytes, zero);
    if (b.cont == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), hi);
        return b.used;
    }
    // For every lead: ((lead & 1F) << 6) | (next & 3F); others stay as they are.
    const __m128i next = _mm_srli_si128(b.bytes, 1);
    const __m128i next_lo = _mm_unpacklo_epi8(next, zero);
    const __m128i next_hi = _mm_unpackhi_epi8(next, zero);
    const __m128i m1f = _mm_set1_epi16(0x1F), m3f = _mm_set1_epi16(0x3F);
    const __m128i two_lo = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lo, m1f), 6),
                                        _mm_and_si128(next_lo, m3f));
    const __m128i two_hi = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(hi, m1f), 6),
                                        _mm_and_si128(next_hi, m3f));
    // Lead bytes are C2-DF: as 16-bit values, above BF.
    const __m128i is_lead_lo = _mm_cmpgt_epi16(lo, _mm_set1_epi16(0xBF));
    const __m128i is_lead_hi = _mm_cmpgt_epi16(hi, _mm_set1_epi16(0xBF));
    lo = _mm_or_si128(_mm_and_si128(is_lead_lo, two_lo), _mm_andnot_si128(is_lead_lo, lo));
    hi = _mm_or_si128(_mm_and_si128(is_lead_hi, two_hi), _mm_andnot_si128(is_lead_hi, hi));
    alignas(16) char16_t units[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(units), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(units + 8), hi);
    // Keep the units of the bytes taken but continuation bytes, eight places
    // at a time: eight copies, then as many kept.
    const unsigned keep = ~b.cont & b.mask;
    const TKeptPlaces& first = kKeptPlaces[keep & 0xFF];
    const TKeptPlaces& second = kKeptPlaces[keep >> 8];
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k) dst[k] = units[first.place[k]];
    char16_t* const rest = dst + first.count;
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k) rest[k] = units[8 + second.place[k]];
    return first.count + second.count;
}

#endif

// Walks the n bytes at p and answers where it stopped: n when they are all
// well-formed; otherwise the offset of the first sequence that is malformed
// (malformed set) or cut off by the end (malformed clear).
size_t ScanUTF8(const uint8_t* p, size_t n, bool& multibyte, bool& malformed) {
    malformed = false;
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            const TBlock16 b = LookAtBlock16(p + i);
            if (b.used != 0) {
                multibyte = multibyte || b.lead != 0;
                i += b.used;
                continue;
            }
        }
#else
        constexpr uint64_t kHighBits = 0x8080808080808080ull;
        uint64_t w;
        if (i + 8 <= n && (std::memcpy(&w, p + i, 8), (w & kHighBits) == 0)) {
            i += 8;
            continue;
        }
#endif
        const size_t at = i;
        const int len = CheckOne(p, n, i, multibyte);
        if (len <= 0) {
            malformed = len == 0;
            return at;
        }
    }
    return n;
}

constexpr size_t kYieldBlock = size_t{64} << 10;

}  // namespace

const std::array<uint8_t, 256> TrailingBytesForUTF8 = MakeTrailingBytes();

std::string UTF8SignatureAsUTF8String() {
    return std::string(UTF8_signature.begin(), UTF8_signature.end());
}

bool IsUTF8Signature(TThreeBytes bytes) { return bytes == UTF8_signature; }

bool IsUTF8SignatureA(const char* p) {
    // Compared in order, so a terminator ends the comparison.
    return p != nullptr && static_cast<uint8_t>(p[0]) == UTF8_signature[0] &&
           static_cast<uint8_t>(p[1]) == UTF8_signature[1] &&
           static_cast<uint8_t>(p[2]) == UTF8_signature[2];
}

bool IsUTF8SignatureW(const char16_t* p) {
    if (p == nullptr || p[0] == 0 || p[1] == 0) return false;
    return (p[0] & 0xFF) == UTF8_signature[0] && (p[0] >> 8) == UTF8_signature[1] &&
           (p[1] & 0xFF) == UTF8_signature[2];
}

int64_t UTF8LengthInChars(std::string_view s) {
    const size_t n = s.size();
    size_t i = 0;
    int64_t count = 0;
    while (i < n) {
        const auto b = static_cast<uint8_t>(s[i]);
        ++count;
        if (b < 0x80) i += 1;
        else if ((b & 0xE0) == 0xC0) i += 2;
        else if ((b & 0xF0) == 0xE0) i += 3;
        else if ((b & 0xF8) == 0xF0) i += 4;
        else if ((b & 0xFC) == 0xF8) i += 5;
        else if ((b & 0xFE) == 0xFC) i += 6;
        else return static_cast<int64_t>(n);
    }
    return i == n ? count : static_cast<int64_t>(n);
}

bool IsValidUTF8Sequence(std::string_view s, int32_t n) {
    if (n < 1 || n > 4 || static_cast<size_t>(n) > s.size()) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    if (TrailingBytesForUTF8[p[0]] + 1 != n) return false;
    if (n == 1) return p[0] < 0x80;
    uint32_t cp;
    return SequenceAt(p, static_cast<size_t>(n), 0, cp) == n;
}

bool CheckedUTF(std::string_view s, bool& all_single) {
    all_single = true;
    TUTF8Validator v;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size(); i += kYieldBlock) {
        MyYieldProcess();
        const bool ok = v.Feed(p + i, std::min(kYieldBlock, s.size() - i));
        all_single = !v.Multibyte();
        if (!ok) return false;
    }
    return v.Finish();
}

bool IsWellFormedUTF8(const uint8_t* p, size_t n, bool* multibyte) {
    bool mb = false, malformed = false;
    const bool ok = ScanUTF8(p, n, mb, malformed) == n;
    if (multibyte != nullptr) *multibyte = mb;
    return ok;
}

int64_t DecodeWellFormedUTF8(const uint8_t* p, size_t n, char16_t* dst) {
    // A unit never takes less than a byte, so o <= i, and the up to 16 units
    // a block writes at o while 16 bytes remain at i stay within dst.
    size_t i = 0, o = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            const TBlock16 b = LookAtBlock16(p + i);
            if (b.used != 0) {
                o += DecodeBlock16(b, dst + o);
                i += b.used;
                continue;
            }
        }
#else
        constexpr uint64_t kHighBits = 0x8080808080808080ull;
        uint64_t w;
        if (i + 8 <= n && (std::memcpy(&w, p + i, 8), (w & kHighBits) == 0)) {
            for (size_t k = 0; k < 8; ++k) dst[o + k] = p[i + k];
            i += 8;
            o += 8;
            continue;
        }
#endif
        if (!DecodeOne(p, n, i, dst, o)) return -1;
    }
    return static_cast<int64_t>(o);
}

bool TUTF8Validator::Feed(const uint8_t* p, size_t n) {
    if (failed_) return false;
    size_t i = 0;
    bool malformed = false;
    if (pending_ > 0) {
        // Finish the sequence the last piece cut off. Its lead byte passed
        // the check, so it announces 1 to 3 more bytes.
        const size_t want = TrailingBytesForUTF8[carry_[0]] + 1u;
        while (pending_ < want && i < n) carry_[pending_++] = p[i++];
        bool mb = false;
        const size_t stop = ScanUTF8(carry_, pending_, mb, malformed);
        if (malformed) {
            failed_ = true;
            return false;
        }
        if (stop < pending_) return true;  // still unfinished: this piece is used up
        multibyte_ = true;
        pending_ = 0;
    }
    const size_t stop = ScanUTF8(p + i, n - i, multibyte_, malformed);
    if (malformed) {
        failed_ = true;
        return false;
    }
    pending_ = n - i - stop;  // at most 3 bytes
    std::memcpy(carry_, p + i + stop, pending_);
    return true;
}

}  // namespace cv
