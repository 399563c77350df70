// The word list: rows, frequency order, sort numbers, numerical data and cells.
#include "wordlists/lists/CVWordList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/lists/ListRows.h"

namespace cv {

namespace {

// Lists above this many rows report the frequency order and sorts.
constexpr int32_t kProgressRows = 2048;
// While the frequency order is being built, the percent display is updated once per this many
// rows.
constexpr int32_t kRowsPerProgress = 4096;
// Returned for cells that have no value, such as dispersion for lists without dispersion data, or
// the text columns of lemma rows whose texts were not checked.
constexpr float kNoValue = -4575.0f;


bool Contains(const std::u16string& s, char16_t c) { return s.find(c) != std::u16string::npos; }

// Removes trailing spaces and control characters, for example the separator left after the last
// joined form.
std::u16string TrimRight(std::u16string s) {
    while (!s.empty() && s.back() <= u' ') s.pop_back();
    return s;
}

}  // namespace

// Copies the fixed-width language name out of the current text settings and turns it into a
// string.
std::u16string TextSettingsLanguageName() {
    textsett_rec32 settings;
    GetTextSettings(settings);
    fiftywidechar name;
    std::memcpy(&name, &settings.language_info.nome, sizeof name);
    return FixedWideToString(name);
}

// Three-level order: main word first, then prefix, then suffix. A null pointer compares as an
// empty string.
int32_t CompareWordAndAffixes(const TCVBaseDataClass& list, const void* w1, const void* p1, const void* s1,
                              const void* w2, const void* p2, const void* s2) {
    int32_t r = list.comparefunct(list.fLCID, OrEmptyString(w1), OrEmptyString(w2));
    if (r == 0) r = list.comparefunct(list.fLCID, OrEmptyString(p1), OrEmptyString(p2));
    if (r == 0) r = list.comparefunct(list.fLCID, OrEmptyString(s1), OrEmptyString(s2));
    return r;
}

// Takes copies so the row's own text is not reversed. For example, "walked" and "talked" compare
// as "deklaw" and "deklat". Lists not in Unicode use ComparePWidechar instead of the list's
// compare function.
int32_t CompareReversedTexts(const TCVBaseDataClass& list, std::u16string a, std::u16string b) {
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
    if (list.fOperatingInUnicode) return list.comparefunct(list.fLCID, a.c_str(), b.c_str());
    return ComparePWidechar(list.fLCID, a.c_str(), b.c_str());
}

// Compares a row against the base set by SetBase. Only a main-word difference is negated, and only
// for a typed search with a descending main sort, so the search follows the list's order. Prefix
// and suffix tie-breaks stay ascending.
int32_t CompareWithSearchBase(const TCVBaseLemmaMatchCapableList& list, const void* w, const void* prefix,
                              const void* suffix) {
    int32_t r = list.comparefunct(list.fLCID, OrEmptyString(w), OrEmptyString(list.base_compare_pointer));
    if (r != 0) {
        if (list.typed_search && !list.CVSortSettings.ascending_orders[main_sort]) r = -r;
        return r;
    }
    r = list.comparefunct(list.fLCID, OrEmptyString(prefix), OrEmptyString(list.base_compare_prefix_Pointer));
    if (r == 0)
        r = list.comparefunct(list.fLCID, OrEmptyString(suffix), OrEmptyString(list.base_compare_suffix_Pointer));
    return r;
}

std::u16string CustomSortForm(const TCVBaseDataClass& list, const std::u16string& word) {
    // Without a custom sort list the word is its own sort form.
    if (!list.CustomSortStringList) return word;
    return NormalisedLineForCustomSort(word, *list.CustomSortStringList);
}

int32_t CompareCustomForms(const TCVBaseDataClass& list, const std::u16string& a, const std::u16string& b) {
    // Compare2Strings is used when no custom compare function is set.
    return list.CustomCompareFunct ? list.CustomCompareFunct(a, b) : Compare2Strings(a, b);
}

// Adds each joined form, with its prefix and suffix, as a line whose object is its frequency. A
// row without join info adds nothing.
void AddJoinedFormsToStringlist(const TCVBaseDataClass& list, int32_t row, TStrings& out) {
    TPrivateDetailsRec3 details;
    const TJoinlist* joined = list.GetEntryJoinInfo(row, details);
    if (!joined) return;
    for (int32_t i = 0; i < joined->Count(); ++i) {
        TCVBaseListObject* form = joined->Item(i);
        if (form) out.AddObjectInt(form->MainWordPlusPrefixAndSuffix(list.fOperatingInUnicode), form->WordFrequency());
    }
}

std::u16string JoinedFormsCellText(TCVBaseDataClass& list, int32_t row) {
    TStringList forms;
    // The head word is included unless the lemma setting omits it from word lists. Each line shows
    // its object number in the "[%d] " form, and the trailing separator is trimmed off the joined
    // text.
    list.PopulateAStringlistWithLemmaInfo(
        forms, row, [&list](int32_t i, TStrings& l) { list.AddJoinedWordDataToStringlist(i, l); },
        !GetLemmaOmitHeadWordInWordlist());
    return TrimRight(StringListAsStringWithPointersFormattedAs(forms, u"[%d] "));
}

std::u16string TCVWordList::SortNumberName(int32_t n) {
    // The entries follow the sn_ sort numbers in order; any number outside 0 to kSortNumbers-1
    // gives an empty name.
    static const char16_t* const kNames[kSortNumbers] = {
        u"alphabetical", u"case sensitive", u"reverse alphabetical", u"word length", u"prefix",
        u"suffix",       u"consistency",    u"Dispersion",           u"Set",         u"lemmas",
        u"computed",     u"custom sort",    u"relative entropy"};
    return n >= 0 && n < kSortNumbers ? kNames[n] : u"";
}

TCVWordList::TCVWordList(TCVBaseHolder* APatrao, int32_t signature, list_type ListType, bool unicode,
                         uint16_t code_page, uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(APatrao, EntriesClassOf<TWordlistEntry>, signature, unicode, code_page, a_LCID,
                                   ListType, grid_alph_order) {
    // Only plain word lists carry dispersion data; NumericalData column 6 also checks this flag.
    has_dispersion_data = ListType == lt_word_list;
    subtract_stoplist_wordlengths = GetStopListSubtractWordLengths(tt_wordlist);
    // Sets up base-row matching by word, prefix and suffix for Find_Word, and the default position
    // finder for Find_PosWord.
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TCVWordList::CompareWordWithBase);
    FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
}

TCVWordList::~TCVWordList() = default;

// ---------------------------------------------------------------------------
// Rows

int32_t TCVWordList::AddWordlistEntry(const TWordlist_entry_rec& d) {
    // Goes through Add so the frequency order grows with the list.
    return Add(TWordlistEntry::Create(this, d, fOperatingInUnicode));
}

int32_t TCVWordList::AddWord(const std::u16string& word, int32_t f, int32_t n_files, float dispersion,
                             const std::u16string& prefix, const std::u16string& suffix) {
    // The row is created by the list's entries class. Each of the three strings is allocated by
    // the row, which owns them.
    auto* row = static_cast<TWordlistEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.f = f;
    row->data.n_files = n_files;
    row->data.dispersion = dispersion;
    row->data.w = row->NewEntryString(word);
    row->data.prefix_or_tag = row->NewEntryString(prefix);
    row->data.suffix = row->NewEntryString(suffix);
    return Add(row);
}

int32_t TCVWordList::Add(TCVBaseListObject* row) {
    const int32_t index = TCVBaseLemmaMatchCapableList::Add(row);
    // The new row's index is put at the end of the frequency order. The order stays approximate
    // until ComputeFrequencyOrder rebuilds it.
    fFreqNums.push_back(index);
    return index;
}

void TCVWordList::Remove(int32_t index) {
    // Row-level cleanup runs before the base class removes the row, while the index still points
    // at it.
    DeleteRowAt(*this, index);
    TCVBaseLemmaMatchCapableList::Remove(index);
}

// Maps a position in the frequency view to a row index. The unsigned cast turns negative positions
// into out-of-range ones. Both an out-of-range position and a stale index that is no longer below
// fCount give -1.
int32_t TCVWordList::ResolvedRow(int32_t row) const {
    if (static_cast<uint32_t>(row) >= fFreqNums.size()) return -1;
    const int32_t r = fFreqNums[static_cast<size_t>(row)];
    return r >= 0 && r < fCount ? r : -1;
}

TWordlistEntry* TCVWordList::EntryOfRow(int32_t row, TWordlistEntry* self) {
    // In the alphabetical view the row itself is the answer, whatever the number.
    if (BaseGridKind != grid_freq_order) return self;
    if (static_cast<uint32_t>(row) >= fFreqNums.size()) return nullptr;
    if (allow_freq_conversion) row = ResolvedRow(row);
    if (row < 0 || row >= fCount) return nullptr;
    return static_cast<TWordlistEntry*>(CurrentList[static_cast<size_t>(row)]);
}

// Leaves the number unchanged when not in the frequency view, when conversion is off, or when the
// position does not resolve.
int32_t TCVWordList::ConvertedForFrequency(int32_t row, grid_alternatives window_type) {
    if (window_type == grid_freq_order && allow_freq_conversion) {
        const int32_t r = ResolvedRow(row);
        if (r >= 0) return r;
    }
    return row;
}

bool TCVWordList::WordlistData(bool ByFrequency, int32_t& row, TWordlist_entry_rec& d) {
    // d is cleared first, so a false result leaves a zeroed record. When it succeeds, row has been
    // changed in place to the actual list index.
    d = TWordlist_entry_rec{};
    if (ByFrequency && allow_freq_conversion) {
        const int32_t r = ResolvedRow(row);
        if (r >= 0) row = r;
    }
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return false;
    d = Entry(row)->data;
    return true;
}

void TCVWordList::AdjustStopListWordLengths(TCVBaseListObject* row) {
    if (!subtract_stoplist_wordlengths || !row) return;
    const int32_t len = row->WordLength(fOperatingInUnicode);
    // Only word lengths 0 to 50 are tallied; the row's frequency is added to the count for its
    // length.
    if (len >= 0 && len <= 50) stoplist_wordlengths[static_cast<size_t>(len)] += row->WordFrequency();
}

// True only when the holder has exactly one stats row, that is, a single text.
bool TCVWordList::GetLemmaTextsChecked() { return HolderLink && HolderLink->StatsRowCount() == 1; }

bool TCVWordList::DataHasAssociatedIndexData() { return HolderLink && HolderLink->HasIndexHandler(); }

// Returns 2 in the frequency view and 1 otherwise.
int32_t TCVWordList::Cumulative_distinguisher() { return BaseGridKind == grid_freq_order ? 2 : 1; }

int32_t TCVWordList::CorrectFreq(int32_t row, bool Afull_lemma_processing) {
    int32_t f = Entry(row)->data.f;
    // With full lemma processing the head word's count includes every joined form's frequency.
    if (Afull_lemma_processing) f += JoinedFrequencyTotal(row);
    return f;
}

int64_t TCVWordList::ComputedCurrentTokens() {
    // Summed in 64 bits so large lists do not overflow before RecomputeTokens clamps the total.
    int64_t sum = 0;
    for (int32_t i = 0; i < fCount; ++i)
        if (CurrentList[static_cast<size_t>(i)]) sum += Entry(i)->data.f;
    return sum;
}

void TCVWordList::RecomputeTokens() {
    if (!HolderLink) return;
    if (TOne_text_stats_rec* stats = HolderLink->OverallStats())
        stats->base.sum_of_running_words_used_in_list =
            static_cast<int32_t>(std::clamp<int64_t>(ComputedCurrentTokens(), INT32_MIN, INT32_MAX));
}

void TCVWordList::CopyLemmasToIndex(TIndexHandler& anIndex) {
    // Each row with joins adds its head word, then each of its variants, to the index extras. Rows
    // without a joinlist are skipped.
    for (int32_t row = 0; row < Count(); ++row) {
        if (!EntryHasJoined(row)) continue;
        TWordlistEntry* entry = Entry(row);
        const TJoinlist* joined = entry ? entry->OwnJoinlist() : nullptr;
        if (!joined) continue;
        anIndex.AddHeadWordToExtras(false, {}, entry->MainWordOnly(true));
        for (int32_t i = 0; i < joined->Count(); ++i)
            if (TCVBaseListObject* form = joined->Item(i)) anIndex.AddVariantToExtras(false, {}, form->MainWordOnly(true));
    }
}

void TCVWordList::SetLemma_texts_checked(bool flag) {
    StoredListInfo->data.OverSpillData.lemma_texts_checked = flag;
}

// ---------------------------------------------------------------------------
// Frequency order

void TCVWordList::ComputeFrequencyOrder() {
    const int32_t n = fCount;
    fFreqNums.clear();
    if (n == 0) return;
    // Progress is shown only for lists above kProgressRows and only when a visible progress
    // display exists.
    const bool report = n > kProgressRows && GlobalProgress && !GlobalProgress->Hidden;
    if (report) {
        ShowProgressPercent(0);
        ShowProgressMessage(u"frequency: input");
    }
    // Key: frequency descending in the high half, row ascending in the low
    // half, so one integer sort gives the total order.
    std::vector<uint64_t> keys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        int64_t f = 0;
        if (r) {
            f = static_cast<TWordlistEntry*>(r)->data.f;
            // Head words count their joined forms too, so lemmas rank by their combined frequency.
            // Null rows count as 0.
            if (r->HasJoined()) f += JoinedFrequencyTotal(i);
        }
        f = std::clamp<int64_t>(f, INT32_MIN, INT32_MAX);
        // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFFFFFF and 0
        // becomes 0x80000000.
        const uint32_t biased = static_cast<uint32_t>(static_cast<int32_t>(f)) ^ 0x80000000u;
        // Inverting the high half makes higher frequencies give smaller keys. Example: rows 0, 1
        // and 2 with frequencies 5, 9 and 5 sort as row 1, row 0, row 2. Equal frequencies keep
        // row order.
        keys[static_cast<size_t>(i)] = (static_cast<uint64_t>(~biased) << 32) | static_cast<uint32_t>(i);
        if (report && i % kRowsPerProgress == 0) ShowProgressPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
    }
    MyYieldProcess();
    if (n > kProgressRows && report) ShowProgressMessage(u"frequency: sort");
    std::sort(keys.begin(), keys.end());
    MyYieldProcess();
    if (report) ShowProgressMessage(u"frequency: output");
    fFreqNums.resize(static_cast<size_t>(n));
    // The low 32 bits of each sorted key are its row index, so fFreqNums[k] is the row shown at
    // frequency position k.
    for (int32_t k = 0; k < n; ++k) fFreqNums[static_cast<size_t>(k)] = static_cast<int32_t>(keys[static_cast<size_t>(k)]);
    MyYieldProcess();
}

