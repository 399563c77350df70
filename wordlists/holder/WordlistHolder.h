// The word-list tool's results holder: it owns the lists a word-list run
// produces (main word list, index word list, per-text statistics, detailed
// consistency list, key-word list of a comparison) and drives the run: each
// chosen text is read by a word-list text reader into one counting tree, and
// the tree's walk becomes the main word list with its statistics, stop-list
// and lemma treatment and notes. In batch mode one list per text or per
// folder is saved into the batch folder (and packed into archives).
//
// Texts on disk are never changed unless the host answered Yes when the
// reader asked to convert a text to UTF-16; a text is converted at most once
// per reading, and a second request (or a failed conversion) fails the text.
//
// Message 1638 (wParam the 0-based text index, lParam the word types so far)
// goes after each text read to the host's registered window; nothing is
// posted while the handle is 0 or the placeholder 1.
//
// An index (list type 23) is built through an index handler: the counting
// tree hands it every token, the holder tells it where each text starts and
// ends, and saving the holder as list type 23 saves the index files. Its
// relationship list is the body of list type 28. An index opened read-only
// gives its types to the index word list (OpenAnIndexAndLoadWords).
//
// Sources: WordlistHolder.cpp (creation, the overrides, the computation),
// WordlistHolder_file.cpp (the results file), WordlistHolder_index.cpp
// (the index handler).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wordlist_records.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/index/IndexHandler.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/DetailedConsistency.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {

class TMutualInfoList;
class TSharedChosenFilesClass;
class TStringList;

// The message posted after each text of a word-list run.
inline constexpr UINT kWordlistTextDoneMessage = 1638;
// global_own_HWnd of a host registered through the exported set-up: no window.
inline constexpr HWND kPlaceholderOwnWindow = 1;

// The cluster settings noted by a holder that saves cluster word lists
// (adding_cluster_wordlist_notes): given by whoever sets that flag, from the
// index the clusters were computed on.
struct TClusterListNoteSettings {
    int32_t cluster_size_min = 0;
    int32_t cluster_size_max = 0;
    float max_working_percent = 0;
    Tcollocates_stop_at_type stop_at = coll_stop_none;
    Tdouble_smallint_type collocate_horizons;
};

class T_WholeWordlistHolder : public TCorvaneholder, public TWordCountingHolder, public TWordListHolderLink {
public:
    T_WholeWordlistHolder(list_type type, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                          TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                          bool aUsing_Stoplist, bool aUsing_Lemmalist, TTextTagHandler* aTextTagHandler,
                          TTagsToTranslateList* aTextTranslateTagHandler);
    ~T_WholeWordlistHolder() override;

    // ---- fields ----
    TCVListPtr<TCVStatsList> fStats;
    TCVListPtr<TDetailedConsistencyList> fDetailedConsistencyList;
    TCVListPtr<TKeyWordList> fKeywordsList;
    TCVListPtr<TCVWordList> fWLWords;
    TCVListPtr<TCVWordList> fIndexWords;
    bool adding_cluster_wordlist_notes = false;
    TClusterListNoteSettings cluster_note_settings;  // noted with adding_cluster_wordlist_notes
    int64_t overall_file_bytes_done = 0;
    wordlist_counts_rec WordlistCounts;
    bool Cut_out_StoplistWordsInClusters = false;
    wordlist_settings_rec WordlistSettings;

    // ---- overrides of the holder base, in slot order ----
    void AppendTextSettingsNotes() override;
    list_type_set ModifiedListTypes() override;
    void ResetListHeadings() override;
    void RegisterResultLists() override;
    void ChangeAllToUnicode() override;
    bool MergeWith(TCorvaneholder* other, const std::u16string& name) override;
    bool ReadWholeFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;
    bool SaveWholeListAsText(const std::u16string& fname) override;
    bool SaveToFile(const std::u16string& fname, int32_t height, int32_t width, int32_t dpi) override;
    // A key-word list, an index's relationship list and an index's files go
    // under the name as given.
    std::u16string SavedFileNameFor(const std::u16string& fname) override;
    void UpdateSettingsFromTextbuf(int32_t reason) override;
    void WriteSettingsToLog() override;
    void WriteSettingsToLog(bool success, const std::u16string& caller) override;

