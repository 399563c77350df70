/* cv7host: a command-line host of CV7_General_API_DLL, written against the
 * public headers api/cv7_api.h and platform/win/cv7_messages.h alone. It
 * loads the library by path, registers a window handle and a yield procedure
 * of its own, and runs the commands of its command line in order, each
 * calling one export. Rows come out as tab-separated UTF-8. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "api/cv7_api.h"
#include "platform/win/cv7_messages.h"

#define CV7_LIBRARY_NAME "libCV7_General_API_DLL.so"

/* The host's own window handle: neither 0 (none) nor 1 (the library's own). */
#define HOST_WINDOW ((cv7_hwnd)0x4356)

#define MSG_PROGRESS 1025u
#define CODE_PERCENT_THIS 6104u
#define CODE_PERCENT_OVERALL 6105u
#define CODE_SHORT_MESSAGE 6113u
#define CODE_PROGRESS_FIRST 6100u
#define CODE_PROGRESS_LAST 6113u

#define EXIT_FALSE 1
#define EXIT_USAGE 2
#define EXIT_INTERRUPTED 130

/* The exports, and the message and progress routines of cv7_messages.h. */
#define CV7_EXPORTS CV7_API_FUNCTIONS(X) X(PeekMessage) X(GetProgressParams)

typedef struct Api {
#define X(name) __typeof__(&name) name;
    CV7_EXPORTS
#undef X
} Api;

static Api api;

/* ---- Text ---- */

/* Writes UTF-16 text (at most max units, up to its NUL) as UTF-8. Control
 * characters become spaces so that a row stays one tab-separated line;
 * unpaired surrogates become U+FFFD. */
static void PutText(FILE *out, const char16_t *text, size_t max) {
    if (text == NULL) return;
    for (size_t i = 0; i < max && text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < max && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x20 || c == 0x7F) {
            putc(' ', out);
        } else if (c < 0x80) {
            putc((int)c, out);
        } else if (c < 0x800) {
            putc((int)(0xC0 | (c >> 6)), out);
            putc((int)(0x80 | (c & 0x3F)), out);
        } else if (c < 0x10000) {
            putc((int)(0xE0 | (c >> 12)), out);
            putc((int)(0x80 | ((c >> 6) & 0x3F)), out);
            putc((int)(0x80 | (c & 0x3F)), out);
        } else {
            putc((int)(0xF0 | (c >> 18)), out);
            putc((int)(0x80 | ((c >> 12) & 0x3F)), out);
            putc((int)(0x80 | ((c >> 6) & 0x3F)), out);
            putc((int)(0x80 | (c & 0x3F)), out);
        }
    }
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

static volatile sig_atomic_t interrupted = 0;
static int show_progress = 1;
static struct timespec run_start;
static double last_line = -1e9;

/* Messages other than progress events, kept for printing after the run. */
static MSG *kept = NULL;
static size_t kept_count = 0, kept_room = 0;

