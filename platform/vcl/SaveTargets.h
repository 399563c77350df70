// What a save (SaveThroughTemporaryFile, and so its users: copies, memory
// streams' files, every results file and text export) writes onto when its
// name is no plain file. Only a plain file is ever replaced: into a
// character device or a named pipe `write` fills memory, which is written
// into the node as it stands (no temporary file, nothing renamed or removed)
// once `write` answered true; a named pipe is waited for until a program
// opens it for reading or SaveWaitEnds ends the wait (ESaveStopped). A
// socket or a block device is refused, naming it.
#pragma once

#include <string>

#include "platform/vcl/SysUtils.h"

namespace cv {

// A save given up for a stop while it waited to write into a named pipe.
class ESaveStopped : public EFCreateError {
    using EFCreateError::EFCreateError;
};

// Whether a save of file_name writes into what stands there, as a shell's
// ">" does, instead of replacing it: a character device or a named pipe,
// also through links as the system follows them (/dev/stdout reaches the
// pipe or terminal it stands for). Throws EFCreateError naming the node
// (FileASaveReplaces) for a socket or a block device, which no save writes;
// false for a plain file, a folder or nothing.
bool SaveWritesIntoNode(const std::u16string& file_name);

// Called while a save waits for a named pipe's reader, every few hundredths
// of a second, and when a write into one is interrupted: yields to the host
// and answers true when the save is to be given up (a stop). Null: the save
// waits until a reader comes.
extern bool (*SaveWaitEnds)();

// Whether the last SaveThroughTemporaryFile of this thread threw for a stop
// (ESaveStopped; LastSaveFailure says what was left).
bool LastSaveStopped();

}  // namespace cv
