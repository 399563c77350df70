// The buffer search kernel: where a parsed search word occurs in a text
// buffer, with the running word, sentence, paragraph, heading and section
// counts kept on the way, and the two routines that make allowed in-word
// characters part of words in a kind array; and the small in-place unit
// removal and replacement routines of the same family.
//
// Kinds: one uint16_t per text unit, CT_CTYPE1 classes in the low bits plus
//   0x0800 tag text (0x0801 + i for the units of keep tag i),
//   0x8000 marker, with the marker code in the low 11 bits (0x8800 + m on
//   the first unit of a text marker of code m, 0x880F an automatically found
//   sentence end).
// A unit whose kind has the tag or the marker bit is never taken as a digit,
// a letter, a word unit or a separator, whatever class bits its number
// happens to carry.
//
// Marker codes: 14/15 sentence start/end, 16/17 paragraph, 18/19 heading,
// 20/21 section.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/records/file_result_display_records.h"

namespace cv {

// Called at the end of each sentence, paragraph, heading or section with the
// number of the unit that ends and its word count.
using THandleTextSectionProc = void (*)(int32_t section, int32_t word_position);

// The four section procedures; each starts as a procedure that does nothing.
extern THandleTextSectionProc HandleSentenceEndProc;
extern THandleTextSectionProc HandleParagraphEndProc;
extern THandleTextSectionProc HandleHeadingEndProc;
extern THandleTextSectionProc HandleSectionEndProc;

// The procedure that does nothing, and a reset of all four to it.
void DoNothingAtTextSectionEnd(int32_t section, int32_t word_position);
void ResetTextSectionProcs();

// Kind bits and marker codes.
inline constexpr uint16_t kKindTag = 0x0800;
inline constexpr uint16_t kKindMarker = 0x8000;
inline constexpr uint16_t kKindMarkerCodeMask = 0x07FF;
inline constexpr uint16_t kKindAutoSentenceEnd = 0x880F;
inline constexpr uint16_t kKindMiddleLetter = 0x0302;
inline constexpr uint16_t kKindMiddleDigit = 0x0204;
// A format character (a soft hyphen, zero-width spaces and joiners, a
// byte-order mark) or one for private use: defined and of no class.
inline constexpr uint16_t kKindFormat = 0x0200;
// Tag text taken out (kind 0x0800 alone) or a format character: looked
// through to the unit before them when a word start is judged.
inline bool IsLookedThroughKind(uint16_t k) { return k == kKindTag || k == kKindFormat; }
// A unit after which whether a word starts depends on the units before it:
// one looked through, a sentence end found by the reader, or punctuation
// (which may follow one; see NewFindWantedInBuffer).
inline bool StartAfterLooksBack(uint16_t k) {
    const bool punctuation = (k & (kKindTag | kKindMarker | 0x0104)) == 0 && (k & 0x0010) != 0;
    return IsLookedThroughKind(k) || k == kKindAutoSentenceEnd || punctuation;
}
// The unit that fills the rest of a translated entity (kind 0x0800 alone):
// that tag text stays inside its word, where markup taken out of the text
// ends a word that a word unit follows.
inline constexpr uint8_t kTagRestUnit = 1;

// Which unit ends exist as markers in the text (codes 15, 17, 19, 21).
struct TSectionEndsExist {
    bool sentence = false;
    bool paragraph = false;
    bool heading = false;
    bool section = false;
};

// The search word as the kernel reads it: the lower-case copy is the word;
// the upper- and title-case copies are looked at by the same index.
// `length` is in code units and is cut to the lower copy's size.
// From an opening tag bracket of the word (code 25) to a closing one (24)
// the word is in tag: tag text is matched like other text instead of being
// passed over, a word space stands only for a space, and any one word (26)
// takes the units up to and including the next space and the word unit
// after it.
struct TKernelWord {
    std::u16string_view upper;
    std::u16string_view lower;
    std::u16string_view title;
    int32_t length = 0;
};

struct TKernelOptions {
    bool case_sensitive = false;
    bool left_bounded = false;
    bool right_bounded = false;
    bool skip_punctuation = false;  // a word space also stands for punctuation runs
    bool skip_tags = false;         // accepted and ignored
};

// The first hit of `word` at or after `text`, or nullptr.
//   text, count       the current position and the units from it to the end
//                     of what is handed over; no text unit at or past count
//                     is read.
//   kinds             the kind entry of `text`; kinds_first and kinds_last
//                     the first and the last entry of the kind array; no
//                     entry outside them is read (one outside counts as 0).
//   hit_chars         units covered by the hit with its open-end extension
//   exact_length      units covered by the search word itself
//                     (both written only on a hit)
//   stats, in_heading advanced over the units scanned; written back found or
//                     not, and out_of of sentence .. section set to position.
// Words, as the word list counts them: tag text taken out (kind 0x0800
// alone: markup, or an entity's rest) starts no word and is looked through.
// A word starts at a unit that is neither a separator nor a marker, right
// after one or at the first entry of the kind array, tag text taken out
// between them or not, so that a text's first word counts whether or not
// white space or tags precede it and a tag standing alone between white
// space counts none; and at a word unit right after tag text taken out that
// holds markup (a unit other than kTagRestUnit), so that "wo<x>rd" with its
// tag taken out is two words and "mat</i>," one. Format characters (kind
// 0x0200 alone: soft hyphens, zero-width spaces and joiners, byte-order
// marks) next to such tag text are looked through with it: "one<b>" soft
// hyphen "two" is two words, and a soft hyphen that starts a word after
// white space takes in the word after its tag. A sentence end found by the
// reader (0x880F) is a marker that starts no word; after one that stands
// where a word would start, the next unit that is no bound starts one, as
// after white space ("in .\"So" counts `"So` as a word, as the stop's run
// counts where no end is found); after one glued to a word ("said."), the
// punctuation, tag text taken out, format characters and combining marks
// right after it (in 8-bit text no unit is taken for a mark) start no word,
// and the first unit after them that is no bound starts one ("said.\")Then"
// is two words, as "said.Then" is). Units before `text` are
// not read: tag text taken out there (kinds that start before the text)
// counts as markup, so a call whose first unit is a word unit right after
// an entity's rest that follows no bound counts one word more there than a
// pass over the whole text (or TKernelSearch, which reads its text from the
// start). A word's unit is counted when that unit is scanned: at a hit, the
// word count and the positions in sentence .. section include the hit's own
// word (positions from 1), and an ended unit's position is its number of
// words.
// Unit is char16_t (UTF-16) or uint8_t (8-bit text compared as 0..255).
template <class Unit>
const Unit* NewFindWantedInBuffer(const Unit* text, int32_t count, const uint16_t* kinds,
                                  const uint16_t* kinds_first, const uint16_t* kinds_last,
                                  const TKernelWord& word, const TKernelOptions& options,
                                  int32_t& hit_chars, int32_t& exact_length,
                                  TSearchStatsRec& stats, bool& in_heading,
                                  const TSectionEndsExist& ends_exist);

// Whether the last of the count units whose kinds start at `kinds` (the
// entries from kinds_first on may be read) is a sentence end found by the
// reader glued to the word before it, or stays in that word (see
// NewFindWantedInBuffer); text: the units of a UTF-16 text, whose combining
// marks it tells from letters, or nullptr. A reader that cuts a text gives
// the next chunk the kind of a found end (0x880F) for the kind before it when
// its chunk ends so: the kernel takes a found end there for one glued to a
// word, and the next chunk's words count as in the text read whole.
bool EndsInAGluedFoundEnd(const uint16_t* kinds, const uint16_t* kinds_first, int32_t count, const char16_t* text);

// What the search of any word needs of one kind array alone, made once for
// the searches of many words in the same units: per unit whether it is a
// marker and whether a word starts there, and the running count of word
// starts. Units are numbered from `kinds` as the kernel numbers them; the
// index covers units 0 .. count - 1 that lie inside the array. It is made
// only for kinds without tag text (Usable() is false otherwise), and the
// kinds must stay unchanged while a search uses it. text: the units of a
// UTF-16 text, where a combining mark after a found sentence end is told from
// a letter as the kernel tells it; nullptr for an 8-bit text.
class TKernelKindIndex {
public:
    TKernelKindIndex(const uint16_t* kinds, const uint16_t* kinds_first, const uint16_t* kinds_last,
                     int32_t count, const char16_t* text = nullptr);

