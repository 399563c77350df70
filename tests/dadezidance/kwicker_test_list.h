// A dadezidance line list for the line tests: rows of TDadezidanceEntry with
// a source-text list of names held here.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_links.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace kwtest {

using namespace cv;

// Rows of TDadezidanceEntry on a list that answers its own links: source-text names, their order,
// settings, reference word list and lemma flag all come from the public fields below, which tests
// set directly. Lookups out of range record a gtest failure and carry on, so one bad index fails
// the test without stopping it.
class TLineList : public TCVBaseDataClass, public TDadezidanceListLinks {
public:
    // The base gets a null first argument, the TDadezidanceEntry factory that NewLine and MakeLine
    // call, and the unicode mode and code page given here.
    explicit TLineList(bool unicode, uint16_t code_page = 1252)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TDadezidanceEntry>, grid_dadezidance, lt_dadezidance_list,
                           unicode, code_page, 0x0409, 1) {}

    std::vector<std::u16string> texts;
    // When filled it needs an entry for each text, since text number n reads order[n - 1].
    std::vector<int32_t> order;  // order[filename_num_original - 1]: current row; empty = identity
    // Counts calls to FlagDudFilenames, so a test can check how many times the list flagged names.
    int dud_flags = 0;
    bool files_in_place = false;
    TConcSettingsRec32 settings;
    TCVWordList* reference = nullptr;
    bool lemmas = false;

    int32_t SourceTextCount() override { return static_cast<int32_t>(texts.size()); }
    // A line's text is looked up only when it names one of the list.
    std::u16string SourceTextName(int32_t row) override {
        // An out-of-range row fails the test but still returns an empty name, so the caller runs
        // on.
        if (row < 0 || row >= SourceTextCount()) {
            ADD_FAILURE() << "source text " << row << " looked up";
            return u"";
        }
        return texts[static_cast<size_t>(row)];
    }
    int32_t SourceTextOrderedIndex(int32_t n) override {
        if (n < 1 || n > SourceTextCount()) {
            ADD_FAILURE() << "text number " << n << " looked up";
            return -1;
        }
        // Text numbers are 1-based: with no order, text 3 is row 2.
        return order.empty() ? n - 1 : order[static_cast<size_t>(n - 1)];
    }
    int64_t SourceTextSizeOnDisk(int32_t row) override {
        if (row < 0 || row >= SourceTextCount()) ADD_FAILURE() << "size of text " << row << " looked up";
        // After the check, the size always comes from the base links class, in range or not.
        return TDadezidanceListLinks::SourceTextSizeOnDisk(row);
    }
    void FlagDudFilenames() override { ++dud_flags; }
    bool AtLeastOneTextFileInPlace() override { return files_in_place; }
    const TConcSettingsRec32& ConcSettings() override { return settings; }
    TCVWordList* ReferenceWordList() override { return reference; }
    bool UsingLemmalist() override { return lemmas; }

    // Builds an entry through the constructor's factory in the list's current mode; the entry is
    // not added to the list.
    TDadezidanceEntry* NewLine() {
        return static_cast<TDadezidanceEntry*>(fEntriesClass(this, fOperatingInUnicode));
    }
};

// Three texts are set, so text numbers 1 to 3 are valid for lines of this list; the version
// defaults to 24.
inline TCVListPtr<TLineList> NewLineList(bool unicode, int32_t version = 24) {
    auto list = CreateList<TLineList>(unicode);
    list->SetVersionNumber(version);
    list->texts = {u"C:\\texts\\one.txt", u"C:\\texts\\two.txt", u"C:\\texts\\three.txt"};
    return list;
}

inline rectest::Bytes Fixture(const char* name) {
    return testing_support::ReadFileBytes(std::filesystem::path(CV_FIXTURES_DIR) / "dadezidance" / name);
}

inline void Fill(TMemoryStream& s, const rectest::Bytes& bytes) {
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The rewind runs even for empty bytes, so ReadFromStream starts at byte 0.
    s.SetPosition(0);
}

// A whole list saved, expected to succeed; and a list read from bytes.
template <class List>
rectest::Bytes Saved(List& list) {
    TMemoryStream s;
    // EXPECT rather than ASSERT: a failed save still returns whatever the stream holds, and the
    // failure prints LastStreamError.
    EXPECT_TRUE(list.SaveToStream(s)) << UTF8Encode(list.LastStreamError);
    return rectest::StreamBytes(s);
}
template <class List>
bool Load(List& list, const rectest::Bytes& bytes) {
    TMemoryStream s;
    Fill(s, bytes);
    return list.ReadFromStream(s);
}

// A line of `text` whose words (split at spaces) round the word that starts
// at `midpoint` get their positions; a word ending in "," is followed by
// punctuation, one ending in "." by a sentence end.
inline TDadezidanceEntry* MakeLine(TCVBaseDataClass& list, const std::u16string& text, int16_t midpoint) {
    auto* e = static_cast<TDadezidanceEntry*>(list.EntriesClass()(&list, list.OperatingInUnicode()));
    TKwickerEntryRec& d = e->fData;
    d.conc_line = e->NewEntryString(text);
    d.base.midpoint = midpoint;
    // Both collocation lists exist before the loops below append to them.
    d.MakeLeftCollocs();
    d.MakeRightCollocs();
    std::vector<TSortInfoRec> words;
    int32_t centre = -1;
    // Splits at every space; since i steps to j + 1 and runs while i <= size, two spaces in a row
    // or a trailing space give a word of length 0. For "we saw the cat" with midpoint 7 the starts
    // are -7, -4, 0 and 4.
    for (size_t i = 0; i <= text.size();) {
        size_t j = text.find(u' ', i);
        if (j == std::u16string::npos) j = text.size();
        TSortInfoRec r;
        r.start_position = static_cast<int16_t>(static_cast<int32_t>(i) - midpoint);
        r.coll_length = static_cast<int16_t>(j - i);
        // An empty word has no last character and counts as no barrier.
        const char16_t last = j > i ? text[j - 1] : u' ';
        r.barrier = last == u'.' ? coll_stop_sentence : last == u',' ? coll_stop_punctuation : coll_stop_none;
        // Only a word starting exactly at midpoint is the centre; a midpoint inside a word leaves
        // centre at -1 and fails the check below.
        if (static_cast<int32_t>(i) == midpoint) centre = static_cast<int32_t>(words.size());
        words.push_back(r);
        i = j + 1;
    }
    EXPECT_GE(centre, 0);
    for (int32_t k = 0; k < static_cast<int32_t>(words.size()); ++k) {
        // Word k goes to the slot one step per word away from span_Centre: slots in the fixed
        // range are stored in place, slots past it up to span_R51 are appended to the right list
        // in text order, and slots beyond span_R51 are dropped.
        const int32_t s = span_Centre + k - centre;
        if (s >= TFixedSortSpanRange_Low && s <= TFixedSortSpanRange_High)
            SetFixedSortPosition(d.base, s, words[static_cast<size_t>(k)]);
        else if (s < TFixedSortSpanRange_Low && s >= 0)
            ;  // added below, nearest first
        else if (s > TFixedSortSpanRange_High && s <= span_R51)
            d.RightCollocs()->AddSortInfo(words[static_cast<size_t>(k)]);
    }
    // Appends to the left list nearest first, from the sixth word left of the centre outward,
    // while the word's slot stays at or above 0.
    for (int32_t k = centre - 6; k >= 0 && span_Centre + k - centre >= 0; --k)
        d.LeftCollocs()->AddSortInfo(words[static_cast<size_t>(k)]);
    return e;
}

}  // namespace kwtest
