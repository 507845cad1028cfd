#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ISocket.h"

namespace pelwick::test {

// Sockets of another factory that can hold their client at one point of
// its conversation until the test releases it, as a slow server would:
//
//     gate.HoldBefore("connect");          // or the bytes of a command
//     ... start a check ...
//     ASSERT_TRUE(gate.WaitUntilHeld());
//     ... look at the agent while the check runs ...
//     gate.Release();
//
// A client held longer than kMaxHold is let go with a failure recorded.
class CGatedSocketFactory : public ISocketFactory {
public:
    static constexpr std::chrono::seconds kMaxHold{10};
    static constexpr char kConnect[] = "connect";

    explicit CGatedSocketFactory(ISocketFactory& inner) : m_inner(inner) {}

    std::unique_ptr<ISocket> MakeSocket() override;

    // Holds the nth client to reach the point (kConnect, or the exact bytes
    // a client sends), counted from now.
    void HoldBefore(const std::string& strPoint, int nNth = 1);
    bool WaitUntilHeld(std::chrono::milliseconds limit = kMaxHold);
    void Release();
    std::vector<std::string> Failures() const;

    // For the sockets: false when the client was held too long.
    bool Pass(const std::string& strPoint);

private:
    ISocketFactory& m_inner;
    mutable std::mutex m_guard;
    std::condition_variable m_changed;
    std::string m_strPoint;
    int m_nNth = 0;
    int m_nSeen = 0;
    bool m_bHolding = false;
    bool m_bReleased = true;
    std::vector<std::string> m_failures;
};

}  // namespace pelwick::test
