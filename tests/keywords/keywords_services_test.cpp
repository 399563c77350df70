// The key-words holder services through their registry, with the test double
// standing in for the key-words engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keywords/KeywordsHolderServices.h"
#include "platform/vcl/StringLists.h"
#include "tests/support/keywords_holder_double.h"

namespace cv {
namespace {

using testing_support::TKeywordsDoubleRegistration;
using testing_support::TKeywordsScript;

// Every test builds its holder with these same arguments for a keyword list. The holder comes from
// whatever creator is registered at that moment; with none registered the result is null, as the
// first test checks.
std::unique_ptr<TKeywordsHolderServices> NewKeywordsHolder() {
    return CreateKeywordsHolder(lt_keyword_list, textsett_rec32{}, TGetCentreOfMainFormEvent{},
                                TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false, nullptr, nullptr);
}

// An owner for a list taken over.
class TOwner : public TCVBaseHolder {
public:
    int32_t GetRelativeEntropyBasis() override { return 7; }
};

TEST(KeywordsServices, WithoutAnEngineNoHolderIsMade) {
    // A registration leaked from another test would fill the slot and make a holder, so the empty
    // slot is asserted before the null result below is trusted.
    ASSERT_FALSE(KeywordsHolderCreatorSlot());
    EXPECT_EQ(NewKeywordsHolder(), nullptr);
}

TEST(KeywordsServices, TheDoubleComputesAndHandsItsListOver) {
    TKeywordsScript script;
    // The double turns each row into a list entry. For the second row, 900 lands in the entry's
    // f[1] and the negative score -35.25 sets negative_score, as checked further down.
    script.rows = {{u"whale", 40, 2, 120.5f}, {u"the", 10, 900, -35.25f}};
    script.wds_considered_for_Dice = {1200, 56000};
    script.DiceCoefficient = 0.125f;
    script.min_freq = 3;
    TOwner owner;
    TCVListPtr<TKeyWordList> taken;
    {
        // The registration lives only in this block, so the double is unregistered again when the
        // block ends, before the final checks run.
        TKeywordsDoubleRegistration registration(script);
        std::unique_ptr<TKeywordsHolderServices> kw = NewKeywordsHolder();
        ASSERT_NE(kw, nullptr);
        EXPECT_EQ(kw->MainFile.ListType, lt_keyword_list);
        ASSERT_NE(kw->fKWList, nullptr);
        // Made with the key-words holder as owner, statistics list too.
        EXPECT_EQ(kw->fKWList->Patrao, kw.get());
        EXPECT_EQ(kw->fKWList->fKWStats->Patrao, kw.get());

        TStringList study;
        study.Add(u"/c/study.lst");
        // Starts true so the check after the call proves that the double cleared it, rather than
        // merely leaving it untouched.
        bool zip_failed = true;
        ASSERT_TRUE(kw->ComputeKWs(study, u"/c/reference.lst", simple_list, KW_each_word_in_both, true, false,
                                   zip_failed));
        EXPECT_FALSE(zip_failed);
        // The double records the arguments it received, so these checks show that the holder
        // passed the study names, reference name, amount and batch-saving flag through unchanged.
        EXPECT_EQ(script.study, std::vector<std::u16string>{u"/c/study.lst"});
        EXPECT_EQ(script.reference, u"/c/reference.lst");
        EXPECT_EQ(script.amount, KW_each_word_in_both);
        EXPECT_TRUE(script.allow_batch_saving);

        TKeyWordList& list = *kw->fKWList;
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.KeywordAsString(0), u"whale");
        TKeyword_entry_rec d;
        list.KeywordData(1, d);
        EXPECT_EQ(d.f[1], 900);
        EXPECT_TRUE(d.negative_score);
        EXPECT_EQ(list.Settings.min_freq, 3);
        EXPECT_EQ(list.wds_considered_for_Dice[1], 56000);
        EXPECT_FLOAT_EQ(list.DiceCoefficient, 0.125f);

        // Taking over: hold the list, let the holder forget it, become its owner.
        taken.reset(kw->fKWList.get());
        // The holder's pointer must already have been copied into taken at this point, because
        // SetKWsToNil clears fKWList and the list would no longer be reachable from the holder.
        kw->SetKWsToNil();
        EXPECT_EQ(kw->fKWList, nullptr);
        // Both owner pointers move to owner because the holder they pointed to is destroyed at the
        // end of the block. After the block, the call through Patrao reaches owner and answers 7.
        taken->Patrao = &owner;
        taken->fKWStats->Patrao = &owner;
    }
    // By now the holder has gone out of scope and the double has counted exactly one destruction,
    // while the taken list still holds both rows.
    EXPECT_EQ(script.destroyed, 1);
    EXPECT_FALSE(KeywordsHolderCreatorSlot());  // the registration is gone with its scope
    ASSERT_EQ(taken->Count(), 2);
    EXPECT_EQ(taken->KeywordAsString(1), u"the");
    EXPECT_EQ(taken->Patrao->GetRelativeEntropyBasis(), 7);
}

// The double answers false and reports a zip failure. The holder then returns false, passes the
// flag out and leaves its list empty, even though the script holds a row that could have been
// copied.
TEST(KeywordsServices, AFailedComputationLeavesTheListEmpty) {
    TKeywordsScript script;
    script.answer = false;
    script.zip_failed = true;
    script.rows = {{u"x", 1, 1, 1.0f}};
    TKeywordsDoubleRegistration registration(script);
    std::unique_ptr<TKeywordsHolderServices> kw = NewKeywordsHolder();
    TStringList study;
    bool zip_failed = false;
    EXPECT_FALSE(kw->ComputeKWs(study, u"r.lst", simple_list, KW_each_word_in_little, true, false, zip_failed));
    EXPECT_TRUE(zip_failed);
    EXPECT_EQ(kw->fKWList->Count(), 0);
}

}  // namespace
}  // namespace cv
