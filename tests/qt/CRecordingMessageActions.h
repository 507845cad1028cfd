#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/IMessageWindows.h"

namespace pelwick::test {

// What the windows ask of their mailbox, noted in order as "Delete 7",
// "Send" and "Closed 7"; sends and deletions answer as scripted.
class CRecordingMessageActions : public IMessageActions {
public:
    int DeleteMessageOfDocument(std::uint64_t nDocumentId) override;
    int SendMailMessage(CMailMessage message) override;
    void OnDocumentClosed(std::uint64_t nDocumentId) override;

    void SetSendResult(int nResult) { m_nSendResult = nResult; }
    // Runs inside the send, while the exchange would be under way.
    void DuringSend(std::function<void()> fnDuring) { m_fnDuringSend = std::move(fnDuring); }

    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::vector<CMailMessage>& Sent() const { return m_sent; }

private:
    int m_nSendResult = 1;
    std::function<void()> m_fnDuringSend;
    std::vector<std::string> m_calls;
    std::vector<CMailMessage> m_sent;
};

}  // namespace pelwick::test
