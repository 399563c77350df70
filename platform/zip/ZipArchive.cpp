/*
 * Reads and writes zip archives through libzip, with names, comments and times decoded and encoded
 * the way other archivers store them. TZipArchive holds one open zip_t, a read-only flag and a
 * cache of case-folded entry names. Open, Close and Discard set and clear these, and every add
 * drops the name cache. Reads go through ReadEntry and CopyEntry. Adds build a zip_source and hand
 * it to AddSource, which replaces any entry of the same folded name and then sets compression,
 * dates and attributes. Every failure is raised as EZipError carrying libzip's error code.
 */
#include "platform/zip/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/vcl/Format.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "platform/zip/LazyZip.h"  // last: routes the libzip calls

namespace cv {

namespace fs = std::filesystem;

namespace {

constexpr zip_uint16_t kNtfsField = 0x000A;      // NTFS times: FILETIMEs, UTC
constexpr zip_uint16_t kTimestampField = 0x5455;  // extended timestamp "UT": Unix seconds, UTC
// Sizes read from the archive are clamped to this, since entries report them as int64.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// Extraction reads this many bytes per zip_fread call.
constexpr size_t kCopyChunk = 64 * 1024;

// The two bytes are combined explicitly, so alignment does not matter.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// memcpy reads the bytes without an unaligned pointer access.
uint32_t Le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t Le64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// An unsigned size above INT64_MAX becomes INT64_MAX instead of wrapping negative.
int64_t Clamped(uint64_t v) { return v > static_cast<uint64_t>(kInt64Max) ? kInt64Max : static_cast<int64_t>(v); }
// This expects b >= 0, which holds for Clamped results. A sum past INT64_MAX stays at INT64_MAX.
int64_t SaturatingAdd(int64_t a, int64_t b) { return a > kInt64Max - b ? kInt64Max : a + b; }

std::u16string Quoted(std::u16string_view s) { return u"\"" + std::u16string(s) + u"\""; }

std::u16string ReasonOf(zip_error_t* error) { return UTF8ToString(zip_error_strerror(error)); }

// libzip's message for a code is obtained by filling a temporary zip_error_t, which must be
// finalised after its text is copied.
std::u16string ReasonOfCode(int code, int sys_code = 0) {
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, code, sys_code);
    std::u16string text = ReasonOf(&error);
    zip_error_fini(&error);
    return text;
}

// The moment a time field or the DOS fields give.
struct Instant {
    // This is false when no time field and no DOS time could be read. The caller then gets 0 or
    // leaves the date alone.
    bool valid = false;
    int64_t seconds = 0;  // Unix time
    int32_t ms = 0;
};

TDateTime LocalDateTimeFromInstant(const Instant& t) {
    if (!t.valid) return 0;
    const auto seconds = static_cast<std::time_t>(t.seconds);
    // When time_t is narrower than int64, a value that does not round-trip is refused.
    if (static_cast<int64_t>(seconds) != t.seconds) return 0;
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return 0;
    const int64_t year = static_cast<int64_t>(tm.tm_year) + 1900;
    // Years outside 1..9999 cannot be encoded, so they give 0.
    if (year < 1 || year > 9999) return 0;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(tm.tm_mon + 1),
                       static_cast<uint16_t>(tm.tm_mday), date) ||
        !TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                       static_cast<uint16_t>(std::min(tm.tm_sec, 59)), static_cast<uint16_t>(t.ms), time))
        return 0;
    return date < 0 ? date - time : date + time;  // the fraction is the time on either side of 0
}

// The local date and time as its parts; false for a value outside years 1..9999.
bool LocalParts(TDateTime dt, std::tm& tm) {
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    // DecodeDate gives year 0 for a value it cannot decode, which is taken as no date.
    if (y == 0) return false;
    DecodeTime(dt, h, mi, s, ms);
    tm = std::tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A value of -1 lets mktime decide whether daylight saving applies to this local time.
    tm.tm_isdst = -1;
    return true;
}

// A DOS time and date (local), clamped to the years 1980..2107 they can hold.
void DosFields(TDateTime dt, zip_uint16_t& dos_time, zip_uint16_t& dos_date) {
    std::tm tm{};
    const bool valid = LocalParts(dt, tm);
    // An invalid date is treated like a year before 1980.
    const int year = valid ? tm.tm_year + 1900 : 1980;
    if (!valid || year < 1980) {
        dos_time = 0;
        // The DOS day and month fields start at 1, so the earliest date is day 1 and month 1 with
        // a year offset of 0.
        dos_date = (1 << 5) | 1;  // 1980-01-01
    } else if (year > 2107) {
        // Seconds are stored halved, so 29 means 58 seconds. The year field 127 is 1980 + 127 =
        // 2107.
        dos_time = static_cast<zip_uint16_t>((23 << 11) | (59 << 5) | 29);
        dos_date = static_cast<zip_uint16_t>((127 << 9) | (12 << 5) | 31);
    } else {
        // For example, 2024-03-15 14:30:45 gives time (14<<11)|(30<<5)|22 = 29654 and date
        // (44<<9)|(3<<5)|15 = 22639. Odd seconds round down.
        dos_time = static_cast<zip_uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        dos_date = static_cast<zip_uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    }
}

