/*
 * Treats a combo's items as file filters. BuildList splits Filter into description and mask pairs,
 * GetAFileMask takes a mask back out of an item's last parentheses, and InsertLastText keeps the
 * newest typed text at the top as the selection.
 */
#include "platform/controls/AdvFilterCombo.h"

#include "platform/vcl/ClassKinds.h"

namespace cv {

namespace {

std::u16string_view FilterComboKind() {
    // The function-local static registers the kind only once, before the first base constructor is
    // handed the kind name.
    static const bool registered = RegisterClassKind(u"TmyAdvFilterCombo", u"TAdvComboBox");
    (void)registered;
    return u"TmyAdvFilterCombo";
}

}  // namespace

TmyAdvFilterCombo::TmyAdvFilterCombo(TComponent* owner) : TAdvComboBox(owner, FilterComboKind()) {}

std::u16string TmyAdvFilterCombo::GetAFileMask(int32_t index) const {
    if (index < 0 || index >= Items.Count()) return {};
    const std::u16string& item = Items[index];
    const size_t close = item.rfind(u')');
    // The open parenthesis is sought only before the last close one; without either, the whole
    // item is the mask.
    const size_t open = close == std::u16string::npos ? close : item.rfind(u'(', close);
    if (open == std::u16string::npos) return item;
    // For "Texts (*.txt)", open is 6 and close is 12, so the substring from 7 with length 5 is
    // "*.txt".
    return item.substr(open + 1, close - open - 1);
}

void TmyAdvFilterCombo::InsertLastText(const std::u16string& text) {
    if (text.empty()) return;
    const int32_t at = Items.IndexOf(text);
    // Removing an existing copy first keeps the text in the list only once.
    if (at >= 0) Items.Delete(at);
    Items.Insert(0, text);
    ItemIndex = 0;
    Text = text;
}

void TmyAdvFilterCombo::BuildList() {
    Items.Clear();
    size_t from = 0;
    while (from <= Filter.size()) {
        const size_t bar = Filter.find(u'|', from);
        // A trailing description with no bar ends the loop here, so it adds no item.
        if (bar == std::u16string::npos) break;
        const size_t end = Filter.find(u'|', bar + 1);
        const std::u16string description = Filter.substr(from, bar - from);
        const std::u16string mask =
            Filter.substr(bar + 1, (end == std::u16string::npos ? Filter.size() : end) - bar - 1);
        Items.Add(description.empty() ? mask : description + u" (" + mask + u")");
        if (end == std::u16string::npos) break;
        // For "Texts|*.txt|All files|*.*", bar is 5 and end is 11, so the next pair starts at 12.
        from = end + 1;
    }
    ItemIndex = Items.Count() > 0 ? 0 : -1;
}

}  // namespace cv
