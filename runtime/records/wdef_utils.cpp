/*
 * Converts settings and search values between their stored forms and readable text, such as
 * collocation spans and their labels, menu tags to match actions, word-list tag treatment,
 * ignore-tag pairs, search-text records with wildcard codes, and line-end and tab markers in
 * settings text. Several conversions come in pairs where one function reads back what the other
 * writes, so a change to one side must be mirrored in the other. The rest are small value helpers
 * for trimming strings, fixing paths, swapping values, scanning boolean arrays and boundary lists,
 * and a network-copy check. The only shared state is a file-level override that lets tests fix
 * that check's answer.
 */
#include "runtime/records/wdef_utils.h"

#include <algorithm>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "platform/win/Network.h"
#include "platform/win/Process.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/search/user_input_wildcard_parsing.h"

namespace cv {

namespace {

constexpr int kCentre = span_Centre;
constexpr int kLastSpan = span_R51;

// Every occurrence of from replaced by to, left to right.
std::u16string ReplacedAll(std::u16string_view s, std::u16string_view from, std::u16string_view to) {
    // An empty pattern would match at every position without advancing p, so the input is returned
    // unchanged instead.
    if (from.empty()) return std::u16string(s);
    std::u16string out;
    out.reserve(s.size());
    size_t p = 0;
    // Matches do not overlap and scanning resumes after each replacement: "aaa" with "aa" replaced
    // by "b" gives "ba".
    for (size_t hit; (hit = s.find(from, p)) != std::u16string_view::npos; p = hit + from.size()) {
        out.append(s.substr(p, hit - p));
        out.append(to);
    }
    out.append(s.substr(p));
    return out;
}

// The readable symbol of a wildcard code, or 0 for another character.
char16_t WildcardSymbolOf(char16_t code) {
    // Only single-character codes are compared, and the first matching converter wins.
    for (const tag_wildcard_converter& c : tag_wildcards_converters)
        if (c.code.size() == 1 && c.code[0] == code) return c.symbol[0];
    return 0;
}

}  // namespace

// ---- spans and sorts ----

Tdouble_colloc_span_type CollocSpan(const Tdouble_smallint_type& horizons) {
    // Both ends are clamped into the span range, so a horizon wider than the centre index gives
    // span 0 rather than a negative value.
    const int left = std::clamp(kCentre - horizons.to_left, 0, kLastSpan);
    const int right = std::clamp(kCentre + horizons.to_right, 0, kLastSpan);
    return {static_cast<TDadezidance_span_type>(left), static_cast<TDadezidance_span_type>(right)};
}

TDadezidance_span_type SortSpanFromSort(dadezidance_sort_type key) {
    return static_cast<TDadezidance_span_type>(span_L05 + static_cast<int>(key));
}

std::u16string DadezidanceSpanStr(TDadezidance_span_type span) {
    const int code = span;
    // Spans below the centre get the left label with their distance from the centre, spans above
    // it get the right label, and the centre itself gets the centre label.
    if (code < kCentre) return GeneralRuntime1Const::CVL.str() + IntToStr(kCentre - code);
    if (code > kCentre && code <= 100) return GeneralRuntime1Const::CVR.str() + IntToStr(code - kCentre);
    return GeneralRuntime1Const::CVCentre.str();
}

void SetConcSortToDefault(treble_sort_type& sort) {
    sort[0] = cs_left1;
    sort[1] = cs_right1;
    sort[2] = cs_right1;
}

// ---- tags ----

Tmatch_action TagToMatchAction(int32_t menu_tag) {
    switch (menu_tag) {
        case 156: return delete_matches;
        case 157: return delete_non_matches;
        case 209: return remove_match_marking;
        default: return match_now;
    }
}

std::u16string WordListTagTreatmentToString(TWordListTagTreatment treatment) {
    using namespace GeneralRuntime2Const;
    std::u16string what;
    switch (treatment) {
        case wltt_tags_as_prefix: what = Format(CVTagsAsAffixToWords, {CVPrefix.str()}); break;
        case wltt_tags_as_suffix: what = Format(CVTagsAsAffixToWords, {CVSuffix.str()}); break;
        case wltt_list_tags_only: what = CVTagsOnlyNoWords; break;
        default: what = CVWordsNoTags; break;
    }
    return Format(CVTagTreatmentIs, {what});
}

// Compares the text with each treatment's formatted label, so only text produced by
// WordListTagTreatmentToString is recognised, and anything else, including the label for words
// without tags, yields wltt_none.
TWordListTagTreatment StringToWordListTagTreatment(std::u16string_view text) {
    for (TWordListTagTreatment t : {wltt_tags_as_prefix, wltt_tags_as_suffix, wltt_list_tags_only})
        if (text == WordListTagTreatmentToString(t)) return t;
    return wltt_none;
}

TIgnore_tag_type StringToIgnoreTag_Type(std::u16string_view text) {
    TIgnore_tag_type result;
    std::u16string work;
    // Asterisks, spaces and control characters are dropped, so "<*>, [*]" becomes "<>,[]".
    for (char16_t c : text)
        if (c != u'*' && c > u' ') work += c;
    int pair = 0;
    size_t from = 0;
    while (from <= work.size()) {
        size_t comma = work.find(u',', from);
        const bool last = comma == std::u16string::npos;
        if (last) comma = work.size();
        const std::u16string_view piece = std::u16string_view(work).substr(from, comma - from);
        if (!piece.empty()) {
            // Each non-empty comma-separated piece gives one pair: its first character is the
            // start (units 0 to 5) and its last character is the end (units 6 to 11), so "<>,[]"
            // fills pair 0 with '<','>' and pair 1 with '[',']'.
            result.units[pair] = piece.front();
            result.units[pair + 6] = piece.back();
            // The index stops at 5, so any pieces after the sixth keep overwriting pair 5, and
            // empty pieces from ",," use up no slot.
            if (!last && pair < 5) ++pair;
        }
        if (last) break;
        from = comma + 1;
    }
    return result;
}

std::u16string IgnoreTag_TypeToString(const TIgnore_tag_type& tags) {
    std::u16string out;
    // Writes the used pairs as start*end joined by commas, which StringToIgnoreTag_Type parses
    // back.
    for (int pair = 0; pair < 6; ++pair) {
        if (!tags.PairUsed(pair)) continue;
        if (!out.empty()) out += u',';
        out += tags.StartOf(pair);
        out += u'*';
        out += tags.EndOf(pair);
    }
    return out;
}

// ---- typefaces ----

Ttypeface_Set ToggledTypeface(TMy_typeface typeface, Ttypeface_Set set) {
    IncludeOrExcludeATypeface(typeface, set, !set.Contains(typeface));
    return set;
}

void IncludeOrExcludeATypeface(TMy_typeface typeface, Ttypeface_Set& set, bool include) {
    if (include)
        set.Include(typeface);
    else
        set.Exclude(typeface);
}

// ---- parts of texts ----

TSelectTextFile_RecW StringToTSelectTextFile_RecW(std::u16string_view text) {
    TSelectTextFile_RecW rec;
    const std::u16string coded = TagWildcardConverted(text);
    if (coded.empty()) return rec;
    std::u16string start, wilds, end;
    bool wildcard = false;
    for (char16_t c : coded) {
        // Characters below space are the wildcard codes from TagWildcardConverted. Literal text
        // before the first code goes to start and all later literal text to end, so with codes
        // marked by ~, "a~b~c" stores start "a", two codes, and end "bc".
        if (c < u' ') {
            wildcard = true;
            wilds += c;
        } else {
            (wildcard ? end : start) += c;
        }
    }
    rec.contains_wildcard = wildcard;
    StringToFixedWide(rec.seekStart, start);
    StringToFixedWide(rec.seek_wilds, wilds);
    StringToFixedWide(rec.seekEnd, end);
    // The length is measured by reading the fixed field back, so it counts what the field holds
    // rather than the input.
    rec.length_of_seek = static_cast<int32_t>(FixedWideToString(rec.seekStart).size());
    return rec;
}

std::u16string TSelectTextFile_RecWToString(const TSelectTextFile_RecW& rec) {
    std::u16string out = FixedWideToString(rec.seekStart);
    // Codes without a known symbol are dropped, and literal text that sat between wildcards comes
    // back after all the symbols.
    for (char16_t c : FixedWideToString(rec.seek_wilds))
        if (const char16_t symbol = WildcardSymbolOf(c)) out += symbol;
    out += FixedWideToString(rec.seekEnd);
    return out;
}

text_select_type SelectWithinTypeFromNumber(int16_t number) {
    // A negative odd number also counts as odd, because -1 % 2 is -1. For example, 15 gives
    // incluir_and, 16 gives incluir_or, 14 gives excluir_or, and 13 gives excluir_and.
    const bool odd = number % 2 != 0;
    if (number > 14) return odd ? incluir_and : incluir_or;
    return odd ? excluir_and : excluir_or;
}

uint8_t SelectAtAllTypeFromNumber(int16_t number) {
    // 14 and above give 3, 13 gives 2, 1, 4, 7 and 10 give 0, and every other number gives 1.
    if (number >= 14) return 3;
    if (number == 13) return 2;
    return number == 1 || number == 4 || number == 7 || number == 10 ? 0 : 1;
}

// ---- line ends and tabs in settings texts ----

std::u16string EncodedCRLFTAB(std::u16string_view readable) {
    std::u16string s(readable);
    constexpr std::pair<char16_t, char16_t> kCodes[] = {{u'*', 29}, {u'?', 28}, {u'#', 27}};
    for (const auto& [symbol, code] : kCodes) {
        // The first and last characters are never converted, and a symbol next to a double quote
        // stays literal, so "a*b" gets code 29 in the middle while "\"*\"" is unchanged.
        for (size_t i = 1; i + 1 < s.size(); ++i)
            if (s[i] == symbol && s[i - 1] != u'"' && s[i + 1] != u'"') s[i] = code;
    }
    s = ReplacedAll(s, GeneralRuntime1Const::CVEnter.str(), u"\r\n");
    return ReplacedAll(s, GeneralRuntime1Const::CVTab.str(), u"\t");
}

std::u16string EncodedCRLFTABToReadableStr(std::u16string_view stored) {
    const std::u16string& enter = GeneralRuntime1Const::CVEnter.str();
    const std::u16string& tab = GeneralRuntime1Const::CVTab.str();
    std::u16string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const char16_t c = stored[i];
        switch (c) {
            case 29: out += u'*'; break;
            case 28: out += u'?'; break;
            case 27: out += u'#'; break;
            case u'\t': out += tab; break;
            // Only a CR followed by LF becomes the enter marker, and a lone CR is copied as it is.
            case u'\r':
                if (i + 1 < stored.size() && stored[i + 1] == u'\n') {
                    out += enter;
                    ++i;
                } else {
                    out += c;
                }
                break;
            default: out += c;
        }
    }
    return out;
}

