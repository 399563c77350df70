// Rich-edit operations on the headless control, and the settings-frame base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/RichEdit.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/styles/MyFrameUnit.h"
#include "runtime/styles/rtf_utils.h"

using namespace cv;

namespace {

// The four colours are distinct, so Look can tell the item formatting from the avoid formatting
// and from untouched text.
constexpr TColor kRed = 0x0000FF, kYellow = 0x00FFFF, kGrey = 0x808080, kWhite = 0xFFFFFF;

TFontStyles Bold() { return TFontStyles{fsBold}; }
TFontStyles Italic() { return TFontStyles{fsItalic}; }

// Every search item in these tests is built here, so only seek and flags differ between cases.
TSimpleSearch_rec Item(std::u16string seek, std::initializer_list<TMySearchFlag> flags) {
    TSimpleSearch_rec rec;
    rec.seek = std::move(seek);
    rec.n_wanted = 1;
    rec.flags = TMySearchFlags(flags);
    return rec;
}

// Copies the triples in the list's own order; SameRanges then compares order as well as content.
std::vector<T3_longint_rec> Found(const T3LongintList& list) {
    std::vector<T3_longint_rec> v;
    for (int32_t i = 0; i < list.Count(); ++i) v.push_back(list.GetATriple(i));
    return v;
}

// Ranges in a different order count as different. In these tests the triple is start, length, and
// 0 for an ordinary item or 1 for an avoid item.
bool SameRanges(const std::vector<T3_longint_rec>& a, const std::vector<T3_longint_rec>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].long0 != b[i].long0 || a[i].long1 != b[i].long1 || a[i].long2 != b[i].long2) return false;
    return true;
}

class ColourWordsTest : public ::testing::Test {
protected:
    // Each test starts from the default search settings, with no items.
    ColourWordsTest() : words(DefaultSimpleSearchSettings()) {}

    // running is passed by reference, so a progress callback can clear it to stop the colouring
    // partway.
    void Colour(const std::u16string& start_text = u"", const TColourWordsProgress& progress = {}) {
        RichEdit_ColourAllTheseWords(&edit, start_text, kRed, kYellow, kGrey, kWhite, Bold(), Italic(), &words,
                                     &found, progress, running);
    }
    // Whether position p got the item colours (1), the avoid colours (2) or neither (0).
    int Look(int32_t p) const {
        // The whole format is compared, so a partial change such as a background alone yields 0.
        const TRichCharFormat f = edit.CharFormat(p);
        if (f == TRichCharFormat{kRed, kYellow, Bold()}) return 1;
        if (f == TRichCharFormat{kGrey, kWhite, Italic()}) return 2;
        return 0;
    }

    TRichEdit edit;
    TSimpleSearchlist words;
    T3LongintList found;
    bool running = false;
};

TEST_F(ColourWordsTest, EveryOccurrenceIsFoundAndColoured) {
    // Positions: the first line is 12 units plus one for the break, so A is at 13 and the third
    // line starts at 31; concatenation holds cat at 42.
    edit.SetText(u"The cat sat.\r\nA CAT, a cat-flap\r\nand the concatenation.");
    words.AddOne(Item(u"CAT", {myLeftBounded, myRightBounded}));
    words.AddOne(Item(u"THE", {myLeftBounded, myRightBounded, mySW_To_Avoid}));
    // CAT and THE match in any case; the bounds reject the cat inside concatenation but accept the
    // one before the hyphen at 25.
    Colour();
    EXPECT_FALSE(running);
    EXPECT_TRUE(edit.Redrawing());
    // Line breaks count one unit: "A" starts at 13.
    EXPECT_TRUE(SameRanges(Found(found), {{4, 3, 0}, {15, 3, 0}, {22, 3, 0}, {0, 3, 1}, {35, 3, 1}}));
    // 4, 6 and 15, 22, 24 lie inside the three accepted cats.
    for (int32_t p : {4, 6, 15, 22, 24}) EXPECT_EQ(Look(p), 1) << p;
    for (int32_t p : {0, 2, 35}) EXPECT_EQ(Look(p), 2) << p;
    // Untouched: spaces at 3, 7 and 14, the hyphen at 25, and 44 inside concatenation.
    for (int32_t p : {3, 7, 14, 25, 44}) EXPECT_EQ(Look(p), 0) << p;
    // Scrolled to the first occurrence found.
    EXPECT_TRUE(edit.Focused());
    // The selection goes to the first CAT hit at 4, not to 0 where the avoid item THE begins.
    EXPECT_EQ(edit.SelStart(), 4);
}

