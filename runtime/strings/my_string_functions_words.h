// Word boundaries, whole-word searches, the words around a position, the
// nearer of two marks, affix-marked words and a copy that replaces hits.
//
// A word character is a letter or a decimal digit (Unicode categories L* and
// Nd); both units of a surrogate pair are the character they encode.
// Positions are 1-based and counted in UTF-16 units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class TCVLongintList;  // runtime/lists/Useful_Classes.h

// ---------------------------------------------------------------------------
// Boundary tests

// first is 1, or first > 1 and the character before it is not a word
// character. False for first below 1 or beyond the end + 1. last is not used.
bool BoundedAtLeft(std::u16string_view s, int32_t first, int32_t last);
// last is the length of s, or last is below it and the character after last
// is not a word character. False for last below 0 or beyond the end. first is
// not used.
bool BoundedAtRight(std::u16string_view s, int32_t first, int32_t last);
bool BoundedWholeWord(std::u16string_view s, int32_t first, int32_t last);

// first is 1 or less, or the character before first is not a word character.
// False for first beyond the end + 1.
bool IsBoundedOnLeft(std::u16string_view s, int32_t first);
// after (the position just after a stretch) lies beyond the end of s, or the
// character at after is not a word character. False for after below 1.
bool IsBoundedOnRight(std::u16string_view s, int32_t after);
bool IsWholeWord(std::u16string_view s, int32_t first, int32_t after);

// ---------------------------------------------------------------------------
// Searches

// The positions of every occurrence of word in text, increasing; each search
// starts one unit after the previous find, so overlapping occurrences count.
// With myLeftBounded in flags only occurrences bounded at the left are kept,
// with myRightBounded only those bounded at the right of their last
// character; other flags are ignored. Empty when word or text is empty.
std::unique_ptr<TCVLongintList> PositionsWordFoundIn(std::u16string_view word,
                                                     std::u16string_view text,
                                                     TMySearchFlags flags);
// The first position PositionsWordFoundIn would list; -1 when there is none
// or either string is empty.
int32_t PosWordFoundIn(std::u16string_view word, std::u16string_view text, TMySearchFlags flags);
// The first occurrence of x at or after from (below 1 counts as 1) that is a
// whole word (IsWholeWord); 0 when there is none or x is empty. Case is
// compared exactly: callers pass upper-cased text and x.
int32_t WholeWordPositionOfXinUpcaseText(int32_t from, std::u16string_view x,
                                         std::u16string_view text);

// The smaller when both are at least 1; otherwise a when b is 0, b when a is
// 0, else 0.
int32_t NearerOfTwo(int32_t a, int32_t b);
// NearerOfTwo of the first positions of mark1 and of mark2 at or after from;
// 0 when neither occurs (an empty mark never occurs; from below 1 counts as
// 1).
int32_t PosExNearer(std::u16string_view text, std::u16string_view mark1,
                    std::u16string_view mark2, int32_t from);
// In a zero-terminated text: the address of the earlier of the first
// occurrences of the zero-terminated marks; null when neither occurs or the
// text is null (a null or empty mark never occurs).
const char* StrPosNearerA(const char* text, const char* mark1, const char* mark2);
const char16_t* StrPosNearerW(const char16_t* text, const char16_t* mark1, const char16_t* mark2);

// ---------------------------------------------------------------------------
// Context and word parts

// The stretch of text holding the word at position and n words on both sides
// (ccp_FoundWithinNWordsOfSearchword, ccp_FoundWithinNWordsOf), on the left
// only (ccp_FoundWithinNWordsToLeftOfSearchword, ccp_FoundWithinNWordsToLeftOf)
// or on the right only (ccp_FoundWithinNWordsToRightOfSearchword,
// ccp_FoundWithinNWordsToRightOf); empty for any other seek. The left side
// starts with the separator before its first word (or at the start of the
// text); the right side ends with the separator after its last word. The left
// part ends just before position, the right part starts at it. Empty when
// position lies outside text.
std::u16string NManyWordsContext(TSearchRequirementSeeks seek, std::u16string_view text,
                                 int32_t position, int32_t n);

// The word split at its first affix, marked by angle brackets that it keeps:
// "<un>do" prefix "<un>" and root "do"; "walk<ed>" root "walk" and suffix
// "<ed>"; "a<b>c" root "ac" and infix "<b>"; a word without a complete pair
// is all root.
TPalavra PalavraFromString(std::u16string_view word);
// The word holds a "<" and, after it, a ">".
bool HasAffixes(std::u16string_view word);

// ---------------------------------------------------------------------------
// Replacing copy

// One hit of a replacing operation.
struct TInsertedTextRec {
    int32_t text_convert_num = 0;
    int32_t hit_number = 0;
    int32_t hit_place_in_chars = 0;  // position in the source text
    int32_t exact_hit_len = 0;
};

class TInsertedTextHolder : public TObject {
public:
    explicit TInsertedTextHolder(const TInsertedTextRec& rec) : data(rec) {}
    TInsertedTextRec data;
};

// The hits of a replacing operation, in increasing order of position. Owns
// its holders: Delete and Clear free them (Extract hands one back).
class TInsertedTextPositionList : public TList {
public:
    TInsertedTextPositionList() = default;
    ~TInsertedTextPositionList() override;
    void Clear() override;

    // Appends a holder with a copy of rec; its index.
    int32_t AddOne(const TInsertedTextRec& rec);
    // hit_place_in_chars of item i; -1 for a bad index.
    int32_t GetAHitStart(int32_t i) const;
    // A copy of item i's record; a zero record for a bad index.
    TInsertedTextRec GetOne(int32_t i) const;

protected:
    void Notify(void* item, TListNotification action) override;
};

// source with the stretch of old's length at every listed hit replaced by
// new_text. A hit's position is the first unit of the stretch (side at_left)
// or the unit just after it (at_right). Hits are taken in list order,
// yielding to the host once per hit; a hit whose stretch does not lie inside
// source or starts before the end of the previous replaced stretch is
// skipped. With no usable hit the result is source.
std::u16string CopyStringsReplacing(std::u16string_view source, std::u16string_view old,
                                    std::u16string_view new_text,
                                    const TInsertedTextPositionList& positions, TRightOrLeft side);

}  // namespace cv
