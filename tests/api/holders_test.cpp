// The holders behind the exports: creation and freeing, the search-item lists
// a dadezidance holder needs, and the tag objects shared between the exports
// and the holders still alive.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "api/CV_General_API_holders.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/myTagSwapLists.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/wdef.h"
#include "runtime/search/search_items.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/debug_log_test.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {
namespace {

// Each test starts and ends with no holders and with the text settings it found, because the
// holders and tag objects are globals that one test's creations would otherwise pass to the next.
// The yield procedure is cleared before the reset, so a procedure a test installed (one of them
// throws) is not left in place for the reset or for later tests.
class HoldersTest : public testing_support::DebugLogTest {
protected:
    HoldersTest() : DebugLogTest("cv_holders_") {}
    void SetUp() override {
        DebugLogTest::SetUp();
        // The settings are saved before the reset so that TearDown can put back whatever
        // SetLanguageId changed.
        GetTextSettings(saved_settings_);
        ResetEngineHolders();
    }
    void TearDown() override {
        AYieldProcessProc = {};
        ResetEngineHolders();
        SetTextSettings(saved_settings_);
        DebugLogTest::TearDown();
    }
    // Reads the whole settings record, edits only the language id and writes the record back, so
    // the other settings stay as they were. Tag objects made after the call carry this id, as the
    // fLCID checks below show.
    static void SetLanguageId(uint32_t lcid) {
        textsett_rec32 settings{};
        GetTextSettings(settings);
        settings.language_info.lcid = lcid;
        SetTextSettings(settings);
    }

private:
    textsett_rec32 saved_settings_{};
};

// Only the low byte of the kind counts: 256 and -256 both come down to 0 and make a list, while 4
// and 255 are accepted (setup still answers true) but make none.
TEST_F(HoldersTest, SearchItemListsByTheLowByteOfTheKind) {
    struct Case {
        int32_t kind;
        bool makes_a_list;
    };
    // The cases require setup to answer true for every kind, in range or not, and to make a list
    // only for kinds 0 to 3 after the cut.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {255, false}, {256, true}, {-256, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The reset runs for each case, so a list made by an earlier case cannot be taken for one
        // made by this case.
        ResetEngineHolders();
        const uint8_t kind = SearchItemKindOf(c.kind);
        EXPECT_TRUE(SetupSearchItems(kind));
        EXPECT_EQ(SearchItemsOf(kind) != nullptr, c.makes_a_list);
    }
    ResetEngineHolders();
    // With every kind set up, each slot must hold its own list type; dynamic_cast to the wrong
    // type would answer null and fail the check.
    for (uint8_t kind = 0; kind < kAPISearchItemKinds; ++kind) SetupSearchItems(kind);
    EXPECT_NE(dynamic_cast<TSearchWordItems*>(SearchItemsOf(0)), nullptr);
    EXPECT_NE(dynamic_cast<TTagContextWordItems*>(SearchItemsOf(1)), nullptr);
    EXPECT_NE(dynamic_cast<TExclusionWordItems*>(SearchItemsOf(2)), nullptr);
    EXPECT_NE(dynamic_cast<TContextWordItems*>(SearchItemsOf(3)), nullptr);
}

TEST_F(HoldersTest, DadezidanceHolderMakesTheMissingSearchListsAndKeepsTheFilledOnes) {
    // One word is added before the holder exists, so a list that is kept can be told from one that
    // is remade: a remade list would have a new address or a count of 0.
    ASSERT_TRUE(SetupSearchItems(sik_search_words));
    TSearchWordItems* words = APISearchWords();
    TIntegerDynArray added;
    words->AddedSearchWords(u"cat", added);
    ASSERT_EQ(words->Count(), 1);

    // Creation fills only the empty slots. Kind 0 is already filled and must keep its object and
    // its word, while kinds 1 upward come new and empty.
    ASSERT_TRUE(CreateDadezidanceHolder());
    EXPECT_NE(APIDadezidanceHolder.get(), nullptr);
    EXPECT_EQ(APISearchWords(), words);
    EXPECT_EQ(words->Count(), 1);
    for (uint8_t kind = 1; kind < kAPISearchItemKinds; ++kind) {
        ASSERT_NE(SearchItemsOf(kind), nullptr) << int(kind);
        EXPECT_EQ(SearchItemsOf(kind)->Count(), 0) << int(kind);
    }
    // The dadezidance holder takes the kwicker tag handler, not the general one, both through its
    // accessor and through its field.
    EXPECT_EQ(APIDadezidanceHolder.TagHandler(), APIKwickerTextTagHandler.get());
    EXPECT_EQ(APIDadezidanceHolder->TextTagHandler, APIKwickerTextTagHandler.get());
}

