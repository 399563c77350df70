/* The host's look at a text: the library's encoding rules, applied to the
 * file's bytes as they are read block by block. */
#define _GNU_SOURCE
#include "tools/cv7host_texts.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "runtime/files/kernel_files.h"

#define FIRST_CHUNK_BYTES 2097152 /* the reader decides UTF-16 on its first chunk */
#define BLOCK_BYTES (1 << 20)
#define ZERO_WINDOW (64 << 10)

/* ---- the UTF-16 test: little-endian units, evidence gathered piece by piece ---- */

typedef struct Utf16Evidence {
    size_t seen; /* bytes of the first ZERO_WINDOW looked at */
    bool zero_seen, pending_lead, illegal, has_odd;
    uint8_t odd;
    int64_t units, hi_zero, lo_zero, ascii_pairs;
} Utf16Evidence;

static bool Printable(uint8_t c) { return c >= 0x20 && c < 0x80; }

static void Utf16Unit(Utf16Evidence *e, uint8_t lo, uint8_t hi) {
    ++e->units;
    if (hi >= 0xD8 && hi <= 0xDB) { /* lead surrogate */
        if (e->pending_lead) e->illegal = true;
        e->pending_lead = true;
        return;
    }
    if (hi >= 0xDC && hi <= 0xDF) { /* trail surrogate */
        if (!e->pending_lead) e->illegal = true;
        e->pending_lead = false;
        return;
    }
    if (e->pending_lead) {
        e->illegal = true;
        return;
    }
    if (hi == 0) {
        bool allowed_control = (lo >= 0x09 && lo <= 0x0D) || lo == 0x1A;
        if (lo < 0x20 && !allowed_control) e->illegal = true;
        ++e->hi_zero;
    } else if (lo == 0) {
        ++e->lo_zero;
    } else if (hi == 0xFF && lo >= 0xFE) {
        e->illegal = true;
    } else if (Printable(lo) && Printable(hi)) {
        ++e->ascii_pairs;
    }
}

static void Utf16Feed(Utf16Evidence *e, const uint8_t *p, size_t n) {
    if (e->illegal) return;
    /* UTF-16 text of any script has units with a zero high byte (spaces,
     * line ends, digits) early on. */
    if (!e->zero_seen) {
        size_t window = n < ZERO_WINDOW - e->seen ? n : ZERO_WINDOW - e->seen;
        if (memchr(p, 0, window) != NULL) {
            e->zero_seen = true;
        } else if (e->seen + window == ZERO_WINDOW) {
            e->illegal = true;
            return;
        }
        e->seen += window;
    }
    size_t i = 0;
    if (e->has_odd && n > 0) {
        Utf16Unit(e, e->odd, p[0]);
        e->has_odd = false;
        i = 1;
    }
    while (i + 2 <= n && !e->illegal) {
        /* Four units of zero high byte and a low byte from 0x20 to 0xFF
         * (printable ASCII, Latin-1) count as Utf16Unit counts them. */
        if (i + 8 <= n && !e->pending_lead) {
            uint64_t v;
            memcpy(&v, p + i, 8);
            const uint64_t lo = v & 0x00FF00FF00FF00FFull;
            if ((v & 0xFF00FF00FF00FF00ull) == 0 &&
                ((lo + 0x00E000E000E000E0ull) & 0x0100010001000100ull) == 0x0100010001000100ull) {
                e->units += 4;
                e->hi_zero += 4;
                i += 8;
                continue;
            }
        }
        Utf16Unit(e, p[i], p[i + 1]);
        i += 2;
    }
    if (i < n && !e->illegal) {
        e->odd = p[i];
        e->has_odd = true;
    }
}

static bool Utf16Accepted(const Utf16Evidence *e) {
    return !e->illegal && !e->pending_lead && !e->has_odd && e->units > 0 && e->hi_zero > 0 &&
           e->hi_zero >= e->lo_zero && e->hi_zero * 32 >= e->units && e->ascii_pairs * 2 < e->units;
}

/* ---- well-formed UTF-8, a sequence possibly split between blocks ---- */

typedef struct Utf8Check {
    uint8_t carry[4];
    size_t pending; /* bytes of an unfinished sequence in carry */
    bool failed, multibyte;
} Utf8Check;

