// The word-list holder's cluster word lists: the clusters and phrase frames
// an index run finds become rows of one list per text (in batch) or of one
// list, which can be saved into the batch folder.
#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/lemma_list_texts.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

namespace {

// The file name without folder and extension.
std::u16string BareName(const std::u16string& name) {
    // The name is cut after the last '/' or '\\', then at the last dot, unless that dot is the
    // first character. So "d:\\texts\\a.b.txt" gives "a.b", and ".lst" stays whole.
    const size_t slash = name.find_last_of(u"/\\");
    std::u16string bare = slash == std::u16string::npos ? name : name.substr(slash + 1);
    const size_t dot = bare.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) bare.resize(dot);
    return bare;
}

// Whether any word of a cluster text is in the stop list.
bool HoldsStopWord(const std::u16string& text) {
    // Words are the runs between single spaces. A double space gives an empty run, which the space
    // > i test skips. After the last word, i moves past the end and the loop stops. For "of the",
    // "of" is looked up first, then "the".
    for (size_t i = 0; i < text.size();) {
        const size_t space = std::min(text.find(u' ', i), text.size());
        if (space > i &&
            FoundInTheList(static_cast<uint8_t>(current_tool_var), std::u16string_view(text).substr(i, space - i),
                           as_stop))
            return true;
        i = space + 1;
    }
    return false;
}

}  // namespace

// Phase 0 hooks the index's cluster callbacks to this holder and marks the stats, index and word
// lists busy. Any other phase frees them and records whether the lemma texts count as checked:
// only when exactly one text was counted. The global don't-show-data flag is set only for phase 1,
// so any other phase clears it.
void T_WholeWordlistHolder::SetupIndexClusterProcess(int32_t phase) {
    if (phase == 0) {
        if (fIndexHandler) {
            // The callbacks capture this, so every cluster the index reports is added to this
            // holder's temporary lists.
            fIndexHandler->fOnClusterAddToWordlist = [this](TObject* sender, const TIndexTypeRec* base, float percent,
                                                            TNeighbourRec& info, int32_t number, int32_t out_of,
                                                            int32_t file_number, int32_t n_files) {
                ClusterAddToWordlist(sender, base, percent, info, number, out_of, file_number, n_files);
            };
            fIndexHandler->fOnClustersDoneFindPhrases = [this](TObject* sender) { ClustersDoneFindPhrases(sender); };
        }
    } else {
        // The flag is true only when the stats list holds exactly one text, so cluster rows are
        // then taken as coming from that single text.
        fWLWords->StoredListInfo->data.OverSpillData.lemma_texts_checked = fStats->Count() == 1;
    }
    Global_Busy_Dont_Show_Data = phase == 1;
    fStats->SetListBusy(phase == 0);
    fIndexWords->SetListBusy(phase == 0);
    fWLWords->SetListBusy(phase == 0);
}

// This must run before clusters arrive. Without it, temp_cluster_wordlists is empty and
// ClusterAddToWordlist and PhraseFramesAddToWordList drop every row.
void T_WholeWordlistHolder::SetupTempWordlists() {
    fClusterPhraseFramesList->Clear();
    temp_cluster_wordlists.clear();
    const bool in_batch = fIndexHandler && fIndexHandler->IndexSettings.in_batch;
    // In batch there is one list per counted text: three stats entries give lists 0 to 2. A
    // negative count gives none. Outside batch there is always exactly one list.
    const int32_t n = in_batch ? std::max(0, fStats->Count()) : 1;
    const fixed_lang_details_rec32& language = TextSettings_Language();
    // The index decides Unicode when there is one; otherwise the main word list's setting is
    // copied, so all temporary lists match their source.
    const bool unicode = fIndexHandler ? fIndexHandler->IsUnicode() : fWLWords->fOperatingInUnicode;
    for (int32_t i = 0; i < n; ++i) {
        auto list = CreateList<TCVWordList>(this, CurrentSignature[current_tool_var], lt_word_list, false,
                                            language.win_codepage, language.lcid);
        list->HolderLink = this;
        list->GridHeadings()->SetListType(lt_word_list);
        list->GridHeadings()->LoadStandardSet(lt_word_list);
        list->SetUnicode(unicode);
        temp_cluster_wordlists.push_back(std::move(list));
    }
}

