/*
 * Converts between byte strings in a fixed set of code pages and UTF-16 text, behind an interface
 * shaped like the Win32 conversion calls. Each call first resolves the requested page to a
 * concrete number. KindOf then picks a strategy: lazily built process-wide single-byte tables,
 * hand-written UTF-8 and UTF-16 codecs, or per-thread ICU converters for the double-byte pages;
 * Decode and Encode dispatch to it. Every codec writes at most `cap` units but reports the full
 * length, so a caller can measure with cap 0 and convert on a second call. The current ANSI page
 * is an atomic shared by Resolve, GetACP and SetACP. The API functions report failures through
 * SetLastError, while the string helpers throw EConvertError.
 */
#include "platform/win/CodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePagesInternal.h"
#include "platform/win/LastError.h"

namespace cv {

// The UTF-8 and single-byte fast paths memcpy eight bytes into a uint64_t and pick units or bytes
// out by shifting. This only works if the lowest address lands in the lowest bits: for example,
// units 'A','B','C','D' must give 'A' in bits 0-15.
static_assert(std::endian::native == std::endian::little, "units are read four to a word");

namespace code_pages {

namespace {

// The ANSI page in effect until SetACP changes it; CP_ACP and CP_THREAD_ACP both resolve through
// g_acp to this value.
constexpr UINT kInitialAcp = 1252;
// Fixed OEM page: CP_OEMCP always resolves to it, and nothing here changes it.
constexpr UINT kOemCp = 437;

// Relaxed ordering is enough because only this one value is published; no other data is read
// through it.
std::atomic<UINT> g_acp{kInitialAcp};

enum class Kind { kNone, kSingleByte, kIcu, kUtf8, kUtf16LE, kUtf16BE };

// Only the pages listed here are supported. Any other number gives kNone, which Resolve turns into
// 0 and IsValidCodePage reports as false. The single-byte cases must stay in step with
// kSingleBytePages, or SingleByteTableOf returns null and the conversion fails.
Kind KindOf(UINT resolved) {
    switch (resolved) {
        case 437: case 850: case 874:
        case 1250: case 1251: case 1252: case 1253: case 1254:
        case 1255: case 1256: case 1257: case 1258:
            return Kind::kSingleByte;
        case 932: case 936: case 949: case 950:
            return Kind::kIcu;
        case CP_UTF8: return Kind::kUtf8;
        case CP_UTF16LE: return Kind::kUtf16LE;
        case CP_UTF16BE: return Kind::kUtf16BE;
        default: return Kind::kNone;
    }
}

// ICU's names for the code pages it converts (checked against ucnv_open).
const char* IcuNameOf(UINT code_page) {
    switch (code_page) {
        case 437: return "ibm-437";       // ibm-437_P100-1995
        case 850: return "ibm-850";       // ibm-850_P100-1995
        case 874: return "windows-874";   // windows-874-2000
        case 932: return "windows-932";   // ibm-943_P15A-2003
        case 936: return "windows-936";   // windows-936-2000 (GBK)
        case 949: return "windows-949";   // windows-949-2000
        case 950: return "windows-950";   // windows-950-2000
        case 1250: return "windows-1250";
        case 1251: return "windows-1251";
        case 1252: return "windows-1252";
        case 1253: return "windows-1253";
        case 1254: return "windows-1254";
        case 1255: return "windows-1255";
        case 1256: return "windows-1256";
        case 1257: return "windows-1257";
        case 1258: return "windows-1258";
        default: return nullptr;
    }
}

// Deleter that lets ConverterPtr close the ICU converter on every early return in OpenConverter
// and BuildSingleByteTable.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Answers null both for a page without an ICU name and when ucnv_open reports failure; callers
// treat null as an unsupported page.
ConverterPtr OpenConverter(UINT code_page) {
    const char* name = IcuNameOf(code_page);
    if (name == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// ---------------------------------------------------------------------------
// Single-byte pages: tables built once per page.

constexpr UINT kSingleBytePages[] = {437, 850, 874, 1250, 1251, 1252, 1253,
                                     1254, 1255, 1256, 1257, 1258};
// g_single_byte, g_single_byte_once and g_single_byte_owned are all indexed by a page's position
// in kSingleBytePages.
constexpr size_t kSingleByteSlots = std::size(kSingleBytePages);

// Linear search over the twelve pages. Gives -1 for the double-byte and Unicode pages, so
// SingleByteTableOf answers null for them.
int SlotOf(UINT code_page) {
    for (size_t i = 0; i < kSingleByteSlots; ++i)
        if (kSingleBytePages[i] == code_page) return static_cast<int>(i);
    return -1;
}

// Keeps the 65536-entry reverse map alive next to the table whose from_unicode field points into
// it, so the pointer stays valid as long as this struct lives.
struct OwnedSingleByteTable {
    SingleByteTable table{};
    std::unique_ptr<uint16_t[]> from_unicode;
};

// The single byte that ICU encodes a BMP character to, or kNoByte.
uint16_t EncodeOne(UConverter* converter, char16_t c) {
    // Room for several bytes, so that a character needing more than one byte is reported as n != 1
    // rather than as an overflow error.
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(converter, out, sizeof out, &c, 1, &status);
    // Anything but exactly one byte, including a STOP-callback failure for an unmappable
    // character, means the page has no single-byte form for c.
    if (U_FAILURE(status) || n != 1) return kNoByte;
    return static_cast<uint8_t>(out[0]);
}

// Both converter callbacks are set to STOP so that undefined bytes and unmappable characters fail
// outright. Without this, ICU would substitute them silently and the table could not mark them
// invalid.
std::unique_ptr<OwnedSingleByteTable> BuildSingleByteTable(UINT code_page) {
    ConverterPtr converter = OpenConverter(code_page);
    if (!converter) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
    // Both setters share `status`. An ICU call does nothing when it is handed an already failed
    // status, so one check here covers both.
    if (U_FAILURE(status)) return nullptr;

    auto owned = std::make_unique<OwnedSingleByteTable>();
    SingleByteTable& t = owned->table;
    // For code pages 437 and 850, bytes 0x00-0x1F and 0x7F are forced to the same-numbered control
    // characters in both directions, whatever ICU's converter gives for them.
    const bool dos = code_page == 437 || code_page == 850;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char16_t out[4];
        status = U_ZERO_ERROR;
        // Each byte is decoded on its own, so a byte that ICU treats as incomplete fails and is
        // marked invalid.
        const int32_t n = ucnv_toUChars(converter.get(), out, 4, &byte, 1, &status);
        const bool control = b < 0x20 || b == 0x7F;
        if (dos && control) {
            t.to_unicode[b] = static_cast<char16_t>(b);
            t.invalid[b] = false;
        } else if (U_SUCCESS(status) && n == 1) {
            t.to_unicode[b] = out[0];
            t.invalid[b] = false;
        } else {
            // Undefined bytes decode to U+FFFD and are flagged. any_invalid lets DecodeSingleByte
            // skip its scan entirely for pages where every byte is defined.
            t.to_unicode[b] = 0xFFFD;
            t.invalid[b] = true;
            t.any_invalid = true;
        }
    }

    // One entry per BMP code unit, indexed directly by char16_t. Surrogates and characters outside
    // the page stay kNoByte.
    owned->from_unicode = std::make_unique<uint16_t[]>(0x10000);
    uint16_t* from_unicode = owned->from_unicode.get();
    std::fill(from_unicode, from_unicode + 0x10000, kNoByte);
    t.from_unicode = from_unicode;
    auto set = [&](char16_t c, uint16_t byte) { from_unicode[c] = byte; };
    // Only characters that some byte decodes to get an entry. Any other character stays kNoByte,
    // even if ICU could map it into the page by a fallback.
    for (int b = 0; b < 256; ++b) {
        if (t.invalid[b]) continue;
        const char16_t c = t.to_unicode[b];
        if (dos && (c < 0x20 || c == 0x7F)) {
            set(c, static_cast<uint16_t>(c));
            continue;
        }
        // ICU's own answer: a byte may decode through a one-way mapping.
        const uint16_t byte = EncodeOne(converter.get(), c);
        // If two bytes decode to the same character, the entry holds ICU's encoding of that
        // character, not whichever byte came last in the loop.
        if (byte != kNoByte) set(c, byte);
    }
    return owned;
}

// Published table pointers, null until built; the acquire loads in SingleByteTableOf pair with the
// release store made inside call_once.
std::atomic<const SingleByteTable*> g_single_byte[kSingleByteSlots];
// One flag per page, so each table is built at most once even when threads race. The owned storage
// is never released, so pointers handed out stay valid.
std::once_flag g_single_byte_once[kSingleByteSlots];
std::unique_ptr<OwnedSingleByteTable> g_single_byte_owned[kSingleByteSlots];

// ---------------------------------------------------------------------------
// Multi-byte pages: ICU converters, made once per thread and page.

struct IcuConverter {
    // ICU's callbacks receive a pointer to this struct as their context, so the struct must not
    // move. It is heap-allocated and owned by the per-thread cache, which keeps its address fixed.
    ConverterPtr converter;
    bool substituted = false;   // decoding wrote U+FFFD
    char default_char = '?';    // encoding: the byte for unmappable characters
    bool used_default = false;  // encoding wrote default_char
};

// Undefined and ill-formed byte sequences decode to U+FFFD; ICU's own
// substitute for several code pages is U+001A, a real control character.
void SubstituteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args,
                                    const char*, int32_t, UConverterCallbackReason reason,
                                    UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
    static constexpr UChar kReplacement = 0xFFFD;
    // DecodeIcu resets the flag before each conversion and reads it afterwards. Clearing the
    // status tells ICU the callback handled the sequence, so conversion continues.
    static_cast<IcuConverter*>(const_cast<void*>(context))->substituted = true;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

// A character the page cannot hold (or a lone surrogate) becomes the
// default character.
void SubstituteDefaultCharacter(const void* context, UConverterFromUnicodeArgs* args,
                                const UChar*, int32_t, UChar32, UConverterCallbackReason reason,
                                UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;
    // EncodeIcu stores the caller's default character here before each conversion; it is written
    // as a single byte even on double-byte pages.
    auto* state = static_cast<IcuConverter*>(const_cast<void*>(context));
    state->used_default = true;
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, &state->default_char, 1, 0, status);
}

// The callbacks are given made.get() as their context. That pointer stays valid after the
// unique_ptr is moved into the cache, because the object itself never moves.
std::unique_ptr<IcuConverter> MakeIcuConverter(UINT code_page) {
    auto made = std::make_unique<IcuConverter>();
    made->converter = OpenConverter(code_page);
    if (!made->converter) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(made->converter.get(), SubstituteReplacementCharacter, made.get(),
                        nullptr, nullptr, &status);
    ucnv_setFromUCallBack(made->converter.get(), SubstituteDefaultCharacter, made.get(),
                          nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return made;
}

// Converters carry conversion state, so each thread keeps its own, and they live until the thread
// exits. `last` skips the hash lookup when the same page is used repeatedly. A failed creation is
// not cached, so a later call tries again.
IcuConverter* IcuConverterOf(UINT code_page) {
    struct Cache {
        std::unordered_map<UINT, std::unique_ptr<IcuConverter>> converters;
        UINT last_code_page = 0;
        IcuConverter* last = nullptr;
    };
    thread_local Cache cache;
    // The null check matters: last_code_page starts at 0, so without it a lookup for page 0 would
    // return a null `last`.
    if (cache.last != nullptr && cache.last_code_page == code_page) return cache.last;
    auto found = cache.converters.find(code_page);
    if (found == cache.converters.end()) {
        std::unique_ptr<IcuConverter> made = MakeIcuConverter(code_page);
        if (!made) return nullptr;
        found = cache.converters.emplace(code_page, std::move(made)).first;
    }
    cache.last_code_page = code_page;
    cache.last = found->second.get();
    return cache.last;
}

// ICU refuses source and target ranges of 2 GiB and more; convert in chunks.
constexpr size_t kIcuChunk = size_t{1} << 28;

// ---------------------------------------------------------------------------
// Decoders. Each writes at most `cap` units to dst and answers the number of
// units the whole text needs; `substituted` tells whether a byte sequence was
// replaced by U+FFFD.

struct Result {
    // Units or bytes the whole input needs, counted past cap.
    size_t length = 0;
    bool substituted = false;
    // False when the page has no table or converter, or when ICU fails; callers turn this into
    // ERROR_INVALID_PARAMETER or an exception.
    bool ok = true;
};

// Each byte gives exactly one unit, so the length is n without reading any input. Only min(n, cap)
// units are written. The invalid-byte scan covers the whole input, not just the written part, so
// it runs only when the caller asks for it.
Result DecodeSingleByte(const SingleByteTable& t, const uint8_t* src, size_t n, char16_t* dst,
                        size_t cap, bool want_invalid) {
    Result r;
    r.length = n;
    const size_t m = std::min(n, cap);
    size_t i = 0;
    // Four bytes at a time: four look-ups, one store.
    for (; i + 4 <= m; i += 4) {
        const char16_t units[4] = {t.to_unicode[src[i]], t.to_unicode[src[i + 1]],
                                   t.to_unicode[src[i + 2]], t.to_unicode[src[i + 3]]};
        std::memcpy(dst + i, units, sizeof units);
    }
    for (; i < m; ++i) dst[i] = t.to_unicode[src[i]];
    if (want_invalid && t.any_invalid) {
        // Stops at the first undefined byte.
        for (size_t k = 0; k < n && !r.substituted; ++k) r.substituted = t.invalid[src[k]];
    }
    return r;
}

// Decodes the sequence that starts with the non-ASCII byte src[i] into
// out (one or two units); advances i past it and answers the number of
// units. An ill-formed sequence gives one U+FFFD for its longest prefix of
// a valid sequence (at least one byte).
[[gnu::always_inline]] inline size_t DecodeUtf8Sequence(const uint8_t* src, size_t n, size_t& i,
                                                        char16_t* out, bool& substituted) {
    // Only C2-DF, E0-EF and F0-F4 can start a sequence. C0, C1, F5-FF and stray continuation bytes
    // 80-BF fall through to the final else branch, each giving one U+FFFD. lo and hi narrow the
    // range allowed for the second byte only.
    const uint8_t b = src[i];
    uint32_t cp;
    int need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        // Example: E2 82 AC starts with cp = 2. The second byte makes it (2 << 6) | 0x02 = 0x82,
        // and the third makes it (0x82 << 6) | 0x2C = 0x20AC, which is stored as one unit.
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;       // no overlong forms
        else if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;       // no overlong forms
        else if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        ++i;
        out[0] = 0xFFFD;
        substituted = true;
        return 1;
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        // The offending byte is not consumed (i = j), so it is read again as the start of the next
        // character. For example, E2 82 41 gives U+FFFD followed by 'A'.
        if (j >= n || src[j] < lo || src[j] > hi) {
            i = j;
            out[0] = 0xFFFD;
            substituted = true;
            return 1;
        }
        cp = (cp << 6) | (src[j] & 0x3F);
        // Reset after the first continuation byte, because the narrowed bounds apply only to the
        // second byte of a sequence.
        lo = 0x80;
        hi = 0xBF;
    }
    i = j;
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    // Example: F0 9F 98 80 builds cp = 0x1F600, which is split into the surrogate pair D83D DE00.
    out[0] = U16_LEAD(cp);
    out[1] = U16_TRAIL(cp);
    return 2;
}

// One character, ASCII or not, as DecodeUtf8Sequence.
[[gnu::always_inline]] inline size_t DecodeUtf8Character(const uint8_t* src, size_t n, size_t& i,
                                                         char16_t* out, bool& substituted) {
    if (src[i] < 0x80) {
        out[0] = src[i++];
        return 1;
    }
    return DecodeUtf8Sequence(src, n, i, out, substituted);
}

// Works in two phases. While at least 8 units of room remain, an 8-byte ASCII run or one sequence
// (at most 2 units) is written with no bounds checks. The second phase keeps decoding past cap so
// the full length is known, but stops writing at the first character that does not fit.
Result DecodeUtf8(const uint8_t* src, size_t n, char16_t* dst, size_t cap) {
    Result r;
    bool substituted = false;
    size_t i = 0, o = 0;
    // Straight into dst while there is room for the most one step writes.
    while (i < n && o + 8 <= cap) {
        if (src[i] >= 0x80) {
            o += DecodeUtf8Sequence(src, n, i, dst + o, substituted);
            continue;
        }
        uint64_t w;
        // The comma expression loads eight bytes only when they exist. If no byte has its high bit
        // set, all eight are ASCII and are widened at once.
        if (i + 8 <= n && (std::memcpy(&w, src + i, 8), (w & 0x8080808080808080ull) == 0)) {
            for (size_t k = 0; k < 8; ++k) dst[o + k] = src[i + k];
            i += 8;
            o += 8;
        } else {
            dst[o++] = src[i++];
        }
    }
    // The rest one character at a time, written while it fits.
    bool fits = true;
    while (i < n) {
        char16_t units[2];
        const size_t k = DecodeUtf8Character(src, n, i, units, substituted);
        // Once false, it stays false, so no character after a gap is written; the output is always
        // a complete prefix.
        fits = fits && o + k <= cap;
        if (fits) std::memcpy(dst + o, units, k * sizeof(char16_t));
        o += k;
    }
    r.length = o;
    r.substituted = substituted;
    return r;
}

// A trailing odd byte counts as one extra U+FFFD unit. Example: with n = 5 the length is 3, two
// units are written, and dst[2] is set only if cap >= 3. hi picks the high byte: for little-endian
// it is 1, so each unit is src[1] << 8 | src[0].
Result DecodeUtf16(const uint8_t* src, size_t n, char16_t* dst, size_t cap, bool big_endian) {
    Result r;
    r.length = n / 2 + n % 2;
    const size_t units = std::min(n / 2, cap);
    const int hi = big_endian ? 0 : 1;
    for (size_t k = 0; k < units; ++k)
        dst[k] = static_cast<char16_t>((src[2 * k + hi] << 8) | src[2 * k + 1 - hi]);
    // Only the odd byte is reported. Unpaired surrogates in the input are copied through
    // unchanged.
    if (n % 2 != 0) {
        r.substituted = true;
        if (cap >= r.length) dst[n / 2] = 0xFFFD;
    }
    return r;
}

// Reset first so shift or partial-sequence state left by an earlier use of this thread's converter
// does not affect this text. Once dst is full, output goes to `scratch` and is only counted, so
// the full length is measured in a single pass.
Result DecodeIcu(IcuConverter& c, const char* src, size_t n, char16_t* dst, size_t cap) {
    Result r;
    ucnv_resetToUnicode(c.converter.get());
    c.substituted = false;
    const char* s = src;
    const char* const end = src + n;
    char16_t scratch[1024];
    for (;;) {
        const char* chunk_end = static_cast<size_t>(end - s) > kIcuChunk ? s + kIcuChunk : end;
        // flush is true only on the last chunk, so ICU reports a truncated final sequence through
        // the callback instead of holding it for more input.
        const bool flush = chunk_end == end;
        char16_t* start;
        char16_t* limit;
        if (r.length < cap) {
            start = dst + r.length;
            limit = start + std::min(cap - r.length, kIcuChunk);
        } else {
            start = scratch;
            limit = scratch + std::size(scratch);
        }
        char16_t* t = start;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(c.converter.get(), &t, limit, &s, chunk_end, nullptr, flush, &status);
        r.length += static_cast<size_t>(t - start);
        // Overflow means the target ran out while `s` had already advanced. The next pass
        // recomputes start from r.length and switches to scratch once dst is full.
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) {
            r.ok = false;
            return r;
        }
        // Earlier chunks loop again with chunk_end recomputed from the advanced `s`.
        if (flush) break;
    }
    r.substituted = c.substituted;
    return r;
}

// ---------------------------------------------------------------------------
// Encoders, the same way round: at most `cap` bytes written, the whole
// length answered; `substituted` tells whether a character was replaced.

// Four units at a time through the table while all four have a byte;
// kNoByte (0xFFFF) is the only entry above 0xFF.
template <bool kWrite>
Result EncodeSingleByteWith(const SingleByteTable& t, const char16_t* src, size_t n, char* dst,
                            char default_char) {
    // With kWrite false the same walk only measures, leaving dst untouched, which lets
    // EncodeSingleByte check the size before writing. The fast path takes four units only when all
    // four have a byte; otherwise a single unit goes through the slow path below.
    Result r;
    const uint16_t* table = t.from_unicode;
    size_t i = 0, o = 0;
    while (i < n) {
        if (i + 4 <= n) {
            const uint16_t b0 = table[src[i]], b1 = table[src[i + 1]], b2 = table[src[i + 2]],
                           b3 = table[src[i + 3]];
            if (((b0 | b1 | b2 | b3) & 0xFF00) == 0) {
                if constexpr (kWrite) {
                    const char bytes[4] = {static_cast<char>(b0), static_cast<char>(b1),
                                           static_cast<char>(b2), static_cast<char>(b3)};
                    std::memcpy(dst + o, bytes, sizeof bytes);
                }
                i += 4;
                o += 4;
                continue;
            }
        }
        const char16_t c = src[i];
        const uint16_t byte = table[c];
        if (byte != kNoByte) {
            if constexpr (kWrite) dst[o] = static_cast<char>(byte);
        } else {
            if constexpr (kWrite) dst[o] = default_char;
            r.substituted = true;
            // One default character for a whole surrogate pair.
            if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(src[i + 1])) ++i;
        }
        // One byte per character, so a surrogate pair shrinks to one default byte and the length
        // can be less than n.
        ++o;
        ++i;
    }
    r.length = o;
    return r;
}

// When the buffer is short, the length is measured first and output is written only if all of it
// fits, so a too-small buffer receives nothing. Example: a surrogate pair plus one letter (n = 3)
// with cap 2 measures 2 bytes and is then written.
Result EncodeSingleByte(const SingleByteTable& t, const char16_t* src, size_t n, char* dst,
                        size_t cap, char default_char) {
    // A unit never takes more than one byte.
    if (cap >= n) return EncodeSingleByteWith<true>(t, src, n, dst, default_char);
    Result r = EncodeSingleByteWith<false>(t, src, n, dst, default_char);
    if (cap >= r.length) EncodeSingleByteWith<true>(t, src, n, dst, default_char);
    return r;
}

// Encodes the character at src[i] (a pair counts as one) into out (one to
// four bytes); advances i past it and answers the number of bytes. A lone
// surrogate is encoded as U+FFFD.
[[gnu::always_inline]] inline size_t EncodeUtf8Character(const char16_t* src, size_t n, size_t& i,
                                                         char* out, bool& substituted) {
    // Example: U+00E9 becomes 0xC0 | (0xE9 >> 6) = C3 and 0x80 | (0xE9 & 0x3F) = A9.
    uint32_t c = src[i++];
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (U16_IS_SURROGATE(c)) {
        // A lead surrogate followed by a trail surrogate forms one supplementary character, which
        // takes four bytes.
        if (U16_IS_SURROGATE_LEAD(c) && i < n && U16_IS_TRAIL(src[i])) {
            c = U16_GET_SUPPLEMENTARY(c, src[i]);
            ++i;
            out[0] = static_cast<char>(0xF0 | (c >> 18));
            out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[3] = static_cast<char>(0x80 | (c & 0x3F));
            return 4;
        }
        // A lone surrogate falls through to the three-byte path as U+FFFD, giving EF BF BD.
        c = 0xFFFD;
        substituted = true;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

Result EncodeUtf8(const char16_t* src, size_t n, char* dst, size_t cap) {
    Result r;
    bool substituted = false;
    size_t i = 0, o = 0;
    // Straight into dst while there is room for the most one step writes;
    // ASCII four units at a time.
    while (i < n && o + 4 <= cap) {
        uint64_t units;
        // Four units are ASCII when each has bits 7-15 clear. The shifts then pack the low byte of
        // each unit, so 'A','B','C','D' become bytes A B C D.
        if (i + 4 <= n && (std::memcpy(&units, src + i, 8), (units & 0xFF80FF80FF80FF80ull) == 0)) {
            const uint32_t bytes = static_cast<uint32_t>(
                (units & 0xFF) | ((units >> 8) & 0xFF00) | ((units >> 16) & 0xFF0000) |
                ((units >> 24) & 0xFF000000));
            std::memcpy(dst + o, &bytes, sizeof bytes);
            i += 4;
            o += 4;
        } else {
            // With at least 4 bytes of room, one character of at most 4 bytes always fits.
            o += EncodeUtf8Character(src, n, i, dst + o, substituted);
        }
    }
    // The rest one character at a time, written while it fits.
    bool fits = true;
    while (i < n) {
        char bytes[4];
        const size_t k = EncodeUtf8Character(src, n, i, bytes, substituted);
        fits = fits && o + k <= cap;
        if (fits) std::memcpy(dst + o, bytes, k);
        o += k;
    }
    r.length = o;
    r.substituted = substituted;
    return r;
}

// Writes nothing unless all 2n bytes fit. Units are copied as they are, lone surrogates included,
// so `substituted` stays false.
Result EncodeUtf16(const char16_t* src, size_t n, char* dst, size_t cap, bool big_endian) {
    Result r;
    r.length = 2 * n;
    if (cap < r.length) return r;
    const int hi = big_endian ? 0 : 1;
    for (size_t k = 0; k < n; ++k) {
        dst[2 * k + hi] = static_cast<char>(src[k] >> 8);
        dst[2 * k + 1 - hi] = static_cast<char>(src[k] & 0xFF);
    }
    return r;
}

Result EncodeIcu(IcuConverter& c, const char16_t* src, size_t n, char* dst, size_t cap,
                 char default_char) {
    // Mirrors DecodeIcu: reset state, write into dst while room remains, then count in scratch.
    // The default character is stored before converting so the from-Unicode callback writes the
    // caller's byte.
    Result r;
    ucnv_resetFromUnicode(c.converter.get());
    c.default_char = default_char;
    c.used_default = false;
    const char16_t* s = src;
    const char16_t* const end = src + n;
    char scratch[2048];
    for (;;) {
        const char16_t* chunk_end =
            static_cast<size_t>(end - s) > kIcuChunk ? s + kIcuChunk : end;
        const bool flush = chunk_end == end;
        char* start;
        char* limit;
        if (r.length < cap) {
            start = dst + r.length;
            limit = start + std::min(cap - r.length, kIcuChunk);
        } else {
            start = scratch;
            limit = scratch + sizeof scratch;
        }
        char* t = start;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(c.converter.get(), &t, limit, &s, chunk_end, nullptr, flush, &status);
        r.length += static_cast<size_t>(t - start);
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) {
            r.ok = false;
            return r;
        }
        if (flush) break;
    }
    r.substituted = c.used_default;
    return r;
}

// ---------------------------------------------------------------------------

Result Decode(UINT resolved, const char* src, size_t n, char16_t* dst, size_t cap,
              bool want_invalid) {
    // A page whose table or converter cannot be made falls through to the failed result, as does
    // kNone.
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);
    switch (KindOf(resolved)) {
        case Kind::kSingleByte: {
            const SingleByteTable* t = SingleByteTableOf(resolved);
            if (t == nullptr) break;
            return DecodeSingleByte(*t, bytes, n, dst, cap, want_invalid);
        }
        case Kind::kUtf8: return DecodeUtf8(bytes, n, dst, cap);
        case Kind::kUtf16LE: return DecodeUtf16(bytes, n, dst, cap, false);
        case Kind::kUtf16BE: return DecodeUtf16(bytes, n, dst, cap, true);
        case Kind::kIcu: {
            IcuConverter* c = IcuConverterOf(resolved);
            if (c == nullptr) break;
            return DecodeIcu(*c, src, n, dst, cap);
        }
        case Kind::kNone: break;
    }
    Result failed;
    failed.ok = false;
    return failed;
}

Result Encode(UINT resolved, const char16_t* src, size_t n, char* dst, size_t cap,
              char default_char) {
    switch (KindOf(resolved)) {
        case Kind::kSingleByte: {
            const SingleByteTable* t = SingleByteTableOf(resolved);
            if (t == nullptr) break;
            return EncodeSingleByte(*t, src, n, dst, cap, default_char);
        }
        case Kind::kUtf8: return EncodeUtf8(src, n, dst, cap);
        case Kind::kUtf16LE: return EncodeUtf16(src, n, dst, cap, false);
        case Kind::kUtf16BE: return EncodeUtf16(src, n, dst, cap, true);
        case Kind::kIcu: {
            IcuConverter* c = IcuConverterOf(resolved);
            if (c == nullptr) break;
            return EncodeIcu(*c, src, n, dst, cap, default_char);
        }
        case Kind::kNone: break;
    }
    Result failed;
    failed.ok = false;
    return failed;
}

// For these pages the API calls accept only the error flag, and WideCharToMultiByte rejects a
// default character or used-default pointer.
bool IsUnicodePage(UINT resolved) {
    const Kind kind = KindOf(resolved);
    return kind == Kind::kUtf8 || kind == Kind::kUtf16LE || kind == Kind::kUtf16BE;
}

// Answers 0, the API's failure value, after recording the error for GetLastError.
int32_t Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

template <typename A, typename B>
bool Overlap(const A* a, size_t a_len, const B* b, size_t b_len) {
    // Compares byte ranges as half-open intervals, so ranges that only touch do not overlap.
    // Example: a at 100 with 4 bytes and b at 104 give 104 < 104, which is false, so there is no
    // overlap.
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_len * sizeof(B) && pb < pa + a_len * sizeof(A);
}

// Results are returned as int32_t, so a longer result is reported as an error.
constexpr size_t kIntMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());

}  // namespace

