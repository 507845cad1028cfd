/*
 * Ties one mailbox's settings, agent and session together so that a command can start a check,
 * wait for it and read the outcome.
 */
#include "app/CCliMailbox.h"

#include "mail/ServerText.h"
#include "tray/ConfigureSession.h"
#include "tray/TooltipText.h"

namespace pelwick {

CCliMailbox::CCliMailbox(const CCliServices& services, const std::string& strSection)
    : m_settings(LoadMailboxSettings(services.store, services.protector, strSection)),
      m_session(services.sockets, services.hostLocks, services.pause) {
    // The session gets a pointer to m_agent, which is declared before it and therefore destroyed
    // after it.
    ConfigureSession(m_session, m_settings, &m_agent);
    // One check, no retries: a refused password is reported at once.
    m_session.m_bCheckingEnabled = 0;
}

void CCliMailbox::StartCheck() { m_session.StartCheck(); }

void CCliMailbox::Wait() { m_session.WaitForChecks(); }

// Reads the error flag, the error text and the count in separate calls, so call it after Wait to
// get values that belong together.
std::string CCliMailbox::TooltipLine() {
    return MakeDisplaySafe(MakeTooltipText(m_settings.m_strMailboxName, m_agent.InError(),
                                           m_agent.ErrorText(), m_session.GetMessageCount()));
}

}  // namespace pelwick
