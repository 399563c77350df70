// The results holder: saving, the list of result lists, the settings
// refresh and the small services the tool holders share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "corpus/input/warning_dialogs.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_derived.h"
#include "platform/controls/ControlDPI.h"
#include "platform/zip/ZipArchive.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "styledcontrols/MyStyledTMSComponents.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/results_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::NewHolder;
using testing_support::ReadFileBytes;
using testing_support::RunningTool;
using testing_support::WriteFileBytes;

// Every test runs in a fresh temporary folder with the word-list tool running. TearDown resets the
// tokenpool before the folder goes, so text or plot settings a test writes into the buffer do not
// carry over to the next test.
class ResultsHolder : public testing_support::TempFolderTest {
protected:
    ResultsHolder() : TempFolderTest("results_holder_") {}
    void TearDown() override {
        ResetTokenpool();
        TempFolderTest::TearDown();
    }
    // Counts every entry directly in the test folder, files and subfolders alike, without
    // recursing. A failed save that left a temporary file behind would raise the count above one.
    size_t FilesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // Held as a member, so the tool stays set for the fixture's whole life and the previous tool
    // comes back when the fixture is destroyed, after TearDown.
    RunningTool tool_{tt_wordlist};
};

// "res" has no extension, so the list type's default is appended. "res.dat" keeps its own.
// "dir.x/res" shows that a dot in a folder name does not count as an extension. The folder is
// created first so the third save has somewhere to write.
TEST_F(ResultsHolder, SaveAddsTheDefaultExtensionOnlyWhenMissing) {
    fs::create_directories(PathOf("dir.x"));
    const std::u16string ext = DefaultExtFromListType(lt_word_list);
    struct Case {
        std::string given, written;
    };
    for (const Case& c : {Case{"res", "res" + UTF8Encode(ext)}, Case{"res.dat", "res.dat"},
                          Case{"dir.x/res", "dir.x/res" + UTF8Encode(ext)}}) {
        auto h = NewHolder();
        h->MainFile.ListType = lt_word_list;
        ASSERT_TRUE(h->SaveToFile(NameOf(c.given), 0, 0, 0)) << c.given;
        EXPECT_TRUE(fs::exists(PathOf(c.written))) << c.given;
        // SavedFilename records the name actually written, appended extension included.
        EXPECT_EQ(h->SavedFilename, NameOf(c.written));
    }
}

// Writes part of its body and then fails, by answering False or by raising.
class FailingHalfWayHolder : public TCorvaneholder {
public:
    explicit FailingHalfWayHolder(bool raise)
        : TCorvaneholder({}, {}, {}, {}, false, false, nullptr, nullptr), raise_(raise) {}
    // The base body goes into the stream first, so the failure comes only after real bytes were
    // written. The ten extra bytes make any partly written file differ from the old one.
    bool SaveToStream(TStream& stream) override {
        if (!TCorvaneholder::SaveToStream(stream)) return false;
        const uint8_t body[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        stream.WriteBuffer(body, sizeof body);
        if (raise_) throw EWriteError(u"Stream write error");
        return false;
    }

private:
    bool raise_;
};

// Both failure styles are tried, answering false and raising. The old file is rewritten each
// round. After a failed save the old bytes must be intact, SavedFilename unchanged, and the folder
// must hold only that one file.
TEST_F(ResultsHolder, SaveFailingHalfWayLeavesTheOldFile) {
    const Bytes old = {'o', 'l', 'd', ' ', 'r', 'e', 's', 'u', 'l', 't', 's'};
    for (bool raise : {false, true}) {
        WriteFileBytes(PathOf("res.lst"), old);
        FailingHalfWayHolder h(raise);
        h.SavedFilename = u"before";
        EXPECT_FALSE(h.SaveToFile(NameOf("res.lst"), 0, 0, 0));
        EXPECT_EQ(ReadFileBytes(PathOf("res.lst")), old);
        EXPECT_EQ(h.SavedFilename, u"before");
        EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left
    }
}

// The folder is made read-only, so no new or temporary file can be created beside the old one.
TEST_F(ResultsHolder, SaveIntoAReadOnlyFolderLeavesTheOldFile) {
    const Bytes old = {'o', 'l', 'd'};
    WriteFileBytes(PathOf("res.lst"), old);
    ::chmod(dir_.c_str(), 0555);
    // Checked before saving: a user who ignores permission bits can still write, and then the test
    // is skipped rather than failed.
    const bool writable = ::access(dir_.c_str(), W_OK) == 0;
    auto h = NewHolder();
    const bool saved = h->SaveToFile(NameOf("res.lst"), 0, 0, 0);
    ::chmod(dir_.c_str(), 0755);
    if (writable) GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(PathOf("res.lst")), old);
}

