/*
 * Implements the length-prefixed text fields. Each reader takes a count, checks it against its
 * limit and, for large fields, against the bytes the stream has left, then reads the units through
 * ReadUnitsInto or straight into memory the caller gives. The text-block readers also record the
 * count they read in temp_pointer_chars_allocated, a rejected count included. Writers check the
 * count against the field's width before writing anything, and failures are raised as EReadError
 * or EWriteError naming the reader or writer.
 */
#include "runtime/files/myFileStreamU.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/lists/Useful_Classes_base.h"

namespace cv {

// WriteWidePchar uses this in place of a null pointer, so its string_view never wraps null.
alignas(4) const char16_t nowt[2] = {0, 0};
int32_t temp_pointer_chars_allocated = 0;

namespace {

// Counts of more bytes than this are checked against the bytes the stream has
// left before they are allocated. Smaller fields are simply read: finding a
// file's size drops its read buffer, and fields are read by the million.
constexpr int64_t kCheckedFieldBytes = 64 * 1024;

// The message holds the reader's name and, unless with_count is false because the count itself
// could not be read, the count, as in "ReadWidePchar -5".
[[noreturn]] void RaiseFieldError(const char16_t* reader, int64_t count, bool with_count = true) {
    std::u16string what = reader;
    if (with_count) what += u" " + IntToStr(count);
    throw EReadError(Format(LoadResString(GeneralRuntime1Const::CVFileReadError), {what}));
}

[[noreturn]] void RaiseTooLong(const char16_t* writer, size_t length) {
    throw EWriteError(
        Format(u"%s: a text of %d units is too long for its field", {writer, static_cast<int64_t>(length)}));
}

// The bytes left in the stream; -1 for a stream that cannot tell its size.
int64_t KnownBytesLeft(TStream& stream) {
    // An EStreamError from BytesLeft means the size is unknown rather than a failure;
    // ReadUnitsInto then reads piece by piece.
    try {
        return stream.BytesLeft();
    } catch (const EStreamError&) {
        return -1;
    }
}

// Reads count units of C into a new string; reader names the field in errors.
// A count the stream cannot hold fails before anything is allocated; from a
// stream that cannot tell its size the units are read a piece at a time, so
// that what is allocated never runs far ahead of what arrived.
template <class C>
void ReadUnitsInto(std::basic_string<C>& result, TStream& stream, int32_t count, int32_t limit,
                   const char16_t* reader) {
    result.clear();
    // A negative count or one above the limit fails before any allocation; uint16 and uint8 counts
    // widen into int32 without loss.
    if (count < 0 || count > limit) RaiseFieldError(reader, count);
    if (count == 0) return;
    const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(C));
    // A small field takes little memory before a short read fails it.
    const int64_t left = bytes > kCheckedFieldBytes ? KnownBytesLeft(stream) : bytes;
    if (left >= 0 && left < bytes) RaiseFieldError(reader, count);
    constexpr size_t kPieceUnits = kCheckedFieldBytes / sizeof(C);
    for (size_t done = 0; done < static_cast<size_t>(count);) {
        // A stream of known size is read in one piece. Otherwise the pieces are 64 KB: a wide
        // count of 100000 gives pieces of 32768, 32768, 32768 and 1696 units.
        const size_t piece = left >= 0 ? static_cast<size_t>(count) - done
                                       : std::min(kPieceUnits, static_cast<size_t>(count) - done);
        result.resize(done + piece);
        if (!ReadExactly(stream, result.data() + done, static_cast<int64_t>(piece * sizeof(C)))) {
            // The partial text is cleared before raising, so the Into callers never keep half a
            // field.
            result.clear();
            RaiseFieldError(reader, count);
        }
        done += piece;
    }
}

template <class C>
std::basic_string<C> ReadUnits(TStream& stream, int32_t count, int32_t limit, const char16_t* reader) {
    std::basic_string<C> result;
    ReadUnitsInto(result, stream, count, limit, reader);
    return result;
}

template <class C>
void ReadTextBlockInto(std::basic_string<C>& result, TStream& stream, int32_t limit) {
    int32_t n = 0;
    if (!ReadExactly(stream, &n, sizeof n)) {
        // Set to 0 when the count itself is short, so the global does not keep the previous read's
        // count after this failure.
        temp_pointer_chars_allocated = 0;
        result.clear();
        RaiseFieldError(u"ReadUnknownLengthPointer", 0, false);
    }
    // Stored before ReadUnitsInto checks it, so a count that is then rejected is still visible.
    temp_pointer_chars_allocated = n;
    ReadUnitsInto(result, stream, n, limit, u"ReadUnknownLengthPointer");
}

template <class C>
std::basic_string<C> ReadTextBlock(TStream& stream, int32_t limit) {
    std::basic_string<C> result;
    ReadTextBlockInto(result, stream, limit);
    return result;
}

template <class C>
size_t ZeroTerminatedLength(const C* p) {
    if (!p) return 0;
    size_t n = 0;
    while (p[n] != C(0)) ++n;
    return n;
}

}  // namespace

