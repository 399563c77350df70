/*
 * Exercises the drawing and graphics-file helpers in two ways. Drawing calls go to a recording
 * painter so that each rectangle, polygon, clip and colour can be checked exactly, or to a Cairo
 * image whose saved PNG is read back. Icon files are built byte by byte in the test, written to a
 * temporary folder, and then read back through the icon directory, icon decoding and image-list
 * strip functions. PDF and SVG output is checked with outside tools: qpdf for the PDF, and the
 * expat parser for the SVG.
 */
#include "styledcontrols/graphics_utilities.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/WebColors.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::ReadFileBytes;
using cv::testing_support::WriteFileBytes;

namespace {

// Bundles a canvas with fixed metrics and a painter that records each operation. The canvas is
// declared last because members are initialised in declaration order, and it takes references to
// both of the others.
struct Recorded {
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas{metrics, &painter};
};

// Appends the value in little-endian order, low byte first, which is the order the icon format
// uses.
void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// An icon file: its head and directory, then each image's bytes.
struct IconImage {
    uint8_t w;
    uint16_t bitcount;
    Bytes data;
};
// Writes a 6-byte header (reserved 0, type 1, count), then one 16-byte directory entry per image,
// then the image bytes in the same order. The first image therefore starts at offset 6 + 16 *
// count, which is 22 for one image.
Bytes IconFile(const std::vector<IconImage>& images) {
    Bytes b;
    PutU16(b, 0);
    PutU16(b, 1);
    PutU16(b, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const auto& im : images) {
        // The same byte is written for width and height, followed by a zero colour count and a
        // zero reserved byte. A width of 0 is what the directory test later expects to be read as
        // 256.
        b.push_back(im.w);
        b.push_back(im.w);
        b.push_back(0);
        b.push_back(0);
        PutU16(b, 1);
        PutU16(b, im.bitcount);
        PutU32(b, static_cast<uint32_t>(im.data.size()));
        PutU32(b, offset);
        // Each later image starts where the previous image's bytes end, so the offsets stay
        // consistent with the data appended at the end.
        offset += static_cast<uint32_t>(im.data.size());
    }
    for (const auto& im : images) b.insert(b.end(), im.data.begin(), im.data.end());
    return b;
}

// A 2 x 2 BMP icon image at 32 bits: rows bottom-up, then a 1-bit mask.
Bytes Bmp32(uint32_t top_left, uint32_t top_right, uint32_t bottom_left, uint32_t bottom_right) {
    Bytes b;
    // Header size 40, width 2, then a height of 4, because the height covers the colour rows and
    // the mask rows together.
    PutU32(b, 40);
    PutU32(b, 2);
    PutU32(b, 4);  // doubled height
    PutU16(b, 1);
    PutU16(b, 32);
    // The remaining six header fields are left at zero.
    for (int k = 0; k < 6; ++k) PutU32(b, 0);
    // Rows are stored bottom-up, so the bottom pair of pixels comes first.
    for (uint32_t p : {bottom_left, bottom_right, top_left, top_right}) PutU32(b, p);
    // The 1-bit mask has two rows, each padded to four bytes, so it is written as two zero words.
    for (int k = 0; k < 2; ++k) PutU32(b, 0);
    return b;
}

// Parses the whole buffer as the final chunk, so any truncated or unbalanced document fails.
bool WellFormedXml(const Bytes& bytes) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()),
                              static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

// Collects the command's standard output. It returns an empty string when popen fails, which the
// qpdf test uses to detect that the tool is missing.
std::string OutputOf(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// Each test gets its own temporary folder with this prefix. PathOf and NameOf resolve names inside
// that folder.
class GraphicsFiles : public cv::testing_support::TempFolderTest {
protected:
    GraphicsFiles() : TempFolderTest("cv_graphics_") {}
};

}  // namespace

