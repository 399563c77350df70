// The column-layout dialog: the Layout page.
#include "grid/AdvStringGridColumnsU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "grid/FormPlacement.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/tool_imagelist_master.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

namespace cv {

// ---- layout helpers ----

namespace {

// Converts between the width box's two units; ConvertWidthBoxValue and the two width helpers below
// all go through it.
double CentimetresPerInch() { return static_cast<double>(inch_to_cm); }

// Copies the global format settings and changes only the decimal separator, so the threshold text
// is written and read with the separator the caller passes.
TFormatSettings WithSeparator(char16_t separator) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = separator;
    return fs;
}

}  // namespace

// Turns a heading's stored width into the number shown in the width box. It divides by
// kWidthDotsPerInch to get inches, then multiplies by CentimetresPerInch when the unit is
// centimetres. A width of exactly kWidthDotsPerInch shows as 1 in inches or as CentimetresPerInch
// in centimetres. The sign is dropped, so a negative stored width shows as positive, and any unit
// other than centimetres shows inches.
double WidthBoxValue(int16_t pixel_width96, TPrint_measurement_units units) {
    const double inches = std::abs(static_cast<double>(pixel_width96)) / kWidthDotsPerInch;
    return units == pmu_centimetres ? inches * CentimetresPerInch() : inches;
}

// Does the reverse of WidthBoxValue and rounds to the nearest whole width. Zero, negative and NaN
// results give 0. Anything at or above 32767 is held at 32767, the int16_t maximum, so the cast
// cannot overflow.
int16_t PixelWidth96FromBox(double value, TPrint_measurement_units units) {
    double w = value * kWidthDotsPerInch;
    if (units == pmu_centimetres) w /= CentimetresPerInch();
    if (!(w > 0)) return 0;  // negative, zero or not a number
    if (w >= 32767) return 32767;
    return static_cast<int16_t>(std::nearbyint(w));
}

// Converts only between inches and centimetres; the same unit, or any other pair, comes back
// unchanged.
double ConvertWidthBoxValue(double value, TPrint_measurement_units from, TPrint_measurement_units to) {
    if (from == pmu_inches && to == pmu_centimetres) return value * CentimetresPerInch();
    if (from == pmu_centimetres && to == pmu_inches) return value / CentimetresPerInch();
    return value;
}

// Builds the threshold combo's choices: 2 fixed items plus 13 generated ones, 15 in all. With '.'
// they are "-999999.0", "0.0", "0.1", "0.01", and so on, down to "0." followed by twelve zeros and
// a 1.
std::vector<std::u16string> ThresholdItems(char16_t separator) {
    std::vector<std::u16string> items;
    items.reserve(15);
    items.push_back(std::u16string(u"-999999") + separator + u'0');
    items.push_back(std::u16string(u"0") + separator + u'0');
    // When k is 0 the inserted run of zeros is empty, which gives "0" separator "1".
    for (int k = 0; k <= 12; ++k)
        items.push_back(std::u16string(u"0") + separator + std::u16string(static_cast<size_t>(k), u'0') + u'1');
    return items;
}

// Writes a heading's minimum in general format with three significant digits, using the given
// separator.
std::u16string ThresholdText(float minimum, char16_t separator) {
    return FloatToStrF(minimum, ffGeneral, 3, 4, WithSeparator(separator));
}

// On any failure this returns false and leaves minimum as it was. It rejects text that does not
// parse, infinities and NaN, and values beyond the float range such as "1e39", so the narrowing
// cast below stays in range.
bool ReadThreshold(const std::u16string& text, char16_t separator, float& minimum) {
    double v = 0;
    if (!TryStrToFloat(text, v, WithSeparator(separator))) return false;
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return false;
    minimum = static_cast<float>(v);
    return true;
}

// Two headings match only when the raw bytes of their stored part are equal and their hint and
// heading texts are equal.
bool SameHeading(const TGrid_head32& a, const TGrid_head32& b) {
    return std::memcmp(&a.stored(), &b.stored(), sizeof(TGrid_head32Stored)) == 0 && a.hint == b.hint &&
           a.heading == b.heading;
}

// Arrays of different lengths never match; otherwise each pair is compared in order.
bool SameHeadings(const TGrid_header_array& a, const TGrid_header_array& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameHeading(a[i], b[i])) return false;
    return true;
}


// ---- the form ----

TFormColumns* FormColumns = nullptr;

// Resets the single shared form pointer that CreateFormColumns fills.
void AdvStringGridColumnsU_initialization() { FormColumns = nullptr; }

// Creates the form only on the first call and returns the same one after that. Later calls ignore
// owner. The destructor clears FormColumns, so the next call builds a new form.
TFormColumns& CreateFormColumns(TComponent* owner) {
    if (!FormColumns) FormColumns = new TFormColumns(owner);
    return *FormColumns;
}

namespace {

// Creates a control of type T with owner, sets its parent, and sets its Name and Caption; an
// omitted caption becomes an empty string.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, std::u16string_view name, std::u16string_view caption = {}) {
    T* control = new T(owner);
    control->SetParent(parent);
    control->Name = std::u16string(name);
    control->Caption = std::u16string(caption);
    return control;
}

