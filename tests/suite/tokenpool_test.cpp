/*
 * Exercises the tokenpool settings buffer through its getters and setters. Typed records and raw
 * byte blocks are copied in and out whole at fixed stored sizes, and the typed and block forms of
 * one record share a single byte layout. A fresh or reset buffer holds the settings-file defaults,
 * and values kept per tool, per list kind, per rule, per tag or per style stay apart. Out-of-range
 * indexes are exercised throughout: setters ignore them and getters answer defaults. Every fixture
 * test resets the buffer before and after it runs, so none sees another's changes.
 */
#include "suite/tokenpool/TOKENPOOL7.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../runtime/record_bytes.h"
#include "platform/vcl/WebColors.h"
#include "suite/runtimepack2/Printutilities.h"
#include "runtime/identity/my_types.h"

namespace cv {
namespace {

using rectest::Bytes;
using rectest::RandomBytes;

class TokenpoolTest : public ::testing::Test {
protected:
    // Resetting on both sides gives each test a fresh buffer and keeps its changes from reaching
    // later tests, fixture or not.
    void SetUp() override { ResetTokenpool(); }
    void TearDown() override { ResetTokenpool(); }
};

template <class T>
Bytes BytesOf(const T& rec) {
    // Copies the record's whole object representation, padding included, so records compare byte
    // for byte rather than field by field.
    Bytes b(sizeof rec);
    std::memcpy(b.data(), &rec, sizeof rec);
    return b;
}

// A record is copied in and out whole: what was set comes back byte for byte,
// and changing the caller's copy afterwards changes nothing in the buffer.
template <class T>
void ExpectCopiedWhole(void (*set)(const T&), void (*get)(T&), uint32_t seed) {
    // The seeded random pattern gives every byte of the record, padding too, a known value to look
    // for after the round trip.
    const Bytes pattern = RandomBytes(sizeof(T), seed);
    const Bytes other(sizeof(T), 0x5A);
    T in;
    std::memcpy(&in, pattern.data(), sizeof in);
    set(in);
    // Overwriting the caller's record after set, with 0x5A bytes, shows the buffer kept its own
    // copy of the bytes.
    std::memcpy(&in, other.data(), sizeof in);
    T out;
    get(out);
    EXPECT_EQ(BytesOf(out), pattern) << "size " << sizeof(T);
    // Scribbling on the first result and reading again into a record pre-filled with 0x5A shows
    // each get copies out afresh and writes every byte.
    std::memcpy(&out, other.data(), sizeof out);
    T again;
    std::memcpy(&again, other.data(), sizeof again);
    get(again);
    EXPECT_EQ(BytesOf(again), pattern) << "size " << sizeof(T);
}

template <size_t N>
void ExpectBlockCopiedWhole(void (*set)(const uint8_t (&)[N]), void (*get)(uint8_t (&)[N]), uint32_t seed) {
    // Same round trip for fixed-size byte blocks: the source is overwritten after set, and two
    // reads, the second into a buffer filled with 0xA5, must both give the pattern.
    const Bytes pattern = RandomBytes(N, seed);
    uint8_t in[N];
    std::memcpy(in, pattern.data(), N);
    set(in);
    std::memset(in, 0x5A, N);
    uint8_t out[N] = {};
    get(out);
    EXPECT_EQ(Bytes(out, out + N), pattern) << "size " << N;
    std::memset(out, 0xA5, N);
    get(out);
    EXPECT_EQ(Bytes(out, out + N), pattern) << "size " << N;
}

// The size of the record a getter fills.
template <class T>
constexpr size_t FilledSize(void (*)(T&)) {
    // Only the type T is used and the getter is never called, which keeps this constexpr;
    // overloaded getters need T named explicitly to choose one overload.
    return sizeof(T);
}

// The sizes callers allocate for every record the buffer holds: typed
// records, and blocks with their typed forms where those are defined.
TEST(TokenpoolRecordSizes, EveryGetterFillsItsStoredSize) {
    // Each row compares the size of a getter's parameter type with the byte count callers
    // allocate, so a layout change in any record fails here by name. Getters overloaded for a
    // typed record and a raw block appear twice, and both forms must match the same stored size.
    struct Case {
        const char* record;
        size_t size;
        size_t stored;
    } cases[] = {
        {"text settings", FilledSize(GetTextSettings), 3028},
        {"key-words settings", FilledSize(GetKeywordsSettings), 2664},
        {"key-words database settings", FilledSize(GetKeywordsDatabaseSettings), 68},
        {"dadezidance settings", FilledSize(GetConcSaveRec), 2580},
        {"concgram mutual checks", FilledSize(GetConcgramMutualChecks), 224},
        {"plot settings", FilledSize(GetPlotSettings), 60},
        {"word-list settings", FilledSize<wordlist_settings_rec>(GetWordlistSettings), 24},
        {"word-list settings block", FilledSize<uint8_t[kWordlistSettingsSize]>(GetWordlistSettings), 24},
        {"word-list index settings", FilledSize<wordlist_index_settings_rec>(GetWordlistIndexSettings), 3352},
        {"word-list index block", FilledSize<uint8_t[kWordlistIndexSettingsSize]>(GetWordlistIndexSettings), 3352},
        {"character-gram settings", FilledSize<TVadoDevuZettings>(GetVadoDevuZettings), 124},
        {"character-gram block", FilledSize<uint8_t[kVadoDevuZettingsSize]>(GetVadoDevuZettings), 124},
        {"concgram settings", FilledSize<TConcgramSettings>(GetConcgramSettings), 96},
        {"concgram block", FilledSize<uint8_t[kConcgramSettingsSize]>(GetConcgramSettings), 96},
        {"media markers", FilledSize<TMediaParseRec>(GetMediaMarkers), 1316},
        {"media markers block", FilledSize<uint8_t[kMediaMarkersSize]>(GetMediaMarkers), 1316},
        {"printer settings block", FilledSize<uint8_t[kPrinterInfoSize]>(GetPrinterInfo), 920},
        {"printer settings", FilledSize<TCVPrinter_rec>(GetPrinterInfo), 920},
        {"collocate-script settings", FilledSize<TCollocateScriptSettings>(GetCollocateScriptSettings), 84},
        {"collocate-script block", FilledSize<uint8_t[kCollocateScriptSettingsSize]>(GetCollocateScriptSettings), 84},
        {"word-cloud settings", FilledSize<TWordCloudSettings>(GetWordCloudSettings), 60},
        {"word-cloud block", FilledSize<uint8_t[kWordCloudSettingsSize]>(GetWordCloudSettings), 60},
        {"ruler-plot colours", FilledSize<TRulerPlotWordCloudColoursRec>(GetRulerPlotWordCloudFeatures), 44},
        {"ruler-plot block", FilledSize<uint8_t[kRulerPlotWordCloudFeaturesSize]>(GetRulerPlotWordCloudFeatures), 44},
        {"moving-window settings", FilledSize(GetMovingWindowSettings), 68},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.stored) << c.record;
}

TEST_F(TokenpoolTest, TypedRecordsAreCopiedWhole) {
    // Each typed record goes through the same whole-copy check, with its own seed so the patterns
    // differ between records.
    ExpectCopiedWhole<textsett_rec32>(SetTextSettings, GetTextSettings, 1);
    ExpectCopiedWhole<TConcSettingsRec32>(SetConcSaveRec, GetConcSaveRec, 2);
    ExpectCopiedWhole<CV_keywords_settings_type32>(SetKeywordsSettings, GetKeywordsSettings, 3);
    ExpectCopiedWhole<TKeyWord_Database_settings>(SetKeywordsDatabaseSettings, GetKeywordsDatabaseSettings, 4);
    ExpectCopiedWhole<TConcgramMutualChecks>(SetConcgramMutualChecks, GetConcgramMutualChecks, 5);
    ExpectCopiedWhole<TGeneralPlotSettings>(SetPlotSettings, GetPlotSettings, 6);
    ExpectCopiedWhole<TVersionAndDateRec>(SetVersionInfo, GetVersionInfo, 7);
    ExpectCopiedWhole<TProxySettings>(SetProxySettings, GetProxySettings, 8);
    ExpectCopiedWhole<tProgressParams>(SetProgressParams, GetProgressParams, 9);
}

TEST_F(TokenpoolTest, BlocksAreCopiedWholeAtTheirStoredSizes) {
    // The template argument must equal the block getter's array bound for the overload to match
    // the function pointer, so a wrong size here fails to compile as well as to test.
    ExpectBlockCopiedWhole<24>(SetWordlistSettings, GetWordlistSettings, 11);
    ExpectBlockCopiedWhole<3352>(SetWordlistIndexSettings, GetWordlistIndexSettings, 12);
    ExpectBlockCopiedWhole<68>(SetMovingWindowSettings, GetMovingWindowSettings, 13);
    ExpectBlockCopiedWhole<56>(SetDetailedConsistencySettings, GetDetailedConsistencySettings, 14);
    ExpectBlockCopiedWhole<84>(SetCollocateScriptSettings, GetCollocateScriptSettings, 15);
    ExpectBlockCopiedWhole<44>(SetRulerPlotWordCloudFeatures, GetRulerPlotWordCloudFeatures, 16);
    ExpectBlockCopiedWhole<60>(SetWordCloudSettings, GetWordCloudSettings, 17);
    ExpectBlockCopiedWhole<920>(SetPrinterInfo, GetPrinterInfo, 18);
    ExpectBlockCopiedWhole<124>(SetVadoDevuZettings, GetVadoDevuZettings, 19);
    ExpectBlockCopiedWhole<96>(SetConcgramSettings, GetConcgramSettings, 20);
    ExpectBlockCopiedWhole<1316>(SetMediaMarkers, GetMediaMarkers, 21);
}

TEST_F(TokenpoolTest, BlocksAreIndependentOfEachOther) {
    // Guards against blocks sharing storage in the buffer: a whole word-cloud write of 0x11 bytes
    // must leave the ruler-plot bytes exactly as they were.
    uint8_t before[kRulerPlotWordCloudFeaturesSize];
    GetRulerPlotWordCloudFeatures(before);
    uint8_t a[kWordCloudSettingsSize];
    std::memset(a, 0x11, sizeof a);
    SetWordCloudSettings(a);
    uint8_t ruler[kRulerPlotWordCloudFeaturesSize];
    GetRulerPlotWordCloudFeatures(ruler);
    EXPECT_EQ(Bytes(ruler, ruler + sizeof ruler), Bytes(before, before + sizeof before));
}

// The typed word-list settings are the block's 24 bytes, padding included.
TEST_F(TokenpoolTest, TypedWordlistSettingsGoThroughTheBlockByteForByte) {
    // Set through the block and read through the typed record: equal bytes show the typed record
    // is the block's layout with no conversion in between.
    const Bytes pattern = RandomBytes(kWordlistSettingsSize, 31);
    uint8_t block[kWordlistSettingsSize];
    std::memcpy(block, pattern.data(), sizeof block);
    SetWordlistSettings(block);
    wordlist_settings_rec typed{};
    GetWordlistSettings(typed);
    EXPECT_EQ(BytesOf(typed), pattern);

    typed.tokenlimit = 1000;
    typed.maximumWordLength = 50;
    typed.maximumWordFrequency = 2147483647;
    SetWordlistSettings(typed);
    GetWordlistSettings(block);
    Bytes expected = pattern;
    // Only the three written fields' bytes change, little-endian: 1000 is 0x03E8 at offsets 0 and
    // 1, 2147483647 is 0x7FFFFFFF at 16 to 19, and 50 lands at 23. Every other byte, padding
    // included, keeps the random pattern.
    const uint8_t changed[][2] = {{0, 0xE8}, {1, 0x03}, {16, 0xFF}, {17, 0xFF}, {18, 0xFF}, {19, 0x7F}, {23, 50}};
    for (const auto& [offset, byte] : changed) expected[offset] = byte;
    EXPECT_EQ(Bytes(block, block + sizeof block), expected);
}

// The typed collocate-script filter is the block's 84 bytes, spare included.
TEST_F(TokenpoolTest, TypedCollocateScriptSettingsGoThroughTheBlockByteForByte) {
    // Same check for the collocate-script record, whose 84 bytes include spare bytes that must
    // pass through untouched.
    const Bytes pattern = RandomBytes(kCollocateScriptSettingsSize, 37);
    uint8_t block[kCollocateScriptSettingsSize];
    std::memcpy(block, pattern.data(), sizeof block);
    SetCollocateScriptSettings(block);
    TCollocateScriptSettings typed{};
    GetCollocateScriptSettings(typed);
    EXPECT_EQ(BytesOf(typed), pattern);

    typed.min_wordlength = 3;                // offset 4
    typed.min_collocate_list_total = 0x0102;  // offset 36
    SetCollocateScriptSettings(typed);
    GetCollocateScriptSettings(block);
    Bytes expected = pattern;
    // Both written fields span four bytes: 3 at offset 4 becomes 03 00 00 00, and 0x0102 at offset
    // 36 becomes 02 01 00 00.
    const uint8_t changed[][2] = {{4, 3}, {5, 0}, {6, 0}, {7, 0}, {36, 2}, {37, 1}, {38, 0}, {39, 0}};
    for (const auto& [offset, byte] : changed) expected[offset] = byte;
    EXPECT_EQ(Bytes(block, block + sizeof block), expected);
}

// The three settings that no settings file key sets, and the word-list and
// plot records, at their defaults and stored layouts.
TEST_F(TokenpoolTest, SamplingProceduresAndNewRecordsAnswerTheirDefaultsAndLayouts) {
    wordlist_settings_rec settings{};
    GetWordlistSettings(settings);
    // A default-constructed choices object starts with FilesFirst false and both number sets
    // empty.
    const TConcplotChoices choices;
    const wordlist_settings_rec zero_settings{};
    // Value-initialised records must be all zero bytes, padding included, since BytesOf compares
    // the whole object.
    const wordlist_counts_rec zero_counts{};
    // One table checks defaults, value-initialised records and layout offsets together; int64_t
    // holds every value, bools and offsets included. The offsets fix the 24-byte layout the
    // byte-level test relies on: the limits at 21, 22 and 23 sit one byte apart, so each takes a
    // single byte.
    const struct {
        const char* name;
        int64_t got;
        int64_t want;
    } cases[] = {
        {"GetRandomising", GetRandomising(), false},
        {"GetRandomRange", GetRandomRange(), 1},
        {"procedure 0", GetCarryoutProcedureTagBoolean(0), true},
        {"procedure 58 (timeline)", GetCarryoutProcedureTagBoolean(58), true},
        {"procedure 224", GetCarryoutProcedureTagBoolean(224), true},
        {"fresh type/token basis", settings.tokenlimit, 1000},
        {"fresh min. texts", settings.min_texts, 1},
        {"fresh min. word length", settings.minimumWordLength, 1},
        {"fresh max. word length", settings.maximumWordLength, 50},
        {"fresh min. word frequency", settings.minimumWordFrequency, 1},
        {"fresh max. word frequency", settings.maximumWordFrequency, INT32_MAX},
        {"fresh case sensitive", settings.case_sensitive, false},
        {"fresh untagged words kept", settings.omit_untagged, false},
        {"new word-list settings are zero", BytesOf(zero_settings) == Bytes(24, 0), true},
        {"new word-list counts are zero", BytesOf(zero_counts) == Bytes(12, 0), true},
        {"FilesFirst", choices.FilesFirst, false},
        {"file sets", static_cast<int64_t>(choices.FileNumberSets.size()), 0},
        {"search-word sets", static_cast<int64_t>(choices.SearchWordNumberSets.size()), 0},
        {"sizeof wordlist_settings_rec", sizeof(wordlist_settings_rec), 24},
        {"min_texts", offsetof(wordlist_settings_rec, min_texts), 2},
        {"omit_untagged", offsetof(wordlist_settings_rec, omit_untagged), 4},
        {"spare_B", offsetof(wordlist_settings_rec, spare_B), 5},
        {"WL_original_entries", offsetof(wordlist_settings_rec, WL_original_entries), 8},
        {"WL_entries", offsetof(wordlist_settings_rec, WL_entries), 12},
        {"maximumWordFrequency", offsetof(wordlist_settings_rec, maximumWordFrequency), 16},
        {"case_sensitive", offsetof(wordlist_settings_rec, case_sensitive), 20},
        {"minimumWordFrequency", offsetof(wordlist_settings_rec, minimumWordFrequency), 21},
        {"minimumWordLength", offsetof(wordlist_settings_rec, minimumWordLength), 22},
        {"maximumWordLength", offsetof(wordlist_settings_rec, maximumWordLength), 23},
        {"sizeof wordlist_counts_rec", sizeof(wordlist_counts_rec), 12},
        {"original_entries", offsetof(wordlist_counts_rec, original_entries), 4},
        {"entries_count", offsetof(wordlist_counts_rec, entries_count), 8},
    };
    // Rows compare as int64_t, so bools are checked as 0 or 1.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// The neighbouring tags 57 and 59 stay true, so each tag has its own flag rather than sharing one.
TEST_F(TokenpoolTest, ProcedureTagsAreKeptPerTag) {
    SetCarryoutProcedureTagBoolean(58, false);
    EXPECT_FALSE(GetCarryoutProcedureTagBoolean(58));
    EXPECT_TRUE(GetCarryoutProcedureTagBoolean(57));
    EXPECT_TRUE(GetCarryoutProcedureTagBoolean(59));
    SetCarryoutProcedureTagBoolean(58, true);
    EXPECT_TRUE(GetCarryoutProcedureTagBoolean(58));
}

TEST_F(TokenpoolTest, SelectionRulesAreKeptPerRuleAndPerKind) {
    // Rule 3 gets one within-context record and one at-all record; reading both back shows the two
    // kinds are stored separately, while untouched rule 4 reads as zero.
    TSelectTextFile_RecW rec{};
    rec.length_of_seek = 7;
    SetTextSelectWithinContext(3, rec);
    rec.length_of_seek = 9;
    SetTextSelectAtAllString(3, rec);
    TSelectTextFile_RecW got{};
    GetTextSelectWithinContext(3, got);
    EXPECT_EQ(got.length_of_seek, 7);
    GetTextSelectAtAllString(3, got);
    EXPECT_EQ(got.length_of_seek, 9);
    GetTextSelectWithinContext(4, got);
    EXPECT_EQ(got.length_of_seek, 0);
}

TEST_F(TokenpoolTest, FreshBufferHoldsTheSettingsFileDefaults) {
    // The fresh buffer is filled from the settings-file defaults rather than zeros; these spot
    // checks cover every typed record.
    textsett_rec32 text{};
    GetTextSettings(text);
    EXPECT_TRUE(text.numbers_included);
    EXPECT_EQ(text.max_texts, 2147483647);
    EXPECT_EQ(text.tag_treatment_computing, wltt_tags_as_prefix);
    // The first ignore-tags pair is < and >, and the second pair is left unused.
    EXPECT_EQ(text.ignore_tags.StartOf(0), u'<');
    EXPECT_EQ(text.ignore_tags.EndOf(0), u'>');
    EXPECT_FALSE(text.ignore_tags.PairUsed(1));
    EXPECT_TRUE(text.clear_default_markup);
    EXPECT_FALSE(text.RequirePrecomposedCharacters);

    TConcSettingsRec32 conc{};
    GetConcSaveRec(conc);
    EXPECT_EQ(conc.entries_wanted_per_sw, 2147483647);
    // The treble sort starts on the left, then the right twice.
    EXPECT_EQ(conc.Treblesort[0], cs_left1);
    EXPECT_EQ(conc.Treblesort[1], cs_right1);
    EXPECT_EQ(conc.Treblesort[2], cs_right1);
    EXPECT_EQ(conc.min_coll_len, 4);
    EXPECT_EQ(conc.min_coll_freq, 10);
    EXPECT_EQ(conc.characters_to_save_on_disk, 3000);
    EXPECT_EQ(conc.avoid_hits_within_X_words, -1);
    EXPECT_FALSE(conc.ignore_conc_text_stats);

    CV_keywords_settings_type32 kw{};
    GetKeywordsSettings(kw);
    EXPECT_EQ(kw.max_wanted, 500);
    EXPECT_EQ(kw.min_freq, 3);
    EXPECT_FLOAT_EQ(kw.min_texts_percent, 5.0f);
    EXPECT_FLOAT_EQ(kw.BIC_score_threshold, 2.5f);
    EXPECT_FLOAT_EQ(kw.log_ratio_threshold, 1.5f);
    EXPECT_FLOAT_EQ(kw.min_LL_P_value, 0.0000001f);
    EXPECT_TRUE(kw.plot_keyness_uses_BIC_score);
    EXPECT_TRUE(kw.full_lemma_processing);
    EXPECT_EQ(kw.links_max_min.min_linked_KW_types, 2);
    EXPECT_EQ(kw.links_max_min.max_span, 5);
    EXPECT_EQ(kw.links_max_min.min_strength, 3);
    EXPECT_EQ(kw.links_max_min.max_links, 2000);
    EXPECT_EQ(kw.links_max_min.min_cluster_freq, 2);

    TKeyWord_Database_settings db{};
    GetKeywordsDatabaseSettings(db);
    EXPECT_EQ(db.clump_match_percent, 30);
    EXPECT_EQ(db.min_texts_for_database, 5);
    EXPECT_EQ(db.associate_min_texts, 3);

    TConcgramMutualChecks checks{};
    GetConcgramMutualChecks(checks);
    // Only the MI check is on by default, with threshold 3; log-likelihood starts off.
    EXPECT_TRUE(checks.proc_settings[MI_MI].do_it);
    EXPECT_FLOAT_EQ(checks.proc_settings[MI_MI].threshold, 3.0f);
    EXPECT_FALSE(checks.proc_settings[MI_log_likelihood].do_it);
    EXPECT_FALSE(checks.test_all_words);

    TGeneralPlotSettings plot{};
    GetPlotSettings(plot);
    EXPECT_TRUE(plot.include_context_strings_in_compute);
    EXPECT_FALSE(plot.uniform_plot);
    EXPECT_TRUE(plot.hover_show_context_strings);
    EXPECT_EQ(plot.max_source_entries, 5000);
    EXPECT_EQ(plot.context_len, 100);
}

TEST_F(TokenpoolTest, FreshBufferHoldsTheSingleValueDefaults) {
    // Single values answer their defaults without any setter having run.
    EXPECT_EQ(GetIgnoreTagsSpan(), 200);
    EXPECT_EQ(GetSplitterEOTMarker(), u"[EOT]");
    EXPECT_EQ(GetToolExtension(tt_kwicker), u".cnc");
    EXPECT_EQ(GetToolExtension(tt_keywords), u".kws");
    EXPECT_EQ(GetToolExtension(tt_wordlist), u".lst");
    EXPECT_EQ(GetBaseHeadingsWidth(tt_kwicker), 5);
    EXPECT_EQ(GetBaseHeadingsWidth(tt_keywords), 2);
    EXPECT_EQ(GetBaseHeadingsWidth(tt_wordlist), 2);
    // Default columns read true unless cleared; the bad-index checks below rely on this too.
    EXPECT_TRUE(GetDefaultColumns(tt_wordlist, 2));
    EXPECT_TRUE(GetDefaultColumns(tt_keywords, 20));
    EXPECT_EQ(GetConcCharactersForTextOnly(), 80);
    EXPECT_EQ(GetWordListDispersionDivisions(), 8);
    EXPECT_EQ(GetStringLoadingSafetyLimit(), 5000);
    EXPECT_EQ(GetUpdateCheckFrequency(), ucf_monthly);
    EXPECT_TRUE(GetRememberCVPosition());
    EXPECT_TRUE(GetSettingsSimple());
    EXPECT_TRUE(GetPrintConfirmation());
    EXPECT_TRUE(GetAskWhetherToSaveRunConcData());
    EXPECT_TRUE(GetAskWhetherToSaveModifiedData());
    EXPECT_TRUE(GetTimeLinePlotBaseRounding());
    // Time-line rounding starts on, while the base itself starts unknown.
    EXPECT_EQ(GetTimeLinePlotBase(), tlpb_unknown);
    EXPECT_FALSE(GetMaySaveCVBufferFile());
    EXPECT_FALSE(GetFastMinimalProcessing(tt_kwicker));
    EXPECT_EQ(GetConvertTextFileOptions(), 0);
    EXPECT_TRUE(GetMenuItemChecked(80));   // status bar
    EXPECT_FALSE(GetMenuItemChecked(81));  // toolbar
    EXPECT_EQ(GetTMSOfficeStyle(), tmsStyle7);
    EXPECT_EQ(GetShellWnd(), 0u);
}

// Per-tool values: one tool's setting leaves every other tool's alone.
TEST_F(TokenpoolTest, PerToolValuesAreKeptPerTool) {
    // Setters take their arguments in different orders, so each is wrapped to a common (tool,
    // bool) shape. Column 5 is negated in both its setter and getter, so that true means changed
    // from the default in every case.
    struct Case {
        const char* name;
        std::function<void(tool_type, bool)> set;
        std::function<bool(tool_type)> get;
    };
    const std::vector<Case> cases = {
        {"zip all", [](tool_type t, bool b) { SetZipAllResults(t, b); }, GetZipAllResults},
        {"fast minimal", [](tool_type t, bool b) { SetFastMinimalProcessing(b, t); },
         [](tool_type t) { return GetFastMinimalProcessing(t); }},
        {"user filter", [](tool_type t, bool b) { SetUseUserFilter(b, t); }, GetUseUserFilter},
        {"continuous stop list", [](tool_type t, bool b) { SetContinuousStopListProcessing(t, b); },
         GetContinuousStopListProcessing},
        {"subtract stop list", [](tool_type t, bool b) { SetStopListSubtractWordLengths(t, b); },
         GetStopListSubtractWordLengths},
        {"remove duplicates", [](tool_type t, bool b) { SetRemoveDuplicatesAutomatically(t, b); },
         GetRemoveDuplicatesAutomatically},
        {"column 5", [](tool_type t, bool b) { SetDefaultColumns(t, 5, !b); },
         [](tool_type t) { return !GetDefaultColumns(t, 5); }},
        {"stop list wanted", [](tool_type t, bool b) { SetLemmaMatchStopWanted(t, as_stop, b); },
         [](tool_type t) { return GetLemmaMatchStopWanted(t, as_stop); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting true for tt_keywords only must leave the other two tools false; setting false
        // again clears it, so the next case starts clean.
        c.set(tt_keywords, true);
        EXPECT_TRUE(c.get(tt_keywords));
        EXPECT_FALSE(c.get(tt_wordlist));
        EXPECT_FALSE(c.get(tt_kwicker));
        c.set(tt_keywords, false);
        EXPECT_FALSE(c.get(tt_keywords));
    }

    // String and number values kept per tool: a tool never set answers empty, zero, or its own
    // default, such as width 5 for tt_kwicker.
    SetDefaultFolder(tt_wordlist, u"/w");
    SetLastOpenedFolder(tt_wordlist, u"/o");
    SetLastFileName(tt_kwicker, u"a.cnc");
    SetToolsOpen(tt_kwicker, 3);
    SetBaseHeadingsWidth(tt_wordlist, 9);
    EXPECT_EQ(GetDefaultFolder(tt_wordlist), u"/w");
    EXPECT_EQ(GetDefaultFolder(tt_kwicker), u"");
    EXPECT_EQ(GetLastOpenedFolder(tt_wordlist), u"/o");
    EXPECT_EQ(GetLastFileName(tt_kwicker), u"a.cnc");
    EXPECT_EQ(GetLastFileName(tt_wordlist), u"");
    EXPECT_EQ(GetToolsOpen(tt_kwicker), 3);
    EXPECT_EQ(GetToolsOpen(tt_wordlist), 0);
    EXPECT_EQ(GetBaseHeadingsWidth(tt_wordlist), 9);
    EXPECT_EQ(GetBaseHeadingsWidth(tt_kwicker), 5);
}

TEST_F(TokenpoolTest, ListFilesAreKeptPerToolAndKind) {
    SetLemmaMatchStopFilename(tt_wordlist, as_lemma, u"lemmas.txt");
    SetLemmaMatchStopFilename(tt_wordlist, as_stop, u"stop.txt");
    SetLemmaMatchStopFilename(tt_kwicker, as_stop, u"kstop.txt");
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, as_lemma), u"lemmas.txt");
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, as_stop), u"stop.txt");
    // A kind never set for a tool answers empty even when other kinds of that tool are set.
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, as_match), u"");
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_kwicker, as_stop), u"kstop.txt");
    // A flagged option (top bit set) names the same kind.
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, static_cast<TLemmaMatchStopOptions>(as_stop | 0x80)),
              u"stop.txt");
}

