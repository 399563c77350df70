// The word list's counting over a folder of texts (one King James Bible per
// file, made by bench/word_counting.sh), each figure the best of a number of
// runs, wall and CPU time:
//
//   count     counting alone: one text read and pre-processed once, outside
//             the timing (its chunks and kinds kept), then counted by
//             TWordlistTree::Processed_Buffer once per file of the folder, on
//             copies of the chunks (the tree may rewrite a chunk).
//   whole     the whole word-list run without saving: TWordlistBufferProcessor
//             per text, the counting tree, and the walk (Traverse) into the
//             word list; case-sensitive ("whole_cs") and case-insensitive
//             ("whole_ci").
//   bare      a bare loop over the same bytes: read each file, tokens of ASCII
//             letters counted in a std::unordered_map<std::string_view, int>.
//
//   word_counting_bench <folder> [--reps n] [--only count|whole_cs|whole_ci|bare|digest]
//
// "digest" prints a digest of the rows and statistics of both whole runs
// (seven corpus divisions), to check that a change to the counting keeps
// every figure.
// One line per measure: name, texts, MB, tokens, types, best wall s, best
// CPU s, MB/s on each. Then the peak resident set of the process.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/SysUtils.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/counting/WordlistBufferProcessor.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/lists/CVWordList.h"

namespace {

namespace fs = std::filesystem;
using namespace cv;

textsett_rec32 TextSettings() {
    textsett_rec32 t;
    t.numbers_included = true;
    t.max_texts = INT32_MAX;
    t.tag_treatment_computing = wltt_tags_as_prefix;
    t.language_info.lcid = 0x0409;
    t.language_info.win_codepage = 1252;
    t.language_info.hyphen_breaks_word = true;
    return t;
}

// The word-list run's holder: settings, counts and the main word list.
class TBenchHolder : public TWordCountingHolder {
public:
    explicit TBenchHolder(bool case_sensitive) {
        holder = std::make_unique<TCorvaneholder>(TextSettings(), TGetCentreOfMainFormEvent{},
                                                  TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false,
                                                  nullptr, nullptr);
        list = CreateList<TCVWordList>(holder.get(), 1, lt_word_list, false, 1252, 0x0409);
        settings = OpenWordlistSettings(case_sensitive);
        SetWordlistSettings(settings);
    }
    TCorvaneholder& CountingHolder() override { return *holder; }
    wordlist_settings_rec& CountingWordlistSettings() override { return settings; }
    wordlist_counts_rec& CountingWordlistCounts() override { return counts; }
    TCVWordList* MainWordList() override { return list.get(); }

