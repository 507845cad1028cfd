#include "CFuzzPopSession.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"

namespace pelwick::fuzz {

namespace {

void Retrieve(CFuzzPopSession& fuzz, const std::uint8_t* pData, std::size_t nSize) {
    fuzz.AddConnection(CFuzzPopSession::LoggedInThen(pData, nSize));
    CMailMessage message;
    if (!fuzz.Session().RetrieveMessage(0, &message)) return;
    FuzzCheck(message.m_strText.size() <= CPopSession::kMaxMessageBytes, "a message is bounded");
    FuzzCheck(message.m_strText.empty() || message.m_strText.ends_with("\r\n"),
              "every line of a message ends with CR LF");
}

void Delete(CFuzzPopSession& fuzz, const std::uint8_t* pData, std::size_t nSize) {
    CReceiveScript script = CFuzzPopSession::LoggedInThen(pData, nSize);
    const std::string strStream = script.StreamLeft();
    fuzz.AddConnection(std::move(script));
    if (!fuzz.Session().DeleteMessage(0)) return;
    FuzzCheck(strStream.find(" 320") != std::string::npos &&
                  strStream.find(" uid-1") != std::string::npos,
              "a deletion needs the size and the id of the scanned message");
}

}  // namespace

// Retrieval and deletion of the message a canned check found: after a canned
// login, the input is the server's reply to TOP 1 320 with the message, and
// then again its replies to LIST 1, UIDL 1, DELE 1 and QUIT.
void FuzzPopRetrieval(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzPopSession fuzz;
    fuzz.AddMailboxOfOneMessage();
    fuzz.Session().CheckThreadProc();
    FuzzCheck(fuzz.Session().GetMessageCount() == 1, "the canned check found its message");
    Retrieve(fuzz, pData, nSize);
    Delete(fuzz, pData, nSize);
}

}  // namespace pelwick::fuzz
