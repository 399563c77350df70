// The collocate list: its rows, their stored form, the span, and the joining
// of lemma forms.
#include "dadezidance/collocate_list.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_base_processor.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

namespace cv {

namespace {

// Layouts of a stored row by list version.
constexpr int32_t kFirstVersionWithCountsAndAffixes = 11;
// From version 12 the node string follows the three row strings; rows of version 11 instead get it
// from the holder's SearchWord by searchw_number.
constexpr int32_t kFirstVersionWithNodeString = 12;
// From version 13 the lemma counts, further data and lemma frequencies are read; below it they
// keep the zeros of the reset at the start of the row's ReadFromStream.
constexpr int32_t kFirstVersionWithLemmaData = 13;
// Headings of all seven measures from this version on.
constexpr int32_t kFirstVersionWithAllMeasures = 22;
// The help context of a set column's heading.
constexpr int32_t kSetColumnHelpContext = 1950;

// Unchecked downcast, valid only for rows created as TCollocateEntry, which is what the list's
// EntriesClassOf<TCollocateEntry> makes.
TCollocateEntry* CE(TCVBaseListObject* row) { return static_cast<TCollocateEntry*>(row); }

// A stored frequency array: int32 n, then n int32 values; n beyond the span
// of a line or the bytes left is refused before anything is made.
void ReadFrequencies(TStream& stream, Tarray_of_colloc_freqs& out) {
    const int32_t n = stream.ReadValue<int32_t>();
    // The throw is caught by TCollocateEntry::ReadFromStream, which empties the row and returns
    // false, so a bad count never reaches resize.
    if (n < 0 || n > kMaxCollocSpanWidth || !stream.CountFits(n, sizeof(int32_t)))
        throw EReadError(u"collocate frequencies");
    // For n of 0 the array ends empty and no bytes are read.
    out.resize(static_cast<size_t>(n));
    // The byte count is formed in int64 so n times 4 cannot overflow int32; e.g. n of 3 copies 12
    // raw bytes straight into the array's storage.
    if (n > 0) stream.ReadBuffer(out.data(), static_cast<int64_t>(n) * sizeof(int32_t));
}

// Writes exactly what ReadFrequencies reads back: the count as int32, then the values as raw
// bytes; an empty array writes just the count 0.
void SaveFrequencies(TStream& stream, const Tarray_of_colloc_freqs& f) {
    stream.WriteValue<int32_t>(static_cast<int32_t>(f.size()));
    if (!f.empty()) stream.WriteBuffer(f.data(), static_cast<int64_t>(f.size()) * sizeof(int32_t));
}

// The key SameText compares by: a to z read as A to Z.
std::u16string SameTextKey(std::u16string s) {
    // Only ASCII a to z are folded, so 'the' and 'The' both give 'THE', while letters outside that
    // range keep their case and stay distinct keys.
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Row

TCollocateEntry::TCollocateEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

TCollocateEntry::~TCollocateEntry() {
    // A row without a Parent leaves its strings alone.
    if (Parent) FreeStrings();
}

void TCollocateEntry::FreeStrings() {
    DeleteEntryString(data.main.w);
    DeleteEntryString(data.main.prefix_or_tag);
    DeleteEntryString(data.main.suffix);
}

TCollocateList* TCollocateEntry::CollocateList() const { return dynamic_cast<TCollocateList*>(Parent); }

void TCollocateEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    // The base runs first, then the whole record is value-initialised, so a new row starts with
    // zero counts and empty arrays.
    data = TCollocateEntryRec32{};
}

void TCollocateEntry::ConvertToUnicode(int32_t code_page) {
    // The affixes too: an 8-bit string left in a UTF-16 row would be read
    // past its end.
    data.main.w = BaseConvertedToUnicode(code_page, data.main.w);
    data.main.prefix_or_tag = BaseConvertedToUnicode(code_page, data.main.prefix_or_tag);
    data.main.suffix = BaseConvertedToUnicode(code_page, data.main.suffix);
}

float TCollocateEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Rows without a parent read 0; otherwise the arguments are passed in the (col, row) order
    // NumericalData takes.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

std::u16string TCollocateEntry::MainWordOnly(bool) { return EntryStringText(data.main.w); }

std::u16string TCollocateEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    if (col == TCollocateList::kWordColumn) return EntryStringText(data.main.w);
    return TCVBaseListObject::GetAWordAsString(row, col, unicode);
}

void TCollocateEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    // Any other column leaves the row unchanged.
    if (col == TCollocateList::kWordColumn) ReplaceEntryString(data.main.w, word);
}

