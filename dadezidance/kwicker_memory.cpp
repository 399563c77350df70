#include "dadezidance/kwicker_memory.h"

#include <algorithm>
#include <new>

#include "platform/vcl/Format.h"
#include "platform/win/Process.h"

namespace cv {

std::function<std::optional<uint64_t>(TKwickerStep)> KwickerStepMemoryRoom;
std::function<void(TKwickerStep, uint64_t)> KwickerStepMemoryLook;

namespace {

constexpr uint64_t kLeastKeptBack = uint64_t{16} << 20;
// The whole lines made at a time: the four buffers of a thread, the line as
// shown and as written, twice over.
constexpr uint64_t kWholeLinesAtATime = 12;

// A list taking less needs no look: it grows by doubling, so what it took
// so unasked is less than that again.
constexpr uint64_t kLeastAskedFor = uint64_t{64} << 10;

// What a line that a removal takes out holds until the list is packed: its
// mark, the undo's record of it and its place among those zapped.
constexpr uint64_t kRemovedLineBytes = 256;

// The step that runs (TKwickerStepRunning), in whose name its lists ask,
// and what the guard keeps back for it beyond what is asked for.
std::optional<TKwickerStep> running;
uint64_t kept_back = kLeastKeptBack;

// While the search runs: a share of the limit, and per line made what its
// sort and removals take at least.
constexpr uint64_t kMostKeptBackWhileSearching = uint64_t{256} << 20;
constexpr uint64_t kLimitSharedKeptBackWhileSearching = 8;
constexpr uint64_t kKeptBackPerLineWhileSearching = 256;

}  // namespace

uint64_t MemoryKeptBackWhileSearching(std::optional<uint64_t> limit, uint64_t next_lines_bytes) {
    const uint64_t share =
        limit ? std::min(*limit / kLimitSharedKeptBackWhileSearching, kMostKeptBackWhileSearching)
              : kMostKeptBackWhileSearching;
    return std::max(share, kLeastKeptBack + next_lines_bytes);
}

bool SearchHasRoomForMoreLines(int64_t lines, uint64_t next_lines_bytes) {
    const TMemoryReadings readings = CurrentMemoryReadings();
    const std::optional<uint64_t> room = MemoryRoom(readings);
    return !room || *room >= MemoryKeptBackWhileSearching(MemoryLimit(readings), next_lines_bytes) +
                                 static_cast<uint64_t>(std::max<int64_t>(lines, 0)) * kKeptBackPerLineWhileSearching;
}

uint64_t MemoryKeptBackAfterTheSearch(int32_t line_characters) {
    const auto characters = static_cast<uint64_t>(std::max(line_characters, 0));
    return kLeastKeptBack + kWholeLinesAtATime * characters * sizeof(char16_t);
}

uint64_t KwickerStepBytes(TKwickerStep step, int64_t lines) {
    const auto n = static_cast<uint64_t>(std::max<int64_t>(lines, 0));
    switch (step) {
        case TKwickerStep::stop_list:
        case TKwickerStep::duplicates: return n * (kSortBytesPerRow + kRemovedLineBytes);
        case TKwickerStep::sort: return n * kSortBytesPerRow;
        default: return 0;
    }
}

TKwickerStepRunning::TKwickerStepRunning(TKwickerStep step, int32_t line_characters) {
    running = step;
    kept_back = MemoryKeptBackAfterTheSearch(line_characters);
}

TKwickerStepRunning::~TKwickerStepRunning() {
    running.reset();
    kept_back = kLeastKeptBack;
}

void KwickerStepMemory(TKwickerStep step, uint64_t bytes) {
    if (KwickerStepMemoryLook) KwickerStepMemoryLook(step, kept_back + bytes);
    const std::optional<uint64_t> room = KwickerStepMemoryRoom ? KwickerStepMemoryRoom(step) : AvailableMemoryBytes();
    if (room && *room < kept_back + bytes) throw std::bad_alloc();
}

void KwickerListMemory(uint64_t bytes) {
    if (running && bytes >= kLeastAskedFor) KwickerStepMemory(*running, bytes);
}

std::u16string KwickerStepName(TKwickerStep step) {
    switch (step) {
        case TKwickerStep::stop_list: return u"stop-list lines";
        case TKwickerStep::duplicates: return u"duplicate lines";
        case TKwickerStep::collocates: return u"collocates";
        case TKwickerStep::clusters: return u"clusters";
        case TKwickerStep::patterns: return u"patterns";
        case TKwickerStep::plots: return u"plots";
        case TKwickerStep::timeline: return u"timeline";
        case TKwickerStep::sort: return u"lines";
    }
    return u"";
}

std::u16string KwickerStepShortOfMemoryNote(TKwickerStep step) {
    switch (step) {
        case TKwickerStep::sort: return u"Not enough memory to sort the lines";
        case TKwickerStep::stop_list:
        case TKwickerStep::duplicates: return u"Not enough memory to remove the " + KwickerStepName(step);
        default: return u"Not enough memory to make the " + KwickerStepName(step);
    }
}

std::u16string KwickerStepShortOfMemoryNotice(TKwickerStep step, int32_t lines) {
    std::u16string notice = KwickerStepShortOfMemoryNote(step) + u": " + IntToStr(lines) + u" lines kept, ";
    switch (step) {
        case TKwickerStep::sort: return notice + u"not sorted";
        case TKwickerStep::stop_list:
        case TKwickerStep::duplicates: return notice + u"not all removed";
        default: return notice + KwickerStepName(step) + u" not made";
    }
}

std::u16string WordCollocatesShortOfMemoryNotice(const std::u16string& word) {
    return u"Not enough memory to make the collocates of " + word + u": no file written for it";
}

}  // namespace cv
