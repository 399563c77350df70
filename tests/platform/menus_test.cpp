/*
 * Tests two links that components keep. An owner lists the components it owns in the order they
 * were made and frees them when it is freed. Menu items form an ordered parent and child tree that
 * refuses null, a second parent and any cycle. TCounted adds one to a shared counter when it is
 * destroyed, so a test can see which deletes freed which components. NewItem sets the owner, which
 * frees the item, apart from the parent item, which lists it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

using namespace cv;

namespace {

// Counts the destructions of its instances.
class TCounted : public TComponent {
public:
    TCounted(TComponent* owner, int& freed) : TComponent(owner), freed_(freed) {}
    // freed_ is a reference, so the counter the caller passes must outlive every instance.
    ~TCounted() override { ++freed_; }

private:
    int& freed_;
};

// A null parent leaves the item outside any menu tree, though its owner still frees it.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::u16string& caption,
                   int32_t tag = 0) {
    auto* item = new TMenuItem(owner);
    item->Caption = caption;
    item->Tag = tag;
    if (parent) parent->Add(item);
    return item;
}

}  // namespace

TEST(Components, OwnerListsInOrderAndFreesWhatItOwns) {
    int freed = 0;
    {
        TForm form;
        auto* a = new TCounted(&form, freed);
        auto* b = new TCounted(&form, freed);
        auto* c = new TCounted(a, freed);  // owned by a, not listed by the form
        ASSERT_EQ(form.ComponentCount(), 2);
        EXPECT_EQ(form.Components(0), a);
        EXPECT_EQ(form.Components(1), b);
        EXPECT_EQ(b->ComponentIndex(), 1);
        EXPECT_EQ(c->Owner(), a);
        // Index 2 equals the count and -1 is below zero, so both lie outside 0..1 and throw.
        EXPECT_THROW(form.Components(2), EListError);
        EXPECT_THROW(form.Components(-1), EListError);

        delete a;  // frees c as well, and leaves the form's list
        EXPECT_EQ(freed, 2);
        ASSERT_EQ(form.ComponentCount(), 1);
        EXPECT_EQ(form.Components(0), b);
    }
    // Leaving the scope destroys the form, which frees b: the third destruction.
    EXPECT_EQ(freed, 3);
}

TEST(Components, InsertMovesBetweenOwnersAndRemoveReleases) {
    TForm first, second;
    auto* c = new TComponent(&first);
    // Inserting into a second owner also takes c out of the first owner's list, so only one owner
    // lists c at a time.
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    ASSERT_EQ(second.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &second);
    second.RemoveComponent(c);
    EXPECT_EQ(c->Owner(), nullptr);
    EXPECT_EQ(c->ComponentIndex(), -1);
    // RemoveComponent leaves c with no owner, so nothing else frees it and the test must delete
    // it.
    delete c;
}

TEST(Menus, SubItemsKeepOrderAndRefuseASecondParent) {
    TMainMenu menu;
    TMenuItem* file = NewItem(&menu, menu.Items(), u"File");
    TMenuItem* open = NewItem(&menu, file, u"Open");
    TMenuItem* save = NewItem(&menu, nullptr, u"Save");
    // Inserting at index 0 moves open from index 0 to index 1.
    file->Insert(0, save);
    ASSERT_EQ(file->Count(), 2);
    EXPECT_EQ(file->Items(0), save);
    EXPECT_EQ(open->MenuIndex(), 1);
    EXPECT_EQ(open->Parent(), file);
    EXPECT_THROW(file->Items(2), EMenuError);

    EXPECT_THROW(menu.Items()->Add(open), EMenuError);  // already under File
    EXPECT_THROW(open->Add(file), EMenuError);          // would hold its own parent
    EXPECT_THROW(file->Add(file), EMenuError);
    EXPECT_THROW(file->Add(nullptr), EMenuError);

    file->Delete(0);  // taken out, not freed
    EXPECT_EQ(save->Parent(), nullptr);
    EXPECT_EQ(file->IndexOf(save), -1);
    menu.Items()->Add(save);
    EXPECT_EQ(save->MenuIndex(), 1);
}

TEST(Menus, FreeingAnItemFreesItsSubItemsAndLeavesEveryList) {
    int freed = 0;
    TForm form;
    auto* menu = new TMainMenu(&form);
    // Sub-items made before their parent: the form frees them in either order.
    auto* open = new TMenuItem(&form);
    auto* file = NewItem(&form, menu->Items(), u"File");
    file->Add(open);
    new TCounted(&form, freed);
    // Four components: the menu, open, file and the counted component. The menu's root item is not
    // among them.
    ASSERT_EQ(form.ComponentCount(), 4);
    // The menu's root item belongs to the menu, not to the form.
    EXPECT_EQ(menu->Items()->Owner(), menu);

    delete file;
    EXPECT_EQ(menu->Items()->Count(), 0);
    // Deleting file also freed open, its sub-item, and took both out of the form's list, so 4
    // becomes 2.
    EXPECT_EQ(form.ComponentCount(), 2);  // the menu and the counted component

    TMenuItem* edit = NewItem(&form, menu->Items(), u"Edit");
    NewItem(&form, edit, u"Copy");
    edit->Clear();
    EXPECT_EQ(edit->Count(), 0);
    // Adding Edit and Copy takes the count from 2 to 4, and Clear frees Copy, which leaves 3.
    EXPECT_EQ(form.ComponentCount(), 3);
}

TEST(Menus, ClickCallsTheHandlerOnlyWhenEnabled) {
    TPopupMenu menu;
    TMenuItem* item = NewItem(&menu, menu.Items(), u"Copy");
    std::vector<TObject*> senders;
    item->OnClick = [&](TObject* sender) { senders.push_back(sender); };
    item->Click();
    item->Enabled = false;
    item->Click();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], item);
    NewItem(&menu, menu.Items(), u"-")->Click();  // no handler: nothing happens
    EXPECT_TRUE(menu.Items()->Items(1)->IsLine());
    EXPECT_FALSE(item->IsLine());
}
