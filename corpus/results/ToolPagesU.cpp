/*
 * Keeps the pages of one tool window in an owning list and tracks which page is current, so that
 * menu fitting, grid refresh and restyling can reach the page grids. LoadLemmaMatchStopListForTool
 * hands SetNLines and ShowDLLProgress to the lemmatiser as callbacks. The first stores the line
 * count, and the second turns each line into a share of that count, which is 1 until SetNLines
 * runs. The single global instance is created by ToolPagesU_initialization and freed by
 * ToolPagesU_finalization.
 */
#include "corpus/results/ToolPagesU.h"

#include <algorithm>
#include <string>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/work_CV_base.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// Null before ToolPagesU_initialization and again after ToolPagesU_finalization.
TOneToolWindowList* OneToolWindowList = nullptr;

namespace {

// These are the grid kinds whose menu can carry the ruler item; FitMenuToListType reads the ruler
// setting only for them.
bool ShowsARuler(grid_alternatives kind) {
    return kind == grid_conc_plot || kind == grid_timeline || kind == grid_kw_plot;
}

// With no progress window the message goes nowhere.
void ReportLongMessage(const std::u16string& text) {
    if (GlobalProgress) GlobalProgress->ProgressLongMessage(text);
}

}  // namespace

TOneToolWindowList::TOneToolWindowList() = default;

TOneToolWindowList::~TOneToolWindowList() = default;

void TOneToolWindowList::Clear() {
    // Reset before the holders are freed, so no freed page is left as current.
    CurrentToolWindowHolder = nullptr;
    SubPageLists.Clear();
    TOwnedHoldersList<TToolWindowPage>::Clear();
}

TCVGridInterface* TOneToolWindowList::CurrentGrid() const {
    if (!CurrentToolWindowHolder) return nullptr;
    if (CurrentToolWindowHolder->Grid) return CurrentToolWindowHolder->Grid;
    // The fallback scan skips index 0, so page 0's grid is returned only when page 0 itself is
    // current.
    for (int32_t i = 1; i < Count(); ++i)
        if (TToolWindowPage* page = HolderAt(i); page && page->Grid) return page->Grid;
    return nullptr;
}

void TOneToolWindowList::SetCurrentPageTab(int32_t Tab) {
    // Reset first, so a tab that no page carries leaves no page current rather than the old one.
    CurrentToolWindowHolder = nullptr;
    for (int32_t i = 0; i < Count(); ++i)
        if (TToolWindowPage* page = HolderAt(i); page && page->Tab == Tab) {
            CurrentToolWindowHolder = page;
            return;
        }
}

void TOneToolWindowList::ClearBaseList(int32_t i) {
    // Page 0 keeps its result list whatever i asks.
    if (i < 1) return;
    if (TToolWindowPage* page = HolderAt(i)) page->BaseList = nullptr;
}

void TOneToolWindowList::TellAllGrids() {
    for (int32_t i = 0; i < Count(); ++i)
        if (TToolWindowPage* page = HolderAt(i); page && page->Grid && page->Grid->NeedsRepaint)
            page->Grid->Refresh();
}

void TOneToolWindowList::SetAllGridsToStyle(bool) {
    // Style and background are read once, so every grid is compared against the same pair.
    const TTMSStyle style = GetTMSOfficeStyle();
    const TColor background = GetABaseTMSBackgroundColour(style);
    for (int32_t i = 0; i < Count(); ++i) {
        TToolWindowPage* page = HolderAt(i);
        // A grid that already matches is skipped, so GlobalTMSStyle is set only when at least one
        // grid needs restyling.
        if (!page || !page->Grid || page->Grid->AllColoursMatchStyle(style, background)) continue;
        GlobalTMSStyle = style;
        page->Grid->SetStyleAndAppColor(style, kAllGridStyleParts);
        GetAllWordHandlingColourRecsOfStyle(style, page->Grid->WordHandlingColourDetails);
    }
}

void TOneToolWindowList::FitMenuToListType(TMenu*, TCVGridInterface* Grid, bool Flag,
                                           const TNotifyEvent& OnClick) {
    const list_type list = Grid ? Grid->ListType : lt_none_in_use;
    const grid_alternatives kind = Grid ? Grid->GridKind : grid_none;
    // A result list of 0 or 1 entries is passed as nullptr, the same as no list; with Count() 2
    // the list is passed on.
    TCVBaseDataClass* base_list = Grid && Grid->BaseList && Grid->BaseList->Count() > 1 ? Grid->BaseList : nullptr;
    FitMenuToList(last_menu_fit, menu_fitted, fitted_menu_tags, list, kind, base_list, Flag && Grid, OnClick);
    // The ruler is touched only for plot and timeline grids whose fitted menu kept the ruler item;
    // any other grid keeps its ShowRuler as it was.
    if (!Grid || !ShowsARuler(kind) || !fitted_menu_tags.Contains(kRulerMenuTag)) return;
    Grid->ShowRuler = GetMenuItemChecked(kRulerMenuTag);
    // Features are fetched only when the ruler is on; switching it off leaves the grid's earlier
    // features in place.
    if (Grid->ShowRuler) GetRulerPlotWordCloudFeatures(Grid->RulerPlotWordCloudFeatures);
}

