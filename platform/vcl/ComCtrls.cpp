/*
 * Implements the section list of the header control. The control owns a THeaderSections, which
 * owns each section through unique_ptr and gives each section its position when it is added. A
 * section finds its left edge by summing the widths of the sections before it, through the control
 * it points back to. The user actions resize or click a section by index and raise the matching
 * event.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/SysUtils.h"

namespace cv {

int32_t THeaderSection::Left() const {
    int32_t left = 0;
    // Recomputed on every call: O(index). For example, with widths 50 and 80, section 2 has Left
    // 130. index_ stays valid because sections are only appended or all cleared.
    for (int32_t i = 0; i < index_; ++i) left += header_.Sections().Items(i).Width();
    return left;
}

void THeaderSection::SetWidth(int32_t width) {
    width_ = width < 0 ? 0 : width;
    // Any width change repaints the whole header, because the edges of every later section move.
    header_.Invalidate();
}

THeaderSection& THeaderSections::Items(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListError(u"List index out of bounds (" + AsciiToString(std::to_string(index)) +
                         u")");
    return *items_[static_cast<size_t>(index)];
}

THeaderSection& THeaderSections::Add() {
    // The new section's index is the count before the push, so indices run 0, 1, 2… in order of
    // addition.
    items_.push_back(std::unique_ptr<THeaderSection>(new THeaderSection(header_, Count())));
    return *items_.back();
}

THeaderControl::THeaderControl(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, kind) {}

void THeaderControl::PaintSections() {
    if (!OnDrawSection) return;
    for (int32_t i = 0; i < sections_.Count(); ++i) {
        THeaderSection& s = sections_.Items(i);
        // Text-style sections are skipped. The rectangle spans the full control height, and
        // pressed is always false here.
        if (s.Style == hsOwnerDraw) OnDrawSection(this, s, {s.Left(), 0, s.Right(), Height()}, false);
    }
}

void THeaderControl::ClickSection(int32_t index) {
    // Without a handler the index is not even checked.
    if (OnSectionClick) OnSectionClick(this, sections_.Items(index));
}

void THeaderControl::DragSectionEdge(int32_t index, int32_t width) {
    // Unlike ClickSection, this checks the index, and so may throw, even when no resize handler is
    // set.
    THeaderSection& s = sections_.Items(index);
    s.SetWidth(width);
    if (OnSectionResize) OnSectionResize(this, s);
}

}  // namespace cv