TEST_F(ColourWordsTest, OccurrencesBeforeTheStartTextAreFoundButNotColoured) {
    edit.SetText(u"dog one dog two dog");
    words.AddOne(Item(u"DOG", {myLeftBounded, myRightBounded}));
    // two is found at 12, so only the dog at 16, after it, is coloured, while all three dogs are
    // still recorded.
    Colour(u"two");
    EXPECT_TRUE(SameRanges(Found(found), {{0, 3, 0}, {8, 3, 0}, {16, 3, 0}}));
    EXPECT_EQ(Look(0), 0);
    EXPECT_EQ(Look(8), 0);
    EXPECT_EQ(Look(16), 1);
}

// One-sided bounds: a rejected occurrence does not end the item's search,
// and a letter at the text's first or last position counts.
TEST_F(ColourWordsTest, OneSidedBoundsSkipOnlyTheRejectedOccurrence) {
    // In each case the item has only the one bound; positions are the 0-based starts recorded.
    struct Case {
        std::u16string text;
        TMySearchFlag bound;
        std::vector<int32_t> positions;
    } cases[] = {
        {u"cats cat", myRightBounded, {5}},
        {u"cats, cat", myRightBounded, {6}},
        {u"scat cat", myLeftBounded, {5}},
        {u"xcat", myLeftBounded, {}},       // the letter before is the text's first
        {u"catx", myRightBounded, {}},      // the letter after is the text's last
        {u"cat", myRightBounded, {0}},
        {u"cat1 cats", myRightBounded, {0}},  // a digit is no letter
        {u"scatter", myRightBounded, {}},
        {u"scatter", myLeftBounded, {}},
    };
    for (const Case& c : cases) {
        edit.SetText(c.text);
        // found is not cleared here; the exact positions only hold because each call with items
        // fills found anew.
        words.Clear();
        words.AddOne(Item(u"cat", {c.bound}));
        Colour();
        std::vector<int32_t> positions;
        for (const T3_longint_rec& r : Found(found)) positions.push_back(r.long0);
        EXPECT_EQ(positions, c.positions) << std::string(c.text.begin(), c.text.end());
    }
    // Without bounds every occurrence counts.
    edit.SetText(u"scatter cat");
    words.Clear();
    // scatter and cat both hold cat, at 1 and 8, so two hits are recorded.
    words.AddOne(Item(u"CAT", {}));
    Colour();
    EXPECT_EQ(found.Count(), 2);
}

TEST_F(ColourWordsTest, ClearingTheRunningFlagStopsBetweenItems) {
    edit.SetText(u"one two three");
    for (const char16_t* w : {u"ONE", u"TWO", u"THREE"}) words.AddOne(Item(w, {myLeftBounded, myRightBounded}));
    std::vector<int32_t> percents;
    // Progress comes as 0, 33 and 66 for three items; clearing running at 33 leaves only ONE's
    // hit, and two at 4 is never coloured.
    Colour(u"", [&](int32_t percent) {
        percents.push_back(percent);
        if (percent > 0) running = false;
    });
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 33, 66}));
    EXPECT_TRUE(SameRanges(Found(found), {{0, 3, 0}}));
    EXPECT_EQ(Look(4), 0);
    EXPECT_FALSE(running);
}

