/*
 * Tests the tool image-list module: how a pixel size maps to one of the fixed image dimensions,
 * how the main list follows the shared image height, and how menus, status bars, tool bars, pagers
 * and buttons receive that list and an index. It also tests how list files are written from icon
 * files, loaded from beside the program and read back, and how command constants and their numbers
 * are read from a source file.
 */
#include "styledcontrols/tool_imagelist_master.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Forms.h"
#include "platform/win/UserFolders.h"
#include "styledcontrols/graphics_utilities.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "tests/support/debug_log_test.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The image lists started, the program "beside" a temporary folder and the
// shared image height put back afterwards.
class ToolImageLists : public testing_support::DebugLogTest {
protected:
    ToolImageLists() : DebugLogTest("cv_toolimages_") {}
    void SetUp() override {
        DebugLogTest::SetUp();
        tool_imagelist_master_initialization();
        folders_.program = NameOf("CV7.exe");
        // The program path is faked inside the temporary folder, so list files are named and
        // looked for there, as ImageListFileName shows below.
        scope_ = std::make_unique<TUserFoldersScope>(folders_);
    }
    void TearDown() override {
        scope_.reset();
        tool_imagelist_master_finalization();
        Tool_image_basics_initialization();
        DebugLogTest::TearDown();
    }

    TFakeUserFolders folders_;
    std::unique_ptr<TUserFoldersScope> scope_;
};

TEST(ToolImageDimensions, NearestDimensionAtTheBoundaries) {
    // Each pair is a value and its expected dimension, taken at the lower and upper edge of each
    // range. 112 and above, and every negative value, fall back to dimension 1.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},   {17, 0},  {18, 1},  {21, 1},  {22, 2},  {26, 2},  {27, 3},   {35, 3},
        {36, 4},  {43, 4},  {44, 5},  {55, 5},  {56, 6},  {79, 6},  {80, 7},   {111, 7},
        {112, 1}, {120, 1}, {-1, 1},  {INT32_MIN, 1}, {INT32_MAX, 1}, {19, 1}, {29, 3},
    };
    for (const auto& [value, dimension] : cases)
        EXPECT_EQ(IntegerToNearestImageDimension(value), dimension) << value;
    // The height is the size table's entry for the nearest dimension: 29 gives 3, and -5 falls
    // back to 1.
    EXPECT_EQ(IntegerToNearestImageHeight(29), ImageDimensionSizes[3]);
    EXPECT_EQ(IntegerToNearestImageHeight(-5), ImageDimensionSizes[1]);
}

TEST_F(ToolImageLists, MainListFollowsTheImageHeight) {
    GlobalImageHeight = ImageDimensionSizes[4];
    // The dimension is left stale, so the check below shows ImageListMain recomputes it from the
    // height and stores it.
    GlobalImageDimension = 0;
    EXPECT_EQ(ImageListMain(), ImageLists(4));
    EXPECT_EQ(GlobalImageDimension, 4);
    // 40 x 0.5 = 20 -> dimension 1; a factor beyond any size -> dimension 1.
    EXPECT_EQ(ImageListMain_Times(0.5f), ImageLists(1));
    // 40 x 2 = 80, the lower edge of dimension 7.
    EXPECT_EQ(ImageListMain_Times(2.0f), ImageLists(7));
    EXPECT_EQ(ImageListMain_Times(1e30f), ImageLists(1));
    EXPECT_EQ(ImageLists(9), nullptr);
    EXPECT_EQ(ImageLists(-1), nullptr);
}

TEST_F(ToolImageLists, MenuItemsFlattenedWithoutSeparators) {
    TMainMenu menu;
    auto* file = new TMenuItem(&menu);
    file->Tag = 3;
    auto* open = new TMenuItem(&menu);
    open->Tag = -12;
    auto* line = new TMenuItem(&menu);
    line->Caption = u"-";
    auto* save = new TMenuItem(&menu);
    save->Tag = 5;
    auto* top_line = new TMenuItem(&menu);
    top_line->Caption = u"-";
    auto* help = new TMenuItem(&menu);
    menu.Items()->Add(file);
    file->Add(open);
    file->Add(line);
    file->Add(save);
    menu.Items()->Add(top_line);
    menu.Items()->Add(help);

    // The order is depth first, parent before its children, and captions of a single dash are
    // skipped at every level.
    EXPECT_EQ(AllMenuItemsAsList(menu), (std::vector<TMenuItem*>{file, open, save, help}));
    GlobalImageHeight = ImageDimensionSizes[2];
    SetImagesForListOfMenuItems(menu);
    EXPECT_EQ(menu.Images, ImageLists(2));
    // Images follows the height, and each item's index comes from its tag. A negative tag goes by
    // its magnitude, so -12 maps like 12, and separators keep -1.
    EXPECT_EQ(file->ImageIndex, ImageListMainNum(3, GlobalImageHeight));
    EXPECT_EQ(open->ImageIndex, ImageListMainNum(12, GlobalImageHeight));
    EXPECT_EQ(save->ImageIndex, 5);
    EXPECT_EQ(help->ImageIndex, 0);
    EXPECT_EQ(line->ImageIndex, -1);
    EXPECT_EQ(top_line->ImageIndex, -1);
    // The least tag has a magnitude too.
    help->Tag = INT32_MIN;
    SetImagesForListOfMenuItems(menu);
    // INT32_MIN has no positive int32_t counterpart, so its magnitude is expected to clamp to
    // INT32_MAX.
    EXPECT_EQ(help->ImageIndex, INT32_MAX);
}

