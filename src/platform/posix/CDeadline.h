#pragma once

#include <chrono>
#include <limits>

namespace pelwick {

// The end of one bounded wait. Waits that are interrupted and resumed ask it
// for the time left, so a retry never extends the wait.
class CDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // The longest wait: what poll can take as one int of milliseconds (about
    // 24 days). Longer time-outs are cut to it, so none overflows the clock.
    static constexpr std::chrono::milliseconds kLongestWait{std::numeric_limits<int>::max()};

    // A negative time-out is taken as none left.
    explicit CDeadline(std::chrono::milliseconds timeout);

    Clock::time_point When() const { return m_end; }
    // Milliseconds left, as poll takes them; 0 once the deadline has passed.
    int RemainingMs() const;

private:
    Clock::time_point m_end;
};

}  // namespace pelwick
