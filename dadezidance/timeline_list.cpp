// The timeline list: rows, their stored form, cells and sorting, and the
// holder's ComputeTimeline.
#include "dadezidance/timeline_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <unordered_map>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// The procedure tag that ComputeTimeline requires before it does anything.
constexpr int32_t kTimelineProcedureFlag = 58;
constexpr int32_t kProgressLines = 256;
// ComputeTimeline's plot heading uses this to tell whether the timeline spans less than a year.
constexpr double kAverageDaysPerYear = 365.25;
// The bytes of one stored period.
constexpr int64_t kPeriodBytes = 2 * sizeof(uint32_t);

// The list's rows are all TTimeLineEntry objects, which is what makes this unchecked cast valid.
TTimeLineEntry* TE(TCVBaseListObject* row) { return static_cast<TTimeLineEntry*>(row); }

// Resets the fixed stored block as well as the periods and the search word, leaving a row that
// reads as empty.
void ClearRecord(TTimeLineDataRec& rec) {
    rec.stored() = TTimeLineDataStored{};
    rec.hitsandWCounts.clear();
    rec.searchword.clear();
}

// a + b held at the largest uint32.
uint32_t SaturatedAdd(uint32_t a, int64_t b) {
    // The sum is taken in 64 bits and clamped. For example, 4294967290 + 10 gives 4294967295, and
    // a negative total gives 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{a} + b, 0, std::numeric_limits<uint32_t>::max()));
}

// For example, 5 hits in 2000 words gives 2.5. A word count of 0 yields -1 instead of a division
// by zero.
float Per1000(uint32_t hits, uint32_t words) {
    return words != 0 ? static_cast<float>(static_cast<double>(hits) * 1000.0 / words) : -1.0f;
}

