/* The C interface of CV7_General_API_DLL: the exported functions, the row
 * records the host allocates and the library fills, and the exchange record
 * whose text fields the name-returning functions point into. C11 and C++.
 *
 * - stdcall on 32-bit x86, the platform's own convention elsewhere.
 * - cv7_wordbool results are 0 (false) or -1 (true). Boolean arguments are
 *   32-bit and count as true when their low 16 bits are not 0 (the low 8 bits
 *   for GetWordListDetails).
 * - Texts are NUL-terminated UTF-16 LE; a null pointer passed in counts as
 *   an empty text. Texts handed out point into the library's exchange record,
 *   stay valid until the next call that rewrites the same field, and are never
 *   freed by the host.
 * - A method pointer is passed as two arguments, code then data, and the
 *   library calls it as code(data, ...).
 * - Row records are allocated by the host at their full size; the library
 *   overwrites every byte of them (all zero when there is no such row).
 * - No exception leaves an exported function: an error inside the library is
 *   logged and the function answers false, 0, an empty text or a zero row.
 * - Nothing is re-entrant: the exports are called from one thread at a time. */
#ifndef CV7_API_H
#define CV7_API_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(__i386__)
#define CV7_CALL __attribute__((stdcall))
#else
#define CV7_CALL
#endif
#define CV7_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define CV7_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define CV7_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

typedef int16_t cv7_wordbool;  /* 0 false, -1 true */
typedef int32_t cv7_boolarg;   /* true when its low 16 bits are not 0 */
typedef uintptr_t cv7_hwnd;    /* a window handle; 0 for none */

#define CV7_TRUE ((cv7_wordbool)-1)
#define CV7_FALSE ((cv7_wordbool)0)

/* Method pointers, called as code(data, ...). */
typedef void (*cv7_yield_proc)(void *data);
/* msg: at most 100 characters and a NUL. */
typedef void (*cv7_progress_show_proc)(void *data, int32_t n, int32_t out_of, const char16_t *msg);
/* overall: 1 when the library calls it. */
typedef void (*cv7_progress_position_proc)(void *data, int32_t percent, uint8_t overall);

#define CV7_MAX_PATH_CHARS 260          /* a file name field: 260 characters and a NUL */
#define CV7_ROW_WORD_CHARS 199          /* word-list and key-word rows */
#define CV7_COLLOCATE_WORD_CHARS 99     /* collocate rows */

typedef char16_t TAPI_hundredwidechar[101];
typedef char16_t TAPI_maxpathwidechar[261];
typedef char16_t TAPI_tenthousandwidechar[10001];

/* The kind argument of the search-word functions (only its low byte counts). */
enum {
    CV7_SEARCH_WORDS = 0,
    CV7_TAG_CONTEXT_WORDS = 1,
    CV7_EXCLUSION_WORDS = 2,
    CV7_CONTEXT_WORDS = 3
};

typedef struct TAPISortInfoRec {
    int32_t start_position;
    int32_t length;
    int32_t barrier;
} TAPISortInfoRec;

typedef struct TAPISearchStatsRec {
    int32_t number[5];
    int32_t position[5];
    int32_t out_of[5];
} TAPISearchStatsRec;

/* One dadezidance line. */
typedef struct TAPIKwickerEntryRec {
    int32_t hit_characters; /* the hit's characters in conc_line from midpoint (white space made one blank) */
    int32_t byte_position;
    int32_t word_num;
    int32_t midpoint;
    int32_t left_tag_distance;
    int32_t filename_num_original;
    int32_t sw_number;
    int32_t tag_context_sortpos;
    int32_t percent_of_file;
    cv7_wordbool has_percent;
    uint8_t padding1[2];
    TAPISortInfoRec sort_positions[12];
    TAPISearchStatsRec extras;
    TAPI_tenthousandwidechar conc_line;
    uint8_t padding2[2];
} TAPIKwickerEntryRec;

/* Indexes of association_values. */
typedef enum TAPIRelationshipStats {
    MI_Dice, MI_MI, MI_MI3, MI_Z, MI_log_likelihood, MI_T_Score, MI_Log_Ratio
} TAPIRelationshipStats;

/* One collocate. */
typedef struct TAPICollocateEntryRec {
    float association_values[7];
    int32_t most_frequent;
    int32_t total;
    int32_t total_left;
    int32_t total_right;
    int32_t freqs_used;
    int32_t freqs[51];
    TAPI_hundredwidechar w;
    uint8_t padding[2];
    int32_t sw_number;
} TAPICollocateEntryRec;

/* One word-list row; the rest of the record after the word's NUL is zero. */
typedef struct TAPIWordListEntryRec {
    int32_t n_files;
    int32_t frequency;
    char16_t word[202];
} TAPIWordListEntryRec;

