/*
 * Rebuilds a line's whole text from a shared run of kept units (TKwickerLineSource), using the
 * same blank-collapsing compaction the search uses, and prepares those runs from a chunk's text
 * and kinds. KeepUnits and KeepUnitsNarrow turn raw units into kept units, and AllBelow256 decides
 * whether a UTF-16 run can be kept narrow. CompactKeptInto walks the kept units, dropping and
 * collapsing blanks and copying plain runs whole. WholeLineUnits gives the line in its own units
 * in one of four per-thread slots. WholeLineInto writes it as UTF-16 into a caller's buffer,
 * decoding 8-bit lines by their code page unless a plain-ASCII shortcut applies.
 */
#include "dadezidance/kwicker_line_source.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "dadezidance/kwicker_base_entry.h"
#include "platform/win/CodePages.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

namespace {

// Maps each unit to its kept unit (see KeptUnit). out may be text itself, as KeepUnitsNarrow
// passes it, because each block or unit is read before its own output is written.
template <class Unit>
void KeepUnitsIn(const Unit* text, const uint16_t* kinds, int32_t n, Unit* out) {
    using U = std::make_unsigned_t<Unit>;
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        // Sixteen units at a time, KeptUnit in lanes: a unit above 32 or
        // below 2 stays, 0x18 and 0x19 become '>' and '<', any other 2 when
        // its kind is above 0x8800 (compared signed after flipping the top
        // bit), else a blank.
        const __m128i k1 = _mm_set1_epi8(1), k32 = _mm_set1_epi8(32);
        const __m128i k18 = _mm_set1_epi8(0x18), k19 = _mm_set1_epi8(0x19);
        const __m128i gt = _mm_set1_epi8('>'), lt = _mm_set1_epi8('<'), k2 = _mm_set1_epi8(2);
        const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
        const __m128i marker = _mm_set1_epi16(static_cast<int16_t>(0x8800 ^ 0x8000));
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // Lanes at or below 32, found through min because SSE2 has no unsigned byte compare; a
            // block with none of them is copied as it is.
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, k32), v);
            if (_mm_movemask_epi8(low) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
                continue;
            }
            const __m128i kinds0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i));
            const __m128i kinds1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i + 8));
            // Each 16-bit kind compare gives 0 or -1, which the signed pack narrows to 0x00 or
            // 0xFF, one byte per unit in text order.
            const __m128i above = _mm_packs_epi16(_mm_cmpgt_epi16(_mm_xor_si128(kinds0, flip), marker),
                                                  _mm_cmpgt_epi16(_mm_xor_si128(kinds1, flip), marker));
            __m128i r = _mm_or_si128(_mm_and_si128(above, k2), _mm_andnot_si128(above, k32));
            const __m128i is18 = _mm_cmpeq_epi8(v, k18), is19 = _mm_cmpeq_epi8(v, k19);
            r = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(is18, is19), r),
                             _mm_or_si128(_mm_and_si128(is18, gt), _mm_and_si128(is19, lt)));
            // Only units 2..32 change; 0 and 1 reach the compaction unaltered, where 0 ends the
            // text and 1 is dropped.
            const __m128i change = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, k1), v), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_or_si128(_mm_and_si128(change, r), _mm_andnot_si128(change, v)));
        }
    }
#endif
    // The tail, and every unit on builds without SSE2, are handled one at a time.
    for (; i < n; ++i) out[i] = static_cast<U>(text[i]) > 32 ? text[i] : KeptUnit(text[i], kinds[i]);
}

