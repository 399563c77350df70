/*
 * Path and file services. Stored names carrying "$userdir" or "$user_drive" are turned into real
 * paths and back, with Windows-form names kept or rewritten to "/". Files and folders are tested
 * through stat, mask listings are built and sorted, and files are copied, spliced and deleted in
 * bulk. Before a system call, names become UTF-8 through NativeName, which refuses empty names and
 * embedded zeros. An insertion finds the file's encoding, encodes the text exactly, finds a byte
 * offset in the text and hands all of it to SpliceFileBytes. file_utils_initialization sets the
 * three placeholder strings and file_utils_finalization empties them.
 */
#include "runtime/files/file_utils_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace fs = std::filesystem;

// Never destroyed: in the package the shut-down may run after the static
// destructors.
std::u16string& user_dir_const = *new std::u16string(u"$userdir");
std::u16string& user_drive_const = *new std::u16string(u"$user_drive");
std::u16string& same_file_const = *new std::u16string(u"$SAME_FILE");

// Delphi's ChangeFileExt on this platform's names.
std::u16string ChangedFileExt(std::u16string_view name, std::u16string_view extension) {
    // Only "/" ends a folder here, so a dot in a folder is not an extension: "a.b/c" with ".bak"
    // gives "a.b/c.bak", and "x/y.txt" gives "x/y.bak".
    const size_t start = name.rfind(u'/') == std::u16string_view::npos ? 0 : name.rfind(u'/') + 1;
    const size_t dot = name.rfind(u'.');
    const size_t end = dot == std::u16string_view::npos || dot < start ? name.size() : dot;
    return std::u16string(name.substr(0, end)) + std::u16string(extension);
}

namespace {

constexpr std::u16string_view kUserDir = u"$userdir";
constexpr std::u16string_view kUserDrive = u"$user_drive";
constexpr std::u16string_view kSameFile = u"$SAME_FILE";
// Buffer size for copying, comparing and summing files.
constexpr int64_t kBlock = 64 * 1024;

// When not empty, UserHomeFolder returns this instead of asking the system;
// SetUserHomeFolderForTests stores it with a trailing "/".
std::u16string home_for_tests;

// ---- names ----

bool IsDelim(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The drive part: "X:" or "\\server\share" for stored Windows names, "" for an
// absolute name of this platform, none for a relative name.
std::optional<std::u16string> DriveOf(std::u16string_view name) {
    // Network form: "\\srv\share\dir" gives "\\srv\share", while "\\srv" or "\\srv\share" with
    // nothing after gives the whole name.
    if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
        const size_t server_end = name.find(u'\\', 2);
        if (server_end == std::u16string_view::npos) return std::u16string(name);
        const size_t share_end = name.find(u'\\', server_end + 1);
        return std::u16string(
            name.substr(0, share_end == std::u16string_view::npos ? name.size() : share_end));
    }
    // Only an ASCII letter before ":" counts, so "c:x" gives "c:" and "1:x" is relative.
    if (name.size() >= 2 && name[1] == u':' && IsAsciiLetter(name[0]))
        return std::u16string(name.substr(0, 2));
    // An empty drive marks a native absolute name, which IsWindowsName rejects because the drive
    // is empty.
    if (!name.empty() && name[0] == u'/') return std::u16string();
    return std::nullopt;
}

// A stored Windows name: one with a drive letter or a network drive.
bool IsWindowsName(std::u16string_view name) {
    const auto drive = DriveOf(name);
    return drive && !drive->empty();
}

char16_t DelimiterFor(bool windows) { return windows ? u'\\' : u'/'; }

std::u16string WithTrailingDelimiter(std::u16string_view folder) {
    std::u16string out(folder);
    // The delimiter added follows the folder's own form: "C:\data" becomes "C:\data\", "/data"
    // becomes "/data/".
    if (!out.empty() && !IsDelim(out.back())) out.push_back(DelimiterFor(IsWindowsName(folder)));
    return out;
}

std::u16string WithTrailingSlash(std::u16string_view folder) {
    std::u16string out(folder);
    if (!out.empty() && out.back() != u'/') out.push_back(u'/');
    return out;
}

// Up to and including the last "/".
std::u16string FolderPart(std::u16string_view name) {
    const size_t at = name.rfind(u'/');
    return at == std::u16string_view::npos ? std::u16string()
                                           : std::u16string(name.substr(0, at + 1));
}

std::u16string FileNamePart(std::u16string_view name) {
    const size_t at = name.rfind(u'/');
    return std::u16string(at == std::u16string_view::npos ? name : name.substr(at + 1));
}

std::u16string BackupNameOf(std::u16string_view name) { return ChangedFileExt(name, u".bak"); }

bool StartsWith(std::u16string_view s, std::u16string_view prefix, bool ignore_case) {
    if (s.size() < prefix.size()) return false;
    if (!ignore_case) return s.substr(0, prefix.size()) == prefix;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(s[i]) != AsciiLower(prefix[i])) return false;
    return true;
}

// The rest of a name climbs above its start with "..".
bool ClimbsOut(std::u16string_view rest) {
    // Parts are split at either delimiter and "." or empty parts are skipped: "/a/../.." goes to
    // depth 1, 0, then -1 and returns true, while "/a/.." stays at 0 and returns false.
    int depth = 0;
    size_t i = 0;
    // The bound includes rest.size() so the part after the last delimiter is also seen.
    while (i <= rest.size()) {
        size_t end = i;
        while (end < rest.size() && !IsDelim(rest[end])) ++end;
        const std::u16string_view part = rest.substr(i, end - i);
        if (part == u"..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != u".") {
            ++depth;
        }
        i = end + 1;
    }
    return false;
}

// The "\" that separates an archive's name from the name of a text inside it:
// the one after the first ".zip".
size_t ZipSeparatorOf(std::u16string_view name) {
    // Matched ignoring ASCII case, so ".ZIP\" counts; the index returned is that of the "\": in
    // "d\A.ZIP\x" it is 7.
    constexpr std::u16string_view kZip = u".zip\\";
    for (size_t i = 0; i + kZip.size() <= name.size(); ++i) {
        size_t k = 0;
        while (k < kZip.size() && AsciiLower(name[i + k]) == kZip[k]) ++k;
        if (k == kZip.size()) return i + kZip.size() - 1;
    }
    return std::u16string_view::npos;
}

// A rest read from a stored name in this platform's form: when its first
// delimiter is "\" it was written by a Windows system, and its "\" become "/"
// (but the separator of an archive's inner name).
std::u16string NativeRest(std::u16string_view rest) {
    std::u16string out(rest);
    const size_t first = rest.find_first_of(u"/\\");
    // A rest whose first delimiter is "/", or that has none, is already native and is returned
    // unchanged.
    if (first == std::u16string_view::npos || rest[first] != u'\\') return out;
    const size_t zip = ZipSeparatorOf(rest);
    // "\docs\a.zip\in\b.txt" becomes "/docs/a.zip\in/b.txt": the separator after ".zip" stays "\".
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == u'\\' && i != zip) out[i] = u'/';
    return out;
}

