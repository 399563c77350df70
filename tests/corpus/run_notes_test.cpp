// The notes of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/results/work_derived.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/corpus/results_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::NewHolder;
using testing_support::RunningTool;

// Copies the notes into a vector, so whole note lists can be compared with EXPECT_EQ.
std::vector<std::u16string> Lines(const TStrings& s) {
    std::vector<std::u16string> v;
    for (int32_t i = 0; i < s.Count(); ++i) v.push_back(s[i]);
    return v;
}

// A tag handler whose parts-of-text counts a test sets.
class CountedTagHandler : public TTextTagHandler {
public:
    CountedTagHandler() : TTextTagHandler(0x0409, 1252) {}
    // Writes the protected parts-of-text counts directly, so the notes can report chosen numbers.
    void SetCounts(int32_t cut, int32_t kept) {
        fparts_of_text_counts.cut_count = cut;
        fparts_of_text_counts.keep_count = kept;
    }
};

class RunNotes : public testing_support::TempFolderTest {
protected:
    RunNotes() : TempFolderTest("run_notes_") {}
    // Each buffer setting that would add a note line of its own is switched off. The version is
    // fixed at 8.0, so the "for" line has a known ending.
    void SetUp() override {
        TempFolderTest::SetUp();
        // Resets first, so the setters below start from the tokenpool's defaults.
        ResetTokenpool();
        // A buffer with nothing that adds a line of its own.
        SetTagsWanted(false);
        SetTagsExcludeWanted(false);
        SetTagsTranslateWanted(false);
        SetTextSelectingWithin(false);
        SetTextSelectingAtAll(false);
        SetEndOfTextHeader(u"");
        textsett_rec32 t{};
        GetTextSettings(t);
        t.clear_default_markup = false;
        SetTextSettings(t);
        TVersionAndDateRec v{};
        StringToFixedWide(v.version, u"8.0");
        SetVersionInfo(v);
    }
    void TearDown() override {
        ResetTokenpool();
        // Some tests change the batch mode, so it is put back to simple_list here.
        Global_batch_mode = simple_list;
        TempFolderTest::TearDown();
    }
    RunningTool tool_{tt_wordlist};
};

// The earlier note does not lead the result: the notes start over with the list type name. The
// expected order is: the "for" line, the mixed-formats line, the header with its cut count, the
// selecting line, the keep context then the cut context, the tag handler's counts, and then the
// language line.
TEST_F(RunNotes, StandardNotesFollowTheSettingsBuffer) {
    SetEndOfTextHeader(u"</head>");
    SetTimesEndOfTextHeaderCut(3);
    SetTextSelectingWithin(true);
    TSelectTextFile_RecW keep{}, cut{};
    keep.length_of_seek = 4;
    keep.ato_necessario = incluir_and;
    cut.length_of_seek = 2;
    cut.ato_necessario = excluir_or;
    SetTextSelectWithinContext(3, keep);
    SetTextSelectWithinContext(6, cut);
    CountedTagHandler tags;
    // With a cut count of 3 and a keep count of 0, only "3 cut" is expected.
    tags.SetCounts(3, 0);

    auto h = NewHolder();
    h->MainFile.ListType = lt_word_list;
    h->TextTagHandler = &tags;
    h->mixed_text_formats = true;
    h->MainNotes().Add(u"from an earlier run");
    h->StartStandardNotes(1, u"Word list", u"");

    const std::vector<std::u16string> lines = Lines(h->MainNotes());
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], list_type_as_string[lt_word_list]);
    EXPECT_EQ(lines[1].rfind(u"for ", 0), 0u);
    EXPECT_TRUE(lines[1].ends_with(u" (Corvane version 8.0)")) << UTF8Encode(lines[1]);
    EXPECT_EQ(lines[2], u"\tvaried text formats in the text files");
    EXPECT_EQ(lines[3], u"\tdocument header = </head> (cut in 3 texts)");
    EXPECT_EQ(lines[4], u"\tselecting sections within texts");
    EXPECT_EQ(lines[5], u"\t\tkeeping " + TSelectTextFile_RecWToString(keep));
    EXPECT_EQ(lines[6], u"\t\tcutting " + TSelectTextFile_RecWToString(cut));
    EXPECT_EQ(lines[7], u"\t\t3 cut");
    EXPECT_EQ(lines[8].rfind(u"\tLanguage used : ", 0), 0u);  // then the text-settings notes
}

