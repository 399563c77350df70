// The sort keys of the dadezidance list, its comparers and the
// highlighted-collocate count.
#include <algorithm>
#include <cmath>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// Four ways a key's values are compared: texts by the locale's collation, texts unit by unit,
// numbers, and category strings through the base class's comparer. FamilyOf picks one per key, and
// Set1Sort, SortKeyKind, GetSortKey and SetBase all switch on it.
enum TKeyFamily : uint8_t { kf_collated, kf_ordinal, kf_number, kf_category };

// The span keys are the contiguous run cs_left5 .. cs_right5 of the key enum, both ends included,
// so any key placed inside that run would be treated as a span key.
constexpr bool IsSpanKey(int32_t key) { return key >= cs_left5 && key <= cs_right5; }

// Only the keys named here are texts or categories; every other key, including any key not listed,
// is treated as a number and goes through NumberKey.
TKeyFamily FamilyOf(dadezidance_sort_type key) {
    if (IsSpanKey(key) || key == cs_by_tag || key == cs_whole_line) return kf_collated;
    if (key == cs_context_word_position || key == cs_filename) return kf_ordinal;
    if (key == cs_set) return kf_category;
    return kf_number;
}

// Valid keys are 0 .. cs_byte_position; Set1Sort ignores any key outside that range once the base
// class has recorded it.
constexpr int32_t kSortKeyCount = cs_byte_position + 1;

// Both texts by collation under flags: texts the collation finds equal are
// equal (the next level decides); their units only when the platform cannot
// compare them.
int32_t CollatedOrder(uint32_t locale, uint32_t flags, const std::u16string& a, const std::u16string& b) {
    // Lengths are passed explicitly, so neither string needs a terminator. A result other than the
    // three CSTR values is the call's failure result, and the order then falls back to comparing
    // units.
    const int32_t r = CompareStringW(locale, flags, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                     static_cast<int32_t>(b.size()));
    if (r == CSTR_LESS_THAN) return -1;
    if (r == CSTR_GREATER_THAN) return 1;
    if (r == CSTR_EQUAL) return 0;
    const int32_t c = Compare2Strings(a, b);
    // Any sign from Compare2Strings is reduced to -1, 0 or 1; for example, -7 gives 0 - 1 = -1.
    return (c > 0) - (c < 0);
}

