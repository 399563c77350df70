/*
 * Turns the keep, exclude and translation lists and the text settings into the handler's prepared
 * tables, and holds the wildcard-section matcher that the buffer passes share.
 * UpdateTagListsFromSettings is the usual entry point. It reloads the markers and text-part rules
 * every time, but reloads a tag kind only when that kind is flagged modified. Each Load method
 * first clears, then reads the list's temp file, then runs PrepareTags. PrepareTags runs
 * PrepareTag on every record; PrepareTag splits the tag into compare strings and files its index
 * under either ArrayOfNoWildcards or ArrayOfHasWildcards. The Kwicker handler rewrites the keep
 * brackets only after the keep tags have been prepared.
 */
#include "corpus/input/TagHandlingGeneral.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/user_input_wildcard_parsing.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

constexpr char16_t kDigitWildcard = 27;  // "#"
constexpr char16_t kStarWildcard = 29;   // "*"

std::string Ansi(std::u16string_view text) { return StringToAnsi(text, CP_ACP); }

// The 8-bit form of a text that is matched in 8-bit buffers: false, with out
// empty, when the default code page cannot hold it exactly (a '?' in its
// place would match a real '?').
bool ExactAnsi(std::u16string_view text, std::string& out) {
    std::optional<std::string> bytes = StringToAnsiExactly(text, CP_ACP);
    if (!bytes) {
        out.clear();
        return false;
    }
    out = std::move(*bytes);
    return true;
}

// 1-based position of sub in s searching from the 1-based position from; 0 when absent.
size_t PosFrom(std::u16string_view sub, std::u16string_view s, size_t from) {
    // A start of 2 skips the tag's first character. Example: PosFrom(u"</", u"<b></b>", 2) finds
    // index 3 and answers 4; a start past the end answers 0.
    if (from < 1 || from > s.size()) return 0;
    const size_t at = s.find(sub, from - 1);
    return at == std::u16string_view::npos ? 0 : at + 1;
}

// The zero-terminated text of a fixed array of n units inside a packed
// record (copied out: the array need not be aligned).
std::u16string FixedText(const void* units, size_t n) {
    // All n units are copied, including any after a zero; the text is then cut at the first zero,
    // or kept whole when it has no zero.
    std::u16string text(n, u'\0');
    std::memcpy(text.data(), units, n * sizeof(char16_t));
    text.resize(std::min(text.find(u'\0'), n));
    return text;
}

// The 8-bit form of a fixed UTF-16 text, cut to 80 bytes, zero-terminated;
// false, leaving it empty, when the default code page cannot hold it exactly.
bool FixedAnsi(const void* from, eightychar& to) {
    std::string bytes;
    // A multibyte code page can turn 80 units into more than 80 bytes, so the bytes are cut to 80
    // while the held result still stands. On failure the bytes are empty, so the target ends all
    // zeros.
    const bool held = ExactAnsi(FixedText(from, 80), bytes);
    const size_t n = std::min<size_t>(bytes.size(), 80);
    std::memset(to, 0, sizeof to);
    std::memcpy(to, bytes.data(), n);
    return held;
}

void AddUnique(std::u16string& set, char16_t c) {
    if (set.find(c) == std::u16string::npos) set += c;
}

// Codes 27 to 31 all count as wildcards here, although SectionMatches gives special meaning only
// to 27 to 30.
bool IsTagWildcardCode(char16_t c) { return c >= kDigitWildcard && c <= 31; }

template <class CharT>
bool SectionMatches(const CharT* buffer, int32_t length, int32_t q, std::u16string_view section) {
    for (char16_t c : section) {
        // The bounds are checked before each read, so a section that is longer than the remaining
        // buffer fails instead of reading past length.
        if (q < 0 || q >= length) return false;
        const auto ch = static_cast<char16_t>(buffer[q]);
        if (c == kDigitWildcard) {
            if (ch < u'0' || ch > u'9') return false;
            while (q < length && buffer[q] >= CharT('0') && buffer[q] <= CharT('9')) ++q;
            continue;
        }
        if (c == 28 || c == kStarWildcard || c == 30) {
            ++q;
            continue;
        }
        // In 8-bit buffers only the low byte is compared, which matches wildcard_section_bytes,
        // where every unit is already cut to its byte.
        if (sizeof(CharT) == 1 ? (ch != (c & 0xFF)) : (ch != c)) return false;
        ++q;
    }
    return true;
}

}  // namespace

