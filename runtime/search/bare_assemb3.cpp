// The buffer search kernel. One pass over the text; the only calls are the
// section procedures; nothing is allocated. Then the in-place unit removal
// and replacement routines.
#include "runtime/search/bare_assemb3.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "runtime/identity/wdef_mini.h"
#include "runtime/search/search_parsing.h"
#include "runtime/strings/bare_assemb.h"

namespace cv {

void DoNothingAtTextSectionEnd(int32_t, int32_t) {}

THandleTextSectionProc HandleSentenceEndProc = DoNothingAtTextSectionEnd;
THandleTextSectionProc HandleParagraphEndProc = DoNothingAtTextSectionEnd;
THandleTextSectionProc HandleHeadingEndProc = DoNothingAtTextSectionEnd;
THandleTextSectionProc HandleSectionEndProc = DoNothingAtTextSectionEnd;

void ResetTextSectionProcs() {
    HandleSentenceEndProc = DoNothingAtTextSectionEnd;
    HandleParagraphEndProc = DoNothingAtTextSectionEnd;
    HandleHeadingEndProc = DoNothingAtTextSectionEnd;
    HandleSectionEndProc = DoNothingAtTextSectionEnd;
}

namespace {

constexpr uint16_t kWordMask = 0x0104;      // alpha or digit
constexpr uint16_t kSepMask = 0x0068;       // space, control, blank
constexpr uint16_t kLooseSepMask = 0x0078;  // separator or punctuation
constexpr uint16_t kDigit = 0x0004;
constexpr uint16_t kPunct = 0x0010;
constexpr uint16_t kAlpha = 0x0100;
constexpr uint16_t kOneCharMask = 0x0114;   // alpha, digit or punctuation
constexpr uint16_t kFormat = kKindFormat;

// The class bits of a kind: none for tag and marker kinds.
inline uint16_t Cls(uint16_t k) { return (k & (kKindTag | kKindMarker)) != 0 ? 0 : k; }
inline bool IsMarker(uint16_t k) { return (k & kKindMarker) != 0; }
inline bool IsTag(uint16_t k) { return (k & (kKindTag | kKindMarker)) == kKindTag; }
inline bool IsSep(uint16_t k) { return (Cls(k) & kSepMask) != 0; }
inline bool IsLooseSep(uint16_t k) { return (Cls(k) & kLooseSepMask) != 0; }
inline bool IsWordUnit(uint16_t k) { return (Cls(k) & kWordMask) != 0; }
// A separator or a marker: what a word that follows it starts after.
inline bool IsWordBound(uint16_t k) { return IsSep(k) || IsMarker(k); }
inline bool IsDigit(uint16_t k) { return (Cls(k) & kDigit) != 0; }
inline bool IsOpenEnd(uint16_t k) { return IsWordUnit(k) || k == kFormat; }
inline bool IsPunctuationOnly(uint16_t k) { return (Cls(k) & kPunct) != 0 && !IsWordUnit(k); }

// A sentence end found by the reader (kind 0x880F, on its full stop) starts
// no word. One that stands where a word would start (after a bound or at the
// kind array's first entry, tag text and format characters between or not)
// bounds the word after it as white space does, so that a run of stops after
// a blank counts as the word it is where no end is found. One glued to the
// word before it ("said.") stays punctuation of that word: the units right
// after it that are punctuation, tag text taken out, format characters or
// combining marks start no word, and the first unit after them that is no
// bound starts one, as after the stop alone ("said.\")Then" is two words,
// as "said.Then" is).
//
// The kind of a combining mark, and of a letter of no case: which of the
// two a unit is only its text tells (an 8-bit text's marks are taken for
// letters).
constexpr uint16_t kKindMarkOrUncasedLetter = 0x0300;

template <class Unit>
bool IsCombiningMark(const Unit* text, int64_t u, int64_t count) {
    if constexpr (sizeof(Unit) == 1) {
        return false;
    } else {
        if (text == nullptr || u < 0 || u >= count) return false;
        UChar32 c = text[u];
        if (U16_IS_LEAD(c) && u + 1 < count && U16_IS_TRAIL(text[u + 1]))
            c = U16_GET_SUPPLEMENTARY(c, text[u + 1]);
        else if (U16_IS_TRAIL(c) && u > 0 && U16_IS_LEAD(text[u - 1]))
            c = U16_GET_SUPPLEMENTARY(text[u - 1], c);
        return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    }
}

// Whether the found end at unit e is glued to the word before it: no word
// would start at it, tag text taken out and format characters before it
// looked through; kind(j) gives the kind of unit j, for j from first on.
// One at the first entry is glued when that entry lies before the units
// handed over (the kind before a chunk, which a reader gives a found end
// only for one glued to a word, or for what stays in its word), and is not
// when it is the text's first unit.
template <class KindOf>
bool GluedEndAt(int64_t e, int64_t first, KindOf&& kind) {
    if (e == first) return e < 0;
    bool format = false;
    int64_t j = e - 1;
    for (; j >= first && IsLookedThroughKind(kind(j)); --j) format = format || kind(j) == kKindFormat;
    if (j < first) return format;
    return format || !IsWordBound(kind(j));
}

// Whether a unit of kind k stays in the word of a glued found end before it;
// mark: whether the unit is a combining mark (asked only of kind 0x0300).
template <class Mark>
bool StaysInGluedEnd(uint16_t k, Mark&& mark) {
    return IsPunctuationOnly(k) || IsLookedThroughKind(k) || (k == kKindMarkOrUncasedLetter && mark());
}

// Whether unit j is a found end glued to the word before it, or stays in the
// word of one before it; kind(j) and mark(j) as above, for j from first on.
template <class KindOf, class Mark>
bool InGluedEndAt(int64_t j, int64_t first, KindOf&& kind, Mark&& mark) {
    for (; j >= first; --j) {
        if (kind(j) == kKindAutoSentenceEnd) return GluedEndAt(j, first, kind);
        if (!StaysInGluedEnd(kind(j), [&] { return mark(j); })) return false;
    }
    return false;
}

// The case forms of word unit wi that CaseEqual compares text with: the
// lower copy's unit and, unless case sensitive, the upper and title copies'
// units at the same index.
struct UnitForms {
    char16_t form[3];
    bool Has(char16_t t) const { return t == form[0] || t == form[1] || t == form[2]; }
};

inline UnitForms FormsOf(const TKernelWord& word, const TKernelOptions& options, size_t wi) {
    const char16_t w = word.lower[wi];
    const bool other_cases = !options.case_sensitive;
    return {{w, other_cases && wi < word.upper.size() ? word.upper[wi] : w,
             other_cases && wi < word.title.size() ? word.title[wi] : w}};
}

#if defined(__SSE2__)
// Blocks of 16 units: the text compared with the word's forms and the kinds
// classified lane by lane, each answer turned into a 16-bit mask, one bit
// per unit.
constexpr int32_t kBlock = 16;

inline __m128i LoadBlock(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Splat16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline uint32_t Mask16(__m128i lo, __m128i hi) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}

// 0xFFFF in the lanes whose kind has one of the class bits of `mask` (never
// a tag or marker kind).
inline __m128i ClassLanes(__m128i k, __m128i mask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i no_class = _mm_cmpeq_epi16(_mm_and_si128(k, mask), zero);
    const __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(k, Splat16(kKindTag | kKindMarker)), zero);
    return _mm_andnot_si128(no_class, plain);
}
inline __m128i ClassLanes(__m128i k, uint16_t mask) { return ClassLanes(k, Splat16(mask)); }

// 0xFFFF in lane j for each bit j set of an 8-bit mask.
inline __m128i LanesOf8(uint32_t m) {
    const __m128i bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm_cmpeq_epi16(_mm_and_si128(Splat16(static_cast<uint16_t>(m)), bits), bits);
}

// 0xFFFF in the lanes whose kind is tag text (tag bit, no marker bit).
inline __m128i TagLanes(__m128i k) {
    return _mm_cmpeq_epi16(_mm_and_si128(k, Splat16(kKindTag | kKindMarker)), Splat16(kKindTag));
}

// 0xFFFF in the lanes whose kind is punctuation and no word unit.
inline __m128i PunctuationOnlyLanes(__m128i k) {
    return _mm_andnot_si128(ClassLanes(k, kWordMask), ClassLanes(k, kPunct));
}

// The lanes of a block that are found sentence ends.
inline uint32_t FoundEndLanes(__m128i k_lo, __m128i k_hi) {
    const __m128i found = Splat16(kKindAutoSentenceEnd);
    return Mask16(_mm_cmpeq_epi16(k_lo, found), _mm_cmpeq_epi16(k_hi, found));
}

// The word starts of a block whose starts were taken with every found end
// for a bound, once the units after found ends glued to a word are looked
// at one by one; kinds: the block's; glued: the unit before the block stays
// in the word of such an end; ends: the block's found-end lanes; glued_end(l)
// whether the end at lane l is glued, mark(l) whether the unit at lane l is
// a combining mark. Answers whether the block's last unit stays in such a
// word.
template <class GluedEnd, class Mark>
bool StartsAfterGluedEnds(const uint16_t* kinds, uint32_t ends, bool glued, uint32_t& starts,
                          GluedEnd&& glued_end, Mark&& mark) {
    // The unit before lane l is a found end, taken for a bound: a start at l
    // of a unit that stays in a glued end's word is taken back (one after
    // tag text, a word unit after markup, starts a word as it does anyway).
    bool after_end = glued && kinds[-1] == kKindAutoSentenceEnd;
    for (int l = glued ? 0 : std::countr_zero(ends); l < kBlock; ++l) {
        const uint16_t k = kinds[l];
        if (k == kKindAutoSentenceEnd) {
            glued = glued_end(l);
            after_end = true;
            continue;
        }
        if (!glued) {
            const uint32_t later = ends >> l;
            if (later == 0) break;
            l += std::countr_zero(later) - 1;
            after_end = false;
            continue;
        }
        if (StaysInGluedEnd(k, [&] { return mark(l); })) {
            if (after_end) starts &= ~(1u << l);
            after_end = false;
            continue;
        }
        glued = false;
        after_end = false;
        if (!IsWordBound(k) && k != kKindTag) starts |= 1u << l;
    }
    return glued;
}

// The number of bits set in a 16-bit mask (no popcnt instruction is assumed).
inline int32_t Count16(uint32_t m) {
    m = m - ((m >> 1) & 0x5555u);
    m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
    m = (m + (m >> 4)) & 0x0F0Fu;
    return static_cast<int32_t>((m + (m >> 8)) & 0x1Fu);
}

// Counts of word starts, eight lanes of 16 bits, from lanes of 0xFFFF
// (that is, -1) for each start; added up before a lane could overflow.
class WordStartLanes {
public:
    void Add(__m128i a, __m128i b) {
        sums_ = _mm_sub_epi16(_mm_sub_epi16(sums_, a), b);
        ++blocks_;
    }
    bool Full() const { return blocks_ == kMaxBlocks; }
    int32_t Total() const {
        // a lane gains at most 2 a block: no lane reaches 2^15
        const __m128i pairs = _mm_madd_epi16(sums_, _mm_set1_epi16(1));
        const __m128i two = _mm_add_epi32(pairs, _mm_srli_si128(pairs, 8));
        return _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_srli_si128(two, 4)));
    }
    int32_t Take() {
        const int32_t total = Total();
        *this = WordStartLanes();
        return total;
    }