TEST_F(TokenpoolTest, FastMinimalProcessingWithoutToolIsTheRunningTools) {
    // The no-tool forms use the global current_tool_var, so it is saved here and restored at the
    // end to leave other tests unaffected.
    const tool_type saved = current_tool_var;
    current_tool_var = tt_wordlist;
    SetFastMinimalProcessing(true);
    EXPECT_TRUE(GetFastMinimalProcessing(tt_wordlist));
    EXPECT_TRUE(GetFastMinimalProcessing());
    EXPECT_FALSE(GetFastMinimalProcessing(tt_keywords));
    // Switching the current tool changes what the no-tool getter answers, showing it reads the
    // current tool's flag on every call.
    current_tool_var = tt_keywords;
    EXPECT_FALSE(GetFastMinimalProcessing());
    current_tool_var = saved;
}

TEST_F(TokenpoolTest, BadIndexesAreIgnoredAndAnswerDefaults) {
    // One past the last tool and 255 are both out of range. Every setter must store nothing, and
    // every getter answers its fixed default: false, 0, empty, true for columns, and file_based
    // for match basis.
    const auto bad_tool = static_cast<tool_type>(kToolCount);
    const auto worse_tool = static_cast<tool_type>(255);
    for (tool_type t : {bad_tool, worse_tool}) {
        SetZipAllResults(t, true);
        SetToolsOpen(t, 4);
        SetWnd(t, 99);
        SetToolExtension(t, u".xyz");
        SetDefaultColumns(t, 3, false);
        SetLemmaMatchStopFilename(t, as_stop, u"x");
        SetMatchBasis(t, template_based);
        EXPECT_FALSE(GetZipAllResults(t));
        EXPECT_EQ(GetToolsOpen(t), 0);
        EXPECT_EQ(GetWnd(t), 0u);
        EXPECT_EQ(GetToolExtension(t), u"");
        EXPECT_TRUE(GetDefaultColumns(t, 3));
        EXPECT_EQ(GetLemmaMatchStopFilename(t, as_stop), u"");
        EXPECT_EQ(GetMatchBasis(t), file_based);
    }
    // A kind equal to the kind count is out of range, so the filename and wanted flag are neither
    // stored nor answered.
    const auto bad_kind = static_cast<TLemmaMatchStopOptions>(kLemmaMatchStopOptionCount);
    SetLemmaMatchStopFilename(tt_wordlist, bad_kind, u"x");
    SetLemmaMatchStopWanted(tt_wordlist, bad_kind, true);
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, bad_kind), u"");
    EXPECT_FALSE(GetLemmaMatchStopWanted(tt_wordlist, bad_kind));

    // Columns are checked at both ends: -1 and the first index past the end.
    for (int32_t column : {-1, kDefaultColumnCount}) {
        SetDefaultColumns(tt_wordlist, column, false);
        EXPECT_TRUE(GetDefaultColumns(tt_wordlist, column));
    }
    // Menu tags below zero, at the count and far past it are dropped by all three setters, and
    // their getters answer false or 0.
    for (int32_t tag : {-1, kMenuTagCount, 1000}) {
        SetMenuItemChecked(tag, true);
        SetMenuShortcut(tag, 0x4041);
        SetPopupMenuTagInUse(tag);
        EXPECT_FALSE(GetMenuItemChecked(tag));
        EXPECT_EQ(GetMenuShortcut(tag), 0);
        EXPECT_FALSE(GetPopupMenuTagInUse(tag));
    }
    // INT32_MIN tests the low extreme; ignored procedure tags read as the default true.
    for (int32_t tag : {-1, kMenuTagCount, INT32_MIN}) {
        SetCarryoutProcedureTagBoolean(tag, false);
        EXPECT_TRUE(GetCarryoutProcedureTagBoolean(tag));
    }
    // Enum values one past their last are refused, so tlpb_unknown and tmsStyle7 stay.
    SetTimeLinePlotBase(static_cast<TTimeLinePlotbase>(kTimeLinePlotbaseCount));
    EXPECT_EQ(GetTimeLinePlotBase(), tlpb_unknown);
    SetTMSOfficeStyle(static_cast<TTMSStyle>(TMSStyleCount));
    EXPECT_EQ(GetTMSOfficeStyle(), tmsStyle7);
}

