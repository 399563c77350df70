/*
 * Extends the base result list with operations that test its rows against outside word sets: match
 * lists or templates, stop lists and lemma lists, plus duplicate removal. CheckMatches, CheckStops
 * and CheckLemmas each reset progress and sort the list alphabetically ascending. They then walk
 * the tool's words through a traversal whose callback looks each word up by row, applies the
 * action and reports its position; template matching searches a column instead. Member state
 * carries results from the callbacks to their caller: fmatch_words_found and fmatch_action, the
 * stop-list totals and TempLemmaAddList, each reset at the start of its pass. Matches and stop
 * words are flagged on the rows, and lemma forms are joined under headword rows, which are added
 * when missing.
 */
#include "corpus/results/work_CV_base_lemma.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/identity/basic_types.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_items.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_words.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

namespace cv {

namespace {

constexpr uint8_t kFoundAsUnicode = 1;
constexpr uint8_t kStopListKind = 2;

// The current tool, narrowed to the byte that the traversal and look-up routines take.
uint8_t RunningTool() { return static_cast<uint8_t>(current_tool_var); }

}  // namespace

TCVBaseLemmaMatchCapableList::TCVBaseLemmaMatchCapableList(TCVBaseHolder* holder,
                                                           TCVBaseListObjectClass entries_class, int32_t signature,
                                                           bool unicode, uint16_t code_page, uint32_t a_LCID,
                                                           list_type a_list_type, grid_alternatives grid_kind)
    : TCVBaseDataClass(holder, entries_class, grid_kind, a_list_type, unicode, code_page, a_LCID, signature) {
    fList_type = a_list_type;
}

TCVBaseLemmaMatchCapableList::~TCVBaseLemmaMatchCapableList() = default;

// ---------------------------------------------------------------------------
// Progress

bool TCVBaseLemmaMatchCapableList::ShowProgressPercent(int32_t percent) {
    if (GlobalProgress) GlobalProgress->ThisPercent(percent);
    // Always returns true; the result never asks a caller to stop.
    return true;
}

void TCVBaseLemmaMatchCapableList::ShowProgressMessage(const std::u16string& text) {
    ShowShortProgress(text);
}

void TCVBaseLemmaMatchCapableList::DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) {
    // The progress display is reset to 0 before every sort done through this list.
    ShowProgressPercent(0);
    TCVBaseDataClass::DoASort(column, first, last, record_undo);
}

void TCVBaseLemmaMatchCapableList::ReportPosition(int32_t position, int32_t total) {
    // The product is taken in 64 bits: position 30,000,000 times 100 would exceed the int32 range.
    // A total of 0 reports nothing.
    if (total > 0) ShowProgressPercent(static_cast<int32_t>(static_cast<int64_t>(position) * 100 / total));
}

// ---------------------------------------------------------------------------
// Look-ups

std::u16string TCVBaseLemmaMatchCapableList::WordAsWide(const void* word, bool wide) const {
    // Null gives an empty string. Wide words are read up to their null unit, and 8-bit words are
    // converted from the list's Codepage over their strlen bytes.
    if (!word) return {};
    if (wide) return std::u16string(static_cast<const char16_t*>(word));
    const char* s = static_cast<const char*>(word);
    return ConvertedToWideString(static_cast<UINT>(Codepage), s, static_cast<int32_t>(std::strlen(s)));
}

int32_t TCVBaseLemmaMatchCapableList::FindWordRow(const std::u16string& word, bool affixes) {
    if (affixes) {
        // With affixes, the word is split into root, prefix and suffix, and all three are used for
        // the look-up; callers treat a negative result as "not found".
        const TPalavra p = PalavraFromString(word);
        return Find_WordStr(p.raiz, p.prefixo, p.sufixo, false);
    }
    return Find_WordStr(word, false);
}

// ---------------------------------------------------------------------------
// Base answers of the operations added

bool TCVBaseLemmaMatchCapableList::FilesStillExisting() { return false; }

std::unique_ptr<TStringList> TCVBaseLemmaMatchCapableList::LemmaListFromThisList() {
    return std::make_unique<TStringList>();
}

