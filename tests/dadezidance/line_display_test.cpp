// A dadezidance line made ready for the results grid: the cut at the end of
// its text, the blanked search word, hidden tags and the spans that keep
// their words, the tagged section and sentence modes, the centred cell, the
// widening re-read done once, and the whole list saved as the grid's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_line_display.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using kwtest::MakeLine;
using testing_support::Ascii;
using testing_support::KwickerHolder;
using testing_support::WriteFileBytes;

// In the first tag-string-only case each letter of a two-letter word outside the section is shown
// as one of these.
constexpr char16_t kE = 0x2026;  // the ellipsis

// Links for a list whose answers come from fields the tests edit: one search word "cat", settings,
// text settings, a colour-tag flag, and a ReadOneLine that only counts its calls.
class THolder : public TDadezidanceHolderLinks {
public:
    THolder() {
        files = CreateList<TKwickerFilenamelist>(nullptr, 0, true, 1252, 0x0409);
        files->ReadSideEffects = {false, false};
    }
    // Entries are numbered by the count before the add, so the first text is entry 0 and lines
    // with filename_num_original 1 point at it.
    void AddText(const std::u16string& folder, const std::u16string& name, TFileContentsSet kind) {
        TChosenFileDetailsFullRec text;
        text.Path = folder;
        text.basics.ShortFileName = name;
        text.basics.KindOfFile = kind;
        files->Add(TKwickerFilenameEntry::Create(*files, files->Count(), text));
    }
    TCVListPtr<TKwickerFilenamelist> files;
    TConcSettingsRec32 settings;
    textsett_rec32 text_settings{};
    bool colour_tags = false;
    int reads = 0;

    TKwickerFilenamelist* SourceTexts() override { return files.get(); }
    int32_t SearchWordCount() override { return 1; }
    std::u16string SearchWord(int32_t) override { return u"cat"; }
    TConcSettingsRec32& ConcSettings() override { return settings; }
    TCVWordList* ReferenceWordList() override { return nullptr; }
    bool UsingLemmalist() override { return false; }
    bool AtLeastOneTextFileInPlace() override { return true; }
    bool HasColourTags() override { return colour_tags; }
    const textsett_rec32* HolderTextSettings() override { return &text_settings; }
    // Counts each re-read and leaves the entry as it is, which lets a test see how often a line is
    // widened.
    bool ReadOneLine(TDadezidanceEntry&, const TOneLineWindow&) override { return ++reads, false; }
};

class LineDisplay : public testing_support::TempFolderTest {
protected:
    LineDisplay() : TempFolderTest("line_display_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // Every fixture line belongs to this one 16-bit text; tests change its kind or file name
        // through holder.files.
        holder.AddText(u"/corpus", u"one.txt", TFileContentsSet{fc_16_bit});
        // A unicode list tied to the holder; the standard headings give the grid columns that Cell
        // reads.
        list = CreateList<TDadezidanceList>(&holder, nullptr, 1, true, 1252, 0x0409);
        list->SetGridHeadings(NewStandardGridHeaderList(lt_dadezidance_list));
    }
    // A line of `text` whose search word starts at `midpoint`, in text 1.
    TDadezidanceEntry* AddLine(const std::u16string& text, int16_t midpoint, int32_t hit = 3) {
        TDadezidanceEntry* e = MakeLine(*list, text, midpoint);
        TKwickerEntryRecHeld& b = e->fData.base;
        b.filename_num_original = 1;
        b.hit_characters = hit;
        // Byte position 1000 in a 100000-byte file leaves far more bytes after the hit than the
        // line holds, so no cut at the end of the text happens unless a test moves
        // byte_size_of_file.
        b.byte_position = 1000;
        b.byte_size_of_file = 100000;
        b.conc_line_chars = static_cast<int32_t>(text.size());
        list->Add(e);
        return e;
    }
    drawgrid_data_rec Prepare(int32_t row = 0) {
        drawgrid_data_rec cell;
        const TConcSettingsRec32& s = holder.settings;
        // Calls PrepareLineDisplay itself, skipping the cell code, with the display setting, hide
        // options and blanking read from the holder's settings.
        PrepareLineDisplay(*list, row, cell, s.conc_display_setting, s.hideOptions, static_cast<bool>(s.blanking));
        return cell;
    }
    drawgrid_data_rec Cell(int32_t col, int32_t row = 0) {
        drawgrid_data_rec cell;
        // Grid rows are list rows plus one: list row 0 is grid row 1.
        int32_t grid_row = row + 1;
        list->DrawgridDataRec(col, grid_row, cell, grid_dadezidance);
        return cell;
    }
    std::vector<TSortAndTagMergedRec> Items() const {
        std::vector<TSortAndTagMergedRec> out;
        // Copies the merged sort and tag positions left by the last prepare, in list order.
        for (int32_t i = 0; i < list->SortAndTagPosList->Count(); ++i) out.push_back(list->SortAndTagPosList->GetItem(i));
        return out;
    }

