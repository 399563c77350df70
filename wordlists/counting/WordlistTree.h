// The word-counting tree of a word-list run: the tokens of each pre-processed
// chunk counted per word type (word, with its tag as prefix), the run's
// token filters, per-text and whole-run statistics, and at the end a walk in
// the tree's order that filters the types, passes them through the user's
// "WordlistChangeWord" hook and makes them the rows of the holder's word
// list.
//
// Types are held in a hash table keyed by their exact spelling; the walk
// sorts them once, in the ordinal order of (word, prefix, suffix) in the
// code units of the mode (bytes for 8-bit text, UTF-16 units otherwise),
// which is the order of an ordered tree with that comparison.
//
// Tokens. Each character of a chunk has a 16-bit kind: 0x8000 a marker (code
// in the low 11 bits; 0x8800 alone is an ordinary non-word character),
// 0x0800 a tag character that is removed, 0x0800 with class bits a tag
// character kept with the word, else the CT_CTYPE1 classes. A token starts
// at a kept tag character, a letter or a digit, and runs over kept tag
// characters, letters, digits and characters of kind exactly C1_DEFINED.
// A removed tag character ends the token as white space does, so the words
// on either side of a tag to ignore stay two words ("wo<x>rd" is WO and RD,
// "<w>The</w><w>cat</w>" THE and CAT), as the dadezidance search bounds
// them, and the token's end flags come from what follows the tag; only the
// rest of a translated entity (removed characters holding
// kEntityRestUnit) is taken out of the token, which goes on after it
// ("caf&eacute;s" is one word). Markers 14 to 21 (sentence, paragraph,
// heading, section starts and ends) keep the segment statistics.
//
// Token filters, in order: the cancellation request (level 2 and above ends
// the chunk), the stop list while counting, the type/token segment, numbers
// (counted as "#" when excluded), the maximum length (a longer word keeps
// its first maximum - 1 characters and "+"; 0 means no maximum), the minimum
// length, the word-length table, the leading tag ("<...>" at the token's
// start), untagged tokens when only tagged ones are wanted. A token is taken
// off the running-word count at most once.
//
// Positions. A token's byte position is the bytes of the run's earlier texts
// plus the offset in the stored text of the token's first character (given
// by the text reader that hands the chunk over, else the chunk's base
// position plus the token's offset in the chunk's buffer).
//
// Yields on a budget (TYieldBudget): at the first token counted of each
// chunk and then once every kTokensPerYield tokens counted, structure starts
// counted and sentence ends; a stop is seen at the next token.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "corpus/results/General_Trees.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wordlist_records.h"
#include "runtime/search/search_engines.h"
#include "wordlists/counting/WordTypeTable.h"

