/*
 * Checks how ConfigureSession turns stored mailbox settings into the settings a POP session hands
 * to its connections. Each test fills a MailboxSettings, runs it through Configured and reads
 * ports or sign-in data from the result. No script is given to the server, since only the settings
 * are examined.
 */
#include <gtest/gtest.h>

#include "fakes/CRecordingPause.h"
#include "fakes/CScriptedServer.h"
#include "tray/ConfigureSession.h"

namespace pelwick::test {
namespace {

// What the session is configured with, as a connection of it sees it.
CSessionSettings Configured(const MailboxSettings& settings) {
    // The session is built on the four objects before it, so they are declared first and destroyed
    // after it. The settings are returned by value and outlive them all.
    CScriptedServer server;
    CScriptedSocketFactory sockets(server);
    CHostLockMap hostLocks;
    CRecordingPause pause;
    CPopSession session(sockets, hostLocks, pause);
    ConfigureSession(session, settings, nullptr);
    return session.MakeConnection()->Settings();
}

TEST(ConfigureSession, PortZeroTakesThePortOfTheChosenSecurityOnly) {
    struct Case {
        std::uint32_t nPopPort, nSmtpPort;
        std::int32_t nPopSecurity, nSmtpSecurity;
        unsigned nExpectedPop, nExpectedSmtp;
    };
    // Security 1 and 2 select a default port only when the port is 0; security 0 leaves it 0.
    // 70000 is above 65535 and becomes 0, where keeping just the low 16 bits would give 4464.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},  // an old profile connects as it always did
        {0, 0, 1, 1, 110, 587},
        {0, 0, 2, 2, 995, 465},
        {1110, 2525, 2, 1, 1110, 2525},  // a port given stays
        {70000, 25, 0, 0, 0, 25},         // no port wraps into another
    };
    for (const auto& c : cases) {
        MailboxSettings settings;
        settings.m_nPopPort = c.nPopPort;
        settings.m_nSmtpPort = c.nSmtpPort;
        settings.m_nPopSecurity = c.nPopSecurity;
        settings.m_nSmtpSecurity = c.nSmtpSecurity;
        const CSessionSettings configured = Configured(settings);
        EXPECT_EQ(configured.m_nPopPort, c.nExpectedPop) << c.nPopPort << "/" << c.nPopSecurity;
        EXPECT_EQ(configured.m_nSmtpPort, c.nExpectedSmtp) << c.nSmtpPort << "/" << c.nSmtpSecurity;
    }
}

TEST(ConfigureSession, SmtpSignInUsesThePopAccountWhereNoOtherIsGiven) {
    MailboxSettings settings;
    settings.m_strUsername = "alice";
    settings.m_strPassword = "pop-secret";
    settings.m_bSmtpAuth = 1;
    CSessionSettings configured = Configured(settings);
    EXPECT_TRUE(configured.m_security.m_bSmtpAuth);
    EXPECT_EQ(configured.m_security.m_strSmtpUsername, "alice");
    EXPECT_EQ(configured.m_security.m_strSmtpPassword, "pop-secret");

    // The POP account is still set, so this second run shows that an SMTP account of its own takes
    // precedence over it.
    settings.m_strSmtpUsername = "alice@example.test";
    settings.m_strSmtpPassword = "smtp-secret";
    configured = Configured(settings);
    EXPECT_EQ(configured.m_security.m_strSmtpUsername, "alice@example.test");
    EXPECT_EQ(configured.m_security.m_strSmtpPassword, "smtp-secret");
}

}  // namespace
}  // namespace pelwick::test
