// Streams: the abstract TStream, memory streams and buffered file streams.
//
// Stored files are read and written a few bytes at a time, so small transfers
// must not cost a virtual call. A stream may expose a window on its buffer
// (cur_, rlim_, wlim_ below); ReadBuffer, WriteBuffer and the typed helpers copy
// straight through it and only call the virtual Read/Write when it has no room.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/vcl/SysUtils.h"

namespace cv {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

// A fixed-width value that can be stored byte for byte (never a pointer).
template <class T>
concept StreamValue = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

class TStream {
public:
    virtual ~TStream();
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Up to count bytes; returns the bytes read (0 at the end or for count <= 0).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Returns the bytes written (0 for count <= 0 or a stream that cannot be written).
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position. A position before the start throws EStreamError;
    // one past the end is allowed.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    // Exactly count bytes, or EReadError "Stream read error". Count 0 does nothing.
    void ReadBuffer(void* buffer, int64_t count) {
        if (!ReadFromWindow(buffer, count)) ReadBufferSlow(buffer, count);
    }
    // Exactly count bytes, or EWriteError "Stream write error". Count 0 does nothing.
    void WriteBuffer(const void* buffer, int64_t count) {
        if (!WriteToWindow(buffer, count)) WriteBufferSlow(buffer, count);
    }

    // Copies count (> 0) bytes through the window when they fit there and
    // answers true; otherwise does nothing and answers false.
    bool ReadFromWindow(void* buffer, int64_t count) {
        if (count <= 0 || count > rlim_ - cur_) return false;
        std::memcpy(buffer, cur_, static_cast<size_t>(count));
        cur_ += count;
        return true;
    }
    bool WriteToWindow(const void* buffer, int64_t count) {
        if (count <= 0 || count > wlim_ - cur_) return false;
        std::memcpy(cur_, buffer, static_cast<size_t>(count));
        cur_ += count;
        return true;
    }

    // Little-endian fields, stored as their bytes. A bool is one byte, nonzero true.
    template <StreamValue T>
    void ReadValue(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b;
            ReadBuffer(&b, 1);
            value = b != 0;
        } else {
            ReadBuffer(&value, sizeof(T));
        }
    }
    template <StreamValue T>
    T ReadValue() {
        T value;
        ReadValue(value);
        return value;
    }
    template <StreamValue T>
    void WriteValue(const T& value) {
        WriteBuffer(&value, sizeof(T));
    }

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    // By default found by seeking to the end and back.
    virtual int64_t Size();
    // By default throws EStreamError: the stream cannot change its size.
    virtual void SetSize(int64_t newSize);

    // The bytes from the position to the end (never negative).
    int64_t BytesLeft() {
        const int64_t left = Size() - Position();
        return left > 0 ? left : 0;
    }
    // The stream can still hold count items of at least item_bytes (> 0)
    // bytes each: the check a reader makes on a stored count before it
    // allocates anything. A negative count never fits.
    bool CountFits(int64_t count, int64_t item_bytes) {
        if (count < 0) return false;
        return count == 0 || count <= BytesLeft() / item_bytes;
    }

    // Copies count bytes from source's position; count <= 0 copies the whole
    // source from its start. Returns the bytes copied; a short source throws EReadError.
    int64_t CopyFrom(TStream& source, int64_t count);

protected:
    TStream() = default;

    // The window. Bytes in [cur_, rlim_) may be read and bytes in [cur_, wlim_)
    // overwritten by copying and advancing cur_, with no other call; the derived
    // stream takes such moves into account in its virtual functions. A stream
    // without a window leaves all three null; an empty window has
    // rlim_ <= cur_ and wlim_ <= cur_.
    uint8_t* cur_ = nullptr;
    uint8_t* rlim_ = nullptr;
    uint8_t* wlim_ = nullptr;

private:
    void ReadBufferSlow(void* buffer, int64_t count);
    void WriteBufferSlow(const void* buffer, int64_t count);
};

// A stream over a block of memory held elsewhere: it reads and seeks but does
// not write or resize. Derived streams provide the block.
class TCustomMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override {
        if (count > 0 && count <= rlim_ - cur_) {
            std::memcpy(buffer, cur_, static_cast<size_t>(count));
            cur_ += count;
            return count;
        }
        return ReadSlow(buffer, count);
    }
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

    uint8_t* Memory() noexcept { return data_; }
    const uint8_t* Memory() const noexcept { return data_; }

    // Writes the whole block, whatever the position.
    void SaveToStream(TStream& dest);
    // Writes the whole block to the file through SaveThroughTemporaryFile.
    void SaveToFile(const std::u16string& fileName);

