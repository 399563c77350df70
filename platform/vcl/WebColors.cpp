/*
 * Holds the table of HTML colour names with their values, and sorts colour arrays by value, name,
 * luminance or hue. Each value is written in HTML order and turned into the platform's 0x00BBGGRR
 * form by ColorFromRGB, so the channel helpers read red from the low byte. The hue and luminance
 * keys use the low three bytes only, which is how system colours and clNone get a place in those
 * orders.
 */
#include "platform/vcl/WebColors.h"

#include <algorithm>
#include <functional>

#include "platform/vcl/SysUtils.h"

namespace cv {

// Each HTML value 0xRRGGBB has its outer bytes swapped when the table is built, e.g. 0xF0F8FF is
// stored as 0xFFF8F0.
const std::array<TWebNamedColor, WebNamedColorsCount> WebNamedColors = {{
    {ColorFromRGB(0xF0F8FF), u"AliceBlue"},
    {ColorFromRGB(0xFAEBD7), u"AntiqueWhite"},
    {ColorFromRGB(0x00FFFF), u"Aqua"},
    {ColorFromRGB(0x7FFFD4), u"Aquamarine"},
    {ColorFromRGB(0xF0FFFF), u"Azure"},
    {ColorFromRGB(0xF5F5DC), u"Beige"},
    {ColorFromRGB(0xFFE4C4), u"Bisque"},
    {ColorFromRGB(0x000000), u"Black"},
    {ColorFromRGB(0xFFEBCD), u"BlanchedAlmond"},
    {ColorFromRGB(0x0000FF), u"Blue"},
    {ColorFromRGB(0x8A2BE2), u"BlueViolet"},
    {ColorFromRGB(0xA52A2A), u"Brown"},
    {ColorFromRGB(0xDEB887), u"BurlyWood"},
    {ColorFromRGB(0x5F9EA0), u"CadetBlue"},
    {ColorFromRGB(0x7FFF00), u"Chartreuse"},
    {ColorFromRGB(0xD2691E), u"Chocolate"},
    {ColorFromRGB(0xFF7F50), u"Coral"},
    {ColorFromRGB(0x6495ED), u"CornflowerBlue"},
    {ColorFromRGB(0xFFF8DC), u"Cornsilk"},
    {ColorFromRGB(0xDC143C), u"Crimson"},
    {ColorFromRGB(0x00FFFF), u"Cyan"},
    {ColorFromRGB(0x00008B), u"DarkBlue"},
    {ColorFromRGB(0x008B8B), u"DarkCyan"},
    {ColorFromRGB(0xB8860B), u"DarkGoldenRod"},
    {ColorFromRGB(0xA9A9A9), u"DarkGray"},
    {ColorFromRGB(0x006400), u"DarkGreen"},
    {ColorFromRGB(0xBDB76B), u"DarkKhaki"},
    {ColorFromRGB(0x8B008B), u"DarkMagenta"},
    {ColorFromRGB(0x556B2F), u"DarkOliveGreen"},
    {ColorFromRGB(0xFF8C00), u"DarkOrange"},
    {ColorFromRGB(0x9932CC), u"DarkOrchid"},
    {ColorFromRGB(0x8B0000), u"DarkRed"},
    {ColorFromRGB(0xE9967A), u"DarkSalmon"},
    {ColorFromRGB(0x8FBC8F), u"DarkSeaGreen"},
    {ColorFromRGB(0x483D8B), u"DarkSlateBlue"},
    {ColorFromRGB(0x2F4F4F), u"DarkSlateGray"},
    {ColorFromRGB(0x00CED1), u"DarkTurquoise"},
    {ColorFromRGB(0x9400D3), u"DarkViolet"},
    {ColorFromRGB(0xFF1493), u"DeepPink"},
    {ColorFromRGB(0x00BFFF), u"DeepSkyBlue"},
    {ColorFromRGB(0x696969), u"DimGray"},
    {ColorFromRGB(0x1E90FF), u"DodgerBlue"},
    {ColorFromRGB(0xB22222), u"FireBrick"},
    {ColorFromRGB(0xFFFAF0), u"FloralWhite"},
    {ColorFromRGB(0x228B22), u"ForestGreen"},
    {ColorFromRGB(0xFF00FF), u"Fuchsia"},
    {ColorFromRGB(0xDCDCDC), u"Gainsboro"},
    {ColorFromRGB(0xF8F8FF), u"GhostWhite"},
    {ColorFromRGB(0xFFD700), u"Gold"},
    {ColorFromRGB(0xDAA520), u"GoldenRod"},
    {ColorFromRGB(0x808080), u"Gray"},
    {ColorFromRGB(0x008000), u"Green"},
    {ColorFromRGB(0xADFF2F), u"GreenYellow"},
    {ColorFromRGB(0xF0FFF0), u"HoneyDew"},
    {ColorFromRGB(0xFF69B4), u"HotPink"},
    {ColorFromRGB(0xCD5C5C), u"IndianRed"},
    {ColorFromRGB(0x4B0082), u"Indigo"},
    {ColorFromRGB(0xFFFFF0), u"Ivory"},
    {ColorFromRGB(0xF0E68C), u"Khaki"},
    {ColorFromRGB(0xE6E6FA), u"Lavender"},
    {ColorFromRGB(0xFFF0F5), u"LavenderBlush"},
    {ColorFromRGB(0x7CFC00), u"LawnGreen"},
    {ColorFromRGB(0xFFFACD), u"LemonChiffon"},
    {ColorFromRGB(0xADD8E6), u"LightBlue"},
    {ColorFromRGB(0xF08080), u"LightCoral"},
    {ColorFromRGB(0xE0FFFF), u"LightCyan"},
    {ColorFromRGB(0xFAFAD2), u"LightGoldenRodYellow"},
    {ColorFromRGB(0xD3D3D3), u"LightGray"},
    {ColorFromRGB(0x90EE90), u"LightGreen"},
    {ColorFromRGB(0xFFB6C1), u"LightPink"},
    {ColorFromRGB(0xFFA07A), u"LightSalmon"},
    {ColorFromRGB(0x20B2AA), u"LightSeaGreen"},
    {ColorFromRGB(0x87CEFA), u"LightSkyBlue"},
    {ColorFromRGB(0x778899), u"LightSlateGray"},
    {ColorFromRGB(0xB0C4DE), u"LightSteelBlue"},
    {ColorFromRGB(0xFFFFE0), u"LightYellow"},
    {ColorFromRGB(0x00FF00), u"Lime"},
    {ColorFromRGB(0x32CD32), u"LimeGreen"},
    {ColorFromRGB(0xFAF0E6), u"Linen"},
    {ColorFromRGB(0xFF00FF), u"Magenta"},
    {ColorFromRGB(0x800000), u"Maroon"},
    {ColorFromRGB(0x66CDAA), u"MediumAquaMarine"},
    {ColorFromRGB(0x0000CD), u"MediumBlue"},
    {ColorFromRGB(0xBA55D3), u"MediumOrchid"},
    {ColorFromRGB(0x9370DB), u"MediumPurple"},
    {ColorFromRGB(0x3CB371), u"MediumSeaGreen"},
    {ColorFromRGB(0x7B68EE), u"MediumSlateBlue"},
    {ColorFromRGB(0x00FA9A), u"MediumSpringGreen"},
    {ColorFromRGB(0x48D1CC), u"MediumTurquoise"},
    {ColorFromRGB(0xC71585), u"MediumVioletRed"},
    {ColorFromRGB(0x191970), u"MidnightBlue"},
    {ColorFromRGB(0xF5FFFA), u"MintCream"},
    {ColorFromRGB(0xFFE4E1), u"MistyRose"},
    {ColorFromRGB(0xFFE4B5), u"Moccasin"},
    {ColorFromRGB(0xFFDEAD), u"NavajoWhite"},
    {ColorFromRGB(0x000080), u"Navy"},
    {ColorFromRGB(0xFDF5E6), u"OldLace"},
    {ColorFromRGB(0x808000), u"Olive"},
    {ColorFromRGB(0x6B8E23), u"OliveDrab"},
    {ColorFromRGB(0xFFA500), u"Orange"},
    {ColorFromRGB(0xFF4500), u"OrangeRed"},
    {ColorFromRGB(0xDA70D6), u"Orchid"},
    {ColorFromRGB(0xEEE8AA), u"PaleGoldenRod"},
    {ColorFromRGB(0x98FB98), u"PaleGreen"},
    {ColorFromRGB(0xAFEEEE), u"PaleTurquoise"},
    {ColorFromRGB(0xDB7093), u"PaleVioletRed"},
    {ColorFromRGB(0xFFEFD5), u"PapayaWhip"},
    {ColorFromRGB(0xFFDAB9), u"PeachPuff"},
    {ColorFromRGB(0xCD853F), u"Peru"},
    {ColorFromRGB(0xFFC0CB), u"Pink"},
    {ColorFromRGB(0xDDA0DD), u"Plum"},
    {ColorFromRGB(0xB0E0E6), u"PowderBlue"},
    {ColorFromRGB(0x800080), u"Purple"},
    {ColorFromRGB(0xFF0000), u"Red"},
    {ColorFromRGB(0xBC8F8F), u"RosyBrown"},
    {ColorFromRGB(0x4169E1), u"RoyalBlue"},
    {ColorFromRGB(0x8B4513), u"SaddleBrown"},
    {ColorFromRGB(0xFA8072), u"Salmon"},
    {ColorFromRGB(0xF4A460), u"SandyBrown"},
    {ColorFromRGB(0x2E8B57), u"SeaGreen"},
    {ColorFromRGB(0xFFF5EE), u"SeaShell"},
    {ColorFromRGB(0xA0522D), u"Sienna"},
    {ColorFromRGB(0xC0C0C0), u"Silver"},
    {ColorFromRGB(0x87CEEB), u"SkyBlue"},
    {ColorFromRGB(0x6A5ACD), u"SlateBlue"},
    {ColorFromRGB(0x708090), u"SlateGray"},
    {ColorFromRGB(0xFFFAFA), u"Snow"},
    {ColorFromRGB(0x00FF7F), u"SpringGreen"},
    {ColorFromRGB(0x4682B4), u"SteelBlue"},
    {ColorFromRGB(0xD2B48C), u"Tan"},
    {ColorFromRGB(0x008080), u"Teal"},
    {ColorFromRGB(0xD8BFD8), u"Thistle"},
    {ColorFromRGB(0xFF6347), u"Tomato"},
    {ColorFromRGB(0x40E0D0), u"Turquoise"},
    {ColorFromRGB(0xEE82EE), u"Violet"},
    {ColorFromRGB(0xF5DEB3), u"Wheat"},
    {ColorFromRGB(0xFFFFFF), u"White"},
    {ColorFromRGB(0xF5F5F5), u"WhiteSmoke"},
    {ColorFromRGB(0xFFFF00), u"Yellow"},
    {ColorFromRGB(0x9ACD32), u"YellowGreen"},
}};

namespace {

// Red sits in the low byte, green in the next and blue in the third; the top byte, which marks
// system colours, is dropped.
int32_t Red(TColor c) { return static_cast<int32_t>(static_cast<uint32_t>(c) & 0xFF); }
int32_t Green(TColor c) { return static_cast<int32_t>((static_cast<uint32_t>(c) >> 8) & 0xFF); }
int32_t Blue(TColor c) { return static_cast<int32_t>((static_cast<uint32_t>(c) >> 16) & 0xFF); }

// Hue in degrees, -1 for greys.
int32_t Hue(TColor c) {
    const int32_t r = Red(c), g = Green(c), b = Blue(c);
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // d is the spread between the largest and smallest channel; it scales each sector's offset
    // into at most 60 degrees.
    const int32_t d = hi - lo;
    // Equal channels mean a grey; -1 sorts greys before every real hue, which runs from 0 to 359.
    if (d == 0) return -1;
    int32_t h;
    // The sector follows the largest channel, with red winning ties: 0 for red, 120 for green, 240
    // for blue, shifted by up to 60 degrees either way. Integer division truncates toward zero, so
    // red 255, green 0, blue 128 gives 60 * -128 / 255 = -30.
    if (hi == r)
        h = 60 * (g - b) / d;
    else if (hi == g)
        h = 120 + 60 * (b - r) / d;
    else
        h = 240 + 60 * (r - g) / d;
    // A negative hue from the red sector wraps around: -30 becomes 330.
    return h < 0 ? h + 360 : h;
}

}  // namespace

// The weights 299, 587 and 114 sum to 1000, so white gives 255 * 1000 = 255000 and grey 0x808080
// gives 128000; green counts most.
int32_t ColorLuminance(TColor color) {
    return 299 * Red(color) + 587 * Green(color) + 114 * Blue(color);
}

void SortColorArray(TColorArray& colors, int32_t sort_type, bool reversed) {
    using Item = TColorArrayItem;
    // One comparator is chosen by sort_type and then used for both directions.
    std::function<bool(const Item&, const Item&)> less;
    switch (sort_type) {
        case cst_value:
            less = [](const Item& a, const Item& b) {
                // Compared unsigned, so system colours at 0x80000000 and above sort after all
                // ordinary colours, and clNone sorts after white 0x00FFFFFF but before them.
                return static_cast<uint32_t>(a.Value) < static_cast<uint32_t>(b.Value);
            };
            break;
        case cst_name:
            // Names compare ASCII letters without case; other characters keep their codes, so an
            // underscore sorts after every letter.
            less = [](const Item& a, const Item& b) { return CompareTextAscii(a.Name, b.Name) < 0; };
            break;
        case cst_luminance:
            // Luminance ignores hue, so different colours with equal weighted sums tie and keep
            // their input order.
            less = [](const Item& a, const Item& b) {
                return ColorLuminance(a.Value) < ColorLuminance(b.Value);
            };
            break;
        case cst_hue:
            // Hue is recomputed on every comparison rather than once per item.
            less = [](const Item& a, const Item& b) {
                const int32_t ha = Hue(a.Value), hb = Hue(b.Value);
                // Greys (-1) come first; within one hue degree, darker colours come first.
                if (ha != hb) return ha < hb;
                return ColorLuminance(a.Value) < ColorLuminance(b.Value);
            };
            break;
        default:
            // Returning here also keeps the empty comparator from ever being called.
            return;
    }
    // Reversal swaps the comparator's arguments instead of reversing the sorted result, so
    // stable_sort still keeps tied items in their input order instead of flipping them.
    if (reversed)
        std::stable_sort(colors.begin(), colors.end(),
                         [&less](const Item& a, const Item& b) { return less(b, a); });
    else
        std::stable_sort(colors.begin(), colors.end(), less);
}

}  // namespace cv
