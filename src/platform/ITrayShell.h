#pragma once

#include <string>

namespace pelwick {

// How a click on a tray icon reaches its agent.
enum class TrayClick {
    Left,   // the command menu
    Right,  // the message list
};

class ITrayClickSink {
public:
    virtual ~ITrayClickSink() = default;
    // On the user-interface thread.
    virtual void OnTrayNotify(TrayClick click) = 0;
};

// The notification area: one icon per agent, named by the agent's id.
// Pictures are the numbers of the program's tray pictures (130 empty, 131
// to 139 with the digit, 140 with a plus, 147 error, 150 busy frame).
// Called on the user-interface thread only.
class ITrayShell {
public:
    virtual ~ITrayShell() = default;

    // False when the icon could not be added.
    virtual bool AddIcon(int nId, int nPicture, const std::string& strTip,
                         ITrayClickSink& sink) = 0;
    virtual void ModifyIcon(int nId, int nPicture, const std::string& strTip) = 0;
    virtual void ModifyTip(int nId, const std::string& strTip) = 0;
    virtual void DeleteIcon(int nId) = 0;
};

}  // namespace pelwick
