// The dadezidance results file: a computed dadezidance saved, read into a
// fresh holder and saved again byte for byte; the older forms of the saved
// tags and of the settings without search words; cut and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dadezidance/kwicker_links.h"
#include "platform/vcl/Classes.h"
#include "tests/corpus/results_holder_support.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace cv {
namespace {

using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Where the body starts: the head and the extra-stuff block with an empty
// parent file name.
constexpr size_t kBody = 525;
// This is the settings version byte. A fresh save writes 3 there, and the old-form test writes 0
// to make a version-0 file.
constexpr size_t kVersionByte = kBody + 1763;

// The value is written in host byte order. Callers pass offsets found in the same saved file, so
// the four bytes lie inside it.
void PutInt32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, sizeof v); }

// Returns the offset of the first occurrence of the pattern, or npos when it does not occur.
size_t Find(const Bytes& b, const Bytes& pattern) {
    const auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}

// The fixture saves the holder, reads it back into a fresh holder and saves again, compares the
// bytes, and patches offsets found by pattern search to make old and damaged forms.
class KwickerFile : public testing_support::KwickerHolder {
protected:
    // "cat" in two texts, a third text without it, a note and one saved tag.
    std::unique_ptr<T_WholeKwickerHolder> Computed() {
        // cat occurs once in a.txt and twice in b.txt, giving the three lines checked below. d.txt
        // has three words and no cat, so it ends up among the texts without the search word.
        WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
        WriteFileBytes(PathOf("b.txt"), Ascii("cat mouse and a cat kiwi\r\n"));
        WriteFileBytes(PathOf("d.txt"), Ascii("no dog here\r\n"));
        auto files = Texts({"a.txt", "b.txt", "d.txt"});
        auto h = NewKwicker();
        int32_t converted = 0;
        EXPECT_TRUE(Run(*h, *files, {u"cat"}, converted));
        h->MainNotes().Add(u"a note of mine");
        TVisibleTagRec tag;
        tag.stored.tag_type = on_tag;
        tag.stored.foreground_colour = 0x0000FF;
        tag.stored.background_colour = 0xFFFFFF;
        // Marking the tag for tag-string-only display is what makes the loaded list's
        // tag_string_only_on read "<b>". The old form of the tag drops this flag.
        tag.stored.added.isTagForTagStringOnlyDisplay = true;
        tag.stored.tag = u"<b>";
        tag.stored.description = u"bold";
        tag.sem_colorir = true;
        h->fArrayOfSavedTags.push_back(tag);
        return h;
    }
    Bytes Saved(T_WholeKwickerHolder& h, const std::string& name) {
        // The save also keeps a copy of each saved file as a fuzz seed.
        EXPECT_TRUE(h.SaveToFile(NameOf(name), 0, 0, 0));
        testing_support::KeepAsFuzzSeed(PathOf(name), ".cnc");
        return ReadFileBytes(PathOf(name));
    }
    // The holder read from bytes, or nil when the reader refused them.
    std::unique_ptr<T_WholeKwickerHolder> Loaded(const Bytes& bytes) {
        WriteFileBytes(PathOf("in.cnc"), bytes);
        auto h = NewKwicker();
        // A refused read gives nullptr, which lets the tests write EXPECT_FALSE on the result.
        if (!h->ReadWholeFromFile(NameOf("in.cnc"), tt_kwicker)) return nullptr;
        return h;
    }
    // Where the saved-tags block starts (marker, count 1, version 1).
    static size_t SavedTagsAt(const Bytes& file) {
        // The 12 bytes searched for are the marker 0x7FFFFFFF, a count of 1 and a version of 1,
        // each as a little-endian int32. The 84-byte fixed part of the tag follows at the returned
        // offset + 12.
        return Find(file, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 1, 0, 0, 0});
    }
    // The bytes the holder read from bytes saves, or nothing when the reader
    // refused them.
    std::optional<Bytes> ReadAndSaved(const Bytes& bytes) {
        // Each read starts from a reset KwickerReadingContext, because the read sets fields of
        // that context.
        ResetKwickerReadingContext();
        auto h = Loaded(bytes);
        if (!h) return std::nullopt;
        return Saved(*h, "again.cnc");
    }
    // The bytes of the one saved tag of Computed after its 84-byte fixed part.
    static constexpr size_t kTagTail = 4 + 2 * 3 + 4 + 2 * 4 + 1;
};