private:
    static constexpr int32_t kMaxBlocks = 16000;
    __m128i sums_ = _mm_setzero_si128();
    int32_t blocks_ = 0;
};

// The forms of a word unit as lanes of the text's width. In an 8-bit text a
// form above 255 is cut to its low byte: that can only keep more units as
// candidates, and the match compares whole units.
template <class Unit>
class FormLanes {
public:
    FormLanes() = default;
    explicit FormLanes(const UnitForms& forms) {
        Unit f[3];
        for (int v = 0; v < 3; ++v) {
            f[v] = static_cast<Unit>(forms.form[v]);
            lanes_[v] = Splat(f[v]);
        }
        // One form, or two that differ in the 0x20 bit alone (the case
        // pairs of ASCII and Latin-1): one comparison with that bit set.
        const Unit other = f[1] != f[0] ? f[1] : f[2];
        const bool one = f[1] == f[0] && f[2] == f[0];
        const bool pair = (f[0] ^ other) == 0x20 && (f[2] == f[0] || f[2] == other);
        folds_ = one || pair;
        folded_unit_ = pair ? static_cast<Unit>(f[0] | 0x20) : f[0];
        fold_ = Splat(pair ? Unit(0x20) : Unit(0));
        folded_ = Splat(folded_unit_);
    }
    // The form compared when the forms fold.
    Unit FoldedUnit() const { return folded_unit_; }
    // The units among the 16 at p equal to a form.
    uint32_t Matches(const Unit* p) const {
        if constexpr (sizeof(Unit) == 1) {
            return static_cast<uint32_t>(_mm_movemask_epi8(Eq(LoadBlock(p))));
        } else {
            return Mask16(Eq(LoadBlock(p)), Eq(LoadBlock(p + 8)));
        }
    }
    // Whether FoldedMatches answers what Matches does.
    bool Folds() const { return folds_; }
    uint32_t FoldedMatches(const Unit* p) const {
        if constexpr (sizeof(Unit) == 1) {
            return static_cast<uint32_t>(_mm_movemask_epi8(FoldedEq(LoadBlock(p))));
        } else {
            return Mask16(FoldedEq(LoadBlock(p)), FoldedEq(LoadBlock(p + 8)));
        }
    }

private:
    static __m128i EqLanes(__m128i a, __m128i b) {
        if constexpr (sizeof(Unit) == 1) {
            return _mm_cmpeq_epi8(a, b);
        } else {
            return _mm_cmpeq_epi16(a, b);
        }
    }
    __m128i Eq(__m128i t) const {
        return _mm_or_si128(_mm_or_si128(EqLanes(t, lanes_[0]), EqLanes(t, lanes_[1])),
                            EqLanes(t, lanes_[2]));
    }
    __m128i FoldedEq(__m128i t) const { return EqLanes(_mm_or_si128(t, fold_), folded_); }
    static __m128i Splat(Unit u) {
        if constexpr (sizeof(Unit) == 1) {
            return _mm_set1_epi8(static_cast<char>(u));
        } else {
            return Splat16(u);
        }
    }

    __m128i lanes_[3] = {};
    bool folds_ = false;
    Unit folded_unit_ = 0;
    __m128i fold_ = {}, folded_ = {};  // the bit set in a text unit, and the form with it
};
#endif

// What a unit needs to start a hit, tested before the full match is tried,
// for a word whose first unit is plain (above the space) or the number
// wildcard: it is a form of the first word unit, or, for the number wildcard,
// of digit kind; for each further unit of the word's plain prefix, the text
// unit as far on is one of its forms, unless tag text lies between (which the
// match passes over); when left bounded, the unit before it is no word unit;
// when the word is that prefix alone and right bounded, and no tag text lies
// between, the unit after the prefix is no word unit.
// A unit that fails any of these can only be scanned. Other words are tried
// at every unit.
inline constexpr int kPrefixUnits = 4;  // the most units of the prefix looked at

template <class Unit>
struct HitStartFilter {
    HitStartFilter(const TKernelWord& word, int32_t word_length, const TKernelOptions& options)
        : left_bounded(options.left_bounded) {
        while (prefix < kPrefixUnits && prefix < word_length && word.lower[prefix] > 32) {
            forms[prefix] = FormsOf(word, options, static_cast<size_t>(prefix));
            ++prefix;
        }
        if (prefix == 0 && word_length > 0 && word.lower[0] == kNumberCode) {
            forms[0] = FormsOf(word, options, 0);
            first_class = kDigit;
        }
        filtered = prefix > 0 || first_class != 0;
        right_bounded_word = options.right_bounded && prefix > 0 && prefix == word_length;
        whole_word = prefix > 0 && prefix == word_length;
        if constexpr (sizeof(Unit) == 1) {
            for (int u = 0; u < prefix; ++u)
                for (const char16_t f : forms[u].form) whole_word = whole_word && f <= 0xFF;
        }
#if defined(__SSE2__)
        for (int u = 0; u < std::max(prefix, 1); ++u) lanes[u] = FormLanes<Unit>(forms[u]);
        first_class_lanes = Splat16(first_class);
#endif
    }

    int prefix = 0;  // plain units at the word's start, up to kPrefixUnits
    uint16_t first_class = 0;  // class bits that also let a unit start a hit
    bool filtered = false;     // whether the filter applies at all
    bool left_bounded;
    // The whole word is its plain prefix and right bounded: without tag text
    // inside, a hit ends right after the prefix, where no word unit may follow.
    bool right_bounded_word = false;
    // The whole word is its plain prefix, and the lanes compare whole units
    // (in 8-bit text: no form above 255): a candidate the block pass found
    // with no tag text after its first unit is the word itself.
    bool whole_word = false;
    UnitForms forms[kPrefixUnits] = {};
#if defined(__SSE2__)
    FormLanes<Unit> lanes[kPrefixUnits];
    __m128i first_class_lanes;  // first_class in every lane, made once
#endif
};

