/*
 * Reads and writes the program's settings file through one memory-held ini object.
 * ReadOrWriteIniSettings opens the file and passes it through a fixed series of section functions,
 * each taking a `reading` flag. For every key, a section either reads the file into the program's
 * settings through their Get/Set accessors or writes the current settings out. Small value helpers
 * (IniBoolValue, IniIntegerValue, IniPathValue and the rest) handle one key each, and range
 * wrappers replace values a field cannot hold, posting a notice to the host with the key, the text
 * read and the value used. Stored paths carry a user-folder placeholder, so the user read/write
 * folder must be set before any section runs; on reading, the network section may switch to
 * another settings file. The file also owns the list heading objects that name the column keys,
 * created at initialization and freed at finalization.
 */
#include "api/inifileU.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "api/inifile_Consts.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/menu_customisation.h"
#include "dadezidance/kwicker_links.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Process.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/settings_file_records.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/myUnicodeNew.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/styles/colour_utils.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "styledcontrols/user_and_system_utils.h"
#include "wordlists/index/IndexHandler.h"

namespace cv {

// One slot per list type. Only the slots named in kHeadingSlots are ever filled, and
// IniDefaultColumns skips a list type whose slot is empty.
std::unique_ptr<TGridHeaderList> ListHeadings[kListTypeCount];
namespace {
// Turns any exception from GetMyDocumentsCorvFolder into an empty folder, so NetworkSection's
// fallback can never throw out of the read.
std::u16string DocumentsCorvFolderOrNone() {
    try {
        return GetMyDocumentsCorvFolder();
    } catch (...) {
        return {};
    }
}
}  // namespace

// Replaceable hook for the documents folder. NetworkSection checks it for null before calling it.
std::u16string (*MyDocumentsCorvFolder)() = DocumentsCorvFolderOrNone;
// The three tag file names change only through ExistingFileKey, and only when the file read
// exists. Finalization clears them.
std::u16string TagsToExcludeFilename;
std::u16string TagListFilename;
std::u16string TagsToTranslateFilename;
// Bound by reference in GeneralSection, so reading stores straight into it with no setter.
bool ShowHelpAutomatically = false;

namespace {

// The list types that have heading lists. CreateListHeadings and FreeListHeadings both loop over
// exactly these three.
constexpr list_type kHeadingSlots[] = {lt_word_list, lt_keyword_list, lt_dadezidance_list};
// Added by WithTrailingDelimiter and used to build the placeholder paths, e.g. user_dir_const +
// "/" + "text".
constexpr char16_t kDelim = u'/';

// Only a to z change, so "tools-ä" becomes "TOOLS-ä". Section names built from tool names go
// through this.
std::u16string AsciiUpper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

// Keeps the trailing delimiter: "a/b/c.ini" gives "a/b/", "a\\c.ini" gives "a\\", and a bare
// "c.ini" gives an empty folder.
std::u16string FolderOf(std::u16string_view name) {
    const size_t p = name.find_last_of(u"/\\");
    return p == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(0, p + 1));
}

// The part after the last slash or backslash: "a/b/c.exe" gives "c.exe", and a name with no
// delimiter comes back whole.
std::u16string NameOf(std::u16string_view name) {
    const size_t p = name.find_last_of(u"/\\");
    return std::u16string(p == std::u16string_view::npos ? name : name.substr(p + 1));
}

// An empty folder becomes "/"; "x" becomes "x/"; "x\\" is left as it is, because either delimiter
// counts.
std::u16string WithTrailingDelimiter(std::u16string folder) {
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += kDelim;
    return folder;
}

// Removes every trailing delimiter, so "a//" gives "a" and "/" gives "". NetworkSection compares
// folders in this form.
std::u16string WithoutTrailingDelimiters(std::u16string folder) {
    while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    return folder;
}

// A dot counts only when it lies after the last delimiter. "prog.exe" gives "prog.ini",
// "dir.v/prog" gives "dir.v/prog.ini", and "a.b.c" gives "a.b.ini", because the last dot is
// replaced.
std::u16string WithIniExtension(const std::u16string& name) {
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return name + u".ini";
    return name.substr(0, dot) + u".ini";
}

// The buffer's user read/write folder and the global copy always agree.
void SetUserFolder(const std::u16string& folder) {
    // Path conversion reads the buffer's folder through GetUserReadWriteFolder, so both copies are
    // set together before any key is converted.
    SetUserReadWriteFolder(folder);
    Global_user_ReadWrite_folder = folder;
}

// std::clamp needs lo no greater than hi; every call here passes bounds in that order.
int32_t Clamped(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// ---- values no field can mean ----

constexpr std::u16string_view kOutOfRange = u"is out of range";

// The host is told which key held such a value, why it was not taken and
// what is used instead.
void NoteReplacedSetting(std::u16string_view section, std::u16string_view key, std::u16string_view read,
                         const std::u16string& used, std::u16string_view why = kOutOfRange) {
    // The message reads, for example, "settings: [GENERAL] show percentages in columns=7 is out of
    // range: 2 used".
    PostNoticeToShell(u"settings: [" + std::u16string(section) + u"] " + std::u16string(key) + u"=" +
                      std::u16string(read) + u" " + std::u16string(why) + u": " + used + u" used");
}

// The reason passed to NoteUnknownName when a sort key names no sort in its table.
constexpr std::u16string_view kUnknownSort = u"names an unknown sort";

// A list's items as the file holds them: joined by ",".
std::u16string JoinedItems(const TStringList& items) {
    // {"a","b"} gives "a,b", and an empty list gives "". IniListValue writes lists in this form
    // and CommaSeparatedStrings splits them back.
    std::u16string text;
    for (int32_t i = 0; i < items.Count(); ++i) text += (i ? u"," : u"") + items[i];
    return text;
}

// What the file holds for the key, as written.
std::u16string TextOfKey(TMyMemIniFile& ini, std::u16string_view section, std::u16string_view key) {
    // Empty both for a missing key and for a blank value. Every notice path relies on that to stay
    // silent when nothing was given.
    return Trim(ini.ReadString(section, key, u""));
}

// A value given that names nothing the key knows: the host is told what is
// used instead.
void NoteUnknownName(TMyMemIniFile& ini, std::u16string_view section, std::u16string_view key,
                     std::u16string_view used, std::u16string_view why = u"is not a name it knows") {
    // A missing or blank key gives empty text and no notice, so the default is used silently; only
    // a value actually written in the file is reported.
    const std::u16string given = TextOfKey(ini, section, key);
    if (!given.empty()) NoteReplacedSetting(section, key, given, std::u16string(used), why);
}

// Why an integer text did not convert: digits alone are too large a number.
std::u16string_view WhyNoInteger(std::u16string_view text) {
    // One leading sign is allowed. "+123456789012" is out of range, "12a" is not a number, and "-"
    // alone is not a number because nothing remains after the sign.
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) text.remove_prefix(1);
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return c >= u'0' && c <= u'9';
    });
    return digits ? kOutOfRange : u"is not a number";
}

// Invariant format with up to 15 decimals, so 2.5 shows as "2.5" and 0.0000001 as "0.0000001" in
// notices, whatever the user's locale.
std::u16string RealSettingText(double value) {
    return FormatFloat(u"0.###############", value, InvariantFormatSettings());
}

// The most dispersion divisions: every word keeps a count per division.
constexpr int32_t kMostDispersionDivisions = 1000;
// Horizons keep both ends of their span within positions 0 to 101, the
// search word at 50: left counts -51 to 50, right counts -50 to 51.
constexpr int16_t kLeftHorizonLow = -51, kLeftHorizonHigh = 50;
// With the search word at 50 and ends at 0 and 101: a left count of -51 still lies within the
// span, and a right count of 51 reaches position 101.
constexpr int16_t kRightHorizonLow = -50, kRightHorizonHigh = 51;
// The sizes a cluster can have. A dadezidance's runs have 1 word or more
// and lie in the positions before the right edge of a line's window (which
// no run takes). An index reads a cluster's tokens into a buffer of its
// records; it reads 0, its sizes' default, as 1.
constexpr int16_t kLeastDadezidanceClusterSize = 1, kMostDadezidanceClusterSize = span_R51;
// The index reads at most kMaxTokenReads tokens into its buffer, so no cluster can be larger than
// that.
constexpr int16_t kLeastIndexClusterSize = 0, kMostIndexClusterSize = TIndexHandler::kMaxTokenReads;

// -1 or 1 when the key holds a whole number too large for 32 bits, by its
// sign; 0 for any other value.
int SignOfAnIntegerTooLarge(TMyMemIniFile& ini, std::u16string_view section, std::u16string_view key) {
    // Reading twice, with defaults 0 and 1, shows whether the reader fell back: a value that
    // converted returns the same number both times and cannot equal both defaults. Example:
    // "99999999999" gives 0 and then 1, has only digits, and so answers 1.
    const std::u16string text = TextOfKey(ini, section, key);
    if (text.empty() || WhyNoInteger(text) != kOutOfRange || ini.ReadInteger(section, key, 0) != 0 ||
        ini.ReadInteger(section, key, 1) != 1)
        return 0;
    return text[0] == u'-' ? -1 : 1;
}

// An integer key that means only lo to hi: a value read below lo takes
// below, one above hi takes above (a number too large for 32 bits lies
// beyond the end of its sign), and the host is told. Answers the value to
// use (when writing, value as given).
int32_t IntegerKeyInRange(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                          int32_t default_value, int32_t lo, int32_t hi, int32_t below, int32_t above,
                          bool reading) {
    // For a too-large number the read is skipped, so IniIntegerValue posts no second notice naming
    // the default; only the replacement below is reported.
    const int too_large = reading ? SignOfAnIntegerTooLarge(ini, section, key) : 0;
    if (too_large == 0) IniIntegerValue(ini, value, section, key, default_value, reading);
    // Writing returns the value as written. When reading, an in-range value is taken as it stands.
    if (!reading || (too_large == 0 && value >= lo && value <= hi)) return value;
    // Trace for lo 0, hi 2, below 0, above 2: "7" reads 7, is above hi and becomes 2; "-5" becomes
    // 0; "-99999999999" has sign -1 and becomes 0.
    value = too_large < 0 || (too_large == 0 && value < lo) ? below : above;
    // The notice quotes the text in the file, not the number the reader produced.
    NoteReplacedSetting(section, key, TextOfKey(ini, section, key), IntToStr(value));
    return value;
}

// An integer key whose field holds only lo to hi: a value outside takes the
// nearest the field holds, and the host is told.
int32_t IntegerKeyOfField(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                          int32_t default_value, int32_t lo, int32_t hi, bool reading) {
    // Clamps to the field's range. ByteKey, Int16Key and Word16Key rely on this so that their
    // casts never wrap.
    return IntegerKeyInRange(ini, value, section, key, default_value, lo, hi, lo, hi, reading);
}

// An integer key taken only within lo to hi: a value outside leaves the
// setting as it was (value), and the host is told.
int32_t IntegerKeyOrKept(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                         int32_t default_value, int32_t lo, int32_t hi, bool reading) {
    // below and above are copies of the incoming value, taken before IniIntegerValue overwrites
    // the local value, so an out-of-range read restores the setting that was there.
    return IntegerKeyInRange(ini, value, section, key, default_value, lo, hi, value, value, reading);
}

// An integer key whose field means only lo to hi: a value read below lo
// takes the default, one above hi takes hi, and the host is told.
void IniIntegerInRange(TMyMemIniFile& ini, int32_t& value, std::u16string_view section, std::u16string_view key,
                       int32_t default_value, int32_t lo, int32_t hi, bool reading) {
    // Example with dispersion divisions (default 8, range 1 to 1000): "0" gives 8 and "5000" gives
    // 1000, each with a notice.
    value = IntegerKeyInRange(ini, value, section, key, default_value, lo, hi, default_value, hi, reading);
}

// Keys of 8-bit, 16-bit and unsigned 16-bit fields.
uint8_t ByteKey(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                int32_t default_value, bool reading) {
    // "300" is stored as 255 and "-1" as 0, each with a notice, so the byte cast always holds the
    // clamped value.
    return static_cast<uint8_t>(IntegerKeyOfField(ini, value, section, key, default_value, 0, UINT8_MAX, reading));
}
int16_t Int16Key(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                 int32_t default_value, bool reading) {
    // "40000" becomes 32767 and "-40000" becomes -32768 before the cast.
    return static_cast<int16_t>(
        IntegerKeyOfField(ini, value, section, key, default_value, INT16_MIN, INT16_MAX, reading));
}
uint16_t Word16Key(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
                   int32_t default_value, bool reading) {
    // "70000" becomes 65535 and "-1" becomes 0, so the unsigned 16-bit cast never wraps.
    return static_cast<uint16_t>(
        IntegerKeyOfField(ini, value, section, key, default_value, 0, UINT16_MAX, reading));
}

// The reason given when a pair key's value lacks the separator or holds a part that is not a
// number.
constexpr std::u16string_view kNotTwoNumbers = u"is not two numbers";

