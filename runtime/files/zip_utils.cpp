/*
 * Tests and splits names that point into zip archives, and pulls an entry's text out through
 * TZipArchive. The name routines share FileExtOf for extensions and SplitPosition for the
 * separator. Every archive is opened under LocalFileName, so stored drive letters and backslashes
 * become this platform's paths. Each extraction passes ExtractedEntryWithinLimit before its bytes
 * are decoded with DecodeUndeclaredText. Temporary files go into one folder that mkdtemp makes on
 * first use and private_folder remembers; zip_utils_finalization removes that folder and clears
 * the shared state, so it belongs at shut-down.
 */
#include "runtime/files/zip_utils.h"

#include "runtime/files/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

std::u16string global_current_zip_ext_slash;
// 1 << 30 is 1073741824 bytes, compared with the size the archive declares for an entry.
int64_t max_zip_text_entry_bytes = int64_t{1} << 30;

std::string ExtractedEntryWithinLimit(TZipArchive& zip, int64_t index) {
    const TZipEntry entry = zip.Entry(index);
    // The test uses the declared size, so an entry over the limit is refused before any byte is
    // extracted; an entry of exactly the limit passes.
    if (entry.size > max_zip_text_entry_bytes)
        throw EZipError(Format(u"Cannot extract %s from zip archive \"%s\": %d bytes is too large",
                               {entry.name, zip.FileName(), entry.size}),
                        ZIP_ER_MEMORY);
    return zip.ExtractToString(index);
}

