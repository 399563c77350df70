// Unit kwicker_base: one dadezidance line (TDadezidanceEntry) with its stored
// record, its stream, the duplicate test, the mean word rank, and the
// routines that complete a line's position statistics when a sentence,
// paragraph, heading or section ends.
//
// Line stream: the 224-byte TKwickerEntryRecBase (sentinel 500), the line
// text and the tag-context text (counted strings of the list's mode), the
// context words (int32 count, 6-byte items), the tag positions (int32 count
// negated, then the 64-byte head and 16-byte items; a positive count is the
// old form without head), then L6.. and R6.. (count and items each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_line_source.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class TCVWordList;

#pragma pack(push, 1)

using TFixedArray_of_Sort_pos = TSortInfoRec[11];  // L5 .. R5

// The stored part of a line, written and read whole.
struct TKwickerEntryRecBase {
    int32_t sentinel = 0;  // 500 when written; |500| accepted
    uint32_t byte_position = 0;
    int32_t hit_characters = 0;
    int32_t word_num = 0;
    int32_t filename_num_original = 0;  // 1-based in the source-text list
    int32_t sw_number = 0;              // 0-based search word
    int32_t dadezidance_line_mean_word_rank = 0;
    uint8_t spare_percent_of_file = 0;
    TStoredBoolean has_percent;
    uint8_t ExtraKwickerEntryDatNum = 0;
    uint8_t tag_context_sort_Ptrpos = 0;
    int16_t midpoint = 0;
    TFixedArray_of_Sort_pos fixed_sort_positions = {};
    int32_t tag_context_distance_from_SW = 0;
    int16_t sw_starts = 0;
    int16_t sw_finishes = 0;
    TStoredBoolean ColouringTag_at_centre_word;
    TStoredBoolean showing_empty_tag_by_SW;
    TStoredBoolean sw_contains_a_tag;
    uint8_t spareB = 0;
    int32_t merge_num = 0;
    int32_t conc_line_chars = 0;
    uint32_t spare_pointer = 0;
    float percent_of_file = 0;
    int64_t byte_size_of_file = 0;
    uint8_t spare[16] = {};
    double textfile_date = 0;
    TSearchStatsRec extras;
    uint8_t padding[4] = {};
};

#pragma pack(pop)

static_assert(sizeof(TKwickerEntryRecBase) == 224);
static_assert(offsetof(TKwickerEntryRecBase, byte_position) == 4);
static_assert(offsetof(TKwickerEntryRecBase, hit_characters) == 8);
static_assert(offsetof(TKwickerEntryRecBase, word_num) == 12);
static_assert(offsetof(TKwickerEntryRecBase, filename_num_original) == 16);
static_assert(offsetof(TKwickerEntryRecBase, sw_number) == 20);
static_assert(offsetof(TKwickerEntryRecBase, dadezidance_line_mean_word_rank) == 24);
static_assert(offsetof(TKwickerEntryRecBase, spare_percent_of_file) == 28);
static_assert(offsetof(TKwickerEntryRecBase, has_percent) == 29);
static_assert(offsetof(TKwickerEntryRecBase, ExtraKwickerEntryDatNum) == 30);
static_assert(offsetof(TKwickerEntryRecBase, tag_context_sort_Ptrpos) == 31);
static_assert(offsetof(TKwickerEntryRecBase, midpoint) == 32);
static_assert(offsetof(TKwickerEntryRecBase, fixed_sort_positions) == 34);
static_assert(offsetof(TKwickerEntryRecBase, tag_context_distance_from_SW) == 100);
static_assert(offsetof(TKwickerEntryRecBase, sw_starts) == 104);
static_assert(offsetof(TKwickerEntryRecBase, sw_finishes) == 106);
static_assert(offsetof(TKwickerEntryRecBase, ColouringTag_at_centre_word) == 108);
static_assert(offsetof(TKwickerEntryRecBase, showing_empty_tag_by_SW) == 109);
static_assert(offsetof(TKwickerEntryRecBase, sw_contains_a_tag) == 110);
static_assert(offsetof(TKwickerEntryRecBase, spareB) == 111);
static_assert(offsetof(TKwickerEntryRecBase, merge_num) == 112);
static_assert(offsetof(TKwickerEntryRecBase, conc_line_chars) == 116);
static_assert(offsetof(TKwickerEntryRecBase, spare_pointer) == 120);
static_assert(offsetof(TKwickerEntryRecBase, percent_of_file) == 124);
static_assert(offsetof(TKwickerEntryRecBase, byte_size_of_file) == 128);
static_assert(offsetof(TKwickerEntryRecBase, spare) == 136);
static_assert(offsetof(TKwickerEntryRecBase, textfile_date) == 152);
static_assert(offsetof(TKwickerEntryRecBase, extras) == 160);
static_assert(offsetof(TKwickerEntryRecBase, padding) == 220);

