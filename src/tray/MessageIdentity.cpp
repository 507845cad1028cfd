/*
 * Compares scanned mail records, with the stricter listing test built on the looser identity test.
 */
#include "tray/MessageIdentity.h"

namespace pelwick {

bool IsSameMessage(const CMsgHeader& first, const CMsgHeader& second) {
    if (first.m_nSize != second.m_nSize || first.m_strUid != second.m_strUid) return false;
    // The ids are known to be equal here, so testing one for empty covers both.
    if (!first.m_strUid.empty()) return true;
    return first.m_strFrom == second.m_strFrom && first.m_strTo == second.m_strTo &&
           first.m_strSubject == second.m_strSubject && first.m_strDate == second.m_strDate;
}

bool IsSameListing(const CMsgHeader& first, const CMsgHeader& second) {
    return first.m_nIndex == second.m_nIndex && IsSameMessage(first, second);
}

}  // namespace pelwick