// The Unix time of a local date and time; false when there is none.
bool UnixTimeOf(TDateTime dt, int64_t& seconds) {
    std::tm tm{};
    if (!LocalParts(dt, tm)) return false;
    // mktime answers -1 when the local time has no Unix time.
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    seconds = static_cast<int64_t>(t);
    return true;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        // ASCII bytes stand alone.
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        // Lead bytes C0 and C1 could only start overlong two-byte forms, so they are refused.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            // After E0, a second byte below A0 would be an overlong three-byte form.
            if (b == 0xE0) lo = 0xA0;
            // After ED, a second byte above 9F would encode a surrogate.
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            // After F0, a second byte below 90 would be overlong.
            if (b == 0xF0) lo = 0x90;
            // After F4, a second byte above 8F would go past U+10FFFF. Lead bytes F5 and up are
            // refused by the else branch.
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // This counts the bytes left after the lead byte. A sequence cut off at the end of the
        // input is invalid.
        if (n - i - 1 < extra) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        // Only the first continuation byte has a narrowed range. The rest must simply be 10xxxxxx.
        for (size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A name as FindEntry compares it.
std::u16string FoldedName(std::u16string_view name) {
    std::u16string s(name);
    // Both separators compare alike, and the invariant-locale upper case makes "docs\a.txt" equal
    // "DOCS/A.TXT".
    std::replace(s.begin(), s.end(), u'\\', u'/');
    return UpperCase(s, LOCALE_INVARIANT);
}

// The parts of an entry name that lead to a file below a folder, or false when
// the name is absolute or climbs out with "..". Empty and "." parts drop out.
bool RelativeParts(std::u16string_view name, std::vector<std::u16string>& parts) {
    parts.clear();
    // A leading separator makes the name absolute.
    if (name.empty() || IsSeparator(name[0])) return false;
    if (name.size() >= 2 && name[1] == u':') return false;  // a drive
    size_t start = 0;
    // The <= lets the part after the last separator be seen even when it is empty. For example,
    // "a/./b//c" gives a, b and c.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::u16string_view part = name.substr(start, end - start);
        // A ".." anywhere fails the whole name, even when it would stay inside the folder, as in
        // "a/../b".
        if (part == u"..") return false;
        if (!part.empty() && part != u".") parts.emplace_back(part);
        start = end + 1;
    }
    return true;
}

// The bytes a new entry is stored under: UTF-8 with "/" separators.
bool StoredNameBytes(const std::u16string& storedName, std::string& bytes) {
    std::vector<std::u16string> parts;
    // The name must lead to at least one part and must not end with a separator, since that would
    // name a folder.
    if (!RelativeParts(storedName, parts) || parts.empty() || IsSeparator(storedName.back()))
        return false;
    std::u16string name = storedName;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    // A NUL would cut the C string that zip_file_add receives.
    if (name.find(u'\0') != std::u16string::npos) return false;
    bytes = UTF8Encode(name);
    // Names longer than 65535 bytes are refused.
    return bytes.size() <= 0xFFFF;
}

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

}  // namespace

// ---- helpers ----

std::u16string DecodeZipText(std::string_view raw, bool utf8Flag) {
    // An empty input gives an empty text without consulting the code pages.
    if (raw.empty()) return std::u16string();
    // Unflagged bytes that happen to be well-formed UTF-8 are read as UTF-8 too.
    if (utf8Flag || IsValidUtf8(raw)) return UTF8ToString(raw);
    // The code page is chosen once per process. kZipLegacyCodePage is used when installed,
    // otherwise 1252.
    static const UINT legacy = IsValidCodePage(kZipLegacyCodePage) ? kZipLegacyCodePage : 1252;
    return AnsiToString(raw, legacy);
}

