// The key-word exports over two word lists saved by the word-list holder:
// rows and count, rows past the count zero, one file given twice (by name in
// other letter case, or under a second name) refused, saves as results file
// and as text, the free and the detach.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <filesystem>
#include <string>

#include "api/CV_General_API_DLL.h"
#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_types.h"
#include "api/cv7_api.h"
#include "tests/keywords/keywords_compute_fixture.h"
#include "tests/support/file_nodes.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::ReadFileBytes;

bool AllZero(const TAPIKeyWordEntryRec& row) {
    const auto* p = reinterpret_cast<const uint8_t*>(&row);
    return std::all_of(p, p + sizeof row, [](uint8_t b) { return b == 0; });
}

// The row of index, read into a record full of garbage first.
TAPIKeyWordEntryRec Row(int32_t index) {
    TAPIKeyWordEntryRec row;
    std::memset(&row, 0xAB, sizeof row);
    GetKeyWordDetails(&row, index);
    return row;
}

class KeywordExportsTest : public testing_support::KeywordsComputeFixture {
protected:
    void SetUp() override {
        KeywordsComputeFixture::SetUp();
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        SaveStudyAndReference();
        study_ = NameOf("study.lst");
        reference_ = NameOf("reference.lst");
    }
    void TearDown() override {
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        KeywordsComputeFixture::TearDown();
    }
    cv7_wordbool Compute(const std::u16string& study, const std::u16string& reference) {
        return ComputeKeyWords(0, 0, study.c_str(), reference.c_str());
    }

    std::u16string study_, reference_;
};

TEST_F(KeywordExportsTest, ComputedKeyWordsReachTheHostRowByRow) {
    ASSERT_EQ(Compute(study_, reference_), CV7_TRUE);
    ASSERT_TRUE(APIKeywordsHolder);
    const TKeyWordList& list = *APIKeywordsHolder->KWs();
    ASSERT_EQ(GetKeyWordlistCount(), 7);
    ASSERT_EQ(list.Count(), 7);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TAPIKeyWordEntryRec row = Row(i);
        TKeyword_entry_rec d;
        list.KeywordData(i, d);
        EXPECT_EQ(std::u16string(row.word), list.KeywordAsString(i));
        EXPECT_EQ(row.study_frequency, d.f[0]);
        EXPECT_EQ(row.reference_frequency, d.f[1]);
        EXPECT_EQ(row.keyness, static_cast<double>(d.LL));
        // The word's NUL and the rest of the record are zero.
        const size_t n = std::u16string(row.word).size();
        EXPECT_TRUE(std::all_of(row.word + n, row.word + 204, [](char16_t c) { return c == 0; }));
    }
    // CAT: twice in the study list, never in the reference.
    bool cat = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TAPIKeyWordEntryRec row = Row(i);
        if (std::u16string(row.word) != u"CAT") continue;
        cat = true;
        EXPECT_EQ(row.study_frequency, 2);
        EXPECT_EQ(row.reference_frequency, 0);
        EXPECT_GT(row.keyness, 0.0);
    }
    EXPECT_TRUE(cat);
    for (int32_t index : {-1, 7, 1000}) EXPECT_TRUE(AllZero(Row(index))) << index;
    EXPECT_EQ(std::u16string(GetReferenceCorpusFilename()), u"");
}

TEST_F(KeywordExportsTest, OneFileAsStudyAndReferenceIsRefused) {
    const std::filesystem::path alias = PathOf("alias.lst");
    ASSERT_EQ(::link(PathOf("study.lst").c_str(), alias.c_str()), 0);
    std::u16string other_case = study_;
    const size_t name_at = other_case.rfind(u"study.lst");
    other_case.replace(name_at, 9, u"STUDY.LST");
    struct Case {
        const char* what;
        std::u16string reference;
    };
    for (const Case& c : {Case{"same name", study_}, Case{"other letter case", other_case},
                          Case{"second name of the file", NameOf("alias.lst")}}) {
        APIExchangeRec.keywordlist_count = 5;
        EXPECT_EQ(Compute(study_, c.reference), CV7_FALSE) << c.what;
        // The new, empty holder stays; the count keeps its earlier value.
        ASSERT_TRUE(APIKeywordsHolder) << c.what;
        EXPECT_EQ(APIKeywordsHolder->KWs()->Count(), 0) << c.what;
        EXPECT_EQ(GetKeyWordlistCount(), 5) << c.what;
        EXPECT_TRUE(AllZero(Row(0))) << c.what;
    }
    // A name that cannot be looked up refuses nothing by itself: the
    // computation then fails on the missing file and frees the holder.
    EXPECT_EQ(Compute(study_, NameOf("missing.lst")), CV7_FALSE);
    EXPECT_FALSE(APIKeywordsHolder);
}

