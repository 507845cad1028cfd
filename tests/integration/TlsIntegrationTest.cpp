// The TLS layer of the real socket against the real servers: implicit TLS
// on POP3S, and the upgrade after STLS and STARTTLS, with the servers'
// certificate as the one trusted file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "integration/TestServers.h"
#include "platform/SocketTestText.h"
#include "platform/posix/CPosixSocket.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;

// Long enough never to matter on loopback.
constexpr std::chrono::milliseconds kTimeout = 10s;

// Each test drives its own CPosixSocket through the plain part of the protocol by hand, then hands
// over to StartTls with the host name to check and the file to trust.
class TlsIntegrationTest : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running. Only POP3 is probed here, so a test that
    // needs SMTP must ask for it itself.
    void SetUp() override { PELWICK_REQUIRE_POP3(); }

    // A variable that is set but empty counts as unset and falls back to the servers' own
    // certificate.
    std::string CaFile() const {
        const char* pszFile = std::getenv("PELWICK_TEST_CA_CERT");
        return pszFile && *pszFile ? pszFile : m_servers.CaCertFile();
    }

    // Connected, or the test is skipped: these ports may be off on their own.
    void ConnectOrSkip(CPosixSocket& socket, const std::string& strHost, int nPort) {
        if (!socket.Create() || !socket.Connect(strHost, static_cast<unsigned>(nPort))) {
            // This returns from the helper only, so every caller must test IsSkipped() before it
            // uses the socket.
            GTEST_SKIP() << "nothing answers on port " << nPort << " (" << CTestServers::kNotRunning
                         << ")";
        }
    }

    // The last line of an SMTP reply: "250 " rather than "250-".
    static std::string SmtpReply(ISocket& socket) {
        std::string strReply;
        int nLast = 0;
        for (int i = 0; i < kMaxReceives; ++i) {
            strReply += ReceiveUntil(socket, "\r\n", nLast);
            // Starting at size - 2 steps over the final LF and finds the one ending the line
            // before. For "250-a\r\n250 b\r\n" (14 characters) the search from 12 stops at 6, and
            // strLast is "250 b\r\n", whose fourth character is a space. A single line finds no LF
            // and is taken from 0.
            const std::size_t nStart = strReply.rfind('\n', strReply.size() - 2);
            const std::string strLast = strReply.substr(nStart == std::string::npos ? 0 : nStart + 1);
            if (nLast <= 0 || (strLast.size() > 3 && strLast[3] == ' ')) break;
        }
        return strReply;
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
};

TEST_F(TlsIntegrationTest, Pop3sGreetsOverTlsCheckedByNameOrAddress) {
    for (const char* pszHost : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(pszHost);
        CPosixSocket socket(kTimeout);
        ConnectOrSkip(socket, pszHost, m_servers.Pop3sPort());
        if (IsSkipped()) return;
        // On this port the handshake comes first: the greeting is already encrypted, so nothing
        // may be read before it.
        ASSERT_TRUE(socket.StartTls({pszHost, CaFile()})) << socket.GetTlsError();
        int nLast = 0;
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast).substr(0, 3), "+OK");
        EXPECT_TRUE(SendText(socket, "QUIT\r\n"));
        EXPECT_EQ(ReceiveUntil(socket, "\r\n", nLast).substr(0, 3), "+OK");
    }
}

TEST_F(TlsIntegrationTest, Pop3sWithoutItsCertificateTrustedIsRefused) {
    CPosixSocket socket(kTimeout);
    ConnectOrSkip(socket, "localhost", m_servers.Pop3sPort());
    if (IsSkipped()) return;
    // Host and port are those of the passing test above; only the trusted file is missing, so the
    // refusal comes from trust alone.
    EXPECT_FALSE(socket.StartTls({"localhost", ""}));
    EXPECT_EQ(socket.GetLastError(), kSockTLS_FAILED);
    EXPECT_EQ(socket.GetTlsError(), "TLS Error - self-signed certificate for localhost");
}

TEST_F(TlsIntegrationTest, Pop3UpgradesAfterStls) {
    CPosixSocket socket(kTimeout);
    ConnectOrSkip(socket, "localhost", m_servers.Pop3Port());
    if (IsSkipped()) return;
    int nLast = 0;
    ASSERT_EQ(ReceiveUntil(socket, "\r\n", nLast).substr(0, 3), "+OK");
    ASSERT_TRUE(SendText(socket, "STLS\r\n"));
    // The reply has to be read before the handshake, since the bytes after it belong to TLS.
    ASSERT_EQ(ReceiveUntil(socket, "\r\n", nLast).substr(0, 3), "+OK");
    ASSERT_TRUE(socket.StartTls({"localhost", CaFile()})) << socket.GetTlsError();
    EXPECT_TRUE(SendText(socket, "CAPA\r\n"));
    const std::string strCapa = ReceiveUntil(socket, "\r\n.\r\n", nLast);
    EXPECT_EQ(strCapa.substr(0, 3), "+OK");
    // Once in TLS, a server no longer offers to start it.
    EXPECT_EQ(strCapa.find("STLS"), std::string::npos) << strCapa;
}

TEST_F(TlsIntegrationTest, SubmissionUpgradesAfterStarttls) {
    PELWICK_REQUIRE_SMTP();
    CPosixSocket socket(kTimeout);
    ConnectOrSkip(socket, "localhost", m_servers.SubmissionPort());
    if (IsSkipped()) return;
    ASSERT_EQ(SmtpReply(socket).substr(0, 4), "220 ");
    ASSERT_TRUE(SendText(socket, "EHLO client.example.test\r\n"));
    // SmtpReply takes the whole multi-line reply; a line left over would be mistaken for the
    // answer to STARTTLS.
    ASSERT_NE(SmtpReply(socket).find("STARTTLS"), std::string::npos);
    ASSERT_TRUE(SendText(socket, "STARTTLS\r\n"));
    ASSERT_EQ(SmtpReply(socket).substr(0, 4), "220 ");
    ASSERT_TRUE(socket.StartTls({"localhost", CaFile()})) << socket.GetTlsError();
    // SMTP starts afresh after the upgrade, so the client must greet again to learn what is
    // offered under TLS.
    EXPECT_TRUE(SendText(socket, "EHLO client.example.test\r\n"));
    const std::string strEhlo = SmtpReply(socket);
    EXPECT_EQ(strEhlo.substr(0, 4), "250-");
    EXPECT_NE(strEhlo.find("AUTH"), std::string::npos) << strEhlo;
    EXPECT_TRUE(SendText(socket, "QUIT\r\n"));
    EXPECT_EQ(SmtpReply(socket).substr(0, 3), "221");
}

}  // namespace
}  // namespace pelwick::test