TEST_F(TokenpoolTest, RulesOutsideOneToTwentyEightAreIgnored) {
    // Rules run from 1 to 28: 0, 29 and 65535 are ignored on set, and 28 is the last one kept.
    TSelectTextFile_RecW rec{};
    rec.length_of_seek = 7;
    for (uint16_t rule : {0, 29, 65535}) {
        SetTextSelectWithinContext(rule, rec);
        SetTextSelectAtAllString(rule, rec);
    }
    SetTextSelectWithinContext(28, rec);
    TSelectTextFile_RecW got{};
    GetTextSelectWithinContext(28, got);
    EXPECT_EQ(got.length_of_seek, 7);
    GetTextSelectWithinContext(1, got);
    EXPECT_EQ(got.length_of_seek, 0);
    for (uint16_t rule : {0, 29, 65535}) {
        // A get with a bad rule still overwrites the caller's record with an empty one: the 3 put
        // in beforehand comes back as 0.
        got.length_of_seek = 3;
        GetTextSelectWithinContext(rule, got);
        EXPECT_EQ(got.length_of_seek, 0);
        got.length_of_seek = 3;
        GetTextSelectAtAllString(rule, got);
        EXPECT_EQ(got.length_of_seek, 0);
    }
}

TEST_F(TokenpoolTest, ResetForgetsSettingsAndRegistrations) {
    // SetAllDefaults restores settings (tag span, max texts, shortcuts, colours) but keeps
    // registrations such as the shell window and tools-open counts. ResetTokenpool clears both
    // kinds.
    SetShellWnd(7);
    SetToolsOpen(tt_wordlist, 2);
    SetIgnoreTagsSpan(50);
    SetTextSettingsMaxTexts(10);
    SetMenuShortcut(3, 0x4F);
    SetWordHandlingColour(tmsStyle7, wh_tags, tct_text, 0x123456);

    SetAllDefaults();  // settings only
    EXPECT_EQ(GetShellWnd(), 7u);
    EXPECT_EQ(GetToolsOpen(tt_wordlist), 2);
    EXPECT_EQ(GetIgnoreTagsSpan(), 200);
    textsett_rec32 text{};
    GetTextSettings(text);
    EXPECT_EQ(text.max_texts, 2147483647);
    EXPECT_EQ(GetMenuShortcut(3), 0);
    TMyCanvasColourRecAndTypeface rec{}, def{};
    GetWordHandlingColourRecAndTypeface(tmsStyle7, wh_tags, rec);
    GetWordHandlingColourRecAndTypefaceDEFAULT(tmsStyle7, wh_tags, def);
    // The colour set earlier for tmsStyle7 tags is back at the style's default.
    EXPECT_EQ(rec.colourset.colours[tct_text], def.colourset.colours[tct_text]);

    SetIgnoreTagsSpan(50);
    ResetTokenpool();
    EXPECT_EQ(GetShellWnd(), 0u);
    EXPECT_EQ(GetToolsOpen(tt_wordlist), 0);
    // The span set to 50 after SetAllDefaults is back to 200, so a reset restores settings as well
    // as registrations.
    EXPECT_EQ(GetIgnoreTagsSpan(), 200);
}

