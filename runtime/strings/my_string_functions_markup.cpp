/*
 * Handles angle-bracket markup in UTF-16 text: it strips tags up to a length limit, collects only
 * the tags, pulls out the text between marks or between a simple tag pair, and finds opening tags
 * whose closing form never occurs. It also hands each start-mark-to-end-mark stretch to a caller's
 * callback and adds or removes round and angle brackets. FindMark, NextAngleTag and
 * MarkedStretches are the shared scanners. FindMark never finds an empty mark, so an empty mark
 * yields no stretch and no value. Positions passed to callbacks are 1-based.
 */
#include "runtime/strings/my_string_functions_markup.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

namespace {

// One sentinel for "not found" across all the scanners below.
constexpr size_t npos = std::u16string_view::npos;

// Where mark occurs in text from index from on; npos for an empty mark.
size_t FindMark(std::u16string_view text, std::u16string_view mark, size_t from) {
    if (mark.empty()) return npos;
    return text.find(mark, from);
}

// Units with a code of 32 or below are cut from both ends, so control characters go along with
// spaces.
std::u16string_view TrimmedView(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// s with every occurrence of pattern, compared without ASCII letter case,
// replaced by replacement.
std::u16string ReplacedIgnoringAsciiCase(std::u16string_view s, std::u16string_view pattern,
                                         std::u16string_view replacement) {
    std::u16string result;
    result.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // There must be room for the whole pattern before any unit is compared. After a match the
        // scan skips past the pattern, so replacement text is never rescanned: replacing "</P>" in
        // "a</P>b" gives "a" + replacement + "b".
        bool match = s.size() - i >= pattern.size();
        for (size_t k = 0; match && k < pattern.size(); ++k)
            match = AsciiUpper(s[i + k]) == AsciiUpper(pattern[k]);
        if (match) {
            result.append(replacement);
            i += pattern.size();
        } else {
            result.push_back(s[i++]);
        }
    }
    return result;
}

// Turns a 0-based index into the 1-based position that callbacks receive.
int32_t ToPosition(size_t index) { return static_cast<int32_t>(index + 1); }

// The next "<" of text from index from on and the next ">" after it; false
// when either is missing.
bool NextAngleTag(std::u16string_view text, size_t from, size_t& open, size_t& close) {
    // The first '<' opens the tag, so "<a<b>" is read as one tag running from index 0 to index 4.
    open = text.find(u'<', from);
    if (open == npos) return false;
    close = text.find(u'>', open + 1);
    return close != npos;
}

// The stretches from a start mark to the next end mark after it, in order.
class MarkedStretches {
public:
    MarkedStretches(std::u16string_view text, std::u16string_view start_mark,
                    std::u16string_view end_mark)
        : text_(text), start_(start_mark), end_(end_mark) {}

    // The next stretch's index and length; false when there is none.
    bool Next(size_t& at, size_t& length) {
        const size_t p = FindMark(text_, start_, from_);
        if (p == npos) return false;
        // The end mark is looked for only after the whole start mark. In "a[x]b[y]" with marks "["
        // and "]", the first stretch is index 1 with length 3, and the second is index 5 with
        // length 3.
        const size_t q = FindMark(text_, end_, p + start_.size());
        if (q == npos) return false;
        at = p;
        length = q + end_.size() - p;
        // The next search starts after this end mark, so stretches never overlap.
        from_ = q + end_.size();
        return true;
    }

private:
    std::u16string_view text_, start_, end_;
    size_t from_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Removing and keeping markup

std::u16string WithoutMarkup(std::u16string_view s, char16_t open, char16_t close,
                             int32_t longest_tag) {
    // A non-positive limit removes nothing and returns a copy.
    if (longest_tag <= 0) return std::u16string(s);
    const size_t n = s.size();
    const size_t longest = static_cast<size_t>(longest_tag);
    // Output is never longer than input, so one allocation is enough and it is shrunk at the end.
    std::u16string result(n, u'\0');
    size_t out = 0;
    // The next closing character after the last opening one looked at: it
    // stays the answer for every later opening character before it, so each
    // character is searched over once.
    size_t next_close = 0;
    bool close_known = false;
    size_t i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c == open) {
            // The search is repeated only when the cached closing character lies at or before i. A
            // cached npos means no closing character remains, so it is never searched again.
            if (!close_known || (next_close != npos && next_close <= i)) {
                next_close = s.find(close, i + 1);
                close_known = true;
            }
            // With no closing character, the stretch runs to the last unit. An opening character
            // near the end therefore drops the rest of the text when that tail fits the limit.
            const size_t end = next_close == npos ? n - 1 : next_close;
            // Example "a<b>c" with limit 5: the '<' at index 1 closes at index 3, 3 - 1 = 2 <= 5,
            // so the scan resumes at 'c' and the result is "ac". With limit 1, the tag is kept as
            // it stands.
            if (end - i <= longest) {
                i = end + 1;
                continue;
            }
        }
        result[out++] = c;
        ++i;
    }
    result.resize(out);
    return result;
}

