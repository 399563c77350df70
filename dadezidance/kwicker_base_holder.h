// Unit kwicker_base: the whole-dadezidance holder (T_WholeKwickerHolder). It
// owns the dadezidance list, the source-text list and the list of texts
// without hits, the run's search words and the saved tags, and drives a run:
// one text reader per chosen text (TKwickerBufferProcessor), then stop-word
// and duplicate removal, notes and the three-key sort.
//
// The derived lists are the collocates (collocate_list.h), the clusters
// (kwicker_base2.h), the patterns (kwicker_patterns.h), the plot
// (conc_plot_list.h) and the timeline (timeline_list.h).
//
// Texts on disk are never changed unless the host answered Yes when the
// reader asked to convert a text to UTF-16; a text is converted at most once
// per reading, and a second request (or a failed conversion) fails the text.
//
// Sources: kwicker_base_holder.cpp (creation, overrides, the run, merging,
// toggles, tags, helpers), kwicker_base_holder_file.cpp (the results file),
// kwicker_base_holder_notes.cpp (notes and the per-text report),
// collocate_tree.cpp (ComputeCollocates), collocate_association.cpp,
// conc_plot_list.cpp (ComputePlot), timeline_list.cpp (ComputeTimeline),
// kwicker_base_cluster_tree.cpp (ComputeClusters), kwicker_patterns.cpp
// (ComputePatterns).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_derived.h"
#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/collocate_list.h"
#include "dadezidance/conc_plot_list.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base2.h"
#include "dadezidance/kwicker_base2_unused.h"
#include "dadezidance/kwicker_base_processor.h"
#include "dadezidance/kwicker_holder_links.h"
#include "dadezidance/kwicker_memory.h"
#include "dadezidance/timeline_list.h"
#include "dadezidance/kwicker_patterns.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_items.h"

