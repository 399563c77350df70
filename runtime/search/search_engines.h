// The search engine: every occurrence of one parsed search word in one text
// buffer, reported hit by hit through a bound callback with the hit's place
// in the buffer and in its file, its length and the running counts of words,
// sentences, paragraphs, headings and sections at the hit. The matching at
// one place is the kernel's (bare_assemb3.h); the engine owns the buffer, its
// kind array, the loop over hits and the hit record.
//
// Buffers are UTF-16 or 8-bit (fBufferInUnicode). A kind array holds one
// entry per unit and two zero entries after the last; it is the caller's
// (given at creation or by PrepareForDadezidancing) or the engine's own
// (computed by SetABuffer and by a prepare call without kinds, into storage
// the engine keeps and only grows, freed by the destructor). The kernel
// never reads a unit beyond the kinds that the array holds.
//
// The scan moves on one unit after each hit's first unit, so hits may
// overlap. A callback may move it with fLowestJumpToChanged and
// Global_LowestJumpTo (bytes from the buffer start): the jump is rounded down
// to whole units, clamped to the buffer and never goes back to or before the
// hit just reported (the scan goes to max(jump, hit + 1)), so a search always
// ends. The first scan position comes from Global_LowestJumpTo the same way.
//
// 8-bit buffers. Case-insensitive matching compares a text unit with the
// word's copies at the same index, so the copies must be the buffer's own
// units. When the code page of fLCID is a single-byte page and each of the
// four copies (precomposed) converts exactly (StringToAnsiExactly: no
// default character stands in for a character the page lacks), the kernel
// compares the buffer with the bytes, widened to one UTF-16 unit per byte.
// The engine keeps these converted copies itself, per record, and makes
// them again when the code page or the record's copies change; a record
// searched in buffers of several kinds or code pages is never changed
// (copies_converted stays as it is). Otherwise (UTF-8, the
// double-byte pages, a copy the page cannot hold, or a copy whose byte
// length differs from its length in units) a byte-by-byte comparison could
// pair the lead byte of one copy with the trail byte of another, or a
// character with the '?' that stands for it, so the engine searches the
// text through its UTF-16 form instead: it decodes the buffer
// once (kept until the next SetABuffer or prepare call), gives each UTF-16
// unit the kind of its character's first byte, runs the kernel on UTF-16
// with the (precomposed) UTF-16 copies, and reports every hit in the 8-bit
// buffer's terms: where_hit_started in the 8-bit buffer,
// hit_pos_in_wchar_kinds and hit_pos_in_characters as byte indices,
// exact_hit_len and hit_characters as byte lengths. Jump positions are bytes
// as always.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Objects.h"
#include "runtime/files/large_buffers.h"
#include "runtime/lists/ThreeSortYieldingList.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/search/search_parsing.h"

namespace cv {

class TSearchAndDoEngine;

// The eight text-marker counters of a text, indexed by marker code 14..21
// (sentence start/end, paragraph, heading, section). A code outside reads 0
// and is not written.
struct TTagsFoundArray {
    static constexpr int32_t kFirst = 14;
    static constexpr int32_t kLast = 21;
    int32_t counts[8] = {};

