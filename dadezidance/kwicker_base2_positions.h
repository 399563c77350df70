// Unit kwicker_base2: the word positions of a dadezidance line.
//
// Each word round the search word has a sort position (start relative to the
// line's midpoint, length, and the boundary that follows it). Span s
// (TDadezidance_span_type, 0 .. 101, the centre 50) is kept in the line's
// fixed positions for 45 .. 55, in other_left_collocs item 44 - s below
// that (L6 is item 0) and in other_right_collocs item s - 56 above (R6 is
// item 0); a position beyond the end of its list holds no word.
//
// Also here: the tag-position list stored with a line, the merged sort and
// tag list made for display, and the routines that read the word at a
// position without touching the line text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class TCVBaseDataClass;
struct TKwickerEntryRec;
struct TextTagRec;

#pragma pack(push, 1)

// One word position of a line.
struct TSortInfoRec {
    int16_t start_position = 0;  // characters from the line's midpoint
    int16_t coll_length = 0;     // 0: no word here
    Tcollocates_stop_at_type barrier = coll_stop_none;  // strongest boundary after the word
    uint8_t pad = 0;                                     // written as held
};

// The colours of a tag (TColor values).
struct TForeBackColoursArray {
    int32_t foreground = 0;
    int32_t background = 0;
};

// One tag inside a line text.
struct TTagPositionRec {
    int16_t used_length = 0;   // characters of the tag shown; 0 hides it
    int16_t tag_position = 0;  // character position in the line
    TForeBackColoursArray tag_colours;
    int16_t tag_number = -1;   // 1-based in the user's tag list; -1 none
    uint8_t pad[2] = {};
};

// The head of a versioned tag-position stream.
struct TTagPositionsExtraRec {
    int32_t version = 0;
    int32_t centre_sw_position = 0;  // character position of the search word
    TStoredBoolean search_word_started_with_Tag;
    uint8_t pad[3] = {};
    uint8_t spare[52] = {};
};

#pragma pack(pop)

static_assert(sizeof(TSortInfoRec) == 6);
static_assert(offsetof(TSortInfoRec, coll_length) == 2);
static_assert(offsetof(TSortInfoRec, barrier) == 4);
static_assert(sizeof(TForeBackColoursArray) == 8);
static_assert(sizeof(TTagPositionRec) == 16);
static_assert(offsetof(TTagPositionRec, tag_position) == 2);
static_assert(offsetof(TTagPositionRec, tag_colours) == 4);
static_assert(offsetof(TTagPositionRec, tag_number) == 12);
static_assert(sizeof(TTagPositionsExtraRec) == 64);
static_assert(offsetof(TTagPositionsExtraRec, centre_sw_position) == 4);
static_assert(offsetof(TTagPositionsExtraRec, search_word_started_with_Tag) == 8);
static_assert(offsetof(TTagPositionsExtraRec, spare) == 12);

// ---------------------------------------------------------------------------
// Sort-position list

class TSortInfoRecHolder : public TObject {
public:
    explicit TSortInfoRecHolder(const TSortInfoRec& r) : rec(r) {}
    TSortInfoRec rec;
};

class TSortInfoRecList : public TOwnedHoldersList<TSortInfoRecHolder> {
public:
    // Frees every holder, packs and empties the list.
    void Clear() override;
    void AddSortInfo(const TSortInfoRec& rec);
    // Item i, or an all-zero record outside the list.
    TSortInfoRec GetSortInfo(int32_t i) const;
    // The 6 bytes of every item in order; true.
    bool SaveToStream(TStream& stream) const;
    // Appends `count` stored items (one layout in every version). False for
    // a count below 0 or one the bytes left cannot hold (nothing is read
    // then), and on a short stream.
    bool ReadFromStream(int32_t count, int32_t version, TStream& stream);
};

// ---------------------------------------------------------------------------
// Tag-position list

class TTagPositionHolder : public TObject {
public:
    explicit TTagPositionHolder(const TTagPositionRec& r) : rec(r) {}
    TTagPositionRec rec;
};

class TTagPositionsList : public TOwnedHoldersList<TTagPositionHolder> {
public:
    TTagPositionsExtraRec extrainfo;
    bool fHasTagFileData = false;

    // Frees the holders and zeroes extrainfo.
    void Clear() override;
    void AddTagPosition(const TTagPositionRec& rec);
    // Item i; at or beyond the count (or below 0) a zero record with
    // tag_number -1.
    TTagPositionRec GetTagPosition(int32_t i) const;
    // used_length of item i := 0 when i is inside the list.
    void SetToZeroLength(int32_t i);
    // The colours of every item from element tag_number - 1 of tags; an item
    // whose number lies outside the array keeps its colours.
    void ChangeColoursTo(const TextTagRec* tags, int32_t tag_count);
    // extrainfo (its version raised to at least 1), then every item.
    bool SaveToStream(TStream& stream);
    // count < 0: the 64-byte head, then -count items; count > 0: the old
    // form without head, where an item at centre_sw_position (set by the
    // caller) marks search_word_started_with_Tag. False for a count the bytes
    // left cannot hold (nothing read) and on a short stream.
    bool ReadFromStream(int32_t count, TStream& stream);
};