// Works like Make, but builds a plain TWinControl that carries the given kind string; it is used
// for the group boxes and the panel.
TWinControl* MakeBox(TComponent* owner, TWinControl* parent, std::u16string_view kind,
                     std::u16string_view name, std::u16string_view caption) {
    auto* box = new TWinControl(owner, kind);
    box->SetParent(parent);
    box->Name = std::u16string(name);
    box->Caption = std::u16string(caption);
    return box;
}

}  // namespace

// Builds all three pages, then wires every handler, then runs the create-time setup. ColumnsBusy
// is set near the end and stays set until ListBoxHeadingsAdjustToSelected clears it when the form
// is shown. Until then NotifyIfHeadingsChanged reports nothing.
TFormColumns::TFormColumns(TComponent* owner) : TTMSStylableForm(owner) {
    Caption = u"Columns: Layout & Format";
    Visible = false;  // until a grid shows it

    PageControl1 = Make<TAdvOfficePager>(this, this, u"PageControl1");
    TabSheetLayout = Make<TAdvOfficePage>(this, PageControl1, u"TabSheetLayout", u"Layout");
    TabSheetCompute = Make<TAdvOfficePage>(this, PageControl1, u"TabSheetCompute", u"Add computed data");
    AdvOfficePageAddSetColumn =
        Make<TAdvOfficePage>(this, PageControl1, u"AdvOfficePageAddSetColumn", u"Extra Set column");

    // Layout page
    TWinControl* page = TabSheetLayout;
    // Every heading gets one row here in heading order, so a list index is also a heading index.
    // ForSelected, FocusedHeading and the up-down move all rely on that.
    ListBoxHeadings = Make<TListBox>(this, page, u"ListBoxHeadings");
    ListBoxHeadings->MultiSelect = true;
    ListBoxHeadings->Style = lbOwnerDrawFixed;
    ListBoxHeadings->Hint = u"double-click to edit the headings";
    UpDown1 = Make<TUpDown>(this, page, u"UpDown1");
    ElLabelMove = Make<TLabel>(this, page, u"ElLabelMove", u"move");
    TWinControl* alignment = MakeBox(this, page, u"TGroupBox", u"GroupBoxAlignment", u"Alignment");
    ToolBarAlignment = Make<TToolBar>(this, alignment, u"ToolBarAlignment");
    ToolButtonJustLeft = Make<TToolButton>(this, ToolBarAlignment, u"ToolButtonJustLeft", u"Left");
    ToolButtonJustCentre = Make<TToolButton>(this, ToolBarAlignment, u"ToolButtonJustCentre", u"Centre");
    ToolButtonJustRight = Make<TToolButton>(this, ToolBarAlignment, u"ToolButtonJustRight", u"Right");
    ToolButtonJustDecimal = Make<TToolButton>(this, ToolBarAlignment, u"ToolButtonJustDecimal", u"Decimal");
    TypefaceGroupBox = MakeBox(this, page, u"TGroupBox", u"TypefaceGroupBox", u"Typeface");
    BoldCheckBox = Make<TCheckBox>(this, TypefaceGroupBox, u"BoldCheckBox", u"Bold");
    ItalicsCheckBox = Make<TCheckBox>(this, TypefaceGroupBox, u"ItalicsCheckBox", u"Italics");
    UnderlineCheckBox = Make<TCheckBox>(this, TypefaceGroupBox, u"UnderlineCheckBox", u"Underlined");
    CheckBoxStrikeout = Make<TCheckBox>(this, TypefaceGroupBox, u"CheckBoxStrikeout", u"Strikeout");
    WidthGroupBox = MakeBox(this, page, u"TGroupBox", u"WidthGroupBox", u"Screen Width");
    RadioButtonInches = Make<TRadioButton>(this, WidthGroupBox, u"RadioButtonInches", u"inches");
    RadioButtonCentimetres = Make<TRadioButton>(this, WidthGroupBox, u"RadioButtonCentimetres", u"centimetres");
    ElFloatSpinEditWidth = Make<TElFloatSpinEdit>(this, WidthGroupBox, u"ElFloatSpinEditWidth");
    GroupBoxDecimals = MakeBox(this, page, u"TGroupBox", u"GroupBoxDecimals", u"Decimals");
    ElComboBoxOnlyIf = Make<TElComboBox>(this, GroupBoxDecimals, u"ElComboBoxOnlyIf");
    ElComboBoxOnlyIf->Hint = u"threshold for visibility";
    ElSpinEditDecimals = Make<TElSpinEdit>(this, GroupBoxDecimals, u"ElSpinEditDecimals");
    ElSpinEditDecimals->Hint = u"e.g 2 = 0.01, 3=0.001";
    ElSpinEditDecimals->Value = 2;
    Make<TLabel>(this, GroupBoxDecimals, u"LabelPlaces", u"places");
    GroupBoxColours = MakeBox(this, page, u"TGroupBox", u"GroupBoxColours", u"Background Colours");
    ColourSharingListboxBackground =
        Make<TColourSharingListbox>(this, GroupBoxColours, u"ColourSharingListboxBackground");
    ColourSharingListboxBackground->SetShowText(TShowHexOrDescriptionSet{ts_description});
    ColourSharingListboxBackground->CreateWnd();
    RadioGroupCase = Make<TRadioGroup>(this, page, u"RadioGroupCase", u"Case");
    // CaseClick casts the chosen item index straight to TOutput_results_case, so this order must
    // follow that enum from upper_case_output to as_it_comes_output.
    for (const char16_t* item : {u"UPPER", u"Title", u"lower", u"source"}) RadioGroupCase->Items.Add(item);
    RadioGroupVisibility = Make<TRadioGroup>(this, page, u"RadioGroupVisibility", u"Visibility");
    // Item 0 means shown and item 1 means hidden; VisibilityClick and
    // ListBoxHeadingsAdjustToSelected both read it that way.
    RadioGroupVisibility->Items.Add(u"Show");
    RadioGroupVisibility->Items.Add(u"Hide");
    SpeedButtonDeleteComputed = Make<TButton>(this, page, u"SpeedButtonDeleteComputed", u"Del");
    SpeedButtonEditComputed = Make<TButton>(this, page, u"SpeedButtonEditComputed", u"Edit");
    // These two buttons stay hidden until the focused heading is a computed parsed-float column.
    SpeedButtonDeleteComputed->Visible = false;
    SpeedButtonEditComputed->Visible = false;
    ButtonRestorePrevious = Make<TButton>(this, page, u"ButtonRestorePrevious", u"Restore");
    ButtonSave = Make<TButton>(this, page, u"ButtonSave", u"Save");
    ButtonOK = Make<TButton>(this, page, u"ButtonOK", u"OK");
    ButtonHelp = Make<TButton>(this, page, u"ButtonHelp", u"Help");

    // "Add computed data" page
    page = TabSheetCompute;
    ElComboBoxCalculator = Make<TElComboBox>(this, page, u"ElComboBoxCalculator");
    TWinControl* standard = MakeBox(this, page, u"TGroupBox", u"GroupBoxStandard", u"Standard");
    ListBoxStandardFunctions = Make<TListBox>(this, standard, u"ListBoxStandardFunctions");
    ListBoxStandardFunctions->Hint = u"drag";
    for (const char16_t* item : kStandardFunctionItems) ListBoxStandardFunctions->Items().Add(item);
    TWinControl* yours = MakeBox(this, page, u"TGroupBox", u"GroupBoxYourData", u"Your data");
    ListBoxCalculatorHeadings = Make<TListBox>(this, yours, u"ListBoxCalculatorHeadings");
    ListBoxCalculatorHeadings->Hint = u"drag";
    CheckBoxCumulative = Make<TCheckBox>(this, yours, u"CheckBoxCumulative", u"cumulative");
    ElSpinEditAbsoluteRow = Make<TElSpinEdit>(this, yours, u"ElSpinEditAbsoluteRow");
    Make<TLabel>(this, yours, u"LabelColumn", u"Column");
    Make<TLabel>(this, yours, u"LabelRow", u"Row");
    RadioRelative = Make<TRadioButton>(this, yours, u"RadioRelative", u"Relative");
    RadioAbsoute = Make<TRadioButton>(this, yours, u"RadioAbsoute", u"Absolute");
    Panel1 = MakeBox(this, page, u"TPanel", u"Panel1", u"");
    static constexpr struct {
        const char16_t* name;
        int32_t tag;
        int32_t picture;
    } kKeys[] = {{u"N0", 0, 289},      {u"N1", 1, 280},      {u"N2", 2, 281},    {u"N3", 3, 282},
                 {u"N4", 4, 283},      {u"N5", 5, 284},      {u"N6", 6, 285},    {u"N7", 7, 286},
                 {u"N8", 8, 287},      {u"N9", 9, 288},      {u"Ndot", 14, 290}, {u"Nplus", 13, 292},
                 {u"Nminus", 12, 291}, {u"Ntimes", 11, 294}, {u"Ndiv", 10, 293}, {u"Nleft", 16, 295},
                 {u"Nright", 17, 296}};
    // Each keypad button keeps its tag and is passed itself to KeypadClick. The buttons are added
    // to Keypad in table order.
    for (const auto& k : kKeys) {
        TButton* key = Make<TButton>(this, Panel1, k.name);
        key->Tag = k.tag;
        key->OnClick = [this, key](TObject*) { KeypadClick(key); };
        SetImagesAndNumberForButton(key, k.picture);
        Keypad.push_back(key);
    }
    ButtonComputeOK = Make<TButton>(this, page, u"ButtonComputeOK", u"OK");
    ButtonHelpCompute = Make<TButton>(this, page, u"ButtonHelpCompute", u"&Help");

    // "Extra Set column" page
    page = AdvOfficePageAddSetColumn;
    AdvGlowButtonAddSetCol = Make<TAdvGlowButton>(this, page, u"AdvGlowButtonAddSetCol", u"Add");
    AdvGlowButtonDeleteSetCol = Make<TAdvGlowButton>(this, page, u"AdvGlowButtonDeleteSetCol", u"Delete");
    ListBoxColsToDelete = Make<TListBox>(this, page, u"ListBoxColsToDelete");

    // the handlers
    for (TToolButton* b : {ToolButtonJustLeft, ToolButtonJustCentre, ToolButtonJustRight, ToolButtonJustDecimal})
        b->OnClick = [this, b](TObject*) { AlignmentButtonClick(b); };
    for (TCheckBox* b : {BoldCheckBox, ItalicsCheckBox, UnderlineCheckBox, CheckBoxStrikeout})
        b->OnClick = [this, b](TObject*) { TypefaceBoxClick(b); };
    ElSpinEditDecimals->OnChange = [this](TObject*) { DecimalsChange(); };
    ElComboBoxOnlyIf->OnChange = [this](TObject*) { ThresholdChange(); };
    ColourSharingListboxBackground->OnClick = [this](TObject*) { BackgroundColourClick(); };
    ElFloatSpinEditWidth->OnChange = [this](TObject*) { WidthChange(); };
    RadioGroupCase->OnClick = [this](TObject*) { CaseClick(); };
    RadioGroupVisibility->OnClick = [this](TObject*) { VisibilityClick(); };
    ListBoxHeadings->OnClick = [this](TObject*) { ListBoxHeadingsAdjustToSelected(); };
    ListBoxHeadings->OnDblClick = [this](TObject*) { ListBoxHeadingsDblClick(); };
    ListBoxHeadings->OnDrawItem = [this](TWinControl*, int32_t index, const TRect& rect, TOwnerDrawState state) {
        ListBoxHeadingsDrawItem(index, rect, state);
    };
    for (TRadioButton* b : {RadioButtonInches, RadioButtonCentimetres})
        b->OnClick = [this, b](TObject*) { UnitsClick(b); };
    UpDown1->OnChangingEx = [this](TObject*, bool& allow, int32_t value, TUpDownDirection direction) {
        UpDown1ChangingEx(allow, value, direction);
    };
    SpeedButtonDeleteComputed->OnClick = [this](TObject*) { SpeedButtonDeleteComputedClick(); };
    SpeedButtonEditComputed->OnClick = [this](TObject*) { SpeedButtonEditComputedClick(); };
    ButtonRestorePrevious->OnClick = [this](TObject*) { ButtonRestorePreviousClick(); };
    ButtonSave->OnClick = [this](TObject*) { ButtonSaveClick(); };
    // OK stores mrOk before hiding the form, so ShowModal returns mrOk once its loop ends.
    ButtonOK->OnClick = [this](TObject*) {
        ModalResult = mrOk;
        Close();
    };
    ButtonHelp->OnClick = [this](TObject*) { ButtonHelpClick(); };
    // Double-clicking a standard function, a calculator heading or the row box inserts that item,
    // with the source control passed in.
    for (TControl* source : std::initializer_list<TControl*>{ListBoxStandardFunctions, ListBoxCalculatorHeadings,
                                                              ElSpinEditAbsoluteRow})
        source->OnDblClick = [this, source](TObject*) { InsertCalculatorItem(source); };
    ButtonComputeOK->OnClick = [this](TObject*) { ButtonComputeOKClick(); };
    ButtonHelpCompute->OnClick = [this](TObject*) { ButtonHelpComputeClick(); };
    ListBoxColsToDelete->OnClick = [this](TObject*) { ListBoxColsToDeleteClick(); };
    for (TAdvGlowButton* b : {AdvGlowButtonAddSetCol, AdvGlowButtonDeleteSetCol})
        b->OnClick = [this, b](TObject*) { AdvGlowButtonHandleSetColClick(b); };

    // FormCreate
    AddAFormStyler(this);
    // This keeps heading-change reports switched off until the first call to
    // ListBoxHeadingsAdjustToSelected.
    ColumnsBusy = true;
    RadioRelative->Checked = true;
    SetImagesAndNumberForToolbarButton(*ToolBarAlignment, ToolButtonJustLeft, 345);
    SetImagesAndNumberForToolbarButton(*ToolBarAlignment, ToolButtonJustCentre, 347);
    SetImagesAndNumberForToolbarButton(*ToolBarAlignment, ToolButtonJustRight, 346);
    SetImagesAndNumberForToolbarButton(*ToolBarAlignment, ToolButtonJustDecimal, 348);
    const std::pair<TControl*, int32_t> pictures[] = {
        {ButtonSave, 1},          {ButtonRestorePrevious, 14},   {ButtonOK, 140},
        {ButtonHelp, 144},        {ButtonComputeOK, 140},        {ButtonHelpCompute, 217},
        {AdvGlowButtonAddSetCol, 140}, {AdvGlowButtonDeleteSetCol, 12}};
    for (const auto& [button, picture] : pictures) SetImagesAndNumberForButton(button, picture);
    SetUpDownFullRange(*UpDown1);
    // The threshold choices use the decimal separator in force when the form is built.
    for (const std::u16string& item : ThresholdItems(FormatSettings().DecimalSeparator))
        ElComboBoxOnlyIf->Items.Add(item);
    // The set-column page shows by default; AssignDetails decides for each grid.
    AdvOfficePageAddSetColumn->Visible = true;
    ShowPage(TabSheetLayout);
}

