/*
 * Reads, builds, sorts, splits and joins lines of tab-separated fields and other delimited text
 * held in string lists, and formats and parses numbers, character-code strings and human number
 * lists such as "1,3-5". The field readers cut a line at its tabs (field 0 before the first tab,
 * field n after the n-th) and turn a field into an integer, float, date or upper-cased file name.
 * The sorting entry points compute one such key per line, order an index vector stably and then
 * move the lines into place with exchanges. The file-level sort_descending is shared state:
 * SortStringListOnTabField and the SetSortDescending routines set it, and the exported comparer
 * functions read it, so a comparer handed to CustomSort directly follows whatever direction was
 * last set. Range lists are all read by one walker, WalkHumanList, whose expansions count against
 * a fixed limit and raise EConvertError beyond it.
 */
#include "runtime/strings/my_string_functions_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <system_error>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

constexpr char16_t kTab = u'\t';

// The direction the field comparers read.
bool sort_descending = false;

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Codes 0 to 32 only, so NBSP and the other Unicode spaces count as text for Trimmed.
bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// Narrows s to a view without leading and trailing units up to 32 and makes no copy, so the result
// lives only as long as the text s points into; all-blank input gives an empty view.
std::u16string_view Trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    return s.substr(b, e - b);
}


// "0".."9" of s read as one number: false when there are none or it is too
// large for a signed 32-bit integer.
bool TryReadDigitsOnly(std::u16string_view s, int32_t& value) {
    int64_t v = 0;
    bool any = false;
    for (char16_t c : s) {
        if (!IsAsciiDigit(c)) continue;
        any = true;
        v = v * 10 + (c - u'0');
        // Checked after each digit: v is at most INT32_MAX * 10 + 9 before this test, which fits
        // in 64 bits. Non-digits are skipped, so "a1b2" reads 12 and "-5" reads 5.
        if (v > INT32_MAX) return false;
    }
    if (!any) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The file-name part: after the last "/" or "\", or after a leading drive.
std::u16string_view FileNamePart(std::u16string_view name) {
    // Examples: "C:\docs\a.txt" gives "a.txt" through the backslash, "C:a.txt" gives "a.txt"
    // through the drive, and "dir/" gives an empty part.
    const size_t d = name.find_last_of(u"/\\");
    if (d != std::u16string_view::npos) return name.substr(d + 1);
    if (name.size() >= 2 && name[1] == u':' && IsAsciiLetter(name[0])) return name.substr(2);
    return name;
}

// The field is read whole as an integer first, so a sign counts, then as its digits alone: "-7"
// gives -7, "12 kg" gives 12, and a missing field, one with no digit or one too large for 32 bits
// gives -1.
int32_t IntegerField(std::u16string_view line, int32_t n) {
    const std::u16string_view field = AfterTabPartView(line, n);
    int32_t v;
    if (TryStrToInt(field, v)) return v;
    return TryReadDigitsOnly(field, v) ? v : -1;
}

// The field is parsed with the program-wide Global_StringToDateTimeFormat; callers choose the
// value to use when this answers false.
bool TryDateField(std::u16string_view line, int32_t n, TDateTime& value) {
    return TryStrToDateTime(std::u16string(AfterTabPartView(line, n)), value,
                            Global_StringToDateTimeFormat);
}

// Sort key for the filename kind: the upper-cased file-name part of field 0, so folders are
// ignored and "a/B.TXT" ties with "c\b.txt". A line without a tab gives an empty key.
std::u16string FilenameKey(std::u16string_view line) {
    return Uppercase(FileNamePart(PreTabPartView(line)));
}

// Three-way comparison giving -1, 0 or 1 from two comparisons rather than a subtraction, so large
// integers cannot overflow it.
template <class T>
int32_t Ascending(const T& a, const T& b) {
    return (a > b) - (a < b);
}

// Puts the list in the given order: order[k] is the index, before the call,
// of the line that goes to k. Each line keeps its object slot.
void ApplyOrder(TStringList& list, const std::vector<int32_t>& order) {
    const auto n = static_cast<int32_t>(order.size());
    // at[k] is the original index of the line now at position k, and where[i] is the current
    // position of original line i; both start as the identity and are updated after each exchange
    // so the next lookup finds a line that has already moved.
    std::vector<int32_t> at(static_cast<size_t>(n)), where(static_cast<size_t>(n));
    std::iota(at.begin(), at.end(), 0);
    std::iota(where.begin(), where.end(), 0);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t want = order[static_cast<size_t>(k)];
        const int32_t src = where[static_cast<size_t>(want)];
        if (src == k) continue;
        // Example with order [2,0,1]: k=0 swaps positions 0 and 2, giving L2 L1 L0; k=1 finds L0
        // at 2 and swaps 1 and 2, giving L2 L0 L1; k=2 finds L1 already in place. At most n-1
        // exchanges are made.
        list.Exchange(k, src);
        const int32_t moved = at[static_cast<size_t>(k)];
        at[static_cast<size_t>(src)] = moved;
        where[static_cast<size_t>(moved)] = src;
        at[static_cast<size_t>(k)] = want;
        where[static_cast<size_t>(want)] = k;
    }
}

// Sorts the lines by their keys, `first(a, b)` telling whether key a goes
// before key b; equal keys keep their order.
template <class Key, class First>
void SortByKeys(TStringList& list, const std::vector<Key>& keys, First first) {
    std::vector<int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // The index as final tie-break makes std::sort stable in effect, and asking first both ways
    // means first only has to be a strict less-than.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const Key& ka = keys[static_cast<size_t>(a)];
        const Key& kb = keys[static_cast<size_t>(b)];
        if (first(ka, kb)) return true;
        if (first(kb, ka)) return false;
        return a < b;
    });
    ApplyOrder(list, order);
}

// Deletes the lines marked true, keeping the order of the others. An
// unsorted TStringList is compacted in one pass.
void DeleteMarked(TStrings& list, const std::vector<bool>& remove) {
    // Only an unsorted TStringList takes the compacting path; any other TStrings, and a sorted
    // list, loses its lines one Delete at a time from the back, which keeps the indices still to
    // be visited valid.
    auto* string_list = dynamic_cast<TStringList*>(&list);
    const auto n = static_cast<int32_t>(remove.size());
    if (string_list != nullptr && !string_list->Sorted()) {
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (remove[static_cast<size_t>(i)]) continue;
            // Each kept line is swapped forward into the first free slot, so kept lines keep their
            // order while the removed ones drift to the tail in no particular order before being
            // deleted.
            if (i != kept) string_list->Exchange(kept, i);
            ++kept;
        }
        // Deleting from the end removes the tail without shifting any kept line.
        for (int32_t i = n - 1; i >= kept; --i) string_list->Delete(i);
        return;
    }
    for (int32_t i = n - 1; i >= 0; --i)
        if (remove[static_cast<size_t>(i)]) list.Delete(i);
}

void AddView(TStrings& list, std::u16string_view s) { list.Add(std::u16string(s)); }

}  // namespace

// ===================== reading one field =====================

