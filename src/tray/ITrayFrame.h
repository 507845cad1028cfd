#pragma once

#include "mail/CMailMessage.h"

namespace pelwick {

// What a mailbox's menu commands ask of the main frame. User-interface
// thread only.
class ITrayFrame {
public:
    virtual ~ITrayFrame() = default;
    // Starts the mailbox (0: a new one) in the next free slot.
    virtual bool StartNextAgent(int nMailbox, bool bShowSettings) = 0;
    // Sends through the first mailbox, whichever mailbox the message came
    // from; non-zero when the server accepted it.
    virtual int SendThroughFirstAgent(CMailMessage message) = 0;
    // Ends the program once the command that asks for it has returned:
    // the asking agent must not be destroyed inside its own call.
    virtual void PostExit() = 0;
};

}  // namespace pelwick