// A number pair key, taken only when the value holds the separator; false
// when a value was given that is not two numbers (each number that is not
// one keeps its value).
bool ReadPairKey(TMyMemIniFile& ini, int16_t& first, int16_t& second, std::u16string_view section,
                 std::u16string_view key, char16_t separator, bool reading) {
    // The current pair, as text, is what gets written. When reading, the empty default lets a
    // missing key be told apart from a present one.
    std::u16string text = NumberPairText(first, second, separator);
    IniStringValue(ini, text, section, key, u"", reading);
    // Writing, or a missing or blank key, counts as success and leaves both numbers as they came
    // in.
    if (!reading || Trim(text).empty()) return true;
    // Text with no separator fails without changing either number. With a separator,
    // NumberPairOfText sets each part that converts.
    return text.find(separator) != std::u16string::npos && NumberPairOfText(text, separator, first, second);
}

// As ReadPairKey, for numbers that mean only first_low to first_high and
// second_low to second_high: when a value is given, a number outside takes
// the nearest in range, and the host is told of that and of a value that is
// not two numbers.
void PairKeyInRange(TMyMemIniFile& ini, int16_t& first, int16_t& second, std::u16string_view section,
                    std::u16string_view key, char16_t separator, int16_t first_low, int16_t first_high,
                    int16_t second_low, int16_t second_high, bool reading) {
    // numbers is false only when a value was given that is not two numbers.
    const bool numbers = ReadPairKey(ini, first, second, section, key, separator, reading);
    if (!reading) return;
    const bool in_range = first >= first_low && first <= first_high && second >= second_low && second <= second_high;
    // An empty key also returns here, so a missing key keeps the current pair without a range
    // check.
    if (numbers && (in_range || TextOfKey(ini, section, key).empty())) return;
    // Both numbers are clamped, even the one already in range. Example for collocate horizons:
    // "-60,10" becomes -51,10 and is told as out of range.
    first = static_cast<int16_t>(Clamped(first, first_low, first_high));
    second = static_cast<int16_t>(Clamped(second, second_low, second_high));
    NoteReplacedSetting(section, key, TextOfKey(ini, section, key), NumberPairText(first, second, separator),
                        numbers ? kOutOfRange : kNotTwoNumbers);
}

// Cluster sizes, the fewest and the most words: a size outside low to high,
// which no cluster can have, takes the nearest one that it can.
void ClusterSizesKey(TMyMemIniFile& ini, int16_t& fewest, int16_t& most, std::u16string_view section,
                     int16_t low, int16_t high, bool reading) {
    // Read as "fewest-most", e.g. "2-5". Both ends share the same low and high.
    PairKeyInRange(ini, fewest, most, section, u"cluster sizes", u'-', low, high, low, high, reading);
}

// "." first, then the user's decimal separator.
bool RealOfText(const std::u16string& text, double& value) {
    // The dot form is tried first, so "2.5" reads the same in every locale; "2,5" is still taken
    // when the user's decimal separator is a comma.
    TFormatSettings dot = UserDefaultFormatSettings;
    dot.DecimalSeparator = u'.';
    dot.ThousandSeparator = u'\0';
    return TryStrToFloat(text, value, dot) || TryStrToFloat(text, value, UserDefaultFormatSettings);
}

template <size_t N>
std::u16string MarkerText(const char16_t (&chars)[N]) {
    return std::u16string(chars, std::find(chars, chars + N, u'\0'));
}

// A colour as the settings file names it: the colour table's name, and for
// no colour "none", a name outside the table, which reads back as no colour.
std::u16string ColourNameForIni(TColor colour) {
    // "none" is not a table name, so ColourOfAMyColourArrayName reads it back as no colour, and
    // IniColourValue accepts it without a notice.
    std::u16string name = NameOfAMyColourArrayColour(colour, MyColourArray);
    if (name.empty() && colour == clNone) name = u"none";
    return name;
}

// ---- sections ----

void NetworkSection(std::unique_ptr<TMyMemIniFile>& ini, std::u16string& ini_file_name);

// Most settings sit behind accessors, so each key goes through a local copy that is written out as
// it is, or set back only when reading.
void GeneralSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"GENERAL";
    // The same local b is reused for each boolean; it is reloaded from its getter before every key
    // so that writing writes that key's own value.
    bool b = GetMaySaveCVBufferFile();
    IniBoolValue(ini, b, S, u"save preparsed text files", false, reading);
    if (reading) SetMaySaveCVBufferFile(b);
    b = GetRememberCVPosition();
    IniBoolValue(ini, b, S, u"remember screen position", true, reading);
    if (reading) SetRememberCVPosition(b);

    static constexpr std::u16string_view kFrequencies[] = {u"when starting CV", u"weekly", u"monthly",
                                                           u"never"};
    // std::min keeps the index within the four names when the current frequency lies past the
    // table.
    std::u16string text = std::u16string(kFrequencies[std::min<int>(GetUpdateCheckFrequency(), 3)]);
    IniStringValue(ini, text, S, u"check for updates", u"monthly", reading);
    if (reading) {
        // Text that matches no name leaves f at every-time; a network copy forces never whatever
        // the text says.
        TUpdateCheckFrequency f = ucf_every_time_CV_starts;
        if (Network_Copy() || text == u"never") f = ucf_never;
        else if (text == u"weekly") f = ucf_weekly;
        else if (text == u"monthly") f = ucf_monthly;
        SetUpdateCheckFrequency(f);
        // The choice is already made; an unknown name is only reported, quoting kFrequencies[f],
        // which is "never" on a network copy.
        if (std::find(std::begin(kFrequencies), std::end(kFrequencies), text) == std::end(kFrequencies))
            NoteUnknownName(ini, S, u"check for updates", kFrequencies[f]);
    }

    // The interface language is taken with no range check.
    int32_t n = GetChosenLanguageInterface();
    IniIntegerValue(ini, n, S, u"interface language", 0, reading);
    if (reading) SetChosenLanguageInterface(n);

    const bool network = Network_Copy();
    // On a network copy the key lives in NETWORK with URL as default; otherwise it is in GENERAL
    // with CHM.
    text = GetCVHelpAccessMode() == 1 ? u"URL" : u"CHM";
    IniStringValue(ini, text, network ? u"NETWORK" : S, u"help access", network ? u"URL" : u"CHM",
                   reading);
    if (reading) {
        // An unknown value leaves the mode unchanged and reports the mode kept.
        if (text == u"CHM") SetCVHelpAccessMode(0);
        else if (text == u"URL") SetCVHelpAccessMode(1);
        else NoteUnknownName(ini, network ? u"NETWORK" : S, u"help access",
                             GetCVHelpAccessMode() == 1 ? u"URL" : u"CHM");
    }

    b = GetSettingsSimple();
    IniBoolValue(ini, b, S, u"keep everything simple", true, reading);
    if (reading) SetSettingsSimple(b);
    b = GetRetrieveLastFile();
    IniBoolValue(ini, b, S, u"restore last file", false, reading);
    if (reading) SetRetrieveLastFile(b);
    IniBoolValue(ini, ShowHelpAutomatically, S, u"show help automatically", false, reading);
    // The checked state of menu items 81 and 80 is what gets stored and restored, so the menu
    // items must already exist when this runs.
    b = GetMenuItemChecked(81);
    IniBoolValue(ini, b, S, u"show toolbar", false, reading);
    if (reading) SetMenuItemChecked(81, b);
    b = GetMenuItemChecked(80);
    IniBoolValue(ini, b, S, u"show statusbar", true, reading);
    if (reading) SetMenuItemChecked(80, b);

    // 0 percent, 1 per thousand, 2 per million.
    n = IntegerKeyOfField(ini, GetDisplayWordsPerMillion(), S, u"show percentages in columns", 0, 0, 2, reading);
    // The 0-to-2 range means the cast to a byte never narrows a stored value.
    if (reading) SetDisplayWordsPerMillion(static_cast<uint8_t>(n));
    // A value outside 0 to 6 keeps the current option and is reported.
    n = IntegerKeyOrKept(ini, GetOpenAndSaveDialogOption(), S, u"open or save format", 0, 0, 6, reading);
    if (reading) SetOpenAndSaveDialogOption(static_cast<uint8_t>(n));
}

// Each folder key is checked and, when reading, stored only if the folder passes
// CheckedFolderSetting.
void FoldersSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"FOLDERS";
    // Defaults are built on the user-folder placeholder; CheckedFolderSetting converts them into
    // real paths.
    const std::u16string placeholder = user_dir_const + kDelim;

    // A stored folder that fails the check leaves the store as it is; a store
    // holding no folder yet takes the key's default, as for a missing key,
    // rather than keeping none (which would be written as a missing key).
    const auto checked = [reading](std::u16string& folder, const std::u16string& fallback, bool store_empty) {
        // Storing a failed folder would lose the current one, so on failure the store is left as
        // it was, except when it holds no folder yet.
        if (CheckedFolderSetting(folder, reading)) return true;
        if (!reading || !store_empty) return false;
        folder = fallback;
        // The fallback is converted and checked like a read value; false when even the default
        // folder cannot be made.
        return CheckedFolderSetting(folder, reading);
    };
    std::u16string folder = GetDefaultTextFolder();
    const bool no_text_folder = folder.empty();
    // The last argument converts the placeholder in the stored path.
    IniPathValue(ini, folder, S, u"texts", placeholder + u"text", reading, true);
    if (reading && keeping_log) AddToLogFile(u"texts folder is " + folder);
    // The texts folder also becomes the viewer-aligner folder. The loop then reads the
    // viewer-aligner's own key, which wins whenever it passes the check.
    if (checked(folder, placeholder + u"text", no_text_folder) && reading) {
        SetDefaultFolder(tt_viewer_aligner, folder);
        SetDefaultTextFolder(folder);
    }
    // Each tool's key is its tool name, with the placeholder plus that name as default.
    for (tool_type tool : {tt_viewer_aligner, tt_kwicker, tt_keywords, tt_wordlist, tt_Vadodevuz}) {
        const std::u16string key = Tool_Name(tool);
        folder = GetDefaultFolder(tool);
        // Taken before the read overwrites folder, so checked knows whether the store was empty.
        const bool no_folder = folder.empty();
        IniPathValue(ini, folder, S, key, placeholder + key, reading, true);
        if (checked(folder, placeholder + key, no_folder) && reading) SetDefaultFolder(tool, folder);
    }
}

// A path key naming a file that must exist to be taken.
void ExistingFileKey(TMyMemIniFile& ini, std::u16string& kept, std::u16string_view section,
                     std::u16string_view key, bool reading) {
    // A missing file leaves kept unchanged; when writing, kept is written as it is.
    std::u16string name = kept;
    IniPathValue(ini, name, section, key, u"", reading, true);
    if (reading && DriveAndFileExist(name)) kept = name;
}

void TagsSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"TAGS";
    // A snapshot of the text settings, used for the values written. Each reading step applies its
    // own change through its own setter.
    textsett_rec32 ts;
    GetTextSettings(ts);

    // A span below 10 keeps the current span and is reported.
    const int32_t span = IntegerKeyOrKept(ini, GetIgnoreTagsSpan(), S, u"tag search span", 200, 10, INT32_MAX, reading);
    if (reading) SetIgnoreTagsSpan(span);

    std::u16string text = WordListTagTreatmentToString(ts.tag_treatment_computing);
    IniStringValue(ini, text, S, u"tag treament", WordListTagTreatmentToString(wltt_tags_as_prefix),
                   reading);
    // The text is converted back through StringToWordListTagTreatment.
    if (reading) SetTagTreatment(StringToWordListTagTreatment(text), 0);

    ExistingFileKey(ini, TagsToExcludeFilename, S, u"tags to exclude filename", reading);
    // The key "Filename" holds TagListFilename; its file must exist to be taken.
    ExistingFileKey(ini, TagListFilename, S, u"Filename", reading);

    text = IgnoreTag_TypeToString(ts.ignore_tags);
    IniStringValue(ini, text, S, u"tags to ignore", u"<*>", reading);
    // Trimmed before conversion, so " <*> " reads as "<*>".
    if (reading) SetIgnoreTags(StringToIgnoreTag_Type(Trim(text)));

    bool b = ts.clear_default_markup;
    IniBoolValue(ini, b, S, u"tags to ignore activated", true, reading);
    if (reading) SetClearingDefaultMarkup(b);

    ExistingFileKey(ini, TagsToTranslateFilename, S, u"tags to translate filename", reading);

    text = GetEndOfTextHeader();
    IniStringValue(ini, text, S, u"HTML/XML/SGML header end", u"", reading);
    // An empty or missing header leaves the current one unchanged.
    if (reading && !text.empty()) SetEndOfTextHeader(text);
}

void TextCharacteristicsSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"TEXT CHARACTERISTICS";
    // Each key is paired with the marker code it reads and writes in the standard markers.
    static constexpr struct {
        std::u16string_view key;
        uint8_t code;
    } kMarkers[] = {{u"end of sentence marker", 15},  {u"start of sentence marker", 14},
                    {u"start of heading marker", 18}, {u"end of heading marker", 19},
                    {u"start of paragraph marker", 16}, {u"end of paragraph marker", 17},
                    {u"start of section marker", 20}, {u"end of section marker", 21}};
    textsett_rec32 ts;
    GetTextSettings(ts);
    for (const auto& m : kMarkers) {
        // Reading starts from empty with an empty default, so a missing key sets that marker to
        // empty. Writing uses the readable form of the encoded CR, LF and TAB.
        std::u16string text = reading ? std::u16string()
                                      : EncodedCRLFTABToReadableStr(MarkerText(ts.standard_markers.Get(m.code).marker));
        IniStringValue(ini, text, S, m.key, u"", reading);
        if (!reading) continue;
        // 102 zeroed units with at most 101 copied, so the marker passed on always ends in a NUL;
        // a 150-unit value keeps its first 101 units.
        char16_t buffer[102] = {};
        const std::u16string coded = EncodedCRLFTAB(text);
        std::copy_n(coded.begin(), std::min<size_t>(coded.size(), 101), buffer);
        SetStandardTextMarkers(m.code, buffer);
    }
    std::u16string specs = GetDefaultTextSpecs();
    IniStringValue(ini, specs, S, u"default text file specifications", u"", reading);
    // An empty specification leaves the current one unchanged.
    if (reading && !specs.empty()) SetDefaultTextSpecs(specs);
}

void SplitterSection(TMyMemIniFile& ini, bool reading) {
    std::u16string text = GetSplitterEOTMarker();
    // A missing key sets "[EOT]"; any text read, empty included, is stored.
    IniStringValue(ini, text, u"SPLITTER", u"end of text marker", u"[EOT]", reading);
    if (reading) SetSplitterEOTMarker(text);
}

// ---- keys shared by the tools' sections ----

std::u16string ToolSection(tool_type tool) { return AsciiUpper(Tool_Name(tool)); }

// One path key per lemma, match or stop option, named by LemmaMatchStopKeyNames. An empty name
// leaves that file unchanged.
void ListFileKeys(TMyMemIniFile& ini, tool_type tool, bool reading) {
    const std::u16string section = ToolSection(tool);
    for (uint8_t kind = 0; kind < kLemmaMatchStopOptionCount; ++kind) {
        const auto option = static_cast<TLemmaMatchStopOptions>(kind);
        std::u16string name = GetLemmaMatchStopFilename(tool, option);
        IniPathValue(ini, name, section, LemmaMatchStopKeyNames[kind], u"", reading, true);
        if (reading && !name.empty()) SetLemmaMatchStopFilename(tool, option, name);
    }
}

// A results extension: exactly "." and three characters, answered
// lower-cased; empty when the value read does not qualify (or when writing).
std::u16string ExtensionKey(TMyMemIniFile& ini, std::u16string_view section, std::u16string_view key,
                            std::u16string current, std::u16string_view default_value, bool reading) {
    // ".LST" gives ".lst"; "lst" or ".list" gives empty and nothing is set. Writing also returns
    // empty, so callers set nothing.
    IniStringValue(ini, current, section, key, default_value, reading);
    return reading && current.size() == 4 && current[0] == u'.' ? Lowercase(current) : std::u16string();
}

void ToolExtensionKey(TMyMemIniFile& ini, tool_type tool, std::u16string_view default_value,
                      bool reading) {
    const std::u16string e = ExtensionKey(ini, ToolSection(tool), u"default extension",
                                          GetToolExtension(tool), default_value, reading);
    // Only a qualifying extension replaces the tool's current one.
    if (!e.empty()) SetToolExtension(tool, e);
}

// "show <heading> column" for the columns 2 to 20 of the list type's headings.
void IniDefaultColumns(TMyMemIniFile& ini, list_type type, bool reading) {
    // Columns 2 through min(20, Count-1); with 8 headings that is columns 2 to 7, and with 2 or
    // fewer there are none.
    const TGridHeaderList* headings = ListHeadings[type].get();
    if (!headings) return;
    const tool_type tool = ToolTypeFromListType(type);
    const std::u16string section = ToolSection(tool);
    const int32_t last = std::min(20, headings->Count() - 1);
    for (int32_t c = 2; c <= last; ++c) {
        bool shown = GetDefaultColumns(tool, c);
        // The key carries the heading's text, so renaming a heading changes the key it reads.
        IniBoolValue(ini, shown, section, u"show " + headings->GetHeadingText(c) + u" column", true,
                     reading);
        if (reading) SetDefaultColumns(tool, c, shown);
    }
}

void WidthKey(TMyMemIniFile& ini, tool_type tool, std::u16string_view key, int32_t default_value,
              bool reading) {
    // Word16Key keeps the width within 0 to 65535.
    const uint16_t width = Word16Key(ini, GetBaseHeadingsWidth(tool), ToolSection(tool), key, default_value, reading);
    if (reading) SetBaseHeadingsWidth(tool, width);
}

// Shared by the Kwicker, keywords and wordlist sections, each in its own tool section.
void ZipKey(TMyMemIniFile& ini, tool_type tool, bool reading) {
    bool b = GetZipAllResults(tool);
    IniBoolValue(ini, b, ToolSection(tool), u"zip all results", false, reading);
    if (reading) SetZipAllResults(tool, b);
}

// Clamps before narrowing, so a stored 40000 becomes 32767 rather than wrapping.
int16_t Int16Of(int32_t n) { return static_cast<int16_t>(Clamped(n, INT16_MIN, INT16_MAX)); }

// Besides the tool's own fields, this section sets the wordlist settings, the text settings, the
// index cluster settings and the stop-list flags.
void WordlistSection(TMyMemIniFile& ini, bool reading) {
    const tool_type tool = tt_wordlist;
    const std::u16string S = ToolSection(tool);
    ListFileKeys(ini, tool, reading);
    textsett_rec32 ts;
    GetTextSettings(ts);
    bool b = ts.numbers_included;
    IniBoolValue(ini, b, S, u"numbers included in word lists", true, reading);
    if (reading) SetTextSettingsNumbersIncluded(b);
    ToolExtensionKey(ini, tool, u".lst", reading);

    // A working copy. Its fields are written or filled here and stored by SetWordlistSettings once
    // the range checks are done.
    wordlist_settings_rec wl;
    GetWordlistSettings(wl);
    b = wl.omit_untagged;
    IniBoolValue(ini, b, S, u"no untagged words in word lists", false, reading);
    // Assigning b back also when writing changes nothing, because b then still holds the field's
    // value.
    wl.omit_untagged = b;
    wl.min_texts = Int16Key(ini, wl.min_texts, S, u"min. texts", 1, reading);
    int32_t n = ts.max_texts;
    IniIntegerValue(ini, n, S, u"max. texts", INT32_MAX, reading);
    if (reading) SetTextSettingsMaxTexts(n);
    wl.minimumWordLength = ByteKey(ini, wl.minimumWordLength, S, u"min. word length", 1, reading);
    wl.maximumWordLength = ByteKey(ini, wl.maximumWordLength, S, u"max. word length", 50, reading);
    wl.minimumWordFrequency = ByteKey(ini, wl.minimumWordFrequency, S, u"min. word frequency", 1, reading);
    // A plain 32-bit field, so it is bound directly with no range check.
    IniIntegerValue(ini, wl.maximumWordFrequency, S, u"max. word frequency", INT32_MAX, reading);
    n = GetWordListDispersionDivisions();
    // Every word keeps a count per division: below 1 takes 8, above 1000 takes 1000.
    IniIntegerInRange(ini, n, S, u"dispersion divisions", 8, 1, kMostDispersionDivisions, reading);
    if (reading) SetWordListDispersionDivisions(n);
    wl.tokenlimit = Int16Key(ini, wl.tokenlimit, S, u"type/token basis", 1000, reading);
    // Stored before the index settings and the later setters, which may read the wordlist
    // settings.
    if (reading) SetWordlistSettings(wl);

    // Heap-held, as the other large records here are.
    auto index = std::make_unique<wordlist_index_settings_rec>();
    GetWordlistIndexSettings(*index);
    TWordClusterSettingsRec& cs = index->cluster_settings;
    b = cs.save_no_phrase_frames;
    IniBoolValue(ini, b, S, u"omit phrase frames", true, reading);
    cs.save_no_phrase_frames = b;
    b = cs.include_dispersion;
    IniBoolValue(ini, b, S, u"include dispersion", false, reading);
    cs.include_dispersion = b;
    // The cluster bounds are 32-bit, but the pair key works in 16-bit, so they are clamped first.
    int16_t lo = Int16Of(cs.cluster_size_min), hi = Int16Of(cs.cluster_size_max);
    // The index sizes run 0 to kMaxTokenReads, e.g. "0-3" is taken as it stands.
    ClusterSizesKey(ini, lo, hi, S, kLeastIndexClusterSize, kMostIndexClusterSize, reading);
    if (reading) {
        cs.cluster_size_min = lo;
        cs.cluster_size_max = hi;
        SetWordlistIndexSettings(*index);
    }

    IniDefaultColumns(ini, lt_word_list, reading);
    b = GetContinuousStopListProcessing(tool);
    IniBoolValue(ini, b, S, u"continuous stoplist processing", false, reading);
    if (reading) SetContinuousStopListProcessing(tool, b);
    b = GetStopListSubtractWordLengths(tool);
    IniBoolValue(ini, b, S, u"subtract stoplist word frequencies", false, reading);
    if (reading) SetStopListSubtractWordLengths(tool, b);
    b = GetCutLowCase();
    IniBoolValue(ini, b, S, u"store capitalised words only", false, reading);
    if (reading) SetCutLowCase(b);
    ZipKey(ini, tool, reading);
    // Fetched again, so the case flag is stored onto the record as it stands after the earlier
    // setters, not onto the copy taken at the start.
    GetWordlistSettings(wl);
    b = wl.case_sensitive;
    IniBoolValue(ini, b, S, u"case sensitive wordlisting", false, reading);
    if (reading) {
        wl.case_sensitive = b;
        SetWordlistSettings(wl);
    }
    // Stored through Word16Key, so the width stays within 16 bits.
    WidthKey(ini, tool, u"width (print units) of word column", 2, reading);
    b = GetLemmaHeadWordFreqOnly();
    IniBoolValue(ini, b, S, u"show lemma headword frequency only", false, reading);
    if (reading) SetLemmaHeadWordFreqOnly(b);
    b = GetLemmaOmitHeadWordInWordlist();
    IniBoolValue(ini, b, S, u"omit headword from lemma column", false, reading);
    if (reading) SetLemmaOmitHeadWordInWordlist(b);
}

// Up to three names of the sort table, matched without regard to case; an
// unknown name sorts by file name, a missing one repeats the key before it
// (the writer leaves out repeated last keys). No names: the default sort.
// False when a name was not known.
bool ConcSortOfItems(const TStringList& items, treble_sort_type& sort) {
    // With no names, the default sort is used and reported as known; this also keeps level 0 from
    // reading sort[-1] below.
    if (items.Count() == 0) {
        SetConcSortToDefault(sort);
        return true;
    }
    bool known = true;
    // Only three levels exist; names past the third are ignored.
    for (int32_t level = 0; level < 3; ++level) {
        if (level >= items.Count()) {
            // A missing level repeats the one before, so the names [a] give [a,a,a] and [a,b] give
            // [a,b,b].
            sort[level] = sort[level - 1];
            continue;
        }
        // An unknown name falls back to sorting by file name at that level.
        sort[level] = cs_filename;
        // Both sides are lower-cased, so "NAME" matches a table entry spelled "Name".
        const std::u16string item = Lowercase(items[level]);
        bool found = false;
        for (int32_t k = 0; k < kDadezidanceSortTypeCount && !found; ++k)
            if (Lowercase(sort_str_arr[k]) == item) {
                sort[level] = static_cast<dadezidance_sort_type>(k);
                found = true;
            }
        known = known && found;
    }
    return known;
}

// The three keys' names, without the last ones that repeat the key before.
void ConcSortItems(const treble_sort_type& sort, TStringList& items) {
    // Drops repeated last levels: [a,b,b] writes "a,b", [a,a,a] writes "a", and [a,b,a] writes all
    // three. Items are appended, not cleared.
    int32_t written = 3;
    while (written > 1 && sort[written - 1] == sort[written - 2]) --written;
    for (int32_t level = 0; level < written; ++level) items.Add(sort_str_arr[sort[level]]);
}

// The display and hide options named in the list are added to the record's.
void ConcDisplayKey(TMyMemIniFile& ini, std::u16string_view section, TConcSettingsRec32& rec,
                    bool reading) {
    // The written list names each display option and each hide option that is on in the record.
    TStringList items;
    for (size_t i = 0; i < std::size(ConcDisplayOptionNames); ++i)
        if (rec.conc_display_setting.Contains(static_cast<TConc_display_possibilities>(i)))
            items.Add(std::u16string(ConcDisplayOptionNames[i]));
    for (size_t i = 0; i < std::size(HideOptionNames); ++i)
        if (rec.hideOptions.Contains(static_cast<THideOptions>(i))) items.Add(std::u16string(HideOptionNames[i]));
    IniListValue(ini, items, section, u"default dadezidance display", u"", reading);
    if (!reading) return;
    // Unknown names are ignored silently. Reading only includes options, so an option already on
    // stays on.
    for (int32_t j = 0; j < items.Count(); ++j) {
        const std::u16string item = Lowercase(items[j]);
        for (size_t i = 0; i < std::size(ConcDisplayOptionNames); ++i)
            if (item == ConcDisplayOptionNames[i])
                rec.conc_display_setting.Include(static_cast<TConc_display_possibilities>(i));
        for (size_t i = 0; i < std::size(HideOptionNames); ++i)
            if (item == HideOptionNames[i]) rec.hideOptions.Include(static_cast<THideOptions>(i));
    }
}

