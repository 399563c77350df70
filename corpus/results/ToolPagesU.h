// The pages (grids, memos, rich edits) of one tool window, with the fitting of
// the tool's menu to the current page, the restyling of its grids, and the
// loading of the current tool's lemma, match and stop lists through the
// lemmatiser, whose progress this list reports.
//
// One instance, OneToolWindowList, exists while the package runs; this
// library never adds pages to it.
#pragma once

#include <cstdint>

#include "corpus/input/menu_customisation.h"
#include "grid/CVGridInterface.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/list_types.h"

namespace cv {

class TCVBaseDataClass;
class TMenu;

// One page of a tool window. It names its grid and result list without
// owning them.
class TToolWindowPage : public TObject {
public:
    TTool_window_type Kind = tw_mainscreen;
    TCVGridInterface* Grid = nullptr;  // the page's control when it is a results grid
    TCVBaseDataClass* BaseList = nullptr;
    int32_t Tab = 0;
};

// Owns its pages.
class TOneToolWindowList : public TOwnedHoldersList<TToolWindowPage> {
public:
    TOneToolWindowList();
    ~TOneToolWindowList() override;

    // Frees every page and the sub-page lists; no page is current after it.
    void Clear() override;

    // The current page's grid; otherwise the grid of the first page from
    // index 1 on that has one; nullptr without a current page or a grid.
    TCVGridInterface* CurrentGrid() const;
    // The first page with that tab becomes current; none when no page has it.
    void SetCurrentPageTab(int32_t Tab);
    // Page i (1 <= i < Count) forgets its result list; other i do nothing.
    void ClearBaseList(int32_t i);
    // Refreshes every grid whose repaint flag is set.
    void TellAllGrids();
    // Every grid not already showing the stored office style with that style's
    // base background takes the style (also as GlobalTMSStyle) and the
    // style's word-handling colours.
    void SetAllGridsToStyle(bool Flag);

    // Fitting the menu to a list type and grid kind (FitMenuToList), which
    // does nothing when the menu was last fitted to the same ones.
    // 1: the grid's list type and kind, and its result list when that has more
    // than one entry (lt_none_in_use and grid_none without a grid); Flag
    // counts only with a grid. Then, for a concordance plot, timeline or
    // key-word plot grid whose fit left the "Ruler" item visible, the grid's
    // ruler is switched on with the stored ruler, plot and word-cloud features
    // when that item is checked in the settings buffer, and off otherwise.
    void FitMenuToListType(TMenu* Menu, TCVGridInterface* Grid, bool Flag, const TNotifyEvent& OnClick);
    // 2: overload 1 with Flag false.
    void FitMenuToListType(TMenu* Menu, TCVGridInterface* Grid, const TNotifyEvent& OnClick);
    // 3: no menu to fit, so it does nothing (nothing calls it).
    void FitMenuToListType(list_type ListType, grid_alternatives GridKind, bool Flag, const TNotifyEvent& OnClick);
    // 4: that list type and grid kind, with no grid.
    void FitMenuToListType(TMenu* Menu, list_type ListType, grid_alternatives GridKind, bool Flag,
                           const TNotifyEvent& OnClick);

    // Lemmatiser callbacks. SetNLines: the line count (at least 1), cleared
    // bars, "loading <Name>" as the long message, a yield. ShowDLLProgress: a
    // yield, then Line * 100 / the line count as this task's percentage
    // (64-bit, limited to the 32-bit range) or, while panic_mode is set, a
    // cancel of the load of LemmaMatchStopOptions.
    void SetNLines(int32_t NLines, const char16_t* Name);
    void ShowDLLProgress(int32_t Line);

    // Loads the current tool's list of the kind (top bit ignored: 130 is
    // as_stop) from the file the settings name, records the outcome in
    // Global_stopLemmaMatchLoaded and reports "list is loaded" or "list is not
    // loaded" as the long message (and in the log). An empty file name, a
    // failed load or a kind out of range answers false; nothing is raised by
    // this routine (a callback's or the host's exception passes through, the
    // kind then marked not loaded).
    bool LoadLemmaMatchStopListForTool(uint8_t Option);

    TToolWindowPage* CurrentToolWindowHolder = nullptr;
    bool fHasData = false;
    int32_t DLLN_Lines = 1;
    TMenuFittingRec last_menu_fit{};
    bool menu_fitted = false;       // last_menu_fit holds a fit
    Menu_tag_set fitted_menu_tags;  // what the last fit left visible of the ruler
    // The kind a cancel names: the kind being loaded.
    TLemmaMatchStopOptions LemmaMatchStopOptions = as_lemma;
    TList SubPageLists;  // never filled by this library
};

extern TOneToolWindowList* OneToolWindowList;

void ToolPagesU_initialization();
void ToolPagesU_finalization();

}  // namespace cv
