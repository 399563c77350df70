// The character-gram, concgram, indexing, media, printing, colour and advanced
// sections of the settings file, against the settings buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/inifileU.h"
#include "api/inifile_Consts.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/StoredFields.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/settings_file_records.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/styles/colour_utils.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/api/ini_file_test_support.h"

namespace cv {
namespace {


// Compares raw memory, padding bytes included, so it fits only records copied out whole by the
// same getter on both sides.
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every record and value the sections below carry, as the buffer holds them.
struct Buffer {
    TVadoDevuZettings chargrams;
    TConcgramSettings concgrams;
    TConcgramMutualChecks checks;
    // Held on the heap, so a Buffer stays small however large these records are.
    std::unique_ptr<wordlist_index_settings_rec> index = std::make_unique<wordlist_index_settings_rec>();
    std::unique_ptr<TMediaParseRec> media = std::make_unique<TMediaParseRec>();
    std::unique_ptr<TCVPrinter_rec> printer = std::make_unique<TCVPrinter_rec>();
    TRulerPlotWordCloudColoursRec ruler;
    TWordCloudSettings cloud;
    TPercentColourRanges percent;
    TWordHandlingColourRecsArray handling;
    TGeneralPlotSettings plot;
    TProxySettings proxy;
    TCollocateScriptSettings script;
    TTMSStyle style = tmsStyle0;
    int32_t safety = 0, keyboard = 0;
    uint8_t conversions = 0;
    TTimeLinePlotbase base = tlpb_unknown;
    // Ten yes/no settings, in the order of the array built in the constructor; ExpectEqual reports
    // a difference by index.
    bool flags[10] = {};
    bool filters[3] = {};
    std::u16string library, index_name, media_folder;

