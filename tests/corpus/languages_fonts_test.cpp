// The installed-languages list from ICU's locales and the fifteen font groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corpus/input/font_stuff.h"
#include "corpus/input/language_detailsU.h"
#include "platform/vcl/StoredFields.h"
#include "platform/win/Fonts.h"
#include "platform/win/Locale.h"
#include "runtime/records/languages_and_locales.h"

using namespace cv;

namespace {

// Entry looks a language up by its listed name and reads the record from the holder object stored
// at the same index; an absent name gives nullptr without ever calling Objects with a negative
// index.
const TMyLangRec* Entry(const TAllInstalledLanguages& languages, const std::u16string& name) {
    const int32_t i = languages.ListOfAllNames->IndexOf(name);
    return i < 0 ? nullptr : &static_cast<const TMyLangRecHolder*>(languages.ListOfAllNames->Objects(i))->data;
}

// Names copies the list's strings in index order, so comparing the result with a vector also
// checks the list's order.
std::vector<std::u16string> Names(const TStringList& list) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]);
    return names;
}

}  // namespace

// The list must be ascending with no two equal neighbours, which for a sorted list rules out
// duplicates anywhere.
TEST(SystemLocales, SpecificLocalesOnceInAscendingOrder) {
    const std::vector<LCID> locales = SystemLocaleList();
    EXPECT_TRUE(std::is_sorted(locales.begin(), locales.end()));
    EXPECT_EQ(std::adjacent_find(locales.begin(), locales.end()), locales.end());
    for (const LCID known : {0x0409u, 0x0809u, 0x0407u, 0x0807u, 0x040Cu, 0x0411u, 0x0419u, 0x0404u})
        EXPECT_NE(std::find(locales.begin(), locales.end(), known), locales.end()) << std::hex << known;
    for (const LCID locale : locales) {
        // Bits 10 to 15 of an LCID hold the sublanguage, and zero there marks a neutral language;
        // for example 0x0009 gives (0x0009 >> 10) & 0x3F = 0, while 0x0809 gives 2.
        EXPECT_NE((locale >> 10) & 0x3F, 0u) << std::hex << locale;  // never a neutral language
        EXPECT_TRUE(IsValidLocale(locale, LCID_INSTALLED)) << std::hex << locale;
    }
    // A neutral language, an unknown sublanguage, pseudo and invariant identifiers.
    for (const LCID odd : {0x0009u, 0x4C07u, 0x0400u, 0x0800u, 0x007Fu, 0u})
        EXPECT_FALSE(IsValidLocale(odd, LCID_SUPPORTED)) << std::hex << odd;
    // A flags value of 0 is neither LCID_INSTALLED nor LCID_SUPPORTED, and the test expects even
    // the common locale 0x0409 to be rejected with it.
    EXPECT_FALSE(IsValidLocale(0x0409, 0));
}

// One entry per language; the user's default locale stands for its own
// language, every other language for its first locale in the list.
TEST(InstalledLanguages, OneEntryPerLanguageFromTheLocaleList) {
    // AllInstalledLanguages is a global built outside the test; asserting on it first keeps the
    // dereference on the next line from running on null.
    ASSERT_NE(AllInstalledLanguages, nullptr);
    const TAllInstalledLanguages& languages = *AllInstalledLanguages;
    // The record keeps the whole locale list it was built from, so it must equal a fresh
    // SystemLocaleList call, and a freshly built record is expected not to be marked Modificado.
    EXPECT_EQ(languages.all_LCIDS, SystemLocaleList());
    EXPECT_FALSE(languages.Modificado);
    EXPECT_EQ(languages.AllLanguagesCount(), languages.ListOfAllNames->Count());

    // The English row compares with GetUserDefaultLCID, so this test holds only on a machine whose
    // default locale is an English one.
    const struct {
        const char16_t* name;
        LCID lcid;
    } known[] = {{u"English", GetUserDefaultLCID()}, {u"German", 0x0407}, {u"French", 0x040C},
                 {u"Japanese", 0x0411}, {u"Russian", 0x0419}};
    for (const auto& k : known) {
        const TMyLangRec* rec = Entry(languages, k.name);
        // The name is narrowed unit by unit to its first three characters, which is enough to tell
        // the five ASCII names apart in a failure message.
        ASSERT_NE(rec, nullptr) << std::string(k.name, k.name + 3);
        EXPECT_EQ(rec->LangName, k.name);
        EXPECT_EQ(rec->FLCID, k.lcid);
        EXPECT_TRUE(rec->IsInstalled);
    }
    // Several German locales, one German entry; names are short and unique.
    EXPECT_GE(std::count_if(languages.all_LCIDS.begin(), languages.all_LCIDS.end(),
                            [](LCID l) { return (l & 0x3FF) == 0x07; }),
              2);
    std::vector<std::u16string> names = Names(*languages.ListOfAllNames);
    // The list must already be in the user's case-insensitive collation order; is_sorted only asks
    // that no name compares CSTR_LESS_THAN the one before it, so names equal under that order
    // would pass.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int32_t>(a.size()),
                              b.data(), static_cast<int32_t>(b.size())) == CSTR_LESS_THAN;
    }));
    // A leftover " (" would mean a full "Xx (Region)" name was listed without being shortened.
    for (const std::u16string& name : names) EXPECT_EQ(name.find(u" ("), std::u16string::npos);
    // Sorting by code units puts exact duplicates next to each other, so adjacent_find on the next
    // line finds any repeated name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Names are shortened before they are compared, so regional variants named
