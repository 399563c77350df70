// The whole word-list run (T_WholeWordlistHolder::MakeWordlist) over folders
// of texts, beside a bare loop that tokenises the same bytes and counts the
// words in a hash table, and the holder's results file against TFileStream
// moving the same number of bytes.
//
//   wordlist_holder_bench compare <folder A> <folder B>
//       In one process, best of three each: the bare loop over A, the run
//       over A, the run over B (meant: the same bytes as many more texts);
//       then SaveToFile and ReadWholeFromFile of A's and B's lists against
//       TFileStream writing and reading as many bytes in 64 KB blocks.
//   wordlist_holder_bench run <folder>
//       One run in a fresh process: seconds, tokens, types, peak memory.
//   wordlist_holder_bench loop <folder>
//       The bare loop alone, once.
//   wordlist_holder_bench lst <folder> <n>
//       One run, then n saves and n loads of its list (for a profiler).
// Every file of a folder is a text, in name order. bench/wordlist_holder.sh
// makes the folders from the texts of bench/make_bible_corpus.sh and times
// wc -w beside them.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "bench/bench_corpus.h"
#include "bench/bench_measure.h"
#include "bench/wordlist_holder_runs.h"
#include "wordlists/holder/WordlistHolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchcorpus::NewWordlistHolder;
using benchcorpus::WordlistRun;
using benchmeasure::Best;
using benchmeasure::BytesOf;
using benchmeasure::FilesOf;
using benchmeasure::PeakKb;
using benchmeasure::Timed;
using benchmeasure::Timing;

// ---- the bare loop ----

// Words are runs of ASCII letters and digits, bytes from 0x80 up (UTF-8
// sequences) and apostrophes within them; ASCII letters are upper-cased. Each
// word is counted in an open-addressed table keyed by FNV-1a hash, the words
// kept in one arena.
class BareCounter {
public:
    BareCounter() { Reset(); }

    void Reset() {
        slots_.assign(1 << 16, Slot{});
        arena_.clear();
        used_ = 0;
        tokens_ = 0;
    }

    void CountFile(const fs::path& file) {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (f == nullptr) return;
        constexpr size_t kChunk = 2 << 20;
        buf_.resize(kChunk);
        size_t carry = 0;  // bytes of a word cut at the chunk's end
        for (;;) {
            const size_t got = std::fread(buf_.data() + carry, 1, kChunk - carry, f);
            const size_t have = carry + got;
            if (got == 0) {
                Scan(buf_.data(), have, true);
                break;
            }
            const size_t done = Scan(buf_.data(), have, false);
            carry = have - done;
            std::memmove(buf_.data(), buf_.data() + done, carry);
        }
        std::fclose(f);
    }

    int64_t Tokens() const { return tokens_; }
    int64_t Types() const { return used_; }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t offset = 0, length = 0;
        int64_t count = 0;  // 0: empty
    };

    static bool InWord(unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 || c == '\'';
    }

    // Counts the words of p[0, n); answers the bytes consumed (all at the
    // end, else up to the start of the last word, which may go on).
    size_t Scan(const unsigned char* p, size_t n, bool at_end) {
        size_t i = 0;
        for (;;) {
            while (i < n && !InWord(p[i])) ++i;
            const size_t start = i;
            while (i < n && InWord(p[i])) ++i;
            if (i == n && !at_end) return start;
            if (start == i) return n;
            size_t a = start, b = i;
            while (a < b && p[a] == '\'') ++a;
            while (b > a && p[b - 1] == '\'') --b;
            if (a < b) Add(p + a, b - a);
        }
    }

    void Add(const unsigned char* w, size_t n) {
        char up[256];
        n = std::min(n, sizeof up);
        uint64_t h = 1469598103934665603ull;
        for (size_t k = 0; k < n; ++k) {
            const unsigned char c = w[k];
            up[k] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            h = (h ^ static_cast<unsigned char>(up[k])) * 1099511628211ull;
        }
        ++tokens_;
        size_t mask = slots_.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            Slot& slot = slots_[s];
            if (slot.count == 0) {
                slot = {h, static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(n), 1};
                arena_.append(up, n);
                if (static_cast<size_t>(++used_) * 2 > slots_.size()) Grow();
                return;
            }
            if (slot.hash == h && slot.length == n && std::memcmp(arena_.data() + slot.offset, up, n) == 0) {
                ++slot.count;
                return;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& o : old) {
            if (o.count == 0) continue;
            size_t s = o.hash & mask;
            while (slots_[s].count != 0) s = (s + 1) & mask;
            slots_[s] = o;
        }
    }

    std::vector<Slot> slots_;
    std::string arena_;
    std::vector<unsigned char> buf_;
    int64_t used_ = 0, tokens_ = 0;
};