/* The length of the well-formed sequence at p (n bytes left): 0 when it is
 * malformed, -1 when it is cut off by the end of the bytes. */
static int Utf8Sequence(const uint8_t *p, size_t n) {
    uint8_t c = p[0];
    if (c < 0x80) return 1;
    int length;
    uint8_t least = 0x80, most = 0xBF; /* the second byte's range */
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3;
    else if (c >= 0xF0 && c <= 0xF4) length = 4;
    else return 0;
    if (c == 0xE0) least = 0xA0;
    else if (c == 0xED) most = 0x9F; /* no surrogates */
    else if (c == 0xF0) least = 0x90;
    else if (c == 0xF4) most = 0x8F; /* nothing above U+10FFFF */
    for (int k = 1; k < length; ++k) {
        if ((size_t)k >= n) return -1;
        uint8_t lo = k == 1 ? least : 0x80, hi = k == 1 ? most : 0xBF;
        if (p[k] < lo || p[k] > hi) return 0;
    }
    return length;
}

/* The end of the run of bytes below 0x80 from i (at most n), eight at a time
 * while they last. */
static size_t AsciiRunEnd(const uint8_t *p, size_t i, size_t n) {
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        memcpy(&eight, p + i, sizeof eight);
        if (eight & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

static void Utf8Feed(Utf8Check *u, const uint8_t *p, size_t n) {
    if (u->failed) return;
    size_t i = 0;
    while (u->pending > 0 && i < n) {
        u->carry[u->pending++] = p[i++];
        int got = Utf8Sequence(u->carry, u->pending);
        if (got == 0) {
            u->failed = true;
            return;
        }
        if (got > 0) {
            u->multibyte = true;
            u->pending = 0;
        }
    }
    while (i < n) {
        if (p[i] < 0x80) {
            i = AsciiRunEnd(p, i, n);
            continue;
        }
        int got = Utf8Sequence(p + i, n - i);
        if (got == 0) {
            u->failed = true;
            return;
        }
        if (got < 0) {
            u->pending = n - i;
            memcpy(u->carry, p + i, u->pending);
            return;
        }
        u->multibyte = true;
        i += (size_t)got;
    }
}

/* ---- the look ---- */

static bool Begins(const uint8_t *head, size_t n, const char *bytes, size_t count) {
    return n >= count && memcmp(head, bytes, count) == 0;
}

/* A UTF-16 byte-order mark, either order. */
static bool Marked16(const uint8_t *head, size_t n) {
    return Begins(head, n, "\xFF\xFE", 2) || Begins(head, n, "\xFE\xFF", 2);
}

/* An archive or a compound document: never taken for UTF-8. */
static bool NonTextHead(const uint8_t *head, size_t n) {
    return Begins(head, n, "\xD0\xCF\x11\xE0", 4) || Begins(head, n, "\xDB\xA5\x2D\x00", 4) ||
           Begins(head, n, "PK\x03\x04", 4);
}

static TextLook Unreadable(int value) {
    TextLook look = {TEXT_UNREADABLE, value};
    return look;
}

/* A NUL-holding text's first chunk read again with each unit's bytes
 * swapped: whether it passes the UTF-16 test so, as big-endian UTF-16
 * without a mark does. */
static bool BigEndian16(int fd, uint8_t *block, size_t first) {
    if (first < 4 || first % 2 != 0) return false;
    Utf16Evidence e;
    memset(&e, 0, sizeof e);
    for (size_t at = 0; at < first;) {
        size_t want = first - at < BLOCK_BYTES ? first - at : BLOCK_BYTES;
        ssize_t got = pread(fd, block, want, (off_t)at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || got % 2 != 0) return false;
        for (ssize_t k = 0; k + 1 < got; k += 2) {
            uint8_t b = block[k];
            block[k] = block[k + 1];
            block[k + 1] = b;
        }
        Utf16Feed(&e, block, (size_t)got);
        at += (size_t)got;
    }
    return Utf16Accepted(&e);
}

static TextLook Decided(const uint8_t *head, size_t head_bytes, size_t total, bool nul, bool high,
                        const Utf16Evidence *first_chunk, const Utf16Evidence *whole, const Utf8Check *utf8);

TextLook LookAtText(const char *path) { return LookAtTextUnless(path, -1); }

/* The signal CV7HOST_TEST_SIGNAL_AT_WAIT names, raised once. */
static void SignalForTests(void) {
    static const struct {
        const char *name;
        int number;
    } signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    static int done = 0;
    if (done) return;
    done = 1;
    const char *name = getenv("CV7HOST_TEST_SIGNAL_AT_WAIT");
    for (size_t k = 0; name != NULL && k < sizeof signals / sizeof signals[0]; ++k)
        if (strcmp(name, signals[k].name) == 0) raise(signals[k].number);
}

int WaitUnlessStopped(int fd, short events, int stop_fd) {
    struct pollfd fds[2] = {{.fd = fd, .events = events}, {.fd = stop_fd, .events = POLLIN}};
    nfds_t count = stop_fd >= 0 ? 2 : 1;
    for (int timeout = 0;; timeout = -1) {
        int ready = poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) return 1; /* the read or write that follows tells why */
        if (ready > 0 && fds[0].revents != 0) return 1;
        if (ready > 0) return 0;
        if (timeout == 0) SignalForTests();
    }
}

/* Whether stop_fd is readable. */
static bool StopCame(int stop_fd) {
    struct pollfd stop = {.fd = stop_fd, .events = POLLIN};
    return stop_fd >= 0 && poll(&stop, 1, 0) > 0;
}

void (*look_block_read_for_tests)(const char *path, size_t total);

/* Whether a plain file, opened as info says, changed while it was read:
 * its size or modification time moved, or its reading (to_end: to its end)
 * did not come to the size it stated. */
static bool ChangedWhileRead(int fd, const struct stat *info, bool to_end, size_t total) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_size != info->st_size || now.st_mtim.tv_sec != info->st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != info->st_mtim.tv_nsec)
        return true;
    return (to_end ? total != (size_t)info->st_size : total > (size_t)info->st_size) && !KernelFile(fd);
}

