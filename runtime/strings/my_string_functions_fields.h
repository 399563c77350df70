// Tab-separated fields, string-list routines, number formats and number lists.
//
// A tab-separated line carries its fields separated by U+0009. Field 0 is the
// text before the first tab; field n (n >= 1) the text after the n-th tab up to
// the next tab or the end. A line without a tab has no field 0 here:
// PreTabPart of it is empty.
//
// File names in lines may come from this system or from stored Windows lists:
// the file-name part of a name is what follows its last "/" or "\", or the
// colon of a leading drive ("C:a.txt").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// ===================== reading one field =====================

// Views into the line (valid while the line is); no copies.
std::u16string_view PreTabPartView(std::u16string_view line);
std::u16string_view AfterTabPartView(std::u16string_view line, int32_t n);

// The text before the first tab; empty when the line has no tab.
std::u16string PreTabPart(std::u16string_view line);
std::u16string PreTabPathAndFilenameOf(std::u16string_view line);
// The file-name part of PreTabPart.
std::u16string PreTabFilenameOf(std::u16string_view line);
// Field n; empty when n < 1 or the line has fewer than n tabs. Without n,
// field 1.
std::u16string AfterTabPart(std::u16string_view line, int32_t n);
std::u16string AfterTabPart(std::u16string_view line);
// Field n as an integer; when the field as a whole is not one, its digits
// "0" to "9" alone (DigitsOnlyOf); -1 when that does not read either.
int32_t AfterTabIntegerOf(std::u16string_view line, int32_t n);
int32_t AfterTabIntegerOf(std::u16string_view line);
// Field n as a decimal number in the process default format settings; -1
// when it does not read (a NaN counts as not reading).
float AfterTabFloatOf(std::u16string_view line, int32_t n);
// Field n as a date and time in Global_StringToDateTimeFormat; the current
// date and time when it does not read.
TDateTime AfterTabDateOf(std::u16string_view line, int32_t n);
TDateTime AfterTabDateOf(std::u16string_view line);
// The first line whose PreTabPathAndFilenameOf equals name exactly, or -1.
int32_t IndexOfPreTabFnameOnly(const TStrings& strings, std::u16string_view name);

// ===================== building a line =====================

// a + tab + b, or b alone when a is empty.
std::u16string AddWithTab(std::u16string_view a, std::u16string_view b);
// list_text + separator + item, or item alone when list_text is empty (an
// empty item still follows a separator).
std::u16string AddToListWithSeparatorIfNeeded(std::u16string_view list_text,
                                              std::u16string_view item,
                                              std::u16string_view separator);

// ===================== sorting by one field =====================
//
// The comparers have the custom-sort signature and read the unit's sort
// direction as last set by SetSortDescendingAndSort (False at start). With the
// direction False: file names increasing, dates earlier first, integers and
// floats DEcreasing; True reverses each. Equal keys keep no particular order.
// The date and integer comparers also come with a field number, so their
// names are overloaded: SetSortDescendingAndSort picks the custom-sort form
// itself; CustomSort needs static_cast<TStringListCompareFunc>.

using TStringListCompareFunc = int32_t (*)(TStringList& list, int32_t index1, int32_t index2);

// Stores the direction and custom-sorts the list with the comparer. For the
// comparers of this unit the keys are read once per line before sorting.
void SetSortDescendingAndSort(bool descending, TStringList& list, TStringListCompareFunc compare);
namespace detail {
void SetSortDescendingAndCustomSort(bool descending, TStringList& list,
                                    const TStringListSortCompare& compare);
}
// The same with any other comparer of the custom-sort signature (a bound one).
template <class Compare>
    requires(!std::is_convertible_v<Compare, TStringListCompareFunc> &&
             std::is_constructible_v<TStringListSortCompare, Compare>)
void SetSortDescendingAndSort(bool descending, TStringList& list, Compare&& compare) {
    detail::SetSortDescendingAndCustomSort(descending, list,
                                           TStringListSortCompare(std::forward<Compare>(compare)));
}
// The direction the comparers read.
bool SortDescending();

// Key: PreTabFilenameOf, upper-cased, compared by code units.
int32_t StringListCompareStringsFilenamePreTab(TStringList& list, int32_t index1, int32_t index2);
// Key: AfterTabDateOf field n (field 1 without n).
int32_t StringListCompareStringsDateAfterTab(TStringList& list, int32_t index1, int32_t index2,
                                             int32_t n);
int32_t StringListCompareStringsDateAfterTab(TStringList& list, int32_t index1, int32_t index2);
// Key: AfterTabIntegerOf field 1, 2, 3 or n.
int32_t StringListCompareStringsIntegerAfterTab(TStringList& list, int32_t index1, int32_t index2,
                                                int32_t n);
