/*
 * Parses and evaluates the formulas of computed columns. TParseFormulaHandler keeps each formula
 * as an original and a translated string. On the first evaluation of formula i it builds TSubParse
 * objects for formulas 0..i from the evaluation form of the originals. Each TSubParse call parses
 * its text again with TLevelParser into a new TNode tree, with value nodes made by the caller's
 * factory in the requested row, evaluates it against a TFormulaContext and frees it. Every syntax
 * or reference failure goes through ReportError, which marks the handler faulty and throws
 * EParseError, while TFormulaContext caches block running totals for RelC.
 */
#include "corpus/results/Parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/my_string_functions_kinds.h"

namespace cv {

namespace {

constexpr char16_t kPiCode = 19;  // the code of maths_functions[mf_pi]
// Function codes are kPiCode + k for maths_functions index k, so code - kPiCode recovers k in
// FunctionOfCode.
constexpr char16_t kFirstFunctionCode = 20;
constexpr char16_t kLastFunctionCode = 28;

[[noreturn]] void RaiseMathsError() { throw EParseError(u"maths error"); }

// Turns an infinite or NaN result into "maths error", so Log of 0 (minus infinity) or Sqrt of -1
// (NaN) fails the row instead of giving a non-finite value.
long double Checked(long double v) {
    if (!std::isfinite(v)) RaiseMathsError();
    return v;
}

// A missing child counts as 1.0, the same default the base TNode answers.
long double OperandValue(const std::unique_ptr<TNode>& node, TFormulaContext& list) {
    return node ? node->ValueOf(list) : 1.0L;
}

// The "col;row" text of reference error messages; for example column 2, row 7 gives "2;7".
std::u16string ReferenceText(int32_t col, int32_t row) { return IntToStr(col) + u";" + IntToStr(row); }

// The function of a code 20-28 (maths_functions order after pi).
UnOpType FunctionOfCode(char16_t code) {
    // Code 20 becomes index 1. Any index the switch does not list gives uErr, whose node evaluates
    // to 1.0.
    switch (static_cast<TMathsFunctions>(code - kPiCode)) {
        case mf_RelativeCumulative: return uRelC;
        case mf_SquareRoot: return uSqrt;
        case mf_Exponential: return uExp;
        case mf_Sine: return uSin;
        case mf_Cosine: return uCos;
        case mf_Logarithm: return uLog;
        case mf_Squared: return uSqr;
        case mf_Relative: return uRel;
        case mf_Absolute: return uAbs;
        default: return uErr;
    }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The ';' is part of a number token, so "3;2" is read as one token and then split at the ';'.
bool IsNumberChar(char16_t c) { return IsDigit(c) || c == u'.' || c == u';'; }
bool IsOperator(char16_t c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }

// Digits with at most one "." and at least one digit.
bool ParseDecimal(std::u16string_view text, long double& value) {
    std::string ascii;
    int dots = 0, digits = 0;
    for (char16_t c : text) {
        if (c == u'.') ++dots;
        else if (IsDigit(c)) ++digits;
        else return false;
        // Only '.' and '0'-'9' reach this line, so narrowing to char keeps each character.
        ascii += static_cast<char>(c);
    }
    if (dots > 1 || digits == 0) return false;
    double d = 0;
    // The text is parsed as a double, so a literal carries double precision even though it is
    // stored as long double.
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), d,
                                           std::chars_format::fixed);
    // The whole token must be consumed; a partial parse is treated as an invalid number.
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return false;
    value = d;
    return true;
}

// Accepts unsigned decimal digits only; a row too large for int32 fails through from_chars'
// out-of-range result.
bool ParseRow(std::u16string_view text, int32_t& row) {
    if (text.empty()) return false;
    std::string ascii;
    for (char16_t c : text) {
        if (!IsDigit(c)) return false;
        ascii += static_cast<char>(c);
    }
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), row);
    return ec == std::errc() && end == ascii.data() + ascii.size();
}

