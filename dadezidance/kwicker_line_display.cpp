/*
 * Builds the display text of one dadezidance line for a grid cell and places its search word in
 * the middle of a fixed-width window. PrepareLineDisplay clears the list's shared position and
 * item buffers, then a TLinePreparer copies the line text, loads span, tag and context-word
 * positions, turns them into 1-based line positions in Srt_Pos_info, and adds word and tag items
 * to SortAndTagPosList. It sorts the items, erases hidden tags while shifting every stored
 * position, and may keep only a sentence or a tag string. The display midpoint, centre length and
 * context marker are left in the list's TKwickerLineDisplay, so CentreLineInWindow and
 * InsertTextMarkers must run after preparing the same row. DadezidanceCellData picks the work by
 * column.
 */
#include "dadezidance/kwicker_line_display.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_entry.h"
#include "platform/vcl/Format.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/my_string_functions_markup.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// Tag numbers 0 and 1024 both count as empty tags, shown or hidden together by hide_empty_tags.
constexpr int32_t kEmptyTag = 0;
constexpr int32_t kSearchWordEmptyTag = 1024;
constexpr int32_t kFirstUnitMark = 2062;  // sentence, paragraph, heading, section: two each
constexpr int32_t kLastUnitMark = 2069;
// Used by TagStringOnly to replace each visible character outside the tag string, so the text
// keeps its length and every stored position stays valid.
constexpr char16_t kEllipsis = 0x2026;
// The end-of-sentence marker among the text settings' standard markers.
constexpr int kSentenceEndMarker = 15;

// Positions are kept as int16, so larger values saturate: 40000 becomes 32767 and -40000 becomes
// -32768.
int16_t Short(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The code point at 0-based unit i.
UChar32 CodePointAt(std::u16string_view t, size_t i) {
    // U16_GET with a start of 0 steps back when i falls on a trail unit, so the whole pair is
    // read; an unpaired surrogate comes back as itself.
    UChar32 c;
    U16_GET(t.data(), 0, i, t.size(), c);
    return c;
}

bool IsLetterOrDigit(UChar32 c) { return u_isalpha(c) || u_isdigit(c); }

// The first n units of t, a surrogate pair at the cut kept whole or dropped.
void CutTo(std::u16string& t, int64_t n) {
    if (n < 0) n = 0;
    if (n >= static_cast<int64_t>(t.size())) return;
    // When the last kept unit would be a lead surrogate it is dropped too: cutting a 4-unit text
    // to 3 with a pair at units 2 and 3 keeps only 2.
    if (n > 0 && U16_IS_LEAD(t[static_cast<size_t>(n - 1)])) --n;
    t.resize(static_cast<size_t>(n));
}

// Characters from 0-based `from`, at most n units, without half pairs at the
// edges.
std::u16string Slice(std::u16string_view t, int64_t from, int64_t n) {
    if (from < 0) from = 0;
    if (n <= 0 || from >= static_cast<int64_t>(t.size())) return {};
    // A start on a trail unit moves one unit right, so the slice never begins with half a pair.
    if (from > 0 && U16_IS_TRAIL(t[static_cast<size_t>(from)])) ++from;
    int64_t to = std::min<int64_t>(from + n, static_cast<int64_t>(t.size()));
    // An end that would split a pair moves one unit left; the result can then be shorter than n.
    if (to > from && to < static_cast<int64_t>(t.size()) && U16_IS_LEAD(t[static_cast<size_t>(to - 1)])) --to;
    return to > from ? std::u16string(t.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)))
                     : std::u16string();
}

// The text with trailing characters of code 32 or below removed.
size_t TrimmedLength(std::u16string_view t) {
    // Code 32 and below covers the space and all control characters.
    size_t n = t.size();
    while (n > 0 && t[n - 1] <= 32) --n;
    return n;
}

// t continues with s at 0-based i.
bool ContinuesWith(std::u16string_view t, size_t i, std::u16string_view s) {
    // An empty s never matches, so an unset marker finds nothing.
    return !s.empty() && i <= t.size() && t.substr(i).starts_with(s);
}

std::u16string FixedText(const char16_t* chars, size_t capacity) {
    // The fixed array need not be NUL-terminated; reading stops at capacity.
    size_t n = 0;
    while (n < capacity && chars[n] != 0) ++n;
    return std::u16string(chars, n);
}

// Where the centred window puts the character at 0-based index i of the
// prepared line: i + offset.
int64_t CentredOffset(int32_t centre_start, int32_t centre_length, int32_t width) {
    // c is the 1-based position of the middle of the search word. For width 80, start 10 and
    // length 4, c is 12 and pad 28, so 0-based index 11 lands at 39. For start 100, c is 102 and
    // the result is -61, so index 101 lands at 40.
    const int64_t c = static_cast<int64_t>(centre_start) + centre_length / 2;
    const int64_t pad = width / 2 - c;
    // When c is zero or negative, pad can exceed the width; capping it leaves a line made only of
    // blanks.
    if (pad >= 1) return std::min<int64_t>(pad, width);  // a centre far left shows blanks only
    return -std::max<int64_t>(0, c - width / 2 - 1);
}

