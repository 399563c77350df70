// The fixture of the whole-dadezidance holder tests: settings for short
// lines, tiny texts and a run of the holder over them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corpus/input/shared_chosen_files.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/records/collocate_records.h"
#include "platform/vcl/StringLists.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace testing_support {

// A collocate script filter that every word of a small test list passes.
inline TCollocateScriptSettings OpenCollocateScriptFilter() {
    // The five maxima are set far above what a few tiny texts can reach; every other field keeps
    // its value-initialised state.
    TCollocateScriptSettings filter{};
    filter.max_wordlength = 100;
    filter.max_wordfreq = 1000;
    filter.max_N_files = 1000;
    filter.max_collocate_total_column = 1000;
    filter.max_collocate_list_total = 1000;
    return filter;
}

class KwickerHolder : public testing_support::WordListHolderFixture {
protected:
    // The base fixture is set up first, then the lemmatiser. The concordance record is read,
    // changed and written back, so fields left alone keep their stored values. A test that changes
    // the record again later starts from these values.
    void SetUp() override {
        WordListHolderFixture::SetUp();
        CV7CorvaneLemmatiser_initialization();
        current_tool_var = tt_kwicker;
        TConcSettingsRec32 s;
        GetConcSaveRec(s);
        s.entries_wanted_per_sw = 1000;
        s.characters_to_save_on_disk = 20;
        s.avoid_hits_within_X_words = -1;
        s.with_context = false;
        s.with_exclusion = false;
        // Lines sort first on the first word right of the hit, then on the first and second words
        // to its left. WordsAfterHits reports that right-hand word, so expected lists in the tests
        // come out in alphabetical order.
        s.Treblesort[0] = cs_right1;
        s.Treblesort[1] = cs_left1;
        s.Treblesort[2] = cs_left2;
        SetConcSaveRec(s);
        // Automatic duplicate removal starts off, so each test that wants it turns it on itself.
        SetRemoveDuplicatesAutomatically(tt_kwicker, false);
        SetPostProcessSaveFilenames(false);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the lemmatiser is finalised before the base
        // fixture is torn down.
        CV7CorvaneLemmatiser_finalization();
        WordListHolderFixture::TearDown();
    }

    // Each name goes through NameOf before it is added. A failed add is reported with that name
    // but does not stop the test, so the set can end up holding fewer files than names. An empty
    // name list gives an empty set, which the test for no texts relies on.
    std::unique_ptr<TSharedChosenFilesClass> Texts(const std::vector<std::string>& names) {
        auto files = std::make_unique<TSharedChosenFilesClass>(false, TNotifyEvent{}, tt_kwicker);
        for (const std::string& n : names) EXPECT_TRUE(files->ToolAddAFile(NameOf(n))) << n;
        return files;
    }
    // The holder is built for the dadezidance list type with empty callbacks. Only stop_list
    // varies, and the stop-word removal test passes true for it.
    static std::unique_ptr<T_WholeKwickerHolder> NewKwicker(bool stop_list = false) {
        return std::make_unique<T_WholeKwickerHolder>(lt_dadezidance_list, TGetCentreOfMainFormEvent{},
                                                      TOnMainListEntriesKnown{}, TOnFileInformation{}, stop_list,
                                                      false, nullptr, nullptr);
    }
    // The dadezidance of the texts for the search words.
    bool Run(T_WholeKwickerHolder& h, TSharedChosenFilesClass& files, const std::vector<std::u16string>& words,
             int32_t& converted) {
        // The search words are added to the items in the given order, so the first one becomes
        // search word 0. MakeDadezidance writes converted through its reference, and the tests
        // read it afterwards as the number of texts converted.
        TSearchWordItems items(TIgnore_tag_type{}, 0x0409, false);
        TIntegerDynArray added;
        for (const auto& w : words) items.AddedSearchWords(w, added);
        return h.MakeDadezidance(files, items, {}, {}, nullptr, nullptr, nullptr, 0, converted,
                                 lt_dadezidance_list, 0, false);
    }
    // The word after the hit of each line, and the short name of its text.
    static std::vector<std::string> WordsAfterHits(T_WholeKwickerHolder& h) {
        std::vector<std::string> out;
        TDadezidanceList& list = *h.fDadezidanceList;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TDadezidanceEntry* e = list.Line(i);
            const std::u16string text = e->LineText();
            // The start skips the hit and the one character after it. For example, a midpoint of
            // 20 and a three-character hit give 20 + 3 + 1 = 24. If nothing follows the hit in the
            // saved characters, the word comes out empty, shown as just "@name".
            const size_t from = static_cast<size_t>(e->fData.base.midpoint) + e->fData.base.hit_characters + 1;
            // With no later space, to is npos, and passing npos as the length to substr takes the
            // rest of the line.
            const size_t to = text.find(u' ', from);
            const std::u16string name =
                h.fTextFilesWithSearchWord->GetFilename(e->fData.base.filename_num_original - 1, true);
            out.push_back(UTF8Encode(text.substr(from, to == std::u16string::npos ? to : to - from)) + "@" +
                          UTF8Encode(name.substr(name.find_last_of(u'/') + 1)));
        }
        return out;
    }
    // Each note line containing the text is returned, in note order; if none matches, the vector
    // is empty.
    static std::vector<std::u16string> Notes(T_WholeKwickerHolder& h, const std::u16string& containing) {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < h.MainNotes().Count(); ++i)
            if (h.MainNotes()[i].find(containing) != std::u16string::npos) out.push_back(h.MainNotes()[i]);
        return out;
    }
};

}  // namespace testing_support
}  // namespace cv