    // Takes a snapshot of the buffer when built, so a Buffer made before an action can be compared
    // with one made after it.
    Buffer() {
        GetVadoDevuZettings(chargrams);
        GetConcgramSettings(concgrams);
        GetConcgramMutualChecks(checks);
        GetWordlistIndexSettings(*index);
        GetMediaMarkers(*media);
        GetPrinterInfo(*printer);
        GetRulerPlotWordCloudFeatures(ruler);
        GetWordCloudSettings(cloud);
        GetPercentColourRanges(percent);
        style = GetTMSOfficeStyle();
        // The handling colours are read for the style just taken, so the snapshot holds only the
        // current style's set.
        GetAllWordHandlingColourRecsOfStyle(style, handling);
        GetPlotSettings(plot);
        GetProxySettings(proxy);
        GetCollocateScriptSettings(script);
        safety = GetStringLoadingSafetyLimit();
        keyboard = GetKeyboardChoice();
        conversions = GetConvertTextFileOptions();
        base = GetTimeLinePlotBase();
        // Shortcut 3 is kept only as whether it is set, not as its value.
        const bool f[] = {GetUNCNetworkFilesChecking(),     GetAskWhetherToSaveRunConcData(),
                          GetPostProcessSaveFilenames(),    GetAskWhetherToSaveModifiedData(),
                          GetTimeLinePlotBaseRounding(),    GetDeadKeyListCustomised(),
                          GetPrintConfirmation(),           GetMenuItemChecked(80),
                          GetPopupMenuTagInUse(3),          GetMenuShortcut(3) != 0};
        std::copy(std::begin(f), std::end(f), flags);
        filters[0] = GetUseUserFilter(tt_kwicker);
        filters[1] = GetUseUserFilter(tt_keywords);
        filters[2] = GetUseUserFilter(tt_wordlist);
        library = GetUserDLLFileName();
        index_name = GetWordListIndexFilename();
        media_folder = GetDownloadMediaFolder();
    }
    // Field by field, so that a failure names what differs.
    // with_files: the file settings and the indexing keys too, which only
    // reading sets.
    void ExpectEqual(const Buffer& o, bool with_files) const {
        EXPECT_TRUE(SameBytes(chargrams, o.chargrams));
        EXPECT_TRUE(SameBytes(concgrams, o.concgrams));
        EXPECT_TRUE(SameBytes(checks, o.checks));
        wordlist_index_settings_rec mine = *index;
        if (!with_files) testing_support::CopyIndexingKeys(*o.index, mine);
        EXPECT_TRUE(SameBytes(mine, *o.index));
        TMediaParseRec a = *media, b = *o.media;
        // The comma operator zeroes both copies' folders under the one condition.
        if (!with_files) std::memset(a.media_folder, 0, sizeof a.media_folder), std::memset(b.media_folder, 0, sizeof b.media_folder);
        EXPECT_TRUE(SameBytes(a, b));
        EXPECT_TRUE(SameBytes(*printer, *o.printer));
        EXPECT_TRUE(SameBytes(ruler, o.ruler));
        EXPECT_TRUE(SameBytes(cloud, o.cloud));
        EXPECT_TRUE(SameBytes(percent, o.percent));
        EXPECT_TRUE(SameBytes(handling, o.handling));
        EXPECT_TRUE(SameBytes(plot, o.plot));
        EXPECT_TRUE(SameBytes(proxy, o.proxy));
        EXPECT_TRUE(SameBytes(script, o.script));
        EXPECT_EQ(style, o.style);
        EXPECT_EQ(safety, o.safety);
        EXPECT_EQ(keyboard, o.keyboard);
        EXPECT_EQ(conversions, o.conversions);
        EXPECT_EQ(base, o.base);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(flags[i], o.flags[i]) << i;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(filters[i], o.filters[i]) << i;
        EXPECT_EQ(library, o.library);
        if (with_files) {
            EXPECT_EQ(index_name, o.index_name);
            EXPECT_EQ(media_folder, o.media_folder);
        }
    }
};

// The string safety limit and the logging switch are globals that the advanced and indexing tests
// change, put back in TearDown.
class IniMoreSectionsTest : public testing_support::IniFileTest {
protected:
    IniMoreSectionsTest() : IniFileTest("inifile_more_") {}
    void SetUp() override {
        IniFileTest::SetUp();
        saved_limit_ = global_string_safety_limit;
    }
    void TearDown() override {
        global_string_safety_limit = saved_limit_;
        keeping_log = false;
        IniFileTest::TearDown();
    }
    int32_t saved_limit_ = 0;
};

// A fresh buffer and one that has read an empty file must agree, except for the file settings,
// whose defaults name the user folder that the read sets.
TEST_F(IniMoreSectionsTest, FreshBufferEqualsAnEmptySettingsFile) {
    const Buffer fresh;
    ASSERT_TRUE(Read(u""));
    const Buffer read;
    fresh.ExpectEqual(read, false);
    // The file settings whose defaults name the user folder.
    EXPECT_EQ(read.index_name, user_ + u"index_file.tokens");
    EXPECT_EQ(read.media_folder, user_ + u"download");
    // Reading makes the download folder, not only its name.
    EXPECT_TRUE(std::filesystem::is_directory(ToPath(read.media_folder)));
    // The media record's fixed-width copy of the folder matches the string getter.
    EXPECT_EQ(FixedWideToString(read.media->media_folder), read.media_folder);
    // A few of the defaults themselves.
    EXPECT_EQ(read.chargrams.word_positions, kAllVadoDevuWordPositions);
    EXPECT_EQ(read.chargrams.maximum_context_words, 20);
    EXPECT_EQ(read.concgrams.separator, u'\t');
    EXPECT_EQ(FixedWideToString(read.media->filename_extensions[2]), u".mp4");
    EXPECT_EQ(read.index->min_show_frequency, 5);
    EXPECT_FLOAT_EQ(read.printer->LeftMargin, DefaultMarginForUnits(pmu_centimetres));
    EXPECT_EQ(read.ruler.plot_divisions, 8);
    EXPECT_EQ(read.script.min_wordfreq, 10);
    EXPECT_EQ(read.style, tmsStyle7);
}

TEST_F(IniMoreSectionsTest, WrittenSettingsReadBackEqual) {
    TVadoDevuZettings chargrams;
    GetVadoDevuZettings(chargrams);
    // Every section gets at least one value away from its default. The buffer is then written,
    // reset and read back, and the snapshot taken before the write must equal the one after, files
    // included.
    chargrams.word_positions = 0x05;
    chargrams.maximum_chars = 7;
    chargrams.use_digits = true;
    SetVadoDevuZettings(chargrams);
    TConcgramSettings concgrams;
    GetConcgramSettings(concgrams);
    concgrams.separator = u';';
    concgrams.displayAsTree = false;
    SetConcgramSettings(concgrams);
    TConcgramMutualChecks checks;
    GetConcgramMutualChecks(checks);
    checks.proc_settings[MI_log_likelihood].do_it = true;
    checks.proc_settings[MI_log_likelihood].threshold = 6.63f;
    checks.test_all_words = true;
    SetConcgramMutualChecks(checks);
    auto media = std::make_unique<TMediaParseRec>();
    GetMediaMarkers(*media);
    media->grow_by = 1.5f;
    media->filename_location_method = tmf_via_LookupTable;
    StringToFixedWide(media->start_marker, u"@");
    StringToFixedWide(media->filename_extensions[3], u".ogg");
    SetMediaMarkers(*media);
    auto printer = std::make_unique<TCVPrinter_rec>();
    GetPrinterInfo(*printer);
    printer->units = pmu_inches;
    printer->orientation = landscape;
    printer->monochrome = true;
    printer->TopMargin = 1.25f;
    SetHeader(u"head", *printer);
    SetPrinterInfo(*printer);
    SetTMSOfficeStyle(tmsStyle2);
    ResetToDefaultColours(tmsStyle2);
    SetWordHandlingTypeface(tmsStyle2, wh_search_word, 0, TypefaceOfText(u"bold italics"));
    SetWordHandlingColour(tmsStyle2, wh_search_word, 1, ColourOfAMyColourArrayName(u"Yellow_TMS", MyColourArray));
    TRulerPlotWordCloudColoursRec ruler;
    GetRulerPlotWordCloudFeatures(ruler);
    ruler.plot_divisions = 12;
    ruler.colours[3] = ColourOfAMyColourArrayName(u"LightOlive", MyColourArray);
    SetRulerPlotWordCloudFeatures(ruler);
    TWordCloudSettings cloud;
    GetWordCloudSettings(cloud);
    cloud.background_shape = Wc_circle;
    cloud.wc_round_rect_no_pen = false;
    SetWordCloudSettings(cloud);
    SetStringLoadingSafetyLimit(20000);
    SetTimeLinePlotBase(tlpb_weeks);
    SetConvertTextFileOptions(0x12);
    SetUseUserFilter(true, tt_keywords);
    SetKeyboardChoice(3);
    TProxySettings proxy;
    StringToFixedWide(proxy.server, u"proxy.example");
    StringToFixedWide(proxy.port, u"8080");
    SetProxySettings(proxy);
    TCollocateScriptSettings script;
    GetCollocateScriptSettings(script);
    script.max_N_files = 77;
    SetCollocateScriptSettings(script);
    TGeneralPlotSettings plot;
    GetPlotSettings(plot);
    plot.uniform_plot = true;
    plot.context_len = 42;
    SetPlotSettings(plot);
    SetAskWhetherToSaveModifiedData(false);
    // The read comes before the indexing values are set, because a read also sets the indexing
    // keys: an empty file gives min_show_frequency 5, which would overwrite the 9 below.
    ASSERT_TRUE(Read(u""));  // the user folder and the defaults of file settings
    auto index = std::make_unique<wordlist_index_settings_rec>();
    GetWordlistIndexSettings(*index);
    index->min_show_frequency = 9;
    index->mutual_inforec.minima[MI_MI] = 2.5f;
    SetWordlistIndexSettings(*index);
    const Buffer before;

    std::u16string name = ini_name_;
    ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
    // The reset clears the buffer, so the values can only come back from the file.
    ResetTokenpool();
    name = ini_name_;
    ASSERT_TRUE(ReadOrWriteIniSettings(name, true));
    before.ExpectEqual(Buffer(), true);
}

// "concgram procedures and thresholds" items.
TEST(IniConcgramThresholds, PairsOfKnownNamesAndNumbers) {
    struct Case {
        std::u16string value;
        TMutualInfoStats measure;
        bool on;
        float threshold;
    } cases[] = {
        {u"Log likelihood,6.63,MI3", MI_log_likelihood, true, 6.63f},
        {u"Log likelihood,6.63,MI3", MI_MI3, false, 0.0f},  // unpaired last item
        {u"log likelihood,6.63", MI_log_likelihood, false, 0.0f},       // case matters
        {u"Dice coefficient,0.5,Log ratio,1.5", MI_Log_Ratio, true, 1.5f},
        {u"Dice coefficient,,Log ratio,1.5", MI_Dice, false, 0.0f},  // empty threshold
        // A threshold that is not a number leaves the measure as it was, not
        // the value of the pair before.
        {u"Log ratio,1.5,T Score,abc", MI_T_Score, false, 0.0f},
    };
    // Items are taken as name and threshold pairs. A name must match exactly, case included, and
    // its measure is switched on with the threshold only when the number parses; a name with
    // nothing after it stays off.
    for (const Case& c : cases) {
        TConcgramMutualChecks checks;
        const std::unique_ptr<TStringList> items = CommaSeparatedStrings(c.value);
        ConcgramThresholdsOfItems(*items, checks);
        EXPECT_EQ(bool(checks.proc_settings[c.measure].do_it), c.on) << UTF8Encode(c.value);
        EXPECT_FLOAT_EQ(checks.proc_settings[c.measure].threshold, c.threshold) << UTF8Encode(c.value);
    }
    // A measure already on keeps its threshold when its new one is not a number.
    TConcgramMutualChecks checks;
    checks.proc_settings[MI_T_Score].do_it = true;
    checks.proc_settings[MI_T_Score].threshold = 2.0f;
    ConcgramThresholdsOfItems(*CommaSeparatedStrings(u"Log ratio,1.5,T Score,x"), checks);
    EXPECT_FLOAT_EQ(checks.proc_settings[MI_T_Score].threshold, 2.0f);
    // The spelling that matched in the first case.
    EXPECT_EQ(MutualInfoChoices(MI_log_likelihood), u"Log likelihood");
}

TEST_F(IniMoreSectionsTest, ConcgramAndIndexingKeys) {
    TConcgramSettings concgrams;
    GetConcgramSettings(concgrams);
    concgrams.separator = u'|';
    SetConcgramSettings(concgrams);
    // Of the two frequency keys, min_show_frequency ends at 11, the value of minimum frequency,
    // and the NO for thorough statistics shows as ignore_conc_text_stats true.
    ASSERT_TRUE(Read(u"[CVCONCGRAM]\r\nseparator for copying to clipboard=\r\n"
                     u"[INDEXING]\r\nindex min. to show=7\r\nminimum frequency=11\r\n"
                     u"thorough statistics when index-based dadezidancing=NO\r\n"));
    GetConcgramSettings(concgrams);
    EXPECT_EQ(concgrams.separator, u'|');  // present but empty: as it was
    auto index = std::make_unique<wordlist_index_settings_rec>();
    GetWordlistIndexSettings(*index);
    EXPECT_EQ(index->min_show_frequency, 11);
    auto conc = std::make_unique<TConcSettingsRec32>();
    GetConcSaveRec(*conc);
    EXPECT_TRUE(conc->ignore_conc_text_stats);

    // Each Read starts from the buffer as the last one left it. This file has no separator key,
    // which sets a tab, unlike the present but empty value above.
    ASSERT_TRUE(Read(u"[CVCONCGRAM]\r\nconcgram procedures and thresholds=Log likelihood,6.63,MI3\r\n"));
    GetConcgramSettings(concgrams);
    EXPECT_EQ(concgrams.separator, u'\t');  // absent: a tab
    TConcgramMutualChecks checks;
    GetConcgramMutualChecks(checks);
    EXPECT_TRUE(checks.proc_settings[MI_log_likelihood].do_it);
    EXPECT_FLOAT_EQ(checks.proc_settings[MI_log_likelihood].threshold, 6.63f);
    EXPECT_FALSE(checks.proc_settings[MI_MI3].do_it);
    EXPECT_TRUE(checks.proc_settings[MI_MI].do_it);  // not named: as the buffer had it
    GetConcSaveRec(*conc);
    // The thorough-statistics key is absent here, and the flag goes back to false.
    EXPECT_FALSE(conc->ignore_conc_text_stats);

    // A NUL is no separator (it would be written as none): as it was, and the
    // file reads back as it was written.
    concgrams.separator = u'|';
    SetConcgramSettings(concgrams);
    // The value starts with a NUL character, followed by x.
    ASSERT_TRUE(Read(u"[CVCONCGRAM]\r\nseparator for copying to clipboard=" + std::u16string(1, u'\0') + u"x\r\n"));
    GetConcgramSettings(concgrams);
    EXPECT_EQ(concgrams.separator, u'|');
    // ReadAndWritten resets the buffer first, so the NUL in the fixture leaves the default tab,
    // and the tab is what is written.
    EXPECT_NE(ExpectReadBackAsWritten(RoundTripFixture("settings_separator_nul.ini"))
                  .find("separator for copying to clipboard=\t\r\n"),
              std::string::npos);
}

TEST_F(IniMoreSectionsTest, IndexFilenameNamingAnEmptyFolder) {
    struct Case {
        bool logging;
        int32_t answer;
        bool removed;
    } cases[] = {{false, mrYes, true}, {false, mrNo, false}, {true, mrYes, true}, {true, mrNo, false}};
    for (const Case& c : cases) {
        // $userdir/idx becomes idx.tokens in the user folder, which is the folder made here.
        const std::filesystem::path folder = dir_ / "idx.tokens";
        std::filesystem::create_directories(folder);
        keeping_log = c.logging;
        TRecordingPrompts prompts;
        // The recording prompts answer the one prompt with this case's choice and record what was
        // shown.
        prompts.answers.push_back(c.answer);
        ASSERT_TRUE(Read(u"[INDEXING]\r\nindex filename=$userdir/idx\r\n"));
        // Answering yes removes the folder and keeps the name with .tokens added; answering no
        // removes nothing and empties the name.
        EXPECT_EQ(prompts.shown.size(), 1u) << c.logging;  // asked whether or not logging
        EXPECT_EQ(std::filesystem::exists(folder), !c.removed);
        EXPECT_EQ(GetWordListIndexFilename(), c.removed ? user_ + u"idx.tokens" : u"");
        std::filesystem::remove(folder);
    }
    // A folder that is not empty is never removed.
    std::filesystem::create_directories(dir_ / "full.tokens" / "sub");
    TRecordingPrompts prompts;
    // An absolute path is taken as well as $userdir. A folder with content raises no prompt, and
    // the name is dropped.
    ASSERT_TRUE(Read(u"[INDEXING]\r\nindex filename=" + user_ + u"full.tokens\r\n"));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "full.tokens" / "sub"));
    EXPECT_EQ(GetWordListIndexFilename(), u"");
}