    THolder holder;
    TCVListPtr<TDadezidanceList> list;
};

// The shown text at a span item.
std::u16string AtItem(const std::u16string& shown, const TSortAndTagMergedRec& m, int32_t length) {
    // string_position counts from 1: position 13 in the hidden-tag case is index 12, where "Then"
    // begins.
    return shown.substr(static_cast<size_t>(m.string_position - 1), static_cast<size_t>(length));
}

TEST(LineDisplayParts, TagShownByKindAndOption) {
    struct Case {
        int32_t tag;
        THideOptionsSet hide;
        TConc_display display;
        bool shown;
    };
    // Whether a tag shows depends on its number together with the options: 1024 is hidden under
    // hide_empty_tags but shown under hide_sentence_tags with conc_hide_tag_file_tags, and 5 is
    // hidden by conc_hide_tag_file_tags, not by the hide options.
    const Case cases[] = {
        {0, {}, {}, true},
        {1024, {hide_empty_tags}, {}, false},
        {1024, {hide_sentence_tags}, {conc_hide_tag_file_tags}, true},
        {2062, {hide_sentence_tags}, {}, false},
        {2063, {hide_paragraph_tags}, {conc_hide_tag_file_tags}, true},
        {2064, {hide_paragraph_tags}, {}, false},
        {2067, {hide_heading_tags}, {}, false},
        {2068, {hide_section_tags}, {}, false},
        {2069, {hide_empty_tags, hide_sentence_tags}, {}, true},
        {5, {hide_empty_tags, hide_section_tags}, {}, true},
        {5, {}, {conc_hide_tag_file_tags}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TagShown(c.tag, c.hide, c.display), c.shown) << c.tag;
}

TEST(LineDisplayParts, BytesPerCharacterFollowTheTextOnDisk) {
    // Files of 16-bit kinds take 2 bytes per character and 8-bit or UTF-8 take 1, whatever the
    // list's mode.
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{fc_16_bit}, false), 2);
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{fc_16_bit_reversed}, true), 2);
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{fc_8_bit}, true), 1);
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{fc_UTF8}, true), 1);
    // Unknown, or inside an archive: by the list's mode.
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{}, true), 2);
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{}, false), 1);
    EXPECT_EQ(BytesPerCharacterOnDisk(TFileContentsSet{fc_Zip}, true), 2);
}

TEST(LineDisplayParts, NextWordLengthCountsTheFirstRunOfLettersAndDigits) {
    // The start is 1-based and characters before the run are skipped: from 1, the "<" is passed
    // and the run is the single "s" stopped by ">".
    EXPECT_EQ(NextWordLength(u"<s>Then the", 1), 1);  // the "s" inside the tag
    EXPECT_EQ(NextWordLength(u"<s>Then the", 4), 4);
    EXPECT_EQ(NextWordLength(u"  ... ab12c, d", 1), 5);
    EXPECT_EQ(NextWordLength(u"caf\u00E9 \U0001D400x", 5), 3);  // a letter beyond the BMP counts two units
    // With no letter or digit from the start on, or a start past the end, the length is 0.
    EXPECT_EQ(NextWordLength(u"...", 1), 0);
    EXPECT_EQ(NextWordLength(u"ab", 9), 0);
}

