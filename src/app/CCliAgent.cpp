/*
 * Keeps an error flag and its text under one mutex, so that a check worker can report while the
 * command's thread reads them.
 */
#include "app/CCliAgent.h"

namespace pelwick {

void CCliAgent::SetErrorText(const std::string& strText) {
    std::lock_guard guard(m_guard);
    m_bError = true;
    m_strErrorText = strText;
}

void CCliAgent::ClearError() {
    std::lock_guard guard(m_guard);
    // The text stays behind, so ErrorText alone doesn't show that there is an error; ask InError.
    m_bError = false;
}

bool CCliAgent::InError() const {
    std::lock_guard guard(m_guard);
    return m_bError;
}

std::string CCliAgent::ErrorText() const {
    std::lock_guard guard(m_guard);
    return m_strErrorText;
}

}  // namespace pelwick
