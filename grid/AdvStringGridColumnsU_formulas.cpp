// The column-layout dialog's computed and set columns: the bracket check, the
// precedence proposal, the tokens the lists and the keypad type, and the
// pages "Add computed data" and "Extra Set column".
#include <algorithm>
#include <string>

#include "grid/AdvStringGridColumnsU.h"
#include "platform/vcl/Format.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

namespace cv {

namespace {

constexpr char16_t kTimesSign = u'\u00D7';
constexpr char16_t kDivideSign = u'\u00F7';
constexpr char16_t kMiddleDot = u'\u00B7';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsMultiplyOrDivide(char16_t c) {
    return c == u'*' || c == u'/' || c == kTimesSign || c == kDivideSign;
}

// Characters of a plain number left of an operator.
bool InLeftOperand(char16_t c) { return c == u' ' || IsDigit(c) || c == u'.' || c == kMiddleDot; }

// Characters the closing bracket is pushed past, right of an operator.
bool InRightOperand(char16_t c) {
    return c == u' ' || IsDigit(c) || c == u'.' || c == u';' || c == kMiddleDot ||
           IsMultiplyOrDivide(c);
}

}  // namespace

// Only the net count of openers minus closers is tested, with round and square brackets counted
// together. So "(a]" balances, and so does ")(", whose depth dips below zero before ending at
// zero.
bool FormulaBracketsBalance(std::u16string_view formula) {
    int64_t depth = 0;
    for (char16_t c : formula) {
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
    }
    return depth == 0;
}

// The scan remembers whether a + or - has been seen since the last bracket. At the first * or /
// after one, it wraps that operator and its plain-number operands in brackets and clears the flag,
// so each such run gets at most one pair. Example: "2 + 3 * 4" reaches '*' at index 6. left backs
// over " 3 " to index 3 and "(" goes there. i moves to 7 and right scans to the last index, so ")"
// is appended, giving "2 +( 3 * 4)".
TPrecedenceProposal ProposePrecedenceBrackets(std::u16string_view formula) {
    TPrecedenceProposal result;
    std::u16string& s = result.formula;
    s.assign(formula);
    bool plus_or_minus = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'(' || c == u')' || c == u'[' || c == u']') {
            plus_or_minus = false;
        } else if (c == u'+' || c == u'-') {
            plus_or_minus = true;
        } else if (plus_or_minus && IsMultiplyOrDivide(c)) {
            plus_or_minus = false;
            size_t left = i;  // the opening bracket goes at left
            while (left > 0 && InLeftOperand(s[left - 1])) --left;
            s.insert(left, 1, u'(');
            // After the insert the operator sits one further right; i must follow it, or the next
            // pass would see the operator again.
            ++i;  // the operator moved one on
            result.inserted = true;
            // last is taken after the "(" insert, so it indexes the final character of the grown
            // string.
            const size_t last = s.size() - 1;
            size_t right = i + 1;
            while (right < last && InRightOperand(s[right])) ++right;
            // When the scan reaches the last character, ")" goes after it rather than before it,
            // so a one-character trailing operand such as the "4" above stays inside.
            s.insert(right >= last ? s.size() : right, 1, u')');
        }
    }
    return result;
}

const char16_t* const kStandardFunctionItems[kStandardFunctionItemCount] = {
    u"pi", u"cumulative", u"square root", u"exponential", u"sine", u"cosine", u"log", u"squared",
};

// An out-of-range index gives an empty token, which callers take as nothing to insert. Every
// function but pi gets its opening bracket, and the user types the argument and ")".
std::u16string StandardFunctionToken(int32_t item) {
    if (item < 0 || item >= kStandardFunctionItemCount) return {};
    std::u16string token = maths_functions[item];
    if (item != mf_pi) token += u'(';
    return token;
}

