// A word-list holder for the benchmark programs, and its whole run over the
// chosen texts.
#pragma once

#include <cstdio>
#include <memory>

#include "corpus/input/batch_procs.h"
#include "wordlists/holder/WordlistHolder.h"

namespace benchcorpus {

inline std::unique_ptr<cv::T_WholeWordlistHolder> NewWordlistHolder() {
    return std::make_unique<cv::T_WholeWordlistHolder>(cv::lt_word_list, cv::TGetCentreOfMainFormEvent{},
                                                       cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{}, false,
                                                       false, nullptr, nullptr);
}

// One whole word-list run over the chosen texts; the holder is kept for saving.
inline std::unique_ptr<cv::T_WholeWordlistHolder> WordlistRun(cv::TSharedChosenFilesClass& chosen) {
    auto h = NewWordlistHolder();
    int32_t conversions = 0;
    if (!h->MakeWordlist(chosen, cv::simple_list, conversions, cv::lt_word_list))
        std::fprintf(stderr, "MakeWordlist failed\n");
    return h;
}

}  // namespace benchcorpus
