// The settings buffer: whole settings records. A getter fills the caller's
// record with a copy; a setter copies the caller's record in. Changing a copy
// changes nothing in the buffer until it is handed back.
//
// Records whose layout the runtime package defines are held typed. The others
// are held as blocks of their stored size and copied byte for byte; their
// typed forms come with the code that defines them, which then reads and
// writes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/identity/my_types.h"
#include "runtime/records/collocate_records.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/settings_file_records.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wordlist_records.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {

// A record held as its bytes.
template <size_t N>
struct TSettingsBlock {
    static constexpr size_t size = N;
    uint8_t bytes[N] = {};
};

// Sizes of the records held as blocks.
inline constexpr size_t kWordlistSettingsSize = 24;            // wordlist_settings_rec
inline constexpr size_t kWordlistIndexSettingsSize = 3352;     // wordlist_index_settings_rec
inline constexpr size_t kMovingWindowSettingsSize = 68;        // TMovingWindowSettings
inline constexpr size_t kDetailedConsistencySettingsSize = 56; // TDetConsistSettings
inline constexpr size_t kCollocateScriptSettingsSize = 84;     // TCollocateScriptSettings
inline constexpr size_t kRulerPlotWordCloudFeaturesSize = 44;  // TRulerPlotWordCloudColoursRec
inline constexpr size_t kWordCloudSettingsSize = 60;           // TWordCloudSettings
inline constexpr size_t kPrinterInfoSize = 920;                // TCVPrinter_rec
inline constexpr size_t kVadoDevuZettingsSize = 124;           // TVadoDevuZettings
inline constexpr size_t kConcgramSettingsSize = 96;            // TConcgramSettings
inline constexpr size_t kMediaMarkersSize = 1316;              // TMediaParseRec

static_assert(sizeof(wordlist_settings_rec) == kWordlistSettingsSize);
static_assert(sizeof(wordlist_index_settings_rec) == kWordlistIndexSettingsSize);
static_assert(sizeof(TCollocateScriptSettings) == kCollocateScriptSettingsSize);
static_assert(sizeof(TRulerPlotWordCloudColoursRec) == kRulerPlotWordCloudFeaturesSize);
static_assert(sizeof(TWordCloudSettings) == kWordCloudSettingsSize);
static_assert(sizeof(TVadoDevuZettings) == kVadoDevuZettingsSize);
static_assert(sizeof(TConcgramSettings) == kConcgramSettingsSize);
static_assert(sizeof(TMediaParseRec) == kMediaMarkersSize);

// The proxy server and its port, zero-terminated.
struct TProxySettings {
    maxpathwidechar server = {};
    thirtywidechar port = {};  // decimal text
};

// ---- typed records ----
// (GetTextSettings and SetTextSettings: see TOKENPOOL7.h)
void GetConcSaveRec(TConcSettingsRec32& rec);
void SetConcSaveRec(const TConcSettingsRec32& rec);
void GetKeywordsSettings(CV_keywords_settings_type32& rec);
void SetKeywordsSettings(const CV_keywords_settings_type32& rec);
void GetKeywordsDatabaseSettings(TKeyWord_Database_settings& rec);
void SetKeywordsDatabaseSettings(const TKeyWord_Database_settings& rec);
void GetConcgramMutualChecks(TConcgramMutualChecks& rec);
void SetConcgramMutualChecks(const TConcgramMutualChecks& rec);
void GetPlotSettings(TGeneralPlotSettings& rec);
void SetPlotSettings(const TGeneralPlotSettings& rec);
void GetVersionInfo(TVersionAndDateRec& rec);
void SetVersionInfo(const TVersionAndDateRec& rec);
void GetProxySettings(TProxySettings& rec);
void SetProxySettings(const TProxySettings& rec);
// Rules 1 to 28, as GetTextSelectWithinContext.
void GetTextSelectAtAllString(uint16_t rule, TSelectTextFile_RecW& rec);
void SetTextSelectAtAllString(uint16_t rule, const TSelectTextFile_RecW& rec);

// ---- single fields of the stored records ----
void SetConcSaveRecDisplayOptions(TConc_display options);
void SetConcSaveRecHideOptions(THideOptionsSet options);
void SetConcSaveRecEntriesWantedPerSw(int32_t n);
void SetConcSaveRecSkipPunctuation(bool on);
void SetConcSaveRecIgnoreConcTextStats(bool on);
void SetTextSettingsNumbersIncluded(bool on);
void SetTextSettingsMaxTexts(int32_t n);
void SetTextSettingsRequirePrecomposedCharacters(bool on);
// which 0 sets tag_treatment_computing, 1 tag_treatment_displaying; others do nothing.
void SetTagTreatment(TWordListTagTreatment treatment, uint8_t which);
void SetIgnoreTags(const TIgnore_tag_type& tags);
void SetClearingDefaultMarkup(bool on);
// Marker codes 14 to 21; the text up to its first zero, cut to the 99
// characters the record holds. The marker's flags are kept.
void SetStandardTextMarkers(uint8_t code, const char16_t (&marker)[102]);

