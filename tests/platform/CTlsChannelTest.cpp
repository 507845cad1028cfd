/*
 * Runs CPosixSocket's TLS side against servers on the loopback interface, with certificates made
 * afresh for each test. A test starts a server with a handler that plays the peer, connects, calls
 * StartTls and then checks the data exchanged or the error code and text. The cases cover verified
 * connections, bulk transfer, endings with and without close_notify, refused certificates and
 * protocols, peers that do not speak TLS, and StartTls called in the wrong state. Handlers run
 * alongside the test body, so results they leave in captured variables are read after Join.
 */
#include "platform/posix/CTlsChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "CLoopbackServer.h"
#include "CTestCertificates.h"
#include "CTlsTestServer.h"
#include "SocketTestText.h"
#include "platform/posix/CPosixSocket.h"

namespace pelwick {
namespace {

using namespace std::chrono_literals;
using EServer = CTestCertificates::EServer;

// For cases that are about a time-out.
constexpr std::chrono::milliseconds kShortTimeout = 300ms;
// For every other case: long enough never to matter on a slow machine.
constexpr std::chrono::milliseconds kPatientTimeout = 10s;
// Larger than a TLS record and than loopback socket buffers, so both sides
// go through many records and the sender has to wait for room.
constexpr std::size_t kBulkSize = 4 * 1024 * 1024;
// Receives allowed while collecting the bulk reply.
constexpr int kMaxBulkReceives = 100000;

// Which certificate file the client is told to trust, independent of the certificate the server
// shows. TrustFile turns it into a path.
enum class ETrust { kNone, kCa, kSelfSigned, kMissingFile };

// The test framework builds a new fixture for each test, so keys, certificates and their folder
// are not shared between tests.
class TlsChannel : public ::testing::Test {
protected:
    std::string TrustFile(ETrust eTrust) const {
        switch (eTrust) {
            case ETrust::kNone: return {};
            case ETrust::kCa: return m_certs.CaFile();
            case ETrust::kSelfSigned: return m_certs.SelfSignedFile();
            // The expected error text in ServerThatCannotBeVerifiedIsRefusedWithTheReason repeats
            // this path, so change both together.
            case ETrust::kMissingFile: return "/nonexistent/pelwick/ca.pem";
        }
        return {};
    }

    // The server is given pointers that m_certs owns. A server local to a test body is gone before
    // the fixture, so they stay valid.
    CTlsTestServer MakeServer(EServer eServer, int nMaxProtocol = 0) const {
        return CTlsTestServer(m_certs.Certificate(eServer), m_certs.ServerKey(), nMaxProtocol);
    }

    // Connects to the port and starts TLS checked against strHost.
    static bool ConnectWithTls(CPosixSocket& socket, const std::string& strHost, unsigned nPort,
                               const std::string& strTrustFile) {
        // Stops at the first step that fails, so the socket's last error belongs to that step. A
        // false result alone does not tell which one it was; callers check the error code too.
        return socket.Create() && socket.Connect(strHost, nPort) &&
               socket.StartTls({strHost, strTrustFile});
    }

    CTestCertificates m_certs;
};

// Handler for one greeting and one command. The echoed command still carries its line ending,
// which the client waits for. SSL_shutdown sends the close_notify that lets the client's next
// Receive return 0.
void GreetAndEcho(SSL* pSsl) {
    CTlsTestServer::SendText(pSsl, "+OK ready\r\n");
    const std::string strCommand = CTlsTestServer::ReadLine(pSsl);
    CTlsTestServer::SendText(pSsl, "+OK got " + strCommand);
    SSL_shutdown(pSsl);
}

TEST_F(TlsChannel, VerifiedServerExchangesLinesBothWays) {
    struct Case {
        const char* pszHost;
        EServer eServer;
        ETrust eTrust;
        const char* pszRequestedName;  // an IP literal is not sent as a name
    };
    const Case cases[] = {
        {"localhost", EServer::kGood, ETrust::kCa, "localhost"},
        {"127.0.0.1", EServer::kGood, ETrust::kCa, ""},
        // A user may trust a server's own self-signed certificate.
        {"localhost", EServer::kSelfSigned, ETrust::kSelfSigned, "localhost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHost + std::string(" trusting ") + TrustFile(c.eTrust));
        CTlsTestServer server = MakeServer(c.eServer);
        server.Serve(GreetAndEcho);
        CPosixSocket socket(kPatientTimeout);
        ASSERT_TRUE(ConnectWithTls(socket, c.pszHost, server.Port(), TrustFile(c.eTrust)))
            << socket.GetTlsError();
        EXPECT_EQ(socket.GetTlsError(), "");
        int nLast = 0;
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast), "+OK ready\r\n");
        EXPECT_TRUE(SendText(socket, "USER anne\r\n"));
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast), "+OK got USER anne\r\n");
        // close_notify
        char buffer[64];
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
        socket.Close();
        server.Join();
        // Known from the handshake on the server's side, so it is read after Join.
        EXPECT_EQ(server.RequestedName(), c.pszRequestedName);
    }
}

