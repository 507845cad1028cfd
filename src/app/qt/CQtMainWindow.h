#pragma once

#include <QMainWindow>
#include <QMenu>

#include "platform/ITrayShell.h"
#include "platform/IUserInterface.h"

namespace pelwick {

class CPelwickApp;

// The main frame's window: never shown, it carries the About dialog and the
// end of the program. Until the agents' command menus exist, a click on any
// icon offers a small menu of Help, About and Exit, so a user can always end
// the program. User-interface thread only.
class CQtMainWindow : public QMainWindow {
public:
    CQtMainWindow(CPelwickApp& app, IUserInterface& dialogs);

    // Gives every started agent the click menu.
    void AttachAgents();
    void ShowAbout();
    // Ends the program's work, then the event loop; from the event loop, as
    // an Exit chosen in a click's menu must not destroy its agent in its call.
    void RequestExit();

private:
    void OnTrayClick(TrayClick click);

    CPelwickApp& m_app;
    IUserInterface& m_dialogs;
    QMenu m_menu;
};

}  // namespace pelwick
