// Fuzz target: the text reader on arbitrary bytes. The first byte picks the
// code page, whether Unicode is required and the chunk size; the rest is the
// text. It is read whole twice with the pre-parsed cache allowed: the second
// reading, from the cache when the first wrote one, must hand over the same
// characters at the same source bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/SysUtils.h"

namespace {

using namespace cv;

struct Handed {
    std::u16string text;  // 8-bit buffers: each byte as a unit
    std::vector<int64_t> positions;
    bool operator==(const Handed&) const = default;
};

class TCollectingReader : public TBufferProcessor {
public:
    using TBufferProcessor::TBufferProcessor;
    bool ProcessAChunkOfFile(int32_t, int32_t, int32_t) override {
        const int32_t n = BufferDetails.ValidBufferCharacters;
        for (int32_t i = 0; i < n; ++i) {
            handed.text += BufferIsUnicode() ? static_cast<const char16_t*>(StartOfText)[i]
                                             : char16_t(static_cast<const uint8_t*>(StartOfText)[i]);
            handed.positions.push_back(SourceBytePosition(i));
        }
        return true;
    }
    Handed handed;
};

constexpr uint16_t kCodePages[] = {1252, 1251, 1253, 1250, 932, 936, 949, 950};
constexpr int64_t kChunkBytes[] = {64, 4096};

Handed Read(const std::filesystem::path& file, uint8_t choice, bool& ok) {
    textsett_rec32 s;
    s.language_info.win_codepage = kCodePages[choice & 7];
    s.language_info.lcid = 0x0409;
    s.language_info.hyphen_breaks_word = true;
    s.must_use_Unicode = (choice & 8) != 0;
    TOwnTextSettingsLink link(s);
    TChosenFileDetailsFullRec rec;
    rec.Path = FromPath(file.parent_path());
    rec.basics.ShortFileName = FromPath(file.filename());
    TCollectingReader reader(&link, nullptr, nullptr, nullptr, rec, lt_word_list, false, true, true);
    reader.ChunkBytes = kChunkBytes[(choice >> 4) & 1];
    ok = reader.SetupTheBuffer() && reader.ReadAndProcess(1);
    return reader.handed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    if (size == 0) return 0;
    const auto file = fuzzing::ScratchFolder() / "text.txt";
    std::error_code ec;
    std::filesystem::remove(file.string() + ".CVpreparsed", ec);
    fuzzing::WriteFileBytes(file, data + 1, size - 1);
    bool ok = false;
    const Handed first = Read(file, data[0], ok);
    if (!ok) return 0;
    bool again_ok = false;
    const Handed second = Read(file, data[0], again_ok);
    if (!again_ok) fuzzing::Finding("a text that read does not read again");
    if (!(first == second)) fuzzing::Finding("a text read again hands over other characters");
    return 0;
}
