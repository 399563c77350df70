/*
 * Checks how text is split into word chunks, which chunks run against the line's direction, how
 * such runs are reordered and fitted into a width, and how the text drawer places and colours
 * them. Every drawing call goes to a canvas whose painter records operations instead of drawing,
 * so tests read back each operation's kind, text, position, clip and drawing state. The fixed
 * metrics make every width exact, which is what the pixel values below are worked from. The
 * Painting fixture builds chunk lists through Load and filters the recorded operations by kind,
 * always in the order they were made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/search/RTL_and_LTR_Painting.h"

using namespace cv;

// Against the deterministic metrics: the default font is 5 pixels a unit
// (6 in bold) and 11 pixels a line.

namespace {

// The two locale identifiers pick the language handed to LoadFrom and the drawers; Load uses
// kHebrew for any direction other than left to right.
constexpr LCID kEnglish = 0x0409;
constexpr LCID kHebrew = 0x040D;

// Converting to UTF-8 makes failure messages print readable text, including the Hebrew cases.
std::string Show(std::u16string_view s) { return UTF8Encode(std::u16string(s)); }

// Chunk texts in list order, so the expected vectors below read left to right in list order, not
// in painted order.
std::vector<std::string> Texts(const TWordChunkList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(Show(list.Chunk(i).w));
    return out;
}

// One flag per chunk, in list order, telling whether that chunk runs against the list's base
// direction.
std::vector<bool> OddFlags(const TWordChunkList& list) {
    std::vector<bool> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Chunk(i).odd_direction);
    return out;
}

// The canvas is declared after metrics and painter because it takes both and members are
// initialised in declaration order; moving it up would hand it unconstructed objects.
struct Painting : ::testing::Test {
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas{metrics, &painter};

    // The pointers point into painter.ops, so they are only good until that vector is cleared or
    // grows; tests call Ops again after each clear.
    std::vector<const TCanvasOp*> Ops(TCanvasOpKind kind) const {
        std::vector<const TCanvasOp*> out;
        for (const TCanvasOp& op : painter.ops)
            if (op.kind == kind) out.push_back(&op);
        return out;
    }
    std::vector<std::string> TextsOut() const {
        std::vector<std::string> out;
        for (const TCanvasOp* op : Ops(cop_text_out)) out.push_back(Show(op->text));
        return out;
    }
    // The x of every text-out, in recording order; for right-to-left output it is the right edge,
    // since text align is then TA_RIGHT.
    std::vector<int32_t> XsOut() const {
        std::vector<int32_t> out;
        for (const TCanvasOp* op : Ops(cop_text_out)) out.push_back(op->x);
        return out;
    }
    // A negative sw_start means no search word: the text's length is passed as the start, with
    // length 0, and no list of marks is given.
    std::unique_ptr<TWordChunkList> Load(const std::u16string& text, TBiDiMode direction = bdLeftToRight,
                        bool dadezidancing = false, int32_t sw_start = -1, int32_t sw_length = 0,
                        char16_t pad = u'|') {
        // The dadezidance flag goes both to the constructor and to LoadFrom, so a list and its
        // load always agree.
        auto list = std::make_unique<TWordChunkList>(BogStandardColoursAndTypeface(), pad, dadezidancing);
        list->LoadFrom(text, sw_start < 0 ? static_cast<int32_t>(text.size()) : sw_start, sw_length,
                      nullptr, canvas, direction == bdLeftToRight ? kEnglish : kHebrew, direction,
                      dadezidancing);
        return list;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Word chunks

TEST_F(Painting, ChunksOfLeftToRightText) {
    // Punctuation is its own chunk, a number with a point stays whole, a tag after a space stands
    // alone but a tag touching a word joins it, a second space joins the next word, and leading
    // spaces are dropped.
    struct {
        std::u16string text;
        std::vector<std::string> chunks;
    } const cases[] = {
        {u"abc, def", {"abc", ",", " ", "def"}},
        {u"3.14", {"3.14"}},
        {u"the <b>word", {"the", " ", "<b>", "word"}},
        {u"word<b>x", {"word<b>", "x"}},
        {u"a  b", {"a", " ", " b"}},
        {u"a  ", {"a", " ", " "}},
        {u"  lead", {"lead"}},
        {u"    ", {}},
    };
    // Plain Latin text never sets has_odd_directions, whatever its chunks.
    for (const auto& c : cases) {
        const auto list = Load(c.text);
        EXPECT_EQ(Texts(*list), c.chunks) << Show(c.text);
        EXPECT_FALSE(list->has_odd_directions) << Show(c.text);
    }
    const auto list = Load(u"abc, def");
    // 15 pixels is three units at 5 pixels each.
    EXPECT_EQ(list->Chunk(0).pixel_width, 15);
    EXPECT_TRUE(static_cast<bool>(list->Chunk(0).colourAndFont.default_colours));
    // Index 9 lies beyond the four chunks and gives an empty chunk.
    EXPECT_EQ(list->GetAWordChunk(9).w, u"");
}

// These starts read as 1-based: 5 names the c of cat. The return value 2 is the padded chunk's
// index; the pad char goes before the word and after the space that follows it.
TEST_F(Painting, SearchWordIsPaddedAndCentred) {
    TWordChunkList list(BogStandardColoursAndTypeface(), u'|', true);
    EXPECT_EQ(list.LoadFrom(u"the cat sat", 5, 3, nullptr, canvas, kEnglish, bdLeftToRight, true), 2);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"the", " ", "|cat", " |", "sat"}));
    TWordChunkList beyond(BogStandardColoursAndTypeface(), u'|', true);
    // A start beyond the text returns 4, the last chunk's index; loading empty text into the same
    // list returns -1.
    EXPECT_EQ(beyond.LoadFrom(u"the cat sat", 40, 3, nullptr, canvas, kEnglish, bdLeftToRight, false), 4);
    EXPECT_EQ(beyond.LoadFrom(u"", 1, 3, nullptr, canvas, kEnglish, bdLeftToRight, false), -1);
}

// The mark is on from char 5 to 8, which covers cat; a chunk inside a mark takes the mark's
// typeface for measuring and loses default_colours.
TEST_F(Painting, ChunksTakeTheirMarksFontForMeasuring) {
    TExtraFontList marks;
    alignas(4) TExtraFontRec mark;
    mark.basics.switch_on_at_char = 5;
    mark.basics.switch_off_at_char = 8;
    mark.default_typeface = {tf_bold};
    marks.AddOne(mark);
    TWordChunkList list(BogStandardColoursAndTypeface(), u' ', false);
    list.LoadFrom(u"the cat sat", 11, 0, &marks, canvas, kEnglish, bdLeftToRight, false);
    ASSERT_EQ(Texts(list), (std::vector<std::string>{"the", " ", "cat", " ", "sat"}));
    EXPECT_FALSE(static_cast<bool>(list.Chunk(2).colourAndFont.default_colours));
    // 18 is three units at 6 pixels in bold, against 15 for sat in the plain font.
    EXPECT_EQ(list.Chunk(2).pixel_width, 18);  // bold
    EXPECT_EQ(list.Chunk(4).pixel_width, 15);
    EXPECT_TRUE(canvas.Font().Style().Empty());  // the canvas got its style back
}

// Which chunks run against the base direction comes from the resolved levels:
// spaces between two words of the other direction go with them, a space
// between the two directions goes with the line.
TEST_F(Painting, DirectionsOfMixedText) {
    // Chunks: word, space, abc, space, def, space, word; abc to def run against the right-to-left
    // base and take the space between them along.
    const auto rtl = Load(u"\u05E9\u05DC\u05D5\u05DD abc def \u05E9\u05DC\u05D5\u05DD",
                                    bdRightToLeft);
    EXPECT_EQ(rtl->Count(), 7);
    EXPECT_EQ(OddFlags(*rtl), (std::vector<bool>{false, false, true, true, true, false, false}));
    EXPECT_TRUE(rtl->has_odd_directions);
    EXPECT_EQ(rtl->BaseDirection, bdRightToLeft);

    const auto ltr = Load(u"abc \u05D0\u05D1 \u05D2\u05D3 def");
    EXPECT_EQ(OddFlags(*ltr), (std::vector<bool>{false, false, true, true, true, false, false}));

    // Digits run left to right, so inside right-to-left text the 12 alone is flagged.
    const auto numbers = Load(u"\u05D0\u05D1 12 \u05D2\u05D3", bdRightToLeft);
    EXPECT_EQ(OddFlags(*numbers), (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(Painting, LeftToRightRunsAreReversedInRightToLeftText) {
    const auto rtl = Load(u"\u05E9\u05DC\u05D5\u05DD abc def \u05E9\u05DC\u05D5\u05DD",
                              bdRightToLeft);
    // Reversing the chunks of an odd run in place turns abc, space, def into def, space, abc at
    // indices 2 to 4.
    ReorderAnyLTRSinRTLSequences(*rtl, 0, rtl->Count() - 1);
    EXPECT_EQ(Texts(*rtl)[2], "def");
    EXPECT_EQ(Texts(*rtl)[4], "abc");

    // Runs marked by hand: a final space keeps its place, two chunks stay.
    struct {
        std::u16string text;
        std::vector<bool> odd;
        std::vector<std::string> after;
    } const cases[] = {
        {u"ab cd ef", {true, true, true, true, false}, {"cd", " ", "ab", " ", "ef"}},
        {u"ab cd ef", {true, true, true, true, true}, {"ef", " ", "cd", " ", "ab"}},
        {u"ab cd ef", {true, true, false, true, true}, {"ab", " ", "cd", " ", "ef"}},
        {u"ab cd ef", {false, true, true, true, false}, {"ab", "cd", " ", " ", "ef"}},
    };
    for (const auto& c : cases) {
        const auto list = Load(c.text);
        ASSERT_EQ(list->Count(), 5);
        for (int32_t i = 0; i < 5; ++i) list->HolderAt(i)->data.odd_direction = c.odd[static_cast<size_t>(i)];
        ReorderAnyLTRSinRTLSequences(*list, 0, 4);
        EXPECT_EQ(Texts(*list), c.after) << ::testing::PrintToString(c.odd);
    }
    const auto list = Load(u"ab cd ef");
    // Indices outside the list are held to 0 and 4; with no flag set, nothing moves.
    ReorderAnyLTRSinRTLSequences(*list, -5, 99);  // bounds are held to the list
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"ab", " ", "cd", " ", "ef"}));
}

TEST_F(Painting, WhichWordsFit) {
    // Each letter is 5 pixels, so each two-letter word is 10 and each space 5.
    const auto list = Load(u"ab cd ef");  // 10, 5, 10, 5, 10 pixels
    struct {
        int32_t first, width;
        bool skip;
        int32_t last, span_width;
    } const cases[] = {
        {0, 9, false, -1, 0},    // narrower than the first chunk
        {0, 30, false, 3, 30},   // up to the space
        {0, 30, true, 3, 25},    // the space ending the span does not count
        {0, 99, true, 4, 40},
        {1, 20, true, 3, 10},    // the first space is passed over
        {1, 9, true, 1, 0},      // passed over and never counted: not negative
        {5, 99, false, 4, 0},
    };
    for (const auto& c : cases) {
        TWordFitSpan span;
        list->WhichWordsFit(c.first, c.width, span, c.skip);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last) << c.first << " " << c.width << " " << c.skip;
        EXPECT_EQ(span.width, c.span_width) << c.first << " " << c.width << " " << c.skip;
    }
    // 20 comes from the chunks themselves, not from the span's stored width of 9.
    EXPECT_EQ(list->LineWidth({0, 2, 9}), 20);
    int32_t x = 50;
    // Shifting by chunk 0 moves x left by its 10 pixels, from 50 to 40, and returns that width.
    EXPECT_EQ(ShiftUpLinePixels(x, list->Chunk(0), true), 10);
    EXPECT_EQ(x, 40);
}

// ---------------------------------------------------------------------------
// Search-word positions

TEST(FindBoundedSWPositions, OccurrencesAndBounds) {
    // Each pair holds a 1-based start and that start plus the length: cat at 0-based 0 gives 1 and
    // 4.
    struct {
        std::u16string typed, text;
        std::vector<std::pair<int32_t, int32_t>> found;
    } const cases[] = {
        {u"cat", u"cat category", {{1, 4}}},
        {u"*cat*", u"cat category", {{1, 4}, {5, 8}}},
        {u"cat", u"cats", {}},
        {u"cat", u"the CAT, Cat", {{5, 8}, {10, 13}}},
        // Upper-casing keeps lengths: sharp s and a ligature stay one unit.
        {u"cat", u"stra\u00DFe \uFB01 cat", {{10, 13}}},
        {u"cat", u"\U0001D400cat cat", {{7, 10}}},  // a letter beyond the BMP bounds it
    };
    for (const auto& c : cases) {
        TSearchWordItems words;
        words.fLCID = kEnglish;
        TIntegerDynArray indices;
        // AddedSearchWords parses the typed text into search items; fLCID is set first so the
        // items take the English locale.
        words.AddedSearchWords(c.typed, indices);
        const auto found = FindBoundedSWPositionsInString(words, c.text);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int32_t i = 0; i < found->Count(); ++i)
            got.emplace_back(LoInt64(found->GetAValue(i)), HiInt64(found->GetAValue(i)));
        EXPECT_EQ(got, c.found) << Show(c.typed) << " in " << Show(c.text);
    }
}

TEST(PaintingHelpers, IsANumber) {
    struct {
        std::u16string text;
        bool number;
    } const cases[] = {
        {u"12,5%", true}, {u"12a", false}, {u"", true},       {u"-1.5", true},
        {u"1e3", true},   {u"\u0663\u0664", true}, {u"12 5", false}, {u"%", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsANumber(c.text), c.number) << Show(c.text);
}

TEST(PaintingHelpers, PlacesAndStyles) {
    // x is (10+111)/2 = 60; y is 20 + (40-11)/2 = 34 for a 40-pixel-tall rect.
    EXPECT_EQ(ComputedRectDeadCentre({10, 20, 111, 60}, 11), (TPoint{60, 34}));
    // A rect only 21 pixels tall leaves y at its top, 20.
    EXPECT_EQ(ComputedRectDeadCentre({10, 20, 111, 41}, 11), (TPoint{60, 20}));
    EXPECT_EQ(GetMyTextFlags(bdLeftToRight), ETO_CLIPPED);
    EXPECT_EQ(GetMyTextFlags(bdRightToLeft), ETO_CLIPPED | ETO_RTLREADING);
    EXPECT_EQ(GetMyDisplayMargins(4, true), 4);
    EXPECT_EQ(GetMyDisplayMargins(4, false), 0);
    EXPECT_EQ(LargerTypeFaceToFontStyles({tf_bold}, {tf_strikeout}), (TFontStyles{fsBold, fsStrikeOut}));
    EXPECT_EQ(LargerOfTwoTypeFaces({}, {tf_italics}), (Ttypeface_Set{tf_italics}));
    // When both sets are non-empty, bold wins over italics; an empty set gives way to the other.
    EXPECT_EQ(LargerOfTwoTypeFaces({tf_bold}, {tf_italics}), (Ttypeface_Set{tf_bold}));
    alignas(4) TExtraFontRec a;
    alignas(4) TExtraFontRec b;
    EXPECT_FALSE(ColourOrTypeFacesDifferent(a, b));
    // A change in spareInts alone counts as a difference, so the comparison covers that part of
    // the record too.
    b.spareInts[35] = 1;
    EXPECT_TRUE(ColourOrTypeFacesDifferent(a, b));
}

TEST_F(Painting, MeasuringHelpers) {
    // Five units at 5 pixels give 25 wide and one 11-pixel line; the third argument turns 25 into
    // 27.
    EXPECT_EQ(CanvasPixelWidthAndHeight(u"a b c", canvas), (TSize{25, 11}));
    EXPECT_EQ(CanvasPixelWidthAndHeight(u"a b c", canvas, true), (TSize{27, 11}));
    EXPECT_EQ(ComputedTextHeight(canvas), 11);
    // The displacement is units times 5: 3 gives 15 and -2 gives -10.
    EXPECT_EQ(ComputedTextDisplacement(canvas, 3), 15);
    EXPECT_EQ(ComputedTextDisplacement(canvas, 0), 0);
    EXPECT_EQ(ComputedTextDisplacement(canvas, -2), -10);
    // INT32_MAX times 5 would overflow a 32-bit int; the result is held positive instead of
    // wrapping.
    EXPECT_GT(ComputedTextDisplacement(canvas, INT32_MAX), 0);  // held, never wrapped

    TPoint at{100, 7};
    // Right to left, x moves left by the string's 15 pixels, from 100 to 85, and the trailing
    // space is drawn first as " ab".
    TransparentPutAString(bdRightToLeft, {0, 0, 200, 20}, canvas, at, u"ab ", false);
    EXPECT_EQ(at, (TPoint{85, 7}));
    // Left to right, x moves right by 10, from 85 to 95.
    TransparentPutAString(bdLeftToRight, {0, 0, 200, 20}, canvas, at, u"ab", false);
    EXPECT_EQ(at, (TPoint{95, 7}));
    ASSERT_EQ(TextsOut(), (std::vector<std::string>{" ab", "ab"}));
    EXPECT_EQ(Ops(cop_text_out)[0]->state.bk_mode, TRANSPARENT);
}

// The shortened form is drawn; the caller's text stays as it was.
TEST_F(Painting, EllipsisOutputNeverChangesTheText) {
    const std::u16string path = u"C:\\texts\\corpus\\novel.txt";
    const std::u16string plain = u"a rather long line of text";
    // The strings are passed by reference; the checks after these calls show that only the drawn
    // copies are shortened.
    EllipsisOutputALine(canvas, path, {0, 0, 500, 20}, 80);
    EllipsisOutputALine(canvas, plain, {0, 0, 500, 20}, 60);
    EllipsisOutputALine(canvas, u"short", {0, 0, 500, 20}, 60);
    EXPECT_EQ(path, u"C:\\texts\\corpus\\novel.txt");
    EXPECT_EQ(plain, u"a rather long line of text");
    const auto drawn = Ops(cop_draw_text);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(Show(drawn[0]->text), "C:\\...\\novel.txt");
    // The clip is the rect cut to the given width of 80 from its left edge.
    EXPECT_EQ(drawn[0]->clip, (TRect{0, 0, 80, 20}));
    EXPECT_EQ(Show(drawn[1]->text), "a rather ...");
    EXPECT_EQ(Show(drawn[2]->text), "short");
    // Whole characters give way: a pair is never split.
    EXPECT_EQ(canvas.EllipsisForm(u"ab\U0001F600cde", 30, DT_END_ELLIPSIS), u"ab...");
}

// ---------------------------------------------------------------------------
// The text drawer on plain cells

TEST_F(Painting, PlainCellLeftToRight) {
    TMyTextDrawer drawer;
    // Empty text returns 0 and records nothing, not even the background fill.
    EXPECT_EQ(drawer.DrawAChunkofText(u"", canvas, {0, 0, 100, 20}, kEnglish), 0);
    EXPECT_TRUE(painter.ops.empty());

    EXPECT_EQ(drawer.DrawAChunkofText(u"abc def", canvas, {10, 5, 110, 25}, kEnglish), 13);
    // One background fill and three text-outs.
    ASSERT_EQ(painter.ops.size(), 4u);
    EXPECT_EQ(painter.ops[0].kind, cop_fill_rect);
    EXPECT_EQ(painter.ops[0].clip, (TRect{10, 5, 110, 25}));
    EXPECT_EQ(painter.ops[0].state.brush.Color, BogStandardColours().colours[tct_background]);
    EXPECT_EQ(TextsOut(), (std::vector<std::string>{"abc", " ", "def"}));
    // Words follow on from the rect's left, 10: abc is 15 wide, so the space starts at 25 and def
    // at 30.
    EXPECT_EQ(XsOut(), (std::vector<int32_t>{10, 25, 30}));
    for (const TCanvasOp* op : Ops(cop_text_out)) {
        EXPECT_EQ(op->y, 5);
        EXPECT_EQ(op->options, ETO_CLIPPED);
        EXPECT_EQ(op->clip, (TRect{10, 5, 110, 25}));
        EXPECT_EQ(op->state.text_align, TA_LEFT);
        EXPECT_EQ(op->state.font_color, clBlack);
    }
}

TEST_F(Painting, WrappedCellsCountTheirLines) {
    TMyTextDrawer drawer;
    const std::u16string text = u"aaaa bbbb cccc";
    const TRect rect{0, 0, 70, 200};
    // In a 70-wide rect with 5-pixel margins, 60 pixels are left: aaaa, space, bbbb, space make
    // 50, and cccc would reach 70, so it wraps. Two lines of 13 give 26.
    EXPECT_EQ(drawer.DrawAChunkofText(text, canvas, rect, kEnglish, default_aligned, false, false,
                                      true, false),
              26);
    EXPECT_EQ(TextsOut(), (std::vector<std::string>{"aaaa", " ", "bbbb", " ", "cccc"}));
    EXPECT_EQ(XsOut(), (std::vector<int32_t>{5, 25, 30, 50, 5}));
    painter.ops.clear();
    // Fitted lines end with their span: one more line height.
    EXPECT_EQ(drawer.DrawAChunkofText(text, canvas, rect, kEnglish, centre_aligned, false, false,
                                      true, false),
              39);
    EXPECT_EQ(XsOut(), (std::vector<int32_t>{12, 32, 37, 57, 25}));
}

// Wrapping ends at the rect's bottom edge, wherever the rect lies.
TEST_F(Painting, WrappingStopsAtTheBottomEdge) {
    TMyTextDrawer drawer;
    const std::u16string text = u"aaaa bbbb cccc dddd eeee ffff";
    // The rect is 26 tall, room for lines at 1000 and 1013; a third line at 1026 would start at
    // the bottom edge, so wrapping stops.
    drawer.DrawAChunkofText(text, canvas, {0, 1000, 40, 1026}, kEnglish, default_aligned, false,
                            false, true, false);
    std::vector<int32_t> ys;
    for (const TCanvasOp* op : Ops(cop_text_out))
        if (ys.empty() || ys.back() != op->y) ys.push_back(op->y);
    EXPECT_EQ(ys, (std::vector<int32_t>{1000, 1013}));
}

TEST_F(Painting, WordTooWideGetsAMiddleEllipsis) {
    struct {
        std::u16string word;
        int32_t width;
        std::u16string shown;
    } const cases[] = {
        {u"abcdefghi", 10, u"ab\u2026i"},
        {u"abcdefghij", 10, u"a\u2026"},
        {u"abcdefghij", 45, u"abcd\u2026hij"},
        // Characters are whole: pairs and marks stay with their base.
        {u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606\U0001F607"
         u"\U0001F608",
         10, u"\U0001F600\U0001F601\u2026\U0001F608"},
        {u"abcd\u0301efghi", 10, u"ab\u2026i"},
        {u"abe\u0301fghij", 10, u"a\u2026j"},
    };
    for (const auto& c : cases) {
        painter.ops.clear();
        TMyTextDrawer drawer;
        drawer.DrawAChunkofText(c.word, canvas, {0, 0, c.width, 20}, kEnglish);
        const auto drawn = Ops(cop_draw_text);
        ASSERT_EQ(drawn.size(), 1u) << Show(c.word);
        EXPECT_EQ(Show(drawn[0]->text), Show(c.shown)) << Show(c.word);
        // Each shortened word is drawn with DT_RIGHT set in its options.
        EXPECT_EQ(drawn[0]->options & DT_RIGHT, DT_RIGHT);
    }
}

TEST_F(Painting, PlainCellRightToLeft) {
    TMyTextDrawer drawer;
    drawer.DrawAChunkofText(u"\u05D0\u05D1 \u05D2\u05D3", canvas, {0, 0, 100, 20}, kHebrew);
    // Painting starts at the right edge, 100: the first word is 10 wide, so the space is at 90 and
    // the next word at 85.
    EXPECT_EQ(XsOut(), (std::vector<int32_t>{100, 90, 85}));
    for (const TCanvasOp* op : Ops(cop_text_out)) {
        EXPECT_EQ(op->state.text_align, TA_RIGHT);
        EXPECT_EQ(op->options, ETO_CLIPPED | ETO_RTLREADING);
    }
    // TA_RIGHT is only set for the drawing; the canvas gets TA_LEFT back afterwards.
    EXPECT_EQ(canvas.TextAlign(), TA_LEFT);
}

// A left-to-right phrase inside right-to-left text is painted in its own
// order from the right.
TEST_F(Painting, MixedLineKeepsThePhraseOrder) {
    TMyTextDrawer drawer;
    // The seven chunks are 10, 5, 15, 5, 15, 5 and 10 pixels, 65 in all.
    drawer.DrawAChunkofText(u"\u05D0\u05D1 abc def \u05D2\u05D3", canvas, {0, 0, 200, 20}, kHebrew,
                            centre_aligned, false, false, false, false);
    const std::vector<std::string> texts = TextsOut();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[2], "def");
    EXPECT_EQ(texts[4], "abc");
    const std::vector<int32_t> xs = XsOut();
    // Centred from the right, the first x is 200 - (200-65)/2 = 133.
    EXPECT_EQ(xs[0], 200 - (200 - 65) / 2);
    // Each later x is smaller, so the line is painted leftwards from there.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i], xs[i - 1]);
}

TEST_F(Painting, SearchWordsAreMarked) {
    TMyTextDrawer drawer;
    drawer.AddASearchRequest(u"cat");
    EXPECT_TRUE(drawer.LineContainsAnySearchWords(u"the cat sat"));
    // The bounds that FindBoundedSWPositions uses apply here too, so cats does not count.
    EXPECT_FALSE(drawer.LineContainsAnySearchWords(u"the cats"));
    drawer.DrawAChunkofText(u"the cat sat", canvas, {0, 0, 200, 20}, kEnglish);
    const auto outs = Ops(cop_text_out);
    ASSERT_EQ(outs.size(), 5u);
    const TMyCanvasColourRec search = StyleSearchColours();
    EXPECT_EQ(outs[2]->state.font_color, search.colours[tct_text]);
    EXPECT_EQ(outs[2]->state.brush.Color, search.colours[tct_background]);
    EXPECT_EQ(outs[2]->state.font_style, (TFontStyles{fsBold}));
    EXPECT_EQ(outs[0]->state.font_color, clBlack);
    // cat is measured bold, so sat starts at 15 + 5 + 18 + 5 = 43.
    EXPECT_EQ(outs[4]->x, 43);  // 'cat' measured bold: 15 + 5 + 18 + 5
    EXPECT_EQ(outs[0]->state.font_style, TFontStyles{});

    drawer.ClearAllSearches();
    EXPECT_FALSE(drawer.LineContainsAnySearchWords(u"the cat sat"));
    TSearchWordItems others;
    TIntegerDynArray indices;
    others.AddedSearchWords(u"sat", indices);
    // Another list can stand in for the drawer's own; passing nullptr goes back to fSearchlist.
    drawer.AssignOtherSWList(&others);
    EXPECT_EQ(&drawer.Searchlist(), &others);
    drawer.AssignOtherSWList(nullptr);
    EXPECT_EQ(&drawer.Searchlist(), drawer.fSearchlist.get());
}

TEST_F(Painting, DeletedEntriesAreStruckOutInTheGridsColour) {
    TMyTextDrawer drawer;
    drawer.SetMainFontFaceDeleted(true);
    // Set after construction, so the colour is read from the canvas when drawing, not when the
    // drawer is made.
    canvas.Font().SetColor(0x123456);
    drawer.DrawAChunkofText(u"gone", canvas, {0, 0, 100, 20}, kEnglish);
    const auto outs = Ops(cop_text_out);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_TRUE(outs[0]->state.font_style.Contains(fsStrikeOut));
    EXPECT_EQ(outs[0]->state.font_color, 0x123456);
}

// ---------------------------------------------------------------------------
// The text drawer on dadezidance lines

TEST_F(Painting, ConcLineAroundItsCentre) {
    TMyTextDrawer drawer;
    const TRect rect{0, 0, 200, 40};
    // Empty text draws nothing and returns the rect as it was.
    EXPECT_EQ(drawer.DrawConcText(u"", 1, 1, canvas, kEnglish, nullptr, rect, false, true, pra_screen),
              rect);
    EXPECT_TRUE(painter.ops.empty());

    EXPECT_EQ(drawer.DrawConcText(u"the cat sat", 5, 3, canvas, kEnglish, nullptr, rect, false, true,
                                  pra_screen),
              rect);
    EXPECT_TRUE(drawer.text_fits_within_Rect);
    // The padded search word starts at the centre, 100, and the following part runs rightwards: "
    // cat" is 20 wide, so the double space is at 120 and sat at 130. The preceding part comes
    // after: the is at 80 and its space at 95, ending at the centre.
    EXPECT_EQ(TextsOut(), (std::vector<std::string>{" cat", "  ", "sat", "the", " "}));
    EXPECT_EQ(XsOut(), (std::vector<int32_t>{100, 120, 130, 80, 95}));
    // y is (40-11)/2 = 14 on the single centred line.
    for (const TCanvasOp* op : Ops(cop_text_out)) EXPECT_EQ(op->y, 14);
}

TEST_F(Painting, PrintedConcLinesShowNoSelection) {
    for (TCVoutput output : {pra_screen, pra_printer, pra_print_preview}) {
        painter.ops.clear();
        TMyTextDrawer drawer;
        // Selected is passed as true here; only the screen shows the selected-text colour, while
        // the printer and preview use the plain text colour.
        drawer.DrawConcText(u"the cat sat", 5, 3, canvas, kEnglish, nullptr, {0, 0, 200, 40}, true,
                            false, output);
        const auto outs = Ops(cop_text_out);
        ASSERT_FALSE(outs.empty());
        const bool printed = output != pra_screen;
        EXPECT_EQ(outs[0]->state.font_color,
                  BogStandardColours().colours[printed ? tct_text : tct_selected_text])
            << int(output);
    }
}

TEST_F(Painting, ConcLineThatRunsOutOfLines) {
    TMyTextDrawer drawer;
    const std::u16string text = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
    // Painting: the layout stops at the first line that would leave the rect.
    drawer.DrawConcText(text, 1, 4, canvas, kEnglish, nullptr, {0, 0, 60, 50}, false, false,
                        pra_screen);
    EXPECT_FALSE(drawer.text_fits_within_Rect);
    std::vector<int32_t> ys;
    for (const TCanvasOp* op : Ops(cop_text_out))
        if (ys.empty() || ys.back() != op->y) ys.push_back(op->y);
    // The first line sits at (50-11)/2 = 19 and the next at 30; a third at 41 would end at 52,
    // past the bottom at 50.
    EXPECT_EQ(ys, (std::vector<int32_t>{19, 30}));

    // Measuring: the rect grows by a line height for each further line.
    painter.ops.clear();
    // fjust_measuring makes the same call lay out without recording operations and grow the
    // returned rect instead.
    drawer.fjust_measuring = true;
    const TRect grown = drawer.DrawConcText(text, 1, 4, canvas, kEnglish, nullptr, {0, 0, 60, 50},
                                            false, false, pra_screen);
    EXPECT_TRUE(painter.ops.empty());
    EXPECT_FALSE(drawer.text_fits_within_Rect);
    EXPECT_EQ(grown.Top, 0);
    // Five further lines at 11 pixels each take the bottom from 50 to 105.
    EXPECT_EQ(grown.Bottom, 50 + 5 * 11);  // lines 2 to 6 lie below the rect
}

TEST_F(Painting, CentreChunkThatDoesNotFitBeginsLineOne) {
    TMyTextDrawer drawer;
    // The start 4 is 1-based, the a of the long word; at 21 units it is 105 pixels, too wide to
    // centre.
    drawer.DrawConcText(u"ab averyveryverylongword", 4, 20, canvas, kEnglish, nullptr,
                        {0, 0, 150, 60}, false, false, pra_screen);
    const auto outs = Ops(cop_text_out);
    ASSERT_FALSE(outs.empty());
    EXPECT_EQ(Show(outs[0]->text), "averyveryverylongword");
    // The centre line would be at (60-11)/2 = 24, so the word is placed one line height lower.
    EXPECT_EQ(outs[0]->y, 24 + 11);
}

TEST_F(Painting, ConcLineRightToLeft) {
    TMyTextDrawer drawer;
    drawer.DrawConcText(u"\u05D0\u05D1 \u05D2\u05D3 \u05D4\u05D5", 4, 2, canvas, kHebrew,
                        nullptr, {0, 0, 200, 40}, false, false, pra_screen);
    const auto outs = Ops(cop_text_out);
    ASSERT_EQ(outs.size(), 5u);
    // The following part runs to the left of the centre, the preceding part
    // to its right.
    EXPECT_EQ(Show(outs[0]->text), Show(u"\u05D2\u05D3"));
    // The x values are right edges: the search word ends at the centre, 100, and the following
    // part goes left to 90 and 85.
    EXPECT_EQ(outs[0]->x, 100);
    EXPECT_EQ(outs[1]->x, 90);
    EXPECT_EQ(outs[2]->x, 85);
    EXPECT_EQ(Show(outs[3]->text), Show(u"\u05D0\u05D1"));
    // The preceding word ends at 115, to the right of its space at 105.
    EXPECT_EQ(outs[3]->x, 115);
    EXPECT_EQ(outs[4]->x, 105);
    for (const TCanvasOp* op : outs) {
        EXPECT_EQ(op->state.text_align, TA_RIGHT);
        EXPECT_EQ(op->options, ETO_CLIPPED | ETO_RTLREADING);
    }
}