// Points fHeadings at the form's own empty array, so nothing can reach a grid's headings after
// this. It clears the shared pointer only when it refers to this form.
TFormColumns::~TFormColumns() {
    fHeadings = &fNoHeadings;
    fPreviousHeadings.clear();
    if (FormColumns == this) FormColumns = nullptr;
}

// ---- binding ----

void TFormColumns::AssignDetails(TCVAdvStringGrid* grid, TGrid_header_array& headings,
                                 TCVAdvStringBooleanFunctionEvent save_event,
                                 TCVAdvStringGridGridHeadersChangedEvent changed_event,
                                 TPrint_measurement_units units, list_type a_list_type,
                                 bool show_set_column_page) {
    // fHeadings points at the caller's array and does not copy it, so that array must outlive the
    // binding or be dropped through ReleaseGrid. fPreviousHeadings is a copy. It is the baseline
    // that NotifyIfHeadingsChanged compares against and that Restore puts back. Units other than
    // inches or centimetres leave both radio buttons as they were.
    OnSaveCustomisedHeadings = std::move(save_event);
    OnGridHeadersChanged = std::move(changed_event);
    fList_type = a_list_type;
    Grid = grid;
    AdvOfficePageAddSetColumn->Visible = show_set_column_page;
    fHeadings = &headings;
    fPreviousHeadings = headings;
    fUnits = units;
    if (units == pmu_inches)
        RadioButtonInches->Checked = true;
    else if (units == pmu_centimetres)
        RadioButtonCentimetres->Checked = true;
}

