#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/CRecordingAgent.h"
#include "fakes/CScriptedServer.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Events of several check workers in the order they happened.
class CEventLog {
public:
    void Add(const std::string& strEvent) {
        std::lock_guard guard(m_guard);
        m_events.push_back(strEvent);
        m_changed.notify_all();
    }
    // Waits, bounded, until the event has happened.
    bool WaitFor(const std::string& strEvent,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_guard);
        return m_changed.wait_for(lock, limit, [&] {
            return std::find(m_events.begin(), m_events.end(), strEvent) != m_events.end();
        });
    }
    std::vector<std::string> Events() {
        std::lock_guard guard(m_guard);
        return m_events;
    }

private:
    std::mutex m_guard;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// The events without the workers' starts, whose order the threads decide.
std::vector<std::string> LockedEvents(const std::vector<std::string>& events) {
    std::vector<std::string> locked;
    for (const auto& strEvent : events) {
        if (strEvent.find(" starts") == std::string::npos) locked.push_back(strEvent);
    }
    return locked;
}

// An agent that logs when its worker holds the host lock.
class CLoggingAgent : public CRecordingAgent {
public:
    CLoggingAgent(CEventLog& log, std::string strName) : m_log(log), m_strName(std::move(strName)) {}
    void SuspendPolling() override {
        m_log.Add(m_strName + " starts");
        CRecordingAgent::SuspendPolling();
    }
    void BeginBusy() override {
        m_log.Add(m_strName + " busy");
        CRecordingAgent::BeginBusy();
    }

private:
    CEventLog& m_log;
    std::string m_strName;
};

// The pause under the host lock: the last thing a worker does before it
// lets the lock go. It may wait for another event first.
class CLoggingPause : public IPause {
public:
    CLoggingPause(CEventLog& log, std::string strName) : m_log(log), m_strName(std::move(strName)) {}
    void Sleep(int nMilliseconds) override {
        m_log.Add(m_strName + " pause " + std::to_string(nMilliseconds));
        if (!m_strWaitFor.empty()) m_bWaited = m_log.WaitFor(m_strWaitFor, m_waitLimit);
        m_log.Add(m_strName + " releases");
    }
    std::string m_strWaitFor;
    std::chrono::milliseconds m_waitLimit = std::chrono::seconds(10);
    bool m_bWaited = false;

private:
    CEventLog& m_log;
    std::string m_strName;
};

// One mailbox: its own scripted server, agent and session.
struct CMailbox {
    CMailbox(CEventLog& log, CHostLockMap& hostLocks, const std::string& strName,
             const std::string& strHost)
        : agent(log, strName), pause(log, strName), session(sockets, hostLocks, pause) {
        session.Configure("alice", "secret1", strHost, 110, 5000, "", "", "", 25, "", &agent, "",
                          "", "", 0);
    }
    void ScriptUnchangedCheck(const std::string& strHost) {
        server.Accept(strHost, 110).Send("+OK\r\n").Expect("USER alice\r\n").Send("+OK\r\n")
            .Expect("PASS secret1\r\n").Send("+OK\r\n").Expect("STAT\r\n").Send("+OK 0 0\r\n")
            .Expect("QUIT\r\n");
    }

    CScriptedServer server;
    CScriptedSocketFactory sockets{server};
    CLoggingAgent agent;
    CLoggingPause pause;
    CPopSession session;
};

TEST(CheckWorker, ChecksOfOneHostNeverOverlapAndFollowThePause) {
    CEventLog log;
    CHostLockMap hostLocks;
    CMailbox first(log, hostLocks, "A", "pop.test");
    CMailbox second(log, hostLocks, "B", "pop.test");
    first.ScriptUnchangedCheck("pop.test");
    second.ScriptUnchangedCheck("pop.test");
    // A lingers in its pause, giving B every chance to get busy too early.
    first.pause.m_strWaitFor = "B busy";
    first.pause.m_waitLimit = std::chrono::milliseconds(300);
    first.session.StartCheck();
    ASSERT_TRUE(log.WaitFor("A busy"));
    second.session.StartCheck();
    first.session.WaitForChecks();
    second.session.WaitForChecks();
    EXPECT_FALSE(first.pause.m_bWaited);
    EXPECT_THAT(LockedEvents(log.Events()), ElementsAre("A busy", "A pause 500", "A releases",
                                                        "B busy", "B pause 500", "B releases"));
    EXPECT_TRUE(first.server.Done() && second.server.Done());
}

TEST(CheckWorker, HostsThatDifferOnlyInCaseMayOverlap) {
    CEventLog log;
    CHostLockMap hostLocks;
    CMailbox first(log, hostLocks, "A", "pop.test");
    CMailbox second(log, hostLocks, "B", "POP.test");
    first.ScriptUnchangedCheck("pop.test");
    second.ScriptUnchangedCheck("POP.test");
    // A keeps its lock until B is busy: only possible with two locks.
    first.pause.m_strWaitFor = "B busy";
    first.session.StartCheck();
    ASSERT_TRUE(log.WaitFor("A busy"));
    second.session.StartCheck();
    first.session.WaitForChecks();
    second.session.WaitForChecks();
    EXPECT_TRUE(first.pause.m_bWaited);
}

TEST(CheckWorker, TwoQuickChecksOfOneSessionRunOneAfterTheOther) {
    CEventLog log;
    CHostLockMap hostLocks;
    CMailbox mailbox(log, hostLocks, "A", "pop.test");
    mailbox.ScriptUnchangedCheck("pop.test");  // the first scans nothing: count 0
    mailbox.ScriptUnchangedCheck("pop.test");
    mailbox.session.StartCheck();
    mailbox.session.StartCheck();
    mailbox.session.WaitForChecks();
    EXPECT_THAT(LockedEvents(log.Events()), ElementsAre("A busy", "A pause 500", "A releases",
                                                        "A busy", "A pause 500", "A releases"));
    EXPECT_THAT(mailbox.server.Failures(), IsEmpty());
    EXPECT_TRUE(mailbox.server.Done());
    EXPECT_EQ(mailbox.agent.Count("ClearError"), 1);  // only the first scanned
}

TEST(HostLockMap, OneReenterableLockPerExactHostText) {
    CHostLockMap hostLocks;
    std::recursive_mutex& lock = hostLocks.GetHostLock("pop.test");
    EXPECT_EQ(&lock, &hostLocks.GetHostLock("pop.test"));
    EXPECT_NE(&lock, &hostLocks.GetHostLock("Pop.test"));
    // Re-enterable by its owner, as a nested count query needs.
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    lock.unlock();
}

TEST(CheckWorker, DestroyingASessionWaitsForItsWorker) {
    CEventLog log;
    CHostLockMap hostLocks;
    auto pMailbox = std::make_unique<CMailbox>(log, hostLocks, "A", "pop.test");
    pMailbox->ScriptUnchangedCheck("pop.test");
    pMailbox->session.StartCheck();
    pMailbox.reset();  // must not leave a worker running on a dead session
    EXPECT_THAT(log.Events(), ElementsAre("A starts", "A busy", "A pause 500", "A releases"));
}

}  // namespace
}  // namespace pelwick::test
