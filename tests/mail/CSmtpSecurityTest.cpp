/*
 * Plays SMTP conversations over STARTTLS, over TLS from the first byte and in plain, and checks
 * what the sender gives away and when. The fixture's helpers append to the one script in m_server
 * in the order they are called: UpToSignIn, which includes UpToStartTls, then the sign-in lines,
 * then Transfer. Only then does a test call Send, after which the checks read what the client sent
 * and what the agent was told. Two parameterised suites take a script and an error text per case,
 * one for failures before the sign-in and one for refused sign-ins.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SmtpSenderFixture.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kUser = "me@here.test";
constexpr const char* kPassword = "pw-Secret1";
// Base64 of "\0me@here.test\0pw-Secret1", of the user, of the password.
constexpr const char* kPlainToken = "AG1lQGhlcmUudGVzdABwdy1TZWNyZXQx";
constexpr const char* kUserToken = "bWVAaGVyZS50ZXN0";
constexpr const char* kPasswordToken = "cHcfV9EsspE5UJ==";
constexpr const char* kTrustedFile = "/certs/smtp-ca.pem";

// me@here.test writes to Bob through smtp.test, signing in as itself.
// Failure output never shows the script or what was sent: both hold the
// password.
class SmtpSecurityTest : public SmtpSenderFixture {
protected:
    // Runs before the test body, so a test can still change the port, the security or the sign-in
    // flag, as long as it does so before Send.
    SmtpSecurityTest() {
        m_settings.m_strSmtpHost = "smtp.test";
        m_settings.m_nSmtpPort = 587;
        m_settings.m_security.m_smtpSecurity = SmtpSecurity::StartTls;
        m_settings.m_security.m_bSmtpAuth = true;
        m_settings.m_security.m_strSmtpUsername = kUser;
        m_settings.m_security.m_strSmtpPassword = kPassword;
        m_settings.m_security.m_strTrustedCertFile = kTrustedFile;
    }

    // Greeting, EHLO with STARTTLS offered, and the server's yes.
    CScriptedServer& UpToStartTls() {
        // Returns the server, so that a caller can chain the next steps onto the same script.
        return m_server.Accept("smtp.test", 587)
            .Send("220 smtp.test ESMTP\r\n")
            .Expect("EHLO client.test\r\n")
            .Send("250-smtp.test\r\n250-PIPELINING\r\n250 STARTTLS\r\n")
            .Expect("STARTTLS\r\n")
            .Send("220 2.0.0 Ready to start TLS\r\n");
    }

    // ...the upgrade and EHLO again, offering the sign-ins in the list.
    CScriptedServer& UpToSignIn(const std::string& strAuth = "PLAIN LOGIN") {
        // The AUTH line sits in the middle of the reply, so the client has to read past it to the
        // "250 " line before it may choose a sign-in.
        return UpToStartTls()
            .StartTls()
            .Expect("EHLO client.test\r\n")
            .Send("250-smtp.test\r\n250-AUTH " + strAuth + "\r\n250 8BITMIME\r\n");
    }

    // From MAIL FROM to the queued message and QUIT.
    CScriptedServer& Transfer() {
        // Call it after the sign-in lines have been scripted, since it appends to the end. The
        // body already ends in CR LF and the final dot is expected as a piece of its own with a CR
        // LF in front.
        return m_server.Expect("MAIL FROM:<me@here.test>\r\n").Send("250 2.1.0 Ok\r\n")
            .Expect("RCPT TO:<bob@there.test>\r\n").Send("250 2.1.5 Ok\r\n")
            .Expect("DATA\r\n").Send("354 go ahead\r\n")
            .Expect("To: Bob <bob@there.test>\r\n")
            .Expect("Subject: Lunch\r\n")
            .Expect("From: <me@here.test>\r\n")
            .Expect("Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n")
            .Expect("Message-ID: <m1.test@client.test>\r\n")
            .Expect("\r\n")
            .Expect("Noon?\r\n")
            .Expect("\r\n.\r\n").Send("250 2.0.0 Ok: queued\r\n")
            .Expect("QUIT\r\n");
    }

    // Two separate checks: a wrong line shows up in Failures, while a client that stops too early
    // leaves steps over and is caught by Done.
    void ExpectScriptPlayed() {
        EXPECT_TRUE(m_server.Failures().empty())
            << m_server.Failures().size() << " client lines differ from the script";
        EXPECT_TRUE(m_server.Done()) << "the script was not played to its end";
    }

    // The list is exact, so a second error, a missing icon update or the reverse order fails too.
    void ExpectOnlyError(const std::string& strText) {
        EXPECT_THAT(m_agent.Calls(), ElementsAre("SetErrorText(" + strText + ")", "UpdateTrayIcon"));
    }

    // Nothing of the credentials, in clear or encoded, before the TLS start
    // or, when there was none, anywhere.
    void ExpectNoCredentialInPlain() {
        const std::string strSent = m_server.Sent();
        // Without a TLS start find returns npos, and substr(0, npos) is the whole text; that is
        // how one expression covers both cases.
        const std::string strPlain = strSent.substr(0, strSent.find("<TLS>"));
        // AUTH is in the list because even naming a sign-in before TLS is too early. The server's
        // own offer of AUTH does no harm here, as Sent holds the client's side only.
        const char* const secrets[] = {"AUTH", kPlainToken, kUserToken, kPasswordToken, kPassword};
        for (std::size_t i = 0; i < std::size(secrets); ++i) {
            // Reports the position in the list instead of the text, which would put the password
            // into the test log.
            EXPECT_EQ(strPlain.find(secrets[i]), std::string::npos) << "secret number " << i;
        }
    }

    // The encoded forms are left out on purpose: a sign-in over TLS has to send them. The error
    // text is checked too, because it is shown to the user.
    void ExpectPasswordNeverInClear() {
        EXPECT_EQ(m_server.Sent().find(kPassword), std::string::npos);
        EXPECT_EQ(m_agent.ErrorText().find(kPassword), std::string::npos);
    }

};

TEST_F(SmtpSecurityTest, StartTlsUpgradesAsksAgainAndSignsInWithPlain) {
    // The server offers PLAIN and LOGIN here; the script accepts only PLAIN, which needs a single
    // command.
    UpToSignIn().Expect("AUTH PLAIN " + std::string(kPlainToken) + "\r\n")
        .Send("235 2.7.0 Authentication successful\r\n");
    Transfer();

    EXPECT_EQ(Send(), 1);
    ExpectScriptPlayed();
    EXPECT_THAT(m_agent.Calls(), IsEmpty());
    // One entry, made of the host and the certificate file joined by a bar, shows that a single
    // upgrade took place and that both settings reached it.
    EXPECT_THAT(m_server.TlsHosts(), ElementsAre(std::string("smtp.test|") + kTrustedFile));
    ExpectNoCredentialInPlain();
    ExpectPasswordNeverInClear();
}

// A client that kept the first keyword list would send AUTH PLAIN and differ from the script.
// LOGIN also takes three steps: the command, then the user and the password, each only after a
// 334.
TEST_F(SmtpSecurityTest, KeywordsFromBeforeTheUpgradeAreForgotten) {
    // PLAIN offered in plain only; after the upgrade only LOGIN counts.
    m_server.Accept("smtp.test", 587)
        .Send("220 smtp.test ESMTP\r\n")
        .Expect("EHLO client.test\r\n")
        .Send("250-smtp.test\r\n250-AUTH PLAIN\r\n250 STARTTLS\r\n")
        .Expect("STARTTLS\r\n")
        .Send("220 go ahead\r\n")
        .StartTls()
        .Expect("EHLO client.test\r\n")
        .Send("250-smtp.test\r\n250 AUTH LOGIN\r\n")
        .Expect("AUTH LOGIN\r\n").Send("334 VXNlcm5hbWU6\r\n")
        .Expect(std::string(kUserToken) + "\r\n").Send("334 UGFzc3dvcmQ6\r\n")
        .Expect(std::string(kPasswordToken) + "\r\n").Send("235 2.7.0 Authentication successful\r\n");
    Transfer();

    EXPECT_EQ(Send(), 1);
    ExpectScriptPlayed();
    ExpectNoCredentialInPlain();
}

// Here the handshake comes before any reply is read, so waiting for the greeting first would hang
// against a real server. The second EHLO falls away, as there is nothing from a plain phase to
// forget. The keywords come in lower case with LOGIN first, and PLAIN must still be recognised and
// preferred.
TEST_F(SmtpSecurityTest, TlsFromTheFirstByteStartsBeforeTheGreeting) {
    m_settings.m_nSmtpPort = 465;
    m_settings.m_security.m_smtpSecurity = SmtpSecurity::Tls;
    m_server.Accept("smtp.test", 465)
        .StartTls()
        .Send("220 smtp.test ESMTP\r\n")
        .Expect("EHLO client.test\r\n")
        .Send("250-smtp.test\r\n250-auth login plain\r\n250 SIZE 10240000\r\n")
        .Expect("AUTH PLAIN " + std::string(kPlainToken) + "\r\n")
        .Send("235 2.7.0 Authentication successful\r\n");
    Transfer();

    EXPECT_EQ(Send(), 1);
    ExpectScriptPlayed();
    // The upgrade is recorded among the commands, so being at the front proves that nothing was
    // sent ahead of it.
    EXPECT_EQ(m_server.SentCommands().front(), "<TLS>");
    EXPECT_THAT(m_server.TlsHosts(), ElementsAre(std::string("smtp.test|") + kTrustedFile));
}

TEST_F(SmtpSecurityTest, ReplyInjectedBehindTheYesToStartTlsEndsWithNothingMoreSent) {
    // The second reply would be read as if it came over TLS.
    m_server.Accept("smtp.test", 587)
        .Send("220 smtp.test ESMTP\r\n")
        .Expect("EHLO client.test\r\n")
        .Send("250-smtp.test\r\n250 STARTTLS\r\n")
        .Expect("STARTTLS\r\n")
        .Send("220 Ready to start TLS\r\n250-smtp.test\r\n250 AUTH PLAIN\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectOnlyError("TLS Error - smtp.test sent data before the TLS start; the connection was ended");
    // Not even QUIT follows: the connection is dropped as soon as text is found waiting behind the
    // 220.
    EXPECT_EQ(m_server.SentCommands().back(), "STARTTLS\r\n");
    EXPECT_THAT(m_server.TlsHosts(), IsEmpty());
    ExpectNoCredentialInPlain();
}

// The ways a secure mailbox fails before it could sign in; none of them
// ever goes on in plain.
struct CNoTlsCase {
    const char* pszName;
    SmtpSecurity security;
    // A plain function pointer, which the lambdas in the table can become because they capture
    // nothing. The script starts after Accept, which the test adds itself.
    void (*script)(CScriptedServer&);
    const char* pszError;
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const CNoTlsCase& noTls, std::ostream* pStream) { *pStream << noTls.pszName; }

class SmtpNoTlsTest : public SmtpSecurityTest, public ::testing::WithParamInterface<CNoTlsCase> {};

TEST_P(SmtpNoTlsTest, FailsWithItsTextAndNoCredentialSent) {
    const CNoTlsCase& noTls = GetParam();
    m_settings.m_security.m_smtpSecurity = noTls.security;
    // The port stays 587 for the TLS cases as well; only the security setting is replaced, so the
    // cases cannot depend on a port number.
    m_server.Accept("smtp.test", 587);
    noTls.script(m_server);

    EXPECT_EQ(Send(), 0);
    ExpectScriptPlayed();
    ExpectOnlyError(noTls.pszError);
    ExpectNoCredentialInPlain();
    // This does not match the EHLO that was sent, since the letters run E, H, L, O. It fails only
    // if the client fell back to the older greeting.
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("HELO")));
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("MAIL FROM")));
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, SmtpNoTlsTest,
    ::testing::Values(
        CNoTlsCase{"StartTlsNotOffered", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // The sign-in on offer must not tempt the client to use it without TLS; it
                       // says QUIT instead.
                       s.Send("220 smtp.test ESMTP\r\n").Expect("EHLO client.test\r\n")
                           .Send("250-smtp.test\r\n250 AUTH PLAIN\r\n").Expect("QUIT\r\n");
                   },
                   "TLS Error - smtp.test does not offer STARTTLS; choose another connection security"},
        CNoTlsCase{"EhloRefusedBeforeStartTls", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // A refused EHLO leaves no keywords at all, so it ends as if STARTTLS were
                       // missing from the list, with the same text.
                       s.Send("220 smtp.test\r\n").Expect("EHLO client.test\r\n")
                           .Send("502 5.5.2 Error: command not recognized\r\n").Expect("QUIT\r\n");
                   },
                   "TLS Error - smtp.test does not offer STARTTLS; choose another connection security"},
        CNoTlsCase{"StartTlsRefused", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // The user sees advice about the setting, not the server's 454 line.
                       s.Send("220 smtp.test ESMTP\r\n").Expect("EHLO client.test\r\n")
                           .Send("250-smtp.test\r\n250 STARTTLS\r\n").Expect("STARTTLS\r\n")
                           .Send("454 4.7.0 TLS not available due to local problem\r\n")
                           .Expect("QUIT\r\n");
                   },
                   "TLS Error - smtp.test refused STARTTLS; choose another connection security"},
        // Any yes but 220 is no go-ahead for the handshake.
        CNoTlsCase{"StartTlsAnsweredWith250", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // 250 would pass as a positive reply elsewhere, so a check for the 2xx
                       // range is not enough at this step.
                       s.Send("220 smtp.test ESMTP\r\n").Expect("EHLO client.test\r\n")
                           .Send("250-smtp.test\r\n250 STARTTLS\r\n").Expect("STARTTLS\r\n").Send("250 Ok\r\n")
                           .Expect("QUIT\r\n");
                   },
                   "TLS Error - smtp.test refused STARTTLS; choose another connection security"},
        CNoTlsCase{"CertificateRefusedAfterStartTls", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // No QUIT is expected after a failed handshake, unlike the refusals above,
                       // where the plain connection still works. The text of the TLS failure is
                       // shown unchanged.
                       s.Send("220 smtp.test ESMTP\r\n").Expect("EHLO client.test\r\n")
                           .Send("250-smtp.test\r\n250 STARTTLS\r\n").Expect("STARTTLS\r\n").Send("220 go\r\n")
                           .FailTls("TLS Error - certificate not trusted for smtp.test");
                   },
                   "TLS Error - certificate not trusted for smtp.test"},
        CNoTlsCase{"CertificateRefusedOnTls", SmtpSecurity::Tls,
                   [](CScriptedServer& s) {
                       // Fails before the greeting, so the client has sent no command by then.
                       s.FailTls("TLS Error - certificate has expired for smtp.test");
                   },
                   "TLS Error - certificate has expired for smtp.test"},
        // After TLS there is no reason left to fall back to HELO.
        CNoTlsCase{"EhloRefusedOverTls", SmtpSecurity::Tls,
                   [](CScriptedServer& s) {
                       // Over TLS the server's own line is shown, since the STARTTLS advice would
                       // not fit.
                       s.StartTls().Send("220 smtp.test\r\n").Expect("EHLO client.test\r\n")
                           .Send("500 5.5.1 Command unrecognized\r\n").Expect("QUIT\r\n");
                   },
                   "500 5.5.1 Command unrecognized"},
        CNoTlsCase{"SilentAfterStartTls", SmtpSecurity::StartTls,
                   [](CScriptedServer& s) {
                       // The command went out but its answer did not come. That counts as silence,
                       // not as a refusal, and QUIT is still tried.
                       s.Send("220 smtp.test ESMTP\r\n").Expect("EHLO client.test\r\n")
                           .Send("250-smtp.test\r\n250 STARTTLS\r\n").Expect("STARTTLS\r\n")
                           .FailReceive(kSockETIMEDOUT).Expect("QUIT\r\n");
                   },
                   "No response from mail server - message not sent"}),
    [](const auto& info) { return std::string(info.param.pszName); });

// Refused sign-ins: the server's line is shown, cut to 64 and made safe,
// and nothing of the message follows.
struct CSignInCase {
    const char* pszName;
    const char* pszAuth;  // mechanisms after the upgrade
    void (*script)(CScriptedServer&);
    const char* pszError;
};

void PrintTo(const CSignInCase& signIn, std::ostream* pStream) { *pStream << signIn.pszName; }

class SmtpSignInRefusedTest : public SmtpSecurityTest,
                              public ::testing::WithParamInterface<CSignInCase> {};

TEST_P(SmtpSignInRefusedTest, ShowsWhyAndSendsNoMessage) {
    const CSignInCase& signIn = GetParam();
    // Builds the script in conversation order: everything up to the offer, the case's own steps,
    // then the QUIT that ends each case.
    UpToSignIn(signIn.pszAuth);
    signIn.script(m_server);
    m_server.Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectScriptPlayed();
    ExpectOnlyError(signIn.pszError);
    ExpectPasswordNeverInClear();
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("MAIL FROM")));
}

// NoMechanismKnown adds no steps of its own, so the client has to go from the second EHLO reply
// straight to QUIT without trying AUTH.
INSTANTIATE_TEST_SUITE_P(
    EachStep, SmtpSignInRefusedTest,
    ::testing::Values(
        CSignInCase{"PlainWrongPassword", "PLAIN LOGIN",
                    [](CScriptedServer& s) {
                        // The two literals form one reply line. Its first 64 characters end inside
                        // "right": "535 5.7.8 " is 10, "Error: authentication failed: " makes 40,
                        // and "the password is not righ" fills the last 24.
                        s.Expect("AUTH PLAIN " + std::string(kPlainToken) + "\r\n")
                            .Send("535 5.7.8 Error: authentication failed: the password is not right "
                                  "for this user\r\n");
                    },
                    "535 5.7.8 Error: authentication failed: the password is not righ"},
        CSignInCase{"LoginWrongPassword", "LOGIN",
                    [](CScriptedServer& s) {
                        // The escape character becomes one question mark and the printable rest
                        // stays. The refusal comes after the password step, so both tokens are
                        // sent first.
                        s.Expect("AUTH LOGIN\r\n").Send("334 VXNlcm5hbWU6\r\n")
                            .Expect(std::string(kUserToken) + "\r\n").Send("334 UGFzc3dvcmQ6\r\n")
                            .Expect(std::string(kPasswordToken) + "\r\n")
                            .Send("535 5.7.8 \x1b[31mno\r\n");
                    },
                    "535 5.7.8 ?[31mno"},
        CSignInCase{"LoginRefusedAtOnce", "LOGIN",
                    [](CScriptedServer& s) {
                        // Without a 334 the user name must not follow, so the next thing the
                        // script takes is QUIT.
                        s.Expect("AUTH LOGIN\r\n").Send("504 5.5.4 mechanism not available\r\n");
                    },
                    "504 5.5.4 mechanism not available"},
        // A yes that is not 235 is no sign-in.
        CSignInCase{"PlainAnsweredWith250", "PLAIN",
                    [](CScriptedServer& s) {
                        // The sign-in needs exactly 235; the server's line is shown although it
                        // reads like a success.
                        s.Expect("AUTH PLAIN " + std::string(kPlainToken) + "\r\n").Send("250 Ok\r\n");
                    },
                    "250 Ok"},
        CSignInCase{"NoMechanismKnown", "CRAM-MD5 XOAUTH2", [](CScriptedServer&) {},
                    "Message not sent - smtp.test offers no sign-in pelwick knows; check the SMTP "
                    "server and port"}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The constructor leaves sign-in switched on, and together with a plain connection that is a
// conflict in the settings. It can be found without the server, so not even a connection is made.
TEST_F(SmtpSecurityTest, SignInOnAPlainMailboxIsRefusedBeforeConnecting) {
    m_settings.m_security.m_smtpSecurity = SmtpSecurity::None;

    EXPECT_EQ(Send(), 0);
    ExpectOnlyError("Message not sent - sign-in needs a secure connection; choose STARTTLS or TLS");
    EXPECT_EQ(m_server.Connections(), 0);
    EXPECT_THAT(m_server.SentCommands(), IsEmpty());
}

// The caller fills in the POP3 account as the SMTP one even when sign-in
// is off: it must stay unused.
TEST_F(SmtpSecurityTest, CredentialsAreNotSentWhenSignInIsOff) {
    // User name and password stay set; only this flag may keep them back.
    m_settings.m_security.m_bSmtpAuth = false;
    // The server still offers PLAIN and LOGIN, so the client has the chance to sign in and must go
    // straight to MAIL FROM.
    UpToSignIn();
    Transfer();

    EXPECT_EQ(Send(), 1);
    ExpectScriptPlayed();
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("AUTH")));
}

TEST_F(SmtpSecurityTest, PlainMailboxSaysHeloAndNothingOfTls) {
    m_settings.m_nSmtpPort = 25;
    m_settings.m_security.m_smtpSecurity = SmtpSecurity::None;
    // Needed as well: with sign-in left on, a plain mailbox is refused before connecting and the
    // conversation below would not start.
    m_settings.m_security.m_bSmtpAuth = false;
    m_server.Accept("smtp.test", 25)
        .Send("220 smtp.test ESMTP\r\n")
        .Expect("HELO client.test\r\n")
        .Send("250 smtp.test\r\n");
    Transfer();

    EXPECT_EQ(Send(), 1);
    ExpectScriptPlayed();
    EXPECT_THAT(m_server.TlsHosts(), IsEmpty());
}

}  // namespace
}  // namespace pelwick::test
