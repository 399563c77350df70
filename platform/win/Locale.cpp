#include "platform/win/Locale.h"

#include <unicode/ucol.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/win/CodePages.h"
#include "platform/win/LastError.h"

namespace cv {

namespace {

// Parts of a locale identifier: bits 0-9 primary language, 10-15
// sublanguage, 16-19 sort order, 20-31 reserved.
constexpr LCID kPrimaryLanguageMask = 0x03FF;
constexpr LCID kLanguageIdMask = 0xFFFF;
constexpr LCID kReservedMask = 0xFFF00000;
constexpr LCID kSublangDefault = 0x0400;  // SUBLANG_DEFAULT << 10
constexpr LCID kInitialDefault = 0x0409;

std::atomic<LCID> g_default_lcid{kInitialDefault};

// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the default locale.
LCID Resolve(LCID locale) {
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        return g_default_lcid.load(std::memory_order_relaxed);
    return locale;
}

// ICU's name for an identifier; "" when ICU does not know it.
std::string IcuNameOf(LCID locale) {
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(locale, buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return {};
    std::string name(buffer, static_cast<size_t>(length));
    if (name == "root") return {};
    return name;
}

// Windows names Chinese locales without a script ("zh-TW"); ICU adds the
// script the region implies ("zh_Hant_TW"). Both open the same collation.
std::string WithoutChineseScript(std::string name) {
    if (name.size() > 8 && (name.compare(0, 8, "zh_Hans_") == 0 ||
                            name.compare(0, 8, "zh_Hant_") == 0) && name[8] != '@')
        name.erase(2, 5);
    return name;
}

std::u16string AsciiNumber(uint32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::string NameOf(LCID locale) {
    if ((locale & kReservedMask) != 0) return {};
    const LCID primary = locale & kPrimaryLanguageMask;
    // The neutral language is no locale; the invariant one is the root.
    if (primary == 0 || primary == LOCALE_INVARIANT) return {};
    // ICU answers the bare language ("de") for a sublanguage or sort order it
    // does not know; tell that apart from a real answer by asking for the
    // bare language too, then fall back to the language's default sublanguage.
    const std::string neutral = IcuNameOf(primary);
    for (const LCID candidate : {locale, locale & kLanguageIdMask, primary | kSublangDefault}) {
        std::string name = IcuNameOf(candidate);
        if (name.empty()) continue;
        if (name != neutral || candidate == primary) return WithoutChineseScript(std::move(name));
    }
    return neutral;
}

uint32_t CodePageOf(LCID locale) {
    if ((locale & kReservedMask) != 0) return 1252;
    const LCID primary = locale & kPrimaryLanguageMask;
    const LCID sub = (locale & kLanguageIdMask) >> 10;
    switch (primary) {
        case 0x1E: return 874;  // Thai
        case 0x11: return 932;  // Japanese
        case 0x04:              // Chinese: Taiwan, Hong Kong, Macao, zh-Hant
            return (sub == 0x01 || sub == 0x03 || sub == 0x05 || sub == 0x1F) ? 950 : 936;
        case 0x12: return 949;  // Korean
        case 0x15:              // Polish
        case 0x05:              // Czech
        case 0x1B:              // Slovak
        case 0x0E:              // Hungarian
        case 0x24:              // Slovenian
        case 0x18:              // Romanian
        case 0x1C:              // Albanian
        case 0x42:              // Turkmen
            return 1250;
        case 0x1A:  // Croatian, Serbian, Bosnian: Cyrillic sublanguages
            switch (sub) {
                case 0x03: case 0x07: case 0x08: case 0x0A: case 0x0C: case 0x19: case 0x1B:
                    return 1251;
                default:
                    return 1250;
            }
        case 0x19:  // Russian
        case 0x22:  // Ukrainian
        case 0x23:  // Belarusian
        case 0x02:  // Bulgarian
        case 0x2F:  // Macedonian
        case 0x3F:  // Kazakh
        case 0x40:  // Kyrgyz
        case 0x44:  // Tatar
        case 0x28:  // Tajik
        case 0x6D:  // Bashkir
        case 0x85:  // Sakha
            return 1251;
        case 0x50:  // Mongolian: Cyrillic, or the traditional script (Unicode only)
            return (sub == 0x00 || sub == 0x01 || sub == 0x1E) ? 1251 : 0;
        case 0x2C:  // Azeri: Cyrillic, else Latin
            return (sub == 0x02 || sub == 0x1D) ? 1251 : 1254;
        case 0x43:  // Uzbek: Cyrillic, else Latin
            return (sub == 0x02 || sub == 0x1E) ? 1251 : 1254;
        case 0x08: return 1253;  // Greek
        case 0x1F: return 1254;  // Turkish
        case 0x0D: return 1255;  // Hebrew
        case 0x01:               // Arabic
        case 0x29:               // Farsi
        case 0x20:               // Urdu
        case 0x80:               // Uighur
        case 0x8C:               // Dari
            return 1256;
        case 0x25:  // Estonian
        case 0x26:  // Latvian
        case 0x27:  // Lithuanian
            return 1257;
        case 0x2A: return 1258;  // Vietnamese
        case 0x5D:               // Inuktitut: syllabics (Unicode only), else Latin
            return (sub == 0x01 || sub == 0x1E) ? 0 : 1252;
        case 0x39:  // Hindi
        case 0x49:  // Tamil
        case 0x37:  // Georgian
        case 0x2B:  // Armenian
        case 0x45:  // Bengali
        case 0x46:  // Punjabi
        case 0x47:  // Gujarati
        case 0x48:  // Odia
        case 0x4A:  // Telugu
        case 0x4B:  // Kannada
        case 0x4C:  // Malayalam
        case 0x4D:  // Assamese
        case 0x4E:  // Marathi
        case 0x4F:  // Sanskrit
        case 0x51:  // Tibetan
        case 0x53:  // Khmer
        case 0x54:  // Lao
        case 0x57:  // Konkani
        case 0x5A:  // Syriac
        case 0x5B:  // Sinhala
        case 0x5E:  // Amharic
        case 0x61:  // Nepali
        case 0x63:  // Pashto
        case 0x65:  // Divehi
        case 0x78:  // Yi
            return 0;
        default:
            return 1252;  // Western, also the invariant locale and unknown ids
    }
}

// Only these flags choose a collator; the rest are ignored.
constexpr DWORD kCollatorFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS;

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr MakeCollator(LCID locale, DWORD flags) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(NameOf(locale).c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    const bool ignore_case = (flags & NORM_IGNORECASE) != 0;
    const bool ignore_accents = (flags & NORM_IGNORENONSPACE) != 0;
    UColAttributeValue strength = UCOL_TERTIARY;
    if (ignore_accents)
        strength = UCOL_PRIMARY;
    else if (ignore_case)
        strength = UCOL_SECONDARY;
    ucol_setStrength(collator.get(), strength);
    // Accents ignored but case kept: the case level sits below the primary one.
    if (ignore_accents && !ignore_case)
        ucol_setAttribute(collator.get(), UCOL_CASE_LEVEL, UCOL_ON, &status);
    // Canonically equivalent texts (composed or not) compare equal.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (flags & NORM_IGNORESYMBOLS) {
        ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
        ucol_setMaxVariable(collator.get(), UCOL_REORDER_CODE_CURRENCY, &status);
    }
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

// The collator for a (resolved) locale and flag set, made once per thread.
UCollator* CollatorFor(LCID locale, DWORD flags) {
    struct Cache {
        std::unordered_map<uint64_t, CollatorPtr> collators;
        uint64_t last_key = 0;
        UCollator* last = nullptr;
    };
    thread_local Cache cache;
    flags &= kCollatorFlags;
    const uint64_t key = (uint64_t{locale} << 32) | flags;
    if (cache.last != nullptr && cache.last_key == key) return cache.last;
    auto found = cache.collators.find(key);
    if (found == cache.collators.end()) {
        CollatorPtr made = MakeCollator(locale, flags);
        if (!made) return nullptr;
        found = cache.collators.emplace(key, std::move(made)).first;
    }
    cache.last_key = key;
    cache.last = found->second.get();
    return cache.last;
}

bool ValidText(const void* text, int32_t length) {
    return length >= -1 && (text != nullptr || length == 0);
}

int32_t ResultOf(UCollationResult r) {
    switch (r) {
        case UCOL_LESS: return CSTR_LESS_THAN;
        case UCOL_EQUAL: return CSTR_EQUAL;
        default: return CSTR_GREATER_THAN;
    }
}

// 8-bit text decoded to UTF-16; short texts stay in the inline buffer.
class Decoded {
public:
    bool Decode(uint32_t code_page, const char* text, int32_t length) {
        if (length == -1) length = static_cast<int32_t>(std::strlen(text));
        length_ = 0;
        if (length == 0) return true;
        // No 8-bit page gives more units than bytes.
        if (length <= static_cast<int32_t>(inline_.size())) {
            length_ = MultiByteToWideChar(code_page, 0, text, length, inline_.data(),
                                          static_cast<int32_t>(inline_.size()));
            if (length_ > 0) return true;
        }
        const int32_t needed = MultiByteToWideChar(code_page, 0, text, length, nullptr, 0);
        if (needed <= 0) return false;
        heap_.resize(static_cast<size_t>(needed));
        length_ = MultiByteToWideChar(code_page, 0, text, length, heap_.data(), needed);
        return length_ > 0;
    }
    const char16_t* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    int32_t length() const { return length_; }

private:
    std::array<char16_t, 256> inline_;
    std::u16string heap_;
    int32_t length_ = 0;
};

}  // namespace

void SetDefaultLCID(LCID locale) {
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) return;
    g_default_lcid.store(locale, std::memory_order_relaxed);
}

LCID GetUserDefaultLCID() { return g_default_lcid.load(std::memory_order_relaxed); }

LCID GetSystemDefaultLCID() { return g_default_lcid.load(std::memory_order_relaxed); }

std::string LocaleNameOfLCID(LCID locale) { return NameOf(Resolve(locale)); }

namespace {

// Sublanguages 0 and 0x1F name neutral languages and scripts, not locales.
bool IsSpecificLocale(LCID locale) {
    const LCID sublanguage = (locale & kLanguageIdMask) >> 10;
    return (locale & kReservedMask) == 0 && sublanguage != 0 && sublanguage != 0x1F &&
           (locale & kPrimaryLanguageMask) != LOCALE_INVARIANT;
}

}  // namespace

std::vector<LCID> SystemLocaleList() {
    std::vector<LCID> locales;
    const int32_t count = uloc_countAvailable();
    locales.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        const LCID locale = uloc_getLCID(uloc_getAvailable(i));
        if (IsSpecificLocale(locale) && !NameOf(locale).empty()) locales.push_back(locale);
    }
    std::sort(locales.begin(), locales.end());
    locales.erase(std::unique(locales.begin(), locales.end()), locales.end());
    return locales;
}

bool IsValidLocale(LCID locale, DWORD flags) {
    if ((flags & (LCID_INSTALLED | LCID_SUPPORTED)) == 0 || !IsSpecificLocale(locale)) return false;
    // ICU names an unknown sublanguage by its bare language; only a name that
    // leads back to the same identifier is the locale's own.
    const std::string name = IcuNameOf(locale);
    return !name.empty() && uloc_getLCID(name.c_str()) == locale;
}

uint32_t AnsiCodePageOfLCID(LCID locale) { return CodePageOf(Resolve(locale)); }

uint32_t OemCodePageOfLCID(LCID locale) {
    locale = Resolve(locale);
    switch (const uint32_t ansi = CodePageOf(locale)) {
        case 1252: return (locale & kLanguageIdMask) == 0x0409 || locale == LOCALE_INVARIANT ? 437 : 850;
        case 1250: return 852;
        case 1251: return 866;
        case 1253: return 737;
        case 1254: return 857;
        case 1255: return 862;
        case 1256: return 720;
        case 1257: return 775;
        case 0: return 1;
        default: return ansi;  // Thai, East Asian and Vietnamese pages serve both
    }
}

namespace {

using IcuTextCall = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

std::u16string IcuText(IcuTextCall call, const std::string& locale, const char* display) {
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = call(locale.c_str(), display, buffer, 256, &status);
    if (U_FAILURE(status) || length <= 0 || length > 256) return {};
    return std::u16string(buffer, buffer + length);
}

std::u16string CurrencySymbolOf(const std::string& locale) {
    UChar iso[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucurr_forLocale(locale.c_str(), iso, 4, &status);
    if (U_FAILURE(status) || iso[0] == 0) return {};
    UBool is_choice = false;
    int32_t length = 0;
    const UChar* symbol =
        ucurr_getName(iso, locale.c_str(), UCURR_SYMBOL_NAME, &is_choice, &length, &status);
    if (U_FAILURE(status) || symbol == nullptr || length <= 0) return {};
    return std::u16string(symbol, symbol + length);
}

}  // namespace

int32_t GetLocaleInfoW(LCID locale, LCTYPE type, char16_t* data, int32_t size) {
    const std::string name = NameOf(Resolve(locale));
    if (name.empty() || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text;
    switch (type) {
        case LOCALE_SLANGUAGE: text = IcuText(uloc_getDisplayLanguage, name, name.c_str()); break;
        case LOCALE_SENGLANGUAGE: text = IcuText(uloc_getDisplayLanguage, name, "en"); break;
        case LOCALE_SENGCOUNTRY: text = IcuText(uloc_getDisplayCountry, name, "en"); break;
        case LOCALE_SCURRENCY: text = CurrencySymbolOf(name); break;
        case LOCALE_IDEFAULTCODEPAGE: text = AsciiNumber(OemCodePageOfLCID(locale)); break;
        case LOCALE_IDEFAULTANSICODEPAGE: text = AsciiNumber(AnsiCodePageOfLCID(locale)); break;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
    }
    const int32_t needed = static_cast<int32_t>(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, text.c_str(), static_cast<size_t>(needed) * sizeof(char16_t));
    return needed;
}

int32_t CompareStringW(LCID locale, DWORD flags, const char16_t* a, int32_t a_len,
                       const char16_t* b, int32_t b_len) {
    if (!ValidText(a, a_len) || !ValidText(b, b_len)) return 0;
    UCollator* collator = CollatorFor(Resolve(locale), flags);
    if (collator == nullptr) return 0;
    return ResultOf(ucol_strcoll(collator, a != nullptr ? a : u"", a_len,
                                 b != nullptr ? b : u"", b_len));
}

int32_t CompareStringA(LCID locale, DWORD flags, const char* a, int32_t a_len, const char* b,
                       int32_t b_len) {
    if (!ValidText(a, a_len) || !ValidText(b, b_len)) return 0;
    locale = Resolve(locale);
    uint32_t code_page = CodePageOf(locale);
    if (code_page == 0) code_page = CodePageOf(GetUserDefaultLCID());
    if (code_page == 0) code_page = 1252;
    UCollator* collator = CollatorFor(locale, flags);
    if (collator == nullptr) return 0;
    Decoded da, db;
    if (!da.Decode(code_page, a, a_len) || !db.Decode(code_page, b, b_len)) return 0;
    return ResultOf(ucol_strcoll(collator, da.data(), da.length(), db.data(), db.length()));
}

int32_t GetSortKeyW(LCID locale, DWORD flags, const char16_t* src, int32_t src_len, uint8_t* dest,
                    int32_t dest_size) {
    if (!ValidText(src, src_len) || dest_size < 0 || (dest == nullptr && dest_size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UCollator* collator = CollatorFor(Resolve(locale), flags);
    if (collator == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int32_t needed =
        ucol_getSortKey(collator, src != nullptr ? src : u"", src_len, dest, dest_size);
    if (needed <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dest_size != 0 && needed > dest_size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return needed;
}

}  // namespace cv