// After any sort the row indices have moved, so the frequency order is rebuilt from scratch.
void TCVWordList::SortDone() { ComputeFrequencyOrder(); }

void TCVWordList::SortOnCategory(int32_t column) {
    TCVBaseLemmaMatchCapableList::SortOnCategory(column);
    ComputeFrequencyOrder();
}

// ---------------------------------------------------------------------------
// Sorting

TCVBaseListSortCompare TCVWordList::ComparerOf(int32_t sort_number) {
    switch (sort_number) {
        case sn_alphabetical: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareAlphabetical);
        case sn_case_sensitive: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareCaseSensitive);
        case sn_reverse_alphabetical: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareReversed);
        case sn_word_length: return &TCVBaseDataClass::CompareWordLength;
        case sn_prefix: return static_cast<TCVBaseListSortCompare>(&TCVWordList::ComparePrefix);
        case sn_suffix: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareSuffix);
        case sn_consistency: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareConsistency);
        case sn_dispersion: return &TCVBaseDataClass::CompareDispersion;
        case sn_set: return &TCVBaseDataClass::CompareCategoryString;
        case sn_lemmas: return &TCVBaseDataClass::CompareJoinCount;
        case sn_computed: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareComputed);
        case sn_custom: return static_cast<TCVBaseListSortCompare>(&TCVWordList::CompareCustom);
        case sn_relative_entropy: return &TCVBaseDataClass::CompareLemmasRelativeEntropy;
        default: return nullptr;
    }
}

