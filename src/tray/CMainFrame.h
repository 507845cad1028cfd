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
#include "tray/CTrayCommands.h"
#include "tray/ITrayFrame.h"

namespace pelwick {

// The hidden main frame's core: owns the ten agents and starts them from
// the profile, holding the "PopBoxesAvail" lock from its construction to
// the end of OnCreate. With the platform's popup menu and message windows,
// each agent's clicks open its menus. User-interface thread only.
class CMainFrame : public ITrayFrame {
public:
    // The agents that can run at a time.
    static constexpr std::size_t kAgentSlots = 10;

    CMainFrame(const CPlatformServices& platform, CHostLockMap& hostLocks,
               CSoundEvents& soundEvents);
    ~CMainFrame() override { Exit(); }
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Starts an agent for each active mailbox in mailbox order; with no
    // mailbox yet, mailbox 1 with its settings dialog. Returns once every
    // one has started (and the dialog has closed).
    void OnCreate();
    // Starts the mailbox (0: a new one) in the next slot, which stays used
    // even when the agent does not come up. False when no slot was free:
    // the user was told, and no agent started.
    bool StartNextAgent(int nMailbox, bool bShowSettings) override;
    int SendThroughFirstAgent(CMailMessage message) override;
    // Posts the exit handler, or without one the frame's own Exit, once no
    // click's command is running any more.
    void PostExit() override;
    // What ends the program: the application's Exit and the event loop's end.
    void SetExitHandler(std::function<void()> fnExit) { m_fnExit = std::move(fnExit); }

    // Handlers set here replace the compose windows that the message
    // windows open by default.
    void SetComposeHandlers(std::function<void()> fnNewMessage,
                            std::function<void(const CMailMessage&)> fnReply);
    // An empty compose window.
    void OnNewMessage();
    // A compose window answering the message, quoted, with the reply subject.
    void ReplyToMessage(const CMailMessage& message);
    // What windows that came from no mailbox send through (the first
    // mailbox's commands); null without message windows, or after Exit.
    IMessageActions* Actions();
    // The menus and commands of the slot's agent; null without menus.
    CTrayCommands* Commands(std::size_t nSlot);

    // The machine woke, or the network came back or changed: every mailbox
    // that is polling is checked soon (CMailboxAgent::PollSoon).
    void OnResume();
    void OnNetworkChanged() { OnResume(); }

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
    void InstallMenus(CHostLockMap& hostLocks);
    void OnAgentClick(CTrayCommands& commands, TrayClick click);
    void PostExitNow();
    void OpenComposeWindow(const CMailMessage& start);

    CPlatformServices m_platform;
    CAvailLock m_avail;
    CSoundWorker m_sounds;
    std::array<std::unique_ptr<CMailboxAgent>, kAgentSlots> m_agents;
    // Outlive the agents until the frame goes: windows may still call them.
    std::array<std::unique_ptr<CTrayCommands>, kAgentSlots> m_commands;
    std::size_t m_nAgents = 0;
    std::uint32_t m_nUsers = 0;
    std::function<void()> m_fnNewMessage;
    std::function<void(const CMailMessage&)> m_fnReply;
    std::function<void()> m_fnExit;
    int m_nClicksRunning = 0;  // nested: a command's dialog takes clicks too
    bool m_bExitAsked = false;
    // Posted calls hold it weakly: expired, the frame is gone.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

}  // namespace pelwick
