/*
 * Hands out sockets that AbortAll can abort together from another thread. MakeSocket records each
 * inner socket in m_live and wraps it, and the wrapper's destructor removes it again, all under
 * m_guard. The wrapper keeps a reference to the factory, so the factory must outlive its sockets.
 */
#include "mail/CAbortableSocketFactory.h"

#include "platform/CForwardingSocket.h"

namespace pelwick {

// Leaves the factory's set before the socket it wraps goes, so that an
// abort never reaches a destroyed socket.
class CAbortableSocketFactory::CTrackedSocket final : public CForwardingSocket {
public:
    CTrackedSocket(CAbortableSocketFactory& factory, std::unique_ptr<ISocket> pInner)
        : CForwardingSocket(std::move(pInner)), m_factory(factory) {}
    ~CTrackedSocket() override { m_factory.Forget(&Inner()); }
    CTrackedSocket(const CTrackedSocket&) = delete;
    CTrackedSocket& operator=(const CTrackedSocket&) = delete;

private:
    CAbortableSocketFactory& m_factory;
};

std::unique_ptr<ISocket> CAbortableSocketFactory::MakeSocket() {
    std::unique_ptr<ISocket> pInner = m_inner.MakeSocket();
    if (!pInner) return nullptr;
    std::lock_guard guard(m_guard);
    // Checking the flag and inserting under one lock leaves no gap: a concurrent AbortAll either
    // finds the socket in the set or has already set the flag.
    if (m_bAborting) pInner->Abort();
    m_live.insert(pInner.get());
    return std::make_unique<CTrackedSocket>(*this, std::move(pInner));
}

void CAbortableSocketFactory::AbortAll() {
    std::lock_guard guard(m_guard);
    m_bAborting = true;
    for (ISocket* pSocket : m_live) pSocket->Abort();
}

// Affects sockets made from now on; those already aborted are not touched.
void CAbortableSocketFactory::Allow() {
    std::lock_guard guard(m_guard);
    m_bAborting = false;
}

bool CAbortableSocketFactory::IsAborting() {
    std::lock_guard guard(m_guard);
    return m_bAborting;
}

void CAbortableSocketFactory::Forget(ISocket* pSocket) {
    std::lock_guard guard(m_guard);
    m_live.erase(pSocket);
}

}  // namespace pelwick
