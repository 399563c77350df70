// The word-list, index and moving-window exports: a word list over the
// current tool's texts (or one saved list per text), an index built on disk,
// the moving-window analysis of an index, and the rows, saves and counts of
// the word list held in APIWordlistHolder.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_save.h"
#include "api/CV_General_API_types.h"
#include "api/api_boundary.h"
#include "api/cv7_api.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SaveTargets.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/list_types.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/holder/WordlistHolder.h"

using cv::APIExchangeRec;
using cv::ApiGuarded;

namespace cv {
namespace {

// Characters of a word handed to the host.
constexpr size_t kRowWordChars = 199;
// The members of an index's file family made by its analyses, not by a build.
constexpr std::u16string_view kIndexAnalysisExtensions[] = {u".base_pairs", u".base_index", u".base_index_cg"};

// The rows and counts the exports read: the holder's main word list.
TCVWordList* HeldMainWordList() {
    T_WholeWordlistHolder* holder = APIWordlistHolder.get();
    return holder != nullptr ? holder->GetWordlistOfKind(lt_word_list) : nullptr;
}

TCVFileDetails* FilesToCount() {
    TCVFileDetails* files = CurrentFilesToProcess();
    return files != nullptr && files->FileCount() > 0 ? files : nullptr;
}

// The wanted lists loaded, the previous word list freed and a new holder made.
bool MadeWordlistHolder(bool for_an_index) {
    LoadWantedLists(kAllLemmaMatchStopLists);
    return FreeWordlistHolder() && CreateWordlistHolder(for_an_index, Global_stopLemmaMatchLoaded[as_stop],
                                                        Global_stopLemmaMatchLoaded[as_lemma]);
}

void RefreshHolderTags() { RefreshTags(APIWordlistHolder.TagHandler(), APIWordlistHolder.TagsToTranslate()); }

// The word-list tool's results extension, up to its first NUL.
std::u16string WordlistExtension() {
    std::u16string ext = GetToolExtension(tt_wordlist);
    const size_t nul = ext.find(u'\0');
    if (nul != std::u16string::npos) ext.resize(nul);
    return ext;
}

// The saved list names of one per-text run: a name already given in the run
// gets "_2", "_3" ... before its extension (the first that is still free).
class TPerTextListNames {
public:
    TPerTextListNames(std::u16string folder, std::u16string ext) : folder_(std::move(folder)), ext_(std::move(ext)) {
        if (!folder_.empty() && folder_.back() != u'/') folder_ += u'/';
    }

    std::u16string NameFor(const std::u16string& short_name) {
        const std::u16string stem = StemOf(short_name);
        std::u16string name = stem;
        for (int32_t k = 2; !given_.insert(name).second; ++k) name = stem + u"_" + IntToStr(k);
        const std::u16string full = folder_ + name + ext_;
        if (name != stem && keeping_log)
            AddToLogFile(Format(u"word list of %s saved as %s: %s%s is already a list of this run",
                                {short_name, full, stem, ext_}));
        return full;
    }

private:
    static std::u16string StemOf(const std::u16string& short_name) {
        const size_t dot = short_name.find_last_of(u'.');
        return dot == std::u16string::npos || dot == 0 ? short_name : short_name.substr(0, dot);
    }

