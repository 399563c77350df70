/*
 * Tests the formula handler from typed text to value. Translate_A_String stores each formula
 * twice: the original with blanks dropped, and a translated form in which function names become
 * single control characters and a 0 goes before each sign. GetComputedValue evaluates a stored
 * formula for one row through a TFormulaContext, building value nodes with the factory it is
 * given; running totals are cached by the context until its generation or row count changes. The
 * tests also cover the stream form (a count, then the translated and original strings), MatchTo,
 * and input built to exhaust length, nesting or number size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "corpus/results/Parser.h"
#include "platform/vcl/Classes.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

// A list of numeric columns: column c of row r is cols[c][r]; columns it does
// not hold answer 1.0.
class NumberList : public TFormulaContext {
public:
    // `cols[c][r]` is the cell. Any column index outside `cols` answers 1.0, which the Rel(5) case
    // relies on.
    std::vector<std::vector<long double>> cols;
    int32_t rows = 0;
    // `reads` counts cell reads so the caching tests can check how many rows a total touched.
    int reads = 0;

    int32_t FormulaRowCount() const override { return rows; }
    long double FormulaColumnValue(int32_t col, int32_t row) override {
        ++reads;
        // Fails the test if the handler asks for a row outside the list, so every range check has
        // to come before the read.
        EXPECT_TRUE(row >= 0 && row < rows) << row;
        if (col < 0 || static_cast<size_t>(col) >= cols.size()) return 1.0L;
        return cols[static_cast<size_t>(col)][static_cast<size_t>(row)];
    }
};

// The value node a result list hands over: Rel and Abs read the cell, RelC the
// running total.
class ColumnValue : public TValuNode {
public:
    using TValuNode::TValuNode;
    // Rel and Abs read the cell, while RelC asks the context's running total. CumulativeValue and
    // BumpGeneration belong to TFormulaContext and are not overridden here.
    long double GetValueElsewhere(TFormulaContext& list, bool cumulative) override {
        return cumulative ? list.CumulativeValue(col, row) : list.FormulaColumnValue(col, row);
    }
};
// The factory handed to GetComputedValue. Passing TValuNodeClass instead gives nodes that never
// read the list.
constexpr TValue_Ref kColumnValue = &NewValueNode<ColumnValue>;

class ParserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wdef_initialization(); }

    void SetUp() override {
        // Three rows; column 1: 10, 20, 30; column 2: 4, 5, 8.
        list.rows = 3;
        // Column 0 is all zeros, which lets "1/Rel(0)" divide by zero.
        list.cols = {{0, 0, 0}, {10, 20, 30}, {4, 5, 8}};
    }

    // `headings` resolves quoted column names during translation; it is empty unless a test fills
    // it.
    bool Add(const std::u16string& formula) { return handler.Translate_A_String(formula, headings); }

    // The default row is 1, the second row, where column 1 holds 20 and column 2 holds 5.
    long double Value(int32_t i, int32_t row = 1) {
        return handler.GetComputedValue(i, list, kColumnValue, row);
    }

    // Returns the parse error's message, or "(no error)" when the value comes out without
    // throwing.
    std::u16string ErrorOf(int32_t i, int32_t row = 1) {
        try {
            Value(i, row);
        } catch (const EParseError& e) {
            return e.Message();
        }
        return u"(no error)";
    }

    NumberList list;
    TParseFormulaHandler handler;
    std::vector<TGrid_head32> headings;
};

// ---- values ----

struct ValueCase {
    const char16_t* formula;
    int32_t row;
    long double expected;
};

TEST_F(ParserTest, FormulasGiveTheirValues) {
    const long double pi = std::numbers::pi_v<long double>;
    // There is no precedence: "2+3*4" is (2+3)*4, which is 20. At row 2, RelC(1) is 10+20+30=60.
    // At row 0, "Rel1;2+Rel2" reads both at row 2, giving 30+8=38. Bracketed, the row stays
    // inside: 30+4=34.
    const ValueCase cases[] = {
        // left to right, no precedence; brackets group
        {u"2+3*4", 1, 20},
        {u"2+(3*4)", 1, 14},
        {u"2-3-4", 1, -5},
        {u"8/2/2", 1, 2},
        {u"((1+2)*(3+4))", 1, 21},
        // a sign binds to the operand after it
        {u"-5+2", 1, -3},
        {u"2*-3", 1, -6},
        {u"2--3", 1, 5},
        {u"--3", 1, 3},
        {u"-(2+3)*2", 1, -10},
        {u"-Sqrt4", 1, -2},
        {u"2*-Sqr3", 1, -18},
        // numbers
        {u"1.5+.5", 1, 2},
        {u"7.", 1, 7},
        // the symbols of the typed form
        {u"2\u00D73", 1, 6},
        {u"6\u00F74", 1, 1.5L},
        {u"1\u00B75*2", 1, 3},
        {u"[2+3]*2", 1, 10},
        {u"2 + 3", 1, 5},
        // every function of maths_functions
        {u"(pi)", 1, pi},
        {u"Cos(pi)", 1, -1},
        {u"Sin((pi)/2)", 1, 1},
        {u"Exp(0)+Exp1", 1, 1 + std::exp(1.0L)},
        {u"Log(Exp2)", 1, 2},
        {u"Sqrt4+(5)", 1, 7},
        {u"SqrtSqrt16", 1, 2},
        {u"Sqr3", 1, 9},
        {u"Rel(1)", 1, 20},
        {u"Abs(2)", 2, 8},
        {u"RelC(1)", 2, 60},
        {u"RelC1", 0, 10},
        // references to other columns, and rows named with ;
        {u"Rel(1)/Rel(2)*100", 1, 400},
        {u"Rel(1;0)", 2, 10},
        {u"Rel(1;C)", 2, 30},
        {u"Rel1;2+Rel2", 0, 38},  // the row of ;2 serves the rest of the level
        {u"Rel(1;2)+Rel(2)", 0, 34},  // ... but not other levels
        {u"RelC(2;1)", 0, 9},
        {u"Rel(5)", 1, 1},        // a column the list does not hold: its answer
        {u"Rel(2+3)", 1, 1},      // not a single value: 1.0
        {u"Rel(1.4)", 1, 20},     // the column number is rounded
    };
    for (const ValueCase& c : cases) {
        // The new formula's index is the count before adding it.
        const int32_t i = handler.Original_Strings.Count();
        ASSERT_TRUE(Add(c.formula)) << i;
        // The trace narrows each UTF-16 unit to one byte, so symbols such as × do not show as
        // typed.
        SCOPED_TRACE(std::string(handler.Original_Strings[i].begin(), handler.Original_Strings[i].end()));
        // The tolerance absorbs rounding in pi, Cos, Sin, Exp and Log.
        EXPECT_NEAR(static_cast<double>(Value(i, c.row)), static_cast<double>(c.expected), 1e-12);
    }
}

TEST_F(ParserTest, PlainValueNodesAnswerOneForColumns) {
    ASSERT_TRUE(Add(u"Rel(1)+RelC(2)"));
    // Plain value nodes answer 1 for each reference, so the sum is 2 and the list is never read.
    EXPECT_EQ(handler.GetComputedValue(0, list, TValuNodeClass, 1), 2.0L);
    EXPECT_EQ(list.reads, 0);
}

struct ErrorCase {
    const char16_t* formula;
    const char16_t* message;
};

TEST_F(ParserTest, BadFormulasRaiseTheirError) {
    // An error has the form formula, " won't work:\r", then " - fragment - reason", or just the
    // reason when the text ends first. Arithmetic errors give only "maths error". Every such
    // formula is still accepted by Add.
    const ErrorCase cases[] = {
        {u"(2+3", u"(2+3 won't work:\r - (2+3 - missing bracket"},
        {u"2+(3*(4)", u"2+(3*(4) won't work:\r - (3*(4) - missing bracket"},
        {u"2$3", u"2$3 won't work:\r - $3 - invalid character"},
        {u"2+3)", u"2+3) won't work:\r - ) - invalid character"},
        {u"1.2.3", u"1.2.3 won't work:\r - 1.2.3 - invalid number"},
        {u"Rel(1;)", u"Rel(1;) won't work:\r - 1; - invalid number"},
        {u"Rel(1;2.5)", u"Rel(1;2.5) won't work:\r - 1;2.5 - invalid number"},
        {u"(2)(3)", u"(2)(3) won't work:\r - (3) - operator expected"},
        {u"2+3(4)", u"2+3(4) won't work:\r - (4) - operator expected"},
        {u"2Sqrt4", u"2Sqrt4 won't work:\r - \x15" u"4 - operator expected"},
        {u"*3", u"*3 won't work:\r - *3 - number expected"},
        {u"2*+3", u"2*+3 won't work:\r - +3 - number expected"},
        {u"2+", u"2+ won't work:\rnumber expected"},
        {u"Sqrt", u"Sqrt won't work:\rnumber expected"},
        {u"2+()", u"2+() won't work:\r - () - number expected"},
        {u"", u" won't work:\rnumber expected"},
        // references outside the list (three rows)
        {u"Rel(1;3)", u"Rel(1;3) won't work:\r - 1;3 - invalid number"},
        {u"RelC(1;7)", u"RelC(1;7) won't work:\r - 1;7 - invalid number"},
        {u"Rel(99999999999)", u"Rel(99999999999) won't work:\r - -1;1 - invalid number"},
        // arithmetic without a finite result
        {u"1/0", u"maths error"},
        {u"0/0", u"maths error"},
        {u"1/(2-2)", u"maths error"},
        {u"Log0", u"maths error"},
        {u"Sqrt-1", u"maths error"},
        {u"Exp100000", u"maths error"},
    };
    for (const ErrorCase& c : cases) {
        const int32_t i = handler.Original_Strings.Count();
        // Add accepts these formulas; the error appears only when they are evaluated.
        ASSERT_TRUE(Add(c.formula));
        EXPECT_EQ(ErrorOf(i), c.message) << i;
    }
}

// With rows 10/20/30 and 4/5/8, the values are 20+1=21 at row 1, 4*3=12 at row 0, and 30+1=31 and
// 8*3=24 at row 2.
TEST_F(ParserTest, ABadFormulaFailsForItsOwnColumnOnly) {
    ASSERT_TRUE(Add(u"Rel(1)+1"));
    ASSERT_TRUE(Add(u"(2"));
    ASSERT_TRUE(Add(u"Rel(2)*3"));
    ASSERT_TRUE(Add(u"1/Rel(0)"));

    EXPECT_EQ(Value(0), 21);
    const std::u16string bad = ErrorOf(1);
    EXPECT_EQ(bad, u"(2 won't work:\r - (2 - missing bracket");
    // A parse error marks the formula faulty, and later rows fail with the same message. A maths
    // error fails only that evaluation and leaves the formula unmarked.
    EXPECT_TRUE(handler.FormulaIsFaulty(1));
    EXPECT_EQ(Value(2, 0), 12);
    EXPECT_EQ(Value(0, 2), 31);
    // it keeps failing with its own message
    EXPECT_EQ(ErrorOf(1, 2), bad);
    // an arithmetic error fails that row; the formula is not marked
    EXPECT_EQ(ErrorOf(3), u"maths error");
    EXPECT_FALSE(handler.FormulaIsFaulty(3));
    EXPECT_FALSE(handler.FormulaIsFaulty(0));
    EXPECT_EQ(Value(2, 2), 24);
}

TEST_F(ParserTest, BadIndexRaisesListError) {
    ASSERT_TRUE(Add(u"1"));
    // Index 1 (past the single formula) and index -1 raise EListError. FormulaIsFaulty with an
    // index out of range simply answers false.
    EXPECT_THROW(Value(1), EListError);
    EXPECT_THROW(Value(-1), EListError);
    EXPECT_FALSE(handler.FormulaIsFaulty(5));
}

// ---- translation ----

TEST_F(ParserTest, TranslationResolvesColumnNamesAndCodes) {
    // Headings map a name to an original column number. Names are matched case-sensitively, "#12"
    // names column 12 directly, and an unknown name leaves empty brackets.
    headings.resize(3);
    headings[0].heading = u"Word";
    headings[0].original_column = 1;
    headings[1].heading = u"Freq.";
    headings[1].original_column = 2;
    headings[2].heading = u"Texts";
    headings[2].original_column = 3;

    struct {
        const char16_t* typed;
        const char16_t* original;
        const char16_t* translated;
    } const cases[] = {
        {u"Rel(\"Freq.\") / Rel(\"Texts\") * 100", u"Rel(2)/Rel(3)*100", u"\x1b(2)/\x1b(3)*100"},
        {u"Rel(\"Nothing\")+1", u"Rel()+1", u"\x1b()+1"},
        {u"Rel(\"#12\")", u"Rel(12)", u"\x1b(12)"},
        {u"Rel(\"texts\")", u"Rel()", u"\x1b()"},  // names are case-sensitive
        {u"-5+2", u"-5+2", u"0-5+2"},
        {u"2*-3", u"2*-3", u"2*0-3"},
        {u"(-1)--2", u"(-1)--2", u"(0-1)-0-2"},
        {u"RelC(1)+Rel(1)", u"RelC(1)+Rel(1)", u"\x14(1)+\x1b(1)"},
        {u"Sqrt4+Sqr2", u"Sqrt4+Sqr2", u"\x15" u"4+\x1a" u"2"},
        {u"(pi)\u00D7[2\u00F74]", u"(pi)\u00D7[2\u00F74]", u"\x13*(2/4)"},
        {u"Exp1+Sin1+Cos1+Log1+Abs1", u"Exp1+Sin1+Cos1+Log1+Abs1", u"\x16" u"1+\x17" u"1+\x18" u"1+\x19" u"1+\x1c" u"1"},
    };
    // Each case checks both stored forms: blanks dropped, ×, ÷ and [] turned into *, / and (), and
    // a 0 inserted before every sign.
    for (const auto& c : cases) {
        const int32_t i = handler.Original_Strings.Count();
        EXPECT_TRUE(Add(c.typed));
        EXPECT_TRUE(handler.NewStringAdded);
        EXPECT_EQ(handler.Original_Strings[i], c.original);
        EXPECT_EQ(handler.Translated_Strings[i], c.translated);
    }
    // Formula 0 at row 1 is Rel(2)/Rel(3)*100 = 5/1*100 = 500, since column 3 is not held and
    // answers 1.0.
    EXPECT_EQ(Value(0), 500);  // column 3 is not held: 1.0
}

// An unclosed quote is refused by Add itself, not at evaluation, and neither list gains an entry.
TEST_F(ParserTest, UnclosedQuoteIsRefused) {
    try {
        Add(u"Rel(\"Freq)");
        FAIL() << "no error";
    } catch (const EParseError& e) {
        EXPECT_EQ(e.Message(), u"Rel(\"Freq) won't work:\r - Freq) - quotes (\") used for Column names only");
    }
    EXPECT_EQ(handler.Original_Strings.Count(), 0);
    EXPECT_EQ(handler.Translated_Strings.Count(), 0);
}

// ---- stored form ----

const std::vector<uint8_t> kStoredFormulas = {
    2, 0, 0, 0,                          // two formulas
    5, '2', '*', '0', '-', '3',          // translated
    4, 0x15, '4', '*', '2',
    4, '2', '*', '-', '3',               // original
    7, 'S', 'q', 'r', 't', '4', 0xD7, '2',
};

// Copies the whole stream, whatever its position, for comparing with expected bytes.
std::vector<uint8_t> Bytes(TMemoryStream& m) {
    const uint8_t* p = m.Memory();
    return {p, p + m.Size()};
}

TEST_F(ParserTest, FormulasAreStoredAndLoadedBack) {
    ASSERT_TRUE(Add(u"2 * -3"));
    ASSERT_TRUE(Add(u"Sqrt4\u00D72"));
    TMemoryStream m;
    EXPECT_TRUE(handler.SaveToStream(m));
    // The layout is a 4-byte little-endian count, then every translated string, then every
    // original, each as a one-byte length and one byte per character; × is stored as 0xD7.
    EXPECT_EQ(Bytes(m), kStoredFormulas);

    TParseFormulaHandler loaded;
    m.SetPosition(0);
    EXPECT_TRUE(loaded.ReadFromStream(m));
    EXPECT_EQ(m.Position(), m.Size());
    // Loading is not a new addition, so NewStringAdded stays false.
    EXPECT_FALSE(loaded.NewStringAdded);
    ASSERT_EQ(loaded.Original_Strings.Count(), 2);
    EXPECT_EQ(loaded.Original_Strings[1], u"Sqrt4\u00D72");
    EXPECT_EQ(loaded.Translated_Strings[1], u"\x15" u"4*2");
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(loaded.GetComputedValue(i, list, kColumnValue, 0), Value(i, 0));
    EXPECT_EQ(loaded.GetComputedValue(0, list, kColumnValue, 0), -6);
}

// Here the stored translated form "1" disagrees with the original "Rel(2)". Evaluation follows the
// original, giving 8 at row 2, yet "1" is kept and saved back unchanged.
TEST_F(ParserTest, LoadedFormulasAreEvaluatedFromTheirOriginalText) {
    // Another tool's internal form is kept as it is but not evaluated.
    const std::vector<uint8_t> stored = {1, 0, 0, 0, 1, '1', 6, 'R', 'e', 'l', '(', '2', ')'};
    TMemoryStream m;
    m.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
    m.SetPosition(0);
    ASSERT_TRUE(handler.ReadFromStream(m));
    EXPECT_EQ(handler.Translated_Strings[0], u"1");
    EXPECT_EQ(Value(0, 2), 8);

    TMemoryStream again;
    EXPECT_TRUE(handler.SaveToStream(again));
    EXPECT_EQ(Bytes(again), stored);
}

TEST_F(ParserTest, LoadingReplacesFormulasAlreadyEvaluated) {
    ASSERT_TRUE(Add(u"1+1"));
    EXPECT_EQ(Value(0), 2);
    TMemoryStream m;
    m.WriteBuffer(kStoredFormulas.data(), static_cast<int64_t>(kStoredFormulas.size()));
    m.SetPosition(0);
    // Reading replaces the formula already evaluated: index 0 now yields -6 instead of 2.
    ASSERT_TRUE(handler.ReadFromStream(m));
    EXPECT_EQ(Value(0), -6);
}

TEST_F(ParserTest, NothingToStoreWritesZero) {
    TMemoryStream m;
    // With nothing to store, the save returns false and writes a zero count.
    EXPECT_FALSE(handler.SaveToStream(m));
    EXPECT_EQ(Bytes(m), (std::vector<uint8_t>{0, 0, 0, 0}));

    // Adding to only one list makes the lengths differ, and that too is saved as a zero count.
    handler.Original_Strings.Add(u"1");  // lists of different lengths
    TMemoryStream m2;
    EXPECT_FALSE(handler.SaveToStream(m2));
    EXPECT_EQ(Bytes(m2), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(ParserTest, DamagedStoredFormulasRaiseReadError) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {1, 0},                                      // short count
        {0xFF, 0xFF, 0xFF, 0xFF},                    // negative count
        {0x00, 0x00, 0x00, 0x40, 1, 'x', 1, 'x'},    // more formulas than bytes
        {1, 0, 0, 0, 5, '2', '*'},                   // short string cut
        {2, 0, 0, 0, 1, '1', 1, '2', 1, '1'},        // second original missing
    };
    for (const auto& bytes : damaged) {
        // A formula is added before each read, to show that a damaged stream leaves both lists
        // empty rather than keeping it.
        ASSERT_TRUE(Add(u"1"));
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        m.SetPosition(0);
        EXPECT_THROW(handler.ReadFromStream(m), EReadError) << bytes.size();
        EXPECT_EQ(handler.Original_Strings.Count(), 0);
        EXPECT_EQ(handler.Translated_Strings.Count(), 0);
    }
}

// ---- MatchTo ----

TEST_F(ParserTest, MatchToDropsFormulasOfComputedHeadings) {
    ASSERT_TRUE(Add(u"1+1"));
    ASSERT_TRUE(Add(u"2*3"));
    ASSERT_TRUE(Add(u"5"));
    EXPECT_EQ(Value(0), 2);
    EXPECT_EQ(Value(1), 6);

    std::vector<TGrid_head32> h(3);
    // Only "2*3" is dropped, because its heading is computed and carries its text. "1+1" sits
    // under a heading not marked computed, and "5" matches no computed heading, so both stay.
    h[0].heading = u"1+1";  // not a computed column: kept
    h[1].heading = u"2*3";
    h[1].extra_computed = true;
    h[2].heading = u"9";
    h[2].extra_computed = true;
    Global_Update_Parser = true;
    handler.MatchTo(h);
    // MatchTo clears the global update flag.
    EXPECT_FALSE(Global_Update_Parser);
    ASSERT_EQ(handler.Original_Strings.Count(), 2);
    ASSERT_EQ(handler.Translated_Strings.Count(), 2);
    EXPECT_EQ(handler.Original_Strings[1], u"5");
    EXPECT_EQ(handler.Translated_Strings[1], u"5");
    EXPECT_EQ(Value(1), 5);
}

// ---- running totals ----

TEST_F(ParserTest, RunningTotalsForListsOfEverySize) {
    // The values (r % 7) + 0.5 keep every total exact in long double, so exact equality holds.
    // BumpGeneration discards totals cached for the previous list.
    for (int32_t rows : {1, 2, 199, 250, 299, 399, 1000, 20011}) {
        list.rows = rows;
        list.cols.assign(4, std::vector<long double>(static_cast<size_t>(rows)));
        for (int32_t r = 0; r < rows; ++r) list.cols[3][static_cast<size_t>(r)] = (r % 7) + 0.5L;
        list.BumpGeneration();
        long double total = 0;
        std::vector<long double> expected;
        for (int32_t r = 0; r < rows; ++r) expected.push_back(total += list.cols[3][static_cast<size_t>(r)]);
        // last row first, then every row (cached blocks), then backwards
        EXPECT_EQ(list.CumulativeValue(3, rows - 1), expected.back()) << rows;
        for (int32_t r = 0; r < rows; ++r) ASSERT_EQ(list.CumulativeValue(3, r), expected[static_cast<size_t>(r)]) << rows << " " << r;
        for (int32_t r = rows - 1; r >= 0; r -= 37) ASSERT_EQ(list.CumulativeValue(3, r), expected[static_cast<size_t>(r)]);
    }
}

TEST_F(ParserTest, RunningTotalsAreCachedUntilTheListChanges) {
    list.rows = 1000;
    list.cols.assign(2, std::vector<long double>(1000, 1.0L));
    ASSERT_TRUE(Add(u"RelC(1)"));
    // After the total at row 999, the total at row 998 may read no more than 10 cells.
    EXPECT_EQ(Value(0, 999), 1000);
    list.reads = 0;
    EXPECT_EQ(Value(0, 998), 999);
    EXPECT_LE(list.reads, 10);  // only the rows after the last cached block

    list.cols[1][0] = 101;  // an edit: the list bumps its generation
    list.BumpGeneration();
    // Row 0 grows from 1 to 101, so the total becomes 1000+100=1100; the bump is what makes the
    // edit visible.
    EXPECT_EQ(Value(0, 999), 1100);

    list.cols[1].push_back(5);  // a row added: a new count is a new cache
    list.rows = 1001;
    // A new row count alone, without a bump, starts a new cache: 1100+5=1105, and row 0 alone is
    // 101.
    EXPECT_EQ(Value(0, 1000), 1105);
    EXPECT_EQ(Value(0, 0), 101);

    // a different column starts its own totals
    list.cols[0].assign(1001, 2.0L);
    ASSERT_TRUE(Add(u"RelC(0)"));
    // Column 0 has its own totals, 1001×2=2002, and column 1's total is unaffected.
    EXPECT_EQ(Value(1, 1000), 2002);
    EXPECT_EQ(Value(0, 1000), 1105);
}

TEST_F(ParserTest, RunningTotalOutsideTheListIsRefused) {
    // With 3 rows, row 3, row -1, column -1 and any row of an empty list all raise
    // EFormulaReferenceError.
    EXPECT_THROW(list.CumulativeValue(1, 3), EFormulaReferenceError);
    EXPECT_THROW(list.CumulativeValue(1, -1), EFormulaReferenceError);
    EXPECT_THROW(list.CumulativeValue(-1, 0), EFormulaReferenceError);
    list.rows = 0;
    EXPECT_THROW(list.CumulativeValue(1, 0), EFormulaReferenceError);
}

// ---- hostile input ----

TEST_F(ParserTest, OverlongFormulasAreNotAdded) {
    std::u16string formula = u"1";
    while (formula.size() < 300) formula += u"+1";
    // A 300-character formula is refused outright: nothing is stored and NewStringAdded stays
    // false.
    EXPECT_FALSE(Add(formula));
    EXPECT_FALSE(handler.NewStringAdded);
    EXPECT_EQ(handler.Original_Strings.Count(), 0);

    // 255 characters are kept; the inserted zeros may not take it past that
    std::u16string longest = u"1";
    while (longest.size() < 255) longest += u"+1";
    EXPECT_TRUE(Add(longest));
    // The 255-character "1+1+…+1" holds 128 ones, so its value is 128.
    EXPECT_EQ(Value(0), 128);
    std::u16string signs(128, u'-');
    // The text is 129 characters, but the 128 zeros that translation inserts would push it past
    // 255, so it is refused.
    EXPECT_FALSE(Add(signs + u"1"));
}

TEST_F(ParserTest, DeepOrLongFormulasGiveAClearError) {
    // TSubParse parses one text on its own, with no stored formula. A nesting depth of 127 still
    // evaluates.
    TSubParse sub(handler, std::u16string(127, u'(') + u"1" + std::u16string(127, u')'));
    EXPECT_EQ(sub.GetComputedValue(list, kColumnValue, 0), 1);

    const std::u16string hostile[] = {
        std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')'),
        std::u16string(100000, u'('),
        std::u16string(100000, u'-') + u"1",
        std::u16string(5000, u'9'),
    };
    // Each text exceeds the limits on depth or length and must raise "bad expression" and set
    // `faulty`.
    for (const std::u16string& text : hostile) {
        TSubParse s(handler, text);
        try {
            s.GetComputedValue(list, kColumnValue, 0);
            FAIL() << "no error";
        } catch (const EParseError& e) {
            EXPECT_NE(e.Message().find(u"bad expression"), std::u16string::npos);
        }
        EXPECT_TRUE(s.faulty);
    }

    // within the length, still no overflow: 254 open brackets, a huge number
    TSubParse open(handler, std::u16string(254, u'(') + u"1");
    EXPECT_THROW(open.GetComputedValue(list, kColumnValue, 0), EParseError);
    TSubParse huge(handler, std::u16string(255, u'9'));
    EXPECT_GT(huge.GetComputedValue(list, kColumnValue, 0), 1e250L);
}

TEST_F(ParserTest, NodesNotOwnedByTheirParentSurviveIt) {
    // `kept` is a stack object given to a parent through unique_ptr. Pointing PFree1 at itself
    // lets it outlive the parent, as the later ValueOf shows.
    TValuNode kept(0, 4);
    kept.PFree1 = &kept;
    {
        TUnOpNode sqrt(uSqrt, std::unique_ptr<TNode>(&kept));
        EXPECT_EQ(sqrt.ValueOf(list), 2);
    }
    EXPECT_EQ(kept.ValueOf(list), 4);
    // Operator nodes with null operands answer 1.
    EXPECT_EQ(TBinOpNode(bUnary, nullptr, nullptr).ValueOf(list), 1);
    EXPECT_EQ(TUnOpNode(uErr, nullptr).ValueOf(list), 1);
}

}  // namespace
