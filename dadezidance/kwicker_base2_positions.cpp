/*
 * Keeps three owned lists of fixed records (sort positions, tag positions, and merged display
 * items), and reads words out of a dadezidance line through its stored positions. SortInfoForSpan
 * maps a span number to the line's fixed positions or to one of its two collocate lists.
 * TextPointerAt, SpanLimit and WordBoundsAtSpan all build on it. WordAtSpan turns the bounds into
 * a UTF-16 word and may swap in a lemma headword. In an 8-bit list it goes through a per-code-page
 * byte table that is made once and shared by every thread. WordAtSpanAsEntryString reuses a
 * thread-local buffer between calls.
 */
#include "dadezidance/kwicker_base2_positions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/results/work_CV_base.h"
#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_links.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/my_types.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

namespace cv {

// ---------------------------------------------------------------------------
// Sort-position list

void TSortInfoRecList::Clear() {
    TOwnedHoldersList<TSortInfoRecHolder>::Clear();
    Pack();
}

void TSortInfoRecList::AddSortInfo(const TSortInfoRec& rec) { Add(new TSortInfoRecHolder(rec)); }

TSortInfoRec TSortInfoRecList::GetSortInfo(int32_t i) const {
    const TSortInfoRecHolder* h = HolderAt(i);
    return h ? h->rec : TSortInfoRec{};
}

bool TSortInfoRecList::SaveToStream(TStream& stream) const {
    for (int32_t i = 0; i < Count(); ++i) stream.WriteValue(HolderAt(i)->rec);
    return true;
}

bool TSortInfoRecList::ReadFromStream(int32_t count, int32_t /*version*/, TStream& stream) {
    // Both checks come before any read, so a negative count, or one whose count × 6 bytes the
    // stream cannot hold, fails without touching the list or raising its capacity.
    if (count < 0 || !stream.CountFits(count, sizeof(TSortInfoRec))) return false;
    try {
        SetCapacity(Count() + count);
        for (int32_t i = 0; i < count; ++i) AddSortInfo(stream.ReadValue<TSortInfoRec>());
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Tag-position list

void TTagPositionsList::Clear() {
    TOwnedHoldersList<TTagPositionHolder>::Clear();
    Pack();
    // Zeroing the head sets version back to 0, so a later read in the old form without a head
    // checks positions against centre_sw_position again.
    extrainfo = TTagPositionsExtraRec{};
}

void TTagPositionsList::AddTagPosition(const TTagPositionRec& rec) { Add(new TTagPositionHolder(rec)); }

TTagPositionRec TTagPositionsList::GetTagPosition(int32_t i) const {
    const TTagPositionHolder* h = HolderAt(i);
    if (h) return h->rec;
    TTagPositionRec none;
    none.tag_number = -1;
    return none;
}

void TTagPositionsList::SetToZeroLength(int32_t i) {
    if (TTagPositionHolder* h = HolderAt(i)) h->rec.used_length = 0;
}

void TTagPositionsList::ChangeColoursTo(const TextTagRec* tags, int32_t tag_count) {
    for (int32_t i = 0; i < Count(); ++i) {
        TTagPositionRec& r = HolderAt(i)->rec;
        // tag_number is 1-based, so 0 and the -1 of "no tag" both give k < 0 and are skipped, like
        // numbers past tag_count.
        const int32_t k = r.tag_number - 1;
        if (tags == nullptr || k < 0 || k >= tag_count) continue;
        r.tag_colours.foreground = tags[k].FromSwapFile.foreground_colour;
        r.tag_colours.background = tags[k].FromSwapFile.background_colour;
    }
}

bool TTagPositionsList::SaveToStream(TStream& stream) {
    // A saved head always carries a version of at least 1. A later read therefore skips the
    // version-0 check at the centre position and keeps the stored search_word_started_with_Tag.
    extrainfo.version = std::max(extrainfo.version, 1);
    stream.WriteValue(extrainfo);
    for (int32_t i = 0; i < Count(); ++i) stream.WriteValue(HolderAt(i)->rec);
    return true;
}

bool TTagPositionsList::ReadFromStream(int32_t count, TStream& stream) {
    // A negative count marks the form with a head. The magnitude is taken in 64 bits so that
    // INT32_MIN does not overflow. Example: count -3 gives n = 3 and needs 64 + 3 × 16 = 112 bytes
    // left.
    const int64_t n = std::llabs(static_cast<int64_t>(count));
    const int64_t head = count < 0 ? static_cast<int64_t>(sizeof(TTagPositionsExtraRec)) : 0;
    if (stream.BytesLeft() < head || !stream.CountFits(n, sizeof(TTagPositionRec)) ||
        n * static_cast<int64_t>(sizeof(TTagPositionRec)) > stream.BytesLeft() - head)
        return false;
    try {
        // With a positive count, extrainfo keeps whatever the caller set, above all
        // centre_sw_position.
        if (count < 0) stream.ReadValue(extrainfo);
        SetCapacity(Count() + static_cast<int32_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            const TTagPositionRec r = stream.ReadValue<TTagPositionRec>();
            // This applies only to a version-0 head or the old form: any item sitting at the
            // search word's position marks the search word as starting with a tag.
            if (extrainfo.version == 0 && r.tag_position == extrainfo.centre_sw_position)
                extrainfo.search_word_started_with_Tag = true;
            AddTagPosition(r);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Merged sort-and-tag list

void TSortAndTagMergedList::Clear() {
    TOwnedHoldersList<TSortAndTagMergedHolder>::Clear();
    Pack();
}

void TSortAndTagMergedList::AddItem(const TSortAndTagMergedRec& rec) { Add(new TSortAndTagMergedHolder(rec)); }

TSortAndTagMergedRec TSortAndTagMergedList::GetItem(int32_t i) const {
    const TSortAndTagMergedHolder* h = HolderAt(i);
    return h ? h->rec : TSortAndTagMergedRec{};
}

void TSortAndTagMergedList::SetItem(int32_t i, const TSortAndTagMergedRec& rec) {
    if (TSortAndTagMergedHolder* h = HolderAt(i)) h->rec = rec;
}

void TSortAndTagMergedList::SetStringPosition(int32_t i, int32_t value) {
    if (TSortAndTagMergedHolder* h = HolderAt(i)) h->rec.string_position = value;
}

void TSortAndTagMergedList::SetWordsLength(int32_t i, int32_t value) {
    if (TSortAndTagMergedHolder* h = HolderAt(i)) h->rec.words_length = value;
}

int32_t TSortAndTagMergedList::IndexOfNonTagCentreSpan() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TSortAndTagMergedRec& r = HolderAt(i)->rec;
        if (r.span_lugar == span_Centre && !r.isATag) return i;
    }
    return -1;
}

void TSortAndTagMergedList::SortEm() {
    void** items = List();
    // The holder pointers are sorted in place. stable_sort keeps items with equal string_position
    // in the order they were added.
    std::stable_sort(items, items + Count(), [](void* a, void* b) {
        return static_cast<TSortAndTagMergedHolder*>(a)->rec.string_position <
               static_cast<TSortAndTagMergedHolder*>(b)->rec.string_position;
    });
}

// ---------------------------------------------------------------------------
// Position routines

TSortInfoRec SortInfoForSpan(const TKwickerEntryRec& line, int32_t s) {
    // Spans 45 .. 55 come from the line's fixed positions. Below them, s = 44 (L6) is left item 0
    // and s = 40 is item 4; above them, s = 56 (R6) is right item 0. A missing list gives a zero
    // record, which means no word.
    if (s >= TFixedSortSpanRange_Low && s <= TFixedSortSpanRange_High) return FixedSortPosition(line.base, s);
    if (s >= span_L50 && s < TFixedSortSpanRange_Low)
        return line.LeftCollocs() ? line.LeftCollocs()->GetSortInfo(44 - s) : TSortInfoRec{};
    if (s > TFixedSortSpanRange_High && s <= span_R51)
        return line.RightCollocs() ? line.RightCollocs()->GetSortInfo(s - 56) : TSortInfoRec{};
    return TSortInfoRec{};
}

const void* TextPointerAt(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t start) {
    if (!line.conc_line) return nullptr;
    const bool unicode = list.OperatingInUnicode();
    const int32_t at = line.base.midpoint + start;
    // Text that is not kept is reached by plain pointer arithmetic with no bounds check. Kept text
    // is clamped to [0, length] first.
    if (!line.MadeFromKeptText()) return PointerAtCharacter(line.conc_line, unicode, at);
    // The rest of the line is read from there: the whole of it.
    const int32_t length = line.LineLength(unicode);
    return line.UnitsAt(std::clamp(at, 0, length), length, unicode);
}

const void* TextPointerForSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s) {
    return TextPointerAt(list, line, SortInfoForSpan(line, s).start_position);
}

int32_t SpanLimit(bool rightwards, int32_t far, Tcollocates_stop_at_type stop, const TKwickerEntryRec& line) {
    // A position ends the window when it holds no word, or when the boundary after it is at least
    // as strong as stop.
    const auto ends_window = [&](int32_t s) {
        const TSortInfoRec r = SortInfoForSpan(line, s);
        return r.coll_length == 0 || (stop != coll_stop_none && r.barrier >= stop);
    };
    if (rightwards) {
        // Example rightwards with far = 53 and words at 50 .. 52: no position ends the window, and
        // the loop returns 53 once s + 1 reaches far. If 51 were empty, it would return 51.
        if (far <= span_Centre) return span_Centre;
        for (int32_t s = span_Centre;; ++s) {
            if (ends_window(s)) return s;
            if (s + 1 >= far) return s + 1;
        }
    }
    // Leftwards, the boundary tested is the one after word s - 1, which lies between s - 1 and s.
    // Example with far = 47: the checks run on 49, 48 and 47, and the result is 47 unless one of
    // them ends the window. span_L50 is the hard floor.
    if (far >= span_Centre) return span_Centre;
    int32_t s = span_Centre;
    for (;;) {
        if (s <= span_L50 || ends_window(s - 1)) return s;
        --s;
        if (s <= far) return s;
    }
}

namespace {

// The characters of the 256 bytes of an 8-bit code page and their CT_CTYPE1
// classes, made once per code page.
struct TByteTable {
    int32_t code_page = -1;
    bool single_byte = true;
    std::array<char16_t, 256> chars{};
    std::array<uint16_t, 256> classes{};
};

// The tables made so far live as long as the process: the last one asked for
// is found without a lock (nor any thread-local look-up, which costs a call
// in a shared library).
const TByteTable& ByteTable(int32_t code_page) {
    // The atomic pointer lets a repeated code page skip the mutex. The release store below makes
    // the table's filled fields visible to any thread whose acquire load finds it.
    static std::atomic<const TByteTable*> last{nullptr};
    if (const TByteTable* known = last.load(std::memory_order_acquire); known && known->code_page == code_page)
        return *known;
    static std::mutex made_lock;
    // Tables are never freed, so every reference this function returns stays valid for the rest of
    // the process.
    static std::vector<std::unique_ptr<TByteTable>> made;
    const std::lock_guard<std::mutex> hold(made_lock);
    for (const auto& t : made)
        if (t->code_page == code_page) {
            last.store(t.get(), std::memory_order_release);
            return *t;
        }
    auto fresh = std::make_unique<TByteTable>();
    TByteTable& table = *fresh;
    {
        for (int32_t b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            char16_t w = 0;
            // Bytes below 0x80 map to themselves with no conversion call. A byte the code page
            // cannot convert becomes U+FFFD.
            if (b < 0x80)
                w = static_cast<char16_t>(b);
            else if (MultiByteToWideChar(static_cast<UINT>(code_page), 0, &c, 1, &w, 1) != 1)
                w = 0xFFFD;
            table.chars[static_cast<size_t>(b)] = w;
            table.classes[static_cast<size_t>(b)] = CharType1(w);
        }
        // single_byte decides in WordAtSpan whether the per-byte chars can be used, or whether the
        // whole run must be converted so that lead and trail bytes pair up.
        table.single_byte = IsSingleByteCodePage(static_cast<UINT>(code_page));
        table.code_page = code_page;
    }
    made.push_back(std::move(fresh));
    last.store(&table, std::memory_order_release);
    return table;
}

constexpr uint16_t kLetterOrDigit = C1_ALPHA | C1_DIGIT;

// The bounds in one mode: Unit is char16_t or uint8_t. text(i) is unit i of
// the line, for the units of the word and the one before it.
template <class Unit, class IsLetterOrDigit>
TWordBounds BoundsIn(const TKwickerEntryRec& line, int32_t s, int32_t length, IsLetterOrDigit letter_or_digit) {
    const TSortInfoRec pos = SortInfoForSpan(line, s);
    int32_t start = line.base.midpoint + pos.start_position;
    int32_t end = start + pos.coll_length;
    // A word that reaches the line's last unit or runs past it (end >= length) gives no bounds, as
    // does a start before the text.
    if (line.conc_line == nullptr || pos.coll_length <= 0 || end >= length || start < 0) return {};
    // One unit before start is fetched as well, so that the '<' test at the centre can read it
    // without going below unit 0.
    const int32_t first = std::max(start - 1, 0);
    const Unit* held = static_cast<const Unit*>(line.UnitsAt(first, end, sizeof(Unit) == 2));
    const auto text = [held, first](int32_t i) { return held[i - first]; };
    if (s == span_Centre) {
        if (start > 0 && text(start - 1) == Unit('<')) --start;
        if (line.base.sw_contains_a_tag) {
            // Tags at either end of the search word are left out.
            bool in_tag = false;
            int32_t i = start;
            for (; i < end; ++i) {
                if (text(i) == Unit('<')) in_tag = true;
                else if (in_tag) in_tag = text(i) != Unit('>');
                else break;
            }
            start = i;
            in_tag = false;
            int32_t j = end;
            for (; j > start; --j) {
                if (text(j - 1) == Unit('>')) in_tag = true;
                else if (in_tag) in_tag = text(j - 1) != Unit('<');
                else break;
            }
            end = j;
        }
    }
    while (end > start && !letter_or_digit(text(end - 1))) --end;
    if (end <= start) return {};
    return {start, end};
}

}  // namespace

TWordBounds WordBoundsAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s,
                             int32_t line_length) {
    if (list.OperatingInUnicode())
        return BoundsIn<char16_t>(line, s, line_length,
                                  [](char16_t c) { return (CharType1(c) & kLetterOrDigit) != 0; });
    // In an 8-bit list the letter-or-digit test uses the code page's byte classes, not a
    // per-character call.
    const uint16_t* classes = ByteTable(list.Codepage).classes.data();
    return BoundsIn<uint8_t>(line, s, line_length, [classes](uint8_t c) { return (classes[c] & kLetterOrDigit) != 0; });
}

bool UsesLemmaList(const TCVBaseDataClass& list) {
    const TDadezidanceListLinks* links = LinksOf(&list);
    // UsingLemmalist is not const, hence the cast. A list with no links counts as not using a
    // lemma list.
    return links && const_cast<TDadezidanceListLinks*>(links)->UsingLemmalist();
}

bool WordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, bool& lemmatised,
                int32_t line_length, std::u16string& word) {
    return WordAtSpan(list, line, s, lemmatised, line_length, word, UsesLemmaList(list));
}

bool WordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, bool& lemmatised,
                int32_t line_length, std::u16string& word, bool using_lemmalist) {
    // Both outputs are reset before any early return, so a false result always leaves word empty
    // and lemmatised false.
    lemmatised = false;
    word.clear();
    const TWordBounds b = WordBoundsAtSpan(list, line, s, line_length);
    if (b.Empty()) return false;
    const int32_t n = b.end - b.start;
    if (list.OperatingInUnicode()) {
        word.assign(static_cast<const char16_t*>(line.UnitsAt(b.start, b.end, true)), static_cast<size_t>(n));
    } else {
        const auto* p = static_cast<const uint8_t*>(line.UnitsAt(b.start, b.end, false));
        const TByteTable& table = ByteTable(list.Codepage);
        if (table.single_byte) {
            word.resize(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) word[static_cast<size_t>(i)] = table.chars[p[i]];
        } else {
            word = AnsiToString(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)),
                                static_cast<UINT>(list.Codepage));
        }
    }
    if (using_lemmalist) {
        // At the centre, a word found in the lemma list sets lemmatised but keeps its own text.
        // Elsewhere the headword replaces it.
        if (const char16_t* head = FoundInTheList(current_tool_var, std::u16string_view(word), 0)) {
            lemmatised = true;
            if (s != span_Centre) word.assign(head);
        }
    }
    return true;
}

