/*
 * Tests for the formula tools of the Columns form and for the form itself. The free functions
 * count brackets, propose brackets that give multiplication precedence, build the text that lists
 * and keypad keys type, and insert that text at the selection. Evaluate runs the parser against a
 * one-row context, so a test can compare a typed formula's value with the value of its proposal.
 * ColumnPagesTest drives the single form bound to a grid. The grid's owner events record each
 * formula tried and each create or delete request, and TRecordingPrompts records the messages
 * shown and supplies the answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "corpus/results/Parser.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Prompts.h"
#include "tests/support/started_packages.h"
#include "grid/AdvStringGridColumnsU.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wdef.h"

namespace cv {
namespace {

// What the platform does on a double-click.
void DoubleClick(TControl* c) {
    // Fires the handler only when one is assigned.
    if (c->OnDblClick) c->OnDblClick(c);
}

// One row; column 1 ("Freq.") holds 10.
class OneRow : public TFormulaContext {
public:
    // One row only. Column 1 gives 10 and every other column 0, so Rel("Freq.") evaluates to 10
    // because Freq.'s original_column is 1.
    int32_t FormulaRowCount() const override { return 1; }
    long double FormulaColumnValue(int32_t col, int32_t) override { return col == 1 ? 10 : 0; }
};

// The value node reads its cell from the context; a cumulative reference reads CumulativeValue
// instead.
class CellValue : public TValuNode {
public:
    using TValuNode::TValuNode;
    long double GetValueElsewhere(TFormulaContext& list, bool cumulative) override {
        return cumulative ? list.CumulativeValue(col, row) : list.FormulaColumnValue(col, row);
    }
};

class ColumnFormulaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wdef_initialization(); }

    void SetUp() override {
        TGrid_head32 freq;
        freq.heading = u"Freq.";
        // Ties the heading "Freq." to column 1, the column OneRow answers with 10.
        freq.original_column = 1;
        headings.push_back(freq);
    }

    // What the grid owner's parser makes of a formula.
    long double Evaluate(const std::u16string& formula) {
        TParseFormulaHandler handler;
        // A translation failure is recorded, but evaluation still runs.
        EXPECT_TRUE(handler.Translate_A_String(formula, headings)) << UTF8Encode(formula);
        return handler.GetComputedValue(0, row, &NewValueNode<CellValue>, 0);
    }

    std::vector<TGrid_head32> headings;
    OneRow row;
};

// Only the counts of opening and closing brackets are compared, of either kind. So "[2 + 3)" and
// "1)+(2" pass although they do not nest.
TEST_F(ColumnFormulaTest, BracketsBalanceByTheirCountAlone) {
    const struct {
        const char16_t* formula;
        bool balanced;
    } cases[] = {
        {u"", true},
        {u"2 + 3", true},
        {u"(2 + 3) * 4", true},
        {u"[2 + 3] * (4)", true},
        {u"((2 + 3) * 4", false},
        {u"2 + 3)", false},
        {u"Sqrt( 16", false},
        // only the count matters: these pass the check
        {u"[2 + 3)", true},
        {u"1)+(2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaBracketsBalance(c.formula), c.balanced) << UTF8Encode(c.formula);
}

TEST_F(ColumnFormulaTest, AFormulaWhoseBracketsOnlyCountRightIsRefusedByTheParser) {
    ASSERT_TRUE(FormulaBracketsBalance(u"1)+(2"));
    EXPECT_THROW(Evaluate(u"1)+(2"), EParseError);
}

// After a sign, the first product or quotient of plain numbers is bracketed: "( " opens right
// after the sign and ")" closes after the right operand. A formula that already starts a bracket
// there, or whose product comes first, such as "2 * 3 + 4", is left alone. × and ÷ count as
// operators, and "2·5" counts as one number.
TEST_F(ColumnFormulaTest, ProposalsBracketThePlainNumbersOfTheFirstProductAfterASign) {
    const struct {
        const char16_t* typed;
        const char16_t* proposed;  // nullptr: left unchanged, nothing proposed
    } cases[] = {
        {u"2 + 3 * 4", u"2 +( 3 * 4)"},
        {u"1+2*3", u"1+(2*3)"},
        {u"1 + 2 * 3 + 4 * 5", u"1 +( 2 * 3 )+( 4 * 5)"},
        // the right operand runs over the second operator, then the rule is off
        {u"1 - 2 / 3 * 4", u"1 -( 2 / 3 * 4)"},
        // operator last: the bracket goes after it
        {u"10 + 5 *", u"10 +( 5 *)"},
        // a letter ends the right operand
        {u"2 + 3 * Rel(\"Freq.\")", u"2 +( 3 * )Rel(\"Freq.\")"},
        {u"-3 * 4", u"-(3 * 4)"},
        {u"1 + 2 \u00D7 3", u"1 +( 2 \u00D7 3)"},
        {u"1 + 6 \u00F7 3", u"1 +( 6 \u00F7 3)"},
        {u"1.5 + 2\u00B75 * 2", u"1.5 +( 2\u00B75 * 2)"},
        {u"(2 + 3) * 4", nullptr},
        {u"2 * 3 + 4", nullptr},
        {u"2 + (3 * 4)", nullptr},
        {u"[1 + 2] / 3", nullptr},
        {u"Sqrt( 16 ) + 2", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        const TPrecedenceProposal p = ProposePrecedenceBrackets(c.typed);
        const std::u16string expected = c.proposed ? c.proposed : c.typed;
        EXPECT_EQ(p.inserted, c.proposed != nullptr) << UTF8Encode(c.typed);
        EXPECT_EQ(p.formula, expected) << UTF8Encode(c.typed);
    }
}

// The typed formula evaluates strictly left to right, so "2 + 3 * 4" gives 20 rather than 14. The
// proposal's brackets restore precedence: "20 - 6 / 2 + 3 * 3" gives 30 as typed and 20 - 3 + 9 =
// 26 with both pairs of brackets.
TEST_F(ColumnFormulaTest, AcceptedProposalsGiveThePrecedenceValueTheTypedFormulaMisses) {
    const struct {
        const char16_t* typed;
        long double precedence_value;
    } cases[] = {
        {u"2 + 3 * 4", 14},
        {u"1+2*3", 7},
        {u"1 + 2 * 3 + 4 * 5", 27},
        {u"1 - 2 / 3 * 4", 1.0L - 8.0L / 3.0L},
        {u"1 + 2 \u00D7 3", 7},
        {u"1 + 6 \u00F7 3", 3},
        {u"20 - 6 / 2 + 3 * 3", 26},  // a closing bracket and a sign arm the rule again
    };
    for (const auto& c : cases) {
        const TPrecedenceProposal p = ProposePrecedenceBrackets(c.typed);
        ASSERT_TRUE(p.inserted) << UTF8Encode(c.typed);
        EXPECT_NE(Evaluate(c.typed), c.precedence_value) << UTF8Encode(c.typed);
        // Compared as doubles within a tolerance, because 1 - 8/3 has no exact value.
        EXPECT_NEAR(static_cast<double>(Evaluate(p.formula)), static_cast<double>(c.precedence_value),
                    1e-12)
            << UTF8Encode(p.formula);
    }
}

// Both proposals leave an operator with nothing on its right, "5 *)" and "3 * )". The proposal
// counts as inserted, yet the parser throws.
TEST_F(ColumnFormulaTest, ProposalsWithAnEmptyOperandAreRefusedByTheParser) {
    for (const char16_t* typed : {u"10 + 5 *", u"2 + 3 * Rel(\"Freq.\")"}) {
        const TPrecedenceProposal p = ProposePrecedenceBrackets(typed);
        ASSERT_TRUE(p.inserted);
        EXPECT_THROW(Evaluate(p.formula), EParseError) << UTF8Encode(p.formula);
    }
}

// List tokens are checked in list order. Index -1 and the item count both give "", as do keypad
// tags outside 0..17. Tag 15's key types nothing. A cumulative reference uses RelC, and an
// absolute cell adds ";row".
TEST_F(ColumnFormulaTest, ListsAndKeypadTypeTheParsersVocabulary) {
    const char16_t* const expected[] = {u"(pi)", u"RelC(", u"Sqrt(", u"Exp(",
                                        u"Sin(",  u"Cos(",  u"Log(",  u"Sqr("};
    for (int32_t i = 0; i < kStandardFunctionItemCount; ++i)
        EXPECT_EQ(StandardFunctionToken(i), expected[i]) << UTF8Encode(kStandardFunctionItems[i]);
    EXPECT_EQ(StandardFunctionToken(-1), u"");
    EXPECT_EQ(StandardFunctionToken(kStandardFunctionItemCount), u"");

    EXPECT_EQ(ColumnReferenceToken(u"Freq.", false), u"Rel(\"Freq.\")");
    EXPECT_EQ(ColumnReferenceToken(u"#7", true), u"RelC(\"#7\")");
    EXPECT_EQ(AbsoluteCellToken(u"Freq.", 12), u"Abs(\"Freq.\";12)");

    const char16_t* const keys[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8",
                                    u"9", u"/", u"*", u"-", u"+", u".", u"",  u"(", u")"};
    for (int32_t tag = 0; tag < 18; ++tag) EXPECT_EQ(KeypadButtonText(tag), keys[tag]) << tag;
    EXPECT_EQ(KeypadButtonText(-1), u"");
    EXPECT_EQ(KeypadButtonText(18), u"");
}

// The token replaces the selection with a blank on each side, and the caret lands after the
// trailing blank. For example, "1 + 99" with 4..6 selected gives "1 + " + " Rel(\"Freq.\") " = 18
// characters. A start of -4 is clamped to 0, so "1" is replaced. ReplaceSelection adds no blanks.
TEST_F(ColumnFormulaTest, TokensGoBetweenBlanksInPlaceOfTheSelection) {
    const struct {
        const char16_t* text;
        int32_t sel_start, sel_length;
        std::u16string token;
        const char16_t* result;
        int32_t caret;
    } cases[] = {
        // "(pi)" gets no bracket after it
        {u"2 *", 3, 0, StandardFunctionToken(mf_pi), u"2 * (pi) ", 9},
        {u"", 0, 0, StandardFunctionToken(mf_SquareRoot), u" Sqrt( ", 7},
        {u"1 + 99", 4, 2, ColumnReferenceToken(u"Freq.", false), u"1 +  Rel(\"Freq.\") ", 18},
        {u"x", 0, 1, AbsoluteCellToken(u"Freq.", 3), u" Abs(\"Freq.\";3) ", 16},
        // a selection past the text is cut to it
        {u"1 +", 7, 5, u"2", u"1 + 2 ", 6},
        {u"1 +", -4, 1, u"2", u" 2  +", 3},
        // nothing selected in a list: nothing typed
        {u"1 +", 1, 1, u"", u"1 +", 1},
    };
    for (const auto& c : cases) {
        const TEditedText e = InsertCalculatorToken(c.text, c.sel_start, c.sel_length, c.token);
        EXPECT_EQ(e.text, c.result) << UTF8Encode(c.token);
        EXPECT_EQ(e.caret, c.caret) << UTF8Encode(c.token);
    }
    const TEditedText typed = ReplaceSelection(u"1+2", 1, 1, KeypadButtonText(11));
    EXPECT_EQ(typed.text, u"1*2");
    EXPECT_EQ(typed.caret, 2);
}

// Builds " Sqrt( ", types "16)+" at the caret, then adds the Freq. reference, "*" and pi. The
// result is sqrt(16) + 10 = 14, then times pi.
TEST_F(ColumnFormulaTest, AFormulaTypedFromTheListsAndKeypadEvaluates) {
    TEditedText f;
    auto type = [&f](std::u16string_view s) { f = ReplaceSelection(f.text, f.caret, 0, s); };
    auto token = [&f](const std::u16string& t) { f = InsertCalculatorToken(f.text, f.caret, 0, t); };
    token(StandardFunctionToken(mf_SquareRoot));
    type(KeypadButtonText(1));
    type(KeypadButtonText(6));
    type(KeypadButtonText(17));
    type(KeypadButtonText(13));
    token(ColumnReferenceToken(u"Freq.", false));
    type(KeypadButtonText(11));
    token(StandardFunctionToken(mf_pi));
    EXPECT_EQ(f.text, u" Sqrt( 16)+ Rel(\"Freq.\") * (pi) ");
    ASSERT_TRUE(FormulaBracketsBalance(f.text));
    // left to right: (4 + 10) * pi
    EXPECT_NEAR(static_cast<double>(Evaluate(f.text)), 14 * std::numbers::pi, 1e-12);
}

// ---- the computed-data and set-column pages ----

TGrid_head32 Added(std::u16string text, TCVColumnType type, int16_t original_column) {
    // original_column identifies a computed column. The calculator list shows it as "#10", and
    // delete requests carry it, as in 20 and 22 below.
    TGrid_head32 h;
    h.heading = std::move(text);
    h.numerical = true;
    h.heading_visible = true;
    h.extra_computed = true;
    h.extra_column_type = type;
    h.original_column = original_column;
    return h;
}

// A form bound to a grid whose owner records the column requests.
class ColumnPagesTest : public ::testing::Test {
protected:
    using Request = std::tuple<TCVColumnType, TDeleteOrKeep, int32_t>;

    // The packages are started once for the suite and stopped after its last test.
    static void SetUpTestSuite() { packages.Start(); }
    static void TearDownTestSuite() { packages.Stop(); }

    // Headings: an empty number column, "Word", and a numerical "Freq." with original_column 2.
    // The try event checks it gets a parsed-float request, records the formula and answers with
    // owner_accepts. The create-or-delete event records each request.
    void SetUp() override {
        TGrid_head32 word;
        word.heading = u"Word";
        word.heading_visible = true;
        TGrid_head32 freq = word;
        freq.heading = u"Freq.";
        freq.numerical = true;
        freq.original_column = 2;
        headings = {TGrid_head32{}, word, freq};
        grid.On_NewColumnToTry = [this](TCVAdvStringGrid* sender, TCVColumnType type, const std::u16string& formula) {
            EXPECT_EQ(sender, &grid);
            EXPECT_EQ(type, tnc_parsed_float);
            tried.push_back(formula);
            return owner_accepts;
        };
        grid.On_NewColumnCreateOrDelete = [this](TCVAdvStringGrid*, TCVColumnType type, TDeleteOrKeep keeping,
                                                 int32_t column) { requests.emplace_back(type, keeping, column); };
        form = &CreateFormColumns();
    }
    // Deleting through the global also clears it, as the first test shows.
    void TearDown() override { delete FormColumns; }

    void Bind() {
        // The report callback counts how often the form reports changed headings back.
        form->AssignDetails(&grid, headings, nullptr,
                            [this](TCVAdvStringGrid*, const TGrid_header_array&) { ++reports; }, pmu_inches,
                            lt_word_list, true);
        form->FormShow();
    }

    // Selects only item i and fires Click, as a user's click would.
    void Focus(int32_t i) {
        form->ListBoxHeadings->ClearSelection();
        form->ListBoxHeadings->SetSelected(i, true);
        form->ListBoxHeadings->ItemIndex = i;
        form->ListBoxHeadings->Click();
    }

    inline static TUnitTable packages{testing_support::kSuitePackages};
    TCVAdvStringGrid grid;
    TGrid_header_array headings;
    TFormColumns* form = nullptr;
    std::vector<std::u16string> tried;
    std::vector<Request> requests;
    bool owner_accepts = true;
    int reports = 0;
};

// While a form exists, CreateFormColumns returns it. Freeing it resets FormColumns, and the next
// call makes a new form.
TEST_F(ColumnPagesTest, TheFormIsOneAndForgetsItselfWhenFreed) {
    EXPECT_EQ(FormColumns, form);
    EXPECT_EQ(&CreateFormColumns(), form);
    delete FormColumns;
    EXPECT_EQ(FormColumns, nullptr);
    form = &CreateFormColumns();
    EXPECT_EQ(FormColumns, form);
}

// Destroying the bound grid clears the form's grid and headings. Showing the form and clicking its
// buttons afterwards makes no request.
TEST_F(ColumnPagesTest, AGridGoingAwayUnbindsTheForm) {
    auto other = std::make_unique<TCVAdvStringGrid>();
    TGrid_header_array other_headings = headings;
    form->AssignDetails(other.get(), other_headings, nullptr, nullptr, pmu_inches, lt_word_list, false);
    other.reset();
    EXPECT_EQ(form->Grid, nullptr);
    EXPECT_TRUE(form->Headings().empty());
    // the form still works, on nothing
    form->FormShow();
    form->ButtonRestorePrevious->Click();
    form->ButtonComputeOK->Click();
    EXPECT_TRUE(requests.empty());
}

// Unbalanced brackets show one message that quotes the formula. ModalResult stays mrNone, the form
// stays visible, and the owner is never asked.
TEST_F(ColumnPagesTest, UnbalancedBracketsKeepTheFormOpenAndComputeNothing) {
    Bind();
    form->Visible = true;
    form->ElComboBoxCalculator->Text = u"((2 + 3) * 4";
    TRecordingPrompts prompts;
    form->ButtonComputeOK->Click();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(u"((2 + 3) * 4"), std::u16string::npos);
    EXPECT_EQ(form->ModalResult, mrNone);
    EXPECT_TRUE(form->Visible);
    EXPECT_TRUE(tried.empty());
    EXPECT_TRUE(requests.empty());
}

// A question is asked only when brackets would be inserted: yes takes the proposal and no keeps
// the typed text. Either way the formula is tried, a keep request with column -1 follows, and the
// form closes with mrOk.
TEST_F(ColumnPagesTest, OKProposesBracketsAndAsksTheOwner) {
    Bind();
    const struct {
        const char16_t* typed;
        int32_t answer;  // to the proposal; mrNone: nothing is asked
        const char16_t* computed;
    } cases[] = {
        {u"2 + 3 * 4", mrYes, u"2 +( 3 * 4)"},
        {u"2 + 3 * 4", mrNo, u"2 + 3 * 4"},
        {u"(2 + 3) * 4", mrNone, u"(2 + 3) * 4"},
        // the order of the brackets is the owner's parser's business
        {u"1)+(2", mrNone, u"1)+(2"},
    };
    for (const auto& c : cases) {
        tried.clear();
        requests.clear();
        form->Visible = true;
        form->ElComboBoxCalculator->Text = c.typed;
        TRecordingPrompts prompts;
        if (c.answer != mrNone) prompts.answers = {c.answer};
        form->ButtonComputeOK->Click();
        EXPECT_EQ(prompts.shown.size(), c.answer != mrNone ? 1u : 0u) << UTF8Encode(c.typed);
        EXPECT_EQ(form->ElComboBoxCalculator->Text, c.computed);
        ASSERT_EQ(tried.size(), 1u);
        EXPECT_EQ(tried[0], c.computed);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], Request(tnc_parsed_float, td_keep, -1));
        EXPECT_FALSE(form->Visible);
        EXPECT_EQ(form->ModalResult, mrOk);
    }
}

// An empty formula gives only the warning. A formula the owner refuses is tried but nothing is
// requested. A set column skips the try and is requested at once.
TEST_F(ColumnPagesTest, TheGridWarnsOfAnEmptyFormulaAndFollowsTheOwner) {
    Bind();
    {
        TRecordingPrompts prompts;
        form->ElComboBoxCalculator->Text.clear();
        grid.HandleComputeNewColumn(tnc_parsed_float, td_keep, -1);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, u"Please check the settings");
        EXPECT_TRUE(tried.empty());
        EXPECT_TRUE(requests.empty());
    }
    // the owner refuses the formula: nothing is made
    owner_accepts = false;
    form->ElComboBoxCalculator->Text = u"Rel(\"Freq.\") * 2";
    grid.HandleComputeNewColumn(tnc_parsed_float, td_keep, -1);
    EXPECT_EQ(tried, std::vector<std::u16string>{u"Rel(\"Freq.\") * 2"});
    EXPECT_TRUE(requests.empty());
    // a set column is made at once, without trying
    tried.clear();
    grid.HandleComputeNewColumn(tnc_extra_set, td_delete, 7);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(requests, std::vector<Request>{Request(tnc_extra_set, td_delete, 7)});
    // other kinds, a form bound elsewhere, or a missing event: nothing
    requests.clear();
    // None of these three calls adds a request: kind tnc_other, a grid the form is not bound to,
    // and a grid without a try event.
    grid.HandleComputeNewColumn(tnc_other, td_keep, -1);
    TCVAdvStringGrid other;
    other.On_NewColumnToTry = grid.On_NewColumnToTry;
    other.On_NewColumnCreateOrDelete = grid.On_NewColumnCreateOrDelete;
    other.HandleComputeNewColumn(tnc_extra_set, td_keep, -1);
    grid.On_NewColumnToTry = nullptr;
    grid.HandleComputeNewColumn(tnc_extra_set, td_keep, -1);
    EXPECT_TRUE(requests.empty());
}

// With nothing chosen, double-clicking the function list or the spin edit leaves the box empty.
TEST_F(ColumnPagesTest, DoubleClicksAndTheKeypadTypeIntoTheFormulaBox) {
    Bind();
    TElComboBox& box = *form->ElComboBoxCalculator;
    box.Text.clear();
    // nothing chosen in a list: nothing typed
    form->ListBoxStandardFunctions->ItemIndex = -1;
    DoubleClick(form->ListBoxStandardFunctions);
    DoubleClick(form->ElSpinEditAbsoluteRow);
    EXPECT_EQ(box.Text, u"");

    form->ListBoxStandardFunctions->ItemIndex = mf_pi;
    DoubleClick(form->ListBoxStandardFunctions);
    EXPECT_EQ(box.Text, u" (pi) ");
    // The "Ntimes" key types "*" at the caret without blanks. The cumulative check box then makes
    // the heading reference RelC.
    for (TButton* key : form->Keypad)
        if (key->Name == u"Ntimes") key->Click();
    // Only numerical columns are listed, so Freq. alone.
    ASSERT_EQ(form->ListBoxCalculatorHeadings->Items().Count(), 1);  // the numerical columns
    form->ListBoxCalculatorHeadings->ItemIndex = 0;
    form->CheckBoxCumulative->Checked = true;
    DoubleClick(form->ListBoxCalculatorHeadings);
    form->ElSpinEditAbsoluteRow->Value = 3;
    DoubleClick(form->ElSpinEditAbsoluteRow);
    EXPECT_EQ(box.Text, u" (pi) * RelC(\"Freq.\")  Abs(\"Freq.\";3) ");
    // a selection is replaced
    box.SelStart = 1;
    box.SelLength = 4;
    form->ListBoxStandardFunctions->ItemIndex = mf_SquareRoot;
    DoubleClick(form->ListBoxStandardFunctions);
    EXPECT_EQ(box.Text.substr(0, 12), u"  Sqrt(  * R");
    EXPECT_EQ(box.SelStart, 8);

    // dragging an item onto the box types it too; other sources are refused
    box.Text.clear();
    box.SelStart = box.SelLength = 0;
    // The headings list is not an accepted drag source, and dropping from it types nothing. A drop
    // from the function list types its token.
    EXPECT_FALSE(form->FormulaBoxAcceptsDrag(form->ListBoxHeadings));
    form->FormulaBoxDragDrop(form->ListBoxHeadings);
    EXPECT_EQ(box.Text, u"");
    form->ListBoxStandardFunctions->ItemIndex = mf_Logarithm;
    ASSERT_TRUE(form->FormulaBoxAcceptsDrag(form->ListBoxStandardFunctions));
    form->FormulaBoxDragDrop(form->ListBoxStandardFunctions);
    EXPECT_EQ(box.Text, u" Log( ");

    // every key types its own text
    std::u16string typed;
    box.Text.clear();
    box.SelStart = box.SelLength = 0;
    // Each key types its text without blanks, appended in the Keypad's order.
    for (TButton* key : form->Keypad) key->Click();
    EXPECT_EQ(box.Text, u"0123456789.+-*/()");
}

