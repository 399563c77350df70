/*
 * Cuts a line of text into word chunks using Windows character classes, ICU embedding levels, tag
 * brackets and number runs, gives each chunk the colours and typefaces of any mark over it and its
 * pixel width in that style, then paints the chunks. TMyTextDrawer draws either a wrapped or
 * aligned block marked with its own search hits (DrawAChunkofText) or a concordance line centred
 * on the search word, laying out the following and then the preceding chunks as lines of indices
 * (DrawConcText). These entry methods set BaseDirection, Alignamento, Selecionado, edge_margin and
 * line_height, which the painting and fitting helpers read afterwards. With fjust_measuring set,
 * both lay out without drawing text.
 */
#include "runtime/search/RTL_and_LTR_Painting.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CharTypes.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/my_string_functions_editing.h"

namespace cv {

namespace {

// Every class slot is filled with this first, so positions past the text that the chunking loop
// visits fall to its default case and flush the last chunk.
constexpr uint16_t kEnd = 0xFFFF;  // the class of a position after the text
constexpr char16_t kZeroWidthJoiner = u'\u200D';
constexpr char16_t kZeroWidthNonJoiner = u'\u200C';

// Only a chunk of exactly one blank counts; chunking cuts a blank out on its own unless it follows
// another blank or an unassigned character.
bool IsSpaceChunk(const std::u16string& w) { return w == u" "; }

// The embedding levels of the text for the base direction; empty when every
// character is at the base level (a left-to-right line without right-to-left
// letters or Arabic numbers) or ICU refuses the text.
std::vector<UBiDiLevel> ResolvedLevels(const std::u16string& text, const uint16_t* classes,
                                       bool right_to_left) {
    // When the base is left to right and no character is right to left or an Arabic number, ICU is
    // not called at all, and the empty result tells the caller that every chunk runs with the
    // base.
    std::vector<UBiDiLevel> levels;
    if (!right_to_left &&
        std::none_of(classes, classes + text.size(), [](uint16_t c) {
            return c == C2_RIGHTTOLEFT || c == C2_ARABICNUMBER;
        }))
        return levels;
    UErrorCode status = U_ZERO_ERROR;
    // A max run count of 0 lets ICU size its run storage itself; a failure here returns no levels.
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(text.size()), 0, &status);
    if (U_SUCCESS(status)) {
        // Paragraph level 1 for a right-to-left base, 0 otherwise; the levels pointer belongs to
        // the UBiDi object, so the levels are copied out before ubidi_close frees it.
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()),
                      static_cast<int32_t>(text.size()), right_to_left ? 1 : 0, nullptr, &status);
        const UBiDiLevel* got = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
        if (U_SUCCESS(status) && got != nullptr) levels.assign(got, got + text.size());
    }
    ubidi_close(bidi);
    return levels;
}

// U16_GET reads the whole code point even when pos falls on the second unit of a surrogate pair,
// so a supplementary letter right after a hit still counts as a letter.
bool IsLetterOrDigitAt(const std::u16string& text, size_t pos) {
    UChar32 c;
    U16_GET(text.data(), 0, pos, text.size(), c);
    return (CodePointType1(static_cast<char32_t>(c)) & (C1_ALPHA | C1_DIGIT)) != 0;
}