void TCVWordList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    // Levels beyond the third keep only the base class's setup.
    if (level > third_sort) return;
    // A negative column means the level keeps its stored sort number.
    const int32_t n = column >= 0 ? column : CVSortSettings.true_column_sort_nums[level];
    CVSortSettings.mainsorts[level] = ComparerOf(n);
    // Only sets main_sort_is_alphabetical; a non-alphabetical main sort does not clear it here.
    if (level == main_sort && (n == sn_alphabetical || n == sn_custom)) CVSortSettings.main_sort_is_alphabetical = true;
}

void TCVWordList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, sn_alphabetical);
    CVSortSettings.ascending_orders[main_sort] = true;
}

// Sets the second sort level, not the main one, to alphabetical.
void TCVWordList::SetAlphabeticalMainSort() { Set1Sort(second_sort, sn_alphabetical); }

void TCVWordList::EnsureAlphabeticalAscendingSort() {
    // Resets the settings first, then forces the alphabetical flag and ascending order regardless
    // of what the reset left.
    SetSortSettingsToDefault(true);
    CVSortSettings.main_sort_is_alphabetical = true;
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TCVWordList::PrepareSortLevels() {
    // When a non-empty custom sort list exists, every alphabetical level among the first three
    // becomes a custom sort, with its comparer to match.
    if (CustomSortStringList && CustomSortStringList->Count() > 0)
        for (int32_t level = main_sort; level <= third_sort; ++level)
            if (CVSortSettings.true_column_sort_nums[level] == sn_alphabetical) {
                CVSortSettings.true_column_sort_nums[level] = sn_custom;
                CVSortSettings.mainsorts[level] = ComparerOf(sn_custom);
            }
    fNoAffixes = true;
    // fNoAffixes stays true only if no row has a prefix or suffix; the scan stops at the first
    // one. SortKeyKind reads the flag.
    for (int32_t i = 0; i < fCount && fNoAffixes; ++i) {
        const TWordlist_entry_rec& d = Entry(i)->data;
        if (LengthFunct(d.prefix_or_tag) != 0 || LengthFunct(d.suffix) != 0) fNoAffixes = false;
    }
}

TSortKeyKind TCVWordList::SortKeyKind(TSortLevel level) {
    // Private sorts always fall back to the comparer.
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        // The collated key orders as the Unicode comparison does; words with
        // affixes compare three strings, which one key cannot.
        case sn_alphabetical: return fOperatingInUnicode && fNoAffixes ? sk_collated_text : sk_comparer;
        // Reverse order can use a collated key only in Unicode, because GetSortKey reverses the
        // word text; other lists compare with ComparePWidechar.
        case sn_reverse_alphabetical: return fOperatingInUnicode ? sk_collated_text : sk_comparer;
        case sn_case_sensitive:
        case sn_word_length:
        case sn_consistency:
        // These sorts order by one integer, which GetSortKey supplies.
        case sn_lemmas: return sk_number;
        default: return sk_comparer;
    }
}