// For column "Freq" the token is the relative (or relative-cumulative) function name followed by
// ("Freq").
std::u16string ColumnReferenceToken(std::u16string_view column, bool cumulative) {
    std::u16string token = maths_functions[cumulative ? mf_RelativeCumulative : mf_Relative];
    token += u"(\"";
    token += column;
    token += u"\")";
    return token;
}

// The row follows a ';' separator, e.g. the absolute function name then ("Freq";3). std::to_string
// yields only ASCII digits and '-', so widening each char to char16_t keeps it exact.
std::u16string AbsoluteCellToken(std::u16string_view column, int32_t row) {
    std::u16string token = maths_functions[mf_Absolute];
    token += u"(\"";
    token += column;
    token += u"\";";
    for (char c : std::to_string(row)) token += static_cast<char16_t>(c);
    token += u')';
    return token;
}

// The index is the button's Tag. Tag 15, and any tag outside 0-17, gives empty text, which
// ReplaceSelection turns into deleting the current selection.
std::u16string_view KeypadButtonText(int32_t tag) {
    static constexpr std::u16string_view kTexts[] = {
        u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9",  // tags 0-9
        u"/", u"*", u"-", u"+", u".", u"", u"(", u")",                // tags 10-17
    };
    if (tag < 0 || tag >= static_cast<int32_t>(std::size(kTexts))) return {};
    return kTexts[tag];
}

// Both selection values are clamped to the text, so bad caret data never throws. Example: text
// "abc" with start 5 and length 2 becomes start 3 and length 0, so typed is appended and the caret
// lands just after it.
TEditedText ReplaceSelection(std::u16string_view text, int32_t sel_start, int32_t sel_length,
                             std::u16string_view typed) {
    const size_t start = std::clamp<int64_t>(sel_start, 0, static_cast<int64_t>(text.size()));
    const size_t length =
        std::clamp<int64_t>(sel_length, 0, static_cast<int64_t>(text.size() - start));
    TEditedText result;
    result.text.reserve(text.size() - length + typed.size());
    result.text.append(text.substr(0, start));
    result.text.append(typed);
    result.text.append(text.substr(start + length));
    result.caret = static_cast<int32_t>(start + typed.size());
    return result;
}

TEditedText InsertCalculatorToken(std::u16string_view text, int32_t sel_start, int32_t sel_length,
                                  std::u16string_view token) {
    // An empty token leaves the text and selection untouched, unlike ReplaceSelection, which would
    // delete the selected text. Only the caret collapses to the clamped selection start.
    if (token.empty()) {
        const auto start = std::clamp<int64_t>(sel_start, 0, static_cast<int64_t>(text.size()));
        return {std::u16string(text), static_cast<int32_t>(start)};
    }
    std::u16string typed;
    typed.reserve(token.size() + 2);
    // One space on each side keeps an inserted token apart from whatever surrounds it in the
    // formula.
    typed += u' ';
    typed += token;
    typed += u' ';
    return ReplaceSelection(text, sel_start, sel_length, typed);
}

// ---- the form's pages ----

namespace {

void TypeIntoFormulaBox(TElComboBox& box, const TEditedText& typed) {
    box.Text = typed.text;
    // The caret goes just after the inserted text with nothing selected, so the next insertion
    // follows on.
    box.SelStart = typed.caret;
    box.SelLength = 0;
}

}  // namespace

// The token depends on which control supplied the item. The absolute-row spin edit gives the
// chosen heading's cell at that row, the functions list gives a function token, and the headings
// list gives a column reference, cumulative when the box is ticked. With no valid heading chosen,
// or any other source, the token stays empty and nothing is typed.
void TFormColumns::InsertCalculatorItem(TControl* source) {
    std::u16string token;
    const TStrings& columns = ListBoxCalculatorHeadings->Items();
    const int32_t column = ListBoxCalculatorHeadings->ItemIndex;
    const bool column_chosen = column >= 0 && column < columns.Count();
    if (source == ElSpinEditAbsoluteRow) {
        if (column_chosen) token = AbsoluteCellToken(columns[column], ElSpinEditAbsoluteRow->Value);
    } else if (source == ListBoxStandardFunctions) {
        token = StandardFunctionToken(ListBoxStandardFunctions->ItemIndex);
    } else if (source == ListBoxCalculatorHeadings) {
        if (column_chosen) token = ColumnReferenceToken(columns[column], CheckBoxCumulative->Checked);
    }
    if (token.empty()) return;
    TElComboBox& box = *ElComboBoxCalculator;
    TypeIntoFormulaBox(box, InsertCalculatorToken(box.Text, box.SelStart, box.SelLength, token));
}

