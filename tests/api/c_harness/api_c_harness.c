/* A host written in C: it loads the library by path, as a host in another
 * language would, and drives the exports through the public header alone.
 * Usage: api_c_harness <path of the library> <folder of tests/fixtures/api>
 * [--write-goldens | --write-dadezidance-goldens | --write-keyword-goldens].
 * It works in a temporary HOME of its own and removes it at the end. Exit
 * status 0 when every check holds. --write-goldens writes the word-list rows
 * to wordlist_golden.bin in the fixtures folder instead of comparing them,
 * --write-dadezidance-goldens the dadezidance line and collocate rows to
 * dadezidance_lines_golden.bin and collocates_golden.bin,
 * --write-keyword-goldens the key-word rows to keywords_golden.bin
 * (scripts/regen-api-goldens.sh). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/cv7_api.h"
#include "platform/win/cv7_messages.h"

#define CV7_EXPORTS CV7_API_FUNCTIONS(X)

typedef struct Api {
#define X(name) __typeof__(&name) name;
    CV7_EXPORTS
#undef X
} Api;

static int failures = 0;

#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

static void *Load(const char *path, Api *api) {
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return NULL;
    }
    memset(api, 0, sizeof *api);
#define X(name)                                                              \
    *(void **)&api->name = dlsym(library, #name);                            \
    if (api->name == NULL) {                                                 \
        fprintf(stderr, "missing export %s\n", #name);                       \
        ++failures;                                                          \
        dlclose(library);                                                    \
        return NULL;                                                         \
    }
    CV7_EXPORTS
#undef X
    return library;
}

static int IsWordBool(cv7_wordbool value) { return value == CV7_FALSE || value == CV7_TRUE; }

static int IsEmptyText(const char16_t *text) { return text != NULL && text[0] == 0; }

static int AllBytes(const void *data, size_t size, unsigned char value) {
    const unsigned char *bytes = (const unsigned char *)data;
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return 0;
    return 1;
}

/* What a freshly loaded library answers: no counts, empty names, no files. */
static void CheckFreshState(const Api *api) {
    CHECK(api->GetKeyWordlistCount() == 0);
    CHECK(api->GetWordlistCount() == 0);
    CHECK(api->GetCollocateCount() == 0);
    CHECK(api->GetDadezidanceCount() == 0);
    CHECK(api->GetFilesToProcessCount() == 0);
    CHECK(IsEmptyText(api->GetSavedKeyWordlistFilename()));
    CHECK(IsEmptyText(api->GetReferenceCorpusFilename()));
    CHECK(IsEmptyText(api->GetSavedWordlistIndexMovingWindowFilename()));
    CHECK(IsEmptyText(api->GetSavedWordlistIndexFilename()));
    CHECK(IsEmptyText(api->GetSavedWordlistFilename()));
    CHECK(IsEmptyText(api->GetSavedDadezidanceFilename()));
    CHECK(api->GetAFileToProcess(0) == NULL);
}

/* Loading without a registered shell window posts nothing to anyone. */
static void CheckNothingPosted(void *library) {
    __typeof__(&PeekMessage) peek;
    *(void **)&peek = dlsym(library, "PeekMessage");
    CHECK(peek != NULL);
    if (peek == NULL) return;
    MSG msg;
    CHECK(peek(&msg, 0, 0, 0, CV7_PM_NOREMOVE) == 0);
}

/* Row functions overwrite every byte: all zero when there is no such row. */
static void CheckRowsWithoutResults(const Api *api) {
    static const int32_t indexes[] = {-1, 0, 1, 0x7fffffff};
    static TAPIKwickerEntryRec line;
    for (size_t i = 0; i < sizeof indexes / sizeof indexes[0]; ++i) {
        TAPIWordListEntryRec word;
        TAPIKeyWordEntryRec key_word;
        TAPICollocateEntryRec collocate;
        memset(&word, 0xAB, sizeof word);
        memset(&key_word, 0xAB, sizeof key_word);
        memset(&collocate, 0xAB, sizeof collocate);
        memset(&line, 0xAB, sizeof line);
        api->GetWordListDetails(&word, indexes[i], 0x100); /* only the low byte counts */
        api->GetKeyWordDetails(&key_word, indexes[i]);
        api->GetCollocateDetails(&collocate, indexes[i]);
        api->DadezidanceLine(&line, indexes[i]);
        CHECK(AllBytes(&word, sizeof word, 0));
        CHECK(AllBytes(&key_word, sizeof key_word, 0));
        CHECK(AllBytes(&collocate, sizeof collocate, 0));
        CHECK(AllBytes(&line, sizeof line, 0));
    }
    TAPICollocatesResultRec result;
    memset(&result, 0xAB, sizeof result);
    api->ComputeAndSaveCollocatesForWholeWordList(&result, NULL, u"");
    CHECK(result.words_saved == 0 && result.words_in_list == 0);
    /* A null row is left alone. */
    api->GetWordListDetails(NULL, 0, 0);
    api->GetKeyWordDetails(NULL, 0);
    api->GetCollocateDetails(NULL, 0);
    api->DadezidanceLine(NULL, 0);
    api->ComputeAndSaveCollocatesForWholeWordList(NULL, NULL, NULL);
}

/* Null and empty texts are the same empty text; every Boolean answer is 0 or -1. */
static void CheckTexts(const Api *api) {
    static const char16_t empty[] = u"";
    const char16_t *texts[] = {NULL, empty};
    for (size_t i = 0; i < 2; ++i) {
        const char16_t *t = texts[i];
        CHECK(IsWordBool(api->SaveKeyWordList(t, 1)));
        CHECK(IsWordBool(api->ComputeKeyWords(0, 0, t, t)));
        CHECK(IsWordBool(api->SaveWordList(t, 0)));
        CHECK(IsWordBool(api->ComputeWordListIndex(t)));
        CHECK(IsWordBool(api->ComputeAndSaveIndexMovingWindow(t)));
        CHECK(IsWordBool(api->ComputeWordList(0, 0, t)));
        CHECK(IsWordBool(api->SaveDadezidance(t, -1)));
        CHECK(api->ComputeDadezidanceHits(t, 10, 2, 0) == 0);
        CHECK(IsWordBool(api->LoadSearchWordsFromFile(t, 0)));
        CHECK(IsWordBool(api->AddASearchWord(t, CV7_SEARCH_WORDS)));
        CHECK(api->AddAFileToProcess(t) == CV7_FALSE);
        api->AddAllFiles(t, 1);
        CHECK(api->GetFilesToProcessCount() == 0);
    }
    CHECK(IsWordBool(api->ComputeDadezidance(0, 0)));
    CHECK(IsWordBool(api->FreeUpKeywords()));
    CHECK(IsWordBool(api->FreeUpWordlist()));
    CHECK(IsWordBool(api->FreeUpConc()));
    CHECK(IsWordBool(api->FreeFilesToProcess()));
}

/* A kind outside 0 to 3 (its low byte 255) is refused or ignored, never used. */
static void CheckKind255(const Api *api) {
    CHECK(IsWordBool(api->SetupSearchWords(255)));
    CHECK(IsWordBool(api->AddASearchWord(u"word", 255)));
    CHECK(IsWordBool(api->ClearSearchWords(255)));
    CHECK(IsWordBool(api->SetupSearchWords(0x7fffff00 + 255)));
    api->SetCurrentTool(255);
    CHECK(api->GetFilesToProcessCount() == 0);
}

static void Yield(void *data) { ++*(int *)data; }
static void Show(void *data, int32_t n, int32_t out_of, const char16_t *msg) {
    (void)n, (void)out_of, (void)msg;
    ++*(int *)data;
}
static void Position(void *data, int32_t percent, uint8_t overall) {
    (void)percent, (void)overall;
    ++*(int *)data;
}

static void CheckCallbacks(const Api *api) {
    static int calls = 0;
    api->SetProcessMessages(Yield, &calls);
    api->SetProgressShowProc(Show, &calls);
    api->SetProgressBarPositionProc(Position, &calls);
    api->StopProcessing();
    api->SetProcessMessages(NULL, NULL);
    api->SetProgressShowProc(NULL, NULL);
    api->SetProgressBarPositionProc(NULL, NULL);
}

