// Clusters of a dadezidance: the window of positions, cluster lengths with
// one- and two-word search words, boundaries inside a run, related clusters
// linked by whole words both ways, the related-clusters text kept within the
// stored-string limit, an empty dadezidance, and the cluster and pattern
// blocks of the results file read back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dadezidance/kwicker_base.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "dadezidance/kwicker_base2.h"
#include "platform/vcl/Classes.h"
#include "runtime/lists/Useful_Classes.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/dadezidance/kwicker_test_list.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The labels of a related-clusters text.
std::set<std::u16string> Labels(const std::u16string& related) {
    std::set<std::u16string> out;
    // The text is split after each ")," with the ")" kept, so "A NODE (3),NODE B (5)" gives "A
    // NODE (3)" (p then moves to 11) and "NODE B (5)". A set makes the comparison blind to label
    // order.
    for (size_t p = 0; p < related.size();) {
        size_t q = related.find(u"),", p);
        q = q == std::u16string::npos ? related.size() : q + 1;
        out.insert(related.substr(p, q - p));
        p = q + 1;
    }
    return out;
}

class Clusters : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        h = NewKwicker();
        // Runs are not cut at sentence ends unless a test sets another stop.
        Stop(coll_stop_none);
    }
    // The settings buffer's boundary for runs.
    static void Stop(Tcollocates_stop_at_type stop) {
        // Read, change one field, write back, so every other setting in the global buffer stays as
        // it was.
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.collocates_stop_at = stop;
        SetConcSaveRec(s);
    }
    // A line whose search word starts at character midpoint (the word that
    // ends a line is none).
    void Line(const std::u16string& text, int16_t midpoint) {
        // The line is added to the holder's list, which ComputeClusters works on.
        h->fDadezidanceList->Add(kwtest::MakeLine(*h->fDadezidanceList, text, midpoint));
    }
    // The holder's own cluster settings, kept by the computation.
    bool Compute(int16_t to_left, int16_t to_right, int16_t n_min, int16_t n_max, int16_t min_freq = 1) {
        // These are written into the holder's own settings rather than the global buffer. Matching
        // is case-insensitive, and the expected cluster texts are all upper case.
        TConcSettingsRec32& s = h->fSettings;
        s.cluster_settings.to_left = to_left;
        s.cluster_settings.to_right = to_right;
        s.cluster_settings.min_freq = min_freq;
        s.cluster_settings.case_sensitive = false;
        s.cluster_n_min = n_min;
        s.cluster_n_max = n_max;
        // The tests expect true when clusters were found and false for an empty list.
        return h->ComputeClusters(true);
    }
    // Cluster text -> (frequency, length, related clusters).
    struct Row {
        int32_t frequency;
        int32_t length;
        std::u16string related;
    };
    std::map<std::u16string, Row> Rows() const {
        std::map<std::u16string, Row> out;
        TDadezidanceClusterList& list = *h->fClusterList;
        for (int32_t i = 0; i < list.Count(); ++i) {
            TClusterEntryRec r;
            list.ClusterData(i, r);
            // Rows are keyed by the cluster column's text, so the map orders them by text, not by
            // list position.
            out[list.GetCellString(i, TDadezidanceClusterList::kClusterColumn)] = {r.frequency, r.cluster_length,
                                                                                  r.related_line};
        }
        return out;
    }
    std::set<std::u16string> ClusterTexts() const {
        std::set<std::u16string> out;
        for (const auto& [text, row] : Rows()) out.insert(text);
        return out;
    }

    std::unique_ptr<T_WholeKwickerHolder> h;
};

TEST_F(Clusters, RunsUseTheWindowUpToButNotIncludingTheRightEdge) {
    // Positions 46 .. 54; two left and two right give runs within 48 .. 51.
    Line(u"a b c d node e f g h", 8);
    // "node" is at 50, so two to the left reach C (48) and D (49). Two to the right stop before F
    // at 52, leaving only E. The expected five texts are every run of two or three words in C D
    // NODE E.
    EXPECT_TRUE(Compute(2, 2, 2, 3));
    EXPECT_EQ(ClusterTexts(), (std::set<std::u16string>{u"C D", u"D NODE", u"NODE E", u"C D NODE", u"D NODE E"}));
    EXPECT_TRUE(h->work_done.Clusters_computed);
    // This is 1 here, as every run occurs once; it is 5 after the test below, where NODE B occurs
    // five times.
    EXPECT_EQ(h->max_clusters_found, 1);
}

