/* cv7host: a command-line host of CV7_General_API_DLL, written against the
 * public headers api/cv7_api.h, platform/win/cv7_messages.h and
 * platform/vcl/cv7_saves.h alone. It loads the library by path, registers a
 * window handle and a yield procedure of its own, and runs the commands of
 * its command line in order, each calling one export. Rows come out as
 * tab-separated UTF-8. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <ftw.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "api/cv7_api.h"
#include "platform/vcl/cv7_saves.h"
#include "platform/win/cv7_messages.h"
#include "tools/cv7host_texts.h"

#define CV7_LIBRARY_NAME "libCV7_General_API_DLL.so"

/* The host's own window handle: neither 0 (none) nor 1 (the library's own). */
#define HOST_WINDOW ((cv7_hwnd)0x4356)

#define MSG_PROGRESS CV7_EVENT_MESSAGE
#define CODE_PERCENT_THIS 6104u
#define CODE_PERCENT_OVERALL 6105u
#define CODE_SHORT_MESSAGE 6113u
#define CODE_PROGRESS_FIRST 6100u
#define CODE_PROGRESS_LAST 6113u

#define EXIT_FALSE 1
#define EXIT_USAGE 2
#define EXIT_SKIPPED 3
#define EXIT_INCOMPLETE 4
/* A stop: 128 + its signal's number (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP). */
#define EXIT_INTERRUPTED (128 + (int)interrupted)

/* The exports, the message and progress routines of cv7_messages.h and the
 * save rule of cv7_saves.h. */
#define CV7_EXPORTS \
    CV7_API_FUNCTIONS(X) X(PeekMessage) X(GetMessageText) X(GetProgressParams) X(SaveOnlyThroughGivenDescriptors)

typedef struct Api {
#define X(name) __typeof__(&name) name;
    CV7_EXPORTS
#undef X
} Api;

static Api api;

/* ---- Text ---- */

/* The code point of the UTF-16 text at i (at most max units): a pair makes
 * one, an unpaired surrogate U+FFFD; i moves past it. */