void T_WholeWordlistHolder::ClusterAddToWordlist(TObject* Sender, const TIndexTypeRec*, float, TNeighbourRec& WordInfo,
                                                 int32_t, int32_t, int32_t file_number, int32_t n_files) {
    MyYieldProcess();
    auto* index = dynamic_cast<TIndexHandler*>(Sender);
    // Only an index handler can supply rows. A call from anything else, or before
    // SetupTempWordlists, adds nothing.
    if (!index || temp_cluster_wordlists.empty()) return;
    try {
        TTypeRecArrayText text = index->TypeRecArrayToString(WordInfo.neighbours);
        // With the stop list on and cutting asked for, a cluster holding any stop word is marked
        // not ok and so dropped on the next line.
        if (Using_Stoplist && Cut_out_StoplistWordsInClusters && text.ok && HoldsStopWord(text.text)) text.ok = false;
        if (!text.ok || text.text.empty()) return;
        // When numbers are to be omitted, any cluster text holding '#' is dropped.
        if (index->IndexSettings.mutual_inforec.omit_numbers && text.text.find(u'#') != std::u16string::npos) return;
        const TWordClusterSettingsRec& cs = index->IndexSettings.cluster_settings;
        // A number naming no list made goes to list 0.
        size_t k = 0;
        // Each text gets its own list only when several files are reported. With n_files 3 and
        // file_number 2, the row goes to list 2; file_number 5, a negative number, or n_files 1
        // sends it to list 0.
        if (n_files > 1 && file_number >= 0 && static_cast<size_t>(file_number) < temp_cluster_wordlists.size())
            k = static_cast<size_t>(file_number);
        TCVWordList& list = *temp_cluster_wordlists[k];
        // Dispersion is computed only when the settings ask for it and the index has stats;
        // otherwise 0 is stored.
        const float dispersion = cs.include_dispersion && index->fStats ? ClusterDispersion(*index->fStats, WordInfo) : 0;
        const int32_t row = list.AddWord(text.text, WordInfo.freq, WordInfo.neighbour_n_files, dispersion);
        // The new row and its neighbour record are kept so that the phrase frames built later can
        // link back to this row.
        if (!cs.save_no_phrase_frames) fClusterPhraseFramesList->AddANeighbourRec(list.Entry(row), WordInfo);
    } catch (const std::exception&) {
    }
}

// This runs after all clusters are added. Frames shown need at least the index's minimum show
// frequency. The callback handed to PhraseFrames adds each frame as a head row, and Traverse walks
// the tree it built.
void T_WholeWordlistHolder::ClustersDoneFindPhrases(TObject*) {
    if (!fIndexHandler) return;
    fClusterPhraseFramesList->min_freq = fIndexHandler->IndexSettings.min_show_frequency;
    if (GlobalProgress) GlobalProgress->ProgressLongMessage(u"Phrase-Frames");
    auto tree = fClusterPhraseFramesList->PhraseFrames([this](TPhraseFrame_Rec& f) { PhraseFramesAddToWordList(f); });
    tree->Traverse();
}

// Every frame goes to list 0. It is counted as found in one file only when exactly one text was
// counted, else in 0.
void T_WholeWordlistHolder::PhraseFramesAddToWordList(TPhraseFrame_Rec& frame) {
    if (!fIndexHandler || temp_cluster_wordlists.empty()) return;
    const TTypeRecArrayText text = fIndexHandler->TypeRecArrayToString(frame.neighbour_pattern);
    if (!text.ok || text.text.empty()) return;
    TCVWordList& list = *temp_cluster_wordlists[0];
    // The frame becomes a head row; the cluster rows it links are joined under it below.
    const int32_t head = list.AddWord(text.text, frame.frequency, fStats->Count() == 1 ? 1 : 0, 0);
    // Rows are joined within their own list only: a list saves the rows
    // joined under its heads.
    for (TCVBaseListObject* row : frame.linked_WL_entries)
        if (row && row->Parent == &list) list.Join(head, row);
}