TEST_F(Clusters, LengthCountsTheSpacesOfTheFirstSearchWord) {
    struct Case {
        std::u16string search_word;
        int32_t three_words;
    };
    for (const Case& c : {Case{u"node", 3}, Case{u"of the", 4}}) {
        SCOPED_TRACE(UTF8Encode(c.search_word));
        h = NewKwicker();
        TIntegerDynArray added;
        // Registering the search word makes it SearchWord(0), whose spaces the length counts.
        h->fSWs->AddedSearchWords(c.search_word, added);
        ASSERT_EQ(h->SearchWord(0), c.search_word);
        Line(u"a node b z", 2);
        // The window holds only A, NODE and B, so A NODE B is the single three-word run.
        EXPECT_TRUE(Compute(1, 2, 3, 3));
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        // Three words plus the one space inside "of the" gives 4. "node" has no space, so it stays
        // 3.
        EXPECT_EQ(rows.at(u"A NODE B").length, c.three_words);
    }
}

TEST_F(Clusters, ABoundaryEndsARunAfterTheWordBeforeIt) {
    // one 47, two. 48, three 49, node 50, four 51.
    struct Case {
        Tcollocates_stop_at_type stop;
        bool two_three;  // the run whose first word ends a sentence
    };
    // The expected sets differ only in TWO THREE, which the paragraph stop keeps and the sentence
    // and none stops both leave out.
    for (const Case& c : {Case{coll_stop_sentence, false}, Case{coll_stop_none, false}, Case{coll_stop_paragraph, true}}) {
        SCOPED_TRACE(static_cast<int>(c.stop));
        h = NewKwicker();
        Stop(c.stop);
        Line(u"one two. three node four z", 15);
        // Three to the left reach "one" at 47, and the right edge at 52 leaves "four" as the last
        // word.
        EXPECT_TRUE(Compute(3, 2, 2, 2));
        std::set<std::u16string> want{u"ONE TWO", u"THREE NODE", u"NODE FOUR"};
        if (c.two_three) want.insert(u"TWO THREE");
        EXPECT_EQ(ClusterTexts(), want);
    }
}

TEST_F(Clusters, RelatedClustersGetEachOthersLabels) {
    for (int k = 0; k < 3; ++k) Line(u"a node b z", 2);
    for (int k = 0; k < 2; ++k) Line(u"c node b z", 2);
    // Three lines give A NODE B and two give C NODE B. That yields A NODE (3), NODE B (5), A NODE
    // B (3), C NODE (2) and C NODE B (2).
    EXPECT_TRUE(Compute(1, 2, 2, 3));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.at(u"NODE B").frequency, 5);
    EXPECT_EQ(Labels(rows.at(u"NODE B").related), (std::set<std::u16string>{u"A NODE B (3)", u"C NODE B (2)"}));
    // Links go both ways: a longer cluster lists the shorter ones it contains, and a shorter one
    // lists the longer ones containing it.
    EXPECT_EQ(Labels(rows.at(u"A NODE B").related), (std::set<std::u16string>{u"A NODE (3)", u"NODE B (5)"}));
    EXPECT_EQ(Labels(rows.at(u"C NODE").related), (std::set<std::u16string>{u"C NODE B (2)"}));
    // Most frequent first.
    EXPECT_EQ(h->fClusterList->GetCellString(0, 1), u"NODE B");

    // One size only: nothing is linked; a minimum frequency keeps the rest.
    EXPECT_TRUE(Compute(1, 2, 2, 2, 3));
    // Only length two is kept, and a minimum frequency of 3 drops C NODE (2).
    EXPECT_EQ(ClusterTexts(), (std::set<std::u16string>{u"A NODE", u"NODE B"}));
    EXPECT_TRUE(Rows().at(u"NODE B").related.empty());
    EXPECT_EQ(h->max_clusters_found, 5);
}

