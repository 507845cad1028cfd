#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/IAgentLink.h"

namespace pelwick::test {

// Records every call a session makes on its agent, in order, as text:
// "SetErrorText(<text>)", "UpdateTrayIcon", ... Safe to call from workers.
class CRecordingAgent : public IAgentLink {
public:
    void SetErrorText(const std::string& strText) override;
    void UpdateTrayIcon() override { Record("UpdateTrayIcon"); }
    void UpdateTooltip() override { Record("UpdateTooltip"); }
    void ClearError() override;
    void ResetChime() override { Record("ResetChime"); }
    void SuspendPolling() override { Record("SuspendPolling"); }
    void RestartPollTimer() override { Record("RestartPollTimer"); }
    void BeginBusy() override { Record("BeginBusy"); }
    void EndBusy() override { Record("EndBusy"); }

    std::vector<std::string> Calls() const;
    // The error text as the agent holds it now; empty when not in error.
    std::string ErrorText() const;
    int Count(const std::string& strCall) const;
    void Clear();

private:
    void Record(std::string strCall);

    mutable std::mutex m_guard;
    std::vector<std::string> m_calls;
    std::string m_strErrorText;
};

}  // namespace pelwick::test
