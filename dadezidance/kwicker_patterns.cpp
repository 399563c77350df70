// The pattern list of a dadezidance, its counter and the computation
// (T_WholeKwickerHolder::ComputePatterns).
#include "dadezidance/kwicker_patterns.h"

#include <algorithm>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// The pattern trees cover kPatternPositions consecutive spans starting here: tree k counts span
// kFirstPatternSpan + k.
constexpr int32_t kFirstPatternSpan = span_L05;

// A word counts as a stop word when the current tool's stop list holds it.
bool IsPatternStopWord(const std::u16string& word) {
    return FoundInTheList(static_cast<uint8_t>(current_tool_var), std::u16string_view(word),
                          static_cast<uint8_t>(as_stop)) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Counter

TPatternTree::TPatternTree(T_WholeKwickerHolder& holder, int32_t span)
    : TPatternTree(span, holder.fSettings.min_coll_len, holder.fSettings.min_coll_freq,
                   holder.fDadezidanceList->OperatingInUnicode(), holder.fDadezidanceList->Codepage) {}

// The holder's constructor feeds this one from the collocate settings and the dadezidance list's
// mode.
TPatternTree::TPatternTree(int32_t span, int32_t minimum_length, int32_t minimum_frequency, bool unicode,
                           int32_t a_code_page)
    : fspan(span),
      fMinimum_length(minimum_length),
      fminimum_frequency(minimum_frequency),
      using_Unicode(unicode),
      code_page(a_code_page) {}

std::vector<TPatternTreeRec> TPatternTree::TakeRanked() {
    // The order, an 8-bit tree's bytes, the words kept and the sort's buffer.
    const auto n = static_cast<uint64_t>(fCounter.Count());
    // Memory is asked for before ranking: per word an order slot, two records and 16 bytes, plus
    // the text's units; an 8-bit tree adds a std::string and two bytes a unit.
    uint64_t bytes = n * (sizeof(int32_t) + 2 * sizeof(TPatternTreeRec) + 16) + fCounter.Units() * sizeof(char16_t);
    if (!using_Unicode) bytes += n * (sizeof(std::string) + 17) + 2 * fCounter.Units();
    KwickerListMemory(bytes);
    std::vector<TPatternTreeRec> out;
    for (const int32_t k : fCounter.InOrder(using_Unicode, code_page)) {
        MyYieldProcess();
        const int32_t f = fCounter.Frequency(k);
        const std::u16string_view w = fCounter.Text(k);
        // A word is kept only at the minimum frequency or above and when longer than
        // fMinimum_length in the current mode; a minimum of 1 drops one-character words.
        if (f < fminimum_frequency || TextLengthInMode(w, using_Unicode, code_page) <= fMinimum_length) continue;
        TPatternTreeRec r{std::u16string(w), f};
        if (is_stop_word && is_stop_word(r.w)) continue;
        out.push_back(std::move(r));
    }
    // The counter is emptied, so a second call returns an empty list.
    fCounter.Clear();
    // Most frequent first; equal frequencies keep the counter's InOrder order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TPatternTreeRec& a, const TPatternTreeRec& b) { return a.freq > b.freq; });
    return out;
}

// ---------------------------------------------------------------------------
// Row

TPatternEntry::TPatternEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

TPatternEntry::~TPatternEntry() {
    // Words are freed only for a row that has a parent.
    if (Parent) FreeWords();
}

void TPatternEntry::FreeWords() {
    for (TEntryString& w : data.ws) DeleteEntryString(w);
}

void TPatternEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    // Every entry starts with zero frequencies and no words.
    data = TPatternEntryRec{};
}

void TPatternEntry::ConvertToUnicode(int32_t code_page) {
    for (TEntryString& w : data.ws)
        if (w) w = BaseConvertedToUnicode(code_page, w);
}

// Right-to-left lists use the mirrored column order; columns that are not word positions give -1.
int32_t TPatternEntry::PositionOfWordColumn(int32_t col) const {
    const bool right_to_left = Parent && BiDiModeFromLCID(Parent->LCID()) != bdLeftToRight;
    const int32_t span = right_to_left ? PatternColumnSpanRightToLeft(col) : PatternColumnSpan(col);
    const int32_t k = span - kFirstPatternSpan;
    return k >= 0 && k < kPatternPositions ? k : -1;
}

std::u16string TPatternEntry::GetAWordAsString(int32_t, int32_t col, bool) {
    const int32_t k = PositionOfWordColumn(col);
    return k < 0 ? std::u16string() : EntryStringText(data.ws[static_cast<size_t>(k)]);
}

void TPatternEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    const int32_t k = PatternColumnSpan(col) - kFirstPatternSpan;
    // Columns outside the word positions are ignored.
    if (k >= 0 && k < kPatternPositions) ReplaceEntryString(data.ws[static_cast<size_t>(k)], word);
}

bool TPatternEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        // The layout is the frequency block, each word, then sw_number only from
        // kLeastSavedVersion on; ReadFromStream reads the same order and must stay in step with
        // it.
        stream.WriteBuffer(data.freqs.data(), sizeof data.freqs);
        for (const TEntryString w : data.ws)
            if (!SaveEntryStringToStream(stream, w, unicode)) return false;
        if (Parent && Parent->VersionNumber() >= TPatternsList::kLeastSavedVersion) stream.WriteValue(data.sw_number);
        return true;
    } catch (...) {
        return false;
    }
}

bool TPatternEntry::ReadFromStream(TStream& stream, bool unicode) {
    FreeWords();
    data = TPatternEntryRec{};
    try {
        stream.ReadBuffer(data.freqs.data(), sizeof data.freqs);
        if (Parent) {
            TCloudDataRec& cloud = Parent->cloudData;
            // Every frequency read widens the cloud's range, the zeros of empty positions
            // included.
            for (const int32_t f : data.freqs) {
                cloud.lowest_frequency = std::min(cloud.lowest_frequency, f);
                cloud.highest_frequency = std::max(cloud.highest_frequency, f);
            }
        }
        for (TEntryString& w : data.ws) w = ReadEntryStringFromStream(stream, unicode);
        if (Parent && Parent->VersionNumber() >= TPatternsList::kLeastSavedVersion) stream.ReadValue(data.sw_number);
    } catch (...) {
        // A failed read leaves the row empty, with the words already read freed.
        FreeWords();
        data = TPatternEntryRec{};
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// List

TPatternsList::TPatternsList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                             uint32_t a_LCID)
    : TKwickerDerivedList(holder, EntriesClassOf<TPatternEntry>, signature, unicode, code_page, a_LCID,
                          lt_dadezidance_pattern_list, grid_patterns, kLeastSavedVersion) {}

TPatternsList::~TPatternsList() = default;

void TPatternsList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    cloudData.is_patterns_data = true;
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
}

int32_t TPatternsList::AddPattern(const std::array<int32_t, kPatternPositions>& freqs,
                                  const std::array<std::u16string, kPatternPositions>& words, int32_t sw_number) {
    auto* row = static_cast<TPatternEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.freqs = freqs;
    row->data.sw_number = sw_number;
    for (size_t k = 0; k < words.size(); ++k)
        if (!words[k].empty()) row->data.ws[k] = row->NewEntryString(words[k]);
    return Add(row);
}

void TPatternsList::PatternData(int32_t row, TPatternEntryRec& rec) const { rec = Entry(row)->data; }

float TPatternsList::NumericalData(int32_t col, int32_t row) {
    const TPatternEntryRec& d = Entry(row)->data;
    // Column 0 is the 1-based row number, columns 1..kPatternPositions are the positions'
    // frequencies, and later columns are parsed values counted from kFirstComputedColumn.
    if (col == 0) return static_cast<float>(row + 1);
    if (col >= 1 && col <= kPatternPositions) return static_cast<float>(d.freqs[static_cast<size_t>(col - 1)]);
    return static_cast<float>(GetParsedValue(col - kFirstComputedColumn, row));
}

TWordCloudDatum TPatternsList::GetOneCloudDatum(int32_t index) {
    TWordCloudDatum datum;
    // word_column is 1-based; a row or column out of range gives a default datum.
    const int32_t k = cloudData.word_column - 1;
    if (index < 0 || index >= fCount || k < 0 || k >= kPatternPositions) return datum;
    const TPatternEntry* e = Entry(index);
    datum.word = e->EntryStringText(e->data.ws[static_cast<size_t>(k)]);
    datum.value = e->data.freqs[static_cast<size_t>(k)];
    return datum;
}

TWordCloudDatum TPatternsList::GetNextCloudDatum() {
    // Post-increment walks the rows one call at a time; number stays unset past the end.
    const int32_t i = cloudData.nextWordCloudNum++;
    TWordCloudDatum datum = GetOneCloudDatum(i);
    if (i >= 0 && i < fCount) datum.number = i + 1;
    return datum;
}

