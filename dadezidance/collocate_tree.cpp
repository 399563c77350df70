// The collocate counter and the computation of a dadezidance's collocates
// (T_WholeKwickerHolder::ComputeCollocates).
#include "dadezidance/collocate_tree.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/collocate_list.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/smallpacks/CV7RicheditPack.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Folds each 16-bit code unit into h with the FNV-1a step (xor, then multiply by the prime), so a
// word can be hashed on top of a line seed; an empty s gives h back unchanged.
uint64_t HashText(uint64_t h, std::u16string_view s) {
    for (const char16_t c : s) h = (h ^ c) * kFnvPrime;
    return h;
}

// The table index takes only the low bits of the hash (hash & mask), so these shifts and the
// multiply fold the upper bits of the FNV result down into them before it is used.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// Progress is reported every so many lines.
constexpr int32_t kProgressLines = 256;
// The guard is asked for so many lines at a time.
constexpr int32_t kLinesAskedFor = 4096;

// The length of the line text as far as the words of positions left ..
// right can reach: the text is read up to the end of the farthest of them, so
// a word that ends at or beyond the text's end is seen as the full length
// would show it, and nothing past the text is read.
int32_t BoundedLineLength(const TKwickerEntryRec& line, int32_t left, int32_t right, bool unicode) {
    // need starts at 1, so with no positions (left > right) at most one unit is read; with
    // midpoint 40, start_position 5 and coll_length 4 a position needs 40 + 5 + 4 + 1 = 50 units.
    int64_t need = 1;
    for (int32_t p = left; p <= right; ++p) {
        const TSortInfoRec r = SortInfoForSpan(line, p);
        need = std::max<int64_t>(need, int64_t{line.base.midpoint} + r.start_position + r.coll_length + 1);
    }
    // Text kept with the line has a known line_length, so the bound is simply capped by it and no
    // terminator is searched for.
    if (line.MadeFromKeptText()) return static_cast<int32_t>(std::min<int64_t>(need, line.line_length));
    const size_t bound = static_cast<size_t>(need);
    // strnlen stops at the first NUL or at the bound, whichever comes first, so an 8-bit line is
    // never read past need bytes.
    if (!unicode) return static_cast<int32_t>(strnlen(static_cast<const char*>(line.conc_line), bound));
    const auto* text = static_cast<const char16_t*>(line.conc_line);
    size_t n = 0;
    while (n < bound && text[n] != 0) ++n;
    return static_cast<int32_t>(n);
}