// Each period's hits are capped at INT32_MAX because DispersionValue takes int32 values.
float DispersionOfPeriods(const TTimeLineDataRec& rec) {
    std::vector<int32_t> hits(rec.hitsandWCounts.size());
    for (size_t p = 0; p < hits.size(); ++p)
        hits[p] = static_cast<int32_t>(std::min<uint32_t>(rec.hitsandWCounts[p].hits, INT32_MAX));
    return static_cast<float>(DispersionValue(std::span<const int32_t>(hits)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Row

void TTimeLineEntry::OnEntryCreated() {
    // The base is set up first, then the stored block is zeroed.
    TCVBaseListObject::OnEntryCreated();
    data.stored() = TTimeLineDataStored{};
}

float TTimeLineEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // The entry asks its list for the value. The overall entry has no parent, so it gives 0.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// Every cell of a row shows the same word, whatever its row and column.
std::u16string TTimeLineEntry::GetAWordAsString(int32_t, int32_t, bool) { return data.searchword; }

void TTimeLineEntry::Clear() { ClearRecord(data); }

// The stored form is the period count, the fixed block, the search word, then each period's hits
// and word count. ReadStored must read in exactly this order. Any stream exception becomes false.
bool TTimeLineEntry::SaveStored(TStream& stream) const {
    try {
        stream.WriteValue<int32_t>(static_cast<int32_t>(data.hitsandWCounts.size()));
        stream.WriteBuffer(&data.stored(), kTimeLineDataStoredSize);
        if (!WriteAString(stream, data.searchword)) return false;
        for (const THitAndWordCountRec& p : data.hitsandWCounts) {
            stream.WriteValue(p.hits);
            stream.WriteValue(p.wordcount);
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool TTimeLineEntry::ReadStored(TStream& stream) {
    ClearRecord(data);
    try {
        const int32_t periods = stream.ReadValue<int32_t>();
        stream.ReadBuffer(&data.stored(), kTimeLineDataStoredSize);
        data.searchword = ReadAString(stream);
        // The count is checked against kMaxTimelinePeriods and against the bytes left in the
        // stream before the vector is resized. A bad count therefore returns false with a cleared
        // record instead of allocating.
        if (periods < 0 || periods > kMaxTimelinePeriods || !stream.CountFits(periods, kPeriodBytes)) {
            ClearRecord(data);
            return false;
        }
        data.hitsandWCounts.resize(static_cast<size_t>(periods));
        for (THitAndWordCountRec& p : data.hitsandWCounts) {
            stream.ReadValue(p.hits);
            stream.ReadValue(p.wordcount);
        }
    } catch (...) {
        ClearRecord(data);
        return false;
    }
    return true;
}

bool TTimeLineEntry::ReadFromStream(TStream& stream, bool) { return ReadStored(stream); }

bool TTimeLineEntry::SaveToStream(TStream& stream, bool) { return SaveStored(stream); }

// ---------------------------------------------------------------------------
// List

TTimelineList::TTimelineList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                             uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TTimeLineEntry>, signature, unicode, code_page, a_LCID,
                                   lt_timeline_list, grid_timeline),
      OverallTimeLineEntry(std::make_unique<TTimeLineEntry>(nullptr, unicode)),
      fHolder(holder) {}

// OverallTimeLineEntry is freed by its unique_ptr.
TTimelineList::~TTimelineList() = default;

// The record is copied into a new row. The returned index is the one Add gives.
int32_t TTimelineList::AddTimeLine(const TTimeLineDataRec& rec) {
    auto* row = static_cast<TTimeLineEntry*>(EntriesClassOf<TTimeLineEntry>(this, fOperatingInUnicode));
    row->data = rec;
    return Add(row);
}

// The row object is freed and its slot nulled before the base removes the slot. An index outside 0
// .. fCount-1 is only passed on to the base.
void TTimelineList::Remove(int32_t index) {
    if (index >= 0 && index < fCount) {
        TCVBaseListObject*& slot = CurrentList[static_cast<size_t>(index)];
        delete slot;
        slot = nullptr;
    }
    TCVBaseLemmaMatchCapableList::Remove(index);
}

// With more than one search-word row, one overall row is shown above them.
int32_t TTimelineList::OverallCount() {
    return fCount > 1 ? 1 : TCVBaseLemmaMatchCapableList::OverallCount();
}

// With several rows, grid row 0 is the overall row and grid row r is entry r-1; with 3 entries,
// grid row 3 maps to Entry(2). With a single row, row 0 is that entry and is flagged as the
// overall row. Any other row gives an empty record.
TTimeLineDataRec TTimelineList::TimeLineData(int32_t row) const {
    TTimeLineDataRec rec;
    if (fCount > 1) {
        if (row == 0) {
            rec = OverallTimeLineEntry->data;
            rec.IsOverallOrLine1Data = true;
        } else if (row > 0 && row <= fCount) {
            rec = Entry(row - 1)->data;
            rec.IsOverallOrLine1Data = false;
        }
    } else if (row >= 0 && row < fCount) {
        rec = Entry(row)->data;
        rec.IsOverallOrLine1Data = row == 0;
    }
    return rec;
}

void TTimelineList::SetTimeBasis(TTimeLinePlotbase basis) {
    OverallTimeLineEntry->data.basis = basis;
    for (int32_t i = 0; i < fCount; ++i) Entry(i)->data.basis = basis;
    // The date headings are kept to the same basis as the rows.
    if (GridHeadings()) GridHeadings()->SetDateHeadingsBasis(basis, true);
}

// Every entry and the overall row get their dispersion from their own per-period hits.
void TTimelineList::ComputeDispersion() {
    for (int32_t i = 0; i < fCount; ++i) Entry(i)->data.dispersion_value = DispersionOfPeriods(Entry(i)->data);
    OverallTimeLineEntry->data.dispersion_value = DispersionOfPeriods(OverallTimeLineEntry->data);
}

std::vector<std::u16string> TTimelineList::TimeLineDataDateHeaders(const TTimeLineDataRec& rec) {
    std::vector<std::u16string> texts(rec.hitsandWCounts.size());
    for (size_t p = 0; p < texts.size(); ++p)
        texts[p] = JulianDateStrFromTimelineData(static_cast<int32_t>(p + 1), rec.stored(), false);
    return texts;
}

// Only the plot column has text: the search word, then each period after a tab with its hits and
// word count.
void TTimelineList::TimeLineDataStringForLemmaShower(int32_t column, int32_t row, std::u16string& text) {
    text.clear();
    if (column != kPlotColumn) return;
    const TTimeLineDataRec rec = TimeLineData(row);
    text = rec.searchword;
    const std::vector<std::u16string> periods = TimeLineDataDateHeaders(rec);
    for (size_t p = 0; p < periods.size(); ++p)
        text += u'\t' + Format(u"%s: %0.n hits; word count=%0.n",
                               {periods[p], static_cast<double>(rec.hitsandWCounts[p].hits),
                                static_cast<double>(rec.hitsandWCounts[p].wordcount)});
}

// ---- stream ----

bool TTimelineList::SaveToStream(TStream& stream) {
    // The base list is written first, then the overall row. ReadFromStream reads them back in the
    // same order.
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream) && OverallTimeLineEntry->SaveStored(stream);
}

bool TTimelineList::ReadFromStream(TStream& stream) {
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream)) return false;
    if (!OverallTimeLineEntry->ReadStored(stream)) {
        // Records which part failed, for the caller's message.
        LastStreamError = u"the overall timeline row";
        return false;
    }
    return true;
}

// ---- cells ----

float TTimelineList::NumericalData(int32_t col, int32_t row) {
    // Column 0 shows the 1-based row number.
    if (col == 0) return static_cast<float>(row + 1);
    const TTimeLineDataRec rec = TimeLineData(row);
    switch (col) {
        case kWordsColumn: return static_cast<float>(rec.wordcount_total);
        case kHitsColumn: return static_cast<float>(rec.hits_total);
        case kPer1000Column: return rec.hitsper1000;
        case kDispersionColumn: return rec.dispersion_value;
        default: break;
    }
    // Columns after the plot hold parsed values, indexed from 0 past the standard columns.
    if (col > kPlotColumn) return static_cast<float>(GetParsedValue(col - kStandardColumns, row));
    return 1.0f;
}

void TTimelineList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // The base decides whether the cell has data. Edge cells and negative rows keep what the base
    // filled in.
    if (!rec.DataOK || rec.IsEdgeData || row < 0) return;
    const int32_t c = rec.TrueColumn;
    const TTimeLineDataRec data = TimeLineData(row);
    if (c == kPlotColumn) rec.plot_mainword = data.searchword;
    if (rec.GridHeading.numerical) {
        rec.n = NumericalData(c, row);
        // Percentage cells are coloured by their value, rounded to the nearest whole number.
        if (rec.GridHeading.percent_data && GetShouldColourPercentages())
            rec.GridHeading.user_specified_background =
                static_cast<int32_t>(GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n))));
        return;
    }
    if (c == kSearchWordColumn) {
        rec.base_str = data.searchword;
        rec.data_type = ddt_string;
    } else if (c == kPlotColumn) {
        rec.data_type = ddt_dateplot;
        rec.timeline_data = data;
    } else if (IsASetColumnColumn(c)) {
        // Category strings are indexed by entry, so the overall row's offset is removed when it is
        // shown.
        rec.base_str = GetACategoryString(fCount > 1 ? row - 1 : row, c);
    }
}