    std::unique_ptr<TCorvaneholder> holder;
    TCVListPtr<TCVWordList> list;
    wordlist_settings_rec settings;
    wordlist_counts_rec counts;
};

TChosenFileDetailsFullRec FileRecord(const fs::path& file) {
    TChosenFileDetailsFullRec rec;
    rec.Path = FromPath(file.parent_path());
    rec.basics.ShortFileName = FromPath(file.filename());
    return rec;
}

// What the holder does before each text.
void StartText(TWordlistTree& tree, int32_t file_number) {
    tree.Clearables = TWLTree_rec{};
    tree.Clearables.file_number = file_number;
}

struct TResult {
    int64_t tokens = 0;
    int64_t types = 0;
};

// ---- counting alone ----

struct TChunkCopy {
    std::vector<uint8_t> text;  // units, and room for the terminating zero
    std::vector<uint16_t> kinds;
    int32_t characters = 0;
    bool unicode = false;
    int64_t start = 0;
    TTagsFoundArray markers;
};

// Keeps every pre-processed chunk of a text.
class TChunkKeeper : public TBufferProcessor {
public:
    TChunkKeeper(TCorvaneholder* h, const TChosenFileDetailsFullRec& rec, bool capitalise)
        : TBufferProcessor(h, nullptr, nullptr, nullptr, rec, lt_word_list, false, false, true),
          capitalise_(capitalise) {}
    bool ProcessAChunkOfFile(int32_t, int32_t, int32_t) override {
        if (capitalise_) Capitalise();
        TChunkCopy c;
        c.characters = BufferDetails.ValidBufferCharacters;
        c.unicode = BufferIsUnicode();
        const size_t unit = c.unicode ? 2 : 1;
        const auto* p = static_cast<const uint8_t*>(StartOfText);
        c.text.assign(p, p + (static_cast<size_t>(c.characters) + 1) * unit);
        const uint16_t* k = WChar_Kinds_Start();
        c.kinds.assign(k, k + c.characters + 1);
        c.start = SourceBytePosition(0);
        c.markers = BufferDetails.Arr_OfTextMarkersFound;
        chunks.push_back(std::move(c));
        return true;
    }
    std::vector<TChunkCopy> chunks;

private:
    bool capitalise_;
};

std::vector<TChunkCopy> PreProcessed(const fs::path& file, bool case_sensitive) {
    TBenchHolder h(case_sensitive);
    TChunkKeeper keeper(h.holder.get(), FileRecord(file), !case_sensitive);
    if (!keeper.SetupTheBuffer() || !keeper.ReadAndProcess(0)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return std::move(keeper.chunks);
}

TResult CountAlone(const std::vector<TChunkCopy>& chunks, int32_t copies) {
    TBenchHolder h(true);
    TWordlistTree tree(&h, TOne_text_stats_rec{}, {});
    std::vector<uint8_t> scratch;
    for (int32_t f = 0; f < copies; ++f) {
        StartText(tree, f);
        for (const TChunkCopy& c : chunks) {
            scratch.assign(c.text.begin(), c.text.end());
            tree.SetArrayOfTagsFound(c.markers);
            tree.Processed_Buffer(scratch.data(), const_cast<uint16_t*>(c.kinds.data()), c.characters,
                                  c.start, c.unicode);
        }
    }
    return {h.counts.full_token_count, tree.Count()};
}

// ---- the whole run ----

TResult WholeRun(const std::vector<fs::path>& files, bool case_sensitive, std::vector<int64_t> divisions = {},
                 uint64_t* digest = nullptr) {
    TBenchHolder h(case_sensitive);
    TWordlistTree tree(&h, TOne_text_stats_rec{}, std::move(divisions));
    int64_t bytes_done = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        StartText(tree, static_cast<int32_t>(f));
        TWordlistBufferProcessor reader(&h, f == 0, false, lt_word_list, FileRecord(files[f]), &tree, nullptr, {},
                                        bytes_done);
        if (!reader.SetupTheBuffer() || !reader.ReadAndProcess(static_cast<int32_t>(f))) {
            std::fprintf(stderr, "cannot read %s\n", files[f].c_str());
            std::exit(1);
        }
        bytes_done += reader.FileHandledInfo.Complete_File_size;
    }
    tree.Traverse();
    if (digest) {
        // FNV-1a over the rows (word, tag, frequency, texts, dispersion) and the statistics.
        uint64_t d = 0xCBF29CE484222325ull;
        auto add = [&d](const void* p, size_t n) {
            for (size_t i = 0; i < n; ++i) d = (d ^ static_cast<const uint8_t*>(p)[i]) * 0x100000001B3ull;
        };
        for (int32_t r = 0; r < h.list->Count(); ++r) {
            const TWordlistEntry* e = h.list->Entry(r);
            add(e->data.w, std::strlen(static_cast<const char*>(e->data.w)) + 1);
            add(e->data.prefix_or_tag, std::strlen(static_cast<const char*>(e->data.prefix_or_tag)) + 1);
            add(&e->data.f, sizeof e->data.f);
            add(&e->data.n_files, sizeof e->data.n_files);
            add(&e->data.dispersion, sizeof e->data.dispersion);
        }
        add(&h.counts.full_token_count, sizeof h.counts.full_token_count);
        add(&tree.fOverall_Stats.base, sizeof tree.fOverall_Stats.base);
        *digest = d;
    }
    return {h.counts.full_token_count, h.list->Count()};
}

// ---- the bare loop ----

TResult BareLoop(const std::vector<fs::path>& files) {
    std::unordered_map<std::string_view, int> counts;
    std::vector<std::unique_ptr<char[]>> keys;  // the keys' bytes
    char* next = nullptr;
    size_t left = 0;
    std::vector<char> buf;
    int64_t tokens = 0;
    auto letter = [](unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; };
    for (const fs::path& file : files) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) std::exit(1);
        buf.resize(static_cast<size_t>(fs::file_size(file)));
        const size_t n = std::fread(buf.data(), 1, buf.size(), in);
        std::fclose(in);
        const char* p = buf.data();
        const char* end = p + n;
        while (p < end) {
            while (p < end && !letter(static_cast<unsigned char>(*p))) ++p;
            const char* s = p;
            while (p < end && letter(static_cast<unsigned char>(*p))) ++p;
            if (p == s) break;
            ++tokens;
            const std::string_view w(s, static_cast<size_t>(p - s));
            const auto it = counts.find(w);
            if (it != counts.end()) {
                ++it->second;
                continue;
            }
            if (w.size() > left) {
                left = std::max<size_t>(size_t{1} << 16, w.size());
                keys.push_back(std::make_unique<char[]>(left));
                next = keys.back().get();
            }
            std::memcpy(next, w.data(), w.size());
            counts.emplace(std::string_view(next, w.size()), 1);
            next += w.size();
            left -= w.size();
        }
    }
    return {tokens, static_cast<int64_t>(counts.size())};
}

