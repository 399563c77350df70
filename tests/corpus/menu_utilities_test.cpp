#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corpus/input/customise_menuU.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "tests/support/menu_items.h"

using namespace cv;

namespace {

// A form with a main menu File (Open, Save, Recent (One, Two)), Help, a popup
// menu with its own item Copy, and a component that is no menu item.
class MenuFormTest : public ::testing::Test {
protected:
    MenuFormTest() {
        auto* main = new TMainMenu(&form);
        file = Item(main->Items(), u"&File", 0);
        open = Item(file, u"Open...", 3);
        save = Item(file, u"Save", 1);
        recent = Item(file, u"Recent", 0);
        one = Item(recent, u"One", 0);
        two = Item(recent, u"Two", 0);
        help = Item(main->Items(), u"Help", 0);
        auto* popup = new TPopupMenu(&form);
        copy = Item(popup->Items(), u"Copy", 22);
        new TComponent(&form);
    }
    ~MenuFormTest() override { ClearMenuItemHolders(&holders); }

    TMenuItem* Item(TMenuItem* parent, const std::u16string& caption, int32_t tag) {
        return testing_support::AddMenuItem(&form, parent, caption, tag);
    }

    std::map<TMenuItem*, int> VisitCounts() {
        std::map<TMenuItem*, int> counts;
        ForEachMenuItem(&form, [&](TMenuItem* item) { ++counts[item]; });
        return counts;
    }

    TForm form;
    TMenuItem *file, *open, *save, *recent, *one, *two, *help, *copy;
    TList holders;
};

}  // namespace

TEST_F(MenuFormTest, EachItemIsVisitedOncePerWayItIsReached) {
    const auto counts = VisitCounts();
    // Top level once, one level down twice, two levels down three times;
    // items of the popup menu are components of the form too.
    const std::map<TMenuItem*, int> expected = {{file, 1}, {open, 2}, {save, 2}, {recent, 2},
                                                {one, 3},  {two, 3},  {help, 1}, {copy, 1}};
    EXPECT_EQ(counts, expected);
}

TEST_F(MenuFormTest, RepeatedVisitsOfAnIdempotentVisitLeaveOneResult) {
    // As the shortcut customisation uses it: set each tagged item from a table.
    const std::map<int32_t, TShortCut> stored = {{1, 0x4053}, {3, 0x404F}};
    ForEachMenuItem(&form, [&](TMenuItem* item) {
        if (item->Tag > 0) {
            const auto it = stored.find(item->Tag);
            item->ShortCut = it == stored.end() ? 0 : it->second;
        }
        if (item->Caption == u"Recent") item->Checked = !item->Checked;  // not idempotent
    });
    EXPECT_EQ(save->ShortCut, 0x4053);
    EXPECT_EQ(open->ShortCut, 0x404F);
    EXPECT_EQ(copy->ShortCut, 0);
    EXPECT_FALSE(recent->Checked);  // toggled twice: why visits must be harmless to repeat
}

TEST(MenuWalk, OwnersWithoutMenuItemsAreNeverVisited) {
    TForm form;
    new TMainMenu(&form);  // a menu alone: its root item is not the form's
    new TComponent(&form);
    int visits = 0;
    ForEachMenuItem(&form, [&](TMenuItem*) { ++visits; });
    ForEachMenuItem(nullptr, [&](TMenuItem*) { ++visits; });
    EXPECT_EQ(visits, 0);

    // Items owned by another component are reached only through a menu item of the form.
    TForm other;
    auto* top = new TMenuItem(&form);
    auto* sub = new TMenuItem(&other);
    top->Add(sub);
    ForEachMenuItem(&form, [&](TMenuItem*) { ++visits; });
    EXPECT_EQ(visits, 2);
    delete top;  // frees sub, which leaves the other form
    EXPECT_EQ(other.ComponentCount(), 0);
}

TEST_F(MenuFormTest, HolderListLooksUpByCaptionIndexAndTag) {
    EXPECT_EQ(IndexOfMenuItemCaption(&holders, u"Save"), -1);  // empty list
    EXPECT_EQ(AddMenuItemHolder(&holders, save), 0);
    EXPECT_EQ(AddMenuItemHolder(&holders, open), 1);
    EXPECT_EQ(AddMenuItemHolder(&holders, copy), 2);
    EXPECT_EQ(AddMenuItemHolder(&holders, copy), 3);

    struct CaptionCase {
        const char16_t* caption;
        int32_t index;
    };
    const CaptionCase captions[] = {
        {u"Save", 0}, {u"Open...", 1}, {u"Copy", 2},  // the first of two
        {u"save", -1}, {u"SAVE", -1},  // case counts
        {u"Save ", -1}, {u"", -1},
    };
    for (const auto& c : captions)
        EXPECT_EQ(IndexOfMenuItemCaption(&holders, c.caption), c.index)
            << UTF8Encode(c.caption);

    struct AtCase {
        int32_t index;
        TMenuItem* item;
        int32_t tag;
    };
    const AtCase at[] = {{0, save, 1}, {1, open, 3}, {3, copy, 22},
                         {-1, nullptr, 0}, {4, nullptr, 0}, {INT32_MIN, nullptr, 0}};
    for (const auto& c : at) {
        EXPECT_EQ(MenuItemAt(&holders, c.index), c.item) << c.index;
        EXPECT_EQ(MenuItemTagAt(&holders, c.index), c.tag) << c.index;
    }
    EXPECT_EQ(static_cast<TMyMenuItemHolder*>(holders[0])->data, save);
}

TEST_F(MenuFormTest, HoldersSortByCaptionIgnoringAsciiCase) {
    TMenuItem* lower = Item(help, u"save", 0);
    TMenuItem* blank = Item(help, u"", 0);
    for (TMenuItem* item : {save, open, lower, copy, blank, file}) AddMenuItemHolder(&holders, item);
    holders.Sort(CompareMenuItemCaptions);
    std::vector<std::u16string> sorted;
    for (int32_t i = 0; i < holders.Count(); ++i) sorted.push_back(MenuItemAt(&holders, i)->Caption);
    // "&" (38) sorts before letters; the two "Save"s are equal in either order.
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0], u"");
    EXPECT_EQ(sorted[1], u"&File");
    EXPECT_EQ(sorted[2], u"Copy");
    EXPECT_EQ(sorted[3], u"Open...");
    EXPECT_TRUE(SameTextAscii(sorted[4], u"save") && SameTextAscii(sorted[5], u"save"));

    TMyMenuItemHolder a(save), b(lower), none(nullptr);
    EXPECT_EQ(CompareMenuItemCaptions(&a, &b), 0);
    EXPECT_GT(CompareMenuItemCaptions(&a, &none), 0);  // a holder without an item: empty caption
}

TEST(MenuHolders, NoListAnswersLikeAnEmptyOne) {
    TMenuItem item;
    EXPECT_EQ(AddMenuItemHolder(nullptr, &item), -1);
    EXPECT_EQ(IndexOfMenuItemCaption(nullptr, u""), -1);
    EXPECT_EQ(MenuItemAt(nullptr, 0), nullptr);
    EXPECT_EQ(MenuItemTagAt(nullptr, 0), 0);
    ClearMenuItemHolders(nullptr);
}