// One pass of PrepareLineDisplay.
class TLinePreparer {
public:
    // Holds references to the list's shared buffers and display state; every result is written
    // into them, not returned.
    TLinePreparer(TDadezidanceList& list, TDadezidanceEntry& entry, TConc_display display, THideOptionsSet hide)
        : list_(list),
          entry_(entry),
          state_(list.LineDisplay()),
          items_(*list.SortAndTagPosList),
          srt_(list.Srt_Pos_info),
          display_(display),
          hide_(hide),
          unicode_(list.OperatingInUnicode()) {}

    // The only entry point; one preparer serves one line and is not reused.
    void Run(bool blanking, drawgrid_data_rec& cell);

private:
    void LoadPositions(bool blanking);
    void AddWordItems();
    void AddTagItems();
    void FixCentreAfterSort();
    void HideTags();
    void SentenceOnly();
    void TagStringOnly();
    // The positions at or after `start` + n move n left; those inside the
    // range go to `start`. The item `except` is left alone.
    void RemoveRange(int32_t start, int32_t n, int32_t except);
    int32_t SpanStartingAt(int32_t position, int32_t from, int32_t to) const;
    // Reads srt_, not pos_, so the span must already hold its converted line position when this is
    // called.
    TSortAndTagMergedRec Word(int32_t s, TExtraFontCategory category) const;

    TDadezidanceList& list_;
    TDadezidanceEntry& entry_;
    TKwickerLineDisplay& state_;
    TSortAndTagMergedList& items_;
    std::array<TSortInfoRec, 102>& srt_;
    TConc_display display_;
    THideOptionsSet hide_;
    bool unicode_;

    // The working copy of the line; tags are erased from it and it may be cut or blanked.
    std::u16string text_;
    // Filled from the entry; index 101 is loaded but AddWordItems reads only spans 0 to 100.
    std::array<TSortInfoRec, 102> pos_{};  // starts relative to the midpoint
    std::vector<TTagPositionRec> tags_;
    std::vector<TSortInfoRec> context_;
    int32_t midpoint_ = 0;
    int32_t length_ = 0;
    // The first and last spans holding a word; both stay -1 when no span has one.
    int32_t leftmost_ = -1, rightmost_ = -1;
    // The number of tags attached to the centre span, and the 1-based position just past the last
    // of them.
    int32_t centre_tags_ = 0;
    int32_t centre_tag_end_ = 0;
    int32_t marker_context_ = 0;  // 1-based; 0: none
};

TSortAndTagMergedRec TLinePreparer::Word(int32_t s, TExtraFontCategory category) const {
    TSortAndTagMergedRec m;
    m.category = category;
    m.span_lugar = static_cast<TDadezidance_span_type>(s);
    m.string_position = srt_[static_cast<size_t>(s)].start_position;
    m.words_length = srt_[static_cast<size_t>(s)].coll_length;
    m.barrier = srt_[static_cast<size_t>(s)].barrier;
    return m;
}

void TLinePreparer::LoadPositions(bool blanking) {
    const TKwickerEntryRec& d = entry_.fData;
    // One record for each of the 102 spans, with starts measured from the midpoint.
    for (int32_t s = 0; s < 102; ++s) pos_[static_cast<size_t>(s)] = SortInfoForSpan(d, s);
    if (d.TagPositions())
        for (int32_t i = 0; i < d.TagPositions()->Count(); ++i)
            tags_.push_back(d.TagPositions()->GetTagPosition(i));
    if (d.ContextWords())
        for (int32_t i = 0; i < d.ContextWords()->Count(); ++i)
            context_.push_back(d.ContextWords()->GetSortInfo(i));
    // Without blanking, the positions stay as loaded from the entry.
    if (!blanking) return;
    // Read before BlankCentreWord, which shifts only the spans after the centre.
    const TSortInfoRec centre = pos_[span_Centre];
    const int32_t d_extra = BlankCentreWord(text_, list_.fFattest_hit, midpoint_, pos_);
    // The shifted fixed sort positions are copied into the list's record of the last line as well.
    for (int32_t s = TFixedSortSpanRange_Low; s <= TFixedSortSpanRange_High; ++s)
        SetFixedSortPosition(list_.last_KwickerEntryRec, s, pos_[static_cast<size_t>(s)]);
    // Tag positions are measured from the line start and context starts from the midpoint, so the
    // two loops below use different thresholds for "right of the search word".
    if (d_extra <= 0) return;
    // What lies right of the search word moved with it.
    const int32_t centre_end = centre.start_position + centre.coll_length;
    for (TTagPositionRec& t : tags_)
        if (t.tag_position >= midpoint_ + centre_end) t.tag_position = Short(t.tag_position + d_extra);
    for (TSortInfoRec& c : context_)
        if (c.start_position >= centre_end) c.start_position = Short(c.start_position + d_extra);
}