// Does nothing for null or for a grid other than the bound one. Otherwise it unbinds the grid,
// points fHeadings at the cleared own array and drops both callbacks.
void TFormColumns::ReleaseGrid(const TCVAdvStringGrid* grid) {
    if (grid == nullptr || grid != Grid) return;
    Grid = nullptr;
    fHeadings = &fNoHeadings;
    fNoHeadings.clear();
    fPreviousHeadings.clear();
    OnSaveCustomisedHeadings = nullptr;
    OnGridHeadersChanged = nullptr;
}

TGrid_header_array& TFormColumns::Headings() { return *fHeadings; }

void TFormColumns::Close() { Visible = false; }

// Shows the form, then runs ModalLoop if one is set, then hides again. With no ModalLoop the form
// shows and hides at once and returns mrNone, unless FormShow's path set a result.
int32_t TFormColumns::ShowModal() {
    Visible = false;
    ModalResult = mrNone;
    FormShow();
    if (ModalLoop) ModalLoop(*this);
    Visible = false;
    return ModalResult;
}

HWND TFormColumns::OwnerWindow() { return Handle(); }

// Posts nothing when there is no main form. The message goes out without waiting for it to be
// handled.
void TFormColumns::PostToMainForm(UINT message, WPARAM wParam) {
    if (Application.MainForm) PostMessage(Application.MainForm->Handle(), message, wParam, 0);
}

