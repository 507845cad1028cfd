#include "mail/CPopSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "mail/CNullAgent.h"
#include "mail/CSmtpSender.h"
#include "mail/HeaderRules.h"
#include "mail/ServerText.h"
#include "mail/SocketErrorName.h"

namespace pelwick {

namespace {

std::string Format(const char* pszCommand, long nFirst) {
    return pszCommand + std::string(" ") + std::to_string(nFirst);
}

// Response codes (RFC 2449) of a refused login that another attempt within
// seconds cannot mend: the mailbox is locked by another session, or the
// server wants more time between logins. Each retry would only keep the
// mailbox locked, or the delay running, for longer.
constexpr std::array<std::string_view, 2> kNoRetryCodes{"IN-USE", "LOGIN-DELAY"};

bool EqualsIgnoringCase(std::string_view strA, std::string_view strB) {
    return std::equal(strA.begin(), strA.end(), strB.begin(), strB.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

// strReply: untrusted, the server's refusal of PASS. The code's first level
// decides: "[IN-USE/...]" is still IN-USE.
bool ForbidsRetry(std::string_view strReply) {
    constexpr std::string_view kOpening = "-ERR [";
    if (!strReply.starts_with(kOpening)) return false;
    strReply.remove_prefix(kOpening.size());
    const std::size_t nEnd = strReply.find_first_of("/]");
    if (nEnd == std::string_view::npos) return false;
    const std::string_view strCode = strReply.substr(0, nEnd);
    return std::any_of(kNoRetryCodes.begin(), kNoRetryCodes.end(),
                       [strCode](std::string_view strNoRetry) {
                           return EqualsIgnoringCase(strCode, strNoRetry);
                       });
}

// strReply: untrusted. Whether it is a positive reply with the field in its
// place, as "+OK 2 1260" has field 2; a short line's last field, which
// GetField gives again, or a reply that is not "+OK" is no evidence of it.
bool StatesField(const std::string& strReply, int nField) {
    return GetField(strReply, 0, ' ') == "+OK" && HasField(strReply, nField, ' ');
}

}  // namespace

CPopSession::CPopSession(ISocketFactory& socketFactory, CHostLockMap& hostLocks, IPause& pause)
    : m_socketFactory(socketFactory),
      m_hostLocks(hostLocks),
      m_pause(pause),
      m_pSettings(std::make_shared<CSessionSettings>()),
      m_pHeaders(std::make_shared<HeaderList>()) {}

CPopSession::~CPopSession() { WaitForChecks(); }

void CPopSession::Configure(const std::string& strUsername, const std::string& strPassword,
                            const std::string& strHost, std::uint16_t nPopPort,
                            std::int32_t nLockWait, const std::string& strReturnEmail,
                            const std::string& strReturnName, const std::string& strSmtpHost,
                            std::uint32_t nSmtpPort, const std::string& strThisHost,
                            IAgentLink* pAgent, const std::string& strFilterTo,
                            const std::string& strFilterFrom, const std::string& strFilterSubject,
                            std::int32_t bFilterReverse, const CConnectionSecurity& security) {
    auto pSettings = std::make_shared<CSessionSettings>();
    pSettings->m_strUsername = strUsername;
    pSettings->m_strPassword = strPassword;
    pSettings->m_strHost = strHost;
    pSettings->m_nPopPort = nPopPort;
    pSettings->m_nLockWait = nLockWait;
    pSettings->m_strReturnEmail = strReturnEmail;
    pSettings->m_strReturnName = strReturnName;
    pSettings->m_strSmtpHost = strSmtpHost;
    pSettings->m_nSmtpPort = nSmtpPort;
    pSettings->m_strThisHost = strThisHost;
    pSettings->m_pAgent = pAgent;
    pSettings->m_strFilterTo = strFilterTo;
    pSettings->m_strFilterFrom = strFilterFrom;
    pSettings->m_strFilterSubject = strFilterSubject;
    pSettings->m_bFilterReverse = bFilterReverse;
    pSettings->m_security = security;
    {
        // Operations under way keep the snapshot they began with.
        std::lock_guard guard(m_settingsGuard);
        m_pSettings = std::move(pSettings);
    }
    m_nScanCount = 0;
    m_nAcknowledged = 0;
    m_nServerCount = 0;
    m_nVisibleCount = 0;
    m_bCheckingEnabled = 1;
    m_bRescan = 1;
}

std::shared_ptr<const CSessionSettings> CPopSession::Settings() const {
    std::lock_guard guard(m_settingsGuard);
    return m_pSettings;
}

std::chrono::milliseconds CPopSession::LockWait(const CSessionSettings& settings) const {
    return std::chrono::milliseconds(static_cast<std::int64_t>(settings.m_nLockWait) *
                                     kLockWaitUnitMs);
}

std::unique_ptr<CPopConnection> CPopSession::MakeConnection() const {
    return std::make_unique<CPopConnection>(m_socketFactory, Settings());
}

// ---- counts and the visible list ------------------------------------------

int CPopSession::HasCountChanged() { return m_nAcknowledged != m_nVisibleCount ? 1 : 0; }

int CPopSession::GetMessageCount() { return m_nVisibleCount; }

std::shared_ptr<const CPopSession::HeaderList> CPopSession::GetVisibleHeaders() const {
    std::lock_guard guard(m_headersGuard);
    return m_pHeaders;
}

std::optional<CMsgHeader> CPopSession::VisibleRecord(int nIndex) const {
    const auto pHeaders = GetVisibleHeaders();
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= pHeaders->size()) return std::nullopt;
    return (*pHeaders)[static_cast<std::size_t>(nIndex)];
}

int CPopSession::GetHeader(int nIndex, CMsgHeader* pHeader) {
    const auto record = VisibleRecord(nIndex);
    if (pHeader && record) CopyVisibleHeader(*record, *pHeader);
    return 1;
}

// Everything but Cc, which the caller keeps.
void CPopSession::CopyVisibleHeader(const CMsgHeader& visible, CMsgHeader& header) {
    header.m_nIndex = visible.m_nIndex;
    header.m_strTo = visible.m_strTo;
    header.m_strFrom = visible.m_strFrom;
    header.m_strSubject = visible.m_strSubject;
    header.m_strMimeVersion = visible.m_strMimeVersion;
    header.m_strDate = visible.m_strDate;
    header.m_nSize = visible.m_nSize;
    header.m_strReturnEmail = visible.m_strReturnEmail;
    header.m_strReturnName = visible.m_strReturnName;
    header.m_strUid = visible.m_strUid;
}

// ---- login ------------------------------------------------------------------

int CPopSession::ConnectAndLogin(CPopConnection& connection) {
    const CSessionSettings& settings = connection.Settings();
    std::unique_lock connectLock(m_connectLock, std::defer_lock);
    if (!connectLock.try_lock_for(LockWait(settings))) return 0;

    for (int nAttempts = kLoginAttempts; nAttempts-- != 0;) {
        if (!connection.HasSocket() && !connection.CreateSocket()) {
            const std::string strName = SocketErrorName(connection.LastSocketError());
            connection.DiscardSocket();
            connection.ReportError("Create Socket Failed (" + strName + ")");
            return 0;
        }
        if (!connection.Connect(settings.m_strHost, settings.m_nPopPort)) {
            connection.DiscardSocket();
            connection.ReportError("Socket Connect Failed");
            return 0;
        }

        if (settings.m_security.m_popSecurity == PopSecurity::Tls && !connection.StartTls()) {
            return 0;
        }

        const CReadResult greeting = connection.ReadLine();
        if (greeting.EmptyOrFailed()) {
            connection.ReportError("Logon Error - first line from host was null");
            return 0;
        }
        if (connection.IsErrorReply(greeting.strLine)) {
            connection.ReportError(greeting.strLine);
            return 0;
        }
        // Another protocol's banner must not pass for a POP3 server: its
        // replies would be read as counts.
        if (!greeting.strLine.starts_with("+OK")) {
            connection.ReportError("Logon Error - " + settings.m_strHost +
                                   " is not a POP3 server; check the host name and port");
            return 0;
        }
        if (settings.m_security.m_popSecurity == PopSecurity::Stls && !UpgradeWithStls(connection)) {
            return 0;
        }

        connection.SendCommand("USER " + settings.m_strUsername);
        const CReadResult userReply = connection.ReadLine();
        if (userReply.EmptyOrFailed()) {
            connection.ReportError("No response to USER command");
            return 0;
        }
        if (connection.IsErrorReply(userReply.strLine)) {
            connection.ReportError(userReply.strLine);
            return 0;
        }

        connection.SendCommand("PASS " + settings.m_strPassword);
        const CReadResult passReply = connection.ReadLine();
        if (!connection.IsErrorReply(passReply.strLine) && !passReply.Failed()) return 1;

        // Only a refused password is tried again, and only while checking,
        // and not when the server said that trying soon is pointless: its
        // line stays the error shown.
        connection.Quit();
        if (!m_bCheckingEnabled || ForbidsRetry(passReply.strLine)) return 0;
        connection.Report("Socket Error - trying again in 3 sec");
        m_pause.Sleep(kLoginRetryPauseMs);
    }
    return 0;
}

// CAPA where the server knows it, STLS, the TLS start, and CAPA again: what
// was said in plain is not trusted after the upgrade. Never falls back to a
// plain login.
int CPopSession::UpgradeWithStls(CPopConnection& connection) {
    const std::string& strHost = connection.Settings().m_strHost;
    const auto capabilities = ReadCapabilities(connection);
    if (!connection.HasSocket()) return 0;
    if (capabilities && !capabilities->contains("STLS")) {
        connection.ReportError("TLS Error - " + strHost +
                               " does not offer STLS; choose another connection security");
        return 0;
    }
    connection.SendCommand("STLS");
    const CReadResult reply = connection.ReadLine();
    if (reply.EmptyOrFailed() || reply.strLine[0] != '+') {
        connection.ReportError("TLS Error - " + strHost +
                               " refused STLS; choose another connection security");
        return 0;
    }
    if (!connection.StartTls()) return 0;
    ReadCapabilities(connection);
    return connection.HasSocket() ? 1 : 0;
}

// The capability names (first words) of a CAPA reply; nothing when the
// server does not know CAPA.
std::optional<std::set<std::string>> CPopSession::ReadCapabilities(CPopConnection& connection) {
    connection.SendCommand("CAPA");
    const CReadResult reply = connection.ReadLine();
    if (reply.EmptyOrFailed() || reply.strLine[0] != '+') return std::nullopt;
    std::set<std::string> capabilities;
    for (int nLines = 0; nLines <= kMaxCapabilityLines; ++nLines) {
        const CReadResult line = connection.ReadLine();
        if (connection.IsCutOff(line)) {
            EndBrokenConnection(connection);
            return capabilities;
        }
        if (line.strLine == ".") return capabilities;
        capabilities.insert(GetField(line.strLine, 0, ' '));
    }
    connection.Report("Capability list from the server too long - check stopped");
    EndBrokenConnection(connection);
    return capabilities;
}

// ---- the count --------------------------------------------------------------

long CPopSession::QueryCount(CPopConnection& connection) {
    std::lock_guard hostLock(m_hostLocks.GetHostLock(connection.Settings().m_strHost));
    IAgentLink& agent = connection.Agent();

    connection.SendCommand("STAT");
    const CReadResult reply = connection.ReadLine();
    if (connection.IsErrorReply(reply.strLine) || reply.Failed()) return 0;

    const long nCount = ClampCount(ParseAtol(GetField(reply.strLine, 1, ' ')));
    if (nCount != m_nServerCount) {
        m_nServerCount = static_cast<std::int32_t>(nCount);
        agent.ResetChime();
    }
    // With the count as last scanned, the filtered list still holds; only a
    // new count is shown raw until its scan has applied the filter.
    const bool bScanHolds = m_nServerCount == m_nScanCount && !m_bRescan;
    m_nVisibleCount = bScanHolds ? static_cast<std::int32_t>(GetVisibleHeaders()->size())
                                 : m_nServerCount.load();
    agent.UpdateTooltip();
    return m_nServerCount;
}

long CPopSession::ClampCount(long nCount) {
    if (nCount < 0) return 0;
    return nCount > kMaxMessagesBelieved ? kMaxMessagesBelieved : nCount;
}

// ---- the header scan --------------------------------------------------------

int CPopSession::ScanHeaders(CPopConnection& connection) {
    const CSessionSettings& settings = connection.Settings();
    std::unique_lock scanLock(m_scanLock, std::defer_lock);
    if (!scanLock.try_lock_for(LockWait(settings))) return 0;

    const std::int32_t nCount = m_nServerCount;
    HeaderList scan(static_cast<std::size_t>(nCount));
    std::int32_t nFinished = nCount;
    if (nCount > 0) {
        // Asked here, not at login: a check whose count is unchanged never scans.
        const bool bPipelined = m_bPipeliningAllowed && OffersPipelining(connection);
        const CServerListing sizes = ReadListing(connection, "LIST", nCount);
        NumberRecords(settings, ReadListing(connection, "UIDL", nCount), scan);
        nFinished = bPipelined ? ScanPipelined(connection, sizes, scan)
                               : ScanOneAtATime(connection, sizes, scan);
    }
    const bool bPassComplete = nCount == 0 || connection.HasSocket();
    scanLock.unlock();
    // A pass cut short by a broken connection is done again next check.
    m_nScanCount = bPassComplete ? nCount : kScanIncomplete;

    if (bPassComplete) {
        RebuildVisibleList(settings, scan);
        connection.Agent().ClearError();
        return 1;
    }
    // Only whole records are listed, and the error stays shown: a list cut
    // short is not passed off as the mailbox.
    scan.resize(static_cast<std::size_t>(nFinished));
    RebuildVisibleList(settings, scan);
    m_nVisibleCount = nCount;
    ReportPassCutShort(connection);
    return 1;
}

void CPopSession::ReportPassCutShort(CPopConnection& connection) {
    // A failed receive or a reply over a limit has said what went wrong.
    if (connection.PeerClosed())
        connection.Report("Connection closed while listing mail - the next check retries");
}

bool CPopSession::OffersPipelining(CPopConnection& connection) {
    const auto capabilities = ReadCapabilities(connection);
    return capabilities && capabilities->contains("PIPELINING");
}

// Before any reply, so that every record names its own message whatever
// the replies do.
void CPopSession::NumberRecords(const CSessionSettings& settings, const CServerListing& uids,
                                HeaderList& scan) {
    for (std::size_t i = 0; i < scan.size(); ++i) {
        CMsgHeader& record = scan[i];
        record.m_nIndex = static_cast<std::int32_t>(i);
        record.m_strReturnName = settings.m_strReturnName;
        record.m_strReturnEmail = settings.m_strReturnEmail;
        record.m_strUid = uids.ValueOf(static_cast<long>(i) + 1);
    }
}

std::int32_t CPopSession::ScanOneAtATime(CPopConnection& connection, const CServerListing& sizes,
                                         HeaderList& scan) {
    const auto nCount = static_cast<std::int32_t>(scan.size());
    std::int32_t i = 0;
    for (; i < nCount && connection.HasSocket(); ++i) {
        SendTopCommands(connection, i, i + 1);
        ScanRecord(connection, scan[static_cast<std::size_t>(i)], sizes.ValueOf(i + 1), false);
    }
    return FinishedRecords(connection, i);
}

// The record whose reply broke off, if any, is the last one reached.
std::int32_t CPopSession::FinishedRecords(const CPopConnection& connection, std::int32_t nReached) {
    return connection.HasSocket() ? nReached : std::max(nReached - 1, 0);
}

// The replies come back in the order of the commands. Whenever half the
// window has been answered, the next half goes out in one write.
std::int32_t CPopSession::ScanPipelined(CPopConnection& connection, const CServerListing& sizes,
                                        HeaderList& scan) {
    const auto nCount = static_cast<std::int32_t>(scan.size());
    std::int32_t nSent = 0;
    std::int32_t nRead = 0;
    for (; nRead < nCount && connection.HasSocket(); ++nRead) {
        if (nSent < nCount && nSent - nRead <= kPipelineWindow / 2) {
            const std::int32_t nEnd = std::min(nCount, nRead + kPipelineWindow);
            SendTopCommands(connection, nSent, nEnd);
            nSent = nEnd;
        }
        ScanRecord(connection, scan[static_cast<std::size_t>(nRead)], sizes.ValueOf(nRead + 1),
                   nRead + 1 < nSent);
    }
    return FinishedRecords(connection, nRead);
}

// TOP n 0 for the records from nFirst up to, not including, nEnd.
void CPopSession::SendTopCommands(CPopConnection& connection, std::int32_t nFirst,
                                  std::int32_t nEnd) {
    std::vector<std::string> commands;
    commands.reserve(static_cast<std::size_t>(nEnd - nFirst));
    for (std::int32_t i = nFirst; i < nEnd; ++i) commands.push_back(Format("TOP", i + 1) + " 0");
    connection.SendCommands(commands);
}

// What was received after the reply is dropped, unless it is the start of
// the replies still on their way.
void CPopSession::ScanRecord(CPopConnection& connection, CMsgHeader& record,
                             const std::string& strListedSize, bool bMoreReplies) {
    if (ReadTopReply(connection, record, strListedSize) && !bMoreReplies) {
        connection.ClearPending();
    }
}

// Reads one reply to TOP n 0 into the record. True when it was read to its
// end; false for an error reply or a broken connection.
bool CPopSession::ReadTopReply(CPopConnection& connection, CMsgHeader& record,
                               const std::string& strListedSize) {
    const CReadResult reply = connection.ReadLine();  // untrusted from here on
    if (reply.Failed()) {
        EndBrokenConnection(connection);
        return false;
    }
    // An error reply carries no header lines: nothing more to read for it.
    if (connection.IsErrorReply(reply.strLine)) return false;
    record.m_nSize = ToSize(ParseAtol(GetField(reply.strLine, 1, ' ')));
    if (record.m_nSize == 0) record.m_nSize = ToSize(ParseAtol(strListedSize));

    for (std::size_t nRead = 0; nRead <= kMaxHeaderReplyBytes;) {
        const CReadResult line = connection.ReadLine();
        if (connection.IsCutOff(line)) break;
        if (line.strLine == ".") return true;
        if (line.strLine.empty()) {
            // The header block ended; the rest of the reply is read and
            // dropped so it is never taken for the next reply.
            if (SkipToTerminator(connection)) return true;
            break;
        }
        nRead += line.strLine.size() + 2;
        ApplyHeaderLine(line.strLine, HeaderPass::Scan, record);
        if (nRead > kMaxHeaderReplyBytes) ReportHeaderTooLong(connection);
    }
    EndBrokenConnection(connection);
    return false;
}

bool CPopSession::SkipToTerminator(CPopConnection& connection) {
    for (std::size_t nRead = 0; nRead <= kMaxHeaderReplyBytes;) {
        const CReadResult line = connection.ReadLine();
        if (connection.IsCutOff(line)) return false;
        if (line.strLine == ".") return true;
        nRead += line.strLine.size() + 2;
    }
    ReportHeaderTooLong(connection);
    return false;
}

void CPopSession::ReportHeaderTooLong(CPopConnection& connection) {
    connection.Report("Header of a message too long - check stopped");
}

void CPopSession::EndBrokenConnection(CPopConnection& connection) {
    // A connection that failed mid-reply gives nothing more: the pass stops
    // instead of waiting out a time-out for every message left.
    connection.DiscardSocket();
}

CPopSession::CServerListing CPopSession::ReadListing(CPopConnection& connection,
                                                     const char* pszCommand,
                                                     std::int32_t nCount) {
    CServerListing listing;
    listing.values.resize(static_cast<std::size_t>(nCount));
    connection.SendCommand(pszCommand);
    const CReadResult reply = connection.ReadLine();
    // Optional for the server: a refusal is no error of the mailbox.
    if (reply.EmptyOrFailed() || reply.strLine[0] == '-') return listing;
    for (std::size_t nRead = 0; nRead <= kMaxListingBytes;) {
        const CReadResult line = connection.ReadLine();
        if (connection.IsCutOff(line)) {
            EndBrokenConnection(connection);
            return listing;
        }
        if (line.strLine == ".") return listing;
        nRead += line.strLine.size() + 2;
        const long nNumber = ParseAtol(GetField(line.strLine, 0, ' '));
        if (nNumber >= 1 && nNumber <= nCount) {
            listing.values[static_cast<std::size_t>(nNumber - 1)] = GetField(line.strLine, 1, ' ');
        }
    }
    connection.Report("Message list from the server too long - check stopped");
    EndBrokenConnection(connection);
    return listing;
}

std::string CPopSession::CServerListing::ValueOf(long nNumber) const {
    if (nNumber < 1 || static_cast<std::size_t>(nNumber) > values.size()) return {};
    return values[static_cast<std::size_t>(nNumber - 1)];
}

std::int32_t CPopSession::ToSize(long nValue) {
    if (nValue < 0) return 0;
    return nValue > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(nValue);
}

void CPopSession::RebuildVisibleList(const CSessionSettings& settings, const HeaderList& scan) {
    auto pVisible = std::make_shared<HeaderList>();
    pVisible->reserve(scan.size());
    for (const CMsgHeader& record : scan) {
        if (!IsFilteredOut(settings, record)) pVisible->push_back(record);
    }
    // Readers never see a half-built list: the new one is swapped in whole.
    std::unique_lock listLock(m_listLock, std::defer_lock);
    (void)listLock.try_lock_for(LockWait(settings));  // the rebuild goes ahead regardless
    {
        std::lock_guard guard(m_headersGuard);
        m_nVisibleCount = static_cast<std::int32_t>(pVisible->size());
        m_pHeaders = std::move(pVisible);
    }
}

int CPopSession::IsFilteredOut(const CMsgHeader& header) const {
    return IsFilteredOut(*Settings(), header);
}

int CPopSession::IsFilteredOut(const CSessionSettings& settings, const CMsgHeader& header) {
    const auto occurs = [](const std::string& strFilter, const std::string& strValue) {
        return !strFilter.empty() && strValue.find(strFilter) != std::string::npos;
    };
    const bool bMatches = occurs(settings.m_strFilterTo, header.m_strTo) ||
                          occurs(settings.m_strFilterFrom, header.m_strFrom) ||
                          occurs(settings.m_strFilterSubject, header.m_strSubject);
    return (settings.m_bFilterReverse ? !bMatches : bMatches) ? 1 : 0;
}

// ---- the check worker -------------------------------------------------------

void CPopSession::StartCheck() {
    std::lock_guard guard(m_workersGuard);
    ReapFinishedWorkers();
    CWorker& worker = m_workers.emplace_back();
    worker.thread = std::thread([this, &worker] {
        CheckThreadProc();
        worker.bDone = true;
    });
}

void CPopSession::ReapFinishedWorkers() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->bDone) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPopSession::WaitForChecks() {
    std::list<CWorker> workers;
    {
        std::lock_guard guard(m_workersGuard);
        workers.splice(workers.end(), m_workers);
    }
    for (CWorker& worker : workers) worker.thread.join();
}

int CPopSession::CheckThreadProc() {
    const auto pConnection = MakeConnection();
    CPopConnection& connection = *pConnection;
    IAgentLink& agent = connection.Agent();
    const std::string strHost = connection.Settings().m_strHost;

    agent.SuspendPolling();
    std::lock_guard hostLock(m_hostLocks.GetHostLock(strHost));
    agent.BeginBusy();
    int nExitCode = 4;
    if (ConnectAndLogin(connection)) {
        QueryCount(connection);
        if (m_nServerCount == m_nScanCount && !m_bRescan) {
            agent.EndBusy();
        } else {
            ScanHeaders(connection);
            agent.EndBusy();
            m_bRescan = 0;
        }
        if (m_bCheckingEnabled) agent.RestartPollTimer();
        connection.Quit();
        nExitCode = 0;
    }
    agent.EndBusy();
    // A mailbox given up keeps no host waiting: the next check queued for
    // it is being given up too.
    if (!m_socketFactory.IsAborting()) m_pause.Sleep(kHostPauseMs);
    return nExitCode;
}

// ---- retrieval and deletion -------------------------------------------------

int CPopSession::RetrieveMessage(int nIndex, CMailMessage* pMessage) {
    // An index outside the list names no message: nothing to fetch.
    const auto record = VisibleRecord(nIndex);
    if (!pMessage || !record) return 0;
    const auto pConnection = MakeConnection();
    CPopConnection& connection = *pConnection;
    if (!ConnectAndLogin(connection)) return 0;

    CopyVisibleHeader(*record, pMessage->m_header);
    connection.SendCommand(Format("TOP", record->m_nIndex + 1) + " " +
                           std::to_string(record->m_nSize));
    const CReadResult reply = connection.ReadLine();
    // A positive reply need not state a size; only a refusal or a lost
    // connection means there is no message to read.
    if (connection.IsErrorReply(reply.strLine) || reply.EmptyOrFailed()) {
        connection.Quit();
        return 0;
    }
    pMessage->m_strText.clear();
    // One allocation for the whole text where the server's size holds.
    pMessage->m_strText.reserve(
        std::min(static_cast<std::size_t>(record->m_nSize), kMaxMessageBytes));
    pMessage->m_header.m_strReturnEmail = connection.Settings().m_strReturnEmail;
    pMessage->m_header.m_strReturnName = connection.Settings().m_strReturnName;
    if (!ReadMessageText(connection, *pMessage)) {
        // QUIT on a broken connection would only replace the reason shown.
        EndBrokenConnection(connection);
        return 0;
    }
    connection.Quit();
    connection.Agent().UpdateTooltip();
    return 1;
}

// Reads the lines up to the terminating "." into the message text, undoing
// byte-stuffing, and applies the header rules while in the header part.
// 0 when the connection failed before the end: a message cut short is not
// shown as if it were whole.
int CPopSession::ReadMessageText(CPopConnection& connection, CMailMessage& message) {
    bool bInHeader = true;
    for (;;) {
        CReadResult line = connection.ReadLine();
        std::string& strLine = line.strLine;  // untrusted
        if (line.Failed()) return 0;
        if (strLine.empty() && connection.PeerClosed()) {
            connection.Report("Connection closed before the end of the message - try again");
            return 0;
        }
        if (strLine.empty()) bInHeader = false;
        if (strLine == ".") return 1;
        if (strLine.starts_with("..")) strLine.erase(0, 1);
        if (message.m_strText.size() + strLine.size() + 2 > kMaxMessageBytes) {
            connection.Report("Message too large to fetch - read it with another mail program");
            return 0;
        }
        message.m_strText.append(strLine).append("\r\n");
        if (bInHeader) ApplyHeaderLine(strLine, HeaderPass::Retrieval, message.m_header);
    }
}

int CPopSession::DeleteMessage(int nIndex) {
    const auto record = VisibleRecord(nIndex);
    if (!record) return 0;
    const auto pConnection = MakeConnection();
    CPopConnection& connection = *pConnection;
    std::lock_guard hostLock(m_hostLocks.GetHostLock(connection.Settings().m_strHost));
    if (!ConnectAndLogin(connection)) return 0;

    if (!CheckMessageIdentity(connection, *record)) {
        connection.Quit();
        return 0;
    }
    connection.SendCommand(Format("DELE", record->m_nIndex + 1));
    const CReadResult reply = connection.ReadLine();
    if (connection.IsErrorReply(reply.strLine) || reply.Failed()) {
        connection.Quit();
        return 0;
    }
    // The server removes the message when it has processed QUIT.
    if (!connection.QuitAndConfirm()) {
        connection.Report("Message Not Deleted - the server did not confirm");
        return 0;
    }
    StartCheck();
    connection.Agent().UpdateTooltip();
    return 1;
}

// 1 when the message at the record's number is still the one scanned: same
// size and, where the server gave one at the scan, the same unique id.
int CPopSession::CheckMessageIdentity(CPopConnection& connection, const CMsgHeader& record) {
    const long nNumber = record.m_nIndex + 1;
    connection.SendCommand(Format("LIST", nNumber));
    const CReadResult listReply = connection.ReadLine();
    if (connection.IsErrorReply(listReply.strLine) || listReply.Failed()) return 0;
    // A reply that states no size is no evidence that the message is the same.
    const std::string strListedSize = GetField(listReply.strLine, 2, ' ');
    const bool bStatesSize = StatesField(listReply.strLine, 2) && !strListedSize.empty() &&
                             strListedSize.find_first_not_of("0123456789") == std::string::npos;
    if (!bStatesSize || ParseAtol(strListedSize) != record.m_nSize) {
        connection.Report("Message Not Deleted - msg size mismatch");
        return 0;
    }
    if (record.m_strUid.empty()) return 1;
    connection.SendCommand(Format("UIDL", nNumber));
    const CReadResult uidReply = connection.ReadLine();
    if (uidReply.Failed() || !StatesField(uidReply.strLine, 2) ||
        GetField(uidReply.strLine, 2, ' ') != record.m_strUid) {
        connection.Report("Message Not Deleted - msg id mismatch");
        return 0;
    }
    return 1;
}

// ---- sending ----------------------------------------------------------------

int CPopSession::SendMail(CMailMessage message) {
    const auto pSettings = Settings();
    // A send never overlaps a check of the mailbox's POP3 host.
    std::lock_guard hostLock(m_hostLocks.GetHostLock(pSettings->m_strHost));
    std::unique_lock sendLock(m_sendLock, std::defer_lock);
    if (!sendLock.try_lock_for(LockWait(*pSettings))) return 0;
    CSmtpSender sender(m_socketFactory, AgentOrNull(pSettings->m_pAgent), m_clock);
    return sender.Send(*pSettings, message);
}

}  // namespace pelwick