namespace {

namespace fs = std::filesystem;

bool IsDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

// The extension with its dot: from the last "." after the last delimiter
// ("/", "\" or a drive's ":"); empty when there is none.
std::u16string_view FileExtOf(std::u16string_view name) {
    // Walks backwards so the last dot wins: "a.tar.zip" gives ".zip", while "dir.zip/file" stops
    // at "/" and gives empty.
    for (size_t i = name.size(); i-- > 0;) {
        const char16_t c = name[i];
        if (c == u'.') return name.substr(i);
        if (IsDelimiter(c) || c == u':') break;
    }
    return {};
}

// A stored name as a path of this platform: a leading drive ("D:\", "D:/")
// names the root, and "\" is read as "/".
std::u16string LocalFileName(std::u16string_view name) {
    std::u16string s(name);
    // Only a letter, a colon and a delimiter count as a drive. Erasing two characters keeps the
    // delimiter, so "D:\x\a.zip" becomes "\x\a.zip" and then "/x/a.zip".
    if (s.size() >= 3 && s[1] == u':' && IsDelimiter(s[2]) &&
        ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z')))
        s.erase(0, 2);
    for (char16_t& c : s)
        if (c == u'\\') c = u'/';
    return s;
}

// Position of the separator of a composite name; npos when there is none.
size_t SplitPosition(std::u16string_view name, std::u16string_view extra) {
    const std::u16string lower = Lowercase(name);
    const size_t a = lower.find(u".zip\\");
    const size_t b = lower.find(u".zip/");
    // npos is the largest size_t, so min picks whichever separator occurs first and stays npos
    // only when neither occurs.
    const size_t first = std::min(a, b);
    // Adding 4 lands on the delimiter after ".zip": in "/c/t.zip\a.txt" the dot is at 4 and the
    // answer is 8, so the archive is "/c/t.zip" and the entry is "a.txt".
    if (first != std::u16string::npos) return first + 4;
    if (!extra.empty()) {
        // Here extra is searched in the name as given, not lower-cased. The answer is extra's last
        // character: for ".cvz\" in "a.cvz\b" it is 1 + 5 - 1 = 5.
        const size_t at = name.find(extra);
        if (at != std::u16string_view::npos) return at + extra.size() - 1;
    }
    return std::u16string::npos;
}

// The text of entry `index` of an open archive, within the size limit.
std::u16string EntryText(TZipArchive& zip, int64_t index) {
    // The limit check raises before decoding, so an oversize entry never reaches
    // DecodeUndeclaredText.
    const std::string bytes = ExtractedEntryWithinLimit(zip, index);
    std::u16string text;
    DecodeUndeclaredText(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int64_t>(bytes.size()), 0, text);
    return text;
}

// ---- the private temporary folder ----

std::u16string private_folder;  // with a trailing "/"; empty until first needed
uint64_t temp_file_counter = 0;

const std::u16string& PrivateTempFolder() {
    std::error_code ec;
    // The remembered folder is reused only while it still exists; when it has been removed, a new
    // one is made.
    if (!private_folder.empty() && fs::is_directory(ToPath(private_folder), ec)) return private_folder;
    std::u16string base = my_temp_path;
    // my_temp_path comes first, then the platform's temporary folder, and "/tmp" when that lookup
    // fails or answers empty.
    if (base.empty()) {
        base = FromPath(fs::temp_directory_path(ec));
        if (ec || base.empty()) base = u"/tmp";
    }
    if (base.back() != u'/') base += u'/';
    std::string pattern = UTF8Encode(base) + "cvzip-XXXXXX";
    // mkdtemp replaces the six X characters in place and creates the folder with mode 0700; it
    // fails rather than reuse an existing name.
    if (!::mkdtemp(pattern.data()))
        throw EFCreateError(Format(u"Cannot create a temporary folder in %s. %s",
                                   {base, UTF8ToString(std::strerror(errno))}));
    private_folder = UTF8ToString(pattern) + u"/";
    return private_folder;
}

std::u16string NextTempName() {
    // The increment comes first, so the first name is tempzip1.txt. The counter is process-wide
    // and nothing here resets it.
    return PrivateTempFolder() + u"tempzip" + IntToStr(static_cast<int64_t>(++temp_file_counter)) + u".txt";
}

// Creates a new, empty file of a name no one has used; answers its name.
std::u16string NewTempFile() {
    for (;;) {
        const std::u16string name = NextTempName();
        // O_EXCL makes the call fail on an existing file instead of opening it, so a name that is
        // already taken is skipped. Mode 0600 limits the file to its owner.
        const int fd = ::open(UTF8Encode(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a name clash retries with the next counter value; any other error ends the loop
        // with EFCreateError.
        if (errno != EEXIST)
            throw EFCreateError(
                Format(u"Cannot create file \"%s\". %s", {name, UTF8ToString(std::strerror(errno))}));
    }
}

}  // namespace

bool IsAZipFile(std::u16string_view name) {
    const std::u16string_view ext = FileExtOf(name);
    // Only the first four characters are compared, so ".zip12" counts and ".zi" is too short.
    return ext.size() >= 4 && SameTextAscii(ext.substr(0, 4), u".zip");
}

int32_t ZipFilePlusNumber(std::u16string_view name) {
    const std::u16string_view ext = FileExtOf(name);
    // An extension of exactly ".zip" carries no number and gives -1.
    if (ext.size() <= 4) return -1;
    int64_t value = 0;
    for (char16_t c : ext.substr(4)) {
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
        // The check runs after each digit in 64 bits: "2147483647" passes and "2147483648" gives
        // -1.
        if (value > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int32_t>(value);
}

bool IsWithinAZipFile(std::u16string_view name, std::u16string_view extra) {
    struct stat st {};
    // An existing file that is not a folder is a plain file, not a name inside an archive. A
    // folder or a missing path goes on to the text tests.
    if (!name.empty() && ::stat(UTF8Encode(LocalFileName(name)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return false;
    const std::u16string lower = Lowercase(name);
    if (lower.find(u".zip\\") != std::u16string::npos || lower.find(u".zip/") != std::u16string::npos)
        return true;
    // Here extra is looked for in the lower-cased name.
    return !extra.empty() && lower.find(extra) != std::u16string::npos;
}

std::u16string ZipFileFullFileName(std::u16string_view name, std::u16string_view extra) {
    const size_t at = SplitPosition(name, extra);
    return at == std::u16string::npos ? std::u16string() : std::u16string(name.substr(0, at));
}

std::u16string ZipFileWantedFileNameWithin(std::u16string_view name, std::u16string_view extra) {
    const size_t at = SplitPosition(name, extra);
    // at + 1 skips the delimiter itself.
    return at == std::u16string::npos ? std::u16string() : std::u16string(name.substr(at + 1));
}

std::u16string ContentsOfFileWithinZipFile(const std::u16string& archive, int32_t k) {
    TZipArchive zip(LocalFileName(archive), zmRead);
    // k is widened before 1 is subtracted, so k = 1 reads index 0 and the subtraction cannot
    // overflow 32 bits.
    return EntryText(zip, static_cast<int64_t>(k) - 1);
}

std::u16string ContentsOfFileWithinZipFile(const std::u16string& composite) {
    const size_t at = SplitPosition(composite, global_current_zip_ext_slash);
    if (at == std::u16string::npos)
        throw EZipError(Format(u"\"%s\" does not name a text within a zip archive", {composite}),
                        ZIP_ER_INVAL);
    const std::u16string inner = composite.substr(at + 1);
    TZipArchive zip(LocalFileName(std::u16string_view(composite).substr(0, at)), zmRead);
    // An empty inner part counts as a missing entry and is not searched for.
    const int64_t index = inner.empty() ? -1 : zip.FindEntry(inner);
    if (index < 0)
        throw EZipError(Format(u"Zip archive \"%s\" holds no entry %s", {zip.FileName(), inner}),
                        ZIP_ER_NOENT);
    return EntryText(zip, index);
}

std::u16string OpenedAZipFileToTempDir(const std::u16string& archive, int32_t k) {
    TZipArchive zip(LocalFileName(archive), zmRead);
    // The archive is opened first, so a missing archive still raises. An out-of-range k writes
    // nothing, but it uses up a counter value and answers that name.
    if (k < 1 || k > zip.EntryCount()) return NextTempName();
    TStringList lines;
    lines.SetText(EntryText(zip, static_cast<int64_t>(k) - 1));
    const std::u16string name = NewTempFile();
    try {
        // NewTempFile has already created and closed the empty file, so fmOpenWrite opens that
        // same file.
        TFileStream file(name, fmOpenWrite);
        lines.SaveToStream(file, encUTF16LE);
        file.Flush();
    } catch (...) {
        ::unlink(UTF8Encode(name).c_str());
        throw;
    }
    return name;
}

void zip_utils_finalization() {
    if (!private_folder.empty()) {
        std::error_code ec;
        // The error_code form reports failure instead of throwing at shut-down. The name is
        // cleared either way, so a later use makes a new folder.
        fs::remove_all(ToPath(private_folder), ec);
        private_folder.clear();
    }
    global_current_zip_ext_slash.clear();
}

}  // namespace cv
