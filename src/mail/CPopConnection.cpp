/*
 * Carries one POP3 conversation: commands go out with CR LF added, replies come back line by line.
 * Received bytes pass through two buffers, the read-ahead filled from the socket and the pending
 * text that ReadLine cuts lines from. A socket must be created, then connected, before any
 * traffic. Failed sends and receives are reported to the agent as display-safe text. Every way of
 * ending the connection goes through DropSocket.
 */
#include "mail/CPopConnection.h"

#include <algorithm>

#include "mail/CNullAgent.h"
#include "mail/ServerText.h"
#include "mail/SocketErrorName.h"

namespace pelwick {

// The agent comes from m_pSettings because the parameter has been moved from by then, so
// m_pSettings must stay declared before m_agent.
CPopConnection::CPopConnection(ISocketFactory& socketFactory,
                               std::shared_ptr<const CSessionSettings> pSettings)
    : m_socketFactory(socketFactory),
      m_pSettings(std::move(pSettings)),
      m_agent(AgentOrNull(m_pSettings->m_pAgent)) {}

CPopConnection::~CPopConnection() { Teardown(); }

bool CPopConnection::CreateSocket() {
    DropSocket();
    m_pSocket = m_socketFactory.MakeSocket();
    return m_pSocket && m_pSocket->Create();
}

bool CPopConnection::Connect(const std::string& strHost, unsigned nPort) {
    // A retry on a new socket must not inherit the closed state of the last one.
    m_bPeerClosed = false;
    return m_pSocket && m_pSocket->Connect(strHost, nPort);
}

int CPopConnection::LastSocketError() const {
    return m_pSocket ? m_pSocket->GetLastError() : kSockNOTINITIALISED;
}

void CPopConnection::DiscardSocket() { DropSocket(); }

// Pending text stays, so ReadLine can still hand out lines that arrived before the socket went.
void CPopConnection::DropSocket() {
    m_pSocket.reset();
    m_nAheadStart = m_nAheadEnd = 0;
}

bool CPopConnection::StartTls() {
    if (!m_pSocket) return false;
    // Early plain text can sit in either buffer, so both must be empty: "+OK\r\nX" leaves "X"
    // pending after the reply is read.
    if (!m_strPending.empty() || m_nAheadStart != m_nAheadEnd) {
        Report("TLS Error - " + m_pSettings->m_strHost +
               " sent data before the TLS start; the connection was ended");
        DiscardSocket();
        return false;
    }
    const CTlsOptions options{m_pSettings->m_strHost, m_pSettings->m_security.m_strTrustedCertFile};
    if (!m_pSocket->StartTls(options)) {
        const std::string strTlsError = m_pSocket->GetTlsError();
        Report(!strTlsError.empty() ? strTlsError
                                    : "TLS Error - no TLS connection with " + options.m_strHost +
                                          ", '" + SocketErrorName(m_pSocket->GetLastError()) +
                                          "'; try again later");
        DiscardSocket();
        return false;
    }
    return true;
}

int CPopConnection::SendCommand(const std::string& strCommand) {
    return SendWire(strCommand + "\r\n");
}

int CPopConnection::SendCommands(const std::vector<std::string>& commands) {
    std::string strWire;
    for (const std::string& strCommand : commands) strWire.append(strCommand).append("\r\n");
    return SendWire(strWire);
}

int CPopConnection::SendWire(const std::string& strWire) {
    if (!m_pSocket) return 0;
    if (m_pSocket->Send(strWire.data(), static_cast<int>(strWire.size())) <= 0) {
        Report("Error sending data to host - Send rc <= 0");
        return 0;
    }
    return 1;
}

// Needs a socket. A closed peer counts as success with nothing added; only m_bPeerClosed tells it
// from new text.
bool CPopConnection::ReceiveIntoPending() {
    const int nFilled = FillReadAhead();
    if (nFilled < 0) {
        Report("Error during read from host - Receive -1");
        return false;
    }
    if (nFilled == 0) {
        m_bPeerClosed = true;
        return true;
    }
    // A read of 1260 bytes is handed on as 512, 512 and 236.
    const std::size_t nTaken =
        std::min(m_nAheadEnd - m_nAheadStart, static_cast<std::size_t>(kReceiveSize));
    m_strPending.append(m_readAhead.data() + m_nAheadStart, nTaken);
    m_nAheadStart += nTaken;
    return true;
}

int CPopConnection::FillReadAhead() {
    if (m_nAheadStart != m_nAheadEnd) return static_cast<int>(m_nAheadEnd - m_nAheadStart);
    m_readAhead.resize(kReadAheadSize);
    const int nRead = m_pSocket->Receive(m_readAhead.data(), static_cast<int>(kReadAheadSize));
    m_nAheadStart = 0;
    m_nAheadEnd = nRead > 0 ? static_cast<std::size_t>(nRead) : 0;
    return nRead;
}

// Gathers text up to a CR. After 20 receives without one, the text so far is returned as a line
// and the rest follows in the next call; a closed peer runs into the same limit. On a failed
// receive strLine may hold part of a line.
CReadResult CPopConnection::ReadLine() {
    CReadResult result;
    int nReceives = 0;
    for (;;) {
        if (m_strPending.empty()) {
            if (!m_pSocket) return result;
            if (!ReceiveIntoPending()) {
                result.nStatus = -1;
                return result;
            }
            ++nReceives;
        }
        std::size_t nCr = m_strPending.find('\r');
        if (nCr == std::string::npos) {
            result.strLine += m_strPending;
            m_strPending.clear();
            if (nReceives >= kMaxReceivesPerLine) break;
            continue;
        }
        // Without a connection nothing more comes: the line ends at the CR.
        if (nCr + 1 == m_strPending.size() && nReceives < kMaxReceivesPerLine && m_pSocket) {
            // Learn the character after the CR before the line is cut.
            if (!ReceiveIntoPending()) {
                result.nStatus = -1;
                return result;
            }
            ++nReceives;
            continue;
        }
        result.strLine.append(m_strPending, 0, nCr);
        // Drops the CR and the byte after it: in "+OK\r\n.\r\n" the CR is at 3, so five characters
        // go and ".\r\n" stays for the next call.
        m_strPending.erase(0, nCr + 2);
        break;
    }
    result.nStatus = static_cast<int>(result.strLine.size());
    return result;
}

bool CPopConnection::IsCutOff(const CReadResult& line) const {
    return line.Failed() ||
           (line.strLine.empty() && (m_bPeerClosed || !m_pSocket) && m_strPending.empty());
}

// Also reports the line when it starts with "-". An empty line is no error here, so a missing
// reply needs its own check.
bool CPopConnection::IsErrorReply(const std::string& strLine) {
    if (strLine.empty() || strLine[0] != '-') return false;
    Report(strLine.substr(0, kErrorTextLength));
    return true;
}

long CPopConnection::ReadStatusNumber() {
    const CReadResult reply = ReadLine();
    if (IsErrorReply(reply.strLine) || reply.Failed()) return 0;
    return ParseAtol(GetField(reply.strLine, 1, ' '));
}

void CPopConnection::Report(const std::string& strText) {
    m_agent.SetErrorText(MakeDisplaySafe(strText));
    m_agent.UpdateTrayIcon();
}

// Quit sends QUIT, and a failed send would replace this text; on a broken connection, call
// DiscardSocket first.
void CPopConnection::ReportError(const std::string& strText) {
    Report(strText);
    Quit();
}

int CPopConnection::Quit() {
    if (m_pSocket) {
        SendCommand("QUIT");
        m_pSocket->Close();
        DropSocket();
    }
    return 1;
}

bool CPopConnection::QuitAndConfirm() {
    if (!m_pSocket) return false;
    SendCommand("QUIT");
    // Text still pending would be taken for the QUIT reply; an empty or failed read counts as
    // unconfirmed.
    const CReadResult reply = ReadLine();
    const bool bConfirmed = !reply.EmptyOrFailed() && !IsErrorReply(reply.strLine);
    m_pSocket->Close();
    DropSocket();
    return bConfirmed;
}

void CPopConnection::Teardown() {
    if (!m_pSocket) return;
    m_pSocket->ShutdownSend();
    char buffer[kDrainSize];
    // The limit is tested before each receive, so at most 65535 + 50 = 65585 bytes are read.
    for (int nDrained = 0; nDrained < kMaxDrainBytes;) {
        const int nReceived = m_pSocket->Receive(buffer, kDrainSize);
        if (nReceived <= 0) break;
        nDrained += nReceived;
    }
    DropSocket();
}

}  // namespace pelwick