TEST_F(HoldersTest, EachKindIsCreatedAndFreedOnItsOwn) {
    ASSERT_TRUE(CreateDadezidanceHolder());
    T_WholeKwickerHolder* dadezidance = APIDadezidanceHolder.get();
    // Creating a word-list holder must leave the dadezidance holder at the same address, since the
    // two are separate globals.
    ASSERT_TRUE(CreateWordlistHolder(false, false, false));
    EXPECT_EQ(APIDadezidanceHolder.get(), dadezidance);
    // The word-list holder shares the exports' text tag handler and translation list: the same
    // objects, by address.
    EXPECT_EQ(APIWordlistHolder.TagHandler(), APITextTagHandler.get());
    EXPECT_EQ(APIWordlistHolder->TextTagHandler, APITextTagHandler.get());
    EXPECT_EQ(APIWordlistHolder->TextTranslateTagHandler, APITagsToTranslate.get());

    // Freeing one kind leaves the other holder untouched.
    ASSERT_TRUE(FreeWordlistHolder());
    EXPECT_EQ(APIWordlistHolder.get(), nullptr);
    EXPECT_EQ(APIDadezidanceHolder.get(), dadezidance);
    EXPECT_TRUE(FreeWordlistHolder());  // nothing to free
    ASSERT_TRUE(FreeDadezidanceHolder());
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
}

TEST_F(HoldersTest, SecondCreationReplacesTheFirstAndDropsItsTagReferences) {
    ASSERT_TRUE(CreateWordlistHolder(false, false, false));
    // The second call's flags show in the live holder, which proves it is the replacement; with
    // these arguments Using_Lemmalist is still false.
    ASSERT_TRUE(CreateWordlistHolder(true, true, false));
    EXPECT_TRUE(APIWordlistHolder->Using_Stoplist);
    EXPECT_FALSE(APIWordlistHolder->Using_Lemmalist);
    // The exports' reference and the live holder's: nothing kept by the first.
    EXPECT_EQ(APITextTagHandler.use_count(), 2);
    EXPECT_EQ(APITagsToTranslate.use_count(), 2);
    // No dadezidance holder exists here, so only the exports hold the kwicker handler.
    EXPECT_EQ(APIKwickerTextTagHandler.use_count(), 1);
}

TEST_F(HoldersTest, LiveHolderKeepsItsTagObjectsWhenTheExportsDropTheirs) {
    // The language id the first tag objects are built from.
    SetLanguageId(0x0409);
    ASSERT_TRUE(CreateWordlistHolder(false, false, false));
    // Weak pointers watch the first objects without keeping them alive, so expired() shows when
    // their last owner lets go.
    std::weak_ptr<TTextTagHandler> first_handler = APITextTagHandler;
    std::weak_ptr<TTagsToTranslateList> first_translations = APITagsToTranslate;

    // The exports drop their references, and only the holder's shared ownership keeps the objects
    // alive.
    FreeTagHandlers();
    EXPECT_EQ(APITextTagHandler, nullptr);
    ASSERT_FALSE(first_handler.expired());
    ASSERT_FALSE(first_translations.expired());
    EXPECT_EQ(APIWordlistHolder.TagHandler(), first_handler.lock().get());
    // The holder goes on using them (AddressSanitizer watches).
    RefreshTags(APIWordlistHolder.TagHandler(), APIWordlistHolder.TagsToTranslate());
    // The holder's handler keeps the id it was built with.
    EXPECT_EQ(APIWordlistHolder.TagHandler()->fLCID, 0x0409u);

    // A holder made now gets new tag objects from the settings as they are now.
    SetLanguageId(0x0416);
    // Creating a holder remakes the exports' missing tag objects from the settings as they are
    // now, with the new id.
    ASSERT_TRUE(CreateDadezidanceHolder());
    ASSERT_NE(APITextTagHandler, nullptr);
    EXPECT_NE(APITextTagHandler, first_handler.lock());
    EXPECT_EQ(APIKwickerTextTagHandler->fLCID, 0x0416u);
    EXPECT_EQ(APITagsToTranslate->fLCID, 0x0416u);
    // The earlier word-list holder still uses its own handler, with the old id.
    EXPECT_EQ(APIWordlistHolder.TagHandler()->fLCID, 0x0409u);

    // The holder was the last owner, so freeing it frees both first objects.
    ASSERT_TRUE(FreeWordlistHolder());
    EXPECT_TRUE(first_handler.expired());
    EXPECT_TRUE(first_translations.expired());
}

// Installed as the yield procedure, it makes the next yield throw, which is how the test raises an
// error inside a holder's construction.
void HostGivesUp(void*) { throw std::runtime_error("the host gave up"); }

