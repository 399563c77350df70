// What the library's start-up creates, what its detach frees, and that a
// stop and a new start leave the state of a fresh load.
#include <gtest/gtest.h>

#include <cstring>

#include "api/CV_General_API_DLL.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_types.h"
#include "api/CV_and_Aligner_favourite_lang_unit.h"
#include "api/inifileU.h"
#include "corpus/input/corpus_startup.h"
#include "corpus/input/corv_minimal.h"
#include "suite/tokenpool/TOKENPOOL7.h"

using namespace cv;

namespace {

bool RecordIsZero() {
    static const TAPI_rec zero{};
    return std::memcmp(&APIExchangeRec, &zero, sizeof zero) == 0;
}

void ExpectFreshlyStarted() {
    EXPECT_TRUE(ApiLibraryStarted());
    EXPECT_TRUE(CorpusPackageStarted());
    EXPECT_TRUE(RecordIsZero());
    EXPECT_EQ(APIRegisteredShellWnd, 0u);
    ASSERT_NE(FavouriteLangs, nullptr);
    EXPECT_EQ(FavouriteLangs->Count(), 0);
    EXPECT_EQ(FavouriteLangs->CurrentLangNum(), 0);
    for (int type = 0; type < kListTypeCount; ++type) {
        SCOPED_TRACE(type);
        const bool filled = type == lt_word_list || type == lt_keyword_list || type == lt_dadezidance_list;
        ASSERT_EQ(ListHeadings[type] != nullptr, filled);
        if (filled) {
            EXPECT_GT(ListHeadings[type]->Count(), 0);
        }
    }
}

TEST(ApiStartUp, CreatesHeadingsAndAnEmptyFavouritesList) { ExpectFreshlyStarted(); }

// Whatever the library held, unloading and loading it again gives the state
// of the first load; the sanitizer's leak check covers what was freed.
TEST(ApiStartUp, ReloadStartsFresh) {
    APIExchangeRec.wordlist_count = 12;
    APIExchangeRec.dadezidance_count = 3;
    CopyFileNameToField(u"/tmp/list.lst", APIExchangeRec.wordlist_filename);
    CopyWordToRow(u"word", APIExchangeRec.colloc_entry.w, CV7_COLLOCATE_WORD_CHARS);
    FavouriteLangs->Add(fixed_lang_details_rec32{});
    FavouriteLangs->SetCurrentLangNum(0);
    ListHeadings[lt_word_list]->Clear();
    ApiLibraryUnload();
    EXPECT_FALSE(ApiLibraryStarted());
    EXPECT_FALSE(CorpusPackageStarted());
    EXPECT_EQ(FavouriteLangs, nullptr);
    EXPECT_EQ(ListHeadings[lt_word_list], nullptr);
    ApiLibraryStart();
    ExpectFreshlyStarted();
    EXPECT_TRUE(APIExchangeTempwide.empty());
}

TEST(ApiStartUp, FavouritesClearEmptiesCustomSortStrings) {
    ASSERT_NE(CustomSortStrings, nullptr);
    CustomSortStrings->Add(u"abc");
    FavouriteLangs->Add(fixed_lang_details_rec32{});
    FavouriteLangs->Clear();
    EXPECT_EQ(FavouriteLangs->Count(), 0);
    EXPECT_EQ(FavouriteLangs->CurrentLangNum(), -1);
    EXPECT_EQ(CustomSortStrings->Count(), 0);
    FavouriteLangs->SetCurrentLangNum(0);
}

// Detach clears the settings buffer's shell window only for reason 0 and
// only when it still holds the window this library registered; the buffer
// outlives the library.
TEST(ApiDetach, ShellWindowIsPutBackOnlyWhenItIsTheLibrarys) {
    struct Case {
        HWND in_buffer;
        HWND registered;
        int32_t reason;
        HWND after;
    };
    const Case cases[] = {
        {77, 77, 0, 0},   // set up by this library
        {77, 0, 0, 77},   // preset before loading: kept
        {77, 55, 0, 77},  // replaced since by someone else: kept
        {0, 77, 0, 0},
        {77, 77, 1, 77},  // thread and process attach notices change nothing
        {77, 77, 2, 77},
        {77, 77, 3, 77},
    };
    const HWND saved = GetShellWnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in_buffer << " " << c.registered << " " << c.reason);
        SetShellWnd(c.in_buffer);
        APIRegisteredShellWnd = c.registered;
        DLLDetachHandler(c.reason);
        EXPECT_EQ(GetShellWnd(), c.after);
        EXPECT_EQ(APIRegisteredShellWnd, c.reason == 0 ? 0u : c.registered);
        EXPECT_TRUE(ApiLibraryStarted());
    }
    APIRegisteredShellWnd = 0;
    SetShellWnd(saved);
}

}  // namespace