    bool Usable() const { return usable_; }
    // Whether it was made of these kinds and units.
    bool Covers(const uint16_t* kinds, const uint16_t* kinds_first, const uint16_t* kinds_last,
                int32_t count) const {
        return kinds == kinds_ && kinds_first == first_ && kinds_last == last_ && count == count_;
    }
    // 16 bits from unit u on (u + 16 no more than Units()): markers, word starts.
    uint32_t Markers16(int64_t u) const { return Bits16(markers_.data(), u); }
    uint32_t Starts16(int64_t u) const { return Bits16(starts_.data(), u); }
    // The word starts among units from .. to - 1 (0 <= from <= to <= Units()).
    int32_t StartsBetween(int64_t from, int64_t to) const { return StartsBefore(to) - StartsBefore(from); }
    int64_t Units() const { return units_; }

    // Also indexes where each pair of adjacent units of the text occurs, the
    // units taken by their low byte with the 0x20 bit set (so that a unit's
    // case pair and its 8-bit form share a key), for texts of kMaxPairUnits
    // units at most; a search of the same text then goes from pair to pair
    // of its word's first two units instead of over the blocks between. The
    // text too must then stay unchanged while a search uses the index.
    static constexpr int32_t kMaxPairUnits = 1 << 22;
    template <class Unit>
    void IndexUnitPairs(const Unit* text);
    static uint32_t PairKey(uint32_t first, uint32_t second) {
        return ((first | 0x20) & 0xFF) << 8 | ((second | 0x20) & 0xFF);
    }
    // The units p (ascending) at which PairKey(text[p], text[p + 1]) is key,
    // for the text indexed; nullptr when the pairs of that text are not indexed.
    const int32_t* PairPositions(const void* text, uint32_t key, int32_t& count) const {
        if (text != pairs_text_ || text == nullptr) return nullptr;
        count = pair_from_[key + 1] - pair_from_[key];
        return pair_positions_.data() + pair_from_[key];
    }
    // The first marker at or after unit u (0 <= u <= Units()); Units() for none.
    int64_t NextMarker(int64_t u) const;

private:
    static uint32_t Bits16(const uint64_t* bits, int64_t u) {
        const size_t w = static_cast<size_t>(u >> 6);
        const unsigned s = static_cast<unsigned>(u & 63);
        uint64_t x = bits[w] >> s;
        if (s > 48) x |= bits[w + 1] << (64 - s);
        return static_cast<uint32_t>(x & 0xFFFFu);
    }
    int32_t StartsBefore(int64_t u) const;