std::u16string WithoutMarkup(std::u16string_view s, int32_t longest_tag) {
    return WithoutMarkup(s, u'<', u'>', longest_tag);
}

std::u16string MarkupWithoutText(std::u16string_view s, char16_t open, char16_t close) {
    std::u16string result;
    size_t next_close = npos;
    for (size_t p = s.find(open); p != npos; p = s.find(open, p + 1)) {
        // The cached closing character is reused for every opening character before it. So "<a<b>"
        // gives "<a<b>" followed by "<b>".
        if (next_close == npos || next_close <= p) next_close = s.find(close, p + 1);
        // An opening character with no closing character after it ends the collecting.
        if (next_close == npos) break;
        result.append(s.substr(p, next_close - p + 1));
    }
    return result;
}

std::u16string MarkupWithoutText(std::u16string_view s) { return MarkupWithoutText(s, u'<', u'>'); }

std::u16string MarkupFreeTextFromAFile(const std::u16string& file_name, int32_t longest_tag) {
    TStringList lines;
    lines.LoadFromFile(file_name);
    // The lines are rejoined by TStringList::Text and then stripped of '<'...'>' tags up to
    // longest_tag.
    return WithoutMarkup(lines.Text(), u'<', u'>', longest_tag);
}

std::u16string GetTextFromFile(const std::u16string& file_name) {
    std::error_code ec;
    // A path that is not a regular file, or whose check fails, gives an empty text without loading
    // anything.
    if (!std::filesystem::is_regular_file(ToPath(file_name), ec)) return {};
    TStringList lines;
    lines.LoadFromFile(file_name);
    return lines.Text();
}

std::u16string ExtractMarkupDataFromText(std::u16string_view text, std::u16string_view start_mark,
                                         std::u16string_view end_mark) {
    const size_t p = FindMark(text, start_mark, 0);
    if (p == npos) return {};
    // The end mark is searched for from the start mark's own index. An end mark that begins inside
    // the start mark therefore gives an empty result instead of a later match.
    const size_t q = FindMark(text, end_mark, p);
    const size_t begin = p + start_mark.size();
    if (q == npos || q < begin) return {};
    return std::u16string(text.substr(begin, q - begin));
}

std::u16string ParaDivHeadingEndToCRLF(std::u16string_view s) {
    // The passes run one after another on the previous result; letter case of the tags is ignored.
    std::u16string result = ReplacedIgnoringAsciiCase(s, u"</p>", CRLF);
    result = ReplacedIgnoringAsciiCase(result, u"</div>", CRLF);
    return ReplacedIgnoringAsciiCase(result, u"</head>", CRLF);
}

// ---------------------------------------------------------------------------
// Tags

bool IsAnOffTag(std::u16string_view s) { return s.starts_with(u"</"); }

bool ContainsAPercent(std::u16string_view s) { return s.find(u'%') != npos; }

std::u16string SameTagButSwitchedOff(std::u16string_view tag) {
    if (tag.empty()) return {};
    std::u16string result(tag);
    // "<b>" becomes "</b>", and "b>" becomes "/b>".
    result.insert(tag.front() == u'<' ? 1 : 0, 1, u'/');
    return result;
}

std::u16string TagOnNumbered(std::u16string_view tag, int32_t n) {
    std::u16string result(tag);
    if (!tag.ends_with(u'>')) return result;
    // "<b>" numbered 3 becomes <b "3">; a tag not ending in '>' is returned unchanged.
    result.insert(result.size() - 1, u" \"" + IntToStr(n) + u"\"");
    return result;
}

std::u16string SimpleTagValue(std::u16string_view tag_name, std::u16string_view text,
                              bool& found) {
    found = false;
    const std::u16string on = u"<" + std::u16string(tag_name) + u">";
    const std::u16string off = u"</" + std::u16string(tag_name) + u">";
    const size_t p = text.find(on);
    if (p == npos) return {};
    const size_t begin = p + on.size();
    // Only the first opening tag counts; its value runs to the first closing tag after it, and
    // found stays False unless both exist.
    const size_t q = text.find(off, begin);
    if (q == npos) return {};
    found = true;
    return std::u16string(text.substr(begin, q - begin));
}

std::u16string TrimmedSimpleTagValue(std::u16string_view tag_name, std::u16string_view text,
                                     bool& found) {
    return std::u16string(TrimmedView(SimpleTagValue(tag_name, text, found)));
}

