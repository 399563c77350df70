/*
 * Checks the locale queries against the system's locale data and against a fixed table installed
 * through the replaceable GetLocaleDataProc. It also covers the language sets, language-name
 * splitting, language holders, and the current user's name and initials. The replaced-data fixture
 * installs the fake lookup in SetUp and calls languages_and_locales_initialization in TearDown,
 * which puts OSLocaleData back. The current-user tests swap in a fake name source that can fail
 * with a chosen errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/records/languages_and_locales.h"

using namespace cv;

namespace {

// Locale identifiers used across the tests; kUnknown is chosen to have no locale data.
constexpr LCID kEnglishUS = 0x0409, kEnglishUK = 0x0809, kEnglishAustralia = 0x0C09;
constexpr LCID kFrench = 0x040C, kRussian = 0x0419, kThai = 0x041E, kHindi = 0x0439;
constexpr LCID kUnknown = 0x03FE;

}  // namespace

TEST(LocaleQueries, AnswerFromTheSystemLocaleData) {
    // Set explicitly so the results come from the system data even if an earlier test left another
    // lookup installed.
    GetLocaleDataProc = OSLocaleData;
    struct Case { LCID locale; const char16_t* own_name; const char16_t* english_name;
                  const char16_t* country; const char16_t* currency; int32_t dos; int32_t windows; };
    const Case cases[] = {
        {kEnglishUS, u"English", u"English", u"United States", u"$", 437, 1252},
        {kEnglishUK, u"English", u"English", u"United Kingdom", u"£", 850, 1252},
        {kFrench, u"français", u"French", u"France", u"€", 850, 1252},
        {kRussian, u"русский", u"Russian", u"Russia", u"₽", 866, 1251},
        {kThai, u"ไทย", u"Thai", u"Thailand", u"฿", 874, 874},
        {kHindi, u"हिन्दी", u"Hindi", u"India", u"₹", 1, 0},
        {kUnknown, u"", u"", u"", u"", 0, 0},
        {0, u"", u"", u"", u"", 0, 0},
        {0xFFFFFFFF, u"", u"", u"", u"", 0, 0},
    };
    for (const Case& c : cases) {
        // The locale is printed in hex so a failure names its case.
        SCOPED_TRACE(testing::Message() << std::hex << c.locale);
        EXPECT_EQ(LocalLanguageNameFromLCID(c.locale), c.own_name);
        EXPECT_EQ(EnglishLanguageNameFromLCID(c.locale), c.english_name);
        EXPECT_EQ(CountryFromLCID(c.locale), c.country);
        EXPECT_EQ(CurrencyFromLCID(c.locale), c.currency);
        EXPECT_EQ(DOSCodepageFromLCID(c.locale), c.dos);
        EXPECT_EQ(WindowsCodepageFromLCID(c.locale), c.windows);
    }
}

namespace {

// A deterministic locale lookup: currency symbols and country names by locale.
void FakeLocaleData(LCID locale, DWORD info, std::u16string& text) {
    // Entries are keyed by locale and info code, and a missing pair yields an empty string. The
    // one non-numeric entry lets a test see how a code page that is not a whole number is treated.
    // 0x1009 shares Australia's country name so that duplicate countries can be tested.
    static const std::map<std::pair<LCID, DWORD>, std::u16string> data = {
        {{kEnglishUS, 20}, u"$"},        {{kEnglishUK, 20}, u"£"},
        {{kEnglishAustralia, 20}, u"$"}, {{kFrench, 20}, u"€"},
        {{kEnglishUS, 4098}, u"United States"}, {{kEnglishUK, 4098}, u"United Kingdom"},
        {{kEnglishAustralia, 4098}, u"Australia"}, {{0x1009, 4098}, u"Australia"},
        {{kEnglishUS, 11}, u"437x"},
    };
    const auto it = data.find({locale, info});
    text = it == data.end() ? u"" : it->second;
}

class ReplacedLocaleData : public ::testing::Test {
protected:
    void SetUp() override { GetLocaleDataProc = FakeLocaleData; }
    void TearDown() override { languages_and_locales_initialization(); }
};

}  // namespace

TEST_F(ReplacedLocaleData, EveryQueryGoesThroughTheReplaceableLookup) {
    EXPECT_EQ(CurrencyFromLCID(kEnglishUK), u"£");
    EXPECT_EQ(DOSCodepageFromLCID(kEnglishUS), 0);  // not a whole number
    // With no lookup installed, the queries answer empty instead of failing.
    GetLocaleDataProc = nullptr;
    EXPECT_EQ(CountryFromLCID(kEnglishUS), u"");
    languages_and_locales_initialization();
    EXPECT_EQ(GetLocaleDataProc, &OSLocaleData);
}

TEST_F(ReplacedLocaleData, CurrenciesOfALanguageOnceEachInArrayOrder) {
    const std::vector<LCID> all = {kFrench, kEnglishUS, kEnglishUK, kEnglishAustralia};
    // Only locales of the same language count, in array order, and a repeated symbol is skipped.
    // US gives "$" and UK gives "£"; Australia's "$" is already present and is dropped, so the
    // result is "$,£".
    EXPECT_EQ(LCIDAllCurrencyString(kEnglishUS, all), u"$,£");
    EXPECT_EQ(LCIDAllCurrencyString(kEnglishAustralia, {kEnglishUK, kEnglishUS}), u"£,$");
    EXPECT_EQ(LCIDAllCurrencyString(kFrench, all), u"€");
    // No Russian locale is in the array, so the result is empty.
    EXPECT_EQ(LCIDAllCurrencyString(kRussian, all), u"");
}

TEST_F(ReplacedLocaleData, SubVarietiesAreSortedCountriesWithTheirLocales) {
    // The English locales here are US, UK, Australia and 0x1009. 0x1009 has the same country name
    // as Australia and adds no entry, so three remain, sorted by country, each carrying its locale
    // as the object.
    const auto list = LCIDSubVarieties(kEnglishUK, {kEnglishUS, kFrench, kEnglishUK, kEnglishAustralia, 0x1009});
    ASSERT_EQ(list->Count(), 3);
    const std::pair<const char16_t*, LCID> expected[] = {
        {u"Australia", kEnglishAustralia}, {u"United Kingdom", kEnglishUK}, {u"United States", kEnglishUS}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->Get(i), expected[i].first) << i;
        EXPECT_EQ(list->ObjectAsInt(i), static_cast<intptr_t>(expected[i].second)) << i;
    }
}

TEST(LanguageSets, CombiningScriptsAndUnicodeOnlyLanguages) {
    struct Case { LCID locale; bool combining; bool unicode; };
    // Rows pin both sets for scripts with and without combining marks and for values that name no
    // language; the trailing comments name each row's language.
    const Case cases[] = {
        {kThai, true, true},        {kEnglishUS, false, false}, {0x0804, false, true},   // Chinese
        {0x0408, false, false},     {0x0401, true, true},       {0x046A, true, false},   // Greek, Arabic, Yoruba
        {0x0463, true, true},       {0x040D, false, true},      {0x006F, false, false},  // Pashto, Hebrew, 111
        {0x0070, false, false},     {0x0067, false, false},     {0x03FF, false, false},  // 112, 103, 1023
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageHasCombiningCharacters(c.locale), c.combining) << std::hex << c.locale;
        EXPECT_EQ(LanguageRequiresUnicode(c.locale), c.unicode) << std::hex << c.locale;
    }
}

TEST(LanguageNames, ShortenedAndVariantParts) {
    struct Case { const char16_t* name; const char16_t* shortened; const char16_t* variant; };
    const Case cases[] = {
        {u"English (United States)", u"English", u"United States"},
        {u"Chinese (Simplified) (PRC)", u"Chinese", u"Simplified PRC"},
        {u"English", u"English", u"English"},
        {u"Serbian(Latin)", u"Serbian(Latin)", u"SerbianLatin"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The short name is the text before " (", so "Serbian(Latin)", having no space, stays
        // whole. The variant joins the bracketed parts with spaces, drops brackets attached
        // without a space, and falls back to the whole name when there are none.
        EXPECT_EQ(ShortenedSysLanguageName(c.name), c.shortened) << UTF8Encode(c.name);
        EXPECT_EQ(SysLanguageVariantName(c.name), c.variant) << UTF8Encode(c.name);
    }
}

TEST(LanguageHolders, SettersChangeTheRecordAndAnswerTrue) {
    fixed_lang_details_rec32 rec{};
    TCVDefinedLanguageHolder holder(rec, 7);
    EXPECT_EQ(holder.versionNumber, 7);
    // The allowables field is fixed at ten characters: the fourteen given are cut to "'-.abcdefg",
    // and the setter still answers true.
    EXPECT_TRUE(holder.SetAllowables(u"'-.abcdefghijk"));
    EXPECT_EQ(FixedWideToString(holder.data.allowable_middle_letters), u"'-.abcdefg");
    EXPECT_TRUE(holder.SetWinFontName(u"Arial"));
    EXPECT_EQ(FixedWideToString(holder.data.new_win_font.fontname), u"Arial");
    EXPECT_TRUE(holder.SetWinFontSize(14));
    EXPECT_EQ(holder.data.new_win_font.fontsize, 14);
    EXPECT_TRUE(holder.SetCustomLanguage(true));
    EXPECT_TRUE(holder.SetHyphenBreaks(true));
    EXPECT_TRUE(holder.SetPreference(lang_instalada));
    EXPECT_TRUE(holder.data.custom_language);
    EXPECT_TRUE(holder.data.hyphen_breaks_word);
    EXPECT_EQ(holder.data.preference, lang_instalada);

    // The names list frees the holders it carries.
    TListOfAllNamesStringlist names;
    // Holders of both types can share the list; Objects returns the base pointer, which is cast
    // back to reach the record.
    names.AddObject(u"English", new TMyLangRecHolder({u"English", kEnglishUS, true}));
    names.AddObject(u"Custom", new TCVDefinedLanguageHolder(rec, 1));
    EXPECT_EQ(static_cast<TMyLangRecHolder*>(names.Objects(0))->data.FLCID, kEnglishUS);
}

namespace {

// State read by FakeUser; a nonzero fake_error makes the source fail with that errno.
std::u16string fake_user;
int fake_error = 0;

bool FakeUser(std::u16string& name) {
    if (fake_error != 0) {
        errno = fake_error;
        return false;
    }
    name = fake_user;
    return true;
}

class CurrentUser : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentUserSourceForTests(FakeUser); }
    void TearDown() override {
        // nullptr puts back the system's own user source. fake_error is cleared so a failing test
        // cannot leak its error into the next.
        SetCurrentUserSourceForTests(nullptr);
        fake_error = 0;
    }
};

}  // namespace

TEST_F(CurrentUser, NameAndInitials) {
    struct Case { const char16_t* name; const char16_t* initials; };
    // Initials are the first two capital letters in order, wherever they stand: "mike scott" has
    // none, "jOhn" gives "O", and a third capital is ignored. Accented capitals count.
    const Case cases[] = {
        {u"mike scott", u""},  {u"Mike Scott", u"MS"}, {u"Anna Maria Lopez", u"AM"},
        {u"Ödön Élő", u"ÖÉ"},  {u"jOhn", u"O"},        {u"", u""},
    };
    for (const Case& c : cases) {
        fake_user = c.name;
        EXPECT_EQ(Registry_Current_User(), c.name);
        EXPECT_EQ(Registry_Current_User_Initials(), c.initials) << UTF8Encode(c.name);
    }
}

TEST_F(CurrentUser, AnUnreadableNameRaisesTheSystemError) {
    fake_error = ENOENT;
    // The thrown error carries the source's errno in ErrorCode and a non-empty message; FAIL
    // catches the case where nothing is thrown.
    try {
        Registry_Current_User();
        FAIL() << "no error raised";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_THROW(Registry_Current_User_Initials(), EOSError);
}

TEST(CurrentUserOfTheSystem, IsTheAccountOfTheProcess) {
    // Without the fixture the real source answers, so whatever account runs the tests must yield a
    // name.
    EXPECT_FALSE(Registry_Current_User().empty());
}
