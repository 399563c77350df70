/*
 * Wraps the operating system's locale and user-account lookups behind replaceable function
 * pointers. Every locale query goes through GetLocaleDataProc, which defaults to OSLocaleData, and
 * number queries parse its text. The language checks and the per-language lists compare only the
 * primary-language bits of each locale. Registry_Current_User reads through current_user_source,
 * which tests may swap.
 */
#include "runtime/records/languages_and_locales.h"

#include <pwd.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CharTypes.h"
#include "platform/win/Locale.h"
#include "runtime/files/file_utils_paths.h"

namespace cv {

namespace {

// Keeps the low 10 bits, dropping the sublanguage, so 0x0409 and 0x0809 both give 9.
uint32_t PrimaryLanguageOf(LCID locale) { return locale & 0x03FF; }

// std::bitset::set throws std::out_of_range for a position not below N, so every listed number
// must be under the set's size.
template <size_t N>
std::bitset<N> LanguageSet(std::initializer_list<uint32_t> languages) {
    std::bitset<N> set;
    for (uint32_t language : languages) set.set(language);
    return set;
}

const std::bitset<112> kCombiningLanguages = LanguageSet<112>(
    {1, 30, 41, 57, 69, 71, 72, 73, 74, 75, 76, 81, 83, 84, 91, 94, 97, 99, 106});
const std::bitset<104> kUnicodeLanguages = LanguageSet<104>({1, 4, 13, 17, 18, 30, 41, 42, 99});

// Text stays empty when no lookup is installed or the lookup leaves it empty.
std::u16string LocaleData(LCID locale, DWORD info) {
    std::u16string text;
    if (GetLocaleDataProc != nullptr) GetLocaleDataProc(locale, info, text);
    return text;
}

int32_t LocaleNumber(LCID locale, DWORD info) {
    int32_t value = 0;
    // A real answer of 0 cannot be told apart from an unparsable one.
    return TryStrToInt(LocaleData(locale, info), value) ? value : 0;
}

const std::u16string kVariantMarker = u" (";

bool SystemUserName(std::u16string& name) {
    // sysconf answers -1 when the system sets no limit, hence the 16384 fallback.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // A failed lookup, a missing entry or an empty name all fall through to the login name.
    if (error == 0 && found != nullptr && found->pw_name != nullptr && *found->pw_name != '\0') {
        name = UTF8ToString(found->pw_name);
        return true;
    }
    char login[1024] = {};
    const int login_error = ::getlogin_r(login, sizeof login);
    if (login_error == 0 && login[0] != '\0') {
        name = UTF8ToString(login);
        return true;
    }
    // Prefers the account lookup's error, then the login error; ENOENT covers a lookup that
    // succeeded but found no entry.
    errno = error != 0 ? error : (login_error != 0 ? login_error : ENOENT);
    return false;
}

TCurrentUserSource current_user_source = SystemUserName;

}  // namespace

// ---- locale data ----

void OSLocaleData(LCID locale, DWORD info, std::u16string& text) {
    char16_t buffer[1024];
    // GetLocaleInfoW counts the terminating null in its result, so written - 1 units are kept; 0
    // means failure and gives empty text.
    const int32_t written = GetLocaleInfoW(locale, info, buffer, 1024);
    text = written > 0 ? std::u16string(buffer, static_cast<size_t>(written - 1)) : std::u16string();
}

TGetLocaleDataProc GetLocaleDataProc = OSLocaleData;

std::u16string LocalLanguageNameFromLCID(LCID locale) { return LocaleData(locale, LOCALE_SLANGUAGE); }
std::u16string EnglishLanguageNameFromLCID(LCID locale) {
    return LocaleData(locale, LOCALE_SENGLANGUAGE);
}
std::u16string CountryFromLCID(LCID locale) { return LocaleData(locale, LOCALE_SENGCOUNTRY); }
std::u16string CurrencyFromLCID(LCID locale) { return LocaleData(locale, LOCALE_SCURRENCY); }
int32_t DOSCodepageFromLCID(LCID locale) { return LocaleNumber(locale, LOCALE_IDEFAULTCODEPAGE); }
int32_t WindowsCodepageFromLCID(LCID locale) { return LocaleNumber(locale, LOCALE_IDEFAULTANSICODEPAGE); }

bool LanguageHasCombiningCharacters(LCID locale) {
    const uint32_t language = PrimaryLanguageOf(locale);
    // The size check comes first because test() throws on a position past the set.
    return language < kCombiningLanguages.size() && kCombiningLanguages.test(language);
}

bool LanguageRequiresUnicode(LCID locale) {
    const uint32_t language = PrimaryLanguageOf(locale);
    return language < kUnicodeLanguages.size() && kUnicodeLanguages.test(language);
}

std::u16string LCIDAllCurrencyString(LCID locale, const std::vector<LCID>& all_locales) {
    const uint32_t language = PrimaryLanguageOf(locale);
    std::u16string result;
    for (LCID other : all_locales) {
        if (PrimaryLanguageOf(other) != language) continue;
        const std::u16string symbol = CurrencyFromLCID(other);
        // The check searches the whole text rather than whole symbols, so "$" is skipped once
        // "US$" has been added.
        if (result.find(symbol) != std::u16string::npos) continue;
        if (!result.empty()) result += u',';
        result += symbol;
    }
    return result;
}

std::unique_ptr<TStringList> LCIDSubVarieties(LCID locale, const std::vector<LCID>& all_locales) {
    auto list = std::make_unique<TStringList>();
    const uint32_t language = PrimaryLanguageOf(locale);
    for (LCID other : all_locales) {
        if (PrimaryLanguageOf(other) != language) continue;
        const std::u16string country = CountryFromLCID(other);
        // The first locale met for a country keeps its identifier; later ones with the same
        // country are dropped.
        if (list->IndexOf(country) >= 0) continue;
        list->AddObjectInt(country, static_cast<intptr_t>(other));
    }
    // Sorting moves each locale identifier along with its country name.
    list->Sort();
    return list;
}

// ---- language names ----

std::u16string ShortenedSysLanguageName(const std::u16string& name) {
    // "Basque" has no marker and comes back whole.
    const size_t at = name.find(kVariantMarker);
    return at == std::u16string::npos ? name : name.substr(0, at);
}

std::u16string SysLanguageVariantName(const std::u16string& name) {
    std::u16string variant = name;
    const size_t at = name.find(kVariantMarker);
    // The text after the marker still carries its closing bracket, which the erase below removes.
    if (at != std::u16string::npos) variant = Trim(std::u16string_view(name).substr(at + kVariantMarker.size()));
    std::erase_if(variant, [](char16_t c) { return c == u'(' || c == u')'; });
    return Trim(variant);
}

// ---- holders ----

bool TCVDefinedLanguageHolder::SetAllowables(const std::u16string& text) {
    // Every setter here reports true; none of them rejects a value.
    StringToFixedWide(data.allowable_middle_letters, text);
    return true;
}

bool TCVDefinedLanguageHolder::SetWinFontName(const std::u16string& name) {
    SetARecFontname(data.new_win_font, name);
    return true;
}

bool TCVDefinedLanguageHolder::SetWinFontSize(uint8_t size) {
    data.new_win_font.fontsize = size;
    return true;
}

bool TCVDefinedLanguageHolder::SetCustomLanguage(bool flag) {
    data.custom_language = flag;
    return true;
}

bool TCVDefinedLanguageHolder::SetPreference(Tlang_preference_type preference) {
    data.preference = preference;
    return true;
}

bool TCVDefinedLanguageHolder::SetHyphenBreaks(bool flag) {
    data.hyphen_breaks_word = flag;
    return true;
}

// ---- user ----

std::u16string Registry_Current_User() {
    std::u16string name;
    if (!current_user_source(name)) {
        // errno is copied before strerror or the string conversion can change it.
        const int error = errno;
        throw EOSError(error, UTF8ToString(std::strerror(error)));
    }
    // Names longer than 1023 units are cut to 1023.
    if (name.size() > 1023) name.resize(1023);
    return name;
}

std::u16string Registry_Current_User_Initials() {
    std::u16string initials;
    for (char16_t c : Registry_Current_User()) {
        // Only letters that CharType1 marks upper-case count, so "mary Ann Lee" gives "AL".
        if ((CharType1(c) & C1_UPPER) == 0) continue;
        initials += c;
        if (initials.size() == 2) break;
    }
    return initials;
}

void SetCurrentUserSourceForTests(TCurrentUserSource source) {
    // Passing nullptr restores the system account lookup.
    current_user_source = source != nullptr ? source : SystemUserName;
}

// Re-points the lookup at the system, undoing any replacement made by a host or a test.
void languages_and_locales_initialization() { GetLocaleDataProc = OSLocaleData; }

}  // namespace cv
