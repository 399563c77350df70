/*
 * Drawing helpers plus a reader for icon files. The icon path runs through ReadWholeFile (capped
 * at 64 MiB), then DirectoryOf, which parses the entries. LoadIconFromFile ranks those entries,
 * DecodeIconImage sends each one to the PNG loader or to DecodeBmpIcon, and Scaled fits the result
 * to the requested size. SaveImageListFromListOfIconFiles joins the loaded icons into one
 * horizontal PNG strip. The other functions are stateless: a banded gradient, a triangle, point
 * and font-height conversions, metafile and SVG output, rectangle helpers, and positions on a
 * crown.
 */
#include "styledcontrols/graphics_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Fonts.h"
#include "platform/win/SysColors.h"
#include "platform/vcl/MathUtils.h"

namespace cv {

namespace {

// Icon files larger than this are not read.
constexpr uintmax_t kMaxIconFileBytes = 64u << 20;

// The plain RGB value of a colour (system colours through the system's table).
TColor PlainRgb(TColor color) {
    // A negative colour is read as a system colour and its low byte indexes the system table, e.g.
    // 0x80000005 uses entry 5.
    return color < 0 ? static_cast<TColor>(GetSysColor(static_cast<int32_t>(color & 0xFF))) : color;
}

bool ReadWholeFile(const std::u16string& fname, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    const auto path = ToPath(fname);
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // A file whose size cannot be read, or that is over the cap, returns false before anything is
    // allocated.
    if (ec || size > kMaxIconFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read, for example when the file shrank after its size was taken, gives false.
    return static_cast<uintmax_t>(in.gcount()) == size;
}

// Both readers are little-endian.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

std::vector<TIconDirEntry> DirectoryOf(const std::vector<uint8_t>& file) {
    std::vector<TIconDirEntry> entries;
    // The field at offset 2 must be 1; anything else yields no entries.
    if (file.size() < kIconFileHeadSize || U16(file.data() + 2) != 1) return entries;
    const size_t stored = U16(file.data() + 4);
    // The stored count is clamped to the entries that actually fit, e.g. a count of 5 in a file
    // with room for 2 gives 2.
    const size_t held = (file.size() - kIconFileHeadSize) / sizeof(TIconDirEntry);
    entries.resize(std::min(stored, held));
    if (!entries.empty())
        std::memcpy(entries.data(), file.data() + kIconFileHeadSize,
                    entries.size() * sizeof(TIconDirEntry));
    return entries;
}

// A stored side of 0 means 256.
int32_t EntrySide(uint8_t stored) { return stored == 0 ? 256 : stored; }

// A BMP icon image (header, palette, colour rows bottom-up, then the AND
// mask), height stored doubled. False for anything it cannot hold.
bool DecodeBmpIcon(const uint8_t* p, size_t n, TBitmap& out) {
    if (n < 40) return false;
    const uint32_t header = U32(p);
    const int32_t w = static_cast<int32_t>(U32(p + 4));
    const int32_t h2 = static_cast<int32_t>(U32(p + 8));
    const uint16_t bits = U16(p + 14);
    const uint32_t compression = U32(p + 16);
    uint32_t colours_used = U32(p + 32);
    // Rejects compressed data, widths and heights outside 1–256, and odd stored heights; the
    // stored height covers both colour rows and mask.
    if (header < 40 || header > n || w <= 0 || w > 256 || h2 <= 0 || h2 % 2 != 0 || h2 / 2 > 256 ||
        compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const int32_t h = h2 / 2;
    // With 8 bits or fewer, a colours_used of 0 means a full palette, e.g. 16 entries (64 bytes)
    // at 4 bits.
    const size_t palette_size = bits <= 8 ? (colours_used ? std::min<uint32_t>(colours_used, 1u << bits) : 1u << bits) : 0;
    const size_t palette_at = header;
    const size_t rows_at = palette_at + palette_size * 4;
    // Rows are padded to 4 bytes, e.g. width 20 at 4 bits gives (80 + 31) / 32 × 4 = 12 bytes; the
    // 1-bit mask row at width 20 takes 4 bytes.
    const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    const size_t mask_stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    const size_t mask_at = rows_at + stride * static_cast<size_t>(h);
    const bool has_mask = mask_at + mask_stride * static_cast<size_t>(h) <= n;
    // The colour rows must fit entirely, but a truncated mask is allowed and simply ignored.
    if (mask_at > n) return false;
    out.SetSize(w, h);
    bool any_alpha = false;
    for (int32_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row y reads stored row h − 1 − y.
        const uint8_t* row = p + rows_at + stride * static_cast<size_t>(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t argb;
            if (bits == 32) {
                argb = U32(row + x * 4);
                any_alpha |= (argb >> 24) != 0;
            } else if (bits == 24) {
                const uint8_t* q = row + x * 3;
                argb = 0xFF000000u | uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Pixels are packed most significant bit first, e.g. at 4 bits, x = 1 takes the
                // low nibble (shift 8 − 4 − 4 = 0).
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A single out-of-palette index fails the whole image.
                if (index >= palette_size) return false;
                argb = 0xFF000000u | (U32(p + palette_at + index * 4) & 0xFFFFFF);
            }
            out.SetPixel(x, y, argb);
        }
    }
    // Without alpha in the colours, the AND mask makes pixels transparent.
    if (bits == 32 && any_alpha) return true;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Alpha is forced to opaque, and a set mask bit makes the pixel fully transparent (0).
            uint32_t argb = out.Pixel(x, y) | 0xFF000000u;
            if (has_mask) {
                const uint8_t* mrow = p + mask_at + mask_stride * static_cast<size_t>(h - 1 - y);
                if ((mrow[x / 8] >> (7 - x % 8)) & 1) argb = 0;
            }
            out.SetPixel(x, y, argb);
        }
    return true;
}

bool DecodeIconImage(const std::vector<uint8_t>& file, const TIconDirEntry& e, TBitmap& out) {
    // The bounds check is written as bytes > size − offset so it cannot overflow, and 8 bytes are
    // needed to compare the PNG signature.
    if (e.offset > file.size() || e.bytes > file.size() - e.offset || e.bytes < 8) return false;
    const uint8_t* p = file.data() + e.offset;
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(p, kPng, 8) == 0) return LoadBitmapFromPNGBytes(p, e.bytes, out);
    return DecodeBmpIcon(p, e.bytes, out);
}

// Nearest-neighbour scaling to size x size.
TBitmap Scaled(const TBitmap& b, int32_t size) {
    // A bitmap already at the target size is returned as a copy.
    if (b.Width() == size && b.Height() == size) return b;
    TBitmap s(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            s.SetPixel(x, y, b.Pixel(static_cast<int32_t>(int64_t{x} * b.Width() / size),
                                     static_cast<int32_t>(int64_t{y} * b.Height() / size)));
    return s;
}

}  // namespace

void MyDrawGradient(TCanvas& canvas, TColor from, TColor to, int32_t steps, TRect rect,
                    bool horizontal) {
    // A zero-height rectangle draws nothing; a reversed one is reordered first.
    if (rect.Top == rect.Bottom) return;
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    // A band needs at least one pixel across.
    if (horizontal && rect.Right <= rect.Left) return;
    from = PlainRgb(from);
    to = PlainRgb(to);
    if (from == clNone || to == clNone) {
        // When only one colour is clNone, the other fills the rectangle; when both are, the fill
        // uses clNone.
        const TColor colour = from == clNone && to != clNone ? to : from;
        canvas.Pen().Color = colour;
        canvas.Brush().Color = colour;
        canvas.Rectangle(rect);
        return;
    }
    const int64_t extent = horizontal ? int64_t{rect.Right} - rect.Left - 1
                                      : int64_t{rect.Bottom} - rect.Top - 1;
    // For example, width 101 with 10 steps gives extent 100, n 10 and band 10; steps ≤ 0 or extent
    // 0 give n 1.
    const int64_t n = std::max<int64_t>(1, std::min<int64_t>(steps, extent));
    const double band = static_cast<double>(extent) / static_cast<double>(n);
    auto part = [](TColor c, int shift) { return (c >> shift) & 0xFF; };
    // Shift 0 is red, 8 green, 16 blue, combined below as r + g·256 + b·65536; e.g. red going
    // 0→200 over 10 steps is 60 at i = 3.
    const double dr = double(part(to, 0) - part(from, 0)) / double(n);
    const double dg = double(part(to, 8) - part(from, 8)) / double(n);
    const double db = double(part(to, 16) - part(from, 16)) / double(n);
    // Each band is one pixel thicker than its spacing, so fractional bands overlap instead of
    // leaving gaps.
    const int64_t thick = static_cast<int64_t>(std::trunc(band + 1));
    // i runs from 0 to n, drawing n + 1 bands; the last one is clipped at the far edge.
    for (int64_t i = 0; i <= n; ++i) {
        const double di = static_cast<double>(i);
        const TColor colour = (part(from, 0) + RoundToInt(di * dr)) + (part(from, 8) + RoundToInt(di * dg)) * 256 +
                              (part(from, 16) + RoundToInt(di * db)) * 65536;
        canvas.Pen().Color = colour;
        canvas.Brush().Color = colour;
        const int64_t p = static_cast<int64_t>(std::trunc(di * band));
        if (horizontal) {
            const int64_t left = rect.Left + p;
            canvas.Rectangle(static_cast<int32_t>(left), rect.Top,
                             static_cast<int32_t>(std::min<int64_t>(left + thick, rect.Right)), rect.Bottom);
        } else {
            const int64_t top = rect.Top + p;
            canvas.Rectangle(rect.Left, static_cast<int32_t>(top), rect.Right,
                             static_cast<int32_t>(std::min<int64_t>(top + thick, rect.Bottom)));
        }
    }
}

void DrawATriangle(TCanvas& canvas, TColor colour, TPoint pt, bool pointing_down, int32_t width,
                   int32_t height) {
    // Odd widths lose a pixel, e.g. width 9 gives a base from X − 4 to X + 4.
    const int32_t half = width / 2;
    canvas.Pen().Color = colour;
    // Only the pen colour is set; the fill uses the canvas brush as it stands.
    if (pointing_down)
        canvas.Polygon({{pt.X - half, pt.Y}, {pt.X + half, pt.Y}, {pt.X, pt.Y + height}});
    else
        canvas.Polygon({{pt.X - half, pt.Y + height}, {pt.X + half, pt.Y + height}, {pt.X, pt.Y}});
}

std::vector<TIconDirEntry> IconDirectoryOf(const std::u16string& fname) {
    std::vector<uint8_t> file;
    // An unreadable or oversized file gives an empty directory.
    if (!ReadWholeFile(fname, file)) return {};
    return DirectoryOf(file);
}

std::vector<int32_t> IconsizesInAnIconfile(const std::u16string& fname, uint16_t bitcount,
                                           const std::vector<int32_t>& sizes) {
    std::vector<int32_t> found;
    for (const TIconDirEntry& e : IconDirectoryOf(fname)) {
        if (e.bitcount != bitcount) continue;
        for (const int32_t s : sizes)
            if (e.w == s || (s == 256 && e.w == 0)) {
                found.push_back(s);
                break;
            }
    }
    return found;
}

bool DimensionIsInArrayOfValidIconSizes(int32_t size, const std::vector<int32_t>& sizes) {
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

bool LoadIconFromFile(const std::u16string& fname, int32_t size, TBitmap& icon) {
    icon = TBitmap();
    std::vector<uint8_t> file;
    // Sizes outside 1–256 fail before the file is read; on failure icon stays an empty bitmap.
    if (size <= 0 || size > 256 || !ReadWholeFile(fname, file)) return false;
    std::vector<TIconDirEntry> entries = DirectoryOf(file);
    // Exact sizes first, most bits first; then the largest images.
    std::stable_sort(entries.begin(), entries.end(), [size](const TIconDirEntry& a, const TIconDirEntry& b) {
        const bool ea = EntrySide(a.w) == size, eb = EntrySide(b.w) == size;
        if (ea != eb) return ea;
        if (EntrySide(a.w) != EntrySide(b.w)) return EntrySide(a.w) > EntrySide(b.w);
        return a.bitcount > b.bitcount;
    });
    for (const TIconDirEntry& e : entries) {
        TBitmap image;
        try {
            // An entry that fails to decode, or decodes to an empty image, falls through to the
            // next entry.
            if (!DecodeIconImage(file, e, image) || image.Width() == 0 || image.Height() == 0) continue;
        } catch (const EInvalidGraphic&) {
            continue;
        }
        icon = Scaled(image, size);
        return true;
    }
    return false;
}

std::vector<int32_t> SaveImageListFromListOfIconFiles(const std::vector<T2StringAndIntArray>& items,
                                                      int32_t size, const std::u16string& fname) {
    std::vector<int32_t> taken;
    std::vector<TBitmap> icons;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ToPath(item.icon_fname), ec) ||
            !DimensionIsInArrayOfValidIconSizes(size, item.valid_icon_sizes))
            continue;
        TBitmap icon;
        if (!LoadIconFromFile(item.icon_fname, size, icon)) continue;
        icons.push_back(std::move(icon));
        // taken holds the item indexes in strip order, so strip slot k shows items[taken[k]].
        taken.push_back(static_cast<int32_t>(i));
    }
    // With no icons loaded, nothing is written and the list is empty.
    if (icons.empty()) return taken;
    // A strip wider than a bitmap can be is not written.
    if (int64_t{size} * static_cast<int64_t>(icons.size()) > TBitmap::kMaxSide) return {};
    TBitmap strip(size * static_cast<int32_t>(icons.size()), size);
    for (size_t k = 0; k < icons.size(); ++k)
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                strip.SetPixel(static_cast<int32_t>(k) * size + x, y, icons[k].Pixel(x, y));
    // A strip that is too wide, or that fails to save, also returns an empty list, just as when no
    // icon loaded.
    if (!SaveBitmapAsPNG(strip, fname)) return {};
    return taken;
}

