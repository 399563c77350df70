// Unit Parser: the formulas of a result list's computed columns.
//
// A formula is typed with column names in double quotes, numbers, the four
// operators + - * / (also × and ÷), brackets (also [ ]) and the functions of
// the runtime's maths_functions table: "(pi)", "RelC", "Sqrt", "Exp", "Sin",
// "Cos", "Log", "Sqr", "Rel", "Abs". A number followed by ";n" is read in row
// n (and so are the numbers after it in the same bracket level); ";C" keeps
// the current row.
//
// Operators have no precedence: a formula combines strictly from left to
// right and brackets group ("2+3*4" is 20). A minus sign where an operand is
// expected negates the operand that follows it ("2*-3" is -6). A function
// applies to the operand that follows it ("Sqrt4+(5)" is 7); Rel, Abs and
// RelC read the column numbered by that operand: its value in the row being
// computed, or for RelC its running total from the first row.
//
// Each formula is kept in two forms (stored in this order in the saved list):
//   Translated_Strings  the internal form the suite's other tools read: column
//                       names as numbers, function names as codes 19-28, and a
//                       "0" before every minus sign that starts an operand;
//   Original_Strings    the text with column names resolved and spaces
//                       removed.
// Evaluation always works from a form derived from Original_Strings (codes
// for the function names, no inserted zeros), so a formula read from a saved
// list gives the values it gave when typed.
//
// Errors. A syntax error raises EParseError "<formula> won't work:\r - <text>
// - <reason>" for that formula only; the formula keeps failing with the same
// error (FormulaIsFaulty tells without raising) while the other formulas of
// the list are evaluated as usual. Arithmetic that has no finite result
// (division by zero included) raises EParseError "maths error" for that row.
// A column or row reference outside the list raises the "invalid number"
// error for that row.
//
// Threads: nothing here is process-wide; a handler and its evaluation
// context are used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

class TStream;
struct TGrid_head32;

// A formula that cannot be parsed or evaluated.
class EParseError : public Exception {
    using Exception::Exception;
};

// A column or row reference of a formula that lies outside the list: the
// message is the reference "col;row". The handler reports it as the formula's
// "invalid number" error.
class EFormulaReferenceError : public EParseError {
    using EParseError::EParseError;
};

// The longest formula, in characters of either stored form (a short string).
inline constexpr int32_t kMaxFormulaLength = 255;

// ---------------------------------------------------------------------------
// Evaluation context: what a formula needs of the list it is computed on. The
// result list implements it.
//
// The list must call BumpGeneration whenever the values or the order of its
// rows change: rows added, inserted, removed, reordered (any sort, a change of
// view), joined or unjoined, zapped, edited, or the list cleared or loaded.
// That drops the running totals cached for RelC. A change of the row count or
// of FormulaCacheDistinguisher drops them as well.
class TFormulaContext {
public:
    TFormulaContext();
    virtual ~TFormulaContext();
    TFormulaContext(const TFormulaContext&) = delete;
    TFormulaContext& operator=(const TFormulaContext&) = delete;

    // The number of rows.
    virtual int32_t FormulaRowCount() const = 0;
    // The numeric value of column col (>= 0) in row (0 <= row < FormulaRowCount):
    // the list's numerical data of the cell.
    virtual long double FormulaColumnValue(int32_t col, int32_t row) = 0;
    // Part of the running-total cache key; a list whose row order depends on
    // a view answers a different number per view. The base answers 1.
    virtual int32_t FormulaCacheDistinguisher() const;

    // The total of column col over rows 0 .. row (0 <= row < FormulaRowCount,
    // col >= 0), summed in row order. Block totals are cached (about 100 per
    // column, sized to the list) until the column, the row count, the
    // distinguisher or the generation changes. A reference outside the list
    // raises EFormulaReferenceError.
    long double CumulativeValue(int32_t col, int32_t row);