    const uint16_t* kinds_;
    const uint16_t* first_;
    const uint16_t* last_;
    int32_t count_;
    int64_t units_ = 0;  // the units indexed: those before count and before the last entry
    bool usable_ = false;
    std::vector<uint64_t> markers_, starts_;  // one bit per unit, and a spare word
    std::vector<int32_t> starts_before_;      // word starts before each word of bits
    const void* pairs_text_ = nullptr;        // the text whose pairs are indexed
    std::vector<int32_t> pair_from_;          // per key, its first entry of pair_positions_
    std::vector<int32_t> pair_positions_;
};

// The same search prepared once for a text and a word, for hit after hit:
// Next(from, ...) answers what NewFindWantedInBuffer answers for text + from,
// count - from and kinds + from (with the same first and last kind entries),
// and advances stats and in_heading alike, without preparing the word again;
// but it reads the units of the text before from, so that an entity's rest
// there is told from markup as in one pass from the text's start.
// The last block of units looked at together is kept, so that the search
// after a hit goes on in it. The text, the kinds and the strings the word
// views must outlive the object and stay unchanged while it is used.
template <class Unit>
class TKernelSearch {
public:
    // index: an index of the same kinds and count, or nullptr; one that is
    // not usable or made of other kinds is not used.
    TKernelSearch(const Unit* text, int32_t count, const uint16_t* kinds,
                  const uint16_t* kinds_first, const uint16_t* kinds_last,
                  const TKernelWord& word, const TKernelOptions& options,
                  const TSectionEndsExist& ends_exist, const TKernelKindIndex* index = nullptr);
    ~TKernelSearch();
    TKernelSearch(const TKernelSearch&) = delete;
    TKernelSearch& operator=(const TKernelSearch&) = delete;