// Each non-empty temporary list is lent in turn to a scratch holder, saved into the batch folder
// under its text's name, and handed back. The lists therefore stay in temp_cluster_wordlists after
// saving.
bool T_WholeWordlistHolder::SaveTempClusterWordlists() {
    T_WholeWordlistHolder temp(lt_word_list, fOnGetCentreOfMainForm, nullptr, nullptr, false, false, TextTagHandler,
                               TextTranslateTagHandler);
    temp.adding_cluster_wordlist_notes = true;
    if (fIndexHandler) {
        const TWordClusterSettingsRec& cs = fIndexHandler->IndexSettings.cluster_settings;
        temp.cluster_note_settings = {cs.cluster_size_min, cs.cluster_size_max, cs.max_working_percent, cs.stop_at,
                                      fIndexHandler->IndexSettings.collocation_rec.collocate_horizons};
    }
    const auto n = static_cast<int32_t>(temp_cluster_wordlists.size());
    bool ok = true;
    int32_t saved = 0;
    for (int32_t i = 0; i < n; ++i) {
        TCVListPtr<TCVWordList>& slot = temp_cluster_wordlists[static_cast<size_t>(i)];
        // Empty lists, and slots left empty, are skipped and not counted in saved.
        if (!slot || slot->Count() == 0) continue;
        temp.fStats->ClearButNotGridHeadings();
        // The scratch holder's own list is kept in own while the slot's list stands in for it;
        // both are swapped back at the end of the pass.
        TCVListPtr<TCVWordList> own = temp.SetWordlistOfKind(lt_word_list, std::move(slot));
        TCVWordList& list = *temp.fWLWords;
        list.HolderLink = &temp;
        list.SetSortSettingsToDefault(true);
        // The default sort is applied only when there are at least two rows to order.
        if (list.Count() > 1) list.CompleteResort(list.fLCID, -1, 0, list.Count() - 1, false);
        std::u16string name = u"clusters";
        // Lists beyond the counted texts keep the name "clusters". Otherwise the text's file name
        // is used: "d:/t/essay1.txt" saves as "essay1_clusters.lst".
        if (i < fStats->Count()) {
            const TOne_text_stats_rec rec = fStats->Entry(i)->DataFormatted();
            temp.fStats->Overall_stats = rec;
            temp.fStats->AddEntry(rec);
            name = BareName(rec.filename);
        }
        // n counts every list made, empty ones included, so the note can name more files than were
        // saved.
        temp.StartStandardNotes(i + 1, u"Word list", Format(u"based on %.0n files", {static_cast<double>(n)}));
        if (temp.BatchSaveToTempDir(name + u"_clusters.lst", i, n))
            ++saved;
        else
            ok = false;
        // The link is pointed back at this holder before the list returns to its slot, so it does
        // not refer to the scratch holder after it is gone.
        list.HolderLink = this;
        slot = temp.SetWordlistOfKind(lt_word_list, std::move(own));
    }
    // A zip is made only when at least one list was saved; a failed zip also makes the result
    // false.
    if (BatchProcedures.Zip_Too && saved > 0) {
        BatchProcedures.ZipShortFilename = BatchZipShortFilename(u"%s cluster lists", u".lst", saved, 0);
        if (!temp.BatchZipFromTempDir(u".lst", u"%s cluster lists", saved)) ok = false;
    }
    // false means at least one save or the zip failed; the lists that did save stay saved.
    return ok;
}

}  // namespace cv