bool TagWildcardSectionMatches(const uint8_t* buffer, int32_t length, int32_t q,
                               std::u16string_view section) {
    return SectionMatches(buffer, length, q, section);
}
bool TagWildcardSectionMatches(const char16_t* buffer, int32_t length, int32_t q,
                               std::u16string_view section) {
    return SectionMatches(buffer, length, q, section);
}

// ---- TTextTagHandler ----

TTextTagHandler::TTextTagHandler(LCID locale, uint16_t codepage)
    : TTagsToKeepList(locale, codepage),
      FExcludeTagList(std::make_unique<TTagsToDeleteList>(locale, codepage)) {
    // The bracket pairs of tags to ignore come from the settings at construction. Both tables are
    // then reset, which gives the exclude side its "<" and ">" starters and enders.
    textsett_rec32 settings;
    GetTextSettings(settings);
    fUnwantedTags = settings.ignore_tags;
    ResetTagTables(ttho_keep);
    ResetTagTables(ttho_exclude);
}

TTextTagHandler::~TTextTagHandler() = default;

// Only keep tags set HasMediaTags and HasSectionTags (see PrepareTag), so only the keep reset
// clears them. The exclude side always keeps "<" and ">" as fallbacks, while the keep side starts
// empty.
void TTextTagHandler::ResetTagTables(TTagHandleOperation op) {
    ArrayOfNoWildcards[op].clear();
    ArrayOfHasWildcards[op].clear();
    if (op == ttho_keep) {
        ArrayOfTagfileTags.clear();
        ftag_starter_chars[op].clear();
        ftag_ender_chars[op].clear();
        HasMediaTags = false;
        HasSectionTags = false;
    } else {
        ArrayOfTagFileExcludeTags.clear();
        ftag_starter_chars[op] = u"<";
        ftag_ender_chars[op] = u">";
    }
}

void TTextTagHandler::ClearKeepTags() {
    // Clear() empties the handler itself, because the handler is the keep list.
    Clear();
    ResetTagTables(ttho_keep);
}

void TTextTagHandler::ClearExcludeTags() {
    FExcludeTagList->Clear();
    ResetTagTables(ttho_exclude);
}

void TTextTagHandler::ClearTranslationTags(TTagsToTranslateList& translations) {
    translations.Clear();
    ArrayOfTranslationTagfileTags.clear();
}

void TTextTagHandler::ClearTextSelectingWithin() {
    HandlingOnlyPartsOfText = false;
    ftext_select_within_contextsW = {};
    ftext_select_within_contextsA = {};
}

void TTextTagHandler::ClearArrayOfTagsPresent() {
    // The counters are not owned; when the reader has set no pointer, nothing happens.
    if (ArrayOfTextMarkersFoundPtr) *ArrayOfTextMarkersFoundPtr = TTagsFoundArray{};
}

void TTextTagHandler::ClearBeforeMulti_fileProcessing() { fparts_of_text_counts = {}; }