    std::u16string folder_, ext_;
    std::unordered_set<std::u16string> given_;
};

// After one text was counted into the tree: its words become the main word
// list, sorted alphabetically, with the stop list and lemma list applied.
void FinishOneTextList(T_WholeWordlistHolder& holder, TWordlistTree& tree, bool as_text) {
    TCVWordList& list = *holder.GetWordlistOfKind(lt_word_list);
    holder.CompleteDerivedStats();
    tree.Traverse();
    const int32_t rows = list.Count();
    holder.fStats->SetOverallEntries(rows);
    holder.WordlistCounts.entries_count = rows;
    holder.WordlistCounts.original_entries = rows;
    list.SetSortSettingsToDefault(true);
    if (rows > 1) list.CompleteResort(list.fLCID, -1, 0, rows - 1, false);
    if (holder.Using_Stoplist) list.CheckStops();
    // Saved as text, the joined forms' frequencies go to their headwords.
    if (holder.Using_Lemmalist) list.CheckLemmas(as_text);
    holder.fStats->SetStopListInfo(list.stoplist_types, list.stoplist_tokens, list.stoplist_wordlengths);
}

// The host is told that a stop ended the run, and what it left.
void PostStopped(const std::u16string& what_was_left) { PostFailureToShell(u"stopped: " + what_was_left); }

// One saved word list per text, in list order, each written only once its
// text was read to the end. A text that cannot be read is skipped (the holder
// tells the host); a save that fails ends the run, false. A stop ends it too,
// false, without a list of the text being read, and the host is told how many
// lists were written.
bool SavedListPerText(T_WholeWordlistHolder& holder, TCVFileDetails& files, bool as_text, std::u16string_view folder) {
    if (folder.empty()) return false;
    const int32_t n = files.FileCount();
    // Each text's list is named before any text is read, and no list may go
    // over a text of the run.
    std::vector<std::u16string> list_names;
    {
        TPerTextListNames names(std::u16string(folder), WordlistExtension());
        const TTextsOfTheRun texts(files);
        for (int32_t i = 0; i < n; ++i) {
            const std::u16string text = files.FullFilename(i);
            std::u16string name = names.NameFor(files.GetFullFileDetails(i).basics.ShortFileName);
            if (!SparesTheTexts(texts, as_text ? ChangedFileExt(std::u16string_view(name), u".txt") : name,
                                u"the word list of " + text, text))
                return false;
            list_names.push_back(std::move(name));
        }
    }
    if (!FolderReadyForSaving(ToPath(folder))) return false;
    TOne_text_stats_rec text_stats{};
    const std::vector<int64_t> divisions = files.ComputedByteDivisions(GetWordListDispersionDivisions());
    const bool composing = LanguageHasCombiningCharacters(holder.ftextsettings.language_info.lcid) ||
                           static_cast<bool>(holder.ftextsettings.RequirePrecomposedCharacters);
    BatchProcedures.mode = simple_list;
    holder.StartProcessUsingTextTagHandler();
    int32_t previous_folder = -1;
    int32_t written = 0;
    std::u16string last_written;
    for (int32_t i = 0; i < n && panic_mode == panic_no_panic; ++i) {
        TWordlistTree tree(&holder, text_stats, divisions);
        holder.GetWordlistOfKind(lt_word_list)->ClearButNotGridHeadings();
        holder.fStats->ClearButNotGridHeadings();
        holder.WordlistCounts = wordlist_counts_rec{};
        const TChosenFileDetailsFullRec details = files.GetFullFileDetails(i);
        const bool starts_folder = i == 0 || details.basics.FolderData != previous_folder;
        previous_folder = details.basics.FolderData;
        TStringList batch_names;
        T_WholeWordlistHolder::TOneFileResult one;
        int32_t conversions = 0;
        const bool counted = holder.MadeOneFileWordlist(i, details, files.GetTextualDateAndTime(i), tree,
                                                        lt_word_list, composing, starts_folder, 0, batch_names, one,
                                                        conversions);
        if (!counted || panic_mode != panic_no_panic) {
            if (keeping_log) AddToLogFile(Format(u"word list of %s not made", {details.basics.ShortFileName}));
            continue;
        }
        FinishOneTextList(holder, tree, as_text);
        const std::u16string& name = list_names[static_cast<size_t>(i)];
        // A stop while the list waits for a reader is told as any stop is.
        if (!SaveHolderResult(&holder, name, as_text, APIExchangeRec.wordlist_filename)) {
            if (panic_mode == panic_no_panic) return false;
            break;
        }
        ++written;
        last_written = name;
    }
    if (panic_mode != panic_no_panic) {
        PostStopped(written == 0 ? u"no word list written"
                                 : Format(u"%d of %d word lists written, the last %s",
                                          {written, n, last_written}));
        return false;
    }
    return true;
}

bool ComputedWordList(bool one_list_per_text, bool as_text, std::u16string_view folder) {
    TCVFileDetails* files = FilesToCount();
    if (files == nullptr || !MadeWordlistHolder(false)) return false;
    RefreshHolderTags();
    T_WholeWordlistHolder& holder = *APIWordlistHolder.get();
    bool ok;
    if (one_list_per_text) {
        ok = SavedListPerText(holder, *files, as_text, folder);
    } else {
        int32_t conversions = 0;
        ok = holder.MakeWordlist(*files, simple_list, conversions, lt_word_list);
    }
    // A stopped run's list is not the texts' list: no result.
    if (ok && !one_list_per_text && panic_mode != panic_no_panic) {
        PostStopped(u"no word list made");
        ok = false;
    }
    if (!ok) {
        FreeWordlistHolder();
        return false;
    }
    APIExchangeRec.wordlist_count = one_list_per_text ? files->FileCount() : HeldMainWordList()->Count();
    NoteChosenTextsAndPostDone(*files);
    return true;
}

// The index under name from the held holder: its handler opened for
// building, the texts counted into it and the index files written.
bool BuiltIndex(T_WholeWordlistHolder& holder, TCVFileDetails& files, const std::u16string& name) {
    if (!holder.StartAnIndexHandler(name, ifom_create)) return false;
    TIndexHandler& index = *holder.fIndexHandler;
    if (!index.fOk || !index.LoadedTheFiles() || index.fCancel_pressed) return false;
    GetWordlistSettings(holder.WordlistSettings);
    int32_t conversions = 0;
    if (!holder.MakeWordlist(files, simple_list, conversions, lt_wordlist_index_list)) return false;
    // A stopped build is never saved: its files are dropped, the old index stays.
    if (panic_mode != panic_no_panic) {
        PostStopped(u"index " + name + u" not built; any earlier index is as it was");
        return false;
    }
    index.fStats = holder.fStats.get();
    holder.StartStandardNotes(files.FileCount(), u"Word list",
                              Format(u"based on %.0n files", {static_cast<double>(files.FileCount())}));
    return index.ProcessAfterWordHandling(holder.MainNotes().Text());
}

// After a failed build: the holder freed first (its index handler drops the
// files it was writing), then the old index copied back.
void RestoreOldIndex(const std::u16string& name) {
    FreeWordlistHolder();
    if (!RestoredIndexFilesFromBackup(name) && keeping_log)
        AddToLogFile(Format(u"index %s could not be restored from its _bak copies", {name}));
}

bool ComputedWordListIndex(const std::u16string& name) {
    // Its files are named after it, beside it: a device, a named pipe, a
    // socket or a descriptor names no such place.
    if (const std::u16string kind = NodeKindNamed(name); !kind.empty()) {
        PostFailureToShell(u"not run: the index " + name + u" is " + kind + u", not a file");
        return false;
    }
    TCVFileDetails* files = FilesToCount();
    if (files == nullptr) return false;
    // No file of the index, nor its "_bak" copy, may go over a text of the
    // run; the build renames its files into place and removes the old
    // index's analysis files, over nothing that is no plain file. A link at
    // one of these names is replaced, never followed: what it leads to is
    // not written.
    const TTextsOfTheRun texts(*files);
    const auto is_link = [](const std::u16string& member) {
        std::error_code ec;
        return std::filesystem::is_symlink(ToPath(member), ec);
    };
    for (const std::u16string& member : IndexFileNames(name))
        if ((!is_link(member) && !SparesTheTexts(texts, member, u"the index " + name)) ||
            !SparesNoPlainFile(member, u"the index " + name))
            return false;
    for (std::u16string_view ext : kIndexAnalysisExtensions)
        if (!SparesNoPlainFile(ChangedFileExt(std::u16string_view(name), ext), u"the index " + name)) return false;
    if (!FolderReadyForSaving(ToPath(name).parent_path()) || !MadeWordlistHolder(true)) return false;
    RefreshHolderTags();
    BatchProcedures.mode = simple_list;
    SetWordListIndexFilename(name);
    // The index is built under names of its own and takes its place only when
    // complete, so the old one stays until then. Its "_bak" copies are made
    // first and checked; a build that fails afterwards puts them back.
    if (!BackedUpIndexFiles(name)) {
        PostFailureToShell(u"index " + name + u" not built: its files could not be copied to their _bak names");
        return false;
    }
    bool built = false;
    try {
        built = BuiltIndex(*APIWordlistHolder.get(), *files, name);
    } catch (...) {
        RestoreOldIndex(name);
        throw;
    }
    if (!built) {
        RestoreOldIndex(name);
        return false;
    }
    // Files the build does not write belonged to the old index.
    for (std::u16string_view ext : kIndexAnalysisExtensions) {
        std::error_code ignored;
        std::filesystem::remove(ToPath(ChangedFileExt(std::u16string_view(name), ext)), ignored);
    }
    CopyFileNameToField(name, APIExchangeRec.wordlist_index_filename);
    FreeWordlistHolder();
    return true;
}

bool ComputedIndexMovingWindow(const std::u16string& name) {
    CopyFileNameToField(u"", APIExchangeRec.wordlist_index_moving_window_filename);
    if (!FreeWordlistHolder() || !CreateWordlistHolder(true, Global_stopLemmaMatchLoaded[as_stop],
                                                       Global_stopLemmaMatchLoaded[as_lemma]))
        return false;
    T_WholeWordlistHolder& holder = *APIWordlistHolder.get();
    if (!holder.OpenAnIndexAndLoadWords(name)) return false;
    const TMovingWindowSettings settings = GetTypedMovingWindowSettings();
    TMovingWindowFNamesRec names;
    holder.MakeAndSaveMovingWindow(settings.window_size, settings.Processing_runs, names);
    CopyFileNameToField(names.TXTFName, APIExchangeRec.wordlist_index_moving_window_filename);
    return true;
}

// The row zeroed, then filled from the list's row (or the row its frequency
// order names): counts and at most 199 characters of the word.
void FillWordListRow(TAPIWordListEntryRec& row, int32_t index, bool in_frequency_order) {
    std::memset(&row, 0, sizeof row);
    TCVWordList* list = HeldMainWordList();
    if (list == nullptr || index < 0 || index >= list->Count()) return;
    int32_t r = index;
    TWordlist_entry_rec d;
    if (!list->WordlistData(in_frequency_order, r, d)) return;
    row.n_files = d.n_files;
    row.frequency = d.f;
    CopyWordToRow(list->GetCellString(r, 1), row.word, kRowWordChars);
}

}  // namespace
}  // namespace cv

