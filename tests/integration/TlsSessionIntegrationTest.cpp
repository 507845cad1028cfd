// A mailbox set up for TLS, through the whole session on real sockets:
// checks, retrieval and deletion against Dovecot over POP3S and STLS,
// sending through Postfix with STARTTLS and sign-in, and the refusals that
// keep a password off a connection that is not safe.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "integration/CNoStlsPopServer.h"
#include "integration/CPlainPopClient.h"
#include "integration/CSessionRig.h"
#include "integration/LoopbackPort.h"
#include "integration/MessageText.h"
#include "integration/TestServers.h"
#include "mail/CSmtpSender.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;

// Lock waits are this times CPopSession::kLockWaitUnitMs.
constexpr std::int32_t kLockWait = 1;
// Delivery by Postfix to a Maildir takes well under a second on loopback;
// the poll gives up long after that.
constexpr int kDeliveryPolls = 200;
constexpr auto kDeliveryPollInterval = 50ms;

// Where and how a mailbox reaches its servers.
struct CMailbox {
    std::string strHost;
    int nPopPort = 0;
    PopSecurity popSecurity = PopSecurity::None;
    int nSmtpPort = 0;
    SmtpSecurity smtpSecurity = SmtpSecurity::None;
    bool bSmtpAuth = false;
    std::string strTrustedCertFile;
};

// The mailbox of the user on the rig's session, as the program configures
// one: the SMTP account is the POP3 one. Checking is off, as in pelwick-cli.
void Configure(CSessionRig& rig, const CMailbox& mailbox, const std::string& strUser,
               const std::string& strPassword) {
    CConnectionSecurity security;
    security.m_popSecurity = mailbox.popSecurity;
    security.m_smtpSecurity = mailbox.smtpSecurity;
    security.m_bSmtpAuth = mailbox.bSmtpAuth;
    security.m_strSmtpUsername = strUser;
    security.m_strSmtpPassword = strPassword;
    security.m_strTrustedCertFile = mailbox.strTrustedCertFile;
    rig.Session().Configure(strUser, strPassword, mailbox.strHost,
                            static_cast<std::uint16_t>(mailbox.nPopPort), kLockWait,
                            strUser + "@example.test", "", mailbox.strHost,
                            static_cast<std::uint32_t>(mailbox.nSmtpPort), "client.example.test",
                            &rig.Agent(), "", "", "", 0, security);
    rig.Session().m_bCheckingEnabled = 0;
}

// The error text for a failure message, unless it holds the password: a
// failing test must not print that either.
std::string ShownError(const CRecordingAgent& agent, const std::string& strPassword) {
    const std::string strError = agent.ErrorText();
    return strError.find(strPassword) == std::string::npos ? strError : "(error text holds the password)";
}

bool ErrorReported(const CRecordingAgent& agent) {
    for (const std::string& strCall : agent.Calls()) {
        if (strCall.rfind("SetErrorText(", 0) == 0) return true;
    }
    return false;
}

CMailMessage MessageTo(const std::string& strUser, const std::string& strSubject) {
    CMailMessage message;
    message.m_header.m_strTo = strUser + "@example.test";
    message.m_header.m_strFrom = "<" + strUser + "@example.test>";
    message.m_header.m_strSubject = strSubject;
    message.m_strText = "Sent over TLS.\r\n";
    return message;
}

class TlsSessionIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { PELWICK_REQUIRE_POP3(); }

    std::string CaFile() const { return m_servers.CaCertFile(); }

    // The subjects of the user's messages, read without the engine; empty
    // when the login failed.
    std::vector<std::string> ServerSubjects(const std::string& strUser) {
        CPlainPopClient client;
        if (!client.Login(m_servers.Pop3Port(), strUser, m_servers.Password(strUser)).empty()) return {};
        std::vector<std::string> vecSubjects;
        const std::size_t nCount = client.Column("UIDL").size();
        for (std::size_t i = 1; i <= nCount; ++i) {
            for (const std::string& strLine : client.Lines("TOP " + std::to_string(i) + " 0")) {
                if (strLine.rfind("Subject: ", 0) == 0) vecSubjects.push_back(strLine.substr(9));
            }
        }
        client.Quit();
        return vecSubjects;
    }

    // Bounded: true once the subject is in the user's mailbox.
    bool AwaitDelivery(const std::string& strUser, const std::string& strSubject) {
        for (int i = 0; i < kDeliveryPolls; ++i) {
            for (const std::string& strHave : ServerSubjects(strUser)) {
                if (strHave == strSubject) return true;
            }
            std::this_thread::sleep_for(kDeliveryPollInterval);
        }
        return false;
    }

    std::string Shown() { return ShownError(m_rig.Agent(), m_strPassword); }

    void ConfigureRig(const CMailbox& mailbox, const std::string& strUser, const std::string& strPassword) {
        m_strPassword = strPassword;
        Configure(m_rig, mailbox, strUser, strPassword);
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
    CSessionRig m_rig;
    std::string m_strPassword;
};