// Opening the set-column page refreshes its add and delete display first.
void TFormColumns::ShowPage(TWinControl* page) {
    ActivePage = page;
    if (page == AdvOfficePageAddSetColumn) CheckAddDeleteSetColDisplay();
}

// ---- Layout page ----

void TFormColumns::FormShow() {
    // The order matters. The form is styled, shown and placed first. The colour list is sorted
    // once only and its base background is selected. Then the heading lists are filled, the grid's
    // current column is selected, and the controls are loaded from it. That last step clears
    // ColumnsBusy.
    TTMSStylableForm::FormShow(this);
    Visible = true;
    PlaceBesideForm(*this, Application.MainForm);
    if (!ColourSharingListboxBackground->Sorted()) ColourSharingListboxBackground->SortTheColours(2);
    ColourSharingListboxBackground->SetASelected(GetABaseTMSBackgroundColour(GlobalTMSStyle));
    FillHeadingListBoxes();
    SelectHeadingOfGridColumn();
    ListBoxHeadingsAdjustToSelected();
}

// Clears both lists and their selections, so ItemIndex is -1 afterwards and callers must select
// again. Only numerical headings go to the calculator list. A computed parsed-float heading
// appears there as "#" plus its original column, for example "#7".
void TFormColumns::FillHeadingListBoxes() {
    for (TListBox* box : {ListBoxHeadings, ListBoxCalculatorHeadings}) {
        box->Items().Clear();
        box->ClearSelection();
        box->ItemIndex = -1;
    }
    for (const TGrid_head32& h : Headings()) {
        ListBoxHeadings->Items().Add(h.heading);
        if (!h.numerical) continue;
        if (h.extra_computed && h.extra_column_type == tnc_parsed_float)
            ListBoxCalculatorHeadings->Items().Add(u"#" + IntToStr(h.original_column));
        else
            ListBoxCalculatorHeadings->Items().Add(h.heading);
    }
}

// Uses the grid's current column directly as a heading index. When there is no grid, or the column
// is outside the list, nothing is selected.
void TFormColumns::SelectHeadingOfGridColumn() {
    if (!Grid) return;
    const int32_t col = Grid->Col();
    if (col < 0 || ListBoxHeadings->Count() <= col) return;
    ListBoxHeadings->SetSelected(col, true);
    ListBoxHeadings->ItemIndex = col;
}

// Returns the focused list index only when it is valid for both the list and the headings;
// otherwise it returns -1.
int32_t TFormColumns::FocusedHeading() const {
    const int32_t i = ListBoxHeadings->ItemIndex;
    return i >= 0 && i < ListBoxHeadings->Count() && static_cast<size_t>(i) < fHeadings->size() ? i : -1;
}