void TTextTagHandler::LoadCurrentTextMarkers() {
    // Clearing first means rules from an earlier load cannot survive once text-part handling is
    // switched off in the settings.
    ClearTextSelectingWithin();
    textsett_rec32 settings;
    GetTextSettings(settings);
    fUnwantedTags = settings.ignore_tags;
    HandlingOnlyPartsOfText = GetTextSelectingWithin();
    if (HandlingOnlyPartsOfText) {
        for (uint16_t rule = 1; rule <= 28; ++rule) {
            TSelectTextFile_RecW& w = ftext_select_within_contextsW[rule - 1u];
            GetTextSelectWithinContext(rule, w);
            // A rule whose start text is empty is skipped, and its 8-bit record stays zeroed from
            // the clearing above.
            if (FixedText(&w.seekStart, 1).empty()) continue;
            TSelectTextFile_RecA& a = ftext_select_within_contextsA[rule - 1u];
            // The bitwise & is used instead of && so that all three conversions run and fill their
            // fields even when an earlier one fails.
            const bool held = FixedAnsi(&w.seekStart, a.seekStart) &
                              FixedAnsi(&w.seek_wilds, a.seek_wilds) &
                              FixedAnsi(&w.seekEnd, a.seekEnd);
            // A rule the code page cannot hold is never found in 8-bit text.
            if (!held) std::memset(a.seekStart, 0, sizeof a.seekStart);
            a.length_of_seek = w.length_of_seek;
            a.ato_necessario = w.ato_necessario;
            a.contains_wildcard = w.contains_wildcard;
        }
    }
    ArrayOfTextMarkers.Clear();
    for (int32_t m = kFirstTextSegment; m <= kLastTextSegment; ++m) {
        // The process yields between markers but not before the first one.
        if (m > kFirstTextSegment) MyYieldProcess();
        const text_segment_rec seg = settings.standard_markers.Get(m);
        TextMarkerTagrec& marker = ArrayOfTextMarkers[m];
        marker.auto_process = seg.auto_process;
        const std::u16string text = FixedText(&seg.marker, sizeof seg.marker / sizeof(char16_t));
        if (text.empty()) continue;
        marker.tag = TagWildcardConverted(text);
        if (marker.tag == u"auto") marker.auto_process = true;
        // The first and last wildcard codes are located. Example: if the conversion turns "<h#>"
        // into '<','h',27,'>', then first and last are 2, the wildcard position is 3, the
        // comparison length is 2, tag_wildcards holds code 27, and tag_end is ">".
        size_t first = std::u16string::npos, last = std::u16string::npos;
        for (size_t k = 0; k < marker.tag.size(); ++k) {
            if (!IsTagWildcardCode(marker.tag[k])) continue;
            if (first == std::u16string::npos) first = k;
            last = k;
        }
        if (first == std::u16string::npos) {
            marker.tag_comparison_length = static_cast<int32_t>(marker.tag.size());
        } else {
            marker.tag_wildcard_pos = static_cast<int32_t>(first) + 1;
            marker.tag_comparison_length = static_cast<int32_t>(first);
            marker.tag_wildcards = marker.tag.substr(first, last - first + 1);
            marker.tag_end = marker.tag.substr(last + 1);
        }
    }
}