TEST_F(IniMoreSectionsTest, MediaAndPrintingKeys) {
    auto printer = std::make_unique<TCVPrinter_rec>();
    GetPrinterInfo(*printer);
    printer->orientation = landscape;
    SetPrinterInfo(*printer);
    // The star and the spaces are dropped from the extensions, the 40-character start-of-filename
    // marker is cut to 30, and the media folder is kept though no such drive exists.
    ASSERT_TRUE(Read(u"[MEDIA FILES]\r\nmedia filename extensions=*.ogg , .flac\r\n"
                     u"marker of start of filename=" + std::u16string(40, u'x') + u"\r\n"
                     u"media folder=Q:/no/such/drive\r\n"
                     u"[PRINTING]\r\nprint orientation=P\r\nprint units=inches\r\n"));
    auto media = std::make_unique<TMediaParseRec>();
    GetMediaMarkers(*media);
    EXPECT_EQ(FixedWideToString(media->filename_extensions[0]), u".ogg");
    EXPECT_EQ(FixedWideToString(media->filename_extensions[1]), u".flac");
    EXPECT_EQ(FixedWideToString(media->filename_extensions[2]), u".mp4");  // as it was
    EXPECT_EQ(FixedWideToString(media->start_of_filename), std::u16string(30, u'x'));
    EXPECT_EQ(GetDownloadMediaFolder(), u"Q:/no/such/drive");  // passed on unchecked
    GetPrinterInfo(*printer);
    EXPECT_EQ(printer->orientation, landscape);  // "P" does not turn it back
    EXPECT_EQ(printer->units, pmu_inches);
    // With the units read as inches, each margin equals the inch default.
    for (float margin : {printer->LeftMargin, printer->RightMargin, printer->TopMargin, printer->BottomMargin})
        EXPECT_FLOAT_EQ(margin, DefaultMarginForUnits(pmu_inches));

    // An extension cut to its field is trimmed again, so that it reads back.
    ASSERT_TRUE(Read(u"[MEDIA FILES]\r\nmedia filename extensions=.abcdefgh ij\r\n"));
    GetMediaMarkers(*media);
    EXPECT_EQ(FixedWideToString(media->filename_extensions[0]), u".abcdefgh");
    // The fixture holds such a cut extension and must come back the same after two round trips.
    ExpectReadBackAsWritten(RoundTripFixture("settings_media_extension_cut.ini"));
}