// Answers 0 for any unsupported page; every caller checks for 0 before converting.
UINT Resolve(UINT code_page) {
    switch (code_page) {
        case CP_ACP:
        case CP_THREAD_ACP: return g_acp.load(std::memory_order_relaxed);
        case CP_OEMCP: return kOemCp;
        default: return KindOf(code_page) == Kind::kNone ? 0 : code_page;
    }
}

// The fast path is a single acquire load. If the build returns null, the once flag is still
// consumed, so the pointer stays null and every later call answers null without rebuilding.
const SingleByteTable* SingleByteTableOf(UINT resolved_code_page) {
    const int slot = SlotOf(resolved_code_page);
    if (slot < 0) return nullptr;
    const SingleByteTable* t = g_single_byte[slot].load(std::memory_order_acquire);
    if (t != nullptr) return t;
    std::call_once(g_single_byte_once[slot], [slot] {
        g_single_byte_owned[slot] = BuildSingleByteTable(kSingleBytePages[slot]);
        if (g_single_byte_owned[slot])
            g_single_byte[slot].store(&g_single_byte_owned[slot]->table,
                                      std::memory_order_release);
    });
    return g_single_byte[slot].load(std::memory_order_acquire);
}

bool DecodeWithOffsets(UINT resolved_code_page, const char* src, int32_t length,
                       std::u16string& text, std::vector<int32_t>& offsets) {
    // Only double-byte ICU pages come here; MultiByteToWideCharWithOffsets handles the other kinds
    // itself.
    if (KindOf(resolved_code_page) != Kind::kIcu || length < 0) return false;
    IcuConverter* c = IcuConverterOf(resolved_code_page);
    if (c == nullptr) return false;
    // Room for two units a byte: no page needs more.
    const size_t room = 2 * static_cast<size_t>(length) + 2;
    text.resize(room);
    offsets.resize(room);
    ucnv_resetToUnicode(c->converter.get());
    char16_t* t = text.data();
    const char* s = src;
    UErrorCode status = U_ZERO_ERROR;
    // A single call with flush set; ICU fills offsets with the source byte index of each unit it
    // writes.
    ucnv_toUnicode(c->converter.get(), &t, text.data() + room, &s, src + length, offsets.data(),
                   true, &status);
    // On failure text and offsets are left at the enlarged size; the caller clears them.
    if (U_FAILURE(status)) return false;
    const size_t n = static_cast<size_t>(t - text.data());
    text.resize(n);
    offsets.resize(n);
    return true;
}

}  // namespace code_pages

