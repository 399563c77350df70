/*
 * Tests the list of text file names that a dadezidance keeps. Each entry is built from a
 * chosen-text record, and these tests check that it can be turned back into one. An order table
 * maps each original text number to its row after a sort, and any index that names no row is
 * ignored. Existence checks go through a replaceable file probe, and a missing folder is probed
 * only once. The list also gets search-and-replace in names and byte-identical stream round trips
 * for each stored entry version, and damaged streams are refused with no half-read entry kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dadezidance/KwickerFilenamesU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "tests/runtime/record_bytes.h"

using namespace cv;
using Bytes = std::vector<uint8_t>;
using kwtest::Load;
using kwtest::Saved;

namespace {

using TListPtr = TCVListPtr<TKwickerFilenamelist>;

// Both read side effects are switched off, so a plain load neither probes the disk nor fires
// OnNewChoiceOfTextFiles; the side-effects test turns them back on to see the difference.
TListPtr NewList() {
    auto list = CreateList<TKwickerFilenamelist>(nullptr, 0, true, static_cast<uint16_t>(GetACP()),
                                                 GetSystemDefaultLCID());
    list->ReadSideEffects = {false, false};
    return list;
}

// Adds the text folder/name as chosen text number `number`.
int32_t AddText(TKwickerFilenamelist& list, int32_t number, const std::u16string& folder, const std::u16string& name,
                int64_t size = 100) {
    // The date is 40000.5 plus the number, so text 4 gets 40004.5, and the test reads that value
    // back to tell which text an entry came from.
    TChosenFileDetailsFullRec text;
    text.Path = folder;
    text.basics.ShortFileName = name;
    text.basics.Size = size;
    text.basics.TextualDateAndTime = 40000.5 + number;
    text.basics.version = 7;
    return list.Add(TKwickerFilenameEntry::Create(list, number, text));
}

// The full name joins the folder and name with a slash, the word count starts at -1 until it is
// known, and the chosen number, size, version and date are carried into the extra data.
TEST(KwickerFilenames, EntryFromAChosenText) {
    auto list = NewList();
    AddText(*list, 4, u"/corpus/texts", u"a.txt", 1234);
    const TKwickerFilenameEntryRecPlus d = list->GetFileData(0);
    EXPECT_EQ(d.base.full_filename, u"/corpus/texts/a.txt");
    EXPECT_EQ(d.base.filestatus, fs_exists);
    EXPECT_EQ(d.base.words_in_source_file, -1);
    EXPECT_EQ(d.other_data.zero_based_filename_num, 4);
    EXPECT_EQ(d.other_data.file_size, 1234);
    EXPECT_EQ(d.other_data.version, 7);
    EXPECT_DOUBLE_EQ(d.other_data.TextualDateAndTime, 40004.5);

    // DataAsChosenFileRec hands back a folder ending in a slash and a fresh, empty jump_to list,
    // which the caller must free; the unique_ptr here does that.
    TChosenFileDetailsFullRec back;
    list->Entry(0)->DataAsChosenFileRec(back);
    std::unique_ptr<TCVLongintList> jump_to(back.basics.jump_to);
    EXPECT_EQ(back.Path, u"/corpus/texts/");
    EXPECT_EQ(back.basics.ShortFileName, u"a.txt");
    EXPECT_EQ(back.basics.Size, 1234);
    EXPECT_EQ(back.basics.FolderData, -1);
    EXPECT_EQ(back.basics.Wanted, cf_wanted);
    ASSERT_NE(jump_to, nullptr);
    EXPECT_EQ(jump_to->Count(), 0);
}

// Texts made in the order C, A, B (original numbers 0, 1, 2) and sorted by
// name: each original number still finds its text.
TEST(KwickerFilenames, OrderedIndexAfterASort) {
    auto list = NewList();
    AddText(*list, 0, u"/t", u"C.txt");
    AddText(*list, 1, u"/t", u"a.txt");
    AddText(*list, 2, u"/t", u"B.txt");
    // The sort puts a, B, C in that order although "B" sorts before "a" by code point, so names
    // are compared without regard to case.
    list->DoASort(-1, 0, list->Count() - 1, false);
    ASSERT_EQ(list->GetFilename(0), u"/t/a.txt");
    ASSERT_EQ(list->GetFilename(1), u"/t/B.txt");
    ASSERT_EQ(list->GetFilename(2), u"/t/C.txt");
    // Each row's original number is in the new row order: row 0 holds text 1 (a.txt), row 1 holds
    // text 2 and row 2 holds text 0.
    EXPECT_EQ(list->OriginalFilenumbers(), (std::vector<int32_t>{1, 2, 0}));

    const struct {
        int32_t n;
        int32_t row;
        std::u16string name;
    } cases[] = {
        {0, 2, u"/t/C.txt"}, {1, 0, u"/t/a.txt"}, {2, 1, u"/t/B.txt"},
        {3, 3, u""},     // at the table's length: unchanged, no such row
        {1000, 1000, u""},
        {-1, -1, u""},   // not in the table
        {-7, -1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(list->OrderedIndex(c.n), c.row);
        EXPECT_EQ(list->GetFilename(c.n, true), c.name);
    }
    // The lookup also ignores case: "/T/b.TXT" finds B.txt, which is now at row 1.
    EXPECT_EQ(list->IndexOfAFilename(u"/T/b.TXT"), 1);
    EXPECT_EQ(list->IndexOfAFilename(u"/t/none.txt"), -1);
}

// An index that names no row (-1 from the order table, any negative index,
// one at or beyond the count) is "no text" for every getter and setter.
TEST(KwickerFilenames, IndexesNamingNoTextAreIgnored) {
    // The two entries carry numbers 5 and 0, so the rebuilt table has no row for number 1, and
    // reading through the table with 1 yields -1.
    auto list = NewList();
    AddText(*list, 5, u"/t", u"a.txt");  // a table element beyond the table
    AddText(*list, 0, u"/t", u"b.txt");
    list->EnsureOrderTableAllocated();
    ASSERT_EQ(list->OrderedIndex(1), -1);
    // With through set, each index is first mapped through the order table; without it, the index
    // is used as a row directly, where 2 and 1001 both lie at or past the count of 2.
    for (const bool through : {true, false}) {
        for (const int32_t i : {-1, -2, 2, 1 + (through ? 0 : 1000)}) {
            SCOPED_TRACE(i);
            if (!through && i == 1) continue;
            const int32_t wanted = through ? i : i;
            EXPECT_EQ(list->GetFilename(wanted, through), u"");
            const TKwickerFilenameEntryRecPlus d = list->GetFileData(wanted, through);
            EXPECT_EQ(d.base.full_filename, u"");
            EXPECT_EQ(d.other_data.file_size, 0);
            TCVFilestatus status = fs_unknown;
            EXPECT_FALSE(list->GetEntryFileStatus(wanted, status, through));
            EXPECT_FALSE(list->GetEntryStillInDadezidance(wanted, through));
            list->SetEntryFileStatus(wanted, fs_moved, through);
            list->SetEntryStillInDadezidance(wanted, true, through);
            list->SetEntryHits(wanted, 9, through);
            list->SetWordsInSourceFile(wanted, 9, through);
        }
    }
    // Neither -1 nor 2 names a row of this two-row list, so nothing changes; the loop below checks
    // that no setter touched a row.
    list->SetOriginalFilenumber(-1);
    list->SetOriginalFilenumber(2);
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(list->GetFileData(r).base.filestatus, fs_exists);
        EXPECT_EQ(list->GetFileData(r).other_data.hits_this_file, 0);
        EXPECT_FALSE(list->GetEntryStillInDadezidance(r));
    }
}

// Numbers 1 and -3 each occur twice, and the table keeps the first row of each: 1 maps to row 0
// and -3 to row 3. Number 2 occurs nowhere.
TEST(KwickerFilenames, OrderTableKeepsTheFirstOccurrence) {
    auto list = NewList();
    AddText(*list, 1, u"/t", u"a.txt");
    AddText(*list, 0, u"/t", u"b.txt");
    AddText(*list, 1, u"/t", u"c.txt");
    AddText(*list, -3, u"/t", u"d.txt");
    AddText(*list, -3, u"/t", u"e.txt");
    list->EnsureOrderTableAllocated();
    EXPECT_EQ(list->OrderedIndex(1), 0);
    EXPECT_EQ(list->OrderedIndex(0), 1);
    EXPECT_EQ(list->OrderedIndex(2), -1);
    EXPECT_EQ(list->OrderedIndex(-3), 3);
    // After this call, a rebuilt table maps number 2 to row 2; until that rebuild, the old table
    // still answers -1.
    list->SetOriginalFilenumber(2);  // the table changes only when rebuilt
    EXPECT_EQ(list->OrderedIndex(2), -1);
    list->EnsureOrderTableAllocated();
    EXPECT_EQ(list->OrderedIndex(2), 2);
}

// These are the paths the probe was asked about, in call order, with folders and files kept apart
// so a test can count each kind.
struct ProbeCalls {
    std::vector<std::u16string> folders, files;
};

// The lambdas hold a reference to calls, so calls must outlive every use of the probe. The present
// lists are copied in, and the probe answers true only for paths listed there.
TFileProbe CountingProbe(ProbeCalls& calls, std::vector<std::u16string> present_folders,
                         std::vector<std::u16string> present_files) {
    return {[&calls, present_folders](std::u16string_view f) {
                calls.folders.emplace_back(f);
                return std::find(present_folders.begin(), present_folders.end(), f) != present_folders.end();
            },
            [&calls, present_files](std::u16string_view f) {
                calls.files.emplace_back(f);
                return std::find(present_files.begin(), present_files.end(), f) != present_files.end();
            }};
}

// The folder /gone is absent and is asked about once, although two texts lie in it, and its files
// are never probed. d.txt sits in a present folder but is not there, so it too becomes fs_moved.
TEST(KwickerFilenames, FilesStillExistingTestsAMissingFolderOnce) {
    auto list = NewList();
    AddText(*list, 0, u"/gone", u"a.txt");
    AddText(*list, 1, u"/here", u"b.txt");
    AddText(*list, 2, u"/gone", u"c.txt");
    AddText(*list, 3, u"/here", u"d.txt");
    ProbeCalls calls;
    list->FileProbe = CountingProbe(calls, {u"/here"}, {u"/here/b.txt"});
    EXPECT_EQ(list->CountFilesStillExisting(), 1);
    EXPECT_EQ(std::count(calls.folders.begin(), calls.folders.end(), u"/gone"), 1);
    EXPECT_TRUE(std::find(calls.files.begin(), calls.files.end(), u"/gone/c.txt") == calls.files.end());
    const TCVFilestatus wanted[] = {fs_moved, fs_exists, fs_moved, fs_moved};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list->GetFileData(i).base.filestatus, wanted[i]) << i;
    // One file is still found, and that is enough for the still-in-place flag to become
    // verdadeiro.
    EXPECT_EQ(list->fTextFilesStillInPlace, verdadeiro);

    calls = {};
    // With no folders present, each of the two distinct folders is probed once, no file is probed,
    // and the flag turns falso.
    list->FileProbe = CountingProbe(calls, {}, {});
    EXPECT_FALSE(list->FilesStillExisting());
    EXPECT_EQ(list->fTextFilesStillInPlace, falso);
    EXPECT_EQ(calls.folders.size(), 2u);
    EXPECT_TRUE(calls.files.empty());
}

TEST(KwickerFilenames, FilenameSearchAndReplace) {
    auto list = NewList();
    AddText(*list, 0, u"/data/old", u"report.txt");
    AddText(*list, 1, u"/data/other", u"OLD notes.txt");
    // Only a file name holds "old" twice-over: in folders, only the first text.
    EXPECT_EQ(list->DoAFilenameSearchAndReplace(u"Old", u"new", true), 1);
    EXPECT_EQ(list->GetFilename(0), u"/data/new/report.txt");
    EXPECT_EQ(list->GetFilename(1), u"/data/other/OLD notes.txt");
    EXPECT_EQ(list->DoAFilenameSearchAndReplace(u"notes", u"x", true), 0);
    // With the default argument, the file name is searched too, and "OLD" becomes "new".
    EXPECT_EQ(list->DoAFilenameSearchAndReplace(u"old", u"new"), 1);
    EXPECT_EQ(list->GetFilename(1), u"/data/other/new notes.txt");
    // An empty search string changes no entry.
    EXPECT_EQ(list->DoAFilenameSearchAndReplace(u"", u"x", false), 0);
}

// The three texts differ in hits, word count and status, one per row, so the round trip below
// compares fields that are not all defaults.
TListPtr ThreeTexts() {
    auto list = NewList();
    AddText(*list, 0, u"/t", u"c.txt", 300);
    AddText(*list, 1, u"/t", u"a.txt", 100);
    AddText(*list, 2, u"/u", u"b.txt", 200);
    list->SetEntryHits(1, 17);
    list->SetWordsInSourceFile(2, 55);
    list->SetEntryFileStatus(0, fs_moved);
    return list;
}

TEST(KwickerFilenames, StreamRoundTripIsByteIdentical) {
    auto list = ThreeTexts();
    const Bytes first = Saved(*list);
    // A save stores the lowest version the list can be written in.
    EXPECT_EQ(list->VersionNumber(), kKwickerFilenameListMinVersion);

    auto again = NewList();
    ASSERT_TRUE(Load(*again, first)) << UTF8Encode(again->LastStreamError);
    ASSERT_EQ(again->Count(), 3);
    // The original numbers count as known after the load, as they do whenever some entry's number
    // is above 0 (here 1 and 2).
    EXPECT_TRUE(again->OriginalFilenumbersKnown);
    for (int32_t i = 0; i < 3; ++i) {
        const TKwickerFilenameEntryRecPlus a = list->GetFileData(i);
        const TKwickerFilenameEntryRecPlus b = again->GetFileData(i);
        EXPECT_EQ(a.base.full_filename, b.base.full_filename);
        EXPECT_EQ(a.base.filestatus, b.base.filestatus);
        EXPECT_EQ(a.base.words_in_source_file, b.base.words_in_source_file);
        EXPECT_EQ(std::memcmp(&a.other_data, &b.other_data, sizeof a.other_data), 0);
    }
    EXPECT_EQ(Saved(*again), first);
}

// One entry as each stored version holds it: below 11 a short string, below
// 12 no additional record.
TEST(KwickerFilenames, EntryStreamOfEachVersion) {
    // The head is the same for every version: four bytes of file status (2, fs_moved) and four
    // bytes of word count (42).
    const auto head = [](Bytes& b) {
        const uint8_t h[] = {2, 0, 0, 0, 42, 0, 0, 0};  // fs_moved, 42 words
        b.insert(b.end(), h, h + 8);
    };
    Bytes v10;
    head(v10);
    // Below version 11, the name is a short string: one length byte (7) and then seven single-byte
    // characters.
    v10.push_back(7);
    for (char c : std::string("/t/a.tx")) v10.push_back(static_cast<uint8_t>(c));
    Bytes v11;
    head(v11);
    const std::u16string name = u"/t/\u00e9.txt";
    // From version 11 on, the name is an int32 count of UTF-16 units followed by the units; é
    // takes one unit, so the count is 8.
    const int32_t n = static_cast<int32_t>(name.size());
    v11.insert(v11.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    v11.insert(v11.end(), reinterpret_cast<const uint8_t*>(name.data()),
               reinterpret_cast<const uint8_t*>(name.data() + name.size()));
    Bytes v12 = v11;
    TKwickerFilenameEntryAdditionalRec extra;
    extra.zero_based_filename_num = 3;
    extra.hits_this_file = 9;
    // Version 12 adds a 112-byte extra record after the name, which carries the original number 3
    // and 9 hits.
    v12.insert(v12.end(), reinterpret_cast<const uint8_t*>(&extra), reinterpret_cast<const uint8_t*>(&extra) + 112);

    const struct {
        int32_t version;
        const Bytes* bytes;
        std::u16string name;
        int32_t number;
    } cases[] = {{10, &v10, u"/t/a.tx", 0}, {11, &v11, name, 0}, {12, &v12, name, 3}, {22, &v12, name, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto list = NewList();
        list->SetVersionNumber(c.version);
        std::unique_ptr<TKwickerFilenameEntry> e(
            static_cast<TKwickerFilenameEntry*>(EntriesClassOf<TKwickerFilenameEntry>(list.get(), true)));
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes->data(), static_cast<int64_t>(c.bytes->size()));
        stream.SetPosition(0);
        ASSERT_TRUE(e->ReadFromStream(stream, true));
        // Every byte is consumed, so the reader takes exactly the layout its version names.
        EXPECT_EQ(stream.BytesLeft(), 0);
        EXPECT_EQ(e->fData.base.full_filename, c.name);
        EXPECT_EQ(e->fData.base.filestatus, fs_moved);
        EXPECT_EQ(e->fData.base.words_in_source_file, 42);
        EXPECT_EQ(e->fData.other_data.zero_based_filename_num, c.number);
        // The list learns that original numbers are known only when an entry read a number above
        // 0.
        EXPECT_EQ(list->OriginalFilenumbersKnown, c.number > 0);
        // Short by one byte: false, nothing kept.
        TMemoryStream shorter;
        shorter.WriteBuffer(c.bytes->data(), static_cast<int64_t>(c.bytes->size() - 1));
        shorter.SetPosition(0);
        // A stream one byte short makes the read fail, and the entry is left with an empty name
        // rather than a partial one.
        EXPECT_FALSE(e->ReadFromStream(shorter, true));
        EXPECT_EQ(e->fData.base.full_filename, u"");
    }
}

TEST(KwickerFilenames, DamagedStreamsFailWithoutHarm) {
    auto list = ThreeTexts();
    const Bytes good = Saved(*list);
    // Each prefix cut at a multiple of 7 bytes must fail to load. Any entries the list kept still
    // have a name, so no entry is half read.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        auto bad = NewList();
        EXPECT_FALSE(Load(*bad, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
        EXPECT_LE(bad->Count(), 3);
        for (int32_t i = 0; i < bad->Count(); ++i) EXPECT_FALSE(bad->GetFilename(i).empty());
    }
    // A name count far beyond the bytes left. The stored name may carry a
    // folder placeholder before "/t/c.txt": its count is the int32 that
    // counts the characters up to the end of the name.
    const std::u16string name = u"/t/c.txt";
    Bytes needle(reinterpret_cast<const uint8_t*>(name.data()),
                 reinterpret_cast<const uint8_t*>(name.data() + name.size()));
    const auto at = std::search(good.begin(), good.end(), needle.begin(), needle.end());
    ASSERT_NE(at, good.end());
    std::ptrdiff_t count_at = -1;
    // Scanning back over k possible placeholder characters, the count sits 4 + 2k bytes before the
    // name and equals k + 8. With no placeholder it is the four bytes just before the name, and
    // they hold 8.
    for (int32_t k = 0; k < 40 && count_at < 0; ++k) {
        const std::ptrdiff_t p = (at - good.begin()) - 4 - 2 * k;
        int32_t v;
        std::memcpy(&v, good.data() + p, 4);
        if (v == k + static_cast<int32_t>(name.size())) count_at = p;
    }
    ASSERT_GE(count_at, 0);
    Bytes huge = good;
    const int32_t big = 0x7FFFFFF0;
    // The name count is far larger than the bytes left, so the load must fail and keep no entry at
    // all.
    std::memcpy(huge.data() + count_at, &big, 4);
    auto bad = NewList();
    EXPECT_FALSE(Load(*bad, huge));
    EXPECT_EQ(bad->Count(), 0);
}

TEST(KwickerFilenames, ReadingSideEffectsCanBeSwitchedOff) {
    auto list = ThreeTexts();
    const Bytes bytes = Saved(*list);
    int notices = 0;
    OnNewChoiceOfTextFiles = [&notices] { ++notices; };
    ProbeCalls calls;
    auto quiet = NewList();
    // The quiet list keeps its defaults, so the load fires no notice, probes nothing and keeps
    // each status as stored.
    quiet->FileProbe = CountingProbe(calls, {}, {});
    ASSERT_TRUE(Load(*quiet, bytes));
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(calls.folders.empty());
    EXPECT_EQ(quiet->GetFileData(1).base.filestatus, list->GetFileData(1).base.filestatus);

    auto checking = NewList();
    // With the side effects back on, the load fires one notice and probes each entry's folder in
    // row order: /t for c.txt and a.txt, then /u.
    checking->ReadSideEffects = {};
    checking->FileProbe = CountingProbe(calls, {u"/t"}, {u"/t/a.txt"});
    ASSERT_TRUE(Load(*checking, bytes));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(calls.folders, (std::vector<std::u16string>{u"/t", u"/t", u"/u"}));
    EXPECT_EQ(checking->GetFileData(1).base.filestatus, fs_exists);
    // Only a.txt is reported present. c.txt, whose folder exists, becomes fs_moved, and one file
    // found is enough for the still-in-place flag to be verdadeiro.
    EXPECT_EQ(checking->GetFileData(0).base.filestatus, fs_moved);
    EXPECT_EQ(checking->fTextFilesStillInPlace, verdadeiro);
    // The global handler is cleared so that later tests do not count notices into a variable that
    // no longer exists.
    OnNewChoiceOfTextFiles = nullptr;
}

TEST(KwickerFilenames, MergeRecordsFindTheirNumber) {
    TConcEntryMergeRecList records;
    records.Add({3, u"/t/a.txt", u"cat"});
    records.Add({7, u"/t/b.txt", u"dog"});
    records.Add({3, u"/t/c.txt", u"cow"});
    // IndexOfN returns the first record with that number, so the duplicate 3 gives 0; a number
    // that is absent, or a search after Clear, gives -1.
    EXPECT_EQ(records.IndexOfN(3), 0);
    EXPECT_EQ(records.IndexOfN(7), 1);
    EXPECT_EQ(records.IndexOfN(4), -1);
    records.Clear();
    EXPECT_EQ(records.IndexOfN(3), -1);
}

}  // namespace
