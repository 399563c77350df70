// The screen's font families by character set, as an extended font
// enumeration lists them: one face per family that offers the set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

// Font types reported with each face.
enum : DWORD { RASTER_FONTTYPE = 0x1, DEVICE_FONTTYPE = 0x2, TRUETYPE_FONTTYPE = 0x4 };

// Character sets.
enum : uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
};

struct TFontFamilyFace {
    std::u16string face;
    uint8_t charset = ANSI_CHARSET;  // the set the face was listed for
    DWORD font_type = 0;
};

// Lists the families offering a character set. Families come from
// fontconfig, built in when its development files were found: a family offers
// a set when it covers a language written in it (ANSI: English; Eastern
// European: Polish; Baltic: Lithuanian; Russian: Russian...); scalable faces
// are TrueType, the others raster. Sets without a language (DEFAULT, SYMBOL,
// unknown values) list nothing.
using TFontFamilyEnumeration = std::vector<TFontFamilyFace> (*)(uint8_t charset);

// The screen's enumeration; nullptr when there is no screen to ask (no
// fontconfig, or it could not start).
TFontFamilyEnumeration ScreenFontEnumeration();

// Makes ScreenFontEnumeration answer `enumeration` (nullptr: no screen) until
// RestoreScreenFontEnumeration.
void SetScreenFontEnumerationForTests(TFontFamilyEnumeration enumeration);
void RestoreScreenFontEnumeration();

// The Unicode ranges of 16-bit codes the font that fontconfig picks for the
// family can show, ascending and disjoint: (first code, count). Empty without
// fontconfig or when no font matches.
struct TFontCodeRange {
    uint32_t first = 0;
    uint32_t count = 0;
    friend bool operator==(const TFontCodeRange&, const TFontCodeRange&) = default;
};
std::vector<TFontCodeRange> FontUnicodeRanges16(const std::u16string& family);

}  // namespace cv
