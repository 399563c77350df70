// Marking source texts from dadezidance lines: tags at the hits, joined
// search words, later hits moved, and every refused text left byte-identical.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/modify_source_texts_basics.h"
#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace kwtest;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// One text encoding the tests run under: the name labels each failure through SCOPED_TRACE, the
// code page drives Encode, the kind goes into the file-list entry, and the mark bytes are written
// before the text when Encode is asked for them.
struct TKind {
    const char* name;
    UINT code_page;
    TFileContentsSet kind;
    Bytes mark;
};

// The CP1252 kind has no mark bytes, so its encoded size is its character count; it is also the
// only kind for which NewList builds a non-Unicode list.
const TKind kCP1252{"CP1252", 1252, TFileContentsSet{fc_8_bit}, {}};
const TKind kUTF8{"UTF-8", CP_UTF8, TFileContentsSet{fc_UTF8}, {0xEF, 0xBB, 0xBF}};
const TKind kUTF16{"UTF-16", CP_UTF16LE, TFileContentsSet{fc_16_bit}, {0xFF, 0xFE}};
// Tests that loop over these run the same checks once per encoding, so byte offsets and tag sizes
// differ between passes.
const TKind kKinds[] = {kCP1252, kUTF8, kUTF16};

// Tags are measured with with_mark false because they go into the middle of a text; whole texts
// and prefixes keep the mark, so positions taken from a prefix count the mark bytes too.
Bytes Encode(const std::u16string& text, const TKind& k, bool with_mark = true) {
    return testing_support::EncodedBytes(text, k.code_page, with_mark ? k.mark : Bytes{});
}

// Answers the list's questions about its source texts, search words and settings; sw_number on a
// line indexes into words, so 0 is "cat" and 1 is the two-word "New York".
class THolder : public TDadezidanceHolderLinks {
public:
    THolder() {
        files = CreateList<TKwickerFilenamelist>(nullptr, 0, true, 1252, 0x0409);
        files->ReadSideEffects = {false, false};
    }
    TCVListPtr<TKwickerFilenamelist> files;
    std::vector<std::u16string> words{u"cat", u"New York"};
    TConcSettingsRec32 settings;

    TKwickerFilenamelist* SourceTexts() override { return files.get(); }
    int32_t SearchWordCount() override { return static_cast<int32_t>(words.size()); }
    // An index outside 0 .. SearchWordCount() - 1 yields an empty word instead of reading past the
    // vector.
    std::u16string SearchWord(int32_t i) override {
        return i >= 0 && i < SearchWordCount() ? words[static_cast<size_t>(i)] : u"";
    }
    TConcSettingsRec32& ConcSettings() override { return settings; }
    TCVWordList* ReferenceWordList() override { return nullptr; }
    bool UsingLemmalist() override { return false; }
    bool AtLeastOneTextFileInPlace() override { return true; }
};

// Each test gets its own temporary folder; the marking module is set up after the folder exists
// and finished before the folder is torn down, the reverse order of SetUp.
class Marking : public testing_support::TempFolderTest {
protected:
    Marking() : TempFolderTest("cv_marking_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        modify_source_texts_basics_initialization();
    }
    void TearDown() override {
        modify_source_texts_basics_finalization();
        TempFolderTest::TearDown();
    }

    // A text of the dadezidance written to disk; its 1-based number.
    int32_t AddText(const std::string& name, const std::u16string& text, const TKind& k) {
        // The file is written with its encoding's mark bytes, matching the byte positions AddLine
        // computes.
        WriteFileBytes(PathOf(name), Encode(text, k));
        return AddTextEntry(name, k.kind);
    }
    // Registers a text without writing it, so callers can put arbitrary bytes on disk; the number
    // returned is the count before the add plus one, e.g. 1 for the first entry.
    int32_t AddTextEntry(const std::string& name, TFileContentsSet kind) {
        TChosenFileDetailsFullRec rec;
        rec.Path = FromPath(dir_) + u"/";
        rec.basics.ShortFileName = UTF8ToString(name);
        rec.basics.KindOfFile = kind;
        const int32_t n = holder.files->Count();
        holder.files->Add(TKwickerFilenameEntry::Create(*holder.files, n, rec));
        return n + 1;
    }
    // A fresh list drops the lines of any earlier loop pass; both constructors here take the same
    // two numeric settings.
    void NewList(bool unicode) { list = CreateList<TDadezidanceList>(&holder, nullptr, 1, unicode, 1252, 0x0409); }

