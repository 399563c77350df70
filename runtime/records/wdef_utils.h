// Small routines of the definitions module on the shared records: the marks of
// a word's type record, span codes of dadezidance positions, the text forms of
// tag treatments, ignored tag brackets and part-of-text rules, the coding of
// wildcards, line ends and tabs in settings texts, and string, language and
// value helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/BiDiMode.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

// ---- type records ----

// The token-type code of a running word: bits 0 to 27 the type number, bit 28
// the word ends a punctuation unit, 29 a sentence, 30 a paragraph or heading,
// 31 the text.
using TTypeRec = uint32_t;
using TTypeRecArray = std::vector<TTypeRec>;
using TTypeRecArrayArray = std::vector<TTypeRecArray>;

inline constexpr TTypeRec kTypeRecPunctEnd = 1u << 28;
inline constexpr TTypeRec kTypeRecSentEnd = 1u << 29;
inline constexpr TTypeRec kTypeRecParaHeadEnd = 1u << 30;
inline constexpr TTypeRec kTypeRecTextEnd = 1u << 31;
inline constexpr TTypeRec kTypeRecMarks = 0xF0000000u;

constexpr bool TypeRecIsTextEnd(TTypeRec t) { return (t & kTypeRecTextEnd) != 0; }
constexpr bool TypeRecIsParaHeadEnd(TTypeRec t) { return (t & kTypeRecParaHeadEnd) != 0; }
constexpr bool TypeRecIsSentEnd(TTypeRec t) { return (t & kTypeRecSentEnd) != 0; }
constexpr bool TypeRecIsPunctEnd(TTypeRec t) { return (t & kTypeRecPunctEnd) != 0; }
constexpr bool TypeRecIsUnmarked(TTypeRec t) { return (t & kTypeRecMarks) == 0; }
// The type number alone.
constexpr TTypeRec TypeRecWithoutTextMarker(TTypeRec t) { return t & ~kTypeRecMarks; }

// ---- spans and sorts ----

#pragma pack(push, 1)
// The outer positions of a span of a dadezidance line.
struct Tdouble_colloc_span_type {
    TDadezidance_span_type leftmost = span_L50;
    TDadezidance_span_type rightmost = span_L50;
};
#pragma pack(pop)
static_assert(sizeof(Tdouble_colloc_span_type) == 2);

// leftmost 50 - to_left, rightmost 50 + to_right, each held to the positions
// 0 to 101 (horizons beyond the line give its outermost position).
Tdouble_colloc_span_type CollocSpan(const Tdouble_smallint_type& horizons);
// 45 + the key's ordinal: cs_left5 45, cs_centre 50, cs_right5 55 (meaningful
// for the eleven word-position keys).
TDadezidance_span_type SortSpanFromSort(dadezidance_sort_type key);
// "L3" for 47, "R3" for 53, "Centre" for 50 and for codes above 100.
std::u16string DadezidanceSpanStr(TDadezidance_span_type span);
// L1, R1, R1.
void SetConcSortToDefault(treble_sort_type& sort);

// ---- tags ----

// What a match run does to the rows of a list.
enum Tmatch_action : uint8_t { match_now, delete_matches, delete_non_matches, remove_match_marking };

// Menu tags 156 delete_matches, 157 delete_non_matches, 209 remove_match_marking,
// anything else match_now.
Tmatch_action TagToMatchAction(int32_t menu_tag);

// "tag treatment = words, no tags", "tag treatment = tags as prefix to words",
// and so on, from the message table.
std::u16string WordListTagTreatmentToString(TWordListTagTreatment treatment);
// The treatment whose text form equals the text exactly; wltt_none otherwise.
TWordListTagTreatment StringToWordListTagTreatment(std::u16string_view text);

// Pairs written as start, "*", end and separated by commas ("<*>,[*]").
// Asterisks, blanks and control characters are dropped first; each piece
// gives a pair of its first and last character; pieces past the sixth pair
// overwrite the sixth; empty pieces are skipped.
TIgnore_tag_type StringToIgnoreTag_Type(std::u16string_view text);
// The used pairs (both characters non-zero) as start "*" end, joined by ",".
std::u16string IgnoreTag_TypeToString(const TIgnore_tag_type& tags);

// ---- typefaces ----

// The set with the typeface added when absent, removed when present.
Ttypeface_Set ToggledTypeface(TMy_typeface typeface, Ttypeface_Set set);
void IncludeOrExcludeATypeface(TMy_typeface typeface, Ttypeface_Set& set, bool include);

// ---- parts of texts ----