int32_t TCVBaseLemmaMatchCapableList::ModifySourceTexts(int32_t, const std::u16string&, const std::u16string&, bool) {
    // The base list changes no source texts and answers -1.
    return -1;
}

float TCVBaseLemmaMatchCapableList::AsPercentOrPPMOfTotal(int32_t total, float value) {
    // A total of 0 would divide by zero, so the value comes back unchanged, as it does for any
    // display mode other than 0, 1 or 2. Example: value 5 of total 2000 gives 0.25 in mode 0, 2.5
    // in mode 1 and 2500 in mode 2.
    if (total == 0) return value;
    const float t = static_cast<float>(total);
    switch (GetDisplayWordsPerMillion()) {
        case 0: return value * 100.0f / t;
        case 1: return value * 1000.0f / t;
        case 2: return value * 1000000.0f / t;
        default: return value;
    }
}

// ---------------------------------------------------------------------------
// Matching

namespace {

// Whether text (one row's cell followed by a space) holds any of the items.
bool AnyItemFoundIn(TWLSearchAndDo& engine, TSearchWordItems& items, std::u16string& text) {
    // The engine reads text's own buffer, so text must stay alive and unchanged during these
    // searches.
    engine.SetABuffer(text.c_str());
    TSearch_word_format_rec rec;
    for (int32_t i = 0; i < items.Count(); ++i) {
        items.GetSWR(i, rec);
        engine.SetSearchWord(rec.search_text, rec.flags);
        // Returns at the first item found, so later items are not tried on this row.
        if (engine.QuickSearchFoundIgnoringTags()) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<TCVLongintList> TCVBaseLemmaMatchCapableList::RowsHoldingItems(TSearchWordItems& items,
                                                                               uint32_t locale, int32_t column,
                                                                               int32_t breakdown_column,
                                                                               const std::u16string* value) {
    auto result = std::make_unique<TCVLongintList>();
    TWLSearchAndDo engine(true, true, locale);
    std::u16string text;
    for (int32_t r = 0; r < Count(); ++r) {
        MyYieldProcess();
        TCVBaseListObject* row = GetADataEntry(r);
        if (!row) continue;
        // With a breakdown value, only rows whose breakdown cell equals it are searched, deleted
        // rows included. Without one, every row not marked deleted is searched.
        if (value ? row->GetAWordAsString(r, breakdown_column, fOperatingInUnicode) != *value : row->IsDeleted())
            continue;
        text = row->GetAWordAsString(r, column, fOperatingInUnicode) + u' ';
        // Progress is reported once every 1024 rows.
        if (r % 1024 == 0) ReportPosition(r, Count());
        if (AnyItemFoundIn(engine, items, text)) result->AddOne(r);
    }
    // The engine must not keep a pointer into text after this returns.
    engine.SetABuffer(nullptr);
    return result;
}

std::unique_ptr<TCVLongintList> TCVBaseLemmaMatchCapableList::ItemsWhichMatch(TSearchWordItems& items,
                                                                              uint32_t locale, int32_t column,
                                                                              int32_t) {
    // The plain search uses breakdown column -1 and no value; the last parameter is not used.
    return RowsHoldingItems(items, locale, column, -1, nullptr);
}

std::unique_ptr<TCVLongintList> TCVBaseLemmaMatchCapableList::ItemsWhichMatchBreakdown(
    TSearchWordItems& items, uint32_t locale, int32_t search_column, int32_t breakdown_column,
    const std::u16string& value) {
    return RowsHoldingItems(items, locale, search_column, breakdown_column, &value);
}

void TCVBaseLemmaMatchCapableList::ApplyMatchAction(int32_t row) {
    // A row of -1 from a failed look-up is ignored and not counted.
    if (row < 0 || row >= Count()) return;
    // The counter goes up before the action, whatever the action is.
    ++fmatch_words_found;
    switch (fmatch_action) {
        case match_now: SetEntryMatched(row, true); break;
        case delete_matches: SetEntryDeleted(row, true); break;
        // For delete_non_matches the matched row is undeleted, because CheckMatches deleted every
        // row first.
        case delete_non_matches: SetEntryDeleted(row, false); break;
        case remove_match_marking: SetEntryMatched(row, false); break;
    }
}

void TCVBaseLemmaMatchCapableList::MatchFound(const void* word, bool wide, bool affixes, int32_t position,
                                              int32_t total) {
    ReportPosition(position, total);
    std::u16string pattern = WordAsWide(word, wide);
    if (pattern.empty()) return;
    // A leading or trailing '*', or a leading '#', turns the word into a pattern search; any other
    // word is looked up exactly.
    const bool leading_star = pattern.front() == u'*';
    const bool trailing_star = pattern.back() == u'*';
    const bool is_number = pattern.front() == u'#';
    if (!(leading_star || trailing_star || is_number)) {
        ApplyMatchAction(FindWordRow(pattern, affixes));
        return;
    }
    if (leading_star) pattern.erase(0, 1);
    if (trailing_star && !pattern.empty()) pattern.pop_back();
    // "*" and "**" are empty once stripped and match nothing. Example: "*ing" searches "ing" with
    // leading_star true, so the third argument is false.
    if (pattern.empty()) return;
    int32_t from = 0;
    for (;;) {
        const int32_t r = Find_PosWordStr(pattern, true, !leading_star, !trailing_star, is_number, from);
        if (r < 0) break;
        ApplyMatchAction(r);
        MyYieldProcess();
        // The next search starts after the last row found, so each row that holds the pattern gets
        // the action once.
        from = r + 1;
    }
}

void TCVBaseLemmaMatchCapableList::MatchByTemplate(int32_t column) {
    textsett_rec32 settings;
    GetTextSettings(settings);
    TSearchWordItems items(settings.ignore_tags, fLCID, false);
    TIntegerDynArray added;
    // The tool's match template supplies the search words.
    items.AddedSearchWords(GetMatchFiftyWidechar(current_tool_var), added);
    std::unique_ptr<TCVLongintList> rows = ItemsWhichMatch(items, fLCID, column, 1);
    // Every row found is counted before any action.
    fmatch_words_found += rows->Count();
    if (rows->Count() == 0) return;
    switch (fmatch_action) {
        case match_now: MatchARange(*rows, true, true); break;
        case delete_matches: DeleteARange(*rows, true, true); break;
        case delete_non_matches: DeleteARange(*rows, true, false); break;
        // Match marks are already removed by CheckMatches before it reaches this point.
        case remove_match_marking: break;
    }
}

int32_t TCVBaseLemmaMatchCapableList::CheckMatches(int32_t menu_tag) {
    ShowProgressPercent(0);
    DoAlphabeticalAscendingSort();
    fmatch_words_found = 0;
    fmatch_action = TagToMatchAction(menu_tag);
    // Removing match marks needs no word list: every row is unmatched and 0 is returned.
    if (fmatch_action == remove_match_marking) {
        UnmatchAll();
        return 0;
    }
    if (fmatch_action == delete_non_matches) {
        // One undo action for the whole range.
        TCVLongintList all;
        // Every row is deleted first as one undo action, so the match step can bring the matching
        // rows back.
        for (int32_t r = 0; r < Count(); ++r) {
            MyYieldProcess();
            all.AddOne(r);
        }
        if (all.Count() > 0) DeleteARange(all, true, true);
    }
    // Template matching searches the first row's main-word column; an empty list uses column 0.
    const int32_t column = Count() > 0 ? FirstEntryMainWordColumn() : 0;
    fmatch_basis = GetMatchBasis(current_tool_var);
    if (fmatch_basis == file_based)
        TraverseMatchesDoing(RunningTool(), [this](const char16_t* w, bool wide, bool affixes, int32_t pos,
                                                   int32_t total) { MatchFound(w, wide, affixes, pos, total); });
    else
        MatchByTemplate(column);
    // The number of words or rows matched, as counted by ApplyMatchAction or MatchByTemplate.
    return fmatch_words_found;
}

// ---------------------------------------------------------------------------
// Stop lists

void TCVBaseLemmaMatchCapableList::StopWordFound(const void* word, bool wide, bool affixes, int32_t position,
                                                 int32_t total) {
    ReportPosition(position, total);
    const int32_t r = FindWordRow(WordAsWide(word, wide), affixes);
    // A stop word that is not in the list changes no count.
    if (r < 0) return;
    TCVBaseListObject* row = GetADataEntry(r);
    ++stoplist_types;
    AdjustStopListWordLengths(row);
    // Tokens add up row frequencies: a stop word of frequency 120 adds 1 type and 120 tokens.
    stoplist_tokens += row->WordFrequency();
    SetEntryDeleted(r, true);
}

void TCVBaseLemmaMatchCapableList::CheckStops() {
    ShowProgressPercent(0);
    DoAlphabeticalAscendingSort();
    stoplist_types = 0;
    stoplist_tokens = 0;
    stoplist_wordlengths.fill(0);
    TraverseStopsDoing(RunningTool(), [this](const char16_t* w, bool wide, bool affixes, int32_t pos,
                                             int32_t total) { StopWordFound(w, wide, affixes, pos, total); });
    // Zap(true) runs once every stop word has been marked deleted.
    Zap(true);
}

// ---------------------------------------------------------------------------
// Lemmas

void TCVBaseLemmaMatchCapableList::LemmaFound(const TLemmaFormAndHeadword& pair, bool wide, bool affixes,
                                              int32_t position, int32_t total) {
    ReportPosition(position, total);
    const std::u16string form = WordAsWide(pair.form, wide);
    // The headword is always read as UTF-16, whatever `wide` says.
    const std::u16string headword = WordAsWide(pair.headword, true);
    const int32_t form_row = FindWordRow(form, affixes);
    // A form that is not a row of the list is skipped, even when its headword is a row.
    if (form_row < 0) return;
    const int32_t head_row = FindWordRow(headword, affixes);
    if (head_row >= 0) {
        // When the headword row exists, the form is joined under it at once.
        Join(head_row, form_row, false);
        return;
    }
    // A missing headword collects its form rows in TempLemmaAddList, so each headword is added
    // only once, after the traversal.
    const int32_t i = TempLemmaAddList->IndexOf(headword);
    if (i >= 0) {
        TempLemmaAddList->IntegerList(i)->AddOne(form_row);
        return;
    }
    auto rows = std::make_unique<TAttachedLongintList>();
    rows->AddOne(form_row);
    TempLemmaAddList->AddWithList(headword, std::move(rows));
}

void TCVBaseLemmaMatchCapableList::CheckLemmas() {
    ShowProgressPercent(0);
    // Emptied so that headwords from an earlier pass are not added again.
    TempLemmaAddList->Clear();
    DoAlphabeticalAscendingSort();
    lemma_entries_added = 0;
    TraverseLemmasDoing(RunningTool(), [this](const TLemmaFormAndHeadword& pair, bool wide, bool affixes,
                                              int32_t pos, int32_t total) { LemmaFound(pair, wide, affixes, pos, total); });
    // No row was added while the forms were looked up, so their indexes hold.
    for (int32_t s = 0; s < TempLemmaAddList->Count(); ++s) {
        const TCVLongintList* forms = TempLemmaAddList->IntegerList(s);
        // Form indexes recorded before this call are used after it, so AddAWordEntry must leave
        // the existing rows' indexes in place. A headword with no form list is still added.
        const int32_t h = AddAWordEntry((*TempLemmaAddList)[s]);
        if (!forms) continue;
        for (int32_t k = 0; k < forms->Count(); ++k) {
            MyYieldProcess();
            Join(h, forms->GetAValue(k), false);
        }
    }
    // A re-sort puts added headword rows in alphabetical place; none is done while
    // lemma_entries_added stays 0.
    if (lemma_entries_added > 0) {
        ShowProgressPercent(0);
        DoAlphabeticalAscendingSort();
    }
}

// ---------------------------------------------------------------------------
// Duplicates

bool TCVBaseLemmaMatchCapableList::SameMainWord(int32_t a, int32_t b) {
    const void* x = GetADataEntry(a)->ThisListsMainWord();
    const void* y = GetADataEntry(b)->ThisListsMainWord();
    // Two null words count as equal; a null word is unequal to any word.
    if (!x || !y) return x == y;
    return comparefunct(fLCID, x, y) == 0;
}

int32_t TCVBaseLemmaMatchCapableList::RemoveDuplicates(const TDuplicatesProgress& progress) {
    // The busy flag is lowered for the sort, raised for the marking pass and lowered again at the
    // end.
    SetListBusy(false);
    SortAlphabeticallyAscending();
    SetListBusy(true);
    const int32_t n = Count();
    // Progress fires when a run starts on a multiple of n / 100: n 250 gives step 2, and lists
    // under 100 rows get no progress.
    const int32_t step = n / 100;
    int32_t marked = 0;
    int32_t run_start = 0;
    while (run_start < n) {
        MyYieldProcess();
        // A panic stops the scan; rows marked so far stay marked and are counted.
        if (panic_mode != panic_no_panic) break;
        if (step >= 1 && progress && run_start % step == 0)
            progress(static_cast<int32_t>(static_cast<int64_t>(run_start) * 100 / n), true);
        // The run of rows equal on the sort keys.
        int32_t run_end = run_start + 1;
        while (run_end < n && SameDuplicateRun(run_start, run_end)) ++run_end;
        // Rows with a key meet only the earlier unmarked rows of their key;
        // rows without one are compared with every earlier row of the run.
        std::unordered_map<uint64_t, std::vector<int32_t>> by_key;
        for (int32_t j = run_start; j < run_end; ++j) {
            TCVBaseListObject* row = GetADataEntry(j);
            // A deleted row is neither marked nor used as a reference.
            if (row->IsDeleted()) continue;
            uint64_t key = 0;
            const bool keyed = row->DuplicateKey(fOperatingInUnicode, key);
            bool duplicate = false;
            if (keyed) {
                // by_key holds only rows found not to be duplicates. Example: keys A, A, B, A on
                // rows 10 to 13: row 11 meets row 10, row 12 meets no row, and row 13 meets row 10
                // and also row 11 if row 11 was not marked.
                std::vector<int32_t>& earlier = by_key[key];
                for (int32_t k : earlier)
                    if (row->Duplicates(GetADataEntry(k), fOperatingInUnicode)) {
                        duplicate = true;
                        break;
                    }
                if (!duplicate) earlier.push_back(j);
            } else {
                // A row without a key is compared with every earlier undeleted row of the run,
                // keyed or not, while keyed rows meet only keyed rows.
                for (int32_t k = run_start; k < j && !duplicate; ++k) {
                    TCVBaseListObject* reference = GetADataEntry(k);
                    duplicate = !reference->IsDeleted() && row->Duplicates(reference, fOperatingInUnicode);
                }
            }
            if (duplicate) {
                // Each mark is its own undo step; the total is returned.
                SetEntryDeletedWithUndo(j, true);
                ++marked;
            }
        }
        run_start = run_end;
    }
    SetListBusy(false);
    return marked;
}

// ---------------------------------------------------------------------------
// Unit routines

bool AnyWordFoundInTheList(const std::u16string& text) {
    size_t start = 0;
    // Words are split on single spaces, and empty pieces are looked up too: "a  b" looks up "a",
    // "" and "b", and empty text looks up "".
    while (start <= text.size()) {
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(start, end - start);
        // Stops at the first word that FoundInTheList accepts for the running tool.
        if (FoundInTheList(RunningTool(), word.c_str(), kFoundAsUnicode, kStopListKind)) return true;
        start = end + 1;
    }
    return false;
}

int32_t CountFilesInZipArchive(const std::u16string& path) {
    try {
        // Any Exception raised while opening or counting gives 0.
        TZipArchive zip(path, zmRead);
        const int64_t n = zip.EntryCount();
        zip.Discard();
        // Counts above the int32 range are clamped to INT32_MAX.
        return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    } catch (const Exception&) {
        return 0;
    }
}

}  // namespace cv
