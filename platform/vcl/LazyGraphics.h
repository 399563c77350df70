// Cairo and pango are opened when a painting routine is first called, not
// when the runtime package loads: a run that never paints does without them
// and the two dozen libraries they bring (glib, harfbuzz, X11...).
//
// Include this after <cairo.h>, <cairo-pdf.h>, <cairo-svg.h> and
// <pango/pangocairo.h>, in the sources that paint and in no header: every
// routine named below is then called through a pointer looked up by name,
// once per place of call, in the painting library (CV_PAINTING_LIBRARY, the
// pangocairo library, which brings pango, cairo and gobject with it). A
// routine that cannot be found raises EInvalidGraphic.
#pragma once

#include "platform/vcl/Graphics.h"
#include "platform/win/Library.h"

namespace cv::lazy_graphics {

// The function `name` of the painting library; EInvalidGraphic when the
// library or the function cannot be found.
void* Routine(const char* name);

}  // namespace cv::lazy_graphics

#define CV_PAINTING_ROUTINE(f) CV_LAZY_ROUTINE(::cv::lazy_graphics::Routine, f)

#define cairo_append_path CV_PAINTING_ROUTINE(cairo_append_path)
#define cairo_arc CV_PAINTING_ROUTINE(cairo_arc)
#define cairo_clip CV_PAINTING_ROUTINE(cairo_clip)
#define cairo_clip_preserve CV_PAINTING_ROUTINE(cairo_clip_preserve)
#define cairo_close_path CV_PAINTING_ROUTINE(cairo_close_path)
#define cairo_copy_path CV_PAINTING_ROUTINE(cairo_copy_path)
#define cairo_create CV_PAINTING_ROUTINE(cairo_create)
#define cairo_destroy CV_PAINTING_ROUTINE(cairo_destroy)
#define cairo_fill CV_PAINTING_ROUTINE(cairo_fill)
#define cairo_fill_extents CV_PAINTING_ROUTINE(cairo_fill_extents)
#define cairo_get_source CV_PAINTING_ROUTINE(cairo_get_source)
#define cairo_get_target CV_PAINTING_ROUTINE(cairo_get_target)
#define cairo_image_surface_create CV_PAINTING_ROUTINE(cairo_image_surface_create)
#define cairo_image_surface_create_from_png_stream CV_PAINTING_ROUTINE(cairo_image_surface_create_from_png_stream)
#define cairo_image_surface_get_data CV_PAINTING_ROUTINE(cairo_image_surface_get_data)
#define cairo_image_surface_get_format CV_PAINTING_ROUTINE(cairo_image_surface_get_format)
#define cairo_image_surface_get_height CV_PAINTING_ROUTINE(cairo_image_surface_get_height)
#define cairo_image_surface_get_stride CV_PAINTING_ROUTINE(cairo_image_surface_get_stride)
#define cairo_image_surface_get_width CV_PAINTING_ROUTINE(cairo_image_surface_get_width)
#define cairo_line_to CV_PAINTING_ROUTINE(cairo_line_to)
#define cairo_move_to CV_PAINTING_ROUTINE(cairo_move_to)
#define cairo_new_path CV_PAINTING_ROUTINE(cairo_new_path)
#define cairo_paint CV_PAINTING_ROUTINE(cairo_paint)
#define cairo_path_destroy CV_PAINTING_ROUTINE(cairo_path_destroy)
#define cairo_pattern_set_filter CV_PAINTING_ROUTINE(cairo_pattern_set_filter)
#define cairo_pdf_surface_create CV_PAINTING_ROUTINE(cairo_pdf_surface_create)
#define cairo_pdf_surface_create_for_stream CV_PAINTING_ROUTINE(cairo_pdf_surface_create_for_stream)
#define cairo_rectangle CV_PAINTING_ROUTINE(cairo_rectangle)
#define cairo_reset_clip CV_PAINTING_ROUTINE(cairo_reset_clip)
#define cairo_restore CV_PAINTING_ROUTINE(cairo_restore)
#define cairo_save CV_PAINTING_ROUTINE(cairo_save)
#define cairo_scale CV_PAINTING_ROUTINE(cairo_scale)
#define cairo_set_dash CV_PAINTING_ROUTINE(cairo_set_dash)
#define cairo_set_line_width CV_PAINTING_ROUTINE(cairo_set_line_width)
#define cairo_set_source_rgb CV_PAINTING_ROUTINE(cairo_set_source_rgb)
#define cairo_set_source_surface CV_PAINTING_ROUTINE(cairo_set_source_surface)
#define cairo_show_page CV_PAINTING_ROUTINE(cairo_show_page)
#define cairo_status CV_PAINTING_ROUTINE(cairo_status)
#define cairo_stroke CV_PAINTING_ROUTINE(cairo_stroke)
#define cairo_surface_destroy CV_PAINTING_ROUTINE(cairo_surface_destroy)
#define cairo_surface_finish CV_PAINTING_ROUTINE(cairo_surface_finish)
#define cairo_surface_flush CV_PAINTING_ROUTINE(cairo_surface_flush)
#define cairo_surface_get_type CV_PAINTING_ROUTINE(cairo_surface_get_type)
#define cairo_surface_mark_dirty CV_PAINTING_ROUTINE(cairo_surface_mark_dirty)
#define cairo_surface_status CV_PAINTING_ROUTINE(cairo_surface_status)
#define cairo_surface_write_to_png_stream CV_PAINTING_ROUTINE(cairo_surface_write_to_png_stream)
#define cairo_svg_surface_create_for_stream CV_PAINTING_ROUTINE(cairo_svg_surface_create_for_stream)
#define cairo_translate CV_PAINTING_ROUTINE(cairo_translate)
#define g_object_unref CV_PAINTING_ROUTINE(g_object_unref)
#define pango_attr_list_insert CV_PAINTING_ROUTINE(pango_attr_list_insert)
#define pango_attr_list_new CV_PAINTING_ROUTINE(pango_attr_list_new)
#define pango_attr_list_unref CV_PAINTING_ROUTINE(pango_attr_list_unref)
#define pango_attr_strikethrough_new CV_PAINTING_ROUTINE(pango_attr_strikethrough_new)
#define pango_attr_underline_new CV_PAINTING_ROUTINE(pango_attr_underline_new)
#define pango_cairo_create_layout CV_PAINTING_ROUTINE(pango_cairo_create_layout)
#define pango_cairo_font_map_set_default CV_PAINTING_ROUTINE(pango_cairo_font_map_set_default)
#define pango_cairo_show_layout CV_PAINTING_ROUTINE(pango_cairo_show_layout)
#define pango_font_description_free CV_PAINTING_ROUTINE(pango_font_description_free)
#define pango_font_description_new CV_PAINTING_ROUTINE(pango_font_description_new)
#define pango_font_description_set_absolute_size CV_PAINTING_ROUTINE(pango_font_description_set_absolute_size)
#define pango_font_description_set_family CV_PAINTING_ROUTINE(pango_font_description_set_family)
#define pango_font_description_set_style CV_PAINTING_ROUTINE(pango_font_description_set_style)
#define pango_font_description_set_weight CV_PAINTING_ROUTINE(pango_font_description_set_weight)
#define pango_layout_get_pixel_size CV_PAINTING_ROUTINE(pango_layout_get_pixel_size)
#define pango_layout_index_to_pos CV_PAINTING_ROUTINE(pango_layout_index_to_pos)
#define pango_layout_set_attributes CV_PAINTING_ROUTINE(pango_layout_set_attributes)
#define pango_layout_set_font_description CV_PAINTING_ROUTINE(pango_layout_set_font_description)
#define pango_layout_set_text CV_PAINTING_ROUTINE(pango_layout_set_text)