// The computed columns sit at indices 3 to 5, and item 1 of the calculator list is "#10" after
// Freq. Focus(4) picks "2*3".
TEST_F(ColumnPagesTest, DeletingTheMiddleOfThreeComputedColumnsMovesTheLastIntoItsPlace) {
    headings.push_back(Added(u"1+2", tnc_parsed_float, 10));
    headings.push_back(Added(u"2*3", tnc_parsed_float, 11));
    headings.push_back(Added(u"3-1", tnc_parsed_float, 12));
    Bind();
    EXPECT_EQ(form->ListBoxCalculatorHeadings->Items()[1], u"#10");
    Focus(4);
    EXPECT_TRUE(form->SpeedButtonDeleteComputed->Visible);
    // Cleared, so that setting it can only come from the deletion.
    Global_Update_Parser = false;
    {
        // With no answers queued, the prompt answers no. The headings stay at 6 and the compute
        // page stays active.
        TRecordingPrompts refusing;  // the safe default: no
        form->SpeedButtonDeleteComputed->Click();
        ASSERT_EQ(refusing.shown.size(), 1u);
        EXPECT_EQ(refusing.shown[0].text, u"delete 2*3");
        EXPECT_EQ(headings.size(), 6u);
        EXPECT_EQ(form->ActivePage, form->TabSheetCompute);
    }
    Focus(4);
    TRecordingPrompts prompts;
    prompts.answers = {mrYes};
    form->SpeedButtonDeleteComputed->Click();
    // Deleting puts the formula back in the box and first in its history. It sets
    // Global_Update_Parser, reports once, and relists 5 headings.
    ASSERT_EQ(headings.size(), 5u);
    EXPECT_EQ(headings[3].heading, u"1+2");
    EXPECT_EQ(headings[4].heading, u"3-1");
    EXPECT_EQ(form->ElComboBoxCalculator->Text, u"2*3");
    EXPECT_EQ(form->ElComboBoxCalculator->Items.IndexOf(u"2*3"), 0);
    EXPECT_TRUE(Global_Update_Parser);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(form->ListBoxHeadings->Items().Count(), 5);
    Global_Update_Parser = false;

    // Edit brings a formula back without removing anything
    Focus(3);
    // Edit copies the focused formula into the box and removes nothing.
    form->SpeedButtonEditComputed->Click();
    EXPECT_EQ(form->ElComboBoxCalculator->Text, u"1+2");
    EXPECT_EQ(headings.size(), 5u);
}

