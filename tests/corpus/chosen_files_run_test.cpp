// The files list of a run: temporary chosen-texts files of the tools, plain
// lists of file names, printing, display strings and jump-to positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/input/chosenfilesBaseU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/strings/WinGenOk.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// Builds the bytes of a UTF-16 little-endian file with its byte order mark: FF FE, then each code
// unit, low byte first. The written list is compared against this byte for byte.
Bytes Utf16WithMark(const std::u16string& text) {
    Bytes b{0xFF, 0xFE};
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

// Bytes of the string without a terminator.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ChosenFilesRun : public TempFolderTest {
protected:
    ChosenFilesRun() : TempFolderTest("chosen_run_") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // Saved before being replaced, and restored in TearDown, because my_temp_path is global.
        saved_temp_path_ = my_temp_path;
        fs::create_directories(PathOf("tmp"));
        my_temp_path = NameOf("tmp");
        WriteFileBytes(PathOf("one.txt"), Ascii("first text"));
        WriteFileBytes(PathOf("two.txt"), Ascii("the second text"));
        fs::create_directories(PathOf("more"));
        WriteFileBytes(PathOf("more/three.txt"), Ascii("third"));
    }
    void TearDown() override {
        my_temp_path = saved_temp_path_;
        TempFolderTest::TearDown();
    }

    std::u16string saved_temp_path_;
};

// In a plain list the date may come after the name or before it, separated by a tab. A date
// carries over to later lines that have none. Blank and all-space lines are skipped, and so are a
// repeated name and a missing file. Here that leaves three texts: one and two dated 2020/05/06,
// and three dated 1999.
TEST_F(ChosenFilesRun, PlainListCarriesDatesOverAndAddsEachFileOnce) {
    const std::string one = std::string(dir_ / "one.txt"), two = std::string(dir_ / "two.txt");
    const std::string three = std::string(dir_ / "more" / "three.txt");
    // Lines end in CR LF. The upper-case .TXT ending is still read as a plain text list.
    WriteFileBytes(PathOf("list.TXT"), Ascii(one + "\t2020/05/06\r\n\r\n" + two + "\r\n   \r\n" + one + "\r\n" +
                                             "/nowhere/missing.txt\r\n1999\t" + three + "\r\n"));
    TCVFileDetails list(true, tt_wordlist);
    // This entry is gone after the read (the count is 3), so reading replaces what the list held.
    list.AddedAFile(TChosenFile_BaseRec{}, u"/emptied/first");
    ASSERT_EQ(list.ReadChosenFromFile(NameOf("list.TXT")), tvl_txt);
    ASSERT_EQ(list.FileCount(), 3);
    EXPECT_EQ(list.FullFilename(0), NameOf("one.txt"));
    EXPECT_EQ(list.FullFilename(1), NameOf("two.txt"));
    EXPECT_EQ(list.FullFilename(2), NameOf("more/three.txt"));
    const double may6 = UserStrDateAndTimeParsed(u"2020/05/06");
    EXPECT_EQ(list.GetTextualDateAndTime(0), may6);
    EXPECT_EQ(list.GetTextualDateAndTime(1), may6);
    EXPECT_EQ(list.GetTextualDateAndTime(2), UserStrDateAndTimeParsed(u"1999"));
    // 15 is the byte length of "the second text". A word count not yet known reads as -1.
    EXPECT_EQ(list.GetFullFileDetails(1).basics.Size, 15);
    EXPECT_EQ(list.GetFullFileDetails(1).basics.Words, -1);
    // The two folders are dir_ and dir_/more.
    EXPECT_EQ(list.FolderCount(), 2);
    ASSERT_EQ(list.Notes().Count(), 1);
    // One note per read, giving the number of names loaded and the list file.
    EXPECT_EQ(list.Notes()[0], u"3 filename(s) loaded from " + NameOf("list.TXT"));
}

TEST_F(ChosenFilesRun, PlainListsThatGiveNothingFail) {
    TCVFileDetails list(true, tt_wordlist);
    // A missing list file fails and adds no note.
    EXPECT_EQ(list.ReadChosenFromPlainTextFile(NameOf("absent.txt")), tvl_failed);
    EXPECT_EQ(list.Notes().Count(), 0);
    WriteFileBytes(PathOf("none.txt"), Ascii("/no/such/file.txt\r\n2001/01/01\r\n"));
    // A list whose only name is missing fails too, yet still adds a note saying 0 names were
    // loaded.
    EXPECT_EQ(list.ReadChosenFromFile(NameOf("none.txt")), tvl_failed);
    EXPECT_EQ(list.FileCount(), 0);
    ASSERT_EQ(list.Notes().Count(), 1);
    EXPECT_EQ(list.Notes()[0], u"0 filename(s) loaded from " + NameOf("none.txt"));
}

