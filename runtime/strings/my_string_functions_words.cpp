/*
 * Tests whether a stretch of UTF-16 text is bounded by non-word characters, finds occurrences of
 * words or marks, cuts out the words around a position, splits affix-marked words and builds a
 * copy with listed hits replaced. Every boundary test rests on IsWordCharAt, and the searches pass
 * each raw find through BoundedAtLeft and BoundedAtRight or IsWholeWord. Internally the code works
 * with 0-based std::u16string_view offsets and converts them to the 1-based positions callers use.
 * TInsertedTextPositionList holds the hit records that CopyStringsReplacing reads in list order.
 */
#include "runtime/strings/my_string_functions_words.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

namespace {

// Positions are returned as int32_t, so the searches refuse texts longer than this.
constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Whether the character that unit i of s belongs to (0-based, in range) is a
// letter or a decimal digit.
bool IsWordCharAt(std::u16string_view s, size_t i) {
    const char16_t u = s[i];
    // ASCII shortcut: OR-ing 0x20 folds an upper-case letter to lower case, so one range test
    // covers both.
    if (u < 0x80) return (u >= u'0' && u <= u'9') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
    UChar32 c;
    // U16_GET reads the whole code point even when i is a pair's trail unit, so both units of a
    // pair classify alike.
    U16_GET(s.data(), 0, i, s.size(), c);
    return (U_MASK(u_charType(c)) & (U_GC_L_MASK | U_GC_ND_MASK)) != 0;
}

// Calls visit(position) for each occurrence of word in text that the bound
// flags accept, in increasing order, until visit answers false.
template <typename Visit>
void ForEachBoundedOccurrence(std::u16string_view word, std::u16string_view text,
                              TMySearchFlags flags, Visit visit) {
    if (word.empty() || text.empty() || text.size() > kInt32Max) return;
    const bool left = flags.Contains(myLeftBounded);
    const bool right = flags.Contains(myRightBounded);
    const auto len = static_cast<int32_t>(word.size());
    // Restarting one unit past each find counts overlaps: "aa" in "aaa" is found at 1 and 2.
    for (size_t at = text.find(word); at != std::u16string_view::npos; at = text.find(word, at + 1)) {
        // p is 1-based and the match's last character is at p + len - 1, as the boundary tests
        // expect.
        const auto p = static_cast<int32_t>(at + 1);
        if (left && !BoundedAtLeft(text, p, p + len - 1)) continue;
        if (right && !BoundedAtRight(text, p, p + len - 1)) continue;
        if (!visit(p)) return;
    }
}

// 1-based position of mark in text at or after from; 0 when absent or empty.
int32_t PosFrom(std::u16string_view text, std::u16string_view mark, int32_t from) {
    if (mark.empty() || text.size() > kInt32Max) return 0;
    // A from below 1 is treated as 1; the 0-based start is from - 1.
    const size_t start = static_cast<size_t>(std::max(from, 1) - 1);
    if (start >= text.size()) return 0;
    const size_t at = text.find(mark, start);
    return at == std::u16string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

template <typename C>
const C* StrPosNearer(const C* text, const C* mark1, const C* mark2) {
    if (!text) return nullptr;
    const std::basic_string_view<C> t(text);
    size_t best = std::basic_string_view<C>::npos;
    for (const C* mark : {mark1, mark2}) {
        if (!mark || !*mark) continue;
        // npos is the largest size_t, so an absent mark never wins the minimum.
        best = std::min(best, t.find(std::basic_string_view<C>(mark)));
    }
    return best == std::basic_string_view<C>::npos ? nullptr : text + best;
}

}  // namespace

// ---------------------------------------------------------------------------
// Boundary tests

bool BoundedAtLeft(std::u16string_view s, int32_t first, int32_t) {
    if (first == 1) return true;
    // For s of length 3, first 4 is still accepted: the character before it is s[2].
    if (first < 1 || static_cast<size_t>(first) - 1 > s.size()) return false;
    return !IsWordCharAt(s, static_cast<size_t>(first) - 2);
}

bool BoundedAtRight(std::u16string_view s, int32_t, int32_t last) {
    if (last < 0 || static_cast<size_t>(last) > s.size()) return false;
    // When last is the final character, nothing follows it, so the stretch is bounded.
    if (static_cast<size_t>(last) == s.size()) return true;
    return !IsWordCharAt(s, static_cast<size_t>(last));
}

bool BoundedWholeWord(std::u16string_view s, int32_t first, int32_t last) {
    return BoundedAtLeft(s, first, last) && BoundedAtRight(s, first, last);
}

bool IsBoundedOnLeft(std::u16string_view s, int32_t first) {
    if (first <= 1) return true;
    if (static_cast<size_t>(first) - 1 > s.size()) return false;
    return !IsWordCharAt(s, static_cast<size_t>(first) - 2);
}

bool IsBoundedOnRight(std::u16string_view s, int32_t after) {
    if (after < 1) return false;
    // after is exclusive: for a stretch p to p+len-1 it is p + len, so a stretch ending at the
    // last unit has after just past the end.
    if (static_cast<size_t>(after) > s.size()) return true;
    return !IsWordCharAt(s, static_cast<size_t>(after) - 1);
}

bool IsWholeWord(std::u16string_view s, int32_t first, int32_t after) {
    return IsBoundedOnLeft(s, first) && IsBoundedOnRight(s, after);
}

// ---------------------------------------------------------------------------
// Searches

std::unique_ptr<TCVLongintList> PositionsWordFoundIn(std::u16string_view word,
                                                     std::u16string_view text,
                                                     TMySearchFlags flags) {
    auto positions = std::make_unique<TCVLongintList>();
    ForEachBoundedOccurrence(word, text, flags, [&](int32_t p) {
        positions->AddOne(p);
        return true;
    });
    return positions;
}

int32_t PosWordFoundIn(std::u16string_view word, std::u16string_view text, TMySearchFlags flags) {
    int32_t found = -1;
    ForEachBoundedOccurrence(word, text, flags, [&](int32_t p) {
        found = p;
        return false;
    });
    return found;
}

int32_t WholeWordPositionOfXinUpcaseText(int32_t from, std::u16string_view x,
                                         std::u16string_view text) {
    if (x.size() > kInt32Max) return 0;
    const auto len = static_cast<int32_t>(x.size());
    for (int32_t p = PosFrom(text, x, from); p > 0; p = PosFrom(text, x, p + 1)) {
        // IsWholeWord takes the exclusive end, hence p + len rather than p + len - 1.
        if (IsWholeWord(text, p, p + len)) return p;
    }
    return 0;
}

int32_t NearerOfTwo(int32_t a, int32_t b) {
    if (a >= 1 && b >= 1) return std::min(a, b);
    // Trace: (4, 7) gives 4, (4, 0) gives 4, (0, 7) gives 7, (0, 0) gives 0, (-1, 7) gives 0.
    if (b == 0) return a;
    if (a == 0) return b;
    return 0;
}

int32_t PosExNearer(std::u16string_view text, std::u16string_view mark1, std::u16string_view mark2,
                    int32_t from) {
    return NearerOfTwo(PosFrom(text, mark1, from), PosFrom(text, mark2, from));
}

const char* StrPosNearerA(const char* text, const char* mark1, const char* mark2) {
    return StrPosNearer(text, mark1, mark2);
}

const char16_t* StrPosNearerW(const char16_t* text, const char16_t* mark1, const char16_t* mark2) {
    return StrPosNearer(text, mark1, mark2);
}

// ---------------------------------------------------------------------------
// Context and word parts

std::u16string NManyWordsContext(TSearchRequirementSeeks seek, std::u16string_view text,
                                 int32_t position, int32_t n) {
    const bool both = seek == ccp_FoundWithinNWordsOfSearchword || seek == ccp_FoundWithinNWordsOf;
    const bool left_only = seek == ccp_FoundWithinNWordsToLeftOfSearchword ||
                           seek == ccp_FoundWithinNWordsToLeftOf;
    const bool right_only = seek == ccp_FoundWithinNWordsToRightOfSearchword ||
                            seek == ccp_FoundWithinNWordsToRightOf;
    if (!both && !left_only && !right_only) return {};
    if (position < 1 || static_cast<size_t>(position) > text.size()) return {};

    // 1-based positions; word(p) for 1 <= p <= len.
    const auto len = static_cast<int64_t>(text.size());
    const auto word = [&](int64_t p) { return IsWordCharAt(text, static_cast<size_t>(p - 1)); };

    // Left boundary: the separator before the context's first word, or 0.
    int64_t left = position;
    // Trace: in "one two three", position 9 (the t of three), n 1: left leaves "three" to the
    // space at 8, then crosses it and "two" to stop at the space at 4.
    if (!right_only) {
        while (left >= 1 && word(left)) --left;
        for (int64_t count = 1; count <= n && left >= 1; ++count) {
            while (left >= 1 && !word(left)) --left;
            while (left >= 1 && word(left)) --left;
        }
        // The separator is a whole character: both units of a pair.
        if (left >= 2 && U16_IS_TRAIL(text[static_cast<size_t>(left - 1)]) &&
            U16_IS_LEAD(text[static_cast<size_t>(left - 2)])) {
            --left;
        }
    }
    // Right boundary: the first character of the word after the context, or
    // just after the end.
    int64_t right = position;
    // Right first leaves the word at position and its following separator, then crosses n more
    // words with their separators; in the trace it passes "three" and ends at 14, just past the
    // end.
    if (!left_only) {
        while (right <= len && word(right)) ++right;
        while (right <= len && !word(right)) ++right;
        for (int64_t count = 1; count <= n && right <= len; ++count) {
            while (right <= len && word(right)) ++right;
            while (right <= len && !word(right)) ++right;
        }
    }
    // Trace continued: both sides give positions 4 to 13, " two three"; left only gives 4 to 8, "
    // two "; right only gives 9 to 13, "three".
    const int64_t from = right_only ? position : std::max<int64_t>(left, 1);
    const int64_t to = left_only ? position - 1 : right - 1;  // inclusive
    // Left only at position 1 gives to 0, below from, so the result is empty.
    if (to < from) return {};
    return std::u16string(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

TPalavra PalavraFromString(std::u16string_view word) {
    TPalavra result;
    const size_t a = word.find(u'<');
    const size_t b = a == std::u16string_view::npos ? a : word.find(u'>', a + 1);
    // A leading "<" makes a prefix even when the ">" ends the word: "<un>" gives prefix "<un>" and
    // an empty root; with no ">" the prefix is empty and the whole word is root.
    if (a == 0) {
        const size_t root_start = b == std::u16string_view::npos ? 0 : b + 1;
        result.prefixo = word.substr(0, root_start);
        result.raiz = word.substr(root_start);
    } else if (b != std::u16string_view::npos && b + 1 == word.size()) {
        result.raiz = word.substr(0, a);
        result.sufixo = word.substr(a);
    } else if (b != std::u16string_view::npos) {
        result.raiz = word.substr(0, a);
        result.raiz += word.substr(b + 1);
        // The infix keeps both brackets: for "a<b>c", a 1 and b 3 give "<b>".
        result.infixo = word.substr(a, b - a + 1);
    } else {
        result.raiz = word;
    }
    return result;
}

bool HasAffixes(std::u16string_view word) {
    const size_t a = word.find(u'<');
    // Only the first "<" counts; a ">" before it is not looked at.
    return a != std::u16string_view::npos && word.find(u'>', a + 1) != std::u16string_view::npos;
}

// ---------------------------------------------------------------------------
// Replacing copy

TInsertedTextPositionList::~TInsertedTextPositionList() { TInsertedTextPositionList::Clear(); }

// The destructor calls this Clear while the object is still this class, so the Notify override
// frees the holders; once TList's destructor runs the override no longer applies.
void TInsertedTextPositionList::Clear() { TList::Clear(); }

void TInsertedTextPositionList::Notify(void* item, TListNotification action) {
    // Deleted items are holders made by AddOne, freed here before the base is told.
    if (action == lnDeleted) delete static_cast<TInsertedTextHolder*>(item);
    TList::Notify(item, action);
}

int32_t TInsertedTextPositionList::AddOne(const TInsertedTextRec& rec) {
    return Add(new TInsertedTextHolder(rec));
}

int32_t TInsertedTextPositionList::GetAHitStart(int32_t i) const {
    // A null slot is treated like a bad index.
    if (i < 0 || i >= Count() || !Get(i)) return -1;
    return static_cast<const TInsertedTextHolder*>(Get(i))->data.hit_place_in_chars;
}

TInsertedTextRec TInsertedTextPositionList::GetOne(int32_t i) const {
    if (i < 0 || i >= Count() || !Get(i)) return {};
    return static_cast<const TInsertedTextHolder*>(Get(i))->data;
}

std::u16string CopyStringsReplacing(std::u16string_view source, std::u16string_view old,
                                    std::u16string_view new_text,
                                    const TInsertedTextPositionList& positions, TRightOrLeft side) {
    std::u16string result;
    const int64_t growth = (static_cast<int64_t>(new_text.size()) - static_cast<int64_t>(old.size())) *
                           positions.Count();
    // Reserve estimate: each hit changes the length by the size difference; clamping keeps a
    // negative total from wrapping when cast to size_t.
    result.reserve(static_cast<size_t>(std::clamp<int64_t>(
        static_cast<int64_t>(source.size()) + growth, 0, static_cast<int64_t>(kInt32Max))));
    const auto old_len = static_cast<int64_t>(old.size());
    const auto source_len = static_cast<int64_t>(source.size());
    int64_t read = 0;  // 0-based: the first unit not yet copied
    for (int32_t i = 0; i < positions.Count(); ++i) {
        MyYieldProcess();
        if (!positions.Get(i)) continue;
        const int64_t h = positions.GetAHitStart(i);
        // Hit positions are 1-based. With old "ab": at_left hit 3 gives start 2, and at_right hit
        // 5 gives start 2 as well.
        const int64_t start = side == at_right ? h - 1 - old_len : h - 1;
        // start < read rejects overlap with the previous replacement, and since read is never
        // negative it also rejects negative starts.
        if (start < read || start + old_len > source_len) continue;
        result.append(source.substr(static_cast<size_t>(read), static_cast<size_t>(start - read)));
        result.append(new_text);
        read = start + old_len;
    }
    // The tail after the last replacement, or all of source when none was made.
    result.append(source.substr(static_cast<size_t>(read)));
    return result;
}

}  // namespace cv