// The drive followed by the rest of a "$user_drive" name.
std::u16string ExpandedUserDrive(const std::u16string& drive, bool windows,
                                 std::u16string_view rest) {
    std::u16string tail = windows ? std::u16string(rest) : NativeRest(rest);
    // A delimiter of the platform's form is put between drive and rest when the rest lacks one:
    // "C:" with "x" gives "C:\x".
    if (tail.empty() || !IsDelim(tail[0])) return drive + DelimiterFor(windows) + tail;
    return drive + tail;
}

std::u16string ProgramFolder() { return FolderPart(ProgramFileName()); }

// ---- the file system ----

// The name for the system calls; false for an empty name or one holding a
// zero character, which would name another file.
bool NativeName(std::u16string_view name, std::string& out) {
    // A zero character would end the UTF-8 C string early, so the system call would see a shorter
    // name.
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return false;
    out = UTF8Encode(name);
    return true;
}

bool StatName(std::u16string_view name, struct stat& st) {
    std::string native;
    return NativeName(name, native) && ::stat(native.c_str(), &st) == 0;
}

bool IsReadOnly(const std::string& native, const struct stat& st) {
    // No write bit for anyone means read-only at once; otherwise access decides, and only EACCES
    // or EROFS count, so other errors leave the file writable.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(native.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

bool SetLastWriteTime(std::u16string_view name, const timespec& when) {
    std::string native;
    if (!NativeName(name, native)) return false;
    // UTIME_OMIT in the first entry leaves the access time alone; only the modification time is
    // set.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

std::u16string SystemErrorMessage(int error, std::u16string_view name) {
    return u"System Error.  Code: " + IntToStr(error) + u".\n" +
           UTF8ToString(std::error_code(error, std::generic_category()).message()) + u" (" + std::u16string(name) + u")";
}

std::u16string UpperInvariant(std::u16string_view s) { return Uppercase(s); }

// Compares code units exactly; FileMaskMatches uppercases both sides before calling, which is how
// case is ignored.
bool WildMatch(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Masks: "*" any run, "?" one character, ignoring case; "*" and "*.*" match
// every name; a mask ending in "." matches only names without a ".".
bool FileMaskMatches(std::u16string_view mask, std::u16string_view name) {
    if (mask == u"*" || mask == u"*.*") return true;
    // A trailing "." means "no extension": "readme." matches "README" but not "a.txt", and "*."
    // matches only names without a dot.
    if (!mask.empty() && mask.back() == u'.') {
        if (name.find(u'.') != std::u16string_view::npos) return false;
        mask.remove_suffix(1);
    }
    return WildMatch(UpperInvariant(mask), UpperInvariant(name));
}

enum class YieldPer { listed_file, entry };

// Adds prefix + name for every regular file of the folder `prefix` (this
// folder when empty) whose name matches the mask; hidden entries left out.
void AddMatchingFiles(const std::u16string& prefix, std::u16string_view mask, TStringList& list,
                      YieldPer yield) {
    std::string native;
    if (prefix.empty()) {
        // An empty prefix lists the current folder, and the names added stay relative.
        native = ".";
    } else if (!NativeName(prefix, native)) {
        return;
    }
    std::error_code ec;
    // A folder that cannot be opened adds nothing.
    fs::directory_iterator it(native, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    std::vector<std::u16string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // With YieldPer::entry the yield happens for every entry read, matching or not; with
        // listed_file only for each name added.
        if (yield == YieldPer::entry) MyYieldProcess();
        std::u16string name = FromPath(it->path().filename());
        // Names starting with "." are treated as hidden and skipped, which also drops "." and
        // "..".
        if (name.empty() || name[0] == u'.') continue;
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec)) continue;
        if (FileMaskMatches(mask, name)) names.push_back(std::move(name));
    }
    // Sorting by code units makes the list order independent of the order the folder returns its
    // entries.
    std::sort(names.begin(), names.end());
    for (const std::u16string& name : names) {
        list.Add(prefix + name);
        if (yield == YieldPer::listed_file) MyYieldProcess();
    }
}

std::unique_ptr<TStringList> FilesMatching(std::u16string_view folder, std::u16string_view mask,
                                           YieldPer yield) {
    auto list = std::make_unique<TStringList>();
    const size_t slash = mask.rfind(u'/');
    std::u16string prefix = WithTrailingSlash(folder);
    if (slash != std::u16string_view::npos) {
        prefix += mask.substr(0, slash + 1);
        mask.remove_prefix(slash + 1);
    }
    AddMatchingFiles(prefix, mask, *list, yield);
    return list;
}

// The folders below `folder` (which ends in "/"), each with a trailing "/":
// hidden folders and symbolic links are not entered. Pre-order lists each
// folder before the folders inside it, post-order after them.
void CollectSubFolders(const std::u16string& folder, bool post_order,
                       std::vector<std::u16string>& out) {
    std::string native;
    if (!NativeName(folder, native)) return;
    std::error_code ec;
    fs::directory_iterator it(native, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    std::vector<std::u16string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::u16string name = FromPath(it->path().filename());
        if (name.empty() || name[0] == u'.') continue;
        std::error_code dir_ec;
        // The link test comes first, so a link to a folder is never entered even though
        // is_directory would follow it.
        if (it->is_symlink(dir_ec) || !it->is_directory(dir_ec)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::u16string& name : names) {
        const std::u16string child = folder + name + u'/';
        // Pre-order gives "a/", "a/b/", "c/" and post-order "a/b/", "a/", "c/" for folders a
        // (holding b) and c.
        if (!post_order) out.push_back(child);
        CollectSubFolders(child, post_order, out);
        if (post_order) out.push_back(child);
    }
}

// A regular file (symbolic links followed) copied over the destination through
// a temporary file beside it, with the source's permissions and last-write
// time. False when the source is not a file, the destination is the source or
// a folder, or anything fails.
bool CopyOneFile(std::u16string_view source, std::u16string_view destination) {
    struct stat src {};
    if (!StatName(source, src) || !S_ISREG(src.st_mode)) return false;
    std::string target;
    if (!NativeName(destination, target)) return false;
    struct stat dst {};
    // Same device and inode means the destination is the source under another name, through a hard
    // or symbolic link.
    if (::stat(target.c_str(), &dst) == 0 &&
        (S_ISDIR(dst.st_mode) || (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)))
        return false;
    const std::u16string from(source);
    try {
        const bool ok =
            SaveThroughTemporaryFile(std::u16string(destination), [&from](TStream& out) {
                TFileStream in(from, fmOpenRead);
                std::vector<uint8_t> buffer(static_cast<size_t>(kBlock));
                for (;;) {
                    const int64_t n = in.Read(buffer.data(), kBlock);
                    // A read of zero or fewer bytes ends the copy.
                    if (n <= 0) break;
                    out.WriteBuffer(buffer.data(), n);
                }
                return true;
            });
        if (!ok) return false;
    } catch (const Exception&) {
        return false;
    }
    // Mode bits above the permissions (setuid, setgid, sticky) are kept by 07777; the results of
    // both calls are ignored, so a failure here still returns true.
    static_cast<void>(::chmod(target.c_str(), src.st_mode & 07777));
    static_cast<void>(SetLastWriteTime(destination, src.st_mtim));
    return true;
}

// The two files hold the same bytes.
bool SameFileContents(std::u16string_view a, std::u16string_view b) {
    try {
        TFileStream x{std::u16string(a), fmOpenRead};
        TFileStream y{std::u16string(b), fmOpenRead};
        // Different sizes answer at once without reading; any exception, such as a file that
        // cannot be opened, gives false.
        if (x.Size() != y.Size()) return false;
        std::vector<uint8_t> bx(static_cast<size_t>(kBlock)), by(static_cast<size_t>(kBlock));
        for (int64_t left = x.Size(); left > 0;) {
            const int64_t n = std::min(left, kBlock);
            x.ReadBuffer(bx.data(), n);
            y.ReadBuffer(by.data(), n);
            if (std::memcmp(bx.data(), by.data(), static_cast<size_t>(n)) != 0) return false;
            left -= n;
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The full name: absolute and lexically normal.
std::u16string FullName(std::u16string_view name) {
    std::string native;
    // A name that cannot be made native or absolute comes back unchanged.
    if (!NativeName(name, native)) return std::u16string(name);
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(native), ec);
    if (ec) return std::u16string(name);
    // lexically_normal removes "." and ".." by text alone, without resolving links.
    return FromPath(full.lexically_normal());
}

std::u16string WithoutTrailingSlash(std::u16string s) {
    while (s.size() > 1 && s.back() == u'/') s.pop_back();
    return s;
}

// ---- insertion ----

// How a file's text is encoded: its code page and the byte-order mark it
// begins with (or, for a new file, is to begin with).
struct TTextEncoding {
    UINT code_page = CP_ACP;
    // Empty, or one of the three marks below.
    std::string_view mark;
};

constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16LEMark = "\xFF\xFE";
constexpr std::string_view kUTF16BEMark = "\xFE\xFF";

bool BeginsWith(const uint8_t* p, size_t n, std::string_view mark) {
    return n >= mark.size() && std::memcmp(p, mark.data(), mark.size()) == 0;
}

// The encoding of the n bytes of a file, found as the text readers find it
// (FileBufferType, thorough); an empty file takes the default 8-bit code page,
// or UTF-16 LE with its mark when `wide`. False for a file that is no text (an
// archive or a word-processor document).
bool EncodingOfFile(const uint8_t* p, size_t n, bool wide, TTextEncoding& encoding) {
    if (n == 0) {
        encoding = wide ? TTextEncoding{CP_UTF16LE, kUTF16LEMark} : TTextEncoding{GetACP(), {}};
        return true;
    }
    bool utf8 = false;
    // Files of four bytes or more go through FileBufferType; shorter ones are UTF-8 only when they
    // carry the mark or hold at least one well-formed multi-byte sequence, so "ab" takes the ANSI
    // page.
    if (n >= 4) {
        const TFileContentsSet kind = FileBufferType(p, true, static_cast<int64_t>(n));
        if (kind.Contains(fc_16_bit)) {
            encoding = {CP_UTF16LE, BeginsWith(p, n, kUTF16LEMark) ? kUTF16LEMark : std::string_view()};
            return true;
        }
        if (kind.Contains(fc_16_bit_reversed)) {
            encoding = {CP_UTF16BE, BeginsWith(p, n, kUTF16BEMark) ? kUTF16BEMark : std::string_view()};
            return true;
        }
        // Neither 8-bit text nor UTF-8 means the file is not text.
        if (!kind.Contains(fc_8_bit) && !kind.Contains(fc_UTF8)) return false;
        utf8 = kind.Contains(fc_UTF8);
    } else {
        bool multibyte = false;
        utf8 = BeginsWith(p, n, kUTF8Mark) || (IsWellFormedUTF8(p, n, &multibyte) && multibyte);
    }
    if (utf8)
        encoding = {CP_UTF8, BeginsWith(p, n, kUTF8Mark) ? kUTF8Mark : std::string_view()};
    else
        encoding = {GetACP(), {}};
    return true;
}

bool IsUTF16(UINT code_page) { return code_page == CP_UTF16LE || code_page == CP_UTF16BE; }

// EncodingOfFile as a code page and the length of the mark the file has.
bool CodePageOfFile(const uint8_t* p, size_t n, bool wide, UINT& code_page, size_t& mark_bytes) {
    TTextEncoding encoding;
    if (!EncodingOfFile(p, n, wide, encoding)) return false;
    code_page = encoding.code_page;
    // An empty file has no mark yet, even when the wide default chose UTF-16 LE with its mark.
    mark_bytes = n == 0 ? 0 : encoding.mark.size();
    return true;
}

// The text in the code page; false when the page cannot hold every character
// exactly (checked by converting back).
bool EncodedExactly(std::u16string_view text, UINT code_page, std::string& out) {
    if (IsUTF16(code_page)) {
        // UTF-16 writes every unit as two bytes in the page's order, so it always holds the text
        // exactly.
        out.resize(text.size() * 2);
        const bool big = code_page == CP_UTF16BE;
        for (size_t i = 0; i < text.size(); ++i) {
            out[2 * i + (big ? 1 : 0)] = static_cast<char>(text[i] & 0xFF);
            out[2 * i + (big ? 0 : 1)] = static_cast<char>(text[i] >> 8);
        }
        return true;
    }
    out = StringToAnsi(text, code_page);
    // Converting back catches characters the page lacks, which would return changed; false then
    // keeps a lossy text out of the file.
    return AnsiToString(out, code_page) == text;
}

uint16_t UTF16UnitAt(const uint8_t* p, size_t byte, bool big) {
    return big ? static_cast<uint16_t>(p[byte] << 8 | p[byte + 1]) : static_cast<uint16_t>(p[byte] | p[byte + 1] << 8);
}

bool IsHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Where text inserted at a point of the file's text goes, as a byte offset
// from the start of the text: `at` is a 0-based UTF-16 unit index
// (by_byte false) or byte offset (by_byte true), clamped to the text. Empty
// when the point falls inside a character (a surrogate pair, a multi-byte
// sequence) or the text cannot be decoded.
std::optional<size_t> InsertionOffset(const uint8_t* p, size_t n, UINT code_page, int64_t at, bool by_byte) {
    if (IsUTF16(code_page)) {
        const size_t units = n / 2;
        size_t byte;
        if (by_byte) {
            // Byte offsets count from the start of the text, after any mark.
            byte = static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(n)));
            // A byte offset past the last whole unit is the end.
            if (byte >= units * 2) byte = n;
            else if (byte % 2 != 0) return std::nullopt;
        } else {
            const auto unit = static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(units)));
            // The unit index equal to the number of units means the end, n, so an odd trailing
            // byte stays before the insertion.
            byte = unit == units ? n : unit * 2;
        }
        const bool big = code_page == CP_UTF16BE;
        // Refuses a point between the two halves of a surrogate pair: for a pair in bytes 0 to 3,
        // unit 1 gives byte 2 and is refused.
        if (byte >= 2 && byte + 1 < n && IsHighSurrogate(UTF16UnitAt(p, byte - 2, big)) &&
            IsLowSurrogate(UTF16UnitAt(p, byte, big)))
            return std::nullopt;
        return byte;
    }
    // In a single-byte page the unit index and the byte offset are the same number.
    if (IsSingleByteCodePage(code_page))
        return static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(n)));
    // The length passed on is an int32_t, so larger texts are refused.
    if (n > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    std::u16string units;
    std::vector<int32_t> offsets;
    // Each entry of offsets is read as the byte at which that unit's character starts, and the
    // entry at index units.size() as the end of the text; binary_search below needs them in rising
    // order.
    if (!MultiByteToWideCharWithOffsets(code_page, reinterpret_cast<const char*>(p), static_cast<int32_t>(n), units,
                                        offsets))
        return std::nullopt;
    if (by_byte) {
        const auto byte = static_cast<int32_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(n)));
        // A byte counts only when some character starts there, so an offset inside a multi-byte
        // sequence is refused.
        if (!std::binary_search(offsets.begin(), offsets.end(), byte)) return std::nullopt;
        return static_cast<size_t>(byte);
    }
    const auto unit = static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(units.size())));
    // Inside a character: the unit shares its first byte with the one before.
    if (unit > 0 && unit < units.size() && offsets[unit] == offsets[unit - 1]) return std::nullopt;
    return static_cast<size_t>(offsets[unit]);
}