// in full ("Xx (Region)") still give one entry.
TEST(InstalledLanguages, FullNamesAreShortenedToOneEntry) {
    // GetLocaleDataProc is a replaceable global hook; it is restored right after the record is
    // built and before any expectation runs, so a failure cannot leave the fake in place for later
    // tests.
    const TGetLocaleDataProc saved = GetLocaleDataProc;
    // German locales get "Deutsch (Region X)" with X taken from the sublanguage bits, e.g. 0x0807
    // gives (0x0807 >> 10) & 0x1F = 2 and "Region C"; every other locale reads "Other".
    GetLocaleDataProc = [](LCID locale, DWORD, std::u16string& text) {
        text = (locale & 0x3FF) == 0x07 ? u"Deutsch (Region " + std::u16string(1, u'A' + (locale >> 10 & 0x1F)) + u")"
                                        : u"Other";
    };
    const TAllInstalledLanguages languages;
    GetLocaleDataProc = saved;
    EXPECT_EQ(Names(*languages.ListOfAllNames), (std::vector<std::u16string>{u"Deutsch", u"Other"}));
    // The locale list is ascending and 0x0407 is the lowest German locale with a non-zero
    // sublanguage, so it is the locale kept for the shortened name.
    EXPECT_EQ(Entry(languages, u"Deutsch")->FLCID, 0x0407u);
    // Shortening names drops no locales: all_LCIDS still holds the full system list.
    EXPECT_EQ(languages.all_LCIDS.size(), SystemLocaleList().size());
}

TEST(InstalledLanguages, RemoveFromAvailableByTheRecordsName) {
    // A local record is built so that the removals leave the global AllInstalledLanguages
    // untouched.
    TAllInstalledLanguages languages;
    const int32_t count = languages.AllLanguagesCount();
    fixed_lang_details_rec32 details;
    // StringToFixedWide fills the fixed-width nome field, which is the name RemoveFromAvailable
    // matches; an unknown name removes nothing.
    StringToFixedWide(details.nome, u"Klingon");
    languages.RemoveFromAvailable(details);
    EXPECT_EQ(languages.AllLanguagesCount(), count);
    StringToFixedWide(details.nome, u"German");
    languages.RemoveFromAvailable(details);
    EXPECT_EQ(languages.AllLanguagesCount(), count - 1);
    EXPECT_EQ(Entry(languages, u"German"), nullptr);
    EXPECT_NE(Entry(languages, u"English"), nullptr);
}

TEST(FontGroups, CharsetGroupAndGroupTable) {
    // Each group's own charset must map back to that group's index.
    for (int32_t g = 0; g < kFontGroupCount; ++g) EXPECT_EQ(CharsetGroup(FontGroups[g].charset), g);
    for (const int other : {0, 1, 2, 77, 255})
        EXPECT_EQ(CharsetGroup(static_cast<uint8_t>(other)), kWesternFontGroup) << other;
    EXPECT_EQ(std::u16string(FontGroups[0].name), u"Vietnamese symbols");
    EXPECT_EQ(std::u16string(FontGroups[8].name), u"Cyrillic symbols");
    // Group 8 holds charset 204, which is RUSSIAN_CHARSET, so the Russian faces in the next test
    // land in group 8.
    EXPECT_EQ(FontGroups[8].charset, 204);
    EXPECT_EQ(std::u16string(FontGroups[kWesternFontGroup].name), u"Western European symbols");
}

