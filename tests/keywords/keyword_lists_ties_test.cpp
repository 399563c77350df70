// Rows of the key-word lists that a descending numeric sort finds equal come
// out in the order of their words, whatever the order they were added in.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "keywords/keyword_derived_lists.h"
#include "keywords/keyword_link_clusters.h"
#include "keywords/keyword_links.h"

namespace cv {
namespace {

using Words = std::vector<std::u16string>;
// (word, value) in the order added; two values, each shared by several words.
const std::vector<std::pair<std::u16string, int32_t>> kRows = {
    {u"rain", 5}, {u"macklin", 9}, {u"door", 5}, {u"hogan", 9}, {u"little", 5}, {u"brannon", 9}, {u"hank", 5}};
// Descending on value puts the three words valued 9 before the four valued 5. Within each group
// the words ascend, so brannon comes before hogan and macklin even though macklin was added first;
// a sort that kept the insertion order would give macklin, hogan, brannon.
const Words kExpected = {u"brannon", u"hogan", u"macklin", u"door", u"hank", u"little", u"rain"};

// Sorts list on level 0 = key, descending, and returns the words of its rows.
template <typename List>
Words SortedDescending(List& list, int16_t key, const std::function<std::u16string(int32_t)>& word) {
    // The sort kind is set on the main sort level before the direction, and both are set before
    // DoASort reads them.
    list.Set1Sort(main_sort, key);
    list.SetSortLevelAscending(main_sort, false);
    // The range 0 to Count() - 1 covers every row of the list.
    list.DoASort(-1, 0, list.Count() - 1, false);
    Words out;
    // word(i) is called only after the sort, so it reads whatever row now stands at position i and
    // not the i-th row added.
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(word(i));
    return out;
}

// Four lists are checked, each with its own sort key, against the same kRows and kExpected. The
// database case also checks its associate list against the database rows.
TEST(KeyWordListsTies, EqualValuesGoToTheWordsAscending) {
    struct TCase {
        const char* list;
        // Each case builds, fills and sorts its own list inside the lambda, so no list is shared
        // between cases.
        std::function<Words()> sorted;
    };
    const TCase cases[] = {
        {"plots on keyness",
         [] {
             auto list = CreateList<TKWPlotList>(nullptr);
             for (const auto& [w, v] : kRows) {
                 // The new entry is handed to the list through Add and is not deleted here.
                 auto* e = new TKWPlotEntry(list.get(), true);
                 // Only the keyness is set, because it is the key this case sorts on.
                 e->data.plot_keyness = static_cast<float>(v);
                 e->w = w;
                 list->Add(e);
             }
             return SortedDescending(*list, TKWPlotList::kw_plot_sort_keyness,
                                     [&](int32_t i) { return list->Entry(i)->w; });
         }},
        {"links on hits",
         [] {
             auto list = CreateList<TKWLinkList>(nullptr, nullptr);
             // AddLink takes the value first and the word second, the reverse of AddCluster below.
             for (const auto& [w, v] : kRows) list->AddLink(v, w);
             return SortedDescending(*list, TKWLinkList::kw_link_sort_hits,
                                     [&](int32_t i) { return list->LinkData(i).w; });
         }},
        {"link clusters on frequency",
         [] {
             auto list = CreateList<TKWClusterList>(nullptr);
             // AddCluster takes the word first and the frequency second.
             for (const auto& [w, v] : kRows) list->AddCluster(w, v);
             return SortedDescending(*list, TKWClusterList::kw_cluster_sort_freq,
                                     [&](int32_t i) { return list->ClusterData(i).cluster; });
         }},
        {"database on texts and associates on strength",
         [] {
             auto stats = CreateList<TCVStatsList>();
             // The database is built on the stats list, and the associate list at the next line is
             // built on the database, so the three lists are nested.
             auto db = CreateList<TKWDBList>(nullptr, stats.get());
             auto associates = CreateList<TKWDBAssociateList>(nullptr, db.get());
             for (const auto& [w, v] : kRows) {
                 auto* e = new TKWDBEntry(db.get(), true);
                 // The index that BaseWords.Add returns is the row's only link to its word; the
                 // sort below reads the word back through BaseWord with this number.
                 e->data.base_word_entry_number = db->BaseWords.Add(w);
                 e->data.n_files = v;
                 db->Add(e);
                 auto* a = new TKWDBAssociateEntry(associates.get(), false);
                 // The parent number ties the associate to the database row of the same word, and
                 // the test expects MainWordOnly(true) to return that word.
                 a->data.parent_base_word_entry_number = e->data.base_word_entry_number;
                 // The strength equals n_files, so both lists meet the same ties and must settle
                 // them the same way.
                 a->data.association_strength = static_cast<float>(v);
                 associates->Add(a);
             }
             const Words rows = SortedDescending(*db, TKWDBList::kwdb_sort_texts, [&](int32_t i) {
                 return db->BaseWord(db->Entry(i)->data.base_word_entry_number);
             });
             // The associates' order must match the database rows, and the returned rows are then
             // compared with kExpected in the loop below.
             EXPECT_EQ(SortedDescending(*associates, TKWDBAssociateList::assoc_sort_strength,
                                        [&](int32_t i) { return associates->Entry(i)->MainWordOnly(true); }),
                       rows);
             return rows;
         }},
    };
    for (const TCase& c : cases) {
        // The trace names the list, so a failing comparison shows which of the four lists broke
        // the tie rule.
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.sorted(), kExpected);
    }
}

}  // namespace
}  // namespace cv
