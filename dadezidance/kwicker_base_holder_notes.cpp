// The whole-dadezidance holder's notes, the recount of its source texts and
// the per-text report of hits.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "corpus/input/corv_minimal.h"
#include "corpus/input/file_editing.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// Copies the fixed-width field up to its first zero character; a field with no zero character
// gives all of its characters.
std::u16string FieldText(const eightywidechar& field) {
    std::u16string s;
    for (char16_t c : field) {
        if (c == 0) break;
        s += c;
    }
    return s;
}

std::u16string Whole(int64_t n) { return Format(u"%.0n", {static_cast<double>(n)}); }

// Each horizon gets a side letter before its number and fills the format's two %s in turn, e.g.
// to_left 5 and to_right 5 give "collocate horizons: L5 to R5".
std::u16string Horizons(const char16_t* format, const Tdouble_smallint_type& h) {
    const std::u16string left = u"L" + Format(u"%d", {int32_t{h.to_left}});
    const std::u16string right = u"R" + Format(u"%d", {int32_t{h.to_right}});
    return Format(format, {left, right});
}

}  // namespace

// Adds the base holder's text-settings notes first, then this holder's lines, indented by leading
// tabs; under minimal processing it stops before the collocate settings.
void T_WholeKwickerHolder::AppendTextSettingsNotes() {
    TCorvaneholder::AppendTextSettingsNotes();
    TStrings& notes = MainNotes();
    const TConcSettingsRec32& s = fSettings;
    notes.Add(u"search-word" + std::u16string(u": ") + fSWs->AllTypedSearchWordsAsOne(true));
    // The total counts fTextFilesWithoutSearchWord, while the names listed below it come from
    // NotFoundFilesForNotesList.
    if (fTextFilesWithoutSearchWord->Count() > 0) {
        notes.Add(u"\t" + Format(u"total %s = %.0n", {Format(u"%s not found", {u"search-word"}),
                                                     static_cast<double>(fTextFilesWithoutSearchWord->Count())}));
        for (int32_t i = 0; i < NotFoundFilesForNotesList->Count(); ++i)
            notes.Add(u"\t\t" + Format(u"not found in %s", {(*NotFoundFilesForNotesList)[i]}));
        notes.Add(u"\t\t" + std::u16string(u"('save text file data' option lists details)"));
    }
    notes.Add(u"\t" + Format(u"%.0n characters saved per entry", {static_cast<double>(s.characters_to_save_on_disk)}));
    notes.Add(u"\t" + std::u16string(u"context") + u":" + FieldText(s.dadezidance_context_word));
    notes.Add(u"\t" + std::u16string(u"excluding") + u":" + FieldText(s.exclusion_word));
    notes.Add(u"\t" + Horizons(u"collocate horizons: %s to %s", s.colloc_horizons));
    notes.Add(u"\t" + Horizons(u"context word horizons: %s to %s", s.context_horizons));
    notes.Add(u"\t" + Format(u"%d-word clusters", {int32_t{s.cluster_settings.to_left}}));
    notes.Add(fDadezidanceList->OperatingInUnicode() ? u"\tUnicode" : u"\tsingle-byte format");
    if (GetFastMinimalProcessing(current_tool_var)) {
        notes.Add(u"\tminimal processing");
        return;
    }
    // Of the derived lists only the collocates are held, so only they are noted.
    const size_t stop = s.collocates_stop_at < collocates_stop_at_strings.size() ? s.collocates_stop_at : 0;
    notes.Add(u"\t" + Format(u"current settings for %s:", {u"collocates"}));
    // A stored stop-at value outside collocates_stop_at_strings falls back to the first string.
    notes.Add(u"\t\t" + collocates_stop_at_strings[stop]);
    notes.Add(u"\t\t" + Format(u"minimum length = %d letters", {int32_t{s.min_coll_len}}));
    notes.Add(u"\t\t" + Format(u"minimum %s = %d", {u"frequency", int32_t{s.min_coll_freq}}));
    notes.Add(u"\t\t" + Format(u"minimum %s = %d", {u"texts", int32_t{s.min_colloc_texts}}));
    notes.Add(u"\t\t" + Format(u"%s: %.0n found", {u"collocates", static_cast<double>(fCollocateList->Count())}));
    if (Using_Stoplist)
        notes.Add(u"\t" + Format(u"%.0n stop list items found",
                                 {static_cast<double>(fCollocateList->stoplist_types)}));
}