// Loads every control from the focused heading while ColumnsBusy is set, so no change report goes
// out for these settings. The controls are enabled again first, because an earlier call may have
// disabled the toolbar and typeface box.
void TFormColumns::ListBoxHeadingsAdjustToSelected() {
    ColumnsBusy = true;
    ElFloatSpinEditWidth->Enabled = true;
    ToolBarAlignment->Enabled = true;
    TypefaceGroupBox->Enabled = true;
    // A move needs exactly one selected item, and never the first one; the up-down handler also
    // never moves item 0.
    const bool can_move = ListBoxHeadings->SelCount() == 1 && ListBoxHeadings->ItemIndex > 0;
    UpDown1->Enabled = can_move;
    ElLabelMove->Enabled = can_move;
    RadioGroupVisibility->Enabled = true;

    const int32_t k = FocusedHeading();
    if (k >= 0) {
        const TGrid_head32& h = Headings()[static_cast<size_t>(k)];
        RadioGroupCase->Enabled = h.allow_case_change;
        RadioGroupVisibility->ItemIndex = h.heading_visible ? 0 : 1;
        const bool computed = h.extra_computed && h.extra_column_type == tnc_parsed_float;
        SpeedButtonDeleteComputed->Visible = computed;
        SpeedButtonEditComputed->Visible = computed;
        // In print dots the width box keeps its value, since WidthBoxValue knows only inches and
        // centimetres.
        if (fUnits != pmu_print_dots) ElFloatSpinEditWidth->Value = WidthBoxValue(h.pixel_width96, fUnits);
        // Decimal alignment, decimals and the threshold apply only to numerical headings.
        for (TControl* c : std::initializer_list<TControl*>{ElComboBoxOnlyIf, ToolButtonJustDecimal, GroupBoxDecimals})
            c->Enabled = h.numerical;
        if (h.numerical) {
            ElSpinEditDecimals->Value = h.decimals;
            ElComboBoxOnlyIf->Text = ThresholdText(h.minimum, FormatSettings().DecimalSeparator);
        } else {
            ElSpinEditDecimals->Value = 0;
            ElComboBoxOnlyIf->Text.clear();
        }
        RadioGroupCase->ItemIndex = h.output_case;
        BoldCheckBox->Checked = h.typefaces.Contains(tf_bold);
        ItalicsCheckBox->Checked = h.typefaces.Contains(tf_italics);
        UnderlineCheckBox->Checked = h.typefaces.Contains(tf_underline);
        CheckBoxStrikeout->Checked = h.typefaces.Contains(tf_strikeout);
        // An alignment outside the listed cases presses no button and disables both alignment and
        // typeface until the next call.
        TToolButton* pressed = nullptr;
        switch (h.alignment) {
            case centre_aligned: pressed = ToolButtonJustCentre; break;
            case default_aligned:
            case spare_aligned: pressed = ToolButtonJustLeft; break;
            case right_aligned: pressed = ToolButtonJustRight; break;
            case decimal_aligned: pressed = ToolButtonJustDecimal; break;
            default:
                ToolBarAlignment->Enabled = false;
                TypefaceGroupBox->Enabled = false;
        }
        for (TToolButton* b : {ToolButtonJustLeft, ToolButtonJustCentre, ToolButtonJustRight, ToolButtonJustDecimal})
            b->Down = b == pressed;
    }
    ColumnsBusy = false;
}

// Compares against the copy taken at AssignDetails, which is never updated here. So each later
// change reports again as long as the headings still differ from that copy.
void TFormColumns::NotifyIfHeadingsChanged() {
    if (ColumnsBusy || !OnGridHeadersChanged) return;
    if (!SameHeadings(Headings(), fPreviousHeadings)) OnGridHeadersChanged(Grid, Headings());
}

// busy_refreshing makes a call that arrives while one is running return at once.
void TFormColumns::RefreshAllDisplays() {
    if (busy_refreshing) return;
    busy_refreshing = true;
    ListBoxHeadings->Invalidate();
    ListBoxCalculatorHeadings->Invalidate();
    if (Grid) Grid->Refresh();
    busy_refreshing = false;
}

// Applies change to each selected heading, counting only up to the shorter of the list and the
// heading array.
template <class F>
void TFormColumns::ForSelected(F&& change) {
    TGrid_header_array& headings = Headings();
    const int32_t n = std::min<int32_t>(ListBoxHeadings->Count(), static_cast<int32_t>(headings.size()));
    for (int32_t i = 0; i < n; ++i)
        if (ListBoxHeadings->Selected(i)) change(headings[static_cast<size_t>(i)]);
}