// ---------------------------------------------------------------------------
// Merged sort-and-tag list (display only)

struct TSortAndTagMergedRec {
    int16_t tag_number = 0;
    TExtraFontCategory category = efc_tag;
    TDadezidance_span_type span_lugar = span_L50;
    bool is_pre_SW_EMPTY = false;
    bool isATag = false;
    bool tag_to_show = false;
    bool Colouring_word_instead_of_tag = false;
    int32_t end_of_first_tag = 0;
    int32_t words_length = 0;
    int32_t tag_length = 0;
    int32_t string_position = 0;
    Tcollocates_stop_at_type barrier = coll_stop_none;
};

class TSortAndTagMergedHolder : public TObject {
public:
    explicit TSortAndTagMergedHolder(const TSortAndTagMergedRec& r) : rec(r) {}
    TSortAndTagMergedRec rec;
};

class TSortAndTagMergedList : public TOwnedHoldersList<TSortAndTagMergedHolder> {
public:
    void Clear() override;
    void AddItem(const TSortAndTagMergedRec& rec);
    // Item i, or an all-zero record beyond the list.
    TSortAndTagMergedRec GetItem(int32_t i) const;
    // Change item i when it is inside the list; nothing otherwise.
    void SetItem(int32_t i, const TSortAndTagMergedRec& rec);
    void SetStringPosition(int32_t i, int32_t value);
    void SetWordsLength(int32_t i, int32_t value);
    // The first item at the centre that is not a tag; -1 when none.
    int32_t IndexOfNonTagCentreSpan() const;
    // By string_position, ascending.
    void SortEm();
};

// ---------------------------------------------------------------------------
// Position routines

// The sort position of span s (all zero when the line has none there).
TSortInfoRec SortInfoForSpan(const TKwickerEntryRec& line, int32_t s);

// The line text at character midpoint + start (bytes in an 8-bit list,
// UTF-16 units in a UTF-16 list); nil when the line has no text.
const void* TextPointerAt(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t start);
const void* TextPointerForSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s);
// midpoint + start + 1: the 1-based character index of a word.
inline int32_t LineIndexOfSpanStart(int32_t midpoint, int32_t start) { return midpoint + start + 1; }

// The last position of a window from the centre rightwards (or leftwards) as
// far as `far`, ended by an empty position or, unless stop is
// coll_stop_none, a boundary at least as strong as stop.
int32_t SpanLimit(bool rightwards, int32_t far, Tcollocates_stop_at_type stop, const TKwickerEntryRec& line);

// The word at a position, as character offsets into the line text: the word
// is [start, end). Empty when there is none.
struct TWordBounds {
    int32_t start = 0;
    int32_t end = 0;
    bool Empty() const { return end <= start; }
};

// The bounds of the word at span s of a line of `line_length` characters,
// in the list's mode: none when the position is empty, lies outside the line
// or reaches its end. At the centre a "<" just before the word is taken in
// and, when the search word contains a tag, tags at both ends are left out.
// Trailing characters that are neither letters nor digits are left out; a
// position of such characters alone gives none. The line is not changed.
TWordBounds WordBoundsAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s,
                             int32_t line_length);

// Whether the words at the positions of a list's lines are looked up in a
// lemma list.
bool UsesLemmaList(const TCVBaseDataClass& list);

// The word at span s into `word` (its memory kept from call to call);
// false, with word empty, when there is none. When the list uses a lemma
// list and the word is in it, lemmatised is set and (except at the centre)
// word becomes the headword.
bool WordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, bool& lemmatised,
                int32_t line_length, std::u16string& word);
// The same with the list's use of a lemma list given (for loops over many
// words of one list: UsesLemmaList once).
bool WordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, bool& lemmatised,
                int32_t line_length, std::u16string& word, bool using_lemmalist);

// The same as a new string of the list's mode in its arena (nil when there
// is no word); the caller frees it with the list's delete function.
void* WordAtSpanAsEntryString(TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s,
                              bool& lemmatised, int32_t line_length);

// The characters of the centre position of the line text.
std::u16string CentreWordText(std::u16string_view line_text, const TKwickerEntryRec& line);

// The text advanced by n characters; nil gives the empty text.
const void* PointerAtCharacter(const void* text, bool unicode, int32_t n);

// efc_sort2 for level 2, efc_sort3 for level 3, efc_sort1 otherwise.
TExtraFontCategory SortLevelFontCategory(int32_t level);

// The pattern list's column to span (column 0 is L5, 10 is R5), and its
// right-to-left twin.
inline int32_t PatternColumnSpan(int32_t column) { return column + 45; }
inline int32_t PatternColumnSpanRightToLeft(int32_t column) { return 55 - column; }

}  // namespace cv