// The one writer of the insertions: text encoded in the file's own encoding
// and put in at the point; every other byte stays. See InsertIntoFileA.
bool InsertIntoFile(std::u16string_view name, std::u16string_view text, bool make_backup, int64_t at, bool by_byte,
                    bool wide) {
    const std::u16string file(name);
    TMemoryStream bytes;
    // The whole file is held in memory, and p and n describe its bytes including any mark.
    bytes.LoadFromFile(file);
    const uint8_t* p = bytes.Memory();
    const auto n = static_cast<size_t>(bytes.Size());
    try {
        TTextEncoding encoding;
        if (!EncodingOfFile(p, n, wide, encoding)) return false;
        // The mark is skipped so positions count from the text, and it stays in place before the
        // insertion.
        const size_t mark = n == 0 ? 0 : encoding.mark.size();
        std::string inserted;
        if (!EncodedExactly(text, encoding.code_page, inserted)) return false;
        const std::optional<size_t> offset = InsertionOffset(p + mark, n - mark, encoding.code_page, at, by_byte);
        if (!offset) return false;
        // An empty file gets its mark first: nothing in A mode, the UTF-16 LE mark in W mode.
        if (n == 0) inserted.insert(0, encoding.mark);
        // The backup is made only after every check has passed and before the file changes; a
        // failed backup leaves the file as it was.
        if (make_backup && !CopyOneFile(name, BackupNameOf(name))) return false;
        // Nothing is removed, so the splice is a pure insertion at the mark plus the offset.
        return SpliceFileBytes(name, p, n, mark + *offset, 0, inserted);
    } catch (const Exception&) {
        return false;
    }
}

