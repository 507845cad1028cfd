#include "tray/ConfigureSession.h"

#include <limits>

#include "config/CMailboxDefaults.h"

namespace pelwick {

namespace {

// A stored port beyond 16 bits names no port; it must not wrap into another.
std::uint16_t PortOrZero(std::uint32_t nPort) {
    return nPort > std::numeric_limits<std::uint16_t>::max() ? 0
                                                             : static_cast<std::uint16_t>(nPort);
}

// Port 0 with a chosen security means the port that security is served on;
// without one it stays as it always was.
std::uint16_t PopPort(const MailboxSettings& settings) {
    const std::uint16_t nPort = PortOrZero(settings.m_nPopPort);
    if (nPort != 0 || settings.m_nPopSecurity == CMailboxDefaults::kPlain) return nPort;
    return PortOrZero(CMailboxDefaults::PopPort(settings.m_nPopSecurity));
}

std::uint32_t SmtpPort(const MailboxSettings& settings) {
    if (settings.m_nSmtpPort != 0 || settings.m_nSmtpSecurity == CMailboxDefaults::kPlain) {
        return settings.m_nSmtpPort;
    }
    return CMailboxDefaults::SmtpPort(settings.m_nSmtpSecurity);
}

PopSecurity ToPopSecurity(std::int32_t nValue) {
    return nValue == 1 ? PopSecurity::Stls : nValue == 2 ? PopSecurity::Tls : PopSecurity::None;
}

SmtpSecurity ToSmtpSecurity(std::int32_t nValue) {
    return nValue == 1   ? SmtpSecurity::StartTls
           : nValue == 2 ? SmtpSecurity::Tls
                         : SmtpSecurity::None;
}

// The SMTP sign-in uses the POP3 account where no other is given.
CConnectionSecurity SecurityOf(const MailboxSettings& settings) {
    CConnectionSecurity security;
    security.m_popSecurity = ToPopSecurity(settings.m_nPopSecurity);
    security.m_smtpSecurity = ToSmtpSecurity(settings.m_nSmtpSecurity);
    security.m_bSmtpAuth = settings.m_bSmtpAuth != 0;
    security.m_strSmtpUsername =
        settings.m_strSmtpUsername.empty() ? settings.m_strUsername : settings.m_strSmtpUsername;
    security.m_strSmtpPassword =
        settings.m_strSmtpPassword.empty() ? settings.m_strPassword : settings.m_strSmtpPassword;
    security.m_strTrustedCertFile = settings.m_strTrustedCertFile;
    return security;
}

}  // namespace

void ConfigureSession(CPopSession& session, const MailboxSettings& settings, IAgentLink* pAgent) {
    session.Configure(settings.m_strUsername, settings.m_strPassword, settings.m_strHost,
                      PopPort(settings), kAgentLockWait, settings.m_strReturnEmail,
                      settings.m_strReturnName, settings.m_strSmtpHost, SmtpPort(settings),
                      settings.m_strThisHost, pAgent, settings.m_strFilterTo,
                      settings.m_strFilterFrom, settings.m_strFilterSubject,
                      settings.m_bFilterReverse, SecurityOf(settings));
}

}  // namespace pelwick
