// A word-list holder test fixture: a private folder, the tag cache folder and
// the text and word-list settings of a small English corpus, all restored
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/shared_chosen_files.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/tag_handler_support.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv::testing_support {

// Copies each char of the string as one byte, with no encoding step, so tests can write
// Windows-1252 or UTF-8 bytes exactly as spelled.
inline Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "prefix|word f n_files" for each row, in UTF-8 ("word f n_files" without a prefix).
inline std::vector<std::string> RowsOf(TCVWordList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TWordlistEntry* e = list.Entry(i);
        // An empty prefix or tag leaves row empty, so no "|" separator is added and the row starts
        // with the word.
        std::string row = UTF8Encode(list.PointerToWideString(e->data.prefix_or_tag));
        if (!row.empty()) row += "|";
        out.push_back(row + UTF8Encode(list.GetMainWordOfRow(i)) + " " + std::to_string(e->data.f) + " " +
                      std::to_string(e->data.n_files));
    }
    return out;
}

// SetUp changes process-wide settings and globals; each saved_ field keeps the value it overwrote
// so TearDown can put it back.
class WordListHolderFixture : public TagHandlerTest {
protected:
    void SetUp() override {
        TagHandlerTest::SetUp();
        // The settings are read before anything is changed, so TearDown restores whatever the
        // previous test left rather than fixed defaults.
        GetTextSettings(saved_text_);
        GetWordlistSettings(saved_wl_);
        textsett_rec32 t = saved_text_;
        t.language_info.lcid = 0x0409;
        t.language_info.win_codepage = 1252;
        t.language_info.cores = BogStandardColours();
        t.numbers_included = true;
        // INT32_MAX as the limit lets a run take any number of texts.
        t.max_texts = INT32_MAX;
        t.must_use_Unicode = false;
        t.tag_treatment_computing = wltt_tags_as_prefix;
        SetTextSettings(t);
        SetWordlistSettings(OpenWordlistSettings(false));
        // The own window handle, current tool and batch record are all saved before the tool is
        // switched to the word list.
        saved_hwnd_ = global_own_HWnd;
        saved_tool_ = current_tool_var;
        current_tool_var = tt_wordlist;
        saved_batch_ = BatchProcedures;
        ResetMessageState();
    }
    void TearDown() override {
        SetTextSettings(saved_text_);
        SetWordlistSettings(saved_wl_);
        global_own_HWnd = saved_hwnd_;
        current_tool_var = saved_tool_;
        BatchProcedures = saved_batch_;
        // This flag is not saved in SetUp; it is always reset to false, whatever a run left.
        Global_Busy_Dont_Show_Data = false;
        // The base fixture is torn down last, the reverse of SetUp's order.
        TagHandlerTest::TearDown();
    }

    std::unique_ptr<TSharedChosenFilesClass> Files(const std::vector<std::string>& names) {
        auto files = std::make_unique<TSharedChosenFilesClass>(false, TNotifyEvent{}, tt_wordlist);
        // Each name must be accepted; a refusal is reported with its name, but the set is still
        // returned with the names that were added.
        for (const std::string& n : names) EXPECT_TRUE(files->ToolAddAFile(NameOf(n))) << n;
        return files;
    }
    static std::unique_ptr<T_WholeWordlistHolder> NewHolder(TTextTagHandler* tags = nullptr) {
        // Every callback is an empty default, and tags defaults to null.
        return std::make_unique<T_WholeWordlistHolder>(lt_word_list, TGetCentreOfMainFormEvent{},
                                                       TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false,
                                                       tags, nullptr);
    }
    // Only a note equal to the whole line counts; a note that merely contains it does not.
    static bool NotesHave(T_WholeWordlistHolder& h, const std::u16string& line) {
        for (int32_t i = 0; i < h.MainNotes().Count(); ++i)
            if (h.MainNotes()[i] == line) return true;
        return false;
    }

    textsett_rec32 saved_text_;
    wordlist_settings_rec saved_wl_;
    HWND saved_hwnd_ = 0;
    tool_type saved_tool_{};
    TBatchProceduresRec saved_batch_;
};

}  // namespace cv::testing_support