void ReplaceAll(std::u16string& s, std::u16string_view what, std::u16string_view by) {
    if (what.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains `what` is not
    // replaced again. The empty-`what` guard above prevents an endless loop.
    for (size_t p = s.find(what); p != std::u16string::npos; p = s.find(what, p + by.size()))
        s.replace(p, what.size(), by);
}

// The length in bytes after conversion to the narrow form, which is what a stored short string
// must fit.
size_t StoredLength(std::u16string_view s) { return ConvertedFromWideString(s).size(); }

// One bracket level of a formula, parsed left to right.
class TLevelParser {
public:
    TLevelParser(TSubParse& sub, TParseFormulaHandler& boss, int32_t context_row)
        : sub_(sub), boss_(boss), context_row_(context_row) {}

    // Raises through Fail on the first error, so a returned tree is always non-null.
    std::unique_ptr<TNode> Parse(std::u16string_view s) {
        std::unique_ptr<TNode> root, left;
        binOpType op = bErr;
        std::vector<UnOpType> prefixes;  // pending functions and negations, outermost first
        // Starts at the context row. After a ";n" it stays n for the later numbers of this level
        // only, because nested levels start again from context_row_.
        int32_t row = context_row_;

        // A complete operand: wrapped by the pending prefixes, then either the
        // first operand or the right side of the pending operator.
        auto operand = [&](std::unique_ptr<TNode> node, size_t at) {
            // The prefixes are applied innermost first. For "-Sqrt4" the prefixes are [uNeg,
            // uSqrt], giving Neg(Sqrt(4)) = -2.
            for (auto p = prefixes.rbegin(); p != prefixes.rend(); ++p)
                node = std::make_unique<TUnOpNode>(*p, std::move(node));
            prefixes.clear();
            // The first operand of the level becomes the root.
            if (!root && !left) {
                root = std::move(node);
            } else if (left && op != bErr) {
                root = std::make_unique<TBinOpNode>(op, std::move(left), std::move(node));
                op = bErr;
            } else {
                // Two operands with no operator between them, as in "2(3)", give "operator
                // expected".
                Fail(4, s.substr(at));
            }
        };

        size_t i = 0;
        while (i < s.size()) {
            const size_t at = i;
            const char16_t c = s[i];
            if (c == u'(') {
                // Depth starts at 0 on the opening bracket itself, so the first step makes it 1
                // and the scan stops at the bracket that brings it back to 0.
                size_t depth = 0, j = i;
                for (; j < s.size(); ++j) {
                    if (s[j] == u'(') ++depth;
                    else if (s[j] == u')' && --depth == 0) break;
                }
                // An unmatched "(" reports "missing bracket" with the rest of the text.
                if (j >= s.size()) Fail(1, s.substr(at));
                const std::u16string_view inner = s.substr(i + 1, j - i - 1);
                // "()" reports "number expected" with "()" as its text.
                if (inner.empty()) Fail(5, s.substr(at, 2));
                // The inner level starts from context_row_, not from a row set by ";n" earlier in
                // this level.
                operand(TLevelParser(sub_, boss_, context_row_).Parse(inner), at);
                i = j + 1;
            } else if (IsNumberChar(c)) {
                size_t j = i;
                while (j < s.size() && IsNumberChar(s[j])) ++j;
                const std::u16string_view token = s.substr(i, j - i);
                const size_t semi = token.find(u';');
                long double value = 0;
                // The part before the first ';' must be a decimal. "3;2" gives value 3 in row 2,
                // while "3;2;1" fails because "2;1" is not a row.
                if (!ParseDecimal(token.substr(0, semi), value)) Fail(3, token);
                if (semi != std::u16string_view::npos) {
                    const std::u16string_view after = token.substr(semi + 1);
                    // "3;C" arrives as token "3;" followed by 'C'. The 'C' is consumed and row
                    // keeps its current value, which may be a row set earlier in this level.
                    if (after.empty() && j < s.size() && s[j] == u'C') {
                        ++j;  // ";C": the row stays
                    } else if (!ParseRow(after, row)) {
                        Fail(3, token);
                    }
                }
                // The node comes from the caller's factory, so its class can answer
                // GetValueElsewhere for Rel, Abs and RelC.
                operand(sub_.TVRef(row, value), at);
                i = j;
            } else if (c == kPiCode) {
                // Pi is a value node like any number; as an operand of Rel it names column 3 (pi
                // rounded).
                operand(sub_.TVRef(row, std::numbers::pi_v<long double>), at);
                ++i;
            } else if (c >= kFirstFunctionCode && c <= kLastFunctionCode) {
                // A function right after a complete operand, with no operator between, gives
                // "operator expected".
                if (root) Fail(4, s.substr(at));
                prefixes.push_back(FunctionOfCode(c));
                ++i;
            } else if (IsOperator(c)) {
                // Root is empty at the start and right after a binary operator. So "2+-3" reads
                // the '-' as a sign and gives Add(2, Neg(3)) = -1, while "2+*3" fails.
                if (!root) {
                    // An operand is expected: only a sign may come here.
                    if (c != u'-') Fail(5, s.substr(at));
                    prefixes.push_back(uNeg);
                } else {
                    // The finished operand so far becomes the left side. The next operand closes
                    // the pair in the lambda above.
                    left = std::move(root);
                    op = c == u'+' ? bAdd : c == u'-' ? bSub : c == u'*' ? bMul : bDiv;
                }
                ++i;
            } else {
                // Any other character, including a ')' with no opener, a letter or a stray quote,
                // is an invalid character.
                Fail(2, s.substr(at));
            }
        }
        // Covers empty text, a trailing operator ("2+" leaves root empty) and a dangling prefix
        // such as "-" or a lone function code.
        if (!root || !prefixes.empty()) Fail(5, u"");
        return root;
    }

private:
    [[noreturn]] void Fail(int32_t code, std::u16string_view text) {
        // ReportError never returns; it raises EParseError.
        boss_.ReportError(code, std::u16string(text));
    }

    TSubParse& sub_;
    TParseFormulaHandler& boss_;
    int32_t context_row_;
};

// Codes 1-7 map to reason messages. Any other code adds no reason to the message.
const TResStringRec* ReasonOf(int32_t code) {
    using namespace GeneralRuntime2Const;
    switch (code) {
        case 1: return &CVMissingBracket;
        case 2: return &CVInvalidCharacter;
        case 3: return &CVInvalidNumber;
        case 4: return &CVOperatorExpected;
        case 5: return &CVNumberExpected;
        case 6: return &CVBadExpression;
        case 7: return &CVQuotesForColumnNamesOnly;
        default: return nullptr;
    }
}

[[noreturn]] void RaiseBlockError(const std::u16string& what) {
    throw EReadError(Format(LoadResString(GeneralRuntime1Const::CVFileReadError), {what}));
}

}  // namespace