// Recounts the search words' hits from the lines now in the list, stores them in sws_found_counter
// and the search-word list, then adds notes on the overall total and, when there are several
// search words, on each word's share.
void T_WholeKwickerHolder::AddNotesOnSWResults() {
    TDadezidanceList& list = *fDadezidanceList;
    // Each search word's lines as they stand after stop-word and duplicate
    // removal (rows still marked deleted are not counted).
    std::vector<int32_t> kept(static_cast<size_t>(std::max<int32_t>(fSWs->Count(), 1)), 0);
    // Every non-deleted line counts towards the total, even one whose search-word number is out of
    // range.
    int32_t total = 0;
    for (int32_t r = 0; r < list.Count(); ++r) {
        const TDadezidanceEntry* line = list.Line(r);
        if (!line || line->IsDeleted()) continue;
        ++total;
        const int32_t sw = line->fData.base.sw_number;
        if (sw >= 0 && sw < static_cast<int32_t>(kept.size())) ++kept[static_cast<size_t>(sw)];
    }
    // The counter only grows, so entries past the current search-word count keep their earlier
    // values.
    if (list.sws_found_counter.size() < kept.size()) list.sws_found_counter.resize(kept.size(), 0);
    for (size_t k = 0; k < kept.size(); ++k) list.sws_found_counter[k] = kept[k];
    fSWs->SetHits(list.sws_found_counter);
    TConcSettingsRec32 buffer;
    GetConcSaveRec(buffer);
    if (Using_Stoplist && static_cast<bool>(buffer.stoplist_on_sw_too))
        MainNotes().Add(Format(u"%.0n stop list items found", {static_cast<double>(list.stoplist_tokens)}));
    AddOneDuringMainComputationNote(Format(u"%.0n dadezidance lines found", {static_cast<double>(total)}));
    // A share is only meaningful with lines found and more than one search word.
    if (total <= 0 || fSWs->Count() <= 1) return;
    for (int32_t i = 0; i < fSWs->Count(); ++i) {
        const int32_t hits = fSWs->GetHitsFound(i);
        // For example, 30 hits out of 120 lines gives 25.00 %.
        const float share = static_cast<float>(hits) * 100.0f / static_cast<float>(total);
        AddOneDuringMainComputationNote(Format(u"%.0n dadezidance lines found for '%s' (%.2n %%)",
                                               {static_cast<double>(hits), SearchWord(i), static_cast<double>(share)}));
    }
}

