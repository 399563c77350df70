/*
 * Gives locale case mapping, locale code pages and measurement systems, path and drive checks,
 * prompted overwrites, unique batch names, grouped number text and date conversions, mostly as
 * thin layers over std::filesystem, ICU and the platform's Windows-style calls. Case mapping goes
 * through MappedCopy and MapInPlace into LCMapStringW. Folder listing recurses through
 * AddSubFolders with a set of device and inode pairs. State is shared through file-level globals:
 * desktop_work_area feeds Work_Area, ForcedToBeNewFile advances batch_file_counter, and
 * ValidDriveW rewrites DriveBits. WinGenOk_initialization resets all of these and the scrambling
 * key; WinGenOk_finalization clears Work_Area and DriveBits.
 */
#include "runtime/strings/WinGenOk.h"

#include <sys/stat.h>
#include <time.h>
#include <unicode/ulocdata.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CharTypes.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

namespace fs = std::filesystem;

// Copied from desktop_work_area only by WinGenOk_initialization, so a later SetDesktopWorkArea
// does not change it.
TRect Work_Area;
TFormatSettings UserDefaultFormatSettings = FormatSettings();
// Overwritten with the fixed one-drive mask on every ValidDriveW call, and zeroed at start-up and
// shut-down.
uint32_t DriveBits = 0;

namespace {

constexpr TRect kDefaultWorkArea{0, 0, 1920, 1040};
TRect desktop_work_area = kDefaultWorkArea;

// Last suffix number that ForcedToBeNewFile used; it wraps from INT32_MAX back to 1, so it never
// goes negative.
int32_t batch_file_counter = 0;

// The one root of this platform stands for drive C.
constexpr uint32_t kLogicalDrives = 1u << 2;

// Only '/' is a delimiter, so a backslash is an ordinary character in a name.
bool IsPathDelim(char16_t c) { return c == u'/'; }

// Start of the file-name part: just after the last delimiter.
size_t FileNameStart(std::u16string_view name) {
    // For "dir/a.txt" the last '/' is at 3, so the name starts at 4; with no delimiter the whole
    // string is the name.
    const size_t at = name.find_last_of(u'/');
    return at == std::u16string_view::npos ? 0 : at + 1;
}

// The error_code overload answers false on error, so an entry that cannot be checked counts as
// absent.
bool EntryExists(std::u16string_view name) {
    std::error_code ec;
    return fs::exists(ToPath(name), ec);
}

bool FileExists(std::u16string_view name) {
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file counts as a file; anything that
    // exists and is not a folder passes.
    const fs::file_status st = fs::status(ToPath(name), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

int32_t MapInPlace(LCID locale, DWORD flags, char16_t* p, size_t length) {
    // The count is passed to LCMapStringW as an int, so longer spans are refused; source and
    // destination are the same buffer, so the mapping is done in place.
    if (p == nullptr || length == 0 || length > static_cast<size_t>(INT32_MAX)) return 0;
    const auto n = static_cast<int32_t>(length);
    return LCMapStringW(locale, flags | LCMAP_LINGUISTIC_CASING, p, n, p, n);
}

std::u16string MappedCopy(LCID locale, DWORD flags, std::u16string_view s) {
    // The whole of s is copied first, so the units after the first zero stay as they were while
    // only the prefix is mapped.
    std::u16string out(s);
    const size_t zero = s.find(u'\0');
    const size_t length = zero == std::u16string_view::npos ? s.size() : zero;
    // A refused mapping restores the copy to s, so the caller never sees a partly mapped result.
    if (length > 0 && MapInPlace(locale, flags, out.data(), length) == 0) out.assign(s);
    return out;
}

// p must not be null; both callers check for null before calling.
size_t BufferLength(const char16_t* p) {
    size_t n = 0;
    while (p[n] != 0) ++n;
    return n;
}

// Digits of a magnitude with the separator between groups of three (none
// when the separator is 0).
std::u16string GroupedDigits(uint64_t magnitude, bool negative, char16_t separator) {
    // UINT64_MAX has 20 decimal digits, so 20 slots are always enough.
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::u16string out;
    // Room for n digits, up to n/3 separators and a sign.
    out.reserve(static_cast<size_t>(n + n / 3 + 1));
    if (negative) out.push_back(u'-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        // Digits are stored lowest first, so i is the number of digits still to come. For 1234567
        // (n=7), a separator follows i=6 and i=3, giving "1,234,567"; the i > 0 test prevents a
        // trailing separator.
        if (separator != 0 && i > 0 && i % 3 == 0) out.push_back(separator);
    }
    return out;
}

// Descends below `folder` (which ends in the delimiter), adding each folder.
void AddSubFolders(const std::u16string& folder, TStringList& list,
                   std::set<std::pair<dev_t, ino_t>>& visited) {
    std::error_code ec;
    // An unreadable folder makes the iterator fail with ec set, and that folder is then skipped
    // silently.
    fs::directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    std::vector<std::u16string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        MyYieldProcess();
        std::u16string name = FromPath(it->path().filename());
        // Names beginning with "." are neither listed nor searched.
        if (name.empty() || name[0] == u'.') continue;
        std::error_code dir_ec;
        // is_directory follows links, so a link to a folder is kept; the visited set below stops
        // loops.
        if (!it->is_directory(dir_ec)) continue;
        names.push_back(std::move(name));
    }
    // Names are collected and sorted before any recursion, so each level comes out in code-unit
    // order and depth first.
    std::sort(names.begin(), names.end());
    for (const std::u16string& name : names) {
        std::u16string path = folder + name;
        struct stat st {};
        // stat follows links, so the device and inode pair identifies the target. A target already
        // seen, the start folder included, is neither listed nor searched again.
        if (::stat(UTF8Encode(path).c_str(), &st) != 0) continue;
        if (!visited.insert({st.st_dev, st.st_ino}).second) continue;
        list.Add(path);
        // The trailing delimiter keeps the rule that folder ends in '/', so children are joined as
        // folder + name.
        AddSubFolders(path + u"/", list, visited);
    }
}

// Fixed English texts for five codes; any other code gives "Error <n>.".
std::u16string LastErrorText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return u"The operation completed successfully.";
        case ERROR_INVALID_PARAMETER: return u"A parameter is not valid.";
        case ERROR_INSUFFICIENT_BUFFER: return u"The buffer given is too small.";
        case ERROR_INVALID_FLAGS: return u"The flags are not valid.";
        case ERROR_NO_UNICODE_TRANSLATION:
            return u"A character has no mapping in the target code page.";
        default: return u"Error " + IntToStr(code) + u".";
    }
}

}  // namespace

