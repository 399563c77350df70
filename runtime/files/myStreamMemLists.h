// Lists handed between processes through a named block of shared memory.
//
// Block layout (little-endian):
//   offset 0   int32 total: the usable size in bytes, counting these 4 bytes
//   offset 4   item blocks one after another: an int32 head > 0 (its meaning
//              belongs to the derived list), then the item's data
//   a head of 0 or less, or the end of the usable size, ends the list
// The shared-memory object is 4 bytes larger than the usable size.
//
// On this platform the block is a POSIX shared-memory object named
// "/tokenpool_compartilhar" + name, created readable and writable by its
// owner only (0600); an object of that name owned by another user is
// refused. Every holder keeps a shared lock on it, and the last holder to
// close removes it, so the object lives while anyone holds it.
//
// The usable size comes from the mapped object: an opener takes the total
// stored at offset 0 but never more than the object holds, and every read
// and write is checked against it. There is no lock between writer and
// reader: one process writes before the other loads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

// A shared block could not be set up, or an access fell outside it.
class EMemoryMapError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr char16_t MemMapNamePrefix[] = u"tokenpool_compartilhar";

class TMemoryMapFile : public TObject {
public:
    // Stores the name and sets the map up with the usable size. Raises
    // EMemoryMapError when the object cannot be opened, created or mapped,
    // its name is not usable ("/" or a zero inside, too long) or it belongs
    // to another user.
    TMemoryMapFile(std::u16string_view name, int32_t size);
    ~TMemoryMapFile() override;
    TMemoryMapFile(const TMemoryMapFile&) = delete;
    TMemoryMapFile& operator=(const TMemoryMapFile&) = delete;

    // Sets the map up again when it is closed; true when it is open after.
    bool Remap(int32_t size);
    // When open: unmaps, releases the object (removing it when this was its
    // last holder) and clears handle, base and size.
    void Close();
    bool IsOpen() const { return fBase != nullptr; }

    // The address of an offset in the view (not checked: use the accesses
    // below to read or write).
    uint8_t* ConvertPointer(int32_t offset) const { return FOffset + offset; }
    // Writes or reads the int32 at the offset; raises EMemoryMapError when
    // HandleException refuses the offset.
    void SetMemL(int32_t offset, int32_t value);
    int32_t GetMemL(int32_t offset) const;

    // Whether an access at the offset may go ahead: the offset lies within
    // the usable size. (The 4 spare bytes of the object hold a 4-byte access
    // at the last offset.)
    virtual bool HandleException(const uint8_t* address, int32_t offset) const;

    const std::u16string& Mapname() const { return fMapname; }
    int32_t Size() const { return FSize; }
    // The bytes of the mapped view, and of the object now (another holder
    // may have enlarged it); 0 when closed.
    int64_t ObjectBytes() const { return mapped_bytes_; }
    int64_t CurrentObjectBytes() const;

protected:
    // Opens the object of fMapname or creates it with size + 4 bytes; a
    // held object smaller than that is enlarged. The creator (or enlarger)
    // writes size at offset 0; an opener takes the stored total, bounded by
    // the object. False, leaving the map closed, on failure (last_error_
    // says why).
    bool SetUp(int32_t size);
    // Makes the usable size `size` without reopening: the object is
    // enlarged when it is too small (never shrunk, since others may map it)
    // and mapped again. False, leaving the map as it was, on failure.
    bool Resize(int32_t size);

    std::u16string fMapname;
    int32_t FSize = 0;
    uint8_t* fBase = nullptr;
    uint8_t* FOffset = nullptr;
    int32_t FMapHandle = -1;  // the object's descriptor; -1 when closed
    int64_t mapped_bytes_ = 0;
    std::u16string last_error_;
};

class TFlexibleSizeMap : public TMemoryMapFile {
public:
    // A block named MemMapNamePrefix + name.
    TFlexibleSizeMap(std::u16string_view name, int32_t size);

    // When size differs from the usable size: makes it the usable size (see
    // Resize; a closed map is set up again). The held object stays the same
    // one, so its items stay. False when that fails.
    bool Checksize(int32_t size);
    // The address of the current position (not checked).
    uint8_t* PositionPtr() const { return FOffset + FPosition; }
    int32_t Position() const { return FPosition; }

    // FPosition := offset. A negative count or offset, or no byte left after
    // the offset, reads nothing and answers 0; otherwise copies
    // min(count, FSize - offset) bytes, advances FPosition by them and
    // answers their number.
    int32_t ReadFromMemmap(void* buffer, int32_t offset, int32_t count);
    // FPosition := offset; copies count bytes to the offset and sets
    // FPosition to offset + count. Writes nothing and answers false when the
    // bytes would not lie within the usable size.
    bool WriteToMemmap(const void* buffer, int32_t offset, int32_t count);

protected:
    int32_t FPosition = 0;
};

// The base of lists copied into a shared block and loaded back. A derived
// list says how an item is sized, written and read.
class TMyStreamMemList : public TList {
public:
    // data_only_in_memmap false; a block of usable size 4 named as
    // TFlexibleSizeMap names it. Raises EMemoryMapError as TMemoryMapFile.
    explicit TMyStreamMemList(std::u16string_view name);

    // The bytes item `index` occupies in the block, its 4-byte head included.
    virtual int32_t SizeofHolderData(int32_t index) = 0;
    // Writes the item's block at memmap's position; true on success.
    virtual bool WriteHolderToMap(int32_t index) = 0;
    // Reads one item from memmap's position (just after its head), appends
    // it and answers the bytes read after the head.
    virtual int32_t ReadHolderFromMap() = 0;

    // Sizes the block for every item, writes the total and the items in
    // order while each write succeeds; true when all did (and for an empty
    // list). False when the items do not fit an int32 total or the block
    // could not be set up.
    bool CopyToMemmap();
    // CopyToMemmap, then empties the list and sets data_only_in_memmap.
    bool MoveToMemmap();
    // Empties the list and loads the block's items. True when the total
    // could be read and every item read more than 0 bytes after its head.
    // Loading stops at a head of 0 or less, at the end of the usable size,
    // or at an item that answers a negative count.
    bool LoadFromMemmap();

    bool data_only_in_memmap = false;
    TFlexibleSizeMap memmap;
};

}  // namespace cv