std::u16string ZipShortName(std::u16string_view name) {
    // Either separator counts. "a/b\c.txt" gives "c.txt", and "dir/" gives "".
    const size_t slash = name.find_last_of(u"/\\");
    return std::u16string(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
}

// ---- opening and closing ----

TZipArchive::TZipArchive(const std::u16string& fileName, TZipOpenMode mode) { Open(fileName, mode); }

// Destruction never writes. Changes are kept only by an explicit Close.
TZipArchive::~TZipArchive() { Discard(); }

void TZipArchive::Open(const std::u16string& fileName, TZipOpenMode mode) {
    // An archive already open is dropped without writing before the new one is opened.
    Discard();
    // The name is stored before any check, so every error below quotes it.
    file_name_ = fileName;
    const std::u16string prefix = u"Cannot open zip archive " + Quoted(fileName) + u". ";
    int flags = 0;
    switch (mode) {
        case zmRead: flags = ZIP_RDONLY; break;
        case zmUpdate: flags = 0; break;
        case zmCreate: flags = ZIP_CREATE | ZIP_TRUNCATE; break;
        case zmOpenOrCreate: flags = ZIP_CREATE; break;
        default: throw EZipError(prefix + ReasonOfCode(ZIP_ER_INVAL), ZIP_ER_INVAL);
    }
    const fs::path path = ToPath(fileName);
    std::error_code ec;
    // A directory is refused with EISDIR as the system code, before libzip gets to try it.
    if (fs::is_directory(path, ec))
        throw EZipError(prefix + ReasonOfCode(ZIP_ER_OPEN, EISDIR), ZIP_ER_OPEN);
    // libzip takes an existing empty file for an empty archive; an archive
    // asked for by name must be one.
    if ((mode == zmRead || mode == zmUpdate) && fs::is_regular_file(path, ec) &&
        fs::file_size(path, ec) == 0 && !ec)
        throw EZipError(prefix + ReasonOfCode(ZIP_ER_NOZIP), ZIP_ER_NOZIP);

    zip_error_t error;
    zip_error_init(&error);
    // The file is used from offset 0 to its end (-1).
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (!archive) {
        // The source is freed here since no archive holds it.
        if (source) zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        std::u16string message = prefix + ReasonOf(&error);
        zip_error_fini(&error);
        throw EZipError(std::move(message), code);
    }
    zip_error_fini(&error);
    archive_ = archive;
    // Only zmRead forbids changes. The other three modes can write.
    read_only_ = mode == zmRead;
}

void TZipArchive::Close() {
    if (!archive_) return;
    // A read-only archive has nothing to write, so closing only releases it.
    if (read_only_) {
        Discard();
        return;
    }
    // An archive with no entries is written by hand instead of through zip_close.
    if (zip_get_num_entries(archive_, 0) == 0) {
        // libzip removes an archive left without entries; write the 22-byte
        // end record (and the comment) instead.
        const std::string comment = RawComment();
        // The comment was taken before this, because RawComment needs the archive still open.
        Discard();
        // The record is 4 signature bytes, 16 zero bytes and a two-byte little-endian comment
        // length, which makes 22 bytes, followed by the comment itself.
        std::string bytes("PK\x05\x06", 4);
        bytes.append(16, '\0');
        bytes.push_back(static_cast<char>(comment.size() & 0xFF));
        bytes.push_back(static_cast<char>(comment.size() >> 8));
        bytes += comment;
        try {
            // A stream error while saving is reported as a zip write error with ZIP_ER_WRITE.
            SaveThroughTemporaryFile(file_name_, [&](TStream& s) {
                s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
                return true;
            });
        } catch (const EStreamError& e) {
            throw EZipError(u"Cannot write zip archive " + Quoted(file_name_) + u". " + e.Message(),
                            ZIP_ER_WRITE);
        }
        return;
    }
    // The message is built before Discard, because the error belongs to the archive that Discard
    // frees.
    if (zip_close(archive_) != 0) {
        zip_error_t* error = zip_get_error(archive_);
        const int code = zip_error_code_zip(error);
        std::u16string message = u"Cannot write zip archive " + Quoted(file_name_) + u". " + ReasonOf(error);
        Discard();
        throw EZipError(std::move(message), code);
    }
    archive_ = nullptr;  // zip_close freed it
    // With archive_ already null this only resets the flag and the name cache.
    Discard();
}

// This is noexcept because the destructor and the error paths rely on it.
void TZipArchive::Discard() noexcept {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    read_only_ = false;
    // The cache belongs to the archive being dropped, so it must not answer for the next one.
    folded_names_.clear();
    folded_valid_ = false;
}

// ---- checks and errors ----

zip* TZipArchive::Require() {
    if (!archive_)
        throw EZipError(u"Zip archive " + Quoted(file_name_) + u": " + u"the archive is not open",
                        ZIP_ER_INVAL);
    return archive_;
}

zip* TZipArchive::RequireWritable() {
    zip* za = Require();
    // ThrowArchiveError always throws, so za is returned only for a writable archive.
    if (read_only_) ThrowArchiveError(u"cannot change it", ZIP_ER_RDONLY);
    return za;
}

uint64_t TZipArchive::RequireIndex(int64_t index) {
    const int64_t count = zip_get_num_entries(Require(), 0);
    // For example, with 3 entries, index 3 fails with "entry index 3 out of range (3 entries)".
    if (index < 0 || index >= count)
        ThrowArchiveError(u"entry index " + IntToStr(index) + u" out of range (" + IntToStr(count) +
                              u" entries)",
                          ZIP_ER_INVAL);
    return static_cast<uint64_t>(index);
}

void TZipArchive::ThrowArchiveError(const std::u16string& what, int code, int sys_code) {
    throw EZipError(u"Zip archive " + Quoted(file_name_) + u": " + what + u": " +
                        ReasonOfCode(code, sys_code),
                    code);
}

void TZipArchive::ThrowLibzipError(const std::u16string& what) {
    // This reads the archive's last libzip error. It should be called only right after a libzip
    // call on archive_ has failed.
    zip_error_t* error = zip_get_error(archive_);
    const int code = zip_error_code_zip(error);
    std::u16string message = u"Zip archive " + Quoted(file_name_) + u": " + what + u": " + ReasonOf(error);
    // The error is cleared so that a later failure does not report this one.
    zip_error_clear(archive_);
    throw EZipError(std::move(message), code);
}

std::u16string TZipArchive::EntryLabel(uint64_t index) {
    // Failure to name the entry leaves only the index in the label. The error that sets is cleared
    // below.
    const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    std::u16string label = u"entry " + IntToStr(static_cast<int64_t>(index));
    if (raw) label += u" " + Quoted(DecodeZipText(raw, false));
    zip_error_clear(archive_);
    return label;
}

// ---- listing ----

int64_t TZipArchive::EntryCount() { return zip_get_num_entries(Require(), 0); }

// Sources are tried in order: the NTFS field, then the extended timestamp field, then the DOS time
// that stat reports. The first one that gives a time wins.
static Instant ReadInstant(zip_t* za, uint64_t index, const zip_stat_t& st) {
    zip_uint16_t len = 0;
    if (const zip_uint8_t* p = zip_file_extra_field_get_by_id(za, index, kNtfsField, 0, &len, ZIP_FL_CENTRAL)) {
        // Four reserved bytes, then tagged attributes; tag 1 holds the
        // modification, access and creation FILETIMEs.
        size_t pos = 4;
        // Each attribute has a 4-byte tag and size header. Attributes are walked until one is
        // missing or runs past the field.
        while (pos + 4 <= len) {
            const uint16_t tag = Le16(p + pos);
            const uint16_t size = Le16(p + pos + 2);
            pos += 4;
            // An attribute that claims more bytes than remain ends the walk.
            if (size > len - pos) break;
            if (tag == 1 && size >= 8) {
                const uint64_t ft = Le64(p + pos);
                if (ft != 0) {
                    constexpr uint64_t kPerSecond = 10'000'000;
                    constexpr int64_t kFrom1601To1970 = 11'644'473'600;
                    // FILETIME counts 100 ns units from 1601. For example, 116444736000000000 +
                    // 12345678 gives 0 - 0 + 1 = 1 second and 2345678 / 10000 = 234 ms.
                    return Instant{true, static_cast<int64_t>(ft / kPerSecond) - kFrom1601To1970,
                                   static_cast<int32_t>(ft % kPerSecond / 10'000)};
                }
                // A zero FILETIME means no time, so the timestamp field is tried next.
                break;
            }
            pos += size;
        }
    }
    len = 0;
    if (const zip_uint8_t* p = zip_file_extra_field_get_by_id(za, index, kTimestampField, 0, &len, ZIP_FL_CENTRAL)) {
        // Bit 0 of the flags byte says a modification time follows as 4 bytes of seconds. It is
        // read as signed, so times before 1970 come out negative.
        if (len >= 5 && (p[0] & 1)) return Instant{true, static_cast<int32_t>(Le32(p + 1)), 0};
    }
    zip_error_clear(za);  // a missing field sets the archive's error
    // libzip turns the DOS fields, which are local time, into a time_t.
    if (st.valid & ZIP_STAT_MTIME) return Instant{true, static_cast<int64_t>(st.mtime), 0};
    return Instant{};
}

TZipEntry TZipArchive::ReadEntry(uint64_t index) {
    zip_t* za = archive_;
    zip_stat_t st;
    zip_stat_init(&st);
    // Raw encoding is used so that libzip's name conversion cannot fail the stat.
    if (zip_stat_index(za, index, ZIP_FL_ENC_RAW, &st) != 0) ThrowLibzipError(EntryLabel(index));

    TZipEntry e;
    e.index = static_cast<int64_t>(index);
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (raw) {
        // Strict reading converts every name that is neither ASCII nor marked
        // UTF-8, so an unchanged name is ASCII or marked.
        const char* strict = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
        // Matching pointers or equal bytes mean strict reading left the name alone, so it is ASCII
        // or marked UTF-8.
        const bool marked = strict && std::strcmp(raw, strict) == 0;
        e.raw_name = raw;
        // An unmarked name that is well-formed UTF-8 is also taken as UTF-8.
        e.utf8_name = marked || IsValidUtf8(e.raw_name);
        e.name = DecodeZipText(e.raw_name, e.utf8_name);
    }
    // Name lookups can set the archive's error. It is cleared so that it does not leak into a
    // later report.
    zip_error_clear(za);

    if (st.valid & ZIP_STAT_SIZE) e.size = Clamped(st.size);
    if (st.valid & ZIP_STAT_COMP_SIZE) e.compressed_size = Clamped(st.comp_size);
    if (st.valid & ZIP_STAT_COMP_METHOD) e.compression_method = st.comp_method;
    if (st.valid & ZIP_STAT_CRC) e.crc = st.crc;
    // An entry counts as encrypted only when its encryption method is known and is not
    // ZIP_EM_NONE.
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;

    zip_uint8_t host = 0;
    zip_uint32_t external = 0;
    // Failure to read the attributes leaves host 0 and no attribute bits, and the error is
    // cleared.
    if (zip_file_get_external_attributes(za, index, 0, &host, &external) != 0) {
        host = 0;
        external = 0;
        zip_error_clear(za);
    }
    e.host_system = host;
    e.external_attributes = external;
    // The low byte of the external attributes holds the DOS attribute bits.
    uint32_t attributes = external & 0xFF;
    const bool dos_like = host == ZIP_OPSYS_DOS || host == ZIP_OPSYS_OS_2 ||
                          host == ZIP_OPSYS_WINDOWS_NTFS || host == ZIP_OPSYS_VFAT;
    const uint32_t mode = external >> 16;
    // For other hosts the high 16 bits are a Unix mode. 040755 marks a folder, and a mode such as
    // 0100444, with no write bit, marks it read-only.
    if (!dos_like && mode != 0) {
        if ((mode & S_IFMT) == S_IFDIR) attributes |= kZipAttrDirectory;
        if ((mode & 0222) == 0) attributes |= kZipAttrReadOnly;
    }
    // A name ending in a separator is a folder whatever the attributes say.
    if (!e.name.empty() && IsSeparator(e.name.back())) attributes |= kZipAttrDirectory;
    e.attributes = attributes;
    e.is_directory = (attributes & kZipAttrDirectory) != 0;
    e.date_time = LocalDateTimeFromInstant(ReadInstant(za, index, st));
    return e;
}

TZipEntry TZipArchive::Entry(int64_t index) { return ReadEntry(RequireIndex(index)); }

std::vector<TZipEntry> TZipArchive::Entries() {
    const int64_t count = EntryCount();
    std::vector<TZipEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    // Entries are read in index order, so entries[i].index == i.
    for (int64_t i = 0; i < count; ++i) entries.push_back(ReadEntry(static_cast<uint64_t>(i)));
    return entries;
}

const std::vector<std::u16string>& TZipArchive::FoldedNames() {
    // The cache is filled on first use and rebuilt after AddSource or Discard clears
    // folded_valid_.
    if (!folded_valid_) {
        const int64_t count = EntryCount();
        folded_names_.clear();
        folded_names_.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive_, static_cast<uint64_t>(i), ZIP_FL_ENC_RAW);
            const char* strict = raw ? zip_get_name(archive_, static_cast<uint64_t>(i), ZIP_FL_ENC_STRICT) : nullptr;
            // An entry without a name gets "", so positions in the cache stay equal to entry
            // indexes.
            folded_names_.push_back(
                raw ? FoldedName(DecodeZipText(raw, strict && std::strcmp(raw, strict) == 0)) : u"");
        }
        zip_error_clear(archive_);
        folded_valid_ = true;
    }
    return folded_names_;
}

int64_t TZipArchive::FindEntry(std::u16string_view name) {
    Require();
    // The key is folded the same way as the cached names.
    const std::u16string key = FoldedName(name);
    const std::vector<std::u16string>& names = FoldedNames();
    // A linear scan returns the lowest matching index, so among entries that fold alike the first
    // one wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return static_cast<int64_t>(i);
    return -1;
}

// ---- the comment ----

std::string TZipArchive::RawComment() {
    int length = 0;
    // The comment is taken as raw bytes, and a missing or empty comment gives "".
    const char* comment = zip_get_archive_comment(Require(), &length, ZIP_FL_ENC_RAW);
    return comment && length > 0 ? std::string(comment, static_cast<size_t>(length)) : std::string();
}

std::u16string TZipArchive::Comment() { return DecodeZipText(RawComment(), false); }

// A comment is always stored as UTF-8. Comment reads it back without the UTF-8 flag, relying on
// IsValidUtf8.
void TZipArchive::SetComment(std::u16string_view comment) { SetRawComment(UTF8Encode(comment)); }

void TZipArchive::SetRawComment(std::string_view bytes) {
    zip_t* za = RequireWritable();
    // The size is checked first so that the cast to zip_uint16_t below cannot cut it.
    if (bytes.size() > 0xFFFF) ThrowArchiveError(u"the comment is longer than 65535 bytes", ZIP_ER_INVAL);
    // An empty comment passes a null pointer with length 0.
    if (zip_set_archive_comment(za, bytes.empty() ? nullptr : bytes.data(),
                                static_cast<zip_uint16_t>(bytes.size())) != 0)
        ThrowLibzipError(u"cannot set the comment");
}

// ---- extraction ----

void TZipArchive::CopyEntry(uint64_t index, const std::function<void(const uint8_t*, int64_t)>& sink) {
    zip_t* za = archive_;
    zip_stat_t st;
    zip_stat_init(&st);
    // Default flags are used here since only the size matters.
    if (zip_stat_index(za, index, 0, &st) != 0) ThrowLibzipError(EntryLabel(index));
    // Without a known size the length check below has nothing to compare against.
    if (!(st.valid & ZIP_STAT_SIZE)) ThrowArchiveError(EntryLabel(index), ZIP_ER_INCONS);
    const uint64_t declared = st.size;

    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (!file) ThrowLibzipError(u"cannot read " + EntryLabel(index));
    // The closer calls zip_fclose on every way out, including exceptions thrown by the sink.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);

    // One chunk-sized heap buffer is reused for every read.
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyChunk]);
    uint64_t total = 0;
    for (;;) {
        // Ask for one byte beyond the declared size at most, enough to see
        // that an entry holds more without reading on.
        const uint64_t want = std::min<uint64_t>(kCopyChunk, declared - total + 1);
        // For example, with a declared 100 bytes, the first read asks for 101. Getting 101 means
        // the entry is too long.
        const zip_int64_t n = zip_fread(file, buffer.get(), want);
        if (n < 0) {
            zip_error_t* error = zip_file_get_error(file);
            const int code = zip_error_code_zip(error);
            throw EZipError(u"Zip archive " + Quoted(file_name_) + u": cannot read " + EntryLabel(index) +
                                u": " + ReasonOf(error),
                            code);
        }
        // A read of 0 bytes is the end of the entry's data.
        if (n == 0) break;
        // More bytes than remain is an error before the sink sees any of them.
        if (static_cast<uint64_t>(n) > declared - total)
            ThrowArchiveError(EntryLabel(index) + u" holds more than its declared " +
                                  IntToStr(Clamped(declared)) + u" bytes",
                              ZIP_ER_INCONS);
        sink(buffer.get(), n);
        total += static_cast<uint64_t>(n);
    }
    // A short entry is reported as ZIP_ER_EOF. The sink has already received what was read.
    if (total != declared)
        ThrowArchiveError(EntryLabel(index) + u" ends before its declared " + IntToStr(Clamped(declared)) +
                              u" bytes",
                          ZIP_ER_EOF);
}

