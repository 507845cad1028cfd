#pragma once

#include "config/MailboxSettings.h"
#include "mail/CPopSession.h"

namespace pelwick {

// Lock wait factor every agent gives its session.
inline constexpr std::int32_t kAgentLockWait = 5000;

// Hands a mailbox's server, account, sending and filter values to its
// session, in the order Configure takes them.
void ConfigureSession(CPopSession& session, const MailboxSettings& settings, IAgentLink* pAgent);

}  // namespace pelwick
