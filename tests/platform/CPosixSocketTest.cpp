#include "platform/posix/CPosixSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CDescriptorShortage.h"
#include "CLoopbackServer.h"
#include "SocketTestText.h"
#include "mail/SocketErrorName.h"
#include "platform/posix/CPosixSocketFactory.h"

namespace pelwick {
namespace {

using namespace std::chrono_literals;

// For cases that are about a time-out.
constexpr std::chrono::milliseconds kShortTimeout = 300ms;
// For every other case: long enough never to matter on a slow machine.
constexpr std::chrono::milliseconds kPatientTimeout = 10s;

// A server that keeps the connection open and says nothing until the
// client closes.
void StaySilent(int nConnection) {
    std::string strIgnored;
    CLoopbackServer::ReadAll(nConnection, strIgnored);
}

TEST(PosixSocket, ExchangesLinesWithANumericOrNamedHost) {
    for (const char* pszHost : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(pszHost);
        CLoopbackServer server;
        server.Serve([](int nConnection) {
            CLoopbackServer::SendText(nConnection, "+OK ready\r\n");
            const std::string strCommand = CLoopbackServer::ReadLine(nConnection);
            CLoopbackServer::SendText(nConnection, "+OK got " + strCommand);
        });
        CPosixSocket socket(kPatientTimeout);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(pszHost, server.Port()));
        int nLast = 0;
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast), "+OK ready\r\n");
        EXPECT_TRUE(SendText(socket, "USER anne\r\n"));
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast), "+OK got USER anne\r\n");
        EXPECT_EQ(socket.GetLastError(), kSockNoError);
    }
}

TEST(PosixSocket, SendsEveryByteOfABufferLargerThanTheSocketTakesAtOnce) {
    // Larger than loopback socket buffers, so the send has to wait for room.
    constexpr std::size_t kSize = 16 * 1024 * 1024;
    std::string strData(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) strData[i] = static_cast<char>('a' + i % 26);
    std::string strArrived;
    bool bEndSeen = false;
    CLoopbackServer server;
    server.Serve([&](int nConnection) {
        // Read late, so the client's buffer fills first.
        std::this_thread::sleep_for(100ms);
        bEndSeen = CLoopbackServer::ReadAll(nConnection, strArrived);
    });
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(socket.Send(strData.data(), static_cast<int>(kSize)), static_cast<int>(kSize));
    socket.ShutdownSend();
    int nLast = -1;
    ReceiveUntil(socket, "", nLast);
    EXPECT_EQ(nLast, 0);  // the server closed after reading all
    server.Join();
    EXPECT_TRUE(strArrived == strData) << "arrived " << strArrived.size() << " bytes";
    EXPECT_TRUE(bEndSeen) << "the server never saw the send side shut down";
}

TEST(PosixSocket, ConnectToAPortNobodyListensOnIsRefused) {
    CLoopbackServer notListening(-1);
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("127.0.0.1", notListening.Port()));
    EXPECT_EQ(socket.GetLastError(), kSockECONNREFUSED);
    EXPECT_EQ(SocketErrorName(socket.GetLastError()), "WSAECONNREFUSED");
}

TEST(PosixSocket, PortsOutsideTheTcpRangeAreRejected) {
    for (const unsigned nPort : {0u, 65536u, 4000000000u}) {
        SCOPED_TRACE(nPort);
        CPosixSocket socket(kPatientTimeout);
        ASSERT_TRUE(socket.Create());
        EXPECT_FALSE(socket.Connect("127.0.0.1", nPort));
        EXPECT_EQ(socket.GetLastError(), kSockEADDRNOTAVAIL);
    }
}

