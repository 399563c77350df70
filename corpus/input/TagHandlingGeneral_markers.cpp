#include "corpus/input/TagHandlingGeneral_markers.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "platform/vcl/StoredFields.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/search_engines.h"
#include "runtime/strings/bare_assemb.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {

namespace {

constexpr char16_t kDigitCode = 27;   // "#"
constexpr char16_t kLetterCode = 30;  // "^"

constexpr uint16_t kClassLower = 0x0002;
constexpr uint16_t kClassDigit = 0x0004;
constexpr uint16_t kClassLetter = 0x0100;

bool Taken(uint16_t kind) { return (kind & kKindTaken) != 0; }
bool IsDigitKind(uint16_t kind) { return !Taken(kind) && (kind & kClassDigit) != 0; }
bool IsLetterKind(uint16_t kind) { return !Taken(kind) && (kind & kClassLetter) != 0; }

// ---- searching a counted buffer ----

const uint8_t* Locate(const uint8_t* text, const std::string& sub, int32_t count) {
    return FastStrPos(text, reinterpret_cast<const uint8_t*>(sub.c_str()), count);
}
const char16_t* Locate(const char16_t* text, const std::u16string& sub, int32_t count) {
    return FastStrPosW(text, sub.c_str(), count);
}

template <class CharT>
using TextOf = std::conditional_t<sizeof(CharT) == 1, std::string, std::u16string>;

// The first occurrence of sub at or after from, or -1.
template <class CharT>
int32_t OffsetOf(const CharT* buffer, int32_t length, const TextOf<CharT>& sub, int32_t from) {
    if (from < 0) from = 0;
    if (from >= length || sub.empty()) return -1;
    const CharT* at = Locate(buffer + from, sub, length - from);
    return at ? static_cast<int32_t>(at - buffer) : -1;
}

// The first occurrence of a text at or after a position, remembering the
// last answer so that a rising series of positions costs one pass over the
// buffer.
template <class CharT>
class NextOccurrence {
public:
    NextOccurrence(const CharT* buffer, int32_t length, TextOf<CharT> sub)
        : buffer_(buffer), length_(length), sub_(std::move(sub)) {}