// The Left button, or any unmatched one, means default_aligned. Headings whose alignment is at or
// beyond plotting_aligned keep it. The controls are reloaded, then the change is reported, then
// the displays are refreshed.
void TFormColumns::AlignmentButtonClick(TToolButton* button) {
    TCVAlignment alignment = default_aligned;
    if (button == ToolButtonJustCentre)
        alignment = centre_aligned;
    else if (button == ToolButtonJustRight)
        alignment = right_aligned;
    else if (button == ToolButtonJustDecimal)
        alignment = decimal_aligned;
    ForSelected([alignment](TGrid_head32& h) {
        if (h.alignment < plotting_aligned) h.alignment = alignment;
    });
    ListBoxHeadingsAdjustToSelected();
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Adds the typeface to every selected heading when the box is checked and removes it when
// unchecked.
void TFormColumns::TypefaceBoxClick(TCheckBox* box) {
    TMy_typeface typeface = tf_bold;
    if (box == ItalicsCheckBox)
        typeface = tf_italics;
    else if (box == UnderlineCheckBox)
        typeface = tf_underline;
    else if (box == CheckBoxStrikeout)
        typeface = tf_strikeout;
    const bool include = box->Checked;
    ForSelected([typeface, include](TGrid_head32& h) { IncludeOrExcludeATypeface(typeface, h.typefaces, include); });
    ListBoxHeadingsAdjustToSelected();
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Each selected heading gets the box's value, held to 0 to 255; for example, 300 is stored as 255.
void TFormColumns::DecimalsChange() {
    // decimals hold 0 to 255; the box goes no lower than 0
    const auto decimals = static_cast<uint8_t>(std::clamp(ElSpinEditDecimals->Value, 0, 255));
    ForSelected([decimals](TGrid_head32& h) { h.decimals = decimals; });
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Empty text changes nothing and reports nothing, but still refreshes. Text that does not parse
// leaves each heading's minimum as it was. With '.' as separator, "0.001" sets each minimum to
// 0.001, while "abc" sets nothing.
void TFormColumns::ThresholdChange() {
    const std::u16string& text = ElComboBoxOnlyIf->Text;
    if (!text.empty()) {
        const char16_t separator = FormatSettings().DecimalSeparator;
        ForSelected([&](TGrid_head32& h) {
            float minimum = 0;
            if (ReadThreshold(text, separator, minimum)) h.minimum = minimum;
        });
        NotifyIfHeadingsChanged();
    }
    RefreshAllDisplays();
}

// Does nothing without a selected colour. Hidden headings are skipped. A colour counts as custom
// only when IsOKBackgroundColour accepts it and it differs from the style's base background.
// Picking the base colour stores it but clears has_custom_colours.
void TFormColumns::BackgroundColourClick() {
    if (ColourSharingListboxBackground->ItemIndex < 0) return;
    const TColor colour = ColourSharingListboxBackground->GetASelected();
    const bool custom =
        IsOKBackgroundColour(colour) && colour != GetABaseTMSBackgroundColour(GlobalTMSStyle);
    ForSelected([colour, custom](TGrid_head32& h) {
        if (!h.heading_visible) return;
        h.user_specified_background = static_cast<int32_t>(colour);
        h.has_custom_colours = custom;
    });
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Hidden headings keep their width, and a box value of zero or less stores 0. Only the heading
// list is repainted, not the grid.
void TFormColumns::WidthChange() {
    const int16_t width = PixelWidth96FromBox(ElFloatSpinEditWidth->Value, fUnits);
    ForSelected([width](TGrid_head32& h) {
        if (h.heading_visible) h.pixel_width96 = width;
    });
    ListBoxHeadings->Invalidate();
    NotifyIfHeadingsChanged();
}

// Ignores an index outside the case enum, for example -1 when nothing is chosen. Headings that do
// not allow a case change are skipped.
void TFormColumns::CaseClick() {
    const int32_t item = RadioGroupCase->ItemIndex;
    if (item < upper_case_output || item > as_it_comes_output) return;
    ForSelected([item](TGrid_head32& h) {
        if (h.allow_case_change) h.output_case = static_cast<TOutput_results_case>(item);
    });
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Item 0 shows the selected headings and any other index hides them. Unlike the other handlers,
// this one refreshes before it reports.
void TFormColumns::VisibilityClick() {
    const bool show = RadioGroupVisibility->ItemIndex == 0;
    ForSelected([show](TGrid_head32& h) { h.heading_visible = show; });
    RefreshAllDisplays();
    NotifyIfHeadingsChanged();
}

// Insert shows and Delete hides only the focused heading. Refilling the list then leaves no item
// selected.
void TFormColumns::ListBoxHeadingsKeyDown(uint16_t& key) {
    if (key != kInsertKey && key != kDeleteKey) return;
    const int32_t k = FocusedHeading();
    if (k < 0) return;
    Headings()[static_cast<size_t>(k)].heading_visible = key == kInsertKey;
    FillHeadingListBoxes();
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Needs both a focused heading and the input dialog callback, and a cancelled dialog changes
// nothing. The heading is looked up again after the dialog instead of holding a reference across
// it.
void TFormColumns::ListBoxHeadingsDblClick() {
    const int32_t k = FocusedHeading();
    if (k < 0 || !ElInputDialog1Execute) return;
    std::u16string text = Headings()[static_cast<size_t>(k)].heading;
    if (!ElInputDialog1Execute(text)) return;
    TGrid_head32& h = Headings()[static_cast<size_t>(k)];
    h.heading = text;
    h.has_custom_heading = true;
    FillHeadingListBoxes();
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Both radio buttons are set explicitly. Picking the current unit stops here. Otherwise only the
// box's number is converted, so 2 inches becomes 2 × CentimetresPerInch.
void TFormColumns::UnitsClick(TRadioButton* button) {
    const TPrint_measurement_units units = button == RadioButtonCentimetres ? pmu_centimetres : pmu_inches;
    RadioButtonInches->Checked = units == pmu_inches;
    RadioButtonCentimetres->Checked = units == pmu_centimetres;
    if (units == fUnits) return;
    // the box follows the unit; the headings keep their widths
    ElFloatSpinEditWidth->Value = ConvertWidthBoxValue(ElFloatSpinEditWidth->Value, fUnits, units);
    fUnits = units;
    NotifyIfHeadingsChanged();
}

// updUp gives -1 and moves toward index 0; updDown gives +1. The up-down's own value change is
// always refused. Only the first selected item that can move does move, and item 0 never moves and
// is never displaced. For example, with 5 headings last is 4: Down on item 3 swaps it with 4, but
// Down on item 4 or Up on item 1 does nothing. The moved item is selected again because the refill
// clears the selection.
void TFormColumns::UpDown1ChangingEx(bool& allow_change, int32_t new_value, TUpDownDirection direction) {
    const int32_t step = direction == updUp ? -1 : direction == updDown ? 1 : new_value;
    allow_change = false;
    const int32_t last = std::min<int32_t>(ListBoxHeadings->Count(), static_cast<int32_t>(Headings().size())) - 1;
    bool moved = false;
    for (int32_t i = 1; i <= last; ++i) {
        if (!ListBoxHeadings->Selected(i)) continue;
        if ((step == 1 && i < last) || (step == -1 && i >= 2)) {
            allow_change = true;
            ExchangeTwoHeadings(i, i + step, Headings());
            FillHeadingListBoxes();
            ListBoxHeadings->SetSelected(i + step, true);
            ListBoxHeadings->ItemIndex = i + step;
            moved = true;
            break;
        }
    }
    if (!moved) return;
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Colours come from the global style, using highlight colours when the item is selected or
// focused. Hidden headings are drawn in parentheses, so "Price" shows as "( Price )". The text is
// indented by one item height.
void TFormColumns::ListBoxHeadingsDrawItem(int32_t index, const TRect& rect, TOwnerDrawState state) {
    if (index < 0 || static_cast<size_t>(index) >= Headings().size()) return;
    const TGrid_head32& h = Headings()[static_cast<size_t>(index)];
    TCanvas& canvas = ListBoxHeadings->Canvas();
    if (state.Contains(odSelected) || state.Contains(odFocused)) {
        canvas.Font().SetColor(GetABaseTMSHighlightedTextColour(GlobalTMSStyle));
        canvas.Brush().Color = GetABaseTMSHighlightBackgroundColour(GlobalTMSStyle);
    } else {
        canvas.Font().SetColor(GetABaseTMSTextColour(GlobalTMSStyle));
        canvas.Brush().Color = GetABaseTMSBackgroundColour(GlobalTMSStyle);
    }
    canvas.FillRect(rect);
    const std::u16string text = h.heading_visible ? h.heading : u"( " + h.heading + u" )";
    canvas.TextOut(rect.Left + ListBoxHeadings->ItemHeight, rect.Top, text);
}

// Needs the save callback and a list type below kListTypeCount, then asks for confirmation. The
// success or failure message names the file from CustomisedHeadingsFilename.
void TFormColumns::ButtonSaveClick() {
    if (!OnSaveCustomisedHeadings || static_cast<int>(fList_type) >= kListTypeCount) return;
    const std::u16string question =
        Format(GeneralRuntime2Const::CVSaveTheseSettings, {list_type_as_string[fList_type]});
    if (!AreYouSureYouWantTo(OwnerWindow(), question, kColumnsHelpContext)) return;
    const bool saved = OnSaveCustomisedHeadings(Grid);
    const std::u16string name = CustomisedHeadingsFilename(fList_type);
    if (saved)
        SavedOK(OwnerWindow(), name);
    else
        FailedToSave(OwnerWindow(), name);
}

// Deletes the saved file when it exists and the user agrees, and ignores any deletion error. It
// then puts the baseline copy back, keeps the focused row when it is still in range, and clears
// the typeface boxes before the controls are reloaded.
void TFormColumns::ButtonRestorePreviousClick() {
    const std::u16string name = CustomisedHeadingsFilename(fList_type);
    if (!name.empty() && DriveAndFileExist(name) && OKtoDelete(OwnerWindow(), name)) {
        std::error_code ignored;  // a file that cannot be deleted stays; the headings come back all the same
        std::filesystem::remove(ToPath(name), ignored);
    }
    const int32_t k = ListBoxHeadings->ItemIndex;
    Headings() = fPreviousHeadings;
    for (TCheckBox* b : {BoldCheckBox, ItalicsCheckBox, UnderlineCheckBox, CheckBoxStrikeout}) b->Checked = false;
    FillHeadingListBoxes();
    if (k >= 0 && k < ListBoxHeadings->Count()) {
        ListBoxHeadings->SetSelected(k, true);
        ListBoxHeadings->ItemIndex = k;
    }
    ListBoxHeadingsAdjustToSelected();
    NotifyIfHeadingsChanged();
    RefreshAllDisplays();
}

// Posts a help request carrying the columns help context to the main form.
void TFormColumns::ButtonHelpClick() { PostToMainForm(kHelpRequestMessage, kColumnsHelpContext); }

}  // namespace cv
