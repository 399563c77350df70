// The settings-file reader: moves every user setting between the settings
// file (UTF-16 ini) and the settings buffer, in either direction, over one
// list of keys per section. The module state keeps the heading lists from
// which the column-visibility keys are named and a few file names between a
// read and a later write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"
#include "platform/controls/TMSStyles.h"
#include "runtime/files/inifileU2.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/list_types.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

// Indexed by list_type; only the word-list, key-word and dadezidance slots
// are filled, the others stay empty.
extern std::unique_ptr<TGridHeaderList> ListHeadings[kListTypeCount];

// Kept from a read for a later write.
extern std::u16string TagsToExcludeFilename;
extern std::u16string TagListFilename;
extern std::u16string TagsToTranslateFilename;
extern bool ShowHelpAutomatically;

// The suite's folder in the user's documents, where a network installation
// without a read/write folder keeps its settings (GetMyDocumentsCorvFolder;
// empty when there is none, and then nothing moves). Tests may replace it.
extern std::u16string (*MyDocumentsCorvFolder)();

// Fills the three slots with the standard headings of their list type.
void CreateListHeadings();
// Frees them and empties the slots.
void FreeListHeadings();

// Reading fills the buffer from the file; writing backs the file up, clears
// it and fills it from the buffer. False only when reading a missing file
// (then only the user read/write folder has changed). The network section may
// change the file name.
bool ReadOrWriteIniSettings(std::u16string& ini_file_name, bool reading);

// ---- one value, read into or written from `value` ----
// Reading a value given in the file that the key's form cannot take (an
// integer or real that does not convert, an unknown colour name) posts the
// host a notice naming section, key, value and what is used instead.
void IniBoolValue(TMyMemIniFile& ini, bool& value, std::u16string_view section,
                  std::u16string_view key, bool default_value, bool reading);
void IniIntegerValue(TMyMemIniFile& ini, int32_t& value, std::u16string_view section,
                     std::u16string_view key, int32_t default_value, bool reading);
void IniStringValue(TMyMemIniFile& ini, std::u16string& value, std::u16string_view section,
                    std::u16string_view key, std::u16string_view default_value, bool reading);
// With convert: a non-empty value read has its user-folder placeholders
// expanded; a value written has the user folder turned into its placeholder.
// An empty value read gives the default as it is.
void IniPathValue(TMyMemIniFile& ini, std::u16string& value, std::u16string_view section,
                  std::u16string_view key, std::u16string_view default_value, bool reading,
                  bool convert);
// Reads with "." or the user's decimal separator; the default for anything
// else. Writes with "." (IniRealValue) or with at most `digits` decimals in
// the user's format (IniRealValueWithDigits).
void IniRealValue(TMyMemIniFile& ini, double& value, std::u16string_view section,
                  std::u16string_view key, double default_value, bool reading);
void IniRealValueWithDigits(TMyMemIniFile& ini, double& value, std::u16string_view section,
                            std::u16string_view key, double default_value, bool reading,
                            int32_t digits);

// Comma-separated items, each trimmed (a last empty item dropped); written
// joined by ",". An absent key reads as the default's items.
void IniListValue(TMyMemIniFile& ini, TStringList& items, std::u16string_view section,
                  std::u16string_view key, std::u16string_view default_value, bool reading);
// A name of MyColourArray, without regard to letter case; an unknown name
// reads as clNone, an empty or absent one as the default. Written as the
// table's name of the colour; clNone as "none", which reads back as clNone.
void IniColourValue(TMyMemIniFile& ini, TColor& value, std::u16string_view section,
                    std::u16string_view key, TColor default_value, bool reading);

// "a<sep>b" split at the first separator into two 16-bit numbers (each
// clamped). A part that is not a number shows TwoNumbersAndComma and leaves
// that number as passed in. True when both parts were numbers.
bool NumberPairOfText(std::u16string_view text, char16_t separator, int16_t& first,
                      int16_t& second);
std::u16string NumberPairText(int16_t first, int16_t second, char16_t separator);

// The menu text of a "menu shortcuts" item: when "(" occurs and ")" after it,
// the caption is the trimmed text before "(" and the tag the number between
// them (0 when not a number); otherwise an empty caption and tag 0.
int32_t CaptionAndTagOfText(std::u16string_view text, std::u16string& caption);

// "concgram procedures and thresholds" as items: name, threshold, name, ...
// A name of MutualInfoChoices (exact) followed by a number switches that
// measure on with the number as its threshold; an unknown name, an empty
// threshold or one that is not a number leaves the measure as it was; an
// unpaired last item is ignored.
void ConcgramThresholdsOfItems(const TStringList& items, TConcgramMutualChecks& checks);

// The colour style named exactly by one of OfficeStyleNames; tmsStyle7 for
// any other name.
TTMSStyle OfficeStyleOfName(std::u16string_view name);
// Typefaces named in a text: "bold", "italics", "underline", "strikeout"
// (substrings, case-sensitive); written as "[]" and "+name" per member in the
// order bold, italics, strikeout, underline.
Ttypeface_Set TypefaceOfText(std::u16string_view text);
std::u16string TypefaceText(Ttypeface_Set typeface);

// ---- folder and file checks ----
// Creates a folder named from the root, with its parents; false for an empty
// or relative folder (a drive letter or a share names a relative one here) or
// when creating fails.
bool ForcedFolder(const std::u16string& folder);
// Trims the folder and converts its placeholders (expanding when reading).
// Reading: true when the folder could be made and exists. Writing: false
// only for an empty folder or one without "$userdir" that cannot be made.
bool CheckedFolderSetting(std::u16string& folder, bool reading);
// Trims and expands the name; false for an empty one; true when the name
// still holds a placeholder, else whether its folder could be made.
bool CheckedFileSetting(std::u16string& name);

// Start: CreateListHeadings. Stop: logged when logging, FreeListHeadings.
void inifileU_initialization();
void inifileU_finalization();

}  // namespace cv
