// Markup and tags: taking tags out of a text or keeping only them, the value
// of a simple tag, tags opened and never closed, counting tags, brackets.
//
// A tag is any stretch from an opening character (normally "<") to the next
// closing character (normally ">"), both included; a closing tag starts with
// "</". Positions are 1-based and counted in UTF-16 code units. An empty mark
// or search text is never found. No routine here reads outside its input,
// whatever the input holds (unterminated tags, a "<" at the very end).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/identity/basic_types.h"

namespace cv {

// ---------------------------------------------------------------------------
// Removing and keeping markup

// s without its tags. A tag is dropped when the distance from its opening to
// its closing character (closing position - opening position) is at most
// longest_tag; a longer stretch is no tag, its opening character stays as
// text and the walk goes on after it. An opening character with no closing
// character after it starts a tag that runs to the end of s (its distance is
// that of the last character). A closing character outside a tag is text.
// A longest_tag of 0 or less gives s unchanged. One pass over s.
std::u16string WithoutMarkup(std::u16string_view s, char16_t open, char16_t close,
                             int32_t longest_tag);
// The same with "<" and ">".
std::u16string WithoutMarkup(std::u16string_view s, int32_t longest_tag);

// The tags of s, each from an opening character to the next closing
// character, joined with nothing between them; text outside tags is dropped.
// The next tag is looked for from the character after the previous opening
// character, so an opening character inside a tag starts another, overlapping
// tag: "a<b>c</b>d" gives "<b></b>", "<a<b>" gives "<a<b><b>".
std::u16string MarkupWithoutText(std::u16string_view s, char16_t open, char16_t close);
std::u16string MarkupWithoutText(std::u16string_view s);

// The file read as lines (a byte-order mark is detected, otherwise the
// default 8-bit code page is used), each line followed by CR LF, then
// WithoutMarkup with "<", ">" and longest_tag. A file that cannot be read
// raises the platform's stream error (EFOpenError).
std::u16string MarkupFreeTextFromAFile(const std::u16string& file_name, int32_t longest_tag);
// The file read the same way; "" when it does not exist.
std::u16string GetTextFromFile(const std::u16string& file_name);

// The text between the first start_mark and the first end_mark found from
// the start of that start mark on; "" when either is missing or the end mark
// begins inside the start mark.
std::u16string ExtractMarkupDataFromText(std::u16string_view text, std::u16string_view start_mark,
                                         std::u16string_view end_mark);

// Every "</p>", then every "</div>", then every "</head>", in any letter
// case (ASCII), replaced by CR LF.
std::u16string ParaDivHeadingEndToCRLF(std::u16string_view s);

// ---------------------------------------------------------------------------
// Tags

// s starts with "</".
bool IsAnOffTag(std::u16string_view s);
// s contains "%".
bool ContainsAPercent(std::u16string_view s);
// The closing form of a tag: "<b>" gives "</b>"; a tag without a leading "<"
// gets "/" in front; "" gives "".
std::u16string SameTagButSwitchedOff(std::u16string_view tag);
// When tag ends with ">", a space and n in double quotes are put before the
// ">" ("<s>", 3 gives "<s \"3\">"); any other text comes back unchanged.
std::u16string TagOnNumbered(std::u16string_view tag, int32_t n);

// When "<name>" occurs in text and "</name>" occurs after its first
// occurrence, found is True and the answer the text between the two; else
// found is False and the answer "". Only the first occurrence of each counts.
std::u16string SimpleTagValue(std::u16string_view tag_name, std::u16string_view text,
                              bool& found);
// The same without surrounding characters up to U+0020.
std::u16string TrimmedSimpleTagValue(std::u16string_view tag_name, std::u16string_view text,
                                     bool& found);

// The first tag ("<" to the next ">") of text that is opened and never
// closed; "" when there is none. A tag is passed over when it is a closing
// tag; when uppercase_only and its text inside the brackets holds a
// lower-case letter; when skip_percent_tags and it holds "%"; and when its
// closing form (SameTagButSwitchedOff) occurs anywhere in text. A remaining
// tag is the answer when judge is empty or returns True for the record
// (int_ = position of its "<", s1 = the tag, s2 = the context_length
// characters before it); otherwise the walk goes on after it.
std::u16string OpenWithoutCloseTagInText(std::u16string_view text, bool skip_percent_tags,
                                         bool uppercase_only, int32_t context_length,
                                         const T2StringsAndIntegerBoolFunct& judge = {});

// The at most length characters directly before position (fewer near the
// start of text); "" when length is 0 or less. A position past the end
// counts as the one just after the last character.
std::u16string PrecedingContext(std::u16string_view text, int32_t length, int32_t position);

// Walks the stretches from a start mark to the next end mark after it (both
// included); the next search starts after the end mark. Each stretch is
// handed to study with its ordinal number (1, 2, ...) and the limit; the walk
// stops when study returns True or no further stretch is found. Answers the
// number of stretches handed to study. A null study hands over nothing.
int32_t FindAndStudyStringInText(std::u16string_view text, std::u16string_view start_mark,
                                 std::u16string_view end_mark,
                                 TObjectLessStringAndIntTestBoolMaxFunct study, int32_t limit);
// The same walk, handing study the context_length characters before each
// stretch (PrecedingContext), the stretch, the share of the text before it
// (position * 100 div the text's length) and its position; stops when study
// returns True. Answers 0.
int32_t FindAndStudyStringInText(std::u16string_view text, std::u16string_view start_mark,
                                 std::u16string_view end_mark,
                                 const TContextAndStringAtAndQuitFunct& study,
                                 int32_t context_length);

// The number of "<"...">" stretches of text; counting stops after the one
// that makes the count exceed limit, so the answer is at most limit + 1.
int32_t NumberOfTagsWithinChunk(std::u16string_view text, int32_t limit);
int32_t NumberOfTagsWithinChunk(std::u16string_view text);

// ---------------------------------------------------------------------------
// Brackets

// s with "(" in front unless it starts with one and ")" after it unless it
// ends with one.
std::u16string Bracketed(std::u16string_view s);
// The same with "<" and ">".
std::u16string Angle_Bracketed(std::u16string_view s);
// s starts with "<" and ends with ">".
bool IsAngleBracketed(std::u16string_view s);
// s without a leading "<" and without a trailing ">", each only where present.
std::u16string UNAngle_Bracketed(std::u16string_view s);

}  // namespace cv
