#include "platform/posix/CDeadline.h"

#include <algorithm>

namespace pelwick {

CDeadline::CDeadline(std::chrono::milliseconds timeout)
    : m_end(Clock::now() + std::clamp(timeout, std::chrono::milliseconds::zero(), kLongestWait)) {}

int CDeadline::RemainingMs() const {
    const auto left = m_end - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up: a wait that ended a fraction early would only poll again.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace pelwick
