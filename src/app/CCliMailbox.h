#pragma once

#include <string>

#include "app/CCliAgent.h"
#include "app/CCliServices.h"
#include "config/MailboxSettings.h"
#include "mail/CPopSession.h"

namespace pelwick {

// One mailbox of the profile with its session, checked once from the
// command line the way its agent would check it.
class CCliMailbox {
public:
    CCliMailbox(const CCliServices& services, const std::string& strSection);

    // Starts one check on its own worker; Wait ends when it is over.
    void StartCheck();
    void Wait();
    // Whether the last exchange left the mailbox in error.
    bool InError() const { return m_agent.InError(); }
    // What the mailbox's tooltip would show now, safe for a terminal.
    std::string TooltipLine();

    CPopSession& Session() { return m_session; }
    CCliAgent& Agent() { return m_agent; }
    const MailboxSettings& Settings() const { return m_settings; }

private:
    MailboxSettings m_settings;
    CCliAgent m_agent;
    CPopSession m_session;
};

}  // namespace pelwick
