// The memory guard of the steps after a dadezidance's search: the removal of
// stop-list lines and of duplicates, the derived lists (collocates, clusters,
// patterns, plots, timeline) and the sort. Each step is judged as it starts
// on what it takes for the run's lines (KwickerStepBytes), and the lists it
// makes ask again as they grow, each time for what they take until they ask
// again (KwickerListMemory); a refusal, like the system's std::bad_alloc,
// leaves that step out while the lines made stay
// (T_WholeKwickerHolder::MakeDadezidance), and the host is told in a notice
// of KwickerStepShortOfMemoryNotice's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// What the guard keeps back of the memory left once the search is over,
// beyond what a step or a list it makes is about to take: a floor (the
// notes, the grids' headings, a save's buffers) and the buffers of the
// whole lines of at most `line_characters` characters that a step or a
// save makes one at a time.
uint64_t MemoryKeptBackAfterTheSearch(int32_t line_characters);

// The keys of a list's sort (TCVBaseDataClass::DoASort) take about this
// many bytes a row.
constexpr uint64_t kSortBytesPerRow = 128;

// What a step takes as it starts for `lines` lines, beyond what the lists
// it makes ask for themselves: the sort's keys; a removal's keys and what
// the lines it takes out hold until the list is packed.
uint64_t KwickerStepBytes(TKwickerStep step, int64_t lines);

// While it lives, `step` runs over lines of at most `line_characters`
// characters: the lists it makes ask the guard in its name.
class TKwickerStepRunning {
public:
    TKwickerStepRunning(TKwickerStep step, int32_t line_characters);
    ~TKwickerStepRunning();
    TKwickerStepRunning(const TKwickerStepRunning&) = delete;
    TKwickerStepRunning& operator=(const TKwickerStepRunning&) = delete;
};

// Throws std::bad_alloc when the step's taking `bytes` more would leave less
// than MemoryKeptBackAfterTheSearch of the memory left (AvailableMemoryBytes),
// for the whole lines of the step that runs (16 MB when none runs); nothing
// is refused when that cannot be told.
void KwickerStepMemory(TKwickerStep step, uint64_t bytes);

// A list is about to take `bytes` more: KwickerStepMemory of the step that
// runs, for 64 KB or more; nothing is refused when none runs (a list made
// for another caller).
void KwickerListMemory(uint64_t bytes);

// Room in `items` for `n` at least; when it must grow, to twice what it has
// room for at least, once KwickerListMemory finds room for it.
template <class T>
void ReserveWithinMemory(std::vector<T>& items, size_t n) {
    if (n <= items.capacity()) return;
    n = std::max(n, items.capacity() * 2);
    KwickerListMemory(n * sizeof(T));
    items.reserve(n);
}

// The heap a std::u16string of `units` units holds (none while they fit in
// the string itself), with the allocator's own share.
constexpr uint64_t HeldTextBytes(size_t units) { return units <= 7 ? 0 : (units + 1) * sizeof(char16_t) + 16; }
// The same for a std::string of the text in a code page, at most two bytes
// a unit.
constexpr uint64_t HeldBytesOf8BitText(size_t units) { return 2 * units <= 15 ? 0 : 2 * units + 1 + 16; }

// For tests: when set, the memory left as the guard of a step sees it,
// instead of AvailableMemoryBytes (empty: it cannot be told).
extern std::function<std::optional<uint64_t>(TKwickerStep)> KwickerStepMemoryRoom;
// For tests: when set, told of each look of the guard, with what it wants
// left (MemoryKeptBackAfterTheSearch and the bytes asked for).
extern std::function<void(TKwickerStep, uint64_t)> KwickerStepMemoryLook;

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
