/*
 * Checks how a connection is secured before the login: TLS from the first byte, an upgrade by
 * STLS, or plain. The tests drive MakeConnection and ConnectAndLogin directly, without a mailbox
 * check, and the scripted server records the TLS start among the commands, so its place relative
 * to USER and PASS can be tested. Where STLS is configured and cannot be completed, the login must
 * fail before either of them is sent.
 */
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class PopTlsTest : public PopSessionFixture {
protected:
    void ConfigureSecurity(PopSecurity security) {
        CConnectionSecurity connectionSecurity;
        connectionSecurity.m_popSecurity = security;
        m_session.Configure("alice", "secret1", "pop.test", 110, 5000, "", "", "", 25, "",
                            &m_agent, "", "", "", 0, connectionSecurity);
        m_session.m_bCheckingEnabled = 0;
    }

    int LoginOnce() {
        // Kept in a member so that the connection outlives this call; the next login replaces it
        // and destroys the old one.
        m_pConnection = m_session.MakeConnection();
        return m_session.ConnectAndLogin(*m_pConnection);
    }

    // Each entry in strList must bring its own CRLF, since the terminating dot is appended
    // directly after it.
    CScriptedServer& Capabilities(const std::string& strList) {
        return m_server.Expect("CAPA\r\n").Send("+OK Capability list follows\r\n" + strList + ".\r\n");
    }

    CScriptedServer& UserAndPass() {
        return m_server.Expect("USER alice\r\n").Send("+OK\r\n").Expect("PASS secret1\r\n")
            .Send("+OK logged in\r\n");
    }

    std::unique_ptr<CPopConnection> m_pConnection;
};

// The greeting is sent only after the TLS start, and no CAPA or STLS is expected in this mode.
TEST_F(PopTlsTest, TlsFromTheFirstByteStartsBeforeTheGreeting) {
    ConfigureSecurity(PopSecurity::Tls);
    m_server.Accept("pop.test", 110).StartTls().Send("+OK ready\r\n");
    UserAndPass();
    EXPECT_EQ(LoginOnce(), 1);
    ExpectWholeScriptPlayed();
    EXPECT_EQ(m_server.SentCommands().front(), "<TLS>");
}

// The list received before the upgrade is not reused: the session asks again over TLS, where this
// server no longer names STLS.
TEST_F(PopTlsTest, StlsAsksCapabilitiesUpgradesAndAsksAgainBeforeTheLogin) {
    ConfigureSecurity(PopSecurity::Stls);
    m_server.Accept("pop.test", 110).Send("+OK ready\r\n");
    Capabilities("TOP\r\nUIDL\r\nSTLS\r\nUSER\r\n");
    m_server.Expect("STLS\r\n").Send("+OK Begin TLS negotiation now.\r\n").StartTls();
    Capabilities("TOP\r\nUIDL\r\nUSER\r\n");
    UserAndPass();
    EXPECT_EQ(LoginOnce(), 1);
    ExpectWholeScriptPlayed();
    // Nothing of the login crossed before the upgrade.
    const std::string strSent = m_server.Sent();
    // A USER that was never sent would give npos and pass this comparison, so the test also needs
    // the script check above.
    EXPECT_LT(strSent.find("<TLS>"), strSent.find("USER alice"));
}

// An error reply to CAPA only says that the command is unknown, so STLS is still tried. A list
// that lacks STLS, in contrast, ends the login.
TEST_F(PopTlsTest, ServerWithoutCapaIsStillAskedForStls) {
    ConfigureSecurity(PopSecurity::Stls);
    m_server.Accept("pop.test", 110).Send("+OK ready\r\n").Expect("CAPA\r\n").Send("-ERR unknown\r\n")
        .Expect("STLS\r\n").Send("+OK go\r\n").StartTls().Expect("CAPA\r\n").Send("-ERR unknown\r\n");
    UserAndPass();
    EXPECT_EQ(LoginOnce(), 1);
    ExpectWholeScriptPlayed();
}

