// Text measuring on a device context: an abstract measurer of runs of UTF-16
// text, a registry that gives each measurer a device-context handle, the two
// measuring calls of the platform's graphics interface on such handles, and a
// measurer with fixed metrics for tests.
//
// A canvas implements `TTextMeasurer` for its current font and registers
// itself for as long as it lives; code that only holds a handle measures
// through `GetTextExtentPoint32W` and `GetTextExtentExPointW`.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace cv {

// A device context. Pointer-sized; 0 is no device context.
using HDC = std::uintptr_t;

// A width and a height in pixels.
struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};
static_assert(sizeof(TSize) == 8);

class TTextMeasurer {
public:
    virtual ~TTextMeasurer() = default;

    // Width of the `count` units at `text` (count >= 0; 0 for none).
    virtual int32_t TextWidth(const char16_t* text, int32_t count) = 0;
    // Height of a line holding those units.
    virtual int32_t TextHeight(const char16_t* text, int32_t count) = 0;
    // extents[i] := width of the first i + 1 units, for i in 0 .. count - 1
    // (count >= 1). The values never decrease.
    virtual void PartialExtents(const char16_t* text, int32_t count, int32_t* extents) = 0;
};

// Registers a measurer (not owned: it must stay alive until unregistered) and
// returns a new handle for it. Handles are never 0 and never reused.
// Throws std::invalid_argument for a null measurer.
HDC RegisterTextMeasurer(TTextMeasurer* measurer);
// Forgets the handle; False when it was not registered.
bool UnregisterTextMeasurer(HDC dc);
// The measurer of a handle, nullptr when there is none.
TTextMeasurer* FindTextMeasurer(HDC dc);

// Registers a measurer for the lifetime of this object.
class TTextMeasurerRegistration {
public:
    explicit TTextMeasurerRegistration(TTextMeasurer& measurer)
        : dc_(RegisterTextMeasurer(&measurer)) {}
    ~TTextMeasurerRegistration() { UnregisterTextMeasurer(dc_); }
    TTextMeasurerRegistration(const TTextMeasurerRegistration&) = delete;
    TTextMeasurerRegistration& operator=(const TTextMeasurerRegistration&) = delete;
    HDC Handle() const { return dc_; }

private:
    HDC dc_;
};

// The extent of `count` units of text. False (size untouched) for an unknown
// handle, a null text or size, or a negative count; count 0 gives width 0.
bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int32_t count, TSize* size);

// The extent of `count` units of text in *size. When `fit` is not null, *fit
// receives how many leading units fit within `max_extent` pixels. When
// `extents` is not null it must hold `count` entries and receives the partial
// extents of all of them (see `TTextMeasurer::PartialExtents`). False (nothing
// written) for an unknown handle, a null text or size, or a negative count.
bool GetTextExtentExPointW(HDC dc, const char16_t* text, int32_t count, int32_t max_extent,
                           int32_t* fit, int32_t* extents, TSize* size);

// Every unit `unit_width` pixels wide unless given a width of its own; every
// line `height` pixels high. Widths past INT32_MAX are capped there.
class TFixedTextMeasurer : public TTextMeasurer {
public:
    explicit TFixedTextMeasurer(int32_t unit_width = 8, int32_t height = 16)
        : unit_width_(unit_width), height_(height) {}

    void SetUnitWidth(int32_t width) { unit_width_ = width; }
    void SetHeight(int32_t height) { height_ = height; }
    // A width for one code unit, in place of the common one.
    void SetWidthOf(char16_t unit, int32_t width) { widths_[unit] = width; }

    int32_t WidthOf(char16_t unit) const;

    int32_t TextWidth(const char16_t* text, int32_t count) override;
    int32_t TextHeight(const char16_t* text, int32_t count) override;
    void PartialExtents(const char16_t* text, int32_t count, int32_t* extents) override;

private:
    int32_t unit_width_;
    int32_t height_;
    std::unordered_map<char16_t, int32_t> widths_;
};

}  // namespace cv
