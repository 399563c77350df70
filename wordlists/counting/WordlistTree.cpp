/*
 * Turns chunks of text into counted word types and, after the last text, into rows of the main
 * word list. Processed_Buffer settles the tree's character width and snapshots the settings, then
 * Tokenise splits the chunk using a table of kind classes (with an SSE2 fast path) and feeds
 * segment markers to the length statistics. CountToken applies the stop-word, number, length and
 * tag rules and sends each token either to the index handler or to AddAToken, which finds or adds
 * its type with per-division and per-text counts. Traverse later filters the types, lets an
 * optional user hook rename them and builds rows, merging renamed words last.
 */
#include "wordlists/counting/WordlistTree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/results/work_CV_base_strings.h"
#include "corpus/results/work_derived.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/DefaultSortScope.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// What the tokeniser reads of a character kind.
enum : uint8_t {
    kcStart = 1,     // starts a token
    kcExtend = 2,    // continues a token
    kcDigit = 4,     // a digit
    kcKept = 8,      // a tag character kept with the word
    kcRemoved = 16,  // a character taken out of the text (kind 0x800 alone)
    kcMarker = 32,   // a marker (code in the kind's low 11 bits)
    kcPunct = 64,    // punctuation
};

constexpr uint16_t kDefined = 0x0200;
constexpr uint16_t kAlpha = 0x0100;
constexpr uint16_t kDigit = 0x0004;
constexpr uint16_t kPunct = 0x0010;
constexpr uint16_t kTag = 0x0800;
constexpr uint16_t kMarker = 0x8000;
constexpr uint16_t kPlainMarkerCharacter = 0x8800;
constexpr int32_t kLongestCountedLength = 50;
constexpr int32_t kNoDivision = -1;

// Worked values: 0x0300 gives kcStart|kcExtend = 3, 0x0204 gives 7, 0x0200 alone gives 2
// (continues a token but never starts one), 0x0800 alone 16, 0x0810 11, 0x8800 0 and other marker
// kinds 32; markers are tested first because 0x8800 also carries the tag bit.
constexpr uint8_t ClassOf(uint32_t k) {
    if (k & kMarker) return k == kPlainMarkerCharacter ? 0 : kcMarker;
    // A removed character separates words like white space, unless it is
    // the rest of a translated entity (its unit tells, see Tokenise).
    if (k & kTag) return k == kTag ? kcRemoved : (kcStart | kcExtend | kcKept);
    if ((k & kDefined) && (k & (kAlpha | kDigit))) return kcStart | kcExtend | ((k & kDigit) ? kcDigit : 0);
    if (k == kDefined) return kcExtend;
    // A remaining kind is punctuation when it has the 0x0010 bit, otherwise class 0, which ends a
    // token without starting one.
    return (k & kPunct) ? kcPunct : 0;
}

const std::array<uint8_t, 65536>& KindClasses() {
    // Filled once on first use as a function-local static, so Tokenise classifies any kind with a
    // single lookup.
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (uint32_t k = 0; k < 65536; ++k) t[k] = ClassOf(k);
        return t;
    }();
    return table;
}

// Unit i is the rest of a translated entity: taken out, it goes on with the word.
template <class Unit>
bool IsEntityRest(const Unit* buf, const uint16_t* kinds, int32_t i) {
    // Only the bare tag kind qualifies, and the unit itself must equal kEntityRestUnit, so other
    // removed markup still ends a word.
    return kinds[i] == kTag && buf[i] == Unit(kEntityRestUnit);
}

#if defined(__SSE2__)
// Eight kinds at once, as the class table has them: bit j of the first mask
// set when kind j continues a token (kcExtend), of the second when it
// continues one as a digit or a kept tag character (kcDigit or kcKept).
struct TKindMasks {
    uint32_t extend;
    uint32_t digit_or_kept;
};
// Must agree with ClassOf bit for bit, or the fast path in Tokenise would end tokens where the
// scalar loop does not.
inline TKindMasks KindMasks8(const uint16_t* kinds) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds));
    const auto has = [&v](uint16_t bits) {
        const __m128i b = _mm_set1_epi16(static_cast<int16_t>(bits));
        return _mm_cmpeq_epi16(_mm_and_si128(v, b), b);
    };
    const auto is = [&v](uint16_t k) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<int16_t>(k))); };
    // The arithmetic shift spreads bit 15 over the lane, so every marker kind, 0x8800 included, is
    // masked out of both results as in ClassOf.
    const __m128i marker = _mm_srai_epi16(v, 15);
    const __m128i tag = has(kTag);
    const __m128i kept = _mm_andnot_si128(is(kTag), tag);
    const __m128i alnum = _mm_andnot_si128(
        _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(kAlpha | kDigit)), _mm_setzero_si128()), has(kDefined));
    const __m128i plain = _mm_andnot_si128(tag, _mm_or_si128(alnum, is(kDefined)));
    const __m128i extend = _mm_andnot_si128(marker, _mm_or_si128(kept, plain));
    const __m128i digit = _mm_andnot_si128(tag, _mm_and_si128(alnum, has(kDigit)));
    const __m128i special = _mm_andnot_si128(marker, _mm_or_si128(kept, digit));
    const __m128i z = _mm_setzero_si128();
    // Signed-saturating packing turns an all-ones lane into 0xFF and zero into zero, so the
    // movemask's low 8 bits hold bit j for lane j; the zero half adds nothing.
    return {static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(extend, z))),
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(special, z)))};
}
#endif