TEST(LineDisplayParts, CentreLineInWindowPadsOrCuts) {
    const std::u16string t = u"abcdefghijklmnopqrstuvwxyz0123";
    // A larger third argument moves the text two places left (4 gives 18 spaces, 1 gives 20); the
    // 50-wide case holds only 35 characters, so nothing pads the right.
    EXPECT_EQ(CentreLineInWindow(t, 20, 1, 80), std::u16string(20, u' ') + t);
    EXPECT_EQ(CentreLineInWindow(t, 20, 4, 80), std::u16string(18, u' ') + t);
    EXPECT_EQ(CentreLineInWindow(t, 20, 1, 50), std::u16string(5, u' ') + t.substr(0, 30));
    // When the text starts before the window it is cut instead of padded; a zero width gives an
    // empty string and a centre far before the text gives only spaces.
    EXPECT_EQ(CentreLineInWindow(t, 20, 1, 10), u"opqrstuvwx");
    EXPECT_EQ(CentreLineInWindow(t, 20, 1, 0), u"");
    EXPECT_EQ(CentreLineInWindow(t, -100, 1, 10), std::u16string(10, u' '));
}

TEST_F(LineDisplay, LineIsCutAtTheEndOfItsText) {
    const std::u16string text = u"one two three four five six";
    struct Case {
        TFileContentsSet kind;
        int64_t bytes_after_hit;
        std::u16string shown;
    };
    // Cases pair a kind with bytes left after the hit: 24 bytes at 2 per character and 12 at 1
    // both allow 12 characters, so the same four words show; a kind left empty counts 2 in this
    // unicode list, and 2000 bytes show the whole line.
    const Case cases[] = {
        {TFileContentsSet{fc_16_bit}, 24, u"one two three four "},
        // 8-bit and UTF-8 texts hold a character in a byte (at most).
        {TFileContentsSet{fc_8_bit}, 12, u"one two three four "},
        {TFileContentsSet{fc_UTF8}, 12, u"one two three four "},
        {TFileContentsSet{}, 24, u"one two three four "},
        {TFileContentsSet{fc_8_bit}, 2000, u"one two three four five six "},
    };
    TDadezidanceEntry* e = AddLine(text, 8);
    for (const Case& c : cases) {
        holder.files->Entry(0)->fData.other_data.KindOfFile = c.kind;
        // The bytes after the hit are the file size less the hit's byte position.
        e->fData.base.byte_size_of_file = e->fData.base.byte_position + c.bytes_after_hit;
        EXPECT_EQ(Prepare().base_str, c.shown) << c.bytes_after_hit;
    }
    // Cutting changes only the shown string; the stored text stays as it was.
    EXPECT_EQ(e->LineText(), text);
}

TEST_F(LineDisplay, BlankingLeavesTheWidestHitsGap) {
    AddLine(u"we saw the cat sit on it", 11);
    // The gap is the widest hit in the list, 9, not this hit's 3 characters, so words to the right
    // move 6 places.
    list->fFattest_hit = 9;
    list->Set1Sort(main_sort, cs_right1);
    holder.settings.blanking = true;
    const drawgrid_data_rec cell = Prepare();
    const std::u16string shown = u"we saw the " + std::u16string(9, u' ') + u" sit on it ";
    EXPECT_EQ(cell.base_str, shown);
    // The words to the right moved 6 places and keep their spans.
    EXPECT_EQ(list->Srt_Pos_info[span_R01].start_position, 22);
    EXPECT_EQ(list->Srt_Pos_info[span_R02].start_position, 26);
    bool sort_item = false;
    for (const TSortAndTagMergedRec& m : Items())
        if (m.category == efc_sort1) {
            sort_item = true;
            EXPECT_EQ(AtItem(shown, m, m.words_length), u"sit");
        }
    EXPECT_TRUE(sort_item);
    // The entry record keeps positions relative to the midpoint: "sit" was 4 after it and is now
    // 10.
    EXPECT_EQ(FixedSortPosition(list->last_KwickerEntryRec, span_R01).start_position, 15 - 11 + 6);

    holder.settings.blanking = false;
    // Without blanking the hit shows again and nothing moves.
    EXPECT_EQ(Prepare().base_str, u"we saw the cat sit on it ");
}

