// The collocate counter (TCollocateTree): counts each collocate of the lines
// per span position and reads the counts out into a collocate list.
//
// Records are found through a hash table keyed by (word, search-word number,
// node string), or by the word alone when search words are merged (then the
// first line that meets a word fixes its search-word number, node string and
// ignore_freq). The read-out emits them in the order of an ordinal tree: the
// word by code unit in the list's mode (bytes for an 8-bit list), then,
// unmerged, the search-word number and the node string (Compare2Strings).
// No seed records are planted and there is no depth limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/collocate_records.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

class TCollocateList;
class TStringList;
class T_WholeKwickerHolder;

class TCollocateTree {
public:
    // Settings from the holder: the span (CollocSpan of colloc_horizons),
    // merging (merge_sws_for_collocs or the holder's lemma list), the three
    // minima, the list's mode and code page.
    explicit TCollocateTree(T_WholeKwickerHolder& holder);
    // The settings given directly (tests, and callers without a holder).
    TCollocateTree(const Tdouble_colloc_span_type& spans, bool merge, int32_t min_length, int32_t min_frequency,
                   int32_t min_texts, bool unicode, int32_t code_page);
    ~TCollocateTree();
    TCollocateTree(const TCollocateTree&) = delete;
    TCollocateTree& operator=(const TCollocateTree&) = delete;

    // ---- fields ----
    int32_t fMinimum_length = 0;
    int32_t fminimum_frequency = 0;
    int32_t fminimum_colloc_texts = 0;
    int32_t temp_textnum = 0;  // the text number of the line being counted
    int32_t temp_counter = 0;  // the frequency index of the word being counted
    // The distinct node strings kept by the read-out, in the order met.
    std::vector<std::u16string> sws_found;
    bool merge_sws_for_collocs = false;
    bool using_Unicode = false;
    int32_t code_page = 0;  // of an 8-bit list
    Tdouble_colloc_span_type colloc_spans{};
    // When set, the read-out drops words this answers true for (the stop list).
    bool (*is_stop_word)(const std::u16string& word) = nullptr;

    // The span width: rightmost - leftmost + 1 (at least 1).
    int32_t SpanWidth() const { return fWidth; }
    // The number of distinct records counted.
    int32_t Count() const { return static_cast<int32_t>(fRecs.size()); }

    // Counts one word of the current line at position p (leftmost ..
    // rightmost): the record of (word, s_w_number, node) gains 1 at p and the
    // line's text number (temp_textnum). ignore_freq marks a lemma form at
    // the centre (its s_w_number is then -99 whatever is given); merged trees
    // count -2 for every other word. A position outside the span is ignored.
    void Add_One(std::u16string_view word, int32_t p, int32_t s_w_number, std::u16string_view node, bool lemmatised,
                 bool ignore_freq);
    // The same in two steps: the line's search-word number and node string
    // once, then each word of the line.
    void SetLine(int32_t s_w_number, std::u16string_view node);
    void Add_One(std::u16string_view word, int32_t p, bool lemmatised, bool ignore_freq);

    // The records in the tree's order (the counting is left empty).
    std::vector<TCollocTreeRec> TakeInOrder();

    // The read-out: every record in order passes the stop list and, unless
    // ignore_freq, the minima (texts, frequency, word length), and becomes a
    // row of the list; the node strings kept go to sws_found. The counting is
    // left empty. Answers the number of rows added.
    int32_t ReadOutInto(TCollocateList& list);

private:
    struct TSlot {
        uint64_t hash = 0;
        int32_t rec = -1;
    };
    std::vector<TCollocTreeRec> fRecs;
    std::vector<TSlot> fSlots;  // open addressing, a power of two
    int32_t fWidth = 1;
    // The line being counted: its search-word number, node string and the
    // hash of both (SetLine).
    int32_t fLineNumber = 0;
    std::u16string fLineNode;
    uint64_t fLineSeed = 0;

    // What a record holds beyond itself: its frequencies, its first text
    // number and its words beyond their strings' own room.
    uint64_t RecordHeldBytes() const;
    // A word's hash on top of a line seed; merged trees seed every line alike.
    uint64_t LineSeed(int32_t s_w_number, std::u16string_view node) const;
    static uint64_t KeyHash(uint64_t seed, std::u16string_view word);
    bool SameKey(const TCollocTreeRec& r, std::u16string_view word, int32_t s_w_number,
                 std::u16string_view node) const;
    void Grow();
    void Clear();
};

}  // namespace cv
