// Unit WideMasks: lists of file masks and the match of a name against a mask.
//
// A mask text holds one or more masks separated by ";" (a CR LF separates
// too). The match is this system's path wildcard match:
// - "*" stands for any run of characters, delimiters included, so "*\temp"
//   matches "/data/a/temp"; "?" for exactly one character (UTF-16 unit);
// - letters match ignoring case (Unicode simple case folding);
// - "\" and "/" match each other;
// - blanks at the start of a mask are ignored, and the mask "*.*" matches
//   every name, with or without a dot.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vcl/StringLists.h"

namespace cv {

// Empties the list, then adds the masks of the text: the text is trimmed
// (characters up to " " at both ends), each CR LF becomes ";", and every piece
// before a ";" is added (empty ones too), then what follows the last ";" when
// it is not empty. Pieces are not trimmed.
void BuildAMask(TStrings& list, std::u16string_view text);
// False for an empty name; otherwise whether the whole name matches the mask.
bool MatchesMask(std::u16string_view name, std::u16string_view mask);
// The index of the first non-empty mask of the list that the name matches;
// -1 when none does.
int32_t WhereInAMask(std::u16string_view name, const TStrings& list);

}  // namespace cv