// The rows' related texts are those of the clusters as computed: the same
// as linking the computed clusters directly, within the limit in force when
// they were computed, and kept when other rows change or go, or the row's
// own text changes; a sort by them orders the rows by those texts.
TEST_F(Clusters, ComputedRelatedTextsStayThoseOfTheComputation) {
    for (int k = 0; k < 3; ++k) Line(u"a node b z", 2);
    for (int k = 0; k < 2; ++k) Line(u"c node b z", 2);
    Line(u"a node d z", 2);
    // The global limit is saved so it can be put back right after the computation.
    const int32_t limit = global_string_safety_limit;
    global_string_safety_limit = 24;  // room for one label of 12 and not two
    EXPECT_TRUE(Compute(1, 2, 2, 3));
    // The rows keep texts cut at 24 even though the limit is now back to its normal value.
    global_string_safety_limit = limit;
    TDadezidanceClusterList& list = *h->fClusterList;
    std::vector<TClusterTreeRec> direct;
    std::map<std::u16string, std::u16string> computed;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TClusterEntryRec r;
        list.ClusterData(i, r);
        direct.push_back({list.GetCellString(i, TDadezidanceClusterList::kClusterColumn), r.frequency,
                          r.cluster_length, {}});
        computed[direct.back().line] = r.related_line;
        // Both ways of asking for emptiness must agree for every computed row.
        EXPECT_EQ(r.related_line.empty(), r.related_line.Text().empty());
    }
    // Relinking the same clusters with the same limit must reproduce each stored text.
    LinkRelatedClusters(direct, 24);
    for (const TClusterTreeRec& c : direct) EXPECT_EQ(computed.at(c.line), c.related_line) << UTF8Encode(c.line);
    EXPECT_EQ(computed.at(u"A NODE"), u"A NODE B (3)");  // ",A NODE D (1)" would pass the limit
    // The two labels total 21 characters and so both fit. They follow the rows' order, NODE B (5)
    // before A NODE (4).
    EXPECT_EQ(computed.at(u"A NODE B"), u"NODE B (5),A NODE (4)");

    // The first row's text changes and the last row goes: the others keep
    // their texts, the first row its own.
    const std::u16string first = list.GetCellString(0, TDadezidanceClusterList::kClusterColumn);
    // Row 0's cell now reads CHANGED, so it is looked up below by the text saved in first.
    list.Entry(0)->SetAWordAsString(0, TDadezidanceClusterList::kClusterColumn, u"CHANGED", true);
    list.Remove(list.Count() - 1);
    for (int32_t i = 0; i < list.Count(); ++i) {
        // Row 0 is checked against its original text, since its related text must survive the cell
        // change.
        const std::u16string text = i == 0 ? first : list.GetCellString(i, TDadezidanceClusterList::kClusterColumn);
        EXPECT_EQ(list.Entry(i)->data.related_line, computed.at(text)) << UTF8Encode(text);
    }

    for (const bool ascending : {true, false}) {
        list.Set1Sort(main_sort, TDadezidanceClusterList::cluster_sort_related);
        list.SetSortLevelAscending(main_sort, ascending);
        // The sort covers every row, from 0 to Count() - 1, by related text.
        list.DoASort(-1, 0, list.Count() - 1, false);
        for (int32_t i = 1; i < list.Count(); ++i) {
            const int32_t c = Compare2Strings(list.Entry(i - 1)->data.related_line.Text(),
                                              list.Entry(i)->data.related_line.Text());
            // Negating c makes one check serve both directions: each neighbouring pair must not be
            // out of order.
            EXPECT_LE(ascending ? c : -c, 0) << i << (ascending ? " ascending" : " descending");
        }
    }
}

TEST_F(Clusters, LinkingMatchesWholeWordsOnly) {
    std::vector<TClusterTreeRec> c{
        {u"AT THE", 5, 2, {}}, {u"CAT THE X", 4, 3, {}}, {u"THE X", 3, 2, {}}, {u"THE XY", 2, 2, {}}, {u"B", 2, 1, {}}};
    // A limit of 5000 leaves room for every label, so only word matching decides the links.
    LinkRelatedClusters(c, 5000);
    // AT is part of CAT but not a whole word, so AT THE is not linked to CAT THE X.
    EXPECT_EQ(c[0].related_line, u"");
    EXPECT_EQ(c[1].related_line, u"THE X (3)");
    EXPECT_EQ(c[2].related_line, u"CAT THE X (4)");
    // THE X is not a whole-word part of THE XY, so there is no link either way. B is left
    // unchecked.
    EXPECT_EQ(c[3].related_line, u"");
}

