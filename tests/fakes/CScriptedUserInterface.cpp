/*
 * Stands in for the user: each call is logged first, then answered with the fixed message answer
 * or the next queued settings answer.
 */
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {

MessageAnswer CScriptedUserInterface::MessageBox(const std::string& strText,
                                                 const std::string& strCaption,
                                                 MessageButtons buttons, MessageIcon icon) {
    m_calls.push_back("MessageBox " + strText);
    m_boxes.push_back({strText, strCaption, buttons, icon});
    return m_messageAnswer;
}

bool CScriptedUserInterface::RunSettingsDialog(const std::string& strSection) {
    m_calls.push_back("Settings " + strSection);
    if (m_settingsAnswers.empty()) return false;
    // Taken off the queue before it runs, so an answer that queues another or opens a further
    // dialog finds the queue consistent.
    const SettingsAnswer fnAnswer = std::move(m_settingsAnswers.front());
    m_settingsAnswers.pop_front();
    return fnAnswer(strSection);
}

}  // namespace pelwick::test
