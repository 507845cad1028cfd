/*
 * Records a script through chained calls and plays it against one connection on the listener's
 * thread. Serve moves the steps into the handler, Play runs them in order through PlayStep, and
 * the first step to return false ends the script. The playing thread owns its steps, whereas
 * m_failures is written there and read by the caller, so m_guard covers it.
 */
#include "CHostilePopServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace pelwick {

CHostilePopServer& CHostilePopServer::Send(std::string strText, Pace pace) {
    m_steps.push_back({Kind::Send, std::move(strText), pace});
    return *this;
}

CHostilePopServer& CHostilePopServer::Expect(const std::string& strCommand) {
    // ReadLine keeps the line ending, so the expected text needs one too: "USER alice" is compared
    // as "USER alice\r\n".
    m_steps.push_back({Kind::Expect, strCommand + "\r\n"});
    return *this;
}

CHostilePopServer& CHostilePopServer::AnswerEach(std::string strReply) {
    m_steps.push_back({Kind::AnswerEach, std::move(strReply)});
    return *this;
}

CHostilePopServer& CHostilePopServer::GoSilent() {
    m_steps.push_back({Kind::GoSilent, {}});
    return *this;
}

CHostilePopServer& CHostilePopServer::Hangup() {
    m_steps.push_back({Kind::Hangup, {}});
    return *this;
}

void CHostilePopServer::Serve() {
    std::vector<Step> steps;
    // The swap leaves m_steps empty, so steps added from here on form the next script and never
    // touch the one being played.
    steps.swap(m_steps);
    {
        std::lock_guard guard(m_guard);
        m_failures.clear();
    }
    m_listener.Serve([this, steps = std::move(steps)](int nConnection) { Play(nConnection, steps); });
}

void CHostilePopServer::Play(int nConnection, const std::vector<Step>& steps) {
    // Small writes go out at once rather than gathered into one segment.
    const int nOn = 1;
    ::setsockopt(nConnection, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
    for (const Step& step : steps) {
        if (!PlayStep(nConnection, step)) return;
    }
    // The client closes first, so that what it sent last is read and the
    // close is never a reset that could overtake replies still in flight.
    AwaitClientClose(nConnection);
}

bool CHostilePopServer::PlayStep(int nConnection, const Step& step) {
    switch (step.kind) {
        case Kind::Send:
            return SendPaced(nConnection, step.strText, step.pace);
        case Kind::Expect: {
            const std::string strLine = CLoopbackServer::ReadLine(nConnection);
            // A wrong line is noted but the script goes on; an empty one, from a close or a wait
            // that ran out, is noted and ends it.
            if (strLine != step.strText) AddFailure("expected " + step.strText + "got " + strLine);
            return !strLine.empty();
        }
        case Kind::AnswerEach:
            // A blank line still holds its line ending, so it gets an answer; only a close or a
            // run-out wait yields an empty string.
            for (int i = 0; i < kMaxAnswers && !CLoopbackServer::ReadLine(nConnection).empty(); ++i) {
                if (!SendBytes(nConnection, step.strText.data(), step.strText.size())) return false;
            }
            return true;
        case Kind::GoSilent:
            AwaitClientClose(nConnection);
            return false;
        case Kind::Hangup:
            ::shutdown(nConnection, SHUT_WR);
            // Only the sending side is shut, so the client sees the end of the stream while its
            // own last bytes can still be read.
            AwaitClientClose(nConnection);
            return false;
    }
    return false;
}

bool CHostilePopServer::SendPaced(int nConnection, const std::string& strText, Pace pace) {
    bool bSent = true;
    if (pace == Pace::Whole) {
        bSent = SendBytes(nConnection, strText.data(), strText.size());
    } else {
        const auto gap = std::chrono::milliseconds(pace == Pace::Drip ? kDripGapMs : kByteGapMs);
        for (std::size_t i = 0; bSent && i < strText.size(); ++i) {
            // Pauses fall between bytes only: the 11 bytes of "+OK ready\r\n" dripped at 20 ms
            // take 10 pauses, at least 200 ms.
            if (i > 0) std::this_thread::sleep_for(gap);
            bSent = SendBytes(nConnection, &strText[i], 1);
        }
    }
    return bSent;
}

bool CHostilePopServer::SendBytes(int nConnection, const char* pData, std::size_t nLength) {
    for (std::size_t nSent = 0; nSent < nLength;) {
        // A client that stops reading without closing must not keep us.
        pollfd entry{nConnection, POLLOUT, 0};
        // The wait starts afresh for each part the socket accepts, so it limits a stall and not
        // the whole transfer.
        if (::poll(&entry, 1, CLoopbackServer::kWaitMs) <= 0) return false;
        const ssize_t n = ::send(nConnection, pData + nSent, nLength - nSent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nSent += static_cast<std::size_t>(n);
    }
    return true;
}

void CHostilePopServer::AwaitClientClose(int nConnection) {
    std::string strIgnored;
    CLoopbackServer::ReadAll(nConnection, strIgnored);
}

void CHostilePopServer::AddFailure(std::string strFailure) {
    std::lock_guard guard(m_guard);
    m_failures.push_back(std::move(strFailure));
}

std::vector<std::string> CHostilePopServer::Failures() const {
    std::lock_guard guard(m_guard);
    return m_failures;
}

}  // namespace pelwick
