/*
 * Appends UTF-16 entries to a log file, each prefixed by the running tool's code. Each entry opens
 * the file, appends and closes it again, and the open that creates the file also writes the
 * byte-order mark. While a write is in progress, log_busy is set, so a nested entry is parked
 * instead of written; the next write puts parked texts out first. Any failure to open, write or
 * close switches keeping_log off, and later entries are then dropped. Initialization and
 * finalization reset the shared state, and finalization first writes any parked texts as one
 * entry.
 */
#include "runtime/identity/logging_utilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"

namespace cv {

bool keeping_log = false;

namespace {

std::u16string log_filename;
// True only while WriteEntry holds the file; an entry added meanwhile (from write_hook, for
// instance) is parked instead of opening the file a second time.
bool log_busy = false;
// Texts that arrived during a write, in arrival order, each already carrying the line break its
// caller asked for.
std::vector<std::u16string> parked;
void (*write_hook)() = nullptr;

const char16_t kCRLF[] = u"\r\n";

// Resets log_busy even when the write throws, so one failed write doesn't leave every later entry
// parked.
class BusyGuard {
public:
    BusyGuard() { log_busy = true; }
    ~BusyGuard() { log_busy = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Marks the descriptor closed before calling close, so the destructor never closes it twice,
    // and reports close's result so the caller can treat a failed close as a failed write.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the loop advances by what was taken and retries a call
// interrupted by a signal; any other error returns false, possibly after part of the data went
// out.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens the log for appending, creating it with its byte-order mark when new.
int OpenLog(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // Any error other than a missing file is returned as -1; only a missing file leads to
    // creation.
    if (fd >= 0 || errno != ENOENT) return fd;
    // O_EXCL means the mark is written only by the call that actually creates the file; if the
    // file appeared between the two opens, this open fails.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fd;
    static const unsigned char bom[2] = {0xFF, 0xFE};
    if (!WriteAll(fd, bom, 2)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void WriteEntry(const std::u16string& entry) {
    if (!keeping_log || log_filename.empty()) return;
    if (log_busy) {
        parked.push_back(entry);
        return;
    }
    BusyGuard guard;
    try {
        Fd fd(OpenLog(UTF8Encode(log_filename)));
        if (fd.get() < 0) {
            keeping_log = false;
            return;
        }
        std::u16string out;
        // Parked texts come first without a prefix of their own, each followed by CRLF, then one
        // blank line; e.g. parked "a" and entry "b\r\n" from the word list give "a\r\n\r\n(W):
        // b\r\n".
        if (!parked.empty()) {
            for (const auto& p : parked) {
                out += p;
                out += kCRLF;
            }
            out += kCRLF;
            // Cleared once copied into out, so they are lost if the write below fails.
            parked.clear();
        }
        out += LogPrefix(current_tool_var);
        out += entry;
        // Runs with the file open and log_busy set, so anything the hook logs is parked for the
        // next write.
        if (write_hook) write_hook();
        bool ok = WriteAll(fd.get(), out.data(), out.size() * sizeof(char16_t));
        // close runs even after a failed write, and either failure switches logging off.
        ok = fd.close() && ok;
        if (!ok) keeping_log = false;
    } catch (...) {
        keeping_log = false;
    }
}

}  // namespace

std::u16string LogPrefix(tool_type tool) {
    switch (tool) {
        case tt_wordlist: return u"(W): ";
        case tt_kwicker: return u"(C): ";
        case tt_keywords: return u"(K): ";
        case tt_Vadodevuz: return u"(CHRG): ";
        // With kCVMajorVersion 7 this gives "(CV7): ".
        case tt_shell: return u"(CV" + IntToStr(kCVMajorVersion) + u"): ";
        case tt_text_converter: return u"(TXC): ";
        case tt_CVconcgram: return u"(CGR): ";
        case tt_language_chooser: return u"(LNG): ";
        case tt_viewer_aligner: return u"(VA): ";
        case tt_character_profiler: return u"(CA): ";
        case tt_minimal_pairs: return u"(MP): ";
        case tt_file_utilities: return u"(FU): ";
        case tt_API_tool: return u"(API): ";
        case tt_file_viewer: return u"(FV): ";
        case tt_corpus_checker: return u"(CC): ";
        case tt_tokenpool: return u"(TKP): ";
        default: return u"(?\?)";
    }
}

void AddToLogFile(const std::u16string& text, bool new_line) {
    // The line break follows the text; WriteEntry puts the prefix before it.
    if (new_line)
        WriteEntry(text + kCRLF);
    else
        WriteEntry(text);
}

std::u16string GetLogFilename() { return log_filename; }

void SetLogFilename(const std::u16string& name) { log_filename = name; }

void StartNewLogSection() {
    AddToLogFile(u"**********");
    const TFormatSettings& fs = FormatSettings();
    AddToLogFile(u"LOG STARTED at " +
                 FormatDateTime(fs.ShortDateFormat + u" " + fs.LongTimeFormat, Now(), fs));
}

void ClearLogFile() {
    try {
        if (log_filename.empty()) return;
        std::error_code ec;
        const auto path = ToPath(log_filename);
        if (!std::filesystem::exists(path, ec)) return;
        // Nothing is logged when removal fails; after a removal the header goes through the normal
        // path, so OpenLog recreates the file with a fresh mark, but only while keeping_log is on.
        if (!std::filesystem::remove(path, ec) || ec) return;
        StartNewLogSection();
    } catch (...) {
    }
}

void SetLogWriteHookForTests(void (*hook)()) { write_hook = hook; }

// Leaves keeping_log and write_hook as they are.
void logging_utilities_initialization() {
    parked.clear();
    log_filename.clear();
    log_busy = false;
}

void logging_utilities_finalization() {
    if (!parked.empty()) {
        std::u16string text;
        for (const auto& p : parked) {
            text += p;
            text += kCRLF;
        }
        parked.clear();
        AddToLogFile(text, true);
    }
    // Also empties anything parked during that final write.
    parked.clear();
    log_filename.clear();
}

}  // namespace cv