// The stored part of a line in memory: the stored record's fields but its
// sentinel and reserved bytes, laid out without gaps.
#pragma pack(push, 4)
struct TKwickerEntryRecHeld {
    int64_t byte_size_of_file = 0;
    double textfile_date = 0;
    TSearchStatsRec extras;
    uint32_t byte_position = 0;
    int32_t hit_characters = 0;
    int32_t word_num = 0;
    int32_t filename_num_original = 0;  // 1-based in the source-text list
    int32_t sw_number = 0;              // 0-based search word
    int32_t dadezidance_line_mean_word_rank = 0;
    int32_t tag_context_distance_from_SW = 0;
    int32_t merge_num = 0;
    int32_t conc_line_chars = 0;
    float percent_of_file = 0;
    int16_t midpoint = 0;
    int16_t sw_starts = 0;
    int16_t sw_finishes = 0;
    TStoredBoolean has_percent;
    TStoredBoolean ColouringTag_at_centre_word;
    TStoredBoolean showing_empty_tag_by_SW;
    TStoredBoolean sw_contains_a_tag;
    uint8_t ExtraKwickerEntryDatNum = 0;
    uint8_t tag_context_sort_Ptrpos = 0;
    TFixedArray_of_Sort_pos fixed_sort_positions = {};
};
#pragma pack(pop)
static_assert(sizeof(TKwickerEntryRecHeld) == 196);

// The stored record's reserved bytes, kept for a line read with any of them
// set so that it is written back as it was read.
struct TKwickerEntryRecReserved {
    uint8_t spare_percent_of_file = 0;
    uint8_t spareB = 0;
    uint32_t spare_pointer = 0;
    uint8_t spare[16] = {};
    uint8_t padding[4] = {};
    bool Any() const;
};

// The in-memory record of a stored one, and its reserved bytes.
void KwickerRecFromStored(const TKwickerEntryRecBase& stored, TKwickerEntryRecHeld& rec,
                          TKwickerEntryRecReserved& reserved);
// The stored record of an in-memory one (sentinel 500); reserved: nil for zeros.
void KwickerRecToStored(const TKwickerEntryRecHeld& rec, const TKwickerEntryRecReserved* reserved,
                        TKwickerEntryRecBase& stored);

inline constexpr int32_t kKwickerSentinel = 500;
// byte_size_of_file of a text whose size was not found.
inline constexpr int64_t kUnknownFileSize = 2147483647;
// The first list versions with the stored percent, and with conc_line_chars.
inline constexpr int32_t kFirstKwickerVersionWithPercent = 23;
inline constexpr int32_t kFirstKwickerVersionWithLineChars = 22;
inline constexpr int32_t kFirstKwickerVersionWithCurrentRecord = 24;

// The sort position of span s in the fixed array (45 <= s <= 55; none
// outside it), by value.
inline TSortInfoRec FixedSortPosition(const TKwickerEntryRecHeld& base, int32_t s) {
    if (s < TFixedSortSpanRange_Low || s > TFixedSortSpanRange_High) return TSortInfoRec{};
    return base.fixed_sort_positions[s - TFixedSortSpanRange_Low];
}
inline void SetFixedSortPosition(TKwickerEntryRecHeld& base, int32_t s, const TSortInfoRec& rec) {
    if (s < TFixedSortSpanRange_Low || s > TFixedSortSpanRange_High) return;
    base.fixed_sort_positions[s - TFixedSortSpanRange_Low] = rec;
}

// What few lines have: their lists, their tag context and the reserved bytes
// of a stored record read.
struct TKwickerLineRarities {
    std::unique_ptr<TSortInfoRecList> other_context_words;
    std::unique_ptr<TTagPositionsList> tag_positions_in_line;
    std::unique_ptr<TSortInfoRecList> other_left_collocs;   // item 0 is L6
    std::unique_ptr<TSortInfoRecList> other_right_collocs;  // item 0 is R6
    TEntryString tag_context = nullptr;
    TKwickerEntryRecReserved reserved;
};