// ---- the holder's run ----

void SetUpSettings() { benchcorpus::SetUpEnglishRun(cv::tt_wordlist); }

std::unique_ptr<cv::TSharedChosenFilesClass> Chosen(const std::vector<fs::path>& files) {
    return benchcorpus::ChosenTexts(files, cv::tt_wordlist);
}

// ---- the results file ----

// Writes `size` bytes in 64 KB blocks through TFileStream.
void StreamWrite(const std::u16string& name, int64_t size) {
    std::vector<char> block(65536, 'x');
    cv::TFileStream stream(name, cv::fmCreate);
    for (int64_t done = 0; done < size;) {
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), size - done);
        stream.WriteBuffer(block.data(), n);
        done += n;
    }
}

void StreamRead(const std::u16string& name, int64_t size) {
    std::vector<char> block(65536);
    cv::TFileStream stream(name, cv::fmOpenRead);
    for (int64_t done = 0; done < size;) {
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), size - done);
        stream.ReadBuffer(block.data(), n);
        done += n;
    }
}

void Ratio(const char* what, const Timing& ours, const Timing& theirs, const char* against) {
    std::printf("%-20s wall %8.3f ms cpu %8.3f ms   %s: wall %7.3f ms cpu %7.3f ms   ratio wall %.3fx cpu %.3fx\n",
                what, ours.wall * 1e3, ours.cpu * 1e3, against, theirs.wall * 1e3, theirs.cpu * 1e3,
                theirs.wall / ours.wall, theirs.cpu / ours.cpu);
}

void SaveAndLoad(const char* label, cv::T_WholeWordlistHolder& h, const fs::path& where) {
    const std::u16string lst = cv::UTF8ToString((where / "bench.lst").string());
    const std::u16string raw = cv::UTF8ToString((where / "bench.raw").string());
    constexpr int kRuns = 10;
    bool ok = true;
    const Timing save = Best(kRuns, [&] { ok = h.SaveToFile(lst, 0, 0, 0) && ok; });
    const int64_t size = static_cast<int64_t>(fs::file_size(where / "bench.lst"));
    // Fresh holders made and freed outside the timing.
    std::vector<std::unique_ptr<cv::T_WholeWordlistHolder>> fresh(kRuns);
    for (auto& f : fresh) f = NewWordlistHolder();
    size_t next = 0;
    const Timing load = Best(kRuns, [&] { ok = fresh[next++]->ReadWholeFromFile(lst, cv::tt_wordlist) && ok; });
    const int32_t rows = fresh[0]->fWLWords->Count();
    fresh.clear();
    const Timing write = Best(kRuns, [&] { StreamWrite(raw, size); });
    const Timing read = Best(kRuns, [&] { StreamRead(raw, size); });
    std::printf("%s: .lst %lld bytes, %d rows read back, %d statistics rows%s\n", label,
                static_cast<long long>(size), rows, h.fStats->Count(), ok ? "" : "  (A SAVE OR LOAD FAILED)");
    Ratio("  SaveToFile", save, write, "TFileStream write");
    Ratio("  ReadWholeFromFile", load, read, "TFileStream read");
    fs::remove(where / "bench.lst");
    fs::remove(where / "bench.raw");
}

void Describe(const char* label, const std::vector<fs::path>& files, const Timing& t, int64_t tokens,
              int64_t types) {
    const double mb = static_cast<double>(BytesOf(files)) / 1e6;
    std::printf("%-34s %6zu texts %8.1f MB  wall %7.3f s (%6.1f MB/s)  cpu %7.3f s  tokens %lld types %lld\n", label,
                files.size(), mb, t.wall, mb / t.wall, t.cpu, static_cast<long long>(tokens),
                static_cast<long long>(types));
}