void TLinePreparer::AddWordItems() {
    const TConcSettingsRec32& settings = list_.Settings();
    // The span each of up to three sort levels sorts by; it stays -1 for a sort key of 11 or more,
    // which names no span.
    int32_t level_span[3] = {-1, -1, -1};
    const int32_t last_level = std::min<int32_t>(list_.SortLevelsAvailable(), third_sort);
    for (int32_t level = 0; level <= last_level; ++level) {
        const dadezidance_sort_type key = settings.Treblesort[level];
        if (key < 11) level_span[level] = SortSpanFromSort(key);
    }
    const bool highlight = list_.HighlightRec.active;
    const TDadezidance_span_type_Set& lit = entry_.fhighlightnumAndPos.Highlight_span_pos_set;
    const bool none_lit = lit.Empty();
    // Each span's start is converted and stored in srt_ before Word reads it. With highlighting
    // on, lit spans take the collocate colour, and the centre takes the centre colour only when no
    // span is lit.
    for (int32_t s = 0; s <= 100; ++s) {
        TSortInfoRec r = pos_[static_cast<size_t>(s)];
        const bool has_word = r.coll_length > 0;
        r.start_position = Short(LineIndexOfSpanStart(midpoint_, r.start_position));
        srt_[static_cast<size_t>(s)] = r;
        if (has_word) {
            if (leftmost_ < 0) leftmost_ = s;
            rightmost_ = s;
        }
        const auto span = static_cast<TDadezidance_span_type>(s);
        if (!highlight) {
            if (s == span_Centre) items_.AddItem(Word(s, efc_centre_word));
        } else {
            if (lit.Contains(span)) items_.AddItem(Word(s, efc_colloc_highlight));
            if (s == span_Centre && none_lit) items_.AddItem(Word(s, efc_centre_word));
        }
        // A span used by a sort level gets one extra item per level, but only when it holds a
        // word.
        if (has_word)
            for (int32_t level = 0; level < 3; ++level)
                if (level_span[level] == s) items_.AddItem(Word(s, SortLevelFontCategory(level + 1)));
    }
    const int16_t centre_start = pos_[span_Centre].start_position;
    for (const TSortInfoRec& c : context_) {
        TSortAndTagMergedRec m;
        m.category = efc_context_word;
        m.string_position = LineIndexOfSpanStart(midpoint_, c.start_position);
        m.words_length = c.coll_length;
        m.barrier = c.barrier;
        // A context word that starts exactly where a span's word starts is tied to that span;
        // otherwise its span stays unset.
        const int32_t s = SpanStartingAt(m.string_position, leftmost_, rightmost_);
        if (s >= 0) m.span_lugar = static_cast<TDadezidance_span_type>(s);
        items_.AddItem(m);
        // Remembers the first context word that does not start at the search word, as a 1-based
        // line position, for the export marker.
        if (marker_context_ == 0 && c.start_position != centre_start) marker_context_ = m.string_position;
    }
}

int32_t TLinePreparer::SpanStartingAt(int32_t position, int32_t from, int32_t to) const {
    // Without any span holding a word, leftmost_ is -1 and nothing can match.
    if (from < 0) return -1;
    for (int32_t s = from; s <= to; ++s)
        if (srt_[static_cast<size_t>(s)].coll_length > 0 && srt_[static_cast<size_t>(s)].start_position == position)
            return s;
    return -1;
}

void TLinePreparer::AddTagItems() {
    const TKwickerEntryRecHeld& b = entry_.fData.base;
    const bool sw_tagged = static_cast<bool>(b.sw_contains_a_tag);
    const bool colour_tags = list_.Holder() && list_.Holder()->HasColourTags();
    const int32_t centre_start = srt_[span_Centre].start_position;
    // L1's start counts as 0 when L1 holds no word, so any empty search-word tag before the centre
    // qualifies.
    const int32_t l1_start = srt_[span_L01].coll_length > 0 ? srt_[span_L01].start_position : 0;
    // The tags before the end of the text, and the last empty search-word
    // tag between L1 and the Centre.
    size_t considered = 0;
    int32_t remembered = -1;
    // Tags are taken in stored order and the scan stops at the first tag at or past the trimmed
    // text length. It also remembers the last empty search-word tag lying after L1's start and
    // ending at or before the centre.
    while (considered < tags_.size() && tags_[considered].tag_position < length_) {
        const TTagPositionRec& t = tags_[considered];
        // tag_position is 0-based; items use 1-based positions.
        const int32_t start = t.tag_position + 1;
        if (t.tag_number == kSearchWordEmptyTag && start > l1_start && start + t.used_length <= centre_start)
            remembered = static_cast<int32_t>(considered);
        ++considered;
    }
    int32_t running = leftmost_;
    for (size_t i = 0; i < considered; ++i) {
        const TTagPositionRec& t = tags_[i];
        // Tags of zero length add no item.
        if (t.used_length <= 0) continue;
        TSortAndTagMergedRec m;
        m.isATag = true;
        m.category = efc_tag;
        m.is_pre_SW_EMPTY = static_cast<int32_t>(i) == remembered;
        m.tag_length = t.used_length;
        m.string_position = t.tag_position + 1;
        m.tag_number = t.tag_number;
        m.tag_to_show = TagShown(t.tag_number, hide_, display_);
        m.Colouring_word_instead_of_tag = !m.tag_to_show && colour_tags;
        // The remembered tag is not tied to a span. Any other tag belongs to the first span, from
        // `running` on, whose word starts exactly where the tag ends. With a tagged search word, a
        // tag ending inside the centre's extent also belongs to the centre when the centre still
        // covers the word after it.
        if (!m.is_pre_SW_EMPTY && running >= 0) {
            // A tag that opens a word belongs to that word.
            const int32_t end = m.string_position + m.tag_length;
            int32_t found = -1;
            for (int32_t s = running; s <= rightmost_ && found < 0; ++s) {
                const TSortInfoRec& r = srt_[static_cast<size_t>(s)];
                if (r.coll_length > 0 && r.start_position == end) found = s;
                if (s == span_Centre && sw_tagged && end > centre_start &&
                    end < centre_start + state_.centre_length &&
                    centre_start + state_.centre_length >= end + NextWordLength(text_, end))
                    found = s;
            }
            if (found >= 0) {
                m.span_lugar = static_cast<TDadezidance_span_type>(found);
                if (found == span_Centre) {
                    ++centre_tags_;
                    centre_tag_end_ = end;
                    // The display midpoint moves to the 0-based index just after the tag, so
                    // centring uses the word rather than its markup.
                    state_.display_midpoint = end - 1;
                    // For a run of tags, this stores the length of the first one. For "<a><b>" at
                    // position 5, end is 11 and '>' is found at index 6, so end_of_first_tag is 6
                    // - 4 + 1 = 3.
                    const size_t close = text_.find(u'>', static_cast<size_t>(m.string_position - 1));
                    if (close != std::u16string::npos && static_cast<int32_t>(close) < end - 1)
                        m.end_of_first_tag = static_cast<int32_t>(close) - (m.string_position - 1) + 1;
                    // After an empty search-word tag, the centre length becomes that of the next
                    // word. With an untagged search word, the tag's units come off the centre
                    // length.
                    if (t.tag_number == kSearchWordEmptyTag)
                        state_.centre_length = NextWordLength(text_, end);
                    else if (!sw_tagged)
                        state_.centre_length = std::max(0, state_.centre_length - m.tag_length);
                }
                // Staying on the centre lets further tags join it; any other match moves past that
                // span, so spans are matched left to right.
                running = found == span_Centre ? found : found + 1;
            }
        }
        items_.AddItem(m);
        // Overwritten for every tag added, so it ends up describing the last tag added.
        list_.last_KwickerEntryRec.showing_empty_tag_by_SW =
            m.tag_to_show && m.tag_number == kSearchWordEmptyTag;
    }
}

