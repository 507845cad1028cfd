#pragma once

#include "platform/IAgentLink.h"

namespace pelwick {

// The agent of a session that has not been configured yet: reports go nowhere.
class CNullAgent : public IAgentLink {
public:
    void SetErrorText(const std::string&) override {}
    void UpdateTrayIcon() override {}
    void UpdateTooltip() override {}
    void ClearError() override {}
    void ResetChime() override {}
    void SuspendPolling() override {}
    void RestartPollTimer() override {}
    void BeginBusy() override {}
    void EndBusy() override {}
};

// The agent to report to: the one given, or one that drops every report.
inline IAgentLink& AgentOrNull(IAgentLink* pAgent) {
    static CNullAgent nullAgent;
    return pAgent ? *pAgent : nullAgent;
}

}  // namespace pelwick