// Text units are numbered from the start of the text handed over; the
// statistics a call advances are bound to it for that call.
template <class Unit>
class Kernel {
public:
    Kernel(const Unit* text, int32_t count, const uint16_t* kinds, const uint16_t* kinds_first,
           const uint16_t* kinds_last, const TKernelWord& word, const TKernelOptions& options,
           const TSectionEndsExist& ends, const TKernelKindIndex* index)
        : text_(text),
          n_(count),
          kinds_(kinds),
          kinds_first_(kinds_first),
          word_(word),
          opt_(options),
          ends_(ends) {
        if (index != nullptr && index->Usable() && index->Covers(kinds, kinds_first, kinds_last, count))
            index_ = index;
        wlen_ = std::clamp<int64_t>(word.length, 0, static_cast<int64_t>(word.lower.size()));
        if (kinds == nullptr) {
            kinds_to_ = -1;
        } else {
            if (kinds_first != nullptr) kinds_from_ = kinds_first - kinds;
            if (kinds_last != nullptr) kinds_to_ = kinds_last - kinds;
        }
    }

    int32_t WordLength() const { return static_cast<int32_t>(wlen_); }
    int32_t Count() const { return n_; }

    void Bind(TSearchStatsRec& stats, bool& in_heading) {
        stats_ = &stats;
        in_heading_ = &in_heading;
    }

    // The kind of text unit i; 0 outside the kind array, on either side (a
    // position may lie past the array's last entry).
    uint16_t Kind(int64_t i) const { return i < kinds_from_ || i > kinds_to_ ? 0 : kinds_[i]; }
    bool KindsEnded(int64_t i) const { return i > kinds_to_; }

    // One text unit passed outside a candidate match.
    void Scan(int32_t i) {
        const uint16_t k = Kind(i);
        if (IsMarker(k)) {
            HandleMarker(k & kKindMarkerCodeMask);
        } else if (StartsAWord(i)) {
            AddWordStarts(1);
        }
    }

    // A word starts at a unit that is neither a separator, a marker nor tag
    // text taken out (kind 0x0800 alone), right after a separator or a
    // marker, or at the kind array's first entry (the text's first unit,
    // which nothing needs to precede); after a found sentence end glued to a
    // word, see StaysInGluedEnd. Tag text taken out and format characters
    // are looked through to the unit before them (StartsAfterLookedThrough).
    // Past the array a unit's kind is 0, as everywhere in the kernel;
    // without kinds no word starts.
    bool StartsAWord(int64_t i) const {
        if (i < kinds_from_ || kinds_to_ < kinds_from_) return false;
        const uint16_t k = Kind(i);
        if (IsWordBound(k) || k == kKindTag) return false;
        if (i == kinds_from_) return true;
        const uint16_t before = Kind(i - 1);
        if (before == kKindAutoSentenceEnd) return !GluedEnd(i - 1) || !StaysInGluedEndAt(i);
        if (IsWordBound(before)) return true;
        if (IsLookedThroughKind(before) && StartsAfterLookedThrough(i)) return true;
        // The first unit after what stays in a glued end's word.
        return StaysInGluedEnd(before, [] { return true; }) && !StaysInGluedEndAt(i) && InGluedEnd(i - 1);
    }

    // Unit i (no bound, no tag text taken out) right after tag text taken
    // out or a format character, as in the word list. When what precedes
    // them is a bound or nothing, a word starts there unless a format
    // character among them started it ("<p>\r\n<s> alpha" counts alpha
    // alone, and so does " &shy;<b>alpha" with its soft hyphen); a found end
    // glued to a word is no bound. Otherwise a word starts there when the
    // tag text holds markup and i is a word unit ("wo<x>rd" and
    // "one<b>&shy;two" are two words, "mat</i>," one; the rest of an entity
    // stays inside its word, "caf&eacute;s" one).
    bool StartsAfterLookedThrough(int64_t i) const {
        bool markup = false;
        bool format = false;
        int64_t j = i - 1;
        for (; j >= kinds_from_; --j) {
            const uint16_t k = Kind(j);
            if (k == kKindTag) {
                markup = markup || !EntityRestAt(j);
            } else if (k == kFormat) {
                format = true;
            } else {
                break;
            }
        }
        if (j < kinds_from_) return !format;
        if (IsWordBound(Kind(j)) && (Kind(j) != kKindAutoSentenceEnd || !GluedEnd(j))) return !format;
        return markup && IsWordUnit(Kind(i));
    }

    // Whether the found sentence end at unit e is glued to the word before
    // it: no word would start at it (see StaysInGluedEnd).
    bool GluedEnd(int64_t e) const {
        return GluedEndAt(e, kinds_from_, [this](int64_t j) { return Kind(j); });
    }
    bool StaysInGluedEndAt(int64_t u) const {
        return StaysInGluedEnd(Kind(u), [&] { return IsCombiningMark(text_, u, n_); });
    }
    // Whether unit j is a found end glued to a word, or stays in the word of
    // one before it. The last run of units looked at is kept, so that the
    // units of a long run are looked at once.
    bool InGluedEnd(int64_t j) const {
        int64_t u = j;
        bool in = false;
        for (; u >= kinds_from_; --u) {
            if (u >= run_from_ && u < run_to_) {
                in = run_in_;
                u = run_from_;
                break;
            }
            if (Kind(u) == kKindAutoSentenceEnd) {
                in = GluedEnd(u);
                break;
            }
            if (!StaysInGluedEndAt(u)) {
                ++u;  // the run begins after it
                break;
            }
        }
        if (u <= j) {
            run_from_ = std::max(u, kinds_from_);
            run_to_ = j + 1;
            run_in_ = in;
        }
        return in;
    }
    // Whether tag text taken out at unit i is the rest of a translated entity
    // (kTagRestUnit). Only units of the text are read: one before it is taken
    // for markup.
    bool EntityRestAt(int64_t i) const { return i >= 0 && i < n_ && text_[i] == Unit(kTagRestUnit); }

    // The units from i on that are passed without a side effect other than
    // word starts: those before the first candidate and before the first
    // marker, whole blocks at a time, their word starts counted together.
    // Answers the first unit not passed, to be scanned one by one. The last
    // block that held such a unit is kept: a pass from a unit inside it goes
    // on from that block's masks.
    int32_t PassQuietUnits(int32_t i, const HitStartFilter<Unit>& filter);

    void Finish() {
        for (int u = sentence_stats; u <= section_stats; ++u)
            stats_->out_of[u] = stats_->position[u];
    }

    // Whether the word matches from text unit s; the spans on success.
    bool MatchAt(int32_t s, int32_t& exact, int32_t& hit) {
        if (!MayStart(s)) return false;
        if (opt_.left_bounded && kinds_ + s != kinds_first_ && IsWordUnit(Kind(int64_t{s} - 1)))
            return false;
        int32_t end = 0;  // one past the last unit covered by the word
        if (WholeWordAt(s)) {
            end = s + static_cast<int32_t>(wlen_);
        } else if (!MatchRest(s, end)) {
            return false;
        }
        exact = end - s;
        if (opt_.right_bounded) {
            const uint16_t k = Kind(end);
            if (!IsMarker(k) && IsWordUnit(k)) return false;
        } else {
            while (!KindsEnded(end) && IsOpenEnd(Kind(end))) ++end;
        }
        hit = end - s;
        return true;
    }

private:
    enum Outcome { kMatch, kZero, kConsumed, kFail };

    void AddWordStarts(int32_t n) {
        stats_->number[word_stats] += n;
        stats_->position[sentence_stats] += n;
        stats_->position[paragraph_stats] += n;
        stats_->position[section_stats] += n;
        if (*in_heading_) stats_->position[heading_stats] += n;
    }

    // Whole blocks may be passed from a unit inside the kind array up to
    // this: their units lie before count, and the kind after each is inside
    // the array.
    int64_t QuietLimit() const { return std::min<int64_t>(kinds_to_, n_); }

    [[gnu::noinline]] int32_t PassQuietBlocks(int32_t i, const HitStartFilter<Unit>& filter);
#if defined(__SSE2__)
    // The same with the word starts and markers taken from the index.
    int32_t PassIndexedBlocks(int32_t i, const HitStartFilter<Unit>& filter);
    // From unit i, the first block that may hold a candidate by the forms
    // of the prefix's first Units units (Folded: as they all fold), or the
    // first that does not end before quiet.
    template <int Units, bool Folded = false>
    int32_t PassOnFirstUnits(int32_t i, int64_t quiet, const HitStartFilter<Unit>& filter) const;
    // The same from the indexed positions of the pair of the prefix's first
    // two units, whose forms fold.
    int32_t PassOnPairs(int32_t i, int64_t quiet, const int32_t* positions, int32_t count,
                        const HitStartFilter<Unit>& filter);
    // Whether the match at unit p fails on the further units of the prefix
    // or on a bound (in kinds without tag text).
    bool CannotMatchAt(int32_t p, const HitStartFilter<Unit>& filter) const;
    // The units of the block at i that pass the filter; tags_on: those with
    // tag text after them up to the prefix's end. Tagged: the kinds may hold
    // tag text (else it is taken as none).
    template <bool Tagged>
    uint32_t BlockCandidates(int32_t i, const HitStartFilter<Unit>& filter, uint32_t& tags_on) const;
    // Keeps the block at i where the pass stops, with its stops and word
    // starts; answers the lane of its first stop.
    int KeepStopBlock(int32_t i, uint32_t stop, uint32_t starts, uint32_t candidates, uint32_t tags_on,
                      const HitStartFilter<Unit>& filter);
#endif

