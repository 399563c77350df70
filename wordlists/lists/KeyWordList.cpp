// The key-word list: rows, sort numbers, numerical data, cells and the saved layer.
#include "wordlists/lists/KeyWordList.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Classes.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

// SaveToStream raises the list's version to at least this value and never lowers a higher one.
constexpr int32_t kKeyWordListVersion = 23;
// Before this version a list's rows did not know their texts.
constexpr int32_t kFirstVersionWithTexts = 12;

// This cast is unchecked. It is sound because the list is built with
// EntriesClassOf<TKeyWordEntry>, so its rows are key-word entries.
TKeyWordEntry* KW(TCVBaseListObject* row) { return static_cast<TKeyWordEntry*>(row); }

// Keyness without sign, so a strongly negative key word ranks with strongly positive ones. For
// example, LL -30 ranks above LL 20.
float AbsoluteLL(const TKeyWordEntry* e) { return std::fabs(e->data.LL); }
// Used both by CompareBIC and by SetBase, so sorting and searching on the BIC column compare the
// same corrected value.
float CorrectedBIC(const TKeyWordEntry* e) {
    return static_cast<float>(FloatCorrectedIfBelowZero(e->data.negative_score, e->data.BIC_Score));
}

}  // namespace

// fOnNumericalData routes the base class's value requests to this list's NumericalData. The search
// comparers are installed before any search can run.
TKeyWordList::TKeyWordList(TCVBaseHolder* APatrao, int32_t signature, bool unicode, uint16_t code_page,
                           uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(APatrao, EntriesClassOf<TKeyWordEntry>, signature, unicode, code_page, a_LCID,
                                   lt_keyword_list, grid_keywords),
      fKWStats(CreateList<TCVStatsList>(APatrao)) {
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    InstallSearchComparers();
}

TKeyWordList::~TKeyWordList() = default;

void TKeyWordList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    SetSortSettingsToDefault(true);
}

// Every Find_Word and Find_PosWord entry point reinstalls these before delegating. A search
// therefore always compares word, prefix and suffix against the pointers SetBase fills.
void TKeyWordList::InstallSearchComparers() {
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TKeyWordList::CompareWordWithBase);
    FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
}

// ---------------------------------------------------------------------------
// Rows

int32_t TKeyWordList::AddKeyWord(const std::u16string& word, const TKeyword_entry_rec& d,
                                 const std::u16string& prefix, const std::u16string& suffix) {
    // The three strings are made after Create and before Add, so the row enters the list complete.
    TKeyWordEntry* row = TKeyWordEntry::Create(this, d, fOperatingInUnicode);
    row->w = row->NewEntryString(word);
    row->prefix_or_tag = row->NewEntryString(prefix);
    row->suffix = row->NewEntryString(suffix);
    return Add(row);
}

// The row object is deleted and its slot nulled before the base Remove runs. An index outside the
// list skips the delete and is passed on to the base unchanged.
void TKeyWordList::Remove(int32_t index) {
    if (index >= 0 && index < fCount) {
        TCVBaseListObject*& slot = CurrentList[static_cast<size_t>(index)];
        delete slot;
        slot = nullptr;
    }
    TCVBaseLemmaMatchCapableList::Remove(index);
}

void TKeyWordList::KeywordData(int32_t row, TKeyword_entry_rec& d) const { d = Entry(row)->data; }

std::u16string TKeyWordList::KeywordAsString(int32_t row) const {
    // A null slot is treated like a row outside the list and gives an empty string.
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return {};
    return Entry(row)->MainWordOnly(fOperatingInUnicode);
}

std::unique_ptr<TStringList> TKeyWordList::KeywordsAsStringList() const {
    auto out = std::make_unique<TStringList>();
    // One line per row in list order; a null slot adds an empty line, so line i always matches row
    // i.
    for (int32_t i = 0; i < fCount; ++i) out->Add(KeywordAsString(i));
    return out;
}

bool TKeyWordList::MergeWith(TCVBaseDataClass& other) { return TCVBaseLemmaMatchCapableList::MergeWith(other); }

std::unique_ptr<TStringList> TKeyWordList::LemmaListFromThisList() { return JoinedFormsLemmaList(*this); }

