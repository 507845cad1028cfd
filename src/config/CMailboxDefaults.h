#pragma once

#include <cstdint>

#include "config/MailboxSettings.h"

namespace pelwick {

// The values a mailbox takes where its settings leave them open: the port
// that fits the chosen connection security, the SMTP host from the POP3
// host, and the secure choices offered to a mailbox set up anew.
class CMailboxDefaults {
public:
    // Well-known ports (RFC 1939, 8314, 5321, 6409).
    static constexpr std::uint32_t kPop3Port = 110;
    static constexpr std::uint32_t kPop3TlsPort = 995;
    static constexpr std::uint32_t kSmtpPort = 25;
    static constexpr std::uint32_t kSubmissionPort = 587;
    static constexpr std::uint32_t kSubmissionTlsPort = 465;

    // Security choices as stored: 0 none, 1 STLS / STARTTLS, 2 TLS.
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kUpgrade = 1;
    static constexpr std::int32_t kTls = 2;

    static std::uint32_t PopPort(std::int32_t nPopSecurity);
    static std::uint32_t SmtpPort(std::int32_t nSmtpSecurity);

    // Port 0 becomes the port of the chosen security; an empty SMTP host
    // becomes the POP3 host.
    static void ApplyPortAndHost(MailboxSettings& settings);

    // TLS from the first byte for POP3 (RFC 8314 prefers it to an upgrade),
    // submission with STARTTLS and sign-in for SMTP, as providers ask today.
    static void ApplyNewMailboxSecurity(MailboxSettings& settings);
};

}  // namespace pelwick
