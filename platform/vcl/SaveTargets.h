// What a save (SaveThroughTemporaryFile, and so its users: copies, memory
// streams' files, every results file and text export) writes onto when its
// name is no plain file. Only a plain file is ever replaced: into a
// character device, a named pipe or a descriptor of the caller's own
// (/dev/stdout, /dev/fd/N, ...) `write` fills a temporary file with no name,
// on a disk where one can be had (memory where none can be made), which is
// copied into the node as it stands (nothing renamed or removed) once
// `write` answered true, so that a writer that fails leaves the node
// untouched. A named pipe is waited for until a program opens it for
// reading, and a node with no room until it has some, or SaveWaitEnds ends
// the wait (ESaveStopped). A socket or a block device is refused, naming it.
//
// Which of this process's descriptors are the caller's: for a program that
// loads the library, every descriptor it holds, but none that the library
// holds itself (its open files); for the host, which says so
// (SaveOnlyThroughGivenDescriptors, cv7_saves.h), only those it was given
// when the library started, so that its own (its stop pipe, the streams it
// holds open in place of closed ones) are never written by name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/SysUtils.h"

namespace cv {

class TStream;

// A save given up for a stop while it waited to write into a node: for its
// reader to come or for room.
class ESaveStopped : public EFCreateError {
    using EFCreateError::EFCreateError;
};

// Notes the descriptors open now and not close-on-exec as those the caller
// gave this process, which the host's saves write through by name while
// each stays open on the same file and is not made close-on-exec (the
// descriptors the host and the library make themselves are close-on-exec).
// Tests note those they open later.
void NoteGivenDescriptors();

// The start of the runtime package: the given descriptors noted, and saves
// written through every descriptor of the caller's own until the host asks
// for the given ones only.
void StartSaveTargets();

// Whether saves write through only the descriptors given at the start (the
// host's rule) or through every descriptor of the caller's own (a library
// caller's, as after StartSaveTargets).
void SetSavesThroughGivenDescriptorsOnly(bool given_only);

// A descriptor the library holds while it is open (a file stream, a shared
// memory object): no save writes through it by name, whoever calls. Each
// NoteHeldDescriptor is matched by one ForgetHeldDescriptor before the
// descriptor is closed.
void NoteHeldDescriptor(int fd);
void ForgetHeldDescriptor(int fd);

// Whether a save of file_name writes into what stands there, as a shell's
// ">" does, instead of replacing it: a character device or a named pipe,
// also through links as the system follows them, or a name that leads to a
// descriptor of the caller's (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, also through links), whatever that descriptor is (a
// plain file too: it is written at its offset). A name of another process's
// descriptor (/proc/PID/fd/N) is written through the caller's descriptor
// that is the same open file; where there is none, a pipe, a terminal or
// another character device it leads to is written into as a shell's ">"
// does. Throws EFCreateError naming the node (FileASaveReplaces) for a
// socket or a block device that is no such descriptor, which no save
// writes; "no such descriptor: NAME" for a descriptor of this process's
// that is not the caller's, or none; "no such process: NAME" for one of a
// process that is not there; "cannot save into NAME: another process's
// descriptor" for any other descriptor of another process (a plain file, a
// folder) that is no open file of the caller's, which is never replaced;
// and for a descriptor open for reading only. False for a plain file, a folder or
// nothing.
bool SaveWritesIntoNode(const std::u16string& file_name);

// Whether file_name leads to a process's descriptor, as SaveWritesIntoNode
// follows names (that process there or not): a name with no folder of its
// own to make.
bool NamesADescriptor(const std::u16string& file_name);

// What file_name stands for when it is no place to name files after:
// "a descriptor" (it leads to one of a process's descriptors, as
// SaveWritesIntoNode follows names), else, links followed, "a device", "a
// named pipe" or "a socket"; empty for anything else (a plain file, a
// folder, nothing).
std::u16string NodeKindNamed(const std::u16string& file_name);

// The save of file_name where SaveWritesIntoNode answers true: what `write`
// answered; nothing (and nothing done) where it answers false. Throws as
// SaveThroughTemporaryFile does, and ESaveStopped for a stop.
std::optional<bool> SavedIntoNode(const std::u16string& file_name, const std::function<bool(TStream&)>& write);

// Called while a save waits for a named pipe's reader or for room in a
// node, every few hundredths of a second, and when a write into one is
// interrupted: yields to the host and answers true when the save is to be
// given up (a stop). Null: the save waits until a reader comes or room is
// made.
extern bool (*SaveWaitEnds)();

// Whether the last SaveThroughTemporaryFile of this thread threw for a stop
// (ESaveStopped; LastSaveFailure says what was left).
bool LastSaveStopped();

}  // namespace cv