static uint32_t NextCodePoint(const char16_t *text, size_t max, size_t *i) {
    uint32_t c = text[*i];
    if (c >= 0xD800 && c <= 0xDBFF && *i + 1 < max && text[*i + 1] >= 0xDC00 && text[*i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[*i + 1] - 0xDC00);
        ++*i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    ++*i;
    return c;
}

/* The UTF-8 bytes of a code point into out; their number. */
static size_t EncodeUtf8(uint32_t c, char out[4]) {
    if (c < 0x80) {
        out[0] = (char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (char)(0xC0 | (c >> 6));
        out[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (char)(0xE0 | (c >> 12));
        out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (c >> 18));
    out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

/* Writes UTF-16 text (at most max units, up to its NUL) as UTF-8. Control
 * characters become spaces so that a row stays one tab-separated line;
 * unpaired surrogates become U+FFFD. */
static void PutText(FILE *out, const char16_t *text, size_t max) {
    if (text == NULL) return;
    char bytes[512];
    size_t used = 0;
    for (size_t i = 0; i < max && text[i] != 0;) {
        if (used > sizeof bytes - 4) {
            fwrite(bytes, 1, used, out);
            used = 0;
        }
        uint32_t c = text[i];
        if (c >= 0x20 && c < 0x7F) {
            bytes[used++] = (char)c;
            ++i;
            continue;
        }
        c = NextCodePoint(text, max, &i);
        if (c < 0x20 || c == 0x7F) c = ' ';
        used += EncodeUtf8(c, bytes + used);
    }
    fwrite(bytes, 1, used, out);
}

/* A NUL-terminated UTF-8 copy of UTF-16 text (malloc'd), or NULL. */
static char *Utf8Of(const char16_t *text, size_t max) {
    if (text == NULL) return NULL;
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    char *out = malloc(n * 3 + 1);
    if (out == NULL) return NULL;
    size_t o = 0;
    for (size_t i = 0; i < n;) o += EncodeUtf8(NextCodePoint(text, n, &i), out + o);
    out[o] = 0;
    return out;
}

/* A NUL-terminated UTF-16 copy of UTF-8 text (malloc'd), or NULL when the
 * text is not well-formed UTF-8. */
static char16_t *Utf16Of(const char *text) {
    const unsigned char *s = (const unsigned char *)text;
    size_t n = strlen(text);
    char16_t *out = malloc((n + 1) * sizeof *out);
    if (out == NULL) return NULL;
    size_t o = 0;
    for (size_t i = 0; i < n;) {
        uint32_t c = s[i];
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (extra == 4 || i + extra >= n) goto bad;
        if (extra > 0) c &= 0x3Fu >> extra;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) goto bad;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) goto bad;
        i += extra + 1;
        if (c >= 0x10000) {
            out[o++] = (char16_t)(0xD800 + ((c - 0x10000) >> 10));
            out[o++] = (char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[o++] = (char16_t)c;
        }
    }
    out[o] = 0;
    return out;
bad:
    free(out);
    return NULL;
}

/* ---- Rows ---- */

/* Why the rows could not be written to standard output (an errno value),
 * or 0: the first failure of a write or a flush. */
static int rows_errno = 0;

/* Whether the rows so far went out; takes note of the first failure. */
static int RowsWritten(void) {
    if (rows_errno == 0 && ferror(stdout)) rows_errno = errno != 0 ? errno : EIO;
    return rows_errno == 0;
}

/* Flushes the rows so far, before a line on standard error; whether they
 * went out. */
static int FlushRows(void) {
    errno = 0;
    if (fflush(stdout) != 0 && rows_errno == 0) rows_errno = errno != 0 ? errno : EIO;
    return RowsWritten();
}

/* A standard stream that is closed gets /dev/null in its place, opened so
 * that writing to it fails: a file the run opens can never take its number
 * and receive the rows. Like every descriptor of the host's own it is
 * close-on-exec, so that no save writes through it by name (/dev/stdout). */
static void HoldClosedStreams(void) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (held >= 0 && held != fd) {
            dup3(held, fd, O_CLOEXEC);
            close(held);
        }
    }
}

/* ---- Tools ---- */

static const char *const tool_names[] = {
    "wordlist", "kwicker", "keywords", "Vadodevuz", "shell", "any_main_tool", "text_converter",
    "CVconcgram", "spare_tool", "language_chooser", "spare_convert16bit", "viewer_aligner",
    "spare_pagefetch", "character_profiler", "minimal_pairs", "file_utilities", "API_tool",
    "file_viewer", "corpus_checker", "version_checker", "tokenpool", "no_tool_at_all"};
#define TOOL_COUNT ((int)(sizeof tool_names / sizeof tool_names[0]))

static void PutTool(FILE *out, unsigned tool) {
    if (tool < (unsigned)TOOL_COUNT)
        fputs(tool_names[tool], out);
    else
        fprintf(out, "%u", tool);
}

/* ---- Progress, messages and Ctrl-C ---- */

/* The signal of the stop (SIGINT, SIGTERM or SIGHUP), 0 before one. */
static volatile sig_atomic_t interrupted = 0;
/* The stop pipe: a byte is written to it at every stop signal, so that a
 * wait polling its read end beside what it waits for never misses a stop.
 * A stop is the signal noted: bytes in the pipe alone are none (StopNoted). */
static int stop_pipe[2] = {-1, -1};
/* Set once a "stopped: ..." line is out, the library's or the host's. */
static int stop_said = 0;
#define STOPPED_PREFIX "stopped:"
static int show_progress = 1;
static int show_notices = 0;
static struct timespec run_start;
static double last_line = -1e9;

/* Messages other than progress events, kept for printing after the run,
 * with the text an event carries (UTF-8, malloc'd; NULL for none), taken
 * when the message is: the library keeps its texts for a while only. */
typedef struct Kept {
    MSG msg;
    char *text;
} Kept;
static Kept *kept = NULL;
static size_t kept_count = 0, kept_room = 0;

static void OnStopSignal(int sig) {
    int saved = errno;
    if (!interrupted) interrupted = sig;
    ssize_t written = write(stop_pipe[1], "", 1); /* fails only when full: readable already */
    (void)written;
    errno = saved;
}

/* Whether a stop came, once a wait found the stop pipe readable: only when
 * a stop signal was noted. Bytes that something else put into the pipe are
 * taken out; the handler notes the signal before it writes its byte, so a
 * byte of its taken out meanwhile is put back. */
static int StopNoted(void) {
    if (interrupted) return 1;
    char bytes[64];
    while (read(stop_pipe[0], bytes, sizeof bytes) > 0) continue;
    if (!interrupted) return 0;
    ssize_t written = write(stop_pipe[1], "", 1);
    (void)written;
    return 1;
}

/* SIGINT (Ctrl-C), SIGTERM (kill, service managers) and SIGHUP (a closed
 * terminal; left ignored when it is at the start, as under nohup) stop the
 * host; a second signal of the same kind ends it at once. */
static void HandleStopSignals(void) {
    if (pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe[0] = stop_pipe[1] = -1; /* waits see no stop */
    static const int stops[] = {SIGINT, SIGTERM, SIGHUP};
    for (size_t k = 0; k < sizeof stops / sizeof stops[0]; ++k) {
        struct sigaction on_stop, was;
        memset(&on_stop, 0, sizeof on_stop);
        on_stop.sa_handler = OnStopSignal;
        on_stop.sa_flags = SA_RESETHAND;
        if (stops[k] == SIGHUP && sigaction(SIGHUP, NULL, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(stops[k], &on_stop, NULL);
    }
}

/* Standard output or error as a stream whose writes wait for room beside
 * the stop pipe: a reader that stops reading holds the host until a stop,
 * and no longer. Into a pipe, a socket or a terminal each write is of at
 * most PIPE_BUF bytes, which the room poll reports takes without waiting. */
typedef struct Outlet {
    int fd;
    size_t most;
} Outlet;

/* Writes all n bytes (a stream takes a short write for a failure): fewer,
 * or -1, when a stop came while the fd had no room, or a write failed. */
static ssize_t WriteOutlet(void *cookie, const char *bytes, size_t n) {
    const Outlet *out = cookie;
    size_t done = 0;
    while (done < n) {
        if (!WaitUnlessStopped(out->fd, POLLOUT, stop_pipe[0])) {
            if (!StopNoted()) continue;
            errno = EINTR;
            break;
        }
        ssize_t put = write(out->fd, bytes + done, n - done < out->most ? n - done : out->most);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += (size_t)put;
    }
    return done > 0 || n == 0 ? (ssize_t)done : -1;
}

static FILE *OutletOf(FILE *stream, int fd, Outlet *out, int mode) {
    struct stat info;
    out->fd = fd;
    out->most = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) ? SIZE_MAX : PIPE_BUF;
    cookie_io_functions_t io = {.write = WriteOutlet};
    FILE *outlet = fopencookie(out, "w", io);
    if (outlet == NULL) return stream;
    setvbuf(outlet, NULL, mode, BUFSIZ);
    return outlet;
}

static void UseStoppableStandardStreams(void) {
    static Outlet rows, lines;
    fflush(stdout);
    stdout = OutletOf(stdout, STDOUT_FILENO, &rows, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF);
    stderr = OutletOf(stderr, STDERR_FILENO, &lines, _IONBF);
}

static double Elapsed(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - run_start.tv_sec) + (double)(now.tv_nsec - run_start.tv_nsec) / 1e9;
}

/* The first progress line of a run at once, then at most one a second. */
static int LineDue(void) {
    double now = Elapsed();
    if (now - last_line < 1.0) return 0;
    last_line = now;
    fprintf(stderr, "%6.1fs ", now);
    return 1;
}

static void ShowProgressRecord(unsigned tool) {
    if (!LineDue()) return;
    tProgressParams p;
    memset(&p, 0, sizeof p);
    api.GetProgressParams(&p);
    PutTool(stderr, tool);
    fprintf(stderr, " %3d%% %3d%% ", (int)p.percent_this_text, (int)p.percent_overall);
    PutText(stderr, p.mensagem_curta, sizeof p.mensagem_curta / sizeof p.mensagem_curta[0]);
    fputc('\n', stderr);
}

/* The text a library event carries, or NULL. */
static char *EventText(const MSG *msg) {
    unsigned code = (unsigned)(msg->wParam & 0xFFFF);
    if (msg->message != CV7_EVENT_MESSAGE ||
        (code != CV7_EVENT_FAILURE && code != CV7_EVENT_SKIPPED && code != CV7_EVENT_NOTICE &&
         code != CV7_EVENT_MEMORY_SHORT))
        return NULL;
    int32_t length = api.GetMessageText(msg->lParam, NULL, 0);
    if (length <= 0) return NULL;
    char16_t *wide = malloc(((size_t)length + 1) * sizeof *wide);
    if (wide == NULL) return NULL;
    api.GetMessageText(msg->lParam, wide, length + 1);
    char *text = Utf8Of(wide, (size_t)length + 1);
    free(wide);
    return text;
}

static void Keep(const MSG *msg) {
    if (kept_count == kept_room) {
        size_t room = kept_room ? kept_room * 2 : 16;
        Kept *grown = realloc(kept, room * sizeof *grown);
        if (grown == NULL) return; /* out of memory: the message is dropped */
        kept = grown;
        kept_room = room;
    }
    kept[kept_count].msg = *msg;
    kept[kept_count].text = EventText(msg);
    ++kept_count;
}

static int IsProgressEvent(const MSG *msg) {
    unsigned code = (unsigned)(msg->wParam & 0xFFFF);
    return msg->message == MSG_PROGRESS && code >= CODE_PROGRESS_FIRST && code <= CODE_PROGRESS_LAST;
}

/* Takes every queued message: progress events are shown, the rest kept. */
static void DrainQueue(void) {
    MSG msg;
    while (api.PeekMessage(&msg, HOST_WINDOW, 0, 0, CV7_PM_REMOVE)) {
        if (!IsProgressEvent(&msg)) {
            Keep(&msg);
            continue;
        }
        unsigned code = (unsigned)(msg.wParam & 0xFFFF);
        if (show_progress &&
            (code == CODE_PERCENT_THIS || code == CODE_PERCENT_OVERALL || code == CODE_SHORT_MESSAGE))
            ShowProgressRecord((unsigned)((msg.wParam >> 16) & 0xFF));
    }
}

/* The library yields often: a stop is passed on at every call, the queue
 * drained at every DRAIN_EVERY-th (and after each computation). */
#define DRAIN_EVERY 16u

static void Yield(void *data) {
    static unsigned calls = 0;
    (void)data;
    if (++calls % DRAIN_EVERY == 0) DrainQueue();
    if (interrupted) api.StopProcessing();
}

static void ShowNOutOf(void *data, int32_t n, int32_t out_of, const char16_t *msg) {
    (void)data;
    if (!LineDue()) return;
    fprintf(stderr, "%d/%d ", (int)n, (int)out_of);
    PutText(stderr, msg, 101);
    fputc('\n', stderr);
}

static void ShowPosition(void *data, int32_t percent, uint8_t overall) {
    (void)data, (void)overall;
    if (!LineDue()) return;
    fprintf(stderr, "%3d%%\n", (int)percent);
}

/* Set once a text was left out of a run, or changed while it was read so
 * that only what was read before the change is counted ("PATH changed while
 * it was read: what was read before the change is counted"): the host's
 * status is then EXIT_SKIPPED unless something failed. */
static int texts_skipped = 0;
#define TEXT_CHANGED_NOTICE " changed while it was read: what was read before the change is counted"

/* Set once the library said that memory ran short (CV7_EVENT_MEMORY_SHORT:
 * "Not enough memory to run Dadezidance: N lines kept, the rest not made",
 * "Not enough memory to make the collocates of WORD: no file written for it",
 * ...): the host's status is then EXIT_INCOMPLETE unless something failed. */
static int results_incomplete = 0;

/* The library's events of the code among the messages taken so far. */
static int KeptEvents(unsigned code) {
    DrainQueue();
    int events = 0;
    for (size_t i = 0; i < kept_count; ++i)
        events += kept[i].msg.message == CV7_EVENT_MESSAGE && (kept[i].msg.wParam & 0xFFFF) == code;
    return events;
}

/* The failure events among the messages taken so far. */
static int KeptFailures(void) { return KeptEvents(CV7_EVENT_FAILURE); }

/* Whether the one failure among the messages taken so far begins with head:
 * it is then kept as a notice, printed with the others and failing nothing. */
static int FailureTakenAsNotice(const char *head) {
    if (KeptFailures() != 1) return 0;
    for (size_t i = 0; i < kept_count; ++i) {
        MSG *m = &kept[i].msg;
        if (m->message != CV7_EVENT_MESSAGE || (m->wParam & 0xFFFF) != CV7_EVENT_FAILURE) continue;
        if (kept[i].text == NULL || strncmp(kept[i].text, head, strlen(head)) != 0) return 0;
        m->wParam = (m->wParam & ~(uintptr_t)0xFFFF) | CV7_EVENT_NOTICE;
        return 1;
    }
    return 0;
}

/* The name under which the library reads a --settings FILE of another name:
 * a link to FILE, so that the library knows the file it reads by its device
 * and inode and never writes over it. Its lines name FILE as given instead
 * (settings_given). */
static char settings_link[PATH_MAX + 64];
static const char *settings_given;

/* A line of the library's, with the settings link named as the user gave
 * the file. */
static void PutLibraryLine(const char *text) {
    size_t link = strlen(settings_link);
    const char *at;
    while (link > 0 && (at = strstr(text, settings_link)) != NULL) {
        fprintf(stderr, "%.*s%s", (int)(at - text), text, settings_given);
        text = at + link;
    }
    fprintf(stderr, "%s\n", text);
}

/* After a call: what the library posted to the host's window, in order, one
 * a line on standard error: why a call failed, the texts it skipped, notices
 * of what it changed; other events (a computation's completion, as the code
 * and the tool) only when asked for. The number of failure events. */
static int LibraryReports(void) {
    int failures = KeptFailures();
    FlushRows();
    for (size_t i = 0; i < kept_count; ++i) {
        const MSG *m = &kept[i].msg;
        unsigned code = (unsigned)(m->wParam & 0xFFFF);
        if (m->message == CV7_EVENT_MESSAGE && code == CV7_EVENT_SKIPPED) texts_skipped = 1;
        if (m->message == CV7_EVENT_MESSAGE && code == CV7_EVENT_NOTICE && kept[i].text != NULL &&
            strstr(kept[i].text, TEXT_CHANGED_NOTICE) != NULL)
            texts_skipped = 1;
        if (m->message == CV7_EVENT_MESSAGE && code == CV7_EVENT_MEMORY_SHORT) results_incomplete = 1;
        if (kept[i].text != NULL) {
            if (strncmp(kept[i].text, STOPPED_PREFIX, strlen(STOPPED_PREFIX)) == 0) stop_said = 1;
            PutLibraryLine(kept[i].text);
            free(kept[i].text);
        } else if (m->message == CV7_EVENT_MESSAGE && (code == CV7_EVENT_FAILURE || code == CV7_EVENT_SKIPPED)) {
            fprintf(stderr, "(the library's text of event %u is no longer kept)\n", code);
        } else if (m->message == CV7_EVENT_MESSAGE && show_notices) {
            fprintf(stderr, "%u\t", code);
            PutTool(stderr, (unsigned)((m->wParam >> 16) & 0xFF));
            fputc('\n', stderr);
        }
    }
    kept_count = 0;
    return failures;
}

/* ---- What went wrong ---- */

/* A line of the host's own on standard error, after the rows so far. */
static void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void Say(const char *format, ...) {
    FlushRows();
    if (strncmp(format, STOPPED_PREFIX, strlen(STOPPED_PREFIX)) == 0) stop_said = 1;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

/* After Ctrl-C a call that answers false was stopped: the library's
 * "stopped: ..." line says what was left, and the status is the stop's. */
static int Stopped(void) {
    LibraryReports();
    return EXIT_INTERRUPTED;
}

/* An export answered false: its name, then why: what the library posted,
 * or else what explain (when given) finds. One that memory refused says so
 * itself ("Not enough memory to save PATH: not saved"): its line, and
 * EXIT_INCOMPLETE. */
static int FailWith(const char *export_name, int (*explain)(const void *), const void *data) {
    if (interrupted) return Stopped();
    if (KeptFailures() == 0 && KeptEvents(CV7_EVENT_MEMORY_SHORT) > 0) {
        LibraryReports();
        return EXIT_INCOMPLETE;
    }
    Say("%s: false", export_name);
    if (LibraryReports() == 0 && explain != NULL) explain(data);
    return EXIT_FALSE;
}

static int Fail(const char *export_name) { return FailWith(export_name, NULL, NULL); }

static int Usage(const char *what, const char *value) {
    FlushRows();
    fprintf(stderr, "cv7host: %s: %s\n", what, value);
    return EXIT_USAGE;
}

/* ---- Arguments ---- */

/* A UTF-16 argument; exits on text that is not UTF-8. */
static char16_t *Wide(const char *arg) {
    char16_t *w = Utf16Of(arg);
    if (w == NULL) {
        Usage("not UTF-8 text", arg);
        exit(EXIT_USAGE);
    }
    return w;
}

/* The parsers set their value on every path (0 when the text is not one),
 * so that a caller never reads it unset. */
static int ParseInt(const char *arg, int32_t *value) {
    *value = 0;
    char *end;
    errno = 0;
    long v = strtol(arg, &end, 10);
    if (errno != 0 || end == arg || *end != 0 || v < INT32_MIN || v > INT32_MAX) return 0;
    *value = (int32_t)v;
    return 1;
}

/* A count: a number from 0 to INT32_MAX. */
static int ParseCount(const char *arg, int32_t *count) { return ParseInt(arg, count) && *count >= 0; }

/* A row count: a count, or "all" for the given count. */
static int ParseRows(const char *arg, int32_t all, int32_t *rows) {
    if (strcmp(arg, "all") == 0) {
        *rows = all;
        return 1;
    }
    return ParseCount(arg, rows);
}

static int ParseYesNo(const char *arg, int32_t *value) {
    *value = 0;
    if (strcmp(arg, "yes") == 0) *value = 1;
    else if (strcmp(arg, "no") == 0) *value = 0;
    else return 0;
    return 1;
}

static int ParseKind(const char *arg, int32_t *kind) {
    static const char *const kinds[] = {"search", "tag-context", "exclusion", "context"};
    for (int32_t k = 0; k < 4; ++k)
        if (strcmp(arg, kinds[k]) == 0) {
            *kind = k;
            return 1;
        }
    return ParseInt(arg, kind) && *kind >= 0 && *kind <= 3;
}

static int ParseTool(const char *arg, int32_t *tool) {
    for (int t = 0; t < TOOL_COUNT; ++t)
        if (strcasecmp(arg, tool_names[t]) == 0) {
            *tool = t;
            return 1;
        }
    return ParseInt(arg, tool) && *tool >= 0 && *tool < TOOL_COUNT;
}

static const char *const saved_kinds[] = {"wordlist", "index", "moving-window", "dadezidance", "keywords", "reference"};
#define SAVED_KIND_COUNT (sizeof saved_kinds / sizeof saved_kinds[0])

static int ParseSaved(const char *arg, int32_t *kind) {
    *kind = 0;
    for (size_t k = 0; k < SAVED_KIND_COUNT; ++k)
        if (strcmp(arg, saved_kinds[k]) == 0) {
            *kind = (int32_t)k;
            return 1;
        }
    return 0;
}

static int ParseOrder(const char *arg, int32_t *by_frequency) {
    *by_frequency = 0;
    if (strcmp(arg, "freq") == 0) *by_frequency = 1;
    else if (strcmp(arg, "alpha") == 0) *by_frequency = 0;
    else return 0;
    return 1;
}

static int ParseText(const char *arg, int32_t *unused) {
    (void)unused;
    char16_t *w = Utf16Of(arg);
    free(w);
    return w != NULL;
}

/* The kinds of argument, each with its check and what a wrong one is told. */
static const struct ArgKind {
    char letter;
    int (*parse)(const char *arg, int32_t *value);
    const char *wanted;
} arg_kinds[] = {
    {'w', ParseText, "not UTF-8 text"},
    {'t', ParseTool, "no such tool (a name or a number from 0 to 21)"},
    {'k', ParseKind, "no such kind (search, tag-context, exclusion, context or 0 to 3)"},
    {'n', ParseCount, "not a count from 0 to 2147483647"},
    {'y', ParseYesNo, "not yes or no"},
    {'o', ParseOrder, "not freq or alpha"},
    {'s', ParseSaved, "no such saved name (wordlist, index, moving-window, dadezidance, keywords, reference)"},
};

/* 'r': a row count or "all", checked as a count. */
static int CheckArgument(char letter, const char *arg, const char **wanted) {
    if (letter == 'r') {
        if (strcmp(arg, "all") == 0) return 1;
        letter = 'n';
    }
    for (size_t k = 0; k < sizeof arg_kinds / sizeof arg_kinds[0]; ++k)
        if (arg_kinds[k].letter == letter) {
            int32_t value;
            *wanted = arg_kinds[k].wanted;
            return arg_kinds[k].parse(arg, &value);
        }
    *wanted = "not understood";
    return 0;
}

#define WITH_WIDE(name, arg, body) \
    do {                           \
        char16_t *name = Wide(arg); \
        body;                      \
        free(name);                \
    } while (0)

/* ---- Texts ---- */

/* The tool the host last chose; the library starts with none. */
#define NO_TOOL (TOOL_COUNT - 1)
#define KWICKER_TOOL 1
static int32_t current_tool = NO_TOOL;

/* A set of paths: a hash set with open addressing, never more than half
 * full, that owns its paths. */
typedef struct PathSet {
    char **slots;
    size_t count, room;
} PathSet;

static size_t PathHash(const char *path) {
    size_t h = 14695981039346656037u;
    for (const unsigned char *p = (const unsigned char *)path; *p; ++p) h = (h ^ *p) * 1099511628211u;
    return h;
}

/* The slot of path in slots, or of the empty slot where it goes. */
static char **PathSlot(char **slots, size_t room, const char *path) {
    for (size_t i = PathHash(path) & (room - 1);; i = (i + 1) & (room - 1))
        if (slots[i] == NULL || strcmp(slots[i], path) == 0) return &slots[i];
}

static int PathSetHas(const PathSet *set, const char *path) {
    return set->room > 0 && *PathSlot(set->slots, set->room, path) != NULL;
}

/* Whether the set held path; when it did not, it takes path (malloc'd),
 * or frees it when no room can be made. */
static int PathSetAdd(PathSet *set, char *path) {
    if (PathSetHas(set, path)) {
        free(path);
        return 1;
    }
    if (2 * (set->count + 1) > set->room) {
        size_t room = set->room ? set->room * 2 : 256;
        char **grown = calloc(room, sizeof *grown);
        if (grown == NULL) {
            free(path);
            return 0;
        }
        for (size_t i = 0; i < set->room; ++i)
            if (set->slots[i] != NULL) *PathSlot(grown, room, set->slots[i]) = set->slots[i];
        free(set->slots);
        set->slots = grown;
        set->room = room;
    }
    *PathSlot(set->slots, set->room, path) = path;
    ++set->count;
    return 0;
}

static void PathSetFree(PathSet *set) {
    for (size_t i = 0; i < set->room; ++i) free(set->slots[i]);
    free(set->slots);
    memset(set, 0, sizeof *set);
}

/* The texts warned about, by their real paths, so that a text is warned
 * about once. */
static PathSet warned;

static int WarnedBefore(const char *path) {
    char real[PATH_MAX];
    char *key = strdup(realpath(path, real) != NULL ? real : path);
    return key != NULL && PathSetAdd(&warned, key);
}

/* Why a text that changed while it was looked at is left out: the library's
 * words for one that changed while it read it. */
static const char changed_look[] = "changed while it was read";

/* Why a file cannot be taken as a text, or NULL when it can be. Texts that
 * are empty or cannot be read are left to the library, which skips them. */
static const char *Refusal(TextKind kind) {
    switch (kind) {
        case TEXT_CHANGED: return changed_look;
        case TEXT_ZIP: return "a zip archive: unpack it, the host cannot choose its entries";
        case TEXT_NUL: return "NUL bytes in an 8-bit reading: a binary file";
        case TEXT_NUL_UTF16BE:
            return "NUL bytes in an 8-bit reading: UTF-16 big-endian without a byte-order mark? "
                   "(iconv -f UTF-16BE -t UTF-8 converts it)";
        case TEXT_FOLDER: return "a folder";
        case TEXT_PIPE: return "a named pipe";
        case TEXT_UNNAMED_PIPE: return "a pipe, whose bytes can be read only once: save them to a file";
        default: return NULL;
    }
}

/* A look at a text, until a stop. */
static TextLook LookUnlessStopped(const char *path) {
    TextLook look;
    do look = LookAtTextUnless(path, stop_pipe[0]);
    while (look.kind == TEXT_STOPPED && !StopNoted());
    return look;
}

/* The refusal of a look that Ctrl-C stopped. */
static const char stopped_look[] = "stopped";

/* Looks at a text about to be chosen (until Ctrl-C): says once when it will
 * be read in a code page; the reason it is refused (stopped_look when the
 * look was stopped), or NULL. */
static const char *CheckText(const char *path) {
    TextLook look = LookUnlessStopped(path);
    if (look.kind == TEXT_STOPPED) return stopped_look;
    if (look.kind == TEXT_CODE_PAGE && !WarnedBefore(path))
        Say("read as code page %d: %s", TEXT_CODE_PAGE_USED, path);
    return Refusal(look.kind);
}

/* The i-th text to process of the current tool, as UTF-8 (malloc'd). */
static char *TextToProcess(int32_t i) { return Utf8Of(api.GetAFileToProcess(i), CV7_MAX_PATH_CHARS + 1); }

/* Whether a text's name as GetAFileToProcess gives it is cut: the export
 * gives the first CV7_MAX_PATH_CHARS characters of a longer name (the library
 * keeps it whole), so a name that fills them and names no file is cut. The
 * host cannot look at such a text nor choose it again. */
static int NameIsCut(const char16_t *name) {
    size_t n = 0;
    while (name != NULL && n <= CV7_MAX_PATH_CHARS && name[n] != 0) ++n;
    if (n != CV7_MAX_PATH_CHARS) return 0;
    char *path = Utf8Of(name, n);
    struct stat info;
    int cut = path == NULL || stat(path, &info) != 0 || S_ISDIR(info.st_mode);
    free(path);
    return cut;
}

/* ---- Whole names behind cut ones ---- */

/* A text whose name GetAFileToProcess cuts: its name as given back, and
 * the units of its folder part (up to its last '/'). */
typedef struct CutText {
    char16_t cut[CV7_MAX_PATH_CHARS];
    size_t folder;
    int32_t index;
} CutText;

/* The texts a folder command chose under one cut name, and the files found
 * that it may stand for. */
typedef struct CutName {
    const CutText *texts;
    size_t n_texts;
    char **found;
    size_t count, room;
} CutName;

/* A search for the files behind the cut names of one folder: the files
 * whose names, as the library spells them, begin with a cut name's units
 * and match the mask, in the mask's folder or below it. */
typedef struct CutSearch {
    const char *masks;       /* the mask's name part: masks split at ';' */
    int subfolders;
    const char *folder_real; /* the mask's folder, its real path */
    CutName *names;          /* in CompareCuts order */
    size_t n_names;
} CutSearch;

/* Whether name matches one of masks (split at ';'), letter case aside; a
 * name beginning with '.', a hidden file, matches none. */
static int MaskMatches(const char *masks, const char *name) {
    if (name[0] == '.') return 0;
    char mask[PATH_MAX];
    for (const char *m = masks; *m;) {
        size_t n = strcspn(m, ";");
        snprintf(mask, sizeof mask, "%.*s", (int)n, m);
        if (mask[0] != 0 && fnmatch(mask, name, FNM_CASEFOLD) == 0) return 1;
        m += n + (m[n] == ';');
    }
    return 0;
}

/* The name ends in the text reader's cache extension, which the library
 * passes over. */
static int IsReaderCache(const char *name) {
    static const char cache[] = ".cvpreparsed";
    size_t n = strlen(name);
    return n >= sizeof cache - 1 && strcasecmp(name + n - (sizeof cache - 1), cache) == 0;
}

static void FolderOf(const char *path, char *out, size_t room);

/* Whether the real path inner is outer or lies below it. */
static int Within(const char *outer, const char *inner) {
    size_t n = strlen(outer);
    return strncmp(outer, inner, n) == 0 && (inner[n] == 0 || inner[n] == '/' || strcmp(outer, "/") == 0);
}

/* Whether the folder at path holds the mask's folder (or is it). */
static int HoldsMaskFolder(const CutSearch *s, const char *path) {
    char real[PATH_MAX];
    return realpath(path, real) != NULL && Within(real, s->folder_real);
}

/* Whether the folder at path is the mask's folder, or below it when the
 * command takes sub-folders. */
static int FolderTaken(const CutSearch *s, const char *path) {
    char real[PATH_MAX];
    if (realpath(path, real) == NULL) return 0;
    return s->subfolders ? Within(s->folder_real, real) : strcmp(s->folder_real, real) == 0;
}

static void FoundWhole(CutName *name, const char *path) {
    if (name->count == name->room) {
        size_t room = name->room ? name->room * 2 : 4;
        char **grown = realloc(name->found, room * sizeof *grown);
        if (grown == NULL) return;
        name->found = grown;
        name->room = room;
    }
    char *copy = strdup(path);
    if (copy != NULL) name->found[name->count++] = copy;
}

/* Cut names in one order: by the length of their folder part, then unit by
 * unit (as bytes), so that texts of one name, and names of one folder, come
 * together. */
static int CompareCuts(const CutText *x, const CutText *y) {
    if (x->folder != y->folder) return x->folder < y->folder ? -1 : 1;
    return memcmp(x->cut, y->cut, sizeof x->cut);
}

/* The texts in that order, those of one name in the library's. */
static int CompareCutTexts(const void *a, const void *b) {
    const CutText *x = a, *y = b;
    int order = CompareCuts(x, y);
    return order != 0 ? order : (x->index > y->index) - (x->index < y->index);
}

static int CompareCutToName(const void *key, const void *name) {
    const CutText *text = ((const CutName *)name)->texts;
    return memcmp(key, text->cut, sizeof text->cut);
}

/* The cut name of s's folder that path, spelt by the library, is given back
 * as, or NULL. */
static CutName *CutNameOf(const CutSearch *s, const char *path) {
    char16_t *units = Utf16Of(path);
    if (units == NULL) return NULL;
    size_t n = 0;
    while (n < CV7_MAX_PATH_CHARS && units[n] != 0) ++n;
    CutName *name = n == CV7_MAX_PATH_CHARS ? bsearch(units, s->names, s->n_names, sizeof *s->names, CompareCutToName)
                                            : NULL;
    free(units);
    return name;
}

/* The entries of the folder spelt as prefix (ending in '/', or "" for the
 * working folder), read once: each file taken by the cut name its name is
 * given back as, or by beyond, the cut name a folder above was given back
 * as. Links to folders are not followed, the walk goes no deeper than 64
 * folders, and a stop ends it. */
static void WalkForCut(const CutSearch *s, CutName *beyond, const char *prefix, int depth) {
    DIR *dir = depth > 64 ? NULL : opendir(prefix[0] ? prefix : ".");
    if (dir == NULL) return;
    char path[PATH_MAX];
    int taken = -1; /* whether the folder's texts are taken, once a file asks */
    struct dirent *entry;
    while (!interrupted && (entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if ((size_t)snprintf(path, sizeof path, "%s%s", prefix, entry->d_name) >= sizeof path) continue;
        CutName *name = beyond != NULL ? beyond : CutNameOf(s, path);
        if (name == NULL) continue;
        /* What the entry is: from the folder's listing where it says, else
         * from the entry (a link followed unless it leads to a folder). */
        int is_folder = entry->d_type == DT_DIR, is_file = entry->d_type == DT_REG;
        struct stat link, info;
        if (!is_folder && !is_file) {
            if (lstat(path, &link) != 0) continue;
            is_folder = S_ISDIR(link.st_mode);
            is_file = !is_folder && stat(path, &info) == 0 && S_ISREG(info.st_mode);
        }
        if (is_folder) {
            char deeper[PATH_MAX];
            if ((s->subfolders || HoldsMaskFolder(s, path)) &&
                (size_t)snprintf(deeper, sizeof deeper, "%s/", path) < sizeof deeper)
                WalkForCut(s, name, deeper, depth + 1);
            continue;
        }
        if (!is_file || !MaskMatches(s->masks, entry->d_name) || IsReaderCache(entry->d_name)) continue;
        if (taken < 0) {
            char folder[PATH_MAX];
            FolderOf(path, folder, sizeof folder);
            taken = FolderTaken(s, folder);
        }
        if (taken) FoundWhole(name, path);
    }
    closedir(dir);
}

/* The texts the library said it left out while the current command ran
 * ("skipped: PATH (why)"): each name that may be PATH. */
static void SkippedByTheLibrary(PathSet *skipped) {
    static const char said[] = "skipped: ";
    for (size_t i = 0; i < kept_count; ++i) {
        const char *text = kept[i].text;
        if (text == NULL || (kept[i].msg.wParam & 0xFFFF) != CV7_EVENT_SKIPPED ||
            strncmp(text, said, sizeof said - 1) != 0)
            continue;
        const char *path = text + sizeof said - 1;
        for (const char *end = strstr(path, " ("); end != NULL; end = strstr(end + 1, " (")) {
            char *name = strndup(path, (size_t)(end - path));
            if (name != NULL) PathSetAdd(skipped, name);
        }
    }
}

/* The whole names of the texts from..to-1 that a folder command chose with
 * mask, for those whose names GetAFileToProcess cuts (malloc'd; NULL for the
 * rest, and for a cut name that more or fewer files begin with than the
 * texts it is given back for: the host cannot tell which is which). Each
 * folder that may hold them is read once. */
static char **WholeNames(const char *mask, int32_t subfolders, int32_t from, int32_t to) {
    char **whole = calloc((size_t)to, sizeof *whole);
    if (whole == NULL) return NULL;
    CutText *texts = NULL;
    size_t n_texts = 0, room = 0, n_names = 0;
    for (int32_t i = from; i < to; ++i) {
        const char16_t *name = api.GetAFileToProcess(i);
        if (!NameIsCut(name)) continue;
        if (n_texts == room) {
            size_t more = room ? room * 2 : 16;
            CutText *grown = realloc(texts, more * sizeof *grown);
            if (grown == NULL) break;
            texts = grown;
            room = more;
        }
        CutText *text = &texts[n_texts++];
        memcpy(text->cut, name, sizeof text->cut);
        text->index = i;
        text->folder = CV7_MAX_PATH_CHARS;
        while (text->folder > 0 && text->cut[text->folder - 1] != u'/') --text->folder;
    }
    CutName *names = n_texts > 0 ? calloc(n_texts, sizeof *names) : NULL;
    char folder[PATH_MAX], folder_real[PATH_MAX];
    FolderOf(mask, folder, sizeof folder);
    if (names == NULL || realpath(folder, folder_real) == NULL) {
        free(texts);
        free(names);
        return whole;
    }
    qsort(texts, n_texts, sizeof *texts, CompareCutTexts);
    for (size_t k = 0; k < n_texts; ++k) {
        if (k == 0 || CompareCuts(&texts[k - 1], &texts[k]) != 0) names[n_names++].texts = &texts[k];
        ++names[n_names - 1].n_texts;
    }
    const char *slash = strrchr(mask, '/');
    for (size_t first = 0, last; first < n_names && !interrupted; first = last) {
        const CutText *head = names[first].texts;
        for (last = first + 1; last < n_names && names[last].texts->folder == head->folder &&
                               memcmp(names[last].texts->cut, head->cut, head->folder * sizeof *head->cut) == 0;
             ++last) {
        }
        CutSearch s = {.masks = slash ? slash + 1 : mask, .subfolders = subfolders, .folder_real = folder_real,
                       .names = &names[first], .n_names = last - first};
        char *prefix = head->folder > 0 ? Utf8Of(head->cut, head->folder) : strdup("");
        if (prefix != NULL) WalkForCut(&s, NULL, prefix, 0);
        free(prefix);
    }
    PathSet skipped = {0};
    DrainQueue();
    SkippedByTheLibrary(&skipped);
    for (size_t k = 0; k < n_names; ++k) {
        CutName *name = &names[k];
        size_t kept_found = 0;
        for (size_t f = 0; f < name->count; ++f) {
            if (PathSetHas(&skipped, name->found[f])) free(name->found[f]);
            else name->found[kept_found++] = name->found[f];
        }
        for (size_t t = 0; t < name->n_texts; ++t)
            whole[name->texts[t].index] = kept_found == name->n_texts ? name->found[t] : NULL;
        if (kept_found != name->n_texts)
            for (size_t f = 0; f < kept_found; ++f) free(name->found[f]);
        free(name->found);
    }
    PathSetFree(&skipped);
    free(names);
    free(texts);
    return whole;
}

/* Says, text by text, why the texts of the tool cannot all be read. */
static int ExplainTexts(const void *data) {
    int32_t tool = data == NULL ? current_tool : *(const int32_t *)data;
    if (tool != current_tool) api.SetCurrentTool(tool);
    int32_t n = api.GetFilesToProcessCount();
    if (n == 0) Say("no texts to process (%s tool)", tool_names[tool]);
    for (int32_t i = 0; i < n; ++i) {
        if (NameIsCut(api.GetAFileToProcess(i))) continue;
        char *path = TextToProcess(i);
        if (path == NULL) continue;
        TextLook look = LookUnlessStopped(path);
        if (look.kind == TEXT_STOPPED) {
            free(path);
            break;
        }
        if (look.kind == TEXT_EMPTY) Say("text %d is empty: %s", (int)i + 1, path);
        else if (look.kind == TEXT_UNREADABLE && look.errno_value == ENOENT) Say("text %d: no such file: %s", (int)i + 1, path);
        else if (look.kind == TEXT_UNREADABLE) Say("text %d cannot be read: %s (%s)", (int)i + 1, path, strerror(look.errno_value));
        else if (look.kind == TEXT_CHANGED) Say("text %d %s: %s", (int)i + 1, changed_look, path);
        else if (Refusal(look.kind) != NULL) Say("text %d is not a text: %s (%s)", (int)i + 1, path, Refusal(look.kind));
        free(path);
    }
    if (tool != current_tool) api.SetCurrentTool(current_tool);
    return 0;
}

/* Says why a file named on the command line cannot be used. */
static void ExplainFile(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) Say("no such file: %s", path);
    else if (S_ISDIR(info.st_mode)) Say("a folder, not a file: %s", path);
    else if (access(path, R_OK) != 0) Say("cannot read %s: %s", path, strerror(errno));
}

/* The folder part of a path ("." for none), into out. */
static void FolderOf(const char *path, char *out, size_t room) {
    const char *slash = strrchr(path, '/');
    if (slash == NULL) snprintf(out, room, ".");
    else if (slash == path) snprintf(out, room, "/");
    else snprintf(out, room, "%.*s", (int)(slash - path), path);
}

/* Whether the length characters at name spell a process's number:
 * decimal, no leading zero, not 0. */
static int NumberNamed(const char *name, size_t length) {
    return length > 0 && strspn(name, "0123456789") >= length && name[0] != '0';
}

/* Whether folder, a path without links, holds a process's descriptors:
 * /proc/PID/fd or /proc/PID/task/TID/fd. */
static int DescriptorFolder(const char *folder) {
    size_t length = strlen(folder);
    if (strncmp(folder, "/proc/", 6) != 0 || length < 9 || strcmp(folder + length - 3, "/fd") != 0) return 0;
    const char *pid = folder + 6, *end = folder + length - 3;
    const char *task = strstr(pid, "/task/");
    if (task != NULL && task < end) {
        if (!NumberNamed(pid, (size_t)(task - pid))) return 0;
        pid = task + 6;
    }
    return NumberNamed(pid, (size_t)(end - pid));
}

/* A process's descriptor that a name leads to. */
typedef struct DescriptorName {
    long pid; /* the process whose descriptor it is */
    int fd;   /* -1: the entry's name is no descriptor's number */
    int gone; /* the process is not there */
} DescriptorName;

/* Whether path leads to a process's descriptor (into *found when not NULL):
 * an entry of a folder of them (that folder's links followed; one of a
 * process that is not there, by its path), or a link to one, as
 * /dev/stdout, /dev/fd/N, /proc/self/fd/N and /proc/PID/fd/N are. The
 * library writes a result named so through the descriptor the host was
 * given that is that open file, at its offset, or into the pipe or device
 * another process's descriptor is open on, or refuses it (no such
 * descriptor, no such process, another process's descriptor, one open for
 * reading only), and never replaces the file such a descriptor is open on. */
static int DescriptorNamed(const char *path, DescriptorName *found) {
    char at[PATH_MAX], folder[PATH_MAX], real[PATH_MAX], named[PATH_MAX];
    if (snprintf(at, sizeof at, "%s", path) >= (int)sizeof at) return 0;
    for (int links = 0; links <= 40; ++links) {
        const char *slash = strrchr(at, '/');
        const char *name = slash != NULL ? slash + 1 : at;
        FolderOf(at, folder, sizeof folder);
        if (*name == 0) return 0;
        int gone = realpath(folder, real) == NULL;
        if (gone && (errno != ENOENT || !DescriptorFolder(folder))) return 0;
        if (gone) snprintf(real, sizeof real, "%s", folder);
        if (DescriptorFolder(real)) {
            if (found != NULL) {
                found->pid = strtol(real + 6, NULL, 10);
                found->fd = strcmp(name, "0") == 0 || (NumberNamed(name, strlen(name)) && strlen(name) <= 9)
                                ? atoi(name)
                                : -1;
                found->gone = gone;
            }
            return 1;
        }
        ssize_t n = readlink(at, named, sizeof named - 1);
        if (n <= 0) return 0;
        named[n] = 0;
        if (named[0] == '/') snprintf(at, sizeof at, "%s", named);
        else if (snprintf(at, sizeof at, "%s/%s", real, named) >= (int)sizeof at) return 0;
    }
    return 0;
}

/* Why a file named path cannot be read when it leads to no descriptor the
 * host was given: "no such descriptor" for one of its own that is not open,
 * or close-on-exec as every one the host and the library open is (the
 * streams held open in place of closed ones, the stop pipe); "no such
 * process" for one of a process that is not there. NULL otherwise. */
static const char *DescriptorMissing(const char *path) {
    DescriptorName named;
    if (!DescriptorNamed(path, &named)) return NULL;
    if (named.gone) return "no such process";
    if (named.pid != (long)getpid()) return NULL;
    int flags = named.fd >= 0 ? fcntl(named.fd, F_GETFD) : -1;
    return flags == -1 || (flags & FD_CLOEXEC) != 0 ? "no such descriptor" : NULL;
}

/* The nearest folder of path that is there, into out; 0 when a file stands
 * where a folder of path should be. */
static int NearestFolder(const char *path, char *out, size_t room) {
    FolderOf(path, out, room);
    struct stat info;
    while (stat(out, &info) != 0) {
        if (errno != ENOENT || strcmp(out, ".") == 0 || strcmp(out, "/") == 0) return 0;
        char parent[PATH_MAX];
        FolderOf(out, parent, sizeof parent);
        snprintf(out, room, "%s", parent);
    }
    return S_ISDIR(info.st_mode);
}

/* Room for a reason naming two paths and an error. */
#define REASON_ROOM (2 * PATH_MAX + 128)

/* Why a file cannot be written at path, or NULL when it looks as if it can.
 * A missing folder is a problem unless the library makes it (make_folder):
 * then only a file standing in its way or a folder that cannot be written in
 * is. */
static const char *WriteProblem(const char *path, char *reason, size_t room, int make_folder) {
    /* The library checks a descriptor. */
    if (DescriptorNamed(path, NULL)) return NULL;
    char folder[PATH_MAX];
    FolderOf(path, folder, sizeof folder);
    struct stat info;
    if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        char nearest[PATH_MAX];
        if (!make_folder || !NearestFolder(path, nearest, sizeof nearest)) {
            snprintf(reason, room, "no such folder: %s", folder);
            return reason;
        }
        if (access(nearest, W_OK | X_OK) != 0) {
            snprintf(reason, room, "cannot make folder %s: cannot write in %s: %s", folder, nearest, strerror(errno));
            return reason;
        }
        return NULL;
    }
    if (stat(path, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            snprintf(reason, room, "a folder: %s", path);
            return reason;
        }
        /* No write permission for anyone is the read-only mark, whoever runs. */
        if ((info.st_mode & 0222) == 0 || access(path, W_OK) != 0) {
            snprintf(reason, room, "read-only: %s", path);
            return reason;
        }
        /* A device or a named pipe is written into, not replaced from its folder. */
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return NULL;
    }
    if (access(folder, W_OK | X_OK) != 0) {
        snprintf(reason, room, "cannot write in %s: %s", folder, strerror(errno));
        return reason;
    }
    return NULL;
}

/* Says why a result could not be written at path, where the host sees why. */
static int ExplainWrite(const void *data) {
    char reason[REASON_ROOM];
    if (WriteProblem((const char *)data, reason, sizeof reason, 0) != NULL) Say("%s", reason);
    return 0;
}

/* ---- Commands ---- */

typedef struct Command Command;
typedef int (*Handler)(char **args);

struct Command {
    const char *name;
    const char *kinds; /* one letter per argument (see arg_kinds; 'r' rows) */
    const char *args;
    int computes; /* the run may be long: progress and messages */
    Handler run;
    const char *help;
};

/* The tools the host chose in this run, one bit each. */
static uint32_t tools_chosen = 0;

static int CmdTool(char **a) {
    ParseTool(a[0], &current_tool);
    api.SetCurrentTool(current_tool);
    tools_chosen |= 1u << current_tool;
    return 0;
}

/* A text the library did not add: missing, or chosen already. */
static int ExplainAdded(const void *data) {
    const char *path = data;
    struct stat info;
    if (stat(path, &info) != 0) Say("no such file: %s", path);
    else Say("already among the texts to process: %s", path);
    return 0;
}

static int CmdFile(char **a) {
    const char *refused = CheckText(a[0]);
    if (refused == stopped_look) {
        Say("stopped: %s not added", a[0]);
        return EXIT_INTERRUPTED;
    }
    if (refused == changed_look) {
        /* Left out as the library leaves out a text that changed. */
        Say("skipped: %s (%s)", a[0], refused);
        texts_skipped = 1;
        return 0;
    }
    if (refused != NULL) {
        Say("not a text: %s (%s)", a[0], refused);
        return EXIT_FALSE;
    }
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.AddAFileToProcess(w));
    return ok ? 0 : FailWith("AddAFileToProcess", ExplainAdded, a[0]);
}

static void FreeNames(char **names, int32_t n) {
    for (int32_t i = 0; names != NULL && i < n; ++i) free(names[i]);
    free(names);
}

/* Chooses the texts of the current tool again, without those refused;
 * whole: the whole names of texts whose names are cut (or NULL). */
static void ChooseAgainWithout(char **refused, char **whole, int32_t n) {
    char16_t **names = calloc((size_t)n, sizeof *names);
    if (names == NULL) return;
    for (int32_t i = 0; i < n; ++i)
        if (refused[i] == NULL) {
            if (whole != NULL && whole[i] != NULL) {
                names[i] = Utf16Of(whole[i]);
                continue;
            }
            char *path = TextToProcess(i);
            if (path != NULL && NameIsCut(api.GetAFileToProcess(i)))
                Say("skipped: %s... (a name longer than %d characters, which the host cannot choose again "
                    "once a text beside it was refused: choose it with file after the folder commands)",
                    path, CV7_MAX_PATH_CHARS);
            else
                names[i] = path ? Utf16Of(path) : NULL;
            free(path);
        }
    api.FreeFilesToProcess();
    for (int32_t i = 0; i < n; ++i) {
        if (names[i] != NULL) api.AddAFileToProcess(names[i]);
        free(names[i]);
    }
    free(names);
}

/* A mask that matched nothing: what the host sees of its folder. */
static void ExplainMask(const char *mask) {
    char folder[PATH_MAX];
    FolderOf(mask, folder, sizeof folder);
    struct stat info;
    if (stat(mask, &info) == 0 && S_ISDIR(info.st_mode))
        Say("no texts matched \"%s\": it is a folder; give a mask, e.g. '%s/*.txt'", mask, mask);
    else if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        Say("no texts matched \"%s\": no such folder: %s", mask, folder);
    else
        Say("no texts matched \"%s\"", mask);
}

static int AddAll(const char *mask, int32_t subfolders) {
    int32_t before = api.GetFilesToProcessCount();
    WITH_WIDE(w, mask, api.AddAllFiles(w, subfolders));
    int32_t after = api.GetFilesToProcessCount();
    if (after == before) {
        /* Every match skipped, each said with why: the status says so too. */
        int skipped_before = texts_skipped;
        texts_skipped = 0;
        int failures = LibraryReports(), skipped = texts_skipped;
        texts_skipped |= skipped_before;
        if (failures == 0 && skipped) return 0;
        if (failures == 0) ExplainMask(mask); /* unless the library said why */
        return EXIT_FALSE;
    }
    /* Texts that are no texts leave the run; the rest are looked at once,
     * each by its whole name. */
    char **refused = calloc((size_t)after, sizeof *refused);
    char **whole = WholeNames(mask, subfolders, before, after);
    int any = 0;
    for (int32_t i = before; i < after && refused != NULL; ++i) {
        char *path;
        if (whole != NULL && whole[i] != NULL) {
            path = strdup(whole[i]);
        } else if (NameIsCut(api.GetAFileToProcess(i))) {
            if ((path = TextToProcess(i)) != NULL) {
                Say("skipped: %s... (a name longer than %d characters, whose whole name the host cannot tell from "
                    "these: choose it with file after the folder commands)",
                    path, CV7_MAX_PATH_CHARS);
                refused[i] = path;
                any = 1;
            }
            continue;
        } else {
            path = TextToProcess(i);
        }
        if (path == NULL) continue;
        const char *why = CheckText(path);
        if (why == stopped_look) {
            Say("stopped: the texts of \"%s\" not all looked at", mask);
            free(path);
            FreeNames(refused, after);
            FreeNames(whole, after);
            return EXIT_INTERRUPTED;
        }
        if (why != NULL) {
            Say("skipped: %s (%s)", path, why);
            refused[i] = path;
            any = 1;
        } else {
            free(path);
        }
    }
    if (any) {
        ChooseAgainWithout(refused, whole, after);
        texts_skipped = 1;
    }
    FreeNames(refused, after);
    FreeNames(whole, after);
    return 0;
}
static int CmdFolder(char **a) { return AddAll(a[0], 0); }
static int CmdFolderTree(char **a) { return AddAll(a[0], 1); }

static int CmdFileCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetFilesToProcessCount());
    return 0;
}