// Steps back over a whole surrogate pair from pos; pos must be above 0, which the left-bound test
// checks first.
bool IsLetterOrDigitBefore(const std::u16string& text, size_t pos) {
    UChar32 c;
    size_t i = pos;
    U16_PREV(text.data(), 0, i, c);
    return (CodePointType1(static_cast<char32_t>(c)) & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TWordChunkList

TWordChunkList::TWordChunkList(const TMyCanvasColourRecAndTypeface& colours, char16_t pad,
                               bool dadezidancing_line)
    : fdefault(colours), searchword_padding_character(pad), dadezidancing(dadezidancing_line) {}

// Positions here are 1-based. Returns -1 unless this is a concordance list, where it gives the
// index of the chunk holding sw_start, or of the last chunk when none does. Chunking starts at the
// smaller of sw_start and FirstCharPosAboveSpace's answer; if that is not positive, or the answer
// is negative, nothing is added.
int32_t TWordChunkList::LoadFrom(const std::u16string& text, int32_t sw_start, int32_t sw_length,
                                 TExtraFontList* fonts, TCanvas& canvas, LCID locale,
                                 TBiDiMode direction, bool pad_wanted) {
    (void)locale;  // the classes are the same in every locale
    int32_t result = -1;
    has_odd_directions = false;
    // The cap keeps len + 5, the loop's last position, within int32.
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX - 8)) return -1;
    const int32_t len = static_cast<int32_t>(text.size());
    const int32_t above_space = FirstCharPosAboveSpace(text);
    int32_t s = above_space < 0 ? -1 : std::min(sw_start, above_space);
    if (s <= 0) return -1;
    BaseDirection = direction;
    const bool rtl = direction != bdLeftToRight;

    // Five spare slots beyond the text keep the kEnd default; CT_CTYPE3 kinds are fetched only for
    // a right-to-left base because only the neutral-cutting test in that case reads them.
    std::vector<uint16_t> classes(static_cast<size_t>(len) + 5, kEnd);
    GetStringTypeW(CT_CTYPE2, text.data(), len, classes.data());
    std::vector<uint16_t> kinds3;
    if (rtl) {
        kinds3.assign(static_cast<size_t>(len) + 5, kEnd);
        GetStringTypeW(CT_CTYPE3, text.data(), len, kinds3.data());
    }
    const std::vector<UBiDiLevel> levels = ResolvedLevels(text, classes.data(), rtl);
    // The parity of the base embedding level, compared with each chunk's level parity in odd.
    const UBiDiLevel base_level = rtl ? 1 : 0;

    // Whether the chunk at start .. end (1-based) runs against the base
    // direction: the level of its first strong or number character, else of
    // its first character.
    auto odd = [&](int32_t start, int32_t end) {
        // No levels (all at the base, or ICU failed) means no chunk is odd.
        if (levels.empty()) return false;
        int32_t at = start;
        for (int32_t p = start; p <= end; ++p) {
            const uint16_t c = classes[static_cast<size_t>(p - 1)];
            if (c == C2_LEFTTORIGHT || c == C2_RIGHTTOLEFT || c == C2_EUROPENUMBER ||
                c == C2_ARABICNUMBER) {
                at = p;
                break;
            }
        }
        // Example: on a right-to-left base (1), a Latin word resolved to level 2 gives 0, which
        // differs, so the chunk is odd; a Hebrew word at level 1 is not.
        return (levels[static_cast<size_t>(at - 1)] & 1) != base_level;
    };

    // Appends one chunk for text starting at 1-based start. On a concordance line the chunk
    // holding sw_start becomes the result (its index is Count() before the add) and, if padding is
    // wanted, gets the padding character in front; a trailing pad goes onto the chunk holding
    // position sw_start + sw_length, once the result is set. Example: sw_start 5, sw_length 3 and
    // a 5-unit chunk at 5 give after 8, inside 5 to 9, so both pads go on that chunk.
    auto add = [&](int32_t start, std::u16string w, bool odd_direction) {
        const int32_t unpadded = static_cast<int32_t>(w.size());
        if (dadezidancing) {
            const int64_t after = int64_t{sw_start} + sw_length;
            if (start <= sw_start && sw_start < start + unpadded) {
                result = Count();
                if (pad_wanted) {
                    w.insert(w.begin(), searchword_padding_character);
                    if (start <= after && after < start + unpadded) w += searchword_padding_character;
                }
            } else if (pad_wanted && result >= 0 && start <= after && after < start + unpadded) {
                w += searchword_padding_character;
            }
        }
        TWordChunk chunk;
        chunk.w = std::move(w);
        chunk.odd_direction = odd_direction;
        if (odd_direction) has_odd_directions = true;
        chunk.colourAndFont.default_colours = true;
        // The canvas style is saved so that measuring a marked chunk in its own style leaves the
        // canvas as it was for the next chunk.
        TFontStyles restore = canvas.Font().Style();
        bool restyled = false;
        // Single blanks take no mark. The mark taken is the last one in list order switched on at
        // or before the chunk's middle and switched off at or after it; the loop stops at the
        // first mark switching on beyond the middle, so the list must be ordered by
        // switch_on_at_char. Example: a 4-unit chunk starting at 5 gives pos 4 + 2 = 6.
        if (fonts != nullptr && !IsSpaceChunk(chunk.w)) {
            const int32_t pos = (start - 1) + static_cast<int32_t>(chunk.w.size()) / 2;
            const TExtraFontRec* taken = nullptr;
            for (int32_t i = 0; i < fonts->Count(); ++i) {
                const TExtraFontRec& rec = fonts->HolderAt(i)->fData;
                if (rec.basics.switch_on_at_char > pos) break;
                if (rec.basics.switch_off_at_char >= pos) taken = &rec;
            }
            if (taken != nullptr) {
                chunk.colourAndFont = *taken;
                chunk.colourAndFont.default_colours = false;
                const TFontStyles styles =
                    LargerTypeFaceToFontStyles(taken->default_typeface, taken->highlight_typeface);
                // A style is set only when it differs from the current one, and only then restored
                // after measuring.
                if (!(styles == restore)) {
                    TryToSetFontStyle(canvas, styles);
                    restyled = true;
                }
            }
        }
        // The width is measured with the mark's style applied, so bold chunks measure wider.
        chunk.pixel_width = CanvasPixelWidthAndHeight(chunk.w, canvas).cx;
        if (restyled) TryToSetFontStyle(canvas, restore);
        Add(new TWordChunkHolder(std::move(chunk)));
    };

    int32_t chunk_start = s;
    uint16_t prev_class = kEnd;
    bool in_tag = false, tag_closed = false, number_mode = false;
    // Adds the chunk start..end, with end held to the text's length and nothing added when start
    // lies past it, then begins the next chunk after end. Number mode ends with every cut; the tag
    // state survives only while a tag is open and its '>' not yet seen, so a cut inside an
    // unclosed tag keeps in_tag.
    auto emit = [&](int32_t start, int32_t end) {
        if (start <= len && end >= start) {
            const int32_t last = std::min(end, len);
            add(start, text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(last - start + 1)),
                odd(start, last));
        }
        number_mode = false;
        chunk_start = end + 1;
        if (!(in_tag && !tag_closed)) in_tag = tag_closed = false;
    };
    auto cut_before = [&](int32_t p) { emit(chunk_start, p - 1); };
    auto cut_around = [&](int32_t p) {
        cut_before(p);
        emit(p, p);
    };
    // Outside the text this gives 0, so look-ahead and look-behind at the edges stay in range.
    auto char_at = [&](int32_t p) -> char16_t { return p >= 1 && p <= len ? text[static_cast<size_t>(p - 1)] : 0; };

    // The direction each character takes; a chunk's own direction comes from
    // the resolved levels, so only changes of it matter here.
    TBiDiMode cur_dir = direction, prev_dir = direction;
    // Running to len + 5 lets positions past the text arrive with class kEnd; at len + 1 the
    // default case cuts around it, which emits chunk_start..len as the last chunk, and later
    // positions add nothing.
    for (int32_t p = s; p <= len + 5; ++p) {
        const char16_t ch = char_at(p);
        // A character skipped by the test below (a joiner, a mark, a second unit) leaves
        // prev_class and prev_dir unchanged, so the next character is judged against the one
        // before the cluster.
        uint16_t cls = p <= len ? classes[static_cast<size_t>(p - 1)] : kEnd;
        // A joiner, a mark or the second unit of a pair stays with the
        // character before it.
        if (p <= len && (ch == kZeroWidthJoiner || (p > s && !IsCharacterBoundary(text, p - 1) &&
                                                    text[static_cast<size_t>(p - 2)] != kZeroWidthJoiner)))
            continue;
        // A non-joiner is handled as an other neutral, so it can cut only in number mode or among
        // right-to-left symbols.
        if (p <= len && ch == kZeroWidthNonJoiner) cls = C2_OTHERNEUTRAL;
        switch (cls) {
            case C2_LEFTTORIGHT:
            case C2_RIGHTTOLEFT:
                cur_dir = cls == C2_LEFTTORIGHT ? bdLeftToRight : bdRightToLeft;
                // A strong letter starts a new chunk after a closed tag ('<b>word' gives '<b>' and
                // 'word') or where the direction changes; otherwise it joins the running chunk.
                if (tag_closed || cur_dir != prev_dir) cut_before(p);
                break;
            case C2_EUROPESEPARATOR:
            case C2_EUROPETERMINATOR:
                cur_dir = bdLeftToRight;
                // European separators and terminators count as left to right; one right after a
                // European separator does not cut.
                if (prev_class != C2_EUROPESEPARATOR && (tag_closed || cur_dir != prev_dir))
                    cut_before(p);
                break;
            case C2_EUROPENUMBER:
            case C2_ARABICNUMBER:
                cur_dir = bdLeftToRight;
                // Digits outside a tag start number mode, which keeps a following ',' or '.' and
                // the next digits in the same chunk; inside a tag they cut like letters.
                number_mode = !in_tag;
                if (in_tag && (tag_closed || cur_dir != prev_dir)) cut_before(p);
                break;
            case C2_COMMONSEPARATOR:
            case C2_BLOCKSEPARATOR:
            case C2_SEGMENTSEPARATOR: {
                const char16_t next = char_at(p + 1);
                // A common separator stays in the chunk when it directly follows '<' inside a tag,
                // or when, in number mode, a ',' or '.' has an ASCII digit after it: '3,5' stays
                // one chunk. Otherwise it is cut out on its own, unless the character before was
                // also a separator.
                const bool keep = (in_tag && char_at(p - 1) == u'<' && cls == C2_COMMONSEPARATOR) ||
                                  (number_mode && (ch == u',' || ch == u'.') && next >= u'0' &&
                                   next <= u'9');
                if (!keep && prev_class != C2_COMMONSEPARATOR && prev_class != C2_BLOCKSEPARATOR &&
                    prev_class != C2_SEGMENTSEPARATOR)
                    cut_around(p);
                break;
            }
            case C2_OTHERNEUTRAL:
                // A '<' right after a closed tag starts a new chunk, so '<b><i>' gives two; '>'
                // only marks the tag closed, and the cut comes with the next letter or '<'.
                if (ch == u'<') {
                    if (tag_closed) cut_before(p);
                    in_tag = true;
                } else if (ch == u'>') {
                    tag_closed = true;
                }
                // Other neutrals are cut out on their own only in number mode or, on a
                // right-to-left base, when their CT_CTYPE3 value is 8 or more (C3_SYMBOL or a
                // higher flag); a run of neutrals cuts once.
                if (prev_class != C2_OTHERNEUTRAL &&
                    (number_mode || (rtl && kinds3[static_cast<size_t>(p - 1)] >= 8)))
                    cut_around(p);
                break;
            default:  // white space, not applicable, the end
                // White space, unassigned characters and kEnd cut around themselves unless the
                // previous class was white space or not applicable, so a second blank opens the
                // next chunk instead of standing alone.
                if (prev_class != C2_NOTAPPLICABLE && prev_class != C2_WHITESPACE) cut_around(p);
                break;
        }
        prev_class = cls;
        prev_dir = cur_dir;
    }
    // A concordance line whose sw_start lies in no chunk centres on the last chunk.
    if (dadezidancing && result < 0 && sw_start >= 0) result = Count() - 1;
    return result;
}