TEST_F(LineDisplay, HiddenSentenceTagKeepsTheColoursOfLaterWords) {
    const std::u16string text = u"he ran off. <s>Then the cat sat down";
    TDadezidanceEntry* e = AddLine(text, 24);
    // The word after the tag starts after it.
    TSortInfoRec then = FixedSortPosition(e->fData.base, span_L02);
    // MakeLine splits at spaces only, so "<s>Then" is one word starting at 12; these lines move
    // L02 three places right and shorten it to "Then".
    then.start_position = static_cast<int16_t>(then.start_position + 3);
    then.coll_length = 4;
    SetFixedSortPosition(e->fData.base, span_L02, then);
    e->fData.MakeTagPositions();
    TTagPositionRec tag;
    tag.used_length = 3;
    tag.tag_position = 12;
    tag.tag_number = 2062;
    // Tag 2062, which the parts table hides under hide_sentence_tags, covers the three characters
    // of "<s>" at position 12.
    e->fData.TagPositions()->AddTagPosition(tag);
    // right1, left1 and left2 make "sat", "the" and "Then" sorts 1, 2 and 3.
    list->Set3Sorts(cs_right1, cs_left1, cs_left2);
    holder.colour_tags = true;

    struct Case {
        bool hide;
        std::u16string shown;
        int32_t midpoint;
    };
    // Hiding removes the three tag characters, so the midpoint falls from 24 to 21.
    const Case cases[] = {{false, text + u" ", 24}, {true, u"he ran off. Then the cat sat down ", 21}};
    for (const Case& c : cases) {
        holder.settings.hideOptions = c.hide ? THideOptionsSet{hide_sentence_tags} : THideOptionsSet{};
        const drawgrid_data_rec cell = Prepare();
        EXPECT_EQ(cell.base_str, c.shown);
        EXPECT_EQ(cell.dadezidance_midpoint, c.midpoint);
        const std::vector<TSortAndTagMergedRec> items = Items();
        ASSERT_EQ(items.size(), 5u) << c.hide;
        // In text order: the tag, then the three sort words and the search word.
        EXPECT_TRUE(items[0].isATag);
        // A hidden tag is still an item: instead of showing, it colours the word that follows it.
        EXPECT_EQ(items[0].tag_to_show, !c.hide);
        EXPECT_EQ(items[0].Colouring_word_instead_of_tag, c.hide);
        EXPECT_EQ(items[0].span_lugar, span_L02);
        EXPECT_EQ(items[0].string_position, 13);
        if (c.hide) EXPECT_EQ(AtItem(c.shown, items[0], items[0].words_length), u"Then");
        else EXPECT_EQ(AtItem(c.shown, items[0], items[0].tag_length), u"<s>");
        const TExtraFontCategory categories[] = {efc_sort3, efc_sort2, efc_centre_word, efc_sort1};
        const char16_t* words[] = {u"Then", u"the", u"cat", u"sat"};
        for (size_t i = 1; i < items.size(); ++i) {
            EXPECT_EQ(items[i].category, categories[i - 1]) << i;
            EXPECT_EQ(AtItem(c.shown, items[i], items[i].words_length), words[i - 1]) << i << " hidden " << c.hide;
        }
    }
    EXPECT_EQ(e->LineText(), text);
}

TEST_F(LineDisplay, TagStringOnlyShowsEllipsesOutsideTheSection) {
    // Only the text from tag_string_only_on to tag_string_only_off stays readable; the other
    // letters turn into ellipses and the spaces remain.
    list->tag_string_only_on = u"<q>";
    list->tag_string_only_off = u"</q>";
    holder.settings.conc_display_setting = TConc_display{conc_tag_string_only};
    struct Case {
        std::u16string text;
        int16_t midpoint;
        std::u16string shown;
    };
    const std::u16string e2 = {kE, kE};
    const Case cases[] = {
        {u"aa bb <q>cc dd ee</q> ff gg", 12, e2 + u" " + e2 + u" <q>cc dd ee</q> " + e2 + u" " + e2 + u" "},
        // The section must open after the first character and close after it.
        {u"<q>cc dd ee</q> ff", 6, u"<q>cc dd ee</q> ff "},
        {u"aa <q>cc dd ee ff", 9, u"aa <q>cc dd ee ff "},
        {u"aa cc dd <q>ee</q> ff", 6, u"aa cc dd <q>ee</q> ff "},
    };
    // In the last three cases the section fails a condition and the line is shown whole, with the
    // usual trailing space.
    for (const Case& c : cases) {
        // Each case starts from an empty list so its line is row 0.
        list->Clear();
        AddLine(c.text, c.midpoint);
        EXPECT_EQ(Prepare().base_str, c.shown) << UTF8Encode(c.text);
    }
}

