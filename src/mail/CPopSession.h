#pragma once

#include <atomic>
#include <climits>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mail/CAbortableSocketFactory.h"
#include "mail/CHostLockMap.h"
#include "mail/CMailSession.h"
#include "mail/CMessageClock.h"
#include "mail/CPopConnection.h"
#include "mail/CSessionSettings.h"
#include "mail/CTimedRecursiveMutex.h"
#include "platform/IAgentLink.h"
#include "platform/IPause.h"
#include "platform/ISocket.h"

namespace pelwick {

// A mailbox's session: its connection settings, the waiting messages as last
// seen on the server, and the locks that keep its operations apart.
class CPopSession : public CMailSession {
public:
    using HeaderList = std::vector<CMsgHeader>;

    // Login attempts in one ConnectAndLogin while checking is enabled.
    static constexpr int kLoginAttempts = 10;
    // Pause before the next login attempt after a refused password.
    static constexpr int kLoginRetryPauseMs = 3000;
    // Lock waits are the lock wait factor times this.
    static constexpr int kLockWaitUnitMs = 10000;
    // Pause under the host lock after a check, so that the next conversation
    // with the same host starts at least this long after this one ended.
    static constexpr int kHostPauseMs = 500;
    // Most messages believed from STAT: nothing is allocated or looped per
    // claimed message beyond it, whatever a server says.
    static constexpr long kMaxMessagesBelieved = 100000;
    // Most bytes read for the header block of one message, beyond which the
    // server is not sending a header.
    static constexpr std::size_t kMaxHeaderReplyBytes = 4 * 1024 * 1024;
    // Most bytes of a LIST or UIDL listing: ample for kMaxMessagesBelieved.
    static constexpr std::size_t kMaxListingBytes = 8 * 1024 * 1024;
    // Most bytes read for one message: the largest mail servers accept.
    static constexpr std::size_t kMaxMessageBytes = 128 * 1024 * 1024;
    // Most CAPA lines read: servers list a dozen.
    static constexpr int kMaxCapabilityLines = 200;
    // Scan count after a pass that a broken connection cut short.
    static constexpr std::int32_t kScanIncomplete = -1;
    // Most TOP commands in flight on a server that pipelines: enough to keep
    // it busy through a round trip, and their text (under 1 KB) fits any
    // socket buffer, so a write never waits on a server that waits for us
    // to read.
    static constexpr std::int32_t kPipelineWindow = 32;

    CPopSession(ISocketFactory& socketFactory, CHostLockMap& hostLocks, IPause& pause);
    ~CPopSession() override;
    CPopSession(const CPopSession&) = delete;
    CPopSession& operator=(const CPopSession&) = delete;

    void Configure(const std::string& strUsername, const std::string& strPassword,
                   const std::string& strHost, std::uint16_t nPopPort, std::int32_t nLockWait,
                   const std::string& strReturnEmail, const std::string& strReturnName,
                   const std::string& strSmtpHost, std::uint32_t nSmtpPort,
                   const std::string& strThisHost, IAgentLink* pAgent,
                   const std::string& strFilterTo, const std::string& strFilterFrom,
                   const std::string& strFilterSubject, std::int32_t bFilterReverse,
                   const CConnectionSecurity& security = {});

    // The operation table.
    void StartCheck() override;
    int HasCountChanged() override;
    int GetMessageCount() override;
    int GetHeader(int nIndex, CMsgHeader* pHeader) override;
    int RetrieveMessage(int nIndex, CMailMessage* pMessage) override;
    int DeleteMessage(int nIndex) override;
    int SendMail(CMailMessage message) override;
    int ScanHeaders(CPopConnection& connection) override;
    long QueryCount(CPopConnection& connection) override;

    void RequestRescan() { m_bRescan = 1; }
    // From any thread: every network wait of the session, running or still
    // to come, fails at once, until AllowNetwork. For a mailbox given up.
    void AbortNetwork() { m_socketFactory.AbortAll(); }
    void AllowNetwork() { m_socketFactory.Allow(); }
    // Tests and benchmarks: false keeps the scan to one TOP at a time, and
    // without CAPA, even on a server that pipelines.
    void SetPipelining(bool bAllowed) { m_bPipeliningAllowed = bAllowed; }
    std::string GetReturnEmail() const { return Settings()->m_strReturnEmail; }
    std::string GetReturnName() const { return Settings()->m_strReturnName; }
    std::string GetHost() const { return Settings()->m_strHost; }

