// The archiver's events that the batch zipping hands to an archive: one before
// each file is stored (it may change the stored name, attributes and comment)
// and one as each file's processing goes on (it may cancel).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Objects.h"

namespace cv {

enum TZFProcessOperation : uint8_t { poAdd, poMove, poDelete, poUpdate, poExtract, poTest, poRename };
enum TZFProgressPhase : uint8_t { ppStart, ppProcess, ppEnd };

using TZFOnStoreFileEvent =
    std::function<void(TObject* Sender, std::u16string& FileName, int32_t& FileAttr,
                       std::string& Comment, const std::u16string& OriginalFileName)>;
// Progress in percent of the file.
using TZFFileProgressEvent =
    std::function<void(TObject* Sender, const std::u16string& FileName, double Progress,
                       TZFProcessOperation Operation, TZFProgressPhase ProgressPhase,
                       bool& Cancel)>;

}  // namespace cv
