// The C face of the message queues (platform/win/cv7_messages.h).
#include "platform/win/cv7_messages.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/win/Messages.h"

namespace {

::MSG ToC(const cv::MSG& m) { return ::MSG{m.hwnd, m.message, m.wParam, m.lParam}; }

}  // namespace

extern "C" {

// Every exception becomes 0, so none crosses into C code. *msg is written only after a message was
// found.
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
        // msg is filled even for the quit message. Only the return value tells the two cases
        // apart.
        const bool not_quit = cv::GetMessage(m, hwnd, filter_min, filter_max);
        *msg = ToC(m);
        return not_quit ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t GetMessageText(intptr_t lparam, char16_t* buffer, int32_t size) {
    try {
        std::u16string text;
        if (!cv::MessageText(lparam, text)) {
            // When there is no text, a usable buffer still gets an empty string.
            if (buffer != nullptr && size >= 1) buffer[0] = 0;
            return 0;
        }
        if (buffer != nullptr && size >= 1) {
            size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
            // For example, with size 4 and a text of 5 units, n is 3. If unit 2 is a high
            // surrogate, n drops to 2 so the pair is not split.
            if (n < text.size() && n > 0 && (text[n - 1] & 0xFC00) == 0xD800) --n;
            std::copy_n(text.data(), n, buffer);
            buffer[n] = 0;
        }
        // This is the whole length, clamped to int32, so a caller can compare it with size to see
        // that the text was cut.
        return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