    int32_t operator[](int32_t code) const {
        return code >= kFirst && code <= kLast ? counts[code - kFirst] : 0;
    }
    void Set(int32_t code, int32_t value) {
        if (code >= kFirst && code <= kLast) counts[code - kFirst] = value;
    }
};

// One hit. In-memory only (it holds addresses).
struct TSearchFound_Rec {
    const uint8_t* start_of_text = nullptr;      // the buffer start
    const uint8_t* start_of_memory = nullptr;    // the buffer start
    const uint8_t* where_hit_started = nullptr;  // the hit's first unit in the buffer
    float percent_of_file = 0;        // file byte of the hit * 100 / file size; 0 without a size
    int32_t hit_pos_in_wchar_kinds = 0;  // unit index of the hit (and its kind index)
    uint32_t FileBytePos = 0;         // byte position of the buffer in its file
    int32_t exact_hit_len = 0;        // units covered by the search word
    int32_t hit_characters = 0;       // units covered with the open-end extension
    int32_t search_number = 0;        // the engine's current_search_number
    int32_t hit_pos_in_characters = 0;  // the unit index again
    uint8_t spare[20] = {};
    // The chunk statistics at the hit; outside a heading number and position
    // of heading_stats are -1.
    TSearchStatsRec count_stats;
};

// Called once per hit; false tells the engine not to count the hit.
using TSearchFoundEvent =
    std::function<bool(TSearchAndDoEngine* Sender, const TSearchFound_Rec& SearchFound)>;
// Called once at the end of each SearchAndDo with the chunk's statistics.
// The byte in the file of a unit of the buffer (its first byte, marks
// counted), for a buffer whose units are not the file's bytes one to one.
using TFileByteOfUnit = std::function<int64_t(int32_t unit)>;
using TWordCountEvent =
    std::function<void(TSearchAndDoEngine* Sender, const TSearchStatsRec& Word_count)>;

class TSearchAndDoEngine : public TObject {
public:
    // kinds: a kind array of the caller's (it must outlive the searches), or
    // empty: the engine computes its own per buffer.
    TSearchAndDoEngine(bool buffer_in_unicode, bool search_words_in_unicode, uint32_t locale,
                       std::span<uint16_t> kinds = {});
    ~TSearchAndDoEngine() override;
    TSearchAndDoEngine(const TSearchAndDoEngine&) = delete;
    TSearchAndDoEngine& operator=(const TSearchAndDoEngine&) = delete;

    // A zero-terminated buffer (UTF-16 or 8-bit by fBufferInUnicode).
    void PrepareFirst(const void* buffer, int32_t file_size, int32_t file_byte_pos,
                      TSearchFoundEvent found, TWordCountEvent word_count);
    // A chunk of buffer_characters units (no terminator needed); kinds is the
    // kind entry of its first unit and kinds_end the last entry to be read.
    // Without kinds the engine computes its own for the chunk.
    // file_byte_of: the file byte of a unit (see fFileByteOfUnit); empty:
    // FileBytePos + the unit's byte offset in the buffer.
    void PrepareForDadezidancing(const std::u16string& file_name, const void* buffer,
                                 uint16_t* kinds, uint16_t* kinds_end,
                                 int32_t complete_file_size, int32_t buffer_characters,
                                 int32_t file_byte_pos, bool skip_punctuation,
                                 TSearchFoundEvent found, TWordCountEvent word_count,
                                 TFileByteOfUnit file_byte_of = {});
    // A zero-terminated buffer, or nullptr to release the current one.
    void SetABuffer(const void* buffer);
    // Sets fLCID and Codepage when locale differs from fLCID.
    void SetLCID(uint32_t locale);
    // Copies the eight counters (marker codes 14..21).
    void SetArrayOfTagsFound(const int32_t* counts);
    void ClearChunkTextStats();
    // Yields once, then makes the allowed in-word units of the buffer part of
    // words in the kind array (HandleMiddleChars).
    void HandleAllowables(const std::u16string& allowed, bool at_word_end, bool at_word_start);

    // Reports every hit of rec; false (and no callback) when the engine is
    // not ready, has no buffer, or rec is null or has no search text. Errors
    // inside the loop come back as Exception "problem searching <file> for
    // "<typed>"".
    bool SearchAndDo(TSearch_word_format_rec* rec);
    bool SearchAndDo(TSearch_word_format_rec* rec, int32_t search_number);

    void FoundEnough() { fChega = true; }
    // Sets fCancelled, then yields once.
    void Cancel();
    void ClearCancel() { fCancelled = false; }

