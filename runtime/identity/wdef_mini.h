// Progress, text-statistics, span and collocate-stop enumerations and the
// progress record handed to the settings buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/vcl/Sets.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/basic_types.h"

namespace cv {

enum tprogress_types : uint8_t {
    progress_percent_this,
    progress_percent_overall,
    progress_mensagem_curta,
    progress_mensagem_longa,
    progress_show,
    progress_speed,
    progress_set_total_words,
    progress_memory,
    progress_clear_all,
    progress_clear_bars,
    progress_timeToGo,
    progress_error,
    progress_fatal_error,
};
using tProgress_set = TSetOf<tprogress_types, 2>;

// Percentages of the current text and of the whole run.
struct tProgressPercentsClass {
    int32_t this_text = 0;
    int32_t overall = 0;
};

// Up to 200 characters and a terminating zero.
using TProgressStringType = char16_t[201];

#pragma pack(push, 1)
// Exchanged whole with the settings buffer: the layout is fixed.
struct tProgressParams {
    tprogress_types main;
    tProgress_set other_requests;
    uint8_t padding;
    tProgressPercentsClass percents;
    TPoint Centre;
    int32_t total_words;
    int32_t running_words;
    TProgressStringType mensagem_curta;
    TProgressStringType mensagem_longa;
};
#pragma pack(pop)
static_assert(sizeof(tProgressParams) == 832);
static_assert(offsetof(tProgressParams, main) == 0);
static_assert(offsetof(tProgressParams, other_requests) == 1);
static_assert(offsetof(tProgressParams, padding) == 3);
static_assert(offsetof(tProgressParams, percents) == 4);
static_assert(offsetof(tProgressParams, Centre) == 12);
static_assert(offsetof(tProgressParams, total_words) == 20);
static_assert(offsetof(tProgressParams, running_words) == 24);
static_assert(offsetof(tProgressParams, mensagem_curta) == 28);
static_assert(offsetof(tProgressParams, mensagem_longa) == 430);

using TGetCentreOfMainFormEvent = std::function<TPoint()>;

enum text_stats_type : uint8_t {
    word_stats,
    sentence_stats,
    paragraph_stats,
    heading_stats,
    section_stats,
};
using TTextStatsIntegerArray = std::array<int32_t, 5>;

// Positions around a dadezidance node: 50 on the left, the centre, 51 on the right.
enum TDadezidance_span_type : uint8_t {
    span_L50, span_L49, span_L48, span_L47, span_L46, span_L45, span_L44, span_L43,
    span_L42, span_L41, span_L40, span_L39, span_L38, span_L37, span_L36, span_L35,
    span_L34, span_L33, span_L32, span_L31, span_L30, span_L29, span_L28, span_L27,
    span_L26, span_L25, span_L24, span_L23, span_L22, span_L21, span_L20, span_L19,
    span_L18, span_L17, span_L16, span_L15, span_L14, span_L13, span_L12, span_L11,
    span_L10, span_L09, span_L08, span_L07, span_L06, span_L05, span_L04, span_L03,
    span_L02, span_L01, span_Centre, span_R01, span_R02, span_R03, span_R04, span_R05,
    span_R06, span_R07, span_R08, span_R09, span_R10, span_R11, span_R12, span_R13,
    span_R14, span_R15, span_R16, span_R17, span_R18, span_R19, span_R20, span_R21,
    span_R22, span_R23, span_R24, span_R25, span_R26, span_R27, span_R28, span_R29,
    span_R30, span_R31, span_R32, span_R33, span_R34, span_R35, span_R36, span_R37,
    span_R38, span_R39, span_R40, span_R41, span_R42, span_R43, span_R44, span_R45,
    span_R46, span_R47, span_R48, span_R49, span_R50, span_R51,};
static_assert(span_Centre == 50 && span_R51 == 101);
using TDadezidance_span_type_Set = TSetOf<TDadezidance_span_type, 13>;
// The sub-range of the fixed sort spans.
inline constexpr TDadezidance_span_type TFixedSortSpanRange_Low = span_L05;
inline constexpr TDadezidance_span_type TFixedSortSpanRange_High = span_R05;
static_assert(TFixedSortSpanRange_Low == 45 && TFixedSortSpanRange_High == 55);

enum Tcollocates_stop_at_type : uint8_t {
    coll_stop_none,
    coll_stop_punctuation,
    coll_stop_sentence,
    coll_stop_paragraph,
    coll_stop_heading,
    coll_stop_section,
    coll_stop_text,
};

// Indexed by Tkw_fnames_order: the study text and the reference corpus.
using Ttwo_KWlongints = std::array<int32_t, 2>;
using Ttwo_KWsingles = std::array<float, 2>;
using Ttwo_KWdoubles = std::array<double, 2>;

// The window the corpus-analysis library registers as its own; 0 until then.
extern HWND global_own_HWnd;

}  // namespace cv