void TLinePreparer::FixCentreAfterSort() {
    // Sorting has to come first; the later steps find items by index in the sorted order.
    items_.SortEm();
    // With more than one tag on the centre, each empty search-word tag there keeps only the length
    // of its first tag.
    if (centre_tags_ > 1)
        for (int32_t i = 0; i < items_.Count(); ++i) {
            TSortAndTagMergedRec m = items_.GetItem(i);
            if (m.isATag && m.tag_number == kSearchWordEmptyTag && m.span_lugar == span_Centre &&
                m.end_of_first_tag > 0) {
                m.tag_length = m.end_of_first_tag;
                items_.SetItem(i, m);
            }
        }
    // The word item of the centre moves to just past its last tag and takes the adjusted centre
    // length.
    if (centre_tags_ > 0) {
        const int32_t k = items_.IndexOfNonTagCentreSpan();
        items_.SetStringPosition(k, centre_tag_end_);
        items_.SetWordsLength(k, state_.centre_length);
    }
}

void TLinePreparer::RemoveRange(int32_t start, int32_t n, int32_t except) {
    if (n <= 0) return;
    // Positions are 1-based. For start 5 and n 3, positions 6 and 7 become 5, 8 becomes 5, 10
    // becomes 7 and 4 stays 4.
    const auto moved = [&](int32_t p) { return p >= start + n ? p - n : p > start ? start : p; };
    for (TSortInfoRec& r : srt_) r.start_position = Short(moved(r.start_position));
    // display_midpoint is 0-based, so it is shifted as a 1-based position and turned back.
    state_.display_midpoint = moved(state_.display_midpoint + 1) - 1;
    if (marker_context_ > 0) marker_context_ = moved(marker_context_);
    for (int32_t j = 0; j < items_.Count(); ++j)
        if (j != except) items_.SetStringPosition(j, moved(items_.GetItem(j).string_position));
}