void TTextTagHandler::PrepareTag(TextTagRec& r, TTagHandleOperation op, int32_t index) {
    r.copy_of_tag = r.FromSwapFile.tag;
    // An empty tag is returned before its index is filed, so no buffer pass ever searches for it.
    if (r.copy_of_tag.empty()) return;
    // The ender is taken from the unconverted tag, as are the starter and ender sets below.
    r.switch_off_wchar = r.copy_of_tag.back();
    const bool exclude = op == ttho_exclude;
    if (exclude) {
        // The offset p is 1-based and points at '>', so erasing at index p removes the '*'.
        // Example: "<b>*</b>" gives p 3, which leaves "<b></b>".
        if (const size_t p = PosFrom(u">*</", r.copy_of_tag, 2)) {
            r.delete_all_middle = true;
            r.copy_of_tag.erase(p, 1);
        } else if (PosFrom(u"></", r.copy_of_tag, 2)) {
            r.delete_all_middle = true;
        }
    }
    // The opening part's length: the whole tag, or up to its closing part.
    auto opening_length = [&](const std::u16string& tag) {
        // For an exclude tag, the opening part ends before its "</". Example: "<b></b>" has p 4,
        // so the opening length is 3, which is "<b>".
        if (exclude)
            if (const size_t p = PosFrom(u"</", tag, 2)) return p - 1;
        return tag.size();
    };
    size_t len = opening_length(r.copy_of_tag);
    if (exclude && len < r.copy_of_tag.size()) {
        r.compare_string_restW = r.copy_of_tag.substr(len);
        r.held_in_ansi &= ExactAnsi(r.compare_string_restW, r.compare_string_restA);
    }
    const size_t space = r.copy_of_tag.find(u' ');
    // The parameters leave out the opening part's last character. Example: "<a href>" has a space
    // at 2 and a length of 8, which gives "href".
    if (space != std::u16string::npos && space + 1 < len) {
        r.parameters_stringW = r.copy_of_tag.substr(space + 1, len - space - 2);
        r.parameters_stringA = Ansi(r.parameters_stringW);
    }
    AddUnique(ftag_ender_chars[op], r.switch_off_wchar);
    AddUnique(ftag_starter_chars[op], r.copy_of_tag.front());
    if (op == ttho_keep) {
        r.is_section_tag = r.FromSwapFile.description == u"section";
        if (r.FromSwapFile.isMediaTag) HasMediaTags = true;
        if (r.is_section_tag) HasSectionTags = true;
    }
    r.copy_of_tag = TagWildcardConverted(r.copy_of_tag);
    // Quotes taken off a literal wildcard shorten the tag: measure again.
    len = std::min(opening_length(r.copy_of_tag), r.copy_of_tag.size());
    // Codes below 32 are wildcard codes. The last character of the opening part is never scanned,
    // because it is the ender.
    for (size_t k = 0; k + 1 < len; ++k) {
        if (r.copy_of_tag[k] >= 32) continue;
        r.compare_stringW = r.copy_of_tag.substr(0, k);
        r.tag_comparison_length = static_cast<int32_t>(k);
        r.has_tag_wildcards = true;
        // Example: "<img*>" has k 4 and a length of 6, with one character after the '*', so the
        // tag becomes the plain prefix "<img". By contrast, "<h#>" takes the wildcard path with
        // the section of code 27 and a prefix of "<h".
        if (!(r.copy_of_tag[k] == kStarWildcard && len - (k + 1) == 1)) {
            r.held_in_ansi &= ExactAnsi(r.compare_stringW, r.compare_stringA);
            r.wildcard_widestring_section = r.copy_of_tag.substr(k, len - 1 - k);
            std::string section;
            r.held_in_ansi &= ExactAnsi(r.wildcard_widestring_section, section);
            r.wildcard_section_bytes.assign(section.begin(), section.end());
            // Each unit is cut to its low byte, so that the 8-bit comparison in SectionMatches
            // meets the same values; codes below 32 are unchanged by this.
            for (char16_t& c : r.wildcard_section_bytes) c &= 0xFF;
            // The early return keeps a wildcard tag out of ArrayOfNoWildcards, so each index sits
            // in exactly one of the two arrays.
            ArrayOfHasWildcards[op].push_back(index);
            return;
        }
        // A "*" just before the last character: a plain prefix.
        r.has_tag_wildcards = false;
        r.copy_of_tag.resize(k);
        len = k;
        break;
    }
    // Without wildcards, the whole opening part is compared. For an exclude tag, the closing part
    // is compared separately through compare_string_restW.
    r.compare_stringW = r.copy_of_tag.substr(0, len);
    r.tag_comparison_length = static_cast<int32_t>(r.compare_stringW.size());
    r.held_in_ansi &= ExactAnsi(r.compare_stringW, r.compare_stringA);
    ArrayOfNoWildcards[op].push_back(index);
}

void TTextTagHandler::PrepareTags(TTagHandleOperation op) {
    const bool keep = op == ttho_keep;
    // The keep list is the handler itself; the exclude list is the owned one.
    TBaseSwapList& list = keep ? static_cast<TBaseSwapList&>(*this) : *FExcludeTagList;
    TextTagArray& table = keep ? ArrayOfTagfileTags : ArrayOfTagFileExcludeTags;
    int32_t n = list.Count();
    if (keep && n > MaxKeepTags) {
        // The list refuses more itself; never let a kind value wrap.
        if (keeping_log)
            AddToLogFile(Format(u"keep tags after %d not used", {static_cast<int64_t>(MaxKeepTags)}));
        n = MaxKeepTags;
    }
    // Assigning fresh records resets held_in_ansi to true and delete_all_middle to false, so
    // nothing carries over from an earlier preparation.
    table.assign(static_cast<size_t>(n), TextTagRec{});
    ArrayOfNoWildcards[op].clear();
    ArrayOfHasWildcards[op].clear();
    // Reserving n lets neither index array reallocate during the loop; the shrinks afterwards
    // return the unused room.
    ArrayOfNoWildcards[op].reserve(static_cast<size_t>(n));
    ArrayOfHasWildcards[op].reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Only the keep pass yields between tags.
        if (keep && i > 0) MyYieldProcess();
        TextTagRec& r = table[static_cast<size_t>(i)];
        r.FromSwapFile = keep ? GetTagRec(i) : FExcludeTagList->GetTagRec(i);
        PrepareTag(r, op, i);
    }
    ArrayOfNoWildcards[op].shrink_to_fit();
    ArrayOfHasWildcards[op].shrink_to_fit();
}