protected:
    TCustomMemoryStream() = default;

    // Uses size bytes at memory; the position returns to 0.
    void SetPointer(void* memory, int64_t size);
    // Takes the position, and the size after writes, back from the window.
    void SyncWindow() noexcept;
    // Opens the window on the block at the position (none past the end).
    void OpenWindow() noexcept;
    int64_t ReadSlow(void* buffer, int64_t count);

    uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    int64_t capacity_ = 0;  // bytes that may be written; 0 for a read-only block
};

// A growable block of memory. Writing past the end grows it; a write after a
// seek past the end fills the gap with zeros; growing by SetSize adds zeros.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    int64_t Write(const void* buffer, int64_t count) override {
        if (count > 0 && count <= wlim_ - cur_) {
            std::memcpy(cur_, buffer, static_cast<size_t>(count));
            cur_ += count;
            return count;
        }
        return WriteSlow(buffer, count);
    }
    // Grows with zeros or shrinks; a position past the new end moves to the end.
    void SetSize(int64_t newSize) override;
    int64_t Capacity() const noexcept { return capacity_; }
    // Reserves room for at least capacity bytes; never drops below the size.
    void SetCapacity(int64_t capacity);
    // Frees the block: size and position 0.
    void Clear() noexcept;

    // Replaces the contents by the whole source (read from its start); the
    // position returns to 0. On failure the stream is left empty.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::u16string& fileName);

private:
    int64_t WriteSlow(const void* buffer, int64_t count);
    void Reallocate(int64_t capacity);
};

// File open modes: fmCreate or one access mode, or-ed with at most one sharing flag.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
// Or-ed with an access mode: the open never waits (for a named pipe's
// writer, on a device) and takes nothing but a plain file, links followed;
// anything else raises EFOpenError `Cannot open file "<name>". Not a plain
// file: <NonPlainFileKind>`. A named pipe is refused before it is opened,
// so that neither its writer nor what the writer put in it is disturbed.
inline constexpr uint16_t fmPlainFileOnly = 0x0100;

// A file read and written through one 64 KiB buffer; transfers of a buffer's
// size or more go straight to the file.
//
// fmCreate (with any sharing flag) creates or truncates the file for reading and
// writing; otherwise the file must exist and is opened in the access mode.
// Sharing is advisory (flock, taken without waiting): fmShareExclusive takes an
// exclusive lock, fmShareDenyWrite a shared one, the others none; a lock held by
// another open stream or process fails the open. Only openers that lock are kept out.
//
// Moving the position, Size, SetSize and Flush write pending data to the file;
// the destructor does too but swallows errors, so a writer that must know its
// data reached the file calls Flush. OS errors on reading or writing throw
// EReadError / EWriteError naming the file.
class TFileStream : public TStream {
public:
    // Failing to create throws EFCreateError `Cannot create file "<name>". <reason>`;
    // failing to open throws EFOpenError `Cannot open file "<name>". <reason>`.
    // A created file gets rights 0666 (before the umask).
    TFileStream(const std::u16string& fileName, uint16_t mode);
    // rights: permission bits of a created file (before the umask).
    TFileStream(const std::u16string& fileName, uint16_t mode, uint32_t rights);
    // Takes over fd, a file open for reading and writing, at its start;
    // fileName names it in errors.
    TFileStream(int fd, const std::u16string& fileName);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override {
        if (count > 0 && count <= rlim_ - cur_) {
            std::memcpy(buffer, cur_, static_cast<size_t>(count));
            cur_ += count;
            return count;
        }
        return ReadSlow(buffer, count);
    }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count > 0 && count <= wlim_ - cur_) {
            std::memcpy(cur_, buffer, static_cast<size_t>(count));
            cur_ += count;
            return count;
        }
        return WriteSlow(buffer, count);
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    // Truncates or extends with zeros; a position past the new end moves to the end.
    void SetSize(int64_t newSize) override;

    // Hands pending writes to the system (no fsync); throws EWriteError on failure.
    void Flush();
    // Reads up to count bytes at offset from the file itself (never from
    // the buffer), the position left as it was; fewer only at the file's
    // end. Throws EReadError on failure.
    int64_t ReadAtOffset(void* buffer, int64_t count, int64_t offset);
    const std::u16string& FileName() const noexcept { return fileName_; }
    // The text of the first OS error reading or writing met, "" while none
    // did (kept when a caller swallowed the exception).
    const std::u16string& Failure() const noexcept { return failure_; }
    // The file descriptor; call Flush first if the file itself must be up to date.
    int Handle() const noexcept { return fd_; }

    static constexpr int64_t kBufferSize = 64 * 1024;