std::u16string TCollocateEntry::GetAPrefixAsString(int32_t col) {
    return col == TCollocateList::kWordColumn ? EntryStringText(data.main.prefix_or_tag) : std::u16string();
}

void TCollocateEntry::SetAPrefixAsString(int32_t, int32_t col, const std::u16string& text, bool) {
    if (col == TCollocateList::kWordColumn) ReplaceEntryString(data.main.prefix_or_tag, text);
}

std::u16string TCollocateEntry::GetASuffixAsString(int32_t col) {
    return col == TCollocateList::kWordColumn ? EntryStringText(data.main.suffix) : std::u16string();
}

void TCollocateEntry::SetASuffixAsString(int32_t, int32_t col, const std::u16string& text, bool) {
    if (col == TCollocateList::kWordColumn) ReplaceEntryString(data.main.suffix, text);
}

int32_t TCollocateEntry::WordLength(bool unicode) {
    return static_cast<int32_t>(MainWordPlusPrefixAndSuffix(unicode).size());
}

void TCollocateEntry::ClearLemmaData() { data.lemma_data = TCollocateLemmaData{}; }

bool TCollocateEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        // Binding main and lemma_data to their counts types writes only those base portions, not
        // the strings and arrays the full records also hold.
        const TCollocateEntryCounts& counts = data.main;
        // Fixed parts are raw struct bytes, so the saved layout follows the in-memory layout;
        // ReadFromStream reads them back with the same sizes in the same order.
        stream.WriteBuffer(&counts, sizeof counts);
        const TCollocateLemmaCounts& lemma = data.lemma_data;
        stream.WriteBuffer(&lemma, sizeof lemma);
        stream.WriteBuffer(&data.further_data, sizeof data.further_data);
        // The first string that fails to save stops the row with false, leaving the row only
        // partly written in the stream.
        if (!SaveEntryStringToStream(stream, data.main.w, unicode) ||
            !SaveEntryStringToStream(stream, data.main.prefix_or_tag, unicode) ||
            !SaveEntryStringToStream(stream, data.main.suffix, unicode))
            return false;
        if (!WriteAString(stream, data.main.node_search_word)) return false;
        SaveFrequencies(stream, data.main.freqs);
        SaveFrequencies(stream, data.lemma_data.lemma_freqs);
        return true;
    } catch (...) {
        return false;
    }
}