/* One key word. */
typedef struct TAPIKeyWordEntryRec {
    int32_t study_frequency;
    int32_t reference_frequency;
    double keyness;
    char16_t word[204];
} TAPIKeyWordEntryRec;

typedef struct TAPICollocatesResultRec {
    int32_t words_saved;
    int32_t words_in_list;
} TAPICollocatesResultRec;

/* The exchange record. The host never holds one: the name-returning
 * functions point into the library's instance. */
typedef struct TAPI_rec {
    uint32_t tempwide;  /* always 0: the library keeps that text elsewhere */
    TAPI_hundredwidechar temp;
    TAPI_maxpathwidechar temp_filename;
    TAPI_maxpathwidechar conc_filename;
    TAPI_maxpathwidechar wordlist_index_moving_window_filename;
    TAPI_maxpathwidechar wordlist_index_filename;
    TAPI_maxpathwidechar wordlist_filename;
    TAPI_maxpathwidechar wordlist_saveAsTXT_Filename;
    TAPI_maxpathwidechar reference_Corpus_filename;
    TAPI_maxpathwidechar keywords_filename;
    uint8_t padding[2];
    TAPICollocateEntryRec colloc_entry;
    TAPIKwickerEntryRec conc_entry;
    int32_t wordlist_count;
    int32_t keywordlist_count;
    int32_t collocate_count;
    int32_t dadezidance_count;
} TAPI_rec;

#define CV7_CHECK_OFFSET(type, field, at) \
    CV7_STATIC_ASSERT(offsetof(type, field) == (at), #type "." #field " offset")
#define CV7_CHECK_SIZE(type, size) CV7_STATIC_ASSERT(sizeof(type) == (size), #type " size")

CV7_CHECK_SIZE(TAPISortInfoRec, 12);
CV7_CHECK_SIZE(TAPISearchStatsRec, 60);
CV7_CHECK_OFFSET(TAPISearchStatsRec, position, 20);
CV7_CHECK_OFFSET(TAPISearchStatsRec, out_of, 40);
CV7_CHECK_SIZE(TAPIKwickerEntryRec, 20248);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, midpoint, 12);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, percent_of_file, 32);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, has_percent, 36);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, sort_positions, 40);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, extras, 184);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, conc_line, 244);
CV7_CHECK_OFFSET(TAPIKwickerEntryRec, padding2, 20246);
CV7_CHECK_SIZE(TAPICollocateEntryRec, 460);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, most_frequent, 28);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, total, 32);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, total_left, 36);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, total_right, 40);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, freqs_used, 44);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, freqs, 48);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, w, 252);
CV7_CHECK_OFFSET(TAPICollocateEntryRec, sw_number, 456);
CV7_CHECK_SIZE(TAPIWordListEntryRec, 412);
CV7_CHECK_OFFSET(TAPIWordListEntryRec, frequency, 4);
CV7_CHECK_OFFSET(TAPIWordListEntryRec, word, 8);
CV7_CHECK_SIZE(TAPIKeyWordEntryRec, 424);
CV7_CHECK_OFFSET(TAPIKeyWordEntryRec, reference_frequency, 4);
CV7_CHECK_OFFSET(TAPIKeyWordEntryRec, keyness, 8);
CV7_CHECK_OFFSET(TAPIKeyWordEntryRec, word, 16);
CV7_CHECK_SIZE(TAPICollocatesResultRec, 8);
CV7_CHECK_OFFSET(TAPICollocatesResultRec, words_in_list, 4);
CV7_CHECK_SIZE(TAPI_rec, 25108);
CV7_CHECK_OFFSET(TAPI_rec, temp, 4);
CV7_CHECK_OFFSET(TAPI_rec, temp_filename, 206);
CV7_CHECK_OFFSET(TAPI_rec, conc_filename, 728);
CV7_CHECK_OFFSET(TAPI_rec, wordlist_index_moving_window_filename, 1250);
CV7_CHECK_OFFSET(TAPI_rec, wordlist_index_filename, 1772);
CV7_CHECK_OFFSET(TAPI_rec, wordlist_filename, 2294);
CV7_CHECK_OFFSET(TAPI_rec, wordlist_saveAsTXT_Filename, 2816);
CV7_CHECK_OFFSET(TAPI_rec, reference_Corpus_filename, 3338);
CV7_CHECK_OFFSET(TAPI_rec, keywords_filename, 3860);
CV7_CHECK_OFFSET(TAPI_rec, padding, 4382);
CV7_CHECK_OFFSET(TAPI_rec, colloc_entry, 4384);
CV7_CHECK_OFFSET(TAPI_rec, conc_entry, 4844);
CV7_CHECK_OFFSET(TAPI_rec, wordlist_count, 25092);
CV7_CHECK_OFFSET(TAPI_rec, keywordlist_count, 25096);
CV7_CHECK_OFFSET(TAPI_rec, collocate_count, 25100);
CV7_CHECK_OFFSET(TAPI_rec, dadezidance_count, 25104);

