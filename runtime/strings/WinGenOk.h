// Locale-aware text and system routines: case mapping for a locale, the code
// page and measurement system of a locale, digit tests, path normalising,
// drive and disk-space checks with their confirmation prompts, unique names
// for batch output files, integer and real formatting with thousands
// separators, a few date and time conversions, wide-buffer scans, the unit's
// constants and its start-up values (work area, default format settings).
//
// This platform has no screen, no drive letters and no network drives:
// - The desktop work area is a fixed rectangle, 0,0,1920,1040 unless
//   SetDesktopWorkArea says otherwise; Work_Area takes it at start-up.
// - There is one root ("/"), reported as drive C: the logical-drive mask is
//   bit 2 only, and "C:", "C:\", "C:/" and "/" name that root.
// - NormalisedPath gives the full (absolute, lexically normal) path; there is
//   no network form to expand to.
// Paths use "/" as the delimiter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/WinTypes.h"

namespace cv {

// ---- constants ----
using TThreeBytes = std::array<uint8_t, 3>;

inline constexpr char16_t CRLF[] = u"\r\n";
inline constexpr TThreeBytes UTF8_signature{0xEF, 0xBB, 0xBF};
inline constexpr char16_t HexCharactersStr[] = u"0123456789ABCDEFabcdef";
// The characters that announce a hexadecimal number.
inline constexpr char16_t HexSignalStr[] = u"Xx$Hh";
inline constexpr float mm_to_inch = 0.0393700786f;
inline constexpr float inch_to_cm = 2.54f;
inline constexpr float inch_to_mm = 25.4f;
inline constexpr float inch_to_mm100 = 2540.0f;

enum TPrint_measurement_units : uint8_t { pmu_inches, pmu_centimetres, pmu_print_dots };
// Drive numbers 0 to 25: letters A to Z.
using drive_limits = uint8_t;
inline constexpr drive_limits drive_limits_low = 0;
inline constexpr drive_limits drive_limits_high = 25;

// ---- start-up values ----
// The desktop work area (the screen without the task bar), read at start-up.
extern TRect Work_Area;
// The user's default number and date formats, filled at start-up from the
// process default format settings.
extern TFormatSettings UserDefaultFormatSettings;
// The last logical-drive mask read by the drive checks (bit 0 = drive A).
extern uint32_t DriveBits;

// The work area this platform reports (see the note at the top).
TRect DesktopWorkArea();
void SetDesktopWorkArea(const TRect& area);

// ---- a string list that remembers its language ----
class TLanguageStringlist : public TStringList {
public:
    explicit TLanguageStringlist(uint32_t locale) : Language(locale) {}
    uint32_t Language;
    bool SaveUnicode = true;
};

// ---- characters and case ----
// "0" to "9" only.
bool IsOrdinaryNumberChar(char16_t c);
// Any decimal digit (general category Nd) of any script.
bool IsADigitChar(char16_t c);

// A copy of s in upper or lower case by the locale's linguistic casing (Turkish
// and Azeri map i and I to their dotted and dotless partners). The mapping
// covers s up to its first zero code unit; the rest is copied unchanged. The
// length never changes. A mapping the platform refuses leaves the copy as s.
std::u16string Uppercase(LCID locale, std::u16string_view s);
std::u16string Lowercase(LCID locale, std::u16string_view s);
// The same in place on the zero-terminated buffer p (up to its zero). Answer
// the number of code units mapped, the terminator not counted; 0 for a null
// or empty buffer or when the platform refuses.
int32_t UppercaseIt(LCID locale, char16_t* p);
int32_t LowercaseIt(LCID locale, char16_t* p);
// Locale-independent Unicode case mapping (i is always I).
std::u16string Uppercase(std::u16string_view s);
std::u16string Lowercase(std::u16string_view s);

// ---- locales ----
// The default 8-bit (ANSI) code page of the locale; 0 for a locale written
// only in Unicode. The two are the same.
int32_t LCIDToCodePage(LCID locale);
int32_t CodePageFromLocale(LCID locale);
// True when the locale measures in metric units; False only for the U.S.
// system.
bool UserDefaultMeasurements(LCID locale);

// ---- paths, files and drives ----
// Longer than 3 characters: the full path without a trailing delimiter.
// 3 characters or fewer (a root such as "C:\" or "/"): s unchanged.
std::u16string NormalisedPath(std::u16string_view s);
// The same into a buffer of 261 code units, cleared first; at most 260 are
// copied and the buffer stays zero-terminated.
void NormalisedPathW(std::u16string_view s, char16_t (&buffer)[261]);
// The folder itself as given, then (when include_subfolders) every folder
// below it at any depth, depth first, each as the parent with a trailing
// delimiter plus the folder's name exactly as it is on disk. Names within a
// folder come in code-unit order. Names beginning with "." (hidden folders)
// are skipped and not searched; a folder reached twice through symbolic links
// is searched once. Folders that cannot be read are skipped. MyYieldProcess is
// called once per entry looked at.
std::unique_ptr<TStringList> ListOfSubFolders(std::u16string_view folder,
                                              bool include_subfolders);
// The name exists and is a folder (symbolic links followed).
bool sIsADirectory(std::u16string_view name);
bool FileNameHasWildCards(std::u16string_view name);
// The root names the one fixed disk of this platform (see the note at the top).
bool Fixed_Drive(std::u16string_view root);
// The letter (either case) names a drive whose bit is set in the logical-drive
// mask (DriveBits is refreshed) and whose size can be read.
bool ValidDrive(char c);
bool ValidDriveW(char16_t c);
// The text of the calling thread's last error code (GetLastError), at most
// 255 code units.
std::u16string GetLastErrorString();

// False for an empty path. True when the free space of the path's disk (the
// disk of its nearest existing folder) cannot be read, or is at least
// `needed` bytes; otherwise the user is asked (OK / Cancel) whether to go on.
bool ProceedIfLittleDiskSpace(std::u16string_view path, int64_t needed);
// True when the file does not exist; otherwise the user's answer (Yes / No).
bool OKToOverwrite(std::u16string_view name);
// The same; after a Yes the file is first copied to the name with the
// extension ".bak" (replacing an older backup). False when that copy fails,
// so the file is never overwritten without its backup.
bool OKToOverwriteWithBackup(std::u16string_view name);
// Makes name one that no existing file or folder has: while it is taken, the
// name becomes its original stem, "_", the next batch number (at least 3
// digits) and its extension ("a.txt", "a_001.txt", "a_002.txt"). The counter
// is shared by all calls. A file name without any "." first gets a final "."
// and is taken when the name without it is ("a" becomes "a_001."). Only the
// file-name part is looked at: a "." in a folder name is not an extension.
// Always True.
bool ForcedToBeNewFile(std::u16string& name);
// The batch-file counter: the last number ForcedToBeNewFile used (0 at
// start-up). Setting it stores the larger of n and 0.
void SetBatchFileStartNumberTo(int32_t n);
int32_t GetBatchFileStartNumber();

// ---- texts and numbers ----
// "true" / "false" (the message texts).
std::u16string BooleanToStr(bool b);
// s equals the text of "true", ignoring case.
bool StrToBoolean(std::u16string_view s);
// Every "&" that stands alone doubled, so that a caption shows it; one next to
// another "&" is copied unchanged.
std::u16string DoubleAnyAmpersands(std::u16string_view s);
// The last n characters of s; all of s when n >= its length; "" when n <= 0.
std::u16string Rightstr(std::u16string_view s, int32_t n);
// The letters of the set attributes: r (1), a (32), s (4), h (2), d (16).
std::u16string AttributesToStr(uint16_t attributes);
// The value exactly, with the thousands separators of fs and no decimals.
std::u16string IntToDecStr(int32_t value, const TFormatSettings& fs);
std::u16string IntToDecStr(int64_t value, const TFormatSettings& fs);
// The value with thousands separators and two decimals (picture "####,.00");
// "*" when it cannot be formatted.
std::u16string RealToDecStr(double value, const TFormatSettings& fs);
float Int64ToSingle(int64_t value);

// ---- dates and times ----
// The last-write time of the running program's file (0 when unreadable).
TDateTime Compilation_DateTime();
// That date as a short date in UserDefaultFormatSettings, and its year.
std::u16string Compilation_Date();
std::u16string Compilation_Year();
// Today as whole days since 30 December 1899.
int32_t TodayAsLongint();
// The time-of-day part of (now - t) in seconds, rounded half to even: one day
// and one hour after t gives 3600.
int32_t SecondsElapsedSince(TDateTime t);
// The seconds since the midnight before t, rounded.
int32_t TodaysTimeInSeconds(TDateTime t);

// ---- wide buffers ----
// The first of the first n code units of p that equals c, or nullptr; p itself
// when p is null or n is 0.
const char16_t* StrLScanW(const char16_t* p, char16_t c, uint32_t n);
// Swaps the bytes of every code unit of the zero-terminated p, in place.
void StrSwapByteOrder(char16_t* p);

// ---- scrambling (WinGenOk_scrambling.cpp) ----
// A unit-by-unit XOR used by the scrambled text copies (file_utils_textfiles.h).
// It is scrambling, not encryption: it keeps a text from being read as plain
// text, nothing more. Each routine is its own inverse, except that a unit
// whose XOR with its key unit is 0 or 26 (U+001A) is left as it is, so a text
// unit 0 or 26 does not come back unless its key unit is 26.

// The built-in key that scrambles the password kept in a scrambled copy's
// header. Every writer and reader of the copies must use the same key; the
// default is Default_nunca_muda_senhatory (14 units). Change it only through
// SetNuncaMudaSenhatory; start-up sets it back to the default.
inline constexpr char16_t Default_nunca_muda_senhatory[] = u"Pw0rdsmIthKeY7";
static_assert(sizeof(Default_nunca_muda_senhatory) / sizeof(char16_t) == 15);
extern std::u16string nunca_muda_senhatory;
// Sets the built-in key: 1 to 50 units, none of them zero; anything else is
// refused (false) and the key is left as it was.
bool SetNuncaMudaSenhatory(std::u16string_view key);

// Unit i of the zero-terminated s (up to its zero) is combined with
// key[i mod L], L the key's length. A null or empty s is left alone (true);
// a null or empty key leaves s alone and answers false.
bool XorScrambleWithKey(char16_t* s, const char16_t* key);
// XorScrambleWithKey with nunca_muda_senhatory.
bool IsItTokenpoolNuncaMuda(char16_t* s);
// Unit i of the zero-terminated s is combined with key[(i mod n) mod L]: the
// key index starts again at every multiple of n. A null or empty s is left
// alone (true); a null or empty key, or n < 1, leaves s alone and answers
// false.
bool StagedIsIt(char16_t* s, const char16_t* key, int32_t n);
// StagedIsIt over the count units at s (zero units included), which are the
// units from `position` on of a longer text: unit j of s is combined with
// key[((position + j) mod n) mod L], so a text can be done piece by piece.
// False, leaving s alone, for an empty key, n < 1 or a negative position.
bool StagedIsItAt(char16_t* s, size_t count, int64_t position, std::u16string_view key,
                  int32_t n);

// Start-up: reads the work area and the default format settings.
void WinGenOk_initialization();
// Shut-down: logs "quit wingenok, " (no line break) when the log is on and
// clears Work_Area and DriveBits.
void WinGenOk_finalization();

}  // namespace cv
