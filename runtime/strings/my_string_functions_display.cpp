/*
 * Builds display strings from UTF-16 views and treats a surrogate pair as one character wherever
 * it cuts, steps through or escapes text. CharacterLength tells whether the unit at an index
 * starts a pair, and the spacing and readable-form routines advance through s by its result.
 * FirstXCharactersOfString makes its own pair check at the cut point. The measuring routines pass
 * the view to the platform's GetTextExtentPoint32W and turn any failure into a zero size. The
 * other routines only build new strings from their arguments, resource strings and the association
 * settings.
 */
#include "runtime/strings/my_string_functions_display.h"

#include <algorithm>
#include <limits>

#include <unicode/utf16.h>

#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/strings/my_string_functions_fields.h"

namespace cv {

namespace {

constexpr char16_t kEllipsis = u'\u2026';
constexpr char16_t kCheckMark = u'\u2713';

// The number of units of the character that starts at s[i].
size_t CharacterLength(std::u16string_view s, size_t i) {
    // A lead counts as 2 only when a trail follows it; a lone lead or a lone trail counts as 1, so
    // stepping by this never runs past the end.
    return U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1]) ? 2 : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Measuring

TSize TextSizeOfString(HDC dc, std::u16string_view s) {
    TSize size;
    // A length that does not fit the platform's 32-bit count gives the zero size without
    // measuring.
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return size;
    // An empty view may carry a null data pointer, so an empty literal is passed in its place.
    if (!GetTextExtentPoint32W(dc, s.empty() ? u"" : s.data(), static_cast<int32_t>(s.size()),
                               &size)) {
        size = TSize{};
    }
    return size;
}

int32_t TextWidthOfWideString(HDC dc, std::u16string_view s) { return TextSizeOfString(dc, s).cx; }

// ---------------------------------------------------------------------------
// Short and decorated forms

std::u16string FirstXCharactersOfString(std::u16string_view s, int32_t n, bool add_ellipsis) {
    // A negative n becomes 0, so the text is then cut to nothing, apart from the optional
    // ellipsis.
    const size_t limit = static_cast<size_t>(std::max(n, 0));
    if (s.size() <= limit) return std::u16string(s);
    size_t cut = limit;
    // Example: n = 3 with a pair at indexes 2 and 3 cuts at 2 and keeps two units, so the pair is
    // not split; s[cut] exists because s is longer than limit.
    if (cut > 0 && U16_IS_LEAD(s[cut - 1]) && U16_IS_TRAIL(s[cut])) --cut;
    std::u16string result(s.substr(0, cut));
    if (add_ellipsis) result += kEllipsis;
    return result;
}

std::u16string InterspersedWithSpaces(std::u16string_view s) {
    std::u16string result;
    result.reserve(s.size() * 2);
    for (size_t i = 0; i < s.size();) {
        const size_t len = CharacterLength(s, i);
        result.append(s.substr(i, len));
        result += u' ';
        i += len;
    }
    return result;
}

std::u16string StringWithACheckMarkAtEnd(std::u16string_view s) {
    std::u16string result(s);
    // The mark is added only when s has none anywhere, so a second call leaves the string
    // unchanged.
    if (s.find(kCheckMark) == std::u16string_view::npos) {
        result += u' ';
        result += kCheckMark;
    }
    return result;
}

std::u16string StringInNCharacterChunks(std::u16string_view s, std::u16string_view prefix,
                                        std::u16string_view break_mark, int32_t n) {
    std::u16string result;
    size_t line_start = 0;
    size_t from = 0;
    // An empty break mark skips the loop, so the whole of s becomes one prefixed line.
    while (!break_mark.empty()) {
        const size_t mark = s.find(break_mark, from);
        if (mark == std::u16string_view::npos) break;
        // The search resumes one unit after the start of the mark, so overlapping marks are each
        // considered.
        from = mark + 1;
        // Marks fewer than n units from the line start are passed over. Example: with n = 5, s =
        // "ab cd efgh" and a space as the mark, the space at index 2 is skipped, the one at index
        // 5 ends the line "ab cd ", and "efgh" starts the next line.
        if (static_cast<int64_t>(mark - line_start) < n) continue;
        result.append(prefix);
        result.append(s.substr(line_start, mark + 1 - line_start));
        result += u"\r\n";
        line_start = mark + 1;
    }
    result.append(prefix);
    result.append(s.substr(line_start));
    return result;
}

// ---------------------------------------------------------------------------
// Readable forms and words

std::u16string CVFormattedWorkStringToReadableString(std::u16string_view s, int32_t limit) {
    std::u16string result;
    result.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t len = CharacterLength(s, i);
        // A pair is compared by its code point, so with limit 128 a tab becomes "{CHR(9)}" while a
        // supplementary character is copied whole.
        const uint32_t code = len == 2 ? U16_GET_SUPPLEMENTARY(s[i], s[i + 1]) : s[i];
        // The 64-bit comparison lets a limit of 0 or below escape nothing.
        if (static_cast<int64_t>(code) < limit) {
            result += u"{CHR(";
            result += IntToStr(code);
            result += u")}";
        } else {
            result.append(s.substr(i, len));
        }
        i += len;
    }
    return result;
}

std::u16string YesorNo(bool b) {
    return LoadResString(b ? GeneralRuntime1Const::CVYes : GeneralRuntime1Const::CVNo);
}

std::u16string RelationshipRequirements(const TConcgramMutualChecks& checks) {
    std::u16string result;
    // Goes through the settings by index, so the items follow the order of TMutualInfoStats;
    // switched-off measures add nothing.
    for (int m = 0; m < kMutualInfoStatsCount; ++m) {
        const TBoolAndSingleSettings& setting = checks.proc_settings[m];
        if (!setting.do_it) continue;
        const std::u16string item =
            Format(u"%s %.3n", {MutualInfoChoices(static_cast<TMutualInfoStats>(m)), setting.threshold});
        result = AddToListWithSeparatorIfNeeded(result, item, u",");
    }
    return result;
}

}  // namespace cv