// A named pipe as the study or the reference list, one named as a zip
// archive of lists too, is refused with what it is, and never opened: the
// export does not wait for its writer, nor let a writer that waits go.
TEST_F(KeywordExportsTest, ANamedPipeAsAListIsRefusedWithoutWaiting) {
    const struct {
        const char* role;
        const char* pipe;
        bool as_study;
    } cases[] = {{"study", "pipe.lst", true}, {"reference", "pipe.lst", false}, {"study", "pipe.zip", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pipe) + " as " + c.role);
        testing_support::TPipeWithAWaitingWriter pipe(PathOf(c.pipe));
        ASSERT_TRUE(pipe.Ready());
        const std::u16string named = NameOf(c.pipe);
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(c.as_study ? Compute(named, reference_) : Compute(study_, named), CV7_FALSE);
        const std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
        const std::u16string said = u"a named pipe: " + named + u" (" + UTF8ToString(c.role) + u")";
        EXPECT_TRUE(std::find(failures.begin(), failures.end(), said) != failures.end()) << UTF8Encode(said);
        EXPECT_FALSE(pipe.Opened());
    }
}

TEST_F(KeywordExportsTest, SavedAsResultsFileAndAsText) {
    ASSERT_EQ(Compute(study_, reference_), CV7_TRUE);
    const std::u16string result = NameOf("out/result");
    ASSERT_EQ(SaveKeyWordList(result.c_str(), 0), CV7_TRUE);
    EXPECT_EQ(std::u16string(GetSavedKeyWordlistFilename()), NameOf("out/result.kws"));
    auto back = NewKeywords();
    ASSERT_TRUE(back->ReadWholeFromFile(NameOf("out/result.kws"), tt_keywords));
    EXPECT_EQ(back->KWs()->Count(), 7);

    const std::u16string text = NameOf("list.kws");
    ASSERT_EQ(SaveKeyWordList(text.c_str(), -1), CV7_TRUE);
    EXPECT_EQ(std::u16string(GetSavedKeyWordlistFilename()), NameOf("list.txt"));
    const Bytes b = ReadFileBytes(PathOf("list.txt"));
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    // Seven lines, each ending in CR LF.
    int lines = 0;
    for (size_t i = 2; i + 3 < b.size(); i += 2)
        if (b[i] == '\r' && b[i + 1] == 0 && b[i + 2] == '\n' && b[i + 3] == 0) ++lines;
    EXPECT_EQ(lines, 7);

    // A name that names no file saves nothing and keeps the saved name.
    const std::u16string folder = NameOf("out/");
    EXPECT_EQ(SaveKeyWordList(folder.c_str(), 0), CV7_FALSE);
    EXPECT_EQ(std::u16string(GetSavedKeyWordlistFilename()), NameOf("list.txt"));
}

TEST_F(KeywordExportsTest, FreeAndDetachLeaveCountAndNameButNoRows) {
    ASSERT_EQ(Compute(study_, reference_), CV7_TRUE);
    const std::u16string result = NameOf("result.kws");
    ASSERT_EQ(SaveKeyWordList(result.c_str(), 0), CV7_TRUE);
    EXPECT_EQ(FreeUpKeywords(), CV7_TRUE);
    EXPECT_FALSE(APIKeywordsHolder);
    EXPECT_EQ(GetKeyWordlistCount(), 7);
    EXPECT_EQ(std::u16string(GetSavedKeyWordlistFilename()), result);
    EXPECT_TRUE(AllZero(Row(0)));
    EXPECT_EQ(SaveKeyWordList(result.c_str(), 0), CV7_FALSE);
    EXPECT_EQ(FreeUpKeywords(), CV7_TRUE);  // nothing to free

    ASSERT_EQ(Compute(study_, reference_), CV7_TRUE);
    DLLDetachHandler(1);  // not a process detach: nothing happens
    EXPECT_TRUE(APIKeywordsHolder);
    DLLDetachHandler(0);
    EXPECT_FALSE(APIKeywordsHolder);
}

}  // namespace
}  // namespace cv