// A default chunk when HolderAt gives no holder for i.
TWordChunk TWordChunkList::GetAWordChunk(int32_t i) const {
    const TWordChunkHolder* h = HolderAt(i);
    return h != nullptr ? h->data : TWordChunk{};
}

// Indices with no holder add nothing.
int32_t TWordChunkList::LineWidth(const std::vector<int32_t>& indices) const {
    int32_t width = 0;
    for (int32_t i : indices)
        if (const TWordChunkHolder* h = HolderAt(i)) width += h->data.pixel_width;
    return width;
}

// Fills span with the run of chunks from first whose widths total at most width; last stays first
// - 1 when even the first does not fit. Example: widths 30, 40, 50 and width 100 give last first +
// 1 and width 70. A space at first is passed over uncounted when skip_spaces is set, and
// has_odd_direction is set even by the chunk that fails to fit.
void TWordChunkList::WhichWordsFit(int32_t first, int32_t width, TWordFitSpan& span,
                                   bool skip_spaces) const {
    span = {first, first - 1, 0, false};
    bool first_passed_over = false;
    for (int32_t i = std::max(first, 0); i < Count(); ++i) {
        const TWordChunk& c = Chunk(i);
        if (c.odd_direction) span.has_odd_direction = true;
        if (skip_spaces && i == first && IsSpaceChunk(c.w)) {
            first_passed_over = true;
            continue;
        }
        if (span.width + c.pixel_width > width) {
            span.last = i - 1;
            // A space ending the span does not count; a passed-over first
            // space was never counted.
            if (skip_spaces && i > first && IsSpaceChunk(Chunk(i - 1).w) &&
                !(i - 1 == first && first_passed_over))
                span.width -= Chunk(i - 1).pixel_width;
            return;
        }
        span.last = i;
        span.width += c.pixel_width;
    }
}

// Reverses in place each run of three or more consecutive odd-direction chunks between first and
// last (held to the list). A final chunk of the run that compares as a string at or below a blank
// keeps its place. Example: odd chunks 4 to 7 with 7 a space swap 4 and 6 and leave 5.
void ReorderAnyLTRSinRTLSequences(TWordChunkList& list, int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, list.Count() - 1);
    int32_t run_start = -1;
    // Running to last + 1 closes a run that reaches last.
    for (int32_t i = first; i <= last + 1; ++i) {
        if (i <= last && list.Chunk(i).odd_direction) {
            if (run_start < 0) run_start = i;
            continue;
        }
        if (run_start >= 0 && i - run_start > 2) {
            int32_t lo = run_start, hi = i - 1;
            if (list.Chunk(hi).w <= u" ") --hi;
            for (; lo < hi; ++lo, --hi) list.Exchange(lo, hi);
        }
        run_start = -1;
    }
}

// Returns the chunk width after moving x by it, leftwards for right to left.
int32_t ShiftUpLinePixels(int32_t& x, const TWordChunk& chunk, bool right_to_left) {
    x += right_to_left ? -chunk.pixel_width : chunk.pixel_width;
    return chunk.pixel_width;
}

// Each hit is stored as a pair of its 1-based first position and the 1-based position just after
// it; case-insensitive words are matched on upper-cased copies made with the list's locale, the
// text's copy made once. Left- and right-bounded words reject a hit with a letter or digit just
// before or after it. Example: left-bounded 'cat' in 'concat cat' skips the hit at 0-based 3 after
// 'n' and keeps the one at 7 as (8, 11).
std::unique_ptr<TCVInt64List> FindBoundedSWPositionsInString(TSearchWordItems& words,
                                                             const std::u16string& text) {
    auto found = std::make_unique<TCVInt64List>();
    // Empty and oversized texts give an empty list; the cap keeps end + 1 within int32.
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX / 2)) return found;
    std::u16string upper_text;  // made on the first case-insensitive word
    TSearch_word_format_rec rec;
    for (int32_t i = 0; i < words.Count(); ++i) {
        words.GetSWR(i, rec);
        if (rec.search_text.empty()) continue;
        const bool sensitive = rec.flags.Contains(myCaseIsSensitive);
        if (!sensitive && upper_text.empty()) upper_text = UpperCase(text, words.fLCID);
        const std::u16string& hay = sensitive ? text : upper_text;
        const std::u16string needle = sensitive ? rec.search_text : UpperCase(rec.search_text, words.fLCID);
        const bool left = rec.flags.Contains(myLeftBounded);
        const bool right = rec.flags.Contains(myRightBounded);
        size_t from = 0;
        // After a kept or right-rejected hit the search resumes at its end, so hits of one word do
        // not overlap; after a left-rejected hit it resumes one unit on.
        for (size_t p; (p = hay.find(needle, from)) != std::u16string::npos;) {
            if (left && p > 0 && IsLetterOrDigitBefore(text, p)) {
                from = p + 1;
                continue;
            }
            const size_t end = p + needle.size();
            if (!(right && end < text.size() && IsLetterOrDigitAt(text, end)))
                found->AddOne(MakeInt64Pair(static_cast<int32_t>(p + 1), static_cast<int32_t>(end + 1)));
            from = end;
        }
    }
    // Hits are appended word by word; the sort puts the packed pairs in ascending order.
    if (found->Count() >= 2) found->SortAscendingDefault();
    return found;
}

// ---------------------------------------------------------------------------
// Measuring and placing

TSize CanvasPixelWidthAndHeight(std::u16string_view text, TCanvas& canvas, bool count_spaces) {
    TSize size = canvas.TextExtent(text);
    // With count_spaces each blank adds one pixel to the width.
    if (count_spaces)
        size.cx += static_cast<int32_t>(std::count(text.begin(), text.end(), u' '));
    return size;
}

// 'Yy' spans both the capital height and the descender.
int32_t ComputedTextHeight(TCanvas& canvas) { return canvas.TextHeight(u"Yy"); }