TEST_F(Clusters, RelatedTextStopsAtTheLastWholeLabelWithinTheLimit) {
    std::vector<TClusterTreeRec> c{{u"A B", 900, 2, {}}};
    // 700 longer clusters each contain A B, which is far more label text than 5000 characters.
    for (int k = 0; k < 700; ++k) {
        const std::string w = "A B W" + std::to_string(k);
        c.push_back({std::u16string(w.begin(), w.end()), 1, 3, {}});
    }
    LinkRelatedClusters(c, 5000);
    const std::u16string& r = c[0].related_line;
    ASSERT_LE(r.size(), 5000u);
    // The text comes within one label and its comma of the limit; the longest label, "A B W699
    // (1)", is 12 characters.
    EXPECT_GT(r.size(), 5000u - 16);
    // Ending on ")" shows that no label was cut partway.
    EXPECT_EQ(r.back(), u')');
    EXPECT_EQ(r.substr(0, 16), u"A B W0 (1),A B W");

    // The 17-character text is cut back to its last whole label within 12, which is 11 characters.
    EXPECT_EQ(RelatedLineWithin(u"X (1),Y (2),Z (3)", 12), u"X (1),Y (2)");
    EXPECT_EQ(RelatedLineWithin(u"X (1),Y (2)", 11), u"X (1),Y (2)");
    // A limit of 4 is below the first label's 5 characters, so nothing is kept.
    EXPECT_EQ(RelatedLineWithin(u"X (1),Y (2)", 4), u"");
}

// A label fits when the limit holds all its characters, its frequency's
// digits and sign included.
TEST_F(Clusters, ALabelFitsExactlyAtItsLength) {
    // The values include multi-digit, negative and extreme frequencies, so the sign and every
    // digit count. INT32_MIN gives "A (-2147483648)", 15 characters.
    for (const int32_t frequency : {0, 9, 10, 99, 100, 123456, INT32_MAX, -1, -10, INT32_MIN}) {
        const std::string digits = std::to_string(frequency);
        const std::u16string label = u"A (" + std::u16string(digits.begin(), digits.end()) + u")";
        for (const bool room : {true, false}) {
            std::vector<TClusterTreeRec> c{{u"A B", 7, 2, {}}, {u"A", frequency, 1, {}}};
            // The limit equals the label's length, or falls one short of it.
            LinkRelatedClusters(c, static_cast<int32_t>(label.size()) - (room ? 0 : 1));
            EXPECT_EQ(c[0].related_line, room ? label : u"") << digits;
        }
    }
}

TEST_F(Clusters, AnEmptyDadezidanceGivesNoClustersButIsComputed) {
    // An empty list makes ComputeClusters return false, yet the work is still flagged as computed.
    EXPECT_FALSE(Compute(2, 2, 2, 3));
    EXPECT_EQ(h->fClusterList->Count(), 0);
    EXPECT_TRUE(h->work_done.Clusters_computed);
}

TEST_F(Clusters, EqualFrequenciesGoToTheTextsAscending) {
    TDadezidanceClusterList& list = *h->fClusterList;
    for (const auto& [text, freq] : std::vector<std::pair<std::u16string, int32_t>>{
             {u"RAIN SAID", 5}, {u"MACKLIN SAID", 9}, {u"DOOR SAID", 5}, {u"HOGAN SAID", 9}, {u"HANK SAID", 5}})
        list.AddCluster(text, freq, 2, u"");
    list.Set1Sort(main_sort, TDadezidanceClusterList::cluster_sort_frequency);
    list.SetSortLevelAscending(main_sort, false);
    // The main level is descending by frequency, but ties at 9 and 5 come out in ascending text
    // order.
    list.DoASort(-1, 0, list.Count() - 1, false);
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < list.Count(); ++i) texts.push_back(list.Entry(i)->MainWordOnly(false));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"HOGAN SAID", u"MACKLIN SAID", u"DOOR SAID", u"HANK SAID",
                                                   u"RAIN SAID"}));
}