// The compaction of the search (TKwickerBufferProcessor::BuildLineIn) over
// kept units, whose kinds are in the units themselves, into units of Out (a
// byte widened to a UTF-16 unit as it is); every unit written is or-ed into
// written.
template <class Unit, class Out>
int32_t CompactKeptInto(const Unit* kept, int32_t n, int32_t pad, Out* line, uint32_t& written) {
    using U = std::make_unsigned_t<Unit>;
    std::fill_n(line, pad, Out(' '));
    // end does not shrink as units are dropped, e.g. pad 2 with kept units 'a', 32, 32, 'b' (n 4)
    // gives "  a b" plus one trailing blank, end 6.
    const int32_t end = pad + std::max(n, 0);
    int32_t w = pad;
    int32_t r = 0;
    uint32_t all = 0;
    while (r < n) {
        const U c = static_cast<U>(kept[r]);
        // A zero unit ends the text early, and the rest of the line up to end is blanks.
        if (c == 0) break;
        ++r;
        // Unit 1 is dropped without leaving a blank.
        if (c == 1) continue;
        if (c <= 32) {
            // A 32 right after a written blank (from the pad, a 2 or a 32) is collapsed; a 2 is
            // always written as a blank, so blanks from text markers stay.
            if (c == 32 && w > 0 && line[w - 1] == Out(' ')) continue;
            line[w++] = Out(' ');
        } else {
            line[w++] = static_cast<Out>(c);
            all |= c;
        }
        // The run up to the next unit that needs a look, moved whole.
        if (r >= n) break;
        const U first = static_cast<U>(kept[r]);
        // The next unit needs the one-at-a-time path: it is below 32, or it is a 32 that would
        // follow the blank just written.
        if (first < 32 || (first == 32 && c <= 32)) continue;
        // [r, q) holds no unit the loop would alter, so it is copied whole; NextUnitToCompact
        // reads kept[r - 1], which exists because r is at least 1 here.
        const int32_t q = NextUnitToCompact(kept, r, n);
        if constexpr (std::is_same_v<Unit, Out>) {
            std::memcpy(line + w, kept + r, static_cast<size_t>(q - r) * sizeof(Unit));
        } else {
            int32_t k = r;
#if defined(__SSE2__)
            // Bytes are widened to UTF-16 by interleaving them with zero, 16 per step.
            if constexpr (sizeof(Unit) == 1 && sizeof(Out) == 2) {
                const __m128i zero = _mm_setzero_si128();
                __m128i seen = zero;
                for (; k + 16 <= q; k += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + k));
                    seen = _mm_or_si128(seen, v);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + w + k - r), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + w + k - r + 8), _mm_unpackhi_epi8(v, zero));
                }
                // Only the top bit of these bytes is kept in all, since written is only compared
                // with 0x80 in this file.
                if (_mm_movemask_epi8(seen) != 0) all |= 0x80;
            }
#endif
            for (; k < q; ++k) {
                const U u = static_cast<U>(kept[k]);
                line[w + k - r] = static_cast<Out>(u);
                all |= u;
            }
        }
        w += q - r;
        r = q;
    }
    // Blanks make up the units dropped or collapsed, so the length is always pad + max(n, 0).
    std::fill(line + w, line + end, Out(' '));
    line[end] = Out(0);
    // In the widening form every written unit above 32 is or-ed in; WholeLineInto tests it against
    // 0x80.
    written = all;
    return end;
}

template <class Unit>
int32_t CompactKept(const Unit* kept, int32_t n, int32_t pad, Unit* line) {
    uint32_t written = 0;
    return CompactKeptInto(kept, n, pad, line, written);
}

// The compacted line of a UTF-16 source's n kept units from `from`, kept
// narrow or wide.
int32_t CompactWideInto(const TKwickerLineSource& source, int32_t from, int32_t n, int32_t pad, char16_t* line) {
    // A narrow source holds bytes, compacted with each byte widened to its UTF-16 unit; a wide
    // source is compacted unit for unit.
    if (!source.narrow) return CompactKept(source.Wide() + from, n, pad, line);
    uint32_t written = 0;
    return CompactKeptInto(source.Bytes() + from, n, pad, line, written);
}

// Four slots, so up to four whole lines from WholeLineUnits can be held at once under different
// slots.
struct TWholeLineBuffers {
    std::array<std::vector<uint8_t>, 4> bytes;
    std::array<std::u16string, 4> wide;
};

TWholeLineBuffers& Buffers() {
    // Each thread has its own buffers, so a pointer returned to one thread is not overwritten by
    // calls on another.
    thread_local TWholeLineBuffers buffers;
    return buffers;
}

// The line's bytes, compacted into buffer.
const uint8_t* CompactBytes(const TKwickerEntryRec& rec, std::vector<uint8_t>& buffer) {
    const int32_t n = rec.source_units;
    // pad + n units, plus one for the zero the compaction writes at index pad + n.
    buffer.resize(static_cast<size_t>(rec.line_pad + std::max(n, 0)) + 1);
    CompactKept(rec.line_source->Bytes() + rec.source_from, n, rec.line_pad, buffer.data());
    return buffer.data();
}

