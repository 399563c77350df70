// The events a host's window receives: a shell window registered for a test
// (the library's own window the placeholder a host's set-up leaves), and its
// queue taken as event codes with the texts of those that carry one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal.h"
#include "platform/win/Messages.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv::testing_support {

struct TShellEvent {
    uint16_t code = 0;
    std::u16string text;  // for the codes that carry one
    friend bool operator==(const TShellEvent&, const TShellEvent&) = default;
};

inline bool CarriesText(uint16_t code) {
    return code == kShellEventFailure || code == kShellEventSkipped || code == kShellEventNotice ||
           code == kShellEventMemoryShort;
}

// Registers `shell` as the shell window and the own window as a host's set-up
// does, both put back when it goes; the queues start empty.
class TShellWindowScope {
public:
    explicit TShellWindowScope(HWND shell = 0x5348) : shell_(shell), saved_shell_(GetShellWnd()), saved_own_(global_own_HWnd) {
        ResetMessageState();
        SetShellWnd(shell);
        global_own_HWnd = 1;
    }
    ~TShellWindowScope() {
        SetShellWnd(saved_shell_);
        global_own_HWnd = saved_own_;
        ResetMessageState();
    }
    TShellWindowScope(const TShellWindowScope&) = delete;
    TShellWindowScope& operator=(const TShellWindowScope&) = delete;

    // Every event waiting for the shell window, oldest first, taken.
    std::vector<TShellEvent> Take() const {
        std::vector<TShellEvent> events;
        MSG msg;
        while (PeekMessage(msg, shell_, kShellEventMessage, kShellEventMessage, PM_REMOVE)) {
            TShellEvent e{static_cast<uint16_t>(msg.wParam & 0xFFFF), {}};
            if (CarriesText(e.code)) MessageText(msg.lParam, e.text);
            events.push_back(std::move(e));
        }
        return events;
    }
    // The texts of the events of one code, taken with all the others.
    std::vector<std::u16string> Texts(uint16_t code) const {
        std::vector<std::u16string> texts;
        for (const TShellEvent& e : Take())
            if (e.code == code) texts.push_back(e.text);
        return texts;
    }
    // Whether an event of the code is waiting; every event is taken.
    bool Posted(uint16_t code) const {
        for (const TShellEvent& e : Take())
            if (e.code == code) return true;
        return false;
    }

private:
    HWND shell_;
    HWND saved_shell_;
    HWND saved_own_;
};

}  // namespace cv::testing_support
