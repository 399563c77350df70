// Key-word links: for every key word of the study text, the later key words
// (in plot order) whose occurrences lie within the link span of its own, with
// the number of such links. T_WholeKeywordsHolder::ComputeAllLinks (in
// keyword_links.cpp) builds them from the plot list, together with the link
// clusters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base_lemma.h"

namespace cv {

class TKWPlotList;

#pragma pack(push, 1)
// One partner of a link row (stored as 8 bytes).
struct TKWLinkEntryLinkedInfoRec {
    int32_t link_wordtype_nums_1based = 0;  // the partner's 1-based plot row
    int32_t freq = 0;                       // links with it
};
#pragma pack(pop)
static_assert(sizeof(TKWLinkEntryLinkedInfoRec) == 8);

struct TKWLink_entry_rec {
    int32_t hits = 0;  // the key word's hits
    std::u16string w;
    std::vector<TKWLinkEntryLinkedInfoRec> linked_words_info;  // the partner table
};

class TKWLinkEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    TKWLink_entry_rec data;

    // int32 -|hits|, the word (WriteUnknownLengthPointer, in the list's
    // mode), int32 pairs, the 8-byte pairs. When the link numbers of the plot
    // list are unreliable (plot list below version 22), reading takes the
    // older layout: int32 hits (negative when frequencies follow), the word,
    // int32 count, count row numbers and maybe count frequencies; its partner
    // table stays empty. Every count is checked against the bytes left.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    std::u16string MainWordOnly(bool) override { return data.w; }
    int32_t WordLength(bool) override { return static_cast<int32_t>(data.w.size()); }
    // Column 1 the word, column 4 the partners' words; empty otherwise.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    int32_t GetFreq() override { return data.hits; }
};

// Key-word links (lt_link_list, UTF-16). Columns: 0 row number, 1 word,
// 2 partners, 3 hits, 4 the partners' words, 5 and up computed.
class TKWLinkList : public TCVBaseLemmaMatchCapableList {
public:
    TKWLinkList(TCVBaseHolder* holder, TKWPlotList* plots);
    TKWPlotList* fPlots = nullptr;  // not owned
    bool links_limit_reached = false;

    TKWLinkEntry* Entry(int32_t i) const { return static_cast<TKWLinkEntry*>(GetADataEntry(i)); }
    // A new row appended: hits, word, empty partner table.
    TKWLinkEntry* AddLink(int32_t hits, std::u16string word);
    // Copy of a row's record.
    TKWLink_entry_rec LinkData(int32_t row) const;
    // Whether the stored rows use the current layout: the plot list's link
    // numbers are reliable (the plot list is read first).
    bool ReadsCurrentLayout() const;
    // The partners' words joined by ",": plot rows link_wordtype_nums_1based
    // - 1, skipping numbers outside the plot list.
    std::u16string PartnerWords(int32_t row) const;

    float NumericalData(int32_t col, int32_t row) override;

    // The base saved-list stream; after a read in the older layout every
    // partner table is empty.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;

    // ---- sorting ----
    enum : int16_t {
        kw_link_sort_word = 0,
        kw_link_sort_hits = 1,
        kw_link_sort_partners = 2,
        kw_link_sort_first_partner = 3,
        kw_link_sort_custom = 4,
        kw_link_sort_set = 5,
    };
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    // The base default with the word at level 0.
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // With custom sort strings, word levels take the custom order.
    void PrepareSortLevels() override;
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t ComparePartners(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFirstPartner(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    std::u16string FirstPartnerWord(const TKWLinkEntry& row) const;
};

}  // namespace cv
