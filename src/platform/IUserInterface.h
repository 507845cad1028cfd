#pragma once

#include <string>

namespace pelwick {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Exclamation, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The modal parts of the user interface that the core asks for. Called on
// the user-interface thread only.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    virtual MessageAnswer MessageBox(const std::string& strText, const std::string& strCaption,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    // The settings dialog of a mailbox section; true when it closed with OK.
    virtual bool RunSettingsDialog(const std::string& strSection) = 0;
    virtual void RunIntroDialog() = 0;
    virtual void OpenHelp() = 0;
};

}  // namespace pelwick