void TCVWordList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    auto* e = static_cast<TWordlistEntry*>(row);
    // Fills only the key that SortKeyKind asks for. Sorts that use the comparer leave the key
    // unchanged.
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case sn_alphabetical: key.text = e->EntryStringText(e->data.w); break;
        case sn_reverse_alphabetical:
            key.text = e->EntryStringText(e->data.w);
            std::reverse(key.text.begin(), key.text.end());
            break;
        case sn_case_sensitive: key.number = FirstLetterIsUpper(e->data.w) ? 1 : 0; break;
        case sn_word_length: key.number = e->WordLength(fOperatingInUnicode); break;
        case sn_consistency: key.number = e->data.n_files; break;
        case sn_lemmas: key.number = e->JoinCount(); break;
        default: break;
    }
}

int32_t TCVWordList::CompareAlphabetical(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TWordlist_entry_rec& a = static_cast<TWordlistEntry*>(Item)->data;
    const TWordlist_entry_rec& b = static_cast<TWordlistEntry*>(Base)->data;
    return CompareWordAndAffixes(*this, a.w, a.prefix_or_tag, a.suffix, b.w, b.prefix_or_tag, b.suffix);
}

int32_t TCVWordList::CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Ascending order puts words whose first letter is lower case (0) before those starting in
    // upper case (1).
    return CompareLongints(FirstLetterIsUpper(static_cast<TWordlistEntry*>(Item)->data.w) ? 1 : 0,
                           FirstLetterIsUpper(static_cast<TWordlistEntry*>(Base)->data.w) ? 1 : 0);
}

