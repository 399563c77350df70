/*
 * Provides the editing routines for UTF-16 and byte strings: removing and collapsing characters,
 * normalising line ends, finding significant characters, replacing characters, shaping file names
 * and appending lines to files. Many routines build a new string in one forward pass, while
 * StrippedSpacesBeforePunctuation works backwards and reverses its result. Removing one character
 * and collapsing spaces go to the in-place routines RemoveCharW and RemoveRedundantSpaceW when the
 * length fits their 32-bit count, with a standard-library path otherwise. Positions taken and
 * returned are 1-based, with -1 for none. Many loops call MyYieldProcess once per unit or per
 * change to yield to the host.
 */
#include "runtime/strings/my_string_functions_editing.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>

#include "platform/vcl/Classes.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/files/FileOfChar.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/search/bare_assemb3.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/bare_assemb.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// The platform's character-type table decides, so this covers more than the ASCII space.
bool IsWhiteSpace(char16_t u) { return (CharType1(u) & C1_SPACE) != 0; }
// A code above 32 that is not white space.
bool IsSignificant(char16_t u) { return u > 32 && !IsWhiteSpace(u); }

// U_MASK turns the ICU general category into one bit, so callers can test a whole group, such as
// all punctuation with U_GC_P_MASK, in one AND.
uint32_t CategoryMask(UChar32 c) { return U_MASK(u_charType(c)); }
bool IsPunctuation(UChar32 c) { return (CategoryMask(c) & U_GC_P_MASK) != 0; }

// The code point of the character whose unit is at index i (both units of a
// pair give the pair's code point).
UChar32 CodePointAt(std::u16string_view s, size_t i) {
    UChar32 c;
    // U16_GET steps back to the lead when i is on a trail, and gives the unit itself for an
    // unpaired surrogate.
    U16_GET(s.data(), 0, i, s.size(), c);
    return c;
}

// A 1-based position as a 32-bit value; strings never exceed that range.
int32_t Position(size_t index) { return static_cast<int32_t>(index + 1); }

void YieldPerUnit(size_t n) {
    // Yields once per unit before work that is done in one call, matching the per-unit yields of
    // the loops elsewhere.
    for (size_t i = 0; i < n; ++i) MyYieldProcess();
}

