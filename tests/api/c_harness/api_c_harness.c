/* A host written in C: it loads the library by path, as a host in another
 * language would, and drives the exports through the public header alone.
 * Usage: api_c_harness <path of the library>. Exit status 0 when every check
 * holds. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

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

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    Api api;
    void *library = Load(argv[1], &api);
    if (library == NULL) return 1;
    CheckFreshState(&api);
    CheckNothingPosted(library);
    CheckRowsWithoutResults(&api);
    CheckTexts(&api);
    CheckKind255(&api);
    CheckCallbacks(&api);

    /* State set by the host goes with the library. */
    api.SetDadezidanceCount(7);
    CHECK(api.GetDadezidanceCount() == 7);
    CHECK(dlclose(library) == 0);
    CHECK(dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == NULL);

    library = Load(argv[1], &api);
    if (library == NULL) return 1;
    CheckFreshState(&api);
    CHECK(dlclose(library) == 0);

    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
