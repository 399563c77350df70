/*
 * Pins the per-kind tables of list types and the mappings from file extensions, tool types, save
 * formats and grid views. It also tests the helpers that back up, delete and restore the family of
 * index files sharing a base name. The kinds table holds one row per list type in enumeration
 * order and is checked against every lookup under two running tools, so rows that follow the
 * running tool can be told apart. Each index-file test works in a fresh temporary directory and
 * compares the sorted listing, so any file created or removed unexpectedly shows up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"

using namespace cv;
namespace M = GeneralRuntime1Const;
namespace fs = std::filesystem;

namespace {

// The largest int32_t, a threshold never reached, so that kind's progress never shows in the
// shell.
constexpr int32_t kNever = 2147483647;
// Stands for "the running tool" in the table below.
constexpr tool_type kRunning = tt_no_tool_at_all;

// One row per list type: its message name, default extension, owning tool, data kind, membership
// of the saveable and lemmatisable sets, and shell progress threshold.
struct KindCase {
    list_type list;
    std::optional<TResStringRec> name;
    const char16_t* ext;
    tool_type tool;
    file_data_type data;
    bool saveable;
    bool lemmatisable;
    int32_t shell_progress_from;
};

// An empty optional for rows whose name slot stays empty.
const std::optional<TResStringRec> none;

// Rows follow the enumeration order, and each kNever row also has an empty extension.
const KindCase kKinds[] = {
    {lt_word_list, M::CVWordList, u".lst", tt_wordlist, corv_only_data, true, true, 80000},
    {lt_keyword_list, M::CVKeyWordList, u".kws", tt_keywords, corv_only_data, true, true, 10000},
    {lt_KW_database_list, M::CVKeyWordDatabase, u".kdb", tt_keywords, corv_only_data, true, false, 2000},
    {lt_detailed_consistency_relations_list, M::CVDetailedConsistencyRelationsList, u".lst", tt_wordlist, corv_only_data, false, false, 10000},
    {lt_detailed_consistency_list, M::CVDetailedConsistencyList, u".lst", tt_wordlist, corv_only_data, true, true, 10000},
    {lt_collocate_list, M::CVCollocateList, u".col", tt_kwicker, corv_only_data, false, true, 10000},
    {lt_KWs_as_word_list, M::CVKeyWordsAsWordlist, u".lst", tt_wordlist, corv_only_data, false, false, 80000},
    {lt_KWDB_as_word_list, M::CVKeyWordDatabaseAsWordlist, u".lst", tt_wordlist, corv_only_data, false, false, 80000},
    {lt_associates_as_word_list, M::CVAssociatesAsWordList, u".lst", tt_wordlist, corv_only_data, false, false, 80000},
    {lt_clumps_as_word_list, M::CVClumpsAsWordList, u".lst", tt_wordlist, corv_only_data, false, false, 1000},
    {lt_dadezidance_list, M::CVDadezidanceList, u".cnc", tt_kwicker, corv_only_data, true, false, 2000},
    {lt_KW_plot_list, M::CVKeyWordsPlotList, u".kpl", tt_keywords, graphic_data, false, true, 8000},
    {lt_dadezidance_plot_list, M::CVDadezidancePlotList, u".cpl", tt_kwicker, graphic_data, false, true, 8000},
    {lt_dadezidance_cluster_list, M::CVDadezidanceClusterList, u".ccl", tt_kwicker, corv_only_data, false, true, 8000},
    {lt_dadezidance_pattern_list, M::CVDadezidancePatternList, u".cpt", tt_kwicker, corv_only_data, false, false, 8000},
    {lt_associate_list, M::CVAssociateList, u".ass", tt_keywords, corv_only_data, false, true, 8000},
    {lt_clump_list, M::CVClumpList, u".clp", tt_keywords, corv_only_data, false, true, 8000},
    {lt_filename_list, M::CVFilenameList, u".fil", tt_shell, text_data, false, false, 8000},
    {lt_link_list, M::CVLinkList, u".klk", tt_keywords, corv_only_data, false, false, 8000},
    {lt_statistics_list, M::CVStatisticsList, u".lst", tt_wordlist, corv_only_data, true, false, 8000},
    {lt_timeline_list, M::CVTimeLineList, u".tml", tt_kwicker, corv_only_data, false, false, 2000},
    {lt_aligner_list, M::CVAlignerList, u".ali", tt_viewer_aligner, corv_only_data, true, false, 2000},
    {lt_aligner_plaintext_list, M::CVTextList, u".txt", tt_viewer_aligner, text_data, true, false, 2000},
    {lt_wordlist_index_list, M::CVWordListIndexList, u".tokens", tt_wordlist, corv_only_data, true, true, 80000},
    {lt_kw_cluster_list, M::CVKeyWordsClusterList, u"", tt_keywords, corv_only_data, false, true, 2000},
    {lt_none_in_use, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_notes, M::CVNotes, u"", kRunning, text_data, false, false, kNever},
    {lt_source_text, M::CVSourceText, u"", tt_shell, text_data, false, false, kNever},
    {lt_relationship_list, M::CVRelationshipsList, u".mut", tt_wordlist, corv_only_data, true, false, 1000},
    {lt_viewer_list, M::CVViewerList, u".vwr", tt_viewer_aligner, corv_only_data, true, false, 2000},
    {lt_concgram_list, M::CVConcgramList, u".base_pairs", tt_CVconcgram, corv_only_data, true, false, 2000},
    {lt_markup_list, M::CVMarkupList, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_sections_list, M::CVSectionList, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_chargram_list, M::CVChargramList, u".cgr", tt_Vadodevuz, corv_only_data, true, true, 80000},
    {spare10, none, u"", kRunning, corv_only_data, false, false, kNever},
    {lt_boll, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_boll2, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_boll3, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {ly_boll4, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_boll5, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_bol6, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_bol7, none, u"", tt_shell, corv_only_data, false, false, kNever},
    {lt_sorting, M::CVSort, u"", tt_shell, corv_only_data, false, false, kNever},
};
// Ties the table length to the enumeration so that a new kind cannot go untested.
static_assert(std::size(kKinds) == kListTypeCount);

class ListTypesTest : public ::testing::Test {
protected:
    // Puts back the default tool and empty names so that tests do not depend on their order.
    void TearDown() override {
        current_tool_var = tt_shell;
        ClearListTypeNames();
    }
};

}  // namespace

TEST_F(ListTypesTest, PerKindTables) {
    FillListTypeNames();
    // Runs under two tools so that rows marked kRunning must follow current_tool_var and not a
    // fixed tool.
    for (tool_type running : {tt_wordlist, tt_API_tool}) {
        current_tool_var = running;
        for (int i = 0; i < kListTypeCount; ++i) {
            const KindCase& c = kKinds[i];
            ASSERT_EQ(static_cast<int>(c.list), i);
            // FillListTypeNames fills the name array from messages; kinds without a message keep
            // an empty entry.
            EXPECT_EQ(list_type_as_string[i], c.name ? c.name->str() : u"") << i;
            EXPECT_EQ(DefaultExtFromListType(c.list), c.ext) << i;
            EXPECT_EQ(ToolTypeFromListType(c.list), c.tool == kRunning ? running : c.tool) << i;
            EXPECT_EQ(ListTypeToFileDataType(c.list), c.data) << i;
            EXPECT_EQ(SaveableListTypes.Contains(c.list), c.saveable) << i;
            EXPECT_EQ(LemmatisableListTypes.Contains(c.list), c.lemmatisable) << i;
            EXPECT_EQ(progress_show_in_Shell_thresholds[i], c.shell_progress_from) << i;
            // Process times start at zero for every kind.
            EXPECT_EQ(Global_process_times[i], 0.0) << i;
        }
    }
    // A list type is one byte, and the 43 kinds fit in the 48 bits of the six-byte set.
    static_assert(sizeof(list_type) == 1 && sizeof(list_type_set) == 6);
}

TEST_F(ListTypesTest, ValuesOutsideTheEnumerationHaveNoRowValues) {
    // kListTypeCount is one past the last kind; each lookup falls back to a default instead of
    // reading past its table.
    const auto bad = static_cast<list_type>(kListTypeCount);
    EXPECT_EQ(DefaultExtFromListType(bad), u"");
    EXPECT_EQ(ToolTypeFromListType(bad), tt_shell);
    EXPECT_EQ(ListTypeToFileDataType(bad), corv_only_data);
    // An unknown save format falls back to ".txt" whatever the list.
    EXPECT_EQ(DefaultExtFromSaveASFormat(static_cast<TSave_as_format>(9), lt_word_list), u".txt");
}

TEST_F(ListTypesTest, NameArraysComeFromTheirMessages) {
    FillListTypeNames();
    const TResStringRec sorts[] = {
        M::CVL5, M::CVL4, M::CVL3, M::CVL2, M::CVL1, M::CVCentre, M::CVR1, M::CVR2, M::CVR3,
        M::CVR4, M::CVR5, M::CVContextWord, M::CVSetOrder, M::CVFilename, M::CVDate,
        M::CVTagOrder, M::CVTagDistance, M::CVFilePercent, M::CVWordNumber,
        M::CVSentenceNumber, M::CVSentencePosition, M::CVParagraphNumber,
        M::CVParagraphPosition, M::CVHeadingNumber, M::CVHeadingPosition,
        M::CVSectionNumber, M::CVSectionPosition, M::CVContextualFrequency,
        M::CVHighlightedCollocate, M::CVWholeConcLine, M::CVBytePosition,
    };
    static_assert(std::size(sorts) == kDadezidanceSortTypeCount);
    // The sort names must match the messages one for one in enumeration order.
    for (int i = 0; i < kDadezidanceSortTypeCount; ++i) EXPECT_EQ(sort_str_arr[i], sorts[i].str()) << i;

    const TResStringRec periods[] = {
        M::CVUnknown, M::CVMillennia, M::CVCenturies, M::CVDecades, M::CVYears, M::CVMonths,
        M::CVWeeks, M::CVDays, M::CVHours, M::CVData, M::CVCustom, M::CVSpare,
    };
    static_assert(std::size(periods) == kTimeLinePlotbaseCount);
    for (int i = 0; i < kTimeLinePlotbaseCount; ++i)
        EXPECT_EQ(TimeLinePlotbaseStr[i], periods[i].str()) << i;

    const TResStringRec stats[] = {M::CVTotal, M::CVMax, M::CVMin, M::CVMean, M::CVSd};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TBaseDescriptivesStrings[i], stats[i].str()) << i;
    // After the five statistics, every group slot from gc_1 to gc_12 holds the same "%d/%d"
    // format.
    for (int i = gc_1; i <= gc_12; ++i) EXPECT_EQ(TBaseDescriptivesStrings[i], u"%d/%d") << i;

    // Clearing empties the arrays again, checked on the first kind and the last period.
    ClearListTypeNames();
    EXPECT_EQ(list_type_as_string[lt_word_list], u"");
    EXPECT_EQ(TimeLinePlotbaseStr[tlpb_spare], u"");
}

TEST_F(ListTypesTest, ListTypeFromFileExt) {
    struct Case { const char16_t* ext; list_type list; };
    // Matching ignores case but needs the leading dot. ".lst" resolves to the plain word list
    // although several kinds use it. The index family extensions, along with ".tok" and "s.tok",
    // give the index kind. ".col" is not recognised even though it is the collocate default;
    // spare10 stands for no match.
    const Case cases[] = {
        {u".dcl", lt_detailed_consistency_list}, {u".srt", lt_aligner_plaintext_list},
        {u".mut", lt_relationship_list},         {u".lst", lt_word_list},
        {u".LST", lt_word_list},                 {u".Lst", lt_word_list},
        {u".types", lt_wordlist_index_list},     {u".tokens", lt_wordlist_index_list},
        {u".stats", lt_wordlist_index_list},     {u".markup", lt_wordlist_index_list},
        {u".tok", lt_wordlist_index_list},       {u"s.tok", lt_wordlist_index_list},
        {u".base_pairs", lt_concgram_list},      {u".base_index", lt_concgram_list},
        {u".BASE_INDEX_CG", lt_concgram_list},   {u".cnc", lt_dadezidance_list},
        {u".cgr", lt_chargram_list},             {u".kws", lt_keyword_list},
        {u".kdb", lt_KW_database_list},          {u".vwr", lt_viewer_list},
        {u".txt", lt_aligner_plaintext_list},    {u".ali", lt_aligner_list},
        {u"", spare10},                          {u".col", spare10},
        {u".docx", spare10},                     {u"lst", spare10},
    };
    for (const Case& c : cases) EXPECT_EQ(ListTypeFromFileExt(c.ext), c.list) << UTF8Encode(c.ext);
}

TEST_F(ListTypesTest, ListTypeFromFileExtFollowsTheWritableFamilyTexts) {
    const std::u16string saved = wordlist_index_file_extensions;
    // The index family is read from this writable text on each call, so replacing it drops
    // ".stats" and adds ".idx", again ignoring case; the old text is put back afterwards.
    wordlist_index_file_extensions = u".idx";
    EXPECT_EQ(ListTypeFromFileExt(u".stats"), spare10);
    EXPECT_EQ(ListTypeFromFileExt(u".IDX"), lt_wordlist_index_list);
    wordlist_index_file_extensions = saved;
}

TEST_F(ListTypesTest, ToolTypeFromFileExt) {
    struct Case { const char16_t* ext; tool_type tool; };
    // ".base_index" gives tt_tokenpool while ".base_index_cg" gives tt_CVconcgram, so the longer
    // extension is not matched by its prefix. ".stats", ".tok" and the empty extension also give
    // tt_tokenpool.
    const Case cases[] = {
        {u".cnc", tt_kwicker},         {u".base_pairs", tt_CVconcgram},
        {u".base_index_cg", tt_CVconcgram}, {u".base_index", tt_tokenpool},
        {u".kws", tt_keywords},        {u".KDB", tt_keywords},
        {u".lst", tt_wordlist},        {u".tokens", tt_wordlist},
        {u".types", tt_wordlist},      {u".dcl", tt_wordlist},
        {u".mut", tt_wordlist},        {u".stats", tt_tokenpool},
        {u".ali", tt_viewer_aligner},  {u".txt", tt_viewer_aligner},
        {u".vwr", tt_viewer_aligner},  {u".cgr", tt_Vadodevuz},
        {u"", tt_tokenpool},           {u".tok", tt_tokenpool},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolTypeFromFileExt(c.ext), c.tool) << UTF8Encode(c.ext);
}

TEST_F(ListTypesTest, ExtensionHelpers) {
    // The dotless form drops the leading dot; a kind with no extension gives empty.
    EXPECT_EQ(DotlessDefaultExtFromListType(lt_dadezidance_list), u"cnc");
    EXPECT_EQ(DotlessDefaultExtFromListType(lt_concgram_list), u"base_pairs");
    EXPECT_EQ(DotlessDefaultExtFromListType(lt_kw_cluster_list), u"");

    struct Case { const char16_t* in; const char16_t* out; };
    // At most one leading dot is removed, and only when something follows it: "." and "" stay as
    // they are, while "..x" loses one dot to become ".x".
    const Case corrected[] = {
        {u".", u"."}, {u"", u""}, {u".x", u"x"}, {u"..x", u".x"}, {u"txt", u"txt"}, {u"a.b", u"a.b"},
    };
    for (const Case& c : corrected) EXPECT_EQ(CorrectedDefaultExt(c.in), c.out) << UTF8Encode(c.in);

    struct ToolCase { tool_type tool; const char16_t* ext; };
    // Tools with no list extension of their own fall back to ".dat", except minimal pairs and file
    // utilities, which give ".txt".
    const ToolCase tools[] = {
        {tt_wordlist, u".lst"}, {tt_kwicker, u".cnc"}, {tt_keywords, u".kws"},
        {tt_Vadodevuz, u".cgr"}, {tt_CVconcgram, u".base_pairs"}, {tt_viewer_aligner, u".vwr"},
        {tt_minimal_pairs, u".txt"}, {tt_file_utilities, u".txt"}, {tt_shell, u".dat"},
        {tt_tokenpool, u".dat"}, {tt_no_tool_at_all, u".dat"},
    };
    for (const ToolCase& c : tools) EXPECT_EQ(DefaultExtFromToolType(c.tool), c.ext) << int(c.tool);

    struct SaveCase { TSave_as_format format; list_type list; const char16_t* ext; };
    // as_default_for_list uses the list's own default extension, so it is empty for lt_notes.
    const SaveCase saves[] = {
        {as_txt, lt_dadezidance_list, u".txt"}, {as_xml, lt_dadezidance_list, u".xml"},
        {as_Excel_spreadsheet, lt_word_list, u".xls"}, {as_RTF, lt_word_list, u".rtf"},
        {as_default_for_list, lt_dadezidance_list, u".cnc"},
        {as_default_for_list, lt_notes, u""},
    };
    for (const SaveCase& c : saves)
        EXPECT_EQ(DefaultExtFromSaveASFormat(c.format, c.list), c.ext) << int(c.format);
}

TEST_F(ListTypesTest, ListTypeFromGridAlternatives) {
    struct Case { grid_alternatives view; list_type list; };
    // Several views share the plain word list. Views with no kind of their own, and grid_none,
    // give lt_none_in_use.
    const Case cases[] = {
        {grid_dadezidance, lt_dadezidance_list}, {grid_clusters, lt_dadezidance_cluster_list},
        {grid_conc_plot, lt_dadezidance_plot_list}, {grid_patterns, lt_dadezidance_pattern_list},
        {grid_collocates, lt_collocate_list}, {grid_detailed_consist, lt_word_list},
        {grid_alph_order, lt_word_list}, {grid_freq_order, lt_word_list},
        {grid_detailed_consist_relations, lt_word_list}, {grid_statistics, lt_statistics_list},
        {grid_filenames, lt_filename_list}, {grid_timeline, lt_timeline_list},
        {grid_keywords, lt_keyword_list}, {grid_KWDbase, lt_KW_database_list},
        {grid_kwdb_associates, lt_associate_list}, {grid_kw_Clumps, lt_clump_list},
        {grid_kw_plot, lt_KW_plot_list}, {grid_kw_plot_links, lt_link_list},
        {grid_viewer_text, lt_viewer_list}, {grid_viewer_aligned, lt_aligner_list},
        {grid_relations, lt_relationship_list}, {grid_vadodevuz, lt_chargram_list},
        {grid_kw_Clusters, lt_none_in_use}, {grid_concgram, lt_none_in_use},
        {grid_breakdowns, lt_none_in_use}, {grid_spare1, lt_none_in_use},
        {grid_spare2, lt_none_in_use}, {grid_spare3, lt_none_in_use}, {grid_none, lt_none_in_use},
    };
    // Ensures every view from the first up to grid_none has a row.
    static_assert(std::size(cases) == grid_none + 1);
    for (const Case& c : cases) EXPECT_EQ(ListTypeFromGridAlternatives(c.view), c.list) << int(c.view);
}

TEST_F(ListTypesTest, WordListLikeKinds) {
    for (int i = 0; i < kListTypeCount; ++i) {
        const auto list = static_cast<list_type>(i);
        // Five kinds count as like a word list; IsOrIsLikeWordList also accepts the word list
        // itself.
        const bool like = list == lt_KWs_as_word_list || list == lt_KWDB_as_word_list ||
                          list == lt_associates_as_word_list || list == lt_clumps_as_word_list ||
                          list == lt_wordlist_index_list;
        EXPECT_EQ(IsLikeWordList(list), like) << i;
        EXPECT_EQ(IsOrIsLikeWordList(list), like || list == lt_word_list) << i;
    }
}

TEST_F(ListTypesTest, CVFileExtensions) {
    // The recognised extensions are joined by ';' in a fixed order, ending with the index family's
    // ".types" and ".base_index_cg".
    EXPECT_EQ(CVFileExtensions(),
              u".lst;.kws;.kdb;.cnc;.ali;.tokens;.mut;.vwr;.base_pairs;.cgr;.types;.base_index_cg");
}

namespace {

class IndexFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the directory unique to the run and the test; it
        // is emptied before use and removed afterwards.
        dir_ = fs::temp_directory_path() /
               ("cv_index_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& content) {
        // Binary mode writes the content byte for byte; the temporary stream closes at the end of
        // the statement.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Converts the path to the program's string type for the functions under test.
    std::u16string Base(const std::string& name) { return FromPath(dir_ / name); }

    fs::path dir_;
};

}  // namespace

TEST_F(IndexFilesTest, BackupCopiesExactlyTheExistingMembers) {
    Write("corpus.tokens", "T");
    Write("corpus.types", "Y");
    Write("corpus.types_bak", "old");
    Write("other.stats", "S");
    // Any member name selects the family. Existing members are copied to their name plus "_bak",
    // an older backup is overwritten ("old" becomes "Y"), and files of another base are left
    // alone.
    TryToBackupIndexFiles(Base("corpus.tokens"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"corpus.tokens", "corpus.tokens_bak", "corpus.types",
                                                 "corpus.types_bak", "other.stats"}));
    EXPECT_EQ(Read("corpus.tokens_bak"), "T");
    EXPECT_EQ(Read("corpus.types_bak"), "Y");
}

TEST_F(IndexFilesTest, BackupOfAllMembersAndOfANameWithoutExtension) {
    const char* exts[] = {".markup", ".types", ".tokens", ".base_pairs", ".base_index", ".base_index_cg", ".stats"};
    for (const char* e : exts) Write(std::string("idx") + e, e);
    // A base without an extension works too, and all seven members are backed up.
    TryToBackupIndexFiles(Base("idx"));
    for (const char* e : exts) EXPECT_EQ(Read(std::string("idx") + e + "_bak"), e) << e;
}

TEST_F(IndexFilesTest, DeleteRemovesOnlyTheFamily) {
    Write("c.markup", "");
    Write("c.base_index", "");
    Write("c.stats", "");
    Write("c.lst", "");
    Write("c.stats_bak", "");
    fs::create_directory(dir_ / "c.types");  // not a file: left alone
    // The extension of the given name is ignored, so "c.whatever" names family c. Only regular
    // members are removed, leaving the other extension, the backup and the directory.
    TryToDeleteIndexFiles(Base("c.whatever"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"c.lst", "c.stats_bak", "c.types"}));
}

TEST_F(IndexFilesTest, MissingFamilyIsQuiet) {
    // No member exists, so neither call throws and nothing is created.
    EXPECT_NO_THROW(TryToBackupIndexFiles(Base("nothing.tokens")));
    EXPECT_NO_THROW(TryToDeleteIndexFiles(Base("nothing.tokens")));
    EXPECT_TRUE(Names().empty());
}

TEST_F(IndexFilesTest, LogsEachStepWhenTheLogIsOn) {
    Write("w.types", "Y");
    // Logging is initialised for this test and finalised before reading, so the log is complete on
    // disk.
    logging_utilities_initialization();
    const fs::path log = dir_ / "debug.log";
    SetLogFilename(FromPath(log));
    keeping_log = true;
    const std::u16string base = Base("w.tokens");
    TryToBackupIndexFiles(base);
    TryToDeleteIndexFiles(base);
    keeping_log = false;
    logging_utilities_finalization();

    std::ifstream in(log, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The whole file is read as native-order UTF-16 without dropping any leading bytes; find still
    // locates the lines.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const std::u16string types = Base("w.types");
    EXPECT_NE(text.find(u"Trying to backup index files for " + base), std::u16string::npos);
    EXPECT_NE(text.find(u"Trying to copy " + types + u" to " + Base("w.types_bak")), std::u16string::npos);
    EXPECT_NE(text.find(u"Trying to delete " + types), std::u16string::npos);
    // Only existing members are copied or deleted, and a backup is not a member.
    EXPECT_EQ(text.find(u"Trying to copy " + Base("w.tokens")), std::u16string::npos);
    EXPECT_EQ(text.find(u"Trying to delete " + Base("w.types_bak")), std::u16string::npos);
    // After backup and delete, only the log and the backup of the one existing member remain.
    EXPECT_EQ(Names(), (std::vector<std::string>{"debug.log", "w.types_bak"}));
}

TEST_F(IndexFilesTest, CheckedBackupMirrorsTheIndexAndRestoresIt) {
    Write("k.tokens", "TOKENS");
    Write("k.types", "TYPES");
    Write("k.stats_bak", "stale");  // of a member the index no longer has
    // The checked backup makes the backups mirror the index: each member is copied, and the stale
    // backup of a member that no longer exists is removed.
    ASSERT_TRUE(BackedUpIndexFiles(Base("k.tokens")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.tokens", "k.tokens_bak", "k.types", "k.types_bak"}));
    EXPECT_EQ(Read("k.types_bak"), "TYPES");

    // A broken rebuild: one member rewritten, one gone, one new.
    Write("k.tokens", "half");
    fs::remove(dir_ / "k.types");
    Write("k.markup", "new");
    // Restoring returns the index to the backed-up set: changed members are overwritten, missing
    // ones brought back, and a member added since is removed; the backups stay.
    ASSERT_TRUE(RestoredIndexFilesFromBackup(Base("k.tokens")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.tokens", "k.tokens_bak", "k.types", "k.types_bak"}));
    EXPECT_EQ(Read("k.tokens"), "TOKENS");
    EXPECT_EQ(Read("k.types"), "TYPES");
}

// Links at the index's names are replaced, never followed: a "_bak" copy
// replaces a link at its name, and one of a missing member removes it; a
// member still a link after a failed build stays as it was. The files the
// links lead to keep their bytes.
TEST_F(IndexFilesTest, LinksAtTheIndexsNamesAreReplacedNotFollowed) {
    Write("mine.txt", "MINE");
    Write("text.txt", "TEXT");
    Write("l.tokens", "TOKENS");
    fs::create_symlink("mine.txt", dir_ / "l.tokens_bak");
    fs::create_symlink("mine.txt", dir_ / "l.stats_bak");  // of a missing member
    fs::create_symlink("text.txt", dir_ / "l.types");
    // The link at l.tokens_bak is replaced by a real copy, and the link at l.stats_bak is removed
    // because l.stats is missing. The member link l.types is copied by its content.
    ASSERT_TRUE(BackedUpIndexFiles(Base("l.tokens")));
    EXPECT_FALSE(fs::is_symlink(dir_ / "l.tokens_bak"));
    EXPECT_EQ(Read("l.tokens_bak"), "TOKENS");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "l.stats_bak")));
    EXPECT_EQ(Read("l.types_bak"), "TEXT");

    // The file a member's link leads to is not even rewritten with its own bytes.
    const auto inode = [this](const char* name) {
        struct stat st {};
        return ::stat((dir_ / name).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t text_inode = inode("text.txt");
    Write("l.tokens", "half");
    // Only l.tokens changed, and restore puts its bytes back, while the files behind both links
    // keep their inodes and bytes.
    ASSERT_TRUE(RestoredIndexFilesFromBackup(Base("l.tokens")));
    EXPECT_EQ(Read("l.tokens"), "TOKENS");
    EXPECT_TRUE(fs::is_symlink(dir_ / "l.types"));
    EXPECT_EQ(inode("text.txt"), text_inode);
    EXPECT_EQ(Read("mine.txt"), "MINE");
    EXPECT_EQ(Read("text.txt"), "TEXT");
}

TEST_F(IndexFilesTest, CheckedBackupFailsWhenACopyCannotBeMade) {
    Write("f.tokens", "T");
    Write("f.types", "Y");
    fs::create_directory(dir_ / "f.types_bak");  // in the way, whoever runs the test
    // A directory at a backup name makes the copy fail, so the checked backup answers false, and
    // the members themselves stay as they were.
    EXPECT_FALSE(BackedUpIndexFiles(Base("f.tokens")));
    EXPECT_EQ(Read("f.tokens"), "T");
    EXPECT_EQ(Read("f.types"), "Y");
    // No index at all: nothing to copy, and that is no failure.
    EXPECT_TRUE(BackedUpIndexFiles(Base("nothing_here.tokens")));
}
