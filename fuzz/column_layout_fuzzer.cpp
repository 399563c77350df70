// Fuzz target: a result list's column layout (its heading stream) on
// arbitrary bytes. The first byte picks the list type; the rest is the
// stream. What reads is saved, read and saved again: both saves must be the
// same bytes. Damaged data may raise; it must not crash.
#include <cstddef>
#include <cstdint>

#include "corpus/results/GridHeadingsU.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/Classes.h"

namespace {

using namespace cv;

bool Read(TGridHeaderList& list, const uint8_t* data, size_t size) {
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, soBeginning);
    try {
        return list.ReadFromStream(stream);
    } catch (...) {
        return false;
    }
}

fuzzing::Bytes Save(TGridHeaderList& list) {
    TMemoryStream stream;
    try {
        if (!list.SaveToStream(stream)) fuzzing::Finding("a column layout that read does not save");
    } catch (...) {
        fuzzing::Finding("a column layout that read does not save");
    }
    fuzzing::Bytes bytes(static_cast<size_t>(stream.Size()));
    stream.Seek(0, soBeginning);
    if (!bytes.empty()) (void)stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    if (size == 0) return 0;
    const auto type = static_cast<list_type>(data[0] % kListTypeCount);
    TGridHeaderList first_list(type);
    if (!Read(first_list, data + 1, size - 1)) return 0;
    const fuzzing::Bytes first = Save(first_list);
    TGridHeaderList again(type);
    if (!Read(again, first.data(), first.size())) fuzzing::Finding("a saved column layout does not read again");
    fuzzing::SameOrFinding(first, Save(again), "a saved column layout read again saves other bytes");
    return 0;
}
