#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace pelwick {

// Where an outgoing message gets its Date and the unique part of its
// Message-ID. The default is the system clock with a part no other message
// of this or another run shares; tests give fixed ones.
class CMessageClock {
public:
    using NowFunction = std::function<std::chrono::system_clock::time_point()>;
    using UniqueFunction = std::function<std::string()>;

    CMessageClock();
    CMessageClock(NowFunction fnNow, UniqueFunction fnUniquePart);

    std::chrono::system_clock::time_point Now() const { return m_fnNow(); }
    // Letters, digits and dots only, fit for the left side of a Message-ID.
    std::string UniquePart() const { return m_fnUniquePart(); }

private:
    NowFunction m_fnNow;
    UniqueFunction m_fnUniquePart;
};

}  // namespace pelwick