// The rectangle is 11 pixels wide (5 to 16) and is drawn in 100 steps. The pixel count limits the
// result to 11 bands, and each band's colour moves one eleventh of the way.
TEST(MyDrawGradient, ElevenPixelsInAHundredStepsGiveElevenBands) {
    Recorded r;
    const TColor from = 0x000000, to = 0x0A1400;  // green 0 -> 20, blue 0 -> 10
    MyDrawGradient(r.canvas, from, to, 100, {5, 0, 16, 4}, true);
    ASSERT_EQ(r.painter.ops.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        const TCanvasOp& op = r.painter.ops[i];
        EXPECT_EQ(op.kind, cop_rectangle);
        // Band i starts at 5 + i and is two pixels wide, so neighbouring bands overlap by one. The
        // last band is clipped at 16, so band 10 covers 15 to 16.
        EXPECT_EQ(op.clip, (TRect{5 + i, 0, std::min(5 + i + 2, 16), 4})) << i;
        // In TColor the green byte is the middle one and the blue byte is the high one. For band 5
        // this gives green 10 and blue 5: 10 * 256 + 5 * 65536.
        EXPECT_EQ(op.state.brush.Color, (2 * i) * 256 + i * 65536) << i;
        EXPECT_EQ(op.state.pen.Color, op.state.brush.Color);
    }
    EXPECT_EQ(r.painter.ops.front().state.brush.Color, from);
    EXPECT_EQ(r.painter.ops.back().state.brush.Color, to);
}

TEST(MyDrawGradient, MissingColoursAndEmptyRects) {
    struct {
        TColor from, to;
        TColor fill;
    } const missing[] = {{clNone, 0x0000FF, 0x0000FF}, {0x00FF00, clNone, 0x00FF00}};
    // When either end is clNone, the whole rectangle is filled once in the other colour, with the
    // pen set to the same colour.
    for (const auto& c : missing) {
        Recorded r;
        MyDrawGradient(r.canvas, c.from, c.to, 10, {0, 10, 20, 0}, false);
        ASSERT_EQ(r.painter.ops.size(), 1u);
        EXPECT_EQ(r.painter.ops[0].clip, (TRect{0, 0, 20, 10}));  // top and bottom ordered
        EXPECT_EQ(r.painter.ops[0].state.brush.Color, c.fill);
        EXPECT_EQ(r.painter.ops[0].state.pen.Color, c.fill);
    }
    Recorded flat, backwards, vertical;
    // A zero-height rectangle, or one whose right edge lies left of its left edge, draws nothing
    // in the horizontal direction.
    MyDrawGradient(flat.canvas, 0, 0xFFFFFF, 10, {0, 3, 20, 3}, true);
    MyDrawGradient(backwards.canvas, 0, 0xFFFFFF, 10, {20, 0, 10, 5}, true);
    EXPECT_TRUE(flat.painter.ops.empty());
    EXPECT_TRUE(backwards.painter.ops.empty());
    MyDrawGradient(vertical.canvas, 0, 0xFFFFFF, 0, {0, 0, 4, 3}, false);  // steps at least 1
    ASSERT_EQ(vertical.painter.ops.size(), 2u);
    // With a height of 3 and one step, the second band covers rows 2 to 3 and carries the
    // to-colour.
    EXPECT_EQ(vertical.painter.ops[1].clip, (TRect{0, 2, 4, 3}));
    EXPECT_EQ(vertical.painter.ops[1].state.brush.Color, 0xFFFFFF);
}

// A width of 7 gives a half-width of 3 around x = 50, so the base runs from 47 to 53. A height of
// 4 puts the apex at y = 14 when the flag is true. When the flag is false, the base moves to y + 4
// and the apex sits at the point. The pen takes the given colour and the brush keeps whatever it
// was before.
TEST(DrawATriangle, CornersFollowTheDirection) {
    Recorded r;
    r.canvas.Brush().Color = 0x123456;
    DrawATriangle(r.canvas, 0x0000FF, {50, 10}, true, 7, 4);
    DrawATriangle(r.canvas, 0x0000FF, {50, 10}, false, 7, 4);
    DrawATriangle(r.canvas, 0x0000FF, {50, 10}, true, -7, 4);  // half toward zero
    ASSERT_EQ(r.painter.ops.size(), 3u);
    EXPECT_EQ(r.painter.ops[0].points, (std::vector<TPoint>{{47, 10}, {53, 10}, {50, 14}}));
    EXPECT_EQ(r.painter.ops[1].points, (std::vector<TPoint>{{47, 14}, {53, 14}, {50, 10}}));
    EXPECT_EQ(r.painter.ops[2].points, (std::vector<TPoint>{{53, 10}, {47, 10}, {50, 14}}));
    EXPECT_EQ(r.painter.ops[0].state.pen.Color, 0x0000FF);
    EXPECT_EQ(r.painter.ops[0].state.brush.Color, 0x123456);
}

