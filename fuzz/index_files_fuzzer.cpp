// Fuzz target: the word-list index readers on arbitrary ".tokens" and
// ".types" files. An input is a little-endian u32 n, then n bytes of the
// token file (fewer when the input is shorter) and the rest as the type file;
// no statistics file, so the statistics an old index keeps after the settings
// block are read too. Opening must answer or raise the library's error, and
// the queries on what opened must neither crash, overrun nor hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/results_file_fuzzing.h"
#include "platform/vcl/SysUtils.h"
#include "wordlists/index/IndexHandler.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("cv_index_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

void WriteFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cv::fuzzing::StartOnce(cv::tt_wordlist);
    uint32_t n = 0;
    if (size < sizeof n) return 0;
    std::memcpy(&n, data, sizeof n);
    data += sizeof n;
    size -= sizeof n;
    const size_t tokens = std::min<size_t>(n, size);
    WriteFile(Folder() / "f.tokens", data, tokens);
    WriteFile(Folder() / "f.types", data + tokens, size - tokens);
    cv::TIndexHandler index(nullptr, cv::ifom_read_only, cv::FromPath(Folder() / "f.tokens"), nullptr);
    try {
        if (!index.LoadedForQueries()) return 0;
    } catch (const cv::Exception&) {
        return 0;
    }
    index.BuildWordsInNumberOrder();
    std::u16string phrase;
    for (int32_t t = 0; t < 3; ++t) {
        const std::u16string word = index.WordOfTypeNumber(t);
        (void)index.ListOfAllContextsToAWord(word);
        (void)index.AllContextsOf(word);
        phrase += word + u" ";
    }
    (void)index.AllContextsOf(phrase);
    (void)index.TypeRecArrayToString({0, 1, cv::kNoIndexType, 2});
    (void)index.ExportData(cv::FromPath(Folder() / "f.txt"), true, index.WordOfTypeNumber(0));
    return 0;
}