// NaN after every number.
int32_t NumberOrder(double a, double b) {
    // x != x holds only for NaN. A NaN against 3 gives 1 - 0 = 1, so NaN sorts after; two NaNs
    // give 0, leaving the tie to the next level.
    if (a != a || b != b) return (a != a) - (b != b);
    return (a > b) - (a < b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Choosing the keys

void TDadezidanceList::Set1Sort(TSortLevel level, int16_t key) {
    // The base class records the key first. Only the first three levels also get a dadezidance key
    // and comparer here; deeper levels keep whatever the base chose.
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    // Only the low seven bits select the key; any higher bit is ignored here.
    const int32_t k = key & 0x7F;
    if (k >= kSortKeyCount) return;
    const auto sort_key = static_cast<dadezidance_sort_type>(k);
    // The key goes both into the saved settings and into fLevelKeys, which PrepareSortTables and
    // SortsOnWordRarity read when a resort starts.
    Settings().Treblesort[level] = sort_key;
    fLevelKeys[level] = sort_key;
    TCVBaseListSortCompare comparer = nullptr;
    switch (FamilyOf(sort_key)) {
        case kf_collated: comparer = static_cast<TCVBaseListSortCompare>(&TDadezidanceList::CompareCollatedTexts); break;
        case kf_ordinal: comparer = static_cast<TCVBaseListSortCompare>(&TDadezidanceList::CompareOrdinalTexts); break;
        case kf_number: comparer = static_cast<TCVBaseListSortCompare>(&TDadezidanceList::CompareNumbers); break;
        case kf_category: comparer = &TCVBaseDataClass::CompareCategoryString; break;
    }
    // A valid key always replaces the level's comparer, so a comparer left from an earlier key
    // does not survive a key change.
    CVSortSettings.mainsorts[level] = comparer;
    // This only ever sets the flag; nothing here clears it when a later main key is not a span
    // key.
    if (level == main_sort && IsSpanKey(k)) CVSortSettings.main_sort_is_alphabetical = true;
    // Span, set and highlighted-collocate keys get the level's case flags. Other keys leave
    // fSpecialCmpFlags as they were, and SortKeyCompareFlags reads those flags only for span keys.
    if (IsSpanKey(k) || k == cs_set || k == cs_highlighted_collocate) TryToSetCaseSensitivity(level);
}

void TDadezidanceList::Set2Sorts(dadezidance_sort_type k1, dadezidance_sort_type k2) {
    Set1Sort(main_sort, k1);
    Set1Sort(second_sort, k2);
    // Only the second level's direction is forced ascending; the main level keeps its earlier
    // direction.
    SetSortLevelAscending(second_sort, true);
}

void TDadezidanceList::Set3Sorts(dadezidance_sort_type k1, dadezidance_sort_type k2, dadezidance_sort_type k3) {
    Set1Sort(main_sort, k1);
    Set1Sort(second_sort, k2);
    Set1Sort(third_sort, k3);
    // As in Set2Sorts, only the second level is forced ascending; the main and third levels keep
    // their earlier directions.
    SetSortLevelAscending(second_sort, true);
}

void TDadezidanceList::TryToSetCaseSensitivity(TSortLevel level) {
    if (level > third_sort) return;
    // The flags restart from my_default_sort on each call, so a level that has become case
    // sensitive loses NORM_IGNORECASE.
    fSpecialCmpFlags[level] = my_default_sort;
    if (!Settings().sort_features.case_sensitive[level]) fSpecialCmpFlags[level] |= NORM_IGNORECASE;
}

void TDadezidanceList::SetSortSettingsToDefault(bool clear) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(clear);
    // After the base defaults, the main level sorts by source text name in ascending order.
    Set1Sort(main_sort, cs_filename);
    SetSortLevelAscending(main_sort, true);
}

void TDadezidanceList::SetSortDirectionsFromSettings() {
    for (int32_t level = main_sort; level <= third_sort; ++level) {
        const int32_t key = Settings().Treblesort[level];
        // Ascending for every key numbered below cs_set and for the two keys named here,
        // descending for all the rest, so the result depends on the order of keys in the enum.
        SetSortLevelAscending(level, key < cs_set || key == cs_highlighted_collocate || key == cs_whole_line);
    }
}

void TDadezidanceList::SortAlphabeticallyAscending() {
    TCVBaseLemmaMatchCapableList::SortAlphabeticallyAscending();
    // Sorts by the centre word, then by the first word to its left; the whole list is then
    // resorted on the main word column, with no undo record.
    Set2Sorts(cs_centre, cs_left1);
    SetSortLevelAscending(main_sort, true);
    CompleteResort(MainWordColumn(), false);
}

// Only sets the two keys; directions and the list's order stay as they are until the next sort.
void TDadezidanceList::EnsureAlphabeticalAscendingSort() { Set2Sorts(cs_filename, cs_word_number); }

void TDadezidanceList::SetAlphabeticalMainSort() { Set1Sort(second_sort, cs_left1); }

void TDadezidanceList::DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) {
    // The highlight counts are cleared here and again in CompleteResort. The current locale is
    // passed, so CompleteResort does not change it.
    ClearHighlightCollocFreqs();
    CompleteResort(column, first, last, record_undo, fLCID);
}

void TDadezidanceList::CompleteResort(int32_t column, int32_t first, int32_t last, bool record_undo,
                                      uint32_t locale) {
    // The locale is changed before anything else, so every collated comparison in this sort uses
    // it.
    if (locale != fLCID) SetLCID(locale);
    // Each line's highlight record is cleared, because HighlightedCollocateCount reuses a count
    // kept on the line while that count is not negative.
    ClearHighlightCollocFreqs();
    // The tables go however the sort ends (memory refused to it included).
    struct TSortTablesHeld {
        TDadezidanceList& list;
        // PrepareSortTables reads fLevelKeys, so the keys must be chosen before a resort begins.
        // The destructor drops the rank table and the name places even when the sort throws.
        explicit TSortTablesHeld(TDadezidanceList& l) : list(l) { list.PrepareSortTables(); }
        ~TSortTablesHeld() { list.DropSortTables(); }
    } tables(*this);
    // The base sort calls back into GetSortKey and the Compare* methods, which use the tables held
    // above.
    TCVBaseLemmaMatchCapableList::DoASort(column, first, last, record_undo);
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
}