// Whether every byte below 0x80 decodes to itself in the code page.
bool AsciiIsItself(int32_t code_page) {
    // The last page asked about and its answer, in one word: (page << 2) |
    // (answer << 1) | 1, 0 before the first.
    static std::atomic<uint64_t> known{0};
    const uint64_t last = known.load(std::memory_order_relaxed);
    // A hit needs the valid bit set and the stored page equal to this one; a miss, including
    // another page asked since, converts again.
    if ((last & 1) != 0 && static_cast<int32_t>(static_cast<uint32_t>(last >> 2)) == code_page) return (last & 2) != 0;
    bool same = false;
    try {
        // Bytes 1..127 in order; 0 is left out.
        std::array<char, 127> ascii{};
        for (int i = 1; i < 128; ++i) ascii[static_cast<size_t>(i - 1)] = static_cast<char>(i);
        const std::u16string wide =
            ConvertedToWideString(static_cast<UINT>(code_page), ascii.data(), static_cast<int32_t>(ascii.size()));
        // True only when the conversion gives exactly 127 units, each equal to its byte; a page
        // that maps any byte elsewhere, or expands or merges bytes, answers false.
        same = wide.size() == ascii.size();
        for (size_t i = 0; same && i < wide.size(); ++i) same = wide[i] == static_cast<char16_t>(i + 1);
    } catch (...) {
        same = false;
    }
    known.store(static_cast<uint64_t>(static_cast<uint32_t>(code_page)) << 2 | (same ? 2u : 0u) | 1u,
                std::memory_order_relaxed);
    return same;
}

// ORs all bytes together, eight at a time through memcpy so no alignment is needed, then tests the
// top bit of every byte of the OR.
bool AllBelow128(const uint8_t* p, size_t n) {
    size_t i = 0;
    uint64_t all = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, p + i, sizeof eight);
        all |= eight;
    }
    for (; i < n; ++i) all |= p[i];
    return (all & 0x8080808080808080ull) == 0;
}

}  // namespace

void KeepUnits(const uint8_t* text, const uint16_t* kinds, int32_t n, uint8_t* out) {
    KeepUnitsIn(text, kinds, n, out);
}
void KeepUnits(const char16_t* text, const uint16_t* kinds, int32_t n, char16_t* out) {
    KeepUnitsIn(text, kinds, n, out);
}

void KeepUnitsNarrow(const char16_t* text, const uint16_t* kinds, int32_t n, uint8_t* out) {
    // The units narrowed into out, then kept there as bytes (a unit's kept
    // unit is the same whichever width it has).
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        // The saturating pack turns units above 255 into 255, so it matches the scalar cast only
        // for units below 256, which the header asks of the input.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<uint8_t>(text[i]);
    KeepUnitsIn(out, kinds, n, out);
}

bool AllBelow256(const char16_t* text, int32_t n) {
    int32_t i = 0;
    uint32_t all = 0;
#if defined(__SSE2__)
    __m128i seen = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
    // The high bytes of the eight lanes.
    all = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi16(seen, 8), _mm_setzero_si128())));
    // A mask of 0xFFFF means every high byte of the OR is zero; any other value means some unit is
    // 256 or more.
    if (all != 0xFFFF) return false;
    // all held the mask, not units, so it is cleared before the tail is or-ed in.
    all = 0;
#endif
    for (; i < n; ++i) all |= text[i];
    return all < 256;
}

const char16_t* WidenedUnits(const uint8_t* bytes, int32_t n) {
    thread_local std::array<std::u16string, 4> buffers;
    thread_local size_t next = 0;
    // The buffers are used in turn, so a returned pointer stays valid until the fourth later call
    // on the same thread; a negative n gives an empty string.
    next = (next + 1) % buffers.size();
    std::u16string& w = buffers[next];
    w.resize(static_cast<size_t>(std::max(n, 0)));
    std::copy_n(bytes, std::max(n, 0), w.data());
    return w.c_str();
}

int32_t CompactKeptUnits(const uint8_t* kept, int32_t n, int32_t pad, uint8_t* line) {
    return CompactKept(kept, n, pad, line);
}
int32_t CompactKeptUnits(const char16_t* kept, int32_t n, int32_t pad, char16_t* line) {
    return CompactKept(kept, n, pad, line);
}