void TZipArchive::ExtractToStream(int64_t index, TStream& dest) {
    // The index is checked before CopyEntry, since CopyEntry does not check it.
    CopyEntry(RequireIndex(index), [&](const uint8_t* p, int64_t n) { dest.WriteBuffer(p, n); });
}

std::string TZipArchive::ExtractToString(int64_t index) {
    std::string out;
    CopyEntry(RequireIndex(index), [&](const uint8_t* p, int64_t n) {
        out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    });
    return out;
}

void TZipArchive::ExtractToFile(int64_t index, const std::u16string& fileName) {
    const uint64_t i = RequireIndex(index);
    // The data is written through a temporary file, so a failed read does not leave a partial
    // target under fileName.
    SaveThroughTemporaryFile(fileName, [&](TStream& s) {
        CopyEntry(i, [&](const uint8_t* p, int64_t n) { s.WriteBuffer(p, n); });
        return true;
    });
    zip_stat_t st;
    zip_stat_init(&st);
    // When the entry cannot be stat'ed again, the file keeps its current date and the error is
    // cleared.
    if (zip_stat_index(archive_, i, 0, &st) != 0) {
        zip_error_clear(archive_);
        return;
    }
    const Instant t = ReadInstant(archive_, i, st);
    if (!t.valid) return;
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;  // access time as it is
    times[1].tv_sec = static_cast<time_t>(t.seconds);
    // Only milliseconds are known, so the nanoseconds are those milliseconds scaled up.
    times[1].tv_nsec = static_cast<long>(t.ms) * 1'000'000;
    ::utimensat(AT_FDCWD, ToPath(fileName).c_str(), times, 0);  // the date is a courtesy
}

