// The memory guard of the steps after a dadezidance's search: the removal of
// stop-list lines and of duplicates, the derived lists (collocates, clusters,
// patterns, plots, timeline) and the sort. A step asks the guard before it
// takes much (KwickerStepMemory); a refusal, like the system's
// std::bad_alloc, leaves that step out while the lines made stay
// (T_WholeKwickerHolder::MakeDadezidance), and the host is told in a notice
// of KwickerStepShortOfMemoryNotice's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cv {

enum class TKwickerStep : uint8_t { stop_list, duplicates, collocates, clusters, patterns, plots, timeline, sort };
constexpr int32_t kKwickerSteps = 8;

// What the guard keeps back of the memory left once the search is over (for
// the steps still to come, the notices and a save): the search kept back
// more, for these steps.
constexpr uint64_t kMemoryKeptBackAfterTheSearch = uint64_t{64} << 20;

// Throws std::bad_alloc when the step's taking `bytes` more would leave less
// than kMemoryKeptBackAfterTheSearch of the memory left
// (AvailableMemoryBytes); nothing is refused when that cannot be told.
void KwickerStepMemory(TKwickerStep step, uint64_t bytes);

// For tests: when set, the memory left as the guard of a step sees it,
// instead of AvailableMemoryBytes (empty: it cannot be told).
extern std::function<std::optional<uint64_t>(TKwickerStep)> KwickerStepMemoryRoom;

// The words of a step in its notice: "collocates", "clusters", "patterns",
// "plots", "timeline"; for the others what was not done.
std::u16string KwickerStepName(TKwickerStep step);
// The notice of a step that memory refused, with the lines kept:
//   Not enough memory to make the clusters: N lines kept, clusters not made
// (the same for collocates, patterns, plots and the timeline),
//   Not enough memory to sort the lines: N lines kept, not sorted
//   Not enough memory to remove the stop-list lines: N lines kept, not all removed
//   Not enough memory to remove the duplicate lines: N lines kept, not all removed
std::u16string KwickerStepShortOfMemoryNotice(TKwickerStep step, int32_t lines);
// The same without the lines, for the dadezidance's notes: "Not enough memory
// to make the clusters".
std::u16string KwickerStepShortOfMemoryNote(TKwickerStep step);

}  // namespace cv