TEST_F(LineDisplay, SentenceOnlyKeepsTheSentenceOfTheSearchWord) {
    holder.settings.conc_display_setting = TConc_display{conc_sentence_only};
    struct Case {
        std::u16string text;
        int16_t midpoint;
        std::u16string marker;  // the end-of-sentence marker; "" for the built-in test
        std::u16string shown;
        bool both_ends;
    };
    // Text before the search word's sentence turns into spaces, so positions hold, and text after
    // it is dropped: "Xx yy. " becomes seven spaces.
    const Case cases[] = {
        {u"Xx yy. Aa bb cat dd ee. Ff gg", 13, u"", u"       Aa bb cat dd ee. ", true},
        // A full stop before a digit or a lower-case letter ends no sentence.
        {u"Xx 3.5 aa cat bb 4.5 cc", 10, u"", u"Xx 3.5 aa cat bb 4.5 cc ", false},
        {u"Mr. smith saw cat. and more", 14, u"", u"Mr. smith saw cat. and more ", false},
        {u"Xx. Aa cat bb cc", 7, u"", u"    Aa cat bb cc ", false},
        {u"Oh! Who saw cat? Me.", 12, u"", u"    Who saw cat? ", true},
        {u"Aa. Bb cat.", 7, u"", u"    Bb cat. ", true},
        // Marker mode: from the marker before the search word to the end of
        // the one after it.
        {u"aa <s>bb cat cc <s>dd ee", 9, u"<s>", u"   <s>bb cat cc <s> ", true},
        {u"aa. Bb cat cc", 7, u"<s>", u"aa. Bb cat cc ", false},
    };
    for (const Case& c : cases) {
        text_segment_rec marker{};
        std::copy(c.marker.begin(), c.marker.end(), marker.marker);
        // Slot 15 of the standard markers holds the end-of-sentence marker this mode reads; each
        // case writes it before preparing.
        holder.text_settings.standard_markers.Set(15, marker);
        list->Clear();
        TDadezidanceEntry* e = AddLine(c.text, c.midpoint);
        // The flag is primed with the opposite of the expected value, so the check below proves
        // Prepare wrote it.
        e->fData.found_both_ends_of_sentence = !c.both_ends;
        EXPECT_EQ(Prepare().base_str, c.shown) << UTF8Encode(c.text);
        EXPECT_EQ(e->fData.found_both_ends_of_sentence, c.both_ends) << UTF8Encode(c.text);
    }
    // A marker processed automatically leaves the built-in test.
    text_segment_rec automatic{};
    std::copy_n(u"<s>", 3, automatic.marker);
    automatic.auto_process = true;
    holder.text_settings.standard_markers.Set(15, automatic);
    list->Clear();
    // With the marker auto-processed, "<s>" inside the sentence is ignored and the cut falls after
    // "Xx. " as in the built-in test.
    AddLine(u"Xx. Aa <s>bb cat cc", 13);
    EXPECT_EQ(Prepare().base_str, u"    Aa <s>bb cat cc ");
}

