/*
 * Replays the input as a stream of SMTP replies and checks the limits and the shape of each reply
 * the reader returns. One reader and one socket serve the whole run, so bytes left over from one
 * reply reach the next; the run ends at the first reply that isn't complete.
 */
#include "CReplaySocket.h"
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "mail/CSmtpReplyReader.h"

namespace pelwick::fuzz {

namespace {

void CheckReply(const CSmtpReply& reply) {
    FuzzCheck(reply.m_lines.size() <= CSmtpReplyReader::kMaxReplyLines, "a reply is bounded");
    for (const std::string& strLine : reply.m_lines) {
        FuzzCheck(strLine.size() <= CSmtpReplyReader::kMaxLineLength, "a reply line is bounded");
        FuzzCheck(strLine.find('\n') == std::string::npos, "a reply line holds no LF");
    }
    if (reply.m_eOutcome != CSmtpReply::Outcome::kComplete) return;
    FuzzCheck(!reply.m_lines.empty(), "a complete reply has a line");
    // Written as i + 1 < size so that the last line is left out with no unsigned subtraction. In
    // "250-A", "250 B" only "250-A" is looked at, and it must have '-' at index 3.
    for (std::size_t i = 0; i + 1 < reply.m_lines.size(); ++i) {
        const std::string& strLine = reply.m_lines[i];
        FuzzCheck(strLine.size() >= 4 && strLine[3] == '-', "only the last line ends a reply");
    }
    (void)reply.IsPositive();
}

}  // namespace

// Successive SMTP replies from one connection, in receives whose boundaries
// the input chooses.
void FuzzSmtpReply(const std::uint8_t* pData, std::size_t nSize) {
    auto pScript = std::make_shared<CReceiveScript>();
    pScript->AppendFuzzInput(pData, nSize);
    // Each complete reply takes at least its LF from the stream.
    const std::size_t nMostReplies = pScript->BytesLeft() + 1;
    CReplaySocket socket(pScript);
    CSmtpReplyReader reader;
    for (std::size_t nReplies = 0;; ++nReplies) {
        // With 10 bytes left the limit is 11, so a reader that kept returning complete replies
        // without consuming input would fail here when the count reaches 12, instead of looping
        // for ever.
        FuzzCheck(nReplies <= nMostReplies, "ReadReply makes progress");
        const CSmtpReply reply = reader.ReadReply(socket);
        CheckReply(reply);
        if (reply.m_eOutcome != CSmtpReply::Outcome::kComplete) return;
    }
}

}  // namespace pelwick::fuzz
