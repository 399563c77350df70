/*
 * Reads records stored in older, shorter layouts and turns them into the current records. A public
 * reader takes the caller's layout version, or reads the older layout and checks a marker (a
 * negative int, a version byte, a first byte or a byte pattern). When the marker shows the current
 * layout, it seeks back to where it began and reads that layout instead. Converters start from a
 * default current record and copy field by field. The read rules then fix the language colours and
 * the end-of-sentence marker. The helpers at the top read whole blocks with zero fill, widen 8-bit
 * strings and copy fixed UTF-16 arrays.
 */
#include "runtime/records/wdef_old.h"

#include <cstring>
#include <type_traits>

#include "runtime/identity/my_types_mini.h"
#include "runtime/records/dates_and_timeline_periods.h"

namespace cv {

namespace {

// Reads up to count bytes; returns how many came (fewer only at the end).
int64_t ReadUpTo(TStream& stream, void* buffer, int64_t count) {
    // A stream read may deliver fewer bytes than asked, so this loops; a zero or negative count
    // ends the loop, so a stream at its end cannot make it spin.
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t got = 0;
    while (got < count) {
        const int64_t n = stream.Read(out + got, count - got);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

// Zero-fills the block, then reads its bytes; true when all of them came.
template <class T>
bool ReadWhole(TStream& stream, T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    // After a short read the missing bytes stay zero, so TChosenFileRecFromStream and
    // ExtraStatsRecFromStream see a zero marker and take the older branch.
    block = T{};
    return ReadUpTo(stream, &block, sizeof(T)) == static_cast<int64_t>(sizeof(T));
}

// The byte at an offset of a stored block.
template <class T>
uint8_t ByteAt(const T& block, size_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    return reinterpret_cast<const uint8_t*>(&block)[offset];
}

// Widens an 8-bit short string byte by byte into a zero-terminated UTF-16
// array that holds it whole.
template <size_t N, size_t M>
void WidenShortString(char16_t (&dest)[M], const TShortString<N>& s) {
    static_assert(N < M, "the UTF-16 array holds the whole text and its terminator");
    std::u16string wide;
    // Each byte goes through uint8_t first so bytes above 127 keep their value: 0xE9 becomes
    // U+00E9, not the sign-extended 0xFFE9 a signed char would give.
    for (char c : s.View()) wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    StringToFixedWide(dest, wide);
}

// Copies a fixed UTF-16 array unit by unit, terminator or not.
template <size_t N>
void CopyFixedWide(char16_t (&dest)[N], const char16_t (&src)[N]) {
    // The whole array is copied, so a missing terminator stays missing and any units after the
    // terminator come along too.
    std::memcpy(dest, src, sizeof dest);
}

TMutual_info_settings32 MutualInfoSettings32FromOld(const TMutual_info_settings_old& old) {
    TMutual_info_settings32 r{};
    r.stop_at = old.stop_at;
    r.omit_left_right_matches = old.omit_left_right_matches;
    r.omit_numbers = old.omit_numbers;
    r.show_pairs_twice = old.show_pairs_twice;
    r.recompute_total_tokens = old.recompute_total_tokens;
    r.two_way = old.two_way;
    r.MI_span = old.span;
    r.MI_max_percent = old.max_percent;
    // The older layout stored only the mutual-information minimum. Every other measure's minimum
    // gets -999999, then MI_MI is overwritten with the stored value.
    for (float& m : r.minima) m = -999999.0f;
    r.minima[MI_MI] = old.min_mutual_info;
    r.MI_min_texts = 1;
    return r;
}

}  // namespace

// Only these three numbers count as current layouts; version 5 and every other number go down the
// older paths in the readers.
bool IsCurrentRecordLayoutVersion(int32_t version) { return version == 6 || version == 7 || version == 18; }

// ---- converters ----

fixed_character_format_rec32 New_WinFontFromOldWin_Font(const old_fixed_character_format_rec& old) {
    fixed_character_format_rec32 r{};
    r.charset = old.charset_old;
    r.fontsize = old.fontsize_old;
    WidenShortString(r.fontname, old.fontname_old);
    return r;
}

fixed_lang_details_rec32 LangDetNewFromOld(const fixed_lang_details_rec_old& old) {
    fixed_lang_details_rec32 r{};
    r.allow_middles_at_right = old.allow_middles_at_right;
    r.allow_middles_at_left = old.allow_middles_at_left;
    r.lcid = old.lcid;
    r.old_win_font = old.old_win_font;
    r.preference = old.preference;
    r.custom_language = old.custom_language;
    r.hyphen_breaks_word = old.hyphen_breaks_word;
    r.win_codepage = old.win_codepage;
    r.dos_codepage = old.dos_codepage;
    r.new_win_font = New_WinFontFromOldWin_Font(old.old_win_font);

    // The in-word characters, up to the terminator (all 11 when it is
    // missing), without blanks and control characters. The new array has as
    // many units, so none is lost; when all 11 are used it has no terminator,
    // as the old one had none.
    char16_t middles[std::extent_v<tenwidechar>] = {};
    // Example: stored bytes apostrophe, blank, hyphen, 0 give middles of apostrophe and hyphen
    // with n = 2, because the blank is skipped and the zero ends the scan. n never passes 11,
    // since the loop sees at most the 11 stored bytes.
    size_t n = 0;
    for (uint8_t c : old.old_allowable_middle_letters) {
        if (c == 0) break;
        if (c > 32) middles[n++] = static_cast<char16_t>(c);
    }
    std::memcpy(r.allowable_middle_letters, middles, sizeof middles);

    WidenShortString(r.nome, old.nome);
    return r;
}

fixed_lang_details_rec32 LangDet32FromOld32(const fixed_lang_details_rec32old& old) {
    fixed_lang_details_rec32 r{};
    r.allow_middles_at_right = old.allow_middles_at_right;
    r.allow_middles_at_left = old.allow_middles_at_left;
    r.is_32_version = old.is_32_version;
    r.lcid = old.lcid;
    r.preference = old.preference;
    r.custom_language = old.custom_language;
    r.hyphen_breaks_word = old.hyphen_breaks_word;
    r.win_codepage = old.win_codepage;
    r.dos_codepage = old.dos_codepage;
    CopyFixedWide(r.allowable_middle_letters, old.allowable_middle_letters);
    CopyFixedWide(r.nome, old.nome);
    r.new_win_font = New_WinFontFromOldWin_Font(old.old_win_font);
    return r;
}

CV_keywords_settings_type32 CV_keywords_settings_type32FromV4(const CV4_keywords_settings_type& old) {
    CV_keywords_settings_type32 r{};
    r.settings_language = LangDetNewFromOld(old.language);
    r.min_LL_P_value = old.min_x2;
    r.min_freq = old.min_freq;
    r.max_wanted = old.max_wanted;
    r.source_text_running_words[0] = old.source_text_running_words[0];
    r.source_text_running_words[1] = old.source_text_running_words[1];
    r.exclude_negatives = old.exclude_negatives;
    r.plot_computed = old.plot_computed;
    r.links_computed = old.links_computed;
    r.multiple_source_texts = old.multiple_source_texts;
    r.full_lemma_processing = old.full_lemma_processing;
    r.version_number = old.version_number;
    // max_kw_links is the only link setting the version-4 layout has. The other links_max_min
    // fields stay zero here, while the fifth-layout converter gives them defaults.
    r.links_max_min.max_links = old.max_kw_links;
    WidenShortString(r.source_text_filename, old.source_text_filename);
    WidenShortString(r.ref_corpus_wordlist_filename, old.ref_corpus_wordlist_filename);
    return r;
}

CV_keywords_settings_type32 CV_keywords_settings_type32FromV5OLd(const CV_keywords_settings_type_old& old) {
    CV_keywords_settings_type32 r{};
    r.settings_language = LangDetNewFromOld(old.language);
    r.min_LL_P_value = old.min_LL_P_value;
    r.min_freq = old.min_freq;
    r.max_wanted = old.max_wanted;
    r.source_text_running_words[0] = old.source_text_running_words[0];
    r.source_text_running_words[1] = old.source_text_running_words[1];
    r.exclude_negatives = old.exclude_negatives;
    r.handle_amount = old.handle_amount;
    r.plot_computed = old.plot_computed;
    r.links_computed = old.links_computed;
    r.multiple_source_texts = old.multiple_source_texts;
    r.full_lemma_processing = old.full_lemma_processing;
    r.version_number = old.version_number;
    r.percent_little_wds_found_in_rc = old.percent_little_wds_found_in_rc;
    CopyFixedWide(r.source_text_filename, old.source_text_filename);
    CopyFixedWide(r.ref_corpus_wordlist_filename, old.ref_corpus_wordlist_filename);
    r.links_max_min.min_cluster_freq = 3;
    r.links_max_min.min_linked_KW_types = 1;
    r.links_max_min.max_links = old.max_kw_links;
    r.links_max_min.min_strength = 3;
    r.links_max_min.min_span = 1;
    r.links_max_min.max_span = 5;
    return r;
}

TConcSettingsRec32 ConcSettingsRec32FromOld(const conc_settings_rec_old& old) {
    TConcSettingsRec32 r{};
    CopyFixedWide(r.dadezidance_word, old.dadezidance_word);
    CopyFixedWide(r.exclusion_word, old.exclusion_word);
    CopyFixedWide(r.spare_tag_context_word, old.tag_context_word);
    CopyFixedWide(r.dadezidance_context_word, old.dadezidance_context_word);
    r.entries_wanted_per_sw = old.entries_wanted_per_sw;
    r.entries = old.entries;
    r.original_entries = old.original_entries;
    r.run_words_processed = old.run_words_processed;
    r.colloc_horizons = old.colloc_horizons;
    r.context_horizons = old.context_horizons;
    r.cluster_settings = old.cluster_settings;
    r.spare_text_format = old.spare_text_format;
    r.spare_plot_computed = old.plot_computed;
    r.spare_Clusters_computed = old.Clusters_computed;
    r.spare_Patterns_computed = old.Patterns_computed;
    r.spare_collocates_computed = old.collocates_computed;
    r.show_tag_descriptions = old.show_tag_descriptions;
    r.spare_Association_computed = old.Association_computed;
    // The flag's sense is inverted: a stored show_raw_numbers of True gives False.
    r.show_percents_not_raw_numbers = !old.show_raw_numbers;
    r.collocates_use_stoplist = old.collocates_use_stoplist;
    r.file_based = old.file_based;
    r.blanking = old.blanking;
    r.with_collocates = old.with_collocates;
    r.with_exclusion = old.with_exclusion;
    r.with_context = old.with_context;
    r.collocates_stop_at = old.collocates_stop_at;
    r.min_coll_len = old.min_coll_len;
    r.characters_to_save_on_disk = old.characters_to_save_on_disk;
    r.min_coll_freq = old.min_coll_freq;
    r.conc_display_setting = old.conc_display_setting;
    // Copies sizeof r.Treblesort bytes from old.sort, so the two sort arrays must keep the same
    // size and element layout.
    std::memcpy(r.Treblesort, old.sort, sizeof r.Treblesort);
    r.sort_features = old.sort_features;
    r.context_stop_at = old.context_stop_at;
    r.cluster_n_min = old.cluster_n_from;
    r.cluster_n_max = old.cluster_n_to;
    r.spare_RelationshipsProc = old.mutual_info_proc;
    r.saved_concrec_version_number = old.saved_concrec_version_number;
    r.tags_to_show_in_context = old.tags_to_show_in_context;
    r.min_colloc_texts = old.min_colloc_texts;
    r.hideOptions = old.hideOptions;
    r.ignore_conc_text_stats = old.ignore_conc_text_stats;
    r.show_full_filename_path = old.show_full_filename_path;
    r.skip_punctuation = old.skip_punctuation;
    r.merge_sws_for_collocs = old.merge_sws_for_collocs;
    r.spare_characters_for_textonly_display = 80;
    return r;
}

TOne_text_stats_rec OneTextStatsRecFromOld(const one_text_stats_rec_old& old) {
    TOne_text_stats_rec r;
    r.base = old.base;
    return r;
}

TMutualInfo_recFeb2016 TMutual_info_Rec32FromOld(const TMutualInfo_recOld& old) {
    TMutualInfo_recFeb2016 r;
    r.n_files = old.n_files;
    r.f1 = old.f1;
    r.f2 = old.f2;
    r.joint = old.joint;
    r.commonest_gap_size = old.commonest_gap_size;
    // Only six scores were stored; they fill the first six indices, and the later entries keep the
    // zero of their default initializer.
    for (size_t i = 0; i < std::extent_v<decltype(old.scores)>; ++i) r.scores[i] = old.scores[i];
    r.w1 = old.w1;
    r.w2 = old.w2;
    r.p1 = old.p1;
    r.p2 = old.p2;
    return r;
}

TMutual_info_settings_old TMutual_info_settingsOldFrom32(const TMutual_info_settings32& settings) {
    TMutual_info_settings_old r{};
    r.stop_at = settings.stop_at;
    r.omit_left_right_matches = settings.omit_left_right_matches;
    r.omit_numbers = settings.omit_numbers;
    r.show_pairs_twice = settings.show_pairs_twice;
    r.recompute_total_tokens = settings.recompute_total_tokens;
    r.two_way = settings.two_way;
    r.span = settings.MI_span;
    r.min_freq = settings.spare_MI_min_freq;
    r.max_percent = settings.MI_max_percent;
    r.min_mutual_info = settings.minima[MI_MI];
    return r;
}

// ---- rules applied after reading ----

void ApplyLanguageColoursRule(fixed_lang_details_rec32& lang) {
    // Taken as a local copy because the records are packed; comparing through the copy avoids
    // binding references to possibly unaligned members.
    const TMyCanvasColourRec cores = lang.cores;
    // A record with equal text and background colours gets the whole standard colour set, not just
    // one changed colour.
    if (cores.colours[tct_text] == cores.colours[tct_background]) lang.cores = BogStandardColours();
}

void ApplyTextSettingsReadRules(textsett_rec32& rec) {
    ApplyLanguageColoursRule(rec.language_info);
    // marker is a local copy, so the change takes effect only when it is written back through Set.
    text_segment_rec marker = rec.standard_markers.Get(ts_end_of_sentence);
    // Recomputed from the marker text on every read, so a stored auto_process value is always
    // overwritten.
    marker.auto_process = FixedWideToString(marker.marker) == u"auto";
    rec.standard_markers.Set(ts_end_of_sentence, marker);
}

// ---- readers ----

bool TChosenFileRecFromStream(TStream& stream, TChosenFile_BaseRec& rec) {
    rec = TChosenFile_BaseRec{};
    const int64_t start = stream.Position();
    TChosenFile_BaseRecOld old;
    // The 49 older bytes are read first because their leading int32 tells the layouts apart. After
    // a short read old is zero-filled, so FolderData 0 takes the older branch.
    bool ok = ReadWhole(stream, old);
    if (old.FolderData < 0) {
        // The current layout is longer than the bytes already read, so the stream goes back and
        // reads it whole from the record's start.
        stream.SetPosition(start);
        ok = ReadWhole(stream, rec.stored());
        // Stored as -(folder + 1); ~x is -x - 1 without overflow.
        if (rec.FolderData < 0) rec.FolderData = ~rec.FolderData;
    } else {
        rec.FolderData = old.FolderData;
        rec.Zip_Num = old.Zip_Num;
        rec.Date = old.Date;
        rec.Size = old.Size;
        rec.Words = old.Words;
        rec.encrypted = old.encrypted;
        rec.Wanted = old.Wanted;
        rec.KindOfFile = old.KindOfFile;
    }
    // rec was zeroed and the older branch never sets TextualDateAndTime, so older records always
    // get it derived from Date here.
    if (rec.TextualDateAndTime == 0) rec.TextualDateAndTime = DateTimeToJulianAddingConst(rec.Date);
    return ok;
}

bool ExtraStatsRecFromStream(TStream& stream, TFileInfoExtraStatsRec& rec) {
    rec = TFileInfoExtraStatsRec{};
    const int64_t start = stream.Position();
    TFileInfoExtraStatsRecOld old;
    const bool ok = ReadWhole(stream, old);
    // Example: an int32 of 2 at offset 12 means the 16 bytes just read begin a current 40-byte
    // record, so reading restarts at start. A short read leaves spare 0 and takes the older path.
    if (old.spare >= 2) {
        stream.SetPosition(start);
        return ReadWhole(stream, rec);
    }
    rec.total_bytes = old.total_bytes;
    rec.zips_added = old.zips_added;
    rec.version = old.version;
    return ok;
}

bool TMutual_info_settings32FromStream(TStream& stream, TMutual_info_settings32& rec) {
    rec = TMutual_info_settings32{};
    const int64_t start = stream.Position();
    TMutual_info_settings_old old;
    const bool ok = ReadWhole(stream, old);
    if (IsMutualInfoSettings32Mark(old.spare_stop)) {
        stream.SetPosition(start);
        return ReadWhole(stream, rec);
    }
    rec = MutualInfoSettings32FromOld(old);
    return ok;
}

bool ReadInConcSettRec(TStream& stream, TConcSettingsRec32& rec, int32_t version) {
    rec = TConcSettingsRec32{};
    if (version == kLayoutVersion5 || IsCurrentRecordLayoutVersion(version)) return ReadWhole(stream, rec);
    const int64_t start = stream.Position();
    conc_settings_rec_old old;
    const bool ok = ReadWhole(stream, old);
    // A value of 3 or more means the 1368 bytes just read are the front of a current record, so
    // the stream goes back and reads the whole record.
    if (old.saved_concrec_version_number >= 3) {
        stream.SetPosition(start);
        return ReadWhole(stream, rec);
    }
    rec = ConcSettingsRec32FromOld(old);
    return ok;
}

namespace {

// Version 5: the older 32-bit language record, then the rest of the current
// record as stored.
bool ReadTextSettingsVersion5(TStream& stream, textsett_rec32& rec) {
    fixed_lang_details_rec32old lang;
    bool ok = ReadWhole(stream, lang);
    rec.language_info = LangDet32FromOld32(lang);
    // The rest is read only when the language record came whole; otherwise the rest of rec stays
    // as the caller zeroed it.
    if (ok) {
        uint8_t rest[kTextSettingsAfterLanguageSize] = {};
        ok = ReadUpTo(stream, rest, sizeof rest) == static_cast<int64_t>(sizeof rest);
        // The rest is placed straight after the current language record, which relies on
        // language_info sitting at the start of textsett_rec32. After a short read, the
        // zero-filled tail of rest is copied as well.
        std::memcpy(reinterpret_cast<uint8_t*>(&rec) + sizeof(fixed_lang_details_rec32), rest, sizeof rest);
    }
    return ok;
}

bool ReadTextSettingsLayout(TStream& stream, textsett_rec32& rec, int32_t version) {
    if (version == kLayoutVersion5) return ReadTextSettingsVersion5(stream, rec);
    if (IsCurrentRecordLayoutVersion(version)) return ReadWhole(stream, rec);

    const int64_t start = stream.Position();
    textsett_rec_old old;
    const bool ok = ReadWhole(stream, old);
    // In the older layout, bytes 73 and 74 lie in spare3 and bytes 84 and 85 in
    // old_allowable_middle_letters. Any one of them non-zero, or is_32_version 0, picks the older
    // layout; only a non-zero byte 2 with all four zero is taken as version 5.
    const bool older = ByteAt(old, 2) == 0 || ByteAt(old, 73) != 0 || ByteAt(old, 74) != 0 ||
                       ByteAt(old, 84) != 0 || ByteAt(old, 85) != 0;
    if (!older) {
        stream.SetPosition(start);
        // Goes back to the record's start, because the version-5 layout (1040 + 1988 bytes) is
        // longer than the 2500 bytes already read.
        return ReadTextSettingsVersion5(stream, rec);
    }
    rec.language_info = LangDetNewFromOld(old.language_info);
    rec.tag_treatment_computing = old.tag_treatment;
    rec.must_use_Unicode = old.must_use_Unicode;
    rec.using_SGML = old.using_SGML;
    rec.clear_default_markup = old.clear_default_markup;
    rec.numbers_included = old.numbers_included;
    rec.ignore_tags = old.ignore_tags;
    rec.standard_markers = old.standard_markers;
    return ok;
}

bool ReadLanguageLayout(TStream& stream, fixed_lang_details_rec32& rec, int32_t version) {
    if (IsCurrentRecordLayoutVersion(version)) return ReadWhole(stream, rec);
    if (version != kLayoutVersion5) {
        const int64_t start = stream.Position();
        // Only three bytes are peeked and the stream is put back at start, so the chosen layout is
        // then read whole. With fewer than three bytes left, head stays zero and the older branch
        // is taken.
        uint8_t head[3] = {};
        ReadUpTo(stream, head, sizeof head);
        stream.SetPosition(start);
        // Byte 2 is is_32_version in both layouts; 0 marks the 632-byte first layout.
        if (head[2] == 0) {
            fixed_lang_details_rec_old old;
            const bool ok = ReadWhole(stream, old);
            rec = LangDetNewFromOld(old);
            return ok;
        }
    }
    fixed_lang_details_rec32old old32;
    const bool ok = ReadWhole(stream, old32);
    rec = LangDet32FromOld32(old32);
    return ok;
}

}  // namespace

bool ReadInTextSettings(TStream& stream, textsett_rec32& rec, int32_t version) {
    rec = textsett_rec32{};
    const bool ok = ReadTextSettingsLayout(stream, rec, version);
    ApplyTextSettingsReadRules(rec);
    return ok;
}

bool Readfixed_lang_details_rec(TStream& stream, fixed_lang_details_rec32& rec, int32_t version) {
    rec = fixed_lang_details_rec32{};
    const bool ok = ReadLanguageLayout(stream, rec, version);
    ApplyLanguageColoursRule(rec);
    return ok;
}

TGrid_head32 ReadOldGridHeadings(TStream& stream, int32_t long_form, bool& ok) {
    TGrid_head32 r;
    grid_head_type_old_stored old{};
    // long_form picks 60 bytes with the column data or the first 40 without it. old was zeroed, so
    // the short form leaves column_data zero.
    const int64_t wanted = static_cast<int64_t>(long_form != 0 ? kGridHeadOldLongSize : kGridHeadOldShortSize);
    ok = ReadUpTo(stream, &old, wanted) == wanted;

    r.alignment = old.alignment;
    r.typefaces = old.typefaces;
    r.editable = old.editable;
    r.minimum = old.minimum;
    r.decimals = old.decimals;
    r.vestigial_TextColour = old.TextColour;
    r.user_specified_background = old.background;
    r.allow_case_change = old.allow_case_change;
    r.extra_computed = old.extra_computed;
    r.numerical = old.numerical;
    r.heading_visible = old.visible;
    r.original_column = old.original_column;
    r.pixel_width96 = old.pixel_width96;
    r.output_case = old.output_case;
    r.previous_decimals = old.previous_decimals;
    r.wordwrap = old.wordwrap;
    r.has_custom_heading = old.has_custom_heading;
    r.percent_data = old.percent_data;
    r.version = old.version;
    r.HelpContext = old.HelpContext;
    r.localization_number = old.localization_number;
    static_assert(sizeof old.column_data <= sizeof r.column_data);
    // Copied as raw bytes into the front of r.column_data; the static_assert above keeps the copy
    // from running past it.
    std::memcpy(static_cast<void*>(&r.column_data), old.column_data, sizeof old.column_data);
    r.span = span_R51;
    return r;
}

}  // namespace cv
