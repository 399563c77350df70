// What a dadezidance line asks of the list that owns it and of that list's
// holder, and the reading context of a results file being read.
//
// The dadezidance list implements TDadezidanceListLinks (forwarding what its
// holder knows); a line finds it through its Parent. A line whose Parent
// does not implement it behaves as a line of a list without source texts,
// settings, reference word list or lemma list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/records/tool_settings_records.h"

namespace cv {

class TCVBaseDataClass;
class TCVWordList;

class TDadezidanceListLinks {
public:
    virtual ~TDadezidanceListLinks() = default;

    // ---- the source-text list ----
    virtual int32_t SourceTextCount() = 0;
    // The name of row `row` as held (no order table); "" outside the list.
    virtual std::u16string SourceTextName(int32_t row) = 0;
    // The current row of text number `filename_num_original` (1-based, as a
    // line stores it) through the order table; -1 for none.
    virtual int32_t SourceTextOrderedIndex(int32_t filename_num_original) = 0;
    // The size of the text of row `row` when it is on disk, else -1. The
    // default looks at the disk each time; a list may cache per text.
    virtual int64_t SourceTextSizeOnDisk(int32_t row);
    // The line at hand names a text outside the source-text list.
    virtual void FlagDudFilenames() = 0;

    // ---- the holder ----
    virtual bool AtLeastOneTextFileInPlace() = 0;
    virtual const TConcSettingsRec32& ConcSettings() = 0;
    // The main word list of the holder's reference word list; nil without.
    virtual TCVWordList* ReferenceWordList() = 0;
    virtual bool UsingLemmalist() = 0;
};

// The links of a list, or nil when it has none.
TDadezidanceListLinks* LinksOf(TCVBaseDataClass* list);
inline const TDadezidanceListLinks* LinksOf(const TCVBaseDataClass* list) {
    return LinksOf(const_cast<TCVBaseDataClass*>(list));
}

// The reading context of the results-file reader: set while a dadezidance
// is read, library-wide (one dadezidance is read at a time).
struct TKwickerReadingContext {
    // The layout version of the dadezidance settings of the file.
    int32_t saved_concrec_version_number = 3;
    // Whether the file being read records which search words contain tags;
    // when not, each line takes its flag from sw_contains_tag.
    bool known_whether_SWs_contain_tags = true;
    // Per search word: its plain text contains paired tag markup.
    std::vector<bool> sw_contains_tag;
};

extern TKwickerReadingContext KwickerReadingContext;

// Back to the defaults: tag content known, no flags.
void ResetKwickerReadingContext();

// The largest characters_to_save_on_disk a line can hold (its positions are
// 16-bit), and the setting as clamped to it.
inline constexpr int32_t kMaxCharactersToSaveOnDisk = 32767;
inline int32_t CharactersToSaveOnDisk(const TConcSettingsRec32& settings) {
    const int32_t n = settings.characters_to_save_on_disk;
    return n > kMaxCharactersToSaveOnDisk ? kMaxCharactersToSaveOnDisk : n;
}

}  // namespace cv
