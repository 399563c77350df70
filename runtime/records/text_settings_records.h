// The text settings of a run and the language record they carry: how texts are
// read (language, code pages, in-word characters, tags, ignored tag brackets,
// text markers). Results files store textsett_rec32 as one block of 3,028
// bytes and the settings buffer hands these records over whole, so every
// field, padding byte and reserved range keeps its offset. Reserved ranges and
// padding carry no meaning but are kept as read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// Treatment of tags in a word list.
enum TWordListTagTreatment : uint8_t {
    wltt_none,
    wltt_tags_as_prefix,
    wltt_tags_as_suffix,
    wltt_list_tags_only,
};

enum Tlang_preference_type : uint8_t {
    lang_nao_instalada,  // not installed
    lang_instalada,      // installed
    lang_rank_2,
    lang_a_preferida,    // the preferred language
};

// Kinds of text marker, numbered as they mark their places in the character
// kinds of a text buffer.
using text_segments_type = uint8_t;
inline constexpr text_segments_type ts_start_of_sentence = 14;
inline constexpr text_segments_type ts_end_of_sentence = 15;
inline constexpr text_segments_type ts_start_of_paragraph = 16;
inline constexpr text_segments_type ts_end_of_paragraph = 17;
inline constexpr text_segments_type ts_start_of_heading = 18;
inline constexpr text_segments_type ts_end_of_heading = 19;
inline constexpr text_segments_type ts_start_of_section = 20;
inline constexpr text_segments_type ts_end_of_section = 21;
inline constexpr text_segments_type kFirstTextSegment = ts_start_of_sentence;
inline constexpr text_segments_type kLastTextSegment = ts_end_of_section;

#pragma pack(push, 1)

// Font of the older language layout.
struct old_fixed_character_format_rec {
    uint8_t charset_old = 0;
    uint8_t fontsize_old = 0;
    TShortString<32> fontname_old;  // reserved
};

struct fixed_character_format_rec32 {
    uint8_t charset = 0;
    uint8_t fontsize = 0;  // points
    hundredwidechar fontname = {};
};

struct text_segment_rec {
    ninety_ninewidechar marker = {};
    TStoredBoolean spare;  // reserved
    TStoredBoolean auto_process;
    TStoredBoolean has_wildcards;
    uint8_t padding = 0;
};

// The eight text markers, indexed by text_segments_type (14 to 21).
struct standard_text_markers_type {
    text_segment_rec markers[8] = {};

    static constexpr bool IsKind(int kind) { return kind >= kFirstTextSegment && kind <= kLastTextSegment; }
    // A zero record for a number outside 14 to 21.
    text_segment_rec Get(int kind) const;
    // Does nothing for a number outside 14 to 21.
    void Set(int kind, const text_segment_rec& marker);
};

// Up to six pairs of ignored tag brackets: units 0 to 5 start characters,
// units 6 to 11 end characters; pair k is unit k and unit k + 6, unused when
// either is zero.
struct TIgnore_tag_type {
    char16_t units[12] = {};

    char16_t StartOf(int pair) const { return pair >= 0 && pair < 6 ? units[pair] : u'\0'; }
    char16_t EndOf(int pair) const { return pair >= 0 && pair < 6 ? units[pair + 6] : u'\0'; }
    bool PairUsed(int pair) const { return StartOf(pair) != 0 && EndOf(pair) != 0; }
};

struct fixed_lang_details_rec32 {
    TStoredBoolean allow_middles_at_right;
    TStoredBoolean allow_middles_at_left;
    TStoredBoolean is_32_version;  // True in records of this layout
    uint8_t padding1 = 0;
    uint32_t lcid = 0;
    old_fixed_character_format_rec old_win_font;
    Tlang_preference_type preference = lang_nao_instalada;
    TStoredBoolean custom_language;
    TStoredBoolean hyphen_breaks_word;
    uint16_t win_codepage = 0;
    uint16_t dos_codepage = 0;
    tenwidechar allowable_middle_letters = {};  // characters that may stand inside a word
    TShortString<128> spare_ANSI_lowers;        // reserved
    TShortString<128> spare_ANSI_uppers;        // reserved
    fixed_character_format_rec32 new_win_font;  // display font of the language
    uint8_t padding2[2] = {};
    int32_t custom_sort_string_number = 0;
    uint8_t spare_Bools[4] = {};
    TMyCanvasColourRec cores;  // display colours of the language
    int32_t language_number = 0;
    int32_t spare_hits = 0;
    uint8_t spare_ints[12] = {};
    uint8_t spare[356] = {};
    fiftywidechar nome = {};  // name of the language
    uint8_t padding3[2] = {};
};

