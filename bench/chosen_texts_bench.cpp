// The chosen-texts list over generated folders of small texts (100 per
// subfolder, 8-bit, UTF-8 and UTF-16 in turn): adding a folder tree by mask
// and classifying the texts; adding the same tree a second time (the
// duplicate check); adding the texts one by one as the tools' API does
// (each add looks for the text first), with the ratio of 200,000 to 100,000
// texts; a two-level sort; and the stream written and read back. Counts from
// 500 to 100,000 texts: every step should grow linearly (n log n for the sort).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPerFolder = 100;

// A folder tree of n texts, made once per count and removed at exit.
class GeneratedTree {
public:
    ~GeneratedTree() {
        std::error_code ec;
        for (const auto& [n, dir] : dirs_) fs::remove_all(dir, ec);
    }

    const fs::path& Of(int n) {
        auto it = dirs_.find(n);
        if (it != dirs_.end()) return it->second;
        const fs::path dir = fs::temp_directory_path() / ("chosen_bench_" + std::to_string(n) + "_" +
                                                          std::to_string(::getpid()));
        fs::remove_all(dir);
        for (int i = 0; i < n; ++i) {
            const fs::path sub = dir / ("folder" + std::to_string(i / kPerFolder));
            if (i % kPerFolder == 0) fs::create_directories(sub);
            std::ofstream out(sub / ("text" + std::to_string(i) + ".txt"), std::ios::binary);
            switch (i % 3) {
                case 0: out << "A plain text number " << i << " with caf\xE9.\r\n"; break;
                case 1: out << "A UTF-8 text number " << i << " with caf\xC3\xA9.\r\n"; break;
                default: {
                    const std::u16string t = u"A UTF-16 text number " + cv::AsciiToString(std::to_string(i));
                    out.write("\xFF\xFE", 2);
                    out.write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(t.size() * 2));
                }
            }
        }
        return dirs_.emplace(n, dir).first->second;
    }

private:
    std::map<int, fs::path> dirs_;
};

GeneratedTree trees;

void BM_AddFolderTreeAndClassify(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::u16string root = cv::FromPath(trees.Of(n));
    for (auto _ : state) {
        cv::TSharedChosenFilesClass list(false, nullptr, cv::tt_wordlist);
        list.AddedFolderContents(root, u"*.txt", true, false);
        bool mixed = false, utf8 = false;
        list.CheckForUnicode(true, mixed, utf8);
        if (list.FileCount() != n) state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddFolderTreeAndClassify)->Arg(500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddSameTreeTwice(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::u16string root = cv::FromPath(trees.Of(n));
    for (auto _ : state) {
        cv::TSharedChosenFilesClass list(false, nullptr, cv::tt_wordlist);
        list.AddedFolderContents(root, u"*.txt", true, false);
        list.AddedFolderContents(root, u"*.txt", true, false);
        if (list.FileCount() != n) state.SkipWithError("duplicates left");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddSameTreeTwice)->Arg(500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

cv::TChosenFile_BaseRec RecordOf(int i) {
    cv::TChosenFile_BaseRec r;
    r.FolderData = -1;
    r.Size = 1000 + i % 977;
    r.Words = i % 313;
    r.TextualDateAndTime = 2450000.0 + i % 4001;
    r.ShortFileName = u"text" + cv::AsciiToString(std::to_string(i)) + u".txt";
    return r;
}

std::u16string FolderOf(int i) { return u"/corpus/folder" + cv::AsciiToString(std::to_string(i / kPerFolder)); }

// n texts added to a fresh list, then every tenth again (refused); the list's count.
int32_t AddedOneByOne(int n) {
    cv::TSharedChosenFilesClass list(false, nullptr, cv::tt_wordlist);
    for (int i = 0; i < n; ++i) list.AddIfNotInAlready(RecordOf(i), FolderOf(i));
    for (int i = 0; i < n; i += 10) list.AddIfNotInAlready(RecordOf(i), FolderOf(i));
    return list.FileCount();
}

void BM_AddOneByOneIfNotInAlready(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (AddedOneByOne(n) != n) state.SkipWithError("wrong count");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddOneByOneIfNotInAlready)->Arg(500)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// 100,000 and then 200,000 texts one by one in each iteration, timed apart:
// the counter ratio_200k_100k is the second time over the first (2 when
// adding is linear; the target is at most 2.2).
void BM_AddOneByOneTwiceAsMany(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    clock::duration t100k{}, t200k{};
    for (auto _ : state) {
        const auto start = clock::now();
        if (AddedOneByOne(100000) != 100000) state.SkipWithError("wrong count");
        const auto middle = clock::now();
        if (AddedOneByOne(200000) != 200000) state.SkipWithError("wrong count");
        t100k += middle - start;
        t200k += clock::now() - middle;
    }
    state.counters["ratio_200k_100k"] =
        std::chrono::duration<double>(t200k).count() / std::chrono::duration<double>(t100k).count();
}
BENCHMARK(BM_AddOneByOneTwiceAsMany)->Unit(benchmark::kMillisecond);

void BM_SortAndStream(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    cv::TSharedChosenFilesClass list(false, nullptr, cv::tt_wordlist);
    for (int i = 0; i < n; ++i) list.AddedAFile(RecordOf(i), FolderOf(i));
    for (auto _ : state) {
        list.SetSortTo({cv::chosen_palavras, cv::chosen_nome_arquivo, cv::chosen_caminho});
        list.DoASort(true);
        list.SetSortTo({cv::chosen_data_textual, cv::chosen_tamanho, cv::chosen_caminho});
        list.DoASort(false);
        cv::TMemoryStream m;
        list.SaveToStream(m);
        m.SetPosition(0);
        cv::TSharedChosenFilesClass back(false, nullptr, cv::tt_wordlist);
        if (!back.ReadFromStream(m) || back.FileCount() != n) state.SkipWithError("stream failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortAndStream)->Arg(500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
