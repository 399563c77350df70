// Small records, enumerations, fixed character arrays and callback types that
// the modules of the runtime library and the tools pass between each other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cv {

using TDateTime = double;

// ---- small enumerations ----
enum TNormalOrStatusbar : uint8_t { tns_normal, tns_statusbar };
// Enumerators count from 0, so at_left is 0 and at_right is 1. The uint8_t base type keeps each
// value in one byte.
enum TRightOrLeft : uint8_t { at_left, at_right };
enum TStartingOrFinishing : uint8_t { t_starting, t_finishing };
enum Tkw_fnames_order : uint8_t { little_text, reference_corpus };
enum TNormalOrSpecial : uint8_t { t_normal, t_special };
// Five values, from ss_none (0) through ss_shortname (4).
enum TMySimpleSearchRecSort : uint8_t { ss_none, ss_date, ss_size, ss_folder, ss_shortname };

// ---- value records ----
struct TPalavra {
    // Four strings, all empty on construction.
    std::u16string prefixo, raiz, infixo, sufixo;
};
struct TNormalAndStatusbarStrs {
    // A two-element array: tns_normal (0) picks str[0] and tns_statusbar (1) picks str[1].
    std::u16string str[2];  // indexed by TNormalOrStatusbar
};
// The numeric fields start at 0 and ShortName starts empty, so a default record is all zeros.
struct TMySearchRec {
    // TDateTime is a plain double.
    TDateTime DateTime = 0;
    int32_t Size = 0;
    int32_t Attr = 0;
    // This field is 16 bits, so values above 32767 do not fit.
    int16_t Number_Within_Zip = 0;
    std::u16string ShortName;
};
struct TMySimpleSearchRec {
    TDateTime DateTime = 0;
    int32_t Size = 0;
    int32_t folder_number = 0;
    std::u16string ShortName;
};
// Both floats start at 0.
struct TMeanAndSD_Rec {
    float mean = 0, sd = 0;
};
// score nests TMeanAndSD_Rec, whose own initialisers zero it.
struct TStringAndMeanAndSD_rec {
    TMeanAndSD_Rec score;
    std::u16string extra;
};
// show_it starts false, and all counts and percentages start at 0.
struct TTypeAndTokenAndSinglesDifferences {
    bool show_it = false;
    int32_t type_diffs = 0, token_diffs = 0;
    float type_diff_pc = 0, token_diff_pc = 0;
};
// types and tokens both start at 0.
struct TTypeAndTokenRec {
    int32_t types = 0, tokens = 0;
};
struct TBooleanArrayRec {
    // std::vector<bool> packs its elements as bits, so an element is reached through a proxy, not
    // a bool reference.
    std::vector<bool> bools;
};
struct TCardinalAndPointerRec {
    uint32_t c = 0;
    // A plain pointer in a record with no destructor: copying the record copies only the address.
    void* p = nullptr;
};
// c is unsigned and f is signed, both 32-bit and 0 by default.
struct TCardinalAndFreq {
    uint32_t c = 0;
    int32_t f = 0;
};
struct TIntegerAndPointerRec {
    int32_t v = 0;
    void* p = nullptr;
};
// value starts at 0 and b starts false.
struct TIntegerAndBooleanRec {
    int32_t value = 0;
    bool b = false;
};
struct T2_Pointer {
    void* p1 = nullptr;
    void* p2 = nullptr;
};
// Two int32_t fields, both 0; p2_longint_rec below is a raw pointer to this record.
struct T2_longint_rec {
    int32_t long0 = 0, long1 = 0;
};
using p2_longint_rec = T2_longint_rec*;
// Three int32_t fields, all 0; p3_longint_rec is a raw pointer to this record.
struct T3_longint_rec {
    int32_t long0 = 0, long1 = 0, long2 = 0;
};
using p3_longint_rec = T3_longint_rec*;
// Four int32_t fields, all 0; p4_longint_rec is a raw pointer to this record.
struct T4_longint_rec {
    int32_t long0 = 0, long1 = 0, long2 = 0, long3 = 0;
};
using p4_longint_rec = T4_longint_rec*;
// Two 64-bit fields, both 0.
struct T2_Int64_rec {
    int64_t Int64_1 = 0, Int64_2 = 0;
};
struct TIndexAndObjRec {
    int32_t index = 0;
    void* holder = nullptr;
};
struct TIntegerAndSingleRec {
    int32_t int_ = 0;  // "int" in the record's own naming
    float s = 0;
};
struct T2LongintAndSingleRec {
    // The nested record starts zeroed through its own member initialisers.
    T2_longint_rec t2;
    float s = 0;
};
struct T3LongintAndSingleRec {
    T3_longint_rec t3;
    float s = 0;
};
// freq is signed and value is unsigned, both 0 by default.
struct TIntegerAndCardinalRec {
    int32_t freq = 0;
    uint32_t value = 0;
};
using PIntegerAndCardinalRec = TIntegerAndCardinalRec*;
// Two uint32_t fields, both 0.
struct Tdouble_cardinal_rec {
    uint32_t card1 = 0, card2 = 0;
};
struct TTriple_integer_rec {
    int32_t intg1 = 0, intg2 = 0, intg3 = 0;
};
struct TTriple_cardinal_rec {
    uint32_t card1 = 0, card2 = 0, card3 = 0;
};
struct TIndexAndPointerRec {
    int32_t index = 0;
    void* p = nullptr;
};
struct TIntegerAnd2CardinalsRec {
    int32_t freq = 0;
    Tdouble_cardinal_rec value;
};
using PIntegerAnd2CardinalsRec = TIntegerAnd2CardinalsRec*;
// value nests TTriple_cardinal_rec, so its three fields start at 0 too.
struct TIntegerAnd3CardinalsRec {
    int32_t freq = 0;
    TTriple_cardinal_rec value;
};
using PIntegerAnd3CardinalsRec = TIntegerAnd3CardinalsRec*;
struct TPointerAnd2CardinalsRec {
    void* p = nullptr;
    uint32_t Item1 = 0, Item2 = 0;
};
// small is 16-bit and long_ is 32-bit, both 0.
struct TSmall_and_long_rec {
    int16_t small = 0;
    int32_t long_ = 0;  // "long" in the record's own naming
};
struct TStringAnd2IntegersRec {
    std::u16string s;
    // The = {} initialiser zero-fills both elements.
    int32_t ns[2] = {};
};
struct TStringAnd3IntegersRec {
    std::u16string s;
    // The = {} initialiser zero-fills all three elements.
    int32_t ns[3] = {};
};
struct TStringAnd4IntegersRec {
    std::u16string s;
    // The = {} initialiser zero-fills all four elements.
    int32_t ns[4] = {};
};
struct T2Strings {
    std::u16string s1, s2;
};
struct T2StringsAndIntegerRec {
    int32_t int_ = 0;
    std::u16string s1, s2;
};
struct T2StringsAnd2IntegersRec {
    int32_t int1 = 0, int2 = 0;
    std::u16string s1, s2;
};
struct TStringAndIntegerRec {
    std::u16string s;
    int32_t i = 0;
};
struct TStringAndIntegerAndBooleanRec {
    TStringAndIntegerRec rec;
    bool b = false;
};
struct TConvertedStringAnd2BooleansRec {
    std::u16string converted;
    // Both flags start false.
    bool convert_it = false, chuck = false;
};
// OK stays false until it is set.
struct TStringAndBooleanRec {
    std::u16string s;
    bool OK = false;
};
struct TStringIntAndBoolean {
    std::u16string w;
    int32_t i = 0;
    bool b = false;
};
struct TTwoStringsRec {
    std::u16string first, second;
};
struct TStringTrueColumnAndColourRec {
    // Two int32_t fields come before the string, both 0.
    int32_t true_column_number = 0;
    int32_t background_colour = 0;
    std::u16string s;
};
// w starts empty, and f and source_num start at 0.
struct TWordFreqAndSourceNum {
    std::u16string w;
    int32_t f = 0;
    int32_t source_num = 0;
};
struct TWordAndFreq {
    std::u16string w;
    int32_t f = 0;
};
struct TWordStrAndBoolean {
    std::u16string w;
    bool b = false;
};
struct TIntegerAndBoolean {
    int32_t i = 0;
    bool b = false;
};
// All three fields start at 0.
struct TYearMonthDay {
    int32_t year = 0, month = 0, day = 0;
};
struct TYrMmDyHrMn {
    // Five int32_t fields, all 0 by default.
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

using TCardinalAndPointerArray = std::vector<TCardinalAndPointerRec>;
using TIntegerAndPointerArray = std::vector<TIntegerAndPointerRec>;
using TIntegerAndBooleanArray = std::vector<TIntegerAndBooleanRec>;
using TStringAndIntegerArray = std::vector<TStringAndIntegerRec>;
using TArray_Of_Integer = std::vector<int32_t>;
using TArray_of_Array_Of_integer = std::vector<std::vector<int32_t>>;

// ---- fixed character arrays, zero-terminated; capacity includes the terminator ----
using eightychar = char[81];
using onewidechar = char16_t[2];
using twowidechar = char16_t[3];
using threewidechar = char16_t[4];
using fourwidechar = char16_t[5];
using tenwidechar = char16_t[11];
using twentywidechar = char16_t[21];
using thirtywidechar = char16_t[31];
using fortywidechar = char16_t[41];
using fiftywidechar = char16_t[51];
using sixtywidechar = char16_t[61];
using eightywidechar = char16_t[81];
using ninety_ninewidechar = char16_t[100];
using hundredwidechar = char16_t[101];
using hundredandtwentytwowidechar = char16_t[123];
using twohundredwidechar = char16_t[201];
using twohundred22widechar = char16_t[223];
using fourhundredwidechar = char16_t[401];
using maxpathwidechar = char16_t[261];

// ---- plain function callbacks ----
using TCompareFunct = int32_t (*)(const void* a, const void* b);
using TCompareFunctInt = int32_t (*)(const void* a, const void* b);
using TCompareLCIDFunct = int32_t (*)(uint32_t fLCID, const void* a, const void* b);
using TCompareLCIDSensitiveFunct = int16_t (*)(uint32_t dwCmpFlags, uint32_t fLCID,
                                               const void* a, const void* b);
using TCompareLCIDBoundedFunct = int32_t (*)(uint32_t fLCID, const void* a, const void* b,
                                             bool at_start, bool at_end, bool is_number);
using TCompareStringFunct = int32_t (*)(const std::u16string& a, const std::u16string& b);
using TObjectLessStringTestedBooleanFunct = bool (*)(const std::u16string& x);
using TObjectLessStringAndIntTestBoolFunct = bool (*)(const TStringAndIntegerRec& x);
using TObjectLessStringAndIntTestBoolMaxFunct = bool (*)(const TStringAndIntegerRec& x,
                                                         int32_t max_allowed);
using TDeleteFunct = void (*)(void* a);
using TPointerProc = void (*)(void* a);
using TNewFunct = void* (*)(void* a);
using TCheckedNewLenFunct = void* (*)(void* a, int32_t len_in_chars);
using TAllocFunct = void* (*)(uint32_t a);
using TStrLenFunct = uint32_t (*)(const void* a);
using TStrLCopyFunct = void* (*)(void* Dest, const void* Source, uint32_t MaxLen);

// ---- bound callbacks (an object's method; empty when unassigned) ----
using TBoolFunct = std::function<bool()>;
using TBoolObjectEvent = std::function<bool(void* Sender)>;
using TProgressPercent = std::function<void(int32_t percent, bool Overall)>;
using TProgressChangedFunct = std::function<bool(int32_t percent)>;
using TLineShowMessageEvent = std::function<void(void* Sender, int32_t item_num,
                                                 int32_t items_count, int32_t line_number,
                                                 int32_t out_of)>;
using TStringTestedBooleanFunct = std::function<bool(const std::u16string& x)>;
using TStringTestedIntegerFunct = std::function<int32_t(const std::u16string& x)>;
using TGetAWordAsStringFunct = std::function<std::u16string(int32_t word_number)>;
using TPointerOfObjectProc = std::function<void(void* a)>;
using TCompareFunctOfObject = std::function<int32_t(const void* a)>;
using TCompare2FunctOfObject = std::function<int32_t(const void* a, const void* b)>;
using TSeedFunct = std::function<void()>;
using TMessageStringEvent = std::function<void(const std::u16string& aMessage)>;
using TStringAndIntegerReported = std::function<bool(const TStringAndIntegerRec& x)>;
using TStringAtAndQuitFunct = std::function<bool(const std::u16string& x, int32_t hit_percent)>;
using TContextAndStringAtAndQuitFunct =
    std::function<bool(const std::u16string& context, const std::u16string& x,
                       int32_t hit_percent, int32_t position)>;
using TStringAndIntegerBoolFunct = std::function<bool(const TStringAndIntegerRec& x)>;
using TStringAnd2IntegersBoolFunct = std::function<bool(const TStringAnd2IntegersRec& x)>;
using TStringAnd3IntegersBoolFunct = std::function<bool(const TStringAnd3IntegersRec& x)>;
using TStringAnd4IntegersBoolFunct = std::function<bool(const TStringAnd4IntegersRec& x)>;
using T2StringsAndIntegerBoolFunct = std::function<bool(const T2StringsAndIntegerRec& x)>;
using T2StringsAnd2IntegersBoolFunct = std::function<bool(const T2StringsAnd2IntegersRec& x)>;
using TStringToStringAndInteger = std::function<TStringAndIntegerRec(const std::u16string& x)>;

}  // namespace cv