void TTextTagHandler::LoadFromSwapFile() {
    // The order matters: clearing drops the old records and tables, and preparing must come after
    // loading because PrepareTags reads the loaded list.
    ClearKeepTags();
    LoadFromTempFile();
    PrepareTags(ttho_keep);
}

void TTextTagHandler::LoadExcludeTagListFromSwapFile() {
    ClearExcludeTags();
    FExcludeTagList->LoadFromTempFile();
    PrepareTags(ttho_exclude);
}

void TTextTagHandler::LoadTranslationTagsFromSwapFile(TTagsToTranslateList& translations) {
    ClearTranslationTags(translations);
    translations.LoadFromTempFile();
    const int32_t n = translations.Count();
    ArrayOfTranslationTagfileTags.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // The process yields between translation pairs but not before the first one.
        if (i > 0) MyYieldProcess();
        ArrayOfTranslationTagfileTags.push_back(translations.GetTranslateRec(i));
    }
}

// ---- TKwickerTextTagHandler ----

void TKwickerTextTagHandler::ConvertToTag_on_in_sw_symbols() {
    // These replace the collected starters and enders entirely, so the prepared keep tags are
    // searched only by the marked bracket codes.
    ftag_starter_chars[ttho_keep] = std::u16string(1, char16_t{25});
    ftag_ender_chars[ttho_keep] = std::u16string(1, char16_t{24});
    for (TextTagRec& r : ArrayOfTagfileTags) {
        if (!r.compare_stringW.empty()) {
            // The first unit is replaced whatever it is; the last unit is replaced only when it is
            // '>'.
            r.compare_stringW.front() = 25;
            if (r.compare_stringW.back() == u'>') r.compare_stringW.back() = 24;
            // The 8-bit form is rebuilt from the changed string. Because the results are combined
            // with &=, a conversion that failed earlier still marks the record as not held.
            r.held_in_ansi &= ExactAnsi(r.compare_stringW, r.compare_stringA);
        }
        r.switch_off_wchar = 24;
    }
}

// ---- refreshing from the settings ----

void UpdateTagListsFromSettings(TTextTagHandler* handler, TTagsToTranslateList* translations) {
    const std::u16string log_name = GetTheLogFilename();
    SetLogFilename(log_name);
    // The log stays on only when logging is enabled, the name is not empty, and the file exists.
    keeping_log = GetLogging() && !log_name.empty() && DriveAndFileExist(log_name);
    if (handler) {
        // Markers, bracket pairs and rules are reloaded on every refresh, regardless of the
        // modified flags.
        handler->LoadCurrentTextMarkers();
        if (GetTagsExcludeModified()) {
            if (GetTagsExcludeWanted())
                handler->LoadExcludeTagListFromSwapFile();
            else
                handler->ClearExcludeTags();
        }
        if (GetTagModified()) {
            if (GetTagsWanted())
                handler->LoadFromSwapFile();
            else
                handler->ClearKeepTags();
            // This also runs after ClearKeepTags; the table is then empty, and only the starter
            // and ender sets become 25 and 24.
            if (auto* kwicker = dynamic_cast<TKwickerTextTagHandler*>(handler))
                kwicker->ConvertToTag_on_in_sw_symbols();
        }
    }
    if (GetTagTranslateModified() && translations) {
        const bool wanted = GetTagsTranslateWanted();
        if (handler && wanted) {
            handler->LoadTranslationTagsFromSwapFile(*translations);
        } else if (handler) {
            handler->ClearTranslationTags(*translations);
        } else {
            // Without a handler, the list is reloaded but no translation table is built.
            translations->Clear();
            if (wanted) translations->LoadFromTempFile();
        }
    }
}

}  // namespace cv
