// A headless header control: sections side by side, each with its left edge,
// width and caption, drawn by the owner-draw event when one is set, with
// events for resizing the control, dragging a section edge and clicking a
// section.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace cv {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum THeaderSectionStyle : uint8_t { hsText, hsOwnerDraw };

class THeaderControl;

class THeaderSection {
public:
    int32_t Index() const { return index_; }
    // The sum of the widths of the sections before it.
    int32_t Left() const;
    int32_t Right() const { return Left() + width_; }
    int32_t Width() const { return width_; }
    // Negative widths count as 0.
    void SetWidth(int32_t width);

    std::u16string Text;
    TAlignment Alignment = taLeftJustify;
    THeaderSectionStyle Style = hsText;

private:
    friend class THeaderSections;
    THeaderSection(THeaderControl& header, int32_t index) : header_(header), index_(index) {}
    THeaderControl& header_;
    int32_t index_;
    int32_t width_ = 50;
};

class THeaderSections {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Index-checked (EListError "List index out of bounds (%d)").
    THeaderSection& Items(int32_t index) const;
    THeaderSection& Add();
    void Clear() { items_.clear(); }

private:
    friend class THeaderControl;
    explicit THeaderSections(THeaderControl& header) : header_(header) {}
    THeaderControl& header_;
    std::vector<std::unique_ptr<THeaderSection>> items_;
};

using TDrawSectionEvent = std::function<void(THeaderControl* header, THeaderSection& section,
                                             const TRect& rect, bool pressed)>;
using TSectionNotifyEvent = std::function<void(THeaderControl* header, THeaderSection& section)>;

class THeaderControl : public TWinControl {
public:
    explicit THeaderControl(TComponent* owner = nullptr,
                            std::u16string_view kind = u"THeaderControl");

    THeaderSections& Sections() { return sections_; }
    const THeaderSections& Sections() const { return sections_; }
    TCanvas& Canvas() { return canvas_; }
    int32_t ClientWidth() const { return Width(); }

    TDrawSectionEvent OnDrawSection;
    TSectionNotifyEvent OnSectionResize;
    TSectionNotifyEvent OnSectionClick;

    // Draws every owner-drawn section with OnDrawSection.
    void PaintSections();
    // The user clicked the section: OnSectionClick.
    void ClickSection(int32_t index);
    // The user dragged the right edge of the section to the width:
    // OnSectionResize.
    void DragSectionEdge(int32_t index, int32_t width);

private:
    THeaderSections sections_{*this};
    TCanvas canvas_{ControlCanvasMetrics()};
};

}  // namespace cv