TEST_F(KwickerFile, SavedReadAndSavedAgainIsByteIdenticalAndKeepsEverything) {
    auto h = Computed();
    const Bytes first = Saved(*h, "first.cnc");
    ASSERT_GT(first.size(), kVersionByte);
    EXPECT_EQ(first[kVersionByte], 3);

    ResetKwickerReadingContext();
    // The context version is cleared so the check at the end shows that the read itself set it to
    // the file's 3.
    KwickerReadingContext.saved_concrec_version_number = 0;
    auto loaded = Loaded(first);
    ASSERT_TRUE(loaded);
    // Saving the loaded holder gives back the first file byte for byte.
    EXPECT_EQ(Saved(*loaded, "second.cnc"), first);

    ASSERT_EQ(loaded->fDadezidanceList->Count(), h->fDadezidanceList->Count());
    ASSERT_EQ(loaded->fDadezidanceList->Count(), 3);
    for (int32_t i = 0; i < h->fDadezidanceList->Count(); ++i) {
        const TDadezidanceEntry* a = h->fDadezidanceList->Line(i);
        const TDadezidanceEntry* b = loaded->fDadezidanceList->Line(i);
        EXPECT_EQ(b->LineText(), a->LineText()) << i;
        // Each line's base record is compared as raw bytes, so any difference in the stored record
        // fails the test.
        EXPECT_EQ(std::memcmp(&a->fData.base, &b->fData.base, sizeof a->fData.base), 0) << i;
    }
    ASSERT_EQ(loaded->fTextFilesWithSearchWord->Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(loaded->fTextFilesWithSearchWord->GetFilename(i), h->fTextFilesWithSearchWord->GetFilename(i));
    ASSERT_EQ(loaded->fTextFilesWithoutSearchWord->Count(), 1);
    // The text without the search word keeps both its name and its word count of 3.
    EXPECT_EQ(loaded->fTextFilesWithoutSearchWord->GetUnusedFile(0).filename, NameOf("d.txt"));
    EXPECT_EQ(loaded->fTextFilesWithoutSearchWord->GetUnusedFile(0).old.wordcount, 3);
    EXPECT_EQ(std::memcmp(&loaded->fSettings, &h->fSettings, sizeof h->fSettings), 0);
    EXPECT_EQ(loaded->MainNotes().Text(), h->MainNotes().Text());
    EXPECT_EQ(loaded->SearchWordCount(), 1);
    EXPECT_EQ(loaded->SearchWord(0), u"cat");
    ASSERT_EQ(loaded->fArrayOfSavedTags.size(), 1u);
    const TVisibleTagRec& tag = loaded->fArrayOfSavedTags[0];
    EXPECT_EQ(tag.stored.tag, u"<b>");
    EXPECT_EQ(tag.stored.description, u"bold");
    EXPECT_TRUE(tag.sem_colorir);
    EXPECT_TRUE(loaded->DataHasColourTags);
    EXPECT_EQ(loaded->fDadezidanceList->tag_string_only_on, u"<b>");
    EXPECT_FALSE(loaded->work_done.Collocates_computed);
    EXPECT_TRUE(loaded->work_done.Plot_computed);

    // The file's settings are the current ones now; the context is set.
    TConcSettingsRec32 buffer;
    // Reading the file also made its settings the current ones, so the current record now carries
    // version 3.
    GetConcSaveRec(buffer);
    EXPECT_EQ(buffer.saved_concrec_version_number, 3);
    EXPECT_EQ(KwickerReadingContext.saved_concrec_version_number, 3);
    EXPECT_TRUE(KwickerReadingContext.known_whether_SWs_contain_tags);
    EXPECT_FALSE(Global_Busy_Dont_Show_Data);
}

TEST_F(KwickerFile, OldSavedTagsFormAndSettingsWithoutSearchWordsRead) {
    auto h = Computed();
    const Bytes file = Saved(*h, "first.cnc");
    const size_t tags = SavedTagsAt(file);
    ASSERT_NE(tags, std::string::npos);

    // The count first, no marker or version; a 12-byte fixed part.
    Bytes old(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(tags));
    const Bytes count{1, 0, 0, 0};
    old.insert(old.end(), count.begin(), count.end());
    const auto fixed = file.begin() + static_cast<std::ptrdiff_t>(tags + 12);
    old.insert(old.end(), fixed, fixed + 12);
    old.insert(old.end(), fixed + 84, file.end());
    auto loaded = Loaded(old);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->fArrayOfSavedTags.size(), 1u);
    EXPECT_EQ(loaded->fArrayOfSavedTags[0].stored.tag, u"<b>");
    // The old form reads as tag-file version 0, and the display flag, which lies beyond those 12
    // bytes, reads false.
    EXPECT_EQ(loaded->fTagFileTagsVersion, 0);
    EXPECT_FALSE(loaded->fArrayOfSavedTags[0].stored.added.isTagForTagStringOnlyDisplay);
    EXPECT_EQ(loaded->fDadezidanceList->Count(), 3);

    // Settings version 0: no search-word block; the word from the settings.
    TMemoryStream words;
    ASSERT_TRUE(h->fSWs->SaveToStream(words));
    // The search-word block is cut out, using the length that SaveToStream gives for the same
    // words.
    const size_t sw_at = tags + 12 + 84 + kTagTail;
    Bytes v0(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(sw_at));
    v0.insert(v0.end(), file.begin() + static_cast<std::ptrdiff_t>(sw_at + static_cast<size_t>(words.Size())),
              file.end());
    v0[kVersionByte] = 0;
    const std::u16string word = u"cat";
    // A version-0 reader takes the search word from the settings, so 160 bytes at the start of the
    // body are cleared and "cat" is written there as 6 bytes of UTF-16.
    std::memset(v0.data() + kBody, 0, 160);
    std::memcpy(v0.data() + kBody, word.data(), word.size() * 2);
    loaded = Loaded(v0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->SearchWordCount(), 1);
    EXPECT_EQ(loaded->SearchWord(0), u"cat");
    // With no stored search-word block, the reader does not know whether the words hold tags, and
    // it records one false entry for the one word.
    EXPECT_FALSE(KwickerReadingContext.known_whether_SWs_contain_tags);
    EXPECT_EQ(KwickerReadingContext.sw_contains_tag, std::vector<bool>{false});
    EXPECT_EQ(loaded->fDadezidanceList->Count(), 3);
}