int32_t TCVWordList::CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    auto* a = static_cast<TWordlistEntry*>(Item);
    auto* b = static_cast<TWordlistEntry*>(Base);
    return CompareReversedTexts(*this, a->EntryStringText(a->data.w), b->EntryStringText(b->data.w));
}

int32_t TCVWordList::CompareReversedWord(const void* s) {
    return TCVBaseLemmaMatchCapableList::CompareReversedWord(s);
}

int32_t TCVWordList::ComparePrefix(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return comparefunct(fLCID, OrEmptyString(static_cast<TWordlistEntry*>(Item)->data.prefix_or_tag),
                        OrEmptyString(static_cast<TWordlistEntry*>(Base)->data.prefix_or_tag));
}

int32_t TCVWordList::CompareSuffix(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return comparefunct(fLCID, OrEmptyString(static_cast<TWordlistEntry*>(Item)->data.suffix),
                        OrEmptyString(static_cast<TWordlistEntry*>(Base)->data.suffix));
}

int32_t TCVWordList::CompareConsistency(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Ascending order puts words found in fewer texts first.
    return CompareLongints(static_cast<TWordlistEntry*>(Item)->data.n_files,
                           static_cast<TWordlistEntry*>(Base)->data.n_files);
}

int32_t TCVWordList::CompareComputed(TCVBaseListObject*, TCVBaseListObject*) {
    // Ignores both rows and compares the computed column at the row indices held in
    // compare_ID_with and compare_ID_base, so those must be set before each call.
    // HeaderColumnToSortNeeded sets parse_compute_sort_column.
    return CompareSingles(NumericalData(parse_compute_sort_column, compare_ID_with),
                          NumericalData(parse_compute_sort_column, compare_ID_base));
}