// ---------------------------------------------------------------------------
// TFormulaContext

struct TFormulaContext::TCumulativeCache {
    // Together with count, distinguisher and generation this forms the cache key. The -1 defaults
    // never match a valid column, so the first call always rebuilds.
    int32_t col = -1;
    int32_t count = -1;
    int32_t distinguisher = 0;
    uint64_t generation = 0;
    // The rows per block, so sums holds about 100 entries for a large list.
    int32_t step = 2;
    std::vector<long double> sums;  // sums[k]: the total of rows 0 .. k * step
};

TFormulaContext::TFormulaContext() = default;
TFormulaContext::~TFormulaContext() = default;

int32_t TFormulaContext::FormulaCacheDistinguisher() const { return 1; }

long double TFormulaContext::CumulativeValue(int32_t col, int32_t row) {
    const int32_t count = FormulaRowCount();
    // Row must lie in 0..count-1, so an empty list rejects every call.
    if (col < 0 || row < 0 || row >= count) throw EFormulaReferenceError(ReferenceText(col, row));
    if (!cache_) cache_ = std::make_unique<TCumulativeCache>();
    TCumulativeCache& c = *cache_;
    const int32_t distinguisher = FormulaCacheDistinguisher();
    // Any key change discards all block totals. They are then rebuilt lazily, only as far as the
    // requested row needs.
    if (c.col != col || c.count != count || c.distinguisher != distinguisher ||
        c.generation != generation_) {
        c.col = col;
        c.count = count;
        c.distinguisher = distinguisher;
        c.generation = generation_;
        // For count 1000 the step is 10. For count 50 it is 2, the minimum, which keeps step above
        // zero.
        c.step = std::max(count / 100, 2);
        c.sums.clear();
        // (count-1)/step is the block of the last row: 999/10 = 99, so 100 entries.
        c.sums.reserve(static_cast<size_t>((count - 1) / c.step + 1));
    }
    const int64_t step = c.step;
    const int64_t block = row / step;
    // Extending continues from the last cached total, or from 0 when none is cached yet.
    long double s = c.sums.empty() ? 0.0L : c.sums.back();
    for (int64_t k = static_cast<int64_t>(c.sums.size()); k <= block; ++k) {
        // Block 0 holds row 0 alone and block k adds rows (k-1)*step+1 .. k*step, so sums[k] is
        // the total of rows 0..k*step.
        const int64_t first = k == 0 ? 0 : (k - 1) * step + 1;
        // The r < count test clips the final block, which may be shorter than step.
        for (int64_t r = first; r <= k * step && r < count; ++r)
            s += FormulaColumnValue(col, static_cast<int32_t>(r));
        c.sums.push_back(s);
    }
    s = c.sums[static_cast<size_t>(block)];
    // Row 25 with step 10 takes sums[2] (rows 0..20) and adds rows 21..25, so each call reads at
    // most step-1 rows directly.
    for (int64_t r = block * step + 1; r <= row; ++r) s += FormulaColumnValue(col, static_cast<int32_t>(r));
    return s;
}