// Each test replaces the screen font source and refills the global FontGroups; TearDown puts the
// real source back and rebuilds, so no test faces reach later tests.
class FontGroupsFilled : public ::testing::Test {
protected:
    void TearDown() override {
        RestoreScreenFontEnumeration();
        // CreateFontGroupLists leaves the lists empty, as the last test checks, so EnumerateFonts
        // has to follow it for the lists to be filled.
        CreateFontGroupLists(true);
        EnumerateFonts();
    }
    // Refill takes a callback that returns the faces for one charset; nullptr stands for a machine
    // without a screen.
    static void Refill(TFontFamilyEnumeration screen) {
        SetScreenFontEnumerationForTests(screen);
        CreateFontGroupLists(true);
        EnumerateFonts();
    }
};

// Each face goes to the group of the set it was reported with; vertical faces
// are left out.
TEST_F(FontGroupsFilled, FacesGoToTheGroupOfTheirSet) {
    // The fake source gives four ANSI faces, one of them vertical ("@" prefix) and one a raster
    // face tagged with charset 77, one Russian face, and nothing for any other charset.
    Refill([](uint8_t charset) {
        switch (charset) {
            case ANSI_CHARSET:
                return std::vector<TFontFamilyFace>{{u"Serif One", ANSI_CHARSET, TRUETYPE_FONTTYPE},
                                                    {u"@Serif One", ANSI_CHARSET, TRUETYPE_FONTTYPE},
                                                    {u"Fixed", 77, RASTER_FONTTYPE},
                                                    {u"Alpha", ANSI_CHARSET, TRUETYPE_FONTTYPE}};
            case RUSSIAN_CHARSET: return std::vector<TFontFamilyFace>{{u"Cyr", RUSSIAN_CHARSET, TRUETYPE_FONTTYPE}};
            default: return std::vector<TFontFamilyFace>{};
        }
    });
    for (int32_t g = 0; g < kFontGroupCount; ++g) {
        const TFontGroup& group = FontGroups[g];
        ASSERT_NE(group.fonts, nullptr);
        EXPECT_EQ(group.found, g == 8 || g == kWesternFontGroup) << g;
    }
    const TStringList& western = *FontGroups[kWesternFontGroup].fonts;
    // After the vertical face is dropped, the three faces left are listed in name order.
    EXPECT_EQ(Names(western), (std::vector<std::u16string>{u"Alpha", u"Fixed", u"Serif One"}));
    // Each entry's object holds the font type as an integer, so index 1 ("Fixed") carries
    // RASTER_FONTTYPE and index 2 ("Serif One") carries TRUETYPE_FONTTYPE.
    EXPECT_EQ(western.ObjectAsInt(1), RASTER_FONTTYPE);
    EXPECT_EQ(western.ObjectAsInt(2), TRUETYPE_FONTTYPE);
    EXPECT_EQ(Names(*FontGroups[8].fonts), std::vector<std::u16string>{u"Cyr"});
}

// Without a screen the lists exist and stay empty.
TEST_F(FontGroupsFilled, NoScreenLeavesEmptyLists) {
    Refill(nullptr);
    for (const TFontGroup& group : FontGroups) {
        ASSERT_NE(group.fonts, nullptr);
        EXPECT_EQ(group.fonts->Count(), 0);
        EXPECT_FALSE(group.found);
    }
}

// With the machine's own fonts (when it has a screen), every family offering
// the Western set is listed in its group at the first use of the groups
// after the lists are made.
TEST_F(FontGroupsFilled, TheScreensFamiliesAreListed) {
    const TFontFamilyEnumeration screen = ScreenFontEnumeration();
    if (screen == nullptr) GTEST_SKIP() << "no font enumeration on this machine";
    const std::vector<TFontFamilyFace> western = screen(ANSI_CHARSET);
    // Making the lists does not fill them; FilledFontGroups fills them on first use, so the empty
    // check has to come before that call.
    CreateFontGroupLists(true);
    EXPECT_EQ(FontGroups[kWesternFontGroup].fonts->Count(), 0);
    const TStringList& listed = *FilledFontGroups()[kWesternFontGroup].fonts;
    // found is read after the fill and must be true exactly when the screen reports any Western
    // family.
    EXPECT_EQ(FontGroups[kWesternFontGroup].found, !western.empty());
    for (const TFontFamilyFace& face : western) {
        // The real source must tag each face with the charset it was asked for.
        EXPECT_EQ(face.charset, ANSI_CHARSET);
        EXPECT_GE(listed.IndexOf(face.face), 0) << std::string(face.face.begin(), face.face.end());
    }
    EXPECT_TRUE(screen(SYMBOL_CHARSET).empty());
}
