/*
 * Starts mailbox agents from the profile, routes clicks on their icons to command objects, and
 * takes everything down again at exit. The constructor fills the slots and takes the availability
 * lock; OnCreate then starts agents from the front and releases it. Clicks are counted while their
 * commands run, so an exit asked for inside one is held back until the outermost click has
 * returned. Compose and reply requests go to installed handlers, or else to a window bound to the
 * first slot's commands.
 */
#include "tray/CMainFrame.h"

#include <algorithm>

#include "config/CProfileLayout.h"
#include "config/MailboxSettings.h"
#include "tray/TrayMessages.h"
#include "windows/CPelwickDoc.h"

namespace pelwick {

CMainFrame::CMainFrame(const CPlatformServices& platform, CHostLockMap& hostLocks,
                       CSoundEvents& soundEvents)
    : m_platform(platform),
      m_avail(platform.availMutex),
      m_sounds(platform.player, platform.ui, platform.diagnostics) {
    const CAgentServices services{platform, hostLocks, soundEvents, m_sounds, m_avail};
    for (std::size_t i = 0; i < kAgentSlots; ++i) {
        // Slots count from 0, the numbers handed to the agents from 1: slot 0 gets 1 and slot 9
        // gets 10.
        m_agents[i] = std::make_unique<CMailboxAgent>(services, static_cast<int>(i) + 1);
    }
    InstallMenus(hostLocks);
    m_avail.Take(CAvailLock::kCreationWait);
}

void CMainFrame::InstallMenus(CHostLockMap& hostLocks) {
    // The command objects take both parts by reference, so without either one m_commands stays
    // null, and Actions and Commands return null.
    if (m_platform.pPopupMenu == nullptr || m_platform.pMessageWindows == nullptr) return;
    for (std::size_t i = 0; i < kAgentSlots; ++i) {
        m_commands[i] = std::make_unique<CTrayCommands>(*m_agents[i], *this, hostLocks,
                                                        m_platform.dialogs, *m_platform.pPopupMenu,
                                                        *m_platform.pMessageWindows);
        // The raw pointer outlasts the agent that holds this handler: Exit resets the agents but
        // leaves m_commands filled, and the destructor runs Exit before the members go.
        m_agents[i]->SetClickHandler([this, pCommands = m_commands[i].get()](TrayClick click) {
            OnAgentClick(*pCommands, click);
        });
    }
}

void CMainFrame::OnAgentClick(CTrayCommands& commands, TrayClick click) {
    ++m_nClicksRunning;
    // The command may run the event loop, in which the frame itself can be destroyed. This copy
    // lives on the stack, so it can be tested afterwards without touching a member.
    const std::weak_ptr<int> alive = m_pAlive;
    commands.OnTrayClick(click);
    if (alive.expired()) return;
    // If a click's dialog takes a second click, the count is 2. An exit asked for in the inner one
    // finds 1 left when that returns, and is posted when the outer one brings the count to 0.
    if (--m_nClicksRunning == 0 && m_bExitAsked) {
        m_bExitAsked = false;
        PostExitNow();
    }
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
        // The count limits the section numbers looked at, not just the agents: with 3 users and
        // mailbox 2 inactive, mailboxes 1 and 3 take slots 0 and 1, and section 4 is not read.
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
    // The slot is counted before the agent starts, because a settings dialog can let another add
    // command in, which must then get the next slot and not this one.
    m_agents[m_nAgents++]->StartMailbox(nMailbox, bShowSettings, false);
    return true;
}

void CMainFrame::SetComposeHandlers(std::function<void()> fnNewMessage,
                                    std::function<void(const CMailMessage&)> fnReply) {
    m_fnNewMessage = std::move(fnNewMessage);
    m_fnReply = std::move(fnReply);
}

void CMainFrame::OnNewMessage() {
    if (m_fnNewMessage) {
        m_fnNewMessage();
    } else {
        OpenComposeWindow(CMailMessage());
    }
}

void CMainFrame::ReplyToMessage(const CMailMessage& message) {
    if (m_fnReply) {
        m_fnReply(message);
    } else {
        OpenComposeWindow(CPelwickDoc(message).MakeReply());
    }
}

void CMainFrame::OpenComposeWindow(const CMailMessage& start) {
    // Commands exist only where message windows do, so a non-null result also covers the use of
    // pMessageWindows.
    if (IMessageActions* pActions = Actions()) {
        (void)m_platform.pMessageWindows->OpenComposeWindow(start, *pActions);
    }
}

IMessageActions* CMainFrame::Actions() {
    // The first agent exists as long as the frame has agents at all.
    return m_agents[0] ? m_commands[0].get() : nullptr;
}

CTrayCommands* CMainFrame::Commands(std::size_t nSlot) {
    return nSlot < kAgentSlots ? m_commands[nSlot].get() : nullptr;
}

int CMainFrame::SendThroughFirstAgent(CMailMessage message) {
    return m_agents[0] ? m_agents[0]->SendMailMessage(std::move(message)) : 0;
}

void CMainFrame::PostExit() {
    // A command's dialog or menu runs the event loop, which would run the
    // exit under that command: its agent would go while still in use.
    if (m_nClicksRunning > 0) {
        m_bExitAsked = true;
        return;
    }
    PostExitNow();
}

// Posts the exit rather than running it, since the caller may be a command working on an agent
// that Exit destroys.
void CMainFrame::PostExitNow() {
    if (m_fnExit) {
        m_platform.ui.Post(m_fnExit);
        return;
    }
    m_platform.ui.Post([this, alive = std::weak_ptr<int>(m_pAlive)] {
        if (!alive.expired()) Exit();
    });
}

void CMainFrame::Exit() {
    // All icons go and all retried logins give up at once; then each agent
    // waits for its own checks.
    for (auto& pAgent : m_agents) {
        if (pAgent) pAgent->StopWatching();
    }
    // Windows can outlive the agents and still call their commands, so the commands drop their
    // agent pointers before the agents are destroyed.
    for (auto& pCommands : m_commands) {
        if (pCommands) pCommands->Detach();
    }
    // Resetting leaves null pointers, which the loops above skip when the destructor calls Exit a
    // second time.
    for (auto it = m_agents.rbegin(); it != m_agents.rend(); ++it) it->reset();
    m_avail.Release();
}

void CMainFrame::OnResume() {
    for (auto& pAgent : m_agents) {
        if (pAgent) pAgent->PollSoon();
    }
}

CMailboxAgent* CMainFrame::Agent(std::size_t nSlot) {
    return nSlot < kAgentSlots ? m_agents[nSlot].get() : nullptr;
}

bool CMainFrame::IsWatchingAny() const {
    return std::any_of(m_agents.begin(), m_agents.end(),
                       [](const auto& pAgent) { return pAgent && pAgent->IsWatching(); });
}

}  // namespace pelwick
