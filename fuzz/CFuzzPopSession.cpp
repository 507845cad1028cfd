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

CReceiveScript CFuzzPopSession::CheckFindingOneMessage() {
    CReceiveScript script = LoggedIn();
    script.AddChunk("+OK 1 320\r\n");
    script.AddChunk("+OK\r\n1 320\r\n.\r\n");
    script.AddChunk("+OK\r\n1 uid-1\r\n.\r\n");
    script.AddChunk("+OK 320 octets\r\nFrom: a@fuzz.test\r\nSubject: one\r\n\r\n.\r\n");
    return script;
}

CReceiveScript CFuzzPopSession::LoggedInThen(const std::uint8_t* pData, std::size_t nSize) {
    CReceiveScript script = LoggedIn();
    script.AppendFuzzInput(pData, nSize);
    return script;
}

}  // namespace pelwick::fuzz