std::u16string_view PreTabPartView(std::u16string_view line) {
    // A line without a tab has no field 0: the answer is empty, not the whole line.
    const size_t tab = line.find(kTab);
    return tab == std::u16string_view::npos ? std::u16string_view() : line.substr(0, tab);
}

// n counts tabs: field 1 runs from just after the first tab to the next tab or the end. Example:
// "a\tb\tc" gives "b" for n=1, "c" for n=2, and "" for n=3 or n=0.
std::u16string_view AfterTabPartView(std::u16string_view line, int32_t n) {
    if (n < 1) return {};
    size_t pos = 0;
    for (int32_t k = 0; k < n; ++k) {
        const size_t tab = line.find(kTab, pos);
        if (tab == std::u16string_view::npos) return {};
        pos = tab + 1;
    }
    const size_t end = line.find(kTab, pos);
    return line.substr(pos, end == std::u16string_view::npos ? std::u16string_view::npos : end - pos);
}

std::u16string PreTabPart(std::u16string_view line) { return std::u16string(PreTabPartView(line)); }
// The whole of field 0, folders included, the same text as PreTabPart.
std::u16string PreTabPathAndFilenameOf(std::u16string_view line) { return PreTabPart(line); }

// Only the last path component of field 0, with its case kept, unlike the sort key.
std::u16string PreTabFilenameOf(std::u16string_view line) {
    return std::u16string(FileNamePart(PreTabPartView(line)));
}

std::u16string AfterTabPart(std::u16string_view line, int32_t n) {
    return std::u16string(AfterTabPartView(line, n));
}

std::u16string AfterTabPart(std::u16string_view line) { return AfterTabPart(line, 1); }

int32_t AfterTabIntegerOf(std::u16string_view line, int32_t n) { return IntegerField(line, n); }
int32_t AfterTabIntegerOf(std::u16string_view line) { return IntegerField(line, 1); }

// -1 stands for a missing or unreadable field and for NaN, so such lines sort as -1; the double is
// narrowed to float, keeping about seven significant digits.
float AfterTabFloatOf(std::u16string_view line, int32_t n) {
    double v;
    if (!TryStrToFloat(std::u16string(AfterTabPartView(line, n)), v) || std::isnan(v)) return -1;
    return static_cast<float>(v);
}

// A missing or unreadable date answers the current time, read afresh on each call.
TDateTime AfterTabDateOf(std::u16string_view line, int32_t n) {
    TDateTime v;
    return TryDateField(line, n, v) ? v : Now();
}

TDateTime AfterTabDateOf(std::u16string_view line) { return AfterTabDateOf(line, 1); }

// Field 0 is compared exactly, case included; lines without a tab have an empty field 0, so an
// empty name matches the first of them.
int32_t IndexOfPreTabFnameOnly(const TStrings& strings, std::u16string_view name) {
    const int32_t n = strings.Count();
    for (int32_t i = 0; i < n; ++i)
        if (PreTabPartView(strings[i]) == name) return i;
    return -1;
}

// ===================== building a line =====================

std::u16string AddWithTab(std::u16string_view a, std::u16string_view b) {
    // An empty a gives b alone with no leading tab, while an empty b still gives a followed by a
    // tab: ("x", "") gives "x\t" and ("", "y") gives "y".
    std::u16string out;
    out.reserve(a.size() + b.size() + 1);
    if (!a.empty()) {
        out.append(a);
        out.push_back(kTab);
    }
    out.append(b);
    return out;
}

// The separator goes in only between existing text and the new item: ("a", "b", ", ") gives "a, b"
// and ("", "b", ", ") gives "b".
std::u16string AddToListWithSeparatorIfNeeded(std::u16string_view list_text,
                                              std::u16string_view item,
                                              std::u16string_view separator) {
    std::u16string out;
    out.reserve(list_text.size() + separator.size() + item.size());
    if (!list_text.empty()) {
        out.append(list_text);
        out.append(separator);
    }
    out.append(item);
    return out;
}

// ===================== sorting by one field =====================

bool SortDescending() { return sort_descending; }

// Compares the upper-cased file names of field 0 with Compare2Strings and flips the sign when
// sort_descending is set; the flag is read at each call, so the direction is whichever a sorting
// entry point last stored.
int32_t StringListCompareStringsFilenamePreTab(TStringList& list, int32_t index1, int32_t index2) {
    const int32_t c = Compare2Strings(FilenameKey(list[index1]), FilenameKey(list[index2]));
    return sort_descending ? -c : c;
}

int32_t StringListCompareStringsDateAfterTab(TStringList& list, int32_t index1, int32_t index2,
                                             int32_t n) {
    // An unreadable date counts as the time of that read, so with ascending order it sorts after
    // every readable past date.
    const int32_t c = Ascending(AfterTabDateOf(list[index1], n), AfterTabDateOf(list[index2], n));
    return sort_descending ? -c : c;
}

int32_t StringListCompareStringsDateAfterTab(TStringList& list, int32_t index1, int32_t index2) {
    return StringListCompareStringsDateAfterTab(list, index1, index2, 1);
}

int32_t StringListCompareStringsIntegerAfterTab(TStringList& list, int32_t index1, int32_t index2,
                                                int32_t n) {
    const int32_t c = Ascending(IntegerField(list[index1], n), IntegerField(list[index2], n));
    // The sign is the reverse of the filename and date comparers: with sort_descending false a
    // larger integer comes first, matching the tfs_integer key sort.
    return sort_descending ? c : -c;
}

int32_t StringListCompareStringsIntegerAfterTab(TStringList& list, int32_t index1, int32_t index2) {
    return StringListCompareStringsIntegerAfterTab(list, index1, index2, 1);
}
// Fixed field numbers 2 and 3 let these be passed where only the (list, index1, index2) form fits.
int32_t StringListCompareStringsIntegerAfterTab2(TStringList& list, int32_t index1, int32_t index2) {
    return StringListCompareStringsIntegerAfterTab(list, index1, index2, 2);
}
int32_t StringListCompareStringsIntegerAfterTab3(TStringList& list, int32_t index1, int32_t index2) {
    return StringListCompareStringsIntegerAfterTab(list, index1, index2, 3);
}

namespace {

// Same direction rule as the integer comparers, larger values first unless sort_descending is set;
// an unreadable field counts as -1.
int32_t CompareFloatFields(TStringList& list, int32_t index1, int32_t index2, int32_t n) {
    const int32_t c = Ascending(AfterTabFloatOf(list[index1], n), AfterTabFloatOf(list[index2], n));
    return sort_descending ? c : -c;
}

}  // namespace

int32_t StringListCompareStringsFloatAfterTab(TStringList& list, int32_t index1, int32_t index2) {
    return CompareFloatFields(list, index1, index2, 1);
}
int32_t StringListCompareStringsFloatAfterTab2(TStringList& list, int32_t index1, int32_t index2) {
    return CompareFloatFields(list, index1, index2, 2);
}
int32_t StringListCompareStringsFloatAfterTab3(TStringList& list, int32_t index1, int32_t index2) {
    return CompareFloatFields(list, index1, index2, 3);
}

