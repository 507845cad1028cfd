#pragma once

#include <string>

#include "platform/IPasswordProtector.h"
#include "platform/IProfileStore.h"
#include "platform/IUserInterface.h"

class QWidget;

namespace pelwick {

// Message boxes, the introduction and the help page as Qt widgets, owned
// by no window (the program's main window stays hidden). User-interface
// thread only.
//
// Message boxes, the mailbox settings dialog, the introduction and help.
class CQtUserInterface : public IUserInterface {
public:
    // strHelpFile: the help page, a file beside the program.
    explicit CQtUserInterface(std::string strHelpFile);

    MessageAnswer MessageBox(const std::string& strText, const std::string& strCaption,
                             MessageButtons buttons, MessageIcon icon) override;
    bool RunSettingsDialog(const std::string& strSection) override;
    void RunIntroDialog() override;
    // In the desktop's browser; a message box when the page is missing.
    void OpenHelp() override;

    // The profile the settings dialog reads and writes; the dialog answers
    // Cancel until it is given.
    void UseProfile(IProfileStore& store, IPasswordProtector& protector) {
        m_pStore = &store;
        m_pProtector = &protector;
    }

    // The help page beside a program in strProgramDir.
    static std::string HelpFileIn(const std::string& strProgramDir);

private:
    std::string m_strHelpFile;
    IProfileStore* m_pStore = nullptr;
    IPasswordProtector* m_pProtector = nullptr;
};

}  // namespace pelwick
