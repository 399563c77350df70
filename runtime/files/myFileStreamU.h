// Unit myFileStreamU: the length-prefixed fields in which stored objects write
// their variable-length texts, and the file stream that writes short strings.
//
// Field layouts (little-endian; nothing is written before or after a field):
//   text block         int32 count n, then n units: UTF-16 LE (2 bytes each)
//                      in wide mode, bytes in 8-bit mode; no terminator.
//                      n = 0 for a null or empty text.
//   wide pchar         int32 count n, then n UTF-16 units (the bytes of a wide
//                      text block).
//   8-bit pchar        uint16 count n, then n bytes.
//   short string       uint8 length n, then n bytes (at most 255).
//
// Reading. Every reader checks its count before it takes much memory: a count
// below 0 or above the reader's limit raises EReadError "file read error :
// <reader> <count>", and so does a count larger than the bytes the stream has
// left or a stream that ends inside the field (a short read is never
// success). Only fields of more than 64 KB are checked against the bytes left
// before they are read; smaller ones fail on the short read. The text block and wide pchar readers are limited to 50000 units
// unless told otherwise; the 16-bit and 8-bit counts are limited by their width.
// Errors of the stream itself (EStreamError) pass on unchanged.
//
// Results. A text read into a zero-terminated buffer comes back as a string
// owned by the caller: its c_str() is the buffer of count + 1 units ending
// with a zero unit; count 0 gives the empty text, never a null pointer.
//
// Writing. A field whose count its layout cannot hold (above 50000 for a wide
// pchar, 65535 for an 8-bit pchar, 255 for a short string) is refused with
// EWriteError before anything is written, so nothing is written that its
// reader would reject. 8-bit texts are bytes; their code page is the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"

namespace cv {

// Four zero bytes: as char16_t* (or through a char* cast) the empty
// zero-terminated text, for callers that hand over an empty text field.
alignas(4) extern const char16_t nowt[2];

// The count field read by the last ReadUnknownLengthPointerMaxSize (or one of
// its twins); it keeps a rejected count. 0 when the stream ended inside it.
extern int32_t temp_pointer_chars_allocated;

// The limit of ReadUnknownLengthPointer, in characters.
inline constexpr int32_t kUnknownLengthPointerLimit = 50000;

// A text block as read: in the mode it was read in, the characters in `w`
// (wide) or `a` (8-bit), the other string empty.
struct TTextBlock {
    bool wide = true;
    std::u16string w;
    std::string a;

    // The zero-terminated buffer of the text, UTF-16 or 8-bit as `wide` says.
    const void* Pointer() const { return wide ? static_cast<const void*>(w.c_str()) : a.c_str(); }
    int32_t Count() const { return static_cast<int32_t>(wide ? w.size() : a.size()); }
};

// ---- text blocks ----

// Reads a text block of at most `limit` characters (see Reading above; the
// message names "ReadUnknownLengthPointer" and the count).
TTextBlock ReadUnknownLengthPointerMaxSize(TStream& stream, bool wide, int32_t limit);
// The same with the limit 50000.
TTextBlock ReadUnknownLengthPointer(TStream& stream, bool wide);
// The same into block, whose strings keep their memory from one read to the next.
void ReadUnknownLengthPointerInto(TStream& stream, TTextBlock& block, bool wide,
                                  int32_t limit = kUnknownLengthPointerLimit);
// The same straight into memory the caller gives: after the count is checked,
// allocate(context, count + 1) answers room for the units and a zero unit,
// which are written there. Count 0 allocates nothing and answers nil.
// On a short read the room stays allocated and EReadError is raised.
void* ReadUnknownLengthPointerToNew(TStream& stream, bool wide, void* (*allocate)(void* context, int32_t units),
                                    void* context, int32_t limit = kUnknownLengthPointerLimit);
// The twins for callers that know the mode: the text straight into a string.
std::u16string ReadUnknownLengthPointerW(TStream& stream, int32_t limit = kUnknownLengthPointerLimit);
std::string ReadUnknownLengthPointerA(TStream& stream, int32_t limit = kUnknownLengthPointerLimit);

// Writes the count n, then n units from p (2n bytes wide, n bytes 8-bit).
// Answers whether every byte was written. A negative n, or a null p with
// n > 0, writes nothing and answers false.
bool WriteKnownLengthPointer(TStream& stream, const void* p, bool wide, int32_t n);
// The same with the string's length as n (a text longer than the count can
// hold writes nothing and answers false).
bool WriteKnownLengthPointer(TStream& stream, std::u16string_view s);
bool WriteKnownLengthPointer(TStream& stream, std::string_view s);
// n is the zero-terminated length of p (UTF-16 units when wide, bytes
// otherwise), 0 for a null p.
bool WriteUnknownLengthPointer(TStream& stream, const void* p, bool wide);

// ---- wide pchar ----

// Reads a wide pchar whole, however long: a negative count, or one the
// stream's bytes left cannot hold, raises EReadError ("ReadWidePchar").
std::u16string ReadWidePchar(TStream& stream);
// Writes the zero-terminated text (a null p as the empty text) or the string;
// EWriteError when the stream takes fewer bytes or the text is longer than
// the count can hold (nothing is written then).
void WriteWidePchar(TStream& stream, const char16_t* p);
void WriteWidePchar(TStream& stream, std::u16string_view s);

// ---- 8-bit pchar ----

// Reads an 8-bit pchar ("ReadAnsiPchar").
std::string ReadAnsiPchar(TStream& stream);
// Writes the zero-terminated text (a null p as the empty text) and answers the
// number of text bytes written; EWriteError as for WriteWidePchar, with the
// limit 65535.
int32_t WriteAnsiPchar(TStream& stream, const char* p);

// ---- short string ----

// Reads a short string ("ReadShortString").
std::string ReadShortString(TStream& stream);
// Writes the length byte and the bytes; answers true. EWriteError as for
// WriteWidePchar, with the limit 255.
bool WriteShortString(TStream& stream, std::string_view s);

// The platform's file stream, which also writes short strings.
class TMyFileStream : public TFileStream {
public:
    using TFileStream::TFileStream;
    // WriteShortString on this stream.
    bool WriteAShortString(std::string_view s) { return WriteShortString(*this, s); }
};

}  // namespace cv
