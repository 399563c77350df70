/*
 * Checks that nested BeginUpdate and EndUpdate calls on a column list box's lines hold back every
 * redraw until the outermost EndUpdate, which then redraws once, with the lines replaced in their
 * new order.
 */
#include <gtest/gtest.h>

#include "styledcontrols/MyStyledTMSComponents.h"

namespace cv {
namespace {

TEST(StyledColumnListbox, LinesReplacedInsideOneUpdateRedrawOnce) {
    TStyledColumnListbox box;
    box.Items().Add(u"b\t2");
    box.Items().Add(u"a\t1");
    box.Items().BeginUpdate();
    box.Items().BeginUpdate();
    box.Items().Clear();
    box.Items().Add(u"a\t1");
    box.Items().Add(u"b\t2");
    box.Items().EndUpdate();
    EXPECT_EQ(box.RedrawCount(), 0);  // the outer update is still open
    box.Items().EndUpdate();
    EXPECT_EQ(box.RedrawCount(), 1);
    ASSERT_EQ(box.Items().Count(), 2);
    EXPECT_EQ(box.Items()[0], u"a\t1");
}

}  // namespace
}  // namespace cv