fs::path TZipArchive::SafeTarget(uint64_t index, const fs::path& folder) {
    const TZipEntry e = ReadEntry(index);
    std::vector<std::u16string> parts;
    // A name that is absolute, has a drive, contains "..", or has no real part (such as "./") is
    // refused.
    if (!RelativeParts(e.name, parts) || parts.empty())
        ThrowArchiveError(EntryLabel(index) + u" would be written outside the target folder", ZIP_ER_INVAL);
    fs::path target = folder;
    // Each part is joined on its own, so a backslash in the name acts as a separator here too.
    for (const std::u16string& part : parts) target /= ToPath(part);
    return target;
}

static void MakeFolders(const fs::path& folder) {
    std::error_code ec;
    // Folders that already exist are not an error.
    fs::create_directories(folder, ec);
    if (ec)
        throw EFCreateError(u"Cannot create folder " + Quoted(FromPath(folder)) + u". " +
                            UTF8ToString(ec.message()));
}

std::u16string TZipArchive::ExtractToFolder(int64_t index, const std::u16string& folder) {
    const uint64_t i = RequireIndex(index);
    const fs::path target = SafeTarget(i, ToPath(folder));
    // A folder entry only creates its folder. A file entry creates its parent folders and is then
    // extracted there.
    if (ReadEntry(i).is_directory) {
        MakeFolders(target);
    } else {
        MakeFolders(target.parent_path());
        ExtractToFile(static_cast<int64_t>(i), FromPath(target));
    }
    return FromPath(target);
}