TEST_F(Clusters, RowsBeforeVersion11TakeTheirLengthsFromTheirTexts) {
    TDadezidanceClusterList& list = *h->fClusterList;
    list.AddCluster(u"A B C", 4, 9, u"A B (5)");
    list.AddCluster(u" D E ", 2, 9, u"");
    // Version 10 is below 11, so the rows are written and read in the older form.
    list.SetVersionNumber(10);
    TMemoryStream s;
    for (int32_t i = 0; i < 2; ++i) ASSERT_TRUE(list.Entry(i)->SaveToStream(s, false));
    const Bytes whole = rectest::StreamBytes(s);
    // The related text "A B (5)" and the stored length 9 do not come back on reading: the reader
    // sees length 0 and an empty related text.
    EXPECT_EQ(whole.size(), 2 * 8u + 5 + 5);

    auto other = NewKwicker();
    TDadezidanceClusterList& read = *other->fClusterList;
    read.SetVersionNumber(10);
    // Cut inside the second row, then whole.
    for (const size_t size : {whole.size() - 1, size_t{15}, whole.size()}) {
        SCOPED_TRACE(size);
        // Clear empties the list for each pass, so only the last, whole pass's rows remain for the
        // checks below.
        read.Clear();
        TMemoryStream part;
        part.WriteBuffer(whole.data(), static_cast<int64_t>(size));
        part.SetPosition(0);
        for (int32_t i = 0; i < 2; ++i) {
            auto* e = static_cast<TDadezidanceClusterEntry*>(read.EntriesClass()(&read, false));
            const bool ok = e->ReadFromStream(part, false);
            // The first row always reads; the second only when the stream is whole.
            EXPECT_EQ(ok, i == 0 || size == whole.size()) << i;
            // Entries are added even after a failed read, so Count stays two on every pass.
            read.Add(e);
        }
    }
    TClusterEntryRec r;
    read.ClusterData(0, r);
    EXPECT_EQ(r.frequency, 4);
    EXPECT_EQ(r.cluster_length, 0);
    EXPECT_EQ(r.related_line, u"");
    // Lengths are rebuilt from the texts by counting words: "A B C" gives 3, and " D E " gives 2
    // despite its outer spaces.
    read.SetClusterLengths();
    read.ClusterData(0, r);
    EXPECT_EQ(r.cluster_length, 3);
    read.ClusterData(1, r);
    EXPECT_EQ(r.cluster_length, 2);
}

class ClusterFile : public Clusters {
protected:
    Bytes Saved(T_WholeKwickerHolder& holder, const std::string& name) {
        // EXPECT rather than ASSERT, so the bytes are still read and compared if saving fails.
        EXPECT_TRUE(holder.SaveToFile(NameOf(name), 0, 0, 0));
        return ReadFileBytes(PathOf(name));
    }
};