TRect DesktopWorkArea() { return desktop_work_area; }
void SetDesktopWorkArea(const TRect& area) { desktop_work_area = area; }

// ---- characters and case ----

bool IsOrdinaryNumberChar(char16_t c) { return c >= u'0' && c <= u'9'; }

// Uses the platform's C1_DIGIT class rather than a '0'-'9' range, so digits of other scripts pass.
bool IsADigitChar(char16_t c) { return (CharType1(c) & C1_DIGIT) != 0; }

std::u16string Uppercase(LCID locale, std::u16string_view s) {
    return MappedCopy(locale, LCMAP_UPPERCASE, s);
}

std::u16string Lowercase(LCID locale, std::u16string_view s) {
    return MappedCopy(locale, LCMAP_LOWERCASE, s);
}

int32_t UppercaseIt(LCID locale, char16_t* p) {
    return p == nullptr ? 0 : MapInPlace(locale, LCMAP_UPPERCASE, p, BufferLength(p));
}

int32_t LowercaseIt(LCID locale, char16_t* p) {
    return p == nullptr ? 0 : MapInPlace(locale, LCMAP_LOWERCASE, p, BufferLength(p));
}

std::u16string Uppercase(std::u16string_view s) { return UpperCase(s, LOCALE_INVARIANT); }
std::u16string Lowercase(std::u16string_view s) { return LowerCase(s, LOCALE_INVARIANT); }

// ---- locales ----

int32_t LCIDToCodePage(LCID locale) { return static_cast<int32_t>(AnsiCodePageOfLCID(locale)); }
int32_t CodePageFromLocale(LCID locale) { return LCIDToCodePage(locale); }

bool UserDefaultMeasurements(LCID locale) {
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system =
        ulocdata_getMeasurementSystem(LocaleNameOfLCID(locale).c_str(), &status);
    // A failed ICU lookup counts as metric; only UMS_US gives false.
    return U_FAILURE(status) || system != UMS_US;
}

// ---- paths, files and drives ----