int32_t ComputedTextDisplacement(TCanvas& canvas, int32_t n) {
    if (n == 0) return 0;
    // n times the width of 'n', held to a quarter of the int32 range so the shift can be added to
    // a coordinate without overflow; example: n 3 and an 'n' of 7 pixels give 21.
    const int64_t shift = int64_t{n} * canvas.TextWidth(u"n");
    return static_cast<int32_t>(std::clamp<int64_t>(shift, INT32_MIN / 4, INT32_MAX / 4));
}

TPoint ComputedRectDeadCentre(const TRect& rect, int32_t text_height) {
    const int32_t height = rect.Bottom - rect.Top;
    TPoint p;
    p.X = rect.Left + (rect.Right - rect.Left) / 2;
    // Vertical centring applies only when the rect is at least two text heights tall; example: Top
    // 0, Bottom 50 and text 20 give Y 15, while Bottom 30 gives Y 0.
    p.Y = height >= 2 * text_height ? rect.Top + (height - text_height) / 2 : rect.Top;
    return p;
}

int32_t EllipsisOutputALine(TCanvas& canvas, const std::u16string& text, const TRect& rect,
                            int32_t width) {
    TRect r = rect;
    r.Right = r.Left + width;
    // Text holding ':\' or '\\' is taken as a path and shortened in its middle with
    // DT_PATH_ELLIPSIS, other text at its end; the DrawText result is returned.
    const bool path = text.find(u":\\") != std::u16string::npos ||
                      text.find(u"\\\\") != std::u16string::npos;
    return canvas.DrawText(text, r,
                           DT_SINGLELINE | DT_NOPREFIX | (path ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS));
}

void TransparentPutAString(TBiDiMode direction, const TRect& rect, TCanvas& canvas,
                           TPoint& position, std::u16string_view text, bool in_rect) {
    canvas.Brush().Style = bsClear;
    std::u16string shown(text);
    const bool rtl = direction != bdLeftToRight;
    // On a right-to-left base a trailing blank is moved to the front of the drawn text.
    if (rtl && !shown.empty() && shown.back() == u' ') {
        shown.pop_back();
        shown.insert(shown.begin(), u' ');
    }
    // In-rect output clips to rect and leaves position alone; otherwise position moves by the
    // drawn width in the reading direction.
    if (in_rect) {
        canvas.ExtTextOut(rect.Left, rect.Top, ETO_CLIPPED, &rect, shown);
        return;
    }
    canvas.TextOut(position.X, position.Y, shown);
    const int32_t w = canvas.TextWidth(shown);
    position.X += rtl ? -w : w;
}

uint32_t GetMyTextFlags(TBiDiMode direction) {
    return direction == bdLeftToRight ? ETO_CLIPPED : ETO_CLIPPED | ETO_RTLREADING;
}

bool IsANumber(std::u16string_view text) {
    // An empty text counts as a number. Text that parses as an integer or a float counts;
    // otherwise every code point must be a digit, '%', ',' or '.', so '12%' and '1,234.5' count.
    if (text.empty()) return true;
    const std::u16string s(text);
    int32_t i32;
    double d;
    if (TryStrToInt(s, i32) || TryStrToFloat(s, d)) return true;
    for (size_t i = 0; i < s.size();) {
        UChar32 c;
        U16_NEXT(s.data(), i, s.size(), c);
        if (c == u'%' || c == u',' || c == u'.') continue;
        if ((CodePointType1(static_cast<char32_t>(c)) & C1_DIGIT) == 0) return false;
    }
    return true;
}

bool ColourOrTypeFacesDifferent(const TExtraFontRec& a, const TExtraFontRec& b) {
    // Compares the whole records byte by byte rather than field by field.
    return std::memcmp(&a, &b, sizeof(TExtraFontRec)) != 0;
}

TFontStyles TypeFaceToFontStyles(Ttypeface_Set typefaces) {
    TFontStyles styles;
    if (typefaces.Contains(tf_bold)) styles.Include(fsBold);
    if (typefaces.Contains(tf_italics)) styles.Include(fsItalic);
    if (typefaces.Contains(tf_underline)) styles.Include(fsUnderline);
    if (typefaces.Contains(tf_strikeout)) styles.Include(fsStrikeOut);
    return styles;
}

TFontStyles LargerTypeFaceToFontStyles(Ttypeface_Set a, Ttypeface_Set b) {
    // The typefaces of both sets, merged in their first bit word.
    a.bits[0] |= b.bits[0];
    return TypeFaceToFontStyles(a);
}

Ttypeface_Set LargerOfTwoTypeFaces(Ttypeface_Set a, Ttypeface_Set b) { return a.Empty() ? b : a; }

void TryToSetFontStyle(TCanvas& canvas, TFontStyles styles) {
    // Any failure to set the style is rethrown as an Exception with a fixed message.
    try {
        canvas.Font().SetStyle(styles);
    } catch (...) {
        throw Exception(u"error setting font style");
    }
}

// ---------------------------------------------------------------------------
// Middle ellipsis

std::u16string MiddleEllipsisForm(std::u16string_view word,
                                  const std::function<bool(const std::u16string&)>& fits) {
    // Where each shown character starts, and the text's end.
    std::vector<size_t> starts;
    // Three characters at a time are taken from the middle until fits accepts the text or fewer
    // than four characters are left; starts holds each character's first unit, so cuts fall only
    // at character boundaries. Example: 'abcdefgh' loses 'def' (cut 3) giving 'abcgh', then 'bcg'
    // (cut 1) giving 'ah', and the result is 'a…h' if fits refused both.
    for (size_t i = 0; i < word.size(); ++i)
        if (IsCharacterBoundary(word, i)) starts.push_back(i);
    std::u16string w(word);
    size_t cut = 0;  // character index of the last removal
    auto chars = [&] { return starts.size(); };
    while (chars() >= 4 && !fits(w)) {
        cut = chars() / 2 - 1;  // 1-based position (count div 2)
        const size_t upto = std::min(cut + 3, chars());
        const size_t from_unit = starts[cut];
        // Past the last character the cut runs to the end of the text.
        const size_t to_unit = upto < chars() ? starts[upto] : w.size();
        const size_t removed = to_unit - from_unit;
        w.erase(from_unit, removed);
        starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(cut),
                     starts.begin() + static_cast<std::ptrdiff_t>(upto));
        // Later starts move down by the units removed, keeping them indices into w.
        for (size_t k = cut; k < starts.size(); ++k) starts[k] -= removed;
    }
    // A word that fitted at once comes back unchanged, with no ellipsis.
    if (w.size() == word.size()) return w;
    // Built afresh rather than by insert(), which GCC 12 misreads as an
    // overlapping copy (-Wrestrict) once inlined here.
    const size_t at = cut < chars() ? starts[cut] : w.size();
    std::u16string shown;
    shown.reserve(w.size() + 1);
    shown.append(w, 0, at);
    shown.push_back(u'\u2026');
    shown.append(w, at, std::u16string::npos);
    return shown;
}

// ---------------------------------------------------------------------------
// TMyTextDrawer

TMyTextDrawer::TMyTextDrawer()
    : search_colours_and_style(StyleSearchColoursAndTypeface()),
      default_colours_and_typefaces(BogStandardColoursAndTypeface()),
      fSearchlist(std::make_unique<TSearchWordItems>()),
      defaultExtraFontList(std::make_unique<TExtraFontList>()) {
    fSearchlist->fSplitting_at_slashes = false;
    fSearchlist->ColunaPraProcura = 1;
}