// ---------------------------------------------------------------------------
// Nodes

TNode::~TNode() = default;

// The base answers 1.0. The value-node class made by the list's TVRef can override this to read
// the list.
long double TNode::GetValueElsewhere(TFormulaContext&, bool) { return 1.0L; }
long double TNode::ValueOf(TFormulaContext&) { return 1.0L; }

TValuNode::TValuNode(int32_t a_row, long double a_value) : row(a_row), value(a_value) {
    // Rounds in the current rounding mode. A value beyond int32, an infinity or a NaN fails both
    // comparisons and gives col -1, which the reference check rejects.
    const long double rounded = std::nearbyint(a_value);
    col = rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()
              ? static_cast<int32_t>(rounded)
              : -1;
}

long double TValuNode::ValueOf(TFormulaContext&) { return value; }

TUnOpNode::TUnOpNode(UnOpType a_unop, std::unique_ptr<TNode> a_branch)
    : Unop(a_unop), Branch(std::move(a_branch)) {}

TUnOpNode::~TUnOpNode() {
    // An IsFree branch is released to its other owner; any other branch is deleted by the
    // unique_ptr.
    if (Branch && Branch->IsFree()) static_cast<void>(Branch.release());
}

long double TUnOpNode::ValueOf(TFormulaContext& list) {
    switch (Unop) {
        case uNeg: return Checked(0.0L - OperandValue(Branch, list));
        case uExp: return Checked(std::exp(OperandValue(Branch, list)));
        // Sqrt of a negative number is NaN and so raises "maths error".
        case uSqrt: return Checked(std::sqrt(OperandValue(Branch, list)));
        case uSqr: {
            const long double v = OperandValue(Branch, list);
            return Checked(v * v);
        }
        case uSin: return Checked(std::sin(OperandValue(Branch, list)));
        case uCos: return Checked(std::cos(OperandValue(Branch, list)));
        // Log of 0 is minus infinity and Log of a negative number is NaN; both raise "maths
        // error".
        case uLog: return Checked(std::log(OperandValue(Branch, list)));
        case uRel:
        case uAbs:
        case uRelC: {
            if (!Branch) return 1.0L;
            // Only a value-node branch is checked here. For example, with five rows the operand
            // "2;7" raises the reference error "2;7" because row 7 >= 5.
            if (const auto* v = dynamic_cast<const TValuNode*>(Branch.get())) {
                if (v->col < 0 || v->row < 0 || v->row >= list.FormulaRowCount())
                    throw EFormulaReferenceError(ReferenceText(v->col, v->row));
            }
            // Only RelC asks for the running total. A unary or binary branch uses the base
            // GetValueElsewhere and so gives 1.0.
            return Checked(Branch->GetValueElsewhere(list, Unop == uRelC));
        }
        case uErr:
        default: return 1.0L;
    }
}

TBinOpNode::TBinOpNode(binOpType a_binop, std::unique_ptr<TNode> a_left, std::unique_ptr<TNode> a_right)
    : Binop(a_binop), Left(std::move(a_left)), Right(std::move(a_right)) {}