// ---- strings and names ----

std::u16string CutOutsideQuotes(std::u16string_view s) {
    if (s.empty() || s.front() != u'"' || s.back() != u'"') return std::u16string(s);
    // A lone quote character both starts and ends the string, so it yields an empty string.
    return s.size() < 2 ? std::u16string() : std::u16string(s.substr(1, s.size() - 2));
}

std::u16string ChrClearedFromString(char16_t c, std::u16string_view s) {
    std::u16string out(s);
    std::erase(out, c);
    return out;
}

std::u16string SubStrClearedFromString(std::u16string_view part, std::u16string_view s) {
    std::u16string out(s);
    if (part.empty()) return out;
    while (out.find(part) != std::u16string::npos) out = ReplacedAll(out, part, {});
    return out;
}

std::u16string CorrectedPathname(std::u16string_view path) {
    size_t first = 0, last = path.size();
    while (first < last && path[first] <= u' ') ++first;
    while (last > first && path[last - 1] <= u' ') --last;
    std::u16string s(path.substr(first, last - first));
    // A bare drive like "C:" becomes "C:\", and "C:foo" becomes "C:\foo". Only the colon in the
    // second position is checked.
    if (s.size() == 2 && s[1] == u':') {
        s += u'\\';
    } else if (s.size() > 2 && s[1] == u':' && s[2] != u'\\') {
        s.insert(2, 1, u'\\');
    }
    return s;
}