// Characters of a zero-terminated string of the mode (0 for nil).
uint32_t ModeLength(const void* s, bool unicode) {
    return static_cast<uint32_t>(EntryStringFunctions(unicode).LengthFunct(s));
}

// 8-bit text of a code page as UTF-16 (precomposed); a page the platform
// cannot convert gives each byte as the character of that number.
void Widen(int32_t code_page, TUnitSpan s, std::u16string& out) {
    out.clear();
    if (s.units == 0) return;
    out.resize(static_cast<size_t>(s.units) * 2 + 4);
    const int32_t n = MultiByteToWideChar(static_cast<UINT>(code_page), MB_PRECOMPOSED,
                                          static_cast<const char*>(s.p), static_cast<int32_t>(s.units),
                                          out.data(), static_cast<int32_t>(out.size()));
    // MultiByteToWideChar returns 0 on failure, so any positive count is the converted length.
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        return;
    }
    // Fallback example: byte 0xE9 becomes U+00E9, keeping one character per byte.
    out.resize(s.units);
    const auto* b = static_cast<const uint8_t*>(s.p);
    for (uint32_t i = 0; i < s.units; ++i) out[i] = b[i];
}

// The word cloud's frequency range, widened to take in f.
void WidenCloudRange(TCVWordList& list, int32_t f) {
    TCloudDataRec& cloud = list.cloudData;
    cloud.lowest_frequency = std::min(cloud.lowest_frequency, f);
    cloud.highest_frequency = std::max(cloud.highest_frequency, f);
}

}  // namespace

// ---------------------------------------------------------------------------
// The parent tree

TWordlistParentTree::TWordlistParentTree(TWordCountingHolder* AWLH, const TOne_text_stats_rec& AnOverall_Stats)
    : TGeneral_Tree([this](const void* a, const void* b) { return SimpleCompare(a, b); }),
      fOverall_Stats(AnOverall_Stats),
      WLH(AWLH) {
    if (WLH) fLCID = WLH->CountingHolder().TextSettings().language_info.lcid;
    // The type/token sample count restarts at zero whatever the copied statistics held.
    fOverall_Stats.base.type_token100.n = 0;
    fTable = std::make_unique<TWordTypeTable>(1, 1);
}

TWordlistParentTree::~TWordlistParentTree() {
    if (canUserFilter) CloseLibraryFunction(Global_LibraryRecs[0]);
}

void TWordlistParentTree::SetUnicode(bool Value) { using_Unicode = Value ? 1 : 0; }

int32_t TWordlistParentTree::SimpleCompare(const void* a, const void* b) const {
    if (!a || !b) return 0;
    const auto& x = *static_cast<const Wordlist_tree_rec*>(a);
    const auto& y = *static_cast<const Wordlist_tree_rec*>(b);
    // Records of this tree: the suffix is always empty.
    return fTable->CompareRecords(x, y);
}

// ---------------------------------------------------------------------------
// The counting tree

TWordlistTree::TWordlistTree(TWordCountingHolder* AWLH, const TOne_text_stats_rec& AnOverall_Stats,
                             std::vector<int64_t> AByte_divisions)
    : TWordlistParentTree(AWLH, AnOverall_Stats), byte_divisions(std::move(AByte_divisions)) {
    // With no divisions given, one bound at the largest int64 puts every position in division 0;
    // CacheSettings recognises exactly this case as one_division.
    if (byte_divisions.empty()) byte_divisions.push_back(std::numeric_limits<int64_t>::max());
    fTable = std::make_unique<TWordTypeTable>(1, static_cast<int32_t>(byte_divisions.size()));
    has_affixes = false;
    wordlist_settings_rec settings;
    GetWordlistSettings(settings);
    wordlist_is_case_sensitive = static_cast<bool>(settings.case_sensitive);
    LoadUserHook();
    if (WLH) {
        // Stop words are dropped during counting only when the holder uses a stoplist and the
        // word-list setting asks for continuous processing.
        fcontinuous_stoplist_processing =
            WLH->CountingHolder().Using_Stoplist && GetContinuousStopListProcessing(tt_wordlist);
        ftemp_stats.base.tokenlimit = WLH->CountingWordlistSettings().tokenlimit;
    }
}

TWordlistTree::~TWordlistTree() = default;

void TWordlistTree::LoadUserHook() {
    canUserFilter = false;
    fHook = nullptr;
    if (!GetUseUserFilter(tt_wordlist)) return;
    fHook = reinterpret_cast<TWordlistChangeWordFunct>(
        OpenUserLibraryFunction(Global_LibraryRecs[0], GetUserDLLFileName(), u"WordlistChangeWord"));
    // canUserFilter stays false unless the function resolved, and the destructor closes the
    // library only when it is true.
    if (fHook == nullptr) return;
    canUserFilter = true;
}