namespace cv {

class TSharedChosenFilesClass;
class TStringList;
class T_WholeWordlistHolder;

struct TDadezidanceWorkDoneRec {
    bool Association_computed = false;
    bool Clusters_computed = false;
    bool Collocates_computed = false;
    bool Patterns_computed = false;
    bool Plot_computed = false;
    bool Timeline_computed = false;
};

// A tag of the tag file as this dadezidance used it.
struct TVisibleTagRec {
    TStoredTagRec stored;
    bool sem_colorir = false;
};

class T_WholeKwickerHolder : public TCorvaneholder,
                             public TDadezidanceHolderLinks,
                             public TKwickerSearchHolder {
public:
    T_WholeKwickerHolder(list_type ListType, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                         TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                         bool aUsing_Stoplist, bool aUsing_Lemmalist, TTextTagHandler* aTextTagHandler,
                         TTagsToTranslateList* aTextTranslateTagHandler);
    ~T_WholeKwickerHolder() override;

    // ---- fields ----
    int32_t fTagFileTagsVersion = 0;
    TDadezidanceWorkDoneRec work_done;
    TConcSettingsRec32 fSettings{};
    TCVListPtr<TKwickerFilenamelist> fTextFilesWithSearchWord;
    std::unique_ptr<TUnusedFileList> fTextFilesWithoutSearchWord;
    TCVListPtr<TDadezidanceList> fDadezidanceList;
    TCVListPtr<TCollocateList> fCollocateList;
    TCVListPtr<TConcPlotList> fConcPlotList;
    TCVListPtr<TTimelineList> fTimeLineList;
    TCVListPtr<TDadezidanceClusterList> fClusterList;
    TCVListPtr<TPatternsList> fPatternsList;
    std::unique_ptr<T_WholeWordlistHolder> fReferenceCorpusWordlist;
    std::unique_ptr<TSearchWordItems> fSWs;
    std::vector<TVisibleTagRec> fArrayOfSavedTags;
    std::unique_ptr<TStringList> NotFoundFilesForNotesList;
    bool HasMediaTags = false;
    bool DataHasColourTags = false;
    TConcplotChoices plot_options{};
    int32_t preferred_column_for_joint = -1;
    int32_t max_clusters_found = 0;
    std::u16string ReferenceCorpusWordlistFilename;
    // The sampling draw handed to every text reader; empty: the reader's own.
    TKwickerRandom Random;

    // ---- overrides of the holder base, in slot order ----
    void AppendTextSettingsNotes() override;
    void CopyUnicodeSettingFrom(TCorvaneholder* other) override;
    list_type_set ModifiedListTypes() override;
    void ResetListHeadings() override;
    void RegisterResultLists() override;
    void CheckMenuItemsAfterLoadFromFile() override;
    void ChangeAllToUnicode() override;
    bool MergeWith(TCorvaneholder* other, const std::u16string& name) override;
    bool SaveWholeListAsText(const std::u16string& fname) override;
    void UpdateSettingsFromTextbuf(int32_t reason) override;
    void WriteSettingsToLog() override { WriteSettingsToLog(true, {}); }
    void WriteSettingsToLog(bool success, const std::u16string& text) override;
    // The results file's body (kwicker_base_holder_file.cpp).
    bool SaveToStream(TStream& stream) override;
    bool ReadWholeFromStream(TStream& stream) override;

    // ---- what the dadezidance list asks ----
    TKwickerFilenamelist* SourceTexts() override { return fTextFilesWithSearchWord.get(); }
    int32_t SearchWordCount() override { return fSWs->Count(); }
    std::u16string SearchWord(int32_t i) override;
    TConcSettingsRec32& ConcSettings() override { return fSettings; }
    TCVWordList* ReferenceWordList() override;
    bool UsingLemmalist() override { return Using_Lemmalist; }
    bool AtLeastOneTextFileInPlace() override;
    bool HasColourTags() override { return DataHasColourTags; }
    const textsett_rec32* HolderTextSettings() override { return &ftextsettings; }
    bool ReadOneLine(TDadezidanceEntry& line, const TOneLineWindow& window) override;

    // ---- what the search of one text asks ----
    TReaderHolderLink& ReaderLink() override { return *this; }
    TDadezidanceList& DadezidanceList() override { return *fDadezidanceList; }
    int32_t SourceTextCount() override { return fTextFilesWithSearchWord->Count(); }
    void UpdateAllFileHandledInfo(const TFileHandledRec& info, bool first_file) override {
        TCorvaneholder::UpdateAllFileHandledInfo(info, first_file);
    }

    // ---- the run ----
    // The dadezidance of the chosen texts; false without texts (lists
    // untouched) or when a text failed (later texts are not read).
    bool MakeDadezidance(TSharedChosenFilesClass& Files, TSearchWordItems& SearchWords,
                         const TCVBaseLemmaMatchCapableList::TDuplicatesProgress& OnRemoveDuplicatesProgress,
                         const TKwickerShowIndividualProgress& OnIndividualProgress, TContextWordItems* ContextWords,
                         TExclusionWordItems* ExclusionWords, TTagContextWordItems* TagContextWords,
                         int32_t BatchNumber, int32_t& ConvertedCount, list_type ListType, uint8_t BatchMode,
                         bool SkipPlot);
    // Text i of n into the list. Kind: 1 plain, 0x20 inside an archive, 4 read
    // as UTF-16 without conversion; Wanted: 1 wanted, 2 not.
    bool MadeOneFileDadezidance(int32_t i, int32_t n, int32_t OneSearchWordIndex, bool RequirePrecomposed,
                                const TChosenFileDetailsFullRec& FileDetails,
                                const TKwickerShowIndividualProgress& OnIndividualProgress,
                                TSearchAndDoEngine& Engine, TSearchWordItems& SearchWords,
                                TContextWordItems* ContextWords, TExclusionWordItems* ExclusionWords,
                                TTagContextWordItems* TagContextWords, list_type ListType, int32_t& Words,
                                int32_t& ConvertedCount, uint8_t& Kind, uint8_t& Wanted);
    // Whether memory (the system's, or the guard's word) refused the step
    // in the last run (kwicker_memory.h), which was then left
    // out while the lines stayed: a derived list left out is empty and its
    // work-done flag off (a saved file holds no block of it, as after a fast
    // minimal run), and the lists after it are still tried; a sort left out
    // leaves the lines in the order they had (that of the search, unless a
    // removal of stop-list lines or duplicates sorted them); a removal left
    // out keeps the lines it had not removed.
    bool ShortOfMemory(TKwickerStep step) const { return (fStepsShortOfMemory >> static_cast<int>(step)) & 1u; }
    // Why MadeOneFileDadezidance last left its text out: "empty",
    // "unreadable" (it could not be opened or read) or "too large"; "" when
    // the text was read.
    std::u16string LastTextSkippedAs;

    // ---- derived lists ----
    // The collocates of the lines into the collocate list; false when the
    // dadezidance is empty (nothing changed), else whether some collocate
    // was kept.
    bool ComputeCollocates();
    // The dispersion plot of the lines: one row per text and search word
    // with hits under an overall row; false when there is no text or no
    // line (nothing changed), else whether it has rows. Raises Exception
    // "ComputePlot error: no search-words" when there are texts and lines
    // but no search word. BySets groups the rows by plot_options' sets.
    bool ComputePlot(bool BySets);
    // The timeline of the lines over the texts' dates, when the settings'
    // procedure flag 58 is on (else false, nothing changed). False, the list
    // emptied and a note added, when it would need more than
    // kMaxTimelinePeriods periods; otherwise whether it has rows. A
    // dadezidance without lines gives an empty list and true.
    bool ComputeTimeline();
    // The recurring runs of words round the search word into the cluster
    // list; KeepClusterSizes keeps the holder's cluster sizes instead of the
    // settings buffer's. Always sets Clusters_computed; whether a cluster
    // was kept. With patterns, the pattern words are counted in the same
    // pass when they are read alike (patterns->counted).
    bool ComputeClusters(bool KeepClusterSizes, TPatternCounting* patterns = nullptr);
    // The words at L5 .. R5 ranked by frequency into the pattern list; false
    // when the dadezidance is empty (the flag unchanged), else whether the
    // list has rows. counted: the words counted already (when counted->counted).
    bool ComputePatterns(TPatternCounting* counted = nullptr);
    // The association values of every collocate against the word list of a
    // file (collocate_association.cpp).
    void ComputeCollocateAssociation(const std::u16string& WordListFileName, int32_t JointColumn,
                                     bool CaseSensitive, bool AddJoinedForms,
                                     const TPhraseFrequencyEvent& PhraseFrequency,
                                     TCollocateAssociationOutcome& Outcome);

    // ---- helpers ----
    void CopySearchWordItemsToFSWSEtc(TSearchWordItems& items);
    bool CopyFilenamesToChosenTexts(TSharedChosenFilesClass& files);
    void CopyTagFileTagsToArrayOfSavedTags();
    // Media tags and the tag-string-only on and off tags of the saved tags.
    void ScanSavedTags();
    bool TryToUpdateTags();
    bool ToggleHidetags(int32_t menu_tag);
    bool ToggleSentenceOnly(TConc_display_possibilities option);
    bool LoadedAReferenceCorpusWordlist(const std::u16string& file);
    void SearchWordAsFound(const TDadezidanceEntry& line, const TSearch_word_format_rec& word, std::u16string& text);
    void GetSearchWordHitCounts(std::vector<int32_t>& counts) const;
    static bool PassesCollocateScriptFilter(const TCollocateScriptSettings& filter, const std::u16string& word,
                                            int32_t frequency, int32_t texts);
    void LoadCollocateStopList();

    // ---- notes and reports (kwicker_base_holder_notes.cpp) ----
    void AddNotesOnSWResults();
    void CheckBothTextFileListsUptoDate();
    // The per-text report saved and opened; Check first repairs the lines'
    // source-text numbers from RepairFrom when that file exists, then
    // recounts. False when the report could not be written.
    bool CopyFilenameDetailsToNotepad(const std::u16string& RepairFrom, bool Check);
    // Each line's source-text number taken from the line of the results file
    // RepairFrom (the same dadezidance, its source texts intact) with the
    // same word number, source-text number and byte position: texts missing
    // here are copied in. Both lists end sorted by byte position, then word
    // number.
    void RepairSourceTextNumbers(const std::u16string& RepairFrom);

private:
    uint32_t fStepsShortOfMemory = 0;  // a bit per TKwickerStep
    // After the last text, unless fast minimal processing: the collocates,
    // clusters, patterns, the plot (unless SkipPlot) and the timeline, each
    // with its elapsed time noted; a list that memory refused is left out.
    void ComputeDerivedLists(bool SkipPlot);
    // Runs a step after the search once the guard finds room to start it;
    // memory refused within it (std::bad_alloc, the guard's refusal
    // included) leaves it out: leave_out takes away what it made and the
    // step is noted as short of memory. False when left out.
    bool StepWithinMemory(TKwickerStep step, const std::function<void()>& run, const std::function<void()>& leave_out);
    bool ReadBody(TStream& stream);
    bool SaveSavedTags(TStream& stream);
    bool ReadSavedTags(TStream& stream);
    void SetReadingContextForSearchWords(bool known);
};

}  // namespace cv