    // Unit s is a unit of the kept block at which the block pass saw the
    // whole word, with no tag text after its first unit.
    bool WholeWordAt([[maybe_unused]] int32_t s) const {
#if defined(__SSE2__)
        return block_ >= 0 && s >= block_ && s < block_ + kBlock &&
               ((block_words_ >> (s - block_)) & 1u) != 0;
#else
        return false;
#endif
    }

    void EndUnit(int u, THandleTextSectionProc proc) {
        if (proc != nullptr) proc(stats_->number[u], stats_->position[u]);
        stats_->number[u]++;
        stats_->position[u] = 0;  // the next word is word 1 of the next unit
        if (u == heading_stats) *in_heading_ = false;
    }

    void HandleMarker(uint16_t code) {
        switch (code) {
            case 14: if (!ends_.sentence) EndUnit(sentence_stats, HandleSentenceEndProc); break;
            case 15: EndUnit(sentence_stats, HandleSentenceEndProc); break;
            case 16: if (!ends_.paragraph) EndUnit(paragraph_stats, HandleParagraphEndProc); break;
            case 17: EndUnit(paragraph_stats, HandleParagraphEndProc); break;
            case 18:
                *in_heading_ = true;
                if (!ends_.heading) EndUnit(heading_stats, HandleHeadingEndProc);
                break;
            case 19: EndUnit(heading_stats, HandleHeadingEndProc); break;
            case 20: if (!ends_.section) EndUnit(section_stats, HandleSectionEndProc); break;
            case 21: EndUnit(section_stats, HandleSectionEndProc); break;
            default: break;
        }
    }

    char16_t W(int64_t wi) const { return wi < wlen_ ? word_.lower[wi] : 0; }
    bool NextIsSpace(int64_t wi) const { return wi + 1 < wlen_ && word_.lower[wi + 1] == u' '; }

    bool CaseEqual(int64_t wi, char16_t t) const {
        const char16_t w = word_.lower[wi];
        if (w == t) return true;
        if (opt_.case_sensitive) return false;
        return (static_cast<size_t>(wi) < word_.upper.size() && word_.upper[wi] == t) ||
               (static_cast<size_t>(wi) < word_.title.size() && word_.title[wi] == t);
    }

    // The in-tag flag once word unit w is taken: an opening tag bracket sets
    // it, a closing one clears it.
    static bool InTagAfter(char16_t w, bool in_tag) {
        if (w == kTagOpenCode) return true;
        if (w == kTagCloseCode) return false;
        return in_tag;
    }

    // A unit with the tag bit starts a hit only when the word starts in tag.
    bool MayStart(int32_t s) const { return !IsTag(Kind(s)) || W(0) == kTagOpenCode; }

    // Matches the word from its first unit against text from unit s; `end` is
    // one past the last unit the word covers.
    bool MatchRest(int32_t s, int32_t& end) {
        int64_t wi = 0;
        int32_t j = s;  // the text unit taken
        bool in_tag = false;
        bool gap = false;
        bool gap_before_space = false;
        bool closed_by_match = false;
        int64_t star_pos = 0;
        bool word_taken = false;  // word unit wi has been taken (tag flags set)
        for (;;) {
            if (!word_taken) {
                if (wi >= wlen_) {
                    end = j;
                    return true;
                }
                in_tag = InTagAfter(word_.lower[wi], in_tag);
                word_taken = true;
            }
            const char16_t w = word_.lower[wi];
            const char16_t t = static_cast<char16_t>(text_[j]);
            const uint16_t kt = Kind(j);
            Outcome r = kFail;
            bool was_space = false;
            if (gap) {
                if (gap_before_space) {
                    // a gap that ends before a word space
                    if (IsLooseSep(kt)) {
                        gap = false;
                        gap_before_space = false;
                        r = kZero;
                    } else if (!IsLooseSep(Kind(int64_t{j} + 1))) {
                        r = kConsumed;
                    } else {
                        gap = false;
                        gap_before_space = false;
                        r = kMatch;
                    }
                } else if (CaseEqual(wi, t)) {
                    gap = false;
                    closed_by_match = true;
                    r = kMatch;
                } else {
                    r = t > 32 ? kConsumed : kFail;
                }
            } else if (CaseEqual(wi, t)) {
                r = kMatch;
                was_space = w == u' ';
            } else {
                switch (w) {
                    case kOneLetterCode:
                        if (NextIsSpace(wi) && IsLooseSep(kt)) r = kZero;
                        else r = (Cls(kt) & kAlpha) != 0 ? kMatch : kFail;
                        break;
                    case kOneCharCode:
                        if (NextIsSpace(wi) && IsLooseSep(kt)) r = kZero;
                        else r = (Cls(kt) & kOneCharMask) != 0 ? kMatch : kFail;
                        break;
                    case kNumberCode:
                        if (kt == kKindAutoSentenceEnd || !IsDigit(kt)) {
                            r = kFail;
                        } else {
                            while (j + 1 < n_ && IsDigit(Kind(int64_t{j} + 1))) ++j;
                            r = kMatch;
                        }
                        break;
                    case kAnyWordCode:
                        if (in_tag) {
                            while (t != u' ' && j + 1 < n_ && static_cast<char16_t>(text_[j]) != u' ')
                                ++j;
                            if (wi + 1 < wlen_) {  // the word unit after it is taken too
                                ++wi;
                                in_tag = InTagAfter(word_.lower[wi], in_tag);
                            }
                        } else {
                            while (j + 1 < n_ && !KindsEnded(int64_t{j} + 1) &&
                                   !IsSep(Kind(int64_t{j} + 1)))
                                ++j;
                        }
                        r = kMatch;
                        break;
                    case kAnyCharsCode:
                        if (NextIsSpace(wi)) {
                            if (IsLooseSep(kt)) {
                                r = kZero;
                            } else {
                                gap = true;
                                gap_before_space = true;
                                r = kConsumed;
                            }
                        } else {
                            ++wi;
                            star_pos = wi;
                            closed_by_match = false;
                            gap = true;
                            word_taken = wi < wlen_;
                            if (!word_taken) {
                                // nothing after the asterisk: it covers nothing
                                gap = false;
                                end = j;
                                return true;
                            }
                            in_tag = InTagAfter(word_.lower[wi], in_tag);
                            r = kConsumed;
                        }
                        break;
                    default:
                        if (w == u' ') {
                            was_space = true;
                            r = (!in_tag && IsLooseSep(kt)) ? kMatch : kFail;
                        }
                        break;
                }
                if (r == kFail && w != u' ' && closed_by_match) {
                    // one level back: the gap opens again at the unit after the asterisk
                    if (t == u' ') return false;
                    wi = star_pos;
                    in_tag = InTagAfter(word_.lower[wi], in_tag);
                    word_taken = true;
                    gap = true;
                    closed_by_match = false;
                    r = kConsumed;
                }
            }
            switch (r) {
                case kFail:
                    return false;
                case kZero:
                    ++wi;
                    word_taken = false;
                    if (wi >= wlen_) {
                        end = j;
                        return true;
                    }
                    continue;  // t is given back
                case kMatch:
                    if (j + 1 >= n_) {
                        if (wi + 1 >= wlen_) {
                            end = j + 1;
                            return true;
                        }
                        return false;
                    }
                    if (was_space) {
                        if (opt_.skip_punctuation) {
                            while (j + 1 < n_ && IsLooseSep(Kind(j)) && IsLooseSep(Kind(int64_t{j} + 1))) ++j;
                        } else {
                            while (j + 1 < n_ && IsSep(Kind(j)) && IsSep(Kind(int64_t{j} + 1))) ++j;
                        }
                    }
                    ++wi;
                    if (wi >= wlen_) {
                        end = j + 1;
                        return true;
                    }
                    // the word unit is taken before the text unit: a tag
                    // bracket decides whether tag text is passed over
                    in_tag = InTagAfter(word_.lower[wi], in_tag);
                    break;
                case kConsumed:
                    if (j + 1 >= n_) return false;
                    break;
            }
            if (!TakeText(j, in_tag)) return false;
        }
    }

