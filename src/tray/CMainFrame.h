#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/CSoundEvents.h"
#include "mail/CHostLockMap.h"
#include "mail/CMailMessage.h"
#include "tray/CAvailLock.h"
#include "tray/CMailboxAgent.h"
#include "tray/CPlatformServices.h"
#include "tray/CSoundWorker.h"

namespace pelwick {

// The hidden main frame's core: owns the ten agents and starts them from
// the profile, holding the "PopBoxesAvail" lock from its construction to
// the end of OnCreate. User-interface thread only.
class CMainFrame {
public:
    // The agents that can run at a time.
    static constexpr std::size_t kAgentSlots = 10;

    CMainFrame(const CPlatformServices& platform, CHostLockMap& hostLocks,
               CSoundEvents& soundEvents);
    ~CMainFrame() { Exit(); }
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Starts an agent for each active mailbox in mailbox order; with no
    // mailbox yet, mailbox 1 with its settings dialog. Returns once every
    // one has started (and the dialog has closed).
    void OnCreate();
    // Starts the mailbox (0: a new one) in the next slot, which stays used
    // even when the agent does not come up. False when no slot was free:
    // the user was told, and no agent started.
    bool StartNextAgent(int nMailbox, bool bShowSettings);

    // Where the compose windows come in, once they exist.
    void SetComposeHandlers(std::function<void()> fnNewMessage,
                            std::function<void(const CMailMessage&)> fnReply);
    void OnNewMessage();
    void ReplyToMessage(const CMailMessage& message);

    // Removes every icon and destroys the agents, waiting for running checks
    // within their time-outs. Not from inside an agent's own call: post it.
    void Exit();

    // Slots used so far.
    std::size_t AgentCount() const { return m_nAgents; }
    // The agent of the slot; null outside the slots or after Exit.
    CMailboxAgent* Agent(std::size_t nSlot);
    // Some agent watches a mailbox: without one nothing of the program shows.
    bool IsWatchingAny() const;

private:
    CPlatformServices m_platform;
    CAvailLock m_avail;
    CSoundWorker m_sounds;
    std::array<std::unique_ptr<CMailboxAgent>, kAgentSlots> m_agents;
    std::size_t m_nAgents = 0;
    std::uint32_t m_nUsers = 0;
    std::function<void()> m_fnNewMessage;
    std::function<void(const CMailMessage&)> m_fnReply;
};

}  // namespace pelwick