bool TCollocateEntry::ReadFromStream(TStream& stream, bool unicode) {
    // The old strings are freed before the reset, because the reset overwrites their pointers.
    FreeStrings();
    data = TCollocateEntryRec32{};
    TCollocateList* list = CollocateList();
    try {
        // The list's version, not a per-row mark, chooses the layout, so every row of one stream
        // is read the same way.
        const int32_t version = Parent->VersionNumber();
        TCollocateEntryCounts& counts = data.main;
        if (version < kFirstVersionWithCountsAndAffixes) {
            // Only the oldest prefix of the counts is read; the remaining count fields stay zero
            // from the reset.
            stream.ReadBuffer(&counts, static_cast<int64_t>(kOldestCollocateCountsBytes));
            data.main.w = ReadEntryStringFromStream(stream, unicode);
            ReadFrequencies(stream, data.main.freqs);
            // No lemma frequencies exist in this layout, so lemma_freqs gets one zero per
            // position, the same length as freqs.
            data.lemma_data.lemma_freqs.assign(data.main.freqs.size(), 0);
            // The settings' layout number, 0 without a list, says how many ints trail the row: 1
            // adds searchw_number, 2 or more also adds n_texts.
            const uint8_t layout = list ? list->Settings().saved_concrec_version_number : 0;
            if (layout > 0) data.main.searchw_number = stream.ReadValue<int32_t>();
            if (layout > 1) data.main.n_texts = stream.ReadValue<int32_t>();
        } else {
            stream.ReadBuffer(&counts, sizeof counts);
            if (version >= kFirstVersionWithLemmaData) {
                TCollocateLemmaCounts& lemma = data.lemma_data;
                stream.ReadBuffer(&lemma, sizeof lemma);
                stream.ReadBuffer(&data.further_data, sizeof data.further_data);
            }
            data.main.w = ReadEntryStringFromStream(stream, unicode);
            data.main.prefix_or_tag = ReadEntryStringFromStream(stream, unicode);
            data.main.suffix = ReadEntryStringFromStream(stream, unicode);
            // Version 11 rows have no node string; without a list or holder it stays empty.
            if (version >= kFirstVersionWithNodeString)
                data.main.node_search_word = ReadAString(stream);
            else if (list && list->Holder())
                data.main.node_search_word = list->Holder()->SearchWord(data.main.searchw_number);
            ReadFrequencies(stream, data.main.freqs);
            if (version >= kFirstVersionWithLemmaData) ReadFrequencies(stream, data.lemma_data.lemma_freqs);
        }
    } catch (...) {
        // A failed read frees whatever strings were already read and resets the record, so the row
        // holds nothing half-read.
        FreeStrings();
        data = TCollocateEntryRec32{};
        return false;
    }
    // Each row read widens the cloud bounds by its total; the list seeds lowest with INT32_MAX and
    // highest with 0, so totals 7, 3 and 12 give 3 and 12.
    if (list) {
        TCloudDataRec& cloud = list->cloudData;
        cloud.lowest_frequency = std::min(cloud.lowest_frequency, data.main.total);
        cloud.highest_frequency = std::max(cloud.highest_frequency, data.main.total);
    }
    return true;
}

// ---------------------------------------------------------------------------
// List

TCollocateList::TCollocateList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                               uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCollocateEntry>, signature, unicode, code_page, a_LCID,
                                   lt_collocate_list, grid_collocates),
      fHolder(holder) {}

TCollocateList::~TCollocateList() = default;

void TCollocateList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    // freverse_word is cleared after the base Init.
    freverse_word = nullptr;
    cloudData.frequency_column = kTotalColumn;
    // The lambda captures this, so the event is valid only while this list lives.
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    SetSortSettingsToDefault(true);
}

// Without a holder the list uses fOwnSettings, which no holder sees.
TConcSettingsRec32& TCollocateList::Settings() { return fHolder ? fHolder->fSettings : fOwnSettings; }

int32_t TCollocateList::DadezidanceLineCount() const {
    return fHolder && fHolder->fDadezidanceList ? fHolder->fDadezidanceList->Count() : 0;
}

int32_t TCollocateList::TextsWithHitsCount() const {
    return fHolder && fHolder->fTextFilesWithSearchWord ? fHolder->fTextFilesWithSearchWord->Count() : 0;
}

void TCollocateList::Remove(int32_t index) {
    // An index outside 0 .. fCount - 1 deletes nothing but is still passed on to the base Remove.
    if (index >= 0 && index < fCount) {
        TCVBaseListObject*& slot = CurrentList[static_cast<size_t>(index)];
        // The row object is deleted and its slot nulled before the base drops the slot, so the row
        // is freed exactly once here.
        delete slot;
        slot = nullptr;
    }
    TCVBaseLemmaMatchCapableList::Remove(index);
}

int32_t TCollocateList::AddCollocate(const TCollocateEntryRec32& rec, const std::u16string& word) {
    // The new row belongs to this list and uses the list's string mode.
    auto* row = static_cast<TCollocateEntry*>(EntriesClassOf<TCollocateEntry>(this, fOperatingInUnicode));
    // The record is copied whole; the caller's string pointers are then replaced, so the new row
    // never shares strings with another row.
    row->data = rec;
    row->data.main.w = row->NewEntryString(word);
    row->data.main.prefix_or_tag = nullptr;
    row->data.main.suffix = nullptr;
    return Add(row);
}