static int CmdFiles(char **a) {
    (void)a;
    int32_t n = api.GetFilesToProcessCount();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t *name = api.GetAFileToProcess(i);
        if (name == NULL) return Fail("GetAFileToProcess");
        PutText(stdout, name, CV7_MAX_PATH_CHARS + 1);
        putchar('\n');
        if (!RowsWritten()) break;
        if (NameIsCut(name))
            Say("text %d: the name is cut at %d characters (the library reads the text by its whole name)", (int)i + 1,
                CV7_MAX_PATH_CHARS);
    }
    return 0;
}

static int CmdFreeFiles(char **a) {
    (void)a;
    return api.FreeFilesToProcess() ? 0 : Fail("FreeFilesToProcess");
}

static int CmdSetupWords(char **a) {
    int32_t kind;
    ParseKind(a[0], &kind);
    return api.SetupSearchWords(kind) ? 0 : Fail("SetupSearchWords");
}

static int ExplainWord(const void *data) {
    (void)data;
    Say("no search word added: set the kind's list up first (setup-words), or the text holds no search word");
    return 0;
}

/* A text the list holds whole already adds nothing, and the run goes on
 * with the library's line that says so ("already among the search words:
 * TEXT"), as load-words takes a repeated line once. */
static int CmdAddWord(char **a) {
    int32_t kind;
    ParseKind(a[0], &kind);
    cv7_wordbool ok;
    WITH_WIDE(w, a[1], ok = api.AddASearchWord(w, kind));
    if (ok || (!interrupted && FailureTakenAsNotice(CV7_SEARCH_WORD_HELD))) return 0;
    return FailWith("AddASearchWord", ExplainWord, NULL);
}