void TLinePreparer::HideTags() {
    const bool sw_tagged = static_cast<bool>(entry_.fData.base.sw_contains_a_tag);
    for (int32_t i = 0; i < items_.Count(); ++i) {
        TSortAndTagMergedRec m = items_.GetItem(i);
        // Only tags that are hidden and still have a length are erased.
        if (!m.isATag || m.tag_to_show || m.tag_length == 0) continue;
        const int32_t start = m.string_position;
        if (start < 1 || start > static_cast<int32_t>(text_.size())) continue;
        // A tag running past the end of the text is erased only up to the end.
        const int32_t n = std::min<int32_t>(m.tag_length, static_cast<int32_t>(text_.size()) - (start - 1));
        text_.erase(static_cast<size_t>(start - 1), static_cast<size_t>(n));
        // Erasing shifts every later position, so each hidden tag further on is looked up at its
        // already moved place.
        RemoveRange(start, n, i);
        if (m.span_lugar != span_Centre) {
            // A hidden tag on another span takes the length of the word now at its position.
            m.words_length = NextWordLength(text_, start);
        } else {
            // The search word shown without markup.
            const int32_t k = items_.IndexOfNonTagCentreSpan();
            // The search word is taken from the centre's word item, or from the centre span when
            // there is none. A tagged search word is read from the erased tag's place instead.
            int32_t from = k >= 0 ? items_.GetItem(k).string_position : srt_[span_Centre].start_position;
            int32_t word_length = state_.centre_length;
            if (sw_tagged) {
                from = start;
                word_length = NextWordLength(text_, start);
            }
            std::u16string word;
            if (from >= 1 && from <= static_cast<int32_t>(text_.size()) && word_length > 0)
                word = text_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(word_length));
            // Markup between '<' and '>' inside the search word is stripped, so the word is shown
            // as plain text.
            const std::u16string form = WithoutMarkup(word, u'<', u'>', static_cast<int32_t>(word.size()));
            const auto form_length = static_cast<int32_t>(form.size());
            if (form_length != state_.centre_length) {
                state_.centre_length = form_length;
                items_.SetWordsLength(k, form_length);
            }
            // When markup was stripped, the later centre tags get zero length because their text
            // is already gone, and positions past the shortened word move left.
            if (form.size() != word.size()) {
                text_.replace(static_cast<size_t>(from - 1), word.size(), form);
                for (int32_t j = i + 1; j < items_.Count(); ++j) {
                    TSortAndTagMergedRec later = items_.GetItem(j);
                    if (later.isATag && later.span_lugar == span_Centre) {
                        later.tag_length = 0;
                        items_.SetItem(j, later);
                    }
                }
                RemoveRange(from + form_length, static_cast<int32_t>(word.size()) - form_length, i);
            }
        }
        // An empty search-word tag keeps no length once it is hidden.
        if (m.tag_number == kSearchWordEmptyTag) m.tag_length = 0;
        items_.SetItem(i, m);
    }
}

void TLinePreparer::SentenceOnly() {
    const auto n = static_cast<int32_t>(text_.size());
    const int32_t m = state_.display_midpoint;
    // Marks the 1-based positions covered by shown tags; the two extra slots let the sentence scan
    // read covered[n + 1] without going out of bounds.
    std::vector<uint8_t> covered(static_cast<size_t>(n) + 2, 0);
    for (int32_t i = 0; i < items_.Count(); ++i) {
        const TSortAndTagMergedRec t = items_.GetItem(i);
        if (!t.isATag || !t.tag_to_show) continue;
        for (int32_t p = std::max(1, t.string_position); p < t.string_position + t.tag_length && p <= n; ++p)
            covered[static_cast<size_t>(p)] = 1;
    }
    // The holder's text settings are used when it supplies them; otherwise the settings buffer's
    // are read into a local copy.
    const textsett_rec32* held = list_.Holder() ? list_.Holder()->HolderTextSettings() : nullptr;
    textsett_rec32 buffer;
    if (!held) {
        GetTextSettings(buffer);
        held = &buffer;
    }
    const text_segment_rec segment = held->standard_markers.Get(kSentenceEndMarker);
    const std::u16string marker = FixedText(segment.marker, std::size(segment.marker));
    int32_t start = 0;   // blank 1 .. start
    int32_t cut_to = -1;  // keep this many characters
    // With a sentence-end marker set and not auto-processed, the text before the last marker at or
    // before the midpoint is blanked, and the text is cut just after the first marker from the
    // midpoint on.
    if (!marker.empty() && !static_cast<bool>(segment.auto_process)) {
        // What precedes the marker before the search word is blanked; the
        // text ends with the marker after it.
        for (int32_t p = std::min(n, m); p >= 1 && start == 0; --p)
            if (ContinuesWith(text_, static_cast<size_t>(p), marker)) start = p;
        for (int32_t p = std::max(m, 1); p <= n && cut_to < 0; ++p)
            if (ContinuesWith(text_, static_cast<size_t>(p - 1), marker))
                cut_to = p - 1 + static_cast<int32_t>(marker.size());
    } else {
        // A sentence ends at "!", "." or "?" not followed by a digit, when the
        // next letter (or where the skip stops) is not lower-case.
        const auto ends_at = [&](int32_t p, int32_t& j) {
            // p is the 1-based position of the candidate punctuation mark.
            const char16_t c = text_[static_cast<size_t>(p - 1)];
            if (c != u'!' && c != u'.' && c != u'?') return false;
            if (p < n && u_isdigit(CodePointAt(text_, static_cast<size_t>(p)))) return false;
            j = p + 1;
            // A mark at the very end of the text always ends a sentence, and j is left at p + 1.
            if (j > n) return true;
            // Non-letters are skipped while the position after them is not inside a shown tag.
            while (j < n && !u_isalpha(CodePointAt(text_, static_cast<size_t>(j - 1))) &&
                   !covered[static_cast<size_t>(j + 1)])
                ++j;
            const UChar32 reached = CodePointAt(text_, static_cast<size_t>(j - 1));
            // The reached character must be unchanged by upper-casing, so capitals, digits and
            // spaces pass and lower-case letters fail. For "end. Next", the '.' at 4 reaches 'N'
            // at 6, so the forward pass cuts to 5 units and keeps "end. ".
            return u_toupper(reached) == reached;
        };
        int32_t j = 0;
        for (int32_t p = std::min(n, m); p >= 1 && start == 0; --p)
            if (ends_at(p, j)) start = p;
        for (int32_t p = std::max(m, 1); p <= n && cut_to < 0; ++p)
            if (ends_at(p, j)) cut_to = j - 1;
    }
    // Blanking instead of erasing keeps the length, so every stored position stays valid; only the
    // tail is ever cut.
    if (start > 0) std::fill_n(text_.begin(), start, u' ');
    if (cut_to >= 0) CutTo(text_, cut_to);
    // Records whether both a sentence start and a sentence end were found.
    entry_.fData.found_both_ends_of_sentence = start > 0 && cut_to >= 0;
}

