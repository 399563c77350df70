// The text tag handler: the user's markup settings applied to the text of a
// source file while it is read. The handler is itself the list of tags to
// keep; it owns the list of tags to exclude and is handed the list of
// entities to translate. From these lists and from the text settings of the
// settings buffer it builds prepared tables (tags split into compare strings
// and indexed by whether they hold wildcards, the translation pairs, the
// eight text markers, the six bracket pairs of tags to ignore and the 28
// rules choosing the parts of a text), which the buffer operations use on
// each chunk of each text.
//
// Character kinds written into a chunk's kind array (one uint16_t per
// character, CT_CTYPE1 classes before the handler runs): 0x800 markup that
// is blanked or marked, 0x801 + i the characters of an occurrence of keep
// tag i (i < MaxKeepTags), an entity's short_C1 on the first character of a
// translated long form. Every value from 0x800 up has the bit 0x800, which
// is the "taken" test.
//
// Calling order of a text reader, each step only when its setting asks for
// it: parts of texts; the reader's header cut; text markers; exclude tags
// (CheckBufferForTagFileMarkup, ttho_exclude, no section flag); keep tags
// (ttho_keep, with the reader's section flag) for the word list with section
// starts retained or for any tool retaining tags without section starts;
// entities (CheckBufferForTranslationTags); for each bracket pair of
// UnwantedTags up to the first with a zero opening character,
// BlankUnwantedTags or MarkUnwantedTags; keep tags with the section flag for
// other tools retaining section starts; the reader's allowed characters;
// BlankOutMidWordPunctuation (0x10, 0x104); BlankOutUnwantedsTest (0x20);
// ShrinkOutUnwanteds (0x800); then the reader copies HasMediaTags and
// HasSectionTags. The width flag is Use_Unicode and the tag length limit the
// reader's.
//
// 8-bit text is compared in the default code page (CP_ACP). A tag, text
// marker, rule, entity long form, bracket, keep-tag end or starter that the
// page cannot hold exactly (StringToAnsiExactly) is never found in 8-bit
// text: the '?' standing for it would match a real '?'. Tag parts are
// searched whole, also when a damaged tag holds a zero unit.
//
// Not thread-safe: one handler per thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/input/TagHandlingGeneral_markers.h"
#include "corpus/input/myTagSwapLists.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/search/bare_assemb3.h"

namespace cv {

class TSectionStartsList;
struct TTagsFoundArray;

enum TTagHandleOperation : uint8_t { ttho_keep = 0, ttho_exclude = 1 };
inline constexpr int kTagHandleOperations = 2;

// Kind values of the handler.
inline constexpr uint16_t kKindTaken = 0x0800;
inline constexpr uint16_t kKindKeepTagBase = 0x0801;
// The unit that fills a translated long form after its first character (kind
// 0x800): code 1, so that readers tell it from markup. Markup taken out of a
// text separates the words on either side; the rest of an entity is taken
// out of the word it stands in ("caf&eacute;s" stays one word).
inline constexpr uint8_t kEntityRestUnit = kTagRestUnit;

// One prepared keep or exclude tag.
struct TextTagRec {
    TStoredTagRec FromSwapFile;            // the stored tag as loaded
    std::string compare_stringA;           // compare_stringW in the default code page
    std::u16string copy_of_tag;            // wildcards converted, cut at a final "*"
    std::u16string compare_stringW;        // must match at the start of an occurrence
    std::string parameters_stringA;
    std::u16string parameters_stringW;     // between the first space and the opening tag's last character
    std::string compare_string_restA;
    std::u16string compare_string_restW;   // exclude tags: the closing part, from "</"
    bool delete_all_middle = false;        // exclude tags written with ">*</" or "></"
    std::u16string wildcard_widestring_section;  // from the first wildcard to before the last character
    std::u16string wildcard_section_bytes;  // the same for 8-bit text: each character its byte
    bool held_in_ansi = true;  // the default code page holds the compared parts exactly
    char16_t switch_off_wchar = 0;         // the last character, which ends an occurrence
    int32_t tag_comparison_length = 0;     // characters of compare_stringW
    bool has_tag_wildcards = false;
    bool is_section_tag = false;           // keep tag described "section"
};
using pTextTagRec = TextTagRec*;
using TextTagArray = std::vector<TextTagRec>;

// One text marker.
struct TextMarkerTagrec {
    std::u16string tag;            // wildcards converted
    std::u16string tag_wildcards;  // from the first to the last wildcard
    std::u16string tag_end;        // what follows the last wildcard
    int32_t tag_wildcard_pos = 0;  // 1-based position of the first wildcard, 0 for none
    int32_t tag_comparison_length = 0;  // characters before the first wildcard, or all
    bool auto_process = false;     // found automatically, not by its text
};

// The eight text markers, indexed by marker kind 14 to 21 (text_segments_type).
struct TTextMarkerTagArray {
    std::array<TextMarkerTagrec, 8> items;