// The in-memory line: the stored part and what the line owns beyond it.
// The texts are strings of the owning list's mode in its arena (nil for
// none); the entry frees them. A line the search made or read has its lists
// made when something goes into them (lists_on_demand: a nil list is an
// empty one). The lists, the tag context and reserved bytes read are kept
// apart (rare), made when the line first has one.
//
// hit_characters counts the hit's characters in the line, as the line shows
// them (runs of white space made one blank).
//
// A line the search made from kept text (line_source not nil, see
// kwicker_line_source.h) holds in conc_line only held_count of its units
// from held_from on: every unit its positions, its hit and its context words
// reach. Where those units are the kept units themselves (held_in_source),
// conc_line points at them in the kept run, held_source_at units after
// source_from, and is not the line's own string. Its whole text, line_length
// units, is made from source_units kept units from source_from on after
// line_pad blanks; a line of bytes in a UTF-16 list is decoded as
// line_decoding says, from line_code_page.
struct TKwickerEntryRec {
    TKwickerEntryRecHeld base;
    int32_t source_from = 0;
    std::unique_ptr<TKwickerLineRarities> rare;  // nil: none of them
    TEntryString conc_line = nullptr;
    const TKwickerLineSource* line_source = nullptr;
    int32_t line_length = 0;
    int16_t source_units = 0;
    int16_t line_pad = 0;
    int16_t held_from = 0;
    int16_t held_count = 0;
    int16_t held_source_at = 0;
    uint16_t line_code_page = 0;
    TKwickerLineDecoding line_decoding = kld_none;
    bool held_in_source = false;
    bool held_narrow = false;  // held in a source of UTF-16 units kept as bytes
    bool lists_on_demand = false;
    // The line's text was cut at both ends of its sentence when it was last
    // shown so.
    bool found_both_ends_of_sentence = false;
    // The units of the hit in the text that the line's folding of white
    // space left out of hit_characters (0 for a line read from a stream).
    int16_t hit_units_folded = 0;

    // The hit's units in the text the line was made from.
    int32_t HitUnitsInText() const { return base.hit_characters + hit_units_folded; }

    // The lists (nil: none), and each made empty in place of any it had.
    TSortInfoRecList* ContextWords() const { return rare ? rare->other_context_words.get() : nullptr; }
    TTagPositionsList* TagPositions() const { return rare ? rare->tag_positions_in_line.get() : nullptr; }
    TSortInfoRecList* LeftCollocs() const { return rare ? rare->other_left_collocs.get() : nullptr; }
    TSortInfoRecList* RightCollocs() const { return rare ? rare->other_right_collocs.get() : nullptr; }
    TSortInfoRecList& MakeContextWords();
    TTagPositionsList& MakeTagPositions();
    TSortInfoRecList& MakeLeftCollocs();
    TSortInfoRecList& MakeRightCollocs();
    // The tag context (nil for none), and its slot for a new one.
    TEntryString TagContext() const { return rare ? rare->tag_context : nullptr; }
    TEntryString& TagContextSlot() { return Rare().tag_context; }
    TKwickerLineRarities& Rare();

    bool MadeFromKeptText() const { return line_source != nullptr; }
    // The line's length in its units (those of the mode given, for a whole
    // line).
    int32_t LineLength(bool unicode) const;
    // Unit `from` of the line, where units up to `to` follow (0 <= from <=
    // to <= the length): in the held units when they reach, else in the
    // whole line made in slot 1 of WholeLineUnits. Nil without a line.
    const void* UnitsAt(int32_t from, int32_t to, bool unicode) const;
    // The whole line: conc_line, or the line made in the slot given.
    const void* WholeLine(int slot = 0) const;
    // Makes a line made from kept text whole (conc_line the whole text, a
    // string of the arena's) and forgets its source.
    void MakeWhole(TEntryStringArena& arena);
    // Forgets the source (conc_line is left as it is unless it points into
    // the source: then it is nil).
    void ForgetSource();
    // Frees conc_line when it is the line's own string; nil either way, and
    // no longer held in the source.
    void FreeConcLine(TEntryStringArena& arena, bool unicode);
};

// The cached highlighted-collocate count of a line.
struct THighlightNumAndPos {
    int32_t Highlight_number = -1;  // -1: not yet counted
    TDadezidance_span_type_Set Highlight_span_pos_set;
};