TEST_F(TokenpoolTest, WindowsAreForgottenOnlyByTheirOwnHandle) {
    // UnSetWnd clears a tool's window only when the handle matches: 41 leaves 42 stored, and 42
    // clears it to zero.
    EXPECT_EQ(GetShellWnd(), 0u);
    SetWnd(tt_kwicker, 42);
    UnSetWnd(tt_kwicker, 41);
    EXPECT_EQ(GetWnd(tt_kwicker), 42u);
    UnSetWnd(tt_kwicker, 42);
    EXPECT_EQ(GetWnd(tt_kwicker), 0u);
}

TEST_F(TokenpoolTest, MatchTemplateHoldsAtMostFiftyCharacters) {
    // A 60-character template is cut to its first 50 characters; other tools stay empty.
    SetMatchFiftyWidechar(tt_wordlist, std::u16string(60, u'x'));
    EXPECT_EQ(GetMatchFiftyWidechar(tt_wordlist).size(), 50u);
    EXPECT_EQ(GetMatchFiftyWidechar(tt_kwicker), u"");
}

TEST_F(TokenpoolTest, HeaderCutsAreCounted) {
    IncTimesEndOfTextHeaderCut();
    IncTimesEndOfTextHeaderCut();
    EXPECT_EQ(GetTimesEndOfTextHeaderCut(), 2);
    // The count saturates: an increment at INT32_MAX leaves it there instead of overflowing.
    SetTimesEndOfTextHeaderCut(INT32_MAX);
    IncTimesEndOfTextHeaderCut();
    EXPECT_EQ(GetTimesEndOfTextHeaderCut(), INT32_MAX);
    SetTimesEndOfTextHeaderCut(0);
    EXPECT_EQ(GetTimesEndOfTextHeaderCut(), 0);
}