    int32_t From(int32_t from) {
        if (from < 0) from = 0;
        if (searched_ >= 0 && from >= searched_ && (found_ < 0 || from <= found_)) return found_;
        searched_ = from;
        found_ = OffsetOf(buffer_, length_, sub_, from);
        return found_;
    }

private:
    const CharT* buffer_;
    int32_t length_;
    TextOf<CharT> sub_;
    int32_t searched_ = -1;  // found_ is the first occurrence at or after it
    int32_t found_ = -1;
};

// ---- markers ----

void RecordMarker(uint16_t* kinds, int32_t at, int32_t n, int32_t m, TTagsFoundArray* found) {
    if (found) found->Set(m, (*found)[m] + 1);
    kinds[at] = static_cast<uint16_t>(kKindMarkerFirst + m);
    std::fill(kinds + at + 1, kinds + at + n, kKindMarkerFirst);
}

template <class CharT>
struct MarkerTexts {
    TextOf<CharT> tag, head, end;
    std::u16string wilds;  // compared by the wildcard matcher (low bytes in 8-bit buffers)
    bool held = true;      // the buffer's code page holds the marker exactly
};

MarkerTexts<char16_t> TextsOf(const TextMarkerTagrec& m, char16_t*) {
    return {m.tag, m.tag.substr(0, static_cast<size_t>(m.tag_comparison_length)), m.tag_end,
            m.tag_wildcards};
}

MarkerTexts<uint8_t> TextsOf(const TextMarkerTagrec& m, uint8_t*) {
    MarkerTexts<uint8_t> t;
    // A '?' standing for a character the page lacks would match a real '?'.
    const auto exact = [&t](std::u16string_view text) {
        std::optional<std::string> bytes = StringToAnsiExactly(text, CP_ACP);
        if (!bytes) t.held = false;
        return bytes.value_or(std::string());
    };
    t.tag = exact(m.tag);
    t.head = exact(std::u16string_view(m.tag).substr(0, static_cast<size_t>(m.tag_comparison_length)));
    t.end = exact(m.tag_end);
    for (char b : exact(m.tag_wildcards)) t.wilds += static_cast<char16_t>(static_cast<uint8_t>(b));
    return t;
}

// Marks marker m in units [from, length) of the buffer, and in the look
// units after them (loaded after a chunk's cut: the next chunk's first),
// where an occurrence begun before length may end; an occurrence begun
// after length is marked but not counted. Answers how many units after
// length belong to an occurrence begun before it: the last one found, or
// else the one whose rest runs to from.
template <class CharT>
int32_t MarkOneMarker(const CharT* buffer, uint16_t* kinds, int32_t length, int32_t look, int32_t from,
                      int32_t m, const TextMarkerTagrec& marker, TTagsFoundArray* found) {
    int32_t rest = std::max(0, from - length);
    const MarkerTexts<CharT> t = TextsOf(marker, static_cast<CharT*>(nullptr));
    if (!t.held) return rest;
    const int32_t end = length + look;
    auto record = [&](int32_t p, int32_t n) {
        RecordMarker(kinds, p, n, m, p < length ? found : nullptr);
        if (p < length) rest = std::max(0, p + n - length);
    };
    if (marker.tag_wildcard_pos == 0) {
        const auto n = static_cast<int32_t>(t.tag.size());
        for (int32_t p = OffsetOf(buffer, end, t.tag, from); p >= 0; p = OffsetOf(buffer, end, t.tag, p + n))
            record(p, n);
        return rest;
    }
    const auto head = static_cast<int32_t>(t.head.size());
    NextOccurrence<CharT> ends(buffer, end, t.end);
    int32_t p = OffsetOf(buffer, end, t.head, from);
    while (p >= 0) {
        const int32_t e = ends.From(p + head);
        if (e < 0) break;  // no later occurrence can end either
        if (!TagWildcardSectionMatches(buffer, end, p + head, t.wilds)) {
            p = OffsetOf(buffer, end, t.head, p + 1);
            continue;
        }
        record(p, e - p + 1);
        p = OffsetOf(buffer, end, t.head, e + 1);
    }
    return rest;
}

// ---- automatic sentence ends ----

enum class EndMark { none, full_stop, other };

EndMark EndMarkOf(char16_t c, bool eight_bit) {
    if (eight_bit) {
        if (c == u'.') return EndMark::full_stop;
        return c == u'?' || c == u'!' ? EndMark::other : EndMark::none;
    }
    switch (c) {
        case 0x002E: case 0x0589: case 0x06D4: case 0x1362: case 0x1803:
        case 0x1809: case 0x3002: case 0xFE52: case 0xFF0E: case 0xFF61:
            return EndMark::full_stop;
        case 0x003F: case 0x061F: case 0x1367: case 0x2047: case 0x2048:
        case 0x2049: case 0x203D: case 0x2E2E: case 0xFE56: case 0xFF1F:
        case 0x0021: case 0x203C: case 0xFE57: case 0xFF01:
            return EndMark::other;
        default:
            return EndMark::none;
    }
}

// Whether the pass is inside "<...>": answers true for characters to skip.
struct TagState {
    bool in_tag = false;
    int32_t distance = 0;

