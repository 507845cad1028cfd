#pragma once

#include <cstdint>
#include <string>

namespace pelwick {

// The controls of the settings dialog that can refuse their text.
enum class MailboxSettingsField { PollMinutes, PopPort, SmtpPort };

// What the settings dialog's controls show, as the user may have changed
// it: numbers as the text typed, so that the form decides what is a number.
struct CMailboxSettingsControls {
    std::string m_strMailboxName;
    std::string m_strUsername;
    // Never the stored password: empty until the user types one.
    std::string m_strPassword;
    bool m_bPasswordEdited = false;
    std::string m_strHost;
    std::string m_strReturnName;
    std::string m_strReturnEmail;
    std::string m_strThisHost;
    bool m_bAutoCheck = false;
    bool m_bRepeatChime = false;
    std::string m_strPollMinutes;
    bool m_bBeep = false;
    std::string m_strPopPort;
    std::string m_strSmtpHost;
    std::string m_strSmtpPort;
    std::int32_t m_nPopSecurity = 0;
    std::int32_t m_nSmtpSecurity = 0;
    bool m_bSmtpAuth = false;
    std::string m_strSmtpUsername;
    std::string m_strSmtpPassword;  // as m_strPassword
    bool m_bSmtpPasswordEdited = false;
    std::string m_strTrustedCertFile;
};

}  // namespace pelwick