private:
    int64_t ReadSlow(void* buffer, int64_t count);
    int64_t WriteSlow(const void* buffer, int64_t count);
    int64_t Pos() const noexcept { return bufStart_ + (cur_ - buf_.get()); }
    // Empty buffer at position: nothing to read, nothing pending.
    void ResetAt(int64_t position) noexcept;
    // Writes pending data and empties the buffer; the position stays.
    void FlushBuffer();
    int64_t ReadAt(uint8_t* buffer, int64_t count, int64_t offset, bool fill);
    void WriteAt(const uint8_t* buffer, int64_t count, int64_t offset);
    [[noreturn]] void ThrowOsError(bool writing, int err) const;

    std::u16string fileName_;
    mutable std::u16string failure_;
    int fd_ = -1;
    bool canRead_ = false;
    bool canWrite_ = false;
    bool writing_ = false;  // the buffer holds pending writes, not read data
    std::unique_ptr<uint8_t[]> buf_;
    int64_t bufStart_ = 0;  // file offset of buf_[0]
};

// Creates a new empty file of its own name beside the target (the target's
// name followed by ".saving~" and six characters: an upper-case letter, a
// lower-case letter and a digit, twice, as in "list.dat.saving~Ab1Cd2") and
// answers its name. Throws EFCreateError when it cannot be created. The
// process holds a lock on the file (an open-file-description lock, which
// TFileStream's flock sharing never meets) while it keeps its name, so that
// it is not taken for the leftover of a save that was killed
// (RemoveStaleTemporaryFiles).
std::u16string NewTemporaryFileBeside(const std::u16string& file_name);

// Removes the temporary files of earlier saves of file_name (names of the
// shape NewTemporaryFileBeside makes, and no other) that a killed process
// left: plain files of this user's own on which no open file holds a lock
// and that were last written an hour ago or more (by the clock of time()).
// Answers how many were removed. Every save of a name does the same first,
// for the temporary files that were in its folder when the process first
// saved there.
int RemoveStaleTemporaryFiles(const std::u16string& file_name);

// The file a save of file_name replaces: file_name, or where it is a
// symbolic link (or a chain of them) the file the last one names, whether
// or not it exists, so that a save leaves the link a link. Throws
// EFCreateError naming file_name when a link cannot be read or the chain
// does not end.
std::u16string FileASaveReplaces(const std::u16string& file_name);

// The system's text for the error number err.
std::u16string SystemErrorText(int err);

// What a node of the mode (st_mode) is when it is no plain file, as
// refusals name it: "a folder", "a named pipe", "a pipe" (one without a
// name, as <(...) or /dev/stdin from a shell's |: the node file_name leads
// to is asked), "a socket" or "a device"; "" for a plain file.
std::u16string NonPlainFileKind(uint32_t mode, const std::u16string& file_name);

// Throws EFCreateError "Cannot create file "<file_name>". <the error's text>".
[[noreturn]] void ThrowCannotCreate(const std::u16string& file_name, int err);

// Throws EFCreateError "read-only: <name>" when the file exists and no one
// may write it: SaveThroughTemporaryFile refuses to replace such a file.
void CheckNotReadOnly(const std::u16string& file_name);

// Saves a file so that a failed save never destroys the previous one: `write`
// fills a temporary file beside the target (FileASaveReplaces: through a
// symbolic link, the file it names), which replaces the target only
// when `write` answered true and everything was flushed. Where the file system
// allows it the temporary file has no name (O_TMPFILE) until it is linked into
// place, so a killed save leaves nothing behind; elsewhere it is a named one
// (NewTemporaryFileBeside), removed on failure. Errors name the target. Returns what `write` answered; errors of creating,
// writing or renaming the file are thrown (EFCreateError for the rename).
// A target the user made read-only (no write permission for anyone) is never
// replaced, as the platform the system was written for refuses to
// (CheckNotReadOnly, before anything is written). A replaced target's
// permission bits go to the new file. A write error that `write` swallowed
// (answering false) is thrown all the same.
bool SaveThroughTemporaryFile(const std::u16string& file_name,
                              const std::function<bool(TStream&)>& write);

// Copies the file source over target through SaveThroughTemporaryFile, so
// that a failed copy leaves target as it was; throws as that does, or
// EFOpenError when source cannot be opened.
void CopyFileThroughTemporaryFile(const std::u16string& source, const std::u16string& target);

// Why the last SaveThroughTemporaryFile of this thread threw, or "" when it
// did not.
const std::u16string& LastSaveFailure();

}  // namespace cv