    TWordCountEvent fWordCountEvent;
    TSearchFoundEvent fSearchFoundEvent;
    uint16_t* fBufferDetails = nullptr;       // kind of the buffer's first unit
    // The first kind the kernel may look back to (the buffer may be a chunk
    // of a longer text); nullptr: fBufferDetails.
    uint16_t* fBufferDetailsStart = nullptr;
    uint16_t* fBufferDetailsEnd = nullptr;    // the last entry of the kind array
    const void* fBuffer = nullptr;
    int32_t fHits_found = 0;  // counted before the callback's answer
    int32_t fComplete_file_size = 0;
    int32_t fBuffer_Characters = 0;
    // A hit's byte in the file (for percent_of_file) when the buffer's units
    // are not the file's bytes (a text decoded to UTF-16 on reading, a mark
    // before the first unit): the file byte of its first unit; empty:
    // FileBytePos + its byte offset in the buffer.
    TFileByteOfUnit fFileByteOfUnit;
    bool fChega = false;
    bool fSkipPunctuation = false;
    bool fSkipAnyTags = false;
    bool fCancelled = false;
    bool fPreAssigned = false;
    bool fReady = false;
    bool fLowestJumpToChanged = false;
    bool fSearchWordsInUnicode = false;
    bool fBufferInUnicode = false;
    // The UTF-16 buffers are composed (NFC), as the text reader composes a
    // text that must have precomposed characters: the words are compared in
    // their composed form, so that one typed decomposed finds its text.
    bool fBufferComposed = false;
    // Set by a caller after a prepare call when the buffer and its kinds
    // stay unchanged until the next one: the searches of all its words then
    // share one index of them (word starts, markers, where unit pairs occur).
    // Every prepare call, SetABuffer and HandleAllowables clear it.
    bool fKindsStayUnchanged = false;
    std::u16string fReplace_text;
    uint32_t fLCID = 0;
    std::u16string fFilename;
    TSearchStatsRec ThisFileChunk_Stats;
    int32_t Codepage = 0;
    int32_t current_search_row = 0;
    int32_t current_search_number = 0;
    bool IsAdditionalEngine = false;
    TTagsFoundArray Arr_OfTextMarkersFound;
    uint32_t FileBytePos = 0;

protected:
    // The copies as the kernel compares them with an 8-bit buffer: when the
    // code page holds each of them exactly in one byte per unit, each becomes
    // its widened bytes and the answer is true; otherwise they become the
    // (precomposed) UTF-16 forms to search through the buffer's UTF-16 form.
    bool CopiesConvertedToBytes(std::span<std::u16string> copies) const;
    // A record's copies as the kernel compares them with the buffer: for an
    // 8-bit buffer converted for the current code page, for a composed UTF-16
    // buffer composed (code_page 0). Kept by the engine per record, made
    // again when the code page, the buffer's kind or the copies change.
    struct TConvertedCopies {
        UINT code_page = 0;
        std::array<std::u16string, kSWCopyCount> source;  // the record's copies
        std::array<std::u16string, kSWCopyCount> copies;
        bool bytes = false;  // widened bytes; else UTF-16 for the buffer's UTF-16 form
    };
    std::shared_ptr<const TConvertedCopies> ConvertedCopiesOf(const TSearch_word_format_rec& rec);
    // The UTF-16 form of the first count bytes of the 8-bit buffer, with the
    // byte offset of each unit (and one more entry: count); made once per
    // buffer.
    void EnsureWideForm(int32_t count);
    // Kinds of the UTF-16 form, each unit's from the byte kind of its
    // character's first byte; answers the entry of the first unit and sets
    // kinds_first and kinds_last to the ends (one entry before the first
    // unit when the byte kinds start before the buffer).
    const uint16_t* FillWideKinds(std::vector<uint16_t>& wide_kinds,
                                  const uint16_t*& kinds_first,
                                  const uint16_t*& kinds_last) const;
    // Whether the kind array holds the kind of a unit before the buffer.
    bool HasKindBefore() const {
        return fBufferDetailsStart != nullptr && fBufferDetailsStart < fBufferDetails;
    }
    // The units the kernel may search: the buffer's units that the kind
    // array covers.
    int32_t SearchableUnits() const;
    // The engine's own kinds for count units of the buffer.
    void ComputeOwnKinds(int32_t count);
    // CT_CTYPE1 kinds of the first count units of the buffer, 8-bit text
    // read in Codepage.
    void FillKinds(int32_t count, uint16_t* out);
    void ReleaseOwnKinds();
    // Drops the kind index and clears fKindsStayUnchanged.
    void ForgetKindIndex();
    // The index of these kinds and of the buffer's unit pairs when
    // fKindsStayUnchanged (made on first use), or nullptr.
    const TKernelKindIndex* KindIndexFor(const uint16_t* kinds, const uint16_t* kinds_first,
                                         const uint16_t* kinds_last, int32_t count);
    std::unique_ptr<TKernelKindIndex> kind_index_;

