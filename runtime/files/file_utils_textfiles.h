// Text files of undeclared encoding: what a file or buffer holds, reading a
// text to UTF-16 whatever its encoding, converting an 8-bit text file to
// UTF-16 in place, saving a string as a UTF-16 file, and scrambled copies.
//
// How a text's encoding is found, from its raw bytes (never from bytes that
// went through an 8-bit code page first), in this order:
//   1. the byte-order marks EF BB BF (UTF-8), FF FE (UTF-16 LE) and FE FF
//      (UTF-16 BE);
//   2. an even number of bytes that passes the UTF-16 test below: UTF-16 LE;
//   3. bytes that are well-formed UTF-8 throughout (UTF8_UNit.h): UTF-8;
//   4. anything else: 8-bit text in the code page the caller names.
// Malformed bytes become U+FFFD only in a text that carries its mark; an
// unmarked text with a single malformed byte, or a sequence cut off at its
// end, is read as 8-bit text.
//
// The UTF-16 test (a statistical one: unmarked UTF-16 cannot be told for
// certain) reads the bytes as little-endian units and answers yes when none
// is 0000, FFFE, FFFF, an unpaired surrogate or a control other than tab,
// LF, VT, FF, CR and 1A; when units with a zero high byte (ASCII and
// Latin-1 characters: spaces, line ends, digits) occur, at least as often
// as units with a zero low byte, in at least one unit in 32, and at least
// once in the first 64 KiB; and when fewer than half the units are two
// bytes 20-7F. So text whose bytes alternate between printable ASCII and
// zero passes, and 8-bit or UTF-8 text (which has no zero bytes, or pairs
// of printable ASCII bytes) fails, mostly within its first 64 KiB.
//
// Sizes and offsets are 64-bit. A text longer than 2^31 - 1 UTF-16 units
// (the most a position of the system can reach) is refused with EReadError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/WinTypes.h"
#include "runtime/files/large_buffers.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

class TFileStream;

// ---- what a file holds ----

// The set of what a buffer of size bytes holds.
// - A size below 4 (or negative) gives the empty set.
// - The first four bytes D0 CF 11 E0 give {fc_Storage}, DB A5 2D 00
//   {fc_early_Word}, 50 4B 03 04 {fc_Zip}, whatever follows.
// - Quick (thorough false), from the first bytes only: fc_UTF8 when they are
//   the UTF-8 mark, and then fc_16_bit for FF FE, fc_16_bit_reversed for FE FF,
//   fc_8_bit otherwise (a marked UTF-8 buffer gives {fc_8_bit, fc_UTF8}).
// - Thorough: an even size with FF FE gives {fc_16_bit}, with FE FF
//   {fc_16_bit_reversed}, or passing the UTF-16 test {fc_16_bit}. Otherwise
//   the UTF-8 mark, or well-formed UTF-8 throughout with at least one
//   multi-byte character, gives {fc_UTF8}; anything else {fc_8_bit}.
// MyYieldProcess is called once per 64 KiB a thorough look reads.
TFileContentsSet FileBufferType(const uint8_t* buffer, bool thorough, int64_t size);

// The bytes a file open for reading holds: the size it states, or, for a
// file of the kernel's (sysfs and its kin state a page and hold a few bytes),
// the bytes read to its end while its size and time stay as they were. A
// file on a disk holds what it states, also one that shrank. The second form
// takes the size the file stated when its stamp was taken.
int64_t TextBytesHeld(TFileStream& file);
int64_t TextBytesHeld(TFileStream& file, int64_t stated);