void TWordlistTree::SetUnicode(bool Value) {
    // A 2-byte table that already holds types stays 2-byte, because Rekey only converts toward
    // UTF-16.
    if (!Value && fTable->UnitBytes() == 2 && fTable->NodeCount() != 0) Value = true;  // never narrowed
    if (WLH) {
        if (TCVWordList* list = WLH->MainWordList()) list->SetUnicode(Value);
        if (TCVWordList* list = WLH->IndexWordList()) list->SetUnicode(Value);
        if (TWordIndexSink* index = WLH->IndexHandler()) index->SetUnicode(Value);
    }
    TWordlistParentTree::SetUnicode(Value);
    const int32_t unit = Value ? 2 : 1;
    if (fTable->UnitBytes() == unit) return;
    // An empty table is simply replaced at the new width; one with types is converted by Rekey.
    if (fTable->NodeCount() == 0)
        fTable = std::make_unique<TWordTypeTable>(unit, static_cast<int32_t>(byte_divisions.size()));
    else
        Rekey(2);
}

void TWordlistTree::ConvertToUnicode(bool IsUnicode) {
    // An index sink converts its own data; without one the types are widened with the locale's
    // code page, which must be set before Rekey because Widen reads temp_codepage.
    // SetUnicode(true) then finds the table already 2-byte.
    if (IsUnicode && using_Unicode < 1) {
        TWordIndexSink* index = WLH ? WLH->IndexHandler() : nullptr;
        if (index) {
            index->ConvertToUnicode();
        } else {
            temp_codepage = LCIDToCodePage(fLCID);
            Rekey(2);
        }
        SetUnicode(true);
    } else if (!IsUnicode && using_Unicode == -1) {
        SetUnicode(false);
    }
}

// Every type again in UTF-16; types whose conversions coincide become one.
void TWordlistTree::Rekey(int32_t unit_bytes) {
    if (fTable->UnitBytes() == unit_bytes) return;
    auto fresh = std::make_unique<TWordTypeTable>(unit_bytes, fTable->Divisions());
    std::u16string w, p;
    for (int32_t i = 0; i < fTable->NodeCount(); ++i) {
        const Wordlist_tree_rec& old = fTable->Node(i);
        if (old.deleted) continue;
        Widen(temp_codepage, {old.w, old.w_units}, w);
        Widen(temp_codepage, {old.prefixo_or_tag, old.prefix_units}, p);
        const TUnitSpan ws{w.data(), static_cast<uint32_t>(w.size())};
        const TUnitSpan ps{p.data(), static_cast<uint32_t>(p.size())};
        const TWordTypeTable::TKey key = fresh->KeyOf(ws, ps);
        // A hit means an earlier type widened to the same word and prefix, so the two are merged
        // below.
        int32_t j = fresh->Find(ws, ps, key);
        if (j < 0) {
            j = fresh->Add(ws, ps, key);
            Wordlist_tree_rec& n = fresh->Node(j);
            n.f = old.f;
            n.n_files = old.n_files;
            n.file_number = old.file_number;
            n.run_w = old.run_w;
            std::copy_n(old.division_freqs, n.division_count, n.division_freqs);
            continue;
        }
        Wordlist_tree_rec& n = fresh->Node(j);
        n.f += old.f;
        // Texts: both counted the last text they share at most.
        n.n_files += old.n_files - (n.file_number == old.file_number ? 1 : 0);
        n.file_number = std::max(n.file_number, old.file_number);
        // The later last-seen token number is kept, since FoundMatch compares it with the segment
        // start.
        n.run_w = std::max(n.run_w, old.run_w);
        for (int32_t d = 0; d < n.division_count; ++d) n.division_freqs[d] += old.division_freqs[d];
    }
    fTable = std::move(fresh);
}

void TWordlistTree::Clear() {
    // The new table keeps the current width and division count; pending renames point at old nodes
    // and are dropped with them.
    fTable = std::make_unique<TWordTypeTable>(UnitBytes(), static_cast<int32_t>(byte_divisions.size()));
    fRenamed.clear();
    TGeneral_Tree::Clear();
}

void TWordlistTree::CacheSettings() {
    // Re-read for every chunk; without a holder only the exact-length flag and the division bounds
    // are filled.
    fCache = {};
    fCache.exact_length = GetExactWordLength();
    SetDivisionBounds();
    if (!WLH) return;
    const wordlist_settings_rec& s = WLH->CountingWordlistSettings();
    fCache.tokenlimit = s.tokenlimit;
    fCache.min_len = s.minimumWordLength;
    fCache.max_len = s.maximumWordLength;
    fCache.omit_untagged = static_cast<bool>(s.omit_untagged);
    const textsett_rec32& t = WLH->CountingHolder().TextSettings();
    fCache.numbers_included = static_cast<bool>(t.numbers_included);
    fCache.list_tags_only = t.tag_treatment_computing == wltt_list_tags_only;
    fCache.index = WLH->IndexHandler() != nullptr;
    // True only for the single unbounded division the constructor adds when none are given; then
    // AddAToken skips the division lookup.
    fCache.one_division =
        byte_divisions.size() == 1 && byte_divisions[0] == std::numeric_limits<int64_t>::max();
    fCache.counts = &WLH->CountingWordlistCounts();
}

// ---- statistics ----

