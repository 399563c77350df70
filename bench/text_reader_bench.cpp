// The text reader (TBufferProcessor) over the King James Bible corpus made by
// bench/make_bible_corpus.sh (CV_BIBLE_DIR, default /tmp/cv_bible): reading,
// decoding, kinds and pre-processing of 25 copies in UTF-8, CP1252 and
// UTF-16 LE without tags, of the UTF-8 copy with keep tags and sections, and
// of 100 copies in UTF-8; against glibc's iconv from UTF-8 to UTF-16LE of the
// same file (read and converted in 1 MB pieces). MB/s of file bytes.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/myTagSwapLists.h"
#include "platform/vcl/SysUtils.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace {

namespace fs = std::filesystem;
using namespace cv;

// With CV_BIBLE_DIR unset, Corpus("kjv25_utf8.txt") is /tmp/cv_bible/kjv25_utf8.txt.
fs::path Corpus(const char* name) {
    const char* dir = std::getenv("CV_BIBLE_DIR");
    return (dir != nullptr ? fs::path(dir) : fs::path("/tmp/cv_bible")) / name;
}

// A reader whose chunk step only adds the chunk's valid character count and returns true. The
// timing therefore covers the reader's own reading and preparing of chunks.
class TCountingReader : public TBufferProcessor {
public:
    using TBufferProcessor::TBufferProcessor;
    bool ProcessAChunkOfFile(int32_t, int32_t, int32_t) override {
        characters += BufferDetails.ValidBufferCharacters;
        return true;
    }
    // Starts at zero in each reader, and a new reader is built every iteration.
    int64_t characters = 0;
};

void ReadWithTheReader(benchmark::State& state, const char* name, bool tagged) {
    const fs::path file = Corpus(name);
    if (!fs::exists(file)) {
        state.SkipWithError("run bench/make_bible_corpus.sh first");
        return;
    }
    ResetTokenpool();
    textsett_rec32 s;
    s.language_info.lcid = 0x0409;
    s.language_info.win_codepage = 1252;
    s.language_info.hyphen_breaks_word = true;
    // link is built from s. Both live through all iterations, as do rec and tags, which each
    // reader below is given.
    TOwnTextSettingsLink link(s);
    TChosenFileDetailsFullRec rec;
    rec.Path = FromPath(file.parent_path());
    rec.basics.ShortFileName = FromPath(file.filename());
    std::unique_ptr<TTextTagHandler> tags;
    // The two keep lines are added and saved before the handler is created, and the handler then
    // loads from the swap file, so this order has to stay.
    if (tagged) {
        TTagsToKeepList keep(0x0409, 1252);
        keep.AddFromUserLine(u"<div*> /description \"section\"");
        keep.AddFromUserLine(u"<s*>");
        keep.SavedToTempfile();
        SetTagsWanted(true);
        tags = std::make_unique<TTextTagHandler>(0x0409, 1252);
        tags->LoadFromSwapFile();
    }
    int64_t bytes = 0, characters = 0;
    for (auto _ : state) {
        // Built anew each iteration, so construction and buffer setup are inside the timing.
        TCountingReader reader(&link, nullptr, nullptr, tags.get(), rec, lt_word_list, false, false, true);
        reader.SetupTheBuffer();
        if (tagged) reader.Retaining_Section_Starts = true;
        // A failure reports an error, and this iteration's counts below are still added.
        if (!reader.ReadAndProcess(1)) state.SkipWithError("reading failed");
        // Summed over iterations to give MB/s of file bytes. characters keeps only the last count,
        // which is the same each time because the file is the same.
        bytes += reader.FileHandledInfo.Complete_File_size;
        characters = reader.characters;
    }
    state.SetBytesProcessed(bytes);
    state.counters["chars"] = static_cast<double>(characters);
}

void BM_ReaderUTF8(benchmark::State& s) { ReadWithTheReader(s, "kjv25_utf8.txt", false); }
void BM_ReaderCP1252(benchmark::State& s) { ReadWithTheReader(s, "kjv25_cp1252.txt", false); }
void BM_ReaderUTF16LE(benchmark::State& s) { ReadWithTheReader(s, "kjv25_utf16le.txt", false); }
void BM_ReaderUTF8Tagged(benchmark::State& s) { ReadWithTheReader(s, "kjv25_utf8.txt", true); }
void BM_ReaderUTF8x100(benchmark::State& s) { ReadWithTheReader(s, "kjv100_utf8.txt", false); }

void BM_IconvUTF8ToUTF16LE(benchmark::State& state) {
    const fs::path file = Corpus("kjv25_utf8.txt");
    if (!fs::exists(file)) {
        state.SkipWithError("run bench/make_bible_corpus.sh first");
        return;
    }
    // Each UTF-8 byte gives at most two bytes of UTF-16: a 1-byte character gives 2, a 3-byte one
    // gives 2 and a 4-byte one gives 4. So 2 MB of output holds the conversion of 1 MB of input.
    std::vector<char> in(size_t{1} << 20), out(size_t{2} << 20);
    int64_t bytes = 0;
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
        std::ifstream f(file, std::ios::binary);
        size_t keep = 0;
        while (f) {
            // Reads in after the keep bytes carried over from the last piece, so the buffer never
            // holds more than 1 MB.
            f.read(in.data() + keep, static_cast<std::streamsize>(in.size() - keep));
            size_t left = keep + static_cast<size_t>(f.gcount());
            // Nothing was carried over and nothing was read, so the file is done.
            if (left == 0) break;
            char* ip = in.data();
            char* op = out.data();
            size_t room = out.size();
            iconv(cd, &ip, &left, &op, &room);
            std::copy(ip, ip + left, in.data());  // a cut sequence waits for the next piece
            keep = left;
            benchmark::DoNotOptimize(out.data());
            // Counts the UTF-16 units written, kept only so that the output counts as used.
            bytes += static_cast<int64_t>(op - out.data()) / 2;
        }
        iconv_close(cd);
    }
    // Throughput is the file size times the iterations, not the number of bytes converted.
    state.SetBytesProcessed(static_cast<int64_t>(fs::file_size(file)) * state.iterations());
    benchmark::DoNotOptimize(bytes);
}

BENCHMARK(BM_IconvUTF8ToUTF16LE)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderUTF8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderCP1252)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderUTF16LE)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderUTF8Tagged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderUTF8x100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
