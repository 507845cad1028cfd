#pragma once

#include <cstdint>
#include <string>

namespace pelwick {

// How the POP3 connection is protected. Stored in the profile as 0, 1, 2.
enum class PopSecurity : std::int32_t {
    None = 0,  // plain, as profiles without the setting always were
    Stls = 1,  // plain connect, then STLS before the login
    Tls = 2,   // TLS from the first byte
};

// How the SMTP connection is protected. Stored as 0, 1, 2.
enum class SmtpSecurity : std::int32_t {
    None = 0,
    StartTls = 1,
    Tls = 2,
};

// Connection security and SMTP sign-in of a mailbox. The defaults are what
// a mailbox without these settings does: plain connections, no sign-in.
struct CConnectionSecurity {
    PopSecurity m_popSecurity = PopSecurity::None;
    SmtpSecurity m_smtpSecurity = SmtpSecurity::None;
    bool m_bSmtpAuth = false;
    std::string m_strSmtpUsername;
    std::string m_strSmtpPassword;  // in clear, in memory only
    // A certificate (or CA) file trusted besides the system's store.
    std::string m_strTrustedCertFile;
};

}  // namespace pelwick