int32_t StringListCompareStringsIntegerAfterTab(TStringList& list, int32_t index1, int32_t index2);
int32_t StringListCompareStringsIntegerAfterTab2(TStringList& list, int32_t index1, int32_t index2);
int32_t StringListCompareStringsIntegerAfterTab3(TStringList& list, int32_t index1, int32_t index2);
// Key: AfterTabFloatOf field 1, 2 or 3.
int32_t StringListCompareStringsFloatAfterTab(TStringList& list, int32_t index1, int32_t index2);
int32_t StringListCompareStringsFloatAfterTab2(TStringList& list, int32_t index1, int32_t index2);
int32_t StringListCompareStringsFloatAfterTab3(TStringList& list, int32_t index1, int32_t index2);

// The keyed sort behind SetSortDescendingAndSort, for any field: the same
// order as the comparer of that kind on field n, the direction stored as
// SetSortDescendingAndSort does. The file-name kind ignores n. A sorted list
// is left as it is (as CustomSort does).
enum TTabFieldSortKind : uint8_t { tfs_filename, tfs_date, tfs_integer, tfs_float };
void SortStringListOnTabField(bool descending, TStringList& list, TTabFieldSortKind kind,
                              int32_t n);

// ===================== splitting a string =====================

struct TTwoStringHalves {
    std::u16string before, after;
};

// Plain function deciding whether a line goes.
using TBooleanLineCondition = bool (*)(const std::u16string& aLine);
// Bound callback deciding what becomes of a line.
using TRemoveOrConvertALineFunct =
    std::function<TConvertedStringAnd2BooleansRec(const std::u16string& aLine)>;
// Bound callback told a running count.
using TTellCountEvent = std::function<void(int32_t contagem)>;
// String lists owned by whoever holds the array.
using TArrayOfStringLists = std::vector<std::unique_ptr<TStringList>>;

// Quote-aware split: clears the list; a double quote toggles quoting and is
// never kept, a closing quote ends a piece, a separator ends a piece (also
// inside quotes) unless it follows a quote; the last piece is always added.
// Answers the number of lines, negated when a quote is left open; 0 for an
// empty s. 'a,"b c",d' gives a | b c | d; '"x","y"' gives x | y | (empty).
int32_t StringToStringList(char16_t separator, std::u16string_view s, TStrings& list);
// Clears the list and adds every piece between separators, empty ones
// included (a final separator adds an empty line); quotes are ordinary.
// Answers the count; 0 for an empty s.
int32_t StringToStringListAllowDoubleQuotes(char16_t separator, std::u16string_view s,
                                            TStrings& list);
// Every piece between separators, empty ones included; a line feed right after
// a separator is skipped (CR LF line ends with CR). An empty s gives one empty
// line. Without a separator: CR.
std::unique_ptr<TStringList> StringListFromString(char16_t separator, std::u16string_view s);
std::unique_ptr<TStringList> StringListFromString(std::u16string_view s);
// The pieces between commas, each trimmed of blanks; every piece before a
// comma is added, the piece after the last comma only when not empty. Yields
// once per piece.
std::unique_ptr<TStringList> CommaSeparatedStrings(std::u16string_view s);
// before: the text before the first occurrence of mark, after: the text after
// it; no mark (or an empty one): before = s, after empty. A mark of several
// characters is matched whole.
TTwoStringHalves StringHalvesSplitAtMark(std::u16string_view mark, std::u16string_view s);
// Empties the array; every non-empty line of lines gets a new list, filled by
// StringToStringList with the separator.
void ArrayOfStringlists(const TStrings& lines, char16_t separator, TArrayOfStringLists& array);
// Text marked with colour tags "<#hex>": the plain text before each tag is a
// line; the text after a tag up to and including the next space is a line
// whose object slot holds the colour (none when no space follows); the rest
// after the last tag is the last line. A "<#" without ">" makes the rest of
// the text the last line. A colour that is not hexadecimal leaves its "<#" as plain text.
std::unique_ptr<TStringList> StringlistFromStringWithHexColourWords(std::u16string_view s);
// s with every separator replaced by a vertical tab (U+000B).
std::u16string FromColumnedWidestringToVerticalTabbed(std::u16string_view s, char16_t separator);
// A new list whose Text is that replaced string (split at line breaks).
std::unique_ptr<TStringList> FromColumnedWidestringListToVerticalTabbed(std::u16string_view s,
                                                                        char16_t separator);

// ===================== joining a list =====================

// The non-empty lines from index `from` on, joined with the separator. Once
// the result has reached `limit` code units, " etc." (the message text) is
// appended when any line follows, and the joining stops.
std::u16string StringListToString(char16_t separator, const TStrings& list, int32_t from,
                                  int32_t limit);