TEST_F(IniMoreSectionsTest, ColourKeys) {
    TPercentColourRanges ranges;
    GetPercentColourRanges(ranges);
    // Range 1 is switched off with colour 0 before the read, to show that the read does not turn
    // it on again.
    ranges.colours[1] = 0;
    SetPercentColourRanges(ranges);
    SetTMSOfficeStyle(tmsStyle2);
    // A custom tags colour in style 7, to show that reading the style name puts style 7's colours
    // back to their defaults.
    SetWordHandlingColour(tmsStyle7, wh_tags, 0, 0x123456);
    const TColor olive = ColourOfAMyColourArrayName(u"LightOlive", MyColourArray);
    // 'silver and yellow' is not an exact style name. Ruler divisions of 0 are read as 2, margins
    // sets ruler colour 3, and both percentage keys name LightOlive.
    ASSERT_TRUE(Read(u"[COLOURS]\r\ngeneral colour style=silver and yellow\r\nruler divisions=0\r\n"
                     u"percentages 0-33=LightOlive\r\npercentages 34-67=LightOlive\r\n"
                     u"search word=[]+bold,italics\r\nmargins=LightOlive\r\n"
                     u"word cloud background shape=circle\r\n"));
    EXPECT_EQ(GetTMSOfficeStyle(), tmsStyle7);  // no exact name: style 7
    TMyCanvasColourRecAndTypeface rec, standard;
    GetWordHandlingColourRecAndTypeface(tmsStyle7, wh_tags, rec);
    GetWordHandlingColourRecAndTypefaceDEFAULT(tmsStyle7, wh_tags, standard);
    EXPECT_TRUE(SameBytes(rec, standard));  // every colour back to the style's defaults
    // Two typefaces only: the typefaces change, none of the colours.
    GetWordHandlingColourRecAndTypeface(tmsStyle7, wh_search_word, rec);
    GetWordHandlingColourRecAndTypefaceDEFAULT(tmsStyle7, wh_search_word, standard);
    EXPECT_TRUE(SameBytes(rec.colourset, standard.colourset));
    EXPECT_TRUE(rec.default_typeface.Contains(tf_bold));
    EXPECT_TRUE(rec.highlight_typeface.Contains(tf_italics));
    EXPECT_FALSE(rec.highlight_typeface.Contains(tf_bold));
    TRulerPlotWordCloudColoursRec ruler;
    GetRulerPlotWordCloudFeatures(ruler);
    // A division count of 0 is read as 2.
    EXPECT_EQ(ruler.plot_divisions, 2);
    EXPECT_EQ(ruler.colours[3], olive);
    GetPercentColourRanges(ranges);
    EXPECT_EQ(ranges.colours[0], olive);
    EXPECT_EQ(ranges.colours[1], 0);  // a range switched off stays off
    TWordCloudSettings cloud;
    GetWordCloudSettings(cloud);
    EXPECT_EQ(cloud.background_shape, Wc_circle);

    // An exact style name maps to its style.
    EXPECT_EQ(OfficeStyleOfName(u"Grey and Green"), tmsStyle11);
    // Typeface text is written in one fixed order, bold, strikeout, underline, whatever order it
    // was read in.
    EXPECT_EQ(TypefaceText(TypefaceOfText(u"underline bold strikeout")), u"[]+bold+strikeout+underline");
}