TEST_F(RunNotes, StandardNotesNameTheFirstTextsFormatsAndTheBatchNumber) {
    Global_batch_mode = one_batchfile_holding_individual_data;
    auto h = NewHolder();
    h->MainFile.ListType = lt_word_list;
    h->AllFileHandledInfo.HTML_text = true;
    h->AllFileHandledInfo.This_text_is_unicode = true;
    h->AllFileHandledInfo.Had_to_convert_to_unicode = true;
    h->StartStandardNotes(4, u"Word list", u"composed by the tool");
    const std::vector<std::u16string> lines = Lines(h->MainNotes());
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], u"# 4");
    EXPECT_EQ(lines[2], u"composed by the tool");
    EXPECT_EQ(lines[4], u"\tHTML text");
    EXPECT_EQ(lines[5], u"\tUnicode");
    EXPECT_EQ(lines[6], u"\tconverted to Unicode");
}

// The 14 lines are: language, font, middle letters, numbers, hyphens, the eight marker lines from
// "sentence start" to "section end", and the text total with a thousands separator. Middle letters
// allowed only at the left read "start".
TEST_F(RunNotes, TextSettingsNotes) {
    textsett_rec32 s{};
    StringToFixedWide(s.language_info.nome, u"English");
    StringToFixedWide(s.language_info.new_win_font.fontname, u"Arial");
    s.language_info.new_win_font.fontsize = 10;
    s.language_info.allowable_middle_letters[0] = u'\'';
    s.language_info.allow_middles_at_left = true;
    s.numbers_included = true;
    s.language_info.hyphen_breaks_word = true;
    auto h = NewHolder(s);
    h->SetTotalTextsToProcess(1234);
    h->AppendTextSettingsNotes();
    const std::vector<std::u16string> lines = Lines(h->MainNotes());
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], u"\tLanguage used : English");
    EXPECT_EQ(lines[1], u"\tfont = Arial; size: 10");
    EXPECT_EQ(lines[2], u"\t' symbols treated as characters: allowed in word: start");
    EXPECT_EQ(lines[3], u"\tnumbers included: " + BooleanToStr(true));
    EXPECT_EQ(lines[4], u"\thyphens separate words: " + BooleanToStr(true));
    EXPECT_EQ(lines[5].rfind(u"\tsentence start marked: ", 0), 0u);
    EXPECT_EQ(lines[12].rfind(u"\tsection end marked: ", 0), 0u);
    EXPECT_EQ(lines[13], u"\t1,234 texts to process");

    struct Where {
        bool left, right;
        const char16_t* text;
    };
    // Both sides allowed reads "anywhere", only the right reads "end", and neither reads "middle".
    for (const Where& w : {Where{true, true, u"anywhere"}, Where{false, true, u"end"}, Where{false, false, u"middle"}}) {
        s.language_info.allow_middles_at_left = w.left;
        s.language_info.allow_middles_at_right = w.right;
        auto k = NewHolder(s);
        k->AppendTextSettingsNotes();
        EXPECT_TRUE(k->MainNotes()[2].ends_with(std::u16string(u"allowed in word: ") + w.text));
    }
}

TEST_F(RunNotes, MarkersReadFromTheBuffer) {
    textsett_rec32 t{};
    GetTextSettings(t);
    t.standard_markers.markers[0] = {};
    // A marker set to process automatically reads "auto", one with text shows that text, and an
    // empty one reads "(not marked)".
    t.standard_markers.markers[0].auto_process = true;
    t.standard_markers.markers[1] = {};
    StringToFixedWide(t.standard_markers.markers[1].marker, u"</s>");
    t.standard_markers.markers[2] = {};
    SetTextSettings(t);
    auto h = NewHolder();
    h->AppendTextSettingsNotes();
    const std::vector<std::u16string> lines = Lines(h->MainNotes());
    ASSERT_GE(lines.size(), 7u);
    // No allowable middle letters in an empty record: the markers start at line 4.
    EXPECT_EQ(lines[4], u"\tsentence start marked: auto");
    EXPECT_EQ(lines[5], u"\tsentence end marked: </s>");
    EXPECT_EQ(lines[6], u"\tparagraph start marked: (not marked)");
}

// Under tt_Vadodevuz the numbers-included line is left out entirely.
TEST_F(RunNotes, CharacterNGramRunHasNoNumbersLine) {
    RunningTool ngrams(tt_Vadodevuz);
    auto h = NewHolder();
    h->AppendTextSettingsNotes();
    for (const std::u16string& line : Lines(h->MainNotes())) EXPECT_EQ(line.find(u"numbers included"), std::u16string::npos);
}