static int CmdClearWords(char **a) {
    int32_t kind;
    ParseKind(a[0], &kind);
    return api.ClearSearchWords(kind) ? 0 : Fail("ClearSearchWords");
}

static int ExplainWordsFile(const void *data) {
    const char *path = data;
    if (access(path, R_OK) != 0) ExplainFile(path);
    else
        Say("no search words loaded from %s: set the search words up first (setup-words search), or the file holds "
            "no search word",
            path);
    return 0;
}

/* What is no plain file, or cannot be read, is refused before the library
 * is called, with a line that names the export as the other refusals do. */
static int CmdLoadWords(char **a) {
    const char *missing = DescriptorMissing(a[0]);
    if (missing != NULL) {
        Say("LoadSearchWordsFromFile: not run: %s: %s", missing, a[0]);
        return EXIT_FALSE;
    }
    const char *kind = NodeKindAt(a[0]);
    if (kind != NULL) {
        Say("LoadSearchWordsFromFile: not run: %s is %s, not a file", a[0], kind);
        return EXIT_FALSE;
    }
    if (access(a[0], R_OK) != 0 && errno != ENOENT) {
        Say("LoadSearchWordsFromFile: not run: cannot read %s: %s", a[0], strerror(errno));
        return EXIT_FALSE;
    }
    int32_t n;
    ParseCount(a[1], &n);
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.LoadSearchWordsFromFile(w, n));
    return ok ? 0 : FailWith("LoadSearchWordsFromFile", ExplainWordsFile, a[0]);
}

