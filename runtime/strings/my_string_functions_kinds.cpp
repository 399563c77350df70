/*
 * Converts text between 8-bit code pages and UTF-16, changes the case of zero-terminated 8-bit and
 * UTF-16 buffers by locale, makes fixed-size zero-terminated copies, and tests strings by Unicode
 * general category. Each code-page routine first resolves the pseudo pages to a real page and
 * classifies it. Decode and Encode then hand the text to the platform in pieces its 32-bit counts
 * can hold. 8-bit case mapping uses a per-page byte table that is built once and shared under a
 * mutex, or an in-place UTF-8 pass. The copy routines use BytesFitting and UnitsFitting so that a
 * cut never splits a character.
 */
#include "runtime/strings/my_string_functions_kinds.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

namespace cv {

namespace {

constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());
// One element of each copy buffer is left for the terminating zero that value-initialisation puts
// there.
constexpr size_t kCopyLimit = kCopyBufferLength - 1;

// ---------------------------------------------------------------------------
// Code pages

UINT ResolvedCodePage(UINT code_page) {
    // CP_ACP and CP_THREAD_ACP both become the process ANSI page and CP_OEMCP the OEM page; any
    // real page number passes through, so callers may resolve twice without harm.
    switch (code_page) {
        case CP_ACP:
        case CP_THREAD_ACP: return GetACP();
        case CP_OEMCP: return GetOEMCP();
        default: return code_page;
    }
}

// The locale's 8-bit code page; the process default for a Unicode-only locale.
UINT CodePageOfLocale(LCID locale) { return ResolvedCodePage(AnsiCodePageOfLCID(locale)); }

enum class PageKind { kUnsupported, kSingleByte, kDoubleByte, kUtf8, kUtf16 };

// Every valid page that is not one of the listed double-byte, UTF-8 or UTF-16 pages is treated as
// one byte per character. A page the platform rejects is kUnsupported, and every caller then
// returns an empty result.
PageKind KindOfPage(UINT resolved) {
    if (!IsValidCodePage(resolved)) return PageKind::kUnsupported;
    switch (resolved) {
        case 932: case 936: case 949: case 950: return PageKind::kDoubleByte;
        case CP_UTF8: return PageKind::kUtf8;
        case CP_UTF16LE: case CP_UTF16BE: return PageKind::kUtf16;
        default: return PageKind::kSingleByte;
    }
}

// The bytes that open a two-byte character.
bool IsLeadByte(UINT page, uint8_t b) {
    // Page 932 opens two-byte characters with two separate byte ranges; the other three
    // double-byte pages use the single range 0x81 to 0xFE.
    if (page == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;  // 936, 949, 950
}

// The longest prefix of bytes, at most limit long, that ends where a
// character of the page ends.
size_t BytesFitting(std::string_view bytes, size_t limit, UINT page) {
    // A text that already fits is returned whole, so the cutting below only runs when bytes.size()
    // > limit, which also makes b[limit] a readable byte.
    if (bytes.size() <= limit) return bytes.size();
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (KindOfPage(page)) {
        case PageKind::kDoubleByte: {
            size_t i = 0;
            // Walks forward from the start, because a trail byte cannot be told from a lead byte
            // when read alone. Example: limit 3 over lead, trail, lead, trail stops at 2, since
            // the second character would need bytes 2 and 3.
            while (i < limit) {
                const size_t step = IsLeadByte(page, b[i]) ? 2 : 1;
                if (i + step > limit) break;
                i += step;
            }
            return i;
        }
        case PageKind::kUtf8: {
            size_t cut = limit;
            // Backs up over at most three continuation bytes (10xxxxxx) so the cut falls on the
            // first byte of a character. Example: a three-byte character at 4 to 6 with limit 5
            // gives cut 4.
            for (int back = 0; back < 3 && cut > 0 && (b[cut] & 0xC0) == 0x80; ++back) --cut;
            return cut;
        }
        case PageKind::kUtf16: {
            // Rounds down to whole units, then drops a final lead surrogate whose pair would be
            // split; the byte order of the page decides how the two bytes form the unit.
            size_t cut = limit & ~size_t{1};
            if (cut >= 2) {
                const char16_t before = page == CP_UTF16LE
                                            ? static_cast<char16_t>(b[cut - 2] | b[cut - 1] << 8)
                                            : static_cast<char16_t>(b[cut - 2] << 8 | b[cut - 1]);
                if (U16_IS_LEAD(before)) cut -= 2;
            }
            return cut;
        }
        default: return limit;
    }
}

// The longest prefix of text, at most limit units long, that does not end
// between the two units of a surrogate pair.
size_t UnitsFitting(std::u16string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // Example: "a" followed by a surrogate pair, limit 2: unit 1 is a lead and unit 2 its trail,
    // so 1 is returned and the pair stays whole.
    if (limit > 0 && U16_IS_LEAD(text[limit - 1]) && U16_IS_TRAIL(text[limit])) return limit - 1;
    return limit;
}

std::u16string Decode(UINT code_page, const char* text, size_t length) {
    std::u16string wide;
    // Empty, null and over-long input (beyond what a 32-bit count can pass) all give an empty
    // string, as does an unsupported page.
    if (text == nullptr || length == 0 || length > kInt32Max) return wide;
    const UINT page = ResolvedCodePage(code_page);
    const PageKind kind = KindOfPage(page);
    if (kind == PageKind::kUnsupported) return wide;
    // The Unicode pages take no precomposition flag (and need none).
    const DWORD flags =
        kind == PageKind::kUtf8 || kind == PageKind::kUtf16 ? 0 : DWORD{MB_PRECOMPOSED};
    const auto n = static_cast<int32_t>(length);
    // A byte gives at most one unit, but for odd double-byte input.
    wide.resize(length);
    // The first try assumes one unit per byte. Only when the platform reports a small buffer is
    // the exact size asked for (null output, size 0) and the conversion run again.
    int32_t made = MultiByteToWideChar(page, flags, text, n, wide.data(), n);
    if (made == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        made = MultiByteToWideChar(page, flags, text, n, nullptr, 0);
        if (made > 0) {
            wide.resize(static_cast<size_t>(made));
            made = MultiByteToWideChar(page, flags, text, n, wide.data(), made);
        }
    }
    // A failed conversion (0) leaves an empty string, never a half-filled buffer of zeros.
    wide.resize(made > 0 ? static_cast<size_t>(made) : 0);
    return wide;
}

// Bytes a UTF-16 unit may need at most (a pair needs no more than its two
// units' worth).
size_t MaxBytesPerUnit(PageKind kind) {
    switch (kind) {
        case PageKind::kSingleByte: return 1;
        case PageKind::kUtf8: return 3;
        default: return 2;
    }
}

// Works in pieces: each piece's worst-case output must fit an int32 count. A failure in any piece
// discards everything converted so far and answers an empty string.
std::string Encode(UINT code_page, const char16_t* text, size_t length) {
    std::string bytes;
    if (text == nullptr || length == 0) return bytes;
    const UINT page = ResolvedCodePage(code_page);
    const PageKind kind = KindOfPage(page);
    if (kind == PageKind::kUnsupported) return bytes;
    const size_t per_unit = MaxBytesPerUnit(kind);
    // Chunks whose output fits the platform's 32-bit counts; a chunk never
    // ends inside a surrogate pair.
    const size_t chunk_limit = kInt32Max / per_unit;
    size_t done = 0;
    while (done < length) {
        const std::u16string_view rest(text + done, length - done);
        const size_t chunk = UnitsFitting(rest, chunk_limit);
        const size_t at = bytes.size();
        // Room for the worst case of this piece is added, then cut back to what the platform
        // actually wrote, so the pieces follow each other with no gaps.
        bytes.resize(at + chunk * per_unit);
        const int32_t made = WideCharToMultiByte(page, 0, rest.data(), static_cast<int32_t>(chunk),
                                                 bytes.data() + at,
                                                 static_cast<int32_t>(chunk * per_unit), nullptr,
                                                 nullptr);
        if (made <= 0) return {};
        bytes.resize(at + static_cast<size_t>(made));
        done += chunk;
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// Case mapping of 8-bit buffers

bool IsTurkic(LCID locale) {
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        locale = GetUserDefaultLCID();
    // The low ten bits of an LCID are its primary language. The user and system default
    // pseudo-locales are replaced by the user's LCID before this test.
    const LCID primary = locale & 0x03FF;
    return primary == 0x1F || primary == 0x2C;  // Turkish, Azeri
}

constexpr LCID kTurkish = 0x041F;
constexpr LCID kEnglish = 0x0409;
constexpr char16_t kCapitalSigma = 0x03A3;
constexpr char16_t kSmallFinalSigma = 0x03C2;
constexpr char16_t kSmallSigma = 0x03C3;

// The byte mappings of one code page, one direction and one casing rule
// (Turkic or not).
struct ByteCaseTable {
    // single maps each byte that stands alone to its case-mapped byte, itself when there is none.
    // lead marks the bytes that open a two-byte character, which single leaves unchanged.
    uint8_t single[256];
    bool lead[256] = {};
    // Two-byte characters of a double-byte page: (lead << 8 | trail) -> the
    // mapped pair, itself when it does not change.
    std::unique_ptr<uint16_t[]> pairs;
    // Single-byte pages: the characters of the bytes, and the bytes of the
    // sigmas when lower-casing a page that holds capital sigma.
    char16_t to_unicode[256] = {};
    // Byte positions of the three sigmas in a single-byte page, -1 when absent. They are only
    // filled when lower-casing, and capital_sigma >= 0 sends MapTableBytes to its context-aware
    // path.
    int capital_sigma = -1;
    int small_sigma = -1;
    int final_sigma = -1;
    // The first of the 26 ASCII letters that single maps to their other case
    // ('a' upper-casing, 'A' lower-casing) when it changes no other byte
    // below 0x80; else 0.
    uint8_t ascii_letters_from = 0;
};

// The byte that holds c alone in the page, or -1.
int SingleByteOf(UINT page, char16_t c) {
    char out[4];
    bool used_default = false;
    // used_default reports that the page had no byte for c, so a substituted default character is
    // never taken as a mapping.
    const int32_t n = WideCharToMultiByte(page, 0, &c, 1, out, sizeof out, nullptr, &used_default);
    return n == 1 && !used_default ? static_cast<uint8_t>(out[0]) : -1;
}

// The character bytes[0, n) decode to when they are exactly one, else 0.
char16_t OneCharacterOf(UINT page, const char* bytes, int32_t n) {
    char16_t units[4];
    const int32_t made = MultiByteToWideChar(page, MB_PRECOMPOSED, bytes, n, units, 4);
    // 0 means "no usable character": undecodable bytes (replacement character), surrogates and
    // anything other than one unit. A zero byte also decodes to 0 and is therefore left unmapped.
    if (made != 1 || units[0] == 0xFFFD || U16_IS_SURROGATE(units[0])) return 0;
    return units[0];
}

// Uses the Turkish or English rule; a mapping outside the basic plane cannot fit one char16_t, so
// c is kept.
char16_t MapChar(char16_t c, bool upper, bool turkic) {
    const LCID rule = turkic ? kTurkish : kEnglish;
    const char32_t mapped = upper ? UpperCaseChar(c, rule) : LowerCaseChar(c, rule);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

// Builds a table for one page, one direction and one casing rule. A byte changes only when its
// mapped character is again exactly one byte of the page with no default substitution. Single
// bytes of a double-byte page whose mapping needs two bytes therefore stay as they are.
std::unique_ptr<ByteCaseTable> BuildByteCaseTable(UINT page, bool upper, bool turkic) {
    auto t = std::make_unique<ByteCaseTable>();
    const bool double_byte = KindOfPage(page) == PageKind::kDoubleByte;
    for (int b = 0; b < 256; ++b) {
        t->single[b] = static_cast<uint8_t>(b);
        t->lead[b] = double_byte && IsLeadByte(page, static_cast<uint8_t>(b));
        if (t->lead[b]) continue;
        const char byte = static_cast<char>(b);
        const char16_t c = OneCharacterOf(page, &byte, 1);
        if (c == 0) continue;
        t->to_unicode[b] = c;
        const char16_t m = MapChar(c, upper, turkic);
        if (m == c) continue;
        const int mapped = SingleByteOf(page, m);
        if (mapped >= 0) t->single[b] = static_cast<uint8_t>(mapped);
    }
    // Checks that below 0x80 the table does nothing but flip the 26 letters of one case by XOR
    // 0x20. Only then may the SSE2 path in MapTableBytes stand in for the table on ASCII blocks.
    const uint8_t from = upper ? 'a' : 'A';
    bool ascii = true;
    for (int b = 0; b < 0x80 && ascii; ++b) {
        const bool letter = b >= from && b < from + 26;
        ascii = t->single[b] == (letter ? (b ^ 0x20) : b);
    }
    if (ascii) t->ascii_letters_from = from;
    if (!double_byte) {
        if (!upper) {
            for (int b = 0; b < 256; ++b)
                if (t->to_unicode[b] == kCapitalSigma) t->capital_sigma = b;
            t->small_sigma = SingleByteOf(page, kSmallSigma);
            t->final_sigma = SingleByteOf(page, kSmallFinalSigma);
        }
        return t;
    }
    // Double-byte pages get a 65536-entry table indexed by lead << 8 | trail, first filled with
    // the identity. Only pairs whose mapping is again a lead-opened two-byte character are
    // changed.
    t->pairs = std::make_unique<uint16_t[]>(0x10000);
    for (uint32_t key = 0; key < 0x10000; ++key) t->pairs[key] = static_cast<uint16_t>(key);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        if (!t->lead[lead]) continue;
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = OneCharacterOf(page, bytes, 2);
            if (c == 0) continue;
            const char16_t m = MapChar(c, upper, turkic);
            if (m == c) continue;
            char out[4];
            bool used_default = false;
            const int32_t n = WideCharToMultiByte(page, 0, &m, 1, out, sizeof out, nullptr,
                                                  &used_default);
            if (n != 2 || used_default || !t->lead[static_cast<uint8_t>(out[0])]) continue;
            const auto first = static_cast<uint8_t>(out[0]);
            const auto second = static_cast<uint8_t>(out[1]);
            t->pairs[static_cast<uint32_t>(lead << 8 | trail)] =
                static_cast<uint16_t>(first << 8 | second);
        }
    }
    return t;
}

// Tables are built once per page, direction and rule, and then shared.
const ByteCaseTable& ByteCaseTableOf(UINT page, bool upper, bool turkic) {
    static std::mutex mutex;
    static std::unordered_map<uint64_t, std::unique_ptr<ByteCaseTable>> tables;
    // Example key: page 1252, upper-casing, not Turkic gives 1252 << 2 | 2 = 5010. The reference
    // returned stays valid after later insertions because each table lives in its own heap block,
    // and tables are never removed.
    const uint64_t key = uint64_t{page} << 2 | uint64_t{upper} << 1 | uint64_t{turkic};
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(key);
    if (found == tables.end())
        found = tables.emplace(key, BuildByteCaseTable(page, upper, turkic)).first;
    return *found->second;
}

// Capital sigma at p[i] of a single-byte Greek text, lowered by the context:
// final sigma at the end of a word.
uint8_t LoweredSigma(const ByteCaseTable& t, const uint8_t* p, size_t n, size_t i, LCID locale) {
    // Context of up to 16 bytes on each side is turned into characters, with blanks for bytes that
    // do not decode. LCMapStringW then lowers the window, so the platform decides between final
    // and medial sigma.
    constexpr size_t kReach = 16;
    const size_t from = i > kReach ? i - kReach : 0;
    const size_t to = std::min(n, i + kReach + 1);
    char16_t window[2 * kReach + 1];
    char16_t lowered[2 * kReach + 1];
    const auto len = static_cast<int32_t>(to - from);
    for (size_t k = from; k < to; ++k)
        window[k - from] = t.to_unicode[p[k]] != 0 ? t.to_unicode[p[k]] : u' ';
    // If the platform does not return a window of the same length, the capital sigma is left
    // unchanged; so is it when the page has no byte for the chosen small sigma.
    if (LCMapStringW(locale, LCMAP_LOWERCASE, window, len, lowered, len) != len) return p[i];
    const int byte = lowered[i - from] == kSmallFinalSigma ? t.final_sigma : t.small_sigma;
    return byte >= 0 ? static_cast<uint8_t>(byte) : p[i];
}

void MapTableBytes(const ByteCaseTable& t, uint8_t* p, size_t n, LCID locale) {
    // Double-byte path: a lead byte with a following byte is mapped as a pair and both bytes are
    // skipped. A lead byte at the very end is mapped through single, which leaves it as it is.
    if (t.pairs) {
        size_t i = 0;
        while (i < n) {
            const uint8_t b = p[i];
            if (t.lead[b] && i + 1 < n) {
                const uint16_t mapped = t.pairs[static_cast<uint32_t>(b << 8 | p[i + 1])];
                p[i] = static_cast<uint8_t>(mapped >> 8);
                p[i + 1] = static_cast<uint8_t>(mapped);
                i += 2;
            } else {
                p[i] = t.single[b];
                ++i;
            }
        }
        return;
    }
    if (t.capital_sigma < 0) {
        size_t i = 0;
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time: the letters of the one case flip.
        if (t.ascii_letters_from != 0) {
            const __m128i before = _mm_set1_epi8(static_cast<char>(t.ascii_letters_from - 1));
            const __m128i after = _mm_set1_epi8(static_cast<char>(t.ascii_letters_from + 26));
            const __m128i flip = _mm_set1_epi8(0x20);
            for (; i + 16 <= n; i += 16) {
                auto* at = reinterpret_cast<__m128i*>(p + i);
                const __m128i v = _mm_loadu_si128(at);
                // A block with any byte at or above 0x80 goes through the table byte by byte; only
                // pure ASCII blocks use the flip.
                if (_mm_movemask_epi8(v) != 0) {
                    for (size_t k = i; k < i + 16; ++k) p[k] = t.single[p[k]];
                    continue;
                }
                // The comparisons are signed, which is fine because the block is known to be
                // ASCII. A byte is a letter when before < v < after, so exactly the 26 letters
                // starting at ascii_letters_from get XOR 0x20.
                const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(v, before), _mm_cmpgt_epi8(after, v));
                _mm_storeu_si128(at, _mm_xor_si128(v, _mm_and_si128(letters, flip)));
            }
        }
#endif
        // Finishes the bytes the 16-byte blocks did not cover, or all bytes when SSE2 or the ASCII
        // shortcut is not available.
        for (; i < n; ++i) p[i] = t.single[p[i]];
        return;
    }
    // Lower-casing Greek: the sigmas look at the original bytes around them.
    const auto sigma = static_cast<uint8_t>(t.capital_sigma);
    size_t i = 0;
    while (i < n) {
        // Maps up to each capital sigma through the table, then decides that sigma from its
        // context. Bytes after it are still original when LoweredSigma reads them.
        const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(p + i, sigma, n - i));
        const size_t stop = hit != nullptr ? static_cast<size_t>(hit - p) : n;
        for (; i < stop; ++i) p[i] = t.single[p[i]];
        if (hit == nullptr) break;
        // The following bytes are still original; the preceding ones are
        // lowered, which changes neither casedness nor case-ignorability.
        p[i] = LoweredSigma(t, p, n, i, locale);
        ++i;
    }
}

// UTF-8 as the 8-bit page: characters whose mapping keeps the byte length.
void MapUtf8Bytes(uint8_t* p, size_t n, bool upper, LCID locale) {
    // Turkic dotted capital I and dotless small i take two bytes: 'i' and 'I'
    // stay as they are.
    const bool turkic = IsTurkic(locale);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            // In a Turkic locale ASCII 'i' and 'I' would map to two-byte letters, so they are
            // skipped. Every other ASCII letter flips by 0x20.
            if (upper && b >= 'a' && b <= 'z' && !(turkic && b == 'i'))
                p[i] = static_cast<uint8_t>(b - 0x20);
            if (!upper && b >= 'A' && b <= 'Z' && !(turkic && b == 'I'))
                p[i] = static_cast<uint8_t>(b + 0x20);
            ++i;
            continue;
        }
        const size_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        // An ill-formed sequence gives c < 0. U8_NEXT has already moved i past it, so the bytes
        // stay as they are.
        if (c < 0) continue;
        const char32_t mapped = upper ? UpperCaseChar(static_cast<char32_t>(c), locale)
                                      : LowerCaseChar(static_cast<char32_t>(c), locale);
        // Only mappings with the same UTF-8 length are written back in place over the original
        // bytes; any other character keeps its original bytes.
        if (mapped == static_cast<char32_t>(c) || U8_LENGTH(mapped) != static_cast<int>(i - start))
            continue;
        size_t at = start;
        bool error = false;
        U8_APPEND(p, at, n, static_cast<UChar32>(mapped), error);
        (void)error;
    }
}

