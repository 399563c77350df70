// A stand-in for the file-filter combo of the progress-bar pack
// (TmyAdvFilterCombo): a TMS combo whose items are file filters, each shown as
// "description (mask)", built from a filter text of "description|mask" pairs
// ("Texts|*.txt|All files|*.*").
#pragma once

#include <string>
#include <string_view>

#include "platform/controls/AdvControls.h"

namespace cv {

class TmyAdvFilterCombo : public TAdvComboBox {
public:
    explicit TmyAdvFilterCombo(TComponent* owner = nullptr);

    // The "description|mask" pairs the list is built from.
    std::u16string Filter;

    // The mask of item index: the text inside the item's last "(...)", or the
    // whole item when it has none; "" for an index outside the items.
    std::u16string GetAFileMask(int32_t index) const;
    // Puts a text the user typed at the top of the items (moved there when
    // already present) and selects it; an empty text changes nothing.
    void InsertLastText(const std::u16string& text);
    // Replaces the items by one per pair of Filter ("description (mask)"; a
    // pair without a description shows its mask alone); a final description
    // without a mask is dropped. Selects item 0 when there is one.
    void BuildList();
};

}  // namespace cv
