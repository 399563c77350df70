/*
 * Drives the settings reader and writer ReadOrWriteIniSettings one section at a time and checks
 * the shared settings buffer through its Get and Set functions. A test either sets values and
 * writes the file, or feeds an ini body through Read, then compares what the getters return. Take
 * gathers the general, tag, text and folder settings into a Snapshot so a whole group can be
 * compared with one ==, and ConcRec re-reads the dadezidance record into a single static copy.
 * Table-driven tests call ResetTokenpool before each case so one case's read cannot leak into the
 * next. Notice checks wrap each read in a TShellWindowScope, IniColumnKeysTest swaps in heading
 * lists of a chosen length, and IniNetworkTest builds a program folder to follow the move to a
 * network read/write folder.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/inifileU.h"
#include "api/inifile_Consts.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/myUnicodeNew.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/api/ini_file_test_support.h"
#include "tests/support/shell_events.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::TempFolderTest;
using testing_support::WriteUtf16File;

// Returns standard marker number code from the current text settings as a string, cut at its first
// NUL. If the fixed array holds no NUL, std::find returns the end and the whole array is taken.
// Take reads codes 14 to 21 through this helper, and the clamping tests read code 15 to see how
// long a stored marker can be.
std::u16string Marker(uint8_t code) {
    textsett_rec32 ts;
    GetTextSettings(ts);
    // A reference into the local copy ts. It is used only before ts goes out of scope, because the
    // string is built on the next line.
    const auto& m = ts.standard_markers.Get(code).marker;
    return std::u16string(m, std::find(std::begin(m), std::end(m), u'\0'));
}

// The settings these sections carry, as the buffer holds them.
struct Snapshot {
    // Take fills these members by aggregate initialisation in declaration order, so adding,
    // removing or moving a member means changing the initialiser list in Take the same way.
    bool may_save, remember, simple, retrieve, toolbar, statusbar, clearing;
    int32_t frequency, language, help, per_million, open_save, span, tag_treatment;
    // Each folders[i] holds the default folder of kTools[i]. markers[0] to markers[7] hold
    // standard markers 14 to 21, so markers[1] is marker 15.
    std::u16string text_folder, folders[5], ignore, header_end, specs, eot, markers[8];
    // The defaulted == compares every member, so one EXPECT_TRUE covers the whole group. A failure
    // does not say which member differs, which is why several tests also check single fields
    // afterwards.
    bool operator==(const Snapshot&) const = default;
};

// This order fixes the index used by Snapshot::folders and by the tests. Index 0 is the aligner,
// whose folder is set apart from the others, and index 2 is tt_keywords, checked again by name
// after the round trip.
constexpr tool_type kTools[] = {tt_viewer_aligner, tt_kwicker, tt_keywords, tt_wordlist, tt_Vadodevuz};

// Reads every Snapshot field from the current buffer. The two {} placeholders leave folders and
// markers empty, and the loops below fill them. Menu item 81 is stored as toolbar and 80 as
// statusbar, so any test that sets those items must use the same numbers.
Snapshot Take() {
    textsett_rec32 ts;
    GetTextSettings(ts);
    Snapshot s{GetMaySaveCVBufferFile(), GetRememberCVPosition(), GetSettingsSimple(),
               GetRetrieveLastFile(), GetMenuItemChecked(81), GetMenuItemChecked(80),
               static_cast<bool>(ts.clear_default_markup), GetUpdateCheckFrequency(),
               GetChosenLanguageInterface(), GetCVHelpAccessMode(), GetDisplayWordsPerMillion(),
               GetOpenAndSaveDialogOption(), GetIgnoreTagsSpan(), ts.tag_treatment_computing,
               GetDefaultTextFolder(), {}, IgnoreTag_TypeToString(ts.ignore_tags),
               GetEndOfTextHeader(), GetDefaultTextSpecs(), GetSplitterEOTMarker(), {}};
    // Each folder comes from kTools in the same order, so i = 2 holds the keywords tool's folder.
    for (int i = 0; i < 5; ++i) s.folders[i] = GetDefaultFolder(kTools[i]);
    // i = 0 reads marker 14 and i = 7 reads marker 21, the same range that
    // WrittenValuesReadBackEqual sets.
    for (int i = 0; i < 8; ++i) s.markers[i] = Marker(static_cast<uint8_t>(14 + i));
    return s;
}

// The prefix passed to IniFileTest belongs to this group of tests. Every fixture below derives
// from this class, either directly or through IniColumnKeysTest and IniNetworkTest.
class IniSectionsTest : public testing_support::IniFileTest {
protected:
    IniSectionsTest() : IniFileTest("inifile_sections_") {}
};

// A read of a file that does not exist must fail, show exactly one prompt and leave every Snapshot
// setting as it was. The user read/write folder is still taken from the name's folder, and both
// the getter and Global_user_ReadWrite_folder must agree on it.
TEST_F(IniSectionsTest, MissingFileWarnsAndChangesOnlyTheUserFolder) {
    // prompts.shown collects the prompts shown while this object is in scope, so the count below
    // covers only this read.
    TRecordingPrompts prompts;
    const Snapshot before = Take();
    // The name is a non-const string because ReadOrWriteIniSettings takes it by reference and can
    // change it; the network tests show it replaced by the file actually read.
    std::u16string name = user_ + u"absent.ini";
    EXPECT_FALSE(ReadOrWriteIniSettings(name, true));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(GetUserReadWriteFolder(), user_);
    EXPECT_EQ(Global_user_ReadWrite_folder, user_);
}

// The three setters move values away from what an empty file yields, so the expectations below
// prove the read overwrote may_save and remember. The end-of-text header is the exception and
// keeps its preset value.
TEST_F(IniSectionsTest, EmptyFileGivesTheDefaults) {
    SetMaySaveCVBufferFile(true);
    SetRememberCVPosition(false);
    SetEndOfTextHeader(u"</head>");
    // Reading an empty body must succeed, and the reader creates the default text folder and each
    // tool's folder under user_. The is_directory checks below confirm they now exist on disk.
    ASSERT_TRUE(Read(u""));
    const Snapshot s = Take();
    EXPECT_FALSE(s.may_save);
    EXPECT_TRUE(s.remember);
    EXPECT_EQ(s.frequency, ucf_monthly);
    EXPECT_EQ(s.help, 0);
    EXPECT_TRUE(s.simple);
    EXPECT_FALSE(s.toolbar);
    EXPECT_TRUE(s.statusbar);
    EXPECT_EQ(s.span, 200);
    EXPECT_EQ(s.tag_treatment, wltt_tags_as_prefix);
    // Going through StringToIgnoreTag_Type and back makes the expected text use the same
    // formatting that IgnoreTag_TypeToString gives the stored value.
    EXPECT_EQ(s.ignore, IgnoreTag_TypeToString(StringToIgnoreTag_Type(u"<*>")));
    EXPECT_TRUE(s.clearing);
    EXPECT_EQ(s.header_end, u"</head>");  // an empty value keeps the buffer's
    EXPECT_EQ(s.eot, u"[EOT]");
    EXPECT_EQ(s.text_folder, user_ + u"text");
    EXPECT_TRUE(std::filesystem::is_directory(ToPath(s.text_folder)));
    for (int i = 0; i < 5; ++i) {  // the aligner's own key follows "texts"
        EXPECT_EQ(s.folders[i], user_ + Tool_Name(kTools[i]));
        EXPECT_TRUE(std::filesystem::is_directory(ToPath(s.folders[i])));
    }
    // With no keys, all eight standard markers 14 to 21 come back empty.
    for (const auto& m : s.markers) EXPECT_EQ(m, u"");
    EXPECT_EQ(Global_user_ReadWrite_folder, user_);
}

// Puts every Snapshot field away from its default, writes the file, then resets the buffer and
// reads the file back. The read must rebuild exactly the written Snapshot. The file is pre-seeded
// with an [OLD] section to show that the writer replaces the file's contents rather than merging
// into them.
TEST_F(IniSectionsTest, WrittenValuesReadBackEqual) {
    WriteUtf16File(PathOf("cv.ini"), u"[OLD]\r\nkey=1\r\n");
    SetMaySaveCVBufferFile(true);
    SetRememberCVPosition(false);
    SetUpdateCheckFrequency(ucf_weekly);
    SetChosenLanguageInterface(3);
    SetCVHelpAccessMode(1);
    SetSettingsSimple(false);
    SetRetrieveLastFile(true);
    SetMenuItemChecked(81, true);
    SetMenuItemChecked(80, false);
    SetDisplayWordsPerMillion(2);
    SetOpenAndSaveDialogOption(5);
    SetIgnoreTagsSpan(37);
    SetTagTreatment(wltt_none, 0);
    SetIgnoreTags(StringToIgnoreTag_Type(u"<*>;[*]"));
    SetClearingDefaultMarkup(false);
    SetEndOfTextHeader(u"</teiHeader>");
    SetDefaultTextSpecs(u"specs");
    SetSplitterEOTMarker(u"<end>");
    SetDefaultTextFolder(user_ + u"corpus");
    // The aligner shares the text folder's path. The loop below gives the other four tools their
    // own folders, starting at index 1.
    SetDefaultFolder(tt_viewer_aligner, user_ + u"corpus");
    for (int i = 1; i < 5; ++i) SetDefaultFolder(kTools[i], user_ + u"f" + Tool_Name(kTools[i]));
    // Each marker code gets a distinct text: code 14 gives "<ma>", code 15 "<mb>", up to code 21
    // giving "<mh>".
    for (uint8_t code = 14; code <= 21; ++code) {
        // The buffer is zero-filled, so the copied text is NUL-terminated; 102 matches the size
        // this setter expects for a marker.
        char16_t marker[102] = {};
        const std::u16string text = u"<m" + std::u16string(1, static_cast<char16_t>(u'a' + code - 14)) + u">";
        std::copy(text.begin(), text.end(), marker);
        SetStandardTextMarkers(code, marker);
    }
    const Snapshot written = Take();

    std::u16string name = ini_name_;
    // Writing must also leave a cv.BAK beside the file and drop the [OLD] section, as the checks
    // below show.
    ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
    EXPECT_TRUE(std::filesystem::exists(PathOf("cv.BAK")));
    TMyMemIniFile file(ini_name_);
    EXPECT_FALSE(file.SectionExists(u"OLD"));
    EXPECT_EQ(file.ReadString(u"CORVANE TOOLS", u"version", u""), u"7");
    // Folders under user_ are written with the user_ prefix replaced by "$userdir/". Here user_ +
    // "fKeyWords" is stored as "$userdir/fKeyWords", and the reader expands it back.
    EXPECT_EQ(file.ReadString(u"FOLDERS", u"KeyWords", u""), u"$userdir/fKeyWords");

    // Resetting between write and read means that equality afterwards shows the file carried the
    // values, not a buffer left over from the Set calls.
    ResetTokenpool();
    ASSERT_TRUE(ReadOrWriteIniSettings(name, true));
    const Snapshot read = Take();
    EXPECT_TRUE(read == written);
    // The per-field checks repeat what the Snapshot comparison covers, so a failure names which
    // marker, the ignore tags or the keywords folder differs.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read.markers[i], written.markers[i]) << i;
    EXPECT_EQ(read.ignore, written.ignore);
    EXPECT_EQ(read.folders[2], written.folders[2]);
}

// Each case presets values the body might disturb, reads one key and checks the effect. An
// out-of-range open or save format (7, -1), a tag span below 10, an empty specs value, an unusable
// tags file and a relative texts folder all leave the preset value. Percentages are clamped into 0
// to 2, and a marker longer than the field is cut to 99 characters.
TEST_F(IniSectionsTest, OutOfRangeValuesLeaveOrClampTheSetting) {
    struct Case {
        std::u16string body;
        std::function<bool()> holds;
    } cases[] = {
        {u"[GENERAL]\r\nopen or save format=7", [] { return GetOpenAndSaveDialogOption() == 4; }},
        {u"[GENERAL]\r\nopen or save format=-1", [] { return GetOpenAndSaveDialogOption() == 4; }},
        {u"[GENERAL]\r\nopen or save format=6", [] { return GetOpenAndSaveDialogOption() == 6; }},
        {u"[GENERAL]\r\nshow percentages in columns=258", [] { return GetDisplayWordsPerMillion() == 2; }},
        {u"[GENERAL]\r\nshow percentages in columns=-3", [] { return GetDisplayWordsPerMillion() == 0; }},
        {u"[GENERAL]\r\ncheck for updates=Never", [] { return GetUpdateCheckFrequency() == ucf_every_time_CV_starts; }},
        {u"[GENERAL]\r\nhelp access=url", [] { return GetCVHelpAccessMode() == 1; }},
        {u"[TAGS]\r\ntag search span=9", [] { return GetIgnoreTagsSpan() == 55; }},
        {u"[TAGS]\r\ntag search span=10", [] { return GetIgnoreTagsSpan() == 10; }},
        {u"[TAGS]\r\ntags to exclude filename=$userdir/none.txt",
         [] { return TagsToExcludeFilename == u"kept"; }},
        {u"[TEXT CHARACTERISTICS]\r\ndefault text file specifications=",
         [] { return GetDefaultTextSpecs() == u"specs"; }},
        {u"[TEXT CHARACTERISTICS]\r\nend of sentence marker=" + std::u16string(120, u'x'),
         [] { return Marker(15) == std::u16string(99, u'x'); }},
        {u"[FOLDERS]\r\ntexts=relative/texts", [] { return GetDefaultTextFolder() == u"/kept"; }},
        {u"[SPLITTER]\r\nend of text marker=<eot>", [] { return GetSplitterEOTMarker() == u"<eot>"; }},
    };
    // The presets are restored before every case, so each case sees the same starting values
    // whatever the previous case read.
    for (const Case& c : cases) {
        ResetTokenpool();
        SetOpenAndSaveDialogOption(4);
        SetCVHelpAccessMode(1);
        SetIgnoreTagsSpan(55);
        SetDefaultTextSpecs(u"specs");
        SetDefaultTextFolder(u"/kept");
        // TagsToExcludeFilename is assigned directly, so the test clears it at the end to keep
        // "kept" from reaching later tests.
        TagsToExcludeFilename = u"kept";
        ASSERT_TRUE(Read(c.body));
        // The message narrows each UTF-16 code unit to char, which is enough for these ASCII
        // bodies.
        EXPECT_TRUE(c.holds()) << std::string(c.body.begin(), c.body.end());
    }
    TagsToExcludeFilename.clear();
}

TEST_F(IniSectionsTest, UnusableFoldersOfAFreshBufferGiveTheDefaultsAndReadBackAsWritten) {
    // Folders that cannot be made (other characters, a drive letter, a share)
    // leave a fresh buffer with the defaults, as missing keys do, and make
    // nothing in the working folder.
    const auto cwd = std::filesystem::current_path();
    // Running the read from the test folder makes any folder the reader created from a relative or
    // foreign path land under PathOf, where the check at the end of the test looks for it. The
    // previous working directory is restored straight afterwards.
    std::filesystem::current_path(PathOf(""));
    const std::string written = ExpectReadBackAsWritten(RoundTripFixture("settings_folders_unusable.ini"));
    std::filesystem::current_path(cwd);
    // The rewritten file must carry the default folder lines, with the aligner pointing at the
    // text folder as a fresh buffer has it.
    for (const char* line : {"texts=$userdir/text\r\n", "Aligner=$userdir/text\r\n", "Kwicker=$userdir/Kwicker\r\n",
                             "KeyWords=$userdir/KeyWords\r\n", "WordList=$userdir/WordList\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    // None of the unusable names may have turned into a folder in the working directory.
    for (const char* made : {"Cabc", "c:", "\\\\server\\share"}) EXPECT_FALSE(std::filesystem::exists(PathOf(made))) << made;
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Word-list keys checked one at a time against presets. An extension is lowered to ".lst", and one
// with more letters or without a dot keeps ".old". An empty stop list keeps the preset file.
// Numbers clamp to their fields: length 255, frequency 0, token basis 32767 and width 0. A single
// cluster size keeps the preset minimum of 7, while "2-4" sets both ends.
TEST_F(IniSectionsTest, WordListKeysAreCheckedAndClamped) {
    struct Case {
        std::u16string body;
        std::function<bool()> holds;
    } cases[] = {
        {u"default extension=.LST", [] { return GetToolExtension(tt_wordlist) == u".lst"; }},
        {u"default extension=.lists", [] { return GetToolExtension(tt_wordlist) == u".old"; }},
        {u"default extension=xlst", [] { return GetToolExtension(tt_wordlist) == u".old"; }},
        {u"stop list file=", [] { return GetLemmaMatchStopFilename(tt_wordlist, as_stop) == u"/kept.stp"; }},
        {u"min. word length=300", [] { wordlist_settings_rec w; GetWordlistSettings(w); return w.minimumWordLength == 255; }},
        {u"min. word frequency=-4", [] { wordlist_settings_rec w; GetWordlistSettings(w); return w.minimumWordFrequency == 0; }},
        {u"type/token basis=70000", [] { wordlist_settings_rec w; GetWordlistSettings(w); return w.tokenlimit == 32767; }},
        {u"width (print units) of word column=-1", [] { return GetBaseHeadingsWidth(tt_wordlist) == 0; }},
        {u"cluster sizes=3", [] { wordlist_index_settings_rec r; GetWordlistIndexSettings(r); return r.cluster_settings.cluster_size_min == 7; }},
        {u"cluster sizes=2-4", [] { wordlist_index_settings_rec r; GetWordlistIndexSettings(r);
                                    return r.cluster_settings.cluster_size_min == 2 && r.cluster_settings.cluster_size_max == 4; }},
        {u"case sensitive wordlisting=YES", [] { wordlist_settings_rec w; GetWordlistSettings(w); return static_cast<bool>(w.case_sensitive); }},
    };
    for (const Case& c : cases) {
        ResetTokenpool();
        SetToolExtension(tt_wordlist, u".old");
        SetLemmaMatchStopFilename(tt_wordlist, as_stop, u"/kept.stp");
        // The preset minimum of 7 is not a value the cases write, so "cluster sizes=3" leaving 7
        // shows that a lone number was rejected rather than partly taken.
        auto index = std::make_unique<wordlist_index_settings_rec>();
        GetWordlistIndexSettings(*index);
        index->cluster_settings.cluster_size_min = 7;
        SetWordlistIndexSettings(*index);
        ASSERT_TRUE(Read(u"[WORDLIST]\r\n" + c.body));
        EXPECT_TRUE(c.holds()) << std::string(c.body.begin(), c.body.end());
    }
}

// Sets every word-list field, plus text settings, extension, lemma file, a column, width, zip and
// low-case cut. It writes the file, resets the buffer and reads it back, expecting each value
// unchanged.
TEST_F(IniSectionsTest, WordListValuesRoundTrip) {
    wordlist_settings_rec w;
    GetWordlistSettings(w);
    w.min_texts = 3;
    w.minimumWordLength = 2;
    w.maximumWordLength = 40;
    w.minimumWordFrequency = 5;
    w.maximumWordFrequency = 9999;
    w.tokenlimit = 500;
    w.omit_untagged = true;
    w.case_sensitive = true;
    SetWordlistSettings(w);
    SetTextSettingsMaxTexts(12);
    SetTextSettingsNumbersIncluded(false);
    SetToolExtension(tt_wordlist, u".wlx");
    SetLemmaMatchStopFilename(tt_wordlist, as_lemma, user_ + u"lemmas.txt");
    // SetDefaultColumns works against the word-list headings, so they are created if absent, and
    // the ASSERT makes sure column 4 exists before it is hidden.
    if (!ListHeadings[lt_word_list]) CreateListHeadings();
    ASSERT_GT(ListHeadings[lt_word_list]->Count(), 4);
    SetDefaultColumns(tt_wordlist, 4, false);  // "texts"; the two "%" columns share a key
    SetBaseHeadingsWidth(tt_wordlist, 9);
    SetZipAllResults(tt_wordlist, true);
    SetCutLowCase(true);

    std::u16string name = ini_name_;
    ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
    ResetTokenpool();
    ASSERT_TRUE(ReadOrWriteIniSettings(name, true));
    wordlist_settings_rec r;
    GetWordlistSettings(r);
    // memcmp compares the whole record byte for byte. The field checks that follow show which
    // field differs when it fails.
    EXPECT_EQ(std::memcmp(&r, &w, sizeof r), 0);
    EXPECT_EQ(r.min_texts, 3);
    EXPECT_EQ(r.minimumWordLength, 2);
    EXPECT_EQ(r.maximumWordLength, 40);
    EXPECT_EQ(r.minimumWordFrequency, 5);
    EXPECT_EQ(r.maximumWordFrequency, 9999);
    EXPECT_EQ(r.tokenlimit, 500);
    EXPECT_TRUE(r.omit_untagged);
    EXPECT_TRUE(r.case_sensitive);
    textsett_rec32 ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.max_texts, 12);
    EXPECT_FALSE(ts.numbers_included);
    EXPECT_EQ(GetToolExtension(tt_wordlist), u".wlx");
    EXPECT_EQ(GetLemmaMatchStopFilename(tt_wordlist, as_lemma), user_ + u"lemmas.txt");
    // Column 4 was hidden before writing and must read back hidden, while column 2, never touched,
    // stays shown.
    EXPECT_FALSE(GetDefaultColumns(tt_wordlist, 4));
    EXPECT_TRUE(GetDefaultColumns(tt_wordlist, 2));
    EXPECT_EQ(GetBaseHeadingsWidth(tt_wordlist), 9);
    EXPECT_TRUE(GetZipAllResults(tt_wordlist));
    EXPECT_TRUE(GetCutLowCase());
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Keyword sort and extension rules against a preset sort of 5 and extension ".old". "by keyness"
// and an empty value give 5, "alphabetical" gives 0, "keyness" gives 6 and "texts" gives 4. ".KDB"
// is lowered to ".kdb", and "kdb" without a dot keeps ".old". A frequency of 40000 clamps to
// 32767, and "$userdir" in the reference corpus is expanded.
TEST_F(IniSectionsTest, KeyWordsSortAndExtensionRules) {
    struct Case {
        std::u16string body;
        std::function<bool()> holds;
    } cases[] = {
        {u"keyword sort=by keyness", [] { return GetKwSort() == 5; }},
        {u"keyword sort=", [] { return GetKwSort() == 5; }},
        {u"keyword sort=alphabetical", [] { return GetKwSort() == 0; }},
        {u"keyword sort=keyness", [] { return GetKwSort() == 6; }},
        {u"keyword sort=texts", [] { return GetKwSort() == 4; }},
        {u"default database extension=.KDB", [] { return GetKWDBExtension() == u".kdb"; }},
        {u"default database extension=kdb", [] { return GetKWDBExtension() == u".old"; }},
        {u"min. keywords frequency=40000", [] { CV_keywords_settings_type32 k; GetKeywordsSettings(k); return k.min_freq == 32767; }},
        {u"reference corpus=$userdir/ref.lst", [] { CV_keywords_settings_type32 k; GetKeywordsSettings(k);
                                                     // Only the suffix is checked, because "$userdir"
                                                     // expands to the temporary user folder whose full
                                                     // path varies from run to run.
                                                     return std::u16string(k.ref_corpus_wordlist_filename).ends_with(u"/ref.lst"); }},
    };
    for (const Case& c : cases) {
        ResetTokenpool();
        SetKwSort(5);
        SetKWDBExtension(u".old");
        ASSERT_TRUE(Read(u"[KEYWORDS]\r\n" + c.body));
        EXPECT_TRUE(c.holds()) << std::string(c.body.begin(), c.body.end());
    }
}

// Sets keywords and keyword-database fields, the sort and fast processing, then writes, resets and
// reads back. Both records must come back byte-identical. min_LL_P_value is checked again on its
// own to show that a small float survives being written as text.
TEST_F(IniSectionsTest, KeyWordsValuesRoundTrip) {
    auto kw = std::make_unique<CV_keywords_settings_type32>();
    auto db = std::make_unique<TKeyWord_Database_settings>();
    GetKeywordsSettings(*kw);
    GetKeywordsDatabaseSettings(*db);
    kw->max_wanted = 321;
    kw->min_freq = 4;
    kw->min_texts_percent = 7.5f;
    kw->BIC_score_threshold = 3.25f;
    kw->log_ratio_threshold = 0.5f;
    kw->min_LL_P_value = 0.000001f;
    kw->plot_keyness_uses_BIC_score = false;
    kw->exclude_negatives = true;
    kw->links_max_min.max_span = 9;
    const std::u16string ref = user_ + u"ref.lst";
    // Copies the path into the fixed character array in the record taken from the buffer; no
    // terminator is copied, so the rest of the array is whatever the buffer already held.
    std::copy(ref.begin(), ref.end(), kw->ref_corpus_wordlist_filename);
    db->clump_match_percent = 44;
    db->associate_min_texts = 6;
    SetKeywordsSettings(*kw);
    SetKeywordsDatabaseSettings(*db);
    SetKwSort(4);
    SetFastMinimalProcessing(true, tt_keywords);

    std::u16string name = ini_name_;
    ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
    ResetTokenpool();
    ASSERT_TRUE(ReadOrWriteIniSettings(name, true));
    auto rk = std::make_unique<CV_keywords_settings_type32>();
    auto rd = std::make_unique<TKeyWord_Database_settings>();
    GetKeywordsSettings(*rk);
    GetKeywordsDatabaseSettings(*rd);
    EXPECT_EQ(std::memcmp(rk.get(), kw.get(), sizeof *rk), 0);
    EXPECT_EQ(std::memcmp(rd.get(), db.get(), sizeof *rd), 0);
    EXPECT_FLOAT_EQ(rk->min_LL_P_value, 0.000001f);
    EXPECT_EQ(GetKwSort(), 4);
    EXPECT_TRUE(GetFastMinimalProcessing(tt_keywords));
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Refreshes one static record from the buffer on every call and returns a reference to it. Each
// call overwrites the same object, so a reference kept from an earlier call shows the latest
// contents. The case lambdas call it afresh each time rather than holding a copy.
TConcSettingsRec32& ConcRec() {
    static TConcSettingsRec32 rec;
    GetConcSaveRec(rec);
    return rec;
}

// Dadezidance keys read against presets of horizons 2,3 and cut spaces on. Characters to save
// below the least gives 3000, and above 32767 clamps. A lone horizon keeps 2,3. A sort name not
// known becomes Filename, and a missing third key repeats the second. Display names are matched
// without regard to case, and unknown ones are skipped while the preset flag stays. A search word
// is cut to 80 characters.
TEST_F(IniSectionsTest, DadezidanceKeysFollowTheirRules) {
    struct Case {
        std::u16string body;
        std::function<bool()> holds;
    } cases[] = {
        {u"characters to save=500", [] { return ConcRec().characters_to_save_on_disk == 3000; }},
        {u"", [] { return ConcRec().characters_to_save_on_disk == 3000; }},
        {u"characters to save=5000", [] { return ConcRec().characters_to_save_on_disk == 5000; }},
        {u"characters to save=70000", [] { return ConcRec().characters_to_save_on_disk == 32767; }},
        {u"characters to save=40000", [] { return ConcRec().characters_to_save_on_disk == 32767; }},
        {u"characters to save=32767", [] { return ConcRec().characters_to_save_on_disk == 32767; }},
        {u"min. collocate length=300", [] { return ConcRec().min_coll_len == 255; }},
        {u"min. collocate frequency=-5", [] { return ConcRec().min_coll_freq == 0; }},
        {u"collocate horizons=5", [] { return ConcRec().colloc_horizons.to_left == 2 && ConcRec().colloc_horizons.to_right == 3; }},
        {u"collocate horizons=5,5", [] { return ConcRec().colloc_horizons.to_left == 5 && ConcRec().colloc_horizons.to_right == 5; }},
        {u"cluster sizes=2-6", [] { return ConcRec().cluster_n_min == 2 && ConcRec().cluster_n_max == 6; }},
        {u"dadezidance sort=r1,nonsense", [] { const auto& t = ConcRec().Treblesort;
                                               // "r1,nonsense" reads as R1, then Filename for the
                                               // unknown name, and the third key repeats the
                                               // second.
                                               return t[0] == cs_right1 && t[1] == cs_filename && t[2] == cs_filename; }},
        {u"dadezidance sort=", [] { const auto& t = ConcRec().Treblesort;
                                    // An empty sort value gives the default L1, R1, R1.
                                    return t[0] == cs_left1 && t[1] == cs_right1 && t[2] == cs_right1; }},
        {u"default dadezidance display=Hide Words,hide section tags,bogus",
         [] { const auto& r = ConcRec();
              // conc_cut_spaces came from the preset, not the line, so the displayed names add to
              // the flags already set. hide_empty_tags stays off because no name in the line chose
              // it.
              return r.conc_display_setting.Contains(conc_hide_words) && r.conc_display_setting.Contains(conc_cut_spaces) &&
                     r.hideOptions.Contains(hide_section_tags) && !r.hideOptions.Contains(hide_empty_tags); }},
        {u"search word=" + std::u16string(100, u's'), [] { return std::u16string(ConcRec().dadezidance_word).size() == 80; }},
    };
    for (const Case& c : cases) {
        ResetTokenpool();
        auto rec = std::make_unique<TConcSettingsRec32>();
        GetConcSaveRec(*rec);
        rec->colloc_horizons = {2, 3};
        rec->conc_display_setting.Include(conc_cut_spaces);
        SetConcSaveRec(*rec);
        ASSERT_TRUE(Read(u"[KWICKER]\r\n" + c.body));
        EXPECT_TRUE(c.holds()) << std::string(c.body.begin(), c.body.end());
    }
}

// For each three-key sort, writes the file, checks the bytes read back as written, then checks the
// record holds the sort. The default sort and sorts whose later keys repeat earlier ones are
// included, so the writer's shortening of the key list has to round-trip.
TEST_F(IniSectionsTest, DadezidanceSortReadsBackAsWritten) {
    using Sort = std::array<dadezidance_sort_type, 3>;
    const Sort sorts[] = {
        {cs_left1, cs_right1, cs_right1},  // the default sort
        {cs_left1, cs_left1, cs_left1},
        {cs_left1, cs_right1, cs_right2},
        {cs_left1, cs_left1, cs_right2},
        {cs_right2, cs_left3, cs_right2},
    };
    for (const Sort& sort : sorts) {
        // sort_str_arr is indexed by the sort value, so the trace shows names such as "L1,R1,R1".
        SCOPED_TRACE(UTF8Encode(sort_str_arr[sort[0]] + u"," + sort_str_arr[sort[1]] + u"," + sort_str_arr[sort[2]]));
        ResetTokenpool();
        auto rec = std::make_unique<TConcSettingsRec32>();
        GetConcSaveRec(*rec);
        std::copy(sort.begin(), sort.end(), rec->Treblesort);
        SetConcSaveRec(*rec);
        std::u16string name = ini_name_;
        ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
        ExpectReadBackAsWritten(testing_support::ReadFileBytes(PathOf("cv.ini")));
        // The record is fetched again so the check sees what the read-back left in the buffer, not
        // the values set above.
        GetConcSaveRec(*rec);
        EXPECT_EQ(Sort({rec->Treblesort[0], rec->Treblesort[1], rec->Treblesort[2]}), sort);
    }
    // A settings file without the key (the defaults), and what is written for them.
    for (const char* fixture : {"settings_dadezidance_sort_empty.ini", "settings_dadezidance_sort_defaults.ini"}) {
        // Both fixtures must read back as written and leave the default sort L1, R1, R1.
        SCOPED_TRACE(fixture);
        ExpectReadBackAsWritten(RoundTripFixture(fixture));
        const TConcSettingsRec32& rec = ConcRec();
        EXPECT_EQ(Sort({rec.Treblesort[0], rec.Treblesort[1], rec.Treblesort[2]}),
                  Sort({cs_left1, cs_right1, cs_right1}));
    }
}

// Sets every dadezidance field that has a key, including a negative left horizon and a third sort
// key different from the second, then writes, resets and reads back. The record must come back
// byte-identical, and the search-word text marker and fast processing must survive too.
TEST_F(IniSectionsTest, DadezidanceValuesRoundTrip) {
    auto rec = std::make_unique<TConcSettingsRec32>();
    GetConcSaveRec(*rec);
    StringToSearch_word_type32(u"house*", rec->dadezidance_word);
    StringToSearch_word_type32(u"garden", rec->dadezidance_context_word);
    rec->entries_wanted_per_sw = 77;
    rec->Treblesort[0] = cs_right2;
    rec->Treblesort[1] = cs_left3;
    rec->Treblesort[2] = cs_right4;  // a third key equal to the second is not written
    rec->conc_display_setting.Include(conc_sentence_only);
    rec->hideOptions.Include(hide_heading_tags);
    rec->min_coll_len = 3;
    rec->min_coll_freq = 12;
    // A negative left horizon is within the collocate range and must keep its sign through the
    // round trip.
    rec->colloc_horizons = {-3, 9};
    rec->context_horizons = {4, 6};
    rec->characters_to_save_on_disk = 4000;
    rec->avoid_hits_within_X_words = 3;
    rec->cluster_n_min = 2;
    rec->cluster_n_max = 5;
    rec->blanking = true;
    SetConcSaveRec(*rec);
    SetConc_SW_TXT_Marker(u"**");
    SetFastMinimalProcessing(true, tt_kwicker);

    std::u16string name = ini_name_;
    ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
    ResetTokenpool();
    ASSERT_TRUE(ReadOrWriteIniSettings(name, true));
    auto read = std::make_unique<TConcSettingsRec32>();
    GetConcSaveRec(*read);
    EXPECT_EQ(std::memcmp(read.get(), rec.get(), sizeof *read), 0);
    EXPECT_EQ(read->Treblesort[1], cs_left3);
    EXPECT_EQ(read->colloc_horizons.to_left, -3);
    EXPECT_EQ(GetConc_SW_TXT_Marker(), u"**");
    EXPECT_TRUE(GetFastMinimalProcessing(tt_kwicker));
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Everything but the folders (which the reader expands against the user's
// folder) reads from an empty file as a fresh buffer holds it.
TEST_F(IniSectionsTest, FreshBufferEqualsAnEmptySettingsFile) {
    // The fresh records are captured before any read, so they hold what the buffer starts with. An
    // empty file must reproduce them.
    auto fresh_conc = std::make_unique<TConcSettingsRec32>();
    auto fresh_kw = std::make_unique<CV_keywords_settings_type32>();
    auto fresh_index = std::make_unique<wordlist_index_settings_rec>();
    wordlist_settings_rec fresh_wl;
    GetConcSaveRec(*fresh_conc);
    GetKeywordsSettings(*fresh_kw);
    GetWordlistIndexSettings(*fresh_index);
    GetWordlistSettings(fresh_wl);
    Snapshot fresh = Take();

    ASSERT_TRUE(Read(u""));
    Snapshot read = Take();
    // Folders are copied from the read Snapshot because the reader expands them against the user
    // folder and creates them, unlike a fresh buffer.
    fresh.text_folder = read.text_folder;
    for (int i = 0; i < 5; ++i) fresh.folders[i] = read.folders[i];
    EXPECT_TRUE(read == fresh);

    auto conc = std::make_unique<TConcSettingsRec32>();
    auto kw = std::make_unique<CV_keywords_settings_type32>();
    auto index = std::make_unique<wordlist_index_settings_rec>();
    wordlist_settings_rec wl;
    GetConcSaveRec(*conc);
    GetKeywordsSettings(*kw);
    GetWordlistIndexSettings(*index);
    GetWordlistSettings(wl);
    EXPECT_EQ(std::memcmp(conc.get(), fresh_conc.get(), sizeof *conc), 0);
    EXPECT_EQ(std::memcmp(kw.get(), fresh_kw.get(), sizeof *kw), 0);
    // These are the index defaults that an empty file must yield: a shown frequency of 5, an MI
    // span of 5 and an MI minimum of 3.
    EXPECT_EQ(index->min_show_frequency, 5);
    EXPECT_EQ(index->mutual_inforec.MI_span, 5);
    EXPECT_FLOAT_EQ(index->mutual_inforec.minima[MI_MI], 3.0f);
    // Copies the indexing keys from the read record into the fresh one, so the memcmp below
    // compares everything else.
    testing_support::CopyIndexingKeys(*index, *fresh_index);
    EXPECT_EQ(std::memcmp(index.get(), fresh_index.get(), sizeof *index), 0);
    EXPECT_EQ(std::memcmp(&wl, &fresh_wl, sizeof wl), 0);
    EXPECT_EQ(wl.tokenlimit, 1000);
    EXPECT_EQ(wl.maximumWordLength, 50);
    EXPECT_EQ(wl.maximumWordFrequency, INT32_MAX);
    EXPECT_TRUE(index->cluster_settings.save_no_phrase_frames);
    EXPECT_FALSE(index->cluster_settings.include_dispersion);
    EXPECT_EQ(GetToolExtension(tt_kwicker), u".cnc");
    EXPECT_EQ(GetKwSort(), 6);
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Heading lists of a given length in the word-list slot, put back afterwards.
class IniColumnKeysTest : public IniSectionsTest {
protected:
    // UseHeadings replaces the word-list slot, so the heading lists are freed and rebuilt before
    // the base TearDown. Later tests then see the normal headings again.
    void TearDown() override {
        FreeListHeadings();
        CreateListHeadings();
        IniSectionsTest::TearDown();
    }
    // Builds a list of count headings named "h0" to "h(count-1)" and puts it in the word-list
    // slot. The keys "show hN column" then follow those names.
    void UseHeadings(int32_t count) {
        auto list = std::make_unique<TGridHeaderList>(lt_word_list);
        for (int32_t i = 0; i < count; ++i) {
            TGrid_head32 head;
            head.heading = u"h" + IntToStr(i);
            list->AddOne(head);
        }
        ListHeadings[lt_word_list] = std::move(list);
    }
};

// Column keys exist only for columns 2 up to 20, and only below the heading count. With 5
// headings, columns 2, 3 and 4 are keyed; with 2 headings, none are. The body hides columns 0 to
// 24, so after the read only keyed columns are hidden, and after the write only keyed columns
// appear in the file.
TEST_F(IniColumnKeysTest, ColumnsTwoToTwentyHaveKeysInBothDirections) {
    std::u16string body = u"[WORDLIST]\r\n";
    // The body names 25 columns, more than any case has headings, so every column number is tried.
    for (int i = 0; i < 25; ++i) body += u"show h" + IntToStr(i) + u" column=NO\r\n";
    struct Case {
        int32_t headings;
        int32_t first_key, last_key;  // columns with a key; none when first > last
    } cases[] = {{25, 2, 20}, {21, 2, 20}, {5, 2, 4}, {3, 2, 2}, {2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headings);
        ResetTokenpool();
        UseHeadings(c.headings);
        ASSERT_TRUE(Read(body));
        for (int32_t col = 0; col < 25; ++col)
            EXPECT_EQ(GetDefaultColumns(tt_wordlist, col), col < c.first_key || col > c.last_key) << col;

        std::u16string name = ini_name_;
        ASSERT_TRUE(ReadOrWriteIniSettings(name, false));
        TMyMemIniFile file(ini_name_);
        for (int32_t col = 0; col < 25; ++col) {
            const std::u16string key = u"show h" + IntToStr(col) + u" column";
            const bool keyed = col >= c.first_key && col <= c.last_key;
            EXPECT_EQ(file.ReadString(u"WORDLIST", key, u"absent"), keyed ? u"NO" : u"absent") << col;
        }
    }
}

// Every value a key carries is clamped to the field it fills.
TEST_F(IniSectionsTest, ValuesAreClampedToTheirFields) {
    // Each case reads one line into a freshly reset buffer and compares the field, widened to
    // int64_t, with the value clamped into the field's range. Pairs such as horizons are packed as
    // left * 100000 + right: "-40000,40000" becomes -51,51, which is -5099949. Context horizons
    // clamp the left side to 0, giving 51.
    const auto wl = [] { wordlist_settings_rec w; GetWordlistSettings(w); return w; };
    const auto kw = [] { auto k = std::make_unique<CV_keywords_settings_type32>(); GetKeywordsSettings(*k); return k->min_freq; };
    struct Case {
        std::u16string section, line;
        std::function<int64_t()> got;
        int64_t want;
    } cases[] = {
        {u"GENERAL", u"show percentages in columns=256", [] { return GetDisplayWordsPerMillion(); }, 2},
        {u"GENERAL", u"show percentages in columns=1", [] { return GetDisplayWordsPerMillion(); }, 1},
        {u"WORDLIST", u"min. word length=-1", [&] { return wl().minimumWordLength; }, 0},
        {u"WORDLIST", u"max. word length=999", [&] { return wl().maximumWordLength; }, 255},
        {u"WORDLIST", u"min. word frequency=300", [&] { return wl().minimumWordFrequency; }, 255},
        {u"WORDLIST", u"max. word frequency=2147483647", [&] { return wl().maximumWordFrequency; }, INT32_MAX},
        {u"WORDLIST", u"min. texts=70000", [&] { return wl().min_texts; }, 32767},
        {u"WORDLIST", u"type/token basis=-70000", [&] { return wl().tokenlimit; }, -32768},
        {u"WORDLIST", u"width (print units) of word column=70000", [] { return GetBaseHeadingsWidth(tt_wordlist); }, 65535},
        {u"WORDLIST", u"cluster sizes=99999-3", [] { auto r = std::make_unique<wordlist_index_settings_rec>();
                                                   GetWordlistIndexSettings(*r); return r->cluster_settings.cluster_size_min; }, 102},
        {u"KWICKER", u"min. collocate length=256", [] { return ConcRec().min_coll_len; }, 255},
        {u"KWICKER", u"min. collocate frequency=65536", [] { return ConcRec().min_coll_freq; }, 65535},
        {u"KWICKER", u"characters to save=-5", [] { return ConcRec().characters_to_save_on_disk; }, 3000},
        {u"KWICKER", u"characters to save=65536", [] { return ConcRec().characters_to_save_on_disk; }, 32767},
        // Horizons the span cannot hold take the nearest it can; context
        // horizons no count below 0.
        {u"KWICKER", u"collocate horizons=-40000,40000", [] { return int64_t{ConcRec().colloc_horizons.to_left} * 100000 +
                                                                   ConcRec().colloc_horizons.to_right; },
         int64_t{-51} * 100000 + 51},
        {u"KWICKER", u"context horizons=-40000,40000", [] { return int64_t{ConcRec().context_horizons.to_left} * 100000 +
                                                                 ConcRec().context_horizons.to_right; },
         int64_t{0} * 100000 + 51},
        {u"KWICKER", u"width (print units) of dadezidance column=-3", [] { return GetBaseHeadingsWidth(tt_kwicker); }, 0},
        {u"KEYWORDS", u"min. keywords frequency=-40000", kw, -32768},
    };
    // Resetting before each read keeps a clamped value from one case from being the starting point
    // of the next.
    for (const Case& c : cases) {
        ResetTokenpool();
        ASSERT_TRUE(Read(u"[" + c.section + u"]\r\n" + c.line));
        EXPECT_EQ(c.got(), c.want) << std::string(c.line.begin(), c.line.end());
    }
}

// A value no field can mean takes the key's default (or the nearest value in
// the range the field has), and the host is told which key, which value and
// what is used.
TEST_F(IniSectionsTest, ValuesNoFieldCanMeanAreReplacedAndTheHostIsTold) {
    // The helpers below pack pairs and triples into one number. Horizons and cluster sizes use
    // left * 1000 + right, so 60,-60 read as 50,-50 is 49950. Sorts use first * 10000 + second *
    // 100 + third.
    const auto kw = [] { auto k = std::make_unique<CV_keywords_settings_type32>(); GetKeywordsSettings(*k); return k; };
    const auto horizons = [] { return ConcRec().colloc_horizons.to_left * 1000 + ConcRec().colloc_horizons.to_right; };
    const auto context_horizons = [] {
        return ConcRec().context_horizons.to_left * 1000 + ConcRec().context_horizons.to_right;
    };
    const auto wl = [] { wordlist_settings_rec w; GetWordlistSettings(w); return w; };
    const auto kwicker_clusters = [] { return ConcRec().cluster_n_min * 1000 + ConcRec().cluster_n_max; };
    const auto index_clusters = [] {
        auto r = std::make_unique<wordlist_index_settings_rec>();
        GetWordlistIndexSettings(*r);
        return r->cluster_settings.cluster_size_min * 1000 + r->cluster_settings.cluster_size_max;
    };
    const auto sort = [] {
        const TConcSettingsRec32& rec = ConcRec();
        return rec.Treblesort[0] * 10000 + rec.Treblesort[1] * 100 + rec.Treblesort[2];
    };
    const auto plot_marks = [] {
        TRulerPlotWordCloudColoursRec r;
        GetRulerPlotWordCloudFeatures(r);
        return r.colours[0];
    };
    const auto print_units = [] {
        TCVPrinter_rec r;
        GetPrinterInfo(r);
        return r.units;
    };
    struct Case {
        std::u16string section, line;
        // got returns double so integer, float and enum fields share one column. The p-value
        // expectation widens the float 0.0000001f, so it compares exactly with the stored float
        // widened the same way.
        std::function<double()> got;
        double want;
        // Each notice has the form "settings: [SECTION] key=value", then a reason such as "is out
        // of range", "is not a number", "is not two numbers", "names an unknown sort", "is not a
        // colour name" or "is not a name it knows", then the value used.
        std::u16string told;  // empty: nothing
    } cases[] = {
        {u"KWICKER", u"max. dadezidance entries wanted=-3", [] { return ConcRec().entries_wanted_per_sw; }, INT32_MAX,
         u"settings: [KWICKER] max. dadezidance entries wanted=-3 is out of range: 2147483647 used"},
        {u"KWICKER", u"max. dadezidance entries wanted=0", [] { return ConcRec().entries_wanted_per_sw; }, INT32_MAX,
         u"settings: [KWICKER] max. dadezidance entries wanted=0 is out of range: 2147483647 used"},
        {u"KWICKER", u"max. dadezidance entries wanted=3", [] { return ConcRec().entries_wanted_per_sw; }, 3, u""},
        {u"KWICKER", u"collocate horizons=-99999,99999", horizons, -51 * 1000 + 51,
         u"settings: [KWICKER] collocate horizons=-99999,99999 is out of range: -51,51 used"},
        {u"KWICKER", u"collocate horizons=60,-60", horizons, 50 * 1000 - 50,
         u"settings: [KWICKER] collocate horizons=60,-60 is out of range: 50,-50 used"},
        {u"KWICKER", u"collocate horizons=50,51", horizons, 50051, u""},
        {u"KWICKER", u"collocate horizons=-51,-50", horizons, -51 * 1000 - 50, u""},
        // The words searched for context and exclusion words reach the search
        // word: a negative count is 0.
        {u"KWICKER", u"context horizons=-2,5", context_horizons, 5,
         u"settings: [KWICKER] context horizons=-2,5 is out of range: 0,5 used"},
        {u"KWICKER", u"context horizons=5,-2", context_horizons, 5000,
         u"settings: [KWICKER] context horizons=5,-2 is out of range: 5,0 used"},
        {u"KWICKER", u"context horizons=0,0", context_horizons, 0, u""},
        {u"KWICKER", u"context horizons=50,51", context_horizons, 50051, u""},
        // A count too large for 32 bits lies beyond the end of its sign, as
        // the least 32-bit count does.
        {u"KWICKER", u"context horizons=2147483648,1", context_horizons, 50001,
         u"settings: [KWICKER] context horizons=2147483648,1 is out of range: 50,1 used"},
        {u"KWICKER", u"context horizons=3,99999999999999999999", context_horizons, 3051,
         u"settings: [KWICKER] context horizons=3,99999999999999999999 is out of range: 3,51 used"},
        {u"KWICKER", u"context horizons=-2147483649,+2147483648", context_horizons, 51,
         u"settings: [KWICKER] context horizons=-2147483649,+2147483648 is out of range: 0,51 used"},
        {u"KWICKER", u"collocate horizons=-99999999999,99999999999", horizons, -51 * 1000 + 51,
         u"settings: [KWICKER] collocate horizons=-99999999999,99999999999 is out of range: -51,51 used"},
        {u"KWICKER", u"collocate horizons=-2147483648,4", horizons, -51 * 1000 + 4,
         u"settings: [KWICKER] collocate horizons=-2147483648,4 is out of range: -51,4 used"},
        {u"KEYWORDS", u"max. p value=-1", [&] { return kw()->min_LL_P_value; }, static_cast<double>(0.0000001f),
         u"settings: [KEYWORDS] max. p value=-1 is out of range: 0.0000001 used"},
        {u"KEYWORDS", u"max. p value=5", [&] { return kw()->min_LL_P_value; }, static_cast<double>(0.0000001f),
         u"settings: [KEYWORDS] max. p value=5 is out of range: 0.0000001 used"},
        {u"KEYWORDS", u"max. p value=0", [&] { return kw()->min_LL_P_value; }, static_cast<double>(0.0000001f),
         u"settings: [KEYWORDS] max. p value=0 is out of range: 0.0000001 used"},
        {u"KEYWORDS", u"max. p value=1", [&] { return kw()->min_LL_P_value; }, 1, u""},
        {u"KEYWORDS", u"max. keywords=-1", [&] { return kw()->max_wanted; }, 500,
         u"settings: [KEYWORDS] max. keywords=-1 is out of range: 500 used"},
        {u"KEYWORDS", u"max. keywords=1", [&] { return kw()->max_wanted; }, 1, u""},
        {u"WORDLIST", u"dispersion divisions=0", [] { return GetWordListDispersionDivisions(); }, 8,
         u"settings: [WORDLIST] dispersion divisions=0 is out of range: 8 used"},
        {u"WORDLIST", u"dispersion divisions=2000000000", [] { return GetWordListDispersionDivisions(); }, 1000,
         u"settings: [WORDLIST] dispersion divisions=2000000000 is out of range: 1000 used"},
        {u"WORDLIST", u"dispersion divisions=1", [] { return GetWordListDispersionDivisions(); }, 1, u""},
        // Values that are neither numbers nor names the key knows.
        {u"KWICKER", u"min. collocate frequency=banana", [] { return ConcRec().min_coll_freq; }, 10,
         u"settings: [KWICKER] min. collocate frequency=banana is not a number: 10 used"},
        {u"KWICKER", u"min. collocate frequency= 7 ", [] { return ConcRec().min_coll_freq; }, 7, u""},
        {u"KWICKER", u"min. collocate frequency=", [] { return ConcRec().min_coll_freq; }, 10, u""},
        // A number too large for 32 bits lies beyond the end of its sign.
        {u"WORDLIST", u"min. word length=99999999999", [&] { return wl().minimumWordLength; }, 255,
         u"settings: [WORDLIST] min. word length=99999999999 is out of range: 255 used"},
        {u"WORDLIST", u"min. word length=-99999999999", [&] { return wl().minimumWordLength; }, 0,
         u"settings: [WORDLIST] min. word length=-99999999999 is out of range: 0 used"},
        {u"KWICKER", u"characters to save=2147483648", [] { return ConcRec().characters_to_save_on_disk; }, 32767,
         u"settings: [KWICKER] characters to save=2147483648 is out of range: 32767 used"},
        {u"KWICKER", u"characters to save=+99999999999", [] { return ConcRec().characters_to_save_on_disk; }, 32767,
         u"settings: [KWICKER] characters to save=+99999999999 is out of range: 32767 used"},
        {u"KWICKER", u"characters to save=-99999999999", [] { return ConcRec().characters_to_save_on_disk; }, 3000,
         u"settings: [KWICKER] characters to save=-99999999999 is out of range: 3000 used"},
        {u"KWICKER", u"characters to save=32767abc", [] { return ConcRec().characters_to_save_on_disk; }, 3000,
         u"settings: [KWICKER] characters to save=32767abc is not a number: 3000 used"},
        {u"WORDLIST", u"dispersion divisions=-2147483649", [] { return GetWordListDispersionDivisions(); }, 8,
         u"settings: [WORDLIST] dispersion divisions=-2147483649 is out of range: 8 used"},
        {u"KWICKER", u"max. dadezidance entries wanted=2147483648", [] { return ConcRec().entries_wanted_per_sw; },
         INT32_MAX, u"settings: [KWICKER] max. dadezidance entries wanted=2147483648 is out of range: 2147483647 used"},
        {u"KEYWORDS", u"max. keywords=many", [&] { return kw()->max_wanted; }, 500,
         u"settings: [KEYWORDS] max. keywords=many is not a number: 500 used"},
        {u"KWICKER", u"collocate horizons=abc", horizons, 5005,
         u"settings: [KWICKER] collocate horizons=abc is not two numbers: 5,5 used"},
        {u"KWICKER", u"collocate horizons=x,99", horizons, 5051,
         u"settings: [KWICKER] collocate horizons=x,99 is not two numbers: 5,51 used"},
        {u"KWICKER", u"cluster sizes=3", kwicker_clusters, 2005,
         u"settings: [KWICKER] cluster sizes=3 is not two numbers: 2-5 used"},
        {u"WORDLIST", u"cluster sizes=2-x", index_clusters, 2000,
         u"settings: [WORDLIST] cluster sizes=2-x is not two numbers: 2-0 used"},
        {u"WORDLIST", u"cluster sizes=2-4", index_clusters, 2004, u""},
        // Sizes no cluster can have: a dadezidance's runs have 1 to 101
        // words, an index's clusters up to 102 (0, its default, is read as 1).
        {u"KWICKER", u"cluster sizes=2-99999999999", kwicker_clusters, 2101,
         u"settings: [KWICKER] cluster sizes=2-99999999999 is out of range: 2-101 used"},
        {u"KWICKER", u"cluster sizes=2--99999999999", kwicker_clusters, 2001,
         u"settings: [KWICKER] cluster sizes=2--99999999999 is out of range: 2-1 used"},
        {u"KWICKER", u"cluster sizes=65537-65538", kwicker_clusters, 101101,
         u"settings: [KWICKER] cluster sizes=65537-65538 is out of range: 101-101 used"},
        {u"KWICKER", u"cluster sizes=2-99999", kwicker_clusters, 2101,
         u"settings: [KWICKER] cluster sizes=2-99999 is out of range: 2-101 used"},
        {u"KWICKER", u"cluster sizes=0-5", kwicker_clusters, 1005,
         u"settings: [KWICKER] cluster sizes=0-5 is out of range: 1-5 used"},
        {u"KWICKER", u"cluster sizes=1-101", kwicker_clusters, 1101, u""},
        {u"WORDLIST", u"cluster sizes=2-99999", index_clusters, 2102,
         u"settings: [WORDLIST] cluster sizes=2-99999 is out of range: 2-102 used"},
        {u"WORDLIST", u"cluster sizes=65537-65538", index_clusters, 102102,
         u"settings: [WORDLIST] cluster sizes=65537-65538 is out of range: 102-102 used"},
        {u"WORDLIST", u"cluster sizes=2--99999999999", index_clusters, 2000,
         u"settings: [WORDLIST] cluster sizes=2--99999999999 is out of range: 2-0 used"},
        {u"WORDLIST", u"cluster sizes=0-102", index_clusters, 102, u""},
        {u"KWICKER", u"dadezidance sort=R9,zz", sort, cs_filename * 10000 + cs_filename * 100 + cs_filename,
         u"settings: [KWICKER] dadezidance sort=R9,zz names an unknown sort: Filename used"},
        {u"KWICKER", u"dadezidance sort=R1,zz", sort, cs_right1 * 10000 + cs_filename * 100 + cs_filename,
         u"settings: [KWICKER] dadezidance sort=R1,zz names an unknown sort: R1,Filename used"},
        {u"KWICKER", u"dadezidance sort=r1,l1", sort, cs_right1 * 10000 + cs_left1 * 100 + cs_left1, u""},
        {u"KEYWORDS", u"keyword sort=zebra", [] { return GetKwSort(); }, 6,
         u"settings: [KEYWORDS] keyword sort=zebra names an unknown sort: K used"},
        {u"KEYWORDS", u"keyword sort=Alphabetical", [] { return GetKwSort(); }, 0, u""},
        {u"KEYWORDS", u"min. BIC score=high", [&] { return kw()->BIC_score_threshold; }, 2.5,
         u"settings: [KEYWORDS] min. BIC score=high is not a number: 2.5 used"},
        {u"KEYWORDS", u"max. p value=tiny", [&] { return kw()->min_LL_P_value; }, static_cast<double>(0.0000001f),
         u"settings: [KEYWORDS] max. p value=tiny is not a number: 0.0000001 used"},
        {u"PRINTING", u"print left margin=wide", [] { TCVPrinter_rec r; GetPrinterInfo(r); return r.LeftMargin; }, 2,
         u"settings: [PRINTING] print left margin=wide is not a number: 2 used"},
        {u"COLOURS", u"plot marks=maroonish", plot_marks, static_cast<double>(clNone),
         u"settings: [COLOURS] plot marks=maroonish is not a colour name: none used"},
        {u"COLOURS", u"plot marks=NONE", plot_marks, static_cast<double>(clNone), u""},
        {u"GENERAL", u"check for updates=daily", [] { return GetUpdateCheckFrequency(); }, ucf_every_time_CV_starts,
         u"settings: [GENERAL] check for updates=daily is not a name it knows: when starting CV used"},
        {u"GENERAL", u"check for updates=weekly", [] { return GetUpdateCheckFrequency(); }, ucf_weekly, u""},
        {u"PRINTING", u"print units=furlongs", print_units,
         pmu_centimetres, u"settings: [PRINTING] print units=furlongs is not a name it knows: C used"},
        {u"PRINTING", u"print units=inches", print_units, pmu_inches, u""},
        {u"COLOURS", u"general colour style=Plaid", [] { return GetTMSOfficeStyle(); }, tmsStyle7,
         u"settings: [COLOURS] general colour style=Plaid is not a name it knows: " +
             std::u16string(OfficeStyleNames[tmsStyle7]) + u" used"},
        // Below a key's least as above its greatest: the nearest value its
        // field holds, or the value the setting had where the key is taken
        // only in range.
        {u"KWICKER", u"min. collocate frequency=-3", [] { return ConcRec().min_coll_freq; }, 0,
         u"settings: [KWICKER] min. collocate frequency=-3 is out of range: 0 used"},
        {u"KWICKER", u"min. collocate frequency=65536", [] { return ConcRec().min_coll_freq; }, 65535,
         u"settings: [KWICKER] min. collocate frequency=65536 is out of range: 65535 used"},
        {u"KWICKER", u"min. collocate frequency=0", [] { return ConcRec().min_coll_freq; }, 0, u""},
        {u"KWICKER", u"min. collocate length=-1", [] { return ConcRec().min_coll_len; }, 0,
         u"settings: [KWICKER] min. collocate length=-1 is out of range: 0 used"},
        {u"KWICKER", u"characters to save=70000", [] { return ConcRec().characters_to_save_on_disk; }, 32767,
         u"settings: [KWICKER] characters to save=70000 is out of range: 32767 used"},
        {u"KWICKER", u"characters to save=32768", [] { return ConcRec().characters_to_save_on_disk; }, 32767,
         u"settings: [KWICKER] characters to save=32768 is out of range: 32767 used"},
        {u"KWICKER", u"characters to save=32767", [] { return ConcRec().characters_to_save_on_disk; }, 32767, u""},
        {u"KWICKER", u"characters to save=1000", [] { return ConcRec().characters_to_save_on_disk; }, 3000, u""},
        {u"KWICKER", u"characters to save=-5", [] { return ConcRec().characters_to_save_on_disk; }, 3000, u""},
        {u"WORDLIST", u"min. word length=-1", [&] { return wl().minimumWordLength; }, 0,
         u"settings: [WORDLIST] min. word length=-1 is out of range: 0 used"},
        {u"WORDLIST", u"max. word length=256", [&] { return wl().maximumWordLength; }, 255,
         u"settings: [WORDLIST] max. word length=256 is out of range: 255 used"},
        {u"WORDLIST", u"min. word frequency=-2", [&] { return wl().minimumWordFrequency; }, 0,
         u"settings: [WORDLIST] min. word frequency=-2 is out of range: 0 used"},
        {u"WORDLIST", u"min. texts=-40000", [&] { return wl().min_texts; }, -32768,
         u"settings: [WORDLIST] min. texts=-40000 is out of range: -32768 used"},
        {u"WORDLIST", u"type/token basis=40000", [&] { return wl().tokenlimit; }, 32767,
         u"settings: [WORDLIST] type/token basis=40000 is out of range: 32767 used"},
        {u"WORDLIST", u"width (print units) of word column=-3", [] { return GetBaseHeadingsWidth(tt_wordlist); }, 0,
         u"settings: [WORDLIST] width (print units) of word column=-3 is out of range: 0 used"},
        {u"KEYWORDS", u"min. keywords frequency=-40000", [&] { return kw()->min_freq; }, -32768,
         u"settings: [KEYWORDS] min. keywords frequency=-40000 is out of range: -32768 used"},
        {u"GENERAL", u"show percentages in columns=-1", [] { return GetDisplayWordsPerMillion(); }, 0,
         u"settings: [GENERAL] show percentages in columns=-1 is out of range: 0 used"},
        {u"GENERAL", u"show percentages in columns=3", [] { return GetDisplayWordsPerMillion(); }, 2,
         u"settings: [GENERAL] show percentages in columns=3 is out of range: 2 used"},
        {u"GENERAL", u"open or save format=-1", [] { return GetOpenAndSaveDialogOption(); }, 0,
         u"settings: [GENERAL] open or save format=-1 is out of range: 0 used"},
        {u"GENERAL", u"open or save format=7", [] { return GetOpenAndSaveDialogOption(); }, 0,
         u"settings: [GENERAL] open or save format=7 is out of range: 0 used"},
        {u"GENERAL", u"open or save format=6", [] { return GetOpenAndSaveDialogOption(); }, 6, u""},
        {u"TAGS", u"tag search span=9", [] { return GetIgnoreTagsSpan(); }, 200,
         u"settings: [TAGS] tag search span=9 is out of range: 200 used"},
        {u"TAGS", u"tag search span=10", [] { return GetIgnoreTagsSpan(); }, 10, u""},
        {u"COLOURS", u"ruler divisions=1", [] { TRulerPlotWordCloudColoursRec r; GetRulerPlotWordCloudFeatures(r);
                                                 return r.plot_divisions; }, 2,
         u"settings: [COLOURS] ruler divisions=1 is out of range: 2 used"},
        {u"ADVANCED", u"timeline date delicacy=-1", [] { return GetTimeLinePlotBase(); }, 0,
         u"settings: [ADVANCED] timeline date delicacy=-1 is out of range: 0 used"},
        {u"ADVANCED", u"string loading safety limit=0", [] { return GetStringLoadingSafetyLimit(); }, 5000,
         u"settings: [ADVANCED] string loading safety limit=0 is out of range: 5000 used"},
    };
    // Each case runs in a fresh shell scope, so the notices checked are only those this one read
    // produced.
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.line));
        ResetTokenpool();
        testing_support::TShellWindowScope shell;
        ASSERT_TRUE(Read(u"[" + c.section + u"]\r\n" + c.line));
        EXPECT_EQ(c.got(), c.want);
        const std::vector<std::u16string> told = shell.Texts(kShellEventNotice);
        // Exactly one notice with that exact text is expected, or none at all when told is empty.
        EXPECT_EQ(told, c.told.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.told});
    }
}

// Every value documented for a key with named values is taken without a
// notice, the defaults included.
TEST_F(IniSectionsTest, DocumentedNamesDrawNoNotice) {
    // Every documented name for a key with named values, including the defaults, must be taken
    // without a notice. Case and a trailing space do not count against a name, as "By Keyness "
    // shows. Every OfficeStyleNames entry and every single sort name in sort_str_arr are added to
    // the list below.
    std::vector<std::pair<std::u16string, std::u16string>> lines = {
        {u"KEYWORDS", u"keyword sort=by keyness"}, {u"KEYWORDS", u"keyword sort=By Keyness "},
        {u"KEYWORDS", u"keyword sort=alphabetical"}, {u"KEYWORDS", u"keyword sort=texts"},
        {u"KEYWORDS", u"keyword sort=keyness"}, {u"KEYWORDS", u"keyword sort=C"},
        {u"GENERAL", u"check for updates=when starting CV"}, {u"GENERAL", u"check for updates=weekly"},
        {u"GENERAL", u"check for updates=monthly"}, {u"GENERAL", u"check for updates=never"},
        {u"GENERAL", u"help access=CHM"}, {u"GENERAL", u"help access=URL"},
        {u"PRINTING", u"print orientation=P"}, {u"PRINTING", u"print orientation=L"},
        {u"PRINTING", u"print units=C"}, {u"PRINTING", u"print units=I"}, {u"PRINTING", u"print units=P"},
        {u"MEDIA FILES", u"media filename location method=tag"},
        {u"MEDIA FILES", u"media filename location method=lookup table"},
        {u"MEDIA FILES", u"media filename location method=text filename"},
        {u"COLOURS", u"word cloud background shape=rectangle"},
        {u"COLOURS", u"word cloud background shape=rounded rectangle"},
        {u"COLOURS", u"word cloud background shape=circle"},
        {u"COLOURS", u"plot marks=none"},
        {u"KWICKER", u"dadezidance sort=L1,R1,R1"},
    };
    for (const std::u16string_view style : OfficeStyleNames)
        lines.emplace_back(u"COLOURS", u"general colour style=" + std::u16string(style));
    for (const std::u16string& name : sort_str_arr) lines.emplace_back(u"KWICKER", u"dadezidance sort=" + name);
    for (const auto& [section, line] : lines) {
        SCOPED_TRACE(UTF8Encode(line));
        ResetTokenpool();
        testing_support::TShellWindowScope shell;
        ASSERT_TRUE(Read(u"[" + section + u"]\r\n" + line));
        // An empty vector means the read raised no notice at all.
        EXPECT_EQ(shell.Texts(kShellEventNotice), std::vector<std::u16string>{});
    }
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// A network installation in "prog" whose first settings file sits in "first".
class IniNetworkTest : public IniSectionsTest {
protected:
    // Builds a program folder "prog" holding a settings file, an entities file and one interface
    // file, then makes the program name point there with network copying on. MyDocumentsCorvFolder
    // is saved first because one test replaces it.
    void SetUp() override {
        IniSectionsTest::SetUp();
        saved_documents_ = MyDocumentsCorvFolder;
        std::filesystem::create_directories(PathOf("prog/interfaces"));
        std::filesystem::create_directories(PathOf("first"));
        WriteUtf16File(PathOf("prog/Corvane7.ini"), u"[GENERAL]\r\nremember screen position=YES\r\n");
        WriteUtf16File(PathOf("prog/html_entities.txt"), u"amp");
        WriteUtf16File(PathOf("prog/interfaces/en.lng"), u"en");
        SetProgramFileNameForTests(user_ + u"prog/Corvane7");
        SetNetworkCopyForTests(true);
        first_ = user_ + u"first/cv.ini";
    }
    // Undoes SetUp in reverse order, with the base TearDown last, so the overrides are cleared
    // before the temporary folders go.
    void TearDown() override {
        SetNetworkCopyForTests(std::nullopt);
        SetProgramFileNameForTests(u"");
        MyDocumentsCorvFolder = saved_documents_;
        IniSectionsTest::TearDown();
    }
    // Writes the first settings file with the given [NETWORK] lines and "remember screen
    // position=NO", then reads it. name comes back as the file the reader ended on, which may be a
    // different file in the read/write folder.
    bool ReadFirst(const std::u16string& network_lines, std::u16string& name) {
        WriteUtf16File(PathOf("first/cv.ini"),
                       u"[NETWORK]\r\n" + network_lines + u"\r\n[GENERAL]\r\nremember screen position=NO\r\n");
        name = first_;
        return ReadOrWriteIniSettings(name, true);
    }
    std::u16string first_;
    // Holds the function that MyDocumentsCorvFolder pointed to before SetUp, so TearDown can put
    // it back.
    std::u16string (*saved_documents_)() = nullptr;
};

// A quoted read/write folder that is not the first file's folder moves the user folder there. It
// creates rw/interfaces, copies the program folder's settings, entities and interface files, and
// returns the copied settings file's name, all without a prompt.
TEST_F(IniNetworkTest, MovesToTheReadWriteFolderAndCopiesTheSettingsFiles) {
    TRecordingPrompts prompts;
    std::u16string name;
    ASSERT_TRUE(ReadFirst(u"network-read/write folder=\"" + user_ + u"rw\"", name));
    EXPECT_EQ(name, user_ + u"rw/Corvane7.ini");
    EXPECT_EQ(GetUserReadWriteFolder(), user_ + u"rw");
    EXPECT_EQ(Global_user_ReadWrite_folder, user_ + u"rw");
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("rw/interfaces")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("rw/Corvane7.ini")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("rw/html_entities.txt")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("rw/interfaces/en.lng")));
    EXPECT_FALSE(GetRememberCVPosition());  // the rest still from the first file
    EXPECT_EQ(GetCVHelpAccessMode(), 1);
    EXPECT_EQ(GetDefaultTextFolder(), user_ + u"rw/text");
    EXPECT_TRUE(prompts.shown.empty());
}

// When rw already has a settings file, that file is read (remember position becomes YES) and
// interfaces is created, but the program folder's other files are not copied.
TEST_F(IniNetworkTest, AnExistingSettingsFileThereIsReadInstead) {
    std::filesystem::create_directories(PathOf("rw"));
    WriteUtf16File(PathOf("rw/Corvane7.ini"), u"[GENERAL]\r\nremember screen position=YES\r\n");
    std::u16string name;
    ASSERT_TRUE(ReadFirst(u"network-read/write folder=" + user_ + u"rw", name));
    EXPECT_EQ(name, user_ + u"rw/Corvane7.ini");
    EXPECT_TRUE(GetRememberCVPosition());
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("rw/interfaces")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("rw/html_entities.txt")));
}

TEST_F(IniNetworkTest, WithoutAFolderTheDocumentsFolderIsTaken) {
    // The documents path is static because the captureless lambda below must convert to
    // MyDocumentsCorvFolder's function-pointer type, so it cannot capture user_.
    static std::u16string documents;
    documents = user_ + u"docs";
    MyDocumentsCorvFolder = [] { return documents; };
    std::u16string name;
    // With no read/write folder line, the documents folder is used and the program files are
    // copied there.
    ASSERT_TRUE(ReadFirst(u"", name));
    EXPECT_EQ(name, documents + u"/Corvane7.ini");
    EXPECT_EQ(GetUserReadWriteFolder(), documents);
    EXPECT_TRUE(std::filesystem::exists(PathOf("docs/html_entities.txt")));
}

// A read/write folder naming the first file's own folder, with a trailing slash, different case or
// a doubled slash, counts as that folder. The name stays first_, the user folder is user_ +
// "first/", and no interfaces folder is made.
TEST_F(IniNetworkTest, TheSettingsFilesOwnFolderChangesNothing) {
    for (const std::u16string& folder : {user_ + u"first/", user_ + u"FIRST", user_ + u"first//"}) {
        ResetTokenpool();
        std::u16string name;
        ASSERT_TRUE(ReadFirst(u"network-read/write folder=" + folder, name));
        EXPECT_EQ(name, first_);
        EXPECT_EQ(GetUserReadWriteFolder(), user_ + u"first/");
        EXPECT_FALSE(std::filesystem::exists(PathOf("first/interfaces")));
    }
    // With network copying off, an empty [NETWORK] section also keeps the first file as the one
    // read.
    SetNetworkCopyForTests(false);  // a local installation keeps the file too
    std::u16string name;
    ASSERT_TRUE(ReadFirst(u"", name));
    EXPECT_EQ(name, first_);
    EXPECT_EQ(GetCVHelpAccessMode(), 0);
}

}  // namespace
}  // namespace cv