void MapBytes(LCID locale, char* buffer, bool upper) {
    // The buffer is zero-terminated and mapped in place, so its length never changes. UTF-16 and
    // unsupported locale pages leave it untouched.
    const size_t n = std::strlen(buffer);
    if (n == 0) return;
    auto* p = reinterpret_cast<uint8_t*>(buffer);
    const UINT page = CodePageOfLocale(locale);
    switch (KindOfPage(page)) {
        case PageKind::kSingleByte:
        case PageKind::kDoubleByte:
            MapTableBytes(ByteCaseTableOf(page, upper, IsTurkic(locale)), p, n, locale);
            break;
        case PageKind::kUtf8: MapUtf8Bytes(p, n, upper, locale); break;
        default: break;  // no 8-bit text to map
    }
}

// Maps a zero-terminated text of ASCII alone by the ASCII rule, as every
// locale maps it, unless it holds the letter that Turkic locales map
// otherwise ('i' upper, 'I' lower); whether it did.
bool MappedAsAscii(char16_t* buffer, bool upper) {
    const char16_t turkic = upper ? u'i' : u'I';
    size_t n = 0;
    for (; buffer[n] != 0; ++n)
        if (buffer[n] >= 0x80 || buffer[n] == turkic) return false;
    const char16_t from = upper ? u'a' : u'A';
    for (size_t i = 0; i < n; ++i)
        if (static_cast<char16_t>(buffer[i] - from) < 26) buffer[i] = static_cast<char16_t>(buffer[i] ^ 0x20);
    return true;
}