std::u16string OpenWithoutCloseTagInText(std::u16string_view text, bool skip_percent_tags,
                                         bool uppercase_only, int32_t context_length,
                                         const T2StringsAndIntegerBoolFunct& judge) {
    // Whether a tag's closing form occurs in the text, for tags met before:
    // the same opening tag is usually met many times.
    std::unordered_map<std::u16string_view, bool> closed;
    size_t p = 0, q = 0;
    for (size_t from = 0; NextAngleTag(text, from, p, q); from = q + 1) {
        const std::u16string_view tag = text.substr(p, q - p + 1);
        if (IsAnOffTag(tag)) continue;
        // Only the text between the brackets is tested, and it passes when it holds no lower-case
        // letter.
        if (uppercase_only && !IsAllUppercase(tag.substr(1, tag.size() - 2))) continue;
        if (skip_percent_tags && ContainsAPercent(tag)) continue;
        auto known = closed.find(tag);
        if (known == closed.end())
            known = closed.emplace(tag, text.find(SameTagButSwitchedOff(tag)) != npos).first;
        if (known->second) continue;
        // Without a judge, the first unclosed opening tag is the answer.
        if (!judge) return std::u16string(tag);
        T2StringsAndIntegerRec rec;
        rec.int_ = ToPosition(p);
        rec.s1 = std::u16string(tag);
        rec.s2 = PrecedingContext(text, context_length, rec.int_);
        if (judge(rec)) return rec.s1;
    }
    return {};
}

std::u16string PrecedingContext(std::u16string_view text, int32_t length, int32_t position) {
    if (length <= 0) return {};
    // The context ends just before the 1-based position. For "hello world" with length 3 and
    // position 7, end is 6 and begin is 3, giving "lo ".
    const int64_t end = std::clamp<int64_t>(int64_t{position} - 1, 0,
                                            static_cast<int64_t>(text.size()));
    const int64_t begin = std::max<int64_t>(0, end - length);
    return std::u16string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

int32_t FindAndStudyStringInText(std::u16string_view text, std::u16string_view start_mark,
                                 std::u16string_view end_mark,
                                 TObjectLessStringAndIntTestBoolMaxFunct study, int32_t limit) {
    if (!study) return 0;
    MarkedStretches stretches(text, start_mark, end_mark);
    int32_t handed = 0;
    size_t at = 0, length = 0;
    while (stretches.Next(at, length)) {
        TStringAndIntegerRec rec;
        rec.s = std::u16string(text.substr(at, length));
        // Stretches are numbered from 1. The count returned includes the stretch whose study
        // stopped the loop.
        rec.i = ++handed;
        if (study(rec, limit)) break;
    }
    return handed;
}

int32_t FindAndStudyStringInText(std::u16string_view text, std::u16string_view start_mark,
                                 std::u16string_view end_mark,
                                 const TContextAndStringAtAndQuitFunct& study,
                                 int32_t context_length) {
    if (!study) return 0;
    MarkedStretches stretches(text, start_mark, end_mark);
    size_t at = 0, length = 0;
    while (stretches.Next(at, length)) {
        const int32_t position = ToPosition(at);
        // Position 1 of a 200-unit text gives 0 percent. An empty text yields no stretch, so the
        // division never sees zero.
        const auto percent = static_cast<int32_t>(int64_t{position} * 100 /
                                                  static_cast<int64_t>(text.size()));
        if (study(PrecedingContext(text, context_length, position),
                  std::u16string(text.substr(at, length)), percent, position))
            break;
    }
    // The answer is 0 whether or not the study stopped the loop.
    return 0;
}

int32_t NumberOfTagsWithinChunk(std::u16string_view text, int32_t limit) {
    int32_t count = 0;
    size_t p = 0, q = 0;
    for (size_t from = 0; NextAngleTag(text, from, p, q); from = q + 1)
        if (++count > limit) break;
    return count;
}

int32_t NumberOfTagsWithinChunk(std::u16string_view text) {
    return NumberOfTagsWithinChunk(text, std::numeric_limits<int32_t>::max());
}

// ---------------------------------------------------------------------------
// Brackets

namespace {

std::u16string Enclosed(std::u16string_view s, char16_t open, char16_t close) {
    std::u16string result;
    result.reserve(s.size() + 2);
    // Each bracket is added only when missing: "a" becomes "(a)", "(a" becomes "(a)", and ""
    // becomes "()".
    if (!s.starts_with(open)) result.push_back(open);
    result.append(s);
    if (!s.ends_with(close)) result.push_back(close);
    return result;
}

}  // namespace

std::u16string Bracketed(std::u16string_view s) { return Enclosed(s, u'(', u')'); }

std::u16string Angle_Bracketed(std::u16string_view s) { return Enclosed(s, u'<', u'>'); }

bool IsAngleBracketed(std::u16string_view s) {
    return s.starts_with(u'<') && s.ends_with(u'>');
}

std::u16string UNAngle_Bracketed(std::u16string_view s) {
    // Each side is stripped on its own: "<a" gives "a", and "<" gives "".
    if (s.starts_with(u'<')) s.remove_prefix(1);
    if (s.ends_with(u'>')) s.remove_suffix(1);
    return std::u16string(s);
}

}  // namespace cv
