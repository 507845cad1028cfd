/*
 * Wraps each socket of the inner factory so that connecting and sending first go through Pass.
 * That call can block the client's thread on a condition variable until the test's thread calls
 * Release. HoldBefore has to come before the client reaches the point, since a client that has
 * already passed is not counted.
 */
#include "fakes/CGatedSocketFactory.h"

#include "platform/CForwardingSocket.h"

namespace pelwick::test {

namespace {

class CGatedSocket final : public CForwardingSocket {
public:
    CGatedSocket(CGatedSocketFactory& gate, std::unique_ptr<ISocket> pInner)
        : CForwardingSocket(std::move(pInner)), m_gate(gate) {}

    bool Connect(const std::string& strHost, unsigned nPort) override {
        return m_gate.Pass(CGatedSocketFactory::kConnect) && Inner().Connect(strHost, nPort);
    }
    int Send(const char* pData, int nLength) override {
        // After an overlong hold the send fails here and the inner socket never sees the bytes.
        if (!m_gate.Pass(std::string(pData, static_cast<std::size_t>(nLength)))) return -1;
        return Inner().Send(pData, nLength);
    }

private:
    CGatedSocketFactory& m_gate;
};

}  // namespace

std::unique_ptr<ISocket> CGatedSocketFactory::MakeSocket() {
    return std::make_unique<CGatedSocket>(*this, m_inner.MakeSocket());
}

void CGatedSocketFactory::HoldBefore(const std::string& strPoint, int nNth) {
    std::lock_guard guard(m_guard);
    m_strPoint = strPoint;
    m_nNth = nNth;
    m_nSeen = 0;
    m_bReleased = false;
}

bool CGatedSocketFactory::Pass(const std::string& strPoint) {
    std::unique_lock lock(m_guard);
    // The order matters: only matching points are counted, and only while armed. With nNth 2 the
    // first match passes, the second is held, and a third passes because the count has moved on to
    // 3.
    if (m_bReleased || strPoint != m_strPoint || ++m_nSeen != m_nNth) return true;
    m_bHolding = true;
    m_changed.notify_all();
    // Waiting gives up the lock, which lets WaitUntilHeld and Release in.
    const bool bReleased = m_changed.wait_for(lock, kMaxHold, [this] { return m_bReleased; });
    m_bHolding = false;
    if (!bReleased) {
        m_failures.push_back("client held at " + strPoint + " and never released");
        m_bReleased = true;
    }
    return bReleased;
}

bool CGatedSocketFactory::WaitUntilHeld(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_guard);
    return m_changed.wait_for(lock, limit, [this] { return m_bHolding; });
}

void CGatedSocketFactory::Release() {
    std::lock_guard guard(m_guard);
    m_bReleased = true;
    m_changed.notify_all();
}

std::vector<std::string> CGatedSocketFactory::Failures() const {
    std::lock_guard guard(m_guard);
    return m_failures;
}

}  // namespace pelwick::test