    // A line of text number `number` whose hit is the occurrence `nth` of
    // `hit` in its text, with the line's text as the text itself.
    TDadezidanceEntry* AddLine(int32_t number, const std::u16string& text, const TKind& k, const std::u16string& hit,
                               int nth, const std::u16string& category, int32_t sw = 0) {
        // The hit must occur at least nth times in the text; a missing occurrence leaves npos and
        // a meaningless position.
        size_t at = text.find(hit);
        for (int i = 1; i < nth; ++i) at = text.find(hit, at + 1);
        std::u16string line_text = text;
        // Control characters such as CR and LF become blanks one for one, so the line keeps the
        // text's length and the character index of the hit stays valid as the line's midpoint.
        for (char16_t& c : line_text)
            if (c < 32) c = u' ';
        TDadezidanceEntry* e = MakeLine(*list, line_text, static_cast<int16_t>(at));
        TKwickerEntryRecHeld& b = e->fData.base;
        b.filename_num_original = number;
        // The byte position counts the mark: in UTF-16, "a " before a hit gives 2 mark bytes plus
        // 4 = 6.
        b.byte_position = static_cast<uint32_t>(Encode(text.substr(0, at), k).size());
        // The hit length is in UTF-16 code units of the text, not bytes.
        b.hit_characters = static_cast<int32_t>(hit.size());
        b.byte_size_of_file = static_cast<int64_t>(Encode(text, k).size());
        b.sw_number = sw;
        const int32_t row = list->Add(e);
        // The category goes into column 2 of the row and becomes the tag name, as in <ut_noun/>; a
        // line with an empty category gets no tag and its text stays unchanged.
        if (!category.empty()) e->SetAWordAsString(row, 2, category, list->OperatingInUnicode());
        return e;
    }

    THolder holder;
    TCVListPtr<TDadezidanceList> list;
};