void* WordAtSpanAsEntryString(TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, bool& lemmatised,
                              int32_t line_length) {
    // Each thread has its own buffer, so concurrent calls do not share it, and its memory is
    // reused from call to call.
    thread_local std::u16string word;
    if (!WordAtSpan(list, line, s, lemmatised, line_length, word)) return nullptr;
    return NewEntryStringFrom(list.EntryStrings(), list.OperatingInUnicode(), word, list.Codepage);
}

std::u16string CentreWordText(std::u16string_view line_text, const TKwickerEntryRec& line) {
    const TSortInfoRec c = FixedSortPosition(line.base, span_Centre);
    // The sum is taken in 64 bits so that midpoint + start cannot overflow. substr cuts the length
    // at the end of the text.
    const int64_t from = static_cast<int64_t>(line.base.midpoint) + c.start_position;
    if (c.coll_length <= 0 || from < 0 || from >= static_cast<int64_t>(line_text.size())) return {};
    return std::u16string(line_text.substr(static_cast<size_t>(from), static_cast<size_t>(c.coll_length)));
}

const void* PointerAtCharacter(const void* text, bool unicode, int32_t n) {
    if (!text) return nowt;
    return unicode ? static_cast<const void*>(static_cast<const char16_t*>(text) + n)
                   : static_cast<const void*>(static_cast<const uint8_t*>(text) + n);
}

TExtraFontCategory SortLevelFontCategory(int32_t level) {
    switch (level) {
        case 2: return efc_sort2;
        case 3: return efc_sort3;
        default: return efc_sort1;
    }
}

}  // namespace cv