void SortStringListOnTabField(bool descending, TStringList& list, TTabFieldSortKind kind,
                              int32_t n) {
    // The direction is stored before the early return, so even a sorted or one-line list leaves
    // sort_descending set for later comparer calls.
    sort_descending = descending;
    const int32_t count = list.Count();
    // A Sorted list keeps its own order and is left alone; fewer than two lines need no moves.
    if (list.Sorted() || count < 2) return;
    const auto size = static_cast<size_t>(count);
    // Each kind reads one key per line before sorting, so every line is parsed once rather than
    // once per comparison.
    switch (kind) {
        case tfs_filename: {
            std::vector<std::u16string> keys(size);
            for (int32_t i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = FilenameKey(list[i]);
            SortByKeys(list, keys, [descending](const std::u16string& a, const std::u16string& b) {
                const int32_t c = Compare2Strings(a, b);
                return descending ? c > 0 : c < 0;
            });
            break;
        }
        case tfs_date: {
            // A date that does not read counts as now: one now for the whole sort.
            const TDateTime now = Now();
            std::vector<TDateTime> keys(size);
            for (int32_t i = 0; i < count; ++i) {
                TDateTime& key = keys[static_cast<size_t>(i)];
                // When TryDateField fails the key takes the single now taken above, so all
                // unreadable lines tie and keep their order.
                if (!TryDateField(list[i], n, key)) key = now;
            }
            SortByKeys(list, keys, [descending](TDateTime a, TDateTime b) {
                return descending ? a > b : a < b;
            });
            break;
        }
        case tfs_integer: {
            std::vector<int32_t> keys(size);
            for (int32_t i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = IntegerField(list[i], n);
            // As with the integer comparers, false puts larger keys first: keys 3, 10, -1 sort as
            // 10, 3, -1, -1 being the key of a field that does not read.
            SortByKeys(list, keys, [descending](int32_t a, int32_t b) {
                return descending ? a < b : a > b;
            });
            break;
        }
        case tfs_float: {
            std::vector<float> keys(size);
            for (int32_t i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = AfterTabFloatOf(list[i], n);
            // Floats follow the integer rule; NaN never arrives here because AfterTabFloatOf turns
            // it into -1.
            SortByKeys(list, keys, [descending](float a, float b) {
                return descending ? a < b : a > b;
            });
            break;
        }
    }
}

void SetSortDescendingAndSort(bool descending, TStringList& list, TStringListCompareFunc compare) {
    struct Known {
        TStringListCompareFunc compare;
        TTabFieldSortKind kind;
        int32_t field;
    };
    using F = TStringListCompareFunc;
    // Known comparers are matched by address; static_cast<F> selects the (list, index1, index2)
    // overload of each overloaded name. field is the tab field the comparer reads, 0 standing for
    // field 0.
    static const Known kKnown[] = {
        {StringListCompareStringsFilenamePreTab, tfs_filename, 0},
        {static_cast<F>(StringListCompareStringsDateAfterTab), tfs_date, 1},
        {static_cast<F>(StringListCompareStringsIntegerAfterTab), tfs_integer, 1},
        {StringListCompareStringsIntegerAfterTab2, tfs_integer, 2},
        {StringListCompareStringsIntegerAfterTab3, tfs_integer, 3},
        {StringListCompareStringsFloatAfterTab, tfs_float, 1},
        {StringListCompareStringsFloatAfterTab2, tfs_float, 2},
        {StringListCompareStringsFloatAfterTab3, tfs_float, 3},
    };
    // On a match the key sort runs and the comparer itself is never called; for dates that means
    // one now for every unreadable line instead of one per read.
    for (const Known& k : kKnown) {
        if (k.compare == compare) {
            SortStringListOnTabField(descending, list, k.kind, k.field);
            return;
        }
    }
    // Any other comparer gets the direction first, since it may read it through SortDescending; a
    // null comparer only sets the direction.
    sort_descending = descending;
    if (compare != nullptr) list.CustomSort(compare);
}

void detail::SetSortDescendingAndCustomSort(bool descending, TStringList& list,
                                            const TStringListSortCompare& compare) {
    // target<> yields a pointer only when the std::function holds exactly a plain function pointer
    // of this type; a lambda or bound object goes straight to CustomSort.
    if (const auto* f = compare.target<TStringListCompareFunc>(); f != nullptr) {
        SetSortDescendingAndSort(descending, list, *f);
        return;
    }
    sort_descending = descending;
    list.CustomSort(compare);
}

// ===================== splitting a string =====================

int32_t StringToStringList(char16_t separator, std::u16string_view s, TStrings& list) {
    // Quote characters are dropped from the pieces. A closing quote ends a piece, and a separator
    // directly after a quote ends none, so "x",y with ',' gives "x" and "y" rather than an extra
    // empty line.
    list.Clear();
    // The list is cleared first, so an empty s leaves it empty and answers 0.
    if (s.empty()) return 0;
    std::u16string piece;
    bool in_quotes = false;
    bool after_quote = false;
    int32_t lines = 0;
    const auto add = [&] {
        list.Add(std::move(piece));
        piece.clear();
        ++lines;
    };
    for (char16_t c : s) {
        if (c == u'"') {
            in_quotes = !in_quotes;
            if (!in_quotes) add();
        } else if (c == separator) {
            if (!after_quote) add();
        } else {
            piece.push_back(c);
        }
        after_quote = c == u'"';
    }
    // The last piece is always added, even when empty: "a," gives "a" and "", and "x" in quotes
    // alone gives "x" and "", answering 2.
    add();
    // A negative count reports a quote still open at the end; its magnitude is still the number of
    // lines added.
    return in_quotes ? -lines : lines;
}

// Splits at every separator with no quote handling, so quotes stay in the text; adjacent
// separators give an empty line and a trailing one an empty last line.
int32_t StringToStringListAllowDoubleQuotes(char16_t separator, std::u16string_view s,
                                            TStrings& list) {
    list.Clear();
    if (s.empty()) return 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != separator) continue;
        AddView(list, s.substr(start, i - start));
        start = i + 1;
    }
    AddView(list, s.substr(start));
    return list.Count();
}

// An LF right after the separator is taken with it, so CR LF ends one line, not two. An empty s
// gives one empty line, and a trailing separator an empty last line.
std::unique_ptr<TStringList> StringListFromString(char16_t separator, std::u16string_view s) {
    auto list = std::make_unique<TStringList>();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != separator) continue;
        AddView(*list, s.substr(start, i - start));
        if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    AddView(*list, s.substr(std::min(start, s.size())));
    return list;
}

std::unique_ptr<TStringList> StringListFromString(std::u16string_view s) {
    return StringListFromString(u'\r', s);
}

// Pieces are trimmed of units up to 32; an empty inner piece stays as an empty line but an empty
// last piece is dropped: " a, ,b, " gives "a", "", "b". Yields to the host once per piece.
std::unique_ptr<TStringList> CommaSeparatedStrings(std::u16string_view s) {
    auto list = std::make_unique<TStringList>();
    size_t start = 0;
    for (;;) {
        MyYieldProcess();
        const size_t comma = s.find(u',', start);
        if (comma == std::u16string_view::npos) {
            const std::u16string_view last = Trimmed(s.substr(start));
            if (!last.empty()) AddView(*list, last);
            return list;
        }
        AddView(*list, Trimmed(s.substr(start, comma - start)));
        start = comma + 1;
    }
}