void TWordlistTree::AddToRunningStats(text_stats_rec& r, double x) {
    // Incremental mean plus a running sum of squared deviations, which std_dev accumulates
    // undivided. Example: from n 0, x 4 gives mean 4; x 6 then adds (6-4)²·1/2 = 2, giving mean 5
    // and n 2, and (4-5)² + (6-5)² = 2.
    const double n = r.n;
    const double mean = r.mean;
    r.std_dev = static_cast<float>(r.std_dev + (x - mean) * (x - mean) * n / (n + 1));
    r.mean = static_cast<float>((n * mean + x) / (n + 1));
    r.n = r.n + 1;
}

void TWordlistTree::AddSegmentLengthStats(int32_t c, int32_t k) {
    // Only positive lengths of segment kinds 1 to 4 are kept, in both this text's and the run's
    // statistics.
    if (c <= 0 || k < 1 || k > 4) return;
    AddToRunningStats(ftemp_stats.base.text_info[k], c);
    AddToRunningStats(fOverall_Stats.base.text_info[k], c);
}

void TWordlistTree::EndOfTypeTokenSegment() {
    // The sample is the number of distinct types met in the segment, since FoundMatch takes back
    // repeats.
    const double x = Clearables.valid_type_token_ratio_types;
    AddToRunningStats(ftemp_stats.base.type_token100, x);
    AddToRunningStats(fOverall_Stats.base.type_token100, x);
    Clearables.token_counter = 0;
    Clearables.valid_type_token_ratio_types = 0;
    // Tokens from here on belong to the next segment; FoundMatch compares a type's last-seen token
    // number with this mark.
    Clearables.run_ws_atTokenStart = WLH ? WLH->CountingWordlistCounts().full_token_count : 0;
}

void TWordlistTree::MarkerEvent(int32_t code, uint8_t& marks) {
    // Codes pair up per kind, even for a start and odd for an end: 14/15 give k 1, 16/17 give 2,
    // 18/19 give 3 and 20/21 give 4; code 17, for example, gives 3/2 + 1 = 2 with end true.
    if (code < 14 || code > 21) return;
    const int32_t k = (code - 14) / 2 + 1;
    const bool end = (code & 1) != 0;
    // Code 18 opens the heading before its start is handled, and 19 closes it only after its end
    // was measured, so k 1 segments inside headings are left out.
    if (code == 18) fInHeading = true;
    int32_t* wd = Clearables.wd_contagems;
    // wd[0] is the running count of counted tokens and wd[k] its value at kind k's last boundary;
    // 42 - 30, for example, gives a segment of 12.
    const int32_t length = wd[0] - wd[k];
    const bool sentence_in_heading = k == 1 && fInHeading;
    if (!end) {
        // A start also closes the previous segment, but only when the text has no end marker of
        // this kind (the code after it), so no segment is measured twice.
        if (Arr_OfTextMarkersFound[code + 1] == 0) {
            fYield.Step();
            if (!sentence_in_heading) AddSegmentLengthStats(length, k);
        }
    } else {
        if (code == 15) fYield.Step();
        if (!sentence_in_heading) AddSegmentLengthStats(length, k);
        // marks reaches the index handler with the token: 2 after a k 1 end, 4 after any other
        // end.
        marks |= k == 1 ? 2 : 4;
    }
    wd[k] = wd[0];
    if (code == 19) fInHeading = false;
}

// ---- tokenising ----

bool TWordlistTree::Processed_Buffer(void* buf, uint16_t* wchar_types, int32_t len_in_characters,
                                     int64_t start_of_buffer, bool is_Unicode, uint16_t kind_before) {
    // A UTF-16 chunk widens an 8-bit tree; an 8-bit chunk only settles a tree in state -1.
    if (is_Unicode && using_Unicode < 1)
        ConvertToUnicode(true);
    else if (!is_Unicode && using_Unicode == -1)
        ConvertToUnicode(false);
    // An 8-bit chunk counted into a UTF-16 tree needs a code page for Widen, taken once from the
    // locale.
    if (!is_Unicode && UnitBytes() == 2 && temp_codepage == 0) temp_codepage = LCIDToCodePage(fLCID);
    CacheSettings();
    fYield.Restart();
    if (buf && wchar_types && len_in_characters > 0) {
        if (is_Unicode)
            Tokenise(static_cast<char16_t*>(buf), wchar_types, len_in_characters, start_of_buffer, kind_before);
        else
            Tokenise(static_cast<uint8_t*>(buf), wchar_types, len_in_characters, start_of_buffer, kind_before);
    }
    // The result is always true; a cancelled chunk just stops Tokenise early, and the entry count
    // is refreshed either way.
    fOverall_Stats.base.entries = Count();
    return true;
}

