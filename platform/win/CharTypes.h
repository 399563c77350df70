// Character types (GetStringTypeW / GetStringTypeA): the CT_CTYPE1 kind
// bits that tokenising runs on, and the CT_CTYPE2 (bidirectional) and
// CT_CTYPE3 (text-processing) classes, all taken from ICU's character
// properties.
//
// CT_CTYPE1 of a code point c, with gc its general category; an unassigned
// code point (gc Cn, noncharacters included) has no bits at all:
//   C1_DEFINED  every assigned code point (gc not Cn; surrogates and private
//               use included)
//   C1_UPPER    Uppercase property (u_isUUppercase) or gc Lt
//   C1_LOWER    Lowercase property (u_isULowercase)
//   C1_DIGIT    gc Nd (decimal digits of every script)
//   C1_SPACE    White_Space property (u_isUWhiteSpace): TAB, LF, VT, FF, CR,
//               SPACE, NEL, NBSP, the Zs spaces, LS, PS
//   C1_PUNCT    gc P*, S* or No: symbols count as punctuation, as on
//               Windows, and so do the other numbers (superscript digits,
//               fractions, circled numbers), which are not decimal digits
//   C1_CNTRL    gc Cc (U+0000-U+001F, U+007F-U+009F)
//   C1_BLANK    gc Zs, and TAB (u_isblank)
//   C1_XDIGIT   the ASCII hexadecimal digits 0-9, A-F, a-f
//   C1_ALPHA    Alphabetic property (u_isUAlphabetic), or gc Mn, Mc or Me:
//               combining marks stay inside words
// So 'A' is 0x381, 'a' 0x382, '0' 0x284, ' ' 0x248, TAB 0x268, LF 0x228,
// U+0000 0x220, '!' 0x210, U+0301 0x300. Letter-like numbers (gc Nl, Roman
// numerals) are alphabetic; format characters (gc Cf: soft hyphen, zero-width
// joiners, byte-order mark), line and paragraph separators and private-use
// characters have no class bits but C1_DEFINED (and C1_SPACE for the
// separators).
//
// CT_CTYPE2 is the Bidi_Class (u_charDirection): L -> C2_LEFTTORIGHT,
// R and AL -> C2_RIGHTTOLEFT, EN, ES, ET, AN, CS, B, S, WS and ON -> the
// C2_ class of the same name; NSM, BN and the explicit embedding, override
// and isolate controls -> C2_NOTAPPLICABLE, as is every unassigned code
// point.
//
// CT_CTYPE3 (0 for unassigned code points):
//   C3_NONSPACING   gc Mn or Me
//   C3_DIACRITIC    Diacritic property
//   C3_VOWELMARK    a mark (gc Mn or Mc) that is a dependent vowel
//                   (Indic_Syllabic_Category Vowel_Dependent), a Hebrew
//                   vowel point (U+05B0-U+05BB, U+05C7) or an Arabic short
//                   vowel or tanween (U+064B-U+0650)
//   C3_SYMBOL       gc P*, S* or No, like C1_PUNCT
//   C3_KATAKANA     script Katakana, or a Common/Inherited character used
//                   with Katakana but not with Han (the prolonged sound mark,
//                   the voicing marks)
//   C3_HIRAGANA     the same for Hiragana
//   C3_HALFWIDTH    East_Asian_Width Halfwidth or Narrow (ASCII included)
//   C3_FULLWIDTH    East_Asian_Width Fullwidth or Wide (ideographs included)
//   C3_IDEOGRAPH    Ideographic property
//   C3_KASHIDA      U+0640 ARABIC TATWEEL
//   C3_LEXICAL      punctuation counted as part of a word: the Hyphen
//                   property, the kashida, U+00AA, U+00BA and '='
//   C3_HIGHSURROGATE, C3_LOWSURROGATE  the code units U+D800-U+DBFF and
//                   U+DC00-U+DFFF
//   C3_ALPHA        as C1_ALPHA
//
// Surrogates: in a text, both units of a well-formed surrogate pair get the
// class of the code point they encode (for CT_CTYPE3, together with their
// own C3_HIGHSURROGATE or C3_LOWSURROGATE bit). A lone surrogate gets the
// class of the surrogate code unit itself: C1_DEFINED for CT_CTYPE1,
// C2_NOTAPPLICABLE, and C3_HIGHSURROGATE or C3_LOWSURROGATE. CharType1(c)
// looks at one unit only and so always answers the lone-unit class.
//
// The classes come from tables of 64K entries, one per class and Unicode
// plane, each built once from ICU on first use by whichever thread gets
// there first: the BMP table of CT_CTYPE1 on the first look-up, the others
// when first asked for (the table of a supplementary plane when a
// surrogate pair of that plane first occurs).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace cv {

