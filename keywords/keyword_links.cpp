// The key-word links and the link computation over the plot list.
#include "keywords/keyword_links.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

// ---- rows ----

namespace {

// |hits| of a stored count; false for the one count without a magnitude.
bool StoredHits(int32_t stored, int32_t& hits) {
    // INT32_MIN is refused because its magnitude does not fit in an int32_t. Any other count,
    // negative or not, gives its absolute value, so -57 gives 57.
    if (stored == INT32_MIN) return false;
    hits = std::abs(stored);
    return true;
}

}  // namespace

bool TKWLinkEntry::ReadFromStream(TStream& stream, bool unicode) {
    auto* list = static_cast<TKWLinkList*>(Parent);
    // Without a parent list, a narrow word is read with code page 1252.
    const int32_t code_page = list ? list->Codepage : 1252;
    try {
        const int32_t stored = stream.ReadValue<int32_t>();
        // The row keeps only the magnitude. The sign stays in stored and decides the old layout's
        // item size below.
        if (!StoredHits(stored, data.hits)) return false;
        const TTextBlock word = ReadUnknownLengthPointer(stream, unicode);
        data.w = DataPointerToString(word.Pointer(), code_page, word.wide);
        const int32_t count = stream.ReadValue<int32_t>();
        data.linked_words_info.clear();
        // The current layout is read when there is no parent list, or when the plots report
        // reliable link numbers. The partner records are then read as one block.
        if (!list || list->ReadsCurrentLayout()) {
            // A count that CountFits rejects fails the row before the table is sized.
            if (!stream.CountFits(count, sizeof(TKWLinkEntryLinkedInfoRec))) return false;
            data.linked_words_info.resize(static_cast<size_t>(count));
            stream.ReadBuffer(data.linked_words_info.data(),
                              static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(TKWLinkEntryLinkedInfoRec)));
        } else {
            // Row numbers, and frequencies when the hits were negative; the
            // numbers of such lists are not those of the plot rows, so they
            // are passed over.
            const int64_t item_bytes = stored < 0 ? 8 : 4;
            if (!stream.CountFits(count, item_bytes)) return false;
            // Old partner lists are skipped by their byte size: 10 items of 8 bytes move the
            // stream 80 bytes on. The row is left with no partners.
            stream.Seek(count * item_bytes, soCurrent);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWLinkEntry::SaveToStream(TStream& stream, bool unicode) {
    auto* list = static_cast<TKWLinkList*>(Parent);
    try {
        // Hits are always written negated, so 12 is written as -12; reading takes the magnitude
        // back.
        stream.WriteValue(static_cast<int32_t>(-data.hits));
        const std::string narrow =
            unicode ? std::string() : StringToAnsi(data.w, static_cast<UINT>(list ? list->Codepage : 1252));
        if (!WriteUnknownLengthPointer(stream, unicode ? static_cast<const void*>(data.w.c_str()) : narrow.c_str(),
                                       unicode))
            return false;
        const auto count = static_cast<int32_t>(data.linked_words_info.size());
        // The partner records follow their count as one raw block, the layout that ReadFromStream
        // reads when the layout is current.
        stream.WriteValue(count);
        stream.WriteBuffer(data.linked_words_info.data(),
                           static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(TKWLinkEntryLinkedInfoRec)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::u16string TKWLinkEntry::GetAWordAsString(int32_t row, int32_t col, bool) {
    if (col == 1) return data.w;
    // Column 4 needs the parent, because the list builds that text from the plot rows the partners
    // name.
    if (col == 4 && Parent) return static_cast<TKWLinkList*>(Parent)->PartnerWords(row);
    return {};
}

void TKWLinkEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    if (col == 1) data.w = word;
}

float TKWLinkEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Values come from the list, so a row without a parent reads 0 in every column.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// ---- the list ----

TKWLinkList::TKWLinkList(TCVBaseHolder* holder, TKWPlotList* plots)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWLinkEntry>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_link_list, grid_kw_plot_links),
      fPlots(plots) {
    // The grid and the entries ask the list for numbers through this hook.
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
}

TKWLinkEntry* TKWLinkList::AddLink(int32_t hits, std::u16string word) {
    // The list's entry factory makes the row in the list's string mode, and the row is appended at
    // the end.
    auto* row = static_cast<TKWLinkEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.hits = hits;
    row->data.w = std::move(word);
    Add(row);
    return row;
}

// There is no range check, so row must lie within the list.
TKWLink_entry_rec TKWLinkList::LinkData(int32_t row) const { return Entry(row)->data; }

// With no plot list there are no plot numbers to doubt, so the current layout is assumed.
bool TKWLinkList::ReadsCurrentLayout() const { return !fPlots || fPlots->reliable_Kwlink_numbers; }

std::u16string TKWLinkList::PartnerWords(int32_t row) const {
    if (row < 0 || row >= fCount) return {};
    std::u16string text;
    bool first = true;
    for (const TKWLinkEntryLinkedInfoRec& p : Entry(row)->data.linked_words_info) {
        // Partners store 1-based plot rows, so 3 names plot row 2.
        const int32_t plot_row = p.link_wordtype_nums_1based - 1;
        // Partners that name no plot row are left out. The text joins the words it finds with
        // commas and no blanks, as in "cat,dog".
        if (!fPlots || plot_row < 0 || plot_row >= fPlots->Count()) continue;
        if (!first) text += u',';
        text += fPlots->Entry(plot_row)->w;
        first = false;
    }
    return text;
}

std::u16string TKWLinkList::FirstPartnerWord(const TKWLinkEntry& row) const {
    for (const TKWLinkEntryLinkedInfoRec& p : row.data.linked_words_info) {
        const int32_t plot_row = p.link_wordtype_nums_1based - 1;
        if (fPlots && plot_row >= 0 && plot_row < fPlots->Count()) return fPlots->Entry(plot_row)->w;
        // Only the first partner is looked at. If it names no plot row the answer is empty, even
        // when later partners are valid.
        break;
    }
    return {};
}

float TKWLinkList::NumericalData(int32_t col, int32_t row) {
    if (row < 0 || row >= fCount) return 0.0f;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        // Column 2 counts the partners and column 3 gives the key word's hits. Column 0 is the
        // 1-based row number, and out-of-range rows read 0.
        case 2: return static_cast<float>(Entry(row)->data.linked_words_info.size());
        case 3: return static_cast<float>(Entry(row)->data.hits);
        default: return 0.0f;
    }
}

bool TKWLinkList::ReadFromStream(TStream& stream) {
    const bool ok = TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
    // Rows read from an older layout carry no usable partner numbers, so every row is left without
    // partners.
    if (!ReadsCurrentLayout())
        for (int32_t i = 0; i < fCount; ++i) Entry(i)->data.linked_words_info.clear();
    return ok;
}

bool TKWLinkList::SaveToStream(TStream& stream) { return TCVBaseLemmaMatchCapableList::SaveToStream(stream); }

int32_t TKWLinkList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case 1: return kw_link_sort_word;
        case 2: return kw_link_sort_partners;
        case 3: return kw_link_sort_hits;
        case 4: return kw_link_sort_first_partner;
        // Columns past 4 sort on set data. Column 0 and negative columns give -1.
        default: return column > 4 ? kw_link_sort_set : -1;
    }
}

