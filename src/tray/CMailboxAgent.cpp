#include "tray/CMailboxAgent.h"

#include <algorithm>

#include "config/CProfileLayout.h"
#include "tray/CSystemWallClock.h"
#include "tray/ConfigureSession.h"
#include "tray/TooltipText.h"
#include "tray/TrayMessages.h"
#include "tray/TrayPicture.h"

namespace pelwick {

namespace {

// What NextFreeMailboxNumber answers when every number is taken.
constexpr char kNoFreeNumber[] = "error";

}  // namespace

CMailboxAgent::CMailboxAgent(const CAgentServices& services, int nIconId)
    : m_platform(services.platform),
      m_soundEvents(services.soundEvents),
      m_sounds(services.sounds),
      m_avail(services.avail),
      m_wallClock(services.platform.pWallClock ? *services.platform.pWallClock
                                               : CSystemWallClock::Instance()),
      m_nIconId(nIconId),
      m_pPollTimer(services.platform.ui.MakeTimer()),
      m_pBusyTimer(services.platform.ui.MakeTimer()),
      m_session(services.platform.sockets, services.hostLocks, services.platform.pause) {}

CMailboxAgent::~CMailboxAgent() {
    StopWatching();
    // Every member is still whole while the last checks call in.
    m_session.WaitForChecks();
}

// ---- starting ---------------------------------------------------------------

void CMailboxAgent::StartMailbox(int nMailbox, bool bShowSettings, bool bIconPresent) {
    m_bIconAdded = 1;
    m_session.AllowNetwork();
    if (!ChooseSection(nMailbox)) {
        RemoveTrayIcon();
        return;
    }
    if (bShowSettings && !RunSettingsDialog()) return;
    ApplySettings(LoadMailboxSettings(m_platform.store, m_platform.protector, m_strSection));
    // Both before the check starts, not after it: an error the check meets
    // at once must not be wiped out and shown as a good count, and the
    // check's suspension of the polling must not be undone.
    ClearError();
    if (bIconPresent) RearmPollTimer();
    m_session.StartCheck();
    if (bIconPresent) return;
    AddTrayIcon();
    ArmPollTimer();
}

bool CMailboxAgent::ChooseSection(int nMailbox) {
    if (nMailbox != 0) {
        m_strSection = CProfileLayout::MailboxSection(nMailbox);
        return true;
    }
    std::string strFree = NextFreeMailboxNumber(m_platform.store);
    if (strFree == kNoFreeNumber) return false;
    m_strSection = std::move(strFree);
    return true;
}

// False when the start ends with the dialog.
bool CMailboxAgent::RunSettingsDialog() {
    if (!m_platform.dialogs.RunSettingsDialog(m_strSection)) return false;
    if (!IsMailboxActive(m_platform.store, m_strSection)) {
        StopWatching();
        return false;
    }
    using L = CProfileLayout;
    if (m_platform.store.GetProfileInt(L::kGlobal, L::kIntroShown, 0) != 1) {
        m_platform.dialogs.RunIntroDialog();
        m_platform.store.WriteProfileInt(L::kGlobal, L::kIntroShown, 1);
    }
    return true;
}

void CMailboxAgent::ApplySettings(const MailboxSettings& settings) {
    m_bAutoCheck = settings.m_bAutoCheck != 0 ? 1 : 0;
    m_strMailboxName = settings.m_strMailboxName;
    m_bBeep = settings.m_bBeep != 0 ? 1 : 0;
    m_bRepeatChime = settings.m_bRepeatChime != 0 ? 1 : 0;
    m_nPollSeconds = std::min(settings.m_nPollMinutes, kMaxPollMinutes) * 60;
    m_backoff.Reset();
    ConfigureSession(m_session, settings, this);
    m_bStarted = true;
}

void CMailboxAgent::AddTrayIcon() {
    m_strTip = kFirstTooltip;
    m_bIconShown = m_platform.tray.AddIcon(m_nIconId, kPictureEmpty, m_strTip, *this);
    if (!m_bIconShown) {
        (void)m_platform.dialogs.MessageBox(kAddIconFailed, kApplicationTitle, MessageButtons::Ok,
                                            MessageIcon::None);
    }
}

// ---- the poll timer ---------------------------------------------------------

int CMailboxAgent::PollMilliseconds() const { return static_cast<int>(m_nPollSeconds) * 1000; }

void CMailboxAgent::ArmPollTimer() { StartPollTimer(m_backoff.DelayMs(PollMilliseconds())); }

void CMailboxAgent::StartPollTimer(int nMilliseconds) {
    m_pollArmedAt = m_wallClock.Now();
    m_nPollArmedMs = nMilliseconds;
    m_pPollTimer->Start(nMilliseconds, [this] { OnPollTimer(); });
}

void CMailboxAgent::OnPollTimer() {
    // Straight after a wake the network may not be back yet.
    if (!m_bPollingSuspended && SleptSinceArmed()) {
        StartPollTimer(kSettleDelayMs);
        return;
    }
    OnTimer();
}

bool CMailboxAgent::SleptSinceArmed() const {
    using std::chrono::milliseconds;
    const auto elapsed = m_wallClock.Now() - m_pollArmedAt;
    return elapsed > milliseconds(m_nPollArmedMs) + milliseconds(kSleepSlackMs);
}

void CMailboxAgent::PollSoon() {
    if (m_bPollingSuspended || !m_pPollTimer->IsActive()) return;
    StartPollTimer(kSettleDelayMs);
}

void CMailboxAgent::OnTimer() {
    m_pPollTimer->Stop();
    if (m_bPollingSuspended) return;
    // Re-armed before the check starts: the check suspends the polling
    // until it has logged in, and that must not be undone.
    if (m_bAutoCheck) RearmPollTimer();
    m_session.StartCheck();
}

void CMailboxAgent::RestartPollTimer() {
    // Only a check that logged in gets here: one that reported any error on
    // the way, a refused first login included, counts as failed.
    m_backoff.RecordCheck(m_bCheckFailed.exchange(0) != 0);
    OnUiThread(&CMailboxAgent::RearmPollTimer);
}

void CMailboxAgent::RearmPollTimer() {
    // A check that ends after the mailbox was given up polls no more.
    if (!m_bStarted) return;
    m_bPollingSuspended = 0;
    ArmPollTimer();
}

// ---- stopping ---------------------------------------------------------------

void CMailboxAgent::StopWatching() {
    // A login that is being retried gives up, no check re-arms the timer,
    // and no check waits on its server any more.
    m_session.m_bCheckingEnabled = 0;
    m_session.AbortNetwork();
    m_bPollingSuspended = 1;
    m_bStarted = false;
    m_pPollTimer->Stop();
    m_pBusyTimer->Stop();
    RemoveTrayIcon();
}

void CMailboxAgent::RemoveTrayIcon() {
    if (!m_bIconAdded) return;
    if (m_bIconShown) m_platform.tray.DeleteIcon(m_nIconId);
    m_bIconShown = false;
    m_bAnnounced = 0;
    m_bIconAdded = 0;
}

int CMailboxAgent::SendMailMessage(CMailMessage message) {
    return m_session.SendMail(std::move(message));
}

void CMailboxAgent::OnTrayNotify(TrayClick click) {
    // Another copy of the program that is still starting holds clicks off.
    if (!m_avail.WaitUntilFree(CAvailLock::kClickWait)) return;
    if (m_fnOnClick) m_fnOnClick(click);
}

// ---- what the session reports -----------------------------------------------

void CMailboxAgent::OnUiThread(Step step) {
    if (m_platform.ui.IsUiThread()) {
        (this->*step)();
        return;
    }
    m_platform.ui.Post([this, alive = std::weak_ptr<int>(m_pAlive), step] {
        if (!alive.expired()) (this->*step)();
    });
}

void CMailboxAgent::SetErrorText(const std::string& strText) {
    std::lock_guard guard(m_errorGuard);
    m_strErrorText = strText;
    m_bError = 1;
    m_bCheckFailed = 1;
}

std::string CMailboxAgent::ErrorText() const {
    std::lock_guard guard(m_errorGuard);
    return m_strErrorText;
}

void CMailboxAgent::ResetChime() {
    m_bSilenced = 0;
    m_bAnnounced = 0;
}

void CMailboxAgent::UpdateTrayIcon() { OnUiThread(&CMailboxAgent::RedrawIcon); }

void CMailboxAgent::UpdateTooltip() { OnUiThread(&CMailboxAgent::RedrawTooltip); }

void CMailboxAgent::RedrawIcon() {
    // A mailbox given up neither shows nor sounds.
    if (!m_bStarted) return;
    ShowIcon(TrayPicture(m_bError != 0, m_session.GetMessageCount()), m_strTip);
    RedrawTooltip();
    AnnounceMail();
}

void CMailboxAgent::RedrawTooltip() {
    ShowTip(
        MakeTooltipText(m_strMailboxName, m_bError != 0, ErrorText(), m_session.GetMessageCount()));
}

void CMailboxAgent::ShowIcon(int nPicture, const std::string& strTip) {
    m_strTip = strTip;
    if (m_bIconShown) m_platform.tray.ModifyIcon(m_nIconId, nPicture, m_strTip);
}

void CMailboxAgent::ShowTip(const std::string& strTip) {
    m_strTip = strTip;
    if (m_bIconShown) m_platform.tray.ModifyTip(m_nIconId, m_strTip);
}

// ---- the busy animation -----------------------------------------------------

void CMailboxAgent::BeginBusy() {
    // A check starts here, under its host lock: errors from before are not its own.
    m_bCheckFailed = 0;
    m_bBusy = 1;
    OnUiThread(&CMailboxAgent::StartBusyAnimation);
}

void CMailboxAgent::StartBusyAnimation() {
    // An animation that still runs covers this check as well.
    if (m_pBusyTimer->IsActive()) return;
    // The flag is tested before the first frame: a check that has ended
    // already shows no frame.
    if (!m_bBusy) {
        RedrawIcon();
        return;
    }
    m_nBusyFrame = 0;
    ArmBusyTimer();
}

void CMailboxAgent::ArmBusyTimer() {
    m_pBusyTimer->Start(kBusyFrameMs, [this] { OnBusyTick(); });
}

void CMailboxAgent::OnBusyTick() {
    BusyStep();
    if (m_bBusy) {
        ArmBusyTimer();
    } else {
        RedrawIcon();
    }
}

void CMailboxAgent::BusyStep() {
    ShowIcon(m_nBusyFrame == 0 ? kPictureBusy : kPictureEmpty, kBusyTooltip);
    m_nBusyFrame = 1 - m_nBusyFrame;
}

// ---- new mail ---------------------------------------------------------------

void CMailboxAgent::AnnounceMail() {
    if (m_bAnnounced && !m_bRepeatChime) return;
    if (m_session.GetMessageCount() == 0) return;
    if (m_bSilenced) return;
    if (!m_bAnnounced) {
        Sound(BeepKind::Information, CSoundEvents::kNewMail);
        // Done whatever the sound achieves.
        m_bAnnounced = 1;
        return;
    }
    Sound(BeepKind::Default, CSoundEvents::kMailReminder);
}

void CMailboxAgent::Sound(BeepKind beep, const char* pszEvent) {
    if (m_bBeep) {
        m_platform.player.Beep(beep);
    } else {
        m_soundEvents.PlayEventSound(pszEvent, m_sounds);
    }
}

}  // namespace pelwick