using namespace code_pages;

UINT GetACP() { return g_acp.load(std::memory_order_relaxed); }

// Accepts any supported page except the two UTF-16 ones, so UTF-8 can become the ANSI page.
// Conversions running on other threads may still see the previous page.
bool SetACP(UINT code_page) {
    const Kind kind = KindOf(code_page);
    if (kind == Kind::kNone || kind == Kind::kUtf16LE || kind == Kind::kUtf16BE) return false;
    g_acp.store(code_page, std::memory_order_relaxed);
    return true;
}

UINT GetOEMCP() { return kOemCp; }

bool IsValidCodePage(UINT code_page) { return KindOf(code_page) != Kind::kNone; }

// src_len -1 means NUL-terminated, and the terminator is converted too. dst_len 0 asks only for
// the needed length. MB_PRECOMPOSED is accepted for non-Unicode pages but does not change the
// conversion.
int32_t MultiByteToWideChar(UINT code_page, DWORD flags, const char* src, int32_t src_len,
                            char16_t* dst, int32_t dst_len) {
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_len < 0 ||
        (dst == nullptr && dst_len > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const UINT resolved = Resolve(code_page);
    if (resolved == 0) return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowed = IsUnicodePage(resolved) ? MB_ERR_INVALID_CHARS
                                                  : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    const size_t n = src_len == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
    // Only checked when dst will actually be written.
    if (dst_len > 0 && Overlap(src, n, dst, static_cast<size_t>(dst_len)))
        return Fail(ERROR_INVALID_PARAMETER);
    const Result r = Decode(resolved, src, n, dst, static_cast<size_t>(dst_len),
                            (flags & MB_ERR_INVALID_CHARS) != 0);
    if (!r.ok) return Fail(ERROR_INVALID_PARAMETER);
    // With MB_ERR_INVALID_CHARS any substitution fails the call, even though output may already
    // have been written to dst.
    if ((flags & MB_ERR_INVALID_CHARS) && r.substituted)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (r.length > kIntMax) return Fail(ERROR_INVALID_PARAMETER);
    // Example: "héllo" in UTF-8 into a 3-unit buffer writes "hél", needs 5 units, and fails with
    // ERROR_INSUFFICIENT_BUFFER.
    if (dst_len != 0 && r.length > static_cast<size_t>(dst_len))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int32_t>(r.length);
}

// Mirrors MultiByteToWideChar. A missing default character means '?', and used_default reports
// whether any character was replaced.
int32_t WideCharToMultiByte(UINT code_page, DWORD flags, const char16_t* src, int32_t src_len,
                            char* dst, int32_t dst_len, const char* default_char,
                            bool* used_default) {
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_len < 0 ||
        (dst == nullptr && dst_len > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const UINT resolved = Resolve(code_page);
    if (resolved == 0) return Fail(ERROR_INVALID_PARAMETER);
    const bool unicode = IsUnicodePage(resolved);
    if (unicode && (default_char != nullptr || used_default != nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowed = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    size_t n;
    // A wide strlen that counts the terminating zero unit as part of the input.
    if (src_len == -1) {
        n = 0;
        while (src[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(src_len);
    }
    if (dst_len > 0 && Overlap(src, n, dst, static_cast<size_t>(dst_len)))
        return Fail(ERROR_INVALID_PARAMETER);
    // Cleared first, so it reads false after any failure before the encode.
    if (used_default != nullptr) *used_default = false;
    const Result r = Encode(resolved, src, n, dst, static_cast<size_t>(dst_len),
                            default_char != nullptr ? *default_char : '?');
    if (!r.ok) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & WC_ERR_INVALID_CHARS) && r.substituted)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    // Set before the length checks, so it still holds the encode's answer when the call then fails
    // for size.
    if (used_default != nullptr) *used_default = r.substituted;
    if (r.length > kIntMax) return Fail(ERROR_INVALID_PARAMETER);
    if (dst_len != 0 && r.length > static_cast<size_t>(dst_len))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int32_t>(r.length);
}

namespace {

[[noreturn]] void ThrowUnsupported(UINT code_page) {
    throw EConvertError(u"Code page " + AsciiToString(std::to_string(code_page)) +
                        u" is not supported");
}

}  // namespace

// Throws for an unsupported page or an ICU failure. Undefined bytes become U+FFFD without being
// reported.
std::u16string AnsiToString(std::string_view bytes, UINT code_page) {
    const UINT resolved = Resolve(code_page);
    if (resolved == 0) ThrowUnsupported(code_page);
    std::u16string text;
    if (bytes.empty()) return text;
    // No page gives more units than bytes for well-formed text; a double-byte
    // page may, for odd input, in which case the exact size is asked first.
    text.resize(bytes.size());
    // The first attempt uses n units, one per byte. Only if the decoder reports more does it
    // resize and decode again.
    Result r = Decode(resolved, bytes.data(), bytes.size(), text.data(), text.size(), false);
    if (r.ok && r.length > text.size()) {
        text.resize(r.length);
        r = Decode(resolved, bytes.data(), bytes.size(), text.data(), text.size(), false);
    }
    if (!r.ok) ThrowUnsupported(code_page);
    text.resize(r.length);
    return text;
}

// Always uses '?' as the default character.
std::string StringToAnsi(std::u16string_view text, UINT code_page, bool* used_default) {
    const UINT resolved = Resolve(code_page);
    if (resolved == 0) ThrowUnsupported(code_page);
    if (used_default != nullptr) *used_default = false;
    std::string bytes;
    if (text.empty()) return bytes;
    // Two bytes a unit are enough for every page but UTF-8, which is
    // measured first rather than given three bytes a unit.
    Result r;
    if (KindOf(resolved) == Kind::kUtf8)
        r = Encode(resolved, text.data(), text.size(), nullptr, 0, '?');
    else
        r.length = 2 * text.size();
    // Example: "ab" on page 1252 reserves 4 bytes, encodes 2, and is trimmed to 2 by the resize
    // below.
    bytes.resize(r.length);
    r = Encode(resolved, text.data(), text.size(), bytes.data(), bytes.size(), '?');
    if (r.ok && r.length > bytes.size()) {
        bytes.resize(r.length);
        r = Encode(resolved, text.data(), text.size(), bytes.data(), bytes.size(), '?');
    }
    if (!r.ok) ThrowUnsupported(code_page);
    bytes.resize(r.length);
    if (used_default != nullptr) *used_default = r.substituted;
    return bytes;
}

// Answers nullopt when a default character was used or the bytes do not decode back to the same
// text. An unsupported page still throws from StringToAnsi.
std::optional<std::string> StringToAnsiExactly(std::u16string_view text, UINT code_page) {
    bool used_default = false;
    std::string bytes = StringToAnsi(text, code_page, &used_default);
    // The round trip also catches a mapping that holds only one way.
    if (used_default || AnsiToString(bytes, code_page) != text) return std::nullopt;
    return bytes;
}

// Also answers nullopt when the character needs more than one byte. For example, 'é' in UTF-8
// takes two bytes.
std::optional<uint8_t> ByteOfCharacter(char16_t c, UINT code_page) {
    const std::optional<std::string> bytes =
        StringToAnsiExactly(std::u16string_view(&c, 1), code_page);
    if (!bytes || bytes->size() != 1) return std::nullopt;
    return static_cast<uint8_t>((*bytes)[0]);
}

bool IsSingleByteCodePage(UINT code_page) {
    return KindOf(Resolve(code_page)) == Kind::kSingleByte;
}

// offsets[k] is the byte index where the character producing text unit k begins, and one extra
// entry equal to `length` closes the last range. Substituted input is not reported. On any failure
// both outputs are left empty.
bool MultiByteToWideCharWithOffsets(UINT code_page, const char* src, int32_t length,
                                    std::u16string& text, std::vector<int32_t>& offsets) {
    text.clear();
    offsets.clear();
    const UINT resolved = Resolve(code_page);
    if (resolved == 0 || length < 0 || (src == nullptr && length > 0)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);
    const auto n = static_cast<size_t>(length);
    switch (KindOf(resolved)) {
        case Kind::kSingleByte: {
            const SingleByteTable* t = SingleByteTableOf(resolved);
            if (t == nullptr) return false;
            text.resize(n);
            // Filled one past n; the extra entry is trimmed below and replaced by `length`.
            offsets.resize(n + 1);
            for (size_t i = 0; i < n; ++i) {
                text[i] = t->to_unicode[bytes[i]];
                offsets[i] = static_cast<int32_t>(i);
            }
            break;
        }
        case Kind::kUtf8: {
            text.reserve(n);
            offsets.reserve(n + 1);
            bool substituted = false;
            for (size_t i = 0; i < n;) {
                const auto start = static_cast<int32_t>(i);
                char16_t units[2];
                // Both units of a surrogate pair share the character's start. Example: "é" (C3 A9)
                // gives text {U+00E9} and offsets {0, 2}.
                const size_t k = DecodeUtf8Character(bytes, n, i, units, substituted);
                for (size_t u = 0; u < k; ++u) {
                    text.push_back(units[u]);
                    offsets.push_back(start);
                }
            }
            break;
        }
        case Kind::kUtf16LE:
        case Kind::kUtf16BE: {
            const bool big = KindOf(resolved) == Kind::kUtf16BE;
            // An odd trailing byte becomes U+FFFD, with its own index as the offset.
            for (size_t i = 0; i < n; i += 2) {
                if (i + 1 >= n) {
                    text.push_back(0xFFFD);  // an odd last byte
                } else {
                    text.push_back(big ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                       : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]));
                }
                offsets.push_back(static_cast<int32_t>(i));
            }
            break;
        }
        case Kind::kIcu: {
            // Empty input skips ICU; only the closing `length` entry is added below.
            if (n == 0) break;
            if (!DecodeWithOffsets(resolved, src, length, text, offsets)) {
                text.clear();
                offsets.clear();
                return false;
            }
            // ICU marks units it made without a source byte with -1: they
            // belong to the character before them.
            for (size_t u = 0; u < offsets.size(); ++u)
                if (offsets[u] < 0) offsets[u] = u > 0 ? offsets[u - 1] : 0;
            break;
        }
        case Kind::kNone: return false;
    }
    // Trims to one offset per unit before appending the closing entry.
    offsets.resize(text.size());
    offsets.push_back(length);
    return true;
}

}  // namespace cv
