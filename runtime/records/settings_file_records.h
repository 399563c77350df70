// Records the settings buffer holds whole for the character-gram and concgram
// tools, the media files that belong to texts and the word clouds. Each is
// copied in and out byte for byte; reserved bytes stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/StoredFields.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// Word positions a character-gram may take, as set members.
enum TVadoDevuWordPosition : uint8_t { vwp_initial, vwp_medial, vwp_final };
inline constexpr uint8_t kAllVadoDevuWordPositions = 0x07;

// How the media file of a text is found.
enum TMediaFilenameLocation : uint8_t {
    tmf_MediaFilename_in_Tag,
    tmf_via_LookupTable,
    tmf_MediaFilename_BasedOn_Textfilename,
};

enum TWordCloudShape : uint8_t { wc_rectangle, wc_roundRect, Wc_circle };

inline constexpr int kMediaExtensionSlots = 6;

#pragma pack(push, 1)
struct TVadoDevuZettings {
    TStoredBoolean hide_low_context_vadodevuz;
    TStoredBoolean use_punctuation;
    TStoredBoolean use_digits;
    TStoredBoolean merge_word_positions;
    uint8_t word_positions = 0;  // set of TVadoDevuWordPosition
    uint8_t padding[3] = {};
    int32_t minimum_Frequency = 0;
    int32_t maximum_Frequency = 0;
    int32_t minimum_texts = 0;
    int32_t maximum_texts = 0;
    int32_t minimum_chars = 0;
    int32_t maximum_chars = 0;
    int32_t minimum_context_occurrences = 0;
    int32_t maximum_context_words = 0;
    uint8_t spare[84] = {};  // reserved
};

struct TConcgramSettings {
    TStoredBoolean displayAsTree;
    TStoredBoolean sort_by_frequency;
    char16_t separator = 0;  // between the words of a concgram copied to the clipboard
    uint8_t spare[92] = {};  // reserved
};

struct TMediaParseRec {
    float grow_by = 0;
    int32_t default_duration = 0;  // seconds
    TMediaFilenameLocation filename_location_method = tmf_MediaFilename_in_Tag;
    uint8_t padding = 0;
    thirtywidechar start_of_filename = {};
    maxpathwidechar file_containing_lookup_table = {};
    maxpathwidechar media_folder = {};
    tenwidechar duration_marker = {};
    tenwidechar start_marker = {};
    tenwidechar filename_extensions[kMediaExtensionSlots] = {};
    uint8_t spare[24] = {};  // reserved
};

struct TWordCloudSettings {
    TWordCloudShape background_shape = wc_rectangle;
    TStoredBoolean freq_related_colours;
    TStoredBoolean wc_round_rect_no_pen;  // shapes filled, without an outline
    uint8_t spare[57] = {};               // reserved
};
#pragma pack(pop)

static_assert(sizeof(TVadoDevuZettings) == 124);
static_assert(offsetof(TVadoDevuZettings, word_positions) == 4);
static_assert(offsetof(TVadoDevuZettings, minimum_Frequency) == 8);
static_assert(offsetof(TVadoDevuZettings, maximum_context_words) == 36);
static_assert(offsetof(TVadoDevuZettings, spare) == 40);

static_assert(sizeof(TConcgramSettings) == 96);
static_assert(offsetof(TConcgramSettings, separator) == 2);
static_assert(offsetof(TConcgramSettings, spare) == 4);

static_assert(sizeof(TMediaParseRec) == 1316);
static_assert(offsetof(TMediaParseRec, default_duration) == 4);
static_assert(offsetof(TMediaParseRec, filename_location_method) == 8);
static_assert(offsetof(TMediaParseRec, start_of_filename) == 10);
static_assert(offsetof(TMediaParseRec, file_containing_lookup_table) == 72);
static_assert(offsetof(TMediaParseRec, media_folder) == 594);
static_assert(offsetof(TMediaParseRec, duration_marker) == 1116);
static_assert(offsetof(TMediaParseRec, start_marker) == 1138);
static_assert(offsetof(TMediaParseRec, filename_extensions) == 1160);
static_assert(offsetof(TMediaParseRec, spare) == 1292);

static_assert(sizeof(TWordCloudSettings) == 60);
static_assert(offsetof(TWordCloudSettings, freq_related_colours) == 1);
static_assert(offsetof(TWordCloudSettings, wc_round_rect_no_pen) == 2);
static_assert(offsetof(TWordCloudSettings, spare) == 3);

}  // namespace cv
