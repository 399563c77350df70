// Zip archives on libzip: open an archive read-only or for update, or create
// one; list its entries; read and set the archive comment; extract entries to
// a stream, a string, a file or a folder; add entries from a stream, memory or
// a file; and the four queries the system asks of an archive (main details,
// an entry's sub-properties, its date, the sorted short names).
//
// Entry names. A name is stored as bytes. It is decoded as UTF-8 when the
// entry carries the UTF-8 flag (general-purpose bit 11) or when its bytes are
// valid UTF-8 (plain ASCII is both); otherwise with code page 437, the zip
// format's own legacy page (kZipLegacyCodePage; should the code-page service
// lack it, 1252). The archive comment carries no flag: valid UTF-8 is read as
// UTF-8, anything else as code page 437. An entry whose Unicode path field
// (0x7075) matches its stored name is listed under that field's UTF-8 name
// (libzip substitutes it). New names are stored as UTF-8, with bit 11 set
// when they are not plain ASCII. Names keep the separators they were stored
// with; FindEntry treats "\" and "/" alike.
//
// Dates. An entry's modification time is taken from its NTFS time field
// (0x000A) when present, else from its extended timestamp (0x5455, "UT"),
// else from its DOS date and time; the first two are UTC and are converted to
// local time, the DOS fields are local time already. TDateTime values are
// local time. Added entries get the DOS fields and a UT field; a DOS time has
// a two-second resolution and holds the years 1980 to 2107 only (dates
// outside are clamped there; the UT field keeps 1901 to 2038 exactly).
//
// Changes. Adds and comment changes are held by the archive object and
// written when Close is called: libzip writes a temporary file beside the
// archive and renames it over the archive, so a failed write leaves the old
// archive as it was. Destroying an open archive, or calling Discard, drops
// unwritten changes. An entry added from a file is read when the archive is
// written, so the file must stay in place until Close. Entries added since
// the archive was opened report a compressed size and CRC of 0 and cannot be
// extracted until the archive has been closed and opened again.
//
// Errors. Every operation of TZipArchive reports failure by throwing
// EZipError, whose message names the archive file (and the entry, where one is
// concerned) and gives libzip's reason; Code() is libzip's ZIP_ER_* code for
// it. A missing, damaged or non-zip file fails Open this way (a file of zero
// bytes is not a zip archive). FindEntry answers -1 for a name that is not
// there. Errors of a destination stream or file (EStreamError and its
// descendants) pass on unchanged. Nothing answers false for a failure, except
// the runtime's archive summary built on this class.
//
// Hostile archives. Sizes are 64-bit throughout (a stored size beyond the
// signed range reads as INT64_MAX). Extraction never delivers more bytes than
// the entry's declared size: an entry that holds more, or less, or fails its
// CRC, throws EZipError (a stream may have received the bytes read before
// that; a file target is left untouched). Extracting to a folder refuses
// entry names that are absolute ("/x", "\x", "C:x") or have a ".." part, so
// nothing is written outside the folder; ExtractAllToFolder checks every
// name before writing anything.
//
// An archive object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinTypes.h"

struct zip;         // libzip's archive
struct zip_source;  // and data source

