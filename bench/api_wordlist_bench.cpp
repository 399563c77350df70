// The word-list exports against the engine behind them.
//
//   api_wordlist_bench rows [types]
//       Reads every row of a word list of `types` types (default one
//       million) through GetWordListDetails, in list and in frequency order,
//       beside the same loop on the list itself (WordlistData and the cell
//       text). Target: a million rows a second or more through the export.
//   api_wordlist_bench compute <folder> [MB]
//       ComputeWordList over the folder's texts in name order, up to `MB`
//       megabytes (default 100), against the word-list holder's MakeWordlist
//       called directly with the same tag objects; best of three each,
//       alternating. Target: the export adds under 2 %.
// Release preset only; never a timed test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/CV_General_API_DLL.h"
#include "api/CV_General_API_holders.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/runtime_startup.h"
#include "suite/lemmatiser/lemmatiser_startup.h"
#include "suite/runtimepack2/runtimepack2_startup.h"
#include "suite/tokenpool/tokenpool_startup.h"
#include "wordlists/holder/WordlistHolder.h"
#include "bench/bench_corpus.h"
#include "bench/bench_measure.h"

namespace {

namespace fs = std::filesystem;
using benchmeasure::Best;
using benchmeasure::Timing;

// The runtime, token-pool, second runtime-pack and lemmatiser units, each paired with its stop
// step, ahead of the library's own start and unload, for the unit table that main starts and
// stops.
constexpr cv::TUnitSteps kUnits[] = {
    {cv::RuntimePackageStart, cv::RuntimePackageStop},
    {cv::TokenpoolPackageStart, cv::TokenpoolPackageStop},
    {cv::RuntimePack2PackageStart, cv::RuntimePack2PackageStop},
    {cv::LemmatiserPackageStart, cv::LemmatiserPackageStop},
    {cv::ApiLibraryStart, cv::ApiLibraryUnload},
};

// The word-list tool's files to process: the given texts.
cv::TCVFileDetails& SetFiles(const std::vector<fs::path>& files) {
    // Replaces any earlier word-list file set. A file that will not add is reported on stderr and
    // skipped, and the rest are still used.
    auto& slot = cv::APIFilesToProcess[cv::tt_wordlist];
    slot = std::make_unique<cv::TCVFileDetails>(false, cv::tt_wordlist);
    for (const auto& f : files)
        if (!slot->ToolAddAFile(cv::UTF8ToString(f.string()))) std::fprintf(stderr, "not added: %s\n", f.c_str());
    return *slot;
}

// A word of letters for n (distinct for distinct n).
std::u16string WordFor(uint32_t n) {
    // Base-26 letters after a leading "W", least significant first, so distinct n give distinct
    // words. For example, 0 gives "WA" and 27 gives "WBB".
    std::u16string w = u"W";
    do {
        w += static_cast<char16_t>(u'A' + n % 26);
        n /= 26;
    } while (n != 0);
    return w;
}

int Rows(int32_t types, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path text = scratch / "seed.txt";
    // A one-word seed text, so that ComputeWordList has a list for the generated rows to be added
    // to.
    std::FILE* f = std::fopen(text.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fputs("seed\r\n", f);
    std::fclose(f);
    SetFiles({text});
    if (ComputeWordList(0, 0, nullptr) != CV7_TRUE) {
        std::fprintf(stderr, "ComputeWordList failed\n");
        return 1;
    }
    cv::TCVWordList& list = *cv::APIWordlistHolder->GetWordlistOfKind(cv::lt_word_list);
    // Starts from the list's own count, so the total reaches `types`. The varying frequencies make
    // frequency order differ from list order.
    for (int32_t i = list.Count(); i < types; ++i)
        list.AddWord(WordFor(static_cast<uint32_t>(i)), 1 + (i * 7919) % 5000, 1 + i % 40);
    // Needed after the additions, so that frequency-order reads reach every added row.
    list.ComputeFrequencyOrder();
    const int32_t n = list.Count();
    std::printf("%d rows\n", n);

    // Sums something from every row so that the timed loops have a result, printed at the end.
    int64_t check = 0;
    auto through_export = [&](cv7_boolarg by_frequency) {
        TAPIWordListEntryRec row;
        for (int32_t i = 0; i < n; ++i) {
            GetWordListDetails(&row, i, by_frequency);
            check += row.frequency + row.word[0];
        }
    };
    auto on_the_list = [&](bool by_frequency) {
        cv::TWordlist_entry_rec d;
        for (int32_t i = 0; i < n; ++i) {
            int32_t r = i;
            // `r` goes by reference and is then used for the cell text. Rows that WordlistData
            // rejects add nothing to the check.
            if (!list.WordlistData(by_frequency, r, d)) continue;
            const std::u16string word = list.GetCellString(r, 1);
            check += d.f + (word.empty() ? 0 : word[0]);
        }
    };
    struct Line {
        const char* label;
        Timing t;
    };
    // Each line is timed as the best of three runs.
    const Line lines[] = {
        {"export, list order", Best(3, [&] { through_export(0); })},
        {"export, frequency order", Best(3, [&] { through_export(1); })},
        {"list itself, list order", Best(3, [&] { on_the_list(false); })},
        {"list itself, frequency order", Best(3, [&] { on_the_list(true); })},
    };
    for (const Line& l : lines)
        std::printf("%-30s wall %7.3f s  %6.2f million rows/s (target >= 1)\n", l.label, l.t.wall,
                    n / l.t.wall / 1e6);
    std::printf("(check %lld)\n", static_cast<long long>(check));
    // Frees the list before the scratch folder and its seed text are removed.
    FreeUpWordlist();
    fs::remove_all(scratch);
    return 0;
}

int Compute(const std::string& folder, double megabytes) {
    std::vector<fs::path> files;
    int64_t bytes = 0;
    for (const auto& f : benchmeasure::FilesOf(folder)) {
        // Stops only once the running total has reached the limit, so the file that crosses it is
        // still taken. For example, a 100 MB limit with 60 MB files takes two files, 120 MB.
        if (bytes >= megabytes * 1e6) break;
        files.push_back(f);
        bytes += static_cast<int64_t>(fs::file_size(f));
    }
    cv::TCVFileDetails& chosen = SetFiles(files);
    std::printf("%zu texts, %.1f MB\n", files.size(), static_cast<double>(bytes) / 1e6);

    int32_t export_types = 0, direct_types = 0;
    auto export_run = [&] {
        if (ComputeWordList(0, 0, nullptr) != CV7_TRUE) std::fprintf(stderr, "ComputeWordList failed\n");
        export_types = GetWordlistCount();
        FreeUpWordlist();
    };
    // Each round makes the tag handlers and a new holder, handing it the same tag-handler and
    // translation objects the export uses.
    auto direct_run = [&] {
        cv::CreateTagHandlers();
        auto h = std::make_unique<cv::T_WholeWordlistHolder>(
            cv::lt_word_list, cv::TGetCentreOfMainFormEvent{}, cv::TOnMainListEntriesKnown{},
            cv::TOnFileInformation{}, false, false, cv::APITextTagHandler.get(), cv::APITagsToTranslate.get());
        int32_t conversions = 0;
        if (!h->MakeWordlist(chosen, cv::simple_list, conversions, cv::lt_word_list))
            std::fprintf(stderr, "MakeWordlist failed\n");
        direct_types = h->fWLWords->Count();
    };
    // Starts high so the first round's timings replace it.
    Timing exported{1e300, 1e300}, direct{1e300, 1e300};
    // Direct and export runs alternate over three rounds. Wall and CPU minima are kept separately,
    // so they may come from different rounds.
    for (int round = 0; round < 3; ++round) {
        const Timing d = benchmeasure::Timed(direct_run);
        const Timing e = benchmeasure::Timed(export_run);
        direct = {std::min(direct.wall, d.wall), std::min(direct.cpu, d.cpu)};
        exported = {std::min(exported.wall, e.wall), std::min(exported.cpu, e.cpu)};
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("holder directly   wall %7.3f s (%6.1f MB/s)  cpu %7.3f s  %d types\n", direct.wall, mb / direct.wall,
                direct.cpu, direct_types);
    std::printf("ComputeWordList   wall %7.3f s (%6.1f MB/s)  cpu %7.3f s  %d types\n", exported.wall,
                mb / exported.wall, exported.cpu, export_types);
    // The export's extra cost in percent; for example, 1.02 s exported against 1.00 s direct gives
    // +2.00 %.
    std::printf("export adds: wall %+.2f %%  cpu %+.2f %% (target < 2 %%)\n",
                100.0 * (exported.wall / direct.wall - 1), 100.0 * (exported.cpu / direct.cpu - 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cv::TUnitTable units{kUnits};
    units.Start();
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    const std::string mode = argc > 1 ? argv[1] : "";
    // Stays 2 when the arguments match neither mode.
    int rc = 2;
    // A type count that is not a number reads as 0 and is raised to 1.
    if (mode == "rows" && argc <= 3) {
        rc = Rows(argc == 3 ? std::max(1, std::atoi(argv[2])) : 1000000,
                  fs::temp_directory_path() / "cv_api_wordlist_bench");
    } else if (mode == "compute" && (argc == 3 || argc == 4)) {
        rc = Compute(argv[2], argc == 4 ? std::atof(argv[3]) : 100.0);
    } else {
        std::fprintf(stderr, "usage: %s rows [types] | compute <folder> [MB]\n", argv[0]);
    }
    // Runs whatever the mode's result, including after a usage error.
    units.Stop();
    return rc;
}
