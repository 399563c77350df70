/* The host's own look at a text before the library reads it: whether it can
 * be read at all, and how the library will decide its encoding, so that the
 * host can refuse what is no text and warn about what a user cannot see. */
#ifndef CV7HOST_TEXTS_H
#define CV7HOST_TEXTS_H

#include <poll.h>
#include <stddef.h>

/* What a look at a text found. */
typedef enum TextKind {
    TEXT_UNICODE,    /* UTF-16 (marked or found so) or UTF-8: nothing to say */
    TEXT_EIGHT_BIT,  /* 8-bit, bytes 0 to 127 only: nothing to say */
    TEXT_CODE_PAGE,  /* 8-bit with bytes above 127: read in a code page */
    TEXT_EMPTY,      /* 0 bytes */
    TEXT_ZIP,        /* a zip archive */
    TEXT_NUL,        /* 8-bit with NUL bytes: a binary file */
    TEXT_FOLDER,     /* a folder, not a file */
    TEXT_UNREADABLE, /* cannot be opened or read; errno_value tells why */
    TEXT_NUL_UTF16BE, /* TEXT_NUL, whose first chunk passes the UTF-16 test with its bytes swapped */
    TEXT_STOPPED,    /* the look was stopped before it could tell */
    TEXT_PIPE,       /* a named pipe: never opened, so that its writer is not disturbed */
    TEXT_UNNAMED_PIPE, /* a pipe without a name (<(...), a shell's |): what it holds can be read once */
    TEXT_CHANGED      /* a plain file whose size or modification time moved while it was read, or whose
                         reading ended before the size it stated at the open or went past it */
} TextKind;

typedef struct TextLook {
    TextKind kind;
    int errno_value; /* TEXT_UNREADABLE only */
} TextLook;

/* For the host's tests: called, when set, with the path and the bytes read so
 * far once a look read a block of a plain file (tests change the file there). */
extern void (*look_block_read_for_tests)(const char *path, size_t total);

/* Reads the file at path and tells what the library's text reader will make
 * of it: a UTF-16 mark, else the UTF-16 test on the first chunk, else 8-bit,
 * which is UTF-8 when it carries the UTF-8 mark or the whole file is
 * well-formed UTF-8 with a character of two or more bytes (and does not
 * begin as an archive or a compound document). NUL bytes in the first chunk
 * of a text read as 8-bit decide at the chunk's end (TEXT_NUL) unless the
 * chunk holds a UTF-8 character of two or more bytes, so that an endless or
 * huge binary file is not read to its end. A plain file whose size or
 * modification time moved while it was read, or whose reading ended before
 * the size it stated at the open or went past it (a file of the kernel's,
 * which states a page and holds a few bytes, aside), gives TEXT_CHANGED. */
TextLook LookAtText(const char *path);

/* The same, ending with TEXT_STOPPED once stop_fd (-1: none) is readable:
 * looked at between blocks and in every wait. The text is opened without
 * waiting, and a text that has no bytes yet (a terminal, a device) is
 * waited for beside stop_fd, so that a stop at any moment ends the look. */
TextLook LookAtTextUnless(const char *path, int stop_fd);

/* What stands at path (links followed) when it is no plain file: "a
 * folder", "a pipe" (one without a name: <(...), a shell's |, /dev/stdin
 * from one), "a named pipe", "a socket" or "a device"; NULL for a plain file
 * or a path that cannot be looked at. */
const char *NodeKindAt(const char *path);

/* Waits until fd is ready for events (1), or until stop_fd (-1: none) is
 * readable while fd is not (0). The host's signal handler writes to the
 * stop pipe, so a stop that comes just before the wait ends it as surely as
 * one that comes during it. For the host's tests, the environment variable
 * CV7HOST_TEST_SIGNAL_AT_WAIT (INT, TERM or HUP) raises that signal once, at
 * the first wait that finds fd not ready, just before it waits: the moment
 * where a stop checked as a flag would be lost. */
int WaitUnlessStopped(int fd, short events, int stop_fd);

/* The code page in which the library reads 8-bit texts: that of the texts'
 * language, and the settings name no language for texts. */
#define TEXT_CODE_PAGE_USED 1252

#endif /* CV7HOST_TEXTS_H */