TEST_F(IniMoreSectionsTest, ColoursOfAnyNameReadBackAsWritten) {
    // Every colour key and every typeface list with an unknown name, an empty
    // value and no colour ("none"), in the middle and at the end of a list.
    for (const std::u16string value : {u"NoSuchColour", u"", u"none"}) {
        SCOPED_TRACE(UTF8Encode(value));
        std::u16string body = u"[COLOURS]\r\n";
        // Empty slots in PlotColourNames have no key and are skipped, here and in the checks
        // below.
        for (std::u16string_view key : PlotColourNames)
            if (!key.empty()) body += std::u16string(key) + u"=" + value + u"\r\n";
        for (std::u16string_view key : PercentColourRangeNames) body += std::u16string(key) + u"=" + value + u"\r\n";
        // After the two typefaces the colours are Red, the value, White and the value again, so
        // the value lands in colours 1 and 3.
        for (int e = wh_tags; e <= wh_wont_fit; ++e)
            body += std::u16string(WordHandlingElementNames[e]) + u"=[]+bold,[],Red," + value + u",White," + value +
                    u"\r\n";
        testing_support::WriteUtf16File(PathOf("cv.ini"), body);
        ExpectReadBackAsWritten(testing_support::ReadFileBytes(PathOf("cv.ini")));
        // The empty value checks only the round trip. An unknown name and none both leave clNone
        // in every slot read.
        if (value.empty()) continue;
        TRulerPlotWordCloudColoursRec ruler;
        GetRulerPlotWordCloudFeatures(ruler);
        for (size_t i = 0; i < std::size(PlotColourNames); ++i) {
            if (!PlotColourNames[i].empty()) {
                EXPECT_EQ(ruler.colours[i], clNone) << i;
            }
        }
        TPercentColourRanges ranges;
        GetPercentColourRanges(ranges);
        for (TColor colour : ranges.colours) EXPECT_EQ(colour, clNone);
        TWordHandlingColourRecsArray handling;
        GetAllWordHandlingColourRecsOfStyle(GetTMSOfficeStyle(), handling);
        for (int e = wh_tags; e <= wh_wont_fit; ++e) {
            EXPECT_EQ(handling[e].colourset.colours[1], clNone) << e;
            EXPECT_EQ(handling[e].colourset.colours[3], clNone) << e;
        }
    }
    ExpectReadBackAsWritten(RoundTripFixture("settings_colour_unknown_name.ini"));
    TRulerPlotWordCloudColoursRec ruler;
    GetRulerPlotWordCloudFeatures(ruler);
    EXPECT_EQ(ruler.colours[2], clNone);  // "ruler marks"
    ExpectReadBackAsWritten(RoundTripFixture("settings_colour_found.ini"));
}