TBinOpNode::~TBinOpNode() {
    if (Left && Left->IsFree()) static_cast<void>(Left.release());
    if (Right && Right->IsFree()) static_cast<void>(Right.release());
}

long double TBinOpNode::ValueOf(TFormulaContext& list) {
    // bErr and bUnary give 1.0 without evaluating either side.
    if (Binop < bAdd || Binop > bDiv) return 1.0L;
    // The left side is evaluated before the right, so its errors are raised first.
    const long double l = OperandValue(Left, list);
    const long double r = OperandValue(Right, list);
    switch (Binop) {
        case bAdd: return Checked(l + r);
        case bSub: return Checked(l - r);
        case bMul: return Checked(l * r);
        default:
            // A zero divisor raises "maths error" before dividing, whatever the left value.
            if (r == 0) RaiseMathsError();
            return Checked(l / r);
    }
}

// ---------------------------------------------------------------------------
// Forms of a formula

TColumnNameLookup ColumnNamesOf(std::span<const TGrid_head32> headings) {
    // The lambda captures the span, not the headings, and returns the first heading that matches.
    return [headings](std::u16string_view name) -> std::optional<int32_t> {
        for (const TGrid_head32& h : headings)
            if (h.heading == name) return h.original_column;
        return std::nullopt;
    };
}

std::u16string EvaluationForm(std::u16string_view original) {
    std::u16string s(original);
    ReplaceAll(s, u"\u00D7", u"*");
    ReplaceAll(s, u"\u00F7", u"/");
    ReplaceAll(s, u"\u00B7", u".");
    ReplaceAll(s, u"[", u"(");
    ReplaceAll(s, u"]", u")");
    for (int k = 0; k < kMathsFunctionCount; ++k)
        ReplaceAll(s, maths_functions[k], std::u16string(1, static_cast<char16_t>(kPiCode + k)));
    return s;
}

