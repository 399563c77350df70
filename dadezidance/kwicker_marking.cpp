/*
 * Marks the source texts on disk at the hits of the dadezidance lines, either by inserting a user
 * tag before each hit or by joining the blanks inside a multi-word search word's hit and tagging
 * it. ModifySourceTexts walks the rows in order. It judges each row's source text once per run
 * through text_of, re-reads the file, checks its recorded size and the hit's characters at
 * byte_position, keeps a copy of the original, then writes. Every tag goes through InsertTagAtHit,
 * whose ShiftLaterHits keeps the other lines of that text pointing at their hits. Refused rows go
 * through skip into MarkingSkips and the log.
 */
#include "dadezidance/kwicker_marking.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "corpus/results/modify_source_texts_basics.h"
#include "dadezidance/KwickerFilenamesU.h"
#include "dadezidance/kwicker_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

namespace {

// A text of the run: usable, or refused once for all its lines.
struct TTextOfRun {
    // Set true only when every check in text_of passes; a joiner that fails JoinerKeepsLength
    // later turns it false, so the remaining lines of that text are passed over without a further
    // record.
    bool usable = false;
    TMarkedSourceText text;
};

// The hit as the line holds it: hit_characters characters from its midpoint.
std::u16string HitOfLine(const TDadezidanceEntry& line) {
    // An out-of-range midpoint or a non-positive hit_characters gives an empty hit; substr stops
    // at the text's end. For example, "a big dog" with midpoint 2 and 3 characters gives "big".
    const std::u16string text = line.LineText();
    const int64_t from = line.fData.base.midpoint;
    if (from < 0 || from >= static_cast<int64_t>(text.size()) || line.fData.base.hit_characters <= 0) return {};
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(line.fData.base.hit_characters));
}

// Every unit at or below U+0020 counts, so tabs, line ends and NUL split words too.
bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// The runs of blanks and controls between the words of s.
size_t BlankRunsWithin(std::u16string_view s) {
    // Counts each change from a non-blank to a blank from index 1 on, so leading blanks never
    // count; a trailing run is taken off. "New York City" gives 2, "New York " gives 1, and ""
    // gives 0 through the u'x' fallback.
    size_t runs = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (IsBlankOrControl(s[i]) && !IsBlankOrControl(s[i - 1])) ++runs;
    return IsBlankOrControl(s.empty() ? u'x' : s.back()) && runs > 0 ? runs - 1 : runs;
}

// The hit cut before its run of blanks or controls after the first `runs`
// (the words of its search word, not one more a line's hit may reach into).
std::u16string WithBlankRuns(std::u16string hit, size_t runs) {
    // Each start of a blank run uses up one of `runs`, and the hit is cut at the first start after
    // they are spent. "New York is" with runs 1 passes the blank at 3 and is cut at 8, giving "New
    // York"; the wrap of runs-- at zero is never read, because the loop breaks.
    for (size_t i = 1; i < hit.size(); ++i) {
        if (!IsBlankOrControl(hit[i]) || IsBlankOrControl(hit[i - 1])) continue;
        if (runs-- == 0) {
            hit.resize(i);
            break;
        }
    }
    return hit;
}

// Reads the whole file each time it is called, so the bytes include every tag inserted earlier in
// the run; anything thrown here is caught as a skip in ModifySourceTexts.
std::vector<uint8_t> BytesOfFile(const std::u16string& name) {
    TMemoryStream stream;
    stream.LoadFromFile(name);
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size());
}

}  // namespace

// Applies to every line whose filename_num_original matches the given line's: each has its known
// file size raised by amount, and every other line at or after the given line's byte position
// moves by amount, clamped to 0..UINT32_MAX. The given line is left for the caller to move.
void TDadezidanceList::ShiftLaterHits(int32_t line_index, int64_t amount) {
    TDadezidanceEntry* line = Line(line_index);
    // A missing line or a zero amount changes nothing.
    if (!line || amount == 0) return;
    const int32_t text = line->fData.base.filename_num_original;
    const uint32_t from = line->fData.base.byte_position;
    for (int32_t i = 0; i < Count(); ++i) {
        TDadezidanceEntry* other = Line(i);
        if (!other || other->fData.base.filename_num_original != text) continue;
        TKwickerEntryRecHeld& b = other->fData.base;
        // Sizes that are zero, negative or kUnknownFileSize stay as they are, which keeps the size
        // check in ModifySourceTexts off for those lines.
        if (b.byte_size_of_file > 0 && b.byte_size_of_file != kUnknownFileSize) b.byte_size_of_file += amount;
        if (i != line_index && b.byte_position >= from)
            b.byte_position = static_cast<uint32_t>(std::clamp<int64_t>(b.byte_position + amount, 0, UINT32_MAX));
    }
}