// ---- text blocks ----

TTextBlock ReadUnknownLengthPointerMaxSize(TStream& stream, bool wide, int32_t limit) {
    TTextBlock block;
    ReadUnknownLengthPointerInto(stream, block, wide, limit);
    return block;
}

void ReadUnknownLengthPointerInto(TStream& stream, TTextBlock& block, bool wide, int32_t limit) {
    block.wide = wide;
    // The unused string is cleared, so only the one that wide names holds text, and Pointer and
    // Count agree with it.
    if (wide) {
        block.a.clear();
        ReadTextBlockInto(block.w, stream, limit);
    } else {
        block.w.clear();
        ReadTextBlockInto(block.a, stream, limit);
    }
}

void* ReadUnknownLengthPointerToNew(TStream& stream, bool wide, void* (*allocate)(void* context, int32_t units),
                                    void* context, int32_t limit) {
    constexpr const char16_t* kReader = u"ReadUnknownLengthPointer";
    int32_t n = 0;
    if (!ReadExactly(stream, &n, sizeof n)) {
        temp_pointer_chars_allocated = 0;
        RaiseFieldError(kReader, 0, false);
    }
    temp_pointer_chars_allocated = n;
    if (n < 0 || n > limit) RaiseFieldError(kReader, n);
    if (n == 0) return nullptr;
    const int64_t bytes = static_cast<int64_t>(n) * (wide ? 2 : 1);
    // A long field is read into a temporary TTextBlock first, so it gets the bytes-left check and
    // piecewise reading before allocate is called. The copy then takes the text and the zero unit
    // that c_str supplies.
    if (bytes > kCheckedFieldBytes) {
        // A long field: checked against the bytes left, or read piece by
        // piece from a stream that cannot tell, as the other readers do.
        TTextBlock block;
        block.wide = wide;
        if (wide)
            ReadUnitsInto(block.w, stream, n, limit, kReader);
        else
            ReadUnitsInto(block.a, stream, n, limit, kReader);
        void* p = allocate(context, n + 1);
        std::memcpy(p, block.Pointer(), static_cast<size_t>(bytes) + (wide ? 2 : 1));
        return p;
    }
    void* p = allocate(context, n + 1);
    if (!ReadExactly(stream, p, bytes)) RaiseFieldError(kReader, n);
    // The terminator follows the text: n bytes plus one zero byte in 8-bit mode, or 2n bytes plus
    // two zero bytes wide, filling exactly the n + 1 units allocated.
    std::memset(static_cast<char*>(p) + bytes, 0, wide ? 2 : 1);
    return p;
}

TTextBlock ReadUnknownLengthPointer(TStream& stream, bool wide) {
    return ReadUnknownLengthPointerMaxSize(stream, wide, kUnknownLengthPointerLimit);
}

std::u16string ReadUnknownLengthPointerW(TStream& stream, int32_t limit) {
    return ReadTextBlock<char16_t>(stream, limit);
}

std::string ReadUnknownLengthPointerA(TStream& stream, int32_t limit) {
    return ReadTextBlock<char>(stream, limit);
}