void TZipArchive::ExtractAllToFolder(const std::u16string& folder) {
    const int64_t count = EntryCount();
    const fs::path base = ToPath(folder);
    // Every name is checked before anything is written, so one bad name means nothing is
    // extracted.
    for (int64_t i = 0; i < count; ++i) SafeTarget(static_cast<uint64_t>(i), base);
    for (int64_t i = 0; i < count; ++i) ExtractToFolder(i, folder);
}

// ---- adding ----

void TZipArchive::SetCompressionLevel(int level) {
    if (level < 0 || level > 9)
        throw EZipError(u"Zip archive " + Quoted(file_name_) + u": compression level " + IntToStr(level) +
                            u" is not 0 to 9",
                        ZIP_ER_INVAL);
    // Level 0 later stores entries uncompressed, and 1 to 9 deflate at that level.
    level_ = level;
}

static std::string CheckedStoredName(const std::u16string& archiveName, const std::u16string& storedName) {
    std::string bytes;
    // The name is turned into UTF-8 bytes with "/" separators, and any refusal is raised with
    // ZIP_ER_INVAL.
    if (!StoredNameBytes(storedName, bytes))
        throw EZipError(u"Zip archive " + Quoted(archiveName) + u": " + Quoted(storedName) +
                            u" is not a valid entry name: " + ReasonOfCode(ZIP_ER_INVAL),
                        ZIP_ER_INVAL);
    return bytes;
}