TEST(GraphicsUtilities, Conversions) {
    struct {
        int32_t in, height, size;
    } const fonts[] = {{10, -35, 2}, {35, -123, 9}, {0, 0, 0}, {-10, 35, -2}, {1, -3, 0}};
    for (const auto& f : fonts) {
        // The table pairs each input with its expected results. Negating the input negates both
        // outputs, and zero maps to zero.
        EXPECT_EQ(MapFontHeight(f.in), f.height) << f.in;
        EXPECT_EQ(MapFontSize(f.in), f.size) << f.in;
    }
    struct {
        int32_t i, n, radius;
        TPoint centre, pos;
    } const crowns[] = {
        {1, 4, 10, {0, 0}, {12, 0}},   // odd: radius 6 / 5
        {0, 4, 10, {0, 0}, {0, 10}},   // straight below
        {2, 4, 10, {5, 5}, {5, -5}},   // straight above
        {3, 4, 10, {0, 0}, {-12, 0}},
        {1, 0, 10, {7, 8}, {7, 8}},    // no points: the centre
        {3, -4, 10, {0, 0}, {12, 0}},
    };
    // Points at odd positions lie at 6/5 of the radius (12 for 10), and position 0 lies straight
    // below the centre. With n = 0 the centre is returned, and n = -4 gives the same points as n =
    // 4.
    for (const auto& c : crowns)
        EXPECT_EQ(CrownPos(c.i, c.n, c.radius, c.centre), c.pos) << c.i << " of " << c.n;
    EXPECT_EQ(RectCentredOnPoint({10, 20}, 20.0f, 4.0f), (TRect{-11, 16, 31, 24}));  // 21, 4.2
    EXPECT_EQ(RectCentredOnPoint({0, 0}, 30.0f, 9.0f), (TRect{-32, -9, 32, 9}));     // 31.5, 9.45
    // Each edge moves inward by the given amount.
    EXPECT_EQ(ShrinkRect({0, 0, 10, 10}, 2), (TRect{2, 2, 8, 8}));
    EXPECT_TRUE(DimensionIsInArrayOfValidIconSizes(48, {16, 48}));
    EXPECT_FALSE(DimensionIsInArrayOfValidIconSizes(32, {}));
}

// Of the four entries, three have 32 bits. Among them, 16 and 0 (read as 256) are in the valid
// list but 32 is not, so the result is {16, 256}. The 8-bit entry yields {48}.
TEST_F(GraphicsFiles, IconSizesFromTheDirectory) {
    const Bytes file = IconFile({{16, 32, Bmp32(0, 0, 0, 0)}, {32, 32, {}}, {0, 32, {}}, {48, 8, {}}});
    WriteFileBytes(PathOf("three.ico"), file);
    EXPECT_EQ(IconsizesInAnIconfile(NameOf("three.ico"), 32, {16, 48, 256}),
              (std::vector<int32_t>{16, 256}));
    EXPECT_EQ(IconsizesInAnIconfile(NameOf("three.ico"), 8, {16, 48, 256}),
              (std::vector<int32_t>{48}));
    // The directory cut inside its third entry: two entries are read.
    WriteFileBytes(PathOf("cut.ico"), Bytes(file.begin(), file.begin() + 6 + 16 * 2 + 9));
    EXPECT_EQ(IconDirectoryOf(NameOf("cut.ico")).size(), 2u);
    EXPECT_EQ(IconsizesInAnIconfile(NameOf("cut.ico"), 32, {16, 48, 256}), (std::vector<int32_t>{16}));
    // Five bytes is shorter than the 6-byte header, so no entries are read.
    WriteFileBytes(PathOf("head.ico"), Bytes(file.begin(), file.begin() + 5));
    EXPECT_TRUE(IconsizesInAnIconfile(NameOf("head.ico"), 32, {16}).empty());
    Bytes cursor = file;
    cursor[2] = 2;  // a cursor file
    WriteFileBytes(PathOf("cursor.cur"), cursor);
    EXPECT_TRUE(IconsizesInAnIconfile(NameOf("cursor.cur"), 32, {16}).empty());
    // A missing file gives an empty list, with no error reported to the caller.
    EXPECT_TRUE(IconsizesInAnIconfile(NameOf("missing.ico"), 32, {16}).empty());
}

