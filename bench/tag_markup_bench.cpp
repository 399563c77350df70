// Tag markup on a 100 MB tagged text (word_TAG tokens, <p> and <s>
// elements, notes to exclude, entities), handled in 2 MB chunks as the text
// readers do: exclude tags, keep tags, entities, ignore-tag marking.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"

namespace {

namespace fs = std::filesystem;
// 100 MiB of text in 2 MiB chunks makes 50 chunk passes per iteration.
constexpr size_t kTextBytes = 100u << 20;
constexpr int32_t kChunk = 2 << 20;

// Joins every regular file in the licence directory; a missing directory only sets ec and leaves
// the result empty, and then one stock sentence is used instead.
std::string Prose() {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/common-licenses", ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    if (all.empty()) all = "The quick brown fox jumps over the lazy dog. ";
    return all;
}

std::string TaggedText() {
    static const char* tags[] = {"_NN", "_DT", "_VB", "_JJ", "_IN", "_NNS", "_RB"};
    const std::string prose = Prose();
    std::string out;
    // The extra room covers the last token and markup, which may run past kTextBytes.
    out.reserve(kTextBytes + 4096);
    size_t word = 0, at = 0;
    out += "<p><s>";
    while (out.size() < kTextBytes) {
        if (at >= prose.size()) at = 0;
        while (at < prose.size() && (prose[at] == ' ' || prose[at] == '\n')) ++at;
        size_t end = at;
        while (end < prose.size() && prose[end] != ' ' && prose[end] != '\n') ++end;
        // Reached only when the scan hit the end of the prose; the next round resets at to 0, so
        // the prose repeats.
        if (end == at) continue;
        out.append(prose, at, end - at);
        // Tags cycle by word count: word 0 gets "_NN", word 8 gets "_DT".
        out += tags[word % 7];
        out += ' ';
        at = end;
        ++word;
        // Markup is added by word count, e.g. word 600 gets both a paragraph break and an entity,
        // but no sentence break (600 % 18 is 6).
        if (word % 18 == 0) out += "</s> <s>";
        if (word % 120 == 0) out += "</s></p>\n<p><s>";
        if (word % 500 == 0) out += "<note>an editorial note &amp; more</note> ";
        if (word % 300 == 0) out += "&lt;x&gt; ";
    }
    return out;
}

void SaveLists() {
    const fs::path dir = fs::temp_directory_path() / "tag_markup_bench";
    fs::create_directories(dir);
    // The lists are saved as temp files under this directory and read back by the handler's Load
    // calls, so SaveLists must run before them.
    cv::my_temp_path = cv::FromPath(dir) + u"/";
    cv::TTagsToKeepList keep(0x0409, 1252);
    for (const char16_t* t : {u"<s>", u"</s>", u"<p>", u"</p>", u"_NN", u"_DT", u"_VB", u"_JJ",
                              u"_IN", u"_NNS", u"_RB"})
        keep.AddFromUserLine(t);
    keep.SavedToTempfile();
    cv::TTagsToDeleteList exclude(0x0409, 1252);
    exclude.AddFromUserLine(u"<note>*</note>");
    exclude.SavedToTempfile();
    cv::TTagsToTranslateList entities(0x0409, 1252);
    for (const char16_t* t : {u"&amp; &", u"&lt; <", u"&gt; >"}) entities.AddFromUserLine(t);
    entities.SavedToTempfile();
}

void BM_TagMarkup8Bit(benchmark::State& state) {
    static const std::string text = TaggedText();
    SaveLists();
    cv::TTextTagHandler h(0x0409, 1252);
    cv::TTagsToTranslateList entities(0x0409, 1252);
    h.LoadFromSwapFile();
    h.LoadExcludeTagListFromSwapFile();
    h.LoadTranslationTagsFromSwapFile(entities);
    std::vector<uint8_t> buffer(kChunk);
    std::vector<uint16_t> kinds(kChunk + 2);
    for (auto _ : state) {
        for (size_t from = 0; from < text.size(); from += kChunk) {
            const auto n = static_cast<int32_t>(std::min<size_t>(kChunk, text.size() - from));
            std::memcpy(buffer.data(), text.data() + from, static_cast<size_t>(n));
            // Buffer and kinds are refilled for every chunk so each call sequence starts from the
            // same input, whatever earlier calls wrote into them.
            std::fill(kinds.begin(), kinds.begin() + n, uint16_t{0x302});
            // Per chunk: exclude tags, keep tags, entities, then marking of remaining tags.
            h.CheckBufferForTagFileMarkup(cv::ttho_exclude, false, buffer.data(), kinds.data(),
                                          200, 0, n);
            h.CheckBufferForTagFileMarkup(cv::ttho_keep, false, buffer.data(), kinds.data(), 200,
                                          0, n);
            h.CheckBufferForTranslationTags(buffer.data(), kinds.data(), n);
            h.MarkUnwantedTags(uint8_t('<'), uint8_t('>'), buffer.data(), kinds.data(), n, 200);
            benchmark::DoNotOptimize(kinds.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
// Fixed at three iterations, as each one covers the whole 100 MiB text.
BENCHMARK(BM_TagMarkup8Bit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