// A pair of horizons (left, right): a count outside its range (from
// left_low and right_low up) takes the nearest in it; the host is told of
// that and of a value not two numbers.
void HorizonsKey(TMyMemIniFile& ini, Tdouble_smallint_type& horizons, std::u16string_view section,
                 std::u16string_view key, bool reading, int16_t left_low = kLeftHorizonLow,
                 int16_t right_low = kRightHorizonLow) {
    // Ranges: left -51 to 50 and right -50 to 51 by default. Example: "-60,55" becomes -51,51 and
    // is reported.
    PairKeyInRange(ini, horizons.to_left, horizons.to_right, section, key, u',', left_low, kLeftHorizonHigh,
                   right_low, kRightHorizonHigh, reading);
}

// Goes through a bool copy, so the key reads and writes plain true/false values.
void StoredBoolKey(TMyMemIniFile& ini, TStoredBoolean& field, std::u16string_view section,
                   std::u16string_view key, bool default_value, bool reading) {
    bool b = field;
    IniBoolValue(ini, b, section, key, default_value, reading);
    field = b;
}

// The field is read up to its first NUL; StringToSearch_word_type32 fills it back when reading.
void SearchWordKey(TMyMemIniFile& ini, search_word_type32& field, std::u16string_view section,
                   std::u16string_view key, bool reading) {
    std::u16string text = MarkerText(field);
    IniStringValue(ini, text, section, key, u"", reading);
    if (reading) StringToSearch_word_type32(text, field);
}

// All Kwicker keys but a few setters work on one record, stored by SetConcSaveRec at the end.
void KwickerSection(TMyMemIniFile& ini, bool reading) {
    const tool_type tool = tt_kwicker;
    const std::u16string S = ToolSection(tool);
    auto rec = std::make_unique<TConcSettingsRec32>();
    GetConcSaveRec(*rec);
    StoredBoolKey(ini, rec->stoplist_on_sw_too, S, u"kwicker stop list file affects search-words too",
                  false, reading);
    ListFileKeys(ini, tool, reading);
    ToolExtensionKey(ini, tool, u".cnc", reading);
    SearchWordKey(ini, rec->dadezidance_word, S, u"search word", reading);
    SearchWordKey(ini, rec->exclusion_word, S, u"excluding", reading);
    SearchWordKey(ini, rec->dadezidance_context_word, S, u"context word", reading);
    // Below 1 takes INT32_MAX, the default; no value is above the top of the range.
    IniIntegerInRange(ini, rec->entries_wanted_per_sw, S, u"max. dadezidance entries wanted", INT32_MAX, 1,
                      INT32_MAX, reading);
    TStringList sort_names;
    // The names are built only when writing; when reading, IniListValue fills the list.
    if (!reading) ConcSortItems(rec->Treblesort, sort_names);
    IniListValue(ini, sort_names, S, u"dadezidance sort", u"", reading);
    // When a name is unknown, the notice quotes the sort now in use as it would be written.
    if (reading && !ConcSortOfItems(sort_names, rec->Treblesort)) {
        TStringList used;
        ConcSortItems(rec->Treblesort, used);
        NoteUnknownName(ini, S, u"dadezidance sort", JoinedItems(used), kUnknownSort);
    }
    IniDefaultColumns(ini, lt_dadezidance_list, reading);
    ConcDisplayKey(ini, S, *rec, reading);
    WidthKey(ini, tool, u"width (print units) of dadezidance column", 5, reading);
    StoredBoolKey(ini, rec->show_full_filename_path, S, u"in dadezidance window show filename with path",
                  false, reading);
    StoredBoolKey(ini, rec->SW_padded, S, u"pad search-word with a space left and right", false, reading);
    StoredBoolKey(ini, rec->blanking, S, u"dadezidance blanking", false, reading);
    rec->min_coll_len = ByteKey(ini, rec->min_coll_len, S, u"min. collocate length", 4, reading);
    rec->min_coll_freq = Word16Key(ini, rec->min_coll_freq, S, u"min. collocate frequency", 10, reading);
    HorizonsKey(ini, rec->colloc_horizons, S, u"collocate horizons", reading);
    StoredBoolKey(ini, rec->collocates_case_sensitive, S, u"collocates case sensitive", false, reading);
    // The words searched for context and exclusion words always reach the
    // search word: no count below 0.
    HorizonsKey(ini, rec->context_horizons, S, u"context horizons", reading, 0, 0);
    std::u16string text = GetConc_SW_TXT_Marker();
    IniStringValue(ini, text, S, u"save as text search-word marker", u"", reading);
    if (reading) SetConc_SW_TXT_Marker(text);
    text = GetConc_Context_W_TXT_Marker();
    IniStringValue(ini, text, S, u"save as text context-word marker", u"", reading);
    if (reading) SetConc_Context_W_TXT_Marker(text);
    int32_t n = GetConcCharactersForTextOnly();
    IniIntegerValue(ini, n, S, u"dadezidance save as text characters", 80, reading);
    if (reading) SetConcCharactersForTextOnly(n);
    // Less than 3000 reads as 3000, the key's default (1000) too; more than a
    // line can hold as the most it can, and the host is told. A value that is
    // no number is told as the 3000 it reads as.
    constexpr int32_t kLeastCharactersToSave = 3000;
    // The low end of the range is INT32_MIN, so a small in-range number is taken here and raised
    // by the next line without a notice; only a value above the maximum, or a too-large negative
    // number (which goes to 3000), is reported.
    n = IntegerKeyInRange(ini, rec->characters_to_save_on_disk, S, u"characters to save",
                          kLeastCharactersToSave, INT32_MIN, kMaxCharactersToSaveOnDisk,
                          kLeastCharactersToSave, kMaxCharactersToSaveOnDisk, reading);
    // Example: "1000" is in range and becomes 3000 here; writing also raises a stored value below
    // 3000.
    rec->characters_to_save_on_disk = static_cast<uint16_t>(std::max(n, kLeastCharactersToSave));
    StoredBoolKey(ini, rec->skip_punctuation, S, u"ignore punctuation in word clusters", false, reading);
    // Bound directly with -1 as default; no range check.
    IniIntegerValue(ini, rec->avoid_hits_within_X_words, S, u"avoid hits within X words", -1, reading);
    StoredBoolKey(ini, rec->show_colloc_0Freq, S, u"show collocate zero frequencies", false, reading);
    StoredBoolKey(ini, rec->merge_sws_for_collocs, S, u"merge search-words in collocation", false, reading);
    // Read here and set after the cluster sizes, from the local copy.
    bool fast = GetFastMinimalProcessing(tool);
    IniBoolValue(ini, fast, S, u"fast minimal processing", false, reading);
    // Dadezidance sizes run 1 to span_R51, e.g. "0-60" becomes 1 and span_R51, with a notice.
    ClusterSizesKey(ini, rec->cluster_n_min, rec->cluster_n_max, S, kLeastDadezidanceClusterSize,
                    kMostDadezidanceClusterSize, reading);
    if (reading) SetFastMinimalProcessing(fast, tool);
    ZipKey(ini, tool, reading);
    // The record is stored last, after every Kwicker key, including the ones read through
    // StoredBoolKey and ByteKey.
    if (reading) SetConcSaveRec(*rec);
}

// A negative digits value writes in IniRealValue's own format; otherwise the number is written
// with up to digits decimals.
void FloatKey(TMyMemIniFile& ini, float& field, std::u16string_view section, std::u16string_view key,
              double default_value, bool reading, int32_t digits = -1) {
    double value = field;
    if (digits < 0) IniRealValue(ini, value, section, key, default_value, reading);
    else IniRealValueWithDigits(ini, value, section, key, default_value, reading, digits);
    field = static_cast<float>(value);
}

// A real key whose field means only values above 0 up to `most`: any other
// value read takes the default, and the host is told.
void PositiveFloatKey(TMyMemIniFile& ini, float& field, std::u16string_view section, std::u16string_view key,
                      double default_value, double most, bool reading, int32_t digits) {
    // Reading goes through IniRealValue, which already replaces text that is not a number.
    FloatKey(ini, field, section, key, default_value, reading, digits);
    // Example for "max. p value" (above 0, at most 1): "0" and "2" both become 0.0000001, with a
    // notice.
    if (!reading || (field > 0 && field <= most)) return;
    field = static_cast<float>(default_value);
    NoteReplacedSetting(section, key, TextOfKey(ini, section, key), RealSettingText(default_value));
}

// kw and db belong to the caller. This section reads into them and stores them only when reading.
void KeywordsSection(TMyMemIniFile& ini, bool reading, CV_keywords_settings_type32& kw,
                     TKeyWord_Database_settings& db) {
    const tool_type tool = tt_keywords;
    const std::u16string S = ToolSection(tool);
    ListFileKeys(ini, tool, reading);

    // A fixed NUL-terminated array, filled through a string.
    auto& ref = kw.ref_corpus_wordlist_filename;
    std::u16string text = MarkerText(ref);
    IniPathValue(ini, text, S, u"reference corpus", u"", reading, true);
    if (reading) {
        // Cleared first, then at most size-1 units copied, so the array always ends in a NUL and
        // no old characters remain.
        std::fill(std::begin(ref), std::end(ref), u'\0');
        std::copy_n(text.begin(), std::min(text.size(), std::size(ref) - 1), ref);
    }
    ToolExtensionKey(ini, tool, u".kws", reading);
    // Below 1 takes the default of 500.
    IniIntegerInRange(ini, kw.max_wanted, S, u"max. keywords", 500, 1, INT32_MAX, reading);
    kw.min_freq = Int16Key(ini, kw.min_freq, S, u"min. keywords frequency", 3, reading);
    FloatKey(ini, kw.min_texts_percent, S, u"min. keywords percent of texts", 5.0, reading);
    FloatKey(ini, kw.BIC_score_threshold, S, u"min. BIC score", 2.5, reading);
    FloatKey(ini, kw.log_ratio_threshold, S, u"min. log ratio", 1.5, reading);
    // Written with 15 decimals, so a value such as 0.0000001 does not turn into a shorter or
    // exponent form.
    PositiveFloatKey(ini, kw.min_LL_P_value, S, u"max. p value", 0.0000001, 1.0, reading, 15);
    bool b = kw.plot_keyness_uses_BIC_score;
    IniBoolValue(ini, b, S, u"use BIC score for plot keyness", true, reading);
    kw.plot_keyness_uses_BIC_score = b;
    b = kw.full_lemma_processing;
    IniBoolValue(ini, b, S, u"full lemma processing", true, reading);
    kw.full_lemma_processing = b;
    IniDefaultColumns(ini, lt_keyword_list, reading);
    const std::u16string e = ExtensionKey(ini, S, u"default database extension", GetKWDBExtension(), u"",
                                          reading);
    if (!e.empty()) SetKWDBExtension(e);

    // The link limits are bound directly with no range checks.
    TLinksMaxMinRec& links = kw.links_max_min;
    IniIntegerValue(ini, links.min_linked_KW_types, S, u"min. keywords link type frequency", 2, reading);
    IniIntegerValue(ini, links.min_span, S, u"min. keywords link distance", 0, reading);
    IniIntegerValue(ini, links.max_span, S, u"max. keywords link distance", 5, reading);
    IniIntegerValue(ini, links.min_strength, S, u"min. keywords link strength", 3, reading);
    IniIntegerValue(ini, links.max_links, S, u"max. keywords compute link frequency", 2000, reading);
    IniIntegerValue(ini, links.min_cluster_freq, S, u"min. keywords cluster frequency", 2, reading);
    // The database fields sit in db and reach the program through SetKeywordsDatabaseSettings at
    // the end.
    IniIntegerValue(ini, db.clump_match_percent, S, u"min. database clump match percent", 30, reading);
    IniIntegerValue(ini, db.min_texts_for_database, S, u"min. database frequency", 5, reading);
    IniIntegerValue(ini, db.associate_min_texts, S, u"min. associates texts", 3, reading);
    b = kw.exclude_negatives;
    IniBoolValue(ini, b, S, u"exclude negative KWs", false, reading);
    kw.exclude_negatives = b;
    b = GetKwsAllIn_one_ResultsFile();
    IniBoolValue(ini, b, S, u"output all to 1 results file", false, reading);
    if (reading) SetKwsAllIn_one_ResultsFile(b);
    WidthKey(ini, tool, u"width (print units) of keyword column", 2, reading);

    // Only the first letter counts: A 0, T 4, C 5, K 6; others change nothing.
    static constexpr struct {
        char16_t letter;
        uint8_t sort;
    } kSorts[] = {{u'A', 0}, {u'T', 4}, {u'C', 5}, {u'K', 6}};
    // Writing stores the current sort's letter, or empty when the sort has no letter; empty text
    // then leaves the sort unchanged on reading.
    text.clear();
    for (const auto& k : kSorts)
        if (k.sort == GetKwSort()) text = std::u16string(1, k.letter);
    static constexpr std::u16string_view kDefaultKwSort = u"by keyness";
    IniStringValue(ini, text, S, u"keyword sort", kDefaultKwSort, reading);
    // The default names no sort: it leaves the sort as it was, unremarked.
    if (reading && !text.empty() && !SameTextAscii(Trim(text), kDefaultKwSort)) {
        // Only the first character is upper-cased and compared.
        const char16_t first = AsciiUpper(text.substr(0, 1))[0];
        const auto sort = std::find_if(std::begin(kSorts), std::end(kSorts),
                                       [first](const auto& k) { return k.letter == first; });
        if (sort != std::end(kSorts)) {
            SetKwSort(sort->sort);
        } else {
            // When the current sort has no letter, the notice says "the sort before".
            std::u16string used = u"the sort before";
            for (const auto& k : kSorts)
                if (k.sort == GetKwSort()) used = std::u16string(1, k.letter);
            NoteUnknownName(ini, S, u"keyword sort", used, kUnknownSort);
        }
    }
    ZipKey(ini, tool, reading);
    b = GetFastMinimalProcessing(tool);
    IniBoolValue(ini, b, S, u"fast minimal processing", false, reading);
    // The fast-processing flag and both records are stored together, last.
    if (reading) {
        SetFastMinimalProcessing(b, tool);
        SetKeywordsDatabaseSettings(db);
        SetKeywordsSettings(kw);
    }
}