TEST_F(IniMoreSectionsTest, AdvancedKeys) {
    SetConvertTextFileOptions(0x1F);
    SetTimeLinePlotBase(tlpb_days);
    SetPopupMenuTagInUse(3);
    SetMenuShortcut(3, 0x4000 | 'K');
    std::u16string captions;
    // Twelve right-click captions, Item0 to Item11.
    for (int i = 0; i < 12; ++i) captions += (i ? u"," : u"") + std::u16string(u"Item") + IntToStr(i);
    ASSERT_TRUE(Read(u"[ADVANCED]\r\nstring loading safety limit=20000\r\ntimeline date delicacy=256\r\n"
                     u"right-click actions=" + captions + u"\r\nmenu shortcuts=Copy(3):Ctrl+C,Find:F3\r\n"));
    EXPECT_EQ(GetConvertTextFileOptions(), 0);  // all conversion keys absent
    EXPECT_EQ(GetTimeLinePlotBase(), tlpb_days);  // 256 is not 0
    // No menu owner here: the menu settings keep their values.
    EXPECT_TRUE(GetPopupMenuTagInUse(3));
    EXPECT_EQ(GetMenuShortcut(3), 0x4000 | 'K');

    // The safety limit: 20000 lets a string of 20000 characters be read.
    EXPECT_EQ(GetStringLoadingSafetyLimit(), 20000);
    EXPECT_EQ(global_string_safety_limit, 20000);
    TMemoryStream stream;
    // A string exactly at the limit is written and read back whole.
    ASSERT_TRUE(WriteAString(stream, std::u16string(20000, u'q')));
    stream.SetPosition(0);
    EXPECT_EQ(ReadAString(stream).size(), 20000u);

    // 0 and -5 are refused and leave the 20000 read before.
    for (const char16_t* value : {u"0", u"-5"}) {
        ASSERT_TRUE(Read(u"[ADVANCED]\r\nstring loading safety limit=" + std::u16string(value) + u"\r\n"));
        EXPECT_EQ(GetStringLoadingSafetyLimit(), 20000) << UTF8Encode(value);
        EXPECT_EQ(global_string_safety_limit, 20000) << UTF8Encode(value);
    }
    // A value above the maximum is cut to kStringSafetyLimitMaximum, and delicacy 11 gives
    // tlpb_spare.
    ASSERT_TRUE(Read(u"[ADVANCED]\r\nstring loading safety limit=2147483647\r\ntimeline date delicacy=11\r\n"));
    EXPECT_EQ(global_string_safety_limit, kStringSafetyLimitMaximum);
    EXPECT_EQ(GetStringLoadingSafetyLimit(), kStringSafetyLimitMaximum);
    EXPECT_EQ(GetTimeLinePlotBase(), tlpb_spare);
    // 12 and -1 also give tlpb_spare; only a value that is not a number gives tlpb_unknown.
    for (const char16_t* value : {u"12", u"-1", u"x"}) {
        ASSERT_TRUE(Read(u"[ADVANCED]\r\ntimeline date delicacy=" + std::u16string(value) + u"\r\n"));
        EXPECT_EQ(GetTimeLinePlotBase(), value[0] == u'x' ? tlpb_unknown : tlpb_spare) << UTF8Encode(value);
    }
}

