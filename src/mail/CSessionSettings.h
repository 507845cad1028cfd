#pragma once

#include <cstdint>
#include <string>

#include "mail/CConnectionSecurity.h"

namespace pelwick {

class IAgentLink;

// The values Configure stores, held as one immutable snapshot so that an
// operation that has begun never sees half-replaced settings.
struct CSessionSettings {
    std::string m_strUsername;
    std::string m_strPassword;  // in clear, in memory only
    std::string m_strHost;
    std::uint16_t m_nPopPort = 0;
    std::int32_t m_nLockWait = 0;
    std::string m_strReturnEmail;
    std::string m_strReturnName;
    std::string m_strSmtpHost;
    std::uint32_t m_nSmtpPort = 0;
    std::string m_strThisHost;
    IAgentLink* m_pAgent = nullptr;
    std::string m_strFilterTo;
    std::string m_strFilterFrom;
    std::string m_strFilterSubject;
    std::int32_t m_bFilterReverse = 0;
    CConnectionSecurity m_security;
};

}  // namespace pelwick