// ---- keys over fields of packed records (never bound by reference) ----

int32_t IntKey(TMyMemIniFile& ini, int32_t value, std::u16string_view section, std::u16string_view key,
               int32_t default_value, bool reading) {
    // Takes and returns by value, so the field of a packed record is never bound to an int32_t
    // reference.
    IniIntegerValue(ini, value, section, key, default_value, reading);
    return value;
}

bool BoolKey(TMyMemIniFile& ini, bool value, std::u16string_view section, std::u16string_view key,
             bool default_value, bool reading) {
    // As IntKey, for booleans.
    IniBoolValue(ini, value, section, key, default_value, reading);
    return value;
}

float RealKey(TMyMemIniFile& ini, float value, std::u16string_view section, std::u16string_view key,
              double default_value, bool reading) {
    // Works through a double and narrows to float on return.
    double d = value;
    IniRealValue(ini, d, section, key, default_value, reading);
    return static_cast<float>(d);
}

// A zero-terminated text field: cleared, then as much of the value as fits.
template <size_t N>
void FixedTextKey(TMyMemIniFile& ini, char16_t (&field)[N], std::u16string_view section,
                  std::u16string_view key, std::u16string_view default_value, bool reading,
                  bool path = false) {
    // The default applies only to a missing key. With path set, the user-folder placeholder is
    // converted both ways.
    std::u16string text = FixedWideToString(field);
    IniPathValue(ini, text, section, key, default_value, reading, path);
    if (reading) StringToFixedWide(field, text);
}

// Always uses "." as decimal, so a threshold written into a comma list stays one item: 3.5 gives
// "3.5", where "3,5" would split into two.
std::u16string DotRealText(double value) {
    TFormatSettings dot = UserDefaultFormatSettings;
    dot.DecimalSeparator = u'.';
    dot.ThousandSeparator = u'\0';
    return FloatToStr(value, dot);
}

// The dot must follow the last delimiter: "a.b/c" has none and "c.tokens" has one, as does
// ".hidden".
bool HasExtension(std::u16string_view name) {
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
}

// ---- character grams, concgrams, indexing ----

void VadoDevuSection(TMyMemIniFile& ini, bool reading) {
    // Every field of this record goes through the by-value keys, and the record is stored once at
    // the end.
    const std::u16string S = ToolSection(tt_Vadodevuz);
    TVadoDevuZettings rec;
    GetVadoDevuZettings(rec);
    rec.hide_low_context_vadodevuz =
        BoolKey(ini, rec.hide_low_context_vadodevuz, S, u"omit chargrams with few contexts", true, reading);
    rec.minimum_Frequency = IntKey(ini, rec.minimum_Frequency, S, u"min. freq.", 1, reading);
    rec.maximum_Frequency = IntKey(ini, rec.maximum_Frequency, S, u"max. freq.", INT32_MAX, reading);
    rec.minimum_texts = IntKey(ini, rec.minimum_texts, S, u"min. texts", 1, reading);
    rec.maximum_texts = IntKey(ini, rec.maximum_texts, S, u"max. texts", INT32_MAX, reading);
    rec.minimum_chars = IntKey(ini, rec.minimum_chars, S, u"min. characters", 3, reading);
    rec.maximum_chars = IntKey(ini, rec.maximum_chars, S, u"max. characters", 3, reading);
    rec.minimum_context_occurrences =
        IntKey(ini, rec.minimum_context_occurrences, S, u"min. context occurrences", 3, reading);
    rec.maximum_context_words = IntKey(ini, rec.maximum_context_words, S, u"max. context words", 20, reading);
    static constexpr std::u16string_view kPositions[] = {u"word-initial", u"word-medial", u"word-final"};
    for (size_t i = 0; i < std::size(kPositions); ++i) {
        // word-initial is bit 1, word-medial bit 2 and word-final bit 4; a stored 5 writes the
        // first and last as true.
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        // Each read sets or clears only its own bit; other bits of word_positions are left as they
        // were.
        if (BoolKey(ini, (rec.word_positions & bit) != 0, S, kPositions[i], true, reading))
            rec.word_positions = static_cast<uint8_t>(rec.word_positions | bit);
        else
            rec.word_positions = static_cast<uint8_t>(rec.word_positions & ~bit);
    }
    rec.use_punctuation = BoolKey(ini, rec.use_punctuation, S, u"include punctuation", false, reading);
    rec.use_digits = BoolKey(ini, rec.use_digits, S, u"include digits", false, reading);
    rec.merge_word_positions =
        BoolKey(ini, rec.merge_word_positions, S, u"ignore word-positions", false, reading);
    // Stored only when reading, after every key.
    if (reading) SetVadoDevuZettings(rec);
}

}  // namespace

// The items come as name,threshold pairs, e.g. "<name>,3.0". An odd last item is ignored.
void ConcgramThresholdsOfItems(const TStringList& items, TConcgramMutualChecks& checks) {
    for (int32_t i = 0; i + 1 < items.Count(); i += 2) {
        for (int m = 0; m < kMutualInfoStatsCount; ++m) {
            // Matched exactly against each choice's name; a name matching none is skipped.
            if (items[i] != MutualInfoChoices(static_cast<TMutualInfoStats>(m))) continue;
            const std::u16string threshold = items[i + 1];
            double value = 0;
            // A threshold that is empty or not a number leaves that check as it was. Reading never
            // turns a check off, so checks not named keep their state.
            if (!threshold.empty() && RealOfText(threshold, value)) {
                checks.proc_settings[m].do_it = true;
                checks.proc_settings[m].threshold = static_cast<float>(value);
            }
            break;
        }
    }
}

namespace {

// Two records are handled here: the display settings and the mutual checks, each stored when
// reading.
void ConcgramSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"CVCONCGRAM";
    TConcgramSettings rec;
    GetConcgramSettings(rec);
    rec.displayAsTree = BoolKey(ini, rec.displayAsTree, S, u"show concgrams as tree", true, reading);
    rec.sort_by_frequency =
        BoolKey(ini, rec.sort_by_frequency, S, u"always show concgrams by frequency", true, reading);
    // A NUL separator writes as empty text, so reading it back keeps the current separator.
    std::u16string text = rec.separator ? std::u16string(1, rec.separator) : std::u16string();
    // A missing key gives a tab.
    IniStringValue(ini, text, S, u"separator for copying to clipboard", u"\t", reading);
    // A NUL is no separator: it would be written as none.
    if (reading && !text.empty() && text[0] != u'\0') rec.separator = text[0];
    if (reading) SetConcgramSettings(rec);

    TConcgramMutualChecks checks;
    GetConcgramMutualChecks(checks);
    TStringList items;
    // The list is built only when writing; the loop condition stops it at once when reading.
    for (int m = 0; m < kMutualInfoStatsCount && !reading; ++m)
        if (checks.proc_settings[m].do_it) {
            items.Add(MutualInfoChoices(static_cast<TMutualInfoStats>(m)));
            // DotRealText keeps the decimal as "." so the comma list splits back into pairs.
            items.Add(DotRealText(checks.proc_settings[m].threshold));
        }
    IniListValue(ini, items, S, u"concgram procedures and thresholds",
                 MutualInfoChoices(MI_MI) + u",3.0", reading);
    // The default list turns on the first choice with threshold 3.0 when the key is missing.
    if (reading) ConcgramThresholdsOfItems(items, checks);
    checks.test_all_words = BoolKey(ini, checks.test_all_words, S, u"process all words in concgram", false, reading);
    if (reading) SetConcgramMutualChecks(checks);
}

// Reading "index filename": see the steps of the index file name. An
// existing folder of that name is removed only when it is empty and the user
// agrees, whether or not the debug log is on.
void IndexFileKey(TMyMemIniFile& ini, std::u16string_view section, bool reading) {
    // Only the reading path takes the steps below; writing stores the current name with the
    // placeholder put back.
    static constexpr std::u16string_view key = u"index filename";
    const std::u16string default_name = user_dir_const + kDelim + u"index_file";
    if (!reading) {
        std::u16string name = GetWordListIndexFilename();
        IniPathValue(ini, name, section, key, default_name, false, true);
        return;
    }
    // Read raw rather than through IniPathValue, because the path is converted by
    // ConvertedFilenameFromUserDirFName two lines below.
    std::u16string name = Trim(ini.ReadString(section, key, default_name));
    // A blank value clears the index file name.
    if (name.empty()) {
        SetWordListIndexFilename(u"");
        return;
    }
    // A name with no extension gets ".tokens", so "index_file" becomes "index_file.tokens".
    if (!HasExtension(name)) name += u".tokens";
    name = ConvertedFilenameFromUserDirFName(WithTrailingDelimiter(GetUserReadWriteFolder()), name);
    const bool folder = DriveAndFolderExist(name);
    std::error_code ec;
    // An error while looking counts as not empty, so no removal is offered.
    const bool empty_folder = folder && std::filesystem::is_empty(ToPath(name), ec) && !ec;
    if (keeping_log) {
        AddToLogFile(u"index file is " + name);
        if (folder) AddToLogFile(u"- but it's a folder too!");
        if (empty_folder) AddToLogFile(u"- EMPTY folder");
    }
    // A folder that cannot be removed clears the index name instead of pointing it at the folder.
    if (folder) {
        // The && chain stops at the first false: a non-empty folder is never offered, and refusing
        // the prompt skips the removal.
        const bool removed =
            empty_folder &&
            OKtoDelete(0, Format(u"the empty folder %s wrongly created by an earlier version of Corvane", {name})) &&
            RemovedEmptyFolder(name);
        if (keeping_log && empty_folder) AddToLogFile(removed ? u"- REMOVED" : u"- FAILED TO REMOVE");
        if (!removed) {
            SetWordListIndexFilename(u"");
            return;
        }
    }
    // The name is also cleared when CheckedFileSetting cannot make its folder.
    SetWordListIndexFilename(CheckedFileSetting(name) ? name : std::u16string());
}

// Reads and writes indexing keys held in three places: the concordance record, the index file name
// and the index settings.
void IndexingSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"INDEXING";
    {
        auto conc = std::make_unique<TConcSettingsRec32>();
        GetConcSaveRec(*conc);
        // The file stores the opposite of ignore_conc_text_stats, so true here means the
        // statistics are not ignored.
        const bool thorough = BoolKey(ini, !conc->ignore_conc_text_stats, S,
                                      u"thorough statistics when index-based dadezidancing", true, reading);
        if (reading) SetConcSaveRecIgnoreConcTextStats(!thorough);
    }
    IndexFileKey(ini, S, reading);
    auto index = std::make_unique<wordlist_index_settings_rec>();
    GetWordlistIndexSettings(*index);
    TMutual_info_settings32& mi = index->mutual_inforec;
    // min_show_frequency is bound by two keys. When reading, the later "minimum frequency"
    // decides; writing stores the same value under both.
    index->min_show_frequency = IntKey(ini, index->min_show_frequency, S, u"index min. to show", 5, reading);
    mi.omit_left_right_matches =
        BoolKey(ini, mi.omit_left_right_matches, S, u"omit if word1 and word2 are the same", true, reading);
    mi.omit_numbers = BoolKey(ini, mi.omit_numbers, S, u"omit any containing #", true, reading);
    mi.recompute_total_tokens = BoolKey(ini, mi.recompute_total_tokens, S, u"recompute token count", false, reading);
    mi.MI_span = IntKey(ini, mi.MI_span, S, u"span", 5, reading);
    index->min_show_frequency = IntKey(ini, index->min_show_frequency, S, u"minimum frequency", 5, reading);
    // Only the mutual-info minimum is stored here, not the others in minima.
    mi.minima[MI_MI] = RealKey(ini, mi.minima[MI_MI], S, u"minimum mutual info", 3.0, reading);
    mi.MI_max_percent = RealKey(ini, mi.MI_max_percent, S, u"maximum percent", 2.0, reading);
    if (reading) SetWordlistIndexSettings(*index);
}

