// The progress record for hosts written in C (platform/win/cv7_messages.h).
#include <cstring>

#include "platform/win/cv7_messages.h"
#include "suite/tokenpool/TOKENPOOL7.h"

static_assert(sizeof(::tProgressParams) == sizeof(cv::tProgressParams));

extern "C" void GetProgressParams(::tProgressParams* params) {
    if (params == nullptr) return;
    cv::tProgressParams copy;
    cv::GetProgressParams(copy);
    std::memcpy(params, &copy, sizeof copy);
}
