#pragma once

#include <QMainWindow>
#include <QMenu>

#include "platform/ITrayShell.h"
#include "platform/IUserInterface.h"

namespace pelwick {

class CPelwickApp;

// The main frame's window: never shown, it carries the About dialog and the
// end of the program. User-interface thread only.
class CQtMainWindow : public QMainWindow {
public:
    explicit CQtMainWindow(CPelwickApp& app);

    void ShowAbout();
    // Ends the program's work, then the event loop; from the event loop, as
    // an Exit chosen in a click's menu must not destroy its agent in its call.
    void RequestExit();

private:
    CPelwickApp& m_app;
};

}  // namespace pelwick
