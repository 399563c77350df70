#include "runtime/files/file_utils_textfiles.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/UTF8_UNit.h"
#include "runtime/files/kernel_files.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kYieldBlock = size_t{64} << 10;   // bytes looked at per yield
constexpr size_t kReadChunk = size_t{1} << 20;     // bytes read at a time when classifying
constexpr int64_t kMaxTextUnits = std::numeric_limits<int32_t>::max();

// ---- heads and marks ----

bool Begins(const uint8_t* p, int64_t size, std::initializer_list<uint8_t> head) {
    if (size < static_cast<int64_t>(head.size())) return false;
    return std::equal(head.begin(), head.end(), p);
}

// The kind of a file that is not text, told by its first four bytes.
bool NonTextHead(const uint8_t* p, int64_t size, TFileContentsTypes& kind) {
    if (Begins(p, size, {0xD0, 0xCF, 0x11, 0xE0})) kind = fc_Storage;
    else if (Begins(p, size, {0xDB, 0xA5, 0x2D, 0x00})) kind = fc_early_Word;
    else if (Begins(p, size, {0x50, 0x4B, 0x03, 0x04})) kind = fc_Zip;
    else return false;
    return true;
}

bool HasUTF8Mark(const uint8_t* p, int64_t size) {
    return Begins(p, size, {UTF8_signature[0], UTF8_signature[1], UTF8_signature[2]});
}
bool HasLEMark(const uint8_t* p, int64_t size) { return Begins(p, size, {0xFF, 0xFE}); }
bool HasBEMark(const uint8_t* p, int64_t size) { return Begins(p, size, {0xFE, 0xFF}); }

// ---- the UTF-16 test (see the header), over bytes that may come in pieces ----

class TUTF16Evidence {
public:
    void Feed(const uint8_t* p, size_t n) {
        if (illegal_) return;
        // Text with no zero byte in its first 64 KiB has no unit with a zero
        // high byte there, which UTF-16 text of any script has (spaces, line
        // ends, digits): most 8-bit and UTF-8 text is turned down here.
        if (!zero_seen_) {
            const size_t window = std::min(n, kZeroWindow - seen_);
            if (std::memchr(p, 0, window) != nullptr) {
                zero_seen_ = true;
            } else if (seen_ + window == kZeroWindow) {
                illegal_ = true;
                return;
            }
            seen_ += window;
        }
        size_t i = 0;
        if (has_odd_ && n > 0) {
            Unit(odd_, p[0]);
            has_odd_ = false;
            i = 1;
        }
        while (i + 2 <= n && !illegal_) {
            // Eight printable ASCII bytes (common in 8-bit and UTF-8 text)
            // are four such units and change nothing else.
            uint64_t w;
            if (i + 8 <= n && !pending_lead_ &&
                (std::memcpy(&w, p + i, 8), AllPrintable(w))) {
                units_ += 4;
                ascii_pairs_ += 4;
                i += 8;
                continue;
            }
            Unit(p[i], p[i + 1]);
            i += 2;
        }
        if (i < n && !illegal_) {
            odd_ = p[i];
            has_odd_ = true;
        }
    }
    bool Rejected() const { return illegal_; }
    // The verdict once every byte has been fed.
    bool Accepted() const {
        return !illegal_ && !pending_lead_ && !has_odd_ && units_ > 0 && hi_zero_ > 0 &&
               hi_zero_ >= lo_zero_ && hi_zero_ * 32 >= units_ && ascii_pairs_ * 2 < units_;
    }

private:
    static bool AllowedControl(uint8_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x1A;
    }
    static bool Printable(uint8_t c) { return c >= 0x20 && c < 0x80; }
    // Every byte of w is Printable: below 80, and 20 or above (adding 60
    // then sets the byte's top bit, with no carry into the next byte).
    static bool AllPrintable(uint64_t w) {
        constexpr uint64_t kTop = 0x8080808080808080ull;
        return (w & kTop) == 0 && ((w + 0x6060606060606060ull) & kTop) == kTop;
    }