void TDadezidanceList::CompleteResort(int32_t column, bool record_undo) {
    // For an empty list, Count() - 1 is -1, and the range is passed on as it is.
    CompleteResort(column, 0, Count() - 1, record_undo, fLCID);
}

void TDadezidanceList::ClearHighlightCollocFreqs() {
    // Lines that are null are skipped.
    for (int32_t i = 0; i < Count(); ++i)
        if (TDadezidanceEntry* line = Line(i)) line->ClearHighlight();
}

int32_t TDadezidanceList::HeaderColumnToSortNeeded(TSortLevel level, int32_t column) {
    // Levels past the third go to the base class without being mapped.
    if (level > third_sort) return TCVBaseLemmaMatchCapableList::HeaderColumnToSortNeeded(level, column);
    // A set column always maps to cs_set, whatever its number.
    if (IsASetColumnColumn(column)) return cs_set;
    const bool main = level == main_sort;
    // Only the column's low seven bits choose the key. In a pair such as 5 and 6, each column
    // gives its own key on the main level and its partner's key on the second and third levels.
    // Columns 1 and 14 give key 0, and unlisted columns go to the base class.
    switch (column & 0x7F) {
        case 1:
        case 14: return 0;
        case 2: return 12;
        case 3: return main ? 15 : 17;
        case 4: return 18;
        case 5: return main ? 19 : 20;
        case 6: return main ? 20 : 19;
        case 7: return main ? 21 : 22;
        case 8: return main ? 22 : 21;
        case 9: return main ? 23 : 24;
        case 10: return main ? 24 : 23;
        case 11: return main ? 25 : 26;
        case 12: return main ? 26 : 25;
        case 13: return main ? 13 : 18;
        case 15: return 17;
        default: return TCVBaseLemmaMatchCapableList::HeaderColumnToSortNeeded(level, column);
    }
}

// ---------------------------------------------------------------------------
// Keys

void TDadezidanceList::SpanText(const TDadezidanceEntry& line, int32_t s, std::u16string& out) const {
    // The output is cleared first, so a span of no length, or a line with no text, leaves it
    // empty.
    out.clear();
    const TSortInfoRec r = SortInfoForSpan(line.fData, s);
    if (r.coll_length <= 0 || !line.fData.conc_line) return;
    const int32_t length = line.fData.LineLength(fOperatingInUnicode);
    // The span's start is relative to the line's midpoint. For example, midpoint 40,
    // start_position -6, coll_length 5 and length 80 give units 34 .. 38; both ends are clamped
    // into the line.
    const int32_t from = std::clamp<int32_t>(line.fData.base.midpoint + r.start_position, 0, length);
    const int32_t to = std::min<int32_t>(from + r.coll_length, length);
    const void* text = line.fData.UnitsAt(from, to, fOperatingInUnicode);
    // An 8-bit line is converted through the list's code page, so both modes give UTF-16 keys.
    if (fOperatingInUnicode)
        out.assign(static_cast<const char16_t*>(text), static_cast<size_t>(to - from));
    else
        out = AnsiToString(std::string_view(static_cast<const char*>(text), static_cast<size_t>(to - from)),
                           static_cast<UINT>(Codepage));
}

std::u16string TDadezidanceList::DirectSourceName(const TDadezidanceEntry& line) {
    // filename_num_original counts from 1. A value of 0, or one past the number of source texts,
    // sets Dud_CNC_Filenames_found and gives the empty name.
    const int64_t row = static_cast<int64_t>(line.fData.base.filename_num_original) - 1;
    if (row < 0 || row >= SourceTextCount()) {
        Dud_CNC_Filenames_found = true;
        return {};
    }
    return SourceTextName(static_cast<int32_t>(row));
}

