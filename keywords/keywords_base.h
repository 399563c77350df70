// The key-words holder: the key-word list, the lists derived from it (plots,
// links, link clusters, the key-words database), the counters of a
// computation and the notes of a run. The computation over saved word lists
// is in keywords_compute.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "keywords/KeywordsHolderServices.h"
#include "keywords/keyness_passes.h"
#include "keywords/keyword_derived_lists.h"

namespace cv {

class T_WholeWordlistHolder;

class T_WholeKeywordsHolder : public TKeywordsHolderServices, public TKeynessCounters {
public:
    // The text settings come from the settings buffer; the other seven
    // arguments go to the holder base unchanged. type: lt_keyword_list or
    // lt_KW_database_list.
    T_WholeKeywordsHolder(list_type type, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                          TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                          bool aUsingStoplist, bool aUsingLemmalist, TTextTagHandler* aTextTagHandler,
                          TTagsToTranslateList* aTextTranslateTagHandler);
    // Frees the cluster, link, plot, database and key-word lists in that order.
    ~T_WholeKeywordsHolder() override;

    // ---- fields (the key-word list fKWList and the counters are inherited) ----
    int32_t fmin_link_span = 0;
    int32_t fmax_link_span = 0;
    int32_t ref_corpus_and_KW_mismatch = 0;  // study lists of 100 words or more with no word found
    TCVListPtr<TKWLinkList> fKWLinks;
    TCVListPtr<TKWPlotList> fPlots;
    TCVListPtr<TKWDBList> fKWDBList;
    TCVListPtr<TKWClusterList> fClusterList;
    bool SourceTextKWSentencesOnly = false;
    bool FailedToFindAText = false;
    // The keyness statistics of the passes (tests may script them).
    TKWStatsFunction KWStats = KWStatsCalculated;

    // ---- properties ----
    TKeyWordList* KWs() const { return fKWList.get(); }
    TKWPlotList* KWPlots() const { return fPlots.get(); }
    TKWLinkList* KWLinks() const { return fKWLinks.get(); }
    TKWClusterList* ClusterList() const { return fClusterList.get(); }
    TKWDBList* KWDBList() const { return fKWDBList.get(); }
    CV_keywords_settings_type32 KWSettings() const;
    // All zero without a statistics list.
    TOne_text_stats_rec Overall_stats() const;

    // ---- operations ----
    // Takes list as the key-word list; the one held before is not freed.
    void SetKWsToThis(TKeyWordList* list);
    void ToggleSentenceOnly() { SourceTextKWSentencesOnly = !SourceTextKWSentencesOnly; }
    // The dud-file handler given to the holders this one makes: does nothing.
    void DudFile(const TChosenFileDetailsFullRec&) {}

    bool ComputeKWs(const TStrings& study, const std::u16string& reference, TBatchMode mode,
                    TKWHandlingAmount amount, bool allow_batch_saving, bool min_texts_warning,
                    bool& zip_failed) override;

    // The plots of the positive key words in the study text (the settings'
    // source_text_filename) through a dadezidance of it: one row per key word
    // with hits, and the overall row. Stored in the settings' plot_computed.
    bool ComputePlots();

    // The links between key words within fmin_link_span .. fmax_link_span
    // of each other, from the plots (when the settings say plot_computed),
    // and the link clusters; sets links_computed. Lists another computation
    // is filling are left alone. (keyword_links.cpp)
    void ComputeAllLinks();

    // The key-words database of the saved key-word results named (".kws"
    // files, or zip archives of them): a text per result whose key-word list
    // has at least min_KWs_per_text rows. The first result used gives the
    // key-word list its settings; a zip entry of another tool gives the
    // wrong-tool warning and ends its archive. Whether the database was
    // finished (keywords_base_database.cpp).
    bool ComputeKWDatabase(const TStrings& names);

    // Adds the holder (head and body) to the archive as entry `name`; the
    // archive is opened (made when missing) and closed. True only when the
    // entry was added and the archive written. The holder's list type stays.
    bool AddToZipFile(const std::u16string& archive, const std::u16string& name);

    // ---- overrides of the holder base ----
    void AppendTextSettingsNotes() override;
    list_type_set ModifiedListTypes() override;
    void RegisterResultLists() override;
    void UpdateSearchReplaceFilenames() override;
    // Base and database refresh; reason 233 also refreshes the key-words
    // settings the computation reads.
    void UpdateSettingsFromTextbuf(int32_t reason) override;
    void WriteSettingsToLog() override;
    using TCorvaneholder::WriteSettingsToLog;

    // ---- the results file (keywords_base_file.cpp) ----
    // The head's mark and extra-stuff block, the settings blocks and the body
    // of the list type; false when any block could not be written whole.
    bool SaveToStream(TStream& stream) override;
    // From after the head; false at the first block that fails (a file cut
    // anywhere, its last 4 bytes included), the lists then holding what was
    // read. Sets plot_computed and links_computed from the lists read.
    bool ReadWholeFromStream(TStream& stream) override;
    // The key-word, statistics, link, cluster, plot and database lists in
    // that order, then the notes; false at the first that fails, the later
    // ones untouched.
    bool MergeWith(TCorvaneholder* other, const std::u16string& name) override;
    // One line per key word in the list's order: the word, a tab and its
    // study frequency with the user's thousands separators; CR LF, UTF-16 LE
    // with a byte-order mark. An error writing passes to the caller.
    bool SaveWholeListAsText(const std::u16string& fname) override;

    // A zip entry larger than this is not read as a study word list: it fails
    // its archive like an unreadable entry (a saved word list of several
    // million types stays well below it).
    static constexpr int64_t kMaxZippedWordlistBytes = int64_t{512} * 1024 * 1024;
    // The cap in force (tests lower it).
    int64_t max_zipped_wordlist_bytes = kMaxZippedWordlistBytes;

private:
    bool SaveBody(TStream& stream);
    bool ReadBody(TStream& stream, uint32_t previous_lcid);
    struct TRun;
    bool ComputeKWsForOneWordlist(TRun& run, const std::u16string& study_name, T_WholeWordlistHolder& study);
    bool ComputeKWsForZippedWordlists(TRun& run, const std::u16string& archive, T_WholeWordlistHolder& study);
    // The warnings after a plain study list.
    void AfterStudyList();
    void RunPlotStep();
    std::unique_ptr<T_WholeWordlistHolder> NewWordlistHolder();
    struct TDatabaseRun;
    std::unique_ptr<T_WholeKeywordsHolder> NewKeywordsResultHolder();
    void AddKeyWordFileToDatabase(TDatabaseRun& run, const std::u16string& name);
    void AddZippedKeyWordFilesToDatabase(TDatabaseRun& run, const std::u16string& archive);
    // Adds a read result to the database when it has enough rows; whether it did.
    bool AddResultToDatabase(TDatabaseRun& run, T_WholeKeywordsHolder& result, const std::u16string& name);
};

// The name after the last folder delimiter.
std::u16string FileNamePart(const std::u16string& name);

// The creator the key-words holder services register: a T_WholeKeywordsHolder
// (the text settings argument is not used: the holder reads the settings
// buffer's).
std::unique_ptr<TKeywordsHolderServices> NewKeywordsHolder(
    list_type type, const textsett_rec32& aTextSettings, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
    TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile, bool aUsingStoplist,
    bool aUsingLemmalist, TTextTagHandler* aTextTagHandler, TTagsToTranslateList* aTextTranslateTagHandler);

}  // namespace cv
