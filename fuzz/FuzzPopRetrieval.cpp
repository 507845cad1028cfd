#include "CFuzzPopSession.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"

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

// Whether the stream has "+OK", a field and the value, as "+OK 1 320" has
// 320: what any line the client takes as stating the value must contain.
// Fields part at a space or a bare LF; a CR always ends the line.
bool HasReplyStating(const std::string& strStream, const std::string& strValue) {
    const auto isInLineSeparator = [](char ch) { return ch == ' ' || ch == '\n'; };
    for (std::size_t nAt = strStream.find("+OK"); nAt != std::string::npos;
         nAt = strStream.find("+OK", nAt + 1)) {
        std::size_t nPos = nAt + 3;
        if (nPos >= strStream.size() || !isInLineSeparator(strStream[nPos])) continue;
        nPos = strStream.find_first_of(" \r\n", nPos + 1);
        if (nPos == std::string::npos || !isInLineSeparator(strStream[nPos])) continue;
        if (strStream.compare(nPos + 1, strValue.size(), strValue) == 0) return true;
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