// Refused by DeleteAllFilesOn: no name, the root, a folder directly below it,
// and the user's home folder.
bool ProtectedFolder(std::u16string_view folder) {
    std::string native;
    // A name that cannot be used, made absolute or resolved counts as protected.
    if (!NativeName(folder, native)) return true;
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(native), ec);
    if (ec) return true;
    full = fs::weakly_canonical(full, ec);
    if (ec) return true;
    // Counts parts below the root of the resolved path: "/" gives 0 and "/home" gives 1, both
    // refused, and "/home/u" gives 2.
    int depth = 0;
    for (const fs::path& part : full.lexically_normal().relative_path())
        if (!part.empty()) ++depth;
    if (depth <= 1) return true;
    const std::u16string home = UserHomeFolder();
    fs::path home_path = fs::weakly_canonical(ToPath(home), ec);
    // When the home folder cannot be resolved, only the depth rule applies.
    if (ec) return false;
    // Both sides are resolved and stripped of the trailing "/", so "/home/u/" or a link to it
    // matches the home folder.
    return WithoutTrailingSlash(FromPath(home_path.lexically_normal())) ==
           WithoutTrailingSlash(FromPath(full.lexically_normal()));
}


}  // namespace

// ---- the user's folder ----

std::u16string UserHomeFolder() {
    if (!home_for_tests.empty()) return home_for_tests;
    std::string dir;
    // HOME wins; when it is unset or empty, the password entry of the effective user is read.
    if (const char* home = std::getenv("HOME"); home != nullptr) dir = home;
    if (dir.empty()) {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf may give -1 when there is no limit, so 16384 bytes are used then.
        std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
        struct passwd pw {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            dir = found->pw_dir;
    }
    // "/" is the last resort, so the result is never empty.
    if (dir.empty()) dir = "/";
    return WithTrailingSlash(UTF8ToString(dir));
}

void SetUserHomeFolderForTests(const std::u16string& folder) {
    home_for_tests = WithTrailingSlash(folder);
}

// ---- placeholders ----

std::u16string ConvertedFilenameFromUserDirFName(std::u16string_view folder,
                                                 std::u16string_view stored) {
    // With no folder there is nothing to expand, so the stored name is returned unchanged.
    if (folder.empty()) return std::u16string(stored);
    const bool windows = IsWindowsName(folder);
    // "$userdir" is looked for first and may stand anywhere; the text before it is dropped.
    size_t at = stored.find(kUserDir);
    if (at != std::u16string_view::npos) {
        const std::u16string_view rest = stored.substr(at + kUserDir.size());
        // A rest such as "/../x" that climbs above the folder is left unexpanded.
        if (ClimbsOut(rest)) return std::u16string(stored);
        std::u16string tail = windows ? std::u16string(rest) : NativeRest(rest);
        if (!tail.empty() && IsDelim(tail[0])) tail.erase(0, 1);
        // Folder "/home/u/" with "$userdir/docs/a.txt" or "$userdir\docs\a.txt" gives
        // "/home/u/docs/a.txt".
        return WithTrailingDelimiter(folder) + tail;
    }
    at = stored.find(kUserDrive);
    if (at != std::u16string_view::npos) {
        const auto drive = DriveOf(folder);
        // A relative folder has no drive, so the "$user_drive" name stays as stored.
        if (!drive) return std::u16string(stored);
        return ExpandedUserDrive(*drive, windows, stored.substr(at + kUserDrive.size()));
    }
    return std::u16string(stored);
}

std::u16string ConvertedUserFolderInFilename(std::u16string_view folder, std::u16string_view name,
                                             bool to_placeholder) {
    if (!to_placeholder) return ConvertedFilenameFromUserDirFName(folder, name);
    if (name.empty() || folder.empty()) return std::u16string(name);
    const auto name_drive = DriveOf(name);
    const auto folder_drive = DriveOf(folder);
    // Drives are compared ignoring ASCII case; two native absolute names both have the empty drive
    // and match.
    if (!name_drive || !folder_drive || !SameTextAscii(*name_drive, *folder_drive))
        return std::u16string(name);
    const bool windows = !folder_drive->empty();
    const std::u16string base = WithTrailingDelimiter(folder);
    // The prefix test ignores case only for Windows names, and the name must be longer than the
    // base so something follows it.
    if (name.size() > base.size() && StartsWith(name, base, windows)) {
        // The rest starts at the base's trailing delimiter: folder "/home/u" and name
        // "/home/u/a.txt" give "$userdir/a.txt".
        const std::u16string_view rest = name.substr(base.size() - 1);
        if (!ClimbsOut(rest)) return std::u16string(kUserDir) + std::u16string(rest);
    }
    // Otherwise everything after the drive follows "$user_drive": "/opt/x" gives
    // "$user_drive/opt/x" and "C:\data\x" gives "$user_drive\data\x".
    const std::u16string_view rest = name.substr(name_drive->size());
    std::u16string out(kUserDrive);
    if (rest.empty() || !IsDelim(rest[0])) out.push_back(DelimiterFor(windows));
    return out + std::u16string(rest);
}

std::u16string ConvertedAppFolderInFilename(std::u16string_view name, bool to_placeholder) {
    return ConvertedUserFolderInFilename(ProgramFolder(), name, to_placeholder);
}

std::u16string ConvertedFilenameIfUserDrive(std::u16string_view name, bool to_placeholder) {
    const std::u16string program = ProgramFileName();
    const auto program_drive = DriveOf(program);
    // A relative program name has no drive, so nothing is converted either way.
    if (!program_drive) return std::u16string(name);
    if (to_placeholder) {
        const auto drive = DriveOf(name);
        if (!drive || !SameTextAscii(*drive, *program_drive)) return std::u16string(name);
        // Unlike ConvertedUserFolderInFilename, no delimiter is added after the placeholder here.
        return std::u16string(kUserDrive) + std::u16string(name.substr(drive->size()));
    }
    // Here the placeholder must open the name; ConvertedFilenameFromUserDirFName accepts it
    // anywhere.
    if (name.substr(0, kUserDrive.size()) != kUserDrive) return std::u16string(name);
    return ExpandedUserDrive(*program_drive, !program_drive->empty(),
                             name.substr(kUserDrive.size()));
}

void CheckUserDirConstFolder(TStrings& list, bool to_placeholder) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        std::u16string converted = ConvertedAppFolderInFilename(list[i], to_placeholder);
        // Only entries that change are written back.
        if (converted != list[i]) list.Put(i, converted);
    }
}

