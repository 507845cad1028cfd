/*
 * Adds every request to one shared list, so that a test can check the order across deletions,
 * sends and closings.
 */
#include "qt/CRecordingMessageActions.h"

namespace pelwick::test {

int CRecordingMessageActions::DeleteMessageOfDocument(std::uint64_t nDocumentId) {
    m_calls.push_back("Delete " + std::to_string(nDocumentId));
    return 1;
}

int CRecordingMessageActions::SendMailMessage(CMailMessage message) {
    m_calls.push_back("Send");
    m_sent.push_back(std::move(message));
    // Runs after the noting, so the hook already finds this send in Calls() and Sent().
    if (m_fnDuringSend) m_fnDuringSend();
    return m_nSendResult;
}

void CRecordingMessageActions::OnDocumentClosed(std::uint64_t nDocumentId) {
    m_calls.push_back("Closed " + std::to_string(nDocumentId));
}

}  // namespace pelwick::test