// Splits at the first occurrence of mark, which is removed: ("=", "k=v=w") gives "k" and "v=w". An
// empty or absent mark gives all of s and an empty second half.
TTwoStringHalves StringHalvesSplitAtMark(std::u16string_view mark, std::u16string_view s) {
    const size_t at = mark.empty() ? std::u16string_view::npos : s.find(mark);
    if (at == std::u16string_view::npos) return {std::u16string(s), {}};
    return {std::u16string(s.substr(0, at)), std::u16string(s.substr(at + mark.size()))};
}

// The array is cleared first and owns each list; empty input lines are skipped, so array indices
// stop matching line indices after the first empty line.
void ArrayOfStringlists(const TStrings& lines, char16_t separator, TArrayOfStringLists& array) {
    array.clear();
    const int32_t n = lines.Count();
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& line = lines[i];
        if (line.empty()) continue;
        auto list = std::make_unique<TStringList>();
        StringToStringList(separator, line, *list);
        array.push_back(std::move(list));
    }
}

// Splits s at tags of the form <#hex>: the text before a tag becomes a line, and the word after it
// up to and including the next space becomes a line whose object holds the colour. Example: "Hi
// <#FF0000>red text" gives "Hi ", "red " with colour FF0000, and "text".
std::unique_ptr<TStringList> StringlistFromStringWithHexColourWords(std::u16string_view s) {
    auto list = std::make_unique<TStringList>();
    size_t start = 0;
    size_t from = 0;
    for (;;) {
        const size_t tag = s.find(u"<#", from);
        if (tag == std::u16string_view::npos) break;
        const size_t close = s.find(u'>', tag + 2);
        if (close == std::u16string_view::npos) break;
        int32_t colour = 0;
        // A colour that is not hexadecimal leaves the "<#" as plain text.
        if (!TryStrToInt(u"$" + std::u16string(s.substr(tag + 2, close - tag - 2)), colour)) {
            // The search resumes just past the "<#", and that tag stays as text inside the next
            // plain piece.
            from = tag + 2;
            continue;
        }
        // The text before the tag is added even when empty, so a tag right after a coloured word
        // gives an empty line between them.
        AddView(*list, s.substr(start, tag - start));
        const size_t space = s.find(u' ', close + 1);
        // With no space after the tag the colour is not stored, and the text after ">" becomes the
        // start of the next plain piece.
        if (space == std::u16string_view::npos) {
            start = close + 1;
        } else {
            list->AddObjectInt(std::u16string(s.substr(close + 1, space - close)), colour);
            start = space + 1;
        }
        from = start;
    }
    AddView(*list, s.substr(start));
    return list;
}

std::u16string FromColumnedWidestringToVerticalTabbed(std::u16string_view s, char16_t separator) {
    std::u16string out(s);
    // Every separator unit becomes a vertical tab (U+000B); the length is kept.
    std::replace(out.begin(), out.end(), separator, u'\v');
    return out;
}

std::unique_ptr<TStringList> FromColumnedWidestringListToVerticalTabbed(std::u16string_view s,
                                                                        char16_t separator) {
    auto list = std::make_unique<TStringList>();
    // SetText then splits the converted text into lines by the list's own line-break rules; the
    // vertical tabs stay inside the lines.
    list->SetText(FromColumnedWidestringToVerticalTabbed(s, separator));
    return list;
}

// ===================== joining a list =====================

std::u16string StringListToString(char16_t separator, const TStrings& list, int32_t from,
                                  int32_t limit) {
    // Joins the non-empty lines from index from (below 0 counts as 0) with separator. Once the
    // text reaches limit units (below 0 counts as 0) joining stops, and if any line remains, even
    // an empty one, a space and the CVEtc text follow: lines a, bb, c with ',' and limit 3 give
    // "a,bb " plus that text.
    std::u16string out;
    const int32_t n = list.Count();
    bool any = false;
    for (int32_t i = std::max(from, 0); i < n; ++i) {
        const std::u16string& line = list[i];
        if (line.empty()) continue;
        if (any) out.push_back(separator);
        out += line;
        any = true;
        if (out.size() >= static_cast<size_t>(std::max(limit, 0))) {
            if (i < n - 1) {
                out.push_back(u' ');
                out += GeneralRuntime1Const::CVEtc.str();
            }
            break;
        }
    }
    return out;
}

// No start cut and a limit no text reaches, so every non-empty line is joined.
std::u16string StringListToString(char16_t separator, const TStrings& list) {
    return StringListToString(separator, list, 0, std::numeric_limits<int32_t>::max());
}

// Each line is followed directly by format applied to its object slot read as an integer; nothing
// else is put between lines.
std::u16string StringListAsStringWithPointersFormattedAs(const TStrings& list,
                                                         const std::u16string& format) {
    std::u16string out;
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) {
        out += list[i];
        out += Format(format, {static_cast<int32_t>(list.ObjectAsInt(i))});
    }
    return out;
}

void FormatStringListWithPOintersAsSingles(TStrings& list, std::u16string_view separator) {
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) {
        // The object slot's 32 bits are reinterpreted as a float with bit_cast, not converted: a
        // slot holding 0x3F800000 reads as 1.0.
        const auto bits = static_cast<uint32_t>(list.ObjectAsInt(i));
        const float value = std::bit_cast<float>(bits);
        std::u16string line = list[i];
        line.append(separator);
        line += Format(u"%0.n", {static_cast<double>(value)});
        list.Put(i, line);
    }
}

std::u16string FolderNamesAsText(const TStrings& folders, int32_t last_index) {
    std::u16string out;
    // last_index is capped at the last folder; a negative one gives "".
    const int32_t last = std::min(last_index, folders.Count() - 1);
    for (int32_t i = 0; i <= last; ++i) {
        // Only the last component of each folder is used, joined by "+": "C:/a/b" and "x\y" give
        // "b+y". A "+" goes in only after non-empty text, so empty components at the start add
        // nothing.
        if (!out.empty()) out.push_back(u'+');
        out.append(FileNamePart(folders[i]));
    }
    return out;
}

// ===================== list utilities =====================