// Answers true when the word is found in the current tool's stop list (a non-null result from
// FoundInTheList); it is installed as is_stop_word only when the stop-list setting is on.
bool IsStopWord(const std::u16string& word) {
    return FoundInTheList(static_cast<uint8_t>(current_tool_var), std::u16string_view(word),
                          static_cast<uint8_t>(as_stop)) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Counter

TCollocateTree::TCollocateTree(T_WholeKwickerHolder& holder)
    : TCollocateTree(CollocSpan(holder.fSettings.colloc_horizons),
                     static_cast<bool>(holder.fSettings.merge_sws_for_collocs) || holder.Using_Lemmalist,
                     holder.fSettings.min_coll_len, holder.fSettings.min_coll_freq, holder.fSettings.min_colloc_texts,
                     holder.fDadezidanceList->OperatingInUnicode(), holder.fDadezidanceList->Codepage) {}

TCollocateTree::TCollocateTree(const Tdouble_colloc_span_type& spans, bool merge, int32_t min_length,
                               int32_t min_frequency, int32_t min_texts, bool unicode, int32_t a_code_page)
    : fMinimum_length(min_length),
      fminimum_frequency(min_frequency),
      fminimum_colloc_texts(min_texts),
      merge_sws_for_collocs(merge),
      using_Unicode(unicode),
      code_page(a_code_page),
      colloc_spans(spans) {
    // One frequency slot per span position, at least one even when rightmost < leftmost; leftmost
    // -5 and rightmost 5 give 11 slots, with index 0 for position -5.
    fWidth = std::max(1, colloc_spans.rightmost - colloc_spans.leftmost + 1);
    // The slot count must stay a power of two, because indices are taken as hash & (size - 1);
    // Grow keeps it so by doubling.
    fSlots.resize(1024);
}

TCollocateTree::~TCollocateTree() = default;

// Restores the empty state (no records, 1024 empty slots with rec -1), so the counter can count
// again after TakeInOrder.
void TCollocateTree::Clear() {
    fRecs.clear();
    fSlots.assign(1024, TSlot{});
}

// An estimate per record, used only for the memory that Grow asks for ahead of the records still
// to come.
uint64_t TCollocateTree::RecordHeldBytes() const {
    // Three blocks (each with the allocator's share) and words of 24 units.
    constexpr uint64_t kBlocksAndWords = 3 * 16 + 2 * 24 * sizeof(char16_t);
    return static_cast<uint64_t>(fWidth) * sizeof(int32_t) + kBlocksAndWords;
}

// Merged trees give every line the same seed, so a word hashes alike whatever its search word and
// node, as SameKey then compares the word alone; otherwise the number and the node are part of the
// seed.
uint64_t TCollocateTree::LineSeed(int32_t s_w_number, std::u16string_view node) const {
    if (merge_sws_for_collocs) return kFnvOffset;
    return HashText((kFnvOffset ^ static_cast<uint32_t>(s_w_number)) * kFnvPrime, node);
}

uint64_t TCollocateTree::KeyHash(uint64_t seed, std::u16string_view word) { return Mix(HashText(seed, word)); }

// Equal hashes are not enough to match: the word must be equal, and unless merged also the
// search-word number and node string.
bool TCollocateTree::SameKey(const TCollocTreeRec& r, std::u16string_view word, int32_t s_w_number,
                             std::u16string_view node) const {
    if (r.w != word) return false;
    return merge_sws_for_collocs || (r.s_w_number == s_w_number && r.search_w == node);
}

// Called once the records exceed half the slots, so the table is never more than half full and a
// linear probe always reaches an empty slot.
void TCollocateTree::Grow() {
    // The bigger table, room for the records it holds at most (half of it),
    // so that they move no more until it grows again, and what the records
    // to come hold besides.
    const size_t most = fSlots.size() + 1;
    KwickerListMemory(fSlots.size() * 2 * sizeof(TSlot) + most * sizeof(TCollocTreeRec) +
                      (most - std::min(most, fRecs.size())) * RecordHeldBytes());
    fRecs.reserve(most);
    std::vector<TSlot> bigger(fSlots.size() * 2);
    const size_t mask = bigger.size() - 1;
    // Only the stored hashes are reinserted, by hash & new mask with linear probing; the records
    // stay where they are and the slots keep their indices.
    for (const TSlot& s : fSlots) {
        if (s.rec < 0) continue;
        size_t i = s.hash & mask;
        while (bigger[i].rec >= 0) i = (i + 1) & mask;
        bigger[i] = s;
    }
    fSlots.swap(bigger);
}

// Hashes the node again on every call through SetLine; counting a line's words through SetLine
// once and the four-argument overload avoids that.
void TCollocateTree::Add_One(std::u16string_view word, int32_t p, int32_t s_w_number, std::u16string_view node,
                             bool lemmatised, bool ignore_freq) {
    SetLine(s_w_number, node);
    Add_One(word, p, lemmatised, ignore_freq);
}

void TCollocateTree::SetLine(int32_t s_w_number, std::u16string_view node) {
    fLineNumber = s_w_number;
    fLineNode.assign(node);
    fLineSeed = LineSeed(s_w_number, node);
}

// The position becomes a frequency index: with leftmost -5, p = -2 gives index 3; positions
// outside the span are dropped.
void TCollocateTree::Add_One(std::u16string_view word, int32_t p, bool lemmatised, bool ignore_freq) {
    const int32_t index = p - colloc_spans.leftmost;
    if (index < 0 || index >= fWidth) return;
    temp_counter = index;
    int32_t s_w_number = fLineNumber;
    uint64_t seed = fLineSeed;
    // A lemma form at the centre is keyed under kCollocLemmaAtCentre, so its seed is rebuilt with
    // that number (in a merged tree LineSeed gives the same seed anyway).
    if (ignore_freq) {
        s_w_number = kCollocLemmaAtCentre;
        seed = LineSeed(s_w_number, fLineNode);
    } else if (merge_sws_for_collocs) {
        s_w_number = kCollocMergedSearchWords;
    }
    const std::u16string_view node = fLineNode;
    const uint64_t hash = KeyHash(seed, word);
    const size_t mask = fSlots.size() - 1;
    size_t i = hash & mask;
    // Probes from hash & mask until an empty slot; the stored hash is compared first so most
    // non-matching slots skip the string comparisons.
    for (; fSlots[i].rec >= 0; i = (i + 1) & mask) {
        if (fSlots[i].hash != hash) continue;
        TCollocTreeRec& r = fRecs[static_cast<size_t>(fSlots[i].rec)];
        if (!SameKey(r, word, s_w_number, node)) continue;
        ++r.freqs[static_cast<size_t>(index)];
        // Each hit also records the line's text number (temp_textnum), which becomes n_texts at
        // read-out.
        r.AddTextNumber(temp_textnum);
        return;
    }
    // A new record takes the search-word number, node and ignore_freq of the line that first meets
    // the key; later hits in a merged tree never change them.
    TCollocTreeRec r;
    r.w.assign(word);
    r.search_w.assign(node);
    r.s_w_number = s_w_number;
    r.textnumbers.push_back(temp_textnum);
    r.freqs.assign(static_cast<size_t>(fWidth), 0);
    r.freqs[static_cast<size_t>(index)] = 1;
    r.ignore_freq = ignore_freq;
    r.is_lemmatised = lemmatised;
    // i is the empty slot where the probe stopped, so the new record's index goes exactly there.
    fSlots[i] = {hash, static_cast<int32_t>(fRecs.size())};
    fRecs.push_back(std::move(r));
    // Growth comes after the insert, so the table is never more than half full when the next probe
    // starts.
    if (fRecs.size() * 2 > fSlots.size()) Grow();
}

// Sorts indices rather than records and then moves each record out once; the counter is emptied by
// Clear afterwards, so a second call answers an empty vector.
std::vector<TCollocTreeRec> TCollocateTree::TakeInOrder() {
    // The order, the records moved into it and an 8-bit tree's bytes.
    uint64_t bytes_held = fRecs.size() * (sizeof(int32_t) + sizeof(TCollocTreeRec));
    // An 8-bit tree also holds each word as a string of code-page bytes, which is counted into the
    // memory asked for.
    if (!using_Unicode)
        for (const TCollocTreeRec& r : fRecs) bytes_held += sizeof(std::string) + HeldBytesOf8BitText(r.w.size());
    KwickerListMemory(bytes_held);
    std::vector<int32_t> order(fRecs.size());
    std::iota(order.begin(), order.end(), 0);
    // The words as an 8-bit tree holds them: bytes of the list's code page.
    std::vector<std::string> bytes;
    if (!using_Unicode) {
        bytes.reserve(fRecs.size());
        for (const TCollocTreeRec& r : fRecs)
            bytes.push_back(ConvertedFromWideString(static_cast<UINT>(code_page), r.w.data(),
                                                    static_cast<int32_t>(r.w.size())));
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const TCollocTreeRec& x = fRecs[static_cast<size_t>(a)];
        const TCollocTreeRec& y = fRecs[static_cast<size_t>(b)];
        // In 8-bit mode words are compared by their converted bytes, so the order is that of the
        // code page's bytes rather than the UTF-16 units.
        int32_t c = using_Unicode ? Compare2Strings(x.w, y.w)
                                  : bytes[static_cast<size_t>(a)].compare(bytes[static_cast<size_t>(b)]);
        // Brings a comparison of any magnitude to -1, 0 or 1 before the tie-breaks.
        c = (c > 0) - (c < 0);
        if (c == 0 && !merge_sws_for_collocs) {
            c = CompareLongints(x.s_w_number, y.s_w_number);
            if (c == 0) c = Compare2Strings(x.search_w, y.search_w);
        }
        // The final tie on the index gives a strict order, so records equal on every key keep the
        // order in which they were first counted.
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<TCollocTreeRec> out;
    out.reserve(fRecs.size());
    for (const int32_t k : order) out.push_back(std::move(fRecs[static_cast<size_t>(k)]));
    Clear();
    return out;
}

// Reads the records out in order into list and answers the number of rows added; the memory is
// asked for all records, though some may be dropped.
int32_t TCollocateTree::ReadOutInto(TCollocateList& list) {
    const std::vector<TCollocTreeRec> recs = TakeInOrder();
    // The rows of the records kept at most.
    uint64_t rows = 0;
    for (const TCollocTreeRec& r : recs)
        rows += sizeof(TCollocateEntry) + 2 * sizeof(void*) + r.freqs.size() * sizeof(int32_t) + 16 +
                HeldTextBytes(r.w.size());
    KwickerListMemory(rows);
    // The index of the search word's own position; with leftmost -5 and span_Centre 0 it is 5, so
    // indices 0..4 count left, 6..10 right, and index 5 only into total.
    const int32_t centre = span_Centre - colloc_spans.leftmost;
    int32_t added = 0;
    for (const TCollocTreeRec& r : recs) {
        MyYieldProcess();
        TCollocateEntryRec32 rec;
        TCollocateEntryRecToAug2010& m = rec.main;
        for (int32_t k = 0; k < static_cast<int32_t>(r.freqs.size()); ++k) {
            const int32_t f = r.freqs[static_cast<size_t>(k)];
            m.total += f;
            if (k < centre) m.total_left += f;
            if (k > centre) m.total_right += f;
            m.most_frequent = std::max(m.most_frequent, f);
        }
        // Totals are worked out first, but a stop word is dropped whole: it adds no row and its
        // node is not kept in sws_found.
        if (is_stop_word && is_stop_word(r.w)) continue;
        m.n_texts = static_cast<int32_t>(r.textnumbers.size());
        // Lemma forms at the centre skip the minima; for others, in 8-bit mode the length checked
        // is that of the converted bytes, not of the UTF-16 word.
        if (!r.ignore_freq) {
            const int32_t length = using_Unicode ? static_cast<int32_t>(r.w.size())
                                                 : static_cast<int32_t>(ConvertedFromWideString(
                                                       static_cast<UINT>(code_page), r.w.data(),
                                                       static_cast<int32_t>(r.w.size()))
                                                                            .size());
            // With a minimum of 2 texts, a word met only in one text is dropped however often it
            // occurs there.
            if (m.n_texts < fminimum_colloc_texts || m.total < fminimum_frequency || length < fMinimum_length)
                continue;
        }
        // Keeps each distinct node string of the rows added, in the order first met; its size
        // later decides whether the node column is shown.
        if (std::find(sws_found.begin(), sws_found.end(), r.search_w) == sws_found.end())
            sws_found.push_back(r.search_w);
        m.node_search_word = r.search_w;
        m.searchw_number = r.s_w_number;
        m.freqs = r.freqs;
        rec.further_data.is_lemmatised_collocate = r.is_lemmatised;
        list.AddCollocate(rec, r.w);
        ++added;
    }
    return added;
}

// ---------------------------------------------------------------------------
// The computation

bool T_WholeKwickerHolder::ComputeCollocates() {
    TDadezidanceList& lines = *fDadezidanceList;
    const int32_t n = lines.Count();
    // With no lines the collocate list is left as it is and false is answered.
    if (n == 0) return false;
    TCollocateList& list = *fCollocateList;
    list.Clear();
    textsett_rec32 text;
    GetTextSettings(text);
    SetTextSettings(text);
    // The counter reads its span, merging, minima and mode from fSettings and the concordance list
    // at this point.
    TCollocateTree tree(*this);
    LoadCollocateStopList();
    TConcSettingsRec32 buffer;
    GetConcSaveRec(buffer);
    fSettings.collocates_stop_at = buffer.collocates_stop_at;

    list.Clear();
    list.CollocateSettings.current_has_set_column = true;
    list.ComputeLeftAndRightSpan();
    list.SetUnicode(lines.OperatingInUnicode());
    SetHeadingCollocateSpan(fSettings.colloc_horizons);
    list.SetGridHeadings(
        NewGridHeaderListFor(lt_collocate_list, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding()));
    // The association columns are hidden, as no association values are computed here.
    for (int32_t c = TCollocateList::kFirstAssociationColumn; c <= TCollocateList::kLastAssociationColumn; ++c)
        list.GridHeadings()->SetHeadingVisible(c, false);
    ShowShortProgress(u"collocates");
    if (static_cast<bool>(fSettings.collocates_use_stoplist)) tree.is_stop_word = &IsStopWord;

    const bool unicode = lines.OperatingInUnicode();
    const bool case_sensitive = static_cast<bool>(fSettings.collocates_case_sensitive);
    const bool numbers = static_cast<bool>(ftextsettings.numbers_included);
    const LCID locale = ftextsettings.language_info.lcid;
    const Tcollocates_stop_at_type stop = fSettings.collocates_stop_at;
    const Tdouble_colloc_span_type spans = tree.colloc_spans;
    // The search words' records, looked up once.
    std::vector<TSearch_word_format_rec> words(static_cast<size_t>(std::max(0, fSWs->Count())));
    for (size_t k = 0; k < words.size(); ++k) fSWs->GetSWR(static_cast<int32_t>(k), words[k]);
    const TSearch_word_format_rec no_word{};
    std::u16string word, node;

    try {
        for (int32_t i = 0; i < n; ++i) {
            // Progress is a percentage every 256 lines; i * 100 is taken in 64 bits so a large n
            // cannot overflow it.
            if (i % kProgressLines == 0 && GlobalProgress) GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
            // The text numbers the next lines may add, a word each (and as
            // much again as the records' lists grow).
            if (i % kLinesAskedFor == 0)
                KwickerListMemory(uint64_t{kLinesAskedFor} * static_cast<uint64_t>(tree.SpanWidth()) * 2 *
                                  sizeof(int32_t));
            MyYieldProcess();
            if (lines.EntryIsDeleted(i)) continue;
            TDadezidanceEntry& line = *lines.Line(i);
            const TKwickerEntryRec& rec = line.fData;
            if (!rec.conc_line) continue;
            // The left and right limits of the span for this line, as SpanLimit gives them under
            // the stop setting.
            const int32_t left = SpanLimit(false, spans.leftmost, stop, rec);
            const int32_t right = SpanLimit(true, spans.rightmost, stop, rec);
            // A line whose text is empty over the span's reach is skipped.
            const int32_t length = BoundedLineLength(rec, left, right, unicode);
            if (length == 0) continue;
            const int32_t sw = rec.base.sw_number;
            const TSearch_word_format_rec& swr =
                sw >= 0 && static_cast<size_t>(sw) < words.size() ? words[static_cast<size_t>(sw)] : no_word;
            // The text number must be set before any word of the line is counted, because each
            // record adds it on every hit.
            tree.temp_textnum = rec.base.filename_num_original;
            SearchWordAsFound(line, swr, node);
            tree.SetLine(sw, node);
            for (int32_t p = left; p <= right; ++p) {
                bool lemmatised = false;
                if (!WordAtSpan(lines, rec, p, lemmatised, length, word, Using_Lemmalist)) continue;
                // The line is upper-cased before the look-up, so a headword
                // taken from the lemma list stays as listed.
                if (!case_sensitive && !(lemmatised && p != span_Centre)) Capitalise(locale, word.data(), true);
                // With numbers excluded, any word containing a digit is counted as "#", so all
                // such words pool into one record.
                if (!numbers && ContainsADigitW(word)) word.assign(u"#");
                // A lemmatised word at the centre is counted with ignore_freq, so it bypasses the
                // minima at read-out.
                tree.Add_One(word, p, sw, node, lemmatised, lemmatised && p == span_Centre);
            }
        }
    } catch (...) {
        // On any exception the counts made so far are still read out into the list before the
        // exception is rethrown.
        tree.ReadOutInto(list);
        throw;
    }
    tree.ReadOutInto(list);
    const int32_t nodes = static_cast<int32_t>(tree.sws_found.size());
    list.StoredListInfo->data.OverSpillData.NodeSearchWordsCount = nodes;

    // The node column is shown only when more than one distinct node string was kept.
    list.GridHeadings()->SetHeadingVisible(TCollocateList::kNodeColumn, nodes > 1);
    work_done.Collocates_computed = list.Count() > 0;
    // The sorts' keys (the lemma and stop-list checks sort the rows too).
    KwickerListMemory(static_cast<uint64_t>(list.Count()) * kSortBytesPerRow);
    if (Using_Lemmalist) list.CheckLemmas();
    if (Using_Stoplist) list.CheckStops();
    list.Set1Sort(main_sort, TCollocateList::colloc_sort_total);
    while (list.GetSortLevelAscending(main_sort)) list.ToggleMainSortAscends();
    // Resorting only a non-empty list avoids a range ending at -1.
    if (list.Count() > 0) list.CompleteResort(list.LCID(), 0, list.Count() - 1);
    ShowShortProgress(u"");
    return list.Count() > 0;
}

}  // namespace cv
