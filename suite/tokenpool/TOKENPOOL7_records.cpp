/*
 * Copies settings records between callers and the Settings reached through S(). Typed records are
 * assigned whole, and the single-field setters change one field of a stored record in place, so
 * the next whole getter returns the change. Records held as TSettingsBlock are copied byte for
 * byte by the macro-made byte-array overloads. The typed overloads memcpy the same bytes, so both
 * views read and write one storage and neither converts anything.
 */
#include "suite/tokenpool/TOKENPOOL7_records.h"

#include <cstring>

#include "suite/tokenpool/TOKENPOOL7_state.h"

namespace cv {

using tokenpool_detail::S;

namespace {

// N comes from both the block and the array types, so a mismatched size fails to compile.
template <size_t N>
void CopyOut(const TSettingsBlock<N>& block, uint8_t (&rec)[N]) {
    std::memcpy(rec, block.bytes, N);
}
template <size_t N>
void CopyIn(TSettingsBlock<N>& block, const uint8_t (&rec)[N]) {
    std::memcpy(block.bytes, rec, N);
}

}  // namespace

// ---- typed records ----
void GetConcSaveRec(TConcSettingsRec32& rec) { rec = S().conc; }
// Replaces the whole stored record, undoing any earlier single-field changes.
void SetConcSaveRec(const TConcSettingsRec32& rec) { S().conc = rec; }
void GetKeywordsSettings(CV_keywords_settings_type32& rec) { rec = S().keywords; }
void SetKeywordsSettings(const CV_keywords_settings_type32& rec) { S().keywords = rec; }
void GetKeywordsDatabaseSettings(TKeyWord_Database_settings& rec) { rec = S().keywords_database; }
void SetKeywordsDatabaseSettings(const TKeyWord_Database_settings& rec) { S().keywords_database = rec; }
void GetConcgramMutualChecks(TConcgramMutualChecks& rec) { rec = S().concgram_checks; }
void SetConcgramMutualChecks(const TConcgramMutualChecks& rec) { S().concgram_checks = rec; }
void GetPlotSettings(TGeneralPlotSettings& rec) { rec = S().plot; }
void SetPlotSettings(const TGeneralPlotSettings& rec) { S().plot = rec; }
void GetVersionInfo(TVersionAndDateRec& rec) { rec = S().version; }
void SetVersionInfo(const TVersionAndDateRec& rec) { S().version = rec; }
void GetProxySettings(TProxySettings& rec) { rec = S().proxy; }
void SetProxySettings(const TProxySettings& rec) { S().proxy = rec; }

// ---- single fields of the stored records ----
void SetConcSaveRecDisplayOptions(TConc_display options) { S().conc.conc_display_setting = options; }
void SetConcSaveRecHideOptions(THideOptionsSet options) { S().conc.hideOptions = options; }
void SetConcSaveRecEntriesWantedPerSw(int32_t n) { S().conc.entries_wanted_per_sw = n; }
void SetConcSaveRecSkipPunctuation(bool on) { S().conc.skip_punctuation = on; }
void SetConcSaveRecIgnoreConcTextStats(bool on) { S().conc.ignore_conc_text_stats = on; }
void SetTextSettingsNumbersIncluded(bool on) { S().text_settings.numbers_included = on; }
void SetTextSettingsMaxTexts(int32_t n) { S().text_settings.max_texts = n; }
// Edits only this field of the stored text settings.
void SetTextSettingsRequirePrecomposedCharacters(bool on) {
    S().text_settings.RequirePrecomposedCharacters = on;
}
// which 0 or 1 picks the field; any other value leaves both unchanged.
void SetTagTreatment(TWordListTagTreatment treatment, uint8_t which) {
    if (which == 0) S().text_settings.tag_treatment_computing = treatment;
    if (which == 1) S().text_settings.tag_treatment_displaying = treatment;
}
void SetIgnoreTags(const TIgnore_tag_type& tags) { S().text_settings.ignore_tags = tags; }
void SetClearingDefaultMarkup(bool on) { S().text_settings.clear_default_markup = on; }
// Codes that IsKind rejects are ignored. The existing segment is read, only its marker text is
// replaced, and the segment is written back. This keeps the marker's other fields.
void SetStandardTextMarkers(uint8_t code, const char16_t (&marker)[102]) {
    if (!standard_text_markers_type::IsKind(code)) return;
    standard_text_markers_type& markers = S().text_settings.standard_markers;
    text_segment_rec segment = markers.Get(code);
    StringToFixedWide(segment.marker, FixedWideToString(marker));
    markers.Set(code, segment);
}

// ---- records held as blocks ----
#define CV_TOKENPOOL_BLOCK(Name, field, size)                                 \
    void Get##Name(uint8_t (&rec)[size]) { CopyOut(S().field, rec); }       \
    void Set##Name(const uint8_t (&rec)[size]) { CopyIn(S().field, rec); }

// Each line defines a Get and Set pair over a byte array of exactly the block's size.
CV_TOKENPOOL_BLOCK(WordlistSettings, wordlist, kWordlistSettingsSize)
CV_TOKENPOOL_BLOCK(WordlistIndexSettings, wordlist_index, kWordlistIndexSettingsSize)
CV_TOKENPOOL_BLOCK(MovingWindowSettings, moving_window, kMovingWindowSettingsSize)
CV_TOKENPOOL_BLOCK(DetailedConsistencySettings, detailed_consistency, kDetailedConsistencySettingsSize)
CV_TOKENPOOL_BLOCK(CollocateScriptSettings, collocate_script, kCollocateScriptSettingsSize)
CV_TOKENPOOL_BLOCK(RulerPlotWordCloudFeatures, ruler_plot, kRulerPlotWordCloudFeaturesSize)
CV_TOKENPOOL_BLOCK(WordCloudSettings, word_cloud, kWordCloudSettingsSize)
CV_TOKENPOOL_BLOCK(PrinterInfo, printer, kPrinterInfoSize)
CV_TOKENPOOL_BLOCK(VadoDevuZettings, vadodevuz, kVadoDevuZettingsSize)
CV_TOKENPOOL_BLOCK(ConcgramSettings, concgram, kConcgramSettingsSize)
CV_TOKENPOOL_BLOCK(MediaMarkers, media, kMediaMarkersSize)

#undef CV_TOKENPOOL_BLOCK

void GetPrinterInfo(TCVPrinter_rec& rec) { std::memcpy(&rec, S().printer.bytes, sizeof rec); }
// The static_assert below ties sizeof rec to the block, so the copy fills the block exactly.
void SetPrinterInfo(const TCVPrinter_rec& rec) { std::memcpy(S().printer.bytes, &rec, sizeof rec); }
static_assert(sizeof(TCVPrinter_rec) == kPrinterInfoSize);
#define CV_TOKENPOOL_TYPED(Name, field, Type)                                                   \
    void Get##Name(Type& rec) { std::memcpy(&rec, S().field.bytes, sizeof rec); }            \
    void Set##Name(const Type& rec) { std::memcpy(S().field.bytes, &rec, sizeof rec); }

// The header asserts each type's size equals its block, so these copies cover all N bytes, padding
// included.
CV_TOKENPOOL_TYPED(WordCloudSettings, word_cloud, TWordCloudSettings)
CV_TOKENPOOL_TYPED(VadoDevuZettings, vadodevuz, TVadoDevuZettings)
CV_TOKENPOOL_TYPED(ConcgramSettings, concgram, TConcgramSettings)
CV_TOKENPOOL_TYPED(MediaMarkers, media, TMediaParseRec)

#undef CV_TOKENPOOL_TYPED

void GetWordlistSettings(wordlist_settings_rec& rec) { std::memcpy(&rec, S().wordlist.bytes, sizeof rec); }
// Writes raw bytes, so the byte-array getter afterwards returns the record's exact image.
void SetWordlistSettings(const wordlist_settings_rec& rec) { std::memcpy(S().wordlist.bytes, &rec, sizeof rec); }
void GetWordlistIndexSettings(wordlist_index_settings_rec& rec) {
    std::memcpy(&rec, S().wordlist_index.bytes, sizeof rec);
}
// 3352 bytes copied as they are; nothing is checked.
void SetWordlistIndexSettings(const wordlist_index_settings_rec& rec) {
    std::memcpy(S().wordlist_index.bytes, &rec, sizeof rec);
}
void GetCollocateScriptSettings(TCollocateScriptSettings& rec) {
    std::memcpy(&rec, S().collocate_script.bytes, sizeof rec);
}
// Spare bytes in the record are stored too.
void SetCollocateScriptSettings(const TCollocateScriptSettings& rec) {
    std::memcpy(S().collocate_script.bytes, &rec, sizeof rec);
}
void GetRulerPlotWordCloudFeatures(TRulerPlotWordCloudColoursRec& rec) {
    std::memcpy(&rec, S().ruler_plot.bytes, sizeof rec);
}
// Shares storage with the byte-array overload; the last call of either wins.
void SetRulerPlotWordCloudFeatures(const TRulerPlotWordCloudColoursRec& rec) {
    std::memcpy(S().ruler_plot.bytes, &rec, sizeof rec);
}

}  // namespace cv