namespace cv {

class TBufferProcessor;
class TCorvaneholder;
class TCVStatsList;
class TCVWordList;

// Counters of the current tokenisation (per text; the holder zeroes them
// before each text).
struct TWLTree_rec {
    uint8_t division_num = 255;  // division of the current token, 255 when none
    int32_t this_files_entries = 0;
    int32_t valid_type_token_ratio_types = 0;
    int32_t file_number = 0;  // number of the current text
    int32_t old_run_ws_atFileStart = 0;
    int32_t run_ws_atTokenStart = 0;
    int32_t token_counter = 0;
    int32_t numbers_removed_count = 0;
    // [0] the running-word count; [1] to [4] its value at the last sentence,
    // paragraph, heading and section boundary.
    int32_t wd_contagems[5] = {};
};
static_assert(sizeof(TWLTree_rec) == 52);

// Where the tree hands tokens when its holder builds an index.
class TWordIndexSink {
public:
    virtual ~TWordIndexSink() = default;
    // One token. NewTypes grows by one for every new type; Marks: 1
    // punctuation follows, 2 sentence end, 4 end of a paragraph, heading or
    // section; BytePosition the token's position in its text.
    virtual bool HandleAWord(int32_t& NewTypes, TUnitSpan Word, TUnitSpan Tag, uint8_t Marks,
                             int32_t RunningWords, int64_t BytePosition, int32_t TextNumber,
                             bool IsUnicode) = 0;
    virtual void SetUnicode(bool IsUnicode) = 0;
    // Converts the words the handler holds from 8-bit to UTF-16.
    virtual void ConvertToUnicode() = 0;
};

// What the counting tree and the word-list reader ask of their holder; the
// word-list holder implements it.
class TWordCountingHolder {
public:
    virtual ~TWordCountingHolder() = default;
    // The results holder: text settings, stop-list use, file-handled info.
    virtual TCorvaneholder& CountingHolder() = 0;
    virtual wordlist_settings_rec& CountingWordlistSettings() = 0;
    // full_token_count is the run token count.
    virtual wordlist_counts_rec& CountingWordlistCounts() = 0;
    virtual TCVWordList* MainWordList() = 0;
    virtual TCVWordList* IndexWordList() { return nullptr; }
    virtual TWordIndexSink* IndexHandler() { return nullptr; }
    virtual TCVStatsList* StatsList() { return nullptr; }
};

// The user hook: the word (zero-terminated, in the tree's mode), the locale
// and -1 for UTF-16 or 0 for 8-bit; answers a zero-terminated string of the
// same mode that the library keeps, or nil to drop the word.
using TWordlistChangeWordFunct = const void* (*)(const void* word, uint32_t lcid, int32_t is_unicode);

class TWordlistParentTree : public TGeneral_Tree {
public:
    TWordlistParentTree(TWordCountingHolder* AWLH, const TOne_text_stats_rec& AnOverall_Stats);
    // Closes the user library when the hook was loaded.
    ~TWordlistParentTree() override;

    // ---- fields ----
    TOne_text_stats_rec fOverall_Stats;
    TOne_text_stats_rec ftemp_stats;
    int32_t temp_codepage = 0;
    int32_t using_Unicode = -1;  // -1 not yet known, 0 8-bit, 1 UTF-16
    TWordCountingHolder* WLH;
    bool fcontinuous_stoplist_processing = false;
    bool wordlist_is_case_sensitive = false;
    bool canUserFilter = false;
    uint32_t fLCID = 0;
    TWLTree_rec Clearables;
    TTagsFoundArray Arr_OfTextMarkersFound;
    bool has_affixes = false;

    virtual void SetUnicode(bool Value);
    void SetArrayOfTagsFound(const TTagsFoundArray& anArrayOfTagsFound) {
        Arr_OfTextMarkersFound = anArrayOfTagsFound;
    }

    // Node comparison: ordinal on word, prefix, suffix; 0 for nil records.
    int32_t SimpleCompare(const void* a, const void* b) const;

protected:
    std::unique_ptr<TWordTypeTable> fTable;
    int32_t UnitBytes() const { return using_Unicode == 1 ? 2 : 1; }
};

class TWordlistTree : public TWordlistParentTree {
public:
    // AByte_divisions: the upper byte bounds of the corpus divisions used for
    // dispersion (empty: one division).
    TWordlistTree(TWordCountingHolder* AWLH, const TOne_text_stats_rec& AnOverall_Stats,
                  std::vector<int64_t> AByte_divisions);
    ~TWordlistTree() override;

    int64_t file_bytes_done = 0;
    std::vector<int64_t> byte_divisions;
    // The reader whose chunk is being counted: token positions come from its
    // map of characters to stored bytes. Not owned; nil outside a reading.
    const TBufferProcessor* PositionSource = nullptr;

    // Switches the holder's word lists and index handler, then the tree. A
    // tree holding UTF-16 types stays UTF-16, and so do its lists.
    void SetUnicode(bool Value) override;
    // A UTF-16 text has arrived: every type is converted from the locale's
    // code page, types that now coincide merged. An 8-bit text on a tree of
    // unknown mode makes it 8-bit.
    void ConvertToUnicode(bool IsUnicode);