// Two hits in one text: the tag before the first moves the second by the
// bytes inserted, in the text's own encoding; a second run marks again.
TEST_F(Marking, TagsAtTwoHitsMoveTheLaterOne) {
    for (const TKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        holder.files->Clear();
        NewList(k.code_page != 1252);
        // The "é" makes offsets depend on the encoding: one byte in CP1252, two in UTF-8 and
        // UTF-16, and the CRLF pairs must survive marking byte for byte.
        const std::u16string text = u"Caf\u00e9 cat sat.\r\nA cat ran.\r\n";
        const std::u16string other = u"no cat\n";
        const int32_t a = AddText(std::string("a_") + k.name + ".txt", text, k);
        const int32_t b = AddText(std::string("b_") + k.name + ".txt", other, k);
        TDadezidanceEntry* first = AddLine(a, text, k, u"cat", 1, u"n\u00e9");
        TDadezidanceEntry* second = AddLine(a, text, k, u"cat", 2, u"verb");
        // This text has no tagged line, so it must come through without a ".original" copy or any
        // change.
        TDadezidanceEntry* elsewhere = AddLine(b, other, k, u"cat", 1, u"");
        const uint32_t first_at = first->fData.base.byte_position;
        const uint32_t second_at = second->fData.base.byte_position;
        const int64_t size = first->fData.base.byte_size_of_file;

        // Mode 1 inserts category tags; the answer is the number of tags written, two here.
        EXPECT_EQ(list->ModifySourceTexts(1, u"", u"", false), 2);
        // "<ut_né/>" has 8 characters: 8 bytes in CP1252, 9 in UTF-8 and 16 in UTF-16.
        const int64_t tag1 = static_cast<int64_t>(Encode(u"<ut_n\u00e9/>", k, false).size());
        const int64_t tag2 = static_cast<int64_t>(Encode(u"<ut_verb/>", k, false).size());
        const std::u16string marked = u"Caf\u00e9 <ut_n\u00e9/>cat sat.\r\nA <ut_verb/>cat ran.\r\n";
        EXPECT_EQ(ReadFileBytes(PathOf(std::string("a_") + k.name + ".txt")), Encode(marked, k));
        EXPECT_EQ(ReadFileBytes(PathOf(std::string("a_") + k.name + ".txt.original")), Encode(text, k));
        // After marking, a position points at the hit itself, past the tag just put in front of
        // it.
        EXPECT_EQ(first->fData.base.byte_position, first_at + tag1);
        // Both tags lie before the second hit, so its position grows by both sizes.
        EXPECT_EQ(second->fData.base.byte_position, second_at + tag1 + tag2);
        // Every line of the changed text gets the new file size, not only the line whose tag was
        // written.
        EXPECT_EQ(first->fData.base.byte_size_of_file, size + tag1 + tag2);
        EXPECT_EQ(second->fData.base.byte_size_of_file, size + tag1 + tag2);
        EXPECT_EQ(elsewhere->fData.base.byte_size_of_file, static_cast<int64_t>(Encode(other, k).size()));
        EXPECT_FALSE(std::filesystem::exists(PathOf(std::string("b_") + k.name + ".txt.original")));
        EXPECT_TRUE(list->MarkingSkips.empty());

        // The positions found again: the tags go in right before the hits.
        EXPECT_EQ(list->ModifySourceTexts(1, u"", u"x", false), 2);
        const std::u16string twice =
            u"Caf\u00e9 <ut_n\u00e9/><ut_n\u00e9 tid=\"x\"/>cat sat.\r\nA <ut_verb/><ut_verb tid=\"x\"/>cat ran.\r\n";
        EXPECT_EQ(ReadFileBytes(PathOf(std::string("a_") + k.name + ".txt")), Encode(twice, k));
        // The ".original" from the first run is not replaced by the once-marked text.
        EXPECT_EQ(ReadFileBytes(PathOf(std::string("a_") + k.name + ".txt.original")), Encode(text, k));
    }
}

// Lines visited before an earlier hit of their text: the later insertion
// moves nothing before it.
TEST_F(Marking, LaterHitMarkedFirst) {
    NewList(true);
    const std::u16string text = u"a cat and a cat\n";
    const int32_t a = AddText("a.txt", text, kUTF16);
    // The second hit is row 0, so it is marked before the earlier hit in the same text.
    TDadezidanceEntry* second = AddLine(a, text, kUTF16, u"cat", 2, u"two");
    TDadezidanceEntry* first = AddLine(a, text, kUTF16, u"cat", 1, u"one");
    const uint32_t first_at = first->fData.base.byte_position;
    EXPECT_EQ(list->ModifySourceTexts(1, u"", u"", false), 2);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), Encode(u"a <ut_one/>cat and a <ut_two/>cat\n", kUTF16));
    // 18 is "<ut_one/>" in UTF-16, 9 units of 2 bytes; the tag written after it, further on, does
    // not move it.
    EXPECT_EQ(first->fData.base.byte_position, first_at + 18);
    // The expected position includes the mark bytes, the first tag and the hit's own tag.
    EXPECT_EQ(second->fData.base.byte_position, Encode(u"a <ut_one/>cat and a <ut_two/>", kUTF16).size());
}

