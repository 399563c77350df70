// The column-layout dialog "Columns: Layout & Format" of the results grid:
// its formula helpers (computed columns), then the form model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace cv
