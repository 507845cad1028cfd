#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "config/MailboxSettings.h"
#include "mail/CMailMessage.h"
#include "mail/CPopSession.h"
#include "platform/IAgentLink.h"
#include "platform/ITrayShell.h"
#include "platform/IUiThread.h"
#include "platform/IWallClock.h"
#include "tray/CAgentServices.h"
#include "tray/CPollBackoff.h"

namespace pelwick {

// Watches one mailbox: its settings, its session, its tray icon with the
// busy animation, its poll timer and the announcement of new mail.
//
// Checks run on the session's workers, which reach the agent through
// IAgentLink: flags are atomics, and everything that touches the tray, a
// timer or the profile is done on the user-interface thread (posted when
// called from a worker), so each icon update is one consistent step.
// Posted calls that arrive after the agent is gone do nothing.
class CMailboxAgent : public IAgentLink, public ITrayClickSink {
public:
    // One busy frame every this many milliseconds while a check runs.
    static constexpr int kBusyFrameMs = 200;
    // Longest poll interval: the timer counts milliseconds in an int, and a
    // longer stored interval must not wrap into a short one.
    static constexpr std::uint32_t kMaxPollMinutes = std::numeric_limits<int>::max() / 60000;
    // A poll brought forward by a wake or a network change waits this long,
    // so that the network is up before the check connects (a check that
    // cannot connect pauses the polling), and a burst of changes makes one
    // check.
    static constexpr int kSettleDelayMs = 5000;
    // A poll timer that fires later than this past its time by the wall
    // clock slept with the machine; a busy event loop is never this late.
    static constexpr int kSleepSlackMs = 60000;

    // On the user-interface thread. The icon id names this agent's icon in
    // the tray for its whole life.
    CMailboxAgent(const CAgentServices& services, int nIconId);
    // Gives up the icon and waits for the running checks to end, within
    // their time-outs.
    ~CMailboxAgent() override;
    CMailboxAgent(const CMailboxAgent&) = delete;
    CMailboxAgent& operator=(const CMailboxAgent&) = delete;

    // Mailbox number 0 asks for the next free one. The user-interface
    // thread's operations from here on.
    void StartMailbox(int nMailbox, bool bShowSettings, bool bIconPresent);
    void OnTimer();
    // The machine woke or the network changed: a mailbox that is polling is
    // checked kSettleDelayMs from now rather than at the end of its
    // interval. A paused mailbox stays paused, and a running check re-arms
    // the timer itself.
    void PollSoon();
    void SilenceChime() { m_bSilenced = 1; }
    void RemoveTrayIcon();
    int SendMailMessage(CMailMessage message);
    // Ends the watching for good: no more polls, the icon removed, running
    // checks end without re-arming anything.
    void StopWatching();
    // Started and not stopped since.
    bool IsWatching() const { return m_bStarted; }
    bool IsPollingSuspended() const { return m_bPollingSuspended != 0; }
    bool IsInError() const { return m_bError != 0; }
    bool IsRepeatChimeOn() const { return m_bRepeatChime != 0; }
    const std::string& Section() const { return m_strSection; }
    CPopSession& Session() { return m_session; }

    // Where the clicks go once no other process holds them off: the
    // menus, which the agent does not build itself.
    void SetClickHandler(std::function<void(TrayClick)> fnOnClick) {
        m_fnOnClick = std::move(fnOnClick);
    }
    void OnTrayNotify(TrayClick click) override;

    // IAgentLink: from any thread.
    void SetErrorText(const std::string& strText) override;
    void UpdateTrayIcon() override;
    void UpdateTooltip() override;
    void ClearError() override { m_bError = 0; }
    void ResetChime() override;
    void SuspendPolling() override { m_bPollingSuspended = 1; }
    void RestartPollTimer() override;
    void BeginBusy() override;
    void EndBusy() override { m_bBusy = 0; }

private:
    using Step = void (CMailboxAgent::*)();

    // Runs the step now on the user-interface thread, else posts it there.
    void OnUiThread(Step step);
    bool ChooseSection(int nMailbox);
    bool RunSettingsDialog();
    void ApplySettings(const MailboxSettings& settings);
    void AddTrayIcon();
    void ArmPollTimer();
    void StartPollTimer(int nMilliseconds);
    void OnPollTimer();
    bool SleptSinceArmed() const;
    int PollMilliseconds() const;

    // The user-interface thread's side of the IAgentLink calls.
    void RedrawIcon();
    void RedrawTooltip();
    void RearmPollTimer();
    void StartBusyAnimation();
    void ArmBusyTimer();
    void OnBusyTick();
    void BusyStep();

    void ShowIcon(int nPicture, const std::string& strTip);
    void ShowTip(const std::string& strTip);
    void AnnounceMail();
    void Sound(BeepKind beep, const char* pszEvent);
    std::string ErrorText() const;

    CPlatformServices m_platform;
    CSoundEvents& m_soundEvents;
    CSoundWorker& m_sounds;
    CAvailLock& m_avail;
    const IWallClock& m_wallClock;
    const int m_nIconId;

    mutable std::mutex m_errorGuard;  // the text arrives from a check worker
    std::string m_strErrorText;
    std::atomic<std::int32_t> m_bError{0};
    std::atomic<std::int32_t> m_bBeep{0};
    std::atomic<std::int32_t> m_bAutoCheck{0};
    std::atomic<std::int32_t> m_bPollingSuspended{0};
    std::atomic<std::int32_t> m_bIconAdded{0};
    std::atomic<std::int32_t> m_bAnnounced{0};
    std::atomic<std::int32_t> m_bSilenced{0};
    std::atomic<std::int32_t> m_bRepeatChime{0};
    std::atomic<std::int32_t> m_bBusy{0};
    // The running check has reported an error: it decides the back-off.
    std::atomic<std::int32_t> m_bCheckFailed{0};
    CPollBackoff m_backoff;  // what the failed checks in a row add to the interval

    // User-interface thread only.
    std::string m_strMailboxName;
    std::string m_strSection;
    std::uint32_t m_nPollSeconds = 0;
    bool m_bStarted = false;
    bool m_bIconShown = false;  // the tray holds the icon: the add succeeded
    std::string m_strTip;       // as last handed to the tray
    int m_nBusyFrame = 0;
    std::unique_ptr<ITimer> m_pPollTimer;
    std::chrono::system_clock::time_point m_pollArmedAt;  // by the wall clock
    int m_nPollArmedMs = 0;
    std::unique_ptr<ITimer> m_pBusyTimer;
    std::function<void(TrayClick)> m_fnOnClick;

    // Posted calls hold it weakly: expired, the agent is gone.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
    CPopSession m_session;
};

}  // namespace pelwick