/* Events the library posts to the host's window (ReadSettingsAndSetupWindowMessaging):
 * message CV7_EVENT_MESSAGE with the event code in bits 0-15 of wParam and the
 * current tool's number in bits 16-23. Progress codes 6100 to 6113 announce a
 * new progress record (GetProgressParams, cv7_messages.h). The four codes
 * below carry a text: lParam names it and GetMessageText (cv7_messages.h)
 * copies it; read it when the message is taken (the last 4096 are kept). */
#define CV7_EVENT_MESSAGE 1025u
/* A computation finished and its texts were noted (ComputeWordList,
 * ComputeDadezidance); lParam is the library's own handle. */
#define CV7_EVENT_DONE 561u
/* Why the call that posted it fails: it answers false, 0 or an empty result.
 * A call may also fail without one. */
#define CV7_EVENT_FAILURE 6114u
/* The head of the failure AddASearchWord posts when the kind's list holds the
 * text whole already (nothing is added): the text follows it. */
#define CV7_SEARCH_WORD_HELD "already among the search words: "
/* "skipped: <path> (<reason>)": a text left out of a run that goes on; the
 * call may still succeed, without that text. */
#define CV7_EVENT_SKIPPED 6115u
/* Something the library changed or could not do while the call succeeds: a
 * setting out of range and the value used instead, a folder made for a save,
 * a side file not written. */
#define CV7_EVENT_NOTICE 6116u
/* "Not enough memory to ...": memory ran short and a result keeps only what
 * was made, or a part of it (a list, a word's file) is left out, while the
 * call succeeds. Every such text comes with this code, never as a notice. */
#define CV7_EVENT_MEMORY_SHORT 6117u

/* The exported functions' ordinals (1 to 17 are taken by the crash
 * reporter's own functions on the original platform). */
enum {
    CV7_ORD_GetKeyWordlistCount = 18,
    CV7_ORD_GetKeyWordDetails = 19,
    CV7_ORD_SaveKeyWordList = 20,
    CV7_ORD_ComputeKeyWords = 21,
    CV7_ORD_FreeUpKeywords = 22,
    CV7_ORD_GetSavedKeyWordlistFilename = 23,
    CV7_ORD_GetReferenceCorpusFilename = 24,
    CV7_ORD_SaveWordList = 25,
    CV7_ORD_ComputeWordListIndex = 26,
    CV7_ORD_ComputeAndSaveIndexMovingWindow = 27,
    CV7_ORD_ComputeWordList = 28,
    CV7_ORD_GetWordListDetails = 29,
    CV7_ORD_GetWordlistCount = 30,
    CV7_ORD_GetSavedWordlistIndexMovingWindowFilename = 31,
    CV7_ORD_GetSavedWordlistIndexFilename = 32,
    CV7_ORD_GetSavedWordlistFilename = 33,
    CV7_ORD_FreeUpWordlist = 34,
    CV7_ORD_ComputeAndSaveCollocatesForWholeWordList = 35,
    CV7_ORD_GetSavedDadezidanceFilename = 36,
    CV7_ORD_SaveDadezidance = 37,
    CV7_ORD_DadezidanceLine = 38,
    CV7_ORD_ComputeDadezidanceHits = 39,
    CV7_ORD_ComputeDadezidance = 40,
    CV7_ORD_SetDadezidanceCount = 41,
    CV7_ORD_GetCollocateCount = 42,
    CV7_ORD_GetCollocateDetails = 43,
    CV7_ORD_GetDadezidanceCount = 44,
    CV7_ORD_LoadSearchWordsFromFile = 45,
    CV7_ORD_SetupSearchWords = 46,
    CV7_ORD_ClearSearchWords = 47,
    CV7_ORD_AddASearchWord = 48,
    CV7_ORD_FreeUpConc = 49,
    CV7_ORD_GetFilesToProcessCount = 50,
    CV7_ORD_GetAFileToProcess = 51,
    CV7_ORD_AddAllFiles = 52,
    CV7_ORD_AddAFileToProcess = 53,
    CV7_ORD_FreeFilesToProcess = 54,
    CV7_ORD_StopProcessing = 55,
    CV7_ORD_SetProgressShowProc = 56,
    CV7_ORD_SetProgressBarPositionProc = 57,
    CV7_ORD_SetCurrentTool = 58,
    CV7_ORD_SetProcessMessages = 59,
    CV7_ORD_ReadSettingsAndSetupWindowMessaging = 60,

};

/* Every export by name, in ordinal order, for hosts that look them up one
 * by one: X(name) for each. */
