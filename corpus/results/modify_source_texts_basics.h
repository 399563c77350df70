// Unit modify_source_texts_basics: writing user tags and joined words back
// into source texts, the ".original" copy of each text changed and the
// modification log.
//
// Users' texts are never damaged. Every change works on the file's own bytes:
// the text keeps its encoding, byte-order mark, line ends and final line
// break, so byte positions stored for other places of the text stay valid
// (those after an insertion move by exactly the bytes inserted). Each change
// is written through a temporary file that replaces the text
// (SpliceFileBytes); a failure leaves the text as it was. A text is changed
// only after KeepOriginalTextCopy answered true for it.
//
// Byte positions count from the file's first byte, marks included (as the
// text readers give them). Character positions of the W and A forms count
// UTF-16 units of the text as decoded, after its mark, line ends as stored.
//
// The modification log: UTF-16 LE with a byte-order mark, one line per change
// (fields separated and ended by tabs, lines ended by CR LF), appended to and
// never rewritten. It lives in the settings folder
// (SetSourceTextModificationLogFolder); with no name set nothing can be
// logged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

enum TModifySourceTexts : uint8_t { mst_none, mst_set, mst_search_word, mst_undo };

// The word the log writes for each kind.
inline constexpr std::array<std::u16string_view, 4> ModificationKindWords{u"", u"SET", u"SEARCHWORD", u"UNDO"};
// The full name of the modification log; empty until the settings folder is
// known.
extern std::u16string SourceTextModificationLogName;
// The log's file name inside the settings folder.
inline constexpr char16_t kSourceTextModificationLogFile[] = u"source_text_modifications.log";
// SourceTextModificationLogName := the folder and kSourceTextModificationLogFile
// (empty for an empty folder).
void SetSourceTextModificationLogFolder(const std::u16string& settings_folder);

// The current local date and time as "yyyymmddhhnn".
std::u16string ModificationTimeStamp();

// "<ut_" before a name not beginning with "<", "/>" after one not ending
// with ">": noun -> <ut_noun/>, <x -> <x/>, x> -> <ut_x>, <x> unchanged.
void WrapAsUserTag(const std::u16string& name, std::u16string& result);

// The name of a text's copy as it was: the full name followed by ".original".
std::u16string OriginalTextCopyName(const std::u16string& file_name);
// Before the first change to a text in a run (copied: the names already
// handled in this run, owned by the caller): an existing ".original" is kept
// (it holds the original); otherwise the text is copied to it and the copy is
// read back and compared. True when the text may be changed; false (a failed
// copy removed, the name not added) when no verified copy exists. Never
// raises.
bool KeepOriginalTextCopy(const std::u16string& file_name, TStringList& copied);

// The tag the next log line makes: WrapAsUserTag of the user tag name (or
// "_" when it is empty) followed by the log's line count + 1.
// LogSourceTextChange appends one line to the log (format above: who, stamp,
// file, tag, kind word, position, then per kind the text, the search text and
// the wrapped text) and gives back the tag made. Raises Exception when no log
// name is set, the log is not a UTF-16 LE file with its mark, or it cannot
// be written (after tag is stored).
void LogSourceTextChange(const std::u16string& text, const std::u16string& file_name,
                         const std::u16string& user_tag_name, const std::u16string& time_stamp,
                         const std::u16string& search_text, int32_t position, TModifySourceTexts kind,
                         std::u16string& tag);

// ---- byte-level changes (the file's own encoding given) ----

// The code page a source-text entry's kind records: UTF-16 LE or BE, UTF-8,
// else eight_bit_page for 8-bit texts; nothing for archives, documents or an
// unknown kind.
std::optional<UINT> CodePageOfTextKind(TFileContentsSet kind, UINT eight_bit_page);
// The byte-order mark a file of that code page begins with, when its bytes
// begin with it: 0, 2 or 3.
size_t MarkBytesOf(const uint8_t* p, size_t n, UINT code_page);
// Up to `units` UTF-16 units of the text decoded from byte `at` (which must
// begin a character after the mark) into out; false when `at` lies outside
// the text or inside a character, or the bytes do not decode.
bool DecodedAtByte(const uint8_t* p, size_t n, UINT code_page, int64_t at, size_t units, std::u16string& out);
// Whether the text decoded from byte `at` begins with `hit`, a run of blanks
// and controls in either matching a run of them in the other (blanks and
// controls at the hit's ends left out); covered, when given, receives the
// UTF-16 units of the text that the hit covers.
bool TextAtByteBeginsWith(const uint8_t* p, size_t n, UINT code_page, int64_t at, std::u16string_view hit,
                          size_t* covered = nullptr);

// Inserts text, encoded in code_page, into the file at byte `at` (a character
// start after the mark, or the end). The number of bytes inserted; 0 with the
// file unchanged when the point is not a character start, the page cannot
// hold the text or saving fails. A file that cannot be loaded raises.
int64_t InsertTextAtByte(const std::u16string& file_name, std::u16string_view text, UINT code_page, int64_t at);

// The stretch as JoinBlanks changes it: every U+0020 outside "<" .. ">"
// (the flag starting clear) becomes the joining character.
std::u16string JoinedBlanks(std::u16string_view stretch, char16_t joiner);
// Whether the joiner, encoded in code_page, is as long as a blank (only then
// can it replace one without moving a byte).
bool JoinerKeepsLength(UINT code_page, char16_t joiner);
// Joins the blanks of the `characters` UTF-16 units from byte `at` (fewer
// when the text ends first) and gives back the stretch as it was. Only a
// joiner whose encoded length equals a blank's is written, so no byte moves.
// False, with the file unchanged and original empty, when the joiner's length
// differs, the point is not a character start or saving fails (a stretch
// without blanks to join is not written and answers true). A file that
// cannot be loaded raises.
bool JoinBlanksAtByte(const std::u16string& file_name, UINT code_page, char16_t joiner, int64_t at,
                      int32_t characters, std::u16string& original);

// ---- the character-position forms ----

// Wraps the tag (stored back into it) and inserts it at byte `position` of the
// file, in the file's own encoding (found as the text readers find it; an
// 8-bit text in the code page of the locale). The number of characters of
// the wrapped tag, 0 when nothing was inserted (the file unchanged). unicode
// is the caller's mode; for an empty file it chooses UTF-16 LE. A file that
// cannot be loaded raises.
int32_t InsertTagIntoSourceText(const std::u16string& file_name, std::u16string& tag, int32_t position,
                                uint32_t locale, bool unicode);
// Join the blanks of `length` characters from the 1-based character `start`
// of the file's text (JoinBlanksAtByte) and give back the stretch as it was;
// original stays empty when nothing changed. The A form takes and gives 8-bit
// text in the default code page. A file that cannot be loaded raises.
void ReplaceBlanksInFileRangeW(const std::u16string& file_name, char16_t joiner, int32_t start, int32_t length,
                               std::u16string& original);
void ReplaceBlanksInFileRangeA(const std::u16string& file_name, char joiner, int32_t start, int32_t length,
                               std::string& original);

// Start-up and shut-down: the log name cleared.
void modify_source_texts_basics_initialization();
void modify_source_texts_basics_finalization();

}  // namespace cv