    std::span<uint16_t> preassigned_kinds_;
    TUninitialisedVector<uint16_t> own_kinds_;
    std::u16string wide_text_;
    std::vector<int32_t> wide_offsets_{0};
    int32_t wide_count_ = -1;  // bytes the UTF-16 form was made of; -1: none
    std::unordered_map<const TSearch_word_format_rec*, std::shared_ptr<const TConvertedCopies>>
        converted_copies_;

private:
    bool RunSearch(TSearch_word_format_rec& rec);
};

// A secondary engine (context and exclusion windows): writes no log lines.
class TAdditionalSearchAndDoEngine : public TSearchAndDoEngine {
public:
    TAdditionalSearchAndDoEngine(bool buffer_in_unicode, bool search_words_in_unicode,
                                 uint32_t locale, std::span<uint16_t> kinds = {});
    void SetContext_exact_gap_required(int32_t n) { context_exact_gap_required = n; }
    int32_t context_exact_gap_required = 0;
};

// Whether one word occurs in a buffer at all, tags ignored.
class TWLSearchAndDo : public TSearchAndDoEngine {
public:
    using TSearchAndDoEngine::TSearchAndDoEngine;

    // With myCaseIsSensitive the three copies are the word itself; otherwise
    // upper-, lower- and title-cased.
    void SetSearchWord(const std::u16string& word, TMySearchFlags new_flags);
    // One kernel call over the whole buffer with kinds of its own (no tag or
    // marker bits); a trailing code 29 is not matched. No event is called.
    bool QuickSearchFoundIgnoringTags();

    std::u16string lo_copy;
    std::u16string title_copy;
    std::u16string search_text;  // upper-cased
    TMySearchFlags flags;
    std::vector<uint16_t> fBufferPWChar;  // alive only during a quick search
};

class TSearchFoundHolder : public TObject {
public:
    explicit TSearchFoundHolder(const TSearchFound_Rec& rec) : fData(rec) {}
    TSearchFound_Rec fData;
};

// Hits, sortable by their byte offset in the buffer:
//   list.DoASingleSort(TCompareFunctOfObjectRef::Of<&TSearchFoundList::Compare>(&list), 0);
// Owns its holders.
class TSearchFoundList : public T3SortYieldingList {
public:
    TSearchFoundList() = default;
    ~TSearchFoundList() override;
    void Clear() override;
    // base_int := the item's byte offset (where_hit_started - start_of_memory).
    void SetBase(const void* item, int32_t key) override;
    // 0 when the item's offset equals base_int, -1 when it is greater, 1 when
    // it is smaller.
    int32_t Compare(const void* item) const;
    TSearchFoundHolder* Holder(int32_t i) const { return static_cast<TSearchFoundHolder*>(Get(i)); }

    int32_t base_int = 0;
};

// Every "<" with a ">" somewhere after it becomes code 25 and the first ">"
// after it code 24; a "<" without a later ">" stays.
std::u16string CleanToTagOnOff(const std::u16string& text);

}  // namespace cv