// A line shows a run of blanks in its hit as one: joining its search word
// joins every blank of the run in the text, and none after its words, also
// for a line whose hit reaches on into the next word.
TEST_F(Marking, JoiningCoversTheBlanksOfTheHitAsTheTextHasThem) {
    // Ten blanks separate the words in the text, while the line shows them as one.
    const std::u16string text = u"Caf\u00e9 in New          York now\n";
    const std::u16string line_text = u"Caf\u00e9 in New York now ";
    const std::u16string joined = u"Caf\u00e9 in New__________York now\n";
    for (const TKind& k : kKinds) {
        // 8 is "New York" as the line shows it; 17 reaches past "York" into the words after it,
        // yet the blank before "now" must stay.
        for (const int32_t hit_characters : {8, 17}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(hit_characters));
            holder.files->Clear();
            // A ".original" left by the previous pass is removed so that each pass starts from an
            // unmarked text.
            std::filesystem::remove(PathOf("t.txt.original"));
            NewList(k.code_page != 1252);
            const int32_t t = AddText("t.txt", text, k);
            // Midpoint 8 is where "New" starts in the line, after the 8 characters of "Café in ".
            TDadezidanceEntry* e = MakeLine(*list, line_text, 8);
            TKwickerEntryRecHeld& b = e->fData.base;
            b.filename_num_original = t;
            b.byte_position = static_cast<uint32_t>(Encode(u"Caf\u00e9 in ", k).size());
            b.hit_characters = hit_characters;
            b.byte_size_of_file = static_cast<int64_t>(Encode(text, k).size());
            // Search word 1 is "New York", the only word here that has a blank inside it to join.
            b.sw_number = 1;
            list->Add(e);
            // With no tag identifier nothing is tagged, so the answer is 0 even though the text
            // changes.
            EXPECT_EQ(list->ModifySourceTexts(2, u"_", u"", false), 0);
            EXPECT_TRUE(list->MarkingSkips.empty());
            EXPECT_EQ(ReadFileBytes(PathOf("t.txt")), Encode(joined, k));
        }
    }
}

TEST_F(Marking, JoiningAMultiWordSearchWord) {
    // The log is written to the temporary folder, where it is read back after all the cases.
    SetSourceTextModificationLogFolder(FromPath(dir_));
    const std::u16string text = u"Caf\u00e9 in New York now\n";
    struct Case {
        const char* what;
        const TKind& kind;
        std::u16string joining, id;
        bool log;
        std::u16string expected;
        int32_t answer;
    };
    // The "é" joiner takes two bytes in UTF-8 where the blank takes one; that case leaves the text
    // unchanged and records one skip, while the empty joiner changes nothing and records no skip.
    const Case cases[] = {
        {"log", kUTF8, u"_", u"city", true, u"Caf\u00e9 in <ut_city1/>New_York now\n", 1},
        {"tag identifier", kUTF16, u"+", u"id", false, u"Caf\u00e9 in <ut_id0/>New+York now\n", 1},
        {"no tag", kCP1252, u"_", u"", false, u"Caf\u00e9 in New_York now\n", 0},
        {"a longer joiner", kUTF8, u"\u00e9", u"", false, text, 0},
        {"no joiner", kUTF8, u"", u"id", true, text, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holder.files->Clear();
        std::filesystem::remove(PathOf("t.txt.original"));
        NewList(c.kind.code_page != 1252);
        const int32_t t = AddText("t.txt", text, c.kind);
        TDadezidanceEntry* line = AddLine(t, text, c.kind, u"New York", 1, u"", 1);
        AddLine(t, text, c.kind, u"now", 1, u"", 0);  // one word: left alone
        const uint32_t at = line->fData.base.byte_position;
        EXPECT_EQ(list->ModifySourceTexts(2, c.joining, c.id, c.log), c.answer);
        EXPECT_EQ(ReadFileBytes(PathOf("t.txt")), Encode(c.expected, c.kind));
        // A ".original" copy appears exactly when the text was changed.
        EXPECT_EQ(std::filesystem::exists(PathOf("t.txt.original")), c.expected != text);
        if (c.answer > 0) {
            // A tag written before the hit moves its position forward.
            EXPECT_GT(line->fData.base.byte_position, at);
        }
        EXPECT_EQ(list->MarkingSkips.size(), c.joining == u"\u00e9" ? 1u : 0u);
    }
    const Bytes log = ReadFileBytes(PathOf("source_text_modifications.log"));
    std::u16string logged;
    // Skips the first two bytes and pairs the rest into little-endian UTF-16 units; the i + 1
    // bound drops an odd trailing byte.
    for (size_t i = 2; i + 1 < log.size(); i += 2) logged.push_back(static_cast<char16_t>(log[i] | log[i + 1] << 8));
    // The log's fields are tab-separated; only the "log" case joins and asks for logging, so these
    // entries come from it.
    EXPECT_NE(logged.find(u"\t<ut_city1/>\tSEARCHWORD\t"), std::u16string::npos);
    EXPECT_NE(logged.find(u"\tNew_York\t_\t\t\r\n"), std::u16string::npos);
}

TEST_F(Marking, ModeZeroAndOtherModesTouchNothing) {
    NewList(true);
    const std::u16string text = u"a cat\n";
    AddLine(AddText("a.txt", text, kUTF8), text, kUTF8, u"cat", 1, u"noun");
    // Mode 0 answers -1 and mode 3 answers 0; neither writes the text or makes a copy.
    EXPECT_EQ(list->ModifySourceTexts(0, u"_", u"x", true), -1);
    EXPECT_EQ(list->ModifySourceTexts(3, u"_", u"x", true), 0);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), Encode(text, kUTF8));
    EXPECT_FALSE(std::filesystem::exists(PathOf("a.txt.original")));
}