void MapUnits(LCID locale, char16_t* buffer, bool upper) {
    if (MappedAsAscii(buffer, upper)) return;
    const size_t n = std::char_traits<char16_t>::length(buffer);
    const DWORD flags = LCMAP_LINGUISTIC_CASING | (upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE);
    // In chunks that the platform's 32-bit counts can hold, never splitting a
    // surrogate pair.
    size_t done = 0;
    while (done < n) {
        const std::u16string_view rest(buffer + done, n - done);
        const size_t chunk = UnitsFitting(rest, kInt32Max);
        char16_t* at = buffer + done;
        // Maps in place, with the same count for source and destination, chunk by chunk with
        // linguistic casing.
        LCMapStringW(locale, flags, at, static_cast<int32_t>(chunk), at,
                     static_cast<int32_t>(chunk));
        done += chunk;
    }
}

// ---------------------------------------------------------------------------
// Unicode categories

uint32_t CategoryMask(UChar32 c) { return U_MASK(u_charType(c)); }

// Decimal digits, letter numbers and other numbers: the number categories that
// FirstCharIsLowerCase treats as stopping its search.
constexpr uint32_t kNumberMask = U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK;

// Calls visit(category mask, start) for each character of s until it answers
// false.
template <typename Visit>
void ForEachCharacter(std::u16string_view s, Visit visit) {
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = i;
        UChar32 c;
        // U16_NEXT takes a surrogate pair as one code point and an unpaired surrogate as itself,
        // so start is the position of the first unit of each character.
        U16_NEXT(s.data(), i, s.size(), c);
        if (!visit(CategoryMask(c), start)) return;
    }
}

