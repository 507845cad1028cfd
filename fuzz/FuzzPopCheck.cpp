#include "CFuzzPopSession.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"

namespace pelwick::fuzz {

namespace {

void CheckVisibleList(CPopSession& session, const CCheckingAgent& agent) {
    const auto pHeaders = session.GetVisibleHeaders();
    const int nCount = session.GetMessageCount();
    FuzzCheck(nCount >= 0 && nCount <= CPopSession::kMaxMessagesBelieved, "the count is believable");
    // A list cut short is shown only with an error up.
    FuzzCheck(pHeaders->size() == static_cast<std::size_t>(nCount) ||
                  (pHeaders->size() < static_cast<std::size_t>(nCount) && !agent.ErrorText().empty()),
              "the count is that of the visible list");
    std::int32_t nPrevious = -1;
    for (const CMsgHeader& header : *pHeaders) {
        FuzzCheck(header.m_nIndex > nPrevious && header.m_nIndex < nCount,
                  "message numbers rise within the count");
        FuzzCheck(header.m_nSize >= 0, "a size is never negative");
        nPrevious = header.m_nIndex;
    }
}

// A reply is called too long only when the server sent more than the limit.
void CheckLimitReports(const CCheckingAgent& agent, std::size_t nStreamBytes) {
    FuzzCheck(!agent.WasReported("Message list from the server too long - check stopped") ||
                  nStreamBytes > CPopSession::kMaxListingBytes,
              "a listing is too long only past its limit");
    FuzzCheck(!agent.WasReported("Header of a message too long - check stopped") ||
                  nStreamBytes > CPopSession::kMaxHeaderReplyBytes,
              "a header is too long only past its limit");
}

}  // namespace

// A whole check worker after a canned login: the input is the server's
// replies to STAT, LIST, UIDL and the TOP pass.
void FuzzPopCheck(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzPopSession fuzz;
    const std::size_t nStreamBytes = CFuzzPopSession::LoggedInThen(pData, nSize).BytesLeft();
    // The second check meets what the first left, such as a pass cut short.
    for (int nCheck = 0; nCheck < 2; ++nCheck) {
        fuzz.AddConnection(CFuzzPopSession::LoggedInThen(pData, nSize));
        fuzz.Session().CheckThreadProc();
        CheckVisibleList(fuzz.Session(), fuzz.Agent());
    }
    CheckLimitReports(fuzz.Agent(), nStreamBytes);
}

}  // namespace pelwick::fuzz