// ---- media files, printing, colours ----

void MediaSection(TMyMemIniFile& ini, bool reading) {
    // The media record is heap-held and stored once at the end when reading.
    static constexpr std::u16string_view S = u"MEDIA FILES";
    auto rec = std::make_unique<TMediaParseRec>();
    GetMediaMarkers(*rec);
    // grow_by and default_duration are taken with no range check.
    rec->grow_by = RealKey(ini, rec->grow_by, S, u"media files grow/shrink by", 2.0, reading);
    rec->default_duration = IntKey(ini, rec->default_duration, S, u"media default duration", 10, reading);
    FixedTextKey(ini, rec->start_of_filename, S, u"marker of start of filename", u"", reading);
    FixedTextKey(ini, rec->file_containing_lookup_table, S, u"media file containing lookup table", u"",
                 reading, true);
    // The folder goes through a string so that it can be converted and checked.
    std::u16string folder = FixedWideToString(rec->media_folder);
    IniPathValue(ini, folder, S, u"media folder", user_dir_const + kDelim + u"download", reading, true);
    if (reading) {
        // The check converts the placeholder and creates the folder if it can; the folder is
        // stored whatever the check answers.
        CheckedFolderSetting(folder, true);
        SetDownloadMediaFolder(folder);
        StringToFixedWide(rec->media_folder, folder);
    }
    static constexpr std::u16string_view kMethods[] = {u"tag", u"lookup table", u"text filename"};
    // std::min keeps the index within the three names.
    std::u16string text(kMethods[std::min<size_t>(rec->filename_location_method, 2)]);
    IniStringValue(ini, text, S, u"media filename location method", u"tag", reading);
    if (reading) {
        // Anything but the last two names reads as the tag method, and an unknown name is reported
        // as "tag".
        rec->filename_location_method = text == kMethods[1]   ? tmf_via_LookupTable
                                        : text == kMethods[2] ? tmf_MediaFilename_BasedOn_Textfilename
                                                              : tmf_MediaFilename_in_Tag;
        if (std::find(std::begin(kMethods), std::end(kMethods), text) == std::end(kMethods))
            NoteUnknownName(ini, S, u"media filename location method", kMethods[0]);
    }
    FixedTextKey(ini, rec->duration_marker, S, u"marker of duration", u"+", reading);
    FixedTextKey(ini, rec->start_marker, S, u"marker of where to start playing", u"+", reading);
    TStringList items;
    // Empty slots are left out of the written list.
    for (int i = 0; i < kMediaExtensionSlots && !reading; ++i) {
        const std::u16string e = FixedWideToString(rec->filename_extensions[i]);
        if (!e.empty()) items.Add(e);
    }
    IniListValue(ini, items, S, u"media filename extensions", u".mp3,.wav,.mp4", reading);
    // Trimmed after cutting to the field as well: a blank the cut leaves at the
    // end would not read back.
    constexpr size_t kExtensionUnits = sizeof(TMediaParseRec::filename_extensions[0]) / sizeof(char16_t) - 1;
    // Items past the slot count are ignored, and slots past the item count keep their old
    // extensions.
    for (int i = 0; i < kMediaExtensionSlots && i < items.Count() && reading; ++i) {
        std::u16string e = items[i];
        // A leading "*" is dropped, so "*.mp3" is stored as ".mp3".
        if (!e.empty() && e[0] == u'*') e.erase(0, 1);
        StringToFixedWide(rec->filename_extensions[i], Trim(Trim(e).substr(0, kExtensionUnits)));
    }
    if (reading) SetMediaMarkers(*rec);
}

// Printer keys read into a heap copy of the printer record, which is stored at the end.
void PrintingSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"PRINTING";
    auto rec = std::make_unique<TCVPrinter_rec>();
    GetPrinterInfo(*rec);
    // Stored inverted: the key says colour, the field says monochrome.
    rec->monochrome = !BoolKey(ini, !rec->monochrome, S, u"in colour", true, reading);
    const bool confirm = BoolKey(ini, GetPrintConfirmation(), S, u"confirm printing", true, reading);
    if (reading) SetPrintConfirmation(confirm);
    std::u16string text = rec->orientation == landscape ? u"L" : u"P";
    IniStringValue(ini, text, S, u"print orientation", u"P", reading);
    // Only a first letter of L or l sets landscape. P, p or empty leaves the orientation as it is;
    // any other letter keeps it and is reported.
    if (reading && !text.empty() && (text[0] == u'L' || text[0] == u'l')) rec->orientation = landscape;
    else if (reading && !text.empty() && text[0] != u'P' && text[0] != u'p')
        NoteUnknownName(ini, S, u"print orientation", rec->orientation == landscape ? u"L" : u"P");
    text = rec->units == pmu_inches ? u"I" : rec->units == pmu_print_dots ? u"P" : u"C";
    IniStringValue(ini, text, S, u"print units", u"C", reading);
    if (reading && !text.empty()) {
        // Lower-case ASCII is shifted to upper, so "inches" reads as I.
        const char16_t c = text[0] >= u'a' && text[0] <= u'z' ? static_cast<char16_t>(text[0] - 32) : text[0];
        // Unknown letters fall back to centimetres, reported as "C".
        rec->units = c == u'I' ? pmu_inches : c == u'P' ? pmu_print_dots : pmu_centimetres;
        if (c != u'I' && c != u'P' && c != u'C') NoteUnknownName(ini, S, u"print units", u"C");
    }
    // Taken after the units are read, so default margins suit the units just chosen.
    const double margin = DefaultMarginForUnits(rec->units);
    rec->LeftMargin = RealKey(ini, rec->LeftMargin, S, u"print left margin", margin, reading);
    rec->RightMargin = RealKey(ini, rec->RightMargin, S, u"print right margin", margin, reading);
    rec->TopMargin = RealKey(ini, rec->TopMargin, S, u"print top margin", margin, reading);
    rec->BottomMargin = RealKey(ini, rec->BottomMargin, S, u"print bottom margin", margin, reading);
    text = FixedWideToString(rec->Header);
    // The default is the current header, so a missing key leaves the header unchanged.
    IniStringValue(ini, text, S, u"print header", FixedWideToString(rec->Header), reading);
    if (reading) SetHeader(text, *rec);
    text = FixedWideToString(rec->Footer);
    IniStringValue(ini, text, S, u"print footer", FixedWideToString(rec->Footer), reading);
    if (reading) SetFooter(text, *rec);
    if (reading) SetPrinterInfo(*rec);
}

}  // namespace

// An exact, case-sensitive match. An unknown name gives tmsStyle7.
TTMSStyle OfficeStyleOfName(std::u16string_view name) {
    for (size_t i = 0; i < std::size(OfficeStyleNames); ++i)
        if (OfficeStyleNames[i] == name) return static_cast<TTMSStyle>(i);
    return tmsStyle7;
}

// Case-sensitive substring search: "[]+bold+italics" sets bold and italics, and "Bold" sets
// nothing.
Ttypeface_Set TypefaceOfText(std::u16string_view text) {
    Ttypeface_Set set;
    if (text.find(u"bold") != std::u16string_view::npos) set.Include(tf_bold);
    if (text.find(u"italics") != std::u16string_view::npos) set.Include(tf_italics);
    if (text.find(u"underline") != std::u16string_view::npos) set.Include(tf_underline);
    if (text.find(u"strikeout") != std::u16string_view::npos) set.Include(tf_strikeout);
    return set;
}

// Always starts with "[]", so a plain typeface still writes a non-empty item: "[]" or
// "[]+bold+underline".
std::u16string TypefaceText(Ttypeface_Set typeface) {
    std::u16string text = u"[]";
    if (typeface.Contains(tf_bold)) text += u"+bold";
    if (typeface.Contains(tf_italics)) text += u"+italics";
    if (typeface.Contains(tf_strikeout)) text += u"+strikeout";
    if (typeface.Contains(tf_underline)) text += u"+underline";
    return text;
}

namespace {

// One key per word-handling element, named by WordHandlingElementNames.
void WordHandlingKey(TMyMemIniFile& ini, TTMSStyle style, TWordHandlingColours element,
                     std::u16string_view section, bool reading) {
    const std::u16string_view key = WordHandlingElementNames[element];
    if (!reading) {
        TMyCanvasColourRecAndTypeface rec, standard;
        GetWordHandlingColourRecAndTypeface(style, element, rec);
        GetWordHandlingColourRecAndTypefaceDEFAULT(style, element, standard);
        // Byte-for-byte equal to the style's default means the key is not written. A missing key
        // on reading then keeps the default set by ResetToDefaultColours.
        if (std::memcmp(&rec, &standard, sizeof rec) == 0) return;
        // The written text is the default typeface, then the highlight typeface, then each
        // colour's name, all joined by commas.
        std::u16string text = TypefaceText(rec.default_typeface) + u"," + TypefaceText(rec.highlight_typeface);
        for (TColor colour : rec.colourset.colours)
            text += u"," + ColourNameForIni(colour);
        ini.WriteString(section, key, text);
        return;
    }
    const std::u16string text = ini.ReadString(section, key, u"");
    // An empty or missing key changes nothing.
    if (text.empty()) return;
    const std::unique_ptr<TStringList> items = CommaSeparatedStrings(text);
    // At most six items: items 0 and 1 are the two typefaces and items 2 to 5 set colours 0 to 3.
    // Later items are ignored.
    for (int32_t i = 0; i < items->Count() && i < 6; ++i) {
        if (i < 2) SetWordHandlingTypeface(style, element, static_cast<uint8_t>(i), TypefaceOfText((*items)[i]));
        else
            SetWordHandlingColour(style, element, static_cast<uint8_t>(i - 2),
                                  ColourOfAMyColourArrayName((*items)[i], MyColourArray));
    }
}

// The style is read first, and ResetToDefaultColours puts back that style's colours before the
// colour keys below override them.
void ColoursSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"COLOURS";
    const TTMSStyle current = GetTMSOfficeStyle();
    // std::min keeps the index within the style names.
    std::u16string text(OfficeStyleNames[std::min<int32_t>(current, TMSStyleCount - 1)]);
    IniStringValue(ini, text, S, u"general colour style", u"Silver and Yellow", reading);
    if (reading) {
        // The general style is set before the reset, so the reset uses the style just read.
        SetTMSOfficeStyle(OfficeStyleOfName(text));
        ResetToDefaultColours(GetTMSOfficeStyle());
        if (std::find(std::begin(OfficeStyleNames), std::end(OfficeStyleNames), text) == std::end(OfficeStyleNames))
            NoteUnknownName(ini, S, u"general colour style", OfficeStyleNames[GetTMSOfficeStyle()]);
    }
    TRulerPlotWordCloudColoursRec ruler;
    GetRulerPlotWordCloudFeatures(ruler);
    // Ruler divisions below 2 become 2, with a notice.
    ruler.plot_divisions = IntegerKeyOfField(ini, ruler.plot_divisions, S, u"ruler divisions", 8, 2, INT32_MAX, reading);
    for (size_t i = 0; i < std::size(PlotColourNames); ++i) {
        // A colour whose name is empty has no key and keeps its value.
        if (PlotColourNames[i].empty()) continue;
        TColor colour = ruler.colours[i];
        // The current colour is the default, so a missing key keeps it.
        IniColourValue(ini, colour, S, PlotColourNames[i], colour, reading);
        ruler.colours[i] = colour;
    }
    TPercentColourRanges ranges;
    GetPercentColourRanges(ranges);
    for (size_t i = 0; i < std::size(PercentColourRangeNames); ++i) {
        TColor colour = ranges.colours[i];
        IniColourValue(ini, colour, S, PercentColourRangeNames[i], colour, reading);
        // A colour that is 0 stays 0, whatever the key holds.
        if (ranges.colours[i] != 0) ranges.colours[i] = colour;
    }
    if (reading) SetPercentColourRanges(ranges);

    TWordCloudSettings cloud;
    GetWordCloudSettings(cloud);
    // The shape names are loaded resource strings, so the stored text must match them as loaded.
    const std::u16string shapes[] = {LoadResString(GeneralRuntime2Const::CVRectangle),
                                     LoadResString(GeneralRuntime2Const::CVRoundedRectangle),
                                     LoadResString(GeneralRuntime2Const::CVCircle)};
    // A shape past the circle writes empty text.
    text = cloud.background_shape <= Wc_circle ? shapes[cloud.background_shape] : std::u16string();
    IniStringValue(ini, text, S, u"word cloud background shape", u"", reading);
    if (reading) {
        const auto shape = std::find(std::begin(shapes), std::end(shapes), text);
        // The shape's index in the list is its value.
        if (shape != std::end(shapes))
            cloud.background_shape = static_cast<TWordCloudShape>(shape - std::begin(shapes));
        else
            NoteUnknownName(ini, S, u"word cloud background shape",
                            cloud.background_shape <= Wc_circle ? shapes[cloud.background_shape] : u"");
    }
    cloud.freq_related_colours =
        BoolKey(ini, cloud.freq_related_colours, S, u"word clouds frequency coloured", true, reading);
    cloud.wc_round_rect_no_pen = BoolKey(ini, cloud.wc_round_rect_no_pen, S, u"background filled", true, reading);
    if (reading) {
        SetWordCloudSettings(cloud);
        // The ruler colours and divisions are stored with the word cloud settings, only when
        // reading.
        SetRulerPlotWordCloudFeatures(ruler);
    }
    const TTMSStyle style = GetTMSOfficeStyle();
    // Uses the style as set above, which is the one read from the file when reading.
    for (int e = wh_tags; e <= wh_wont_fit; ++e)
        WordHandlingKey(ini, style, static_cast<TWordHandlingColours>(e), S, reading);
}