TEST_F(GraphicsFiles, IconsDecodeAndMakeAnImageListStrip) {
    // A 2 x 2 icon in BMP form, and one whose image is a PNG.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, clear = 0x00000000;
    WriteFileBytes(PathOf("bmp.ico"), IconFile({{2, 32, Bmp32(red, green, blue, clear)}}));
    TBitmap picture(2, 2);
    picture.SetPixel(0, 0, blue);
    picture.SetPixel(1, 0, blue);
    picture.SetPixel(0, 1, red);
    picture.SetPixel(1, 1, red);
    ASSERT_TRUE(SaveBitmapAsPNG(picture, NameOf("p.png")));
    WriteFileBytes(PathOf("png.ico"), IconFile({{2, 32, ReadFileBytes(PathOf("p.png"))}}));
    // A damaged image: its data said to run past the end of the file.
    Bytes damaged = IconFile({{2, 32, Bmp32(red, red, red, red)}});
    // Byte 6 + 8 is the low byte of the first entry's size field. The real size is 40 + 16 + 8 =
    // 64; it becomes 255, which runs past the file's 86 bytes.
    damaged[6 + 8] = 0xFF;
    WriteFileBytes(PathOf("damaged.ico"), damaged);

    TBitmap icon;
    ASSERT_TRUE(LoadIconFromFile(NameOf("bmp.ico"), 2, icon));
    EXPECT_EQ(icon.Pixel(0, 0), red);
    EXPECT_EQ(icon.Pixel(1, 0), green);
    EXPECT_EQ(icon.Pixel(0, 1), blue);
    // Only the alpha of the clear pixel is checked, and it must stay 0.
    EXPECT_EQ(icon.Pixel(1, 1) >> 24, 0u);
    EXPECT_FALSE(LoadIconFromFile(NameOf("damaged.ico"), 2, icon));
    // A failed load leaves the bitmap empty.
    EXPECT_EQ(icon.Width(), 0);

    const std::vector<T2StringAndIntArray> items = {
        {NameOf("bmp.ico"), u"bmp", {2, 16}},
        {NameOf("missing.ico"), u"gone", {2}},
        {NameOf("png.ico"), u"png", {2}},
        {NameOf("bmp.ico"), u"not at this size", {16}},
        {NameOf("damaged.ico"), u"damaged", {2}},
    };
    // The result lists the indices of the items placed in the strip. Item 0 lists size 2, item 2
    // is the PNG icon, and item 3 offers only 16, so it is skipped even though its file loads.
    EXPECT_EQ(SaveImageListFromListOfIconFiles(items, 2, NameOf("ImageListMain2.res")),
              (std::vector<int32_t>{0, 2}));
    TBitmap strip;
    // The strip is written as PNG data, even though the file name ends in .res.
    ASSERT_TRUE(LoadBitmapFromPNG(NameOf("ImageListMain2.res"), strip));
    EXPECT_EQ(strip.Width(), 4);
    EXPECT_EQ(strip.Height(), 2);
    // Image 0 fills columns 0 and 1, and image 1 (the PNG, blue over red) fills columns 2 and 3.
    EXPECT_EQ(strip.Pixel(1, 0), green);
    EXPECT_EQ(strip.Pixel(2, 0), blue);
    EXPECT_EQ(strip.Pixel(3, 1), red);

    // When no item fits, an empty list is returned and no file is created.
    EXPECT_TRUE(SaveImageListFromListOfIconFiles({items[1], items[3]}, 2, NameOf("none.res")).empty());
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.res")));
}

TEST_F(GraphicsFiles, GradientAndTextWrittenToPngReadBackThroughCairo) {
    {
        // The image lives inside a block, so it is gone before the PNG is read back.
        TCairoImage image(40, 20);
        TCanvas& canvas = image.Canvas();
        // TColor keeps red in its low byte, so 0x0000FF here is red and 0xFF0000 is blue.
        MyDrawGradient(canvas, 0x0000FF, 0xFF0000, 100, {0, 0, 40, 10}, true);  // red to blue
        canvas.Font().SetName(u"DejaVu Sans");
        canvas.Font().SetHeight(-9);
        canvas.Brush().Style = bsClear;
        canvas.TextOut(2, 10, u"Text");
        ASSERT_TRUE(image.SaveToPNG(NameOf("gradient.png")));
    }
    cairo_surface_t* s = cairo_image_surface_create_from_png(PathOf("gradient.png").c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 40);
    EXPECT_EQ(cairo_image_surface_get_height(s), 20);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // A Cairo image pixel is a native-endian 32-bit word with red in bits 16 to 23.
    auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, data + y * stride + x * 4, 4);
        return p & 0xFFFFFF;  // 0xRRGGBB
    };
    EXPECT_EQ(pixel(0, 5), 0xFF0000u);   // the from-colour, red
    EXPECT_EQ(pixel(39, 5), 0x0000FFu);  // the to-colour, blue
    EXPECT_EQ(pixel(39, 19), 0xFFFFFFu);  // background below the band
    cairo_surface_destroy(s);
}