void TLinePreparer::TagStringOnly() {
    const std::u16string& on = list_.tag_string_only_on;
    const std::u16string& off = list_.tag_string_only_off;
    const int32_t m = state_.display_midpoint;
    // A tag string needs both strings and a midpoint past the first character.
    if (on.empty() || off.empty() || m < 2) return;
    // Finds the last opening string that starts at or before the 0-based midpoint; one found at
    // index 0 is ignored.
    const size_t first = text_.rfind(on, static_cast<size_t>(m - 1));
    if (first == std::u16string::npos || first < 1) return;
    const size_t second = text_.find(off, first + on.size());
    if (second == std::u16string::npos) return;
    // Only characters above code 32 are replaced, so spacing and length are kept.
    for (size_t k = 0; k < first; ++k)
        if (text_[k] > 32) text_[k] = kEllipsis;
    for (size_t k = second + off.size(); k < text_.size(); ++k)
        if (text_[k] > 32) text_[k] = kEllipsis;
}

void TLinePreparer::Run(bool blanking, drawgrid_data_rec& cell) {
    text_ = entry_.LineText();
    // NUL and code 1 become spaces, so they do not break the text.
    for (char16_t& c : text_)
        if (c == 0 || c == 1) c = u' ';
    midpoint_ = entry_.fData.base.midpoint;
    state_.display_midpoint = midpoint_;
    // A line that ran past the end of its (now shorter) text.
    if (entry_.fData.base.byte_size_of_file > 0) {
        const int64_t left = CharactersLeftInText(entry_.fData.base, LineBytesPerCharacter(list_, entry_));
        if (left - 1 < static_cast<int64_t>(text_.size()) - midpoint_) CutTo(text_, midpoint_ + left - 1);
    }
    LoadPositions(blanking);
    // Starts as the stored centre length; AddTagItems and HideTags then adjust it.
    state_.centre_length = pos_[span_Centre].coll_length;
    if (list_.fWordsAndTagsDisplayer) list_.fWordsAndTagsDisplayer->Clear();
    // The trimmed length, so tags lying in trailing blanks are not considered.
    length_ = static_cast<int32_t>(TrimmedLength(text_));
    // These four steps depend on their order: word items fill srt_, tags attach to those spans,
    // sorting sets the indexes, and hiding shifts the sorted positions.
    AddWordItems();
    AddTagItems();
    FixCentreAfterSort();
    HideTags();
    // Taken before the sentence and tag-string steps, which blank or cut text but move no
    // positions.
    cell.dadezidance_midpoint = state_.display_midpoint;
    if (display_.Contains(conc_sentence_only)) SentenceOnly();
    if (display_.Contains(conc_tag_string_only)) TagStringOnly();
    state_.marker_context = marker_context_;
    // Trailing blanks are trimmed and a single space is appended.
    cell.base_str = text_.substr(0, TrimmedLength(text_)) + u" ";
}

}  // namespace

// ---------------------------------------------------------------------------

bool TKwickerLineDisplay::Widened(const TDadezidanceEntry* line, uint64_t generation) {
    // A change of generation makes every line count as not yet widened.
    if (!fValid || fGeneration != generation) return false;
    return fWidened.count(line) != 0;
}

void TKwickerLineDisplay::SetWidened(const TDadezidanceEntry* line, uint64_t generation) {
    // The first record in a new generation empties the set.
    if (!fValid || fGeneration != generation) {
        fWidened.clear();
        fGeneration = generation;
        fValid = true;
    }
    fWidened.insert(line);
}

bool TagShown(int32_t tag_number, THideOptionsSet hide, TConc_display display) {
    // Example: tag 2065 gives (2065 - 2062) / 2 = 1, the paragraph option; the units come in pairs
    // in the order sentence, paragraph, heading, section.
    if (tag_number == kEmptyTag || tag_number == kSearchWordEmptyTag) return !hide.Contains(hide_empty_tags);
    if (tag_number >= kFirstUnitMark && tag_number <= kLastUnitMark) {
        static constexpr THideOptions kUnitOption[4] = {hide_sentence_tags, hide_paragraph_tags, hide_heading_tags,
                                                        hide_section_tags};
        return !hide.Contains(kUnitOption[(tag_number - kFirstUnitMark) / 2]);
    }
    return !display.Contains(conc_hide_tag_file_tags);
}

int32_t BytesPerCharacterOnDisk(TFileContentsSet kind, bool unicode_list) {
    // For zip texts, and for kinds not listed, the width depends on whether the list runs in
    // Unicode.
    if (kind.Contains(fc_Zip)) return unicode_list ? 2 : 1;
    if (kind.Contains(fc_16_bit) || kind.Contains(fc_16_bit_reversed)) return 2;
    if (kind.Contains(fc_8_bit) || kind.Contains(fc_UTF8)) return 1;
    return unicode_list ? 2 : 1;
}