void TDadezidanceList::TextKey(dadezidance_sort_type key, TSortLevel, TDadezidanceEntry& line, std::u16string& out) {
    if (IsSpanKey(key)) {
        // A span key maps to a span number through SortSpanFromSort, and the key reads only that
        // span's units.
        SpanText(line, SortSpanFromSort(key), out);
        return;
    }
    out.clear();
    switch (key) {
        case cs_context_word_position: {
            // Only the first recorded context word is used; a line with none has an empty key.
            const TSortInfoRecList* words = line.fData.ContextWords();
            if (!words || words->Count() == 0) return;
            const TSortInfoRec r = words->GetSortInfo(0);
            const std::u16string text = line.LineText();
            const int32_t length = static_cast<int32_t>(text.size());
            const int32_t from = std::clamp<int32_t>(line.fData.base.midpoint + r.start_position, 0, length);
            // The end is clamped to at least the start, so a negative coll_length gives an empty
            // key rather than a reversed range.
            const int32_t to = std::clamp<int32_t>(from + r.coll_length, from, length);
            out.assign(text, static_cast<size_t>(from), static_cast<size_t>(to - from));
            return;
        }
        case cs_filename: out = DirectSourceName(line); return;
        case cs_by_tag: {
            const std::u16string tags = line.TagContextText();
            // The key is the tag context from its stored sort offset to the end; an offset at or
            // past the end of the text gives an empty key.
            const size_t from = line.fData.base.tag_context_sort_Ptrpos;
            if (from < tags.size()) out.assign(tags, from);
            return;
        }
        case cs_whole_line: out = line.LineText(); return;
        // Any other key has no text, so all lines compare equal on it.
        default: return;
    }
}

double TDadezidanceList::NumberKey(dadezidance_sort_type key, TDadezidanceEntry& line) {
    const TKwickerEntryRecHeld& b = line.fData.base;
    switch (key) {
        // Earlier dates order after later ones, as the date comparison gives.
        case cs_textdate: return -b.textfile_date;
        case cs_by_tag_distance: return b.tag_context_distance_from_SW;
        case cs_file_percent: return b.percent_of_file;
        case cs_word_number: return b.word_num;
        case cs_sentence_number: return b.extras.number[sentence_stats];
        case cs_paragraph_number: return b.extras.number[paragraph_stats];
        case cs_heading_number: return b.extras.number[heading_stats];
        case cs_section_number: return b.extras.number[section_stats];
        case cs_sentence_position:
        case cs_paragraph_position:
        case cs_heading_position:
        case cs_section_position: {
            // A position key becomes a text-stats kind by halving its distance from
            // cs_sentence_position: a key two above it gives sentence_stats + 1. The value passes
            // through float, so positions that are equal at float precision tie.
            const auto k = static_cast<text_stats_type>(sentence_stats + (key - cs_sentence_position) / 2);
            bool as_percent = false;
            return static_cast<float>(UnitPosition(b, k, as_percent));
        }
        case cs_word_rarity: return MeanRankOfLineForSort(line);
        case cs_highlighted_collocate: return HighlightedCollocateCount(line);
        case cs_byte_position: return b.byte_position;
        // Keys with no number here give 0, so all lines tie on them.
        default: return 0;
    }
}

TSortKeyKind TDadezidanceList::SortKeyKind(TSortLevel level) {
    // While name places are prepared, the filename key is compared as the text's place number
    // rather than as text.
    if (LevelKey(level) == cs_filename && fNamePlacesActive) return sk_number;
    switch (FamilyOf(LevelKey(level))) {
        case kf_collated: return sk_collated_text;
        case kf_ordinal: return sk_ordinal_text;
        case kf_number: return sk_number;
        // Only cs_set reaches this case, and it is compared by the category comparer.
        default: return sk_comparer;
    }
}

void TDadezidanceList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    auto& line = *static_cast<TDadezidanceEntry*>(row);
    const dadezidance_sort_type k = LevelKey(level);
    // This is the same test as in SortKeyKind, so the kind of key reported and the value filled in
    // always agree.
    if (k == cs_filename && fNamePlacesActive) {
        // A line naming no text sorts first, as the empty name does.
        const int64_t row = static_cast<int64_t>(line.fData.base.filename_num_original) - 1;
        // Texts with equal names share a place (see PrepareNamePlaces), so they tie here and the
        // next level decides.
        key.number = row >= 0 && static_cast<size_t>(row) < fNamePlaces.size() ? fNamePlaces[static_cast<size_t>(row)] : -1;
        if (key.number < 0) Dud_CNC_Filenames_found = true;
    } else if (FamilyOf(k) == kf_number)
        key.number = NumberKey(k, line);
    else
        TextKey(k, level, line, key.text);
}

