// What the column-layout fuzz targets share: a heading stream read into a
// heading list (damaged data may raise; that reads as false) and a heading
// list saved to bytes (a list that read must save: otherwise the input is
// reported).
#pragma once

#include <cstddef>
#include <cstdint>

#include "corpus/results/GridHeadingsU.h"
#include "fuzz/fuzzing_support.h"
#include "platform/vcl/Classes.h"

namespace cv::fuzzing {

// used: the bytes the stream took, when it read.
inline bool ReadHeadings(TGridHeaderList& list, const uint8_t* data, size_t size, size_t* used = nullptr) {
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, soBeginning);
    try {
        if (!list.ReadFromStream(stream)) return false;
    } catch (...) {
        return false;
    }
    if (used != nullptr) *used = static_cast<size_t>(stream.Position());
    return true;
}

inline Bytes SaveHeadings(TGridHeaderList& list) {
    TMemoryStream stream;
    try {
        if (!list.SaveToStream(stream)) Finding("a column layout that read does not save");
    } catch (...) {
        Finding("a column layout that read does not save");
    }
    Bytes bytes(static_cast<size_t>(stream.Size()));
    stream.Seek(0, soBeginning);
    if (!bytes.empty()) (void)stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

}  // namespace cv::fuzzing