/* ---- the host's temporary HOME ---- */

/* The corpus of tests/fixtures/api, in the order the texts are added. */
static const char *const kTextNames[] = {"brown_a_utf8.txt", "brown_b_utf8_bom.txt",
                                         "brown_c_utf16le_bom.txt", "brown_d_cp1252.txt"};
#define TEXT_COUNT 4
/* The per-text lists of the first three texts (".lst": the word-list tool's
 * results extension). */
static const char *const kPerTextLists[] = {"brown_a_utf8.lst", "brown_b_utf8_bom.lst",
                                            "brown_c_utf16le_bom.lst"};

typedef struct Host {
    char home[PATH_MAX];
    char settings[PATH_MAX];      /* the folder settings_folder.txt names */
    char word_lists[PATH_MAX];    /* [FOLDERS] WordList in the settings file */
    char out[PATH_MAX];           /* where the harness saves */
    char ini[PATH_MAX];           /* the settings file */
    char stop_list[PATH_MAX];     /* the dadezidancer's stop list: "the" */
    const char *fixtures;         /* tests/fixtures/api */
    char text_files[TEXT_COUNT][PATH_MAX]; /* copies of the corpus under HOME */
    char16_t texts[TEXT_COUNT][PATH_MAX];  /* the same names in UTF-16 */
} Host;

static int Joined(char *out, const char *folder, const char *name) {
    const int n = snprintf(out, PATH_MAX, "%s/%s", folder, name);
    return n > 0 && n < PATH_MAX;
}

/* mkdir -p */
static int MadeFolders(const char *path) {
    char partial[PATH_MAX];
    if (strlen(path) >= sizeof partial) return 0;
    strcpy(partial, path);
    for (char *p = partial + 1; *p != '\0'; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (mkdir(partial, 0700) != 0 && errno != EEXIST) return 0;
        *p = '/';
    }
    return mkdir(partial, 0700) == 0 || errno == EEXIST;
}