TEST_F(TokenpoolTest, FieldSettersChangeOnlyTheirField) {
    TConcSettingsRec32 before{};
    GetConcSaveRec(before);
    SetConcSaveRecEntriesWantedPerSw(12);
    SetConcSaveRecSkipPunctuation(true);
    SetConcSaveRecIgnoreConcTextStats(true);
    TConcSettingsRec32 after{};
    GetConcSaveRec(after);
    EXPECT_EQ(after.entries_wanted_per_sw, 12);
    EXPECT_TRUE(after.skip_punctuation);
    EXPECT_TRUE(after.ignore_conc_text_stats);
    // The three changed fields are put back in the read-back record, so any other byte that
    // changed, padding included, makes the whole-record comparison fail.
    after.entries_wanted_per_sw = before.entries_wanted_per_sw;
    after.skip_punctuation = before.skip_punctuation;
    after.ignore_conc_text_stats = before.ignore_conc_text_stats;
    EXPECT_EQ(BytesOf(after), BytesOf(before));

    // Field 1 is the displaying treatment. Field 2 changes nothing, so the computing treatment
    // keeps its default wltt_tags_as_prefix.
    SetTagTreatment(wltt_tags_as_suffix, 1);
    SetTagTreatment(wltt_none, 2);  // no such field
    textsett_rec32 text{};
    GetTextSettings(text);
    EXPECT_EQ(text.tag_treatment_displaying, wltt_tags_as_suffix);
    EXPECT_EQ(text.tag_treatment_computing, wltt_tags_as_prefix);
}

