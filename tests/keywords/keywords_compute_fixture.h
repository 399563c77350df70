// A fixture for key words computed from word lists that the word-list holder
// made and saved: open key-words settings (every study word kept), the
// key-words tool current, minimal processing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keywords/keywords_base.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/StringLists.h"
#include "runtime/records/wdef.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv::testing_support {

// The test files and the holder come from WordListHolderFixture. The key-words settings, the
// message flag and minimal processing are changed in SetUp and put back in TearDown.
class KeywordsComputeFixture : public WordListHolderFixture {
protected:
    void SetUp() override {
        WordListHolderFixture::SetUp();
        // The settings in force before the test are kept in saved_kw_ and restored in TearDown.
        GetKeywordsSettings(saved_kw_);
        CV_keywords_settings_type32 kw = saved_kw_;
        // A p value limit of 1 and thresholds of -1000 let every study word through. Negative key
        // words are kept too.
        kw.min_LL_P_value = 1;
        kw.min_freq = 1;
        kw.max_wanted = 500;
        kw.min_texts_percent = 0;
        kw.log_ratio_threshold = -1000;
        kw.BIC_score_threshold = -1000;
        kw.exclude_negatives = false;
        SetKeywordsSettings(kw);
        saved_messages_ = Global_run_without_error_messages;
        // Error messages are turned on so that dialogs reach the recording prompts; tests that
        // want quiet runs set the flag themselves.
        Global_run_without_error_messages = false;
        current_tool_var = tt_keywords;
        SetFastMinimalProcessing(true);
    }
    void TearDown() override {
        SetKeywordsSettings(saved_kw_);
        Global_run_without_error_messages = saved_messages_;
        // The failure message is cleared so that one test's message does not show up in the next.
        Global_FailureMessage.clear();
        SetFastMinimalProcessing(false);
        WordListHolderFixture::TearDown();
    }

    // A word list of the texts, saved as name.
    void SaveList(const std::string& name, const std::vector<std::pair<std::string, std::string>>& texts,
                  uint32_t lcid = 0x0409) {
        textsett_rec32 t;
        GetTextSettings(t);
        // The lcid in force is kept and restored after the list is saved, so only this list
        // carries lcid.
        const uint32_t kept = t.language_info.lcid;
        t.language_info.lcid = lcid;
        SetTextSettings(t);
        std::vector<std::string> names;
        for (const auto& [file, text] : texts) {
            // Each text is written as plain bytes under the fixture's path, then named for the
            // word list.
            WriteFileBytes(PathOf(file), Ascii(text));
            names.push_back(file);
        }
        auto files = Files(names);
        auto h = NewHolder();
        int32_t conversions = 0;
        // The word list is made in simple_list mode from the written files, then saved under name.
        ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
        ASSERT_TRUE(h->SaveToFile(NameOf(name), 0, 0, 0));
        t.language_info.lcid = kept;
        SetTextSettings(t);
    }
    void SaveStudyAndReference() {
        SaveList("study.lst", {{"s.txt", "The cat sat on the mat. The cat ate the fish."}});
        SaveList("reference.lst", {{"r1.txt", "The dog sat on the log. The man ate the bread and the fish."},
                                   {"r2.txt", "A man and a dog walked on the road to the town."}});
    }
    // Each call builds a fresh holder with empty events and null pointers.
    static std::unique_ptr<T_WholeKeywordsHolder> NewKeywords() {
        return std::make_unique<T_WholeKeywordsHolder>(lt_keyword_list, TGetCentreOfMainFormEvent{},
                                                       TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                       false, nullptr, nullptr);
    }
    bool Compute(T_WholeKeywordsHolder& kw, const std::vector<std::u16string>& study, const std::u16string& ref,
                 TKWHandlingAmount amount = KW_each_word_in_little) {
        TStringList names;
        for (const auto& s : study) names.Add(s);
        // zip_failed is reset before each call, so it reports only the latest computation.
        zip_failed = false;
        return kw.ComputeKWs(names, ref, simple_list, amount, true, false, zip_failed);
    }
    // The key words of study.lst and of study2.lst (a text each), each
    // against reference.lst.
    std::pair<std::unique_ptr<T_WholeKeywordsHolder>, std::unique_ptr<T_WholeKeywordsHolder>> TwoStudiesComputed() {
        SaveStudyAndReference();
        SaveList("study2.lst", {{"s2.txt", "A dog and a log on the road."}});
        auto a = NewKeywords();
        auto b = NewKeywords();
        EXPECT_TRUE(Compute(*a, {NameOf("study.lst")}, NameOf("reference.lst")));
        EXPECT_TRUE(Compute(*b, {NameOf("study2.lst")}, NameOf("reference.lst")));
        return {std::move(a), std::move(b)};
    }
    // The words are sorted, so comparisons do not depend on the list's keyness order.
    static std::vector<std::u16string> Words(const TKeyWordList& list) {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.KeywordAsString(i));
        std::sort(out.begin(), out.end());
        return out;
    }

    CV_keywords_settings_type32 saved_kw_;
    bool saved_messages_ = false;
    bool zip_failed = false;
};

}  // namespace cv::testing_support