// ---- tests, dates and sizes ----

namespace {

bool IsUNCName(std::u16string_view name) {
    return name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\';
}

}  // namespace

bool DriveAndFileExist(std::u16string_view name, bool check_unc, bool unc_default) {
    // With check_unc false a network name is not looked up at all; unc_default is the answer.
    if (!check_unc && IsUNCName(name)) return unc_default;
    struct stat st {};
    // Anything stat finds that is not a folder counts as a file, and symbolic links are followed.
    return StatName(name, st) && !S_ISDIR(st.st_mode);
}

bool DriveAndFolderExist(std::u16string_view name, bool check_unc, bool unc_default) {
    if (!check_unc && IsUNCName(name)) return unc_default;
    struct stat st {};
    return StatName(name, st) && S_ISDIR(st.st_mode);
}

TCVFilestatus GetFileStatusOfAFile(std::u16string_view name, bool check_unc) {
    if (!check_unc && IsUNCName(name)) return fs_unknown;
    // Anything not found as a file, a folder included, counts as moved.
    return DriveAndFileExist(name, check_unc) ? fs_exists : fs_moved;
}

int64_t FileSize(std::u16string_view name) {
    struct stat st {};
    if (!StatName(name, st)) return -1;
    // -1 when nothing is found, 0 for a folder.
    return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

TDateTime FileLastWriteTime(std::u16string_view name) {
    struct stat st {};
    // 0 for a missing name or a folder.
    if (!StatName(name, st) || S_ISDIR(st.st_mode)) return 0;
    const time_t seconds = st.st_mtim.tv_sec;
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    // Shifting by tm_gmtoff gives local time; 25569 is the TDateTime value of the Unix epoch, so a
    // time of 86400 seconds in a zone with no offset gives 25570.0.
    const double since_epoch = static_cast<double>(seconds + local.tm_gmtoff) + st.st_mtim.tv_nsec / 1e9;
    return 25569.0 + since_epoch / 86400.0;
}

uint32_t CheckSumOfAFile(std::u16string_view name) {
    if (!DriveAndFileExist(name)) return 0;
    TFileStream in(std::u16string(name), fmOpenRead);
    // The four extra bytes hold up to three bytes carried from the previous read.
    std::vector<uint8_t> buffer(static_cast<size_t>(kBlock) + 4);
    uint32_t sum = 0;
    size_t carry = 0;
    for (;;) {
        // Each read lands after the carried bytes: 7 bytes give one word and carry 3, which become
        // the first 3 bytes of the next word.
        const int64_t n = in.Read(buffer.data() + carry, kBlock);
        if (n <= 0) break;
        const size_t have = carry + static_cast<size_t>(n);
        const size_t words = have / 4;
        for (size_t i = 0; i < words; ++i) {
            uint32_t word;
            std::memcpy(&word, buffer.data() + i * 4, 4);
            // Words are taken in host byte order and the sum wraps at 32 bits; a final 1 to 3
            // bytes are never added.
            sum += word;
        }
        carry = have % 4;
        std::memmove(buffer.data(), buffer.data() + words * 4, carry);
    }
    return sum;
}

bool ReadOnlyFileW(std::u16string_view name) {
    std::u16string entry(name);
    const std::u16string file = FileNamePart(name);
    // A wildcard file part is resolved to the smallest matching name in the folder; hidden entries
    // and folders can match too.
    if (FileNameHasWildCards(file)) {
        const std::u16string folder = FolderPart(name);
        std::string native;
        if (!folder.empty() && !NativeName(folder, native)) return false;
        std::error_code ec;
        fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(native), ec);
        if (ec) return false;
        std::vector<std::u16string> names;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            std::u16string n = FromPath(it->path().filename());
            if (FileMaskMatches(file, n)) names.push_back(std::move(n));
        }
        // No match means false, not read-only.
        if (names.empty()) return false;
        entry = folder + *std::min_element(names.begin(), names.end());
    }
    std::string native;
    struct stat st {};
    if (!NativeName(entry, native) || ::stat(native.c_str(), &st) != 0) return false;
    return IsReadOnly(native, st);
}