void TKeyWordList::AddJoinedWordDataToStringlist(int32_t row, TStrings& list) {
    TCVBaseLemmaMatchCapableList::AddJoinedWordDataToStringlist(row, list);
    AddJoinedFormsToStringlist(*this, row, list);
}

TWordCloudDatum TKeyWordList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    // nextWordCloudNum is a cursor over the rows. It advances on every call, even past the end or
    // on a null slot, and those calls return a zero-filled datum.
    const int32_t row = cloudData.nextWordCloudNum;
    if (row >= 0 && row < fCount && CurrentList[static_cast<size_t>(row)]) {
        TKeyWordEntry* e = Entry(row);
        datum.word = e->MainWordOnly(fOperatingInUnicode);
        // LL is rounded to the nearest integer, so 12.6 gives 13.
        const float v = std::nearbyint(e->data.LL);
        // 2147483520.0f is the largest float below 2^31, so the cast stays defined. NaN and
        // infinities give 0.
        datum.value = std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f)) : 0;
        datum.number = row + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

// ---------------------------------------------------------------------------
// Sorting

TCVBaseListSortCompare TKeyWordList::ComparerOf(int32_t sort_number) {
    // Both frequency sort numbers map to CompareFrequency, which picks the column from level 0's
    // sort number. An unknown number gives nullptr.
    switch (sort_number) {
        case keywords_alphabetical: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareWords);
        case keywords_case_sensitive: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareCaseSensitive);
        case keywords_reverse_alphabetical:
            return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareReversed);
        case keywords_word_length: return &TCVBaseDataClass::CompareWordLength;
        case keywords_freq_current_text:
        case keywords_freq_reference_corpus:
            return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareFrequency);
        case keywords_log_likelihood: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareLL);
        case keywords_absolute_keyness: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareAbsoluteLL);
        case keywords_BIC_score: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareBIC);
        case keywords_log_ratio: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareLogRatio);
        case keywords_prefix: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::ComparePrefix);
        case keywords_suffix: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareSuffix);
        case keywords_nTexts: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareNTexts);
        case keywords_category: return &TCVBaseDataClass::CompareCategoryString;
        case keywords_lemmas: return &TCVBaseDataClass::CompareJoinCount;
        case keywords_customsort: return static_cast<TCVBaseListSortCompare>(&TKeyWordList::CompareCustom);
        case keywords_rel_entropy: return &TCVBaseDataClass::CompareLemmasRelativeEntropy;
        default: return nullptr;
    }
}

// The base always runs first; levels past third_sort get nothing more here. A negative column
// keeps the level's stored sort number.
void TKeyWordList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    if (level > third_sort) return;
    const int32_t n = column >= 0 ? column : CVSortSettings.true_column_sort_nums[level];
    CVSortSettings.mainsorts[level] = ComparerOf(n);
    // Only the alphabetical number sets main_sort_is_alphabetical; other numbers never clear it.
    if (n == keywords_alphabetical) CVSortSettings.main_sort_is_alphabetical = true;
}

void TKeyWordList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    // A reset leaves level 0 on log likelihood, descending, so the most key words come first.
    Set1Sort(main_sort, keywords_log_likelihood);
    CVSortSettings.ascending_orders[main_sort] = false;
}

void TKeyWordList::SetAlphabeticalMainSort() { Set1Sort(second_sort, keywords_alphabetical); }

