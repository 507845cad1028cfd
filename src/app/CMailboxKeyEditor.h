#pragma once

#include <string>

#include "config/MailboxSettings.h"

namespace pelwick {

// Sets a mailbox setting from "KEY=VALUE" text as typed on a command line,
// KEY being the profile key name.
class CMailboxKeyEditor {
public:
    // Empty on success, else a message that says what is wrong.
    static std::string Apply(const std::string& strAssignment, MailboxSettings& settings);
    static bool IsFilterKey(const std::string& strKey);
    // The port and host defaults the settings dialog applies before it saves.
    static void ApplySaveDefaults(MailboxSettings& settings);
};

}  // namespace pelwick