namespace cv {

// A zip archive could not be opened, read, changed or written.
class EZipError : public Exception {
public:
    EZipError(std::u16string message, int code) : Exception(std::move(message)), code_(code) {}
    int Code() const noexcept { return code_; }  // libzip's ZIP_ER_* code

private:
    int code_;
};

inline constexpr UINT kZipLegacyCodePage = 437;

// DOS-style attribute bits, as GetSubProperties reports them.
inline constexpr uint32_t kZipAttrReadOnly = 0x01;
inline constexpr uint32_t kZipAttrHidden = 0x02;
inline constexpr uint32_t kZipAttrSystem = 0x04;
inline constexpr uint32_t kZipAttrDirectory = 0x10;
inline constexpr uint32_t kZipAttrArchive = 0x20;

enum TZipOpenMode : uint8_t {
    zmRead,          // an existing archive, read-only
    zmUpdate,        // an existing archive, to be read and added to
    zmCreate,        // a new empty archive; an existing file is replaced on Close
    zmOpenOrCreate,  // zmUpdate when the file exists, else zmCreate
};

// An entry's sub-properties and date.
struct TZipEntryProperties {
    int64_t size = 0;             // uncompressed bytes
    int64_t compressed_size = 0;  // bytes as stored
    uint16_t compression_method = 0;  // 0 stored, 8 deflated (zip method numbers)
    uint32_t crc = 0;
    bool encrypted = false;
    uint8_t host_system = 0;           // the writer's system: 0 DOS, 3 Unix, 10 NTFS, ...
    uint32_t external_attributes = 0;  // as stored
    // DOS-style bits (kZipAttr...): the low byte of the external attributes,
    // plus, for Unix writers, kZipAttrDirectory for a directory mode and
    // kZipAttrReadOnly for a mode without write bits; kZipAttrDirectory also
    // for a name ending in "/" or "\".
    uint32_t attributes = 0;
    bool is_directory = false;  // attributes has kZipAttrDirectory
    TDateTime date_time = 0;    // modification time, local; 0 when none is known
};

// An entry as listed.
struct TZipEntry : TZipEntryProperties {
    int64_t index = 0;       // position in the archive, from 0
    std::u16string name;     // decoded, as stored (folders included)
    std::string raw_name;    // the stored bytes
    bool utf8_name = false;  // name was decoded as UTF-8
};

// An archive's main details.
struct TZipMainDetails {
    int64_t entry_count = 0;
    int64_t total_size = 0;             // sum of the entries' sizes (saturating)
    int64_t total_compressed_size = 0;  // sum of their compressed sizes (saturating)
    std::string raw_comment;            // the archive comment as stored
    std::u16string comment;             // the same, decoded
    int64_t file_size = 0;              // bytes of the archive file; 0 before it is first written
};

class TZipArchive {
public:
    TZipArchive() = default;
    // Open(fileName, mode).
    TZipArchive(const std::u16string& fileName, TZipOpenMode mode);
    // Drops unwritten changes (see Close).
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Opens the archive; an archive already open is discarded first. A missing
    // file (zmRead, zmUpdate), a damaged one or a file that is not a zip
    // archive throws EZipError.
    void Open(const std::u16string& fileName, TZipOpenMode mode);
    // Writes the changes, if any, and closes. An archive left without entries
    // is written as an empty archive holding just its comment. On failure the
    // changes are dropped, the archive is closed, the file stays as it was and
    // EZipError is thrown. Nothing happens when no archive is open.
    void Close();
    // Closes without writing anything.
    void Discard() noexcept;

    bool Active() const noexcept { return archive_ != nullptr; }
    bool ReadOnly() const noexcept { return read_only_; }
    const std::u16string& FileName() const noexcept { return file_name_; }

    // ---- listing ----
    int64_t EntryCount();
    // index 0 .. EntryCount() - 1; others throw EZipError.
    TZipEntry Entry(int64_t index);
    std::vector<TZipEntry> Entries();
    // The first entry, in archive order, whose name equals name ignoring
    // letter case (simple case mapping) with "\" and "/" taken as the same
    // separator; -1 when there is none.
    int64_t FindEntry(std::u16string_view name);

    // ---- the comment ----
    std::string RawComment();
    std::u16string Comment();
    // Stored as UTF-8 (ASCII stays ASCII); at most 65535 bytes.
    void SetComment(std::u16string_view comment);
    // Stored as given. libzip takes only ASCII or valid UTF-8 comments; other
    // bytes throw EZipError (ZIP_ER_INVAL).
    void SetRawComment(std::string_view bytes);

