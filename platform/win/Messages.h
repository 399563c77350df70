// Window messages: a queue of posted messages per window handle, read by the
// host as the platform offers it (PeekMessage, GetMessage); messages sent to a
// window's procedure; the foreground window.
//
// - Any handle other than 0 names a window; its queue comes into being with
//   the first message posted to it. A queue holds at most
//   kMaxPostedMessagesPerWindow messages; a post to a full queue fails, so a
//   window nobody reads never makes the process grow without end.
// - Reading with hwnd 0 takes the messages of every window, in the order
//   they were posted; with a handle, only that window's. A filter range of
//   0, 0 takes every message number.
// - Posting, reading and recording are guarded by one mutex: the library may
//   post from its own thread while the host reads on another. PeekMessage
//   answers false without the mutex while every queue is empty. GetMessage
//   waits until a matching message is posted.
// - SendMessage calls the window's procedure at once on the caller's thread
//   (there is no message loop to marshal it to) and answers its result; 0
//   when the window has no procedure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_QUIT = 0x0012;
// The first message number free for a program's own messages.
inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr size_t kMaxPostedMessagesPerWindow = 10000;

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    friend bool operator==(const MSG&, const MSG&) = default;
};

// False, posting nothing, for the handle 0 or a full queue.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Texts posted with messages. PostMessageWithText keeps the text and posts
// the message with lParam naming it: a number of its own, never 0 and never
// given twice. The receiver copies the text with MessageText. The texts of
// the last kMaxKeptMessageTexts such posts are kept, whether or not their
// messages were read; an older number names nothing.
inline constexpr size_t kMaxKeptMessageTexts = 4096;
bool PostMessageWithText(HWND hwnd, UINT message, WPARAM wParam, const std::u16string& text);
// The text that lParam names into text: false, text emptied, when it names
// none (any lParam not given by PostMessageWithText, or one dropped since).
bool MessageText(LPARAM lParam, std::u16string& text);

// The oldest matching message into msg: true when there was one (removed
// with PM_REMOVE, left in place with PM_NOREMOVE); false, msg untouched,
// when there was none. Never waits.
bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);

// Waits for the oldest matching message and removes it into msg. Answers
// false for WM_QUIT, true for any other message.
bool GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);

// The number of messages waiting for the window (0: every window).
size_t PendingMessageCount(HWND hwnd);
// Drops the window's waiting messages (0: every window's), as when a window
// is destroyed.
void DiscardMessages(HWND hwnd);
// Every queue, kept text, window procedure and the foreground window
// forgotten (the recorder stays): a fresh state for tests.
void ResetMessageState();

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the procedure SendMessage calls for the window (nullptr removes it);
// answers the previous one. Ignored for the handle 0.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The foreground window is only remembered here: false, changing nothing,
// for the handle 0.
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// The library owns no application window on this platform: does nothing.
void BringApplicationToFront();

// Records every message posted (successfully) and sent while it lives, in
// order; installs itself on creation and puts back the recorder it replaced
// when destroyed. Messages still go to their queues as usual. For hosts and
// tests.
class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    std::vector<MSG> Posted() const;
    std::vector<MSG> Sent() const;
    void Clear();

private:
    friend struct MessageRecorderAccess;
    std::vector<MSG> posted_;
    std::vector<MSG> sent_;
    TMessageRecorder* previous_;
};

}  // namespace cv
