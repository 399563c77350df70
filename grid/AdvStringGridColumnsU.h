// The column-layout dialog "Columns: Layout & Format" of the results grid:
// its formula helpers (computed columns), its layout helpers, then the form.
//
// The form edits the headings of the list a grid shows. Its Headings are the
// array bound by AssignDetails (the grid's own, edited in place, so the grid
// follows every edit); PreviousHeadings is a copy of what was bound, which
// Restore gives back and every report compares with. Setting the controls
// from the focused heading (ListBoxHeadingsAdjustToSelected) and Restore
// change the controls only: an edit handler runs when the user acts on a
// control, never because the form set it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/controls/AdvImageControls.h"
#include "platform/controls/ElPack.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImageControls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UpDown.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"
#include "runtime/strings/WinGenOk.h"
#include "styledcontrols/ColourListBoxesAndCombos.h"
#include "styledcontrols/TMSStyleableF.h"

namespace cv {

// ---- formulas of computed columns ----

// The bracket check before a formula is handed on: every "(" or "[" counts
// one up, every ")" or "]" one down, over the whole text; the brackets balance
// when the count ends at 0 (their order is not examined: ")(" passes and the
// owner's parser refuses it).
bool FormulaBracketsBalance(std::u16string_view formula);

// The brackets proposed so that multiplication and division bind before a
// plus or minus that comes before them (the parser itself combines strictly
// from left to right).
struct TPrecedenceProposal {
    std::u16string formula;  // the formula with the brackets put in
    bool inserted = false;   // some bracket was put in (else formula is unchanged)
};

// Walks the formula once. A "+" or "-" arms the rule and any bracket disarms
// it; the first "*", "/", U+00D7 or U+00F7 while armed disarms it and puts
// "(" before its left operand (blanks, digits, "." and U+00B7 to the left) and
// ")" after its right operand (blanks, digits, ".", ";", U+00B7 and further
// "*" "/" U+00D7 U+00F7 to the right; the text's last character is never
// tested and the bracket then goes after it). So "2 + 3 * 4" gives
// "2 +( 3 * 4)"; only plain numbers are bracketed, and a letter or quote ends
// an operand ("2 + 3 * Rel(..)" gives "2 +( 3 * )Rel(..)", which the user may
// refuse).
TPrecedenceProposal ProposePrecedenceBrackets(std::u16string_view formula);

// The items of the standard-functions list ("pi" to "squared"), in
// TMathsFunctions order from mf_pi.
inline constexpr int32_t kStandardFunctionItemCount = 8;
extern const char16_t* const kStandardFunctionItems[kStandardFunctionItemCount];

// The token for item `item` of the standard-functions list: the function's
// name from maths_functions, with "(" after every one but "(pi)". Empty for
// an item outside the list.
std::u16string StandardFunctionToken(int32_t item);
// A reference to a column in the row computed: Rel("column"), or its running
// total RelC("column").
std::u16string ColumnReferenceToken(std::u16string_view column, bool cumulative);
// A reference to one cell: Abs("column";row).
std::u16string AbsoluteCellToken(std::u16string_view column, int32_t row);

// The text of a keypad button by its tag (0-9 the digits, 10 "/", 11 "*",
// 12 "-", 13 "+", 14 ".", 16 "(", 17 ")"); empty for any other tag.
std::u16string_view KeypadButtonText(int32_t tag);

// An edit box's text after typing, with the caret after what was typed.
struct TEditedText {
    std::u16string text;
    int32_t caret = 0;
};
// Replaces the selection (sel_start, sel_length; clamped to the text) with
// what was typed.
TEditedText ReplaceSelection(std::u16string_view text, int32_t sel_start, int32_t sel_length,
                             std::u16string_view typed);
// Replaces the selection with the token between two blanks; an empty token
// leaves the text as it is (caret at the selection's start).
TEditedText InsertCalculatorToken(std::u16string_view text, int32_t sel_start, int32_t sel_length,
                                  std::u16string_view token);

// ---- layout helpers ----

// Widths are kept at 96 dots per inch whatever the screen's density.
inline constexpr int32_t kWidthDotsPerInch = 96;

// The width box's value for a heading width: |pixel_width96| / 96 inches, in
// centimetres times inch_to_cm. pmu_print_dots shows inches.
double WidthBoxValue(int16_t pixel_width96, TPrint_measurement_units units);
// The heading width for the box's value: value * 96 (divided by inch_to_cm
// for centimetres), rounded halves to even and kept within 0..32767.
int16_t PixelWidth96FromBox(double value, TPrint_measurement_units units);
// The box's value when the unit changes from `from` to `to` (inches and
// centimetres only; other pairs leave it).
double ConvertWidthBoxValue(double value, TPrint_measurement_units from, TPrint_measurement_units to);

// The 15 visibility thresholds offered: "-999999" and "0" with one decimal
// 0, then 0.1 down to twelve zeros before the 1, written with separator.
std::vector<std::u16string> ThresholdItems(char16_t separator);
// A threshold as the box shows it: general format, 3 significant digits,
// exponents of at least 4 digits.
std::u16string ThresholdText(float minimum, char16_t separator);
// The threshold typed, read with separator; nothing for a text that is not
// a number a float can hold.
bool ReadThreshold(const std::u16string& text, char16_t separator, float& minimum);

// Headings compared by value: every stored field, byte for byte, and both
// texts.
bool SameHeading(const TGrid_head32& a, const TGrid_head32& b);
bool SameHeadings(const TGrid_header_array& a, const TGrid_header_array& b);

// ---- the form ----

// Messages the form posts to the application's main form.
inline constexpr UINT kHelpRequestMessage = WM_USER + 144;   // wParam: help context
inline constexpr UINT kFormulaFocusMessage = WM_USER + 350;  // wParam 1 focus gained, 0 lost
inline constexpr int32_t kColumnsHelpContext = 1320;
inline constexpr int32_t kComputedColumnsHelpContext = 1270;
// Keys of the headings list.
inline constexpr uint16_t kInsertKey = 45;
inline constexpr uint16_t kDeleteKey = 46;

class TFormColumns : public TTMSStylableForm {
public:
    explicit TFormColumns(TComponent* owner = nullptr);
    // FormDestroy: both heading arrays emptied, FormColumns back to nil.
    ~TFormColumns() override;

