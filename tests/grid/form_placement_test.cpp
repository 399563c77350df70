/*
 * Tests placing a form beside a reference form inside the global work area, and the up-down
 * control's range helper, change event and wrapping. Placement tests swap in a known Work_Area
 * through WorkAreaScope, call PlaceBesideForm and check that only the position changed. Up-down
 * tests click buttons directly and read back the position, each click's boolean result and what
 * OnChangingEx saw.
 */
#include "grid/FormPlacement.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {
namespace {

// Keeps the work area of the test and gives the previous one back.
class WorkAreaScope {
public:
    // Saves the global before overwriting it, so the destructor restores it and later tests see
    // the work area they started with.
    explicit WorkAreaScope(const TRect& area) : saved_(Work_Area) { Work_Area = area; }
    ~WorkAreaScope() { Work_Area = saved_; }

private:
    TRect saved_;
};

struct PlacementCase {
    const char* name;
    TRect reference;  // left, top, width, height
    bool reference_visible;
    TPoint expected;
};

TEST(PlaceBesideFormTest, PutsTheFormBesideAboveOrBelowItsReference) {
    WorkAreaScope area({0, 0, 1920, 1040});
    // The right side wins when it fits: a reference ending at 900 puts the form's left there.
    // Otherwise the roomier side is used: 1000 - 449 = 551. When neither side fits, the form goes
    // above (700 - 300 = 400) or below (300), with its left held at 1920 - 449 = 1471.
    const PlacementCase cases[] = {
        {"room on the right", {100, 50, 800, 600}, true, {900, 50}},
        {"more room on the left", {1000, 50, 800, 600}, true, {551, 50}},
        {"reference covers the work area", {0, 0, 1920, 1040}, true, {1920 - 449, 1040 - 300}},
        {"hidden reference", {100, 50, 800, 600}, false, {7, 9}},
        // Fits neither side, more room above than below.
        {"above", {10, 700, 1900, 200}, true, {1920 - 449, 400}},
        // Fits neither side, more room below: below the reference.
        {"below", {10, 100, 1900, 200}, true, {1920 - 449, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm reference;
        // Right and Bottom carry the width and height here, not edges, because SetBounds takes
        // left, top, width, height.
        reference.SetBounds(c.reference.Left, c.reference.Top, c.reference.Right, c.reference.Bottom);
        reference.Visible = c.reference_visible;
        TForm form;
        // The start at 7, 9 is what the hidden-reference case expects back.
        form.SetBounds(7, 9, 449, 300);
        PlaceBesideForm(form, &reference);
        EXPECT_EQ(form.Left(), c.expected.X);
        EXPECT_EQ(form.Top(), c.expected.Y);
        EXPECT_EQ(form.Width(), 449);
        EXPECT_EQ(form.Height(), 300);
    }
}

TEST(PlaceBesideFormTest, AFormLargerThanTheWorkAreaKeepsItsCaptionOnScreen) {
    // A form wider than 1000 is held at left 0 and, fitting neither side, goes below the reference
    // at 50 + 200 = 250. One taller than 800 is held at top 0 with left 1000 - 800 = 200. A
    // reference at -40 still leaves room on the right, at 310, but the top is raised to 0.
    WorkAreaScope area({0, 0, 1000, 800});
    struct Case {
        const char* name;
        TRect reference;  // left, top, width, height
        TPoint size;
        TPoint expected;
    };
    const Case cases[] = {
        {"wider, reference on the left", {10, 50, 300, 200}, {1200, 300}, {0, 250}},
        {"wider, reference on the right", {600, 50, 300, 200}, {1200, 300}, {0, 250}},
        {"taller, more room above", {10, 600, 300, 150}, {800, 900}, {200, 0}},
        {"taller, more room below", {10, 50, 300, 150}, {800, 900}, {200, 0}},
        {"reference above the screen", {10, -40, 300, 150}, {200, 100}, {310, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm reference;
        reference.SetBounds(c.reference.Left, c.reference.Top, c.reference.Right, c.reference.Bottom);
        TForm form;
        form.SetBounds(7, 9, c.size.X, c.size.Y);
        PlaceBesideForm(form, &reference);
        EXPECT_EQ(form.Left(), c.expected.X);
        EXPECT_EQ(form.Top(), c.expected.Y);
        EXPECT_EQ(form.Width(), c.size.X);
        EXPECT_EQ(form.Height(), c.size.Y);
    }
}

TEST(PlaceBesideFormTest, LimitsAreZeroAndTheWorkAreasFarEdges) {
    WorkAreaScope area({0, 0, 1000, 800});
    // Too wide for the room on the left: held at 0, and since it does not fit
    // beside, it goes below (the room below is larger than the top).
    TForm reference;
    // This leaves only 50 px on the right and 300 on the left, both short of the form's 400.
    reference.SetBounds(300, 20, 650, 100);
    TForm form;
    form.SetBounds(0, 0, 400, 900);
    PlaceBesideForm(form, &reference);
    EXPECT_EQ(form.Left(), 0);
    EXPECT_EQ(form.Top(), 0);  // taller than the work area: the caption stays on screen

    TForm unmoved;
    unmoved.SetBounds(5, 6, 10, 10);
    PlaceBesideForm(unmoved, nullptr);
    EXPECT_EQ(unmoved.Left(), 5);
    EXPECT_EQ(unmoved.Top(), 6);
}

TEST(SetUpDownFullRangeTest, BothArrowsStillMoveAfterwards) {
    TUpDown up_down;
    up_down.SetPosition(100);  // at the default maximum: the up arrow is stuck
    // ClickButton returns whether the position changed.
    EXPECT_FALSE(up_down.ClickButton(btNext));
    SetUpDownFullRange(up_down);
    EXPECT_EQ(up_down.Min(), -10000);
    EXPECT_EQ(up_down.Max(), 10000);
    EXPECT_EQ(up_down.Position(), 0);
    EXPECT_TRUE(up_down.ClickButton(btNext));
    EXPECT_EQ(up_down.Position(), 1);
    EXPECT_TRUE(up_down.ClickButton(btPrev));
    EXPECT_TRUE(up_down.ClickButton(btPrev));
    EXPECT_EQ(up_down.Position(), -1);
}

TEST(UpDownTest, TheChangingEventSeesDirectionAndMayRefuse) {
    TUpDown up_down;
    SetUpDownFullRange(up_down);
    TUpDownDirection seen = updNone;
    int32_t seen_value = 0;
    bool allow_next = false;
    up_down.OnChangingEx = [&](TObject*, bool& allow, int32_t value, TUpDownDirection direction) {
        seen = direction;
        seen_value = value;
        allow = allow_next;
    };
    // From 0 the down arrow proposes -1; the handler refuses it, so the click reports false and
    // the position stays at 0.
    EXPECT_FALSE(up_down.ClickButton(btPrev));
    EXPECT_EQ(seen, updDown);
    EXPECT_EQ(seen_value, -1);
    EXPECT_EQ(up_down.Position(), 0);
    allow_next = true;
    EXPECT_TRUE(up_down.ClickButton(btNext));
    EXPECT_EQ(seen, updUp);
    EXPECT_EQ(up_down.Position(), 1);

    up_down.Enabled = false;
    EXPECT_FALSE(up_down.ClickButton(btNext));
    EXPECT_EQ(up_down.Position(), 1);
    EXPECT_TRUE(IsKindOf(&up_down, u"TWinControl"));
}

TEST(UpDownTest, WrapGoesRoundAtTheEnds) {
    TUpDown up_down;
    up_down.SetMin(0);
    up_down.SetMax(2);
    // With Wrap set, passing either end of 0..2 jumps to the other end instead of stopping.
    up_down.Wrap = true;
    up_down.SetPosition(2);
    EXPECT_TRUE(up_down.ClickButton(btNext));
    EXPECT_EQ(up_down.Position(), 0);
    EXPECT_TRUE(up_down.ClickButton(btPrev));
    EXPECT_EQ(up_down.Position(), 2);
}

}  // namespace
}  // namespace cv