// With a single set column, the list holds it with object 3, its index in headings. The delete
// button works without a selection, and a yes sends a delete with its original_column 20 and hides
// the form.
TEST_F(ColumnPagesTest, ASingleSetColumnIsDeletedWithoutASelection) {
    headings.push_back(Added(u"Set A", tnc_extra_set, 20));
    Bind();
    form->CheckAddDeleteSetColDisplay();
    ASSERT_EQ(form->ListBoxColsToDelete->Items().Count(), 1);
    EXPECT_EQ(form->ListBoxColsToDelete->Items().ObjectAsInt(0), 3);
    EXPECT_TRUE(form->AdvGlowButtonDeleteSetCol->Enabled);
    EXPECT_EQ(form->ListBoxColsToDelete->ItemIndex, -1);
    TRecordingPrompts prompts;
    prompts.answers = {mrYes};
    form->Visible = true;
    form->AdvGlowButtonDeleteSetCol->Click();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(u"Set A"), std::u16string::npos);
    EXPECT_EQ(requests, std::vector<Request>{Request(tnc_extra_set, td_delete, 20)});
    EXPECT_FALSE(form->Visible);
}

// With two set columns, deleting without a choice shows "no column selected". Choosing one puts
// its heading into the caption, and only a yes sends the delete for column 22.
TEST_F(ColumnPagesTest, SeveralSetColumnsNeedOneChosen) {
    headings.push_back(Added(u"Set A", tnc_extra_set, 20));
    headings.push_back(Added(u"1+1", tnc_parsed_float, 21));
    headings.push_back(Added(u"Set B", tnc_extra_set, 22));
    Bind();
    form->CheckAddDeleteSetColDisplay();
    ASSERT_EQ(form->ListBoxColsToDelete->Items().Count(), 2);
    {
        TRecordingPrompts prompts;
        form->AdvGlowButtonDeleteSetCol->Click();
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, u"no column selected");
        EXPECT_TRUE(requests.empty());
    }
    form->ListBoxColsToDelete->ItemIndex = 1;
    form->ListBoxColsToDelete->Click();
    EXPECT_EQ(form->AdvGlowButtonDeleteSetCol->Caption, u"Delete Set B?");
    TRecordingPrompts refusing;  // "no": nothing is deleted
    form->AdvGlowButtonDeleteSetCol->Click();
    EXPECT_TRUE(requests.empty());
    TRecordingPrompts prompts;
    prompts.answers = {mrYes};
    form->AdvGlowButtonDeleteSetCol->Click();
    EXPECT_EQ(requests, std::vector<Request>{Request(tnc_extra_set, td_delete, 22)});
}

// Without set columns, delete is disabled, the list is hidden and the caption stays "Delete". Add
// still requests a new set column with td_keep and -1, and hides the form.
TEST_F(ColumnPagesTest, WithoutSetColumnsOnlyAddWorks) {
    Bind();
    form->CheckAddDeleteSetColDisplay();
    EXPECT_FALSE(form->AdvGlowButtonDeleteSetCol->Enabled);
    EXPECT_FALSE(form->ListBoxColsToDelete->Visible);
    EXPECT_EQ(form->AdvGlowButtonDeleteSetCol->Caption, u"Delete");
    form->Visible = true;
    form->AdvGlowButtonAddSetCol->Click();
    EXPECT_EQ(requests, std::vector<Request>{Request(tnc_extra_set, td_keep, -1)});
    EXPECT_FALSE(form->Visible);
}

}  // namespace
}  // namespace cv