    // Drops the cached running totals (see above).
    void BumpGeneration() { ++generation_; }
    uint64_t Generation() const { return generation_; }

private:
    struct TCumulativeCache;
    std::unique_ptr<TCumulativeCache> cache_;
    uint64_t generation_ = 0;
};

// ---------------------------------------------------------------------------
// Expression nodes

class TNode {
public:
    TNode() = default;
    virtual ~TNode();
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    // A node with either set is owned elsewhere: its parent does not free it.
    void* PFree1 = nullptr;
    void* PFree2 = nullptr;
    bool IsFree() const { return PFree1 != nullptr || PFree2 != nullptr; }

    // The value this node names in the list; the base answers 1.0.
    virtual long double GetValueElsewhere(TFormulaContext& list, bool cumulative);
    // The node's value; the base answers 1.0. Raises EParseError "maths error"
    // when the arithmetic has no finite result.
    virtual long double ValueOf(TFormulaContext& list);
};

// A number of the formula; as an operand of Rel, Abs or RelC it names column
// `col` in row `row`.
class TValuNode : public TNode {
public:
    TValuNode(int32_t a_row, long double a_value);

    int32_t col;  // value rounded (halves to even); -1 when out of range
    int32_t row;
    long double value;

    long double ValueOf(TFormulaContext& list) override;
};

// The class of the value nodes a parse creates: a maker of such nodes.
// A list passes NewValueNode<its value-node class>.
using TValue_Ref = std::unique_ptr<TValuNode> (*)(int32_t row, long double value);
template <class T>
std::unique_ptr<TValuNode> NewValueNode(int32_t row, long double value) {
    return std::make_unique<T>(row, value);
}
inline constexpr TValue_Ref TValuNodeClass = &NewValueNode<TValuNode>;

enum UnOpType : uint8_t { uErr, uNeg, uExp, uSqrt, uSqr, uSin, uCos, uLog, uRel, uRelC, uAbs };
enum binOpType : uint8_t { bErr, bAdd, bSub, bMul, bDiv, bUnary };

class TUnOpNode : public TNode {
public:
    TUnOpNode(UnOpType a_unop, std::unique_ptr<TNode> a_branch);
    ~TUnOpNode() override;  // frees Branch unless it IsFree

    UnOpType Unop;
    std::unique_ptr<TNode> Branch;

    // Rel, Abs and RelC of anything but a single value node give 1.0.
    long double ValueOf(TFormulaContext& list) override;
};

class TBinOpNode : public TNode {
public:
    TBinOpNode(binOpType a_binop, std::unique_ptr<TNode> a_left, std::unique_ptr<TNode> a_right);
    ~TBinOpNode() override;  // frees Left and Right unless they are IsFree

    binOpType Binop;
    std::unique_ptr<TNode> Left;
    std::unique_ptr<TNode> Right;

    long double ValueOf(TFormulaContext& list) override;
};

// ---------------------------------------------------------------------------
// Formulas

class TParseFormulaHandler;

// Resolves a quoted column name to its column number; nullopt when no column
// has that name.
using TColumnNameLookup = std::function<std::optional<int32_t>(std::u16string_view name)>;
// The first heading (in order) whose `heading` text equals the name, case
// sensitively, gives its `original_column`. The headings must outlive the
// lookup.
TColumnNameLookup ColumnNamesOf(std::span<const TGrid_head32> headings);

// One formula ready for evaluation.
class TSubParse {
public:
    // formula: the form to evaluate (see EvaluationForm).
    TSubParse(TParseFormulaHandler& handler, std::u16string formula);
    ~TSubParse();

    TParseFormulaHandler* Boss;
    std::u16string TheString;
    std::unique_ptr<TNode> root;  // the tree while an evaluation runs
    TValue_Ref TVRef = TValuNodeClass;
    bool faulty = false;           // the formula failed to parse
    std::u16string fault_message;  // the message it failed with

