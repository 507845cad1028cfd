#pragma once

#include <string>

#include "platform/IUserInterface.h"

class QWidget;

namespace pelwick {

// Message boxes, the introduction and the help page as Qt widgets, owned
// by no window (the program's main window stays hidden). User-interface
// thread only.
//
// The mailbox settings dialog comes with its own work. Until then
// RunSettingsDialog says plainly that mailboxes are set up with
// "pelwick-cli config" and answers Cancel, so the core goes on as if the
// user had cancelled the dialog.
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

    // The help page beside a program in strProgramDir.
    static std::string HelpFileIn(const std::string& strProgramDir);

private:
    std::string m_strHelpFile;
};

}  // namespace pelwick