void TrimAStringlist(TStrings& list, bool keep_one_blank, const TProgressChangedFunct& progress,
                     bool& go_on) {
    // Trims lines in place and removes blank ones (empty or only units up to 32); a trimmed line
    // is stored with one trailing space. The loop stops before the last line, which is never
    // changed or removed, and also stops as soon as go_on is false.
    go_on = true;
    int32_t i = 0;
    // Yields to the host and reports the position as a percentage of the current count; the 64-bit
    // product keeps i * 100 from overflowing.
    const auto report = [&] {
        MyYieldProcess();
        const int32_t count = list.Count();
        if (progress && count > 0) progress(static_cast<int32_t>(int64_t{i} * 100 / count));
    };
    while (go_on && i < list.Count() - 1) {
        const std::u16string_view line = list[i];
        const std::u16string_view trimmed = Trimmed(line);
        if (!trimmed.empty()) {
            if (trimmed.size() != line.size()) {
                std::u16string stored(trimmed);
                stored.push_back(u' ');
                report();
                list.Put(i, stored);
            }
            ++i;
            continue;
        }
        const bool blank = !line.empty();
        report();
        // With keep_one_blank a blank line stays, emptied, when the next line has text; otherwise
        // it is deleted and i stays, so the next line moves into its place. Example: "  a", "",
        // "", "b", "end" gives "a ", "", "b", "end".
        if (keep_one_blank && i + 1 < list.Count() && !Trimmed(list[i + 1]).empty()) {
            if (blank) list.Put(i, std::u16string());
            ++i;
        } else if (i < list.Count()) {
            list.Delete(i);
        }
    }
}

void TrimAStringlist(TStrings& list, const TProgressChangedFunct& progress, bool& go_on) {
    TrimAStringlist(list, false, progress, go_on);
}

void StringListRemoveLinesMeetingCondition(TStrings* list, TBooleanLineCondition condition) {
    if (list == nullptr || condition == nullptr) return;
    const int32_t n = list->Count();
    std::vector<bool> remove(static_cast<size_t>(n));
    bool any = false;
    // The condition is asked about every line, last to first, before anything is deleted, so it
    // always sees the list unchanged; the marked lines then go in one DeleteMarked.
    for (int32_t i = n - 1; i >= 0; --i) {
        if (!condition((*list)[i])) continue;
        remove[static_cast<size_t>(i)] = true;
        any = true;
    }
    if (any) DeleteMarked(*list, remove);
}

std::unique_ptr<TStringList> StringListRemovingAnyLines(const TStrings& list,
                                                        const TRemoveOrConvertALineFunct& converter) {
    // Builds a new list and leaves the source unchanged: a line is dropped when the converter sets
    // chuck, replaced by converted when convert_it is set, and copied otherwise; object slots are
    // not carried over.
    auto out = std::make_unique<TStringList>();
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& line = list[i];
        TConvertedStringAnd2BooleansRec r = converter(line);
        if (r.chuck) continue;
        if (r.convert_it) out->Add(std::move(r.converted));
        else out->Add(line);
    }
    return out;
}

// Adds the decimal text of n to a list of ascending numbers unless some line already equals that
// text exactly, so a line "05" does not count as 5.
void ForceItemsToInclude(TStrings& list, int32_t n) {
    const std::u16string text = IntToStr(n);
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == text) return;
    int32_t before = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = StrToInt(list[i]);
        // Insertion goes before the first line above n whose predecessor is below n; before starts
        // at -1, so a first line above n takes it when n is 0 or more. Example: 1, 3, 7 with n = 5
        // gives 1, 3, 5, 7; with no such place n is appended.
        if (v > n && before < n) {
            list.Insert(i, text);
            return;
        }
        before = v;
    }
    list.Add(text);
}

std::unique_ptr<TStringList> TArrayOfIntegersToStringlist(const std::vector<int32_t>& numbers,
                                                          int32_t offset) {
    auto list = std::make_unique<TStringList>();
    list->SetCapacity(static_cast<int32_t>(numbers.size()));
    // The offset is added in 64 bits, so the sum never wraps: 2147483647 with offset 1 gives
    // "2147483648".
    for (int32_t v : numbers) list->Add(IntToStr(int64_t{v} + offset));
    return list;
}

void ReverseAStringList(TStringList& list) {
    // A Sorted list keeps its order; otherwise lines swap pairwise from both ends toward the
    // middle.
    if (list.Sorted()) return;
    for (int32_t i = 0, j = list.Count() - 1; i < j; ++i, --j) list.Exchange(i, j);
}

void RandomReduceStringlist(TStrings& list, int32_t n) {
    const int32_t count = list.Count();
    // A negative n counts as 0, which deletes every line; a list already at or below n lines is
    // unchanged.
    const int32_t keep = std::max(n, 0);
    if (count <= keep) return;
    // Deleting uniformly chosen lines one by one leaves a uniformly chosen
    // subset: choose the lines to delete at once.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::vector<int32_t> index(static_cast<size_t>(count));
    std::iota(index.begin(), index.end(), 0);
    const int32_t drop = count - keep;
    std::vector<bool> remove(static_cast<size_t>(count));
    // A partial Fisher-Yates shuffle: step k picks uniformly among the indices not yet chosen and
    // swaps it to position k, so the first drop entries are distinct. They are marked and deleted
    // together, and the survivors keep their order.
    for (int32_t k = 0; k < drop; ++k) {
        std::uniform_int_distribution<int32_t> pick(k, count - 1);
        std::swap(index[static_cast<size_t>(k)], index[static_cast<size_t>(pick(engine))]);
        remove[static_cast<size_t>(index[static_cast<size_t>(k)])] = true;
    }
    DeleteMarked(list, remove);
}

// ---- TNotifyStringlist ----

void TNotifyStringlist::SetText(std::u16string_view text) {
    // The guard calls BeginUpdate now and EndUpdate when it leaves scope, so the pair stays
    // balanced even if an Add throws.
    struct Update {
        TStrings& list;
        explicit Update(TStrings& l) : list(l) { list.BeginUpdate(); }
        ~Update() { list.EndUpdate(); }
    } update(*this);
    Clear();
    int32_t count = 0;
    const auto add = [&](std::u16string_view line) {
        AddView(*this, line);
        ++count;
        // Progress goes out at counts 255, 511, 767 and so on (the low eight bits all set), then
        // once more with the total at the end.
        if ((count & 0xFF) == 0xFF && OnTellContagem) OnTellContagem(count);
    };
    const std::u16string& line_break = LineBreak();
    // For CR LF the text ends at its first zero unit, and a line ends at CR, LF or CR LF:
    // "a\rb\nc\r\n" gives a, b, c. A final line end adds no empty line, while LF followed by CR
    // ends one line and starts an empty one.
    if (line_break == u"\r\n") {
        const size_t zero = text.find(u'\0');
        if (zero != std::u16string_view::npos) text = text.substr(0, zero);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = start;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
            add(text.substr(start, end - start));
            if (end < text.size() && text[end] == u'\r') ++end;
            if (end < text.size() && text[end] == u'\n') ++end;
            start = end;
        }
    } else if (!line_break.empty()) {
        // Any other break is matched exactly; a trailing break gives no empty last line and an
        // empty text gives no lines.
        size_t start = 0;
        while (start < text.size()) {
            const size_t at = text.find(line_break, start);
            if (at == std::u16string_view::npos) {
                add(text.substr(start));
                break;
            }
            add(text.substr(start, at - start));
            start = at + line_break.size();
        }
    } else if (!text.empty()) {
        // With no line break set, a non-empty text becomes one line.
        add(text);
    }
    if (OnTellContagem) OnTellContagem(count);
}

// ---- TFilenamesStringlist ----