    // Parses TheString with value nodes of class a_TVRef in row a_row and
    // answers the tree's value. Raises EParseError for a syntax error (again on
    // every later call), "maths error", or a reference outside the list.
    long double GetComputedValue(TFormulaContext& list, TValue_Ref a_TVRef, int32_t a_row);

    // Parses formula into a_root (numbers in the row of the last
    // GetComputedValue, 0 before). Formulas longer than kMaxFormulaLength are
    // refused with "bad expression".
    void IntoTree(std::u16string_view formula, std::unique_ptr<TNode>& a_root);

private:
    int32_t context_row_ = 0;
};

using TSubParseList = std::vector<std::unique_ptr<TSubParse>>;

// The form of a formula that is evaluated: × ÷ · [ ] as * / . ( ) and the
// function names of maths_functions (in table order, case sensitively) as the
// codes 19 to 28.
std::u16string EvaluationForm(std::u16string_view original);
// The stored internal form: EvaluationForm with a "0" before every "-" that
// starts the formula or follows ( * + - /.
std::u16string TranslatedForm(std::u16string_view original);

// The formulas of one result list.
class TParseFormulaHandler {
public:
    TParseFormulaHandler();
    ~TParseFormulaHandler();
    TParseFormulaHandler(const TParseFormulaHandler&) = delete;
    TParseFormulaHandler& operator=(const TParseFormulaHandler&) = delete;

    TSubParseList SubParseList;     // parsed formulas, made on demand in formula order
    TValue_Ref TVRef = TValuNodeClass;  // value-node class of the last evaluation
    bool faulty = false;            // some formula raised an error (the others still work)
    int32_t current_string_num = 0;  // the formula named in error messages
    bool NewStringAdded = false;    // the last Translate_A_String added a formula
    TStringList Original_Strings;
    TStringList Translated_Strings;

    // Resolves the quoted column names of formula, removes its spaces and
    // appends both forms. True (also NewStringAdded) when a formula was added
    // and both lists have the same count. A formula whose stored forms would
    // exceed kMaxFormulaLength bytes is not added (false).
    bool Translate_A_String(const std::u16string& formula, const TColumnNameLookup& headings);
    bool Translate_A_String(const std::u16string& formula, std::span<const TGrid_head32> headings);

    // Replaces each quoted name of s: a name with "#" by the name without its
    // "#"s (a column number written directly), a column's name by its number;
    // other names are dropped. An unclosed quote raises error 7.
    void TranslateColumnReferences(const TColumnNameLookup& headings, std::u16string& s);

    // The value of formula i in row a_row of list, with column operands of
    // class a_TVRef. unused is not used. A bad index raises EListError.
    long double GetComputedValue(int32_t i, TFormulaContext& list, TValue_Ref a_TVRef, int32_t a_row,
                                 int32_t unused = 0);
    // Formula i has failed to parse (false for one not yet evaluated).
    bool FormulaIsFaulty(int32_t i) const;

    // Deletes every formula whose text equals the `heading` of some computed
    // heading (`extra_computed`); then clears Global_Update_Parser.
    void MatchTo(std::span<const TGrid_head32> headings);

    // Stream form: int32 n, n translated and n original formulas as short
    // strings in the default code page; n is 0 (and the answer false) when
    // there are no formulas or the two lists differ in length.
    bool SaveToStream(TStream& stream);
    // Replaces the formulas by the stored ones. A damaged block (negative n,
    // more formulas than the bytes left can hold, a short read) raises
    // EReadError and leaves no formulas.
    bool ReadFromStream(TStream& stream);

    // Sets faulty and raises EParseError for error code 1-7 with text.
    [[noreturn]] void ReportError(int32_t code, const std::u16string& text);

private:
    [[noreturn]] void ReportErrorFor(const std::u16string& formula, int32_t code,
                                     const std::u16string& text);
    void FormulasChanged();
};

}  // namespace cv
