#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/ISocket.h"

namespace pelwick {

// A socket that adds the bytes it receives to a counter and otherwise is
// the socket it wraps.
class CCountingSocket final : public ISocket {
public:
    CCountingSocket(std::unique_ptr<ISocket> pInner, std::atomic<std::size_t>& nReceived);

    bool Create() override { return m_pInner->Create(); }
    bool Connect(const std::string& strHost, unsigned nPort) override;
    int Send(const char* pData, int nLength) override { return m_pInner->Send(pData, nLength); }
    int Receive(char* pBuffer, int nLength) override;
    void Close() override { m_pInner->Close(); }
    void ShutdownSend() override { m_pInner->ShutdownSend(); }
    int GetLastError() const override { return m_pInner->GetLastError(); }
    bool StartTls(const CTlsOptions& options) override { return m_pInner->StartTls(options); }
    std::string GetTlsError() const override { return m_pInner->GetTlsError(); }
    void Abort() override { m_pInner->Abort(); }

private:
    std::unique_ptr<ISocket> m_pInner;
    std::atomic<std::size_t>& m_nReceived;
};

}  // namespace pelwick