    bool Skips(char16_t c, int32_t limit) {
        if (c == u'<') {
            in_tag = true;
            distance = 0;
            return true;
        }
        if (c == u'>') {
            in_tag = false;
            return true;
        }
        if (!in_tag) return false;
        if (++distance < limit) return true;
        in_tag = false;  // an unclosed "<" stops counting at the limit
        return false;
    }
};

// The pass over units [0, length); the look units after them are read by
// the look-ahead only. With edge, the pass starts as the chunk before left
// it, and leaves its own state for the next chunk.
template <class CharT>
int32_t MarkSentenceEnds(const CharT* buffer, uint16_t* kinds, int32_t length, int32_t look, int32_t limit,
                         TMarkerPassEdge* edge) {
    constexpr bool eight_bit = sizeof(CharT) == 1;
    const int32_t end = length + look;
    int32_t count = 0;
    TagState state;
    // The last look-ahead: where it stopped and whether it made an end. It
    // holds for every candidate before that stop, since the pass after a
    // look-ahead retraces it from the same tag state.
    int32_t stop = -1;
    bool ends = false;
    int32_t i = 0;
    if (edge != nullptr) {
        state = {edge->in_tag, edge->tag_distance};
        stop = edge->look_ahead_stop;
        ends = edge->look_ahead_ends;
        i = edge->sentence_from;
    }
    while (i < length) {
        const auto c = static_cast<char16_t>(buffer[i]);
        if (state.Skips(c, limit)) {
            ++i;
            continue;
        }
        const EndMark mark = EndMarkOf(c, eight_bit);
        if (mark == EndMark::none || Taken(kinds[i]) ||
            (mark == EndMark::full_stop && i + 1 < end && IsDigitKind(kinds[i + 1]))) {
            ++i;
            continue;
        }
        if (i >= stop) {
            TagState ahead;
            ends = true;  // the end of what is loaded or a kind 0 before any letter
            int32_t j = i + 1;
            for (; j < end; ++j) {
                if (ahead.Skips(static_cast<char16_t>(buffer[j]), limit)) continue;
                const uint16_t k = kinds[j];
                if (k == 0) break;
                if (!IsLetterKind(k)) continue;
                ends = (k & kClassLower) == 0;
                break;
            }
            stop = j;
        }
        state = {};
        if (!ends) {
            ++i;
            continue;
        }
        ++count;
        kinds[i] = kKindSentenceEndFound;
        i = stop + 1;  // through the letter that follows
    }
    if (edge != nullptr) {
        edge->in_tag = state.in_tag;
        edge->tag_distance = state.distance;
        edge->look_ahead_stop = std::max(stop - length, -1);
        edge->look_ahead_ends = ends;
        edge->sentence_from = i - length;
    }
    return count;
}

// ---- text-part rules ----

template <class CharT>
struct SelectRule {
    TextOf<CharT> start, end;
    std::u16string wilds;
    bool wildcard = false;
};

// The zero-terminated text of a fixed array of the packed rule record
// (copied out: the array need not be aligned).
std::u16string WideField(const void* units) {
    char16_t copy[std::size(TSelectTextFile_RecW{}.seekStart)];
    std::memcpy(copy, units, sizeof copy);
    return FixedWideToString(copy);
}

SelectRule<char16_t> RuleOf(const TSelectTextFile_RecW& r) {
    return {WideField(&r.seekStart), WideField(&r.seekEnd), WideField(&r.seek_wilds),
            static_cast<bool>(r.contains_wildcard)};
}

std::string FixedBytes(const eightychar& a) { return std::string(a, strnlen(a, sizeof a)); }

SelectRule<uint8_t> RuleOf(const TSelectTextFile_RecA& r) {
    SelectRule<uint8_t> rule{FixedBytes(r.seekStart), FixedBytes(r.seekEnd), {}, r.contains_wildcard};
    for (char b : FixedBytes(r.seek_wilds)) rule.wilds += static_cast<char16_t>(static_cast<uint8_t>(b));
    return rule;
}

// The wildcards of a rule on the kinds from q: "#" one or more digits (the
// whole run), "^" a letter, any other code one character.
bool RuleWildcardsMatch(const uint16_t* kinds, int32_t length, int32_t q, std::u16string_view wilds) {
    for (char16_t c : wilds) {
        if (q >= length) return false;
        if (c == kDigitCode) {
            if (!IsDigitKind(kinds[q])) return false;
            while (q < length && IsDigitKind(kinds[q])) ++q;
            continue;
        }
        if (c == kLetterCode && !IsLetterKind(kinds[q])) return false;
        ++q;
    }
    return true;
}

// One rule's search over one buffer; repeated searches from rising positions
// cost one pass.
template <class CharT>
class RuleFinder {
public:
    RuleFinder(SelectRule<CharT> rule, const CharT* buffer, const uint16_t* kinds, int32_t length)
        : rule_(std::move(rule)), kinds_(kinds), length_(length),
          start_(buffer, length, rule_.start), end_(buffer, length, rule_.end) {}

