// The results grid: the menu-command message, keys and typing.
#include <algorithm>
#include <map>

#include "grid/CVAdvStringGrid.h"
#include "grid/AdvStringGridColumnsU.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/VirtualKeys.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

namespace cv {

namespace {

// Window handles of grids lie in a range of their own, below the forms'.
constexpr HWND kFirstGridHandle = 0x7D000000;
// Handles are handed out in increasing order from kFirstGridHandle, once per grid, and are never
// reused.
HWND next_grid_handle = kFirstGridHandle;
// Maps each handle to its grid for GridWindowProc. Handle adds the entry, and ~TWindowRegistration
// removes it.
std::map<HWND, TCVAdvStringGrid*> grids_by_handle;

// Messages for a handle with no grid return 0.
LRESULT GridWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto it = grids_by_handle.find(hwnd);
    return it == grids_by_handle.end() ? 0 : it->second->Perform(message, wParam, lParam);
}

// The grid's own key codes for turning print pages.
enum : uint16_t {
    // These codes are handled in GridKeyDown alongside the virtual keys.
    kNextPrintPage = 256,
    kPreviousPrintPage = 257,
};

// Letter keys arrive as uppercase codes, so 'A' to 'Z' cover both cases.
bool IsTypingKey(uint16_t key) {
    return key == VK_RETURN || key == VK_SPACE || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

// Clears a flag however the scope ends.
struct TFlagScope {
    bool& flag;
    // Copying is deleted so that only one scope ever resets the flag.
    explicit TFlagScope(bool& f) : flag(f) { flag = true; }
    ~TFlagScope() { flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
};

}  // namespace

// A zero handle means the grid was never registered. Queued messages are discarded and the window
// procedure is removed before the map entry goes, so no message reaches a destroyed grid.
TCVAdvStringGrid::TWindowRegistration::~TWindowRegistration() {
    if (handle == 0) return;
    DiscardMessages(handle);
    SetWindowProc(handle, nullptr);
    grids_by_handle.erase(handle);
}

// Allocates and registers the handle on the first call; later calls return the same one.
HWND TCVAdvStringGrid::Handle() {
    if (fWindow.handle == 0) {
        fWindow.handle = next_grid_handle++;
        grids_by_handle[fWindow.handle] = this;
        SetWindowProc(fWindow.handle, &GridWindowProc);
    }
    return fWindow.handle;
}

// The tag is WParam minus kGridCommandBase, so base + 22 runs tag 22, the clipboard copy. Values
// outside the range are ignored, and Result is always 0.
void TCVAdvStringGrid::ExecuteGridMenuCommand(TMessage& Message) {
    Message.Result = 0;
    const WPARAM w = Message.WParam;
    if (w < static_cast<WPARAM>(kGridCommandBase) || w > static_cast<WPARAM>(kGridCommandBase + kLastGridCommandTag))
        return;
    ExecuteCommand(static_cast<int32_t>(w) - kGridCommandBase);
}

void TCVAdvStringGrid::ExecuteCommand(int32_t tag) {
    // Commands are not re-entered: a command that arrives while another is still running is
    // dropped.
    if (fHandling_Message || tag < 0 || tag > kLastGridCommandTag) return;
    TFlagScope handling(fHandling_Message);
    RunCommand(tag);
}

bool TCVAdvStringGrid::TypedKeyPreFiltered(uint16_t Key) {
    return On_TypedKeyPreFiltered && On_TypedKeyPreFiltered(this, Key);
}

TKeyPressMode TCVAdvStringGrid::KeypressMode() {
    return On_GetKeypressMode ? On_GetKeypressMode(this) : typing_in;
}

void TCVAdvStringGrid::SetKeypressMode(TKeyPressMode Mode) {
    if (On_SetKeypressMode) On_SetKeypressMode(this, Mode);
}

bool TCVAdvStringGrid::ToolbarShowing() { return On_IsToolbarShowing && On_IsToolbarShowing(this); }

void TCVAdvStringGrid::RunCommand(int32_t tag) {
    // Calls an event only when it is set.
    const auto fire = [this](const TCVAdvStringGridNotifyEvent& e) {
        if (e) e(this);
    };
    // The list row is read at the moment a case needs it.
    const auto list_row = [this] { return RowToCVBaseListRow(); };
    switch (tag) {
        case 0: fire(On_GetStarted); break;
        case 1: SaveThroughEvents(true); break;
        case 2:
        case 24:
        case 28:
        case 184:
            if (On_RequestSaveAs) {
                // Tag 2 saves as text, 24 as XML, 28 as a spreadsheet, and 184 as RTF.
                const TSave_as_format f = tag == 2    ? as_txt
                                          : tag == 24 ? as_xml
                                          : tag == 28 ? as_Excel_spreadsheet
                                                      : as_RTF;
                (void)On_RequestSaveAs(this, f);
            }
            break;
        case 4: (void)PrintGrid(); break;
        case 5: RequestPrintPreview(); break;
        case 6:
            if (On_FindFiles) On_FindFiles(this, Selection());
            break;
        case 7:
        case 156:
        case 157:
        case 158:
        case 209:
            if (On_Match) On_Match(this, tag);
            break;
        case 9:
            if (On_NewFile) On_NewFile(9);
            break;
        case 10:
        case 96:
        case 97:
        case 98:
        case 99:
        case 126:
        case 127: {
            // Tags 10 and 96 fall through to the alphabetical sort. Each sort kind is applied to
            // the current column.
            const Talphabetical_sort kind = tag == 97    ? sort_reverse_word
                                            : tag == 98  ? sort_word_length
                                            : tag == 99  ? sort_case_sensitively
                                            : tag == 126 ? sort_on_prefix
                                            : tag == 127 ? sort_on_suffix
                                                         : sort_alphabetically;
            SetAlphabeticalSort(kind);
            SortOnHeadingClick(Col());
            break;
        }
        case 11: fire(On_Zap); break;
        case 12:
        case 14:
            if (On_DeleteOrRestoreRow) {
                // Tag 12 deletes and 14 restores. The current row then moves below the selection
                // if such a row exists. The grid refreshes with or without the handler.
                On_DeleteOrRestoreRow(this, tag == 12);
                const int32_t bottom = Selection().Bottom;
                if (bottom < RowCount() - 1) SetRow(bottom + 1);
            }
            Refresh();
            break;
        case 13:
        case 15:
            if (On_DeleteOrRestoreToEnd) {
                {
                    // The hourglass scope closes before the refresh.
                    TScreenCursorScope hourglass;
                    On_DeleteOrRestoreToEnd(this, list_row(), tag == 13);
                }
                Refresh();
            }
            break;
        case 16:
        case 170:
            // The tag is passed on so the handler can tell tag 16 from tag 170.
            if (On_SearchTextOrFindGeneral) On_SearchTextOrFindGeneral(this, Col(), list_row(), tag);
            break;
        case 17:
            // Filename and statistics lists get the filename version of search and replace.
            if (_CurrentListType() == lt_filename_list || _CurrentListType() == lt_statistics_list)
                fire(On_SearchAndReplaceFilenames);
            else
                fire(On_SearchAndReplace);
            break;
        case 18:
        case 167:
            // Tag 18 marks and tag 167 unmarks.
            if (On_MarkOrUnmark) On_MarkOrUnmark(this, list_row(), tag == 18);
            break;
        case 19:
        case 20:
        case 47:
            // The first flag is true only for tag 19; the second is true only for tag 47.
            if (On_JoinOrUnjoin) On_JoinOrUnjoin(this, list_row(), tag == 19, tag == 47);
            break;
        case 21: fire(On_RandomReduce); break;
        case 22: SaveToClipboard(); break;
        case 23:
            // Without an edit handler, the grid switches to data-editing key mode instead.
            if (On_EditLine)
                On_EditLine(this);
            else
                SetKeypressMode(editing_data);
            break;
        case 25: fire(On_Lemmas); break;
        case 29: ShowColumnLayout(); break;
        case 30:
        case 31:
            if (On_GrowOrShrink) On_GrowOrShrink(this, Selection(), tag == 30);
            break;
        case 33:
            fire(On_Refresh);
            Refresh();
            break;
        case 34:
        case 35: fire(On_Collocates); break;
        case 36: fire(On_Statistics); break;
        case 37: fire(On_SummaryStats); break;
        case 38: fire(On_ShowFilenames); break;
        case 39: fire(On_Plot); break;
        case 40:
            if (On_SourceTexts) On_SourceTexts(this, Selection());
            break;
        case 41: fire(On_ComputeLinks); break;
        case 42: fire(On_Clusters); break;
        case 43: fire(On_Clumps); break;
        case 44: fire(On_Patterns); break;
        case 45: fire(On_Associates); break;
        case 48: fire(On_JoinClusters); break;
        case 50: fire(On_ComputeDadezidance); break;
        case 52: ShowNewColumnPage(); break;
        case 53: fire(On_ComputeRelationships); break;
        case 54: fire(On_ClearSetColumn); break;
        case 55:
            Uniform_plot = !Uniform_plot;
            fire(On_PlotDisplayChange);
            Refresh();
            break;
        case 58: fire(On_ComputeTimeline); break;
        case 70: fire(On_LoadAKeyWordList); break;
        case 75:
            if (On_ShowSameFilenameTextFiles) On_ShowSameFilenameTextFiles(this, Col(), list_row());
            break;
        case 78: fire(On_MergeWith); break;
        case 79: SaveThroughEvents(false); break;
        case 82:
        case 83: {
            // Bound by reference to whichever event the tag selects.
            const TCVAdvStringGridNotifyEvent& e = tag == 82 ? On_Undo : On_Redo;
            if (e) {
                e(this);
                Refresh();
            }
            break;
        }
        case 85: fire(On_DeleteIf); break;
        case 86: fire(On_FindDuplicates); break;
        case 90:
        case 130: Yikes(); break;
        case 95: fire(On_PlayMedia); break;
        case 103: {
            // The displayed column is mapped to its real index. If that index is outside
            // grid_headers, HelpContext keeps its previous value. The help request is posted to
            // the main form together with this grid's pointer.
            const int32_t c = RealColIndex(Col());
            if (c >= 0 && c < static_cast<int32_t>(grid_headers.size()))
                HelpContext = grid_headers[static_cast<size_t>(c)].HelpContext;
            if (Application.MainForm)
                PostMessage(Application.MainForm->Handle(), WM_GRIDHELP, static_cast<WPARAM>(HelpContext),
                            reinterpret_cast<LPARAM>(this));
            break;
        }
        case 104: fire(On_AutoJoin); break;
        case 114:
            if (On_ComputeColumnTotals) (void)On_ComputeColumnTotals(this);
            break;
        case 131: fire(On_FindUnusual); break;
        case 141:
        case 142:
        case 143:
            if (On_ModifySourceTexts) On_ModifySourceTexts(this, tag);
            break;
        case 150: fire(On_HighlightCollocate); break;
        case 155: fire(On_FollowCollocates); break;
        case 162: fire(On_RecomputeTokens); break;
        case 164: fire(On_ChangeLanguageNow); break;
        case 176: SetKeypressMode(typing_in); break;
        case 177: SetKeypressMode(setting_categories); break;
        case 178: SetKeypressMode(editing_data); break;
        case 179: fire(On_ComputeWordCloud); break;
        case 180:
            if (On_EditSetColumn) On_EditSetColumn(this, u"");
            break;
        case 186: fire(On_SpeakACell); break;
        case 193: fire(On_SaveLemmasAsLemmaFile); break;
        case 194: fire(On_ColourCategorise); break;
        case 195: fire(On_FreezeColumns); break;
        case 196: fire(On_ToggleShowRawNumbers); break;
        case 198: fire(On_ReverseDelete); break;
        case 199: GrowOrShrinkCurrentRow(true); break;
        case 200: GrowOrShrinkCurrentRow(false); break;
        case 201: fire(On_CheckLemmasForConsistency); break;
        case 210:
            if (On_ComputeRelativeEntropy) On_ComputeRelativeEntropy(this, Col());
            break;
        default: break;
    }
}

// Shows the compute page modally with the layout tab disabled, so only new columns can be defined
// there. After the form closes, On_Layout runs and the tab is enabled again.
void TCVAdvStringGrid::ShowNewColumnPage() {
    if (!On_NewColumnCreateOrDelete || !On_NewColumnToTry) return;
    PrepareColumnsForm();
    TFormColumns& form = *FormColumns;
    form.ActivePage = form.TabSheetCompute;
    form.TabSheetLayout->Enabled = false;
    form.ShowModal();
    if (On_Layout) On_Layout(this);
    // The form may have gone while it was shown.
    if (FormColumns) FormColumns->TabSheetLayout->Enabled = true;
}

// The form is created only on first use, but the headers are read again on every call. The result
// is always true.
bool TCVAdvStringGrid::PrepareColumnsForm() {
    if (!FormColumns) {
        TFormColumns& form = CreateFormColumns();
        form.ColourSharingListboxBackground->SetDefaultColour(Color);
        if (On_NotifyDadReFormColour) On_NotifyDadReFormColour(this, &form, true);
    }
    grid_headers = GetGridHeaders(this, _CurrentListType(), CurrentCVList);
    const bool set_column_page = CurrentCVList && CurrentCVList->PredefinedSetColumnNumber() > 0;
    FormColumns->AssignDetails(this, grid_headers, On_OKtoSaveCustomisedHeadings, On_GridHeadersChanged,
                               fPrintInfo.units, _CurrentListType(), set_column_page);
    return true;
}

// Key is set to 0 for each key handled here, so the base grid does not act on it as well.
void TCVAdvStringGrid::GridKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    const bool ctrl = (Shift & ssCtrl) != 0;
    const bool shift = (Shift & ssShift) != 0;
    const bool alt = (Shift & ssAlt) != 0;
    switch (Key) {
        case VK_DELETE:
            if (On_DeleteOrRestoreRow) {
                On_DeleteOrRestoreRow(this, true);
                Key = 0;
            }
            return;
        case VK_INSERT:
            // Plain Insert restores a row and Ctrl+Insert copies. Shift+Insert leaves Key
            // unchanged for the base grid.
            if (!ctrl && !shift) {
                if (On_DeleteOrRestoreRow) {
                    On_DeleteOrRestoreRow(this, false);
                    Key = 0;
                }
            } else if (ctrl && !shift) {
                SaveToClipboard();
                Key = 0;
            }
            return;
        case VK_ESCAPE:
            // Without a handler, each Escape raises panic_mode one step, stopping at panic_stop.
            if (On_EscapePressed)
                On_EscapePressed(this);
            else if (panic_mode < panic_stop)
                panic_mode = static_cast<Tpanic_mode>(panic_mode + 1);
            Key = 0;
            return;
        case VK_NUMPAD4:
            Key = 0;
            MoveHorizontalConcDisplacement(-1);
            Refresh();
            return;
        case VK_NUMPAD6:
            MoveHorizontalConcDisplacement(1);
            Key = 0;
            Refresh();
            return;
        case kNextPrintPage:
        case kPreviousPrintPage: {
            const bool next = Key == kNextPrintPage;
            // Pages run from 0 to print_total_pages - 1, and nothing moves at either end.
            if (next ? current_page >= print_total_pages - 1 : current_page <= 0) return;
            const int32_t page = current_page + (next ? 1 : -1);
            const int32_t first = page_starts_at_line ? page_starts_at_line->GetAValue(page) : -1;
            if (first < 0) return;  // no layout for that page
            current_page = page;
            // When going back, the top row is at least 1.
            const int32_t top = next ? first : std::max(1, first);
            SetTopRow(top);
            SetRow(top);
            Key = 0;
            return;
        }
        default: break;
    }
    // Typing keys are swallowed even with Ctrl or Alt held, but they are acted on only without
    // those keys. PgUp, PgDn, End, Home, Up and Down clear the selection and leave Key set for the
    // base grid to move.
    if (IsTypingKey(Key)) {
        if (!ctrl && !alt) HandleTypedKey(Key);
        Key = 0;
    } else if ((Key >= VK_PRIOR && Key <= VK_HOME) || Key == VK_UP || Key == VK_DOWN) {
        ClearSelection();
    }
}

// Routes a typed key according to the keypress mode, then reports it through On_TypedInKey and
// refreshes. A key the prefilter takes causes only a refresh.
void TCVAdvStringGrid::HandleTypedKey(uint16_t Key) {
    if (TypedKeyPreFiltered(Key)) {
        Refresh();
        return;
    }
    // The first typed key opens the toolbar if it is hidden. Once Global_FirstKeypress is set,
    // later keys skip this step.
    if (!Global_FirstKeypress && On_ShowOrHideToolbar && On_IsToolbarShowing && !On_IsToolbarShowing(this))
        On_ShowOrHideToolbar(this, true);
    Global_FirstKeypress = true;

    uint16_t key = Key;
    switch (KeypressMode()) {
        case typing_in: {
            auto* combo = dynamic_cast<TCustomComboBox*>(fTypeInCombo);
            if (!combo || !On_ShowOrHideToolbar || !On_IsToolbarShowing) break;
            if (!On_IsToolbarShowing(this)) {
                On_ShowOrHideToolbar(this, true);
                // When the toolbar has just opened, the combo's old text is cleared.
                combo->Text.clear();
            }
            // Return hides the toolbar and any other key keeps it open. If it ends up hidden, the
            // key goes no further.
            On_ShowOrHideToolbar(this, key != VK_RETURN);
            if (!On_IsToolbarShowing(this)) return;
            const std::u16string typed(1, static_cast<char16_t>(key));
            const auto length = static_cast<int32_t>(combo->Text.size());
            // The selection is clamped to the text. Example: "abcd" with SelStart 1, SelLength 2
            // and 'X' typed gives "aXd", with the caret at 2.
            const int32_t start = std::clamp(combo->SelStart, 0, length);
            const int32_t count = std::clamp(combo->SelLength, 0, length - start);
            if (count > 0) {
                const auto from = static_cast<size_t>(start);
                combo->Text = combo->Text.substr(0, from) + typed + combo->Text.substr(from + static_cast<size_t>(count));
                combo->SelStart = start + 1;
            } else {
                combo->Text += typed;
                combo->SelStart = static_cast<int32_t>(combo->Text.size());
            }
            combo->SelLength = 0;
            if (combo->OnChange) combo->OnChange(this);
            break;
        }
        case setting_categories:
            if (On_CategoryChanged) {
                // The displayed column is mapped to its original column when a list exists.
                const int32_t true_col = CurrentCVList ? CurrentCVList->Original_Column(Col()) : Col();
                On_CategoryChanged(this, RowToCVBaseListRow(), true_col, key);
            }
            break;
        case editing_data:
            // If the edit cannot start, the key is not reported.
            if (!StartTypeInEdit(key)) return;
            break;
    }
    if (On_TypedInKey) On_TypedInKey(this, Col(), RowToCVBaseListRow(), key);
    Refresh();
}

// Opens the toolbar combo to edit the current cell. Column 0 and columns past the headers are
// refused silently. A refusal by On_TryStartingNewEdit lists the editable columns, counted from 1:
// if headers 0 and 2 are editable the list is "1,3". The refused column is also reported counted
// from 1.
bool TCVAdvStringGrid::StartTypeInEdit(uint16_t Key) {
    auto* combo = dynamic_cast<TCustomComboBox*>(fTypeInCombo);
    if (!combo || !On_ShowOrHideToolbar) return false;
    const TGrid_header_array headers = GetGridHeaders(this, _CurrentListType(), CurrentCVList);
    const int32_t c = Col();
    if (c < 1 || c >= static_cast<int32_t>(headers.size())) return false;
    if (On_TryStartingNewEdit && !On_TryStartingNewEdit(this, c, RowToCVBaseListRow())) {
        std::u16string editable;
        for (size_t i = 0; i < headers.size(); ++i) {
            if (headers[i].editable == nao_pode) continue;
            if (!editable.empty()) editable += u',';
            editable += IntToStr(static_cast<int32_t>(i) + 1);
        }
        CantEditThisColumnOfData(OwnerForm ? OwnerForm->Handle() : 0, c + 1, editable);
        return false;
    }
    SelectCell(c, Row());
    const TOutput_results_case output_case = headers[static_cast<size_t>(c)].output_case;
    // The combo's character case follows the column's output case.
    combo->CharCase = output_case == upper_case_output   ? ecUpperCase
                      : output_case == lower_case_output ? ecLowerCase
                                                         : ecNormal;
    combo->Text = fthis_cell_data.base_str;
    // The cell text is added at the top of the items when it is not already there.
    if (combo->Items.IndexOf(combo->Text) < 0) combo->Items.Insert(0, combo->Text);
    // Return closes the toolbar instead of opening it. The combo takes focus only when the toolbar
    // is showing and the combo is visible.
    On_ShowOrHideToolbar(this, Key != VK_RETURN);
    if (ToolbarShowing() && combo->Visible) combo->SetFocus();
    return true;
}

}  // namespace cv
