// Unit kwicker_line_display: a dadezidance line made ready for the results
// grid. The line text is cut at the end of its file, the search word
// optionally blanked, tags hidden or shown, the text reduced to its sentence
// or to a tagged section when asked, and the list's SortAndTagPosList filled
// with the coloured spans the line painter uses. Only the list's display
// fields (last_KwickerEntryRec, Srt_Pos_info, SortAndTagPosList) and the
// entry's found_both_ends_of_sentence change; the stored lines stay as they
// are.
//
// Positions: string_position, the absolute starts kept in Srt_Pos_info and
// NextWordLength's position are 1-based character indexes of the display
// text; the display midpoint is 0-based, as a line's midpoint is.
//
// Widening: a cell painted with releia_arquivo re-reads its line from the
// text once; the list remembers the lines it widened (until its rows change)
// so painting the same cell again does not read the file again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "dadezidance/kwicker_base2_positions.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

class TDadezidanceList;
class TDadezidanceEntry;
struct TKwickerEntryRecHeld;

// What the list keeps between cells.
class TKwickerLineDisplay {
public:
    // True when the line was widened since the list's rows last changed.
    bool Widened(const TDadezidanceEntry* line, uint64_t generation);
    void SetWidened(const TDadezidanceEntry* line, uint64_t generation);

    int32_t display_midpoint = 0;  // 0-based, after hidden tags
    int32_t centre_length = 0;     // the search word's shown length
    int32_t marker_context = 0;    // 1-based start of the context word marked in text export; 0: none

private:
    std::unordered_set<const TDadezidanceEntry*> fWidened;
    uint64_t fGeneration = 0;
    bool fValid = false;
};

// Empty tags (0, 1024) unless hide_empty_tags; sentence, paragraph, heading
// and section marks (2062 .. 2069) unless hidden by their option; any other
// tag unless conc_hide_tag_file_tags.
bool TagShown(int32_t tag_number, THideOptionsSet hide, TConc_display display);

// The bytes one character of a text takes on disk: 2 for a UTF-16 text, 1
// for an 8-bit or UTF-8 text (for UTF-8 an upper bound on the characters);
// for a text of unknown kind, 2 in a UTF-16 list and 1 in an 8-bit list.
int32_t BytesPerCharacterOnDisk(TFileContentsSet kind, bool unicode_list);
// The characters of the text after the line's hit starts:
// (byte_size_of_file - byte_position) div bytes_per_character, at least 0.
int64_t CharactersLeftInText(const TKwickerEntryRecHeld& line, int32_t bytes_per_character);

// The Centre word (positions[span_Centre], starts relative to midpoint) is
// replaced by spaces; when width exceeds its length by d > 0, d more spaces
// go there and every word to its right starts d later (the width is taken
// as at most kMaxCharactersToSaveOnDisk). Answers d (0 when nothing was
// inserted).
int32_t BlankCentreWord(std::u16string& text, int32_t width, int32_t midpoint,
                     std::array<TSortInfoRec, 102>& positions);

// The number of letters and digits in the first run of them at or after the
// 1-based position (a code point counted by its UTF-16 units).
int32_t NextWordLength(std::u16string_view text, int32_t position);

// width characters of text round its Centre: c := centre_start (1-based)
// plus centre_length div 2, pad := width div 2 - c; pad >= 1 gives pad
// spaces and the first width - pad characters, else the width characters
// from position c - width div 2. Empty for a width of 0 or less.
std::u16string CentreLineInWindow(std::u16string_view text, int32_t centre_start, int32_t centre_length,
                                  int32_t width);

// ---- on the list ----

// The bytes per character of the source text of the line (see
// BytesPerCharacterOnDisk).
int32_t LineBytesPerCharacter(TDadezidanceList& list, TDadezidanceEntry& line);

// Fills cell.base_str with the display text of the line at row (0-based),
// the list's Srt_Pos_info and SortAndTagPosList with its spans, and
// cell.dadezidance_midpoint with the display midpoint.
void PrepareLineDisplay(TDadezidanceList& list, int32_t row, drawgrid_data_rec& cell, TConc_display display,
                        THideOptionsSet hide, bool blanking);

// The prepared line centred for the grid: the width is
// GetConcCharactersForTextOnly for the status bar, else the list's
// characters_to_save_on_disk.
std::u16string CentreLineInWindow(TDadezidanceList& list, std::u16string_view text, bool for_status);

// The list's DrawgridDataRec after the base's (row is the grid row, already
// made 0-based by the base).
void DadezidanceCellData(TDadezidanceList& list, int32_t row, drawgrid_data_rec& cell);

}  // namespace cv