TMyTextDrawer::~TMyTextDrawer() = default;

TSearchWordItems& TMyTextDrawer::Searchlist() {
    // The borrowed list is used only while one was assigned and its pointer is set.
    return using_otherSWList && otherswlist != nullptr ? *otherswlist : *fSearchlist;
}

void TMyTextDrawer::AssignOtherSWList(TSearchWordItems* list) {
    // The list is not owned. Passing nullptr switches back to the drawer's own list but keeps the
    // old pointer.
    using_otherSWList = list != nullptr;
    if (list != nullptr) otherswlist = list;
}

int32_t TMyTextDrawer::AddASearch(const TSearch_word_format_rec& rec) {
    return Searchlist().AddOneSW(rec);
}

void TMyTextDrawer::AddASearchRequest(const std::u16string& typed) {
    // The indices of the added words are not used.
    TIntegerDynArray indices;
    Searchlist().AddedSearchWords(typed, indices);
}

void TMyTextDrawer::AddSearches(TSearchWordItems& list) {
    TSearch_word_format_rec rec;
    for (int32_t i = 0; i < list.Count(); ++i) {
        list.GetSWR(i, rec);
        // Only records not already in the list (by IndexOf) are added, so repeating a call adds no
        // duplicates.
        if (Searchlist().IndexOf(rec) < 0) Searchlist().AddOneSW(rec);
    }
}

void TMyTextDrawer::SetASearch(int32_t i, const TSearch_word_format_rec& rec) {
    if (i >= 0 && i < Searchlist().Count()) Searchlist().PutSWR(i, rec);
}

void TMyTextDrawer::ClearOneSearch(const TSearch_word_format_rec& rec) {
    const int32_t i = Searchlist().IndexOf(rec);
    if (i >= 0) Searchlist().ClearOne(i);
}

void TMyTextDrawer::ClearAllSearches() { Searchlist().Clear(); }

int32_t TMyTextDrawer::IndexOfASearch(const TSearch_word_format_rec& rec) {
    // Matched by the typed-in text alone, unlike ClearOneSearch, which looks up the whole record.
    return Searchlist().TypeInIndexOf(rec.typed_in_text);
}

int32_t TMyTextDrawer::GetSearchHits() { return Searchlist().TotalHits(); }

bool TMyTextDrawer::LineContainsAnySearchWords(const std::u16string& text) {
    // Builds the full hit list only to test whether it is empty.
    return FindBoundedSWPositionsInString(Searchlist(), text)->Count() > 0;
}

TExtraFontList* TMyTextDrawer::GetAdditionalFontList() {
    // The caller's marks, set by DrawConcText, take precedence over the drawer's own list of
    // search marks.
    return concExtraFontList != nullptr ? concExtraFontList : defaultExtraFontList.get();
}

TExtraFontRec TMyTextDrawer::DefaultExtraFontRec() const {
    // Takes the main colours and typefaces; switch positions and other fields keep their defaults.
    alignas(4) TExtraFontRec rec;
    rec.basics.colour_rec = default_colours_and_typefaces.colourset;
    rec.default_typeface = default_colours_and_typefaces.default_typeface;
    rec.highlight_typeface = default_colours_and_typefaces.highlight_typeface;
    return rec;
}

void TMyTextDrawer::SetMainColoursTo(const TMyCanvasColourRec& colours) {
    default_colours_and_typefaces.colourset = colours;
}

void TMyTextDrawer::SetColoursToMonochrome() {
    default_colours_and_typefaces.colourset = BogStandardColours();
}

void TMyTextDrawer::SetBaseTypefaces(bool highlight, Ttypeface_Set typefaces) {
    (highlight ? default_colours_and_typefaces.highlight_typeface
               : default_colours_and_typefaces.default_typeface) = typefaces;
}

Ttypeface_Set TMyTextDrawer::GetBaseTypefaces(bool highlight) const {
    return highlight ? default_colours_and_typefaces.highlight_typeface
                     : default_colours_and_typefaces.default_typeface;
}

void TMyTextDrawer::IncludeOrExcludeInDefaultTypeface(TMy_typeface typeface, bool include) {
    if (include)
        default_colours_and_typefaces.default_typeface.Include(typeface);
    else
        default_colours_and_typefaces.default_typeface.Exclude(typeface);
}

void TMyTextDrawer::SetMainFontFaceDeleted(bool deleted) {
    DeletedEntry = deleted;
    // A deleted entry is drawn struck out; DrawnTypefaces removes strikeout for any other entry.
    IncludeOrExcludeInDefaultTypeface(tf_strikeout, deleted);
}

void TMyTextDrawer::SetupHighlightOutputColours(TCanvas&, bool selected, TCVoutput output,
                                                const TRect&) {
    // Deleted entries leave the flags as they were. Otherwise monochrome survives only on printer
    // or preview output, and selection is shown only on screen.
    if (DeletedEntry) return;
    const bool printed = output == pra_printer || output == pra_print_preview;
    MonoChrome = MonoChrome && printed;
    Selecionado = selected && !printed;
}

void TMyTextDrawer::SetFontStyle(TCanvas& canvas, const TMyCanvasColourRecAndTypeface& colours) {
    TryToSetFontStyle(canvas, TypeFaceToFontStyles(DrawnTypefaces(Selecionado ? colours.highlight_typeface
                                                                               : colours.default_typeface)));
}

Ttypeface_Set TMyTextDrawer::DrawnTypefaces(Ttypeface_Set typefaces) const {
    // Strikeout is kept only for a deleted entry.
    if (!DeletedEntry) typefaces.Exclude(tf_strikeout);
    return typefaces;
}

TPoint TMyTextDrawer::DefaultRectPlace(const TRect& rect, TBiDiMode direction) const {
    // The top corner where reading starts: the right one for a right-to-left base.
    return {direction != bdLeftToRight ? rect.Right : rect.Left, rect.Top};
}

int32_t TMyTextDrawer::GetPlaceXNearMargin(const TRect& rect) const {
    return RightToLeft() ? rect.Right - edge_margin : rect.Left + edge_margin;
}

int32_t TMyTextDrawer::GetPlaceXForLineWidth(const TRect& rect, int32_t width,
                                             TCVAlignment alignment) const {
    // Returns the x where a line of width starts in the canvas's text alignment: its left end for
    // left to right, its right end for right to left. Example: rect 0 to 200, width 100, centred:
    // 50 left to right, 150 right to left. Right alignment on a right-to-left base, like default
    // alignment on a left-to-right one, falls to the near margin.
    const int32_t rect_width = rect.Right - rect.Left;
    if (!RightToLeft()) {
        if (alignment == centre_aligned) return rect.Left + (rect_width - width) / 2;
        if (alignment == right_aligned) return rect.Right - edge_margin - width;
    } else {
        if (alignment == centre_aligned) return rect.Right - (rect_width - width) / 2;
        if (alignment == default_aligned) return rect.Left + edge_margin + width;
    }
    return GetPlaceXNearMargin(rect);
}