    // The offset of the start marker at or after from, or -1.
    int32_t Find(int32_t from) {
        const auto n = static_cast<int32_t>(rule_.start.size());
        for (int32_t p = start_.From(from); p >= 0; p = start_.From(p + 1)) {
            if (!rule_.end.empty() && end_.From(p + n) < 0) return -1;
            if (!rule_.wildcard || RuleWildcardsMatch(kinds_, length_, p + n, rule_.wilds)) return p;
        }
        return -1;
    }

private:
    SelectRule<CharT> rule_;
    const uint16_t* kinds_;
    int32_t length_;
    NextOccurrence<CharT> start_;
    NextOccurrence<CharT> end_;
};

template <class CharT, class Rec>
const CharT* FindSelect(const Rec& rule, const CharT* from, const CharT* buffer, const uint16_t* kinds,
                        int32_t length) {
    if (!buffer || !kinds || !from || length <= 0 || from < buffer || from >= buffer + length)
        return nullptr;
    RuleFinder<CharT> finder(RuleOf(rule), buffer, kinds, length);
    const int32_t p = finder.Find(static_cast<int32_t>(from - buffer));
    return p < 0 ? nullptr : buffer + p;
}

struct PartLists {
    std::vector<int32_t> keep_starts, keep_ends, cut_starts, cut_ends;
    int32_t greatest_keep_end = -1;
};

// The cut at the start of every line, n characters long (n > 0), up to the
// first letter (n = -1, the last non-letter stays) or up to the first tab
// (n = -2). Cuts of 1 to 100 characters are kept; a cut that would end past
// the buffer (or, for tabs, a zero character before the tab) ends them all.
template <class CharT>
void AddLineStartCuts(const CharT* buffer, const uint16_t* kinds, int32_t length, int32_t n,
                      PartLists& lists) {
    int32_t tab = -1;  // the next tab or zero character at or after tab_from
    int32_t tab_from = -1;
    for (int32_t line = 0; line <= length;) {
        int32_t end = line;
        if (n > 0) {
            end = line + n;
        } else if (n == -1) {
            while (end + 1 < length && kinds[end + 1] != 0 && !IsLetterKind(kinds[end + 1])) ++end;
        } else if (n == -2) {
            if (tab_from < 0 || line + 1 > tab) {
                tab_from = line + 1;
                tab = tab_from;
                while (tab < length && buffer[tab] != CharT(9) && buffer[tab] != CharT(0)) ++tab;
            }
            if (tab >= length || buffer[tab] == CharT(0)) return;
            end = tab;
        } else {
            return;
        }
        if (end > length) return;
        if (end - line >= 1 && end - line <= 100) {
            lists.cut_starts.push_back(line);
            lists.cut_ends.push_back(end);
        }
        int32_t lf = line;
        while (lf < length && buffer[lf] != CharT(10)) ++lf;
        if (lf >= length) return;
        line = lf + 1;
    }
}

template <class CharT>
void Blank(CharT* buffer, uint16_t* kinds, int32_t from, int32_t to) {
    std::fill(buffer + from, buffer + to, CharT(' '));
    std::fill(kinds + from, kinds + to, kKindCutText);
}

}  // namespace

int32_t AutoMarkSentenceEnds(void* buffer, uint16_t* kinds, int32_t length,
                             int32_t tag_length_limit, bool using_unicode, TMarkerPassEdge* edge) {
    if (!buffer || !kinds || length <= 0) return 0;
    const int32_t look = edge != nullptr ? std::max(edge->look, 0) : 0;
    return using_unicode ? MarkSentenceEnds(static_cast<const char16_t*>(buffer), kinds, length, look,
                                            tag_length_limit, edge)
                         : MarkSentenceEnds(static_cast<const uint8_t*>(buffer), kinds, length, look,
                                            tag_length_limit, edge);
}

const char16_t* FindSelectTextFileW(const TSelectTextFile_RecW& rule, const char16_t* from,
                                    const char16_t* buffer, const uint16_t* kinds, int32_t length) {
    return FindSelect(rule, from, buffer, kinds, length);
}

const uint8_t* FindSelectTextFileA(const TSelectTextFile_RecA& rule, const uint8_t* from,
                                   const uint8_t* buffer, const uint16_t* kinds, int32_t length) {
    return FindSelect(rule, from, buffer, kinds, length);
}

// ---- the handler's operations ----

void TTextTagHandler::CheckBufferForTextMarkerTags(void* buffer, uint16_t* kinds, int32_t length,
                                                   int32_t tag_length_limit, TMarkerPassEdge* edge) {
    ClearArrayOfTagsPresent();
    if (!buffer || !kinds || length <= 0) return;
    const int32_t look = edge != nullptr ? std::max(edge->look, 0) : 0;
    for (int32_t m = kFirstTextSegment; m <= kLastTextSegment; ++m) {
        if (m > kFirstTextSegment) MyYieldProcess();
        const TextMarkerTagrec& marker = ArrayOfTextMarkers[m];
        if (marker.auto_process) {
            if (m == ts_end_of_sentence) {
                const int32_t n = AutoMarkSentenceEnds(buffer, kinds, length, tag_length_limit, fUse_Unicode, edge);
                if (ArrayOfTextMarkersFoundPtr) ArrayOfTextMarkersFoundPtr->Set(m, n);
            }
            continue;
        }
        if (marker.tag_comparison_length < 1) continue;
        if (keeping_log) AddToLogFile((fUse_Unicode ? u"Unicode: " : u"") + marker.tag);
        // The rest of an occurrence begun before the chunk: marker text, not counted again.
        int32_t* rest = edge != nullptr ? &edge->marker_rest[static_cast<size_t>(m - kFirstTextSegment)] : nullptr;
        const int32_t from = rest != nullptr ? std::max(*rest, 0) : 0;
        std::fill(kinds, kinds + std::min(from, length + look), kKindMarkerFirst);
        const int32_t left =
            fUse_Unicode ? MarkOneMarker(static_cast<const char16_t*>(buffer), kinds, length, look, from, m, marker,
                                         ArrayOfTextMarkersFoundPtr)
                         : MarkOneMarker(static_cast<const uint8_t*>(buffer), kinds, length, look, from, m, marker,
                                         ArrayOfTextMarkersFoundPtr);
        if (rest != nullptr) *rest = left;
    }
}

