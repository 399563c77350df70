// Formula helpers of the column-layout dialog: the bracket check, the
// precedence proposal and the tokens the lists and the keypad type.
#include <algorithm>
#include <string>

#include "grid/AdvStringGridColumnsU.h"
#include "runtime/records/wdef.h"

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
            ++i;  // the operator moved one on
            result.inserted = true;
            const size_t last = s.size() - 1;
            size_t right = i + 1;
            while (right < last && InRightOperand(s[right])) ++right;
            s.insert(right >= last ? s.size() : right, 1, u')');
        }
    }
    return result;
}

const char16_t* const kStandardFunctionItems[kStandardFunctionItemCount] = {
    u"pi", u"cumulative", u"square root", u"exponential", u"sine", u"cosine", u"log", u"squared",
};

std::u16string StandardFunctionToken(int32_t item) {
    if (item < 0 || item >= kStandardFunctionItemCount) return {};
    std::u16string token = maths_functions[item];
    if (item != mf_pi) token += u'(';
    return token;
}

std::u16string ColumnReferenceToken(std::u16string_view column, bool cumulative) {
    std::u16string token = maths_functions[cumulative ? mf_RelativeCumulative : mf_Relative];
    token += u"(\"";
    token += column;
    token += u"\")";
    return token;
}

std::u16string AbsoluteCellToken(std::u16string_view column, int32_t row) {
    std::u16string token = maths_functions[mf_Absolute];
    token += u"(\"";
    token += column;
    token += u"\";";
    for (char c : std::to_string(row)) token += static_cast<char16_t>(c);
    token += u')';
    return token;
}

std::u16string_view KeypadButtonText(int32_t tag) {
    static constexpr std::u16string_view kTexts[] = {
        u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9",  // tags 0-9
        u"/", u"*", u"-", u"+", u".", u"", u"(", u")",                // tags 10-17
    };
    if (tag < 0 || tag >= static_cast<int32_t>(std::size(kTexts))) return {};
    return kTexts[tag];
}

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
    if (token.empty()) {
        const auto start = std::clamp<int64_t>(sel_start, 0, static_cast<int64_t>(text.size()));
        return {std::u16string(text), static_cast<int32_t>(start)};
    }
    std::u16string typed;
    typed.reserve(token.size() + 2);
    typed += u' ';
    typed += token;
    typed += u' ';
    return ReplaceSelection(text, sel_start, sel_length, typed);
}

}  // namespace cv
