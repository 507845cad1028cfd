/*
 * Each open is checked for its thread, then refused or kept in order of opening. A refused open
 * leaves no entry.
 */
#include "fakes/CRecordingMessageWindows.h"

namespace pelwick::test {

bool CRecordingMessageWindows::OpenReadWindow(std::uint64_t nDocumentId,
                                              const CMailMessage& message,
                                              const std::string& strTitle,
                                              IMessageActions& actions) {
    m_ui.CheckOnUiThread("OpenReadWindow");
    if (m_bRefuseOpen) return false;
    // The message and title are copied, but the actions are kept by address, so they must still
    // exist when a test calls through the entry.
    m_readWindows.push_back({nDocumentId, message, strTitle, &actions});
    return true;
}

bool CRecordingMessageWindows::OpenComposeWindow(const CMailMessage& start,
                                                 IMessageActions& actions) {
    m_ui.CheckOnUiThread("OpenComposeWindow");
    if (m_bRefuseOpen) return false;
    m_composeWindows.push_back({start, &actions});
    return true;
}

}  // namespace pelwick::test