    static constexpr bool IsKind(int32_t m) { return m >= kFirstTextSegment && m <= kLastTextSegment; }
    // A kind outside 14 to 21 gives an empty record (writes to it are lost).
    TextMarkerTagrec& operator[](int32_t m) {
        if (IsKind(m)) return items[static_cast<size_t>(m - kFirstTextSegment)];
        spare_ = {};
        return spare_;
    }
    const TextMarkerTagrec& operator[](int32_t m) const {
        static const TextMarkerTagrec empty;
        return IsKind(m) ? items[static_cast<size_t>(m - kFirstTextSegment)] : empty;
    }
    void Clear() { items = {}; }

private:
    TextMarkerTagrec spare_;
};

// Kept and cut parts of texts since the last clearing.
struct TPartsOfTextFileCountsRec {
    int32_t keep_count = 0;
    int32_t cut_count = 0;
};
static_assert(sizeof(TPartsOfTextFileCountsRec) == 8);

// Called for every tag-file tag found: the kind array, the tag's address in
// the buffer, its character offset, its length, the width flag and the
// prepared tag. Answers the number of characters to treat as the tag; 0 or
// less leaves the occurrence alone.
using TOnTagFoundHandler = std::function<int32_t(uint16_t* wchars, void* start, int32_t where,
                                                 int32_t length_of_tag, bool using_unicode,
                                                 pTextTagRec tag_pointer)>;

using TranslationTagArray = std::vector<TTranslateTagRec>;
using Ttext_select_withinsW = std::array<TSelectTextFile_RecW, 28>;
using Ttext_select_withinsA = std::array<TSelectTextFile_RecA, 28>;

// Whether the wildcard section (tag wildcard codes, see TagWildcardConverted)
// matches the buffer at position q: each section character takes one
// character of the buffer: 27 ("#") a run of one or more digits "0" to "9"
// (the whole run), 28, 29 and 30 any character, any other code that very
// character (its low byte in 8-bit buffers). Nothing is read at or past
// length; a section that runs past it fails. An empty section matches.
bool TagWildcardSectionMatches(const uint8_t* buffer, int32_t length, int32_t q,
                               std::u16string_view section);
bool TagWildcardSectionMatches(const char16_t* buffer, int32_t length, int32_t q,
                               std::u16string_view section);

class TTextTagHandler : public TTagsToKeepList {
public:
    // The keep list with the locale and code page, the exclude list with the
    // same; the bracket pairs from the text settings; 8-bit buffers.
    TTextTagHandler(LCID locale, uint16_t codepage);
    ~TTextTagHandler() override;

    // ---- properties ----
    const TPartsOfTextFileCountsRec& Parts_of_text_counts() const { return fparts_of_text_counts; }
    const TOnTagFoundHandler& PreProcessTagFoundHandler() const { return fTagFoundHandler; }
    void SetPreProcessTagFoundHandler(TOnTagFoundHandler handler) { fTagFoundHandler = std::move(handler); }
    const TIgnore_tag_type& UnwantedTags() const { return fUnwantedTags; }
    bool Use_Unicode() const { return fUse_Unicode; }
    void SetUse_Unicode(bool on) { fUse_Unicode = on; }
    TTagsToDeleteList& ExcludeTagList() { return *FExcludeTagList; }
    const TTagsToDeleteList& ExcludeTagList() const { return *FExcludeTagList; }
    const std::u16string& TagStarterChars(TTagHandleOperation op) const { return ftag_starter_chars[op]; }
    const std::u16string& TagEnderChars(TTagHandleOperation op) const { return ftag_ender_chars[op]; }

    // ---- set-up ----
    // Markers, bracket pairs and text-part rules from the settings buffer.
    void LoadCurrentTextMarkers();
    // Empties the keep list and its tables, loads the keep cache file and
    // prepares every tag. Yields between tags.
    void LoadFromSwapFile();
    // The same for the exclude list (no yielding, the flags untouched).
    void LoadExcludeTagListFromSwapFile();
    // Empties the translation list and its table, loads its cache file and
    // copies the pairs. Yields between pairs.
    void LoadTranslationTagsFromSwapFile(TTagsToTranslateList& translations);
    // The keep list, its tables, HasMediaTags and HasSectionTags emptied; the
    // keep starter and ender characters back to empty.
    void ClearKeepTags();
    // The exclude list and its tables emptied; its starter and ender
    // characters back to "<" and ">".
    void ClearExcludeTags();
    // The translation list and ArrayOfTranslationTagfileTags emptied.
    void ClearTranslationTags(TTagsToTranslateList& translations);