// The written list is UTF-16 little-endian with a byte order mark, one full name per line ending
// in CR LF. Reading it back is recognised as a plain text list.
TEST_F(ChosenFilesRun, PlainListWrittenIsUtf16AndReadsBack) {
    TCVFileDetails list(true, tt_wordlist);
    ASSERT_TRUE(list.ToolAddAFile(NameOf("one.txt")));
    ASSERT_TRUE(list.ToolAddAFile(NameOf("more/three.txt")));
    ASSERT_TRUE(list.WriteAllChosenToFileAsPlainText(NameOf("out.txt")));
    EXPECT_EQ(ReadFileBytes(PathOf("out.txt")),
              Utf16WithMark(NameOf("one.txt") + u"\r\n" + NameOf("more/three.txt") + u"\r\n"));
    TCVFileDetails back(true, tt_wordlist);
    EXPECT_EQ(back.ReadChosenFromFile(NameOf("out.txt")), tvl_txt);
    EXPECT_EQ(back.FileCount(), 2);
}

// Each tool has its own temporary file in my_temp_path, named after the tool. SetWords(1, 3) gives
// text 1 a word count of 3, which the reloaded list shows.
TEST_F(ChosenFilesRun, TemporaryFilesOfTwoToolsSideBySide) {
    TCVFileDetails words(true, tt_wordlist), kwic(true, tt_kwicker);
    EXPECT_EQ(words.TempFilename(), NameOf("tmp/WordList.chosen_texts"));
    EXPECT_EQ(kwic.TempFilename(), NameOf("tmp/Kwicker.chosen_texts"));
    words.ToolAddAFile(NameOf("one.txt"));
    words.ToolAddAFile(NameOf("two.txt"));
    kwic.ToolAddAFile(NameOf("more/three.txt"));
    words.SetWords(1, 3);
    ASSERT_TRUE(words.SavedToTempFile());
    ASSERT_TRUE(kwic.SavedToTempFile());
    // Saving again replaces the file whole; nothing else is left in the folder.
    ASSERT_TRUE(words.SavedToTempFile());
    int files = 0;
    // Counts every entry in the temporary folder; only the two tools' files may be there.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(PathOf("tmp"))) ++files;
    EXPECT_EQ(files, 2);

    TCVFileDetails words_again(true, tt_wordlist), kwic_again(true, tt_kwicker);
    ASSERT_TRUE(words_again.LoadedChosenFromTempFile());
    ASSERT_TRUE(kwic_again.LoadedChosenFromTempFile());
    ASSERT_EQ(words_again.FileCount(), 2);
    EXPECT_EQ(words_again.FullFilename(1), NameOf("two.txt"));
    EXPECT_EQ(words_again.GetFullFileDetails(1).basics.Words, 3);
    ASSERT_EQ(kwic_again.FileCount(), 1);
    EXPECT_EQ(kwic_again.FullFilename(0), NameOf("more/three.txt"));

    // Another tool reads the word-list tool's file by its name.
    EXPECT_EQ(kwic_again.ReadChosenFromFile(words.TempFilename()), tvl_CV_Format);
    EXPECT_EQ(kwic_again.FileCount(), 2);
}

// With no temporary file saved, the load fails and leaves the list empty, so the text added
// beforehand is dropped. A file of 200 identical bytes is rejected in the same way.
TEST_F(ChosenFilesRun, ForeignOrMissingSavedFilesFail) {
    TCVFileDetails list(true, tt_wordlist);
    list.ToolAddAFile(NameOf("one.txt"));
    EXPECT_FALSE(list.LoadedChosenFromTempFile());
    EXPECT_EQ(list.FileCount(), 0);
    WriteFileBytes(PathOf("foreign.chosen"), Bytes(200, 0x25));
    EXPECT_EQ(list.ReadChosenFromFile(NameOf("foreign.chosen")), tvl_failed);
    EXPECT_EQ(list.FileCount(), 0);
}