int64_t TZipArchive::AddSource(const std::string& nameBytes, zip_source* source, TDateTime dateTime) {
    zip_t* za = archive_;
    // A name equal to an existing one after folding replaces it, so "A\b.txt" replaces "a/b.txt".
    const int64_t existing = FindEntry(UTF8ToString(nameBytes));
    zip_int64_t index = existing;
    if (existing >= 0) {
        // The source is freed on failure because no entry took it.
        if (zip_file_replace(za, static_cast<uint64_t>(existing), source, 0) != 0) {
            zip_source_free(source);
            ThrowLibzipError(u"cannot replace " + EntryLabel(static_cast<uint64_t>(existing)));
        }
        // The old entry's own times must not outlive it.
        for (zip_uint16_t id : {kNtfsField, kTimestampField})
            zip_file_extra_field_delete_by_id(za, static_cast<uint64_t>(index), id, ZIP_EXTRA_FIELD_ALL,
                                              ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
        // Deleting a field the entry lacks sets an error, which is cleared here.
        zip_error_clear(za);
    } else {
        index = zip_file_add(za, nameBytes.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            ThrowLibzipError(u"cannot add " + Quoted(UTF8ToString(nameBytes)));
        }
    }
    // The name cache is stale after an add or replace, so FindEntry rebuilds it.
    folded_valid_ = false;
    const auto i = static_cast<uint64_t>(index);
    // The label is made after the entry exists, so it carries the stored name.
    const std::u16string label = EntryLabel(i);
    if (zip_set_file_compression(za, i, level_ == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level_)) != 0)
        ThrowLibzipError(u"cannot set the compression of " + label);
    zip_uint16_t dos_time = 0, dos_date = 0;
    // Dates outside 1980..2107 are clamped into the DOS fields.
    DosFields(dateTime, dos_time, dos_date);
    if (zip_file_set_dostime(za, i, dos_time, dos_date, 0) != 0) ThrowLibzipError(u"cannot date " + label);
    int64_t seconds = 0;
    // The timestamp field holds a signed 32-bit second count, so it is written only when the Unix
    // time fits.
    if (UnixTimeOf(dateTime, seconds) && seconds >= std::numeric_limits<int32_t>::min() &&
        seconds <= std::numeric_limits<int32_t>::max()) {
        uint8_t field[5] = {1};  // flags: modification time present
        // The bytes are copied in host order after the flags byte.
        const auto value = static_cast<uint32_t>(static_cast<int32_t>(seconds));
        std::memcpy(field + 1, &value, 4);
        if (zip_file_extra_field_set(za, i, kTimestampField, ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                                     ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0)
            ThrowLibzipError(u"cannot date " + label);
    }
    // A regular file readable by all (Unix) with the archive bit (DOS).
    if (zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (0100644u << 16) | kZipAttrArchive) != 0)
        ThrowLibzipError(u"cannot set the attributes of " + label);
    return index;
}

// A source that owns (and frees) the block; nullptr with the archive's error set.
// libzip never frees an empty buffer, so an empty entry gets none.
static zip_source_t* OwningSource(zip_t* za, std::unique_ptr<uint8_t, FreeDeleter>& block, int64_t size) {
    if (size == 0) return zip_source_buffer(za, nullptr, 0, 0);
    zip_source_t* source = zip_source_buffer(za, block.get(), static_cast<zip_uint64_t>(size), 1);
    // Ownership passes to libzip only on success. Otherwise the caller's unique_ptr still frees
    // the block.
    if (source) block.release();
    return source;
}

static std::unique_ptr<uint8_t, FreeDeleter> Block(int64_t size) {
    // A negative size, or one where size + 1 would overflow size_t, gives nullptr.
    if (size < 0 || static_cast<uint64_t>(size) >= std::numeric_limits<size_t>::max()) return nullptr;
    // One spare byte keeps a zero-size request from asking malloc for 0 bytes.
    return std::unique_ptr<uint8_t, FreeDeleter>(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 1)));
}

int64_t TZipArchive::AddFromMemory(const std::u16string& storedName, const void* data, int64_t size,
                                   TDateTime dateTime) {
    zip_t* za = RequireWritable();
    const std::string name = CheckedStoredName(file_name_, storedName);
    // A null data pointer is allowed only with size 0.
    if (size < 0 || (size > 0 && !data)) ThrowArchiveError(u"no data for " + Quoted(storedName), ZIP_ER_INVAL);
    std::unique_ptr<uint8_t, FreeDeleter> block = Block(size);
    if (!block) ThrowArchiveError(u"no room for " + Quoted(storedName), ZIP_ER_MEMORY);
    // memcpy is skipped for size 0, where data may be null.
    if (size > 0) std::memcpy(block.get(), data, static_cast<size_t>(size));
    zip_source_t* source = OwningSource(za, block, size);
    if (!source) ThrowLibzipError(u"cannot add " + Quoted(storedName));
    return AddSource(name, source, dateTime);
}

