// The tools of the suite, typefaces and canvas colours, inter-window message words.
#pragma once

#include <cstdint>

#include "platform/vcl/Sets.h"
#include "platform/win/WinTypes.h"

namespace cv {

// The ordinal order is stored and indexes every per-tool table: never reorder.
enum tool_type : uint8_t {
    tt_wordlist,
    tt_kwicker,
    tt_keywords,
    tt_Vadodevuz,
    tt_shell,
    tt_any_main_tool,
    tt_text_converter,
    tt_CVconcgram,
    tt_spare_tool,
    tt_language_chooser,
    tt_spare_convert16bit,
    tt_viewer_aligner,
    tt_spare_pagefetch,
    tt_character_profiler,
    tt_minimal_pairs,
    tt_file_utilities,
    tt_API_tool,
    tt_file_viewer,
    tt_corpus_checker,
    tt_version_checker,
    tt_tokenpool,
    tt_no_tool_at_all,
};
inline constexpr int kToolCount = 22;
static_assert(tt_no_tool_at_all == kToolCount - 1);
using TTool_Type_Set = TSetOf<tool_type, 4>;

enum TMy_typeface : uint8_t { tf_bold, tf_italics, tf_underline, tf_strikeout };
using Ttypeface_Set = TSetOf<TMy_typeface, 1>;

enum TMyCanvasColourTypes : uint8_t {
    tct_text,
    tct_selected_text,
    tct_background,
    tct_selected_background,
};

struct TMyCanvasColourRec {
    TColor colours[4] = {};  // indexed by TMyCanvasColourTypes
};

struct TMyCanvasColourRecAndTypeface {
    TMyCanvasColourRec colourset;
    Ttypeface_Set default_typeface;
    Ttypeface_Set highlight_typeface;
};

struct T2ColoursRec {
    int32_t textcolour = 0;
    int32_t textbackground = 0;
};

struct Tcode_and_tool {
    uint16_t code = 0;
    tool_type calling_tool = tt_wordlist;
};
struct my_message_type {
    Tcode_and_tool code_and_tool;
    HWND window_which_sent_it = 0;
};
struct my_extra_message_type {
    Tcode_and_tool code_and_tool;
    int32_t additional = 0;
};

// Colours of a highlighted search word.
TMyCanvasColourRec StyleSearchColours();
TMyCanvasColourRec BogStandardColours();
TMyCanvasColourRecAndTypeface BogStandardColoursAndTypeface();
TMyCanvasColourRecAndTypeface StyleSearchColoursAndTypeface();

// A negative colour is a system-colour code whose low byte selects the
// system colour; its current value is returned. Other values are returned as they are.
int32_t MyColourToRGB(int32_t colour);

}  // namespace cv
