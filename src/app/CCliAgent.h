#pragma once

#include <mutex>
#include <string>

#include "platform/IAgentLink.h"

namespace pelwick {

// The agent of a mailbox checked from the command line: it keeps only the
// error state that its tooltip would show.
class CCliAgent : public IAgentLink {
public:
    void SetErrorText(const std::string& strText) override;
    void ClearError() override;
    void UpdateTrayIcon() override {}
    void UpdateTooltip() override {}
    void ResetChime() override {}
    void SuspendPolling() override {}
    void RestartPollTimer() override {}
    void BeginBusy() override {}
    void EndBusy() override {}

    bool InError() const;
    std::string ErrorText() const;

private:
    mutable std::mutex m_guard;  // the check worker reports from its thread
    bool m_bError = false;
    std::string m_strErrorText;
};

}  // namespace pelwick