std::u16string NormalisedPath(std::u16string_view s) {
    // Strings of 3 units or fewer, such as "/" or "C:/", are returned untouched and never made
    // absolute.
    if (s.size() <= 3) return std::u16string(s);
    std::error_code ec;
    fs::path p = ToPath(s);
    fs::path full = fs::absolute(p, ec);
    // When the absolute form cannot be built, the given path, which may be relative, is normalised
    // instead.
    if (ec) full = p;
    std::u16string out = FromPath(full.lexically_normal());
    while (out.size() > 1 && IsPathDelim(out.back())) out.pop_back();
    return out;
}

void NormalisedPathW(std::u16string_view s, char16_t (&buffer)[261]) {
    // Clearing first guarantees a zero after the copied text; buffer[260] is never written, so the
    // buffer stays terminated.
    std::fill(std::begin(buffer), std::end(buffer), u'\0');
    const std::u16string path = NormalisedPath(s);
    std::copy_n(path.data(), std::min<size_t>(path.size(), 260), buffer);
}

std::unique_ptr<TStringList> ListOfSubFolders(std::u16string_view folder,
                                              bool include_subfolders) {
    auto list = std::make_unique<TStringList>();
    // The folder comes first exactly as given, even when it does not exist.
    list->Add(std::u16string(folder));
    if (!include_subfolders) return list;
    std::u16string parent(folder);
    if (parent.empty() || !IsPathDelim(parent.back())) parent.push_back(u'/');
    std::set<std::pair<dev_t, ino_t>> visited;
    struct stat st {};
    // The start folder's identity is recorded so that a link back to it is not listed; if stat
    // fails, nothing is recorded.
    if (::stat(UTF8Encode(parent).c_str(), &st) == 0) visited.insert({st.st_dev, st.st_ino});
    AddSubFolders(parent, *list, visited);
    return list;
}

bool sIsADirectory(std::u16string_view name) {
    std::error_code ec;
    return !name.empty() && fs::is_directory(ToPath(name), ec);
}

bool FileNameHasWildCards(std::u16string_view name) {
    // Only '*' and '?' count as wildcards.
    return name.find_first_of(u"*?") != std::u16string_view::npos;
}

bool Fixed_Drive(std::u16string_view root) {
    if (root == u"/") return true;
    // Accepts "C:" optionally followed by one '\' or '/', in either case; anything longer, such as
    // "C:\x", is rejected by the length check.
    if (root.size() < 2 || root.size() > 3 || root[1] != u':') return false;
    if (root[0] != u'C' && root[0] != u'c') return false;
    return root.size() == 2 || root[2] == u'\\' || root[2] == u'/';
}

bool ValidDriveW(char16_t c) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // The mask is refreshed before any rejection, so even a bad letter leaves DriveBits set.
    DriveBits = kLogicalDrives;
    if (c < u'A') return false;
    const unsigned bit = c - u'A';
    // Only 'C' maps to the set bit 2: 'D' gives bit 3, which is clear, and characters past 'Z'
    // give bit 26 or more.
    if (bit >= 32 || (DriveBits & (1u << bit)) == 0) return false;
    std::error_code ec;
    // Reading the size of "/" is the "size can be read" test; only the error matters.
    static_cast<void>(fs::space("/", ec));
    return !ec;
}

// The char goes through unsigned char, so bytes 128 to 255 become code units 128 to 255.
bool ValidDrive(char c) { return ValidDriveW(static_cast<char16_t>(static_cast<unsigned char>(c))); }

std::u16string GetLastErrorString() {
    std::u16string text = LastErrorText(GetLastError());
    if (text.size() > 255) text.resize(255);
    return text;
}