static void OnInterrupt(int sig) {
    (void)sig;
    interrupted = 1;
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

static void Keep(const MSG *msg) {
    if (kept_count == kept_room) {
        size_t room = kept_room ? kept_room * 2 : 16;
        MSG *grown = realloc(kept, room * sizeof *grown);
        if (grown == NULL) return; /* out of memory: the message is dropped */
        kept = grown;
        kept_room = room;
    }
    kept[kept_count++] = *msg;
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

/* After a computation: the messages it posted to the host's window, one a
 * line; a completion code shows with its tool. */
static void PrintMessages(void) {
    DrainQueue();
    for (size_t i = 0; i < kept_count; ++i) {
        const MSG *m = &kept[i];
        if (m->message == MSG_PROGRESS) {
            printf("%u\t", (unsigned)(m->wParam & 0xFFFF));
            PutTool(stdout, (unsigned)((m->wParam >> 16) & 0xFF));
            putchar('\n');
        }
    }
    kept_count = 0;
}

/* ---- Commands ---- */

typedef struct Command Command;
typedef int (*Handler)(char **args);

struct Command {
    const char *name;
    int arity;
    const char *args;
    int computes; /* the run may be long: progress and messages */
    Handler run;
    const char *help;
};

static int Fail(const char *export_name) {
    fflush(stdout);
    fprintf(stderr, "%s: false\n", export_name);
    return EXIT_FALSE;
}

static int Usage(const char *what, const char *value) {
    fflush(stdout);
    fprintf(stderr, "cv7host: %s: %s\n", what, value);
    return EXIT_USAGE;
}

/* A UTF-16 argument; exits on text that is not UTF-8. */
static char16_t *Wide(const char *arg) {
    char16_t *w = Utf16Of(arg);
    if (w == NULL) {
        Usage("not UTF-8 text", arg);
        exit(EXIT_USAGE);
    }
    return w;
}

static int ParseInt(const char *arg, int32_t *value) {
    char *end;
    errno = 0;
    long v = strtol(arg, &end, 10);
    if (errno != 0 || end == arg || *end != 0 || v < INT32_MIN || v > INT32_MAX) return 0;
    *value = (int32_t)v;
    return 1;
}

/* A row count: a number from 0, or "all" for the given count. */
static int ParseRows(const char *arg, int32_t all, int32_t *rows) {
    if (strcmp(arg, "all") == 0) {
        *rows = all;
        return 1;
    }
    return ParseInt(arg, rows) && *rows >= 0;
}

static int ParseYesNo(const char *arg, int32_t *value) {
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
    return ParseInt(arg, kind);
}

#define WITH_WIDE(name, arg, body) \
    do {                           \
        char16_t *name = Wide(arg); \
        body;                      \
        free(name);                \
    } while (0)

static int CmdTool(char **a) {
    int32_t tool = -1;
    for (int t = 0; t < TOOL_COUNT; ++t)
        if (strcasecmp(a[0], tool_names[t]) == 0) tool = t;
    if (tool < 0 && !ParseInt(a[0], &tool)) return Usage("unknown tool", a[0]);
    api.SetCurrentTool(tool);
    return 0;
}

static int CmdFile(char **a) {
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.AddAFileToProcess(w));
    return ok ? 0 : Fail("AddAFileToProcess");
}

static int AddAll(const char *mask, int32_t subfolders) {
    WITH_WIDE(w, mask, api.AddAllFiles(w, subfolders));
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
    }
    return 0;
}

static int CmdFreeFiles(char **a) {
    (void)a;
    return api.FreeFilesToProcess() ? 0 : Fail("FreeFilesToProcess");
}

static int CmdSetupWords(char **a) {
    int32_t kind;
    if (!ParseKind(a[0], &kind)) return Usage("unknown kind", a[0]);
    return api.SetupSearchWords(kind) ? 0 : Fail("SetupSearchWords");
}

static int CmdAddWord(char **a) {
    int32_t kind;
    if (!ParseKind(a[0], &kind)) return Usage("unknown kind", a[0]);
    cv7_wordbool ok;
    WITH_WIDE(w, a[1], ok = api.AddASearchWord(w, kind));
    return ok ? 0 : Fail("AddASearchWord");
}

static int CmdClearWords(char **a) {
    int32_t kind;
    if (!ParseKind(a[0], &kind)) return Usage("unknown kind", a[0]);
    return api.ClearSearchWords(kind) ? 0 : Fail("ClearSearchWords");
}

static int CmdLoadWords(char **a) {
    int32_t n;
    if (!ParseInt(a[1], &n)) return Usage("not a number", a[1]);
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.LoadSearchWordsFromFile(w, n));
    return ok ? 0 : Fail("LoadSearchWordsFromFile");
}

static int CmdWordlist(char **a) {
    (void)a;
    return api.ComputeWordList(0, 0, u"") ? 0 : Fail("ComputeWordList");
}

static int CmdWordlistPerText(char **a) {
    int32_t as_text;
    if (!ParseYesNo(a[1], &as_text)) return Usage("not yes or no", a[1]);
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeWordList(1, as_text, w));
    return ok ? 0 : Fail("ComputeWordList");
}

static int CmdWords(char **a) {
    int32_t rows, by_frequency;
    if (!ParseRows(a[0], api.GetWordlistCount(), &rows)) return Usage("not a row count", a[0]);
    if (strcmp(a[1], "freq") == 0) by_frequency = 1;
    else if (strcmp(a[1], "alpha") == 0) by_frequency = 0;
    else return Usage("not freq or alpha", a[1]);
    TAPIWordListEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.GetWordListDetails(&row, i, by_frequency);
        if (row.word[0] == 0) break; /* past the end of the list */
        PutText(stdout, row.word, sizeof row.word / sizeof row.word[0]);
        printf("\t%d\t%d\n", (int)row.frequency, (int)row.n_files);
    }
    return 0;
}

static int CmdWordlistCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetWordlistCount());
    return 0;
}