std::unique_ptr<TCardinalList> CharNums16BitViewableInFont(const TCanvas& canvas) {
    auto list = std::make_unique<TCardinalList>();
    for (const TFontCodeRange& r : FontUnicodeRanges16(canvas.Font().Name()))
        for (uint32_t k = 0; k < r.count; ++k) list->AddOne(r.first + k);
    list->SortAscendingDefault();
    return list;
}

// Integer division truncates toward zero, e.g. size 12 gives −(3048 / 72) = −42.
int32_t MapFontHeight(int32_t size) { return static_cast<int32_t>(-(int64_t{size} * 254 / 72)); }

// MapFontSize(−42) gives −3024 / 254 = −11, so the two conversions do not round-trip exactly.
int32_t MapFontSize(int32_t height) { return static_cast<int32_t>(int64_t{height} * 72 / 254); }

std::unique_ptr<TMetafile> ConvertBitmapToWindowsMetafile(const TBitmap& bitmap) {
    // The metafile takes the bitmap's size, and the bitmap is drawn at the origin.
    auto metafile = std::make_unique<TMetafile>(bitmap.Width(), bitmap.Height());
    TFixedCanvasMetrics metrics;
    TCanvas canvas(metrics, metafile.get());
    canvas.Draw(0, 0, bitmap);
    return metafile;
}

