// The formats a text came in, as the text reader found them: kept per text by
// the reader, stored at the start of a text's pre-parsed cache and, for the
// first text of a run, in the results holder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/StoredFields.h"

namespace cv {

#pragma pack(push, 1)
struct TFileHandledRec {
    int64_t Complete_File_size = 0;
    TStoredBoolean HTML_text;
    TStoredBoolean within_a_zip;
    TStoredBoolean This_text_is_unicode;
    TStoredBoolean ThisFileNotWanted;
    TStoredBoolean Had_to_convert_to_unicode;
    TStoredBoolean UTFSigned;
    uint8_t padding[2] = {};
    uint8_t spare[40] = {};  // reserved
};
#pragma pack(pop)

static_assert(sizeof(TFileHandledRec) == 56);
static_assert(offsetof(TFileHandledRec, HTML_text) == 8);
static_assert(offsetof(TFileHandledRec, within_a_zip) == 9);
static_assert(offsetof(TFileHandledRec, This_text_is_unicode) == 10);
static_assert(offsetof(TFileHandledRec, ThisFileNotWanted) == 11);
static_assert(offsetof(TFileHandledRec, Had_to_convert_to_unicode) == 12);
static_assert(offsetof(TFileHandledRec, UTFSigned) == 13);
static_assert(offsetof(TFileHandledRec, padding) == 14);
static_assert(offsetof(TFileHandledRec, spare) == 16);

}  // namespace cv
