#include "dadezidance/kwicker_memory.h"

#include <algorithm>
#include <new>

#include "platform/vcl/Format.h"
#include "platform/win/Process.h"

namespace cv {

std::function<std::optional<uint64_t>(TKwickerStep)> KwickerStepMemoryRoom;

namespace {

constexpr uint64_t kLeastKeptBack = uint64_t{16} << 20;
// The derived lists of a line and what making them holds at a time take
// about 1,100 bytes a line ("the" in the King James Bible) to 1,900 (texts
// of 8,000 words as frequent as a language's), horizons 5,5: measured in
// DadezidanceExports.TheGuardKeepsBackWhatTheRunsLinesNeed.
constexpr uint64_t kKeptBackPerLine = 2048;
// The whole lines made at a time: the four buffers of a thread, the line as
// shown and as written, twice over.
constexpr uint64_t kWholeLinesAtATime = 12;

uint64_t kept_back = kLeastKeptBack;
// The memory left as the guard first looked since BeginKwickerSteps.
std::optional<uint64_t> room_at_first_look;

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

uint64_t MemoryKeptBackAfterTheSearch(int64_t lines, int32_t line_characters) {
    const auto n = static_cast<uint64_t>(std::max<int64_t>(lines, 0));
    const auto characters = static_cast<uint64_t>(std::max(line_characters, 0));
    return kLeastKeptBack + n * kKeptBackPerLine + kWholeLinesAtATime * characters * sizeof(char16_t);
}

void SetKwickerStepsLines(int64_t lines, int32_t line_characters) {
    kept_back = MemoryKeptBackAfterTheSearch(lines, line_characters);
}

void BeginKwickerSteps() { room_at_first_look.reset(); }

void KwickerStepMemory(TKwickerStep step, uint64_t bytes) {
    const std::optional<uint64_t> room = KwickerStepMemoryRoom ? KwickerStepMemoryRoom(step) : AvailableMemoryBytes();
    if (!room) return;
    if (!room_at_first_look) room_at_first_look = room;
    // What is kept back is for all the steps, this one's `bytes` among them:
    // what those before took of the room since the first look is part of it.
    if (std::max(*room, *room_at_first_look) < kept_back || *room < kLeastKeptBack + bytes) throw std::bad_alloc();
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