static int Save(__typeof__(&SaveWordList) save, const char *export_name, char **a) {
    int32_t as_text;
    if (!ParseYesNo(a[1], &as_text)) return Usage("not yes or no", a[1]);
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = save(w, as_text));
    return ok ? 0 : Fail(export_name);
}
static int CmdSaveWordlist(char **a) { return Save(api.SaveWordList, "SaveWordList", a); }
static int CmdSaveDadezidance(char **a) { return Save(api.SaveDadezidance, "SaveDadezidance", a); }

static int CmdFreeWordlist(char **a) {
    (void)a;
    return api.FreeUpWordlist() ? 0 : Fail("FreeUpWordlist");
}

static int CmdIndex(char **a) {
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeWordListIndex(w));
    return ok ? 0 : Fail("ComputeWordListIndex");
}

static int CmdMovingWindow(char **a) {
    cv7_wordbool ok;
    WITH_WIDE(w, a[0], ok = api.ComputeAndSaveIndexMovingWindow(w));
    return ok ? 0 : Fail("ComputeAndSaveIndexMovingWindow");
}

static int CmdDadezidance(char **a) {
    (void)a;
    return api.ComputeDadezidance(0, 0) ? 0 : Fail("ComputeDadezidance");
}

#define CONTEXT_CHARS 40

static int IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

/* A line as left context, hit and right context: the hit begins at the
 * line's midpoint; each context is at most CONTEXT_CHARS units, without the
 * padding at the line's ends. */
static void PutLineInContext(const TAPIKwickerEntryRec *row) {
    const char16_t *line = row->conc_line;
    size_t length = 0, room = sizeof row->conc_line / sizeof row->conc_line[0];
    while (length < room && line[length] != 0) ++length;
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
    if (!ParseInt(a[0], &n)) return Usage("not a number", a[0]);
    api.SetDadezidanceCount(n);
    return 0;
}

