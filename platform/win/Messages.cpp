/*
 * Keeps one process-wide state behind a single mutex: per-window deques of posted messages, window
 * procedures, kept texts, the foreground handle and the active recorder. Each post goes through
 * Queue, which stamps a global sequence number, raises the atomic message count and records the
 * message. Readers search the queues for the lowest-numbered matching message and remove it,
 * lowering the count. Dropping whole queues recounts from scratch. Recorders form a stack: each
 * one installs itself over the one before.
 */
#include "platform/win/Messages.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace cv {

namespace {

struct Queued {
    // Global posting sequence from next_order, compared across windows so that reading with hwnd 0
    // follows posting order.
    uint64_t order;
    MSG msg;
};

struct MessageState {
    std::mutex lock;
    std::condition_variable posted;
    std::map<HWND, std::deque<Queued>> queues;
    std::map<HWND, WNDPROC> procs;
    uint64_t next_order = 0;
    // The kept texts, oldest first, each with the number its lParam carries.
    std::deque<std::pair<LPARAM, std::u16string>> texts;
    // Starts at 1, so no kept text is ever named by lParam 0.
    LPARAM next_text = 1;
    // Messages in every queue, written under the lock: a reader that finds
    // it 0 returns at once without taking the lock (hosts peek on every
    // yield, mostly at empty queues).
    std::atomic<size_t> queued{0};
    HWND foreground = 0;
    TMessageRecorder* recorder = nullptr;
};

MessageState& State() {
    // A function-local static, built on first use; the language makes that first construction
    // thread-safe.
    static MessageState state;
    return state;
}

bool Matches(const MSG& m, UINT filterMin, UINT filterMax) {
    // With any other range the test is inclusive: WM_USER, WM_USER matches only 0x0400, and a
    // range whose minimum exceeds its maximum matches nothing.
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// The oldest matching message of the window (0: of every window); the lock
// is held by the caller.
bool FindOldest(MessageState& s, HWND hwnd, UINT filterMin, UINT filterMax,
                std::deque<Queued>*& queue, std::deque<Queued>::iterator& at) {
    bool found = false;
    auto look = [&](std::deque<Queued>& q) {
        // Each deque is in posting order, so its first match is its oldest; the search returns
        // after it and compares it with the best candidate from other queues (A holding 3 and 7, B
        // holding 5 picks 3).
        for (auto it = q.begin(); it != q.end(); ++it) {
            if (!Matches(it->msg, filterMin, filterMax)) continue;
            // found is tested first because at is unset until a match is found.
            if (!found || it->order < at->order) {
                found = true;
                queue = &q;
                at = it;
            }
            return;
        }
    };
    if (hwnd != 0) {
        auto q = s.queues.find(hwnd);
        if (q != s.queues.end()) look(q->second);
    } else {
        for (auto& [handle, q] : s.queues) look(q);
    }
    return found;
}

// Takes a message out of its queue; the lock is held by the caller.
void Remove(MessageState& s, std::deque<Queued>& queue, std::deque<Queued>::iterator at) {
    queue.erase(at);
    // A relaxed store is enough here: a reader that sees a stale non-zero count only takes the
    // lock and finds nothing.
    s.queued.store(s.queued.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

// Recounts the messages after queues were dropped; the lock is held by the caller.
void Recount(MessageState& s) {
    size_t n = 0;
    for (const auto& [handle, q] : s.queues) n += q.size();
    s.queued.store(n, std::memory_order_relaxed);
}

}  // namespace

struct MessageRecorderAccess {
    // Friend access to the recorder's private vectors; callers hold the state lock, which also
    // guards Posted, Sent and Clear. A null recorder records nothing.
    static void Posted(TMessageRecorder* r, const MSG& m) {
        if (r) r->posted_.push_back(m);
    }
    static void Sent(TMessageRecorder* r, const MSG& m) {
        if (r) r->sent_.push_back(m);
    }
};

namespace {

// Queues the message; the lock is held by the caller. False for a full queue.
bool Queue(MessageState& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // operator[] creates the queue on the first post; emptied queues stay in the map until
    // DiscardMessages or ResetMessageState.
    std::deque<Queued>& q = s.queues[hwnd];
    if (q.size() >= kMaxPostedMessagesPerWindow) return false;
    const MSG m{hwnd, message, wParam, lParam};
    q.push_back({s.next_order++, m});
    // The release store pairs with PeekMessage's acquire load of the count.
    s.queued.store(s.queued.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    MessageRecorderAccess::Posted(s.recorder, m);
    return true;
}

}  // namespace

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0) return false;
    MessageState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!Queue(s, hwnd, message, wParam, lParam)) return false;
    }
    // Notified after the lock is released; notify_all because waiters may filter on different
    // windows or ranges, and a single wake could reach one that does not match.
    s.posted.notify_all();
    return true;
}