std::u16string TCVWordList::CustomForm(TWordlistEntry* e) {
    // The main word in its normalised form for the custom sort list, or unchanged when there is no
    // list.
    return CustomSortForm(*this, e->EntryStringText(e->data.w));
}

int32_t TCVWordList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareCustomForms(*this, CustomForm(static_cast<TWordlistEntry*>(Item)),
                              CustomForm(static_cast<TWordlistEntry*>(Base)));
}

// The CompareWordsFunct used by every Find_Word overload; it compares against the base pointers
// set by SetBase.
int32_t TCVWordList::CompareWordWithBase(TCVBaseListObject* Item) {
    const TWordlist_entry_rec& a = static_cast<TWordlistEntry*>(Item)->data;
    return CompareWithSearchBase(*this, a.w, a.prefix_or_tag, a.suffix);
}

void TCVWordList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    auto* e = static_cast<TWordlistEntry*>(row);
    // The word, prefix and suffix pointers are set for any level; Find_Word and the alphabetical,
    // prefix and suffix comparers use them.
    base_compare_pointer = e->data.w;
    base_compare_prefix_Pointer = e->data.prefix_or_tag;
    base_compare_suffix_Pointer = e->data.suffix;
    // Levels beyond the third need no cached value.
    if (level > third_sort) return;
    // The row is looked up by IndexOf for the set, computed and relative-entropy values, which are
    // keyed by row index.
    const int32_t index = IndexOf(row);
    // Caches the value the level's base-class comparer reads, so each comparison against the base
    // skips recomputing it.
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case sn_case_sensitive: base_compare_int = FirstLetterIsUpper(e->data.w) ? 1 : 0; break;
        case sn_reverse_alphabetical: SetReversedBaseWord(OrEmptyString(e->data.w)); break;
        case sn_word_length: base_compare_int = e->WordLength(fOperatingInUnicode); break;
        case sn_consistency: base_compare_int = e->data.n_files; break;
        case sn_dispersion: base_compare_float = e->data.dispersion; break;
        case sn_set: base_compare_string = GetACategoryStringAndColour(index, true_current_sort_column); break;
        case sn_lemmas: base_compare_int = e->JoinCount(); break;
        case sn_computed: base_compare_float = NumericalData(parse_compute_sort_column, index); break;
        case sn_custom: base_compare_string = CustomForm(e); break;
        case sn_relative_entropy:
            base_compare_float = LemmasRelativeEntropy(index, Patrao ? Patrao->GetRelativeEntropyBasis() : 0);
            break;
        default: break;
    }
}

void TCVWordList::CompleteResort(uint32_t locale, int32_t ATrueCol, int32_t start, int32_t finish, bool with_undo) {
    SetLCID(locale);
    // For large lists with a visible progress display, shows the main sort's name and the language
    // before sorting.
    if (fCount > kProgressRows && GlobalProgress && !GlobalProgress->Hidden) {
        ShowProgressMessage(u"Sort: " + SortNumberName(CVSortSettings.true_column_sort_nums[main_sort]) + u" (" +
                            ProgressLanguageName() + u")");
    }
    TCVBaseLemmaMatchCapableList::DoASort(ATrueCol, start, finish, with_undo);
}

