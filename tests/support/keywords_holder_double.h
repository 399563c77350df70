// A key-words holder for tests: its computation fills the key-word list with
// the rows and figures of a script instead of comparing word lists, and
// records how it was called. The key-word list (and its statistics list) is
// made with the double as owner, as the engine's own holder makes it: code
// that takes the list over and keeps it past the double's destruction without
// becoming its owner leaves the list pointing at a freed holder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keywords/KeywordsHolderServices.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/my_types.h"

namespace cv::testing_support {

struct TKeywordsScript {
    struct Row {
        std::u16string word;
        int32_t study_freq = 0, reference_freq = 0;
        float keyness = 0;  // log likelihood; below 0 a negative key word
    };
    // What a computation answers and fills.
    bool answer = true;
    bool zip_failed = false;
    std::vector<Row> rows;
    Ttwo_KWlongints wds_considered_for_Dice{};
    float DiceCoefficient = 0;
    int16_t min_freq = 0;
    // What the doubles saw.
    int32_t created = 0, computed = 0, destroyed = 0;
    list_type type = lt_none_in_use;
    std::vector<std::u16string> study;
    std::u16string reference;
    TBatchMode mode{};
    TKWHandlingAmount amount{};
    bool allow_batch_saving = false, min_texts_warning = false;
};

class TKeywordsHolderDouble : public TKeywordsHolderServices {
public:
    TKeywordsHolderDouble(TKeywordsScript& script, list_type type, const textsett_rec32& aTextSettings,
                          TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                          TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile,
                          bool aUsingStoplist, bool aUsingLemmalist, TTextTagHandler* aTextTagHandler,
                          TTagsToTranslateList* aTextTranslateTagHandler)
        : TKeywordsHolderServices(aTextSettings, std::move(aOnGetCentreOfMainForm), std::move(aOnMainListEntriesKnown),
                                  std::move(aOnDudFile), aUsingStoplist, aUsingLemmalist, aTextTagHandler,
                                  aTextTranslateTagHandler),
          script_(script) {
        MainFile.ListType = type;
        script_.type = type;
        ++script_.created;
        const fixed_lang_details_rec32& language = TextSettings_Language();
        fKWList = CreateList<TKeyWordList>(this, CurrentSignature[current_tool_var], true, language.win_codepage,
                                           language.lcid);
    }
    ~TKeywordsHolderDouble() override { ++script_.destroyed; }

    bool ComputeKWs(const TStrings& study, const std::u16string& reference, TBatchMode mode,
                    TKWHandlingAmount amount, bool allow_batch_saving, bool min_texts_warning,
                    bool& zip_failed) override {
        ++script_.computed;
        script_.study.clear();
        for (int32_t i = 0; i < study.Count(); ++i) script_.study.push_back(study[i]);
        script_.reference = reference;
        script_.mode = mode;
        script_.amount = amount;
        script_.allow_batch_saving = allow_batch_saving;
        script_.min_texts_warning = min_texts_warning;
        zip_failed = script_.zip_failed;
        if (!script_.answer) return false;
        for (const TKeywordsScript::Row& row : script_.rows) {
            TKeyword_entry_rec d;
            d.f = {row.study_freq, row.reference_freq};
            d.LL = row.keyness;
            d.n_texts = 1;
            d.negative_score = row.keyness < 0;
            fKWList->AddKeyWord(row.word, d);
        }
        fKWList->Settings.min_freq = script_.min_freq;
        fKWList->wds_considered_for_Dice = script_.wds_considered_for_Dice;
        fKWList->DiceCoefficient = script_.DiceCoefficient;
        return true;
    }

private:
    TKeywordsScript& script_;
};

// While it lives, key-words holders are doubles following the script; the
// creator registered before is put back afterwards.
class TKeywordsDoubleRegistration {
public:
    explicit TKeywordsDoubleRegistration(TKeywordsScript& script)
        : previous_(RegisterKeywordsHolderCreator(
              [&script](list_type type, const textsett_rec32& settings, TGetCentreOfMainFormEvent centre,
                        TOnMainListEntriesKnown known, TOnFileInformation dud, bool stoplist, bool lemmalist,
                        TTextTagHandler* tags, TTagsToTranslateList* translate)
                  -> std::unique_ptr<TKeywordsHolderServices> {
                  return std::make_unique<TKeywordsHolderDouble>(script, type, settings, std::move(centre),
                                                                 std::move(known), std::move(dud), stoplist,
                                                                 lemmalist, tags, translate);
              })) {}
    ~TKeywordsDoubleRegistration() { RegisterKeywordsHolderCreator(std::move(previous_)); }
    TKeywordsDoubleRegistration(const TKeywordsDoubleRegistration&) = delete;
    TKeywordsDoubleRegistration& operator=(const TKeywordsDoubleRegistration&) = delete;

private:
    TKeywordsHolderCreator previous_;
};

}  // namespace cv::testing_support