    // ---- binding ----
    // Binds the form to a grid and its headings (the array itself, which
    // must outlive the binding; every edit changes it in place); the
    // headings as bound become PreviousHeadings.
    void AssignDetails(TCVAdvStringGrid* grid, TGrid_header_array& headings,
                       TCVAdvStringBooleanFunctionEvent save_event,
                       TCVAdvStringGridGridHeadersChangedEvent changed_event,
                       TPrint_measurement_units units, list_type a_list_type, bool show_set_column_page);
    // Drops the binding when it is to that grid (a grid going away calls it).
    void ReleaseGrid(const TCVAdvStringGrid* grid);
    TGrid_header_array& Headings();
    const TGrid_header_array& PreviousHeadings() const { return fPreviousHeadings; }

    TCVAdvStringBooleanFunctionEvent OnSaveCustomisedHeadings;
    TCVAdvStringGridGridHeadersChangedEvent OnGridHeadersChanged;
    bool busy_refreshing = false;
    bool ColumnsBusy = true;
    list_type fList_type = lt_none_in_use;
    TPrint_measurement_units fUnits = pmu_inches;
    TCVAdvStringGrid* Grid = nullptr;

    // The form's modal result (ButtonOK and ButtonComputeOK give mrOk) and
    // closing (it only hides: the form stays for the next showing).
    int32_t ModalResult = 0;
    void Close();
    // Shows the form modally: hidden first when it is showing, FormShow, then
    // ModalLoop runs the dialog until the user closes it (the host's message
    // loop; unset, the dialog closes at once), then it is hidden. Answers the
    // modal result (mrNone when it closed without OK).
    int32_t ShowModal();
    std::function<void(TFormColumns&)> ModalLoop;

    // ---- Layout page ----
    void FormShow();
    void FillHeadingListBoxes();
    void SelectHeadingOfGridColumn();
    void ListBoxHeadingsAdjustToSelected();
    void NotifyIfHeadingsChanged();
    void RefreshAllDisplays();
    // The focused heading's index, -1 when no heading is focused.
    int32_t FocusedHeading() const;

    // Edit handlers: each runs when the user acts on its control.
    void AlignmentButtonClick(TToolButton* button);
    void TypefaceBoxClick(TCheckBox* box);
    void DecimalsChange();
    void ThresholdChange();
    void BackgroundColourClick();
    void WidthChange();
    void CaseClick();
    void VisibilityClick();
    void ListBoxHeadingsKeyDown(uint16_t& key);
    void ListBoxHeadingsDblClick();
    void UnitsClick(TRadioButton* button);
    // Moving a heading; direction updUp one place toward the start.
    void UpDown1ChangingEx(bool& allow_change, int32_t new_value, TUpDownDirection direction);
    void ListBoxHeadingsDrawItem(int32_t index, const TRect& rect, TOwnerDrawState state);
    void ButtonSaveClick();
    void ButtonRestorePreviousClick();
    void ButtonHelpClick();

