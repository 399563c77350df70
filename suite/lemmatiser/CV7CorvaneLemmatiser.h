// The lemmatiser: each tool's lemma, match, stop and relation lists, loaded
// from text files, searched and traversed. One list of each kind per tool;
// everything runs on the caller's thread.
//
// Tools are tool_type values (0 to kToolCount - 1) and kinds are
// TLemmaMatchStopOptions values; an option byte is read with its top bit
// cleared (130 is as_stop). Any other tool or kind is refused: a load answers
// 0, a look-up nullptr, a traversal calls nothing.
//
// ---- list files ----
// Text files in UTF-8 (with or without its mark) or UTF-16 (little- or
// big-endian, with its mark; unmarked UTF-16 is taken when the text-file
// reading of runtime/files recognises it). Plain 7-bit ASCII is UTF-8 too.
// Refused as an unreadable encoding: other 8-bit text, malformed UTF-8, an odd
// last byte of UTF-16, and any text holding a zero character.
// Lines end at CR, LF or CR LF. Each line is trimmed (characters up to 32
// at both ends); blank lines and lines whose first characters are "//" are
// skipped.
// - Stop lists: one word a line. The same word again (case ignored) is kept
//   once, as first written.
// - Match lists: one pattern a line: a plain word, or a wildcard pattern (it
//   starts with "#" or "*", or ends with "*") that the caller applies. A plain
//   word repeated (case ignored) is kept once; a wildcard pattern is dropped
//   only when the very same text was listed before.
// - Lemma and relation lists: "headword -> form, form, ..." (the form that
//   result lists write, "word -> a,b,c", is the same). Headword and forms are
//   trimmed; empty forms are dropped. Every word (headword or form, case
//   ignored) belongs to the first lemma that names it:
//     * a headword listed again adds its new forms to the first lemma;
//     * a form already named (as a form or headword of any lemma, or as this
//       line's own headword) is dropped from the later line;
//     * a line whose headword is already a form of another lemma is skipped;
//     * a lemma left with no form is not kept.
//   Malformed lines are skipped: no "->", more than one "->", an empty
//   headword (a lone "->").
// A word longer than kMaxLemmatiserWordLength units is dropped (a too long
// headword skips its line). Nothing else limits a line.
//
// ---- matching ----
// Look-ups ignore case: keys are the words upper-cased by the locale given to
// LoadedOne (CaseMapping.h, Turkish dotted I included). 8-bit words are
// decoded with that locale's 8-bit code page first. Look-ups are hash-map
// finds, one upper-casing of the word each, no allocation once the scratch
// buffer has grown.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

inline constexpr int32_t kMaxLemmatiserWordLength = 255;
// Lines per progress call (or yield) while a list loads, and entries per
// yield while a list is traversed.
inline constexpr int32_t kLemmatiserStep = 256;

// Load callbacks: the number of lines of the file and its name, once, after
// the file was read and its text accepted; then the number of lines done,
// every kLemmatiserStep lines and once at the end. When the line callback is
// empty the loader calls MyYieldProcess at those points instead.
using TLemmatiserNLinesEvent = std::function<void(int32_t NLines, const char16_t* Name)>;
using TLemmatiserLineEvent = std::function<void(int32_t Line)>;

// Traversal callbacks. The word is zero-terminated; this library always
// hands UTF-16 (wide is true) and never asks for affixes to be split off
// (affixes is false). position runs from 1 to total, the number of calls the
// traversal makes.
using TLemmatiserWordEvent =
    std::function<void(const char16_t* word, bool wide, bool affixes, int32_t position, int32_t total)>;
// One form of a lemma and its headword, both zero-terminated UTF-16.
struct TLemmaFormAndHeadword {
    const char16_t* form = nullptr;
    const char16_t* headword = nullptr;
};
using TLemmatiserLemmaEvent = std::function<void(const TLemmaFormAndHeadword& pair, bool wide,
                                                 bool affixes, int32_t position, int32_t total)>;