TEST_F(TlsChannel, BulkDataCrossesWholeEachWayAndShutdownSendEndsTheClientsSide) {
    std::string strData(kBulkSize, '\0');
    // A repeating alphabet: byte 25 is 'z' and byte 26 is 'a' again. Lost, repeated or swapped
    // pieces show up in the comparison unless they shift the data by a multiple of 26.
    for (std::size_t i = 0; i < kBulkSize; ++i) strData[i] = static_cast<char>('a' + i % 26);
    // This and bEndSeen are declared before the server, so they outlive it while its handler
    // writes to them.
    std::string strArrived;
    bool bEndSeen = false;
    CTlsTestServer server = MakeServer(EServer::kGood);
    server.Serve([&](SSL* pSsl) {
        // Read late, so the client's buffers fill first.
        std::this_thread::sleep_for(100ms);
        // Takes in the whole of the data before echoing it. The client does not receive until its
        // Send is done, so an echo sent along the way could fill the buffers and leave both sides
        // waiting for room.
        bEndSeen = CTlsTestServer::ReadAll(pSsl, strArrived);
        CTlsTestServer::SendText(pSsl, strArrived);
        SSL_shutdown(pSsl);
    });
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(ConnectWithTls(socket, "localhost", server.Port(), m_certs.CaFile()))
        << socket.GetTlsError();
    EXPECT_EQ(socket.Send(strData.data(), static_cast<int>(kBulkSize)),
              static_cast<int>(kBulkSize));
    // Ends the client's sending direction alone. The server's ReadAll waits for this end before it
    // echoes, and the client must still be able to receive afterwards.
    socket.ShutdownSend();
    std::string strEcho;
    std::string buffer(16384, '\0');
    // Starts above 0 so that the loop is entered; 0 then means the server's end and -1 an error.
    int nLast = 1;
    // Full buffers would need 256 rounds (4194304 / 16384). The limit leaves room for receives
    // averaging as few as 42 bytes, yet stops a loop that makes no progress.
    for (int i = 0; i < kMaxBulkReceives && nLast > 0; ++i) {
        nLast = socket.Receive(buffer.data(), static_cast<int>(buffer.size()));
        if (nLast > 0) strEcho.append(buffer, 0, static_cast<std::size_t>(nLast));
    }
    EXPECT_EQ(nLast, 0) << "error " << socket.GetLastError();
    server.Join();
    EXPECT_TRUE(bEndSeen) << "the server never saw close_notify";
    EXPECT_TRUE(strArrived == strData) << "arrived " << strArrived.size() << " bytes";
    EXPECT_TRUE(strEcho == strData) << "echoed " << strEcho.size() << " bytes";
}

TEST_F(TlsChannel, ServerThatClosesWithoutCloseNotifyReadsAsClosed) {
    CTlsTestServer server = MakeServer(EServer::kGood);
    // Returns without SSL_shutdown, so the connection ends with no close_notify. The client should
    // get the text and then 0, not an error.
    server.Serve([](SSL* pSsl) { CTlsTestServer::SendText(pSsl, "+OK bye\r\n"); });
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(ConnectWithTls(socket, "localhost", server.Port(), m_certs.CaFile()))
        << socket.GetTlsError();
    int nLast = -1;
    EXPECT_EQ(ReceiveUntil(socket, "", nLast), "+OK bye\r\n");
    EXPECT_EQ(nLast, 0) << "error " << socket.GetLastError();
}

