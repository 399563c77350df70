/* The messages the library posts to a host's windows, for hosts written in
 * C: the host reads them with PeekMessage or GetMessage (exported by the
 * runtime package, CV7GeneralRuntimePack1). A host that shows progress reads
 * the progress record from the settings buffer with GetProgressParams
 * (exported by TOKENPOOL7). C11 and C++.
 *
 * - Messages are queued per window handle; handle 0 in a read takes the
 *   messages of every window. The library never posts to handle 0.
 * - PeekMessage never waits; GetMessage waits and answers 0 for WM_QUIT. */
#ifndef CV7_MESSAGES_H
#define CV7_MESSAGES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#define CV7_MESSAGES_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define CV7_MESSAGES_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define CV7_WM_QUIT 0x0012u
#define CV7_WM_USER 0x0400u
#define CV7_PM_NOREMOVE 0x0000u
#define CV7_PM_REMOVE 0x0001u

typedef struct tagMSG {
    uintptr_t hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
} MSG;

/* 1 and the oldest matching message in msg (removed with CV7_PM_REMOVE);
 * 0, msg untouched, when there is none. filter_min = filter_max = 0 takes
 * every message number. */
__attribute__((visibility("default"))) int32_t PeekMessage(MSG *msg, uintptr_t hwnd, uint32_t filter_min,
                                                           uint32_t filter_max, uint32_t remove);
/* Waits for the oldest matching message and removes it into msg: 0 for
 * WM_QUIT, 1 for any other message. */
__attribute__((visibility("default"))) int32_t GetMessage(MSG *msg, uintptr_t hwnd, uint32_t filter_min,
                                                          uint32_t filter_max);

/* The text a message carries, for the event codes that say they carry one
 * (cv7_api.h): lparam is the message's lParam. Copies at most size - 1 UTF-16
 * units of it and a NUL into buffer (nothing when buffer is null or size is
 * below 1; a surrogate pair is never cut in two) and answers the text's whole
 * length in UTF-16 units; 0 when lparam names no text. The texts of the last
 * 4096 such messages are kept, read or not. */
__attribute__((visibility("default"))) int32_t GetMessageText(intptr_t lparam, char16_t *buffer, int32_t size);

/* The progress record of the settings buffer (832 bytes, packed). */
#pragma pack(push, 1)
typedef struct tProgressParams {
    uint8_t main;            /* the kind of request */
    uint16_t other_requests; /* set of further kinds, bit n for kind n */
    uint8_t padding;
    int32_t percent_this_text;
    int32_t percent_overall;
    int32_t centre_x;
    int32_t centre_y;
    int32_t total_words;
    int32_t running_words;
    char16_t mensagem_curta[201]; /* up to 200 characters and a NUL */
    char16_t mensagem_longa[201];
} tProgressParams;
#pragma pack(pop)

CV7_MESSAGES_STATIC_ASSERT(sizeof(tProgressParams) == 832, "tProgressParams size");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, other_requests) == 1, "other_requests offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, percent_this_text) == 4, "percents offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, centre_x) == 12, "Centre offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, total_words) == 20, "total_words offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, running_words) == 24, "running_words offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, mensagem_curta) == 28, "mensagem_curta offset");
CV7_MESSAGES_STATIC_ASSERT(offsetof(tProgressParams, mensagem_longa) == 430, "mensagem_longa offset");

/* A copy of the settings buffer's progress record; nothing for a null pointer. */
__attribute__((visibility("default"))) void GetProgressParams(tProgressParams *params);

#ifdef __cplusplus
}
#endif

#endif /* CV7_MESSAGES_H */