uint32_t CategoryAt(std::u16string_view s, size_t i) {
    UChar32 c;
    // U16_GET finds the code point containing unit i, so an index on a trail surrogate gives the
    // category of the whole pair.
    U16_GET(s.data(), 0, i, s.size(), c);
    return CategoryMask(c);
}

// Upper-cases the character of text that starts at i (both units of a pair).
void UpperCaseAt(std::u16string& text, size_t i, LCID locale) {
    const char16_t c = text[i];
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
        const char32_t mapped = UpperCaseChar(U16_GET_SUPPLEMENTARY(c, text[i + 1]), locale);
        text[i] = U16_LEAD(mapped);
        text[i + 1] = U16_TRAIL(mapped);
    } else if (!U16_IS_SURROGATE(c)) {
        text[i] = static_cast<char16_t>(UpperCaseChar(c, locale));
    }
}

int32_t OneBasedPosition(size_t found) {
    // Converts a 0-based find result to a 1-based position: npos or a position that cannot be
    // counted in int32 gives 0.
    if (found == std::u16string_view::npos || found >= kInt32Max) return 0;
    return static_cast<int32_t>(found + 1);
}

[[noreturn]] void RaiseOSError(DWORD code) {
    // The message text is chosen by the code: the invalid-parameter and insufficient-buffer codes
    // get their own text, and any other code gets "Invalid flags.".
    const char* text = code == ERROR_INVALID_PARAMETER ? "The parameter is incorrect."
                       : code == ERROR_INSUFFICIENT_BUFFER
                           ? "The data area passed to a system call is too small."
                           : "Invalid flags.";
    throw Exception(AsciiToString("System Error.  Code: " + std::to_string(code) + ".\r\n" + text));
}

}  // namespace