// Zero and negative max_texts both become INT32_MAX through the setter; a positive value such as
// 10 is kept as given.
TEST_F(ResultsHolder, TextSettingsWriterMakesMaxTextsUnlimited) {
    for (auto [given, kept] : {std::pair{0, INT32_MAX}, std::pair{-5, INT32_MAX}, std::pair{10, 10}}) {
        auto h = NewHolder();
        textsett_rec32 s{};
        s.max_texts = given;
        h->SetTextSettings(s);
        EXPECT_EQ(h->TextSettings().max_texts, kept) << given;
    }
}

// The buffer's settings are first changed away from a new holder's defaults (max_texts 0, lcid
// 0x0416, uniform_plot flipped). The refresh then has to bring all three into the holder, with
// max_texts following the same unlimited rule as the setter.
TEST_F(ResultsHolder, SettingsRefreshTakesTheBuffersTextAndPlotSettings) {
    textsett_rec32 text{};
    GetTextSettings(text);
    text.max_texts = 0;
    text.language_info.lcid = 0x0416;
    SetTextSettings(text);
    TGeneralPlotSettings plot{};
    GetPlotSettings(plot);
    plot.uniform_plot = !plot.uniform_plot;
    SetPlotSettings(plot);

    auto h = NewHolder();
    h->UpdateSettingsFromTextbuf(233);
    EXPECT_EQ(h->TextSettings().max_texts, INT32_MAX);
    EXPECT_EQ(h->TextSettings().language_info.lcid, 0x0416u);
    EXPECT_EQ(bool(h->plot_settings.uniform_plot), bool(plot.uniform_plot));
}

TEST_F(ResultsHolder, ClientHeightOrWidthFromTheHead) {
    struct Case {
        int32_t height, width, screen_res, available;
        bool want_height, ok;
        int32_t value;
    };
    // A zero height or width means nothing is stored, so ok is false. With 1000 available, 900 is
    // too big and three quarters, 750, is answered. A negative screen_res gives the dpi the size
    // was written at; the numbers fit scaling to 96 dpi: 960*96/192 = 480 and 100*96/144 = 66.7,
    // rounded to 67. A positive resolution or INT32_MIN leaves the size unscaled.
    const Case cases[] = {
        {0, 1200, 0, 1000, true, false, 0},      // no stored height
        {900, 0, 0, 1000, true, false, 0},       // no stored width
        {900, 1200, 0, 1000, true, true, 750},   // three quarters of what is available
        {900, 1200, 0, 4000, true, true, 900},
        {900, 1200, 0, 4000, false, true, 1200},
        {960, 1200, -192, 4000, true, true, 480},  // written at 192 dpi
        {100, 1200, -144, 4000, true, true, 67},   // 66.7 rounded
        {900, 1200, 120, 4000, true, true, 900},   // a positive resolution is not scaled
        {900, 1200, INT32_MIN, 4000, true, true, 900},
    };
    for (const Case& c : cases) {
        auto h = NewHolder();
        h->SetCheckHeight(c.height);
        h->SetCheckWidth(c.width);
        h->SetCheckDPI(c.screen_res);
        TClientDimension res;
        h->TryToGetClientHeightOrWidth(c.available, c.want_height, res);
        EXPECT_EQ(res.ok, c.ok) << c.height << " " << c.screen_res;
        if (c.ok) {
            EXPECT_EQ(res.value, c.value) << c.height << " " << c.screen_res;
        }
    }
    // The largest dimension at a scale of 1 must come back as INT32_MAX rather than overflowing.
    EXPECT_EQ(DimensionScaledForDPI(INT32_MAX, 1), INT32_MAX);
}

