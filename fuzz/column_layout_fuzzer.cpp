// Fuzz target: a result list's column layout (its heading stream) on
// arbitrary bytes. The first byte picks the list type; the rest is the
// stream. What reads is saved, read and saved again: both saves must be the
// same bytes. Damaged data may raise; it must not crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/heading_stream_fuzzing.h"

using namespace cv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartOnce(tt_wordlist);
    if (size == 0) return 0;
    const auto type = static_cast<list_type>(data[0] % kListTypeCount);
    TGridHeaderList first_list(type);
    if (!fuzzing::ReadHeadings(first_list, data + 1, size - 1)) return 0;
    const fuzzing::Bytes first = fuzzing::SaveHeadings(first_list);
    TGridHeaderList again(type);
    if (!fuzzing::ReadHeadings(again, first.data(), first.size()))
        fuzzing::Finding("a saved column layout does not read again");
    fuzzing::SameOrFinding(first, fuzzing::SaveHeadings(again), "a saved column layout read again saves other bytes");
    return 0;
}
