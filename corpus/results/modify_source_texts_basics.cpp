/*
 * Writes user tags and joined blanks back into source-text files at the byte level, keeps a
 * verified ".original" copy of each text before it is changed, and appends one line per change to
 * a UTF-16 LE modification log. The byte helpers (MarkBytesOf, BeginsACharacter, Encoded and the
 * offset tables from MultiByteToWideCharWithOffsets) find character starts, so that an insertion
 * lands between characters and a join swaps a blank for an equally long joiner. Every file change
 * goes through SpliceFileBytes. The character-position forms find the file's encoding with
 * TextEncodingOfFileBytes, turn a 1-based UTF-16 unit into a byte with ByteOfUnit, and then call
 * the byte forms. log_state caches the log's line count between appends and is trusted only while
 * the log keeps the size the last append gave it.
 */
#include "corpus/results/modify_source_texts_basics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

// Set by SetSourceTextModificationLogFolder and cleared at start-up and shut-down; while it is
// empty, LogSourceTextChange still makes a tag but then raises.
std::u16string SourceTextModificationLogName;

namespace {

// Compared with the first three bytes of a UTF-8 file in MarkBytesOf.
constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";

bool IsUTF16(UINT code_page) { return code_page == CP_UTF16LE || code_page == CP_UTF16BE; }

// Space and every C0 control, line ends included, count as blank for TextAtByteBeginsWith.
bool IsBlankOrControl(char16_t c) { return c <= 32; }

// The text in the code page, or nothing when the page cannot hold it exactly.
std::optional<std::string> Encoded(std::u16string_view text, UINT code_page) {
    // 8-bit and UTF-8 pages may answer nothing. UTF-16 is written here one unit at a time, low
    // byte first for LE and second for BE: U+00E9 gives E9 00 in LE and 00 E9 in BE. The output is
    // always exactly twice the unit count, surrogates included.
    if (!IsUTF16(code_page)) return StringToAnsiExactly(text, code_page);
    std::string out(text.size() * 2, '\0');
    const bool big = code_page == CP_UTF16BE;
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i + (big ? 1 : 0)] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + (big ? 0 : 1)] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

// Whether byte `at` (after the mark) begins a character. Pages whose
// characters cannot be told apart from the middle are decoded from the start.
bool BeginsACharacter(const uint8_t* p, size_t n, UINT code_page, size_t mark, size_t at) {
    // No point before the mark is a start. The buffer's end counts as one, so an insertion may
    // append.
    if (at < mark || at > n) return false;
    if (at == n) return true;
    if (IsUTF16(code_page)) {
        // In UTF-16 a start lies an even distance after the mark and has a whole unit: with mark
        // 2, byte 5 is refused. A low surrogate (DC00–DFFF) is the second half of a pair, so it is
        // not a start.
        if ((at - mark) % 2 != 0 || at + 1 >= n) return false;
        const uint16_t u = code_page == CP_UTF16BE ? static_cast<uint16_t>(p[at] << 8 | p[at + 1])
                                                   : static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        return u < 0xDC00 || u > 0xDFFF;
    }
    // UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a character.
    if (code_page == CP_UTF8) return (p[at] & 0xC0) != 0x80;
    if (IsSingleByteCodePage(code_page)) return true;
    // In other multibyte pages a trail byte can look like a lead byte. The text is therefore
    // decoded from the mark through byte `at`, and `at` counts as a start when its offset from the
    // mark is among the character offsets; binary_search needs those offsets in ascending order.
    std::u16string text;
    std::vector<int32_t> offsets;
    if (!MultiByteToWideCharWithOffsets(code_page, reinterpret_cast<const char*>(p + mark),
                                        static_cast<int32_t>(at - mark + 1), text, offsets))
        return false;
    return std::binary_search(offsets.begin(), offsets.end(), static_cast<int32_t>(at - mark));
}