void TCollocateList::CollocateData(int32_t row, TCollocateEntryRec32& rec) const { rec = Entry(row)->data; }

bool TCollocateList::ComputeLeftAndRightSpan() {
    TConcSettingsRec32& s = Settings();
    // Spans come from colloc_horizons; the exclusion window is set from the same settings record.
    CollocateSettings.setting_of_spans = CollocSpan(s.colloc_horizons);
    SetKwickerExclusionWindow(s);
    return true;
}

int32_t TCollocateList::SpanWidth() const {
    const Tdouble_colloc_span_type& s = CollocateSettings.setting_of_spans;
    // Inclusive width: leftmost -5 and rightmost 5 give 11; an empty or reversed span, such as
    // leftmost 3 and rightmost 1, is held at 1.
    return std::max(1, s.rightmost - s.leftmost + 1);
}

bool TCollocateList::SaveToStream(TStream& stream) {
    // Rows always save the full layout, which the reader only takes for versions of 13 and more;
    // raising to kLeastSavedVersion guarantees that and never lowers a newer version.
    SetVersionNumber(std::max(VersionNumber(), kLeastSavedVersion));
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

bool TCollocateList::ReadFromStream(TStream& stream) {
    // Seeded so the first row read sets both cloud bounds.
    cloudData.lowest_frequency = INT32_MAX;
    cloudData.highest_frequency = 0;
    TCollocateSettings& cs = CollocateSettings;
    // Both flags start false and are set only by rows read below.
    cs.saved_relationships_computed = false;
    cs.saved_relations_computed_before21_04_16 = false;
    const bool ok = TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
    for (int32_t i = 0; i < fCount; ++i) {
        const TCollocateEntry* e = Entry(i);
        if (!e) continue;
        // A nonzero spare_association_value marks the older single-value storage and sets both
        // flags.
        if (e->data.main.spare_association_value != 0)
            cs.saved_relationships_computed = cs.saved_relations_computed_before21_04_16 = true;
        // Any nonzero measure value sets only the general flag.
        for (const float v : e->data.further_data.association_values.values)
            if (v != 0) cs.saved_relationships_computed = true;
    }
    if (cs.saved_relations_computed_before21_04_16) {
        // The older single value goes to the measure slot chosen by spare_RelationshipsProc, held
        // at the last slot; with seven measures a setting of 9 lands in slot 6.
        const size_t measure = std::min<size_t>(Settings().spare_RelationshipsProc, kMutualInfoStatsCount - 1);
        for (int32_t i = 0; i < fCount; ++i)
            if (TCollocateEntry* e = Entry(i))
                e->data.further_data.association_values[measure] = e->data.main.spare_association_value;
    }
    TGridHeaderList& headings = *GridHeadings();
    // Lists older than version 22 have their headings extended to cover every measure.
    if (VersionNumber() < kFirstVersionWithAllMeasures) headings.EnsureMIHeadingsIncludeAllStats();
    cs.current_has_set_column = false;
    for (int32_t c = 0; c < headings.Count(); ++c)
        if (headings.GetAGridHeading(c).HelpContext == kSetColumnHelpContext) cs.current_has_set_column = true;
    // Columns 3-9 are hidden only when nothing was stored; otherwise their visibility is left as
    // the headings were read.
    if (!cs.saved_relationships_computed)
        for (int32_t c = kFirstAssociationColumn; c <= kLastAssociationColumn; ++c) headings.SetHeadingVisible(c, false);
    return ok;
}

// ---------------------------------------------------------------------------
// Lemma forms

void TCollocateList::CheckLemmas() {
    // Cleared first; DoPostJoinOrUnjoiningOperation sets it again if any row ends with joins.
    Settings().there_are_lemmatised_collocs = false;
    // Rows by their word as SameText compares it, in row order.
    std::unordered_map<std::u16string, std::vector<int32_t>> rows;
    // Rows whose words fold to the same key share one entry, e.g. 'The' and 'the' both sit under
    // 'THE', in row order.
    for (int32_t i = 0; i < fCount; ++i)
        rows[SameTextKey(Entry(i)->MainWordOnly(fOperatingInUnicode))].push_back(i);
    TraverseLemmasDoing(static_cast<uint8_t>(current_tool_var), [&](const TLemmaFormAndHeadword& pair, bool wide, bool, int32_t position,
                                           int32_t total) {
        // Progress is reported for each pair visited.
        ReportPosition(position, total);
        // The headword is always converted as wide; the form uses the pair's own wide flag.
        const auto heads = rows.find(SameTextKey(WordAsWide(pair.headword, true)));
        // A pair whose headword or form is not in the list adds nothing.
        if (heads == rows.end()) return;
        const auto forms = rows.find(SameTextKey(WordAsWide(pair.form, wide)));
        if (forms == rows.end()) return;
        // Every headword row joins every form row; the f != h test keeps a row from joining itself
        // when form and headword fold to the same key.
        for (const int32_t h : heads->second)
            for (const int32_t f : forms->second)
                if (f != h) Join(h, f, false);
    });
    // Lemma data is recomputed once after all joins rather than per join.
    DoPostJoinOrUnjoiningOperation();
}

void TCollocateList::DoPostJoinOrUnjoiningOperation() {
    TConcSettingsRec32& s = Settings();
    // Every row is cleared first, so rows that lost their joins end with zero lemma data.
    for (int32_t i = 0; i < fCount; ++i) Entry(i)->ClearLemmaData();
    for (int32_t i = 0; i < fCount; ++i) {
        TCollocateEntry* e = Entry(i);
        const TJoinlist* joined = e->OwnJoinlist();
        if (!joined || joined->Count() == 0) continue;
        s.there_are_lemmatised_collocs = true;
        TCollocateLemmaData& l = e->data.lemma_data;
        const TCollocateEntryRecToAug2010& m = e->data.main;
        // Lemma values start from the row's own counts, then add each joined row's.
        l.lemma_total = m.total;
        l.lemma_total_left = m.total_left;
        l.lemma_total_right = m.total_right;
        l.lemma_n_texts = m.n_texts;
        l.lemma_freqs = m.freqs;
        for (int32_t k = 0; k < joined->Count(); ++k) {
            const TCollocateEntryRecToAug2010& o = CE(joined->Item(k))->data.main;
            // lemma_freqs grows with zeros to the longest array, so with 3 own positions and 5
            // joined, positions 3 and 4 hold only the joined values.
            if (l.lemma_freqs.size() < o.freqs.size()) l.lemma_freqs.resize(o.freqs.size(), 0);
            for (size_t p = 0; p < o.freqs.size(); ++p) l.lemma_freqs[p] += o.freqs[p];
            l.lemma_total += o.total;
            l.lemma_total_left += o.total_left;
            l.lemma_total_right += o.total_right;
            // Texts take the maximum, not a sum; e.g. 4 and 6 give 6, since a sum could count a
            // text twice when forms share it.
            l.lemma_n_texts = std::max(l.lemma_n_texts, o.n_texts);
        }
        // The most frequent is the largest position value, 0 when lemma_freqs is empty.
        l.lemma_most_frequent = 0;
        for (const int32_t f : l.lemma_freqs) l.lemma_most_frequent = std::max(l.lemma_most_frequent, f);
    }
}

std::unique_ptr<TStringList> TCollocateList::LemmaListFromThisList() {
    // The caller owns the list; with no joined rows it comes back empty.
    auto out = std::make_unique<TStringList>();
    for (int32_t i = 0; i < fCount; ++i) {
        TCollocateEntry* e = Entry(i);
        const TJoinlist* joined = e->OwnJoinlist();
        // Rows without joins contribute no line.
        if (!joined || joined->Count() == 0) continue;
        std::u16string line = e->MainWordOnly(fOperatingInUnicode) + u" -> ";
        for (int32_t k = 0; k < joined->Count(); ++k) {
            if (k > 0) line += u',';
            line += joined->Item(k)->MainWordOnly(fOperatingInUnicode);
        }
        out->Add(line);
    }
    return out;
}

}  // namespace cv
