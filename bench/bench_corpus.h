// Settings and chosen texts of a run over the benchmark corpus: English, code
// page 1252, numbers counted, tags as prefixes, every word kept.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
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

}  // namespace benchcorpus