void TKWLinkList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    // A negative key reuses the column kind already stored for the level.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case kw_link_sort_word: c = static_cast<TCVBaseListSortCompare>(&TKWLinkList::CompareWords); break;
        case kw_link_sort_hits: c = static_cast<TCVBaseListSortCompare>(&TKWLinkList::CompareHits); break;
        case kw_link_sort_partners: c = static_cast<TCVBaseListSortCompare>(&TKWLinkList::ComparePartners); break;
        case kw_link_sort_first_partner:
            c = static_cast<TCVBaseListSortCompare>(&TKWLinkList::CompareFirstPartner);
            break;
        case kw_link_sort_custom: c = static_cast<TCVBaseListSortCompare>(&TKWLinkList::CompareCustom); break;
        // Kinds without a comparer of their own, the set column among them, fall back to category
        // strings.
        default: c = &TCVBaseDataClass::CompareCategoryString; break;
    }
    CVSortSettings.mainsorts[level] = c;
    // Only a word or custom main level sets the alphabetical flag here.
    if (level == main_sort && (n == kw_link_sort_word || n == kw_link_sort_custom))
        CVSortSettings.main_sort_is_alphabetical = true;
}

void TKWLinkList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, kw_link_sort_word);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TKWLinkList::PrepareSortLevels() {
    TCVBaseLemmaMatchCapableList::PrepareSortLevels();
    // When custom sort strings exist, word levels take the custom kind and comparer through the
    // shared helper.
    CustomOrderForWordLevels(*this, kw_link_sort_word, kw_link_sort_custom,
                             static_cast<TCVBaseListSortCompare>(&TKWLinkList::CompareCustom));
}