// The callback is called once per page with a zero-based page number. Failing the test when qpdf
// is missing keeps a missing tool from looking like a pass.
TEST_F(GraphicsFiles, TwoPagePdfPassesQpdf) {
    int pages_drawn = 0;
    ASSERT_TRUE(SavePDF(NameOf("two.pdf"), 200, 100, 2, [&](TCanvas& canvas, int32_t page) {
        ++pages_drawn;
        canvas.Font().SetName(u"DejaVu Sans");
        canvas.TextOut(10, 10, page == 0 ? u"first sheet" : u"second sheet");
        canvas.Brush().Style = bsCross;
        canvas.Ellipse({20, 30, 120, 90});
    }));
    EXPECT_EQ(pages_drawn, 2);
    const std::string file = PathOf("two.pdf").string();
    ASSERT_FALSE(OutputOf("command -v qpdf").empty()) << "qpdf is needed for this test";
    EXPECT_EQ(std::system(("qpdf --check '" + file + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(OutputOf("qpdf --show-npages '" + file + "'"), "2\n");
    // Asking for zero pages makes SavePDF return false.
    EXPECT_FALSE(SavePDF(NameOf("none.pdf"), 200, 100, 0, [](TCanvas&, int32_t) {}));
}

TEST_F(GraphicsFiles, BitmapMetafileIsWellFormedSvg) {
    TImage image;
    image.Picture.SetSize(3, 2);
    image.Picture.SetPixel(1, 1, 0xFF00FF00);
    // The returned object records one draw-bitmap operation with the image's width and height.
    const auto metafile = ConvertBitmapToWindowsMetafile(image);
    EXPECT_EQ(metafile->Width(), 3);
    EXPECT_EQ(metafile->Height(), 2);
    ASSERT_EQ(metafile->Ops().size(), 1u);
    EXPECT_EQ(metafile->Ops()[0].kind, cop_draw_bitmap);
    ASSERT_TRUE(ConvertBitmapToWindowsMetafileAndSave(image, NameOf("picture.svg")));
    const Bytes svg = ReadFileBytes(PathOf("picture.svg"));
    EXPECT_TRUE(WellFormedXml(svg));
    EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos);
    TImage empty;
    // An image with no picture size is not saved.
    EXPECT_FALSE(ConvertBitmapToWindowsMetafileAndSave(empty, NameOf("empty.svg")));
}

TEST(GraphicsUtilities, CanvasRegionsAndBitmaps) {
    // The colour argument is a TColor, so 0x0000FF fills the image with red, which the copy reads
    // back as 0xFFFF0000.
    TCairoImage image(10, 10, 0x0000FF);  // red
    TCanvas& canvas = image.Canvas();
    TBitmap patch(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) patch.SetPixel(x, y, 0xFF00FF00);
    CopyABitmapToARegionOfCanvas({2, 2, 4, 5}, patch, canvas);  // 2 x 3 of it
    TBitmap copy;
    // The copy starts at canvas (1, 1) and is 4 wide and 5 high. Copy pixel (1, 1) is canvas (2,
    // 2), the first patched pixel. Copy pixel (3, 1) is canvas (4, 2), and copy pixel (1, 4) is
    // canvas (2, 5), both outside the patched region.
    CopyARegionOfCanvasToABitmap(1, 1, 4, 5, copy, canvas);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(copy.Height(), 5);
    EXPECT_EQ(copy.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(copy.Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(copy.Pixel(2, 3), 0xFF00FF00u);
    EXPECT_EQ(copy.Pixel(3, 1), 0xFFFF0000u);  // right of the copied part
    EXPECT_EQ(copy.Pixel(1, 4), 0xFFFF0000u);  // below it
}

TEST(GraphicsUtilities, CharactersOfTheFixedFont) {
    TFixedCanvasMetrics metrics;
    TCanvas canvas(metrics);
    canvas.Font().SetName(u"DejaVu Sans");
    // The codes are expected in strictly increasing order, all within 16 bits, and to include both
    // ASCII and Latin-1 letters.
    const auto codes = CharNums16BitViewableInFont(canvas);
    ASSERT_GT(codes->Count(), 1000);
    EXPECT_GE(codes->Find(u'A'), 0);
    EXPECT_GE(codes->Find(0x00E9), 0);  // é
    uint32_t previous = 0;
    for (int32_t i = 0; i < codes->Count(); ++i) {
        EXPECT_LE(codes->GetAValue(i), 0xFFFFu);
        if (i > 0) {
            EXPECT_GT(codes->GetAValue(i), previous);
        }
        previous = codes->GetAValue(i);
    }
}