TEST_F(LineDisplay, DamagedLinesAreShownWithoutHarm) {
    // Every option that changes the display is on at once, with a 40-character window and
    // one-character section markers, so each damaged field passes through as much of the display
    // code as the options reach.
    holder.settings.blanking = true;
    holder.settings.hideOptions = THideOptionsSet{hide_empty_tags, hide_sentence_tags};
    holder.settings.conc_display_setting = TConc_display{conc_sentence_only, conc_tag_string_only, conc_hide_tag_file_tags};
    holder.settings.characters_to_save_on_disk = 40;
    list->tag_string_only_on = u"<";
    list->tag_string_only_off = u">";
    const auto tag = [](int16_t position, int16_t length, int16_t number) {
        TTagPositionRec t;
        t.tag_position = position;
        t.used_length = length;
        t.tag_number = number;
        return t;
    };
    struct Case {
        const char* what;
        int16_t midpoint;
        TSortInfoRec centre;
        std::vector<TTagPositionRec> tags;
        bool sw_tagged;
        int64_t bytes_after_hit;
    };
    const Case cases[] = {
        {"midpoint past the text", 500, {0, 3, coll_stop_none, 0}, {}, false, 1000},
        {"midpoint before the text", -40, {0, 3, coll_stop_none, 0}, {}, false, 1000},
        {"centre far out", 4, {-30000, 30000, coll_stop_none, 0}, {}, false, 1000},
        {"tags out of the text", 4, {0, 3, coll_stop_none, 0},
         {tag(-5, 3, 2062), tag(2, 30000, 1024), tag(6, -4, 7)}, true, 1000},
        {"hidden tags at the search word", 4, {0, 3, coll_stop_none, 0},
         {tag(3, 1, 1024), tag(4, 2, 2062), tag(5, 9, 1024)}, true, 1000},
        {"hit past the end of the text", 4, {0, 3, coll_stop_none, 0}, {}, false, -50},
    };
    // A lone surrogate at each end, code 1 inside.
    const std::u16string text = std::u16string(1, 0xD800) + u"ab. <cat> x. " + std::u16string(1, 1) + u"y z. " +
                                std::u16string(1, 0xDC00);
    // Each case damages one field of a fresh line; hit_characters and fFattest_hit are set to
    // INT32_MAX in every case, and the text is then replaced so the positions MakeLine built no
    // longer match it.
    for (const Case& c : cases) {
        list->ClearButNotGridHeadings();
        TDadezidanceEntry* e = AddLine(u"ab. cat x. y z.", 4);
        e->fData.base.midpoint = c.midpoint;
        e->fData.base.sw_contains_a_tag = c.sw_tagged;
        e->fData.base.byte_size_of_file = e->fData.base.byte_position + c.bytes_after_hit;
        e->fData.base.hit_characters = INT32_MAX;
        SetFixedSortPosition(e->fData.base, span_Centre, c.centre);
        e->fData.MakeTagPositions();
        for (const TTagPositionRec& t : c.tags) e->fData.TagPositions()->AddTagPosition(t);
        e->ReplaceEntryString(e->fData.conc_line, text);
        list->fFattest_hit = INT32_MAX;
        const drawgrid_data_rec cell = Cell(1);
        // The cell must still hold text, stay within the 40-character window, and leave the stored
        // line untouched.
        EXPECT_FALSE(cell.kwicker_text.empty()) << c.what;
        EXPECT_LE(cell.base_str.size(), 40u) << c.what;
        EXPECT_EQ(e->LineText(), text) << c.what;
    }
}

TEST_F(LineDisplay, LineCellIsCentredAndKeepsTheLineText) {
    AddLine(u"we saw the cat sit on it", 11);
    // characters_to_save_on_disk sets the cell's width, 20 here.
    holder.settings.characters_to_save_on_disk = 20;
    const drawgrid_data_rec cell = Cell(1);
    EXPECT_EQ(cell.data_type, ddt_string);
    EXPECT_EQ(cell.kwicker_text, u"we saw the cat sit on it ");
    // Through the grid cell the midpoint reads 12 for the line added at 11.
    EXPECT_EQ(cell.dadezidance_midpoint, 12);
    EXPECT_EQ(cell.dadezidance_hit_len, 3);
    // Centre at 12 + 1: 10 - 13 < 1, so the 20 characters from 3.
    EXPECT_EQ(cell.base_str, u" saw the cat sit on ");

    // The text-only width is a global setting, so it is kept and restored; with EXPECT rather than
    // ASSERT the restore runs even when the check fails.
    const int32_t kept = GetConcCharactersForTextOnly();
    SetConcCharactersForTextOnly(40);
    list->DataIsForStatusbar = true;
    // With the status-bar flag the text-only width of 40 applies instead, and the whole line shows
    // after 7 spaces.
    EXPECT_EQ(Cell(1).base_str, std::u16string(7, u' ') + u"we saw the cat sit on it ");
    SetConcCharactersForTextOnly(kept);
    list->DataIsForStatusbar = false;

    // Text export: the markers go before the context word and the search word.
    list->Line(0)->fData.MakeContextWords();
    // A context word at -8 from the midpoint, three long, is "saw".
    list->Line(0)->fData.ContextWords()->AddSortInfo(TSortInfoRec{-8, 3, coll_stop_none, 0});
    const std::u16string sw = GetConc_SW_TXT_Marker(), cw = GetConc_Context_W_TXT_Marker();
    SetConc_SW_TXT_Marker(u"[SW]");
    SetConc_Context_W_TXT_Marker(u"[CW]");
    // The markers appear only while include_custom_strings_saving is on; the globals are restored
    // after.
    list->include_custom_strings_saving = true;
    EXPECT_EQ(Cell(1).base_str, u" [CW]saw the [SW]cat sit on ");
    list->include_custom_strings_saving = false;
    SetConc_SW_TXT_Marker(sw);
    SetConc_Context_W_TXT_Marker(cw);
}