// Texts that may not or cannot be marked are left byte-identical, and the
// other texts are still marked.
TEST_F(Marking, RefusedTextsAreLeftAlone) {
    NewList(true);
    const std::u16string text = u"one cat here\n";
    const Bytes bytes = Encode(text, kUTF8);
    const int32_t good = AddText("good.txt", text, kUTF8);
    AddLine(good, text, kUTF8, u"cat", 1, u"noun");

    struct Refused {
        std::string name;
        TFileContentsSet kind;
        Bytes on_disk;
    };
    const std::u16string changed = u"one dog here\n";
    // Each entry is refused for a different cause: contents that differ at the same length, a
    // longer file, no write permission, an archive kind, an encrypted name, an empty kind set, and
    // bytes in another encoding than the kind states.
    const std::vector<Refused> refused = {
        {"changed.txt", TFileContentsSet{fc_UTF8}, Encode(changed, kUTF8)},
        {"longer.txt", TFileContentsSet{fc_UTF8}, Encode(u"x" + text, kUTF8)},
        {"readonly.txt", TFileContentsSet{fc_UTF8}, bytes},
        {"texts.zip", TFileContentsSet{fc_Zip}, bytes},
        {"text.txt.CVencrypted", TFileContentsSet{fc_16_bit}, bytes},
        {"kind_unknown.txt", TFileContentsSet{}, bytes},
        {"old_cnc.txt", TFileContentsSet{fc_8_bit}, Encode(text, kUTF16)},
    };
    for (const Refused& r : refused) {
        const int32_t n = AddTextEntry(r.name, r.kind);
        WriteFileBytes(PathOf(r.name), r.on_disk);
        // Every refused line takes its positions from the UTF-8 encoding of the same text, as if
        // the file still held it.
        AddLine(n, text, kUTF8, u"cat", 1, u"noun");
        // The size is set to the real file size, so only the mismatch between kind and bytes
        // refuses this text.
        if (r.name == "old_cnc.txt") list->Line(list->Count() - 1)->fData.base.byte_size_of_file = r.on_disk.size();
    }
    // Write permission is given back at the end so the temporary folder can be removed.
    std::filesystem::permissions(PathOf("readonly.txt"), std::filesystem::perms::owner_read);

    // Only good.txt is tagged, so the answer is 1.
    EXPECT_EQ(list->ModifySourceTexts(1, u"", u"", false), 1);
    EXPECT_EQ(ReadFileBytes(PathOf("good.txt")), Encode(u"one <ut_noun/>cat here\n", kUTF8));
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ReadFileBytes(PathOf(r.name)), r.on_disk);
        EXPECT_FALSE(std::filesystem::exists(PathOf(r.name + ".original")));
    }
    // Exactly one skip is recorded for each refused text.
    EXPECT_EQ(list->MarkingSkips.size(), refused.size());
    std::filesystem::permissions(PathOf("readonly.txt"), std::filesystem::perms::owner_all);
}