// The file's bytes.
std::vector<uint8_t> LoadedBytes(const std::u16string& file_name) {
    // The whole file is read into memory; a load failure is not caught here and reaches the
    // caller.
    TMemoryStream stream;
    stream.LoadFromFile(file_name);
    const auto* p = stream.Memory();
    return std::vector<uint8_t>(p, p + stream.Size());
}

bool SameBytes(const std::u16string& a, const std::u16string& b) {
    // Any Exception while reading either file counts as a mismatch, so KeepOriginalTextCopy
    // removes the copy instead of keeping it.
    try {
        return LoadedBytes(a) == LoadedBytes(b);
    } catch (const Exception&) {
        return false;
    }
}

// The byte offset of 0-based UTF-16 unit `unit` of the text after the mark;
// nothing when it falls inside a character or the text does not decode.
std::optional<size_t> ByteOfUnit(const uint8_t* p, size_t n, UINT code_page, size_t mark, int64_t unit) {
    std::u16string text;
    std::vector<int32_t> offsets;
    // The converter takes an int32 length, so texts longer than INT32_MAX bytes after the mark
    // answer nothing.
    if (n - mark > static_cast<size_t>(INT32_MAX) ||
        !MultiByteToWideCharWithOffsets(code_page, reinterpret_cast<const char*>(p + mark),
                                        static_cast<int32_t>(n - mark), text, offsets))
        return std::nullopt;
    // The unit is clamped to 0..text.size(). For a 100-unit text, unit -3 maps to 0 and unit 500
    // maps to 100, the text's end.
    const auto u = static_cast<size_t>(std::clamp<int64_t>(unit, 0, static_cast<int64_t>(text.size())));
    // Equal offsets for units u-1 and u mean both come from the same character's bytes, so u lies
    // inside it.
    if (u > 0 && u < text.size() && offsets[u] == offsets[u - 1]) return std::nullopt;
    // Offsets are relative to the mark, so the mark's length is added back to give a position from
    // the file's first byte.
    return mark + static_cast<size_t>(offsets[u]);
}

// The joining of the loaded bytes of a file (see JoinBlanksAtByte).
bool JoinBlanksInBytes(const std::u16string& file_name, const std::vector<uint8_t>& bytes, UINT code_page,
                       char16_t joiner, size_t at, int32_t characters, std::u16string& original) {
    original.clear();
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    const size_t mark = MarkBytesOf(p, n, code_page);
    // Counts of zero or less and points inside a character are refused before anything is decoded.
    if (characters <= 0 || !BeginsACharacter(p, n, code_page, mark, at)) return false;
    // JoinerKeepsLength answers true only when both the blank and the joiner encode, so both
    // optionals below hold values from here on.
    if (!JoinerKeepsLength(code_page, joiner)) return false;
    const std::optional<std::string> blank = Encoded(u" ", code_page);
    const std::optional<std::string> join = Encoded(std::u16string_view(&joiner, 1), code_page);
    // Enough bytes for the stretch in any encoding, whole characters only.
    size_t end = std::min(n, at + static_cast<size_t>(characters) * 4);
    while (end < n && !BeginsACharacter(p, n, code_page, mark, end)) ++end;
    // The window is four bytes per wanted unit, then widened to the next character start so no
    // character is cut. With at 10 and 5 characters it ends at byte 30, or at n if that is
    // smaller.
    std::u16string text;
    std::vector<int32_t> offsets;
    if (!MultiByteToWideCharWithOffsets(code_page, reinterpret_cast<const char*>(p + at),
                                        static_cast<int32_t>(end - at), text, offsets))
        return false;
    // The window may decode more units than asked, or fewer at the file's end: 5 asked and 3
    // decoded gives count 3.
    const size_t count = std::min(text.size(), static_cast<size_t>(characters));
    original.assign(text, 0, count);
    const std::u16string joined = JoinedBlanks(original, joiner);
    // A stretch with no blank outside markup answers true without writing the file.
    if (joined == original) return true;
    // Each blank is one byte run of the blank's length: replaced in place.
    std::vector<uint8_t> changed(bytes);
    // Only units that the join changed are touched. Each one must sit on bytes equal to the
    // encoded blank before the joiner overwrites them in the copy. Any mismatch drops the whole
    // change and leaves the file as it was.
    for (size_t i = 0; i < count; ++i) {
        if (joined[i] == original[i]) continue;
        const size_t byte = at + static_cast<size_t>(offsets[i]);
        if (std::memcmp(p + byte, blank->data(), blank->size()) != 0) {
            original.clear();
            return false;
        }
        std::memcpy(changed.data() + byte, join->data(), join->size());
    }
    // Only the bytes of the stretch are spliced back, at their own length, so nothing before or
    // after them moves.
    const size_t from = at + static_cast<size_t>(offsets[0]);
    const size_t to = at + static_cast<size_t>(offsets[count]);
    if (!SpliceFileBytes(file_name, p, n, from, to - from,
                         std::string_view(reinterpret_cast<const char*>(changed.data() + from), to - from))) {
        original.clear();
        return false;
    }
    return true;
}