namespace {
const TKWLinkEntry& LE(TCVBaseListObject* row) { return *static_cast<TKWLinkEntry*>(row); }
}  // namespace

int32_t TKWLinkList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareWideWords(*this, LE(Item).data.w, LE(Base).data.w);
}
int32_t TKWLinkList::CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(LE(Item).data.hits, LE(Base).data.hits);
}
int32_t TKWLinkList::ComparePartners(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(static_cast<int32_t>(LE(Item).data.linked_words_info.size()),
                           static_cast<int32_t>(LE(Base).data.linked_words_info.size()));
}
int32_t TKWLinkList::CompareFirstPartner(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // A row whose first partner is not valid compares as empty text.
    return CompareTextAscii(FirstPartnerWord(LE(Item)), FirstPartnerWord(LE(Base)));
}
int32_t TKWLinkList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Each word is first mapped to its custom sort form, and the two forms are then compared.
    return CompareCustomForms(*this, CustomSortForm(*this, LE(Item).data.w), CustomSortForm(*this, LE(Base).data.w));
}

// ---- the computation ----

namespace {

// A plot row that takes part in the links.
struct TLinkingRow {
    TKWPlotEntry* plot = nullptr;
    int32_t plot_row = 0;          // index in the plot list
    // These are indexes into the hit vector sorted by position. They are filled after that sort,
    // so they rise with position.
    std::vector<size_t> hit_places;  // where its hits stand in the text's hits
    // This goes up by one on both rows at a pair's first link. It caps the partner table built for
    // the row.
    int32_t seen = 0;              // distinct rows linked with it, either way
};

// One hit of a taking-part row, in the text's hits ordered by position.
struct TTextHit {
    uint32_t position = 0;
    // The row is an index into the taking-part rows, not into the plot list.
    int32_t row = 0;  // index of the taking-part row
};

// A link of the row at hand with a later row u: the two hits' positions.
struct TLinkEvent {
    // u is always greater than the row at hand, because LinksOfRow keeps only later rows.
    int32_t u = 0;
    uint32_t p = 0;  // the row at hand's hit
    uint32_t q = 0;  // row u's hit
};

// A linked pair at one distance: the rows (indexes of the taking-part rows)
// of the word at the smaller and at the larger position.
struct TClusterKey {
    int32_t first = 0;
    int32_t second = 0;
    int64_t distance = 0;
    // Equality on all three fields makes the map count each ordered pair at each distance on its
    // own.
    bool operator==(const TClusterKey&) const = default;
};
struct TClusterKeyHash {
    size_t operator()(const TClusterKey& k) const noexcept {
        // The two row indexes and the distance are mixed into one value. Only the spread over
        // buckets depends on it, never the counts.
        uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(k.first)) << 32) ^ static_cast<uint32_t>(k.second);
        h ^= static_cast<uint64_t>(k.distance) * 0x9E3779B97F4A7C15ull;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};
using TClusterCounts = std::unordered_map<TClusterKey, int32_t, TClusterKeyHash>;