TEST_F(ClusterFile, ClustersAndPatternsAreSavedAndReadBackByteForByte) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra and one cat zebra\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("cat mouse and a cat kiwi\r\n"));
    auto files = Texts({"a.txt", "b.txt"});
    // Full processing is used rather than the minimal pass.
    SetFastMinimalProcessing(false, tt_kwicker);
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.cluster_settings.to_left = 2;
    s.cluster_settings.to_right = 3;
    s.cluster_settings.min_freq = 1;
    s.cluster_n_min = 2;
    s.cluster_n_max = 3;
    s.min_coll_freq = 1;
    SetConcSaveRec(s);
    int32_t converted = 0;
    // Running the holder on both texts with search word "cat" computes clusters and patterns from
    // the settings just written.
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    ASSERT_TRUE(h->work_done.Clusters_computed && h->work_done.Patterns_computed);
    ASSERT_GT(h->fClusterList->Count(), 0);
    ASSERT_GT(h->fPatternsList->Count(), 0);
    // A related-clusters text at the limit, and one past it that the file cuts.
    std::u16string at_limit;
    while (at_limit.size() + 10 <= 5000) at_limit += at_limit.empty() ? u"A B (1234)" : u",A B (1234)";
    // The loop stops while ten more characters would still fit. Then ",X (1)" is added, and resize
    // pads with 'x' or cuts to exactly 5000.
    at_limit += u",X (1)";
    at_limit.resize(5000, u'x');
    // The last character is set to ")" so the text ends like a whole label.
    at_limit.back() = u')';
    h->fClusterList->Entry(0)->data.related_line = at_limit;
    // The added row's text runs past the limit, so the saved file keeps only at_limit of it.
    h->fClusterList->AddCluster(u"LONG", 1, 1, at_limit + u",Y (2)");

    const Bytes first = Saved(*h, "first.cnc");
    auto loaded = NewKwicker();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("first.cnc"), tt_kwicker));
    // Saving the loaded holder must reproduce the first file byte for byte.
    EXPECT_EQ(Saved(*loaded, "second.cnc"), first);
    TDadezidanceClusterList& a = *h->fClusterList;
    TDadezidanceClusterList& b = *loaded->fClusterList;
    ASSERT_EQ(b.Count(), a.Count());
    // The last row is skipped, since its in-memory text is longer than the cut one read back; it
    // is checked against at_limit below.
    for (int32_t i = 0; i + 1 < a.Count(); ++i) {
        TClusterEntryRec x, y;
        a.ClusterData(i, x);
        b.ClusterData(i, y);
        EXPECT_EQ(b.GetCellString(i, 1), a.GetCellString(i, 1));
        EXPECT_EQ(y.frequency, x.frequency);
        EXPECT_EQ(y.cluster_length, x.cluster_length);
        EXPECT_EQ(y.related_line, x.related_line);
    }
    TClusterEntryRec last;
    b.ClusterData(b.Count() - 1, last);
    EXPECT_EQ(last.related_line, at_limit);
    ASSERT_EQ(loaded->fPatternsList->Count(), h->fPatternsList->Count());
    for (int32_t i = 0; i < h->fPatternsList->Count(); ++i)
        for (int32_t col = 1; col <= 11; ++col) {
            // Both the shown text and the numeric value of every pattern column must match.
            EXPECT_EQ(loaded->fPatternsList->GetCellString(i, col), h->fPatternsList->GetCellString(i, col));
            EXPECT_EQ(loaded->fPatternsList->NumericalData(col, i), h->fPatternsList->NumericalData(col, i));
        }
    EXPECT_TRUE(loaded->work_done.Clusters_computed && loaded->work_done.Patterns_computed);
}

// A dadezidance counts its pattern words in the clusters' pass over its
// lines: the rows are those patterns counted on their own give, whatever part
// of L5 .. R5 the clusters' window covers and in either case mode.
TEST_F(ClusterFile, PatternsCountedWithTheClustersAreThoseCountedAlone) {
    // Line one has "Cat" capitalised, so the case-sensitive cases count it apart from "cat".
    WriteFileBytes(PathOf("a.txt"),
                   Ascii("one two three four five six Cat seven eight nine ten eleven twelve\r\n"
                         "a b c d e f cat g h i j k l m\r\n"
                         "one two three four five six cat seven eight nine ten eleven twelve\r\n"));
    WriteFileBytes(PathOf("b.txt"), Ascii("x y z one two cat seven q r s t u v\r\nw one cat a b\r\n"));
    auto files = Texts({"a.txt", "b.txt"});
    SetFastMinimalProcessing(false, tt_kwicker);
    struct Case {
        int16_t to_left, to_right;
        bool case_sensitive;
    };
    // The windows cover all of L5 .. R5, part of it, one side only, and more than it.
    for (const Case& c : {Case{5, 5, false}, Case{2, 3, false}, Case{0, 1, true}, Case{8, 8, true}, Case{5, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.to_left) + "/" + std::to_string(c.to_right) + (c.case_sensitive ? " case" : ""));
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.cluster_settings.to_left = c.to_left;
        s.cluster_settings.to_right = c.to_right;
        s.cluster_settings.min_freq = 1;
        s.cluster_n_min = 2;
        s.cluster_n_max = 3;
        s.min_coll_freq = 1;
        s.min_coll_len = 0;
        s.collocates_case_sensitive = c.case_sensitive;
        SetConcSaveRec(s);
        // A new holder is made for each case after the settings buffer is written.
        h = NewKwicker();
        int32_t converted = 0;
        ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
        ASSERT_TRUE(h->work_done.Patterns_computed);
        TPatternsList& list = *h->fPatternsList;
        const auto cells = [&list] {
            std::vector<std::pair<std::u16string, float>> out;
            for (int32_t i = 0; i < list.Count(); ++i)
                for (int32_t col = 1; col <= 11; ++col)
                    out.emplace_back(list.GetCellString(i, col), list.NumericalData(col, i));
            return out;
        };
        // These are the patterns counted during the clusters' pass.
        const auto together = cells();
        ASSERT_GT(list.Count(), 1);
        // Counting the patterns again on their own must give the same cells in the same order.
        ASSERT_TRUE(h->ComputePatterns());
        EXPECT_EQ(cells(), together);
    }
}

