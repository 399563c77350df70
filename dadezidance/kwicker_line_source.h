// Unit kwicker_base: lines made from kept text. A line holds
// characters_to_save_on_disk characters round its hit, but the sorts and the
// derived lists read only the words at its positions. So a line the search
// makes keeps only the part of its text that its positions reach (its held
// units), and where the rest came from: a run of the chunk's units kept once
// for all the lines built over it (TKwickerLineSource, in the string arena of
// the list). The whole line is made again when it is shown, saved or read
// whole, by the compaction the search used, unit for unit the same text.
//
// Kept units: a unit above 32 is kept as it is; below that only what the
// compaction asks of a unit and its kind is kept: 0 ends the text, 1 is
// dropped, 0x18 and 0x19 are '>' and '<', a blank or control of a text marker
// (kind above 0x8800) is 2, a blank that stays, and any other is 32, a blank
// that goes after a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cv {

struct TKwickerEntryRec;

// A run of kept units; the units follow the header in the same allocation.
// A run of UTF-16 units that are all below 256 is kept narrow, a byte a
// unit, and widened as lines are made from it.
struct TKwickerLineSource {
    int32_t units = 0;
    bool unicode = false;  // UTF-16 units, else bytes
    bool narrow = false;   // UTF-16 units kept as bytes
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    const char16_t* Wide() const { return reinterpret_cast<const char16_t*>(this + 1); }
    // The bytes a kept unit takes.
    size_t UnitBytes() const { return unicode && !narrow ? sizeof(char16_t) : 1; }
};
static_assert(sizeof(TKwickerLineSource) % alignof(char16_t) == 0);

// How the units of a UTF-16 line made from 8-bit units were decoded.
enum TKwickerLineDecoding : uint8_t {
    kld_none,        // the line's units are the source's
    kld_ansi,        // AnsiToString, as the search converts a line
    kld_entry_text,  // EntryStringToWide, as a list's conversion does
};

// The first q in [from, to) whose unit is below 32, or is 32 after a unit of
// 32 or below; `to` when there is none. line[from - 1] must exist.
template <class Unit>
inline int32_t NextUnitToCompact(const Unit* line, int32_t from, int32_t to) {
    using U = std::make_unsigned_t<Unit>;
    int32_t q = from;
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        const __m128i k31 = _mm_set1_epi8(31), k32 = _mm_set1_epi8(32);
        for (; q + 16 <= to; q += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + q));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + q - 1));
            const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(v, k31), v);
            const __m128i blank = _mm_cmpeq_epi8(v, k32);
            const __m128i after = _mm_cmpeq_epi8(_mm_min_epu8(p, k32), p);
            const int mask = _mm_movemask_epi8(_mm_or_si128(below, _mm_and_si128(blank, after)));
            if (mask != 0) return q + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    for (; q < to; ++q) {
        const U u = static_cast<U>(line[q]);
        if (u < 32 || (u == 32 && static_cast<U>(line[q - 1]) <= 32)) break;
    }
    return q;
}

// The kept unit of unit u of kind k.
template <class Unit>
inline Unit KeptUnit(Unit u, uint16_t k) {
    using U = std::make_unsigned_t<Unit>;
    const U c = static_cast<U>(u);
    if (c > 32 || c <= 1) return u;
    if (c == 0x18) return Unit('>');
    if (c == 0x19) return Unit('<');
    return k > 0x8800 ? Unit(2) : Unit(' ');
}

// The units [from, from + n) of a chunk's text and kinds as kept units.
void KeepUnits(const uint8_t* text, const uint16_t* kinds, int32_t n, uint8_t* out);
void KeepUnits(const char16_t* text, const uint16_t* kinds, int32_t n, char16_t* out);
// The same into bytes, for UTF-16 units that are all below 256.
void KeepUnitsNarrow(const char16_t* text, const uint16_t* kinds, int32_t n, uint8_t* out);
// Whether every one of n UTF-16 units is below 256.
bool AllBelow256(const char16_t* text, int32_t n);
// n bytes widened to UTF-16 units and a closing zero, in one of a few
// buffers of the calling thread used in turn.
const char16_t* WidenedUnits(const uint8_t* bytes, int32_t n);

// The line of `pad` leading blanks and the compacted kept units (n of them)
// into line, pad + n units and a closing zero; the line's length, pad + n.
int32_t CompactKeptUnits(const uint8_t* kept, int32_t n, int32_t pad, uint8_t* line);
int32_t CompactKeptUnits(const char16_t* kept, int32_t n, int32_t pad, char16_t* line);

// The whole text of a line made from kept text, in the units a whole line
// would hold (UTF-16 for a line of a UTF-16 source or a decoded one, else
// bytes), zero-terminated in a buffer of the calling thread that the next
// call with the same slot (0 to 3) reuses; its length into length.
const void* WholeLineUnits(const TKwickerEntryRec& rec, int32_t& length, int slot = 0);

// The whole line as its row shows it, in UTF-16, into dest (room units, the
// closing zero included), never ending on the first half of a surrogate pair
// that the room cut; the units before the zero. code_page: the list's, for
// the bytes of a line that is not decoded.
int32_t WholeLineInto(const TKwickerEntryRec& rec, int32_t code_page, char16_t* dest, int32_t room);

}  // namespace cv