void TFormColumns::KeypadClick(TButton* key) {
    TElComboBox& box = *ElComboBoxCalculator;
    // Keypad text goes in raw, without the space padding that list items get, replacing any
    // selection.
    TypeIntoFormulaBox(box, ReplaceSelection(box.Text, box.SelStart, box.SelLength, KeypadButtonText(key->Tag)));
}

void TFormColumns::ButtonComputeOKClick() {
    // mrOk is set first so a modal showing closes; the early return on unbalanced brackets undoes
    // it.
    ModalResult = mrOk;
    const std::u16string formula = ElComboBoxCalculator->Text;
    if (!FormulaBracketsBalance(formula)) {
        UnMatchedBracketInX(OwnerWindow(), formula);
        ModalResult = mrNone;  // a modal showing stays open
        return;
    }
    const TPrecedenceProposal proposal = ProposePrecedenceBrackets(formula);
    // The proposed brackets are applied only when the user accepts them; declining still computes
    // the formula exactly as typed.
    if (proposal.inserted && InsertBrackets(OwnerWindow(), proposal.formula))
        ElComboBoxCalculator->Text = proposal.formula;
    if (Grid) Grid->HandleComputeNewColumn(tnc_parsed_float, td_keep, -1);
    Close();
}

void TFormColumns::ButtonHelpComputeClick() { PostToMainForm(kHelpRequestMessage, kComputedColumnsHelpContext); }

// On confirmation, the formula being deleted goes back into the calculator box, and into its
// drop-down list once, so it can be re-entered. The heading is swapped with the last one and
// popped, so the last heading takes index k and the order changes. The compute page is shown and
// displays are refreshed even when nothing is focused or the user declines.
void TFormColumns::SpeedButtonDeleteComputedClick() {
    const int32_t k = FocusedHeading();
    if (k >= 0) {
        const std::u16string formula = Headings()[static_cast<size_t>(k)].heading;
        TMessageDialog dialog;
        dialog.text = Format(GeneralRuntime2Const::CVDeleteS, {formula});
        dialog.kind = mtConfirmation;
        dialog.buttons = MsgDlgButtons({mbYes, mbNo});
        dialog.default_result = mrNo;
        dialog.help_context = kColumnsHelpContext;
        if (MessageDialog(OwnerWindow(), dialog) == mrYes) {
            if (ElComboBoxCalculator->Items.IndexOf(formula) < 0) ElComboBoxCalculator->Items.Add(formula);
            ElComboBoxCalculator->Text = formula;
            TGrid_header_array& headings = Headings();
            ExchangeTwoHeadings(k, static_cast<int32_t>(headings.size()) - 1, headings);
            headings.pop_back();
            Global_Update_Parser = true;
            FillHeadingListBoxes();
            NotifyIfHeadingsChanged();
        }
    }
    ShowPage(TabSheetCompute);
    RefreshAllDisplays();
}

void TFormColumns::SpeedButtonEditComputedClick() {
    const int32_t k = FocusedHeading();
    if (k < 0) return;
    ElComboBoxCalculator->Text = Headings()[static_cast<size_t>(k)].heading;
    ShowPage(TabSheetCompute);
}

