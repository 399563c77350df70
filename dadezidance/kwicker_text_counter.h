// Counting of texts for the derived lists of a dadezidance (clusters and
// patterns): an open-addressing hash table keyed by the text, whose distinct
// texts come out in the ordinal order of the list's mode (UTF-16 code units,
// or the bytes of an 8-bit list's code page), as an ordered tree would walk
// them. No seed texts are planted and there is no depth limit.
//
// Also the lines and the words at their positions as these lists count them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

class TCVBaseDataClass;
class TDadezidanceList;
struct TKwickerEntryRec;

class TTextCounter {
public:
    TTextCounter();

    // Adds times (1 unless given) to the count of text; the index of its
    // record and whether it was new.
    int32_t Add(std::u16string_view text, bool& added, int32_t times = 1);
    int32_t Count() const { return static_cast<int32_t>(fRecs.size()); }
    // The units of every text counted.
    size_t Units() const { return fChars.size(); }
    std::u16string_view Text(int32_t i) const;
    int32_t Frequency(int32_t i) const { return fRecs[static_cast<size_t>(i)].frequency; }
    // The record indexes in ordinal order of the mode.
    std::vector<int32_t> InOrder(bool unicode, int32_t code_page) const;
    // Forgets every text, giving back what they held.
    void Clear();

private:
    struct TRec {
        uint64_t hash = 0;
        uint32_t start = 0;  // in fChars
        uint32_t length = 0;
        int32_t frequency = 0;
    };
    std::vector<char16_t> fChars;  // the texts one after the other
    std::vector<TRec> fRecs;
    struct TSlot {
        int32_t rec = 0;   // record index + 1; 0 free
        uint32_t tag = 0;  // the high half of its record's hash
    };
    std::vector<TSlot> fSlots;  // a power of two
    void Grow();
    // The slot of text (hash its hash): its record's, or the free one where it
    // would go.
    size_t SlotOf(std::u16string_view text, uint64_t hash) const;
};

// The hash the counter keys texts by.
uint64_t TextHash(std::u16string_view text);

// The length of a text in the list's mode: UTF-16 units, or the bytes of an
// 8-bit list's code page.
int32_t TextLengthInMode(std::u16string_view text, bool unicode, int32_t code_page);

// The word at span s of a line of `length` characters as the derived lists
// count it (WordAtSpan), upper-cased in locale unless case_sensitive; a
// headword taken from the lemma list (away from the centre) stays as listed.
// False, with word empty, when the position holds no word. using_lemmalist:
// UsesLemmaList(list).
bool CountedWordAtSpan(const TCVBaseDataClass& list, const TKwickerEntryRec& line, int32_t s, int32_t length,
                       bool case_sensitive, LCID locale, bool using_lemmalist, std::u16string& word);

// Calls each(line, length) for every line of the list that is not deleted and
// has text, in order, while panic_mode is below panic_stop_asap; the overall
// percentage is reported every 256th line and the host yielded to once per
// line handed on.
void ForEachCountedLine(TDadezidanceList& lines,
                        const std::function<void(const TKwickerEntryRec& line, int32_t length)>& each);

}  // namespace cv
