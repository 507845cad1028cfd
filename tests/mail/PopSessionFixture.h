#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/CRecordingAgent.h"
#include "fakes/CRecordingPause.h"
#include "fakes/CScriptedServer.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::test {

// A session of user alice on pop.test:110, talking to a scripted server.
// The two ways a connection breaks off in the middle of a reply, with what
// the mailbox shows for each.
struct CBreakCase {
    const char* pszName;
    void (*breakOff)(CScriptedServer& server);
    const char* pszError;
};

inline const CBreakCase kBreaks[] = {
    {"receive fails", [](CScriptedServer& server) { server.FailReceive(); },
     "Error during read from host - Receive -1"},
    {"server closes", [](CScriptedServer& server) { server.Close(); },
     "Connection closed while listing mail - the next check retries"},
};

class PopSessionFixture : public ::testing::Test {
protected:
    void Configure(const std::string& strFilterTo = "", const std::string& strFilterFrom = "",
                   const std::string& strFilterSubject = "", int bReverse = 0) {
        m_session.Configure("alice", "secret1", "pop.test", 110, 5000, "me@here.test", "Me",
                            "smtp.test", 25, "here.test", &m_agent, strFilterTo, strFilterFrom,
                            strFilterSubject, bReverse);
    }

    CScriptedServer& Login() {
        return m_server.Accept("pop.test", 110)
            .Send("+OK ready\r\n")
            .Expect("USER alice\r\n")
            .Send("+OK\r\n")
            .Expect("PASS secret1\r\n")
            .Send("+OK logged in\r\n");
    }

    // The server's CAPA lacks PIPELINING: the scan sends one TOP at a time.
    CScriptedServer& NoPipelining() {
        return m_server.Expect("CAPA\r\n").Send("+OK\r\nTOP\r\nUIDL\r\nUSER\r\n.\r\n");
    }

    // The server offers neither sizes nor ids beyond what TOP says.
    CScriptedServer& NoListings() {
        return m_server.Expect("LIST\r\n").Send("-ERR not now\r\n")
                       .Expect("UIDL\r\n").Send("-ERR not now\r\n");
    }

    // The server's whole reply to TOP n 0 for a message with these header lines.
    static std::string TopReply(const std::string& strStatus, const std::string& strHeaders) {
        return strStatus + "\r\n" + strHeaders + "\r\n.\r\n";
    }

    CScriptedServer& Top(int nNumber, const std::string& strReply) {
        return m_server.Expect("TOP " + std::to_string(nNumber) + " 0\r\n").Send(strReply);
    }

    void ExpectWholeScriptPlayed() {
        EXPECT_THAT(m_server.Failures(), ::testing::IsEmpty());
        EXPECT_TRUE(m_server.Done()) << "left: " << m_server.Remaining();
    }

    // A check worker's run, to its end, over the script written so far.
    int Check() {
        const int nExit = m_session.CheckThreadProc();
        ExpectWholeScriptPlayed();
        return nExit;
    }

    std::vector<CMsgHeader> Visible() { return *m_session.GetVisibleHeaders(); }

    CScriptedServer m_server;
    CScriptedSocketFactory m_sockets{m_server};
    CHostLockMap m_hostLocks;
    CRecordingPause m_pause;
    CRecordingAgent m_agent;
    CPopSession m_session{m_sockets, m_hostLocks, m_pause};
};

}  // namespace pelwick::test