    // ---- what the counting tree and the reader ask ----
    TCorvaneholder& CountingHolder() override { return *this; }
    wordlist_settings_rec& CountingWordlistSettings() override { return WordlistSettings; }
    wordlist_counts_rec& CountingWordlistCounts() override { return WordlistCounts; }
    TCVWordList* MainWordList() override { return fWLWords.get(); }
    TCVWordList* IndexWordList() override { return fIndexWords.get(); }
    TCVStatsList* StatsList() override { return fStats.get(); }
    // The index handler while it builds an index (tokens go to it).
    TWordIndexSink* IndexHandler() override;

    // ---- what the word lists ask ----
    TOne_text_stats_rec* OverallStats() override { return fStats ? &fStats->Overall_stats : nullptr; }
    int32_t StatsRowCount() override { return fStats ? fStats->Count() : 0; }
    void CompleteDerivedStats() override;
    bool UsingStoplist() override { return Using_Stoplist; }
    bool UsingLemmalist() override { return Using_Lemmalist; }
    void AddNote(const std::u16string& s) override { MainNotes().Add(s); }

    // ---- lists ----
    // The index word list for lt_wordlist_index_list, else the main word list.
    TCVWordList* GetWordlistOfKind(list_type kind);
    // Puts list in that place; the list it replaces is handed back, not freed.
    TCVListPtr<TCVWordList> SetWordlistOfKind(list_type kind, TCVListPtr<TCVWordList> list);

    // ---- computations ----
    // The word list of the chosen texts (list type lt_word_list), or their
    // index (lt_wordlist_index_list: the holder's index handler, opened for
    // building, takes the tokens; a build that stops ends the run, false).
    // conversions: the texts converted to UTF-16 on disk.
    // After the texts: a per-text batch with zipping zips its folder; every
    // other run finishes the texts counted since the last list was finished
    // (in batch modes the lists finished and saved in the loop are not
    // finished a second time, which would finish their overall statistics
    // twice; a batch stopped before a folder's end keeps that folder's words
    // as the main list, unsaved) and adds the timing notes. Only a word list
    // outside batch mode begins its notes afresh with the standard notes,
    // before the timing notes; an index run leaves them to its caller.
    bool MakeWordlist(TSharedChosenFilesClass& files, TBatchMode mode, int32_t& conversions, list_type type);
    // The end of a list: the tree's walk into the main word list, sorted, the
    // statistics completed.
    void FinishWordlist(TWordlistTree& tree, list_type type);

    // What one text's reading gives back.
    struct TOneFileResult {
        int32_t tokens = 0;
        TFileWantedType wanted = cf_unsure;
        TFileContentsSet kind;
    };
    // Reads text i (from 0) into the tree. starts_folder: the text begins a
    // folder of the chosen texts; running_words: the run's words before it.
    bool MadeOneFileWordlist(int32_t i, const TChosenFileDetailsFullRec& details, double date, TWordlistTree& tree,
                             list_type type, bool composing, bool starts_folder, int32_t running_words,
                             TStringList& batch_names, TOneFileResult& result, int32_t& conversions);
    // After text i was read: its statistics row, the overall record, message 1638.
    // size: the text's complete size in bytes; segments_before: the overall
    // segment counts before the text; tokens: the text's token count.
    void AfterTextCounted(int32_t i, int64_t size, double date, TWordlistTree& tree, int32_t running_words,
                          const int32_t (&segments_before)[5], int32_t& tokens);

