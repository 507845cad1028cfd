#include "tray/ConfigureSession.h"

#include <limits>

namespace pelwick {

namespace {

// A stored port beyond 16 bits names no port; it must not wrap into another.
std::uint16_t PortOrZero(std::uint32_t nPort) {
    return nPort > std::numeric_limits<std::uint16_t>::max() ? 0
                                                             : static_cast<std::uint16_t>(nPort);
}

}  // namespace

void ConfigureSession(CPopSession& session, const MailboxSettings& settings, IAgentLink* pAgent) {
    session.Configure(settings.m_strUsername, settings.m_strPassword, settings.m_strHost,
                      PortOrZero(settings.m_nPopPort), kAgentLockWait, settings.m_strReturnEmail,
                      settings.m_strReturnName, settings.m_strSmtpHost, settings.m_nSmtpPort,
                      settings.m_strThisHost, pAgent, settings.m_strFilterTo,
                      settings.m_strFilterFrom, settings.m_strFilterSubject,
                      settings.m_bFilterReverse);
}

}  // namespace pelwick