TEST_F(ColourWordsTest, NothingToSearchLeavesEverythingAlone) {
    edit.SetText(u"text");
    // A sentinel triple shows whether found gets touched.
    found.AddOne({1, 2, 3});
    running = false;
    // With no items, found keeps its one entry and running stays false.
    Colour();
    EXPECT_FALSE(running);
    EXPECT_EQ(found.Count(), 1);
    words.AddOne(Item(u"TEXT", {}));
    // A null found list, and then a null edit, change nothing either.
    RichEdit_ColourAllTheseWords(&edit, u"", kRed, kYellow, kGrey, kWhite, Bold(), Italic(), &words, nullptr, {},
                                 running);
    RichEdit_ColourAllTheseWords(nullptr, u"", kRed, kYellow, kGrey, kWhite, Bold(), Italic(), &words, &found, {},
                                 running);
    EXPECT_FALSE(running);
    EXPECT_EQ(found.Count(), 1);
    EXPECT_EQ(Look(0), 0);
}

TEST(RichEditOperations, MarginsAndSelectionBackground) {
    TRichEdit edit;
    SetRicheditMargins(edit, 5, 12);
    EXPECT_EQ(edit.LeftMargin(), 5);
    EXPECT_EQ(edit.RightMargin(), 12);

    edit.SetText(u"abcdef");
    // The section starts at 1 and is 3 long, so 1 to 3 change and 0 and 4 keep background -1.
    RichEdit_ColourASection(edit, kRed, kYellow, {1, 3, 0}, Bold());
    EXPECT_EQ(edit.CharFormat(0).background, -1);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(edit.CharFormat(p), (TRichCharFormat{kRed, kYellow, Bold()})) << p;
    EXPECT_EQ(edit.CharFormat(4).background, -1);
    // Only the background changes with RichEdit_SetSelBgColor.
    RichEdit_SetSelBgColor(edit, kWhite);
    EXPECT_EQ(edit.CharFormat(2), (TRichCharFormat{kRed, kWhite, Bold()}));
}

TEST(RichEditOperations, CentringALine) {
    struct Case {
        int32_t client_height, first, line, expected_first;
    } cases[] = {
        {110, 0, 20, 16},  // 10 lines of 11 pixels: the line is 5th of 10
        {115, 3, 20, 16},  // 10.45 lines: 10
        {121, 0, 20, 15},  // 11 lines: round(5.5) = 6 (halves to even)
        {11, 5, 20, 20},   // room for one line: it becomes the first
        {110, 0, 2, 0},    // not above the first line
    };
    for (const Case& c : cases) {
        TRichEdit edit;
        std::u16string text;
        for (int i = 0; i < 40; ++i) text += u"line\r\n";
        edit.SetText(text);
        edit.Font.SetHeight(-11);
        edit.ClientHeight = c.client_height;
        // The start position varies, but the first two cases show the result does not depend on
        // it: from 0 or 3, both end at 16.
        edit.Perform(EM_LINESCROLL, 0, c.first);
        CentreLineVerticallyInEdit(edit, c.line);
        EXPECT_EQ(edit.FirstVisibleLine(), c.expected_first) << c.client_height << " " << c.line;
    }
}

TEST(RichEditOperations, ScrollingToAPosition) {
    TRichEdit edit;
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"line\r\n";
    edit.SetText(text);
    edit.Font.SetHeight(-10);
    edit.ClientHeight = 50;
    // A negative position, and then a hidden parent, leave the control unfocused.
    RichEdit_ScrollToPOsition(edit, -1);
    EXPECT_FALSE(edit.Focused());
    edit.ParentShowing = false;
    RichEdit_ScrollToPOsition(edit, 100);
    EXPECT_FALSE(edit.Focused());
    edit.ParentShowing = true;
    RichEdit_ScrollToPOsition(edit, 100);  // line 20 of 5 visible
    EXPECT_TRUE(edit.Focused());
    EXPECT_EQ(edit.SelStart(), 100);
    EXPECT_EQ(edit.FirstVisibleLine(), 16);
}

TEST(SettingsFrame, AFrameOnAFormWithItsControls) {
    TForm form;
    // Each component registers with the owner passed to its constructor; the form lists the frame
    // and the frame lists the edit, so the form holds one component.
    auto* frame = new TReadAndSaveIniFrame(&form);
    auto* edit = new TRichEdit(frame);
    // cansavedata starts false on a new frame.
    EXPECT_FALSE(frame->cansavedata);
    frame->cansavedata = true;
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), frame);
    EXPECT_EQ(frame->Components(0), edit);
}

}  // namespace