std::u16string TranslatedForm(std::u16string_view original) {
    const std::u16string s = EvaluationForm(original);
    std::u16string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        // "-3*-2" becomes "0-3*0-2". Evaluation never reads this form.
        if (s[i] == u'-' && (i == 0 || IsOperator(s[i - 1]) || s[i - 1] == u'(')) out += u'0';
        out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// TSubParse

TSubParse::TSubParse(TParseFormulaHandler& handler, std::u16string formula)
    : Boss(&handler), TheString(std::move(formula)) {}

TSubParse::~TSubParse() = default;

long double TSubParse::GetComputedValue(TFormulaContext& list, TValue_Ref a_TVRef, int32_t a_row) {
    // A null factory falls back to plain TValuNode.
    TVRef = a_TVRef ? a_TVRef : TValuNodeClass;
    context_row_ = a_row;
    // Once parsing has failed, each later call raises the stored message without parsing again.
    if (faulty) throw EParseError(fault_message);
    try {
        // The formula is parsed again on every call because its value nodes carry a_row.
        IntoTree(TheString, root);
    } catch (const EParseError& e) {
        // Only parse errors mark this formula faulty. Maths and reference errors fail the current
        // row only.
        faulty = true;
        fault_message = e.Message();
        throw;
    }
    // Moving the tree into a local frees it on every exit, including a thrown "maths error", and
    // leaves root empty.
    const std::unique_ptr<TNode> tree = std::move(root);
    try {
        return tree->ValueOf(list);
    } catch (const EFormulaReferenceError& e) {
        // A reference outside the list is reported as "invalid number" (code 3). ReportError
        // throws, so this path returns no value.
        Boss->ReportError(3, e.Message());
    }
}

void TSubParse::IntoTree(std::u16string_view formula, std::unique_ptr<TNode>& a_root) {
    a_root.reset();
    // The length counts characters of the evaluation form. A formula of 300 characters reports
    // "bad expression" with text "300 > 255".
    if (formula.size() > static_cast<size_t>(kMaxFormulaLength))
        Boss->ReportError(6, IntToStr(static_cast<int64_t>(formula.size())) + u" > " + IntToStr(kMaxFormulaLength));
    a_root = TLevelParser(*this, *Boss, context_row_).Parse(formula);
}

// ---------------------------------------------------------------------------
// TParseFormulaHandler

TParseFormulaHandler::TParseFormulaHandler() = default;
TParseFormulaHandler::~TParseFormulaHandler() = default;

// Drops every parsed formula, together with its faulty flag, so each is rebuilt from
// Original_Strings on its next evaluation.
void TParseFormulaHandler::FormulasChanged() { SubParseList.clear(); }

void TParseFormulaHandler::ReportError(int32_t code, const std::u16string& text) {
    // An index outside Original_Strings names an empty formula in the message.
    const bool known = current_string_num >= 0 && current_string_num < Original_Strings.Count();
    ReportErrorFor(known ? Original_Strings[current_string_num] : std::u16string(), code, text);
}

void TParseFormulaHandler::ReportErrorFor(const std::u16string& formula, int32_t code,
                                          const std::u16string& text) {
    faulty = true;
    // The message is the formula's "won't work" text, '\r', then " - text - " when text is given,
    // then the reason for the code.
    std::u16string message = Format(LoadResString(GeneralRuntime2Const::CVXWontWork), {formula});
    message += u'\r';
    if (!text.empty()) message += u" - " + text + u" - ";
    if (const TResStringRec* reason = ReasonOf(code)) message += reason->str();
    throw EParseError(std::move(message));
}

void TParseFormulaHandler::TranslateColumnReferences(const TColumnNameLookup& headings, std::u16string& s) {
    // An unchanged copy of the input, which the error message for an unclosed quote names.
    const std::u16string given = s;
    // The scan resumes at open, just past the inserted text, so an inserted name or number is
    // never scanned again.
    for (size_t open = s.find(u'"'); open != std::u16string::npos; open = s.find(u'"', open)) {
        const size_t close = s.find(u'"', open + 1);
        // An unclosed quote raises error 7 with the text after the quote.
        if (close == std::u16string::npos) ReportErrorFor(given, 7, s.substr(open + 1));
        std::u16string name = s.substr(open + 1, close - open - 1);
        // For example, `"Weight"*2` with Weight in column 4 first loses the quoted name, giving
        // `*2`, and then becomes `4*2`.
        s.erase(open, close - open + 1);
        std::u16string put;
        if (name.find(u'#') != std::u16string::npos) {
            // `"#7"` becomes 7, written as given without a lookup.
            std::erase(name, u'#');
            put = std::move(name);
        } else if (headings) {
            // An unknown name, or no lookup at all, leaves put empty, so the name simply
            // disappears: `"X"+1` becomes `+1`.
            if (const std::optional<int32_t> column = headings(name)) put = IntToStr(*column);
        }
        s.insert(open, put);
        open += put.size();
    }
}

bool TParseFormulaHandler::Translate_A_String(const std::u16string& formula, const TColumnNameLookup& headings) {
    std::u16string s = formula;
    TranslateColumnReferences(headings, s);
    // Spaces are removed after the names are resolved, so a quoted name can still contain spaces.
    std::erase(s, u' ');
    std::u16string translated = TranslatedForm(s);
    // Both forms must fit the stored field. The translated form can be longer, because of its
    // inserted zeros.
    if (StoredLength(s) > static_cast<size_t>(kMaxFormulaLength) ||
        StoredLength(translated) > static_cast<size_t>(kMaxFormulaLength)) {
        NewStringAdded = false;
        return false;
    }
    const int32_t before = Original_Strings.Count();
    Original_Strings.Add(std::move(s));
    Translated_Strings.Add(std::move(translated));
    // True only when Original_Strings grew and both lists stay the same length.
    NewStringAdded = Original_Strings.Count() > before && Original_Strings.Count() == Translated_Strings.Count();
    return NewStringAdded;
}

bool TParseFormulaHandler::Translate_A_String(const std::u16string& formula,
                                              std::span<const TGrid_head32> headings) {
    return Translate_A_String(formula, ColumnNamesOf(headings));
}

long double TParseFormulaHandler::GetComputedValue(int32_t i, TFormulaContext& list, TValue_Ref a_TVRef,
                                                   int32_t a_row, int32_t /*unused*/) {
    // A bad index raises before any state changes.
    static_cast<void>(Original_Strings.Get(i));  // EListError for a bad index
    // Sets the formula that ReportError names in its messages.
    current_string_num = i;
    TVRef = a_TVRef ? a_TVRef : TValuNodeClass;
    // Missing entries are built in order up to i. A first call with i = 3 on an empty list builds
    // formulas 0 to 3.
    while (static_cast<int32_t>(SubParseList.size()) <= i) {
        const int32_t next = static_cast<int32_t>(SubParseList.size());
        SubParseList.push_back(std::make_unique<TSubParse>(*this, EvaluationForm(Original_Strings[next])));
    }
    return SubParseList[static_cast<size_t>(i)]->GetComputedValue(list, TVRef, a_row);
}

bool TParseFormulaHandler::FormulaIsFaulty(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < SubParseList.size() && SubParseList[static_cast<size_t>(i)]->faulty;
}

void TParseFormulaHandler::MatchTo(std::span<const TGrid_head32> headings) {
    bool changed = false;
    // After a deletion i stays put, because the next formula has shifted into its place.
    for (int32_t i = 0; i < Original_Strings.Count();) {
        const std::u16string& formula = Original_Strings[i];
        const bool matched = std::any_of(headings.rbegin(), headings.rend(), [&](const TGrid_head32& h) {
            return h.extra_computed && h.heading == formula;
        });
        if (!matched) {
            ++i;
            continue;
        }
        Original_Strings.Delete(i);
        // Translated_Strings may be shorter, so its deletion is guarded.
        if (i < Translated_Strings.Count()) Translated_Strings.Delete(i);
        changed = true;
    }
    // Deleting shifts the formula indices, so the parsed formulas are discarded.
    if (changed) FormulasChanged();
    Global_Update_Parser = false;
}

bool TParseFormulaHandler::SaveToStream(TStream& stream) {
    const int32_t n = Original_Strings.Count();
    if (n == 0 || n != Translated_Strings.Count()) {
        stream.WriteValue<int32_t>(0);
        return false;
    }
    // Converted first, so that a form the field cannot hold writes nothing.
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<size_t>(n) * 2);
    // All translated forms are written first, then all originals, the order ReadFromStream
    // expects.
    for (const TStringList* list : {&Translated_Strings, &Original_Strings})
        for (int32_t i = 0; i < n; ++i) bytes.push_back(ConvertedFromWideString((*list)[i]));
    for (const std::string& b : bytes)
        if (b.size() > static_cast<size_t>(kMaxFormulaLength))
            throw EWriteError(Format(u"SaveToStream: a formula of %d bytes is too long for its field",
                                     {static_cast<int64_t>(b.size())}));
    stream.WriteValue<int32_t>(n);
    for (const std::string& b : bytes) WriteShortString(stream, b);
    return true;
}