void TKeyWordList::EnsureAlphabeticalAscendingSort() {
    // Resetting first leaves only level 0 changed from the defaults: alphabetical and ascending.
    SetSortSettingsToDefault(true);
    CVSortSettings.main_sort_is_alphabetical = true;
    Set1Sort(main_sort, keywords_alphabetical);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TKeyWordList::PrepareSortLevels() {
    // When a custom sort list has entries, every alphabetical level becomes the custom sort.
    // Rewriting true_column_sort_nums as well as the comparer makes SortKeyKind and GetSortKey see
    // the custom number too.
    if (CustomSortStringList && CustomSortStringList->Count() > 0)
        for (int32_t level = main_sort; level <= third_sort; ++level)
            if (CVSortSettings.true_column_sort_nums[level] == keywords_alphabetical) {
                CVSortSettings.true_column_sort_nums[level] = keywords_customsort;
                CVSortSettings.mainsorts[level] = ComparerOf(keywords_customsort);
            }
    // The scan stops at the first row with a non-empty prefix or suffix; an empty list leaves
    // fNoAffixes true.
    fNoAffixes = true;
    for (int32_t i = 0; i < fCount && fNoAffixes; ++i) {
        const TKeyWordEntry* e = Entry(i);
        if (LengthFunct(e->prefix_or_tag) != 0 || LengthFunct(e->suffix) != 0) fNoAffixes = false;
    }
}

TSortKeyKind TKeyWordList::SortKeyKind(TSortLevel level) {
    // Private levels always sort through their comparer.
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        // One collated key orders as the Unicode comparison of the word alone.
        case keywords_alphabetical: return fOperatingInUnicode && fNoAffixes ? sk_collated_text : sk_comparer;
        // The key is the reversed word text, built in GetSortKey.
        case keywords_reverse_alphabetical: return fOperatingInUnicode ? sk_collated_text : sk_comparer;
        // These levels sort on an integer key taken from the row.
        case keywords_case_sensitive:
        case keywords_word_length:
        case keywords_freq_current_text:
        case keywords_freq_reference_corpus:
        case keywords_nTexts:
        case keywords_lemmas: return sk_number;
        default: return sk_comparer;
    }
}

void TKeyWordList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    TKeyWordEntry* e = KW(row);
    // Only the sort numbers SortKeyKind gives a key kind for fill the key. Other levels sort
    // through comparers and leave the key untouched.
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case keywords_alphabetical: key.text = e->EntryStringText(e->w); break;
        case keywords_reverse_alphabetical:
            key.text = e->EntryStringText(e->w);
            std::reverse(key.text.begin(), key.text.end());
            break;
        // The key is 1 when the first letter is upper case, else 0, so ascending order puts
        // lower-case words first.
        case keywords_case_sensitive: key.number = FirstLetterIsUpper(e->w) ? 1 : 0; break;
        case keywords_word_length: key.number = e->WordLength(fOperatingInUnicode); break;
        case keywords_freq_current_text:
        // The frequency is chosen by level 0's sort number (see FrequencyOfLevel), not by this
        // level's.
        case keywords_freq_reference_corpus: key.number = FrequencyOfLevel(e); break;
        case keywords_nTexts: key.number = e->data.n_texts; break;
        case keywords_lemmas: key.number = e->JoinCount(); break;
        default: break;
    }
}

int32_t TKeyWordList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TKeyWordEntry* a = KW(Item);
    const TKeyWordEntry* b = KW(Base);
    return CompareWordAndAffixes(*this, a->w, a->prefix_or_tag, a->suffix, b->w, b->prefix_or_tag, b->suffix);
}

int32_t TKeyWordList::CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Equal capitalisation compares as equal here; the tie is left to the other levels.
    return CompareLongints(FirstLetterIsUpper(KW(Item)->w) ? 1 : 0, FirstLetterIsUpper(KW(Base)->w) ? 1 : 0);
}

int32_t TKeyWordList::CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareReversedTexts(*this, KW(Item)->EntryStringText(KW(Item)->w), KW(Base)->EntryStringText(KW(Base)->w));
}

int32_t TKeyWordList::CompareReversedWord(const void* s) { return TCVBaseLemmaMatchCapableList::CompareReversedWord(s); }

int32_t TKeyWordList::FrequencyOfLevel(const TKeyWordEntry* e) const {
    switch (CVSortSettings.true_column_sort_nums[main_sort]) {
        case keywords_freq_current_text: return e->data.f[0];
        case keywords_freq_reference_corpus: return e->data.f[1];
        default: return 0;
    }
}

int32_t TKeyWordList::CompareFrequency(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(FrequencyOfLevel(KW(Item)), FrequencyOfLevel(KW(Base)));
}

int32_t TKeyWordList::CompareLL(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Signed comparison. Negative keyness sorts below every positive value, unlike
    // CompareAbsoluteLL.
    return CompareSingles(KW(Item)->data.LL, KW(Base)->data.LL);
}

int32_t TKeyWordList::CompareAbsoluteLL(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(AbsoluteLL(KW(Item)), AbsoluteLL(KW(Base)));
}