// Each case starts from the same first record, then adds a later record that differs in one flag.
// Each format flag then marks the formats as mixed; ThisFileNotWanted does not. The file size
// differs in every case, so a size change alone never counts.
TEST_F(ResultsHolder, LaterTextsInOtherFormatsMakeTheFormatsMixed) {
    auto h = NewHolder();
    TFileHandledRec first{};
    first.This_text_is_unicode = true;
    first.Complete_File_size = 100;

    using Flag = TStoredBoolean TFileHandledRec::*;
    struct Case {
        Flag flag;
        bool mixed;
    };
    for (const Case& c : {Case{&TFileHandledRec::HTML_text, true}, Case{&TFileHandledRec::within_a_zip, true},
                          Case{&TFileHandledRec::This_text_is_unicode, true},
                          Case{&TFileHandledRec::Had_to_convert_to_unicode, true},
                          Case{&TFileHandledRec::UTFSigned, true},
                          Case{&TFileHandledRec::ThisFileNotWanted, false}}) {
        // True marks the first text. The check right after shows that this call clears the mixed
        // flag left by the previous case.
        h->UpdateAllFileHandledInfo(first, true);
        EXPECT_FALSE(h->mixed_text_formats);
        TFileHandledRec later = first;
        later.Complete_File_size = 999;
        later.*c.flag = !bool(later.*c.flag);
        h->UpdateAllFileHandledInfo(later, false);
        EXPECT_EQ(h->mixed_text_formats, c.mixed);
        // AllFileHandledInfo keeps the first text's record; later records are only compared with
        // it.
        EXPECT_EQ(h->AllFileHandledInfo.Complete_File_size, 100);  // the first text's record stays
    }
}

class PlainList : public TCVBaseLemmaMatchCapableList {
public:
    PlainList()
        : TCVBaseLemmaMatchCapableList(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order,
                                       lt_word_list, true, 1252, 0x0409, 1) {}
};

// The nil entry is added first, so the list sits at index 1. Items answers nullptr both past the
// end (2) and below zero (-1). The callback given to Add becomes the list's
// fOnGetCentreOfMainForm.
TEST_F(ResultsHolder, ListOfListsSkipsNilEntriesAndHandsOnTheEvent) {
    auto h = NewHolder();
    EXPECT_TRUE(h->ModifiedListTypes().Empty());
    auto list = CreateList<PlainList>();
    // A modification is set so that ClearListsModified has something to clear.
    list->ListModified.Include(mod_sorting);
    bool asked = false;
    h->CVBaseLists().Add(nullptr, {});
    h->CVBaseLists().Add(list.get(), [&] {
        asked = true;
        return TPoint{};
    });
    list->fOnGetCentreOfMainForm();
    EXPECT_TRUE(asked);
    EXPECT_EQ(h->CVBaseLists().Items(2), nullptr);
    EXPECT_EQ(h->CVBaseLists().Items(-1), nullptr);

    h->ClearListsModified();
    EXPECT_TRUE(list->ListModified.Empty());

    // A language change on the holder reaches each list in its list of lists; the list's fLCID
    // follows the new lcid.
    fixed_lang_details_rec32 language{};
    language.lcid = 0x0416;
    h->SetTextSettings_Language(language);
    EXPECT_EQ(list->fLCID, 0x0416u);
}

// The archive is built in its own scope, so it is closed before it is counted.
TEST_F(ResultsHolder, ZipArchivesCountTheirTexts) {
    {
        TZipArchive zip(NameOf("three.zip"), zmCreate);
        for (const char16_t* entry : {u"a.txt", u"b.txt", u"c.txt"}) zip.AddFromMemory(entry, "x", 1, 0);
        zip.Close();
    }
    WriteFileBytes(PathOf("plain.txt"), {'x'});
    TStringList names;
    for (const char* n : {"three.zip", "plain.txt", "missing.zip"}) names.Add(NameOf(n));
    auto h = NewHolder();
    h->SetTotalTextsToProcess(3);
    h->CheckAllFnamesForZippedEntries(names);
    // Each archive's one slot is replaced by its entries: three.zip adds 2, plain.txt adds 0, and
    // missing.zip removes its 1.
    EXPECT_EQ(h->TotalTextsToProcess(), 3 + 2 + 0 - 1);  // a missing archive holds no texts
}

