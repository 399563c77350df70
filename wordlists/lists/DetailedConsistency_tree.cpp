// The tree that builds a detailed consistency list from the texts' word lists.
#include <algorithm>
#include <climits>
#include <cstring>

#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "wordlists/lists/DetailedConsistency.h"

namespace cv {

namespace {

// Returns -1, 0 or 1 by comparing zero-terminated UTF-16 strings one code unit at a time. The loop
// stops at the first unequal unit or at x's terminator. For example, "ab" against "ac" stops at
// 'b' and 'c' and returns -1.
int32_t CompareOrdinalW(const void* a, const void* b) {
    const auto* x = static_cast<const char16_t*>(a);
    const auto* y = static_cast<const char16_t*>(b);
    while (*x && *x == *y) ++x, ++y;
    return (*x > *y) - (*x < *y);
}

// The strcmp result is folded to -1, 0 or 1, so both modes give the tree the same range.
int32_t CompareOrdinalA(const void* a, const void* b) {
    const int r = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    return (r > 0) - (r < 0);
}

using TNode = TDetailedConsistencyTree::TNode;

}  // namespace

// A negative NFiles is clamped to zero, because fNFiles later sizes every node's frequency vector.
// The comparer is chosen before Seed_Tree, and a null AList selects the narrow one.
TDetailedConsistencyTree::TDetailedConsistencyTree(TDetailedConsistencyList* AList,
                                                   TDetailedConsistencyRelationsList* ADices, int32_t NFiles)
    : dices(ADices), fList(AList), temp_n(std::max(NFiles, 0)), fNFiles(std::max(NFiles, 0)) {
    SetCompare(AList && AList->OperatingInUnicode());
    Seed_Tree();
}

TDetailedConsistencyTree::~TDetailedConsistencyTree() { Clear(); }

// The tree compares nodes only by their w strings, read as char16_t or char according to unicode.
// The choice must match how the node words were made.
void TDetailedConsistencyTree::SetCompare(bool unicode) {
    using_Unicode = unicode;
    const auto compare = unicode ? &CompareOrdinalW : &CompareOrdinalA;
    SetCompareFunction([compare](const void* a, const void* b) {
        return compare(static_cast<const TNode*>(a)->w, static_cast<const TNode*>(b)->w);
    });
}

void TDetailedConsistencyTree::AddWord(const std::u16string& word, int32_t text, int32_t freq, int32_t n_files,
                                       int32_t lemma_count) {
    // Node words are made in the list's mode: compare in it.
    if (Count() == 0 && using_Unicode != fList->OperatingInUnicode()) SetCompare(fList->OperatingInUnicode());
    // The temp_ fields carry this word's text, frequency and counts to Do_Found_Match, which
    // Add_One calls when the word is already in the tree.
    temp_n = text;
    temp_freq = freq;
    temp_n_files = n_files;
    temp_lemma_count = lemma_count;
    auto* node = new TNode;
    node->w = NewEntryStringFrom(fList->EntryStrings(), fList->OperatingInUnicode(), word, fList->Codepage);
    node->n_files = n_files;
    node->lemma_count = lemma_count;
    // There is one slot per text. A text outside 0..fNFiles-1 leaves every slot zero. For example,
    // fNFiles 3, text 1 and freq 5 give {0,5,0}.
    node->freqs.assign(static_cast<size_t>(fNFiles), 0);
    if (text >= 0 && text < fNFiles) node->freqs[static_cast<size_t>(text)] = freq;
    anything item;
    item.this_ = node;
    // Add_One returns false when an equal node was found and updated. The new node is then not
    // kept, so its string goes back through the list's delete function.
    if (!Add_One(item)) {
        // Merged into the node already there.
        fList->deletefunct(fList->EntryStrings(), node->w);
        delete node;
    }
}

// The text's slot is overwritten, not added to, so adding a word twice for one text keeps the
// later frequency. n_files and lemma_count accumulate.
void TDetailedConsistencyTree::Do_Found_Match(anything_ptr& item) {
    auto* node = static_cast<TNode*>(item->this_);
    if (temp_n >= 0 && static_cast<size_t>(temp_n) < node->freqs.size())
        node->freqs[static_cast<size_t>(temp_n)] = temp_freq;
    node->n_files += temp_n_files;
    node->lemma_count += temp_lemma_count;
}

// Reads the first BasedOnNFiles slots, taking missing ones as 0. It sums the positive ones, lists
// their texts, and takes the lowest value (zeros included) and the first column holding the
// highest. For example, {0,4,4} gives total 8, texts {1,2}, lowest 0, highest 4 and most_frequent
// 1.
void TDetailedConsistencyTree::Do_In_Order(anything_ptr& item) {
    auto* node = static_cast<TNode*>(item->this_);
    if (!node) return;
    const int32_t n = std::max(fList->DetConsistSettings.BasedOnNFiles, 0);
    std::vector<int32_t> freqs(static_cast<size_t>(n));
    std::vector<int32_t> texts;
    int64_t total = 0;
    int32_t lowest = INT32_MAX, highest = 0, most_frequent = -1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t v = static_cast<size_t>(k) < node->freqs.size() ? node->freqs[static_cast<size_t>(k)] : 0;
        if (v > 0) {
            total += v;
            texts.push_back(k);
        }
        lowest = std::min(lowest, v);
        if (v > highest) {
            highest = v;
            most_frequent = k;
        }
        freqs[static_cast<size_t>(k)] = v;
    }
    // Shared word types count every word, shown or not.
    if (dices)
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b)
                if (TDetailedConsistencyRelationsEntry* e = dices->PairEntry(texts[a], texts[b]))
                    ++e->dcr_data.word_type_matches;
    const TDetConsistSettings& s = fList->DetConsistSettings;
    // most_frequent >= 0 means some text had a positive frequency, so an all-zero node never
    // becomes a row.
    if (static_cast<int64_t>(texts.size()) >= s.min_texts && total >= s.min_freq && most_frequent >= 0) {
        TCloudDataRec& cloud = fList->cloudData;
        cloud.lowest_frequency = std::min(cloud.lowest_frequency, lowest);
        cloud.highest_frequency = std::max(cloud.highest_frequency, highest);
        TDetailedConsistency_rec d;
        d.most_frequent_column = most_frequent;
        d.lemma_count = node->lemma_count;
        d.n_files = node->n_files;
        // total is summed in 64 bits and clamped to INT32_MAX when stored.
        d.total = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
        d.freqs = std::move(freqs);
        d.w = node->w;
        // Clearing w keeps Do_Deleting from freeing the string the row now holds.
        node->w = nullptr;  // the row's now
        fList->AddEntry(std::move(d));
    }
    node->freqs.clear();
}

// Frees the node's string unless it was handed to a row. Clearing this_ makes a repeat visit
// return at once.
void TDetailedConsistencyTree::Do_Deleting(anything_ptr& item) {
    auto* node = static_cast<TNode*>(item->this_);
    if (!node) return;
    if (node->w) fList->deletefunct(fList->EntryStrings(), node->w);
    delete node;
    item->this_ = nullptr;
}

}  // namespace cv