int32_t TKeyWordList::CompareBIC(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(CorrectedBIC(KW(Item)), CorrectedBIC(KW(Base)));
}

int32_t TKeyWordList::CompareLogRatio(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(KW(Item)->data.LogRatio, KW(Base)->data.LogRatio);
}

int32_t TKeyWordList::ComparePrefix(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Null affixes compare as empty strings under the list's locale, fLCID.
    return comparefunct(fLCID, OrEmptyString(KW(Item)->prefix_or_tag), OrEmptyString(KW(Base)->prefix_or_tag));
}

int32_t TKeyWordList::CompareSuffix(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return comparefunct(fLCID, OrEmptyString(KW(Item)->suffix), OrEmptyString(KW(Base)->suffix));
}

int32_t TKeyWordList::CompareNTexts(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(KW(Item)->data.n_texts, KW(Base)->data.n_texts);
}

// Only the word, without prefix or suffix, is mapped through the custom sort list.
std::u16string TKeyWordList::CustomForm(TKeyWordEntry* e) { return CustomSortForm(*this, e->EntryStringText(e->w)); }

int32_t TKeyWordList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareCustomForms(*this, CustomForm(KW(Item)), CustomForm(KW(Base)));
}

// The row is compared with the pointers SetBase stored, not with another row.
int32_t TKeyWordList::CompareWordWithBase(TCVBaseListObject* Item) {
    const TKeyWordEntry* e = KW(Item);
    return CompareWithSearchBase(*this, e->w, e->prefix_or_tag, e->suffix);
}

void TKeyWordList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TKeyWordEntry* e = KW(row);
    // The word and affix pointers are stored for any level, because the word searches need them.
    base_compare_pointer = e->w;
    base_compare_prefix_Pointer = e->prefix_or_tag;
    base_compare_suffix_Pointer = e->suffix;
    if (level > third_sort) return;
    // Only the category and relative-entropy cases use the row's index.
    const int32_t index = IndexOf(row);
    // The base value goes into the int, float or string field that matches this level's sort
    // number. Searching a sorted column then compares the same quantity the comparer sorts by.
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case keywords_case_sensitive: base_compare_int = FirstLetterIsUpper(e->w) ? 1 : 0; break;
        case keywords_reverse_alphabetical: SetReversedBaseWord(OrEmptyString(e->w)); break;
        case keywords_word_length: base_compare_int = e->WordLength(fOperatingInUnicode); break;
        case keywords_freq_current_text: base_compare_int = e->data.f[0]; break;
        case keywords_freq_reference_corpus: base_compare_int = e->data.f[1]; break;
        case keywords_log_likelihood: base_compare_float = e->data.LL; break;
        case keywords_absolute_keyness: base_compare_float = AbsoluteLL(e); break;
        case keywords_BIC_score: base_compare_float = CorrectedBIC(e); break;
        case keywords_log_ratio: base_compare_float = e->data.LogRatio; break;
        case keywords_prefix: base_compare_string = e->EntryStringText(e->prefix_or_tag); break;
        case keywords_suffix: base_compare_string = e->EntryStringText(e->suffix); break;
        case keywords_nTexts: base_compare_int = e->data.n_texts; break;
        case keywords_category: base_compare_string = GetACategoryStringAndColour(index, true_current_sort_column); break;
        case keywords_lemmas: base_compare_int = e->JoinCount(); break;
        case keywords_customsort: base_compare_string = CustomForm(e); break;
        case keywords_rel_entropy:
            // Without a holder the relative-entropy basis is 0.
            base_compare_float = LemmasRelativeEntropy(index, Patrao ? Patrao->GetRelativeEntropyBasis() : 0);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Searching

int32_t TKeyWordList::Find_Word(const void* word) {
    InstallSearchComparers();
    return TCVBaseLemmaMatchCapableList::Find_Word(word);
}

int32_t TKeyWordList::Find_Word(const void* word, const void* prefix, const void* suffix) {
    InstallSearchComparers();
    return TCVBaseLemmaMatchCapableList::Find_Word(word, prefix, suffix);
}

int32_t TKeyWordList::Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix) {
    InstallSearchComparers();
    return TCVBaseLemmaMatchCapableList::Find_Word(word, prefix, count, suffix);
}

