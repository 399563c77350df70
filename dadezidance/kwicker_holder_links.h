// What the dadezidance list asks of the holder that owns it. The whole-
// dadezidance holder implements it; a list without a holder behaves as one
// without source texts, search words, reference word list or lemma list, with
// settings of its own.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/records/text_settings_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

class TCVWordList;
class TKwickerFilenamelist;
class TDadezidanceEntry;

// The window of a text that the one-line reader re-reads round a line's hit.
struct TOneLineWindow {
    int32_t text_row = -1;          // row of the source-text list
    int32_t line_chars = 0;         // the new line width (characters)
    int64_t start_reading_from = 0; // byte where the window starts
    int64_t known_byte_position = 0;
    int32_t spare_buffer_size = 0;  // bytes
};

class TDadezidanceHolderLinks {
public:
    virtual ~TDadezidanceHolderLinks() = default;

    // The source texts of the dadezidance; nil when there are none.
    virtual TKwickerFilenamelist* SourceTexts() = 0;
    virtual int32_t SearchWordCount() = 0;
    // Search word i (0-based); "" outside the list.
    virtual std::u16string SearchWord(int32_t i) = 0;
    // The holder's settings; the list's sort choices are written back here.
    virtual TConcSettingsRec32& ConcSettings() = 0;
    // The main word list of the reference word list; nil without one.
    virtual TCVWordList* ReferenceWordList() = 0;
    virtual bool UsingLemmalist() = 0;
    virtual bool AtLeastOneTextFileInPlace() = 0;
    // Some tag of the dadezidance colours its word (a hidden tag then colours
    // the word instead). The default: none.
    virtual bool HasColourTags() { return false; }
    // The holder's text settings; nil (the default): the settings buffer's.
    virtual const textsett_rec32* HolderTextSettings() { return nullptr; }
    // Re-reads the line of `line` from the window of its text, rebuilding its
    // record in place; false when nothing was read. The default reads nothing.
    virtual bool ReadOneLine(TDadezidanceEntry& line, const TOneLineWindow& window) {
        (void)line;
        (void)window;
        return false;
    }
};

}  // namespace cv