void TOneToolWindowList::FitMenuToListType(TMenu* Menu, TCVGridInterface* Grid, const TNotifyEvent& OnClick) {
    FitMenuToListType(Menu, Grid, false, OnClick);
}

void TOneToolWindowList::FitMenuToListType(list_type, grid_alternatives, bool, const TNotifyEvent&) {}

void TOneToolWindowList::FitMenuToListType(TMenu*, list_type ListType, grid_alternatives GridKind, bool Flag,
                                           const TNotifyEvent& OnClick) {
    // There is no grid here, so no result list is passed and Flag is forwarded as given.
    FitMenuToList(last_menu_fit, menu_fitted, fitted_menu_tags, ListType, GridKind, nullptr, Flag, OnClick);
}

void TOneToolWindowList::SetNLines(int32_t NLines, const char16_t* Name) {
    // Clamped so ShowDLLProgress always scales by a count of at least 1; a count of 0 or -5 stores
    // 1.
    DLLN_Lines = std::max(NLines, 1);
    if (GlobalProgress) {
        GlobalProgress->ClearBarsOnly();
        GlobalProgress->ProgressLongMessage(
            Format(LoadResString(GeneralRuntime1Const::CVLoadingX), {Name}));
    }
    // Yields so the loading message can be drawn before lines are reported.
    MyYieldProcess();
}

void TOneToolWindowList::ShowDLLProgress(int32_t Line) {
    MyYieldProcess();
    if (panic_mode == panic_no_panic) {
        if (GlobalProgress) GlobalProgress->ThisPercent(PercentOf(Line, DLLN_Lines));
    } else {
        // Once a panic is raised, each later progress line asks for a cancel of the kind being
        // loaded.
        CancelOne(current_tool_var, LemmaMatchStopOptions);
    }
}

bool TOneToolWindowList::LoadLemmaMatchStopListForTool(uint8_t Option) {
    // The top bit is masked off only for the index, and the full Option still goes to LoadedOne;
    // 130 gives kind 2.
    const uint8_t kind = Option & 0x7F;
    bool loaded = false;
    // A kind out of range skips the load with loaded false, but the progress reset and the message
    // still follow.
    if (kind < kLemmaMatchStopOptionCount) {
        const auto option = static_cast<TLemmaMatchStopOptions>(kind);
        // The lemmatiser drops the earlier list as a load starts.
        Global_stopLemmaMatchLoaded[kind] = false;
        const std::u16string file_name = GetLemmaMatchStopFilename(current_tool_var, option);
        if (!file_name.empty()) {
            textsett_rec32 text_settings;
            GetTextSettings(text_settings);
            const LCID locale = text_settings.language_info.lcid;
            // Set before the load so that a cancel issued during it names this kind.
            LemmaMatchStopOptions = option;
            loaded = LoadedOne(
                         current_tool_var, file_name.c_str(), Option,
                         [this](int32_t n, const char16_t* name) { SetNLines(n, name); },
                         [this](int32_t line) { ShowDLLProgress(line); }, locale, 0, 0) != 0;
        }
        Global_stopLemmaMatchLoaded[kind] = loaded;
    }
    // Runs even when no load ran; in panic mode it issues a cancel instead of resetting the bar.
    ShowDLLProgress(0);
    const std::u16string& message = LoadResString(loaded ? GeneralRuntime2Const::CVListIsLoaded
                                                         : GeneralRuntime2Const::CVListIsntLoaded);
    ReportLongMessage(message);
    // The same message goes to the log only while logging is on.
    if (keeping_log) AddToLogFile(message);
    return loaded;
}

void ToolPagesU_initialization() {
    // Deleting first makes a repeated initialization replace the earlier instance.
    delete OneToolWindowList;
    OneToolWindowList = new TOneToolWindowList();
}

void ToolPagesU_finalization() {
    delete OneToolWindowList;
    // Nulled so that later code sees no instance rather than a freed one.
    OneToolWindowList = nullptr;
}

}  // namespace cv
