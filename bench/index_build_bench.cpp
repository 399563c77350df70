// Building a word-list index (T_WholeWordlistHolder::MakeWordlist with list
// type 23, then saving the index files) beside the word-list run of the same
// texts, and queries on the index built.
//
//   index_build_bench compare <folder>
//       In one process, best of three each: the word-list run, the index
//       build (run and save); MB/s of both and their ratio; then opening the
//       index for queries and the contexts of "THE", of a rare word and of a
//       three-word phrase (ms).
//   index_build_bench run <folder>
//       One index build in a fresh process: seconds, tokens, types, peak memory.
// Every file of a folder is a text, in name order (bench/make_bible_corpus.sh
// makes the texts; /tmp/cv_wc_25 holds 25 copies). The index goes to a
// scratch folder under the system's temporary folder, removed at the end.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "suite/tokenpool/TOKENPOOL7.h"
#include "bench/bench_corpus.h"
#include "bench/bench_measure.h"
#include "bench/wordlist_holder_runs.h"
#include "corpus/input/batch_procs.h"
#include "platform/vcl/SysUtils.h"
#include "wordlists/holder/WordlistHolder.h"
#include "wordlists/index/IndexHandler.h"

namespace {

namespace fs = std::filesystem;

using benchcorpus::NewWordlistHolder;
using benchcorpus::WordlistRun;
using benchmeasure::Best;
using benchmeasure::BytesOf;
using benchmeasure::FilesOf;
using benchmeasure::PeakKb;
using benchmeasure::Timed;
using benchmeasure::Timing;

// A new index of the texts under name, built and saved.
std::unique_ptr<cv::T_WholeWordlistHolder> BuildIndex(cv::TSharedChosenFilesClass& chosen,
                                                      const std::u16string& name) {
    auto h = NewWordlistHolder();
    int32_t conversions = 0;
    bool ok = h->StartAnIndexHandler(name, cv::ifom_create) && h->fIndexHandler->LoadedTheFiles() &&
              h->MakeWordlist(chosen, cv::simple_list, conversions, cv::lt_wordlist_index_list) &&
              h->SaveToFile(name, 0, 0, 0);
    if (!ok) std::fprintf(stderr, "index build failed\n");
    return h;
}

void Describe(const char* label, int64_t bytes, const Timing& t) {
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%-22s %8.1f MB  wall %7.3f s (%6.1f MB/s)  cpu %7.3f s (%6.1f MB/s)\n", label, mb, t.wall,
                mb / t.wall, t.cpu, mb / t.cpu);
}

int Compare(const std::string& folder, const fs::path& scratch) {
    const auto files = FilesOf(folder);
    const int64_t bytes = BytesOf(files);
    auto chosen = benchcorpus::ChosenTexts(files, cv::tt_wordlist);
    const std::u16string name = cv::UTF8ToString((scratch / "bench.tokens").string());

    std::unique_ptr<cv::T_WholeWordlistHolder> list, index;
    const Timing run = Best(3, [&] { list = WordlistRun(*chosen); });
    list.reset();
    const Timing build = Best(3, [&] {
        index.reset();
        index = BuildIndex(*chosen, name);
    });
    index.reset();
    std::printf("%zu texts\n", files.size());
    Describe("word-list run", bytes, run);
    Describe("index build and save", bytes, build);
    std::printf("index / word-list speed: wall %.2fx cpu %.2fx; index wall %.1f MB/s (target >= 50 MB/s)\n",
                run.wall / build.wall, run.cpu / build.cpu, static_cast<double>(bytes) / 1e6 / build.wall);
    std::printf("index files: .tokens %lld bytes, .types %lld bytes\n",
                static_cast<long long>(fs::file_size(scratch / "bench.tokens")),
                static_cast<long long>(fs::file_size(scratch / "bench.types")));

    // Queries on the index built.
    std::unique_ptr<cv::TIndexHandler> reader;
    const Timing load = Best(3, [&] {
        reader = std::make_unique<cv::TIndexHandler>(nullptr, cv::ifom_read_only, name, nullptr);
        if (!reader->LoadedForQueries()) std::fprintf(stderr, "index not loaded\n");
    });
    std::printf("open for queries: wall %.1f ms, %d types, %d tokens\n", load.wall * 1e3,
                reader->overall_index_types, reader->TotalTokensInIndex);
    for (const char16_t* query : {u"THE", u"JEHOSHAPHAT", u"IN THE BEGINNING"}) {
        int32_t found = 0;
        const Timing t = Best(3, [&] { found = reader->AllContextsOf(query)->Count(); });
        std::printf("contexts of %-18s %8d in %8.2f ms\n", cv::UTF8Encode(query).c_str(), found, t.wall * 1e3);
    }
    std::printf("peak memory %ld KB\n", PeakKb());
    return 0;
}

int Once(const std::string& folder, const fs::path& scratch) {
    const auto files = FilesOf(folder);
    auto chosen = benchcorpus::ChosenTexts(files, cv::tt_wordlist);
    std::unique_ptr<cv::T_WholeWordlistHolder> h;
    const Timing t = Timed([&] { h = BuildIndex(*chosen, cv::UTF8ToString((scratch / "bench.tokens").string())); });
    Describe("index build and save", BytesOf(files), t);
    std::printf("tokens %lld types %d\nRUN_SECONDS wall %.4f cpu %.4f\npeak memory %ld KB\n",
                static_cast<long long>(h->WordlistCounts.full_token_count), h->fIndexHandler->overall_index_types,
                t.wall, t.cpu, PeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchcorpus::SetUpEnglishRun(cv::tt_wordlist);
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "compare" && mode != "run") || argc != 3) {
        std::fprintf(stderr, "usage: %s compare <folder> | run <folder>\n", argv[0]);
        return 2;
    }
    const fs::path scratch = fs::temp_directory_path() / ("cv_index_bench_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const int rc = mode == "compare" ? Compare(argv[2], scratch) : Once(argv[2], scratch);
    fs::remove_all(scratch);
    return rc;
}