uint32_t TDadezidanceList::SortKeyCompareFlags(TSortLevel level) {
    // Only span keys use the level's case flags; the min makes levels past the third use the third
    // level's flags.
    return IsSpanKey(LevelKey(level)) ? fSpecialCmpFlags[std::min<int32_t>(level, third_sort)] : my_default_sort;
}

void TDadezidanceList::TextKeysOf(TCVBaseListObject* Item, TCVBaseListObject* Base, std::u16string& a,
                                  std::u16string& b) {
    // FSortStage is the level being compared, set either by the sort driver or by
    // SameDuplicateRun.
    const dadezidance_sort_type k = LevelKey(FSortStage);
    TextKey(k, FSortStage, *static_cast<TDadezidanceEntry*>(Item), a);
    TextKey(k, FSortStage, *static_cast<TDadezidanceEntry*>(Base), b);
}

int32_t TDadezidanceList::CompareCollatedTexts(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    std::u16string a, b;
    TextKeysOf(Item, Base, a, b);
    // Both keys are built anew for each comparison. Texts the collation finds equal give 0, so the
    // next level breaks the tie.
    return CollatedOrder(fLCID, SortKeyCompareFlags(FSortStage), a, b);
}

int32_t TDadezidanceList::CompareOrdinalTexts(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    std::u16string a, b;
    TextKeysOf(Item, Base, a, b);
    // An ordinal comparison: units are compared as they stand, with no locale or case flags.
    const int32_t c = Compare2Strings(a, b);
    return (c > 0) - (c < 0);
}

int32_t TDadezidanceList::CompareNumbers(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const dadezidance_sort_type k = LevelKey(FSortStage);
    // Both numbers are read afresh from the lines, and a NaN sorts last.
    return NumberOrder(NumberKey(k, *static_cast<TDadezidanceEntry*>(Item)),
                       NumberKey(k, *static_cast<TDadezidanceEntry*>(Base)));
}

bool TDadezidanceList::SameDuplicateRun(int32_t a, int32_t b) {
    TCVBaseListObject* x = GetADataEntry(a);
    TCVBaseListObject* y = GetADataEntry(b);
    // At most the first three levels are compared, and fewer when fewer are available.
    const int32_t deepest = std::min<int32_t>(CVSortSettings.SortLevelsAvailable, third_sort);
    for (int32_t level = main_sort; level <= deepest; ++level) {
        // When a level is marked private, its private comparer is used instead of its own.
        const TCVBaseListSortCompare comparer =
            CVSortSettings.SortIsPrivate[level] ? CVSortSettings.privatesorts[level] : CVSortSettings.mainsorts[level];
        // The first level with no comparer ends the check, so two rows equal on every level before
        // it count as one run.
        if (!comparer) break;
        // FSortStage and the compare IDs stay set to the last level compared; the comparers read
        // FSortStage to pick the key.
        FSortStage = static_cast<TSortLevel>(level);
        compare_ID_with = a;
        compare_ID_base = b;
        if ((this->*comparer)(x, y) != 0) return false;
    }
    return true;
}

void TDadezidanceList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TCVBaseLemmaMatchCapableList::SetBase(row, level);
    // A null row, or a level past the third, gets only the base class's setup.
    if (!row || level > third_sort) return;
    auto& line = *static_cast<TDadezidanceEntry*>(row);
    // The default base is the whole line; for span keys, the span's own text replaces it below.
    base_compare_pointer = HeldBaseUnits(line.fData, line.fData.WholeLine());
    const dadezidance_sort_type k = LevelKey(level);
    base_compare_int = 0;
    base_compare_wordlength = 0;
    if (IsSpanKey(k)) {
        // The span is taken from the saved settings for the level rather than from fLevelKeys;
        // Set1Sort writes the same key to both.
        fcurrentsort_span = SortSpanFromSort(Settings().Treblesort[level]);
        const TSortInfoRec r = SortInfoForSpan(line.fData, fcurrentsort_span);
        base_compare_wordlength = r.coll_length;
        base_compare_pointer = HeldBaseUnits(line.fData, TextPointerForSpan(*this, line.fData, fcurrentsort_span));
        return;
    }
    switch (FamilyOf(k)) {
        case kf_ordinal: TextKey(k, level, line, base_compare_string); break;
        // For a category key, the base is the row's category string in the column being sorted.
        case kf_category: base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column); break;
        // Collated keys that are not span keys keep only the whole-line pointer, since their
        // comparer builds both keys itself.
        case kf_collated: break;
        case kf_number:
            if (k == cs_textdate) base_compare_textDate = line.fData.base.textfile_date;
            // The highlighted span position is used only inside L05 .. R05; any other value, such
            // as the every-position setting, falls back to the centre.
            if (k == cs_highlighted_collocate)
                fcurrentsort_span = HighlightRec.span_pos >= span_L05 && HighlightRec.span_pos <= span_R05
                                        ? HighlightRec.span_pos
                                        : span_Centre;
            base_compare_float = static_cast<float>(NumberKey(k, line));
            // The integer base truncates the float toward zero; for example, 3.9 gives 3.
            base_compare_int = static_cast<int32_t>(base_compare_float);
            break;
    }
}