bool PostMessageWithText(HWND hwnd, UINT message, WPARAM wParam, const std::u16string& text) {
    if (hwnd == 0) return false;
    MessageState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The number is consumed only when the post succeeds, so a full queue wastes none.
        const LPARAM number = s.next_text;
        if (!Queue(s, hwnd, message, wParam, number)) return false;
        ++s.next_text;  // never runs out on a 64-bit platform
        s.texts.emplace_back(number, text);
        // Numbers are appended in rising order, so dropping the front removes the oldest; after
        // 4097 posts, number 1 names nothing.
        if (s.texts.size() > kMaxKeptMessageTexts) s.texts.pop_front();
    }
    s.posted.notify_all();
    return true;
}

bool MessageText(LPARAM lParam, std::u16string& text) {
    text.clear();
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Numbers only grow while they are kept: a binary search finds one.
    const auto it = std::lower_bound(s.texts.begin(), s.texts.end(), lParam,
                                     [](const auto& kept, LPARAM n) { return kept.first < n; });
    if (it == s.texts.end() || it->first != lParam) return false;
    text = it->second;
    return true;
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    MessageState& s = State();
    // Lock-free fast path for the common empty case.
    if (s.queued.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> guard(s.lock);
    std::deque<Queued>* queue = nullptr;
    std::deque<Queued>::iterator at;
    if (!FindOldest(s, hwnd, filterMin, filterMax, queue, at)) return false;
    msg = at->msg;
    if (removeMsg & PM_REMOVE) Remove(s, *queue, at);
    return true;
}

bool GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MessageState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    std::deque<Queued>* queue = nullptr;
    std::deque<Queued>::iterator at;
    // The predicate is rechecked on every wake-up, spurious ones included. The iterator it leaves
    // stays valid because the lock is held from the check through the removal.
    s.posted.wait(guard, [&] { return FindOldest(s, hwnd, filterMin, filterMax, queue, at); });
    msg = at->msg;
    Remove(s, *queue, at);
    // WM_QUIT is still removed from its queue before false is answered.
    return msg.message != WM_QUIT;
}

size_t PendingMessageCount(HWND hwnd) {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (hwnd != 0) {
        auto q = s.queues.find(hwnd);
        return q == s.queues.end() ? 0 : q->second.size();
    }
    size_t n = 0;
    for (const auto& [handle, q] : s.queues) n += q.size();
    return n;
}

void DiscardMessages(HWND hwnd) {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (hwnd != 0)
        s.queues.erase(hwnd);
    else
        s.queues.clear();
    // Whole queues vanished, so the count is recomputed rather than adjusted.
    Recount(s);
}

void ResetMessageState() {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.queues.clear();
    s.texts.clear();
    Recount(s);
    s.procs.clear();
    // The recorder is left in place.
    s.foreground = 0;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    if (hwnd == 0) return nullptr;
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    WNDPROC previous = nullptr;
    auto it = s.procs.find(hwnd);
    if (it != s.procs.end()) {
        previous = it->second;
        // Passing nullptr erases the entry; for a window that has none, nothing changes and
        // nullptr is answered.
        if (proc)
            it->second = proc;
        else
            s.procs.erase(it);
    } else if (proc) {
        s.procs.emplace(hwnd, proc);
    }
    return previous;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageState& s = State();
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Recorded even when the window has no procedure.
        MessageRecorderAccess::Sent(s.recorder, MSG{hwnd, message, wParam, lParam});
        auto it = s.procs.find(hwnd);
        if (it != s.procs.end()) proc = it->second;
    }
    // Called outside the lock: the procedure may post or send in turn.
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool SetForegroundWindow(HWND hwnd) {
    if (hwnd == 0) return false;
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.foreground = hwnd;
    return true;
}

HWND GetForegroundWindow() {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.foreground;
}

void BringApplicationToFront() {}

TMessageRecorder::TMessageRecorder() {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // previous_ remembers the replaced recorder so the destructor can put it back.
    previous_ = s.recorder;
    s.recorder = this;
}

TMessageRecorder::~TMessageRecorder() {
    MessageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the recorder currently installed restores its predecessor.
    if (s.recorder == this) s.recorder = previous_;
}

std::vector<MSG> TMessageRecorder::Posted() const {
    // Locked because Queue and SendMessage append to these vectors from other threads.
    std::lock_guard<std::mutex> guard(State().lock);
    return posted_;
}

std::vector<MSG> TMessageRecorder::Sent() const {
    std::lock_guard<std::mutex> guard(State().lock);
    return sent_;
}

void TMessageRecorder::Clear() {
    std::lock_guard<std::mutex> guard(State().lock);
    posted_.clear();
    sent_.clear();
}

}  // namespace cv