// ---------------------------------------------------------------------------
// Character kinds

bool GetStringTypeExNT2000(bool wide, LCID locale, DWORD info_type, const void* source,
                           int32_t count, std::span<uint16_t> kinds) {
    // The checks run in this order: flags, then a zero count (true, nothing written), then a
    // negative count or null source, then too small an output. Each failure sets the last error
    // and answers false.
    if (info_type != CT_CTYPE1 && info_type != CT_CTYPE2 && info_type != CT_CTYPE3) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    if (count == 0) return true;
    if (count < 0 || source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (kinds.size() < static_cast<size_t>(count)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    if (wide)
        return GetStringTypeW(info_type, static_cast<const char16_t*>(source), count, kinds.data());
    return GetStringTypeA(locale, info_type, static_cast<const char*>(source), count,
                          kinds.data());
}

// ---------------------------------------------------------------------------
// Case mapping

char16_t* WinUpperCased(LCID locale, char16_t* buffer) {
    // A null buffer is returned unchanged; otherwise it is mapped in place and the same pointer
    // returned.
    if (buffer != nullptr) MapUnits(locale, buffer, true);
    return buffer;
}

char* WinUpperCased(LCID locale, char* buffer) {
    if (buffer != nullptr) MapBytes(locale, buffer, true);
    return buffer;
}

void* WinUpperCased(LCID locale, void* buffer, bool wide) {
    if (wide) return WinUpperCased(locale, static_cast<char16_t*>(buffer));
    return WinUpperCased(locale, static_cast<char*>(buffer));
}

char16_t* WinLowerCased(LCID locale, char16_t* buffer) {
    if (buffer != nullptr) MapUnits(locale, buffer, false);
    return buffer;
}

char* WinLowerCased(LCID locale, char* buffer) {
    if (buffer != nullptr) MapBytes(locale, buffer, false);
    return buffer;
}

void* WinLowerCased(LCID locale, void* buffer, bool wide) {
    if (wide) return WinLowerCased(locale, static_cast<char16_t*>(buffer));
    return WinLowerCased(locale, static_cast<char*>(buffer));
}

// Upper-cases the whole buffer exactly as WinUpperCased does.
void Capitalise(LCID locale, void* buffer, bool wide) { WinUpperCased(locale, buffer, wide); }

// ---------------------------------------------------------------------------
// Code-page conversion

std::u16string ConvertedToWideString(LCID locale, const char* text) {
    if (text == nullptr) return {};
    // Decode resolves the page itself, so the locale's ANSI page works here even when it is a
    // pseudo page.
    return Decode(AnsiCodePageOfLCID(locale), text, std::strlen(text));
}

std::u16string ConvertedToWideString(UINT code_page, const char* text, int32_t length) {
    // A length of zero or below gives an empty string before the text pointer is looked at.
    if (length <= 0) return {};
    return Decode(code_page, text, static_cast<size_t>(length));
}

std::u16string ConvertedToWideString(const char* text) {
    if (text == nullptr) return {};
    return Decode(CP_ACP, text, std::strlen(text));
}

std::string ConvertedFromWideString(LCID locale, const char16_t* text) {
    if (text == nullptr) return {};
    return Encode(AnsiCodePageOfLCID(locale), text, std::char_traits<char16_t>::length(text));
}

std::string ConvertedFromWideString(UINT code_page, const char16_t* text, int32_t length) {
    if (length <= 0) return {};
    return Encode(code_page, text, static_cast<size_t>(length));
}

std::string ConvertedFromWideString(std::u16string_view text) {
    return Encode(CP_ACP, text.data(), text.size());
}

// ---------------------------------------------------------------------------
// Fixed-size copies

TCopyW GetCopyOfAnsiEncodedAsUnicode(std::string_view text, LCID locale) {
    // A character takes at most four bytes, so 4 x kCopyLimit bytes, cut at a character boundary,
    // decode to at least kCopyLimit units. The units are then cut without splitting a pair, and
    // the rest of the zeroed copy keeps it terminated.
    TCopyW copy{};
    const UINT page = CodePageOfLocale(locale);
    // No character takes more than four bytes: this prefix gives enough units.
    const size_t prefix = BytesFitting(text, 4 * kCopyLimit, page);
    const std::u16string wide = Decode(page, text.data(), prefix);
    const size_t n = UnitsFitting(wide, kCopyLimit);
    std::copy_n(wide.data(), n, copy.data());
    return copy;
}

TCopyA GetCopyOfAnsiEncodedAsAnsi(std::string_view text, LCID locale) {
    TCopyA copy{};
    // Copies the longest byte prefix that ends on a character boundary of the locale's page.
    const size_t n = BytesFitting(text, kCopyLimit, CodePageOfLocale(locale));
    std::copy_n(text.data(), n, copy.data());
    return copy;
}

TCopyW GetCopyOfWideSTringEncodedASUnicode(std::u16string_view text, LCID) {
    TCopyW copy{};
    const size_t n = UnitsFitting(text, kCopyLimit);
    std::copy_n(text.data(), n, copy.data());
    return copy;
}

TCopyA GetCopyOfWideSTringEncodedAsAnsi(std::u16string_view text, LCID locale) {
    TCopyA copy{};
    const UINT page = CodePageOfLocale(locale);
    // Every unit gives at least one byte, a pair at least one: this prefix
    // gives enough bytes.
    const size_t prefix = UnitsFitting(text, 2 * (kCopyLimit + 1));
    const std::string bytes = Encode(page, text.data(), prefix);
    const size_t n = BytesFitting(bytes, kCopyLimit, page);
    std::copy_n(bytes.data(), n, copy.data());
    return copy;
}

// ---------------------------------------------------------------------------
// Single characters and precomposition

char16_t WideCharFromCardinal(uint32_t code) {
    // Codes outside the basic plane cannot be one unit and become '?'.
    return code < 0x10000 ? static_cast<char16_t>(code) : u'?';
}

std::u16string WideStringFromCardinal(uint32_t code) {
    return std::u16string(1, WideCharFromCardinal(code));
}

std::u16string EnsurePrecomposed(std::u16string_view s) {
    if (s.empty()) return {};
    // An empty input gives an empty result. A text longer than an int32 count raises "The
    // parameter is incorrect."
    if (s.size() > kInt32Max) RaiseOSError(ERROR_INVALID_PARAMETER);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    // When ICU cannot provide its NFC normaliser, the text is returned unchanged.
    if (U_FAILURE(status)) return std::u16string(s);
    const auto* src = reinterpret_cast<const UChar*>(s.data());
    const auto len = static_cast<int32_t>(s.size());
    // Composition seldom lengthens a text (some exclusions decompose): room
    // for the input first, then for what the normaliser asks.
    std::u16string result(s.size(), u'\0');
    int32_t made = unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(result.data()), len,
                                    &status);
    // Only when the input-sized buffer was too small is the buffer resized to the length ICU
    // reported, and the normalisation run again.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.assign(static_cast<size_t>(made), u'\0');
        made = unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(result.data()), made,
                                &status);
    }
    // An illegal-argument status raises the OS-style error. Any other failure answers the input
    // unchanged.
    if (status == U_ILLEGAL_ARGUMENT_ERROR) RaiseOSError(ERROR_INVALID_PARAMETER);
    if (U_FAILURE(status)) return std::u16string(s);
    result.resize(static_cast<size_t>(made));
    return result;
}