TEST_F(TokenpoolTest, StandardMarkersAreCutToTheRecordAndKeepTheirFlags) {
    // auto_process is set on marker 14 first, so the later marker write can show that it keeps the
    // segment's flags.
    textsett_rec32 text{};
    GetTextSettings(text);
    text_segment_rec seg = text.standard_markers.Get(14);
    seg.auto_process = true;
    text.standard_markers.Set(14, seg);
    SetTextSettings(text);

    // 101 letters cycling a to z, then a terminating zero; only the first 99 characters are kept
    // in the record.
    char16_t marker[102] = {};
    for (int i = 0; i < 101; ++i) marker[i] = u'a' + static_cast<char16_t>(i % 26);
    SetStandardTextMarkers(14, marker);
    SetStandardTextMarkers(13, marker);  // no such marker
    // Writing 13 and 22 must leave marker 15 untouched, and it stays empty.
    SetStandardTextMarkers(22, marker);
    GetTextSettings(text);
    seg = text.standard_markers.Get(14);
    EXPECT_EQ(FixedWideToString(seg.marker), std::u16string(marker, 99));
    EXPECT_TRUE(seg.auto_process);
    EXPECT_EQ(FixedWideToString(text.standard_markers.Get(15).marker), u"");

    const char16_t empty[102] = {};
    // An all-zero marker clears the stored text.
    SetStandardTextMarkers(14, empty);
    GetTextSettings(text);
    EXPECT_EQ(FixedWideToString(text.standard_markers.Get(14).marker), u"");
}