// ---- advanced ----

void RightClickKey(TMyMemIniFile& ini, std::u16string_view section, bool reading) {
    // Writes the captions of the menu tags in use. When reading, the list is applied only when it
    // holds something and the menu holder exists.
    TStringList items;
    for (int32_t tag = 0; tag < kMenuTagCount && !reading; ++tag)
        if (GetPopupMenuTagInUse(tag)) {
            const std::u16string caption = PopupCaptionOfMenuTag(ToolMenusHolder, tag);
            if (!caption.empty()) items.Add(caption);
        }
    IniListValue(ini, items, section, u"right-click actions", u"", reading);
    if (reading && items.Count() > 0 && ToolMenusHolder) ApplyRightClickActions(ToolMenusHolder, &items);
}

// Each item is written as "<caption>(<tag>):<shortcut>", e.g. "Copy(12):Ctrl+C", and only for tags
// that have a shortcut and a caption.
void MenuShortcutsKey(TMyMemIniFile& ini, std::u16string_view section, bool reading) {
    TStringList items;
    for (int32_t tag = 0; tag < kMenuTagCount && !reading; ++tag) {
        const TMenuShortCut shortcut = GetMenuShortcut(tag);
        const std::u16string caption = shortcut ? CaptionOfMenuTag(ToolMenusHolder, tag) : std::u16string();
        if (!caption.empty())
            items.Add(caption + u"(" + IntToStr(tag) + u"):" + ShortCutToText(shortcut));
    }
    IniListValue(ini, items, section, u"menu shortcuts", u"", reading);
    if (!reading || items.Count() == 0 || !ToolMenusHolder) return;
    // All shortcuts are reset to their defaults first, so a shortcut missing from the list
    // reverts.
    SetMenuCurrentShortcutsToDefaultValues();
    for (int32_t i = 0; i < items.Count(); ++i) {
        // Split at the first ":"; the part before gives the caption and tag through
        // CaptionAndTagOfText.
        const TTwoStringHalves halves = StringHalvesSplitAtMark(u":", items[i]);
        std::u16string caption;
        const int32_t tag = CaptionAndTagOfText(halves.before, caption);
        TrySetMenuShortcut(ToolMenusHolder, tag, caption, TextToShortCut(halves.after));
    }
}

// Section of further keys that the sections above do not cover.
void AdvancedSection(TMyMemIniFile& ini, bool reading) {
    static constexpr std::u16string_view S = u"ADVANCED";
    const int32_t kept = GetStringLoadingSafetyLimit();
    // Below 1 keeps the current limit; above the maximum takes the maximum. Both are reported.
    const int32_t limit = IntegerKeyInRange(ini, kept, S, u"string loading safety limit", 5000, 1,
                                            kStringSafetyLimitMaximum, kept, kStringSafetyLimitMaximum, reading);
    // The limit is stored only when the global setter accepts it, and then as the global value.
    if (reading && SetGlobalStringSafetyLimit(limit)) SetStringLoadingSafetyLimit(global_string_safety_limit);
    const bool unc = BoolKey(ini, GetUNCNetworkFilesChecking(), S, u"check network data files exist", false, reading);
    if (reading) SetUNCNetworkFilesChecking(unc);

    TGeneralPlotSettings plot;
    GetPlotSettings(plot);
    plot.include_context_strings_in_compute =
        BoolKey(ini, plot.include_context_strings_in_compute, S, u"include plot contexts", true, reading);
    plot.uniform_plot = BoolKey(ini, plot.uniform_plot, S, u"uniform plot", false, reading);
    plot.hover_show_context_strings =
        BoolKey(ini, plot.hover_show_context_strings, S, u"plot context hover", true, reading);
    plot.max_source_entries = IntKey(ini, plot.max_source_entries, S, u"max plot contexts", 5000, reading);
    plot.context_len = IntKey(ini, plot.context_len, S, u"plot context length", 100, reading);
    if (reading) SetPlotSettings(plot);

    bool b = BoolKey(ini, GetAskWhetherToSaveRunConcData(), S, u"prompt to save dadezidances computed for Tools",
                     true, reading);
    if (reading) SetAskWhetherToSaveRunConcData(b);
    b = BoolKey(ini, GetPostProcessSaveFilenames(), S, u"save text file data after dadezidancing", false, reading);
    if (reading) SetPostProcessSaveFilenames(b);
    b = BoolKey(ini, GetAskWhetherToSaveModifiedData(), S, u"prompt to save", true, reading);
    if (reading) SetAskWhetherToSaveModifiedData(b);
    b = BoolKey(ini, GetTimeLinePlotBaseRounding(), S, u"timeline date rounding", true, reading);
    if (reading) SetTimeLinePlotBaseRounding(b);
    const int32_t base = IntegerKeyOrKept(ini, GetTimeLinePlotBase(), S, u"timeline date delicacy", 0, 0, tlpb_spare, reading);
    if (reading) SetTimeLinePlotBase(static_cast<TTimeLinePlotbase>(base));

    auto proxy = std::make_unique<TProxySettings>();
    GetProxySettings(*proxy);
    FixedTextKey(ini, proxy->server, S, u"proxy server", u"", reading);
    // The port is a fixed text field: a non-number reads as 0, which is also what gets stored.
    const int32_t port = IntKey(ini, StrToIntDef(FixedWideToString(proxy->port), 0), S, u"proxy port", 0, reading);
    if (reading) {
        StringToFixedWide(proxy->port, IntToStr(port));
        SetProxySettings(*proxy);
    }

    const uint8_t options = GetConvertTextFileOptions();
    uint8_t read_options = 0;
    // One boolean key per option bit, named in order. The result is built up from 0, so bits
    // without a name end up cleared when reading.
    for (size_t i = 0; i < std::size(ConvertTextFileOptionNames); ++i)
        if (BoolKey(ini, (options >> i) & 1u, S, ConvertTextFileOptionNames[i], false, reading))
            read_options = static_cast<uint8_t>(read_options | (1u << i));
    if (reading) SetConvertTextFileOptions(read_options);

    std::u16string library = GetUserDLLFileName();
    IniPathValue(ini, library, S, u"User .dll filename", u"", reading, true);
    // Trimmed both for writing and for the check.
    library = Trim(library);
    // Only a loadable file is taken; a refused non-empty name is logged.
    if (reading && IsLoadableLibraryFile(library)) SetUserDLLFileName(library);
    else if (reading && !library.empty() && keeping_log)
        AddToLogFile(u"user library " + library + u" refused: not an absolute path to an existing file");
    static constexpr struct {
        std::u16string_view key;
        tool_type tool;
    } kFilters[] = {{u"use it to lemmatise in Kwicker", tt_kwicker},
                    {u"use it to lemmatise in KeyWords", tt_keywords},
                    {u"use it to lemmatise in WordList", tt_wordlist}};
    // Each filter key is stored for its own tool.
    for (const auto& f : kFilters) {
        b = BoolKey(ini, GetUseUserFilter(f.tool), S, f.key, false, reading);
        if (reading) SetUseUserFilter(b, f.tool);
    }
    // The right-click actions and shortcuts are applied here, before the menu customisation at the
    // end.
    RightClickKey(ini, S, reading);
    MenuShortcutsKey(ini, S, reading);
    b = BoolKey(ini, GetDeadKeyListCustomised(), S, u"save deadkey list", false, reading);
    if (reading) SetDeadKeyListCustomised(b);
    const int32_t keyboard = IntKey(ini, GetKeyboardChoice(), S, u"force keyboard language", 0, reading);
    if (reading) SetKeyboardChoice(keyboard);
    {
        auto ts = std::make_unique<textsett_rec32>();
        GetTextSettings(*ts);
        b = BoolKey(ini, ts->RequirePrecomposedCharacters, S, u"force precomposed characters", false, reading);
        if (reading) SetTextSettingsRequirePrecomposedCharacters(b);
    }
    alignas(int32_t) TCollocateScriptSettings script;  // its fields are reached by member pointers
    GetCollocateScriptSettings(script);
    static constexpr struct {
        std::u16string_view key;
        int32_t TCollocateScriptSettings::*field;
        int32_t default_value;
    } kScript[] = {
        {u"collocate script max. word length", &TCollocateScriptSettings::max_wordlength, 100},
        {u"collocate script min. word length", &TCollocateScriptSettings::min_wordlength, 1},
        {u"collocate script max. word frequency", &TCollocateScriptSettings::max_wordfreq, INT32_MAX},
        {u"collocate script min. word frequency", &TCollocateScriptSettings::min_wordfreq, 10},
        {u"collocate script max. files", &TCollocateScriptSettings::max_N_files, INT32_MAX},
        {u"collocate script min. files", &TCollocateScriptSettings::min_N_Files, 1},
        {u"collocate script collocate-list max. total", &TCollocateScriptSettings::max_collocate_list_total,
         INT32_MAX},
        {u"collocate script collocate-list min. total", &TCollocateScriptSettings::min_collocate_list_total, 10},
        {u"collocate script max. collocate total column", &TCollocateScriptSettings::max_collocate_total_column,
         INT32_MAX},
        {u"collocate script min. collocate total column", &TCollocateScriptSettings::min_collocate_total_column,
         1},
    };
    // Each entry names the field it binds, so every field is read and written through the same
    // call.
    for (const auto& k : kScript) script.*k.field = IntKey(ini, script.*k.field, S, k.key, k.default_value, reading);
    if (reading) SetCollocateScriptSettings(script);
    // Applied after the shortcuts and right-click actions have been read.
    if (reading && ToolMenusHolder) ApplyMenuCustomisation(ToolMenusHolder);
}

// Switches reading to the settings file in another folder.
void OpenSettingsIniFile(std::unique_ptr<TMyMemIniFile>& ini, std::u16string& ini_file_name,
                         const std::u16string& folder) {
    // The file is named after the program: for program "C:/x/prog.exe" and folder "D:/u", it is
    // "D:/u/prog.ini".
    ini_file_name = WithTrailingDelimiter(folder) + WithIniExtension(NameOf(ProgramFileName()));
    if (keeping_log) {
        AddToLogFile(u"CHANGING INI FILE");
        AddToLogFile(u"selected writeable folder is " + folder);
        AddToLogFile(u"ini_file_name is " + ini_file_name);
    }
    // Set before the empty check, so an empty folder also becomes the user folder.
    SetUserFolder(folder);
    if (folder.empty()) return;
    std::error_code ec;
    // The "interfaces" subfolder is created if missing; an error is ignored.
    std::filesystem::create_directories(ToPath(WithTrailingDelimiter(folder) + u"interfaces"), ec);
    if (DriveAndFileExist(ini_file_name)) {
        if (keeping_log) AddToLogFile(u"now reading " + ini_file_name);
        // The old object is released before the new file is opened, so the rest of the read uses
        // the new file.
        ini.reset();
        ini = std::make_unique<TMyMemIniFile>(ini_file_name);
    } else {
        if (keeping_log) AddToLogFile(u"running from " + ProgramFileName());
        // With no settings file there, the program folder's settings files are copied in; the open
        // file is not replaced, so the sections that follow still read it.
        CopyAllSettingsFiles(FolderOf(ProgramFileName()), folder);
    }
}

// Runs only when reading, first of all the sections, so a change of file or user folder takes
// effect before any other key.
void NetworkSection(std::unique_ptr<TMyMemIniFile>& ini, std::u16string& ini_file_name) {
    static constexpr std::u16string_view S = u"NETWORK";
    const bool network = Network_Copy();
    if (keeping_log) AddToLogFile(network ? u"network drive" : u"local installation");
    if (network) {
        // On a network copy the instructions folder defaults to the program folder and help is
        // always by URL.
        SetInstructionsFolder(ini->ReadString(S, u"instructions folder", FolderOf(ProgramFileName())));
        SetCVHelpAccessMode(1);
    }
    // The value has its double quotes removed, so a quoted folder also works.
    std::u16string folder = DoubleQuotesRemoved(ini->ReadString(S, u"network-read/write folder", u""));
    if (folder.empty() && network) {
        if (keeping_log) AddToLogFile(u"nothing specified as default user folder");
        // Only a network copy with no folder given falls back to the documents folder; a null hook
        // gives none.
        folder = MyDocumentsCorvFolder ? MyDocumentsCorvFolder() : std::u16string();
        if (keeping_log)
            AddToLogFile(u"My Docs corv7 folder = " + folder + u", and that folder " +
                         (DriveAndFolderExist(folder) ? u"EXISTS" : u"DOESN'T EXIST"));
    }
    // The folders are compared ignoring case and trailing delimiters, so "D:/u/" and "d:/U" count
    // as the same and no switch is made.
    if (!folder.empty() && !SameTextAscii(WithoutTrailingDelimiters(folder),
                                          WithoutTrailingDelimiters(FolderOf(ini_file_name))))
        OpenSettingsIniFile(ini, ini_file_name, folder);
}

}  // namespace

