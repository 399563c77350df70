/* For a host program written in C that loads the library (exported by the
 * runtime package, CV7GeneralRuntimePack1). C11 and C++.
 *
 * A result saved under the name of one of the process's descriptors
 * (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through that
 * descriptor. For a program that loads the library, that is any descriptor
 * the program holds, but none the library holds itself. */
#ifndef CV7_SAVES_H
#define CV7_SAVES_H

#ifdef __cplusplus
extern "C" {
#endif

/* From now on, saves write by name only through the descriptors the process
 * was given when the library was loaded, open then and not close-on-exec,
 * while each stays open on the same file and is not made close-on-exec; a
 * name of any other is refused ("no such descriptor: NAME"). For a host
 * whose own descriptors, all close-on-exec, are never to be written by
 * name: called once, after the library is loaded and before anything is
 * saved. */
__attribute__((visibility("default"))) void SaveOnlyThroughGivenDescriptors(void);

#ifdef __cplusplus
}
#endif

#endif /* CV7_SAVES_H */