TEST_F(KwickerFile, ACutFileReadsFalse) {
    auto h = Computed();
    const Bytes file = Saved(*h, "first.cnc");
    // The cuts include the empty file, both sides of offset 56 and 57, the byte before the body,
    // points inside the body and the tag block, and the file one byte short. Every 97th offset
    // from the body on is added to these.
    std::vector<size_t> cuts{0, 56, 57, 524, kBody + 100, kBody + 2580, SavedTagsAt(file) + 20, file.size() - 1};
    for (size_t at = kBody; at < file.size(); at += 97) cuts.push_back(at);
    for (size_t at : cuts) {
        // Every cut is strictly shorter than the file, so each case really truncates it.
        ASSERT_LT(at, file.size());
        EXPECT_FALSE(Loaded(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at)))) << at;
    }
}

TEST_F(KwickerFile, HostileCountsReadFalse) {
    auto h = Computed();
    const Bytes file = Saved(*h, "first.cnc");
    const size_t tags = SavedTagsAt(file);
    ASSERT_NE(tags, std::string::npos);
    const size_t sw_at = tags + 12 + 84 + kTagTail;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // The cases write, at the tag count, a huge and a negative value, and at the marker, a count
    // that the old form would read. At the search-word count, they write a huge and a negative
    // value.
    const Case cases[] = {
        {"tag count", tags + 4, 0x7FFFFFF0},
        {"negative tag count", tags + 4, -1},
        {"old-form tag count", tags, 0x10000000},
        {"search-word count", sw_at, 0x7FFFFFFF},
        {"negative search-word count", sw_at, -2},
    };
    for (const Case& c : cases) {
        Bytes bad = file;
        PutInt32(bad, c.at, c.value);
        EXPECT_FALSE(Loaded(bad)) << c.what;
    }
    // A flagged derived list, which this holder cannot read, is refused.
    Bytes flagged = file;
    // Setting this byte to 1 marks a derived list, and this holder refuses files that carry one.
    flagged[kBody + 1726] = 1;
    EXPECT_FALSE(Loaded(flagged));
}