    // The first hit at or after unit `from`, or nullptr (also for a `from`
    // outside 0 .. count - 1).
    const Unit* Next(int32_t from, int32_t& hit_chars, int32_t& exact_length,
                     TSearchStatsRec& stats, bool& in_heading);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// kind_before, in the two routines below: the kind of the unit before the
// buffer (that of the unit before a chunk of a longer text), or 0 for none.
//
// Every allowed unit (the first allowed_count of `allowed`) among the first
// count - 1 units of the buffer whose kind has no tag bit becomes a word unit
// (kind 0x0302, or 0x0204 next to a digit) when, unless at_word_start, the
// first non-tag unit before it (never across a marker; kind_before when all
// units before it in the buffer are tag text or there are none) is a word
// unit, and, unless at_word_end, the first non-tag unit after it (before
// count, never across a marker) is a word unit. An 8-bit buffer is compared
// with the low 8 bits of each allowed unit.
template <class Unit>
void HandleMiddleChars(Unit* buffer, uint16_t* kinds, std::u16string_view allowed,
                       uint16_t allowed_count, int32_t count, bool at_word_end,
                       bool at_word_start, uint16_t kind_before);

// '.', ',', U+00B7 and, with space_too, ' ' between two digits get kind
// 0x0204, so '3.14', '1,000' and '1 000' become single numbers; the first
// unit too after a digit's kind_before.
template <class Unit>
void HandleMiddleCharsInNumbers(bool space_too, const Unit* buffer, uint16_t* kinds,
                                int32_t count, uint16_t kind_before);
// The same, one unit at a time (the reference of the tests).
template <class Unit>
void HandleMiddleCharsInNumbersPlain(bool space_too, const Unit* buffer, uint16_t* kinds,
                                     int32_t count, uint16_t kind_before);

// Removing and replacing one unit in place, and finding an integer in an
// array. Same conventions as bare_assemb.h: an address and an explicit count,
// nothing read or written past the count, nothing allocated.

// Removes every `c` among the first `count` units, moving the rest down, and
// writes a zero unit after the new end when that lies within the count.
// Returns the new length.
int32_t RemoveCharA(uint8_t* buffer, uint8_t c, int32_t count);
int32_t RemoveCharW(char16_t* buffer, char16_t c, int32_t count);

// Every `c1` among the first `count` units becomes `c2`.
void ReplaceChar1ByChar2W(char16_t* buffer, char16_t c1, char16_t c2, int32_t count);

// The 1-based position of the first entry equal to `value` among the first
// `count` entries. When there is none, `value` itself is returned, so a caller
// must not read the result as a position unless it knows `value` is present.
int32_t ScanForInt(int32_t value, const int32_t* entries, int32_t count);

}  // namespace cv