void StringToTenWidechar(std::u16string_view s, tenwidechar& out) { StringToFixedWide(out, s); }

void StringToThirtyWideChar(std::u16string_view s, thirtywidechar& out) { StringToFixedWide(out, s); }

std::u16string TenWideCharTostring(const tenwidechar& w) { return FixedWideToString(w); }

// ---- language codes ----

TBiDiMode BiDiModeFromLCID(LCID lcid) {
    switch (PrimaryLanguage(lcid) & 0xFFFF) {
        case 0x01:  // Arabic
        case 0x0D:  // Hebrew
        case 0x29:  // Persian
        case 0x63:  // Pashto
            return bdRightToLeft;
        default: return bdLeftToRight;
    }
}

TBiDiMode BiDiModeFromCharset(uint8_t charset) {
    return charset == 177 || charset == 178 ? bdRightToLeft : bdLeftToRight;
}

// ---- values and arrays ----

void ExchangeTwoIntegers(int32_t& a, int32_t& b) { std::swap(a, b); }
void ExchangeTwoStrings(std::u16string& a, std::u16string& b) { a.swap(b); }
void ExchangeTwoTTypeRecs(TTypeRec& a, TTypeRec& b) { std::swap(a, b); }
void ExchangeTwoPointers(void*& a, void*& b) { std::swap(a, b); }