// ---- records held as blocks ----
void GetWordlistSettings(uint8_t (&rec)[kWordlistSettingsSize]);
void SetWordlistSettings(const uint8_t (&rec)[kWordlistSettingsSize]);
// The same 24 bytes, typed; every byte (padding included) goes through as it is.
void GetWordlistSettings(wordlist_settings_rec& rec);
void SetWordlistSettings(const wordlist_settings_rec& rec);
void GetWordlistIndexSettings(uint8_t (&rec)[kWordlistIndexSettingsSize]);
void SetWordlistIndexSettings(const uint8_t (&rec)[kWordlistIndexSettingsSize]);
// The same 3352 bytes, typed; every byte goes through as it is.
void GetWordlistIndexSettings(wordlist_index_settings_rec& rec);
void SetWordlistIndexSettings(const wordlist_index_settings_rec& rec);
void GetMovingWindowSettings(uint8_t (&rec)[kMovingWindowSettingsSize]);
void SetMovingWindowSettings(const uint8_t (&rec)[kMovingWindowSettingsSize]);
void GetDetailedConsistencySettings(uint8_t (&rec)[kDetailedConsistencySettingsSize]);
void SetDetailedConsistencySettings(const uint8_t (&rec)[kDetailedConsistencySettingsSize]);
void GetCollocateScriptSettings(uint8_t (&rec)[kCollocateScriptSettingsSize]);
void SetCollocateScriptSettings(const uint8_t (&rec)[kCollocateScriptSettingsSize]);
// The same 84 bytes, typed; the spare bytes go through as they are.
void GetCollocateScriptSettings(TCollocateScriptSettings& rec);
void SetCollocateScriptSettings(const TCollocateScriptSettings& rec);
void GetRulerPlotWordCloudFeatures(uint8_t (&rec)[kRulerPlotWordCloudFeaturesSize]);
void SetRulerPlotWordCloudFeatures(const uint8_t (&rec)[kRulerPlotWordCloudFeaturesSize]);
// The same 44 bytes, typed.
void GetRulerPlotWordCloudFeatures(TRulerPlotWordCloudColoursRec& rec);
void SetRulerPlotWordCloudFeatures(const TRulerPlotWordCloudColoursRec& rec);
void GetWordCloudSettings(uint8_t (&rec)[kWordCloudSettingsSize]);
void SetWordCloudSettings(const uint8_t (&rec)[kWordCloudSettingsSize]);
void GetPrinterInfo(uint8_t (&rec)[kPrinterInfoSize]);
void SetPrinterInfo(const uint8_t (&rec)[kPrinterInfoSize]);
// The same 920 bytes, typed; every byte goes through as it is.
void GetPrinterInfo(TCVPrinter_rec& rec);
void SetPrinterInfo(const TCVPrinter_rec& rec);
// The same 60 bytes, typed.
void GetWordCloudSettings(TWordCloudSettings& rec);
void SetWordCloudSettings(const TWordCloudSettings& rec);
void GetVadoDevuZettings(uint8_t (&rec)[kVadoDevuZettingsSize]);
void SetVadoDevuZettings(const uint8_t (&rec)[kVadoDevuZettingsSize]);
// The same 124 bytes, typed.
void GetVadoDevuZettings(TVadoDevuZettings& rec);
void SetVadoDevuZettings(const TVadoDevuZettings& rec);
void GetConcgramSettings(uint8_t (&rec)[kConcgramSettingsSize]);
void SetConcgramSettings(const uint8_t (&rec)[kConcgramSettingsSize]);
// The same 96 bytes, typed.
void GetConcgramSettings(TConcgramSettings& rec);
void SetConcgramSettings(const TConcgramSettings& rec);
void GetMediaMarkers(uint8_t (&rec)[kMediaMarkersSize]);
void SetMediaMarkers(const uint8_t (&rec)[kMediaMarkersSize]);
// The same 1316 bytes, typed.
void GetMediaMarkers(TMediaParseRec& rec);
void SetMediaMarkers(const TMediaParseRec& rec);

}  // namespace cv
