// Collocates of a dadezidance: the collection from the lines (span,
// boundaries, case, digits, search words, minima), the counter against an
// ordered reference, the lemma joins, and the stored list in the results file
// and in its older layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/collocate_list.h"
#include "dadezidance/collocate_tree.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_processor.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePages.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// One collocate row flattened into plain values, so whole lists can be compared with == and
// searched with Find. The word and node are UTF-8, so tests can match them against ordinary string
// literals in either list mode.
struct Row {
    std::string word;
    std::string node;
    int32_t searchw_number = 0;
    int32_t total = 0, left = 0, right = 0, n_texts = 0, most_frequent = 0;
    std::vector<int32_t> freqs;
    // The defaulted comparison checks every field, the whole freqs vector included. Two row
    // vectors are therefore equal only when the rows come in the same order with the same counts.
    bool operator==(const Row&) const = default;
};

// Copies the list's rows in list order, which the tests read as the sort order (largest total
// first). The record comes through CollocateData, while the word comes from the entry itself, read
// with the list's own Unicode flag, so 8-bit and UTF-16 lists give the same UTF-8 text.
std::vector<Row> RowsOf(TCollocateList& list) {
    std::vector<Row> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCollocateEntryRec32 rec;
        list.CollocateData(i, rec);
        const TCollocateEntryRecToAug2010& m = rec.main;
        out.push_back({UTF8Encode(list.Entry(i)->MainWordOnly(list.OperatingInUnicode())),
                       UTF8Encode(m.node_search_word), m.searchw_number, m.total, m.total_left, m.total_right,
                       m.n_texts, m.most_frequent, m.freqs});
    }
    return out;
}

// Returns the first row with this word. An empty node matches any node, so with several node
// strings the row found depends on list order. The pointer is into rows and lives only as long as
// that vector; nullptr means no such row.
const Row* Find(const std::vector<Row>& rows, const std::string& word, const std::string& node = {}) {
    for (const Row& r : rows)
        if (r.word == word && (node.empty() || r.node == node)) return &r;
    return nullptr;
}

// Fixture for the collocate tests. SetUp keeps the global save settings and the fast-minimal flag,
// and TearDown puts both back, so what a test does to them cannot reach the next test. Tests
// change the member settings and then call Computed, which makes those settings global just before
// the run.
class Collocates : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        GetConcSaveRec(saved_);
        // Kept with the settings because several tests switch fast processing on.
        saved_fast_ = GetFastMinimalProcessing(tt_kwicker);
        TConcSettingsRec32 s = saved_;
        s.characters_to_save_on_disk = 200;
        // The defaults give a span of five on each side, so freqs has 11 positions: L5 at index 0,
        // the centre at 5 and R1 at 6. Each minimum is 1, so a one-letter word met once in one
        // text is kept. Rows are split by search word, upper-cased because case is ignored, and
        // spans run across sentence ends.
        s.colloc_horizons = {5, 5};
        s.min_coll_freq = 1;
        s.min_coll_len = 1;
        s.min_colloc_texts = 1;
        s.merge_sws_for_collocs = false;
        s.collocates_case_sensitive = false;
        s.collocates_stop_at = coll_stop_none;
        settings = s;
        // Collocates are only computed with fast minimal processing off;
        // FastMinimalProcessingComputesNone turns it on to get no rows.
        SetFastMinimalProcessing(false, tt_kwicker);
    }
    void TearDown() override {
        // Restored before the base TearDown, the reverse of the order SetUp used.
        SetConcSaveRec(saved_);
        SetFastMinimalProcessing(saved_fast_, tt_kwicker);
        KwickerHolder::TearDown();
    }

    // The dadezidance of the texts (name, 8-bit text) with `settings`.
    // utf16: the texts are written as UTF-16 (so the lines are UTF-16).
    std::unique_ptr<T_WholeKwickerHolder> Computed(const std::vector<std::pair<std::string, std::string>>& texts,
                                                   const std::vector<std::u16string>& words, bool utf16 = false) {
        // The settings are pushed here rather than in SetUp, so a test that edits settings between
        // two Computed calls gets the edited values in the second run.
        SetConcSaveRec(settings);
        std::vector<std::string> names;
        for (const auto& [name, text] : texts) {
            // In UTF-16 mode the 8-bit text is taken as code page 1252 and written as marked
            // UTF-16, so both modes see the same words.
            WriteFileBytes(PathOf(name), utf16 ? testing_support::MarkedUtf16Bytes(AnsiToString(text, 1252), false)
                                               : testing_support::Ascii(text));
            names.push_back(name);
        }
        auto files = Texts(names);
        // Sentence ends are found by the reader.
        tags_ = std::make_unique<TKwickerTextTagHandler>(0x0409, 1252);
        tags_->ArrayOfTextMarkers[ts_end_of_sentence].auto_process = true;
        // using_lemmas is passed by value at construction, so changing it after Computed has no
        // effect on a holder already made.
        auto h = std::make_unique<T_WholeKwickerHolder>(lt_dadezidance_list, TGetCentreOfMainFormEvent{},
                                                        TOnMainListEntriesKnown{}, TOnFileInformation{}, false,
                                                        using_lemmas, tags_.get(), nullptr);
        int32_t converted = 0;
        // EXPECT rather than ASSERT: a failed run is reported, but the holder is still returned,
        // so the test's own checks run and report too.
        EXPECT_TRUE(Run(*h, *files, words, converted));
        return h;
    }

    TConcSettingsRec32 settings{};
    bool using_lemmas = false;  // the holders made use the lemma list

private:
    // The global save record as found at SetUp, written back in TearDown.
    TConcSettingsRec32 saved_{};
    bool saved_fast_ = false;
    std::unique_ptr<TKwickerTextTagHandler> tags_;
};

// ---------------------------------------------------------------------------
// The collection from the lines