    // HandlingOnlyPartsOfText false, both rule arrays zeroed.
    void ClearTextSelectingWithin();
    // Zeroes the counters behind ArrayOfTextMarkersFoundPtr (none: nothing).
    void ClearArrayOfTagsPresent();
    // Zeroes Parts_of_text_counts.
    void ClearBeforeMulti_fileProcessing();

    // ---- buffer operations ----
    // Buffers are 8-bit (uint8_t) or UTF-16 (char16_t) characters with a
    // parallel kind array of at least length entries; lengths and offsets
    // count characters. The void* forms take the width from Use_Unicode (or
    // from the width flag they are given).

    // Applies the prepared keep tags (ttho_keep) or exclude tags
    // (ttho_exclude). With the section flag a keep pass handles only section
    // and media tags and records their starts in BufsSectionStarts (sorted
    // by position afterwards), at FileBytePos + offset (+ base_offset),
    // doubled for UTF-16 buffers. Answers the number of blanked occurrences.
    template <class CharT>
    int32_t CheckBufferForTagFileMarkup(TTagHandleOperation op, bool sections, CharT* buffer,
                                        uint16_t* kinds, int32_t tag_length_limit,
                                        int32_t base_offset, int32_t length);
    int32_t CheckBufferForTagFileMarkup(TTagHandleOperation op, bool sections, void* buffer,
                                        uint16_t* kinds, int32_t tag_length_limit,
                                        int32_t base_offset, int32_t length);

    // Replaces every long form of ArrayOfTranslationTagfileTags by its short
    // form (converted to the default code page in 8-bit buffers): the first
    // character holds the short form with the kind short_C1, the rest become
    // kEntityRestUnit with the kind 0x800. Pairs in list order; each search
    // resumes max(L, 1) characters after an occurrence. Answers the
    // replacements.
    template <class CharT>
    int32_t CheckBufferForTranslationTags(CharT* buffer, uint16_t* kinds, int32_t length);
    int32_t CheckBufferForTranslationTags(void* buffer, uint16_t* kinds, int32_t length);

    // One bracket pair of tags to ignore: from each open character, the close
    // character within the tag length limit, with no taken character (kind
    // bit 0x800; for marking, 0x880F does not count) and no other open
    // character before it. Marking turns the brackets into 25 and 24;
    // blanking turns the stretch into spaces; both give it the kind 0x800.
    template <class CharT>
    void MarkUnwantedTags(CharT open, CharT close, CharT* buffer, uint16_t* kinds, int32_t length,
                          int32_t tag_length_limit);
    template <class CharT>
    void BlankUnwantedTags(CharT open, CharT close, CharT* buffer, uint16_t* kinds, int32_t length,
                           int32_t tag_length_limit);
    // These two need no handler: a reader without one calls them too.
    static void MarkUnwantedTags(char16_t open, char16_t close, void* buffer, uint16_t* kinds,
                                 int32_t length, bool using_unicode, int32_t tag_length_limit);
    static void BlankUnwantedTags(char16_t open, char16_t close, void* buffer, uint16_t* kinds,
                                  int32_t length, bool using_unicode, int32_t tag_length_limit);

    // Every character from 1 to length - 2 whose kind has a bit of mask, is
    // not taken and has both neighbours' kinds with a bit of neighbour_mask
    // becomes a space; kinds unchanged.
    static void BlankOutMidWordPunctuation(void* buffer, const uint16_t* kinds, uint16_t mask,
                                           uint16_t neighbour_mask, int32_t length,
                                           bool using_unicode);
    // The same, one character at a time (the reference of the tests).
    static void BlankOutMidWordPunctuationPlain(void* buffer, const uint16_t* kinds, uint16_t mask,
                                                uint16_t neighbour_mask, int32_t length,
                                                bool using_unicode);
    // Every character whose kind has a bit of mask and is not taken becomes a
    // space; kinds unchanged.
    static void BlankOutUnwantedsTest(void* buffer, const uint16_t* kinds, uint16_t mask,
                                      int32_t length, bool using_unicode);
    // Removes every character whose kind equals value, moving the rest (and
    // their kinds) forward; answers the number kept. The entries after the
    // new end keep their former values.
    static int32_t ShrinkOutUnwanteds(void* buffer, uint16_t* kinds, uint16_t value,
                                      int32_t length, bool using_unicode);
    // Each run of characters whose kind equals value becomes replacement,
    // except runs that begin inside the window [window_start, window_start +
    // window_length); a run stops at the window's start.
    static void BlankOutUnwanteds(const void* window_start, void* buffer, const uint16_t* kinds,
                                  uint16_t value, char16_t replacement, int32_t window_length,
                                  int32_t length, bool using_unicode);
    // For each digit (kind 0x4) not taken: one number, and the kinds of its
    // stretch, up to the nearest kinds with a bit of 0x8868 either way (never
    // the buffer's first character), become 0. Answers the numbers.
    static int32_t RemoveNumbers(uint16_t* kinds, int32_t length);