TEST(PosixSocket, ReceiveFromASilentServerTimesOut) {
    CLoopbackServer server;
    server.Serve(StaySilent);
    CPosixSocketFactory factory(kShortTimeout);
    std::unique_ptr<ISocket> pSocket = factory.MakeSocket();
    ASSERT_TRUE(pSocket->Create());
    ASSERT_TRUE(pSocket->Connect("127.0.0.1", server.Port()));
    char buffer[512];
    EXPECT_EQ(pSocket->Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(pSocket->GetLastError(), kSockETIMEDOUT);
    EXPECT_EQ(SocketErrorName(pSocket->GetLastError()), "WSAETIMEDOUT");
    pSocket->Close();
}

// Another thread aborts while the socket waits on a silent server (most
// likely during the wait, else just before it): the wait ends as aborted,
// not timed out, and so does every call after it.
TEST(PosixSocket, AbortEndsTheWaitInProgressAndEveryCallAfterIt) {
    enum class Wait { Receive, TlsHandshake };
    for (const Wait wait : {Wait::Receive, Wait::TlsHandshake}) {
        SCOPED_TRACE(wait == Wait::Receive ? "receive" : "TLS handshake");
        CLoopbackServer server;
        server.Serve(StaySilent);
        CPosixSocket socket(kPatientTimeout);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));

        std::thread aborter([&socket] {
            std::this_thread::sleep_for(100ms);
            socket.Abort();
        });
        char buffer[512];
        const bool bFailed = wait == Wait::Receive ? socket.Receive(buffer, sizeof buffer) == -1
                                                   : !socket.StartTls(CTlsOptions{"localhost", ""});
        aborter.join();
        EXPECT_TRUE(bFailed);
        EXPECT_EQ(socket.GetLastError(), kSockECONNABORTED);

        EXPECT_LE(socket.Send("QUIT\r\n", 6), 0);
        EXPECT_EQ(socket.GetLastError(), kSockECONNABORTED);
        socket.Close();
        ASSERT_TRUE(socket.Create());
        EXPECT_FALSE(socket.Connect("127.0.0.1", server.Port()));
        EXPECT_EQ(socket.GetLastError(), kSockECONNABORTED);
    }
}

// A name server that does not answer holds the connect in its lookup; an
// abort ends that wait too, before the time-out.
TEST(PosixSocket, AbortEndsANameLookupThatDoesNotAnswer) {
    // Shared with the lookup thread, which outlives the connect by design.
    auto pStarted = std::make_shared<std::promise<void>>();
    auto pRelease = std::make_shared<std::promise<void>>();
    auto pReturned = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = pRelease->get_future().share();
    CHostResolver resolver(kPatientTimeout,
                           [pStarted, released, pReturned](const char*, const char*,
                                                           const addrinfo*, addrinfo**) {
                               pStarted->set_value();
                               released.wait();
                               pReturned->set_value();
                               return EAI_AGAIN;
                           });
    CPosixSocket socket(kPatientTimeout, std::move(resolver));
    ASSERT_TRUE(socket.Create());
    std::thread aborter([&socket, started = pStarted->get_future()] {
        started.wait();
        socket.Abort();
    });
    EXPECT_FALSE(socket.Connect("mail.example.org", 110));
    aborter.join();
    EXPECT_EQ(socket.GetLastError(), kSockECONNABORTED) << "not a time-out";

    pRelease->set_value();
    // Bounded: the lookup must be done before the test's objects go.
    EXPECT_EQ(pReturned->get_future().wait_for(10s), std::future_status::ready);
}

void IgnoreSignal(int) {}

TEST(PosixSocket, SignalsDuringAReceiveDoNotEndItEarly) {
    // No SA_RESTART: every signal breaks the wait with EINTR.
    // Left in place afterwards: a signal still on its way must not meet the
    // default action, which would end the test program.
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);
    CLoopbackServer server;
    server.Serve(StaySilent);
    CPosixSocket socket(kShortTimeout);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));

    std::atomic<bool> bReceiving{true};
    const pthread_t receiver = ::pthread_self();
    std::thread signaller([&] {
        // Bounded, so a receive that never ends cannot keep the test here.
        for (int i = 0; i < 1000 && bReceiving; ++i) {
            ::pthread_kill(receiver, SIGUSR1);
            std::this_thread::sleep_for(10ms);
        }
    });
    char buffer[512];
    const int nReceived = socket.Receive(buffer, sizeof buffer);
    bReceiving = false;
    signaller.join();

    EXPECT_EQ(nReceived, -1);
    EXPECT_EQ(socket.GetLastError(), kSockETIMEDOUT);
    socket.Close();
}

TEST(PosixSocket, ReceiveGivesTheLastBytesThenZeroOnceThePeerHasClosed) {
    CLoopbackServer server;
    server.Serve([](int nConnection) { CLoopbackServer::SendText(nConnection, "+OK bye\r\n"); });
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    int nLast = -1;
    EXPECT_EQ(ReceiveUntil(socket, "", nLast), "+OK bye\r\n");
    EXPECT_EQ(nLast, 0);
    char buffer[50];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
}

TEST(PosixSocket, SendToAPeerThatHasGoneFailsWithoutSigpipe) {
    CLoopbackServer server;
    server.Serve([](int) {});  // accepts and closes at once
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    char buffer[50];
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    // The first send may still be taken; the peer's reset fails a later one.
    // SIGPIPE, if raised, would end the whole test program here.
    int nSent = 1;
    for (int i = 0; i < 100 && nSent > 0; ++i) {
        nSent = socket.Send("NOOP\r\n", 6);
        if (nSent > 0) std::this_thread::sleep_for(10ms);
    }
    EXPECT_LE(nSent, 0);
    EXPECT_EQ(socket.GetLastError(), kSockECONNRESET);
}