int64_t CharactersLeftInText(const TKwickerEntryRecHeld& line, int32_t bytes_per_character) {
    // Returns 0 when the byte position is at or past the end; a width below 1 counts as 1.
    const int64_t left = line.byte_size_of_file - static_cast<int64_t>(line.byte_position);
    return left <= 0 ? 0 : left / std::max(1, bytes_per_character);
}

int32_t BlankCentreWord(std::u16string& text, int32_t width, int32_t midpoint,
                        std::array<TSortInfoRec, 102>& positions) {
    const TSortInfoRec centre = positions[span_Centre];
    const int64_t from = static_cast<int64_t>(midpoint) + centre.start_position;
    // Nothing is blanked when the centre has no word or lies outside the text.
    if (centre.coll_length <= 0 || from < 0 || from >= static_cast<int64_t>(text.size())) return 0;
    const int64_t length = std::min<int64_t>(centre.coll_length, static_cast<int64_t>(text.size()) - from);
    std::fill_n(text.begin() + from, length, u' ');
    // Pads the blanked word up to the window width, capped at kMaxCharactersToSaveOnDisk. A width
    // of 12 and a 5-character word insert 7 spaces and shift every span after the centre by 7.
    const int64_t extra = static_cast<int64_t>(std::min(width, kMaxCharactersToSaveOnDisk)) - centre.coll_length;
    if (extra <= 0) return 0;
    text.insert(static_cast<size_t>(from + length), static_cast<size_t>(extra), u' ');
    for (size_t s = span_Centre + 1; s < positions.size(); ++s)
        positions[s].start_position = Short(positions[s].start_position + extra);
    return static_cast<int32_t>(extra);
}

int32_t NextWordLength(std::u16string_view text, int32_t position) {
    // position is 1-based. Leading non-letters and non-digits are skipped, then letter and digit
    // units are counted: "  ab1," from 1 gives 3, and a start past the end gives 0.
    size_t i = static_cast<size_t>(std::max(position, 1) - 1);
    while (i < text.size() && !IsLetterOrDigit(CodePointAt(text, i))) i += U16_LENGTH(CodePointAt(text, i));
    int32_t n = 0;
    while (i < text.size()) {
        const UChar32 c = CodePointAt(text, i);
        if (!IsLetterOrDigit(c)) break;
        n += U16_LENGTH(c);
        i += U16_LENGTH(c);
    }
    return n;
}

std::u16string CentreLineInWindow(std::u16string_view text, int32_t centre_start, int32_t centre_length,
                                  int32_t width) {
    // A width of zero or less gives an empty line.
    if (width <= 0) return {};
    const int64_t offset = CentredOffset(centre_start, centre_length, width);
    // A positive offset pads on the left; otherwise the text is sliced from -offset. Either way
    // the result has at most width units.
    if (offset >= 1) return std::u16string(static_cast<size_t>(offset), u' ') + Slice(text, 0, width - offset);
    return Slice(text, -offset, width);
}

int32_t LineBytesPerCharacter(TDadezidanceList& list, TDadezidanceEntry& line) {
    TKwickerFilenamelist* files = list.Holder() ? list.Holder()->SourceTexts() : nullptr;
    // A list without source texts, or a row outside them, leaves the kind empty, so the width
    // falls back to the Unicode default.
    const int32_t row = files ? line.SourceTextRow() : -1;
    TFileContentsSet kind;
    if (row >= 0 && row < files->Count()) kind = files->GetFileData(row).other_data.KindOfFile;
    return BytesPerCharacterOnDisk(kind, list.OperatingInUnicode());
}

void PrepareLineDisplay(TDadezidanceList& list, int32_t row, drawgrid_data_rec& cell, TConc_display display,
                        THideOptionsSet hide, bool blanking) {
    // The shared buffers are cleared even for an invalid row, so no other line's positions remain
    // in them.
    list.display_context_sorts->Clear();
    list.SortAndTagPosList->Clear();
    list.Srt_Pos_info.fill(TSortInfoRec{});
    TKwickerLineDisplay& state = list.LineDisplay();
    state.marker_context = 0;
    TDadezidanceEntry* entry = row >= 0 && row < list.Count() ? list.Line(row) : nullptr;
    // Left null for an invalid row.
    list.last_KwickerEntry = entry;
    if (!entry) return;
    list.last_KwickerEntryRec = entry->fData.base;
    list.last_KwickerEntryRec.ColouringTag_at_centre_word = false;
    list.last_KwickerEntryRec.showing_empty_tag_by_SW = false;
    state.display_midpoint = entry->fData.base.midpoint;
    state.centre_length = 0;
    // Lines that are not dadezidance lines stop here, with the state reset and the cell untouched.
    if (!entry->fData.conc_line) return;
    TLinePreparer(list, *entry, display, hide).Run(blanking, cell);
}

