// Marking source texts from dadezidance lines: the dadezidance list's
// ModifySourceTexts, ShiftLaterHits and InsertTagAtHit (declared with the
// list, bodies in kwicker_marking.cpp).
//
// A line's place is its byte_position: the offset of the hit's first byte in
// the stored text, marks counted. A line is marked only when its source text
// is one of the list's own source texts, a plain text on disk (no archive
// member, no scrambled copy, not read-only) whose size is the one the line
// recorded, and the text's characters at byte_position, decoded in the
// encoding the source-text entry records (KindOfFile; 8-bit texts in the
// list's code page), begin with the line's hit. Everything written is encoded
// as the text is; later lines of the text move by the bytes inserted and
// every line of it gets byte_size_of_file raised by them, so a second run
// finds its hits again. Lines and texts refused are skipped, each with a
// reason in the list's MarkingSkips and in the debug log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

// A source text in use by a marking run.
struct TMarkedSourceText {
    std::u16string file_name;
    UINT code_page = 0;  // the encoding written and read
};

// A line or text a marking run left alone.
struct TMarkingSkip {
    int32_t row = -1;        // the line's row
    std::u16string file_name;  // "" when the line names no text
    std::u16string reason;
};

}  // namespace cv
