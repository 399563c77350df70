// Settings and chosen texts of a run over the benchmark corpus: English, code
// page 1252, numbers counted, tags as prefixes, every word kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace benchcorpus {

// The text and word-list settings of the run, for the given tool.
inline void SetUpEnglishRun(cv::tool_type tool) {
    cv::textsett_rec32 t;
    cv::GetTextSettings(t);
    t.language_info.lcid = 0x0409;
    t.language_info.win_codepage = 1252;
    t.language_info.cores = cv::BogStandardColours();
    t.numbers_included = true;
    t.max_texts = INT32_MAX;
    t.must_use_Unicode = false;
    t.tag_treatment_computing = cv::wltt_tags_as_prefix;
    cv::SetTextSettings(t);
    cv::SetWordlistSettings(cv::OpenWordlistSettings(false));
    cv::current_tool_var = tool;
    cv::global_own_HWnd = 0;
}

// The files as the tool's chosen texts; a file the list refuses is reported.
inline std::unique_ptr<cv::TSharedChosenFilesClass> ChosenTexts(const std::vector<std::filesystem::path>& files,
                                                                cv::tool_type tool) {
    auto chosen = std::make_unique<cv::TSharedChosenFilesClass>(false, cv::TNotifyEvent{}, tool);
    for (const auto& f : files)
        if (!chosen->ToolAddAFile(cv::UTF8ToString(f.string()))) std::fprintf(stderr, "not added: %s\n", f.c_str());
    return chosen;
}

// The arguments of the dadezidance benchmarks, <folder> <word> [--reps n]
// [--chars n], over the defaults given; false, with the usage printed, when
// the folder or word is missing.
inline bool DadezidanceArguments(int argc, char** argv, int& reps, int32_t& chars) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <word> [--reps n] [--chars n]\n", argv[0]);
        return false;
    }
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--chars") == 0) chars = std::clamp(std::atoi(argv[i + 1]), 1, 65535);
    }
    return true;
}

// A dadezidance run of the benchmarks: English text settings, chars
// characters kept a line, no context or exclusion words, no duplicate
// removal, no file names saved.
inline void SetUpDadezidanceRun(int32_t chars) {
    SetUpEnglishRun(cv::tt_kwicker);
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    s.characters_to_save_on_disk = static_cast<uint16_t>(chars);
    s.with_context = false;
    s.with_exclusion = false;
    cv::SetConcSaveRec(s);
    cv::SetRemoveDuplicatesAutomatically(cv::tt_kwicker, false);
    cv::SetPostProcessSaveFilenames(false);
}

}  // namespace benchcorpus