struct textsett_rec32 {
    fixed_lang_details_rec32 language_info;
    TWordListTagTreatment tag_treatment_computing = wltt_none;
    TStoredBoolean must_use_Unicode;
    TStoredBoolean RequirePrecomposedCharacters;
    TStoredBoolean handle_International_System_of_Units_numbers;
    TStoredBoolean spare5;  // reserved
    TStoredBoolean using_SGML;
    TStoredBoolean clear_default_markup;
    TStoredBoolean numbers_included;
    TIgnore_tag_type ignore_tags;
    standard_text_markers_type standard_markers;
    int32_t max_texts = 0;
    TWordListTagTreatment tag_treatment_displaying = wltt_none;
    uint8_t padding[3] = {};
    uint8_t spare[316] = {};
};

#pragma pack(pop)

static_assert(sizeof(old_fixed_character_format_rec) == 35);
static_assert(offsetof(old_fixed_character_format_rec, fontname_old) == 2);

static_assert(sizeof(fixed_character_format_rec32) == 204);
static_assert(offsetof(fixed_character_format_rec32, fontsize) == 1);
static_assert(offsetof(fixed_character_format_rec32, fontname) == 2);

static_assert(sizeof(text_segment_rec) == 204);
static_assert(offsetof(text_segment_rec, spare) == 200);
static_assert(offsetof(text_segment_rec, auto_process) == 201);
static_assert(offsetof(text_segment_rec, has_wildcards) == 202);
static_assert(offsetof(text_segment_rec, padding) == 203);

static_assert(sizeof(standard_text_markers_type) == 1632);
static_assert(sizeof(TIgnore_tag_type) == 24);

static_assert(sizeof(fixed_lang_details_rec32) == 1040);
static_assert(offsetof(fixed_lang_details_rec32, allow_middles_at_left) == 1);
static_assert(offsetof(fixed_lang_details_rec32, is_32_version) == 2);
static_assert(offsetof(fixed_lang_details_rec32, padding1) == 3);
static_assert(offsetof(fixed_lang_details_rec32, lcid) == 4);
static_assert(offsetof(fixed_lang_details_rec32, old_win_font) == 8);
static_assert(offsetof(fixed_lang_details_rec32, preference) == 43);
static_assert(offsetof(fixed_lang_details_rec32, custom_language) == 44);
static_assert(offsetof(fixed_lang_details_rec32, hyphen_breaks_word) == 45);
static_assert(offsetof(fixed_lang_details_rec32, win_codepage) == 46);
static_assert(offsetof(fixed_lang_details_rec32, dos_codepage) == 48);
static_assert(offsetof(fixed_lang_details_rec32, allowable_middle_letters) == 50);
static_assert(offsetof(fixed_lang_details_rec32, spare_ANSI_lowers) == 72);
static_assert(offsetof(fixed_lang_details_rec32, spare_ANSI_uppers) == 201);
static_assert(offsetof(fixed_lang_details_rec32, new_win_font) == 330);
static_assert(offsetof(fixed_lang_details_rec32, padding2) == 534);
static_assert(offsetof(fixed_lang_details_rec32, custom_sort_string_number) == 536);
static_assert(offsetof(fixed_lang_details_rec32, spare_Bools) == 540);
static_assert(offsetof(fixed_lang_details_rec32, cores) == 544);
static_assert(offsetof(fixed_lang_details_rec32, language_number) == 560);
static_assert(offsetof(fixed_lang_details_rec32, spare_hits) == 564);
static_assert(offsetof(fixed_lang_details_rec32, spare_ints) == 568);
static_assert(offsetof(fixed_lang_details_rec32, spare) == 580);
static_assert(offsetof(fixed_lang_details_rec32, nome) == 936);
static_assert(offsetof(fixed_lang_details_rec32, padding3) == 1038);

static_assert(sizeof(textsett_rec32) == 3028);
static_assert(offsetof(textsett_rec32, tag_treatment_computing) == 1040);
static_assert(offsetof(textsett_rec32, must_use_Unicode) == 1041);
static_assert(offsetof(textsett_rec32, RequirePrecomposedCharacters) == 1042);
static_assert(offsetof(textsett_rec32, handle_International_System_of_Units_numbers) == 1043);
static_assert(offsetof(textsett_rec32, spare5) == 1044);
static_assert(offsetof(textsett_rec32, using_SGML) == 1045);
static_assert(offsetof(textsett_rec32, clear_default_markup) == 1046);
static_assert(offsetof(textsett_rec32, numbers_included) == 1047);
static_assert(offsetof(textsett_rec32, ignore_tags) == 1048);
static_assert(offsetof(textsett_rec32, standard_markers) == 1072);
static_assert(offsetof(textsett_rec32, max_texts) == 2704);
static_assert(offsetof(textsett_rec32, tag_treatment_displaying) == 2708);
static_assert(offsetof(textsett_rec32, padding) == 2709);
static_assert(offsetof(textsett_rec32, spare) == 2712);

// Clears the whole font name and copies at most 100 characters of name into
// it, zero-terminated.
void SetARecFontname(fixed_character_format_rec32& rec, const std::u16string& name);

}  // namespace cv