int32_t TKeyWordList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end,
                                   bool is_number, int32_t from_row) {
    InstallSearchComparers();
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

// ---------------------------------------------------------------------------
// Header clicks, numerical data, cells

int32_t TKeyWordList::HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) {
    // The base result is computed first and returned for any other kind, or when column 1's
    // alphabetical setting matches no sort number.
    const int32_t base = TCVBaseLemmaMatchCapableList::HeaderColumnToSortNeeded(kind, column);
    const bool set_column = IsASetColumnColumn(column);
    // For click kinds 1 and 2, columns 1 to 6 and set columns give log likelihood; others give
    // alphabetical. Column 1 under case-sensitive alphabetical sorting gives alphabetical. For
    // example, kind 1 on column 4 gives log likelihood and on column 9 gives alphabetical.
    if (kind == 1 || kind == 2) {
        if (column == 1 && AlphabeticalSort == sort_case_sensitively) return keywords_alphabetical;
        if (!set_column && (column < 1 || column > 6)) return keywords_alphabetical;
        return keywords_log_likelihood;
    }
    if (kind != 0) return base;
    if (set_column) return keywords_category;
    switch (column) {
        case 1:
            switch (AlphabeticalSort) {
                case sort_alphabetically: return keywords_alphabetical;
                case sort_reverse_word: return keywords_reverse_alphabetical;
                case sort_word_length: return keywords_word_length;
                case sort_case_sensitively: return keywords_case_sensitive;
                default: return base;
            }
        case 2:
        // The percentage columns sort on the frequencies they are computed from.
        case 3: return keywords_freq_current_text;
        case 4: return keywords_nTexts;
        case 5:
        case 6: return keywords_freq_reference_corpus;
        case 7: return keywords_BIC_score;
        case 8:
        // Column 10 is a transform of LL, so it sorts on LL itself.
        case 10: return keywords_log_likelihood;
        case 9: return keywords_log_ratio;
        case 11: return keywords_lemmas;
        // Column 0 and unmatched columns that are not set columns fall back to alphabetical.
        default: return keywords_alphabetical;
    }
}

float TKeyWordList::NumericalData(int32_t col, int32_t row) {
    const TKeyWordEntry* e = Entry(row);
    // The record is copied to ftemp_KW_Rec first, and every case reads that copy.
    ftemp_KW_Rec = e->data;
    const TKeyword_entry_rec& d = ftemp_KW_Rec;
    switch (col) {
        // Row numbers are shown 1-based.
        case 0: return static_cast<float>(row + 1);
        case 2: return static_cast<float>(d.f[0]);
        case 3:
        case 6: {
            const int32_t side = col == 3 ? 0 : 1;
            const int32_t total = Settings.source_text_running_words[side];
            // A zero or negative running-word total returns -1 instead of dividing.
            if (total <= 0) return -1.0f;
            return AsPercentOrPPMOfTotal(total, static_cast<float>(d.f[side]));
        }
        case 4: return static_cast<float>(d.n_texts);
        case 5: return static_cast<float>(d.f[1]);
        case 7: return d.BIC_Score;
        case 8: return d.LL;
        case 9: return d.LogRatio;
        case 10: return static_cast<float>(KeyWordStatisticTransform(d.LL));
        case kLemmaColumn: {
            const float joined = static_cast<float>(JoinedFrequencyTotal(row));
            // When GetLemmaHeadWordFreqOnly() is true, only the joined total is returned;
            // otherwise the row's study frequency is added. With a joined total of 7 and f[0] of
            // 5, the results are 7 and 12.
            return GetLemmaHeadWordFreqOnly() ? joined : joined + static_cast<float>(d.f[0]);
        }
        default: break;
    }
    // Computed columns are indexed after the standard headings. With 13 standard headings, column
    // 13 reads parsed column 0.
    if (col > kSetColumn) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(lt_keyword_list).size());
        return static_cast<float>(GetParsedValue(col - standard, row));
    }
    // Columns with no numerical value, such as 1 and 12, give 1.
    return 1.0f;
}

