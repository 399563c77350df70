// The tag handler's operations on a text buffer and its character kinds.
#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "corpus/input/TagHandlingGeneral.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/strings/bare_assemb.h"

namespace cv {

namespace {

// The kind the sentence-end pass writes on an automatic sentence end. When tags are being marked
// rather than blanked, BracketTags does not count it as taken, so such a unit neither hides an
// open bracket nor stops the search for the close.
constexpr uint16_t kKindAutoSentenceEnd = 0x880F;
constexpr uint16_t kKindDigit = 0x0004;
// RemoveNumbers stops stretching a number at any kind holding one of these bits.
constexpr uint16_t kKindStretchEnd = 0x8868;  // space, control, blank, taken, marker
// Counts occurrences found by the tag searches without wildcards; after this many the process
// yields once.
constexpr int32_t kYieldEvery = 1024;          // occurrences between yields
// The wildcard pass yields once each time its position has moved this many units.
constexpr int32_t kYieldPositions = 1 << 20;   // positions between yields

// Any kKindTaken bit makes a unit markup or already handled, so it is neither matched nor blanked
// again.
inline bool Taken(uint16_t kind) { return (kind & kKindTaken) != 0; }

// The character width's view of the prepared texts and the search.
template <class CharT>
struct Chars;

// The first occurrence of the whole of sub within the first count units. A
// part holding a zero unit (only a damaged tag has one) is looked for unit
// by unit: the fast search would stop at the zero and match a prefix.
template <class CharT, class FastFind>
const CharT* FindWhole(const CharT* text, std::span<const CharT> sub, int32_t count,
                       FastFind fast) {
    // With no zero unit in sub, the counted fast search is used; otherwise std::search compares
    // whole units, zeros included.
    if (std::find(sub.begin(), sub.end(), CharT(0)) == sub.end())
        return fast(text, sub.data(), count);
    // Guards std::search, which would answer text itself for an empty sub.
    if (count <= 0 || sub.empty()) return nullptr;
    const CharT* end = text + count;
    // std::search answers end when nothing matches, which is turned into null.
    const CharT* at = std::search(text, end, sub.begin(), sub.end());
    return at == end ? nullptr : at;
}

template <>
struct Chars<uint8_t> {
    // The span points into the string's own storage, so it stays valid only while the tag record
    // that owns the string is alive and unchanged.
    static std::span<const uint8_t> Bytes(const std::string& s) {
        return {reinterpret_cast<const uint8_t*>(s.c_str()), s.size()};
    }
    static std::span<const uint8_t> Compare(const TextTagRec& r) { return Bytes(r.compare_stringA); }
    static std::span<const uint8_t> Rest(const TextTagRec& r) { return Bytes(r.compare_string_restA); }
    // The bytes of the wildcard section widened one per char16_t, as TagWildcardSectionMatches
    // compares them.
    static const std::u16string& WildSection(const TextTagRec& r) { return r.wildcard_section_bytes; }
    // Tags whose text the code page cannot hold exactly are skipped by the tag passes in 8-bit
    // buffers.
    static bool Held(const TextTagRec& r) { return r.held_in_ansi; }
    static const uint8_t* Find(const uint8_t* text, std::span<const uint8_t> sub, int32_t count) {
        return FindWhole(text, sub, count, [](const uint8_t* t, const uint8_t* p, int32_t n) {
            return FastStrPos(t, p, n);
        });
    }
    // A UTF-16 character as its one byte in the default code page; nothing
    // when the page holds it in no byte or in more than one.
    static std::optional<uint8_t> Unit(char16_t c) {
        // Units below 0x80 are taken as their own byte without asking the code page.
        if (c < 0x80) return static_cast<uint8_t>(c);
        return ByteOfCharacter(c, CP_ACP);
    }
};

template <>
struct Chars<char16_t> {
    static std::span<const char16_t> Compare(const TextTagRec& r) { return r.compare_stringW; }
    static std::span<const char16_t> Rest(const TextTagRec& r) { return r.compare_string_restW; }
    static const std::u16string& WildSection(const TextTagRec& r) {
        return r.wildcard_widestring_section;
    }
    // UTF-16 buffers hold every tag text, so no tag is skipped for its characters.
    static bool Held(const TextTagRec&) { return true; }
    static const char16_t* Find(const char16_t* text, std::span<const char16_t> sub,
                                int32_t count) {
        return FindWhole(text, sub, count, [](const char16_t* t, const char16_t* p, int32_t n) {
            return FastStrPosW(t, p, n);
        });
    }
    // UTF-16 buffers need no conversion: every character is its own unit.
    static std::optional<char16_t> Unit(char16_t c) { return c; }
};

// Builds the text of a tag for logs and section records. Units 24 and 25 (the close and open that
// BracketTags writes when marking) are shown again as ">" and "<", and other units below 32 are
// dropped; for example the units 25, 'b', 24 give "<b>". In 8-bit buffers the bytes are gathered
// first and converted through the code page once at the end.
template <class CharT>
std::u16string VisibleText(const CharT* start, int32_t length) {
    std::u16string out;
    std::string bytes;
    for (int32_t k = 0; k < length; ++k) {
        const auto c = static_cast<char16_t>(start[k]);
        const char16_t shown = c == 24 ? u'>' : c == 25 ? u'<' : c;
        if (shown < 32) continue;
        if constexpr (sizeof(CharT) == 1)
            bytes += static_cast<char>(shown);
        else
            out += shown;
    }
    if constexpr (sizeof(CharT) == 1) out = AnsiToString(bytes, CP_ACP);
    return out;
}

// Finds each open bracket whose kind is not taken and looks for a close within limit units counted
// from the open, stopping at a taken kind or a second open. With limit 5, "<ab>" is found, while
// "<abcdef>" is not. In "<a<b>" the first open is abandoned and "<b>" is taken. A found tag has
// all its kinds set to kKindTaken; when marking, its brackets become 25 and 24, otherwise all its
// units become spaces.
template <class CharT>
void BracketTags(CharT open, CharT close, CharT* buffer, uint16_t* kinds, int32_t length,
                  int32_t limit, bool marking) {
    if (!buffer || !kinds || length <= 0 || limit <= 0) return;
    auto taken = [marking](uint16_t kind) {
        return Taken(kind) && !(marking && kind == kKindAutoSentenceEnd);
    };
    for (int32_t s = NextUnitIndex(buffer, 0, length - 1, open); s + 1 < length;
         s = NextUnitIndex(buffer, s + 1, length - 1, open)) {
        if (taken(kinds[s])) continue;
        // Computed in 64 bits so that s + limit cannot overflow before it is clipped to length.
        const int32_t reach = static_cast<int32_t>(std::min<int64_t>(int64_t{s} + limit, length));
        int32_t e = -1;
        for (int32_t k = s + 1; k < reach; ++k) {
            if (taken(kinds[k])) break;
            if (buffer[k] == close) {
                e = k;
                break;
            }
            if (buffer[k] == open) break;
        }
        // An open with no close in reach is left as text.
        if (e < 0) continue;
        if (marking) {
            buffer[s] = CharT(25);
            buffer[e] = CharT(24);
        } else {
            std::fill(buffer + s, buffer + e + 1, CharT(' '));
        }
        std::fill(kinds + s, kinds + e + 1, kKindTaken);
    }
}

void BracketTagsOfWidth(char16_t open, char16_t close, void* buffer, uint16_t* kinds,
                        int32_t length, bool wide, int32_t limit, bool marking) {
    if (wide) {
        BracketTags(open, close, static_cast<char16_t*>(buffer), kinds, length, limit, marking);
        return;
    }
    // A bracket the code page has no byte for cannot occur in the text.
    const std::optional<uint8_t> open_byte = Chars<uint8_t>::Unit(open);
    const std::optional<uint8_t> close_byte = Chars<uint8_t>::Unit(close);
    if (open_byte && close_byte)
        BracketTags(*open_byte, *close_byte, static_cast<uint8_t*>(buffer), kinds, length, limit,
                    marking);
}

// Blanks each unit that has a bit of mask, is not taken, and has neighbours on both sides whose
// kinds hold a bit of neighbours and are not taken. Only the buffer changes, never the kinds, so a
// blank written earlier does not change later tests: in "a.b.c" both dots go. The first and last
// units are never blanked.
template <class CharT>
void MidWordPunctuationPlain(CharT* buffer, const uint16_t* kinds, uint16_t mask,
                             uint16_t neighbours, int32_t length) {
    // Taken neighbours are markup, not letters, whatever bits their kind holds.
    auto word_like = [&](uint16_t kind) { return (kind & neighbours) != 0 && !Taken(kind); };
    for (int32_t k = 1; k + 1 < length; ++k)
        if ((kinds[k] & mask) && !Taken(kinds[k]) && word_like(kinds[k - 1]) &&
            word_like(kinds[k + 1]))
            buffer[k] = CharT(' ');
}

// Gives the same result as MidWordPunctuationPlain, with eight kinds tested at a time where SSE2
// is available.
template <class CharT>
void MidWordPunctuation(CharT* buffer, const uint16_t* kinds, uint16_t mask, uint16_t neighbours,
                        int32_t length) {
    auto word_like = [&](uint16_t kind) { return (kind & neighbours) != 0 && !Taken(kind); };
    int32_t k = 1;
#if defined(__SSE2__)
    // Eight characters at a time; the buffer never feeds back into the kinds.
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(static_cast<short>(mask));
    const __m128i nb = _mm_set1_epi16(static_cast<short>(neighbours));
    const __m128i taken = _mm_set1_epi16(static_cast<short>(kKindTaken));
    // Lanes whose kind holds none of the given bits become all ones.
    auto lacks = [&](__m128i x, __m128i bits) { return _mm_cmpeq_epi16(_mm_and_si128(x, bits), zero); };
    // Lanes holding the kKindTaken bits become all ones.
    auto is_taken = [&](__m128i x) { return _mm_cmpeq_epi16(_mm_and_si128(x, taken), taken); };
    auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // k + 8 < length keeps the load of kinds[k + 1 .. k + 8] inside the array, so every unit
    // tested here has a right neighbour; k starts at 1, so the left load begins at 0.
    for (; k + 8 < length; k += 8) {
        const __m128i cur = load(kinds + k);
        const __m128i prev = load(kinds + k - 1);
        const __m128i next = load(kinds + k + 1);
        __m128i bad = _mm_or_si128(lacks(cur, m), is_taken(cur));
        bad = _mm_or_si128(bad, _mm_or_si128(lacks(prev, nb), is_taken(prev)));
        bad = _mm_or_si128(bad, _mm_or_si128(lacks(next, nb), is_taken(next)));
        // movemask gives two bits per 16-bit lane; 0x5555 keeps one per lane, set where no test
        // failed. If only lane 3 passes, bit 6 is set and countr_zero(6 bits) / 2 gives buffer[k +
        // 3].
        unsigned good = ~static_cast<unsigned>(_mm_movemask_epi8(bad)) & 0x5555u;
        while (good != 0) {
            buffer[k + std::countr_zero(good) / 2] = CharT(' ');
            // Clears the lowest set bit, moving on to the next passing lane.
            good &= good - 1;
        }
    }
#endif
    // Finishes the units the vector loop left, or all of them without SSE2.
    for (; k + 1 < length; ++k)
        if ((kinds[k] & mask) && !Taken(kinds[k]) && word_like(kinds[k - 1]) &&
            word_like(kinds[k + 1]))
            buffer[k] = CharT(' ');
}

// Blanks every unit that is not taken and whose kind holds any bit of mask; the kinds are left as
// they were.
template <class CharT>
void UnwantedsTest(CharT* buffer, const uint16_t* kinds, uint16_t mask, int32_t length) {
    for (int32_t k = 0; k < length; ++k)
        if ((kinds[k] & mask) && !Taken(kinds[k])) buffer[k] = CharT(' ');
}

// Removes in place every unit whose kind equals value exactly, moving the buffer and the kinds
// together, and answers the new length. With kinds a, v, b, v, v, c (v = value) it answers 3 with
// a, b, c first; units past the answer keep their old contents.
template <class CharT>
int32_t Shrink(CharT* buffer, uint16_t* kinds, uint16_t value, int32_t length) {
    int32_t out = 0;
    while (out < length && kinds[out] != value) ++out;
    for (int32_t k = out; k < length; ++k) {
        if (kinds[k] == value) continue;
        buffer[out] = buffer[k];
        kinds[out] = kinds[k];
        ++out;
    }
    return out;
}

template <class CharT>
void BlankRuns(const CharT* window, CharT* buffer, const uint16_t* kinds, uint16_t value,
               CharT replacement, int32_t window_length, int32_t length) {
    // The window is turned into unit offsets within buffer, [ws, we).
    const int64_t ws = window ? window - buffer : -1;
    const int64_t we = ws + window_length;
    // Runs of units whose kind equals value are replaced in the buffer only; their kinds stay.
    int32_t k = 0;
    while (k < length) {
        if (kinds[k] != value) {
            ++k;
            continue;
        }
        // A run beginning inside the window is kept whole, even the part past the window's end.
        if (k >= ws && k < we) {  // a run that begins inside the window stays
            while (k < length && kinds[k] == value) ++k;
            continue;
        }
        // A run begun before the window is replaced only up to ws. With the window at [10, 20) and
        // a run over 5 to 12, units 5 to 9 are replaced, and the rest, now beginning at 10, is
        // kept.
        do {
            buffer[k] = replacement;
            ++k;
        } while (k < length && kinds[k] == value && k != ws);
    }
}

}  // namespace

// ---- tag-file tags ----

template <class CharT>
int32_t TTextTagHandler::TagOccurrence(TTagHandleOperation op, bool sections, bool wildcard_check,
                                       CharT* buffer, uint16_t* kinds, int32_t p,
                                       int32_t compare_length, int32_t index,
                                       int32_t tag_length_limit, int32_t base_offset,
                                       int32_t length, int32_t& blanked,
                                       int32_t* no_close_from) {
    using C = Chars<CharT>;
    // Fills in one occurrence at p of tag index of the table chosen by op, and answers how many
    // units it covers, or 0 (or the found-handler's non-positive answer) when it is not taken.
    TextTagRec& r = (op == ttho_keep ? ArrayOfTagfileTags : ArrayOfTagFileExcludeTags)[index];
    int32_t n = 0;
    if (op == ttho_exclude) {
        // No closing part from some position on: none from any later one.
        if (no_close_from && p >= *no_close_from) return 0;
        if (const CharT* close = C::Find(buffer + p, C::Rest(r), length - p)) {
            // The occurrence runs through the closing part: with p = 10 and a closing part of 3
            // units found at 20, n = 13, units 10 to 22.
            n = static_cast<int32_t>(close - buffer) - p + static_cast<int32_t>(C::Rest(r).size());
        } else if (no_close_from && r.compare_string_restW.find(u' ') == std::u16string::npos) {
            *no_close_from = p;  // blanking makes spaces only: it cannot make a closing part
        }
    } else {
        // The end is looked for from the last character of the compare
        // string on, so a tag such as "_NN" is not cut at its first "N".
        const int32_t reach = std::min(length - p, tag_length_limit);
        // The switch-off character as a unit of this width; the end of a kept tag is its first
        // occurrence.
        const std::optional<CharT> off = C::Unit(r.switch_off_wchar);
        if (!off) return 0;  // an end the code page cannot hold is never found
        // The end must lie within tag_length_limit units of p; n counts through it, so a tag with
        // a compare string of 3 units is at least 3 long.
        for (int32_t k = std::max(compare_length - 1, 0); k < reach; ++k)
            if (buffer[p + k] == *off) {
                n = k + 1;
                break;
            }
    }
    // No end found gives 0, and the occurrence is left untouched.
    if (n <= 0) return n;
    n = std::min(n, length - p);
    // The wildcard section is matched on the units right after the compare string.
    if (wildcard_check &&
        !TagWildcardSectionMatches(buffer, length, p + compare_length, C::WildSection(r)))
        return 0;
    // The handler sees the units and kinds from p and may change the length; an answer of 0 or
    // less drops the occurrence.
    if (fTagFoundHandler) {
        n = fTagFoundHandler(kinds, buffer + p, p, n, fUse_Unicode, &r);
        if (n <= 0) return n;
        n = std::min(n, length - p);
    }
    if (op == ttho_keep) {
        // Kept tags leave the text and record the tag's index in its kinds.
        std::fill(kinds + p, kinds + p + n, static_cast<uint16_t>(kKindKeepTagBase + index));
    } else {
        std::fill(kinds + p, kinds + p + n, kKindTaken);
        std::fill(buffer + p, buffer + p + n, CharT(' '));
        // Counts blanked occurrences; only exclusions add to it.
        ++blanked;
    }
    // Media and section tags are recorded with the text shown at p and where that text starts in
    // the file.
    if (sections && (r.FromSwapFile.isMediaTag || r.is_section_tag)) {
        TSectionTagRec rec;
        rec.w = VisibleText(buffer + p, n);
        const int64_t at = int64_t{p} + base_offset;
        // Units become bytes: with FileBytePos 1000, base_offset 50 and p 10, a UTF-16 buffer
        // gives 1000 + 2 × 60 = 1120. The sum is made in 64 bits and clamped into the int32 range.
        const int64_t pos = int64_t{FileBytePos} + (sizeof(CharT) == 1 ? at : 2 * at);
        rec.start_byte_position = static_cast<int32_t>(
            std::clamp<int64_t>(pos, 0, std::numeric_limits<int32_t>::max()));
        if (keeping_log)
            AddToLogFile(rec.w + u" at " + IntToStr(rec.start_byte_position));
        if (BufsSectionStarts) BufsSectionStarts->Add(new TSectionStartHolder(std::move(rec)));
    }
    return n;
}

template <class CharT>
int32_t TTextTagHandler::CheckBufferForTagFileMarkup(TTagHandleOperation op, bool sections,
                                                     CharT* buffer, uint16_t* kinds,
                                                     int32_t tag_length_limit,
                                                     int32_t base_offset, int32_t length) {
    using C = Chars<CharT>;
    // Only keeping and excluding have tags to look for; other operations answer 0.
    if (op != ttho_keep && op != ttho_exclude) return 0;
    const std::u16string& starters = ftag_starter_chars[op];
    if (keeping_log) AddToLogFile(u"tag starter : \"" + starters + u"\"");
    // With no starter characters, neither pass runs, even for tags without wildcards.
    if (starters.empty() || !buffer || !kinds || length <= 0) return 0;
    const bool keep = op == ttho_keep;
    TextTagArray& table = keep ? ArrayOfTagfileTags : ArrayOfTagFileExcludeTags;
    const bool keep_sections = keep && sections;
    // A tag is passed over when the code page cannot hold it, or when only media and section tags
    // are being collected for keeping and it is neither.
    auto skipped = [&](const TextTagRec& r) {
        return !C::Held(r) || (keep_sections && !(r.FromSwapFile.isMediaTag || r.is_section_tag));
    };
    int32_t blanked = 0;
    int32_t since_yield = 0;
    auto yield_now = [&] {
        if (++since_yield >= kYieldEvery) {
            since_yield = 0;
            MyYieldProcess();
        }
    };

    // Tags without wildcards, one after the other over the whole buffer.
    for (const int32_t index : ArrayOfNoWildcards[op]) {
        // Indices outside the table are passed over.
        if (index < 0 || static_cast<size_t>(index) >= table.size()) continue;
        const TextTagRec& r = table[static_cast<size_t>(index)];
        const auto m = static_cast<int32_t>(C::Compare(r).size());
        // An empty compare string would match at every position.
        if (skipped(r) || m == 0) continue;
        MyYieldProcess();
        int32_t pos = 0;
        while (pos < length) {
            const CharT* hit = C::Find(buffer + pos, C::Compare(r), length - pos);
            if (!hit) break;
            const auto o = static_cast<int32_t>(hit - buffer);
            yield_now();
            // A kept tag goes through TagOccurrence; the search then goes on right after the
            // compare string, whether the tag was marked or not.
            if (keep) {
                TagOccurrence(op, sections, false, buffer, kinds, o, m, index, tag_length_limit,
                              base_offset, length, blanked, nullptr);
                pos = o + m;
                continue;
            }
            // The closing part is looked for from the occurrence itself, its compare string
            // included.
            const CharT* close = C::Find(hit, C::Rest(r), length - o);
            // The closing part is searched for to the buffer's end, so a later occurrence could
            // not find one either.
            if (!close) break;  // and none after a later occurrence either
            const auto end = std::min(
                static_cast<int32_t>(close - buffer) + static_cast<int32_t>(C::Rest(r).size()),
                length);
            // Exclusions without wildcards are blanked here directly: no found-handler is called
            // and no section is recorded for them.
            std::fill(kinds + o, kinds + end, kKindTaken);
            std::fill(buffer + o, buffer + end, CharT(' '));
            ++blanked;
            pos = end;
        }
    }

    // Tags with wildcards: one pass over the positions that hold a starter.
    const std::vector<int32_t>& wild = ArrayOfHasWildcards[op];
    if (!wild.empty()) {
        // One bit for each possible unit value, on the heap because of its size; a starter the
        // code page cannot hold in one byte is left out.
        auto starter_set = std::make_unique<std::bitset<65536>>();
        for (char16_t s : starters)
            if (const auto unit = C::Unit(s)) starter_set->set(static_cast<char16_t>(*unit));
        // The position from which each wildcard tag is known to have no closing part; the maximum
        // means none known yet.
        std::vector<int32_t> no_close_from(wild.size(), std::numeric_limits<int32_t>::max());
        int32_t p = 0;
        int32_t next_yield = kYieldPositions;
        // The last unit is never tried as a tag's start.
        while (p < length - 1) {
            if (p >= next_yield) {
                next_yield = p + kYieldPositions;
                MyYieldProcess();
            }
            int32_t advance = 1;
            if (starter_set->test(static_cast<char16_t>(buffer[p]))) {
                // Tags are tried in list order; the first that covers units decides how far the
                // pass moves on.
                for (size_t w = 0; w < wild.size(); ++w) {
                    const int32_t index = wild[w];
                    if (index < 0 || static_cast<size_t>(index) >= table.size()) continue;
                    const TextTagRec& r = table[static_cast<size_t>(index)];
                    if (skipped(r)) continue;
                    const auto m = static_cast<int32_t>(C::Compare(r).size());
                    // A compare string longer than what remains cannot match here.
                    if (m > length - p) continue;
                    // An empty compare string matches at every starter.
                    if (m > 0 &&
                        std::memcmp(buffer + p, C::Compare(r).data(), sizeof(CharT) * m) != 0)
                        continue;
                    const int32_t n = TagOccurrence(op, sections, true, buffer, kinds, p, m, index,
                                                    tag_length_limit, base_offset, length, blanked,
                                                    &no_close_from[w]);
                    if (n > 0) {
                        // The units of a taken occurrence are not tried again as starts; without
                        // one the pass moves one unit.
                        advance = n;
                        break;
                    }
                }
            }
            p += advance;
        }
    }

    if (keeping_log) AddToLogFile(IntToStr(blanked) + u" blanked");
    // Section starts are sorted once, after both passes, and only when collecting them for
    // keeping.
    if (keep_sections && BufsSectionStarts)
        BufsSectionStarts->Sort(TSectionStartsList::SortSectionTags);
    // Keeping never blanks, so for ttho_keep the answer is 0.
    return blanked;
}

int32_t TTextTagHandler::CheckBufferForTagFileMarkup(TTagHandleOperation op, bool sections,
                                                     void* buffer, uint16_t* kinds,
                                                     int32_t tag_length_limit,
                                                     int32_t base_offset, int32_t length) {
    // The buffer's width follows the handler's fUse_Unicode.
    return fUse_Unicode ? CheckBufferForTagFileMarkup(op, sections, static_cast<char16_t*>(buffer),
                                                      kinds, tag_length_limit, base_offset, length)
                        : CheckBufferForTagFileMarkup(op, sections, static_cast<uint8_t*>(buffer),
                                                      kinds, tag_length_limit, base_offset, length);
}

// ---- entities ----

template <class CharT>
int32_t TTextTagHandler::CheckBufferForTranslationTags(CharT* buffer, uint16_t* kinds,
                                                       int32_t length) {
    using C = Chars<CharT>;
    if (!buffer || !kinds || length <= 0) return 0;
    int32_t count = 0;
    // Reused for each pair: the long form in the buffer's width.
    std::basic_string<CharT> long_form;
    for (const TTranslateTagRec& pair : ArrayOfTranslationTagfileTags) {
        // An empty long form would match everywhere.
        if (pair.long_form.empty()) continue;  // would match everywhere
        CharT short_form;
        if constexpr (sizeof(CharT) == 1) {
            // A long form the code page cannot hold cannot occur in the text.
            const std::optional<std::string> bytes = StringToAnsiExactly(pair.long_form, CP_ACP);
            // A long form the code page cannot hold exactly cannot occur in an 8-bit text.
            if (!bytes) continue;
            long_form.assign(bytes->begin(), bytes->end());
            // A short form without a single byte becomes "?".
            short_form = C::Unit(pair.short_form).value_or(CharT('?'));
        } else {
            long_form = pair.long_form;
            short_form = pair.short_form;
        }
        // Long forms holding a zero unit, or empty after conversion, are passed over.
        if (long_form.empty() || long_form.find(CharT(0)) != long_form.npos) continue;
        const auto L = static_cast<int32_t>(long_form.size());
        int32_t pos = 0;
        while (pos < length) {
            const CharT* hit = C::Find(buffer + pos, std::span<const CharT>(long_form), length - pos);
            if (!hit) break;
            const auto o = static_cast<int32_t>(hit - buffer);
            ++count;
            // The entity keeps its length: with "&amp;" at 4 (L = 5), unit 4 becomes the short
            // form with kind short_C1, and units 5 to 8 become kEntityRestUnit with kind
            // kKindTaken.
            kinds[o] = pair.short_C1;
            std::fill(buffer + o + 1, buffer + o + L, CharT(kEntityRestUnit));
            std::fill(kinds + o + 1, kinds + o + L, kKindTaken);
            buffer[o] = short_form;
            // Occurrences do not overlap: the search goes on after the replaced units. The count
            // adds up the occurrences of all pairs.
            pos = o + std::max(L, 1);
        }
    }
    return count;
}

int32_t TTextTagHandler::CheckBufferForTranslationTags(void* buffer, uint16_t* kinds,
                                                       int32_t length) {
    return fUse_Unicode
               ? CheckBufferForTranslationTags(static_cast<char16_t*>(buffer), kinds, length)
               : CheckBufferForTranslationTags(static_cast<uint8_t*>(buffer), kinds, length);
}

// ---- tags to ignore ----

template <class CharT>
void TTextTagHandler::MarkUnwantedTags(CharT open, CharT close, CharT* buffer, uint16_t* kinds,
                                       int32_t length, int32_t tag_length_limit) {
    // Marks found tags with 25 and 24 and kKindTaken, leaving their inner text; automatic sentence
    // ends do not hide them.
    BracketTags(open, close, buffer, kinds, length, tag_length_limit, true);
}

template <class CharT>
void TTextTagHandler::BlankUnwantedTags(CharT open, CharT close, CharT* buffer, uint16_t* kinds,
                                        int32_t length, int32_t tag_length_limit) {
    // Blanks found tags to spaces with kKindTaken.
    BracketTags(open, close, buffer, kinds, length, tag_length_limit, false);
}

// The width comes from using_unicode, not from the handler's fUse_Unicode.
void TTextTagHandler::MarkUnwantedTags(char16_t open, char16_t close, void* buffer,
                                       uint16_t* kinds, int32_t length, bool using_unicode,
                                       int32_t tag_length_limit) {
    BracketTagsOfWidth(open, close, buffer, kinds, length, using_unicode, tag_length_limit, true);
}

void TTextTagHandler::BlankUnwantedTags(char16_t open, char16_t close, void* buffer,
                                        uint16_t* kinds, int32_t length, bool using_unicode,
                                        int32_t tag_length_limit) {
    BracketTagsOfWidth(open, close, buffer, kinds, length, using_unicode, tag_length_limit, false);
}

// ---- small blanking operations ----

namespace {
// kPlain picks the unit-by-unit version; both give the same buffer.
template <bool kPlain>
void MidWordPunctuationOfWidth(void* buffer, const uint16_t* kinds, uint16_t mask,
                               uint16_t neighbour_mask, int32_t length, bool using_unicode) {
    if (!buffer || !kinds || length <= 0) return;
    // A generic lambda, so that one call serves both widths.
    auto run = [&](auto* text) {
        if constexpr (kPlain) MidWordPunctuationPlain(text, kinds, mask, neighbour_mask, length);
        else MidWordPunctuation(text, kinds, mask, neighbour_mask, length);
    };
    if (using_unicode) run(static_cast<char16_t*>(buffer));
    else run(static_cast<uint8_t*>(buffer));
}
}  // namespace

void TTextTagHandler::BlankOutMidWordPunctuation(void* buffer, const uint16_t* kinds,
                                                 uint16_t mask, uint16_t neighbour_mask,
                                                 int32_t length, bool using_unicode) {
    // The vector version where SSE2 is available.
    MidWordPunctuationOfWidth<false>(buffer, kinds, mask, neighbour_mask, length, using_unicode);
}

void TTextTagHandler::BlankOutMidWordPunctuationPlain(void* buffer, const uint16_t* kinds,
                                                      uint16_t mask, uint16_t neighbour_mask,
                                                      int32_t length, bool using_unicode) {
    // The unit-by-unit version on every platform.
    MidWordPunctuationOfWidth<true>(buffer, kinds, mask, neighbour_mask, length, using_unicode);
}

void TTextTagHandler::BlankOutUnwantedsTest(void* buffer, const uint16_t* kinds, uint16_t mask,
                                            int32_t length, bool using_unicode) {
    if (!buffer || !kinds || length <= 0) return;
    if (using_unicode)
        UnwantedsTest(static_cast<char16_t*>(buffer), kinds, mask, length);
    else
        UnwantedsTest(static_cast<uint8_t*>(buffer), kinds, mask, length);
}

int32_t TTextTagHandler::ShrinkOutUnwanteds(void* buffer, uint16_t* kinds, uint16_t value,
                                            int32_t length, bool using_unicode) {
    if (!buffer || !kinds || length <= 0) return 0;
    // Answers the buffer's new length; units past it are not cleared.
    return using_unicode ? Shrink(static_cast<char16_t*>(buffer), kinds, value, length)
                         : Shrink(static_cast<uint8_t*>(buffer), kinds, value, length);
}

// window_start points into the same buffer; runs beginning inside the window are kept.
void TTextTagHandler::BlankOutUnwanteds(const void* window_start, void* buffer,
                                        const uint16_t* kinds, uint16_t value,
                                        char16_t replacement, int32_t window_length,
                                        int32_t length, bool using_unicode) {
    if (!buffer || !kinds || length <= 0) return;
    if (using_unicode)
        BlankRuns(static_cast<const char16_t*>(window_start), static_cast<char16_t*>(buffer),
                  kinds, value, replacement, window_length, length);
    else
        BlankRuns(static_cast<const uint8_t*>(window_start), static_cast<uint8_t*>(buffer), kinds,
                  value, Chars<uint8_t>::Unit(replacement).value_or(uint8_t{'?'}), window_length,
                  length);
}

// Clears the kinds of each stretch holding an untaken digit and answers how many stretches it
// cleared. The stretch runs both ways up to a kind holding a bit of kKindStretchEnd. For kinds
// space, x, 1, 2, y, space it clears units 1 to 4 and answers 1. Going back, it stops at unit 1,
// so unit 0 is cleared only when it holds the digit itself.
int32_t TTextTagHandler::RemoveNumbers(uint16_t* kinds, int32_t length) {
    if (!kinds || length <= 0) return 0;
    int32_t numbers = 0;
    for (int32_t k = 0; k < length; ++k) {
        if (!(kinds[k] & kKindDigit) || Taken(kinds[k])) continue;
        ++numbers;
        int32_t b = k, f = k;
        while (b - 1 >= 1 && !(kinds[b - 1] & kKindStretchEnd)) --b;
        while (f + 1 < length && !(kinds[f + 1] & kKindStretchEnd)) ++f;
        std::fill(kinds + b, kinds + f + 1, uint16_t{0});
        // Going on after the stretch, so its other digits are not counted again.
        k = f;
    }
    return numbers;
}

// Uses the handler's fUse_Unicode to pick the width.
std::u16string TTextTagHandler::Above32PointerToWide(const void* start, int32_t length) const {
    if (!start || length <= 0) return {};
    return fUse_Unicode ? VisibleText(static_cast<const char16_t*>(start), length)
                        : VisibleText(static_cast<const uint8_t*>(start), length);
}

// The typed templates are defined in this file; these instantiations let other files call them for
// both widths.
template int32_t TTextTagHandler::CheckBufferForTagFileMarkup(TTagHandleOperation, bool, uint8_t*,
                                                              uint16_t*, int32_t, int32_t, int32_t);
template int32_t TTextTagHandler::CheckBufferForTagFileMarkup(TTagHandleOperation, bool, char16_t*,
                                                              uint16_t*, int32_t, int32_t, int32_t);
template int32_t TTextTagHandler::CheckBufferForTranslationTags(uint8_t*, uint16_t*, int32_t);
template int32_t TTextTagHandler::CheckBufferForTranslationTags(char16_t*, uint16_t*, int32_t);
template void TTextTagHandler::MarkUnwantedTags(uint8_t, uint8_t, uint8_t*, uint16_t*, int32_t,
                                                int32_t);
template void TTextTagHandler::MarkUnwantedTags(char16_t, char16_t, char16_t*, uint16_t*, int32_t,
                                                int32_t);
template void TTextTagHandler::BlankUnwantedTags(uint8_t, uint8_t, uint8_t*, uint16_t*, int32_t,
                                                 int32_t);
template void TTextTagHandler::BlankUnwantedTags(char16_t, char16_t, char16_t*, uint16_t*, int32_t,
                                                 int32_t);

}  // namespace cv