// The list is rebuilt from scratch. It holds each extra-computed heading of set type among the
// first n, where n is the smaller of the headings list-box count and the heading array size. Each
// item carries its heading index as its object. With no set columns, the delete button is disabled
// and gets the plain delete caption.
void TFormColumns::CheckAddDeleteSetColDisplay() {
    SelectHeadingOfGridColumn();
    TListBox& list = *ListBoxColsToDelete;
    list.Items().Clear();
    list.ClearSelection();
    list.ItemIndex = -1;
    const TGrid_header_array& headings = Headings();
    const int32_t n = std::min<int32_t>(ListBoxHeadings->Count(), static_cast<int32_t>(headings.size()));
    for (int32_t i = 0; i < n; ++i) {
        const TGrid_head32& h = headings[static_cast<size_t>(i)];
        if (h.extra_computed && h.extra_column_type == tnc_extra_set) list.Items().AddObjectInt(h.heading, i);
    }
    const bool any = list.Items().Count() > 0;
    AdvGlowButtonDeleteSetCol->Enabled = any;
    list.Visible = any;
    if (!any)
        AdvGlowButtonDeleteSetCol->Caption = LoadResString(GeneralRuntime1Const::CVDelete);
    else if (list.ItemIndex >= 0)
        ListBoxColsToDeleteClick();
}

namespace {

// The heading index an item of the set-column list carries; -1 for an item
// that names no heading.
int32_t SetColumnHeadingIndex(const TListBox& list, int32_t item, size_t heading_count) {
    // -1 also covers a stored index that no longer fits the heading array, so a stale list item
    // never indexes past it.
    if (item < 0 || item >= list.Items().Count()) return -1;
    const intptr_t i = list.Items().ObjectAsInt(item);
    return i >= 0 && static_cast<size_t>(i) < heading_count ? static_cast<int32_t>(i) : -1;
}

}  // namespace

void TFormColumns::ListBoxColsToDeleteClick() {
    const int32_t i = SetColumnHeadingIndex(*ListBoxColsToDelete, ListBoxColsToDelete->ItemIndex, Headings().size());
    if (i < 0) return;
    AdvGlowButtonDeleteSetCol->Caption =
        Format(GeneralRuntime1Const::CVDeleteXQ, {Headings()[static_cast<size_t>(i)].heading});
}

void TFormColumns::AdvGlowButtonHandleSetColClick(TAdvGlowButton* button) {
    if (button == AdvGlowButtonAddSetCol) {
        if (Grid) Grid->HandleComputeNewColumn(tnc_extra_set, td_keep, -1);
        Close();
        return;
    }
    const TListBox& list = *ListBoxColsToDelete;
    // A lone set column is used even when it is not selected; otherwise a selection is required.
    const int32_t item = list.Items().Count() == 1 ? 0 : list.ItemIndex;
    const int32_t i = SetColumnHeadingIndex(list, item, Headings().size());
    if (i < 0) {
        NoColumnSelected(OwnerWindow());
        return;
    }
    const TGrid_head32& h = Headings()[static_cast<size_t>(i)];
    if (!OKtoDelete(OwnerWindow(), h.heading)) return;
    // The grid receives the heading's original_column, not its index in the heading array.
    if (Grid) Grid->HandleComputeNewColumn(tnc_extra_set, td_delete, h.original_column);
    Close();
}

bool TFormColumns::FormulaBoxAcceptsDrag(const TObject* source) const {
    // Only the three calculator sources are accepted; a null source is refused.
    return source != nullptr &&
           (source == ListBoxStandardFunctions || source == ListBoxCalculatorHeadings || source == ElSpinEditAbsoluteRow);
}

void TFormColumns::FormulaBoxDragDrop(TControl* source) {
    if (FormulaBoxAcceptsDrag(source)) InsertCalculatorItem(source);
}

// Posts 1 when the formula box gains focus and 0 when it loses it.
void TFormColumns::FormulaBoxEnter() { PostToMainForm(kFormulaFocusMessage, 1); }
void TFormColumns::FormulaBoxExit() { PostToMainForm(kFormulaFocusMessage, 0); }

}  // namespace cv