// Which class GetStringTypeW / GetStringTypeA answer.
enum : DWORD { CT_CTYPE1 = 0x1, CT_CTYPE2 = 0x2, CT_CTYPE3 = 0x4 };

enum : uint16_t {
    C1_UPPER = 0x001,
    C1_LOWER = 0x002,
    C1_DIGIT = 0x004,
    C1_SPACE = 0x008,
    C1_PUNCT = 0x010,
    C1_CNTRL = 0x020,
    C1_BLANK = 0x040,
    C1_XDIGIT = 0x080,
    C1_ALPHA = 0x100,
    C1_DEFINED = 0x200,
};

enum : uint16_t {
    C2_NOTAPPLICABLE = 0,
    C2_LEFTTORIGHT = 1,
    C2_RIGHTTOLEFT = 2,
    C2_EUROPENUMBER = 3,
    C2_EUROPESEPARATOR = 4,
    C2_EUROPETERMINATOR = 5,
    C2_ARABICNUMBER = 6,
    C2_COMMONSEPARATOR = 7,
    C2_BLOCKSEPARATOR = 8,
    C2_SEGMENTSEPARATOR = 9,
    C2_WHITESPACE = 10,
    C2_OTHERNEUTRAL = 11,
};

enum : uint16_t {
    C3_NONSPACING = 0x0001,
    C3_DIACRITIC = 0x0002,
    C3_VOWELMARK = 0x0004,
    C3_SYMBOL = 0x0008,
    C3_KATAKANA = 0x0010,
    C3_HIRAGANA = 0x0020,
    C3_HALFWIDTH = 0x0040,
    C3_FULLWIDTH = 0x0080,
    C3_IDEOGRAPH = 0x0100,
    C3_KASHIDA = 0x0200,
    C3_LEXICAL = 0x0400,
    C3_HIGHSURROGATE = 0x0800,
    C3_LOWSURROGATE = 0x1000,
    C3_ALPHA = 0x8000,
};

namespace char_types {
extern std::atomic<const uint16_t*> g_ctype1;
const uint16_t* BuildCharType1Table();
}  // namespace char_types

// The CT_CTYPE1 table: one entry per UTF-16 code unit.
inline const uint16_t* CharType1Table() {
    const uint16_t* table = char_types::g_ctype1.load(std::memory_order_acquire);
    return table != nullptr ? table : char_types::BuildCharType1Table();
}

// The CT_CTYPE1 class of one UTF-16 unit (a surrogate unit on its own: see
// above): one table look-up.
inline uint16_t CharType1(char16_t c) { return CharType1Table()[c]; }

// The class of any code point (0..0x10FFFF; 0 beyond).
uint16_t CodePointType1(char32_t c);
uint16_t CodePointType2(char32_t c);
uint16_t CodePointType3(char32_t c);

// CT_CTYPE1 classes of count UTF-16 units into out[0..count): one table
// look-up a unit, surrogate pairs given their code point's class.
void FillCharType1(const char16_t* text, size_t count, uint16_t* out);

// The same in one pass with each zero unit of text first made a space (in
// place): out and text end as after replacing the zeros and FillCharType1.
// Runs of ASCII units go eight at a time.
void FillCharType1ClearingNuls(char16_t* text, size_t count, uint16_t* out);

// The classes (info_type one of CT_CTYPE1, CT_CTYPE2, CT_CTYPE3) of count
// UTF-16 units into out[0..count). A count of -1 means zero-terminated, and
// the terminator is classified too. Answers false, setting the last error,
// for another info_type (ERROR_INVALID_FLAGS), a null text or out, or a count
// below -1 (ERROR_INVALID_PARAMETER); a count of 0 classifies nothing.
bool GetStringTypeW(DWORD info_type, const char16_t* text, int32_t count, uint16_t* out);

// The same for 8-bit text in the code page of a locale (AnsiCodePageOfLCID;
// a locale with no 8-bit code page uses the default locale's, and 1252 when
// that has none either). out gets one entry a byte: both bytes of a
// double-byte character get the character's class, and a byte the page does
// not define gets the class of U+FFFD (C1_PUNCT | C1_DEFINED).
bool GetStringTypeA(LCID locale, DWORD info_type, const char* text, int32_t count,
                    uint16_t* out);

}  // namespace cv
