/*
 * A list of steps is played against a client, and each departure from it is noted. The builder
 * calls append steps; CScriptedSocket turns client calls into the On... calls, which find the
 * fitting step, mark it played and return its result, with error codes going back through nError.
 * A mismatch lands in m_failures rather than stopping the test, so a test has to look at Failures
 * and Done at the end. One mutex covers the steps and the records; the helpers that search the
 * steps take no lock and need their caller to hold it.
 */
#include "fakes/CScriptedServer.h"

#include <algorithm>
#include <cstring>

namespace pelwick::test {

CScriptedServer& CScriptedServer::Add(Step step) {
    std::lock_guard guard(m_guard);
    m_steps.push_back(std::move(step));
    // Returning the server lets a script be chained, as in Accept("mail",
    // 110).Send("hello").Close().
    return *this;
}

CScriptedServer& CScriptedServer::Accept(const std::string& strHost, unsigned nPort) {
    return Add({Kind::Accept, strHost, nPort});
}
CScriptedServer& CScriptedServer::RefuseConnect(int nError) {
    // The empty text and the 0 only fill the places before the error code.
    return Add({Kind::Refuse, {}, 0, nError});
}
CScriptedServer& CScriptedServer::FailCreate(int nError) {
    return Add({Kind::FailCreate, {}, 0, nError});
}
CScriptedServer& CScriptedServer::Send(const std::string& strChunk) {
    return Add({Kind::Send, strChunk});
}
CScriptedServer& CScriptedServer::Expect(const std::string& strBytes) {
    return Add({Kind::Expect, strBytes});
}
CScriptedServer& CScriptedServer::Close() { return Add({Kind::Close}); }
CScriptedServer& CScriptedServer::FailReceive(int nError) {
    return Add({Kind::FailReceive, {}, 0, nError});
}
CScriptedServer& CScriptedServer::FailSend(int nError) {
    return Add({Kind::FailSend, {}, 0, nError});
}
CScriptedServer& CScriptedServer::StartTls() { return Add({Kind::StartTls}); }
CScriptedServer& CScriptedServer::FailTls(const std::string& strTlsError) {
    return Add({Kind::FailTls, strTlsError});
}

// Played steps stay in the list, so the first one without the mark is where the script stands.
CScriptedServer::Step* CScriptedServer::FirstUnplayed() {
    for (auto& step : m_steps) {
        if (!step.bPlayed) return &step;
    }
    return nullptr;
}

// Lets the client speak before it has read everything: with Send and then Expect unplayed, the
// Expect is found and the Send stays to be received. With Accept before the Expect, the result is
// null.
CScriptedServer::Step* CScriptedServer::FirstUnplayedOf(std::initializer_list<Kind> kinds) {
    for (auto& step : m_steps) {
        if (step.bPlayed) continue;
        if (std::find(kinds.begin(), kinds.end(), step.kind) != kinds.end()) return &step;
        // Server text in flight may be passed over; anything else may not.
        if (step.kind != Kind::Send && step.kind != Kind::Close &&
            step.kind != Kind::FailReceive) {
            return nullptr;
        }
    }
    return nullptr;
}

std::string CScriptedServer::Describe(const Step& step) {
    switch (step.kind) {
        case Kind::Accept: return "accept " + step.strText + ":" + std::to_string(step.nPort);
        case Kind::Refuse: return "refuse connect";
        case Kind::FailCreate: return "fail create";
        // OnReceive cuts off what it delivers, so this shows only the part still unread.
        case Kind::Send: return "server sends '" + step.strText + "'";
        case Kind::Expect: return "expect '" + step.strText + "'";
        case Kind::Close: return "server closes";
        case Kind::FailReceive: return "receive fails";
        case Kind::FailSend: return "send fails";
        case Kind::StartTls: return "start TLS";
        case Kind::FailTls: return "fail TLS";
    }
    return "?";
}

void CScriptedServer::DropOldConnection() {
    // Server text of the previous connection that the client never read is
    // gone with that connection.
    for (auto& step : m_steps) {
        if (step.bPlayed) continue;
        if (step.kind != Kind::Send && step.kind != Kind::Close && step.kind != Kind::FailReceive) {
            return;
        }
        // OnReceive leaves a Close step unplayed, so this is what moves the script past it when
        // the client connects again. The loop stops at the first step that needs the client, which
        // leaves the next connection's steps alone.
        step.bPlayed = true;
    }
}

bool CScriptedServer::OnCreate(int& nError) {
    std::lock_guard guard(m_guard);
    DropOldConnection();
    Step* pStep = FirstUnplayed();
    // Any other next step lets the creation succeed and stays unplayed, so a script need not
    // mention creation.
    if (pStep && pStep->kind == Kind::FailCreate) {
        pStep->bPlayed = true;
        nError = pStep->nError;
        return false;
    }
    return true;
}

bool CScriptedServer::OnConnect(const std::string& strHost, unsigned nPort, int& nError) {
    std::lock_guard guard(m_guard);
    DropOldConnection();
    Step* pStep = FirstUnplayed();
    // The step the script wanted stays unplayed and the client sees a refused connection.
    if (!pStep || (pStep->kind != Kind::Accept && pStep->kind != Kind::Refuse)) {
        m_failures.push_back("unexpected connect to " + strHost + ":" + std::to_string(nPort) +
                             (pStep ? ", script wants " + Describe(*pStep) : ", script is done"));
        nError = kSockECONNREFUSED;
        return false;
    }
    pStep->bPlayed = true;
    // A scripted refusal takes any host and port, and does not count as a connection.
    if (pStep->kind == Kind::Refuse) {
        nError = pStep->nError;
        return false;
    }
    // A wrong host or port is noted, but the connection still opens so that the rest of the script
    // can play.
    if (pStep->strText != strHost || pStep->nPort != nPort) {
        m_failures.push_back("connect to " + strHost + ":" + std::to_string(nPort) +
                             ", script wants " + Describe(*pStep));
    }
    ++m_nConnections;
    return true;
}

int CScriptedServer::OnSend(const char* pData, int nLength, int& nError) {
    std::lock_guard guard(m_guard);
    const std::string strBytes(pData, static_cast<std::size_t>(nLength));
    // Recorded before it is matched, so unexpected and failing sends show in Sent too.
    m_sent.push_back(strBytes);
    Step* pStep = FirstUnplayedOf({Kind::Expect, Kind::FailSend});
    if (!pStep) {
        Step* pNext = FirstUnplayed();
        m_failures.push_back("client sent '" + strBytes + "', script wants " +
                             (pNext ? Describe(*pNext) : std::string("nothing more")));
        // Reported as fully sent, so the client carries on; only the noted failure tells of it.
        return nLength;
    }
    pStep->bPlayed = true;
    if (pStep->kind == Kind::FailSend) {
        nError = pStep->nError;
        return -1;
    }
    // One send is compared whole with one Expect, so an expected text sent in two pieces is noted
    // as a failure.
    if (pStep->strText != strBytes) {
        m_failures.push_back("client sent '" + strBytes + "', script wants " + Describe(*pStep));
    }
    return nLength;
}

int CScriptedServer::OnReceive(char* pBuffer, int nLength, int& nError) {
    std::lock_guard guard(m_guard);
    ++m_nReceives;
    Step* pStep = FirstUnplayed();
    if (!pStep || (pStep->kind != Kind::Send && pStep->kind != Kind::Close &&
                   pStep->kind != Kind::FailReceive)) {
        // The script waits for the client: a real server would say nothing.
        nError = kSockETIMEDOUT;
        return -1;
    }
    if (pStep->kind == Kind::Close) {
        return 0;  // stays unplayed: a closed peer keeps giving 0
    }
    if (pStep->kind == Kind::FailReceive) {
        pStep->bPlayed = true;
        nError = pStep->nError;
        return -1;
    }
    // A chunk longer than the buffer comes in parts: "+OK hello" read 4 bytes at a time gives "+OK
    // ", "hell" and "o", and only then counts as played. A receive never joins two Send steps, so
    // a script can split a line wherever it likes.
    const auto nCount = std::min<std::size_t>(pStep->strText.size(), static_cast<std::size_t>(nLength));
    std::memcpy(pBuffer, pStep->strText.data(), nCount);
    pStep->strText.erase(0, nCount);
    if (pStep->strText.empty()) pStep->bPlayed = true;
    return static_cast<int>(nCount);
}

bool CScriptedServer::OnStartTls(const CTlsOptions& options, int& nError,
                                 std::string& strTlsError) {
    std::lock_guard guard(m_guard);
    // Recorded whatever the outcome, so refused and unexpected attempts show as well.
    m_tlsHosts.push_back(options.m_strHost + "|" + options.m_strTrustedCertFile);
    // Unlike OnSend, this passes over nothing: server text the client has not read yet makes the
    // TLS start a mismatch.
    Step* pStep = FirstUnplayed();
    if (pStep && pStep->kind == Kind::FailTls) {
        pStep->bPlayed = true;
        nError = kSockTLS_FAILED;
        strTlsError = pStep->strText;
        return false;
    }
    if (!pStep || pStep->kind != Kind::StartTls) {
        m_failures.push_back(std::string("client started TLS, script wants ") +
                             (pStep ? Describe(*pStep) : std::string("nothing more")));
        // strTlsError is left as it was, and CScriptedSocket::StartTls then supplies a text.
        nError = kSockECONNABORTED;
        return false;
    }
    pStep->bPlayed = true;
    // Marks the place of the TLS start among the sends, so a test can tell what went before it and
    // what after.
    m_sent.push_back("<TLS>");
    return true;
}

std::vector<std::string> CScriptedServer::TlsHosts() const {
    std::lock_guard guard(m_guard);
    return m_tlsHosts;
}

std::string CScriptedServer::Sent() const {
    std::lock_guard guard(m_guard);
    std::string strAll;
    // Joined without separators; SentCommands keeps the bounds between sends.
    for (const auto& str : m_sent) strAll += str;
    return strAll;
}

std::vector<std::string> CScriptedServer::SentCommands() const {
    std::lock_guard guard(m_guard);
    return m_sent;
}

std::vector<std::string> CScriptedServer::Failures() const {
    std::lock_guard guard(m_guard);
    return m_failures;
}

bool CScriptedServer::Done() const {
    std::lock_guard guard(m_guard);
    return std::all_of(m_steps.begin(), m_steps.end(), [](const Step& step) {
        // A Close is not marked when it is received, so waiting for it would keep a finished
        // script from being done. An empty script is done at once.
        return step.bPlayed || step.kind == Kind::Close;
    });
}

std::string CScriptedServer::Remaining() const {
    std::lock_guard guard(m_guard);
    std::string strLeft;
    for (const auto& step : m_steps) {
        // Follows the same rule as Done, so the text is empty exactly when Done is true.
        if (!step.bPlayed && step.kind != Kind::Close) strLeft += Describe(step) + "; ";
    }
    return strLeft;
}

int CScriptedServer::Connections() const {
    std::lock_guard guard(m_guard);
    return m_nConnections;
}

int CScriptedServer::Receives() const {
    std::lock_guard guard(m_guard);
    return m_nReceives;
}

bool CScriptedSocket::Create() { return m_server.OnCreate(m_nLastError); }

bool CScriptedSocket::Usable() {
    // Tested before m_bOpen, so an aborted socket reports the abort even when it is not connected.
    if (m_bAborted) {
        m_nLastError = kSockECONNABORTED;
        return false;
    }
    if (!m_bOpen) {
        m_nLastError = kSockENOTCONN;
        return false;
    }
    return true;
}

bool CScriptedSocket::Connect(const std::string& strHost, unsigned nPort) {
    if (m_bAborted) {
        m_nLastError = kSockECONNABORTED;
        return false;
    }
    // A failed connect also leaves a previously open socket closed.
    m_bOpen = m_server.OnConnect(strHost, nPort, m_nLastError);
    return m_bOpen;
}

int CScriptedSocket::Send(const char* pData, int nLength) {
    if (!Usable()) return -1;
    return m_server.OnSend(pData, nLength, m_nLastError);
}

bool CScriptedSocket::StartTls(const CTlsOptions& options) {
    // Cleared before the test below, so a call on an unusable socket does not show the text of an
    // earlier attempt.
    m_strTlsError.clear();
    if (!Usable()) return false;
    // A failed start closes the socket: a later Send or Receive gives -1 with kSockENOTCONN,
    // unless it was aborted.
    m_bOpen = m_server.OnStartTls(options, m_nLastError, m_strTlsError);
    // Covers a start the script did not want, for which OnStartTls gives no text.
    if (!m_bOpen && m_strTlsError.empty()) {
        m_strTlsError = "TLS Error - the script does not start TLS here";
    }
    return m_bOpen;
}

int CScriptedSocket::Receive(char* pBuffer, int nLength) {
    if (!Usable()) return -1;
    return m_server.OnReceive(pBuffer, nLength, m_nLastError);
}

}  // namespace pelwick::test
