// Strings for the display: the size of a string in a device context, short
// forms of long strings, readable forms of control characters, check-marked
// captions, text cut into lines, Yes and No, and the summary of the
// word-pair association requirements.
//
// A character here is a Unicode character: the two units of a surrogate pair
// are never separated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/TextMeasure.h"

namespace cv {

struct TConcgramMutualChecks;

// ---------------------------------------------------------------------------
// Measuring

// Width and height of s in the current font of the device context (an empty
// s is 0 wide and one line high); 0 x 0 when the context cannot measure it.
TSize TextSizeOfString(HDC dc, std::u16string_view s);
// The width part of the same; 0 when the context cannot measure it.
int32_t TextWidthOfWideString(HDC dc, std::u16string_view s);

// ---------------------------------------------------------------------------
// Short and decorated forms. Each answers a new string; s is never changed.

// s when it has at most n units; otherwise its first n units (one fewer when
// the n-th is the first half of a surrogate pair), followed by "…" (U+2026)
// when add_ellipsis is True. A negative n counts as 0.
std::u16string FirstXCharactersOfString(std::u16string_view s, int32_t n, bool add_ellipsis);
// Every character of s followed by one space ("abc" gives "a b c ").
std::u16string InterspersedWithSpaces(std::u16string_view s);
// s + " ✓" (U+2713), or s when it holds a check mark already.
std::u16string StringWithACheckMarkAtEnd(std::u16string_view s);

// s cut into lines at break marks: a line runs from its start through the
// first character of the first break mark that starts n or more units after
// the line's start, then CR LF; the next line starts right after that
// character. The rest after the last such break goes on the last line,
// without a line break. Every line begins with prefix. A stretch without a
// break mark stays on one line however long; an empty break mark breaks
// nothing.
std::u16string StringInNCharacterChunks(std::u16string_view s, std::u16string_view prefix,
                                        std::u16string_view break_mark, int32_t n);

// ---------------------------------------------------------------------------
// Readable forms and words

// Every character whose code is below limit written as "{CHR(code)}" with the
// code in decimal (a surrogate pair as one character, by its code point);
// every other character unchanged. The decoder of the readable form
// (CVFormattedReadableStringToWorkString) turns the escapes back.
std::u16string CVFormattedWorkStringToReadableString(std::u16string_view s, int32_t limit);

// The message text for Yes or for No.
std::u16string YesorNo(bool b);

// For each association measure switched on in checks.proc_settings, in the
// order of TMutualInfoStats: its display name, a space and its threshold with
// three decimals and thousands separators (the process default format
// settings); the items joined with ","; empty when none is on.
std::u16string RelationshipRequirements(const TConcgramMutualChecks& checks);

}  // namespace cv