    // Takes the next text unit; tag text that begins there is passed over
    // when the word is not in tag.
    bool TakeText(int32_t& j, bool in_tag) const {
        if (j + 1 >= n_) return false;
        ++j;
        if (!in_tag && IsTag(Kind(j)) && !IsTag(Kind(int64_t{j} - 1))) {
            while (IsTag(Kind(j))) {
                if (j + 1 >= n_) return false;
                ++j;
            }
        }
        return true;
    }

    const Unit* text_;
    int32_t n_;
    const uint16_t* kinds_;
    const uint16_t* kinds_first_;
    const TKernelWord& word_;
    const TKernelOptions& opt_;
    const TSectionEndsExist& ends_;
    TSearchStatsRec* stats_ = nullptr;
    bool* in_heading_ = nullptr;
    const TKernelKindIndex* index_ = nullptr;  // word starts and markers of these kinds, or none
    // The first marker at or after marker_from_ (-1: none looked for yet).
    int64_t marker_from_ = -1;
    int64_t next_marker_ = -1;
    int32_t pair_at_ = 0;  // the entry of the word's pair positions looked at last
    int64_t wlen_ = 0;
    // The indices of the first and the last kind entry that may be read.
    int64_t kinds_from_ = 0;
    int64_t kinds_to_ = INT64_MAX;
    // The run of units InGluedEnd looked at last: run_from_ .. run_to_ - 1,
    // and whether they stay in a glued end's word.
    mutable int64_t run_from_ = 0;
    mutable int64_t run_to_ = 0;
    mutable bool run_in_ = false;
#if defined(__SSE2__)
    // The last block passed up to a unit that stops the pass: its first
    // unit (-1: none), the units that stop it and the word starts in it.
    int64_t block_ = -1;
    uint32_t block_stops_ = 0;
    uint32_t block_starts_ = 0;
    uint32_t block_words_ = 0;  // the units at which the whole word was seen
#endif
};

template <class Unit>
int32_t Kernel<Unit>::PassQuietUnits(int32_t i,
                                     [[maybe_unused]] const HitStartFilter<Unit>& filter) {
#if defined(__SSE2__)
    if (block_ >= 0 && i >= block_ && i < block_ + kBlock) {
        // The block's masks hold for every unit of it: go on from unit i.
        const uint32_t from_i = (0xFFFFu << (i - block_)) & 0xFFFFu;
        const uint32_t stops = block_stops_ & from_i;
        const uint32_t passed = stops != 0 ? from_i & ((1u << std::countr_zero(stops)) - 1) : from_i;
        AddWordStarts(Count16(block_starts_ & passed));
        if (stops != 0) return static_cast<int32_t>(block_ + std::countr_zero(stops));
        i = static_cast<int32_t>(block_ + kBlock);
    }
    return PassQuietBlocks(i, filter);
#else
    return i;
#endif
}

template <class Unit>
int32_t Kernel<Unit>::PassQuietBlocks(int32_t i,
                                      [[maybe_unused]] const HitStartFilter<Unit>& filter) {
#if defined(__SSE2__)
    if (i < kinds_from_) return i;
    if (index_ != nullptr) return PassIndexedBlocks(i, filter);
    const int64_t limit = QuietLimit();
    WordStartLanes starts_passed;
    // The unit before the block stays in the word of a found end glued to it.
    bool glued = int64_t{i} + kBlock <= limit && i > kinds_from_ && InGluedEnd(int64_t{i} - 1);
    for (; int64_t{i} + kBlock <= limit; i += kBlock) {
        const uint16_t* k = kinds_ + i;
        const __m128i k_lo = LoadBlock(k), k_hi = LoadBlock(k + 8);
        const uint32_t markers = Mask16(k_lo, k_hi);  // the marker bit is the sign bit
        // A word starts at a unit that is no bound (separator or marker)
        // right after one: the bound lanes, and those one unit back (the
        // unit before the block looked at alone, a bound before the array's
        // first entry).
        const __m128i bound_lo = _mm_or_si128(ClassLanes(k_lo, kSepMask), _mm_srai_epi16(k_lo, 15));
        const __m128i bound_hi = _mm_or_si128(ClassLanes(k_hi, kSepMask), _mm_srai_epi16(k_hi, 15));
        const bool bound_before = i == kinds_from_ || IsWordBound(k[-1]);
        const __m128i before_lo =
            _mm_insert_epi16(_mm_slli_si128(bound_lo, 2), bound_before ? -1 : 0, 0);
        const __m128i before_hi = _mm_or_si128(_mm_slli_si128(bound_hi, 2), _mm_srli_si128(bound_lo, 14));
        __m128i starts_lo = _mm_andnot_si128(bound_lo, before_lo);
        __m128i starts_hi = _mm_andnot_si128(bound_hi, before_hi);
        uint32_t starts = Mask16(starts_lo, starts_hi);
        // Tag text taken out (kind 0x0800 alone) starts no word; the units
        // right after it or after a format character are looked at one by
        // one. The kinds without other bits than those two are found first
        // (kinds 0 and 0x0A00 among them, which only sends their next units
        // the long way).
        const __m128i other_bits = Splat16(static_cast<uint16_t>(~(kKindTag | kFormat)));
        const __m128i zero = _mm_setzero_si128();
        const uint32_t through = Mask16(_mm_cmpeq_epi16(_mm_and_si128(k_lo, other_bits), zero),
                                        _mm_cmpeq_epi16(_mm_and_si128(k_hi, other_bits), zero));
        const uint32_t through_before = i > kinds_from_ && (k[-1] & ~(kKindTag | kFormat)) == 0 ? 1u : 0u;
        if ((through | through_before) != 0) {
            const __m128i taken = Splat16(kKindTag);
            const uint32_t tag = Mask16(_mm_cmpeq_epi16(k_lo, taken), _mm_cmpeq_epi16(k_hi, taken));
            const uint32_t after = ((through << 1) | through_before) & ~tag & 0xFFFFu;
            starts &= ~(tag | after);
            for (uint32_t m = after; m != 0; m &= m - 1)
                if (StartsAWord(int64_t{i} + std::countr_zero(m))) starts |= m & (~m + 1);
            starts_lo = LanesOf8(starts & 0xFFu);
            starts_hi = LanesOf8(starts >> 8);
        }
        // The units after found ends glued to a word, one by one; a long run
        // of punctuation after one is passed a block at a time.
        if (const uint32_t ends = markers != 0 ? FoundEndLanes(k_lo, k_hi) : 0; ends != 0 || glued) {
            if (ends != 0 || starts != 0 || Mask16(PunctuationOnlyLanes(k_lo), PunctuationOnlyLanes(k_hi)) != 0xFFFFu) {
                const uint32_t before = starts;
                glued = StartsAfterGluedEnds(
                    k, ends, glued, starts, [&](int l) { return GluedEnd(int64_t{i} + l); },
                    [&](int l) { return IsCombiningMark(text_, int64_t{i} + l, n_); });
                if (starts != before) {
                    starts_lo = LanesOf8(starts & 0xFFu);
                    starts_hi = LanesOf8(starts >> 8);
                }
            }
        }
        uint32_t tags_on = 0;
        const uint32_t candidates = BlockCandidates<true>(i, filter, tags_on);
        if (const uint32_t stop = markers | candidates; stop != 0) {
            const int lane = KeepStopBlock(i, stop, starts, candidates, tags_on, filter);
            AddWordStarts(starts_passed.Total() + Count16(block_starts_ & ((1u << lane) - 1)));
            return i + lane;
        }
        starts_passed.Add(starts_lo, starts_hi);
        if (starts_passed.Full()) AddWordStarts(starts_passed.Take());
    }
    AddWordStarts(starts_passed.Total());
#endif
    return i;
}