// ---- values ----

void IniBoolValue(TMyMemIniFile& ini, bool& value, std::u16string_view section,
                  std::u16string_view key, bool default_value, bool reading) {
    // A missing key reads as default_value.
    if (reading) value = ini.ReadBool(section, key, default_value);
    else ini.WriteBool(section, key, value);
}

void IniIntegerValue(TMyMemIniFile& ini, int32_t& value, std::u16string_view section,
                     std::u16string_view key, int32_t default_value, bool reading) {
    if (!reading) {
        ini.WriteInteger(section, key, value);
        return;
    }
    // A missing key takes the default with no notice, because TextOfKey below is empty.
    value = ini.ReadInteger(section, key, default_value);
    // A value given that the reader could not convert is told as replaced.
    const std::u16string text = TextOfKey(ini, section, key);
    // Leaves at once when either read converted, as in SignOfAnIntegerTooLarge. Example: "abc"
    // gives the default and "is not a number"; "99999999999" gives "is out of range".
    if (text.empty() || ini.ReadInteger(section, key, 0) != 0 || ini.ReadInteger(section, key, 1) != 1) return;
    NoteReplacedSetting(section, key, text, IntToStr(default_value), WhyNoInteger(text));
}

// A plain string: the user-folder placeholder is not converted.
void IniStringValue(TMyMemIniFile& ini, std::u16string& value, std::u16string_view section,
                    std::u16string_view key, std::u16string_view default_value, bool reading) {
    IniPathValue(ini, value, section, key, default_value, reading, false);
}

void IniPathValue(TMyMemIniFile& ini, std::u16string& value, std::u16string_view section,
                  std::u16string_view key, std::u16string_view default_value, bool reading,
                  bool convert) {
    // The user folder with a delimiter, used to put the placeholder in or take it out.
    const std::u16string user = WithTrailingDelimiter(GetUserReadWriteFolder());
    if (reading) {
        if (!convert) {
            value = ini.ReadString(section, key, default_value);
            return;
        }
        // Read with an empty default, so a missing key gives default_value as it is, without
        // conversion; callers such as CheckedFolderSetting convert it later.
        const std::u16string stored = ini.ReadString(section, key, u"");
        value = stored.empty() ? std::u16string(default_value)
                               : ConvertedUserFolderInFilename(user, stored, false);
    } else {
        // Writing puts the placeholder back (true), so the file does not depend on where the user
        // folder is.
        ini.WriteString(section, key, convert ? ConvertedUserFolderInFilename(user, value, true) : value);
    }
}

void IniRealValue(TMyMemIniFile& ini, double& value, std::u16string_view section,
                  std::u16string_view key, double default_value, bool reading) {
    if (reading) {
        const std::u16string text = TextOfKey(ini, section, key);
        // A missing key takes default_value quietly; text that is not a number takes it with a
        // notice.
        if (!text.empty() && RealOfText(text, value)) return;
        value = default_value;
        if (!text.empty()) NoteReplacedSetting(section, key, text, RealSettingText(default_value), u"is not a number");
    } else {
        // Written in the ini object's own float format.
        ini.WriteFloat(section, key, value);
    }
}

void IniRealValueWithDigits(TMyMemIniFile& ini, double& value, std::u16string_view section,
                            std::u16string_view key, double default_value, bool reading,
                            int32_t digits) {
    if (reading) {
        // Reading is the same as IniRealValue; digits matter only for writing.
        IniRealValue(ini, value, section, key, default_value, true);
        return;
    }
    // The picture gets digits "#" signs: 15 writes 0.0000001 as "0.0000001", and 0 gives "0." for
    // whole numbers.
    const std::u16string picture = u"0." + std::u16string(static_cast<size_t>(std::max(digits, 0)), u'#');
    // Uses the user's decimal separator, which RealOfText accepts as its second try.
    ini.WriteString(section, key, FormatFloat(picture, value, UserDefaultFormatSettings));
}

void IniListValue(TMyMemIniFile& ini, TStringList& items, std::u16string_view section,
                  std::u16string_view key, std::u16string_view default_value, bool reading) {
    if (reading) {
        // The list read replaces items entirely; a missing key gives the default split at commas.
        const std::unique_ptr<TStringList> read = CommaSeparatedStrings(ini.ReadString(section, key, default_value));
        items.Assign(*read);
        return;
    }
    // Joined by "," with no quoting.
    ini.WriteString(section, key, JoinedItems(items));
}

void IniColourValue(TMyMemIniFile& ini, TColor& value, std::u16string_view section,
                    std::u16string_view key, TColor default_value, bool reading) {
    if (!reading) {
        ini.WriteString(section, key, ColourNameForIni(value));
        return;
    }
    // A missing key takes default_value; a name takes its colour from the table.
    const std::u16string name = TextOfKey(ini, section, key);
    value = name.empty() ? default_value : ColourOfAMyColourArrayName(name, MyColourArray);
    // A name that maps to no colour is reported, except "none" in any case, which stands for no
    // colour on purpose.
    if (value == clNone && !name.empty() && !SameTextAscii(name, ColourNameForIni(clNone)))
        NoteReplacedSetting(section, key, name, ColourNameForIni(clNone), u"is not a colour name");
}

// Splits at the first separator. Example "3, 7" gives 3 and 7 and true; "3,x" sets first to 3,
// leaves second and answers false.
bool NumberPairOfText(std::u16string_view text, char16_t separator, int16_t& first, int16_t& second) {
    const size_t p = text.find(separator);
    if (p == std::u16string_view::npos) return false;
    const std::u16string a = Trim(text.substr(0, p));
    // At most 255 units of the second part are read.
    const std::u16string b = Trim(text.substr(p + 1, 255));
    constexpr int32_t kBad = std::numeric_limits<int32_t>::min();
    constexpr int32_t lo = std::numeric_limits<int16_t>::min();
    constexpr int32_t hi = std::numeric_limits<int16_t>::max();
    // A whole number too large for 32 bits lies beyond the end of its sign.
    const auto number = [](const std::u16string& part) {
        // kBad is what StrToIntDef gives for a part that does not convert.
        const int32_t n = StrToIntDef(part, kBad);
        if (n != kBad || WhyNoInteger(part) != kOutOfRange) return n;
        // A too-large number becomes the 16-bit end of its sign: "-99999999999" gives -32768.
        return part[0] == u'-' ? lo : hi;
    };
    const int32_t x = number(a);
    const int32_t y = number(b);
    // Passed on to TwoNumbersAndComma when either part fails.
    if (x == kBad || y == kBad) TwoNumbersAndComma(0, std::u16string(text), std::u16string(1, separator));
    // Each part that converted is set, clamped to 16 bits: "99999" gives 32767.
    if (x != kBad) first = static_cast<int16_t>(Clamped(x, lo, hi));
    if (y != kBad) second = static_cast<int16_t>(Clamped(y, lo, hi));
    return x != kBad && y != kBad;
}

// The reverse of NumberPairOfText: (-5, 5, ',') gives "-5,5".
std::u16string NumberPairText(int16_t first, int16_t second, char16_t separator) {
    return IntToStr(first) + separator + IntToStr(second);
}

// "Copy (12)" gives caption "Copy" and tag 12. With no complete pair of parentheses, the caption
// is empty and the tag 0; a tag that is not a number also gives 0.
int32_t CaptionAndTagOfText(std::u16string_view text, std::u16string& caption) {
    caption.clear();
    const size_t open = text.find(u'(');
    if (open == std::u16string_view::npos) return 0;
    const size_t close = text.find(u')', open + 1);
    if (close == std::u16string_view::npos) return 0;
    caption = Trim(text.substr(0, open));
    return StrToIntDef(Trim(text.substr(open + 1, close - open - 1)), 0);
}

// ---- checks ----

bool ForcedFolder(const std::u16string& folder) {
    // Only a path from the root: a drive letter ("C:/x") or a share
    // ("\\\\server\\x") names a folder relative to the working folder here.
    if (folder.empty() || !ToPath(folder).is_absolute()) return false;
    // create_directories succeeds, doing nothing, when the folder already exists.
    std::error_code ec;
    std::filesystem::create_directories(ToPath(folder), ec);
    // Only a folder that now exists and was created or found without an error is forced.
    return !ec && DriveAndFolderExist(folder);
}

// Reading takes the placeholder out (false); writing puts it in (true).
bool CheckedFolderSetting(std::u16string& folder, bool reading) {
    folder = ConvertedUserFolderInFilename(WithTrailingDelimiter(GetUserReadWriteFolder()), Trim(folder),
                                           !reading);
    // A blank folder always fails.
    if (folder.empty()) return false;
    if (reading) {
        // When reading, the folder must be absolute and exist or be created.
        if (ForcedFolder(folder) && DriveAndFolderExist(folder)) return true;
        if (keeping_log) AddToLogFile(u"folder " + folder + u" not found");
        return false;
    }
    // When writing, a path that keeps the placeholder passes unchecked; any other must be
    // creatable.
    if (folder.find(user_dir_const) == std::u16string::npos) return ForcedFolder(folder);
    return true;
}

// Trims and converts the name, then checks only its folder; the file itself need not exist.
bool CheckedFileSetting(std::u16string& name) {
    name = Trim(name);
    if (name.empty()) return false;
    name = ConvertedFilenameFromUserDirFName(WithTrailingDelimiter(GetUserReadWriteFolder()), name);
    // Only the file's folder is forced; a name with the placeholder passes as it is.
    if (name.find(user_dir_const) == std::u16string::npos) return ForcedFolder(FolderOf(name));
    return true;
}

// ---- the frame ----

bool ReadOrWriteIniSettings(std::u16string& ini_file_name, bool reading) {
    // Set first so that every path key converts against the settings file's own folder.
    SetUserFolder(FolderOf(ini_file_name));
    // Keyword and database copies, given to KeywordsSection and stored there when reading.
    auto keywords = std::make_unique<CV_keywords_settings_type32>();
    auto database = std::make_unique<TKeyWord_Database_settings>();
    GetKeywordsSettings(*keywords);
    GetKeywordsDatabaseSettings(*database);
    if (keeping_log) AddToLogFile(u"ini_file_name now open & being read is " + ini_file_name);
    // A missing file is reported through FailedToFindIni and the read answers false.
    if (reading && !DriveAndFileExist(ini_file_name)) {
        FailedToFindIni(0, ini_file_name);
        return false;
    }
    // Held in memory; changes reach the disk only through UpdateFile.
    auto ini = std::make_unique<TMyMemIniFile>(ini_file_name);
    if (!reading) {
        // Writing backs up the old file and clears every key, so settings no longer written
        // disappear.
        ini->SaveABackup();
        ini->Clear();
        // The version section's name is the upper-cased resource string.
        const std::u16string version = AsciiUpper(LoadResString(GeneralRuntime1Const::CVCorvaneTools));
        ini->WriteString(version, u"version", u"7");
        ini->WriteString(version, u"defaults saved", DateToStr(Date(), UserDefaultFormatSettings));
    }
    // Written out even when a section fails; the error still reaches the caller.
    try {
        // Only reading runs the network section; it may replace ini and ini_file_name before the
        // other sections.
        if (reading) NetworkSection(ini, ini_file_name);
        GeneralSection(*ini, reading);
        VadoDevuSection(*ini, reading);
        ConcgramSection(*ini, reading);
        MediaSection(*ini, reading);
        PrintingSection(*ini, reading);
        // Colours come before folders and the tools, matching the order they are written.
        ColoursSection(*ini, reading);
        FoldersSection(*ini, reading);
        TagsSection(*ini, reading);
        TextCharacteristicsSection(*ini, reading);
        KwickerSection(*ini, reading);
        KeywordsSection(*ini, reading, *keywords, *database);
        WordlistSection(*ini, reading);
        SplitterSection(*ini, reading);
        IndexingSection(*ini, reading);
        AdvancedSection(*ini, reading);
    } catch (...) {
        // Writing saves what was written so far, then rethrows.
        if (!reading) ini->UpdateFile();
        throw;
    }
    // Reading never writes the file back.
    if (!reading) ini->UpdateFile();
    return true;
}

// Fills only the heading slots, replacing any held before.
void CreateListHeadings() {
    for (list_type type : kHeadingSlots) ListHeadings[type] = NewStandardGridHeaderList(type);
}

// Releases the headings; IniDefaultColumns then skips their list types.
void FreeListHeadings() {
    for (list_type type : kHeadingSlots) ListHeadings[type].reset();
}

// The headings must exist before a read or write for the column keys to be handled.
void inifileU_initialization() { CreateListHeadings(); }

// Frees the headings and forgets the tag file names, so later reads start without them.
void inifileU_finalization() {
    if (keeping_log) AddToLogFile(u"quit iniFileU, ", false);
    FreeListHeadings();
    TagsToExcludeFilename.clear();
    TagListFilename.clear();
    TagsToTranslateFilename.clear();
}

}  // namespace cv