    void Unit(uint8_t lo, uint8_t hi) {
        ++units_;
        if (hi >= 0xD8 && hi <= 0xDB) {  // lead surrogate
            if (pending_lead_) illegal_ = true;
            pending_lead_ = true;
            return;
        }
        if (hi >= 0xDC && hi <= 0xDF) {  // trail surrogate
            if (!pending_lead_) illegal_ = true;
            pending_lead_ = false;
            return;
        }
        if (pending_lead_) {
            illegal_ = true;
            return;
        }
        if (hi == 0) {
            if (lo < 0x20 && !AllowedControl(lo)) illegal_ = true;  // 0000 too
            ++hi_zero_;
        } else if (lo == 0) {
            ++lo_zero_;
        } else if (hi == 0xFF && lo >= 0xFE) {
            illegal_ = true;
        } else if (Printable(lo) && Printable(hi)) {
            ++ascii_pairs_;
        }
    }

    static constexpr size_t kZeroWindow = size_t{64} << 10;

    size_t seen_ = 0;  // bytes of the first kZeroWindow looked at
    bool zero_seen_ = false;
    int64_t units_ = 0;
    int64_t hi_zero_ = 0;      // units 0001-00FF
    int64_t lo_zero_ = 0;      // units xx00
    int64_t ascii_pairs_ = 0;  // units of two printable ASCII bytes
    bool pending_lead_ = false;
    bool illegal_ = false;
    bool has_odd_ = false;
    uint8_t odd_ = 0;
};

bool PassesUTF16Test(const uint8_t* p, int64_t size) {
    if (size < 2 || size % 2 != 0) return false;
    TUTF16Evidence evidence;
    evidence.Feed(p, static_cast<size_t>(size));
    return evidence.Accepted();
}

// ---- the thorough look, over bytes that may come in pieces ----

class TThoroughLook {
public:
    // head: the first four bytes of the size bytes to come (size >= 4).
    TThoroughLook(const uint8_t* head, int64_t size) : even_(size % 2 == 0) {
        TFileContentsTypes kind;
        if (NonTextHead(head, size, kind)) {
            Decide(kind);
        } else if (even_ && HasLEMark(head, size)) {
            Decide(fc_16_bit);
        } else if (even_ && HasBEMark(head, size)) {
            Decide(fc_16_bit_reversed);
        }
        marked_ = HasUTF8Mark(head, size);
    }

    // Nothing more needs to be read.
    bool Done() const {
        return decided_ || ((!even_ || utf16_.Rejected()) && (marked_ || utf8_.Failed()));
    }

    // The next bytes, from the first; stops early once Done().
    void Feed(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n && !Done(); i += kYieldBlock) {
            MyYieldProcess();
            const size_t k = std::min(kYieldBlock, n - i);
            if (even_ && !utf16_.Rejected()) utf16_.Feed(p + i, k);
            if (!marked_ && !utf8_.Failed()) utf8_.Feed(p + i, k);
        }
    }

    // The answer, once every byte has been fed or Done().
    TFileContentsSet Result() const {
        if (decided_) return result_;
        if (even_ && utf16_.Accepted()) return {fc_16_bit};
        if (marked_ || (utf8_.Finish() && utf8_.Multibyte())) return {fc_UTF8};
        return {fc_8_bit};
    }

private:
    void Decide(TFileContentsTypes kind) {
        decided_ = true;
        result_ = {kind};
    }

    bool even_;
    bool marked_ = false;
    bool decided_ = false;
    TFileContentsSet result_;
    TUTF16Evidence utf16_;
    TUTF8Validator utf8_;
};

// ---- reading files ----

std::u16string Quoted(const std::u16string& name) { return u"\"" + name + u"\""; }