#if defined(__SSE2__)
template <class Unit>
int32_t Kernel<Unit>::PassIndexedBlocks(int32_t i, const HitStartFilter<Unit>& filter) {
    const int64_t limit = std::min(QuietLimit(), index_->Units());
    const int32_t from = i;
    // The blocks whose second units lie before count and inside the array.
    const int64_t second_limit = std::min<int64_t>(int64_t{n_} - 1, kinds_to_);
    const int64_t third_limit = std::min<int64_t>(int64_t{n_} - 2, kinds_to_ - 1);  // and third
    const bool second = filter.prefix > 1;
    while (int64_t{i} + kBlock <= limit) {
        // The blocks before the next marker are looked at first on the
        // prefix's first two units alone; one that may hold a candidate gets
        // the whole filter.
        if (filter.first_class == 0) {
            // The marker found last holds while no unit before it is passed.
            if (i < marker_from_ || i > next_marker_) {
                marker_from_ = i;
                next_marker_ = index_->NextMarker(i);
            }
            const int64_t quiet = std::min(limit, next_marker_);
            const bool folds = filter.lanes[0].Folds() && filter.lanes[1].Folds();
            int32_t pairs = 0;
            const int32_t* at_pairs =
                second && folds ? index_->PairPositions(text_, TKernelKindIndex::PairKey(filter.lanes[0].FoldedUnit(),
                                                                                         filter.lanes[1].FoldedUnit()),
                                                        pairs)
                                : nullptr;
            if (at_pairs != nullptr)
                i = PassOnPairs(i, std::min(quiet, second_limit), at_pairs, pairs, filter);
            else if (!second)
                i = PassOnFirstUnits<1>(i, quiet, filter);
            else if (filter.prefix > 2 && folds && filter.lanes[2].Folds())
                i = PassOnFirstUnits<3, true>(i, std::min(quiet, third_limit), filter);
            else if (folds)
                i = PassOnFirstUnits<2, true>(i, std::min(quiet, second_limit), filter);
            else
                i = PassOnFirstUnits<2>(i, std::min(quiet, second_limit), filter);
            if (int64_t{i} + kBlock > limit) break;
        }
        uint32_t tags_on = 0;
        const uint32_t candidates = BlockCandidates<false>(i, filter, tags_on);
        if (const uint32_t stop = index_->Markers16(i) | candidates; stop != 0) {
            const int lane = KeepStopBlock(i, stop, index_->Starts16(i), candidates, tags_on, filter);
            AddWordStarts(index_->StartsBetween(from, int64_t{i} + lane));
            return i + lane;
        }
        i += kBlock;
    }
    AddWordStarts(index_->StartsBetween(from, i));
    return i;
}

template <class Unit>
bool Kernel<Unit>::CannotMatchAt(int32_t p, const HitStartFilter<Unit>& filter) const {
    for (int u = 2; u < filter.prefix && int64_t{p} + u < n_; ++u)
        if (!filter.forms[u].Has(static_cast<char16_t>(text_[p + u]))) return true;
    if (filter.right_bounded_word && IsWordUnit(Kind(int64_t{p} + filter.prefix))) return true;
    return filter.left_bounded && kinds_ + p != kinds_first_ && IsWordUnit(Kind(int64_t{p} - 1));
}

template <class Unit>
int32_t Kernel<Unit>::PassOnPairs(int32_t i, int64_t quiet, const int32_t* positions, int32_t count,
                                  const HitStartFilter<Unit>& filter) {
    // The first pair at or after unit i: on from the one found last while
    // the pass goes forwards.
    if (pair_at_ > count || (pair_at_ > 0 && positions[pair_at_ - 1] >= i)) pair_at_ = 0;
    if (pair_at_ < count && positions[pair_at_] < i)
        pair_at_ = static_cast<int32_t>(std::lower_bound(positions + pair_at_, positions + count, i) - positions);
    // Pairs where the word cannot match are passed over as well.
    while (pair_at_ < count && positions[pair_at_] < quiet && CannotMatchAt(positions[pair_at_], filter)) ++pair_at_;
    const int64_t pair = pair_at_ < count ? positions[pair_at_] : INT64_MAX;
    // Whole blocks before the pair's, and none that ends after quiet.
    const int64_t blocks = std::min((pair - i) / kBlock, quiet > i ? (quiet - i) / kBlock : 0);
    return static_cast<int32_t>(i + blocks * kBlock);
}

template <class Unit>
template <int Units, bool Folded>
int32_t Kernel<Unit>::PassOnFirstUnits(int32_t i, int64_t quiet, const HitStartFilter<Unit>& filter) const {
    const FormLanes<Unit> first = filter.lanes[0];
    const FormLanes<Unit> second = filter.lanes[Units > 1 ? 1 : 0];
    const FormLanes<Unit> third = filter.lanes[Units > 2 ? 2 : 0];
    const auto matches = [&](const FormLanes<Unit>& lanes, int32_t at) {
        if constexpr (Folded) {
            return lanes.FoldedMatches(text_ + at);
        } else {
            return lanes.Matches(text_ + at);
        }
    };
    const auto candidates = [&](int32_t at) {
        uint32_t c = matches(first, at);
        if constexpr (Units > 1) c &= matches(second, at + 1);
        if constexpr (Units > 2) c &= matches(third, at + 2);
        return c;
    };
    // Two blocks at a time, then the last one.
    for (; int64_t{i} + 2 * kBlock <= quiet; i += 2 * kBlock)
        if ((candidates(i) | candidates(i + kBlock)) != 0) break;
    if (int64_t{i} + kBlock <= quiet && candidates(i) == 0) i += kBlock;
    return i;
}

template <class Unit>
template <bool Tagged>
uint32_t Kernel<Unit>::BlockCandidates(int32_t i, const HitStartFilter<Unit>& filter, uint32_t& tags_on) const {
    const uint16_t* k = kinds_ + i;
    uint32_t candidates = filter.lanes[0].Matches(text_ + i);
    if (filter.first_class != 0) {
        candidates |= Mask16(ClassLanes(LoadBlock(k), filter.first_class_lanes),
                             ClassLanes(LoadBlock(k + 8), filter.first_class_lanes));
    }
    // The further units of the prefix, as far on; tag text after the
    // candidate up to there keeps it. Only units before count and kinds
    // inside the array are read.
    uint32_t tags = 0;  // tag text among the kinds from the block's first on
    tags_on = 0;        // tag text after each candidate, up to u units on
    int u = 1;
    if (filter.prefix > 1 && int64_t{i} + kBlock + 1 <= n_ && int64_t{i} + kBlock <= kinds_to_) {
        // The second unit in every block, whatever the first gave: a
        // branch on the first unit alone would be taken at random.
        if constexpr (Tagged) {
            tags = Mask16(TagLanes(LoadBlock(k)), TagLanes(LoadBlock(k + 8)));
            if (IsTag(k[kBlock])) tags |= 1u << kBlock;
            tags_on = tags >> 1;
        }
        candidates &= filter.lanes[1].Matches(text_ + i + 1) | tags_on;
        u = 2;
    }
    for (; u < filter.prefix && candidates != 0; ++u) {
        if (int64_t{i} + kBlock + u > n_ || int64_t{i} + kBlock - 1 + u > kinds_to_) break;
        if constexpr (Tagged) {
            if (u == 1) tags = Mask16(TagLanes(LoadBlock(k)), TagLanes(LoadBlock(k + 8)));
            if (IsTag(k[kBlock - 1 + u])) tags |= 1u << (kBlock - 1 + u);
            tags_on |= tags >> u;
        }
        candidates &= filter.lanes[u].Matches(text_ + i + u) | tags_on;
    }
    // A plain right-bounded word: the kinds after the prefix read only
    // where they lie before count and inside the array.
    if (candidates != 0 && filter.right_bounded_word &&
        int64_t{i} + kBlock + filter.prefix <= n_ &&
        int64_t{i} + kBlock - 1 + filter.prefix <= kinds_to_) {
        const uint16_t* after = k + filter.prefix;
        candidates &= tags_on | ~Mask16(ClassLanes(LoadBlock(after), kWordMask),
                                        ClassLanes(LoadBlock(after + 8), kWordMask));
    }
    // The unit before those of the block is inside the kind array, and
    // none of them is the array's first.
    if (candidates != 0 && filter.left_bounded && i > kinds_from_) {
        candidates &= ~Mask16(ClassLanes(LoadBlock(k - 1), kWordMask),
                              ClassLanes(LoadBlock(k + 7), kWordMask));
    }
    return candidates;
}

template <class Unit>
int Kernel<Unit>::KeepStopBlock(int32_t i, uint32_t stop, uint32_t starts, uint32_t candidates,
                                uint32_t tags_on, const HitStartFilter<Unit>& filter) {
    block_ = i;
    block_stops_ = stop;
    block_starts_ = starts;
    // Every unit of the word was compared: the candidates without tag text
    // after them are the word.
    const bool whole = filter.whole_word && int64_t{i} + kBlock - 1 + filter.prefix <= n_ &&
                       int64_t{i} + kBlock - 2 + filter.prefix <= kinds_to_;
    block_words_ = whole ? candidates & ~tags_on : 0;
    return std::countr_zero(stop);
}
#endif

// The kernel and the hit-start filter of one text and one word, and the
// loop over the units from a given one to the first hit.
template <class Unit>
class Search {
public:
    Search(const Unit* text, int32_t count, const uint16_t* kinds, const uint16_t* kinds_first,
           const uint16_t* kinds_last, const TKernelWord& word, const TKernelOptions& options,
           const TSectionEndsExist& ends, const TKernelKindIndex* index = nullptr)
        : word_(word),
          options_(options),
          ends_(ends),
          text_(text),
          k_(text, count, kinds, kinds_first, kinds_last, word_, options_, ends_, index),
          filter_(word_, k_.WordLength(), options_) {}