extern "C" {

cv7_wordbool ComputeWordList(cv7_boolarg one_list_per_text, cv7_boolarg as_text, const char16_t* folder) {
    return ApiGuarded("ComputeWordList", CV7_FALSE, [&] {
        return cv::ApiWordBool(
            cv::ComputedWordList(cv::ApiBool(one_list_per_text), cv::ApiBool(as_text), cv::ApiText(folder)));
    });
}

cv7_wordbool ComputeWordListIndex(const char16_t* index_name) {
    return ApiGuarded("ComputeWordListIndex", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::ComputedWordListIndex(std::u16string(cv::ApiText(index_name))));
    });
}

cv7_wordbool ComputeAndSaveIndexMovingWindow(const char16_t* index_name) {
    return ApiGuarded("ComputeAndSaveIndexMovingWindow", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::ComputedIndexMovingWindow(std::u16string(cv::ApiText(index_name))));
    });
}

void GetWordListDetails(TAPIWordListEntryRec* row, int32_t index, cv7_boolarg in_frequency_order) {
    if (row == nullptr) return;
    ApiGuarded("GetWordListDetails", [&] {
        try {
            cv::FillWordListRow(*row, index, cv::ApiBoolLowByte(in_frequency_order));
        } catch (...) {
            std::memset(row, 0, sizeof *row);
            throw;
        }
    });
}

int32_t GetWordlistCount(void) { return APIExchangeRec.wordlist_count; }

cv7_wordbool SaveWordList(const char16_t* name, cv7_boolarg as_text) {
    return ApiGuarded("SaveWordList", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::SaveRunResult(cv::APIWordlistHolder.get(), cv::ApiText(name),
                                                    cv::ApiBool(as_text), APIExchangeRec.wordlist_filename));
    });
}

cv7_wordbool FreeUpWordlist(void) {
    return ApiGuarded("FreeUpWordlist", CV7_FALSE, [] { return cv::ApiWordBool(cv::FreeWordlistHolder()); });
}

const char16_t* GetSavedWordlistIndexMovingWindowFilename(void) {
    return APIExchangeRec.wordlist_index_moving_window_filename;
}
const char16_t* GetSavedWordlistIndexFilename(void) { return APIExchangeRec.wordlist_index_filename; }
const char16_t* GetSavedWordlistFilename(void) { return APIExchangeRec.wordlist_filename; }

}  // extern "C"