// s without units up to 32 at both ends.
std::u16string_view TrimmedView(std::u16string_view s) {
    // Units up to 32 include every control unit as well as the space, unlike WideTrimSpaceOnly,
    // which uses the platform's white-space class.
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

// The index where the file-name part of name starts: after the last "/" or
// "\", or after a leading drive.
size_t FileNameStart(std::u16string_view name) {
    // Either slash ends the folder part; only when there is none does a drive count, so
    // "C:name.txt" starts its name at index 2.
    const size_t d = name.find_last_of(u"/\\");
    if (d != std::u16string_view::npos) return d + 1;
    if (name.size() >= 2 && name[1] == u':' &&
        ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z')))
        return 2;
    return 0;
}

// The index of the dot that starts name's extension, or npos.
size_t ExtensionDot(std::u16string_view name) {
    const size_t dot = name.find_last_of(u'.');
    // A dot before the start of the file-name part is ignored, so "dir.v2\name" has no extension.
    return dot != std::u16string_view::npos && dot >= FileNameStart(name)
               ? dot
               : std::u16string_view::npos;
}

template <class S>
S UpToFirstZero(S s) {
    // Drops everything from the first zero unit on, as a zero-terminated buffer would.
    const size_t z = s.find(typename S::value_type(0));
    return z == S::npos ? s : s.substr(0, z);
}

template <class Ch>
std::basic_string<Ch> UnixToWindows(int32_t& changes, std::basic_string_view<Ch> s) {
    // changes counts only inserted units; a CR LF pair already present is copied unchanged.
    changes = 0;
    s = UpToFirstZero(s);
    std::basic_string<Ch> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        MyYieldProcess();
        const Ch u = s[i];
        if (u == Ch('\n')) {
            // A LF gets a CR before it unless the unit just before it is a CR, so "a\nb" becomes
            // "a\r\nb" with changes = 1.
            if (i == 0 || s[i - 1] != Ch('\r')) {
                out.push_back(Ch('\r'));
                ++changes;
            }
            out.push_back(u);
        } else if (u == Ch('\r')) {
            out.push_back(u);
            if (i + 1 < s.size() && s[i + 1] != Ch('\n')) {
                out.push_back(Ch('\n'));
                ++changes;
            }
        } else {
            out.push_back(u);
        }
    }
    return out;
}

template <class S>
int32_t ReplaceUnits(typename S::value_type c1, typename S::value_type c2, S& s) {
    int32_t count = 0;
    for (auto& u : s) {
        if (u != c1) continue;
        u = c2;
        ++count;
        MyYieldProcess();
    }
    return count;
}

// The bytes that open a two-byte character in the double-byte code pages.
bool OpensTwoByteCharacter(UINT page, uint8_t b) {
    // Gives the lead-byte ranges of code pages 932, 936, 949 and 950; any other page is treated as
    // one byte per character.
    switch (page) {
        case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Removing and collapsing

std::u16string StrippedOfChar(std::u16string_view s, char16_t c) {
    // Yields once per unit before the in-place removal.
    YieldPerUnit(s.size());
    std::u16string r(s);
    // RemoveCharW takes a 32-bit count, so only strings within that range use it; its result is
    // the new length, and the resize drops the zero it may write and the stale units after it.
    if (r.size() <= kInt32Max)
        r.resize(static_cast<size_t>(RemoveCharW(r.data(), c, static_cast<int32_t>(r.size()))));
    else
        std::erase(r, c);
    return r;
}

std::u16string StrippedOfCommas(std::u16string_view s) { return StrippedOfChar(s, u','); }

std::u16string StrippedOfChars(std::u16string_view s, std::u16string_view chars) {
    std::u16string r;
    r.reserve(s.size());
    for (const char16_t u : s) {
        MyYieldProcess();
        if (chars.find(u) == std::u16string_view::npos) r.push_back(u);
    }
    return r;
}

std::u16string StrippedOfSingleAmpersands(std::u16string_view s) {
    std::u16string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A single "&" is dropped and "&&" becomes one "&", so "&File && Save" gives "File &
        // Save".
        if (s[i] != u'&') {
            r.push_back(s[i]);
        } else if (i + 1 < s.size() && s[i + 1] == u'&') {
            r.push_back(u'&');
            ++i;
        }
    }
    return r;
}

std::u16string StrippedDoubleSpaces(std::u16string_view s) {
    YieldPerUnit(s.size());
    std::u16string r(s);
    if (r.size() <= kInt32Max) {
        // The result of RemoveRedundantSpaceW is taken as the new length; the fallback turns each
        // run of spaces into one space.
        r.resize(static_cast<size_t>(
            RemoveRedundantSpaceW(r.data(), static_cast<int32_t>(r.size()))));
    } else {
        r.erase(std::unique(r.begin(), r.end(),
                            [](char16_t a, char16_t b) { return a == u' ' && b == u' '; }),
                r.end());
    }
    return r;
}

std::u16string StrippedSpacesBeforePunctuation(std::u16string_view s) {
    // Backwards, so that what follows each space is known when it is reached.
    std::u16string reversed;
    reversed.reserve(s.size());
    bool punctuation_follows = false;
    // Going backwards, punctuation_follows tells whether the nearest significant unit after the
    // current one is punctuation; spaces before it are dropped, while tabs and other white space
    // are kept and leave the flag as it is.
    for (size_t i = s.size(); i > 0; --i) {
        const char16_t u = s[i - 1];
        if (IsSignificant(u)) {
            // CodePointAt reads the whole pair when i - 1 is a trail unit, so supplementary
            // punctuation counts as well.
            punctuation_follows = IsPunctuation(CodePointAt(s, i - 1));
            reversed.push_back(u);
        } else if (!(u == u' ' && punctuation_follows)) {
            reversed.push_back(u);
        }
    }
    // Reversing restores the original order, and the two units of each pair come back in their
    // original order too.
    return {reversed.rbegin(), reversed.rend()};
}

std::u16string StripWhiteSpaceAndCRLFW(std::u16string_view s, int32_t length) {
    if (length <= 0) return {};
    // length limits how many units are read, and a zero unit ends the text earlier.
    s = UpToFirstZero(s.substr(0, static_cast<size_t>(length)));
    std::u16string r;
    r.reserve(s.size());
    bool in_run = false;
    for (const char16_t u : s) {
        // Each run of units up to 32 (spaces, tabs, CR, LF and other controls) becomes one space;
        // the ends are not trimmed, so "\r\nab" gives " ab".
        if (u > u' ') {
            r.push_back(u);
            in_run = false;
        } else if (!in_run) {
            r.push_back(u' ');
            in_run = true;
        }
    }
    return r;
}

std::u16string WideTrimSpaceOnly(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsWhiteSpace(s[b])) ++b;
    while (e > b && IsWhiteSpace(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

std::u16string BackwardsStr(std::u16string_view s) {
    std::u16string r;
    r.reserve(s.size());
    size_t i = s.size();
    while (i > 0) {
        // A trail preceded by a lead moves as a pair in its original order, so each character
        // stays valid; lone surrogates move alone.
        if (i >= 2 && U16_IS_TRAIL(s[i - 1]) && U16_IS_LEAD(s[i - 2])) {
            r.push_back(s[i - 2]);
            r.push_back(s[i - 1]);
            i -= 2;
        } else {
            r.push_back(s[--i]);
        }
    }
    return r;
}

std::u16string RemovedInitialChar(std::u16string_view s, char16_t c) {
    // Only one leading c is removed.
    if (!s.empty() && s.front() == c) s.remove_prefix(1);
    return std::u16string(s);
}

std::u16string DoubleQuotesAdded(std::u16string_view s) {
    std::u16string r = u"\"";
    // The quotes go around the text trimmed of units up to 32; any quotes already there are kept.
    r.append(TrimmedView(s));
    r.push_back(u'"');
    return r;
}

std::u16string DoubleQuotesRemoved(std::u16string_view s) {
    std::u16string r(TrimmedView(s));
    // Every quote is removed, including the ones inside the text.
    std::erase(r, u'"');
    return r;
}

std::u16string ValueString(std::u16string_view s) {
    const size_t eq = s.find(u'=');
    // Everything after the first "=" is returned untrimmed; with no "=" the result is empty.
    return eq == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(eq + 1));
}

std::u16string RemovedEmptyLinesOf(std::u16string_view s) {
    std::u16string r;
    r.reserve(s.size());
    size_t start = 0;
    while (start < s.size()) {
        // Lines are split at CR LF and kept together with it; a line made only of units up to 32
        // is dropped whole, and the last line may have no CR LF.
        const size_t end = s.find(CRLF, start);
        const size_t next = end == std::u16string_view::npos ? s.size() : end + 2;
        const std::u16string_view line = s.substr(start, next - start);
        if (!TrimmedView(line).empty()) r.append(line);
        start = next;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Line ends

std::u16string StrippedMultipleLineEnds(std::u16string_view s) {
    return StrippedMultipleLineEnds(s, 1);
}

std::u16string StrippedMultipleLineEnds(std::u16string_view s, int32_t n) {
    // keep is the number of units allowed in a run, two per line end: n = 1 keeps 2, and an n
    // below 1 counts as 1.
    const size_t keep = 2 * static_cast<size_t>(std::max(n, 1));
    std::u16string r;
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != kCR) {
            r.push_back(s[i++]);
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && (s[j] == kCR || s[j] == kLF)) ++j;
        // A run of CR and LF longer than keep becomes a CR plus its last keep - 1 units, so
        // "\r\n\r\n\r\n" with n = 1 becomes "\r\n"; a run that starts with LF is not collapsed,
        // because only a CR starts one.
        if (j - i > keep) {
            r.push_back(kCR);
            r.append(s.substr(j - (keep - 1), keep - 1));
        } else {
            r.append(s.substr(i, j - i));
        }
        i = j;
    }
    return r;
}

std::u16string StrippedSpacesAtLineStarts(std::u16string_view s) {
    std::u16string r;
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        r.push_back(s[i]);
        // Only a CR LF pair counts as a line start; the spaces after it are skipped, but tabs and
        // the spaces at the very start of s are kept.
        if (s[i] == kCR && i + 1 < s.size() && s[i + 1] == kLF) {
            r.push_back(kLF);
            i += 2;
            while (i < s.size() && s[i] == u' ') ++i;
        } else {
            ++i;
        }
    }
    return r;
}

int32_t BeginningOfSameLine(std::u16string_view s, int32_t p) {
    // Starts at position p, clamped to the length, and gives the position of the nearest CR or LF
    // at or before it: for "ab\ncd" and p = 5 the result is 3.
    if (p < 1) return -1;
    for (size_t k = std::min(static_cast<size_t>(p), s.size()); k > 0; --k)
        if (s[k - 1] == kCR || s[k - 1] == kLF) return static_cast<int32_t>(k);
    return -1;
}

std::u16string UnixStringToWindowsStringW(int32_t& changes, std::u16string_view s) {
    return UnixToWindows(changes, s);
}

std::string UnixStringToWindowsString(int32_t& changes, std::string_view s) {
    return UnixToWindows(changes, s);
}

// ---------------------------------------------------------------------------
// Significant characters

int32_t NextOrLastNonSpaceCharPos(int32_t p, std::u16string_view s, bool backwards) {
    const int64_t n = static_cast<int64_t>(s.size());
    if (backwards) {
        // Backwards starts at position p - 1, so the unit at p is not considered; on a trail with
        // its lead before it, the lead's position is returned, so the result starts the character.
        for (int64_t k = std::min<int64_t>(int64_t{p} - 1, n); k >= 1; --k) {
            const char16_t u = s[static_cast<size_t>(k - 1)];
            if (!IsSignificant(u)) continue;
            if (k >= 2 && U16_IS_TRAIL(u) && U16_IS_LEAD(s[static_cast<size_t>(k - 2)])) --k;
            return static_cast<int32_t>(k);
        }
        return -1;
    }
    // Forwards starts at p + 1 (at least 1), so p = 0 searches from the first unit.
    const int64_t start = std::max<int64_t>(int64_t{p} + 1, 1);
    for (int64_t k = start; k <= n; ++k) {
        const char16_t u = s[static_cast<size_t>(k - 1)];
        if (!IsSignificant(u)) continue;
        // The second unit of the pair at p belongs to p's character.
        if (k == start && k >= 2 && U16_IS_TRAIL(u) &&
            U16_IS_LEAD(s[static_cast<size_t>(k - 2)]))
            continue;
        return static_cast<int32_t>(k);
    }
    return -1;
}

char16_t NextOrLastNonSpaceChar(int32_t p, std::u16string_view s, bool backwards) {
    const int32_t at = NextOrLastNonSpaceCharPos(p, s, backwards);
    // For a pair this is its lead unit; a zero unit means nothing was found.
    return at > 0 ? s[static_cast<size_t>(at - 1)] : char16_t(0);
}

bool NextValidCharIsPunctuation(int32_t p, std::u16string_view s) {
    // Starts at p itself, unlike NextOrLastNonSpaceCharPos; the first significant unit decides,
    // and the result is false when none remains.
    for (size_t i = static_cast<size_t>(std::max(p, 1) - 1); i < s.size(); ++i)
        if (IsSignificant(s[i])) return IsPunctuation(CodePointAt(s, i));
    return false;
}

bool LastCharIsNotPunctuation(std::u16string_view s) {
    // Going back from the end, the first letter, number or currency symbol gives true and the
    // first punctuation gives false; spaces, math symbols and other kinds are passed over, so an
    // empty or undecided string gives false.
    constexpr uint32_t kDecidesTrue = U_GC_LU_MASK | U_GC_LL_MASK | U_GC_LT_MASK |
                                      U_GC_N_MASK | U_GC_SC_MASK;
    size_t i = s.size();
    while (i > 0) {
        UChar32 c;
        // U16_PREV steps back over a whole pair and moves i.
        U16_PREV(s.data(), 0, i, c);
        const uint32_t category = CategoryMask(c);
        if (category & kDecidesTrue) return true;
        if (category & U_GC_P_MASK) return false;
    }
    return false;
}

int32_t FirstCharPosAboveSpace(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] > u' ') return Position(i);
    return -1;
}

