#pragma once

#include <atomic>
#include <cstdint>

#include "mail/CMailMessage.h"
#include "mail/CMsgHeader.h"

namespace pelwick {

class CPopConnection;

// The table of operations a mailbox agent has on its session. Results are
// 1 for success and 0 for failure; failures have been reported to the agent.
class CMailSession {
public:
    virtual ~CMailSession() = default;

    virtual void StartCheck() = 0;
    virtual int HasCountChanged() = 0;
    virtual int GetMessageCount() = 0;
    virtual int GetHeader(int nIndex, CMsgHeader* pHeader) = 0;
    virtual void AcknowledgeCount() { m_nAcknowledged = m_nServerCount.load(); }
    virtual int RetrieveMessage(int nIndex, CMailMessage* pMessage) = 0;
    virtual int DeleteMessage(int nIndex) = 0;
    virtual int SendMail(CMailMessage message) = 0;
    // The check worker's two steps, on the connection it logged in with.
    virtual int ScanHeaders(CPopConnection& connection) = 0;
    virtual long QueryCount(CPopConnection& connection) = 0;

    // Automatic checking; the agent reads and writes it directly.
    std::atomic<std::int32_t> m_bCheckingEnabled{0};

protected:
    // Counts are read by the user-interface thread while a worker writes them.
    std::atomic<std::int32_t> m_nScanCount{0};
    std::atomic<std::int32_t> m_nAcknowledged{0};
    std::atomic<std::int32_t> m_nServerCount{0};
    std::atomic<std::int32_t> m_nVisibleCount{0};
};

}  // namespace pelwick