static int IsFolder(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static int WroteFile(const char *path, const void *data, size_t size) {
    FILE *f = fopen(path, "wb");
    if (f == NULL) return 0;
    const int ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

/* ASCII text as UTF-16 LE with a byte-order mark. */
static int WroteUtf16File(const char *path, const char *text) {
    const size_t n = strlen(text);
    unsigned char *bytes = malloc(2 * n + 2);
    if (bytes == NULL) return 0;
    bytes[0] = 0xFF, bytes[1] = 0xFE;
    for (size_t i = 0; i < n; ++i) bytes[2 + 2 * i] = (unsigned char)text[i], bytes[3 + 2 * i] = 0;
    const int ok = WroteFile(path, bytes, 2 * n + 2);
    free(bytes);
    return ok;
}

/* The ASCII path as UTF-16; false for any other character. */
static int Utf16Path(char16_t *out, const char *path) {
    size_t i = 0;
    for (; path[i] != '\0'; ++i) {
        if ((unsigned char)path[i] > 0x7F || i + 1 >= PATH_MAX) return 0;
        out[i] = (char16_t)path[i];
    }
    out[i] = 0;
    return 1;
}

static int ReadWholeFile(const char *path, unsigned char **data, size_t *size) {
    *data = NULL, *size = 0;
    FILE *f = fopen(path, "rb");
    if (f == NULL) return 0;
    int ok = fseek(f, 0, SEEK_END) == 0;
    const long n = ok ? ftell(f) : -1;
    ok = n >= 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) *data = malloc(n > 0 ? (size_t)n : 1);
    ok = ok && *data != NULL && fread(*data, 1, (size_t)n, f) == (size_t)n;
    fclose(f);
    if (!ok) {
        free(*data);
        *data = NULL;
        return 0;
    }
    *size = (size_t)n;
    return 1;
}

static int CopiedFile(const char *from, const char *to) {
    unsigned char *data;
    size_t size;
    if (!ReadWholeFile(from, &data, &size)) return 0;
    const int ok = WroteFile(to, data, size);
    free(data);
    return ok;
}

static int RemoveOne(const char *path, const struct stat *st, int flag, struct FTW *ftw) {
    (void)st, (void)flag, (void)ftw;
    return remove(path);
}

static void RemoveTree(const char *path) { nftw(path, RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

/* The settings file: the word-list folder; for the dadezidancer collocates
 * of any frequency and length within the horizons given, and the stop list
 * file (used only when the tool wants it), which then also removes
 * search-word lines; for the key-words tool every word of any frequency,
 * spread, log ratio and BIC score whose p value is at most 0.5. */
static int WroteSettingsFile(const Host *host, const char *horizons) {
    char text[4 * PATH_MAX];
    const int n = snprintf(text, sizeof text,
                           "[FOLDERS]\r\n"
                           "WordList=%s\r\n"
                           "[KWICKER]\r\n"
                           "min. collocate frequency=1\r\n"
                           "min. collocate length=1\r\n"
                           "collocate horizons=%s\r\n"
                           "stop list file=%s\r\n"
                           "kwicker stop list file affects search-words too=YES\r\n"
                           "[KEYWORDS]\r\n"
                           "min. keywords frequency=1\r\n"
                           "min. keywords percent of texts=0\r\n"
                           "min. BIC score=-100\r\n"
                           "min. log ratio=0\r\n"
                           "max. p value=0.5\r\n",
                           host->word_lists, horizons, host->stop_list);
    return n > 0 && (size_t)n < sizeof text && WroteUtf16File(host->ini, text);
}

/* The temporary HOME goes however the harness ends. */
static char home_to_remove[PATH_MAX];
static void RemoveHome(void) {
    if (home_to_remove[0] != '\0') RemoveTree(home_to_remove);
}

/* A temporary HOME with the documents folder elsewhere than $HOME/Documents:
 * <docs>/corv7/settings_folder.txt (UTF-8) names <home>/settings, which holds
 * the shell tool's settings file Corvane7.ini (UTF-16 LE with a mark). Set
 * before the library is first loaded. */
static int MadeHost(Host *host, const char *fixtures) {
    const char *tmp = getenv("TMPDIR");
    if (snprintf(host->home, sizeof host->home, "%s/cv7_harness_XXXXXX", tmp && *tmp ? tmp : "/tmp") >= PATH_MAX ||
        mkdtemp(host->home) == NULL)
        return 0;
    strcpy(home_to_remove, host->home);
    atexit(RemoveHome);
    host->fixtures = fixtures;
    char docs[PATH_MAX], corv[PATH_MAX], info[PATH_MAX];
    if (!Joined(docs, host->home, "docs") || !Joined(corv, docs, "corv7") ||
        !Joined(info, corv, "settings_folder.txt") || !Joined(host->settings, host->home, "settings") ||
        !Joined(host->out, host->home, "out") ||
        !Joined(host->word_lists, host->out, "word lists"))
        return 0;
    if (setenv("HOME", host->home, 1) != 0 || setenv("XDG_DOCUMENTS_DIR", docs, 1) != 0) return 0;
    if (!MadeFolders(corv) || !MadeFolders(host->settings)) return 0;

    char text[4 * PATH_MAX];
    snprintf(text, sizeof text, "[Settings]\nfolder=\"%s\"\n", host->settings);
    if (!WroteFile(info, text, strlen(text))) return 0;
    if (!Joined(host->ini, host->settings, "Corvane7.ini") || !Joined(host->stop_list, host->home, "stop.txt") ||
        !WroteUtf16File(host->stop_list, "the\r\n") || !WroteSettingsFile(host, "5,5"))
        return 0;

    char texts[PATH_MAX];
    if (!Joined(texts, host->home, "texts") || !MadeFolders(texts) || !MadeFolders(host->out)) return 0;
    for (int i = 0; i < TEXT_COUNT; ++i) {
        char from[PATH_MAX];
        char *to = host->text_files[i];
        if (!Joined(from, fixtures, kTextNames[i]) || !Joined(to, texts, kTextNames[i]) ||
            !CopiedFile(from, to) || !Utf16Path(host->texts[i], to)) {
            fprintf(stderr, "cannot copy %s to %s (an ASCII path)\n", kTextNames[i], texts);
            return 0;
        }
    }
    return 1;
}

/* ---- the libraries the API library links, kept loaded across its reloads ---- */

typedef struct Suite {
    void *runtime;    /* CV7GeneralRuntimePack1: the message queues */
    void *tokenpool;  /* TOKENPOOL7: the settings buffer */
    __typeof__(&PeekMessage) peek;
    __typeof__(&GetMessageText) message_text;
    /* The settings buffer's own functions are C++; the two the harness needs
     * are taken by their symbol names. */
    uintptr_t (*get_shell_wnd)(void);
    void (*set_shell_wnd)(uintptr_t);
    /* Whether a tool wants its lemma, match, stop or relation list: the
     * settings file has no key for it. */
    void (*set_list_wanted)(uint8_t tool, uint8_t kind, _Bool on);
} Suite;

/* Another reference to the library that defines `symbol` for `library`. */
static void *Pinned(void *library, const char *symbol) {
    void *address = dlsym(library, symbol);
    Dl_info info;
    if (address == NULL || dladdr(address, &info) == 0 || info.dli_fname == NULL) return NULL;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

static int PinnedSuite(void *library, Suite *suite) {
    memset(suite, 0, sizeof *suite);
    suite->runtime = Pinned(library, "PeekMessage");
    suite->tokenpool = Pinned(library, "GetProgressParams");
    if (suite->runtime == NULL || suite->tokenpool == NULL) return 0;
    *(void **)&suite->peek = dlsym(suite->runtime, "PeekMessage");
    *(void **)&suite->message_text = dlsym(suite->runtime, "GetMessageText");
    *(void **)&suite->get_shell_wnd = dlsym(suite->tokenpool, "_ZN2cv11GetShellWndEv");
    *(void **)&suite->set_shell_wnd = dlsym(suite->tokenpool, "_ZN2cv11SetShellWndEm");
    *(void **)&suite->set_list_wanted =
        dlsym(suite->tokenpool, "_ZN2cv23SetLemmaMatchStopWantedENS_9tool_typeENS_22TLemmaMatchStopOptionsEb");
    return suite->peek != NULL && suite->message_text != NULL && suite->get_shell_wnd != NULL &&
           suite->set_shell_wnd != NULL && suite->set_list_wanted != NULL;
}

static void UnpinSuite(Suite *suite) {
    if (suite->tokenpool != NULL) dlclose(suite->tokenpool);
    if (suite->runtime != NULL) dlclose(suite->runtime);
    memset(suite, 0, sizeof *suite);
}

/* Takes the queued quit requests: how many there were. */
static int QuitRequests(const Suite *suite) {
    int n = 0;
    MSG msg;
    while (suite->peek(&msg, 0, CV7_WM_QUIT, CV7_WM_QUIT, CV7_PM_REMOVE) == 1) ++n;
    return n;
}

/* ---- set-up ---- */

#define SHELL_WINDOW ((cv7_hwnd)0x5150)
#define OTHER_SHELL_WINDOW ((cv7_hwnd)0x7007)

static int yield_calls = 0;

/* The settings file is found through settings_folder.txt and read: the
 * word-list folder it names is created, the default one under the settings
 * folder is not, while the Kwicker folder it leaves alone is created there. */
static void CheckSetUp(const Api *api, const Suite *suite, const Host *host) {
    char default_word_lists[PATH_MAX], default_kwicker[PATH_MAX];
    Joined(default_word_lists, host->settings, "WordList");
    Joined(default_kwicker, host->settings, "Kwicker");
    CHECK(!IsFolder(host->word_lists));

    api->ReadSettingsAndSetupWindowMessaging(SHELL_WINDOW, Yield, &yield_calls);
    CHECK(suite->get_shell_wnd() == SHELL_WINDOW);
    CHECK(IsFolder(host->word_lists));
    CHECK(!IsFolder(default_word_lists));
    CHECK(IsFolder(default_kwicker));
}

/* ---- messages ---- */

#define SHELL_COMMAND (CV7_WM_USER + 1)       /* 1025: the code in wParam's low 16 bits */
#define COMPLETED_CODE 561                    /* a computation's completion code */
#define TEXT_DONE_MESSAGE (CV7_WM_USER + 614) /* 1638: the word-list engine after each text */

/* Takes the shell commands queued for the window: how many carry the code. */
static int ShellCommands(const Suite *suite, cv7_hwnd window, uint32_t code) {
    int n = 0;
    MSG msg;
    while (suite->peek(&msg, window, SHELL_COMMAND, SHELL_COMMAND, CV7_PM_REMOVE) == 1)
        if ((msg.wParam & 0xFFFF) == code) ++n;
    return n;
}

/* Takes every queued message of every window: how many there were. */
static int Drained(const Suite *suite) {
    int n = 0;
    MSG msg;
    while (suite->peek(&msg, 0, 0, 0, CV7_PM_REMOVE) == 1) ++n;
    return n;
}

/* ---- the word-list phase ---- */

/* The rows of a word list over the four texts, in list order, as the
 * library gave them when scripts/regen-api-goldens.sh last ran. */
typedef struct Goldens {
    unsigned char *rows;
    int32_t count;
    const char *write_to;  /* regenerating: the rows are written here instead */
} Goldens;

#define ROW_BYTES ((int32_t)sizeof(TAPIWordListEntryRec))

static int IsZeroRow(const TAPIWordListEntryRec *row) { return AllBytes(row, sizeof *row, 0); }

static void AddTexts(const Api *api, const Host *host, int count) {
    for (int i = 0; i < count; ++i) CHECK(api->AddAFileToProcess(host->texts[i]) == CV7_TRUE);
}

/* Before the set-up the library knows no shell window: a word list is made,
 * and nothing at all is queued (no 561, no 1638 to the handle 0). */
static void CheckWordListBeforeSetUp(const Api *api, const Suite *suite, const Host *host,
                                     const Goldens *goldens) {
    api->SetCurrentTool(0);
    AddTexts(api, host, TEXT_COUNT);
    CHECK(api->GetFilesToProcessCount() == TEXT_COUNT);
    CHECK(api->ComputeWordList(0, 0, NULL) == CV7_TRUE);
    CHECK(goldens->write_to != NULL || api->GetWordlistCount() == goldens->count);
    CHECK(Drained(suite) == 0);
    CHECK(yield_calls == 0);
    CHECK(api->FreeUpWordlist() == CV7_TRUE);
}

/* Only the low byte chooses the tool, and a byte past the 22 tools keeps the
 * current one. Tool 0 holds the four texts. */
static void CheckToolChoice(const Api *api, const Host *host) {
    api->SetCurrentTool(300);
    CHECK(api->GetFilesToProcessCount() == TEXT_COUNT);
    api->SetCurrentTool(257);
    CHECK(api->GetFilesToProcessCount() == 0);
    AddTexts(api, host, 1);
    api->SetCurrentTool(300);
    CHECK(api->GetFilesToProcessCount() == 1);
    api->SetCurrentTool(0);
    CHECK(api->GetFilesToProcessCount() == TEXT_COUNT);
}

static void CheckRows(const Api *api, Goldens *goldens) {
    const int32_t count = api->GetWordlistCount();
    CHECK(count > 0);
    if (goldens->write_to != NULL) {
        unsigned char *rows = calloc((size_t)count, (size_t)ROW_BYTES);
        if (rows == NULL) return;
        for (int32_t i = 0; i < count; ++i)
            api->GetWordListDetails((TAPIWordListEntryRec *)(rows + (size_t)i * ROW_BYTES), i, 0);
        CHECK(WroteFile(goldens->write_to, rows, (size_t)count * ROW_BYTES));
        free(rows);
        return;
    }
    CHECK(count == goldens->count);
    if (count != goldens->count) return;

    /* List order: byte for byte; a set flag's high bytes do not count. */
    for (int32_t i = 0; i < count; ++i) {
        TAPIWordListEntryRec row;
        memset(&row, 0xAB, sizeof row);
        api->GetWordListDetails(&row, i, 0x100);
        if (memcmp(&row, goldens->rows + (size_t)i * ROW_BYTES, sizeof row) != 0) {
            fprintf(stderr, "word-list row %d differs from the golden record\n", (int)i);
            ++failures;
        }
    }
    /* Frequency order: falling frequencies, each golden row once (the order
     * of equal frequencies is the sort's). */
    char *seen = calloc((size_t)count, 1);
    if (seen == NULL) return;
    int32_t previous = INT32_MAX;
    for (int32_t i = 0; i < count; ++i) {
        TAPIWordListEntryRec row;
        api->GetWordListDetails(&row, i, 1);
        CHECK(row.frequency <= previous);
        previous = row.frequency;
        int32_t found = -1;
        for (int32_t g = 0; g < count && found < 0; ++g)
            if (!seen[g] && memcmp(&row, goldens->rows + (size_t)g * ROW_BYTES, sizeof row) == 0) found = g;
        CHECK(found >= 0);
        if (found >= 0) seen[found] = 1;
    }
    free(seen);
    TAPIWordListEntryRec first, most_frequent;
    api->GetWordListDetails(&first, 0, 0);
    api->GetWordListDetails(&most_frequent, 0, 1);
    CHECK(memcmp(&first, &most_frequent, sizeof first) != 0);

    static const int32_t outside[] = {-1, INT32_MIN, 0x7fffffff};
    for (size_t k = 0; k < sizeof outside / sizeof outside[0] + 1; ++k) {
        const int32_t index = k < sizeof outside / sizeof outside[0] ? outside[k] : count;
        TAPIWordListEntryRec row;
        memset(&row, 0xAB, sizeof row);
        api->GetWordListDetails(&row, index, (int32_t)(k & 1));
        CHECK(IsZeroRow(&row));
    }
}

static int Same16(const char16_t *a, const char16_t *b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

static int EndsWith16(const char16_t *text, const char *ascii_end) {
    size_t n = 0, m = strlen(ascii_end);
    while (text[n] != 0) ++n;
    if (n < m) return 0;
    for (size_t i = 0; i < m; ++i)
        if (text[n - m + i] != (char16_t)ascii_end[i]) return 0;
    return 1;
}

static int IsFile(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

/* A save export as a results file and as text (the extension becoming
 * ".txt"), into a folder it creates, the saved name kept. */
typedef __typeof__(&SaveWordList) SaveExport;
typedef __typeof__(&GetSavedWordlistFilename) SavedNameExport;

static void CheckSavedAs(const Host *host, const char *folder_name, const char *results_name,
                         SaveExport save, SavedNameExport saved_name) {
    char folder[PATH_MAX], results[PATH_MAX], text[PATH_MAX], text_end[PATH_MAX];
    char16_t results16[PATH_MAX];
    const char *dot = strrchr(results_name, '.');
    const int stem = dot != NULL ? (int)(dot - results_name) : (int)strlen(results_name);
    if (!Joined(folder, host->out, folder_name) || !Joined(results, folder, results_name) ||
        snprintf(text_end, sizeof text_end, "/%.*s.txt", stem, results_name) >= PATH_MAX ||
        !Joined(text, folder, text_end + 1) || !Utf16Path(results16, results)) {
        ++failures;
        return;
    }
    CHECK(save(results16, 0) == CV7_TRUE);
    CHECK(IsFile(results) && !IsFile(text));
    CHECK(Same16(saved_name(), results16));
    CHECK(save(results16, -1) == CV7_TRUE);
    CHECK(IsFile(text));
    CHECK(EndsWith16(saved_name(), text_end));
}

/* A save named as a descriptor the program opened after it loaded the
 * library, close-on-exec as Python opens every file: written through it at
 * its offset, the file keeping its inode and the line it held. */
static void CheckSaveThroughOwnDescriptor(const Api *api, const Host *host) {
    static const char before[] = "a line before\n";
    char path[PATH_MAX], name[64];
    char16_t name16[64];
    struct stat opened, saved;
    int fd = -1;
    if (!Joined(path, host->out, "own descriptor.txt") || !WroteFile(path, before, sizeof before - 1) ||
        (fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC)) < 0 || fstat(fd, &opened) != 0) {
        ++failures;
        if (fd >= 0) close(fd);
        return;
    }
    snprintf(name, sizeof name, "/dev/fd/%d", fd);
    CHECK(Utf16Path(name16, name) && api->SaveWordList(name16, -1) == CV7_TRUE);
    CHECK(stat(path, &saved) == 0 && saved.st_ino == opened.st_ino && saved.st_size > opened.st_size);
    unsigned char *data;
    size_t size;
    if (ReadWholeFile(path, &data, &size)) {
        CHECK(size > sizeof before && memcmp(data, before, sizeof before - 1) == 0 &&
              data[sizeof before - 1] == 0xFF && data[sizeof before] == 0xFE);
        free(data);
    } else {
        ++failures;
    }
    close(fd);
}

static void CheckSaves(const Api *api, const Host *host) {
    CheckSavedAs(host, "saved/lists", "corpus.lst", api->SaveWordList, api->GetSavedWordlistFilename);
    CheckSaveThroughOwnDescriptor(api, host);
}

/* One list per text over three texts: three lists named after the texts,
 * the count the number of texts, the last text's list readable. */
static void CheckPerTextRun(const Api *api, const Suite *suite, const Host *host) {
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
    CHECK(api->GetFilesToProcessCount() == 0);
    AddTexts(api, host, 3);
    char folder[PATH_MAX];
    char16_t folder16[PATH_MAX];
    if (!Joined(folder, host->out, "per text") || !Utf16Path(folder16, folder)) {
        ++failures;
        return;
    }
    CHECK(api->ComputeWordList(-1, 0, folder16) == CV7_TRUE);
    CHECK(api->GetWordlistCount() == 3);
    for (int i = 0; i < 3; ++i) {
        char list[PATH_MAX];
        CHECK(Joined(list, folder, kPerTextLists[i]) && IsFile(list));
    }
    TAPIWordListEntryRec row;
    api->GetWordListDetails(&row, 0, 0);
    CHECK(row.n_files == 1 && row.frequency > 0 && row.word[0] != 0);
    CHECK(ShellCommands(suite, SHELL_WINDOW, COMPLETED_CODE) == 1);
    Drained(suite);
}

/* A per-text run whose second text went away after it was added: the run
 * goes on without it, lists saved for the first and third texts only, the
 * count of texts set, the skipped text and the completion posted. */
static void CheckPerTextRunSkippingAText(const Api *api, const Suite *suite, const Host *host) {
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
    AddTexts(api, host, 3);
    CHECK(remove(host->text_files[1]) == 0);
    char folder[PATH_MAX];
    char16_t folder16[PATH_MAX];
    if (!Joined(folder, host->out, "per text, skipping") || !Utf16Path(folder16, folder)) {
        ++failures;
        return;
    }
    CHECK(api->ComputeWordList(1, 0, folder16) == CV7_TRUE);
    CHECK(api->GetWordlistCount() == 3);
    for (int i = 0; i < 3; ++i) {
        char list[PATH_MAX];
        CHECK(Joined(list, folder, kPerTextLists[i]) && IsFile(list) == (i != 1));
    }
    int done = 0, skipped = 0;
    MSG msg;
    while (suite->peek(&msg, SHELL_WINDOW, SHELL_COMMAND, SHELL_COMMAND, CV7_PM_REMOVE) == 1) {
        if ((msg.wParam & 0xFFFF) == COMPLETED_CODE) ++done;
        if ((msg.wParam & 0xFFFF) == CV7_EVENT_SKIPPED) ++skipped;
    }
    CHECK(done == 1 && skipped == 1);
    Drained(suite);
}

/* After the set-up: the word list over the four texts, its rows, the yield
 * procedure called, 561 posted to the shell window and no 1638 anywhere. */
static void CheckWordListPhase(const Api *api, const Suite *suite, const Host *host, Goldens *goldens) {
    yield_calls = 0;
    CHECK(api->ComputeWordList(0, 0, u"") == CV7_TRUE);
    CHECK(yield_calls > 0);
    MSG msg;
    CHECK(suite->peek(&msg, 0, TEXT_DONE_MESSAGE, TEXT_DONE_MESSAGE, CV7_PM_NOREMOVE) == 0);
    CHECK(ShellCommands(suite, SHELL_WINDOW, COMPLETED_CODE) == 1);
    Drained(suite);
    CheckRows(api, goldens);
    if (goldens->write_to != NULL) return;
    CheckSaves(api, host);

    const int32_t count = api->GetWordlistCount();
    CHECK(api->FreeUpWordlist() == CV7_TRUE);
    CHECK(api->GetWordlistCount() == count);
    TAPIWordListEntryRec row;
    memset(&row, 0xAB, sizeof row);
    api->GetWordListDetails(&row, 0, 0);
    CHECK(IsZeroRow(&row));

    CheckPerTextRun(api, suite, host);
    CheckPerTextRunSkippingAText(api, suite, host);
    CHECK(api->FreeUpWordlist() == CV7_TRUE);
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
}

/* ---- the dadezidance phase ---- */

#define TT_WORDLIST 0
#define TT_KWICKER 1
#define AS_STOP 2 /* the stop list among the lemma, match, stop and relation lists */

typedef void (*RowFetch)(const Api *api, void *row, int32_t index);
static void LineRow(const Api *api, void *row, int32_t index) { api->DadezidanceLine(row, index); }
static void CollocateRow(const Api *api, void *row, int32_t index) { api->GetCollocateDetails(row, index); }

/* Rows of one kind as the library gave them when scripts/regen-api-goldens.sh
 * last ran with --dadezidance. */
typedef struct RowGoldens {
    const char *what;
    const char *file;  /* in the fixtures folder */
    size_t row_bytes;
    RowFetch fetch;
    unsigned char *rows;
    int32_t count;
} RowGoldens;

typedef struct DadezidanceGoldens {
    RowGoldens lines, collocates;
    int writing;
} DadezidanceGoldens;

/* Reads a golden file of whole rows. */
static int ReadGoldens(const char *fixtures, RowGoldens *g) {
    char path[PATH_MAX];
    size_t bytes = 0;
    if (!Joined(path, fixtures, g->file) || !ReadWholeFile(path, &g->rows, &bytes) || bytes == 0 ||
        bytes % g->row_bytes != 0 || bytes / g->row_bytes > INT32_MAX) {
        fprintf(stderr, "%s: missing, or not a whole number of %zu-byte rows\n", path, g->row_bytes);
        return 0;
    }
    g->count = (int32_t)(bytes / g->row_bytes);
    return 1;
}

/* Every row byte for byte against its golden record, and the rows outside
 * 0 to count - 1 all zero; regenerating, the rows are written instead. */
static void CheckRowsAgainst(const Api *api, const Host *host, RowGoldens *g, int32_t count, int writing) {
    unsigned char *row = malloc(g->row_bytes);
    if (row == NULL) return;
    if (writing) {
        char path[PATH_MAX];
        unsigned char *rows = calloc(count > 0 ? (size_t)count : 1, g->row_bytes);
        for (int32_t i = 0; rows != NULL && i < count; ++i) g->fetch(api, rows + (size_t)i * g->row_bytes, i);
        CHECK(rows != NULL && Joined(path, host->fixtures, g->file) &&
              WroteFile(path, rows, (size_t)count * g->row_bytes));
        free(rows);
        free(row);
        return;
    }
    CHECK(count == g->count);
    for (int32_t i = 0; i < count && i < g->count; ++i) {
        memset(row, 0xAB, g->row_bytes);
        g->fetch(api, row, i);
        if (memcmp(row, g->rows + (size_t)i * g->row_bytes, g->row_bytes) != 0) {
            fprintf(stderr, "%s row %d differs from the golden record\n", g->what, (int)i);
            ++failures;
        }
    }
    const int32_t outside[] = {-1, INT32_MIN, count, INT32_MAX};
    for (size_t k = 0; k < sizeof outside / sizeof outside[0]; ++k) {
        memset(row, 0xAB, g->row_bytes);
        g->fetch(api, row, outside[k]);
        CHECK(AllBytes(row, g->row_bytes, 0));
    }
    free(row);
}

static void CheckDadezidanceRows(const Api *api, const Host *host, DadezidanceGoldens *g) {
    CheckRowsAgainst(api, host, &g->lines, api->GetDadezidanceCount(), g->writing);
    CheckRowsAgainst(api, host, &g->collocates, api->GetCollocateCount(), g->writing);
}

/* A yield procedure that asks for a stop at its k-th call. */
typedef struct Stopper {
    const Api *api;
    int calls, stop_at;
} Stopper;

static void StoppingYield(void *data) {
    Stopper *s = (Stopper *)data;
    if (++s->calls == s->stop_at) s->api->StopProcessing();
}

/* A stop asked for at the k-th yield, for k at each eighth of the calls of a
 * complete run: false, or fewer lines when the stop came while the texts were
 * read (at least one k must cut the run short); each time the next run is
 * complete again, every row as before. */
static void CheckStoppedRuns(const Api *api, const Suite *suite, const Host *host, DadezidanceGoldens *g,
                             int full_calls) {
    const int32_t lines = api->GetDadezidanceCount();
    int cut_short = 0;
    CHECK(full_calls >= 8);
    for (int eighth = 1; eighth < 8; ++eighth) {
        Stopper stopper = {api, 0, full_calls * eighth / 8};
        CHECK(api->FreeUpConc() == CV7_TRUE);
        api->SetProcessMessages(StoppingYield, &stopper);
        api->SetDadezidanceCount(-1);
        if (api->ComputeDadezidance(0, 0) == CV7_TRUE) {
            const int32_t got = api->GetDadezidanceCount();
            CHECK(got >= 0 && got <= lines);
            cut_short += got < lines;
        } else {
            CHECK(api->GetDadezidanceCount() == -1);
            ++cut_short;
        }
        CHECK(stopper.calls >= stopper.stop_at);
        api->SetProcessMessages(Yield, &yield_calls);
        CHECK(api->ComputeDadezidance(0, 0) == CV7_TRUE);
        CheckDadezidanceRows(api, host, g);
    }
    CHECK(cut_short > 0);
    Drained(suite);
}

/* SaveDadezidance as a results file and as text; saving leaves the counts. */
static void CheckDadezidanceSaves(const Api *api, const Host *host) {
    const int32_t lines = api->GetDadezidanceCount(), collocates = api->GetCollocateCount();
    CheckSavedAs(host, "saved/dadezidance", "said.cnc", api->SaveDadezidance, api->GetSavedDadezidanceFilename);
    CHECK(api->GetDadezidanceCount() == lines && api->GetCollocateCount() == collocates);
}

/* BMP-only UTF-8 to UTF-16 LE bytes, appended. */
static size_t AppendUtf16(unsigned char *out, size_t at, const char *utf8) {
    const unsigned char *p = (const unsigned char *)utf8;
    while (*p != 0) {
        unsigned c = *p++;
        if (c >= 0xE0) {
            c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if (c >= 0xC0) {
            c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
            p += 1;
        }
        out[at++] = (unsigned char)(c & 0xFF);
        out[at++] = (unsigned char)(c >> 8);
    }
    return at;
}

/* The report file holds exactly the mark and the entries, each followed by
 * CR LF; an entry NULL stands for the next text's full name. */
static void CheckReportBytes(const Host *host, const char *report, const char *const *entries, size_t n) {
    unsigned char *got;
    size_t got_size;
    CHECK(ReadWholeFile(report, &got, &got_size));
    if (got == NULL) return;
    size_t size = 2, names = 0;
    for (size_t i = 0; i < n; ++i) size += 2 * (strlen(entries[i] ? entries[i] : host->text_files[names++]) + 2);
    unsigned char *want = malloc(size);
    if (want == NULL) {
        free(got);
        return;
    }
    size_t at = AppendUtf16(want, 0, "\xEF\xBB\xBF");
    names = 0;
    for (size_t i = 0; i < n; ++i) {
        at = AppendUtf16(want, at, entries[i] ? entries[i] : host->text_files[names++]);
        at = AppendUtf16(want, at, "\r\n");
    }
    if (got_size != at || memcmp(got, want, at) != 0) {
        fprintf(stderr, "%s differs from the report expected; it holds:\n", report);
        for (size_t i = 2; i + 1 < got_size; i += 2) {
            const unsigned c = got[i] | (unsigned)got[i + 1] << 8;
            if (c < 0x80) fputc((int)c, stderr);
            else if (c < 0x800) fputc((int)(0xC0 | c >> 6), stderr), fputc((int)(0x80 | (c & 0x3F)), stderr);
            else fputc((int)(0xE0 | c >> 12), stderr), fputc((int)(0x80 | (c >> 6 & 0x3F)), stderr),
                     fputc((int)(0x80 | (c & 0x3F)), stderr);
        }
        ++failures;
    }
    free(want);
    free(got);
}

/* The first example of each word in each text: the line's first 80
 * characters (the settings' text-only width) after "(1) ", the line centred
 * in that width. */
#define SAID_A "\t(1)                              The jury said the city council had acted in goo" /* "(1) " and 29 blanks */
#define SAID_B "\t(1) rom the hills on Friday . The farmers said the rain was good for the corn , "
#define SAID_C "\t(1) e caf\xC3\xA9 near the station . Its members said that the new station would cost m"
#define SAID_D "\t(1) a stopped at the caf\xC3\xA9 for coffee . He said the roads in the hills were close"
#define COUNCIL_A "\t(1)               The jury said the city council had acted in good faith . The m" /* "(1) " and 14 blanks */
#define COUNCIL_C "\t(1)                                  The council met at the caf\xC3\xA9 near the statio" /* "(1) " and 33 blanks */

/* Hits of "said" and "council" in each text, one search word at a time and
 * all together, one example line each; the host's search words stay. */
static void CheckHitsReports(const Api *api, const Host *host) {
    static const char *const one_at_a_time[] = {
        "(1) said\t1" SAID_A "\r\n(1) said\t1" SAID_B "\r\n(1) said\t1" SAID_C "\r\n(1) said\t1" SAID_D,
        /* none in b: left out; none in d: the last text */
        "(2) council\t2" COUNCIL_A "\r\n(2) council\t1" COUNCIL_C "\r\n(2) council\t0",
    };
    static const char *const all_together[] = {
        NULL, "(1) said\t1" SAID_A "\r\n(2) council\t2" COUNCIL_A,
        NULL, "(1) said\t1" SAID_B "\r\n(2) council\t0",
        NULL, "(1) said\t1" SAID_C "\r\n(2) council\t1" COUNCIL_C,
        NULL, "(1) said\t1" SAID_D "\r\n(2) council\t0",
    };
    char folder[PATH_MAX], one[PATH_MAX], all[PATH_MAX];
    char16_t one16[PATH_MAX], all16[PATH_MAX];
    if (!Joined(folder, host->out, "hits") || !MadeFolders(folder) || !Joined(one, folder, "one.txt") ||
        !Joined(all, folder, "all.txt") || !Utf16Path(one16, one) || !Utf16Path(all16, all)) {
        ++failures;
        return;
    }
    CHECK(api->ComputeDadezidanceHits(one16, 100, 1, -1) == 7);
    CheckReportBytes(host, one, one_at_a_time, sizeof one_at_a_time / sizeof one_at_a_time[0]);
    CHECK(api->ComputeDadezidanceHits(all16, 100, 1, 0) == 7);
    CheckReportBytes(host, all, all_together, sizeof all_together / sizeof all_together[0]);
    CHECK(api->AddASearchWord(u"said", CV7_SEARCH_WORDS) == CV7_FALSE);
    CHECK(api->AddASearchWord(u"council", CV7_SEARCH_WORDS) == CV7_FALSE);
}

/* Takes the shell commands queued for the window: how many are failures;
 * the text of the last one in text (empty when there is none). */
static int FailuresPosted(const Suite *suite, cv7_hwnd window, char16_t *text, int32_t size) {
    int n = 0;
    MSG msg;
    text[0] = 0;
    while (suite->peek(&msg, window, SHELL_COMMAND, SHELL_COMMAND, CV7_PM_REMOVE) == 1)
        if ((msg.wParam & 0xFFFF) == CV7_EVENT_FAILURE) {
            ++n;
            suite->message_text(msg.lParam, text, size);
        }
    return n;
}

/* Counts out of range: hits wanted below 0 is refused with its reason and
 * leaves the report as it was; example lines below 0 give the counts alone,
 * INT_MAX example lines the ten a word may show at most, and INT_MAX hits
 * wanted every text's count. Every report is whole. */
static void CheckHitsReportCounts(const Api *api, const Suite *suite, const Host *host) {
    static const char *const counts_alone[] = {
        "(1) said\t1\r\n(1) said\t1\r\n(1) said\t1\r\n(1) said\t1",
        "(2) council\t2\r\n(2) council\t1\r\n(2) council\t0",
    };
    static const char *const one_example[] = {
        "(1) said\t1" SAID_A "\r\n(1) said\t1" SAID_B "\r\n(1) said\t1" SAID_C "\r\n(1) said\t1" SAID_D,
        "(2) council\t2" COUNCIL_A "\r\n(2) council\t1" COUNCIL_C "\r\n(2) council\t0",
    };
    static const char kept_text[] = "the user's own report";
    char folder[PATH_MAX], report[PATH_MAX], ten[PATH_MAX];
    char16_t report16[PATH_MAX], ten16[PATH_MAX], reason[256];
    if (!Joined(folder, host->out, "hits_counts") || !MadeFolders(folder) || !Joined(report, folder, "report.txt") ||
        !Joined(ten, folder, "ten.txt") || !Utf16Path(report16, report) || !Utf16Path(ten16, ten) ||
        !WroteFile(report, kept_text, sizeof kept_text - 1)) {
        ++failures;
        return;
    }
    Drained(suite);
    for (int one = 0; one < 2; ++one) {
        CHECK(api->ComputeDadezidanceHits(report16, -5, 1, one ? -1 : 0) == 0);
        CHECK(FailuresPosted(suite, SHELL_WINDOW, reason, 256) == 1);
        CHECK(Same16(reason, u"hits report not made: hits wanted -5 is below 0"));
        unsigned char *got;
        size_t got_size;
        CHECK(ReadWholeFile(report, &got, &got_size));
        if (got != NULL) {
            CHECK(got_size == sizeof kept_text - 1 && memcmp(got, kept_text, got_size) == 0);
            free(got);
        }
    }
    CHECK(api->ComputeDadezidanceHits(report16, 100, -5, -1) == 7);
    CHECK(FailuresPosted(suite, SHELL_WINDOW, reason, 256) == 0);
    CheckReportBytes(host, report, counts_alone, sizeof counts_alone / sizeof counts_alone[0]);
    CHECK(api->ComputeDadezidanceHits(report16, INT_MAX, 1, -1) == 7);
    CheckReportBytes(host, report, one_example, sizeof one_example / sizeof one_example[0]);
    CHECK(api->ComputeDadezidanceHits(ten16, 100, 10, -1) == 7);
    CHECK(api->ComputeDadezidanceHits(report16, 100, INT_MAX, -1) == 7);
    unsigned char *a = NULL, *b = NULL;
    size_t a_size = 0, b_size = 0;
    CHECK(ReadWholeFile(ten, &a, &a_size) && ReadWholeFile(report, &b, &b_size));
    CHECK(a != NULL && b != NULL && a_size == b_size && memcmp(a, b, a_size) == 0);
    free(a);
    free(b);
    CHECK(FailuresPosted(suite, SHELL_WINDOW, reason, 256) == 0);
}

/* "said" (once in each text) and "council" (twice in the first, once in the
 * third) over the four texts added to the dadezidancer while another tool is
 * current: seven lines, and the tool left at the dadezidancer. */
static void CheckDadezidancePhase(const Api *api, const Suite *suite, const Host *host, DadezidanceGoldens *g) {
    char from[PATH_MAX];
    CHECK(Joined(from, host->fixtures, kTextNames[1]) && CopiedFile(from, host->text_files[1]));
    api->SetCurrentTool(TT_KWICKER);
    CHECK(api->FreeFilesToProcess() == CV7_TRUE); /* the text added in CheckToolChoice */
    AddTexts(api, host, TEXT_COUNT);
    CHECK(api->SetupSearchWords(CV7_SEARCH_WORDS) == CV7_TRUE);
    CHECK(api->AddASearchWord(u"said", CV7_SEARCH_WORDS) == CV7_TRUE);
    CHECK(api->AddASearchWord(u"council", CV7_SEARCH_WORDS) == CV7_TRUE);
    api->SetCurrentTool(TT_WORDLIST);
    CHECK(api->GetFilesToProcessCount() == 0);
    Drained(suite);
    yield_calls = 0;
    CHECK(api->ComputeDadezidance(0, 0) == CV7_TRUE);
    const int full_calls = yield_calls;
    CHECK(api->GetFilesToProcessCount() == TEXT_COUNT);
    CHECK(ShellCommands(suite, SHELL_WINDOW, COMPLETED_CODE) == 1);
    Drained(suite);
    CHECK(api->GetDadezidanceCount() == 7);
    CheckDadezidanceRows(api, host, g);
    if (g->writing) return;

    CheckDadezidanceSaves(api, host);
    CheckStoppedRuns(api, suite, host, g, full_calls);

    const int32_t lines = api->GetDadezidanceCount(), collocates = api->GetCollocateCount();
    CHECK(api->FreeUpConc() == CV7_TRUE);
    CHECK(api->GetDadezidanceCount() == lines && api->GetCollocateCount() == collocates);
    TAPICollocateEntryRec collocate;
    static TAPIKwickerEntryRec line;
    memset(&collocate, 0xAB, sizeof collocate);
    memset(&line, 0xAB, sizeof line);
    api->GetCollocateDetails(&collocate, 0);
    api->DadezidanceLine(&line, 0);
    CHECK(AllBytes(&collocate, sizeof collocate, 0) && AllBytes(&line, sizeof line, 0));

    CheckHitsReports(api, host);
    CheckHitsReportCounts(api, suite, host);
    CHECK(api->GetDadezidanceCount() == lines && api->GetCollocateCount() == collocates);
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
    Drained(suite);
}

/* A fresh library whose dadezidancer wants its stop list ("the", also for
 * the search words) and has the widest horizons, 50,50: the first run goes
 * without the lines of "the", as the second does, and every collocate row
 * holds the 51 positions around the search word, L25 to R25, its own in the
 * middle. */
static void CheckFreshDadezidance(const char *path, const Suite *suite, const Host *host) {
    Api api;
    CHECK(WroteSettingsFile(host, "50,50"));
    void *library = Load(path, &api);
    if (library == NULL) return;
    api.ReadSettingsAndSetupWindowMessaging(SHELL_WINDOW, Yield, &yield_calls);
    suite->set_list_wanted(TT_KWICKER, AS_STOP, 1);
    api.SetCurrentTool(TT_KWICKER);
    AddTexts(&api, host, TEXT_COUNT);
    CHECK(api.SetupSearchWords(CV7_SEARCH_WORDS) == CV7_TRUE);
    CHECK(api.AddASearchWord(u"said", CV7_SEARCH_WORDS) == CV7_TRUE);
    CHECK(api.AddASearchWord(u"the", CV7_SEARCH_WORDS) == CV7_TRUE);
    CHECK(api.ComputeDadezidance(0, 0) == CV7_TRUE);
    CHECK(api.GetDadezidanceCount() == 4);
    const int32_t collocates = api.GetCollocateCount();
    CHECK(collocates > 0);
    for (int32_t i = 0; i < collocates; ++i) {
        TAPICollocateEntryRec row;
        memset(&row, 0xAB, sizeof row);
        api.GetCollocateDetails(&row, i);
        int32_t left = 0, right = 0;
        for (int k = 0; k < 25; ++k) left += row.freqs[k];
        for (int k = 26; k < 51; ++k) right += row.freqs[k];
        CHECK(row.freqs_used == 51);
        CHECK(left <= row.total_left && right <= row.total_right);
        CHECK(row.freqs[25] == row.total - row.total_left - row.total_right);
        int ends = 0;
        for (size_t k = 0; k < sizeof row.w / sizeof row.w[0]; ++k) ends = ends || row.w[k] == 0;
        CHECK(row.w[0] != 0 && ends);
        CHECK(row.padding[0] == 0 && row.padding[1] == 0);
    }
    CHECK(api.ComputeDadezidance(0, 0) == CV7_TRUE); /* the second run as the first */
    CHECK(api.GetDadezidanceCount() == 4 && api.GetCollocateCount() == collocates);
    suite->set_list_wanted(TT_KWICKER, AS_STOP, 0);
    CHECK(api.FreeUpConc() == CV7_TRUE);
    CHECK(api.FreeFilesToProcess() == CV7_TRUE);
    CHECK(dlclose(library) == 0);
    Drained(suite);
}

/* ---- the key-word phase ---- */

#define TT_KEYWORDS 2

static void KeyWordRow(const Api *api, void *row, int32_t index) { api->GetKeyWordDetails(row, index); }

/* The running words of the current word list: the sum of its frequencies. */
static double WordListTokens(const Api *api) {
    double tokens = 0;
    const int32_t count = api->GetWordlistCount();
    for (int32_t i = 0; i < count; ++i) {
        TAPIWordListEntryRec row;
        api->GetWordListDetails(&row, i, 0);
        tokens += row.frequency;
    }
    return tokens;
}

/* A word list of the first `texts` texts saved as <out>/keywords/<name>:
 * its name in UTF-16 and its running words. */
static int SavedWordList(const Api *api, const Host *host, int texts, const char *name, char16_t *name16,
                         double *tokens) {
    char folder[PATH_MAX], path[PATH_MAX];
    if (!Joined(folder, host->out, "keywords") || !MadeFolders(folder) || !Joined(path, folder, name) ||
        !Utf16Path(name16, path))
        return 0;
    api->SetCurrentTool(TT_WORDLIST);
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
    AddTexts(api, host, texts);
    if (api->ComputeWordList(0, 0, u"") != CV7_TRUE) return 0;
    *tokens = WordListTokens(api);
    const int saved = api->SaveWordList(name16, 0) == CV7_TRUE && IsFile(path);
    CHECK(api->FreeUpWordlist() == CV7_TRUE);
    CHECK(api->FreeFilesToProcess() == CV7_TRUE);
    return saved && *tokens > 0;
}

/* Two-term log-likelihood of a frequency a in c running words against b in
 * d, negative when the word is relatively rarer in the first. */
static double LogLikelihood(double a, double b, double c, double d) {
    const double n = c + d, e1 = c * (a + b) / n, e2 = d * (a + b) / n;
    double ll = 2 * ((a > 0 ? a * log(a / e1) : 0) + (b > 0 ? b * log(b / e2) : 0));
    return a / c < b / d ? -ll : ll;
}

/* Each row's keyness is the log-likelihood of its two frequencies, in single
 * precision; every row has a word and is found in the study text. */
static void CheckKeyness(const Api *api, int32_t count, double study_tokens, double reference_tokens) {
    for (int32_t i = 0; i < count; ++i) {
        TAPIKeyWordEntryRec row;
        api->GetKeyWordDetails(&row, i);
        const double ll = LogLikelihood(row.study_frequency, row.reference_frequency, study_tokens,
                                        reference_tokens);
        if (!(fabs(row.keyness - ll) <= 1e-5 * fmax(1.0, fabs(ll)))) {
            fprintf(stderr, "key word %d: keyness %.9g, the log-likelihood of %d in %.0f against %d in %.0f is %.9g\n",
                    (int)i, row.keyness, (int)row.study_frequency, study_tokens, (int)row.reference_frequency,
                    reference_tokens, ll);
            ++failures;
        }
        CHECK(row.word[0] != 0 && row.study_frequency > 0);
    }
}

/* The first text's word list against the word list of all four: the rows,
 * their keyness, the same file in other letter case refused, the saves, the
 * free. The tool is first left at the dadezidancer, then the key-words tool
 * is chosen, whose settings the computation follows. */
static void CheckKeyWordPhase(const Api *api, const Suite *suite, const Host *host, RowGoldens *g, int writing) {
    char16_t study[PATH_MAX], reference[PATH_MAX];
    double study_tokens = 0, reference_tokens = 0;
    if (!SavedWordList(api, host, 1, "study.lst", study, &study_tokens) ||
        !SavedWordList(api, host, TEXT_COUNT, "reference.lst", reference, &reference_tokens)) {
        fprintf(stderr, "cannot save the word lists of the key-word phase\n");
        ++failures;
        return;
    }
    api->SetCurrentTool(TT_KEYWORDS);
    Drained(suite);
    CHECK(api->ComputeKeyWords(0, 0, study, reference) == CV7_TRUE);
    CHECK(ShellCommands(suite, SHELL_WINDOW, COMPLETED_CODE) == 0); /* no completion notice */
    Drained(suite);
    const int32_t count = api->GetKeyWordlistCount();
    CHECK(count > 0);
    CheckRowsAgainst(api, host, g, count, writing);
    if (writing) return;
    CheckKeyness(api, count, study_tokens, reference_tokens);

    /* One file under a name in other letter case: refused, the count kept,
     * no rows. */
    char16_t other_case[PATH_MAX];
    memcpy(other_case, study, sizeof other_case);
    size_t n = 0;
    while (other_case[n] != 0) ++n;
    for (size_t i = n - strlen("study.lst"); i < n; ++i)
        if (other_case[i] >= u'a' && other_case[i] <= u'z') other_case[i] = (char16_t)(other_case[i] - 32);
    CHECK(api->ComputeKeyWords(0, 0, study, other_case) == CV7_FALSE);
    CHECK(api->GetKeyWordlistCount() == count);
    TAPIKeyWordEntryRec row;
    memset(&row, 0xAB, sizeof row);
    api->GetKeyWordDetails(&row, 0);
    CHECK(AllBytes(&row, sizeof row, 0));

    CHECK(api->ComputeKeyWords(0, 0, study, reference) == CV7_TRUE);
    CheckRowsAgainst(api, host, g, api->GetKeyWordlistCount(), 0);
    CheckSavedAs(host, "saved/keywords", "key.kws", api->SaveKeyWordList, api->GetSavedKeyWordlistFilename);
    CHECK(api->FreeUpKeywords() == CV7_TRUE);
    CHECK(api->GetKeyWordlistCount() == count);
    memset(&row, 0xAB, sizeof row);
    api->GetKeyWordDetails(&row, 0);
    CHECK(AllBytes(&row, sizeof row, 0));
    CHECK(IsEmptyText(api->GetReferenceCorpusFilename()));
    Drained(suite);
}

int main(int argc, char **argv) {
    const int regenerating = argc == 4 && strcmp(argv[3], "--write-goldens") == 0;
    const int writing_key_words = argc == 4 && strcmp(argv[3], "--write-keyword-goldens") == 0;
    RowGoldens key_words = {"key word", "keywords_golden.bin", sizeof(TAPIKeyWordEntryRec), KeyWordRow, NULL, 0};
    DadezidanceGoldens dadezidance = {
        {"dadezidance line", "dadezidance_lines_golden.bin", sizeof(TAPIKwickerEntryRec), LineRow, NULL, 0},
        {"collocate", "collocates_golden.bin", sizeof(TAPICollocateEntryRec), CollocateRow, NULL, 0},
        argc == 4 && strcmp(argv[3], "--write-dadezidance-goldens") == 0};
    if (argc != 3 && !regenerating && !dadezidance.writing && !writing_key_words) {
        fprintf(stderr,
                "usage: %s <library> <fixtures folder> [--write-goldens | --write-dadezidance-goldens | "
                "--write-keyword-goldens]\n",
                argv[0]);
        return 2;
    }
    if (!regenerating && !dadezidance.writing &&
        (!ReadGoldens(argv[2], &dadezidance.lines) || !ReadGoldens(argv[2], &dadezidance.collocates)))
        return 1;
    if (!regenerating && !dadezidance.writing && !writing_key_words && !ReadGoldens(argv[2], &key_words)) return 1;
    char golden_file[PATH_MAX];
    Goldens goldens = {NULL, 0, NULL};
    size_t golden_bytes = 0;
    if (!Joined(golden_file, argv[2], "wordlist_golden.bin")) return 2;
    if (regenerating) {
        goldens.write_to = golden_file;
    } else if (!ReadWholeFile(golden_file, &goldens.rows, &golden_bytes) || golden_bytes == 0 ||
               golden_bytes % ROW_BYTES != 0) {
        fprintf(stderr, "%s: missing, or not a whole number of %d-byte rows\n", golden_file, (int)ROW_BYTES);
        return 1;
    }
    goldens.count = (int32_t)(golden_bytes / ROW_BYTES);
    Host host;
    if (!MadeHost(&host, argv[2])) {
        fprintf(stderr, "cannot make a temporary HOME\n");
        return 1;
    }
    Api api;
    Suite suite;
    void *library = Load(argv[1], &api);
    if (library == NULL) return 1;
    CheckFreshState(&api);
    CheckNothingPosted(library);
    CheckRowsWithoutResults(&api);
    CheckTexts(&api);
    CheckKind255(&api);
    CheckCallbacks(&api);
    if (!PinnedSuite(library, &suite)) {
        fprintf(stderr, "cannot find the runtime package or the settings buffer\n");
        return 1;
    }
    CheckWordListBeforeSetUp(&api, &suite, &host, &goldens);
    CheckSetUp(&api, &suite, &host);
    CheckToolChoice(&api, &host);
    CheckWordListPhase(&api, &suite, &host, &goldens);
    if (!regenerating) CheckDadezidancePhase(&api, &suite, &host, &dadezidance);
    if (!regenerating && !dadezidance.writing) CheckKeyWordPhase(&api, &suite, &host, &key_words, writing_key_words);

    /* State set by the host goes with the library; its detach gives back the
     * shell window it registered. */
    api.SetDadezidanceCount(7);
    CHECK(api.GetDadezidanceCount() == 7);
    CHECK(dlclose(library) == 0);
    CHECK(dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == NULL);
    CHECK(suite.get_shell_wnd() == 0);

    /* Loaded again after a set-up: fresh, and no request to quit (the start
     * asks the registered shell window to quit, and then makes no tool-window
     * lists). */
    library = Load(argv[1], &api);
    if (library == NULL) return 1;
    CheckFreshState(&api);
    CHECK(QuitRequests(&suite) == 0);
    CHECK(dlclose(library) == 0);

    /* A shell window someone else registered: the load asks it to quit, the
     * exports still answer, and the detach leaves that window registered. */
    suite.set_shell_wnd(OTHER_SHELL_WINDOW);
    library = Load(argv[1], &api);
    if (library == NULL) return 1;
    CHECK(QuitRequests(&suite) == 1);
    CheckFreshState(&api);
    CHECK(dlclose(library) == 0);
    CHECK(suite.get_shell_wnd() == OTHER_SHELL_WINDOW);
    suite.set_shell_wnd(0);

    if (!regenerating && !dadezidance.writing) CheckFreshDadezidance(argv[1], &suite, &host);

    UnpinSuite(&suite);
    free(goldens.rows);
    free(dadezidance.lines.rows);
    free(dadezidance.collocates.rows);
    free(key_words.rows);
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