    const Unit* Next(int32_t from, int32_t& hit_chars, int32_t& exact_length,
                     TSearchStatsRec& stats, bool& in_heading) {
        const int32_t count = k_.Count();
        if (text_ == nullptr || from < 0 || from >= count || k_.WordLength() == 0) return nullptr;
        k_.Bind(stats, in_heading);
        // A first word unit that is a plain character can only be met by one
        // of its three case forms: other units are only scanned. Where the
        // filter applies, runs of units that fail it, without a marker, are
        // passed a block at a time.
        const bool plain_first = filter_.prefix > 0;
        for (int32_t i = from; i < count; ++i) {
            if (filter_.filtered) {
                i = k_.PassQuietUnits(i, filter_);
                if (i >= count) break;
            }
            k_.Scan(i);
            if (plain_first && !filter_.forms[0].Has(static_cast<char16_t>(text_[i]))) continue;
            int32_t exact = 0;
            int32_t hit = 0;
            if (k_.MatchAt(i, exact, hit)) {
                k_.Finish();
                exact_length = exact;
                hit_chars = hit;
                return text_ + i;
            }
        }
        k_.Finish();
        return nullptr;
    }

private:
    const TKernelWord word_;
    const TKernelOptions options_;
    const TSectionEndsExist ends_;
    const Unit* text_;
    Kernel<Unit> k_;
    const HitStartFilter<Unit> filter_;
};

}  // namespace

namespace {

// The number of bits set (no popcnt instruction is assumed).
inline int32_t Count64(uint64_t m) {
    m = m - ((m >> 1) & 0x5555555555555555u);
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((m * 0x0101010101010101u) >> 56);
}

}  // namespace

TKernelKindIndex::TKernelKindIndex(const uint16_t* kinds, const uint16_t* kinds_first,
                                   const uint16_t* kinds_last, int32_t count, const char16_t* text)
    : kinds_(kinds), first_(kinds_first), last_(kinds_last), count_(count) {
    if (kinds == nullptr || count <= 0) return;
    // The entries the kernel may read, as it bounds them.
    const int64_t from = kinds_first != nullptr ? kinds_first - kinds : 0;
    const int64_t to = kinds_last != nullptr ? kinds_last - kinds : INT64_MAX;
    if (from > 0 || to < from) return;
    units_ = std::max<int64_t>(0, std::min<int64_t>(to, count));
    // A pass reads tag bits up to the last unit before count: one more than
    // those indexed when the array reaches past count.
    const int64_t tags_to = std::min<int64_t>(to, int64_t{count} - 1);
    if (tags_to >= units_ && IsTag(kinds[units_])) return;
    const size_t words = static_cast<size_t>(units_ >> 6) + 2;
    markers_.assign(words, 0);
    starts_.assign(words, 0);
    starts_before_.assign(words, 0);
    // The kind before unit 0 as the kernel reads it: 0 past the array's
    // last entry. Tag text there: whether it bounds a word depends on its
    // unit, which is not looked at here.
    const uint16_t before = from < 0 && to >= -1 ? kinds[-1] : 0;
    if (IsTag(before)) return;
    bool bound_before = from == 0 || IsWordBound(before);
    // Whether the unit before u stays in the word of a found end glued to
    // it (the units before the first looked at as the kernel looks at them),
    // and whether the found end at e is glued.
    const auto kind_at = [kinds](int64_t j) { return kinds[j]; };
    const auto glued_end = [&](int64_t e) { return GluedEndAt(e, from, kind_at); };
    const auto mark = [&](int64_t v) { return IsCombiningMark(text, v, count); };
    bool glued = to >= -1 && InGluedEndAt(-1, from, kind_at, [](int64_t) { return false; });
    int64_t u = 0;
#if defined(__SSE2__)
    // Sixteen units at a time: their bound lanes, a start where a unit is no
    // bound and the one before it is.
    for (; u + kBlock <= units_; u += kBlock) {
        const __m128i k_lo = LoadBlock(kinds + u), k_hi = LoadBlock(kinds + u + 8);
        if (Mask16(TagLanes(k_lo), TagLanes(k_hi)) != 0) return;
        const uint32_t bound = Mask16(_mm_or_si128(ClassLanes(k_lo, kSepMask), _mm_srai_epi16(k_lo, 15)),
                                      _mm_or_si128(ClassLanes(k_hi, kSepMask), _mm_srai_epi16(k_hi, 15)));
        uint32_t starts = ~bound & ((bound << 1) | (bound_before ? 1u : 0u)) & 0xFFFFu;
        const uint32_t markers = Mask16(k_lo, k_hi);
        if (const uint32_t ends = markers != 0 ? FoundEndLanes(k_lo, k_hi) : 0; ends != 0 || glued) {
            glued = StartsAfterGluedEnds(
                kinds + u, ends, glued, starts,
                [&](int l) { return glued_end(u + l); },
                [&](int l) { return mark(u + l); });
        }
        const unsigned shift = static_cast<unsigned>(u & 63);
        markers_[static_cast<size_t>(u >> 6)] |= uint64_t{markers} << shift;
        starts_[static_cast<size_t>(u >> 6)] |= uint64_t{starts} << shift;
        bound_before = (bound & 0x8000u) != 0;
    }
#endif
    for (; u < units_; ++u) {
        const uint16_t k = kinds[u];
        if (IsTag(k)) return;
        const bool bound = IsWordBound(k);
        const uint64_t bit = uint64_t{1} << (u & 63);
        if (IsMarker(k)) markers_[static_cast<size_t>(u >> 6)] |= bit;
        bool start = !bound && bound_before;
        if (glued) {
            if (StaysInGluedEnd(k, [&] { return mark(u); })) {
                start = false;
            } else {
                glued = false;
                start = !bound;
            }
        }
        if (k == kKindAutoSentenceEnd) glued = glued_end(u);
        if (start) starts_[static_cast<size_t>(u >> 6)] |= bit;
        bound_before = bound;
    }
    for (size_t w = 1; w < words; ++w)
        starts_before_[w] = starts_before_[w - 1] + Count64(starts_[w - 1]);
    usable_ = true;
}

template <class Unit>
void TKernelKindIndex::IndexUnitPairs(const Unit* text) {
    pairs_text_ = nullptr;
    pair_from_.clear();
    pair_positions_.clear();
    if (!usable_ || text == nullptr || count_ < 2 || count_ > kMaxPairUnits) return;
    const int32_t pairs = count_ - 1;
    pair_from_.assign(65536 + 1, 0);
    for (int32_t p = 0; p < pairs; ++p) ++pair_from_[PairKey(text[p], text[p + 1]) + 1];
    for (size_t k = 1; k < pair_from_.size(); ++k) pair_from_[k] += pair_from_[k - 1];
    pair_positions_.resize(static_cast<size_t>(pairs));
    std::vector<int32_t> next(pair_from_.begin(), pair_from_.end() - 1);
    for (int32_t p = 0; p < pairs; ++p)
        pair_positions_[static_cast<size_t>(next[PairKey(text[p], text[p + 1])]++)] = p;
    pairs_text_ = text;
}

template void TKernelKindIndex::IndexUnitPairs<uint8_t>(const uint8_t*);
template void TKernelKindIndex::IndexUnitPairs<char16_t>(const char16_t*);

int64_t TKernelKindIndex::NextMarker(int64_t u) const {
    size_t w = static_cast<size_t>(u >> 6);
    uint64_t bits = markers_[w] & (~uint64_t{0} << (u & 63));
    while (bits == 0) {
        if (++w == markers_.size()) return units_;
        bits = markers_[w];
    }
    return std::min<int64_t>(units_, static_cast<int64_t>(w) * 64 + std::countr_zero(bits));
}

int32_t TKernelKindIndex::StartsBefore(int64_t u) const {
    const size_t w = static_cast<size_t>(u >> 6);
    const uint64_t below = (uint64_t{1} << (u & 63)) - 1;
    return starts_before_[w] + Count64(starts_[w] & below);
}

bool EndsInAGluedFoundEnd(const uint16_t* kinds, const uint16_t* kinds_first, int32_t count, const char16_t* text) {
    if (kinds == nullptr || count <= 0) return false;
    const int64_t first = kinds_first != nullptr ? std::min<int64_t>(kinds_first - kinds, 0) : 0;
    return InGluedEndAt(int64_t{count} - 1, first, [kinds](int64_t j) { return kinds[j]; },
                        [&](int64_t j) { return IsCombiningMark(text, j, count); });
}

template <class Unit>
const Unit* NewFindWantedInBuffer(const Unit* text, int32_t count, const uint16_t* kinds,
                                  const uint16_t* kinds_first, const uint16_t* kinds_last,
                                  const TKernelWord& word, const TKernelOptions& options,
                                  int32_t& hit_chars, int32_t& exact_length,
                                  TSearchStatsRec& stats, bool& in_heading,
                                  const TSectionEndsExist& ends_exist) {
    if (text == nullptr || count <= 0) return nullptr;
    Search<Unit> search(text, count, kinds, kinds_first, kinds_last, word, options, ends_exist);
    return search.Next(0, hit_chars, exact_length, stats, in_heading);
}