/* A pipe without a name: one of the kernel's file system of pipes. */
static bool UnnamedPipe(const char *path) {
    struct statfs fs;
    return statfs(path, &fs) == 0 && fs.f_type == PIPEFS_MAGIC;
}

const char *NodeKindAt(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0 || S_ISREG(info.st_mode)) return NULL;
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return UnnamedPipe(path) ? "a pipe" : "a named pipe";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "a device";
}

TextLook LookAtTextUnless(const char *path, int stop_fd) {
    TextLook look = {TEXT_EIGHT_BIT, 0};
    struct stat info;
    /* Opening a named pipe would wait for a writer, or wake one that waits
     * for a reader: it is told apart first, and no open waits. A pipe
     * without a name would lose to the look what the library is to read. */
    if (stat(path, &info) == 0 && S_ISFIFO(info.st_mode)) {
        look.kind = UnnamedPipe(path) ? TEXT_UNNAMED_PIPE : TEXT_PIPE;
        return look;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Unreadable(errno);
    if (fstat(fd, &info) != 0) {
        int value = errno;
        close(fd);
        return Unreadable(value);
    }
    if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        close(fd);
        look.kind = S_ISDIR(info.st_mode) ? TEXT_FOLDER : TEXT_PIPE;
        return look;
    }
    uint8_t *block = malloc(BLOCK_BYTES);
    if (block == NULL) {
        close(fd);
        return Unreadable(ENOMEM);
    }
    uint8_t head[4];
    size_t head_bytes = 0, total = 0;
    bool nul = false, high = false, nul_decided = false, to_end = false;
    Utf16Evidence first_chunk, whole;
    Utf8Check utf8;
    memset(&first_chunk, 0, sizeof first_chunk);
    memset(&whole, 0, sizeof whole);
    memset(&utf8, 0, sizeof utf8);
    for (;;) {
        if (StopCame(stop_fd)) {
            look.kind = TEXT_STOPPED;
            break;
        }
        ssize_t got = read(fd, block, BLOCK_BYTES);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            if (WaitUnlessStopped(fd, POLLIN, stop_fd)) continue;
            look.kind = TEXT_STOPPED;
            break;
        }
        if (got < 0) {
            look = Unreadable(errno);
            break;
        }
        if (got == 0) {
            to_end = true;
            break;
        }
        size_t n = (size_t)got;
        while (head_bytes < sizeof head && head_bytes - total < n) {
            head[head_bytes] = block[head_bytes - total];
            ++head_bytes;
        }
        /* A mark or an archive's head decides at once. */
        if (head_bytes >= 3 && (Marked16(head, head_bytes) || Begins(head, head_bytes, "\xEF\xBB\xBF", 3))) {
            look.kind = TEXT_UNICODE;
            break;
        }
        if (Begins(head, head_bytes, "PK\x03\x04", 4)) {
            look.kind = TEXT_ZIP;
            break;
        }
        /* The first chunk decides, as the reader decides UTF-16 on it: NUL
         * bytes after it are read as any byte that is no letter. */
        if (total < FIRST_CHUNK_BYTES) {
            size_t in_first = FIRST_CHUNK_BYTES - total < n ? FIRST_CHUNK_BYTES - total : n;
            Utf16Feed(&first_chunk, block, in_first);
            if (!nul && memchr(block, 0, in_first) != NULL) nul = true;
        }
        Utf16Feed(&whole, block, n);
        Utf8Feed(&utf8, block, n);
        if (!high) high = AsciiRunEnd(block, 0, n) < n;
        total += n;
        if (look_block_read_for_tests != NULL && S_ISREG(info.st_mode)) look_block_read_for_tests(path, total);
        /* So does a whole first chunk taken for UTF-16. */
        if (total >= FIRST_CHUNK_BYTES && Utf16Accepted(&first_chunk)) {
            look.kind = TEXT_UNICODE;
            break;
        }
        /* NUL bytes in a first chunk that is no UTF-8 of several-byte
         * characters: a binary file, whatever follows. */
        if (total >= FIRST_CHUNK_BYTES && nul && (utf8.failed || !utf8.multibyte)) {
            nul_decided = true;
            break;
        }
    }
    if (look.kind == TEXT_EIGHT_BIT) {
        size_t first = total < FIRST_CHUNK_BYTES ? total : FIRST_CHUNK_BYTES;
        if (nul_decided) look.kind = TEXT_NUL;
        else look = Decided(head, head_bytes, total, nul, high, &first_chunk, &whole, &utf8);
        if (look.kind == TEXT_NUL && BigEndian16(fd, block, first)) look.kind = TEXT_NUL_UTF16BE;
    }
    if (look.kind != TEXT_STOPPED && look.kind != TEXT_UNREADABLE && S_ISREG(info.st_mode) &&
        ChangedWhileRead(fd, &info, to_end, total))
        look.kind = TEXT_CHANGED;
    free(block);
    close(fd);
    return look;
}

