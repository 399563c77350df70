// Text markers and parts of texts: the plain procedures beside the tag
// handler's CheckBufferForTextMarkerTags and HandleOnlyPartsOfText.
//
// Kinds written: 0x8800 + m on the first character of a text marker of kind
// m (14 to 21) and 0x8800 on its other characters, 0x880F on a sentence end
// found automatically, 32 on every character of a cut part of a text. A kind
// with the bit 0x800 counts as neither a letter nor a digit.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/records/file_result_display_records.h"

namespace cv {

inline constexpr uint16_t kKindMarkerFirst = 0x8800;  // + the marker kind
inline constexpr uint16_t kKindSentenceEndFound = 0x880F;  // = the first kind of an end-of-sentence marker
inline constexpr uint16_t kKindCutText = 32;

// A chunk of a text read in chunks, as the marker pass sees it: the units
// loaded after the chunk (the next chunk's first ones, which follow its
// length in the buffer and the kinds), and what the pass over one chunk
// leaves for the next, so that a marker or a sentence end over a cut is
// found as in the text read whole. All zero (and -1) before a text's first
// chunk.
struct TMarkerPassEdge {
    // Units after the chunk that may be read; kinds may be written there.
    int32_t look = 0;
    // For marker 14 + i: the units at the chunk's start that end an
    // occurrence begun before it (marker text, counted before); its search
    // goes on after them.
    std::array<int32_t, 8> marker_rest{};
    // The sentence-end pass: the unit it goes on from (past the letter after
    // a sentence end found over the cut), its tag state there, and the last
    // look-ahead's stop (-1: none in the chunk) and whether it made an end.
    int32_t sentence_from = 0;
    bool in_tag = false;
    int32_t tag_distance = 0;
    int32_t look_ahead_stop = -1;
    bool look_ahead_ends = false;
};

// Marks every sentence end of the buffer (8-bit or UTF-16 by
// using_unicode) with 0x880F and answers how many it found. A full stop,
// question mark or exclamation mark (and their forms in other scripts) ends
// a sentence when the next letter after it is not lower-case, or when no
// letter follows before a character of kind 0 or the buffer's end; a full
// stop right before a digit never does. Characters inside "<...>" are
// skipped, up to tag_length_limit characters after the "<"; characters
// already taken (kind bit 0x800) are never sentence ends. With edge, the
// look-ahead reads on over the edge's look units (only their end, or a kind
// 0, before any letter makes a sentence end), and the pass goes on from
// where the chunk before left it.
int32_t AutoMarkSentenceEnds(void* buffer, uint16_t* kinds, int32_t length,
                             int32_t tag_length_limit, bool using_unicode, TMarkerPassEdge* edge = nullptr);

// Where the rule's start marker (seekStart) occurs at or after `from`, within
// the `length` characters of `buffer` (kinds parallel to it); null when it
// does not. When seekEnd is not empty it must occur after the start marker;
// when the rule holds wildcards, seek_wilds is matched on the kinds from the
// character after the start marker: "#" a run of digits, "^" a letter, any
// other code one character. An occurrence whose wildcards fail is passed
// over and the search goes on.
const char16_t* FindSelectTextFileW(const TSelectTextFile_RecW& rule, const char16_t* from,
                                    const char16_t* buffer, const uint16_t* kinds, int32_t length);
const uint8_t* FindSelectTextFileA(const TSelectTextFile_RecA& rule, const uint8_t* from,
                                   const uint8_t* buffer, const uint16_t* kinds, int32_t length);

}  // namespace cv
