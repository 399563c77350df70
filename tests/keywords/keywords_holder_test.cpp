// The key-words holder: its lists, notes by list type, settings refresh and
// modified list types.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keywords/keywords_base.h"
#include "platform/vcl/StoredFields.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {
namespace {

class KeywordsHolder : public ::testing::Test {
protected:
    // SetUp copies the global key-words settings and TearDown writes them back, so a test that
    // calls SetKeywordsSettings (as the settings-refresh test does) does not change the settings
    // later tests start from.
    void SetUp() override { GetKeywordsSettings(saved_); }
    void TearDown() override { SetKeywordsSettings(saved_); }
    // Builds a holder of the given list type with empty event handlers, both flags false and both
    // pointers null; the list type alone then decides which notes AppendTextSettingsNotes writes.
    static std::unique_ptr<T_WholeKeywordsHolder> New(list_type type) {
        return std::make_unique<T_WholeKeywordsHolder>(type, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{},
                                                       TOnFileInformation{}, false, false, nullptr, nullptr);
    }
    // The main notes are cleared first, so the returned text holds only what
    // AppendTextSettingsNotes wrote and a search cannot match notes left from construction or an
    // earlier call.
    static std::u16string Notes(T_WholeKeywordsHolder& h) {
        h.MainNotes().Clear();
        h.AppendTextSettingsNotes();
        return h.MainNotes().Text();
    }
    // The settings as they stood before the test, restored in TearDown.
    CV_keywords_settings_type32 saved_;
};

TEST_F(KeywordsHolder, MadeWithItsListsRegisteredInOrder) {
    auto h = New(lt_keyword_list);
    ASSERT_TRUE(h->fKWList && h->fPlots && h->fKWLinks && h->fClusterList && h->fKWDBList);
    // The links list points at the holder's own plot list rather than a copy of its own.
    EXPECT_EQ(h->fKWLinks->fPlots, h->fPlots.get());
    // The database shares the key-word list's statistics list.
    EXPECT_EQ(h->fKWDBList->fStatsFileList, h->fKWList->fKWStats.get());
    EXPECT_TRUE(h->fKWList->fKWStats->MerelyShowingFiles);
    // The order the holder registers its base lists in: the five owned lists, then the database's
    // associates list, then the key-word list's statistics list, seven in all.
    const TCVBaseDataClass* expected[] = {h->fKWList.get(),  h->fPlots.get(),    h->fKWLinks.get(),
                                          h->fClusterList.get(), h->fKWDBList.get(),
                                          h->fKWDBList->fShowingAssociatesList.get(), h->fKWList->fKWStats.get()};
    ASSERT_EQ(h->CVBaseLists().Count(), 7);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(h->CVBaseLists().Items(i), expected[i]) << i;
    EXPECT_EQ(h->fKWDBList->fShowingAssociatesList->fList_type, lt_associate_list);
    EXPECT_EQ(h->fKWDBList->fClumpsList->fList_type, lt_clump_list);
    // No statistics list: all zero.
    h->fKWList->fKWStats.reset();
    EXPECT_EQ(h->Overall_stats().base.overall_token_count, 0);
}

TEST_F(KeywordsHolder, NotesByListTypeAndShareFound) {
    // Each case gives a list type and share found, a text the notes must contain and one they must
    // not; at 49 the share line ends in "***!", at 50 it ends in CRLF, and the database notes do
    // not have the "current settings for" text.
    struct Case {
        list_type type;
        int32_t percent;
        const char16_t* present;
        const char16_t* absent;
    } cases[] = {
        {lt_keyword_list, 49, u"\twords found in reference corpus = 49 %***!", u"database total files"},
        {lt_keyword_list, 50, u"\twords found in reference corpus = 50 %\r\n", u"***!"},
        {lt_KW_database_list, 0, u"\tdatabase total files = 0", u"current settings for"},
        {lt_word_list, 0, u"Language used", u"current settings for"},
    };
    for (const Case& c : cases) {
        // The trace prints the list type's number, so a failure names which case it came from.
        SCOPED_TRACE(int(c.type));
        auto h = New(c.type);
        // The share is set on the holder's own settings, which the notes read from.
        h->fKWList->Settings.percent_little_wds_found_in_rc = c.percent;
        const std::u16string notes = Notes(*h);
        EXPECT_NE(notes.find(c.present), std::u16string::npos) << UTF8Encode(notes);
        EXPECT_EQ(notes.find(c.absent), std::u16string::npos);
    }
    // The database notes: the settings in order.
    auto db = New(lt_KW_database_list);
    const std::u16string notes = Notes(*db);
    // Each position is searched separately, and the check needs all three found and in ascending
    // order, so a missing line or a reordering fails the test.
    const size_t a = notes.find(u"\tnegative KWs excluded = True"), b = notes.find(u"\tminimum texts for database = ");
    const size_t c = notes.find(u"\tminimum KWs per text for database = ");
    EXPECT_TRUE(a != std::u16string::npos && b != std::u16string::npos && c != std::u16string::npos && a < b && b < c);
}

// Only the code 233 copies the stored global settings into the holder: after code 1 min_freq is
// still not 9, after 233 min_freq, max_wanted and both link spans take the stored 9, 321, 2 and 7.
TEST_F(KeywordsHolder, SettingsRefreshOnlyForTheTagsCode) {
    auto h = New(lt_keyword_list);
    CV_keywords_settings_type32 store;
    GetKeywordsSettings(store);
    store.min_freq = 9;
    store.max_wanted = 321;
    store.links_max_min.min_span = 2;
    store.links_max_min.max_span = 7;
    SetKeywordsSettings(store);
    h->UpdateSettingsFromTextbuf(1);
    // This check holds only while the holder's starting min_freq is not 9.
    EXPECT_NE(h->fKWList->Settings.min_freq, 9);
    h->UpdateSettingsFromTextbuf(233);
    EXPECT_EQ(h->fKWList->Settings.min_freq, 9);
    EXPECT_EQ(h->fKWList->Settings.max_wanted, 321);
    EXPECT_EQ(h->fmin_link_span, 2);
    EXPECT_EQ(h->fmax_link_span, 7);
}

// The plot list is marked edited just like the cluster list, yet only the cluster list type
// appears in the set.
TEST_F(KeywordsHolder, ModifiedListTypesLeaveThePlotsOut) {
    auto h = New(lt_keyword_list);
    h->fPlots->ListModified.Include(mod_edited);
    h->fClusterList->ListModified.Include(mod_edited);
    const list_type_set set = h->ModifiedListTypes();
    EXPECT_FALSE(set.Contains(lt_KW_plot_list));
    EXPECT_TRUE(set.Contains(lt_kw_cluster_list));
}

TEST_F(KeywordsHolder, SourceWordlistsReadStopsAtTheFieldsEnd) {
    auto h = New(lt_keyword_list);
    CV_keywords_settings_type32& s = h->fKWList->Settings;
    // A full field without a terminator, followed by other data.
    for (char16_t& ch : s.source_wordlists) ch = u'x';
    // A non-zero setting after the field means a read past the field's end would add characters
    // before the CRLF.
    s.plot_keyness_uses_BIC_score = true;
    const std::u16string notes = Notes(*h);
    // The expected line holds exactly 223 'x' characters and then CRLF.
    EXPECT_NE(notes.find(u"\t\tstudy word list=" + std::u16string(223, u'x') + u"\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
