// Locale queries about the language of a text, the holders in which the
// language choosers keep languages, and the name of the user logged on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/text_settings_records.h"

namespace cv {

// ---- locale data ----

// Answers the locale information of an information code (2 the language's
// own name, 4097 its English name, 4098 the English country name, 20 the
// currency symbol, 11 the DOS code page, 4100 the Windows code page) into
// text; an empty text when the locale or the code is unknown.
using TGetLocaleDataProc = void (*)(LCID locale, DWORD info, std::u16string& text);

// The lookup every query below goes through; a host may replace it. Points at
// OSLocaleData from program start (the locale start-up sets it again).
extern TGetLocaleDataProc GetLocaleDataProc;

// The operating system's locale information (a buffer of 1024 units).
void OSLocaleData(LCID locale, DWORD info, std::u16string& text);

std::u16string LocalLanguageNameFromLCID(LCID locale);
std::u16string EnglishLanguageNameFromLCID(LCID locale);
std::u16string CountryFromLCID(LCID locale);
std::u16string CurrencyFromLCID(LCID locale);
// 0 when the answer is not a whole number.
int32_t DOSCodepageFromLCID(LCID locale);
int32_t WindowsCodepageFromLCID(LCID locale);

// Whether the locale's primary language writes combining characters (Arabic,
// Thai, Persian, the Indic scripts, Tibetan, Khmer, Lao, Sinhala, Amharic,
// Nepali, Pashto, Yoruba); False for primary languages above 111.
bool LanguageHasCombiningCharacters(LCID locale);
// Whether texts of the locale's primary language need UTF-16 (Arabic,
// Chinese, Hebrew, Japanese, Korean, Thai, Persian, Vietnamese, Pashto);
// False for primary languages above 103.
bool LanguageRequiresUnicode(LCID locale);

// The currency symbols of every locale of all_locales with the locale's
// primary language, in array order, each added only when the text does not
// already contain it, separated by ",".
std::u16string LCIDAllCurrencyString(LCID locale, const std::vector<LCID>& all_locales);
// For every locale of all_locales with the locale's primary language, its
// English country name once, with the locale identifier as the item's number
// (ObjectAsInt); sorted. The caller owns the list.
std::unique_ptr<TStringList> LCIDSubVarieties(LCID locale, const std::vector<LCID>& all_locales);

// ---- language names ----

// The part of a system language name before " (", or the whole name.
std::u16string ShortenedSysLanguageName(const std::u16string& name);
// The text after " (" (the whole name when the marker is absent) without its
// brackets, trimmed: "English (United States)" gives "United States".
std::u16string SysLanguageVariantName(const std::u16string& name);

// ---- holders ----

struct TMyLangRec {
    std::u16string LangName;
    uint32_t FLCID = 0;
    bool IsInstalled = false;
};

class TMyLangRecHolder : public TObject {
public:
    explicit TMyLangRecHolder(const TMyLangRec& rec) : data(rec) {}
    TMyLangRec data;
};

class TCVDefinedLanguageHolder : public TObject {
public:
    TCVDefinedLanguageHolder(const fixed_lang_details_rec32& rec, int32_t version)
        : versionNumber(version), data(rec) {}

    // allowable_middle_letters := the first 10 characters of text.
    bool SetAllowables(const std::u16string& text);
    bool SetWinFontName(const std::u16string& name);
    bool SetWinFontSize(uint8_t size);
    bool SetCustomLanguage(bool flag);
    bool SetPreference(Tlang_preference_type preference);
    bool SetHyphenBreaks(bool flag);

    int32_t versionNumber;
    fixed_lang_details_rec32 data;
};

// Language names, each of which may carry an object (such as a
// TMyLangRecHolder) that the list owns and frees with itself.
class TListOfAllNamesStringlist : public TStringList {
public:
    TListOfAllNamesStringlist() : TStringList(true) {}
};

// ---- user ----

// The name of the user logged on: the account of the effective user id, else
// the login name. Raises EOSError with the system's error when neither can be
// read.
std::u16string Registry_Current_User();
// The first two upper-case letters of that name, in order (fewer when the
// name has fewer).
std::u16string Registry_Current_User_Initials();

// Where Registry_Current_User reads the name: answers false with errno set
// when it cannot. nullptr restores the system account.
using TCurrentUserSource = bool (*)(std::u16string& name);
void SetCurrentUserSourceForTests(TCurrentUserSource source);

// Start-up of the locale queries: GetLocaleDataProc := OSLocaleData.
void languages_and_locales_initialization();

}  // namespace cv
