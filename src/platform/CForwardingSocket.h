#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ISocket.h"

namespace pelwick {

// A socket that passes every call on to the one it owns: the base of the
// wrappers that change a call or two.
class CForwardingSocket : public ISocket {
public:
    explicit CForwardingSocket(std::unique_ptr<ISocket> pInner) : m_pInner(std::move(pInner)) {}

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

protected:
    ISocket& Inner() const { return *m_pInner; }

private:
    std::unique_ptr<ISocket> m_pInner;
};

}  // namespace pelwick
