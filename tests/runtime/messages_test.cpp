#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"

namespace cv {
namespace {

namespace M1 = GeneralRuntime1Const;
namespace M2 = GeneralRuntime2Const;

constexpr uint16_t kModules[] = {1, 2};

std::string Show(std::u16string_view s) { return UTF8Encode(s); }

// True when every '%' starts a well-formed placeholder: "%%", or an optional
// "index:", an optional '-', optional width digits, an optional '.' with
// precision digits, then one of d u x s f n e g m.
bool PlaceholdersWellFormed(std::u16string_view s) {
    auto digits = [&](size_t& i) {
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') continue;
        ++i;
        if (i < s.size() && s[i] == u'%') continue;
        size_t j = i;
        digits(j);
        if (j > i && j < s.size() && s[j] == u':') i = j + 1;
        if (i < s.size() && s[i] == u'-') ++i;
        digits(i);
        if (i < s.size() && s[i] == u'.') {
            ++i;
            digits(i);
        }
        if (i >= s.size() || std::u16string_view(u"duxsfnegm").find(s[i]) == std::u16string_view::npos)
            return false;
    }
    return true;
}

TEST(MessagesPlaceholderCheck, AcceptsFormatsAndRejectsStrayPercent) {
    struct Case { std::u16string_view text; bool ok; };
    const Case cases[] = {
        {u"plain", true},        {u"%s and %d", true},      {u"%.0n files", true},
        {u"%0.n hits", true},    {u"%2.0n pages", true},    {u"%1.3f %%", true},
        {u"%4.2g", true},        {u"%.1n%%", true},         {u"%0:s %1:d", true},
        {u"%-5d", true},         {u"100%", false},          {u"% of", false},
        {u"%q", false},          {u"%.", false},            {u"50%%%", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceholdersWellFormed(c.text), c.ok) << Show(c.text);
}

struct Expected {
    TResStringRec rec;
    std::u16string_view name;
    std::u16string_view text;
};

// Texts as they must read, including blanks at either end, carriage returns and
// double quotes; the last rows are names-only messages whose texts follow the
// naming convention.
const Expected kExpected[] = {
    {M1::CVMonthly, u"_CVMonthly", u"monthly"},
    // Captions that list kinds and dadezidance columns show.
    {M1::CVCollocateList, u"_CVCollocateList", u"Collocate List"},
    {M1::CVKeyWordDatabaseAsWordlist, u"_CVKeyWordDatabaseAsWordlist", u"KWDBase as WordList"},
    {M1::CVFilePercent, u"_CVFilePercent", u"File %"},
    {M1::CVSd, u"_CVSd", u"Sd."},
    {M1::CVBytePosition, u"_CVBytePosition", u"position in file"},
    {M1::CVNo, u"_CVNo", u"No"},
    {M1::CVActiveColumnNumberAndHeading, u"_CVActiveColumnNumberAndHeading", u"Active: column %d (%s)"},
    {M1::CVFileReadError, u"_CVFileReadError", u"file read error : %s"},
    {M1::CVRedo, u"_CVRedo", u"Re%s"},
    {M1::CVUndo, u"_CVUndo", u"Un%s"},
    {M1::CVSegmentN, u"_CVSegmentN", u"%d/%d"},
    {M1::CVOnlyMbSpaceOnDriveDProceed, u"_CVOnlyMbSpaceOnDriveDProceed", u"Only %dMb space left on %s -- Proceed?"},
    {M1::CVNotMarked, u"_CVNotMarked", u"(not marked)"},
    {M1::CVTab, u"_CVTab", u"<Tab>"},
    {M1::CV_TMSStyleSilverAndYellow, u"_CV_TMSStyleSilverAndYellow", u"Silver and Yellow"},
    {M1::CVIsAJoinedHead, u"_CVIsAJoinedHead", u"item heads a joined group"},
    {M2::CVDataFromFirstXFilesShowing, u"_CVDataFromFirstXFilesShowing", u"*** Data from the first %d files showing here ***"},
    {M2::CVCanT, u"_CVCanT", u"Can't "},
    {M2::CVCannotCommunicateW, u"_CVCannotCommunicateW", u"Cannot communicate with "},
    {M2::CVFailedToAccessInt1, u"_CVFailedToAccessInt1", u"Failed to access Internet (error = "},
    {M2::CVCannotComputeBecauseMultipleSourceTexts, u"_CVCannotComputeBecauseMultipleSourceTexts",
     u" Sorry, cannot compute this if multiple source texts..."},
    {M2::CVSaveTheseSettings, u"_CVSaveTheseSettings", u"save these settings for ALL subsequent %ss "},
    {M2::CVChangeLanguageFromXToY, u"_CVChangeLanguageFromXToY", u"Change Language from %s  to %s?"},
    {M2::CVHasaHoleAtBytes, u"_CVHasaHoleAtBytes", u"has a \"hole\" at byte %d"},
    {M2::CVQuotesForColumnNamesOnly, u"_CVQuotesForColumnNamesOnly", u"quotes (\") used for Column names only"},
    {M2::CVMarkerNotFoundInMarkup, u"_CVMarkerNotFoundInMarkup", u"%s not found in \"%s\""},
    {M2::CVSorryUnderMaintenance, u"_CVSorryUnderMaintenance",
     u"This function is under maintenance,\r%s\rWe hope to have improvements in the next upload.\r"
     u"(see Updates in the main Controller)."},
    {M2::CVFileInUnicodeShowInUnicode, u"_CVFileInUnicodeShowInUnicode",
     u"%s is in Unicode and may need a different font.\rShow in Unicode?"},
    {M2::CVNManyTextFilesLoadedFrom, u"_CVNManyTextFilesLoadedFrom", u"%.0n filename(s) loaded from %s"},
    {M2::CVExcludingXPercentFreq, u"_CVExcludingXPercentFreq",
     u"(but excluding any based on words whose frequency was higher than %1.3f %%)"},
    {M2::CVMinimumAssociateStrength, u"_CVMinimumAssociateStrength", u"minimum associate strength = %4.2g"},
    {M2::CVKeyWordsEntriesReduced, u"_CVKeyWordsEntriesReduced",
     u"%0.n KeyWords entries found, now reduced to your pre-set limit (%d)"},
    {M2::CV1hit, u"_CV1hit", u"1 hit"},
    {M2::CVimported, u"_CVimported", u"imported"},
    {M2::CVPhraseFrames, u"_CVPhraseFrames", u"Phrase-Frames"},
    // names-only messages
    {M1::CVOpeningX, u"_CVOpeningX", u"opening %s"},
    {M1::CVSureQ, u"_CVSureQ", u"Sure?"},
    {M1::CVR5, u"_CVR5", u"R5"},
    {M1::CVFloatMBytes, u"_CVFloatMBytes", u"%.1f Mb"},
    {M1::CV_TMSStyleOlive, u"_CV_TMSStyleOlive", u"Olive"},
    {M1::CVGreaterOrEquals, u"_CVGreaterOrEquals", u"greater than or equal to"},
    {M2::CVNFilesSaved, u"_CVNFilesSaved", u"%d files saved"},
    {M2::CVNmanyParagraphs, u"_CVNmanyParagraphs", u"%.0n paragraphs"},
    {M2::CVStopAtSectionBrea, u"_CVStopAtSectionBrea", u"stop at section break"},
    {M2::CVCouldnTFindS, u"_CVCouldnTFindS", u"Couldn't find %s"},
    {M2::CVLineNofN, u"_CVLineNofN", u"line %d of %d"},
    {M2::CVContextColonOpenQuotes, u"_CVContextColonOpenQuotes", u"context: \""},
    {M2::WESEpisodes, u"_WESEpisodes", u"episodes"},
    {M2::CVChooseADadezidanceBasedOnSameSearch, u"_CVChooseADadezidanceBasedOnSameSearch",
     u"Choose a dadezidance based on same search"},
};

TEST(Messages, TextsAndNamesOfSampleMessages) {
    for (const auto& e : kExpected) {
        SCOPED_TRACE(Show(e.name));
        EXPECT_EQ(LoadResString(e.rec), e.text);
        EXPECT_EQ(e.rec.str(), e.text);
        const std::u16string& viaConversion = e.rec;
        EXPECT_EQ(viaConversion, e.text);
        EXPECT_EQ(ResStringName(e.rec), e.name);
        EXPECT_EQ(FindResString(e.rec.module, e.name), std::optional<TResStringRec>(e.rec));
    }
}

TEST(Messages, FirstAndLastRecordsOfEachModule) {
    EXPECT_EQ(M1::CVMonthly, (TResStringRec{1, 0}));
    EXPECT_EQ(M1::CVGreaterOrEquals, (TResStringRec{1, 355}));
    EXPECT_EQ(M2::CVDataFromFirstXFilesShowing, (TResStringRec{2, 0}));
    EXPECT_EQ(M2::CVChooseADadezidanceBasedOnSameSearch, (TResStringRec{2, 1073}));
}

TEST(Messages, ModuleSizes) {
    EXPECT_EQ(ResStringCount(1), 356u);
    EXPECT_EQ(ResStringCount(2), 1074u);
    EXPECT_EQ(M1::kCount, 356);
    EXPECT_EQ(M2::kCount, 1074);
    EXPECT_EQ(ResStringCount(0), 0u);
    EXPECT_EQ(ResStringCount(3), 0u);
}

TEST(Messages, NamesDeclaredInBothModulesAreDistinctEntries) {
    struct Pair { TResStringRec a, b; std::u16string_view name, text; };
    const Pair pairs[] = {
        {M1::CVNo, M2::CVNo, u"_CVNo", u"No"},
        {M1::CVR, M2::CVR, u"_CVR", u"R"},
        {M1::CVL, M2::CVL, u"_CVL", u"L"},
        {M1::CVCentre, M2::CVCentre, u"_CVCentre", u"Centre"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(Show(p.name));
        EXPECT_NE(p.a, p.b);
        EXPECT_NE(&LoadResString(p.a), &LoadResString(p.b));
        EXPECT_EQ(LoadResString(p.a), p.text);
        EXPECT_EQ(LoadResString(p.b), p.text);
        EXPECT_EQ(FindResString(1, p.name), std::optional<TResStringRec>(p.a));
        EXPECT_EQ(FindResString(2, p.name), std::optional<TResStringRec>(p.b));
    }
}

TEST(Messages, EveryNameIsUniqueAndFindsItsOwnRecord) {
    for (uint16_t m : kModules) {
        std::set<std::u16string_view> names;
        for (uint16_t id = 0; id < ResStringCount(m); ++id) {
            const TResStringRec rec{m, id};
            const std::u16string_view name = ResStringName(rec);
            ASSERT_FALSE(name.empty()) << m << ":" << id;
            EXPECT_TRUE(name.starts_with(u"_CV") || name == u"_WESEpisodes") << Show(name);
            EXPECT_TRUE(names.insert(name).second) << "duplicate " << Show(name);
            EXPECT_EQ(FindResString(m, name), std::optional<TResStringRec>(rec)) << Show(name);
        }
    }
}

TEST(Messages, EveryTextIsNonEmptyWithWellFormedPlaceholders) {
    for (uint16_t m : kModules) {
        for (uint16_t id = 0; id < ResStringCount(m); ++id) {
            const TResStringRec rec{m, id};
            const std::u16string& text = LoadResString(rec);
            EXPECT_FALSE(text.empty()) << Show(ResStringName(rec));
            // A column caption that is shown as it is, never used as a format.
            if (rec == GeneralRuntime1Const::CVFilePercent) continue;
            EXPECT_TRUE(PlaceholdersWellFormed(text))
                << Show(ResStringName(rec)) << ": " << Show(text);
        }
    }
}

TEST(Messages, QuestionNamesReadAsQuestions) {
    for (uint16_t m : kModules) {
        for (uint16_t id = 0; id < ResStringCount(m); ++id) {
            const TResStringRec rec{m, id};
            const std::u16string_view name = ResStringName(rec);
            if (!name.ends_with(u"Q") || name == u"_CVQ") continue;
            EXPECT_NE(LoadResString(rec).find(u'?'), std::u16string::npos) << Show(name);
        }
    }
}

TEST(Messages, UnknownNamesAndModulesAreNotFound) {
    struct Case { uint16_t module; std::u16string_view name; };
    const Case cases[] = {
        {1, u"_CVNoSuchMessage"},
        {1, u"CVNo"},           // without the leading underscore
        {1, u"_cvno"},          // names are case-sensitive
        {1, u"_CVNo "},
        {1, u""},
        {2, u"_CVMonthly"},     // declared in the other module only
        {1, u"_WESEpisodes"},
        {0, u"_CVNo"},
        {3, u"_CVNo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindResString(c.module, c.name), std::nullopt) << c.module << " " << Show(c.name);
}

TEST(Messages, RecordsOutsideTheTablesGiveEmptyResults) {
    const TResStringRec outside[] = {{1, 356}, {2, 1074}, {0, 0}, {3, 0}, {1, 0xFFFF}};
    for (const auto& r : outside) {
        SCOPED_TRACE(std::to_string(r.module) + ":" + std::to_string(r.id));
        EXPECT_TRUE(LoadResString(r).empty());
        EXPECT_TRUE(r.str().empty());
        EXPECT_TRUE(ResStringName(r).empty());
    }
}

class MessageReplacement : public ::testing::Test {
protected:
    void TearDown() override {
        RestoreResStrings(1);
        RestoreResStrings(2);
    }

    static std::vector<std::u16string> Numbered(uint16_t module, size_t count) {
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < count; ++i)
            texts.push_back(u"m" + AsciiToString(std::to_string(module)) + u"#" +
                            AsciiToString(std::to_string(i)));
        return texts;
    }
};

TEST_F(MessageReplacement, WrongCountOrModuleFailsAndChangesNothing) {
    struct Case { uint16_t module; size_t count; };
    const Case cases[] = {{1, 355}, {1, 357}, {1, 0}, {2, 356}, {0, 356}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + "/" + std::to_string(c.count));
        EXPECT_FALSE(ReplaceResStrings(c.module, Numbered(c.module, c.count)));
        EXPECT_EQ(LoadResString(M1::CVNo), u"No");
        EXPECT_EQ(LoadResString(M1::CVGreaterOrEquals), u"greater than or equal to");
        EXPECT_EQ(LoadResString(M2::CVNo), u"No");
        EXPECT_EQ(LoadResString(M2::CVCanT), u"Can't ");
    }
}

TEST_F(MessageReplacement, RightCountReplacesOneModuleAndRestoreBringsBackTheBuiltIns) {
    const std::u16string& held = LoadResString(M1::CVNo);  // taken before replacing
    ASSERT_TRUE(ReplaceResStrings(1, Numbered(1, 356)));

    EXPECT_EQ(LoadResString(M1::CVMonthly), u"m1#0");
    EXPECT_EQ(LoadResString(M1::CVNo), u"m1#5");
    EXPECT_EQ(M1::CVGreaterOrEquals.str(), u"m1#355");
    EXPECT_EQ(held, u"m1#5");  // the same string object, now with the new text
    EXPECT_EQ(LoadResString(M2::CVNo), u"No");  // the other module is untouched
    EXPECT_EQ(FindResString(1, u"_CVNo"), std::optional<TResStringRec>(M1::CVNo));
    EXPECT_EQ(ResStringName(M1::CVNo), u"_CVNo");

    ASSERT_TRUE(ReplaceResStrings(2, Numbered(2, 1074)));
    EXPECT_EQ(LoadResString(M2::CVChooseADadezidanceBasedOnSameSearch), u"m2#1073");

    RestoreResStrings(1);
    EXPECT_EQ(held, u"No");
    EXPECT_EQ(LoadResString(M1::CVMonthly), u"monthly");
    EXPECT_EQ(LoadResString(M2::CVNo), u"m2#" + AsciiToString(std::to_string(M2::CVNo.id)));
    RestoreResStrings(2);
    EXPECT_EQ(LoadResString(M2::CVCanT), u"Can't ");
    RestoreResStrings(3);  // unknown module: nothing to do
}

// Sets or unsets TMPDIR for one test and puts the previous value back.
class TmpdirGuard {
public:
    explicit TmpdirGuard(const char* value) {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        if (value != nullptr) setenv("TMPDIR", value, 1);
        else unsetenv("TMPDIR");
    }
    ~TmpdirGuard() {
        if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
        else unsetenv("TMPDIR");
        GeneralRuntime1Const_finalization();
    }

private:
    std::optional<std::string> saved_;
};

bool EndsWithExactlyOneSlash(const std::u16string& s) {
    return s.size() >= 1 && s.back() == u'/' && (s.size() == 1 || s[s.size() - 2] != u'/');
}

TEST(MessagesTempPath, TakesTmpdirMadeCanonicalWithOneTrailingSlash) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / "cv_messages_test_tmp";
    fs::create_directories(base / "sub");
    const std::string given = (base / "sub" / ".." / "sub").string() + "//";
    TmpdirGuard guard(given.c_str());

    GeneralRuntime1Const_initialization();
    EXPECT_EQ(my_temp_path, FromPath(fs::canonical(base / "sub")) + u"/");
    EXPECT_TRUE(EndsWithExactlyOneSlash(my_temp_path));

    GeneralRuntime1Const_finalization();
    EXPECT_TRUE(my_temp_path.empty());
    fs::remove_all(base);
}

TEST(MessagesTempPath, MissingFolderIsMadeAbsolute) {
    TmpdirGuard guard("cv-no-such-folder/inner/");
    GeneralRuntime1Const_initialization();
    EXPECT_EQ(my_temp_path,
              FromPath(std::filesystem::current_path() / "cv-no-such-folder" / "inner") + u"/");
}

TEST(MessagesTempPath, WithoutTmpdirUsesThePlatformFolder) {
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        TmpdirGuard guard(value);
        GeneralRuntime1Const_initialization();
        ASSERT_FALSE(my_temp_path.empty());
        EXPECT_EQ(my_temp_path.front(), u'/');
        EXPECT_TRUE(EndsWithExactlyOneSlash(my_temp_path)) << Show(my_temp_path);
        EXPECT_TRUE(std::filesystem::is_directory(ToPath(my_temp_path)));
        GeneralRuntime1Const_finalization();
        EXPECT_TRUE(my_temp_path.empty());
    }
}

}  // namespace
}  // namespace cv
