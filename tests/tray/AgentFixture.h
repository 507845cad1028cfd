#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/CSoundEvents.h"
#include "fakes/CFakePlatform.h"
#include "mail/CHostLockMap.h"
#include "tray/CAvailLock.h"
#include "tray/CMailboxAgent.h"
#include "tray/CSoundWorker.h"

namespace pelwick::test {

// One agent (icon 1) on the fake platform, with mailbox 1 "Home" in the
// profile.
class AgentFixture : public ::testing::Test {
public:
    static constexpr char kNewMailFile[] = "/snd/new.wav";
    static constexpr char kReminderFile[] = "/snd/reminder.wav";

protected:
    static constexpr int kIcon = 1;
    // The poll interval of a mailbox that names none.
    static constexpr std::chrono::milliseconds kDefaultPoll{600000};
    static constexpr std::chrono::seconds kWait{10};

    AgentFixture() {
        m_platform.SeedMailbox(1, "Home");
        m_pAgent = std::make_unique<CMailboxAgent>(
            CAgentServices{m_platform.Services(), m_hostLocks, m_soundEvents, m_sounds, m_avail},
            kIcon);
    }

    void TearDown() override {
        m_pAgent.reset();
        EXPECT_THAT(m_platform.Faults(), ::testing::IsEmpty());
    }

    // The sound table with the events on kNewMailFile and kReminderFile.
    void SeedSoundTable() {
        m_platform.m_store.Seed(CSoundEvents::kSection, "NewMail.current", kNewMailFile);
        m_platform.m_store.Seed(CSoundEvents::kSection, "MailReminder.current", kReminderFile);
    }
    // Runs one check per count, the first from the start and each further
    // one from the poll timer, each with the sound it makes; after check
    // nSilenceAfter the user silences the reminders.
    void RunChecks(const std::vector<int>& counts, int nSilenceAfter = -1) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const bool bChanged = i == 0 || counts[i] != counts[i - 1];
            m_platform.ScriptCheck(1, counts[i], bChanged);
            if (i == 0) {
                Start();
            } else {
                Advance(kDefaultPoll);
            }
            FinishChecks();
            Sounds();
            if (static_cast<int>(i) == nSilenceAfter) Agent().SilenceChime();
        }
    }

    CMailboxAgent& Agent() { return *m_pAgent; }
    // Starts mailbox 1 as the main frame does.
    void Start() { Agent().StartMailbox(1, false, false); }
    // Lets the running checks end, then runs what they posted.
    void FinishChecks() {
        Agent().Session().WaitForChecks();
        m_platform.m_ui.RunPending();
    }
    // The sounds made so far, once the worker has played what it was given.
    std::vector<std::string> Sounds() {
        EXPECT_TRUE(m_sounds.WaitUntilIdle(kWait));
        m_platform.m_ui.RunPending();
        return m_platform.m_player.Calls();
    }
    std::optional<CRecordingTrayShell::CIcon> Icon() { return m_platform.m_tray.Icon(kIcon); }
    const std::vector<std::string>& TrayOperations() { return m_platform.m_tray.Operations(); }
    void Advance(std::chrono::milliseconds time) { m_platform.m_ui.Advance(time); }

    CFakePlatform m_platform;
    CHostLockMap m_hostLocks;
    CSoundEvents m_soundEvents{m_platform.m_store, m_platform.m_diagnostics};
    CSoundWorker m_sounds{m_platform.m_player, m_platform.m_ui, m_platform.m_diagnostics};
    CAvailLock m_avail{m_platform.m_availMutex};
    std::unique_ptr<CMailboxAgent> m_pAgent;
};

// Tray operations as CRecordingTrayShell writes them.
inline std::string IconOp(int nPicture, const std::string& strTip) {
    return "Icon 1 " + std::to_string(nPicture) + " " + strTip;
}
inline std::string TipOp(const std::string& strTip) { return "Tip 1 " + strTip; }

}  // namespace pelwick::test