// The number of lines of the log's text (bytes after its mark): line breaks,
// and one more for a last line without one.
int64_t LogLineCount(const std::vector<uint8_t>& bytes) {
    // Byte 2 onward is read as little-endian units, skipping the FF FE mark. LF ends a line, CR is
    // ignored, and any other unit opens one: "a\r\nb" gives one break plus an open line, so 2. A
    // trailing odd byte is not read.
    int64_t lines = 0;
    bool open = false;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const uint16_t u = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
        if (u == 10) {
            ++lines;
            open = false;
        } else if (u != 13) {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

// The log as this unit last left it, so that a run counts its lines once:
// valid while the file keeps the size the last append gave it.
struct TLogState {
    // Set only after a successful append, and cleared while the log is counted again.
    bool valid = false;
    std::u16string name;
    // The log's size in bytes after the last append, checked against FileSize so that a change by
    // anything else forces a recount.
    int64_t size = 0;
    // The lines in the log; the next tag's number is this plus 1.
    int64_t lines = 0;
};
TLogState log_state;

// Appends the bytes to the file in one write, creating it (owner read and
// write) when missing.
bool AppendBytes(const std::u16string& file_name, const std::string& bytes) {
    const std::string native = UTF8Encode(file_name);
    // O_APPEND puts every write at the current end, O_CLOEXEC keeps the descriptor out of child
    // processes, and mode 0600 applies only when the file is created.
    const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried and a partial write continues from `done`; a zero or
        // failed write stops the loop, and the call answers false.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // close is checked too, because a delayed write error can be reported there.
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed;
}

}  // namespace

void SetSourceTextModificationLogFolder(const std::u16string& settings_folder) {
    if (settings_folder.empty()) {
        SourceTextModificationLogName.clear();
        return;
    }
    // With an empty folder the name is cleared rather than made relative to the current folder.
    SourceTextModificationLogName = FromPath(ToPath(settings_folder) / ToPath(kSourceTextModificationLogFile));
}

// The stamp goes down to the minute, so two changes within one minute share a stamp.
std::u16string ModificationTimeStamp() { return FormatDateTime(u"yyyymmddhhnn", Now()); }

void WrapAsUserTag(const std::u16string& name, std::u16string& result) {
    result = name;
    // An empty name gets the prefix, and the result then ends in '_', so "" becomes "<ut_/>".
    if (result.empty() || result.front() != u'<') result = u"<ut_" + result;
    if (result.back() != u'>') result += u"/>";
}

std::u16string OriginalTextCopyName(const std::u16string& file_name) { return file_name + u".original"; }

bool KeepOriginalTextCopy(const std::u16string& file_name, TStringList& copied) {
    if (file_name.empty()) return false;
    try {
        // A name already handled in this run answers true at once, so a text that has since been
        // changed is never copied over its original.
        if (copied.IndexOf(file_name) >= 0) return true;
        const std::u16string copy = OriginalTextCopyName(file_name);
        // An existing copy is kept as it is and is not compared again.
        bool kept = DriveAndFileExist(copy);
        if (!kept && CopyFileRetainingDate(file_name, copy)) {
            // The fresh copy is read back and compared byte for byte. A mismatch removes it, and
            // removal errors go to ec instead of raising.
            kept = SameBytes(file_name, copy);
            if (!kept) {
                std::error_code ec;
                std::filesystem::remove(ToPath(copy), ec);
            }
        }
        // Only texts with an existing or verified copy are recorded, so a failed name is tried
        // again on its next change.
        if (kept) copied.Add(file_name);
        return kept;
    } catch (const std::exception&) {
        return false;
    }
}

void LogSourceTextChange(const std::u16string& text, const std::u16string& file_name,
                         const std::u16string& user_tag_name, const std::u16string& time_stamp,
                         const std::u16string& search_text, int32_t position, TModifySourceTexts kind,
                         std::u16string& tag) {
    const std::u16string& log = SourceTextModificationLogName;
    // With no name the size is -1, which never equals a cached size (those are at least 0). The
    // state is reset to an empty log, and the empty name raises once the tag has been made.
    const int64_t size = log.empty() ? -1 : FileSize(log);
    // The cached count is reused only for the same name at the size the last append left;
    // truncation or another writer forces a recount.
    const bool known = log_state.valid && log_state.name == log && log_state.size == size;
    if (!known) {
        log_state.valid = false;
        std::vector<uint8_t> bytes;
        if (size > 0) bytes = LoadedBytes(log);
        // A nonempty log must have an even length and begin FF FE. Otherwise the tag is still
        // stored, numbered from the foreign bytes' line count, and then the call raises.
        if (!bytes.empty() && (bytes.size() % 2 != 0 || bytes[0] != 0xFF || bytes[1] != 0xFE)) {
            WrapAsUserTag((user_tag_name.empty() ? u"_" : user_tag_name) + IntToStr(LogLineCount(bytes) + 1), tag);
            throw Exception(u"Not a UTF-16 modification log: " + log);
        }
        // The state stays invalid until an append succeeds. A negative size is stored as 0, so the
        // next append writes the mark.
        log_state = {false, log, std::max<int64_t>(size, 0), LogLineCount(bytes)};
    }
    // With 41 lines the number is 42: user tag name "noun" gives "<ut_noun42/>". An empty name
    // gives "<ut__42/>", and the current registry user is logged as who.
    const std::u16string n = IntToStr(log_state.lines + 1);
    std::u16string who = user_tag_name;
    if (user_tag_name.empty()) {
        WrapAsUserTag(u"_" + n, tag);
        who = Registry_Current_User();
    } else {
        WrapAsUserTag(user_tag_name + n, tag);
    }
    // The tag is made before this check, so the caller gets a tag even when nothing can be logged.
    if (log.empty()) throw Exception(u"No folder for the source-text modification log");
    // Kinds beyond mst_undo write the empty word of mst_none.
    std::u16string line = who + u'\t' + time_stamp + u'\t' + file_name + u'\t' + tag + u'\t' +
                          std::u16string(ModificationKindWords[kind <= mst_undo ? kind : mst_none]) + u'\t' +
                          IntToStr(position) + u'\t';
    // SET adds two empty fields and then the wrapped text, SEARCHWORD adds the text and the search
    // text, and other kinds add nothing; every line then ends with a tab and CR LF.
    if (kind == mst_set) {
        std::u16string wrapped;
        WrapAsUserTag(text, wrapped);
        line += u"\t\t" + wrapped;
    } else if (kind == mst_search_word) {
        line += text + u'\t' + search_text + u'\t';
    }
    line += u"\t\r\n";
    // The mark goes out only into an empty log, in the same single write as the first line.
    std::string out = log_state.size == 0 ? std::string("\xFF\xFE", 2) : std::string();
    // For a UTF-16 page Encoded always gives a value.
    out += *Encoded(line, CP_UTF16LE);
    if (!AppendBytes(log, out)) throw Exception(u"Cannot write the modification log " + log);
    // The cache advances only after the append succeeded, so the next call recognises the new size
    // without reading the log.
    log_state.valid = true;
    log_state.size += static_cast<int64_t>(out.size());
    ++log_state.lines;
}

// ---- byte-level changes ----

std::optional<UINT> CodePageOfTextKind(TFileContentsSet kind, UINT eight_bit_page) {
    // Container kinds are checked first, so a kind that also carries a text flag still gives
    // nothing. Among text flags the order picks 16-bit LE, then BE, then UTF-8, then 8-bit.
    if (kind.Contains(fc_Zip) || kind.Contains(fc_early_Word) || kind.Contains(fc_Storage)) return std::nullopt;
    if (kind.Contains(fc_16_bit)) return CP_UTF16LE;
    if (kind.Contains(fc_16_bit_reversed)) return CP_UTF16BE;
    if (kind.Contains(fc_UTF8)) return CP_UTF8;
    if (kind.Contains(fc_8_bit)) return eight_bit_page;
    return std::nullopt;
}

size_t MarkBytesOf(const uint8_t* p, size_t n, UINT code_page) {
    // Only the mark of the given page counts: a UTF-16 LE file beginning FF FE 41 00 gives 2, and
    // every 8-bit page gives 0.
    if (code_page == CP_UTF8)
        return n >= 3 && std::memcmp(p, kUTF8Mark.data(), 3) == 0 ? 3 : 0;
    if (code_page == CP_UTF16LE) return n >= 2 && p[0] == 0xFF && p[1] == 0xFE ? 2 : 0;
    if (code_page == CP_UTF16BE) return n >= 2 && p[0] == 0xFE && p[1] == 0xFF ? 2 : 0;
    return 0;
}

bool DecodedAtByte(const uint8_t* p, size_t n, UINT code_page, int64_t at, size_t units, std::u16string& out) {
    out.clear();
    const size_t mark = MarkBytesOf(p, n, code_page);
    // A negative point is refused before it is cast to size_t.
    if (at < 0 || !BeginsACharacter(p, n, code_page, mark, static_cast<size_t>(at))) return false;
    const auto from = static_cast<size_t>(at);
    // Four bytes per unit are read, then widened to a character start: 10 units from byte 100 read
    // up to byte 140 at least.
    size_t end = std::min(n, from + units * 4);
    while (end < n && !BeginsACharacter(p, n, code_page, mark, end)) ++end;
    std::vector<int32_t> offsets;
    if (!MultiByteToWideCharWithOffsets(code_page, reinterpret_cast<const char*>(p + from),
                                        static_cast<int32_t>(end - from), out, offsets))
        return false;
    // The window may decode more than asked; the surplus is cut off.
    if (out.size() > units) out.resize(units);
    return true;
}

bool TextAtByteBeginsWith(const uint8_t* p, size_t n, UINT code_page, int64_t at, std::u16string_view hit,
                          size_t* covered) {
    while (!hit.empty() && IsBlankOrControl(hit.back())) hit.remove_suffix(1);
    while (!hit.empty() && IsBlankOrControl(hit.front())) hit.remove_prefix(1);
    // After trimming, a hit of only blanks and controls matches nothing.
    if (hit.empty()) return false;
    // Runs of blanks in the text may be longer than the hit's single ones.
    std::u16string text;
    // The window starts at twice the hit plus 64 units and grows fourfold whenever the text runs
    // out mid-match: a 10-unit hit tries 84, 336, 1344 units.
    size_t want = hit.size() * 2 + 64;
    for (;;) {
        if (!DecodedAtByte(p, n, code_page, at, want, text)) return false;
        size_t i = 0, j = 0;
        bool short_text = false;
        while (i < hit.size()) {
            if (j >= text.size()) {
                short_text = true;
                break;
            }
            // A run of blanks or controls in the hit matches any run of at least one in the text,
            // so "a b" matches "a\r\n  b".
            if (IsBlankOrControl(hit[i])) {
                if (!IsBlankOrControl(text[j])) return false;
                while (i < hit.size() && IsBlankOrControl(hit[i])) ++i;
                while (j < text.size() && IsBlankOrControl(text[j])) ++j;
                // A blank run reaching the window's end with the hit unfinished may go on beyond
                // the window, so a wider window is tried.
                if (j >= text.size() && i < hit.size()) {
                    short_text = true;
                    break;
                }
            } else {
                if (hit[i] != text[j]) return false;
                ++i;
                ++j;
            }
        }
        if (!short_text) {
            // The hit is trimmed at both ends, so covered ends just after the text's last matched
            // character.
            if (covered) *covered = j;
            return true;
        }
        // A decode shorter than asked means the file's end was reached, so no wider window can
        // help.
        if (text.size() < want) return false;  // the file ends first
        want *= 4;
    }
}

int64_t InsertTextAtByte(const std::u16string& file_name, std::u16string_view text, UINT code_page, int64_t at) {
    // The file is loaded before the point is checked, so a load failure raises even for a bad
    // point.
    const std::vector<uint8_t> bytes = LoadedBytes(file_name);
    const size_t mark = MarkBytesOf(bytes.data(), bytes.size(), code_page);
    if (text.empty() || at < 0 || !BeginsACharacter(bytes.data(), bytes.size(), code_page, mark, static_cast<size_t>(at)))
        return 0;
    const std::optional<std::string> inserted = Encoded(text, code_page);
    if (!inserted) return 0;
    // Nothing is removed; every later byte moves by exactly the returned count.
    if (!SpliceFileBytes(file_name, bytes.data(), bytes.size(), static_cast<size_t>(at), 0, *inserted)) return 0;
    return static_cast<int64_t>(inserted->size());
}

std::u16string JoinedBlanks(std::u16string_view stretch, char16_t joiner) {
    // '<' opens markup and '>' closes it, so with joiner '_' the stretch "a b <c d> e" becomes
    // "a_b <c d>_e". Only U+0020 changes; tabs stay.
    std::u16string out(stretch);
    bool in_markup = false;
    for (char16_t& c : out) {
        if (c == u'<') in_markup = true;
        else if (c == u'>') in_markup = false;
        else if (!in_markup && c == u' ') c = joiner;
    }
    return out;
}

bool JoinerKeepsLength(UINT code_page, char16_t joiner) {
    const std::optional<std::string> blank = Encoded(u" ", code_page);
    const std::optional<std::string> join = Encoded(std::u16string_view(&joiner, 1), code_page);
    // In UTF-8 the joiner U+00A0 takes two bytes against the blank's one, so it is refused.
    return blank && join && blank->size() == join->size();
}

bool JoinBlanksAtByte(const std::u16string& file_name, UINT code_page, char16_t joiner, int64_t at,
                      int32_t characters, std::u16string& original) {
    original.clear();
    // Loading comes first, so a missing file raises even for a negative point.
    const std::vector<uint8_t> bytes = LoadedBytes(file_name);
    if (at < 0) return false;
    return JoinBlanksInBytes(file_name, bytes, code_page, joiner, static_cast<size_t>(at), characters, original);
}

// ---- the character-position forms ----

int32_t InsertTagIntoSourceText(const std::u16string& file_name, std::u16string& tag, int32_t position,
                                uint32_t locale, bool unicode) {
    std::u16string wrapped;
    // The caller gets the wrapped form back through tag, even when nothing is inserted.
    WrapAsUserTag(tag, wrapped);
    tag = wrapped;
    const std::vector<uint8_t> bytes = LoadedBytes(file_name);
    UINT code_page = 0;
    size_t mark = 0;
    // The encoding is found as the text readers find it, with unicode as the caller's mode.
    if (!TextEncodingOfFileBytes(bytes.data(), bytes.size(), unicode, code_page, mark)) return 0;
    // An 8-bit text takes the locale's code page when that page is valid; otherwise the page found
    // above stays.
    if (!IsUTF16(code_page) && code_page != CP_UTF8) {
        const int32_t page = LCIDToCodePage(locale);
        if (page > 0 && IsValidCodePage(static_cast<UINT>(page))) code_page = static_cast<UINT>(page);
    }
    // An empty UTF-16 file gets the mark FF FE and the encoded tag in one splice.
    if (bytes.empty() && IsUTF16(code_page)) {
        // An empty file gets its mark with the tag.
        const std::optional<std::string> encoded = Encoded(tag, code_page);
        if (!encoded || !SpliceFileBytes(file_name, bytes.data(), 0, 0, 0, "\xFF\xFE" + *encoded)) return 0;
        // The count is the wrapped tag's UTF-16 units, not bytes.
        return static_cast<int32_t>(tag.size());
    }
    // position is used as a byte offset from the file's first byte.
    return InsertTextAtByte(file_name, tag, code_page, position) > 0 ? static_cast<int32_t>(tag.size()) : 0;
}

namespace {

// The W and A forms: the stretch from the 1-based character start.
bool ReplaceBlanksInFileRange(const std::u16string& file_name, bool wide, char16_t joiner, int32_t start,
                              int32_t length, std::u16string& original) {
    original.clear();
    const std::vector<uint8_t> bytes = LoadedBytes(file_name);
    try {
        UINT code_page = 0;
        size_t mark = 0;
        // Empty files, texts of unknown encoding, a start below 1 and lengths of zero or less are
        // refused.
        if (bytes.empty() || !TextEncodingOfFileBytes(bytes.data(), bytes.size(), wide, code_page, mark) ||
            start < 1 || length <= 0)
            return false;
        // start is 1-based: start 1 is unit 0, the byte just after the mark.
        const std::optional<size_t> at = ByteOfUnit(bytes.data(), bytes.size(), code_page, mark, start - 1);
        // A start at the text's end leaves nothing to join.
        if (!at || *at >= bytes.size()) return false;
        return JoinBlanksInBytes(file_name, bytes, code_page, joiner, *at, length, original);
    } catch (const Exception&) {
        original.clear();
        return false;
    }
}

}  // namespace

void ReplaceBlanksInFileRangeW(const std::u16string& file_name, char16_t joiner, int32_t start, int32_t length,
                               std::u16string& original) {
    // The answer is dropped; callers learn the outcome from original.
    ReplaceBlanksInFileRange(file_name, true, joiner, start, length, original);
}

void ReplaceBlanksInFileRangeA(const std::u16string& file_name, char joiner, int32_t start, int32_t length,
                               std::string& original) {
    original.clear();
    // The joiner is read in the system ANSI page. One that does not become exactly one UTF-16 unit
    // ends the call with original empty.
    const std::u16string wide_joiner = AnsiToString(std::string_view(&joiner, 1), GetACP());
    if (wide_joiner.size() != 1) return;
    std::u16string wide_original;
    ReplaceBlanksInFileRange(file_name, false, wide_joiner[0], start, length, wide_original);
    // The old stretch goes back in the same ANSI page.
    original = StringToAnsi(wide_original, GetACP());
}

void modify_source_texts_basics_initialization() {
    // The log cache is reset as well, so no count from an earlier log name carries over.
    SourceTextModificationLogName.clear();
    log_state = TLogState{};
}
void modify_source_texts_basics_finalization() {
    // Shut-down clears the same state and, when keeping_log is set, notes the unit's quit in the
    // program log.
    modify_source_texts_basics_initialization();
    if (keeping_log) AddToLogFile(u"quit modify_source_texts_basics");
}

}  // namespace cv