// The recorded prompts stand in for the dialog. Exactly one message is expected, naming the full
// path joined from Path and ShortFileName.
TEST_F(ResultsHolder, UnreadableTextIsReported) {
    TRecordingPrompts prompts;
    auto h = NewHolder();
    TChosenFileDetailsFullRec d{};
    d.Path = u"/corpus";
    d.basics.ShortFileName = u"a.txt";
    h->DudTextFile(d);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(u"/corpus/a.txt"), std::u16string::npos);
}

// Each tag display maps to one menu item. After a load, exactly that item is checked among 219,
// 220, 221 and 223.
TEST_F(ResultsHolder, MenuChecksFollowTheTagDisplay) {
    const std::pair<TWordListTagTreatment, int32_t> cases[] = {
        {wltt_none, 219}, {wltt_tags_as_prefix, 220}, {wltt_tags_as_suffix, 221}, {wltt_list_tags_only, 223}};
    for (auto [display, tag] : cases) {
        auto h = NewHolder();
        h->SetTextSettingsTagDisplay(display);
        h->CheckMenuItemsAfterLoadFromFile();
        for (int32_t t : {219, 220, 221, 223}) EXPECT_EQ(GetMenuItemChecked(t), t == tag) << tag << " " << t;
    }
}

// The expected order is: own note first, then a line starting "merged with <name> ", then the
// other holder's notes in order. The tab-led detail line is kept as it is.
TEST_F(ResultsHolder, MergeAppendsTheMergeNoteAndTheOthersNotes) {
    auto h = NewHolder();
    auto other = NewHolder();
    h->MainNotes().Add(u"mine");
    other->MainNotes().Add(u"theirs");
    other->MainNotes().Add(u"\tdetail");
    ASSERT_TRUE(h->MergeWith(other.get(), u"other.lst"));
    ASSERT_EQ(h->MainNotes().Count(), 4);
    EXPECT_EQ(h->MainNotes()[1].rfind(u"merged with other.lst ", 0), 0u);
    EXPECT_EQ(h->MainNotes()[2], u"theirs");
    EXPECT_EQ(h->MainNotes()[3], u"\tdetail");
}

// Each sort must cause exactly one redraw, so the reordering happens inside one update. By number,
// the column after the tab is compared, and "ascending" puts 10 before 2. By text, whole lines
// compare, so a.txt leads.
TEST_F(ResultsHolder, LemmaListBoxSortedInsideOneUpdate) {
    auto h = NewHolder();
    TStyledColumnListbox box;
    for (const char16_t* line : {u"b.txt\t3", u"a.txt\t10", u"c.txt\t2"}) box.Items().Add(line);
    struct Case {
        bool by_number, ascending;
        std::u16string first, last;
    };
    // The runtime's number comparison puts the larger number first in its
    // ascending order (a frequency order).
    for (const Case& c : {Case{true, true, u"a.txt\t10", u"c.txt\t2"}, Case{true, false, u"c.txt\t2", u"a.txt\t10"},
                          Case{false, true, u"a.txt\t10", u"c.txt\t2"}, Case{false, false, u"c.txt\t2", u"a.txt\t10"}}) {
        const int32_t redraws = box.RedrawCount();
        ASSERT_TRUE(h->SortLemmaListShowing(&box, c.by_number, c.ascending));
        EXPECT_EQ(box.RedrawCount(), redraws + 1);
        ASSERT_EQ(box.Items().Count(), 3);
        EXPECT_EQ(box.Items()[0], c.first);
        EXPECT_EQ(box.Items()[2], c.last);
    }
    // An object that is not a column listbox is refused with false.
    TObject not_a_box;
    EXPECT_FALSE(h->SortLemmaListShowing(&not_a_box, true, true));
}

// The expected values fit sqrt(third/(count-1)): sqrt(8/2) = 2 and sqrt(36/4) = 3. A count of 1
// gives 0, and word_stats keeps its raw 8.
TEST(ResultsHolderUnit, StandardDeviationsFinishedExceptForWords) {
    TOne_text_stats_rec stats{};
    for (auto& r : stats.base.text_info) r = {3, 1.0f, 8.0f};
    stats.base.text_info[paragraph_stats] = {1, 1.0f, 8.0f};
    stats.base.type_token100 = {5, 1.0f, 36.0f};
    FinishStandardDeviations(stats);
    EXPECT_FLOAT_EQ(stats.base.text_info[word_stats].std_dev, 8.0f);
    EXPECT_FLOAT_EQ(stats.base.text_info[sentence_stats].std_dev, 2.0f);
    EXPECT_FLOAT_EQ(stats.base.text_info[paragraph_stats].std_dev, 0.0f);
    EXPECT_FLOAT_EQ(stats.base.text_info[section_stats].std_dev, 2.0f);
    EXPECT_FLOAT_EQ(stats.base.type_token100.std_dev, 3.0f);
}