    // Tokenises and counts one chunk (the buffer is changed in place);
    // always true. kind_before: the kind of the unit before the chunk, 0 for
    // none; a token it goes on with was counted with the chunk before.
    bool Processed_Buffer(void* buf, uint16_t* wchar_types, int32_t len_in_characters, int64_t start_of_buffer,
                          bool is_Unicode, uint16_t kind_before = 0);

    // ---- TGeneral_Tree events ----
    void Do_Found_Match(anything_ptr& item) override;
    void Do_In_Order(anything_ptr& item) override;
    void Do_Deleting(anything_ptr& item) override;

    // The types in the tree's order through the in-order event; then the
    // words the hook renamed are merged into the main word list: into the
    // row without affixes the list's word equality finds (case ignored in a
    // case-insensitive run), whose frequency grows and widens the word
    // cloud's range, else into a row of their own.
    void Traverse();
    // Drops every type.
    void Clear();
    // Types held.
    int32_t Count() const { return fTable ? fTable->LiveCount() : 0; }
    const TWordTypeTable& Table() const { return *fTable; }

    // Statistics helpers.
    static void AddToRunningStats(text_stats_rec& r, double x);
    void AddSegmentLengthStats(int32_t c, int32_t k);
    void EndOfTypeTokenSegment();

private:
    template <class Unit>
    void Tokenise(Unit* buf, uint16_t* kinds, int32_t len, int64_t start_of_buffer, uint16_t kind_before);
    template <class Unit>
    bool CountToken(Unit* buf, uint16_t* kinds, int32_t len, int32_t start, int32_t token_len, uint32_t acc, uint8_t marks,
                    int64_t start_of_buffer);
    void MarkerEvent(int32_t code, uint8_t& marks);
    int64_t TokenBytePosition(int32_t i, int64_t start_of_buffer, int32_t unit) const;
    // The division of a position (the last one's bytes first, then a binary
    // search), or -1.
    int32_t DivisionOf(int64_t position) {
        if (position >= fDivisionLow && position < fDivisionHigh) return fDivisionAnswer;
        return SearchedDivisionOf(position);
    }
    int32_t SearchedDivisionOf(int64_t position);
    // The bytes of the cursor's division and the cursor as the answer.
    void SetDivisionBounds();
    // readable16: 16 bytes may be read from the word's start.
    void AddAToken(TUnitSpan word, TUnitSpan prefix, int64_t position, bool readable16 = false);
    // run_tokens: the run token count now.
    void FoundMatch(Wordlist_tree_rec& n, int32_t run_tokens);
    void CacheSettings();
    void LoadUserHook();
    void MakeRow(const Wordlist_tree_rec& n, TUnitSpan word);
    void MergeRenamed();
    void Rekey(int32_t unit_bytes);

    struct TRenamed {
        int32_t node;
        std::vector<uint8_t> word;  // the hook's answer, units of the mode
    };
    std::vector<TRenamed> fRenamed;

    TWordlistChangeWordFunct fHook = nullptr;
    bool fInHeading = false;
    // Settings cached per chunk.
    struct {
        int32_t tokenlimit = 0;
        int32_t min_len = 0;
        int32_t max_len = 0;  // 0: none
        bool exact_length = false;
        bool numbers_included = true;
        bool list_tags_only = false;
        bool omit_untagged = false;
        bool index = false;
        bool one_division = false;  // every position falls in division 0
        wordlist_counts_rec* counts = nullptr;
    } fCache;
    int32_t fDivisionCursor = 0;
    // The bytes [low, high) whose division is the answer: the cursor's
    // division, or the bytes past the last division (-1); empty while unknown.
    int64_t fDivisionLow = 0;
    int64_t fDivisionHigh = 0;
    int32_t fDivisionAnswer = 0;
    int32_t fCurrentDivision = -1;  // of the token being added
    static constexpr int32_t kTokensPerYield = 4096;
    TYieldBudget fYield{kTokensPerYield};
    std::vector<uint8_t> fScratch;  // a token's word when it is rewritten
    std::u16string fWideWord, fWideTag;  // an 8-bit token widened for a UTF-16 tree
};

}  // namespace cv