template <class Unit>
void TWordlistTree::Tokenise(Unit* buf, uint16_t* kinds, int32_t len, int64_t start_of_buffer,
                             uint16_t kind_before) {
    const std::array<uint8_t, 65536>& cls = KindClasses();
    // A token that goes on from the unit before the chunk (a run of word
    // characters longer than a chunk) was counted with the chunk before.
    int32_t i = 0;
    // Example: with "hel" ending the previous chunk and "lo world" starting this one, "lo" is
    // skipped and counting starts at "world".
    if (cls[kind_before] & kcExtend)
        while (i < len && ((cls[kinds[i]] & kcExtend) || IsEntityRest(buf, kinds, i))) ++i;
    while (i < len) {
        uint8_t c = cls[kinds[i]];
        if (!(c & kcStart)) {
            if (c & kcMarker) {
                uint8_t none = 0;
                MarkerEvent(kinds[i] & 0x07FF, none);
            }
            ++i;
            continue;
        }
        const int32_t start = i;
        uint32_t acc = c;
        // Each token start is counted in wd[0]; CountToken takes it back for stop words, numbers
        // and tokens that are too short.
        ++Clearables.wd_contagems[0];
        bool scanned = false;
#if defined(__SSE2__)
        // The token's end eight kinds at a time, when it ends before the
        // chunk's last eight and not at a removed character (an entity's rest
        // may go on with the word): the loop below does the rest.
        uint32_t special = 0;
        // Only whole blocks of eight inside the chunk are loaded; a token that reaches the last
        // partial block leaves scanned false and is rescanned by the scalar loop from start + 1.
        for (int32_t j = start + 1; j + 8 <= len; j += 8) {
            const TKindMasks m = KindMasks8(kinds + j);
            const uint32_t ends = ~m.extend & 0xFFu;
            if (ends == 0) {
                // These bits only tell whether exact classes are needed, because acc is read later
                // only for kcDigit, kcKept and kcRemoved.
                special |= m.digit_or_kept;
                continue;
            }
            const int32_t k = __builtin_ctz(ends);
            special |= m.digit_or_kept & ((1u << k) - 1);
            const uint8_t after = cls[kinds[j + k]];
            // A removed unit may be an entity's rest that continues the word, which only the
            // scalar loop checks.
            if (after & kcRemoved) break;
            i = j + k;
            c = after;
            if (special)
                for (int32_t x = start + 1; x < i; ++x) acc |= cls[kinds[x]];
            scanned = true;
            break;
        }
#endif
        if (!scanned) {
            for (i = start + 1; i < len; ++i) {
                c = cls[kinds[i]];
                if (!(c & kcExtend)) {
                    // The rest of an entity is taken out of the word; markup ends it.
                    if (IsEntityRest(buf, kinds, i)) {
                        acc |= kcRemoved;
                        continue;
                    }
                    break;
                }
                acc |= c;
            }
        }
        const int32_t token_len = i - start;
        // A tag that ends the token is passed over: the end flags come from
        // what follows it ("said<vbd>." ends at its full stop), and a word
        // that follows it starts the next token.
        if (c & kcRemoved) {
            while (i < len && (cls[kinds[i]] & kcRemoved)) ++i;
            c = i < len ? cls[kinds[i]] : 0;
        }
        uint8_t marks = 0;
        if (i < len) {
            if (c & kcMarker)
                MarkerEvent(kinds[i] & 0x07FF, marks);
            else if (c & kcPunct)
                marks = 1;
        }
        // A character that starts a token is left for the next pass, so a word right after a
        // skipped tag keeps its first character.
        if (i < len && !(c & kcStart)) ++i;  // the character that ends the token is consumed
        if (!CountToken(buf, kinds, len, start, token_len, acc, marks, start_of_buffer)) return;
    }
}

int64_t TWordlistTree::TokenBytePosition(int32_t i, int64_t start_of_buffer, int32_t unit) const {
    // During a chunk the reader set as PositionSource maps the index to a source byte position;
    // otherwise it is estimated, e.g. start 1,000, index 5 and 2-byte units give 1,010.
    if (PositionSource) return PositionSource->SourceBytePosition(i);
    return start_of_buffer + static_cast<int64_t>(i) * unit;
}

void TWordlistTree::SetDivisionBounds() {
    const auto c = static_cast<size_t>(fDivisionCursor);
    if (c >= byte_divisions.size()) {
        fDivisionLow = fDivisionHigh = 0;
        return;
    }
    // Division c covers positions from bound c-1 (the lowest int64 for c 0) up to, but not
    // including, bound c.
    fDivisionLow = c == 0 ? std::numeric_limits<int64_t>::min() : byte_divisions[c - 1];
    fDivisionHigh = byte_divisions[c];
    fDivisionAnswer = fDivisionCursor;
}

int32_t TWordlistTree::SearchedDivisionOf(int64_t position) {
    // Example with bounds {100, 200}: 99 gives division 0, 100 and 150 give 1, and 200 or more
    // give kNoDivision.
    const auto it = std::upper_bound(byte_divisions.begin(), byte_divisions.end(), position);
    if (it == byte_divisions.end()) {
        // Past the last division, which the cursor keeps.
        fDivisionLow = byte_divisions.empty() ? std::numeric_limits<int64_t>::min() : byte_divisions.back();
        fDivisionHigh = std::numeric_limits<int64_t>::max();
        fDivisionAnswer = kNoDivision;
        return kNoDivision;
    }
    fDivisionCursor = static_cast<int32_t>(it - byte_divisions.begin());
    SetDivisionBounds();
    return fDivisionCursor;
}