class TDadezidanceEntry : public TCVBaseListObject {
public:
    // Through EntriesClassOf<TDadezidanceEntry>: an empty line of the list.
    TDadezidanceEntry(TCVBaseDataClass* list, bool unicode);
    // A line of the list taking over rec's texts (made in the list's arena)
    // and lists; not yet added.
    static TDadezidanceEntry* Create(TCVBaseDataClass* list, TKwickerEntryRec&& rec, bool unicode);
    // Frees the texts (the lists go with fData).
    ~TDadezidanceEntry() override;

    THighlightNumAndPos fhighlightnumAndPos;
    TKwickerEntryRec fData;

    void ConvertToUnicode(int32_t code_page) override;
    // Same midpoint, then the 500 characters from max(0, midpoint - 250)
    // when both lines have them, else the whole texts; by character code.
    bool Duplicates(TCVBaseListObject* other, bool unicode) override;
    // The midpoint and the compared text (the window round it, or the whole
    // line when it is shorter), hashed.
    bool DuplicateKey(bool unicode, uint64_t& key) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // 1 the line, 2 the category text, 3 the tag context, 13 the source
    // text's name (bare unless the settings show the full path; "" for a
    // line naming no text of the list); other kinds the base's.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // Only kind 2 (the category text) changes.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    // The line stream at the list's VersionNumber. False on a short or
    // damaged line (nothing is taken from the bytes after the damage).
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    int32_t ThisListsDadezidanceMidpoint() override { return fData.base.midpoint; }
    // The whole line (made in a buffer of the thread for a line made from
    // kept text: valid until the next line but one is asked for).
    TEntryString ThisListsMainWord() override;
    int32_t WordLength(bool unicode) override;

    // n characters of the line from the 1-based index midpoint - n / 2
    // (taken as 1 when lower); fewer when the line ends first.
    std::u16string DadezidanceCharactersAroundMidpoint(int32_t n);
    void ClearHighlight();
    // The mean rank of the line's words in the reference word list: 1
    // without one; capitalised words are skipped, a missing word counts the
    // list's count + 1000; rounded to even.
    int32_t MeanWordRankOfLine();

    // The line text and the tag context as text.
    std::u16string LineText() const;
    // LineText's characters from `from` up to `to` (held to the text).
    std::u16string TextBetween(int32_t from, int32_t to) const;
    std::u16string TagContextText() const;
    // The line's 0-based row in the source-text list, or -1 when the line
    // names no text of it.
    int32_t SourceTextRow();

private:
    void FreeTexts();
};

// The mean rank of the words of a text in a word list (see
// MeanWordRankOfLine); 1 without a list.
int32_t MeanWordRankOfText(std::u16string_view text, TCVWordList* list);
// The same with the rank of each counted word from rank_of.
using TWordRankOf = std::function<int64_t(std::u16string_view word)>;
int32_t MeanWordRankOfText(std::u16string_view text, const TWordRankOf& rank_of);

// ---------------------------------------------------------------------------
// Completing position statistics at unit ends

// The list that the search is filling (not owned); nil when none.
extern TCVBaseDataClass* KwickerListBeingFilled;

// Marks the four unit kinds pending (the search does so whenever it adds a
// line).
void MarkKwickerUnitEndsPending();
// For kind k (sentence_stats .. section_stats): when pending, clears the
// mark, gives out_of[k] := length to the lines from the list's last one back
// to the line count of the previous end of that kind while their number[k]
// is not smaller than `unit` (those equal to it), and records the count.
// Lines of `unit` left open before (below) get the length too.
void CompleteKwickerUnitEnd(text_stats_type k, int32_t unit, int32_t length);
// The same where a search ends before the text does, inside unit `unit` of
// kind k (a chunk's end): its lines get the length so far, and are noted as
// open, so that the end of that unit (CompleteKwickerUnitEnd of the same
// unit, from a later search) gives them its whole length. Units are numbered
// over the whole text for this.
void LeaveKwickerUnitOpen(text_stats_type k, int32_t unit, int32_t length_so_far);
// Units of kind k are numbered afresh from here (a search that counted them
// otherwise before): the lines so far keep the lengths they have, and no
// later end gives them one.
void RestartKwickerUnitNumbers(text_stats_type k);
// Lines from index `first` on were taken out of the list being filled: the
// next ends of every kind start from there at most.
void KwickerLinesRemoved(int32_t first);
// Installs the four unit-end procedures in the search kernel and starts the
// bookkeeping for `list`; Remove puts the kernel's defaults back.
void InstallKwickerUnitEndProcs(TCVBaseDataClass* list);
void RemoveKwickerUnitEndProcs();

}  // namespace cv
