/*
 * Exercises the class-kind registry and the control tree: kind chains and registration, parent,
 * child and owner bookkeeping, bounds with invalidation and resize events, named properties that
 * report failure, list-box selection, and message delivery through form handles. Ownership and
 * parenting are separate links here, and the tests delete controls to show that freeing one
 * detaches it from both its parent and its owner. The message test resets the global message state
 * first, so queues from earlier tests cannot change its counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Messages.h"

using namespace cv;

// Each case asks whether a kind's chain reaches the ancestor. The reverse of a true pair,
// TCustomEdit to TCustomMemo, is false, and an unregistered kind inherits from nothing, not even
// TObject.
TEST(ClassKinds, ChainsFollowTheInheritance) {
    struct {
        const char16_t* kind;
        const char16_t* ancestor;
        bool is;
    } const cases[] = {
        {u"TCheckListBox", u"TCustomListBox", true},
        {u"TListBox", u"TCustomListBox", true},
        {u"TCustomRichEdit", u"TCustomEdit", true},
        {u"TCustomMemo", u"TCustomEdit", true},
        {u"TElFolderNameEdit", u"TCustomElEdit", true},
        {u"TAdvComboBox", u"TAdvCustomCombo", true},
        {u"TAdvOfficeRadioButton", u"TWinControl", true},
        {u"TForm", u"TComponent", true},
        {u"TCustomEdit", u"TCustomMemo", false},
        {u"TCheckBox", u"TCustomListBox", false},
        {u"TNoSuchKind", u"TObject", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassKindInheritsFrom(c.kind, c.ancestor), c.is)
            << std::string(c.kind, c.kind + std::char_traits<char16_t>::length(c.kind));

    // Registration fails when the parent kind is unknown. Registering the same kind with the same
    // parent again succeeds, but the same kind with a different parent is refused.
    EXPECT_FALSE(RegisterClassKind(u"TOrphan", u"TNoSuchParent"));
    EXPECT_TRUE(RegisterClassKind(u"TTestListbox", u"TCustomListBox"));
    EXPECT_TRUE(RegisterClassKind(u"TTestListbox", u"TCustomListBox"));
    EXPECT_FALSE(RegisterClassKind(u"TTestListbox", u"TCustomEdit"));
    // The new kind inherits transitively through TCustomListBox up to TWinControl.
    EXPECT_TRUE(ClassKindInheritsFrom(u"TTestListbox", u"TWinControl"));
    // The chain starts with the kind itself and ends at TObject as the root.
    const auto chain = ClassKindChain(u"TCheckListBox");
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), u"TCheckListBox");
    EXPECT_EQ(chain.back(), u"TObject");
}

TEST(Controls, ParentsChildrenAndOwnersStayConsistent) {
    // The form owns the panel and the check box, so its ComponentCount starts at two. The parents
    // are set separately below.
    auto* form = new TForm;
    auto* panel = new TWinControl(form, u"TPanel");
    auto* check = new TControl(form, u"TCheckBox");
    // An unknown kind falls back to the base name TControl, while a registered kind such as TPanel
    // reports itself. IsKindOf follows the registry, so a TCheckBox counts as a TButtonControl.
    TControl unknown(nullptr, u"TNoSuchKind");
    EXPECT_EQ(unknown.ClassName(), u"TControl");
    EXPECT_EQ(panel->ClassName(), u"TPanel");
    EXPECT_TRUE(IsKindOf(check, u"TButtonControl"));

    EXPECT_TRUE(panel->SetParent(form));
    EXPECT_TRUE(check->SetParent(panel));
    EXPECT_FALSE(form->SetParent(panel));  // never its own ancestor
    // ControlCount counts only direct children, so the form holds just the panel. ContainsControl,
    // by contrast, searches nested levels and finds the check box.
    EXPECT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(panel->Controls(0), check);
    // An index past the last child throws EListError rather than returning null.
    EXPECT_THROW(panel->Controls(1), EListError);
    EXPECT_TRUE(form->ContainsControl(check));
    check->Name = u"CheckBox1";
    // Lookup by name ignores case.
    EXPECT_EQ(form->FindChildControl(u"checkbox1"), check);

    // Freeing a child takes it off its parent and its owner.
    delete check;
    EXPECT_EQ(panel->ControlCount(), 0);
    // The form owned two components, and deleting the check box leaves only the panel.
    EXPECT_EQ(form->ComponentCount(), 1);
    // A parent frees its children; they leave their owner.
    auto* inner = new TControl(form, u"TLabel");
    inner->SetParent(panel);
    // Deleting the panel also frees inner, and both leave the form's component list, which drops
    // to zero. The form is then deleted with nothing left to free.
    delete panel;
    EXPECT_EQ(form->ComponentCount(), 0);
    delete form;
}

TEST(Controls, BoundsInvalidateAndResize) {
    TControl c;
    int resized = 0;
    c.OnResize = [&](TObject*) { ++resized; };
    c.SetBounds(1, 2, 30, 40);
    // BoundsRect holds the right and bottom edges, so left 1 plus width 30 gives 31, and top 2
    // plus height 40 gives 42.
    EXPECT_EQ(c.BoundsRect(), (TRect{1, 2, 31, 42}));
    c.SetLeft(5);  // moved, not resized
    // A negative width is clamped to zero.
    c.SetWidth(-3);
    EXPECT_EQ(c.Width(), 0);
    // Resize fires for SetBounds and SetWidth but not for the pure move, while each of the three
    // changes invalidates once.
    EXPECT_EQ(resized, 2);
    EXPECT_EQ(c.InvalidationCount(), 3);
    // Bounds equal to the current ones invalidate nothing.
    c.SetBounds(5, 2, 0, 40);  // no change
    EXPECT_EQ(c.InvalidationCount(), 3);

    int clicks = 0;
    // The handler counts only clicks whose sender is the control itself.
    c.OnClick = [&](TObject* sender) { clicks += sender == &c; };
    c.Click();
    c.Enabled = false;
    // Click on a disabled control does not reach OnClick.
    c.Click();
    EXPECT_EQ(clicks, 1);
}

// The cases show that Width rejects negatives and strings, Enabled accepts only 0 or 1, and Tag
// accepts a double only when it is whole and small enough. Unknown names fail.
TEST(Controls, PropertiesAreSetByNameWithAFailureResult) {
    TControl c(nullptr, u"TCheckBox");
    struct {
        const char16_t* name;
        TPropValue value;
        bool ok;
    } const cases[] = {
        {u"Width", TPropValue(int64_t{50}), true},
        {u"width", TPropValue(int64_t{60}), true},  // names ignore case
        {u"Width", TPropValue(int64_t{-1}), false},
        {u"Width", TPropValue(std::u16string(u"wide")), false},
        {u"Enabled", TPropValue(int64_t{0}), true},
        {u"Enabled", TPropValue(int64_t{2}), false},
        {u"Caption", TPropValue(std::u16string(u"OK")), true},
        {u"Tag", TPropValue(2.0), true},
        {u"Tag", TPropValue(2.5), false},
        {u"Tag", TPropValue(int64_t{1} << 40), false},
        {u"NoSuchProperty", TPropValue(int64_t{1}), false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.Properties().Set(k.name, k.value), k.ok)
            << std::string(k.name, k.name + std::char_traits<char16_t>::length(k.name));
    // A rejected set leaves the earlier value in place, so Width stays 60 from the lowercase name.
    EXPECT_EQ(c.Width(), 60);
    EXPECT_FALSE(c.Enabled);
    EXPECT_EQ(c.Caption, u"OK");
    EXPECT_EQ(c.Tag, 2);
    // Ordinal reads a boolean as 0 or 1 and gives no value for a string property. Has is false for
    // a name that was never published.
    EXPECT_EQ(c.Properties().Ordinal(u"Enabled"), 0);
    EXPECT_FALSE(c.Properties().Ordinal(u"Caption").has_value());
    EXPECT_FALSE(c.Properties().Has(u"Images"));

    // A setter that throws answers false.
    c.Properties().Publish({u"Fragile", tkInteger, [] { return TPropValue(int64_t{0}); },
                            [](const TPropValue&) -> bool { throw 1; }});
    // The setter throws an int, and Set catches it and answers false instead of letting it escape.
    EXPECT_FALSE(c.Properties().Set(u"Fragile", TPropValue(int64_t{1})));
}

TEST(Controls, ListBoxSelectionFollowsItsItems) {
    // The same steps run in both selection modes, so the expected values show exactly where the
    // modes differ.
    for (bool multi : {false, true}) {
        TListBox box;
        box.MultiSelect = multi;
        box.Items().Add(u"a");
        box.Items().Add(u"b");
        box.Items().Add(u"c");
        box.SetSelected(0, true);
        box.SetSelected(2, true);
        box.SetSelected(3, true);   // past the items: ignored
        box.SetSelected(-1, true);  // likewise
        // In single-select mode each new mark replaces the last one, leaving only item 2 and
        // making it the ItemIndex. In multi-select mode both marks stay and ItemIndex reads -1.
        EXPECT_EQ(box.SelCount(), multi ? 2 : 1) << multi;
        EXPECT_EQ(box.Selected(0), multi) << multi;
        EXPECT_TRUE(box.Selected(2)) << multi;
        EXPECT_FALSE(box.Selected(3)) << multi;
        EXPECT_EQ(box.ItemIndex, multi ? -1 : 2) << multi;
        box.SetSelected(2, false);
        EXPECT_EQ(box.SelCount(), multi ? 1 : 0) << multi;
        // marks past the items read false
        box.Items().Delete(2);
        box.Items().Delete(1);
        EXPECT_EQ(box.SelCount(), multi ? 1 : 0) << multi;
        box.SetSelected(0, true);
        box.ClearSelection();
        EXPECT_EQ(box.SelCount(), 0) << multi;
    }
}

TEST(Forms, PostedAndSentMessagesReachTheHandlers) {
    // Message queues and handles are global, so they are cleared before the form is made.
    ResetMessageState();
    std::vector<LPARAM> seen;
    int yields = 0;
    {
        TForm form;
        form.SetMessageHandler(WM_USER + 1, [&](TMessage& m) {
            seen.push_back(m.LParam);
            m.Result = 7;
        });
        // The handle is created once and then stays the same, and FromHandle maps it back to this
        // form.
        const HWND h = form.Handle();
        EXPECT_EQ(form.Handle(), h);
        EXPECT_EQ(TForm::FromHandle(h), &form);
        // SendMessage runs the handler at once and returns the Result the handler set.
        EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, -5), 7);
        EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 1));
        EXPECT_TRUE(PostMessage(h, WM_USER + 2, 0, 2));  // no handler: taken, ignored
        EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 3));
        Application.YieldHook = nullptr;
        // The queued messages are delivered in posting order, so 1 and then 3 are recorded.
        // Afterwards the queue is empty, and ProcessPostedMessages finds nothing to deliver.
        Application.ProcessMessages();
        EXPECT_EQ(PendingMessageCount(h), 0u);
        EXPECT_EQ(form.ProcessPostedMessages(), 0);
        EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 4));
        // The hook is a captureless lambda, so it reaches the counter through a static pointer
        // instead of a capture.
        static int* counter;
        counter = &yields;
        Application.YieldHook = [] { ++*counter; };
        // One ProcessMessages call with a hook installed delivers message 4 and calls the hook
        // once.
        Application.ProcessMessages();
        Application.YieldHook = nullptr;
        EXPECT_EQ(TForm::FromHandle(0x1234), nullptr);
        EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 5));  // dropped with the form
    }
    // The sent value -5 comes first, then the posted ones in order. Value 5 never arrives because
    // its queue is dropped with the form.
    EXPECT_EQ(seen, (std::vector<LPARAM>{-5, 1, 3, 4}));
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(PendingMessageCount(0), 0u);
}