// How the last load of a tool's list of a kind ended.
enum TLemmatiserLoadResult : uint8_t {
    llr_not_tried,            // no load of this list yet
    llr_loaded,
    llr_bad_arguments,        // tool or kind out of range
    llr_no_file_name,         // empty or null file name
    llr_cannot_read,          // missing file, or it could not be read
    llr_empty_file,           // no text at all (a mark alone included)
    llr_unreadable_encoding,  // see the note at the top
    llr_no_entries,           // only blank, comment or skipped lines
    llr_cancelled,            // CancelOne or the cancellation flag
    llr_busy,                 // a load of the same list was running; nothing changed
};

struct TLemmatiserLoadReport {
    TLemmatiserLoadResult result = llr_not_tried;
    int32_t lines = 0;            // lines of the file
    int32_t lines_read = 0;       // lines examined before the load ended
    int32_t entries = 0;          // words (stop, match) or lemmas (lemma, relation) kept
    int32_t forms = 0;            // forms kept under the lemmas
    int32_t skipped = 0;          // malformed lines and dropped words (empty forms not counted)
    int32_t duplicates = 0;       // words already listed, dropped
    int32_t merged_headwords = 0; // lines that added to a lemma listed before
};

// Loads the tool's list of a kind from the file, replacing any list of that
// kind. Answers -1 when the list is loaded and searchable, 0 otherwise. The
// earlier list of that kind is dropped when the load starts, so a failed or
// cancelled load leaves none (llr_busy alone changes nothing). A load stops, answering
// 0, at the first progress point after CancelOne for it or while the
// cancellation flag (panic_mode) is set. File errors never raise;
// an exception from a callback or the yield procedure passes to the caller
// (the list then stays unloaded). The last two arguments are reserved (0).
int16_t LoadedOne(uint8_t tool, const char16_t* file_name, uint8_t option,
                  const TLemmatiserNLinesEvent& on_n_lines, const TLemmatiserLineEvent& on_line,
                  LCID locale, uint32_t reserved1 = 0, uint32_t reserved2 = 0);

// Asks the running load of the tool's list of that kind to stop. Without
// such a load it does nothing (a later load is not affected).
void CancelOne(uint8_t tool, uint8_t option);

// Whether the word is in the tool's loaded list of that kind; word is
// zero-terminated UTF-16 when IsUnicode is nonzero, else 8-bit text.
// The answer is nullptr when it is not (or no list is loaded). Otherwise it is
// pointer-sized, not the 32-bit value of old: for lemma and relation lists
// the lemma's headword (as written in the file; a headword finds itself),
// for stop and match lists the word as listed (match lists: plain words only,
// patterns are not looked up). The text stays valid until the list of that
// kind is loaded again or unloaded.
const char16_t* FoundInTheList(uint8_t tool, const void* word, uint8_t IsUnicode, uint8_t option);
const char16_t* FoundInTheList(uint8_t tool, std::u16string_view word, uint8_t option);

// Relation lists are loaded and looked up but never traversed.
// Call the callback once per form of each lemma (in the order of the file,
// forms under their lemma), per match pattern, or per stop word of the
// tool's loaded list, and answer the number of calls. No list (or an empty
// callback): no call. The traversal yields every kLemmatiserStep entries
// and stops, before the next entry, while the cancellation flag is set. A
// list loaded again from inside a callback does not disturb the traversal,
// which goes on over the list it began with.
int32_t TraverseLemmasDoing(uint8_t tool, const TLemmatiserLemmaEvent& callback);
int32_t TraverseMatchesDoing(uint8_t tool, const TLemmatiserWordEvent& callback);
int32_t TraverseStopsDoing(uint8_t tool, const TLemmatiserWordEvent& callback);

// Whether the tool's list of that kind is loaded; the report of its last
// load (a zero report with llr_bad_arguments for a bad tool or kind).
bool IsLoadedOne(uint8_t tool, uint8_t option);
TLemmatiserLoadReport LemmatiserLoadReport(uint8_t tool, uint8_t option);

// Drops the tool's list of that kind.
void UnloadOne(uint8_t tool, uint8_t option);

// Both drop every list and report (also the reset for tests).
void CV7CorvaneLemmatiser_initialization();
void CV7CorvaneLemmatiser_finalization();

}  // namespace cv