// Reads up to n bytes; fewer only at the end of the file.
size_t ReadUpTo(TStream& stream, uint8_t* buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        const int64_t r = stream.Read(buffer + got, static_cast<int64_t>(n - got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

bool FileExistsW(const std::u16string& name) {
    std::error_code ec;
    const fs::file_status st = fs::status(ToPath(name), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

// ---- decoding ----

UINT ResolvedCodePage(uint32_t code_page) {
    if (code_page == CP_ACP || code_page == CP_THREAD_ACP) return GetACP();
    if (code_page == CP_OEMCP) return GetOEMCP();
    if (!IsValidCodePage(code_page))
        throw EConvertError(u"Code page " + AsciiToString(std::to_string(code_page)) +
                            u" is not supported");
    return code_page;
}

// Makes room for at least n units without filling what is already there.
char16_t* RoomFor(std::u16string& text, size_t n) { return RoomForText(text, n); }

void CheckLength(size_t units) {
    if (units > static_cast<size_t>(kMaxTextUnits))
        throw EReadError(u"Text too long to read: " +
                         AsciiToString(std::to_string(units)) + u" characters");
}

// n bytes in the resolved code page, malformed bytes to U+FFFD.
void DecodeInPage(UINT code_page, const uint8_t* p, size_t n, std::u16string& text) {
    if (n == 0) {
        text.clear();
        return;
    }
    const auto* src = reinterpret_cast<const char*>(p);
    if (n <= static_cast<size_t>(kMaxTextUnits)) {
        // No page gives more units than bytes but a double-byte page fed odd
        // bytes: then the size is asked first.
        int32_t units = MultiByteToWideChar(code_page, 0, src, static_cast<int32_t>(n),
                                            RoomFor(text, n), static_cast<int32_t>(n));
        if (units == 0) {
            units = MultiByteToWideChar(code_page, 0, src, static_cast<int32_t>(n), nullptr, 0);
            if (units == 0) throw EConvertError(u"The text cannot be decoded");
            units = MultiByteToWideChar(code_page, 0, src, static_cast<int32_t>(n),
                                        RoomFor(text, static_cast<size_t>(units)), units);
            if (units == 0) throw EConvertError(u"The text cannot be decoded");
        }
        text.resize(static_cast<size_t>(units));
        return;
    }
    text = AnsiToString(std::string_view(src, n), code_page);
    CheckLength(text.size());
}

void DecodeUTF16(const uint8_t* p, size_t n, bool big_endian, std::u16string& text) {
    const size_t units = n / 2 + n % 2;
    CheckLength(units);
    if (!big_endian && reinterpret_cast<uintptr_t>(p) % alignof(char16_t) == 0) {
        // Copied in whole, the string's storage not filled first.
        ReserveText(text, units);
        text.assign(reinterpret_cast<const char16_t*>(p), n / 2);
        if (n % 2 != 0) text += char16_t{0xFFFD};
        return;
    }
    char16_t* dst = RoomFor(text, units);
    if (big_endian) {
        for (size_t k = 0; k < n / 2; ++k)
            dst[k] = static_cast<char16_t>((p[2 * k] << 8) | p[2 * k + 1]);
    } else {
        std::memcpy(dst, p, n / 2 * sizeof(char16_t));
    }
    if (n % 2 != 0) dst[n / 2] = 0xFFFD;
    text.resize(units);
}

// Well-formed UTF-8 into text; false (text unspecified) when it is not.
bool DecodeStrictUTF8(const uint8_t* p, size_t n, std::u16string& text) {
    const int64_t units = DecodeWellFormedUTF8(p, n, RoomFor(text, n));
    if (units < 0) return false;
    CheckLength(static_cast<size_t>(units));
    text.resize(static_cast<size_t>(units));
    return true;
}

// ---- lines ----

// The first unit from i on that is zero, CR or LF; n when there is none.
size_t NextBreakOrZero(const char16_t* p, size_t i, size_t n) {
    // Four units at a time: a word with no unit below 0E holds none of them.
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    constexpr uint64_t kTops = 0x8000800080008000ull;
    for (;;) {
        while (i + 4 <= n) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (((w - kLanes * 0x0E) & ~w & kTops) != 0) break;
            i += 4;
        }
        const size_t end = std::min(i + 4, n);
        for (; i < end; ++i)
            if (p[i] == 0 || p[i] == u'\r' || p[i] == u'\n') return i;
        if (i >= n) return n;
    }
}

bool IsCRLF(const char16_t* p, size_t i, size_t n) {
    return p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n';
}

// ---- saving ----

// The file a name stands for: a symbolic link is followed, so that a save
// replaces the file and not the link.
fs::path RealTarget(const std::u16string& name) { return ToPath(FileASaveReplaces(name)); }

// Writes the file through a temporary file; an existing file's permissions
// carry over to the new one (or those of `like`, when given).
bool SaveKeepingPermissions(const fs::path& target, const std::function<bool(TStream&)>& write,
                            const fs::path* like = nullptr) {
    std::error_code ec;
    const fs::file_status before = fs::status(like != nullptr ? *like : target, ec);
    const bool keep = !ec && fs::exists(before);
    if (!SaveThroughTemporaryFile(FromPath(target), write)) return false;
    if (keep) fs::permissions(target, before.permissions(), fs::perm_options::replace, ec);
    return true;
}

bool SameBytes(const fs::path& file, const TFileBytes& bytes) {
    TFileBytes held;
    ReadFileBytes(FromPath(file), held);
    return std::equal(held.begin(), held.end(), bytes.begin(), bytes.end());
}

// The file's bytes into a vector of either kind; only the growth of a
// TFileBytes is left unfilled.
template <class Bytes>
void ReadAllBytes(const std::u16string& file_name, Bytes& bytes) {
    TFileStream file(file_name, fmOpenRead | fmShareDenyNone | fmPlainFileOnly);
    const int64_t size = file.Size();
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
        throw EReadError(u"File too large to read: " + Quoted(file_name));
    }
    file.ReadBuffer(bytes.data(), size);
}

}  // namespace

// ---------------------------------------------------------------------------

TFileContentsSet FileBufferType(const uint8_t* buffer, bool thorough, int64_t size) {
    if (buffer == nullptr || size < 4) return {};
    TFileContentsTypes kind;
    if (NonTextHead(buffer, size, kind)) return {kind};
    if (!thorough) {
        TFileContentsSet result;
        if (HasUTF8Mark(buffer, size)) result.Include(fc_UTF8);
        if (HasLEMark(buffer, size)) result.Include(fc_16_bit);
        else if (HasBEMark(buffer, size)) result.Include(fc_16_bit_reversed);
        else result.Include(fc_8_bit);
        return result;
    }
    TThoroughLook look(buffer, size);
    look.Feed(buffer, static_cast<size_t>(size));
    return look.Result();
}

int64_t TextBytesHeld(TFileStream& file) { return TextBytesHeld(file, file.Size()); }

int64_t TextBytesHeld(TFileStream& file, int64_t stated) {
    const int fd = file.Handle();
    struct stat before {};
    uint8_t last;
    if (stated <= 0 || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size != stated ||
        !KernelFile(fd) || ::pread(fd, &last, 1, stated - 1) != 0)
        return stated;
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(kReadChunk);
    int64_t held = 0;
    for (ssize_t got; held < stated && (got = ::pread(fd, block.get(), kReadChunk, held)) != 0; held += got)
        if (got < 0) return stated;
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        return stated;
    return held;
}

TFileStamp FileStampOf(TFileStream& file) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) return {};
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {static_cast<int64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim), static_cast<int64_t>(st.st_nlink)};
}