int Compare(const std::string& a, const std::string& b) {
    const auto files_a = FilesOf(a), files_b = FilesOf(b);
    auto chosen_a = Chosen(files_a);
    auto chosen_b = Chosen(files_b);
    BareCounter bare;
    const Timing loop = Best(3, [&] {
        bare.Reset();
        for (const auto& f : files_a) bare.CountFile(f);
    });
    std::unique_ptr<cv::T_WholeWordlistHolder> ha, hb;
    const Timing run_a = Best(3, [&] { ha = WordlistRun(*chosen_a); });
    const Timing run_b = Best(3, [&] { hb = WordlistRun(*chosen_b); });
    Describe("bare tokenise-and-hash loop", files_a, loop, bare.Tokens(), bare.Types());
    Describe("MakeWordlist", files_a, run_a, ha->WordlistCounts.full_token_count, ha->fWLWords->Count());
    Describe("MakeWordlist", files_b, run_b, hb->WordlistCounts.full_token_count, hb->fWLWords->Count());
    std::printf("run / loop speed: wall %.2fx cpu %.2fx (target >= 0.75x)\n", loop.wall / run_a.wall,
                loop.cpu / run_a.cpu);
    std::printf("%zu texts / %zu texts time: wall %.2fx cpu %.2fx (target <= 1.2x)\n", files_b.size(), files_a.size(),
                run_b.wall / run_a.wall, run_b.cpu / run_a.cpu);
    std::printf("RUN_SECONDS wall %.4f cpu %.4f\n", run_a.wall, run_a.cpu);
    const fs::path tmp = fs::temp_directory_path();
    SaveAndLoad("list of folder A", *ha, tmp);
    SaveAndLoad("list of folder B", *hb, tmp);
    std::printf("peak memory %ld KB\n", PeakKb());
    return 0;
}

int Once(const std::string& folder) {
    const auto files = FilesOf(folder);
    auto chosen = Chosen(files);
    std::unique_ptr<cv::T_WholeWordlistHolder> h;
    const Timing t = Timed([&] { h = WordlistRun(*chosen); });
    Describe("MakeWordlist", files, t, h->WordlistCounts.full_token_count, h->fWLWords->Count());
    std::printf("RUN_SECONDS wall %.4f cpu %.4f\npeak memory %ld KB\n", t.wall, t.cpu, PeakKb());
    return 0;
}

// For profiling the results file: one run, then `times` saves and loads.
int SaveLoadRepeatedly(const std::string& folder, int times) {
    auto chosen = Chosen(FilesOf(folder));
    auto h = WordlistRun(*chosen);
    const fs::path where = fs::temp_directory_path() / "bench.lst";
    const std::u16string lst = cv::UTF8ToString(where.string());
    bool ok = true;
    const Timing save = Timed([&] {
        for (int i = 0; i < times; ++i) ok = h->SaveToFile(lst, 0, 0, 0) && ok;
    });
    std::vector<std::unique_ptr<cv::T_WholeWordlistHolder>> fresh(static_cast<size_t>(std::max(times, 0)));
    for (auto& f : fresh) f = NewWordlistHolder();
    const Timing load = Timed([&] {
        for (auto& f : fresh) ok = f->ReadWholeFromFile(lst, cv::tt_wordlist) && ok;
    });
    std::printf("%d saves %.3f s, %d loads %.3f s (cpu)%s\n", times, save.cpu, times, load.cpu, ok ? "" : ", FAILED");
    fs::remove(where);
    return ok ? 0 : 1;
}

int Loop(const std::string& folder) {
    const auto files = FilesOf(folder);
    BareCounter bare;
    const Timing t = Timed([&] {
        for (const auto& f : files) bare.CountFile(f);
    });
    Describe("bare tokenise-and-hash loop", files, t, bare.Tokens(), bare.Types());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetUpSettings();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "compare" && argc == 4) return Compare(argv[2], argv[3]);
    if (mode == "run" && argc == 3) return Once(argv[2]);
    if (mode == "loop" && argc == 3) return Loop(argv[2]);
    if (mode == "lst" && argc == 4) return SaveLoadRepeatedly(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s compare <folder A> <folder B> | run <folder> | loop <folder>\n", argv[0]);
    return 2;
}