std::u16string StringListToString(char16_t separator, const TStrings& list);
// Each line followed by `format` applied to its object slot read as a signed
// 32-bit integer, all concatenated. A bad format raises EConvertError.
std::u16string StringListAsStringWithPointersFormattedAs(const TStrings& list,
                                                         const std::u16string& format);
// Each line becomes line + separator + its slot's 32 bits read as a float,
// formatted "%0.n" in the process default format settings.
void FormatStringListWithPOintersAsSingles(TStrings& list, std::u16string_view separator);
// The file-name parts of entries 0 to last_index, joined with "+" by
// AddToListWithSeparatorIfNeeded ("/t/a" and "/t/b/" give "a+").
std::u16string FolderNamesAsText(const TStrings& folders, int32_t last_index);

// ===================== list utilities =====================

// From line 0 while go_on and below the last line (never examined): a line is
// trimmed; when that left text and shortened it, it becomes the trimmed text
// plus one space; an empty (or blank) line is deleted, except that with
// keep_one_blank one empty line (made truly empty) stays before a non-empty
// one. Progress (a yield, then progress(index * 100 / count)) is reported
// for each shortened or empty line; the caller stops the loop by clearing
// go_on.
void TrimAStringlist(TStrings& list, bool keep_one_blank, const TProgressChangedFunct& progress,
                     bool& go_on);
void TrimAStringlist(TStrings& list, const TProgressChangedFunct& progress, bool& go_on);
// Deletes, from the last line to the first, every line meeting the condition.
// A null list (or condition) is ignored.
void StringListRemoveLinesMeetingCondition(TStrings* list, TBooleanLineCondition condition);
// A new list: per line, chuck drops it, else convert_it adds `converted`,
// else the line is added unchanged.
std::unique_ptr<TStringList> StringListRemovingAnyLines(const TStrings& list,
                                                        const TRemoveOrConvertALineFunct& converter);
// list holds decimal numbers in increasing order. Unless n's decimal text is a
// line, inserts it before the first line whose number is above n while the
// line before it (or -1 for the first) is below n; else appends. A line that
// is not a number raises EConvertError.
void ForceItemsToInclude(TStrings& list, int32_t n);
// A new list of the decimal texts of number + offset, in order.
std::unique_ptr<TStringList> TArrayOfIntegersToStringlist(const std::vector<int32_t>& numbers,
                                                          int32_t offset);
// Reverses the order of the lines; each keeps its object slot. A sorted list
// is left as it is.
void ReverseAStringList(TStringList& list);
// Deletes randomly chosen lines (uniform over the current lines) until at most
// n remain; the rest keep their order.
void RandomReduceStringlist(TStrings& list, int32_t n);

// A string list that reports its line count while Text is being split.
class TNotifyStringlist : public TStringList {
public:
    explicit TNotifyStringlist(TTellCountEvent aOnTellContagem = {})
        : OnTellContagem(std::move(aOnTellContagem)) {}

    // Clears the list and adds the lines of text: with the line break CR LF,
    // cut at CR, LF or CR LF, stopping at a zero character; otherwise at every
    // line break. A final line break adds no empty line. OnTellContagem hears
    // the count after every 255th line (255, 511, 767 ...) and the final
    // count at the end (0 for an empty text). The Load calls end here too.
    void SetText(std::u16string_view text) override;

    TTellCountEvent OnTellContagem;
};

// A string list reduced to the existing file names its lines hold.
class TFilenamesStringlist : public TStringList {
public:
    // s is not empty and names an existing file, not a folder (links followed).
    static bool IsAnExistingFilename(std::u16string_view s);
    // The first tab-separated field of the line, field 0 on, that names an
    // existing file; a line without a tab is one field. Empty when none does.
    static std::u16string FilenameInLine(std::u16string_view line);
    // From the last line to the first: a line with an existing file name in a
    // field becomes that name; any other line is deleted.
    void ReduceToExistingFilenames();
};

// ===================== number formats =====================

// value with the picture "###0,." (thousands) or "###0." followed by one "0"
// per decimal (0 to 18; beyond is held there), in UserDefaultFormatSettings;
// "%" appended when percent (the value is not multiplied).
std::u16string FormattedWithDecimals(float value, int32_t decimals, bool thousands, bool percent);
// "1,000", "12.5K", "3.4M", "1.2G", "2.0Yikes": divided by 1000 while above
// 1000, in the process default format settings.
std::u16string EasiestNRepresentationOfLargeNumber(float value);
// "512bytes", "2048Kb", "12Mb", "9Gb" (thresholds 2^20, 8 x 2^20, 8 x 2^30).
std::u16string ValueToByteStr(int64_t size);
// A format for Format with one integer: "%dst", "%dnd", "%drd" for the last
// digits 1, 2, 3 except 11, 12, 13 (and 111 ...), which get "%dth" as every
// other number does; negative numbers get "%dth".
std::u16string OrdinalFormatOf(int32_t n);
// p in fixed notation without trailing zeros (nor a bare decimal separator),
// in UserDefaultFormatSettings; a p within 1/10000 of 0.05, 0.1, 0.01 ...
// 1e-10 is shown as that value: 0.0499999 gives "0.05".
std::u16string PValueStr(double p);
// The decimal text of n with "0"s in front up to width characters (in front
// of a minus sign too: 4 and -5 give "00-5"); longer texts are not cut.
std::u16string WithLeftZeros(int32_t width, int32_t n);