TEST_F(KwickerFile, EveryDerivedListComputedReadsBackByteForByte) {
    // Blocks 9 to 13 in their order, after the lines, whatever lists were
    // computed.
    auto h = Computed();
    h->ComputeCollocates();
    h->ComputeClusters(false);
    h->ComputePatterns();
    h->ComputePlot(false);
    // All five computed flags are set, so the save writes every derived block. These are blocks 9
    // to 13, after the lines.
    h->work_done.Clusters_computed = h->work_done.Patterns_computed = h->work_done.Plot_computed = true;
    h->work_done.Collocates_computed = h->work_done.Timeline_computed = true;
    const Bytes file = Saved(*h, "all.cnc");
    auto back = Loaded(file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->work_done.Clusters_computed && back->work_done.Patterns_computed &&
                back->work_done.Plot_computed && back->work_done.Collocates_computed &&
                back->work_done.Timeline_computed);
    EXPECT_EQ(back->fConcPlotList->Count(), h->fConcPlotList->Count());
    // Saving the reloaded holder must give the same bytes again, derived blocks included.
    EXPECT_EQ(Saved(*back, "again.cnc"), file);
    // A file cut inside the derived blocks reads false.
    EXPECT_EQ(Loaded(Bytes(file.begin(), file.end() - 3)), nullptr);
}

TEST_F(KwickerFile, EachStoredBlockVersionReadsBackAsSavedOrIsRefused) {
    auto h = Computed();
    const Bytes file = Saved(*h, "first.cnc");
    // The helper builds one file for each stored block version. ReadAndSaved gives nullopt when
    // the reader refuses a file, and the saved bytes otherwise.
    testing_support::ExpectEachBlockVersionReadsBackAsSaved(file, [&](const Bytes& b) { return ReadAndSaved(b); });
}

TEST_F(KwickerFile, FilesOfALaterBlockVersionReadBackAsSaved) {
    // Two files read under a later block version, and a save of one of them
    // that stored the current layout under that version.
    for (const char* name : {"kwicker_saved_does_not_reopen_min.cnc", "kwicker_saved_does_not_reopen_found.cnc",
                             "kwicker_saved_does_not_reopen_saved_form.cnc"}) {
        SCOPED_TRACE(name);
        const Bytes file = testing_support::RoundTripFixtureBytes(name);
        ASSERT_FALSE(file.empty());
        // The test reads the int32 at offset 57 as the block version: above 18 in each fixture,
        // and 18 in any file saved from one.
        ASSERT_GT(testing_support::Int32At(file, 57), 18);
        const std::optional<Bytes> saved =
            testing_support::ExpectReadBackAsSaved(file, [&](const Bytes& b) { return ReadAndSaved(b); });
        // Only the saved-form fixture must be accepted. The other two may be refused, and they are
        // checked only if they are read.
        if (std::string(name).find("saved_form") != std::string::npos) {
            ASSERT_TRUE(saved.has_value());
        }
        if (saved) {
            EXPECT_EQ(testing_support::Int32At(*saved, 57), 18);
        }
    }
}

TEST_F(KwickerFile, SearchWordWithATabReopensWithIt) {
    const Bytes file = testing_support::RoundTripFixtureBytes("kwicker_search_word_tab_min.cnc");
    // The fixture's exact size is checked first, so a changed fixture file fails here and not
    // later in the test.
    ASSERT_EQ(file.size(), 4409u);
    auto loaded = Loaded(file);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->SearchWordCount(), 1);
    const std::u16string word = loaded->SearchWord(0);
    EXPECT_NE(word.find(u'\t'), std::u16string::npos);
    const std::optional<Bytes> saved =
        testing_support::ExpectReadBackAsSaved(file, [&](const Bytes& b) { return ReadAndSaved(b); });
    ASSERT_TRUE(saved.has_value());
    // The saved copy, reloaded, still holds the tab, so the tab survives both a read and a write.
    auto again = Loaded(*saved);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->SearchWordCount(), 1);
    EXPECT_EQ(again->SearchWord(0), word);
}

}  // namespace
}  // namespace cv