// Resets every text's "still in list" flag and hit count, counts the lines that point at each
// text, then adds the texts left with no line to the texts without hits, and finally re-sorts the
// text list.
void T_WholeKwickerHolder::CheckBothTextFileListsUptoDate() {
    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    TDadezidanceList& list = *fDadezidanceList;
    const TStoredBoolean full_path = fSettings.show_full_filename_path;
    // The setting is forced on for the filename lookups below and put back before sorting.
    fSettings.show_full_filename_path = true;
    const int32_t rows = texts.Count();
    std::vector<int32_t> counts(static_cast<size_t>(rows), 0);
    for (int32_t r = 0; r < rows; ++r) {
        texts.SetEntryStillInDadezidance(r, false);
        texts.SetEntryHits(r, 0);
    }
    // A line's number is the text's own number, found through the order
    // table (rows move when the list is sorted).
    for (int32_t i = 0; i < list.Count(); ++i) {
        MyYieldProcess();
        // Text numbers in lines are 1-based, e.g. 3 gives row 2; a number of 0 gives row -1, so
        // that line is skipped.
        const int64_t row = static_cast<int64_t>(list.Line(i)->fData.base.filename_num_original) - 1;
        if (row < 0 || row > INT32_MAX) continue;
        const int32_t idx = texts.IndexOfAFilename(texts.GetFilename(static_cast<int32_t>(row), true));
        if (idx < 0) continue;
        texts.SetEntryStillInDadezidance(idx, true);
        ++counts[static_cast<size_t>(idx)];
    }
    // Only texts that no line points at are added, so a text with hits never appears among the
    // texts without hits.
    for (int32_t r = rows - 1; r >= 0; --r) {
        if (texts.GetEntryStillInDadezidance(r)) {
            texts.SetEntryHits(r, counts[static_cast<size_t>(r)]);
            continue;
        }
        // A text is listed once among the texts without hits.
        const std::u16string name = texts.GetFilename(r);
        if (fTextFilesWithoutSearchWord->IndexOfAFilename(name) >= 0) continue;
        TUnusedFileRec rec;
        rec.filename = name;
        fTextFilesWithoutSearchWord->Add(std::move(rec));
    }
    fSettings.show_full_filename_path = full_path;
    // The texts are sorted by the main sort across all rows; an empty list is not sorted.
    texts.Set1Sort(main_sort, 1);
    if (rows > 0) texts.DoASort(1, 0, rows - 1, false);
}

// Loads another results file into a second holder. It sorts both line lists alike, then, for each
// of this holder's lines that matches one of theirs on word number, text number and byte position,
// re-points the line at the text with the same filename in this text list. A text missing from
// this list is first copied in from theirs.
void T_WholeKwickerHolder::RepairSourceTextNumbers(const std::u16string& RepairFrom) {
    auto other = std::make_unique<T_WholeKwickerHolder>(
        lt_dadezidance_list, fOnGetCentreOfMainForm, TOnMainListEntriesKnown{},
        [this](const TChosenFileDetailsFullRec& d) { DudTextFile(d); }, Global_stopLemmaMatchLoaded[as_stop],
        Global_stopLemmaMatchLoaded[as_lemma], TextTagHandler, TextTranslateTagHandler);
    // A file that does not read leaves the other holder without lines.
    if (!other->ReadWholeFromFile(RepairFrom, tt_kwicker)) other->fDadezidanceList->Clear();
    TDadezidanceList& lines = *fDadezidanceList;
    TDadezidanceList& theirs = *other->fDadezidanceList;
    // Both lists get the same ascending order by byte position, then word number, so "first" below
    // refers to a fixed order.
    for (TDadezidanceList* list : {&lines, &theirs}) {
        list->Set2Sorts(cs_byte_position, cs_word_number);
        list->SetSortLevelAscending(0, true);
        list->CompleteResort(-1, false);
    }
    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    TKwickerFilenamelist& their_texts = *other->fTextFilesWithSearchWord;
    // The entry is dropped before any lookup by filename, so no line is re-pointed at it.
    const int32_t lost = texts.IndexOfAFilename(u"lost_filename.txt");
    if (lost >= 0) texts.Remove(lost);

    // The first line of theirs with each (word number, text, byte position).
    struct Key {
        int64_t word_num;
        int32_t text;
        uint32_t byte_position;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // The hash mixes the three fields, so keys that compare equal always hash alike.
            uint64_t h = static_cast<uint64_t>(k.word_num) * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.text)) << 32 | k.byte_position) + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<Key, int32_t, KeyHash> first;
    first.reserve(static_cast<size_t>(theirs.Count()));
    for (int32_t i = 0; i < theirs.Count(); ++i) {
        MyYieldProcess();
        if (const TDadezidanceEntry* m = theirs.Line(i)) {
            const TKwickerEntryRecHeld& b = m->fData.base;
            // try_emplace keeps the earliest row in sort order when several of their lines share a
            // key.
            first.try_emplace(Key{b.word_num, b.filename_num_original, b.byte_position}, i);
        }
    }
    for (int32_t i = 0; i < lines.Count(); ++i) {
        MyYieldProcess();
        TDadezidanceEntry* line = lines.Line(i);
        if (!line) continue;
        TKwickerEntryRecHeld& b = line->fData.base;
        const auto found = first.find(Key{b.word_num, b.filename_num_original, b.byte_position});
        if (found == first.end()) continue;
        // Their 1-based text number becomes a row in their own text list; out-of-range rows leave
        // the line unchanged.
        const int32_t their_row = theirs.Line(found->second)->fData.base.filename_num_original - 1;
        if (their_row < 0 || their_row >= their_texts.Count()) continue;
        const int32_t idx = texts.IndexOfAFilename(their_texts.GetFilename(their_row));
        if (idx >= 0) {
            // For example, the same filename at index 4 gives the line text number 5.
            b.filename_num_original = idx + 1;
        } else {
            // The copied text is appended, so its 1-based number equals the new count.
            texts.Add(TKwickerFilenameEntry::CreateCopy(texts, their_texts.Entry(their_row)->fData));
            b.filename_num_original = texts.Count();
        }
        texts.SetOriginalFilenumber(b.filename_num_original - 1);
    }
    // The holder's dud-filename flag is cleared once the renumbering is done.
    lines.Dud_CNC_Filenames_found = false;
    texts.EnsureOrderTableAllocated();
}