TEST_F(LineDisplay, OtherColumns) {
    TDadezidanceEntry* e = AddLine(u"we saw the cat sit on it", 11);
    e->fData.base.word_num = 17;
    e->fData.base.textfile_date = 45000.5;
    // Column 13 gives the text's short name, column 4 the word number as a number, column 14 the
    // text's date.
    EXPECT_EQ(Cell(13).base_str, u"one.txt");
    EXPECT_EQ(Cell(4).n, 17.0f);
    const drawgrid_data_rec date = Cell(14);
    EXPECT_EQ(date.data_type, ddt_julian_date);
    EXPECT_EQ(date.textual_date, 45000.5);
    // Blanking hides the text's name too.
    holder.settings.blanking = true;
    EXPECT_EQ(Cell(13).base_str, u"");
}

TEST_F(LineDisplay, WidenedLineIsReadOnceForRepeatedPainting) {
    // A real file is written and named as text 1's full name, so the widening path has a file to
    // read.
    WriteFileBytes(PathOf("one.txt"), Ascii("we saw the cat sit on it\r\n"));
    holder.files->Entry(0)->SetFullFilename(NameOf("one.txt"));
    AddLine(u"we saw the cat sit on it", 11);
    // releia_arquivo asks for the line to be widened by re-reading; three paintings of the same
    // row read once.
    list->releia_arquivo = true;
    Cell(1);
    Cell(1);
    Cell(1);
    EXPECT_EQ(holder.reads, 1);
    // Once the rows change the line may be widened again.
    AddLine(u"a cat", 2);
    Cell(1);
    EXPECT_EQ(holder.reads, 2);
}

// Runs a real search for "cat" over one text through the holder fixture, then saves the whole list
// with blanking on.
TEST_F(KwickerHolder, WholeListSavedAsTheGridsLineText) {
    WriteFileBytes(PathOf("a.txt"), Ascii("one cat zebra\r\n"));
    auto files = Texts({"a.txt"});
    auto h = NewKwicker();
    int32_t converted = 0;
    ASSERT_TRUE(Run(*h, *files, {u"cat"}, converted));
    ASSERT_EQ(h->fDadezidanceList->Count(), 1);
    h->fSettings.blanking = true;
    ASSERT_TRUE(h->SaveWholeListAsText(NameOf("out.txt")));
    TStringList lines;
    lines.LoadFromFile(NameOf("out.txt"));
    ASSERT_EQ(lines.Count(), 1);
    const std::u16string line = h->fDadezidanceList->Line(0)->LineText();
    // The midpoint indexes both strings from 0: the saved line keeps the line's layout, with the
    // search word blanked to three spaces and the words on each side kept.
    const size_t mid = static_cast<size_t>(h->fDadezidanceList->Line(0)->fData.base.midpoint);
    EXPECT_EQ(line.substr(mid, 3), u"cat");
    EXPECT_EQ(lines[0].substr(mid, 3), u"   ");
    EXPECT_NE(lines[0].find(u"one "), std::u16string::npos);
    EXPECT_NE(lines[0].find(u" zebra"), std::u16string::npos);
}

}  // namespace
}  // namespace cv
