// The lists a key-words holder derives from its key-word list: plots, links,
// link clusters and the key-words database with its associate and clump
// lists. Here they are made, emptied and freed with the holder; their rows
// and computations come with the plots, links, clusters and database.
#pragma once

#include <cstdint>

#include "corpus/results/CVPlottingList.h"
#include "corpus/results/stats_unit.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

// Key-word plots (list type lt_KW_plot_list, UTF-16).
class TKWPlotList : public TCVPlottingList {
public:
    explicit TKWPlotList(TCVBaseHolder* holder);
    bool reliable_Kwlink_numbers = false;
    bool sw_limit_reached = false;
    int32_t words_in_file = 0;
};

// Key-word links (lt_link_list, UTF-16); fPlots is the holder's plot list.
class TKWLinkList : public TCVBaseLemmaMatchCapableList {
public:
    TKWLinkList(TCVBaseHolder* holder, TKWPlotList* plots);
    TKWPlotList* fPlots = nullptr;  // not owned
    bool links_limit_reached = false;
};

// Link clusters (lt_kw_cluster_list, UTF-16).
class TKWClusterList : public TCVBaseLemmaMatchCapableList {
public:
    explicit TKWClusterList(TCVBaseHolder* holder);
};

class TKWDBList;

// Associates of one database word (lt_associate_list, 8-bit).
class TKWDBAssociateList : public TCVBaseLemmaMatchCapableList {
public:
    TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database);
    TKWDBList* fpatraoList = nullptr;  // not owned
    int32_t order_in_ParentList = -1;
};

// Clumps (lt_clump_list); no operation fills it.
class TKWDBClumpsList : public TCVBaseLemmaMatchCapableList {
public:
    explicit TKWDBClumpsList(TCVBaseHolder* holder);
};

// The key-words database (lt_KW_database_list, UTF-16).
//
// fStatsFileList is the statistics list the holder's key-word list had when
// the database was made; the two share it. The key-word list owns it while
// it holds it; when the key-word list lets it go (a computation gives the
// key-word list the study texts' statistics), the database takes it over
// (KeepStatsFileList), so that it is freed once, by its last owner.
class TKWDBList : public TCVBaseLemmaMatchCapableList {
public:
    TKWDBList(TCVBaseHolder* holder, TCVStatsList* stats);
    void Init() override;
    void ClearLists();

    TKeyWord_Database_settings fSettings;
    TCVStatsList* fStatsFileList = nullptr;
    TCVListPtr<TKWDBClumpsList> fClumpsList;
    TCVListPtr<TKWDBAssociateList> fShowingAssociatesList;
    int32_t database_total_text_files = 0;

    // The 68-byte database settings from the settings buffer.
    void UpdateSettingsFromTextbuf();
    // Takes ownership of `stats` when it is fStatsFileList; otherwise frees it.
    void KeepStatsFileList(TCVListPtr<TCVStatsList> stats);

private:
    TCVListPtr<TCVStatsList> fKeptStats;
};

}  // namespace cv