float TKeyWordList::NumericalDataAndNegative(int32_t col, int32_t row, bool& negative) {
    const float v = NumericalData(col, row);
    // The sign flag comes from the row's record, whatever column was read.
    negative = Entry(row)->data.negative_score;
    return v;
}

void TKeyWordList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // The base fills rec first. Nothing more is done when it reports bad or edge data, or when the
    // row is outside the list or empty.
    if (!rec.DataOK || rec.IsEdgeData) return;
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return;
    const TGrid_head32& h = rec.GridHeading;
    if (h.numerical) {
        // A numerical cell is an integer unless its heading asks for decimals.
        rec.data_type = h.decimals > 0 ? ddt_single : ddt_integer;
        // With joined forms, column 2 shows the lemma column's total instead of the study
        // frequency, never marked negative.
        if (rec.hasjoined && col == 2) {
            rec.n = NumericalData(kLemmaColumn, row);
            rec.negative_result = false;
        } else {
            bool negative = false;
            rec.n = NumericalDataAndNegative(col, row, negative);
            rec.negative_result = negative;
        }
        if (h.percent_data && GetShouldColourPercentages())
            rec.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n)));
        return;
    }
    rec.data_type = ddt_string;
    // Column 1 adds prefix and tag text according to the tag-treatment display setting. String
    // columns not named here keep what the base set.
    if (col == 1) {
        textsett_rec32 settings;
        GetTextSettings(settings);
        FormatDrawGridDataRecPrefixEtcForTagTreatment(rec, row, static_cast<int32_t>(settings.tag_treatment_displaying));
    } else if (col == kLemmaColumn && rec.hasjoined) {
        rec.base_str = JoinedFormsCellText(*this, row);
    } else if (col == kSetColumn || IsASetColumnColumn(col)) {
        rec.base_str = GetACategoryString(row, col);
    }
}

// ---------------------------------------------------------------------------
// Saved layer

bool TKeyWordList::SaveToStream(TStream& stream) {
    // The error text is cleared first, so after a successful save it is empty.
    LastStreamError.clear();
    try {
        // The version is raised before anything is written.
        SetVersionNumber(std::max(VersionNumber(), kKeyWordListVersion));
        // The order written here is reserved byte, base and lemma layers, then statistics list.
        // ReadFromStream must read it in the same order.
        stream.WriteValue<uint8_t>(0);
    } catch (...) {
        LastStreamError = u"SaveToStream: " + MessageOfCurrentException();
        return false;
    }
    // A failing base save returns false and leaves the base's message in LastStreamError.
    if (!TCVBaseLemmaMatchCapableList::SaveToStream(stream)) return false;
    if (!fKWStats->SaveToStream(stream)) {
        LastStreamError = u"statistics list: " + fKWStats->LastStreamError;
        return false;
    }
    return true;
}

bool TKeyWordList::ReadFromStream(TStream& stream) {
    // n_texts_identified is cleared first, so any failed read leaves it false.
    LastStreamError.clear();
    n_texts_identified = false;
    try {
        stream.ReadValue<uint8_t>();  // reserved
    } catch (...) {
        LastStreamError = u"ReadFromStream: " + MessageOfCurrentException();
        return false;
    }
    // The cloud bounds are reset to the start values of a min/max scan before the rows are read.
    cloudData.lowest_frequency = INT32_MAX;
    cloudData.highest_frequency = 0;
    if (!TCVBaseLemmaMatchCapableList::ReadFromStream(stream)) return false;
    if (!fKWStats->ReadFromStream(stream)) {
        LastStreamError = u"statistics list: " + fKWStats->LastStreamError;
        return false;
    }
    // Older saves kept no text count per row. Exactly one statistics entry means a single study
    // text, so every row is given 1. For example, version 11 with three statistics entries leaves
    // the counts as read and n_texts_identified false.
    if (VersionNumber() < kFirstVersionWithTexts) {
        n_texts_identified = fKWStats->Count() == 1;
        if (n_texts_identified)
            for (int32_t i = 0; i < fCount; ++i)
                if (TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)]) KW(r)->data.n_texts = 1;
    } else {
        // From version 12 on, any statistics entry marks the text counts as known.
        n_texts_identified = fKWStats->Count() >= 1;
    }
    return true;
}

}  // namespace cv