template <class Unit>
bool TWordlistTree::CountToken(Unit* buf, uint16_t* kinds, int32_t len, int32_t start, int32_t token_len, uint32_t acc,
                               uint8_t marks, int64_t start_of_buffer) {
    if (panic_mode >= panic_stop_asap) return false;
    Unit* t = buf + start;
    int32_t kept = 0;
    // Compaction writes into the chunk's own buffer, dropping removed units and counting kept
    // ones; L is then the length without tag characters.
    if (acc & (kcKept | kcRemoved)) {
        // Removed characters (an entity's rest) leave the token; kept tag
        // characters are counted.
        const std::array<uint8_t, 65536>& cls = KindClasses();
        int32_t out = 0;
        for (int32_t j = 0; j < token_len; ++j) {
            const uint8_t c = cls[kinds[start + j]];
            if (c & kcRemoved) continue;
            if (c & kcKept) ++kept;
            t[out++] = t[j];
        }
        token_len = out;
    }
    const int32_t L = token_len - kept;

    // The leading tag: "<" at the token's start up to the first ">".
    TUnitSpan tag;
    int32_t word_start = 0;
    // Example: a 7-unit token with 4 kept units that starts with '<' and has '>' as its fourth
    // unit gives a 4-unit tag and a 3-unit word; with no '>' there is no tag.
    if (kept > 0 && t[0] == Unit('<')) {
        for (int32_t j = 1; j < token_len; ++j) {
            if (t[j] == Unit('>')) {
                tag = {t, static_cast<uint32_t>(j + 1)};
                word_start = j + 1;
                break;
            }
        }
    }
    const int32_t word_len = std::min(L, token_len - word_start);
    TUnitSpan word{t + word_start, static_cast<uint32_t>(std::max(word_len, 0))};

    wordlist_counts_rec& counts = *fCache.counts;
    int32_t* wd = Clearables.wd_contagems;
    // Counted before the stop-word test; a stop word keeps this count but is taken back from
    // wd[0], so segment lengths skip it while run token numbers do not.
    ++counts.full_token_count;

    if (fcontinuous_stoplist_processing) {
        fScratch.assign(reinterpret_cast<const uint8_t*>(word.p),
                        reinterpret_cast<const uint8_t*>(word.p) + word.units * sizeof(Unit));
        // A zero unit of the token's width terminates the copy for FoundInTheList.
        fScratch.resize(fScratch.size() + sizeof(Unit), 0);
        if (FoundInTheList(tt_wordlist, fScratch.data(), sizeof(Unit) == 2, as_stop) != nullptr) {
            --wd[0];
            return true;
        }
    }

    // The test is ==, so a limit of 0 never ends a segment; with 100, every hundredth token
    // reaching this line ends one.
    if (++Clearables.token_counter == fCache.tokenlimit) EndOfTypeTokenSegment();

    bool taken_off = false;
    static constexpr Unit kHash[1] = {Unit('#')};
    // Numbers count as the single type '#' and leave the segment counts; the original length L
    // still decides the length tests below.
    if ((acc & kcDigit) && !fCache.numbers_included) {
        --wd[0];
        ++Clearables.numbers_removed_count;
        word = {kHash, 1};
        taken_off = true;
    } else if (fCache.max_len > 0 && L > fCache.max_len && !fCache.exact_length &&
               static_cast<int32_t>(word.units) >= fCache.max_len) {
        // The cut keeps max_len - 1 units plus '+': with max_len 5, "elephant" becomes "elep+",
        // held in fScratch.
        const uint32_t keep = static_cast<uint32_t>(fCache.max_len - 1);
        fScratch.resize((keep + 1) * sizeof(Unit));
        auto* s = reinterpret_cast<Unit*>(fScratch.data());
        std::copy_n(static_cast<const Unit*>(word.p), keep, s);
        s[keep] = Unit('+');
        word = {s, keep + 1};
    }

    // A short token is taken back from both counts, from wd[0] only if the number branch had not
    // done so already.
    if (L < fCache.min_len) {
        if (!taken_off) --wd[0];
        --counts.full_token_count;
        return true;
    }
    if (L <= kLongestCountedLength) ++ftemp_stats.base.word_lengths[L];
    if (tag.units) has_affixes = true;
    // Untagged words are left out only after the length histogram, which still counts them.
    if (fCache.omit_untagged && tag.units == 0) return true;

    // An 8-bit chunk counted into a UTF-16 tree.
    if (sizeof(Unit) == 1 && UnitBytes() == 2) [[unlikely]] {
        Widen(temp_codepage, word, fWideWord);
        Widen(temp_codepage, tag, fWideTag);
        word = {fWideWord.data(), static_cast<uint32_t>(fWideWord.size())};
        tag = {fWideTag.data(), static_cast<uint32_t>(fWideTag.size())};
    }

    // With one unbounded division no position is needed unless an index takes it.
    const int64_t position = fCache.index || !fCache.one_division
                                 ? TokenBytePosition(start, start_of_buffer, sizeof(Unit))
                                 : 0;
    if (fCache.index) {
        WLH->IndexHandler()->HandleAWord(Clearables.valid_type_token_ratio_types, word, tag, marks,
                                         counts.full_token_count, position, fOverall_Stats.base.filenum,
                                         UnitBytes() == 2);
    } else if (fCache.list_tags_only) {
        AddAToken(tag, {}, file_bytes_done + position);
    } else {
        // A word still in the chunk with 16 bytes of it after its start.
        const auto from = reinterpret_cast<uintptr_t>(buf);
        const auto end = reinterpret_cast<uintptr_t>(buf + len);
        const auto at = reinterpret_cast<uintptr_t>(word.p);
        // The differences are in bytes; words held in fScratch, fWideWord or the static '#' lie
        // outside the chunk and give false.
        const bool readable16 = at >= from && at < end && end - at >= 16;
        AddAToken(word, tag, file_bytes_done + position, readable16);
    }
    fYield.Step();
    return true;
}