void* TDadezidanceList::HeldBaseUnits(const TKwickerEntryRec& line, const void* units) {
    // Units of a line not made from kept text are returned as they are. Units of a line made from
    // kept text are copied, with their terminator, into fBaseUnits, so the returned pointer stays
    // valid only until the next call.
    if (!units || !line.MadeFromKeptText()) return const_cast<void*>(units);
    const bool unicode = OperatingInUnicode();
    // The byte count is (length + 1) × unit size, so 10 UTF-16 units take 22 bytes.
    const size_t bytes = (static_cast<size_t>(EntryStringFunctions(unicode).LengthFunct(units)) + 1) *
                         (unicode ? sizeof(char16_t) : 1);
    const auto* from = static_cast<const uint8_t*>(units);
    fBaseUnits.assign(from, from + bytes);
    return fBaseUnits.data();
}

void TDadezidanceList::PrepareSortTables() {
    // The rank table is built only when some level sorts on word rarity.
    if (SortsOnWordRarity()) PrepareRankTable();
    // Name places are built for each level that sorts on source text name; two such levels build
    // them twice.
    for (int32_t level = main_sort; level <= std::min<int32_t>(CVSortSettings.SortLevelsAvailable, third_sort); ++level)
        if (fLevelKeys[level] == cs_filename) PrepareNamePlaces();
}

void TDadezidanceList::DropSortTables() {
    // Both tables are dropped and fNamePlacesActive is cleared, so outside a sort the filename key
    // is compared as text again.
    DropRankTable();
    fNamePlaces.clear();
    fNamePlacesActive = false;
}

void TDadezidanceList::PrepareNamePlaces() {
    const int32_t n = SourceTextCount();
    // Each text's place is its rank among the distinct names, in ordinal order.
    std::vector<std::u16string> names(static_cast<size_t>(n));
    std::vector<int32_t> rows(static_cast<size_t>(n));
    for (int32_t r = 0; r < n; ++r) {
        names[static_cast<size_t>(r)] = SourceTextName(r);
        rows[static_cast<size_t>(r)] = r;
    }
    // Row numbers are sorted by their names. std::sort is not stable, but rows with equal names
    // get the same place below, so their order among themselves does not matter.
    std::sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        return Compare2Strings(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]) < 0;
    });
    fNamePlaces.assign(static_cast<size_t>(n), 0);
    int32_t place = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The place rises only when a name differs from the one before it. Names b, a, b sort as
        // rows 1, 0, 2 and give places 1, 0, 1 to rows 0, 1, 2.
        if (i > 0 && Compare2Strings(names[static_cast<size_t>(rows[i - 1])], names[static_cast<size_t>(rows[i])]) != 0)
            ++place;
        fNamePlaces[static_cast<size_t>(rows[i])] = place;
    }
    fNamePlacesActive = true;
}

bool TDadezidanceList::SortsOnWordRarity() const {
    for (int32_t level = main_sort; level <= std::min<int32_t>(CVSortSettings.SortLevelsAvailable, third_sort); ++level)
        if (fLevelKeys[level] == cs_word_rarity) return true;
    return false;
}