// A rule from its typed form: the wildcards become their codes, the text
// before the first wildcard goes to seekStart, the wildcard codes to
// seek_wilds and the text after the first wildcard to seekEnd (each cut to 80
// characters); length_of_seek is the length of seekStart.
TSelectTextFile_RecW StringToTSelectTextFile_RecW(std::u16string_view text);
// seekStart, the readable symbols of the wildcard codes of seek_wilds, seekEnd.
std::u16string TSelectTextFile_RecWToString(const TSelectTextFile_RecW& rec);
// Above 14: incluir_and for odd numbers, incluir_or for even ones; otherwise
// excluir_and for odd, excluir_or for even.
text_select_type SelectWithinTypeFromNumber(int16_t number);
// Below 13: 0 for 1, 4, 7 and 10, else 1; 13 gives 2; 14 and above 3.
uint8_t SelectAtAllTypeFromNumber(int16_t number);

// ---- line ends and tabs in settings texts ----

// "*", "?" and "#" that are neither the first nor the last character and have
// no double quote beside them become the codes 29, 28 and 27; then "<Enter>"
// becomes a carriage return and line feed and "<Tab>" a tab.
std::u16string EncodedCRLFTAB(std::u16string_view readable);
// The reverse: codes 29, 28, 27 become "*", "?", "#"; each carriage return
// with line feed "<Enter>" and each tab "<Tab>".
std::u16string EncodedCRLFTABToReadableStr(std::u16string_view stored);

// ---- strings and names ----

// The characters between a leading and a trailing double quote; the text
// unchanged when it is not so quoted.
std::u16string CutOutsideQuotes(std::u16string_view s);
std::u16string ChrClearedFromString(char16_t c, std::u16string_view s);
// Every occurrence of part removed, again and again until none is left; an
// empty part leaves the text as it is.
std::u16string SubStrClearedFromString(std::u16string_view part, std::u16string_view s);
// Trimmed of blanks and control characters; "C:" becomes "C:\" and "C:x" "C:\x".
std::u16string CorrectedPathname(std::u16string_view path);
// Zero-filled, then at most the first 10 (30) characters.
void StringToTenWidechar(std::u16string_view s, tenwidechar& out);
void StringToThirtyWideChar(std::u16string_view s, thirtywidechar& out);
// The text up to the terminator (all 11 units when there is none).
std::u16string TenWideCharTostring(const tenwidechar& w);

// ---- language codes ----

// The locale identifier without its sub-language (bits 10 to 15 cleared).
constexpr LCID PrimaryLanguage(LCID lcid) { return lcid & ~LCID{0xFC00}; }
constexpr bool SamePrimaryLanguage(LCID a, LCID b) {
    return (PrimaryLanguage(a) & 0xFFFF) == (PrimaryLanguage(b) & 0xFFFF);
}
// Right to left for Arabic, Hebrew, Persian and Pashto.
TBiDiMode BiDiModeFromLCID(LCID lcid);
// Right to left for the Hebrew (177) and Arabic (178) character sets.
TBiDiMode BiDiModeFromCharset(uint8_t charset);

// ---- values and arrays ----

constexpr uint32_t MaxCardinal(uint32_t a, uint32_t b) { return a > b ? a : b; }
constexpr uint32_t MinCardinal(uint32_t a, uint32_t b) { return a < b ? a : b; }
void ExchangeTwoIntegers(int32_t& a, int32_t& b);
void ExchangeTwoStrings(std::u16string& a, std::u16string& b);
void ExchangeTwoTTypeRecs(TTypeRec& a, TTypeRec& b);
void ExchangeTwoPointers(void*& a, void*& b);
// Swaps headings i and j; nothing when either index is outside the array.
void ExchangeTwoHeadings(int32_t i, int32_t j, std::vector<TGrid_head32>& headings);

// The first (last) index whose flag is set; 0 when none is.
int32_t FirstChosenInArrayOfBoolean(const std::vector<bool>& flags);
int32_t LastChosenInArrayOfBoolean(const std::vector<bool>& flags);
// The first index whose boundary is greater than the value; -1 when none is
// (boundaries in increasing order).
int32_t CorrectDivision(int64_t value, std::span<const int64_t> boundaries);

// How a key press in the results grid is taken.
enum TKeyPressMode : uint8_t { typing_in, setting_categories, editing_data };
// "Type-in", "Set", "Edit".
std::u16string Type_Mode_Str(TKeyPressMode mode);

// The program runs in a remote session or from a network share.
bool Network_Copy();
// Makes Network_Copy answer `answer`; no value restores the real answer.
void SetNetworkCopyForTests(std::optional<bool> answer);

// Marks of places that should not be reached; they do nothing.
void Yikes();
void Unfinished();
// True.
bool testing();

}  // namespace cv
