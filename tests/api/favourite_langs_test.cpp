// The favourite languages and their file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/CV_and_Aligner_favourite_lang_unit.h"
#include "corpus/input/corv_minimal.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "tests/api/ini_file_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/shell_events.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::TempFolderTest;
using testing_support::WriteUtf16File;

// Fills every field with fixed values except the name, the custom flag and the preference, so a
// round trip can be checked by comparing whole records byte by byte.
fixed_lang_details_rec32 Language(std::u16string_view name, bool custom,
                                  Tlang_preference_type preference = lang_instalada) {
    fixed_lang_details_rec32 rec;
    StringToFixedWide(rec.nome, name);
    rec.custom_language = custom;
    rec.preference = preference;
    rec.lcid = 0x409;
    rec.win_codepage = 1252;
    rec.dos_codepage = 850;
    SetARecFontname(rec.new_win_font, u"Tahoma");
    rec.new_win_font.fontsize = 10;
    rec.cores = BogStandardColours();
    return rec;
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds one section in file form with CRLF line ends; for example, Section(u"Welsh", u"Welsh")
// gives "[Welsh]\r\nlanguage name=Welsh\r\n", with `more` holding further key lines.
std::u16string Section(std::u16string_view section, std::u16string_view name, std::u16string_view more = u"") {
    return u"[" + std::u16string(section) + u"]\r\nlanguage name=" + std::u16string(name) + u"\r\n" +
           std::u16string(more);
}

class FavouriteLangsTest : public TempFolderTest {
protected:
    FavouriteLangsTest() : TempFolderTest("favourite_langs_") {}
    // CustomSortStrings is a shared global list: it is cleared here and in TearDown so that one
    // test's sort strings never reach another test.
    void SetUp() override {
        TempFolderTest::SetUp();
        ASSERT_NE(CustomSortStrings, nullptr);
        CustomSortStrings->Clear();
        name_ = NameOf("langs.ini");
    }
    void TearDown() override {
        CustomSortStrings->Clear();
        TempFolderTest::TearDown();
    }
    // Writes the body as a UTF-16 file and reads it back; `names` lists the sections named after a
    // language that should be read as well.
    void ReadBody(const std::u16string& body, std::initializer_list<std::u16string> names = {}) {
        WriteUtf16File(PathOf("langs.ini"), body);
        TStringList sections;
        for (const auto& n : names) sections.Add(n);
        langs_.ReadAllFavouritesFromFile(name_, sections);
    }
    TFavouriteLangs langs_;
    std::u16string name_;
};

TEST_F(FavouriteLangsTest, SaveAndReadBackLoseNothing) {
    fixed_lang_details_rec32 first = Language(u"Klingon", true, lang_a_preferida);
    const char16_t middles[] = {u'-', u'\x01', u'\'', u'\x1F', 0};
    std::memcpy(first.allowable_middle_letters, middles, sizeof middles);
    first.allow_middles_at_left = true;
    first.hyphen_breaks_word = true;
    CustomSortStrings->Add(u"zyxwv");
    first.custom_sort_string_number = 1;
    const fixed_lang_details_rec32 second = Language(u"Elvish", true, lang_rank_2);
    fixed_lang_details_rec32 named = Language(u"English", false, lang_nao_instalada);
    named.new_win_font.charset = 2;
    named.lcid = 0x809;
    langs_.Add(first);
    langs_.Add(named);
    langs_.Add(second);
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));

    // Languages are added as Klingon, English, Elvish, so the two custom ones take numbers 1 and
    // 2, while English is saved under its own name.
    TMyMemIniFile ini(name_);  // custom sections numbered in list order
    EXPECT_EQ(ini.ReadString(u"Custom Language 1", u"language name", u""), u"Klingon");
    EXPECT_EQ(ini.ReadString(u"Custom Language 2", u"language name", u""), u"Elvish");
    EXPECT_TRUE(ini.SectionExists(u"English"));

    langs_.Clear();
    TStringList sections;
    sections.Add(u"English");
    langs_.ReadAllFavouritesFromFile(name_, sections);
    ASSERT_EQ(langs_.Count(), 3);
    // After reading, the names are in alphabetical order and joined with tabs.
    EXPECT_EQ(langs_.NamesOfAllLanguages(), u"Elvish\tEnglish\tKlingon");
    for (const fixed_lang_details_rec32& rec : {first, second, named}) {
        const fixed_lang_details_rec32 back = langs_.GetLangDetails(langs_.IndexOf(FixedWideToString(rec.nome)));
        // The records are compared byte for byte, so the middle letters, the flags and the
        // sort-string number must all come back exactly.
        EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0) << UTF8Encode(FixedWideToString(rec.nome));
    }
    // The custom sort string comes back once, not as a second copy.
    EXPECT_EQ(CustomSortStrings->Count(), 1);
    EXPECT_EQ((*CustomSortStrings)[0], u"zyxwv");
    // After the sort, index 2 is Klingon, the one with lang_a_preferida.
    EXPECT_EQ(langs_.CurrentLangNum(), 2);  // Klingon, the preferred one, after the sort
    EXPECT_EQ(langs_.GetLangPreference(langs_.CurrentLangNum()), lang_a_preferida);
}