TEST_F(TokenpoolTest, WordHandlingColoursArePerStyleAndResetToTheStyleDefaults) {
    // Style defaults are read first, so the checks can tell changed values from the defaults.
    TMyCanvasColourRecAndTypeface def{};
    GetWordHandlingColourRecAndTypefaceDEFAULT(tmsStyle3, wh_search_word, def);
    SetWordHandlingColour(tmsStyle3, wh_search_word, tct_background, 0x0A0B0C);
    // Typeface slot 1 changes the highlight typeface, as the checks below show, and leaves the
    // default typeface alone.
    SetWordHandlingTypeface(tmsStyle3, wh_search_word, 1, Ttypeface_Set{tf_italics});
    // Index 4 lies outside the four colours, so nothing is stored.
    SetWordHandlingColour(tmsStyle3, wh_search_word, 4, 0x111111);  // no such colour

    TMyCanvasColourRecAndTypeface rec{};
    GetWordHandlingColourRecAndTypeface(tmsStyle3, wh_search_word, rec);
    EXPECT_EQ(rec.colourset.colours[tct_background], 0x0A0B0C);
    EXPECT_EQ(rec.colourset.colours[tct_text], def.colourset.colours[tct_text]);
    EXPECT_TRUE(rec.highlight_typeface.Contains(tf_italics));
    EXPECT_TRUE(rec.default_typeface == def.default_typeface);
    // Another style's record is not affected by the tmsStyle3 change.
    GetWordHandlingColourRecAndTypeface(tmsStyle4, wh_search_word, rec);
    EXPECT_NE(rec.colourset.colours[tct_background], 0x0A0B0C);

    TWordHandlingColourRecsArray all{};
    // Reading the whole style at once gives the same record as the single lookup.
    GetAllWordHandlingColourRecsOfStyle(tmsStyle3, all);
    EXPECT_EQ(all[wh_search_word].colourset.colours[tct_background], 0x0A0B0C);

    // ResetToDefaultColours puts all four colours and the highlight typeface of the style back to
    // the values its DEFAULT lookup gives.
    ResetToDefaultColours(tmsStyle3);
    GetWordHandlingColourRecAndTypeface(tmsStyle3, wh_search_word, rec);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rec.colourset.colours[c], def.colourset.colours[c]);
    EXPECT_TRUE(rec.highlight_typeface == def.highlight_typeface);

    // A style outside the pack's styles is not stored and answers its defaults.
    const auto other = static_cast<TTMSStyle>(TMSStyleCount);
    SetWordHandlingColour(other, wh_tags, tct_text, 0x222222);
    GetWordHandlingColourRecAndTypeface(other, wh_tags, rec);
    GetWordHandlingColourRecAndTypefaceDEFAULT(other, wh_tags, def);
    EXPECT_EQ(rec.colourset.colours[tct_text], def.colourset.colours[tct_text]);
}