void TPatternsList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                    grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    if (!FilledDataCell(col, row, rec) || rec.data_type != ddt_string) return;
    TPatternEntry* e = Entry(row);
    // The grid column is one ahead of the entry's column.
    rec.base_str = e->GetAWordAsString(row, col - 1, fOperatingInUnicode);
    const int32_t k = e->PositionOfWordColumn(col - 1);
    if (!GetDataForStatusbar || k < 0) return;
    const int32_t f = e->data.freqs[static_cast<size_t>(k)];
    // A frequency of 0 marks a position whose ranked list ended before this row.
    if (f > 0)
        rec.base_str += u" (" + IntToDecStr(f, FormatSettings()) + u")";
    else
        rec.base_str = u"below collocate minimum frequency";
}

// ---------------------------------------------------------------------------
// The computation

std::vector<TPatternTree> PatternTrees(T_WholeKwickerHolder& holder) {
    std::vector<TPatternTree> trees;
    trees.reserve(kPatternPositions);
    // Tree k counts span kFirstPatternSpan + k, the mapping PatternTreeOf inverts.
    for (int32_t k = 0; k < kPatternPositions; ++k) trees.emplace_back(holder, kFirstPatternSpan + k);
    return trees;
}

int32_t PatternTreeOf(int32_t span) {
    return span >= kFirstPatternSpan && span < kFirstPatternSpan + kPatternPositions ? span - kFirstPatternSpan : -1;
}

bool T_WholeKwickerHolder::ComputePatterns(TPatternCounting* counted) {
    TDadezidanceList& lines = *fDadezidanceList;
    TPatternsList& list = *fPatternsList;
    list.Clear();
    list.SetUnicode(lines.OperatingInUnicode());
    const int32_t n = lines.Count();
    // An empty dadezidance leaves the list empty and returns false.
    if (n == 0) return false;
    LoadCollocateStopList();
    // When counted is given and already counted, its trees are ranked as they stand; otherwise
    // fresh trees are counted here from the lines.
    const bool counting = !counted || !counted->counted;
    std::vector<TPatternTree> own;
    std::vector<TPatternTree>& trees = counting ? own : counted->trees;
    if (counting) trees = PatternTrees(*this);
    if (static_cast<bool>(fSettings.collocates_use_stoplist))
        for (TPatternTree& tree : trees) tree.is_stop_word = &IsPatternStopWord;
    ShowShortProgress(u"patterns");

    // The ranked words of every position into rows.
    const auto make_rows = [&] {
        // Row r holds the r-th most frequent word of each position, so the row count is the
        // longest ranked list. With 3 words at one position and 5 at another, rows 4 and 5 have an
        // empty word and frequency 0 at the first.
        std::array<std::vector<TPatternTreeRec>, kPatternPositions> ranked;
        size_t rows = 0;
        uint64_t words = 0;
        for (size_t k = 0; k < ranked.size(); ++k) {
            ranked[k] = trees[k].TakeRanked();
            rows = std::max(rows, ranked[k].size());
            for (const TPatternTreeRec& r : ranked[k]) words += HeldTextBytes(r.w.size()) + 16;
        }
        // The rows and their words are asked for at once, before any is added.
        KwickerListMemory(rows * (sizeof(TPatternEntry) + 2 * sizeof(void*)) + words);
        for (size_t r = 0; r < rows; ++r) {
            std::array<int32_t, kPatternPositions> freqs{};
            std::array<std::u16string, kPatternPositions> words;
            for (size_t k = 0; k < ranked.size(); ++k) {
                if (ranked[k].size() <= r) continue;
                freqs[k] = ranked[k][r].freq;
                words[k] = std::move(ranked[k][r].w);
            }
            list.AddPattern(freqs, words, 0);
        }
    };

    const bool case_sensitive = static_cast<bool>(fSettings.collocates_case_sensitive);
    const LCID locale = ftextsettings.language_info.lcid;
    const bool lemmas = UsesLemmaList(lines);
    std::u16string word;
    try {
        if (counting) {
            ForEachCountedLine(lines, [&](const TKwickerEntryRec& rec, int32_t length) {
                for (int32_t k = 0; k < kPatternPositions; ++k)
                    if (CountedWordAtSpan(lines, rec, kFirstPatternSpan + k, length, case_sensitive, locale, lemmas, word))
                        trees[static_cast<size_t>(k)].Add(word);
            });
        }
    } catch (...) {
        // If counting throws, whatever was counted still becomes rows and the step is marked done
        // before the exception goes on to the caller.
        make_rows();
        work_done.Patterns_computed = true;
        ShowShortProgress(u"");
        throw;
    }
    make_rows();
    work_done.Patterns_computed = true;
    ShowShortProgress(u"");
    return list.Count() > 0;
}

}  // namespace cv
