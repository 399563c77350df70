// Painting text in either reading direction: word chunks (runs of one
// direction and one font, measured on a canvas) and their line fitting, the
// small measuring and placing routines of the results grid, and the text
// drawer that paints plain cells and dadezidance lines with marked search
// words.
//
// Chunks are cut by the characters' bidirectional classes (CT_CTYPE2); whether
// a chunk runs against the line's base direction comes from ICU's
// bidirectional algorithm (ubidi) over the whole line. Positions handed in and
// out are 1-based UTF-16 positions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/BiDiMode.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Objects.h"
#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/search/search_items.h"

namespace cv {

// ---------------------------------------------------------------------------
// Word chunks

struct TWordChunk {
    std::u16string w;
    int32_t pixel_width = 0;
    bool odd_direction = false;  // runs against the line's base direction
    alignas(4) TExtraFontRec colourAndFont;  // aligned: its colours are 32-bit
};

class TWordChunkHolder : public TObject {
public:
    explicit TWordChunkHolder(TWordChunk chunk) : data(std::move(chunk)) {}
    TWordChunk data;
};

// The chunks that fit a width (WhichWordsFit): first .. last, their width.
struct TWordFitSpan {
    int32_t first = 0;
    int32_t last = -1;
    int32_t width = 0;
    bool has_odd_direction = false;
};

enum TNextWordFitting : uint8_t { nw_untested, nw_fits_OK, nw_wont_fit, nw_done_all, nw_found_span };

class TWordChunkList : public TOwnedHoldersList<TWordChunkHolder> {
public:
    TWordChunkList(const TMyCanvasColourRecAndTypeface& colours, char16_t pad, bool dadezidancing);

    // Appends the chunks of text, measured on canvas in the font of their
    // mark in fonts (may be null). sw_start is the 1-based position of the
    // search word, sw_length its length; in dadezidancing mode the chunk
    // holding the search word's first character is the centre chunk, and with
    // pad_wanted the pad character goes before it and after the search word.
    // Answers the centre chunk's index, -1 when there is none.
    int32_t LoadFrom(const std::u16string& text, int32_t sw_start, int32_t sw_length,
                     TExtraFontList* fonts, TCanvas& canvas, LCID locale, TBiDiMode direction,
                     bool pad_wanted);

    // A copy of chunk i; all zero outside the list.
    TWordChunk GetAWordChunk(int32_t i) const;
    // Chunk i, which must be in the list.
    const TWordChunk& Chunk(int32_t i) const { return HolderAt(i)->data; }
    // The sum of the widths of the listed chunks (indices outside the list
    // count 0).
    int32_t LineWidth(const std::vector<int32_t>& indices) const;
    // The chunks from first on that fit within width; with skip_spaces a
    // space chunk at first is passed over and a space ending the span does not
    // count in its width.
    void WhichWordsFit(int32_t first, int32_t width, TWordFitSpan& span, bool skip_spaces) const;

