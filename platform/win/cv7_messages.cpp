// The C face of the message queues (platform/win/cv7_messages.h).
#include "platform/win/cv7_messages.h"

#include "platform/win/Messages.h"

namespace {

::MSG ToC(const cv::MSG& m) { return ::MSG{m.hwnd, m.message, m.wParam, m.lParam}; }

}  // namespace

extern "C" {

int32_t PeekMessage(::MSG* msg, uintptr_t hwnd, uint32_t filter_min, uint32_t filter_max, uint32_t remove) {
    if (msg == nullptr) return 0;
    try {
        cv::MSG m;
        if (!cv::PeekMessage(m, hwnd, filter_min, filter_max, remove)) return 0;
        *msg = ToC(m);
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t GetMessage(::MSG* msg, uintptr_t hwnd, uint32_t filter_min, uint32_t filter_max) {
    if (msg == nullptr) return 0;
    try {
        cv::MSG m;
        const bool not_quit = cv::GetMessage(m, hwnd, filter_min, filter_max);
        *msg = ToC(m);
        return not_quit ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