    // ---- extraction (see Hostile archives above) ----
    // Writes the entry's bytes at the stream's position. A folder entry writes nothing.
    void ExtractToStream(int64_t index, TStream& dest);
    std::string ExtractToString(int64_t index);
    // Writes a temporary file beside fileName and renames it over fileName,
    // then gives the file the entry's modification time. The folder must exist.
    void ExtractToFile(int64_t index, const std::u16string& fileName);
    // Extracts the entry under its own name (folders included) below folder,
    // creating folders as needed; a folder entry just creates its folder.
    // Answers the path written.
    std::u16string ExtractToFolder(int64_t index, const std::u16string& folder);
    void ExtractAllToFolder(const std::u16string& folder);

    // ---- adding (not on a read-only archive) ----
    // 0 stores new entries uncompressed; 1 to 9 deflates them at that level
    // (libzip's default, 6, until set). Other values throw EZipError.
    void SetCompressionLevel(int level);
    int CompressionLevel() const noexcept { return level_; }
    // Each add stores the data under storedName with the given modification
    // time and answers the entry's index. "\" in storedName is stored as "/".
    // A name that is empty, absolute, ends with a separator or has a ".."
    // part throws EZipError. An entry that FindEntry finds under storedName is
    // replaced (keeping its stored name and index); otherwise a new one is added.
    //
    // count bytes from the stream's position, or all of the rest for count < 0
    // (a short stream throws EReadError).
    int64_t AddFromStream(const std::u16string& storedName, TStream& source, TDateTime dateTime,
                          int64_t count = -1);
    // Copies size bytes.
    int64_t AddFromMemory(const std::u16string& storedName, const void* data, int64_t size,
                          TDateTime dateTime);
    // A missing file, or one that is not a regular file, throws EZipError. An
    // empty storedName stores the file under its name without folders; the
    // form without a date uses the file's own modification time.
    int64_t AddFromFile(const std::u16string& fileName, const std::u16string& storedName,
                        TDateTime dateTime);
    int64_t AddFromFile(const std::u16string& fileName, const std::u16string& storedName = u"");

    // ---- the system's queries ----
    TZipMainDetails GetMainDetails();
    TZipEntryProperties GetSubProperties(int64_t index);
    TDateTime GetDateTime(int64_t index);
    // The names without their folders (the text after the last "/" or "\"),
    // sorted ordinally (by UTF-16 code unit); folder entries are left out and
    // equal names are all kept.
    std::vector<std::u16string> GetSortedShortNames();

private:
    zip* Require();
    zip* RequireWritable();
    uint64_t RequireIndex(int64_t index);
    TZipEntry ReadEntry(uint64_t index);
    std::u16string EntryLabel(uint64_t index);
    // Hands the entry's bytes to sink, stopping at its declared size.
    void CopyEntry(uint64_t index, const std::function<void(const uint8_t*, int64_t)>& sink);
    std::filesystem::path SafeTarget(uint64_t index, const std::filesystem::path& folder);
    // Takes source over (freeing it on failure).
    int64_t AddSource(const std::string& nameBytes, zip_source* source, TDateTime dateTime);
    [[noreturn]] void ThrowArchiveError(const std::u16string& what, int code, int sys_code = 0);
    [[noreturn]] void ThrowLibzipError(const std::u16string& what);
    const std::vector<std::u16string>& FoldedNames();

    zip* archive_ = nullptr;
    std::u16string file_name_;
    bool read_only_ = false;
    int level_ = 6;
    std::vector<std::u16string> folded_names_;  // FindEntry's keys, by index
    bool folded_valid_ = false;
};

// ---- helpers, public for the callers that need them ----

// Stored bytes of a name or comment as text: UTF-8 when utf8Flag is set or
// the bytes are valid UTF-8, else code page 437 (1252 without that page).
std::u16string DecodeZipText(std::string_view raw, bool utf8Flag);

// The text after the last "/" or "\" of an entry name.
std::u16string ZipShortName(std::u16string_view name);

}  // namespace cv
