// The styled column list box of the styled controls package, headless: its
// lines (Items) and the count of its redraws. Lines changed inside one update
// (Items().BeginUpdate() ... Items().EndUpdate()) redraw the box once, when
// the update ends.
#pragma once

#include <cstdint>

#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"

namespace cv {

class TStyledColumnListbox : public TObject {
public:
    TStyledColumnListbox() : items_(*this) {}

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    // How many updates of the lines have ended (each redrew the box).
    int32_t RedrawCount() const { return redraws_; }

private:
    // The lines; the end of each update redraws the box.
    class TListboxItems : public TStringList {
    public:
        explicit TListboxItems(TStyledColumnListbox& box) : box_(box) {}

    protected:
        void SetUpdateState(bool updating) override {
            TStringList::SetUpdateState(updating);
            if (!updating) ++box_.redraws_;
        }

    private:
        TStyledColumnListbox& box_;
    };

    TListboxItems items_;
    int32_t redraws_ = 0;
};

}  // namespace cv
