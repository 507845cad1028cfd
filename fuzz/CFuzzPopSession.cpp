/*
 * Sets up a session whose connections replay prepared server behaviour. A connection is either a
 * fixed script, usually a login followed by fuzz bytes, or a greeting backed by replies chosen by
 * command.
 */
#include "CFuzzPopSession.h"

namespace pelwick::fuzz {

CFuzzPopSession::CFuzzPopSession() {
    m_session.Configure("fuzz", "fuzz-password", "pop.fuzz", 110, 1, "me@fuzz.test", "Me",
                        "smtp.fuzz", 25, "here.fuzz", &m_agent, "", "", "", 0);
}

CReceiveScript CFuzzPopSession::LoggedIn() {
    CReceiveScript script;
    script.AddChunk("+OK ready\r\n");
    script.AddChunk("+OK\r\n");
    script.AddChunk("+OK logged in\r\n");
    return script;
}

void CFuzzPopSession::AddMailboxOfOneMessage() {
    // The greeting has to be scripted because a POP3 server speaks first, before there is a
    // command to match.
    CReceiveScript greeting;
    greeting.AddChunk("+OK ready\r\n");
    auto pReplies = std::make_shared<CCannedReplies>();
    pReplies->On("USER ", "+OK\r\n")
        .On("PASS ", "+OK logged in\r\n")
        .On("STAT", "+OK 1 320\r\n")
        .On("LIST", "+OK\r\n1 320\r\n.\r\n")
        .On("UIDL", "+OK\r\n1 uid-1\r\n.\r\n")
        .On("TOP 1 0", "+OK 320 octets\r\nFrom: a@fuzz.test\r\nSubject: one\r\n\r\n.\r\n")
        .On("QUIT", "+OK bye\r\n");
    m_sockets.AddConnection(std::move(greeting), std::move(pReplies));
}

CReceiveScript CFuzzPopSession::LoggedInThen(const std::uint8_t* pData, std::size_t nSize) {
    CReceiveScript script = LoggedIn();
    // The first input byte only sets how the script ends; server text starts after it.
    script.AppendFuzzInput(pData, nSize);
    return script;
}

}  // namespace pelwick::fuzz