static int CmdCollocates(char **a) {
    int32_t rows;
    if (!ParseRows(a[0], api.GetCollocateCount(), &rows)) return Usage("not a row count", a[0]);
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

static int CmdWholeListCollocates(char **a) {
    TAPICollocatesResultRec result;
    char16_t *output = Wide(a[0]);
    char16_t *wordlist = Wide(a[1]);
    api.ComputeAndSaveCollocatesForWholeWordList(&result, output, wordlist);
    free(output);
    free(wordlist);
    if (result.words_saved == 0 && result.words_in_list == 0)
        return Fail("ComputeAndSaveCollocatesForWholeWordList");
    printf("%d\t%d\n", (int)result.words_saved, (int)result.words_in_list);
    return 0;
}

static int CmdHits(char **a) {
    int32_t hits_wanted, examples, one_at_a_time;
    if (!ParseInt(a[1], &hits_wanted)) return Usage("not a number", a[1]);
    if (!ParseInt(a[2], &examples)) return Usage("not a number", a[2]);
    if (!ParseYesNo(a[3], &one_at_a_time)) return Usage("not yes or no", a[3]);
    int32_t total;
    WITH_WIDE(w, a[0], total = api.ComputeDadezidanceHits(w, hits_wanted, examples, one_at_a_time));
    printf("%d\n", (int)total);
    return 0;
}

static int CmdKeywords(char **a) {
    cv7_wordbool ok;
    char16_t *study = Wide(a[0]);
    char16_t *reference = Wide(a[1]);
    ok = api.ComputeKeyWords(0, 0, study, reference);
    free(study);
    free(reference);
    return ok ? 0 : Fail("ComputeKeyWords");
}

static int CmdKeyWords(char **a) {
    int32_t rows;
    if (!ParseRows(a[0], api.GetKeyWordlistCount(), &rows)) return Usage("not a row count", a[0]);
    TAPIKeyWordEntryRec row;
    for (int32_t i = 0; i < rows; ++i) {
        api.GetKeyWordDetails(&row, i);
        if (row.word[0] == 0) break; /* past the end */
        PutText(stdout, row.word, sizeof row.word / sizeof row.word[0]);
        printf("\t%.2f\t%d\t%d\n", row.keyness, (int)row.study_frequency, (int)row.reference_frequency);
    }
    return 0;
}

static int CmdKeyWordCount(char **a) {
    (void)a;
    printf("%d\n", (int)api.GetKeyWordlistCount());
    return 0;
}

static int CmdSaveKeywords(char **a) { return Save(api.SaveKeyWordList, "SaveKeyWordList", a); }

static int CmdFreeKeywords(char **a) {
    (void)a;
    return api.FreeUpKeywords() ? 0 : Fail("FreeUpKeywords");
}

static int CmdSaved(char **a) {
    static const struct {
        const char *kind;
        __typeof__(&GetSavedWordlistFilename) *get;
    } names[] = {
        {"wordlist", &api.GetSavedWordlistFilename},
        {"index", &api.GetSavedWordlistIndexFilename},
        {"moving-window", &api.GetSavedWordlistIndexMovingWindowFilename},
        {"dadezidance", &api.GetSavedDadezidanceFilename},
        {"keywords", &api.GetSavedKeyWordlistFilename},
        {"reference", &api.GetReferenceCorpusFilename},
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strcmp(a[0], names[i].kind) == 0) {
            PutText(stdout, (*names[i].get)(), CV7_MAX_PATH_CHARS + 1);
            putchar('\n');
            return 0;
        }
    return Usage("unknown saved name", a[0]);
}

static int CmdStop(char **a) {
    (void)a;
    api.StopProcessing();
    return 0;
}

static const Command commands[] = {
    {"tool", 1, "TOOL", 0, CmdTool, "choose the tool whose texts the file commands address (wordlist, kwicker, ... or its number)"},
    {"file", 1, "PATH", 0, CmdFile, "add a text to process"},
    {"folder", 1, "FOLDER/MASK", 0, CmdFolder, "add the texts of a folder that match the mask (e.g. 'texts/*.txt')"},
    {"folder-tree", 1, "FOLDER/MASK", 0, CmdFolderTree, "the same, with the sub-folders"},
    {"file-count", 0, "", 0, CmdFileCount, "print the number of texts to process"},
    {"files", 0, "", 0, CmdFiles, "print the texts to process, one a line"},
    {"free-files", 0, "", 0, CmdFreeFiles, "forget the texts to process"},
    {"setup-words", 1, "KIND", 0, CmdSetupWords, "create a word list of the kind (search, tag-context, exclusion, context)"},
    {"add-word", 2, "KIND TEXT", 0, CmdAddWord, "add search words of the kind (set it up first)"},
    {"clear-words", 1, "KIND", 0, CmdClearWords, "empty the word list of the kind"},
    {"load-words", 2, "FILE N", 0, CmdLoadWords, "load search words, one a line, each with N to find"},
    {"wordlist", 0, "", 1, CmdWordlist, "compute one word list of all the texts"},
    {"wordlist-per-text", 2, "FOLDER yes|no", 1, CmdWordlistPerText, "save a word list per text in the folder (yes: as text)"},
    {"words", 2, "N|all freq|alpha", 0, CmdWords, "print word-list rows: word, frequency, texts"},
    {"wordlist-count", 0, "", 0, CmdWordlistCount, "print the rows of the last word list (texts of a per-text run)"},
    {"save-wordlist", 2, "NAME yes|no", 0, CmdSaveWordlist, "save the word list (yes: as text)"},
    {"free-wordlist", 0, "", 0, CmdFreeWordlist, "free the word list"},
    {"index", 1, "NAME", 1, CmdIndex, "build a word-list index of the texts"},
    {"moving-window", 1, "NAME", 1, CmdMovingWindow, "run the moving-window analysis of an index"},
    {"dadezidance", 0, "", 1, CmdDadezidance, "compute a dadezidance of the search words in the kwicker tool's texts"},
    {"lines", 1, "N|all", 0, CmdLines, "print dadezidance lines: text number, word number, left context, hit, right context"},
    {"line-count", 0, "", 0, CmdLineCount, "print the number of dadezidance lines"},
    {"set-line-count", 1, "N", 0, CmdSetLineCount, "set the number of dadezidance lines reported"},
    {"collocates", 1, "N|all", 0, CmdCollocates,
     "print collocates: word, search-word number, total, left, right, frequency at each position from the left"},
    {"collocate-count", 0, "", 0, CmdCollocateCount, "print the number of collocates"},
    {"save-dadezidance", 2, "NAME yes|no", 0, CmdSaveDadezidance, "save the dadezidance (yes: as text)"},
    {"free-dadezidance", 0, "", 0, CmdFreeDadezidance, "free the dadezidance"},
    {"whole-list-collocates", 2, "OUTPUT WORDLIST", 1, CmdWholeListCollocates,
     "save the collocates of every word of a saved word list; print words saved and words in the list"},
    {"hits", 4, "REPORT HITS EXAMPLES yes|no", 1, CmdHits,
     "write a report of each search word's hits in each text and print the total (yes: one search word at a time, "
     "which reads every text once per search word)"},
    {"keywords", 2, "STUDY REFERENCE", 1, CmdKeywords,
     "compute the key words of a saved word list against a saved reference word list (choose the keywords tool "
     "first: its settings apply)"},
    {"keyword-rows", 1, "N|all", 0, CmdKeyWords, "print key words: word, keyness, frequency in the study and in the reference list"},
    {"keyword-count", 0, "", 0, CmdKeyWordCount, "print the number of key words"},
    {"save-keywords", 2, "NAME yes|no", 0, CmdSaveKeywords, "save the key words (yes: as text)"},
    {"free-keywords", 0, "", 0, CmdFreeKeywords, "free the key words"},
    {"saved", 1, "KIND", 0, CmdSaved, "print a saved name (wordlist, index, moving-window, dadezidance, keywords, reference)"},
    {"stop", 0, "", 0, CmdStop, "ask the library to stop"},
};
#define COMMAND_COUNT (sizeof commands / sizeof commands[0])

static void Help(void) {
    printf("Usage: cv7host [--library PATH] [--quiet] COMMAND [ARGS] [COMMAND [ARGS]...]\n"
           "Runs the commands in order against CV7_General_API_DLL (by default " CV7_LIBRARY_NAME
           " beside this program).\n"
           "Rows are printed as tab-separated UTF-8; progress goes to standard error, at most a line a second.\n"
           "A command whose call answers false prints the call's name and ends the run with status 1.\n"
           "Ctrl-C asks a running computation to stop.\n\n"
           "Options:\n"
           "  --library PATH  the library to load\n"
           "  --quiet         no progress lines\n"
           "  --help          this text\n\n"
           "Commands:\n");
    for (size_t i = 0; i < COMMAND_COUNT; ++i) {
        char head[64];
        snprintf(head, sizeof head, "%s %s", commands[i].name, commands[i].args);
        if (strlen(head) > 30)
            printf("  %s\n  %-30s %s\n", head, "", commands[i].help);
        else
            printf("  %-30s %s\n", head, commands[i].help);
    }
}

static const Command *Find(const char *name) {
    for (size_t i = 0; i < COMMAND_COUNT; ++i)
        if (strcmp(commands[i].name, name) == 0) return &commands[i];
    return NULL;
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

int main(int argc, char **argv) {
    const char *library_path = NULL;
    int first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strcmp(argv[first], "--help") == 0) {
            Help();
            return 0;
        } else if (strcmp(argv[first], "--quiet") == 0) {
            show_progress = 0;
        } else if (strcmp(argv[first], "--library") == 0 && first + 1 < argc) {
            library_path = argv[++first];
        } else {
            return Usage("unknown option (see --help)", argv[first]);
        }
    }
    if (first == argc) {
        Help();
        return EXIT_USAGE;
    }
    /* The whole command line is checked before anything runs. */
    for (int i = first; i < argc;) {
        const Command *c = Find(argv[i]);
        if (c == NULL) return Usage("unknown command (see --help)", argv[i]);
        if (i + c->arity > argc - 1) return Usage("missing arguments of", argv[i]);
        i += 1 + c->arity;
    }

    void *library = Load(library_path ? library_path : DefaultLibrary());
    if (library == NULL) return EXIT_USAGE;
    struct sigaction on_interrupt;
    memset(&on_interrupt, 0, sizeof on_interrupt);
    on_interrupt.sa_handler = OnInterrupt;
    on_interrupt.sa_flags = SA_RESETHAND; /* a second Ctrl-C ends the host */
    sigaction(SIGINT, &on_interrupt, NULL);
    clock_gettime(CLOCK_MONOTONIC, &run_start);
    api.ReadSettingsAndSetupWindowMessaging(HOST_WINDOW, Yield, NULL);
    if (show_progress) {
        api.SetProgressShowProc(ShowNOutOf, NULL);
        api.SetProgressBarPositionProc(ShowPosition, NULL);
    }
    PrintMessages();

    int status = 0;
    for (int i = first; i < argc && status == 0 && !interrupted;) {
        const Command *c = Find(argv[i]);
        clock_gettime(CLOCK_MONOTONIC, &run_start);
        last_line = -1e9;
        status = c->run(argv + i + 1);
        if (c->computes) PrintMessages();
        fflush(stdout);
        i += 1 + c->arity;
    }
    if (status == 0 && interrupted) status = EXIT_INTERRUPTED;
    free(kept);
    dlclose(library);
    return status;
}