    // Key words of a saved study word list against a saved reference word
    // list; the key-word list of the comparison becomes this holder's.
    bool ComparedWordlists(const std::u16string& study, const std::u16string& reference, bool flag);
    bool ComputedRankOrdersOfWords();
    bool ComputedDetConsistRelations() { return true; }
    bool ComputedDispersion() { return false; }
    void DeleteAllTaggedWords(bool deleting_marked_words) { fWLWords->DeleteAllTaggedWords(deleting_marked_words); }
    // The file names of all statistics rows, concatenated.
    void StatsFilenames(std::u16string& text);

    // ---- analyses of an index and of saved lists ----
    // The moving-window overlap of the index: grammar words from the main
    // word list's first rows, then the index's windows; with more than one
    // run the "_moving_window" report and plot data beside SavedFilename.
    // False without an index, for a window size or runs below 1, or when a
    // save fails; names stay empty unless saved.
    bool MakeAndSaveMovingWindow(int32_t window_size, int32_t runs, TMovingWindowFNamesRec& names);
    // The detailed consistency list of saved word lists (".lst" files or
    // zip archives of them) with the relations of every pair of lists.
    bool MakeDetailedConsistencyList(const std::vector<std::u16string>& names);

    // ---- indexes ----
    std::unique_ptr<TIndexHandler> fIndexHandler;  // nil when the holder has no index
    bool HasIndexHandler() override { return fIndexHandler != nullptr; }
    TIndexHandler* HeldIndexHandler() override { return fIndexHandler.get(); }
    TIndexHandler* OpenIndexReadOnly(const std::u16string& name) override;
    // The relationship list of the holder's index, saved and read as the body
    // of list type lt_relationship_list; nil without an index handler.
    virtual TMutualInfoList* IndexRelationshipList();
    // A new index handler (replacing any) for the name and mode, with this
    // holder and its statistics list; true.
    bool StartAnIndexHandler(const std::u16string& name, TIndexFileOpeningMode mode);
    // Opens the index read-only and loads its types into the index word
    // list, which takes the index's headings; the holder takes its notes and
    // becomes an index holder. False when the index is missing or incomplete;
    // a damaged index raises "Failed to read %s".
    bool OpenAnIndexAndLoadWords(const std::u16string& name);

    // ---- cluster word lists of an index run (WordlistHolder_clusters.cpp) ----
    // Phase 0 points the index handler's cluster events at this holder;
    // every phase sets the busy flags (lists busy in phase 0, views kept from
    // the data in phase 1).
    void SetupIndexClusterProcess(int32_t phase);
    // Empty cluster lists: one per statistics row when the index runs in
    // batch, else one; the phrase frames cleared.
    void SetupTempWordlists();
    // A cluster as a row of cluster list file_number (list 0 when n_files is
    // 1 or the number names no list), also kept for the phrase frames.
    void ClusterAddToWordlist(TObject* Sender, const TIndexTypeRec* base, float percent, TNeighbourRec& WordInfo,
                              int32_t number, int32_t out_of, int32_t file_number, int32_t n_files);
    // The phrase frames of the clusters collected, as rows of list 0.
    void ClustersDoneFindPhrases(TObject* Sender);
    void PhraseFramesAddToWordList(TPhraseFrame_Rec& frame);
    // Saves each cluster list holding rows as "<text>_clusters.lst" in the
    // batch folder (zipped when the batch asks); true when all saves and the
    // zip succeeded.
    bool SaveTempClusterWordlists();
    std::unique_ptr<TPhraseFramesList> fClusterPhraseFramesList = std::make_unique<TPhraseFramesList>();
    std::vector<TCVListPtr<TCVWordList>> temp_cluster_wordlists;

private:
    // The 24-byte settings block, the notes and the text settings.
    bool SaveCommonBlocks(TStream& stream);
    bool ReadCommonBlocks(TStream& stream);
    bool ReadBody(TStream& stream);
    // List type 23: the index files under the name, with the holder's notes
    // and the index word list's headings (the index word list's lemmas
    // looked up in the index first). Saving errors raise.
    void SaveIndexFiles(const std::u16string& fname);
    void SetMainListCountForType();

    TWordlistTree* fTree = nullptr;  // during MakeWordlist
};

}  // namespace cv
