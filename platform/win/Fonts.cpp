/*
 * Lists the screen's font families for a character set, and the 16-bit code ranges of a family, by
 * asking fontconfig when it is built in; without it, both give nothing. A character set maps to
 * one language, and fonts covering that language are listed with each family name reported once.
 * One fontconfig configuration is loaded on first use and kept for the process. A test hook
 * replaces the enumeration until it is restored, through two namespace-level variables.
 */
#include "platform/win/Fonts.h"

#include <algorithm>
#include <unordered_set>

#include "platform/vcl/SysUtils.h"

#ifdef CV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace cv {

namespace {

#ifdef CV_HAVE_FONTCONFIG

// A language written in each character set, by which fontconfig tells
// whether a family offers the set.
const char* LanguageOfCharset(uint8_t charset) {
    // Johab and Hangeul both map to Korean. DEFAULT, SYMBOL and other values give null, so
    // FontconfigFamilies lists nothing for them.
    switch (charset) {
        case ANSI_CHARSET: return "en";
        case SHIFTJIS_CHARSET: return "ja";
        case HANGEUL_CHARSET:
        case JOHAB_CHARSET: return "ko";
        case GB2312_CHARSET: return "zh-cn";
        case CHINESEBIG5_CHARSET: return "zh-tw";
        case GREEK_CHARSET: return "el";
        case TURKISH_CHARSET: return "tr";
        case VIETNAMESE_CHARSET: return "vi";
        case HEBREW_CHARSET: return "he";
        case ARABIC_CHARSET: return "ar";
        case BALTIC_CHARSET: return "lt";
        case RUSSIAN_CHARSET: return "ru";
        case THAI_CHARSET: return "th";
        case EASTEUROPE_CHARSET: return "pl";
        default: return nullptr;
    }
}

// The process's own fontconfig set-up, loaded on first use and freed at exit.
class TFontconfig {
public:
    // FcInitLoadConfigAndFonts may answer null; get then answers null, and callers treat that as
    // no screen.
    TFontconfig() : config_(FcInitLoadConfigAndFonts()) {}
    ~TFontconfig() {
        if (config_) FcConfigDestroy(config_);
    }
    TFontconfig(const TFontconfig&) = delete;
    TFontconfig& operator=(const TFontconfig&) = delete;
    FcConfig* get() const { return config_; }

private:
    FcConfig* config_;
};

FcConfig* Fontconfig() {
    // A function-local static is initialized once, even when first calls run concurrently, and is
    // destroyed at exit, which frees the configuration.
    static const TFontconfig config;
    return config.get();
}

std::vector<TFontFamilyFace> FontconfigFamilies(uint8_t charset) {
    std::vector<TFontFamilyFace> faces;
    const char* language = LanguageOfCharset(charset);
    if (language == nullptr) return faces;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
    FcFontSet* fonts = nullptr;
    // FcFontList runs only when every object was created and the language was added. Otherwise
    // fonts stays null, the list is empty, and whatever was created is still destroyed below.
    if (pattern && languages && objects && FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language)) &&
        FcPatternAddLangSet(pattern, FC_LANG, languages))
        fonts = FcFontList(Fontconfig(), pattern, objects);
    if (fonts) {
        std::unordered_set<std::u16string> seen;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            // Fonts without a family string are skipped, and only the first family name (index 0)
            // of each font is used.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
            FcBool scalable = FcFalse;
            // When a font has no scalable property, scalable stays FcFalse and the face is
            // reported as raster.
            FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
            std::u16string face = UTF8ToString(reinterpret_cast<const char*>(family));
            // Repeated family names are dropped, so a family keeps the font type of its first
            // listed entry.
            if (face.empty() || !seen.insert(face).second) continue;
            faces.push_back({std::move(face), charset, scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE});
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (languages) FcLangSetDestroy(languages);
    if (pattern) FcPatternDestroy(pattern);
    return faces;
}

// Null when fontconfig failed to load, so ScreenFontEnumeration reports no screen.
TFontFamilyEnumeration PlatformEnumeration() { return Fontconfig() ? FontconfigFamilies : nullptr; }

std::vector<TFontCodeRange> FontconfigRanges16(const std::u16string& family) {
    std::vector<TFontCodeRange> ranges;
    FcConfig* config = Fontconfig();
    if (config == nullptr) return ranges;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return ranges;
    const std::string name = UTF8Encode(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Substitution fills in the pattern before matching, so a family name may still match a
    // fallback font, whose ranges are then reported.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcCharSet* set = nullptr;
    if (font && FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch && set) {
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        // Pages come in ascending order, each covering 256 codes as FC_CHARSET_MAP_SIZE 32-bit
        // words. The loop stops at the first page at or above 0x10000.
        for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE && base < 0x10000;
             base = FcCharSetNextPage(set, map, &next))
            for (uint32_t i = 0; i < FC_CHARSET_MAP_SIZE; ++i)
                for (uint32_t bit = 0; bit < 32; ++bit) {
                    if ((map[i] & (1u << bit)) == 0) continue;
                    const uint32_t code = base + i * 32 + bit;
                    // Consecutive codes extend the last range: codes 0x41, 0x42 and 0x43 give
                    // {0x41, 3}. A gap starts a new range, so ranges come out ascending and
                    // disjoint.
                    if (!ranges.empty() && ranges.back().first + ranges.back().count == code)
                        ++ranges.back().count;
                    else
                        ranges.push_back({code, 1});
                }
    }
    if (font) FcPatternDestroy(font);
    // The charset belongs to font and is freed with it, not separately.
    FcPatternDestroy(pattern);
    return ranges;
}

#else

// Without fontconfig, no ranges are known and there is no platform enumeration.
std::vector<TFontCodeRange> FontconfigRanges16(const std::u16string&) { return {}; }

TFontFamilyEnumeration PlatformEnumeration() { return nullptr; }

#endif

// replaced tells a test replacement, which may itself be null, apart from having no replacement.
bool replaced = false;
TFontFamilyEnumeration replacement = nullptr;

}  // namespace

TFontFamilyEnumeration ScreenFontEnumeration() { return replaced ? replacement : PlatformEnumeration(); }

void SetScreenFontEnumerationForTests(TFontFamilyEnumeration enumeration) {
    replaced = true;
    replacement = enumeration;
}

std::vector<TFontCodeRange> FontUnicodeRanges16(const std::u16string& family) {
    return FontconfigRanges16(family);
}

// Clearing the flag makes ScreenFontEnumeration ask PlatformEnumeration again.
void RestoreScreenFontEnumeration() {
    replaced = false;
    replacement = nullptr;
}

}  // namespace cv