void TWordlistTree::AddAToken(TUnitSpan word, TUnitSpan prefix, int64_t position, bool readable16) {
    const int32_t division = fCache.one_division ? 0 : DivisionOf(position);
    fCurrentDivision = division;
    // division_num is one byte, so kNoDivision (-1) and divisions of 255 or more are stored as
    // 255.
    Clearables.division_num = division >= 0 && division < 255 ? static_cast<uint8_t>(division) : 255;
    // Each token counts as a new type of the segment here; FoundMatch takes it back for a repeat
    // within the segment.
    ++Clearables.valid_type_token_ratio_types;
    const TWordTypeTable::TKey key = fTable->KeyOf(word, prefix, readable16);
    int32_t node = fTable->Find(word, prefix, key);
    if (node >= 0) {
        FoundMatch(fTable->Node(node), fCache.counts->full_token_count);
        return;
    }
    node = fTable->Add(word, prefix, key);
    Wordlist_tree_rec& n = fTable->Node(node);
    n.f = 1;
    n.n_files = 1;
    n.file_number = Clearables.file_number;
    n.run_w = fCache.counts->full_token_count;
    // A position past the last division adds to f but to no division.
    if (division >= 0 && division < n.division_count) n.division_freqs[division] = 1;
    ++Clearables.this_files_entries;
    counter = fTable->LiveCount();
}

void TWordlistTree::FoundMatch(Wordlist_tree_rec& n, int32_t run_tokens) {
    ++n.f;
    if (fCurrentDivision >= 0 && fCurrentDivision < n.division_count) ++n.division_freqs[fCurrentDivision];
    // On the first occurrence in this text, the type gains a text and the text gains a type.
    // Otherwise, with the segment started at run token 100, a type last seen at 120 takes back its
    // type count and one last seen at 90 keeps it.
    if (n.file_number < Clearables.file_number) [[unlikely]] {
        ++Clearables.this_files_entries;
        ++n.n_files;
        n.file_number = Clearables.file_number;
    } else {
        // Seen before in this segment: no new type in it. Without a branch,
        // which would wait for the node to be read.
        Clearables.valid_type_token_ratio_types -= static_cast<int32_t>(n.run_w > Clearables.run_ws_atTokenStart);
    }
    n.run_w = run_tokens;
}

void TWordlistTree::Do_Found_Match(anything_ptr& item) {
    if (item && item->this_ && WLH)
        FoundMatch(*static_cast<Wordlist_tree_rec*>(item->this_), WLH->CountingWordlistCounts().full_token_count);
}

// ---- the walk ----

void TWordlistTree::Traverse() {
    fRenamed.clear();
    const std::vector<int32_t> order = fTable->OrdinalOrder();
    const TDo_Something event = DoInOrderFunction;
    going = 0;
    for (const int32_t i : order) {
        ++going;
        anything a;
        // The item wraps a record on the stack, so the pointer given to the event is valid only
        // during that call.
        a.this_ = &fTable->Node(i);
        anything_ptr p = &a;
        if (event) event(p);
    }
    // Renamed words become rows only after every other type has its row, so merges can find those
    // rows.
    MergeRenamed();
    counter = fTable->LiveCount();
}

void TWordlistTree::Do_Deleting(anything_ptr& item) {
    if (!item || !item->this_) return;
    const auto* n = static_cast<Wordlist_tree_rec*>(item->this_);
    // The index comes from the record's distance to node 0, and the range check ignores any record
    // outside the table.
    const int32_t index = static_cast<int32_t>(n - &fTable->Node(0));
    if (index >= 0 && index < fTable->NodeCount()) fTable->Retire(index);
    item->this_ = nullptr;
    counter = fTable->LiveCount();
}