    TMyCanvasColourRecAndTypeface fdefault;
    char16_t searchword_padding_character;
    bool dadezidancing;
    TBiDiMode BaseDirection = bdLeftToRight;
    bool has_odd_directions = false;
};

// Reverses, between first and last, each run of more than two chunks marked
// odd_direction; a run's final chunk keeps its place when it is a single
// space or sorts before one.
void ReorderAnyLTRSinRTLSequences(TWordChunkList& list, int32_t first, int32_t last);
// Moves x on by the chunk's width (to the left for right-to-left text) and
// answers the width.
int32_t ShiftUpLinePixels(int32_t& x, const TWordChunk& chunk, bool right_to_left);

// The occurrences of the search words' search texts in text, each as
// (start, end) packed by MakeInt64Pair: start the 1-based position, end the
// position after the occurrence; sorted ascending. Case is matched through
// length-preserving upper-cased copies unless the word is case-sensitive;
// a bounded side refuses a letter or digit next to the occurrence.
std::unique_ptr<TCVInt64List> FindBoundedSWPositionsInString(TSearchWordItems& words,
                                                             const std::u16string& text);

inline int64_t MakeInt64Pair(int32_t lo, int32_t hi) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) |
                                static_cast<uint32_t>(lo));
}
inline int32_t LoInt64(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline int32_t HiInt64(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

// ---------------------------------------------------------------------------
// Measuring and placing

// The text's extent; with count_spaces one pixel more for every space.
TSize CanvasPixelWidthAndHeight(std::u16string_view text, TCanvas& canvas,
                                bool count_spaces = false);
// The height of "Yy".
int32_t ComputedTextHeight(TCanvas& canvas);
// n times the width of "n".
int32_t ComputedTextDisplacement(TCanvas& canvas, int32_t n);
// The rect's horizontal middle; vertically its top, or the text centred when
// the rect is at least twice the text height tall.
TPoint ComputedRectDeadCentre(const TRect& rect, int32_t text_height);
// Draws text on one line in rect narrowed to width, shortened with "..." in
// the middle for a path (":\" or two backslashes), at its end otherwise. The
// text is never changed. Answers the drawn height.
int32_t EllipsisOutputALine(TCanvas& canvas, const std::u16string& text, const TRect& rect,
                            int32_t width);
// Writes text at position with a clear brush and moves position on by its
// width (to the left for right-to-left text, whose trailing space goes in
// front); with in_rect the text goes into rect and position stays.
void TransparentPutAString(TBiDiMode direction, const TRect& rect, TCanvas& canvas,
                           TPoint& position, std::u16string_view text, bool in_rect);
// ETO_CLIPPED, plus ETO_RTLREADING for right-to-left text.
uint32_t GetMyTextFlags(TBiDiMode direction);
inline int32_t GetMyDisplayMargins(int32_t margin, bool use) { return use ? margin : 0; }
// True when text converts to an integer or a floating-point number, or holds
// only digits of any script, "%", "," and "."; True for an empty text.
bool IsANumber(std::u16string_view text);
// True when the two records differ anywhere in their stored bytes.
bool ColourOrTypeFacesDifferent(const TExtraFontRec& a, const TExtraFontRec& b);
TFontStyles TypeFaceToFontStyles(Ttypeface_Set typefaces);
TFontStyles LargerTypeFaceToFontStyles(Ttypeface_Set a, Ttypeface_Set b);
// a unless it is empty, else b.
Ttypeface_Set LargerOfTwoTypeFaces(Ttypeface_Set a, Ttypeface_Set b);
// Sets the canvas font's styles; any failure becomes an Exception "error
// setting font style".
void TryToSetFontStyle(TCanvas& canvas, TFontStyles styles);

// ---------------------------------------------------------------------------
// The text drawer

class TMyTextDrawer : public TObject {
public:
    TMyTextDrawer();
    ~TMyTextDrawer() override;
    TMyTextDrawer(const TMyTextDrawer&) = delete;
    TMyTextDrawer& operator=(const TMyTextDrawer&) = delete;

    // ---- searches ----
    TSearchWordItems& Searchlist();
    // A list owned by the caller in place of the drawer's own; null returns
    // to the own list.
    void AssignOtherSWList(TSearchWordItems* list);
    int32_t AddASearch(const TSearch_word_format_rec& rec);
    void AddASearchRequest(const std::u16string& typed);
    void AddSearches(TSearchWordItems& list);
    void SetASearch(int32_t i, const TSearch_word_format_rec& rec);
    void ClearOneSearch(const TSearch_word_format_rec& rec);
    void ClearAllSearches();
    int32_t IndexOfASearch(const TSearch_word_format_rec& rec);
    int32_t GetSearchHits();
    bool LineContainsAnySearchWords(const std::u16string& text);

    // ---- marks, colours and typefaces ----
    // The caller's marks (not owned), used in place of the drawer's own.
    void SetExtraFontList(TExtraFontList* list) { concExtraFontList = list; }
    TExtraFontList* GetAdditionalFontList();
    TExtraFontRec DefaultExtraFontRec() const;
    void SetMainColoursTo(const TMyCanvasColourRec& colours);
    void SetColoursToMonochrome();
    void SetBaseTypefaces(bool highlight, Ttypeface_Set typefaces);
    Ttypeface_Set GetBaseTypefaces(bool highlight) const;
    void IncludeOrExcludeInDefaultTypeface(TMy_typeface typeface, bool include);
    void SetMainFontFaceDeleted(bool deleted);
    // Printed output keeps MonoChrome and never shows selection.
    void SetupHighlightOutputColours(TCanvas& canvas, bool selected, TCVoutput output,
                                     const TRect& rect);
    void SetFontStyle(TCanvas& canvas, const TMyCanvasColourRecAndTypeface& colours);
    // The typefaces a set draws as: struck out only for a deleted entry. The
    // standard records keep tf_strikeout in their stored default typeface;
    // it marks nothing on a live entry.
    Ttypeface_Set DrawnTypefaces(Ttypeface_Set typefaces) const;

    // ---- drawing ----
    // Paints text into rect (wrapped onto further lines when asked) and
    // answers the height used; 0 for an empty text.
    int32_t DrawAChunkofText(const std::u16string& text, TCanvas& canvas, const TRect& rect,
                             LCID locale, TCVAlignment alignment, bool selected,
                             bool vertically_centred, bool word_wrapped, bool transparent);
    int32_t DrawAChunkofText(const std::u16string& text, TCanvas& canvas, const TRect& rect,
                             LCID locale);
    // One dadezidance line laid out around its search word; answers the rect
    // as the layout left it (grown while only measuring).
    TRect DrawConcText(const std::u16string& text, int32_t sw_start, int32_t sw_length,
                       TCanvas& canvas, LCID locale, TExtraFontList* marks, const TRect& rect,
                       bool selected, bool pad_wanted, TCVoutput output);
    void ParseAndPaintOneLine(const std::u16string& text, TCanvas& canvas, const TRect& rect,
                              TCVAlignment alignment, bool unused1, bool unused2, LCID locale);
    TPoint DefaultRectPlace(const TRect& rect, TBiDiMode direction) const;
    int32_t GetPlaceXNearMargin(const TRect& rect) const;
    int32_t GetPlaceXForLineWidth(const TRect& rect, int32_t width, TCVAlignment alignment) const;

    char16_t searchword_padding_character = u' ';
    bool fjust_measuring = false;
    int32_t line_height = 0;
    int32_t interline_spacing = 2;
    TMyCanvasColourRecAndTypeface search_colours_and_style;
    TMyCanvasColourRecAndTypeface default_colours_and_typefaces;
    TSearchWordItems* otherswlist = nullptr;
    std::unique_ptr<TSearchWordItems> fSearchlist;
    std::unique_ptr<TExtraFontList> defaultExtraFontList;
    TExtraFontList* concExtraFontList = nullptr;
    TBiDiMode BaseDirection = bdLeftToRight;
    bool DeletedEntry = false;
    bool text_fits_within_Rect = true;
    bool MonoChrome = false;
    int32_t HorizontalConcDisplacement = 0;
    int32_t edge_margin = 0;
    TCVAlignment Alignamento = default_aligned;
    bool Selecionado = false;
    bool VCentred = false;
    bool Word_wrapped = false;
    bool Transparent_Background = false;
    bool using_otherSWList = false;

private:
    using TLines = std::vector<std::vector<int32_t>>;
    bool RightToLeft() const { return BaseDirection != bdLeftToRight; }
    // Paints one line of a plain cell from chunk first; answers the last
    // chunk it took.
    int32_t PaintOneLine(int32_t first, int32_t line, const TRect& rect, TCanvas& canvas,
                         TWordChunkList& chunks, TNextWordFitting& state);
    TWordFitSpan ComputedFitSpan(int32_t first, int32_t width, TWordChunkList& chunks) const;
    TNextWordFitting NextWordFitsOK(const TWordChunkList& chunks, int32_t next, int32_t x,
                                    const TRect& rect) const;
    void PaintShortenedChunk(const TWordChunk& chunk, int32_t x, int32_t y, const TRect& rect,
                             TCanvas& canvas) const;
    void SetColoursAndTypeForWord(const TWordChunk& chunk, TCanvas& canvas);
    void PaintAColouredConcLine(bool selected, bool preceding, std::vector<int32_t> indices,
                                TWordChunkList& chunks, TPoint position, const TRect& rect,
                                TCanvas& canvas);
    void ConcPaintOneLineByWordNumbers(const std::vector<int32_t>& indices, TPoint position,
                                       const TRect& rect, TWordChunkList& chunks,
                                       TCanvas& canvas);
    TLines LayOutFollowing(TWordChunkList& chunks, int32_t centre, TPoint at, int32_t h,
                           TRect& work);
    TLines LayOutPreceding(TWordChunkList& chunks, int32_t centre, TPoint at, int32_t h,
                           TRect& work);
};

// The middle-ellipsis form of a word too wide for its place: three shown
// characters at a time are taken out from the middle until fewer than four
// are left or fits(shortened) holds, and "…" goes where the last were taken.
// Characters are whole code points with their marks.
std::u16string MiddleEllipsisForm(std::u16string_view word,
                                  const std::function<bool(const std::u16string&)>& fits);

}  // namespace cv
