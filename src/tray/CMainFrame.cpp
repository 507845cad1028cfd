#include "tray/CMainFrame.h"

#include <algorithm>

#include "config/CProfileLayout.h"
#include "config/MailboxSettings.h"
#include "tray/TrayMessages.h"

namespace pelwick {

CMainFrame::CMainFrame(const CPlatformServices& platform, CHostLockMap& hostLocks,
                       CSoundEvents& soundEvents)
    : m_platform(platform),
      m_avail(platform.availMutex),
      m_sounds(platform.player, platform.ui, platform.diagnostics) {
    const CAgentServices services{platform, hostLocks, soundEvents, m_sounds, m_avail};
    for (std::size_t i = 0; i < kAgentSlots; ++i) {
        m_agents[i] = std::make_unique<CMailboxAgent>(services, static_cast<int>(i) + 1);
    }
    m_avail.Take(CAvailLock::kCreationWait);
}

void CMainFrame::OnCreate() {
    using L = CProfileLayout;
    // A hand-edited nUsers must not make the probe below run through
    // billions of sections.
    m_nUsers = static_cast<std::uint32_t>(std::clamp(
        m_platform.store.GetProfileInt(L::kGlobal, L::kUsers, 0), 0, L::kMaxMailboxNumber));
    if (m_nUsers == 0) {
        m_agents[0]->StartMailbox(1, true, false);
        m_nAgents = 1;
    } else {
        m_nAgents = 0;
        for (std::uint32_t i = 1; i <= m_nUsers && m_nAgents < m_nUsers; ++i) {
            const int nMailbox = static_cast<int>(i);
            if (!IsMailboxActive(m_platform.store, L::MailboxSection(nMailbox))) continue;
            // One message for all the mailboxes that find no slot.
            if (!StartNextAgent(nMailbox, false)) break;
        }
    }
    m_avail.Release();
}

bool CMainFrame::StartNextAgent(int nMailbox, bool bShowSettings) {
    if (m_nAgents >= kAgentSlots) {
        (void)m_platform.dialogs.MessageBox(kNoFreeAgentSlot, kApplicationTitle, MessageButtons::Ok,
                                            MessageIcon::Information);
        return false;
    }
    m_agents[m_nAgents++]->StartMailbox(nMailbox, bShowSettings, false);
    return true;
}

void CMainFrame::SetComposeHandlers(std::function<void()> fnNewMessage,
                                    std::function<void(const CMailMessage&)> fnReply) {
    m_fnNewMessage = std::move(fnNewMessage);
    m_fnReply = std::move(fnReply);
}

void CMainFrame::OnNewMessage() {
    if (m_fnNewMessage) m_fnNewMessage();
}

void CMainFrame::ReplyToMessage(const CMailMessage& message) {
    if (m_fnReply) m_fnReply(message);
}

void CMainFrame::Exit() {
    // All icons go and all retried logins give up at once; then each agent
    // waits for its own checks.
    for (auto& pAgent : m_agents) {
        if (pAgent) pAgent->StopWatching();
    }
    for (auto it = m_agents.rbegin(); it != m_agents.rend(); ++it) it->reset();
    m_avail.Release();
}

CMailboxAgent* CMainFrame::Agent(std::size_t nSlot) {
    return nSlot < kAgentSlots ? m_agents[nSlot].get() : nullptr;
}

bool CMainFrame::IsWatchingAny() const {
    return std::any_of(m_agents.begin(), m_agents.end(),
                       [](const auto& pAgent) { return pAgent && pAgent->IsWatching(); });
}

}  // namespace pelwick