TEST_F(RunNotes, TimingNotes) {
    constexpr double kDay = 86400.0;
    struct Case {
        double seconds;
        const char16_t* took;  // nullptr: no note
    };
    // Times are stored as fractions of a day. Below a quarter second no note is written. A quarter
    // second shows as 250 ms, and 4.3 shows as whole seconds. From a minute the time shows as
    // minutes:seconds, with hours folded into minutes: 2 h 5 s becomes 120:05.
    const Case cases[] = {
        {0.150, nullptr},           {0.200, nullptr},       {0.250, u"took 250 ms"},
        {4.3, u"took 4 seconds"},   {61.5, u"took 01:01"},  {3600.0, u"took 60:00"},
        {2 * 3600.0 + 5, u"took 120:05"},
    };
    for (const Case& c : cases) {
        Global_process_times[lt_word_list] = c.seconds / kDay;
        auto h = NewHolder();
        h->AddATimingNote(lt_word_list);
        if (!c.took) {
            EXPECT_EQ(h->MainNotes().Count(), 0) << c.seconds;
            continue;
        }
        ASSERT_EQ(h->MainNotes().Count(), 1) << c.seconds;
        EXPECT_EQ(h->MainNotes()[0], u"\t" + list_type_as_string[lt_word_list] + u" (" + c.took + u")");
    }
    // The global time is cleared so later holders see no timing.
    Global_process_times[lt_word_list] = 0;
}

// Empty notes and empty detail lines add nothing, and each detail line gets a leading tab. The
// empty later note also added no heading. The real one then adds a "*** ... ***" line before
// "\tedited", making three lines.
TEST_F(RunNotes, EmptyNotesAddNothing) {
    auto h = NewHolder();
    h->AddOneDuringMainComputationNote(u"");
    h->AddOneLaterNote(u"");
    TStringList details;
    details.Add(u"");
    details.Add(u"one");
    details.Add(u"");
    h->AddNoteDetails(details);
    EXPECT_EQ(Lines(h->MainNotes()), std::vector<std::u16string>{u"\tone"});

    h->AddOneLaterNote(u"edited");
    ASSERT_EQ(h->MainNotes().Count(), 3);
    EXPECT_EQ(h->MainNotes()[1].rfind(u"*** ", 0), 0u);
    EXPECT_TRUE(h->MainNotes()[1].ends_with(u") ***"));
    EXPECT_EQ(h->MainNotes()[2], u"\tedited");
}

TEST_F(RunNotes, SelectionDescription) {
    auto h = NewHolder();
    std::u16string s = u"stale";
    // With selecting off, the string is overwritten with a single space.
    h->SelectingOrCuttingTextFiles(s);
    EXPECT_EQ(s, u" ");
    SetTextSelectingWithin(true);
    h->SelectingOrCuttingTextFiles(s);
    EXPECT_EQ(s.rfind(u" PARTS: ", 0), 0u);
    EXPECT_TRUE(s.ends_with(u" "));
    // With selecting on, it starts " PARTS: " and ends in a space.
    EXPECT_EQ(std::count(s.begin(), s.end(), u','), 27);  // 28 contexts, the last comma a blank
}

TEST_F(RunNotes, FileInformationTextIsWrittenAndHandedToTheViewer) {
    // The last opened folder is set to the temp folder, so the info file is written where the test
    // can read it.
    SetLastOpenedFolder(tt_wordlist, NameOf(""));
    TRecordingPrompts prompts;
    auto h = NewHolder();
    h->SuggestedFilename = u"words.lst";
    TObject found;
    TStringList names;
    // An entry carrying an object counts as found; one without counts as not found. Each group is
    // headed by its count.
    names.AddObject(u"a.txt", &found);
    names.Add(u"b.txt");
    ASSERT_TRUE(h->CopyFilenamesInfoToNotepad(names));

    ASSERT_EQ(prompts.opened.size(), 1u);
    const std::u16string& name = prompts.opened[0].file_name;
    // The file name is built from SuggestedFilename's stem, a bracketed part and "_FileInfo.txt";
    // the viewer is asked to open it once.
    EXPECT_EQ(name.rfind(NameOf("words("), 0), 0u) << UTF8Encode(name);
    EXPECT_TRUE(name.ends_with(u")_FileInfo.txt"));
    const testing_support::Bytes b = testing_support::ReadFileBytes(ToPath(name));
    EXPECT_EQ(b, testing_support::MarkedUtf16Bytes(u"1 found\r\n1\ta.txt\r\n1 not found\r\n2\tb.txt\r\n", false));

    // A saved results file names the text after itself.
    h->SavedFilename = NameOf("saved.lst");
    testing_support::WriteFileBytes(PathOf("saved.lst"), {1});
    std::u16string info;
    // Once SavedFilename names an existing file, the info name is built from that file's stem
    // instead.
    h->FileInfoFilename(info);
    EXPECT_EQ(info.rfind(NameOf("saved("), 0), 0u);
}

}  // namespace
}  // namespace cv
