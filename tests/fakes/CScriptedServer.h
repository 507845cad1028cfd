#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ISocket.h"

namespace pelwick::test {

// A scripted conversation that the sockets of a CScriptedSocketFactory play.
// Written as a transcript:
//
//     server.Accept("pop.example.org", 110)
//           .Send("+OK ready\r\n")
//           .Expect("USER alice\r\n")
//           .Send("+OK\r\n");
//
// Each Send is what one Receive hands out (cut to the buffer when longer).
// Each Expect must match the client's next Send byte for byte. A client that
// sends while server text is still unread is fine (that text stays in
// flight); a client that waits for a reply the script does not give gets a
// time-out, and one that sends what the script does not expect is recorded
// as a failure. Every failure is kept for Failures().
class CScriptedServer {
public:
    CScriptedServer& Accept(const std::string& strHost, unsigned nPort);
    CScriptedServer& RefuseConnect(int nError = kSockECONNREFUSED);
    CScriptedServer& FailCreate(int nError = kSockEMFILE);
    CScriptedServer& Send(const std::string& strChunk);
    CScriptedServer& Expect(const std::string& strBytes);
    // The next receive returns 0 (the peer closed).
    CScriptedServer& Close();
    // The next receive fails with the error.
    CScriptedServer& FailReceive(int nError = kSockECONNRESET);
    // The next send fails.
    CScriptedServer& FailSend(int nError = kSockECONNRESET);
    // Marks the point where both sides switch to TLS.
    CScriptedServer& StartTls();
    // The client's TLS start fails there with this text, as a refused
    // certificate does.
    CScriptedServer& FailTls(const std::string& strTlsError);
    // The host and trusted file of each TLS start, in order.
    std::vector<std::string> TlsHosts() const;

    // Everything the client sent, in order, across all connections.
    std::string Sent() const;
    // Each client Send as one element.
    std::vector<std::string> SentCommands() const;
    std::vector<std::string> Failures() const;
    // True when every scripted step was played.
    bool Done() const;
    std::string Remaining() const;
    int Connections() const;
    int Receives() const;

    // Called by the scripted sockets.
    bool OnCreate(int& nError);
    bool OnConnect(const std::string& strHost, unsigned nPort, int& nError);
    int OnSend(const char* pData, int nLength, int& nError);
    int OnReceive(char* pBuffer, int nLength, int& nError);
    bool OnStartTls(const CTlsOptions& options, int& nError, std::string& strTlsError);

private:
    enum class Kind { Accept, Refuse, FailCreate, Send, Expect, Close, FailReceive, FailSend, StartTls, FailTls };
    struct Step {
        Kind kind;
        std::string strText;
        unsigned nPort = 0;
        int nError = 0;
        bool bPlayed = false;
    };

    CScriptedServer& Add(Step step);
    Step* FirstUnplayed();
    void DropOldConnection();
    Step* FirstUnplayedOf(std::initializer_list<Kind> kinds);
    static std::string Describe(const Step& step);

    mutable std::mutex m_guard;
    std::deque<Step> m_steps;
    std::vector<std::string> m_sent;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_tlsHosts;
    int m_nConnections = 0;
    int m_nReceives = 0;
};

// A socket that plays its part of a CScriptedServer.
class CScriptedSocket : public ISocket {
public:
    explicit CScriptedSocket(CScriptedServer& server) : m_server(server) {}

    bool Create() override;
    bool Connect(const std::string& strHost, unsigned nPort) override;
    int Send(const char* pData, int nLength) override;
    int Receive(char* pBuffer, int nLength) override;
    void Close() override { m_bOpen = false; }
    void ShutdownSend() override {}
    int GetLastError() const override { return m_nLastError; }
    // Plays the script's StartTls step; anything else there closes the
    // socket, as a failed handshake does.
    bool StartTls(const CTlsOptions& options) override;
    std::string GetTlsError() const override { return m_strTlsError; }
    // Every later call fails without playing the script.
    void Abort() override { m_bAborted = true; }

private:
    // False, with the error set, when the socket may not be used.
    bool Usable();

    CScriptedServer& m_server;
    std::atomic<bool> m_bAborted{false};
    bool m_bOpen = false;
    int m_nLastError = 0;
    std::string m_strTlsError;
};

class CScriptedSocketFactory : public ISocketFactory {
public:
    explicit CScriptedSocketFactory(CScriptedServer& server) : m_server(server) {}
    std::unique_ptr<ISocket> MakeSocket() override {
        return std::make_unique<CScriptedSocket>(m_server);
    }

private:
    CScriptedServer& m_server;
};

}  // namespace pelwick::test
