#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/IAgentLink.h"

namespace pelwick::fuzz {

// An agent that checks that every error text it is given is safe to show.
class CCheckingAgent final : public IAgentLink {
public:
    void SetErrorText(const std::string& strText) override;
    void UpdateTrayIcon() override {}
    void UpdateTooltip() override {}
    void ClearError() override;
    void ResetChime() override {}
    void SuspendPolling() override {}
    void RestartPollTimer() override {}
    void BeginBusy() override {}
    void EndBusy() override {}

    std::string ErrorText() const;
    // True when the text was reported at some time, even if cleared since.
    bool WasReported(const std::string& strText) const;

private:
    mutable std::mutex m_guard;  // deletion's check worker reports too
    std::string m_strErrorText;
    std::set<std::string> m_reported;
};

}  // namespace pelwick::fuzz