void TDadezidanceList::PrepareRankTable() {
    // Any old table is dropped first. With no reference list the table stays inactive, and
    // MeanRankOfLineForSort falls back to the line's own mean.
    DropRankTable();
    TCVWordList* list = ReferenceWordList();
    if (!list) return;
    const std::vector<int32_t>& ranks = list->RankOrders();
    // Words not in the list take a rank 1000 past the list's count.
    fRankTable.missing = static_cast<int64_t>(list->Count()) + 1000;
    fRankTable.ranks.reserve(static_cast<size_t>(list->Count()));
    // Words are keyed in lower case under the list's locale. emplace keeps the first rank when two
    // entries lowercase alike, and the loop stops at the shorter of the list and its rank orders.
    for (int32_t i = 0; i < list->Count() && static_cast<size_t>(i) < ranks.size(); ++i)
        fRankTable.ranks.emplace(Lowercase(list->LCID(), list->Entry(i)->MainWordOnly(list->OperatingInUnicode())),
                                 ranks[static_cast<size_t>(i)]);
    fRankTable.active = true;
}

int32_t TDadezidanceList::MeanRankOfLineForSort(TDadezidanceEntry& line) {
    TCVWordList* list = ReferenceWordList();
    // Without a reference list, every line ranks 1, so all lines tie.
    if (!list) return 1;
    if (!fRankTable.active) return line.MeanWordRankOfLine();
    const uint32_t locale = list->LCID();
    // Each word of the line is looked up in lower case under the reference list's locale; a word
    // not found is given the table's missing rank.
    return MeanWordRankOfText(line.LineText(), [&](std::u16string_view w) -> int64_t {
        const auto it = fRankTable.ranks.find(Lowercase(locale, w));
        return it != fRankTable.ranks.end() ? it->second : fRankTable.missing;
    });
}

// ---------------------------------------------------------------------------
// Highlighted collocates

bool TDadezidanceList::WordEqualsCollocate(const TDadezidanceEntry& line, int32_t s, std::u16string& scratch) {
    // This uses SpanText, so an empty span, or a line with no text, never matches.
    SpanText(line, s, scratch);
    if (scratch.empty()) return false;
    const std::u16string& w = HighlightRec.colloc_w;
    // The match uses the case flags of the level being sorted (the third level's for deeper
    // levels), so a case-insensitive sort also counts matches without regard to case.
    return CompareStringW(fLCID, fSpecialCmpFlags[std::min<int32_t>(FSortStage, third_sort)], scratch.data(),
                          static_cast<int32_t>(scratch.size()), w.data(),
                          static_cast<int32_t>(w.size())) == CSTR_EQUAL;
}

int32_t TDadezidanceList::HighlightedCollocateCount(TDadezidanceEntry& entry) {
    THighlightNumAndPos& cache = entry.fhighlightnumAndPos;
    // A stored count is reused while it is not negative.
    if (cache.Highlight_number >= 0) return cache.Highlight_number;
    const TConcSettingsRec32& settings = Settings();
    const Tdouble_colloc_span_type span = CollocSpan(settings.colloc_horizons);
    // On each side, SpanLimit cuts the collocate horizons at the line's stop-at barrier.
    const int32_t left = SpanLimit(false, span.leftmost, settings.collocates_stop_at, entry.fData);
    const int32_t right = SpanLimit(true, span.rightmost, settings.collocates_stop_at, entry.fData);
    std::u16string scratch;
    int32_t count = 0;
    TDadezidance_span_type_Set found;
    const auto test = [&](int32_t s) {
        if (!WordEqualsCollocate(entry, s, scratch)) return;
        ++count;
        found.Include(static_cast<TDadezidance_span_type>(s));
    };
    const int32_t at = HighlightRec.span_pos;
    // In every-position mode the centre is tested first, then spans outward on the left down to
    // left and on the right up to right. Each side is skipped when the highlight is limited to the
    // other side.
    if (at == kHighlightEveryPosition) {
        test(span_Centre);
        if (!HighlightRec.only_right)
            for (int32_t s = span_Centre - 1; s >= left; --s) test(s);
        if (!HighlightRec.only_left)
            for (int32_t s = span_Centre + 1; s <= right; ++s) test(s);
    } else {
        // A single position outside the limits gives 0 without storing it, so the count is worked
        // out again on the next call.
        if (at < left || at > right) return 0;
        test(at);
    }
    // The count and the set of matching spans are stored together on the line.
    cache.Highlight_number = count;
    cache.Highlight_span_pos_set = found;
    return count;
}

}  // namespace cv