bool TParseFormulaHandler::ReadFromStream(TStream& stream) {
    // The formulas are cleared first, so a damaged block leaves none.
    Original_Strings.Clear();
    Translated_Strings.Clear();
    FormulasChanged();
    NewStringAdded = false;
    const int32_t n = stream.ReadValue<int32_t>();
    // Each formula takes at least its two length bytes.
    int64_t left = std::numeric_limits<int64_t>::max();
    try {
        // The bytes left in the stream. When the size is unknown, left stays at the maximum and
        // only the reads themselves can fail.
        left = stream.Size() - stream.Position();
    } catch (const Exception&) {
        // A stream that cannot tell its size: the reads themselves fail.
    }
    // The multiplication is done in 64 bits so it cannot overflow. With n = 1000 and 1500 bytes
    // left, 2000 > 1500 raises the block error.
    if (n < 0 || static_cast<int64_t>(n) * 2 > left) RaiseBlockError(u"formulas " + IntToStr(n));
    std::vector<std::u16string> forms;
    forms.reserve(static_cast<size_t>(n) * 2);
    // All 2n strings are read before any is added, so a read that raises part way leaves both
    // lists empty.
    for (int64_t k = 0; k < static_cast<int64_t>(n) * 2; ++k) {
        const std::string b = ReadShortString(stream);
        forms.push_back(ConvertedToWideString(0u, b.data(), static_cast<int32_t>(b.size())));
    }
    for (int32_t i = 0; i < n; ++i) {
        // The first n strings are translated forms and the next n are their originals.
        Translated_Strings.Add(std::move(forms[static_cast<size_t>(i)]));
        Original_Strings.Add(std::move(forms[static_cast<size_t>(n + i)]));
    }
    return true;
}

}  // namespace cv
