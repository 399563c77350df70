/*
 * Draws recorded canvas operations with cairo and pango, measures text, converts pixels between
 * bitmaps and cairo image surfaces, and writes PNG, PDF and SVG files. TCairoMetrics creates a 1x1
 * image context on first use, only so pango has a context to lay text out in, and caches measured
 * sizes keyed by font and text. TCairoPainter turns each TCanvasOp into cairo path, fill, stroke,
 * text and image calls on the context it is given, taking brush, pen and font from the op's draw
 * state. TCairoImage owns a surface, its context, a painter and a canvas built on them, and tears
 * them down in the reverse order. The file writers stream cairo's output through WriteToStream and
 * report success only when both the context and the surface end without error.
 */
#include "platform/vcl/CairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/SysColors.h"
#include "platform/vcl/LazyGraphics.h"  // last: routes the cairo and pango calls

namespace cv {

namespace {

// Colour components in the 0..1 range cairo takes.
struct Rgb {
    double r, g, b;
};

// System colours (negative) through the system's table.
Rgb RgbOf(TColor color) {
    // The low byte is red, the next green, the third blue; for example 0x00804020 gives r =
    // 0x20/255, g = 0x40/255, b = 0x80/255. For a negative colour, its low byte is the index
    // passed to GetSysColor.
    uint32_t c = static_cast<uint32_t>(color);
    if (color < 0) c = GetSysColor(static_cast<int32_t>(c & 0xFF));
    return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
}

void SetColor(cairo_t* cr, TColor color) {
    const Rgb c = RgbOf(color);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

PangoFontDescription* FontOf(const std::u16string& name, int32_t height, TFontStyles style) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, UTF8Encode(name).c_str());
    // The sign of the height is dropped and the size clamped to 1..4096 pixels, so -13 and 13 both
    // give 13. The 64-bit value keeps llabs of INT32_MIN from overflowing.
    const int64_t px = std::clamp<int64_t>(std::llabs(int64_t{height}), 1, 4096);
    pango_font_description_set_absolute_size(d, static_cast<double>(px) * PANGO_SCALE);
    pango_font_description_set_weight(d, style.Contains(fsBold) ? PANGO_WEIGHT_BOLD
                                                                : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, style.Contains(fsItalic) ? PANGO_STYLE_ITALIC
                                                                 : PANGO_STYLE_NORMAL);
    return d;
}

// Pango's font map lives until the process ends, and then frees its fonts.
// cairo's own static caches are left to the process's end: resetting them
// here asserts when any cairo object is still alive (a host's, or one this
// library's other statics hold), so it is no place for a library.
struct FontMapRelease {
    ~FontMapRelease() { pango_cairo_font_map_set_default(nullptr); }
};

// A layout of the text in the font; the caller unrefs it.
PangoLayout* LayoutOf(cairo_t* cr, const std::u16string& name, int32_t height, TFontStyles style,
                      std::u16string_view text) {
    // Constructed on the first layout, so its destructor runs at process exit and resets the
    // default font map.
    static const FontMapRelease release;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Widths unhinted: a text then measures in proportion to its size, so
    // what fits a column on the screen fits it scaled to a printer's dots.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    PangoContext* context = pango_layout_get_context(layout);
    pango_cairo_context_set_font_options(context, options);
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_destroy(options);
    // Tells the layout its context changed, so the new font options apply before anything is
    // measured.
    pango_layout_context_changed(layout);
    PangoFontDescription* d = FontOf(name, height, style);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    const std::string utf8 = UTF8Encode(text);
    // The byte length is passed explicitly, because the layout is built from the UTF-8 copy rather
    // than the UTF-16 text.
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

// Underline and strike-out lines of a layout shown at (x, y), w wide, from
// the font's own metrics. Drawn here rather than by pango, which places
// them in device units and so, on a scaled context (the printers), draws
// them as blocks away from the text or clips them away.
void DrawDecorations(cairo_t* cr, PangoLayout* layout, TFontStyles style, double x, double y, double w) {
    if (!style.Contains(fsUnderline) && !style.Contains(fsStrikeOut)) return;
    // The metrics in the layout's own units: the layout's context would give
    // them in device units, through the cairo context's scale.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    const PangoFontDescription* d = pango_layout_get_font_description(layout);
    PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
    g_object_unref(context);
    // The baseline is an offset from the top of the layout in pango units; dividing by PANGO_SCALE
    // converts it to pixels below y.
    const double baseline = y + pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    // Pango measures these positions upward from the baseline, so the position is subtracted. For
    // example, an underline position of -2*PANGO_SCALE puts the bar 2 pixels below the baseline.
    // Thin lines are drawn at least half a pixel thick.
    auto line = [&](int position, int thickness) {
        const double t = std::max(thickness / double(PANGO_SCALE), 0.5);
        cairo_rectangle(cr, x, baseline - position / double(PANGO_SCALE), w, t);
        cairo_fill(cr);
    };
    if (style.Contains(fsUnderline))
        line(pango_font_metrics_get_underline_position(m), pango_font_metrics_get_underline_thickness(m));
    if (style.Contains(fsStrikeOut))
        line(pango_font_metrics_get_strikethrough_position(m), pango_font_metrics_get_strikethrough_thickness(m));
    pango_font_metrics_unref(m);
}

void RectPath(cairo_t* cr, const TRect& r) {
    // Right and Bottom are exclusive, so width and height are plain differences.
    cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Fills the current path with the brush: solid, or hatch lines 8 pixels
// apart in the brush colour.
void FillWithBrush(cairo_t* cr, const TBrush& brush) {
    // Even when nothing is filled, the path is cleared so that the next operation does not inherit
    // it.
    if (brush.Style == bsClear) {
        cairo_new_path(cr);
        return;
    }
    SetColor(cr, brush.Color);
    if (brush.Style == bsSolid) {
        cairo_fill(cr);
        return;
    }
    double x1, y1, x2, y2;
    // Clipping to the shape keeps the hatch lines inside it. The fill extents give the box to
    // cover, and the path is then rebuilt from the lines alone. Restore drops the clip.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    constexpr double step = 8;
    const bool horizontal = brush.Style == bsHorizontal || brush.Style == bsCross;
    const bool vertical = brush.Style == bsVertical || brush.Style == bsCross;
    const bool fdiag = brush.Style == bsFDiagonal || brush.Style == bsDiagCross;
    const bool bdiag = brush.Style == bsBDiagonal || brush.Style == bsDiagCross;
    // Width plus height is long enough for a 45-degree line started anywhere in the box to cross
    // it completely.
    const double span = (x2 - x1) + (y2 - y1);
    if (horizontal)
        for (double y = std::floor(y1 / step) * step; y < y2; y += step) {
            cairo_move_to(cr, x1, y + 0.5);
            cairo_line_to(cr, x2, y + 0.5);
        }
    if (vertical)
        for (double x = std::floor(x1 / step) * step; x < x2; x += step) {
            cairo_move_to(cr, x + 0.5, y1);
            cairo_line_to(cr, x + 0.5, y2);
        }
    // Offsets run from -span to span. Forward diagonals go down-right from the top edge, backward
    // ones go up-right from the bottom edge.
    for (double d = -span; d < span; d += step) {
        if (fdiag) {
            cairo_move_to(cr, x1 + d, y1);
            cairo_line_to(cr, x1 + d + span, y1 + span);
        }
        if (bdiag) {
            cairo_move_to(cr, x1 + d, y2);
            cairo_line_to(cr, x1 + d + span, y2 - span);
        }
    }
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Strokes the current path with the pen; a clear pen drops the path.
void StrokeWithPen(cairo_t* cr, const TPen& pen) {
    // A pen colour of clNone also means no outline.
    if (pen.Style == psClear || pen.Color == clNone) {
        cairo_new_path(cr);
        return;
    }
    SetColor(cr, pen.Color);
    // Widths of 0 or less stroke 1 pixel wide.
    const double w = std::max(1, pen.Width);
    cairo_set_line_width(cr, w);
    // Dash patterns are on/off lengths in user units; dash is 6 on, 2 off.
    static const double dash[] = {6, 2};
    static const double dot[] = {1, 1};
    static const double dash_dot[] = {6, 2, 1, 2};
    static const double dash_dot_dot[] = {6, 2, 1, 2, 1, 2};
    switch (pen.Style) {
        case psDash: cairo_set_dash(cr, dash, 2, 0); break;
        case psDot: cairo_set_dash(cr, dot, 2, 0); break;
        case psDashDot: cairo_set_dash(cr, dash_dot, 4, 0); break;
        case psDashDotDot: cairo_set_dash(cr, dash_dot_dot, 6, 0); break;
        default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
    cairo_stroke(cr);
    // The dash is reset, so later strokes such as frames and hatching are solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The surface (ARGB32, premultiplied) of a bitmap; the caller destroys it.
cairo_surface_t* SurfaceOf(const TBitmap& bitmap) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height());
    // Any pending drawing is flushed before the pixel data is written directly.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // A surface without data is still returned, since the caller owns and destroys it either way.
    if (data == nullptr) return s;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // Rows are addressed through the stride, which may be wider than width times 4.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = bitmap.Pixel(x, y);
            const uint32_t a = p >> 24;
            // Premultiplies each channel by alpha, rounding to nearest. For example, c = 200 and a
            // = 128 gives (25600 + 127) / 255 = 100.
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) |
                     pm(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Pixels of an image surface from (x0, y0) into the bitmap's size; outside
// the surface transparent.
void ReadSurface(cairo_surface_t* s, int32_t x0, int32_t y0, TBitmap& into) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const cairo_format_t format = cairo_image_surface_get_format(s);
    // For any other format, the bitmap is left as it was.
    if (data == nullptr || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) return;
    for (int32_t y = 0; y < into.Height(); ++y)
        for (int32_t x = 0; x < into.Width(); ++x) {
            // Widened to 64 bits so large offsets cannot overflow the sums.
            const int64_t sx = int64_t{x0} + x, sy = int64_t{y0} + y;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            uint32_t p;
            // memcpy reads the pixel without alignment or aliasing assumptions.
            std::memcpy(&p, data + sy * stride + sx * 4, 4);
            // The top byte of RGB24 is unused, so those pixels count as opaque.
            uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
            // Undoes premultiplication with rounding. For example, c = 100 and a = 128 gives
            // (25500 + 64) / 128 = 199. Zero alpha gives 0, and values above 255 are clamped.
            auto un = [a](uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            into.SetPixel(x, y, (a << 24) | (un((p >> 16) & 0xFF) << 16) |
                                    (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF));
        }
}

// Exceptions cannot pass through cairo's C code, so any failure of the stream becomes a write
// error that cairo then reports in its status.
cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<TStream*>(closure)->WriteBuffer(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

struct MemoryReader {
    const uint8_t* data;
    size_t left;
};

cairo_status_t ReadFromMemory(void* closure, unsigned char* data, unsigned int length) {
    auto* m = static_cast<MemoryReader*>(closure);
    // A read past the end fails instead of copying garbage, and the PNG reader then reports an
    // error. Otherwise the cursor advances by the amount read.
    if (length > m->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, m->data, length);
    m->data += length;
    m->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// Ends drawing on a file surface: true when neither reported an error.
bool Finished(cairo_t* cr, cairo_surface_t* s) {
    // The context status must be read before the context is destroyed. Finishing the surface
    // flushes its remaining output to the stream, which can also fail, so the surface status is
    // checked after that.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(s);
    const bool ok = drawn && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCairoMetrics

TCairoMetrics::TCairoMetrics() = default;

TCairoMetrics::~TCairoMetrics() {
    // Both are created only on first use, so either may still be null.
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

cairo_t* TCairoMetrics::Context() {
    if (cr_ == nullptr) {
        // Nothing is drawn on the 1x1 surface; it exists only so pango layouts have a context.
        if (surface_ == nullptr) surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr_ = cairo_create(surface_);
    }
    return cr_;
}

TSize TCairoMetrics::Measured(const TFont& font, std::u16string_view text) {
    // The key: height, style, name, a separator, the text.
    std::u16string key;
    key.reserve(font.Name().size() + text.size() + 4);
    // The height is split into two 16-bit units so all 32 bits count in the key. The NUL after the
    // name keeps the name "Ab" with text "c" apart from the name "A" with text "bc".
    key += static_cast<char16_t>(static_cast<uint32_t>(font.Height()) & 0xFFFF);
    key += static_cast<char16_t>(static_cast<uint32_t>(font.Height()) >> 16);
    key += static_cast<char16_t>(font.Style().bits[0]);
    key += font.Name();
    key += u'\0';
    key += text;
    if (const auto it = sizes_.find(key); it != sizes_.end()) return it->second;
    PangoLayout* layout = LayoutOf(Context(), font.Name(), font.Height(), font.Style(), text);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    // When the cache reaches its limit it is emptied completely, not trimmed one entry at a time.
    if (sizes_.size() >= kCacheLimit) sizes_.clear();
    const TSize size{w, h};
    sizes_.emplace(std::move(key), size);
    return size;
}

int32_t TCairoMetrics::TextWidth(const TFont& font, const char16_t* text, int32_t count) {
    // A count of zero or less returns 0 without reading the text.
    if (count <= 0) return 0;
    return Measured(font, std::u16string_view(text, static_cast<size_t>(count))).cx;
}

// The height is the pixel height of a layout of the sample text.
int32_t TCairoMetrics::TextHeight(const TFont& font) { return Measured(font, u"Ag").cy; }

void TCairoMetrics::PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                                   int32_t* extents) {
    if (count <= 0) return;
    const std::u16string_view view(text, static_cast<size_t>(count));
    PangoLayout* layout = LayoutOf(Context(), font.Name(), font.Height(), font.Style(), view);
    // The byte index in UTF-8 where each unit's character starts.
    int byte = 0;
    int32_t widest = 0;
    for (int32_t i = 0; i < count;) {
        // A high surrogate followed by a low surrogate is decoded as one code point covering two
        // units.
        const bool pair = i + 1 < count && text[i] >= 0xD800 && text[i] < 0xDC00 &&
                          text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        const int32_t units = pair ? 2 : 1;
        const uint32_t c = pair ? 0x10000 + ((text[i] - 0xD800u) << 10) + (text[i + 1] - 0xDC00u)
                                : text[i];
        PangoRectangle pos;
        pango_layout_index_to_pos(layout, byte, &pos);
        // The larger of x and x + width handles glyphs with negative width, and the result is
        // rounded up to a whole pixel. Because widest is a running maximum, the extents never
        // decrease, and both units of a pair get the same value.
        const int32_t right = static_cast<int32_t>(
            std::ceil(double(std::max(pos.x, pos.x + pos.width)) / PANGO_SCALE));
        widest = std::max(widest, right);
        for (int32_t k = 0; k < units; ++k) extents[i + k] = widest;
        // Advances by the UTF-8 length of the code point; for example, U+00E9 takes 2 bytes and
        // U+1F600 takes 4.
        byte += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        i += units;
    }
    g_object_unref(layout);
}

// ---------------------------------------------------------------------------
// TCairoPainter

void TCairoPainter::Paint(const TCanvasOp& op) {
    cairo_t* cr = cr_;
    const TDrawState& s = op.state;
    switch (op.kind) {
        case cop_clip_rect:
            // The old clip is reset first, so the new rectangle replaces it instead of
            // intersecting it; options of 0 leave no clip.
            cairo_reset_clip(cr);
            if (op.options != 0) {
                RectPath(cr, op.clip);
                cairo_clip(cr);
            }
            break;
        case cop_fill_rect:
            RectPath(cr, op.clip);
            FillWithBrush(cr, s.brush);
            break;
        case cop_frame_rect: {
            // The frame is a 1-pixel line in the brush colour, inset by half a pixel so it covers
            // the rectangle's edge pixels. For example, 0,0,10,10 strokes from 0.5 to 9.5,
            // covering pixels 0 through 9.
            if (s.brush.Style == bsClear) break;
            SetColor(cr, s.brush.Color);
            const TRect& r = op.clip;
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, r.Left + 0.5, r.Top + 0.5, r.Right - r.Left - 1.0,
                            r.Bottom - r.Top - 1.0);
            cairo_stroke(cr);
            break;
        }
        case cop_rectangle: {
            const TRect& r = op.clip;
            RectPath(cr, r);
            FillWithBrush(cr, s.brush);
            // The outline is inset by half the pen width so it stays inside the rectangle; a width
            // of 3 insets it by 1.5.
            const double w = std::max(1, s.pen.Width);
            cairo_rectangle(cr, r.Left + w / 2, r.Top + w / 2, r.Right - r.Left - w,
                            r.Bottom - r.Top - w);
            StrokeWithPen(cr, s.pen);
            break;
        }
        case cop_ellipse: {
            const TRect& r = op.clip;
            const double w = r.Right - r.Left, h = r.Bottom - r.Top;
            // An empty rectangle is skipped, which also avoids a zero scale below.
            if (w <= 0 || h <= 0) break;
            // The arc is built on a scaled unit circle. The restore brings back the previous
            // matrix before the stroke, so the pen width is not stretched along with the circle.
            auto path = [&](double inset) {
                cairo_save(cr);
                cairo_translate(cr, r.Left + w / 2, r.Top + h / 2);
                // The radius is at least 0.5, which keeps the scale nonzero when the inset exceeds
                // the radius.
                cairo_scale(cr, std::max(0.5, w / 2 - inset), std::max(0.5, h / 2 - inset));
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            };
            path(0);
            FillWithBrush(cr, s.brush);
            path(std::max(1, s.pen.Width) / 2.0);
            StrokeWithPen(cr, s.pen);
            break;
        }
        case cop_polygon: {
            if (op.points.empty()) break;
            for (size_t i = 0; i < op.points.size(); ++i) {
                // Adding 0.5 puts each vertex at the centre of its pixel.
                const double x = op.points[i].X + 0.5, y = op.points[i].Y + 0.5;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            // Filled, then outlined along the same path.
            cairo_path_t* path = cairo_copy_path(cr);
            FillWithBrush(cr, s.brush);
            cairo_new_path(cr);
            cairo_append_path(cr, path);
            cairo_path_destroy(path);
            StrokeWithPen(cr, s.pen);
            break;
        }
        case cop_line:
            // A line needs exactly two points; anything else draws nothing.
            if (op.points.size() != 2) break;
            cairo_move_to(cr, op.points[0].X + 0.5, op.points[0].Y + 0.5);
            cairo_line_to(cr, op.points[1].X + 0.5, op.points[1].Y + 0.5);
            StrokeWithPen(cr, s.pen);
            break;
        case cop_text_out:
        case cop_draw_text: {
            PangoLayout* layout = LayoutOf(cr, s.font_name, s.font_height, s.font_style, op.text);
            int w = 0, h = 0;
            pango_layout_get_pixel_size(layout, &w, &h);
            double x = op.x, y = op.y;
            cairo_save(cr);
            if (op.kind == cop_draw_text) {
                const TRect& r = op.clip;
                // DT_RIGHT takes precedence over DT_CENTER. The vertical position stays at op.y.
                if (op.options & DT_RIGHT) x = r.Right - w;
                else if (op.options & DT_CENTER) x = r.Left + (r.Right - r.Left - w) / 2.0;
                if ((op.options & DT_NOCLIP) == 0) {
                    RectPath(cr, r);
                    cairo_clip(cr);
                }
            } else {
                // With TA_RIGHT, x marks the right end of the text.
                if (s.text_align & TA_RIGHT) x -= w;
                if (op.options & ETO_OPAQUE) {
                    RectPath(cr, op.clip);
                    // The opaque rectangle is filled solid in the brush colour before any clip is
                    // applied.
                    FillWithBrush(cr, {s.brush.Color, bsSolid});
                }
                if (op.options & ETO_CLIPPED) {
                    RectPath(cr, op.clip);
                    cairo_clip(cr);
                }
                // An opaque background mode fills just the text's own box behind it.
                if (s.bk_mode == OPAQUE && s.brush.Style != bsClear) {
                    cairo_rectangle(cr, x, y, w, h);
                    FillWithBrush(cr, {s.brush.Color, bsSolid});
                }
            }
            SetColor(cr, s.font_color);
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, layout);
            DrawDecorations(cr, layout, s.font_style, x, y, w);
            // The restore removes the clip set for this text.
            cairo_restore(cr);
            g_object_unref(layout);
            break;
        }
        case cop_draw_bitmap: {
            // An empty bitmap is skipped, which also avoids dividing by zero in the scale.
            if (!op.bitmap || op.bitmap->Width() == 0 || op.bitmap->Height() == 0) break;
            const TRect& r = op.clip;
            if (r.Right <= r.Left || r.Bottom <= r.Top) break;
            cairo_surface_t* src = SurfaceOf(*op.bitmap);
            cairo_save(cr);
            RectPath(cr, r);
            cairo_clip(cr);
            cairo_translate(cr, r.Left, r.Top);
            // The bitmap is stretched to fill the rectangle, for example 16x16 into 32x32 at scale
            // 2. Nearest-neighbour filtering keeps the pixel edges hard.
            cairo_scale(cr, double(r.Right - r.Left) / op.bitmap->Width(),
                        double(r.Bottom - r.Top) / op.bitmap->Height());
            cairo_set_source_surface(cr, src, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(src);
            break;
        }
    }
}

bool TCairoPainter::ReadPixels(const TRect& rect, TBitmap& into) {
    cairo_surface_t* s = cairo_get_target(cr_);
    // Only image surfaces have pixels to read, so PDF and SVG targets return false.
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    ReadSurface(s, rect.Left, rect.Top, into);
    return true;
}

// ---------------------------------------------------------------------------
// Image, PNG, PDF and SVG files

TCairoImage::TCairoImage(int32_t width, int32_t height, TColor background)
    : width_(width), height_(height) {
    TBitmap check;
    check.SetSize(width, height);  // refuses sizes a bitmap could not have
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    SetColor(cr_, background);
    cairo_paint(cr_);
    painter_ = std::make_unique<TCairoPainter>(cr_);
    // The canvas is built on the metrics and the painter, so both must exist first.
    canvas_ = std::make_unique<TCanvas>(metrics_, painter_.get());
}

TCairoImage::~TCairoImage() {
    // The canvas is released first, while the painter and context it was built on still exist.
    canvas_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

TBitmap TCairoImage::ToBitmap() const {
    // ReadSurface converts the premultiplied pixels back to straight alpha.
    TBitmap b(width_, height_);
    ReadSurface(surface_, 0, 0, b);
    return b;
}

bool TCairoImage::SaveToPNG(const std::u16string& file_name) const {
    // Pending drawing is flushed so the PNG includes it.
    cairo_surface_flush(surface_);
    return SaveThroughTemporaryFile(file_name, [this](TStream& stream) {
        return cairo_surface_write_to_png_stream(surface_, WriteToStream, &stream) ==
               CAIRO_STATUS_SUCCESS;
    });
}

bool SaveBitmapAsPNG(const TBitmap& bitmap, const std::u16string& file_name) {
    // An empty bitmap returns false without writing anything.
    if (bitmap.Width() == 0 || bitmap.Height() == 0) return false;
    cairo_surface_t* s = SurfaceOf(bitmap);
    const bool ok = SaveThroughTemporaryFile(file_name, [s](TStream& stream) {
        return cairo_surface_write_to_png_stream(s, WriteToStream, &stream) == CAIRO_STATUS_SUCCESS;
    });
    cairo_surface_destroy(s);
    return ok;
}

bool LoadBitmapFromPNGBytes(const uint8_t* data, size_t size, TBitmap& bitmap) {
    // The bitmap is cleared first, so on any failure it is left empty.
    bitmap = TBitmap();
    MemoryReader reader{data, size};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadFromMemory, &reader);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // The size limit is checked before the bitmap is allocated.
        ok = w <= TBitmap::kMaxSide && h <= TBitmap::kMaxSide;
        if (ok) {
            bitmap.SetSize(w, h);
            ReadSurface(s, 0, 0, bitmap);
        }
    }
    cairo_surface_destroy(s);
    return ok;
}

bool LoadBitmapFromPNG(const std::u16string& file_name, TBitmap& bitmap) {
    bitmap = TBitmap();
    std::ifstream in(ToPath(file_name), std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return LoadBitmapFromPNGBytes(bytes.data(), bytes.size(), bitmap);
}

bool SavePDF(const std::u16string& file_name, int32_t width, int32_t height, int32_t page_count,
             const std::function<void(TCanvas& canvas, int32_t page)>& draw_page) {
    // No page, or a non-positive size, writes nothing and returns false.
    if (page_count < 1 || width <= 0 || height <= 0) return false;
    return SaveThroughTemporaryFile(file_name, [&](TStream& stream) {
        cairo_surface_t* s = cairo_pdf_surface_create_for_stream(WriteToStream, &stream, width, height);
        cairo_t* cr = cairo_create(s);
        {
            // The metrics and painter go out of scope before Finished destroys the context. Each
            // page gets a fresh canvas, and save/restore keeps one page's drawing state from
            // carrying into the next before show_page emits the page.
            TCairoMetrics metrics;
            TCairoPainter painter(cr);
            for (int32_t page = 0; page < page_count; ++page) {
                TCanvas canvas(metrics, &painter);
                cairo_save(cr);
                draw_page(canvas, page);
                cairo_restore(cr);
                cairo_show_page(cr);
            }
        }
        return Finished(cr, s);
    });
}

bool SaveMetafileAsSVG(const TMetafile& metafile, const std::u16string& file_name) {
    if (metafile.Width() <= 0 || metafile.Height() <= 0) return false;
    return SaveThroughTemporaryFile(file_name, [&](TStream& stream) {
        cairo_surface_t* s = cairo_svg_surface_create_for_stream(WriteToStream, &stream,
                                                                 metafile.Width(), metafile.Height());
        cairo_t* cr = cairo_create(s);
        {
            TCairoPainter painter(cr);
            // The whole metafile is played into a rectangle of its own size.
            metafile.PlayOn(painter, {0, 0, metafile.Width(), metafile.Height()});
        }
        return Finished(cr, s);
    });
}

}  // namespace cv

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the font sets pango asks it for in caches it never frees;
// the leak checker of sanitizer builds is told so, for that library only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
