/*
 * Checks the two built-in message tables and the temporary folder chosen at start-up. Records are
 * (module, id) pairs with ids running from 0 to the module's count minus one. The tests reach each
 * text through LoadResString, str() and conversion, and each name through ResStringName and
 * FindResString, then check placeholders, uniqueness and the empty results outside the tables.
 * ReplaceResStrings swaps a whole module's texts into the same string objects, so the replacement
 * fixture restores both modules after each test. The temporary-folder fixture sets TMPDIR and
 * XDG_RUNTIME_DIR, runs the unit's initialization, reads my_temp_path, and finalizes in TearDown
 * so any fresh folder is removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tests/support/env_setting.h"

namespace cv {
namespace {

namespace M1 = GeneralRuntime1Const;
namespace M2 = GeneralRuntime2Const;

// Only modules 1 and 2 have tables; the loops over every record go through these two.
constexpr uint16_t kModules[] = {1, 2};

// gtest prints std::string, so UTF-16 texts and names are shown as UTF-8 in failure messages.
std::string Show(std::u16string_view s) { return UTF8Encode(s); }

// True when every '%' starts a well-formed placeholder: "%%", or an optional
// "index:", an optional '-', optional width digits, an optional '.' with
// precision digits, then one of d u x s f n e g m.
bool PlaceholdersWellFormed(std::u16string_view s) {
    // Moves the given index past ASCII digits and leaves it on the first non-digit or at the end.
    auto digits = [&](size_t& i) {
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') continue;
        ++i;
        // A doubled percent is a literal; the loop's ++i then steps over the second '%'.
        if (i < s.size() && s[i] == u'%') continue;
        // Digits count as an index only when a ':' follows; otherwise i stays put and the same
        // digits are read again as the width. In "%0:s" i jumps past the colon. In "%2.0n" j stops
        // at '.', so "2" is the width.
        size_t j = i;
        digits(j);
        if (j > i && j < s.size() && s[j] == u':') i = j + 1;
        if (i < s.size() && s[i] == u'-') ++i;
        digits(i);
        if (i < s.size() && s[i] == u'.') {
            ++i;
            digits(i);
        }
        // A known conversion letter must come next. "100%" and "%." run out of text, "%q" has an
        // unknown letter, and "50%%%" leaves a lone '%' after the literal.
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

// Each sample holds a record with its expected name and text. The texts are compared exactly, so
// blanks at either end count.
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

// Each sample is reached five ways. FindResString with the record's own module must give back the
// same record, so name and record round-trip.
TEST(Messages, TextsAndNamesOfSampleMessages) {
    for (const auto& e : kExpected) {
        SCOPED_TRACE(Show(e.name));
        EXPECT_EQ(LoadResString(e.rec), e.text);
        EXPECT_EQ(e.rec.str(), e.text);
        // Checks that a record converts to a string reference with the same text as LoadResString.
        const std::u16string& viaConversion = e.rec;
        EXPECT_EQ(viaConversion, e.text);
        EXPECT_EQ(ResStringName(e.rec), e.name);
        EXPECT_EQ(FindResString(e.rec.module, e.name), std::optional<TResStringRec>(e.rec));
    }
}

// Ids start at 0 in each module, so last ids of 355 and 1073 mean counts of 356 and 1074.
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
    // Modules without a table report zero records rather than failing.
    EXPECT_EQ(ResStringCount(0), 0u);
    EXPECT_EQ(ResStringCount(3), 0u);
}

// A name declared in both modules is two records with separate string objects. Comparing the
// addresses shows that LoadResString returns a reference to per-record storage, and FindResString
// picks the record by its module argument.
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
        // Names are unique within one module only (CVNo is in both), so the set starts afresh for
        // each module. A lookup returning another id would reveal a duplicate the set missed.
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

// Every record in both modules must have text. Every text except CVFilePercent must pass
// PlaceholdersWellFormed; "File %" ends in a lone '%' and would fail it.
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
            // A name ending in Q must read as a question, as _CVSureQ reads "Sure?"; _CVQ is
            // skipped.
            if (!name.ends_with(u"Q") || name == u"_CVQ") continue;
            EXPECT_NE(LoadResString(rec).find(u'?'), std::u16string::npos) << Show(name);
        }
    }
}

// Lookup is exact: no form without the underscore, no lower case, no trailing blank and no empty
// name. A name is found only in a module that declares it, so _CVMonthly fails in module 2 and
// _WESEpisodes in module 1.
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
    // The first id past each table, modules without a table, and the largest id a uint16_t holds
    // all give an empty text and an empty name rather than throwing.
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
    // Restores both modules even after a failed assertion, so replaced texts do not reach later
    // tests.
    void TearDown() override {
        RestoreResStrings(1);
        RestoreResStrings(2);
    }

    // Makes count texts of the form "m<module>#<index>". Numbered(1, 356) gives "m1#0" to
    // "m1#355", so each text shows which id it landed on.
    static std::vector<std::u16string> Numbered(uint16_t module, size_t count) {
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < count; ++i)
            texts.push_back(u"m" + AsciiToString(std::to_string(module)) + u"#" +
                            AsciiToString(std::to_string(i)));
        return texts;
    }
};

// Each call must be refused with all texts unchanged: counts one off either way, zero, the other
// module's count, and unknown modules. Samples from both modules are checked after every case, so
// a partial replacement would show.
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
    // This reference, taken before replacing, reads the new text afterwards. Replacement therefore
    // assigns into the existing string objects, and restoring does the same.
    const std::u16string& held = LoadResString(M1::CVNo);  // taken before replacing
    ASSERT_TRUE(ReplaceResStrings(1, Numbered(1, 356)));

    EXPECT_EQ(LoadResString(M1::CVMonthly), u"m1#0");
    // CVNo is id 5 in module 1, so it gets "m1#5".
    EXPECT_EQ(LoadResString(M1::CVNo), u"m1#5");
    EXPECT_EQ(M1::CVGreaterOrEquals.str(), u"m1#355");
    EXPECT_EQ(held, u"m1#5");  // the same string object, now with the new text
    EXPECT_EQ(LoadResString(M2::CVNo), u"No");  // the other module is untouched
    // Names and lookups stay as they were; only the texts change.
    EXPECT_EQ(FindResString(1, u"_CVNo"), std::optional<TResStringRec>(M1::CVNo));
    EXPECT_EQ(ResStringName(M1::CVNo), u"_CVNo");

    ASSERT_TRUE(ReplaceResStrings(2, Numbered(2, 1074)));
    EXPECT_EQ(LoadResString(M2::CVChooseADadezidanceBasedOnSameSearch), u"m2#1073");

    // Restoring module 1 leaves module 2 replaced, so M2::CVNo still reads "m2#" followed by its
    // own id.
    RestoreResStrings(1);
    EXPECT_EQ(held, u"No");
    EXPECT_EQ(LoadResString(M1::CVMonthly), u"monthly");
    EXPECT_EQ(LoadResString(M2::CVNo), u"m2#" + AsciiToString(std::to_string(M2::CVNo.id)));
    RestoreResStrings(2);
    EXPECT_EQ(LoadResString(M2::CVCanT), u"Can't ");
    RestoreResStrings(3);  // unknown module: nothing to do
}

// True for "/" and "a/", false for "", "a" and "a//".
bool EndsWithExactlyOneSlash(const std::u16string& s) {
    return s.size() >= 1 && s.back() == u'/' && (s.size() == 1 || s[s.size() - 2] != u'/');
}

// The temporary folder as the package's start-up finds it, with TMPDIR and
// XDG_RUNTIME_DIR as given, in a folder of the test's own.
class MessagesTempPath : public ::testing::Test {
protected:
    // A folder per pid, cleared of leftovers first. It is made canonical so that expected paths
    // compare equal to the resolved paths that start-up produces.
    void SetUp() override {
        base_ = std::filesystem::temp_directory_path() / ("cv_messages_test_tmp_" + std::to_string(::getpid()));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
        base_ = std::filesystem::canonical(base_);
    }
    // Finalization runs before the test folder is deleted; it removes any fresh folder the test's
    // start made and clears my_temp_path. remove_all takes an error code so TearDown does not
    // throw.
    void TearDown() override {
        GeneralRuntime1Const_finalization();
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    // Initialization runs while t and r hold the variables, and my_temp_path is read before they
    // go out of scope.
    std::u16string TempPathWith(const char* tmpdir, const char* runtime_dir) {
        testing_support::TEnvSetting t("TMPDIR", tmpdir), r("XDG_RUNTIME_DIR", runtime_dir);
        GeneralRuntime1Const_initialization();
        return my_temp_path;
    }
    // The user's own folder under a shared one.
    static std::filesystem::path OwnFolder(const std::filesystem::path& shared) {
        return shared / ("corv7-" + std::to_string(::geteuid()));
    }
    // The folders "corv7-<uid>-XXXXXX" under the test's shared folder.
    int FreshFolders() const {
        // The own folder has no '-' after the uid, so only the suffixed fresh folders are counted.
        const std::string prefix = OwnFolder(base_).filename().string() + "-";
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(base_))
            n += e.path().filename().string().starts_with(prefix);
        return n;
    }
    static bool PrivateToTheUser(const std::u16string& folder) {
        struct stat st;
        // lstat does not follow links, so a symlink at the path fails S_ISDIR. The folder must
        // also belong to the effective user and have a mode of exactly 0700.
        return ::lstat(UTF8Encode(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
               (st.st_mode & 0777) == 0700;
    }

    std::filesystem::path base_;
};

TEST_F(MessagesTempPath, AFolderOfTheUsersOwnUnderTmpdirMadeCanonical) {
    namespace fs = std::filesystem;
    fs::create_directories(base_ / "sub");
    // The value .../sub/../sub// must resolve to the canonical sub folder, and the result must end
    // in exactly one slash.
    const std::string given = (base_ / "sub" / ".." / "sub").string() + "//";
    EXPECT_EQ(TempPathWith(given.c_str(), nullptr), FromPath(OwnFolder(base_ / "sub")) + u"/");
    EXPECT_TRUE(EndsWithExactlyOneSlash(my_temp_path));
    EXPECT_TRUE(PrivateToTheUser(my_temp_path)) << Show(my_temp_path);
    // Found again as it was left.
    EXPECT_EQ(TempPathWith(given.c_str(), nullptr), FromPath(OwnFolder(base_ / "sub")) + u"/");

    // Finalization also clears my_temp_path.
    GeneralRuntime1Const_finalization();
    EXPECT_TRUE(my_temp_path.empty());
}

TEST_F(MessagesTempPath, TheRuntimeFolderWhenItIsTheUsersAlone) {
    namespace fs = std::filesystem;
    const fs::path runtime = base_ / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // An XDG_RUNTIME_DIR with mode 0700 is used directly, with no own folder made under it.
    EXPECT_EQ(TempPathWith(base_.c_str(), runtime.c_str()), FromPath(runtime) + u"/");
    // Open to others, or not a folder at all: the folder under TMPDIR.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    // Mode 0750, a missing path and a relative path all fall back to the own folder under TMPDIR.
    EXPECT_EQ(TempPathWith(base_.c_str(), runtime.c_str()), FromPath(OwnFolder(base_)) + u"/");
    EXPECT_EQ(TempPathWith(base_.c_str(), (base_ / "none").c_str()), FromPath(OwnFolder(base_)) + u"/");
    EXPECT_EQ(TempPathWith(base_.c_str(), "relative"), FromPath(OwnFolder(base_)) + u"/");
}

TEST_F(MessagesTempPath, AFolderOpenToOthersIsClosed) {
    namespace fs = std::filesystem;
    fs::create_directories(OwnFolder(base_));
    fs::permissions(OwnFolder(base_), fs::perms::all, fs::perm_options::replace);
    // The existing own folder with mode 0777 is reused, and its mode is reduced to 0700.
    EXPECT_EQ(TempPathWith(base_.c_str(), nullptr), FromPath(OwnFolder(base_)) + u"/");
    EXPECT_TRUE(PrivateToTheUser(my_temp_path));
}

TEST_F(MessagesTempPath, ALinkOrAnotherUsersFolderAtTheNameIsNotUsed) {
    namespace fs = std::filesystem;
    // A link to a folder anyone may write, made by someone else beforehand.
    fs::create_directories(base_ / "trap");
    // The link sits exactly at the own folder's name and points to a folder anyone may write.
    fs::create_directory_symlink(base_ / "trap", OwnFolder(base_));
    const std::u16string with_link = TempPathWith(base_.c_str(), nullptr);
    // Start-up does not follow the link. It makes a fresh folder named after the own folder plus
    // '-' and a suffix, private to the user, and leaves the link's target empty.
    EXPECT_NE(with_link, FromPath(OwnFolder(base_)) + u"/");
    EXPECT_TRUE(with_link.starts_with(FromPath(OwnFolder(base_)) + u"-")) << Show(with_link);
    EXPECT_TRUE(PrivateToTheUser(with_link));
    EXPECT_TRUE(fs::is_empty(base_ / "trap"));
    // The notice names the rejected path and the fresh folder without its trailing slash.
    EXPECT_EQ(TemporaryFolderNotice(), u"temporary folder: " + FromPath(OwnFolder(base_)) +
                                           u" is not a folder of this user's own (another user's, or a link); "
                                           u"this run uses " + with_link.substr(0, with_link.size() - 1) +
                                           u", removed at its end");
    // Asked for again in the same start (each unit that keeps temporary
    // files asks): the same folder, no second one.
    EXPECT_EQ(TempPathWith(base_.c_str(), nullptr), with_link);
    // However often start-up asks, there is one fresh folder.
    EXPECT_EQ(FreshFolders(), 1);
    // The start's end removes it; the next start trusts the link no more.
    GeneralRuntime1Const_finalization();
    EXPECT_EQ(FreshFolders(), 0);
    EXPECT_EQ(TemporaryFolderNotice(), u"");
    // The link still stands, so the next start again makes a fresh folder instead of following it.
    const std::u16string next = TempPathWith(base_.c_str(), nullptr);
    EXPECT_TRUE(next.starts_with(FromPath(OwnFolder(base_)) + u"-")) << Show(next);
    GeneralRuntime1Const_finalization();
    EXPECT_EQ(FreshFolders(), 0);

    // Changing a folder's owner needs root, so the rest of this test runs only as root.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    fs::remove(OwnFolder(base_));
    fs::create_directories(OwnFolder(base_));
    fs::permissions(OwnFolder(base_), fs::perms::owner_all, fs::perm_options::replace);
    // Hands the folder to another user and group id, leaving a real directory with mode 0700 that
    // the effective user does not own.
    ASSERT_EQ(::chown(OwnFolder(base_).c_str(), 65534, 65534), 0);
    const std::u16string foreign = TempPathWith(base_.c_str(), nullptr);
    EXPECT_TRUE(foreign.starts_with(FromPath(OwnFolder(base_)) + u"-")) << Show(foreign);
    EXPECT_TRUE(PrivateToTheUser(foreign));
    EXPECT_EQ(TempPathWith(base_.c_str(), nullptr), foreign);
    EXPECT_EQ(FreshFolders(), 1);
    EXPECT_NE(TemporaryFolderNotice().find(FromPath(OwnFolder(base_)) + u" is not a folder of this user's own"),
              std::u16string::npos);
    GeneralRuntime1Const_finalization();
    EXPECT_EQ(FreshFolders(), 0);
}

TEST_F(MessagesTempPath, MissingOrNoTmpdirUsesTheSystemFolder) {
    // An unset, empty or relative TMPDIR gives the own folder under /tmp.
    for (const char* value : {static_cast<const char*>(nullptr), "", "cv-no-such-folder/inner/"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        EXPECT_EQ(TempPathWith(value, nullptr), FromPath(OwnFolder("/tmp")) + u"/");
        EXPECT_TRUE(PrivateToTheUser(my_temp_path));
        // The relative value is never created relative to the working directory.
        EXPECT_FALSE(std::filesystem::exists("cv-no-such-folder"));
    }
}

}  // namespace
}  // namespace cv