// The settings buffer's defaults give clusters: the "said" dadezidance of
// the Brown samples, with the tag handler a host's run has (tags "<*>" are
// ignored).
TEST_F(Clusters, DefaultsOfTheSettingsBufferGiveTheClustersOfTheBrownSamples) {
    ResetTokenpool();
    textsett_rec32 text;
    GetTextSettings(text);
    // US English with the Windows Western code page, for reading the Brown samples.
    text.language_info.lcid = 0x0409;
    text.language_info.win_codepage = 1252;
    SetTextSettings(text);
    const std::filesystem::path samples = std::filesystem::path(CV_FIXTURES_DIR) / ".." / ".." / "samples" / "brown";
    const std::vector<std::string> names = {"ca01.txt", "cg64.txt", "cj20.txt", "ck14.txt", "cn10.txt"};
    // The samples are copied into the test directory so Texts can name them there.
    for (const std::string& n : names) WriteFileBytes(PathOf(n), ReadFileBytes(samples / n));
    auto files = Texts(names);
    TKwickerTextTagHandler tags(0x0409, 1252);
    TTagsToTranslateList translations(0x0409, 1252);
    // The tag handler and translation lists take their tag rules from the settings buffer.
    UpdateTagListsFromSettings(&tags, &translations);
    // The holder keeps pointers to the local tag handler and translations, so it must be destroyed
    // before they are.
    h = std::make_unique<T_WholeKwickerHolder>(lt_dadezidance_list, TGetCentreOfMainFormEvent{},
                                               TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false, &tags,
                                               &translations);
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"said"}, converted));
    ASSERT_EQ(h->fDadezidanceList->Count(), 42);
    const auto rows = Rows();
    ASSERT_TRUE(rows.count(u"BRANNON SAID"));
    EXPECT_EQ(rows.at(u"BRANNON SAID").frequency, 6);
    EXPECT_EQ(rows.at(u"THE JURY SAID").frequency, 7);
    // Each cluster is a run of words within one sentence of some line: its
    // words follow one another there with only white space (and ignored
    // tags) between them. "Macklin said . `` What for" twice would give
    // SAID WHAT across the sentence end.
    std::vector<std::u16string> plain;  // each line's text upper-cased, tags left out, " " around words
    // Each line is rebuilt as plain text so a cluster can be found as a whole-word run within it.
    for (int32_t i = 0; i < h->fDadezidanceList->Count(); ++i) {
        std::u16string p = u" ";
        bool in_tag = false;
        for (const char16_t c : h->fDadezidanceList->Line(i)->LineText()) {
            // "<" opens a tag and ">" closes it; the brackets themselves are dropped along with
            // the tag's text.
            if (c == u'<' || c == u'>') in_tag = c == u'<';
            else if (in_tag) continue;
            else if (c <= u' ') { if (p.back() != u' ') p += u' '; }
            else p += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        }
        // Spaces at both ends let " CLUSTER " match only whole words, including at the line's
        // edges.
        plain.push_back(p + u" ");
    }
    for (const auto& [cluster, row] : rows) {
        // The defaults keep only clusters found at least twice.
        EXPECT_GE(row.frequency, 2) << UTF8Encode(cluster);
        const std::u16string run = u" " + cluster + u" ";
        EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [&](const std::u16string& p) {
            return p.find(run) != std::u16string::npos;
        })) << UTF8Encode(cluster);
    }
    // Each expected run lies in one sentence, so the two "said . `` What for" lines must not give
    // SAID WHAT.
    EXPECT_EQ(rows.count(u"SAID WHAT"), 0u);
    // The holder is released here, while the tag handler and translations it points to are still
    // alive.
    h.reset();
}

}  // namespace
}  // namespace cv
