/*
 * Splits a mask text into a list of masks and matches file names against those masks with
 * wildcards. Matching ignores case and treats "/" and "\" as the same character. BuildAMask fills
 * a TStrings, and WhereInAMask scans it in order, asking MatchesMask about each non-empty mask.
 * MatchesMask compares single characters through SameChar and Folded.
 */
#include "runtime/files/WideMasks.h"

#include <unicode/uchar.h>

#include <string>

namespace cv {

namespace {

bool IsDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t Folded(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // A lone surrogate half is returned as it is, and a fold that would need two units keeps the
    // original, so the result is always one UTF-16 unit.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    return f <= 0xFFFF ? static_cast<char16_t>(f) : c;
}

bool SameChar(char16_t mask, char16_t name) {
    return mask == name || Folded(mask) == Folded(name) || (IsDelimiter(mask) && IsDelimiter(name));
}

}  // namespace

void BuildAMask(TStrings& list, std::u16string_view text) {
    list.Clear();
    size_t first = 0, last = text.size();
    while (first < last && text[first] <= u' ') ++first;
    while (last > first && text[last - 1] <= u' ') --last;
    std::u16string s;
    s.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        if (text[i] == u'\r' && i + 1 < last && text[i + 1] == u'\n') {
            s += u';';
            ++i;
        } else {
            s += text[i];
        }
    }
    size_t start = 0;
    for (size_t semi; (semi = s.find(u';', start)) != std::u16string::npos; start = semi + 1)
        list.Add(s.substr(start, semi - start));
    // A trailing ";" adds no empty piece: "a;;b;" gives "a", "", "b".
    if (start < s.size()) list.Add(s.substr(start));
}

bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
    if (name.empty()) return false;
    while (!mask.empty() && mask.front() == u' ') mask.remove_prefix(1);
    if (mask == u"*.*") return true;
    // One pass with backtracking to the last "*": each "*" only ever grows.
    size_t n = 0, m = 0;
    size_t star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == u'?' || SameChar(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (star != std::u16string_view::npos) {
            // A mismatch after a "*" lets that "*" take one more name character and retries: mask
            // "*b" against "ab" fails at 'a', then resumes at n = 1 and matches.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    return m == mask.size();
}

int32_t WhereInAMask(std::u16string_view name, const TStrings& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        const std::u16string& mask = list[i];
        if (!mask.empty() && MatchesMask(name, mask)) return i;
    }
    return -1;
}

}  // namespace cv