TStampChange StampChange(const TFileStamp& before, const TFileStamp& now) {
    if (now.size != before.size || now.modified_ns != before.modified_ns || (now.links == 0 && before.links != 0))
        return TStampChange::content;
    return now.changed_ns != before.changed_ns ? TStampChange::state : TStampChange::none;
}

int64_t StampTimeStep(const TFileStamp& stamp) {
    static constexpr int64_t kSecond = 1000000000;
    if (stamp.modified_ns % kSecond == 0 && stamp.changed_ns % kSecond == 0) return 2 * kSecond;
    static const int64_t tick = [] {
        timespec res {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0) return kSecond / 100;
        return std::clamp<int64_t>(static_cast<int64_t>(res.tv_sec) * kSecond + res.tv_nsec, kSecond / 1000, kSecond);
    }();
    return tick;
}

std::optional<int64_t> WhenToLookAgain(const TFileStamp& stamp, int64_t now) {
    if (stamp.changed_ns > now) return now;
    const int64_t over = stamp.changed_ns + StampTimeStep(stamp);
    if (now < over) return over;
    return std::nullopt;
}

TFileClockSeam FileClockSeam;

void FileClockWait(int64_t ns) {
    if (ns <= 0) return;
    if (FileClockSeam.now && FileClockSeam.wait) return FileClockSeam.wait(ns);
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

int64_t FileClockNow() {
    if (FileClockSeam.now && FileClockSeam.wait) return FileClockSeam.now();
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

TFileContentsSet FileContentsType(const std::u16string& file_name, bool thorough) {
    TFileStream file(file_name, fmOpenRead | fmShareDenyNone);
    return FileContentsType(file, thorough);
}

TFileContentsSet FileContentsType(TFileStream& file, bool thorough) {
    try {
        const int64_t size = TextBytesHeld(file);
        if (size < 4) return {};
        uint8_t head[4];
        if (file.ReadAtOffset(head, 4, 0) != 4) return {};
        if (!thorough) return FileBufferType(head, false, 4);
        TThoroughLook look(head, size);
        const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(kReadChunk);
        int64_t fed = 0;
        for (int64_t got; !look.Done() && (got = file.ReadAtOffset(chunk.get(), kReadChunk, fed)) > 0;) {
            look.Feed(chunk.get(), static_cast<size_t>(got));
            fed += got;
        }
        if (!look.Done() && fed != size) return {};  // the file changed while it was read
        return look.Result();
    } catch (const EStreamError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int32_t FileContentsComparison(const TFileContentsSet& a, const TFileContentsSet& b) {
    const uint8_t x = a.bits[0], y = b.bits[0];
    return x > y ? 1 : x < y ? -1 : 0;
}

bool StringIsInUnicode(const uint8_t* buffer, int64_t length) {
    if (buffer == nullptr || length < 4) return false;
    if (HasLEMark(buffer, length) || HasBEMark(buffer, length)) return true;
    return PassesUTF16Test(buffer, length);
}

bool TextFileInUnicode(const std::u16string& file_name) {
    TFileStream file(file_name, fmOpenRead | fmShareDenyNone);
    const int64_t size = file.Size();
    if (size < 4) return false;
    const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(kReadChunk);
    size_t got = ReadUpTo(file, chunk.get(), kReadChunk);
    if (got < 4) throw EReadError(u"Stream read error: " + Quoted(file_name));
    if (HasLEMark(chunk.get(), 4) || HasBEMark(chunk.get(), 4)) return true;
    if (size % 2 != 0) return false;
    TUTF16Evidence evidence;
    int64_t fed = 0;
    while (got > 0 && !evidence.Rejected()) {
        evidence.Feed(chunk.get(), got);
        fed += static_cast<int64_t>(got);
        got = ReadUpTo(file, chunk.get(), kReadChunk);
    }
    return evidence.Accepted() && fed == size;
}

// ---------------------------------------------------------------------------

TTextDecoding DecodeUndeclaredText(const uint8_t* bytes, int64_t size, uint32_t code_page,
                                   std::u16string& text) {
    TTextDecoding d;
    d.code_page = ResolvedCodePage(code_page);
    if (bytes == nullptr || size <= 0) {
        text.clear();
        return d;
    }
    const auto n = static_cast<size_t>(size);
    if (HasUTF8Mark(bytes, size)) {
        d.encoding = te_UTF8;
        d.marked = true;
        if (!DecodeStrictUTF8(bytes + 3, n - 3, text)) {
            DecodeInPage(CP_UTF8, bytes + 3, n - 3, text);
            d.replaced = true;
        }
    } else if (HasLEMark(bytes, size) || HasBEMark(bytes, size)) {
        d.encoding = bytes[0] == 0xFF ? te_UTF16LE : te_UTF16BE;
        d.marked = true;
        d.replaced = n % 2 != 0;
        DecodeUTF16(bytes + 2, n - 2, d.encoding == te_UTF16BE, text);
    } else if (PassesUTF16Test(bytes, size)) {
        d.encoding = te_UTF16LE;
        DecodeUTF16(bytes, n, false, text);
    } else if (DecodeStrictUTF8(bytes, n, text)) {
        // Fewer units than bytes: a multi-byte character occurred. 7-bit text
        // reads the same in every supported 8-bit code page.
        if (text.size() < n) d.encoding = te_UTF8;
    } else {
        DecodeInPage(d.code_page, bytes, n, text);
    }
    if (d.encoding != te_8_bit) d.code_page = 0;
    return d;
}

TTextDecoding DecodeTextPiece(const uint8_t* bytes, int64_t size, const TTextDecoding& first,
                              std::u16string& text) {
    TTextDecoding d = first;
    d.marked = false;
    d.replaced = false;
    if (bytes == nullptr || size <= 0) {
        text.clear();
        return d;
    }
    const auto n = static_cast<size_t>(size);
    switch (first.encoding) {
        case te_UTF16LE:
        case te_UTF16BE:
            d.replaced = n % 2 != 0;
            DecodeUTF16(bytes, n, first.encoding == te_UTF16BE, text);
            break;
        case te_UTF8:
            if (!DecodeStrictUTF8(bytes, n, text)) {
                DecodeInPage(CP_UTF8, bytes, n, text);
                d.replaced = true;
            }
            break;
        case te_8_bit:
            if (!DecodeStrictUTF8(bytes, n, text))
                DecodeInPage(ResolvedCodePage(first.code_page), bytes, n, text);
            break;
    }
    return d;
}

void ReadFileBytes(const std::u16string& file_name, TFileBytes& bytes) {
    ReadAllBytes(file_name, bytes);
}

void ReadFileBytes(const std::u16string& file_name, std::vector<uint8_t>& bytes) {
    ReadAllBytes(file_name, bytes);
}

TTextDecoding ReadUndeclaredTextFile(const std::u16string& file_name, std::u16string& text,
                                     TFileBytes& bytes, uint32_t code_page) {
    ReadFileBytes(file_name, bytes);
    return DecodeUndeclaredText(bytes.data(), static_cast<int64_t>(bytes.size()), code_page,
                                text);
}

TTextDecoding ReadUndeclaredTextFile(const std::u16string& file_name, std::u16string& text,
                                     std::vector<uint8_t>& bytes, uint32_t code_page) {
    ReadFileBytes(file_name, bytes);
    return DecodeUndeclaredText(bytes.data(), static_cast<int64_t>(bytes.size()), code_page,
                                text);
}

// ---------------------------------------------------------------------------

void ForEachTextLine(std::u16string_view text, const std::function<bool(std::u16string_view)>& on_line) {
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string_view::npos) text = text.substr(0, zero);
    const char16_t* p = text.data();
    size_t start = 0;
    for (size_t at; (at = NextBreakOrZero(p, start, text.size())) < text.size();
         start = at + (IsCRLF(p, at, text.size()) ? 2 : 1))
        if (!on_line(text.substr(start, at - start))) return;
    if (start < text.size()) on_line(text.substr(start));
}

void TPossiblyDodgyTextStringlist::ReadTextFromFile(const std::u16string& file_name, std::u16string& text) {
    TFileBytes bytes;
    ReadFileBytes(file_name, bytes);
    SignedUTF8 = HasUTF8Mark(bytes.data(), static_cast<int64_t>(bytes.size()));
    decoding_ = DecodeUndeclaredText(bytes.data(), static_cast<int64_t>(bytes.size()), CP_ACP,
                                     text);
    nul_bytes_ = (decoding_.encoding == te_8_bit || decoding_.encoding == te_UTF8) && !bytes.empty() &&
                 std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

void TPossiblyDodgyTextStringlist::LoadFromFile(const std::u16string& file_name) {
    std::u16string text;
    ReadTextFromFile(file_name, text);
    SetTextStr(text);
}

void TPossiblyDodgyTextStringlist::SetTextStr(std::u16string_view text) {
    struct Update {
        explicit Update(TStrings& l) : list(l) { list.BeginUpdate(); }
        ~Update() { list.EndUpdate(); }
        TStrings& list;
    } update(*this);
    Clear();
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string_view::npos) text = text.substr(0, zero);
    if (text.empty()) return;

    std::vector<TStringItem> items;
    const std::u16string& br = LineBreak();
    if (br == u"\r\n") {
        ForEachTextLine(text, [&](std::u16string_view line) {
            items.push_back({std::u16string(line)});
            return true;
        });
    } else {
        size_t start = 0;
        if (!br.empty())
            for (size_t at; (at = text.find(br, start)) != std::u16string_view::npos; start = at + br.size())
                items.push_back({std::u16string(text.substr(start, at - start))});
        if (start < text.size()) items.push_back({std::u16string(text.substr(start))});
    }
    AddItems(std::move(items));
}

std::u16string TextFileContents(const std::u16string& file_name) {
    if (!FileExistsW(file_name)) return {};
    // What the list's lines joined with CR LF give, in one pass and without
    // the lines: the text up to its first zero unit with every line break
    // (CR, LF or CR LF) made CR LF, and CR LF after an unfinished last line.
    std::u16string text;
    {
        TFileBytes bytes;
        ReadFileBytes(file_name, bytes);
        ReserveText(text, bytes.size() + 2);  // room for the last line break
        DecodeUndeclaredText(bytes.data(), static_cast<int64_t>(bytes.size()), CP_ACP, text);
    }
    const char16_t* p = text.data();
    const size_t n = text.size();
    size_t i = 0;  // the first zero unit or lone CR or LF
    while ((i = NextBreakOrZero(p, i, n)) < n && IsCRLF(p, i, n)) i += 2;
    if (i < n && p[i] == 0) {
        text.resize(i);
    } else if (i < n) {
        std::u16string out;
        ReserveText(out, n + n / 16 + 2);
        out.append(p, i);
        for (;;) {
            const size_t at = NextBreakOrZero(p, i, n);
            out.append(p + i, at - i);
            if (at == n || p[at] == 0) break;
            out += u"\r\n";
            i = at + (IsCRLF(p, at, n) ? 2 : 1);
        }
        text = std::move(out);
    }
    if (!text.empty() && text.back() != u'\n') text += u"\r\n";
    return text;
}

// ---------------------------------------------------------------------------

bool ConvertATextFileAnsiToUTF16(const std::u16string& file_name, LCID locale) {
    if (!FileExistsW(file_name)) return false;
    fs::path backup;
    bool made_backup = false;
    try {
        const fs::path target = RealTarget(file_name);
        TFileBytes bytes;
        ReadFileBytes(FromPath(target), bytes);
        const auto size = static_cast<int64_t>(bytes.size());
        TFileContentsTypes kind;
        if (NonTextHead(bytes.data(), size, kind)) return false;

        const int32_t code_page = LCIDToCodePage(locale);
        std::u16string text;
        const TTextDecoding d = DecodeUndeclaredText(
            bytes.data(), size, code_page > 0 ? static_cast<uint32_t>(code_page) : CP_ACP, text);
        if (d.encoding == te_UTF16LE || d.encoding == te_UTF16BE) return true;
        // Only an exact conversion replaces the file: no malformed UTF-8, no
        // byte the code page has no character for.
        if (d.replaced) return false;
        if (d.encoding == te_8_bit && size > 0 &&
            (size > std::numeric_limits<int32_t>::max() ||
             MultiByteToWideChar(d.code_page, MB_ERR_INVALID_CHARS,
                                 reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<int32_t>(size), nullptr, 0) == 0))
            return false;

        // Keep the original bytes, checked, before the file is replaced.
        backup = target;
        backup += ".original";
        std::error_code ec;
        if (fs::exists(backup, ec)) {
            if (!SameBytes(backup, bytes)) return false;  // an older original: never lose it
        } else {
            made_backup = true;
            SaveKeepingPermissions(
                backup,
                [&](TStream& s) {
                    s.WriteBuffer(bytes.data(), size);
                    return true;
                },
                &target);
            if (!SameBytes(backup, bytes)) throw EWriteError(u"Backup differs from the original");
        }
        bytes = {};

        SaveKeepingPermissions(target, [&](TStream& s) {
            static constexpr uint8_t kMark[2] = {0xFF, 0xFE};
            s.WriteBuffer(kMark, 2);
            s.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
            return true;
        });
        return true;
    } catch (const std::exception&) {
        if (made_backup) {
            std::error_code ec;
            fs::remove(backup, ec);
        }
        return false;
    }
}

bool SavedTextAsStream(std::u16string_view text, const std::u16string& file_name) {
    if (text.empty()) return false;
    return SaveKeepingPermissions(RealTarget(file_name), [&](TStream& s) {
        static constexpr uint8_t kMark[2] = {0xFF, 0xFE};
        s.WriteBuffer(kMark, 2);
        s.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
        return true;
    });
}

}  // namespace cv
