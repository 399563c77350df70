#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "corpus/results/Parser.h"
#include "platform/vcl/SysUtils.h"
#include "grid/AdvStringGridColumnsU.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wdef.h"

namespace cv {
namespace {

// One row; column 1 ("Freq.") holds 10.
class OneRow : public TFormulaContext {
public:
    int32_t FormulaRowCount() const override { return 1; }
    long double FormulaColumnValue(int32_t col, int32_t) override { return col == 1 ? 10 : 0; }
};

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
        freq.original_column = 1;
        headings.push_back(freq);
    }

    // What the grid owner's parser makes of a formula.
    long double Evaluate(const std::u16string& formula) {
        TParseFormulaHandler handler;
        EXPECT_TRUE(handler.Translate_A_String(formula, headings)) << UTF8Encode(formula);
        return handler.GetComputedValue(0, row, &NewValueNode<CellValue>, 0);
    }

    std::vector<TGrid_head32> headings;
    OneRow row;
};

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
        EXPECT_NEAR(static_cast<double>(Evaluate(p.formula)), static_cast<double>(c.precedence_value),
                    1e-12)
            << UTF8Encode(p.formula);
    }
}

TEST_F(ColumnFormulaTest, ProposalsWithAnEmptyOperandAreRefusedByTheParser) {
    for (const char16_t* typed : {u"10 + 5 *", u"2 + 3 * Rel(\"Freq.\")"}) {
        const TPrecedenceProposal p = ProposePrecedenceBrackets(typed);
        ASSERT_TRUE(p.inserted);
        EXPECT_THROW(Evaluate(p.formula), EParseError) << UTF8Encode(p.formula);
    }
}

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

}  // namespace
}  // namespace cv