bool ReadOnlyFolderW(std::u16string_view name) {
    std::string native;
    struct stat st {};
    if (!NativeName(name, native) || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return IsReadOnly(native, st);
}

bool IsDirectoryWriteable(std::u16string_view folder) {
    std::string native;
    if (!NativeName(folder, native)) return false;
    // NativeName refused an empty name, so back() has a character to read.
    if (native.back() != '/') native.push_back('/');
    native += "chk.XXXXXX";
    // Creating and removing a uniquely named file tests writing directly, whatever the mode bits
    // say.
    const int fd = ::mkostemp(native.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(native.c_str());
    return true;
}

bool FolderIsEmpty(std::u16string_view folder) {
    std::string native;
    if (!NativeName(folder, native)) return true;
    struct stat st {};
    // A name that cannot be used or is not a folder counts as empty.
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    std::error_code ec;
    fs::directory_iterator it(native, ec);
    // A folder that cannot be read counts as not empty.
    if (ec) return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        // Only names not starting with "." count, so a folder holding just hidden entries is empty
        // here.
        if (!n.empty() && n[0] != '.') return false;
    }
    // An error while reading the entries makes the answer false.
    return !ec;
}

bool FolderProposedIsOriginalFolder(std::u16string_view a, std::u16string_view b) {
    if (a.empty() || b.empty()) return false;
    std::u16string fa = FolderPart(a), fb = FolderPart(b);
    // A name with no folder part lies in the current folder.
    if (fa.empty()) fa = u"./";
    if (fb.empty()) fb = u"./";
    std::string na, nb;
    if (NativeName(fa, na) && NativeName(fb, nb)) {
        std::error_code ec;
        // equivalent compares the files themselves, so two names of one folder through links
        // match; when either folder is missing, the lexical comparison below decides.
        if (fs::equivalent(na, nb, ec) && !ec) return true;
    }
    return WithoutTrailingSlash(FullName(fa)) == WithoutTrailingSlash(FullName(fb));
}

bool SetFileDate(std::u16string_view name, const TYearMonthDay& date) {
    // The year range is checked before TryEncodeDate, which then refuses days the month lacks,
    // such as 31 in a 30-day month.
    if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12 || date.year < 1980 ||
        date.year > 2106)
        return false;
    TDateTime ignored;
    if (!TryEncodeDate(static_cast<uint16_t>(date.year), static_cast<uint16_t>(date.month),
                       static_cast<uint16_t>(date.day), ignored))
        return false;
    struct tm local {};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    // Noon with tm_isdst -1 lets mktime choose summer or winter time and keeps a one-hour shift
    // from moving the day.
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const time_t seconds = std::mktime(&local);
    if (seconds == static_cast<time_t>(-1)) return false;
    return SetLastWriteTime(name, timespec{seconds, 0});
}

bool SetFileDate(std::u16string_view name, int32_t day, int32_t month, int32_t year) {
    TYearMonthDay date;
    date.year = year;
    date.month = month;
    date.day = day;
    return SetFileDate(name, date);
}

bool SetFileDate(std::u16string_view name, const std::u16string& day, const std::u16string& month,
                 const std::u16string& year) {
    int32_t d = 0, m = 0, y = 0;
    if (!TryStrToInt(day, d) || !TryStrToInt(month, m) || !TryStrToInt(year, y)) return false;
    return SetFileDate(name, d, m, y);
}

bool SetFileDate(std::u16string_view name, std::u16string_view date) {
    // Exactly ten characters in the form "dd?mm?yyyy": the separators at index 2 and 5 are not
    // checked.
    if (date.size() != 10) return false;
    return SetFileDate(name, std::u16string(date.substr(0, 2)), std::u16string(date.substr(3, 2)),
                       std::u16string(date.substr(6, 4)));
}

bool CopyDateOfFile(std::u16string_view source, std::u16string_view destination) {
    struct stat src {};
    // The destination must exist and not be a folder, and the source must exist and not be a
    // folder.
    if (!DriveAndFileExist(destination) || !StatName(source, src) || S_ISDIR(src.st_mode))
        return false;
    return SetLastWriteTime(destination, src.st_mtim);
}

bool CopyFileRetainingDate(std::u16string_view source, std::u16string_view destination) {
    if (!DriveAndFileExist(source)) return false;
    // CopyOneFile already sets the time; CopyDateOfFile sets it again, and its failure fails the
    // whole call.
    return CopyOneFile(source, destination) && CopyDateOfFile(source, destination);
}

void CopyAFileWithBackup(std::u16string_view name) {
    // Copies the file to the same name with ".bak"; the result is ignored.
    static_cast<void>(CopyOneFile(name, BackupNameOf(name)));
}

bool InsertIntoFileA(std::u16string_view name, std::u16string_view text, bool make_backup,
                     int32_t position) {
    // The position is 1-based, so 1 inserts before the first unit; A mode gives an empty file the
    // ANSI page.
    return InsertIntoFile(name, text, make_backup, int64_t{position} - 1, false, false);
}

bool InsertIntoFileW(std::u16string_view name, std::u16string_view text, bool make_backup,
                     int32_t position) {
    // W mode gives an empty file UTF-16 LE with its mark.
    return InsertIntoFile(name, text, make_backup, int64_t{position} - 1, false, true);
}

bool InsertIntoFileAtByteA(std::u16string_view name, std::u16string_view text, bool make_backup,
                           int64_t offset) {
    // The offset is 0-based in bytes from after the mark.
    return InsertIntoFile(name, text, make_backup, offset, true, false);
}

bool InsertIntoFileAtByteW(std::u16string_view name, std::u16string_view text, bool make_backup,
                           int64_t offset) {
    return InsertIntoFile(name, text, make_backup, offset, true, true);
}

