#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/CManualUiThread.h"
#include "platform/IMessageWindows.h"

namespace pelwick::test {

// Message windows that only note what they were opened with.
class CRecordingMessageWindows : public IMessageWindows {
public:
    struct CReadWindow {
        std::uint64_t nDocumentId;
        CMailMessage message;
        std::string strTitle;
        IMessageActions* pActions;
    };
    struct CComposeWindow {
        CMailMessage start;
        IMessageActions* pActions;
    };

    explicit CRecordingMessageWindows(CManualUiThread& ui) : m_ui(ui) {}

    bool OpenReadWindow(std::uint64_t nDocumentId, const CMailMessage& message,
                        const std::string& strTitle, IMessageActions& actions) override;
    bool OpenComposeWindow(const CMailMessage& start, IMessageActions& actions) override;

    // While set, every window fails to open, as one whose frame cannot be made.
    void SetRefuseOpen(bool bRefuse) { m_bRefuseOpen = bRefuse; }

    const std::vector<CReadWindow>& ReadWindows() const { return m_readWindows; }
    const std::vector<CComposeWindow>& ComposeWindows() const { return m_composeWindows; }

private:
    CManualUiThread& m_ui;
    bool m_bRefuseOpen = false;
    std::vector<CReadWindow> m_readWindows;
    std::vector<CComposeWindow> m_composeWindows;
};

}  // namespace pelwick::test