TEST_F(ToolImageLists, BarsPagersAndButtonsGetTheMainListAndIndex) {
    GlobalImageHeight = ImageDimensionSizes[1];
    TAdvOfficeStatusBar bar(2);
    SetImagesAndNumberForStatusBarPanel(bar, 2, 7);  // index equal to the count
    // The bar gets the list even though index 2, equal to the panel count, sets no panel.
    EXPECT_EQ(bar.Images, ImageLists(1));
    EXPECT_EQ(bar.Panels[0].ImageIndex, -1);
    EXPECT_EQ(bar.Panels[1].ImageIndex, -1);
    SetImagesAndNumberForStatusBarPanel(bar, -1, 7);
    EXPECT_EQ(bar.Panels[0].ImageIndex, -1);
    SetImagesAndNumberForStatusBarPanel(bar, 1, 7);
    EXPECT_EQ(bar.Panels[1].ImageIndex, 7);

    TForm form;
    auto* tool_bar = new TToolBar(&form);
    auto* not_a_tool_button = new TButton(&form);
    SetImagesAndNumberForToolbarButton(*tool_bar, not_a_tool_button, 4);
    EXPECT_EQ(tool_bar->Images, nullptr);
    auto* tool_button = new TToolButton(&form);
    SetImagesAndNumberForToolbarButton(*tool_bar, tool_button, 4);
    EXPECT_EQ(tool_bar->Images, ImageLists(1));
    EXPECT_EQ(tool_button->ImageIndex, 4);

    auto* pager = new TAdvOfficePager(&form);
    auto* page = new TAdvOfficePage(&form);
    SetImagesAndNumberForAdvOfficePager(*pager, *page, 9);
    EXPECT_EQ(pager->Images, ImageLists(1));
    EXPECT_EQ(page->ImageIndex, 9);

    auto* glow = new TAdvGlowButton(&form);
    auto* adv_tool = new TAdvToolButton(&form);
    SetImagesAndNumberForButton(not_a_tool_button, 1);
    SetImagesAndNumberForButton(glow, 2);
    SetImagesAndNumberForButton(adv_tool, 3);
    SetImagesAndNumberForButton(nullptr, 3);
    // TButton, glow and advanced tool buttons all take the list and the index, and a null control
    // is passed over.
    EXPECT_EQ(not_a_tool_button->Images, ImageLists(1));
    EXPECT_EQ(not_a_tool_button->ImageIndex, 1);
    EXPECT_EQ(glow->Images, ImageLists(1));
    EXPECT_EQ(glow->ImageIndex, 2);
    EXPECT_EQ(adv_tool->Images, ImageLists(1));
    EXPECT_EQ(adv_tool->ImageIndex, 3);
    // Other controls are left alone: a smooth button keeps its own list.
    auto* smooth = new TAdvSmoothButton(&form);
    SetImagesAndNumberForButton(smooth, 3);
    EXPECT_EQ(smooth->Images, nullptr);
}

TEST_F(ToolImageLists, MissingFilesLeaveTheListsEmpty) {
    // No list file sits beside the program, so nothing loads, yet every list exists, empty.
    EXPECT_EQ(LoadupAllTheImageLists(), 0);
    for (int32_t d = 0; d < kImageDimensionCount; ++d) {
        ASSERT_NE(ImageLists(d), nullptr);
        EXPECT_EQ(ImageLists(d)->Count(), 0) << d;
    }
    EXPECT_EQ(ImageListFileName(2), NameOf("ImageListMain24.res"));
}