bool TFilenamesStringlist::IsAnExistingFilename(std::u16string_view s) {
    if (s.empty()) return false;
    std::error_code ec;
    // Any error from status counts as not existing, and a folder never counts as a file.
    const std::filesystem::file_status st = std::filesystem::status(ToPath(s), ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// Answers the first tab field, from the left, that names an existing file, or "" when none does;
// each field costs one status call until a match.
std::u16string TFilenamesStringlist::FilenameInLine(std::u16string_view line) {
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find(kTab, start);
        const std::u16string_view field =
            line.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start);
        if (IsAnExistingFilename(field)) return std::u16string(field);
        if (tab == std::u16string_view::npos) return {};
        start = tab + 1;
    }
}

void TFilenamesStringlist::ReduceToExistingFilenames() {
    const int32_t n = Count();
    std::vector<bool> remove(static_cast<size_t>(n));
    for (int32_t i = n - 1; i >= 0; --i) {
        std::u16string name = FilenameInLine(Get(i));
        // A line with no existing file is removed; any other line is replaced by that file name
        // alone, losing its other fields.
        if (name.empty()) remove[static_cast<size_t>(i)] = true;
        else if (name != Get(i)) Put(i, name);
    }
    DeleteMarked(*this, remove);
}

// ===================== number formats =====================

namespace {

constexpr int32_t kMaxDecimals = 18;

const std::u16string& DecimalsPicture(int32_t decimals, bool thousands) {
    // Built once on first use: pictures[0][d] is "###0." followed by d zeros and pictures[1][d]
    // the same with a comma for thousand separators, so d = 2 gives "###0.00" and "###0,.00".
    static const auto pictures = [] {
        std::array<std::array<std::u16string, kMaxDecimals + 1>, 2> p;
        for (int d = 0; d <= kMaxDecimals; ++d) {
            p[0][static_cast<size_t>(d)] = u"###0." + std::u16string(static_cast<size_t>(d), u'0');
            p[1][static_cast<size_t>(d)] = u"###0,." + std::u16string(static_cast<size_t>(d), u'0');
        }
        return p;
    }();
    // decimals outside 0..18 are clamped, so -1 uses "###0." and 30 uses eighteen zeros.
    const int32_t d = std::clamp(decimals, 0, kMaxDecimals);
    return pictures[thousands ? 1 : 0][static_cast<size_t>(d)];
}

}  // namespace

std::u16string FormattedWithDecimals(float value, int32_t decimals, bool thousands, bool percent) {
    // FormatFloat uses the user's default locale settings for separators; the percent sign is only
    // appended, the value is not multiplied by 100.
    std::u16string out = FormatFloat(DecimalsPicture(decimals, thousands), value, UserDefaultFormatSettings);
    if (percent) out.push_back(u'%');
    return out;
}

std::u16string EasiestNRepresentationOfLargeNumber(float value) {
    static const char16_t* const kFormats[] = {u"%0.n", u"%.1nK", u"%.1nM", u"%.1nG", u"%.1nYikes"};
    int k = 0;
    // Divides by 1000 while the value is above 1000 (exactly 1000 stays) and stops on infinity:
    // 2,500,000 becomes 2.5 after two steps and takes the "M" format, giving "2.5M".
    while (value > 1000.0f && std::isfinite(value)) {
        value = value / 1000.0f;
        ++k;
    }
    return Format(kFormats[std::min(k, 4)], {static_cast<double>(value)});
}

std::u16string ValueToByteStr(int64_t size) {
    constexpr int64_t kMiB = int64_t{1} << 20;
    constexpr int64_t kGiB = int64_t{1} << 30;
    // Each unit is used only above eight of it, and the quotient is truncated: 5 MiB (5,242,880)
    // shows as 5120 kilobytes, 9 MiB as 9 megabytes, and exactly 1 MiB as 1048576 bytes.
    if (size > 8 * kGiB) return IntToStr(size / kGiB) + GeneralRuntime1Const::CVGigabyte.str();
    if (size > 8 * kMiB) return IntToStr(size / kMiB) + GeneralRuntime1Const::CVMegabyte.str();
    if (size > kMiB) return IntToStr(size / 1024) + GeneralRuntime1Const::CVKilobyte.str();
    return IntToStr(size) + GeneralRuntime1Const::CVByte.str();
}

// Answers a Format pattern holding %d, not the finished text: 11, 12 and 13 (and 111, 112, 113)
// take th, otherwise the last digit picks st, nd or rd, so 21 gives "%dst". A negative n always
// gets th because its remainders are never positive.
std::u16string OrdinalFormatOf(int32_t n) {
    const int32_t hundreds = n % 100;
    if (hundreds >= 11 && hundreds <= 13) return u"%dth";
    switch (n % 10) {
        case 1: return u"%dst";
        case 2: return u"%dnd";
        case 3: return u"%drd";
        default: return u"%dth";
    }
}

std::u16string PValueStr(double p) {
    // Snaps p to one of 0.05, 0.1, 0.01, 0.001 and so on down to 1e-9 when it lies within a
    // ten-thousandth of that candidate relative to it, so a p of 0.0499999 prints as 0.05.
    double candidate = 0.05;
    for (int k = 0; k <= 10; ++k) {
        if (k == 1) candidate = 0.1;
        else if (k > 1) candidate /= 10;
        const double margin = candidate / 10000;
        if (candidate - margin < p && p < candidate + margin) {
            p = candidate;
            break;
        }
    }
    // Fixed notation with 16 decimals, then trailing zeros and a bare decimal separator are cut,
    // only when the text holds the locale's separator and no exponent: 0.05 gives "0.05" and 3
    // gives "3".
    std::u16string out = FloatToStrF(p, ffFixed, 17, 16, UserDefaultFormatSettings);
    const char16_t point = UserDefaultFormatSettings.DecimalSeparator;
    if (out.find(point) != std::u16string::npos && out.find(u'E') == std::u16string::npos) {
        while (!out.empty() && out.back() == u'0') out.pop_back();
        if (!out.empty() && out.back() == point) out.pop_back();
    }
    return out;
}

std::u16string WithLeftZeros(int32_t width, int32_t n) {
    std::u16string out = IntToStr(n);
    // Pads with zeros on the left up to width units; longer text and a width of 0 or less are left
    // as they are, so width 4 and 42 give "0042".
    if (width > 0 && out.size() < static_cast<size_t>(width))
        out.insert(0, static_cast<size_t>(width) - out.size(), u'0');
    return out;
}

// ===================== reading numbers out of strings =====================

std::u16string DigitsOnlyOf(std::u16string_view s) {
    // Text that reads whole as an integer is answered unchanged, sign included; anything else
    // keeps only its ASCII digits, so "(12) 3" gives "123".
    int32_t v;
    if (TryStrToInt(s, v)) return std::u16string(s);
    std::u16string out;
    for (char16_t c : s)
        if (IsAsciiDigit(c)) out.push_back(c);
    return out;
}