// ---------------------------------------------------------------------------
// Tests on strings

bool IsAllUppercase(std::u16string_view s) {
    bool lower = false;
    ForEachCharacter(s, [&](uint32_t gc, size_t) {
        // True when no character is a lower-case letter; an empty string, digits and uncased
        // letters all count as upper case.
        lower = (gc & U_GC_LL_MASK) != 0;
        return !lower;
    });
    return !lower;
}

bool FirstLetterIsCapitalised(std::u16string_view s) {
    return !s.empty() && (CategoryAt(s, 0) & U_GC_LU_MASK) != 0;
}

bool NextWordCapitalised(std::u16string_view s, int32_t from) {
    // from is 1-based. Characters that are neither letters nor decimal digits are skipped, but
    // never past the last character. Example: "a. Bob" from 3 skips the blank and finds 'B', which
    // gives True; a digit reached first gives False.
    if (from < 1 || static_cast<size_t>(from) > s.size()) return false;
    size_t p = static_cast<size_t>(from) - 1;
    while (p + 1 < s.size() && (CategoryAt(s, p) & (U_GC_L_MASK | U_GC_ND_MASK)) == 0)
        p += U16_IS_LEAD(s[p]) && U16_IS_TRAIL(s[p + 1]) ? 2 : 1;
    return p < s.size() && (CategoryAt(s, p) & U_GC_LU_MASK) != 0;
}

