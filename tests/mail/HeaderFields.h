#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "mail/CMsgHeader.h"

namespace pelwick::test {

// Every field of a header record, so that two scans compare field by field
// and a mismatch prints the whole record.
using HeaderFieldsTuple =
    std::tuple<std::int32_t, std::string, std::string, std::string, std::string, std::string,
               std::string, std::int32_t, std::string, std::string, std::string>;

inline HeaderFieldsTuple HeaderFields(const CMsgHeader& header) {
    return {header.m_nIndex,         header.m_strTo,         header.m_strFrom,
            header.m_strCc,          header.m_strSubject,    header.m_strMimeVersion,
            header.m_strDate,        header.m_nSize,         header.m_strReturnName,
            header.m_strReturnEmail, header.m_strUid};
}

}  // namespace pelwick::test