TEST_F(FavouriteLangsTest, EveryCustomSectionIsRead) {
    // Numbered sections are read even with a gap in the numbers (1, then 3).
    ReadBody(Section(u"Custom Language 1", u"One") + Section(u"Custom Language 3", u"Three"));
    EXPECT_EQ(langs_.NamesOfAllLanguages(), u"One\tThree");
    EXPECT_TRUE(langs_.GetLangDetails(0).custom_language);

    langs_.Clear();
    // 22 custom languages, L101 to L122, are saved and read back.
    for (int i = 1; i <= 22; ++i) langs_.Add(Language(u"L" + IntToStr(100 + i), true));
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));
    langs_.ReadAllFavouritesFromFile(name_, TStringList());
    EXPECT_EQ(langs_.Count(), 22);  // the 22nd as well
    // L122 sorts last among L101..L122, so its index is 21.
    EXPECT_EQ(langs_.IndexOf(u"L122"), 21);
}

TEST_F(FavouriteLangsTest, ReadingEdges) {
    // The same name in two letter cases: the one read first.
    ReadBody(Section(u"Custom Language 1", u"Basque", u"sort as in=7\r\n") +
                 Section(u"Custom Language 2", u"BASQUE", u"sort as in=9\r\n"),
             {});
    ASSERT_EQ(langs_.Count(), 1);
    // Only the first section is kept, and its "sort as in=7" becomes the lcid. With no preferred
    // language read, the current number is -1.
    EXPECT_EQ(langs_.GetLangDetails(0).lcid, 7u);
    EXPECT_EQ(langs_.CurrentLangNum(), -1);

    // A section named after its language is not a custom language; the same
    // language in a numbered section is.
    ReadBody(Section(u"Welsh", u"Welsh") + Section(u"Custom Language 2", u"Manx"), {u"Welsh"});
    // Welsh is read from its own named section, which is passed in the list, so it is not custom.
    EXPECT_FALSE(langs_.GetLangDetails(langs_.IndexOf(u"Welsh")).custom_language);
    EXPECT_TRUE(langs_.GetLangDetails(langs_.IndexOf(u"Manx")).custom_language);

    // Only the exact "NO" turns hyphen breaking off; "no" or an empty value leaves it on, and a
    // missing key leaves it off. Only "main language" in that exact case gives lang_a_preferida;
    // "alternative language" gives lang_rank_2; anything else gives lang_instalada.
    struct Case {
        std::u16string keys;
        bool hyphen;
        Tlang_preference_type preference;
    } cases[] = {
        {u"", false, lang_instalada},
        {u"hyphen breaks word=NO\r\npreference=main language\r\n", false, lang_a_preferida},
        {u"hyphen breaks word=no\r\npreference=Main language\r\n", true, lang_instalada},
        {u"hyphen breaks word=\r\npreference=alternative language\r\n", true, lang_rank_2},
    };
    for (const Case& c : cases) {
        ReadBody(Section(u"Custom Language 1", u"X", c.keys));
        ASSERT_EQ(langs_.Count(), 1);
        const fixed_lang_details_rec32 rec = langs_.GetLangDetails(0);
        EXPECT_EQ(bool(rec.hyphen_breaks_word), c.hyphen) << UTF8Encode(c.keys);
        EXPECT_EQ(rec.preference, c.preference) << UTF8Encode(c.keys);
        // Keys the section leaves out take defaults: code page 1252 and the Tahoma font.
        EXPECT_EQ(rec.win_codepage, 1252);
        EXPECT_EQ(FixedWideToString(rec.new_win_font.fontname), u"Tahoma");
    }

    // A missing file leaves the list as it was.
    langs_.ReadAllFavouritesFromFile(NameOf("none.ini"), TStringList());
    // The one language from the last case above is still there.
    EXPECT_EQ(langs_.Count(), 1);
}

TEST_F(FavouriteLangsTest, SavingEdges) {
    // Saving an empty list writes a file that has no sections.
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));
    TMyMemIniFile empty(name_);
    TStringList sections;
    empty.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);

    CustomSortStrings->Add(u"a");
    CustomSortStrings->Add(u"b");
    CustomSortStrings->Add(u"c");
    fixed_lang_details_rec32 rec = Language(u"Norn", false);
    // The number 5 points past the three sort strings, so the "custom sort string" key is not
    // written.
    rec.custom_sort_string_number = 5;
    langs_.Add(rec);
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));
    TMyMemIniFile ini(name_);
    EXPECT_TRUE(ini.SectionExists(u"Norn"));
    EXPECT_FALSE(ini.ValueExists(u"Norn", u"custom sort string"));
}