const char* FirstCharInBufferNotInQuotes(const char* text, char c) {
    // A quote character cannot be the target, because quotes only open and close stretches.
    if (text == nullptr || c == 0 || c == '"' || c == '\'') return nullptr;
    char quote = 0;  // the quote of the open stretch
    for (const char* p = text; *p != 0; ++p) {
        if (quote != 0) {
            // A quote after a backslash does not close the stretch, and only the same kind of
            // quote closes it, so "'" inside "..." is ordinary text.
            if (*p == quote && p[-1] != '\\') quote = 0;  // p is past the opening quote
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == c) {
            return p;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Replacing characters

int32_t Replace1With2In(char16_t c1, char16_t c2, std::u16string& s) {
    return ReplaceUnits(c1, c2, s);
}

int32_t Replace1With2In(char c1, char c2, std::string& s) { return ReplaceUnits(c1, c2, s); }

int32_t Replace2With4In(char16_t c1, char16_t c2, char16_t c3, char16_t c4, std::u16string& s) {
    // The two passes run in order, so units written as c3 can be replaced again: replacing a with
    // b and then b with c turns "ab" into "cc" and returns 3.
    const int32_t first = Replace1With2In(c1, c3, s);
    return first + Replace1With2In(c2, c4, s);
}

TReplacedString ReplaceAnyOfTheseWithChar(std::u16string_view chars, std::u16string_view s,
                                          char16_t c) {
    TReplacedString r{std::u16string(s), 0};
    for (char16_t& u : r.text) {
        if (chars.find(u) == std::u16string_view::npos) continue;
        u = c;
        ++r.count;
        MyYieldProcess();
    }
    return r;
}

std::string AnsiStringReplace(std::string_view s, std::string_view old_pattern,
                              std::string_view new_pattern, TReplaceFlags flags) {
    s = UpToFirstZero(s);
    old_pattern = UpToFirstZero(old_pattern);
    // An empty text or pattern, once cut at a zero, gives the text unchanged.
    if (s.empty() || old_pattern.empty()) return std::string(s);

    const LCID locale = GetUserDefaultLCID();
    // Matching runs on these possibly upper-cased copies, while the output is copied from the
    // original s, so case outside the replaced stretches is kept; the indexes line up because the
    // upper-casing works within the same buffers.
    std::string text(s), sought(old_pattern);  // compared forms
    if (flags.Contains(rfIgnoreCase)) {
        WinUpperCased(locale, text.data());
        WinUpperCased(locale, sought.data());
    }
    UINT page = AnsiCodePageOfLCID(locale);
    // A locale without its own code page falls back to the system code page.
    if (page == CP_ACP) page = GetACP();

    std::string r;
    r.reserve(s.size());
    size_t copied = 0;  // s[0, copied) is in r
    size_t at = 0;      // a character boundary
    // at stops only on character boundaries: a lead byte of a double-byte page moves it by 2, so
    // no match can start on a trail byte.
    while (at + sought.size() <= text.size()) {
        if (text.compare(at, sought.size(), sought) == 0) {
            r.append(s.substr(copied, at - copied));
            r.append(new_pattern);
            at += sought.size();
            copied = at;
            // Without rfReplaceAll only the first match is replaced.
            if (!flags.Contains(rfReplaceAll)) break;
        } else {
            at += OpensTwoByteCharacter(page, static_cast<uint8_t>(text[at])) ? 2 : 1;
        }
    }
    r.append(s.substr(copied));
    // The result is cut at its first zero, which new_pattern may bring in.
    return UpToFirstZero(std::move(r));
}

// ---------------------------------------------------------------------------
// File names and files

std::u16string AcceptableFilename(std::u16string_view s) {
    std::u16string r(s);
    // Angle brackets become parentheses, and zero units and the ASCII units listed in
    // InvalidFilenameChars become underscores; non-ASCII units stay as they are.
    for (char16_t& u : r) {
        if (u == u'>')
            u = u')';
        else if (u == u'<')
            u = u'(';
        else if (u == 0 || (u < 0x80 && InvalidFilenameChars.find(static_cast<char>(u)) !=
                                             std::string_view::npos))
            u = u'_';
    }
    return r;
}

void EnsureFileHasExtension(std::u16string& name, std::u16string_view extension) {
    // Nothing changes when extension is empty or name already has an extension; otherwise a dot is
    // added when needed, so "txt" and ".txt" both turn "name" into "name.txt".
    if (extension.empty() || ExtensionDot(name) != std::u16string_view::npos) return;
    if (extension.front() != u'.') name.push_back(u'.');
    name.append(extension);
}

std::u16string FilenameWithInsertion(std::u16string_view name, std::u16string_view insertion,
                                     bool before_extension) {
    std::u16string r(name);
    const size_t dot = before_extension ? ExtensionDot(name) : std::u16string_view::npos;
    // The insertion goes before the extension's dot when asked for and there is one, otherwise at
    // the end: "a.txt" with "_1" gives "a_1.txt".
    r.insert(dot == std::u16string_view::npos ? r.size() : dot, insertion);
    return r;
}

void AnsiAppendToTextFile(const std::u16string& name, const TStrings& lines) {
    // Opens the file for reading and writing, then seeks to its end so the lines go after what is
    // already there.
    TFileStream file(name, fmOpenReadWrite | fmShareDenyNone);
    file.Seek(0, soEnd);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string line = ConvertedFromWideString(lines[i]);
        file.WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
        // Each line is converted from UTF-16 and followed by CR LF as bytes.
        file.WriteBuffer(Ansicrlf.data(), static_cast<int64_t>(Ansicrlf.size()));
    }
    file.Flush();
}

void UnicodeAppendToTextFile(const std::u16string& name, const TStrings& lines) {
    AddToFileOfChar(name, lines.Text());
}

uint32_t CheckSumOfABufferful(const void* buffer, int32_t byte_count) {
    return My4Checksum(buffer, byte_count);
}

}  // namespace cv