// One PNG image of size x size in an icon file.
Bytes PngIcon(const std::u16string& png_name, const std::filesystem::path& png_path, uint8_t size,
              uint32_t colour) {
    TBitmap picture(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) picture.SetPixel(x, y, colour);
    // png_name and png_path must name the same file, since one is written and the other read.
    EXPECT_TRUE(SaveBitmapAsPNG(picture, png_name));
    const Bytes png = ReadFileBytes(png_path);
    Bytes b = {0, 0, 1, 0, 1, 0, size, size, 0, 0, 1, 0, 32, 0};
    const auto put32 = [&b](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    // put32 appends each value's bytes low first. The image bytes follow these 14 and 8 header
    // bytes, so they start at 22.
    put32(static_cast<uint32_t>(png.size()));
    put32(22);
    b.insert(b.end(), png.begin(), png.end());
    return b;
}

TEST_F(ToolImageLists, StripWrittenFromIconsLoadsBackWithItsImages) {
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    std::vector<T2StringAndIntArray> items;
    for (int k = 0; k < 3; ++k) {
        const std::string name = "icon" + std::to_string(k);
        WriteFileBytes(PathOf(name + ".ico"),
                       PngIcon(NameOf(name + ".png"), PathOf(name + ".png"), 16, colours[k]));
        items.push_back({NameOf(name + ".ico"), u"", {16}});
    }
    // Three icon files of 16 pixels each are saved as the strip for dimension 0.
    ASSERT_EQ(SaveImageListFromListOfIconFiles(items, 16, ImageListFileName(0)).size(), 3u);
    // A file of the wrong height for its size is not read, and is logged.
    ASSERT_TRUE(SaveBitmapAsPNG(TBitmap(40, 20), ImageListFileName(2)));
    WriteFileBytes(PathOf("debug.log"), {0xFF, 0xFE});
    StartLog(true);

    // Only dimension 0 loads. The 40 by 20 file under dimension 2's name is refused, which leaves
    // that list empty and puts its file name in the log.
    EXPECT_EQ(LoadupAllTheImageLists(), 1);
    const TCustomImageList& list = *ImageLists(0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Height, 16);
    for (int k = 0; k < 3; ++k) {
        TBitmap image;
        ASSERT_TRUE(list.GetBitmap(k, image));
        EXPECT_EQ(image.Width(), 16);
        EXPECT_EQ(image.Pixel(15, 15), colours[k]) << k;
    }
    EXPECT_EQ(ImageLists(2)->Count(), 0);
    EXPECT_NE(LogText().find(u"ImageListMain24.res"), std::u16string::npos);

    GlobalImageHeight = 16;
    TBitmap bitmap;
    // With the height at 16, GetABitmap takes image 1 from that list; 3 is past the end.
    EXPECT_TRUE(GetABitmap(1, bitmap));
    EXPECT_EQ(bitmap.Pixel(0, 0), colours[1]);
    EXPECT_FALSE(GetABitmap(3, bitmap));
}

TEST_F(ToolImageLists, CommandConstantsWithTheirNumbers) {
    const std::string text =
        "unit master;\n"
        "{ Master_ImageListNumbers follow }\n"
        "cm_Early : 99,\n"
        "  cm_CorvaneTag : 0\n"
        "  cm_Open , cm_Save :12\n"
        "other, CM_Print : 4\n"
        "cm_Half : twelve\n"
        "cm_Gone : -3\n"
        "cm_Hex : $10\n"
        "cm_Last : 20\n"
        "// *** assumes this routine placed just after the constants\n"
        "cm_After : 30\n";
    WriteFileBytes(PathOf("consts.pas"), Bytes(text.begin(), text.end()));
    const auto list = ComputeMASTER_16_ConstsForIcons(NameOf("consts.pas"));
    // cm_Last sits on the line before the marker, which goes with it.
    const std::vector<std::pair<std::u16string, intptr_t>> want = {
        {u"cm_CorvaneTag", 0}, {u"cm_Open", 12}, {u"cm_Save", 12}, {u"CM_Print", 4}, {u"cm_Hex", 16}};
    // The expected list shows the rules. Only names starting with cm_ in any case are kept,
    // several names before one colon share its number, and $10 reads as hexadecimal 16. Lines with
    // a word or a negative value are dropped, and cm_Early and cm_After are absent too.
    ASSERT_EQ(list->Count(), static_cast<int32_t>(want.size()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        EXPECT_EQ((*list)[i], want[static_cast<size_t>(i)].first);
        // Each number is kept in the object slot of its string.
        EXPECT_EQ(list->ObjectAsInt(i), want[static_cast<size_t>(i)].second);
    }
}

}  // namespace
}  // namespace cv