void ExchangeTwoHeadings(int32_t i, int32_t j, std::vector<TGrid_head32>& headings) {
    const auto n = headings.size();
    // Out-of-range indices make the call do nothing, with no error reported.
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= n || static_cast<size_t>(j) >= n) return;
    std::swap(headings[static_cast<size_t>(i)], headings[static_cast<size_t>(j)]);
}

int32_t FirstChosenInArrayOfBoolean(const std::vector<bool>& flags) {
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) return static_cast<int32_t>(i);
    // An array with no set flag gives 0, the same result as when only the first flag is set.
    return 0;
}

int32_t LastChosenInArrayOfBoolean(const std::vector<bool>& flags) {
    // Counting down with i-- > 0 stops at index 0 without the unsigned index wrapping around.
    for (size_t i = flags.size(); i-- > 0;)
        if (flags[i]) return static_cast<int32_t>(i);
    return 0;
}

int32_t CorrectDivision(int64_t value, std::span<const int64_t> boundaries) {
    // Returns the index of the first boundary above the value, so with {10, 20} a value of 9 gives
    // 0, 10 gives 1, and 25 gives -1.
    for (size_t i = 0; i < boundaries.size(); ++i)
        if (boundaries[i] > value) return static_cast<int32_t>(i);
    return -1;
}

std::u16string Type_Mode_Str(TKeyPressMode mode) {
    switch (mode) {
        case typing_in: return GeneralRuntime1Const::CVTypeIn;
        case setting_categories: return GeneralRuntime1Const::CVSet;
        case editing_data: return GeneralRuntime1Const::CVEdit;
    }
    // A mode not listed in the switch gives an empty string.
    return {};
}

namespace {
// When set, this replaces the real network check, and resetting it to nullopt restores that check.
std::optional<bool> network_copy_for_tests;
}  // namespace

bool Network_Copy() {
    if (network_copy_for_tests) return *network_copy_for_tests;
    // Counts as a network copy when running in a remote session or when the program file is on a
    // network share.
    return RemoteSession() || PathIsOnNetworkShare(ProgramFileName());
}

void SetNetworkCopyForTests(std::optional<bool> answer) { network_copy_for_tests = answer; }

void Yikes() {}
void Unfinished() {}
bool testing() { return true; }

}  // namespace cv
