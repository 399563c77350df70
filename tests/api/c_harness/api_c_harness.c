/* A host written in C: it loads the library by path, as a host in another
 * language would, and drives the exports through the public header alone.
 * Usage: api_c_harness <path of the library> <folder of tests/fixtures/api>.
 * It works in a temporary HOME of its own and removes it at the end. Exit
 * status 0 when every check holds. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/cv7_api.h"
#include "platform/win/cv7_messages.h"

#define CV7_EXPORTS \
    X(GetKeyWordlistCount) \
    X(GetKeyWordDetails) \
    X(SaveKeyWordList) \
    X(ComputeKeyWords) \
    X(FreeUpKeywords) \
    X(GetSavedKeyWordlistFilename) \
    X(GetReferenceCorpusFilename) \
    X(SaveWordList) \
    X(ComputeWordListIndex) \
    X(ComputeAndSaveIndexMovingWindow) \
    X(ComputeWordList) \
    X(GetWordListDetails) \
    X(GetWordlistCount) \
    X(GetSavedWordlistIndexMovingWindowFilename) \
    X(GetSavedWordlistIndexFilename) \
    X(GetSavedWordlistFilename) \
    X(FreeUpWordlist) \
    X(ComputeAndSaveCollocatesForWholeWordList) \
    X(GetSavedDadezidanceFilename) \
    X(SaveDadezidance) \
    X(DadezidanceLine) \
    X(ComputeDadezidanceHits) \
    X(ComputeDadezidance) \
    X(SetDadezidanceCount) \
    X(GetCollocateCount) \
    X(GetCollocateDetails) \
    X(GetDadezidanceCount) \
    X(LoadSearchWordsFromFile) \
    X(SetupSearchWords) \
    X(ClearSearchWords) \
    X(AddASearchWord) \
    X(FreeUpConc) \
    X(GetFilesToProcessCount) \
    X(GetAFileToProcess) \
    X(AddAllFiles) \
    X(AddAFileToProcess) \
    X(FreeFilesToProcess) \
    X(StopProcessing) \
    X(SetProgressShowProc) \
    X(SetProgressBarPositionProc) \
    X(SetCurrentTool) \
    X(SetProcessMessages) \
    X(ReadSettingsAndSetupWindowMessaging)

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

typedef struct Host {
    char home[PATH_MAX];
    char settings[PATH_MAX];      /* the folder settings_folder.txt names */
    char word_lists[PATH_MAX];    /* [FOLDERS] WordList in the settings file */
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

static int RemoveOne(const char *path, const struct stat *st, int flag, struct FTW *ftw) {
    (void)st, (void)flag, (void)ftw;
    return remove(path);
}

static void RemoveTree(const char *path) { nftw(path, RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

/* A temporary HOME with the documents folder elsewhere than $HOME/Documents:
 * <docs>/corv7/settings_folder.txt (UTF-8) names <home>/settings, which holds
 * the shell tool's settings file Corvane7.ini (UTF-16 LE with a mark). Set
 * before the library is first loaded. */
static int MadeHost(Host *host) {
    const char *tmp = getenv("TMPDIR");
    if (snprintf(host->home, sizeof host->home, "%s/cv7_harness_XXXXXX", tmp && *tmp ? tmp : "/tmp") >= PATH_MAX ||
        mkdtemp(host->home) == NULL)
        return 0;
    char docs[PATH_MAX], corv[PATH_MAX], info[PATH_MAX], ini[PATH_MAX], out[PATH_MAX];
    if (!Joined(docs, host->home, "docs") || !Joined(corv, docs, "corv7") ||
        !Joined(info, corv, "settings_folder.txt") || !Joined(host->settings, host->home, "settings") ||
        !Joined(ini, host->settings, "Corvane7.ini") || !Joined(out, host->home, "out") ||
        !Joined(host->word_lists, out, "word lists"))
        return 0;
    if (setenv("HOME", host->home, 1) != 0 || setenv("XDG_DOCUMENTS_DIR", docs, 1) != 0) return 0;
    if (!MadeFolders(corv) || !MadeFolders(host->settings)) return 0;

    char text[4 * PATH_MAX];
    snprintf(text, sizeof text, "[Settings]\nfolder=\"%s\"\n", host->settings);
    if (!WroteFile(info, text, strlen(text))) return 0;
    snprintf(text, sizeof text,
             "[FOLDERS]\r\n"
             "WordList=%s\r\n"
             "[TAGS]\r\n"
             "tags to ignore=<*>\r\n",
             host->word_lists);
    return WroteUtf16File(ini, text);
}

/* ---- the libraries the API library links, kept loaded across its reloads ---- */

typedef struct Suite {
    void *runtime;    /* CV7GeneralRuntimePack1: the message queues */
    void *tokenpool;  /* TOKENPOOL7: the settings buffer */
    __typeof__(&PeekMessage) peek;
    /* The settings buffer's own functions are C++; the two the harness needs
     * are taken by their symbol names. */
    uintptr_t (*get_shell_wnd)(void);
    void (*set_shell_wnd)(uintptr_t);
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
    *(void **)&suite->get_shell_wnd = dlsym(suite->tokenpool, "_ZN2cv11GetShellWndEv");
    *(void **)&suite->set_shell_wnd = dlsym(suite->tokenpool, "_ZN2cv11SetShellWndEm");
    return suite->peek != NULL && suite->get_shell_wnd != NULL && suite->set_shell_wnd != NULL;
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
    CheckFreshState(api);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <library> <fixtures folder>\n", argv[0]);
        return 2;
    }
    Host host;
    if (!MadeHost(&host)) {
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
    CheckSetUp(&api, &suite, &host);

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

    UnpinSuite(&suite);
    RemoveTree(host.home);
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