// ===================== reading numbers out of strings =====================

// s when it reads as an integer (sign, decimal digits or "$"/"0x" hex);
// otherwise s with every character but "0" to "9" removed.
std::u16string DigitsOnlyOf(std::u16string_view s);
// The number test of these routines: True when s reads as an integer;
// otherwise True when every character is a decimal digit of any script, "%",
// "," or "." (so "12.5%" and "" are numbers, "-1.5" is not). Named apart from
// the drawing routines' IsANumber, which also takes floating-point numbers.
bool IsANumberOrDigitsText(std::u16string_view s);
// 1-based position of the first ASCII digit at or after `from` (below 1
// counts as 1); -1 when none or from lies beyond the end.
int32_t PositionOfNumberInString(std::u16string_view s, int32_t from);
// 0 when s has no "["; otherwise the run of "0".."9" right after the first
// "[" (ending before the first other character or before s's last
// character) read as an integer: EConvertError when the run is empty or too
// large.
int32_t IntegerInsideSquareBrackets(std::u16string_view s);
// s upper-cased; a leading "X" becomes "$"; a final "H" is dropped and "$"
// put in front: "x263a" and "263AH" give "$263A".
std::u16string BracedNumberStrToDigitalformat(std::u16string_view s);

// ===================== character-code strings =====================

// The decimal code of every code unit followed by ",": "ab" gives "97,98,".
// A plain, reversible notation: no protection of the text.
std::u16string PwdToNumStr(std::u16string_view s);
// Each piece followed by a comma that reads as a code 0 to 65535 becomes that
// character; other pieces, and a last piece without a comma, are skipped.
// Yields once per piece.
std::u16string FromNumStr(std::u16string_view codes);
// At least two upper-case hexadecimal digits of every code unit and ",".
std::u16string ToHexNumStr(std::u16string_view s);
// Groups of three characters (two hex digits and the separator), length / 3 of
// them; each group's two digits become one character (codes above 255 do not
// survive the round trip); a group whose digits are not hexadecimal is skipped.
std::u16string FromHexNumStr(std::u16string_view codes);

// ===================== lists of numbers in human form =====================
//
// Comma-separated numbers with runs of three or more written first-last:
// "1-3,5,7,8". Expansion reads digits ("0".."9"; everything else but "," and
// "-" is ignored); a "-" takes the digits so far as its lower bound (0 when
// none) and the digits after it (blanks between skipped) as its upper bound;
// a range whose bounds do not both fit a signed 32-bit integer gives nothing.
// An expansion of more than kMaxHumanListNumbers numbers raises
// EConvertError.

inline constexpr int64_t kMaxHumanListNumbers = 10'000'000;

// The lines that read as integers, abbreviated; lines are written as they
// stand. A run still open after the last number is closed.
std::u16string HumanAbbreviatedNumberListString(const TStrings& lines);
std::u16string HumanAbbreviatedNumberListString(const std::vector<int32_t>& numbers,
                                                int32_t offset);
// "1-3,5" gives "1,2,3,5"; "5-3" gives "".
std::u16string HumanAbbreviatedNumberListStringExpanded(std::u16string_view s);
// The numbers of s, runs expanded, each minus base, in order.
void HumanAbbreviatedNumberListStringAsIntegers(std::u16string_view s, int32_t base,
                                                std::vector<int32_t>& numbers);
// The n-th number (from 1; below 1 counts as 1) of the expanded, trimmed s;
// the last one when there are fewer; "" when there is none.
std::u16string ANumberInHumanString(std::u16string_view s, int32_t n);
// For each month 1 to 12 the first "01" ... "12" in s becomes the short month
// name of UserDefaultFormatSettings ("01-03" gives "Jan-Mar").
std::u16string HumanAbbreviatedNumberListStringToMonths(std::u16string_view s);
// Clears every flag, then sets those s names: pieces between commas (trimmed;
// yields once per piece) of the forms n, a-b and -n (0 to n). Index of n:
// n when zero_based, else n - 1, held within the flags. Unreadable pieces,
// b below a and open ends ("5-") set nothing.
void ConvertStringToRangeOfBoolean(std::u16string_view s, bool zero_based,
                                   std::vector<bool>& flags);

}  // namespace cv