    // The visible text of a stretch (width from Use_Unicode): characters
    // below 32 left out except 24 (">") and 25 ("<").
    std::u16string Above32PointerToWide(const void* start, int32_t length) const;

    // ---- text markers and parts of texts (TagHandlingGeneral_markers.cpp) ----
    // The buffer is 8-bit or UTF-16 by Use_Unicode; kinds has one entry per
    // character. Zeroes the marker counters, then finds each text marker and
    // marks it in the kinds (0x8800 + m on its first character, 0x8800 on the
    // others) and counts it; an "auto" end-of-sentence marker is found by
    // AutoMarkSentenceEnds with the tag length limit. With edge (a chunk of
    // a text read in chunks), an occurrence begun in the chunk may end in
    // the edge's look units and is counted; the rest of one begun in the
    // chunk before is marked (not counted) and searched after.
    void CheckBufferForTextMarkerTags(void* buffer, uint16_t* kinds, int32_t length,
                                      int32_t tag_length_limit, TMarkerPassEdge* edge = nullptr);
    // Blanks the unwanted parts of the buffer (spaces, kind 32) by the active
    // text-part rules and the line-start cut of the settings; answers whether
    // anything was blanked. Grows Parts_of_text_counts.
    bool HandleOnlyPartsOfText(void* buffer, uint16_t* kinds, int32_t length);
    // ---- end of text markers and parts of texts ----

    // ---- tables (read by the readers and the marker and text-part code) ----
    std::array<std::vector<int32_t>, kTagHandleOperations> ArrayOfNoWildcards;
    std::array<std::vector<int32_t>, kTagHandleOperations> ArrayOfHasWildcards;
    TSectionStartsList* BufsSectionStarts = nullptr;  // set by the reader; not owned
    int32_t FileBytePos = 0;  // byte position of the current chunk; set by the reader
    bool HandlingOnlyPartsOfText = false;
    bool HasMediaTags = false;
    bool HasSectionTags = false;
    TextTagArray ArrayOfTagFileExcludeTags;
    TTextMarkerTagArray ArrayOfTextMarkers;
    TranslationTagArray ArrayOfTranslationTagfileTags;
    TextTagArray ArrayOfTagfileTags;
    TTagsFoundArray* ArrayOfTextMarkersFoundPtr = nullptr;  // set by the reader; not owned

protected:
    TPartsOfTextFileCountsRec fparts_of_text_counts;
    TOnTagFoundHandler fTagFoundHandler;
    TIgnore_tag_type fUnwantedTags;
    bool fUse_Unicode = false;
    Ttext_select_withinsW ftext_select_within_contextsW = {};
    Ttext_select_withinsA ftext_select_within_contextsA = {};
    std::unique_ptr<TTagsToDeleteList> FExcludeTagList;
    std::array<std::u16string, kTagHandleOperations> ftag_ender_chars;
    std::array<std::u16string, kTagHandleOperations> ftag_starter_chars;

private:
    void ResetTagTables(TTagHandleOperation op);
    void PrepareTags(TTagHandleOperation op);
    void PrepareTag(TextTagRec& r, TTagHandleOperation op, int32_t index);

    template <class CharT>
    int32_t TagOccurrence(TTagHandleOperation op, bool sections, bool wildcard_check, CharT* buffer,
                          uint16_t* kinds, int32_t p, int32_t compare_length, int32_t index,
                          int32_t tag_length_limit, int32_t base_offset, int32_t length,
                          int32_t& blanked, int32_t* no_close_from);
};

// The dadezidance engine's handler: its keep tags compare with tag brackets
// already marked as 25 ("<") and 24 (">").
class TKwickerTextTagHandler : public TTextTagHandler {
public:
    using TTextTagHandler::TTextTagHandler;
    // Keep starter characters := 25, ender characters := 24; each keep tag's
    // compare string starts with 25 and (when it ends with ">") ends with 24;
    // switch_off_wchar := 24.
    void ConvertToTag_on_in_sw_symbols();
};

// Refreshes the handler from the settings buffer: the log file and its
// switch, the markers, bracket pairs and text-part rules; then each tag kind
// marked modified is emptied (list and tables) and, when wanted, reloaded
// from its cache file. Either pointer may be null (that part is skipped).
void UpdateTagListsFromSettings(TTextTagHandler* handler, TTagsToTranslateList* translations);

}  // namespace cv