// The plot heading gets the basis name. When the timeline spans less than a year, the year of its
// finish is added too.
void TTimelineList::TopRowDataRec(int32_t col, drawgrid_data_rec& rec) {
    TCVBaseLemmaMatchCapableList::TopRowDataRec(col, rec);
    if (col != kPlotColumn) return;
    const TTimeLineDataStored& overall = OverallTimeLineEntry->data.stored();
    const double start = overall.start_date, finish = overall.finish_date;
    const std::u16string& name =
        overall.basis < kTimeLinePlotbaseCount ? TimeLinePlotbaseStr[overall.basis] : TimeLinePlotbaseStr[0];
    if (finish - start < kAverageDaysPerYear)
        rec.base_str = Format(u"%s (%d) (%s)",
                              {rec.base_str, JulianDateToYearMonthDayRemovingConst(finish).year, name});
    else
        rec.base_str = Format(u"%s (%s)", {rec.base_str, name});
}

// ---- sorting ----

int32_t TTimelineList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case kSearchWordColumn: return timeline_sort_searchword;
        case kWordsColumn: return timeline_sort_words;
        case kHitsColumn: return timeline_sort_hits;
        case kPer1000Column: return timeline_sort_per1000;
        case kDispersionColumn: return timeline_sort_dispersion;
        default: return timeline_sort_default;
    }
}

