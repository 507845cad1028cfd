#pragma once

#include <atomic>

namespace pelwick {

// How long a mailbox waits before its next poll. Each check in a row that
// ends in error doubles the wait, up to kMaxFactor times the mailbox's own
// interval; the first good check brings back the interval itself. A server
// that keeps failing is asked less and less often, a healthy one exactly as
// before.
class CPollBackoff {
public:
    // Ten minutes grow to at most eighty: a server that recovers is seen
    // again within the hour or so, and one that does not is left alone.
    static constexpr int kMaxFactor = 8;

    // Any thread: the check worker reports how its check ended.
    void RecordCheck(bool bFailed);
    // New settings, or a mailbox started again: its interval as it is.
    void Reset() { m_nFactor = 1; }
    // The wait before the next poll, kept within the timer's int range.
    int DelayMs(int nIntervalMs) const;

private:
    std::atomic<int> m_nFactor{1};
};

}  // namespace pelwick
