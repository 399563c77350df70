// String editing in small, fixed ways: removing characters, collapsing spaces
// and line ends, trimming, reversing, replacing characters, quotes, names made
// safe as file names, extensions and insertions, Unix line ends, the last or
// next significant character, appending lines to a text file.
//
// Each routine returns a new string unless it takes a string by reference.
// Positions are 1-based and counted in UTF-16 code units. "White space" is the
// Unicode White_Space property as the platform reports it (C1_SPACE of
// platform/win/CharTypes.h): TAB, LF, VT, FF, CR, SPACE, NEL, NBSP, the Zs
// spaces (U+3000 included), LS and PS. "Punctuation" is the Unicode general
// categories P*.
//
// File names: "/" is the folder delimiter; "\" is accepted too, for stored
// names written on Windows. The file-name part of a name is what follows its
// last "/" or "\" (or a leading drive such as "C:"); its extension starts at
// the last "." of that part, so a dot in a folder name is never an extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Sets.h"
#include "platform/vcl/StringLists.h"

namespace cv {

// Carriage return and line feed as 8-bit text.
inline constexpr std::string_view Ansicrlf = "\r\n";

// The characters that AcceptableFilename replaces: " ' * . / : < > ? \ |
// (the full stop included).
inline constexpr std::string_view InvalidFilenameChars = "\"'*./:<>?\\|";

// ---------------------------------------------------------------------------
// Removing and collapsing

// s without every c. Yields to the host once per character of s.
std::u16string StrippedOfChar(std::u16string_view s, char16_t c);
// s without every comma.
std::u16string StrippedOfCommas(std::u16string_view s);
// s without every character that occurs in chars. Yields once per character
// of s.
std::u16string StrippedOfChars(std::u16string_view s, std::u16string_view chars);
// s without its menu-accelerator ampersands: "&&" stands for one "&" and
// gives it; any other "&" is removed ("&File" -> "File", "A&&B" -> "A&B",
// "&&&x" -> "&x").
std::u16string StrippedOfSingleAmpersands(std::u16string_view s);
// Every run of spaces (U+0020 only) becomes one space. Yields once per
// character of s.
std::u16string StrippedDoubleSpaces(std::u16string_view s);
// Every space (U+0020) removed whose next significant character is
// punctuation (NextValidCharIsPunctuation): "word , next ." -> "word, next.".
std::u16string StrippedSpacesBeforePunctuation(std::u16string_view s);
// The first length units of s (fewer when s is shorter or a zero unit comes
// first), with every run of units with codes up to 32 (spaces, tabs, line
// ends) replaced by one space. A length of 0 or less gives "".
std::u16string StripWhiteSpaceAndCRLFW(std::u16string_view s, int32_t length);
// s without leading and trailing white space; control characters that are not
// white space stay. "" when s is all white space.
std::u16string WideTrimSpaceOnly(std::u16string_view s);
// s in reverse order of its characters: a surrogate pair stays whole, lead
// unit first; a lone surrogate moves as one unit.
std::u16string BackwardsStr(std::u16string_view s);
// s without its first unit when that unit is c; s otherwise.
std::u16string RemovedInitialChar(std::u16string_view s, char16_t c);
// s trimmed of units up to 32 at both ends, between two double quotes.
std::u16string DoubleQuotesAdded(std::u16string_view s);
// s trimmed of units up to 32 at both ends, then without every double quote.
std::u16string DoubleQuotesRemoved(std::u16string_view s);
// The text after the first "="; "" when there is none.
std::u16string ValueString(std::u16string_view s);
// s without its blank lines: s is read as lines each ended by CR LF (the last
// one possibly unended), and every line that holds only units with codes up
// to 32 (an empty line too) is removed with its CR LF.
std::u16string RemovedEmptyLinesOf(std::u16string_view s);

// ---------------------------------------------------------------------------
// Line ends
//
// A run of line-end units starts at a carriage return and takes in every CR
// and LF that directly follows it. Both forms copy every other unit
// unchanged, so the result is never longer than s.

// A run of two or more units becomes the CR and the run's last unit (CR LF CR
// LF CR LF -> CR LF); a lone CR stays.
std::u16string StrippedMultipleLineEnds(std::u16string_view s);
// A run of more than 2n units keeps its first unit and its last 2n - 1 units
// (for CR LF line ends: n line breaks); shorter runs stay. An n below 1
// counts as 1 (the form above).
std::u16string StrippedMultipleLineEnds(std::u16string_view s, int32_t n);
// The spaces (U+0020) at the start of every line after a CR LF removed; the
// first line is not changed.
std::u16string StrippedSpacesAtLineStarts(std::u16string_view s);
// The position of the nearest CR or LF at or before p (a p beyond the end
// counts as the end); -1 when there is none or p is below 1.
int32_t BeginningOfSameLine(std::u16string_view s, int32_t p);
// A copy of s up to its first zero unit in which every LF not preceded by CR
// becomes CR LF, and every CR followed by anything but LF becomes CR LF (a CR
// at the very end stays alone). changes receives the number of line ends
// completed. Yields to the host once per unit copied.
std::u16string UnixStringToWindowsStringW(int32_t& changes, std::u16string_view s);
// The same on 8-bit text.
std::string UnixStringToWindowsString(int32_t& changes, std::string_view s);

// ---------------------------------------------------------------------------
// Significant characters
//
// A significant character has a code above 32 and is not white space.

// The position of the nearest significant character before p (searching p - 1
// down to 1) when backwards, else after p (p + 1 up to the end); -1 when there
// is none. A position always names the first unit of a surrogate pair.
int32_t NextOrLastNonSpaceCharPos(int32_t p, std::u16string_view s, bool backwards);
// The unit at that position; 0 when there is none.
char16_t NextOrLastNonSpaceChar(int32_t p, std::u16string_view s, bool backwards);
// Whether the first significant character at or after p (a p below 1 counts
// as 1) is punctuation; False when there is none.
bool NextValidCharIsPunctuation(int32_t p, std::u16string_view s);
// Scanning from the last character backwards: True at an upper-, lower- or
// title-case letter (Lu, Ll, Lt), a number (N*) or a currency sign (Sc);
// False at punctuation (P*). Every other character (modifier and other
// letters, marks, other symbols, spaces and separators, control, format and
// private-use characters) is passed over. False when nothing decides.
bool LastCharIsNotPunctuation(std::u16string_view s);
// The first position whose unit has a code above 32; -1 when there is none.
int32_t FirstCharPosAboveSpace(std::u16string_view s);
// The first c in the zero-terminated text outside quotes: stretches between
// single quotes and between double quotes are skipped, and a quote preceded
// by a backslash does not close its stretch. Null when c does not occur
// outside quotes before a quote is left open, when c is a quote or zero, and
// when text is null.
const char* FirstCharInBufferNotInQuotes(const char* text, char c);

// ---------------------------------------------------------------------------
// Replacing characters (each yields to the host once per replacement)

// Every c1 in s becomes c2; answers the number of replacements.
int32_t Replace1With2In(char16_t c1, char16_t c2, std::u16string& s);
int32_t Replace1With2In(char c1, char c2, std::string& s);
// Every c1 becomes c3, then every c2 becomes c4; answers the sum of the two
// counts.
int32_t Replace2With4In(char16_t c1, char16_t c2, char16_t c3, char16_t c4, std::u16string& s);

struct TReplacedString {
    std::u16string text;
    int32_t count = 0;
};
// s with every unit that occurs in chars replaced by c, and the number of
// replacements.
TReplacedString ReplaceAnyOfTheseWithChar(std::u16string_view chars, std::u16string_view s,
                                          char16_t c);

enum TReplaceFlag : uint8_t { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSetOf<TReplaceFlag, 1>;
// s with the first occurrence of old_pattern, or every one with rfReplaceAll,
// replaced by new_pattern. Each text is read up to its first zero byte; the
// 8-bit text is in the code page of the user's default locale. With
// rfIgnoreCase both s and old_pattern are compared upper-cased by that
// locale's rules, byte for byte. An empty s or old_pattern gives s. The result
// ends at its first zero byte.
std::string AnsiStringReplace(std::string_view s, std::string_view old_pattern,
                              std::string_view new_pattern, TReplaceFlags flags);

// ---------------------------------------------------------------------------
// File names and files

// s with every character of InvalidFilenameChars replaced: ">" by ")", "<" by
// "(", every other one by "_"; a zero unit becomes "_" too. Every other
// character stays, so the length is kept.
std::u16string AcceptableFilename(std::u16string_view s);
// Appends extension to name when name has no extension. The extension is
// given with its dot (one is put in front when it is missing); an empty
// extension changes nothing.
void EnsureFileHasExtension(std::u16string& name, std::u16string_view extension);
// name with insertion put in front of its extension (at the end when it has
// none) when before_extension, else appended at the very end.
std::u16string FilenameWithInsertion(std::u16string_view name, std::u16string_view insertion,
                                     bool before_extension);
// Opens the existing file name for reading and writing, shared with everyone,
// and writes at its end every line converted to the default 8-bit code page
// followed by CR LF. A missing file raises EFOpenError; a failed write
// EWriteError.
void AnsiAppendToTextFile(const std::u16string& name, const TStrings& lines);
// Appends the lines' text, each line followed by the list's line break (CR LF
// unless set), to the file as UTF-16 little-endian (AddToFileOfChar: a new
// file is created and starts with the byte-order mark FF FE). File errors
// are raised as the stream errors.
void UnicodeAppendToTextFile(const std::u16string& name, const TStrings& lines);
// My4Checksum of the buffer's byte_count bytes.
uint32_t CheckSumOfABufferful(const void* buffer, int32_t byte_count);

}  // namespace cv