void TMyTextDrawer::SetColoursAndTypeForWord(const TWordChunk& chunk, TCanvas& canvas) {
    const TExtraFontRec& mark = chunk.colourAndFont;
    // A chunk without its own mark takes the drawer's colours and typefaces; a marked chunk takes
    // the mark's and always gets a solid background, even on a transparent draw.
    const bool defaults = static_cast<bool>(mark.default_colours);
    TMyCanvasColourRec colours =
        defaults ? default_colours_and_typefaces.colourset : mark.basics.colour_rec;
    const Ttypeface_Set def =
        defaults ? default_colours_and_typefaces.default_typeface : mark.default_typeface;
    const Ttypeface_Set high =
        defaults ? default_colours_and_typefaces.highlight_typeface : mark.highlight_typeface;
    const bool paint_background = !defaults || !Transparent_Background;
    // Monochrome replaces any mark colours with the standard set.
    if (MonoChrome) colours = BogStandardColours();
    canvas.Brush().Color = colours.colours[Selecionado ? tct_selected_background : tct_background];
    canvas.Brush().Style = paint_background ? bsSolid : bsClear;
    canvas.SetBkMode(paint_background ? OPAQUE : TRANSPARENT);
    if (DeletedEntry) {
        // The grid's colour and style stay; the text is struck out.
        TFontStyles styles = canvas.Font().Style();
        styles.Include(fsStrikeOut);
        TryToSetFontStyle(canvas, styles);
        return;
    }
    canvas.Font().SetColor(colours.colours[Selecionado ? tct_selected_text : tct_text]);
    TryToSetFontStyle(canvas, TypeFaceToFontStyles(DrawnTypefaces(Selecionado ? high : def)));
}

TNextWordFitting TMyTextDrawer::NextWordFitsOK(const TWordChunkList& chunks, int32_t next, int32_t x,
                                               const TRect& rect) const {
    // An index past either end, such as -1 for no next word, ends the line as done.
    if (next < 0 || next >= chunks.Count()) return nw_done_all;
    const int32_t w = chunks.Chunk(next).pixel_width;
    // The chunk must fit within the margin on the side the line grows toward.
    if (RightToLeft()) return x - w >= rect.Left + edge_margin ? nw_fits_OK : nw_wont_fit;
    return x + w <= rect.Right - edge_margin ? nw_fits_OK : nw_wont_fit;
}

TWordFitSpan TMyTextDrawer::ComputedFitSpan(int32_t first, int32_t width,
                                            TWordChunkList& chunks) const {
    TWordFitSpan span;
    // Left-to-right-only chunks with default alignment skip measuring: the span takes every
    // remaining chunk with width 0, and PaintOneLine's per-chunk fit test ends the line.
    if (!chunks.has_odd_directions && Alignamento == default_aligned) {
        span = {first, chunks.Count() - 1, 0, false};
        return span;
    }
    // Blanks at the ends of the span are left out of the measure only for non-default alignment;
    // on a right-to-left base the fitted run is then reordered.
    chunks.WhichWordsFit(first, width, span, Alignamento != default_aligned);
    if (RightToLeft() && span.has_odd_direction)
        ReorderAnyLTRSinRTLSequences(chunks, span.first, span.last);
    return span;
}

void TMyTextDrawer::PaintShortenedChunk(const TWordChunk& chunk, int32_t x, int32_t y,
                                        const TRect& rect, TCanvas& canvas) const {
    // The shortened form must be narrower than the rect less one 'M'; measuring mode shortens but
    // draws nothing.
    const int32_t limit = (rect.Right - rect.Left) - canvas.TextWidth(u"M");
    const std::u16string shown = MiddleEllipsisForm(
        chunk.w, [&](const std::u16string& w) { return canvas.TextWidth(w) < limit; });
    if (fjust_measuring) return;
    TRect r = rect;
    r.Top = y;
    // Right alignment ends the text at x; other alignments draw it centred or right-aligned within
    // the rect from row y.
    if (Alignamento == right_aligned) r.Right = x;
    canvas.DrawText(shown, r,
                    DT_SINGLELINE | DT_NOPREFIX | (Alignamento == centre_aligned ? DT_CENTER : DT_RIGHT));
}

// Paints one line, starting at chunk first, as row line, and returns the index of the last chunk
// it visited; state tells why it stopped. When chunks run in both directions or the alignment is
// not default, the span is fitted first and the line ends exactly at its last chunk; otherwise
// chunks are painted until the next one would cross the margin.
int32_t TMyTextDrawer::PaintOneLine(int32_t first, int32_t line, const TRect& rect,
                                    TCanvas& canvas, TWordChunkList& chunks,
                                    TNextWordFitting& state) {
    state = nw_untested;
    const int32_t rect_width = rect.Right - rect.Left;
    const bool fitted = chunks.has_odd_directions || Alignamento != default_aligned;
    const TWordFitSpan span = ComputedFitSpan(first, rect_width - 2 * edge_margin, chunks);
    int32_t x;
    // Start x: centred on the span width, against the far side for right and decimal alignment (1
    // pixel in), or at the near margin.
    switch (Alignamento) {
        case centre_aligned:
            x = RightToLeft() ? rect.Right - (rect_width - span.width) / 2
                              : rect.Left + (rect_width - span.width) / 2;
            break;
        case right_aligned:
        case decimal_aligned:
            x = RightToLeft() ? rect.Left + span.width + 1 : rect.Right - span.width - 1;
            break;
        default:
            x = GetPlaceXNearMargin(rect);
    }
    const int32_t y = (line_height + interline_spacing) * line + rect.Top;
    // Right-to-left text is drawn with x as its right end, which is why x moves leftwards.
    canvas.SetTextAlign(RightToLeft() ? TA_RIGHT : TA_LEFT);
    int32_t last = first;
    for (int32_t i = first; i < chunks.Count() && (state == nw_untested || state == nw_fits_OK); ++i) {
        const TWordChunk& c = chunks.Chunk(i);
        last = i;
        // A space that would open a continuation line is passed over without drawing or moving x,
        // though it still counts as visited.
        if (!(line > 0 && i == first && IsSpaceChunk(c.w))) {
            // A chunk wider than the rect under default alignment, or any visible chunk when
            // fitting found no room, is drawn shortened with a middle ellipsis.
            if ((c.pixel_width > rect_width && Alignamento == default_aligned) ||
                (fitted && span.width == 0 && c.pixel_width > 0)) {
                PaintShortenedChunk(c, x, y, rect, canvas);
            } else {
                SetColoursAndTypeForWord(c, canvas);
                if (!fjust_measuring) canvas.ExtTextOut(x, y, GetMyTextFlags(BaseDirection), &rect, c.w);
                // SetColoursAndTypeForWord sets an opaque mode for marked chunks, so a transparent
                // draw puts it back.
                if (Transparent_Background) canvas.SetBkMode(TRANSPARENT);
            }
            ShiftUpLinePixels(x, c, RightToLeft());
        }
        // In fitted mode reaching span.last ends the loop with nw_found_span; otherwise the next
        // chunk's own fit test decides.
        state = fitted && i == span.last ? nw_found_span : NextWordFitsOK(chunks, i + 1, x, rect);
    }
    return last;
}