TEST_F(IniMoreSectionsTest, UserLibraryOnlyAsAnAbsolutePathToAFile) {
    // A folder with a library's name, to show that a folder is refused.
    std::filesystem::create_directories(dir_ / "folder.so");
    { std::ofstream(dir_ / "user.so") << "x"; }
    const std::u16string good = user_ + u"user.so";
    struct Case {
        std::u16string value;
        std::u16string kept;
    } cases[] = {
        {u"user.so", u""},                          // relative
        {u"libm.so.6", u""},                        // a bare name the search path would find
        {user_ + u"missing.so", u""},               // missing
        {user_ + u"folder.so", u""},                // a folder
        {user_ + u"new/sub/lib.so", u""},           // no folder is made for it
        {good, good},
        {u"$userdir/user.so", good},
    };
    // Each case starts from a reset buffer, so an empty name means the value was refused, not left
    // over from the case before.
    for (const Case& c : cases) {
        ResetTokenpool();
        ASSERT_TRUE(Read(u"[ADVANCED]\r\nUser .dll filename=" + c.value + u"\r\n"));
        EXPECT_EQ(GetUserDLLFileName(), c.kept) << UTF8Encode(c.value);
    }
    // The refused path under new/ made no folder.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new"));
    // A name is accepted first, so that the refusal after it can be seen to keep that name.
    ASSERT_TRUE(Read(u"[ADVANCED]\r\nUser .dll filename=" + good + u"\r\n"));
    ASSERT_TRUE(Read(u"[ADVANCED]\r\nUser .dll filename=user.so\r\n"));
    EXPECT_EQ(GetUserDLLFileName(), good);  // a refused name leaves the one there
}

