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

// What the search keeps back of the memory left while it makes lines, for
// the lines until its next look at the memory (next_lines_bytes at most),
// the chunk's text, the sort and the steps after it: an eighth of the least
// limit the process has (MemoryLimit: a small container runs what fits in
// it), at most 256 MB and at least 16 MB and the lines until the next look;
// 256 MB when no limit can be told.
uint64_t MemoryKeptBackWhileSearching(std::optional<uint64_t> limit, uint64_t next_lines_bytes);

// Whether the search has room for more lines with `lines` made: the memory
// left (CurrentMemoryReadings) is at least MemoryKeptBackWhileSearching and
// 256 bytes a line made; true when it cannot be told.
bool SearchHasRoomForMoreLines(int64_t lines, uint64_t next_lines_bytes);

// What the guard keeps back of the memory left once the search is over, for
// the steps still to come, the notices and a save, with `lines` lines of at
// most `line_characters` characters: a floor (the notes, the grids' headings,
// a save's buffers), per line what the derived lists and the removals make
// and hold, and the buffers of the whole lines that a step or a save makes
// one at a time.
uint64_t MemoryKeptBackAfterTheSearch(int64_t lines, int32_t line_characters);

// The lines the guard keeps memory back for from now on (the holder's, as a
// step begins); none at first.
void SetKwickerStepsLines(int64_t lines, int32_t line_characters);

// The steps of a run begin: the guard's next look is its first.
void BeginKwickerSteps();

// Throws std::bad_alloc when the memory left (AvailableMemoryBytes) as the
// guard first looked since BeginKwickerSteps was less than
// MemoryKeptBackAfterTheSearch for the lines SetKwickerStepsLines named
// (what the steps take, `bytes` among it, comes out of that: the memory
// left now counts when it is more), or when the step's taking `bytes` more
// would leave less than 16 MB of the memory left now; nothing is refused
// when that cannot be told.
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
// The notice of a word of a whole word list whose collocates memory left
// out:
//   Not enough memory to make the collocates of WORD: no file written for it
std::u16string WordCollocatesShortOfMemoryNotice(const std::u16string& word);

}  // namespace cv
