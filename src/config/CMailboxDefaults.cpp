/*
 * Maps security choices to ports and fills the settings a mailbox leaves open, changing the passed
 * record in place.
 */
#include "config/CMailboxDefaults.h"

namespace pelwick {

std::uint32_t CMailboxDefaults::PopPort(std::int32_t nPopSecurity) {
    // An upgraded connection starts in clear text on the ordinary port, so kUpgrade shares 110
    // with kPlain.
    return nPopSecurity == kTls ? kPop3TlsPort : kPop3Port;
}

std::uint32_t CMailboxDefaults::SmtpPort(std::int32_t nSmtpSecurity) {
    switch (nSmtpSecurity) {
        case kUpgrade: return kSubmissionPort;
        case kTls: return kSubmissionTlsPort;
        // Unknown stored values land here too, and so get the plain port.
        default: return kSmtpPort;
    }
}

void CMailboxDefaults::ApplyPortAndHost(MailboxSettings& settings) {
    if (settings.m_nSmtpPort == 0) settings.m_nSmtpPort = SmtpPort(settings.m_nSmtpSecurity);
    if (settings.m_nPopPort == 0) settings.m_nPopPort = PopPort(settings.m_nPopSecurity);
    if (settings.m_strSmtpHost.empty()) settings.m_strSmtpHost = settings.m_strHost;
}

void CMailboxDefaults::ApplyNewMailboxSecurity(MailboxSettings& settings) {
    settings.m_nPopSecurity = kTls;
    settings.m_nSmtpSecurity = kUpgrade;
    settings.m_bSmtpAuth = 1;
}

}  // namespace pelwick