// When Check is set, it repairs the text numbers from RepairFrom (only if that file exists) and
// recounts both text lists. It then builds a report of the texts with hits and those without, and
// shows it. It returns false only when the report cannot be shown; on success the shown name is
// added as a later note.
bool T_WholeKwickerHolder::CopyFilenameDetailsToNotepad(const std::u16string& RepairFrom, bool Check) {
    if (Check) {
        if (!RepairFrom.empty() && DriveAndFileExist(RepairFrom)) RepairSourceTextNumbers(RepairFrom);
        CheckBothTextFileListsUptoDate();
    }
    const std::u16string sw = DoubleQuotesAdded(fSWs->AllTypedSearchWordsAsOne(true));
    TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    TStringList report;
    report.Add(Format(u"dadezidancing %s", {sw}));
    report.Add(Format(u"%0.n texts contain %s", {static_cast<double>(texts.Count()), sw}));
    for (int32_t i = 0; i < texts.Count(); ++i) {
        // Each row's data is fetched with its hit count, which the recount above sets when Check
        // is true.
        const TKwickerFilenameEntryRecPlus d = texts.GetFileData(i, true);
        const int32_t hits = d.other_data.hits_this_file;
        // Exactly one hit takes the singular wording; any other count is formatted as a number.
        report.Add(Format(u"(%0.n) %s", {static_cast<double>(i + 1), d.base.full_filename}) + u"\t" +
                   Format(u"%.0n words", {static_cast<double>(d.base.words_in_source_file)}) + u"\t" +
                   (hits == 1 ? std::u16string(u"1 hit") : Format(u"%.0n hits", {static_cast<double>(hits)})));
    }
    const int32_t without = fTextFilesWithoutSearchWord->Count();
    report.Add(Format(u"%0.n texts do not contain %s", {static_cast<double>(without), sw}));
    for (int32_t i = 0; i < without; ++i) {
        const TUnusedFileRec u = fTextFilesWithoutSearchWord->GetUnusedFile(i);
        std::u16string line = Format(u"(%0.n) %s", {static_cast<double>(i + 1), u.filename});
        // A word count is shown only when the stored count is positive.
        if (u.old.wordcount > 0) line += u"\t" + Whole(u.old.wordcount) + u" words";
        report.Add(line);
    }
    std::u16string name;
    // ShownAsFileInfo fills name, which the later note then records.
    if (!ShownAsFileInfo(report, name)) return false;
    AddOneLaterNote(u"Statistics List" + std::u16string(u": ") + name);
    return true;
}

}  // namespace cv