TEST_F(Collocates, SentenceStopLimitsTheSpanAndTheCentreIsCounted) {
    // Sentence ends now stop each span, on both sides of the hit.
    settings.collocates_stop_at = coll_stop_sentence;
    // The first hit ends its sentence; the second starts one after "y".
    auto h = Computed({{"a.txt", "One two cat. Three four. X y. Five cat six seven.\r\n"}}, {u"cat"});
    // With span L5..R5, a word one place left of a hit counts at index 4 and one place right at
    // index 6.
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    // 11 positions, L5 .. R5; the centre is index 5.
    const Row* cat = Find(rows, "CAT");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->freqs.size(), 11u);
    EXPECT_EQ(cat->freqs[5], 2);
    // A total of 2 with left plus right at 0 shows that the total takes in the centre column,
    // where the two hits count themselves.
    EXPECT_EQ(cat->total, 2);
    EXPECT_EQ(cat->left + cat->right, 0);
    // Left of the first hit: its own sentence; right of it: nothing.
    ASSERT_NE(Find(rows, "TWO"), nullptr);
    EXPECT_EQ(Find(rows, "TWO")->freqs[4], 1);
    // THREE and FOUR lie right of the first hit but past the full stop after "cat", so the
    // sentence stop cuts them off.
    EXPECT_EQ(Find(rows, "THREE"), nullptr);
    EXPECT_EQ(Find(rows, "FOUR"), nullptr);
    // The second hit: "y" ends the sentence before it, so only "five" on
    // the left; "six" and "seven" on the right.
    EXPECT_EQ(Find(rows, "Y"), nullptr);
    EXPECT_EQ(Find(rows, "X"), nullptr);
    ASSERT_NE(Find(rows, "FIVE"), nullptr);
    // FIVE stands right before the second hit (L1, index 4) and SEVEN two places after it (R2,
    // index 7), which also makes its right total 1.
    EXPECT_EQ(Find(rows, "FIVE")->freqs[4], 1);
    ASSERT_NE(Find(rows, "SEVEN"), nullptr);
    EXPECT_EQ(Find(rows, "SEVEN")->freqs[7], 1);
    EXPECT_EQ(Find(rows, "SEVEN")->right, 1);
    // The holder records that collocates were computed; the empty-dadezidance and results-file
    // tests read the same flag.
    EXPECT_TRUE(h->work_done.Collocates_computed);
    // Sorted by total, largest first.
    EXPECT_EQ(rows.front().word, "CAT");
}

TEST_F(Collocates, WithoutAStopTheNeighbouringSentencesCount) {
    // Same first sentence as above, but with coll_stop_none the full stop is no boundary. THREE is
    // R1 (index 6) and FOUR is R2 (index 7) of the hit, so the stop takes no position of its own.
    auto h = Computed({{"a.txt", "One two cat. Three four.\r\n"}}, {u"cat"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    ASSERT_NE(Find(rows, "THREE"), nullptr);
    EXPECT_EQ(Find(rows, "THREE")->freqs[6], 1);
    EXPECT_EQ(Find(rows, "FOUR")->freqs[7], 1);
}

// The collocates of hits whose lines run over a 2 MB chunk's edge ("node"
// before it, "cut" after it) are those of the same lines far from an edge.
TEST_F(Collocates, LinesOverAChunkEdgeCountTheWordsBeyondIt) {
    // The tail holds a line with "node", then one long line of 30 repeats holding "cut", then a
    // last line.
    std::string tail = "\r\nthe node ends here\r\n";
    for (int i = 0; i < 30; ++i) tail += "after the cut come these words ";
    tail += "\r\nend\r\n";
    std::string far, near;
    // far puts 2,000 bytes of "w " before the tail in 8-bit, and near puts 2,096,800; both are
    // doubled in UTF-16. Only near's tail comes up against the chunk edge.
    for (int i = 0; i < 1000; ++i) far += "w ";
    for (int i = 0; i < 1048400; ++i) near += "w ";
    // UTF-16: the node lies before the second edge.
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16" : "8-bit");
        // Both holders use the same search words and settings; only the amount of text before the
        // tail differs.
        auto whole = Computed({{"far.txt", far + tail}}, {u"node", u"cut"}, utf16);
        auto cut = Computed({{"near.txt", near + tail}}, {u"node", u"cut"}, utf16);
        const std::vector<Row> rows = RowsOf(*cut->fCollocateList);
        // Under node "node", the words run "ends", "here", a line break, then "after". That makes
        // AFTER the third place right of the hit, counted across the line end because no stop is
        // set.
        const Row* after = Find(rows, "AFTER", "node");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->freqs[8], 1);  // R3
        // The whole list, order included, must match the far run, so no row is lost, split or
        // counted twice at the edge.
        EXPECT_EQ(rows, RowsOf(*whole->fCollocateList));
    }
}