TEST(MenuShortcutItems, CaptionAndTag) {
    struct Case {
        std::u16string text;
        std::u16string caption;
        int32_t tag;
    } cases[] = {
        {u" Copy (12)", u"Copy", 12},
        {u"Copy(x)", u"Copy", 0},
        {u"Copy", u"", 0},
        {u"Copy)(3", u"", 0},
        {u"(7)", u"", 7},
    };
    // The caption starts as old, so each case shows that it is overwritten, with an empty string
    // when no caption is found. The tag comes from digits in brackets after the trimmed caption.
    // No brackets, or brackets in the wrong order, give an empty caption and 0, while non-digits
    // inside the brackets keep the caption with tag 0.
    for (const Case& c : cases) {
        std::u16string caption = u"old";
        EXPECT_EQ(CaptionAndTagOfText(c.text, caption), c.tag) << UTF8Encode(c.text);
        EXPECT_EQ(caption, c.caption) << UTF8Encode(c.text);
    }
}

TEST(MenuShortcutItems, ShortcutTextBothWays) {
    struct Case {
        std::u16string text;
        TShortCut shortcut;
    } cases[] = {
        {u"Ctrl+Shift+F5", 0x6000 | 0x74}, {u"Alt+Del", 0x8000 | 0x2E}, {u"ctrl+k", 0x4000 | 'K'},
        {u"F12", 0x7B},                    {u"Ctrl+Ctrl+A", 0},       {u"Ctrl+", 0},
        {u"Ctrl+Nope", 0},                 {u"", 0},
    };
    // Modifiers match regardless of case and may each appear once. A repeated modifier, a missing
    // key or an unknown key gives 0. By the cases, Ctrl adds 0x4000, Shift 0x2000 and Alt 0x8000
    // to the key code.
    for (const Case& c : cases) EXPECT_EQ(TextToShortCut(c.text), c.shortcut) << UTF8Encode(c.text);
    // Text made from a shortcut reads back to the same value, including all three modifiers at
    // once.
    for (TShortCut s : {TShortCut(0x6000 | 0x74), TShortCut(0xE000 | 'Z'), TShortCut(0x21)})
        EXPECT_EQ(TextToShortCut(ShortCutToText(s)), s);
    // The text puts Shift before Ctrl, whatever order was read.
    EXPECT_EQ(ShortCutToText(0x6000 | 0x74), u"Shift+Ctrl+F5");
}

}  // namespace
}  // namespace cv