namespace {

// The display start and length of the search word.
void DisplayCentre(TDadezidanceList& list, int32_t& start, int32_t& length) {
    const int32_t k = list.SortAndTagPosList->IndexOfNonTagCentreSpan();
    const TKwickerLineDisplay& state = list.LineDisplay();
    // Without a centre word item, the 1-based position after the display midpoint is used.
    start = k >= 0 ? list.SortAndTagPosList->GetItem(k).string_position : state.display_midpoint + 1;
    length = state.centre_length;
}

int32_t WindowWidth(TDadezidanceList& list, bool for_status) {
    // The status bar uses the text-only character count; both widths are capped at
    // kMaxCharactersToSaveOnDisk.
    const int32_t width = for_status ? GetConcCharactersForTextOnly() : CharactersToSaveOnDisk(list.Settings());
    return std::min(width, kMaxCharactersToSaveOnDisk);
}

// The context-word and search-word markers of text export, in the centred
// line.
void InsertTextMarkers(TDadezidanceList& list, drawgrid_data_rec& cell) {
    int32_t start = 0, length = 0;
    DisplayCentre(list, start, length);
    // The same offset CentreLineInWindow used, so line positions map onto the centred text.
    const int64_t offset = CentredOffset(start, length, WindowWidth(list, list.DataIsForStatusbar));
    std::u16string& t = cell.base_str;
    const int32_t context = list.LineDisplay().marker_context;
    int64_t inserted_before_centre = 0;
    if (context > 0) {
        const std::u16string marker = GetConc_Context_W_TXT_Marker();
        const int64_t at = context - 1 + offset;
        if (at >= 0 && at <= static_cast<int64_t>(t.size())) {
            t.insert(static_cast<size_t>(at), marker);
            // A context marker placed before the search word pushes the search-word marker right
            // by the marker's length.
            if (context < start) inserted_before_centre = static_cast<int64_t>(marker.size());
        }
    }
    const int64_t at = start - 1 + offset + inserted_before_centre;
    // A marker position outside the centred text is skipped.
    if (at >= 0 && at <= static_cast<int64_t>(t.size())) t.insert(static_cast<size_t>(at), GetConc_SW_TXT_Marker());
}

}  // namespace

// Uses the display state of the last prepared line, so call it only after PrepareLineDisplay for
// this row.
std::u16string CentreLineInWindow(TDadezidanceList& list, std::u16string_view text, bool for_status) {
    int32_t start = 0, length = 0;
    DisplayCentre(list, start, length);
    return CentreLineInWindow(text, start, length, WindowWidth(list, for_status));
}

void DadezidanceCellData(TDadezidanceList& list, int32_t row, drawgrid_data_rec& cell) {
    if (row < 0 || row >= list.Count() || !list.Line(row)) return;
    TKwickerLineDisplay& state = list.LineDisplay();
    TDadezidanceEntry* line = list.Line(row);
    // A line is re-read from its text once while the rows stay as they are.
    const bool widen = list.releia_arquivo && !state.Widened(line, list.Generation());
    TKwickerEntryRecHeld rec;
    list.DadezidData(row, widen, rec);
    if (widen) state.SetWidened(line, list.Generation());
    list.last_KwickerEntryRec = rec;
    if (list.fWordsAndTagsDisplayer) list.fWordsAndTagsDisplayer->Clear();
    const TConcSettingsRec32& settings = list.Settings();
    const int32_t column = cell.TrueColumn;
    if (!cell.GridHeading.numerical) {
        cell.data_type = ddt_string;
        switch (column) {
            // Column 1 is the line itself: prepared, given a 1-based midpoint, kept uncentred in
            // kwicker_text, then centred into base_str, with export markers when custom strings
            // are being saved.
            case 1:
                cell.dadezidance_hit_len = line->fData.base.hit_characters;
                PrepareLineDisplay(list, row, cell, settings.conc_display_setting, settings.hideOptions,
                                   static_cast<bool>(settings.blanking));
                cell.dadezidance_midpoint = state.display_midpoint + 1;
                cell.kwicker_text = cell.base_str;
                cell.base_str = CentreLineInWindow(list, cell.kwicker_text, list.DataIsForStatusbar);
                if (list.include_custom_strings_saving) InsertTextMarkers(list, cell);
                break;
            case 3:
                if (line->fData.TagContext()) cell.base_str = list.GetCellString(row, column);
                break;
            case 13:
                // With blanking on, this column is left empty.
                if (!static_cast<bool>(settings.blanking)) cell.base_str = list.GetCellString(row, column);
                break;
            case 14:
                cell.data_type = ddt_julian_date;
                cell.textual_date = line->fData.base.textfile_date;
                break;
            default:
                if (column == 2 || list.IsASetColumnColumn(column))
                    cell.base_str = list.GetACategoryString(row, column);
                break;
        }
        return;
    }
    cell.n = list.NumericalData(column, row);
    TCVBaseDataClass::SetDDT_Type(cell);
    cell.ShowAsPercent = list.ShowNumColsasPercent;
    // The percentage colour is chosen from the value rounded to the nearest whole number.
    if ((cell.GridHeading.percent_data || cell.ShowAsPercent) && GetShouldColourPercentages())
        cell.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(cell.n)));
    if (cell.ShowAsPercent) {
        cell.base_str = FloatToStrF(cell.n, ffFixed, 5, cell.GridHeading.decimals);
        cell.raw_single = cell.n;
    }
}

void TDadezidanceList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                       grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // Rows the base class rejects, and edge rows, get none of the dadezidance data.
    if (!rec.DataOK || rec.IsEdgeData) return;
    DadezidanceCellData(*this, row, rec);
}

}  // namespace cv