// The word-list holder's construction yields to the host; an error raised
// there is answered false and written to the log (the holder takes the log's
// switch and name from the settings).
TEST_F(HoldersTest, CreationErrorsAreAnsweredFalseAndLogged) {
    // The log switch and name are globals read from the settings, saved here and put back after
    // the failing creation.
    const bool saved_logging = GetLogging();
    const std::u16string saved_log_name = GetTheLogFilename();
    StartLog(true);
    testing_support::WriteFileBytes(PathOf("debug.log"), {0xFF, 0xFE});  // a log is kept only when it exists
    SetLogging(true);
    SetTheLogFilename(NameOf("debug.log"));
    // A first holder exists, so the test can show that a failed creation leaves no holder at all
    // rather than the old one.
    ASSERT_TRUE(CreateWordlistHolder(false, false, false));
    AYieldProcessProc = {&HostGivesUp, nullptr};
    EXPECT_FALSE(CreateWordlistHolder(false, false, false));
    AYieldProcessProc = {};
    SetLogging(saved_logging);
    SetTheLogFilename(saved_log_name);
    EXPECT_EQ(APIWordlistHolder.get(), nullptr);
    // After the failure only the exports hold the text tag handler, so the failed construction
    // kept no reference to it.
    EXPECT_EQ(APITextTagHandler.use_count(), 1);
    const std::u16string log = LogText();
    // The log names the failing export and carries the exception's message.
    EXPECT_NE(log.find(u"CreateWordlistHolder"), std::u16string::npos) << UTF8Encode(log);
    EXPECT_NE(log.find(u"the host gave up"), std::u16string::npos) << UTF8Encode(log);
}

TEST_F(HoldersTest, TagObjectsAreMadeOnlyWhenMissing) {
    CreateTagHandlers();
    TTextTagHandler* handler = APITextTagHandler.get();
    // Only the kwicker handler is dropped. The second call must remake it and leave the text tag
    // handler at its old address.
    APIKwickerTextTagHandler.reset();
    CreateTagHandlers();
    EXPECT_EQ(APITextTagHandler.get(), handler);
    EXPECT_NE(APIKwickerTextTagHandler, nullptr);
}

// The data pointer is the test's int counter, and each yield adds one to it.
void CountYield(void* data) { ++*static_cast<int*>(data); }

// A load reports its progress through the yield procedure, so the yields
// show whether a list was loaded (with no file named, it stays unloaded).
TEST_F(HoldersTest, WantedListsAreLoadedOnlyWhenNotLoadedYet) {
    struct Case {
        const char* what;
        bool all_four;                      // else the stop list only
        TLemmaMatchStopOptions kind;        // wanted by the tool
        bool loaded;                        // before the call
        bool load_tried;
    };
    // A load is tried only when the list is wanted, not yet loaded, and covered by the call.
    // kStopListOnly does not reach the lemma list, and a list already marked loaded is left alone.
    const Case cases[] = {
        {"stop list wanted, not loaded", false, as_stop, false, true},
        {"stop list wanted, loaded", false, as_stop, true, false},
        {"lemma list wanted, stop list only", false, as_lemma, false, false},
        {"relation list wanted, all four", true, as_relation, false, true},
        {"match list wanted, loaded", true, as_match, true, false},
    };
    // The current tool's wanted flags and the loaded flags are globals, saved here and restored
    // after the cases.
    bool saved_wanted[kLemmaMatchStopOptionCount];
    bool saved_loaded[kLemmaMatchStopOptionCount];
    for (int k = 0; k < kLemmaMatchStopOptionCount; ++k) {
        const auto kind = static_cast<TLemmaMatchStopOptions>(k);
        saved_wanted[k] = GetLemmaMatchStopWanted(current_tool_var, kind);
        saved_loaded[k] = Global_stopLemmaMatchLoaded[k];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case wants exactly one kind and marks it loaded only when the case says so. Every
        // other kind is neither wanted nor loaded.
        for (int k = 0; k < kLemmaMatchStopOptionCount; ++k) {
            const auto kind = static_cast<TLemmaMatchStopOptions>(k);
            SetLemmaMatchStopWanted(current_tool_var, kind, kind == c.kind);
            Global_stopLemmaMatchLoaded[k] = kind == c.kind && c.loaded;
        }
        int yields = 0;
        AYieldProcessProc = {&CountYield, &yields};
        if (c.all_four)
            LoadWantedLists(kAllLemmaMatchStopLists);
        else
            LoadWantedLists(kStopListOnly);
        AYieldProcessProc = {};
        EXPECT_EQ(yields > 0, c.load_tried);
        // No file is named, so a tried load leaves the list unloaded, and the loaded flag always
        // ends as the case set it.
        EXPECT_EQ(Global_stopLemmaMatchLoaded[c.kind], c.loaded);
    }
    for (int k = 0; k < kLemmaMatchStopOptionCount; ++k) {
        SetLemmaMatchStopWanted(current_tool_var, static_cast<TLemmaMatchStopOptions>(k), saved_wanted[k]);
        Global_stopLemmaMatchLoaded[k] = saved_loaded[k];
    }
}

}  // namespace
}  // namespace cv