// A negative key takes the level's stored column sort number. Levels past the third, and unknown
// sort numbers, keep whatever the base set.
void TTimelineList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case timeline_sort_searchword:
            c = static_cast<TCVBaseListSortCompare>(&TTimelineList::CompareSearchWord);
            break;
        case timeline_sort_words: c = static_cast<TCVBaseListSortCompare>(&TTimelineList::CompareWordCount); break;
        case timeline_sort_hits: c = static_cast<TCVBaseListSortCompare>(&TTimelineList::CompareHits); break;
        case timeline_sort_per1000: c = static_cast<TCVBaseListSortCompare>(&TTimelineList::ComparePer1000); break;
        case timeline_sort_dispersion:
            c = static_cast<TCVBaseListSortCompare>(&TTimelineList::CompareDispersionValue);
            break;
        default: return;  // the base's comparison
    }
    CVSortSettings.mainsorts[level] = c;
    if (n == timeline_sort_searchword) CVSortSettings.main_sort_is_alphabetical = true;
}

// Fills the base value that the level's comparison is measured against. The uint32 totals are cast
// to int32.
void TTimelineList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    const TTimeLineDataRec& r = TE(row)->data;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case timeline_sort_searchword: base_compare_string = r.searchword; break;
        case timeline_sort_words: base_compare_int = static_cast<int32_t>(r.wordcount_total); break;
        case timeline_sort_hits: base_compare_int = static_cast<int32_t>(r.hits_total); break;
        case timeline_sort_per1000: base_compare_float = r.hitsper1000; break;
        case timeline_sort_dispersion: base_compare_float = r.dispersion_value; break;
        default: break;
    }
}

// By default the list sorts by search word, ascending.
void TTimelineList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, timeline_sort_searchword);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TTimelineList::EnsureAlphabeticalAscendingSort() {
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, timeline_sort_searchword);
    ToggleMainSortAscendsUntilAscending();
}

int32_t TTimelineList::CompareSearchWord(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return Compare2Strings(TE(Item)->data.searchword, TE(Base)->data.searchword);
}

int32_t TTimelineList::CompareWordCount(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareCardinals(TE(Item)->data.wordcount_total, TE(Base)->data.wordcount_total);
}

int32_t TTimelineList::CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareCardinals(TE(Item)->data.hits_total, TE(Base)->data.hits_total);
}

int32_t TTimelineList::ComparePer1000(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(TE(Item)->data.hitsper1000, TE(Base)->data.hitsper1000);
}

int32_t TTimelineList::CompareDispersionValue(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(TE(Item)->data.dispersion_value, TE(Base)->data.dispersion_value);
}

// ---------------------------------------------------------------------------
// ComputeTimeline