bool ProceedIfLittleDiskSpace(std::u16string_view path, int64_t needed) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path p = fs::absolute(ToPath(path), ec);
    // A path that cannot be made absolute lets the caller proceed without asking.
    if (ec) return true;
    while (!fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
    const fs::space_info info = fs::space(p, ec);
    if (ec) return true;
    const uintmax_t free_bytes = std::max(info.free, info.available);
    // A needed size of 0 or less always proceeds.
    if (needed <= 0 || free_bytes >= static_cast<uintmax_t>(needed)) return true;
    // Whole mebibytes by integer division: 5,000,000 free bytes shows as 4.
    const auto mebibytes = static_cast<int64_t>(free_bytes / 1048576u);
    const std::u16string text = Format(GeneralRuntime1Const::CVOnlyMbSpaceOnDriveDProceed,
                                       {mebibytes, path});
    return MessageBox(0, text, GeneralRuntime1Const::CVConfirmation,
                      MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

namespace {

// Only a Yes answer gives true.
bool AskToOverwrite(const std::u16string& format, std::u16string_view name) {
    const std::u16string text = Format(format, {name});
    return MessageBox(0, text, GeneralRuntime1Const::CVConfirmation,
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

bool OKToOverwrite(std::u16string_view name) {
    if (!FileExists(name)) return true;
    return AskToOverwrite(GeneralRuntime1Const::CVOverwriteXQ, name);
}

bool OKToOverwriteWithBackup(std::u16string_view name) {
    if (!FileExists(name)) return true;
    if (!AskToOverwrite(GeneralRuntime1Const::CVOverwriteXWithBackupQ, name)) return false;
    const size_t start = FileNameStart(name);
    const size_t dot = name.find_last_of(u'.');
    // The extension is replaced only when the last '.' falls in the file-name part: "dir/a.txt"
    // gives "dir/a.bak", but "v.2/a" gives "v.2/a.bak".
    std::u16string backup(name.substr(0, dot == std::u16string_view::npos || dot < start
                                             ? name.size()
                                             : dot));
    backup += u".bak";
    std::error_code ec;
    const fs::path from = ToPath(name), to = ToPath(backup);
    // If name already ends in ".bak" it is its own backup, so the call refuses. When the backup
    // does not exist, equivalent fails with ec and answers false, and the copy goes ahead.
    if (fs::equivalent(from, to, ec)) return false;
    // A failed copy leaves an earlier backup as it was.
    try {
        CopyFileThroughTemporaryFile(std::u16string(name), backup);
        return true;
    } catch (...) {
        return false;
    }
}

bool ForcedToBeNewFile(std::u16string& name) {
    const size_t start = FileNameStart(name);
    // A '.' is added only when the file-name part has none, so after this the last '.' is always
    // inside the file-name part.
    if (name.find(u'.', start) == std::u16string::npos) name.push_back(u'.');
    const size_t dot = name.find_last_of(u'.');
    const std::u16string base = name.substr(0, dot);
    // The extension keeps its leading '.', so "a.txt" splits into "a" and ".txt".
    const std::u16string extension = name.substr(dot);
    // A name with an empty extension ("a.") is taken when "a" is: the two
    // are one name where the final "." came from.
    const auto taken = [&extension](const std::u16string& n) {
        return EntryExists(n) ||
               (extension.size() == 1 && EntryExists(std::u16string_view(n).substr(0, n.size() - 1)));
    };
    while (taken(name)) {
        MyYieldProcess();
        // Each retry advances the shared counter, so numbers used by earlier calls are skipped
        // rather than reused.
        batch_file_counter = batch_file_counter == INT32_MAX ? 1 : batch_file_counter + 1;
        std::u16string number = IntToStr(batch_file_counter);
        // Padded to at least 3 digits: 7 becomes "007", while 1234 stays as it is.
        if (number.size() < 3) number.insert(0, 3 - number.size(), u'0');
        // The name is always rebuilt from the original base, so suffixes do not pile up: "out"
        // becomes "out." and then "out_001." when "out" exists.
        name = base + u'_' + number + extension;
    }
    return true;
}

// A negative n is stored as 0.
void SetBatchFileStartNumberTo(int32_t n) { batch_file_counter = std::max(n, 0); }
int32_t GetBatchFileStartNumber() { return batch_file_counter; }

// ---- texts and numbers ----

std::u16string BooleanToStr(bool b) {
    return b ? GeneralRuntime1Const::CVTrue.str() : GeneralRuntime1Const::CVFalse.str();
}

bool StrToBoolean(std::u16string_view s) {
    // The comparison ignores case through the invariant Uppercase; surrounding spaces are not
    // trimmed.
    return Uppercase(s) == Uppercase(GeneralRuntime1Const::CVTrue.str());
}

std::u16string DoubleAnyAmpersands(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size() + 4);
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (s[i] != u'&') continue;
        const bool before = i > 0 && s[i - 1] == u'&';
        const bool after = i + 1 < s.size() && s[i + 1] == u'&';
        // "a&b" becomes "a&&b", while "a&&b" and "&&&" are unchanged because each '&' there has a
        // neighbouring '&'.
        if (!before && !after) out.push_back(u'&');
    }
    return out;
}

std::u16string Rightstr(std::u16string_view s, int32_t n) {
    if (n <= 0) return {};
    if (static_cast<size_t>(n) >= s.size()) return std::u16string(s);
    return std::u16string(s.substr(s.size() - static_cast<size_t>(n)));
}

std::u16string AttributesToStr(uint16_t attributes) {
    // Letters come out in this table's order, not bit order: 35 (1+2+32) gives "rah".
    static constexpr std::pair<uint16_t, char16_t> kLetters[] = {
        {1, u'r'}, {32, u'a'}, {4, u's'}, {2, u'h'}, {16, u'd'}};
    std::u16string out;
    for (const auto& [bit, letter] : kLetters)
        if (attributes & bit) out.push_back(letter);
    return out;
}

std::u16string IntToDecStr(int64_t value, const TFormatSettings& fs) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return GroupedDigits(magnitude, negative, fs.ThousandSeparator);
}

std::u16string IntToDecStr(int32_t value, const TFormatSettings& fs) {
    return IntToDecStr(static_cast<int64_t>(value), fs);
}

std::u16string RealToDecStr(double value, const TFormatSettings& fs) {
    try {
        // Any Exception from FormatFloat is turned into "*".
        return FormatFloat(u"####,.00", value, fs);
    } catch (const Exception&) {
        return u"*";
    }
}

float Int64ToSingle(int64_t value) { return static_cast<float>(value); }

// ---- dates and times ----

TDateTime Compilation_DateTime() {
    struct stat st {};
    if (::stat(UTF8Encode(ProgramFileName()).c_str(), &st) != 0) return 0;
    struct tm local {};
    const time_t seconds = st.st_mtim.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    // Adding the UTC offset from localtime_r turns the file time into local time; fractions of a
    // second are dropped.
    const double since_epoch = static_cast<double>(seconds + local.tm_gmtoff);
    // 25569 is the TDateTime day number of 1970-01-01, so 86400 local seconds gives 25570.0.
    return 25569.0 + since_epoch / 86400.0;
}

std::u16string Compilation_Date() {
    return DateToStr(Compilation_DateTime(), UserDefaultFormatSettings);
}

std::u16string Compilation_Year() {
    return FormatDateTime(u"yyyy", Compilation_DateTime(), UserDefaultFormatSettings);
}

// trunc drops the time-of-day part of Date().
int32_t TodayAsLongint() { return static_cast<int32_t>(std::trunc(Date())); }

namespace {

int32_t FractionInSeconds(double days) {
    // Whole days are dropped, so 1.5 days gives 43200; a negative span keeps its sign, so -0.25
    // gives -21600.
    const double fraction = days - std::trunc(days);
    return static_cast<int32_t>(std::nearbyint(fraction * 86400.0));
}

}  // namespace

int32_t SecondsElapsedSince(TDateTime t) { return FractionInSeconds(Now() - t); }
int32_t TodaysTimeInSeconds(TDateTime t) { return FractionInSeconds(t); }

// ---- wide buffers ----

const char16_t* StrLScanW(const char16_t* p, char16_t c, uint32_t n) {
    // With n equal to 0, a non-null p is returned as it is rather than nullptr.
    if (p == nullptr || n == 0) return p;
    // Exactly n units are scanned and a zero does not stop the scan, so p must have at least n
    // readable units.
    for (uint32_t i = 0; i < n; ++i)
        if (p[i] == c) return p + i;
    return nullptr;
}

void StrSwapByteOrder(char16_t* p) {
    if (p == nullptr) return;
    // The loop stops at the first zero unit, and a nonzero unit stays nonzero after the swap.
    for (; *p != 0; ++p) *p = static_cast<char16_t>((*p >> 8) | (*p << 8));
}

// ---- start-up ----

void WinGenOk_initialization() {
    Work_Area = DesktopWorkArea();
    UserDefaultFormatSettings = FormatSettings();
    DriveBits = 0;
    batch_file_counter = 0;
    // The scrambling key goes back to its default at every start-up.
    nunca_muda_senhatory = Default_nunca_muda_senhatory;
}

void WinGenOk_finalization() {
    // The format settings are not reset here.
    if (keeping_log) AddToLogFile(u"quit wingenok, ", false);
    // The format settings are left to the global's destructor: in the package
    // the shut-down may run after it.
    Work_Area = TRect{};
    DriveBits = 0;
}

}  // namespace cv
