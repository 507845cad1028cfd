#include "CFuzzPopSession.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "mail/ServerText.h"

#include <algorithm>
#include <string>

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

// Whether one of the stream's lines is a "+OK" reply whose third field is
// the value, as in "+OK 1 320".
bool HasReplyStating(const std::string& strStream, const std::string& strValue) {
    for (std::size_t nStart = 0; nStart < strStream.size();) {
        const std::size_t nEnd = std::min(strStream.find("\r\n", nStart), strStream.size());
        const std::string strLine = strStream.substr(nStart, nEnd - nStart);
        if (GetField(strLine, 0, ' ') == "+OK" && HasField(strLine, 2, ' ') &&
            GetField(strLine, 2, ' ') == strValue) {
            return true;
        }
        nStart = nEnd + 2;
    }
    return false;
}

void Delete(CFuzzPopSession& fuzz, const std::uint8_t* pData, std::size_t nSize) {
    CReceiveScript script = CFuzzPopSession::LoggedInThen(pData, nSize);
    const std::string strStream = script.StreamLeft();
    fuzz.AddConnection(std::move(script));
    if (!fuzz.Session().DeleteMessage(0)) return;
    FuzzCheck(HasReplyStating(strStream, "320") && HasReplyStating(strStream, "uid-1"),
              "a deletion needs replies stating the size and the id of the scanned message");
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
