/*
 * Checks error texts as they are reported and records them under one mutex, as reports can come
 * from another thread.
 */
#include "CCheckingAgent.h"

#include "FuzzCheck.h"

namespace pelwick::fuzz {

void CCheckingAgent::SetErrorText(const std::string& strText) {
    FuzzCheck(IsDisplaySafe(strText), "an error text is safe to show");
    std::lock_guard guard(m_guard);
    m_strErrorText = strText;
    // Clearing the current text leaves this set alone, which lets WasReported find it later.
    m_reported.insert(strText);
}

void CCheckingAgent::ClearError() {
    std::lock_guard guard(m_guard);
    m_strErrorText.clear();
}

bool CCheckingAgent::WasReported(const std::string& strText) const {
    std::lock_guard guard(m_guard);
    return m_reported.contains(strText);
}

std::string CCheckingAgent::ErrorText() const {
    std::lock_guard guard(m_guard);
    return m_strErrorText;
}

}  // namespace pelwick::fuzz
