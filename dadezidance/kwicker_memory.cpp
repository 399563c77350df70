#include "dadezidance/kwicker_memory.h"

#include <new>

#include "platform/vcl/Format.h"
#include "platform/win/Process.h"

namespace cv {

std::function<std::optional<uint64_t>(TKwickerStep)> KwickerStepMemoryRoom;

void KwickerStepMemory(TKwickerStep step, uint64_t bytes) {
    const std::optional<uint64_t> room = KwickerStepMemoryRoom ? KwickerStepMemoryRoom(step) : AvailableMemoryBytes();
    if (room && *room < kMemoryKeptBackAfterTheSearch + bytes) throw std::bad_alloc();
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

}  // namespace cv
