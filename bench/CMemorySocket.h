#pragma once

#include <string>
#include <string_view>

#include "platform/ISocket.h"

namespace pelwick::bench {

// A socket whose peer is a text in memory: each receive takes the next bytes
// of it, sends are swallowed, and its end reads as a closed peer. The text
// must outlive the socket.
class CMemorySocket final : public ISocket {
public:
    explicit CMemorySocket(std::string_view strStream) : m_strStream(strStream) {}

    bool Create() override { return true; }
    bool Connect(const std::string&, unsigned) override { return true; }
    int Send(const char*, int nLength) override { return nLength; }
    int Receive(char* pBuffer, int nLength) override;
    void Close() override {}
    void ShutdownSend() override {}
    int GetLastError() const override { return 0; }
    bool StartTls(const CTlsOptions&) override { return false; }
    std::string GetTlsError() const override { return {}; }
    // A benchmark is never closed early.
    void Abort() override {}

private:
    std::string_view m_strStream;
};

}  // namespace pelwick::bench