namespace {

template <class CharT, class Rules>
bool PartsOfText(CharT* buffer, uint16_t* kinds, int32_t length, const Rules& rules,
                 TPartsOfTextFileCountsRec& counts) {
    PartLists lists;
    if (const int32_t n = GetCutStartOfTextLine(); n != 0)
        AddLineStartCuts(buffer, kinds, length, n, lists);

    bool any_active = false;
    bool any_exclusion = false;
    std::vector<int32_t> active;  // pair numbers
    for (int32_t r = 1; r <= 28; ++r) {
        if (r > 1) MyYieldProcess();
        if (r % 2 == 0) continue;
        if (rules[static_cast<size_t>(r - 1)].length_of_seek <= 0 ||
            rules[static_cast<size_t>(r)].length_of_seek <= 0)
            continue;
        any_active = true;
        const text_select_type kind = SelectWithinTypeFromNumber(static_cast<int16_t>(r));
        if (kind == excluir_and || kind == excluir_or) any_exclusion = true;
        active.push_back(r);
    }

    for (int32_t r : active) {
        const auto& start_rule = rules[static_cast<size_t>(r - 1)];
        const text_select_type kind = SelectWithinTypeFromNumber(static_cast<int16_t>(r));
        const bool exclusion = kind == excluir_and || kind == excluir_or;
        RuleFinder<CharT> starts(RuleOf(start_rule), buffer, kinds, length);
        RuleFinder<CharT> ends(RuleOf(rules[static_cast<size_t>(r)]), buffer, kinds, length);
        for (int32_t from = 0;;) {
            const int32_t s = starts.Find(from);
            if (s < 0) break;
            const int32_t e = ends.Find(s + start_rule.length_of_seek);
            if (e < 0) break;
            if (exclusion) {
                lists.cut_starts.push_back(s);
                lists.cut_ends.push_back(e);
            } else {
                lists.keep_starts.push_back(s);
                lists.keep_ends.push_back(e);
                lists.greatest_keep_end = std::max(lists.greatest_keep_end, e);
            }
            from = e;
        }
    }
    std::sort(lists.keep_starts.begin(), lists.keep_starts.end());
    std::sort(lists.keep_ends.begin(), lists.keep_ends.end());

    // Inclusion rules that find nothing leave nothing to keep.
    if (any_active && !any_exclusion && lists.keep_starts.empty() && lists.keep_ends.empty() &&
        lists.cut_starts.empty() && lists.cut_ends.empty()) {
        lists.cut_starts.push_back(0);
        lists.cut_ends.push_back(length);
    }

    bool blanked = false;
    if (!lists.cut_starts.empty() && lists.cut_starts.size() == lists.cut_ends.size()) {
        for (size_t k = 0; k < lists.cut_starts.size(); ++k)
            if (lists.cut_starts[k] < lists.cut_ends[k])
                Blank(buffer, kinds, lists.cut_starts[k], lists.cut_ends[k]);
        blanked = true;
        counts.cut_count += static_cast<int32_t>(lists.cut_starts.size());
    }
    const auto& ks = lists.keep_starts;
    const auto& ke = lists.keep_ends;
    if (!ks.empty() && ks.size() == ke.size()) {
        auto blank = [&](int32_t from, int32_t to) {
            if (from >= to) return;
            Blank(buffer, kinds, from, to);
            blanked = true;
        };
        blank(0, ks.front());
        for (size_t k = 0; k + 1 < ks.size(); ++k) blank(ke[k], ks[k + 1]);
        if (lists.greatest_keep_end > 0) blank(lists.greatest_keep_end, length);
        counts.keep_count += static_cast<int32_t>(ks.size());
    }
    return blanked;
}

}  // namespace

bool TTextTagHandler::HandleOnlyPartsOfText(void* buffer, uint16_t* kinds, int32_t length) {
    if (!buffer || !kinds || length <= 0) return false;
    if (fUse_Unicode)
        return PartsOfText(static_cast<char16_t*>(buffer), kinds, length, ftext_select_within_contextsW,
                           fparts_of_text_counts);
    return PartsOfText(static_cast<uint8_t*>(buffer), kinds, length, ftext_select_within_contextsA,
                       fparts_of_text_counts);
}

}  // namespace cv
