// Sizes and field offsets of the records stored whole.
#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/records/stored_file_head.h"
#include "runtime/records/text_settings_records.h"

using namespace cv;

namespace {

// One check: a label for the failure message, the size or offset the compiler gives, and the value
// the stored byte format requires.
struct Layout {
    const char* what;
    size_t actual;
    size_t expected;
};

// #T turns the type into the label, so a failing entry names the type, for example
// TShortString<128>, whose 129 bytes are 128 plus 1.
#define CV_SIZE(T, n) Layout{#T, sizeof(T), n}
// Adjacent literals join into a Type.field label; offsetof gives the field's byte distance from
// the record's start.
#define CV_AT(T, f, n) Layout{#T "." #f, offsetof(T, f), n}

// Sizes and offsets must add up across nested records: fixed_lang_details_rec32 is 1040 bytes, and
// textsett_rec32 puts tag_treatment_computing at 1040, right after language_info. Likewise,
// standard_markers at 1072 is 1048 plus TIgnore_tag_type's 24, and max_texts at 2704 is 1072 plus
// 1632. A change in any nested size therefore fails several entries at once.
const Layout kLayouts[] = {
    CV_SIZE(TStoredBoolean, 1),
    CV_SIZE(TShortString<128>, 129),

    CV_SIZE(TCheckSignature, 57),
    CV_AT(TCheckSignature, signature, 0),
    CV_AT(TCheckSignature, screen_res, 4),
    CV_AT(TCheckSignature, save_height, 8),
    CV_AT(TCheckSignature, save_width, 12),
    CV_AT(TCheckSignature, type_of_data, 16),

    CV_SIZE(old_fixed_character_format_rec, 35),
    CV_AT(old_fixed_character_format_rec, charset_old, 0),
    CV_AT(old_fixed_character_format_rec, fontsize_old, 1),
    CV_AT(old_fixed_character_format_rec, fontname_old, 2),

    CV_SIZE(fixed_character_format_rec32, 204),
    CV_AT(fixed_character_format_rec32, charset, 0),
    CV_AT(fixed_character_format_rec32, fontsize, 1),
    CV_AT(fixed_character_format_rec32, fontname, 2),

    CV_SIZE(text_segment_rec, 204),
    CV_AT(text_segment_rec, marker, 0),
    CV_AT(text_segment_rec, spare, 200),
    CV_AT(text_segment_rec, auto_process, 201),
    CV_AT(text_segment_rec, has_wildcards, 202),
    CV_AT(text_segment_rec, padding, 203),

    CV_SIZE(standard_text_markers_type, 1632),
    CV_SIZE(TIgnore_tag_type, 24),

    CV_SIZE(fixed_lang_details_rec32, 1040),
    CV_AT(fixed_lang_details_rec32, allow_middles_at_right, 0),
    CV_AT(fixed_lang_details_rec32, allow_middles_at_left, 1),
    CV_AT(fixed_lang_details_rec32, is_32_version, 2),
    CV_AT(fixed_lang_details_rec32, padding1, 3),
    CV_AT(fixed_lang_details_rec32, lcid, 4),
    CV_AT(fixed_lang_details_rec32, old_win_font, 8),
    CV_AT(fixed_lang_details_rec32, preference, 43),
    CV_AT(fixed_lang_details_rec32, custom_language, 44),
    CV_AT(fixed_lang_details_rec32, hyphen_breaks_word, 45),
    CV_AT(fixed_lang_details_rec32, win_codepage, 46),
    CV_AT(fixed_lang_details_rec32, dos_codepage, 48),
    CV_AT(fixed_lang_details_rec32, allowable_middle_letters, 50),
    CV_AT(fixed_lang_details_rec32, spare_ANSI_lowers, 72),
    CV_AT(fixed_lang_details_rec32, spare_ANSI_uppers, 201),
    CV_AT(fixed_lang_details_rec32, new_win_font, 330),
    CV_AT(fixed_lang_details_rec32, padding2, 534),
    CV_AT(fixed_lang_details_rec32, custom_sort_string_number, 536),
    CV_AT(fixed_lang_details_rec32, spare_Bools, 540),
    CV_AT(fixed_lang_details_rec32, cores, 544),
    CV_AT(fixed_lang_details_rec32, language_number, 560),
    CV_AT(fixed_lang_details_rec32, spare_hits, 564),
    CV_AT(fixed_lang_details_rec32, spare_ints, 568),
    CV_AT(fixed_lang_details_rec32, spare, 580),
    CV_AT(fixed_lang_details_rec32, nome, 936),
    CV_AT(fixed_lang_details_rec32, padding3, 1038),

    CV_SIZE(textsett_rec32, 3028),
    CV_AT(textsett_rec32, language_info, 0),
    CV_AT(textsett_rec32, tag_treatment_computing, 1040),
    CV_AT(textsett_rec32, must_use_Unicode, 1041),
    CV_AT(textsett_rec32, RequirePrecomposedCharacters, 1042),
    CV_AT(textsett_rec32, handle_International_System_of_Units_numbers, 1043),
    CV_AT(textsett_rec32, spare5, 1044),
    CV_AT(textsett_rec32, using_SGML, 1045),
    CV_AT(textsett_rec32, clear_default_markup, 1046),
    CV_AT(textsett_rec32, numbers_included, 1047),
    CV_AT(textsett_rec32, ignore_tags, 1048),
    CV_AT(textsett_rec32, standard_markers, 1072),
    CV_AT(textsett_rec32, max_texts, 2704),
    CV_AT(textsett_rec32, tag_treatment_displaying, 2708),
    CV_AT(textsett_rec32, padding, 2709),
    CV_AT(textsett_rec32, spare, 2712),
};

#undef CV_SIZE
#undef CV_AT

}  // namespace

// EXPECT_EQ goes on after a mismatch, so one run reports every wrong entry, each with its label.
TEST(RecordLayouts, SizesAndOffsets) {
    for (const Layout& l : kLayouts) EXPECT_EQ(l.actual, l.expected) << l.what;
}
