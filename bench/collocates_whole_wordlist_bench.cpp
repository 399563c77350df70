// The collocates of a whole word list (ComputeAndSaveCollocatesForWholeWordList)
// against the plain dadezidances of the same words: the word list of a
// folder of texts is made, its n most frequent words chosen through the
// collocate script filter, and then
//   1. one MakeDadezidance per chosen word with fast minimal processing (no
//      collocates): the dadezidances alone;
//   2. the whole-word-list engine over the same words (dadezidance,
//      collocates with span 5 and 5, association values, one file each).
//
//   collocates_whole_wordlist_bench <folder> [--words n] [--chars n] [--out folder]
//       --words: the most frequent words taken (default 1000; ties at the
//       lowest frequency taken too). --chars: characters kept per line
//       (default 200). --out: where the files go (default a folder under
//       /tmp, removed at the end).
// bench/collocates_whole_wordlist.sh makes the four-copy folder and runs it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "dadezidance/collocates_whole_wordlist.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/holder/WordlistHolder.h"
#include "bench/bench_corpus.h"
#include "bench/bench_dadezidance.h"
#include "bench/bench_measure.h"

namespace {

namespace fs = std::filesystem;
using benchmeasure::FilesOf;
using benchmeasure::PeakKb;
using benchmeasure::Timed;
using benchmeasure::Timing;

void SetUpDadezidanceSettings(int32_t chars) {
    cv::current_tool_var = cv::tt_kwicker;
    cv::TConcSettingsRec32 s;
    cv::GetConcSaveRec(s);
    s.characters_to_save_on_disk = static_cast<uint16_t>(chars);
    s.with_context = false;
    s.with_exclusion = false;
    s.colloc_horizons = {5, 5};
    cv::SetConcSaveRec(s);
    cv::SetRemoveDuplicatesAutomatically(cv::tt_kwicker, false);
    cv::SetPostProcessSaveFilenames(false);
    cv::SetConcgramMutualChecks(cv::TConcgramMutualChecks{});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--words n] [--chars n] [--out folder]\n", argv[0]);
        return 2;
    }
    int32_t wanted = 1000;
    int32_t chars = 200;
    std::string out = (fs::temp_directory_path() / "cv_collocates_whole_wordlist").string();
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--words") == 0) wanted = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--chars") == 0) chars = std::clamp(std::atoi(argv[i + 1]), 1, 65535);
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    }
    cv::CV7CorvaneLemmatiser_initialization();
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    const auto files = FilesOf(argv[1]);

    // The word list and its n most frequent words.
    auto words = std::make_unique<cv::T_WholeWordlistHolder>(cv::lt_word_list, cv::TGetCentreOfMainFormEvent{},
                                                             cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{},
                                                             false, false, nullptr, nullptr);
    {
        auto chosen = benchcorpus::ChosenTexts(files, cv::tt_wordlist);
        int32_t conversions = 0;
        if (!words->MakeWordlist(*chosen, cv::simple_list, conversions, cv::lt_word_list)) {
            std::fprintf(stderr, "MakeWordlist failed\n");
            return 1;
        }
    }
    cv::TCVWordList& list = *words->fWLWords;
    std::vector<int32_t> freqs;
    for (int32_t i = 0; i < list.Count(); ++i) freqs.push_back(list.Entry(i)->data.f);
    std::sort(freqs.begin(), freqs.end(), std::greater<>());
    const int32_t least = freqs.empty() ? 0 : freqs[static_cast<size_t>(std::min<int32_t>(wanted, list.Count()) - 1)];
    std::vector<std::u16string> chosen_words;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Entry(i)->data.f >= least) chosen_words.push_back(list.GetCellString(i, 1));

    cv::TCollocateScriptSettings filter{};
    filter.max_wordlength = INT32_MAX;
    filter.min_wordfreq = least;
    filter.max_wordfreq = INT32_MAX;
    filter.max_N_files = INT32_MAX;
    filter.max_collocate_total_column = INT32_MAX;
    filter.max_collocate_list_total = INT32_MAX;
    cv::SetCollocateScriptSettings(filter);
    SetUpDadezidanceSettings(chars);

    // 1. The dadezidances alone.
    cv::SetFastMinimalProcessing(true, cv::tt_kwicker);
    auto texts = benchcorpus::ChosenTexts(files, cv::tt_kwicker);
    int64_t lines = 0;
    const Timing alone = Timed([&] {
        for (const std::u16string& w : chosen_words) {
            if (const auto h = benchcorpus::Dadezidance(*texts, w)) lines += h->fDadezidanceList->Count();
        }
    });

    // 2. The whole-word-list engine.
    cv::SetFastMinimalProcessing(false, cv::tt_kwicker);
    std::error_code ec;
    fs::remove_all(out, ec);
    auto holder = std::make_unique<cv::T_WholeKwickerHolder>(cv::lt_dadezidance_list, cv::TGetCentreOfMainFormEvent{},
                                                             cv::TOnMainListEntriesKnown{}, cv::TOnFileInformation{},
                                                             false, false, nullptr, nullptr);
    int32_t saved = 0;
    const Timing engine = Timed([&] {
        saved = cv::ComputeAndSaveCollocatesForWholeWordList(*holder, cv::UTF8ToString(out), list, *words->fStats);
    });
    fs::remove_all(out, ec);

    std::printf("%zu texts, %d types; %zu words of frequency %d or more, %lld lines, %d characters a line\n",
                files.size(), list.Count(), chosen_words.size(), least, static_cast<long long>(lines), chars);
    std::printf("dadezidances alone  wall %.2f s  cpu %.2f s\n", alone.wall, alone.cpu);
    std::printf("whole word list     wall %.2f s  cpu %.2f s  files %d  (%.2fx)  peak %ld MB\n", engine.wall,
                engine.cpu, saved, engine.wall / alone.wall, PeakKb() / 1024);
    std::printf("RESULT %zu %.3f %.3f %d %.3f\n", chosen_words.size(), alone.wall, engine.wall, saved,
                engine.wall / alone.wall);
    cv::CV7CorvaneLemmatiser_finalization();
    return 0;
}