// The links of row t with the later rows, ordered by row: every hit of a
// later row whose distance d from a hit of t is within [min_span, max_span].
// Only the hits within max_span of each hit of t are looked at.
void LinksOfRow(const std::vector<TTextHit>& text, const TLinkingRow& row, int32_t t, int64_t min_span,
                int64_t max_span, std::vector<TLinkEvent>& events) {
    // The events of the previous row are dropped first. A negative max_span, or a min_span above
    // it, leaves no events.
    events.clear();
    if (max_span < 0 || min_span > max_span) return;
    const auto consider = [&](const TTextHit& other, uint32_t p) {
        // Rows up to t are skipped, t's own other hits included, so each pair of rows is looked at
        // only from its earlier row.
        if (other.row <= t) return;
        const int64_t d = other.position >= p ? int64_t{other.position} - p : int64_t{p} - other.position;
        // Only the lower bound is checked here, since both scans stop past max_span. With min_span
        // 2, a hit 1 away is passed over.
        if (d >= min_span) events.push_back({other.row, p, other.position});
    };
    for (const size_t at : row.hit_places) {
        const uint32_t p = text[at].position;
        // The hits are sorted by position, so walking back from the row's own place meets ever
        // smaller positions. The walk stops at the first hit more than max_span before p.
        for (size_t k = at; k-- > 0 && int64_t{p} - text[k].position <= max_span;) consider(text[k], p);
        // Walking forward meets ever larger positions, and stops at the first hit more than
        // max_span past p.
        for (size_t k = at + 1; k < text.size() && int64_t{text[k].position} - p <= max_span; ++k)
            consider(text[k], p);
    }
    // Events are ordered by row so that ComputeAllLinks can walk them in step with its loop over
    // later rows; order within one row does not matter.
    std::sort(events.begin(), events.end(), [](const TLinkEvent& a, const TLinkEvent& b) { return a.u < b.u; });
}

void ThisPercentOf(int64_t position, int64_t total) {
    // There is no report without a progress object or with a zero total; the zero check also keeps
    // the division off zero. 50 of 200 reports 25.
    if (GlobalProgress && total > 0) GlobalProgress->ThisPercent(static_cast<int32_t>(position * 100 / total));
}

}  // namespace

