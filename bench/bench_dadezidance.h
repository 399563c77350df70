// A dadezidance run over the benchmark corpus: its settings and one run of a
// holder for one search word.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_corpus.h"
#include "dadezidance/kwicker_base_holder.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace benchcorpus {

// SetUpDadezidanceRun with fast minimal processing: the dadezidance alone,
// no derived list.
inline void SetUpDadezidanceAloneRun(int32_t chars) {
    SetUpDadezidanceRun(chars);
    cv::SetFastMinimalProcessing(true, cv::tt_kwicker);
}

// A new holder with the dadezidance of the word over the chosen texts; nil
// when the run failed.
inline std::unique_ptr<cv::T_WholeKwickerHolder> Dadezidance(cv::TSharedChosenFilesClass& chosen,
                                                              const std::u16string& word) {
    auto h = std::make_unique<cv::T_WholeKwickerHolder>(cv::lt_dadezidance_list, cv::TGetCentreOfMainFormEvent{},
                                                        cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{},
                                                        false, false, nullptr, nullptr);
    cv::TSearchWordItems items(cv::TIgnore_tag_type{}, 0x0409, false);
    cv::TIntegerDynArray added;
    items.AddedSearchWords(word, added);
    int32_t converted = 0;
    if (!h->MakeDadezidance(chosen, items, {}, {}, nullptr, nullptr, nullptr, 0, converted, cv::lt_dadezidance_list,
                            0, false))
        return nullptr;
    return h;
}

}  // namespace benchcorpus