TEST_F(FavouriteLangsTest, AFailedSaveLeavesTheOldFile) {
    langs_.Add(Language(u"Old", false));
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));
    const std::string old_bytes = FileBytes(PathOf("langs.ini"));
    for (int i = 0; i < 40; ++i) langs_.Add(Language(u"Language number " + IntToStr(i), true));

    // Files may grow to a few hundred bytes only: the write fails part way.
    bool saved_ok = true;
    // The file-size cap makes the save of 41 languages fail part way; either a false answer or an
    // exception counts as failing.
    testing_support::WithFileSizeLimit(512, [&] {
        try {
            saved_ok = langs_.SaveAllFavouritesToFile(name_);
        } catch (const std::exception&) {
            saved_ok = false;
        }
    });
    EXPECT_FALSE(saved_ok);
    // The old file is byte for byte unchanged, and it is the only file in the folder.
    EXPECT_EQ(FileBytes(PathOf("langs.ini")), old_bytes);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

// A name a section's line cannot hold goes to a numbered section; a name
// holding a line break cannot be kept in the file at all and is refused.
TEST_F(FavouriteLangsTest, EveryNameTheListHoldsIsReadBack) {
    const std::u16string odd[] = {u"Old Norse]", u"[Pict", u"Lang=uage", u"a]b[c", u" Manx", u"Tab\tbed"};
    TStringList sections;
    sections.Add(u"English");
    for (const std::u16string& name : odd) {
        // Add answers the new index, which is never negative for these names.
        ASSERT_GE(langs_.Add(Language(name, false)), 0);
        sections.Add(name);
    }
    langs_.Add(Language(u"English", false));
    {
        testing_support::TShellWindowScope shell;
        // A name with CR LF or a bare LF is refused with -1, and a shell notice names it.
        EXPECT_EQ(langs_.Add(Language(u"Two\r\nLines", true)), -1);
        EXPECT_EQ(langs_.Add(Language(u"Line\nfeed", false)), -1);
        EXPECT_EQ(shell.Texts(kShellEventNotice),
                  (std::vector<std::u16string>{u"language not kept: its name holds a line break: Two\r\nLines",
                                               u"language not kept: its name holds a line break: Line\nfeed"}));
    }
    // The six odd names plus English make 7.
    ASSERT_EQ(langs_.Count(), 7);
    ASSERT_TRUE(langs_.SaveAllFavouritesToFile(name_));

    langs_.Clear();
    langs_.ReadAllFavouritesFromFile(name_, sections);
    EXPECT_EQ(langs_.Count(), 7);
    for (const std::u16string& name : odd) EXPECT_GE(langs_.IndexOf(name), 0) << UTF8Encode(name);
    EXPECT_FALSE(langs_.GetLangDetails(langs_.IndexOf(u"English")).custom_language);
    TMyMemIniFile ini(name_);
    EXPECT_TRUE(ini.SectionExists(u"English"));
    // "Old Norse]" was added as not custom, yet it is saved in Custom Language 1, since a bracket
    // cannot sit in a section's line.
    EXPECT_EQ(ini.ReadString(u"Custom Language 1", u"language name", u""), u"Old Norse]");
}

TEST(FavouriteLangs, ListOperations) {
    TFavouriteLangs langs;
    // An empty list starts with current number 0 and no names.
    EXPECT_EQ(langs.CurrentLangNum(), 0);
    EXPECT_EQ(langs.NamesOfAllLanguages(), u"");
    fixed_lang_details_rec32 a = Language(u"Alpha", false), b = Language(u"beta", false, lang_a_preferida);
    b.lcid = 0x416;
    langs.AddToFavourites(a);
    langs.AddToFavourites(b);
    // "ALPHA" matches "Alpha" regardless of case, so it is not added, and the count stays 2.
    langs.AddToFavourites(Language(u"ALPHA", true));
    EXPECT_EQ(langs.Count(), 2);
    EXPECT_EQ(langs.IndexOf(u"BETA"), 1);
    EXPECT_EQ(langs.IndexOfLCID(0x416), 1);
    // An LCID that no language has leaves the current number as it was.
    langs.MatchCurrentLangNumToLCID(0x999);
    EXPECT_EQ(langs.CurrentLangNum(), 0);
    langs.MatchCurrentLangNumToLCID(0x416);
    EXPECT_EQ(langs.CurrentLangNum(), 1);
    // beta, at index 1, is the only one with lang_a_preferida.
    langs.SetCurrentNumToPreferred();
    EXPECT_EQ(langs.CurrentLangNum(), 1);
    // An index out of range answers lang_nao_instalada for the preference, and -1 answers an
    // all-zero record.
    EXPECT_EQ(langs.GetLangPreference(7), lang_nao_instalada);
    const fixed_lang_details_rec32 none = langs.GetLangDetails(-1);
    const fixed_lang_details_rec32 zero{};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
    // Deleting at index 5, past the end, changes nothing.
    langs.Delete(5);
    EXPECT_EQ(langs.Count(), 2);
    // Removing by name ignores letter case, so "Beta" removes beta; afterwards the current number
    // is -1, and with no preferred language left it stays -1.
    langs.RemoveFromFavourites(Language(u"Beta", false));
    EXPECT_EQ(langs.Count(), 1);
    EXPECT_EQ(langs.CurrentLangNum(), -1);
    langs.SetCurrentNumToPreferred();
    EXPECT_EQ(langs.CurrentLangNum(), -1);
}

}  // namespace
}  // namespace cv