    // The check worker's routine; 0 after a successful login, 4 after a failed one.
    int CheckThreadProc();
    // Logs in on the connection, retrying a refused password while checking
    // is enabled, unless the refusal carries [IN-USE] or [LOGIN-DELAY]. 1
    // logged in; on 0 the failure was reported and no connection is left
    // open.
    int ConnectAndLogin(CPopConnection& connection);
    // 1 when the record is hidden by the filter.
    int IsFilteredOut(const CMsgHeader& header) const;

    // The visible list as one consistent snapshot, for readers that need
    // more than one record (the menus).
    std::shared_ptr<const HeaderList> GetVisibleHeaders() const;

    // A connection for one operation, with the settings as they are now.
    std::unique_ptr<CPopConnection> MakeConnection() const;

    // Where sent mail takes its Date and Message-ID from.
    void SetMessageClock(const CMessageClock& clock) { m_clock = clock; }

    // Tests and the destructor: waits until every check worker has ended.
    void WaitForChecks();

private:
    // Values of a LIST or UIDL listing by message number (untrusted text).
    struct CServerListing {
        std::vector<std::string> values;
        std::string ValueOf(long nNumber) const;
    };

    int UpgradeWithStls(CPopConnection& connection);
    static std::optional<std::set<std::string>> ReadCapabilities(CPopConnection& connection);
    static bool OffersPipelining(CPopConnection& connection);
    static long ClampCount(long nCount);
    static std::int32_t ToSize(long nValue);
    static int IsFilteredOut(const CSessionSettings& settings, const CMsgHeader& header);
    static void EndBrokenConnection(CPopConnection& connection);
    static bool SkipToTerminator(CPopConnection& connection);
    static void ReportHeaderTooLong(CPopConnection& connection);
    static CServerListing ReadListing(CPopConnection& connection, const char* pszCommand,
                                      std::int32_t nCount);
    static void NumberRecords(const CSessionSettings& settings, const CServerListing& uids,
                              HeaderList& scan);
    // Each returns how many records, from the first, were read to the end.
    static std::int32_t ScanOneAtATime(CPopConnection& connection, const CServerListing& sizes,
                                       HeaderList& scan);
    static std::int32_t ScanPipelined(CPopConnection& connection, const CServerListing& sizes,
                                      HeaderList& scan);
    static std::int32_t FinishedRecords(const CPopConnection& connection, std::int32_t nReached);
    static void ReportPassCutShort(CPopConnection& connection);
    static void SendTopCommands(CPopConnection& connection, std::int32_t nFirst,
                                std::int32_t nEnd);
    static void ScanRecord(CPopConnection& connection, CMsgHeader& record,
                           const std::string& strListedSize, bool bMoreReplies);
    static bool ReadTopReply(CPopConnection& connection, CMsgHeader& record,
                             const std::string& strListedSize);
    void RebuildVisibleList(const CSessionSettings& settings, const HeaderList& scan);
    static void CopyVisibleHeader(const CMsgHeader& visible, CMsgHeader& header);
    // The visible record at the index, or nothing when the index is outside the list.
    std::optional<CMsgHeader> VisibleRecord(int nIndex) const;
    static int ReadMessageText(CPopConnection& connection, CMailMessage& message);
    int CheckMessageIdentity(CPopConnection& connection, const CMsgHeader& record);

    std::shared_ptr<const CSessionSettings> Settings() const;
    std::chrono::milliseconds LockWait(const CSessionSettings& settings) const;
    void ReapFinishedWorkers();

    // Makes sockets for const operations too; its set of live ones is its own.
    mutable CAbortableSocketFactory m_socketFactory;
    CHostLockMap& m_hostLocks;
    IPause& m_pause;

    mutable std::mutex m_settingsGuard;
    std::shared_ptr<const CSessionSettings> m_pSettings;

    mutable std::mutex m_headersGuard;  // guards the pointer, never held long
    std::shared_ptr<const HeaderList> m_pHeaders;

    std::atomic<std::int32_t> m_bRescan{0};
    std::atomic<bool> m_bPipeliningAllowed{true};
    CMessageClock m_clock;

    CTimedRecursiveMutex m_listLock;
    CTimedRecursiveMutex m_sendLock;
    CTimedRecursiveMutex m_connectLock;
    CTimedRecursiveMutex m_scanLock;

    struct CWorker {
        std::thread thread;
        std::atomic<bool> bDone{false};
    };
    std::mutex m_workersGuard;
    std::list<CWorker> m_workers;
};

}  // namespace pelwick