void T_WholeKeywordsHolder::ComputeAllLinks() {
    TKWPlotList& plots = *fPlots;
    TKWLinkList& links = *fKWLinks;
    TKWClusterList& clusters = *fClusterList;
    // A computation already filling the lists (one started from a yield)
    // keeps them.
    if (links.ListBusy() || clusters.ListBusy()) return;

    // Both lists are emptied before the plot check below, so an uncomputed plot leaves them empty.
    clusters.ClearButNotGridHeadings();
    clusters.SetSortSettingsToDefault(true);
    links.ClearButNotGridHeadings();
    links.links_limit_reached = false;
    // The link list and the cluster list take the plot list's string mode.
    clusters.SetUnicode(plots.OperatingInUnicode());
    links.SetUnicode(plots.OperatingInUnicode());

    CV_keywords_settings_type32 store;
    GetKeywordsSettings(store);
    CV_keywords_settings_type32& s = fKWList->Settings;
    // Of the stored settings, only the link limits are copied into the live key-word settings.
    s.links_max_min = store.links_max_min;
    // Without computed plots nothing is gathered, and links_computed stays as it was.
    if (!s.plot_computed) return;
    const TLinksMaxMinRec limits = s.links_max_min;

    // Both lists stay marked busy until their scopes end. A call started from a yield sees the
    // mark at the ListBusy check and returns.
    auto links_busy = std::make_unique<TListBusyScope>(links);
    auto clusters_busy = std::make_unique<TListBusyScope>(clusters);

    // Gathering.
    const int32_t n = plots.Count();
    std::vector<TLinkingRow> rows;
    std::vector<TTextHit> text;
    int64_t taking_part_hits = 0;
    for (int32_t i = 0; i < n; ++i) {
        ThisPercentOf(i, n);
        MyYieldProcess();
        TKWPlotEntry* plot = plots.Entry(i);
        // A row without a number gets its 1-based plot row.
        if (plot->data.wd_entry_number == 0) plot->data.wd_entry_number = i + 1;
        // Every plot row's link count restarts at 0, rows left out below included.
        plot->data.link_tokens = 0;
        // A word with more hits than max_links takes no part; it only sets the limit flag.
        if (plot->data.hits > limits.max_links) {
            links.links_limit_reached = true;
            continue;
        }
        // Link rows are added in the same order as rows, so links.Entry(t) belongs to rows[t]
        // until rows are dropped after the pair pass.
        links.AddLink(plot->data.hits, plot->w);
        TLinkingRow& row = rows.emplace_back();
        row.plot = plot;
        row.plot_row = i;
        const TGeneralPlotDataList& hits = *plot->plot_positions;
        const auto t = static_cast<int32_t>(rows.size() - 1);
        // Each hit enters the shared text vector tagged with the index of its taking-part row.
        for (int32_t h = 0; h < hits.Count(); ++h) text.push_back({hits.Position(h), t});
        taking_part_hits += plot->data.hits;
    }
    std::sort(text.begin(), text.end(), [](const TTextHit& a, const TTextHit& b) { return a.position < b.position; });
    // Walking the sorted vector fills each row's hit_places in rising position, which the scans in
    // LinksOfRow rely on.
    for (size_t k = 0; k < text.size(); ++k) rows[static_cast<size_t>(text[k].row)].hit_places.push_back(k);
    // The threshold sums the recorded hit counts. Above 20000 in all, the pair pass reports
    // progress and messages for each row.
    const bool large = taking_part_hits > 20000;
    if (large && GlobalProgress) GlobalProgress->ProgressLongMessage(u"Links");

    // Pairs.
    const int64_t min_span = fmin_link_span, max_span = fmax_link_span;
    const auto m = static_cast<int32_t>(rows.size());
    TClusterCounts cluster_counts;
    std::vector<std::pair<int32_t, int32_t>> partners;  // (count, 1-based plot row)
    std::vector<TLinkEvent> events;
    // A panic ends the pass early, and what was counted so far is still written out below.
    for (int32_t t = 0; t < m && panic_mode == panic_no_panic; ++t) {
        TLinkingRow& a = rows[static_cast<size_t>(t)];
        if (large) {
            if (GlobalProgress) GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{a.plot_row} * 100 / n));
            MyYieldProcess();
            if (GlobalProgress) GlobalProgress->ProgressShortMessage(a.plot->w);
            MyYieldProcess();
        }
        partners.clear();
        // There is one partner slot per later row, in plot order, each starting at 0 links.
        for (int32_t u = t + 1; u < m; ++u) partners.emplace_back(0, rows[static_cast<size_t>(u)].plot_row + 1);
        LinksOfRow(text, a, t, min_span, max_span, events);
        // The cursor moves only forward, because the events are ordered by row.
        auto event = events.cbegin();
        for (int32_t u = t + 1; u < m && panic_mode == panic_no_panic; ++u) {
            TLinkingRow& b = rows[static_cast<size_t>(u)];
            // Progress is refreshed on every 16th plot row while more than 50 plot rows remain.
            if (large && b.plot_row % 16 == 15 && n - b.plot_row > 50) ThisPercentOf(b.plot_row, n);
            MyYieldProcess();
            // Slot u - t - 1 belongs to row u.
            int32_t& count = partners[static_cast<size_t>(u - t - 1)].first;
            for (; event != events.cend() && event->u == u; ++event) {
                // Only a pair's first link adds one to seen on both rows; each link adds to the
                // pair's count.
                if (++count == 1) {
                    ++a.seen;
                    ++b.seen;
                }
                const int64_t p = event->p, q = event->q;
                const int64_t d = q >= p ? q - p : p - q;
                // The key puts the row of the earlier hit first. If t's hit is at 13 and u's hit
                // at 10, the link counts as {u, t, 3} and is later written with u's word first.
                ++cluster_counts[q < p ? TClusterKey{u, t, d} : TClusterKey{t, u, d}];
                // Both words count every link, so a plot row's link_tokens sums its links over all
                // partners.
                ++a.plot->data.link_tokens;
                ++b.plot->data.link_tokens;
            }
        }
        // The stable sort puts the strongest partners first and keeps plot order among equal
        // counts.
        std::stable_sort(partners.begin(), partners.end(),
                         [](const auto& x, const auto& y) { return x.first > y.first; });
        std::vector<TKWLinkEntryLinkedInfoRec>& table = links.Entry(t)->data.linked_words_info;
        for (const auto& [count, plot_row] : partners) {
            // The table stops at the first partner below min_strength, or once it holds as many
            // entries as the row's seen count.
            if (count < limits.min_strength || static_cast<int32_t>(table.size()) >= a.seen) break;
            table.push_back({plot_row, count});
        }
    }

    // Rows with too few partners go.
    for (int32_t i = 0; i < links.Count(); ++i) {
        TKWLinkEntry* row = links.Entry(i);
        if (static_cast<int32_t>(row->data.linked_words_info.size()) >= limits.min_linked_KW_types) continue;
        // The slot is emptied before the row is freed, and Pack then closes the gaps.
        links.PutADataEntry(i, nullptr);
        delete row;
    }
    links.Pack();
    // The default sort, the word ascending at level 0, is set before sorting; the busy scope ends
    // before the sort.
    links.SetSortSettingsToDefault(true);
    links_busy.reset();
    // A list of one row or none is left unsorted.
    if (links.Count() > 1) links.DoASort(-1, 0, links.Count() - 1, false);

    // Cluster rows: the texts of the counted pairs, those frequent enough, in
    // text order. Two pairs of rows share a text only when words repeat or
    // hold the gap's characters; otherwise each pair's count stands alone and
    // only the kept pairs are written out.
    const auto word_of = [&](int32_t t) -> const std::u16string& { return rows[static_cast<size_t>(t)].plot->w; };
    bool texts_can_meet = false;
    {
        std::unordered_set<std::u16string_view> words;
        for (const TLinkingRow& row : rows)
            if (!words.insert(row.plot->w).second || row.plot->w.find_first_of(u" []") != std::u16string::npos)
                texts_can_meet = true;
    }
    std::unordered_map<std::u16string, int32_t> texts;
    for (const auto& [key, count] : cluster_counts) {
        // When texts cannot meet, a key below min_cluster_freq can never reach it, so it is
        // dropped before its text is built.
        if (!texts_can_meet && count < limits.min_cluster_freq) continue;
        // The distance is capped at INT32_MAX for formatting.
        const auto distance = static_cast<int32_t>(std::min<int64_t>(key.distance, INT32_MAX));
        int32_t& total = texts[ClusterFormattedByDistance(word_of(key.first), word_of(key.second), distance)];
        // Totals stop at INT32_MAX instead of overflowing.
        total = static_cast<int32_t>(std::min<int64_t>(int64_t{total} + count, INT32_MAX));
    }
    // Each map is released as soon as it has been read, before the list is filled.
    cluster_counts = {};
    std::vector<std::pair<std::u16string, int32_t>> kept;
    for (auto& [text, count] : texts)
        if (count >= limits.min_cluster_freq) kept.emplace_back(text, count);
    texts = {};
    // The pairs are ordered by text in code-unit order, then by count. The list sort below then
    // applies the list's default order.
    std::sort(kept.begin(), kept.end());
    // Room for every kept row is made once, before the rows are added.
    if (!kept.empty()) clusters.SetDataCapacity(static_cast<int32_t>(kept.size()));
    for (auto& [text, count] : kept) clusters.AddCluster(std::move(text), count);
    rows = {};
    text = {};
    clusters.SetSortSettingsToDefault(true);
    clusters_busy.reset();
    // A list of one row or none is left unsorted.
    if (clusters.Count() > 1) clusters.DoASort(-1, 0, clusters.Count() - 1, false);

    // This is set whenever the computation reaches its end, after a panic too.
    s.links_computed = true;
    if (GlobalProgress) GlobalProgress->ThisPercent(0);
}

}  // namespace cv