// The tag goes in at the line's own byte_position, so it lands before the hit; the line then moves
// past it. A hit at 100 with a 12-byte tag leaves the tag at 100..111 and the hit at 112, and
// other lines at 100 or beyond also move by 12.
bool TDadezidanceList::InsertTagAtHit(int32_t line_index, const TMarkedSourceText& text, const std::u16string& tag,
                                      int32_t& insertions) {
    TDadezidanceEntry* line = Line(line_index);
    if (!line) return false;
    std::u16string wrapped;
    WrapAsUserTag(tag, wrapped);
    const int64_t bytes = InsertTextAtByte(text.file_name, wrapped, text.code_page, line->fData.base.byte_position);
    // When nothing was written, neither the lines nor the insertion count change.
    if (bytes <= 0) return false;
    ShiftLaterHits(line_index, bytes);
    TKwickerEntryRecHeld& b = line->fData.base;
    b.byte_position = static_cast<uint32_t>(std::clamp<int64_t>(b.byte_position + bytes, 0, UINT32_MAX));
    ++insertions;
    return true;
}

// how 0 only runs the base list's modification; 1 tags each hit with the row's predefined-set
// word, 2 joins multi-word hits. The return is the number of tags inserted, not of joins.
int32_t TDadezidanceList::ModifySourceTexts(int32_t how, const std::u16string& joining_text,
                                            const std::u16string& tag_identifier, bool write_log) {
    const int32_t base = TCVBaseLemmaMatchCapableList::ModifySourceTexts(how, joining_text, tag_identifier, write_log);
    if (how == 0) return base;
    // Cleared for every non-zero how, even one refused on the next line.
    MarkingSkips.clear();
    if (how != 1 && how != 2) return 0;
    if (how == 2 && joining_text.empty()) return 0;
    TKwickerFilenamelist* texts = fHolder ? fHolder->SourceTexts() : nullptr;
    if (!texts) return 0;

    // The log shows rows 1-based, and writes only when keeping_log is on, whatever write_log says.
    auto skip = [this](int32_t row, const std::u16string& file, const std::u16string& reason) {
        MarkingSkips.push_back({row, file, reason});
        if (keeping_log) AddToLogFile(u"Source text not marked: " + file + u" (line " + IntToStr(row + 1) + u"): " + reason);
    };
    const std::u16string stamp = ModificationTimeStamp();
    TStringList copied;
    std::unordered_map<int32_t, TTextOfRun> runs;
    // The list's code page, used for 8-bit source texts and for turning the joining text into a
    // single character in non-Unicode mode.
    const auto eight_bit_page = static_cast<UINT>(Codepage);
    int32_t insertions = 0;

    // The text of a line, checked once per run.
    auto text_of = [&](int32_t row, int32_t text_row) -> TTextOfRun& {
        // One entry per source-text row: a later line of the same text gets the cached verdict, so
        // a refused text is recorded once, at its first line. References into an unordered_map
        // stay valid as it grows.
        auto [it, fresh] = runs.try_emplace(text_row);
        TTextOfRun& run = it->second;
        if (!fresh) return run;
        const TKwickerFilenameEntry* entry = texts->Entry(text_row);
        const std::u16string name = entry ? entry->FullFilename() : u"";
        run.text.file_name = name;
        const std::optional<UINT> page =
            entry ? CodePageOfTextKind(entry->fData.other_data.KindOfFile, eight_bit_page) : std::nullopt;
        // Checks run in this order and the first failure gives the reason; a missing entry gives
        // an empty name and "not on disk".
        if (name.empty() || !DriveAndFileExist(name)) skip(row, name, u"not on disk");
        else if (IsWithinAZipFile(name) || IsAZipFile(name)) skip(row, name, u"in a zip archive");
        else if (IsScrambledTextFileName(name)) skip(row, name, u"a scrambled text");
        else if (ReadOnlyFileW(name)) skip(row, name, u"read-only");
        else if (!page) skip(row, name, u"not a plain text");
        else {
            run.text.code_page = *page;
            run.usable = true;
        }
        return run;
    };

    for (int32_t row = 0; row < Count(); ++row) {
        TDadezidanceEntry* line = Line(row);
        if (!line) continue;
        TKwickerEntryRecHeld& b = line->fData.base;
        std::u16string text;
        if (how == 1) {
            // Rows with no word in the predefined-set column are passed over without a record.
            text = line->GetAWordAsString(row, PredefinedSetColumnNumber(), true);
            if (text.empty()) continue;
            if (!tag_identifier.empty()) text += u" tid=\"" + tag_identifier + u"\"";
        } else {
            // Only search words holding a space are joined; others are passed over silently.
            if (fHolder->SearchWord(b.sw_number).find(u' ') == std::u16string::npos) continue;
        }
        const int32_t text_row = line->SourceTextRow();
        if (text_row < 0) {
            skip(row, u"", u"no source text of this dadezidance");
            continue;
        }
        TTextOfRun& run = text_of(row, text_row);
        if (!run.usable) continue;
        char16_t joiner = 0;
        if (how == 2) {
            joiner = joining_text[0];
            // The joiner is round-tripped through the 8-bit page, so what is written is what that
            // page can hold; an empty result passes the row over.
            if (!OperatingInUnicode()) {
                const std::u16string back = AnsiToString(StringToAnsi(joining_text, eight_bit_page), eight_bit_page);
                if (back.empty()) continue;
                joiner = back[0];
            }
            // No line is shifted after a join, so replacing blanks must keep the byte count, or
            // the later hits' positions would be wrong; a failure rules out the whole text.
            if (!JoinerKeepsLength(run.text.code_page, joiner)) {
                skip(row, run.text.file_name, u"the joining character is not as long as a blank in this text");
                run.usable = false;
                continue;
            }
        }
        const TMarkedSourceText& source = run.text;
        try {
            const std::vector<uint8_t> bytes = BytesOfFile(source.file_name);
            // ShiftLaterHits raises the recorded size with each insertion, so later lines of a
            // tagged text still pass this check.
            if (b.byte_size_of_file > 0 && b.byte_size_of_file != kUnknownFileSize &&
                b.byte_size_of_file != static_cast<int64_t>(bytes.size())) {
                skip(row, source.file_name, u"changed since the dadezidance was made");
                continue;
            }
            // The hit's characters in the text, its runs of blanks at their
            // length there.
            const std::u16string hit =
                how == 2 ? WithBlankRuns(HitOfLine(*line), BlankRunsWithin(fHolder->SearchWord(b.sw_number)))
                         : HitOfLine(*line);
            // Receives the bytes the hit spans in the file, the length that JoinBlanksAtByte
            // replaces.
            size_t covered = 0;
            if (!TextAtByteBeginsWith(bytes.data(), bytes.size(), source.code_page, b.byte_position, hit,
                                      &covered)) {
                skip(row, source.file_name, u"the hit is not at its position");
                continue;
            }
            if (!KeepOriginalTextCopy(source.file_name, copied)) {
                skip(row, source.file_name, u"no copy of the original could be made");
                continue;
            }
            std::u16string tag;
            // For tagging, the row's word itself (with any tid attribute) is the tag; the tag
            // filled in by the log call goes unused.
            if (how == 1) {
                if (write_log)
                    LogSourceTextChange(text, source.file_name, tag_identifier, stamp, joining_text,
                                        static_cast<int32_t>(b.byte_position), mst_set, tag);
                if (!InsertTagAtHit(row, source, text, insertions))
                    skip(row, source.file_name, u"the tag could not be written");
                continue;
            }
            std::u16string original;
            if (!JoinBlanksAtByte(source.file_name, source.code_page, joiner, b.byte_position,
                                  static_cast<int32_t>(std::min<size_t>(covered, INT32_MAX)), original)) {
                skip(row, source.file_name, u"the words could not be joined");
                continue;
            }
            // An empty original means nothing was joined, so no tag follows.
            if (original.empty()) continue;
            if (write_log) {
                LogSourceTextChange(JoinedBlanks(original, joiner), source.file_name, tag_identifier, stamp,
                                    joining_text, static_cast<int32_t>(b.byte_position), mst_search_word, tag);
            } else if (!tag_identifier.empty()) {
                // Without logging, the tag is the identifier followed by the insertions so far;
                // identifier "x" after 3 insertions gives "x3".
                WrapAsUserTag(tag_identifier + IntToStr(insertions), tag);
            }
            if (!tag.empty() && !InsertTagAtHit(row, source, tag, insertions))
                skip(row, source.file_name, u"the tag could not be written");
        } catch (const Exception& e) {
            skip(row, source.file_name, e.Message());
        }
    }
    return insertions;
}

}  // namespace cv