TEST(ChosenFilesDisplay, Strings) {
    const TFormatSettings saved = UserDefaultFormatSettings;
    // The thousands separator is taken from the global format settings. It is restored before the
    // checks that do not depend on it.
    UserDefaultFormatSettings.ThousandSeparator = u'.';
    EXPECT_EQ(TCVFileDetails::SizeAsString(1234567), u"1.234.567");
    EXPECT_EQ(TCVFileDetails::SizeAsString(5'000'000'000), u"5.000.000.000");
    EXPECT_EQ(TCVFileDetails::WordsAsString(1234), u"1.234");
    UserDefaultFormatSettings = saved;
    // Word counts of -1 and 0 both show as unknown.
    EXPECT_EQ(TCVFileDetails::WordsAsString(-1), u"??");
    EXPECT_EQ(TCVFileDetails::WordsAsString(0), u"??");
    EXPECT_EQ(TCVFileDetails::WantedAsString(cf_unsure), u"??");
    EXPECT_EQ(TCVFileDetails::WantedAsString(cf_wanted), u"OK");
    EXPECT_EQ(TCVFileDetails::WantedAsString(cf_unwanted), u"not found");
    struct Case {
        TFileContentsSet kind;
        std::u16string text;
    };
    // An empty set of kinds prints a single "?". The other sets give the two letters listed.
    for (const Case& c : std::vector<Case>{{{}, u"?"},
                                           {{fc_8_bit, fc_UTF8}, u"A8"},
                                           {{fc_Zip, fc_Storage}, u"DZ"},
                                           {{fc_16_bit_reversed}, u"UB"},
                                           {{fc_16_bit, fc_early_Word}, u"UD"}})
        EXPECT_EQ(TCVFileDetails::KindAsString(c.kind), c.text);
    const double date = UserStrDateAndTimeParsed(u"2020/05/06");
    // The details' date string must equal JulianToStringRemovingConst with the same base and a
    // false last flag.
    EXPECT_EQ(TCVFileDetails::FormatJulianDateAsString(date, static_cast<TTimeLinePlotbase>(0)),
              JulianToStringRemovingConst(date, static_cast<TTimeLinePlotbase>(0), false));
}

// FirstJumpToPosition answers the front position without removing it. NextJumpToPosition drops the
// front and answers the one after, or 0 when none is left. With [5, 9], First gives 5; Next drops
// 5 and gives 9; a later Next drops 9 and gives 0.
TEST(ChosenFilesJumps, WalkTheTextsOwnList) {
    TCVFileDetails list(true, tt_wordlist);
    TChosenFile_BaseRec r;
    r.ShortFileName = u"a.txt";
    list.AddedAFile(r, u"/f");
    list.AddedAFile(r, u"/g");
    // d is a copy of the details, but jump_to points at the text's own list, so changes made
    // through d show in the list.
    TChosenFileDetailsFullRec d = list.GetFullFileDetails(0);
    EXPECT_EQ(FirstJumpToPosition(d), 0);
    EXPECT_EQ(NextJumpToPosition(d), 0);
    d.basics.jump_to->AddOne(5);
    d.basics.jump_to->AddOne(9);
    EXPECT_EQ(FirstJumpToPosition(d), 5);
    EXPECT_EQ(NextJumpToPosition(d), 9);
    // Every later reader of the text sees the removal.
    EXPECT_EQ(list.GetFullFileDetails(0).basics.jump_to->AssignedCount(), 1);
    EXPECT_EQ(FirstJumpToPosition(list.GetFullFileDetails(0)), 9);
    // Drops the last position; 0 means none is left.
    EXPECT_EQ(NextJumpToPosition(d), 0);
    EXPECT_EQ(d.basics.jump_to->AssignedCount(), 0);

    TChosenFileDetailsFullRec e = list.GetFullFileDetails(1);
    e.basics.jump_to->AddOne(0);
    // A stored 0 is answered as 1, because 0 means "none".
    EXPECT_EQ(FirstJumpToPosition(e), 1);

    // A long list is walked in order, and keeps its stored form meanwhile.
    for (int32_t v = 1; v <= 20000; ++v) e.basics.jump_to->AddOne(v * 2);
    // That first Next drops the 1 and answers the first added value. The loop then walks every
    // later value in order until 0.
    EXPECT_EQ(NextJumpToPosition(e), 2);
    for (int32_t v = 2; v <= 20000; ++v) ASSERT_EQ(NextJumpToPosition(e), v * 2);
    EXPECT_EQ(NextJumpToPosition(e), 0);
    TMemoryStream m;
    // The list still saves after the long walk.
    EXPECT_TRUE(list.SaveToStream(m));
}

// Records what is printed.
class RecordingPrinter : public TPrinter {
public:
    // One entry per TextRect call: the clip rectangle, the text origin, the text, whether the
    // canvas font was bold at that moment, and the page counter.
    struct Piece {
        TRect clip;
        int32_t x, y;
        std::u16string text;
        bool bold;
        int32_t page;
    };
    RecordingPrinter() : TPrinter(metrics_) {}
    void BeginDoc() override { ++docs; }
    void NewPage() override { ++page; }
    void EndDoc() override { ++ended; }
    // Fixed page sizes give exact layout numbers: the title starts at (200, 100), a tenth of each
    // side, and the text column clips at 1000 across and 900 down.
    int32_t PageWidth() const override { return 2000; }
    int32_t PageHeight() const override { return 1000; }
    // Records the call instead of drawing anything.
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override {
        pieces.push_back({clip, x, y, std::u16string(text), Canvas().Font().Style().Contains(fsBold), page});
    }

    std::vector<Piece> pieces;
    int docs = 0, ended = 0, page = 0;

private:
    TFixedCanvasMetrics metrics_;
};

// With no printer set, Print does nothing. With the recording printer it makes one document: the
// tool's title in bold, six column heads, and six pieces per text. 100 texts run past the first
// page.
TEST(ChosenFilesPrint, LaysOutTitleHeadsAndOneLinePerText) {
    TCVFileDetails list(true, tt_wordlist);
    TFont font;
    font.SetName(u"Serif");
    font.SetSize(6);
    list.Print(font, tt_wordlist);  // no printer: nothing happens

    RecordingPrinter printer;
    // SetPrinter answers the printer it replaces. That printer is put back straight after
    // printing, so later code does not see the recording one.
    TPrinter* previous = SetPrinter(&printer);
    TChosenFile_BaseRec r;
    r.ShortFileName = u"a.txt";
    r.FolderData = -1;
    r.Size = 1234;
    r.Words = 10;
    r.Wanted = cf_wanted;
    r.KindOfFile = {fc_16_bit};
    for (int i = 0; i < 100; ++i) list.AddedAFile(r, u"/texts");
    list.Print(font, tt_kwicker);
    SetPrinter(previous);

    EXPECT_EQ(printer.docs, 1);
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(printer.Canvas().Font().Name(), u"Serif");
    // Asked for size 6, the canvas ends at size 8.
    EXPECT_EQ(printer.Canvas().Font().Size(), 8);
    // Pieces 0 to 6 are the title and the six heads. Each text then adds six pieces, starting with
    // its full path at index 7.
    ASSERT_EQ(printer.pieces.size(), 7u + 100u * 6u);
    const auto& title = printer.pieces[0];
    EXPECT_EQ(title.text, u"Kwicker text files");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.x, 200);
    EXPECT_EQ(title.y, 100);
    EXPECT_EQ(title.clip, (TRect{200, 100, 1000, 900}));
    const int32_t h = printer.Canvas().TextHeight(u"Xy");
    const auto& size_head = printer.pieces[2];
    EXPECT_EQ(size_head.text, u"Size");
    // The heads sit two text heights below the title.
    EXPECT_EQ(size_head.y, 100 + 2 * h);
    // Measured in bold because the heads were printed bold. "Size" is right-aligned, ending at its
    // column's right edge of 1200.
    printer.Canvas().Font().SetStyle({fsBold});
    EXPECT_EQ(size_head.x + printer.Canvas().TextWidth(u"Size"), 1200);  // right-aligned
    printer.Canvas().Font().SetStyle({});
    EXPECT_EQ(size_head.clip, (TRect{1000, 100, 1200, 900}));
    const auto& path = printer.pieces[7];
    EXPECT_EQ(path.text, u"/texts/a.txt");
    EXPECT_FALSE(path.bold);
    EXPECT_EQ(path.clip, (TRect{200, 100, 1000, 900}));
    EXPECT_EQ(printer.pieces[9].text, u"10");
    // A kind set holding only fc_16_bit prints as "U".
    EXPECT_EQ(printer.pieces[10].text, u"U");
    EXPECT_EQ(printer.pieces[12].text, u"OK");
    // Lines that would start below the last one go to a new page, at the top margin.
    EXPECT_GT(printer.page, 0);
    // No piece starts below the bottom margin at 900.
    for (const auto& p : printer.pieces) EXPECT_LE(p.y, 900);
    const auto& last = printer.pieces.back();
    // The last piece is on the last page counted.
    EXPECT_EQ(last.page, printer.page);
}

}  // namespace