// An existing ".original" holds the original and is kept; a failure after
// the first change (the log cannot be written) leaves text and copy alone.
TEST_F(Marking, ExistingOriginalKeptAndFailuresChangeNothing) {
    NewList(true);
    const std::u16string text = u"a cat\n";
    const int32_t a = AddText("a.txt", text, kCP1252);
    // An existing copy counts as the original and is never overwritten, whatever its contents.
    WriteFileBytes(PathOf("a.txt.original"), Bytes{'o', 'l', 'd'});
    AddLine(a, text, kCP1252, u"cat", 1, u"noun");
    // A tag the text's code page cannot hold is not written.
    AddLine(a, text, kCP1252, u"cat", 1, u"\u0436");
    EXPECT_EQ(list->ModifySourceTexts(1, u"", u"", false), 1);
    const Bytes marked = Encode(u"a <ut_noun/>cat\n", kCP1252);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), marked);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt.original")), (Bytes{'o', 'l', 'd'}));
    ASSERT_EQ(list->MarkingSkips.size(), 1u);
    // The skip names row 1, the line whose tag the code page cannot hold.
    EXPECT_EQ(list->MarkingSkips[0].row, 1);

    // With logging asked and no log folder known nothing is written.
    EXPECT_EQ(list->ModifySourceTexts(1, u"", u"", true), 0);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), marked);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt.original")), (Bytes{'o', 'l', 'd'}));
}

// A save that fails half-way through the run (the process may not write a
// file that large) leaves the text as the last change left it and the copy
// as the original.
TEST_F(Marking, FailedSaveLeavesTheTextAsItWas) {
    NewList(true);
    // The 4000 characters keep the two hits far apart inside a file of several kilobytes.
    const std::u16string text = u"a cat " + std::u16string(4000, u'x') + u" a cat\n";
    const int32_t a = AddText("a.txt", text, kUTF8);
    AddLine(a, text, kUTF8, u"cat", 1, u"one");
    AddLine(a, text, kUTF8, u"cat", 2, u"two");
    const Bytes once = Encode(u"a <ut_one/>cat " + std::u16string(4000, u'x') + u" a cat\n", kUTF8);

    // The file size limit is lowered to 2 bytes above the once-marked text, so writing the first
    // tag fits and writing the second, 9 bytes longer, fails. SIGXFSZ is ignored so that the
    // failed write returns an error instead of ending the process.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = once.size() + 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t answer = list->ModifySourceTexts(1, u"", u"", false);
    // The old limit and signal handler come back before any check, so later writes in the test are
    // not cut short.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    ::signal(SIGXFSZ, old_handler);

    // Only the first tag counts; the failed second one shows up as a skip for row 1.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), once);
    EXPECT_EQ(ReadFileBytes(PathOf("a.txt.original")), Encode(text, kUTF8));
    ASSERT_EQ(list->MarkingSkips.size(), 1u);
    EXPECT_EQ(list->MarkingSkips[0].row, 1);
    // The folder must hold only a.txt and a.txt.original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 2)
        << "a temporary file was left";
}

}  // namespace