// ---- POP3 -----------------------------------------------------------------

struct CPopCase {
    const char* pszName;
    const char* pszHost;
    PopSecurity security;
    bool bImplicitTls;  // on the POP3S port
};

void PrintTo(const CPopCase& popCase, std::ostream* pStream) { *pStream << popCase.pszName; }

class TlsPopIntegrationTest : public TlsSessionIntegrationTest,
                              public ::testing::WithParamInterface<CPopCase> {
protected:
    CMailbox Mailbox(const std::string& strTrustedCertFile) const {
        const CPopCase& popCase = GetParam();
        CMailbox mailbox;
        mailbox.strHost = popCase.pszHost;
        mailbox.nPopPort = popCase.bImplicitTls ? m_servers.Pop3sPort() : m_servers.Pop3Port();
        mailbox.popSecurity = popCase.security;
        mailbox.strTrustedCertFile = strTrustedCertFile;
        return mailbox;
    }
};

TEST_P(TlsPopIntegrationTest, ChecksRetrievesAndDeletes) {
    ASSERT_EQ("", m_servers.ClearMaildir("alice"));
    for (const char* pszSubject : {"keep", "delete-me"}) {
        ASSERT_EQ("", m_servers.DropMessage("alice", MessageText("Dana <dana@example.test>", pszSubject,
                                                                 "Body of " + std::string(pszSubject) + "\n")));
    }
    ConfigureRig(Mailbox(CaFile()), "alice", m_servers.Password("alice"));

    ASSERT_EQ(0, m_rig.CheckWithScan()) << Shown();
    EXPECT_EQ(2, m_rig.Session().GetMessageCount());

    CMailMessage message;
    ASSERT_EQ(1, m_rig.Session().RetrieveMessage(1, &message)) << Shown();
    EXPECT_NE(std::string::npos, message.m_strText.find("\r\n\r\nBody of delete-me\r\n"));

    ASSERT_EQ(1, m_rig.Session().DeleteMessage(1)) << Shown();
    m_rig.Session().WaitForChecks();  // the check the deletion started
    EXPECT_EQ(std::vector<std::string>{"keep"}, ServerSubjects("alice"));
    ASSERT_EQ(0, m_rig.CheckWithScan());
    EXPECT_EQ(1, m_rig.Session().GetMessageCount());
    EXPECT_FALSE(ErrorReported(m_rig.Agent())) << Shown();
}