// True for an integer and for text made only of digits as IsADigitChar counts them, '%', ',' and
// '.', so "1,5%" passes; an empty s also answers true.
bool IsANumberOrDigitsText(std::u16string_view s) {
    int32_t v;
    if (TryStrToInt(s, v)) return true;
    return std::all_of(s.begin(), s.end(), [](char16_t c) {
        return c == u'%' || c == u',' || c == u'.' || IsADigitChar(c);
    });
}

int32_t PositionOfNumberInString(std::u16string_view s, int32_t from) {
    // A from below 1 counts as 1 and the answer is 1-based; only ASCII digits count, not a sign,
    // so ("ab-12", 1) gives 4.
    const size_t start = static_cast<size_t>(std::max(from, 1)) - 1;
    for (size_t i = start; i < s.size(); ++i)
        if (IsAsciiDigit(s[i])) return static_cast<int32_t>(i + 1);
    return -1;
}

int32_t IntegerInsideSquareBrackets(std::u16string_view s) {
    const size_t bracket = s.find(u'[');
    if (bracket == std::u16string_view::npos) return 0;
    const size_t begin = bracket + 1;
    size_t end = begin;
    while (end + 1 < s.size() && IsOrdinaryNumberChar(s[end])) ++end;
    // Takes the units after the first "[" that pass IsOrdinaryNumberChar, stopping before the last
    // unit of s, and converts that run with StrToInt; with no "[" the answer is 0.
    return StrToInt(std::u16string(s.substr(begin, end - begin)));
}

std::u16string BracedNumberStrToDigitalformat(std::u16string_view s) {
    std::u16string out = Uppercase(s);
    // Upper-cases s and turns "x1A" and "1ah" into "$1A", the $ prefix the code elsewhere hands to
    // TryStrToInt for hexadecimal.
    if (!out.empty() && out.front() == u'X') out.front() = u'$';
    if (!out.empty() && out.back() == u'H') {
        out.pop_back();
        out.insert(out.begin(), u'$');
    }
    return out;
}

// ===================== character-code strings =====================

std::u16string PwdToNumStr(std::u16string_view s) {
    // Each unit becomes its decimal code followed by a comma, the last one included: "Ab" gives
    // "65,98,".
    std::u16string out;
    out.reserve(s.size() * 4);
    for (char16_t c : s) {
        out += IntToStr(c);
        out.push_back(u',');
    }
    return out;
}

std::u16string FromNumStr(std::u16string_view codes) {
    std::u16string out;
    size_t start = 0;
    for (;;) {
        const size_t comma = codes.find(u',', start);
        // Only pieces ended by a comma are read, so text after the last comma is ignored; pieces
        // that do not read or lie outside 0..65535 are skipped. Yields once per piece.
        if (comma == std::u16string_view::npos) break;
        MyYieldProcess();
        int32_t v;
        if (TryStrToInt(codes.substr(start, comma - start), v) && v >= 0 && v <= 0xFFFF)
            out.push_back(static_cast<char16_t>(v));
        start = comma + 1;
    }
    return out;
}

std::u16string ToHexNumStr(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size() * 3);
    for (char16_t c : s) {
        // IntToHex pads to at least two digits; a unit above FF gives three or four.
        out += IntToHex(c, 2);
        out.push_back(u',');
    }
    return out;
}

namespace {

// -1 marks a unit that is not a hex digit in either case.
int HexDigit(char16_t c) {
    if (IsAsciiDigit(c)) return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

std::u16string FromHexNumStr(std::u16string_view codes) {
    std::u16string out;
    // Reads the text as groups of three units, two hex digits and a third unit that is not
    // checked; a group with a non-hex digit is skipped and a shorter tail is ignored, so "41,62,"
    // gives "Ab".
    const size_t groups = codes.size() / 3;
    for (size_t g = 0; g < groups; ++g) {
        const int high = HexDigit(codes[3 * g]), low = HexDigit(codes[3 * g + 1]);
        if (high >= 0 && low >= 0) out.push_back(static_cast<char16_t>(high * 16 + low));
    }
    return out;
}

// ===================== lists of numbers in human form =====================

namespace {

// Fails on empty text, text with no digit, or a value too large for 32 bits; other units are
// skipped as in TryReadDigitsOnly.
bool TryReadBound(std::u16string_view digits, int64_t& value) {
    int32_t v;
    if (digits.empty()) return false;
    if (!TryReadDigitsOnly(digits, v)) return false;
    value = v;
    return true;
}

// Walks a human number list: on_number(text) for each single number as
// written, on_range(low, high) for each run (low <= high). Either answers
// false to stop the walk.
template <class OnNumber, class OnRange>
void WalkHumanList(std::u16string_view s, OnNumber on_number, OnRange on_range) {
    // Digits gather across any other units, since spaces and letters are skipped, so "1 2" reads
    // as 12. Example: "1,3-5, 8" calls on_number("1"), on_range(3, 5) and on_number("8"); single
    // numbers are passed as written, leading zeros included.
    std::u16string digits;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const char16_t c = s[i];
        if (IsAsciiDigit(c)) {
            digits.push_back(c);
            ++i;
        } else if (c == u',') {
            if (!digits.empty() && !on_number(std::u16string_view(digits))) return;
            digits.clear();
            ++i;
        } else if (c == u'-') {
            int64_t low = 0;
            // A dash with no digits before it starts at 0, so "-4" is 0 to 4; spaces before the
            // dash are skipped by the last branch and spaces after it below, so "3 - 5" reads 3 to
            // 5.
            const bool low_ok = digits.empty() || TryReadBound(digits, low);
            digits.clear();
            ++i;
            while (i < n && s[i] == u' ') ++i;
            const size_t upper_start = i;
            while (i < n && IsAsciiDigit(s[i])) ++i;
            int64_t high;
            // A range whose upper bound is missing, too large or below the lower one is dropped
            // without a call, its digits consumed either way.
            if (low_ok && TryReadBound(s.substr(upper_start, i - upper_start), high) && high >= low &&
                !on_range(low, high))
                return;
        } else {
            ++i;
        }
    }
    // The number still gathering at the end is reported; its answer is not needed since nothing
    // follows.
    if (!digits.empty()) on_number(std::u16string_view(digits));
}

// Counts the numbers an expansion makes, against kMaxHumanListNumbers.
class ExpansionBudget {
public:
    void Take(int64_t numbers) {
        used_ += numbers;
        // The running total is 64-bit and is charged before any number is produced, so a range
        // such as 0-2147483647 raises at once instead of expanding.
        if (used_ > kMaxHumanListNumbers)
            throw EConvertError(u"Number list expands to more than " + IntToStr(kMaxHumanListNumbers) +
                                u" numbers");
    }

private:
    int64_t used_ = 0;
};

}  // namespace

std::u16string HumanAbbreviatedNumberListString(const TStrings& lines) {
    const int32_t count = lines.Count();
    int32_t v;
    int32_t last_number_line = -1;
    // The last line that reads as an integer is found first, so a run still open there can be
    // closed with its final number.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (TryStrToInt(lines[i], v)) {
            last_number_line = i;
            break;
        }
    }
    std::u16string out;
    const auto append = [&out](std::u16string_view text) {
        if (!out.empty() && IsAsciiDigit(out.back())) out.push_back(u',');
        out.append(text);
    };
    // previous starts at INT32_MAX held in 64 bits, so previous + 1 never equals a 32-bit v and
    // the first number always starts fresh.
    int64_t start = INT32_MAX, previous = INT32_MAX;
    std::u16string_view previous_text;
    for (int32_t i = 0; i < count; ++i) {
        const std::u16string& line = lines[i];
        if (!TryStrToInt(line, v)) continue;
        if (v == previous + 1) {
            if (out.empty() || out.back() != u'-') {
                start = previous;
                out.push_back(u'-');
            }
            if (i == last_number_line) {
                // A run of only two numbers has its dash turned into a comma.
                if (v - start == 1) out.back() = u',';
                append(line);
            }
        } else if (!out.empty() && out.back() == u'-') {
            // A break after a run closes it with the previous line's text and then writes the
            // current number; append adds a comma only after a digit, so none follows the dash.
            if (previous - start == 1) out.back() = u',';
            // Lines are written as they stand, so "05" stays "05"; lines that are not integers are
            // skipped and do not break a run.
            std::u16string closing(previous_text);
            closing.push_back(u',');
            closing += line;
            append(closing);
        } else {
            append(line);
        }
        previous = v;
        previous_text = line;
    }
    return out;
}