void TWordlistTree::Do_In_Order(anything_ptr& item) {
    if (!item || !item->this_ || !WLH) return;
    auto& n = *static_cast<Wordlist_tree_rec*>(item->this_);
    if (n.deleted) return;
    const wordlist_settings_rec& s = WLH->CountingWordlistSettings();
    // A maximum of 0 or less means no limit; with minimum frequency 2 and maximum 0, f 1 is
    // deleted and f 1,000 kept.
    const int32_t max_f = s.maximumWordFrequency > 0 ? s.maximumWordFrequency : INT32_MAX;
    const int32_t max_texts_setting = WLH->CountingHolder().TextSettings().max_texts;
    const int32_t max_t = max_texts_setting > 0 ? max_texts_setting : INT32_MAX;
    if (n.f < s.minimumWordFrequency || n.f > max_f || n.n_files < s.min_texts || n.n_files > max_t) {
        Do_Deleting(item);
        return;
    }
    if (canUserFilter && fHook) {
        const void* answer = nullptr;
        try {
            // The hook gets -1 for any nonzero width state and 0 for 8-bit; a hook that throws
            // counts as rejecting the word.
            answer = fHook(n.w, fLCID, using_Unicode != 0 ? -1 : 0);
        } catch (...) {
            answer = nullptr;
        }
        if (!answer) {
            Do_Deleting(item);
            return;
        }
        const bool unicode = using_Unicode == 1;
        // Byte lengths are compared before memcmp, so replies of another length are treated as
        // renames without reading past either string.
        const size_t bytes = ModeLength(answer, unicode) * (unicode ? 2 : 1);
        const bool same = bytes == n.w_units * (unicode ? 2u : 1u) && std::memcmp(answer, n.w, bytes) == 0;
        // A changed word is queued with its node index and a copy of the reply's bytes and gets no
        // row yet; in state -1 the tree keeps its own word and makes the row below.
        if (using_Unicode != -1 && !same) {
            const auto* a = static_cast<const uint8_t*>(answer);
            fRenamed.push_back({static_cast<int32_t>(&n - &fTable->Node(0)), std::vector<uint8_t>(a, a + bytes)});
            return;
        }
    }
    MakeRow(n, {n.w, n.w_units});
}

void TWordlistTree::MakeRow(const Wordlist_tree_rec& n, TUnitSpan word) {
    TCVWordList* list = WLH->MainWordList();
    if (!list) return;
    const size_t u = static_cast<size_t>(UnitBytes());
    TEntryStringArena& arena = list->EntryStrings();
    auto copy = [&](TUnitSpan s) -> TEntryString {
        // Each string goes into the list's arena followed by one zero unit of the tree's width;
        // the suffix is always empty, so only its terminator is written.
        void* p = arena.AllocateForOverwrite((s.units + 1) * u);
        if (s.units) std::memcpy(p, s.p, s.units * u);
        std::memset(static_cast<uint8_t*>(p) + s.units * u, 0, u);
        return p;
    };
    TWordlist_entry_rec d;
    d.n_files = n.n_files;
    d.f = n.f;
    d.dispersion = static_cast<float>(
        DispersionValue(std::span<const int32_t>(n.division_freqs, static_cast<size_t>(n.division_count))));
    d.w = copy(word);
    d.prefix_or_tag = copy({n.prefixo_or_tag, n.prefix_units});
    d.suffix = copy({n.suffixo, 0});
    WidenCloudRange(*list, n.f);
    list->AddWordlistEntry(d);
}

// Words the hook renamed: added to the row without affixes that the list's
// own word equality finds for them (the comparison of its Find_Word, with
// case ignored in a case-insensitive run), whatever the order they came in;
// else a row of their own. The rows are put in the order of that comparison
// once, so each renamed word is found by a binary search.
void TWordlistTree::MergeRenamed() {
    if (fRenamed.empty() || !WLH) return;
    TCVWordList* list = WLH->MainWordList();
    if (!list) return;
    TDefaultSortScope equality(wordlist_is_case_sensitive);
    const size_t u = static_cast<size_t>(UnitBytes());
    const bool unicode = u == 2;
    auto compare = [list](const void* a, const void* b) { return list->comparefunct(list->fLCID, a, b); };
    auto word_of = [list](int32_t r) -> const void* { return list->Entry(r)->data.w; };
    // Only rows with empty prefix and suffix can take a renamed word.
    auto plain = [&](const TWordlistEntry* e) {
        return ModeLength(OrEmptyString(e->data.prefix_or_tag), unicode) == 0 &&
               ModeLength(OrEmptyString(e->data.suffix), unicode) == 0;
    };
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < list->Count(); ++r) {
        const TWordlistEntry* e = list->Entry(r);
        if (e && e->data.w && plain(e)) rows.push_back(r);
    }
    // The stable sort keeps equal words in list order, so lower_bound finds the earliest such row.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int32_t a, int32_t b) { return compare(word_of(a), word_of(b)) < 0; });
    std::vector<uint8_t> word;
    for (const TRenamed& ren : fRenamed) {
        const Wordlist_tree_rec& n = fTable->Node(ren.node);
        word.assign(ren.word.begin(), ren.word.end());
        word.resize(word.size() + u, 0);  // zero-terminated for the comparison
        const auto at = std::lower_bound(rows.begin(), rows.end(), word.data(),
                                         [&](int32_t r, const void* w) { return compare(word_of(r), w) < 0; });
        // A match adds only the frequency; the row keeps its text count and dispersion.
        if (at != rows.end() && compare(word_of(*at), word.data()) == 0) {
            TWordlistEntry* e = list->Entry(*at);
            e->data.f += n.f;
            WidenCloudRange(*list, e->data.f);
            continue;
        }
        MakeRow(n, {ren.word.data(), static_cast<uint32_t>(ren.word.size() / u)});
        // MakeRow appends, so the new row is the last; only a row without a prefix joins the
        // sorted rows, inserted at its lower_bound place so that a later identical rename merges
        // into it.
        if (n.prefix_units == 0) rows.insert(at, list->Count() - 1);
    }
    fRenamed.clear();
}

}  // namespace cv