char16_t FirstCharIsLowerCase(std::u16string_view s) {
    char16_t answer = 0;
    ForEachCharacter(s, [&](uint32_t gc, size_t start) {
        if (gc & U_GC_LL_MASK) {
            answer = s[start];
            return false;
        }
        // Answers the first unit of the first lower-case letter, unless an upper- or title-case
        // letter, a number or a currency symbol comes before it; then 0.
        return (gc & (U_GC_LT_MASK | U_GC_LU_MASK | kNumberMask | U_GC_SC_MASK)) == 0;
    });
    return answer;
}

bool ContainsAlphanumCharacter(std::u16string_view s) {
    bool found = false;
    ForEachCharacter(s, [&](uint32_t gc, size_t) {
        // A letter of any case or a decimal digit counts; other number categories do not.
        found = (gc & (U_GC_L_MASK | U_GC_ND_MASK)) != 0;
        return !found;
    });
    return found;
}

// ---------------------------------------------------------------------------
// Case-insensitive search and case of output

int32_t CaseInsensitivePos(std::u16string_view sought, std::u16string_view s) {
    // An empty sought gives 0. Otherwise both strings are upper-cased with the user's default
    // locale and the 1-based position of the first match is returned.
    if (sought.empty()) return 0;
    return CaseInsensitiveUpperedPos(UpperCase(sought, LOCALE_USER_DEFAULT), s);
}

