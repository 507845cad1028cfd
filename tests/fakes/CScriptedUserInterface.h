#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/IUserInterface.h"

namespace pelwick::test {

// Dialogs answered by the test. Records "MessageBox <text>",
// "Settings <section>", "Intro" and "Help" in order. A settings dialog
// takes the next scripted answer, which may change the profile as the
// user's entries would; with none left it is cancelled.
class CScriptedUserInterface : public IUserInterface {
public:
    struct CBox {
        std::string strText;
        std::string strCaption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    using SettingsAnswer = std::function<bool(const std::string& strSection)>;

    MessageAnswer MessageBox(const std::string& strText, const std::string& strCaption,
                             MessageButtons buttons, MessageIcon icon) override;
    bool RunSettingsDialog(const std::string& strSection) override;
    void RunIntroDialog() override { m_calls.push_back("Intro"); }
    void OpenHelp() override { m_calls.push_back("Help"); }

    void AnswerSettings(SettingsAnswer fnAnswer) {
        m_settingsAnswers.push_back(std::move(fnAnswer));
    }
    void SetMessageAnswer(MessageAnswer answer) { m_messageAnswer = answer; }

    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::vector<CBox>& Boxes() const { return m_boxes; }

private:
    std::vector<std::string> m_calls;
    std::vector<CBox> m_boxes;
    std::deque<SettingsAnswer> m_settingsAnswers;
    MessageAnswer m_messageAnswer = MessageAnswer::Ok;
};

}  // namespace pelwick::test