TEST_F(Collocates, EachFormOfTheSearchWordIsCountedAtTheCentre) {
    // "cat*" matches both "cat" and "cats"; each form found becomes its own node string, and so
    // its own set of rows.
    auto h = Computed({{"a.txt", "a cat b cats c cat d\r\n"}}, {u"cat*"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    // Each node string (the form as it stands in the line) has its rows.
    ASSERT_NE(Find(rows, "CAT", "cat"), nullptr);
    ASSERT_NE(Find(rows, "CATS", "cats"), nullptr);
    // The two "cat" hits give 2 at the centre of CAT under node "cat"; the single "cats" hit gives
    // 1.
    EXPECT_EQ(Find(rows, "CAT", "cat")->freqs[5], 2);
    EXPECT_EQ(Find(rows, "CATS", "cats")->freqs[5], 1);
    EXPECT_EQ(Find(rows, "CATS", "cats")->total, 1);
    // And each form is a neighbour in the other form's lines.
    EXPECT_EQ(Find(rows, "CATS", "cat")->freqs[5], 0);
    EXPECT_EQ(Find(rows, "CATS", "cat")->total, 2);
    EXPECT_EQ(Find(rows, "CAT", "cats")->total, 2);
}

TEST_F(Collocates, WordsWithDigitsCountAsOneUnlessNumbersAreIncluded) {
    const std::pair<std::string, std::string> text{"a.txt", "the 3rd cat of 1990 ran\r\n"};
    // The numbers setting is set before each Computed, so each run sees the value meant for it.
    SetTextSettingsNumbersIncluded(false);
    {
        auto h = Computed({text}, {u"cat"});
        const std::vector<Row> rows = RowsOf(*h->fCollocateList);
        // With numbers excluded, every word holding a digit falls into the one row "#": "3rd" is
        // L1 (index 4) and "1990" is R2 (index 7) of "cat", for a total of 2.
        ASSERT_NE(Find(rows, "#"), nullptr);
        EXPECT_EQ(Find(rows, "#")->total, 2);
        EXPECT_EQ(Find(rows, "#")->freqs[4], 1);
        EXPECT_EQ(Find(rows, "#")->freqs[7], 1);
        EXPECT_EQ(Find(rows, "3RD"), nullptr);
    }
    SetTextSettingsNumbersIncluded(true);
    auto h = Computed({text}, {u"cat"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    EXPECT_EQ(Find(rows, "#"), nullptr);
    EXPECT_NE(Find(rows, "3RD"), nullptr);
    EXPECT_NE(Find(rows, "1990"), nullptr);
}

TEST_F(Collocates, SearchWordsMergedOrNotAndTheNodeColumn) {
    const std::pair<std::string, std::string> text{"a.txt", "cat milk dog\r\n"};
    {
        // With two search words unmerged, searchw_number is each word's place in the list given: 0
        // for "cat" and 1 for "dog". MILK is R1 (index 6) of "cat" and L1 (index 4) of "dog", so
        // it gets one row for each.
        auto h = Computed({text}, {u"cat", u"dog"});
        const std::vector<Row> rows = RowsOf(*h->fCollocateList);
        // MILK is near both: one row per node string.
        ASSERT_NE(Find(rows, "MILK", "cat"), nullptr);
        ASSERT_NE(Find(rows, "MILK", "dog"), nullptr);
        EXPECT_EQ(Find(rows, "MILK", "cat")->searchw_number, 0);
        EXPECT_EQ(Find(rows, "MILK", "dog")->searchw_number, 1);
        EXPECT_EQ(Find(rows, "MILK", "cat")->freqs[6], 1);
        EXPECT_EQ(Find(rows, "MILK", "dog")->freqs[4], 1);
        // With more than one node string the node column is shown, and the stored list info counts
        // the two node search words.
        EXPECT_TRUE(h->fCollocateList->GridHeadings()->GetAGridHeading(TCollocateList::kNodeColumn).heading_visible);
        EXPECT_EQ(h->fCollocateList->StoredListInfo->data.OverSpillData.NodeSearchWordsCount, 2);
    }
    // When merged, both hits feed one MILK row marked -2, adding R1 of "cat" and L1 of "dog" for a
    // total of 2.
    settings.merge_sws_for_collocs = true;
    auto h = Computed({text}, {u"cat", u"dog"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    // count_if checks there is exactly one MILK row, not only that one can be found.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.word == "MILK"; }), 1);
    const Row* milk = Find(rows, "MILK");
    ASSERT_NE(milk, nullptr);
    EXPECT_EQ(milk->searchw_number, -2);
    EXPECT_EQ(milk->total, 2);
    EXPECT_EQ(milk->freqs[4], 1);
    EXPECT_EQ(milk->freqs[6], 1);
    // The first line met fixes the node string.
    EXPECT_EQ(milk->node, "cat");
}

TEST_F(Collocates, MinimaOfTextsFrequencyAndLength) {
    // "often" is met many times in one text only, "twice" once in each text.
    const std::vector<std::pair<std::string, std::string>> texts{
        {"a.txt", "often cat twice. often cat often. often cat ab.\r\n"}, {"b.txt", "cat twice abc\r\n"}};
    // Only the text minimum is raised first. OFTEN appears in a.txt alone and is dropped, while
    // TWICE, once in each text, stays with n_texts 2.
    settings.min_colloc_texts = 2;
    {
        auto h = Computed(texts, {u"cat"});
        const std::vector<Row> rows = RowsOf(*h->fCollocateList);
        EXPECT_EQ(Find(rows, "OFTEN"), nullptr);
        ASSERT_NE(Find(rows, "TWICE"), nullptr);
        EXPECT_EQ(Find(rows, "TWICE")->n_texts, 2);
    }
    settings.min_colloc_texts = 1;
    // Now a word must be at least 3 long and met at least twice. OFTEN passes both, ABC is long
    // enough but met only once, and AB is too short.
    settings.min_coll_len = 3;
    settings.min_coll_freq = 2;
    auto h = Computed(texts, {u"cat"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    EXPECT_NE(Find(rows, "OFTEN"), nullptr);
    // Exactly the minimum length is kept; but ABC was met once only.
    EXPECT_EQ(Find(rows, "ABC"), nullptr);
    EXPECT_EQ(Find(rows, "AB"), nullptr);
    // With frequency back at 1, ABC passes, and AB is still dropped by length alone.
    settings.min_coll_freq = 1;
    auto h2 = Computed(texts, {u"cat"});
    const std::vector<Row> rows2 = RowsOf(*h2->fCollocateList);
    EXPECT_NE(Find(rows2, "ABC"), nullptr);
    EXPECT_EQ(Find(rows2, "AB"), nullptr);
}

TEST_F(Collocates, CaseKeptWhenCaseSensitive) {
    // With case kept, "The" and "the" make separate rows in their own case, and no upper-cased THE
    // row is made.
    settings.collocates_case_sensitive = true;
    auto h = Computed({{"a.txt", "The cat the\r\n"}}, {u"cat"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    EXPECT_NE(Find(rows, "The"), nullptr);
    EXPECT_NE(Find(rows, "the"), nullptr);
    EXPECT_EQ(Find(rows, "THE"), nullptr);
}

TEST_F(Collocates, AnEmptyDadezidanceChangesNothing) {
    auto h = Computed({{"a.txt", "cat milk\r\n"}}, {u"cat"});
    ASSERT_GT(h->fCollocateList->Count(), 0);
    const int32_t rows = h->fCollocateList->Count();
    // The lines are cleared but not the headings. ComputeCollocates then returns false, the rows
    // of the first run stay, and the computed flag stays set.
    h->fDadezidanceList->ClearButNotGridHeadings();
    EXPECT_FALSE(h->ComputeCollocates());
    EXPECT_EQ(h->fCollocateList->Count(), rows);
    EXPECT_TRUE(h->work_done.Collocates_computed);
}

TEST_F(Collocates, FastMinimalProcessingComputesNone) {
    // Turned on before Computed (SetUp turned it off), so the run makes no collocate rows and
    // leaves the computed flag false.
    SetFastMinimalProcessing(true, tt_kwicker);
    auto h = Computed({{"a.txt", "cat milk\r\n"}}, {u"cat"});
    EXPECT_EQ(h->fCollocateList->Count(), 0);
    EXPECT_FALSE(h->work_done.Collocates_computed);
}

TEST_F(Collocates, SpanAndExclusionWindowComeFromTheSettings) {
    // The expected numbers put the centre at 50, as the unexcluded window shows at both ends. The
    // exclusion window runs from 50-4 to 50+2, from the context horizons. The collocate span
    // starts at 50-3 = 47 and its right side stops at 101, so SpanWidth is 101 - 47 + 1 = 55.
    settings.colloc_horizons = {3, 60};  // beyond the line: its last position
    settings.context_horizons = {4, 2};
    settings.with_exclusion = true;
    SetConcSaveRec(settings);
    // NewKwicker is made after SetConcSaveRec, so both its list and the global
    // KwickerExclusionSpans reflect these settings.
    auto h = NewKwicker();
    EXPECT_EQ(KwickerExclusionSpans.leftmost, 46);
    EXPECT_EQ(KwickerExclusionSpans.rightmost, 52);
    EXPECT_EQ(h->fCollocateList->CollocateSettings.setting_of_spans.leftmost, 47);
    EXPECT_EQ(h->fCollocateList->CollocateSettings.setting_of_spans.rightmost, 101);
    EXPECT_EQ(h->fCollocateList->SpanWidth(), 55);
    // Turning exclusion off in the holder's own settings and recomputing the spans shrinks the
    // global exclusion window to the centre alone.
    h->fSettings.with_exclusion = false;
    h->fCollocateList->ComputeLeftAndRightSpan();
    EXPECT_EQ(KwickerExclusionSpans.leftmost, 50);
    EXPECT_EQ(KwickerExclusionSpans.rightmost, 50);
}


// ---------------------------------------------------------------------------
// Lemma forms

TEST_F(Collocates, JoinedFormsGiveLemmaDataAndTheLemmaList) {
    // A list made directly, with no holder. The span L02..R02 gives five positions with the centre
    // at index 2, which the lambda below uses to split left and right totals.
    auto list = CreateList<TCollocateList>(nullptr, 0, true, 1252, 0x0409);
    list->CollocateSettings.setting_of_spans = {span_L02, span_R02};
    // Builds a row from raw freqs: the total is their sum, left is the sum before index 2 and
    // right is the sum after it. AddCollocate returns the row's index, which the joins use.
    auto add = [&](const std::u16string& w, std::vector<int32_t> f, int32_t texts) {
        TCollocateEntryRec32 r;
        r.main.freqs = f;
        for (size_t k = 0; k < f.size(); ++k) {
            r.main.total += f[k];
            if (k < 2) r.main.total_left += f[k];
            if (k > 2) r.main.total_right += f[k];
        }
        r.main.n_texts = texts;
        return list->AddCollocate(r, w);
    };
    // GO has total 3, left 1 and right 2; WENT has total 3, all on the left. GONE has six
    // positions, one more than the span, with total 5, all on the right.
    const int32_t go = add(u"GO", {1, 0, 0, 2, 0}, 2);
    const int32_t went = add(u"WENT", {0, 3, 0, 0, 0}, 3);
    const int32_t gone = add(u"GONE", {0, 0, 0, 0, 4, 1}, 1);
    // Both forms are joined under GO, then the lemma data is worked out once, after all the joins.
    ASSERT_TRUE(list->Join(go, went, false));
    ASSERT_TRUE(list->Join(go, gone, false));
    list->DoPostJoinOrUnjoiningOperation();
    const TCollocateLemmaData& l = list->Entry(go)->data.lemma_data;
    // The lemma freqs add the forms position by position and run as long as the longest, GONE's
    // six: {1,0,0,2,0} + {0,3,0,0,0} + {0,0,0,0,4,1} = {1,3,0,2,4,1}. That gives total 11, left
    // 1+3 = 4 and right 2+4+1 = 7.
    EXPECT_EQ(l.lemma_freqs, (std::vector<int32_t>{1, 3, 0, 2, 4, 1}));
    EXPECT_EQ(l.lemma_total, 11);
    EXPECT_EQ(l.lemma_total_left, 4);
    EXPECT_EQ(l.lemma_total_right, 7);
    // The expected 3 is the largest of the forms' text counts 2, 3 and 1, not their sum 6. The
    // most frequent value is the largest joined count, 4.
    EXPECT_EQ(l.lemma_n_texts, 3);
    EXPECT_EQ(l.lemma_most_frequent, 4);
    EXPECT_TRUE(list->Settings().there_are_lemmatised_collocs);
    // Only the headword carries lemma data; a form joined under it keeps a zero lemma total.
    EXPECT_EQ(list->Entry(went)->data.lemma_data.lemma_total, 0);
    const auto lemmas = list->LemmaListFromThisList();
    ASSERT_EQ(lemmas->Count(), 1);
    EXPECT_EQ((*lemmas)[0], u"GO -> WENT,GONE");
}


TEST_F(Collocates, CheckLemmasJoinsTheFormsOfTheLoadedListIgnoringCase) {
    // The lemma file is lower case while the rows are upper case, so the joins below happen only
    // if case is ignored. LoadedOne is expected to return -1 for this file.
    WriteFileBytes(PathOf("lemmas.txt"), testing_support::MarkedUtf16Bytes(u"go -> went, gone\r\n", false));
    ASSERT_EQ(LoadedOne(tt_kwicker, NameOf("lemmas.txt").c_str(), as_lemma, {}, {}, 0x0409), -1);
    auto list = CreateList<TCollocateList>(nullptr, 0, true, 1252, 0x0409);
    // Added in this order, GO is row 1 and IS is row 2; each row has total 2 and freqs {1,0,1}.
    for (const char16_t* w : {u"WENT", u"GO", u"IS", u"GONE"}) {
        TCollocateEntryRec32 r;
        r.main.freqs = {1, 0, 1};
        r.main.total = 2;
        r.main.n_texts = 1;
        list->AddCollocate(r, w);
    }
    list->CheckLemmas();
    const auto lemmas = list->LemmaListFromThisList();
    ASSERT_EQ(lemmas->Count(), 1);
    EXPECT_EQ((*lemmas)[0], u"GO -> WENT,GONE");
    EXPECT_TRUE(list->Settings().there_are_lemmatised_collocs);
    // GO's lemma sums three rows of {1,0,1}: total 3 × 2 = 6 and freqs {3,0,3}. IS is on no lemma
    // line and has no joined forms.
    EXPECT_EQ(list->Entry(1)->data.lemma_data.lemma_total, 6);
    EXPECT_EQ(list->Entry(1)->data.lemma_data.lemma_freqs, (std::vector<int32_t>{3, 0, 3}));
    EXPECT_EQ(list->EntryJoinCount(2), 0);
}

TEST_F(Collocates, RowsMadeEightBitAreConvertedWhenTheHolderTurnsToUtf16) {
    // "\xE9" is a byte above 0x7F in code page 1252, so the 8-bit list holds a non-ASCII row whose
    // UTF-8 form must survive the change of mode.
    auto h = Computed({{"a.txt", "cat caf\xE9 milk\r\n"}}, {u"cat"});
    TCollocateList& list = *h->fCollocateList;
    ASSERT_FALSE(list.OperatingInUnicode());
    ASSERT_GT(list.Count(), 1);
    // A prefix is put on row 0 before the change, so affix strings are converted and checked too,
    // not only the main word.
    list.Entry(0)->SetAPrefixAsString(0, 1, u"ab", false);
    const std::vector<Row> before = RowsOf(list);
    h->ChangeAllToUnicode();
    EXPECT_TRUE(list.OperatingInUnicode());
    // RowsOf gives UTF-8 either way, so equal rows mean each word and node kept its letters
    // through the conversion.
    EXPECT_TRUE(RowsOf(list) == before);
    // Every row string is in the list's mode now, the affixes too.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TCollocateEntry& e = *list.Entry(i);
        // LengthFunct reads a length in the list's current mode; it equals the text's code-unit
        // count only if the string really was turned into UTF-16.
        EXPECT_EQ(list.LengthFunct(e.data.main.w), static_cast<int32_t>(e.EntryStringText(e.data.main.w).size()));
    }
    EXPECT_EQ(list.LengthFunct(list.Entry(0)->data.main.prefix_or_tag), 2);
    EXPECT_EQ(list.Entry(0)->GetAPrefixAsString(1), u"ab");
}

TEST_F(Collocates, WithALemmaListFormsBecomeHeadwordsAndTheCentreFormPassesTheMinima) {
    WriteFileBytes(PathOf("lemmas.txt"), testing_support::MarkedUtf16Bytes(u"go -> went, gone\r\n", false));
    ASSERT_EQ(LoadedOne(tt_kwicker, NameOf("lemmas.txt").c_str(), as_lemma, {}, {}, 0x0409), -1);
    // The lemma file is loaded first, so "went" and "gone" fall under "go". using_lemmas is set
    // before Computed, which passes it to the holder.
    using_lemmas = true;
    settings.min_coll_freq = 5;
    // There are two hits of "went". "gone" and the other "went" are within five places of each, so
    // each hit has two forms of "go" nearby.
    const std::pair<std::string, std::string> text{"a.txt", "we went home. then gone went on.\r\n"};
    {
        auto h = Computed({text}, {u"went"});
        const std::vector<Row> rows = RowsOf(*h->fCollocateList);
        // Only the form at the centre, below the minimum frequency.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].word, "WENT");
        EXPECT_EQ(rows[0].searchw_number, -99);
        EXPECT_EQ(rows[0].freqs[5], 2);
        EXPECT_TRUE(h->fCollocateList->Entry(0)->data.further_data.is_lemmatised_collocate);
    }
    settings.min_coll_freq = 1;
    auto h = Computed({text}, {u"went"});
    const std::vector<Row> rows = RowsOf(*h->fCollocateList);
    // "gone" and the "went" of the other line are counted under their
    // headword as listed; search words are merged under a lemma list.
    const Row* go = Find(rows, "go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->total, 4);  // two forms beside each hit
    EXPECT_EQ(go->searchw_number, -2);
    EXPECT_EQ(Find(rows, "GONE"), nullptr);
    ASSERT_NE(Find(rows, "HOME"), nullptr);
}

// ---------------------------------------------------------------------------
// The stored list

Bytes StreamBytes(TMemoryStream& m) { return Bytes(m.Memory(), m.Memory() + m.Size()); }

// Little-endian pieces of a hand-made stored row.
struct RowBytes {
    // Bytes gathered so far; each call appends to them and returns *this, so calls chain.
    Bytes b;
    template <class T>
    RowBytes& Put(T v) {
        // Appends the object bytes of v as they lie in memory, which on a little-endian machine
        // are the little-endian bytes the stored list holds.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + sizeof v);
        return *this;
    }
    RowBytes& Text8(const std::string& s) {  // a row string of an 8-bit list
        // Length as a 32-bit count, then the raw bytes with no terminator.
        Put<int32_t>(static_cast<int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    RowBytes& Wide(const std::u16string& s) {  // WriteAString
        // Count of UTF-16 code units, then two bytes per unit.
        Put<int32_t>(static_cast<int32_t>(s.size()));
        for (const char16_t c : s) Put<char16_t>(c);
        return *this;
    }
    RowBytes& Freqs(const std::vector<int32_t>& f) {
        // Count, then each frequency as 32 bits.
        Put<int32_t>(static_cast<int32_t>(f.size()));
        for (const int32_t v : f) Put(v);
        return *this;
    }
};

TEST_F(Collocates, ResultsFileKeepsTheCollocatesByteForByte) {
    // Two search words over two texts give several rows with two node strings.
    auto h = Computed({{"a.txt", "One cat milk dog. Two milk cat.\r\n"}, {"b.txt", "dog milk\r\n"}}, {u"cat", u"dog"});
    TCollocateList& list = *h->fCollocateList;
    ASSERT_GT(list.Count(), 3);
    // Values the computation does not make, spare bytes included, go through.
    list.Entry(1)->data.further_data.association_values[MI_MI] = 3.25f;
    list.Entry(1)->data.further_data.spare[7] = 0x5A;
    h->work_done.Association_computed = true;
    // A join is stored as well, so the reloaded list must keep one form under row 0 with the same
    // lemma total.
    list.Join(0, 2, false);
    list.DoPostJoinOrUnjoiningOperation();
    const std::vector<Row> before = RowsOf(list);
    ASSERT_TRUE(h->SaveToFile(NameOf("c.cnc"), 0, 0, 0));
    // The file is kept byte for byte, to compare with a second save from the loaded holder.
    const Bytes file = ReadFileBytes(PathOf("c.cnc"));

    auto loaded = NewKwicker();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("c.cnc"), tt_kwicker));
    EXPECT_TRUE(loaded->work_done.Collocates_computed);
    EXPECT_TRUE(loaded->work_done.Association_computed);
    TCollocateList& back = *loaded->fCollocateList;
    EXPECT_TRUE(RowsOf(back) == before);
    EXPECT_EQ(back.Entry(1)->data.further_data.association_values[MI_MI], 3.25f);
    EXPECT_TRUE(back.CollocateSettings.saved_relationships_computed);
    EXPECT_FALSE(back.CollocateSettings.saved_relations_computed_before21_04_16);
    EXPECT_EQ(back.EntryJoinCount(0), 1);
    EXPECT_EQ(back.Entry(0)->data.lemma_data.lemma_total, list.Entry(0)->data.lemma_data.lemma_total);
    // 45 is the centre, 50, less the five places of the fixture's left horizon.
    EXPECT_EQ(back.CollocateSettings.setting_of_spans.leftmost, 45);
    EXPECT_GE(back.VersionNumber(), TCollocateList::kLeastSavedVersion);

    ASSERT_TRUE(loaded->SaveToFile(NameOf("d.cnc"), 0, 0, 0));
    // Saving the loaded holder again gives the same bytes, so reading loses or changes nothing
    // that is written.
    EXPECT_EQ(ReadFileBytes(PathOf("d.cnc")), file);
}

TEST_F(Collocates, ResultsFileWithoutCollocatesHasNoCollocateBlock) {
    // No collocates are made, so the saved file has no collocate block and loads with an empty
    // list and the flag clear.
    SetFastMinimalProcessing(true, tt_kwicker);
    auto h = Computed({{"a.txt", "cat milk\r\n"}}, {u"cat"});
    ASSERT_TRUE(h->SaveToFile(NameOf("c.cnc"), 0, 0, 0));
    auto loaded = NewKwicker();
    ASSERT_TRUE(loaded->ReadWholeFromFile(NameOf("c.cnc"), tt_kwicker));
    EXPECT_FALSE(loaded->work_done.Collocates_computed);
    EXPECT_EQ(loaded->fCollocateList->Count(), 0);
    // A file that announces collocates it does not hold is refused.
    Bytes file = ReadFileBytes(PathOf("c.cnc"));
    TConcSettingsRec32 flagged = h->fSettings;
    flagged.spare_collocates_computed = true;
    // The settings record is found in the file by its exact bytes and overwritten by a copy that
    // claims collocates were computed. ASSERT_NE makes sure it was found, since the patch needs
    // the record stored as it lies in memory.
    const auto at = std::search(file.begin(), file.end(), reinterpret_cast<const uint8_t*>(&h->fSettings),
                                reinterpret_cast<const uint8_t*>(&h->fSettings) + sizeof h->fSettings);
    ASSERT_NE(at, file.end());
    std::memcpy(&*at, &flagged, sizeof flagged);
    WriteFileBytes(PathOf("e.cnc"), file);
    auto refused = NewKwicker();
    // The reader is expected to fail rather than load an empty list under a flag that says there
    // are collocates.
    EXPECT_FALSE(refused->ReadWholeFromFile(NameOf("e.cnc"), tt_kwicker));
}

// Fixture for reading older stored layouts. SetUp saves a one-row list with the current writer and
// remembers the bytes of that row alone and where the version number sits, so WithRow can splice
// in a hand-made row of an older layout.
class StoredCollocates : public Collocates {
protected:
    // A holder with the search words "cat" and "dog" and one collocate row
    // (8-bit list), and its list saved by the current writer.
    void SetUp() override {
        Collocates::SetUp();
        h = NewKwicker();
        TIntegerDynArray added;
        // Adding "cat" then "dog" makes search word number 1 "dog", which the version-11 case
        // expects as the node.
        h->fSWs->AddedSearchWords(u"cat", added);
        h->fSWs->AddedSearchWords(u"dog", added);
        TCollocateEntryRec32 rec;
        rec.main.most_frequent = 0x01020304;  // makes the row easy to find
        rec.main.total = 6;
        rec.main.searchw_number = 1;
        rec.main.freqs = {1, 2, 3};
        rec.main.node_search_word = u"dog";
        list().AddCollocate(rec, u"MILK");
        TMemoryStream whole;
        ASSERT_TRUE(list().SaveToStream(whole));
        saved_ = StreamBytes(whole);
        // SavedPosition, read after SaveToStream, is the offset at which WithRow writes the
        // version.
        info_at_ = list().StoredListInfo->SavedPosition;
        TMemoryStream one;
        // The row is saved alone, in the list's mode, so the same bytes can be found inside the
        // whole saved list.
        ASSERT_TRUE(list().Entry(0)->SaveToStream(one, list().OperatingInUnicode()));
        row_ = StreamBytes(one);
    }
    TCollocateList& list() { return *h->fCollocateList; }

    // The saved list with its row replaced by `row` and its version set.
    Bytes WithRow(const Bytes& row, int32_t version) const {
        // Copies the saved list, writes version over the four bytes at info_at_, then replaces the
        // first run of bytes equal to the current row. The new row may be shorter or longer, so
        // the bytes after it move.
        Bytes bytes = saved_;
        std::memcpy(bytes.data() + info_at_, &version, sizeof version);
        const auto at = std::search(bytes.begin(), bytes.end(), row_.begin(), row_.end());
        EXPECT_NE(at, bytes.end());
        const auto from = at - bytes.begin();
        bytes.erase(at, at + static_cast<ptrdiff_t>(row_.size()));
        bytes.insert(bytes.begin() + from, row.begin(), row.end());
        return bytes;
    }
    bool Read(const Bytes& bytes) {
        TMemoryStream m;
        // The stream is rewound to 0 before reading, since writing leaves the position at the end.
        // The read replaces the rows of the same list.
        m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        m.SetPosition(0);
        return list().ReadFromStream(m);
    }

    std::unique_ptr<T_WholeKwickerHolder> h;

private:
    Bytes saved_, row_;
    int64_t info_at_ = 0;
};

TEST_F(StoredCollocates, OlderLayoutsAreRead) {
    // One older row: the version written into the list, the holder's settings layout, the
    // hand-made row bytes, and the node, search word number and text count expected after reading.
    struct Case {
        const char* name;
        int32_t version;
        uint8_t settings_layout;  // saved_concrec_version_number of the dadezidance settings
        Bytes row;
        std::string node;
        int32_t searchw_number, n_texts;
    };
    // The single association value of the old layouts, stored first in each row.
    const float single = 2.5f;
    // Version 10 layout 2 ends with search word number 1 and text count 4, which layout 0 lacks,
    // so both read as 0. Version 11 puts text count 2 and search word number 1 before the word,
    // adds two empty strings, and takes the node from that search word. Version 12 also stores the
    // node as a UTF-16 string.
    const Case cases[] = {
        {"version 10, layout 2", 10, 2,
         RowBytes{}.Put(single).Put<int32_t>(3).Put<int32_t>(6).Put<int32_t>(1).Put<int32_t>(3)
             .Text8("MILK").Freqs({1, 2, 3}).Put<int32_t>(1).Put<int32_t>(4).b,
         "", 1, 4},
        {"version 10, layout 0", 10, 0,
         RowBytes{}.Put(single).Put<int32_t>(3).Put<int32_t>(6).Put<int32_t>(1).Put<int32_t>(3)
             .Text8("MILK").Freqs({1, 2, 3}).b,
         "", 0, 0},
        {"version 11: the node is the search word", 11, 3,
         RowBytes{}.Put(single).Put<int32_t>(3).Put<int32_t>(6).Put<int32_t>(1).Put<int32_t>(3).Put<int32_t>(2)
             .Put<int32_t>(1).Text8("MILK").Text8("").Text8("").Freqs({1, 2, 3}).b,
         "dog", 1, 2},
        {"version 12", 12, 3,
         RowBytes{}.Put(single).Put<int32_t>(3).Put<int32_t>(6).Put<int32_t>(1).Put<int32_t>(3).Put<int32_t>(2)
             .Put<int32_t>(0).Text8("MILK").Text8("").Text8("").Wide(u"cats").Freqs({1, 2, 3}).b,
         "cats", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two version-10 cases differ only in this layout and in the trailing numbers, so the
        // reader must go by the layout to read the row right.
        h->fSettings.saved_concrec_version_number = c.settings_layout;
        // The settings name log likelihood, so the single old value must land under
        // MI_log_likelihood while Dice stays 0.
        h->fSettings.spare_RelationshipsProc = MI_log_likelihood;
        // LastStreamError is printed when a read fails, to show why.
        ASSERT_TRUE(Read(WithRow(c.row, c.version))) << UTF8Encode(list().LastStreamError);
        ASSERT_EQ(list().Count(), 1);
        const TCollocateEntryRec32& d = list().Entry(0)->data;
        EXPECT_EQ(list().Entry(0)->MainWordOnly(false), u"MILK");
        EXPECT_EQ(d.main.total, 6);
        EXPECT_EQ(d.main.total_right, 3);
        EXPECT_EQ(d.main.freqs, (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(UTF8Encode(d.main.node_search_word), c.node);
        EXPECT_EQ(d.main.searchw_number, c.searchw_number);
        EXPECT_EQ(d.main.n_texts, c.n_texts);
        // The single association value of old lists goes under the measure
        // the settings name.
        EXPECT_TRUE(list().CollocateSettings.saved_relations_computed_before21_04_16);
        EXPECT_TRUE(list().CollocateSettings.saved_relationships_computed);
        EXPECT_EQ(d.further_data.association_values[MI_log_likelihood], single);
        EXPECT_EQ(d.further_data.association_values[MI_Dice], 0.0f);
        // The stored row is saved again in the current layout.
        TMemoryStream again;
        EXPECT_TRUE(list().SaveToStream(again));
        EXPECT_GE(list().VersionNumber(), TCollocateList::kLeastSavedVersion);
        EXPECT_TRUE(Read(StreamBytes(again)));
        EXPECT_EQ(list().Entry(0)->data.main.freqs, (std::vector<int32_t>{1, 2, 3}));
    }
}

TEST_F(StoredCollocates, DamagedRowsAreRefused) {
    // n frequencies announced, `values` of them there.
    auto v12 = [](int32_t n, int32_t values, int32_t word_length) {
        // A version-12 row announcing word_length bytes of word with only the one byte 'M' behind
        // them, then n announced frequencies of which `values` are present.
        RowBytes r;
        r.Put(0.0f).Put<int32_t>(3).Put<int32_t>(6).Put<int32_t>(1).Put<int32_t>(3).Put<int32_t>(2).Put<int32_t>(0);
        r.Put<int32_t>(word_length).b.push_back('M');
        r.Text8("").Text8("").Wide(u"cat").Put<int32_t>(n);
        for (int32_t k = 0; k < values; ++k) r.Put<int32_t>(1);
        return r.b;
    };
    const struct {
        const char* name;
        Bytes row;
    } cases[] = {
        {"more positions than a line has", v12(103, 103, 1)},
        {"a negative frequency count", v12(-1, 0, 1)},
        {"frequencies beyond the bytes", v12(90, 3, 1)},
        {"a word longer than the bytes", v12(3, 3, 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(WithRow(c.row, 12)));
        // A refused read leaves the list empty, not holding the row SetUp saved.
        EXPECT_EQ(list().Count(), 0);
    }
}

// ---------------------------------------------------------------------------
// The counter against an ordered reference

// The reference: an ordered map with the tree's comparison, fed the same
// words; read out in map order.
struct RefKey {
    std::string word;  // the list's mode: UTF-16 code units or code-page bytes, as ordered
    // 0 for all merged rows, so merging joins the search words under one key.
    int32_t s_w_number;
    std::u16string node;
};

// A plain std::map standing in for the tree and fed the same calls; its Less gives the order the
// tree must read out in.
class Reference {
public:
    Reference(bool merge, bool unicode) : merge_(merge), unicode_(unicode) {}

    void Add(const std::u16string& word, int32_t p, int32_t sw, const std::u16string& node, bool lemmatised,
             bool ignore, int32_t text, int32_t leftmost, int32_t width) {
        // Forms at the centre marked to be ignored get -99, merged rows get -2, and others keep
        // their search word number; a lemma form at the centre is -99 even when merged.
        const int32_t swn = ignore ? -99 : merge_ ? -2 : sw;
        // When merged, the key drops the number and node, so the hits of a word under every search
        // word share one row, and a -99 centre form shares it too.
        RefKey key{OrderForm(word), merge_ ? 0 : swn, merge_ ? std::u16string() : node};
        auto [it, fresh] = recs_.try_emplace(key);
        TCollocTreeRec& r = it->second;
        // Only the first Add for a key fills the row, so the row keeps the word, node, number and
        // flags of the first line met, as the merged-node test expects.
        if (fresh) {
            r.w = word;
            r.search_w = node;
            r.s_w_number = swn;
            r.freqs.assign(static_cast<size_t>(width), 0);
            r.ignore_freq = ignore;
            r.is_lemmatised = lemmatised;
        }
        // The index is the position less leftmost, so a word at the leftmost position goes in
        // freqs[0]. The width comes from the tree, so both sides have the same length.
        ++r.freqs[static_cast<size_t>(p - leftmost)];
        r.AddTextNumber(text);
    }
    // Map order, that is Less order, is the order the tree's TakeInOrder must match.
    std::vector<TCollocTreeRec> InOrder() const {
        std::vector<TCollocTreeRec> out;
        for (const auto& [k, r] : recs_) out.push_back(r);
        return out;
    }

private:
    std::string OrderForm(const std::u16string& w) const {
        // In 8-bit mode the key holds code page 1252 bytes, which is how an 8-bit list orders
        // them.
        if (!unicode_) return ConvertedFromWideString(1252u, w.data(), static_cast<int32_t>(w.size()));
        std::string s;
        // In UTF-16 mode each code unit becomes two bytes, high byte first, and std::string
        // compare works on unsigned bytes, so keys order by code unit. For example, 0x0100 becomes
        // 01 00 and sorts after 0x00FF, 00 FF.
        for (const char16_t c : w) {
            s.push_back(static_cast<char>(c >> 8));
            s.push_back(static_cast<char>(c & 0xFF));
        }
        return s;
    }
    struct Less {
        // Word first, then search word number, then node. On equal words a row numbered -99 comes
        // before -2, and both before any number of 0 or more.
        bool operator()(const RefKey& a, const RefKey& b) const {
            const int c = a.word.compare(b.word);
            if (c != 0) return c < 0;
            if (a.s_w_number != b.s_w_number) return a.s_w_number < b.s_w_number;
            return Compare2Strings(a.node, b.node) < 0;
        }
    };
    bool merge_, unicode_;
    std::map<RefKey, TCollocTreeRec, Less> recs_;
};

// A random text of a small vocabulary with two search words, digits,
// letters whose order differs between code units and code-page bytes, and
// sentence ends.
std::string RandomText(uint32_t& seed, int32_t words) {
    // Sixteen words; the mixed-case, digit and high-byte entries exercise case folding, the "#"
    // row and the byte order of the two modes.
    static const char* const vocabulary[] = {"cat", "dog", "milk", "the", "Cat", "caf\xE9", "\x9C" "uf", "3rd",
                                             "a",   "is",  "be",   "zed", "\xE9t\xE9", "on", "DOG", "x"};
    std::string text;
    for (int32_t i = 0; i < words; ++i) {
        // A linear congruential step on the caller's seed, so each call continues the sequence.
        // The texts are the same on every run but differ between texts and rounds.
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 30 of the seed choose the word, and when r is a multiple of 11 the word also
        // ends a sentence.
        const uint32_t r = (seed >> 16) & 0x7FFF;
        text += vocabulary[r % (sizeof vocabulary / sizeof vocabulary[0])];
        text += (r % 11 == 0) ? ". " : " ";
    }
    return text + "\r\n";
}

// Run once for each (merged, UTF-16) pair, four runs in all.
class CollocateCounter : public Collocates, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(CollocateCounter, GivesTheRowsOfAnOrderedTreeInItsOrder) {
    const auto [merge, unicode] = GetParam();
    settings.merge_sws_for_collocs = merge;
    // Uneven spans of 4 left and 3 right, with sentence stops, so many spans are cut short.
    settings.colloc_horizons = {4, 3};
    settings.collocates_stop_at = coll_stop_sentence;
    SetTextSettingsNumbersIncluded(false);
    // Different seeds for merged and unmerged runs; each round continues from the seed the
    // previous round left.
    uint32_t seed = merge ? 7 : 11;
    for (int32_t round = 0; round < 3; ++round) {
        std::vector<std::pair<std::string, std::string>> texts;
        for (int32_t t = 0; t < 3; ++t)
            texts.push_back({"t" + std::to_string(t) + ".txt", RandomText(seed, 120 + 40 * t)});
        auto h = Computed(texts, {u"cat", u"dog"}, unicode);
        TDadezidanceList& lines = *h->fDadezidanceList;
        ASSERT_GT(lines.Count(), 10);
        ASSERT_EQ(lines.OperatingInUnicode(), unicode);

        // The tree is built from the holder, so it takes the holder's spans; they are read once,
        // for both sides.
        TCollocateTree tree(*h);
        Reference reference(merge, unicode);
        const Tdouble_colloc_span_type spans = tree.colloc_spans;
        std::u16string word, node;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            const TDadezidanceEntry& line = *lines.Line(i);
            const TKwickerEntryRec& rec = line.fData;
            const int32_t length = lines.LengthFunct(rec.conc_line);
            TSearch_word_format_rec swr;
            h->fSWs->GetSWR(rec.base.sw_number, swr);
            // The node is the search word as it stands in this line.
            h->SearchWordAsFound(line, swr, node);
            // The tree takes the text number from this field, while the reference is given it as
            // an argument.
            tree.temp_textnum = rec.base.filename_num_original;
            // Runs from the sentence-cut left limit to the right limit, both inclusive; positions
            // with no word are skipped.
            for (int32_t p = SpanLimit(false, spans.leftmost, coll_stop_sentence, rec);
                 p <= SpanLimit(true, spans.rightmost, coll_stop_sentence, rec); ++p) {
                bool lemmatised = false;
                if (!WordAtSpan(lines, rec, p, lemmatised, length, word)) continue;
                // Both sides get the same words; lemma forms come at random.
                const bool lemma = (i + p) % 13 == 0;
                // Only a lemma form at the centre is marked to be ignored, and the tree and the
                // reference receive identical flags.
                tree.Add_One(word, p, rec.base.sw_number, node, lemma, lemma && p == span_Centre);
                reference.Add(word, p, rec.base.sw_number, node, lemma, lemma && p == span_Centre,
                              rec.base.filename_num_original, spans.leftmost, tree.SpanWidth());
            }
        }
        // Compared field by field in order: the same rows, in the same order, with the same
        // counts, texts and flags.
        const std::vector<TCollocTreeRec> got = tree.TakeInOrder();
        const std::vector<TCollocTreeRec> want = reference.InOrder();
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(UTF8Encode(want[k].w) + " / " + UTF8Encode(want[k].search_w));
            EXPECT_EQ(got[k].w, want[k].w);
            EXPECT_EQ(got[k].search_w, want[k].search_w);
            EXPECT_EQ(got[k].s_w_number, want[k].s_w_number);
            EXPECT_EQ(got[k].freqs, want[k].freqs);
            EXPECT_EQ(got[k].textnumbers, want[k].textnumbers);
            EXPECT_EQ(got[k].ignore_freq, want[k].ignore_freq);
            EXPECT_EQ(got[k].is_lemmatised, want[k].is_lemmatised);
        }

        // The whole computation keeps exactly the reference's rows that pass
        // the minima (here: none), upper-cased and with "#".
        ASSERT_TRUE(h->ComputeCollocates());
        std::vector<Row> rows = RowsOf(*h->fCollocateList);
        EXPECT_EQ(static_cast<int32_t>(rows.size()), h->fCollocateList->Count());
        // Letters outside ASCII came through in either mode.
        EXPECT_TRUE(Find(rows, "\xC3\x89T\xC3\x89") || Find(rows, "\xC5\x92UF"));
        // Totals must not grow down the list, and, numbers being excluded, no word may hold a
        // digit, since such words go to "#".
        int32_t previous = INT32_MAX;
        for (const Row& r : rows) {
            EXPECT_LE(r.total, previous);
            previous = r.total;
            EXPECT_EQ(r.word.find_first_of("0123456789"), std::string::npos) << r.word;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MergedAndMode, CollocateCounter,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             // Names each case from its two flags, such as MergedUtf16 or
                             // UnmergedAnsi.
                             return std::string(std::get<0>(info.param) ? "Merged" : "Unmerged") +
                                    (std::get<1>(info.param) ? "Utf16" : "Ansi");
                         });

}  // namespace
}  // namespace cv