template <class Unit>
struct TKernelSearch<Unit>::State : Search<Unit> {
    using Search<Unit>::Search;
};

template <class Unit>
TKernelSearch<Unit>::TKernelSearch(const Unit* text, int32_t count, const uint16_t* kinds,
                                   const uint16_t* kinds_first, const uint16_t* kinds_last,
                                   const TKernelWord& word, const TKernelOptions& options,
                                   const TSectionEndsExist& ends_exist, const TKernelKindIndex* index)
    : state_(std::make_unique<State>(text, count, kinds, kinds_first, kinds_last, word, options,
                                     ends_exist, index)) {}

template <class Unit>
TKernelSearch<Unit>::~TKernelSearch() = default;

template <class Unit>
const Unit* TKernelSearch<Unit>::Next(int32_t from, int32_t& hit_chars, int32_t& exact_length,
                                      TSearchStatsRec& stats, bool& in_heading) {
    return state_->Next(from, hit_chars, exact_length, stats, in_heading);
}

template <class Unit>
void HandleMiddleChars(Unit* buffer, uint16_t* kinds, std::u16string_view allowed,
                       uint16_t allowed_count, int32_t count, bool at_word_end,
                       bool at_word_start, uint16_t kind_before) {
    if (buffer == nullptr || kinds == nullptr || count < 2) return;
    const size_t n_allowed = std::min<size_t>(allowed_count, allowed.size());
    for (size_t a = 0; a < n_allowed; ++a) {
        const Unit c = static_cast<Unit>(allowed[a]);
        for (int32_t p = NextUnitIndex(buffer, 0, count - 1, c); p < count - 1;
             p = NextUnitIndex(buffer, p + 1, count - 1, c)) {
            if ((kinds[p] & kKindTag) != 0) continue;
            uint16_t new_kind = kKindMiddleLetter;
            bool ok = true;
            if (!at_word_start) {
                int32_t q = p - 1;
                while (q >= 0 && IsTag(kinds[q])) --q;
                // Tag text before the buffer: what it follows is not known.
                const uint16_t k = q >= 0 ? kinds[q] : kind_before;
                if (!IsWordUnit(k)) ok = false;
                else if (IsDigit(k)) new_kind = kKindMiddleDigit;
            }
            if (ok && !at_word_end) {
                int32_t q = p + 1;
                for (;;) {
                    if (q >= count || IsMarker(kinds[q])) { ok = false; break; }
                    if (IsTag(kinds[q])) { ++q; continue; }
                    if (!IsWordUnit(kinds[q])) ok = false;
                    else if (IsDigit(kinds[q])) new_kind = kKindMiddleDigit;
                    break;
                }
            }
            if (ok) kinds[p] = new_kind;
        }
    }
}

namespace {
// Unit `at` with kind `middle` between kinds `before` and `after`.
template <class Unit>
void MiddleCharInNumber(bool space_too, Unit at, uint16_t before, uint16_t& middle, uint16_t after) {
    if (!IsDigit(before) || IsDigit(middle) || !IsDigit(after)) return;
    const auto c = static_cast<char16_t>(at);
    if (c == u'.' || c == u',' || c == 0x00B7 || (space_too && c == u' ')) middle = kKindMiddleDigit;
}

template <class Unit>
void MiddleCharInNumberAt(bool space_too, const Unit* buffer, uint16_t* kinds, int32_t i) {
    MiddleCharInNumber(space_too, buffer[i + 1], kinds[i], kinds[i + 1], kinds[i + 2]);
}

// The buffer's first unit, after the kind before the buffer.
template <class Unit>
void MiddleCharInNumberAtStart(bool space_too, const Unit* buffer, uint16_t* kinds, int32_t count,
                               uint16_t kind_before) {
    if (count >= 2) MiddleCharInNumber(space_too, buffer[0], kind_before, kinds[0], kinds[1]);
}
}  // namespace

template <class Unit>
void HandleMiddleCharsInNumbersPlain(bool space_too, const Unit* buffer, uint16_t* kinds,
                                     int32_t count, uint16_t kind_before) {
    if (buffer == nullptr || kinds == nullptr) return;
    MiddleCharInNumberAtStart(space_too, buffer, kinds, count, kind_before);
    for (int32_t i = 0; i + 2 < count; ++i) MiddleCharInNumberAt(space_too, buffer, kinds, i);
}

template <class Unit>
void HandleMiddleCharsInNumbers(bool space_too, const Unit* buffer, uint16_t* kinds,
                                int32_t count, uint16_t kind_before) {
    if (buffer == nullptr || kinds == nullptr) return;
    MiddleCharInNumberAtStart(space_too, buffer, kinds, count, kind_before);
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight places at a time: a place starts a number's middle character
    // only where kinds i and i + 2 are digits and kind i + 1 is not. A middle
    // character made a digit here never changes a later place's answer.
    const __m128i zero = _mm_setzero_si128();
    const __m128i digit = _mm_set1_epi16(static_cast<short>(kDigit));
    const __m128i no_class = _mm_set1_epi16(static_cast<short>(kKindTag | kKindMarker));
    auto is_digit = [&](const uint16_t* p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(x, digit), zero),
                                _mm_cmpeq_epi16(_mm_and_si128(x, no_class), zero));
    };
    for (; i + 9 < count; i += 8) {
        const __m128i start = _mm_andnot_si128(is_digit(kinds + i + 1),
                                               _mm_and_si128(is_digit(kinds + i), is_digit(kinds + i + 2)));
        unsigned places = static_cast<unsigned>(_mm_movemask_epi8(start)) & 0x5555u;
        while (places != 0) {
            MiddleCharInNumberAt(space_too, buffer, kinds, i + std::countr_zero(places) / 2);
            places &= places - 1;
        }
    }
#endif
    for (; i + 2 < count; ++i) MiddleCharInNumberAt(space_too, buffer, kinds, i);
}

#define CV_KERNEL_INSTANTIATE(Unit)                                                              \
    template const Unit* NewFindWantedInBuffer<Unit>(                                            \
        const Unit*, int32_t, const uint16_t*, const uint16_t*, const uint16_t*,                 \
        const TKernelWord&, const TKernelOptions&, int32_t&, int32_t&, TSearchStatsRec&,       \
        bool&, const TSectionEndsExist&);                                                        \
    template void HandleMiddleChars<Unit>(Unit*, uint16_t*, std::u16string_view, uint16_t,       \
                                          int32_t, bool, bool, uint16_t);                        \
    template void HandleMiddleCharsInNumbers<Unit>(bool, const Unit*, uint16_t*, int32_t,      \
                                                   uint16_t);                                    \
    template void HandleMiddleCharsInNumbersPlain<Unit>(bool, const Unit*, uint16_t*, int32_t, \
                                                        uint16_t);                               \
    template class TKernelSearch<Unit>;

CV_KERNEL_INSTANTIATE(char16_t)
CV_KERNEL_INSTANTIATE(uint8_t)

namespace {

const uint8_t* ScanFor(const uint8_t* p, uint8_t c, int32_t n) { return FastStrScan(p, c, n); }
const char16_t* ScanFor(const char16_t* p, char16_t c, int32_t n) { return FastStrScanW(p, c, n); }

template <class T>
int32_t RemoveChar(T* buffer, T c, int32_t count) {
    if (!buffer || count <= 0) return 0;
    const T* hit = ScanFor(buffer, c, count);
    if (!hit) return count;
    int32_t w = static_cast<int32_t>(hit - buffer);
    for (int32_t r = w + 1; r < count;) {
        hit = ScanFor(buffer + r, c, count - r);
        const int32_t run = hit ? static_cast<int32_t>(hit - (buffer + r)) : count - r;
        std::memmove(buffer + w, buffer + r, static_cast<size_t>(run) * sizeof(T));
        w += run;
        r += run + 1;
    }
    buffer[w] = T(0);  // w < count: at least one unit was removed
    return w;
}

}  // namespace

int32_t RemoveCharA(uint8_t* buffer, uint8_t c, int32_t count) {
    return RemoveChar(buffer, c, count);
}

int32_t RemoveCharW(char16_t* buffer, char16_t c, int32_t count) {
    return RemoveChar(buffer, c, count);
}

void ReplaceChar1ByChar2W(char16_t* buffer, char16_t c1, char16_t c2, int32_t count) {
    if (!buffer || count <= 0) return;
    for (int32_t i = 0; i < count; ++i)
        if (buffer[i] == c1) buffer[i] = c2;
}

int32_t ScanForInt(int32_t value, const int32_t* entries, int32_t count) {
    if (!entries || count <= 0) return value;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i] == value) return i + 1;
    return value;
}

}  // namespace cv
