/*
 * Tests the three tag lists (keep, exclude and entity translation) end to end. It covers how each
 * list writes and reads its binary cache file, how it reads a user's text file of tags or
 * entities, how opening and closing tags find their partners, and how limits, warnings and damaged
 * input are handled. Each TEST_F runs in its own temporary folder, and SetUp points the global
 * my_temp_path there so the lists' cache files land inside it. Cache files are either copied
 * fixtures or built field by field with CacheBytes, and saved files are compared byte for byte.
 * Prompts go to TRecordingPrompts, whose answers list supplies the user's replies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "corpus/input/myTagSwapLists.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/CharTypes.h"
#include "platform/win/Prompts.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "tests/corpus/tag_handler_support.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::CacheBytes;
using cv::testing_support::MarkedUtf16Bytes;
using cv::testing_support::ReadFileBytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// Locale id passed to every list here; 1252 is the code page passed beside it.
constexpr LCID kEnglish = 0x0409;

// Read-only fixtures; tests copy them into the temporary folder rather than use them in place.
const fs::path kFixtures = fs::path(CV_FIXTURES_DIR) / "tags";

// Reads the whole log as UTF-16 so a test can search it for a logged message with find.
std::u16string Log(const fs::path& p) { return TextFileContents(FromPath(p)); }

// Each test gets a fresh folder whose name starts with "tag_lists_", plus global state that is
// restored afterwards.
class TagListsTest : public TempFolderTest {
protected:
    TagListsTest() : TempFolderTest("tag_lists_") {}
    // The base SetUp runs first so dir_ exists before my_temp_path is pointed at it. The lists
    // build their cache names from this path, which is why the tests expect them to equal NameOf
    // of the file in dir_.
    void SetUp() override {
        TempFolderTest::SetUp();
        saved_temp_path_ = my_temp_path;
        my_temp_path = FromPath(dir_) + u"/";
    }
    // Globals are put back and logging is switched off and unnamed before the base class removes
    // the folder. Otherwise later tests would inherit a log file and temp path inside a deleted
    // folder.
    void TearDown() override {
        my_temp_path = saved_temp_path_;
        keeping_log = false;
        SetLogFilename(u"");
        TempFolderTest::TearDown();
    }
    // A copy, so a test may remove or overwrite the file in dir_ without touching the fixture.
    void UseFixture(const char* name) { fs::copy_file(kFixtures / name, dir_ / name); }
    // The empty log is created before logging is switched on, so a search of its text sees only
    // this test's messages.
    void StartLog() {
        WriteFileBytes(PathOf("debug.log"), {});
        SetLogFilename(NameOf("debug.log"));
        keeping_log = true;
    }

private:
    // Value of my_temp_path before SetUp, written back in TearDown.
    std::u16string saved_temp_path_;
};

}  // namespace

// ---- cache files ----

TEST_F(TagListsTest, CacheFileNamesAreInTheTemporaryFolder) {
    // Each list type has its own cache file name, so the three lists never overwrite each other's
    // cache.
    EXPECT_EQ(TTagsToKeepList(kEnglish, 1252).TempFilename(), NameOf("tags_to_keep.dat"));
    EXPECT_EQ(TTagsToDeleteList(kEnglish, 1252).TempFilename(), NameOf("tags_to_exclude.dat"));
    EXPECT_EQ(TTagsToTranslateList(kEnglish, 1252).TempFilename(), NameOf("entity_tags.dat"));
}

// The fixture is version 3 with long records. Besides the visible fields, the reserved bools and
// the 64 extras bytes are checked as stored, so that saving can reproduce them exactly.
TEST_F(TagListsTest, KeepFixtureLoadsAndSavesByteForByte) {
    UseFixture("tags_to_keep.dat");
    TTagsToKeepList list(kEnglish, 1252);
    ASSERT_TRUE(list.LoadFromTempFile());
    EXPECT_EQ(list.Version(), 3);
    ASSERT_EQ(list.Count(), 2);
    const TStoredTagRec s = list.GetTagRec(0);
    EXPECT_EQ(s.tag_type, on_tag);
    // Adding 0 promotes partner to int, so gtest prints it as a number in a failure message.
    EXPECT_EQ(s.partner + 0, 1);
    EXPECT_FALSE(s.isMediaTag);
    EXPECT_EQ(s.foreground_colour, 0x0000FF);
    EXPECT_EQ(s.background_colour, 0x00FFFF);
    EXPECT_EQ(s.tag, u"<s>");
    EXPECT_EQ(s.description, u"sentence");
    const TStoredTagRec e = list.GetTagRec(1);
    EXPECT_EQ(e.tag_type, off_tag);
    EXPECT_EQ(e.partner + 0, 0);
    EXPECT_TRUE(e.isMediaTag);
    EXPECT_TRUE(e.added.isTagForTagStringOnlyDisplay);
    EXPECT_EQ(e.added.bools[6], 2);  // reserved bytes as stored
    EXPECT_EQ(e.added.extras[0], 0xA5);
    EXPECT_EQ(e.added.extras[63], 0x5A);
    EXPECT_EQ(e.tag, u"</s>");
    EXPECT_EQ(e.description, u"");

    // Removing the copy first means the comparison below checks a file the list wrote itself, not
    // the leftover fixture.
    fs::remove(dir_ / "tags_to_keep.dat");
    ASSERT_TRUE(list.SavedToTempfile());
    EXPECT_EQ(ReadFileBytes(PathOf("tags_to_keep.dat")), ReadFileBytes(kFixtures / "tags_to_keep.dat"));
}

// A version-0 file has short records with no added block. Saving writes the current layout and
// bumps the list's version to 1.
TEST_F(TagListsTest, OlderExcludeFixtureReadsShortRecordsAndSavesTheNewLayout) {
    UseFixture("tags_to_exclude.dat");
    TTagsToDeleteList list(kEnglish, 1252);
    ASSERT_TRUE(list.LoadFromTempFile());
    EXPECT_EQ(list.Version(), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetTagRec(0).tag, u"<teiHeader>*</teiHeader>");
    EXPECT_EQ(list.GetTagRec(0).description, u"header");
    EXPECT_EQ(list.GetTagRec(1).tag, u"<note>*</note>");
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list.GetTagRec(i).tag_type, on_middle_and_off_again_tag);
        EXPECT_EQ(list.GetTagRec(i).partner + 0, -1);
    }

    ASSERT_TRUE(list.SavedToTempfile());
    EXPECT_EQ(list.Version(), 1);
    // The expected file starts with the count negated (two items give -2) and then the version.
    // Each record is a fixed head followed by 72 zero bytes for the added block, then the tag and
    // description strings.
    CacheBytes expected;
    expected.i32(-2).i32(1);
    expected.head(3, -1, false, 0, 0).zeros(72).str(u"<teiHeader>*</teiHeader>").str(u"header");
    expected.head(3, -1, false, 0, 0).zeros(72).str(u"<note>*</note>").str(u"");
    EXPECT_EQ(ReadFileBytes(PathOf("tags_to_exclude.dat")), expected.b);

    // A second list proves the upgraded file loads back.
    TTagsToDeleteList reread(kEnglish, 1252);
    ASSERT_TRUE(reread.LoadFromTempFile());
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.GetTagRec(0).tag, u"<teiHeader>*</teiHeader>");
}

// Entity records hold a short form, its character-type bits (short_C1) and a long form; the file
// must round-trip unchanged.
TEST_F(TagListsTest, EntityFixtureLoadsAndSavesByteForByte) {
    UseFixture("entity_tags.dat");
    TTagsToTranslateList list(kEnglish, 1252);
    ASSERT_TRUE(list.LoadFromTempFile());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetTranslateRec(0).short_form, u'&');
    EXPECT_EQ(list.GetTranslateRec(0).short_C1, 0x10);
    EXPECT_EQ(list.GetTranslateRec(0).long_form, u"&amp;");
    EXPECT_EQ(list.GetTranslateRec(1).short_form, u'\u00E9');
    EXPECT_EQ(list.GetTranslateRec(1).long_form, u"&eacute;");
    // Index 2 is past the two loaded items, and GetTranslateRec answers with an empty record
    // rather than failing.
    EXPECT_EQ(list.GetTranslateRec(2).long_form, u"");  // a bad index: an empty record

    fs::remove(dir_ / "entity_tags.dat");
    ASSERT_TRUE(list.SavedToTempfile());
    EXPECT_EQ(ReadFileBytes(PathOf("entity_tags.dat")), ReadFileBytes(kFixtures / "entity_tags.dat"));
}

// A positive first word is a bare count with no version field. A negative first word is a negated
// count followed by a version, and here version 0 is used. Both must read short records, so the
// added flag stays false.
TEST_F(TagListsTest, CountWithoutVersionOrVersionZeroMeansShortRecords) {
    for (const bool with_version : {false, true}) {
        SCOPED_TRACE(with_version);
        CacheBytes file;
        if (with_version)
            file.i32(-3).i32(0);
        else
            file.i32(3);
        for (const char16_t* tag : {u"<a>", u"</a>", u"<b>"})
            file.head(0, -1, false, 0x808080, 0xFFFFFF).str(tag).str(u"");
        WriteFileBytes(PathOf("tags_to_keep.dat"), file.b);
        TTagsToKeepList list(kEnglish, 1252);
        ASSERT_TRUE(list.LoadFromTempFile());
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetTagRec(2).tag, u"<b>");
        EXPECT_EQ(list.GetTagRec(2).foreground_colour, 0x808080);
        EXPECT_FALSE(list.GetTagRec(2).added.isTagForTagStringOnlyDisplay);
    }
}

TEST_F(TagListsTest, TruncatedCacheFilesFailAndKeepOnlyWholeItems) {
    const Bytes whole = ReadFileBytes(kFixtures / "tags_to_keep.dat");
    // head 8, first item 84 + (4 + 6) + (4 + 16) = 114 bytes, second 84 + (4 + 8) + 4 = 100.
    ASSERT_EQ(whole.size(), 222u);
    // The whole file is 222 bytes, and the first item ends at byte 8 + 114 = 122. So cuts of 121
    // bytes or fewer keep no item, 122 to 221 keep one, and only the full 222 loads successfully.
    // Every cut returns false.
    const struct {
        size_t length;
        bool ok;
        int32_t items;
    } cases[] = {
        {1, false, 0},   {3, false, 0},   {4, false, 0},  {7, false, 0},  {8, false, 0},
        {20, false, 0},  {100, false, 0}, {121, false, 0}, {122, false, 1}, {221, false, 1},
        {222, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        WriteFileBytes(PathOf("tags_to_keep.dat"), Bytes(whole.begin(), whole.begin() + c.length));
        TTagsToKeepList list(kEnglish, 1252);
        EXPECT_EQ(list.LoadFromTempFile(), c.ok);
        ASSERT_EQ(list.Count(), c.items);
        // No half-read record may be kept, so every item that survives has a non-empty tag.
        for (int32_t i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.GetTagRec(i).tag.empty());
    }

    // A cut translation item is not left behind as an empty entity.
    const Bytes entities = ReadFileBytes(kFixtures / "entity_tags.dat");
    // Dropping the last 3 bytes cuts into the second entity. Only the first survives and the load
    // reports failure.
    WriteFileBytes(PathOf("entity_tags.dat"), Bytes(entities.begin(), entities.end() - 3));
    TTagsToTranslateList translations(kEnglish, 1252);
    EXPECT_FALSE(translations.LoadFromTempFile());
    ASSERT_EQ(translations.Count(), 1);
    EXPECT_EQ(translations.GetTranslateRec(0).long_form, u"&amp;");
}

// Each file holds one whole record, whatever count its header claims. Loading must read that
// record, reach the end of the file and stop, returning false with one item. INT32_MIN has no
// positive int32 counterpart, so it checks the negated-count path at its extreme.
TEST_F(TagListsTest, HostileCountsStopAtTheEndOfTheFile) {
    for (const int32_t n : {INT32_MIN, -INT32_MAX, INT32_MAX}) {
        SCOPED_TRACE(n);
        CacheBytes file;
        // Negative counts take a version (1 here) and therefore long records with 72 added bytes;
        // the positive count takes short records.
        if (n < 0)
            file.i32(n).i32(1).head(0, -1, false, 0, 0).zeros(72);
        else
            file.i32(n).head(0, -1, false, 0, 0);  // version 0: short records
        file.str(u"<x>").str(u"");
        WriteFileBytes(PathOf("tags_to_keep.dat"), file.b);
        TTagsToKeepList list(kEnglish, 1252);
        EXPECT_FALSE(list.LoadFromTempFile());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetTagRec(0).tag, u"<x>");
    }
    // A string count beyond the file is refused before memory is taken.
    CacheBytes bad;
    // One entity header (short form 'x', bits 0) is followed by a string length of 0x7FFFFFF0
    // units. That far exceeds the remaining file, so the load fails and no item is added.
    bad.i32(-1).i32(1).u16(u'x').u16(0).i32(0x7FFFFFF0);
    WriteFileBytes(PathOf("entity_tags.dat"), bad.b);
    TTagsToTranslateList list(kEnglish, 1252);
    EXPECT_FALSE(list.LoadFromTempFile());
    EXPECT_EQ(list.Count(), 0);
}

// A missing file returns false and leaves the list empty. Loading the two-item fixture twice
// appends, giving four items, and index 2 is the first item of the second copy.
TEST_F(TagListsTest, LoadingAppendsAndAMissingFileChangesNothing) {
    TTagsToTranslateList list(kEnglish, 1252);
    EXPECT_FALSE(list.LoadFromTempFile());
    EXPECT_EQ(list.Count(), 0);
    UseFixture("entity_tags.dat");
    ASSERT_TRUE(list.LoadFromTempFile());
    ASSERT_TRUE(list.LoadFromTempFile());
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetTranslateRec(2).long_form, u"&amp;");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// The middle entity has an empty long form. It is skipped and counted in the log line, while the
// two around it are kept in order.
TEST_F(TagListsTest, EntitiesWithoutALongFormAreNotTaken) {
    StartLog();
    CacheBytes file;
    file.i32(-3).i32(1);
    file.u16(u'&').u16(0x10).str(u"&amp;");
    file.u16(u'x').u16(0x102).str(u"");
    file.u16(u'<').u16(0x10).str(u"&lt;");
    WriteFileBytes(PathOf("entity_tags.dat"), file.b);
    TTagsToTranslateList list(kEnglish, 1252);
    ASSERT_TRUE(list.LoadFromTempFile());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetTranslateRec(1).long_form, u"&lt;");
    EXPECT_NE(Log(PathOf("debug.log")).find(u"1 items not taken (an entity with no long form)"),
              std::u16string::npos);
}

// 2049 records are written and two are dropped, so MaxKeepTags is 2047. Loading still returns
// true; the refusal shows only in the log.
TEST_F(TagListsTest, AtMost2047KeepTags) {
    StartLog();
    CacheBytes file;
    file.i32(-2049).i32(1);
    for (int32_t i = 0; i < 2049; ++i)
        file.head(0, -1, false, 0, 0).zeros(72).str(u"<t" + std::u16string(1, char16_t(u'A' + i % 26)) + u">").str(u"");
    WriteFileBytes(PathOf("tags_to_keep.dat"), file.b);
    TTagsToKeepList list(kEnglish, 1252);
    ASSERT_TRUE(list.LoadFromTempFile());
    EXPECT_EQ(list.Count(), MaxKeepTags);
    EXPECT_NE(Log(PathOf("debug.log")).find(u"2 items not taken (at most 2047 keep tags)"),
              std::u16string::npos);

    // A full list also refuses a tag typed by the user and logs the tag's text.
    list.AddFromUserLine(u"<late>");
    EXPECT_EQ(list.Count(), MaxKeepTags);
    EXPECT_NE(Log(PathOf("debug.log")).find(u"keep tag <late> refused: at most 2047 keep tags"),
              std::u16string::npos);
}

// Saving does not create the folder: with my_temp_path naming a folder that does not exist,
// SavedToTempfile returns false.
TEST_F(TagListsTest, SavingIntoAMissingFolderFails) {
    my_temp_path = FromPath(dir_ / "missing") + u"/";
    TTagsToKeepList list(kEnglish, 1252);
    list.AddFromUserLine(u"<b>");
    EXPECT_FALSE(list.SavedToTempfile());
}

// ---- the user's files ----

namespace {

// Widens each byte to one UTF-16 unit, so the 8-bit fixture's text can be re-encoded as UTF-16.
std::u16string Latin1(const Bytes& b) { return std::u16string(b.begin(), b.end()); }

}  // namespace

// Colour names are matched without regard to case or surrounding blanks. Some map to web colours
// under other names, as the trailing comments show, and an unknown name gives 0. Dollar Green and
// Medium Grey are compared as raw TColor values rather than through ColorFromRGB.
TEST(TagColours, EveryNameOfTheTagFilesResolves) {
    const struct {
        const char16_t* name;
        TColor colour;
    } cases[] = {
        {u"Cream", ColorFromRGB(0xFFFFF0)},          // Ivory
        {u"Light Blue", ColorFromRGB(0xADD8E6)},
        {u"Sky Blue", ColorFromRGB(0x87CEEB)},
        {u"Dollar Green", 0xC0DCC0},
        {u"Grey-Green", ColorFromRGB(0x8FBC8F)},     // DarkSeaGreen
        {u"Light Purple", ColorFromRGB(0xDA70D6)},   // Orchid
        {u"Grey", ColorFromRGB(0x808080)},
        {u"Dark Grey", ColorFromRGB(0xA9A9A9)},
        {u"Medium Grey", clMedGray},
        {u"Light Grey", ColorFromRGB(0xD3D3D3)},
        {u"Dark Slate Grey", ColorFromRGB(0x2F4F4F)},
        {u"GRAY", ColorFromRGB(0x808080)},
        {u"red", ColorFromRGB(0xFF0000)},
        {u"YELLOW", ColorFromRGB(0xFFFF00)},
        {u" white ", ColorFromRGB(0xFFFFFF)},
        {u"dark sea green", ColorFromRGB(0x8FBC8F)},
        {u"no such colour", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        EXPECT_EQ(TagColourFromName(c.name), c.colour);
    }
}

// The base style's tag text and background colours are what tags without colours of their own
// receive.
TEST_F(TagListsTest, KeepTagsOfATaggedCorpus) {
    const TColor tag_text = GetABaseTMSTextColour_TAGS(GlobalTMSStyle);
    const TColor tag_back = GetABaseTMSBackgroundColour_TAGS(GlobalTMSStyle);
    const TColor back = GetABaseTMSBackgroundColour(GlobalTMSStyle);
    TTagsToKeepList list(kEnglish, 1252);
    ASSERT_TRUE(list.ReadFromUserSpecifiedFile(FromPath(kFixtures / "keep_tags.txt")));
    EXPECT_EQ(list.WrongFormatStrs(), 0);
    const struct {
        const char16_t* tag;
        TTag_OnOffUnique type;
        int16_t partner;
        TColor fg, bg;
        const char16_t* description;
        bool media, tagstring_only;
    } expected[] = {
        {u"/NN", unique_tag, -1, ColorFromRGB(0xA9A9A9), ColorFromRGB(0xFFFFF0), u"noun", false, false},
        {u"/VB*", unique_tag, -1, 0xC0DCC0, back, u"", false, false},
        {u"/JJ", unique_tag, -1, ColorFromRGB(0xDA70D6), back, u"", false, false},
        {u"<s>", on_tag, 4, ColorFromRGB(0xFF0000), ColorFromRGB(0xFFFF00), u"sentence", false, false},
        {u"</s>", off_tag, 3, ColorFromRGB(0xFF0000), ColorFromRGB(0xFFFF00), u"", false, false},
        {u"<p>", on_tag, 6, tag_text, tag_back, u"section", false, false},
        {u"</p>", off_tag, 5, tag_text, tag_back, u"", false, false},
        {u"<audio file=*>", unique_tag, -1, tag_text, tag_back, u"", true, true},
        {u"<head>", unique_tag, -1, 0, 0xFFFFFF, u"", false, false},  // white on white
        {u"<hi *>", on_tag, 10, ColorFromRGB(0x8FBC8F), clMedGray, u"", false, false},
        {u"</hi>", off_tag, 9, tag_text, tag_back, u"", false, false},
    };
    // Expectations per line: on and off tags point at each other by index, for example "<s>" at 3
    // with partner 4. "*" in a tag and "/play"-like media options are kept in the tag text.
    ASSERT_EQ(list.Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto& x = expected[i];
        const TStoredTagRec r = list.GetTagRec(i);
        SCOPED_TRACE(UTF8Encode(x.tag));
        EXPECT_EQ(r.tag, x.tag);
        EXPECT_EQ(r.tag_type, x.type);
        EXPECT_EQ(r.partner + 0, x.partner);
        EXPECT_EQ(r.foreground_colour, x.fg);
        EXPECT_EQ(r.background_colour, x.bg);
        EXPECT_EQ(r.description, x.description);
        EXPECT_EQ(r.isMediaTag, x.media);
        EXPECT_EQ(r.added.isTagForTagStringOnlyDisplay, x.tagstring_only);
        EXPECT_EQ(list.PartnerOf(i), x.partner);
    }
    // PartnerOf past the end gives -1, and GetTagRec(-1) gives an empty record.
    EXPECT_EQ(list.PartnerOf(list.Count()), -1);
    EXPECT_EQ(list.GetTagRec(-1).tag, u"");

    // Its UTF-16 twins, in both byte orders, give the same tags; and the
    // cache of the list reads back the same.
    const std::u16string text = Latin1(ReadFileBytes(kFixtures / "keep_tags.txt"));
    // The cache is saved once and reloaded in each round. IndexOf must find every original record
    // at its own position in both the UTF-16 copy (with a byte-order mark, little then big endian)
    // and the cached list, so order and every field match.
    ASSERT_TRUE(list.SavedToTempfile());
    for (const bool big_endian : {false, true}) {
        WriteFileBytes(PathOf("keep16.txt"), MarkedUtf16Bytes(text, big_endian));
        TTagsToKeepList twin(kEnglish, 1252);
        ASSERT_TRUE(twin.ReadFromUserSpecifiedFile(NameOf("keep16.txt")));
        TTagsToKeepList cached(kEnglish, 1252);
        ASSERT_TRUE(cached.LoadFromTempFile());
        ASSERT_EQ(twin.Count(), list.Count());
        ASSERT_EQ(cached.Count(), list.Count());
        for (int32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(twin.IndexOf(list.GetTagRec(i)), i);
            EXPECT_EQ(cached.IndexOf(list.GetTagRec(i)), i);
        }
    }
}

// The cases show pairing by tag name, with "*" and blanks ignored. A lone "<w>" is unique, two
// identical opening tags get no partners, and of two closing "</b>" both point back to the one
// "<b>", which keeps the first as its partner.
TEST_F(TagListsTest, PartnersOfOpeningAndClosingTags) {
    const struct {
        std::vector<std::u16string> lines;
        std::vector<std::pair<TTag_OnOffUnique, int16_t>> expected;
    } cases[] = {
        {{u"<b>", u"</b>"}, {{on_tag, 1}, {off_tag, 0}}},
        {{u"</b>", u"<i>", u"<b>"}, {{off_tag, 2}, {unique_tag, -1}, {on_tag, 0}}},
        {{u"<x>", u"<x>"}, {{on_tag, -1}, {on_tag, -1}}},      // same kind: no partners
        {{u"<q *>", u"</q>"}, {{on_tag, 1}, {off_tag, 0}}},    // "*" and blanks do not count
        {{u"<b>", u"</b>", u"</b>"}, {{on_tag, 1}, {off_tag, 0}, {off_tag, 0}}},
        {{u"<w>"}, {{unique_tag, -1}}},
    };
    for (const auto& c : cases) {
        TTagsToKeepList list(kEnglish, 1252);
        for (const auto& line : c.lines) list.AddFromUserLine(line);
        list.CheckTagPartners();
        ASSERT_EQ(list.Count(), static_cast<int32_t>(c.expected.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            SCOPED_TRACE(UTF8Encode(c.lines[0]) + " item " + std::to_string(i));
            EXPECT_EQ(list.GetTagRec(i).tag_type, c.expected[i].first);
            EXPECT_EQ(list.GetTagRec(i).partner + 0, c.expected[i].second);
        }
    }
}

// The counter is static because the callback is a captureless lambda. Four tags give three calls,
// one between each pair. The global callback is cleared afterwards so later tests do not call it.
TEST_F(TagListsTest, PartnersYieldBetweenTags) {
    static int calls = 0;
    calls = 0;
    AYieldProcessProc = {[](void*) { ++calls; }, nullptr};
    TTagsToKeepList list(kEnglish, 1252);
    for (const char16_t* tag : {u"<a>", u"</a>", u"<b>", u"</b>"}) list.AddFromUserLine(tag);
    list.CheckTagPartners();
    AYieldProcessProc = {};
    EXPECT_EQ(calls, 3);
}

// Exclude lines must contain "/"; the fixture's "<b>" line is dropped. Every kept item is a span
// type with no partner and no colour.
TEST_F(TagListsTest, ExcludeTagsOfAnXmlCorpus) {
    TTagsToDeleteList list(kEnglish, 1252);
    ASSERT_TRUE(list.ReadFromUserSpecifiedFile(FromPath(kFixtures / "exclude_tags.txt")));
    ASSERT_EQ(list.Count(), 3);  // "<b>" has no "/"
    EXPECT_EQ(list.GetTagRec(0).tag, u"<teiHeader>*</teiHeader>");
    EXPECT_EQ(list.GetTagRec(1).tag, u"<note>*</note>");
    EXPECT_EQ(list.GetTagRec(1).description, u"editorial notes");
    EXPECT_EQ(list.GetTagRec(2).tag, u"<gap/>");
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetTagRec(i).tag_type, on_middle_and_off_again_tag);
        EXPECT_EQ(list.GetTagRec(i).partner + 0, -1);
        EXPECT_EQ(list.GetTagRec(i).foreground_colour, 0);
    }
}

// No prompt is shown for a well-formed file. short_C1 holds the character-type bits of the short
// form: letter and lower case for é, punctuation for '&'.
TEST_F(TagListsTest, EntityLines) {
    TRecordingPrompts prompts;
    TTagsToTranslateList list(kEnglish, 1252);
    ASSERT_TRUE(list.ReadFromUserSpecifiedFile(FromPath(kFixtures / "entities.txt")));
    EXPECT_TRUE(prompts.shown.empty());
    const struct {
        const char16_t* long_form;
        char16_t short_form;
    } expected[] = {{u"&amp;", u'&'}, {u"&eacute;", u'\u00E9'}, {u"&mdash;", u'\u2014'},
                    {u"&lt;", u'<'}, {u"&gt;", u'>'}};
    ASSERT_EQ(list.Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetTranslateRec(i).long_form, expected[i].long_form);
        EXPECT_EQ(list.GetTranslateRec(i).short_form, expected[i].short_form);
    }
    const uint16_t letter = C1_ALPHA | C1_LOWER;
    EXPECT_EQ(list.GetTranslateRec(1).short_C1 & letter, letter);
    EXPECT_NE(list.GetTranslateRec(0).short_C1 & C1_PUNCT, 0);
}

// A literal character, "#" with a decimal code and "{CHR(n)}" all give the same short form. Each
// line is still appended, and IndexOf of the third finds the first because the records are equal.
TEST_F(TagListsTest, ShortFormsWrittenThreeWaysGiveOneItem) {
    TTagsToTranslateList list(kEnglish, 1252);
    for (const char16_t* line : {u"&eacute; \u00E9", u"&eacute; #233", u"&eacute; {CHR(233)}"})
        list.AddFromUserLine(line);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(list.GetTranslateRec(2)), 0);
    EXPECT_EQ(list.GetTranslateRec(0).short_C1, list.GetTranslateRec(2).short_C1);
    EXPECT_NE(list.GetTranslateRec(0).short_C1, 0);
    // A line without a blank: its first character stands for nothing.
    list.AddFromUserLine(u"ab");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetTranslateRec(3).short_form, u'a');
    EXPECT_EQ(list.GetTranslateRec(3).long_form, u"");
}

// Seven of the eight lines are wrong, but only five prompts appear. prompts.shown[4] is the fifth
// line in the file, so the first five wrong lines are shown and the last two only counted. Prompts
// carry the caption "Warning" and an OK button.
TEST_F(TagListsTest, MalformedEntityLinesAreReportedFiveTimes) {
    TRecordingPrompts prompts;
    const std::string text = "x\r\n#65\r\n{CHR(65)}\r\n&bad; #abc\r\n&big; #128512\r\n&bad; {nope\r\n"
                             "&fine; f\r\n&late; #x\r\n";
    WriteFileBytes(PathOf("bad.txt"), Bytes(text.begin(), text.end()));
    TTagsToTranslateList list(kEnglish, 1252);
    ASSERT_TRUE(list.ReadFromUserSpecifiedFile(NameOf("bad.txt")));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetTranslateRec(0).long_form, u"&fine;");
    EXPECT_EQ(list.WrongFormatStrs(), 7);
    ASSERT_EQ(prompts.shown.size(), 5u);
    EXPECT_EQ(prompts.shown[0].text, u"x is not acceptable for a character entities tag");
    EXPECT_EQ(prompts.shown[0].caption, u"Warning");
    EXPECT_EQ(prompts.shown[0].flags, static_cast<uint32_t>(MB_OK));
    EXPECT_EQ(prompts.shown[4].text, u"&big; #128512 is not acceptable for a character entities tag");

    // The count starts again with each reading.
    ASSERT_TRUE(list.ReadFromUserSpecifiedFile(NameOf("bad.txt")));
    EXPECT_EQ(list.WrongFormatStrs(), 7);
    EXPECT_EQ(prompts.shown.size(), 10u);
}

// A zero byte in 8-bit text raises one yes/no prompt naming its offset (3). Answering no keeps
// nothing, and answering yes keeps only "<b>", the tag before the zero. The read returns true
// either way.
TEST_F(TagListsTest, AZeroByteInAnEightBitFileAsksOnce) {
    const Bytes bytes = {'<', 'b', '>', 0, '<', 'i', '>'};
    WriteFileBytes(PathOf("holey.txt"), bytes);
    for (const int32_t answer : {IDNO, IDYES}) {
        TRecordingPrompts prompts;
        prompts.answers.push_back(answer);
        TTagsToKeepList list(kEnglish, 1252);
        EXPECT_TRUE(list.ReadFromUserSpecifiedFile(NameOf("holey.txt")));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, NameOf("holey.txt") + u"has a \"hole\" at byte 3: Continue?");
        EXPECT_EQ(prompts.shown[0].caption, u"Warning");
        EXPECT_EQ(prompts.shown[0].flags & MB_TYPEMASK, static_cast<uint32_t>(MB_YESNO));
        ASSERT_EQ(list.Count(), answer == IDYES ? 1 : 0);
        if (answer == IDYES) {
            EXPECT_EQ(list.GetTagRec(0).tag, u"<b>");
        }
    }
}

// A missing file returns false. An empty file, a single byte and a bare little-endian byte-order
// mark all return true and add nothing, and the same list stays empty across rounds.
TEST_F(TagListsTest, MissingShortAndEmptyUserFiles) {
    TTagsToKeepList list(kEnglish, 1252);
    EXPECT_FALSE(list.ReadFromUserSpecifiedFile(NameOf("none.txt")));
    for (const Bytes& bytes : {Bytes{}, Bytes{'x'}, Bytes{0xFF, 0xFE}}) {
        WriteFileBytes(PathOf("short.txt"), bytes);
        EXPECT_TRUE(list.ReadFromUserSpecifiedFile(NameOf("short.txt")));
        EXPECT_EQ(list.Count(), 0);
    }
}

// After SetBase on "<m>", CompareWithBase orders the other items against it by locale: "<a>" gives
// -1 and "<z>" gives 1. Item past the end is null.
TEST_F(TagListsTest, BaseRecordAndLocaleComparison) {
    TTagsToKeepList list(kEnglish, 1252);
    for (const char16_t* tag : {u"<m>", u"<a>", u"<z>"}) list.AddFromUserLine(tag);
    auto* middle = dynamic_cast<TTagStringItem*>(list.Item(0));
    ASSERT_NE(middle, nullptr);
    middle->SetBase();
    EXPECT_EQ(list.BaseRec().tag, u"<m>");
    EXPECT_EQ(dynamic_cast<TTagStringItem*>(list.Item(1))->CompareWithBase(), -1);
    EXPECT_EQ(middle->CompareWithBase(), 0);
    EXPECT_EQ(dynamic_cast<TTagStringItem*>(list.Item(2))->CompareWithBase(), 1);
    EXPECT_EQ(list.Item(3), nullptr);

    // SetTagRec replaces index 2 and silently ignores index 3, past the end. IndexOf matches the
    // whole record, so flipping one colour bit makes it unfindable.
    TStoredTagRec changed = list.GetTagRec(2);
    changed.description = u"last";
    list.SetTagRec(2, changed);
    list.SetTagRec(3, changed);  // ignored
    EXPECT_EQ(list.IndexOf(changed), 2);
    changed.foreground_colour ^= 1;
    EXPECT_EQ(list.IndexOf(changed), -1);

    // For entities the base is the long form held in fbasedata; "&a;" sorts below "&b;".
    TTagsToTranslateList entities(kEnglish, 1252);
    entities.AddFromUserLine(u"&b; b");
    entities.AddFromUserLine(u"&a; a");
    dynamic_cast<TTranslateTagStringItem*>(entities.Item(0))->SetBase();
    EXPECT_EQ(entities.fbasedata.long_form, u"&b;");
    EXPECT_EQ(dynamic_cast<TTranslateTagStringItem*>(entities.Item(1))->CompareWithBase(), -1);
}