// Draws text in rect with search hits marked and returns the height used, one step of line_height
// plus interline_spacing per line the loop reaches. The drawer's settings are replaced by the
// arguments and kept for the short overload.
int32_t TMyTextDrawer::DrawAChunkofText(const std::u16string& text, TCanvas& canvas,
                                        const TRect& rect, LCID locale, TCVAlignment alignment,
                                        bool selected, bool vertically_centred, bool word_wrapped,
                                        bool transparent) {
    if (text.empty()) return 0;
    BaseDirection = BiDiModeFromLCID(locale);
    Alignamento = alignment;
    Selecionado = selected;
    VCentred = vertically_centred;
    Word_wrapped = word_wrapped;
    Transparent_Background = transparent;

    TWordChunkList chunks(default_colours_and_typefaces, u' ', false);
    // The drawer's own marks: a caller's list is never cleared here.
    defaultExtraFontList->Clear();
    TSearchWordItems& searches = Searchlist();
    // Each hit becomes a mark in the search colours, switched on at its first position and off at
    // the position after it, in the sorted order that LoadFrom's lookup reads.
    if (searches.Count() > 0) {
        const auto found = FindBoundedSWPositionsInString(searches, text);
        for (int32_t i = 0; i < found->Count(); ++i) {
            const int64_t pair = found->GetAValue(i);
            alignas(4) TExtraFontRec mark;
            mark.basics.switch_on_at_char = LoInt64(pair);
            mark.basics.switch_off_at_char = HiInt64(pair);
            mark.basics.colour_rec = search_colours_and_style.colourset;
            mark.default_typeface = search_colours_and_style.default_typeface;
            mark.highlight_typeface = search_colours_and_style.highlight_typeface;
            mark.default_colours = false;
            defaultExtraFontList->AddOne(mark);
        }
    }
    // sw_start is the text's length so that FirstCharPosAboveSpace's answer normally sets where
    // chunking starts; as a plain list nothing is padded and the result is not needed.
    chunks.LoadFrom(text, static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)), 0,
                    defaultExtraFontList.get(), canvas, locale, BaseDirection, false);

    // The background is filled before painting only for an opaque draw that is not just measuring.
    const TMyCanvasColourRec colours =
        MonoChrome ? BogStandardColours() : default_colours_and_typefaces.colourset;
    canvas.Brush().Color = colours.colours[selected ? tct_selected_background : tct_background];
    if (!transparent) {
        canvas.Brush().Style = bsSolid;
        if (!fjust_measuring) canvas.FillRect(rect);
        canvas.SetBkMode(OPAQUE);
    } else {
        canvas.SetBkMode(TRANSPARENT);
    }
    // A one-'M' margin applies only to wrapped text that is not right-aligned.
    edge_margin = word_wrapped && alignment != right_aligned ? canvas.TextWidth(u"M") : 0;
    // 'yTTG' covers capitals and descenders for the row height.
    line_height = canvas.TextHeight(u"yTTG");

    // Each pass paints one line from first; the loop ends when wrapping is off, all chunks are
    // done, or the next line's top would reach the rect's bottom. Example: step 18 and three lines
    // give 54.
    const int32_t step = line_height + interline_spacing;
    int32_t result = step;
    int32_t first = 0, n = 0;
    while (first < chunks.Count()) {
        TNextWordFitting state;
        const int32_t last = PaintOneLine(first, n, rect, canvas, chunks, state);
        if (!word_wrapped || state == nw_done_all) break;
        first = last + 1;
        ++n;
        result = step * (n + 1);
        // The next line would begin at or below the rect's bottom edge.
        if (static_cast<int64_t>(rect.Top) + int64_t{step} * n >= rect.Bottom) break;
    }
    canvas.SetTextAlign(TA_LEFT);
    return result;
}

int32_t TMyTextDrawer::DrawAChunkofText(const std::u16string& text, TCanvas& canvas,
                                        const TRect& rect, LCID locale) {
    // Redraws with the alignment, selection and other settings kept from the last full call.
    return DrawAChunkofText(text, canvas, rect, locale, Alignamento, Selecionado, VCentred,
                            Word_wrapped, Transparent_Background);
}

// Paints text as a single line with the caller's conc marks if set, else the drawer's own marks as
// last filled; the search list is not consulted and edge_margin stays as the last draw left it.
void TMyTextDrawer::ParseAndPaintOneLine(const std::u16string& text, TCanvas& canvas,
                                         const TRect& rect, TCVAlignment alignment, bool, bool,
                                         LCID locale) {
    if (text.empty()) return;
    BaseDirection = BiDiModeFromLCID(locale);
    TWordChunkList chunks(default_colours_and_typefaces, u' ', false);
    chunks.LoadFrom(text, static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)), 0,
                    GetAdditionalFontList(), canvas, locale, BaseDirection, false);
    line_height = canvas.TextHeight(u"yTTG");
    Alignamento = alignment;
    TNextWordFitting state;
    PaintOneLine(0, 0, rect, canvas, chunks, state);
    canvas.SetTextAlign(TA_LEFT);
}

// Paints the chunks at the given indices in the order given, from position, each with its own
// colours, and stops once the next listed chunk would cross the margin or there is none; indices
// outside the list are passed over.
void TMyTextDrawer::ConcPaintOneLineByWordNumbers(const std::vector<int32_t>& indices,
                                                  TPoint position, const TRect& rect,
                                                  TWordChunkList& chunks, TCanvas& canvas) {
    BaseDirection = chunks.BaseDirection;
    canvas.SetTextAlign(RightToLeft() ? TA_RIGHT : TA_LEFT);
    for (size_t k = 0; k < indices.size(); ++k) {
        const int32_t i = indices[k];
        if (i < 0 || i >= chunks.Count()) continue;
        const TWordChunk& c = chunks.Chunk(i);
        SetColoursAndTypeForWord(c, canvas);
        canvas.ExtTextOut(position.X, position.Y, GetMyTextFlags(BaseDirection), &rect, c.w);
        if (Transparent_Background) canvas.SetBkMode(TRANSPARENT);
        ShiftUpLinePixels(position.X, c, RightToLeft());
        // -1 after the last index makes NextWordFitsOK answer done.
        const int32_t next = k + 1 < indices.size() ? indices[k + 1] : -1;
        if (NextWordFitsOK(chunks, next, position.X, rect) != nw_fits_OK) break;
    }
}

void TMyTextDrawer::PaintAColouredConcLine(bool selected, bool preceding,
                                           std::vector<int32_t> indices, TWordChunkList& chunks,
                                           TPoint position, const TRect& rect, TCanvas& canvas) {
    Selecionado = selected;
    Transparent_Background = true;
    // Preceding chunks are collected from the search word outwards, so reversing puts them in text
    // order.
    if (preceding) std::reverse(indices.begin(), indices.end());
    ConcPaintOneLineByWordNumbers(indices, position, rect, chunks, canvas);
}

