// A headless model of the component pack's office status bar: a row of
// panels, each with a text, a style and a progress bar. Nothing is drawn; the
// model holds what a drawn bar would show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cv {

class TCustomImageList;

// Panel styles by the ordinals the system stores and sets; the others are
// not used here.
enum TAdvOfficeStatusPanelStyle : uint8_t {
    psHTML = 0,
    psText = 1,
    psProgress = 8,    // the panel shows its progress bar
    psEllipsText = 12, // a text cut with an ellipsis where it does not fit
};

struct TAdvOfficeStatusPanelProgress {
    int32_t Min = 0;
    int32_t Max = 100;
    int32_t Position = 0;
};

class TAdvOfficeStatusPanel {
public:
    std::u16string Text;
    TAdvOfficeStatusPanelStyle Style = psText;
    int32_t Width = 50;
    TAdvOfficeStatusPanelProgress Progress;
    int32_t ImageIndex = -1;  // in the bar's Images
};

class TAdvOfficeStatusPanels {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // A new panel at the end.
    TAdvOfficeStatusPanel& Add() {
        items_.push_back(std::make_unique<TAdvOfficeStatusPanel>());
        return *items_.back();
    }
    // The index must be below Count (callers check it).
    TAdvOfficeStatusPanel& operator[](int32_t index) { return *items_[static_cast<size_t>(index)]; }
    const TAdvOfficeStatusPanel& operator[](int32_t index) const {
        return *items_[static_cast<size_t>(index)];
    }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TAdvOfficeStatusPanel>> items_;
};

class TAdvOfficeStatusBar {
public:
    TAdvOfficeStatusBar() = default;
    // With `panel_count` panels of the default style.
    explicit TAdvOfficeStatusBar(int32_t panel_count) {
        for (int32_t i = 0; i < panel_count; ++i) Panels.Add();
    }
    TAdvOfficeStatusPanels Panels;
    TCustomImageList* Images = nullptr;  // not owned
};

}  // namespace cv
