// For the life of a scope: the image lists and the shared image values and
// style started, then put back to their start-up state.
#pragma once

#include "runtime/styles/MyTMSStyleBase.h"
#include "styledcontrols/tool_imagelist_master.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv::testing_support {

struct StartedImageLists {
    StartedImageLists() {
        tool_imagelist_master_initialization();
        Tool_image_basics_initialization();
        MyTMSStyleBase_initialization();
    }
    ~StartedImageLists() {
        tool_imagelist_master_finalization();
        Tool_image_basics_initialization();
        MyTMSStyleBase_initialization();
    }
    StartedImageLists(const StartedImageLists&) = delete;
    StartedImageLists& operator=(const StartedImageLists&) = delete;
};

}  // namespace cv::testing_support
