/*
 * Maps colours to and from their identifier names through one fixed table, and builds text
 * conversions on it. A colour is written as its name, or as "$" and hexadecimal digits when it has
 * no name. Text is read back as a name first and as an integer second. Each lookup scans the table
 * in order and stops at the first match.
 */
#include "platform/vcl/ColorIdents.h"

#include <cstdint>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// One table row: the colour value as stored, and its identifier.
struct ColourIdent {
    uint32_t value;
    std::u16string_view name;
};

// The standard colours, the extra four and the system colours.
constexpr ColourIdent kIdents[] = {
    {0x000000, u"clBlack"},
    {0x000080, u"clMaroon"},
    {0x008000, u"clGreen"},
    {0x008080, u"clOlive"},
    {0x800000, u"clNavy"},
    {0x800080, u"clPurple"},
    {0x808000, u"clTeal"},
    {0x808080, u"clGray"},
    {0xC0C0C0, u"clSilver"},
    {0x0000FF, u"clRed"},
    {0x00FF00, u"clLime"},
    {0x00FFFF, u"clYellow"},
    {0xFF0000, u"clBlue"},
    {0xFF00FF, u"clFuchsia"},
    {0xFFFF00, u"clAqua"},
    {0xFFFFFF, u"clWhite"},
    {0xC0DCC0, u"clMoneyGreen"},
    {0xF0CAA6, u"clSkyBlue"},
    {0xF0FBFF, u"clCream"},
    {0xA4A0A0, u"clMedGray"},
    {0x1FFFFFFF, u"clNone"},
    {0x20000000, u"clDefault"},
    {0xFF000000, u"clScrollBar"},
    {0xFF000001, u"clBackground"},
    {0xFF000002, u"clActiveCaption"},
    {0xFF000003, u"clInactiveCaption"},
    {0xFF000004, u"clMenu"},
    {0xFF000005, u"clWindow"},
    {0xFF000006, u"clWindowFrame"},
    {0xFF000007, u"clMenuText"},
    {0xFF000008, u"clWindowText"},
    {0xFF000009, u"clCaptionText"},
    {0xFF00000A, u"clActiveBorder"},
    {0xFF00000B, u"clInactiveBorder"},
    {0xFF00000C, u"clAppWorkSpace"},
    {0xFF00000D, u"clHighlight"},
    {0xFF00000E, u"clHighlightText"},
    {0xFF00000F, u"clBtnFace"},
    {0xFF000010, u"clBtnShadow"},
    {0xFF000011, u"clGrayText"},
    {0xFF000012, u"clBtnText"},
    {0xFF000013, u"clInactiveCaptionText"},
    {0xFF000014, u"clBtnHighlight"},
    {0xFF000015, u"cl3DDkShadow"},
    {0xFF000016, u"cl3DLight"},
    {0xFF000017, u"clInfoText"},
    {0xFF000018, u"clInfoBk"},
    {0xFF00001A, u"clHotLight"},
    {0xFF00001B, u"clGradientActiveCaption"},
    {0xFF00001C, u"clGradientInactiveCaption"},
    {0xFF00001D, u"clMenuHighlight"},
    {0xFF00001E, u"clMenuBar"},
};

}  // namespace

// Linear scan by value. The first row whose value equals the colour gives the name; an empty
// string means the colour has no name.
std::u16string ColorToIdent(TColor colour) {
    for (const auto& c : kIdents)
        if (static_cast<TColor>(c.value) == colour) return std::u16string(c.name);
    return {};
}

// Linear scan by name with ASCII case folding, so "CLRED" finds clRed. colour is written only when
// a row matches.
bool IdentToColor(std::u16string_view ident, TColor& colour) {
    for (const auto& c : kIdents)
        if (SameTextAscii(c.name, ident)) {
            colour = static_cast<TColor>(c.value);
            return true;
        }
    return false;
}

std::u16string ColorToString(TColor colour) {
    std::u16string ident = ColorToIdent(colour);
    // A named colour is always written by its name, so a named colour never comes out in hex.
    if (!ident.empty()) return ident;
    // Eight digits are always used, so the width never depends on the value.
    return u"$" + IntToHex(static_cast<uint32_t>(colour), 8);
}

bool TryStringToColor(std::u16string_view text, TColor& colour) {
    // Names are tried before numbers. colour is left untouched on every failing path.
    if (IdentToColor(text, colour)) return true;
    int32_t value = 0;
    if (!TryStrToInt(text, value)) return false;
    // The parsed 32-bit integer is taken as the colour as it is, whether or not the table names
    // it.
    colour = value;
    return true;
}

}  // namespace cv