static int CmdWordlist(char **a) {
    (void)a;
    return api.ComputeWordList(0, 0, u"") ? 0 : FailWith("ComputeWordList", ExplainTexts, NULL);
}

static int ExplainPerText(const void *data) {
    const char *folder = data;
    struct stat info;
    if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) Say("no such folder: %s", folder);
    else if (access(folder, W_OK | X_OK) != 0) Say("cannot write in %s: %s", folder, strerror(errno));
    return ExplainTexts(NULL);
}

static int CmdWordlistPerText(char **a) {
    int32_t as_text;
    ParseYesNo(a[1], &as_text);
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeWordList(1, as_text, w));
    return ok ? 0 : FailWith("ComputeWordList", ExplainPerText, a[0]);
}

static int CmdWords(char **a) {
    int32_t rows, by_frequency;
    ParseRows(a[0], api.GetWordlistCount(), &rows);
    ParseOrder(a[1], &by_frequency);
    TAPIWordListEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.GetWordListDetails(&row, i, by_frequency);
        if (row.word[0] == 0) break; /* past the end of the list */
        PutText(stdout, row.word, sizeof row.word / sizeof row.word[0]);
        printf("\t%d\t%d\n", (int)row.frequency, (int)row.n_files);
        if (!RowsWritten()) break;
    }
    return 0;
}

static int CmdWordlistCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetWordlistCount());
    return 0;
}

/* Whether a save writes name as given, no extension added or changed: a
 * descriptor, or a device, a named pipe or a socket (links followed),
 * written into (or refused) as it stands. */