// What a file open for reading states of itself: its size, its last
// modification and its last change of state (written, its times set, a new
// mode, owner, link or name), in nanoseconds since 1970, and its links (0:
// removed, or replaced by another file of its name). A writer may set the
// modification time back, never the change time. All -1 when the file
// cannot be looked at.
struct TFileStamp {
    int64_t size = -1;
    int64_t modified_ns = -1;
    int64_t changed_ns = -1;
    int64_t links = -1;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(TFileStream& file);

// How a file's stamp differs from one taken before.
enum class TStampChange : uint8_t {
    none,
    // Its change time alone moved: a new mode, owner, link or name, or bytes
    // written with its times set back; only its bytes tell which.
    state,
    // Its size or modification time moved, or it has no link left (one it
    // had when the first stamp was taken).
    content,
};
TStampChange StampChange(const TFileStamp& before, const TFileStamp& now);

// The step of the file system's times, as the stamp shows it: a file
// system's times are those of its clock's tick, so that a change within the
// tick of the last one may leave them as they were. Times that both fall on
// a whole second are taken for a file system that keeps whole seconds (two,
// as FAT keeps them); others for one that keeps the tick of the system's
// coarse clock. In nanoseconds.
int64_t StampTimeStep(const TFileStamp& stamp);

// When a text read whole is looked at once more, its last change being that
// of the stamp, now being now: a change within the step of its file
// system's times need not show in them. A text whose change time lies
// within the last step before now is looked at when that step is over (the
// time returned); one whose change time lies ahead of now, at once: its times
// come from another clock, which goes on ticking and need not have left the
// step of that time. One changed a step or more before now is not looked at
// (nullopt). The file system's clock is taken for now's: where it runs
// behind, a text changed within the step of its times looks changed before
// it, and that change goes unseen.
std::optional<int64_t> WhenToLookAgain(const TFileStamp& stamp, int64_t now);

// The system's time of day, the clock of files' times, in nanoseconds since
// 1970.
int64_t FileClockNow();
// Lets ns nanoseconds of that clock pass.
void FileClockWait(int64_t ns);
// A clock of the tests' own for FileClockNow and FileClockWait, when both
// are set: now gives its time, wait lets that much of it pass.
struct TFileClockSeam {
    std::function<int64_t()> now;
    std::function<void(int64_t ns)> wait;
};
extern TFileClockSeam FileClockSeam;

// FileBufferType of a file, opened for reading with no sharing denied. Quick
// reads four bytes; thorough reads the file in pieces (never all of it at
// once) and stops once the answer is certain. A file shorter than four bytes,
// and any failure while reading, give the empty set; a file that cannot be
// opened raises EFOpenError.
TFileContentsSet FileContentsType(const std::u16string& file_name, bool thorough);
// The same of a file open for reading, read from its start.
TFileContentsSet FileContentsType(TFileStream& file, bool thorough);

// Compares two sets as the numbers whose bit n is member n: -1, 0 or 1.
int32_t FileContentsComparison(const TFileContentsSet& a, const TFileContentsSet& b);

// Whether the length bytes at buffer are UTF-16: false for a length below 4;
// true when the first unit is either byte-order mark (FEFF or FFFE read
// little-endian); else the UTF-16 test, which fails for an odd length.
bool StringIsInUnicode(const uint8_t* buffer, int64_t length);
// StringIsInUnicode of the whole file, read in pieces (an empty file gives
// false). A file that cannot be opened or read raises the stream errors.
bool TextFileInUnicode(const std::u16string& file_name);

// ---- reading a text of undeclared encoding ----

enum TTextEncoding : uint8_t { te_8_bit, te_UTF8, te_UTF16LE, te_UTF16BE };

// How a text's bytes were read.
struct TTextDecoding {
    TTextEncoding encoding = te_8_bit;
    bool marked = false;     // began with its byte-order mark, which is not in the text
    // Malformed UTF-8 (of a marked text) or an odd last byte of UTF-16 was
    // replaced by U+FFFD. Bytes that an 8-bit code page has no character
    // for also become U+FFFD but are not reported here.
    bool replaced = false;
    uint32_t code_page = 0;  // te_8_bit: the code page used (CP_ACP resolved)
};

// Decodes the size bytes at bytes into text (its previous contents are
// replaced; its storage is reused), finding the encoding as the note at the
// top says. 8-bit text is decoded with code_page (CP_ACP, 0, for the default
// 8-bit code page); 7-bit text counts as 8-bit text. An unsupported code
// page raises EConvertError; a text that is too long raises EReadError.
TTextDecoding DecodeUndeclaredText(const uint8_t* bytes, int64_t size, uint32_t code_page,
                                   std::u16string& text);

// Decodes a later piece of a text read in pieces, each cut before a break
// (no character spans two pieces), whose first piece DecodeUndeclaredText
// decoded as `first` says: no mark is looked for. UTF-16 is decoded as the
// first piece was; UTF-8 strictly, malformed bytes becoming U+FFFD (then
// `replaced`); 8-bit text (7-bit so far) as UTF-8 when it is well formed,
// else in first.code_page. Errors as DecodeUndeclaredText.
TTextDecoding DecodeTextPiece(const uint8_t* bytes, int64_t size, const TTextDecoding& first,
                              std::u16string& text);

// Reads the whole file into bytes (its previous contents are replaced; its
// storage is reused). The file is opened for reading with no sharing denied;
// failures raise the stream errors (EFOpenError, EReadError). A TFileBytes
// is not zero-filled where it grows; a std::vector is.
void ReadFileBytes(const std::u16string& file_name, TFileBytes& bytes);
void ReadFileBytes(const std::u16string& file_name, std::vector<uint8_t>& bytes);

// ReadFileBytes and DecodeUndeclaredText together; bytes is the caller's
// scratch buffer, kept from call to call so that reading many files
// allocates once (and, as a TFileBytes, never fills its storage first).
// The text's storage is reused too.
TTextDecoding ReadUndeclaredTextFile(const std::u16string& file_name, std::u16string& text,
                                     TFileBytes& bytes, uint32_t code_page = CP_ACP);
TTextDecoding ReadUndeclaredTextFile(const std::u16string& file_name, std::u16string& text,
                                     std::vector<uint8_t>& bytes, uint32_t code_page = CP_ACP);

// A string list that loads text files of undeclared encoding. Its
// LoadFromFile and SetTextStr hide (do not override) the platform list's
// loading and text setting: call them on this class.
class TPossiblyDodgyTextStringlist : public TStringList {
public:
    TPossiblyDodgyTextStringlist() = default;