bool T_WholeKwickerHolder::ComputeTimeline() {
    // Without the procedure tag nothing is cleared, and false is returned.
    if (!GetCarryoutProcedureTagBoolean(kTimelineProcedureFlag)) return false;
    TTimelineList& timeline = *fTimeLineList;
    TDadezidanceList& lines = *fDadezidanceList;
    // The grid headings survive the clear. The rows and the overall row are rebuilt from scratch.
    timeline.ClearButNotGridHeadings();
    timeline.OverallTimeLineEntry->Clear();
    const int32_t n = lines.Count();
    // No lines leaves an empty timeline and still counts as success.
    if (n == 0) return true;
    ShowShortProgress(u"time-lines");

    const TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    const int32_t T = texts.Count();
    const int32_t S = fSWs->Count();
    const auto text_date = [&](int32_t t) { return double{texts.Entry(t)->fData.other_data.TextualDateAndTime}; };

    // A key of the map below, with its bucket and the allocator's share, for
    // each text and search word met at most.
    constexpr uint64_t kKeyBytes = 64;
    // There can be no more distinct text and word keys than lines. For example, T=10, S=3 and
    // n=1000 gives 30 keys, so 30 × 64 bytes.
    KwickerListMemory(static_cast<uint64_t>(std::min<int64_t>(int64_t{T} * S, n)) * kKeyBytes);
    // One pass over the lines: the lines of each text and search word (not
    // deleted, the text known, the search word not negative).
    std::unordered_map<uint64_t, int64_t> line_counts;
    // Consecutive lines with the same text and search word reuse the cached counter without a map
    // lookup. The pointer stays valid because unordered_map never moves its elements on rehash.
    uint64_t last_key = UINT64_MAX;
    int64_t* last_count = nullptr;
    for (int32_t i = 0; i < n && panic_mode < panic_stop_asap; ++i) {
        if (i % kProgressLines == 0 && GlobalProgress)
            GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        MyYieldProcess();
        if (lines.EntryIsDeleted(i)) continue;
        const TKwickerEntryRecHeld& b = lines.Line(i)->fData.base;
        // filename_num_original is 1-based. 0 and numbers beyond the list mark a text that is not
        // known.
        const int32_t t = b.filename_num_original - 1;
        if (t < 0 || t >= T || b.sw_number < 0) continue;
        // The text goes in the high 32 bits and the search word in the low 32 bits. For example,
        // t=2 and sw 5 give 0x0000000200000005.
        const uint64_t key = (static_cast<uint64_t>(t) << 32) | static_cast<uint32_t>(b.sw_number);
        if (key != last_key) {
            last_count = &line_counts[key];
            last_key = key;
        }
        ++*last_count;
    }
    const auto text_of = [](uint64_t key) { return static_cast<int32_t>(key >> 32); };
    const auto word_of = [](uint64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFFu); };

    // The range of the dates of the texts with lines.
    double earliest = YearMonthDayToJulianAddingConst({4000, 1, 1});
    double latest = YearMonthDayToJulianAddingConst({-4000, 1, 1});
    bool dated = false;
    for (const auto& [key, count] : line_counts) {
        const double date = text_date(text_of(key));
        // A zero date, or one whose year is at or below kNoDateYear, counts as undated.
        if (date == 0 || JulianDateToYearMonthDayRemovingConst(date).year <= kNoDateYear) continue;
        dated = true;
        earliest = std::min(earliest, date);
        latest = std::max(latest, date);
    }

    // The periods. No dated text: no periods, the totals only.
    TTimeLineDataRec overall;
    overall.basis = GetTimeLinePlotBase();
    // The range is widened to whole periods of the basis. When nothing is dated these values go
    // unused, because periods is 0.
    const TYearMonthDay start = StartOfPeriod(JulianDateToYearMonthDayRemovingConst(earliest), overall.basis);
    const TYearMonthDay finish = EndOfPeriod(JulianDateToYearMonthDayRemovingConst(latest), overall.basis);
    const int64_t periods = dated ? PeriodsBetween(start, finish, overall.basis) : 0;
    // Too many periods, or a negative count, leaves the cleared list empty, marks the timeline not
    // computed, and returns false.
    if (periods > kMaxTimelinePeriods || periods < 0) {
        MainNotes().Add(Format(u"timeline not computed: %d periods, more than %d",
                               {periods, static_cast<int64_t>(kMaxTimelinePeriods)}));
        work_done.Timeline_computed = false;
        ShowShortProgress(u"");
        return false;
    }
    const double start_value = YearMonthDayToJulianAddingConst(start);
    overall.start_date = start_value;
    overall.finish_date = YearMonthDayToJulianAddingConst(finish);
    overall.periods = static_cast<uint32_t>(periods);
    // The periods of every row, as made and as added, and of the overall row.
    KwickerListMemory((2 * static_cast<uint64_t>(std::max(0, S)) + 1) * static_cast<uint64_t>(periods) *
                      sizeof(THitAndWordCountRec));
    overall.hitsandWCounts.assign(static_cast<size_t>(periods), {});
    overall.searchword = LoadResString(GeneralRuntime2Const::CVOverall);
    // Each row starts as a copy of the overall setup: basis, dates, zeroed periods. Its search
    // word is then put in.
    std::vector<TTimeLineDataRec> rows(static_cast<size_t>(std::max(0, S)), overall);
    for (int32_t s = 0; s < S; ++s) rows[static_cast<size_t>(s)].searchword = SearchWord(s);
    // The period of a date; -1 outside the timeline (or no date).
    const auto period_of = [&](double date) -> int64_t {
        // Undated texts, texts before the start, and texts past the last period map to -1.
        if (date == 0 || date < start_value) return -1;
        const int64_t p = PeriodNumberFor(start, JulianDateToYearMonthDayRemovingConst(date), overall.basis);
        return p < periods ? p : -1;
    };

    // Words of the texts with hits.
    std::vector<int64_t> text_period(static_cast<size_t>(T));
    for (int32_t t = 0; t < T; ++t) text_period[static_cast<size_t>(t)] = period_of(text_date(t));
    for (int32_t t = 0; t < T; ++t) {
        // Negative word counts count as 0. The totals include undated texts, but only dated ones
        // reach a period.
        const int32_t words = std::max(0, int32_t{texts.Entry(t)->fData.base.words_in_source_file});
        overall.wordcount_total = SaturatedAdd(overall.wordcount_total, words);
        const int64_t p = text_period[static_cast<size_t>(t)];
        if (p < 0) continue;
        THitAndWordCountRec& all = overall.hitsandWCounts[static_cast<size_t>(p)];
        all.wordcount = SaturatedAdd(all.wordcount, words);
        // A text's words are added to every search word's row, whether or not that word hit in the
        // text, so each row shares the same denominator.
        for (TTimeLineDataRec& row : rows) {
            row.wordcount_total = SaturatedAdd(row.wordcount_total, words);
            THitAndWordCountRec& own = row.hitsandWCounts[static_cast<size_t>(p)];
            own.wordcount = SaturatedAdd(own.wordcount, words);
            row.max_wordcount = std::max(uint32_t{row.max_wordcount}, own.wordcount);
        }
    }
    // Hits, by the period of each text.
    for (const auto& [key, count] : line_counts) {
        const int32_t s = word_of(key);
        const int64_t p = text_period[static_cast<size_t>(text_of(key))];
        // Keys whose search word is past the list, and texts outside the timeline, add no hits at
        // all, not even to the totals.
        if (s >= S || p < 0) continue;
        TTimeLineDataRec& row = rows[static_cast<size_t>(s)];
        THitAndWordCountRec& own = row.hitsandWCounts[static_cast<size_t>(p)];
        own.hits = SaturatedAdd(own.hits, count);
        row.hits_total = SaturatedAdd(row.hits_total, count);
        overall.hits_total = SaturatedAdd(overall.hits_total, count);
        THitAndWordCountRec& all = overall.hitsandWCounts[static_cast<size_t>(p)];
        all.hits = SaturatedAdd(all.hits, count);
    }
    for (TTimeLineDataRec& row : rows)
        for (const THitAndWordCountRec& own : row.hitsandWCounts) row.max_hits = std::max(uint32_t{row.max_hits}, own.hits);
    // Words of the texts without hits: the overall row only.
    TUnusedFileList& unused = *fTextFilesWithoutSearchWord;
    for (int32_t k = 0; k < unused.Count(); ++k) {
        const TUnusedFileRecOLd& u = unused.HolderAt(k)->data.old;
        const int32_t words = std::max(0, int32_t{u.wordcount});
        overall.wordcount_total = SaturatedAdd(overall.wordcount_total, words);
        const int64_t p = period_of(u.Juliandate);
        if (p < 0) continue;
        THitAndWordCountRec& all = overall.hitsandWCounts[static_cast<size_t>(p)];
        all.wordcount = SaturatedAdd(all.wordcount, words);
    }

    for (TTimeLineDataRec& row : rows) {
        row.hitsper1000 = Per1000(row.hits_total, row.wordcount_total);
        // Each row is finished before it is copied into the list. The overall row never enters the
        // list itself.
        timeline.AddTimeLine(row);
    }
    overall.hitsper1000 = Per1000(overall.hits_total, overall.wordcount_total);
    for (const THitAndWordCountRec& p : overall.hitsandWCounts) {
        overall.max_hits = std::max(uint32_t{overall.max_hits}, p.hits);
        overall.max_wordcount = std::max(uint32_t{overall.max_wordcount}, p.wordcount);
    }
    // The overall row must be in place before ComputeDispersion, which reads its periods.
    timeline.OverallTimeLineEntry->data = std::move(overall);
    timeline.ComputeDispersion();
    work_done.Timeline_computed = true;
    ShowShortProgress(u"");
    // Success requires at least one search-word row.
    return timeline.Count() > 0;
}

}  // namespace cv