TEST_F(TlsChannel, SilentServerAfterTheHandshakeTimesOutOnReceiveAndIsStillToldTheEnd) {
    bool bEndSeen = false;
    CTlsTestServer server = MakeServer(EServer::kGood);
    server.Serve([&](SSL* pSsl) {
        std::string strIgnored;
        // Sends nothing and waits for the client's end, so the client's Receive runs into its 300
        // ms time-out.
        bEndSeen = CTlsTestServer::ReadAll(pSsl, strIgnored);
    });
    CPosixSocket socket(kShortTimeout);
    ASSERT_TRUE(ConnectWithTls(socket, "localhost", server.Port(), m_certs.CaFile()))
        << socket.GetTlsError();
    char buffer[64];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.GetLastError(), kSockETIMEDOUT);
    // A time-out must leave the TLS session fit for a proper goodbye: Close still has to send
    // close_notify, which the handler records.
    socket.Close();
    server.Join();
    EXPECT_TRUE(bEndSeen) << "Close sent no close_notify";
}

TEST_F(TlsChannel, ServerThatCannotBeVerifiedIsRefusedWithTheReason) {
    struct Case {
        EServer eServer;
        ETrust eTrust;
        const char* pszHost;
        const char* pszError;
    };
    // Each case pairs a certificate with a trust file and a host so that one thing is wrong. The
    // good certificate, for example, fails in the last two cases because the CA that signed it is
    // not known to the client.
    const Case cases[] = {
        {EServer::kOtherHost, ETrust::kCa, "localhost",
         "TLS Error - certificate is for another host than localhost"},
        {EServer::kOtherHost, ETrust::kCa, "127.0.0.1",
         "TLS Error - certificate is for another host than 127.0.0.1"},
        {EServer::kExpired, ETrust::kCa, "localhost",
         "TLS Error - certificate of localhost has expired"},
        {EServer::kSelfSigned, ETrust::kCa, "localhost",
         "TLS Error - self-signed certificate for localhost"},
        {EServer::kGood, ETrust::kNone, "localhost",
         "TLS Error - certificate not trusted for localhost"},
        {EServer::kGood, ETrust::kMissingFile, "localhost",
         "TLS Error - cannot read the trusted certificate file /nonexistent/pelwick/ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszError);
        CTlsTestServer server = MakeServer(c.eServer);
        server.Serve(GreetAndEcho);
        CPosixSocket socket(kPatientTimeout);
        EXPECT_FALSE(ConnectWithTls(socket, c.pszHost, server.Port(), TrustFile(c.eTrust)));
        // Shows that StartTls failed, and not Create or Connect, which would leave another code.
        EXPECT_EQ(socket.GetLastError(), kSockTLS_FAILED);
        EXPECT_EQ(socket.GetTlsError(), c.pszError);
        // Closed: nothing goes on in plain.
        EXPECT_EQ(socket.Send("USER anne\r\n", 11), -1);
        // The same code that a socket gives after Close: the failed StartTls has closed it.
        EXPECT_EQ(socket.GetLastError(), kSockENOTSOCK);
        server.Join();
        // The client refuses the certificate before it sends its own final handshake message, so
        // the server cannot have finished.
        EXPECT_FALSE(server.HandshakeDone());
    }
}

TEST_F(TlsChannel, ServerOfferingOnlyTls11IsRefused) {
    CTlsTestServer server = MakeServer(EServer::kGood, TLS1_1_VERSION);
    // OpenSSL builds or their security settings may rule out TLS 1.1. Without this check the
    // connection would fail for the server's reason, not through the client's refusal.
    if (!server.CanServe()) GTEST_SKIP() << "this OpenSSL cannot serve TLS 1.1 at all";
    server.Serve(GreetAndEcho);
    CPosixSocket socket(kPatientTimeout);
    EXPECT_FALSE(ConnectWithTls(socket, "localhost", server.Port(), m_certs.CaFile()));
    EXPECT_EQ(socket.GetLastError(), kSockTLS_FAILED);
    EXPECT_EQ(socket.GetTlsError(), "TLS Error - protocol too old (TLS 1.2 or later needed)");
    server.Join();
    EXPECT_FALSE(server.HandshakeDone());
}

// Uses the plain loopback server, as the peer must not answer in TLS. The three ways of failing
// have to stay distinguishable by code and text: no answer, a wrong answer and a lost connection.
TEST_F(TlsChannel, ServerThatDoesNotHandshakeIsEndedWithTheReason) {
    struct Case {
        const char* pszWhat;
        CLoopbackServer::Handler handler;
        int nError;
        const char* pszError;
    };
    const auto sayNothing = [](int nConnection) {
        std::string strIgnored;
        CLoopbackServer::ReadAll(nConnection, strIgnored);
    };
    const Case cases[] = {
        {"silent", sayNothing, kSockETIMEDOUT,
         "TLS Error - server did not complete the handshake"},
        {"plain POP3",
         [&](int nConnection) {
             CLoopbackServer::SendText(nConnection, "+OK ready\r\n");
             // Stays connected after the greeting, so the failure comes from the plain text and
             // not from a closed connection.
             sayNothing(nConnection);
         },
         kSockTLS_FAILED, "TLS Error - localhost did not answer in TLS"},
        {"closes at once", [](int) {}, kSockECONNRESET,
         "TLS Error - the connection to localhost was lost during the handshake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CLoopbackServer server;
        server.Serve(c.handler);
        // The silent case has to wait out the whole time-out, so it is kept short.
        CPosixSocket socket(kShortTimeout);
        ASSERT_TRUE(socket.Create());
        // Create and Connect are asserted apart from StartTls, so a failure below can only come
        // from the handshake.
        ASSERT_TRUE(socket.Connect("localhost", server.Port()));
        EXPECT_FALSE(socket.StartTls({"localhost", m_certs.CaFile()}));
        EXPECT_EQ(socket.GetLastError(), c.nError);
        EXPECT_EQ(socket.GetTlsError(), c.pszError);
        char buffer[64];
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    }
}

// Walks StartTls through the states it must refuse: no socket, a socket without a connection, and
// a connection already in TLS. Each has its own error code.
TEST_F(TlsChannel, StartTlsNeedsOnePlainConnection) {
    CPosixSocket notCreated(kPatientTimeout);
    EXPECT_FALSE(notCreated.StartTls({"localhost", m_certs.CaFile()}));
    EXPECT_EQ(notCreated.GetLastError(), kSockENOTSOCK);

    CPosixSocket notConnected(kPatientTimeout);
    ASSERT_TRUE(notConnected.Create());
    EXPECT_FALSE(notConnected.StartTls({"localhost", m_certs.CaFile()}));
    EXPECT_EQ(notConnected.GetLastError(), kSockENOTCONN);

    CTlsTestServer server = MakeServer(EServer::kGood);
    server.Serve(GreetAndEcho);
    CPosixSocket twice(kPatientTimeout);
    ASSERT_TRUE(ConnectWithTls(twice, "localhost", server.Port(), m_certs.CaFile()));
    EXPECT_FALSE(twice.StartTls({"localhost", m_certs.CaFile()}));
    EXPECT_EQ(twice.GetLastError(), kSockEISCONN);
    // The refused second start also ends the TLS connection that was working, so nothing more can
    // be sent on it.
    EXPECT_EQ(twice.Send("USER anne\r\n", 11), -1);
}

TEST_F(TlsChannel, HostNameThatCannotBeCheckedIsRefusedBeforeTheHandshake) {
    // The explicit length of 15 (9 + 1 + 5) keeps the zero byte and what follows it. Read as a C
    // string, the name would stop at "localhost" and match the certificate, so it must be refused
    // as a whole.
    for (const std::string& strHost : {std::string(), std::string("localhost\0.evil", 15)}) {
        CTlsTestServer server = MakeServer(EServer::kGood);
        server.Serve(GreetAndEcho);
        CPosixSocket socket(kPatientTimeout);
        ASSERT_TRUE(socket.Create());
        // Connects by a good name, so the bad one reaches StartTls alone. ConnectWithTls would use
        // it for both.
        ASSERT_TRUE(socket.Connect("localhost", server.Port()));
        EXPECT_FALSE(socket.StartTls({strHost, m_certs.CaFile()}));
        EXPECT_EQ(socket.GetLastError(), kSockTLS_FAILED);
        EXPECT_EQ(socket.GetTlsError(),
                  "TLS Error - no valid server name to check the certificate against");
        server.Join();
        EXPECT_FALSE(server.HandshakeDone());
    }
}

}  // namespace
}  // namespace pelwick
