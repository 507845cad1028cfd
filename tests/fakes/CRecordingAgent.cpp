/*
 * Calls become text in one list under one mutex, which gives a single order across threads. The
 * error calls also change the current error text under the same lock as their entry, and the
 * getters return copies that later calls leave alone.
 */
#include "fakes/CRecordingAgent.h"

#include <algorithm>

namespace pelwick::test {

void CRecordingAgent::SetErrorText(const std::string& strText) {
    std::lock_guard guard(m_guard);
    m_strErrorText = strText;
    // Appended directly, because Record would lock the mutex already held here.
    m_calls.push_back("SetErrorText(" + strText + ")");
}

void CRecordingAgent::ClearError() {
    std::lock_guard guard(m_guard);
    m_strErrorText.clear();
    m_calls.push_back("ClearError");
}

void CRecordingAgent::Record(std::string strCall) {
    std::lock_guard guard(m_guard);
    m_calls.push_back(std::move(strCall));
}

std::vector<std::string> CRecordingAgent::Calls() const {
    std::lock_guard guard(m_guard);
    return m_calls;
}

std::string CRecordingAgent::ErrorText() const {
    std::lock_guard guard(m_guard);
    return m_strErrorText;
}

int CRecordingAgent::Count(const std::string& strCall) const {
    std::lock_guard guard(m_guard);
    // Matches whole entries: "SetErrorText" alone does not count "SetErrorText(x)".
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), strCall));
}

void CRecordingAgent::Clear() {
    std::lock_guard guard(m_guard);
    m_calls.clear();
    m_strErrorText.clear();
}

}  // namespace pelwick::test