std::u16string HumanAbbreviatedNumberListString(const std::vector<int32_t>& numbers,
                                                int32_t offset) {
    // The offset is added to each number in 64 bits before the same compression.
    return HumanAbbreviatedNumberListString(*TArrayOfIntegersToStringlist(numbers, offset));
}

std::u16string HumanAbbreviatedNumberListStringExpanded(std::u16string_view s) {
    std::u16string out;
    ExpansionBudget budget;
    const auto separate = [&out] {
        if (!out.empty()) out.push_back(u',');
    };
    WalkHumanList(
        s,
        [&](std::u16string_view text) {
            // A single number is copied as written, while a range is written out with IntToStr, so
            // "007,2-3" gives "007,2,3".
            budget.Take(1);
            separate();
            out.append(text);
            return true;
        },
        [&](int64_t low, int64_t high) {
            // The whole range is charged before any number is written, so an oversized list raises
            // before out grows.
            budget.Take(high - low + 1);
            for (int64_t k = low; k <= high; ++k) {
                separate();
                out += IntToStr(k);
            }
            return true;
        });
    return out;
}

void HumanAbbreviatedNumberListStringAsIntegers(std::u16string_view s, int32_t base,
                                                std::vector<int32_t>& numbers) {
    numbers.clear();
    ExpansionBudget budget;
    const auto add = [&numbers, base](int64_t v) {
        // base is subtracted in 64 bits and the result wrapped into 32 bits through uint32_t: with
        // base 1, "1-3" gives 0, 1, 2. A single number whose text does not fit in int32 is counted
        // but skipped.
        numbers.push_back(static_cast<int32_t>(static_cast<uint32_t>(v - base)));
    };
    WalkHumanList(
        s,
        [&](std::u16string_view text) {
            budget.Take(1);
            int32_t v;
            if (TryStrToInt(text, v)) add(v);
            return true;
        },
        [&](int64_t low, int64_t high) {
            budget.Take(high - low + 1);
            for (int64_t k = low; k <= high; ++k) add(k);
            return true;
        });
}

std::u16string ANumberInHumanString(std::u16string_view s, int32_t n) {
    // An n below 1 counts as 1; seen counts the numbers passed so far across singles and ranges,
    // and when the list holds fewer than n numbers found keeps the last one seen.
    const int64_t wanted = std::max(n, 1);
    int64_t seen = 0;
    std::u16string found;
    WalkHumanList(
        Trimmed(s),
        [&](std::u16string_view text) {
            found.assign(text);
            return ++seen < wanted;
        },
        [&](int64_t low, int64_t high) {
            const int64_t size = high - low + 1;
            if (seen + size >= wanted) {
                // Picks inside the range: "2,5-9" with n = 4 passes 2, then takes 5 + (4 - 1 - 1)
                // = 7.
                found = IntToStr(low + (wanted - seen - 1));
                return false;
            }
            seen += size;
            found = IntToStr(high);
            return true;
        });
    int32_t v;
    // Answers "" when nothing was found or when a single number's text is too large for int32.
    return TryStrToInt(found, v) ? found : std::u16string();
}

std::u16string HumanAbbreviatedNumberListStringToMonths(std::u16string_view s) {
    std::u16string out(s);
    for (int m = 1; m <= 12; ++m) {
        const char16_t two[2] = {static_cast<char16_t>(u'0' + m / 10), static_cast<char16_t>(u'0' + m % 10)};
        // For each month 1 to 12 in turn only the first occurrence of its two-digit form
        // "01".."12" is replaced by the locale's short month name; later searches run on the text
        // already changed, and single-digit forms such as "3" stay.
        const size_t at = out.find(std::u16string_view(two, 2));
        if (at != std::u16string::npos)
            out.replace(at, 2, UserDefaultFormatSettings.ShortMonthNames[m - 1]);
    }
    return out;
}

void ConvertStringToRangeOfBoolean(std::u16string_view s, bool zero_based,
                                   std::vector<bool>& flags) {
    // flags keeps the size the caller gave: every flag is cleared first, and the text only sets
    // flags, never resizes the vector.
    std::fill(flags.begin(), flags.end(), false);
    if (flags.empty()) return;
    const int64_t last = static_cast<int64_t>(flags.size()) - 1;
    // Numbers are 1-based unless zero_based and are clamped into the vector: with ten flags
    // one-based, "2-4,9" sets indices 1 to 3 and 8, and "20" sets the last one.
    const auto index = [&](int32_t n) {
        return std::clamp<int64_t>(zero_based ? int64_t{n} : int64_t{n} - 1, 0, last);
    };
    const auto set = [&](int64_t from, int64_t to) {
        for (int64_t k = from; k <= to; ++k) flags[static_cast<size_t>(k)] = true;
    };
    size_t start = 0;
    for (;;) {
        // Yields to the host once per comma-separated piece, the last one included.
        MyYieldProcess();
        const size_t comma = s.find(u',', start);
        const std::u16string_view piece =
            Trimmed(s.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
        int32_t a, b;
        // A leading dash means from the first flag up to b, so "-3" one-based sets indices 0 to 2.
        // A dash elsewhere sets a..b only when both ends read and b >= a; a piece that does not
        // read sets nothing.
        if (!piece.empty() && piece.front() == u'-') {
            if (TryStrToInt(Trimmed(piece.substr(1)), b)) set(0, index(b));
        } else if (const size_t dash = piece.find(u'-'); dash != std::u16string_view::npos) {
            if (TryStrToInt(Trimmed(piece.substr(0, dash)), a) &&
                TryStrToInt(Trimmed(piece.substr(dash + 1)), b) && b >= a)
                set(index(a), index(b));
        } else if (TryStrToInt(piece, a)) {
            set(index(a), index(a));
        }
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
}

}  // namespace cv