static int SavedAsGiven(const char *name) {
    struct stat st;
    return DescriptorNamed(name, NULL) || (stat(name, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

/* Where a text save of name goes: its extension changed to ".txt", unless
 * it is saved as given. */
static void TextSaveName(const char *name, char *out, size_t room) {
    if (SavedAsGiven(name)) {
        snprintf(out, room, "%s", name);
        return;
    }
    const char *slash = strrchr(name, '/');
    const char *dot = strrchr(slash ? slash + 1 : name, '.');
    int stem = dot != NULL ? (int)(dot - name) : (int)strlen(name);
    snprintf(out, room, "%.*s.txt", stem, name);
}

/* Whether path is one of the texts to process of a tool chosen in this run. */
static int AmongTheTexts(const char *path) {
    struct stat target;
    if (stat(path, &target) != 0) return 0;
    int found = 0;
    for (int32_t tool = 0; tool < TOOL_COUNT && !found; ++tool) {
        if ((tools_chosen & (1u << tool)) == 0) continue;
        api.SetCurrentTool(tool);
        int32_t n = api.GetFilesToProcessCount();
        for (int32_t i = 0; i < n && !found; ++i) {
            char *text = TextToProcess(i);
            struct stat info;
            found = text != NULL && stat(text, &info) == 0 && info.st_dev == target.st_dev &&
                    info.st_ino == target.st_ino;
            free(text);
        }
    }
    api.SetCurrentTool(current_tool);
    return found;
}

/* The saved word lists this run read (the key words' study and reference
 * lists, the word list of whole-list-collocates) and the --settings file,
 * which the library reads through a copy, with what each is. */
#define INPUT_ROLES 4
#define SETTINGS_ROLE 3
static const char *const input_roles[INPUT_ROLES] = {"the key words' study list", "the key words' reference list",
                                                     "the word list of whole-list-collocates", "the settings file"};
static char *inputs_read[INPUT_ROLES];

static void NoteInput(int role, const char *path) {
    free(inputs_read[role]);
    inputs_read[role] = strdup(path);
}

static int SameFile(const char *a, const char *b) {
    struct stat x, y;
    return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

/* "the settings file" when path is the --settings file, or NULL. */
static const char *SettingsFileAt(const char *path) {
    const char *file = inputs_read[SETTINGS_ROLE];
    return file != NULL && SameFile(path, file) ? input_roles[SETTINGS_ROLE] : NULL;
}

/* What an input of this run path is ("one of the texts to process", "the
 * key words' study list", ...), or NULL when it is none. */
static const char *InputAt(const char *path) {
    if (AmongTheTexts(path)) return "one of the texts to process";
    for (int role = 0; role < INPUT_ROLES; ++role)
        if (inputs_read[role] != NULL && SameFile(path, inputs_read[role])) return input_roles[role];
    return NULL;
}

/* The files the saves of this run wrote, said after a stop (UTF-8,
 * malloc'd). */
static char **saves_done = NULL;
static size_t saves_count = 0;

static void NoteSave(char *name) {
    char **grown = name != NULL ? realloc(saves_done, (saves_count + 1) * sizeof *grown) : NULL;
    if (grown == NULL) {
        free(name);
        return;
    }
    saves_done = grown;
    saves_done[saves_count++] = name;
}

/* Where a results save of name goes: a name without an extension gets the
 * holder's (extension, with its dot), unless it is saved as given. */
static void ResultSaveName(const char *name, const char *extension, char *out, size_t room) {
    const char *slash = strrchr(name, '/');
    const char *dot = strrchr(slash ? slash + 1 : name, '.');
    snprintf(out, room, "%s%s", name, dot == NULL && !SavedAsGiven(name) ? extension : "");
}

/* What a save is of, for saying why it failed. */
typedef struct Saving {
    const char *name;       /* as given */
    int32_t (*count)(void); /* the rows the library holds */
    const char *none;       /* said when it holds none and the name is writable */
} Saving;

/* A save that failed: what is wrong with the name, else that there is
 * nothing to save. */
static int ExplainSave(const void *data) {
    const Saving *saving = data;
    char reason[REASON_ROOM];
    if (WriteProblem(saving->name, reason, sizeof reason, 0) != NULL) Say("%s", reason);
    else if (saving->count() == 0) Say("%s", saving->none);
    return 0;
}

/* A save: refused when the name it writes (the name as given, or the name
 * it gets as a plain file: the ".txt" one of a text save, the holder's
 * extension added) is an input of the run; once done, noted (saved_name:
 * the library's name of what it saved). */
static int Save(__typeof__(&SaveWordList) save, __typeof__(&GetSavedWordlistFilename) saved_name,
                const char *export_name, const char *extension, const Saving *saving, char **a) {
    int32_t as_text;
    ParseYesNo(a[1], &as_text);
    char target[PATH_MAX + 16];
    if (as_text) TextSaveName(a[0], target, sizeof target);
    else ResultSaveName(a[0], extension, target, sizeof target);
    /* The library checks the name it writes against what it knows it reads;
     * the --settings file it reads through a link. */
    int as_given = strcmp(target, a[0]) == 0;
    const char *input = as_given || as_text ? InputAt(target) : SettingsFileAt(target);
    if (input != NULL && as_given) {
        Say("%s: not run: %s is %s", export_name, a[0], input);
        return EXIT_FALSE;
    }
    if (input != NULL) {
        Say("%s: not run: %s%s goes to %s, %s", export_name, as_text ? "a text save of " : "", a[0], target, input);
        return EXIT_FALSE;
    }
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = save(w, as_text));
    if (!ok) return FailWith(export_name, ExplainSave, saving);
    NoteSave(Utf8Of(saved_name(), CV7_MAX_PATH_CHARS + 1));
    return 0;
}
static int CmdSaveWordlist(char **a) {
    const Saving saving = {a[0], api.GetWordlistCount, "no word list to save: make one first (wordlist)"};
    return Save(api.SaveWordList, api.GetSavedWordlistFilename, "SaveWordList", ".lst", &saving, a);
}
static int CmdSaveDadezidance(char **a) {
    const Saving saving = {a[0], api.GetDadezidanceCount, "no dadezidance to save: make one first (dadezidance)"};
    return Save(api.SaveDadezidance, api.GetSavedDadezidanceFilename, "SaveDadezidance", ".cnc", &saving, a);
}

static int CmdFreeWordlist(char **a) {
    (void)a;
    return api.FreeUpWordlist() ? 0 : Fail("FreeUpWordlist");
}

/* An index: its files' folder, then the texts. */
static int ExplainIndex(const void *data) {
    ExplainWrite(data);
    return ExplainTexts(NULL);
}

static int CmdIndex(char **a) {
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeWordListIndex(w));
    return ok ? 0 : FailWith("ComputeWordListIndex", ExplainIndex, a[0]);
}

static int CmdMovingWindow(char **a) {
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeAndSaveIndexMovingWindow(w));
    return ok ? 0 : FailWith("ComputeAndSaveIndexMovingWindow", ExplainWrite, a[0]);
}

static int CmdDadezidance(char **a) {
    (void)a;
    static const int32_t kwicker = KWICKER_TOOL; /* the export reads the kwicker tool's texts */
    return api.ComputeDadezidance(0, 0) ? 0 : FailWith("ComputeDadezidance", ExplainTexts, &kwicker);
}

#define CONTEXT_CHARS 40

static int IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

/* The units of text before its first zero, at most max; four at a time
 * while no zero is among them. */
static size_t UnitsBeforeZero(const char16_t *text, size_t max) {
    size_t n = 0;
    for (; n + 4 <= max; n += 4) {
        uint64_t four;
        memcpy(&four, text + n, sizeof four);
        if ((four - 0x0001000100010001ull) & ~four & 0x8000800080008000ull) break;
    }
    while (n < max && text[n] != 0) ++n;
    return n;
}

/* A line as left context, hit and right context: the hit begins at the
 * line's midpoint; each context is at most CONTEXT_CHARS units, without the
 * padding at the line's ends. */
static void PutLineInContext(const TAPIKwickerEntryRec *row) {
    const char16_t *line = row->conc_line;
    size_t room = sizeof row->conc_line / sizeof row->conc_line[0];
    /* The line is read only as far as the right context can reach (a pair
     * at its end, a character past it): not to its end. */
    size_t reach = row->midpoint < 0 ? 0 : (size_t)row->midpoint;
    reach += (row->hit_characters < 0 ? 0 : (size_t)row->hit_characters) + CONTEXT_CHARS + 2;
    if (reach > room) reach = room;
    size_t length = UnitsBeforeZero(line, reach);
    size_t hit = row->midpoint < 0 ? 0 : (size_t)row->midpoint > length ? length : (size_t)row->midpoint;
    size_t hit_end = row->hit_characters < 0 ? hit : hit + (size_t)row->hit_characters;
    if (hit_end > length) hit_end = length;
    size_t left = hit > CONTEXT_CHARS ? hit - CONTEXT_CHARS : 0;
    if (left > 0 && IsLowSurrogate(line[left])) ++left;
    while (left < hit && line[left] == ' ') ++left;
    size_t right = length - hit_end > CONTEXT_CHARS ? hit_end + CONTEXT_CHARS : length;
    if (right < length && IsLowSurrogate(line[right])) ++right;
    while (right > hit_end && line[right - 1] == ' ') --right;
    PutText(stdout, line + left, hit - left);
    putchar('\t');
    PutText(stdout, line + hit, hit_end - hit);
    putchar('\t');
    PutText(stdout, line + hit_end, right - hit_end);
}

static int CmdLines(char **a) {
    int32_t rows;
    if (!ParseRows(a[0], api.GetDadezidanceCount(), &rows)) return Usage("not a row count", a[0]);
    static TAPIKwickerEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.DadezidanceLine(&row, i);
        if (row.conc_line[0] == 0 && row.hit_characters == 0) break; /* past the end */
        printf("%d\t%d\t", (int)row.filename_num_original, (int)row.word_num);
        PutLineInContext(&row);
        putchar('\n');
        if (!RowsWritten()) break;
    }
    return 0;
}

static int CmdLineCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetDadezidanceCount());
    return 0;
}

static int CmdSetLineCount(char **a) {
    int32_t n;
    ParseCount(a[0], &n);
    api.SetDadezidanceCount(n);
    return 0;
}

static int CmdCollocates(char **a) {
    int32_t rows;
    ParseRows(a[0], api.GetCollocateCount(), &rows);
    TAPICollocateEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.GetCollocateDetails(&row, i);
        if (row.w[0] == 0) break; /* past the end */
        PutText(stdout, row.w, sizeof row.w / sizeof row.w[0]);
        printf("\t%d\t%d\t%d\t%d", (int)row.sw_number, (int)row.total, (int)row.total_left, (int)row.total_right);
        putchar('\t');
        int32_t used = row.freqs_used < 0 ? 0 : row.freqs_used > 51 ? 51 : row.freqs_used;
        for (int32_t k = 0; k < used; ++k) printf(k ? ",%d" : "%d", (int)row.freqs[k]);
        putchar('\n');
        if (!RowsWritten()) break;
    }
    return 0;
}

static int CmdCollocateCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetCollocateCount());
    return 0;
}

static int CmdFreeDadezidance(char **a) {
    (void)a;
    return api.FreeUpConc() ? 0 : Fail("FreeUpConc");
}

/* A saved word list to be read that is a pipe, a named pipe, a socket or a
 * device: said with its role, as the library says what is wrong with a
 * list, before the library would open it (a folder is left to the library). */
static int NoWordListFile(const char *path, const char *role) {
    const char *kind = DescriptorMissing(path);
    if (kind == NULL) kind = NodeKindAt(path);
    if (kind == NULL || strcmp(kind, "a folder") == 0) return 0;
    Say("%s: %s (%s)", kind, path, role);
    return 1;
}

static int ExplainWholeList(const void *data) {
    char *const *a = data;
    if (access(a[1], R_OK) != 0) ExplainFile(a[1]);
    return 0;
}

/* OUTPUT is a folder, which the library makes when missing and refuses
 * when a file stands there. */
static int CmdWholeListCollocates(char **a) {
    if (NoWordListFile(a[1], "word list")) return EXIT_FALSE;
    if (SameFile(a[0], a[1])) {
        Say("ComputeAndSaveCollocatesForWholeWordList: not run: %s is its word list", a[0]);
        return EXIT_FALSE;
    }
    NoteInput(2, a[1]);
    TAPICollocatesResultRec result;
    char16_t *output = Wide(a[0]);
    char16_t *wordlist = Wide(a[1]);
    api.ComputeAndSaveCollocatesForWholeWordList(&result, output, wordlist);
    free(output);
    free(wordlist);
    if (interrupted) {
        LibraryReports();
        /* Also after the library's line of a save the stop ended. */
        Say("stopped: the collocates of %d of the %d words saved in %s, the rest not", (int)result.words_saved,
            (int)result.words_in_list, a[0]);
        return EXIT_INTERRUPTED;
    }
    if (KeptFailures() > 0 || (result.words_saved == 0 && result.words_in_list == 0))
        return FailWith("ComputeAndSaveCollocatesForWholeWordList", ExplainWholeList, a);
    printf("%d\t%d\n", (int)result.words_saved, (int)result.words_in_list);
    return 0;
}

/* A file's identity and time, to tell whether a computation wrote it. */
typedef struct FileMark {
    int exists;
    struct stat info;
} FileMark;

static FileMark MarkOf(const char *path) {
    FileMark mark;
    memset(&mark, 0, sizeof mark);
    mark.exists = stat(path, &mark.info) == 0;
    return mark;
}

static int Rewritten(const FileMark *before, const FileMark *after) {
    if (!after->exists) return 0;
    if (!before->exists) return 1;
    return before->info.st_ino != after->info.st_ino || before->info.st_dev != after->info.st_dev ||
           before->info.st_size != after->info.st_size ||
           before->info.st_mtim.tv_sec != after->info.st_mtim.tv_sec ||
           before->info.st_mtim.tv_nsec != after->info.st_mtim.tv_nsec;
}

static int CmdHits(char **a) {
    int32_t hits_wanted, examples, one_at_a_time;
    ParseCount(a[1], &hits_wanted);
    ParseCount(a[2], &examples);
    ParseYesNo(a[3], &one_at_a_time);
    /* The report is checked first: the count comes after a long run. */
    char reason[REASON_ROOM];
    if (WriteProblem(a[0], reason, sizeof reason, 1) != NULL) {
        Say("ComputeDadezidanceHits: not run: %s", reason);
        return EXIT_FALSE;
    }
    if (SettingsFileAt(a[0]) != NULL) {
        Say("ComputeDadezidanceHits: not run: %s is %s", a[0], input_roles[SETTINGS_ROLE]);
        return EXIT_FALSE;
    }
    FileMark before = MarkOf(a[0]);
    int32_t total;
    WITH_WIDE(w, a[0], total = api.ComputeDadezidanceHits(w, hits_wanted, examples, one_at_a_time));
    FileMark after = MarkOf(a[0]);
    if (interrupted) return Stopped();
    /* A device, a named pipe or a descriptor is written into, and may keep
     * its marks. */
    int node = DescriptorNamed(a[0], NULL) ||
               (before.exists && (S_ISCHR(before.info.st_mode) || S_ISFIFO(before.info.st_mode)));
    if (KeptFailures() > 0 || (total > 0 && !node && !Rewritten(&before, &after))) {
        /* The export answers 0 when it fails, whatever it counted. */
        if (total > 0) Say("ComputeDadezidanceHits: %d hits, no report written: %s", (int)total, a[0]);
        else Say("ComputeDadezidanceHits: no report written: %s", a[0]);
        if (LibraryReports() == 0 && WriteProblem(a[0], reason, sizeof reason, 0) != NULL) Say("%s", reason);
        return EXIT_FALSE;
    }
    printf("%d\n", (int)total);
    if (total == 0) {
        if (LibraryReports() == 0 && api.GetFilesToProcessCount() == 0) ExplainTexts(NULL);
        Say("no hits: no report written: %s", a[0]);
    }
    return 0;
}