int64_t TZipArchive::AddFromStream(const std::u16string& storedName, TStream& source, TDateTime dateTime,
                                   int64_t count) {
    zip_t* za = RequireWritable();
    const std::string name = CheckedStoredName(file_name_, storedName);
    // A negative count means the rest of the stream from its position, and a position past the end
    // gives 0.
    const int64_t size = count >= 0 ? count : std::max<int64_t>(0, source.Size() - source.Position());
    std::unique_ptr<uint8_t, FreeDeleter> block = Block(size);
    if (!block) ThrowArchiveError(u"no room for " + Quoted(storedName), ZIP_ER_MEMORY);
    // The bytes are read before the source is made, so the entry holds a snapshot of the stream.
    source.ReadBuffer(block.get(), size);
    zip_source_t* data = OwningSource(za, block, size);
    if (!data) ThrowLibzipError(u"cannot add " + Quoted(storedName));
    return AddSource(name, data, dateTime);
}

int64_t TZipArchive::AddFromFile(const std::u16string& fileName, const std::u16string& storedName,
                                 TDateTime dateTime) {
    zip_t* za = RequireWritable();
    const fs::path path = ToPath(fileName);
    // An empty stored name uses the file's own name without its folders.
    const std::u16string stored = storedName.empty() ? FromPath(path.filename()) : storedName;
    const std::string name = CheckedStoredName(file_name_, stored);
    std::error_code ec;
    // status is used (not symlink_status), so a link to a regular file is accepted.
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found)
        ThrowArchiveError(u"cannot add the file " + Quoted(fileName), ZIP_ER_NOENT);
    // The system code is the status error when there was one, EISDIR for a folder, and EINVAL for
    // other kinds such as pipes.
    if (type != fs::file_type::regular)
        ThrowArchiveError(u"cannot add the file " + Quoted(fileName), ZIP_ER_OPEN,
                          ec ? ec.value() : type == fs::file_type::directory ? EISDIR : EINVAL);
    // The file is used from offset 0 to its end (-1).
    zip_source_t* source = zip_source_file(za, path.c_str(), 0, -1);
    if (!source) ThrowLibzipError(u"cannot add the file " + Quoted(fileName));
    return AddSource(name, source, dateTime);
}

int64_t TZipArchive::AddFromFile(const std::u16string& fileName, const std::u16string& storedName) {
    // Writability is checked before stat, so a read-only archive reports that first.
    RequireWritable();
    struct stat st {};
    if (::stat(ToPath(fileName).c_str(), &st) != 0)
        ThrowArchiveError(u"cannot add the file " + Quoted(fileName), ZIP_ER_OPEN, errno);
    // The file's modification time is used, with nanoseconds cut to milliseconds.
    const Instant t{true, static_cast<int64_t>(st.st_mtim.tv_sec),
                    static_cast<int32_t>(st.st_mtim.tv_nsec / 1'000'000)};
    return AddFromFile(fileName, storedName, LocalDateTimeFromInstant(t));
}

// ---- the system's queries ----

TZipMainDetails TZipArchive::GetMainDetails() {
    TZipMainDetails d;
    zip_t* za = Require();
    d.entry_count = EntryCount();
    for (int64_t i = 0; i < d.entry_count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<uint64_t>(i), 0, &st) != 0)
            ThrowLibzipError(EntryLabel(static_cast<uint64_t>(i)));
        // Sizes are summed with saturation, so huge archives report INT64_MAX rather than
        // wrapping.
        if (st.valid & ZIP_STAT_SIZE) d.total_size = SaturatingAdd(d.total_size, Clamped(st.size));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            d.total_compressed_size = SaturatingAdd(d.total_compressed_size, Clamped(st.comp_size));
    }
    d.raw_comment = RawComment();
    // The comment is decoded without the UTF-8 flag, as Comment does.
    d.comment = DecodeZipText(d.raw_comment, false);
    std::error_code ec;
    const uintmax_t size = fs::file_size(ToPath(file_name_), ec);
    // This is the size of the file on disk. A file that cannot be measured gives 0.
    d.file_size = ec ? 0 : Clamped(size);
    return d;
}

TZipEntryProperties TZipArchive::GetSubProperties(int64_t index) { return Entry(index); }

TDateTime TZipArchive::GetDateTime(int64_t index) { return Entry(index).date_time; }

std::vector<std::u16string> TZipArchive::GetSortedShortNames() {
    std::vector<std::u16string> names;
    for (const TZipEntry& e : Entries()) {
        // Folder entries and names that end in a separator are left out.
        if (e.is_directory) continue;
        std::u16string s = ZipShortName(e.name);
        if (!s.empty()) names.push_back(std::move(s));
    }
    // std::sort orders the names by UTF-16 code unit, not by locale.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace cv