#define CV7_API_FUNCTIONS(X) \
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

CV7_API int32_t CV7_CALL GetKeyWordlistCount(void);
CV7_API void CV7_CALL GetKeyWordDetails(TAPIKeyWordEntryRec *row, int32_t index);
CV7_API cv7_wordbool CV7_CALL SaveKeyWordList(const char16_t *name, cv7_boolarg as_text);
CV7_API cv7_wordbool CV7_CALL ComputeKeyWords(int32_t unused1, int32_t unused2, const char16_t *study_wordlist, const char16_t *reference_wordlist);
CV7_API cv7_wordbool CV7_CALL FreeUpKeywords(void);
CV7_API const char16_t *CV7_CALL GetSavedKeyWordlistFilename(void);
CV7_API const char16_t *CV7_CALL GetReferenceCorpusFilename(void);
CV7_API cv7_wordbool CV7_CALL SaveWordList(const char16_t *name, cv7_boolarg as_text);
CV7_API cv7_wordbool CV7_CALL ComputeWordListIndex(const char16_t *index_name);
CV7_API cv7_wordbool CV7_CALL ComputeAndSaveIndexMovingWindow(const char16_t *index_name);
CV7_API cv7_wordbool CV7_CALL ComputeWordList(cv7_boolarg one_list_per_text, cv7_boolarg as_text, const char16_t *folder);
CV7_API void CV7_CALL GetWordListDetails(TAPIWordListEntryRec *row, int32_t index, cv7_boolarg in_frequency_order);
CV7_API int32_t CV7_CALL GetWordlistCount(void);
CV7_API const char16_t *CV7_CALL GetSavedWordlistIndexMovingWindowFilename(void);
CV7_API const char16_t *CV7_CALL GetSavedWordlistIndexFilename(void);
CV7_API const char16_t *CV7_CALL GetSavedWordlistFilename(void);
CV7_API cv7_wordbool CV7_CALL FreeUpWordlist(void);
CV7_API void CV7_CALL ComputeAndSaveCollocatesForWholeWordList(TAPICollocatesResultRec *result, const char16_t *output_name, const char16_t *wordlist_file);
CV7_API const char16_t *CV7_CALL GetSavedDadezidanceFilename(void);
CV7_API cv7_wordbool CV7_CALL SaveDadezidance(const char16_t *name, cv7_boolarg as_text);
CV7_API void CV7_CALL DadezidanceLine(TAPIKwickerEntryRec *row, int32_t index);
CV7_API int32_t CV7_CALL ComputeDadezidanceHits(const char16_t *report_name, int32_t hits_wanted, int32_t example_lines, cv7_boolarg one_search_word_at_a_time);
CV7_API cv7_wordbool CV7_CALL ComputeDadezidance(int32_t unused1, int32_t unused2);
CV7_API void CV7_CALL SetDadezidanceCount(int32_t count);
CV7_API int32_t CV7_CALL GetCollocateCount(void);
CV7_API void CV7_CALL GetCollocateDetails(TAPICollocateEntryRec *row, int32_t index);
CV7_API int32_t CV7_CALL GetDadezidanceCount(void);
CV7_API cv7_wordbool CV7_CALL LoadSearchWordsFromFile(const char16_t *file_name, int32_t number_to_find);
CV7_API cv7_wordbool CV7_CALL SetupSearchWords(int32_t kind);
CV7_API cv7_wordbool CV7_CALL ClearSearchWords(int32_t kind);
CV7_API cv7_wordbool CV7_CALL AddASearchWord(const char16_t *text, int32_t kind);
CV7_API cv7_wordbool CV7_CALL FreeUpConc(void);
CV7_API int32_t CV7_CALL GetFilesToProcessCount(void);
CV7_API const char16_t *CV7_CALL GetAFileToProcess(int32_t index);
CV7_API void CV7_CALL AddAllFiles(const char16_t *folder_and_mask, cv7_boolarg include_subfolders);
CV7_API cv7_wordbool CV7_CALL AddAFileToProcess(const char16_t *file_name);
CV7_API cv7_wordbool CV7_CALL FreeFilesToProcess(void);
CV7_API void CV7_CALL StopProcessing(void);
CV7_API void CV7_CALL SetProgressShowProc(cv7_progress_show_proc code, void *data);
CV7_API void CV7_CALL SetProgressBarPositionProc(cv7_progress_position_proc code, void *data);
CV7_API void CV7_CALL SetCurrentTool(int32_t tool);
CV7_API void CV7_CALL SetProcessMessages(cv7_yield_proc code, void *data);
CV7_API void CV7_CALL ReadSettingsAndSetupWindowMessaging(cv7_hwnd shell_window, cv7_yield_proc code, void *data);

#ifdef __cplusplus
}
#endif

#endif /* CV7_API_H */
