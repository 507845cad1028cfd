#pragma once

#include <string>

namespace pelwick {

// What a session calls on its mailbox agent. Called from whichever thread
// runs the session operation, check worker or user interface.
class IAgentLink {
public:
    virtual ~IAgentLink() = default;

    // Enters the error state; the text is already safe to show.
    virtual void SetErrorText(const std::string& strText) = 0;
    virtual void UpdateTrayIcon() = 0;
    virtual void UpdateTooltip() = 0;
    virtual void ClearError() = 0;
    virtual void ResetChime() = 0;
    virtual void SuspendPolling() = 0;
    virtual void RestartPollTimer() = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

}  // namespace pelwick