// The servers' certificate is self-signed: trusting nothing besides the
// system's store must refuse it before the login.
TEST_P(TlsPopIntegrationTest, UntrustedCertificateEndsTheCheckBeforeTheLogin) {
    ConfigureRig(Mailbox(""), "alice", m_servers.Password("alice"));

    EXPECT_EQ(4, m_rig.Session().CheckThreadProc());
    const std::string strError = m_rig.Agent().ErrorText();
    EXPECT_EQ(0u, strError.rfind("TLS Error - ", 0)) << Shown();
    EXPECT_NE(std::string::npos, strError.find(GetParam().pszHost)) << Shown();
    // Once refused, nothing more is tried: no plain login follows.
    EXPECT_EQ(1, m_rig.Agent().Count("SetErrorText(" + strError + ")"));
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, TlsPopIntegrationTest,
    ::testing::Values(CPopCase{"Pop3sByName", "localhost", PopSecurity::Tls, true},
                      CPopCase{"Pop3sByAddress", "127.0.0.1", PopSecurity::Tls, true},
                      CPopCase{"StlsByName", "localhost", PopSecurity::Stls, false},
                      CPopCase{"StlsByAddress", "127.0.0.1", PopSecurity::Stls, false}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(TlsPopFailureTest, ServerWithoutStlsGetsNoLogin) {
    CNoStlsPopServer server;
    ASSERT_NE(0, server.Port());
    CSessionRig rig(CSessionRig::kShortTimeout);
    CMailbox mailbox;
    mailbox.strHost = CTestServers::kHost;
    mailbox.nPopPort = server.Port();
    mailbox.popSecurity = PopSecurity::Stls;
    Configure(rig, mailbox, "alice", "secret1");

    EXPECT_EQ(4, rig.Session().CheckThreadProc());
    EXPECT_TRUE(rig.Agent().ErrorText() ==
                "TLS Error - 127.0.0.1 does not offer STLS; choose another connection security")
        << ShownError(rig.Agent(), "secret1");
    const std::string strReceived = server.Received();
    EXPECT_EQ(std::string::npos, strReceived.find("secret1"));
    EXPECT_TRUE(strReceived == "CAPA\r\nQUIT\r\n") << "the client said more than CAPA and QUIT";
}

// ---- SMTP -----------------------------------------------------------------

class TlsSmtpIntegrationTest : public TlsSessionIntegrationTest {
protected:
    void SetUp() override {
        TlsSessionIntegrationTest::SetUp();
        if (IsSkipped()) return;
        PELWICK_REQUIRE_SMTP();
    }

    CMailbox Submission() const {
        CMailbox mailbox;
        mailbox.strHost = "localhost";
        mailbox.nPopPort = m_servers.Pop3Port();
        mailbox.nSmtpPort = m_servers.SubmissionPort();
        mailbox.smtpSecurity = SmtpSecurity::StartTls;
        mailbox.bSmtpAuth = true;
        mailbox.strTrustedCertFile = CaFile();
        return mailbox;
    }
};

TEST_F(TlsSmtpIntegrationTest, SendsThroughSubmissionWithStartTlsAndSignIn) {
    ASSERT_EQ("", m_servers.ClearMaildir("bob"));
    ConfigureRig(Submission(), "bob", m_servers.Password("bob"));
    const std::string strSubject = "over submission " + std::to_string(::getpid());

    ASSERT_EQ(1, m_rig.Session().SendMail(MessageTo("bob", strSubject))) << Shown();
    EXPECT_FALSE(ErrorReported(m_rig.Agent())) << Shown();
    EXPECT_TRUE(AwaitDelivery("bob", strSubject));
}

// Postfix relays for the loopback network without sign-in; STARTTLS alone.
TEST_F(TlsSmtpIntegrationTest, SendsWithStartTlsWithoutSignIn) {
    ASSERT_EQ("", m_servers.ClearMaildir("bob"));
    CMailbox mailbox = Submission();
    mailbox.nSmtpPort = m_servers.SmtpPort();
    mailbox.bSmtpAuth = false;
    ConfigureRig(mailbox, "bob", m_servers.Password("bob"));
    const std::string strSubject = "over smtp " + std::to_string(::getpid());

    ASSERT_EQ(1, m_rig.Session().SendMail(MessageTo("bob", strSubject))) << Shown();
    EXPECT_TRUE(AwaitDelivery("bob", strSubject));
}

TEST_F(TlsSmtpIntegrationTest, WrongPasswordShowsTheServersRefusal) {
    const std::string strWrong = "not-" + m_servers.Password("bob");
    ConfigureRig(Submission(), "bob", strWrong);

    EXPECT_EQ(0, m_rig.Session().SendMail(MessageTo("bob", "never sent")));
    const std::string strError = m_rig.Agent().ErrorText();
    // Checked first so that a failure below cannot print the password.
    ASSERT_EQ(std::string::npos, strError.find(strWrong));
    EXPECT_EQ(0u, strError.rfind("535 ", 0)) << Shown();
    EXPECT_LE(strError.size(), CSmtpSender::kErrorTextLength);
}

// An untrusted certificate after STARTTLS ends the send before the sign-in.
TEST_F(TlsSmtpIntegrationTest, UntrustedCertificateEndsTheSendBeforeTheSignIn) {
    CMailbox mailbox = Submission();
    mailbox.strTrustedCertFile.clear();
    ConfigureRig(mailbox, "bob", m_servers.Password("bob"));

    EXPECT_EQ(0, m_rig.Session().SendMail(MessageTo("bob", "never sent")));
    const std::string strError = m_rig.Agent().ErrorText();
    EXPECT_EQ(0u, strError.rfind("TLS Error - ", 0)) << Shown();
    EXPECT_NE(std::string::npos, strError.find("localhost")) << Shown();
}

// Sign-in on a plain connection is refused before any connection is made:
// the port below listens, and no one knocks.
TEST(TlsSmtpFailureTest, SignInOnAPlainConnectionNeverConnects) {
    int nListenFd = -1;
    const int nPort = BindLoopbackPort(nListenFd);
    ASSERT_NE(0, nPort);
    ASSERT_EQ(0, ::listen(nListenFd, 1));
    CSessionRig rig(CSessionRig::kShortTimeout);
    CMailbox mailbox;
    mailbox.strHost = CTestServers::kHost;
    mailbox.nSmtpPort = nPort;
    mailbox.bSmtpAuth = true;
    Configure(rig, mailbox, "bob", "secret2");

    EXPECT_EQ(0, rig.Session().SendMail(MessageTo("bob", "never sent")));
    EXPECT_TRUE(rig.Agent().ErrorText() ==
                "Message not sent - sign-in needs a secure connection; choose STARTTLS or TLS")
        << ShownError(rig.Agent(), "secret2");
    // A connect on loopback is complete, and waiting here, once it returns.
    pollfd pending{nListenFd, POLLIN, 0};
    EXPECT_EQ(0, ::poll(&pending, 1, 0));
    ::close(nListenFd);
}

}  // namespace
}  // namespace pelwick::test
