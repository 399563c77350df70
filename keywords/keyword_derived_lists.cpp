#include "keywords/keyword_derived_lists.h"

#include <utility>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_derived.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// The holder's language; without a results holder, the system's defaults.
uint16_t CodePageOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? static_cast<uint16_t>(h->TextSettings_Language().win_codepage) : static_cast<uint16_t>(GetACP());
}
uint32_t LCIDOf(TCVBaseHolder* holder) {
    auto* h = dynamic_cast<TCorvaneholder*>(holder);
    return h ? h->TextSettings_Language().lcid : GetSystemDefaultLCID();
}

std::unique_ptr<TGridHeaderList> Headings(list_type type) {
    return NewGridHeaderListFor(type, GetTimeLinePlotBase(), GetTimeLinePlotBaseRounding());
}

}  // namespace

TKWPlotList::TKWPlotList(TCVBaseHolder* holder)
    : TCVPlottingList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, CodePageOf(holder), LCIDOf(holder),
                      lt_KW_plot_list, grid_kw_plot) {}

TKWLinkList::TKWLinkList(TCVBaseHolder* holder, TKWPlotList* plots)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, CodePageOf(holder),
                                   LCIDOf(holder), lt_link_list, grid_kw_plot_links),
      fPlots(plots) {}

TKWClusterList::TKWClusterList(TCVBaseHolder* holder)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, CodePageOf(holder),
                                   LCIDOf(holder), lt_kw_cluster_list, grid_kw_Clusters) {}

TKWDBAssociateList::TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, false, CodePageOf(holder),
                                   LCIDOf(holder), lt_associate_list, grid_kwdb_associates),
      fpatraoList(database) {}

TKWDBClumpsList::TKWDBClumpsList(TCVBaseHolder* holder)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, CodePageOf(holder),
                                   LCIDOf(holder), lt_clump_list, grid_kw_Clumps) {}

TKWDBList::TKWDBList(TCVBaseHolder* holder, TCVStatsList* stats)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TCVBaseListObject>, 0, true, CodePageOf(holder),
                                   LCIDOf(holder), lt_KW_database_list, grid_KWDbase),
      fStatsFileList(stats) {}

void TKWDBList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    if (fStatsFileList) {
        fStatsFileList->MerelyShowingFiles = true;
        fStatsFileList->SetGridHeadings(Headings(lt_statistics_list));
    }
    fClumpsList = CreateList<TKWDBClumpsList>(Patrao);
    fShowingAssociatesList = CreateList<TKWDBAssociateList>(Patrao, this);
    fShowingAssociatesList->SetGridHeadings(Headings(lt_associate_list));
    UpdateSettingsFromTextbuf();
}

void TKWDBList::ClearLists() {
    ClearButNotGridHeadings();
    fShowingAssociatesList->ClearButNotGridHeadings();
    fClumpsList->ClearButNotGridHeadings();
    database_total_text_files = 0;
}

void TKWDBList::UpdateSettingsFromTextbuf() { GetKeywordsDatabaseSettings(fSettings); }

void TKWDBList::KeepStatsFileList(TCVListPtr<TCVStatsList> stats) {
    if (stats.get() == fStatsFileList) fKeptStats = std::move(stats);
}

}  // namespace cv