// Opens connections to the listener without accepting them until one no
// longer completes: then its queue is full and new connects go unanswered.
bool FillAcceptQueue(unsigned nPort, std::vector<int>& clients) {
    constexpr int kMaxFillers = 16;
    constexpr int kCompleteWaitMs = 200;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    for (int i = 0; i < kMaxFillers; ++i) {
        const int nClient = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (nClient < 0) return false;
        clients.push_back(nClient);
        ::connect(nClient, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd entry{nClient, POLLOUT, 0};
        if (::poll(&entry, 1, kCompleteWaitMs) == 0) return true;
    }
    return false;
}

TEST(PosixSocket, ConnectTimesOutWhenTheServerDoesNotAnswer) {
    CLoopbackServer server(0);
    std::vector<int> fillers;
    const bool bFull = FillAcceptQueue(server.Port(), fillers);
    bool bConnected = true;
    int nError = kSockNoError;
    if (bFull) {
        CPosixSocket socket(kShortTimeout);
        ASSERT_TRUE(socket.Create());
        bConnected = socket.Connect("127.0.0.1", server.Port());
        nError = socket.GetLastError();
    }
    for (const int nClient : fillers) ::close(nClient);
    if (!bFull) GTEST_SKIP() << "this system answers every loopback connect";
    EXPECT_FALSE(bConnected);
    EXPECT_EQ(nError, kSockETIMEDOUT);
}

TEST(PosixSocket, CallsWithoutAConnectionFailWithTheirCode) {
    CPosixSocket socket(kPatientTimeout);
    char buffer[16];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.GetLastError(), kSockENOTSOCK);
    EXPECT_FALSE(socket.Connect("127.0.0.1", 110));
    EXPECT_EQ(socket.GetLastError(), kSockENOTSOCK);

    ASSERT_TRUE(socket.Create());
    EXPECT_EQ(socket.Send("QUIT\r\n", 6), -1);
    EXPECT_EQ(socket.GetLastError(), kSockENOTCONN);

    socket.Close();
    EXPECT_EQ(socket.Send("QUIT\r\n", 6), -1);
    EXPECT_EQ(socket.GetLastError(), kSockENOTSOCK);
}

TEST(PosixSocket, ConnectedSocketRejectsASecondConnectAndBadArguments) {
    CLoopbackServer server;
    server.Serve(StaySilent);
    CPosixSocket socket(kPatientTimeout);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    EXPECT_FALSE(socket.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(socket.GetLastError(), kSockEISCONN);
    EXPECT_EQ(socket.Send(nullptr, 6), -1);
    EXPECT_EQ(socket.GetLastError(), kSockEINVAL);
    char buffer[16];
    EXPECT_EQ(socket.Receive(buffer, 0), -1);
    EXPECT_EQ(socket.GetLastError(), kSockEINVAL);
    socket.Close();
}

TEST(PosixSocket, CanBeCreatedAndConnectedAgainAfterClose) {
    CPosixSocket socket(kPatientTimeout);
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        CLoopbackServer server;
        server.Serve([](int nConnection) { CLoopbackServer::SendText(nConnection, "220 hi\r\n"); });
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
        int nLast = 0;
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast), "220 hi\r\n");
        socket.Close();
    }
}

TEST(PosixSocket, CreateReportsAShortageOfDescriptors) {
    CPosixSocket socket(kPatientTimeout);
    bool bCreated = true;
    {
        CDescriptorShortage shortage;
        ASSERT_TRUE(shortage.Active());
        bCreated = socket.Create();
    }
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(socket.GetLastError(), kSockEMFILE);
    EXPECT_EQ(SocketErrorName(socket.GetLastError()), "WSAEMFILE");
}

TEST(PosixSocket, UnknownHostFailsWithHostNotFound) {
    // No name server is asked: the lookup answers as one would for a name
    // that does not exist.
    const auto noSuchName = [](const char*, const char*, const addrinfo*, addrinfo**) {
        return EAI_NONAME;
    };
    CPosixSocket socket(kPatientTimeout, CHostResolver(kPatientTimeout, noSuchName));
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", 110));
    EXPECT_EQ(socket.GetLastError(), kSockHOST_NOT_FOUND);
}

}  // namespace
}  // namespace pelwick