// With no fixture here, the tokenpool is reset at the end by hand, so the default columns set here
// do not reach later tests.
TEST(ResultsHolderUnit, DefaultColumnsShownAsTheToolSays) {
    RunningTool tool(tt_wordlist);
    TGridHeaderList headings(lt_word_list);
    for (int i = 0; i < 25; ++i) headings.AddOne(TGrid_head32{});
    SetDefaultColumns(tt_wordlist, 1, false);
    SetDefaultColumns(tt_wordlist, 3, false);
    SetDefaultColumns(tt_wordlist, 21, false);
    for (int i = 0; i < 25; ++i) headings.SetHeadingVisible(i, true);
    ApplyDefaultColumns(headings);
    for (int i : {1, 2, 4, 20, 21}) EXPECT_TRUE(headings.GetAGridHeading(i).heading_visible) << i;
    EXPECT_FALSE(headings.GetAGridHeading(3).heading_visible);
    ResetTokenpool();
}

// Keeps the whole dialog and whether an error message counted as open.
class DialogKeeper : public TPrompts {
public:
    // Installs itself as the prompts for its lifetime and puts the previous prompts back on
    // destruction.
    DialogKeeper() : previous_(SetPrompts(this)) {}
    ~DialogKeeper() override { SetPrompts(previous_); }
    int32_t MessageBox(HWND, const std::u16string&, const std::u16string&, uint32_t flags) override {
        return DefaultPromptAnswer(flags);
    }
    // Records the whole dialog and whether the error-message busy flag was set while it was
    // showing; it answers the dialog's default result.
    int32_t MessageDialog(HWND, const TMessageDialog& d) override {
        dialog = d;
        busy_while_shown = Global_ErrorMessageBusy;
        return d.default_result;
    }
    TMessageDialog dialog;
    bool busy_while_shown = false;

private:
    TPrompts* previous_;
};

// The problem and the recommendation are joined by CRLF and "Recommendation: ". The dialog carries
// a 10-second timeout, a don't-remind option and the given help context. The busy flag is set
// while the dialog shows and cleared afterwards.
TEST(ResultsHolderUnit, ProblemWithRecommendationIsATimedWarning) {
    DialogKeeper keeper;
    WarnProblemWithRecommendation(0, u"the problem", u"do this", 1234);
    EXPECT_EQ(keeper.dialog.text, u"the problem\r\nRecommendation: do this");
    EXPECT_EQ(keeper.dialog.timeout_seconds, 10);
    EXPECT_TRUE(keeper.dialog.offers_dont_remind);
    EXPECT_EQ(keeper.dialog.help_context, 1234);
    EXPECT_TRUE(keeper.busy_while_shown);
    EXPECT_FALSE(Global_ErrorMessageBusy);
}

TEST(ResultsHolderUnit, TooManyFilesWarningRecommendsSections) {
    TRecordingPrompts prompts;
    // The count is shown with a thousands separator, as "70,000".
    WarnTooManyFilesInZipfile(70000);
    ASSERT_EQ(prompts.shown.size(), 1u);
    const auto& d = prompts.shown[0];
    EXPECT_TRUE(d.is_dialog);
    EXPECT_EQ(d.kind, mtWarning);
    EXPECT_EQ(d.help_context, 1780);
    EXPECT_EQ(d.buttons, MsgDlgButtons({mbOK, mbCancel, mbHelp}));
    EXPECT_EQ(d.default_result, mrOk);
    EXPECT_EQ(d.text, u"zipping\r\nRecommendation: 70,000 texts to process: .zip file will be in sections");
    EXPECT_FALSE(Global_ErrorMessageBusy);

    // With error messages turned off, no second prompt appears. The global is turned back right
    // after, so later tests see messages again.
    Global_run_without_error_messages = true;
    WarnTooManyFilesInZipfile(70000);
    Global_run_without_error_messages = false;
    EXPECT_EQ(prompts.shown.size(), 1u);
}

}  // namespace
}  // namespace cv