bool WriteKnownLengthPointer(TStream& stream, const void* p, bool wide, int32_t n) {
    // A zero count with a null pointer is accepted: only the count is written.
    if (n < 0 || (n > 0 && !p)) return false;
    if (!WriteExactly(stream, &n, sizeof n)) return false;
    if (n < 1) return true;
    // Wide units are two bytes each; the product is taken in int64 so that n near INT32_MAX does
    // not overflow.
    return WriteExactly(stream, p, wide ? 2 * static_cast<int64_t>(n) : n);
}

bool WriteKnownLengthPointer(TStream& stream, std::u16string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    return WriteKnownLengthPointer(stream, s.data(), true, static_cast<int32_t>(s.size()));
}

bool WriteKnownLengthPointer(TStream& stream, std::string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    return WriteKnownLengthPointer(stream, s.data(), false, static_cast<int32_t>(s.size()));
}

bool WriteUnknownLengthPointer(TStream& stream, const void* p, bool wide) {
    // A null p gives n = 0, so only a zero count is written.
    const size_t n = wide ? ZeroTerminatedLength(static_cast<const char16_t*>(p))
                          : ZeroTerminatedLength(static_cast<const char*>(p));
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    return WriteKnownLengthPointer(stream, p, wide, static_cast<int32_t>(n));
}

// ---- wide pchar ----

std::u16string ReadWidePchar(TStream& stream) {
    int32_t n = 0;
    if (!ReadExactly(stream, &n, sizeof n)) RaiseFieldError(u"ReadWidePchar", 0, false);
    // The limit is INT32_MAX, so only a negative count, the bytes-left check or a short read can
    // fail this read.
    return ReadUnits<char16_t>(stream, n, std::numeric_limits<int32_t>::max(), u"ReadWidePchar");
}

void WriteWidePchar(TStream& stream, std::u16string_view s) {
    // The length is checked before either WriteBuffer, so a text that is too long writes nothing.
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) RaiseTooLong(u"WriteWidePchar", s.size());
    const int32_t n = static_cast<int32_t>(s.size());
    stream.WriteBuffer(&n, sizeof n);
    stream.WriteBuffer(s.data(), 2 * static_cast<int64_t>(n));
}

void WriteWidePchar(TStream& stream, const char16_t* p) {
    // ZeroTerminatedLength(nullptr) is 0, so a null p becomes an empty view over nowt.
    WriteWidePchar(stream, std::u16string_view(p ? p : nowt, ZeroTerminatedLength(p)));
}

// ---- 8-bit pchar ----

std::string ReadAnsiPchar(TStream& stream) {
    uint16_t n = 0;
    if (!ReadExactly(stream, &n, sizeof n)) RaiseFieldError(u"ReadAnsiPchar", 0, false);
    // The uint16 count never exceeds its limit, so only the bytes-left check or a short read can
    // fail this read.
    return ReadUnits<char>(stream, n, std::numeric_limits<uint16_t>::max(), u"ReadAnsiPchar");
}

int32_t WriteAnsiPchar(TStream& stream, const char* p) {
    const size_t length = ZeroTerminatedLength(p);
    // 65535 is the most the uint16 count holds, and a longer text raises before any byte is
    // written.
    if (length > std::numeric_limits<uint16_t>::max()) RaiseTooLong(u"WriteAnsiPchar", length);
    const uint16_t n = static_cast<uint16_t>(length);
    stream.WriteBuffer(&n, sizeof n);
    stream.WriteBuffer(p, n);
    return n;
}

// ---- short string ----

std::string ReadShortString(TStream& stream) {
    uint8_t n = 0;
    if (!ReadExactly(stream, &n, sizeof n)) RaiseFieldError(u"ReadShortString", 0, false);
    return ReadUnits<char>(stream, n, std::numeric_limits<uint8_t>::max(), u"ReadShortString");
}

bool WriteShortString(TStream& stream, std::string_view s) {
    if (s.size() > std::numeric_limits<uint8_t>::max()) RaiseTooLong(u"WriteShortString", s.size());
    const uint8_t n = static_cast<uint8_t>(s.size());
    stream.WriteBuffer(&n, sizeof n);
    stream.WriteBuffer(s.data(), n);
    return true;
}

}  // namespace cv