int32_t CaseInsensitiveUpperedPos(std::u16string_view sought, std::u16string_view s) {
    // sought must already be upper-cased; only s is mapped here. A sought longer than s gives 0
    // without mapping.
    if (sought.empty() || sought.size() > s.size()) return 0;
    return OneBasedPosition(UpperCase(s, LOCALE_USER_DEFAULT).find(sought));
}

std::u16string TitleCasedString(std::u16string_view s, bool first_only) {
    // Lower-cases everything first. Letters are then upper-cased one by one, each found by its
    // category in the original s.
    std::u16string result = LowerCase(s, LOCALE_USER_DEFAULT);
    const size_t n = s.size();
    if (n == 0) return result;
    size_t p = 0;
    for (;;) {
        size_t letter = p;
        while (letter < n && (CategoryAt(s, letter) & U_GC_L_MASK) == 0)
            letter +=
                U16_IS_LEAD(s[letter]) && letter + 1 < n && U16_IS_TRAIL(s[letter + 1]) ? 2 : 1;
        p = letter < n ? letter : n - 1;
        // The first letter at or after p is upper-cased only when it starts the text or follows a
        // unit at or below 32. Example: "hello  world" gives "Hello  World", but "(abc" stays
        // "(abc".
        if (p == 0 || s[p - 1] <= 32) UpperCaseAt(result, p, LOCALE_USER_DEFAULT);
        if (first_only) break;
        size_t space = p + 1;
        while (space < n && s[space] > 32) ++space;
        // Moves to the next unit at or below 32. The loop ends once that lands on the last unit or
        // beyond, so a trailing word without a following blank is handled in the same pass.
        p = space < n ? space : n - 1;
        if (p + 1 >= n) break;
    }
    return result;
}

std::u16string OutputConvertedStr(TOutput_results_case output_case, std::u16string_view s) {
    switch (output_case) {
        case upper_case_output: return UpperCase(s, LOCALE_USER_DEFAULT);
        case title_case_output: return TitleCasedString(s, false);
        case lower_case_output: return LowerCase(s, LOCALE_USER_DEFAULT);
        // Any other output case returns the text unchanged.
        default: return std::u16string(s);
    }
}

}  // namespace cv