// A UTF-16 source is compacted straight into the wide slot. An 8-bit source is compacted into the
// byte slot, then returned as bytes (kld_none) or decoded into the wide slot of the same index.
const void* WholeLineUnits(const TKwickerEntryRec& rec, int32_t& length, int slot) {
    TWholeLineBuffers& b = Buffers();
    // A slot outside 0..3 is clamped, e.g. 7 uses slot 3.
    const size_t k = static_cast<size_t>(std::clamp(slot, 0, 3));
    const int32_t n = std::max<int32_t>(rec.source_units, 0);
    if (rec.line_source->unicode) {
        std::u16string& w = b.wide[k];
        w.resize(static_cast<size_t>(rec.line_pad + n));
        length = CompactWideInto(*rec.line_source, rec.source_from, n, rec.line_pad, w.data());
        return w.data();
    }
    const uint8_t* bytes = CompactBytes(rec, b.bytes[k]);
    // An undecoded 8-bit line is always pad + n bytes long.
    length = rec.line_pad + n;
    if (rec.line_decoding == kld_none) return bytes;
    const std::string_view view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    std::u16string& w = b.wide[k];
    // kld_ansi decodes with AnsiToString; any other decoding uses ConvertedToWideString on the
    // line's code page.
    w = rec.line_decoding == kld_ansi
            ? AnsiToString(view, static_cast<UINT>(rec.line_code_page))
            : ConvertedToWideString(static_cast<UINT>(rec.line_code_page), view.data(), length);
    // The decoded length can differ from pad + n, so it is taken from the result.
    length = static_cast<int32_t>(w.size());
    return w.c_str();
}

// Answers the units written before the zero, at most room - 1; a room of 0 or less writes nothing.
int32_t WholeLineInto(const TKwickerEntryRec& rec, int32_t code_page, char16_t* dest, int32_t room) {
    if (room <= 0) return 0;
    const int32_t max = room - 1;
    const auto finish = [&](int32_t n) {
        // Never ending on the first half of a surrogate pair the cut split.
        if (n > max) {
            n = max;
            // E.g. room 5 and a 7-unit line: n becomes 4, and if dest[3] is a high surrogate
            // (0xD800..0xDBFF) n becomes 3.
            if (n > 0 && (dest[n - 1] & 0xFC00) == 0xD800) --n;
        }
        dest[n] = 0;
        return n;
    };
    const int32_t units = rec.line_pad + std::max<int32_t>(rec.source_units, 0);
    if (rec.line_source->unicode) {
        // The line plus its zero fits, so it is compacted straight into dest.
        if (units + 1 <= room)
            return finish(CompactWideInto(*rec.line_source, rec.source_from, rec.source_units, rec.line_pad, dest));
        int32_t length = 0;
        const auto* whole = static_cast<const char16_t*>(WholeLineUnits(rec, length));
        // Otherwise the whole line goes through slot 0 and only room units are copied; finish then
        // cuts at room - 1.
        std::copy_n(whole, std::min(length, room), dest);
        return finish(length);
    }
    const bool decoded = rec.line_decoding != kld_none;
    // An undecoded line is read in the list's code page, a decoded one in its own.
    const int32_t page = decoded ? rec.line_code_page : code_page;
    // Bytes below 0x80 straight into the row where ASCII is itself.
    if (units + 1 <= room && !(decoded && rec.line_decoding == kld_ansi) && AsciiIsItself(page)) {
        uint32_t written = 0;
        const int32_t n =
            CompactKeptInto(rec.line_source->Bytes() + rec.source_from, rec.source_units, rec.line_pad, dest, written);
        // The widened bytes are the text only when no written unit reached 0x80; otherwise the
        // decoding below overwrites dest.
        if (written < 0x80) return finish(n);
    }
    TWholeLineBuffers& b = Buffers();
    // The line is compacted again into byte slot 0 for the checks and conversions below.
    const uint8_t* bytes = CompactBytes(rec, b.bytes[0]);
    // Text of ASCII alone needs no decoding where ASCII is itself.
    if (!(decoded && rec.line_decoding == kld_ansi) && AllBelow128(bytes, static_cast<size_t>(units)) &&
        AsciiIsItself(page)) {
        const int32_t n = std::min(units, room);
        std::copy_n(bytes, n, dest);
        // Bytes are widened one to one; finish gets the full length so it cuts at room - 1 when
        // the line is longer.
        return finish(units);
    }
    int32_t length = 0;
    std::u16string wide;
    // A decoded line takes its decoding from WholeLineUnits, which reuses slot 0; an undecoded one
    // is converted in the page chosen above.
    if (decoded) {
        const auto* w = static_cast<const char16_t*>(WholeLineUnits(rec, length));
        wide.assign(w, static_cast<size_t>(length));
    } else {
        wide = ConvertedToWideString(static_cast<UINT>(page), reinterpret_cast<const char*>(bytes), units);
    }
    // At most room units are copied; finish then cuts and writes the zero.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(wide.size(), static_cast<size_t>(room)));
    std::copy_n(wide.data(), n, dest);
    return finish(static_cast<int32_t>(wide.size()));
}

}  // namespace cv
