#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mail/CSessionSettings.h"
#include "platform/IAgentLink.h"
#include "platform/ISocket.h"

namespace pelwick {

// One line as ReadLine hands it out: the text without its terminator, and
// the status (-1 when a receive failed during the call, else the length).
struct CReadResult {
    std::string strLine;
    int nStatus = 0;

    bool Failed() const { return nStatus == -1; }
    bool EmptyOrFailed() const { return strLine.empty() || Failed(); }
};

// The transport of one POP3 conversation: the socket, the text received but
// not yet handed out, and the way failures reach the agent. Each operation
// that talks to the server has its own, so a check and a retrieval never
// share one connection or its pending text.
class CPopConnection {
public:
    // Bytes asked for by one receive.
    static constexpr int kReceiveSize = 512;
    // Bytes one read of the socket may bring in, handed on in receives of
    // kReceiveSize: a large message costs few system calls, and the line
    // reader sees receives as a socket that has that much waiting gives them.
    static constexpr std::size_t kReadAheadSize = 64 * 1024;
    // Receives within one ReadLine; bounds a line at 20 x 512 bytes.
    static constexpr int kMaxReceivesPerLine = 20;
    // Error text taken from an error reply.
    static constexpr std::size_t kErrorTextLength = 64;
    // Bytes asked for by one receive while draining at teardown.
    static constexpr int kDrainSize = 50;
    // Most bytes drained at teardown: a server that keeps talking after our
    // shutdown must not keep the caller here.
    static constexpr int kMaxDrainBytes = 64 * 1024;

    // The connection works with one settings snapshot from start to end, and
    // reports to the agent that snapshot names.
    CPopConnection(ISocketFactory& socketFactory, std::shared_ptr<const CSessionSettings> pSettings);
    ~CPopConnection();
    CPopConnection(const CPopConnection&) = delete;
    CPopConnection& operator=(const CPopConnection&) = delete;

    bool HasSocket() const { return m_pSocket != nullptr; }
    // True once a receive found the peer closed and nothing is left to read:
    // every further ReadLine would only give empty lines.
    bool PeerClosed() const { return m_bPeerClosed && m_strPending.empty(); }
    // True when the read failed, or gave an empty line after which nothing
    // can come: the peer closed or the connection is gone, and nothing is
    // pending. A multi-line reply being read is cut off there.
    bool IsCutOff(const CReadResult& line) const;
    // Makes and creates a socket; on failure the socket is kept so that its
    // last error can be read, and DiscardSocket drops it.
    bool CreateSocket();
    bool Connect(const std::string& strHost, unsigned nPort);
    int LastSocketError() const;
    void DiscardSocket();

    // Turns the connection into TLS, checked against the mailbox's host and
    // trusted certificate. Text received in plain and not yet read would be
    // taken for replies after the upgrade, so it makes the start fail. On
    // failure the reason is reported and the connection is gone.
    bool StartTls();

    int SendCommand(const std::string& strCommand);
    // The commands in one write, for a server that accepts them pipelined.
    int SendCommands(const std::vector<std::string>& commands);
    CReadResult ReadLine();
    bool IsErrorReply(const std::string& strLine);
    long ReadStatusNumber();
    // Reports the text to the agent and ends the connection.
    void ReportError(const std::string& strText);
    // Reports the text to the agent; the connection is not touched.
    void Report(const std::string& strText);
    int Quit();
    // Sends QUIT and reads its reply: where the server acts on QUIT (a
    // deletion), success may be claimed only once it said so.
    bool QuitAndConfirm();

    // Received text not yet handed out (for the scan's remainder rule):
    // dropped only where no further reply is on its way.
    void ClearPending() { m_strPending.clear(); }
    const std::string& Pending() const { return m_strPending; }

    IAgentLink& Agent() { return m_agent; }
    const CSessionSettings& Settings() const { return *m_pSettings; }

private:
    int SendWire(const std::string& strWire);
    // One receive appended to the pending text; false when it failed.
    bool ReceiveIntoPending();
    // Refills the read-ahead when it is empty: bytes read, 0 when the peer
    // closed, -1 on failure.
    int FillReadAhead();
    // Text read ahead goes with the connection it came from.
    void DropSocket();
    void Teardown();

    ISocketFactory& m_socketFactory;
    std::shared_ptr<const CSessionSettings> m_pSettings;
    IAgentLink& m_agent;
    std::unique_ptr<ISocket> m_pSocket;
    std::string m_strPending;  // untrusted: raw bytes from the server
    std::vector<char> m_readAhead;  // untrusted: read, not yet received
    std::size_t m_nAheadStart = 0;
    std::size_t m_nAheadEnd = 0;
    bool m_bPeerClosed = false;
};

}  // namespace pelwick
