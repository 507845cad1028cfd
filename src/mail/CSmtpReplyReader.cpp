#include "mail/CSmtpReplyReader.h"

namespace pelwick {

namespace {

// "250-..." continues a reply; "250 ..." and a bare "250" end it.
bool IsLastLine(const std::string& strLine) {
    return strLine.size() < 4 || strLine[3] != '-';
}

}  // namespace

CSmtpReply CSmtpReplyReader::ReadReply(ISocket& socket) {
    CSmtpReply reply;
    while (reply.m_lines.size() < kMaxReplyLines) {
        std::string strLine;
        const LineStatus eStatus = ReadLine(socket, strLine);
        if (eStatus == LineStatus::kNoResponse) {
            reply.m_eOutcome = CSmtpReply::Outcome::kNoResponse;
            return reply;
        }
        if (eStatus == LineStatus::kTooLong) {
            reply.m_eOutcome = CSmtpReply::Outcome::kTooLong;
            return reply;
        }
        reply.m_lines.push_back(std::move(strLine));
        if (IsLastLine(reply.m_lines.back())) {
            reply.m_eOutcome = CSmtpReply::Outcome::kComplete;
            return reply;
        }
    }
    reply.m_eOutcome = CSmtpReply::Outcome::kTooLong;
    return reply;
}

CSmtpReplyReader::LineStatus CSmtpReplyReader::ReadLine(ISocket& socket, std::string& strLine) {
    // Each receive that does not end the line adds at least one byte, so the
    // length limit also bounds the number of receives.
    std::size_t nEnd = m_strPending.find('\n');
    while (nEnd == std::string::npos) {
        if (m_strPending.size() > kMaxLineLength + 1) return LineStatus::kTooLong;
        if (!ReceiveMore(socket)) return LineStatus::kNoResponse;
        nEnd = m_strPending.find('\n');
    }
    // A bare LF is taken as a line end too: lenient, and it cannot join lines.
    std::size_t nLength = nEnd;
    if (nLength > 0 && m_strPending[nLength - 1] == '\r') --nLength;
    if (nLength > kMaxLineLength) return LineStatus::kTooLong;
    strLine.assign(m_strPending, 0, nLength);
    m_strPending.erase(0, nEnd + 1);
    return LineStatus::kLine;
}

bool CSmtpReplyReader::ReceiveMore(ISocket& socket) {
    char buffer[kReceiveSize];
    const int nReceived = socket.Receive(buffer, kReceiveSize);
    if (nReceived <= 0) return false;
    m_strPending.append(buffer, static_cast<std::size_t>(nReceived));
    return true;
}

}  // namespace pelwick