// Groups chunk indices from centre on into lines, the first starting at at.X; a chunk that would
// cross the right margin opens a new line at the left margin, one row lower, after the chunks laid
// out so far are reordered when directions mix. A line below work's bottom clears
// text_fits_within_Rect; when measuring, a new line with index up to 8 extends work.Bottom by h
// instead, otherwise layout stops there, leaving that last line empty.
TMyTextDrawer::TLines TMyTextDrawer::LayOutFollowing(TWordChunkList& chunks, int32_t centre,
                                                     TPoint at, int32_t h, TRect& work) {
    TLines lines(1);
    int32_t x = at.X, y = at.Y;
    for (int32_t i = centre; i < chunks.Count(); ++i) {
        const int32_t w = chunks.Chunk(i).pixel_width;
        if (work.Right - edge_margin < x + w) {
            x = work.Left + edge_margin;
            y += h + interline_spacing;
            if (chunks.has_odd_directions) ReorderAnyLTRSinRTLSequences(chunks, centre, i - 1);
            lines.emplace_back();
            if (y + h > work.Bottom) {
                text_fits_within_Rect = false;
                if (!(fjust_measuring && lines.size() - 1 <= 8)) break;
                work.Bottom += h;
            }
        }
        lines.back().push_back(i);
        x += w;
    }
    return lines;
}

TMyTextDrawer::TLines TMyTextDrawer::LayOutPreceding(TWordChunkList& chunks, int32_t centre,
                                                     TPoint at, int32_t h, TRect& work) {
    TLines lines(1);
    int32_t x = at.X, y = at.Y;
    for (int32_t i = centre - 1; i >= 0; --i) {
        const int32_t w = chunks.Chunk(i).pixel_width;
        if (work.Left + edge_margin > x - w) {
            x = work.Right - edge_margin;
            y -= h + interline_spacing;
            if (chunks.has_odd_directions) ReorderAnyLTRSinRTLSequences(chunks, i + 1, centre);
            lines.emplace_back();
            if (y < work.Top) {
                text_fits_within_Rect = false;
                if (!(fjust_measuring && lines.size() - 1 <= 8)) break;
                work.Top -= h;
            }
        }
        lines.back().push_back(i);
        x -= w;
    }
    return lines;
}

namespace {

// The line holding chunk i; -1 when none does.
int32_t LineHolding(const std::vector<std::vector<int32_t>>& lines, int32_t i) {
    for (size_t n = 0; n < lines.size(); ++n)
        if (std::find(lines[n].begin(), lines[n].end(), i) != lines[n].end())
            return static_cast<int32_t>(n);
    return -1;
}

}  // namespace

// Draws a concordance line centred on the chunk holding the search word and returns work, which
// grows only when measuring overflows it. The centre chunk starts at the rect's dead centre,
// shifted by HorizontalConcDisplacement widths of 'n'; the following lines are laid out and
// painted, then the preceding ones, and either layout may reorder chunks. Nothing is painted when
// LoadFrom finds no centre chunk.
TRect TMyTextDrawer::DrawConcText(const std::u16string& text, int32_t sw_start, int32_t sw_length,
                                  TCanvas& canvas, LCID locale, TExtraFontList* marks,
                                  const TRect& rect, bool selected, bool pad_wanted,
                                  TCVoutput output) {
    if (text.empty()) return rect;
    BaseDirection = BiDiModeFromLCID(locale);
    Alignamento = centre_aligned;
    // The caller's marks replace the drawer's for GetAdditionalFontList and stay set after return.
    concExtraFontList = marks;
    text_fits_within_Rect = true;
    TRect work = rect;
    // Printed output shows no selection.
    bool shown_selected = selected;
    // Selection setup runs only when drawing; a deleted entry keeps the selection as passed.
    if (!fjust_measuring) {
        SetupHighlightOutputColours(canvas, selected, output, rect);
        if (!DeletedEntry) shown_selected = Selecionado;
    }
    const int32_t h = ComputedTextHeight(canvas);
    // A margin of one blank's width, used by layout and by the placement of later lines.
    edge_margin = canvas.TextWidth(u" ");
    TWordChunkList chunks(default_colours_and_typefaces, searchword_padding_character, true);
    TPoint centre = ComputedRectDeadCentre(rect, h);
    centre.X += ComputedTextDisplacement(canvas, HorizontalConcDisplacement);
    const int32_t c = chunks.LoadFrom(text, sw_start, sw_length, GetAdditionalFontList(), canvas,
                                      locale, BaseDirection, pad_wanted);
    if (c >= 0) {
        canvas.SetTextAlign(TA_LEFT);
        const TLines following = LayOutFollowing(chunks, c, centre, h, work);
        if (!fjust_measuring) {
            // Walks the laid-out lines through chunk indices: paint the line holding i, then go on
            // after its last chunk, until an index lies in no line.
            for (int32_t i = c, n; (n = LineHolding(following, i)) >= 0;) {
                const std::vector<int32_t>& line = following[static_cast<size_t>(n)];
                // The first line continues from the centre point itself; later lines are centred,
                // except the last, which starts at the near margin for left to right and at the
                // right margin for right to left, each h lower per line.
                if (n == 0) {
                    PaintAColouredConcLine(shown_selected, false, line, chunks, centre, work, canvas);
                } else {
                    const bool last = static_cast<size_t>(n) + 1 == following.size();
                    const TCVAlignment a = !last ? centre_aligned
                                           : RightToLeft() ? right_aligned
                                                           : default_aligned;
                    const TPoint at{GetPlaceXForLineWidth(work, chunks.LineWidth(line), a),
                                    centre.Y + n * h};
                    ConcPaintOneLineByWordNumbers(line, at, work, chunks, canvas);
                }
                i = line.back() + 1;
            }
        }
        const TLines preceding = LayOutPreceding(chunks, c, centre, h, work);
        if (!fjust_measuring) {
            for (int32_t i = c - 1, n; i >= 0 && (n = LineHolding(preceding, i)) >= 0;) {
                const std::vector<int32_t>& line = preceding[static_cast<size_t>(n)];
                const int32_t w = chunks.LineWidth(line);
                if (n == 0) {
                    // The first preceding line ends at the centre: its left end is centre.X - w,
                    // or for right to left, drawn right-aligned, its right end is centre.X + w
                    // held to the right margin.
                    int32_t x = centre.X - w;
                    if (RightToLeft()) {
                        canvas.SetTextAlign(TA_RIGHT);
                        x = std::min(work.Right - edge_margin, centre.X + w);
                    }
                    PaintAColouredConcLine(shown_selected, true, line, chunks, {x, centre.Y}, work,
                                           canvas);
                } else {
                    const bool last = static_cast<size_t>(n) + 1 == preceding.size();
                    const TCVAlignment a = !last ? centre_aligned
                                           : RightToLeft() ? default_aligned
                                                           : right_aligned;
                    // Other preceding lines are reversed into text order; the topmost sits against
                    // the right margin for left to right and the left margin for right to left,
                    // the rest centred, each h higher per line.
                    std::vector<int32_t> reading(line.rbegin(), line.rend());
                    ConcPaintOneLineByWordNumbers(
                        reading, {GetPlaceXForLineWidth(work, w, a), centre.Y - n * h}, work, chunks,
                        canvas);
                }
                // Indices in a preceding line descend, so back() is its lowest and the walk
                // continues just before it.
                i = line.back() - 1;
            }
        }
    }
    // Text alignment is left as TA_LEFT for whatever draws next.
    canvas.SetTextAlign(TA_LEFT);
    return work;
}

}  // namespace cv