TEST_F(PopTlsTest, StlsNeverFallsBackToAPlainLogin) {
    struct Case {
        const char* pszName;
        void (*script)(CScriptedServer&);
        const char* pszError;
    };
    // When STLS is missing or refused the connection still works in plain and is ended with QUIT.
    // Once the server has agreed to STLS, neither early data nor a failed handshake is followed by
    // another plain command.
    const Case cases[] = {
        {"not offered",
         [](CScriptedServer& s) {
             s.Expect("CAPA\r\n").Send("+OK\r\nTOP\r\nUSER\r\n.\r\n").Expect("QUIT\r\n");
         },
         "TLS Error - pop.test does not offer STLS; choose another connection security"},
        {"refused",
         [](CScriptedServer& s) {
             s.Expect("CAPA\r\n").Send("+OK\r\nSTLS\r\n.\r\n").Expect("STLS\r\n")
                 .Send("-ERR not now\r\n").Expect("QUIT\r\n");
         },
         "TLS Error - pop.test refused STLS; choose another connection security"},
        {"reply injected behind the yes",
         [](CScriptedServer& s) {
             s.Expect("CAPA\r\n").Send("+OK\r\nSTLS\r\n.\r\n").Expect("STLS\r\n")
                 .Send("+OK go\r\n+OK logged in\r\n");
         },
         "TLS Error - pop.test sent data before the TLS start; the connection was ended"},
        {"reply injected behind a yes that fills a whole receive",
         [](CScriptedServer& s) {
             // The four characters of "+OK ", the filler of kReceiveSize - 6 and the CRLF add up
             // to exactly kReceiveSize. The first receive therefore ends with the agreeing line,
             // and the extra reply is still waiting unread, where a look at the received buffer
             // alone would miss it.
             s.Expect("CAPA\r\n").Send("+OK\r\nSTLS\r\n.\r\n").Expect("STLS\r\n")
                 .Send("+OK " + std::string(CPopConnection::kReceiveSize - 6, 'g') +
                       "\r\n+OK logged in\r\n");
         },
         "TLS Error - pop.test sent data before the TLS start; the connection was ended"},
        {"handshake fails",
         [](CScriptedServer& s) {
             s.Expect("CAPA\r\n").Send("+OK\r\nSTLS\r\n.\r\n").Expect("STLS\r\n").Send("+OK go\r\n");
         },
         "TLS Error - the script does not start TLS here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ConfigureSecurity(PopSecurity::Stls);
        m_server.Accept("pop.test", 110).Send("+OK ready\r\n");
        c.script(m_server);
        m_agent.Clear();
        EXPECT_EQ(LoginOnce(), 0);
        EXPECT_EQ(m_agent.ErrorText(), c.pszError);
        EXPECT_THAT(m_server.Sent(), Not(HasSubstr("PASS")));
        EXPECT_THAT(m_server.Sent(), Not(HasSubstr("USER")));
        EXPECT_TRUE(m_server.Done()) << m_server.Remaining();
    }
}

// The host recorded for the TLS start is the configured name, paired with the configured
// certificate file, and the text of the TLS failure reaches the agent unchanged.
TEST_F(PopTlsTest, RefusedCertificateEndsTheLoginWithItsTextAndChecksTheConfiguredHost) {
    CConnectionSecurity security;
    security.m_popSecurity = PopSecurity::Tls;
    security.m_strTrustedCertFile = "/etc/pelwick/ca.pem";
    m_session.Configure("alice", "secret1", "pop.test", 995, 5000, "", "", "", 25, "", &m_agent,
                        "", "", "", 0, security);
    m_server.Accept("pop.test", 995).FailTls("TLS Error - certificate not trusted for pop.test");
    EXPECT_EQ(LoginOnce(), 0);
    EXPECT_EQ(m_agent.ErrorText(), "TLS Error - certificate not trusted for pop.test");
    EXPECT_THAT(m_server.TlsHosts(), ::testing::ElementsAre("pop.test|/etc/pelwick/ca.pem"));
    EXPECT_EQ(m_server.Sent(), "");  // not even QUIT in plain
    ExpectWholeScriptPlayed();
}

TEST_F(PopTlsTest, PlainMailboxSendsNoCapaAndNoStls) {
    ConfigureSecurity(PopSecurity::None);
    Login();
    EXPECT_EQ(LoginOnce(), 1);
    ExpectWholeScriptPlayed();
}

}  // namespace
}  // namespace pelwick::test