/* What the bytes read to the end make of an 8-bit reading. */
static TextLook Decided(const uint8_t *head, size_t head_bytes, size_t total, bool nul, bool high,
                        const Utf16Evidence *first_chunk, const Utf16Evidence *whole, const Utf8Check *utf8) {
    TextLook look = {TEXT_EIGHT_BIT, 0};
    bool marked16, marked8;
    if (total == 0) {
        look.kind = TEXT_EMPTY;
        return look;
    }
    if (Begins(head, head_bytes, "PK\x03\x04", 4)) {
        look.kind = TEXT_ZIP;
        return look;
    }
    size_t first = total < FIRST_CHUNK_BYTES ? total : FIRST_CHUNK_BYTES;
    marked16 = first >= 3 && Marked16(head, head_bytes);
    bool found16 = first >= 4 && first % 2 == 0 && Utf16Accepted(first_chunk);
    marked8 = first >= 3 && Begins(head, head_bytes, "\xEF\xBB\xBF", 3);
    bool found8 = total >= 4 && !NonTextHead(head, head_bytes) &&
                  !(total % 2 == 0 && Utf16Accepted(whole)) && !utf8->failed && utf8->pending == 0 &&
                  utf8->multibyte;
    if (marked16 || found16 || marked8 || found8) look.kind = TEXT_UNICODE;
    else if (nul) look.kind = TEXT_NUL;
    else if (high) look.kind = TEXT_CODE_PAGE;
    else look.kind = TEXT_EIGHT_BIT;
    return look;
}