    // Reads the file, finds its encoding (8-bit text in the default 8-bit
    // code page) and hands the text to SetTextStr. SignedUTF8 tells whether
    // the file began with the UTF-8 mark. Raises the stream errors.
    void LoadFromFile(const std::u16string& file_name);
    // LoadFromFile without SetTextStr: the text read is given whole (up to
    // its end), the lines are left as they were; SignedUTF8, TextDecoding
    // and HeldNulBytes tell of the file.
    void ReadTextFromFile(const std::u16string& file_name, std::u16string& text);
    // Replaces the lines by those of text, which ends at its first zero
    // unit. With the default line break (CR LF) a line ends at CR, LF or
    // CR LF; with any other LineBreak at each occurrence of it. A final line
    // break adds no empty line; an empty text leaves the list empty.
    void SetTextStr(std::u16string_view text);

    // How the last file loaded was read.
    const TTextDecoding& TextDecoding() const { return decoding_; }
    // The last file loaded was read as 8-bit text (UTF-8 too) and held a NUL
    // byte: a binary file, whose text ended there.
    bool HeldNulBytes() const { return nul_bytes_; }

    // The last file loaded began with the UTF-8 mark; false until a file is
    // loaded.
    bool SignedUTF8 = false;

private:
    TTextDecoding decoding_;
    bool nul_bytes_ = false;
};

// Each line of text as SetTextStr takes it under the default line break,
// in order, while on_line answers true: the text ends at its first zero
// unit, a line at CR, LF or CR LF, and a final line break adds no empty line.
void ForEachTextLine(std::u16string_view text, const std::function<bool(std::u16string_view)>& on_line);

// The text of the file, read as TPossiblyDodgyTextStringlist reads it, as
// its lines each followed by CR LF; "" when the file does not exist.
std::u16string TextFileContents(const std::u16string& file_name);

// ---- writing ----

// Converts a text file to UTF-16 little-endian with the byte-order mark, in
// place. The file's bytes are decoded with their real encoding: UTF-8 when
// they carry the UTF-8 mark or are well-formed UTF-8 throughout, otherwise
// the 8-bit code page of the locale (the default 8-bit code page for a
// locale that has none). Line ends and zero characters are kept as they are.
// The original bytes are first kept as "<file name>.original" and read back
// to check them (an existing copy of that name must hold the same bytes,
// else nothing is done); the converted text is written to a temporary file
// that then replaces the file, which keeps its permissions.
// Answers true when the file holds UTF-16 afterwards: converted now, or
// already UTF-16 (a UTF-16 mark, or StringIsInUnicode), and then untouched.
// Answers false, leaving the file as it was, when it does not exist, is a
// zip, storage or early word-processor file, when the conversion would not
// be exact (malformed bytes in a marked UTF-8 text, bytes the code page has
// no character for), or when any step fails.
bool ConvertATextFileAnsiToUTF16(const std::u16string& file_name, LCID locale);

// For a non-empty text: writes FF FE and the text's UTF-16 units to the
// file (through a temporary file that then replaces it) and answers true.
// An empty text writes nothing and answers false. Raises the stream errors.
bool SavedTextAsStream(std::u16string_view text, const std::u16string& file_name);

// ---- scrambled text copies (file_utils_scrambling.cpp) ----
//
// A text may be kept scrambled so that it cannot be read as plain text
// outside the suite. This is scrambling, not encryption: the password is
// stored in the copy itself (XORed with the built-in key of WinGenOk.h), so
// anyone can read the text back without knowing it.
//
// The scrambled string: 51 header units, then the text's n units.
//   units 0 .. p-1    the password (p units, 1 to 50; a longer password is
//                     cut to its first 50) XORed with the built-in key
//   units p .. 50     FFFF (unit 50 is always FFFF)
//   units 51 ..       text unit i XORed with password[(i mod 256) mod p]
// A unit whose XOR with its key unit is 0 or 26 is stored as it is (see
// WinGenOk.h). A scrambled file holds FF FE and then the scrambled string's
// units little-endian: the header at bytes 2-103, the text from byte 104.
// Its name ends in ".CVencrypted" (".html.CVencrypted" for HTML texts).
//
// Texts that would not come back are refused rather than stored damaged:
// an empty password, a password that would not read back from the header,
// and a text holding U+001A or U+0000.

inline constexpr char16_t ScrambledTextExtension[] = u".CVencrypted";
inline constexpr int32_t ScrambledHeaderUnits = 51;
inline constexpr int32_t ScrambledPasswordUnits = 50;
inline constexpr int32_t ScrambledKeyBlock = 256;    // the key index starts again every 256 units
inline constexpr int64_t ScrambledHeaderStart = 2;   // file byte of the header, after FF FE
inline constexpr int64_t ScrambledTextStart = 104;   // file byte of the text's first unit

// A scrambled copy cannot be made or read; the message says why.
class EScrambleError : public Exception {
public:
    using Exception::Exception;
};

// Why a text cannot be scrambled with a password.
enum TScrambleRefusal : uint8_t {
    sr_none,                  // it can
    sr_empty_password,
    sr_password_not_kept,     // a password unit would not read back from the header
    sr_text_holds_substitute, // the text holds U+001A
    sr_text_holds_zero        // the text holds U+0000
};
struct TScrambleCheck {
    TScrambleRefusal refusal = sr_none;
    int64_t position = -1;    // the text unit refused (0-based), else -1
};
// Whether TextFileContentsEsculhambado takes the text and password.
TScrambleCheck CheckScramblable(std::u16string_view text, std::u16string_view password);

// The scrambled string of text under password. Raises EScrambleError, with a
// message naming the character, for what CheckScramblable refuses.
std::u16string TextFileContentsEsculhambado(std::u16string_view text,
                                            std::u16string_view password);
// The text of a scrambled string: the units after the header, unscrambled
// with the password the header holds (51 units give the empty text, 52 a
// one-unit text). Raises EScrambleError for fewer than 51 units or a header
// without a password.
std::u16string TextFileContentsDesculhambado(std::u16string_view s);

// The password a scrambled file holds, from its first bytes (at least 104:
// FF FE and the header). Raises EScrambleError for fewer bytes, a missing
// FF FE or a header without a password.
std::u16string ScrambledFilePassword(const uint8_t* head, size_t size);

// Descrambles in place a piece of a scrambled file read on its own: the size
// bytes at bytes are the file's bytes from byte file_offset on, and password
// is ScrambledFilePassword of the file. Bytes before byte 104 (the mark and
// header) are left as they are; each text unit gets the key unit of its own
// place in the text, so the pieces of a file can be done in any order and
// together give what descrambling the whole text gives. The transformation is
// its own inverse. Raises EScrambleError, leaving the bytes alone, for an odd
// file_offset or size (a piece holds whole units) or an empty password.
void DescrambleTextPiece(uint8_t* bytes, size_t size, int64_t file_offset,
                         std::u16string_view password);

// The text of a scrambled file's bytes (all of them). Raises EScrambleError
// for fewer than 104 bytes, an odd count, a missing FF FE or a header
// without a password.
std::u16string ScrambledFileBytesText(const uint8_t* bytes, size_t size);

// The name's extension is ".CVencrypted", ignoring case.
bool IsScrambledTextFileName(std::u16string_view file_name);

// Writes the scrambled copy of text under password to the file (through a
// temporary file, as SavedTextAsStream does). Raises EScrambleError for what
// CheckScramblable refuses, and the stream errors.
void SaveScrambledTextFile(std::u16string_view text, std::u16string_view password,
                           const std::u16string& file_name);
// The text of a scrambled file. Raises the stream errors and EScrambleError.
std::u16string ReadScrambledTextFile(const std::u16string& file_name);

}  // namespace cv