void TCVWordList::DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) {
    // Every sort goes through CompleteResort with the list's current locale.
    CompleteResort(fLCID, column, first, last, record_undo);
}

// ---------------------------------------------------------------------------
// Searching

int32_t TCVWordList::Find_Word(const void* word) {
    // Reinstates the word comparer in case it was replaced, so the base search matches on word,
    // prefix and suffix.
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TCVWordList::CompareWordWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word);
}

int32_t TCVWordList::Find_Word(const void* word, const void* prefix, const void* suffix) {
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TCVWordList::CompareWordWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word, prefix, suffix);
}

int32_t TCVWordList::Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix) {
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TCVWordList::CompareWordWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word, prefix, count, suffix);
}

int32_t TCVWordList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                                  int32_t from_row) {
    // Likewise reinstates the default position finder before the base search.
    FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

// ---------------------------------------------------------------------------
// Header clicks, numerical data, cells

int32_t TCVWordList::HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) {
    const int32_t base = TCVBaseLemmaMatchCapableList::HeaderColumnToSortNeeded(kind, column);
    // For kinds 1 and 2, only set, lemma and alphabetical sorts are offered; column 7 maps to
    // lemmas, and every other non-set column maps to alphabetical.
    if (kind == 1 || kind == 2) {
        if (IsASetColumnColumn(column)) return sn_set;
        return column == 7 ? sn_lemmas : sn_alphabetical;
    }
    if (IsASetColumnColumn(column)) return sn_set;
    switch (column) {
        case 1:
            // For column 1, the chosen alphabetical variant decides the sort; unknown variants
            // give plain alphabetical.
            switch (AlphabeticalSort) {
                case sort_reverse_word: return sn_reverse_alphabetical;
                case sort_word_length: return sn_word_length;
                case sort_case_sensitively: return sn_case_sensitive;
                case sort_on_prefix: return sn_prefix;
                case sort_on_suffix: return sn_suffix;
                default: return sn_alphabetical;
            }
        case 4:
        case 5: return sn_consistency;
        case 6: return sn_dispersion;
        case 7: return sn_lemmas;
        default: break;
    }
    if (fGridHeadings && column >= 0 && column < fGridHeadings->Count()) {
        const TGrid_head32 h = fGridHeadings->GetAGridHeading(column);
        if (h.extra_computed) {
            if (h.extra_column_type == tnc_parsed_float) {
                // Records the column for CompareComputed and SetBase.
                parse_compute_sort_column = column;
                return sn_computed;
            }
            if (h.extra_column_type == tnc_relative_entropy) return sn_relative_entropy;
        }
    }
    // Columns matched by nothing above keep the base class's choice.
    return base;
}

float TCVWordList::NumericalData(int32_t col, int32_t row) {
    // Column 0 numbers the rows as shown, in either view.
    const int32_t shown = row;
    // In the frequency view the shown position is resolved to the actual row; a position that does
    // not resolve is used as a row index.
    if (BaseGridKind == grid_freq_order) {
        const int32_t r = ResolvedRow(row);
        if (r >= 0) row = r;
    }
    // Missing rows give 1.0 rather than an error.
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return 1.0f;
    const TWordlist_entry_rec& d = Entry(row)->data;
    const TOne_text_stats_rec* stats = HolderLink ? HolderLink->OverallStats() : nullptr;
    const int32_t texts = HolderLink ? HolderLink->StatsRowCount() : 0;
    switch (col) {
        case 0: return static_cast<float>(shown + 1);
        case 2: return static_cast<float>(d.f);
        case 3:
            if (stats && stats->base.overall_token_count >= 1)
                return AsPercentOrPPMOfTotal(stats->base.overall_token_count, static_cast<float>(d.f));
            return static_cast<float>(d.f);
        case 4:
        case 5: {
            float v = static_cast<float>(d.n_files);
            // With one text, a zero text count is shown as 1. Column 5 is a percentage of all
            // texts: 3 of 12 texts gives 25.
            if (d.n_files == 0 && texts == 1) v = 1;
            if (col == 5 && texts > 0) v = v * 100 / static_cast<float>(texts);
            return v;
        }
        case 6: return fList_type == lt_word_list && has_dispersion_data ? d.dispersion : kNoValue;
        case 7: {
            if (GetLemmaHeadWordFreqOnly()) return static_cast<float>(d.f);
            const float joined = static_cast<float>(JoinedFrequencyTotal(row));
            const std::u16string w = Entry(row)->EntryStringText(d.w);
            // A word holding both a space and '*' counts only its joined forms. Otherwise the
            // joined total is added to the word's own frequency, unless the head-word-only setting
            // applies.
            if (Contains(w, u' ') && Contains(w, u'*')) return joined;
            return joined + static_cast<float>(d.f);
        }
        default: break;
    }
    // Parsed extra columns sit after the standard headings, so the standard count is subtracted to
    // find the parsed-value index.
    if (col > 8 && fGridHeadings && col < fGridHeadings->Count()) {
        const TGrid_head32 h = fGridHeadings->GetAGridHeading(col);
        if (h.extra_column_type == tnc_parsed_float) {
            const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
            return static_cast<float>(GetParsedValue(col - standard, row));
        }
    }
    return 1.0f;
}

