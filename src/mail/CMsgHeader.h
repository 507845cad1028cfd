#pragma once

#include <cstdint>
#include <string>

namespace pelwick {

// The header record of one waiting message, as seen at a scan. Values are
// kept as received (untrusted server text): they are made safe where shown.
class CMsgHeader {
public:
    CMsgHeader() = default;
    CMsgHeader(const CMsgHeader&) = default;
    CMsgHeader& operator=(const CMsgHeader&) = default;
    virtual ~CMsgHeader() = default;

    std::int32_t m_nIndex = 0;  // place on the server at the scan, from 0
    std::string m_strTo;
    std::string m_strFrom;
    std::string m_strCc;
    std::string m_strSubject;
    std::string m_strMimeVersion;
    std::string m_strDate;
    std::int32_t m_nSize = 0;  // second word of the positive reply to TOP n 0
    std::string m_strReturnName;
    std::string m_strReturnEmail;
    // The server's unique id (UIDL) at the scan, empty where the server has
    // none: what a deletion checks besides the size.
    std::string m_strUid;
};

}  // namespace pelwick
