#include "mail/CAbortableSocketFactory.h"

namespace pelwick {

// Passes every call on; leaves the factory's set before it goes, so that an
// abort never reaches a destroyed socket.
class CAbortableSocketFactory::CTrackedSocket final : public ISocket {
public:
    CTrackedSocket(CAbortableSocketFactory& factory, std::unique_ptr<ISocket> pInner)
        : m_factory(factory), m_pInner(std::move(pInner)) {}
    ~CTrackedSocket() override { m_factory.Forget(m_pInner.get()); }
    CTrackedSocket(const CTrackedSocket&) = delete;
    CTrackedSocket& operator=(const CTrackedSocket&) = delete;

    bool Create() override { return m_pInner->Create(); }
    bool Connect(const std::string& strHost, unsigned nPort) override {
        return m_pInner->Connect(strHost, nPort);
    }
    int Send(const char* pData, int nLength) override { return m_pInner->Send(pData, nLength); }
    int Receive(char* pBuffer, int nLength) override { return m_pInner->Receive(pBuffer, nLength); }
    void Close() override { m_pInner->Close(); }
    void ShutdownSend() override { m_pInner->ShutdownSend(); }
    int GetLastError() const override { return m_pInner->GetLastError(); }
    bool StartTls(const CTlsOptions& options) override { return m_pInner->StartTls(options); }
    std::string GetTlsError() const override { return m_pInner->GetTlsError(); }
    void Abort() override { m_pInner->Abort(); }

private:
    CAbortableSocketFactory& m_factory;
    std::unique_ptr<ISocket> m_pInner;
};

std::unique_ptr<ISocket> CAbortableSocketFactory::MakeSocket() {
    std::unique_ptr<ISocket> pInner = m_inner.MakeSocket();
    if (!pInner) return nullptr;
    std::lock_guard guard(m_guard);
    if (m_bAborting) pInner->Abort();
    m_live.insert(pInner.get());
    return std::make_unique<CTrackedSocket>(*this, std::move(pInner));
}

void CAbortableSocketFactory::AbortAll() {
    std::lock_guard guard(m_guard);
    m_bAborting = true;
    for (ISocket* pSocket : m_live) pSocket->Abort();
}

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