TEST_F(TokenpoolTest, PercentagesTakeTheColourOfTheirRange) {
    // Four ranges split 0 to 100: 0–33 first, 34–67 second, 68–85 third and 86 up fourth.
    // Out-of-range percentages clamp to the end ranges, and a range whose colour is 0 answers
    // clNone. For example, 85 falls in the third range, whose colour is 0, so it gives clNone.
    TPercentColourRanges ranges{};
    ranges.colours[0] = 0x10;
    ranges.colours[1] = 0x20;
    ranges.colours[2] = 0;  // off
    ranges.colours[3] = 0x40;
    SetPercentColourRanges(ranges);
    struct Case {
        int32_t percent;
        TColor colour;
    };
    for (const Case& c : {Case{-5, 0x10}, Case{0, 0x10}, Case{33, 0x10}, Case{34, 0x20}, Case{67, 0x20},
                          Case{68, clNone}, Case{85, clNone}, Case{86, 0x40}, Case{100, 0x40}, Case{250, 0x40}}) {
        EXPECT_EQ(GetAPercentageColour(c.percent), c.colour) << c.percent;
    }
}

TEST_F(TokenpoolTest, MenuChecksShortcutsAndPopupTags) {
    // Check states come back as a set of tags: 0 and 224 are set, 80 is cleared although it starts
    // on, and 81 starts off.
    SetMenuItemChecked(0, true);
    SetMenuItemChecked(224, true);
    SetMenuItemChecked(80, false);
    TSetOf<int32_t, 29> checked;
    GetAllMenuCheckStates(checked);
    EXPECT_TRUE(checked.Contains(0));
    EXPECT_TRUE(checked.Contains(224));
    EXPECT_FALSE(checked.Contains(80));
    EXPECT_FALSE(checked.Contains(81));

    // Shortcuts default to 0, and SetMenuCurrentShortcutsToDefaultValues brings them back there.
    SetMenuShortcut(5, 0x4050);
    SetMenuShortcut(224, 0x0070);
    TMenuShortcutArray shortcuts{};
    GetMenuCurrentShortcuts(shortcuts);
    EXPECT_EQ(shortcuts[5], 0x4050);
    EXPECT_EQ(shortcuts[224], 0x0070);
    EXPECT_EQ(shortcuts[6], 0);
    SetMenuCurrentShortcutsToDefaultValues();
    EXPECT_EQ(GetMenuShortcut(5), 0);

    // SetPopupMenuTagInUse takes an optional flag: false removes a single tag, while
    // ClearPopupMenuTagsInUse removes all of them.
    SetPopupMenuTagInUse(12);
    SetPopupMenuTagInUse(13);
    SetPopupMenuTagInUse(13, false);
    EXPECT_TRUE(GetPopupMenuTagInUse(12));
    EXPECT_FALSE(GetPopupMenuTagInUse(13));
    ClearPopupMenuTagsInUse();
    EXPECT_FALSE(GetPopupMenuTagInUse(12));
}

TEST_F(TokenpoolTest, TextsAreCopiesAndExtensionsAreCut) {
    std::u16string folder = u"/home/u/";
    // Strings are stored by value: changing the caller's string after set, or changing the
    // returned copy, leaves the stored folder as it was.
    SetUserReadWriteFolder(folder);
    folder += u"x";
    EXPECT_EQ(GetUserReadWriteFolder(), u"/home/u/");
    std::u16string got = GetUserReadWriteFolder();
    got.clear();
    EXPECT_EQ(GetUserReadWriteFolder(), u"/home/u/");

    // Tool extensions are cut to four characters with the dot included, so .longer becomes .lon.
    SetToolExtension(tt_wordlist, u".longer");
    EXPECT_EQ(GetToolExtension(tt_wordlist), u".lon");
}

}  // namespace
}  // namespace cv
