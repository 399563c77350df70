/*
 * Tests the column-layout helpers and the form that edits a grid's column headings. The first
 * group calls the free helpers directly: width conversion between 96-dpi dots and inches or
 * centimetres, threshold text in either decimal separator, and heading comparison by value. The
 * fixture builds six headings, creates a TFormColumns, binds it to a grid and that array, and
 * shows it. Each form test then selects list items as a user would and drives the controls through
 * their handlers. It checks the bound array, the prompts shown and how many change reports the
 * owner's callback received. SetUp points the user read-write folder at a temporary folder, so
 * save and restore work on files the tests create there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvStringGridColumnsU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/Prompts.h"
#include "runtime/records/wdef.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "tests/support/started_packages.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

// What the platform does on a double-click.
void DoubleClick(TControl* c) {
    // A control with no double-click handler is left alone, so a test can double-click any
    // control.
    if (c->OnDblClick) c->OnDblClick(c);
}

// ---- layout helpers ----

TEST(ColumnLayoutHelpers, WidthsConvertAtNinetySixDotsPerInch) {
    // Each row gives a box value in some unit and the stored width it must give at 96 dots per
    // inch. For example, 1.5 inches × 96 = 144, and 2.54 cm is one inch, so 96.
    const struct {
        double box;
        TPrint_measurement_units units;
        int16_t pixel_width96;
    } cases[] = {
        {1.5, pmu_inches, 144},
        {2.54, pmu_centimetres, 96},
        {1.0, pmu_inches, 96},
        {0.0, pmu_inches, 0},
        {-1.0, pmu_inches, 0},        // the box goes no lower than 0
        {1000.0, pmu_inches, 32767},  // kept inside the stored width
        {0.5 / 96, pmu_inches, 0},    // half a dot: halves go to even
        {1.5 / 96, pmu_inches, 2},
    };
    // The failure message prints the box value and the unit number, so a failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(PixelWidth96FromBox(c.box, c.units), c.pixel_width96) << c.box << " " << int(c.units);

    // WidthBoxValue shows the width's magnitude, so -144 dots shows as 1.5 inches, the same as 144
    // (144 / 96 = 1.5).
    EXPECT_DOUBLE_EQ(WidthBoxValue(144, pmu_inches), 1.5);
    EXPECT_DOUBLE_EQ(WidthBoxValue(-144, pmu_inches), 1.5);
    EXPECT_NEAR(WidthBoxValue(96, pmu_centimetres), 2.54, 1e-6);
    // the box round-trips the width it shows
    for (int16_t w : {int16_t{0}, int16_t{1}, int16_t{95}, int16_t{144}, int16_t{1234}})
        for (auto u : {pmu_inches, pmu_centimetres})
            EXPECT_EQ(PixelWidth96FromBox(WidthBoxValue(w, u), u), w) << w;

    // Inches to centimetres multiplies by 2.54 and centimetres to inches divides by it. An
    // unchanged unit returns the value as it was, and so does a conversion from print dots, as the
    // last line shows.
    EXPECT_NEAR(ConvertWidthBoxValue(1.0, pmu_inches, pmu_centimetres), 2.54, 1e-6);
    EXPECT_NEAR(ConvertWidthBoxValue(2.54, pmu_centimetres, pmu_inches), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(ConvertWidthBoxValue(1.0, pmu_inches, pmu_inches), 1.0);
    EXPECT_DOUBLE_EQ(ConvertWidthBoxValue(1.0, pmu_print_dots, pmu_centimetres), 1.0);
}

// ThresholdItems gives 15 items: a large negative value, then 0, then 13 decreasing powers of ten.
// Index 2 has one digit after the separator and index 14 has thirteen.
TEST(ColumnLayoutHelpers, ThresholdItemsUseTheDecimalSeparator) {
    for (char16_t sep : {u'.', u','}) {
        const std::vector<std::u16string> items = ThresholdItems(sep);
        ASSERT_EQ(items.size(), 15u);
        const std::u16string s(1, sep);
        EXPECT_EQ(items[0], u"-999999" + s + u"0");
        EXPECT_EQ(items[1], u"0" + s + u"0");
        EXPECT_EQ(items[2], u"0" + s + u"1");
        EXPECT_EQ(items[3], u"0" + s + u"01");
        EXPECT_EQ(items[14], u"0" + s + u"0000000000001");
        // every item reads back with that separator
        for (const auto& item : items) {
            // A successful read must accept the item. Showing the read value again must not bring
            // in the other separator.
            float v = 7;
            EXPECT_TRUE(ReadThreshold(item, sep, v)) << UTF8Encode(item);
            EXPECT_EQ(ThresholdText(v, sep).find(sep == u'.' ? u',' : u'.'), std::u16string::npos);
        }
    }
}

// Whole values show with no fractional part. A very large or very small value switches to an
// exponent with a sign and four digits: -999999 shows as -1E0006 and 1e-7 as 1E-0007.
TEST(ColumnLayoutHelpers, ThresholdsShowAndRead) {
    EXPECT_EQ(ThresholdText(0.0f, u'.'), u"0");
    EXPECT_EQ(ThresholdText(0.1f, u'.'), u"0.1");
    EXPECT_EQ(ThresholdText(0.1f, u','), u"0,1");
    EXPECT_EQ(ThresholdText(12.5f, u'.'), u"12.5");
    EXPECT_EQ(ThresholdText(-999999.0f, u'.'), u"-1E0006");
    EXPECT_EQ(ThresholdText(1e-7f, u'.'), u"1E-0007");

    // A text written with the wrong separator fails. So does 1e39, which lies beyond the float
    // range. 1e-50 reads successfully, as 0.
    const struct {
        const char16_t* text;
        char16_t sep;
        bool read;
        float value;
    } cases[] = {
        {u"0.5", u'.', true, 0.5f},  {u"0,5", u',', true, 0.5f},   {u"0,5", u'.', false, 0},
        {u"abc", u'.', false, 0},    {u"-2", u'.', true, -2.0f},   {u"1e39", u'.', false, 0},
        {u"1e-50", u'.', true, 0.0f}, {u"", u'.', false, 0},
    };
    for (const auto& c : cases) {
        // The value starts at 42 so that a failed read can be seen to leave it untouched.
        float v = 42;
        EXPECT_EQ(ReadThreshold(c.text, c.sep, v), c.read) << UTF8Encode(c.text);
        EXPECT_EQ(v, c.read ? c.value : 42.0f) << UTF8Encode(c.text);
    }
}

// SameHeading compares contents, not object identity. Width, hint and typefaces each count toward
// equality, and SameHeadings also requires the same number of headings.
TEST(ColumnLayoutHelpers, HeadingsCompareByValue) {
    TGrid_head32 a;
    a.heading = u"Freq.";
    a.pixel_width96 = 80;
    TGrid_head32 b = a;
    b.heading = std::u16string(u"Fr") + u"eq.";  // an equal text made afresh
    EXPECT_TRUE(SameHeading(a, b));
    b.pixel_width96 = 81;
    EXPECT_FALSE(SameHeading(a, b));
    b = a;
    b.hint = u"x";
    EXPECT_FALSE(SameHeading(a, b));
    b = a;
    b.typefaces.Include(tf_bold);
    EXPECT_FALSE(SameHeading(a, b));
    EXPECT_TRUE(SameHeadings({a, a}, {a, a}));
    EXPECT_FALSE(SameHeadings({a, a}, {a}));
}

// ---- the form ----

TGrid_head32 Heading(std::u16string text, bool numerical, TCVAlignment alignment, int16_t width) {
    // Builds a visible heading that allows case changes; every field not set here keeps its
    // default.
    TGrid_head32 h;
    h.heading = std::move(text);
    h.numerical = numerical;
    h.alignment = alignment;
    h.pixel_width96 = width;
    h.heading_visible = true;
    h.allow_case_change = true;
    return h;
}

// A form bound to a grid with six headings: 0 "N", 1 "Word", 2 "Freq."
// (numerical, 0 decimals), 3 "%" (numerical, 2 decimals, bold, title case),
// 4 "Plot" (plotting), 5 "Texts" (numerical, hidden).
class ColumnLayoutFormTest : public testing_support::TempFolderTest {
protected:
    // The prefix names the temporary folder made for each test.
    ColumnLayoutFormTest() : TempFolderTest("cv_columns_") {}

    // The packages are shared by the whole suite, so they are started once before the first test
    // and stopped after the last.
    static void SetUpTestSuite() { packages.Start(); }
    static void TearDownTestSuite() { packages.Stop(); }

    // The base SetUp runs first because it creates dir_. The global folder is saved before being
    // pointed at dir_, so TearDown can put it back. The headings must be complete before Bind
    // hands them to the form.
    void SetUp() override {
        TempFolderTest::SetUp();
        saved_folder = Global_user_ReadWrite_folder;
        Global_user_ReadWrite_folder = FromPath(dir_);
        headings = {Heading(u"N", false, right_aligned, 40),     Heading(u"Word", false, default_aligned, 120),
                    Heading(u"Freq.", true, right_aligned, 80),  Heading(u"%", true, decimal_aligned, 60),
                    Heading(u"Plot", false, plotting_aligned, 300), Heading(u"Texts", true, right_aligned, 50)};
        headings[3].decimals = 2;
        headings[3].typefaces.Include(tf_bold);
        headings[3].output_case = title_case_output;
        headings[5].heading_visible = false;
        form = std::make_unique<TFormColumns>();
        Bind(pmu_inches);
    }
    // The form is destroyed before the global folder is restored. It is torn down while still
    // pointing at the temporary folder.
    void TearDown() override {
        form.reset();
        Global_user_ReadWrite_folder = saved_folder;
        TempFolderTest::TearDown();
    }

    // The save callback answers with save_answer. The change callback checks it was given this
    // grid and this very array, compared by address, and counts one report per call. Calling Bind
    // again rebinds the form to the current headings and shows it afresh.
    void Bind(TPrint_measurement_units units) {
        form->AssignDetails(
            &grid, headings, [this](TCVAdvStringGrid*) { return save_answer; },
            [this](TCVAdvStringGrid* sender, const TGrid_header_array& new_headers) {
                EXPECT_EQ(sender, &grid);
                EXPECT_EQ(&new_headers, &headings);  // the bound array itself
                ++reports;
            },
            units, lt_word_list, false);
        form->FormShow();
    }

    // Selects the items, the last one focused, as the user would.
    void Select(std::initializer_list<int32_t> items) {
        // Selection is cleared first, so only the given items stay selected. ItemIndex ends on the
        // last item, which makes it the focused one. Click then runs the list's click handler,
        // which refreshes the controls.
        TListBox& list = *form->ListBoxHeadings;
        list.ClearSelection();
        for (int32_t i : items) {
            list.SetSelected(i, true);
            list.ItemIndex = i;
        }
        list.Click();
    }

    // Calls the control's change handler directly, standing in for the user editing its value.
    static void Change(TControl* c) { c->OnChange(c); }

    // Inline static, so every test in the suite shares one package table.
    inline static TUnitTable packages{testing_support::kSuitePackages};
    std::u16string saved_folder;
    TCVAdvStringGrid grid;
    TGrid_header_array headings;
    std::unique_ptr<TFormColumns> form;
    // save_answer is what the owner's save callback returns. reports counts the owner's change
    // callbacks.
    bool save_answer = true;
    int reports = 0;
};

// For each edit, headings 2, 5 and 3 are selected, with 3 focused. The edit must change every
// selected heading and leave the rest as they were, with exactly one report. Rows marked
// visible_only leave hidden heading 5 untouched.
TEST_F(ColumnLayoutFormTest, EveryEditChangesEverySelectedHeading) {
    // Choosing the style's own background counts as no custom colour, so it clears
    // has_custom_colours while still storing the colour.
    const TColor style_background = GetABaseTMSBackgroundColour(GlobalTMSStyle);
    const struct {
        const char* name;
        bool visible_only;  // hidden selected headings keep their values
        std::function<void(TFormColumns&)> edit;
        std::function<void(TGrid_head32&)> expected;
    } cases[] = {
        {"centre", false, [](TFormColumns& f) { f.ToolButtonJustCentre->Click(); },
         [](TGrid_head32& h) { h.alignment = centre_aligned; }},
        {"bold off", false,
         [](TFormColumns& f) {
             f.BoldCheckBox->Checked = false;
             f.BoldCheckBox->Click();
         },
         [](TGrid_head32& h) { h.typefaces.Exclude(tf_bold); }},
        {"italics on", false,
         [](TFormColumns& f) {
             f.ItalicsCheckBox->Checked = true;
             f.ItalicsCheckBox->Click();
         },
         [](TGrid_head32& h) { h.typefaces.Include(tf_italics); }},
        {"decimals", false,
         [](TFormColumns& f) {
             f.ElSpinEditDecimals->Value = 4;
             Change(f.ElSpinEditDecimals);
         },
         [](TGrid_head32& h) { h.decimals = 4; }},
        {"decimals past a byte", false,
         [](TFormColumns& f) {
             // Decimals are stored in a byte: 1000 is kept at 255.
             f.ElSpinEditDecimals->Value = 1000;
             Change(f.ElSpinEditDecimals);
         },
         [](TGrid_head32& h) { h.decimals = 255; }},
        {"threshold", false,
         [](TFormColumns& f) {
             // Item 3 is zero, the separator and then "01", so the threshold becomes 0.01.
             f.ElComboBoxOnlyIf->Text = f.ElComboBoxOnlyIf->Items[3];
             Change(f.ElComboBoxOnlyIf);
         },
         [](TGrid_head32& h) { h.minimum = 0.01f; }},
        {"case", false,
         [](TFormColumns& f) {
             // Item 2 of the case group selects lower_case_output.
             f.RadioGroupCase->ItemIndex = 2;
             f.RadioGroupCase->Click();
         },
         [](TGrid_head32& h) { h.output_case = lower_case_output; }},
        {"hide", false,
         [](TFormColumns& f) {
             // Item 1 of the visibility group hides the selected headings.
             f.RadioGroupVisibility->ItemIndex = 1;
             f.RadioGroupVisibility->Click();
         },
         [](TGrid_head32& h) { h.heading_visible = false; }},
        {"colour", true,
         [](TFormColumns& f) {
             f.ColourSharingListboxBackground->SetASelected(0x00FFFF);
             f.ColourSharingListboxBackground->Click();
         },
         [](TGrid_head32& h) {
             h.user_specified_background = 0x00FFFF;
             h.has_custom_colours = true;
         }},
        {"style's colour", true,
         [style_background](TFormColumns& f) {
             f.ColourSharingListboxBackground->SetASelected(style_background);
             f.ColourSharingListboxBackground->Click();
         },
         [style_background](TGrid_head32& h) {
             h.user_specified_background = static_cast<int32_t>(style_background);
             h.has_custom_colours = false;
         }},
        {"width", true,
         [](TFormColumns& f) {
             // 1.5 inches at 96 dots per inch gives 144.
             f.ElFloatSpinEditWidth->Value = 1.5;
             Change(f.ElFloatSpinEditWidth);
         },
         [](TGrid_head32& h) { h.pixel_width96 = 144; }},
    };
    // Both colours must be in the list, or selecting them would change nothing and the colour rows
    // could not be told apart from no edit.
    ASSERT_GE(form->ColourSharingListboxBackground->IndexOfColour(0x00FFFF), 0);
    ASSERT_GE(form->ColourSharingListboxBackground->IndexOfColour(style_background), 0);
    const TGrid_header_array opened = headings;
    for (const auto& c : cases) {
        // Each row starts from the opened headings and a zero report count, so rows do not depend
        // on one another.
        headings = opened;
        reports = 0;
        Select({2, 5, 3});
        // The expected values are taken after Select, so any change made merely by selecting would
        // show up as a mismatch.
        const TGrid_header_array before = headings;
        c.edit(*form);
        for (size_t i = 0; i < headings.size(); ++i) {
            TGrid_head32 expected = before[i];
            const bool selected = i == 2 || i == 3 || i == 5;
            // The expected edit is applied only to selected headings. In visible_only rows it
            // skips those that were hidden.
            if (selected && (!c.visible_only || expected.heading_visible)) c.expected(expected);
            EXPECT_TRUE(SameHeading(headings[i], expected)) << c.name << ": heading " << i;
        }
        EXPECT_EQ(reports, 1) << c.name;
    }
}

// Selecting only fills the controls from the focused heading. No value from it may reach the other
// selected headings, and no report may follow.
TEST_F(ColumnLayoutFormTest, ShowingTheFocusedHeadingCopiesNothingIntoTheOthers) {
    const TGrid_header_array opened = headings;
    Select({2, 3});
    // the controls show heading 3 ...
    EXPECT_EQ(form->ElSpinEditDecimals->Value, 2);
    EXPECT_TRUE(form->BoldCheckBox->Checked);
    EXPECT_EQ(form->RadioGroupCase->ItemIndex, title_case_output);
    EXPECT_TRUE(form->ToolButtonJustDecimal->Down);
    // Any selection of more than one heading disables moving.
    EXPECT_FALSE(form->UpDown1->Enabled);  // two selected: no moving
    // ... and heading 2 keeps its own values
    Select({3, 2});
    EXPECT_EQ(form->ElSpinEditDecimals->Value, 0);
    EXPECT_FALSE(form->BoldCheckBox->Checked);
    // a heading that holds no numbers: no decimals, no threshold
    Select({1});
    EXPECT_EQ(form->ElSpinEditDecimals->Value, 0);
    EXPECT_EQ(form->ElComboBoxOnlyIf->Text, u"");
    EXPECT_FALSE(form->GroupBoxDecimals->Enabled);
    EXPECT_FALSE(form->ToolButtonJustDecimal->Enabled);
    EXPECT_TRUE(form->UpDown1->Enabled);
    EXPECT_TRUE(SameHeadings(headings, opened));
    EXPECT_EQ(reports, 0);
    // showing the form picked the style's background in the colour list
    EXPECT_EQ(form->ColourSharingListboxBackground->GetASelected(), GetABaseTMSBackgroundColour(GlobalTMSStyle));
}

TEST_F(ColumnLayoutFormTest, RenamingAndTheInsertAndDeleteKeysActOnTheFocusedHeadingOnly) {
    const TGrid_header_array opened = headings;
    // The input dialog is replaced by a lambda that checks it is offered the focused heading's
    // text (heading 3, "%"). It returns the new name and true to accept it.
    form->ElInputDialog1Execute = [](std::u16string& text) {
        EXPECT_EQ(text, u"%");
        text = u"Share";
        return true;
    };
    Select({2, 3});
    DoubleClick(form->ListBoxHeadings);
    EXPECT_EQ(headings[3].heading, u"Share");
    EXPECT_TRUE(headings[3].has_custom_heading);
    EXPECT_EQ(headings[2].heading, u"Freq.");
    EXPECT_FALSE(headings[2].has_custom_heading);
    // The list item shows the new name as well as the heading.
    EXPECT_EQ(form->ListBoxHeadings->Items()[3], u"Share");
    EXPECT_EQ(reports, 1);

    headings = opened;
    reports = 0;
    Select({2, 3});
    // The key is passed by reference, so the handler may change it before the next call reuses it.
    uint16_t key = kDeleteKey;
    form->ListBoxHeadingsKeyDown(key);
    EXPECT_FALSE(headings[3].heading_visible);
    EXPECT_TRUE(headings[2].heading_visible);
    EXPECT_EQ(reports, 1);
    // showing it again is the opened layout: no second report
    Select({2, 3});
    // Insert shows the focused heading again.
    key = kInsertKey;
    form->ListBoxHeadingsKeyDown(key);
    EXPECT_TRUE(SameHeadings(headings, opened));
    EXPECT_EQ(reports, 1);

    // nothing focused: nothing happens
    form->ListBoxHeadings->ClearSelection();
    form->ListBoxHeadings->ItemIndex = -1;
    key = kDeleteKey;
    form->ListBoxHeadingsKeyDown(key);
    DoubleClick(form->ListBoxHeadings);
    EXPECT_TRUE(SameHeadings(headings, opened));
}

// btNext moves a heading one place toward the start and btPrev one place toward the end.
// ClickButton returns false when the move is refused: heading 1 may not move into place 0, and the
// last heading may not move past the end.
TEST_F(ColumnLayoutFormTest, HeadingsMoveOnePlaceButNeverIntoOrOutOfPlaceZero) {
    const TGrid_header_array opened = headings;
    Select({1});
    EXPECT_TRUE(form->UpDown1->Enabled);
    EXPECT_FALSE(form->UpDown1->ClickButton(btNext));  // index 1 up: refused
    Select({5});
    EXPECT_FALSE(form->UpDown1->ClickButton(btPrev));  // the last down: refused
    EXPECT_TRUE(SameHeadings(headings, opened));
    EXPECT_EQ(reports, 0);

    // Moving heading 2 toward the end swaps it with heading 3. The selection and focus follow it
    // to index 3, and one report is sent.
    Select({2});
    form->UpDown1->ClickButton(btPrev);  // down: one place toward the end
    EXPECT_EQ(headings[3].heading, u"Freq.");
    EXPECT_EQ(headings[2].heading, u"%");
    EXPECT_TRUE(form->ListBoxHeadings->Selected(3));
    EXPECT_EQ(form->ListBoxHeadings->ItemIndex, 3);
    EXPECT_EQ(reports, 1);
    // Moving it back gives the opened layout again; the count stays at 1.
    form->UpDown1->ClickButton(btNext);  // and back up: the opened layout
    EXPECT_TRUE(SameHeadings(headings, opened));
    EXPECT_EQ(reports, 1);
}

TEST_F(ColumnLayoutFormTest, ASingleHeadingCannotMove) {
    // With one heading left, Bind must run again so the form works on the shortened array.
    headings.resize(1);
    Bind(pmu_inches);
    Select({0});
    EXPECT_FALSE(form->UpDown1->Enabled);
    EXPECT_FALSE(form->ElLabelMove->Enabled);
    EXPECT_FALSE(form->UpDown1->ClickButton(btNext));
    EXPECT_EQ(headings.size(), 1u);
}

TEST_F(ColumnLayoutFormTest, APlottingHeadingKeepsItsAlignment) {
    // A plotting heading alone disables alignment and typefaces. In a mixed selection the
    // alignment toolbar is enabled, but centring skips the plotting heading and changes only
    // heading 2.
    Select({4});
    EXPECT_FALSE(form->ToolBarAlignment->Enabled);
    EXPECT_FALSE(form->TypefaceGroupBox->Enabled);
    Select({4, 2});
    EXPECT_TRUE(form->ToolBarAlignment->Enabled);
    form->ToolButtonJustCentre->Click();
    EXPECT_EQ(headings[4].alignment, plotting_aligned);
    EXPECT_EQ(headings[2].alignment, centre_aligned);
}

TEST_F(ColumnLayoutFormTest, WidthsUseNinetySixDotsPerInchWhateverTheFormsDensity) {
    // The form's own density of 144 dpi plays no part. Heading 2's 80 dots still show as 80 / 96
    // inches.
    form->PixelsPerInch = 144;
    Select({2});
    EXPECT_DOUBLE_EQ(form->ElFloatSpinEditWidth->Value, 80.0 / 96);
    form->ElFloatSpinEditWidth->Value = 1.5;
    Change(form->ElFloatSpinEditWidth);
    EXPECT_EQ(headings[2].pixel_width96, 144);

    // switching units converts the box only
    reports = 0;
    const TGrid_header_array before = headings;
    form->ElFloatSpinEditWidth->Value = 1.0;
    // Switching to centimetres converts the box value only, 1.0 inch to 2.54 cm. The headings are
    // unchanged and fUnits follows the choice.
    form->RadioButtonCentimetres->Click();
    EXPECT_NEAR(form->ElFloatSpinEditWidth->Value, 2.54, 1e-6);
    EXPECT_TRUE(form->RadioButtonCentimetres->Checked);
    EXPECT_FALSE(form->RadioButtonInches->Checked);
    EXPECT_TRUE(SameHeadings(headings, before));
    EXPECT_EQ(form->fUnits, pmu_centimetres);
    // Clicking the unit already chosen must not convert again, or the box would become 2.54 ×
    // 2.54.
    form->RadioButtonCentimetres->Click();  // no change of unit: the box stays
    EXPECT_NEAR(form->ElFloatSpinEditWidth->Value, 2.54, 1e-6);

    // 2.54 cm is one inch, so the width becomes 96.
    form->ElFloatSpinEditWidth->Value = 2.54;
    Change(form->ElFloatSpinEditWidth);
    EXPECT_EQ(headings[2].pixel_width96, 96);
}

TEST_F(ColumnLayoutFormTest, ThresholdItemsFollowTheUsersDecimalSeparator) {
    // The separator is a global setting, so it is saved here and put back at the end.
    const char16_t saved = FormatSettings().DecimalSeparator;
    for (char16_t sep : {u'.', u','}) {
        FormatSettings().DecimalSeparator = sep;
        // A fresh form is made for each separator, since the threshold items are filled from the
        // setting when the form is built.
        TFormColumns f;
        const TStrings& items = f.ElComboBoxOnlyIf->Items;
        ASSERT_EQ(items.Count(), 15);
        EXPECT_EQ(items[0], std::u16string(u"-999999") + sep + u"0");
        EXPECT_EQ(items[14], std::u16string(u"0") + sep + u"0000000000001");
    }
    FormatSettings().DecimalSeparator = u',';
    Select({2});
    // With a comma separator, "0,25" reads as 0.25.
    form->ElComboBoxOnlyIf->Text = u"0,25";
    Change(form->ElComboBoxOnlyIf);
    EXPECT_EQ(headings[2].minimum, 0.25f);
    // a text that is not a number leaves the threshold, silently
    form->ElComboBoxOnlyIf->Text = u"0.5";
    Change(form->ElComboBoxOnlyIf);
    EXPECT_EQ(headings[2].minimum, 0.25f);
    FormatSettings().DecimalSeparator = saved;
}

TEST_F(ColumnLayoutFormTest, SaveAsksTheOwnerAndNamesTheCustomisedFile) {
    // The customised file lies in the temporary folder and is named from the list type's name plus
    // " customised.dat".
    const std::u16string file = FromPath(dir_) + u"/" + list_type_as_string[lt_word_list] + u" customised.dat";
    for (bool answer : {true, false}) {
        // The recorder notes each prompt shown while it lives and gives the listed answers in
        // order. Yes confirms the save.
        TRecordingPrompts prompts;
        prompts.answers = {mrYes};
        save_answer = answer;
        form->ButtonSave->Click();
        // Two prompts appear: the question, which names the list type and carries the form's help
        // context, and the result, which names the file. The owner's answer decides between an
        // information and an error message.
        ASSERT_EQ(prompts.shown.size(), 2u) << answer;
        EXPECT_NE(prompts.shown[0].text.find(list_type_as_string[lt_word_list]), std::u16string::npos);
        EXPECT_EQ(prompts.shown[0].help_context, kColumnsHelpContext);
        EXPECT_NE(prompts.shown[1].text.find(file), std::u16string::npos) << UTF8Encode(prompts.shown[1].text);
        EXPECT_EQ(prompts.shown[1].kind, answer ? mtInformation : mtError);
    }
    // "no": the owner is not asked
    int asked = 0;
    // This handler counts its calls, so the test can show that answering no never reaches the
    // owner.
    form->OnSaveCustomisedHeadings = [&asked](TCVAdvStringGrid*) { return ++asked > 0; };
    TRecordingPrompts refusing;
    refusing.answers = {mrNo};
    form->ButtonSave->Click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(refusing.shown.size(), 1u);
    // no save handler: no question
    form->OnSaveCustomisedHeadings = nullptr;
    // With no save handler, Save shows no prompt at all.
    TRecordingPrompts silent;
    form->ButtonSave->Click();
    EXPECT_TRUE(silent.shown.empty());
}

TEST_F(ColumnLayoutFormTest, RestoreGivesBackTheOpenedHeadingsAndDeletesTheCustomisedFile) {
    const TGrid_header_array opened = headings;
    const std::filesystem::path file = dir_ / (UTF8Encode(list_type_as_string[lt_word_list]) + " customised.dat");
    // The file exists before the edits, so restoring must ask about deleting it.
    testing_support::WriteFileBytes(file, {1, 2, 3});

    // edits of every kind, among them the typefaces of two headings
    Select({2, 3});
    form->ItalicsCheckBox->Checked = true;
    form->ItalicsCheckBox->Click();
    form->UnderlineCheckBox->Checked = true;
    form->UnderlineCheckBox->Click();
    form->ToolButtonJustCentre->Click();
    form->ElSpinEditDecimals->Value = 5;
    Change(form->ElSpinEditDecimals);
    Select({1});
    form->UpDown1->ClickButton(btPrev);
    ASSERT_FALSE(SameHeadings(headings, opened));
    // reports is reset so the test can show that restoring sends none.
    reports = 0;

    TRecordingPrompts prompts;
    prompts.answers = {mrYes};
    Select({3});
    // Restoring asks once, naming the file. Yes deletes the file and puts back the opened
    // headings.
    form->ButtonRestorePrevious->Click();
    EXPECT_TRUE(SameHeadings(headings, opened));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(FromPath(file)), std::u16string::npos);
    EXPECT_EQ(reports, 0);
    // the focused item is selected again and the controls show it
    EXPECT_EQ(form->ListBoxHeadings->ItemIndex, 3);
    EXPECT_TRUE(form->BoldCheckBox->Checked);
    EXPECT_FALSE(form->ItalicsCheckBox->Checked);

    // without the file nothing is asked; answering no keeps the file
    TRecordingPrompts none;
    // With the file gone, restoring asks nothing. Once the file is written again, answering no
    // keeps it.
    form->ButtonRestorePrevious->Click();
    EXPECT_TRUE(none.shown.empty());
    testing_support::WriteFileBytes(file, {1});
    TRecordingPrompts keeping;
    keeping.answers = {mrNo};
    form->ButtonRestorePrevious->Click();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ColumnLayoutFormTest, HiddenHeadingsAreDrawnInBrackets) {
    TRecordingPainter painter;
    // The recording painter captures what the list draws. Bounds of 200 by 200 give every item
    // room to be painted.
    form->ListBoxHeadings->Canvas().SetPainter(&painter);
    form->ListBoxHeadings->SetBounds(0, 0, 200, 200);
    form->ListBoxHeadings->PaintItems();
    std::vector<std::u16string> texts;
    for (const TCanvasOp& op : painter.ops)
        if (!op.text.empty()) texts.push_back(op.text);
    // Each heading is drawn as one text, in list order. Hidden heading 5 is drawn in brackets with
    // a space on each side.
    ASSERT_EQ(texts.size(), headings.size());
    EXPECT_EQ(texts[1], u"Word");
    EXPECT_EQ(texts[5], u"( Texts )");
}

TEST_F(ColumnLayoutFormTest, ButtonsShowTheirToolImages) {
    // Maps a picture number to its index in the main image list at the global image height.
    const auto image = [](int32_t picture) { return ImageListMainNum(picture, GlobalImageHeight); };
    EXPECT_EQ(form->ToolButtonJustLeft->ImageIndex, image(345));
    EXPECT_EQ(form->ToolButtonJustCentre->ImageIndex, image(347));
    EXPECT_EQ(form->ButtonSave->ImageIndex, image(1));
    EXPECT_EQ(form->ButtonHelpCompute->ImageIndex, image(217));
    EXPECT_EQ(form->AdvGlowButtonDeleteSetCol->ImageIndex, image(12));
    // Each of the 17 keypad buttons is matched to its picture by its Tag. For example, tag 5 gives
    // 284, and tags 16 and 17 fall through to 295 and 296.
    ASSERT_EQ(form->Keypad.size(), 17u);
    for (TButton* key : form->Keypad) {
        const int32_t tag = key->Tag;
        // N1..N9 280..288, N0 289, then "." "-" "+" "/" "*" "(" ")" 290..296
        const int32_t picture = tag >= 1 && tag <= 9 ? 279 + tag
                                : tag == 0           ? 289
                                : tag == 14          ? 290
                                : tag == 12          ? 291
                                : tag == 13          ? 292
                                : tag == 10          ? 293
                                : tag == 11          ? 294
                                                     : 279 + tag;  // 16, 17
        EXPECT_EQ(key->ImageIndex, image(picture)) << UTF8Encode(key->Name);
    }
}

TEST_F(ColumnLayoutFormTest, HelpGoesToTheMainForm) {
    // A main form is set because the help actions post their messages to it. It is cleared again
    // before the checks, so a failing check does not leave it set.
    TForm main;
    Application.MainForm = &main;
    TMessageRecorder recorder;
    form->ButtonHelp->Click();
    form->ButtonHelpCompute->Click();
    form->FormulaBoxEnter();
    form->FormulaBoxExit();
    Application.MainForm = nullptr;
    const auto& posted = recorder.Posted();
    // Four posts in order: the two help buttons, then entering and leaving the formula box. The
    // last two are told apart by wParam 1 and 0.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].message, 1168u);
    EXPECT_EQ(posted[0].wParam, 1320u);
    EXPECT_EQ(posted[1].wParam, 1270u);
    EXPECT_EQ(posted[2].message, 1374u);
    EXPECT_EQ(posted[2].wParam, 1u);
    EXPECT_EQ(posted[3].wParam, 0u);
}

}  // namespace
}  // namespace cv