std::unique_ptr<TMetafile> ConvertBitmapToWindowsMetafile(const TImage& image) {
    return ConvertBitmapToWindowsMetafile(image.Picture);
}

bool ConvertBitmapToWindowsMetafileAndSave(const TImage& image, const std::u16string& fname) {
    // The temporary metafile is freed once the SVG has been saved.
    return SaveMetafileAsSVG(*ConvertBitmapToWindowsMetafile(image), fname);
}

TRect RectCentredOnPoint(TPoint pt, float half_x, float half_y) {
    // Half-extents grow by 5%, e.g. half_x 20 becomes 21.
    const int32_t a = RoundToInt(double(half_x) * 1.05);
    const int32_t b = RoundToInt(double(half_y) * 1.05);
    return {pt.X - a, pt.Y - b, pt.X + a, pt.Y + b};
}

TRect ShrinkRect(const TRect& rect, int32_t n) {
    // A negative n enlarges the rectangle.
    return {rect.Left + n, rect.Top + n, rect.Right - n, rect.Bottom - n};
}

void CopyARegionOfCanvasToABitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                                  TBitmap& bitmap, TCanvas& canvas) {
    canvas.CopyToBitmap({x, y, x + width, y + height}, bitmap);
}

void CopyABitmapToARegionOfCanvas(const TRect& rect, const TBitmap& bitmap, TCanvas& canvas) {
    // The copy is clipped to both the rectangle and the bitmap; only the bitmap's top-left part is
    // drawn when it is larger.
    const int32_t w = std::min(rect.Right - rect.Left, bitmap.Width());
    const int32_t h = std::min(rect.Bottom - rect.Top, bitmap.Height());
    if (w <= 0 || h <= 0) return;
    if (w == bitmap.Width() && h == bitmap.Height()) {
        canvas.Draw(rect.Left, rect.Top, bitmap);
        return;
    }
    TBitmap part(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) part.SetPixel(x, y, bitmap.Pixel(x, y));
    canvas.Draw(rect.Left, rect.Top, part);
}

TPoint CrownPos(int32_t i, int32_t n, int32_t radius, TPoint centre) {
    // With no points, every position is the centre.
    if (n == 0) return centre;
    const double angle = double(i) * (360.0 / double(n)) * M_PI / 180.0;
    // Odd i sit 1.2 times farther out, e.g. radius 50 becomes 60.
    const double r = (i % 2 != 0) ? double(radius) * 6.0 / 5.0 : double(radius);
    // x uses sin and y uses cos, so i = 0 lies directly below the centre; with n = 4, i = 1 is at
    // 90°, giving (X + 60, Y).
    return {RoundToInt(centre.X + std::nearbyint(std::sin(angle) * r)),
            RoundToInt(centre.Y + std::nearbyint(std::cos(angle) * r))};
}

}  // namespace cv