bool TextEncodingOfFileBytes(const uint8_t* p, size_t n, bool wide, UINT& code_page, size_t& mark_bytes) {
    return CodePageOfFile(p, n, wide, code_page, mark_bytes);
}

bool SpliceFileBytes(std::u16string_view name, const uint8_t* p, size_t n, size_t offset, size_t removed,
                     std::string_view inserted) {
    // removed is checked against n - offset rather than offset + removed against n, which cannot
    // overflow.
    if (offset > n || removed > n - offset) return false;
    struct stat before {};
    // The mode read before the rewrite is put back afterwards, but only when it could be read.
    const bool known_mode = StatName(name, before);
    bool ok = false;
    try {
        ok = SaveThroughTemporaryFile(std::u16string(name), [&](TStream& out) {
            // The file becomes the bytes before offset, then the inserted bytes, then the bytes
            // after the removed run.
            out.WriteBuffer(p, static_cast<int64_t>(offset));
            out.WriteBuffer(inserted.data(), static_cast<int64_t>(inserted.size()));
            out.WriteBuffer(p + offset + removed, static_cast<int64_t>(n - offset - removed));
            return true;
        });
    } catch (const Exception&) {
        return false;
    }
    std::string native;
    if (ok && known_mode && NativeName(name, native))
        static_cast<void>(::chmod(native.c_str(), before.st_mode & 07777));
    return ok;
}

// ---- names and lists ----

std::u16string GetLongPathNameW(std::u16string_view name) {
    // Returns the absolute, lexically normal name; no long or short forms are looked up.
    if (name.empty()) return {};
    return FullName(name);
}

std::u16string NewSubFolderFrom(std::u16string_view name, std::u16string_view base) {
    if (base.empty()) return {};
    const std::u16string folder = FolderPart(name);
    const std::u16string start = WithTrailingSlash(base);
    // "/b/sub/x.txt" with base "/b" gives folder "/b/sub/" and start "/b/", so the result is
    // "sub/".
    if (!StartsWith(folder, start, false)) return {};
    std::u16string out = folder.substr(start.size());
    // A remainder of one character is treated as none.
    return out.size() == 1 ? std::u16string() : out;
}

int32_t PathDelimiterCount(std::u16string_view name) {
    // Only "/" is counted.
    return static_cast<int32_t>(std::count(name.begin(), name.end(), u'/'));
}

std::u16string NameUpToXPathDelimiters(std::u16string_view name, int32_t x) {
    if (x < 1) return {};
    int32_t seen = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == u'/' && ++seen == x) return std::u16string(name.substr(0, i));
    return {};
}

std::u16string RemoveDotsFromFilename(std::u16string_view name) {
    std::u16string out;
    out.reserve(name.size());
    for (char16_t c : name)
        if (c != u'.') out.push_back(c);
    return out;
}

std::u16string CleanedUpFilename(std::u16string_view name) {
    constexpr std::u16string_view kForbidden = u"\\/:|<>^+=?[]\"*";
    const size_t last = name.find_last_of(u"/\\");
    // The delimiter found is kept in the part, then dropped below because it is forbidden.
    const std::u16string_view file = last == std::u16string_view::npos ? name : name.substr(last);
    std::u16string out;
    out.reserve(file.size());
    for (char16_t c : file)
        if (c >= u' ' && kForbidden.find(c) == std::u16string_view::npos) out.push_back(c);
    return out;
}

std::u16string FormattedFNAsParameter(std::u16string_view name) {
    // Quotes are added only when the file exists.
    if (!name.empty() && DriveAndFileExist(name)) return u'"' + std::u16string(name) + u'"';
    return std::u16string(name);
}

std::u16string FileFilterWithinFilterText(std::u16string_view filter) {
    const size_t open = filter.find(u'(');
    const size_t close = filter.find(u')');
    std::u16string_view inner = filter;
    if (open != std::u16string_view::npos && close != std::u16string_view::npos && close > open)
        inner = filter.substr(open + 1, close - open - 1);
    std::u16string out = Trim(inner);
    // "Text files (*.txt)" gives "*.txt"; text with nothing usable gives "*.*".
    return out.empty() ? u"*.*" : out;
}

std::unique_ptr<TStringList> ListOfAllFilesIn(std::u16string_view folder,
                                              std::u16string_view mask) {
    return FilesMatching(folder, mask, YieldPer::listed_file);
}

std::unique_ptr<TStringList> ListOfAllFilesMatchingExt(std::u16string_view name,
                                                       std::u16string_view extension_pattern,
                                                       bool include_self) {
    // "/d/a.txt" with ".*" gives the pattern "/d/a.*", which lists every "a" file of "/d".
    const std::u16string pattern = ChangedFileExt(name, extension_pattern);
    auto list = std::make_unique<TStringList>();
    AddMatchingFiles(FolderPart(pattern), FileNamePart(pattern), *list, YieldPer::listed_file);
    // The name is removed by exact comparison, walking backwards so a deletion does not skip the
    // next entry.
    if (!include_self)
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if ((*list)[i] == name) list->Delete(i);
    return list;
}