/* Two word lists the library takes for one, or one that is missing. */
static int ExplainKeywords(const void *data) {
    char *const *a = data;
    struct stat study, reference;
    int has_study = stat(a[0], &study) == 0, has_reference = stat(a[1], &reference) == 0;
    if (!has_study) Say("no such file: %s", a[0]);
    if (!has_reference) Say("no such file: %s", a[1]);
    if (!has_study || !has_reference) return 0;
    const char *why = NULL;
    char real_study[PATH_MAX], real_reference[PATH_MAX];
    struct stat link_study, link_reference;
    if (strcmp(a[0], a[1]) == 0)
        why = "the same name given twice";
    else if (strcasecmp(a[0], a[1]) == 0)
        why = "names alike but for letter case name one list";
    else if (study.st_ino != reference.st_ino || study.st_dev != reference.st_dev)
        why = NULL;
    else if (realpath(a[0], real_study) == NULL || realpath(a[1], real_reference) == NULL ||
             strcmp(real_study, real_reference) != 0)
        why = "one file through a hard link";
    else if ((lstat(a[0], &link_study) == 0 && S_ISLNK(link_study.st_mode)) ||
             (lstat(a[1], &link_reference) == 0 && S_ISLNK(link_reference.st_mode)))
        why = "one file through a symbolic link";
    else
        why = "one file under two paths";
    if (why != NULL) Say("one word list as study and reference (%s): %s, %s", why, a[0], a[1]);
    return 0;
}

static int CmdKeywords(char **a) {
    if (NoWordListFile(a[0], "study") + NoWordListFile(a[1], "reference") > 0) return EXIT_FALSE;
    cv7_wordbool ok;
    char16_t *study = Wide(a[0]);
    char16_t *reference = Wide(a[1]);
    ok = api.ComputeKeyWords(0, 0, study, reference);
    free(study);
    free(reference);
    NoteInput(0, a[0]);
    NoteInput(1, a[1]);
    return ok ? 0 : FailWith("ComputeKeyWords", ExplainKeywords, a);
}

static int CmdKeyWords(char **a) {
    int32_t rows;
    ParseRows(a[0], api.GetKeyWordlistCount(), &rows);
    TAPIKeyWordEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.GetKeyWordDetails(&row, i);
        if (row.word[0] == 0) break; /* past the end */
        PutText(stdout, row.word, sizeof row.word / sizeof row.word[0]);
        printf("\t%.2f\t%d\t%d\n", row.keyness, (int)row.study_frequency, (int)row.reference_frequency);
        if (!RowsWritten()) break;
    }
    return 0;
}

static int CmdKeyWordCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetKeyWordlistCount());
    return 0;
}

static int CmdSaveKeywords(char **a) {
    const Saving saving = {a[0], api.GetKeyWordlistCount,
                           "no key words to save: compute them first (keywords STUDY REFERENCE)"};
    return Save(api.SaveKeyWordList, api.GetSavedKeyWordlistFilename, "SaveKeyWordList", ".kws", &saving, a);
}

static int CmdFreeKeywords(char **a) {
    (void)a;
    return api.FreeUpKeywords() ? 0 : Fail("FreeUpKeywords");
}

static int CmdSaved(char **a) {
    __typeof__(&GetSavedWordlistFilename) const names[SAVED_KIND_COUNT] = {
        api.GetSavedWordlistFilename, api.GetSavedWordlistIndexFilename,
        api.GetSavedWordlistIndexMovingWindowFilename, api.GetSavedDadezidanceFilename,
        api.GetSavedKeyWordlistFilename, api.GetReferenceCorpusFilename,
    };
    int32_t kind;
    ParseSaved(a[0], &kind);
    PutText(stdout, names[kind](), CV7_MAX_PATH_CHARS + 1);
    putchar('\n');
    return 0;
}

static int CmdStop(char **a) {
    (void)a;
    api.StopProcessing();
    return 0;
}

static const Command commands[] = {
    {"tool", "t", "TOOL", 0, CmdTool, "choose the tool whose texts the file commands address (wordlist, kwicker, ... or its number)"},
    {"file", "w", "PATH", 0, CmdFile, "add a text to process"},
    {"folder", "w", "FOLDER/MASK", 0, CmdFolder, "add the texts of a folder that match the mask (quote it: 'texts/*.txt')"},
    {"folder-tree", "w", "FOLDER/MASK", 0, CmdFolderTree, "the same, with the sub-folders"},
    {"file-count", "", "", 0, CmdFileCount, "print the number of texts to process"},
    {"files", "", "", 0, CmdFiles, "print the texts to process, one a line (a name is cut at 260 characters, and said so)"},
    {"free-files", "", "", 0, CmdFreeFiles, "forget the texts to process"},
    {"setup-words", "k", "KIND", 0, CmdSetupWords, "create a word list of the kind (search, tag-context, exclusion, context)"},
    {"add-word", "kw", "KIND TEXT", 0, CmdAddWord,
     "add search words of the kind (set it up first): a dadezidance or hits report keeps only the lines with a "
     "context word, and leaves out those with an exclusion word, within the context horizons (5 words either "
     "side, the search word among them; context horizons=0,0: the search word alone). Tag-context words are kept, "
     "but no command consults them: they change no line. A word already in the list is not added again and the run "
     "goes on (a search word with \"already among the search words: TEXT\")"},
    {"clear-words", "k", "KIND", 0, CmdClearWords, "empty the word list of the kind"},
    {"load-words", "wn", "FILE N", 0, CmdLoadWords,
     "load search words from a text file (not a pipe, nor a binary file such as a saved .lst), one a line, each "
     "with N lines wanted in each text (0: all); a repeated line is taken once. A stop while it loads leaves the "
     "search words as they were"},
    {"wordlist", "", "", 1, CmdWordlist, "compute one word list of all the texts"},
    {"wordlist-per-text", "wy", "FOLDER yes|no", 1, CmdWordlistPerText, "save a word list per text in the folder (yes: as text)"},
    {"words", "ro", "N|all freq|alpha", 0, CmdWords, "print word-list rows: word, frequency, texts"},
    {"wordlist-count", "", "", 0, CmdWordlistCount, "print the rows of the last word list (texts of a per-text run)"},
    {"save-wordlist", "wy", "NAME yes|no", 0, CmdSaveWordlist, "save the word list (yes: as text)"},
    {"free-wordlist", "", "", 0, CmdFreeWordlist, "free the word list"},
    {"index", "w", "NAME", 1, CmdIndex,
     "build a word-list index of the texts (a link at one of its files' names or their _bak names is replaced by "
     "a plain file, never followed)"},
    {"moving-window", "w", "NAME", 1, CmdMovingWindow, "run the moving-window analysis of an index"},
    {"dadezidance", "", "", 1, CmdDadezidance, "compute a dadezidance of the search words in the kwicker tool's texts"},
    {"lines", "r", "N|all", 0, CmdLines, "print dadezidance lines: text number, word number, left context, hit, right context"},
    {"line-count", "", "", 0, CmdLineCount, "print the number of dadezidance lines"},
    {"set-line-count", "n", "N", 0, CmdSetLineCount, "set the number of dadezidance lines reported: line-count then prints N, even beyond the lines made"},
    {"collocates", "r", "N|all", 0, CmdCollocates,
     "print collocates: word, search-word number, total, left, right, frequency at each position from the left "
     "(at most 51: wider horizons give those around the search word)"},
    {"collocate-count", "", "", 0, CmdCollocateCount, "print the number of collocates"},
    {"save-dadezidance", "wy", "NAME yes|no", 0, CmdSaveDadezidance, "save the dadezidance (yes: as text)"},
    {"free-dadezidance", "", "", 0, CmdFreeDadezidance, "free the dadezidance"},
    {"whole-list-collocates", "ww", "OUTPUT WORDLIST", 1, CmdWholeListCollocates,
     "save the collocates of every word of a saved word list into the folder OUTPUT, a file WORD.txt a word "
     "(a missing folder is made, a file there refused); print words saved and words in the list. The texts "
     "read are those the word list was made from, never the texts chosen"},
    {"hits", "wnny", "REPORT HITS EXAMPLES yes|no", 1, CmdHits,
     "write a report of each search word's hits in each text and print the total. no: HITS is ignored. yes: one "
     "search word at a time, which reads every text once per search word; HITS caps each word's hits (its texts "
     "are read until they bring it HITS; 0: its first text with a hit), and the report names no texts, only a "
     "line of hits for each text where the word was found"},
    {"keywords", "ww", "STUDY REFERENCE", 1, CmdKeywords,
     "compute the key words of a saved word list against a saved reference word list (choose the keywords tool "
     "first: its settings apply)"},
    {"keyword-rows", "r", "N|all", 0, CmdKeyWords, "print key words: word, keyness, frequency in the study and in the reference list"},
    {"keyword-count", "", "", 0, CmdKeyWordCount, "print the number of key words"},
    {"save-keywords", "wy", "NAME yes|no", 0, CmdSaveKeywords, "save the key words (yes: as text)"},
    {"free-keywords", "", "", 0, CmdFreeKeywords, "free the key words"},
    {"saved", "s", "KIND", 0, CmdSaved, "print a saved name (wordlist, index, moving-window, dadezidance, keywords, reference)"},
    {"stop", "", "", 0, CmdStop, "ask the library to stop"},
};
#define COMMAND_COUNT (sizeof commands / sizeof commands[0])

static size_t Arity(const Command *c) { return strlen(c->kinds); }

static void Help(void) {
    printf("Usage: cv7host [OPTIONS] COMMAND [ARGS] [COMMAND [ARGS]...]\n"
           "Runs the commands in order against CV7_General_API_DLL (by default " CV7_LIBRARY_NAME
           " beside this program).\n"
           "Rows are printed on standard output as tab-separated UTF-8, and nothing else is. On standard error:\n"
           "progress (at most a line a second), what the library reported, a warning for each text read in a\n"
           "code page (\"read as code page 1252: PATH\"), \"skipped: PATH (REASON)\" for each text left out of a run,\n"
           "and why a command failed. The whole command line is checked before anything runs; its names and\n"
           "words must be UTF-8.\n"
           "A text beginning with <html> has its numeric entities (&#233;) and &gt;, &lt; and &ast; replaced; every\n"
           "other entity stays as written (&amp;, &eacute;): no entity list of the user's own is read. With\n"
           "force precomposed characters=1 ([ADVANCED]) combining sequences are composed after the entities are\n"
           "replaced (e&#769; is read as &#233; is).\n"
           "Ctrl-C asks a running computation to stop; so do SIGTERM (kill, a service manager) and SIGHUP (a\n"
           "closed terminal; not when it is ignored, as under nohup). A second of the same kind ends the host\n"
           "at once. A stop also ends a save's wait for a named pipe's reader or for room in a pipe or device\n"
           "(\"stopped: PATH not written whole (N of M bytes written, the rest not)\").\n"
           "A result named /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N is written through that\n"
           "descriptor at its offset, between the rows before and after it, even into a plain file (> or >>),\n"
           "which stays the same file, when the host was given it at its start (else \"no such descriptor: NAME\");\n"
           "one of another process (/proc/PID/fd/N) through the host's that is the same open file, if any, else\n"
           "into the pipe, terminal or device it is open on; a plain file another process holds is refused.\n\n"
           "Exit status: 0 done; 1 a command failed or its rows could not be written (\"cannot write the rows:\n"
           "REASON\"; the commands after it do not run); 2 a bad command line (nothing ran);\n"
           "3 done, but texts were skipped, or changed while they were read (\"PATH changed while it was read:\n"
           "what was read before the change is counted\"); where the host leaves out every text chosen before\n"
           "the run, the computation after it fails instead (\"no texts to process (wordlist tool)\": 1);\n"
           "4 done, but memory ran short and a result keeps only what was made or leaves a part out (each\n"
           "\"Not enough memory to ...\" line: \"Not enough memory to run Dadezidance: N lines kept, ...\",\n"
           "\"Not enough memory to make the collocates of WORD: no file written for it\", ...), or a save found\n"
           "no memory (\"Not enough memory to save PATH: not saved\"; the commands after it do not run);\n"
           "130 stopped by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP (a \"stopped: ...\" line says what was left, and\n"
           "\"saved: PATH\" each save done before the stop).\n\n"
           "Options:\n"
           "  --library PATH   the library to load\n"
           "  --settings FILE  read the settings from FILE instead of Corvane7.ini in the settings folder: the\n"
           "                   folder that DOCUMENTS/corv7/settings_folder.txt names, else DOCUMENTS/corv7;\n"
           "                   DOCUMENTS is $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of\n"
           "                   $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else $HOME/Documents\n"
           "  --quiet          no progress lines\n"
           "  --notices        print the library's notices that a computation finished (\"561<TAB>wordlist\")\n"
           "                   on standard error\n"
           "  --help           this text\n"
           "The settings file and the keys a user changes most: README.md, \"Using the host\".\n\n"
           "Commands:\n");
    for (size_t i = 0; i < COMMAND_COUNT; ++i) {
        char head[64];
        snprintf(head, sizeof head, "%s %s", commands[i].name, commands[i].args);
        if (strlen(head) > 30)
            printf("  %s\n  %-30s %s\n", head, "", commands[i].help);
        else
            printf("  %-30s %s\n", head, commands[i].help);
    }
    printf("\nSaves (save-wordlist, save-dadezidance, save-keywords): no writes a results file, its extension\n"
           "(.lst, .cnc, .kws) added to a name without one; yes writes text, the extension changed to .txt. A name\n"
           "that is a device, a named pipe, a socket or a descriptor (/dev/stdout, /proc/PID/fd/N; links followed)\n"
           "is used as given, no extension added or changed: written into, a socket refused.\n");
    printf("\nExamples:\n"
           "  cv7host tool wordlist folder 'texts/*.txt' wordlist words 20 freq save-wordlist results/all.lst no\n"
           "  cv7host tool kwicker folder 'texts/*.txt' setup-words search add-word search 'said' dadezidance "
           "lines 10 collocates 10\n");
}