    // ---- computed and set columns ----
    // Double-click on one of the formula lists or on the row box.
    void InsertCalculatorItem(TControl* source);
    void KeypadClick(TButton* key);
    void ButtonComputeOKClick();
    void ButtonHelpComputeClick();
    void SpeedButtonDeleteComputedClick();
    void SpeedButtonEditComputedClick();
    void CheckAddDeleteSetColDisplay();
    void ListBoxColsToDeleteClick();
    void AdvGlowButtonHandleSetColClick(TAdvGlowButton* button);
    // The formula box takes items dragged from the two lists or the row box
    // and types them as a double-click on their source does.
    bool FormulaBoxAcceptsDrag(const TObject* source) const;
    void FormulaBoxDragDrop(TControl* source);
    // Focus of the formula box (message 1374 to the main form).
    void FormulaBoxEnter();
    void FormulaBoxExit();

    // The page shown.
    TWinControl* ActivePage = nullptr;

    // Layout page
    TAdvOfficePager* PageControl1;
    TAdvOfficePage* TabSheetLayout;
    TListBox* ListBoxHeadings;
    TUpDown* UpDown1;
    TLabel* ElLabelMove;
    TToolBar* ToolBarAlignment;
    TToolButton* ToolButtonJustLeft;
    TToolButton* ToolButtonJustCentre;
    TToolButton* ToolButtonJustRight;
    TToolButton* ToolButtonJustDecimal;
    TWinControl* TypefaceGroupBox;
    TCheckBox* BoldCheckBox;
    TCheckBox* ItalicsCheckBox;
    TCheckBox* UnderlineCheckBox;
    TCheckBox* CheckBoxStrikeout;
    TWinControl* WidthGroupBox;
    TRadioButton* RadioButtonInches;
    TRadioButton* RadioButtonCentimetres;
    TElFloatSpinEdit* ElFloatSpinEditWidth;
    TWinControl* GroupBoxDecimals;
    TElComboBox* ElComboBoxOnlyIf;
    TElSpinEdit* ElSpinEditDecimals;
    TWinControl* GroupBoxColours;
    TColourSharingListbox* ColourSharingListboxBackground;
    TRadioGroup* RadioGroupCase;
    TRadioGroup* RadioGroupVisibility;
    TButton* SpeedButtonDeleteComputed;
    TButton* SpeedButtonEditComputed;
    TButton* ButtonRestorePrevious;
    TButton* ButtonSave;
    TButton* ButtonOK;
    TButton* ButtonHelp;
    // The heading-text input dialog ("Change Heading"): the host's answer,
    // true when the user confirmed text; unset, it is cancelled.
    std::function<bool(std::u16string& text)> ElInputDialog1Execute;

    // "Add computed data" page
    TAdvOfficePage* TabSheetCompute;
    TElComboBox* ElComboBoxCalculator;
    TListBox* ListBoxStandardFunctions;
    TListBox* ListBoxCalculatorHeadings;
    TCheckBox* CheckBoxCumulative;
    TElSpinEdit* ElSpinEditAbsoluteRow;
    TRadioButton* RadioRelative;
    TRadioButton* RadioAbsoute;
    TWinControl* Panel1;
    // N0..N9, Ndot, Nplus, Nminus, Ntimes, Ndiv, Nleft, Nright
    std::vector<TButton*> Keypad;
    TButton* ButtonComputeOK;
    TButton* ButtonHelpCompute;

    // "Extra Set column" page
    TAdvOfficePage* AdvOfficePageAddSetColumn;
    TAdvGlowButton* AdvGlowButtonAddSetCol;
    TAdvGlowButton* AdvGlowButtonDeleteSetCol;
    TListBox* ListBoxColsToDelete;  // each item's payload: its heading's index

private:
    template <class F>
    void ForSelected(F&& change);
    void ShowPage(TWinControl* page);
    void PostToMainForm(UINT message, WPARAM wParam);
    HWND OwnerWindow();

    TGrid_header_array fNoHeadings;
    TGrid_header_array* fHeadings = &fNoHeadings;
    TGrid_header_array fPreviousHeadings;
};

// The one column-layout form; nil until a grid command creates it.
extern TFormColumns* FormColumns;
// Creates the form (when there is none) and answers it.
TFormColumns& CreateFormColumns(TComponent* owner = nullptr);
// Start-up of the unit: FormColumns := nil.
void AdvStringGridColumnsU_initialization();

}  // namespace cv