namespace {

// The direction of the last SortListOfFiles, read by its comparisons.
bool sort_files_ascending = true;

int32_t CompareIgnoringCase(const std::u16string& a, const std::u16string& b) {
    const int32_t r =
        CompareStringW(GetUserDefaultLCID(), NORM_IGNORECASE, a.data(),
                       static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
    // CompareStringW gives 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL yields
    // -1, 0 or 1; 0 means failure and falls back to an uppercase comparison.
    if (r != 0) return r - CSTR_EQUAL;
    const std::u16string ua = UpperInvariant(a), ub = UpperInvariant(b);
    return ua < ub ? -1 : ua == ub ? 0 : 1;
}

int64_t AccessTimeOf(const std::u16string& name) {
    struct stat st {};
    if (!StatName(name, st)) return 0;
    // Last access time in nanoseconds, 0 for a name that cannot be found.
    return static_cast<int64_t>(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
}

}  // namespace

void SortListOfFiles(TStringList& list, bool by_date, bool ascending) {
    sort_files_ascending = ascending;
    if (by_date) {
        std::unordered_map<std::u16string, int64_t> times;
        // Each name is looked up once before sorting, so the comparisons make no system calls; the
        // order is by access time, not write time.
        for (int32_t i = 0; i < list.Count(); ++i) times.emplace(list[i], AccessTimeOf(list[i]));
        list.CustomSort([&times](TStringList& l, int32_t i1, int32_t i2) {
            const int64_t a = times[l[i1]], b = times[l[i2]];
            const int32_t r = a < b ? -1 : a > b ? 1 : 0;
            return sort_files_ascending ? r : -r;
        });
        return;
    }
    list.CustomSort([](TStringList& l, int32_t i1, int32_t i2) {
        // File names first, the full name breaking ties, so equal names in different folders still
        // have a fixed order.
        int32_t r = CompareIgnoringCase(FileNamePart(l[i1]), FileNamePart(l[i2]));
        if (r == 0) r = CompareIgnoringCase(l[i1], l[i2]);
        return sort_files_ascending ? r : -r;
    });
}

bool OKToDeleteFile(std::u16string_view name) {
    // A missing file needs no deleting, so true is returned without asking.
    if (!DriveAndFileExist(name)) return true;
    const std::u16string text = Format(GeneralRuntime1Const::CVDeleteXQ, {name});
    // The default button is Cancel, so pressing Enter keeps the file.
    if (MessageBox(0, text, GeneralRuntime1Const::CVConfirmation,
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return false;
    std::string native;
    return NativeName(name, native) && ::unlink(native.c_str()) == 0;
}

bool RemovedEmptyFolder(std::u16string_view folder) {
    // Nothing to do counts as success: a missing folder or one that is not empty returns true.
    if (!DriveAndFolderExist(folder) || !FolderIsEmpty(folder)) return true;
    std::string native;
    // rmdir removes only a folder with nothing in it, hidden entries included.
    return NativeName(folder, native) && ::rmdir(native.c_str()) == 0;
}

void RemoveAllEmptyFolders(std::u16string_view folder) {
    const std::u16string start = WithTrailingSlash(folder);
    // The start folder appears twice before the pre-order list, so the reversed walk visits
    // children before parents and tries the start folder last, twice.
    std::vector<std::u16string> folders{start, start};
    CollectSubFolders(start, false, folders);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (FolderIsEmpty(*it)) RemovedEmptyFolder(*it);
        MyYieldProcess();
    }
}

int32_t DeleteAllFilesOn(std::u16string_view folder, std::u16string_view extension,
                         std::u16string_view destination_folder, bool move, bool include_subfolders,
                         bool remove_empty_folders) {
    std::u16string ext(extension);
    // A leading "." is dropped: ".tmp" and "tmp" both give the mask "*.tmp".
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    const bool path_ext = !ext.empty() && IsDelim(ext[0]);
    if (path_ext) std::replace(ext.begin(), ext.end(), u'\\', u'/');

    if (ProtectedFolder(folder)) {
        MessageBox(0, u"Won't delete all files on " + std::u16string(folder), u"No Way!",
                   MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Moving needs a destination; without one nothing happens.
    if (move && destination_folder.empty()) return 0;

    const std::u16string start = WithTrailingSlash(folder);
    std::vector<std::u16string> folders{start};
    // Subfolders are listed in post-order after the start folder.
    if (include_subfolders) CollectSubFolders(start, true, folders);

    const std::u16string mask = path_ext ? ext.substr(1) : u"*." + ext;
    TStringList files;
    for (const std::u16string& f : folders) {
        auto found = FilesMatching(f, mask, YieldPer::entry);
        files.AddStrings(*found);
    }
    const int32_t n = files.Count();
    if (n == 0) return 0;

    const std::u16string dot_ext = u"." + ext;
    std::u16string text = GeneralRuntime1Const::CVFileAlreadyExists.str() + u"\r";
    if (n == 1)
        text += Format(GeneralRuntime1Const::CVDeleteThe1XFileInY, {dot_ext, folder});
    else
        text += Format(GeneralRuntime1Const::CVDeleteAllXFilesInY, {n, dot_ext, folder});
    // Cancel is the default button, and declining returns 0 with nothing touched.
    if (MessageBox(0, text, GeneralRuntime1Const::CVSureQ,
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return 0;

    const std::u16string destination = WithTrailingSlash(destination_folder);
    // Two files of one name in different folders would meet at the
    // destination: the second is left where it is, so the first is not lost.
    std::set<std::u16string> moved_to;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        MyYieldProcess();
        const std::u16string& file = files[i];
        std::string native;
        if (!NativeName(file, native)) continue;
        if (move) {
            const std::u16string target = destination + FileNamePart(file);
            if (moved_to.count(target) != 0) continue;
            // A file counts as moved only when the copy succeeded, holds the same bytes and the
            // source was unlinked; otherwise the source stays and a copy may remain at the target.
            if (CopyOneFile(file, target) && SameFileContents(file, target) &&
                ::unlink(native.c_str()) == 0) {
                moved_to.insert(target);
                ++count;
            }
        } else {
            // A failed delete throws EOSError and stops the loop; files already deleted stay
            // deleted.
            if (::unlink(native.c_str()) != 0) {
                const int error = errno;
                throw EOSError(error, SystemErrorMessage(error, file));
            }
            ++count;
        }
    }

    if (remove_empty_folders) {
        // For a path extension the inner folder, such as "cache/", is what may have emptied, so
        // that is removed.
        const std::u16string inner = path_ext ? FolderPart(ext.substr(1)) : std::u16string();
        // Starting at 1 leaves the start folder itself in place.
        for (size_t i = 1; i < folders.size(); ++i) RemovedEmptyFolder(folders[i] + inner);
    }
    return count;
}

int32_t DeleteAllFilesOn(std::u16string_view folder, std::u16string_view extension) {
    return DeleteAllFilesOn(folder, extension, u"", false, true, true);
}

// ---- drives ----

int32_t NumberOfDrives() {
    static_cast<void>(ValidDriveW(u'C'));  // refreshes DriveBits
    int32_t n = 0;
    // Only bits 2 through 25 are counted.
    for (unsigned bit = 2; bit <= 25; ++bit)
        if (DriveBits & (1u << bit)) ++n;
    return n;
}

// Always empty on this platform.
std::u16string AllNetworkDrives() { return {}; }

std::u16string DriveWithMostFreeSpace() {
    std::error_code ec;
    const fs::space_info info = fs::space("/", ec);
    // "/" is returned only when the root reports some space that is known.
    if (ec || info.available == 0 || info.available == static_cast<uintmax_t>(-1)) return {};
    return u"/";
}

// Always "[]", whatever the letter.
std::u16string VolumeID(char16_t) { return u"[]"; }

std::u16string NetworkVolume(char16_t letter) { return VolumeID(letter); }

// ---- start-up ----

void file_utils_initialization() {
    // Resets the shared strings to the placeholder texts, also after a finalization has emptied
    // them.
    user_dir_const = kUserDir;
    user_drive_const = kUserDrive;
    same_file_const = kSameFile;
}

void file_utils_finalization() {
    // Logged only while logging is on.
    if (keeping_log) AddToLogFile(u"quit file_utils, ", false);
    user_dir_const.clear();
    user_drive_const.clear();
    same_file_const.clear();
}

}  // namespace cv