static const Command *Find(const char *name) {
    for (size_t i = 0; i < COMMAND_COUNT; ++i)
        if (strcmp(commands[i].name, name) == 0) return &commands[i];
    return NULL;
}

/* A stop about which nothing was said: the host's own line, naming the
 * command it came in (at argv[last]; -1 before any), whether it was done,
 * and that those after it did not run. */
static void SayStop(int argc, char **argv, int last, int status) {
    if (last < 0) {
        Say("stopped: before the first command");
        return;
    }
    const Command *c = Find(argv[last]);
    char line[1024];
    size_t used = (size_t)snprintf(line, sizeof line, "%s", c->name);
    for (size_t k = 1; k <= Arity(c) && used < sizeof line; ++k)
        used += (size_t)snprintf(line + used, sizeof line - used, " %s", argv[last + (int)k]);
    int more = last + 1 + (int)Arity(c) < argc;
    if (status == 0)
        Say("stopped: %s: done; %s", line, more ? "the commands after it not run" : "no commands after it");
    else
        Say("stopped: %s: not done%s", line, more ? "; the commands after it not run" : "");
}

/* A word where a command should stand. After a text or mask it most likely
 * comes from a mask the shell expanded. */
static int NotACommand(const char *word, const char *before) {
    struct stat info;
    if (before != NULL && (strcmp(before, "folder") == 0 || strcmp(before, "folder-tree") == 0 ||
                           strcmp(before, "file") == 0) &&
        stat(word, &info) == 0) {
        fflush(stdout);
        fprintf(stderr,
                "cv7host: \"%s\" is not a command: the shell expanded a mask; quote the mask, e.g. %s 'texts/*.txt'\n",
                word, before);
        return EXIT_USAGE;
    }
    return Usage("unknown command (see --help)", word);
}

/* The whole command line, before anything runs: every command known, with
 * all its arguments, each of the kind it takes. */
static int CheckCommandLine(int first, int argc, char **argv) {
    const char *before = NULL;
    for (int i = first; i < argc;) {
        const Command *c = Find(argv[i]);
        if (c == NULL) return NotACommand(argv[i], before);
        if ((size_t)(argc - 1 - i) < Arity(c)) return Usage("missing arguments of", argv[i]);
        for (size_t k = 0; k < Arity(c); ++k) {
            const char *wanted;
            if (!CheckArgument(c->kinds[k], argv[i + 1 + k], &wanted)) {
                char usage[128];
                snprintf(usage, sizeof usage, "%s %s: %s", c->name, c->args, wanted);
                return Usage(usage, argv[i + 1 + k]);
            }
        }
        before = c->name;
        i += 1 + (int)Arity(c);
    }
    return 0;
}

/* The library beside this program. */
static const char *DefaultLibrary(void) {
    static char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return CV7_LIBRARY_NAME;
    path[n] = 0;
    char *slash = strrchr(path, '/');
    size_t folder = slash ? (size_t)(slash - path + 1) : 0;
    if (folder + sizeof CV7_LIBRARY_NAME > sizeof path) return CV7_LIBRARY_NAME;
    memcpy(path + folder, CV7_LIBRARY_NAME, sizeof CV7_LIBRARY_NAME);
    return path;
}

static void *Load(const char *path) {
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "cv7host: cannot load %s: %s\n", path, dlerror());
        return NULL;
    }
#define X(name)                                                             \
    *(void **)&api.name = dlsym(library, #name);                            \
    if (api.name == NULL) {                                                 \
        fprintf(stderr, "cv7host: %s has no export %s\n", path, #name);     \
        dlclose(library);                                                   \
        return NULL;                                                        \
    }
    CV7_EXPORTS
#undef X
    return library;
}

/* ---- --settings FILE ---- */

#define SETTINGS_FILE_NAME "Corvane7.ini"

/* A private documents folder whose corv7/settings_folder.txt names the
 * settings folder; the library finds its documents folder through
 * XDG_DOCUMENTS_DIR. */
static char settings_home[PATH_MAX];

static int RemoveEntry(const char *path, const struct stat *info, int flag, struct FTW *walk) {
    (void)info, (void)flag, (void)walk;
    remove(path);
    return 0;
}

static void RemoveSettingsHome(void) {
    if (settings_home[0] != 0) nftw(settings_home, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

/* Why FILE cannot be read as the settings file, in the words the folder
 * runs give such a file, or NULL; its real path into real. */
static const char *SettingsProblem(const char *file, char real[PATH_MAX]) {
    struct stat info;
    const char *kind = DescriptorMissing(file);
    if (kind == NULL) kind = NodeKindAt(file);
    if (kind != NULL) return kind;
    if (realpath(file, real) == NULL) {
        if (errno == ELOOP) return "a link loop";
        if (errno == ENOENT && lstat(file, &info) == 0 && S_ISLNK(info.st_mode)) return "a link to nothing";
        return errno == ENOENT ? "no such file" : strerror(errno);
    }
    if (stat(real, &info) != 0) return strerror(errno);
    if (!S_ISREG(info.st_mode)) return NodeKindAt(real);
    return access(real, R_OK) != 0 ? strerror(errno) : NULL;
}

/* Points the library at FILE: its own folder when it is named as the
 * library's settings file, else a private link under that name. */
static int UseSettingsFile(const char *file) {
    char real[PATH_MAX];
    const char *problem = SettingsProblem(file, real);
    if (problem != NULL) {
        char named[PATH_MAX + 128];
        snprintf(named, sizeof named, "%s (%s)", file, problem);
        return Usage("--settings: cannot read the settings file", named);
    }
    /* In $TMPDIR, else in /tmp, as the library keeps its own. */
    const char *tmp = getenv("TMPDIR");
    const char *shared[] = {tmp && *tmp ? tmp : "/tmp", "/tmp"};
    const size_t folders = strcmp(shared[0], "/tmp") != 0 ? 2 : 1;
    char tried[PATH_MAX + 128];
    for (size_t k = 0; k < folders; ++k) {
        snprintf(settings_home, sizeof settings_home, "%s/cv7host-settings-XXXXXX", shared[k]);
        if (mkdtemp(settings_home) != NULL) break;
        snprintf(tried, sizeof tried, "%s/cv7host-settings-XXXXXX (%s)", shared[k], strerror(errno));
        settings_home[0] = 0;
    }
    if (settings_home[0] == 0) return Usage("--settings: cannot make a private folder", tried);
    atexit(RemoveSettingsHome);
    char folder[PATH_MAX + 16], path[PATH_MAX + 64];
    const char *name = strrchr(real, '/') + 1;
    if (strcmp(name, SETTINGS_FILE_NAME) == 0) {
        FolderOf(real, folder, sizeof folder);
    } else {
        snprintf(folder, sizeof folder, "%s/settings", settings_home);
        snprintf(settings_link, sizeof settings_link, "%s/" SETTINGS_FILE_NAME, folder);
        if (mkdir(folder, 0700) != 0 || symlink(real, settings_link) != 0) {
            settings_link[0] = 0;
            return Usage("--settings: cannot make a private link to the settings file", file);
        }
        settings_given = file;
    }
    snprintf(path, sizeof path, "%s/corv7", settings_home);
    if (mkdir(path, 0700) != 0) return Usage("--settings: cannot make a private folder", path);
    snprintf(path, sizeof path, "%s/corv7/settings_folder.txt", settings_home);
    FILE *out = fopen(path, "wbe");
    if (out == NULL) return Usage("--settings: cannot write", path);
    fprintf(out, "[Settings]\r\nfolder=%s\r\n", folder);
    if (fclose(out) != 0) return Usage("--settings: cannot write", path);
    setenv("XDG_DOCUMENTS_DIR", settings_home, 1);
    return 0;
}

int main(int argc, char **argv) {
    HoldClosedStreams();
    /* From the start: a stop while the library loads ends the run before its
     * first command, with its line and status. */
    HandleStopSignals();
    UseStoppableStandardStreams();
    const char *library_path = NULL, *settings_file = NULL;
    int first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strcmp(argv[first], "--help") == 0) {
            Help();
            if (FlushRows()) return 0;
            Say("cannot write the help: %s", strerror(rows_errno));
            return EXIT_FALSE;
        } else if (strcmp(argv[first], "--quiet") == 0) {
            show_progress = 0;
        } else if (strcmp(argv[first], "--notices") == 0) {
            show_notices = 1;
        } else if (strcmp(argv[first], "--library") == 0 && first + 1 < argc) {
            library_path = argv[++first];
        } else if (strcmp(argv[first], "--settings") == 0 && first + 1 < argc) {
            settings_file = argv[++first];
        } else {
            return Usage("unknown option (see --help)", argv[first]);
        }
    }
    if (first == argc) {
        Help();
        return EXIT_USAGE;
    }
    /* The whole command line is checked before anything runs. */
    int status = CheckCommandLine(first, argc, argv);
    if (status != 0) return status;
    if (settings_file != NULL && (status = UseSettingsFile(settings_file)) != 0) return status;
    if (settings_file != NULL) NoteInput(SETTINGS_ROLE, settings_file);

    void *library = Load(library_path ? library_path : DefaultLibrary());
    if (library == NULL) return EXIT_USAGE;
    /* Its own descriptors, the stop pipe and the streams held, are never
     * written by name. */
    api.SaveOnlyThroughGivenDescriptors();
    clock_gettime(CLOCK_MONOTONIC, &run_start);
    api.ReadSettingsAndSetupWindowMessaging(HOST_WINDOW, Yield, NULL);
    if (show_progress) {
        api.SetProgressShowProc(ShowNOutOf, NULL);
        api.SetProgressBarPositionProc(ShowPosition, NULL);
    }
    LibraryReports();

    int last = -1; /* where the last command run stands in argv */
    for (int i = first; i < argc && status == 0 && !interrupted;) {
        const Command *c = Find(argv[i]);
        last = i;
        clock_gettime(CLOCK_MONOTONIC, &run_start);
        last_line = -1e9;
        status = c->run(argv + i + 1);
        if (LibraryReports() > 0 && status == 0) status = EXIT_FALSE;
        if (!FlushRows()) {
            /* Rows that a stop kept from a reader that had stopped reading
             * are told by the stop's line. */
            if (!interrupted || rows_errno != EINTR) Say("cannot write the rows: %s", strerror(rows_errno));
            if (status == 0) status = EXIT_FALSE;
        }
        i += 1 + (int)Arity(c);
    }
    /* An interrupt wins: whatever failed after it failed for the stop. */
    if (interrupted && !stop_said) SayStop(argc, argv, last, status);
    /* What a stopped run saved before the stop is not lost with it. */
    for (size_t i = 0; interrupted && i < saves_count; ++i) Say("saved: %s", saves_done[i]);
    if (interrupted) status = EXIT_INTERRUPTED;
    if (status == 0 && results_incomplete) status = EXIT_INCOMPLETE;
    if (status == 0 && texts_skipped) status = EXIT_SKIPPED;
    for (size_t i = 0; i < kept_count; ++i) free(kept[i].text);
    free(kept);
    PathSetFree(&warned);
    for (int role = 0; role < INPUT_ROLES; ++role) free(inputs_read[role]);
    for (size_t i = 0; i < saves_count; ++i) free(saves_done[i]);
    free(saves_done);
    dlclose(library);
    return status;
}