void TCVWordList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // Edge cells and cells the base class rejected keep what the base filled in.
    if (!rec.DataOK || rec.IsEdgeData) return;
    BaseGridKind = grid_kind;
    int32_t r = row;
    TWordlist_entry_rec d;
    // r becomes the actual list row, while row stays the shown position; NumericalData does its
    // own resolving from row.
    if (!WordlistData(grid_kind == grid_freq_order, r, d)) return;
    const TGrid_head32& h = rec.GridHeading;
    const TOne_text_stats_rec* stats = HolderLink ? HolderLink->OverallStats() : nullptr;
    if (h.numerical) {
        rec.data_type = h.decimals > 0 ? ddt_single : ddt_integer;
        // Rows without joins take their values straight from NumericalData; relative entropy is 0
        // for them.
        if (!rec.hasjoined) {
            rec.n = h.extra_computed && h.extra_column_type == tnc_relative_entropy ? 0 : NumericalData(col, row);
        } else if (col == 2 || col == 3) {
            // Lemma rows show the combined frequency from column 7 in columns 2 and 3, as a share
            // of tokens in column 3.
            float v = NumericalData(7, row);
            if (col == 3 && stats && stats->base.overall_token_count >= 1)
                v = AsPercentOrPPMOfTotal(stats->base.overall_token_count, v);
            rec.n = v;
        } else if (col == 4 || col == 5) {
            // Text counts for lemma rows are shown only once the lemma texts have been checked.
            rec.n = StoredListInfo->data.OverSpillData.lemma_texts_checked ? NumericalData(col, row) : kNoValue;
        } else if (h.extra_computed && h.extra_column_type == tnc_relative_entropy) {
            // Forms joined under another head word show 0 relative entropy.
            rec.n = rec.joined_elsewhere
                        ? 0
                        : LemmasRelativeEntropy(r, Patrao ? Patrao->GetRelativeEntropyBasis() : 0);
        } else {
            rec.n = col == 0 ? static_cast<float>(row + 1) : 0;
        }
        if (h.percent_data && GetShouldColourPercentages())
            rec.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n)));
        return;
    }
    rec.data_type = ddt_string;
    if (col == 1) {
        const grid_alternatives kept = BaseGridKind;
        // Switches to the alphabetical view for the formatter, because r is already the actual
        // row, then restores the caller's view.
        BaseGridKind = grid_alph_order;
        textsett_rec32 settings;
        GetTextSettings(settings);
        FormatDrawGridDataRecPrefixEtcForTagTreatment(rec, r, static_cast<int32_t>(settings.tag_treatment_displaying));
        BaseGridKind = kept;
    } else if (col == 7 && rec.hasjoined) {
        // Lemma rows show their joined forms as one trimmed string.
        rec.base_str = JoinedFormsCellText(*this, r);
    } else if (IsASetColumnColumn(col)) {
        rec.base_str = GetACategoryString(r, col);
    }
}

void TCVWordList::AddJoinedWordDataToStringlist(int32_t row, TStrings& list) {
    // The base class's lines come first, then each joined form with its frequency.
    TCVBaseLemmaMatchCapableList::AddJoinedWordDataToStringlist(row, list);
    AddJoinedFormsToStringlist(*this, row, list);
}

}  // namespace cv
