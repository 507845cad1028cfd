#pragma once

#include <memory>
#include <string>

#include "CCannedReplies.h"
#include "CReceiveScript.h"
#include "platform/ISocket.h"

namespace pelwick::fuzz {

// A socket whose server side is a receive script: connecting always works,
// everything sent is accepted, and receives play the script. With canned
// replies, each command line sent adds its reply to the script.
class CReplaySocket final : public ISocket {
public:
    explicit CReplaySocket(std::shared_ptr<CReceiveScript> pScript,
                           std::shared_ptr<const CCannedReplies> pReplies = nullptr);

    bool Create() override { return true; }
    bool Connect(const std::string&, unsigned) override { return true; }
    int Send(const char* pData, int nLength) override;
    int Receive(char* pBuffer, int nLength) override;
    void Close() override {}
    void ShutdownSend() override {}
    int GetLastError() const override { return m_nLastError; }
    // Replayed conversations are plain: a TLS start fails as a refused
    // handshake does.
    bool StartTls(const CTlsOptions&) override;
    std::string GetTlsError() const override;
    // Replays run on one thread and are never closed early.
    void Abort() override {}

private:
    std::shared_ptr<CReceiveScript> m_pScript;
    std::shared_ptr<const CCannedReplies> m_pReplies;
    int m_nLastError = kSockNoError;
};

}  // namespace pelwick::fuzz