// ---- timing ----

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Measure(const char* name, int reps, int64_t texts, double mb, const std::function<TResult()>& run) {
    double wall = 1e300, cpu = 1e300;
    TResult r;
    for (int i = 0; i < reps; ++i) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        r = run();
        cpu = std::min(cpu, CpuSeconds() - c0);
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    std::printf("%-9s %6lld %9.1f %11lld %8lld %8.3f %8.3f %8.1f %8.1f\n", name, static_cast<long long>(texts), mb,
                static_cast<long long>(r.tokens), static_cast<long long>(r.types), wall, cpu, mb / wall, mb / cpu);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--reps n] [--only count|whole_cs|whole_ci|bare|digest]\n", argv[0]);
        return 2;
    }
    int reps = 3;
    std::string only;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no texts in %s\n", argv[1]);
        return 1;
    }
    int64_t bytes = 0;
    for (const fs::path& f : files) bytes += static_cast<int64_t>(fs::file_size(f));
    const double mb = static_cast<double>(bytes) / 1e6;
    const auto texts = static_cast<int64_t>(files.size());
    ResetTokenpool();
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (only == "digest") {
        // The rows and statistics of both whole runs, seven divisions: to compare builds.
        std::vector<int64_t> divisions;
        for (int i = 1; i <= 7; ++i) divisions.push_back(bytes * i / 7);
        for (const bool cs : {true, false}) {
            uint64_t d = 0;
            WholeRun(files, cs, divisions, &d);
            std::printf("%s %016llx\n", cs ? "whole_cs" : "whole_ci", static_cast<unsigned long long>(d));
        }
        return 0;
    }

    std::printf("%-9s %6s %9s %11s %8s %8s %8s %8s %8s\n", "measure", "texts", "MB", "tokens", "types", "wall_s",
                "cpu_s", "MB/s", "MB/s_cpu");
    if (wanted("count")) {
        const std::vector<TChunkCopy> chunks = PreProcessed(files[0], true);
        // Every file holds the same text: the MB counted are the first one's times the files.
        const double counted = static_cast<double>(fs::file_size(files[0])) * static_cast<double>(texts) / 1e6;
        Measure("count", reps, texts, counted,
                [&] { return CountAlone(chunks, static_cast<int32_t>(texts)); });
    }
    if (wanted("whole_cs")) Measure("whole_cs", reps, texts, mb, [&] { return WholeRun(files, true); });
    if (wanted("whole_ci")) Measure("whole_ci", reps, texts, mb, [&] { return WholeRun(files, false); });
    if (wanted("bare")) Measure("bare", reps, texts, mb, [&] { return BareLoop(files); });
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak_rss_mb %.1f\n", static_cast<double>(u.ru_maxrss) / 1024.0);
    return 0;
}
